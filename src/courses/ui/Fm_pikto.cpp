/*
 * Lays out IOF description sheets as numbered rows on a paged, zoomable view and opens the window
 * that shows them. Opening a window stores the sheet kind in a global, which the view copies
 * during its set-up; it then fills its row list for that kind. Painting afterwards only turns page
 * and area limits into row numbers. Rows count from 1 and run on from page to page, with the same
 * number allotted to each page.
 */
#include "courses/ui/Fm_pikto.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <cmath>

namespace {

// Clamps before the cast, because converting a double outside the range of int is undefined; the
// fraction is dropped towards zero.
int truncInt(double x)
{
    return int(std::trunc(qBound(-1e9, x, 1e9)));
}

constexpr double SheetPitchInBoxes = 8.65 * 1.1;

} // namespace

// ---- TViewPikto

TViewPikto::TViewPikto(QWidget *owner) : TViewControl(owner), Sheet(*this) { }

double TViewPikto::DescrMMPerPixelX() const
{
    return MMPerPixX;
}

double TViewPikto::DescrMMPerPixelY() const
{
    return MMPerPixY;
}

void TViewPikto::SetZoom(double zoom)
{
    TViewControl::SetZoom(zoom);
    Sheet.SetLineWidths();
}

void TViewPikto::Init()
{
    Sheet.Mark = SheetMark();
    Kind = DescrSheetKind;
    Sheet.W = 6;
    Sheet.H = 6;
    Sheet.T = 0.65 * Sheet.W;
    Sheet.G = BigCodesFactor();
    Sheet.Colour = DefaultSymbolColor();
    Sheet.FontName = QStringLiteral("Arial");
    Sheet.SetLineWidths();
    Pen = QPen(Sheet.Colour, qMax(1, int(std::nearbyint(2 * Zoom))), Qt::SolidLine);
}

void TViewPikto::DrawRows(const TPikRows &rows, int first, int last, double y, double x)
{
    Sheet.DrawRows(rows, first, last, y, x);
}

// ---- TViewPiktoRep

void TViewPiktoRep::Init()
{
    TViewPikto::Init();
    DriveScrollBars = true;
    PageFrames = true;
    Rows.Clear();
    // Comes after the base Init(), which sets default box sizes, and before SetSheetLayout(),
    // which is given W and H.
    Sheet.TakeEventSettings();
    SetSheetLayout(Rows, TextW, TextH, Sheet.W, Sheet.H);
    Sheet.RowsPerPage = qMax(1, Rows.RowsPerPage);
    Sheet.PageTextHeight = TextH;

    switch (Kind) {
    case dsGroup:
        // Tested before asking, so no choice is requested for a layout that does not fit; the rows
        // then stay empty.
        if (!SheetLayoutFits(Rows)) break;
        if (AskGroupNumber(
                LangText("Piktogramy skupiny kontrol", "IOF desc. for group of controls"))
            >= 0)
            AddGroupSheet(Rows, SelGroup, 1, 1);
        break;
    case dsAllControls:
        AddAllControlsSheet(Rows);
        break;
    case dsCourse:
        if (!SheetLayoutFits(Rows)) break;
        if (SelectCourseDlg(LangText("Piktogramy trati", "IOF descriptions for course")))
            AddChosenCourseSheet(Rows);
        break;
    case dsClass:
        if (!SheetLayoutFits(Rows)) break;
        if (SelectClassDlg(LangText("Piktogramy kategorie", "IOF descriptions for class")))
            AddChosenClassSheet(Rows);
        break;
    case dsClassesOnPages:
        PlaceClassesOnPages(Rows);
        break;
    case dsTeams:
        PlaceTeamsOnPages(Rows);
        break;
    case dsPrintList:
        PlaceDescriptionsOnPages(Rows, Items, OneForClass);
        break;
    default:
        break;
    }
}

