/*
 * Draws in map millimetres with a pen model and passes the result to the device of the current
 * output type as pixels, plotter steps or DXF millimetres. One module-wide state holds the type,
 * the devices, the clip window, the pen and the current point. A TOutputRun chooses the type, then
 * BeginOutput loads the window, resets the pen and starts the device. Moves go through GoTo, which
 * cuts them at the window except on the screen, and then through PlotTo, which talks to the
 * device; arcs, circles and dots are built on these. The end of the run returns the layer to the
 * screen and then calls the functions that waited for it.
 */
#include "maps/OutputLayer.h"

#include "common/DefPrint.h"
#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/MapGeometry.h"
#include "maps/MapOverlay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QThread>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

TOutputLayerState state;
std::function<void(double)> waitHook;
// Functions held back while a run is active, called in the order they were added once it ends.
QList<std::function<void()>> afterRun;

constexpr double Pi = std::numbers::pi;
constexpr double DefaultPlotterStep = 0.0249;
constexpr double DxfLineSymbol = 601.1;
constexpr double DxfTextSymbol = 602.1;

TOutputDevice *device(int type)
{
    // A type outside the range gives null, and so does a type with no device installed, so callers
    // test the result before use.
    return type >= otScreen && type <= otPreview ? state.Devices[type] : nullptr;
}

TOutputDevice *currentDevice()
{
    return device(state.OutputType);
}

bool isCanvasType(int type)
{
    // These types take pixel coordinates from DevicePoint; the plotter and DXF get steps or
    // millimetres instead.
    return type == otScreen || type == otPrinter || type == otBmp || type == otPreview;
}

// Millimetres per plotter unit. The definition loader refuses a step that is not above 0; this
// only keeps a broken definition from dividing by it.
double plotterStep()
{
    const double step = CurrentPlotterDefinition().Step();
    return step > 0 && std::isfinite(step) ? step : DefaultPlotterStep;
}

int32_t toSteps(double mm)
{
    // With a step of 0.025 mm, 10 mm becomes 400 steps.
    return RoundEven(mm / plotterStep());
}

void defaultWait(double seconds)
{
    // Waits by running the event loop in short turns, so windows stay alive during a plotter
    // delay. Any event handler may run in here, so callers must read changeable state again
    // afterwards.
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!deadline.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

void applyStyle(TOutputDevice *canvas, const TCanvasStyle &style)
{
    state.OutputCanvas = canvas;
    if (canvas) canvas->SetStyle(style);
}

int atLeastOne(double width)
{
    // A thin line at a small scale rounds to 0 pixels, for example 0.35 mm at one pixel per mm; it
    // is still drawn one pixel wide.
    return std::max(1, RoundEven(width));
}

// The edge that ClipToEdge intersects: 1 top, 2 right, 3 bottom, 4 left.
bool clipToEdge(int edge, double x1, double y1, double x2, double y2, double &x, double &y)
{
    const TRealRect &r = state.ClipRect;
    switch (edge) {
    case 1:
        return SegmentIntersection(true, x, y, x1, y1, x2, y2, r.Left, r.Top, r.Right, r.Top);
    case 2:
        return SegmentIntersection(true, x, y, x1, y1, x2, y2, r.Right, r.Bottom, r.Right, r.Top);
    case 3:
        return SegmentIntersection(true, x, y, x1, y1, x2, y2, r.Left, r.Bottom, r.Right, r.Bottom);
    case 4:
        return SegmentIntersection(true, x, y, x1, y1, x2, y2, r.Left, r.Bottom, r.Left, r.Top);
    }
    return false;
}

bool clipToRegion(int code, double x1, double y1, double x2, double y2, double &x, double &y)
{
    // Each row lists the edges to try for one region code, with 0 for no edge. A point straight
    // above can only be cut at the top edge, but one above and to the right (code 5) may be cut at
    // the top or the right, so both are tried and the first hit is taken.
    static const int corners[9][2]
        = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};
    if (code < 1 || code > 8) return false;
    for (int edge : corners[code]) {
        if (edge != 0 && clipToEdge(edge, x1, y1, x2, y2, x, y)) return true;
    }
    return false;
}

