// The analysis data set loaded from a real event in both store modes, after the split places are
// calculated as the menu calculates them: places in the list, split places and best times, early
// ending splits, course lengths, a free-order course refused, and the run key of a line.

#include "analysis/AnalysisCore.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/RunnerList.h"
#include "reports/PlaceCalc.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

namespace {

TPackedTime t(TMinSec minSec)
{
    return MinSecToPacked(minSec);
}

// A run without a valid result carries its status code in the RunTime field itself: the code goes
// into the first member, the other two stay 0. addRunner therefore takes either t(...) or
// status(...) as its run time.
TPackedTime status(int code)
{
    return TPackedTime {int16_t(code), 0, 0};
}

// A runner of the class in stage 1 with his splits (accumulated, leg) at positions 1, 2, ...
int32_t addRunner(int32_t classId, const QString &name, const TPackedTime &runTime,
    std::initializer_list<std::pair<TMinSec, TMinSec>> splits)
{
    // Everybody gets club 7, which loadsOneClass looks for in AnalysisClubIds.
    const int32_t person = EventStore::addPerson(name, 7);
    const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
        r.StartTime = t(10.00);
        r.RunTime = runTime;
    });
    // Positions follow the order of the list from 1, the finish being the last one. A list shorter
    // than the course stores nothing for the remaining positions, which is how the tests make
    // splits that end early.
    int position = 1;
    for (const auto &[acc, leg] : splits) {
        // QVERIFY leaves its function with a bare return and so cannot stand in a helper that
        // returns an id. A split that fails to store gives a warning here and shows up later as a
        // wrong row.
        if (!StoreSplit(1, run, position++, acc, leg)) qWarning("split not stored");
    }
    return run;
}

// A course of stage 1 through the codes, its lengths computed; its id.
int32_t addCourse(const QString &name, std::initializer_list<int> codes, bool freeOrder = false)
{
    TCourseRecord course = CourseFixture::singleCourse(name, codes);
    // The lengths are computed while the course is still in its normal state; the free-order flag
    // is set afterwards, just before the course is stored.
    RecalcCourse(course, true, false);
    course.FreeSequence = freeOrder ? 1 : 0;
    return CourseFixture::store(course);
}

// Both steps in the order they depend on: the first fills AnalysisRunnerList, the second builds
// the data set from the runners in that list. A test that narrows the list must therefore call
// LoadAnalysisData alone afterwards, since load would fill the list again.
void load(const QString &className)
{
    FillClassRunnerList(className, true);
    LoadAnalysisData(className);
}

// One runner's row as text, "accumulated/place leg/place" for each position, so that a single
// comparison covers four arrays. Index 0 of the runners and of the positions is unused, hence the
// start at 1.
QString row(int r)
{
    QStringList cells;
    for (int p = 1; p <= AnalysisPositionCount; ++p) {
        const TPackedTime acc = AnalysisAccTimes[size_t(r)][size_t(p)];
        // The accumulated time alone decides whether a position counts as missing; the leg time
        // and both places are not looked at then.
        if (acc == NoTime) {
            cells << QStringLiteral("-");
            continue;
        }
        cells << QStringLiteral("%1/%2 %3/%4")
                     .arg(RealToStrF(1, 2, PackedToMinSec(acc)))
                     .arg(AnalysisAccPlaces[size_t(r)][size_t(p)])
                     .arg(RealToStrF(1, 2, PackedToMinSec(AnalysisLegTimes[size_t(r)][size_t(p)])))
                     .arg(AnalysisLegPlaces[size_t(r)][size_t(p)]);
    }
    return cells.join(QStringLiteral(" | "));
}

// The best times of all positions as text, "-" where nobody set one. The vector needs
// AnalysisPositionCount + 1 entries, as entry 0 is skipped.
QString bestTimes(const std::vector<TPackedTime> &best)
{
    QStringList cells;
    for (int p = 1; p <= AnalysisPositionCount; ++p) {
        const TPackedTime time = best[size_t(p)];
        cells << (time == NoTime ? QStringLiteral("-") : RealToStrF(1, 2, PackedToMinSec(time)));
    }
    return cells.join(QLatin1Char(' '));
}

} // namespace

