/*
 * Draws line and area objects as full, dashed or crossed lines, leaves gaps where they meet the
 * circles of course points, and hatches areas. Each drawing goes through DrawLineObject, which
 * makes a LineDrawer for one object: the cut list is filled first, then the segments are walked in
 * order, each either handled around the circles or drawn in the line's style. The dash pattern
 * runs on between segments through two pieces of state, the remaining length in the drawer and the
 * pen's up or down in the output layer, so a stray pen change would shift the dashes.
 */
#include "maps/LineObjects.h"

#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/WorkCourse.h"
#include "maps/MapGeometry.h"
#include "maps/OutputLayer.h"

#include <QtCore/QPointF>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

TLineRecord defaultLineStyle()
{
    // Not InitLineBuffer: that reads the current stage, which may not be set up yet when the
    // program's globals are made.
    TLineRecord rec;
    rec.DrawFlag = 1;
    rec.LineStyle = lsDashed;
    rec.AreaStyle = asNone;
    rec.HatchAngle = 90;
    rec.HatchSpacing = 1.0;
    rec.DashLength = 40;
    rec.GapLength = 20;
    return rec;
}

constexpr double CrossInterval = 4.0; // mm between the crosses of a crossing line
constexpr double Epsilon = 1e-9;

bool isStart(int n)
{
    return n >= 1 && n <= 10;
}
bool isFinish(int n)
{
    return n >= 21 && n <= 30;
}
bool isControl(int n)
{
    return n >= 31 && n <= 599;
}

double controlGap()
{
    const TEventSettings &s = EventSettingsBuf;
    return s.CourseCircle / 2 + s.ConnectDistance;
}

// Draws one object: the state lives for that one drawing.
class LineDrawer
{
public:
    explicit LineDrawer(const TLinie &line) : line(line)
    {
        // Stored in tenths of a millimetre, so 40 becomes 4 mm. A stored 0 means the default; with
        // both lengths at 0 the walk in patternSegment would never advance.
        dash = (line.Rec.DashLength == 0 ? 40 : line.Rec.DashLength) / 10.0;
        gap = (line.Rec.GapLength == 0 ? 20 : line.Rec.GapLength) / 10.0;
    }

    void buildCuts(bool allPoints, int fromCode, int toCode)
    {
        if (!allPoints) {
            // The fractions 1 and 2 only put the first code before the second in the sorted list.
            if (fromCode > 0 && cutPoint(fromCode)) cuts.Vloz(fromCode, 1);
            if (toCode > 0 && cutPoint(toCode)) cuts.Vloz(toCode, 2);
            return;
        }
        const double r = controlGap();
        for (int i = 1; i < line.PointCount(); ++i) {
            const QPointF p1 = point(i), p2 = point(i + 1);
            const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
            if (length <= 0) continue;
            for (int position = 0; position < SequencePositions; ++position) {
                const int code = WorkCourse.Codes[size_t(position)];
                if (!isStart(code) && !isFinish(code) && !isControl(code)) continue;
                const std::optional<QPointF> c = cutPoint(code);
                if (!c) continue;
                double x = 0, y = 0;
                bool on = false;
                // A line leaves a start and runs into a finish, so a start is looked for where the
                // segment goes out of the circle and a finish where it goes in. A control counts
                // either way.
                if (isStart(code)) {
                    on = intersect(false, x, y, p1, p2, r, *c);
                } else if (isFinish(code)) {
                    on = intersect(true, x, y, p1, p2, r, *c);
                } else {
                    on = intersect(true, x, y, p1, p2, r, *c)
                        || intersect(false, x, y, p1, p2, r, *c);
                }
                // The hit is kept as a share of the segment: 5 mm along a 20 mm segment gives
                // 0.25.
                if (on) cuts.Vloz(code, std::hypot(x - p1.x(), y - p1.y()) / length);
            }
        }
    }

    void draw()
    {
        cur = point(1);
        GoTo(cur.x(), cur.y());
        // segmentAroundCuts may move i forward over segments it has already dealt with, and sets
        // ended when the line stops inside a circle.
        for (int i = 1; i < line.PointCount() && !ended; ++i) {
            if (IsOutputAborted()) return;
            if (cuts.IsEmpty() || !segmentAroundCuts(i)) styledSegment(point(i + 1));
        }
    }

private:
    QPointF point(int n) const
    {
        double x = 0, y = 0;
        line.GetPoint(n, x, y);
        return {x, y};
    }

    static bool intersect(
        bool nearPoint, double &x, double &y, QPointF p1, QPointF p2, double r, QPointF c)
    {
        return LineCircleIntersection(
            nearPoint, x, y, p1.x(), p1.y(), p2.x(), p2.y(), r, c.x(), c.y());
    }

