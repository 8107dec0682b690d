/*
 * Checks how runners are spread over the classes of a class group for semifinals, ranking classes
 * and finals. The helpers build classes and competitors through the global record buffers, linesOf
 * turns competitor ids into the lines that AssignClassesForFinals takes, and runOf reads back the
 * run it changed. Both linesOf and runOf use CurrentStage, so openEvent must come before them; it
 * also seeds the random draw so that results repeat. TClassGroup, which hands out the places, is
 * tested by itself first.
 */
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Times.h"
#include "entries/FinalsAssign.h"
#include "entries/Protocol.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <functional>

namespace {

// A class of class group `group` at `order`, advancing `advance` in every stage.
int32_t addGroupClass(const QString &name, int group, int order, int advance)
{
    // ClassBuf is shared, so it is reset first; otherwise fields not set here would carry over
    // from the class handled before.
    InitClassBuffer();
    ClassBuf.Name = name;
    ClassBuf.ClassGroup = uint8_t(group);
    ClassBuf.OrderInGroup = uint8_t(order);
    // Stage arrays are indexed from 1. First start 10 and interval 1 put the first runner drawn at
    // 10.0 and the second at 11.0, times the finals test relies on.
    for (int s = 1; s <= MaxStages; ++s) {
        ClassBuf.AdvanceCount[s] = uint8_t(advance);
        ClassBuf.FirstStart[s] = 10;
        ClassBuf.StartInterval[s] = 1;
    }
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

int32_t addCompetitor(const QString &name, int ranking, int classId,
    const std::function<void(TRunRecord &)> &edit = {}, int stage = 1)
{
    // The person is stored first, then loaded again to add the ranking, because the run needs the
    // id. A ranking of 0 means unranked.
    const int32_t id = EventStore::addPerson(name);
    GetRecordById(rkPerson, id);
    PersonBuf.Ranking = uint16_t(ranking);
    WriteCurrentRecord(rkPerson);
    EventStore::addRun(stage, 0, 0, id, classId, [&](TRunRecord &r) {
        // Cleared before edit runs, so a request set by the caller's edit wins.
        r.RankReq = 0;
        if (edit) edit(r);
    });
    return id;
}

TClassLines linesOf(const QList<int32_t> &ids)
{
    // The lines keep the order of ids, and each key points to the run in the current stage. The
    // class name is the same on every line, whatever class the run is in.
    TClassLines lines;
    for (int32_t id : ids)
        lines.append({QStringLiteral("H21"), 0, TCasy::MakeKey(CurrentStage, 0, id, 0)});
    return lines;
}

TRunRecord runOf(int32_t id)
{
    // Returns a copy, so a later lookup that refills RunBuf does not change a result already
    // taken.
    FindRun(CurrentStage, 0, 0, id);
    return RunBuf;
}

// Stands in as the protocol display for as long as it lives: the constructor registers it and the
// destructor clears the registration, so no pointer to a dead object stays behind. It keeps the
// captions and drops the lines.
class RecordingProtocol : public TProtocolUi
{
public:
    RecordingProtocol() { SetProtocolUi(this); }
    ~RecordingProtocol() override { SetProtocolUi(nullptr); }
    QStringList captions;
    void ShowProtocol(const QStringList &, const QString &caption) override
    {
        captions.append(caption);
    }
};

} // namespace

class TestFinalsAssign : public QObject
{
    Q_OBJECT

    EventStore event;

    void openEvent(int stage)
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        CurrentStage = stage;
        SeedDrawRandom(1);
    }

private Q_SLOTS:
    void cleanup()
    {
        event.close();
        // CurrentStage is a global that closing the event is not relied on to reset; a test that
        // ran in stage 2 would otherwise pass its stage on.
        CurrentStage = 1;
    }

