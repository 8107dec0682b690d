/*
 * Thins a freehand stroke to the points that carry its shape, and changes stored lines point by
 * point. The stroke side works on entries in window pixels and only sets flags on them; the store
 * side works in map millimetres, loads a line by its id for a change and frees it on return. Hit
 * tests bridge the two by turning line points into screen pixels.
 */
#include "maps/LineDrawing.h"

#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/LineRecord.h"
#include "maps/LineObjects.h"
#include "maps/MapHitTest.h"
#include "maps/OutputLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using LinePtr = std::unique_ptr<TLinie>;

LinePtr loadLine(qint32 id)
{
    return LinePtr(LoadLineById(id));
}

// The turn from one direction to another, whichever way is shorter: a stroke running east
// wobbles between just above 0 and just below 2 pi without turning at all.
double turn(double from, double to)
{
    // From 0.1 to 6.2 the difference is 6.1, more than pi, so the turn is 2 pi - 6.1, about 0.18.
    double d = std::fmod(std::abs(to - from), 2 * std::numbers::pi);
    return d > std::numbers::pi ? 2 * std::numbers::pi - d : d;
}

// The box of the line afresh from its points, stored with the line.
void refitBox(TLinie &line)
{
    TRealRect box;
    for (int n = 1; n <= line.PointCount(); ++n) {
        double x = 0, y = 0;
        line.GetPoint(n, x, y);
        if (n == 1) {
            box.Left = box.Right = x;
            box.Top = box.Bottom = y;
        } else {
            ExtendBounds(box, x, y);
        }
    }
    line.Rec.Left = box.Left;
    line.Rec.Top = box.Top;
    line.Rec.Right = box.Right;
    line.Rec.Bottom = box.Bottom;
    line.Save();
}

} // namespace

void AddLinePoint(TLinePointList &list, int x, int y, bool vertex)
{
    list.append(TLinePointEntry {x, y, vertex, false});
}

void MarkKeptPoint(TLinePointList &list, int n)
{
    if (n >= 0 && n < list.size()) list[n].Kept = true;
}

TSmoothThresholds SmoothThresholds(int smooth)
{
    switch (smooth) {
    case 1:
        return {0.25, 15, 40};
    case 3:
        return {0.75, 20, 100};
    default:
        return {0.5, 15, 70};
    }
}

void SmoothLinePoints(TLinePointList &list, int smooth)
{
    const int count = int(list.size());
    if (count == 0) return;
    const TSmoothThresholds t = SmoothThresholds(smooth);
    const auto direction = [&list](int from, int to) {
        return std::atan2(double(list[to].Y - list[from].Y), double(list[to].X - list[from].X));
    };
    MarkKeptPoint(list, 0);
    int prev = 0;
    int base = 0;
    double reference = 0;
    // Each pass looks at the step from point i - 1 to i. A turn seen there happened at i - 1, so
    // that is the point kept and the new base.
    for (int i = 1; i < count - 1; ++i) {
        const double dir = direction(prev, i);
        if (i == 1) {
            reference = dir;
        } else {
            const double dist
                = std::hypot(double(list[i].X - list[base].X), double(list[i].Y - list[base].Y));
            // The distance is the straight line from the last kept point. At level 2 a straight
            // stroke with points every 10 pixels passes 70 at point 8 and keeps point 7; a turn
            // seen 15 pixels or less from the kept point does not count yet.
            if ((turn(reference, dir) > t.Angle && dist > t.Shortest) || dist > t.Longest) {
                MarkKeptPoint(list, i - 1);
                reference = dir;
                base = i - 1;
            }
        }
        prev = i;
    }
    MarkKeptPoint(list, count - 1);
}

int NearestLinePoint(const TLinie &line, int first, int last, double x, double y)
{
    first = std::max(first, 1);
    last = std::min(last, line.PointCount());
    int nearest = 0;
    double best = 0;
    for (int n = first; n <= last; ++n) {
        double px = 0, py = 0;
        line.GetPoint(n, px, py);
        const double d = std::hypot(px - x, py - y);
        if (nearest == 0 || d < best) {
            nearest = n;
            best = d;
        }
    }
    return nearest;
}

