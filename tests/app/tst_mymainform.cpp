// The event-file frame with a stand-in main window that records the data hooks it is asked
// for, on real event, backup and working files in a temporary data folder.

#include "app/MyApp.h"
#include "app/MyMainForm.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Each override adds one line to calls before it answers, except InitData, which runs the base
// first. A test can therefore compare the exact order in which the real frame code of TMyMainForm
// called its hooks. The frame's own methods, such as FormCreate, OpenEvent and SaveEvent, are not
// replaced.
class FakeMainForm : public TMyMainForm
{
public:
    QStringList calls;
    // These three switches are the answers the hooks give. They start as success, so a test turns
    // off just the step whose failure it wants to see.
    bool canInit = true;
    bool initSucceeds = true;
    bool saveSucceeds = true;

    bool NewData(const QString &name, bool saveOld) override
    {
        // The bool is formatted as a number, so a recorded line ends in 1 when the old data is to
        // be saved and in 0 when not. No file is written, which leaves the data folder as the test
        // set it up.
        calls.append(QStringLiteral("NewData %1 %2").arg(name).arg(saveOld));
        return true;
    }
    bool InitData() override
    {
        TMyMainForm::InitData();
        // The line is built from CurrentEventName, not from an argument, so it also proves that
        // the frame set the name before this call. EmergencyOpen has to be read here, before it is
        // cleared below, or the suffix would never appear.
        calls.append(QStringLiteral("InitData ") + CurrentEventName
            + (EmergencyOpen ? QStringLiteral(" from working files") : QString()));
        EmergencyOpen = false;
        // DataOpen follows the result, so after a failed open the frame sees no open data.
        DataOpen = initSucceeds;
        return initSucceeds;
    }
    // The event file itself may hold one dot only.
    bool TestDataFileName(const QString &name) override
    {
        calls.append(QStringLiteral("TestDataFileName ") + name);
        // The dots are counted in the name without its folder. "relay.day1.QVR" has two and is
        // refused, while "Relay.QVR" has one and passes.
        return StripPath(name).count(QLatin1Char('.')) <= 1;
    }
    bool CanIInitData(const QString &name) override
    {
        calls.append(QStringLiteral("CanIInitData ") + name);
        return canInit;
    }
    void DoneData(bool saveOld) override
    {
        calls.append(QStringLiteral("DoneData %1").arg(saveOld));
        // Closing saves nothing here; it records the request and marks the data as closed.
        DataOpen = false;
    }
    // As the real one: a new event file replaces the old one in one step, or nothing changes.
    bool SaveData(const QString &name) override
    {
        calls.append(QStringLiteral("SaveData ") + name);
        // The call is already recorded at this point, so a forced failure still leaves its
        // SaveData line but touches no file.
        if (!saveSucceeds) return false;
        // The name arrives without an extension. QSaveFile writes to a temporary file beside the
        // target, and the old event file stays in place until commit succeeds.
        QSaveFile file(name + QStringLiteral(".QVR"));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("new");
        // A failed write makes commit return false as well, so the result of write needs no check
        // of its own.
        return file.commit();
    }
    void ShowCaption() override { calls.append(QStringLiteral("ShowCaption")); }
    // Tests write a file with this extension beside an event to imitate working files left over
    // from an earlier run.
    QString GetMainTempFileExt() override { return QStringLiteral(".$QF"); }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // expected contents shows which of the two happened.
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<missing>");
    return f.readAll();
}

} // namespace

