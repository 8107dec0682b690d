/*
 * Finds where lines cross lines and circles, and hatches areas. HatchArea boxes the outline,
 * enlarges the box and calls HatchLines once or twice; that steps parallel lines through the box,
 * has CollectHatchPoints cut each with the outline and toggles the pen from crossing to crossing.
 * HatchSortMode is shared state: set it before CollectHatchPoints, which sorts by it.
 */
#include "maps/MapGeometry.h"

#include "common/SubUtil.h"
#include "data/LineRecord.h"
#include "maps/OutputLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

uint16_t HatchSortMode = 0;

// Writes both lines as y = k * x + b and equates them; vertical ones have no slope and are handled
// apart. (0,0)-(4,4) and (0,4)-(4,0) give x = (4 - 0) / (1 + 1) = 2, y = 2. With `within`, a false
// result may still have overwritten x and y.
bool SegmentIntersection(bool within, double &x, double &y, double p1x, double p1y, double p2x,
    double p2y, double q1x, double q1y, double q2x, double q2y)
{
    if ((p1x == p2x && p1y == p2y) || (q1x == q2x && q1y == q2y)) return false;
    const bool pVertical = p1x == p2x;
    const bool qVertical = q1x == q2x;
    double kP = 0, bP = 0, kQ = 0, bQ = 0;
    if (!pVertical) {
        kP = (p2y - p1y) / (p2x - p1x);
        bP = p1y - kP * p1x;
    }
    if (!qVertical) {
        kQ = (q2y - q1y) / (q2x - q1x);
        bQ = q1y - kQ * q1x;
    }
    if (pVertical && qVertical) return false;
    if (!pVertical && !qVertical) {
        if (kP == kQ) return false;
        x = (bQ - bP) / (kP - kQ);
        y = kP * x + bP;
        // A horizontal segment keeps its own y exactly, so points on it compare equal.
        if (p2y == p1y) y = p2y;
        if (q2y == q1y) y = q2y;
    } else if (pVertical) {
        x = p1x;
        y = kQ * x + bQ;
    } else {
        x = q1x;
        y = kP * x + bP;
    }
    if (within) {
        return IsBetween(x, p1x, p2x) && IsBetween(y, p1y, p2y) && IsBetween(x, q1x, q2x)
            && IsBetween(y, q1y, q2y);
    }
    return true;
}

bool PointInCircle(double px, double py, double radius, double cx, double cy)
{
    if (radius == 0) return false;
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) < radius * radius;
}

// x and y are chosen separately yet belong to one solution, because both solutions lie on a line
// along (dx, dy). This needs dx other than 0.
void PickNearIntersection(
    double &x, double &y, double dx, double dy, double xa, double ya, double xb, double yb)
{
    // Going right takes the smaller x first, going up the smaller y.
    x = dx > 0 ? std::min(xa, xb) : std::max(xa, xb);
    y = dy >= 0 ? std::min(ya, yb) : std::max(ya, yb);
}

void PickFarIntersection(
    double &x, double &y, double dx, double dy, double xa, double ya, double xb, double yb)
{
    x = dx > 0 ? std::max(xa, xb) : std::min(xa, xb);
    y = dy >= 0 ? std::max(ya, yb) : std::min(ya, yb);
}

// Moves the circle's centre to the origin and solves the quadratic for x; d below 0 means the line
// misses the circle. From (-10,0) to (10,0) with radius 5 about (0,0), d = 100 gives x = 5 or -5,
// the near one being -5.
bool LineCircleIntersection(bool nearPoint, double &x, double &y, double p1x, double p1y,
    double p2x, double p2y, double radius, double cx, double cy)
{
    const double dX = p2x - p1x;
    const double dY = p2y - p1y;
    if (dX != 0) {
        const double ax = p1x - cx, ay = p1y - cy;
        const double bx = p2x - cx, by = p2y - cy;
        const double k = (by - ay) / (bx - ax);
        const double w = ay - k * ax;
        const double a = 1 + k * k;
        const double b = 2 * k * w;
        const double c = w * w - radius * radius;
        const double d = b * b - 4 * a * c;
        if (d < 0) return false;
        const double root = std::sqrt(d);
        const double xa = (-b + root) / (2 * a);
        const double xb = (-b - root) / (2 * a);
        const double ya = k * xa + w;
        const double yb = k * xb + w;
        if (nearPoint)
            PickNearIntersection(x, y, dX, dY, xa, ya, xb, yb);
        else
            PickFarIntersection(x, y, dX, dY, xa, ya, xb, yb);
        x += cx;
        y += cy;
        return IsBetween(x, p1x, p2x) && IsBetween(y, p1y, p2y);
    }
    if (p1x < cx - radius || p1x > cx + radius) return false;
    x = p1x;
    const double s = std::sqrt(std::max(0.0, radius * radius - (p1x - cx) * (p1x - cx)));
    const bool downwards = p1y > p2y;
    // Going down, the upper crossing comes first; going up, it is the far one. From (0,10) to
    // (0,-10) with radius 5 about (0,0), the near y is 5.
    y = (downwards == nearPoint) ? cy + s : cy - s;
    return IsBetween(y, p1y, p2y);
}

