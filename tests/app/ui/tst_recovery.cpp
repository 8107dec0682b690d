// A crash and the next start: the program itself runs on an event and is killed; the next
// start, in process with the real main window, offers the working files and brings back what
// was in them but never saved.

#include "app/MainData.h"
#include "app/MyApp.h"
#include "app/MyMainForm.h"
#include "app/ui/Main.h"
#include "app/ui/StartupWindows.h"
#include "archive/ArchiveU.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventTables.h"
#include "finish/ECardRecord.h"
#include "finish/ElPunObj.h"
#include "selftest/SelfTests.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>

namespace {

class HeadlessEvent : public TMainData
{
public:
    void ShowCaption() override { }
};

// The real windows; while the message loop runs, `inLoop` looks at the open event and then
// the main window is closed as a user closes it.
class ClosingWindows : public TStartupWindows
{
public:
    std::function<void()> inLoop;
    QPointer<TMainForm> main;

    std::unique_ptr<TMyMainForm> CreateMainForm() override
    {
        std::unique_ptr<TMyMainForm> form = TStartupWindows::CreateMainForm();
        main = dynamic_cast<TMainForm *>(form.get());
        return form;
    }
    int RunMessageLoop() override
    {
        QTimer::singleShot(0, [this] {
            if (inLoop) inLoop();
            if (main) main->close();
        });
        return TStartupWindows::RunMessageLoop();
    }
};

bool logHas(const QString &path, const QString &ending)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList lines
        = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return std::any_of(
        lines.begin(), lines.end(), [&](const QString &line) { return line.endsWith(ending); });
}

int32_t personCount()
{
    return int32_t(LiveRecordIds(rkPerson, [] { return true; }).size());
}