QPoint arcPoint(double cx, double cy, double r, double angle)
{
    // Angles are counterclockwise on the map, where y grows upwards; DevicePoint does the flip to
    // device pixels.
    return DevicePoint(cx + r * std::cos(angle), cy + r * std::sin(angle));
}

} // namespace

// ---- Devices

TOutputDevice::~TOutputDevice() = default;
// The base class accepts each call and does nothing, so a device overrides just the calls it has a
// use for. Begin answers true so that a device without a start step does not refuse the output.
bool TOutputDevice::Begin(int)
{
    return true;
}
void TOutputDevice::End() { }
void TOutputDevice::SetStyle(const TCanvasStyle &) { }
void TOutputDevice::MoveTo(int, int) { }
void TOutputDevice::LineTo(int, int) { }
void TOutputDevice::Arc(const QRect &, QPoint, QPoint) { }
void TOutputDevice::TextOut(int, int, const QString &) { }
int TOutputDevice::FontPixelsPerInch() const
{
    return ScreenPixelsPerInch;
}
QPainter *TOutputDevice::Painter()
{
    return nullptr;
}
void TOutputDevice::PlotterCommand(const QByteArray &) { }
void TOutputDevice::PlotterText(const QString &, double) { }
void TOutputDevice::DxfPolylineBegin(double, double, double) { }
void TOutputDevice::DxfSegment(double, double, double, double, double) { }
void TOutputDevice::DxfPolylineEnd() { }
void TOutputDevice::DxfText(const QString &, double, double, double, double) { }
void TOutputDevice::DxfInsert(double, double, double, double) { }

// ---- State

TOutputLayerState &OutputLayer()
{
    return state;
}

void ResetOutputLayer()
{
    // Functions still waiting for the end of a run are dropped without being called.
    state = TOutputLayerState();
    waitHook = nullptr;
    afterRun.clear();
}

void InstallOutputDevice(int type, TOutputDevice *device)
{
    if (type < otScreen || type > otPreview) return;
    // The canvas pointer must not go on pointing at a device that is being replaced, as its owner
    // may delete it next. The layer itself deletes no device.
    if (state.OutputCanvas == state.Devices[type]) state.OutputCanvas = nullptr;
    state.Devices[type] = device;
}

void SetOutputWaitHook(std::function<void(double)> hook)
{
    waitHook = std::move(hook);
}

int RoundEven(double value)
{
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // NaN and values outside the int range are dealt with first, because converting them to int is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return int(std::nearbyint(value));
}

// ---- Transforms

int ScreenX(double x)
{
    const TScreenGeometry &g = state.Screen;
    // The scroll is in pixels and comes off after zooming: at 0.25 mm per pixel, zoom 2 and scroll
    // 100, x = 50 mm lands on pixel 300.
    return RoundEven(x / g.MmPerPixel * g.Zoom - g.ScrollX);
}

int ScreenY(double y)
{
    const TScreenGeometry &g = state.Screen;
    // Map y grows upwards from the sheet's bottom and pixels grow downwards, so y is measured from
    // the top edge at MapSheetMM.
    return RoundEven((MapSheetMM - y) / g.MmPerPixel * g.Zoom - g.ScrollY);
}

int PrinterX(double x)
{
    // Counted from the window's left edge, with the offset in map mm. With the edge at 100, no
    // offset, 0.1 mm per dot and zoom 2, x = 110 gives dot 200. A positive offset moves the
    // drawing right, and in PrinterY down.
    return RoundEven((x - state.ClipRect.Left + state.OutputOffsetX)
        / (state.PrinterMMPerDotX / state.PrintZoom));
}

int PrinterY(double y)
{
    return RoundEven((state.ClipRect.Top - y + state.OutputOffsetY)
        / (state.PrinterMMPerDotY / state.PrintZoom));
}

int BitmapX(double x)
{
    // No offset here: the window's top-left corner is always pixel 0,0 of the bitmap.
    return RoundEven((x - state.ClipRect.Left) / (state.BitmapMMPerPixelX / state.PrintZoom));
}

int BitmapY(double y)
{
    return RoundEven((state.ClipRect.Top - y) / (state.BitmapMMPerPixelY / state.PrintZoom));
}

