#include "maps/ui/BMPViewForm.h"

#include "common/SubWin.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Rounding to the nearest, a half to the even neighbour (the default rounding mode).
int roundEven(double v)
{
    return int(std::lrint(std::clamp(v, -1e9, 1e9)));
}

// A resolution field of 0 (or nonsense) stands for 180 DPI.
constexpr qint32 DefaultPixelsPerMetre = 7086;

// Pictures this narrow are scaled from directly; wider ones get halved copies for zoomed-out
// views, so a paint never scales more picture than about twice the window.
constexpr int SmallestLevel = 256;

// What the dimmed picture is OR-ed with: light enough to fade the map, dark enough to keep it.
const QColor DimBackground(192, 192, 192);

struct TWaitCursor
{
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Reads a BMP with one of the info headers current tools write (40, 108 or 124 bytes) and
// its horizontal resolution. Files shorter than their headers say are refused before the
// image reader sees them.
bool readBitmap(const QString &name, QImage &image, qint32 &pixelsPerMetre)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(54);
    if (head.size() < 54) return false;
    const char *h = head.constData();
    const quint32 infoSize = le32(h + 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return false;
    const qint64 size = file.size();
    const quint32 declaredSize = le32(h + 2);
    const quint32 dataOffset = le32(h + 10);
    const qint64 width = qint32(le32(h + 18));
    const qint64 height = qint32(le32(h + 22));
    const quint16 bitCount = qFromLittleEndian<quint16>(h + 28);
    const quint32 compression = le32(h + 30);
    if (width <= 0 || height == 0) return false;
    if (declaredSize != 0 && qint64(declaredSize) > size) return false;
    // Uncompressed rows are padded to whole 32-bit words.
    if (compression == 0 || compression == 3) {
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
        if (qint64(dataOffset) + rowBytes * std::abs(height) > size) return false;
    }
    pixelsPerMetre = qint32(le32(h + 38));
    if (!file.seek(0)) return false;
    // Scanned maps are large; the default limit refuses a 10,000 pixel square in colour.
    QImageReader::setAllocationLimit(std::max(QImageReader::allocationLimit(), 2048));
    QImageReader reader(&file, "bmp");
    image = reader.read();
    return !image.isNull();
}

// Each pixel the average of a 2 x 2 block of the one before.
QImage halve(const QImage &source)
{
    const int w = source.width() / 2;
    const int h = source.height() / 2;
    QImage half(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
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
            out[x] = 0xff000000u | (((r + 2) / 4) << 16) | (((g + 2) / 4) << 8) | ((bl + 2) / 4);
        }
    }
    return half;
}

} // namespace

TBMPViewForm::TBMPViewForm(QWidget *parent, double initialZoom)
    : QAbstractScrollArea(parent), InitialZoom(initialZoom)
{
    Zoom = InitialZoom;
    MmPerPixel = 25.4 / 150;
    PictureWidthPx = roundEven(MapSheetMM / MmPerPixel);
    PictureHeightPx = PictureWidthPx;
    DragStart = QPoint(0, 0);
    DragEnd = QPoint(0, 0);
    // Fixed bars keep the client size the same at every zoom, so a centred view stays centred.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    updateScrollRanges();
}

TBMPViewForm::~TBMPViewForm() = default;

int TBMPViewForm::clientWidth() const
{
    return viewport()->width();
}

int TBMPViewForm::clientHeight() const
{
    return viewport()->height();
}

int TBMPViewForm::ScrollX() const
{
    return horizontalScrollBar()->value();
}

int TBMPViewForm::ScrollY() const
{
    return verticalScrollBar()->value();
}

bool TBMPViewForm::HasPicture() const
{
    return !FLevels.empty();
}

void TBMPViewForm::buildLevels(QImage image)
{
    FLevels.clear();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    FLevels.push_back(std::move(image));
    while (FLevels.back().width() / 2 >= SmallestLevel
        && FLevels.back().height() / 2 >= SmallestLevel)
        FLevels.push_back(halve(FLevels.back()));
}

