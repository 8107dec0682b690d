/*
 * Paints the course overprint, the selection's marks and the coordinate grid over the map view,
 * and holds the selection that these depend on. SetSelection only stores values; PaintOverprint
 * later hands them to the overprint and rebuilds the overlay marks, and PaintMarks lays those
 * marks over the backing. Marks are toggled by key, so code that takes one away has to draw it as
 * it was shown. While an output run is active the window leaves the output layer alone and flags
 * its backing as stale, so that the next paint draws it anew.
 */
#include "maps/ui/Map_form.h"

#include "common/SubLan.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "maps/MapEditState.h"
#include "maps/MapPaint.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/ui/MapPopupMenus.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cmath>
#include <memory>

TMapForm *MapForm = nullptr;

namespace {

const QString PrintWindowKey = QStringLiteral("PrintWindow");

// The window pixel is the handle's identity: taking a handle away needs the same pixel that showed
// it.
QString vertexKey(int x, int y)
{
    return QStringLiteral("Vertex %1,%2").arg(x).arg(y);
}

// There are no cursor resources here: each slot gets a small picture of its own, the cross
// the map window always shows with the slot's short name beside it.
QCursor slotCursor(int slot)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The wide white cross goes first and the thin black one over it, which keeps the cursor
    // visible on dark and light parts of the map.
    for (const auto &[colour, width] :
        {std::pair {QColor(Qt::white), 3}, std::pair {QColor(Qt::black), 1}}) {
        p.setPen(QPen(colour, width));
        p.drawLine(0, 7, 14, 7);
        p.drawLine(7, 0, 7, 14);
    }
    // Slots count from 1, the array from 0, and the caller has checked the range. The underscores
    // are padding: "CRTEXT__" becomes "CRTEXT", of which the first five letters are drawn.
    QString name = QLatin1String(MapCursors[size_t(slot - 1)]);
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    QFont font = p.font();
    font.setPixelSize(7);
    p.setFont(font);
    const QRect box(9, 16, 23, 9);
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name.left(5));
    p.end();
    // The hot spot (7, 7) is where the two lines of the cross meet.
    return QCursor(pixmap, 7, 7);
}

} // namespace

TMapForm::TMapForm(QWidget *parent) : TBMPViewForm(parent, 1.0)
{
    setObjectName(QStringLiteral("MapForm"));
    setFrameShape(QFrame::NoFrame);
    setFont(QFont(QStringLiteral("Arial")));
    viewport()->setCursor(Qt::CrossCursor);
    PictureCentred = false;
    InitialZoom = 1.0;
    CaptionMode = 3;
    setWindowTitle(LangText("Mapa", "Map"));
    ArrangeControls();
    MapForm = this;
    popupMenus = new TMapPopupMenus(this);
    popupMenus->SetLineMode = [this](int mode) { LineMode = quint8(mode); };
    updateScreenGeometry();
}

TMapForm::~TMapForm()
{
    // The zoom and scroll positions have to be read here, while the base class part of the window
    // still exists.
    StoreMapView();
    // If another window has taken over the pointer meanwhile, it stays.
    if (MapForm == this) MapForm = nullptr;
}

void TMapForm::SetSelection(
    qint32 kind, qint32 id, qint32 d1, qint32 d2, qint32 d3, qint32 d4, qint32 d5)
{
    SelectionKind = kind;
    SelectionId = id;
    SelectionDetail1 = d1;
    SelectionDetail2 = d2;
    SelectionDetail3 = d3;
    SelectionDetail4 = d4;
    SelectionDetail5 = d5;
}

