/*
 * Exercises the start draw end to end: sort keys, start times and numbers, vacant places, club
 * separation and start groups. Tests build classes and runs in an EventStore, collect a class's
 * runs with linesOf, pass the lines to the draw, and then compare both the returned lines and the
 * stored records. Records are reached through shared buffers such as ClassBuf, RunBuf and
 * PersonBuf, so the helpers return copies before another read replaces the contents. CurrentStage
 * and the seed of the draw are global too: openEvent sets both, and a test for stage 2 must switch
 * the stage before it collects lines.
 */
#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/Times.h"
#include "entries/StartDraw.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <cmath>
#include <functional>

namespace {

using ClassEdit = std::function<void(TClassRecord &)>;
using RunEdit = std::function<void(TRunRecord &)>;

// A class of `method` in every stage, first start 10.00 and interval 1.00.
int32_t addDrawClass(const QString &name, int method, const ClassEdit &edit = {})
{
    // The shared buffer is reset first so that nothing from an earlier class leaks into this one.
    InitClassBuffer();
    ClassBuf.Name = name;
    for (int s = 1; s <= MaxStages; ++s) {
        ClassBuf.DrawMethod[s] = uint8_t(method);
        ClassBuf.FirstStart[s] = 10;
        ClassBuf.StartInterval[s] = 1;
    }
    // The edit runs after the defaults and before the append, so a test can override any field for
    // any stage, and the override is part of the stored record.
    if (edit) edit(ClassBuf);
    // A failed append gives -1 instead of an id.
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// A competitor with an individual run in `stage`.
int32_t addRunner(
    const QString &name, int clubId, int classId, const RunEdit &edit = {}, int stage = 1)
{
    const int32_t id = EventStore::addPerson(name, clubId);
    // Team 0 and leg 0 mark the run as individual, which is what linesOf later selects on.
    EventStore::addRun(stage, 0, 0, id, classId, [&](TRunRecord &r) {
        if (edit) edit(r);
    });
    return id;
}

void addRun(int stage, int32_t personId, int classId, const RunEdit &edit)
{
    // For a person who exists already, usually to give them a run in a second stage. An empty edit
    // is allowed: the wrapper tests it before calling, so passing {} leaves the run with its
    // defaults.
    EventStore::addRun(stage, 0, 0, personId, classId, [&](TRunRecord &r) {
        if (edit) edit(r);
    });
}

void setLicence(int32_t personId, int lic)
{
    // The record has to be loaded before the change, because the write stores the whole buffer and
    // not just the licence.
    QVERIFY(GetRecordById(rkPerson, personId));
    PersonBuf.Lic = lic;
    WriteCurrentRecord(rkPerson);
}

// The class's lines as the competitors window hands them over: its individual runs of the
// current stage.
TClassLines linesOf(int32_t classId)
{
    TClassLines lines;
    // Returning false lets the walk go on to the next run, so the whole stage is visited and runs
    // of other classes or of teams are merely skipped.
    WalkStageRuns(CurrentStage, [&] {
        if (RunBuf.Id_Categ == classId && RunBuf.Id_Team == 0) {
            // The line starts with key 0; the draw fills it in. The run key is built from stage,
            // team, person and leg, and identifies the run without holding its record.
            lines.append(
                {ClassNameById(classId), 0, TCasy::MakeKey(CurrentStage, 0, RunBuf.Id_Comp, 0)});
        }
        return false;
    });
    return lines;
}

int32_t personOf(const TClassLine &line)
{
    // The person id sits in the last five decimal digits of the run key, so this works for ids
    // below 100000.
    return int32_t(line.RunKey % 100000);
}

QList<int32_t> order(const TClassLines &lines)
{
    QList<int32_t> ids;
    for (const TClassLine &line : lines)
        ids.append(personOf(line));
    return ids;
}

// The default argument is evaluated at each call, so after CurrentStage has been set to 2 the same
// call reads the run of stage 2. The record is returned by value and stays valid when RunBuf is
// loaded again.
TRunRecord runOf(int32_t personId, int stage = CurrentStage)
{
    FindRun(stage, 0, 0, personId);
    return RunBuf;
}

double startOf(int32_t personId)
{
    // The result is in minutes with the seconds as decimals: 22.30 means 22 minutes 30 seconds,
    // not 22.3 minutes.
    return PackedToMinSec(runOf(personId).StartTime);
}

double keyOf(const TClassLines &lines, int32_t personId)
{
    for (const TClassLine &line : lines) {
        if (personOf(line) == personId) return line.Key;
    }
    // No key expected by these tests is negative, so a person missing from the lines makes the
    // comparison fail.
    return -1;
}

TClassRecord classRecord(int32_t id)
{
    // Reads the record again by its id, so the caller sees what the draw stored and not what the
    // buffer happened to hold.
    ReadRecordById(rkClass, id);
    return ClassBuf;
}

void draw(TClassLines &lines, QStringList &protocol, bool separate = true, int rounds = 1,
    bool startNumbers = true)
{
    // Draws as for the competitors page, not the teams page. Note the order of the arguments: this
    // helper takes separate before rounds, DrawClass takes them the other way round.
    DrawClass(lines, false, rounds, separate, protocol, startNumbers);
}

} // namespace

class TestStartDraw : public QObject
{
    Q_OBJECT

    EventStore event;

    void openEvent(StoreMode mode = StoreMode::OwnFiles, int stages = 2)
    {
        QVERIFY(event.open(mode, stages));
        // linesOf and the default of runOf depend on the current stage, so it is set before a test
        // creates or reads anything.
        CurrentStage = 1;
        // A fixed seed makes a draw repeat exactly from run to run; tests that need other seeds
        // set them afterwards.
        SeedDrawRandom(20240501);
    }

private Q_SLOTS:
    void cleanup()
    {
        event.close();
        // The stage is global and would otherwise stay at 2 for the next test after one that
        // switched it.
        CurrentStage = 1;
    }

