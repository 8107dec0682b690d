/*
 * Draws the course overprint: start, finish and other point symbols, control circles with their
 * labels, and the legs between them, as pen moves, circles, texts or DXF blocks on the current
 * output layer. The functions for a whole sheet set the style, walk the points of the current
 * stage and call the symbol functions, which draw in the style already set. A leg line starts from
 * LastPointX and LastPointY, so the point it leaves must have been recorded there first. Label
 * placement shares LabelQuadrantBlocked, and point lookups overwrite ControlBuf.
 */
#include "maps/CourseOverprint.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/ControlLabel.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/LineObjects.h"
#include "maps/OutputLayer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>

// Where the next leg line starts. Start and finish symbols and DrawLeg set it; DrawLegLine only
// reads it.
double LastPointX = 0;
double LastPointY = 0;
// Index 0 is quadrant 1. The blocks apply to one control's label and are cleared before and after
// it.
std::array<bool, 4> LabelQuadrantBlocked {};
// Doubles the pen width of the legs drawn by DrawLeg.
bool ThickSection = false;
// From 2 up, legs on the screen are dashed, with a shorter dash for each higher branch.
int32_t CurrentBranch = 1;

namespace {

constexpr double Pi = std::numbers::pi;
// The DXF blocks of the symbols that have no setting of their own.
constexpr double DxfCrossingBlock = 606;
constexpr double DxfFirstAidBlock = 610;
constexpr double DxfRefreshmentBlock = 611;
constexpr double DxfRegistrationBlock = 900;

// Run by endOutput, thus only by the functions that were asked to begin the output themselves.
std::function<void()> endPlotterOutputHook;
TLabelNeighbourSource labelNeighbourSource;
// The font height the entry point gave the style: labels are measured with it.
double drawFontHeight = 0;

struct TPoint
{
    double x = 0;
    double y = 0;
};

// Sets the style and remembers its font height together; calling SetDrawStyle alone would leave
// labels placed by the height of an earlier style.
void setStyle(uint32_t colour, double penWidth, double fontHeight)
{
    drawFontHeight = fontHeight;
    SetDrawStyle(colour, penWidth, fontHeight);
}

int16_t outputType()
{
    return OutputLayer().OutputType;
}

bool onScreen()
{
    return outputType() == otScreen;
}

bool vertical()
{
    return EventSettingsBuf.PlotterFontVertical == 1;
}

// A block number of 0 means that none is set, and the symbol is then drawn as lines in the DXF
// too.
bool dxfBlock(double block)
{
    return outputType() == otDxf && block != 0;
}

// The point of that number in the current stage.
std::optional<TControlRecord> readPoint(int number)
{
    if (number <= 0 || !SeekControl(CurrentStage, number)) return std::nullopt;
    // A copy is returned, so a caller can hold two points at once although each lookup reuses
    // ControlBuf.
    return ControlBuf;
}

bool placed(const TControlRecord &p)
{
    // Only the exact origin means "not placed"; a point with just one coordinate at zero counts as
    // placed.
    return !(p.X == 0 && p.Y == 0);
}

bool isCourseCode(int code)
{
    return code >= 1 && code <= 599;
}

int workCourseCode(int position)
{
    // A position outside the sequence gives code 0, which readPoint turns into no point.
    if (position < 0 || position >= SequencePositions) return 0;
    return WorkCourse.Codes[size_t(position)];
}

// Moves with the pen up; a move to where the pen already is sends nothing.
void moveTo(double x, double y)
{
    // The pen is lifted before the comparison, so a pen left down is raised even when no move
    // follows.
    if (OutputLayer().PenDownRequested) PenUp();
    if (OutputLayer().CurrentPointX == x && OutputLayer().CurrentPointY == y) return;
    GoTo(x, y);
}

// Pen up to the first point, pen down through the others, pen up.
void stroke(std::initializer_list<TPoint> points)
{
    bool first = true;
    for (const TPoint &p : points) {
        if (first) {
            moveTo(p.x, p.y);
            PenDown();
            first = false;
        } else {
            GoTo(p.x, p.y);
        }
    }
    PenUp();
}

// The label of a non-control point: on the screen with codes shown, at the stored offset.
void writePointLabel(const TControlRecord &p, const QString &text)
{
    if (!onScreen() || EventSettingsBuf.ShowCodes == 0) return;
    // Label offsets are stored in tenths: 25 shifts the text by 2.5. Afterwards the pen returns to
    // the point, where the callers expect it.
    moveTo(p.X + p.LabelOffsetX / 10.0, p.Y + p.LabelOffsetY / 10.0);
    OutText(text);
    moveTo(p.X, p.Y);
}

void drawDotIfWanted()
{
    if (EventSettingsBuf.CentreDot != 0) DrawDot();
}

// Device pixels per map millimetre of the canvas drawn on; 0 for plotter and DXF.
double canvasPixelsPerMM()
{
    const TOutputLayerState &s = OutputLayer();
    switch (s.OutputType) {
    case otScreen:
        return s.Screen.Zoom / s.Screen.MmPerPixel;
    case otPrinter:
        return s.PrintZoom / s.PrinterMMPerDotX;
    case otBmp:
        return s.PrintZoom / s.BitmapMMPerPixelX;
    case otPreview:
        return 1 / s.PreviewMMPerPixelX;
    default:
        return 0;
    }
}

void setCanvasPenWidth(int width)
{
    // Changes the width alone and passes the whole style on, so colour and font stay as they were.
    // The type check keeps plotter and DXF output from indexing a canvas device.
    TOutputLayerState &s = OutputLayer();
    s.CanvasStyle.PenWidth = width;
    const int type = s.OutputType;
    if (type >= otScreen && type <= otPreview && s.Devices[type])
        s.Devices[type]->SetStyle(s.CanvasStyle);
}

// The points of the current stage in key order.
QList<TControlRecord> stagePoints()
{
    // The ids are collected first and the records read afterwards. The result holds copies, so
    // drawing code may look up other points while walking the list.
    QList<TControlRecord> points;
    for (int32_t id : LiveRecordIds(rkControl, [] { return ControlBuf.Stage == CurrentStage; })) {
        if (ReadRecordById(rkControl, id)) points << ControlBuf;
    }
    std::stable_sort(points.begin(), points.end(),
        [](const TControlRecord &a, const TControlRecord &b) { return a.Number < b.Number; });
    return points;
}

bool inRange(const TControlRecord &p, int low, int high)
{
    return p.Number >= low && p.Number <= high;
}

void endOutput()
{
    if (endPlotterOutputHook) endPlotterOutputHook();
}

// Dashes of `dash` mm and gaps of a third of that from A to B.
void dashedLegSegment(double ax, double ay, double bx, double by, double dash)
{
    // With length 10 and dash 4 the pen draws 0 to 4, skips to 5.33, draws to 9.33 and skips the
    // rest; the last piece is cut to the length. The dash must be above zero, otherwise the loop
    // would not advance; the length check avoids dividing by zero.
    const double length = std::hypot(bx - ax, by - ay);
    if (length <= 0) return;
    const double ux = (bx - ax) / length, uy = (by - ay) / length;
    double at = 0;
    bool down = true;
    while (at < length) {
        const double next = std::min(length, at + (down ? dash : dash / 3));
        if (down)
            PenDown();
        else
            PenUp();
        GoTo(ax + ux * next, ay + uy * next);
        at = next;
        down = !down;
    }
    PenUp();
}

// A course label follows the free-order rules only when it belongs to the work course.
bool freeOrderCourse()
{
    return !labelNeighbourSource && WorkCourse.FreeSequence != 0;
}

} // namespace