// The frame shares its state through globals such as CurrentEventName, DataChanged, NetworkMode,
// MainFormReady and StartupSettings. Tests set these directly and read them back, so init has to
// bring them to a known state before each test.
class TestMyMainForm : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    // The path depends on dir, which exists between init and cleanup. The _data functions run
    // before init and cannot use it.
    QString data() const { return dir->filePath(QStringLiteral("Data")); }
    QString inData(const QString &name) const { return data() + QLatin1Char('/') + name; }

    // The settings file the frame reads when it chooses the first event.
    void writeSettings(bool loadLastFile, const QString &lastFile, bool backup = true)
    {
        // The two flags go in as 1 or 0. The two paths are then filled in by one arg call with two
        // arguments, so a percent sign followed by a digit inside lastFile is not taken for a
        // placeholder.
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"),
            QStringLiteral("[General]\r\nLoadLastFile=%1\r\nBackup=%2\r\n[LastFiles]\r\n"
                           "LastFile1=%3\r\n[Folders]\r\nData=%4\r\n")
                .arg(int(loadLastFile))
                .arg(int(backup))
                .arg(lastFile, data())
                .toUtf8());
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // The resets come before the folder assignments so that the values set below are the ones
        // the test runs with.
        ResetStartup();
        ResetStartupSettings();
        ResetLangTable();
        // This is just a path: no folder is created for it, unlike the settings and data folders
        // below.
        ProgramFolder = dir->filePath(QStringLiteral("program"));
        SettingsFolder = dir->filePath(QStringLiteral("settings"));
        DocumentsFolder = dir->path();
        QVERIFY(QDir().mkpath(SettingsFolder));
        QVERIFY(QDir().mkpath(data()));
        // Tests that call OpenEvent, NewEvent or SaveEvent without writing a settings file get
        // their data folder from here.
        StartupSettings.DataFolderSetting = data();
    }

    void cleanup()
    {
        ResetStartup();
        ResetStartupSettings();
        // Destroying the QTemporaryDir removes the folder with everything the test wrote, so this
        // comes last.
        dir.reset();
    }

    // The event exists and both the settings and the command line name it, yet with LoadLastFile=0
    // a new event is started. The 0 after the name means there is no old data to save.
    void loadLastFileOffBeatsTheCommandLine()
    {
        WriteFileBytes(inData(QStringLiteral("Relay.QVR")), "old");
        writeSettings(false, inData(QStringLiteral("Relay")));
        CommandLineEvent = inData(QStringLiteral("Relay"));
        ScriptedDialogs dialogs;
        FakeMainForm form;
        form.FormCreate();
        QCOMPARE(form.calls,
            QStringList({QStringLiteral("NewData %1 0").arg(inData(QStringLiteral("NewEvent"))),
                QStringLiteral("InitData ") + inData(QStringLiteral("NewEvent")),
                QStringLiteral("ShowCaption")}));
        QCOMPARE(CurrentEventName, inData(QStringLiteral("NewEvent")));
        QVERIFY(dialogs.boxes.isEmpty());
        // FormCreate has to leave this flag set. Other tests that skip FormCreate set it by hand.
        QVERIFY(MainFormReady);
    }

    // Rows write "<dir>" where the temporary folder belongs, because that folder does not exist
    // yet when the rows are built. The test replaces the mark before use.
    void firstEvent_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("lastFile");
        QTest::addColumn<QString>("opened"); // relative to the temporary folder

        QTest::newRow("bare name found in the data folder") << "Relay"
                                                            << ""
                                                            << "Data/Relay";
        QTest::newRow("path outside the data folder") << "<dir>/elsewhere/Relay"
                                                      << ""
                                                      << "elsewhere/Relay";
        // No Sprint exists in "elsewhere", so the folder part of the argument is dropped and the
        // bare name is looked up in the data folder.
        QTest::newRow("path missing, found in the data folder") << "<dir>/elsewhere/Sprint"
                                                                << ""
                                                                << "Data/Sprint";
        // "Nowhere" is found neither as given nor in the data folder, so the choice falls through
        // to LastFile1.
        QTest::newRow("unknown name leaves the last event") << "Nowhere"
                                                            << "<dir>/Data/Sprint"
                                                            << "Data/Sprint";
        QTest::newRow("bare last event in the data folder") << ""
                                                            << "Sprint"
                                                            << "Data/Sprint";
    }

    void firstEvent()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, lastFile);
        QFETCH(QString, opened);
        WriteFileBytes(inData(QStringLiteral("Relay.QVR")), "relay");
        // The extension is in small letters on purpose. The lookup has to find this file although
        // the frame passes the name on as "Sprint.QVR", as the expected CanIInitData line shows.
        WriteFileBytes(inData(QStringLiteral("Sprint.qvr")), "sprint");
        WriteFileBytes(dir->filePath(QStringLiteral("elsewhere/Relay.QVR")), "relay elsewhere");
        writeSettings(true, lastFile.replace(QStringLiteral("<dir>"), dir->path()));
        CommandLineEvent = commandLine.replace(QStringLiteral("<dir>"), dir->path());

        ScriptedDialogs dialogs;
        FakeMainForm form;
        form.FormCreate();
        const QString event = dir->filePath(opened);
        // The order matters: the new file is checked first, then the old data is closed with
        // saving, and the new event is read last. A file that fails the check is thus noticed
        // while the old data is still there.
        QCOMPARE(form.calls,
            QStringList({QStringLiteral("CanIInitData ") + event + QStringLiteral(".QVR"),
                QStringLiteral("DoneData 1"), QStringLiteral("InitData ") + event,
                QStringLiteral("ShowCaption")}));
        QVERIFY(dialogs.boxes.isEmpty());

        // The event is remembered for the next start.
        form.calls.clear();
        form.FormDestroy();
        QCOMPARE(form.calls, QStringList({QStringLiteral("DoneData 1")}));
        // Clearing the settings in memory first proves that LastFile1 comes back from the file
        // FormDestroy wrote and is not left over from this run.
        ResetStartupSettings();
        QVERIFY(LoadStartupSettings());
        QCOMPARE(StartupSettings.LastFile1, event);
        QVERIFY(!StartupSettings.FirstStart);
    }

    // The column "asked" tells whether the question appears at all. On a network the scripted Yes
    // is there but must stay unused, since other stations may be working with the same files.
    void recoveryAfterUncleanEnd_data()
    {
        QTest::addColumn<bool>("lan");
        QTest::addColumn<bool>("eventFile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("opening"); // the InitData line after the event name

        QTest::newRow("Yes opens the working files")
            << false << true << int(mrYes) << true << " from working files";
        QTest::newRow("No opens the event file") << false << true << int(mrNo) << true << "";
        // The working files are enough by themselves: Yes opens them although Relay.QVR does not
        // exist.
        QTest::newRow("Yes without an event file")
            << false << false << int(mrYes) << true << " from working files";
        QTest::newRow("LAN: never asked") << true << true << int(mrYes) << false << "";
        // Even with no event file on disk the network case asks nothing and takes the ordinary
        // way, so CanIInitData is still expected for Relay.QVR.
        QTest::newRow("LAN: shared working files alone")
            << true << false << int(mrYes) << false << "";
    }

    void recoveryAfterUncleanEnd()
    {
        QFETCH(bool, lan);
        QFETCH(bool, eventFile);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, opening);
        const QString event = inData(QStringLiteral("Relay"));
        if (eventFile) WriteFileBytes(event + QStringLiteral(".QVR"), "relay");
        // A working file present before the start is what the frame takes as the sign of an
        // unclean end.
        WriteFileBytes(event + QStringLiteral(".$QF"), "working");
        writeSettings(true, event);
        // The settings file written above has no network key, so the mode is set directly.
        NetworkMode = lan;

        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        FakeMainForm form;
        form.FormCreate();
        QCOMPARE(dialogs.boxes.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(dialogs.boxes.first().message,
                QStringLiteral("Last application closing was not correct. Open data from "
                               "temporary files? Reccomended"));
            QCOMPARE(dialogs.boxes.first().buttons, mbYesNo);
        }
        // contains compares whole entries. With an empty "opening", a line that ends in " from
        // working files" would not match, so this also tells the two ways of opening apart.
        QVERIFY(form.calls.contains(QStringLiteral("InitData ") + event + opening));
        // The working files are used as they are: the event file is not checked first.
        QCOMPARE(form.calls.contains(QStringLiteral("CanIInitData ") + event + ".QVR"),
            opening.isEmpty());
        QCOMPARE(CurrentEventName, event);
    }

    void failedOpenStartsNewEvent()
    {
        WriteFileBytes(inData(QStringLiteral("Relay.QVR")), "relay");
        FakeMainForm form;
        // The switch stays off for both reads, so reading the new event fails too. The frame must
        // not try again after that; the list ends with ShowCaption.
        form.initSucceeds = false;
        form.OpenEvent(inData(QStringLiteral("Relay.QVR")), false, false, false);
        // mid(1) leaves the first recorded hook out of the comparison.
        QCOMPARE(form.calls.mid(1),
            QStringList({QStringLiteral("InitData ") + inData(QStringLiteral("Relay")),
                QStringLiteral("NewData %1 0").arg(inData(QStringLiteral("NewEvent"))),
                QStringLiteral("InitData ") + inData(QStringLiteral("NewEvent")),
                QStringLiteral("ShowCaption")}));
    }

    // After the message the frame does not fall back to "NewEvent" but starts an empty event under
    // the missing name, without its extension: "Middle.QVR" becomes "Middle". The 1 shows that
    // saving the old data was asked for.
    void missingFileOpensNewEventUnderThatName()
    {
        ScriptedDialogs dialogs;
        FakeMainForm form;
        MainFormReady = true;
        const QString missing = inData(QStringLiteral("Middle.QVR"));
        form.OpenEvent(missing, false, true, false);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("File %1 not found. ").arg(missing));
        QCOMPARE(form.calls,
            QStringList({QStringLiteral("NewData %1 1").arg(inData(QStringLiteral("Middle"))),
                QStringLiteral("InitData ") + inData(QStringLiteral("Middle")),
                QStringLiteral("ShowCaption")}));
        QCOMPARE(CurrentEventName, inData(QStringLiteral("Middle")));
    }

    void openChosenInDialog_data()
    {
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("opening");

        QTest::newRow("event file") << false << "Relay.QVR"
                                    << "Open event"
                                    << "Trelkin (*.QVR *.qvr)"
                                    << "";
        QTest::newRow("working files") << true << "Relay.$QF"
                                       << "Emmergency - Open event"
                                       << "Trelkin (*.$QF *.$qf)"
                                       << " from working files";
        // The null strings mark the cancelled dialog. The first row's empty "opening" is not null,
        // and the test relies on that difference.
        QTest::newRow("cancelled") << true << QString() << "Emmergency - Open event"
                                   << "Trelkin (*.$QF *.$qf)" << QString();
    }

    void openChosenInDialog()
    {
        QFETCH(bool, emergency);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QString, opening);
        WriteFileBytes(inData(QStringLiteral("Relay.QVR")), "relay");
        WriteFileBytes(inData(QStringLiteral("Relay.$QF")), "working");
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        // A null answer has to stay an empty string; passed through inData it would become the
        // path of the data folder and look like a choice.
        files.answers = {answer.isNull() ? QString() : inData(answer)};
        FakeMainForm form;
        // An empty name makes OpenEvent ask for the file, and the last argument picks the filter
        // and title for working files.
        form.OpenEvent(QString(), false, true, emergency);
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().Title, title);
        QCOMPARE(files.requests.first().NameFilters, QStringList({filter}));
        QCOMPARE(files.requests.first().InitialFolder, data());
        // Cancelling must call no hook, so the open event stays as it was. EmergencyOpen must also
        // be off again, or the next ordinary open would read working files.
        if (opening.isNull()) {
            QVERIFY(form.calls.isEmpty());
            QVERIFY(!form.EmergencyOpen);
            return;
        }
        QVERIFY(form.calls.contains(
            QStringLiteral("InitData ") + inData(QStringLiteral("Relay")) + opening));
    }

    // The last two columns are the file contents after the save. Before it, the event file holds
    // "old" and the backup "older", so "old" in the backup means it was renewed and "older" that
    // it was left alone.
    void saveKeepsBackup_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("backupSetting");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QByteArray>("eventFile");
        QTest::addColumn<QByteArray>("backup");

        QTest::newRow("mode 2, Backup on")
            << 2 << true << true << QByteArray("new") << QByteArray("old");
        QTest::newRow("mode 2, Backup off")
            << 2 << false << true << QByteArray("new") << QByteArray("older");
        QTest::newRow("mode 1 always")
            << 1 << false << true << QByteArray("new") << QByteArray("old");
        QTest::newRow("mode 0 never")
            << 0 << true << true << QByteArray("new") << QByteArray("older");
        // A backup is allowed here, yet it must still hold "older". Otherwise a failed save would
        // cost the user the previous backup.
        QTest::newRow("failed save keeps both")
            << 2 << true << false << QByteArray("old") << QByteArray("older");
    }

    void saveKeepsBackup()
    {
        QFETCH(int, mode);
        QFETCH(bool, backupSetting);
        QFETCH(bool, saves);
        QFETCH(QByteArray, eventFile);
        QFETCH(QByteArray, backup);
        const QString event = inData(QStringLiteral("Relay"));
        WriteFileBytes(event + QStringLiteral(".QVR"), "old");
        WriteFileBytes(event + QStringLiteral(".~VR"), "older");
        StartupSettings.CreateBackup = backupSetting;
        CurrentEventName = event;
        FakeMainForm form;
        form.saveSucceeds = saves;
        DataChanged = true;
        QCOMPARE(form.SaveEvent(event, mode), saves);
        // Closing right after a save has nothing to ask.
        QCOMPARE(DataChanged, !saves);
        QCOMPARE(readFile(event + QStringLiteral(".QVR")), eventFile);
        QCOMPARE(readFile(event + QStringLiteral(".~VR")), backup);
        // The full listing also proves that neither the save nor the backup leaves a temporary
        // file behind.
        QCOMPARE(QDir(data()).entryList(QDir::Files),
            QStringList({QStringLiteral("Relay.QVR"), QStringLiteral("Relay.~VR")}));
    }

    void backupWithoutEventFile()
    {
        const QString event = inData(QStringLiteral("Relay"));
        CurrentEventName = event;
        FakeMainForm form;
        // With no event file there is nothing to copy, and the call must not create an empty
        // backup.
        form.BackupEventFile();
        QVERIFY(QDir(data()).isEmpty());
        QVERIFY(form.SaveEvent(event, 1));
        QCOMPARE(QDir(data()).entryList(QDir::Files), QStringList({QStringLiteral("Relay.QVR")}));
        // The backup is a copy, not a rename: afterwards both files hold "new".
        form.BackupEventFile();
        QCOMPARE(readFile(event + QStringLiteral(".~VR")), QByteArray("new"));
        QCOMPARE(readFile(event + QStringLiteral(".QVR")), QByteArray("new"));
    }

    void saveAsRefusesTwoDots()
    {
        CurrentEventName = inData(QStringLiteral("NewEvent"));
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        // The first name has two dots and is refused, which brings the dialog up again; the second
        // is accepted.
        files.answers
            = {inData(QStringLiteral("relay.day1.QVR")), inData(QStringLiteral("Relay.qvr"))};
        FakeMainForm form;
        DataChanged = true;
        // Saving an unnamed event asks for a name.
        QVERIFY(form.SaveEvent(CurrentEventName, 2));
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests.first().Title, QStringLiteral("Save event as..."));
        QCOMPARE(files.requests.first().FileName, QStringLiteral("NewEvent"));
        QVERIFY(files.requests.first().Save);
        // The second dialog starts from the refused name, with its folder but without .QVR, so the
        // user can correct it.
        QCOMPARE(files.requests.at(1).FileName, inData(QStringLiteral("relay.day1")));
        // The chosen "Relay.qvr" is tested as typed and then again as "Relay.QVR", the spelling
        // under which it is saved. SaveData receives the name without any extension.
        QCOMPARE(form.calls,
            QStringList(
                {QStringLiteral("TestDataFileName ") + inData(QStringLiteral("relay.day1.QVR")),
                    QStringLiteral("TestDataFileName ") + inData(QStringLiteral("Relay.qvr")),
                    QStringLiteral("TestDataFileName ") + inData(QStringLiteral("Relay.QVR")),
                    QStringLiteral("SaveData ") + inData(QStringLiteral("Relay")),
                    QStringLiteral("ShowCaption")}));
        QCOMPARE(CurrentEventName, inData(QStringLiteral("Relay")));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!DataChanged);
    }

    void saveAsCancelledOrRefused()
    {
        const QString before = inData(QStringLiteral("NewEvent"));
        CurrentEventName = before;
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        files.answers = {inData(QStringLiteral("a.b.QVR"))}; // then Cancel
        FakeMainForm form;
        QVERIFY(!form.SaveEventAs());
        QCOMPARE(files.requests.size(), 2);
        // The entries are joined into one text because contains on the list would look for an
        // entry equal to "SaveData", and real entries also carry the file name.
        QVERIFY(!form.calls.join(QLatin1Char('\n')).contains(QStringLiteral("SaveData")));
        QCOMPARE(CurrentEventName, before);

        NetworkMode = true;
        // Clearing the earlier requests lets the next check prove that the network refusal comes
        // before any file dialog.
        files.requests.clear();
        QVERIFY(!form.SaveEventAs());
        QVERIFY(files.requests.isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes.first().message, QStringLiteral("This action is not allowed in network"));
    }

    // Yes and No both let closing go on and differ in SaveOnClose. Cancel is the answer that gives
    // false. The first row also scripts a Yes, which must not be used.
    void querySaveData_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("saveOnClose");

        QTest::newRow("unchanged: no question") << false << int(mrYes) << true << false;
        QTest::newRow("Yes") << true << int(mrYes) << true << true;
        QTest::newRow("No") << true << int(mrNo) << true << false;
        QTest::newRow("Cancel") << true << int(mrCancel) << false << false;
    }

    void querySaveData()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, saveOnClose);
        DataChanged = changed;
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        FakeMainForm form;
        QCOMPARE(form.QuerySaveData(), result);
        QCOMPARE(form.SaveOnClose, saveOnClose);
        QCOMPARE(dialogs.boxes.size(), changed ? 1 : 0);
    }

    void newEventAsksToSaveOnceReady()
    {
        DataChanged = true;
        ScriptedDialogs dialogs;
        // The answers are used in order: Cancel for the first NewEvent, Yes for the second.
        dialogs.answers = {mrCancel, mrYes};
        FakeMainForm form;
        // FormCreate is not run here, so the flag it would set is set by hand.
        MainFormReady = true;
        QVERIFY(!form.NewEvent(QStringLiteral("NewEvent"), true));
        QVERIFY(form.calls.isEmpty());
        QVERIFY(form.NewEvent(QStringLiteral("NewEvent"), true));
        // The bare name was given a folder on the way: "NewEvent" arrives as a path inside the
        // data folder.
        QCOMPARE(form.calls.first(),
            QStringLiteral("NewData %1 1").arg(inData(QStringLiteral("NewEvent"))));
        QCOMPARE(dialogs.boxes.size(), 2);
    }
};

// This main creates a QCoreApplication without any GUI, so the tests run without a display and
// questions have to go through the scripted dialogs.
QTEST_GUILESS_MAIN(TestMyMainForm)
#include "tst_mymainform.moc"
