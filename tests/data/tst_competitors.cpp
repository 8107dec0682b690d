/*
 * Checks competitors together with their runs, punches, splits, start numbers and e-cards. Most
 * cases run in both store modes and follow one path: EventStore adds records, a look-up loads them
 * into shared buffers such as PersonBuf and RunBuf, and the case compares those buffers. A change
 * is made in the buffer and then written, so the right record has to be loaded first. CurrentStage
 * steers several of the functions, and cleanup() puts it back. Questions and warnings go to
 * ScriptedDialogs, which gives prepared answers and keeps the boxes for checking.
 */
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "finish/SIDefs.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// Adds an individual run, with team and leg 0, in class 1. The callback puts the card and its use
// into the new run, and the id of the run is returned.
int32_t runWithCard(int stage, int competitor, int32_t card, int use)
{
    return EventStore::addRun(stage, 0, 0, competitor, 1, [&](TRunRecord &r) {
        r.ChipNo = card;
        r.ChipUse = uint8_t(use);
    });
}

} // namespace

class TestCompetitors : public QObject
{
    Q_OBJECT

    EventStore event;
    // Captures the run log for the whole test class. readingARunLeavesItsTrace() empties it before
    // its own call, so lines from earlier tests do not matter there.
    RunLogCapture runLog;

private Q_SLOTS:
    // Runs once before all the tests, so the log capture and the firmware notice are in place for
    // each of them.
    void initTestCase()
    {
        runLog.start(3);
        // As start-up installs it.
        SetCardFirmwareNotice(&WarnCardNeedsNewFirmware);
    }
    void cleanupTestCase() { runLog.stop(); }
    // Runs after each test and each data row. The settings folder and the current stage are
    // globals that some cases change; left alone, they would carry over into the next one.
    void cleanup()
    {
        event.close();
        SettingsFolder.clear();
        CurrentStage = 1;
    }

    // ---- Keys: the values of the key functions find their records in the store.

