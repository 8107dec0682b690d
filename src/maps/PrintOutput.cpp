/*
 * Puts one print item at a time on the printer, split over a grid of overlapping sheets, or into a
 * bitmap that ends up as a BMP file. Both ways set the zoom, install a device in the output layer,
 * copy the template picture and then call the caller's draw function, which finds its scale,
 * offsets and window in the shared layer and settings. Items that share a sheet or bitmap must
 * come in order, from the one marked FirstOnSheet to the one marked LastOnSheet, because the first
 * creates what the others draw on and the last completes it.
 */
#include "maps/PrintOutput.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/BMPViewState.h"
#include "maps/OutputDevices.h"
#include "platform/InOutError.h"
#include "platform/WholeFile.h"

#include <QtCore/QtEndian>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>
#include <optional>

namespace {

TPrintTemplateSource &templateSource()
{
    // A local static is built on first use, so a source can be installed even while other globals
    // are still being initialised.
    static TPrintTemplateSource source;
    return source;
}

// The output bitmap of one export, from its first item to its last.
struct TOutputBitmap
{
    QImage Image;
    // Members are destroyed in reverse order: the device goes before the painter it uses, and the
    // painter before the image it paints on. Keep this order.
    std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TPainterDevice> Device;
};
// Null when no bitmap export is under way. Items after the first rely on that to notice that the
// first one failed.
std::unique_ptr<TOutputBitmap> outputBitmap;

QString cannotCreateBitmap()
{
    return LangText("Windows nemůže vytvořit bitmapu. Zavři všechny programy a zkus to znovu.",
        "Windows can not create bitmap. Close all applications and try it again.");
}

QString cannotExportBitmap()
{
    return LangText("Windows nemůže exportovat bitmapu. Zavři všechny programy a zkus to znovu.",
        "Windows can not export bitmap. Close all applications and try it again.");
}

void errorBox(const QString &message, const QString &itemName)
{
    MyMessageDlg(
        QString(), message + QStringLiteral(" [") + itemName + QLatin1Char(']'), mtError, mbOK, 0);
}

// The output type of one item. A print loop holds the layer for its whole run and each item
// sets its own device type in it; an item printed on its own holds the layer itself. The
// item ends back on the screen's output either way.
class TItemOutput
{
public:
    explicit TItemOutput(int type)
    {
        // With a run already active the item must not start a second one; it then counts as
        // started and only switches the device type.
        if (!OutputRunActive()) own.emplace(type);
        started = !own || own->Started();
        if (started) OutputLayer().OutputType = int16_t(type);
    }
    ~TItemOutput()
    {
        // Runs before the member `own` is destroyed, so the layer is back on the screen before the
        // item's own run ends. An output that did not start leaves the layer untouched.
        if (started) ReturnToScreenOutput();
    }
    // A copy would return the layer to the screen a second time, possibly in the middle of the
    // next item.
    TItemOutput(const TItemOutput &) = delete;
    TItemOutput &operator=(const TItemOutput &) = delete;
    bool Started() const { return started; }

private:
    std::optional<TOutputRun> own;
    bool started = false;
};

void setZoom(double zoom)
{
    // Scales and page sizes are divided by the zoom, so zero, negative, infinite and NaN values
    // all become 1.
    OutputLayer().PrintZoom = zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
}

// The template goes under the course of the first item on a sheet, at the device's scale.
void copyTemplate(
    TOutputDevice *device, const TPrintItem &item, double ux, double uy, const QString &failure)
{
    if (!item.PrintTemplate || !item.FirstOnSheet) return;
    TPrintTemplate picture;
    if (!CurrentPrintTemplate(picture)) return;
    QRect source;
    QRect target;
    // No overlap between picture and window is no error: the item is simply drawn without a
    // template. The painter is checked only afterwards, so the message appears only when there was
    // something to copy.
    if (!ComputeTemplateBlit(EventSettingsBuf.PrintWindowRect, ux, uy, picture, source, target))
        return;
    if (OutputLayer().PrintAborted) return;
    QPainter *painter = device ? device->Painter() : nullptr;
    if (!painter || !painter->isActive()) {
        errorBox(failure, item.Name);
        return;
    }
    painter->setBackgroundMode(Qt::OpaqueMode);
    painter->drawImage(QRectF(target), picture.Picture, QRectF(source));
    // The course is drawn next with the same painter, so the background mode must not stay opaque.
    painter->setBackgroundMode(Qt::TransparentMode);
}

void setCourseStyle()
{
    const TEventSettings &s = EventSettingsBuf;
    SetDrawStyle(s.OverprintColour, s.LineWidth, s.CourseFontHeight);
}

} // namespace

// ---- Template

void SetPrintTemplateSource(TPrintTemplateSource source)
{
    templateSource() = std::move(source);
}