void TMapForm::ClearSelection(qint32 except)
{
    if (PaintEditorMarks) {
        PaintEditorMarks = nullptr;
        InvalidateBacking();
    }
    switch (SelectionKind) {
    case skPoint:
        // For the point `except` no redraw is asked for here, so its highlight stays in the
        // backing for now, although the selection is emptied below all the same.
        if (SelectionId != except) InvalidateBacking();
        break;
    case skCourseElement:
        InvalidateBacking();
        break;
    case skLine: {
        QPoint at;
        // The selected look is toggled off and the plain one on, so that this handle is like its
        // neighbours when DrawLineVertexHandles toggles all the plain handles away.
        if (SelectionDetail1 == 2 && linePointPx(SelectionId, SelectionDetail2, at)) {
            DrawVertexHandle(at.x(), at.y(), true);
            DrawVertexHandle(at.x(), at.y(), false);
        }
        DrawLineVertexHandles(SelectionId);
        // The line's colour is part of the overprint.
        InvalidateBacking();
        break;
    }
    case skPrintWindow:
        // The frame with handles is toggled off, then the plain frame on. The four zeros stand for
        // the event's print window.
        DrawPrintWindow(true, 0, 0, 0, 0);
        DrawPrintWindow(false, 0, 0, 0, 0);
        break;
    default:
        return;
    }
    // This comes last because the cases above still read the selected id and details.
    SetSelection(skNone, 0);
}

void TMapForm::RestoreToolMode()
{
    // Without the tool bar's hook the mode is edit; with it, any button other than these two means
    // adding points.
    if (!ToolButtonDown || ToolButtonDown(QStringLiteral("sbEdit")))
        CurrentToolMode = tmEdit;
    else if (ToolButtonDown(QStringLiteral("sbLineAdd")))
        CurrentToolMode = tmAddLine;
    else
        CurrentToolMode = tmAddPoint;
}

void TMapForm::StoreMapView()
{
    const int stage = CurrentStage;
    // The settings are indexed by stage from 1 to MaxStages; outside that range nothing is stored.
    if (stage < 1 || stage > MaxStages) return;
    EventSettingsBuf.MapZoom[stage] = Zoom;
    EventSettingsBuf.MapScrollX[stage] = ScrollX();
    EventSettingsBuf.MapScrollY[stage] = ScrollY();
}

void TMapForm::ShowCourseInfo(const TTrate &course)
{
    if (CourseInfoSink) CourseInfoSink(course);
}

QPointF TMapForm::pixelToMap(double x, double y) const
{
    // Map y grows upwards from the lower edge of the sheet, window y downwards, hence the
    // subtraction. With scroll 100 and zoom 2, pixel 20 lies (20 + 100) / 2 = 60 unzoomed pixels
    // from the left or upper edge.
    return QPointF(
        (x + ScrollX()) * MmPerPixel / Zoom, MapSheetMM - (y + ScrollY()) * MmPerPixel / Zoom);
}

void TMapForm::addPixelLine(TOverlayMark &mark, double x1, double y1, double x2, double y2) const
{
    // Marks are kept in map millimetres, not pixels, so PaintMarks can place them with whatever
    // zoom and scroll the view has by then.
    mark.Lines.append(QLineF(pixelToMap(x1, y1), pixelToMap(x2, y2)));
}

void TMapForm::addPixelSquare(TOverlayMark &mark, int x, int y, int half) const
{
    addPixelLine(mark, x - half, y - half, x + half, y - half);
    addPixelLine(mark, x + half, y - half, x + half, y + half);
    addPixelLine(mark, x + half, y + half, x - half, y + half);
    addPixelLine(mark, x - half, y + half, x - half, y - half);
}

TOverlayMark TMapForm::printWindowMark(bool handles, int left, int top, int right, int bottom) const
{
    // Coordinates passed without handles are ignored, and four zeros with handles mean that the
    // caller has none to give.
    if (!handles || (left == 0 && top == 0 && right == 0 && bottom == 0)) {
        const TRealRect &r = EventSettingsBuf.PrintWindowRect;
        left = MapToScreenX(r.Left);
        right = MapToScreenX(r.Right);
        top = MapToScreenY(r.Top);
        bottom = MapToScreenY(r.Bottom);
    }
    TOverlayMark mark;
    addPixelLine(mark, left, top, right, top);
    addPixelLine(mark, right, top, right, bottom);
    addPixelLine(mark, right, bottom, left, bottom);
    addPixelLine(mark, left, bottom, left, top);
    if (handles) {
        for (const QPoint corner :
            {QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)})
            addPixelSquare(mark, corner.x(), corner.y(), 3);
    }
    return mark;
}

