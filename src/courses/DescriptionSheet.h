#pragma once
// Drawing of IOF control-description sheets in millimetres. A sheet is a table of boxes w wide
// and h high: eight columns A to H between nine vertical lines, thick at 1, 4, 7 and 9. Each
// line owns a slot of its width left of the column it opens, so the sheet is 8.55 w to its
// right line and 8.65 w wide with it; big codes move the A/B line 0.2 w to the left.
//
// TDescrSheetPainter draws the rows of a TPikRows (DescriptionRows.h) on any surface that maps
// millimetres to device pixels: the paged sheet view and its printout, and the map, where
// DrawDescriptionsOnMap puts the work course's sheet at a device point. Everything is drawn in
// DefaultSymbolColor, symbols in their own colours when the event asks for coloured symbols.

#include "courses/DescriptionRows.h"
#include "courses/SymbolFiles.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;
struct TControlRecord;

// What a description view holds: the kind of sheet it lays out.
enum TDescrSheetKind : int {
    dsGroup = 0,
    dsAllControls = 1,
    dsCourse = 2,
    dsClass = 3,
    dsClassesOnPages = 4,
    dsTeams = 5,
    dsPrintList = 9,
    dsOnMap = 110,
};
// The kind the next description view lays out; -1 at program start.
extern int DescrSheetKind;

// ---- Geometry (mm)

// 0.2 with the event's big-codes option, else 0.
double BigCodesFactor();
// Boundary k (1..9) of a sheet of box width w with big-codes factor g; with `start` the first
// mm inside column k, past the slot of its left line. 0 for any other k.
double ColumnX(int k, int start, double w, double g);
// 2 for the thick lines 1, 4, 7 and 9, else 1.
int LineKindAt(int k);
// "TRKN " and the program version / 100, rounded.
QString SheetMark();
// The event's course colour when the descriptions take it, else black.
QColor DefaultSymbolColor();

// Event name for descriptions with the weekday, date, year, place and stage the event asks for.
QString DescEventHeaderText();

// The course title row: title, length and climb texts, and whether the course has several legs
// (the length then sits one column further right).
struct TCourseTitleTexts
{
    QString Title;
    QString Length;
    QString Climb;
    bool SeveralLegs = false;
};
// For the class (or, for teamNo -1, the course) named `name`. A course of several legs loads
// the work course of the team or course to name it; the work course and the part number are
// put back afterwards, so whoever drew the sheet still finds the one it loaded.
TCourseTitleTexts CourseTitleTexts(const QString &name, int teamNo, int leg);

// The symbols of a finish-route row: column k, code, offset in mm from the column's drawing
// start (from its boundary when FromBoundary).
struct TRouteSymbol
{
    int Column = 0;
    QString Code;
    double Offset = -1;
    bool FromBoundary = false;
};
QList<TRouteSymbol> FinishRouteSymbols(int routeType);
// Route types 7 and 8 show no length.
bool FinishRouteShowsLength(int routeType);
// The route length rounded to 5 m, as written.
QString FinishRouteLengthText(const QString &length);

// Source column and row (1..48) of output pixel i or j of a symbol W x H pixels large. The first
// columns of a symbol 96 pixels wide or more, and the last rows of one 96 pixels high or more,
// would fall outside the bitmap; they repeat its edge.
int SymbolSourceColumn(int i, int outWidth);
int SymbolSourceRow(int j, int outHeight);
// The symbol scaled to W x H pixels: set pixels in `colour`, the rest transparent.
QImage ScaledSymbolImage(const TSymbolBitmap &bitmap, int outWidth, int outHeight, QColor colour);

// The character of the symbol font that draws a code, from PIKT_DEF.CFG (columns 1 to 6 the
// code, from column 8 the number); -1 when the map has no line for it or its number is no
// character of 16 bits.
int PiktoFontChar(const QString &code, const QStringList &mapLines);

// A control's textual description laid out in its row (columns C to H, 5.7 w wide): one line at
// font h / 1.5 when it is narrower than 5.7 w; else two lines at h / 2, split at the last space
// whose text before it fits, the second line without the text's last character (generated
// descriptions end with a space); else one line at h / 4.
struct TControlTextLayout
{
    QStringList Lines; // 1 or 2
    double FontHeight = 0; // mm
    QList<double> LineY; // mm below the row's top
};
// `width` gives a text's width in mm at a font height in mm.
TControlTextLayout LayoutControlText(const QString &text, double w, double h,
    const std::function<double(const QString &, double)> &width);

// The control's own "use text" flag (byte 157 of its record).
bool ControlUsesText(const TControlRecord &control);

// ---- Drawing

