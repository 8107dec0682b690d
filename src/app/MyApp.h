#pragma once
// The globals that start-up fixes and the rest of the program reads.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// Folder of the installation data ("program folder"): share/ beside the executable in the
// build tree, or <prefix>/share/trelkin when installed. No trailing "/".
extern QString ProgramFolder;
// Per-user settings folder; empty until start-up has set it (nothing is logged then).
extern QString SettingsFolder;
extern QString DocumentsFolder;
extern QString CommandLineEvent;
extern bool UseDBTables;
extern bool NetworkMode;
// The open event's path without its extension, folder included ("NewEvent" until an event is
// named); the working files and index files lie beside it.
extern QString CurrentEventName;
// Set by every record write; the event frame clears it.
extern bool DataChanged;

// Finds the program folder from the executable's own folder.
QString FindProgramFolder(const QString &executableFolder);

// ---- The start-up options: read once at start, kept for the whole run.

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

// The files that must exist in the program folder, in the order they are checked.
extern const QStringList InstallationFiles;

// ---- Start-up

class TMyMainForm;
class TMyIniFile;

// A timed export runs only every minute or less often; shorter intervals leave it off.
inline bool TimedExportEnabled(int seconds)
{
    return seconds >= 60;
}

// What start-up needs of the windows. The program installs the real ones; tests pass their own.
class TStartupUi
{
public:
    virtual ~TStartupUi() = default;
    // The title the desktop shows for the program.
    virtual void SetApplicationTitle(const QString &title);
    virtual void ShowSplash();
    // The one factory of the main window. Start-up calls its FormCreate, which opens the event.
    virtual std::unique_ptr<TMyMainForm> CreateMainForm() = 0;
    // After the event has opened: the window's position, timers and tool bars from the
    // settings file of the start.
    virtual void PlaceMainForm(TMyMainForm &form, const TMyIniFile &ini);
    // The splash shows once more and then closes itself.
    virtual void ReleaseSplash();
    // Another copy of the program was started: the main window comes to the front.
    virtual void ActivateMainForm();
    // Runs until the main window closes; returns the exit code.
    virtual int RunMessageLoop() = 0;
};

// Set to "1", the environment variable of this name makes every question answer itself (the
// first of Yes, No, OK, ...), so that the program can start without anyone at the screen.
// Meant for tests and scripts.
inline constexpr char AutoAnswerEnvironment[] = "TRELKIN_AUTO_ANSWER";

// The whole run of the program: `arguments` as on the command line (the program's own path
// first). Returns the exit code: 0 after a normal run and when another copy already runs
// (which is brought to the front), 1 when a check stops the start.
int RunProgram(const QStringList &arguments, TStartupUi &ui);

// SQLite loads and creates a table in a temporary database; otherwise false and the reason.
bool CheckTableEngine(QString &report);

// Back to the state of program start (for tests).
void ResetStartup();
