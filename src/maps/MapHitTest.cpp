/*
 * Finds the point, leg or window handle under the mouse and applies what a drag changes. Points
 * and course controls are compared in map millimetres, legs and handles in window pixels. The
 * searches read records through the shared ControlBuf, so its former contents are lost, and
 * DropPointOnLeg works through CourseBuf in the same way. Points are looked up in CurrentStage.
 */
#include "maps/MapHitTest.h"

#include "common/SubUtil.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/UTMCalibration.h"
#include "maps/OutputLayer.h"

#include <algorithm>
#include <cmath>

// Accepts the mouse within an upright distance d of the line and between the segment's ends. The
// upright distance grows with the slope: for r = 3 and slope 1 it is 3 / cos 45° = 4.24. Vertical
// segments are handled first, as their slope would divide by zero.
bool SegmentHit(double mx, double my, double sx1, double sy1, double sx2, double sy2, double r)
{
    const auto between
        = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    if (sx1 == sx2) return mx >= sx1 - r && mx <= sx1 + r && between(my, sy1, sy2);
    const double k = (sy2 - sy1) / (sx2 - sx1);
    const double q = sy1 - k * sx1;
    // The band of half-width r about the line, measured upright.
    const double d = r / std::cos(std::atan(k));
    if (std::abs(my - (k * mx + q)) > d) return false;
    // A flat segment spans hardly any y and a steep one hardly any x, so testing that range would
    // refuse a mouse slightly beside the line. Slopes between 0.5 and 2 must pass both tests.
    if (std::abs(k) > 0.5 && !between(my, sy1, sy2)) return false;
    if (std::abs(k) < 2 && !between(mx, sx1, sx2)) return false;
    return true;
}

bool PointHit(double mx, double my, double sx, double sy, double r)
{
    return std::hypot(mx - sx, my - sy) < r;
}

double PointHitRadius(TPointKind kind)
{
    switch (kind) {
    case pkControl:
        return EventSettingsBuf.ControlCircle / 2;
    case pkStart:
    case pkFinish:
        return EventSettingsBuf.CourseCircle / 2;
    case pkAuxiliary:
        return 1.0;
    default:
        return 3.0;
    }
}

int FindPointAt(double x, double y, qint32 afterRecordId, qint32 &recordId)
{
    recordId = 0;
    const int stage = CurrentStage;
    QList<int32_t> ids = LiveRecordIds(rkControl, [stage] { return ControlBuf.Stage == stage; });
    const qsizetype at = afterRecordId > 0 ? ids.indexOf(afterRecordId) : -1;
    if (at >= 0) {
        // Turns the list so that the selected point comes last: ids 4, 7, 9 after 7 become 9, 4,
        // 7. It is found again only when no other point is in reach. An id not in the list leaves
        // the order alone.
        QList<int32_t> turned = ids.mid(at + 1);
        turned << ids.mid(0, at + 1);
        ids = turned;
    }
    for (const int32_t id : ids) {
        if (!ReadRecordById(rkControl, id)) continue;
        const double reach = PointHitRadius(TPointKind(ControlBuf.Kind));
        if (std::hypot(ControlBuf.X - x, ControlBuf.Y - y) < reach) {
            // ControlBuf still holds the found point when this returns.
            recordId = id;
            return ControlBuf.Number;
        }
    }
    return -1;
}

namespace {

bool pointOfStage(int number, double &x, double &y)
{
    if (number <= 0 || !SeekControl(CurrentStage, number)) return false;
    x = ControlBuf.X;
    y = ControlBuf.Y;
    return true;
}

bool validCell(int cell)
{
    return cell >= 1 && cell <= CourseBranches;
}

} // namespace

int FindCourseControlAt(const TCourseRecord &course, int cell, double x, double y, int afterPos)
{
    // The clamp keeps last + 1, where the finish stands, below CoursePositions even for a damaged
    // record.
    const int last = std::clamp(int(course.LastPosition), 0, CoursePositions - 2);
    if (!validCell(cell) || last < 1) return -1;
    const int start = afterPos >= 1 && afterPos <= last ? afterPos : 0;
    for (int k = 1; k <= last; ++k) {
        // With last = 5 and afterPos = 3 the positions come as 4, 5, 1, 2, 3.
        const int pos = (start + k - 1) % last + 1;
        double px = 0, py = 0;
        if (!pointOfStage(course.Code[size_t(pos)][cell], px, py)) continue;
        if (std::hypot(px - x, py - y) < EventSettingsBuf.CourseCircle / 2) return pos;
    }
    return -1;
}

// Takes each used position's code and the next used one in the cell, and tests the line between
// their points on the screen. Legs with a missing end are skipped, and overlapping legs always
// give the lowest position.
TLegHit FindLegAt(const TCourseRecord &course, int cell, int mx, int my, double r)
{
    TLegHit hit;
    const int last = std::clamp(int(course.LastPosition), 0, CoursePositions - 2);
    if (!validCell(cell)) return hit;
    for (int pos = 0; pos <= last; ++pos) {
        const int from = course.Code[size_t(pos)][CourseBranchAt(course, pos, cell)];
        if (from == 0) continue;
        const int to = NextCourseCode(course, pos, last + 1, cell);
        if (to <= 0) continue;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!pointOfStage(from, x1, y1) || !pointOfStage(to, x2, y2)) continue;
        const QPoint a(ScreenX(x1), ScreenY(y1));
        const QPoint b(ScreenX(x2), ScreenY(y2));
        if (SegmentHit(mx, my, a.x(), a.y(), b.x(), b.y(), r)) {
            hit.Pos = pos;
            hit.Codes = {from, to};
            hit.Px = {a, b};
            return hit;
        }
    }
    return hit;
}