    void keysFindTheirRecords_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<qint64>("key");
        // Keys are decimal fields set side by side. A run key is the stage, four digits of team,
        // one of leg and five of competitor: stage 2, team 17, leg 3 gives 2 0017 3 00000.
        for (const auto &[name, mode] : EventStore::modes()) {
            // run: stage, team, leg, competitor
            EventStore::modeRow(name, mode, "relay leg")
                << int(rkRun) << QList<int> {2, 17, 3, 0} << qint64(20017300000);
            // An individual run has team and leg 0, so the key is 1 0000 0 00125.
            EventStore::modeRow(name, mode, "individual run")
                << int(rkRun) << QList<int> {1, 0, 0, 125} << qint64(10000000125);
            // The largest values fill their fields without spilling into the next one: 3 9999 9
            // 65535.
            EventStore::modeRow(name, mode, "relay member")
                << int(rkRun) << QList<int> {3, 9999, 9, 65535} << qint64(39999965535);
            // punch: stage, card, use, punch number
            EventStore::modeRow(name, mode, "punch")
                << int(rkPunch) << QList<int> {1, 123456, 1, 12} << qint64(1001234561012);
            // A punch key is the stage, eight digits of card, one of use and three of punch
            // number: 10 16777215 9 192. A two-digit stage just makes the key longer. The row
            // before reads 1 00123456 1 012.
            EventStore::modeRow(name, mode, "punch of a big card")
                << int(rkPunch) << QList<int> {10, 16777215, 9, 192} << qint64(10167772159192);
            // split: run id, position
            EventStore::modeRow(name, mode, "split")
                << int(rkSplit) << QList<int> {4711, 5} << qint64(471105);
            // A split key is the run id followed by two digits of position, so run 1 at position
            // 71 gives 171.
            EventStore::modeRow(name, mode, "split at the finish")
                << int(rkSplit) << QList<int> {1, 71} << qint64(171);
        }
    }
    // Builds the key, compares it with the written-out value and then looks up a stored record
    // with it. A neighbour with an almost equal key is stored beside it, so a look-up that is
    // merely close shows up as a wrong id.
    void keysFindTheirRecords()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, kind);
        QFETCH(QList<int>, fields);
        QFETCH(qint64, key);
        // Ten stages are opened because one of the punch rows lies in stage 10.
        QVERIFY(event.open(mode, 10));
        const QList<int> f = fields;
        int32_t id = -1;
        switch (kind) {
        case rkRun:
            // MakeKey takes the competitor before the leg, while addRun and FindRun take the leg
            // first, hence the swapped indices.
            QCOMPARE(TCasy::MakeKey(f[0], f[1], f[3], f[2]), key);
            // Flipping the lowest bit gives the nearest other competitor: 125 becomes 124, and
            // 65535 becomes 65534, which still fits the 16-bit field.
            EventStore::addRun(f[0], f[1], f[2], f[3] ^ 1); // a neighbour
            id = EventStore::addRun(f[0], f[1], f[2], f[3]);
            QCOMPARE(SeekIndex(rkRun, key), id);
            QVERIFY(FindRun(f[0], f[1], f[2], f[3]));
            QCOMPARE(GetBufferId(rkRun), id);
            break;
        case rkPunch:
            QCOMPARE(TPunches::MakeKey(f[0], f[1], f[2], f[3]), key);
            // AppendPunch has no stage among its arguments and stores the punch under the current
            // stage.
            CurrentStage = f[0];
            // The neighbour has the punch number just below and control code 31. The code 32
            // checked later proves that the right punch was loaded.
            QVERIFY(AppendPunch(f[1], f[2], f[3] - 1, 31, 1.0));
            QVERIFY(AppendPunch(f[1], f[2], f[3], 32, 2.0));
            // Appending leaves the new punch in the buffer, which is where its id is taken from.
            id = GetBufferId(rkPunch);
            QCOMPARE(SeekIndex(rkPunch, key), id);
            QVERIFY(FindPunch(f[0], f[1], f[2], f[3]));
            QCOMPARE(PunchBuf.ContCode, uint16_t(32));
            break;
        case rkSplit:
            QCOMPARE(TMezicasy::MakeKey(1, f[0], f[1]), key);
            QCOMPARE(TMezicasy::MakeKey(7, f[0], f[1]), key); // the stage takes no part
            // The neighbour at the next position is stored first, so the buffer holds the wanted
            // split when its id is read.
            QVERIFY(StoreSplit(1, f[0], f[1] + 1, 3.0, 1.0));
            QVERIFY(StoreSplit(1, f[0], f[1], 2.0, 1.0));
            id = GetBufferId(rkSplit);
            QCOMPARE(SeekIndex(rkSplit, key), id);
            QVERIFY(FindSplit(1, f[0], f[1]));
            QCOMPARE(PackedToMinSec(SplitBuf.AbsTime), 2.0);
            break;
        }
        // The id starts at -1, so a kind without a branch above would fail here and not pass
        // unchecked.
        QVERIFY(id > 0);
    }

    // ---- Loading

    void missingRecordsLeaveResetBuffers_data() { EventStore::modeRows(); }
    // A look-up that fails must leave a reset buffer, not the record loaded before it; otherwise a
    // caller could go on with someone else's data.
    void missingRecordsLeaveResetBuffers()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        const int person = EventStore::addPerson(QStringLiteral("Novák Jan"));
        EventStore::addRun(1, 0, 0, person, 0, [](TRunRecord &r) { r.ChipNo = 55; });

        // The successful load comes first on purpose. It puts a name and card 55 into the buffers,
        // which the failed load after it has to clear.
        QVERIFY(LoadCompetitor(person, true));
        QCOMPARE(RunBuf.ChipNo, 55);
        QVERIFY(!LoadCompetitor(person + 1, true));
        QVERIFY(PersonBuf.Name.isEmpty());
        // 7 is also the number that LicLetterToNumber gives for an empty letter.
        QCOMPARE(PersonBuf.Lic, 7);
        QCOMPARE(RunBuf.ChipNo, 0);
        QCOMPARE(RunBuf.RunTime, NoTime);

        QVERIFY(FindRun(1, 0, 0, person));
        QVERIFY(!FindRun(2, 0, 0, person));
        QCOMPARE(RunBuf.ChipNo, 0);
        // The reset buffer must not count as a deleted record either.
        QVERIFY(!IsRecordDeleted(rkRun));
        QVERIFY(!LoadRun(99, true, true));

        QVERIFY(!FindPunch(1, 55, 0, 1));
        QCOMPARE(PunchBuf.PunchTime, NoTime);
        QVERIFY(!FindSplit(1, 1, 1));
        // Places are reset to 32000 and not to 0, both here and in the run buffer below.
        QCOMPARE(SplitBuf.PlaceOnCont, 32000);
        QVERIFY(!FindRunByCard(1, 56));
        QCOMPARE(RunBuf.Place, 32000);
    }

    void loadingBringsRunClassAndCourse_data() { EventStore::modeRows(); }
    // Loading a competitor also brings in the run for the current stage, that run's class and the
    // class's course for the stage. The person has a different class in each stage, so a result
    // from the wrong stage is noticed.
    void loadingBringsRunClassAndCourse()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        const int course1 = EventStore::addCourse(1, QStringLiteral("A"));
        const int course2 = EventStore::addCourse(2, QStringLiteral("B"));
        const int h21 = EventStore::addClass(QStringLiteral("H21"), {course1, course2});
        // Added without any courses, for the check of a class that has none in the stage.
        const int open = EventStore::addClass(QStringLiteral("Open"));
        const int person = EventStore::addPerson(QStringLiteral("Svoboda Petr"));
        EventStore::addRun(1, 0, 0, person, open);
        const int run2 = EventStore::addRun(2, 0, 0, person, h21);

        CurrentStage = 2;
        QVERIFY(LoadCompetitor(person, true));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Svoboda Petr"));
        QCOMPARE(GetBufferId(rkRun), run2);
        QCOMPARE(ClassBuf.Name, QStringLiteral("H21"));
        QCOMPARE(CourseBuf.Name, QStringLiteral("B"));

        // A class without a course of the stage leaves a new course.
        CurrentStage = 1;
        QVERIFY(LoadCompetitor(person, true));
        QCOMPARE(ClassBuf.Name, QStringLiteral("Open"));
        QVERIFY(CourseBuf.Name.isEmpty());
        QVERIFY(!IsRecordDeleted(rkCourse));

        // The run by id, with its person and its class's course of the current stage.
        InitPersonBuffer();
        QVERIFY(LoadRun(run2, true, true));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Svoboda Petr"));
        // The run belongs to stage 2, but the course follows CurrentStage, which is 1: that is A,
        // the course of H21 in stage 1.
        QCOMPARE(CourseBuf.Name, QStringLiteral("A"));
        // With both flags off the run itself is still loaded.
        QVERIFY(LoadRun(run2, false, false));
        QCOMPARE(RunBuf.StageNo, uint16_t(2));
    }

    void relayLegsAndIdentityTexts_data() { EventStore::modeRows(); }
    // A relay run can be found by team and leg alone, by team, leg and competitor together, or by
    // a text such as "17-2". Team 18 has a run on the same leg, so the team number really has to
    // be compared.
    void relayLegsAndIdentityTexts()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventStore::addRun(1, 17, 1, 5);
        const int leg2 = EventStore::addRun(1, 17, 2, 6);
        EventStore::addRun(1, 18, 2, 7);
        const int single = EventStore::addRun(1, 0, 0, 125);

        QVERIFY(FindTeamRun(1, 17, 2));
        QCOMPARE(GetBufferId(rkRun), leg2);
        QCOMPARE(RunBuf.Id_Comp, uint16_t(6));
        QVERIFY(FindRun(1, 17, 2, 6));
        QVERIFY(!FindRun(1, 17, 2, 5)); // runs leg 1, not leg 2
        // Neither an unused leg of an existing team nor a team without runs is found.
        QVERIFY(!FindTeamRun(1, 17, 3));
        QVERIFY(!FindTeamRun(1, 19, 1));

        // A text with a dash is read as team and leg; a plain number is the competitor of an
        // individual run.
        QVERIFY(FindRunByIdText(1, QStringLiteral("17-2")));
        QCOMPARE(GetBufferId(rkRun), leg2);
        QVERIFY(FindRunByIdText(1, QStringLiteral("125")));
        QCOMPARE(GetBufferId(rkRun), single);
        QVERIFY(!FindRunByIdText(1, QStringLiteral("126")));
        QVERIFY(!FindRunByIdText(2, QStringLiteral("17-2")));
    }

    void cardLookUpsTakeTheUse_data() { EventStore::modeRows(); }
    // Several runs in a stage may share a card and are told apart by ChipUse. FindRunByCard
    // returns the run with use 0, while FindRunByCardUse asks for a given use.
    void cardLookUpsTakeTheUse()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        // The run with use 1 is added first and has the lower competitor number, so neither the
        // order of adding nor the key order would give the right answer by chance.
        const int second = runWithCard(1, 2, 500, 1);
        const int first = runWithCard(1, 3, 500, 0);
        const int otherStage = runWithCard(2, 2, 500, 0);
        runWithCard(1, 4, 501, 0);

        QVERIFY(FindRunByCard(1, 500));
        QCOMPARE(GetBufferId(rkRun), first);
        QVERIFY(FindRunByCardUse(1, 500, 1));
        QCOMPARE(GetBufferId(rkRun), second);
        QVERIFY(FindRunByCard(2, 500));
        QCOMPARE(GetBufferId(rkRun), otherStage);
        QVERIFY(!FindRunByCardUse(1, 500, 2));
        // The event has two stages; asking for a third finds nothing.
        QVERIFY(!FindRunByCard(3, 500));
    }

    // A card finds its runs as they stand after every write: a run given another card or
    // stage, a deleted run, a new run, and the run file opened again.
    void cardLookUpsFollowEveryWrite_data() { EventStore::modeRows(); }
    void cardLookUpsFollowEveryWrite()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        const int32_t a = runWithCard(1, 2, 500, 0);
        const int32_t b = runWithCard(1, 3, 501, 0);
        // Collects the ids of all runs holding the card, in the order of the walk. Returning false
        // lets the walk go on to the next run, and the buffer holds the run visited at that
        // moment.
        const auto runsOf = [](int stage, int32_t card) {
            QList<int32_t> ids;
            WalkCardRuns(stage, card, [&] {
                ids.append(GetBufferId(rkRun));
                return false;
            });
            return ids;
        };
        QCOMPARE(runsOf(1, 500), QList<int32_t> {a});

        // Competitor 3 takes card 500 too; the runs come in key order.
        QVERIFY(FindRunByCard(1, 501));
        RunBuf.ChipNo = 500;
        WriteCurrentRecord(rkRun);
        // Both runs are in stage 1 without a team, so competitor 2 comes before competitor 3.
        QCOMPARE(runsOf(1, 500), (QList<int32_t> {a, b}));
        QVERIFY(!FindRunByCard(1, 501));

        // Competitor 2's run moves to stage 2, then the run of competitor 3 is deleted.
        QVERIFY(GetRecordById(rkRun, a));
        // The stage is part of the run's key as well as of the card look-up, so both have to
        // follow this write.
        RunBuf.StageNo = 2;
        WriteCurrentRecord(rkRun);
        QCOMPARE(runsOf(1, 500), QList<int32_t> {b});
        QCOMPARE(runsOf(2, 500), QList<int32_t> {a});
        QVERIFY(GetRecordById(rkRun, b));
        DeleteRecord(rkRun);
        QVERIFY(runsOf(1, 500).isEmpty());
        QVERIFY(!FindRunByCard(1, 500));

        // The third run of the card has use 1, so it is looked up by its use.
        const int32_t c = runWithCard(1, 4, 500, 1);
        QVERIFY(FindRunByCardUse(1, 500, 1));
        QCOMPARE(GetBufferId(rkRun), c);
        // Reopening applies to own files. The name is asked for while the file is still open and
        // then handed to OpenRecordFile.
        if (mode == StoreMode::OwnFiles) {
            const QString name = RecordFileName(rkRun);
            CloseRecordFile(rkRun);
            QVERIFY(OpenRecordFile(rkRun, name, false));
        }
        QCOMPARE(runsOf(1, 500), QList<int32_t> {c});
        QCOMPARE(runsOf(2, 500), QList<int32_t> {a});
    }

    // A run file as big as a large event's is read in ranges side by side for its card map:
    // each card is held by a run in the first half and one in the second, so its runs come
    // from different ranges.
    void cardLookUpsOfABigRunFile()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        // Cards repeat after half the runs, so runs 1 and 35001 share card 100000, and runs 35000
        // and 70000 share card 134999.
        constexpr int32_t Runs = 70000;
        constexpr int32_t Half = Runs / 2;
        const auto cardOf = [](int32_t id) { return 100000 + (id - 1) % Half; };
        for (int32_t id = 1; id <= Runs; ++id) {
            // Every 1001st run is in the second stage, every 999th without a card.
            const int stage = id % 1001 == 0 ? 2 : 1;
            // Comparing the returned id with the counter makes sure that run number and id agree,
            // since the checks below work out their ids from that. Competitor numbers start again
            // after 60000 and so stay within 16 bits.
            QCOMPARE(runWithCard(stage, id % 60000 + 1, id % 999 == 0 ? 0 : cardOf(id), 0), id);
        }
        // Deleted before the file is opened again, so the newly built map has to leave out run 5.
        QVERIFY(GetRecordById(rkRun, 5));
        DeleteRecord(rkRun);
        // Opened again, the file builds the map afresh.
        const QString name = RecordFileName(rkRun);
        CloseRecordFile(rkRun);
        QVERIFY(OpenRecordFile(rkRun, name, false));

        // The checks concern which runs are found and not their order. In key order run 70000,
        // with competitor 10001, would come before run 35000, with competitor 35001.
        const auto sorted = [](QList<int32_t> ids) {
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        QCOMPARE(sorted(RunIdsOfCard(1, cardOf(1))), (QList<int32_t> {1, Half + 1}));
        QCOMPARE(sorted(RunIdsOfCard(1, cardOf(Runs))), (QList<int32_t> {Half, Runs}));
        // Run 1001 is in stage 2 and its partner 36001 in stage 1, so each stage finds one run for
        // the same card.
        QCOMPARE(RunIdsOfCard(1, cardOf(1001)), QList<int32_t> {Half + 1001});
        QCOMPARE(RunIdsOfCard(2, cardOf(1001)), QList<int32_t> {1001});
        // Run 5 was deleted, which leaves its partner 35005.
        QCOMPARE(RunIdsOfCard(1, cardOf(5)), QList<int32_t> {Half + 5});
        // Run 999 has no card, so its card's other run stands alone.
        QCOMPARE(RunIdsOfCard(1, cardOf(999)), QList<int32_t> {Half + 999});
        QVERIFY(RunIdsOfCard(1, 99).isEmpty());
        // Card 0 means no card. Many runs here have it, yet they are not listed as sharing one.
        QVERIFY(RunIdsOfCard(1, 0).isEmpty());

        // The map built in ranges follows later writes as any other.
        QVERIFY(GetRecordById(rkRun, Half + 1));
        RunBuf.ChipNo = 99;
        WriteCurrentRecord(rkRun);
        QCOMPARE(RunIdsOfCard(1, cardOf(1)), QList<int32_t> {1});
        QCOMPARE(RunIdsOfCard(1, 99), QList<int32_t> {Half + 1});
    }

    // ---- Writing

    void competitorsAreAddedInEveryStageAndDeleted_data() { EventStore::modeRows(); }
    // Adding a competitor creates one person and a run in each of the event's three stages. The
    // runs are compared as texts of the form stage/team/leg/competitor:class.
    void competitorsAreAddedInEveryStageAndDeleted()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 3));
        const QString longName = QString(45, QLatin1Char('x'));
        // The arguments are team, leg, club, class, fee type and name. Team and leg 0 make an
        // individual competitor.
        const int single = AppendCompetitor(0, 0, 3, 2, 4, longName);
        QCOMPARE(single, 1);
        QVERIFY(LoadCompetitor(single, false));
        // A name of 45 characters is cut to the 40 that the field holds.
        QCOMPARE(PersonBuf.Name, QString(40, QLatin1Char('x')));
        QCOMPARE(PersonBuf.Id_Club, uint16_t(3));
        QCOMPARE(PersonBuf.FeeType, uint16_t(4));
        QCOMPARE(PersonBuf.Id_Comp, uint16_t(single));
        const int member = AppendCompetitor(17, 2, 3, 5, 2, QStringLiteral("Relay Runner"));
        QCOMPARE(member, 2);
        QCOMPARE(EventStore::runList(),
            QStringList(
                {"1/0/0/1:2", "1/17/2/2:5", "2/0/0/1:2", "2/17/2/2:5", "3/0/0/1:2", "3/17/2/2:5"}));
        QVERIFY(ReadDataBackCasEtaZav(2, single));
        QVERIFY(RunBuf.Run); // a new run's defaults
        QCOMPARE(RunBuf.StartGroup, uint8_t(1));

        // Storing a run that exists changes only its class.
        QVERIFY(FindRun(2, 0, 0, single));
        // A card number is put into the existing run, so that the check after StoreRun can tell a
        // change of class from a run built anew.
        RunBuf.ChipNo = 4242;
        WriteCurrentRecord(rkRun);
        QVERIFY(TCasy::StoreRun(2, 0, 0, single, 9));
        QVERIFY(ReadDataBackCasEtaZav(2, single));
        QCOMPARE(RunBuf.Id_Categ, uint16_t(9));
        QCOMPARE(RunBuf.ChipNo, 4242);
        QCOMPARE(EventStore::runList().size(), 6);
        // The relay leg is run by another competitor: a run of its own is added.
        QVERIFY(TCasy::StoreRun(1, 17, 2, 8, 5));
        QCOMPARE(EventStore::runList().size(), 7);

        // The relay member goes, the team's runs stay.
        DeleteCompetitor(member);
        QVERIFY(!LoadCompetitor(member, false));
        QVERIFY(FindRun(3, 17, 2, member));
        // An individual competitor takes the runs along. What remains are the three runs of the
        // deleted relay member and the one added for competitor 8.
        DeleteCompetitor(single);
        QVERIFY(!LoadCompetitor(single, false));
        QCOMPARE(EventStore::runList(),
            QStringList({"1/17/2/2:5", "1/17/2/8:5", "2/17/2/2:5", "3/17/2/2:5"}));
        QCOMPARE(EventStore::liveIds(rkPerson), QList<int32_t>());
    }

    void punchesAndSplits_data() { EventStore::modeRows(); }
    void punchesAndSplits()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        CurrentStage = 2;
        // A time of 0 is stored as NoTime, so a punch without a time can be told from a real one.
        QVERIFY(AppendPunch(123456, 2, 1, 31, 0));
        // A time is given as a decimal number with two digits to each part after the point, so
        // 12.3045 is stored as 12, 30, 45.
        QVERIFY(AppendPunch(123456, 2, 2, 32, 12.3045));
        QVERIFY(FindPunch(2, 123456, 2, 1));
        QCOMPARE(PunchBuf.PunchTime, NoTime);
        QCOMPARE(PunchBuf.StageNo, uint8_t(2));
        QCOMPARE(PunchBuf.ContCode, uint16_t(31));
        QVERIFY(FindPunch(2, 123456, 2, 2));
        QCOMPARE(PunchBuf.PunchTime, (TPackedTime {12, 30, 45}));
        // Use and stage are both part of a punch's identity: the same card with use 1, or in stage
        // 1, has no such punch.
        QVERIFY(!FindPunch(2, 123456, 1, 2));
        QVERIFY(!FindPunch(1, 123456, 2, 2));

        QVERIFY(StoreSplit(2, 4711, 5, 12.3045, 2.1));
        // The same run and position once more replaces the first split and does not add another,
        // so the three calls leave two records.
        QVERIFY(StoreSplit(2, 4711, 5, 13.0, 2.5));
        QVERIFY(StoreSplit(2, 4711, 6, 14.0, 1.0));
        QCOMPARE(EventStore::liveIds(rkSplit).size(), 2);
        QVERIFY(FindSplit(2, 4711, 5));
        QCOMPARE(SplitBuf.AbsTime, (TPackedTime {13, 0, 0}));
        // 2.5 stands for 2 and 50, not for two and a half.
        QCOMPARE(SplitBuf.SplitTime, (TPackedTime {2, 50, 0}));
        QCOMPARE(SplitBuf.Id_Run, 4711);
        QCOMPARE(SplitBuf.ContNo, uint8_t(5));
        QCOMPARE(SplitBuf.PlaceOnCont, 32000);
    }

    // ---- Start numbers

    void startNumbers_data()
    {
        // Each store mode is combined with both values of StartNoType: 0 keeps the start number in
        // the run, 1 in the person.
        EventStore::addModeColumn();
        QTest::addColumn<int>("startNoType");
        for (const auto &[name, mode] : EventStore::modes()) {
            QTest::newRow(qPrintable(QStringLiteral("per run, %1").arg(name))) << mode << 0;
            QTest::newRow(qPrintable(QStringLiteral("per person, %1").arg(name))) << mode << 1;
        }
    }
    // Sets a start number for two people in two stages and finds runs by it. Where the number is
    // kept decides whether the second stage replaces the number from the first.
    void startNumbers()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, startNoType);
        QVERIFY(event.open(mode, 2));
        EventSettingsBuf.StartNoType = int16_t(startNoType);
        // Shorter start numbers are padded with blanks to this length when they are shown.
        EventSettingsBuf.StartNoLength = 4;
        const int anna = EventStore::addPerson(QStringLiteral("Anna"));
        const int bara = EventStore::addPerson(QStringLiteral("Bára"));
        for (int stage = 1; stage <= 2; ++stage) {
            for (int person : {anna, bara}) {
                const int run = EventStore::addRun(stage, 0, 0, person);
                // Run and person are both loaded before the text is set and both written
                // afterwards, because StartNoType decides which of the two buffers receives it.
                QVERIFY(GetRecordById(rkRun, run));
                QVERIFY(GetRecordById(rkPerson, person));
                // For Bára, person 2, in stage 1 the text is "  21 extra and more". The leading
                // blanks are dropped and the rest is cut to eight characters, which leaves "21
                // extra".
                SetStartNoText(QStringLiteral("  %1%2 extra and more").arg(person).arg(stage));
                WriteCurrentRecord(rkRun);
                WriteCurrentRecord(rkPerson);
            }
        }
        // Per person the last text set stays; per run each stage has its own.
        const QString baraStage1
            = startNoType == 1 ? QStringLiteral("22 extra") : QStringLiteral("21 extra");
        // When numbers are kept per person, this text was set while stage 2 was being handled, yet
        // the run returned must be the one of the stage asked for.
        QVERIFY(FindRunByStartNo(1, baraStage1));
        QCOMPARE(RunBuf.Id_Comp, uint16_t(bara));
        QCOMPARE(RunBuf.StageNo, uint16_t(1));
        QCOMPARE(StartNoText(), baraStage1);
        QCOMPARE(RunStartNoText(), baraStage1);
        // The whole text has to match; its beginning is not enough.
        QVERIFY(!FindRunByStartNo(1, QStringLiteral("22")));
        QVERIFY(!FindRunByStartNo(1, QStringLiteral("99")));
        QCOMPARE(StartNoToRunIdText(1, QStringLiteral("99")), QString());
        // For an individual run the text is simply the competitor's number.
        QCOMPARE(StartNoToRunIdText(1, baraStage1), QString::number(bara));

        // Both buffers get the value, so the check holds wherever StartNoType has the number kept.
        PersonBuf.StartNo = QStringLiteral("7");
        RunBuf.StartNo = QStringLiteral("7");
        QCOMPARE(StartNoText(), QStringLiteral("   7"));
        PersonBuf.StartNo = QStringLiteral("123456");
        RunBuf.StartNo = QStringLiteral("123456");
        QCOMPARE(StartNoText(), QStringLiteral("123456")); // padded, never cut
    }

    void startNumbersOfTeams_data() { EventStore::modeRows(); }
    // A relay run shows its team's start number and the leg. Translating back replaces the start
    // number with the team's id, so "13-3" and the id text are different things.
    void startNumbersOfTeams()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        // A team with the same number in stage 1, so the search for number 12 in stage 2 must
        // compare the stage as well.
        EventStore::addTeam(1, 1, 12);
        const int team12 = EventStore::addTeam(2, 1, 12);
        const int team13 = EventStore::addTeam(2, 1, 13);
        EventStore::addRun(2, team13, 3, 40);
        QVERIFY(FindTeamRun(2, team13, 3));
        QCOMPARE(RunStartNoText(), QStringLiteral("13-3"));
        // No run was added for leg 3 of this team. The translation needs the team to exist, not
        // the run, and it passes the leg on as it is.
        QCOMPARE(StartNoToRunIdText(2, QStringLiteral("12-3")), QStringLiteral("%1-3").arg(team12));
        QCOMPARE(StartNoToRunIdText(2, QStringLiteral("14-1")), QString());
    }

    // ---- Texts and parsing

    void teamLegTexts_data()
    {
        // "dash" is the result of ParseTeamLeg, which tells whether the text contains a dash and
        // not whether the numbers are sensible. The last three columns are the values of
        // ParseRunNumber.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dash");
        QTest::addColumn<int>("team");
        QTest::addColumn<int>("leg");
        QTest::addColumn<int>("number");
        QTest::newRow("team and leg") << "17-2" << true << 17 << 2 << 0;
        QTest::newRow("blanks") << " 17 - 2 " << true << 17 << 2 << 0;
        // The text is split at the first dash. What is left for the leg, "4-5", is not a number
        // and counts as 0.
        QTest::newRow("only the first dash") << "3-4-5" << true << 3 << 0 << 0;
        QTest::newRow("not numbers") << "a-b" << true << 0 << 0 << 0;
        QTest::newRow("competitor") << "125" << false << 0 << 0 << 125;
        QTest::newRow("empty") << "" << false << 0 << 0 << 0;
    }
    void teamLegTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, dash);
        QFETCH(int, team);
        QFETCH(int, leg);
        QFETCH(int, number);
        // Starting from -1 shows that a 0 found afterwards was really written by the parser.
        int t = -1;
        int l = -1;
        int n = -1;
        QCOMPARE(ParseTeamLeg(text, t, l), dash);
        // Without a dash the test expects nothing in particular of team and leg after
        // ParseTeamLeg.
        if (dash) {
            QCOMPARE(t, team);
            QCOMPARE(l, leg);
        }
        // Succeeds for each row, even for empty or unreadable text, and sets all three values;
        // what does not apply becomes 0.
        QVERIFY(ParseRunNumber(text, t, l, n));
        QCOMPARE(QList<int>({t, l, n}), QList<int>({team, leg, number}));
    }

    void runTexts()
    {
        QCOMPARE(RunTeamLegText(17, 2), QStringLiteral("17-2"));
        // A team of 0 or below means an individual run, so the leg is ignored and the plain number
        // is given.
        QCOMPARE(TeamLegOrNumberText(0, 3, 125), QStringLiteral("125"));
        QCOMPARE(TeamLegOrNumberText(-1, 3, 125), QStringLiteral("125"));
        InitRunBuffer(); // the text names the run asked for, whatever the buffer holds
        QCOMPARE(TeamLegOrNumberText(17, 3, 125), QStringLiteral("17-3"));
    }

    void licenceClasses_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("back");
        // The place in this list, counted from 1, is the class number, so E is 1 and D is 6. The
        // order is not alphabetical.
        const char *letters[] = {"E", "A", "R", "B", "C", "D"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(letters[i]) << letters[i] << i + 1 << letters[i];
        // Letters are read in either case but always come back as capitals.
        QTest::newRow("lower case b") << "b" << 4 << "B";
        // Anything that is not one of the six letters gives 7, and 7 turns back into an empty
        // text, so the original letter is lost.
        QTest::newRow("X") << "X" << 7 << "";
        QTest::newRow("empty") << "" << 7 << "";
        QTest::newRow("two letters") << "EA" << 7 << "";
    }
    void licenceClasses()
    {
        QFETCH(QString, letter);
        QFETCH(int, number);
        QFETCH(QString, back);
        QCOMPARE(LicLetterToNumber(letter), number);
        QCOMPARE(LicNumberToLetter(number), back);
    }

    void nameAndRegistrationLookUps_data() { EventStore::modeRows(); }
    // Trailing blanks do not matter, neither in the stored text nor in the one searched for, but
    // letter case does, and so does a blank in front of a name.
    void nameAndRegistrationLookUps()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventStore::addPerson(QStringLiteral("Dvořák Ondřej  "), 3);
        QVERIFY(GetRecordById(rkPerson, 1));
        PersonBuf.NatCode = QStringLiteral("ABC1234 ");
        WriteCurrentRecord(rkPerson);
        EventStore::addPerson(QStringLiteral("Horák Jiří"), 4);

        QVERIFY(CompetitorNameExists(QStringLiteral("Dvořák Ondřej")));
        QVERIFY(CompetitorNameExists(QStringLiteral("Horák Jiří   ")));
        QVERIFY(!CompetitorNameExists(QStringLiteral("horák jiří")));
        QVERIFY(!CompetitorNameExists(QStringLiteral(" Horák Jiří")));
        QVERIFY(NatCodeExistsInClub(3, QStringLiteral("ABC1234")));
        // The code exists, but in club 3; the search is confined to the club it is given.
        QVERIFY(!NatCodeExistsInClub(4, QStringLiteral("ABC1234")));
        QVERIFY(!NatCodeExistsInClub(3, QStringLiteral("abc1234")));
    }

    // Reads a run that does not exist and compares the steps the function writes to the run log.
    // The first step carries the stage and the competitor.
    void readingARunLeavesItsTrace()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        runLog.clear();
        QVERIFY(!ReadDataBackCasEtaZav(2, 125));
        QStringList lines = runLog.lines();
        // The capture may begin with a start line of its own, which is not part of the trace.
        if (!lines.isEmpty() && lines.first().endsWith(QStringLiteral(" START")))
            lines.removeFirst();
        QStringList steps;
        for (const QString &line : std::as_const(lines)) {
            const qsizetype at = line.indexOf(QStringLiteral("ReadDataBackCasEtaZav( "));
            // 23 is the length of the text searched for, so what remains is the part after the
            // opening bracket and its blank.
            if (at >= 0) steps << line.mid(at + 23);
        }
        QCOMPARE(steps, QStringList({"1 2 125", "2", "3", "5", "6"}));
    }

    // ---- E-card checks

    void cardUseIsConfirmed_data()
    {
        // Uses are numbered 0 to 9. With n uses taken the next one offered is n, so nine taken
        // uses still leave use 9, while ten leave nothing to offer.
        EventStore::addModeColumn();
        QTest::addColumn<int>("taken"); // uses 0..taken-1 held by other runs
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("boxes");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "free card") << 0 << int(mrNone) << true << 0 << 0;
            EventStore::modeRow(name, mode, "one use, yes") << 1 << int(mrYes) << true << 1 << 1;
            EventStore::modeRow(name, mode, "one use, no") << 1 << int(mrNo) << false << 1 << 1;
            // Closing the box counts as a no. As in the row before, the use that was offered is
            // still returned although it was not accepted.
            EventStore::modeRow(name, mode, "one use, box closed")
                << 1 << int(mrCancel) << false << 1 << 1;
            EventStore::modeRow(name, mode, "nine uses, yes") << 9 << int(mrYes) << true << 9 << 1;
            EventStore::modeRow(name, mode, "all ten uses") << 10 << int(mrYes) << false << 0 << 1;
        }
    }
    // Asks about a card that other runs already hold, while the caller is in the middle of editing
    // a run. Besides the answer, it checks that the search leaves the caller's buffers and
    // positions untouched.
    void cardUseIsConfirmed()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, taken);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(int, use);
        QFETCH(int, boxes);
        QVERIFY(event.open(mode, 1));
        // Competitors 10, 11 and so on hold the uses from 0 up. Competitor 10 with use 0 is the
        // one named in the question.
        for (int i = 0; i < taken; ++i)
            runWithCard(1, 10 + i, 300300, i);
        const int person = EventStore::addPerson(QStringLiteral("Caller"));
        const int own = EventStore::addRun(1, 0, 0, person);
        QVERIFY(LoadCompetitor(person, true));
        // Changed in the buffer alone. The check has to look through other runs, and reloading the
        // caller's run from the store afterwards would lose this text.
        RunBuf.StartNo = QStringLiteral("edited"); // not written yet

        ScriptedDialogs ui;
        ui.answers = {TModalResult(answer)};
        int cardUse = -1;
        QCOMPARE(ConfirmCardUse(1, 300300, cardUse), accepted);
        QCOMPARE(cardUse, use);
        QCOMPARE(ui.boxes.size(), boxes);
        if (boxes > 0) {
            QCOMPARE(ui.boxes[0].type, mtWarning);
            QVERIFY(ui.boxes[0].message.contains(QStringLiteral("300300")));
        }
        // With all ten uses taken there is nothing to accept, so the box informs and offers just
        // OK; otherwise it asks yes or no.
        if (taken == 10) {
            QCOMPARE(ui.boxes[0].buttons, TMsgDlgButtons(mbOK));
        } else if (taken > 0) {
            QCOMPARE(ui.boxes[0].buttons, mbYesNo);
            QCOMPARE(ui.boxes[0].message,
                QStringLiteral("Competitor ID 10 uses e-card 300300 . Accept it?"));
        }
        // The caller's run is where it was, with its edits, and its position too.
        QCOMPARE(GetBufferId(rkRun), own);
        QCOMPARE(RunBuf.StartNo, QStringLiteral("edited"));
        QCOMPARE(GetBufferId(rkPerson), person);
        // Writes without loading the run again. Reading it back by its id then proves that the
        // store still stood on the caller's run and not on one visited by the search.
        WriteCurrentRecord(rkRun);
        QVERIFY(ReadRecordById(rkRun, own));
        QCOMPARE(RunBuf.StartNo, QStringLiteral("edited"));
    }

    // In an event with several stages the question also names the stage; the single-stage event of
    // the test before leaves it out.
    void cardUseQuestionNamesTheStage()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 3));
        runWithCard(2, 44, 700, 0);
        ScriptedDialogs ui;
        ui.answers = {mrYes};
        int cardUse = -1;
        QVERIFY(ConfirmCardUse(2, 700, cardUse));
        QCOMPARE(cardUse, 1);
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].message,
            QStringLiteral("Competitor ID 44 uses e-card 700 in the stage no.2. Accept it?"));
        // No card: nothing to check.
        QVERIFY(ConfirmCardUse(2, 0, cardUse));
        QCOMPARE(cardUse, 0);
        QCOMPARE(ui.boxes.size(), 1);
    }

    // Follows one card through all that can be shown for it, in order: the question about its use,
    // the black list warning and the firmware notice. Boxes and notices add up in the same object,
    // so the counts below are running totals.
    void cardUseReportsBlackListAndFirmware()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        QVERIFY(event.copyFixture(
            QStringLiteral("cards/BlackList.txt"), event.dataFolder(), "BlackList.txt"));
        // The folder is deleted when this object goes out of scope at the end of the test, and
        // cleanup() clears SettingsFolder after that.
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        runWithCard(1, 44, 2004567, 0);
        SetCardFirmwareNotice(&WarnCardNeedsNewFirmware);
        ScriptedDialogs ui;
        // Answers are used up in the order the boxes appear: yes to the question about the use,
        // then OK to the black list warning.
        ui.answers = {mrYes, mrOk};
        int cardUse = -1;
        QVERIFY(ConfirmCardUse(1, 2004567, cardUse));
        QCOMPARE(ui.boxes.size(), 2);
        QVERIFY(ui.boxes[1].message.contains(QStringLiteral("BlackList")));
        QCOMPARE(ui.notices, QStringList({"SI-card 2004567 requires new SI stations firmware 5"}));

        // A listed card that is refused is still reported; no firmware notice then.
        ui.answers = {mrNo};
        QVERIFY(!ConfirmCardUse(1, 2004567, cardUse));
        // The refused question and the black list warning make two more boxes.
        QCOMPARE(ui.boxes.size(), 4);
        QCOMPARE(ui.notices.size(), 1);
        // Below a million nothing is noticed.
        QVERIFY(ConfirmCardUse(1, 999999, cardUse));
        QCOMPARE(ui.notices.size(), 1);

        // An entry confirms its card for each stage in turn: the notice comes once.
        QVERIFY(ConfirmCardUse(1, 2001234, cardUse));
        QVERIFY(ConfirmCardUse(2, 2001234, cardUse));
        QCOMPARE(ui.notices,
            QStringList({"SI-card 2004567 requires new SI stations firmware 5",
                "SI-card 2001234 requires new SI stations firmware 5"}));
        // The notice is held back per card number, so the next card gets one of its own.
        QVERIFY(ConfirmCardUse(1, 2001235, cardUse));
        QCOMPARE(ui.notices.size(), 3);
    }

    void blackList_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("fixture");
        const QString saved = QStringLiteral("cards/BlackList.txt");
        // Each line that names the card brings its own warning, but a single note is returned, the
        // one from the last line.
        QTest::newRow("two lines, the last note")
            << 123456 << true << "stolen 2019-05-04" << 2 << saved;
        QTest::newRow("one line") << 2004567 << true << "not paid back" << 1 << saved;
        QTest::newRow("number in blanks") << 77 << true << "spare card" << 1 << saved;
        QTest::newRow("not listed") << 123457 << false << "" << 0 << saved;
        // Card 0 stands for no card and must not match anything in the file.
        QTest::newRow("no card") << 0 << false << "" << 0 << saved;
        // The same list saved with CR alone: each line is its own entry.
        QTest::newRow("lines ending in CR alone")
            << 123456 << true << "stolen 2019-05-04" << 2
            << QStringLiteral("damaged/blacklist-cr-only.txt");
    }
    // The list is read from the event's data folder. The person loaded beforehand must still be in
    // the buffer after the warnings.
    void blackList()
    {
        QFETCH(int, card);
        QFETCH(bool, listed);
        QFETCH(QString, note);
        QFETCH(int, warnings);
        QFETCH(QString, fixture);
        QVERIFY(event.open(StoreMode::OwnFiles));
        // Saved in capitals here and in mixed case in the test above, so the file is found in
        // either spelling.
        QVERIFY(event.copyFixture(fixture, event.dataFolder(), "BLACKLIST.TXT"));
        const int person = EventStore::addPerson(QStringLiteral("Holder"));
        EventStore::addRun(1, 0, 0, person);
        QVERIFY(LoadCompetitor(person, true));

        ScriptedDialogs ui;
        // The old text must not survive: a card that is not listed has to leave the note empty.
        QString found = QStringLiteral("old");
        QCOMPARE(CheckBlackList(card, true, found), listed);
        QCOMPARE(found, note);
        QCOMPARE(ui.boxes.size(), warnings);
        for (const auto &box : std::as_const(ui.boxes)) {
            QCOMPARE(box.type, mtWarning);
            QCOMPARE(box.buttons, TMsgDlgButtons(mbOK));
        }
        // The warning quotes the line with its spacing as it stands in the file.
        if (card == 123456) {
            QCOMPARE(ui.boxes[0].message,
                QStringLiteral(
                    "Card no. 123456    ztracen na štafetě is written on the BlackList!"));
        }
        QCOMPARE(PersonBuf.Header.Id, person);
        // Without the show flag nothing is shown.
        QCOMPARE(CheckBlackList(card, false, found), listed);
        QCOMPARE(ui.boxes.size(), warnings);
    }

    // Without the files no card is listed or rented. This is no error, so nothing fails, and the
    // note is still emptied.
    void missingCardListsListNothing()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        QString note = QStringLiteral("old");
        QVERIFY(!CheckBlackList(123456, true, note));
        QVERIFY(note.isEmpty());
        QVERIFY(!IsRentalCard(500123));
    }

    void rentalCards_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<bool>("rented");
        QTest::newRow("with a note") << 500123 << true;
        QTest::newRow("number in blanks") << 8001234 << true;
        QTest::newRow("number alone") << 500124 << true;
        // A line that cannot be read as a card number is passed over, without spoiling the other
        // entries.
        QTest::newRow("damaged line") << 500125 << false;
        QTest::newRow("not listed") << 500126 << false;
        // An empty line must not be read as card 0, or a run without a card would count as having
        // a rented one.
        QTest::newRow("no card, though an empty line") << 0 << false;
    }
    void rentalCards()
    {
        QFETCH(int, card);
        QFETCH(bool, rented);
        QVERIFY(event.open(StoreMode::OwnFiles));
        QVERIFY(event.copyFixture(
            QStringLiteral("cards/rental_cards.txt"), event.dataFolder(), "Rental_Cards.TXT"));
        // The name comes back in the spelling the file has on disk, not in a fixed one.
        QCOMPARE(RentalCardsFileName(), event.dataFolder() + QStringLiteral("/Rental_Cards.TXT"));
        QCOMPARE(IsRentalCard(card), rented);
    }

    // The one split of a person's name behind the IOF export and the person archive: the last
    // name is the word after the last blank, whatever order the user typed; blanks around the
    // name do not make an empty last name.
    void nameSplitsAfterTheLastBlank_data()
    {
        // The first part keeps the blanks that follow it, so both parts joined give the name back
        // without its outer blanks: "Eva  " and "Malá" make "Eva  Malá". A single word is all last
        // name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const char *rows[][4] = {{"first last", "Jan Novák", "Jan ", "Novák"},
            {"typed last first", "Hájková Anežka", "Hájková ", "Anežka"},
            {"two first names", "Jan Karel Novák", "Jan Karel ", "Novák"},
            {"one word", "Madonna", "", "Madonna"},
            {"blanks around", " Eva  Malá ", "Eva  ", "Malá"}, {"empty", "", "", ""}};
        // The names are plain char literals with accented letters, so they are converted from
        // UTF-8 explicitly.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2])
                                  << QString::fromUtf8(row[3]);
    }
    void nameSplitsAfterTheLastBlank()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const TPersonNameParts parts = SplitPersonName(name);
        QCOMPARE(parts.First, first);
        QCOMPARE(parts.Last, last);
    }
};

// Runs without a GUI application, with ScriptedDialogs answering in place of real boxes. The moc
// output is included below because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestCompetitors)
#include "tst_competitors.moc"