    // The map position of the point of that number in the current stage, looked up once.
    std::optional<QPointF> cutPoint(int number)
    {
        // A point that was not found is remembered too, so it is not looked up again for every
        // segment.
        const auto known = points.find(number);
        if (known != points.end()) return known->second;
        std::optional<QPointF> position;
        if (TKontrola *control = TKontrola::FindNumber(number)) {
            position = QPointF(control->Rec.X, control->Rec.Y);
            TKontrola::FreeAndNil(control);
        }
        points.emplace(number, position);
        return position;
    }

    void moveTo(QPointF p)
    {
        GoTo(p.x(), p.y());
        cur = p;
    }

    void styledSegment(QPointF to)
    {
        switch (line.Rec.LineStyle) {
        case lsFull:
            PenDown();
            moveTo(to);
            break;
        case lsDashed:
            patternSegment(to, false);
            break;
        case lsCrossing:
            patternSegment(to, true);
            break;
        default:
            cur = to; // nothing drawn
            break;
        }
    }

    void smallCross()
    {
        // The strokes use GoTo, not moveTo, so cur stays at the centre. The pen ends up, so
        // nothing shows between crosses.
        const QPointF c = cur;
        PenUp();
        GoTo(c.x() - 1, c.y() - 1);
        PenDown();
        GoTo(c.x() + 1, c.y() + 1);
        PenUp();
        GoTo(c.x() + 1, c.y() - 1);
        PenDown();
        GoTo(c.x() - 1, c.y() + 1);
        PenUp();
        GoTo(c.x(), c.y());
    }

    // Dashes or crosses from the current point to `to`, the pattern carried on from the segment
    // before: `phase` is what is left of the dash, gap or cross interval begun there. Only the
    // part of the segment inside the drawn area is walked; the pattern over the parts outside
    // it is counted on, so a segment of any length draws in the steps that can be seen.
    void patternSegment(QPointF to, bool crosses)
    {
        const QPointF from = cur;
        const double dx = to.x() - from.x(), dy = to.y() - from.y();
        const double length = std::hypot(dx, dy);
        // Written this way round so that a length that is not a number also ends here.
        if (!(length > 0)) {
            moveTo(to);
            return;
        }
        if (!std::isfinite(length)) {
            jumpTo(to);
            return;
        }
        const auto at = [&](double along) {
            return along >= length
                ? to
                : QPointF(from.x() + dx * along / length, from.y() + dy * along / length);
        };
        double enter = 0, leave = length;
        if (!insideArea(from, to, length, enter, leave)) {
            skipPattern(length, crosses);
            jumpTo(to);
            return;
        }
        if (enter > 0) {
            skipPattern(enter, crosses);
            jumpTo(at(enter));
        }
        double walked = enter;
        // Lands exactly on the exit distance when within Epsilon of it, so rounding leaves no tiny
        // last step.
        const auto walk = [&](double step) {
            walked += step;
            if (walked >= leave - Epsilon) {
                walked = leave;
                moveTo(at(leave));
            } else {
                moveTo(at(walked));
            }
        };
        if (phase > Epsilon) {
            const double step = std::min(phase, leave - walked);
            phase -= step;
            walk(step);
            if (phase <= Epsilon) {
                phase = 0;
                if (crosses) smallCross();
            }
        }
        // Each dash or gap starts by turning the pen over. A 9 mm segment with dash 4 and gap 2
        // gets a dash to 4, a gap to 6 and a dash to 9, and leaves phase at 1, which the next
        // segment draws first.
        while (leave - walked > Epsilon) {
            double piece = CrossInterval;
            if (!crosses) {
                if (OutputLayer().PenDownRequested) {
                    PenUp();
                    piece = gap;
                } else {
                    PenDown();
                    piece = dash;
                }
            }
            const double step = std::min(piece, leave - walked);
            walk(step);
            if (step >= piece - Epsilon) {
                phase = 0;
                if (crosses) smallCross();
            } else {
                phase = piece - step;
            }
        }
        if (leave < length) {
            skipPattern(length - leave, crosses);
            jumpTo(to);
        } else {
            moveTo(to);
        }
    }