int PrintWindowHandleAt(const QRect &px, int mx, int my, double r)
{
    const int l = px.left(), t = px.top(), rt = px.right(), b = px.bottom();
    int handle = 0;
    const struct
    {
        int Handle;
        int X1, Y1, X2, Y2;
    } edges[] = {{1, l, t, rt, t}, {3, rt, t, rt, b}, {5, rt, b, l, b}, {7, l, b, l, t}};
    for (const auto &e : edges)
        if (SegmentHit(mx, my, e.X1, e.Y1, e.X2, e.Y2, r)) {
            handle = e.Handle;
            break;
        }
    const struct
    {
        int Handle;
        int X, Y;
    } corners[] = {{2, rt, t}, {4, rt, b}, {6, l, b}, {8, l, t}};
    // There is no break here: in a window so small that several corners are in reach, the last one
    // listed wins.
    for (const auto &c : corners)
        if (PointHit(mx, my, c.X, c.Y, r)) handle = c.Handle;
    return handle;
}

// A corner belongs to two of the groups and so moves two edges. Dragging handle 3 of a window from
// 10 to 110 to x = 130 gives 10 to 130, or 30 to 130 with `keepSize`. Edges may end up crossed;
// StorePrintWindow puts such a rectangle in order.
QRect DragPrintWindow(const QRect &px, int handle, int mx, int my, bool keepSize)
{
    int l = px.left(), t = px.top(), r = px.right(), b = px.bottom();
    const int w = r - l, h = b - t;
    const auto any = [handle](std::initializer_list<int> hs) {
        return std::find(hs.begin(), hs.end(), handle) != hs.end();
    };
    if (any({1, 2, 8})) {
        t = my;
        if (keepSize) b = t + h;
    }
    if (any({2, 3, 4})) {
        r = mx;
        if (keepSize) l = r - w;
    }
    if (any({4, 5, 6})) {
        b = my;
        if (keepSize) t = b - h;
    }
    if (any({6, 7, 8})) {
        l = mx;
        if (keepSize) r = l + w;
    }
    QRect out;
    out.setCoords(l, t, r, b);
    return out;
}

void StorePrintWindow(double left, double top, double right, double bottom)
{
    if (left > right) std::swap(left, right);
    // Map y runs upwards, so top is the larger value.
    if (bottom > top) std::swap(top, bottom);
    EventSettingsBuf.PrintWindowRect = TRealRect {left, top, right, bottom};
}

bool MovePointTo(int number, double x, double y)
{
    const int stage = CurrentStage;
    // The stage is checked first because it indexes MapLocked.
    if (IsValidStage(stage) && EventSettingsBuf.MapLocked[stage] != 0) return false;
    if (!SeekControl(stage, number)) return false;
    ControlBuf.X = x;
    ControlBuf.Y = y;
    PropagateControl();
    return true;
}

bool DropPointOnLeg(qint32 courseId, int pos, int &cell, bool intoSection, int number)
{
    if (!validCell(cell) || !ReadRecordById(rkCourse, courseId)) return false;
    TCourseRecord course = CourseBuf;
    const int last = course.LastPosition;
    // Position last + 1 must exist, as a finish is written there.
    if (pos < 0 || pos > last || last + 1 >= CoursePositions) return false;
    const TPointKind kind = PointKindOfNumber(number);
    bool changed = false;
    if (kind == pkStart || kind == pkFinish) {
        // Only the first leg may take a new start, only the last a new finish.
        if (kind == pkStart && pos != 0) return false;
        if (kind == pkFinish && pos != last) return false;
        course.Code[size_t(kind == pkStart ? 0 : last + 1)][1] = uint16_t(number);
        RecalcCourse(course, EventSettingsBuf.AutoLength != 0, EventSettingsBuf.AutoClimb != 0);
        changed = true;
    } else if (kind == pkControl || kind == pkAuxiliary || kind == pkMapExchange) {
        int into = cell;
        if (intoSection) {
            int first = 0, end = 0;
            FindCourseSection(course, pos, first, end);
            // Without a usable branch in the section, the point goes into the caller's cell.
            into = FindSectionBranch(course, first, end, false);
            if (!validCell(into)) into = cell;
        }
        changed = InsertCourseControl(course, number, pos, false, into);
        if (changed) cell = into;
    }
    if (!changed) {
        // Brings the stored course back into CourseBuf after a refusal.
        ReadRecordById(rkCourse, courseId);
        return false;
    }
    if (!GetRecordById(rkCourse, courseId)) return false;
    // The edited copy still carries the header from the first read; keeping the one just fetched
    // stops the write from putting back an older header.
    const TRecordHeader header = CourseBuf.Header;
    CourseBuf = course;
    CourseBuf.Header = header;
    WriteRecord(rkCourse);
    return true;
}

QString MouseCoordinateText(double x, double y, bool mm)
{
    // Width 5 pads short values with blanks: 3.5 shows as " 3.50".
    if (mm || !HasUTMCalibration())
        return QStringLiteral("[%1,%2]").arg(x, 5, 'f', 2).arg(y, 5, 'f', 2);
    double e = 0, n = 0;
    MapToUTM(e, n, x, y);
    return QStringLiteral("[%1,%2]").arg(qRound64(e)).arg(qRound64(n));
}