QString clubName(int32_t id)
{
    if (!ReadRecordById(rkClub, id)) return QString();
    return ClubBuf.ShortName;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString settingsFolder() const { return home() + QStringLiteral("/.config/Trelkin 12"); }
    QString dataFolder() const { return home() + QStringLiteral("/Documents/Trelkin/Data"); }
    QString runLog() const { return settingsFolder() + QStringLiteral("/TRKNTEAM.LOG"); }

    void resetProgram()
    {
        ResetProgramState();
        // As the program does before it starts.
        InstallEventTables();
    }

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QLatin1String(AutoAnswerEnvironment), QStringLiteral("1"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(dataFolder()));
        QVERIFY(QDir().mkpath(settingsFolder()));
        const QString runtime = root.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qunsetenv(AutoAnswerEnvironment);
        resetProgram();
    }

    void cleanup() { resetProgram(); }

    void killedProgramIsRecoveredFromWorkingFiles()
    {
        // Not the first start, so no template questions come between.
        {
            QFile ini(settingsFolder() + QStringLiteral("/trkn.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Start]\r\nFirstStart=0\r\n");
        }
        // A saved event with one club.
        const QString base = dataFolder() + QStringLiteral("/Crash");
        SettingsFolder = settingsFolder();
        {
            ScriptedDialogs dialogs;
            HeadlessEvent event;
            QVERIFY(event.NewData(base, false));
            CurrentEventName = base;
            QVERIFY(event.InitData());
            QCOMPARE(EventStore::addClub(QStringLiteral("H21")), 1);
            QVERIFY(event.SaveData(base));
            event.DoneData(false);
            QVERIFY(dialogs.boxes.isEmpty());
        }
        const QString workFile = base + QStringLiteral(".$QF");
        QVERIFY(!QFile::exists(workFile));
        resetProgram();

        // The program opens it and is killed.
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TRELKIN_PROGRAM), {QStringLiteral("Crash.QVR")});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(workFile), 60000);
        // A second copy is turned away and wakes the first, which hears it only in its
        // message loop: by then the event is open.
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(QStringLiteral(TRELKIN_PROGRAM), {QStringLiteral("Crash.QVR")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            logHas(runLog(), QStringLiteral("Activated by another copy of the program")), 60000);
        program.kill();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(workFile));
        QVERIFY(!logHas(runLog(), QStringLiteral(" END")));

        // What the user entered before the crash lives only in the working files.
        int32_t entered = 0;
        {
            CurrentEventName = base;
            AssignWorkingFiles();
            QVERIFY(OpenEventFiles());
            CreateAllIndexes();
            entered = EventStore::addClub(QStringLiteral("D21"));
            QVERIFY(entered > 1);
            CloseAllIndexes();
            CloseEventFiles();
        }
        resetProgram();

        // The next start asks, Yes opens the working files, and the close offers to save them.
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes, mrYes};
        ClosingWindows windows;
        QString seen;
        windows.inLoop = [&] { seen = clubName(entered); };
        QCOMPARE(
            RunProgram({QStringLiteral(TRELKIN_PROGRAM), QStringLiteral("Crash.QVR")}, windows), 0);
        QStringList questions;
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            questions.append(box.message);
        QCOMPARE(questions,
            QStringList({QStringLiteral("Last application closing was not correct. Open data from "
                                        "temporary files? Reccomended"),
                QStringLiteral("Save data before closing?")}));
        QCOMPARE(dialogs.boxes.first().buttons, mbYesNo);
        QCOMPARE(seen, QStringLiteral("D21"));
        QVERIFY(!QFile::exists(workFile));

        // The event file now holds both clubs.
        resetProgram();
        SettingsFolder = settingsFolder();
        CurrentEventName = base;
        HeadlessEvent event;
        QVERIFY(event.CanIInitData(base + QStringLiteral(".QVR")));
        QVERIFY(event.InitData());
        QCOMPARE(clubName(1), QStringLiteral("H21"));
        QCOMPARE(clubName(entered), QStringLiteral("D21"));
        event.DoneData(false);
    }

    // A new event, never saved under a name, gets its competitors from the register and the
    // program dies. Recovered at the next start and merged back into the register, it is still
    // unsaved: the self-tests, which close it, ask first, and Cancel keeps it open.
    void recoveredEventIsAskedForBeforeTheSelfTestsCloseIt()
    {
        {
            QFile ini(settingsFolder() + QStringLiteral("/trkn.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Start]\r\nFirstStart=0\r\n");
        }
        const QString base = dataFolder() + QStringLiteral("/NewEvent");
        const QString workFile = base + QStringLiteral(".$QF");
        const QString eventFile = base + QStringLiteral(".QVR");
        const QString registerFile = root.filePath(QStringLiteral("register.csv"));
        QVERIFY(WriteArchiveLines(registerFile,
            {QStringLiteral("Jan;Novák;H21"), QStringLiteral("Eva;Nová;D21"),
                QStringLiteral("Petr;Starý;H21")}));
        SettingsFolder = settingsFolder();
        QVERIFY(InstallDelimitedFormat(QStringLiteral("register"), QStringLiteral(".paf"),
            {QStringLiteral("firstName"), QStringLiteral("lastName"),
                QStringLiteral("className1")}));
        QByteArray emptyEvent;
        {
            ScriptedDialogs dialogs;
            HeadlessEvent event;
            QVERIFY(event.NewData(base, false));
            CurrentEventName = base;
            QVERIFY(event.InitData());
            EventStore::addClass(QStringLiteral("H21"));
            EventStore::addClass(QStringLiteral("D21"));
            QVERIFY(event.SaveData(base));
            {
                QFile f(eventFile);
                QVERIFY(f.open(QIODevice::ReadOnly));
                emptyEvent = f.readAll();
            }
            TrknConfig.PersonArchiveFormat = QStringLiteral("register");
            QCOMPARE(ImportPersonsFromArchive(registerFile), 3);
            // The program dies: the working files stay as they are.
            CloseAllIndexes();
            CloseEventFiles();
            event.DataOpen = false;
        }
        QVERIFY(QFile::exists(workFile));
        resetProgram();

        ScriptedDialogs dialogs;
        // Recover; the merge's count; start the tests; Cancel the save question; at the
        // window's close, do not save.
        dialogs.answers = {mrYes, mrOk, mrYes, mrCancel, mrNo};
        ClosingWindows windows;
        int testsRun = 0;
        bool merged = false;
        int32_t persons = 0;
        int32_t keptPersons = 0;
        windows.inLoop = [&] {
            persons = personCount();
            TrknConfig.PersonArchiveFormat = QStringLiteral("register");
            merged = UpdatePersonArchive(registerFile, 0);
            TSelfTestSettings settings;
            settings.TestFolder = root.filePath(QStringLiteral("selftest"));
            settings.TestCases = QStringLiteral(TRELKIN_SHARE_DIR "/Test/TestCases");
            SetSelfTestSettings(settings);
            testsRun = RunSelfTests(*windows.main);
            keptPersons = personCount();
        };
        QCOMPARE(
            RunProgram({QStringLiteral(TRELKIN_PROGRAM), QStringLiteral("NewEvent.QVR")}, windows),
            0);
        ResetSelfTestSettings();
        QStringList questions;
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            if (box.type == mtConfirmation) questions.append(box.message);
        QCOMPARE(questions,
            QStringList({QStringLiteral("Last application closing was not correct. Open data from "
                                        "temporary files? Reccomended"),
                QStringLiteral("Start tests? Did you start TRKN as English version?"),
                QStringLiteral("Save data before closing?"),
                QStringLiteral("Save data before closing?")}));
        QCOMPARE(persons, 3);
        QVERIFY(merged);
        QCOMPARE(testsRun, -1);
        QCOMPARE(keptPersons, 3);
        QVERIFY(!QDir(root.filePath(QStringLiteral("selftest"))).exists());
        // No was the answer at the close: the event file stays as it was before the import.
        QFile f(eventFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), emptyEvent);
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