int PreviewX(double x)
{
    // The offset is subtracted, the other way round from the printer, and PrintZoom is not
    // applied, so the mm per pixel given to SetPreviewGeometry must carry the whole scale.
    return RoundEven((x - state.ClipRect.Left - state.OutputOffsetX) / state.PreviewMMPerPixelX);
}

int PreviewY(double y)
{
    return RoundEven((state.ClipRect.Top - state.OutputOffsetY - y) / state.PreviewMMPerPixelY);
}

namespace {

// Zoomed far in, a point can lie beyond every device pixel. It is held well inside the integer
// range, so that a device can still step a text's descent or a circle's radius from it.
constexpr int DevicePixelLimit = 1 << 29;

QPoint heldPoint(int x, int y)
{
    return {std::clamp(x, -DevicePixelLimit, DevicePixelLimit),
        std::clamp(y, -DevicePixelLimit, DevicePixelLimit)};
}

bool beyondThePixels(const QPoint &p)
{
    // heldPoint clamps to the limit itself, so a coordinate equal to the limit counts as beyond
    // it.
    return std::abs(p.x()) >= DevicePixelLimit || std::abs(p.y()) >= DevicePixelLimit;
}

} // namespace

QPoint DevicePoint(double x, double y)
{
    switch (state.OutputType) {
    case otPrinter:
        return heldPoint(PrinterX(x), PrinterY(y));
    case otBmp:
        return heldPoint(BitmapX(x), BitmapY(y));
    case otPreview:
        return heldPoint(PreviewX(x), PreviewY(y));
    default:
        return heldPoint(ScreenX(x), ScreenY(y));
    }
}

// ---- Clipping

int ClipRegionCode(double x, double y)
{
    // 0 is inside, 1 above, 2 right, 3 below and 4 left; the corners are 5 above right, 6 below
    // right, 7 below left and 8 above left. For a window from 0 to 100 both ways, the point
    // 120,130 has code 5. The rows of the table in clipToRegion rely on this numbering.
    const TRealRect &r = state.ClipRect;
    // The edges belong to the window: a line that starts on an edge and runs inwards is drawn.
    if (r.Left <= x && x <= r.Right && r.Bottom <= y && y <= r.Top) return 0;
    if (x > r.Right) return y > r.Top ? 5 : y < r.Bottom ? 6 : 2;
    if (x < r.Left) return y > r.Top ? 8 : y < r.Bottom ? 7 : 4;
    return y > r.Top ? 1 : 3;
}

TRealRect DrawnArea()
{
    if (state.OutputType != otScreen) return state.ClipRect;
    // No window is wider or taller than this many pixels; a margin keeps pen widths whole.
    constexpr double low = -64, high = 32767 + 64;
    const TScreenGeometry &g = state.Screen;
    // A zoom or pixel size that is not above 0 would give an empty or endless area, so a fixed
    // scale stands in.
    const double mmPerPx = g.Zoom > 0 && g.MmPerPixel > 0 ? g.MmPerPixel / g.Zoom : 25.4 / 180;
    TRealRect r;
    // The inverse of ScreenX and ScreenY: at 0.25 mm per pixel and no scroll, the left edge is at
    // -16 mm and the top edge 16 mm above the sheet.
    r.Left = (low + g.ScrollX) * mmPerPx;
    r.Right = (high + g.ScrollX) * mmPerPx;
    r.Top = MapSheetMM - (low + g.ScrollY) * mmPerPx;
    r.Bottom = MapSheetMM - (high + g.ScrollY) * mmPerPx;
    return r;
}

bool ClipSegment(
    double x, double y, int &kind, double &entryX, double &entryY, double &exitX, double &exitY)
{
    // Sorts the line from the current point to x,y into kinds: 0 wholly inside, 1 coming in, 2
    // going out, -2 crossing the window with both ends outside, -1 not drawn. The entry point
    // counts for kinds 1 and -2, the exit point for 2 and -2. A false result with kind 1 or 2
    // means that no edge point was found, so the caller must check it before using the point.
    const double x1 = state.CurrentPointX, y1 = state.CurrentPointY;
    const int c1 = ClipRegionCode(x1, y1);
    const int c2 = ClipRegionCode(x, y);
    if (c1 == 0 && c2 == 0) {
        kind = 0;
        return true;
    }
    if (c1 == 0) {
        kind = 2;
        return clipToRegion(c2, x1, y1, x, y, exitX, exitY);
    }
    if (c2 == 0) {
        kind = 1;
        return clipToRegion(c1, x1, y1, x, y, entryX, entryY);
    }
    // Both ends must yield an edge point. In a window from 0 to 100, the line from -10,50 to
    // 110,50 has codes 4 and 2 and is cut to 0,50 and 100,50.
    if (clipToRegion(c1, x1, y1, x, y, entryX, entryY)
        && clipToRegion(c2, x1, y1, x, y, exitX, exitY)) {
        kind = -2;
        return true;
    }
    kind = -1;
    return false;
}