bool CurrentPrintTemplate(TPrintTemplate &picture)
{
    // The first pair of brackets fetches the stored function, the second calls it. An empty
    // function means there is no template.
    const TBMPViewState *view = templateSource() ? templateSource()() : nullptr;
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (!view || !view->HasPicture() || view->PictureFileName.isEmpty() || !(view->MmPerPixel > 0))
        return false;
    // The stage indexes the corner arrays, so it is kept within 1..MaxStages.
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    picture.Picture = view->Picture;
    picture.MmPerPixel = view->MmPerPixel;
    picture.CornerX = EventSettingsBuf.MapCornerX[stage];
    picture.CornerY = EventSettingsBuf.MapCornerY[stage];
    return true;
}

bool ComputeTemplateBlit(const TRealRect &window, double ux, double uy,
    const TPrintTemplate &picture, QRect &source, QRect &target)
{
    const double p = picture.MmPerPixel;
    const int w = picture.Picture.width();
    const int h = picture.Picture.height();
    if (!(p > 0) || !(ux > 0) || !(uy > 0) || w <= 0 || h <= 0) return false;
    const double cx = picture.CornerX;
    const double cy = picture.CornerY;
    // Cuts the window down to the part the picture covers, in map millimetres with Y upwards. The
    // corner is the picture's lower left. Example: window 0..200 by 0..100, corner (20, 10), 1000
    // x 500 pixels of 0.1 mm. The picture covers 20..120 by 10..60, so dx is 20 and dy, measured
    // down from the window's top, is 40.
    TRealRect W = window;
    double dx = 0;
    double dy = 0;
    if (cx > W.Left) {
        dx = cx - W.Left;
        W.Left = cx;
    }
    if (W.Right > cx + w * p) W.Right = cx + w * p;
    if (cy > W.Bottom) W.Bottom = cy;
    if (W.Top > cy + h * p) {
        dy = W.Top - (cy + h * p);
        W.Top = cy + h * p;
    }
    if (!(W.Right > W.Left) || !(W.Top > W.Bottom)) return false;

    // Image rows count from the top while map Y grows upwards, hence the subtraction from the
    // height. In the example the top is 500 pixels above the corner, which gives row 0 and the
    // whole picture as source.
    source = QRect(RoundEven((W.Left - cx) / p), h - RoundEven((W.Top - cy) / p),
        RoundEven((W.Right - W.Left) / p), RoundEven((W.Top - W.Bottom) / p));
    const TOutputLayerState &layer = OutputLayer();
    // Zoom makes a device dot cover less of the map: at 0.1 mm per dot and zoom 2 a dot stands for
    // 0.05 mm, so 10 mm take 200 dots.
    const double unitX = ux / layer.PrintZoom;
    const double unitY = uy / layer.PrintZoom;
    target = QRect(RoundEven((layer.OutputOffsetX + dx) / unitX),
        RoundEven((layer.OutputOffsetY + dy) / unitY), RoundEven((W.Right - W.Left) / unitX),
        RoundEven((W.Top - W.Bottom) / unitY));
    // A very thin overlap can round to zero source pixels; there is nothing to copy then.
    return source.width() > 0 && source.height() > 0;
}

// ---- Scales

void ReadPrinterResolution()
{
    const TPrinterPage page = GetpPrinterPage();
    // Millimetres per dot from dots per inch: 600 dpi gives about 0.0423.
    OutputLayer().PrinterMMPerDotX = 25.4 / page.DpiX;
    OutputLayer().PrinterMMPerDotY = 25.4 / page.DpiY;
}

// ---- Tiling

