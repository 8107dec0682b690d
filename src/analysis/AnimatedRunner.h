#pragma once
// One competitor of the runner animation: the points the competitor passed with the time of
// each, the route as a polyline whose every point carries its distance along the route and its
// time, and the competitor's place at any clock time. Headless: the animation window creates
// its runners, prepares each from the run in RunBuf with the run's course in WorkCourse, and
// moves them with RunnerPositionAt; the map window redraws their trails through
// GetRoutePointCoord.
//
// Times of the route points: outside the start mode they count from the from-control, so every
// runner leaves it at clock time 0 and the points before it carry negative times. In the start
// mode they are clock times: the run's start time plus the time since the start, the clock the
// animation runs from the earliest start.

#include "data/Times.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

struct TRoutePoint
{
    double X = 0; // map mm
    double Y = 0;
    double Distance = 0; // map mm along the route from its first point
    TMinSec Time = 0;
};

class TZavSim
{
public:
    explicit TZavSim(int32_t competitorId) : CompetitorId(competitorId) { }

    // Entries 0..LastIndex() of the control list: the start, the points passed, the finish.
    int LastIndex() const { return int(Codes.size()) - 1; }
    int RoutePointCount() const { return int(RoutePoints.size()); }

    int32_t CompetitorId = 0;
    int32_t RunId = 0;
    QString Name;
    QString Country; // the club's three-letter country code
    double X = 0; // current place, map mm
    double Y = 0;
    // The control list: point numbers and times. It has as many entries as the run needs (a
    // card may hold more punches than a course has positions).
    QList<uint16_t> Codes;
    uint8_t HasRoute = 0; // 1 when the competitor's drawn route is used
    QList<TMinSec> Times;
    // By the course's control number (0 the start, the last the finish): the course's code, and
    // the time (as Times) at which the runner passes that control: its own time there, else one
    // shared out by distance between the controls around it that have one; 32000 after its last
    // time. The from-control and the repeated leg are the course's controls, whatever entries
    // the control list lacks.
    QList<uint16_t> CourseCodes;
    QList<TMinSec> CourseTimes;
    // The time the route times count from: the runner's time at the from-control, 0 in the start
    // mode.
    TMinSec Origin = 0;
    // Route point n (from 1) is RoutePoints[n - 1]; every value kept to three decimals.
    QList<TRoutePoint> RoutePoints;
    // The route point after which the runner was last placed; 0 before the first placement.
    int32_t CurrentSegment = 0;
    uint32_t PenColour = 0; // 0x00BBGGRR
    int32_t PenWidth = 0; // pixels
};

// The options of the animation window that shape a runner.
struct TRunnerOptions
{
    bool StartMode = false; // "Animation according to start"
    bool UseRoutes = true; // "Animate routes": the run's drawn route when it has one
    bool EmptyControls = true; // "Animate controls without time": they stay route corners
    int FromControl = 0; // the course's control (0 the start) every runner leaves at clock 0
};

// Builds the control list, the route and its timed points of the run in RunBuf, whose course is
// in WorkCourse, and puts the runner at the from-control. Entries without time and entries
// whose code is no point of the current stage leave the list; the start always stays. The run's
// buffers (RunBuf, PunchBuf, SplitBuf, ControlBuf) are used for the look-ups.
void PrepareRunner(TZavSim &runner, const TRunnerOptions &options);

// Puts the runner where it is at the clock time: at its first route point until that point's
// time, along the route in between, at its last point afterwards; CurrentSegment follows.
// Nothing changes for a runner with fewer than two route points once its first time is reached.
void RunnerPositionAt(TZavSim &runner, TMinSec clock, int fromControl);

// X (axisX) or Y of route point n (from 1); 0 for a point the runner does not have.
double GetRoutePointCoord(const TZavSim &runner, int n, bool axisX);

// A new line object through every position of the course, start to finish, for the user to
// edit into a competitor's route; the information names the course. A relay course is refused
// with a warning. The new line's id, 0 when nothing was drawn.
int32_t PrepareRunnersWay(int32_t courseId);
// As the menu has it: the selection must be a course element of the map window, else the
// warning that no course is selected. The new line's id, 0 when nothing was drawn.
int32_t PrepareRunnersWayForSelection(int selectionKind, int32_t selectionId);