// ---- Drawing

bool IsOutputAborted()
{
    // The abort flag counts here just for the plotter and the printer, so one that is still set
    // does not stop the screen, DXF, bitmap or preview.
    return (state.OutputType == otPlotter || state.OutputType == otPrinter) && state.PrintAborted;
}

// Sizes are in mm and are turned into the output's pixels or dots. Not every argument is used
// everywhere: the bitmap keeps the colour but takes its line width from the settings, the preview
// keeps the width but takes the settings' colour, the plotter uses just the font height, and DXF
// uses none.
void SetDrawStyle(uint32_t colour, double penWidth, double fontHeight)
{
    if (IsOutputAborted()) return;
    const TEventSettings &s = EventSettingsBuf;
    TCanvasStyle style;
    switch (state.OutputType) {
    case otScreen: {
        const double pixels = state.Screen.Zoom / state.Screen.MmPerPixel;
        style.PenColour = style.FontColour = colour;
        style.PenWidth = atLeastOne(penWidth * pixels);
        style.FontSize = RoundEven(fontHeight * pixels);
        state.CanvasStyle = style;
        applyStyle(device(otScreen), style);
        break;
    }
    case otPlotter:
        state.PlotterCharSize = fontHeight;
        state.OutputCanvas = device(otScreen);
        break;
    case otDxf:
        state.OutputCanvas = device(otScreen);
        break;
    case otPrinter: {
        TOutputDevice *canvas = device(otPrinter);
        const double dots = state.PrintZoom / state.PrinterMMPerDotX;
        const int fontPpi = canvas ? std::max(1, canvas->FontPixelsPerInch()) : ScreenPixelsPerInch;
        // The printer always draws in the event's course colour and line width.
        style.PenColour = style.FontColour = s.OverprintColour;
        style.PenWidth = atLeastOne(s.LineWidth * dots);
        style.FontName = QStringLiteral("Arial");
        // The device scales point sizes by its own resolution, so that is divided out: if it has
        // twice ScreenPixelsPerInch, a height of 40 dots is asked for as size 20.
        style.FontSize = RoundEven(fontHeight * dots * ScreenPixelsPerInch / fontPpi);
        state.CanvasStyle = style;
        applyStyle(canvas, style);
        break;
    }
    case otBmp: {
        const double pixels = state.PrintZoom / state.BitmapMMPerPixelX;
        style.PenColour = style.FontColour = colour;
        style.PenWidth = atLeastOne(s.LineWidth * pixels);
        style.FontSize = RoundEven(fontHeight * pixels);
        state.CanvasStyle = style;
        applyStyle(device(otBmp), style);
        break;
    }
    case otPreview:
        style.PenColour = style.FontColour = s.OverprintColour;
        style.PenWidth = atLeastOne(penWidth / state.PreviewMMPerPixelX);
        style.FontSize = RoundEven(fontHeight / state.PreviewMMPerPixelY);
        state.CanvasStyle = style;
        applyStyle(device(otPreview), style);
        break;
    }
}

void SetScreenPenWidth(double width)
{
    const TScreenGeometry &g = state.Screen;
    // Changes the width alone in the stored style and sends it again, so colour and font stay as
    // they were last set.
    state.CanvasStyle.PenWidth = atLeastOne(width / g.MmPerPixel * g.Zoom);
    if (TOutputDevice *screen = device(otScreen)) screen->SetStyle(state.CanvasStyle);
}

void DevicePenDown()
{
    // Only the plotter is told. A DXF polyline is opened later, by the first segment in PlotTo, so
    // a pen put down and lifted without a move leaves no empty polyline.
    state.DevicePenIsDown = true;
    if (state.OutputType == otPlotter)
        if (TOutputDevice *d = currentDevice()) d->PlotterCommand("PD;");
}

