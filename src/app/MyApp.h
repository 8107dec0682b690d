#pragma once
// Start-up: what it checks and fixes before the main window opens. The globals it sets live
// with the layer that reads them (folders, start-up options, the event's state).

#include "common/ProgramIni.h"
#include "data/Def_Zav.h"
#include "platform/Folders.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

extern QString CommandLineEvent;

// The files that must exist in the program folder, in the order they are checked.
extern const QStringList InstallationFiles;

// ---- Start-up

class TMyMainForm;
class TMyIniFile;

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
    // The map window, after the main window has opened the event.
    virtual void CreateMapWindow(TMyMainForm &form);
    // The splash shows once more and then closes itself.
    virtual void ReleaseSplash();
    // The first start of the program on this account: the application options dialog opens
    // over the main window before the message loop runs.
    virtual void ShowFirstStartOptions(TMyMainForm &form);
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
