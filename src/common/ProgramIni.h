#pragma once
// The application settings file "trkn.ini" in the settings folder: where it lives, the start
// template that stands in for it until the user has one, the start-up settings, the two
// screen fonts, the folder getters and the one-key helpers that other modules use for their
// own keys, and opening the help pages.
//
// Readers take "trkn.ini" from the settings folder, or, while it does not exist, the start
// template of the program folder. Writers always write "trkn.ini"; when it does not exist yet
// they begin it as a copy of the template, so the template's values survive the first save
// and the template itself is never written.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

class TMyIniFile;

// The font object of a window or grid, as the settings file keeps it. `Height` is the
// Windows font height: negative gives the character height, positive the cell height, in
// pixels. `Color` is a Windows colour (0x00BBGGRR).
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
struct TFontSettings
{
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = 8;
    int CharSet = 1;
    uint8_t Style = 0; // TFontStyle bits
    int32_t Color = 0;

    bool operator==(const TFontSettings &) const = default;
};

struct TStartupSettings
{
    bool FirstStart = true;
    QString LastFile1; // at most 255 characters
    QString PlotterDriverName; // at most 20 characters
    QString DataFolderSetting = QStringLiteral("Data");
    QString DriversFolderSetting = QStringLiteral("Drivers");
    bool CreateBackup = true;
    bool LoadLastFile = true;

    bool operator==(const TStartupSettings &) const = default;
};

struct TReportMargins
{
    int16_t Left = 10; // mm
    int16_t Right = 10;

    bool operator==(const TReportMargins &) const = default;
};

extern TStartupSettings StartupSettings;
extern QString TitleFontName; // at most 20 characters
extern QString TextFontName; // at most 20 characters
extern TFontSettings GridFont;
extern TFontSettings ScreenFont;
extern TReportMargins ReportMargins;

// SettingsFolder + "/trkn.ini" (an existing file of that name in another letter case counts).
QString ProgramIniFileName();
// The start template under the program folder.
QString StartTemplateFileName();
// The file readers use: the settings file, else the start template; empty when neither exists.
QString ProgramIniReadFileName();
// Every writer calls this before it opens ProgramIniFileName(): a missing settings file is
// begun as a copy of the start template.
void PrepareProgramIniForWriting();

// ---- Recently used events: [LastFiles] "LastFile1" .. "LastFile4", event paths without
// extension, the most recent first. LastFile1 is StartupSettings.LastFile1.

inline constexpr int MaxRecentFiles = 4;
// The values of "LastFile1" .. "LastFile" + n, n the number of keys of [LastFiles] (at most
// 4); a missing key gives an empty value.
QStringList ReadRecentFiles();
// Puts `name` first: an entry further down moves up and the entries above it move down, a new
// one pushes the fourth out. Nothing is written when it is first already.
void StoreRecentFiles(const QString &name);

// Reads the start-up settings; true when the file read exists.
bool LoadStartupSettings();
// Writes them to the settings file, FirstStart as false.
void SaveStartupSettings();
// The start-up settings, fonts and margins as at program start (for tests).
void ResetStartupSettings();

void ReadFontSettings(TFontSettings &font, const TMyIniFile &ini, const QString &section);
void WriteFontSettings(const TFontSettings &font, TMyIniFile &ini, const QString &section);

int ReadAppIniInteger(const QString &section, const QString &key, int def);
bool ReadAppIniBool(const QString &section, const QString &key, bool def);
void WriteAppIniInteger(const QString &section, const QString &key, int value);
void WriteAppIniBool(const QString &section, const QString &key, bool value);

// Folders, without a trailing "/". A folder setting that starts with "/" is used as it
// stands; any other is taken under DocumentsFolder. A setting written on Windows (a drive letter
// or a backslash) counts as unset: the default name is used and the run log says so.
// Empty while DocumentsFolder is not known and the setting does not start with "/".
QString GetDataFolder();
QString GetMapsFolder();
QString GetImportFolder();
QString GetExportFolder();
QString GetImagesFolder();
QString GetReportsFolder();
QString GetFormatsFolder();
QString GetMailFolder();
// The user's own copy in the settings folder, begun from the program folder's Drivers.
QString GetDriversFolder();
QString GetSoundsFolder();
QString GetFlagsFolder();
// The user's copy of the pin-punch patterns, "PUNCHES.DAT" in the settings folder (a file of
// that name in another letter case counts), begun from the program folder's copy when it is
// missing there. Empty while the settings folder is not known.
QString PunchPatternFileName();

void EnsureDataFolder();
void EnsureWorkFolders();

void RememberImportFolder(const QString &fileName);
void RememberExportFolder(const QString &fileName);

// Help commands: 0 a topic, 1 contents, 2 index, 3 search. The help is a folder of HTML
// pages (ProgramFolder/help/html-xx, xx from the help file's name) opened in the browser;
// it has no index or search page, so commands 1 to 3 open its contents page.
void ShowHelpTopic(const QString &helpFile, int command, int topic);
// The folder of the help file's pages, ProgramFolder/help/html-xx, whether it exists or not.
QString HelpPagesFolder(const QString &helpFile);
// Opens a local page in the browser; false when that failed. The default uses the desktop's
// URL handler; tests install their own.
using THelpBrowser = std::function<bool(const QString &fileName)>;
void SetHelpBrowser(THelpBrowser browser);

// ---- The start-up options: read once at start from the settings file, kept for the whole
// run; every subsystem may read them.

struct TStartupOptions
{
    int RefreshTime = 2000; // ms of the LAN refresh timer
    bool SpeakerClient = false;
    bool SpeakerShowMap = true;
    bool Multistage = false;
    bool ShowTCPIPRead = false;
    int TestLevel = 0;
    bool MDIForms = false;
    bool SIBanner = false;
    bool PrintIcons = false;
    bool RTS = false;
    bool FTP = false;
    bool RankingInResults = true;
    QString Vacant = QStringLiteral("Vakant");
    bool FinishInfo = false;
    int ExtTimesBegin = 0;
    int ExtTimesConfirmPos = 0;
    QChar ExtTimesConfirmChar = QLatin1Char('A');
    QString ExtTimesFolder;
    // Seconds and report numbers of the three timed exports; index 0 is not used.
    int Interval[4] = {0, -1, -1, -1};
    int Splittime[4] = {0, -1, -1, -1};
    bool CSBarFloating = false;
    int CSBarWidth = 154;
    bool RacomFileSize = false;
    QString RacomSplitFile;
};
extern TStartupOptions StartupOptions;

// The common start-up options of `ini` (the settings file of the start) into StartupOptions,
// and the run log's level. Subsystems read their own keys of the same file themselves.
void ReadStartupOptions(const TMyIniFile &ini);

// A timed export runs only every minute or less often; shorter intervals leave it off.
inline bool TimedExportEnabled(int seconds)
{
    return seconds >= 60;
}