void TMapForm::DrawPrintWindow(bool handles, int left, int top, int right, int bottom)
{
    // The backing is untouched; a repaint of the viewport is enough to show or hide the frame.
    overlay.Toggle(PrintWindowKey, printWindowMark(handles, left, top, right, bottom));
    viewport()->update();
}

TOverlayMark TMapForm::vertexMark(int x, int y, bool selected) const
{
    TOverlayMark mark;
    addPixelSquare(mark, x, y, 3);
    if (selected) {
        // The selected look is the plain square with both diagonals and a second square one pixel
        // further out.
        addPixelLine(mark, x - 3, y - 3, x + 3, y + 3);
        addPixelLine(mark, x + 3, y - 3, x - 3, y + 3);
        addPixelSquare(mark, x, y, 4);
    }
    return mark;
}

void TMapForm::DrawVertexHandle(int x, int y, bool selected)
{
    overlay.Toggle(vertexKey(x, y), vertexMark(x, y, selected));
    // Marks rebuilt while the backing is drawn show in that same paint.
    if (!rebuildingMarks) viewport()->update();
}

void TMapForm::ToggleVertexHandle(int x, int y, bool selected)
{
    // The old look has to be toggled off before the new one goes on, since both share the key of
    // the pixel.
    DrawVertexHandle(x, y, !selected);
    DrawVertexHandle(x, y, selected);
}

bool TMapForm::linePointPx(qint32 lineId, int n, QPoint &at) const
{
    // The record is read through the shared LineBuf, so this call replaces what a caller had in
    // it. Points count from 1, and `at` is left unchanged when the result is false.
    if (!ReadRecordById(rkLine, lineId)) return false;
    std::unique_ptr<TLinie> line(TLinie::CreateFromRecord(LineBuf));
    if (!line || n < 1 || n > line->PointCount()) return false;
    double x = 0, y = 0;
    line->GetPoint(n, x, y);
    at = QPoint(MapToScreenX(x), MapToScreenY(y));
    return true;
}

void TMapForm::DrawLineVertexHandles(qint32 lineId)
{
    // The handles are placed from the line as it is stored now. To toggle them away, call this
    // before the stored points change, or the pixels will no longer match.
    if (!ReadRecordById(rkLine, lineId)) return;
    std::unique_ptr<TLinie> line(TLinie::CreateFromRecord(LineBuf));
    if (!line) return;
    for (int n = 1; n <= line->PointCount(); ++n) {
        double x = 0, y = 0;
        line->GetPoint(n, x, y);
        DrawVertexHandle(MapToScreenX(x), MapToScreenY(y), false);
    }
}