// Maps sheet millimetres (x across, y down) to device pixels of a canvas.
class TDescrSurface
{
public:
    virtual ~TDescrSurface() = default;
    virtual QPainter *DescrCanvas() const = 0;
    virtual int DescrX(double x) const = 0;
    virtual int DescrY(double y) const = 0;
    virtual double DescrMMPerPixelX() const = 0;
    virtual double DescrMMPerPixelY() const = 0;
};

class TDescrSheetPainter
{
public:
    explicit TDescrSheetPainter(TDescrSurface &surface) : surface(surface) { }

    // Box, text height and big-codes factor; SetLineWidths after changing W or H.
    double W = 6;
    double H = 6;
    double T = 3.9;
    double G = 0;
    double P = 0.6; // thick horizontal lines and slots
    double Q = 0.3; // thin ones
    double VP = 0.6; // thick vertical lines
    double VQ = 0.3; // thin ones
    QColor Colour = Qt::black;
    QString FontName = QStringLiteral("Arial");
    QString Mark; // the sheet mark of the event header

    // Paged rows: R to a page whose text is `PageTextHeight` high; sheets across start at
    // LeftOffset. In MapMode every row lies at (r - 1) h below the y given to DrawRows.
    bool MapMode = false;
    int RowsPerPage = 1;
    double PageTextHeight = 0;
    double LeftOffset = 0;

    void SetLineWidths();
    // Sets box, T, G, the line widths and the colour from the event settings.
    void TakeEventSettings();
    double ColumnX(int k, int start) const;

    // Rows first..last (clamped to the rows there are); nothing when last < first.
    void DrawRows(const TPikRows &rows, int first, int last, double y, double x);
    void DrawRow(const TPikRows &rows, int r, double y, double x);
    void DrawControlRow(int n, const QString &sequence, int marks, int asText, bool textAllowed,
        bool colourFlag, double y, double x);
    void DrawTextRow(const QString &text, bool sideLines, double y, double x);
    void DrawEventHeaderRow(double y, double x);
    void DrawCourseTitleRow(const QString &title, int teamNo, int leg, double y, double x);
    void DrawFinishRouteRow(int routeType, const QString &length, double y, double x);
    // The symbol filling 0.9 of the box whose top-left corner is at (x, y).
    void DrawSymbolBitmap(const TSymbolBitmap &bitmap, QColor colour, double x, double y);

    // The top-left corner of cell c of row r on the paged sheet.
    double PagedRowY(int r) const;
    double PagedCellX(int c) const;

private:
    struct TRowState
    {
        int Marks = 0;
        bool ColourFlag = false;
    };
    void drawCellText(const QString &text, int k, bool numberStyle, bool bold, double y, double x);
    void drawCellSymbol(const QString &code, int k, double y, double x);
    void drawDimensionPair(const QString &a, const QString &b, bool stroke, double y, double x);
    void drawControlText(const QString &text, double y, double x);
    void verticalLine(int k, double y, double x);
    void horizontalLine(double x0, double x1, double y, double width);
    void clearRow(double y, double x);
    void textOut(const QString &text, double x, double y);
    // Text in the band [top, top + band] (mm), whatever the font's ascent and descent are.
    void textOutCentred(const QString &text, double x, double top, double band);
    // A text clipped to its cell (mm): a text too long for its cell is cut at the cell's edge
    // instead of running into the next one, or into the row above or below. It is centred in the
    // band [top, top + band] as textOutCentred places it; with no band, its top is at `top` as
    // textOut places it.
    void textOutInCell(const QString &text, double x, double top, double band, const QRectF &cell);
    // The cell from `left` to `right` (mm) of the row at y.
    QRectF rowCell(double left, double right, double y) const;
    // A text row whose text is cut at `right` (mm).
    void drawTextRowUpTo(const QString &text, bool sideLines, double y, double x, double right);
    void setFont(double heightMM, bool bold = false);
    double textWidth(const QString &text) const;
    double textWidthAt(const QString &text, double heightMM) const;
    int penPixels(double widthMM) const;

    TDescrSurface &surface;
    TRowState row;
    double fontHeight = 3.9;
    bool fontBold = false;
    bool routeRow = false; // big codes count as 0 while a finish-route row is drawn
};

// Draws rows first..last (0: the first; 0 or past the end: the last) of the sheet of the loaded
// work course (with the current part) on a canvas, the sheet's top-left corner at device pixel
// (x, y): a first row from 2 on lands in the second row slot. mmPerPixel are the device's
// millimetres per pixel at zoom 1. The canvas's pen, brush and font are kept.
void DrawDescriptionsOnMap(QPainter *canvas, int x, int y, double zoom, double mmPerPixelX,
    double mmPerPixelY, int firstRow, int lastRow);