// Also drops the hook and the neighbour source, so those have to be set after a reset, not before.
void ResetOverprintState()
{
    LastPointX = LastPointY = 0;
    LabelQuadrantBlocked.fill(false);
    ThickSection = false;
    CurrentBranch = 1;
    drawFontHeight = 0;
    endPlotterOutputHook = nullptr;
    labelNeighbourSource = nullptr;
}

// The hook stays set for later outputs until it is replaced or the state is reset.
void SetEndPlotterOutputHook(std::function<void()> hook)
{
    endPlotterOutputHook = std::move(hook);
}

// ---- Symbols

void DrawStartSymbol(int number, int nextNumber, bool showLabel)
{
    const std::optional<TControlRecord> start = readPoint(number);
    if (!start || !placed(*start)) return;
    const TControlRecord p = *start;
    // Without a placed next point the triangle points along the default direction of the sheet,
    // which depends on the plotter font direction.
    double d = vertical() ? Pi : Pi / 2;
    if (nextNumber > 0) {
        const std::optional<TControlRecord> next = readPoint(nextNumber);
        if (next && placed(*next)) d = VectorAngle(next->X - p.X, next->Y - p.Y);
    }
    const double dxfBlockNo = OutputLayer().DxfStartSymbol;
    if (dxfBlockNo != 0 && outputType() == otDxf) {
        // The block is turned in degrees relative to the default upright direction: d = Pi / 2
        // gives 90 - 90 = 0.
        DxfInsert(dxfBlockNo, p.X, p.Y, d * 180 / Pi - 90);
    } else {
        auto corner = [&](double a) {
            return TPoint {p.X + 4 * std::cos(a), p.Y + 4 * std::sin(a)};
        };
        // The corners lie 4 from the centre, a third of a turn apart; c3, a full turn from d, is
        // the one that points to the next control.
        const TPoint c1 = corner(d + 2 * Pi / 3), c2 = corner(d + 4 * Pi / 3),
                     c3 = corner(d + 2 * Pi);
        stroke({c1, c2, c3, c1});
    }
    moveTo(p.X, p.Y);
    drawDotIfWanted();
    if (showLabel) writePointLabel(p, QString::number(number));
    // A first leg drawn after the start begins here.
    LastPointX = p.X;
    LastPointY = p.Y;
}

