/*
 * Shows the scanned map in a scroll area whose scroll position and zoom are kept by TBMPViewState.
 * Changes there arrive through ViewChanged and PictureChanged, which set the scroll bars or
 * rebuild the halved copies and mark the backing invalid; the next paintEvent renders it and lays
 * the outlines on top. While ZoomFrameActive is set, mouse and keys move, place or cancel the zoom
 * frame; otherwise a left drag zooms to its rectangle and a right press halves the zoom.
 * ZoomChanged is called after the new zoom has been set.
 */
#include "maps/ui/BMPViewForm.h"

#include "common/SubWin.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
// clamp comes first because a huge quotient, as from a tiny zoom ratio, would not fit an int.
int roundEven(double v)
{
    return int(std::lrint(std::clamp(v, -1e9, 1e9)));
}

// Pictures this narrow are scaled from directly; wider ones get halved copies for zoomed-out
// views.
constexpr int SmallestLevel = 256;

// What the dimmed picture is OR-ed with: light enough to fade the map, dark enough to keep it.
const QColor DimBackground(192, 192, 192);

// Each pixel the average of a 2 x 2 block of the one before.
QImage halve(const QImage &source)
{
    // An odd last column or row is dropped: 1001 pixels give 500.
    const int w = source.width() / 2;
    const int h = source.height() / 2;
    QImage half(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Pixels are read as whole 32-bit words, so the source must have a 32-bit format with red
        // in bits 16 to 23.
        const auto *a = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y));
        const auto *b = reinterpret_cast<const quint32 *>(source.constScanLine(2 * y + 1));
        auto *out = reinterpret_cast<quint32 *>(half.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 p[4] {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            quint32 r = 0, g = 0, bl = 0;
            for (quint32 v : p) {
                r += (v >> 16) & 0xff;
                g += (v >> 8) & 0xff;
                bl += v & 0xff;
            }
            // Adding 2 before dividing by 4 rounds to the nearest value: a sum of 7 gives 2, not
            // 1.
            out[x] = 0xff000000u | (((r + 2) / 4) << 16) | (((g + 2) / 4) << 8) | ((bl + 2) / 4);
        }
    }
    return half;
}

// The zoom cursor: a magnifying glass with a plus, the hot spot in the middle of the lens.
QCursor zoomCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The wide white strokes go first and leave a rim around the black ones, so the cursor shows
    // on dark and light map parts.
    for (const auto &[colour, width] :
        {std::pair {QColor(Qt::white), 4.0}, std::pair {QColor(Qt::black), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
    }
    p.end();
    return QCursor(pixmap, 12, 12);
}

} // namespace

TBMPViewForm::TBMPViewForm(QWidget *parent, double initialZoom)
    : QAbstractScrollArea(parent), TBMPViewState(initialZoom)
{
    DragStart = QPoint(0, 0);
    DragEnd = QPoint(0, 0);
    // Fixed bars keep the client size the same at every zoom, so a centred view stays centred.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Every pixel comes from the backing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetClientSize(viewport()->width(), viewport()->height());
}

TBMPViewForm::~TBMPViewForm() = default;

void TBMPViewForm::ViewChanged()
{
    FSyncing = true;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // Ranges go before values, since a scroll bar clamps its value to its range. Narrowing a range
    // can itself move the bar, so FSyncing must already be set.
    h->setRange(0, MaxScrollX());
    v->setRange(0, MaxScrollY());
    h->setPageStep(std::max(1, ClientWidth()));
    v->setPageStep(std::max(1, ClientHeight()));
    // An arrow click moves a fifteenth of the window, 40 pixels for 600, and at least 1 in a tiny
    // window.
    h->setSingleStep(std::max(1, roundEven(ClientWidth() / 15.0)));
    v->setSingleStep(std::max(1, roundEven(ClientHeight() / 15.0)));
    h->setValue(ScrollX());
    v->setValue(ScrollY());
    FSyncing = false;
    InvalidateBacking();
}

void TBMPViewForm::PictureChanged()
{
    // Without a picture this empties the copies, so a later paint cannot draw from the previous
    // one.
    buildLevels();
    InvalidateBacking();
    if (!HasPicture()) return;
    const QString caption = PictureCaption();
    if (CaptionTarget == 1)
        setWindowTitle(windowTitle() + caption);
    else if (CaptionTarget == 2 && window() != this)
        window()->setWindowTitle(window()->windowTitle() + caption);
}