QList<TPrintSheet> TileSheets(const TRealRect &window, int columns, int rows, double pageWidth,
    double pageHeight, double overlapX, double overlapY, const TSheetRange &range)
{
    QList<TPrintSheet> sheets;
    if (columns < 1 || rows < 1) return sheets;
    const double L = window.Left, T = window.Top, R = window.Right, B = window.Bottom;
    const double Wp = pageWidth, Hp = pageHeight, Ox = overlapX, Oy = overlapY;
    // Half the difference between the window and the joined paper, used as the margin that centres
    // the print. Two 200 mm columns overlapping by 10 mm span 390 mm, so a 380 mm window gets cx =
    // 5.
    const double cx = std::abs(((R - L) - (columns * Wp - (columns - 1) * Ox)) / 2);
    const double cy = std::abs(((T - B) - (rows * Hp - (rows - 1) * Oy)) / 2);
    const bool tiled = columns > 1 || rows > 1;
    for (int j = std::max(1, range.RowFrom); j <= std::min(rows, range.RowTo); ++j) {
        for (int i = std::max(1, range.ColumnFrom); i <= std::min(columns, range.ColumnTo); ++i) {
            TPrintSheet sheet;
            // Numbers run row by row over the full grid, whatever range is chosen: with 3 columns,
            // row 2 column 1 is always sheet 4.
            sheet.Number = (j - 1) * columns + i;
            if (sheet.Number < range.SheetFrom || sheet.Number > range.SheetTo) continue;
            sheet.Column = i;
            sheet.Row = j;
            // Only the first column and row are shifted by the margin; later sheets start at the
            // paper's edge.
            sheet.OffsetX = i == 1 ? cx : 0;
            sheet.OffsetY = j == 1 ? cy : 0;
            sheet.Window = window;
            if (tiled) {
                // With the numbers above and L = 0, sheet 1 covers 0..195 behind its 5 mm margin
                // and sheet 2 covers 185..380, so the strip 185..195 is on both. The outer edges
                // are taken from the window itself.
                sheet.Window.Left = i == 1 ? L : L - cx + (i - 1) * Wp - (i - 1) * Ox;
                sheet.Window.Right = i == columns ? R : L - cx + i * Wp - (i - 1) * Ox;
                sheet.Window.Top = j == 1 ? T : T + cy - (j - 1) * Hp + (j - 1) * Oy;
                sheet.Window.Bottom = j == rows ? B : T + cy - j * Hp + (j - 1) * Oy;
            }
            sheets << sheet;
        }
    }
    return sheets;
}

// ---- Overlaps

// Two 16-bit fields side by side in the settings record.
int SheetOverlapX()
{
    return qFromLittleEndian<qint16>(EventSettingsBuf.F1700.data());
}

int SheetOverlapY()
{
    return qFromLittleEndian<qint16>(EventSettingsBuf.F1700.data() + 2);
}

void SetSheetOverlaps(int x, int y)
{
    // Stored values are limited to 0..200, so -5 becomes 0 and 250 becomes 200. The byte offsets 0
    // and 2 must match those in the two readers.
    qToLittleEndian<qint16>(qint16(qBound(0, x, 200)), EventSettingsBuf.F1700.data());
    qToLittleEndian<qint16>(qint16(qBound(0, y, 200)), EventSettingsBuf.F1700.data() + 2);
}

// ---- Printer

int PrintItemOnPrinter(TPrintSheetJobs &jobs, const TPrintItem &item, const TDrawPrintItem &draw,
    int columns, int rows, const TSheetRange &range)
{
    TItemOutput output(otPrinter);
    if (!output.Started()) return 0;
    TOutputLayerState &layer = OutputLayer();
    setZoom(item.Zoom);
    ReadPrinterResolution();

    TEventSettings &s = EventSettingsBuf;
    // Drawing reads the window from the settings, so each sheet's part replaces it for a while.
    // The loop is left with break, not return, so that the restoring lines below it always follow.
    const TRealRect saved = s.PrintWindowRect;
    double pageWidth = 0;
    double pageHeight = 0;
    GetpPrinterSizeMM(pageWidth, pageHeight);
    const double zoom = layer.PrintZoom;
    // Paper sizes and overlaps are divided by the zoom to get map millimetres: at zoom 2 a 200 mm
    // page shows 100 mm of the window.
    const QList<TPrintSheet> sheets = TileSheets(saved, columns, rows, pageWidth / zoom,
        pageHeight / zoom, SheetOverlapX() / zoom, SheetOverlapY() / zoom, range);

    int printed = 0;
    for (const TPrintSheet &sheet : sheets) {
        if (layer.PrintAborted) break;
        layer.OutputOffsetX = sheet.OffsetX;
        layer.OutputOffsetY = sheet.OffsetY;
        s.PrintWindowRect = sheet.Window;
        ResetOutputState();
        if (item.FirstOnSheet && !jobs.BeginSheet(item.Name)) break;
        TOutputDevice *device = jobs.Device();
        if (!device) break;
        InstallOutputDevice(otPrinter, device);
        copyTemplate(
            device, item, layer.PrinterMMPerDotX, layer.PrinterMMPerDotY, cannotCreateBitmap());
        setCourseStyle();
        if (draw) draw();
        // The device belongs to the job, so the layer lets go of it before the sheet is ended.
        InstallOutputDevice(otPrinter, nullptr);
        if (item.LastOnSheet && !layer.PrintAborted) jobs.EndSheet();
        ++printed;
    }

    s.PrintWindowRect = saved;
    layer.OutputOffsetX = 0;
    layer.OutputOffsetY = 0;
    return printed;
}

// ---- Bitmap

