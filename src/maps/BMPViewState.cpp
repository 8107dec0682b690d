/*
 * Checks and reads a BMP template, then keeps the arithmetic that places it on a square map sheet
 * and shows part of that sheet in a window. Lengths pass through three units: window pixels
 * divided by Zoom give picture pixels, and those times MmPerPixel give millimetres. Zoom changes
 * store the new Zoom first and then call ApplyZoom, which records the former view for undo and
 * works out new scroll positions. These all end in SetScrollPos, the one place that writes the
 * scroll fields, and it clamps them and calls ViewChanged.
 */
#include "maps/BMPViewState.h"

#include "common/Gauge.h"
#include "common/SubUtil.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounding to the nearest, a half to the even neighbour (the default rounding mode).
int roundEven(double v)
{
    // The clamp keeps the value inside the range of int before the cast. Halves go to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::lrint(std::clamp(v, -1e9, 1e9)));
}

// A resolution field of 0 (or nonsense) stands for 180 DPI.
constexpr qint32 DefaultPixelsPerMetre = 7086;

// The largest picture read, in megabytes of decoded image: a scanned 10,000 pixel square in
// colour needs 400.
constexpr int PictureAllocationLimitMB = 2048;

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// NaN fails the first test and infinity the second. Zoom is a divisor in the conversions below, so
// the setters here let through no other value.
bool usableZoom(double zoom)
{
    return zoom > 0 && std::isfinite(zoom);
}

} // namespace

// The header fields are checked against each other and the real file size before the decoder runs.
// The image is assigned only on success, but pixelsPerMetre is already overwritten when decoding
// fails.
bool ReadTemplateBitmap(const QString &name, QImage &image, qint32 &pixelsPerMetre)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // 54 bytes are the 14-byte file header and the first 40 bytes of the info header. The fields
    // used below all lie there, also when the info header is one of the longer ones.
    const QByteArray head = file.read(54);
    if (head.size() < 54) return false;
    const char *h = head.constData();
    if (h[0] != 'B' || h[1] != 'M') return false;
    const quint32 infoSize = le32(h + 14);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return false;
    const qint64 size = file.size();
    const quint32 declaredSize = le32(h + 2);
    const quint32 dataOffset = le32(h + 10);
    const qint64 width = qint32(le32(h + 18));
    const qint64 height = qint32(le32(h + 22));
    const quint16 bitCount = qFromLittleEndian<quint16>(h + 28);
    const quint32 compression = le32(h + 30);
    // What the format allows: a positive width, a height of either sign (the sign gives the row
    // order, and the lowest value has no positive twin) and one of the format's bit counts.
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min()
        || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24
            && bitCount != 32)) {
        WriteLog(QStringLiteral("Template bitmap %1 refused: width %2, height %3, %4 bits per "
                                "pixel are outside the BMP format")
                     .arg(name)
                     .arg(width)
                     .arg(height)
                     .arg(bitCount),
            1);
        return false;
    }
    if (qint64(dataOffset) < 14 + qint64(infoSize) || qint64(dataOffset) > size) return false;
    // A declared size of 0 is accepted as unset, and a file longer than declared passes too.
    if (declaredSize != 0 && qint64(declaredSize) > size) return false;
    // Uncompressed rows are padded to whole 32-bit words. Counted in 64 bits and compared by
    // division, so no size a header can name overflows the check.
    if (compression == 0 || compression == 3) {
        // For example, 10 pixels at 24 bits are 240 bits; (240 + 31) / 32 is 8 words, so 32 bytes.
        // The width is at least 1 here, so a row has at least 4 bytes and the division below never
        // meets zero.
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
        if (std::abs(height) > (size - qint64(dataOffset)) / rowBytes) return false;
    }
    pixelsPerMetre = qint32(le32(h + 38));
    // The decoder needs the file from its signature on, and the header read has moved the
    // position.
    if (!file.seek(0)) return false;
    // The limit is a static setting of QImageReader, so it also holds for pictures read elsewhere
    // in the program afterwards.
    QImageReader::setAllocationLimit(
        std::max(QImageReader::allocationLimit(), PictureAllocationLimitMB));
    QImageReader reader(&file, "bmp");
    QImage read = reader.read();
    if (read.isNull()) return false;
    if (read.format() != QImage::Format_RGB32) read = read.convertToFormat(QImage::Format_RGB32);
    // The conversion allocates a second image and returns a null one when that fails, hence the
    // repeated test.
    if (read.isNull()) return false;
    image = std::move(read);
    return true;
}