    // A draw that sets start numbers asks first when a class to draw numbers from 0, which
    // would leave every number 0; classes numbered from 1 or more draw without a question.
    void firstStartNumberZeroIsAsked()
    {
        openEvent();
        addDrawClass(QStringLiteral("H21"), 5, [](TClassRecord &c) { c.FirstStartNo[1] = 0; });
        addDrawClass(QStringLiteral("D21"), 5, [](TClassRecord &c) { c.FirstStartNo[1] = 101; });
        addDrawClass(QStringLiteral("H35"), 5, [](TClassRecord &c) { c.FirstStartNo[1] = 0; });
        ScriptedDialogs dialogs;
        // The answers are used up in order: No for the question about all classes, Yes for the one
        // about H35 alone.
        dialogs.answers = {mrNo, mrYes};
        // An empty name asks about every class in one box. H21 and H35 both number from 0 and are
        // listed together, while D21 starts at 101 and is left out.
        QVERIFY(!ConfirmFirstStartNumbers(QString()));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("The first start number is 0 (H21, H35): the start numbers stay 0. "
                           "Draw anyway?"));
        QVERIFY(ConfirmFirstStartNumbers(QStringLiteral("H35")));
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes.last().message.contains(QStringLiteral("(H35)")));
        // No question is expected here, so the call returns true and the number of boxes stays at
        // 2.
        QVERIFY(ConfirmFirstStartNumbers(QStringLiteral("D21")));
        QCOMPARE(dialogs.boxes.size(), 2);
    }

    // ---- Keys

    // Members of one club are spread evenly over the range from a phase of their own; a club's
    // only member gets a key anywhere in the range.
    void clubMembersSpreadOverTheRange()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 1);
        const int32_t clubA = EventStore::addClub(QStringLiteral("AAA"));
        const int32_t clubB = EventStore::addClub(QStringLiteral("BBB"));
        const int32_t clubC = EventStore::addClub(QStringLiteral("CCC"));
        QList<int32_t> members;
        for (int i = 0; i < 3; ++i)
            members << addRunner(QStringLiteral("A%1").arg(i), clubA, cls);
        const int32_t single = addRunner(QStringLiteral("B"), clubB, cls);
        addRunner(QStringLiteral("C1"), clubC, cls);
        addRunner(QStringLiteral("C2"), clubC, cls);
        // Far more clubs than a fixed table of 200 would take.
        for (int i = 0; i < 250; ++i) {
            const int32_t club = EventStore::addClub(QStringLiteral("X%1").arg(i));
            addRunner(QStringLiteral("X%1").arg(i), club, cls);
        }

        TClassLines lines = linesOf(cls);
        DrawClassKeys(lines, false);
        // 3 of club A, 1 of B, 2 of C and 250 clubs with one runner make 256 lines; none may be
        // lost.
        QCOMPARE(lines.size(), 256);
        QList<double> keys;
        for (int32_t id : members)
            keys << keyOf(lines, id);
        std::sort(keys.begin(), keys.end());
        // Three members divide the range of 700 into steps of 233.33. The first key is the club's
        // phase and must lie within the first step, otherwise the third would run past the end of
        // the range.
        QVERIFY(keys[0] >= 0 && keys[0] < 700.0 / 3);
        // A small tolerance is needed because the keys are rounded to 4 decimals, while 700 / 3
        // has no finite decimal form.
        QVERIFY(std::abs(keys[1] - (keys[0] + 700.0 / 3)) < 1e-3);
        QVERIFY(std::abs(keys[2] - (keys[0] + 1400.0 / 3)) < 1e-3);
        // Written with 4 decimals.
        QCOMPARE(std::round(keys[0] * 1e4) / 1e4, keys[0]);

        const double alone = keyOf(lines, single);
        QVERIFY(alone >= 0 && alone < 700);
        QCOMPARE(std::round(alone * 1e4) / 1e4, alone);
        // The lines come back in key order.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines[i - 1].Key <= lines[i].Key);
    }

    // Over many seeds, runners alone in their club take their fair share of both ends of the
    // class, and clubmates meet no more often than the even spread of clubs gives.
    void separatedDrawIsFair_data()
    {
        QTest::addColumn<QList<int>>("clubSizes");
        QTest::addColumn<double>("neighbourBound");
        QTest::addColumn<int>("seeds");
        // The bounds are what the draw gave before runners alone were spread fairly: no
        // clubmates side by side where an order without them exists, the last pair included.
        QTest::newRow("4-3-2-1-1-1") << QList<int>({4, 3, 2, 1, 1, 1}) << 0.0 << 3000;
        QTest::newRow("40 runners")
            << QList<int>({4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
            << 0.0 << 400;
        // With no runner alone in a club, the fair share and both measured shares are 0, so this
        // row tests nothing but the neighbours.
        QTest::newRow("five clubs of 2") << QList<int>({2, 2, 2, 2, 2}) << 0.0 << 400;
    }
    void separatedDrawIsFair()
    {
        QFETCH(QList<int>, clubSizes);
        QFETCH(double, neighbourBound);
        QFETCH(int, seeds);
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 1);
        QHash<int32_t, int32_t> clubOf;
        QSet<int32_t> alone;
        for (int c = 0; c < clubSizes.size(); ++c) {
            const int32_t club = EventStore::addClub(QStringLiteral("C%1").arg(c));
            for (int i = 0; i < clubSizes[c]; ++i) {
                const int32_t id = addRunner(QStringLiteral("R%1-%2").arg(c).arg(i), club, cls);
                clubOf.insert(id, club);
                if (clubSizes[c] == 1) alone.insert(id);
            }
        }
        // The first three and the last three places count as the ends. A single place would give
        // too few samples for a stable share.
        const int ends = 3;
        int first = 0;
        int last = 0;
        int neighbours = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            // Seeding inside the loop ties each draw to its own seed, so a failing total can be
            // reproduced.
            SeedDrawRandom(uint64_t(seed));
            // As "Draw class" draws: the keys, then one round of separating the clubs.
            TClassLines lines = linesOf(cls);
            QStringList protocol;
            draw(lines, protocol);
            const QList<int32_t> ids = order(lines);
            QCOMPARE(ids.size(), clubOf.size());
            for (int i = 0; i < ends; ++i) {
                // A bool adds 0 or 1, so these sums count the places at either end that went to
                // runners alone in their club.
                first += alone.contains(ids[i]);
                last += alone.contains(ids[ids.size() - 1 - i]);
            }
            for (int i = 1; i < ids.size(); ++i)
                neighbours += clubOf.value(ids[i]) == clubOf.value(ids[i - 1]);
        }
        // The fair share is the part such runners have in the class. In the first row 3 of 12
        // runners are alone, so 25 % is expected of the 3000 * 3 = 9000 places at each end, with 5
        // percentage points allowed either way.
        const double fair = 100.0 * alone.size() / clubOf.size();
        const double firstShare = 100.0 * first / (seeds * ends);
        const double lastShare = 100.0 * last / (seeds * ends);
        QVERIFY2(std::abs(firstShare - fair) <= 5,
            qPrintable(QStringLiteral("first %1 %, fair %2 %").arg(firstShare).arg(fair)));
        QVERIFY2(std::abs(lastShare - fair) <= 5,
            qPrintable(QStringLiteral("last %1 %, fair %2 %").arg(lastShare).arg(fair)));
        // With a bound of 0.0 a single pair of clubmates side by side, in any of the draws, fails
        // the row.
        const double perDraw = double(neighbours) / seeds;
        QVERIFY2(perDraw <= neighbourBound,
            qPrintable(QStringLiteral("%1 clubmate neighbours a draw").arg(perDraw)));
    }

    void startRequestsTakeTheEnds_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("runners");
        QTest::addColumn<double>("endKey");
        QTest::newRow("random, range 700") << 5 << 4 << 665.0;
        QTest::newRow("clubs, range 700") << 1 << 4 << 665.0;
        // Licence keys stay below 7: "End" (28) after them, as a number.
        QTest::newRow("licences, range of 29 lines") << 6 << 29 << 28.0;
    }
    void startRequestsTakeTheEnds()
    {
        QFETCH(int, method);
        QFETCH(int, runners);
        QFETCH(double, endKey);
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("D21"), method);
        const int32_t club = EventStore::addClub(QStringLiteral("AAA"));
        // Start request 1 asks for the beginning of the class and 2 for its end.
        const int32_t first
            = addRunner(QStringLiteral("First"), club, cls, [](TRunRecord &r) { r.StartReq = 1; });
        const int32_t last
            = addRunner(QStringLiteral("Last"), club, cls, [](TRunRecord &r) { r.StartReq = 2; });
        // Counting starts at 2 because the two runners with requests are part of the total. The
        // licences cycle through 1 to 7.
        for (int i = 2; i < runners; ++i)
            setLicence(addRunner(QStringLiteral("R%1").arg(i), club, cls), 1 + i % 7);

        TClassLines lines = linesOf(cls);
        DrawClassKeys(lines, false);
        QCOMPARE(keyOf(lines, first), 0.0);
        QCOMPARE(keyOf(lines, last), endKey);

        // The key test has already filled and sorted the first set of lines, so the full draw gets
        // a new one.
        lines = linesOf(cls);
        QStringList protocol;
        // Separation is switched off because everyone belongs to one club, and moving clubmates
        // apart could take the two runners from the ends.
        draw(lines, protocol, false);
        QCOMPARE(order(lines).first(), first);
        QCOMPARE(startOf(first), 10.0);
        // Only this method guarantees the last place: its other keys stay below 28. With a range
        // of 700, another runner may draw a key above 665 and sort behind the request. For 29
        // runners the last start is 10 + 28 = 38.00.
        if (method == 6) {
            QCOMPARE(order(lines).last(), last);
            QCOMPARE(startOf(last), 10.0 + runners - 1);
        }
    }

    // Against the previous stage: the later start there, the earlier start here; runners
    // without a previous run start after all others.
    void oppositeToThePreviousStage()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H35"), 3);
        const auto previousStart = [&](double start) {
            // The inner lambda captures the time by value, because the parameter of the outer one
            // no longer exists when the run is written.
            return [start](TRunRecord &r) { r.StartTime = MinSecToPacked(start); };
        };
        const int32_t early = addRunner(QStringLiteral("Early"), 0, cls, previousStart(10));
        const int32_t late = addRunner(QStringLiteral("Late"), 0, cls, previousStart(40.30));
        const int32_t middle = addRunner(QStringLiteral("Middle"), 0, cls, previousStart(25));
        const int32_t newcomer = EventStore::addPerson(QStringLiteral("Newcomer"));
        // All four get a run in stage 2, but the newcomer has none in stage 1, which is the case
        // under test.
        for (int32_t id : {early, late, middle, newcomer})
            addRun(2, id, cls, {});
        // From here on lines, runs and the draw refer to stage 2, with stage 1 as the previous
        // one.
        CurrentStage = 2;

        TClassLines lines = linesOf(cls);
        DrawClassKeys(lines, false);
        QCOMPARE(keyOf(lines, late), 660.0);
        QCOMPARE(keyOf(lines, newcomer), 32000.0);

        lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        QCOMPARE(order(lines), QList<int32_t>({late, middle, early, newcomer}));
        // The key of 32000 only sorts the newcomer to the end. The start itself follows the normal
        // interval: fourth place, 10 + 3 minutes.
        QCOMPARE(startOf(newcomer), 13.0);
    }

    // Chasing start with the chase closing 60 minutes after the first start.
    void chasingStart_data() { EventStore::modeRows(); }
    void chasingStart()
    {
        QFETCH(StoreMode, mode);
        openEvent(mode);
        // The chase may last 60 minutes from the first start at 10.00, so 70.00 is the latest
        // start that a time gap can give.
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 4, [](TClassRecord &c) {
            c.ChaseEnd = 60;
            c.FirstStartNo[2] = 100;
        });
        // The time goes into the run of stage 1; the draw of stage 2 takes the gaps between
        // competitors from there.
        const auto total
            = [](double t) { return [t](TRunRecord &r) { r.TotalTime = MinSecToPacked(t); }; };
        const int32_t leader = addRunner(QStringLiteral("Leader"), 0, cls, total(32.40));
        const int32_t second = addRunner(QStringLiteral("Second"), 0, cls, total(45.10));
        const int32_t far = addRunner(QStringLiteral("Far"), 0, cls, total(107.40));
        const int32_t farther = addRunner(QStringLiteral("Farther"), 0, cls, total(108.00));
        // No time before, a key of 32000 that must not sort between 32.40 and 45.10.
        const int32_t missing = EventStore::addPerson(QStringLiteral("Missing"));
        for (int32_t id : {leader, second, far, farther, missing})
            addRun(2, id, cls, {});
        CurrentStage = 2;

        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        QCOMPARE(order(lines), QList<int32_t>({leader, second, far, farther, missing}));
        QCOMPARE(startOf(leader), 10.0);
        // The gap to the leader is 45.10 - 32.40 = 12 minutes 30 seconds, added to the first start
        // at 10.00.
        QCOMPARE(startOf(second), 22.30);
        // This gap is 75 minutes and would lead to 85.00, so the end of the chase at 70.00
        // applies. Those behind follow at the class interval of one minute: 71.00, and 72.00 for
        // the runner without a time.
        QCOMPARE(startOf(far), 70.0);
        QCOMPARE(startOf(farther), 71.0);
        QCOMPARE(startOf(missing), 72.0);
        // After the draw the key of a line holds the start time. The 32000 used for sorting is
        // gone by then.
        QCOMPARE(lines.last().Key, 72.0);
        // Start numbers run from 100 in starting order, so the fifth starter has 104, even without
        // an earlier time.
        QCOMPARE(runOf(missing).StartNo, QStringLiteral("104"));
        QCOMPARE(classRecord(cls).LastStart[2], 72.0);
        QCOMPARE(classRecord(cls).Drawn[2], uint8_t(1));
    }

    // Competitors without licence first, holders of licence E last.
    void licenceDrawOrdersByLicence()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21E"), 6);
        QList<int32_t> runners;
        for (int i = 0; i < 12; ++i) {
            runners << addRunner(QStringLiteral("R%1").arg(i), 0, cls);
            // The first six get licence 1 and the other six licence 7.
            setLicence(runners.last(), i < 6 ? 1 : 7);
        }
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        for (int i = 0; i < 6; ++i) {
            // Only the halves are checked: licence 1 must fill places 7 to 12 and licence 7 places
            // 1 to 6. The order inside a half is left open.
            QVERIFY(order(lines).indexOf(runners[i]) >= 6);
            QVERIFY(order(lines).indexOf(runners[i + 6]) < 6);
        }
    }

    // ---- Start times

    // Start sequence order: the start numbers and order numbers run on with each starter; a
    // competitor not running gets no time, number 0, and takes no interval.
    void startTimesAndNumbers_data()
    {
        QTest::addColumn<int>("startNoType");
        QTest::newRow("numbers in the run") << 0;
        QTest::newRow("numbers in the person") << 1;
    }
    void startTimesAndNumbers()
    {
        QFETCH(int, startNoType);
        openEvent();
        EventSettingsBuf.StartNoType = int16_t(startNoType);
        const int32_t cls = addDrawClass(QStringLiteral("D10"), 2, [](TClassRecord &c) {
            c.FirstStartNo[1] = 100;
            c.StartInterval[1] = 2.30;
        });
        QList<int32_t> ids;
        // The runs are created out of sequence so that creation order cannot pass for the drawn
        // order. ids[0] has sequence 4, ids[1] has 1, ids[2] has 3, and ids[3] has 2 and is the
        // one not running.
        for (int seq : {4, 1, 3, 2}) {
            ids << addRunner(QStringLiteral("S%1").arg(seq), 0, cls, [seq](TRunRecord &r) {
                r.StartSeq = seq;
                r.Run = seq != 2;
            });
        }
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        QCOMPARE(order(lines), QList<int32_t>({ids[1], ids[3], ids[2], ids[0]}));
        // The number is stored in the run or in the person depending on StartNoType, so the same
        // expectations serve both rows.
        const auto startNo = [&](int32_t id) {
            if (startNoType == 0) return runOf(id).StartNo;
            ReadRecordById(rkPerson, id);
            return PersonBuf.StartNo;
        };
        QCOMPARE(startOf(ids[1]), 10.0);
        // 32000 is how a missing start time reads. This runner still keeps the second line
        // according to the start sequence.
        QCOMPARE(startOf(ids[3]), 32000.0);
        // The second actual starter comes one interval of 2.30 after 10.00. The next is at 15.00,
        // since 12.30 plus 2.30 carries over at 60 seconds.
        QCOMPARE(startOf(ids[2]), 12.30);
        QCOMPARE(startOf(ids[0]), 15.0);
        QCOMPARE(startNo(ids[1]), QStringLiteral("100"));
        QCOMPARE(startNo(ids[3]), QStringLiteral("0"));
        QCOMPARE(startNo(ids[2]), QStringLiteral("101"));
        QCOMPARE(startNo(ids[0]), QStringLiteral("102"));
        // The order number skips the runner who does not start: fourth in the lines, third to
        // start.
        QCOMPARE(runOf(ids[0]).NoInClass, uint16_t(3));
        QCOMPARE(lines[2].Key, 12.30);
        QCOMPARE(classRecord(cls).LastStart[1], 15.0);
    }

    void massStartAndNoDraw_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<double>("start");
        QTest::newRow("mass start") << 8 << 10.0;
        QTest::newRow("no start drawing") << 9 << 32000.0;
    }
    void massStartAndNoDraw()
    {
        QFETCH(int, method);
        QFETCH(double, start);
        openEvent();
        const int32_t cls = addDrawClass(
            QStringLiteral("HDR"), method, [](TClassRecord &c) { c.FirstStartNo[1] = 1; });
        for (int i = 0; i < 4; ++i)
            addRunner(QStringLiteral("R%1").arg(i), 0, cls);
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        // Numbers and places are collected and sorted, because the test does not fix which runner
        // gets which. What matters is that 1 to 4 are each given once, also when the method sets
        // no time.
        QStringList numbers;
        QList<int> places;
        for (const TClassLine &line : lines) {
            QCOMPARE(startOf(personOf(line)), start);
            numbers << runOf(personOf(line)).StartNo;
            places << runOf(personOf(line)).NoInClass;
        }
        numbers.sort();
        std::sort(places.begin(), places.end());
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4"}));
        QCOMPARE(places, QList<int>({1, 2, 3, 4}));
        // The last start is compared for the mass start alone, where it equals the common start.
        if (method == 8) QCOMPARE(classRecord(cls).LastStart[1], 10.0);
    }

    // On the teams page the members of a team class start with their first leg; a relay's
    // later legs keep their starts.
    void teamMembersStartTogether_data()
    {
        QTest::addColumn<int>("teamMode");
        QTest::addColumn<double>("laterLegs");
        QTest::newRow("relay") << 0 << 32000.0;
        QTest::newRow("team, together") << 3 << 11.0;
    }
    void teamMembersStartTogether()
    {
        QFETCH(int, teamMode);
        QFETCH(double, laterLegs);
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("T3"), 2, [&](TClassRecord &c) {
            c.TeamMode[1] = uint8_t(teamMode);
            c.CombinedLegs[1] = 3;
        });
        TClassLines lines;
        QList<int32_t> teams;
        for (int t = 0; t < 2; ++t) {
            teams << EventStore::addTeam(1, cls, t + 1);
            for (int leg = 1; leg <= 3; ++leg) {
                const int32_t member
                    = EventStore::addPerson(QStringLiteral("M%1-%2").arg(t).arg(leg));
                // The first team gets sequence 2 and the second sequence 1, so the draw has to
                // reverse the order in which they were created.
                EventStore::addRun(
                    1, teams.last(), leg, member, cls, [t](TRunRecord &r) { r.StartSeq = 2 - t; });
                // The lines hold one entry per team, its first leg. The other members can get a
                // start only if the draw looks them up itself.
                if (leg == 1) {
                    lines.append(
                        {QStringLiteral("T3"), 0, TCasy::MakeKey(1, teams.last(), member, 1)});
                }
            }
        }
        QStringList protocol;
        DrawClass(lines, true, 1, false, protocol, false);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].Key, 10.0);
        QCOMPARE(lines[1].Key, 11.0);
        for (int leg = 1; leg <= 3; ++leg) {
            // teams[0] starts second, at 11.00. Its legs 2 and 3 either share that time or still
            // have none, depending on the team mode.
            QVERIFY(FindTeamRun(1, teams[0], leg));
            QCOMPARE(PackedToMinSec(RunBuf.StartTime), leg == 1 ? 11.0 : laterLegs);
        }
    }

    // ---- Vacant places

    void vacantPlacesTakeTheirPositions_data()
    {
        QTest::addColumn<int>("placing");
        QTest::addColumn<QList<double>>("keys");
        QTest::newRow("to begin") << 1 << QList<double>({0, 0});
        // 701 lies just beyond the range of 700, so these places sort after every drawn key, as 0
        // sorts before or level with them.
        QTest::newRow("to end") << 2 << QList<double>({701, 701});
        // Two places split the range into halves of 350, and each takes the middle of its half:
        // 175 and 350 + 175 = 525.
        QTest::newRow("linear") << 4 << QList<double>({175, 525});
    }
    void vacantPlacesTakeTheirPositions()
    {
        QFETCH(int, placing);
        QFETCH(QList<double>, keys);
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 5, [&](TClassRecord &c) {
            c.VacantCount = 2;
            c.VacantPlacing = int16_t(placing);
        });
        for (int i = 0; i < 3; ++i)
            addRunner(QStringLiteral("R%1").arg(i), 0, cls);
        // Two vacant places exist already, matching the count set in the class.
        addRunner(StartupOptions.Vacant, VacantClubId, cls);
        addRunner(StartupOptions.Vacant, VacantClubId, cls);
        TClassLines lines = linesOf(cls);
        DrawClassKeys(lines, false);
        // The lines are in key order after the call, so the keys found are ascending and can be
        // compared with the expected list directly.
        QList<double> found;
        for (const TClassLine &line : lines) {
            ReadRecordById(rkPerson, personOf(line));
            if (PersonBuf.Name == StartupOptions.Vacant) found << line.Key;
        }
        QCOMPARE(found, keys);
    }

    // Missing vacant places are added in stage 1 only; surplus ones go in any stage.
    void vacantPlacesAreMadeUpOrDeleted_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("teamsPage");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("vacantsAfter");
        QTest::newRow("stage 1 adds") << 1 << false << 1 << 3;
        QTest::newRow("stage 1, teams page adds none") << 1 << true << 1 << 1;
        QTest::newRow("stage 2 adds none") << 2 << false << 1 << 1;
        QTest::newRow("stage 1 deletes a fourth") << 1 << false << 4 << 3;
        QTest::newRow("stage 2 deletes a fourth") << 2 << false << 4 << 3;
    }
    void vacantPlacesAreMadeUpOrDeleted()
    {
        QFETCH(int, stage);
        QFETCH(bool, teamsPage);
        QFETCH(int, existing);
        QFETCH(int, vacantsAfter);
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 5, [](TClassRecord &c) {
            // Three vacant places are wanted in every row. The rows vary how many exist, which
            // stage is drawn and from which page.
            c.VacantCount = 3;
            c.VacantPlacing = 3;
        });
        for (int i = 0; i < 4; ++i) {
            const int32_t id = addRunner(QStringLiteral("R%1").arg(i), 0, cls);
            addRun(2, id, cls, {});
        }
        for (int i = 0; i < existing; ++i) {
            const int32_t id = addRunner(StartupOptions.Vacant, VacantClubId, cls);
            // As for the real runners, each existing vacant place has a run in both stages, so the
            // draw of either stage finds it.
            addRun(2, id, cls, {});
        }
        CurrentStage = stage;
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        DrawClass(lines, teamsPage, 1, false, protocol, false);
        // The list handed in is changed as well: lines of added places appear in it and those of
        // deleted places disappear.
        QCOMPARE(lines.size(), 4 + vacantsAfter);
        int vacants = 0;
        // Persons are counted from the store rather than from the lines, so a deletion must have
        // removed the person too.
        for (int32_t id : EventStore::liveIds(rkPerson)) {
            ReadRecordById(rkPerson, id);
            if (PersonBuf.Name != StartupOptions.Vacant) continue;
            ++vacants;
            // Every vacant place has its runs and a start in the stage drawn.
            QCOMPARE(PersonBuf.Id_Club, uint16_t(VacantClubId));
            QVERIFY(FindRun(1, 0, 0, id));
            // A place added while stage 1 is drawn must also get a run in stage 2, although that
            // stage is not being drawn.
            QVERIFY(FindRun(2, 0, 0, id));
            // With 4 runners and at most 3 vacant places at one-minute intervals, the starts lie
            // between 10.00 and 16.00.
            QVERIFY(startOf(id) >= 10 && startOf(id) < 17);
        }
        QCOMPARE(vacants, vacantsAfter);
    }

    // ---- Club separation and the protocol

    void clubmatesAreSeparated()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 2);
        QList<int32_t> clubs;
        for (const char *name : {"AAA", "BBB", "CCC", "DDD", "EEE"})
            clubs << EventStore::addClub(QString::fromLatin1(name));
        // Start sequence 1..6: clubs A B C D D E.
        QList<int32_t> ids;
        // Runners 4 and 5 share club DDD and would start at 13.00 and 14.00 when drawn by start
        // sequence.
        const QList<int> clubOfSeq {clubs[0], clubs[1], clubs[2], clubs[3], clubs[3], clubs[4]};
        for (int seq = 1; seq <= 6; ++seq) {
            ids << addRunner(QStringLiteral("Runner %1").arg(seq), clubOfSeq[seq - 1], cls,
                [seq](TRunRecord &r) { r.StartSeq = seq; });
        }

        TClassLines lines = linesOf(cls);
        QStringList protocol;
        // One round is enough here: moving runner 5 behind runner 6 puts club EEE between the two
        // from DDD.
        draw(lines, protocol, true);
        // Positions 5 and 6 exchanged their start times.
        QCOMPARE(startOf(ids[4]), 15.0);
        QCOMPARE(startOf(ids[5]), 14.0);
        QCOMPARE(order(lines), QList<int32_t>({ids[0], ids[1], ids[2], ids[3], ids[5], ids[4]}));
        QVERIFY(protocol.isEmpty());
        // Start numbers stay with their competitors.
        QCOMPARE(runOf(ids[4]).NoInClass, uint16_t(5));

        // Drawing again without separation returns to the start sequence, so the two clubmates are
        // adjacent once more. The protocol reports them with the later start first.
        lines = linesOf(cls);
        draw(lines, protocol, false);
        QCOMPARE(
            protocol, QStringList({QStringLiteral("H21 DDD: Runner 5  14.00 Runner 4  13.00 ")}));
    }

    // Clubmates still next to each other after the last round are listed; competitors of no
    // club and vacant places are nobody's clubmates.
    void remainingClubmatesAreListed()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("D21"), 2);
        const int32_t club = EventStore::addClub(QStringLiteral("OOB"));
        // Seven runners start from 10.00 to 16.00: two of no club, two vacant places, then three
        // clubmates at 14.00, 15.00 and 16.00. Adjacent pairs of the first two kinds must not
        // appear in the protocol.
        const QList<int> clubOfSeq {0, 0, VacantClubId, VacantClubId, club, club, club};
        QList<int32_t> ids;
        for (int seq = 1; seq <= clubOfSeq.size(); ++seq) {
            ids << addRunner(QStringLiteral("N%1").arg(seq), clubOfSeq[seq - 1], cls,
                [seq](TRunRecord &r) { r.StartSeq = seq; });
        }
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol, true, 2);
        // The last of the three changes places with the first vacant, the latest place where
        // it starts next to no clubmate; the other two stay together and are listed.
        QCOMPARE(protocol, QStringList({QStringLiteral("D21 OOB: N6  15.00 N5  14.00 ")}));
        // At 12.00 the neighbours are a runner of no club and a vacant place. At 13.00 the next
        // starter would be a clubmate at 14.00, so that place is not usable.
        QCOMPARE(startOf(ids[6]), 12.0);
        QCOMPARE(startOf(ids[2]), 16.0);
    }

    void swapExchangesStartTimes()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 2);
        const int32_t club = EventStore::addClub(QStringLiteral("AAA"));
        const int32_t a
            = addRunner(QStringLiteral("A"), 0, cls, [](TRunRecord &r) { r.StartSeq = 1; });
        const int32_t b
            = addRunner(QStringLiteral("B"), club, cls, [](TRunRecord &r) { r.StartSeq = 2; });
        const int32_t c
            = addRunner(QStringLiteral("C"), 0, cls, [](TRunRecord &r) { r.StartSeq = 3; });
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        // Positions count from 1, so this exchanges the first two lines. The result is the club of
        // B, who moves up to the first place.
        QCOMPARE(SwapStartPositions(lines, 1, 2), club);
        QCOMPARE(order(lines), QList<int32_t>({b, a, c}));
        QCOMPARE(startOf(b), 10.0);
        QCOMPARE(startOf(a), 11.0);

        // A competitor who does not run keeps his place.
        QVERIFY(GetRecordById(rkRun, runOf(c).Header.Id));
        RunBuf.Run = false;
        WriteCurrentRecord(rkRun);
        // A refused exchange returns -1, which cannot be confused with a club id, not even 0 for
        // no club.
        QCOMPARE(SwapStartPositions(lines, 2, 3), -1);
        // Position 4 is past the end of three lines and is refused in the same way, without
        // touching the list.
        QCOMPARE(SwapStartPositions(lines, 3, 4), -1);
        QCOMPARE(order(lines), QList<int32_t>({b, a, c}));
        QCOMPARE(startOf(a), 11.0);
    }

    // ---- Drawing every class

    void allClassesAreDrawn_data() { EventStore::modeRows(); }
    void allClassesAreDrawn()
    {
        QFETCH(StoreMode, mode);
        openEvent(mode);
        const int32_t men = addDrawClass(QStringLiteral("H21"), 5);
        const int32_t women
            = addDrawClass(QStringLiteral("D21"), 2, [](TClassRecord &c) { c.FirstStart[1] = 30; });
        QList<int32_t> womenIds;
        for (int i = 0; i < 3; ++i) {
            addRunner(QStringLiteral("M%1").arg(i), 0, men);
            // The sequence is reversed, so W2 has 1, W1 has 2 and W0 has 3.
            womenIds << addRunner(
                QStringLiteral("W%1").arg(i), 0, women, [i](TRunRecord &r) { r.StartSeq = 3 - i; });
        }
        // A relay leg is no individual start.
        const int32_t team = EventStore::addTeam(1, men, 1);
        const int32_t relay = EventStore::addPerson(QStringLiteral("Relay"));
        EventStore::addRun(1, team, 1, relay, men);

        // Only the women's lines are passed in. The men have to be drawn from the store, and the
        // list must come back with the women in their new order.
        TClassLines shown = linesOf(women);
        QStringList protocol;
        DrawAllClasses(shown, false, 1, false, true, protocol, true);
        QCOMPARE(order(shown), QList<int32_t>({womenIds[2], womenIds[1], womenIds[0]}));
        QCOMPARE(startOf(womenIds[2]), 30.0);
        QCOMPARE(classRecord(men).Drawn[1], uint8_t(1));
        QCOMPARE(classRecord(women).Drawn[1], uint8_t(1));
        QVERIFY(FindTeamRun(1, team, 1));
        // The relay runner belongs to the men's class, which has been drawn, so the empty time
        // shows that team runs were passed over.
        QCOMPARE(RunBuf.StartTime, NoTime);
    }

    // The same seed gives the same draw.
    void seededDrawRepeats()
    {
        openEvent();
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 5);
        for (int i = 0; i < 20; ++i)
            addRunner(QStringLiteral("R%1").arg(i), 0, cls);
        QStringList protocol;
        SeedDrawRandom(7);
        // The lines are collected anew for each draw, so the previous draw can influence the next
        // one only through the stored runs. Equal orders show that it does not.
        TClassLines first = linesOf(cls);
        draw(first, protocol);
        SeedDrawRandom(7);
        TClassLines again = linesOf(cls);
        draw(again, protocol);
        QCOMPARE(order(again), order(first));
        SeedDrawRandom(8);
        TClassLines other = linesOf(cls);
        draw(other, protocol);
        // Twenty runners leave room for a huge number of orders, and with both seeds fixed the
        // outcome of this comparison does not vary between runs.
        QVERIFY(order(other) != order(first));
    }

    // ---- Start groups

    // Clubs ordered by their competitor count (as numbers, beyond 999), then id, take the
    // groups in turn; a run of no known club follows the last club. Every stage.
    void startGroupsByClub_data() { EventStore::modeRows(); }
    void startGroupsByClub()
    {
        QFETCH(StoreMode, mode);
        openEvent(mode);
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        EventSettingsBuf.StartGroupCount = 2;
        const auto club = [](const char *name, int count) {
            const int32_t id = EventStore::addClub(QString::fromLatin1(name));
            GetRecordById(rkClub, id);
            // The count is set by hand, since every club has a single runner here and the real
            // numbers would all be equal.
            ClubBuf.Count = count;
            WriteCurrentRecord(rkClub);
            return id;
        };
        const int32_t big = club("BIG", 1500);
        const int32_t mid = club("MID", 200);
        const int32_t small = club("SML", 200);
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 7);
        const QList<int32_t> clubs {big, mid, small, 0};
        QList<int32_t> ids;
        for (int32_t c : clubs) {
            ids << addRunner(QStringLiteral("R%1").arg(c), c, cls);
            addRun(2, ids.last(), cls, {});
        }
        // Sorted by count as numbers, the clubs are MID 200, SML 200 and BIG 1500; the tie is
        // settled by id. Sorted as text, 1500 would come before 200 and BIG would push MID into
        // group 2.
        AssignStartGroupsByClub();
        QCOMPARE(dialogs.boxes.size(), 1);
        // mid (1), small (2), big (1), no club (2)
        const QList<int> groups {1, 1, 2, 2};
        // Stage 1 is current, but the groups must have been set in stage 2 as well.
        for (int stage = 1; stage <= 2; ++stage) {
            for (int i = 0; i < ids.size(); ++i)
                QCOMPARE(int(runOf(ids[i], stage).StartGroup), groups[i]);
        }
    }

    void startGroupCommandsNeedGroups()
    {
        openEvent();
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        // Dialogs would answer Yes and supply an increment of 1, so an unchanged group proves that
        // the commands stopped on their own.
        dialogs.inputs = {QStringLiteral("1")};
        EventSettingsBuf.StartGroupCount = 0;
        const int32_t id = addRunner(QStringLiteral("R"), 0, addDrawClass(QStringLiteral("H"), 7),
            [](TRunRecord &r) { r.StartGroup = 3; });
        AssignStartGroupsByClub();
        RotateStartGroups();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].type, mtError);
        // The error comes before the increment is asked for, so no input box is opened.
        QVERIFY(dialogs.queries.isEmpty());
        QCOMPARE(int(runOf(id).StartGroup), 3);

        // Answered No, nothing changes either.
        EventSettingsBuf.StartGroupCount = 2;
        dialogs.defaultAnswer = mrNo;
        AssignStartGroupsByClub();
        QCOMPARE(int(runOf(id).StartGroup), 3);
    }

    void rotatedGroupsStayInRange_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("increment");
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<QList<int>>("to");
        QTest::newRow("4 groups, +1") << 4 << "1" << QList<int>({1, 3, 4}) << QList<int>({2, 4, 1});
        QTest::newRow("4 groups, +4") << 4 << "4" << QList<int>({1, 3, 4}) << QList<int>({1, 3, 4});
        // Groups count from 1, so the turn works on g - 1: for group 3, (2 + 6) mod 4 = 0 gives
        // group 1, and for group 4, (3 + 6) mod 4 = 1 gives group 2.
        QTest::newRow("4 groups, +6") << 4 << "6" << QList<int>({1, 3, 4}) << QList<int>({3, 1, 2});
        // A negative increment has to wrap as well: group 1 goes to 4 and not to 0, which would
        // mean no group.
        QTest::newRow("4 groups, -1")
            << 4 << "-1" << QList<int>({1, 3, 4}) << QList<int>({4, 2, 3});
        // 300 is a multiple of 3, so nothing moves. It also exceeds an 8-bit value: cut to 44
        // before the division, it would shift every group by 2.
        QTest::newRow("3 groups, +300")
            << 3 << "300" << QList<int>({1, 2, 3}) << QList<int>({1, 2, 3});
        // A run without a group keeps none, whatever the increment.
        const QList<int> each {0, 1, 2, 3, 4};
        QTest::newRow("4 groups, +0, one without a group") << 4 << "0" << each << each;
        QTest::newRow("4 groups, +4, one without a group") << 4 << "4" << each << each;
        QTest::newRow("4 groups, +8, one without a group") << 4 << "8" << each << each;
        QTest::newRow("4 groups, -4, one without a group") << 4 << "-4" << each << each;
        QTest::newRow("4 groups, +1, one without a group")
            << 4 << "1" << each << QList<int>({0, 2, 3, 4, 1});
    }
    void rotatedGroupsStayInRange()
    {
        QFETCH(int, groups);
        QFETCH(QString, increment);
        QFETCH(QList<int>, from);
        QFETCH(QList<int>, to);
        openEvent();
        ScriptedDialogs dialogs;
        dialogs.inputs = {increment};
        EventSettingsBuf.StartGroupCount = uint8_t(groups);
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 7);
        QList<int32_t> ids;
        for (int g : from) {
            ids << addRunner(QStringLiteral("G%1").arg(g), 0, cls,
                [g](TRunRecord &r) { r.StartGroup = uint8_t(g); });
            // Stage 2 starts with the same groups, so any change there would show.
            addRun(2, ids.last(), cls, [g](TRunRecord &r) { r.StartGroup = uint8_t(g); });
        }
        RotateStartGroups();
        // The recorded query joins title, label and preset value with bars; the preset increment
        // is 1.
        QCOMPARE(dialogs.queries, QStringList({QStringLiteral("Rotate start groups|Increment|1")}));
        for (int i = 0; i < ids.size(); ++i) {
            QCOMPARE(int(runOf(ids[i], 1).StartGroup), to[i]);
            // Only the current stage turns.
            QCOMPARE(int(runOf(ids[i], 2).StartGroup), from[i]);
        }

        // Cancelled, nothing turns.
        RotateStartGroups();
        // The single scripted input went to the first call, so the second has none and must leave
        // the groups as that call set them.
        QCOMPARE(int(runOf(ids[0], 1).StartGroup), to[0]);
    }

    // Drawn by groups, a later group starts after an earlier one.
    void groupDrawKeepsGroupsApart()
    {
        openEvent();
        EventSettingsBuf.StartGroupCount = 3;
        const int32_t cls = addDrawClass(QStringLiteral("H21"), 7);
        QList<int32_t> ids;
        for (int i = 0; i < 9; ++i) {
            // Groups are handed out as 3, 2, 1, 3, 2, 1 and so on, three runners each, so creation
            // order contradicts the expected order.
            const int group = 3 - i % 3;
            ids << addRunner(QStringLiteral("R%1").arg(i), 0, cls,
                [group](TRunRecord &r) { r.StartGroup = uint8_t(group); });
        }
        TClassLines lines = linesOf(cls);
        QStringList protocol;
        draw(lines, protocol);
        for (int i = 0; i < lines.size(); ++i) {
            const int group = runOf(personOf(lines[i])).StartGroup;
            QCOMPARE(group, i / 3 + 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartDraw)
#include "tst_startdraw.moc"
