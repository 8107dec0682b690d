// The open event's life cycle behind the main window, on real working and event files: old
// event files upgraded once, broken class numbering repaired and logged, new events written at
// once, working files that follow a Save As, and the rules that enable the menu items.

#include "app/MainData.h"
#include "app/MainMenus.h"
#include "common/Gauge.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "courses/SymbolCodes.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/Index.h"
#include "platform/Folders.h"
#include "platform/TableEngine.h"
#include "support/EventStore.h"
#include "support/FakeMapView.h"
#include "support/RecordingGauge.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>
#include <functional>

namespace {

// Stands in for the main window's data object so that the life cycle runs without a window. Only
// the caption and the stage switch are overridden, and the switch still does its real work in the
// base class.
class HeadlessMainData : public TMainData
{
public:
    int captions = 0;
    // Called at the start of each stage switch, before the base class acts, so a test can sample
    // the state at that moment. It may stay unset.
    std::function<void()> onSwitchStage;
    void ShowCaption() override { ++captions; }
    bool SwitchStage(int stage, bool initial) override
    {
        if (onSwitchStage) onSwitchStage();
        return TMainData::SwitchStage(stage, initial);
    }
};

// Opening with ReadWrite keeps the existing contents, so only the bytes from `at` on are replaced.
// A failed check returns from this helper alone: the test is marked as failed but its next lines
// still run.
void writeBytes(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Gives the four bytes with the lowest first, whatever the machine's own order: 1190 is 0x04A6 and
// becomes A6 04 00 00.
QByteArray le32(int32_t value)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((value >> (8 * i)) & 0xff);
    return b;
}

// The position counts from 1 and is the record's place in the file, not its id. The record stays
// in ClassBuf afterwards.
int32_t classIdAt(int position)
{
    GotoRecord(rkClass, position);
    ReadRecord(rkClass);
    return ClassBuf.Header.Id;
}

} // namespace

class TestMainData : public QObject
{
    Q_OBJECT
    EventStore store;

    // The event of the store as its event file, its working files gone and the store closed,
    // as a program that saved and ended leaves it; the header says `version`.
    void packAs(int version)
    {
        // The settings buffer has to reach its working file before packing, so whatever a test
        // changed in EventSettingsBuf beforehand is part of the packed event.
        SaveEventSettings();
        CreateAllIndexes();
        AssignWorkingFiles();
        QVERIFY(PackEventFile(CurrentEventName));
        // The indexes are closed before their files are deleted, and both happen only after
        // packing, which needs the working files.
        CloseAllIndexes();
        DeleteWorkingFiles(CurrentEventName);
        // The version is the four bytes at offset 4 of the event file. It is written last, over
        // what packing put there, so that a current file can pose as an old one.
        writeBytes(CurrentEventName + Product::EventFileExt, 4, le32(version));
    }

    // Takes the two steps in the program's order: the file is first checked and accepted, and only
    // then is its data opened. A refusal in the first step leaves InitData uncalled.
    bool open(HeadlessMainData &main)
    {
        if (!main.CanIInitData(CurrentEventName + Product::EventFileExt)) return false;
        return main.InitData();
    }

private Q_SLOTS:
    void init()
    {
        // Both flags are set before the store opens. A test that needs tables or the network mode
        // sets its own and opens the store again.
        UseDBTables = false;
        NetworkMode = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
    }
    void cleanup()
    {
        store.close();
        // These globals outlive the test object's methods; without the reset the next test would
        // start with the version and stage of the event opened last.
        UseDBTables = true;
        EventDataVersion = 0;
        CurrentStage = 1;
    }

