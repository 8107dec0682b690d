#include "analysis/AnimatedRunner.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/FormatS.h"
#include "data/LineRecord.h"
#include "data/WorkCourse.h"
#include "maps/LineDrawing.h"
#include "maps/MapEditState.h"

#include <QtCore/QPointF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr TMinSec TimeMissing = 32000;

struct TEntry
{
    uint16_t Code = 0;
    TMinSec Time = 0;
    bool Timed = false; // a time neither 0 nor missing, before any start time is added
    bool Placed = false; // the code is a point of the current stage
    double X = 0;
    double Y = 0;
    int Corner = 0; // its point (from 1) of the straight route; 0 none
    int Number = -1; // the course's control number (0 the start); -1 a punch the course lacks
};

double keep3(double value)
{
    return double(Round(value * 1000)) / 1000;
}

bool isTimed(TMinSec time)
{
    return time != 0 && time < TimeMissing;
}

// The index key of a point is stage x 1000 + number, so a code of 1000 or more would find a
// point of a later stage: the record found must be the point asked for.
bool pointPosition(int code, double &x, double &y)
{
    if (code <= 0 || !SeekControl(CurrentStage, code) || ControlBuf.Stage != CurrentStage
        || ControlBuf.Number != code)
        return false;
    x = ControlBuf.X;
    y = ControlBuf.Y;
    return true;
}

TMinSec packedOrZero(const TPackedTime &time, TMinSec start)
{
    if (time.Minutes == NoTime.Minutes) return 0;
    return SubMinSec(PackedToMinSec(time), start);
}

// The number of the course's last entry, the finish.
int lastNumber(const TCourseSequence &course)
{
    return std::clamp(int(course.ControlCount) + 1, 1, SequencePositions - 1);
}

// The course's control number of each punched code: the punches are matched in order with the
// most controls of the course they can be (a longest common subsequence), so an extra punch or
// a control punched twice takes no other control's number; -1 for a punch left unmatched.
std::vector<int> punchNumbers(const QList<TEntry> &punches, const TCourseSequence &course)
{
    const int p = int(punches.size());
    const int n = lastNumber(course) - 1;
    const auto same
        = [&](int i, int k) { return punches[i - 1].Code == course.CodesByNumber[size_t(k)]; };
    std::vector<std::vector<int>> common(size_t(p) + 1, std::vector<int>(size_t(n) + 1, 0));
    for (int i = 1; i <= p; ++i)
        for (int k = 1; k <= n; ++k)
            common[size_t(i)][size_t(k)] = same(i, k)
                ? common[size_t(i) - 1][size_t(k) - 1] + 1
                : std::max(common[size_t(i) - 1][size_t(k)], common[size_t(i)][size_t(k) - 1]);
    std::vector<int> numbers(size_t(p), -1);
    for (int i = p, k = n; i > 0 && k > 0;) {
        if (same(i, k)) {
            numbers[size_t(i) - 1] = k;
            --i;
            --k;
        } else if (common[size_t(i) - 1][size_t(k)] >= common[size_t(i)][size_t(k) - 1]) {
            --i;
        } else {
            --k;
        }
    }
    return numbers;
}

// A station whose clock was behind gives a time earlier than one before it, and one whose clock
// was ahead a time after the finish: the runner would go back in time and then jump a whole leg
// at once. Such a time counts as none, so the runner passes that place on the way between its
// neighbours; the finish keeps its time, which is the result.
void dropTimesOutOfOrder(QList<TEntry> &list)
{
    const TEntry finish = list.last();
    TMinSec latest = list.first().Time;
    for (qsizetype e = 1; e < list.size(); ++e) {
        TEntry &entry = list[e];
        if (!entry.Timed) continue;
        const bool afterFinish = e + 1 < list.size() && finish.Timed && entry.Time > finish.Time;
        if (entry.Time < latest || afterFinish)
            entry.Timed = false;
        else
            latest = entry.Time;
    }
}