bool TBMPViewForm::LoadBitmapFile(
    const QString &name, bool centred, double zoom, double x, double y)
{
    const TWaitCursor wait;
    QImage image;
    qint32 pixelsPerMetre = 0;
    if (!readBitmap(name, image, pixelsPerMetre)) {
        // Nothing is shown without a name, so the old image need not be kept.
        PictureFileName.clear();
        FLevels.clear();
        viewport()->update();
        return false;
    }
    buildLevels(std::move(image));
    PictureWidthPx = FLevels.front().width();
    PictureHeightPx = FLevels.front().height();
    FitZoomValue = FitZoom();
    if (pixelsPerMetre <= 0) pixelsPerMetre = DefaultPixelsPerMetre;
    MmPerPixel = 1000.0 / pixelsPerMetre;
    PictureDPI = roundEven(25.4 / MmPerPixel);
    PictureFileName = name;
    const QString caption = PictureCaption();
    if (CaptionTarget == 1)
        setWindowTitle(windowTitle() + caption);
    else if (CaptionTarget == 2 && window() != this)
        window()->setWindowTitle(window()->windowTitle() + caption);
    SetPicturePosition(centred, x, y);
    if (zoom > 0 && std::isfinite(zoom)) Zoom = zoom;
    ApplyZoom(1, 0, 0, 0);
    return true;
}

void TBMPViewForm::ClearPicture()
{
    PictureFileName.clear();
    FLevels.clear();
    MmPerPixel = 25.4 / 150;
    viewport()->update();
}

void TBMPViewForm::SetPicturePosition(bool centred, double x, double y)
{
    const double w = PictureWidthPx * MmPerPixel;
    const double h = PictureHeightPx * MmPerPixel;
    if (centred) {
        PictureLeft = (MapSheetMM - w) / 2;
        PictureBottom = MapSheetMM - (MapSheetMM - h) / 2;
    } else {
        PictureLeft = x;
        PictureBottom = MapSheetMM - y;
    }
    PictureRight = PictureLeft + w;
    PictureTop = PictureBottom - h;
}

void TBMPViewForm::MovePicture(double x, double y)
{
    SetPicturePosition(PictureCentred, x, y);
    Redraw();
}

void TBMPViewForm::SetDimmed(bool on)
{
    Dimmed = on;
    viewport()->update();
}

void TBMPViewForm::ToggleDimmed()
{
    SetDimmed(!Dimmed);
}

void TBMPViewForm::updateScrollRanges()
{
    const int total = roundEven(std::max(0.0, MapSheetMM / MmPerPixel * Zoom));
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    h->setRange(0, std::max(0, total - clientWidth()));
    v->setRange(0, std::max(0, total - clientHeight()));
    h->setPageStep(std::max(1, clientWidth()));
    v->setPageStep(std::max(1, clientHeight()));
    h->setSingleStep(std::max(1, roundEven(clientWidth() / 15.0)));
    v->setSingleStep(std::max(1, roundEven(clientHeight() / 15.0)));
}

void TBMPViewForm::ApplyZoom(int mode, double oldZoom, double x, double y)
{
    x = std::clamp(x, 0.0, MapSheetMM);
    y = std::clamp(y, 0.0, MapSheetMM);
    const int oldX = ScrollX();
    const int oldY = ScrollY();
    PreviousZoom = oldZoom;
    PreviousScrollX = oldX;
    PreviousScrollY = oldY;
    updateScrollRanges();
    const double w = clientWidth();
    const double h = clientHeight();
    int nx = oldX;
    int ny = oldY;
    switch (mode) {
    case 0:
        if (oldZoom > 0) {
            nx = roundEven((oldX + w / 2) * Zoom / oldZoom - w / 2);
            ny = roundEven((oldY + h / 2) * Zoom / oldZoom - h / 2);
        }
        break;
    case 1: {
        const int total = roundEven(std::max(0.0, MapSheetMM / MmPerPixel * Zoom));
        nx = (total - clientWidth()) / 2;
        ny = (total - clientHeight()) / 2;
        break;
    }
    case 2: {
        double offsetX = 0;
        double offsetY = 0;
        if (PictureWidthPx / w < PictureHeightPx / h)
            offsetX = roundEven((w - PictureWidthPx * Zoom) / 2);
        else
            offsetY = roundEven((h - PictureHeightPx * Zoom) / 2);
        nx = roundEven(PictureLeft / MmPerPixel * Zoom) - int(offsetX);
        ny = roundEven(PictureTop / MmPerPixel * Zoom - offsetY);
        break;
    }
    case 3:
        nx = roundEven(x / MmPerPixel * Zoom);
        ny = roundEven((MapSheetMM - y) / MmPerPixel * Zoom);
        break;
    default:
        break;
    }
    SetScrollPos(nx, ny);
    viewport()->update();
}

