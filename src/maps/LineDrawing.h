#pragma once
// Line and area objects drawn freehand on the map and changed point by point: the points of a
// stroke as the mouse left them, the smoothing that keeps the few that carry its shape, and the
// store side of a new line, a redrawn part, a moved, inserted or deleted point. Headless:
// window pixels come from the output layer's screen transform, which the map window keeps in
// step with its view.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QtGlobal>

class TLinie;

// A point of the stroke in window pixels. `Vertex`: the user pressed or released there;
// `Kept`: the smoothing keeps it. Either puts the point into the line.
struct TLinePointEntry
{
    int X = 0;
    int Y = 0;
    bool Vertex = false;
    bool Kept = false;
    bool Used() const { return Vertex || Kept; }
};
using TLinePointList = QList<TLinePointEntry>;

void AddLinePoint(TLinePointList &list, int x, int y, bool vertex);
// Entry n (0-based) is kept.
void MarkKeptPoint(TLinePointList &list, int n);

// How much a stroke must turn (radians) and how far it must have gone (pixels) before the
// smoothing keeps a point, and how far it may go straight without one.
struct TSmoothThresholds
{
    double Angle = 0;
    double Shortest = 0;
    double Longest = 0;
};
// For the option's levels 1 (fine) to 3 (coarse); any other level counts as 2.
TSmoothThresholds SmoothThresholds(int smooth);
// Marks the points that the line keeps: the first and the last, each pressed or released point,
// and where the stroke turns or runs long enough.
void SmoothLinePoints(TLinePointList &list, int smooth);

// The point of first..last of the line nearest to the map point, the first one on a tie; 0 when
// the range holds no point.
int NearestLinePoint(const TLinie &line, int first, int last, double x, double y);

// The point (1-based) of the line within r window pixels of the mouse, the first in order; 0
// when none.
int LinePointAt(const TLinie &line, int mx, int my, double r);
// The first point of the first segment of the line within r pixels of the mouse; 0 when none.
int LineSegmentAt(const TLinie &line, int mx, int my, double r);

// A new line object of the current stage in the style chosen for new lines (without
// `chosenStyle`: the defaults of a new line object), with the points in map mm, every one
// stored; the box starts at (boxX, boxY). Its record id, 0 when the store refused the line.
qint32 StoreNewLine(
    const QList<QPointF> &points, double boxX, double boxY, bool chosenStyle = true);
// The part of the line between the points nearest to the first and the last new point gives
// way to the new points. A stroke drawn against the line's direction replaces the same part,
// its points turned round. False when the line is missing.
bool ReplaceLinePart(qint32 lineId, const QList<QPointF> &points);
// Point n of the line moves to the map point; the line's box follows. False when it is missing.
bool MoveLinePoint(qint32 lineId, int n, double x, double y);
// A new point after point n at the map point; its number, 0 when nothing was added.
int InsertLinePointAfter(qint32 lineId, int n, double x, double y);
// Point n goes from the line.
bool DeleteLinePoint(qint32 lineId, int n);
// The line with all its points goes from the store.
bool DeleteLineObject(qint32 lineId);
