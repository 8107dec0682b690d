// The start of the program, run in process on a fresh account: a temporary home and a copy of
// the installation data beside a stand-in executable.

#include "app/MyApp.h"
#include "app/MyMainForm.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "finish/ECardRecord.h"
#include "finish/ElPunObj.h"
#include "platform/FileCase.h"
#include "platform/MyIniFile.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtSql/QSqlDatabase>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>

namespace {

// The main window RunProgram gets from FakeUi. It writes into the list of FakeUi, so window calls
// and form calls stand in one common order and can still be read after the form is gone.
class FakeMainForm : public TMyMainForm
{
public:
    explicit FakeMainForm(QStringList &calls) : calls(calls) { }
    bool NewData(const QString &name, bool) override
    {
        calls.append(QStringLiteral("NewData ") + name);
        return true;
    }
    bool TestDataFileName(const QString &) override { return true; }
    bool CanIInitData(const QString &) override { return true; }
    bool SaveData(const QString &) override { return true; }
    void ShowCaption() override { }
    QString GetMainTempFileExt() override { return QStringLiteral(".$QF"); }
    void FormDestroy() override
    {
        calls.append(QStringLiteral("FormDestroy"));
        // The base has to run as well: it writes the last event and the end of the first start to
        // the settings file, which tests read back.
        TMyMainForm::FormDestroy();
    }

private:
    // The list belongs to FakeUi, which must outlive the form. The tests keep to this by declaring
    // the FakeUi before they call RunProgram.
    QStringList &calls;
};

// Records what start-up asks of the windows; the message loop runs `loop` and ends.
class FakeUi : public TStartupUi
{
public:
    QStringList calls;
    // While this is empty the message loop returns at once, so RunProgram goes straight from
    // start-up to closing.
    std::function<void()> loop;
    std::function<void()> onActivate;

    void SetApplicationTitle(const QString &title) override
    {
        calls.append(QStringLiteral("Title ") + title);
    }
    void ShowSplash() override { calls.append(QStringLiteral("ShowSplash")); }
    std::unique_ptr<TMyMainForm> CreateMainForm() override
    {
        calls.append(QStringLiteral("CreateMainForm"));
        // Ownership passes to the caller, and the form keeps just a reference to calls.
        return std::make_unique<FakeMainForm>(calls);
    }
    void ReleaseSplash() override { calls.append(QStringLiteral("ReleaseSplash")); }
    void ShowFirstStartOptions(TMyMainForm &) override
    {
        calls.append(QStringLiteral("FirstStartOptions"));
    }
    void ActivateMainForm() override
    {
        calls.append(QStringLiteral("Activate"));
        if (onActivate) onActivate();
    }
    int RunMessageLoop() override
    {
        calls.append(QStringLiteral("RunMessageLoop"));
        if (loop) loop();
        return 0;
    }
};

// Copies a folder with its subfolders and stops with false at the first file that fails.
// QFile::copy never overwrites, so the target should not yet hold files of the same names.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(
        from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to the source keeps the nesting, so "Templates/Formats/Countries.oaf"
        // lands under the same subfolders of the target.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // QFile::copy creates no folders, so each one has to be made before the files inside
            // it are copied.
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Skipping empty parts drops the piece after the final line break, so last() is the last
    // written line. A file that cannot be opened gives an empty list.
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList messages(const ScriptedDialogs &dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Box &box : dialogs.boxes)
        texts.append(box.message);
    return texts;
}

} // namespace

// RunProgram runs inside the test process, so its globals outlive each run. A test that starts the
// program again calls resetProgram in between to imitate a new process.
class TestStartup : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> root;

    QString home() const { return root->filePath(QStringLiteral("home")); }
    // No file is created here. RunProgram gets this path as its first argument and has to find the
    // installation data in "share" beside it.
    QString executable() const { return root->filePath(QStringLiteral("bin/trelkin")); }
    QString programFolder() const { return root->filePath(QStringLiteral("bin/share")); }
    // These paths repeat what the program should work out from HOME and XDG_CONFIG_HOME; the
    // first-run test compares them with the program's own values.
    QString settingsFolder() const { return home() + QStringLiteral("/.config/Trelkin 12"); }
    QString documentsFolder() const { return home() + QStringLiteral("/Documents/Trelkin"); }
    QString runLog() const { return settingsFolder() + QStringLiteral("/TRKNTEAM.LOG"); }

    void resetProgram() { ResetProgramState(); }

