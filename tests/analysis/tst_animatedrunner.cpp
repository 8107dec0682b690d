// The animated runner on a real event in both store modes: the control list from punches and
// from splits, the route and the times of its points (straight and drawn), the runner's place
// at a clock time, the from-control taken by its number in the course, and the runner's way
// drawn for a course.

#include "analysis/AnimatedRunner.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/LineRecord.h"
#include "data/WorkCourse.h"
#include "maps/LineDrawing.h"
#include "maps/LineObjects.h"
#include "maps/MapEditState.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <memory>

namespace {

// One punch of a test card. Time is a clock time in minutes.seconds, so 64.30 is 64 min 30 s,
// while the expected strings further down count from the start unless start mode is on.
struct TPunch
{
    int Code;
    TMinSec Time; // 0: the punch has no time
};

// A run of stage 1 starting at 60.00 with its card's punches; finish 0 is no finish time.
int32_t addRunner(int32_t classId, const QString &name, std::initializer_list<TPunch> punches,
    TMinSec finish, int32_t lineId = 0)
{
    // Each runner is a new person, and the card number is built from the person's id, so the
    // punches of two runners never land on one card.
    const int32_t person = EventStore::addPerson(name);
    const int32_t card = 1000 + person;
    const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
        // The run record takes packed times, so start and finish go through MinSecToPacked. A
        // finish of 0 becomes NoTime, since a packed 0 would not say that the time is missing.
        r.StartTime = MinSecToPacked(60.00);
        r.FinishTime = finish == 0 ? NoTime : MinSecToPacked(finish);
        r.ChipNo = card;
        r.PunchesNo = uint8_t(punches.size());
        r.Id_Line = uint16_t(lineId);
    });
    int n = 1;
    // Punches are numbered from 1 in the order given, which need not be the order of their times.
    // A punch that can't be stored only logs a warning and the run id is still returned, so a
    // comparison failing later may have its cause in the log.
    for (const TPunch &p : punches) {
        if (!AppendPunch(card, 0, n++, p.Code, p.Time)) qWarning("punch not stored");
    }
    return run;
}