// The start, the points in the order passed and the finish, with their times since the start.
QList<TEntry> controlList(const TRunRecord &run, const TCourseSequence &course)
{
    const int stage = CurrentStage;
    const TMinSec start = PackedToMinSec(run.StartTime);
    QList<TEntry> list;
    list.append({course.Codes[0], 0});
    list[0].Number = 0;
    if (run.PunchesNo > 0) {
        QList<TEntry> punches;
        for (int n = 1; n <= run.PunchesNo; ++n) {
            FindPunch(stage, run.ChipNo, run.ChipUse, n);
            punches.append({PunchBuf.ContCode, packedOrZero(PunchBuf.PunchTime, start)});
        }
        const std::vector<int> numbers = punchNumbers(punches, course);
        for (qsizetype i = 0; i < punches.size(); ++i)
            punches[i].Number = numbers[size_t(i)];
        list.append(punches);
        const int finish = std::clamp(int(course.PositionCount) + 1, 0, SequencePositions - 1);
        list.append({course.Codes[size_t(finish)], packedOrZero(run.FinishTime, start)});
        list.last().Number = lastNumber(course);
    } else {
        const int last = std::clamp(int(course.ControlCount) + 1, 0, SequencePositions - 1);
        for (int n = 1; n <= last; ++n) {
            const TMinSec time = FindSplit(stage, run.Header.Id, n)
                ? TMinSec(PackedToMinSec(SplitBuf.AbsTime))
                : TMinSec(0);
            list.append({course.CodesByNumber[size_t(n)], time});
            list.last().Number = n;
        }
    }
    for (TEntry &e : list) {
        e.Timed = isTimed(e.Time);
        e.Placed = pointPosition(e.Code, e.X, e.Y);
    }
    dropTimesOutOfOrder(list);
    return list;
}

// The course's controls by number, 0 the start to the finish, each with the runner's time there
// (as the list's): its own, else one shared out by distance between the controls around it that
// have one, as the straight route passes a control without time; TimeMissing after the last
// time. The start is the list's first entry.
QList<TEntry> courseControls(const QList<TEntry> &list, const TCourseSequence &course)
{
    const int last = lastNumber(course);
    QList<TEntry> controls(last + 1);
    controls[0] = list[0];
    for (int k = 1; k <= last; ++k) {
        TEntry &c = controls[k];
        c.Code = course.CodesByNumber[size_t(k)];
        c.Number = k;
        c.Placed = pointPosition(c.Code, c.X, c.Y);
    }
    for (const TEntry &e : list) {
        if (e.Number < 1 || e.Number > last || !e.Timed) continue;
        controls[e.Number].Time = e.Time;
        controls[e.Number].Timed = true;
    }
    // The start's time is known even when it is 0.
    controls[0].Timed = true;
    // Distance along the course through the controls that have a point.
    std::vector<double> along(size_t(last) + 1, 0);
    int placed = controls[0].Placed ? 0 : -1;
    for (int k = 1; k <= last; ++k) {
        along[size_t(k)] = along[size_t(k) - 1];
        if (!controls[k].Placed) continue;
        if (placed >= 0)
            along[size_t(k)] += std::hypot(
                controls[k].X - controls[placed].X, controls[k].Y - controls[placed].Y);
        placed = k;
    }
    int before = 0;
    for (int k = 1; k <= last; ++k) {
        if (controls[k].Timed) {
            before = k;
            continue;
        }
        int after = k + 1;
        while (after <= last && !controls[after].Timed)
            ++after;
        if (after > last) {
            controls[k].Time = TimeMissing;
            continue;
        }
        const TMinSec from = controls[before].Time;
        const double span = along[size_t(after)] - along[size_t(before)];
        const double share = span > 0 ? (along[size_t(k)] - along[size_t(before)]) / span : 1;
        controls[k].Time = AddMinSec(
            from, MinutesToMinSec(MinSecToMinutes(SubMinSec(controls[after].Time, from)) * share));
    }
    return controls;
}

