/*
 * Loads and saves the program's settings through TMyIniFile and works out the folders and help
 * pages the rest of the program uses. Readers take their file name from ProgramIniReadFileName,
 * which may give the start template; writers call PrepareProgramIniForWriting first and then open
 * ProgramIniFileName. LoadStartupSettings fills the globals defined here and SaveStartupSettings
 * writes them back, so code that changes one of these settings on disk must keep the globals in
 * step. The folder getters build their paths afresh on each call, and ShowHelpTopic goes from the
 * wanted page through its fallbacks to a message for the user.
 */
#include "common/ProgramIni.h"
#include "common/SubUtil.h"

#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "platform/WholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

TStartupSettings StartupSettings;
QString TitleFontName = QStringLiteral("Arial");
QString TextFontName = QStringLiteral("Courier");
TFontSettings GridFont;
TFontSettings ScreenFont;
TReportMargins ReportMargins;

namespace {

// A line for the run log.
void writeRunLog(int level, const QString &line)
{
    // WriteLog takes the text first and the level second, the reverse of this helper's parameters.
    WriteLog(line, level);
}

const QString DefaultLanguageHelpFolder = QStringLiteral("html-en");
const QString ContentsPage = QStringLiteral("Contents.htm");

// Holds the one function that SetHelpBrowser replaces and ShowHelpTopic calls. It starts empty,
// and while it is empty pages go to openInDesktopBrowser.
THelpBrowser &helpBrowser()
{
    static THelpBrowser browser;
    return browser;
}

bool openInDesktopBrowser(const QString &fileName)
{
    // QDesktopServices belongs to Qt's GUI module and needs a QGuiApplication. With a plain
    // QCoreApplication, or none at all, the cast gives null and the page counts as not opened.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// A text shorter than the capacity comes back whole. LoadStartupSettings uses this to keep the
// length limits of the settings, such as 20 characters for PlotterDriverName.
QString cut(const QString &text, int capacity)
{
    return text.left(capacity);
}

// The section is chosen for each key separately, so the left margin can come from [Report] while
// the right one still comes from [Reports].
int16_t readMargin(const TMyIniFile &ini, const QString &key)
{
    // Older files kept the margins in [Reports]; [Report] wins where it has them.
    const QString section = ini.ValueExists(QStringLiteral("Report"), key)
        ? QStringLiteral("Report")
        : QStringLiteral("Reports");
    const int value = ini.ReadInteger(section, key, 10);
    // A value that does not fit is replaced by the default, not clamped: 40000 is above 32767 and
    // gives 10, while -5 fits and stays -5.
    return value >= INT16_MIN && value <= INT16_MAX ? int16_t(value) : int16_t(10);
}

// A backslash anywhere or a drive letter at the start is enough: "C:\Data" and "D:/Data" both
// match, "Data" and "/srv/data" do not.
bool isLegacyFolder(const QString &setting)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return setting.contains(QLatin1Char('\\')) || drive.match(setting).hasMatch();
}

// First swaps a Windows path for defaultName, then puts a relative name under DocumentsFolder.
// With DocumentsFolder "/home/u/Documents" and the default "Maps", both "Maps" and "C:\Maps" give
// "/home/u/Documents/Maps", while "/srv/maps" comes back unchanged. The key serves only the log
// line.
QString folderFromSetting(const QString &setting, const QString &defaultName, const QString &key)
{
    QString value = setting;
    if (isLegacyFolder(setting)) {
        // Said once per value, as the getters are called often.
        static QSet<QString> told;
        // Key and value are remembered together, so a changed setting, or the same path under
        // another key, is reported once more.
        const QString note = key + QLatin1Char('=') + setting;
        if (!told.contains(note)) {
            told.insert(note);
            writeRunLog(1,
                QStringLiteral("Folder setting %1 is a Windows path; using \"%2\"")
                    .arg(note, defaultName));
        }
        value = defaultName;
    }
    // Tested before DocumentsFolder, so an absolute setting works even while the documents folder
    // is unknown.
    if (value.startsWith(QLatin1Char('/'))) return value;
    // Before start-up has found the documents folder there is no folder to name: never one
    // at the root of the file system.
    if (DocumentsFolder.isEmpty()) return QString();
    return DocumentsFolder + QLatin1Char('/') + value;
}

QString settingsSubfolder(const QString &name)
{
    return SettingsFolder + QLatin1Char('/') + name;
}

QString programSubfolder(const QString &name)
{
    return ResolveNoCase(ProgramFolder + QLatin1Char('/') + name);
}

void makeFolder(const QString &folder)
{
    // mkpath creates missing parent folders too. For an empty path, which folderFromSetting gives
    // while DocumentsFolder is unknown, it creates nothing.
    if (!QFileInfo(folder).isDir()) QDir().mkpath(folder);
}

// A folder the user may change, begun from the program folder's copy when it is missing.
void makeSeededFolder(const QString &folder, const QString &source)
{
    // An existing folder is left alone even when it is empty, so files the user deleted or changed
    // are not brought back from the source.
    if (QFileInfo(folder).isDir()) return;
    if (!QDir().mkpath(folder)) return;
    const QDir from(source);
    // Lists plain files only; subfolders of the source are not copied.
    const QStringList files = from.entryList(QDir::Files);
    for (const QString &name : files)
        QFile::copy(from.filePath(name), folder + QLatin1Char('/') + name);
}

// Keeps the trailing slash: "/data/in/a.txt" has its last slash at index 8, so the first 9
// characters, "/data/in/", are returned. A name without a slash gives index -1, hence length 0 and
// an empty result.
QString folderOf(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// The longest folder, trailing slash included, that the two Remember functions accept: 128
// characters still pass, 129 do not.
constexpr int FolderOptionCapacity = 128;

} // namespace

QString ProgramIniFileName()
{
    return ResolveNoCase(SettingsFolder + QLatin1Char('/') + Product::SettingsFileName);
}

QString StartTemplateFileName()
{
    return ResolveNoCase(ProgramFolder + QLatin1Char('/') + Product::StartTemplate, true);
}

// Looks at the disk on each call, so readers change over from the template to the settings file as
// soon as a writer has created it. The ReadAppIni functions answer an empty result with the
// caller's default.
QString ProgramIniReadFileName()
{
    const QString settings = ProgramIniFileName();
    if (QFileInfo(settings).isFile()) return settings;
    const QString start = StartTemplateFileName();
    if (QFileInfo(start).isFile()) return start;
    return QString();
}

void PrepareProgramIniForWriting()
{
    const QString settings = ProgramIniFileName();
    // Anything already under that name ends the work here, so the template never replaces the
    // user's settings.
    if (QFileInfo::exists(settings)) return;
    QFile source(StartTemplateFileName());
    // Without a readable template nothing is created, and the writer that follows starts with no
    // settings file.
    if (!source.open(QIODevice::ReadOnly)) return;
    // Written afresh rather than copied, so the copy never takes a read-only mode from the
    // installation.
    WholeFile target(settings);
    if (target.open()) {
        target.write(source.readAll());
        target.finish();
    }
}

// The result is true for the start template as well as for the user's own file; use FirstStart,
// not the result, to tell a first run.
bool LoadStartupSettings()
{
    const QString fileName = ProgramIniReadFileName();
    const TMyIniFile ini(fileName);
    TStartupSettings &s = StartupSettings;
    s.FirstStart = ini.ReadBool(QStringLiteral("Start"), QStringLiteral("FirstStart"), true);
    s.LastFile1
        = cut(ini.ReadString(QStringLiteral("LastFiles"), QStringLiteral("LastFile1"), {}), 255);
    s.PlotterDriverName
        = cut(ini.ReadString(QStringLiteral("Plotter"), QStringLiteral("DriverName"), {}), 20);
    s.DataFolderSetting = cut(
        ini.ReadString(QStringLiteral("Folders"), QStringLiteral("Data"), QStringLiteral("Data")),
        255);
    s.DriversFolderSetting = cut(ini.ReadString(QStringLiteral("Folders"),
                                     QStringLiteral("Drivers"), QStringLiteral("Drivers")),
        255);
    const int language = ini.ReadInteger(QStringLiteral("General"), QStringLiteral("Language"), 2);
    // A number outside 1 to MaxLanguages, such as 0, becomes 2. LoadLangTable picks its
    // translations by LanguageIndex while it reads, so the language set here counts only for a
    // table loaded afterwards.
    LanguageIndex = uint16_t(language >= 1 && language <= MaxLanguages ? language : 2);
    s.CreateBackup = ini.ReadBool(QStringLiteral("General"), QStringLiteral("Backup"), true);
    s.LoadLastFile = ini.ReadBool(QStringLiteral("General"), QStringLiteral("LoadLastFile"), true);
    // "Arial" is the key as well as the default value: the entry stored under it may name another
    // font. The same holds for "Courier" below.
    TitleFontName = cut(
        ini.ReadString(QStringLiteral("Fonts"), QStringLiteral("Arial"), QStringLiteral("Arial")),
        20);
    TextFontName = cut(ini.ReadString(QStringLiteral("Fonts"), QStringLiteral("Courier"),
                           QStringLiteral("Courier")),
        20);
    ReadFontSettings(GridFont, ini, QStringLiteral("FontGrid"));
    ReadFontSettings(ScreenFont, ini, QStringLiteral("FontScreen"));
    ReportMargins.Left = readMargin(ini, QStringLiteral("ReportMarginLeft"));
    ReportMargins.Right = readMargin(ini, QStringLiteral("ReportMarginRight"));
    return !fileName.isEmpty();
}

void SaveStartupSettings()
{
    PrepareProgramIniForWriting();
    TMyIniFile ini(ProgramIniFileName());
    const TStartupSettings &s = StartupSettings;
    // Only the file gets false. StartupSettings.FirstStart keeps its value, so code running later
    // in this session can still see that this is the first start.
    ini.WriteBool(QStringLiteral("Start"), QStringLiteral("FirstStart"), false);
    ini.WriteString(QStringLiteral("LastFiles"), QStringLiteral("LastFile1"), s.LastFile1);
    ini.WriteString(QStringLiteral("Plotter"), QStringLiteral("DriverName"), s.PlotterDriverName);
    ini.WriteString(QStringLiteral("Folders"), QStringLiteral("Data"), s.DataFolderSetting);
    ini.WriteString(QStringLiteral("Folders"), QStringLiteral("Drivers"), s.DriversFolderSetting);
    ini.WriteInteger(QStringLiteral("General"), QStringLiteral("Language"), LanguageIndex);
    ini.WriteBool(QStringLiteral("General"), QStringLiteral("Backup"), s.CreateBackup);
    ini.WriteBool(QStringLiteral("General"), QStringLiteral("LoadLastFile"), s.LoadLastFile);
    ini.WriteString(QStringLiteral("Fonts"), QStringLiteral("Arial"), TitleFontName);
    ini.WriteString(QStringLiteral("Fonts"), QStringLiteral("Courier"), TextFontName);
    WriteFontSettings(GridFont, ini, QStringLiteral("FontGrid"));
    WriteFontSettings(ScreenFont, ini, QStringLiteral("FontScreen"));
    // Margins are written to [Report] alone. From then on readMargin finds the keys there and no
    // longer falls back to [Reports], whose entries stay as they are.
    ini.WriteInteger(
        QStringLiteral("Report"), QStringLiteral("ReportMarginLeft"), ReportMargins.Left);
    ini.WriteInteger(
        QStringLiteral("Report"), QStringLiteral("ReportMarginRight"), ReportMargins.Right);
    // A failed save is only logged. The globals keep their values, so the program goes on with the
    // current settings.
    if (!ini.UpdateFile())
        writeRunLog(1, QStringLiteral("Settings file %1 could not be written").arg(ini.FileName()));
}

namespace {

const QString RecentFilesSection = QStringLiteral("LastFiles");

QString recentFileKey(int i)
{
    return QStringLiteral("LastFile") + QString::number(i);
}

} // namespace

QStringList ReadRecentFiles()
{
    const TMyIniFile ini(ProgramIniReadFileName());
    // The number of keys in the section sets how many entries are read, not their names. With only
    // LastFile1 and LastFile3 present, n is 2 and the list holds LastFile1 and an empty text for
    // LastFile2.
    const int n = qMin(int(ini.ReadSection(RecentFilesSection).size()), MaxRecentFiles);
    QStringList files;
    for (int i = 1; i <= n; ++i)
        files.append(ini.ReadString(RecentFilesSection, recentFileKey(i), QString()));
    return files;
}

void StoreRecentFiles(const QString &name)
{
    // The old list is taken before anything is written. The moves below copy from this snapshot,
    // so overwriting a key cannot lose an entry that still has to move.
    const QStringList old = ReadRecentFiles();
    int position = 0;
    for (int i = 1; i <= old.size(); ++i) {
        // Positions count from 1, as in the key names, and 0 means the name is new. The comparison
        // is exact, including letter case, and the last match counts.
        if (old[i - 1] == name) position = i;
    }
    // A later save of the start-up settings writes LastFile1 from here.
    StartupSettings.LastFile1 = cut(name, 255);
    // Leaves only after LastFile1 in memory has been refreshed; the file already has this entry on
    // top.
    if (position == 1) return;
    PrepareProgramIniForWriting();
    TMyIniFile ini(ProgramIniFileName());
    ini.WriteString(RecentFilesSection, recentFileKey(1), name);
    // An entry further down leaves a gap that the entries above it close; a new one pushes
    // the last out.
    const int moved = position == 0 ? qMin(int(old.size()), MaxRecentFiles - 1) : position - 1;
    // Starting from A, B, C, D, storing C gives position 3 and moved 2: B goes to LastFile3 and A
    // to LastFile2, so the list becomes C, A, B, D. A new E gives moved 3, and the list becomes E,
    // A, B, C.
    for (int i = moved; i >= 1; --i)
        ini.WriteString(RecentFilesSection, recentFileKey(i + 1), old[i - 1]);
    if (!ini.UpdateFile())
        writeRunLog(1, QStringLiteral("Settings file %1 could not be written").arg(ini.FileName()));
}

// Leaves StartupOptions, TrknConfig and the language table alone. The values set here must match
// the defaults LoadStartupSettings uses for missing keys, or a reset would differ from loading an
// empty file.
void ResetStartupSettings()
{
    StartupSettings = TStartupSettings();
    LanguageIndex = 2;
    TitleFontName = QStringLiteral("Arial");
    TextFontName = QStringLiteral("Courier");
    GridFont = TFontSettings();
    ScreenFont = TFontSettings();
    ReportMargins = TReportMargins();
}

void ReadFontSettings(TFontSettings &font, const TMyIniFile &ini, const QString &section)
{
    font.Name = ini.ReadString(section, QStringLiteral("Name"), QStringLiteral("MS Sans Serif"));
    font.Height = ini.ReadInteger(section, QStringLiteral("Height"), 8);
    font.CharSet = ini.ReadInteger(section, QStringLiteral("CharSet"), 1);
    // Styles are only ever added: a style the font already has stays.
    const struct
    {
        const char *key;
        TFontStyle bit;
    } styles[] = {{"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline},
        {"StrikeOut", fsStrikeOut}};
    for (const auto &style : styles) {
        if (ini.ReadBool(section, QLatin1String(style.key), false)) font.Style |= style.bit;
    }
    font.Color = ini.ReadInteger(section, QStringLiteral("Color"), 0);
}

void WriteFontSettings(const TFontSettings &font, TMyIniFile &ini, const QString &section)
{
    ini.WriteString(section, QStringLiteral("Name"), font.Name);
    ini.WriteInteger(section, QStringLiteral("Height"), font.Height);
    ini.WriteInteger(section, QStringLiteral("CharSet"), font.CharSet);
    // The bit test gives 0 or the bit's own value, and the conversion to bool turns any nonzero
    // result into true: a set fsUnderline gives 4 and is passed on as true.
    ini.WriteBool(section, QStringLiteral("Bold"), font.Style & fsBold);
    ini.WriteBool(section, QStringLiteral("Italic"), font.Style & fsItalic);
    ini.WriteBool(section, QStringLiteral("Underline"), font.Style & fsUnderline);
    ini.WriteBool(section, QStringLiteral("StrikeOut"), font.Style & fsStrikeOut);
    ini.WriteInteger(section, QStringLiteral("Color"), font.Color);
}

// Opens the file for this one value and keeps nothing between calls. Code that needs many keys
// does better with one TMyIniFile of its own, as ReadStartupOptions does.
int ReadAppIniInteger(const QString &section, const QString &key, int def)
{
    const QString fileName = ProgramIniReadFileName();
    if (fileName.isEmpty()) return def;
    return TMyIniFile(fileName).ReadInteger(section, key, def);
}

bool ReadAppIniBool(const QString &section, const QString &key, bool def)
{
    const QString fileName = ProgramIniReadFileName();
    if (fileName.isEmpty()) return def;
    return TMyIniFile(fileName).ReadBool(section, key, def);
}

void WriteAppIniInteger(const QString &section, const QString &key, int value)
{
    // Has to come first: a single key written into a new, empty settings file would hide the
    // template from the readers, and its other values would be lost to them.
    PrepareProgramIniForWriting();
    TMyIniFile(ProgramIniFileName()).WriteInteger(section, key, value);
}

void WriteAppIniBool(const QString &section, const QString &key, bool value)
{
    PrepareProgramIniForWriting();
    TMyIniFile(ProgramIniFileName()).WriteBool(section, key, value);
}

QString GetDataFolder()
{
    return folderFromSetting(
        StartupSettings.DataFolderSetting, QStringLiteral("Data"), QStringLiteral("Data"));
}

QString GetMapsFolder()
{
    return folderFromSetting(TrknConfig.Maps, QStringLiteral("Maps"), QStringLiteral("Maps"));
}

// The default folder is "Import" but the setting's key is "Imports", so the log line names the key
// while the path ends in the folder name. GetExportFolder has the same difference.
QString GetImportFolder()
{
    return folderFromSetting(
        TrknConfig.Imports, QStringLiteral("Import"), QStringLiteral("Imports"));
}

QString GetExportFolder()
{
    return folderFromSetting(
        TrknConfig.Exports, QStringLiteral("Export"), QStringLiteral("Exports"));
}

QString GetImagesFolder()
{
    return folderFromSetting(TrknConfig.Images, QStringLiteral("Images"), QStringLiteral("Images"));
}

QString GetReportsFolder()
{
    return folderFromSetting(
        TrknConfig.Reports, QStringLiteral("Reports"), QStringLiteral("Reports"));
}

// Built from SettingsFolder by name alone, so neither DocumentsFolder nor an entry of TrknConfig
// has a say in it.
QString GetFormatsFolder()
{
    return settingsSubfolder(QStringLiteral("Formats"));
}

QString GetMailFolder()
{
    return settingsSubfolder(QStringLiteral("Mail"));
}

QString GetDriversFolder()
{
    return settingsSubfolder(QStringLiteral("Drivers"));
}

QString GetSoundsFolder()
{
    return programSubfolder(QStringLiteral("Sounds"));
}

QString GetFlagsFolder()
{
    return programSubfolder(QStringLiteral("Flags"));
}

// Copies the file the first time it is asked for and leaves an existing one untouched. The name is
// returned even when there was nothing to copy or the copy failed, so callers must be ready for a
// missing file.
QString PunchPatternFileName()
{
    if (SettingsFolder.isEmpty()) return QString();
    const QString name = QStringLiteral("PUNCHES.DAT");
    const QString fileName = ResolveNoCase(SettingsFolder + QLatin1Char('/') + name);
    if (!QFileInfo::exists(fileName) && !ProgramFolder.isEmpty()) {
        const QString source = programSubfolder(name);
        if (QFileInfo(source).isFile()) QFile::copy(source, fileName);
    }
    return fileName;
}

void EnsureDataFolder()
{
    makeFolder(GetDataFolder());
}

// Run this after the base folders are known, since the getters build on them. The data folder is
// not included; EnsureDataFolder makes it. Drivers is the only folder here that starts with
// content.
void EnsureWorkFolders()
{
    makeFolder(GetMapsFolder());
    makeFolder(GetImportFolder());
    makeFolder(GetExportFolder());
    makeFolder(GetImagesFolder());
    makeFolder(GetReportsFolder());
    makeFolder(GetFormatsFolder());
    makeFolder(GetMailFolder());
    makeSeededFolder(GetDriversFolder(), programSubfolder(QStringLiteral("Drivers")));
}

void RememberImportFolder(const QString &fileName)
{
    // A longer folder would be cut to another folder's name when read back.
    const QString folder = folderOf(fileName);
    // An empty folder, from a file name without a path, would replace a usable setting with
    // nothing, so the old one is kept.
    if (TrknConfig.SaveWhenImport && !folder.isEmpty() && folder.size() <= FolderOptionCapacity)
        TrknConfig.Imports = folder;
    // Runs even when the folder was not taken over, so each call saves the program options.
    SaveProgramOptions();
}

void RememberExportFolder(const QString &fileName)
{
    const QString folder = folderOf(fileName);
    if (TrknConfig.SaveWhenExport && !folder.isEmpty() && folder.size() <= FolderOptionCapacity)
        TrknConfig.Exports = folder;
    SaveProgramOptions();
}

QString HelpPagesFolder(const QString &helpFile)
{
    return ResolveNoCase(
        ProgramFolder + QStringLiteral("/help/") + HelpLanguageFolder(helpFile), true);
}

// Falls back twice, first from the language's folder to the English one, then from the wanted page
// to the contents page in the folder chosen. Only when that is missing too, or the browser fails,
// does the user get a message.
void ShowHelpTopic(const QString &helpFile, int command, int topic)
{
    // A language without its own pages gets the English ones.
    QString folder = HelpPagesFolder(helpFile);
    if (!QFileInfo(folder).isDir())
        folder = ResolveNoCase(
            ProgramFolder + QStringLiteral("/help/") + DefaultLanguageHelpFolder, true);
    QString page = command == 0 ? HelpTopicPage(topic) : ContentsPage;
    QString fileName = ResolveNoCase(folder + QLatin1Char('/') + page);
    // An empty page name means the topic has no page. It must be caught by itself, as the path
    // would otherwise name just the folder.
    if (page.isEmpty() || !QFileInfo(fileName).isFile())
        fileName = ResolveNoCase(folder + QLatin1Char('/') + ContentsPage);
    // Captures fileName by reference, so the message names the file tried last. The text is taken
    // by value because replace changes it in place.
    const auto tell = [&fileName](QString text) {
        MyMessageDlg(QString(),
            text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(fileName)), mtWarning, mbOK,
            0);
    };
    // Without its pages the help would open nothing at all; the user is told which file was
    // looked for, so a missing or misplaced help folder can be put right.
    if (!QFileInfo(fileName).isFile()) {
        writeRunLog(2, QStringLiteral("Help page %1 not found").arg(fileName));
        tell(LangText("Soubor %s nenalezen.", "File %s not found."));
        return;
    }
    bool opened = false;
    try {
        // An installed function may throw anything; the handler below turns that into an ordinary
        // failure, so the user gets the same message either way.
        opened = helpBrowser() ? helpBrowser()(fileName) : openInDesktopBrowser(fileName);
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        writeRunLog(2, QStringLiteral("Help page %1 could not be opened").arg(fileName));
        tell(LangText("Soubor %s nelze otevřít", "File %s cannot be opened"));
    }
}

void SetHelpBrowser(THelpBrowser browser)
{
    // Passing an empty function brings back the desktop's handler.
    helpBrowser() = std::move(browser);
}

TStartupOptions StartupOptions;

// Each missing key gets the default given here, which matches the initial value in
// TStartupOptions. Change both together, or code that runs before this call would see another
// default.
void ReadStartupOptions(const TMyIniFile &ini)
{
    TStartupOptions &o = StartupOptions;
    const QString database = QStringLiteral("Database");
    const QString speaker = QStringLiteral("Speaker");
    const QString development = QStringLiteral("Development");
    const QString options = QStringLiteral("Options");
    const QString timers = QStringLiteral("Timers");
    const QString toolBars = QStringLiteral("ToolBars");

    o.RefreshTime = ini.ReadInteger(database, QStringLiteral("RefreshTime"), 2000);
    o.SpeakerClient = ini.ReadBool(speaker, QStringLiteral("Client"), false);
    o.SpeakerShowMap = ini.ReadBool(speaker, QStringLiteral("ShowMap"), true);
    o.Multistage = ini.ReadBool(development, QStringLiteral("Multistage"), false);
    o.ShowTCPIPRead = ini.ReadBool(development, QStringLiteral("ShowTCPIPRead"), false);
    o.TestLevel = ini.ReadInteger(development, QStringLiteral("TestLevel"), 0);
    o.MDIForms = ini.ReadBool(development, QStringLiteral("MDIForms"), false);
    // The one value here that is not kept in StartupOptions: it sets the global level of the run
    // log.
    LogLevel = ini.ReadInteger(options, QStringLiteral("LOG"), 2);
    o.SIBanner = ini.ReadBool(options, QStringLiteral("SIBanner"), false);
    o.PrintIcons = ini.ReadBool(options, QStringLiteral("PrintIcons"), false);
    o.RTS = ini.ReadBool(options, QStringLiteral("RTS"), false);
    o.FTP = ini.ReadBool(options, QStringLiteral("FTP"), false);
    o.RankingInResults = ini.ReadBool(options, QStringLiteral("RankingInResults"), true);
    o.Vacant = ini.ReadString(options, QStringLiteral("Vacant"), QStringLiteral("Vakant"));
    o.FinishInfo = ini.ReadBool(options, QStringLiteral("FinishInfo"), false);
    o.ExtTimesBegin = ini.ReadInteger(options, QStringLiteral("ExtTimesBegin"), 0);
    o.ExtTimesConfirmPos = ini.ReadInteger(options, QStringLiteral("ExtTimesConfirmPos"), 0);
    const QString confirmChar = ini.ReadString(
        options, QStringLiteral("ExtTimesConfirmChar"), QString(o.ExtTimesConfirmChar));
    // Only the first character counts, so "BX" gives B. An empty entry leaves the current
    // character, since at(0) needs at least one.
    if (!confirmChar.isEmpty()) o.ExtTimesConfirmChar = confirmChar.at(0);
    o.ExtTimesFolder = ini.ReadString(options, QStringLiteral("ExtTimesFolder"), QString());
    // Reads Interval1 to Interval3 and Splittime1 to Splittime3. A missing interval gives -1,
    // which is below the 60 seconds TimedExportEnabled asks for, so that export stays off.
    for (int i = 1; i <= 3; ++i) {
        o.Interval[i] = ini.ReadInteger(timers, QStringLiteral("Interval%1").arg(i), -1);
        o.Splittime[i] = ini.ReadInteger(timers, QStringLiteral("Splittime%1").arg(i), -1);
    }
    o.CSBarFloating = ini.ReadBool(toolBars, QStringLiteral("CSBarFloating"), false);
    o.CSBarWidth = ini.ReadInteger(toolBars, QStringLiteral("CSBarWidth"), 154);
    o.RacomFileSize = ini.ReadBool(options, QStringLiteral("RacomFileSize"), false);
    o.RacomSplitFile = ini.ReadString(options, QStringLiteral("RacomSplitFile"), {});
}