void DrawFinishSymbol(int number, bool showLabel)
{
    // Number 0 stands for all finishes, 21 to 30. Missing or unplaced ones are skipped, and the
    // last one drawn remains the last point.
    const int first = number == 0 ? 21 : number;
    const int last = number == 0 ? 30 : number;
    for (int n = first; n <= last; ++n) {
        const std::optional<TControlRecord> finish = readPoint(n);
        if (!finish || !placed(*finish)) continue;
        const TControlRecord &p = *finish;
        moveTo(p.X, p.Y);
        if (dxfBlock(OutputLayer().DxfFinishSymbol)) {
            DxfInsert(OutputLayer().DxfFinishSymbol, p.X, p.Y, 0);
        } else {
            DrawCircle(0, 5);
            // The circle is drawn around the current point, so the pen is brought back to the
            // centre before the second ring.
            moveTo(p.X, p.Y);
            DrawCircle(0, 7);
        }
        moveTo(p.X, p.Y);
        drawDotIfWanted();
        // Finishes are labelled from 1: point 21 shows 1.
        if (showLabel) writePointLabel(p, QString::number(n - 20));
        LastPointX = p.X;
        LastPointY = p.Y;
    }
}

void DrawRefreshmentSymbol(double x, double y)
{
    if (outputType() == otDxf) {
        DxfInsert(DxfRefreshmentBlock, x, y, 0);
        return;
    }
    // The two arcs of radius 3 meet at 3 * s either side of the middle and form the rim of a cup.
    // The rim is 6 * s wide, about 4.24; each side slopes inwards by 1, which leaves 6 * s - 2,
    // about 2.24, for the bottom. The vertical variant is the same figure turned by a quarter.
    const double s = std::sin(Pi / 4);
    moveTo(x, y);
    if (!vertical()) {
        DrawArc(false, x, y, 3, Pi / 4, 3 * Pi / 4);
        DrawArc(false, x, y + 6 * s, 3, 5 * Pi / 4, 7 * Pi / 4);
        moveTo(x + 3 * s, y + 3 * s);
        PenDown();
        GoRel(-1, -4);
        GoRel(-(6 * s - 2), 0);
        GoTo(x - 3 * s, y + 3 * s);
    } else {
        DrawArc(false, x - 6 * s, y, 3, 7 * Pi / 4, 9 * Pi / 4);
        DrawArc(false, x, y, 3, 3 * Pi / 4, 5 * Pi / 4);
        moveTo(x - 3 * s, y + 3 * s);
        PenDown();
        GoRel(4, -1);
        GoRel(0, -(6 * s - 2));
        GoTo(x - 3 * s, y - 3 * s);
    }
    PenUp();
}

void DrawFirstAidSymbol(double x, double y)
{
    if (outputType() == otDxf) {
        DxfInsert(DxfFirstAidBlock, x, y, 0);
        return;
    }
    // The outline of a cross 3.5 across with arms 1 wide, closed by repeating the first corner.
    stroke({{x - 0.5, y + 1.75}, {x + 0.5, y + 1.75}, {x + 0.5, y + 0.5}, {x + 1.75, y + 0.5},
        {x + 1.75, y - 0.5}, {x + 0.5, y - 0.5}, {x + 0.5, y - 1.75}, {x - 0.5, y - 1.75},
        {x - 0.5, y - 0.5}, {x - 1.75, y - 0.5}, {x - 1.75, y + 0.5}, {x - 0.5, y + 0.5},
        {x - 0.5, y + 1.75}});
}

void DrawRegistrationCross(const QString &label, double x, double y, double size)
{
    if (outputType() == otDxf) {
        DxfInsert(DxfRegistrationBlock, x, y, 0);
    } else {
        stroke({{x + size / 2, y}, {x - size / 2, y}});
        stroke({{x, y + size / 2}, {x, y - size / 2}});
    }
    // The label belongs to the screen only, whatever the caller passes; the pen ends at the centre
    // in every case.
    if (onScreen() && EventSettingsBuf.ShowCodes != 0 && !label.isEmpty()) {
        moveTo(x + 0.5, y + 0.5);
        OutText(label);
    }
    moveTo(x, y);
}