void TBMPViewForm::buildLevels()
{
    FLevels.clear();
    if (!HasPicture()) return;
    FLevels.push_back(Picture);
    // Both sides of the next copy must keep 256 pixels: 2000 x 1200 gives 1000 x 600 and 500 x
    // 300, then stops because 250 is too narrow.
    while (
        FLevels.back().width() / 2 >= SmallestLevel && FLevels.back().height() / 2 >= SmallestLevel)
        FLevels.push_back(halve(FLevels.back()));
}

void TBMPViewForm::SetPainting(bool on)
{
    // PaintPicture checks this flag; the background and the overprint are still drawn while it is
    // off.
    PaintEnabled = on;
    InvalidateBacking();
}

void TBMPViewForm::InvalidateBacking()
{
    FBackingValid = false;
    viewport()->update();
}

void TBMPViewForm::Redraw()
{
    FBackingValid = false;
    viewport()->repaint();
}

void TBMPViewForm::BeginZoomFrame(double zoom)
{
    // The negated comparison refuses NaN too. A second call during a frame is ignored, or the
    // magnifier would be saved as the cursor to restore.
    if (!(zoom > 0) || !std::isfinite(zoom) || ZoomFrameActive) return;
    ZoomFrameActive = true;
    ZoomFrameZoom = zoom;
    FSavedCursor = viewport()->cursor();
    viewport()->setCursor(zoomCursor());
    // The frame covers what the window will show: going from zoom 1 to 4 in an 800 x 600 window
    // makes it 200 x 150.
    const double ratio = zoom / Zoom;
    ZoomFrameRect.setCoords(
        0, 0, roundEven(ClientWidth() / ratio), roundEven(ClientHeight() / ratio));
    DrawZoomFrame(0, 0, 2);
}

void TBMPViewForm::DrawZoomFrame(int x, int y, int flags)
{
    // QRect's width() is right - left + 1, so the plain difference is used; otherwise the frame
    // could grow as it moves.
    const int halfW = (ZoomFrameRect.right() - ZoomFrameRect.left()) / 2;
    const int halfH = (ZoomFrameRect.bottom() - ZoomFrameRect.top()) / 2;
    ZoomFrameRect.setCoords(x - halfW, y - halfH, x + halfW, y + halfH);
    // Flag 2 wins over 1, so 3 leaves the frame shown at its new place.
    if (flags & 2)
        FZoomFrameShown = true;
    else if (flags & 1)
        FZoomFrameShown = false;
    viewport()->update();
}

void TBMPViewForm::EndZoomFrame(bool confirm)
{
    if (!ZoomFrameActive) return;
    DrawZoomFrame(ZoomFrameMouse.x(), ZoomFrameMouse.y(), 1);
    viewport()->setCursor(FSavedCursor);
    ZoomFrameActive = false;
    if (!confirm) return;
    const double w = ZoomFrameRect.right() - ZoomFrameRect.left();
    const double h = ZoomFrameRect.bottom() - ZoomFrameRect.top();
    // The frame's top left corner is converted to map coordinates before ZoomTo runs, thus still
    // at the old zoom. With the mouse at (400, 300) and a 200 x 150 frame it is window point (300,
    // 225).
    ZoomTo(ZoomFrameZoom, ScreenToMapX(roundEven(ZoomFrameMouse.x() - w / 2)),
        ScreenToMapY(roundEven(ZoomFrameMouse.y() - h / 2)));
    ZoomChanged();
}

void TBMPViewForm::PaintPicture(QPainter &painter)
{
    if (!PaintEnabled || PictureFileName.isEmpty() || FLevels.empty()) return;
    QRectF source;
    QRectF target;
    if (!VisiblePart(source, target)) return;

    // The smallest copy still at least as fine as the screen's pixels.
    const double pixelZoom = Zoom * painter.device()->devicePixelRatioF();
    // At a pixelZoom of 0.2 the tests give 0.4, 0.8 and 1.6, so level 2, the quarter-size copy, is
    // chosen and shrunk by 0.8.
    size_t level = 0;
    while (level + 1 < FLevels.size() && pixelZoom * double(1u << (level + 1)) <= 1.0)
        ++level;
    const QImage &image = FLevels[level];
    // The factors come from the real sizes, because halving drops odd pixels: 1001 to 500 is not
    // exactly one half.
    const double fx = double(image.width()) / PictureWidthPx;
    const double fy = double(image.height()) / PictureHeightPx;
    source = QRectF(source.x() * fx, source.y() * fy, source.width() * fx, source.height() * fy);

    painter.save();
    // Shrinking is smoothed; enlarged picture pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, pixelZoom / fx < 0.999);
    // The grey must be laid down before the mode changes. OR with 192 turns black into 192 and
    // leaves white at 255.
    if (Dimmed) {
        painter.fillRect(target, DimBackground);
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    }
    painter.drawImage(target, image, source);
    painter.restore();
}