void DevicePenUp()
{
    state.DevicePenIsDown = false;
    if (state.OutputType == otPlotter) {
        if (TOutputDevice *d = currentDevice()) d->PlotterCommand("PU;");
    } else if (state.OutputType == otDxf && state.DxfPolylineOpen) {
        // Cleared along with the call, so each polyline that was opened is ended once.
        state.DxfPolylineOpen = false;
        if (TOutputDevice *d = currentDevice()) d->DxfPolylineEnd();
    }
}

void PenDown()
{
    if (IsOutputAborted()) return;
    // The wish is kept apart from the device's pen. Outside the window only the wish changes;
    // PlotTo lowers the pen when the line comes back in.
    state.PenDownRequested = true;
    if (state.InsideWindow) DevicePenDown();
}

void PenUp()
{
    if (IsOutputAborted()) return;
    state.PenDownRequested = false;
    // Outside the window there is normally nothing to lift, as GoTo raised the pen on the way out.
    if (state.InsideWindow) DevicePenUp();
}

void SetCurrentPoint(double x, double y)
{
    // Sets the position without telling the device. A canvas goes on drawing from its old place
    // until a GoTo with the pen up has moved it there.
    state.CurrentPointX = x;
    state.CurrentPointY = y;
    state.LastPlotX = x;
    state.LastPlotY = y;
    state.PlotterPosX = toSteps(x);
    state.PlotterPosY = toSteps(y);
    state.InsideWindow = state.OutputType == otScreen || ClipRegionCode(x, y) == 0;
}

void PlotTo(double x, double y)
{
    // Relative moves are differences of rounded absolute positions, so rounding errors do not add
    // up. With a step of 0.025 mm, going to 1.01 and then 2.02 mm gives 40 and 41 steps, 81 in
    // all; rounding each leg by itself would give 80.
    const int32_t nx = toSteps(x), ny = toSteps(y);
    // 64-bit, so far-apart points never overflow the difference.
    const int64_t dx = int64_t(nx) - state.PlotterPosX;
    const int64_t dy = int64_t(ny) - state.PlotterPosY;
    const bool draws = state.PenDownRequested && state.InsideWindow;
    TOutputDevice *d = currentDevice();
    switch (state.OutputType) {
    case otPlotter:
        if (state.PrintAborted) break;
        // The pen must be set before the PR command, as the plotter draws or not by the pen's
        // state while it moves.
        if (draws && !state.DevicePenIsDown) DevicePenDown();
        if (!draws && state.DevicePenIsDown) DevicePenUp();
        if (const double delay = CurrentPlotterDefinition().Delay(); delay > 0) {
            if (waitHook)
                waitHook(delay);
            else
                defaultWait(delay);
            d = currentDevice(); // the device may have gone while the program ran
        }
        if (d)
            d->PlotterCommand("PR" + QByteArray::number(dx) + ',' + QByteArray::number(dy) + ';');
        break;
    case otDxf:
        if (draws && d) {
            // Opened by the first segment that draws; in mode 0 the segments go out without a
            // polyline around them.
            if (state.DxfPolylineMode != 0 && !state.DxfPolylineOpen) {
                d->DxfPolylineBegin(DxfLineSymbol, state.LastPlotX, state.LastPlotY);
                state.DxfPolylineOpen = true;
            }
            d->DxfSegment(DxfLineSymbol, state.LastPlotX, state.LastPlotY, x, y);
        }
        break;
    case otScreen:
        // While capturing, lines go to the overlay in map mm and not to the screen device. GoTo
        // updates the current point only after this call, so it is still the line's start.
        if (state.OverlayCapture) {
            if (draws)
                state.OverlayCapture->Lines
                    << QLineF(state.CurrentPointX, state.CurrentPointY, x, y);
            break;
        }
        [[fallthrough]];
    case otPrinter:
        if (state.OutputType == otPrinter && state.PrintAborted) break;
        [[fallthrough]];
    case otBmp:
    case otPreview:
        if (d) {
            const QPoint p = DevicePoint(x, y);
            if (draws)
                d->LineTo(p.x(), p.y());
            else
                d->MoveTo(p.x(), p.y());
        }
        break;
    }
    // Updated even if nothing was sent, for instance after an abort, so later differences start
    // from the latest target.
    state.PlotterPosX = nx;
    state.PlotterPosY = ny;
    const double step = plotterStep();
    state.LastPlotX = nx * step;
    state.LastPlotY = ny * step;
}