void DrawPlotterAdjustMark(double x, double y)
{
    if (!onScreen()) return;
    stroke({{x + 1.75, y}, {x - 1.75, y}});
    // The second stroke goes on from the lower end to the right end, and this diagonal tells the
    // mark from a registration cross.
    stroke({{x, y + 1.75}, {x, y - 1.75}, {x + 1.75, y}});
    if (EventSettingsBuf.ShowCodes != 0) {
        moveTo(x + 0.5, y + 0.5);
        OutText(QStringLiteral("0"));
    }
    moveTo(x, y);
}

void DrawCrossingSymbol(double x, double y, double angle)
{
    if (outputType() == otDxf) {
        DxfInsert(DxfCrossingBlock, x, y, angle * 180 / Pi);
        return;
    }
    // The angle is in radians along the leg. The arcs have radius 6 and centres 6.4 to either
    // side, so they curve towards each other and leave 2 * (6.4 - 6) = 0.8 between them at the
    // middle. Each spans 60 degrees.
    const double a = angle;
    DrawArc(false, x + 6.4 * std::cos(a - Pi / 2), y + 6.4 * std::sin(a - Pi / 2), 6,
        a + Pi / 2 - Pi / 6, a + Pi / 2 + Pi / 6);
    DrawArc(false, x + 6.4 * std::cos(a + Pi / 2), y + 6.4 * std::sin(a + Pi / 2), 6,
        a + 3 * Pi / 2 - Pi / 6, a + 3 * Pi / 2 + Pi / 6);
    moveTo(x, y);
}

void DrawSmallSquare(double x, double y)
{
    // 0.25 mm at the scale of the device drawn on: a printer or bitmap has far more pixels to
    // the millimetre than the map window.
    const double pixels = canvasPixelsPerMM();
    // The canvas style is shared by whatever is drawn next, so the width is kept and put back. At
    // 12 pixels per millimetre the line is 3 pixels wide, and at least 1 at a small zoom. Plotter
    // and DXF give 0 pixels and keep their pen.
    const int savedWidth = OutputLayer().CanvasStyle.PenWidth;
    if (pixels > 0) setCanvasPenWidth(std::max(1, RoundEven(0.25 * pixels)));
    stroke({{x - 1, y + 1}, {x + 1, y + 1}, {x + 1, y - 1}, {x - 1, y - 1}, {x - 1, y + 1}});
    if (pixels > 0) setCanvasPenWidth(savedWidth);
}

void DrawDescriptionCorner(int number)
{
    if (!onScreen()) return;
    const std::optional<TControlRecord> corner = readPoint(number);
    if (!corner) return;
    const double x = corner->X, y = corner->Y;
    // The frame spans the width of the description box and its first two rows. The stroke
    // overshoots the corner by 1.75 to the left and upwards, and runs one row further down on both
    // sides to show that the table continues.
    const double w = EventSettingsBuf.DescBoxWidth * 8 * 1.07;
    const double h = EventSettingsBuf.DescBoxHeight;
    stroke({{x - 1.75, y}, {x + w, y}, {x + w, y - 3 * h}, {x + w, y - 2 * h}, {x, y - 2 * h},
        {x, y - 3 * h}, {x, y + 1.75}});
    stroke({{x, y - h}, {x + w, y - h}});
    // Point 605 also gets the second row divided at 18 and 36.
    if (number == 605) {
        stroke({{x + 18, y - h}, {x + 18, y - 2 * h}});
        stroke({{x + 36, y - h}, {x + 36, y - 2 * h}});
    }
    moveTo(x, y);
}

void DrawMapTitle(const QString &text)
{
    // The title goes where point 601 of the current stage lies; a stage without that point gets no
    // title.
    const std::optional<TControlRecord> title = readPoint(601);
    if (!title) return;
    moveTo(title->X, title->Y);
    OutText(text);
}

// ---- Controls

QString ControlLabelText(int code, int labelNumber, int32_t inCourse, int points, int mode)
{
    // Builds the label in steps: number, card code or dot, score points, then the mode. A negative
    // label number outside a course gives an empty text, which is how callers ask for a bare
    // circle.
    const TEventSettings &s = EventSettingsBuf;
    const bool course = inCourse == 1;
    QString text = labelNumber > 0 ? QString::number(labelNumber) : QString();
    if (course) {
        // As on the description sheets and tickets.
        if (labelNumber >= 1) text = ControlNumberLabel(labelNumber);
        if (freeOrderCourse() && s.ScoreControlNumbers == 0) text.clear();
        // If the number reads 3, code 45 gives 3-45; with the number cleared by the free-order
        // rule only 45 remains. The dot is an alternative to the code, so the two are not
        // combined.
        if (s.CardCodeWithNumber != 0) {
            if (!text.isEmpty()) text += QLatin1Char('-');
            text += QString::number(code);
        } else if (s.NumberDot != 0 && !text.isEmpty()
            && (labelNumber == 6 || labelNumber == 8 || labelNumber == 9)) {
            text += QLatin1Char('.');
        }
    }
    // A control worth 20 gets (20) appended; in a course this happens only under the free-order
    // rules.
    if (labelNumber > 0 && points > 0 && (!course || freeOrderCourse()))
        text += QStringLiteral("(%1)").arg(points);
    if (mode == lmInGroup)
        text = QLatin1Char('[') + text + QLatin1Char(']');
    else if (mode == lmFreeOrder)
        text = QString::number(code);
    return text;
}