int LinePointAt(const TLinie &line, int mx, int my, double r)
{
    for (int n = 1; n <= line.PointCount(); ++n) {
        double x = 0, y = 0;
        line.GetPoint(n, x, y);
        if (PointHit(mx, my, ScreenX(x), ScreenY(y), r)) return n;
    }
    return 0;
}

int LineSegmentAt(const TLinie &line, int mx, int my, double r)
{
    for (int n = 1; n < line.PointCount(); ++n) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        line.GetPoint(n, x1, y1);
        line.GetPoint(n + 1, x2, y2);
        if (SegmentHit(mx, my, ScreenX(x1), ScreenY(y1), ScreenX(x2), ScreenY(y2), r)) return n;
    }
    return 0;
}

qint32 StoreNewLine(const QList<QPointF> &points, double boxX, double boxY, bool chosenStyle)
{
    LinePtr line(new TLinie);
    if (chosenStyle) {
        line->Rec.LineStyle = NewLineStyle.LineStyle;
        line->Rec.AreaStyle = NewLineStyle.AreaStyle;
    }
    line->Rec.Left = line->Rec.Right = boxX;
    line->Rec.Top = line->Rec.Bottom = boxY;
    // The record goes to the store before its points and is read back, so that the object carries
    // the id it was given there.
    line->StoreToBuffer();
    if (!AppendCurrentRecord(rkLine)) return 0;
    line->LoadFromBuffer();
    int n = 1;
    // The number moves on only when a point was taken, so a refused point leaves no hole in the
    // numbering.
    for (const QPointF &p : points)
        if (line->InsertPoint(n, true, p.x(), p.y())) ++n;
    return line->Rec.Header.Id;
}

bool ReplaceLinePart(qint32 lineId, const QList<QPointF> &points)
{
    LinePtr line = loadLine(lineId);
    if (!line) return false;
    if (points.isEmpty()) return true;
    const int count = line->PointCount();
    int a = NearestLinePoint(*line, 1, count, points.first().x(), points.first().y());
    int b = NearestLinePoint(*line, 1, count, points.last().x(), points.last().y());
    QList<QPointF> ordered = points;
    // The line keeps its own direction: a stroke drawn from near point 6 back to near point 3 is
    // turned round and goes in from 3 to 6.
    if (a > b) {
        std::swap(a, b);
        std::reverse(ordered.begin(), ordered.end());
    }
    // Points a and b themselves stay. With a = 3 and b = 6 point 4 is deleted twice, because the
    // rest move down by one each time; old point 6 is then 4, and the new points go in before it.
    for (int k = a + 1; k < b; ++k)
        line->DeletePoint(a + 1);
    int n = a + 1;
    for (const QPointF &p : ordered)
        if (line->InsertPoint(n, true, p.x(), p.y())) ++n;
    return true;
}

bool MoveLinePoint(qint32 lineId, int n, double x, double y)
{
    LinePtr line = loadLine(lineId);
    if (!line || n < 1 || n > line->PointCount()) return false;
    line->SetPoint(n, x, y);
    // A moved point can leave the box, and an area is found by its box.
    refitBox(*line);
    return true;
}

int InsertLinePointAfter(qint32 lineId, int n, double x, double y)
{
    LinePtr line = loadLine(lineId);
    if (!line || !line->InsertPoint(n + 1, true, x, y)) return 0;
    return n + 1;
}

bool DeleteLinePoint(qint32 lineId, int n)
{
    LinePtr line = loadLine(lineId);
    return line && line->DeletePoint(n);
}

bool DeleteLineObject(qint32 lineId)
{
    LinePtr line = loadLine(lineId);
    if (!line) return false;
    // From the last point, so none is renumbered on the way.
    for (int n = line->PointCount(); n >= 1; --n)
        line->DeletePoint(n);
    // DeleteRecord takes no id and works on the current record, so the line is fetched again after
    // its points are gone.
    if (!GetRecordById(rkLine, lineId)) return false;
    DeleteRecord(rkLine);
    return true;
}
