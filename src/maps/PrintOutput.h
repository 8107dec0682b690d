#pragma once
// Printed maps on a printer and in a BMP file: the two devices' scale, the scanned template
// copied under the course, and a print window that is larger than the printer's page tiled
// onto several sheets that overlap.
//
// The print loop calls PrintItemOnPrinter or PrintItemToBitmap once per item with a function
// that draws the item through the output layer. The printer itself is behind TPrintSheetJobs,
// which the ui implements with the platform's printer; the functions here only decide which
// sheets there are, where each one lies on the map and when a job starts and ends.

#include "common/SubUtil.h"
#include "maps/OutputLayer.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <climits>
#include <functional>

class TBMPViewState;

// ---- The map template under the print window

// The map window's template as printing sees it: the picture, its millimetres per pixel and
// its bottom-left corner on the sheet.
struct TPrintTemplate
{
    QImage Picture;
    double MmPerPixel = 25.4 / 150;
    double CornerX = 0;
    double CornerY = 0;
};

// Where the map window's template is found; the app installs the view it shows. Without a
// source, or while the source gives nullptr, no template is printed.
using TPrintTemplateSource = std::function<const TBMPViewState *()>;
void SetPrintTemplateSource(TPrintTemplateSource source);
// The template of the map window placed at the current stage's map corner; false when the
// window holds no picture.
bool CurrentPrintTemplate(TPrintTemplate &picture);

// The part of the template under `window` in picture pixels and where it goes in device
// units (`ux`, `uy` mm per device unit at PrintZoom 1, the offsets of the output layer
// added). False when the template covers no part of the window: nothing is copied then.
bool ComputeTemplateBlit(const TRealRect &window, double ux, double uy,
    const TPrintTemplate &picture, QRect &source, QRect &target);

// ---- Device scales

// PrinterMMPerDotX and Y of the output layer from the current printer's resolution.
void ReadPrinterResolution();

// ---- Sheet tiling

// The sheets printed of a tiled print window: columns and rows counted from 1, and the
// sheet numbers ((row - 1) x columns + column) let through. The defaults print them all.
struct TSheetRange
{
    int ColumnFrom = 1;
    int ColumnTo = INT_MAX;
    int RowFrom = 1;
    int RowTo = INT_MAX;
    int SheetFrom = 1;
    int SheetTo = INT_MAX;
};

// One printed sheet: the part of the print window it shows (the whole window with one sheet)
// and the output layer's offsets that centre the tiled window on the pages.
struct TPrintSheet
{
    int Number = 1;
    int Column = 1;
    int Row = 1;
    TRealRect Window;
    double OffsetX = 0;
    double OffsetY = 0;
};

// The sheets of `window` printed on `columns` x `rows` pages of pageWidth x pageHeight map mm
// that overlap by overlapX and overlapY map mm, row by row, those outside `range` left out.
QList<TPrintSheet> TileSheets(const TRealRect &window, int columns, int rows, double pageWidth,
    double pageHeight, double overlapX, double overlapY, const TSheetRange &range = {});

// The event's horizontal and vertical sheet overlaps, millimetres on paper (0..200).
int SheetOverlapX();
int SheetOverlapY();
void SetSheetOverlaps(int x, int y);

// ---- Printing one item

// The printer as the sheet loop drives it. A sheet opens before its first item is drawn and
// closes after its last; on a printer each sheet is a print job of its own, into a PDF file
// each sheet a page of one document.
class TPrintSheetJobs
{
public:
    virtual ~TPrintSheetJobs() = default;
    // Starts a sheet; false when the printer cannot start.
    virtual bool BeginSheet(const QString &itemName) = 0;
    // The device that draws on the open sheet (kept by the jobs object); nullptr when none
    // is open.
    virtual TOutputDevice *Device() = 0;
    virtual void EndSheet() = 0;
};

// What the print loop tells of one item.
struct TPrintItem
{
    QString Name;
    // Map scale / print scale.
    double Zoom = 1.0;
    // The scanned template goes under the course.
    bool PrintTemplate = false;
    // With all items on one sheet, only the first opens the sheet (and gets the template) and
    // only the last closes it; an item of its own is both.
    bool FirstOnSheet = true;
    bool LastOnSheet = true;
};

// Draws the item through the output layer onto the prepared device.
using TDrawPrintItem = std::function<void()>;

// The printer branch: the item on `columns` x `rows` sheets of the print window with the
// event's overlaps, the sheets of `range` only. The map window paints nothing meanwhile; the
// print window and the layer's offsets are as before afterwards. Counts the sheets printed.
int PrintItemOnPrinter(TPrintSheetJobs &jobs, const TPrintItem &item, const TDrawPrintItem &draw,
    int columns, int rows, const TSheetRange &range = {});

// The bitmap branch: the first item creates the output bitmap of the print window at `dpi`,
// every item is drawn into it, the last saves it as `fileName` with that resolution. False
// when the bitmap cannot be made or saved (the user has been told).
bool PrintItemToBitmap(
    const TPrintItem &item, const TDrawPrintItem &draw, const QString &fileName, int dpi);

// The name of one item's BMP when several items are exported one per file: in the data
// folder, after the item.
QString ItemBitmapFileName(const QString &itemName);

// Creates the output bitmap for the print window at BitmapMMPerPixelX/Y and PrintZoom; false
// when it cannot be made (too large, or the window has no size).
bool CreateOutputBitmap();
// The output bitmap while an export runs; nullptr otherwise.
const QImage *OutputBitmap();
void FreeOutputBitmap();
