#include "app/MyApp.h"

#include "app/MyMainForm.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/FormatS.h"
#include "finish/ECardRecord.h"
#include "finish/ElPunObj.h"
#include "finish/SIDefs.h"
#include "platform/FileCase.h"
#include "platform/InOutError.h"
#include "platform/MyIniFile.h"
#include "platform/SingleInstance.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <algorithm>

QString CommandLineEvent;

// The web animation's player is a script in place of the old browser applet.
const QStringList InstallationFiles = {QStringLiteral("trkn.trf"), QStringLiteral("symbols.dat"),
    QStringLiteral("sym_name.eng"), QStringLiteral("sym_name.cze"), QStringLiteral("pikt_def.cfg"),
    QStringLiteral("KinovexPlayer.js")};

void TStartupUi::SetApplicationTitle(const QString &) { }
void TStartupUi::ShowSplash() { }
void TStartupUi::PlaceMainForm(TMyMainForm &, const TMyIniFile &) { }
void TStartupUi::CreateMapWindow(TMyMainForm &) { }
void TStartupUi::ReleaseSplash() { }
void TStartupUi::ShowFirstStartOptions(TMyMainForm &) { }
void TStartupUi::ActivateMainForm() { }

namespace {

constexpr int ExitStopped = 1;

// The version part of the settings folder's name: 1190 gives "12".
QString versionFolderText()
{
    return QString::number(qRound(Product::ProgramVersion / 100.0));
}

// A per-user folder: created with its parent when missing, and it must allow writing. The
// check reports its failure itself.
bool ensureUserFolder(const QString &parent, const QString &folder)
{
    if (DirExists(folder)) return CheckFolderWritable(folder);
    // A fresh account may not have the parent yet (no ~/.config, no ~/Documents).
    if (!DirExists(parent)) QDir().mkpath(parent);
    if (!CheckFolderWritable(parent)) return false;
    if (!QDir().mkpath(folder)) return CheckFolderWritable(folder);
    return true;
}

// The first argument without its extension. A relative name, a bare one included, is taken from
// the folder the program was started in; when no event lies there, the event frame looks for its
// file name in the data folder.
QString commandLineEvent(const QString &argument, const QString &startFolder)
{
    if (argument.isEmpty()) return QString();
    QString name = StripExtension(argument);
    if (QDir::isRelativePath(name)) name = QDir::cleanPath(startFolder + QLatin1Char('/') + name);
    return name;
}

// The keys of the start-up section that the event data and the finish keep.
void readSubsystemStartupOptions(const TMyIniFile &ini)
{
    const QString options = QStringLiteral("Options");
    StationReaderSettings.OldBMS = ini.ReadBool(options, QStringLiteral("OldBMS"), false);
    TestDataLevel = ini.ReadBool(options, QStringLiteral("TestDataLevel"), true);
    CardLogSettings.RacomEPL = ini.ReadBool(options, QStringLiteral("RacomEPL"), false);
    CardLogSettings.RacomEPLFile = ini.ReadString(options, QStringLiteral("RacomEPLFile"), {});
}

QString programFile(const QString &relative)
{
    return ResolveNoCase(ProgramFolder + QLatin1Char('/') + relative, true);
}

struct TTemplateCopy
{
    QString Source; // under the program folder
    QString Target;
};

// Copies the template files into the target, next to what the target already holds: a file of
// the same name there is kept, and nothing of the user's is deleted.
void copyTemplateFiles(const TTemplateCopy &copy)
{
    QStringList files;
    ListFolderFiles(programFile(copy.Source), files);
    if (files.isEmpty()) return;
    if (!QDir().mkpath(copy.Target))
        throw EInOutError(copy.Target, QStringLiteral("the folder cannot be created"));
    QStringList failed;
    for (const QString &file : files) {
        const QString target = copy.Target + QLatin1Char('/') + StripPath(file);
        if (ExistsNoCase(target)) continue;
        try {
            CopyFileData(file, target);
        } catch (const EInOutError &) {
            failed.append(StripPath(file));
        }
    }
    if (!failed.isEmpty())
        throw EInOutError(
            copy.Target, QStringLiteral("error in CopyFile: ") + failed.join(QStringLiteral(", ")));
}

// Offered only while `checked` holds no files, and only when the installation holds templates
// of the kind, as a Yes would otherwise copy nothing.
void offerTemplates(
    const QString &question, const QString &checked, const QList<TTemplateCopy> &copies)
{
    if (!IsFolderEmpty(checked)) return;
    const bool anyTemplates = std::any_of(copies.begin(), copies.end(),
        [](const TTemplateCopy &copy) { return !IsFolderEmpty(programFile(copy.Source)); });
    if (!anyTemplates) return;
    if (MyMessageDlg(QString(), question, mtInformation, mbYesNo, 0) != mrYes) return;
    for (const TTemplateCopy &copy : copies) {
        try {
            copyTemplateFiles(copy);
        } catch (const EInOutError &e) {
            MyMessageDlg(QString(),
                LangText("Vzorové soubory se nepodařilo zkopírovat.",
                    "The template files could not be copied.")
                    + QLatin1Char('\n') + e.FileName + QStringLiteral(": ") + e.Reason,
                mtError, mbOK, 0);
        }
    }
}

void offerTemplatesOnFirstStart()
{
    offerTemplates(LangText("Kopírovat vzorové soubory dat?", "Copy template data files?"),
        GetDataFolder(),
        {{QStringLiteral("Templates/Data"), GetDataFolder()},
            {QStringLiteral("Templates/Import"), GetImportFolder()}});
    offerTemplates(LangText("Kopírovat vzorové soubory map?", "Copy template map files?"),
        GetMapsFolder(), {{QStringLiteral("Templates/Maps"), GetMapsFolder()}});
    offerTemplates(
        LangText("Kopírovat vzorové soubory obrázků/vlajek?", "Copy template image/flags files?"),
        GetImagesFolder(), {{QStringLiteral("Templates/Images"), GetImagesFolder()}});
    offerTemplates(LangText("Kopírovat archivy?", "Copy archives?"), GetImportFolder(),
        {{QStringLiteral("Templates/Imports"), GetImportFolder()}});
    offerTemplates(LangText("Kopírovat vzorové soubory sestav?", "Copy template report files?"),
        GetReportsFolder(), {{QStringLiteral("Templates/Reports"), GetReportsFolder()}});
    offerTemplates(LangText("Kopírovat formáty archivu?", "Copy archive formats?"),
        GetFormatsFolder(), {{QStringLiteral("Templates/Formats"), GetFormatsFolder()}});
}

// A file the user may have deleted comes back from the installation; without a source in the
// installation nothing happens.
void restoreFile(const QString &folder, const QString &name, const QString &source)
{
    if (ExistsNoCase(folder + QLatin1Char('/') + name)) return;
    const QString from = programFile(source);
    if (!QFileInfo(from).isFile()) return;
    try {
        QDir().mkpath(folder);
        CopyFileData(from, folder + QLatin1Char('/') + name);
    } catch (const EInOutError &e) {
        // Not worth stopping the start for: the file comes back on a later start.
        qWarning("%s", e.what());
    }
}

// Closes the splash whichever way the creation of the main window ends.
class TSplashGuard
{
public:
    explicit TSplashGuard(TStartupUi &ui) : ui(ui) { }
    ~TSplashGuard() { ui.ReleaseSplash(); }
    TSplashGuard(const TSplashGuard &) = delete;
    TSplashGuard &operator=(const TSplashGuard &) = delete;

private:
    TStartupUi &ui;
};

} // namespace