// An unusable initial zoom leaves Zoom at 1, while InitialZoom keeps the value as given. The sheet
// at 150 DPI comes to 600 / (25.4 / 150), rounded to 3543 pixels.
TBMPViewState::TBMPViewState(double initialZoom) : InitialZoom(initialZoom)
{
    Zoom = usableZoom(InitialZoom) ? InitialZoom : 1.0;
    MmPerPixel = 25.4 / 150;
    PictureWidthPx = roundEven(MapSheetMM / MmPerPixel);
    PictureHeightPx = PictureWidthPx;
}

TBMPViewState::~TBMPViewState() = default;

bool TBMPViewState::LoadBitmapFile(
    const QString &name, bool centred, double zoom, double x, double y)
{
    const TBusyCursor busy;
    QImage image;
    qint32 pixelsPerMetre = 0;
    if (!ReadTemplateBitmap(name, image, pixelsPerMetre)) {
        // Nothing is shown without a name, so the old picture need not be kept.
        PictureFileName.clear();
        Picture = QImage();
        PictureChanged();
        ViewChanged();
        return false;
    }
    Picture = std::move(image);
    PictureWidthPx = Picture.width();
    PictureHeightPx = Picture.height();
    FitZoomValue = FitZoom();
    // The default applies before the scale is derived, as a zero would be divided by. 7086 pixels
    // per metre give about 0.1411 mm per pixel, which rounds back to 180 DPI.
    if (pixelsPerMetre <= 0) pixelsPerMetre = DefaultPixelsPerMetre;
    MmPerPixel = 1000.0 / pixelsPerMetre;
    PictureDPI = roundEven(25.4 / MmPerPixel);
    PictureFileName = name;
    PictureChanged();
    // Needs the new pixel size and MmPerPixel, both set above, since the edges are computed from
    // them.
    SetPicturePosition(centred, x, y);
    if (usableZoom(zoom)) Zoom = zoom;
    // The old zoom of 0 clears the undo, so UndoView cannot return to a view of the previous
    // picture.
    ApplyZoom(1, 0, 0, 0);
    return true;
}

void TBMPViewState::ClearPicture()
{
    PictureFileName.clear();
    Picture = QImage();
    MmPerPixel = 25.4 / 150;
    PictureChanged();
    ViewChanged();
}

// The argument y counts up from the sheet's bottom, the stored edges count down from its top. A
// picture 300 mm high placed at y = 50 gets its bottom at 550 and its top at 250.
void TBMPViewState::SetPicturePosition(bool centred, double x, double y)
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
    ViewChanged();
}

void TBMPViewState::MovePicture(double x, double y)
{
    // While PictureCentred is set, x and y have no effect.
    SetPicturePosition(PictureCentred, x, y);
}

void TBMPViewState::SetDimmed(bool on)
{
    Dimmed = on;
    ViewChanged();
}

void TBMPViewState::ToggleDimmed()
{
    SetDimmed(!Dimmed);
}

int TBMPViewState::SheetSizePx() const
{
    return roundEven(std::max(0.0, MapSheetMM / MmPerPixel * Zoom));
}

// Never negative, so the clamp in SetScrollPos has a valid range even when the sheet is smaller
// than the window; the position is then 0.
int TBMPViewState::MaxScrollX() const
{
    return std::max(0, SheetSizePx() - FClientWidth);
}

int TBMPViewState::MaxScrollY() const
{
    return std::max(0, SheetSizePx() - FClientHeight);
}

void TBMPViewState::SetClientSize(int width, int height)
{
    FClientWidth = std::max(0, width);
    FClientHeight = std::max(0, height);
    SetScrollPos(FScrollX, FScrollY);
}