void AddHatchPoint(TBodSortCollection &points, double x, double y)
{
    auto point = std::make_unique<TBod>(x, y);
    int index = 0;
    // A hatch line through a corner of the outline meets two edges there; dropping the second find
    // makes the pen toggle once for it.
    if (points.Search(*point, index)) return;
    points.InsertAt(index, point.release());
}

TBodSortCollection *CollectHatchPoints(
    double x1, double y1, double x2, double y2, const std::vector<TBod> &outline)
{
    auto points = std::make_unique<TBodSortCollection>((HatchSortMode & 1) != 0);
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const TBod &a = outline[i];
        const TBod &b = outline[(i + 1) % n]; // the last edge closes the outline
        double x = 0, y = 0;
        if (SegmentIntersection(true, x, y, x1, y1, x2, y2, a.X, a.Y, b.X, b.Y))
            AddHatchPoint(*points, x, y);
    }
    return points.release();
}

void HatchLines(
    const THatchArea &area, double degrees, double minX, double minY, double maxX, double maxY)
{
    constexpr double pi = std::numbers::pi;
    const double a = degrees / 360 * 2 * pi;
    // At 90 degrees the computed cosine is tiny rather than 0, so k can be huge; the 0.001 test in
    // the loop keeps it out of use.
    const double k = std::cos(a) != 0 ? std::tan(a) : 0;
    const double s = area.Spacing == 0 ? 0.5 : area.Spacing;
    const double w = maxX - minX, h = maxY - minY;
    // The box's extent across the hatch lines, measured from the top left corner below 90 degrees,
    // else from the top right. At 0 degrees with h = 6 and s = 0.5, t runs 1, 1.5 .. 5.5: ten
    // lines.
    const double e = a < pi / 2 ? std::sin(a) * w + std::cos(a) * h
                                : std::cos(a - pi / 2) * w + std::sin(a - pi / 2) * h;
    // A spacing below 0 (or not a number) would walk away from the end for ever, and one far
    // too fine for the area (damaged points or spacing) would hang the drawing: not hatched.
    constexpr double MaxHatchLines = 1e6;
    if (!(s > 0) || !(e / s < MaxHatchLines)) return;
    bool reverse = false;
    for (double t = 1; t < e; t += s) {
        double bx, by;
        if (a < pi / 2) {
            bx = minX + t * std::sin(a);
            by = maxY - t * std::cos(a);
        } else {
            bx = maxX - t * std::cos(a - pi / 2);
            by = maxY - t * std::sin(a - pi / 2);
        }
        double x1, y1, x2, y2;
        if (std::fabs(std::cos(a)) > 0.001) {
            const double b = by - k * bx;
            x1 = a < pi / 2 ? maxX : minX;
            x2 = a < pi / 2 ? minX : maxX;
            y1 = k * x1 + b;
            y2 = k * x2 + b;
        } else {
            x1 = x2 = bx;
            y1 = maxY;
            y2 = minY;
        }
        // Crossings of a nearly vertical line hardly differ in X, so they sort by Y. In whole
        // degrees 90 qualifies, while 89 is already 0.017 rad away.
        HatchSortMode = std::fabs(a - pi / 2) > 0.01 ? 1 : 0;
        if (reverse) HatchSortMode |= 2;
        std::unique_ptr<TBodSortCollection> points(
            CollectHatchPoints(x1, y1, x2, y2, area.Outline));
        PenUp();
        const int count = points->Count();
        for (int i = 0; i < count; ++i) {
            // Crossings at X 2, 5, 7 and 9 draw 2-5 and 7-9 and leave the gap 5-7. The pen toggles
            // even for a point outside the box, which keeps that pairing. Every second line is
            // walked from its other end.
            const TBod &p = *points->At(reverse ? count - 1 - i : i);
            if (IsBetween(p.X, minX, maxX) && IsBetween(p.Y, minY, maxY)) GoTo(p.X, p.Y);
            if (OutputLayer().PenDownRequested)
                PenUp();
            else
                PenDown();
        }
        PenUp();
        reverse = !reverse;
    }
}

void HatchArea(const THatchArea &area)
{
    if (area.Kind == 3 || area.Outline.size() < 3) return;
    double minX = area.Outline.front().X, maxX = minX;
    double minY = area.Outline.front().Y, maxY = minY;
    for (const TBod &p : area.Outline) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Must come before the box grows: with 1 mm added on each side, width and height could no
    // longer be 0.
    if (maxX - minX == 0 || maxY - minY == 0) return;
    minX -= 1;
    minY -= 1;
    maxX += 1;
    maxY += 1;
    HatchLines(area, area.Angle, minX, minY, maxX, maxY);
    // Turns 30 into 120 and 120 into 30, so angles from 0 to 179 stay in that range.
    if (area.Kind == 2)
        HatchLines(
            area, area.Angle < 90 ? area.Angle + 90 : area.Angle - 90, minX, minY, maxX, maxY);
}

void HatchArea(const TLinie &line)
{
    THatchArea area;
    area.Kind = line.Rec.AreaStyle;
    area.Angle = line.Rec.HatchAngle;
    area.Spacing = line.Rec.HatchSpacing;
    area.Outline.reserve(size_t(line.PointCount()));
    for (int n = 1; n <= line.PointCount(); ++n) {
        double x = 0, y = 0;
        line.GetPoint(n, x, y);
        area.Outline.emplace_back(x, y);
    }
    HatchArea(area);
}