// The run's drawn route when it is to be used, else the straight route through the entries.
QList<QPointF> routePolyline(
    const TRunRecord &run, QList<TEntry> &list, const TRunnerOptions &options, bool &drawn)
{
    QList<QPointF> route;
    drawn = false;
    if (run.Id_Line != 0 && options.UseRoutes) {
        std::unique_ptr<TLinie> line(LoadLineById(run.Id_Line));
        // One point is no way from anywhere to anywhere: the straight route does better.
        if (line && line->PointCount() >= 2) {
            for (int n = 1; n <= line->PointCount(); ++n) {
                double x = 0, y = 0;
                line->GetPoint(n, x, y);
                route.append(QPointF(x, y));
            }
            drawn = true;
            return route;
        }
    }
    // Places after the last one with a time have no time to be passed at: the straight route
    // ends there, so a runner whose card stops early is not taken on to the finish.
    qsizetype lastTimed = 0;
    for (qsizetype e = 1; e < list.size(); ++e) {
        if (list[e].Timed && list[e].Placed) lastTimed = e;
    }
    for (qsizetype e = 0; e <= lastTimed; ++e) {
        TEntry &entry = list[e];
        if (entry.Placed && (e == 0 || entry.Timed || options.EmptyControls)) {
            route.append(QPointF(entry.X, entry.Y));
            entry.Corner = int(route.size());
        }
    }
    return route;
}

