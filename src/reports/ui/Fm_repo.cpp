/*
 * Lays out report lines as pages of a character grid, paints them, and exports them from two
 * buttons. TReportWindowOnScreen receives a report, creates a Tfm_repo and fills its view through
 * LoadLines, which settles the line width and the lines per page before paginating. Painting and
 * page counting then rely on those two values. Depending on the mode the window is shown, or
 * printed from and deleted at once. ExportReport works from the view's lines, or from the
 * untouched ExportLines when the report is a file export.
 */
#include "reports/ui/Fm_repo.h"

#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "reports/ReportSink.h"
#include "reports/ReportView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <cmath>

namespace {

// One class serves both buttons; Kind selects the format. Busy is set for the whole export and
// cleared on an exception too, which is then passed on, so a failure can't leave the window marked
// busy.
class TbtExport : public TViewButton
{
public:
    TbtExport(Tfm_repo *window, int kind)
        : TViewButton(window, 0)
        , Repo(window)
        , Kind(kind)
    {
    }
    void ButtonClick() override
    {
        Window->Busy = true;
        try {
            ExportReport(Repo->Repo(), Kind, Window->windowTitle());
        } catch (...) {
            Window->Busy = false;
            throw;
        }
        Window->Busy = false;
    }

private:
    Tfm_repo *Repo;
    int Kind;
};

int roundHalfEven(double x)
{
    // Under the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. The bounds keep the result within the range of int.
    return int(std::nearbyint(qBound(-1e9, x, 1e9)));
}

} // namespace

// ---- TViewRepo

void TViewRepo::Init()
{
    DriveScrollBars = true;
    PageFrames = true;
    Lines.clear();
    // A report that names no width is shown at the usual 80 columns.
    CharsPerLine = ReportLineWidth > 0 ? ReportLineWidth : 80;
    // The row height follows from the width of one character cell. With TextW 160 and 80 columns a
    // cell is 2 mm and a row about 3.04 mm, so a TextH of 240 holds 78 rows. LinesPerPage never
    // falls below one.
    LineHeightMM = TextW / CharsPerLine * 1.625 * 1.1 * 0.85;
    LinesPerPage = qMax(1, int(std::trunc(TextH / LineHeightMM)));
    Font = QFont(TextFontName);
    Font.setStyleHint(QFont::TypeWriter);
}

int TViewRepo::GetNumPages()
{
    return ReportPageCount(int(Lines.size()), LinesPerPage);
}

void TViewRepo::LoadLines(const QStringList &lines, const QString &title)
{
    Lines = lines;
    // A line longer than the width the report named would run over the page frame: the page
    // is laid out for the longest one.
    int longest = 0;
    for (const QString &line : lines) {
        QString text;
        // Only the text without its mark counts, and trailing blanks are dropped, so padding
        // doesn't make the page wider.
        ReportLineMark(line, &text);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        longest = qMax(longest, int(text.size()));
    }
    // The layout only ever gets wider here. If the longest line has 100 characters at TextW 160,
    // the row height drops to about 2.43 mm and a TextH of 240 takes 98 rows. This must precede
    // the pagination, which depends on LinesPerPage.
    if (longest > CharsPerLine) {
        CharsPerLine = longest;
        LineHeightMM = TextW / CharsPerLine * 1.625 * 1.1 * 0.85;
        LinesPerPage = qMax(1, int(std::trunc(TextH / LineHeightMM)));
    }
    PaginateReportLines(Lines, LinesPerPage);
    SetZoom(Zoom);
    SetTitle(title);
}

void TViewRepo::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
    double y1, int outerFirst, int outerLast)
{
    Q_UNUSED(firstPage);
    Q_UNUSED(lastPage);
    Q_UNUSED(x0);
    Q_UNUSED(x1);
    Q_UNUSED(outerFirst);
    Q_UNUSED(outerLast);
    if (!Canvas()) return;
    // Attributes left in the font would distort the measuring below, so it is done with the plain
    // font.
    Font.setBold(false);
    Font.setItalic(false);
    Font.setUnderline(false);

    // The largest font whose line of CharsPerLine + 1 cells still fits the text width.
    const double columnPixels = TextW / MMPerPixX;
    const QString probe(CharsPerLine + 1, QLatin1Char('M'));
    const int widthO = qMax(1, TextWidth(QStringLiteral("O")));
    // A first estimate by proportion: the current height divided by the width of an O, times the
    // pixels available per column. The loop then tries heights from half to one and a half times
    // this estimate.
    const int start = qMax(1, roundHalfEven(std::abs(FontHeight) / double(widthO)
                                  * (columnPixels / CharsPerLine)));
    FontHeight = start;
    int best = start;
    int bestGap = TextWidth(probe);
    for (int k = qMax(1, roundHalfEven(0.5 * start)); k <= roundHalfEven(1.5 * start); ++k) {
        FontHeight = k;
        const int gap = roundHalfEven(columnPixels - TextWidth(probe));
        // A candidate must leave some space free, and the one leaving the least wins.
        if (gap > 0 && gap < bestGap) {
            best = k;
            bestGap = gap;
        }
    }
    FontHeight = best;
    ApplyFont();
    // The space left over is shared among the columns, so the grid fills the text width. The
    // result is in millimetres, like the coordinates below.
    const double cell = (TextWidth(QStringLiteral("M")) + double(bestGap) / CharsPerLine) * MMPerPixX;

    const int count = int(Lines.size());
    // Only the vertical range picks what is painted: the pages it touches are drawn whole.
    for (int page = PageOfY(y0); page <= PageOfY(y1); ++page) {
        for (int row = 1; row <= LinesPerPage; ++row) {
            const int n = (page - 1) * LinesPerPage + row;
            if (n < 1 || n > count) continue;
            QString text;
            const TReportMark mark = ReportLineMark(Lines.at(n - 1), &text);
            Font.setBold(mark == mkBold);
            Font.setItalic(mark == mkItalic);
            Font.setUnderline(mark == mkUnderline);
            double y = (page - 1) * TextH + (row - 1) * LineHeightMM;
            // The first row of a page falls exactly on the border with the page before; the small
            // shift puts it clearly inside its own page.
            if (y - std::trunc(y / TextH) * TextH == 0) y += 0.01;
            // Each character is placed on its own, so columns stay aligned even where bold or
            // italic glyphs differ in width.
            for (qsizetype k = 0; k < text.size(); ++k)
                TextOutMM(QString(text.at(k)), k * cell + 2, y + 0.1);
        }
    }
    Font.setBold(false);
    Font.setItalic(false);
    Font.setUnderline(false);
}

