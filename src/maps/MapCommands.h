#pragma once
// The commands of the map window's pop-up menus, without the menus: a point shared with other
// stages or not, removed; the marks of a course position (junction of a relay, loop junction,
// group mark, butterfly point, free-order control), a control taken out of a course, a leg's
// climb, route kind and hard-leg mark. Each command reads the course by its record id, changes a
// copy and writes it only when the change is accepted, so a refusal (told to the user) leaves
// the stored course as it was; CourseBuf holds the stored course afterwards. Redrawing is the
// caller's.

#include "data/CourseRecord.h"

#include <QtCore/QtGlobal>
#include <array>

// The junctions a relay course can have among its controls.
inline constexpr int MaxCourseJunctions = 8;

// ---- Points of the stage

// What the point menu offers for the point of that number in the current stage: the items
// shown by the point's kind, and for stages 1 .. StageItems whether the point is shared with it
// (ticked) and whether the item can be chosen (the current stage's only when the point belongs
// to another stage as well).
struct TPointMenuState
{
    bool Exists = false;
    bool Descriptions = false; // controls, starts, finishes, map exchanges
    bool Rotate = false; // crossing points
    int StageItems = 0;
    std::array<bool, 11> StageTicked {}; // [1..10]
    std::array<bool, 11> StageEnabled {};
};
TPointMenuState PointMenuState(int number);

// Shares the point of the current stage with stage n, or stops sharing it: ticked asks whether
// stage n keeps its copy (No deletes it there). Not ticked copies the point into stage n, over a
// point of that number there only when the user agrees. True when something changed.
bool ToggleStageLink(int number, int stage, bool ticked);
// Deletes the point (the user confirms; a course using it keeps it).
bool RemoveMapPoint(int number);

// ---- Course positions

// What the control menu offers at a position of a course.
struct TControlMenuState
{
    bool Relay = false; // more than one leg
    bool ControlCode = false; // 31..599
    bool CommonPoint = false;
    bool LoopJunction = false;
    bool GroupMark = false;
    bool ButterflyPoint = false;
    bool FreeOrder = false;
};
TControlMenuState ControlMenuState(const TCourseRecord &course, int pos);

// The hard-leg mask of branch section s (1..) and branch cell b (1..5): bit n - 1 for leg n.
int HardLegMark(const TCourseRecord &course, int section, int b);

// Junction of a relay: flips the common point at a position of an unforked section, the
// sections' hard-leg marks moving with them. Refused in a forked section or beyond the
// junctions a course can have.
bool ToggleJunctionPoint(qint32 courseId, int pos);
// Loop junction of a one-leg course without a butterfly: cleared when set, else its number is
// asked for. The loops are checked before anything is stored.
bool ToggleLoopJunction(qint32 courseId, int pos);
// Group mark of a one-leg course.
bool ToggleGroupMark(qint32 courseId, int pos);
// Butterfly point of a one-leg course without loops: flag type 3 with value 1 (entry) or 2
// (exit) on both positions of the code, type 0 to reset. The course may then hold one butterfly
// whose entry comes first.
bool SetButterflyPoint(qint32 courseId, int pos, int flagType, int value);
// Free-order control of a one-leg course without loops or butterfly.
bool ToggleFreeOrderControl(qint32 courseId, int pos);
// Takes the control at the position out of branch cell `cell`; `cell` then names the branch
// still holding the leg before it. A junction of a relay is refused.
bool RemoveControlFromCourse(qint32 courseId, int pos, int &cell);

// ---- Legs (the leg from a position to the next)

// The codes at both ends of the leg: in a one-leg course the position's and the next one's in
// the cell, in a relay the nearest used ones around it.
void SelectedLegCodes(const TCourseRecord &course, int pos, int cell, int &from, int &to);
// Asks for the leg's climb in the current stage, stores it and recomputes the course.
bool EditLegClimbOfCourse(qint32 courseId, int pos, int cell);
// The leg's route: 0 connection, -1 without connection, -2 mandatory crossing, 1.. the line
// object with that number.
bool SetLegRouteKind(qint32 courseId, int pos, int cell, int value);
// Flips leg n (1..10) in the hard-leg mark of the cell's branch in the position's section;
// refused when another branch of the section has that leg already.
bool ToggleHardLeg(qint32 courseId, int pos, int cell, int n);