// Quadrants count anticlockwise from the upper right. In a course the quadrants through which the
// legs arrive and leave are blocked, and the first open one from the default on is taken. With the
// previous control at (10, 10), this one at (20, 20) and the next at (30, 25), 3 and 1 are blocked
// and the label goes to 2. Blocks add to those already set, so the caller clears the array.
int LabelQuadrant(int code, int position, int32_t inCourse, double dxs, double dys)
{
    int q = vertical() ? 2 : 1;
    if (inCourse != 1) return q;
    const std::optional<TControlRecord> self = readPoint(code);
    if (self && dxs == 0 && dys == 0) {
        int previous = position > 0 ? workCourseCode(position - 1) : 0;
        int next = 0;
        if (position < SequencePositions - 1) {
            next = workCourseCode(position + 1);
            // After the last used position the codes are 0; the next point is then taken from the
            // final position of the sequence.
            if (next == 0) next = workCourseCode(SequencePositions - 1);
        }
        // A branch of a forked course supplies its neighbours here, before they are looked up.
        if (labelNeighbourSource) labelNeighbourSource(position, previous, next);
        auto block = [](int quadrant) { LabelQuadrantBlocked[size_t(quadrant - 1)] = true; };
        if (const std::optional<TControlRecord> p = readPoint(previous)) {
            const double dx = self->X - p->X, dy = self->Y - p->Y;
            // The vector points from the previous control to this one, so the blocked quadrant is
            // the opposite of its direction: moving up and right means the leg arrives from the
            // lower left, 3.
            block(dx >= 0 ? (dy >= 0 ? 3 : 2) : (dy >= 0 ? 4 : 1));
        }
        if (const std::optional<TControlRecord> n = readPoint(next)) {
            const double dx = n->X - self->X, dy = n->Y - self->Y;
            block(dx >= 0 ? (dy >= 0 ? 1 : 4) : (dy >= 0 ? 2 : 3));
        }
    }
    // The search may wrap around once; if all four are blocked it stops at 9, which is quadrant 1.
    while (LabelQuadrantBlocked[size_t((q - 1) % 4)] && q < 9)
        ++q;
    return (q - 1) % 4 + 1;
}

void DrawLabelledControl(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys, int mode)
{
    // Label number 0 draws nothing at all, not even the circle; a caller that wants the circle
    // without a number passes -1.
    if (code == 0 || labelNumber == 0) return;
    const std::optional<TControlRecord> control = readPoint(code);
    if (!control) return;
    const TControlRecord p = *control;
    LabelQuadrantBlocked.fill(false);
    // On the screen every control shows its code beside the circle (at its own offset, else in
    // the first quadrant): the number a course gives it goes to another quadrant, not on top of
    // the code.
    if (onScreen() && EventSettingsBuf.ShowCodes != 0 && inCourse == 1) {
        // The signs of the stored offset tell which quadrant the code occupies: right and below is
        // 4.
        int codeQuadrant = vertical() ? 2 : 1;
        if (p.LabelOffsetX != 0 || p.LabelOffsetY != 0) {
            const bool right = p.LabelOffsetX >= 0;
            codeQuadrant = p.LabelOffsetY >= 0 ? (right ? 1 : 2) : (right ? 4 : 3);
        }
        LabelQuadrantBlocked[size_t(codeQuadrant - 1)] = true;
    }

    if (EventSettingsBuf.CentreDot != 0) {
        moveTo(p.X, p.Y);
        DrawDot();
    }
    moveTo(p.X, p.Y);
    if (dxfBlock(OutputLayer().DxfControlSymbol))
        DxfInsert(OutputLayer().DxfControlSymbol, p.X, p.Y, 0);
    else
        DrawCircle(uint16_t(p.CircleGapMask & 0xFFFF), diameter);

    const QString text = ControlLabelText(code, labelNumber, inCourse, p.ScorePoints, mode);
    const double c = drawFontHeight;
    // The text width is estimated as one font height per character, so it depends on the style
    // having been set through setStyle.
    const double w = text.length() * c;
    const double h = outputType() == otPlotter ? c * 5 / 8 : c;
    // The label's near corner lies on the diagonal at 1.4 radii from the centre: for diameter 6 it
    // is 3 * 1.4 * 0.707, about 2.97, along each axis.
    const double r = diameter / 2 * 1.4 * 0.707;
    double ox = 0, oy = 0;
    if (dxs != 0 || dys != 0) {
        // An offset given by the caller wins over the quadrant search and is in tenths like the
        // stored one.
        ox = dxs / 10;
        oy = dys / 10;
    } else {
        const bool v = vertical();
        // Horizontal text grows to the right and upwards from its starting point, so the left
        // quadrants step back by its width and the lower ones by its height. With r = 2.97 and w =
        // 12, quadrant 2 starts at -14.97. Vertical text grows along y, so the width counts there
        // and the height moves the right-hand quadrants outwards.
        switch (LabelQuadrant(code, position, inCourse, dxs, dys)) {
        case 1:
            ox = v ? r + h : r;
            oy = r;
            break;
        case 2:
            ox = v ? -r : -(r + w);
            oy = r;
            break;
        case 3:
            ox = v ? -r : -(r + w);
            oy = v ? -(r + w) : -(r + h);
            break;
        default:
            ox = v ? r + h : r;
            oy = v ? -(r + w) : -(r + h);
            break;
        }
    }
    moveTo(p.X + ox, p.Y + oy);
    if (!text.isEmpty()) OutText(text);
    // LabelQuadrant may have added blocks, which must not reach the next control.
    LabelQuadrantBlocked.fill(false);
}

