#pragma once
// Finding what lies under the mouse on the map window, and the rules of what a drag changes:
// the points of the stage, the controls and legs of a course, the print window's handles; a
// dragged point's new place and a point dropped on a leg. Headless: window pixels come from
// the output layer's screen transform, which the map window keeps in step with its view.

#include "data/ControlRecord.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <array>

struct TCourseRecord;

// The mouse (mx, my) within r pixels of the segment (sx1, sy1)-(sx2, sy2), all window pixels.
bool SegmentHit(double mx, double my, double sx1, double sy1, double sx2, double sy2, double r);
// Closer than r pixels.
bool PointHit(double mx, double my, double sx, double sy, double r);

// How close (map mm) the mouse must come to a point of that kind to take it.
double PointHitRadius(TPointKind kind);
// The point of the current stage under the map point (mm): its number, with its record id in
// `recordId`; -1 when none. The walk starts after the record `afterRecordId` (the selected
// point's, 0 none) and wraps, so repeated presses go round overlapping points.
int FindPointAt(double x, double y, qint32 afterRecordId, qint32 &recordId);
// The position (1 .. N) of the course whose control in branch cell `cell` lies under the map
// point; -1 when none. The walk starts after `afterPos` (0 none) and wraps.
int FindCourseControlAt(const TCourseRecord &course, int cell, double x, double y, int afterPos);

// A leg found under the mouse: its position, the codes at its ends and their window pixels.
struct TLegHit
{
    int Pos = -1;
    std::array<int, 2> Codes {};
    std::array<QPoint, 2> Px {};
};
// The first leg (positions 0 .. N) of branch cell `cell` within r pixels of the mouse.
TLegHit FindLegAt(const TCourseRecord &course, int cell, int mx, int my, double r);

// The handle of the print window (window pixels) under the mouse: 1 top, 3 right, 5 bottom,
// 7 left, the corners 2 top-right, 4 bottom-right, 6 bottom-left, 8 top-left; 0 none. A
// corner wins over the edges that meet there.
int PrintWindowHandleAt(const QRect &px, int mx, int my, double r);
// The print window with the handle dragged to the mouse; with `keepSize` the opposite edge
// follows, so the window moves instead of growing.
QRect DragPrintWindow(const QRect &px, int handle, int mx, int my, bool keepSize);
// The event's print window from map mm, left not beyond right, bottom not above top.
void StorePrintWindow(double left, double top, double right, double bottom);

// Moves the point of the current stage to the map point and copies it to its other stages.
// False, moving nothing, when the stage's controls are locked or the point is missing.
bool MovePointTo(int number, double x, double y);

// A point dropped on the leg from position `pos` in branch cell `cell` of the course: a start
// on the first leg becomes the course's start, a finish on the last its finish, a control, an
// auxiliary point or a map exchange goes into the course after the position. `intoSection`
// puts it into the branch of the section that has room (a relay section selected whole).
// False, the stored course unchanged, when the point is not taken; `cell` is the cell that
// holds it afterwards.
bool DropPointOnLeg(qint32 courseId, int pos, int &cell, bool intoSection, int number);

// The mouse's map point as the main window shows it: "[x,y]" in mm with two decimals, or with
// a UTM calibration of the stage (and `mm` false) the easting and northing in whole metres.
QString MouseCoordinateText(double x, double y, bool mm);