void TBMPViewState::SetScrollPos(int x, int y)
{
    FScrollX = std::clamp(x, 0, MaxScrollX());
    FScrollY = std::clamp(y, 0, MaxScrollY());
    ViewChanged();
}

// The present scroll positions are saved together with oldZoom, before they change, and form the
// view that UndoView restores. Passing 0 as oldZoom leaves nothing to undo.
void TBMPViewState::ApplyZoom(int mode, double oldZoom, double x, double y)
{
    x = std::clamp(x, 0.0, MapSheetMM);
    y = std::clamp(y, 0.0, MapSheetMM);
    PreviousZoom = oldZoom;
    PreviousScrollX = FScrollX;
    PreviousScrollY = FScrollY;
    const double w = FClientWidth;
    const double h = FClientHeight;
    int nx = FScrollX;
    int ny = FScrollY;
    switch (mode) {
    case 0:
        if (oldZoom > 0) {
            // The scroll position plus half the window is the centre, which scales with the zoom.
            // At scroll 100 in a window 800 wide, going from zoom 1 to 2 gives (100 + 400) * 2 -
            // 400 = 600.
            nx = roundEven((FScrollX + w / 2) * Zoom / oldZoom - w / 2);
            ny = roundEven((FScrollY + h / 2) * Zoom / oldZoom - h / 2);
        }
        break;
    case 1:
        nx = (SheetSizePx() - FClientWidth) / 2;
        ny = (SheetSizePx() - FClientHeight) / 2;
        break;
    case 2: {
        int offsetX = 0;
        int offsetY = 0;
        // Only the axis with room to spare gets a margin; on the other the picture's edge meets
        // the window's. A 1000 by 1000 picture at zoom 0.6 in an 800 by 600 window gets offsetX =
        // (800 - 600) / 2 = 100.
        if (w > 0 && h > 0 && PictureWidthPx / w < PictureHeightPx / h)
            offsetX = roundEven((w - PictureWidthPx * Zoom) / 2);
        else
            offsetY = roundEven((h - PictureHeightPx * Zoom) / 2);
        nx = roundEven(PictureLeft / MmPerPixel * Zoom) - offsetX;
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
}

void TBMPViewState::SetZoom(double zoom)
{
    if (!usableZoom(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    ApplyZoom(0, old, 0, 0);
}

void TBMPViewState::ZoomTo(double zoom, double x, double y)
{
    if (!usableZoom(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    ApplyZoom(3, old, x, y);
}

void TBMPViewState::CenterOn(double zoom, double x, double y)
{
    if (!usableZoom(zoom)) return;
    const double old = Zoom;
    Zoom = zoom;
    // Half the window in millimetres at the new zoom leads from the centre to the top-left corner;
    // y is added because it grows upwards. ApplyZoom clamps that corner to the sheet, so a point
    // near the left or top edge may end up off centre.
    ApplyZoom(3, old, x - FClientWidth * MmPerPixel / zoom / 2,
        y + FClientHeight * MmPerPixel / zoom / 2);
}

void TBMPViewState::ZoomToRect(int x1, int y1, int x2, int y2)
{
    if (std::abs(x1 - x2) < 10 || std::abs(y1 - y2) < 10) return;
    if (FClientWidth <= 0 || FClientHeight <= 0) return;
    // The larger ratio decides, so the whole rectangle fits. A 200 by 100 rectangle in an 800 by
    // 600 window gives k = 0.25, which is four times the zoom.
    const double k = std::max(
        double(std::abs(x1 - x2)) / FClientWidth, double(std::abs(y1 - y2)) / FClientHeight);
    // The corner is converted while Zoom still has its old value, because the arguments are
    // evaluated before ZoomTo changes it.
    ZoomTo(Zoom / k, ScreenToMapX(std::min(x1, x2)), ScreenToMapY(std::min(y1, y2)));
}

void TBMPViewState::ZoomEntire()
{
    const double fit = FitZoom();
    // FitZoom gives 0 for a window or picture without size, and the view then stays as it was.
    if (!usableZoom(fit)) return;
    Zoom = fit;
    ApplyZoom(2, 0, 0, 0);
}

double TBMPViewState::FitZoom()
{
    if (PictureWidthPx <= 0 || PictureHeightPx <= 0) {
        FitZoomValue = 0;
        return 0;
    }
    FitZoomValue
        = std::min(double(FClientWidth) / PictureWidthPx, double(FClientHeight) / PictureHeightPx);
    return FitZoomValue;
}

void TBMPViewState::UndoView()
{
    // The saved values are passed by copy. That matters because SetZoom, called inside, overwrites
    // the saved fields with the present view, and so a second call switches back.
    if (PreviousZoom != 0) RestoreView(PreviousScrollX, PreviousScrollY, PreviousZoom, false);
}

void TBMPViewState::RestoreView(int scrollX, int scrollY, double zoom, bool centre)
{
    // The zoom comes first, since the scroll ranges that clamp the positions depend on it.
    SetZoom(zoom);
    if (centre)
        SetScrollPos((SheetSizePx() - FClientWidth) / 2, (SheetSizePx() - FClientHeight) / 2);
    else
        SetScrollPos(scrollX, scrollY);
    // A stored view from before the picture came (a new template, a stage never viewed) may
    // show only the empty sheet, which looks like a map that failed to draw: then the picture
    // is centred in the window at that zoom.
    QRectF source;
    QRectF target;
    // Without a client size nothing could be visible, so that case must not count as a lost
    // picture.
    if (HasPicture() && FClientWidth > 0 && FClientHeight > 0 && !VisiblePart(source, target))
        ApplyZoom(2, Zoom, 0, 0);
}

QString TBMPViewState::PictureCaption() const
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

double TBMPViewState::ViewLeftMM() const
{
    return FScrollX / Zoom * MmPerPixel;
}

double TBMPViewState::ViewTopMM() const
{
    return FScrollY / Zoom * MmPerPixel;
}

double TBMPViewState::ScreenToMapX(int px) const
{
    return ViewLeftMM() + px / Zoom * MmPerPixel;
}

double TBMPViewState::ScreenToMapY(int py) const
{
    // The distance from the top is subtracted from the sheet height because window pixels run down
    // and map y runs up.
    return MapSheetMM - (ViewTopMM() + py / Zoom * MmPerPixel);
}

int TBMPViewState::MapToScreenX(double x) const
{
    return roundEven((x - ViewLeftMM()) / MmPerPixel * Zoom);
}

int TBMPViewState::MapToScreenY(double y) const
{
    return roundEven((MapSheetMM - y - ViewTopMM()) / MmPerPixel * Zoom);
}

// Intersects picture and window in sheet pixels at zoom 1. With the picture's left edge at 100,
// scroll 300 and zoom 2, left is max(100, 150) = 150, so the source starts at 50 and the target at
// 150 * 2 - 300 = 0. Both rectangles stay untouched when the result is false.
bool TBMPViewState::VisiblePart(QRectF &source, QRectF &target) const
{
    if (!HasPicture()) return false;
    const double sx = FScrollX;
    const double sy = FScrollY;
    // The visible part in picture pixels of the sheet.
    const double left = std::max(PictureLeft / MmPerPixel, sx / Zoom);
    const double right = std::min(PictureRight / MmPerPixel, (sx + FClientWidth) / Zoom);
    const double top = std::max(PictureTop / MmPerPixel, sy / Zoom);
    const double bottom = std::min(PictureBottom / MmPerPixel, (sy + FClientHeight) / Zoom);
    // Edges that merely touch count as not visible, so neither rectangle is ever returned empty.
    if (right <= left || bottom <= top) return false;
    source = QRectF(
        left - PictureLeft / MmPerPixel, top - PictureTop / MmPerPixel, right - left, bottom - top);
    target
        = QRectF(left * Zoom - sx, top * Zoom - sy, (right - left) * Zoom, (bottom - top) * Zoom);
    return true;
}