void DrawControlCircle(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys)
{
    DrawLabelledControl(code, labelNumber, position, diameter, inCourse, dxs, dys, lmNormal);
}

// ---- Legs

void DrawLegLine(bool byCodes, int from, int to, double d1, double d2)
{
    const int fromCode = byCodes ? from : workCourseCode(from);
    const int toCode = byCodes ? to : workCourseCode(to);
    const std::optional<TControlRecord> target = readPoint(toCode);
    if (!target || !placed(*target)) return;
    const double connect = EventSettingsBuf.ConnectDistance;
    // The gap clears the circle: diameter 6 and a connect distance of 0.5 give 3.5. A start or map
    // exchange being left, and a finish or map exchange being reached, keep at least the radius
    // plus 1, here 4, because their symbols are larger.
    double g1 = isCourseCode(fromCode) ? connect + d1 / 2 : 0;
    double g2 = isCourseCode(toCode) ? connect + d2 / 2 : 0;
    const TPointKind fromKind = PointKindOfNumber(fromCode);
    const TPointKind toKind = PointKindOfNumber(toCode);
    if (fromKind == pkStart || fromKind == pkMapExchange) g1 = std::max(g1, d1 / 2 + 1);
    if (toKind == pkFinish || toKind == pkMapExchange) g2 = std::max(g2, d2 / 2 + 1);

    const double dx = target->X - LastPointX, dy = target->Y - LastPointY;
    const double length = std::hypot(dx, dy);
    const double a = VectorAngle(dx, dy);
    const double ax = LastPointX + g1 * std::cos(a), ay = LastPointY + g1 * std::sin(a);
    const double bx = target->X - g2 * std::cos(a), by = target->Y - g2 * std::sin(a);
    moveTo(ax, ay);
    // Both gaps must fit: when they overlap, the line from A to B would run backwards across
    // the circles.
    if (g1 + g2 < length) {
        // Branch 2 has dashes of 4 mm and branch 5 of 1 mm; from branch 6 on no dash is left and
        // the line is solid.
        const double dash = 6.0 - CurrentBranch;
        if (onScreen() && CurrentBranch > 1 && dash > 0) {
            dashedLegSegment(ax, ay, bx, by, dash);
        } else {
            PenDown();
            GoTo(bx, by);
        }
    }
    PenUp();
    // The pen ends at the target even when the line was too short to draw. The last point is not
    // moved, so the caller must do that before the next line.
    moveTo(target->X, target->Y);
}

void DrawLegCrossing(bool byCodes, int from, int to)
{
    const std::optional<TControlRecord> f = readPoint(byCodes ? from : workCourseCode(from));
    const std::optional<TControlRecord> t = readPoint(byCodes ? to : workCourseCode(to));
    if (!f || !t || !placed(*f) || !placed(*t)) return;
    // The symbol sits halfway between the two points and is turned along the leg, in place of a
    // line.
    DrawCrossingSymbol((f->X + t->X) / 2, (f->Y + t->Y) / 2, VectorAngle(t->X - f->X, t->Y - f->Y));
    moveTo(t->X, t->Y);
}