void GoTo(double x, double y)
{
    // The screen takes each move uncut; the other outputs are cut at the window first.
    if (state.OutputType == otScreen) {
        PlotTo(x, y);
    } else {
        int kind = -1;
        double ex = 0, ey = 0, xx = 0, xy = 0;
        const bool found = ClipSegment(x, y, kind, ex, ey, xx, xy);
        switch (kind) {
        case 0:
            PlotTo(x, y);
            break;
        case 1:
            // The pen stays lifted up to the window's edge. Without an edge point (rounding at
            // a corner) the move still goes to the new point, only without a line.
            if (found) PlotTo(ex, ey);
            // PlotTo draws only while this is set. From -10,50 to 20,50 with the left edge at 0,
            // the first call moves to 0,50 without a line and the second draws on to 20,50;
            // setting it earlier would draw outside the window.
            state.InsideWindow = found;
            PlotTo(x, y);
            break;
        case 2:
            // The start was inside, so this still draws, up to the edge. The part beyond is not
            // sent and the device stays at the edge.
            if (found) PlotTo(xx, xy);
            state.InsideWindow = false;
            break;
        case -2:
            // With the pen up a crossing needs no travel: the device stays where it is, and the
            // next move is counted from there.
            if (state.PenDownRequested) {
                PlotTo(ex, ey);
                state.InsideWindow = true;
                PlotTo(xx, xy);
                state.InsideWindow = false;
            }
            break;
        default:
            break;
        }
        // Worked out again from the true target, whichever case ran, so pen calls and text that
        // follow see the right side of the edge.
        state.InsideWindow = ClipRegionCode(x, y) == 0;
        // Lifted at the edge on the way out: a DXF polyline must not run on from its exit
        // point to where the line comes back in.
        if (!state.InsideWindow && state.DevicePenIsDown && !IsOutputAborted()) DevicePenUp();
    }
    // The uncut target, which can lie outside the window, while the plotter position holds where
    // the device really stopped. The next line must be cut from the true point or its slope would
    // change.
    state.CurrentPointX = x;
    state.CurrentPointY = y;
}

void GoRel(double dx, double dy)
{
    // Counted from the uncut point, so relative moves stay right outside the window as well.
    GoTo(state.CurrentPointX + dx, state.CurrentPointY + dy);
}

void DrawDot()
{
    // The plotter just touches the paper. Canvases get a cross 0.5 mm wide and high and end at its
    // lower tip, not at the centre, so the centre is copied first. DXF gets nothing.
    const double cx = state.CurrentPointX, cy = state.CurrentPointY;
    if (state.OutputType == otPlotter) {
        PenDown();
        PenUp();
    } else if (isCanvasType(state.OutputType)) {
        GoTo(cx - 0.25, cy);
        PenDown();
        GoTo(cx + 0.25, cy);
        PenUp();
        GoTo(cx, cy + 0.25);
        PenDown();
        GoTo(cx, cy - 0.25);
        PenUp();
    }
}