void TBMPViewForm::SetZoom(double zoom)
{
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    ApplyZoom(0, old, 0, 0);
}

void TBMPViewForm::ZoomTo(double zoom, double x, double y)
{
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    ApplyZoom(3, old, x, y);
}

void TBMPViewForm::CenterOn(double zoom, double x, double y)
{
    if (!(zoom > 0) || !std::isfinite(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    ApplyZoom(3, old, x - clientWidth() * MmPerPixel / zoom / 2,
        y + clientHeight() * MmPerPixel / zoom / 2);
}

void TBMPViewForm::ZoomToRect(int x1, int y1, int x2, int y2)
{
    if (std::abs(x1 - x2) < 10 || std::abs(y1 - y2) < 10) return;
    const double k = std::max(double(std::abs(x1 - x2)) / std::max(1, clientWidth()),
        double(std::abs(y1 - y2)) / std::max(1, clientHeight()));
    ZoomTo(Zoom / k, ScreenToMapX(std::min(x1, x2)), ScreenToMapY(std::min(y1, y2)));
}

void TBMPViewForm::ZoomEntire()
{
    const double fit = FitZoom();
    if (!(fit > 0)) return;
    Zoom = fit;
    ApplyZoom(2, 0, 0, 0);
}

double TBMPViewForm::FitZoom()
{
    if (PictureWidthPx == 0 || PictureHeightPx == 0) {
        FitZoomValue = 0;
        return 0;
    }
    FitZoomValue = std::min(double(clientWidth()) / PictureWidthPx,
        double(clientHeight()) / PictureHeightPx);
    return FitZoomValue;
}

void TBMPViewForm::UndoView()
{
    if (PreviousZoom != 0) RestoreView(PreviousScrollX, PreviousScrollY, PreviousZoom, false);
}

void TBMPViewForm::RestoreView(int scrollX, int scrollY, double zoom, bool centre)
{
    SetZoom(zoom);
    if (centre) {
        const int total = roundEven(std::max(0.0, MapSheetMM / MmPerPixel * Zoom));
        SetScrollPos((total - clientWidth()) / 2, (total - clientHeight()) / 2);
    } else {
        SetScrollPos(scrollX, scrollY);
    }
}

void TBMPViewForm::SetScrollPos(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void TBMPViewForm::Redraw()
{
    viewport()->repaint();
}

void TBMPViewForm::BeginZoomFrame(double zoom)
{
    if (!(zoom > 0) || ZoomFrameActive) return;
    ZoomFrameActive = true;
    ZoomFrameZoom = zoom;
    FSavedCursor = viewport()->cursor();
    viewport()->setCursor(Qt::CrossCursor);
    const double ratio = zoom / Zoom;
    ZoomFrameRect.setCoords(
        0, 0, roundEven(clientWidth() / ratio), roundEven(clientHeight() / ratio));
    DrawZoomFrame(0, 0, 2);
}

void TBMPViewForm::DrawZoomFrame(int x, int y, int flags)
{
    const int halfW = (ZoomFrameRect.right() - ZoomFrameRect.left()) / 2;
    const int halfH = (ZoomFrameRect.bottom() - ZoomFrameRect.top()) / 2;
    ZoomFrameRect.setCoords(x - halfW, y - halfH, x + halfW, y + halfH);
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
    ZoomTo(ZoomFrameZoom, ScreenToMapX(roundEven(ZoomFrameMouse.x() - w / 2)),
        ScreenToMapY(roundEven(ZoomFrameMouse.y() - h / 2)));
    ZoomChanged();
}

QString TBMPViewForm::PictureCaption() const
{
    const QString file = QFileInfo(PictureFileName).fileName();
    const QString dpi = QStringLiteral(" DPI ") + QString::number(PictureDPI);
    switch (CaptionMode) {
    case 1:
        return file;
    case 2:
        return dpi;
    case 3:
        return file + dpi;
    default:
        return QString();
    }
}

double TBMPViewForm::ViewLeftMM() const
{
    return ScrollX() / Zoom * MmPerPixel;
}

double TBMPViewForm::ViewTopMM() const
{
    return ScrollY() / Zoom * MmPerPixel;
}

double TBMPViewForm::ScreenToMapX(int px) const
{
    return ViewLeftMM() + px / Zoom * MmPerPixel;
}

double TBMPViewForm::ScreenToMapY(int py) const
{
    return MapSheetMM - (ViewTopMM() + py / Zoom * MmPerPixel);
}

int TBMPViewForm::MapToScreenX(double x) const
{
    return roundEven((x - ViewLeftMM()) / MmPerPixel * Zoom);
}

int TBMPViewForm::MapToScreenY(double y) const
{
    return roundEven((MapSheetMM - y - ViewTopMM()) / MmPerPixel * Zoom);
}

void TBMPViewForm::PaintPicture(QPainter &painter)
{
    if (!PaintEnabled || PictureFileName.isEmpty() || FLevels.empty()) return;
    const double sx = ScrollX();
    const double sy = ScrollY();
    // The visible part in picture pixels of the sheet.
    const double left = std::max(PictureLeft / MmPerPixel, sx / Zoom);
    const double right = std::min(PictureRight / MmPerPixel, (sx + clientWidth()) / Zoom);
    const double top = std::max(PictureTop / MmPerPixel, sy / Zoom);
    const double bottom = std::min(PictureBottom / MmPerPixel, (sy + clientHeight()) / Zoom);
    if (right <= left || bottom <= top) return;

    // The smallest copy still at least as fine as the window.
    size_t level = 0;
    while (level + 1 < FLevels.size() && Zoom * double(1u << (level + 1)) <= 1.0) ++level;
    const QImage &image = FLevels[level];
    const double fx = double(image.width()) / PictureWidthPx;
    const double fy = double(image.height()) / PictureHeightPx;
    const QRectF source((left - PictureLeft / MmPerPixel) * fx,
        (top - PictureTop / MmPerPixel) * fy, (right - left) * fx, (bottom - top) * fy);
    const QRectF target(
        left * Zoom - sx, top * Zoom - sy, (right - left) * Zoom, (bottom - top) * Zoom);

    painter.save();
    // Shrinking is smoothed; enlarged picture pixels stay sharp squares.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Zoom * fx < 0.999);
    if (Dimmed) {
        painter.fillRect(target, DimBackground);
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    }
    painter.drawImage(target, image, source);
    painter.restore();
}

void TBMPViewForm::paintOverlay(QPainter &painter)
{
    const bool band = DragStart.x() > 0 && DragEnd.x() > 0;
    const bool frame = ZoomFrameActive && FZoomFrameShown;
    if (!band && !frame) return;
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (band) DrawRectOutline(painter, DragStart.x(), DragStart.y(), DragEnd.y(), DragEnd.x());
    if (frame)
        DrawRectOutline(painter, ZoomFrameRect.left(), ZoomFrameRect.top(),
            ZoomFrameRect.bottom(), ZoomFrameRect.right());
    painter.restore();
}

void TBMPViewForm::paintEvent(QPaintEvent *event)
{
    if (FullRepaint() && event->region() != QRegion(viewport()->rect())) {
        viewport()->update();
        return;
    }
    QPainter painter(viewport());
    PaintPicture(painter);
    paintOverlay(painter);
}

void TBMPViewForm::mousePressEvent(QMouseEvent *event)
{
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
    viewport()->update();
}

void TBMPViewForm::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}
