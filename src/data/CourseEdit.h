#pragma once
// Course editing: inserting and removing controls in a position or a branch, numbering the
// controls, leg lengths and climb, the statistics of a course (length, climb and controls of its
// shortest and longest variant, number of variants, branch sections) and the loop structure of
// a course with loops. Every operation works on the course record it is given, which is the
// course buffer in nearly every call, and writes nothing to the store.
//
// A course has room for positions 0..71: the controls stand at 1..70 at most and the finish at
// 71 at most. An edit that would need more is refused with a message and leaves the course as
// it was; so is an edit after which the variants could no longer be numbered.

#include "data/CourseRecord.h"

#include <cstdint>

class TKontrola;

// ---- Lengths

// Kilometres between two points in map millimetres at a map scale in thousands.
double MapDistance(double x1, double y1, double x2, double y2, double scale);
// The leg from one point to another: 0 unless both exist; the straight distance without a route
// (route < 1), else the length of that line object (0 when there is none).
double LegLengthOfPoints(const TKontrola *a, const TKontrola *b, int route, double scale);
// The same for two point numbers of the current stage; 0 when either is 0 or missing.
double LegLength(int fromCode, int toCode, int route, double scale);
// With automatic length on: the course length along branch 1, the start distance included.
void CalcCourseLength(TCourseRecord &course);
// The statistics of the course: with `length` and `climb` also its lengths and climbs. False,
// after an error message, when a relay course has more variants than a variant number can hold;
// its number of variants then stays as it was.
bool RecalcCourse(TCourseRecord &course, bool length, bool climb);
// RecalcCourse with lengths and climbs for every course of the current stage, or for those
// that use the code (0: all), each written back.
void CalculateCourseLengths(int code);

// ---- Sections: the stretch from one common point to the next, numbered from 1 at the start

// 1 at a common point, else the branch.
int CourseBranchAt(const TCourseRecord &course, int pos, int b);
// The first code of the branch (branch 1 at common points) at positions pos + 1 .. limit + 1;
// -1 when there is none.
int NextCourseCode(const TCourseRecord &course, int pos, int limit, int b);
// 1 + the common points among positions 1..pos.
int CountCourseSections(const TCourseRecord &course, int pos);
// The section around a position: from its common point (pos itself when it is one) to the next
// common point, the finish at the latest.
void FindCourseSection(const TCourseRecord &course, int pos, int &first, int &last);
// The number of branches with a cell used strictly between the two positions (at least 1); with
// `wantFree` the first branch without any instead, or that number when every branch has some.
int FindSectionBranch(const TCourseRecord &course, int from, int to, bool wantFree);

// ---- Numbering

// Branch 1: controls numbered 1, 2, ..., other positions 0; counts of controls, map exchanges
// and map parts.
void NumberCourseControls(TCourseRecord &course);
// Branch b: its controls numbered 1, 2, ..., its other cells their position number; number of
// controls N, its map exchanges and map parts.
void NumberBranchControls(TCourseRecord &course, int b);

// ---- Cells and positions

// Code, route and label offsets of branch b.
void MoveCourseCell(TCourseRecord &course, int to, int from, int b);
// All five cells, the position flags, the reserved byte and the common-point flag.
void MoveCoursePosition(TCourseRecord &course, int to, int from);
void ClearCourseCell(TCourseRecord &course, int pos, int b);
void ClearCoursePosition(TCourseRecord &course, int pos);

// ---- Edits

// Puts the code after position `pos` (0..N) in branch b, or with `newBranch` into a free branch
// of the section; numbers and recalculates the course. False when nothing changed: the code
// already stands there in a single course, or the edit is refused (no room for another
// position, no free branch, too many variants), which the user is told.
bool InsertCourseControl(TCourseRecord &course, int code, int pos, bool newBranch, int b);
// Takes the code at position `pos` (1..N) out of branch b, or out of the course when no other
// branch has a code there; numbers and recalculates the course. False when nothing changed.
bool RemoveCourseControl(TCourseRecord &course, int code, int pos, int branchCount, int b);
// With the event's code-duplicity check on, or `force`, asks whether to go on when positions
// 1..N of branch b hold the code already; true to go on.
bool ConfirmDuplicateCode(const TCourseRecord &course, int code, int pos, int b, bool force);
// Checks the loops that giving position `pos` the master point number `value` (0 removes it)
// would make: a master point whose passages another one cuts apart, one with more loops than
// its order can be numbered for, or more loop orders than a variant number can hold is refused
// with a message, and the two results keep their values. The flags are not changed.
bool CheckCourseLoops(
    const TCoursePositionFlags &flags, int pos, int value, int32_t &variants, int &masterCount);