void DrawArc(bool fullCircle, double cx, double cy, double r, double a1, double a2)
{
    if (IsOutputAborted()) return;
    // Angles are radians, counterclockwise from the right. An end below the start is taken past
    // the full turn: from 270 to 90 degrees becomes 270 to 450.
    if (a2 < a1) a2 += 2 * Pi;
    PenUp();
    GoTo(cx + r * std::cos(a1), cy + r * std::sin(a1));
    // The arc is left out as a whole if its start lies outside the window, even if other parts are
    // inside. The pen is already up here.
    if (!state.InsideWindow && state.OutputType != otScreen) return;
    PenDown();
    if (state.OutputType == otPlotter) {
        // Chords of 20 degrees: a full circle takes 17 of them in the loop and an 18th from the
        // final GoTo, which lands on the exact end angle. An arc of 22.5 degrees gets one of 20
        // and one of 2.5.
        constexpr double chord = 20.0 / 180 * Pi;
        // A chord shorter than a rounding error would only repeat the end point.
        for (int i = 1; a1 + i * chord < a2 - 1e-9; ++i)
            GoTo(cx + r * std::cos(a1 + i * chord), cy + r * std::sin(a1 + i * chord));
        GoTo(cx + r * std::cos(a2), cy + r * std::sin(a2));
    } else if (isCanvasType(state.OutputType)) {
        const QPoint topLeft = DevicePoint(cx - r, cy + r);
        const QPoint bottomRight = DevicePoint(cx + r, cy - r);
        // A circle reaching beyond the device's pixels has no box to draw it in.
        if (beyondThePixels(topLeft) || beyondThePixels(bottomRight)) {
            PenUp();
            return;
        }
        // Built from width and height because a QRect made from two corners counts both end pixels
        // and would be one pixel larger.
        const QRect box(
            topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
        const QPoint start = arcPoint(cx, cy, r, a1);
        QPoint end = arcPoint(cx, cy, r, a2);
        // A start and end one pixel apart close the circle on every canvas.
        if (fullCircle) end = QPoint(start.x(), start.y() + 1);
        // Only the canvas gets the arc in one call; its current point stays at the arc's start,
        // while on the plotter it ends at the arc's end.
        if (TOutputDevice *d = currentDevice()) d->Arc(box, start, end);
    }
    PenUp();
}

void DrawCircle(uint16_t gapMask, double diameter)
{
    if (IsOutputAborted()) return;
    // Copied because each DrawArc moves the current point; afterwards it is no longer the centre,
    // and a caller that needs the centre must set it again.
    const double cx = state.CurrentPointX, cy = state.CurrentPointY;
    const double r = diameter / 2;
    if (gapMask == 0) {
        DrawArc(true, cx, cy, r, 0, 2 * Pi);
        return;
    }
    // Each set bit leaves out one of 16 sectors, starting at the right and going counterclockwise.
    // Mask 0x0010 leaves out 90 to 112.5 degrees and gives two arcs, 0 to 90 and 112.5 to 360.
    // Neighbouring sectors are joined into one arc, but not across 0 degrees.
    constexpr double sector = 22.5 / 180 * Pi;
    int sectorNo = 1;
    while (sectorNo <= 16) {
        if (gapMask & (1u << (sectorNo - 1))) {
            ++sectorNo;
            continue;
        }
        const int first = sectorNo;
        while (sectorNo <= 16 && !(gapMask & (1u << (sectorNo - 1))))
            ++sectorNo;
        const int last = sectorNo - 1;
        DrawArc(false, cx, cy, r, (first - 1) * sector, last == 16 ? 2 * Pi : last * sector);
    }
}

void OutText(const QString &text)
{
    // Only the reference point decides: text that starts outside is dropped whole, and text that
    // starts inside is passed on whole even if it runs over the edge.
    if (!state.InsideWindow) return;
    TOutputDevice *d = currentDevice();
    if (!d) return;
    switch (state.OutputType) {
    case otPlotter:
        if (!state.PrintAborted) d->PlotterText(text, state.PlotterCharSize);
        break;
    case otDxf:
        d->DxfText(text, DxfTextSymbol, state.CurrentPointX, state.CurrentPointY, 0);
        break;
    case otPrinter:
    case otBmp:
        if (state.PrintAborted) break;
        [[fallthrough]];
    default: {
        const QPoint p = DevicePoint(state.CurrentPointX, state.CurrentPointY);
        d->TextOut(p.x(), p.y(), text);
        break;
    }
    }
}

void SelectPen(int n)
{
    if (IsOutputAborted()) return;
    const int pens = CurrentPlotterDefinition().Pens();
    // Numbers outside 0 to the pen count are ignored: with 6 pens, 7 changes nothing. The pen
    // already in use is not selected again, which saves the plotter a command.
    if (pens == 0 || n < 0 || n > pens) return;
    if (n != state.CurrentPen && state.OutputType == otPlotter)
        if (TOutputDevice *d = currentDevice())
            d->PlotterCommand("SP" + QByteArray::number(n) + ';');
    state.CurrentPen = int16_t(n);
}

void DxfInsert(double symbol, double x, double y, double angle)
{
    // A symbol is not cut at the edge: it is inserted whole, or left out if its point lies outside
    // the window.
    if (state.OutputType != otDxf || ClipRegionCode(x, y) != 0) return;
    if (TOutputDevice *d = currentDevice()) d->DxfInsert(symbol, x, y, angle);
}

void SetPlotterCharSize(double width, double)
{
    state.PlotterCharSize = width;
}

void SetPlotterCharHeight(double height)
{
    SetPlotterCharSize(height, height);
}

void SetPreviewGeometry(double offsetX, double offsetY, double mmPerPixelX, double mmPerPixelY)
{
    state.OutputOffsetX = offsetX;
    state.OutputOffsetY = offsetY;
    state.PreviewMMPerPixelX = mmPerPixelX;
    state.PreviewMMPerPixelY = mmPerPixelY;
    // Also lifts the pen and puts the current point back at 0,0, so this belongs before a page's
    // drawing, not in the middle of it.
    ResetOutputState();
}

void ResetOutputState()
{
    // Must come before SetCurrentPoint, which tests the point against this window to set
    // InsideWindow.
    state.ClipRect = EventSettingsBuf.PrintWindowRect;
    state.PenDownRequested = false;
    state.DevicePenIsDown = false;
    SetCurrentPoint(0, 0);
}

bool BeginOutput(int mode)
{
    const TEventSettings &s = EventSettingsBuf;
    // The stage is held within 1 to MaxStages so that it can index the file names.
    const QString &templateFile = s.MapFileName[qBound(1, int(CurrentStage), MaxStages)];
    state.TemplateAvailable
        = s.MapTemplateOn != 0 && !templateFile.isEmpty() && MyFileExists(templateFile);
    // The block numbers are stored in tenths: 6011 stands for symbol 601.1.
    state.DxfStartSymbol = s.DxfStartBlock / 10.0;
    state.DxfControlSymbol = s.DxfControlBlock / 10.0;
    state.DxfFinishSymbol = s.DxfFinishBlock / 10.0;
    // The output type must be set by now, as the point's inside test and the choice of device
    // depend on it.
    ResetOutputState();
    TOutputDevice *d = currentDevice();
    // With no device installed the output still counts as started, and the drawing calls then find
    // no device to send to.
    const bool started = d ? d->Begin(mode) : true;
    switch (state.OutputType) {
    case otScreen:
        SetCurrentPoint(0, 0);
        SetDrawStyle(MapOverprintColour, s.LineWidth, s.CourseFontHeight);
        break;
    case otPrinter:
    case otPreview:
        SetDrawStyle(s.OverprintColour, s.LineWidth, s.CourseFontHeight);
        break;
    case otBmp:
        SetDrawStyle(MapOverprintColour, s.LineWidth, s.CourseFontHeight);
        break;
    default:
        break;
    }
    if (!started) SelectPen(0);
    return started;
}

void ReturnToScreenOutput()
{
    state.OutputType = otScreen;
    EventSettingsBuf.PrintOutputKind = 0;
    // The screen is never clipped; a print run may have ended outside its window.
    state.InsideWindow = true;
}

// ---- Runs

TOutputRun::TOutputRun(int type)
{
    // A second run made while one is active stays unstarted, so its destructor leaves the type and
    // state of the first alone.
    if (state.RunActive || type < otScreen || type > otPreview) return;
    state.RunActive = true;
    state.OutputType = int16_t(type);
    started = true;
}

TOutputRun::~TOutputRun()
{
    if (!started) return;
    // The screen is restored and the run marked as over before the waiting functions are called,
    // so they can draw on the screen or start a new run.
    ReturnToScreenOutput();
    state.RunActive = false;
    // Taken first: a waiting window may start a run of its own from here.
    const QList<std::function<void()>> waiting = std::exchange(afterRun, {});
    for (const std::function<void()> &fn : waiting)
        fn();
}

bool OutputRunActive()
{
    return state.RunActive;
}

void CallAfterOutputRun(std::function<void()> fn)
{
    if (!fn) return;
    // With no run active the function is called at once, before this returns; otherwise it waits
    // for the destructor of the current run.
    if (!state.RunActive) {
        fn();
        return;
    }
    afterRun.append(std::move(fn));
}