bool CheckTableEngine(QString &report)
{
    const QString connection = QStringLiteral("TrelkinEngineCheck");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        report = dir.errorString();
        return false;
    }
    bool works = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid()) {
            report = QStringLiteral("QSQLITE: ") + db.lastError().text();
        } else {
            db.setDatabaseName(dir.filePath(QStringLiteral("check.db")));
            if (!db.open()) {
                report = db.lastError().text();
            } else {
                QSqlQuery query(db);
                works = query.exec(
                    QStringLiteral("CREATE TABLE EngineCheck (Id INTEGER PRIMARY KEY, Name TEXT)"));
                if (!works) report = query.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return works;
}

int RunProgram(const QStringList &arguments, TStartupUi &ui)
{
    if (qEnvironmentVariable(AutoAnswerEnvironment) == QLatin1String("1")) AutoAnswerDialogs = true;
    // The event data calls up into the finish only through what is installed here.
    SetCardFirmwareNotice(&WarnCardNeedsNewFirmware);
    const QString startFolder = QDir::currentPath();

    ProgramFolder = FindProgramFolder(QFileInfo(arguments.value(0)).absolutePath());

    QString appData;
    GetShellFolder(QStringLiteral("AppData"), appData);
    if (appData.isEmpty()) appData = ProgramFolder;
    SettingsFolder
        = appData + QLatin1Char('/') + Product::Title + QLatin1Char(' ') + versionFolderText();
    if (!ensureUserFolder(appData, SettingsFolder)) return ExitStopped;

    // The settings folder holds the lock, so one copy runs per user.
    TSingleInstance instance(SettingsFolder);
    const TSingleInstance::TAcquireResult acquired = instance.Acquire();
    if (acquired == TSingleInstance::arOtherCopy) return 0;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, &instance, [&ui] {
        WriteLog(QStringLiteral("Activated by another copy of the program"), 1);
        ui.ActivateMainForm();
    });

    QString personal;
    GetShellFolder(QStringLiteral("Personal"), personal);
    if (personal.isEmpty()) personal = ProgramFolder;
    DocumentsFolder = personal + QLatin1Char('/') + Product::Title;
    if (!ensureUserFolder(personal, DocumentsFolder)) return ExitStopped;

    CommandLineEvent = commandLineEvent(arguments.value(1), startFolder);

    LoadStartupSettings();
    // Kept apart: the settings may be saved on the way and read again by the main window.
    const bool firstStart = StartupSettings.FirstStart;
    LoadProgramOptions();
    LoadLangTable(ProgramFolder + QLatin1Char('/') + Product::BaseName + QStringLiteral(".TRF"));
    if (CommandLineEvent.isEmpty()) CommandLineEvent = StartupSettings.LastFile1;

    for (const QString &name : InstallationFiles) {
        if (!ExistsNoCase(ProgramFolder + QLatin1Char('/') + name)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Chyba v instalaci. Soubor %s nenalezen.",
                            "Error in installation. File %s not found."),
                    {name}),
                mtError, mbOK, 0);
            return ExitStopped;
        }
    }

    EnsureDataFolder();
    EnsureWorkFolders();
    if (!CheckDataFolder()) return ExitStopped;

    const TMyIniFile ini(ProgramIniReadFileName());
    if (!ini.ReadBool(QStringLiteral("Database"), QStringLiteral("DBTables"), true)) {
        UseDBTables = false;
        for (int kind = 1; kind <= MaxRecordKind; ++kind)
            KindUsesTable[kind] = false;
    } else {
        QString report;
        if (!CheckTableEngine(report))
            MyMessageDlg(QString(),
                LangText("Databázový stroj SQLite nepracuje.",
                    "The SQLite database engine does not work.")
                    + QLatin1Char(' ')
                    + LangText(
                        "Program nebude pracovat správně.", "The program will not work correctly.")
                    + QStringLiteral(" \r\n") + report,
                mtError, mbOK, 0);
    }
    NetworkMode = ini.ReadBool(QStringLiteral("Database"), QStringLiteral("LAN"), false);
    ReadStartupOptions(ini);
    readSubsystemStartupOptions(ini);

    if (CardLogSettings.RacomEPL)
        MyMessageDlg(QString(),
            QStringLiteral("RACOM SI data reading active from file(s): \r\n")
                + CardLogSettings.RacomEPLFile + QStringLiteral("\r\n")
                + StartupOptions.RacomSplitFile,
            mtCustom, mbOK, 0);
    ui.SetApplicationTitle(Product::Title);
    if (firstStart) offerTemplatesOnFirstStart();
    restoreFile(GetImportFolder(), QStringLiteral("countries.csv"),
        QStringLiteral("Templates/Import/Countries.csv"));
    restoreFile(GetFormatsFolder(), QStringLiteral("countries.oaf"),
        QStringLiteral("Templates/Formats/Countries.oaf"));
    // The club archive's default format, which the club look-ups fall back on.
    restoreFile(GetFormatsFolder(), QStringLiteral("clubs_csv.caf"),
        QStringLiteral("Templates/Formats/clubs_csv.caf"));

    OpenRunLog(SettingsFolder + QLatin1Char('/') + Product::BaseName);
    if (acquired == TSingleInstance::arNoLock)
        WriteLog(QStringLiteral("No lock against a second copy: ") + instance.LockError(), 1);

    ui.ShowSplash();
    std::unique_ptr<TMyMainForm> mainForm;
    {
        const TSplashGuard splash(ui);
        mainForm = ui.CreateMainForm();
        if (mainForm) {
            mainForm->FormCreate();
            ui.PlaceMainForm(*mainForm, ini);
            ui.CreateMapWindow(*mainForm);
        }
    }
    int exitCode = ExitStopped;
    if (mainForm) {
        if (firstStart) ui.ShowFirstStartOptions(*mainForm);
        exitCode = ui.RunMessageLoop();
        // Closing the event may still log, so the window goes before the log ends.
        mainForm->FormDestroy();
        mainForm.reset();
    }
    CloseRunLog();
    return exitCode;
}

void ResetStartup()
{
    ProgramFolder.clear();
    SettingsFolder.clear();
    DocumentsFolder.clear();
    CommandLineEvent.clear();
    UseDBTables = true;
    NetworkMode = false;
    CurrentEventName = QStringLiteral("NewEvent");
    DataChanged = false;
    StartupOptions = TStartupOptions();
    MainFormReady = false;
    CancelCaption.clear();
    AutoAnswerDialogs = false;
    LogLevel = 2;
}