private Q_SLOTS:
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        QVERIFY(QDir().mkpath(home()));
        const QString runtime = root->filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        // The XDG rules ask for a runtime folder that its owner alone can use, so the permissions
        // are narrowed explicitly.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The environment has to be in place before RunProgram, which finds its folders through
        // it. This also keeps the tests away from the real home folder.
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        // An earlier test may have set this variable, and the environment lasts for the whole
        // process. Left set, it would answer the questions other tests expect to see.
        qunsetenv(AutoAnswerEnvironment);
        // Every test gets its own copy, because several of them delete installation files.
        QVERIFY(copyTree(QStringLiteral(TRELKIN_SHARE_DIR), programFolder()));
        resetProgram();
    }

    void cleanup()
    {
        // The program state is reset while the folders it refers to still exist; they are removed
        // after that.
        resetProgram();
        root.reset();
    }

    void firstRunCreatesFoldersAndRunLog()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 0);

        QCOMPARE(SettingsFolder, settingsFolder());
        QCOMPARE(DocumentsFolder, documentsFolder());
        QCOMPARE(ProgramFolder, programFolder());
        for (const char *folder : {"Data", "Maps", "Import", "Export", "Images", "Reports"})
            QVERIFY2(
                QFileInfo(documentsFolder() + QLatin1Char('/') + QLatin1String(folder)).isDir(),
                folder);
        QVERIFY(QFileInfo(settingsFolder() + QStringLiteral("/Formats")).isDir());

        // Only the groups the installation has templates of are offered; No copies nothing,
        // and the countries files and the clubs' default format come back all the same.
        QCOMPARE(messages(dialogs),
            QStringList({QStringLiteral("Copy template data files?"),
                QStringLiteral("Copy template image/flags files?"),
                QStringLiteral("Copy template report files?"),
                QStringLiteral("Copy archive formats?")}));
        QVERIFY(QFileInfo(documentsFolder() + QStringLiteral("/Import/countries.csv")).isFile());
        QVERIFY(QFileInfo(settingsFolder() + QStringLiteral("/Formats/countries.oaf")).isFile());
        QVERIFY(QFileInfo(settingsFolder() + QStringLiteral("/Formats/clubs_csv.caf")).isFile());
        // On a file system that tells letter case apart, "Countries.csv" is the copied template
        // and "countries.csv" the restored file. After No, the second exists without the first.
        QVERIFY(!QFileInfo(documentsFolder() + QStringLiteral("/Import/Countries.csv")).exists());

        // The order shows that the new event is made while the splash is still up, the first-start
        // options come after the splash and before the message loop, and FormDestroy comes last.
        QCOMPARE(ui.calls,
            QStringList({QStringLiteral("Title Trelkin"), QStringLiteral("ShowSplash"),
                QStringLiteral("CreateMainForm"),
                QStringLiteral("NewData ") + documentsFolder() + QStringLiteral("/Data/NewEvent"),
                QStringLiteral("ReleaseSplash"), QStringLiteral("FirstStartOptions"),
                QStringLiteral("RunMessageLoop"), QStringLiteral("FormDestroy")}));

        const QStringList log = lines(runLog());
        // The size is checked first because first() and last() must not be called on an empty
        // list.
        QVERIFY2(log.size() >= 2, qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(log.first().endsWith(QStringLiteral(" START")));
        QVERIFY(log.last().endsWith(QStringLiteral(" END")));

        // The main window remembered the event and ended the first start.
        TMyIniFile ini(settingsFolder() + QStringLiteral("/trkn.ini"));
        // The default is true, so a missing key would fail here too: false must really have been
        // written.
        QCOMPARE(ini.ReadBool(QStringLiteral("Start"), QStringLiteral("FirstStart"), true), false);
        QCOMPARE(ini.ReadString(QStringLiteral("LastFiles"), QStringLiteral("LastFile1"), {}),
            documentsFolder() + QStringLiteral("/Data/NewEvent"));
    }

    void countriesFilesComeBackOnEveryStart()
    {
        {
            // The first run sits in its own block, so its scripted dialogs are gone before those
            // of the second run are made.
            ScriptedDialogs dialogs;
            dialogs.defaultAnswer = mrNo;
            FakeUi ui;
            QCOMPARE(RunProgram({executable()}, ui), 0);
        }
        const QString countries = documentsFolder() + QStringLiteral("/Import/countries.csv");
        QVERIFY(QFile::remove(countries));
        const QString formats = settingsFolder() + QStringLiteral("/Formats/countries.oaf");
        QVERIFY(QFile::remove(formats));
        // Without its source in the installation a file is simply not restored.
        QVERIFY(
            QFile::remove(programFolder() + QStringLiteral("/Templates/Formats/Countries.oaf")));

        // Without this the second run would still carry the globals of the first.
        resetProgram();
        ScriptedDialogs dialogs;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 0);
        // No longer the first start.
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!ui.calls.contains(QStringLiteral("FirstStartOptions")));
        QVERIFY(QFileInfo(countries).isFile());
        QCOMPARE(lines(countries).value(0), QStringLiteral("AFG;Afghanistan"));
        // The template was removed from the installation above, so this file stays missing, and
        // the run still ended with 0.
        QVERIFY(!QFileInfo::exists(formats));
    }

    void unattendedStartAnswersItself()
    {
        qputenv(AutoAnswerEnvironment, "1");
        ScriptedDialogs dialogs;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 0);
        // The questions are answered before they reach the dialogs, so the script sees none of
        // them.
        QVERIFY(dialogs.boxes.isEmpty());
        // Yes to the data templates brought the import templates along.
        QVERIFY(QFileInfo(documentsFolder() + QStringLiteral("/Import/Countries.csv")).isFile());
        QVERIFY(QFileInfo(settingsFolder() + QStringLiteral("/Formats/Countries.oaf")).isFile());
    }

    void templatesNeverDeleteTheUsersFiles()
    {
        // These files exist before the first run, but there is no settings file yet, so the start
        // still counts as the first and offers the templates.
        WriteFileBytes(documentsFolder() + QStringLiteral("/Import/entries.csv"), "mine");
        WriteFileBytes(documentsFolder() + QStringLiteral("/Import/Countries.csv"), "my countries");
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 0);
        QCOMPARE(messages(dialogs).value(0), QStringLiteral("Copy template data files?"));
        QVERIFY(QFileInfo(documentsFolder() + QStringLiteral("/Import/entries.csv")).isFile());
        // The installation has a template of the same name and the answer was Yes, yet the user's
        // own text must remain: copying does not overwrite.
        QCOMPARE(lines(documentsFolder() + QStringLiteral("/Import/Countries.csv")),
            QStringList({QStringLiteral("my countries")}));
    }

    void missingInstallationFileStops_data()
    {
        QTest::addColumn<QString>("file");
        // The shipped symbol files are written in capitals; the check ignores letter case.
        for (const char *file : {"trkn.trf", "symbols.dat", "sym_name.eng", "sym_name.cze",
                 "pikt_def.cfg", "KinovexPlayer.js"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }

    void missingInstallationFileStops()
    {
        QFETCH(QString, file);
        // ResolveNoCase gives the name as it is spelled on disk. Removing "symbols.dat" directly
        // would fail where letter case counts and the file is named in capitals.
        QVERIFY(QFile::remove(ResolveNoCase(programFolder() + QLatin1Char('/') + file)));
        ScriptedDialogs dialogs;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        // The message uses the name from the program's list, not the spelling on disk.
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Error in installation. File %1 not found.").arg(file));
        QCOMPARE(dialogs.boxes.first().type, mtError);
        // The check comes before everything else: no title is set, no splash shown, no log started
        // and no data folder created.
        QVERIFY(ui.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(runLog()));
        QVERIFY(!QFileInfo::exists(documentsFolder() + QStringLiteral("/Data")));
    }

    void secondCopySignalsTheFirst()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        FakeUi first;
        FakeUi second;
        // The value -1 tells a second copy that never ran from one that ended with 0.
        int secondExit = -1;
        // This runs as the message loop of the first copy. The zero timer starts the second copy
        // inside it, the second signals the first and returns, and the Activate call then ends the
        // loop.
        first.loop = [&] {
            QEventLoop loop;
            first.onActivate = [&loop] { loop.quit(); };
            QTimer::singleShot(0, [&] { secondExit = RunProgram({executable()}, second); });
            // If the signal never arrives, this timer ends the loop after ten seconds, and the
            // checks below fail instead of the test hanging.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        };
        QCOMPARE(RunProgram({executable()}, first), 0);

        QCOMPARE(secondExit, 0);
        // The second copy must leave before it touches any window, even the application title.
        QVERIFY(second.calls.isEmpty());
        QVERIFY(first.calls.contains(QStringLiteral("Activate")));
        const QStringList log = lines(runLog());
        QVERIFY(std::any_of(log.begin(), log.end(), [](const QString &line) {
            return line.endsWith(QStringLiteral("Activated by another copy of the program"));
        }));
        // The log still ends with the END of the first copy, so the second did not replace it.
        QVERIFY(log.last().endsWith(QStringLiteral(" END")));

        // Once the first copy has ended, the next one runs.
        resetProgram();
        FakeUi third;
        QCOMPARE(RunProgram({executable()}, third), 0);
        // A main window is created again, so the first copy gave up its claim to be the running
        // one when it ended.
        QVERIFY(third.calls.contains(QStringLiteral("CreateMainForm")));
    }

    void commandLineEvent_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        // Relative arguments are resolved against the current folder, and the extension is removed
        // in either letter case. None of these rows creates its file, so the result rests on the
        // text of the argument.
        const QString start = QDir::currentPath();
        QTest::newRow("bare name") << "Relay.qvr" << start + "/Relay";
        QTest::newRow("relative path") << "events/Relay.QVR" << start + "/events/Relay";
        QTest::newRow("absolute path") << "/srv/events/Relay.qvr"
                                       << "/srv/events/Relay";
        // Empty means that no argument is passed at all; the test does not append it.
        QTest::newRow("none") << ""
                              << "";
    }

    void commandLineEvent()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        FakeUi ui;
        QStringList arguments {executable()};
        if (!argument.isEmpty()) arguments.append(argument);
        QCOMPARE(RunProgram(arguments, ui), 0);
        QCOMPARE(CommandLineEvent, expected);
    }

    // "trelkin race.qvr" in the folder that holds the event opens that event, even when the data
    // folder has one of the same name.
    void bareNameOpensTheEventOfTheStartFolder()
    {
        const QString start = root->filePath(QStringLiteral("start"));
        WriteFileBytes(start + QStringLiteral("/race.qvr"), "race");
        // A competing event with the same name: if the data folder were searched first, the last
        // check would find this one.
        WriteFileBytes(documentsFolder() + QStringLiteral("/Data/race.qvr"), "data");
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        FakeUi ui;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(start));
        // The exit code is kept and compared after the current folder is restored, because a
        // failing QCOMPARE leaves the function at once and later tests would start in the wrong
        // folder.
        const int code = RunProgram({executable(), QStringLiteral("race.qvr")}, ui);
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(code, 0);
        QCOMPARE(CurrentEventName, start + QStringLiteral("/race"));
    }

    void settingsFileSetsTheRun()
    {
        // FirstStart=0 keeps the template questions away, so the RACOM message is the one box
        // expected. The adjacent string pieces join without a break, so RacomSplitFile is
        // "/srv/racom/splits.txt".
        WriteFileBytes(settingsFolder() + QStringLiteral("/trkn.ini"),
            "[Start]\r\nFirstStart=0\r\n[Database]\r\nDBTables=0\r\nLAN=1\r\nRefreshTime=500\r\n"
            "[Options]\r\nLOG=3\r\nTestDataLevel=0\r\nVacant=Volno\r\nExtTimesConfirmChar=\r\n"
            "RacomEPL=1\r\nRacomEPLFile=/srv/racom/cards.txt\r\nRacomSplitFile=/srv/racom/"
            "splits.txt\r\n[Timers]\r\nInterval1=59\r\nInterval2=60\r\nSplittime2=4\r\n");
        ScriptedDialogs dialogs;
        FakeUi ui;
        QCOMPARE(RunProgram({executable()}, ui), 0);

        QVERIFY(!UseDBTables);
        // DBTables=0 has to switch off the table of every record kind; the kinds are numbered from
        // 1 to MaxRecordKind.
        for (int kind = 1; kind <= MaxRecordKind; ++kind)
            QVERIFY(!KindUsesTable[kind]);
        QVERIFY(NetworkMode);
        QCOMPARE(StartupOptions.RefreshTime, 500);
        QCOMPARE(LogLevel, 3);
        QVERIFY(!TestDataLevel);
        QCOMPARE(StartupOptions.Vacant, QStringLiteral("Volno"));
        // The key is present but empty, and the program then uses "A" instead of an empty
        // character.
        QCOMPARE(StartupOptions.ExtTimesConfirmChar, QLatin1Char('A'));
        QCOMPARE(StartupOptions.Interval[1], 59);
        QCOMPARE(StartupOptions.Interval[2], 60);
        // Interval3 is not in the file and reads as -1, while the 59 and 60 given for the first
        // two are kept as they are.
        QCOMPARE(StartupOptions.Interval[3], -1);
        QCOMPARE(StartupOptions.Splittime[2], 4);
        // This option and the next are not in the file either, so these are the values used when a
        // key is missing.
        QVERIFY(StartupOptions.SpeakerShowMap);
        QCOMPARE(StartupOptions.CSBarWidth, 154);
        QCOMPARE(messages(dialogs),
            QStringList({QStringLiteral("RACOM SI data reading active from file(s): \r\n"
                                        "/srv/racom/cards.txt\r\n/srv/racom/splits.txt")}));
    }

    void tableEngineWorks()
    {
        QString report;
        // The report is passed to QVERIFY2 so that a failure prints what the check found.
        QVERIFY2(CheckTableEngine(report), qPrintable(report));
        // Qt registers connections by name for the whole process, so an empty list shows that the
        // check removed its own.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