// Stage 1: S1 (0,0) -> 31 (0,60) -> 32 (80,60) -> 33 (80,0) -> F21 (40,0), course "C1" of class
// H21; 39 lies 0.0003 mm from 31. The runs by name, with the ids of "course C1" and "class
// H21"; most run the course in 1, 3, 4.30 and 6
// minutes from their start at 60.00.
QHash<QString, int32_t> addEvent()
{
    // The store has to be open before this is called. The order matters: the course needs its
    // points, the class takes the course's id, and each runner takes the class's id.
    CurrentStage = 1;
    for (const auto &[number, x, y] : std::initializer_list<std::tuple<int, double, double>> {
             {1, 0, 0}, {31, 0, 60}, {32, 80, 60}, {33, 80, 0}, {21, 40, 0}, {39, 0, 60.0003}})
        CourseFixture::addPoint(number, x, y);
    const int32_t course
        = CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("C1"), {31, 32, 33}));
    const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {course});
    // The map holds the course and class ids beside the run ids. The prefixes "course" and "class"
    // keep those keys apart from the runner names.
    QHash<QString, int32_t> runs {
        {QStringLiteral("course C1"), course}, {QStringLiteral("class H21"), h21}};
    // Stores a runner and files its id under the same name. The test rows pick a runner by this
    // text, so renaming one here means changing the rows too, because a missing key gives id 0.
    const auto add = [&](const char *name, std::initializer_list<TPunch> punches, TMinSec finish,
                         int32_t lineId = 0) {
        runs.insert(
            QLatin1String(name), addRunner(h21, QLatin1String(name), punches, finish, lineId));
    };
    add("punches", {{31, 61.00}, {32, 63.00}, {33, 64.30}}, 66.00);
    add("splits", {}, 64.40);
    // Splits are times since the start, not clock times. Positions 1 to 3 are the controls 31, 32
    // and 33, and position 4 is the finish, whose 4.40 agrees with the finish time 64.40 less the
    // start 60.00.
    int position = 1;
    for (TMinSec acc : {1.10, 2.20, 3.30, 4.40}) {
        if (!StoreSplit(1, runs.value(QStringLiteral("splits")), position++, acc, 0))
            qWarning("split not stored");
    }
    // No punches, no splits and no finish time: such a runner has nothing but its start.
    add("neither", {}, 0);
    add("stops early", {{31, 61.00}, {32, 63.00}}, 0);
    add("two without time", {{31, 61.00}, {32, 0}, {33, 0}}, 66.00);
    add("code without point", {{31, 61.00}, {77, 62.00}, {33, 64.30}}, 66.00);
    add("zero leg", {{31, 61.00}, {39, 61.30}, {32, 63.00}}, 66.00);
    // Back to 31 after 33 and nearer to it than on the way out.
    add("twice", {{31, 61.00}, {32, 63.00}, {33, 64.30}}, 66.00,
        StoreNewLine({{0, 0}, {0, 58}, {80, 60}, {80, 0}, {1, 60}, {40, 0}}, 0, 0));
    // Drawn routes of runners without a finish time, the way the course goes.
    add("stops early, drawn", {{31, 61.00}, {32, 63.00}}, 0,
        StoreNewLine({{0, 0}, {0, 60}, {80, 60}, {80, 0}, {40, 0}}, 0, 0));
    // The line covers the whole course, yet no time beyond the start exists to spread over it.
    add("neither, drawn", {}, 0, StoreNewLine({{0, 0}, {0, 60}, {80, 60}, {80, 0}, {40, 0}}, 0, 0));
    // Two points 2 mm either side of 32.
    add("equal", {{31, 61.00}, {32, 63.00}, {33, 64.30}}, 66.00,
        StoreNewLine({{0, 0}, {0, 60}, {78, 60}, {82, 60}, {80, 0}, {40, 0}}, 0, 0));
    // A station's clock behind: 33 punched before 32; one ahead: 33 punched after the finish.
    add("clock behind", {{31, 61.00}, {32, 63.00}, {33, 62.00}}, 66.00);
    add("clock ahead", {{31, 61.00}, {32, 63.00}, {33, 67.00}}, 66.00);
    // A route of a single point, 10 mm beside 31.
    add("one point, drawn", {{31, 61.00}, {32, 63.00}, {33, 64.30}}, 66.00,
        StoreNewLine({{10, 60}}, 0, 0));
    // Out to 33 and back the same way through 32 and 31 to the finish.
    add("out and back", {{31, 61.00}, {32, 63.00}, {33, 64.30}, {32, 66.00}, {31, 68.00}}, 69.00,
        StoreNewLine({{0, 0}, {0, 60}, {80, 60}, {80, 0}, {80, 60}, {0, 60}, {40, 0}}, 0, 0));
    return runs;
}

// PrepareRunner gets no run id: it works on the run and the course loaded just before, so the
// loads must come first and in this order. If the run can't be loaded, the course is not tried,
// and only a warning is logged.
TZavSim prepare(int32_t runId, const TRunnerOptions &options)
{
    TZavSim runner(0);
    if (!LoadRun(runId, false, false) || !LoadRunCourse()) qWarning("run without course");
    PrepareRunner(runner, options);
    return runner;
}

// Codes and Times run in parallel. Entry 0 is the start, and LastIndex() is the index of the last
// entry, not the count, hence the <= in the loop.
QString controlList(const TZavSim &runner)
{
    QStringList entries;
    for (int e = 0; e <= runner.LastIndex(); ++e)
        entries << QStringLiteral("%1:%2").arg(runner.Codes[e]).arg(runner.Times[e]);
    return entries.join(QLatin1Char(' '));
}

// Numbers are written with at most six significant digits and no trailing zeros. A distance of
// 132.11102 therefore reads 132.111 and the time 4.30 reads 4.3, and the expected strings must be
// written that way.
QString route(const TZavSim &runner)
{
    QStringList points;
    for (const TRoutePoint &p : runner.RoutePoints)
        points << QStringLiteral("%1,%2,%3,%4").arg(p.X).arg(p.Y).arg(p.Distance).arg(p.Time);
    return points.join(QLatin1Char(' '));
}

// Times alone, for the rows where the places are already given by the drawn line or by the course.
QString routeTimes(const TZavSim &runner)
{
    QStringList times;
    for (const TRoutePoint &p : runner.RoutePoints)
        times << QString::number(p.Time);
    return times.join(QLatin1Char(' '));
}