void TMapForm::DrawCoordinateGrid(QPainter &painter)
{
    constexpr double Step = 500;
    const int w = viewport()->width();
    const int h = viewport()->height();
    const double left = ScreenToMapX(0);
    const double right = ScreenToMapX(w);
    const double top = ScreenToMapY(0);
    const double bottom = ScreenToMapY(h);
    double minE = 1000000, maxE = -1000000, minN = 1000000, maxN = -1000000;
    // The grid may be turned against the sheet, so any of the four corners can hold an extreme
    // easting or northing.
    for (const QPointF corner :
        {QPointF(left, top), QPointF(right, top), QPointF(left, bottom), QPointF(right, bottom)}) {
        double e = 0, n = 0;
        MapToUTM(e, n, corner.x(), corner.y());
        minE = std::min(minE, e);
        maxE = std::max(maxE, e);
        minN = std::min(minN, n);
        maxN = std::max(maxN, n);
    }
    painter.save();
    painter.setPen(QPen(Qt::gray, 1));
    // The sheet's outline does not depend on the calibration and is drawn before the check below
    // can end the method.
    const int s0x = MapToScreenX(0), s1x = MapToScreenX(MapSheetMM);
    const int s0y = MapToScreenY(0), s1y = MapToScreenY(MapSheetMM);
    painter.drawLine(s0x, s0y, s1x, s0y);
    painter.drawLine(s1x, s0y, s1x, s1y);
    painter.drawLine(s1x, s1y, s0x, s1y);
    painter.drawLine(s0x, s1y, s0x, s0y);

    // One infinite bound makes the whole sum infinite or NaN, so a single test covers all four.
    if (!std::isfinite(minE + maxE + minN + maxN)) {
        painter.restore();
        return;
    }
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const double cosA = std::cos(UTMCalibration.Angle);
    // The cosine nears 0 at a quarter turn; the small substitute keeps the label positions from
    // dividing by zero.
    const double safeCos = std::abs(cosA) < 1e-9 ? 1e-9 : cosA;
    // Bounded: a broken calibration must not make the paint loop for ever.
    const long eSteps = std::clamp(std::lround((maxE - minE) / Step), 0L, 1000L);
    // The first line is the multiple of Step nearest to the lower bound. For eastings 1200 to
    // 2700, e0 is 1000 and eSteps is 3, which gives lines at 1000, 1500, 2000 and 2500.
    const double e0 = std::round(minE / Step) * Step;
    // The upper end is included, so even zero steps draw one line. Each value is computed from k,
    // so rounding errors do not add up.
    for (long k = 0; k <= eSteps; ++k) {
        const double e = e0 + k * Step;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        UTMToMap(x1, y1, e, minN);
        UTMToMap(x2, y2, e, maxN);
        painter.drawLine(MapToScreenX(x1), MapToScreenY(y1), MapToScreenX(x2), MapToScreenY(y2));
        const QString label = QString::number(qint64(e));
        painter.drawText(MapToScreenX(x1 / safeCos) - 20, h - 20, label);
        painter.drawText(MapToScreenX(x2 / safeCos) - 20, 12, label);
    }
    const long nSteps = std::clamp(std::lround((maxN - minN) / Step), 0L, 1000L);
    const double n0 = std::round(minN / Step) * Step;
    for (long k = 0; k <= nSteps; ++k) {
        const double n = n0 + k * Step;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        UTMToMap(x1, y1, minE, n);
        UTMToMap(x2, y2, maxE, n);
        painter.drawLine(MapToScreenX(x1), MapToScreenY(y1), MapToScreenX(x2), MapToScreenY(y2));
        const QString label = QString::number(qint64(n));
        painter.drawText(2, MapToScreenY(y1), label);
        painter.drawText(w - 40, MapToScreenY(y2), label);
    }
    painter.restore();
}

void TMapForm::SetMapCursor(int slot)
{
    // Every change of the tool mode sets the cursor: a line being drawn does not outlive its mode.
    if (LineDrawing && CurrentToolMode != tmAddLine) DropLineDrawing();
    // The range check also guards slotCursor, which indexes MapCursors without one.
    if (slot >= 1 && slot <= int(MapCursors.size()))
        viewport()->setCursor(slotCursor(slot));
    else
        viewport()->setCursor(Qt::CrossCursor);
}

void TMapForm::RedrawMap()
{
    Redraw();
    Q_EMIT MapRedrawn();
}

void TMapForm::ZoomChanged()
{
    if (OnZoomChanged) OnZoomChanged();
}

bool TMapForm::FullRepaint()
{
    // A stale backing has to be redrawn whatever the calibration says, so it is tested first.
    if (staleBacking) return true;
    const TPaintBuffersGuard guard;
    return HasUTMCalibration();
}