// ---- Tfm_repo

Tfm_repo::Tfm_repo(QWidget *owner)
    : Tfm_view(owner)
{
    setObjectName(QStringLiteral("fm_repo"));
    // The report window stays on top even among the children of the main window.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    btExport = new TbtExport(this, ekText);
    btExport->setText(QStringLiteral("Export TXT"));
    btExport->setGeometry(160, 0, qMax(60, btExport->sizeHint().width()), BandHeight);
    btExport->setToolTip(LangText("Export do TXT souboru", "Export to TXT file"));
    btExportHtm = new TbtExport(this, ekHtml);
    btExportHtm->setText(QStringLiteral("Export HTM"));
    // right() is the last pixel inside the first button, so adding 11 leaves a gap of 10 pixels.
    btExportHtm->setGeometry(btExport->geometry().right() + 11, 0,
        qMax(60, btExportHtm->sizeHint().width()), BandHeight);
    btExportHtm->setToolTip(LangText("Export do HTM souboru", "Export to HTM file"));
    ViewRepo = new TViewRepo(this);
    ViewRepo->CreateView(true);
    SetView(ViewRepo);
}

bool ExportReport(TViewRepo *view, int kind, const QString &caption)
{
    // A file export is no list: its window offers no HTML page of it.
    if (!view || (view->FileExport && kind == ekHtml)) return false;
    // Any kind other than ekHtml is exported as text.
    const TReportExportKind exportKind = kind == ekHtml ? ekHtml : ekText;
    QString fileName;
    if (!ExecuteFileDialog(LangText("Export do", "Export to"), fileName,
            exportKind == ekHtml ? QStringLiteral("Htm files |*.HTM")
                                 : QStringLiteral("Text files |*.TXT"),
            true, GetExportFolder()))
        return false;
    // An export is a file of its own format: a heading or a page would break it.
    const QStringList lines = view->FileExport
        ? view->ExportLines
        : ReportExportLines(
            view->Lines, view->CharsPerLine, caption, view->Title, exportKind, ReportClockNow());
    if (!WriteReportExport(fileName, lines)) {
        MyMessageDlg(QString(),
            LangText("Soubor %s se nepodařilo zapsat celý", "File %s could not be written whole")
                .replace(QStringLiteral("%s"), fileName),
            mtError, mbOK, 0);
        return false;
    }
    return true;
}

namespace {

class TReportWindowOnScreen : public TReportWindowUi
{
public:
    void ShowReport(const TReportLines &lines, const QString &caption, const QString &title,
        bool print) override
    {
        show(lines, caption, title, print, false);
    }
    void ShowExport(const TReportLines &lines, const QString &caption, const QString &title,
        bool print) override
    {
        show(lines, caption, title, print, true);
    }

private:
    void show(const TReportLines &lines, const QString &caption, const QString &title, bool print,
        bool fileExport)
    {
        // Takes the first visible main window as the owner; without one the report window has
        // none.
        QWidget *owner = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
                owner = top;
                break;
            }
        }
        auto *window = new Tfm_repo(owner);
        window->setWindowTitle(caption);
        window->Repo()->FileExport = fileExport;
        window->btExportHtm->setVisible(!fileExport);
        // ExportLines gets the lines as they came, since LoadLines paginates its own copy for
        // display.
        if (fileExport) window->Repo()->ExportLines = lines;
        window->Repo()->LoadLines(lines, title);
        if (print) {
            // In print mode the window is never shown; it exists only to lay out and print the
            // pages.
            window->Repo()->PrintViewer(1, false);
            delete window;
            return;
        }
        window->show();
        window->raise();
    }
};

} // namespace

void InstallReportWindow()
{
    // Being static, the object outlives this call, which is needed because the sink is given its
    // address.
    static TReportWindowOnScreen window;
    SetReportWindowUi(&window);
}