    void oldEventUpgradesOnceAndReopensAsCurrentVersion()
    {
        InitControlBuffer();
        ControlBuf.Stage = 2;
        ControlBuf.Number = 31;
        // An empty stage set is what the upgrade has to fill from the control's stage: a control
        // of stage 2 gets the value 2.
        ControlBuf.StageSet = 0;
        ControlBuf.Descriptions[1] = QStringLiteral("1.1NE");
        ControlBuf.Descriptions[2] = QStringLiteral("8.9");
        QVERIFY(AppendCurrentRecord(rkControl));
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        // Settings as an old event leaves them, with lengths of 0 or 1 and a first control code of
        // 10. The upgrade must replace them with 25, 6, 31 and 6, as checked below.
        EventSettingsBuf.StoredDataVersion = 0;
        EventSettingsBuf.NameLength = 0;
        EventSettingsBuf.StartNoLength = 1;
        EventSettingsBuf.FirstControlCode = 10;
        EventSettingsBuf.ClassNameLength = 0;
        packAs(640);

        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes; // the conversion question
        HeadlessMainData main;
        QVERIFY(open(main));
        // EventDataVersion keeps the version the file was opened with, while StoredDataVersion
        // below already holds the present one.
        QCOMPARE(EventDataVersion, 640);
        QVERIFY(!dialogs.boxes.isEmpty());

        GotoRecord(rkControl, 1);
        ReadRecord(rkControl);
        QCOMPARE(ControlBuf.StageSet, uint16_t(2));
        // The direction letters after the code survive the conversion: only 1.1 turns into 1.4.
        QCOMPARE(ControlBuf.Descriptions[1], QStringLiteral("1.4NE"));
        QCOMPARE(ControlBuf.Descriptions[2], QStringLiteral("11.13"));
        GotoRecord(rkClass, 1);
        ReadRecord(rkClass);
        QCOMPARE(ClassBuf.StartListReport, QStringLiteral("StartList"));
        QCOMPARE(EventSettingsBuf.StoredDataVersion, int16_t(1190));
        QCOMPARE(EventSettingsBuf.NameLength, uint8_t(25));
        QCOMPARE(EventSettingsBuf.StartNoLength, uint8_t(6));
        QCOMPARE(EventSettingsBuf.FirstControlCode, int16_t(31));
        QCOMPARE(EventSettingsBuf.ClassNameLength, uint8_t(6));
        QCOMPARE(EventSettingsBuf.ControlLetters, uint8_t(1));

        // Closing with true has to leave the upgraded data in the event file, because the second
        // opening reads version 1190 from it.
        main.DoneData(true);
        QVERIFY(!QFile::exists(CurrentEventName + QStringLiteral(".$QF")));

        // A second opening finds the present version: "1.4NE" would become "1.1NE" again.
        dialogs.boxes.clear();
        // The conversion swaps the two codes, so running it twice would undo it without an error.
        // The unchanged code and the missing question together show that no upgrade ran.
        HeadlessMainData again;
        QVERIFY(open(again));
        QCOMPARE(EventDataVersion, 1190);
        QVERIFY(dialogs.boxes.isEmpty());
        GotoRecord(rkControl, 1);
        ReadRecord(rkControl);
        QCOMPARE(ControlBuf.Descriptions[1], QStringLiteral("1.4NE"));
        again.DoneData(false);
    }

    // Opening shows the hourglass from the start to the stage switch, through the upgrades'
    // gauges; a failed opening gives the cursor back too.
    void openingShowsTheBusyCursor()
    {
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        EventSettingsBuf.StoredDataVersion = 0;
        packAs(640);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        RecordingGauge gauge;
        HeadlessMainData main;
        bool busyAtStageSwitch = false;
        // Samples the cursor while InitData is still at work. After it returns the cursor is
        // normal again, so a later check could not tell whether it had been busy.
        main.onSwitchStage = [&] { busyAtStageSwitch = gauge.busy; };
        QVERIFY(open(main));
        QVERIFY(busyAtStageSwitch);
        QVERIFY(!gauge.busy);
        QCOMPARE(gauge.calls.first(), QStringLiteral("busy"));
        // The upgrades run gauges of their own inside the opening. Just one return to normal, as
        // the last call, proves that none of them gave the cursor back too early.
        QCOMPARE(gauge.calls.count(QStringLiteral("normal")), 1);
        QCOMPARE(gauge.calls.last(), QStringLiteral("normal"));
        QVERIFY(gauge.calls.contains(QStringLiteral("UpDate 7.00..")));
        main.DoneData(false);

        gauge.calls.clear();
        // With the event file gone and InitData called directly, without the check in
        // CanIInitData, the opening fails inside InitData after the cursor has changed.
        QFile::remove(CurrentEventName + Product::EventFileExt);
        HeadlessMainData missing;
        QVERIFY(!missing.InitData());
        QVERIFY(!gauge.busy);
        QCOMPARE(gauge.calls, QStringList({QStringLiteral("busy"), QStringLiteral("normal")}));
    }