void TBMPViewForm::renderBacking()
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = viewport()->size() * ratio;
    if (FBacking.size() != size) {
        // The image is sized in device pixels; with the ratio set, painters on it still work in
        // window coordinates.
        FBacking = QImage(size, QImage::Format_RGB32);
        FBacking.setDevicePixelRatio(ratio);
    }
    FBacking.fill(viewport()->palette().color(viewport()->backgroundRole()));
    QPainter painter(&FBacking);
    PaintPicture(painter);
    PaintOverprint(painter);
    FBackingValid = true;
}

void TBMPViewForm::paintOverlay(QPainter &painter)
{
    // A press without a move leaves DragEnd.x at 0, so a plain click draws no band.
    const bool band = DragStart.x() > 0 && DragEnd.x() > 0;
    const bool frame = ZoomFrameActive && FZoomFrameShown;
    if (!band && !frame) return;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    // The inverting pen: every pixel under the outline takes its opposite colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The outline call takes the end point's y before its x.
    if (band) DrawRectOutline(painter, DragStart.x(), DragStart.y(), DragEnd.y(), DragEnd.x());
    if (frame)
        DrawRectOutline(painter, ZoomFrameRect.left(), ZoomFrameRect.top(), ZoomFrameRect.bottom(),
            ZoomFrameRect.right());
    painter.restore();
}

void TBMPViewForm::paintEvent(QPaintEvent *)
{
    // Set before rendering, because PaintOverprint can ask BackingDrawnAnew() meanwhile. The size
    // test also catches a changed screen ratio.
    FBackingAnew
        = !FBackingValid || FBacking.size() != viewport()->size() * viewport()->devicePixelRatioF();
    if (FBackingAnew || FullRepaint()) renderBacking();
    QPainter painter(viewport());
    painter.drawImage(QPointF(0, 0), FBacking);
    paintOverlay(painter);
    PaintMarks(painter);
}

void TBMPViewForm::mousePressEvent(QMouseEvent *event)
{
    // Any button places the frame, and returning here keeps that press from starting a rubber
    // band.
    if (ZoomFrameActive) {
        EndZoomFrame(true);
        return;
    }
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        DragStart = at;
    } else if (event->button() == Qt::RightButton) {
        SetZoom(Zoom / 2);
        ZoomChanged();
    }
}

void TBMPViewForm::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (ZoomFrameActive) {
        // EndZoomFrame zooms around this remembered position, also when Enter confirms.
        ZoomFrameMouse = at;
        DrawZoomFrame(at.x(), at.y(), 3);
        return;
    }
    if (DragStart.x() > 0 && (event->buttons() & Qt::LeftButton)) {
        DragEnd = at;
        viewport()->update();
    }
}

void TBMPViewForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (ZoomFrameActive || DragStart.x() < 1 || DragEnd.x() < 1) return;
    const QPoint at = event->position().toPoint();
    const QPoint start = DragStart;
    // The band is cleared before zooming, so the paint that follows does not draw it; the start
    // was copied for that reason.
    DragStart.setX(0);
    DragEnd.setX(0);
    viewport()->update();
    ZoomToRect(start.x(), start.y(), at.x(), at.y());
    ZoomChanged();
}

void TBMPViewForm::keyPressEvent(QKeyEvent *event)
{
    if (ZoomFrameActive) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            EndZoomFrame(true);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            EndZoomFrame(false);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TBMPViewForm::scrollContentsBy(int, int)
{
    // Bar moves made by ViewChanged end here; a user's move passes the bars' absolute positions
    // on, not the deltas.
    if (FSyncing) return;
    TBMPViewState::SetScrollPos(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TBMPViewForm::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    SetClientSize(viewport()->width(), viewport()->height());
}