void DrawLeg(int fromCode, int toCode, int16_t routeKind, uint32_t colour)
{
    if (fromCode == 0 || toCode == 0) return;
    const TEventSettings &s = EventSettingsBuf;
    setStyle(colour, s.LineWidth * (ThickSection ? 2 : 1), s.CourseFontHeight);
    const std::optional<TControlRecord> from = readPoint(fromCode);
    if (!from || !placed(*from)) return;
    moveTo(from->X, from->Y);
    // DrawLegLine starts from the last point, so it has to be set before the call.
    LastPointX = from->X;
    LastPointY = from->Y;
    // 0 is a straight leg, -2 a crossing symbol, and 1 to 1000 the id of a line record. Other
    // values draw nothing, though the last point has already moved.
    if (routeKind == 0)
        DrawLegLine(true, fromCode, toCode, s.CourseCircle, s.CourseCircle);
    else if (routeKind == -2)
        DrawLegCrossing(true, fromCode, toCode);
    else if (routeKind >= 1 && routeKind <= 1000)
        DrawLineByIdCut(routeKind, false, fromCode, colour, toCode);
}

// ---- Single points and maps

void DrawControlPoint(int32_t number, bool single, uint32_t colour, bool)
{
    if (number == 0) return;
    const TEventSettings &s = EventSettingsBuf;
    // A single point uses the sizes of the control sheets, otherwise those of a course.
    setStyle(colour, s.LineWidth, single ? s.ControlFontHeight : s.CourseFontHeight);
    const double diameter = single ? s.ControlCircle : s.CourseCircle;
    const std::optional<TControlRecord> point = readPoint(number);
    if (!point) return;
    const TControlRecord p = *point;
    moveTo(p.X, p.Y);
    switch (PointKindOfNumber(number)) {
    case pkStart:
    case pkMapExchange:
        // No next control is known here, so the triangle takes the default direction.
        DrawStartSymbol(number, 0, true);
        break;
    case pkFinish:
        DrawFinishSymbol(number, true);
        break;
    case pkClassTitle:
        DrawMapTitle(LangText("Titulek", "Title"));
        break;
    case pkDescriptionCorner:
        DrawDescriptionCorner(number);
        break;
    case pkPlotterAdjust:
        DrawPlotterAdjustMark(p.X, p.Y);
        break;
    case pkRegistrationCross:
        DrawRegistrationCross(onScreen() ? QString::number(number - 620) : QString(), p.X, p.Y, 5);
        break;
    case pkGpsCalibration:
    case pkAuxiliary:
        DrawSmallSquare(p.X, p.Y);
        break;
    case pkCrossing:
        // The angle is stored in hundredths of a radian: 157 is 1.57, about a quarter turn.
        DrawCrossingSymbol(p.X, p.Y, p.CrossingAngle / 100.0);
        break;
    case pkRefreshment:
        DrawRefreshmentSymbol(p.X, p.Y);
        break;
    case pkFirstAid:
        DrawFirstAidSymbol(p.X, p.Y);
        break;
    case pkText:
        OutText(p.Text);
        break;
    default:
        // Passing 0 for inCourse keeps the course numbering rules off; -1 draws the circle without
        // its code.
        DrawControlCircle(
            number, s.ShowCodes != 0 ? number : -1, 0, diameter, 0, p.LabelOffsetX, p.LabelOffsetY);
        break;
    }
}

void DrawCourseControl(int code, int labelNumber, int position, double diameter, int32_t inCourse,
    double dxs, double dys, uint32_t colour)
{
    // Starts, finishes and the other points have symbols of their own, for which label number,
    // position and offsets play no part.
    if (code < 31 || code > 599) {
        DrawControlPoint(code, false, colour, false);
        return;
    }
    const TEventSettings &s = EventSettingsBuf;
    setStyle(colour, s.LineWidth, s.CourseFontHeight);
    const std::optional<TControlRecord> control = readPoint(code);
    if (!control) return;
    moveTo(control->X, control->Y);
    // A label number of 0 would suppress the control altogether, so it becomes -1 and the circle
    // stays.
    DrawControlCircle(
        code, labelNumber == 0 ? -1 : labelNumber, position, diameter, inCourse, dxs, dys);
}

void DrawAllStarts()
{
    for (int n = 1; n <= 20; ++n)
        DrawStartSymbol(n, 0, true);
}