bool CreateOutputBitmap()
{
    FreeOutputBitmap();
    const TOutputLayerState &layer = OutputLayer();
    const TRealRect &w = EventSettingsBuf.PrintWindowRect;
    // Pixels = millimetres / (mm per pixel / zoom): 200 mm at 150 dpi and zoom 1 give 1181.
    const double width = (w.Right - w.Left) / (layer.BitmapMMPerPixelX / layer.PrintZoom);
    const double height = (w.Top - w.Bottom) / (layer.BitmapMMPerPixelY / layer.PrintZoom);
    // A picture the image cannot hold (or none at all) is what a failed creation was.
    if (!(width >= 0.5 && height >= 0.5) || width > 1e6 || height > 1e6) return false;
    auto bitmap = std::make_unique<TOutputBitmap>();
    bitmap->Image = QImage(RoundEven(width), RoundEven(height), QImage::Format_RGB32);
    if (bitmap->Image.isNull()) return false;
    bitmap->Image.fill(Qt::white);
    bitmap->Painter = std::make_unique<QPainter>();
    // The painter keeps the image's address. The structure lives on the heap, so handing over its
    // pointer later does not move the image.
    if (!bitmap->Painter->begin(&bitmap->Image)) return false;
    QFont font(QStringLiteral("Arial"));
    // Qt accepts only point sizes above zero.
    font.setPointSize(std::max(1, RoundEven(EventSettingsBuf.CourseFontHeight)));
    bitmap->Painter->setFont(font);
    bitmap->Device = std::make_unique<TPainterDevice>(bitmap->Painter.get());
    outputBitmap = std::move(bitmap);
    return true;
}

const QImage *OutputBitmap()
{
    // The image stays owned here; the pointer is valid until the bitmap is freed or a new one is
    // created.
    return outputBitmap ? &outputBitmap->Image : nullptr;
}

void FreeOutputBitmap()
{
    if (!outputBitmap) return;
    // Another device may be installed by now; only this bitmap's own is removed, before it is
    // destroyed.
    if (OutputLayer().Devices[otBmp] == outputBitmap->Device.get())
        InstallOutputDevice(otBmp, nullptr);
    if (outputBitmap->Painter->isActive()) outputBitmap->Painter->end();
    outputBitmap.reset();
}

QString ItemBitmapFileName(const QString &itemName)
{
    // An item's name is event data; it names a file in the data folder and nothing else.
    QString name = itemName;
    // "A/B" becomes "A_B.BMP", and the name ".." becomes "__.BMP".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name == QLatin1String(".") || name == QLatin1String("..")) name.fill(QLatin1Char('_'));
    return DirWithSlash(GetDataFolder()) + name + QStringLiteral(".BMP");
}

bool PrintItemToBitmap(
    const TPrintItem &item, const TDrawPrintItem &draw, const QString &fileName, int dpi)
{
    TItemOutput output(otBmp);
    if (!output.Started()) return false;
    TOutputLayerState &layer = OutputLayer();
    setZoom(item.Zoom);
    if (item.FirstOnSheet) {
        // The bitmap's scale is the chosen resolution, whatever printer there is.
        const int resolution = dpi > 0 ? dpi : 150;
        // Must be set before the bitmap is created, which takes its pixel size from this scale.
        // Later items draw at the first item's scale.
        layer.BitmapMMPerPixelX = layer.BitmapMMPerPixelY = 25.4 / resolution;
        bool made = CreateOutputBitmap();
        if (made) InstallOutputDevice(otBmp, outputBitmap->Device.get());
        if (!made || !BeginOutput(0)) {
            FreeOutputBitmap();
            errorBox(cannotCreateBitmap(), item.Name);
            return false;
        }
    } else if (!outputBitmap) {
        // The first item failed and has already told the user, so the rest end without another
        // message.
        return false;
    } else {
        InstallOutputDevice(otBmp, outputBitmap->Device.get());
    }

    setCourseStyle();
    copyTemplate(outputBitmap->Device.get(), item, layer.BitmapMMPerPixelX, layer.BitmapMMPerPixelY,
        cannotExportBitmap());
    // The template copy leaves the pen as it was; the course is drawn over the template.
    if (draw) draw();
    InstallOutputDevice(otBmp, nullptr);
    // Nothing is on disk yet; the bitmap waits for the next item.
    if (!item.LastOnSheet) return true;

    // Painting has to be finished before the image is saved.
    outputBitmap->Painter->end();
    WholeFile bitmap(fileName);
    const bool saved = bitmap.open() && outputBitmap->Image.save(&bitmap, "BMP") && bitmap.finish();
    FreeOutputBitmap();
    bool ok = saved;
    if (saved) {
        try {
            // Works on the finished file by name, so it comes after the save. The fallback of 150
            // must match the one used for the scale above.
            SetBmpDpi(fileName, dpi > 0 ? dpi : 150);
        } catch (const EInOutError &) {
            ok = false;
        }
    }
    // A bitmap that never reached its file must not pass for an exported one.
    if (!ok) errorBox(cannotExportBitmap(), item.Name);
    return ok;
}