    // The group's classes in order; the next free place runs down the list and overflows into
    // the last class.
    void groupHandsOutPlaces()
    {
        // Each entry gives order, class id, advance count and places already assigned. Two classes
        // share order 1; given as 9 then 3, they come out as 3 then 9. Positions count from 1.
        TClassGroup group({{2, 7, 5, 0}, {1, 9, 5, 0}, {1, 3, 2, 0}});
        QCOMPARE(group.Count(), 3);
        QCOMPARE(group.At(1).ClassId, 3);
        QCOMPARE(group.At(2).ClassId, 9);
        QCOMPARE(group.ClassOfOrder(2), 7);
        QCOMPARE(group.PositionOfOrder(1), 1);
        // An order that no class has: the last class.
        QCOMPARE(group.PositionOfOrder(5), 3);
        // Class 3 has 2 places, class 9 has 5 and class 7 has 5, which makes 12. Calls 13 and 14
        // find the group full and still go to position 3, so its Assigned reaches 7, past its
        // count of 5.
        QList<int> positions;
        for (int i = 0; i < 14; ++i)
            positions << group.NextFreePosition(1);
        QCOMPARE(positions, QList<int>({1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3}));
        QCOMPARE(group.At(3).Assigned, 7);
        // A search from position 2 finds that class full as well and moves on to the last.
        QCOMPARE(group.NextFreePosition(2), 3);
    }

    // Semifinals: ranks 1..7 dealt over three classes in turn.
    void semifinalsDealInTurn()
    {
        openEvent(1);
        const int32_t source = addGroupClass(QStringLiteral("H21"), 0, 0, 0);
        const QList<int32_t> classes {addGroupClass(QStringLiteral("H21-A"), 1, 1, 10),
            addGroupClass(QStringLiteral("H21-B"), 1, 2, 10),
            addGroupClass(QStringLiteral("H21-C"), 1, 3, 10)};
        // Indexed by rank, so slot 0 stays unused and mid(1) drops it. Adding the runners out of
        // rank order keeps their ids from following the ranking.
        QList<int32_t> byRank(8);
        for (int rank : {5, 2, 7, 1, 4, 6, 3})
            byRank[rank] = addCompetitor(QStringLiteral("R%1").arg(rank), rank, source);
        QVERIFY(AssignClassesForFinals(linesOf(byRank.mid(1)), fmSemifinal, 1, false, 1));
        // Also indexed by rank, with a dummy at 0. The deal restarts at the first class and does
        // not turn back: rank 3 goes to C, rank 4 to A, rank 7 to A again.
        const QList<int> expected {0, 0, 1, 2, 0, 1, 2, 0};
        for (int rank = 1; rank <= 7; ++rank) {
            QCOMPARE(int(runOf(byRank[rank]).Id_Categ), int(classes[expected[rank]]));
            QVERIFY(runOf(byRank[rank]).Run);
        }
    }

