#pragma once
// The work course: the one point sequence of the course being evaluated, printed or drawn. Only
// the course loader fills it; every reader loads, then reads it before the next load, and keeps
// no reference to it across a load. Positions run 0..71: the start at 0, the controls and other
// points from 1, the finish after the last counted position.

#include <QtCore/QString>
#include <array>
#include <cstdint>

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