    // Where the segment runs inside the drawn area, as distances along it; false when it
    // misses the area.
    static bool insideArea(QPointF from, QPointF to, double length, double &enter, double &leave)
    {
        const TRealRect area = DrawnArea();
        double t0 = 0, t1 = 1;
        const double d[2] = {to.x() - from.x(), to.y() - from.y()};
        const double p[2] = {from.x(), from.y()};
        const double low[2] = {area.Left, area.Bottom};
        const double high[2] = {area.Right, area.Top};
        for (int k = 0; k < 2; ++k) {
            // Parallel to this pair of edges: between them it sets no limit, outside them it
            // misses.
            if (d[k] == 0) {
                if (p[k] < low[k] || p[k] > high[k]) return false;
                continue;
            }
            // The segment is clipped against one pair of edges at a time. Running from x = 0 to
            // 100 through an area from 20 to 50 gives 0.2 and 0.5, so it is inside from 20 to 50
            // mm along.
            double a = (low[k] - p[k]) / d[k];
            double b = (high[k] - p[k]) / d[k];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        if (!(t0 <= t1)) return false;
        enter = t0 * length;
        leave = t1 * length;
        return true;
    }

    // The pen and `phase` as walking `distance` along the pattern would leave them, drawing
    // nothing.
    void skipPattern(double distance, bool crosses)
    {
        if (phase > Epsilon) {
            const double step = std::min(phase, distance);
            phase -= step;
            distance -= step;
            if (phase <= Epsilon) phase = 0;
        }
        if (distance <= Epsilon) return;
        if (crosses) {
            // After 10 mm the third cross is 2 mm away: the remainder is 2, so phase becomes 4 -
            // 2.
            const double rest = std::fmod(distance, CrossInterval);
            phase = rest <= Epsilon ? 0 : CrossInterval - rest;
            return;
        }
        // Every piece begins by turning the pen over: first the piece of the other pen.
        const bool down = OutputLayer().PenDownRequested;
        // Starting with the pen up, dash 4 and gap 2, a distance of 15 leaves 3 after two
        // patterns: the pen goes down with 1 mm of dash to come. A distance of 17 leaves 5, which
        // is 1 mm into the gap: pen up, phase 1.
        const double first = down ? gap : dash;
        const double second = down ? dash : gap;
        double rest = std::fmod(distance, first + second);
        if (rest <= Epsilon) {
            phase = 0; // a whole number of pattern lengths: as it began
            return;
        }
        if (rest <= first) {
            setPen(!down);
            phase = first - rest;
        } else {
            rest -= first;
            setPen(down);
            phase = second - rest;
        }
        if (phase <= Epsilon) phase = 0;
    }

    static void setPen(bool down)
    {
        if (down)
            PenDown();
        else
            PenUp();
    }

    // To `p` drawing nothing; the pen is as it was.
    void jumpTo(QPointF p)
    {
        // PenDownRequested also tells the pattern whether a dash or a gap is running, so it must
        // come back unchanged.
        const bool down = OutputLayer().PenDownRequested;
        if (down) PenUp();
        moveTo(p);
        if (down) PenDown();
    }

    // The segment from the current point to point i + 1, interrupted inside the circles of the
    // cut list; follows the line on through further segments (advancing i) while it stays
    // inside a circle. False when no circle touched the segment, so it is still to be drawn.
    bool segmentAroundCuts(int &i)
    {
        QPointF p1 = cur;
        QPointF p2 = point(i + 1);
        bool exitFound = false;
        for (int k = 1; k <= cuts.Count(); ++k) {
            const int number = cuts.IndCis(k);
            const std::optional<QPointF> c = cutPoint(number);
            const double radius = CutRadius(number);
            if (!c || radius <= 0) continue;
            if (!PointInCircle(p1.x(), p1.y(), radius, c->x(), c->y())) {
                double x = 0, y = 0;
                if (!intersect(true, x, y, p1, p2, radius, *c)) continue;
                styledSegment(QPointF(x, y));
                PenUp();
            }
            // Where the polyline leaves the circle, on this or a later segment.
            int j = i;
            // The exit may lie several segments on. If the line enters on segment 2 and leaves on
            // segment 4, i becomes 4, the rest up to point 5 is drawn below, and draw goes on with
            // segment 5.
            QPointF a = p1, b = p2;
            double x = 0, y = 0;
            bool found = intersect(false, x, y, a, b, radius, *c);
            while (!found && j + 1 < line.PointCount()) {
                ++j;
                a = point(j);
                b = point(j + 1);
                found = intersect(false, x, y, a, b, radius, *c);
            }
            if (!found) {
                // No exit means the line ends inside the circle, so the rest is not drawn.
                ended = true;
                return true;
            }
            PenUp();
            moveTo(QPointF(x, y));
            // With the pen up and nothing left over, a dashed line starts again with a full dash.
            phase = 0;
            p1 = cur;
            p2 = b;
            i = j;
            exitFound = true;
        }
        if (exitFound) styledSegment(p2);
        return exitFound;
    }

    const TLinie &line;
    TLinStringList cuts;
    std::map<int, std::optional<QPointF>> points;
    double dash = 4;
    double gap = 2;
    double phase = 0;
    QPointF cur;
    bool ended = false;
};

} // namespace

QStringList RouteColourList;

const std::array<uint32_t, 10> RouteColourPalette = {0x808080, 0xFF0000, 0x0000FF, 0x008000,
    0x00FFFF, 0xC0C0C0, 0xFFFF00, 0x808000, 0x800080, 0x800000};