bool DrawAllControls(bool begin, uint32_t colour, int stage)
{
    // With begin false the caller has opened the output and also ends it. If the output cannot be
    // opened, nothing is drawn.
    if (begin && !BeginOutput(0)) return false;
    const TEventSettings &s = EventSettingsBuf;
    setStyle(colour, s.LineWidth, s.ControlFontHeight);
    DrawAllStarts();
    const QList<TControlRecord> points = stagePoints();
    const bool otherStage = stage != CurrentStage && stage >= 1 && stage <= 16;
    // Stage 3 is bit value 4. A control in stages 1 and 3 has the set 5: with only stage 1 in the
    // background, 5 without 1 leaves 4 and it is skipped here; with both in the background nothing
    // is left and it is drawn.
    const uint16_t stageBit = otherStage ? uint16_t(1u << (stage - 1)) : 0;
    for (const TControlRecord &p : points) {
        if (!inRange(p, 31, 599) || !placed(p)) continue;
        // A control shared with the shown stage is drawn there, in its colour, unless it belongs
        // to background stages only.
        if (otherStage && (p.StageSet & stageBit) != 0
            && (p.StageSet & ~s.BackgroundStageMask) != 0)
            continue;
        moveTo(p.X, p.Y);
        DrawControlCircle(p.Number, s.ShowCodes != 0 ? p.Number : -1, 0, s.ControlCircle, 0,
            p.LabelOffsetX, p.LabelOffsetY);
    }
    DrawFinishSymbol(0, true);
    DrawMapObjects(colour, true);
    // These ranges are not covered by DrawMapObjects, so their squares are added here.
    for (const TControlRecord &p : points) {
        if (inRange(p, 901, 1000) || inRange(p, 631, 632)) DrawSmallSquare(p.X, p.Y);
    }
    DrawMapTitle(
        onScreen() ? LangText("Titulek", "Title") : LangText("Všechny kontroly", "All controls"));
    if (begin) endOutput();
    return true;
}

bool DrawControlGroup(int group, bool begin)
{
    // Groups are passed to BeginOutput as negative numbers, while the sheet of all controls passes
    // 0.
    if (begin && !BeginOutput(-group)) return false;
    const TEventSettings &s = EventSettingsBuf;
    const uint32_t colour = s.OverprintColour;
    setStyle(colour, s.LineWidth, s.ControlFontHeight);
    DrawAllStarts();
    for (const TControlRecord &p : stagePoints()) {
        if (!inRange(p, 31, 599) || !placed(p) || p.Group != group) continue;
        moveTo(p.X, p.Y);
        // Unlike the sheet of all controls, the number is passed as label whether or not codes are
        // shown.
        DrawControlCircle(
            p.Number, p.Number, 0, s.ControlCircle, 0, p.LabelOffsetX, p.LabelOffsetY);
    }
    DrawFinishSymbol(0, true);
    DrawMapObjects(colour, true);
    DrawMapTitle(LangText("skupina ", "group ") + QString::number(group));
    if (begin) endOutput();
    return true;
}

void DrawMapObjects(uint32_t colour, bool includeUndrawn)
{
    // The colour is used for the lines only; the point symbols below are drawn in the style that
    // is current then.
    DrawAllLines(colour, includeUndrawn);
    const QList<TControlRecord> points = stagePoints();
    auto each
        = [&points](int low, int high, const std::function<void(const TControlRecord &)> &draw) {
              for (const TControlRecord &p : points)
                  if (inRange(p, low, high)) draw(p);
          };
    each(701, 750, [](const TControlRecord &p) { DrawRefreshmentSymbol(p.X, p.Y); });
    each(751, 800, [](const TControlRecord &p) { DrawFirstAidSymbol(p.X, p.Y); });
    each(651, 700,
        [](const TControlRecord &p) { DrawCrossingSymbol(p.X, p.Y, p.CrossingAngle / 100.0); });
    // Crosses are labelled from 1: point 623 shows 3.
    each(621, 630, [](const TControlRecord &p) {
        DrawRegistrationCross(QString::number(p.Number - 620), p.X, p.Y, 5);
    });
    if (onScreen())
        each(620, 620, [](const TControlRecord &p) { DrawPlotterAdjustMark(p.X, p.Y); });
    each(801, 850, [](const TControlRecord &p) {
        moveTo(p.X, p.Y);
        OutText(p.Text);
    });
    // The corner is passed by number, as DrawDescriptionCorner looks the point up itself and draws
    // on the screen only.
    each(605, 606, [](const TControlRecord &p) { DrawDescriptionCorner(p.Number); });
}

// ---- Labels of a branch of a forked course

void SetLabelNeighbourSource(TLabelNeighbourSource source)
{
    // While a source is set, labels also leave the free-order rules of the work course aside. An
    // empty source restores them.
    labelNeighbourSource = std::move(source);
}

// For callers that use the symbol and label functions directly: it must come first, since those
// take pen, colour and label height from the current style.
void SetOverprintStyle(uint32_t colour, double penWidth, double fontHeight)
{
    setStyle(colour, penWidth, fontHeight);
}