// Drawn routes are used unless a caller passes useRoutes as false. The from-control is a number in
// the course, where 0 is the start.
TRunnerOptions options(bool startMode, bool emptyControls, int from, bool useRoutes = true)
{
    TRunnerOptions o;
    o.StartMode = startMode;
    o.EmptyControls = emptyControls;
    o.FromControl = from;
    o.UseRoutes = useRoutes;
    return o;
}

} // namespace

// QTest::addColumn and QFETCH find the type through Qt's meta-type system. The macro has to stand
// at global scope, so it can't move into the anonymous namespace above.
Q_DECLARE_METATYPE(TRunnerOptions)

class TestAnimatedRunner : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    // QtTest calls init and cleanup around every data row, not just once for each test function.
    void init() { CurrentStage = 1; }
    // The stage, the work course and the line objects are global state. Without the resets, what
    // one row loaded would still be there when the next row opens its own store.
    void cleanup()
    {
        store.close();
        ResetWorkCourse();
        ResetLineObjects();
        CurrentStage = 1;
    }

    // Codes and times "code:time" of the control list, as the runner keeps them.
    void controlListFromPunchesAndSplits_data()
    {
        // The mode column comes first because modeRow fills it. The values streamed after modeRow
        // must follow the order of the addColumn calls below.
        EventStore::addModeColumn();
        QTest::addColumn<QString>("runner");
        QTest::addColumn<bool>("startMode");
        QTest::addColumn<QString>("expected");
        for (const auto &[name, mode] : EventStore::modes()) {
            // The start at 60.00 is taken off each clock time: 61.00 gives 1, 64.30 gives 4.3 and
            // the finish at 66.00 gives 6.
            EventStore::modeRow(name, mode, "punches") << QStringLiteral(
                "punches") << false << QStringLiteral("1:0 31:1 32:3 33:4.3 21:6");
            EventStore::modeRow(name, mode, "splits") << QStringLiteral(
                "splits") << false << QStringLiteral("1:0 31:1.1 32:2.2 33:3.3 21:4.4");
            EventStore::modeRow(name, mode, "neither keeps only the start")
                << QStringLiteral("neither") << false << QStringLiteral("1:0");
            // The test switches EmptyControls on for every row, and 32 and 33 are still dropped.
            // That option affects the corners of the route, not this list.
            EventStore::modeRow(name, mode, "two controls without time both go")
                << QStringLiteral("two without time") << false << QStringLiteral("1:0 31:1 21:6");
            EventStore::modeRow(name, mode, "a code without a point goes") << QStringLiteral(
                "code without point") << false << QStringLiteral("1:0 31:1 33:4.3 21:6");
            EventStore::modeRow(name, mode, "start mode adds the start time") << QStringLiteral(
                "punches") << true << QStringLiteral("1:60 31:61 32:63 33:64.3 21:66");
            // Of the pair 32 at 63.00 and 33 at 62.00, the later entry goes: 32 keeps its time and
            // 33 is left out.
            EventStore::modeRow(name, mode, "a time behind the one before goes")
                << QStringLiteral("clock behind") << false << QStringLiteral("1:0 31:1 32:3 21:6");
            // 33 was punched at 67.00 and the finish is at 66.00. The finish time wins, so the
            // punch goes and 21 stays.
            EventStore::modeRow(name, mode, "a time after the finish goes")
                << QStringLiteral("clock ahead") << false << QStringLiteral("1:0 31:1 32:3 21:6");
            EventStore::modeRow(name, mode, "start mode drops controls without time too")
                << QStringLiteral("two without time") << true << QStringLiteral("1:60 31:61 21:66");
        }
    }
    void controlListFromPunchesAndSplits()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, runner);
        QFETCH(bool, startMode);
        QFETCH(QString, expected);
        QVERIFY(store.open(mode));
        const QHash<QString, int32_t> runs = addEvent();
        const TZavSim sim = prepare(runs.value(runner), options(startMode, true, 0));
        QCOMPARE(controlList(sim), expected);
    }

    // Route points "x,y,distance,time" of the straight route, or only the times of a drawn one.
    void routeAndItsTimes_data()
    {
        // The drawn column is compared with HasRoute. The form of the expected text decides what
        // else is compared: with commas the full points, without them only the times.
        EventStore::addModeColumn();
        QTest::addColumn<QString>("runner");
        QTest::addColumn<TRunnerOptions>("options");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("expected");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "straight")
                << QStringLiteral("punches") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3 80,0,200,4.3 40,0,240,6");
            EventStore::modeRow(name, mode, "start mode gives clock times")
                << QStringLiteral("punches") << options(true, true, 0) << false
                << QStringLiteral("0,0,0,60 0,60,60,61 80,60,140,63 80,0,200,64.3 40,0,240,66");
            // Every time is shifted by the time at control 1, one minute here, so the start gets
            // -1 and the finish 5. Places and distances stay as they were.
            EventStore::modeRow(name, mode, "from-control 1: negative times before it")
                << QStringLiteral("punches") << options(false, true, 1) << false
                << QStringLiteral("0,0,0,-1 0,60,60,0 80,60,140,2 80,0,200,3.3 40,0,240,5");
            // From 31 to the finish it is 80 + 60 + 40 = 180 mm in 5 minutes. 32 lies 80 mm along,
            // which takes 133 s and gives 3.13; 33 lies 140 mm along, which takes 233 s and gives
            // 4.53.
            EventStore::modeRow(name, mode, "controls without time stay corners")
                << QStringLiteral("two without time") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3.13 80,0,200,4.53 40,0,240,6");
            // The same runner with EmptyControls off goes straight from 31 to the finish: 72.111
            // mm on top of the first 60.
            EventStore::modeRow(name, mode, "controls without time are no corners")
                << QStringLiteral("two without time") << options(false, false, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 40,0,132.111,6");
            // 33 is passed on the way from 32 to the finish, 60 of its 100 mm: nobody jumps
            // from 33 back to the leg before.
            EventStore::modeRow(name, mode, "a time out of order is passed as one without")
                << QStringLiteral("clock behind") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3 80,0,200,4.48 40,0,240,6");
            // Without 33 as a corner the way from 32 to the finish is the slanting 72.111 mm,
            // added to the 140 mm run so far.
            EventStore::modeRow(name, mode, "a time after the finish is passed as one without")
                << QStringLiteral("clock ahead") << options(false, false, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3 40,0,212.111,6");
            // HasRoute has to be 0 here although the run has a line id, and the points are those
            // of the straight route.
            EventStore::modeRow(name, mode, "a drawn route of one point is none")
                << QStringLiteral("one point, drawn") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3 80,0,200,4.3 40,0,240,6");
            EventStore::modeRow(name, mode, "only the start") << QStringLiteral(
                "neither") << options(false, true, 0) << false << QStringLiteral("0,0,0,0");
            // EmptyControls is on, but 33 and the finish add no points: after the last time
            // nothing is left to share a time out from.
            EventStore::modeRow(name, mode, "the straight route ends at the last time")
                << QStringLiteral("stops early") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3");
            // 31 and 39 have the same place and distance in the route, so only the time moves on,
            // from 1 to 1.30. 33 was not punched at all, so it is no corner even with
            // EmptyControls on.
            EventStore::modeRow(name, mode, "a zero-length leg waits at its control")
                << QStringLiteral("zero leg") << options(false, true, 0) << false
                << QStringLiteral("0,0,0,0 0,60,60,1 0,60,60,1.3 80,60,140,3 40,0,212.111,6");
            // The point (0,58) is 2 mm from 31 and (1,60) only 1 mm, yet 31 belongs to the first,
            // as it comes before 32. The point (1,60) gets a shared time: 99.2 of the 170.8 mm
            // from 33 to the finish in 90 s is 52 s, so 5.22.
            EventStore::modeRow(name, mode, "drawn route passing a control twice")
                << QStringLiteral("twice") << options(false, true, 0) << true
                << QStringLiteral("0 1 3 4.3 5.22 6");
            // 32 takes the point (78,60) with time 3. The point (82,60) is then 4 mm into the 64
            // mm to 33, which is 6 s of the 90 and gives 3.06.
            EventStore::modeRow(name, mode, "equal distances take the lower point")
                << QStringLiteral("equal") << options(false, true, 0) << true
                << QStringLiteral("0 1 3 3.06 4.3 6");
            // 32 and 31 on the way back are each nearest to their way-out points first.
            EventStore::modeRow(name, mode, "drawn route out and back over two controls")
                << QStringLiteral("out and back") << options(false, true, 0) << true
                << QStringLiteral("0 1 3 4.3 6 8 9");
            // Without a finish time the drawn route ends where the last time was.
            EventStore::modeRow(name, mode, "a drawn route ends at the last time")
                << QStringLiteral("stops early, drawn") << options(false, true, 0) << true
                << QStringLiteral("0,0,0,0 0,60,60,1 80,60,140,3");
            EventStore::modeRow(name, mode, "a drawn route without times keeps its start")
                << QStringLiteral("neither, drawn") << options(false, true, 0) << true
                << QStringLiteral("0,0,0,0");
            // This runner's line is ignored with UseRoutes off: HasRoute is 0 and the five times
            // are those of the straight route, without the sixth point of the drawn one.
            EventStore::modeRow(name, mode, "drawn route not animated")
                << QStringLiteral("twice") << options(false, true, 0, false) << false
                << QStringLiteral("0 1 3 4.3 6");
        }
    }
    void routeAndItsTimes()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, runner);
        QFETCH(TRunnerOptions, options);
        QFETCH(bool, drawn);
        QFETCH(QString, expected);
        QVERIFY(store.open(mode));
        const QHash<QString, int32_t> runs = addEvent();
        const TZavSim sim = prepare(runs.value(runner), options);
        // QCOMPARE needs both sides of one type, hence the cast to the type of HasRoute.
        QCOMPARE(sim.HasRoute, uint8_t(drawn ? 1 : 0));
        QCOMPARE(expected.contains(QLatin1Char(',')) ? route(sim) : routeTimes(sim), expected);
    }

    // A drawn route of 150 points on the first leg of a minute, 0.4 s apart: its time is shared
    // along the leg, not lost in rounding each step to whole seconds.
    void aDenseRouteSharesItsTime_data() { EventStore::modeRows(); }
    void aDenseRouteSharesItsTime()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const QHash<QString, int32_t> runs = addEvent();
        QList<QPointF> points {{0, 0}};
        for (int i = 1; i <= 150; ++i)
            points << QPointF(0, 0.4 * i);
        points << QPointF(80, 60) << QPointF(80, 0) << QPointF(40, 0);
        const int32_t run
            = addRunner(runs.value(QStringLiteral("class H21")), QStringLiteral("dense"),
                {{31, 61.00}, {32, 63.00}, {33, 64.30}}, 66.00, StoreNewLine(points, 0, 0));
        const TZavSim sim = prepare(run, options(false, true, 0));
        // The start, 150 points up to 31, then 32, 33 and the finish make 154.
        QCOMPARE(sim.RoutePointCount(), 154);
        // Points 30 mm (half a minute) and 45 mm (three quarters) along the leg, then 31.
        QCOMPARE(sim.RoutePoints[75].Time, 0.30);
        QCOMPARE(sim.RoutePoints[113].Time, 0.45);
        QCOMPARE(sim.RoutePoints[150].Time, 1.00);
        // Rounding may give neighbouring points the same time, but the times must never go back.
        for (int k = 1; k < sim.RoutePointCount(); ++k)
            QVERIFY(sim.RoutePoints[k].Time >= sim.RoutePoints[k - 1].Time);
    }

    // The place "x,y segment" after one placement at the clock time, the runner starting from
    // its from-control. Route times 0 1 3 4.30 6 (from-control 1: -1 0 2 3.30 5).
    void positionAtClockTime_data()
    {
        QTest::addColumn<QString>("runner");
        QTest::addColumn<int>("from");
        QTest::addColumn<TMinSec>("clock");
        QTest::addColumn<QString>("expected");
        // The segment is 0 while the runner stands at an end of the route. In between it is the
        // number of the point behind the runner, counted from 1.
        QTest::newRow("before the first time")
            << QStringLiteral("punches") << 0 << TMinSec(-1) << QStringLiteral("0,0 0");
        QTest::newRow("at the first time")
            << QStringLiteral("punches") << 0 << TMinSec(0) << QStringLiteral("0,0 0");
        // A time equal to a point's own time belongs to the leg that starts there, so the segment
        // is already 2.
        QTest::newRow("at a point's own time")
            << QStringLiteral("punches") << 0 << TMinSec(1.00) << QStringLiteral("0,60 2");
        QTest::newRow("between, along x")
            << QStringLiteral("punches") << 0 << TMinSec(2.00) << QStringLiteral("40,60 2");
        // 4.00 is 60 s after 33's neighbour 32, of the 90 s the leg takes. Two thirds of the 60 mm
        // are run, which leaves y at 20.
        QTest::newRow("between, along y")
            << QStringLiteral("punches") << 0 << TMinSec(4.00) << QStringLiteral("80,20 3");
        // 5.15 is 45 s into the 90 s from 33 at 4.30 to the finish at 6, so x is halfway between
        // 80 and 40.
        QTest::newRow("between, slanting")
            << QStringLiteral("punches") << 0 << TMinSec(5.15) << QStringLiteral("60,0 4");
        QTest::newRow("at the last time")
            << QStringLiteral("punches") << 0 << TMinSec(6.00) << QStringLiteral("40,0 0");
        QTest::newRow("after the last time")
            << QStringLiteral("punches") << 0 << TMinSec(9.00) << QStringLiteral("40,0 0");
        // Clock 0 is the moment of leaving control 1, which is point 2 of the route, so the place
        // is 31 and not the start.
        QTest::newRow("from-control at clock 0")
            << QStringLiteral("punches") << 1 << TMinSec(0) << QStringLiteral("0,60 2");
        QTest::newRow("from-control, later")
            << QStringLiteral("punches") << 1 << TMinSec(1.00) << QStringLiteral("40,60 2");
        QTest::newRow("only the start, later")
            << QStringLiteral("neither") << 0 << TMinSec(5.00) << QStringLiteral("0,0 0");
        QTest::newRow("drawn, only the start, later")
            << QStringLiteral("neither, drawn") << 0 << TMinSec(5.00) << QStringLiteral("0,0 0");
        QTest::newRow("drawn, after the last punch") << QStringLiteral("stops early, drawn") << 0
                                                     << TMinSec(9.00) << QStringLiteral("80,60 0");
    }
    void positionAtClockTime()
    {
        QFETCH(QString, runner);
        QFETCH(int, from);
        QFETCH(TMinSec, clock);
        QFETCH(QString, expected);
        // Placement is checked in one store mode only; the control list and route tests above run
        // in both.
        QVERIFY(store.open(StoreMode::Tables));
        const QHash<QString, int32_t> runs = addEvent();
        TZavSim sim = prepare(runs.value(runner), options(false, true, from));
        // PrepareRunner alone already puts the runner at its from-control, before any clock time
        // is given.
        QCOMPARE(QStringLiteral("%1,%2").arg(sim.X).arg(sim.Y),
            from == 0 ? QStringLiteral("0,0") : QStringLiteral("0,60"));
        RunnerPositionAt(sim, clock, from);
        QCOMPARE(
            QStringLiteral("%1,%2 %3").arg(sim.X).arg(sim.Y).arg(sim.CurrentSegment), expected);
        // Points are numbered from 1 here, and the flag true asks for x. A number past the last
        // point gives 0, which the last check below relies on.
        QCOMPARE(GetRoutePointCoord(sim, 1, false), 0.0);
        const double lastX = runner == QLatin1String("punches") ? 40.0
            : runner.startsWith(QLatin1String("stops early"))   ? 80.0
                                                                : 0.0;
        QCOMPARE(GetRoutePointCoord(sim, sim.RoutePointCount(), true), lastX);
        QCOMPARE(GetRoutePointCoord(sim, sim.RoutePointCount() + 1, true), 0.0);
    }

    // The from-control is the course's control of that number, whatever the control list lacks
    // or holds more before it: every runner leaves it at clock 0, one without a time there as
    // its straight route passes it. The course's times by number: own, shared out by distance
    // where missing (33 of "zero leg" 60 of 100 mm from 32 to the finish), the extra punch 39
    // left out.
    void fromControlByTheCourse_data()
    {
        QTest::addColumn<QString>("runner");
        QTest::addColumn<QString>("courseTimes");
        QTest::addColumn<QString>("pointTimes");
        QTest::newRow("all punched") << QStringLiteral("punches") << QStringLiteral("0 1 3 4.3 6")
                                     << QStringLiteral("-3 -2 0 1.3 3");
        // The shared time 3.13 at 32 becomes the zero. The later times are subtracted in minutes
        // and seconds: 4.53 less 3.13 is 1.40, and 6 less 3.13 is 2.47.
        QTest::newRow("no time at the from-control")
            << QStringLiteral("two without time") << QStringLiteral("0 1 3.13 4.53 6")
            << QStringLiteral("-3.13 -2.13 0 1.4 2.47");
        // Entry 2 of this runner's control list is 39, but control 2 of the course is 32. The zero
        // must fall on 32, which leaves 39 at -1.3. 33 has a course time though the route has no
        // point for it.
        QTest::newRow("an extra punch before it")
            << QStringLiteral("zero leg") << QStringLiteral("0 1 3 4.48 6")
            << QStringLiteral("-3 -2 -1.3 0 3");
    }
    void fromControlByTheCourse()
    {
        QFETCH(QString, runner);
        QFETCH(QString, courseTimes);
        QFETCH(QString, pointTimes);
        QVERIFY(store.open(StoreMode::OwnFiles));
        const QHash<QString, int32_t> runs = addEvent();
        TZavSim sim = prepare(runs.value(runner), options(false, true, 2));
        // The course list includes the start and the finish, so a control's number in the course
        // is also its index here, and from-control 2 is 32.
        QCOMPARE(sim.CourseCodes, QList<uint16_t>({1, 31, 32, 33, 21}));
        QStringList times;
        for (TMinSec t : sim.CourseTimes)
            times << QString::number(t);
        QCOMPARE(times.join(QLatin1Char(' ')), courseTimes);
        QCOMPARE(routeTimes(sim), pointTimes);
        // At 32 when it is prepared and when the clock starts.
        QCOMPARE(QPointF(sim.X, sim.Y), QPointF(80, 60));
        RunnerPositionAt(sim, 0, 2);
        QCOMPARE(QPointF(sim.X, sim.Y), QPointF(80, 60));
    }

    // A card of 100 punches keeps every one of them.
    void hundredPunches_data() { EventStore::modeRows(); }
    // The card repeats the three controls of the course over and over, so punches that don't fit
    // the course have to stay in the list as well.
    void hundredPunches()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const QHash<QString, int32_t> ids = addEvent();
        const int32_t person = EventStore::addPerson(QStringLiteral("long"));
        const int32_t run = EventStore::addRun(
            1, 0, 0, person, ids.value(QStringLiteral("class H21")), [](TRunRecord &r) {
                r.StartTime = MinSecToPacked(60.00);
                r.FinishTime = MinSecToPacked(62.00);
                r.ChipNo = 77777;
                r.PunchesNo = 100;
            });
        const int codes[] = {31, 32, 33};
        // Punch n comes n seconds after the start: n * 100 hundredths. The last one is at 100 s,
        // or 1.40, still before the finish at 2.00.
        for (int n = 1; n <= 100; ++n)
            QVERIFY(AppendPunch(
                77777, 0, n, codes[n % 3], AddMinSec(60.00, HundredthsToMinSec(n * 100))));
        const TZavSim sim = prepare(run, options(false, true, 0));
        // Entry 0 is the start, 1 to 100 are the punches and 101 is the finish, so the route has
        // 102 points.
        QCOMPARE(sim.LastIndex(), 101);
        QCOMPARE(sim.Codes[100], uint16_t(codes[100 % 3]));
        QCOMPARE(sim.Times[100], TMinSec(1.40));
        QCOMPARE(sim.Codes[101], uint16_t(21));
        QCOMPARE(sim.Times[101], TMinSec(2.00));
        QCOMPARE(sim.RoutePointCount(), 102);
        QCOMPARE(sim.RoutePoints.last().Time, TMinSec(2.00));
    }

    // The runner's way of the selected course, read back from the store, a dashed line though an
    // area kind was chosen for drawing; the refusals add no line.
    void preparesRunnersWay_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("points");
        // Builds the expected message in the language in use, through the same LangText choice as
        // the other messages here.
        const auto drawn = [](const QString &course) {
            return LangText("Trať závodníka pro trať %s byla předkrelena",
                "Runners way for course %s has been drawn")
                .replace(QLatin1String("%s"), course);
        };
        const QString noCourse = LangText("Není vybrána žádná trať", "No course selected");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "course")
                << int(skCourseElement) << QStringLiteral("C1") << drawn(QStringLiteral("C1"))
                << QStringLiteral("0,0 0,60 80,60 80,0 40,0");
            // 77 has no place in the stage: the way goes straight from 31 to 33.
            EventStore::modeRow(name, mode, "control without a place")
                << int(skCourseElement) << QStringLiteral("C77") << drawn(QStringLiteral("C77"))
                << QStringLiteral("0,0 0,60 80,0 40,0");
            EventStore::modeRow(name, mode, "relay course")
                << int(skCourseElement) << QStringLiteral("REL")
                << LangText("Trať štafet není možno předkreslit",
                       "It is no possible to predraw relay course")
                << QString();
            // The course id is a valid one; it is the kind skLine that makes this a refusal.
            EventStore::modeRow(name, mode, "no course selected")
                << int(skLine) << QStringLiteral("C1") << noCourse << QString();
            // The map window can still hold a course that was deleted since it was selected.
            EventStore::modeRow(name, mode, "selected course deleted")
                << int(skCourseElement) << QStringLiteral("GONE") << noCourse << QString();
        }
    }
    void preparesRunnersWay()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, kind);
        QFETCH(QString, course);
        QFETCH(QString, message);
        QFETCH(QString, points);
        QVERIFY(store.open(mode));
        const QHash<QString, int32_t> ids = addEvent();
        const int32_t relay = EventStore::addCourse(1, QStringLiteral("REL"), 2, {31, 32}, 2);
        // All the courses are stored for every row, and the row picks one by name.
        const QHash<QString, int32_t> courses {
            {QStringLiteral("C1"), ids.value(QStringLiteral("course C1"))},
            {QStringLiteral("REL"), relay},
            {QStringLiteral("C77"),
                CourseFixture::store(
                    CourseFixture::singleCourse(QStringLiteral("C77"), {31, 77, 33}))},
            {QStringLiteral("GONE"),
                CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("GONE"), {31}))}};
        const int32_t courseId = courses.value(course);
        if (course == QLatin1String("GONE")) {
            // DeleteRecord is given only the record kind and works on the record loaded last, so
            // the course has to be loaded first.
            QVERIFY(GetRecordById(rkCourse, courseId));
            DeleteRecord(rkCourse);
        }
        // Taken after the event is set up, because its drawn routes are lines too. Only a line
        // added by the call below may make a difference.
        const QList<int32_t> before = EventStore::liveIds(rkLine);
        // The drawing style is set to the opposite of what the way must have: no line and a
        // hatched area. The last two checks would fail if the way took this style over.
        NewLineStyle.LineStyle = lsNone;
        NewLineStyle.AreaStyle = asHatching;
        // Must exist before the call, as it catches the message box that the call brings up.
        ScriptedDialogs dialogs;
        const int32_t lineId = PrepareRunnersWayForSelection(kind, courseId);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, message);
        QCOMPARE(dialogs.boxes[0].type, points.isEmpty() ? mtWarning : mtInformation);
        // An empty points text marks a refusal: a warning, id 0 and an unchanged list of lines.
        if (points.isEmpty()) {
            QCOMPARE(lineId, 0);
            QCOMPARE(EventStore::liveIds(rkLine), before);
            return;
        }
        // Exactly one line was added, and it is the one whose id was returned.
        QCOMPARE(EventStore::liveIds(rkLine), before + QList<int32_t> {lineId});
        QStringList stored;
        for (const QPointF &p : CourseFixture::linePoints(lineId))
            stored << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        QCOMPARE(stored.join(QLatin1Char(' ')), points);
        // The loaded line is owned here and freed at the end of the row. It is checked before its
        // record is read.
        const std::unique_ptr<TLinie> line(LoadLineById(lineId));
        QVERIFY(line);
        QCOMPARE(int(line->Rec.LineStyle), int(lsDashed));
        QCOMPARE(int(line->Rec.AreaStyle), int(asNone));
    }
};

// Runs under a QCoreApplication, so no window can be opened and message boxes have to go through
// ScriptedDialogs. The moc file is included after the class because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestAnimatedRunner)
#include "tst_animatedrunner.moc"