TLineRecord NewLineStyle = defaultLineStyle();

void ResetLineObjects()
{
    RouteColourList.clear();
    NewLineStyle = defaultLineStyle();
}

void TLinStringList::Vloz(int number, double fraction)
{
    // Fixed widths, 15 characters for the fraction and 5 for the number, make the text order the
    // numeric order for fractions from 0 up. IndCis cuts the number out again from character 15.
    const QString entry
        = QStringLiteral("%1%2").arg(fraction, 15, 'f', 7).arg(number, 5, 10, QLatin1Char(' '));
    const auto at = std::lower_bound(items.begin(), items.end(), entry);
    if (at != items.end() && *at == entry) return;
    items.insert(at, entry);
}

int TLinStringList::IndCis(int n) const
{
    // A place outside the list gives 0, which has no cut radius, so the drawing passes over it.
    if (n < 1 || n > items.size()) return 0;
    return items.at(n - 1).mid(15, 5).trimmed().toInt();
}

double CutRadius(int number)
{
    if (number >= 1 && number <= 20) return 4.0;
    if (isFinish(number)) return 4.5;
    if (isControl(number)) return controlGap();
    return 0;
}

void DrawLineObject(TLinie *line, bool allPoints, int fromCode, uint32_t colour, int toCode)
{
    if (!line || line->PointCount() < 2) return;
    TOutputLayerState &state = OutputLayer();
    // The style is saved by value and put back at the end. The pen number picked below is not, so
    // a caller that goes on drawing selects its own again.
    const TCanvasStyle saved = state.CanvasStyle;
    TOutputDevice *canvas = state.OutputCanvas;
    if (canvas) {
        state.CanvasStyle.PenColour = colour;
        canvas->SetStyle(state.CanvasStyle);
    }
    LineDrawer drawer(*line);
    drawer.buildCuts(allPoints, fromCode, toCode);
    if (line->Rec.PenNumber != 0 && !allPoints) SelectPen(line->Rec.PenNumber);
    // The pen must be up before the walk: the first piece turns it over, so a dashed line begins
    // with a dash.
    PenUp();
    drawer.draw();
    PenUp();
    HatchArea(*line);
    PenUp();
    if (canvas) {
        state.CanvasStyle = saved;
        canvas->SetStyle(saved);
    }
}

void DrawLineByIdCut(int id, bool allPoints, int fromCode, uint32_t colour, int toCode)
{
    std::unique_ptr<TLinie> line(LoadLineById(id));
    DrawLineObject(line.get(), allPoints, fromCode, colour, toCode);
}

namespace {

void drawShown(TLinie *object, uint32_t colour)
{
    // Takes over the object and frees it on every return. A line with a runner shows only with a
    // draw flag of 1; others are drawn whatever their flag.
    std::unique_ptr<TLinie> line(object);
    if (!line || (line->Rec.RunnerId != 0 && line->Rec.DrawFlag != 1)) return;
    DrawLineObject(line.get(), false, 0, colour, 0);
}

} // namespace

void DrawLineById(int id, uint32_t colour)
{
    drawShown(LoadLineById(id), colour);
}

void DrawLineNth(int n, uint32_t colour)
{
    drawShown(LoadLineNth(n), colour);
}

void DrawAllLines(uint32_t colour, bool includeUndrawn)
{
    RouteColourList.clear();
    size_t palette = 0;
    const bool screen = OutputLayer().OutputType == otScreen;
    const int32_t last = RecordFileOpen(rkLine) ? LastRecordNo(rkLine) : 0;
    for (int32_t id = 1; id <= last; ++id) {
        if (IsOutputAborted()) return;
        if (!ReadRecordById(rkLine, id)) continue;
        const TLineRecord rec = LineBuf;
        if (rec.Stage != CurrentStage) continue;
        const bool route = rec.RunnerId != 0;
        if (route && rec.DrawFlag != 1) continue;
        // Lines with flag 0 still appear on the screen; other outputs get them only on request.
        if (!includeUndrawn && rec.DrawFlag == 0 && !screen) continue;
        uint32_t c = colour;
        if (route) {
            // The colours go round, moving on only for routes that are drawn, so the eleventh has
            // the first colour again. A list entry is the runner's id padded to 5 characters, then
            // the colour in decimal: runner 42 in the first colour gives three spaces, 42 and
            // 8421504.
            c = RouteColourPalette[palette];
            palette = (palette + 1) % RouteColourPalette.size();
            RouteColourList.append(QStringLiteral("%1%2").arg(rec.RunnerId, 5).arg(c));
        }
        std::unique_ptr<TLinie> line(TLinie::CreateFromRecord(rec));
        DrawLineObject(line.get(), false, 0, c, 0);
    }
}