void TViewPiktoRep::SetZoom(double zoom)
{
    TViewPikto::SetZoom(zoom);
    // Centres the sheets: with a text width of 190 and one sheet of 6 mm boxes, (190 - 9.515 * 6)
    // / 2 = 66.455.
    Sheet.LeftOffset = (TextW - SheetPitchInBoxes * Sheet.W * Rows.SheetsAcross) / 2;
}

int TViewPiktoRep::GetNumPages()
{
    // A box taller than the page still gets a page per row rather than a division by zero;
    // no rows at all are one empty page.
    const int R = qMax(1, Rows.RowsPerPage);
    // With 12 rows a page, 24 rows give 23 / 12 + 1 = 2 pages and 25 give 3.
    return qMax(1, (Rows.RowCount() - 1) / R + 1);
}

int TViewPiktoRep::FirstPaintedRow(int firstPage, double y0, int outerFirst) const
{
    const int R = qMax(1, Rows.RowsPerPage);
    // Counted from the top of the page, since rows need not fill it: with pages 270 high, boxes of
    // 6 and 44 rows a page, y0 = 282 on page 2 gives 2 + 44 + 1 = 47, its third row.
    const int row = truncInt((y0 - (firstPage - 1) * TextH) / Sheet.H) + (firstPage - 1) * R + 1;
    return qMax(row, (outerFirst - 1) * R + 1);
}

int TViewPiktoRep::LastPaintedRow(int lastPage, double y1, int outerLast) const
{
    const int R = qMax(1, Rows.RowsPerPage);
    const int row = truncInt((y1 - (lastPage - 1) * TextH) / Sheet.H) + (lastPage - 1) * R + 1;
    // A row that y1 cuts through is included; the result stops at the last row of page outerLast.
    return qMin(row, outerLast * R);
}

void TViewPiktoRep::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
    double y1, int outerFirst, int outerLast)
{
    Q_UNUSED(x0);
    Q_UNUSED(x1);
    if (Sheet.H <= 0 || Sheet.W <= 0) return;
    DrawRows(Rows, FirstPaintedRow(firstPage, y0, outerFirst),
        LastPaintedRow(lastPage, y1, outerLast), 0, 0);
}

// ---- TbtExportBmp

TbtExportBmp::TbtExportBmp(Tfm_view *window) : TViewButton(window, 0)
{
    setText(QStringLiteral("Export BMP"));
    setToolTip(LangText("Export do BMP souboru", "Export to BMP file"));
}

void TbtExportBmp::ButtonClick()
{
    TViewControl *view = Window->View();
    if (!view) return;
    Window->Busy = true;
    try {
        // Busy is reset on both paths, as an exception would otherwise leave it set.
        view->PrintViewer(2, false);
    } catch (...) {
        Window->Busy = false;
        throw;
    }
    Window->Busy = false;
}

// ---- Tfm_pikto

Tfm_pikto::Tfm_pikto(QWidget *owner, const QStringList &items, bool oneForClass) : Tfm_view(owner)
{
    setObjectName(QStringLiteral("fm_pikto"));
    setWindowTitle(LangText("Popisy", "Descriptions"));
    btExportBmp = new TbtExportBmp(this);
    btExportBmp->setGeometry(160, 0, 70, BandHeight);
    ViewRepo = new TViewPiktoRep(this);
    ViewRepo->Items = items;
    ViewRepo->OneForClass = oneForClass;
    // Items and OneForClass are set by now because Init() reads them for the print list.
    ViewRepo->CreateView(true);
    ViewRepo->SetTitle(ReportHeaderText());
    SetView(ViewRepo);
}

Tfm_pikto *ShowDescriptionSheets(int kind, const QStringList &items, bool oneForClass)
{
    // Set before the window is built, since Init() copies the kind from this global.
    DescrSheetKind = kind;
    QWidget *owner = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            owner = top;
            break;
        }
    }
    auto *window = new Tfm_pikto(owner, items, oneForClass);
    window->show();
    window->raise();
    return window;
}