// Tests of the analysis data set, which lives in globals: a test stores runners through the
// helpers, loads a class and compares the arrays. Those globals, CurrentStage and the one store
// are shared by all the tests, so init and cleanup put them back around each; a test that needs an
// event opens the store itself.
class TestAnalysisCore : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        // The helpers store their runs and splits in stage 1, so the load has to look at that
        // stage.
        CurrentStage = 1;
        ResetAnalysisData();
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed comparison too, so the event is closed even when a
        // test stops halfway.
        store.close();
        AnalysisRunnerList.clear();
        ResetAnalysisData();
        CurrentStage = 1;
    }

    // One class with equal times, statuses and a runner whose splits end early.
    void loadsOneClass_data() { EventStore::modeRows(); }
    void loadsOneClass()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        CourseFixture::addMap();
        // S1 -> 31 1 km -> 32 2 km -> 35 2 km -> F21 4 km.
        const int32_t course = addCourse(QStringLiteral("A"), {31, 32, 35});
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        const int32_t d10 = EventStore::addClass(QStringLiteral("D10"), {course});
        addRunner(h21, QStringLiteral("Adam"), t(40.00),
            {{5.00, 5.00}, {12.00, 7.00}, {20.00, 8.00}, {40.00, 20.00}});
        // Cap is stored before Bek and Fiala before Eben, against the order expected in the list,
        // so a list left in the order of storing would fail.
        addRunner(h21, QStringLiteral("Cap"), t(41.00),
            {{4.00, 4.00}, {13.00, 9.00}, {21.00, 8.00}, {41.00, 20.00}});
        addRunner(h21, QStringLiteral("Bek"), t(41.00),
            {{6.00, 6.00}, {12.00, 6.00}, {22.00, 10.00}, {41.00, 19.00}});
        addRunner(h21, QStringLiteral("Dvor"), t(43.00), {{7.00, 7.00}, {15.00, 8.00}});
        addRunner(h21, QStringLiteral("Fiala"), status(rsDisqualified), {{3.00, 3.00}});
        addRunner(h21, QStringLiteral("Eben"), status(rsDidNotFinish), {{9.00, 9.00}});
        addRunner(d10, QStringLiteral("Gold"), status(rsDidNotFinish), {});
        addRunner(d10, QStringLiteral("Hora"), status(rsWrongPunch), {});
        CalculateSplitPlaces();

        load(QStringLiteral("H21"));
        // The three controls plus the finish make four positions.
        QCOMPARE(AnalysisControlCount, 3);
        QCOMPARE(AnalysisRunnerCount, 6);
        QCOMPARE(AnalysisPositionCount, 4);
        // Entry 0 is an unused blank, so a runner's number is also his index. Bek and Cap both ran
        // 41.00 and stand by name.
        QCOMPARE(AnalysisNames,
            std::vector<QString>(
                {QString(), QStringLiteral("Adam"), QStringLiteral("Bek"), QStringLiteral("Cap"),
                    QStringLiteral("Dvor"), QStringLiteral("Eben"), QStringLiteral("Fiala")}));
        // Equal times share a place, the next takes its position; statuses have none.
        QCOMPARE(AnalysisPlaces, std::vector<int32_t>({0, 1, 2, 2, 4, 0, 0}));
        QCOMPARE(AnalysisClubIds[1], 7);
        QCOMPARE(AnalysisRuns[3].RunTime, t(41.00));

        // Adam's 12.00 ties with Bek's for first at control 2, but his leg of 7.00 is second to
        // Bek's 6.00. At the finish he leads with 40.00, while his last leg of 20.00 loses to
        // Bek's 19.00.
        QCOMPARE(row(1),
            QStringLiteral("5.00/2 5.00/2 | 12.00/1 7.00/2 | 20.00/1 8.00/1 | "
                           "40.00/1 20.00/2"));
        // Cap's first place at control 1 is gone after the slowest leg to control 2: 9.00 is
        // fourth, and 13.00 in all comes third behind the two runners at 12.00.
        QCOMPARE(row(3),
            QStringLiteral("4.00/1 4.00/1 | 13.00/3 9.00/4 | 21.00/2 8.00/1 | "
                           "41.00/2 20.00/2"));
        // Splits that end early leave the rest of the row missing.
        QCOMPARE(row(4), QStringLiteral("7.00/4 7.00/4 | 15.00/4 8.00/3 | - | -"));
        // Runs with a status take no place at their controls and set no best time.
        QCOMPARE(row(6), QStringLiteral("3.00/0 3.00/0 | - | - | -"));
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("4.00 12.00 20.00 40.00"));
        QCOMPARE(bestTimes(AnalysisBestLegTimes), QStringLiteral("4.00 6.00 8.00 19.00"));

        // After a runner selection the places in the list count only those chosen, while the
        // best times stay the class's where the fastest is not among them.
        AnalysisRunnerList
            = AnalysisRunnerList.filter(QRegularExpression(QStringLiteral("Dvor|Bek")));
        QCOMPARE(AnalysisRunnerList.size(), 2);
        LoadAnalysisData(QStringLiteral("H21"));
        QCOMPARE(AnalysisPlaces, std::vector<int32_t>({0, 1, 2}));
        // Dvor is row 2 now and second of the two chosen, yet his split places are still those
        // among the whole class, 4/4 and 4/3.
        QCOMPARE(row(2), QStringLiteral("7.00/4 7.00/4 | 15.00/4 8.00/3 | - | -"));
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("4.00 12.00 20.00 40.00"));
        QCOMPARE(bestTimes(AnalysisBestLegTimes), QStringLiteral("4.00 6.00 8.00 19.00"));

        QStringList lengths;
        for (double km : AnalysisCumLength)
            lengths << RealToStrF(1, 3, km);
        // Sums of the legs from the start, which is entry 0: 0, 1, 1+2, 3+2, 5+4.
        QCOMPARE(lengths.join(QLatin1Char(' ')), QStringLiteral("0.000 1.000 3.000 5.000 9.000"));

        // A class whose runs all carry a status is listed, every place 0.
        load(QStringLiteral("D10"));
        QCOMPARE(AnalysisRunnerCount, 2);
        QCOMPARE(AnalysisPlaces, std::vector<int32_t>({0, 0, 0}));
        // The four positions come from the course, so they are there although neither runner has a
        // split.
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("- - - -"));

        // An unknown class leaves the data set empty.
        load(QStringLiteral("M99"));
        QCOMPARE(AnalysisRunnerCount, 0);
        QCOMPARE(AnalysisControlCount, 0);
    }

    // Cards read and the calculation never run, or cards read after it: the analysis calculates
    // the places itself instead of showing a class without them.
    void stalePlacesAreCalculatedOnLoad_data() { EventStore::modeRows(); }
    void stalePlacesAreCalculatedOnLoad()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        CourseFixture::addMap();
        const int32_t course = addCourse(QStringLiteral("A"), {31, 32});
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        addRunner(
            h21, QStringLiteral("Adam"), t(30.00), {{5.00, 5.00}, {12.00, 7.00}, {30.00, 18.00}});
        addRunner(
            h21, QStringLiteral("Bek"), t(31.00), {{4.00, 4.00}, {13.00, 9.00}, {31.00, 18.00}});
        addRunner(h21, QStringLiteral("Fiala"), status(rsWrongPunch), {{3.00, 3.00}});

        // CalculateSplitPlaces has not been called in this test, so the places compared below can
        // come only from the load.
        load(QStringLiteral("H21"));
        QCOMPARE(row(1), QStringLiteral("5.00/2 5.00/2 | 12.00/1 7.00/1 | 30.00/1 18.00/1"));
        QCOMPARE(row(2), QStringLiteral("4.00/1 4.00/1 | 13.00/2 9.00/2 | 31.00/2 18.00/1"));
        QCOMPARE(row(3), QStringLiteral("3.00/0 3.00/0 | - | -"));
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("4.00 12.00 30.00"));

        // A card read after the places were calculated.
        addRunner(
            h21, QStringLiteral("Cap"), t(29.00), {{3.50, 3.50}, {11.00, 7.50}, {29.00, 18.00}});
        // The new card moves the others as well: Cap's 3.50 pushes Adam from second to third at
        // control 1, so renewing the new runner's places alone would not do.
        load(QStringLiteral("H21"));
        QCOMPARE(row(1), QStringLiteral("3.50/1 3.50/1 | 11.00/1 7.50/2 | 29.00/1 18.00/1"));
        QCOMPARE(row(2), QStringLiteral("5.00/3 5.00/3 | 12.00/2 7.00/1 | 30.00/2 18.00/1"));
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("3.50 11.00 29.00"));
    }

    // Places need more than a byte; a smaller class loaded next keeps nothing of the big one.
    void bigClassThenSmallClass_data() { EventStore::modeRows(); }
    void bigClassThenSmallClass()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        CourseFixture::addMap();
        const int32_t course = addCourse(QStringLiteral("B"), {31, 32});
        const int32_t big = EventStore::addClass(QStringLiteral("BIG"), {course});
        const int32_t small = EventStore::addClass(QStringLiteral("SMALL"), {course});
        for (int i = 1; i <= 300; ++i) {
            const TMinSec minutes = 30 + i;
            // Runner i reaches position 1 at 1+i, position 2 one minute later and the finish at
            // 30+i, so he is number i of the class at each of them. Whole minutes let plain
            // addition work on minutes.seconds values. The name is padded with zeros so that names
            // sort as the numbers do.
            addRunner(big, QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), t(minutes),
                {{1.00 + i, 1.00 + i}, {2.00 + i, 1.00}, {minutes, minutes - 2.00 - i}});
        }
        addRunner(small, QStringLiteral("S1"), t(50.00), {{5.00, 5.00}});
        addRunner(small, QStringLiteral("S2"), t(51.00), {{6.00, 6.00}});
        addRunner(small, QStringLiteral("S3"), t(52.00), {});
        addRunner(
            small, QStringLiteral("S4"), status(rsDidNotFinish), {{1.00, 1.00}, {2.00, 1.00}});
        addRunner(small, QStringLiteral("S5"), status(rsMissingPunch), {});
        CalculateSplitPlaces();

        load(QStringLiteral("BIG"));
        QCOMPARE(AnalysisRunnerCount, 300);
        QCOMPARE(AnalysisPlaces[300], 300);
        QCOMPARE(AnalysisAccPlaces[300][1], 300);
        // 256 is the telling case: cut to a byte it becomes 0, which reads as no place at all,
        // while 300 would become 44.
        QCOMPARE(AnalysisAccPlaces[256][2], 256);
        QCOMPARE(AnalysisBestAccTimes[3], t(31.00));

        load(QStringLiteral("SMALL"));
        QCOMPARE(AnalysisRunnerCount, 5);
        // Five runners and the unused entry 0; a larger size would mean rows left over from the
        // 300.
        QCOMPARE(AnalysisNames.size(), size_t(6));
        QCOMPARE(AnalysisAccTimes.size(), size_t(6));
        // The place in the list comes from the run time, so S3 is third without a single split.
        QCOMPARE(AnalysisPlaces, std::vector<int32_t>({0, 1, 2, 3, 0, 0}));
        QCOMPARE(row(1), QStringLiteral("5.00/1 5.00/1 | - | -"));
        // S4 has a time at the second control, but his status keeps him from setting the best
        // there.
        QCOMPARE(row(3), QStringLiteral("- | - | -"));
        // Nobody of the class holds a place at the second control or the finish.
        QCOMPARE(bestTimes(AnalysisBestAccTimes), QStringLiteral("5.00 - -"));
        QCOMPARE(bestTimes(AnalysisBestLegTimes), QStringLiteral("5.00 - -"));
    }

    // CheckAnalysisCourse must refuse a class on a free-order course with one message box and let
    // other classes pass silently.
    void freeOrderCourseRefused()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        CourseFixture::addMap();
        const int32_t plain = addCourse(QStringLiteral("A"), {31, 32});
        const int32_t score = addCourse(QStringLiteral("SCORE"), {31, 32}, true);
        EventStore::addClass(QStringLiteral("H21"), {plain});
        EventStore::addClass(QStringLiteral("OPEN"), {score});
        ScriptedDialogs dialogs;
        QVERIFY(CheckAnalysisCourse(QStringLiteral("H21")));
        // An unknown class is let through without a message; loading it then gives an empty data
        // set, as loadsOneClass shows.
        QVERIFY(CheckAnalysisCourse(QStringLiteral("M99")));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!CheckAnalysisCourse(QStringLiteral("OPEN")));
        QCOMPARE(dialogs.boxes.size(), 1);
        // The message ends with the name of the course, SCORE, not of the class, OPEN.
        QCOMPARE(dialogs.boxes.first().message,
            LangText("Tuto funkci nelze použít na typ trati s libovolným pořadím",
                "This function can not be applied on the course with free control sequence")
                + QStringLiteral(" SCORE"));
        QCOMPARE(dialogs.boxes.first().type, mtInformation);
    }

    // Each row gives the text of the first column, the key at the end of the line and the three
    // numbers expected back from that key.
    void runKeyOfTheFirstLine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<int>("competitor");
        QTest::addColumn<int>("team");
        QTest::addColumn<int>("leg");
        QTest::newRow("individual, stage 1")
            << "45.30" << qint64(TCasy::MakeKey(1, 0, 812, 0)) << 812 << 0 << 0;
        QTest::newRow("relay, stage 3")
            << "37-2" << qint64(TCasy::MakeKey(3, 37, 5, 2)) << 5 << 37 << 2;
        // Twelve characters in a column meant for ten, together with the largest team, competitor
        // and leg their digits in the key can hold.
        QTest::newRow("first column longer than 10")
            << "123456789012" << qint64(TCasy::MakeKey(10, 9999, 99999, 9)) << 99999 << 9999 << 9;
    }
    void runKeyOfTheFirstLine()
    {
        QFETCH(QString, first);
        QFETCH(qint64, key);
        QFETCH(int, competitor);
        QFETCH(int, team);
        QFETCH(int, leg);
        // The rows build their keys with MakeKey, so one literal pins the layout itself: stage 3,
        // team 0037, leg 2, competitor 00005. Such a key does not fit 32 bits.
        QCOMPARE(TCasy::MakeKey(3, 37, 5, 2), 30037200005LL);
        // A line as the list holds it: first column of 10, name of 40 and key of 15 characters,
        // with a space between them.
        AnalysisRunnerList
            = {PadLeft(first, 10) + QLatin1Char(' ') + PadRight(QStringLiteral("Name"), 40)
                + QLatin1Char(' ') + PadLeft(QString::number(key), 15)};
        // -1 is no expected value, so an output left unset fails the comparison. The local t hides
        // the time helper in this function.
        int c = -1, t = -1, l = -1;
        QVERIFY(GetSelectedRunnerKey(c, t, l));
        QCOMPARE(c, competitor);
        QCOMPARE(t, team);
        QCOMPARE(l, leg);
        QCOMPARE(RunnerLineKey(AnalysisRunnerList.first()), key);
        AnalysisRunnerList.clear();
        // With an empty list there is no line to take a key from, and the answer is false.
        QVERIFY(!GetSelectedRunnerKey(c, t, l));
    }

    // Results are minutes.seconds too, except the percentages. The zero cases have a defined
    // result of 0 instead of a division by zero.
    void derivedValues()
    {
        QCOMPARE(AnalysisMinuteLoss(t(12.30), t(10.00)), 2.30);
        QCOMPARE(AnalysisMinuteLoss(t(10.00), t(10.00)), 0.0);
        // Borrows across the minute: 61:10 less 59:50 is 1:20, where subtracting the plain numbers
        // would give 1.60.
        QCOMPARE(AnalysisMinuteLoss(t(61.10), t(59.50)), 1.20);
        // Worked in seconds: 150 lost on 600 is 25 %. The plain numbers, 2.30 on 10.00, would give
        // 23.
        QCOMPARE(AnalysisPercentLoss(t(12.30), t(10.00)), 25.0);
        QCOMPARE(AnalysisPercentLoss(t(10.00), t(10.00)), 0.0);
        QCOMPARE(AnalysisPercentLoss(t(10.00), t(0)), 0.0);
        QCOMPARE(AnalysisAveragePerKm(t(7.30), 1.5), 5.00);
        QCOMPARE(AnalysisAveragePerKm(t(10.00), 4), 2.30);
        QCOMPARE(AnalysisAveragePerKm(t(10.00), 0), 0.0);
    }
};

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAnalysisCore)
#include "tst_analysiscore.moc"