    // The language table names each language's help file; its pages are the folder
    // help/html-xx, and a language without that folder gets the English pages.
    void helpInTheUsersLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("czechPages");
        QTest::addColumn<QString>("opened");
        // The last column is the folder expected to be opened. Language 1 has pages of its own
        // only if the second column says so; language 2 gets the English ones even though the
        // Czech ones exist.
        QTest::newRow("Czech with its pages") << 1 << true << "html-cz";
        QTest::newRow("Czech without its pages") << 1 << false << "html-en";
        QTest::newRow("English") << 2 << true << "html-en";
    }
    void helpInTheUsersLanguage()
    {
        QFETCH(int, language);
        QFETCH(bool, czechPages);
        QFETCH(QString, opened);
        QTemporaryDir program;
        QTemporaryDir settings;
        // The program's folders point to temporary ones, so the test decides which help pages
        // exist and writes nothing beside the real program.
        ProgramFolder = program.path();
        SettingsFolder = settings.path();
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"),
            program.filePath(QStringLiteral("TRKNTEAM.TRF"))));
        for (const char *folder : {"html-en", "html-cz"}) {
            // Leaving out the folder is how the missing Czech pages are played.
            if (!czechPages && QLatin1String(folder) == QLatin1String("html-cz")) continue;
            const QString page = program.filePath(
                QStringLiteral("help/%1/Edit_Clubs.htm").arg(QLatin1String(folder)));
            QVERIFY(QDir().mkpath(QFileInfo(page).path()));
            QFile file(page);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList pages;
        // Takes the place of the browser: the file is noted instead of shown, and true reports
        // that it was opened.
        SetHelpBrowser([&](const QString &file) {
            pages.append(file);
            return true;
        });
        LanguageIndex = uint16_t(language);
        SetupLanguageFiles();
        // Topic 510 has to lead to Edit_Clubs.htm, the single page created in each folder.
        ShowHelpTopic(HelpFilePath, 0, 510);
        // The function holds a reference to the local list `pages`, so it must be removed before
        // the test returns. All globals are reset ahead of the comparisons because a failing
        // QCOMPARE leaves the method at once.
        SetHelpBrowser(nullptr);
        ResetLangTable();
        ProgramFolder.clear();
        SettingsFolder.clear();

        QCOMPARE(pages,
            QStringList {program.filePath(QStringLiteral("help/%1/Edit_Clubs.htm").arg(opened))});
        QVERIFY(!QFile::exists(settings.filePath(QStringLiteral("TRKNTEAM-lang.log"))));
    }

    void brokenClassNumberingIsRepairedAndLogged()
    {
        // Added in this order, the classes get the ids 1, 2 and 3, equal to their positions in the
        // file.
        for (const char *name : {"D10", "H10", "D12"})
            QVERIFY(EventStore::addClass(QLatin1String(name)) > 0);
        const QString classFile = RecordFileName(rkClass);
        packAs(1190);
        // The third class says id 4 in the packed file: rewrite it in its working file after
        // unpacking, as a damaged file would hold it.
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        HeadlessMainData main;
        QVERIFY(main.CanIInitData(CurrentEventName + Product::EventFileExt));
        AssignWorkingFiles();
        // Unpacked by hand, so that there is a working file to damage before InitData sees it.
        QVERIFY(UnpackEventFile(CurrentEventName));
        // Two whole records are skipped and then three bytes of the third, where its id begins.
        // The bytes 04 00, lowest first, turn id 3 into 4. The length 2 is given because the text
        // contains a zero byte.
        writeBytes(classFile, 2 * TClassRecord::RecordSize + 3, QByteArray("\x04\x00", 2));
        main.EmergencyOpen = true; // opens the working files as they are
        // A log left from before would add its lines to the count checked below.
        QFile::remove(ErrDataLogName());
        QVERIFY(main.InitData());

        QCOMPARE(dialogs.boxes.size(), 2); // the question, then the notice
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("D12")));
        QCOMPARE(classIdAt(1), 1);
        QCOMPARE(classIdAt(2), 2);
        QCOMPARE(classIdAt(3), 3);
        QFile log(ErrDataLogName());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Each of the four lines ends with a line feed, so the split gives a fifth, empty part.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 5); // a date line, three classes, the last line's end
        QVERIFY(lines[0].endsWith('\r'));
        // A line holds the position, the id found there and the class name padded to ten
        // characters. For the damaged class the first two differ: position 3, id 4.
        QCOMPARE(lines[1], QByteArray("  1  1   D10       \r"));
        QCOMPARE(lines[3], QByteArray("  3  4   D12       \r"));
        main.DoneData(false);
    }

    void newEventWritesItsEventFileAtOnce()
    {
        // The event that init opened is closed first, since the working files and their indexes
        // are global and only one event can use them.
        store.close();
        const QString base = QFileInfo(CurrentEventName).path() + QStringLiteral("/NewEvent");
        HeadlessMainData main;
        QVERIFY(main.NewData(base, false));
        QVERIFY(QFile::exists(base + Product::EventFileExt));
        // InitData takes no name and opens the event that CurrentEventName stands for, so the new
        // name is set before the call.
        CurrentEventName = base;
        QVERIFY(main.InitData());
        QVERIFY(main.DataOpen);
        main.DoneData(false);
        QVERIFY(!QFile::exists(base + QStringLiteral(".$QF")));
    }

    void saveAsMovesTheWorkingFiles()
    {
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        packAs(1190);
        ScriptedDialogs dialogs;
        HeadlessMainData main;
        QVERIFY(open(main));
        // Copied before saving, because SaveData changes CurrentEventName to the new name.
        const QString old = CurrentEventName;
        const QString other = QFileInfo(old).path() + QStringLiteral("/Other");
        QVERIFY(main.SaveData(other));
        QCOMPARE(CurrentEventName, other);
        QVERIFY(QFile::exists(other + Product::EventFileExt));
        QVERIFY(QFile::exists(other + QStringLiteral(".$QK")));
        QVERIFY(!QFile::exists(old + QStringLiteral(".$QK")));
        // The files must be open again under their new names; reading a class through them shows
        // that they are usable, not merely present.
        QVERIFY(EventFilesOpen());
        QCOMPARE(classIdAt(1), 1);
        main.DoneData(false);
    }

    // A value the settings record cannot hold: the save goes on and the user is told.
    void unstorableSettingsAreToldInABox()
    {
        packAs(1190);
        ScriptedDialogs dialogs;
        HeadlessMainData main;
        QVERIFY(open(main));
        dialogs.boxes.clear();
        // Assigning the value raises no complaint; it is refused only when the settings are
        // stored.
        EventSettingsBuf.MapCornerX[1] = -5e39;
        main.SaveData(CurrentEventName);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes[0].message.startsWith(
                     QStringLiteral("Event settings have not been stored\n")),
            qPrintable(dialogs.boxes[0].message));
        QCOMPARE(dialogs.boxes[0].type, mtError);
        // Back to a storable value before closing, so that closing does not meet the same failure.
        EventSettingsBuf.MapCornerX[1] = 0;
        main.DoneData(false);
    }

    void eventFileNamesAllowOneDotInTheNameOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << QStringLiteral("EVENT.QVR") << true;
        QTest::newRow("dotted folder") << QStringLiteral("v1.2/EVENT.QVR") << true;
        // Two dots in the name itself are refused, whereas a dot in the folder's name, as in the
        // row above, does not count.
        QTest::newRow("dotted name") << QStringLiteral("EV.2024.QVR") << false;
    }
    void eventFileNamesAllowOneDotInTheNameOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString folder = QFileInfo(CurrentEventName).path();
        // The folder is really there, so a refusal could not come from a missing folder.
        QDir().mkpath(folder + QStringLiteral("/v1.2"));
        ScriptedDialogs dialogs;
        HeadlessMainData main;
        QCOMPARE(main.TestDataFileName(folder + QLatin1Char('/') + name), accepted);
    }

    void oldSymbolCodes_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("converted");
        QTest::newRow("table") << QStringLiteral("1.1") << QStringLiteral("1.4");
        QTest::newRow("direction kept") << QStringLiteral("5.4SE") << QStringLiteral("5.8SE");
        QTest::newRow("8.9 ends as 11.13") << QStringLiteral("8.9") << QStringLiteral("11.13");
        QTest::newRow("with direction 11.14") << QStringLiteral("8.9N") << QStringLiteral("11.14N");
        // The L belongs to the old code and is not a direction: it is used up, and the result is
        // 11.10 without a letter.
        QTest::newRow("letter code") << QStringLiteral("8.7L") << QStringLiteral("11.10");
        QTest::newRow("unchanged") << QStringLiteral("2.1") << QStringLiteral("2.1");
        QTest::newRow("empty") << QString() << QString();
    }
    void oldSymbolCodes()
    {
        QFETCH(QString, old);
        QFETCH(QString, converted);
        QCOMPARE(ConvertOldSymbolCode(old), converted);
    }

    void enablingRules_data()
    {
        QTest::addColumn<bool>("lan");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<int>("stages");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("enabled");
        // The values follow the order of the columns: network, tables, relay, number of stages,
        // then the item and whether it is enabled. The rows come mostly in pairs that differ in
        // one condition, so each pair shows which condition the rule depends on.
        QTest::newRow("emergency open off alone")
            << false << true << false << 1 << "Openeventemergency1" << false;
        QTest::newRow("emergency open in LAN")
            << true << true << false << 1 << "Openeventemergency1" << true;
        QTest::newRow("backup alone")
            << false << true << false << 1 << "Readdatafrombackup1" << true;
        QTest::newRow("backup in LAN")
            << true << true << false << 1 << "Readdatafrombackup1" << false;
        QTest::newRow("import stage in LAN")
            << true << true << false << 1 << "Importstage1" << false;
        QTest::newRow("relay lengths, relay")
            << false << true << true << 1 << "Lengthsforallteams1" << true;
        QTest::newRow("relay lengths, none")
            << false << true << false << 1 << "Lengthsforallteams1" << false;
        QTest::newRow("class list, relay") << false << true << true << 1 << "Classes2" << false;
        QTest::newRow("class list, none") << false << true << false << 1 << "Classes2" << true;
        QTest::newRow("multistage, one")
            << false << true << false << 1 << "Multistageresults1" << false;
        QTest::newRow("multistage, three")
            << false << true << false << 3 << "Calculatestages1" << true;
        QTest::newRow("admin without tables")
            << false << false << false << 1 << "EventAdmin" << false;
        QTest::newRow("analysis without tables")
            << false << false << false << 1 << "Analyses" << false;
        QTest::newRow("admin with tables") << false << true << false << 1 << "EventAdmin" << true;
    }
    void enablingRules()
    {
        QFETCH(bool, lan);
        QFETCH(bool, tables);
        QFETCH(bool, relay);
        QFETCH(int, stages);
        QFETCH(QString, item);
        QFETCH(bool, enabled);
        TMenuState state;
        state.NetworkMode = lan;
        state.UseDBTables = tables;
        state.Relay = relay;
        state.Stages = stages;
        // An item without a rule of its own counts as enabled, hence the default of true.
        QCOMPARE(MenuEnablingRules(state).value(item, true), enabled);
    }

    void networkRefreshReadsOneTableATick_data()
    {
        QTest::addColumn<bool>("speakerClient");
        QTest::addColumn<QStringList>("tables");
        // Seven tables take turns, so the eighth tick is at CLUB again.
        QTest::newRow("organiser")
            << false
            << QStringList {"CLUB", "PERSON", "RUN", "SPLIT", "PUNCH", "FINISH", "TEAM", "CLUB"};
        // This client reads only the runs, splits and punches. The other ticks pass without a
        // table, but they still count, so the rhythm is the same as the organiser's.
        QTest::newRow("speaker client")
            << true << QStringList {"-", "-", "RUN", "SPLIT", "PUNCH", "-", "-", "-"};
    }
    void networkRefreshReadsOneTableATick()
    {
        QFETCH(bool, speakerClient);
        QFETCH(QStringList, tables);
        QVERIFY(store.open(StoreMode::Tables));
        int tick = 1;
        QStringList seen;
        for (int i = 0; i < 8; ++i) {
            // The call moves `tick` on by itself and returns null when there is nothing to read on
            // that tick.
            const TDbTable *table = RefreshTablesTick(tick, speakerClient);
            seen.append(table ? table->TableName() : QStringLiteral("-"));
        }
        QCOMPARE(seen, tables);
        // Seven calls bring the tick from 1 round to 1 again, and the eighth leaves it at 2.
        QCOMPARE(tick, 2);
    }

    // A stage beyond the event's is refused and changes nothing; a switch to another one makes
    // it current, keeps it as the saved stage, rebuilds the stage index of the courses and loads
    // the stage's template.
    void stageSwitch()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        const int32_t first = EventStore::addCourse(1, QStringLiteral("A"));
        const int32_t second = EventStore::addCourse(2, QStringLiteral("B"));
        QVERIFY(first > 0 && second > 0);
        const QString folder = QFileInfo(CurrentEventName).path();
        const QString secondMap = folder + QStringLiteral("/second.bmp");
        // The file may be empty: the search needs it to exist, and the fake view does not decode a
        // picture.
        WriteFileBytes(secondMap, QByteArray());
        EventSettingsBuf.MapFileName[2] = secondMap;
        EventSettingsBuf.DimmedMap = 1;
        ScriptedDialogs dialogs;
        FakeMapView view;
        HeadlessMainData main;
        main.MapView = &view;

        // The event has two stages, so 3 is the first number refused. The warning names the last
        // valid stage, and neither the stage nor the map view may have been touched by then.
        QVERIFY(!main.SwitchStage(3, false));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QVERIFY(dialogs.boxes[0].message.contains(QLatin1Char('2')));
        QCOMPARE(CurrentStage, 1);
        QVERIFY(view.calls.isEmpty());

        QVERIFY(main.SwitchStage(2, false));
        QCOMPARE(CurrentStage, 2);
        QCOMPARE(EventSettingsBuf.SavedStage, int16_t(2));
        // Index 2 of the courses covers the current stage only. Finding just the second course
        // proves that it was rebuilt after the switch and not left as stage 1 had it.
        SetActiveIndex(rkCourse, 2);
        QCOMPARE(EventStore::liveIds(rkCourse), QList<int32_t> {second});
        QCOMPARE(view.picture, secondMap);
        QVERIFY(view.dimmed);
        QVERIFY(view.painting);
        QCOMPARE(view.calls.first(), QStringLiteral("unselect"));
        // Painting has to be off while a picture is loaded, and the check on view.painting above
        // makes sure that it is on again afterwards.
        QVERIFY(!view.calls.contains(QStringLiteral("loaded while painting")));
    }

    // An event saved on a stage it no longer has opens on its last stage, without a warning.
    void savedStageBeyondTheEventOpensTheLastOne()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        // The stage gets into the event file through SaveEventSettings in packAs, although the
        // event has only two stages.
        CurrentStage = 3;
        // Marked as current, so that no conversion question appears and an empty list of boxes
        // really means that no warning was shown.
        EventSettingsBuf.StoredDataVersion = 1190;
        packAs(1190);
        ScriptedDialogs dialogs;
        HeadlessMainData main;
        QVERIFY(open(main));
        QCOMPARE(CurrentStage, 2);
        QVERIFY(dialogs.boxes.isEmpty());
        main.DoneData(false);
    }

    // The stage's template is found by the first candidate that exists: the name, its file in
    // the maps folder, then a picture named like the event in the maps folder, the data folder
    // and beside the event. The stage keeps what was loaded, or no name at all.
    void templateCandidates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("loaded"); // empty: nothing
        // %d is replaced by the test's own folder, which is not known yet when the rows are made.
        // Where several files are listed, the first is the one that must win.
        QTest::newRow("the name") << "%d/elsewhere/m.bmp"
                                  << QStringList {"elsewhere/m.bmp", "maps/m.bmp"}
                                  << "elsewhere/m.bmp";
        // Only the part after the last backslash is used, and it is matched without regard to
        // case: Sprint.BMP finds sprint.bmp in the maps folder.
        QTest::newRow("a Windows name")
            << "C:\\maps\\Sprint.BMP" << QStringList {"maps/sprint.bmp", "EVENT.bmp"}
            << "maps/sprint.bmp";
        QTest::newRow("the old maps folder")
            << "%d/old/m.bmp" << QStringList {"maps/m.bmp"} << "maps/m.bmp";
        QTest::newRow("named like the event in the maps folder")
            << "%d/gone.bmp" << QStringList {"maps/EVENT.bmp", "data/EVENT.bmp"}
            << "maps/EVENT.bmp";
        QTest::newRow("named like the event in the data folder")
            << "%d/gone.bmp" << QStringList {"data/EVENT.bmp", "EVENT.bmp"} << "data/EVENT.bmp";
        QTest::newRow("beside the event")
            << "%d/gone.bmp" << QStringList {"EVENT.bmp"} << "EVENT.bmp";
        QTest::newRow("none") << "%d/gone.bmp" << QStringList {} << "";
        // Without a name nothing is searched, even though a picture named like the event is there.
        QTest::newRow("no name") << "" << QStringList {"maps/EVENT.bmp"} << "";
    }
    void templateCandidates()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        QFETCH(QString, loaded);
        const QString folder = QFileInfo(CurrentEventName).path();
        TrknConfig.Maps = folder + QStringLiteral("/maps");
        name.replace(QStringLiteral("%d"), folder);
        for (const QString &file : std::as_const(files))
            WriteFileBytes(folder + QLatin1Char('/') + file, QByteArray());
        const QString expected = loaded.isEmpty() ? QString() : folder + QLatin1Char('/') + loaded;
        ScriptedDialogs dialogs;
        FakeMapView view;
        // A picture of an earlier stage is showing, so a search that finds nothing must clear it
        // and not leave the wrong map on screen.
        view.picture = QStringLiteral("/previous.bmp");
        view.placeAt = {{12.5, 40}};
        HeadlessMainData main;
        main.MapView = &view;
        // A zoom of 0 is unusable and must become 1, whether or not a picture is found.
        EventSettingsBuf.MapZoom[1] = 0;
        EventSettingsBuf.MapFileName[1] = name;

        QCOMPARE(main.LoadMapTemplate(name, false, true), !loaded.isEmpty());
        QCOMPARE(view.picture, expected);
        QCOMPARE(EventSettingsBuf.MapFileName[1], expected);
        QVERIFY(view.painting);
        QVERIFY(view.dimmed);
        QCOMPARE(EventSettingsBuf.MapZoom[1], 1.0);
        if (loaded.isEmpty()) {
            QVERIFY(view.calls.contains(QStringLiteral("clear")));
            // The last candidate is tried even though it does not exist.
            if (!name.isEmpty())
                QCOMPARE(view.calls.first(), QStringLiteral("load ") + CurrentEventName + ".bmp");
            return;
        }
        // Where the window put the picture is the stage's corner.
        QCOMPARE(EventSettingsBuf.MapCornerX[1], 12.5);
        QCOMPARE(EventSettingsBuf.MapCornerY[1], 40.0);
        // The picture shown is placed again, not read again.
        view.calls.clear();
        QVERIFY(main.LoadMapTemplate(expected, false, true));
        QCOMPARE(view.calls, QStringList {QStringLiteral("place")});
    }

    // A template whose full name does not fit the 79 characters of the settings is kept by its
    // file name, and the maps folder finds it again.
    void longTemplateNameIsFoundThroughTheMapsFolder()
    {
        const QString folder = QFileInfo(CurrentEventName).path();
        TrknConfig.Maps = folder + QStringLiteral("/maps_of_the_regional_championship_long_forest");
        const QString map = TrknConfig.Maps + QStringLiteral("/Sprint.bmp");
        // Guards the test itself: with a shorter temporary path the full name would fit and the
        // shortening would not be tried.
        QVERIFY(map.size() >= 80);
        WriteFileBytes(map, QByteArray());
        ScriptedDialogs dialogs;
        FakeMapView view;
        HeadlessMainData main;
        main.MapView = &view;
        QVERIFY(main.LoadMapTemplate(map, false, false));
        QCOMPARE(EventSettingsBuf.MapFileName[1], QStringLiteral("Sprint.bmp"));

        // Without this the view would still hold the picture, and the check below could pass with
        // no search at all.
        view.ClearPicture();
        QVERIFY(main.LoadMapTemplate(EventSettingsBuf.MapFileName[1], false, false));
        QCOMPARE(view.picture, map);
    }

    // Answer 1 frames the view less a tenth on each side; answer 2 puts the printer's page
    // around the view's centre; the dialog's own answers set nothing here.
    void printWindowRectangles_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QList<double>>("rect"); // left, top, right, bottom
        // The view shows x 100..300, y 400 (top) .. 200 (bottom); the page is 2400 x 3600
        // pixels at 300 dpi: 203.2 x 304.8 mm.
        QTest::newRow("90 % window size") << 1 << true << QList<double> {120, 380, 280, 220};
        // The centre of the view is 200, 300. Half the page is 101.6 by 152.4 mm, as 2400 / 300 *
        // 25.4 / 2 = 101.6, so the top lies at 452.4 and the bottom at 147.6.
        QTest::newRow("100% printer size")
            << 2 << true << QList<double> {200 - 101.6, 300 + 152.4, 200 + 101.6, 300 - 152.4};
        QTest::newRow("size in mm") << 3 << false << QList<double> {};
        QTest::newRow("cancelled") << 0 << false << QList<double> {};
    }
    void printWindowRectangles()
    {
        QFETCH(int, answer);
        QFETCH(bool, set);
        QFETCH(QList<double>, rect);
        // A fixed page makes the result independent of the printers installed on the machine.
        SetPrinterPageSource([] {
            TPrinterPage page;
            page.PageWidth = 2400;
            page.PageHeight = 3600;
            page.DpiX = 300;
            page.DpiY = 300;
            return page;
        });
        TPrintWindowRect window;
        const bool result = PrintWindowForAnswer(answer, 100, 400, 300, 200, window);
        SetPrinterPageSource(nullptr);
        QCOMPARE(result, set);
        // For the other answers the rectangle has no meaning, and the row gives no numbers to
        // compare.
        if (!set) return;
        const QList<double> got = {window.Left, window.Top, window.Right, window.Bottom};
        // The change from pixels to millimetres is done in floating point, so the values are
        // compared with a small tolerance.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(got[i] - rect[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    // Another computer renames a club in the shared file; its tick shows the new name.
    void networkRefreshShowsWhatAnotherCopyWrote()
    {
        // Set before the store is opened in table mode; the next init turns it off again.
        NetworkMode = true;
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t id = EventStore::addClub(QStringLiteral("OLD"));
        TDbTable &clubs = ClubTable();
        QVERIFY(clubs.FindId(id));
        const int name = clubs.Def().FieldIndex(QStringLiteral("ShortName"));
        {
            // A second connection to the same database file plays the other computer. It has a
            // name of its own, because the default name would replace the program's default
            // connection.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
            other.setDatabaseName(clubs.Database()->FileName());
            QVERIFY(other.open());
            QSqlQuery update(other);
            QVERIFY2(
                update.prepare(QStringLiteral("UPDATE CLUB SET ShortName = ? WHERE Id_Club = ?")),
                qPrintable(update.lastError().text()));
            update.addBindValue(QStringLiteral("NEW"));
            update.addBindValue(id);
            QVERIFY(update.exec());
            other.close();
        }
        // Qt wants no database or query object left on a connection when it is removed, so the
        // block above ends their lives first.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The table still gives the row it read earlier: a write from elsewhere does not show by
        // itself.
        QCOMPARE(clubs.Row().value(name).toString(), QStringLiteral("OLD"));
        // Tick 2 is the turn of PERSON, so the club must still have its old name; only tick 1
        // reads CLUB again. The table stays on the same club meanwhile, and Row() needs no new
        // search.
        int tick = 2;
        RefreshTablesTick(tick, false);
        QCOMPARE(clubs.Row().value(name).toString(), QStringLiteral("OLD"));
        tick = 1;
        RefreshTablesTick(tick, false);
        QCOMPARE(clubs.Row().value(name).toString(), QStringLiteral("NEW"));
    }
};

QTEST_GUILESS_MAIN(TestMainData)
#include "tst_maindata.moc"
