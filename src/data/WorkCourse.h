#pragma once
// The work course: the one point sequence of the course being evaluated, printed or drawn. Only
// the course loader fills it; every reader loads, then reads it before the next load, and keeps
// no reference to it across a load. Positions run 0..71: the start at 0, the controls and other
// points from 1, the finish after the last counted position.
//
// The loader builds the concrete course one runner has to visit: a single course as stored, a
// course with loops in the loop order of a variant (with the map exchanges the course marks
// after passages), a butterfly in one of its two orders, or one leg (or all legs joined) of a
// forked relay course in the branch order of a variant. The same variant number always gives
// the same sequence. A sequence never grows beyond position 70 (the finish at 71): what would
// lie beyond is cut off and the cut is written to the run log.

#include "data/VariantNumbering.h"

#include <QtCore/QString>
#include <array>
#include <cstdint>

struct TCourseRecord;

inline constexpr int SequencePositions = 72; // 0..71
inline constexpr int SequenceLastPosition = 70; // counted positions are 1..70
inline constexpr int LoopMasterPoints = 4; // master points 1..4

struct TCourseSequence
{
    template<class T> using PerPosition = std::array<T, SequencePositions>;

    PerPosition<uint16_t> Codes {}; // point number at each position; 0 none
    // Running number of each control (codes 31..599) among the controls; 0 at other positions.
    PerPosition<uint16_t> ControlNumbers {};
    // Entry 0 the start code, entry k the code of control k, entry ControlCount + 1 the finish.
    PerPosition<uint16_t> CodesByNumber {};
    // Master point 1..4 at its passages; in a forked course 1 at the common points.
    PerPosition<uint8_t> LoopMarks {};
    PerPosition<uint8_t> GroupMarks {}; // group number at group-marked positions
    PerPosition<uint8_t> ButterflyMarks {}; // 1 entry point, 2 exit point
    PerPosition<uint8_t> FreeOrderMarks {}; // 1 at controls that may be punched in any order
    PerPosition<int32_t> LabelOffsetX {}; // control-number label, tenths of a mm
    PerPosition<int32_t> LabelOffsetY {};
    PerPosition<uint16_t> Routes {}; // line of the leg that starts here; 0 straight

    double Length = 0; // km
    int32_t Climb = 0; // m
    int32_t ControlCount = 0; // controls (31..599) among positions 1..70
    int32_t PositionCount = 0; // positions 1..70 with a code that is neither 0 nor a finish
    int32_t PunchCount = 0; // punches expected
    QString Name; // title, at most 15 characters
    QString ShortName; // class name, or the course name when built by course; at most 10
    uint8_t ByCourse = 0; // 1 when built from a course id
    uint16_t MarkedRoute = 0; // line of the course's marked route
    // Per master point 1..4 (index 0..3): the map-exchange code and the five exchange marks.
    std::array<uint16_t, LoopMasterPoints> LoopExchangeCodes {};
    std::array<std::array<uint8_t, 5>, LoopMasterPoints> LoopExchangeMarks {};
    int32_t Emit = 0; // by class: 1 when the class uses EMIT cards in the stage
    uint8_t TextDescriptions = 0; // by class: 1 when the class uses textual descriptions
    uint8_t FreeSequence = 0; // the course's "Free seq." flag: the whole course in any order
    uint8_t FreeOrderPresent = 0; // 1 when any free-order mark is set
    uint8_t GroupPresent = 0; // 1 when any group mark is set
    int32_t DescriptionRows = 0;
};

extern TCourseSequence WorkCourse;
// The map-part number of the last forked build; the description sheets read it.
extern int32_t CurrentPartNumber;

// Empties the work course and the part number, as at program start.
void ResetWorkCourse();

// ---- Loading. Each fills WorkCourse from a course (byCourse) or from the course of a class of
// the current stage, and answers whether a course was found (without one WorkCourse is empty).
// orderInClass is the team's (or competitor's) number within the class, which finds its
// variant; leg the relay leg (0 with a forked course: all legs of the team joined); part the
// map part whose suffix ends the name; variant forces a variant (0: the team's own, else 1).
// countDoubled counts points with a taped route as two punches and map exchanges as punches.
bool LoadWorkCourse(bool forked, bool byCourse, int32_t id, int orderInClass, int leg, int part,
    int32_t variant, int countDoubled);
// The course of the current stage, or the class, of that name.
bool LoadWorkCourseByName(bool forked, bool byCourse, const QString &name, int orderInClass,
    int leg, int part, int32_t variant, int countDoubled);
// The n-th course of the current stage, or the n-th class, in key order.
bool LoadWorkCourseByIndex(bool forked, bool byCourse, int n, int orderInClass, int leg, int part,
    int32_t variant, int countDoubled);

// ---- Sequence operations

// Codes, control numbers, codes by number, routes, the four marks and the three counters to 0.
void ClearCourseSequence(TCourseSequence &seq);
// Code, route, control number, the four marks and both label offsets of position j of src into
// position i of dst.
void CopySequencePosition(TCourseSequence &dst, int i, const TCourseSequence &src, int j);
// A position with its loop mark; the other marks 0.
void SetSequencePosition(TCourseSequence &seq, int pos, int code, int controlNumber, int loopMark,
    int labelX, int labelY, int route);
// Counts the point at a position (1..70) and gives a control its control number.
void CountSequencePosition(TCourseSequence &seq, int pos, int countDoubled);
// The work course without its free-order controls, renumbered.
void CopyWorkCourseWithoutFreeOrder(TCourseSequence &dst);
// By control number 1..70: the free-order mark of each control of the work course.
using TFreeOrderFlags = std::array<uint8_t, SequenceLastPosition + 1>;
void GetFreeOrderFlags(TFreeOrderFlags &flags);
// The work course's length in km and climb in metres from its legs, when the event computes
// them; else those stored in the course.
double CalcWorkCourseLength(const TCourseRecord &course);
int32_t CalcWorkCourseClimb(const TCourseRecord &course);

// ---- Branch sections of a forked course: each begins at a common point.

struct TBranchSections
{
    int Count = 0; // S
    // Bounds[s] the common point that opens section s (1..S); Bounds[S + 1] = N + 2.
    std::array<int, MaxBranchSections + 2> Bounds {};
    // The branches with a used cell in each section, at least 1.
    std::array<int, MaxBranchSections + 1> Branches {};
    // Per section the branches shared by the legs that no leg mask fixes, lowest use first.
    TSectionTable Lists {};
    // Per section and leg the branch a leg mask fixes the leg to; 0 for a free leg.
    TSectionTable Fixed {};
};
void AnalyseBranchSections(const TCourseRecord &course, int legs, TBranchSections &sections);
// The legs (bit n - 1 for leg n) fixed to run branch b in section s.
int sectionLegMask(const TCourseRecord &course, int s, int b);