// The route point (from 1) of first..last nearest to the entry; the lower one of equals.
int nearestPoint(const QList<QPointF> &route, const TEntry &entry, int first, int last)
{
    int best = first;
    double bestDistance = 10000000;
    for (int n = std::max(first, 1); n <= std::min(last, int(route.size())); ++n) {
        const QPointF &p = route[n - 1];
        const double d = std::hypot(p.x() - entry.X, p.y() - entry.Y);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

// Each entry's nearest route point, kept in route order where the route passes a place twice.
std::vector<int> nearestPoints(const QList<QPointF> &route, const QList<TEntry> &list)
{
    const int n = int(route.size());
    const int last = int(list.size()) - 1;
    std::vector<int> idx(size_t(last) + 1);
    for (int e = 0; e <= last; ++e)
        idx[size_t(e)] = nearestPoint(route, list[e], 1, n);
    if (last < 1) return idx;
    for (int e = 1; e <= last - 1; ++e) {
        const int before = idx[size_t(e) - 1];
        const int after = idx[size_t(e) + 1];
        const int here = idx[size_t(e)];
        if ((here < before || here > after) && before < after)
            idx[size_t(e)] = nearestPoint(route, list[e], before, after);
        // Out and back over more than one control: the next entry found its way-out pass too,
        // so it bounds nothing, and this one was passed somewhere after the entry before.
        else if (here < before)
            idx[size_t(e)] = nearestPoint(route, list[e], before, n);
    }
    if (idx[0] >= idx[1]) idx[0] = nearestPoint(route, list[0], 1, idx[1]);
    if (idx[size_t(last)] <= idx[size_t(last) - 1])
        idx[size_t(last)] = nearestPoint(route, list[last], idx[size_t(last) - 1], n);
    return idx;
}

// The route points with their distances and times. Each leg shares its time out over its points
// by route distance and starts again from its control's own time, so no error is carried on.
QList<TRoutePoint> timedRoute(const QList<QPointF> &route, const QList<TEntry> &list,
    const std::vector<int> &idx, TMinSec origin)
{
    const int n = int(route.size());
    QList<TRoutePoint> points(n);
    for (int k = 1; k <= n; ++k) {
        TRoutePoint &p = points[k - 1];
        p.X = keep3(route[k - 1].x());
        p.Y = keep3(route[k - 1].y());
        if (k > 1) {
            const QPointF step = route[k - 1] - route[k - 2];
            p.Distance = keep3(points[k - 2].Distance + std::hypot(step.x(), step.y()));
        }
    }
    std::vector<TMinSec> time(size_t(n) + 1, 0);
    const auto t = [&list](int e) { return list[e].Time; };
    const auto d = [&points](int k) { return points[k - 1].Distance; };
    const int last = int(list.size()) - 1;
    for (int k = 1; k <= std::min(idx[0], n); ++k)
        time[size_t(k)] = SubMinSec(t(0), origin);
    TMinSec tail = SubMinSec(t(last), origin);
    int e = 1;
    while (e <= last) {
        const int p = e - 1;
        TMinSec accumulated = SubMinSec(t(p), origin);
        while (e <= last && t(e) >= TimeMissing)
            ++e;
        if (e > last) break;
        const TMinSec leg = SubMinSec(t(e), t(p));
        const TMinSec legStart = accumulated;
        const int from = idx[size_t(p)];
        const int to = std::min(idx[size_t(e)], n);
        const double span = to > from ? d(to) - d(from) : 0;
        for (int k = from + 1; k <= to; ++k) {
            // A leg whose points all lie at one place has no length to share its time by: the
            // runner waits there until the control ending the leg.
            if (span <= 0)
                accumulated = SubMinSec(t(e), origin);
            else
                // Each point's share is taken from the leg's start: whole seconds added point by
                // point would drop the time of points less than half a second apart.
                accumulated = AddMinSec(
                    legStart, MinutesToMinSec(MinSecToMinutes(leg) * (d(k) - d(from)) / span));
            time[size_t(k)] = accumulated;
            if (e == last) tail = accumulated;
        }
        ++e;
    }
    for (int k = idx[size_t(last)] + 1; k <= n; ++k)
        time[size_t(k)] = tail;
    for (int k = 1; k <= n; ++k)
        points[k - 1].Time = keep3(time[size_t(k)]);
    return points;
}

void placeAt(TZavSim &runner, int n)
{
    runner.X = runner.RoutePoints[n - 1].X;
    runner.Y = runner.RoutePoints[n - 1].Y;
}

} // namespace

void PrepareRunner(TZavSim &runner, const TRunnerOptions &options)
{
    const TRunRecord run = RunBuf;
    QList<TEntry> list = controlList(run, WorkCourse);
    if (options.StartMode) {
        const TMinSec start = PackedToMinSec(run.StartTime);
        for (TEntry &e : list)
            e.Time = AddMinSec(e.Time, start);
    }

    bool drawn = false;
    const QList<QPointF> route = routePolyline(run, list, options, drawn);
    runner.HasRoute = drawn ? 1 : 0;
    // A start that is no point of the stage stands where the route begins.
    if (!list[0].Placed && !route.isEmpty()) {
        list[0].X = route.first().x();
        list[0].Y = route.first().y();
        list[0].Placed = true;
    }
    const QList<TEntry> controls = courseControls(list, WorkCourse);
    // The finish is the last entry of the list.
    const bool finished = list.size() > 1 && list.last().Timed && list.last().Placed;
    // Entries without time leave the list, and so do codes without a point: their place is
    // unknown. They may still be corners of the straight route, passed at interpolated times.
    for (qsizetype e = list.size() - 1; e >= 1; --e) {
        if (!list[e].Timed || !list[e].Placed) list.removeAt(e);
    }

    runner.Codes.clear();
    runner.Times.clear();
    for (const TEntry &e : list) {
        runner.Codes.append(e.Code);
        runner.Times.append(e.Time);
    }
    runner.CourseCodes.clear();
    runner.CourseTimes.clear();
    for (const TEntry &c : controls) {
        runner.CourseCodes.append(c.Code);
        runner.CourseTimes.append(c.Time);
    }
    // The from-control is the course's control of that number, whatever entries the list lacks
    // before it: a runner without a time there leaves it as it passes it, one whose times end
    // before it stays at its last place.
    const int f = options.FromControl;
    const TEntry from = f >= 0 && f < controls.size() && controls[f].Time < TimeMissing
        ? controls[f]
        : list.last();
    // In the start mode the route times are clock times like the control times.
    const TMinSec origin = options.StartMode ? 0 : from.Time;
    runner.Origin = origin;
    runner.RoutePoints.clear();
    if (!route.isEmpty()) {
        // On the straight route each entry is its own corner; looking it up by place would mix
        // up the passes of a control punched more than once.
        std::vector<int> idx;
        QList<QPointF> timed = route;
        if (drawn) {
            idx = nearestPoints(route, list);
            // Like the straight route, a drawn one ends at the last place with a time when the
            // runner has no finish time: the rest has no time to be passed at, and the runner
            // would jump to its end.
            if (!finished) timed = route.first(std::clamp(idx.back(), 1, int(route.size())));
        } else {
            for (const TEntry &e : list)
                idx.push_back(std::max(e.Corner, 1));
        }
        runner.RoutePoints = timedRoute(timed, list, idx, origin);
    }
    runner.CurrentSegment = 0;
    if (from.Placed) {
        runner.X = from.X;
        runner.Y = from.Y;
    } else {
        // A control without a point: where the route has the runner at that time.
        RunnerPositionAt(runner, SubMinSec(from.Time, origin), f);
        runner.CurrentSegment = 0;
    }
}

void RunnerPositionAt(TZavSim &runner, TMinSec clock, int fromControl)
{
    const QList<TRoutePoint> &points = runner.RoutePoints;
    const int n = int(points.size());
    if (n == 0) return;
    const TMinSec first = points[0].Time;
    if (first > clock) {
        placeAt(runner, 1);
        return;
    }
    if (n < 2) return;
    // Points before the from-control carry negative times: from clock time 0 on the runner is
    // on its way, not already at the finish.
    const TMinSec earliest = std::min<TMinSec>(0, first);
    for (int k = 2; k <= n; ++k) {
        const TRoutePoint &a = points[k - 2];
        const TRoutePoint &b = points[k - 1];
        if (b.Time > clock && clock > earliest && points[n - 1].Time >= clock) {
            const double q = MinSecToMinutes(SubMinSec(clock, a.Time))
                / MinSecToMinutes(SubMinSec(b.Time, a.Time));
            if (a.X != b.X) {
                runner.X = a.X + q * (b.X - a.X);
                runner.Y = a.Y + (runner.X - a.X) * (b.Y - a.Y) / (b.X - a.X);
            } else {
                runner.X = a.X;
                runner.Y = a.Y + q * (b.Y - a.Y);
            }
            runner.CurrentSegment = k - 1;
            return;
        }
        if (first < clock)
            placeAt(runner, n);
        else if (first == clock && fromControl == 0)
            placeAt(runner, 1);
    }
}

double GetRoutePointCoord(const TZavSim &runner, int n, bool axisX)
{
    if (n < 1 || n > runner.RoutePointCount()) return 0;
    const TRoutePoint &p = runner.RoutePoints[n - 1];
    return axisX ? p.X : p.Y;
}

int32_t PrepareRunnersWay(int32_t courseId)
{
    const auto noCourse = [] {
        MyMessageDlg(QString(), LangText("Není vybrána žádná trať", "No course selected"),
            mtWarning, mbOK, 0);
        return 0;
    };
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) return noCourse();
    if (CourseBuf.Legs >= 2) {
        MyMessageDlg(QString(),
            LangText(
                "Trať štafet není možno předkreslit", "It is no possible to predraw relay course"),
            mtWarning, mbOK, 0);
        return 0;
    }
    if (!LoadWorkCourse(false, true, courseId, 0, 0, 0, 0, 0)) return noCourse();
    const TCourseSequence course = WorkCourse;
    QList<QPointF> points;
    const int finish = std::clamp(int(course.PositionCount) + 1, 0, SequencePositions - 1);
    for (int pos = 0; pos <= finish; ++pos) {
        // A control with no place in this stage is passed by: a point at the sheet's corner would
        // take the way there and back, one more point to drag away by hand.
        double x = 0, y = 0;
        if (pointPosition(course.Codes[size_t(pos)], x, y)) points.append(QPointF(x, y));
    }
    const QPointF box = points.isEmpty() ? QPointF() : points.first();
    // A runner's way is a line whatever kind was last chosen for drawing: an area kind would
    // hatch the course's outline and leave no line to edit into the route.
    const int32_t lineId = StoreNewLine(points, box.x(), box.y(), false);
    if (lineId <= 0) return 0;
    MyMessageDlg(QString(),
        FormatS(LangText("Trať závodníka pro trať %s byla předkrelena",
                    "Runners way for course %s has been drawn"),
            {course.Name}),
        mtInformation, mbOK, 0);
    return lineId;
}

int32_t PrepareRunnersWayForSelection(int selectionKind, int32_t selectionId)
{
    if (selectionKind != skCourseElement) {
        MyMessageDlg(QString(), LangText("Není vybrána žádná trať", "No course selected"),
            mtWarning, mbOK, 0);
        return 0;
    }
    return PrepareRunnersWay(selectionId);
}