    // A ranked runner, however far down, is dealt before an unranked one of the best licence.
    void semifinalsDealRankedBeforeUnranked()
    {
        openEvent(1);
        const int32_t source = addGroupClass(QStringLiteral("H21"), 0, 0, 0);
        const QList<int32_t> classes {addGroupClass(QStringLiteral("H21-A"), 1, 1, 10),
            addGroupClass(QStringLiteral("H21-B"), 1, 2, 10)};
        const int32_t first = addCompetitor(QStringLiteral("R1"), 1, source);
        const int32_t unranked = addCompetitor(QStringLiteral("E"), 0, source);
        GetRecordById(rkPerson, unranked);
        PersonBuf.Lic = LicLetterToNumber(QStringLiteral("E"));
        WriteCurrentRecord(rkPerson);
        const int32_t far = addCompetitor(QStringLiteral("R120"), 120, source);
        // Many seeds, so that the order cannot pass by a lucky draw. The unranked runner is listed
        // first and is still dealt third: rank 1 to A, rank 120 to B, then back to A.
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            SeedDrawRandom(seed);
            QVERIFY(AssignClassesForFinals(linesOf({unranked, far, first}), fmSemifinal, 1, false, 1));
            QCOMPARE(int(runOf(first).Id_Categ), int(classes[0]));
            QCOMPARE(int(runOf(far).Id_Categ), int(classes[1]));
            QCOMPARE(int(runOf(unranked).Id_Categ), int(classes[0]));
        }
    }

    // Ranking classes fill up to their advance counts; a wild card takes no place, a request
    // skips the classes before it.
    void rankingClassesFillUp_data()
    {
        QTest::addColumn<int>("classes");
        QTest::addColumn<QList<int>>("wildCards");
        QTest::addColumn<QList<int>>("requests");
        QTest::addColumn<QList<int>>("expected"); // order of the class of rank 1, 2, ...
        // Each class advances 5: ranks 1 to 5 fill the first, 6 to 10 the second, and rank 11
        // overflows into the last.
        QTest::newRow("the 11th goes to the last class")
            << 2 << QList<int>() << QList<int>() << QList<int>({1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
        // Rank 1 is put in class 2 without using a place, so ranks 7 to 11 still get all 5 there.
        QTest::newRow("a wild card takes no place")
            << 3 << QList<int>({2}) << QList<int>()
            << QList<int>({2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
        // Here rank 1 does use a place in class 2. That leaves 4, for ranks 7 to 10, and rank 11
        // moves on to class 3.
        QTest::newRow("a request skips a class with room")
            << 3 << QList<int>() << QList<int>({2})
            << QList<int>({2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3});
    }
    void rankingClassesFillUp()
    {
        QFETCH(int, classes);
        QFETCH(QList<int>, wildCards);
        QFETCH(QList<int>, requests);
        QFETCH(QList<int>, expected);
        openEvent(1);
        const int32_t source = addGroupClass(QStringLiteral("H21"), 0, 0, 0);
        QList<int32_t> group;
        for (int order = 1; order <= classes; ++order)
            group << addGroupClass(QStringLiteral("R%1").arg(order), 4, order, 5);
        QList<int32_t> ids;
        for (int rank = 1; rank <= expected.size(); ++rank) {
            ids << addCompetitor(QStringLiteral("C%1").arg(rank), rank, source, [&](TRunRecord &r) {
                // value() gives 0 past the end of the list, so a row names just the leading ranks
                // that have a wild card or request.
                r.WildCard = uint8_t(wildCards.value(rank - 1));
                r.RankReq = uint8_t(requests.value(rank - 1));
            });
        }
        QVERIFY(AssignClassesForFinals(linesOf(ids), fmRanking, 4, false, 1));
        // Expected orders count from 1 and the list from 0, hence the minus 1.
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(int(runOf(ids[i]).Id_Categ), int(group[expected[i] - 1]));
    }

    // Finals by the place in the semifinal: better places start later, the semifinals apart by
    // their order; no qualifying place, no start.
    void finalsTakeThePreviousPlace()
    {
        openEvent(2);
        RecordingProtocol protocol;
        const int32_t semi1 = addGroupClass(QStringLiteral("SF1"), 1, 1, 0);
        const int32_t semi2 = addGroupClass(QStringLiteral("SF2"), 1, 2, 0);
        const int32_t finalA = addGroupClass(QStringLiteral("FA"), 2, 1, 10);
        const int32_t finalB = addGroupClass(QStringLiteral("FB"), 2, 2, 20);
        // The inner lambda copies place, since it runs after the outer one has returned.
        const auto placed = [](int place) { return [place](TRunRecord &r) { r.Place = place; }; };
        const int32_t twelfth = addCompetitor(QStringLiteral("Twelfth"), 0, semi1, placed(12));
        const int32_t third2 = addCompetitor(QStringLiteral("Third SF2"), 0, semi2, placed(3));
        const int32_t third1 = addCompetitor(QStringLiteral("Third SF1"), 0, semi1, placed(3));
        const int32_t out = addCompetitor(QStringLiteral("Out"), 0, semi1, placed(25));
        const int32_t status = addCompetitor(QStringLiteral("Status"), 0, semi2, placed(32000));
        // Every stage 2 run is put in SF1, even for runners from SF2. The semifinal's order can
        // therefore come right for them only from the stage 1 run.
        const QList<int32_t> ids {twelfth, third2, third1, out, status};
        for (int32_t id : ids)
            EventStore::addRun(2, 0, 0, id, semi1);
        // Has a run in stage 2 but none in stage 1, so there is no previous place to go by.
        const int32_t newcomer = addCompetitor(QStringLiteral("Newcomer"), 0, semi1, {}, 2);

        QVERIFY(AssignClassesForFinals(
            linesOf(ids + QList<int32_t>({newcomer})), fmFinal, 2, false, 1));
        // Place 12 is past the 10 of FA but within the 20 of FB. Place 25 is past both, so the
        // counts act as limits on the place and are not added up.
        QCOMPARE(int(runOf(twelfth).Id_Categ), int(finalB));
        // The expected numbers fit the semifinal's order plus 4 for each place ahead of the
        // final's limit: (20 - 12) * 4 = 32 here, (10 - 3) * 4 = 28 for the thirds. A better place
        // gives a higher number and a later start.
        QCOMPARE(runOf(twelfth).StartSeq, 1 + 32);
        QCOMPARE(int(runOf(third1).Id_Categ), int(finalA));
        QCOMPARE(runOf(third1).StartSeq, 1 + 28);
        QCOMPARE(runOf(third2).StartSeq, 2 + 28);
        // Those who do not qualify keep a run, but it is marked as not running, placed in the
        // first final and left without a start time.
        for (int32_t id : {out, status, newcomer}) {
            QVERIFY(!runOf(id).Run);
            QCOMPARE(int(runOf(id).Id_Categ), int(finalA));
            QCOMPARE(runOf(id).StartTime, NoTime);
        }
        // Drawn by start sequence.
        ReadRecordById(rkClass, finalA);
        QCOMPARE(int(ClassBuf.DrawMethod[2]), 2);
        // In FA, sequence 29 takes the first start and 30 the next, a minute later. The twelfth is
        // alone in FB and so gets its first start.
        QCOMPARE(PackedToMinSec(runOf(third1).StartTime), 10.0);
        QCOMPARE(PackedToMinSec(runOf(third2).StartTime), 11.0);
        QCOMPARE(PackedToMinSec(runOf(twelfth).StartTime), 10.0);
        QCOMPARE(protocol.captions,
            QStringList(
                {QStringLiteral("Protokol - Time drawing, competitors from the same club")}));
    }

    void refusedBeforeAnyRunChanges_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("message");
        QTest::newRow("no class in the group")
            << 1 << int(fmRanking) << 9 << "No class of class group 9 runs in this stage.";
        // Group 3 does have a class, but the test limits it to stage 1 through StageSet, so in
        // stage 2 it counts as absent.
        QTest::newRow("group classes not in this stage")
            << 2 << int(fmRanking) << 3 << "No class of class group 3 runs in this stage.";
        QTest::newRow("final in stage 1")
            << 1 << int(fmFinal) << 3 << "Final must be at least 2.stage";
    }
    void refusedBeforeAnyRunChanges()
    {
        QFETCH(int, stage);
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(QString, message);
        openEvent(stage);
        ScriptedDialogs dialogs;
        const int32_t source = addGroupClass(QStringLiteral("H21"), 0, 0, 0);
        const int32_t target = addGroupClass(QStringLiteral("H21-A"), 3, 1, 5);
        QVERIFY(GetRecordById(rkClass, target));
        // Bit 0 stands for stage 1. The record is loaded just before, so that writing it back
        // keeps the other fields.
        ClassBuf.StageSet = 1;
        WriteCurrentRecord(rkClass);
        const int32_t id = addCompetitor(QStringLiteral("R"), 1, source, {}, stage);
        QVERIFY(!AssignClassesForFinals(linesOf({id}), mode, group, false, 1));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, message);
        QCOMPARE(int(runOf(id).Id_Categ), int(source));
    }
};

QTEST_GUILESS_MAIN(TestFinalsAssign)
#include "tst_finalsassign.moc"