void TMapForm::updateScreenGeometry()
{
    // A print run owns the layer's state until it ends.
    if (OutputRunActive()) return;
    // PaintMarks builds the same geometry for the overlay; the two must agree or the marks would
    // drift off the overprint.
    OutputLayer().Screen = TScreenGeometry {MmPerPixel, Zoom, ScrollX(), ScrollY()};
}

void TMapForm::ViewChanged()
{
    TBMPViewForm::ViewChanged();
    updateScreenGeometry();
}

void TMapForm::rebuildMarks()
{
    rebuildingMarks = true;
    // The handles below are toggled, not set: without emptying the overlay first, those already
    // shown would disappear.
    overlay.Clear();
    overlay.Show(PrintWindowKey,
        printWindowMark(SelectionKind == skPrintWindow, PrintWindowPx.left(), PrintWindowPx.top(),
            PrintWindowPx.right(), PrintWindowPx.bottom()));
    if (SelectionKind == skLine) {
        DrawLineVertexHandles(SelectionId);
        QPoint at;
        // This has to follow DrawLineVertexHandles, because the toggle begins by taking the plain
        // handle away.
        if (SelectionDetail1 == 2 && linePointPx(SelectionId, SelectionDetail2, at))
            ToggleVertexHandle(at.x(), at.y(), true);
    }
    restoreDragMarks();
    rebuildingMarks = false;
}

void TMapForm::PaintOverprint(QPainter &painter)
{
    // The flag is set anew at each drawing: a run in progress leaves the backing without overprint
    // and marks it stale, a normal drawing clears the mark.
    staleBacking = OutputRunActive();
    if (staleBacking) return;
    updateScreenGeometry();
    const TPaintBuffersGuard guard;
    TPainterDevice device(&painter);
    InstallOutputDevice(otScreen, &device);
    TMapSelection selection;
    selection.Kind = SelectionKind;
    selection.Id = SelectionId;
    selection.Detail[0] = SelectionDetail1;
    selection.Detail[1] = SelectionDetail2;
    selection.Detail[2] = SelectionDetail3;
    selection.Detail[3] = SelectionDetail4;
    selection.Detail[4] = SelectionDetail5;
    DrawMapOverprint(selection);
    if (PaintEditorMarks) PaintEditorMarks();
    // The device is a local object, so the layer must let go of it before this method returns.
    // Everything drawn through the layer, the editor's marks included, has to come before this
    // line.
    InstallOutputDevice(otScreen, nullptr);
    rebuildMarks();
    if (HasUTMCalibration()) DrawCoordinateGrid(painter);
    // A calibrated map draws its backing at every paint for the grid; only a view drawn anew
    // is news to those who keep drawings until then.
    if (BackingDrawnAnew()) Q_EMIT BackingDrawn();
}

void TMapForm::PaintMarks(QPainter &painter)
{
    // Marks and runners would have no overprint under them, so they wait for the next full
    // drawing.
    if (staleBacking) return;
    if (PaintAnimation) {
        updateScreenGeometry();
        const TPaintBuffersGuard guard;
        TPainterDevice device(&painter);
        InstallOutputDevice(otScreen, &device);
        PaintAnimation();
        InstallOutputDevice(otScreen, nullptr);
    }
    // The inverting mode must not leak into whatever is painted with this painter afterwards.
    painter.save();
    // The inverting pen: every pixel under a mark takes its opposite colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    overlay.Paint(painter, TScreenGeometry {MmPerPixel, Zoom, ScrollX(), ScrollY()});
    painter.restore();
}

void TMapForm::paintEvent(QPaintEvent *event)
{
    if (!MapPaintEnabled) {
        // The skipped paint is remembered, so FullRepaint asks for a new backing once painting is
        // allowed again.
        staleBacking = true;
        return;
    }
    TBMPViewForm::paintEvent(event);
}
