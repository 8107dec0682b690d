#pragma once
// Plane geometry in map millimetres (y upwards) for the clipping of the output layer and the
// overprint drawing, and the hatching of area line objects through the output layer.

#include "common/ListCollection.h"

#include <cstdint>
#include <vector>

class TLinie;

// Where the lines through P1-P2 and Q1-Q2 meet; with `within` only when the point lies on both
// segments (the ends included). False for a segment of one point, parallel lines or two
// vertical ones.
bool SegmentIntersection(bool within, double &x, double &y, double p1x, double p1y, double p2x,
    double p2y, double q1x, double q1y, double q2x, double q2y);

// Strictly inside the circle; never for radius 0.
bool PointInCircle(double px, double py, double radius, double cx, double cy);

// One crossing of the line P1-P2 with the circle: with `nearPoint` the one met first going from
// P1 to P2, else the other; true when that point lies on the segment.
bool LineCircleIntersection(bool nearPoint, double &x, double &y, double p1x, double p1y,
    double p2x, double p2y, double radius, double cx, double cy);

// The solution (xa, ya) or (xb, yb) of a line-circle crossing met first (near) or last (far)
// along the direction (dx, dy).
void PickNearIntersection(
    double &x, double &y, double dx, double dy, double xa, double ya, double xb, double yb);
void PickFarIntersection(
    double &x, double &y, double dx, double dy, double xa, double ya, double xb, double yb);

// Bit 0: the hatch points sort by X (else by Y); bit 1: the current hatch line runs backwards.
extern uint16_t HatchSortMode;

// Inserts the point unless a point equal along the sort axis (within 0.001 mm) is there.
void AddHatchPoint(TBodSortCollection &points, double x, double y);
// The crossings of the hatch segment with every edge of the closed outline, sorted by the axis
// of HatchSortMode.
TBodSortCollection *CollectHatchPoints(
    double x1, double y1, double x2, double y2, const std::vector<TBod> &outline);

// An area's hatching: kind 3 none, 2 two sets at right angles, else one set; angle in degrees;
// spacing in mm (0 is 0.5 mm).
struct THatchArea
{
    int16_t Kind = 3;
    int16_t Angle = 0;
    double Spacing = 0;
    std::vector<TBod> Outline;
};

// Draws one set of hatch lines of the area through the output layer, within the box (enlarged
// by 1 mm, as HatchArea passes it).
void HatchLines(
    const THatchArea &area, double degrees, double minX, double minY, double maxX, double maxY);
// Hatches the area on the current device: nothing for kind 3, fewer than 3 points, or an
// outline without width or height.
void HatchArea(const THatchArea &area);
void HatchArea(const TLinie &line);
