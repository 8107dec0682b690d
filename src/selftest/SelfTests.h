#pragma once
// The developer self-tests: the card decoder against stored card images, the time formatting,
// and a finish-queue run of the test event "TeamGerman" whose report and ticket text are
// compared with the expected files of its test case. The harness reports after the run, once
// the boxes answer for themselves no more, so a failure is never passed over unseen.
//
// The test folder is emptied before each event test, but only when it holds the harness's
// marker file (or nothing at all): a folder the user keeps other files in is refused, never
// emptied. The user's ticket buffer is put aside for each event test and put back after it,
// whatever the test's outcome. The event frame and the finish-queue window come through
// TSelfTestHost.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

// What the harness needs of the main window.
class TSelfTestHost
{
public:
    virtual ~TSelfTestHost() = default;
    // The save question of the open event; false when the user cancels.
    virtual bool QuerySaveData() = 0;
    virtual bool NewEvent(const QString &name, bool askSave) = 0;
    virtual void OpenEvent(const QString &name, bool askSave, bool checkData, bool emergency) = 0;
    virtual bool SaveEvent(const QString &name, int mode) = 0;
    // The finish-queue window, which reads the card logs of the current stage.
    virtual void ShowFinishQueueWindow() = 0;
    virtual void CloseFinishQueueWindow() = 0;
};

// Keys of section [Development] of the settings file.
struct TSelfTestSettings
{
    // SelfTestFolder; empty: a new folder in the system temporary folder, removed after a run
    // in which every test passed
    QString TestFolder;
    QString TestCases; // SelfTestCases; default the program folder + "/Test/TestCases"
    QString CompareProgram; // CompareProgram; empty: none
    // How long the finish-queue test waits for a card log that is read no further.
    int CardLogStallMs = 60000;
};
TSelfTestSettings ReadSelfTestSettings();
// The settings a run uses; RunSelfTests reads them from the settings file unless set.
void SetSelfTestSettings(const TSelfTestSettings &settings);
void ResetSelfTestSettings();

// The name of the marker file in a test folder.
extern const QString SelfTestMarker;

// The whole set. Returns the number of failed tests (-1 when the user did not start them).
int RunSelfTests(TSelfTestHost &host);
// The reports of the last run, the summary line last.
QStringList SelfTestReports();

// Each answers true when the decoded card is as expected.
bool TestSI9Card();
bool TestTCard2Controls();
bool TestTCard5Controls();
bool TestTCard25Controls();
// Reports every case that formats wrongly; true when none does.
bool FormatujCasTest();

// True when both files exist and are equal line by line; otherwise reports the difference and
// starts the compare program on them.
bool CompareFiles(const QString &a, const QString &b);
// Starts the compare program (when one is set) with the two files as two arguments.
void RunCompareProgram(const QString &program, const QString &a, const QString &b);
// Whether the current stage's card log of reader 1 on port 1 holds lines not yet read.
bool CardLogPending();

// An event test: SetUp prepares the test folder and the event, Execute is the test itself.
class TRKNTestClass1
{
public:
    explicit TRKNTestClass1(TSelfTestHost &host, const QString &name);
    virtual ~TRKNTestClass1() = default;
    bool Run();

protected:
    virtual bool SetUp();
    virtual bool Execute() = 0;
    virtual void TearDown();

    TSelfTestHost &Host;
    QString TestName;
    QString TestFolder;
    QString CaseFolder;
    bool Result = false;

private:
    // Whether the user's ticket buffer waits aside while the test prints tickets of its own.
    bool TicketBufferAside = false;
};

class FinishQueueTestClass : public TRKNTestClass1
{
public:
    using TRKNTestClass1::TRKNTestClass1;

protected:
    bool SetUp() override;
    bool Execute() override;
    void TearDown() override;

private:
    // The user's choice of the radio system's fixed card log, while the test reads its own.
    std::optional<bool> UserRacomEPL;
};
