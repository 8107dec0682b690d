/*
 * Lays a document out in millimetres as a column of pages and draws it on the screen, on a printer
 * or into bitmaps through one set of drawing calls. A descendant supplies the page count and the
 * body; the view adds header, footer and scrolling. Before drawing, a paint event or a print run
 * sets Target, the canvas and the mm scales, which the conversions then read, so drawing calls
 * have an effect only inside such a run. SetZoom is the central step: it derives scale, scroll
 * ranges and font size, and is called again with the same zoom after a resize or a print run. The
 * window passes button clicks and bar movements to the view it was given.
 */
#include "common/ui/View_con.h"

#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/SystemDialogs.h"
#include "platform/FileCase.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <cmath>

namespace {

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double x)
{
    // Whatever a zoom or a page makes of a value, it stays a pixel count that fits.
    return int(std::nearbyint(qBound(-1e9, x, 1e9)));
}

// Cuts toward zero, which the page counting relies on: for y = 0 the value (0 - 0.01) / pitch
// gives 0, the first page, where rounding down would give -1.
int Trunc(double x)
{
    return int(std::trunc(qBound(-1e9, x, 1e9)));
}

// Zoom buttons double or halve; beyond these the pixel counts of a page stop making sense.
constexpr double MinZoom = 1.0 / 16;
// Both limits are powers of two, so doubling from 1 lands exactly on 16 after four steps. A
// further step is cut back to the same zoom in SetZoom, where the factor then is 1.
constexpr double MaxZoom = 16;

// One hook shared by all views. As a static inside the function it is constructed on the first
// call, so it can be set at any time.
TViewControl::TPrintDialog &printDialog()
{
    static TViewControl::TPrintDialog dialog;
    return dialog;
}

// An empty hook means the ordinary system dialog.
bool showPrintDialog(QPrinter &printer, int &from, int &to)
{
    if (printDialog()) return printDialog()(printer, from, to);
    return ChoosePrinterAndPages(printer, from, to);
}

// The "view" messages of an impossible position: shown once, later only a beep.
bool positionErrorShown = false;

// Action 3 draws a printer. The rest draw a magnifier with a horizontal bar, which action 1
// crosses with a vertical one to make a plus.
QIcon buttonGlyph(int action)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.6));
    if (action == 3) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(QRectF(2.5, 8.5, 15, 7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13.5, 9, 4));
    } else {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        if (action == 1) p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
    }
    return QIcon(pixmap);
}

} // namespace

// ---- TViewControl

TViewControl::TViewControl(QWidget *owner)
    : QWidget(owner)
{
    // Qt does not clear the widget before a paint event, so paintEvent has to cover the whole area
    // itself. With ClearBackground off, that duty falls on the descendant's drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TViewControl::SetPrintDialog(TPrintDialog dialog)
{
    // An empty function brings the system dialog back.
    printDialog() = std::move(dialog);
}

// The order matters. The widget size and the printer's page come first, as the column and the base
// pixels are derived from them. Init runs before the base pixels are taken, so margins it changes
// still count, and before SetZoom, which already asks for GetNumPages().
void TViewControl::CreateView(bool fit)
{
    if (fit && parentWidget()) {
        const QWidget *owner = parentWidget();
        setGeometry(1, Tfm_view::BandHeight, qMax(1, owner->width() - Tfm_view::BarSize),
            qMax(1, owner->height() - Tfm_view::BandHeight - Tfm_view::BarSize));
    }
    Zoom = 1.0;
    PaintedZoom = 0;
    Target = 1;
    GetpPrinterParms();
    HeaderH = 20;
    FooterH = 7;
    MarginL = ReportMargins.Left;
    MarginR = ReportMargins.Right;
    // A page too small for its margins still gets a column to draw in.
    TextW = qMax(1.0, PageWidthMM - MarginL - MarginR - 6);
    // A 210 x 297 mm page with side margins of 10 mm gets a column of 184 x 254 mm and, with
    // header and footer, a pitch of 281 mm.
    TextH = qMax(1.0, PageHeightMM - 20 - 7 - 16);
    Pen = QPen(Qt::black, Round(qMax(1.0, Zoom * 2)), Qt::SolidLine);
    ViewFontName = TitleFontName;
    Font = QFont(ViewFontName);
    FontHeight = 12;
    Font.setPixelSize(FontHeight);
    // With no canvas the drawing calls in Init draw nothing, and TextWidth measures for the widget
    // instead.
    DrawCanvas = nullptr;
    Init();
    const double across = TextW + MarginL + MarginR;
    // At zoom 1 the page with its side margins spans the widget: 1020 pixels for 204 mm leave 1020
    // * 184 / 204 = 920 pixels for a column of 184 mm.
    BasePixW = qMax(1, Round(width() * TextW / across));
    BasePixH = qMax(1, Round(BasePixW / (TextW / across) * PagePitch() / across));
    SetZoom(Zoom);
    show();
}

// Refreshes the page size and the dot size only; TextW and TextH stay, so a call from a print run
// keeps the layout made in CreateView. At 300 dpi a dot is 25.4 / 300 = 0.0847 mm.
void TViewControl::GetpPrinterParms()
{
    WriteLog(QStringLiteral("View_Con.GetpPrinterParms"), 2);
    GetpPrinterSizeMM(PageWidthMM, PageHeightMM);
    const TPrinterPage page = GetpPrinterPage();
    MMPerDotX = 25.4 / page.DpiX;
    MMPerDotY = 25.4 / page.DpiY;
}

// Only the first bar splits: "A|B|C" gives the title "A" and the subtitle "B|C".
void TViewControl::SetTitle(const QString &text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    Title = bar < 0 ? text : text.left(bar);
    Subtitle = bar < 0 ? QString() : text.mid(bar + 1);
    update();
}

// TextW and TextH are left as they are. Called from Init, the zero margins still enter the base
// pixels and the first zoom, which are computed after it. LayoutPage draws neither header nor
// footer at height 0.
void TViewControl::ClearMargins()
{
    HeaderH = 0;
    FooterH = 0;
    MarginL = 0;
    MarginR = 0;
}

// Pages count from 1. With a text height of 254, y = 253.9 is on page 1 and y = 254 already on
// page 2, while MMToY draws that same 254 at the foot of page 1.
int TViewControl::PageOfY(double y) const
{
    return Trunc(y / TextH) + 1;
}

// Header and footer have no inner y of their own, so they collapse onto the nearest text edge.
// With header 20, text 254 and footer 7, outer 310 is 29 mm into page 2 and gives 29 + 254 - 20 =
// 263; outer 300, in the header of page 2, and outer 275, in the footer of page 1, both give 254.
double TViewControl::VnejsiToVnitrni(double y)
{
    // The page is counted 0.01 mm early: the first 0.01 mm of a page's header then falls in the
    // page above, where it is the next page's text top, not an impossible value.
    constexpr double countedEarly = 0.01;
    const double pitch = PagePitch();
    // The page index counts from 0, and `a` is the distance from that page's top. Counting early
    // lets `a` exceed the pitch by up to 0.01, which the footer test below allows for.
    const int b = Trunc((y - countedEarly) / pitch);
    const double a = y - pitch * b;
    if (a <= HeaderH) return b * TextH;
    if (a <= HeaderH + TextH) return a + b * TextH - HeaderH;
    if (a <= pitch + countedEarly) return (b + 1) * TextH;
    if (!positionErrorShown) {
        positionErrorShown = true;
        MyMessageDlg(QString(), QStringLiteral(" in TViewControl.Paint VnejsiToVnitrni"), mtError,
            mbOK, 0);
    } else {
        QApplication::beep();
    }
    return 0;
}

// A call with the current zoom is meaningful: the factor is 1, so font and position keep their
// values while ranges and steps are computed anew for the present widget size and page count.
void TViewControl::SetZoom(double zoom)
{
    const double z = qBound(MinZoom, zoom, MaxZoom);
    const double factor = z / Zoom;
    FontHeight = Round(FontHeight * factor);
    Font.setPixelSize(qMax(1, FontHeight));
    MMPerPixX = TextW / qMax(1, Round(z * BasePixW));
    MMPerPixY = TextH / qMax(1, Round(z * BasePixH));
    // The range is the laid-out size less the window, or 0 when everything fits. A width of 204 mm
    // at 0.1 mm per pixel is 2040 pixels, so a window of 1020 can scroll by 1020. The mm-per-pixel
    // values must therefore be set first.
    Horz.Max = Round(qMax(0.0, (MarginL + TextW + MarginR) / MMPerPixX - width()));
    Vert.Max = Round(qMax(0.0, GetNumPages() * PagePitch() / MMPerPixY - height()));
    Horz.SmallStep = qMax(1, Round(0.05 * width()));
    Vert.SmallStep = qMax(1, Round(0.05 * height()));
    // A large step of nine tenths keeps a tenth of the old view in sight.
    Horz.LargeStep = qMax(1, Round(0.9 * width()));
    Vert.LargeStep = qMax(1, Round(0.9 * height()));
    // The position grows with the zoom so that the same place stays at the window's edge, then is
    // cut to the new range.
    Horz.Pos = qBound(0, Round(Horz.Pos * factor), Horz.Max);
    Vert.Pos = qBound(0, Round(Vert.Pos * factor), Vert.Max);
    // Horz and Vert are kept whether or not there are bars; the bars follow only when
    // DriveScrollBars is set.
    if (DriveScrollBars) UpdateScrollBars();
    Zoom = z;
    update();
}

void TViewControl::UpdateScrollBars()
{
    // A horizontal range of 45000 gives 1.5 + 0.5 = 2, so the bar runs to 22500 and each of its
    // units stands for two pixels. A range of 0 still gives a divisor of 1.
    Horz.Divisor = qMax(1, Round(Horz.Max / 30000.0 + 0.5));
    Vert.Divisor = qMax(1, Round(qMin(Vert.Max / 30000.0, 1.0) + 0.5));
    const auto apply = [](QScrollBar *bar, const TScrollState &s) {
        if (!bar) return;
        // Without the blocker setRange and setValue would report back through
        // TViewScrollBar::Change, scroll the view in the middle of the update and round Pos to a
        // multiple of the divisor.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, s.Max / s.Divisor);
        bar->setSingleStep(qMax(1, s.SmallStep / s.Divisor));
        bar->setPageStep(qMax(1, s.LargeStep / s.Divisor));
        bar->setValue(s.Pos / s.Divisor);
    };
    apply(HorzBar, Horz);
    apply(VertBar, Vert);
}

// `position` is in bar units and becomes pixels through the divisor. QWidget::scroll shifts what
// is already drawn and requests a paint for the uncovered strip only, so paintEvent has little to
// redraw.
void TViewControl::ScrollToX(int position)
{
    if (MarkPartialRepaint) PartialRepaint = true;
    const int target = position * Horz.Divisor;
    scroll(Horz.Pos - target, 0);
    Horz.Pos = target;
}

// With divisor 2, a move from pixel 100 to bar position 60 aims at pixel 120: the picture shifts
// up by 20 and a strip of 20 rows at the bottom is painted.
void TViewControl::ScrollToY(int position)
{
    if (MarkPartialRepaint) PartialRepaint = true;
    const int target = position * Vert.Divisor;
    scroll(0, Vert.Pos - target);
    Vert.Pos = target;
}

// On the screen the scroll position is taken off. In print the result is counted in dots from the
// page's left edge: x = 0 with a margin of 10 mm at 300 dpi is dot 118.
int TViewControl::MMToX(double x) const
{
    if (Target == 1) return Round((x + MarginL) / MMPerPixX) - Horz.Pos;
    return Round((x + MarginL) / MMPerDotX);
}

// `b` is the page index, counted 0.01 mm early so that a y exactly on a page's end stays at its
// foot. With header 20, text 254 and footer 7, y = 260 lies at 20 + 260 + 27 = 307 mm down the
// screen's pages, and in print at 260 + 20 - 254 = 26 mm on its own sheet.
int TViewControl::MMToY(double y) const
{
    const int b = Trunc((y - 0.01) / TextH);
    if (Target == 1)
        return Round((HeaderH + y + b * (HeaderH + FooterH)) / MMPerPixY) - Vert.Pos;
    return Round((y + HeaderH - b * TextH) / MMPerDotY);
}

// The pen position is kept in canvas pixels, so it holds only for lines drawn at the same scale,
// scroll position and target.
void TViewControl::MoveToMM(double x, double y)
{
    LastPenX = MMToX(x);
    LastPenY = MMToY(y);
    LastPage = PageOfY(y);
}

// The pen moves on even without a canvas. Both ends belong on one page: in print each is folded
// into its own page, so with the figures at MMToY a line from y = 250 to 260 would run from 270 mm
// back up to 26 mm.
void TViewControl::LineToMM(double x, double y)
{
    const int nx = MMToX(x);
    const int ny = MMToY(y);
    if (DrawCanvas) {
        DrawCanvas->setPen(Pen);
        DrawCanvas->drawLine(LastPenX, LastPenY, nx, ny);
    }
    LastPenX = nx;
    LastPenY = ny;
    LastPage = PageOfY(y);
}

// The inside is filled with the canvas brush, white at the start of a paint or print, so the
// rectangle covers what lies below it unless the brush is changed.
void TViewControl::RectangleMM(double x1, double y1, double x2, double y2)
{
    if (!DrawCanvas) return;
    DrawCanvas->setPen(Pen);
    DrawCanvas->drawRect(QRect(QPoint(MMToX(x1), MMToY(y1)), QPoint(MMToX(x2), MMToY(y2))));
}

// No outline; the colour is the brush set through Canvas(). Both corners are included: pixels 10
// to 20 cover 11 columns, so boxes sharing an edge overlap by one pixel.
void TViewControl::FillRectMM(double x1, double y1, double x2, double y2)
{
    if (!DrawCanvas) return;
    DrawCanvas->fillRect(QRect(QPoint(MMToX(x1), MMToY(y1)), QPoint(MMToX(x2), MMToY(y2))),
        DrawCanvas->brush());
}

// The two points are the corners of the enclosing box, and the inside is filled as for a
// rectangle.
void TViewControl::EllipseMM(double x1, double y1, double x2, double y2)
{
    if (!DrawCanvas) return;
    DrawCanvas->setPen(Pen);
    DrawCanvas->drawEllipse(QRect(QPoint(MMToX(x1), MMToY(y1)), QPoint(MMToX(x2), MMToY(y2))));
}

// FontHeight decides the size and overwrites what Font holds. Qt accepts only pixel sizes above 0,
// while a small text at a low zoom can come out as 0.
void TViewControl::ApplyFont()
{
    Font.setPixelSize(qMax(1, FontHeight));
    if (DrawCanvas) DrawCanvas->setFont(Font);
}

// `y` is the top of the line, but QPainter places text by its baseline, hence the ascent. Text is
// black whatever Pen is, and Pen is put back for the lines that follow.
void TViewControl::TextOutMM(const QString &text, double x, double y)
{
    if (!DrawCanvas) return;
    ApplyFont();
    DrawCanvas->setPen(QPen(Qt::black));
    DrawCanvas->drawText(MMToX(x), MMToY(y) + DrawCanvas->fontMetrics().ascent(), text);
    DrawCanvas->setPen(Pen);
}

// The height stays in force for later texts.
void TViewControl::TextOutSizedMM(const QString &text, double x, double y, double height)
{
    SetFontHeightMM(height);
    TextOutMM(text, x, y);
}

void TViewControl::SetPenWidthMM(double width)
{
    Pen.setWidth(Round(width / MMPerPixX));
    if (DrawCanvas) DrawCanvas->setPen(Pen);
}

// Cut rather than rounded, so the font is not larger than asked: 7 mm at 0.3 mm per pixel gives 23
// pixels.
void TViewControl::SetFontHeightMM(double height)
{
    FontHeight = Trunc(height / MMPerPixY);
    ApplyFont();
}

// Measures for the device being drawn on, as metrics may differ between screen and printer. The
// font is copied because FontHeight can be newer than the size stored in Font.
int TViewControl::TextWidth(const QString &text) const
{
    QFont font = Font;
    font.setPixelSize(qMax(1, FontHeight));
    if (DrawCanvas && DrawCanvas->device())
        return QFontMetrics(font, DrawCanvas->device()).horizontalAdvance(text);
    return QFontMetrics(font, const_cast<TViewControl *>(this)).horizontalAdvance(text);
}

void TViewControl::paintEvent(QPaintEvent *event)
{
    // A print run borrows the scales and the canvas; a paint event arriving meanwhile would draw
    // with the wrong ones.
    if (!PaintEnabled) return;
    QPainter painter(this);
    if (ClearBackground) painter.fillRect(event->rect(), Qt::white);
    painter.setBrush(Qt::white);
    Target = 1;
    DrawCanvas = &painter;
    ApplyFont();
    painter.setPen(Pen);

    VisibleX0 = Horz.Pos * MMPerPixX - MarginL;
    VisibleX1 = (Horz.Pos + width()) * MMPerPixX - MarginL;
    // The Visible values describe the whole window, whereas the strip computed below may be only a
    // part of it.
    VisibleY0 = VnejsiToVnitrni(Vert.Pos * MMPerPixY);
    VisibleY1 = VnejsiToVnitrni((Vert.Pos + height()) * MMPerPixY);

    // Only the strip Qt asks for (after a scroll, the part that came into view) is drawn.
    const double outerY0 = (Vert.Pos + event->rect().top()) * MMPerPixY;
    // QRect::bottom() is the last row itself, so 1 is added to reach the strip's lower edge.
    const double outerY1 = (Vert.Pos + event->rect().bottom() + 1) * MMPerPixY;
    const double innerY0 = VnejsiToVnitrni(outerY0);
    const double innerY1 = VnejsiToVnitrni(outerY1);
    Horz.LastPos = Horz.Pos;
    Vert.LastPos = Vert.Pos;
    PartialRepaint = false;

    const double pitch = PagePitch();
    // The 0.01 keeps a strip that ends exactly on a page's end from counting the next page: 253.99
    // / 254 gives page 1. These page numbers are not limited to GetNumPages(), so a window
    // reaching below the last page can pass a higher one.
    PaintRectMM(Trunc((innerY0 - 0.01) / TextH) + 1, Trunc((innerY1 - 0.01) / TextH) + 1,
        VisibleX0, innerY0, VisibleX1, innerY1, Trunc((outerY0 - 0.01) / pitch) + 1,
        Trunc((outerY1 - 0.01) / pitch) + 1);
    // Headers and footers are drawn after the body and so lie over anything that spills out of it.
    // The limit leaves the area below the last page empty.
    const int lastPage = qMin(Trunc(outerY1 / pitch) + 1, GetNumPages());
    for (int page = Trunc(outerY0 / pitch) + 1; page <= lastPage; ++page) {
        PageFrame(page);
        LayoutPage(1, page);
        LayoutPage(2, page);
    }
    PaintedZoom = Zoom;
    // The painter is local to this call, so the pointer must not outlive it.
    DrawCanvas = nullptr;
}

// The wheel over the page acts as if turned over the vertical bar, whose change of value then
// scrolls the view.
void TViewControl::wheelEvent(QWheelEvent *event)
{
    if (VertBar)
        QCoreApplication::sendEvent(VertBar, event);
    else
        QWidget::wheelEvent(event);
}

void TViewControl::PageFrame(int page)
{
    if (Target != 1 || !PageFrames || !PageFrameOption) return;
    WriteLog(QStringLiteral("TViewControl.PageFrame KamTisk=") + QString::number(Target), 3);
    const QPen saved = Pen;
    Pen = QPen(Qt::red, 1);
    // The inset of 0.025 is larger than the 0.01 of MMToY; without it the upper edge would be
    // placed at the foot of the page before.
    const double top = (page - 1) * TextH + 0.025;
    const double bottom = page * TextH - 0.025;
    MoveToMM(0.025, top);
    LineToMM(TextW - 0.025, top);
    LineToMM(TextW - 0.025, bottom);
    LineToMM(0.025, bottom);
    LineToMM(0.025, top);
    Pen = saved;
    if (DrawCanvas) DrawCanvas->setPen(Pen);
}

// `x` counts from the edge of the page, so no margin is added, unlike in MMToX.
int TViewControl::OuterX(double x) const
{
    if (Target == 1) return Round((x - Horz.Pos * MMPerPixX) / MMPerPixX);
    return Round(x / MMPerDotX);
}

// `y` counts from the top of the given page. In print each page is a sheet of its own, so the page
// number plays no part.
int TViewControl::OuterY(double y, int page) const
{
    if (Target == 1)
        return Round((y + PagePitch() * (page - 1) - Vert.Pos * MMPerPixY) / MMPerPixY);
    return Round(y / MMPerDotY);
}

// TextWidth counts canvas pixels, which are dots in print, so the factor depends on the target.
double TViewControl::TextWidthMM(const QString &text) const
{
    return TextWidth(text) * (Target == 1 ? MMPerPixX : MMPerDotX);
}

void TViewControl::setOuterFontMM(double height)
{
    SetFontHeightMM(height);
    QFont font = Font;
    font.setPixelSize(qMax(1, FontHeight));
    const QFontMetricsF metrics(font);
    const double line = metrics.ascent() + metrics.descent();
    if (line <= FontHeight) return;
    // Shrinks the font in the ratio of wanted to actual line height: 24 pixels with a line of 28
    // become 24 * 24 / 28 = 20.
    FontHeight = qMax(1, int(FontHeight * double(FontHeight) / line));
    ApplyFont();
}

// The font is set even when the text is empty or there is no canvas.
void TViewControl::OuterText(const QString &text, double x, double y, double height, int page)
{
    setOuterFontMM(height);
    if (!DrawCanvas || text.isEmpty()) return;
    DrawCanvas->setPen(QPen(Qt::black));
    DrawCanvas->drawText(
        OuterX(x), OuterY(y, page) + DrawCanvas->fontMetrics().ascent(), text);
}

// The date stamp and the screen's page border are drawn for either kind, so they appear even when
// only the header or only the footer is on.
void TViewControl::LayoutPage(int kind, int page)
{
    if (!DrawCanvas) return;
    if (kind == 1 && (!HeaderOn || HeaderH <= 0)) return;
    if (kind == 2 && (!FooterOn || FooterH <= 0)) return;
    const QFont savedFont = Font;
    const int savedHeight = FontHeight;
    const QPen savedPen = Pen;
    Font = QFont(ViewFontName);
    Font.setPixelSize(qMax(1, FontHeight));

    const double H = HeaderH;
    const double across = MarginL + TextW + MarginR;
    const double footerY = H + TextH + 2;
    if (kind == 1) {
        // The font must be set before TextWidthMM measures the title, as the arguments of
        // OuterText are evaluated before it sets the font itself. With a header of 20 mm the title
        // starts at min(3.9, 2) = 2 and ends at 9, above the subtitle at 10.
        setOuterFontMM(7);
        // The title's line ends a millimetre above the date and place line, so descenders and
        // accents of the two never meet.
        const double titleTop = qMax(0.0, qMin((H - 7) * 0.3, H - 10 - 7 - 1));
        OuterText(Title, (across - TextWidthMM(Title)) / 2, titleTop, 7, page);
        OuterText(Subtitle, 1.15 * H, H - 10, 4, page);
        const QString caption = window()->windowTitle().toUpper();
        setOuterFontMM(4);
        OuterText(caption, (across - TextWidthMM(caption)) / 2, H - 6, 4, page);

        SetFontHeightMM(H / 6);
        SetPenWidthMM(0.5);
        DrawCanvas->setPen(QPen(Qt::black, Pen.width()));
        DrawCanvas->drawLine(
            OuterX(2), OuterY(H - 1, page), OuterX(across - 2), OuterY(H - 1, page));
        // This line under the body is part of kind 1, so it goes when the header is switched off.
        DrawCanvas->drawLine(OuterX(2), OuterY(H + TextH + 1, page), OuterX(across - 2),
            OuterY(H + TextH + 1, page));

        // If no image can be read the corner stays empty. Otherwise it is stretched to a square,
        // 14 mm wide for a header of 20.
        const QString picture = ResolveNoCase(GetImagesFolder() + QStringLiteral("/EVENT.BMP"));
        const QImage image(picture);
        if (!image.isNull())
            DrawCanvas->drawImage(QRect(QPoint(OuterX(3), OuterY(3, page)),
                                      QPoint(OuterX(H - 3), OuterY(H - 3, page))),
                image);
    } else if (!TrknConfig.WWWResults.isEmpty()) {
        OuterText(LangText("Výsledky na", "Results at") + QStringLiteral(" http://")
                + TrknConfig.WWWResults,
            8, footerY, 3, page);
    }

    QString stamp = DateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral("  ");
    if (GetNumPages() > 1)
        stamp += LangText("Strana", "Page") + QStringLiteral(": ") + QString::number(page);
    setOuterFontMM(3);
    // The factor 1.2 leaves a fifth of the text's width free at the right: a stamp of 50 mm on 204
    // mm starts at 144 and ends at 194.
    OuterText(stamp, across - 1.2 * TextWidthMM(stamp), footerY, 3, page);
    if (Target == 1) {
        DrawCanvas->setPen(QPen(Qt::blue, 1));
        // The white brush set for painting would otherwise fill this rectangle and wipe out the
        // page just drawn.
        DrawCanvas->setBrush(Qt::NoBrush);
        DrawCanvas->drawRect(QRect(QPoint(OuterX(0.025), OuterY(0.025, page)),
            QPoint(OuterX(across - 0.025), OuterY(PagePitch() - 0.025, page))));
        DrawCanvas->setBrush(Qt::white);
    }

    // The body of the next page may rely on the font and pen it left, so the header's and footer's
    // choices must not leak into it.
    Font = savedFont;
    FontHeight = savedHeight;
    Pen = savedPen;
    ApplyFont();
    DrawCanvas->setPen(Pen);
}

void TViewControl::PrintPage(int page)
{
    // The inset of 0.01 keeps the range inside one page: for page 2 with a text height of 254 it
    // is 254.01 to 507.99.
    PaintRectMM(page, page, 0.01, (page - 1) * TextH + 0.01, TextW - 0.01, page * TextH - 0.01,
        page, page);
    LayoutPage(1, page);
    LayoutPage(2, page);
}

namespace {

// The view's screen state, kept over a print run.
struct TScreenState
{
    double Zoom;
    QFont Font;
    int FontHeight;
    QPen Pen;
};

} // namespace

QImage TViewControl::RenderPage(int page)
{
    const TPrinterPage dots = GetpPrinterPage();
    QImage image(dots.PageWidth, dots.PageHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setDotsPerMeterX(Round(dots.DpiX / 0.0254));
    image.setDotsPerMeterY(Round(dots.DpiY / 0.0254));

    const bool painting = PaintEnabled;
    PaintEnabled = false;
    GetpPrinterParms();
    const TScreenState screen {Zoom, Font, FontHeight, Pen};
    // Starts from the same font size whatever the zoom on the screen, so the output does not
    // depend on it.
    SetZoom(1);
    const TScreenState atOne {Zoom, Font, FontHeight, Pen};
    {
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        MMPerDotX = 25.4 / dots.DpiX;
        MMPerDotY = 25.4 / dots.DpiY;
        // Pen width and font height are converted through MMPerPix in print too, so for the run
        // these hold the size of a page dot instead of a screen pixel.
        MMPerPixX = (TextW + MarginL + MarginR) / dots.PageWidth;
        MMPerPixY = PagePitch() / dots.PageHeight;
        Target = 2;
        DrawCanvas = &painter;
        Font = atOne.Font;
        FontHeight = atOne.FontHeight;
        ApplyFont();
        PrintPage(page);
        DrawCanvas = nullptr;
        Target = 1;
    }
    // The page left its font in dots. The zoom 1 values must be back before SetZoom scales them:
    // 12 pixels at zoom 1 then become 24 at zoom 2. SetZoom also restores the MMPerPix values
    // overwritten above.
    Font = atOne.Font;
    FontHeight = atOne.FontHeight;
    Pen = atOne.Pen;
    SetZoom(screen.Zoom);
    PaintEnabled = painting;
    return image;
}

// The page range can be narrowed only in the print dialog; a bitmap export covers all pages.
// Cancelling returns before any screen state is touched.
bool TViewControl::PrintViewer(int kind, bool withDialog)
{
    const int pages = GetNumPages();
    int from = 1;
    int to = pages;
    QPrinter printer(QPrinter::HighResolution);
    QString fileName;
    if (kind == 1) {
        ApplyChosenPrinter(printer);
        if (withDialog && !showPrintDialog(printer, from, to)) return false;
    } else {
        if (!ExecuteFileDialog(LangText("Export BMP", "Export BMP"), fileName,
                QStringLiteral("*.bmp|*.bmp"), true, GetExportFolder()))
            return false;
    }
    // An end before the start is raised to it: 5 to 3 prints page 5 alone.
    from = qBound(1, from, pages);
    to = qBound(from, to, pages);

    update();
    WriteLog(QStringLiteral("TViewControl.PrintViewer Start print Typ=") + QString::number(kind), 3);
    bool done = true;
    if (kind == 2) {
        // One bitmap per page: pages drawn over each other on one bitmap help nobody.
        QString stem = fileName;
        // "list.bmp" with three pages gives "list-1.bmp" to "list-3.bmp". The names are complete
        // before the first write, so the question about overwriting comes while nothing has
        // changed yet.
        if (stem.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) stem.chop(4);
        QStringList names;
        for (int page = from; page <= to; ++page)
            names << (from == to ? fileName
                                 : stem + QLatin1Char('-') + QString::number(page)
                        + QStringLiteral(".bmp"));
        // The dialog asked about the name chosen; the page files are asked about here.
        if (from != to) {
            for (const QString &name : std::as_const(names)) {
                if (QFile::exists(name)) {
                    if (!ConfirmOverwrite(name)) return false;
                    // One yes covers the whole set, as the question is asked for the first
                    // existing file only.
                    break;
                }
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (int page = from; page <= to && done; ++page) {
            const QString &name = names.at(page - from);
            WholeFile bitmap(name);
            // The steps depend on each other and stop at the first that fails. The loop then ends
            // too, and pages written before stay on disk.
            if (!bitmap.open() || !RenderPage(page).save(&bitmap, "BMP") || !bitmap.finish()) {
                done = false;
                MyMessageDlg(QString(),
                    LangText("Soubor %s nelze vytvořit", "File %s cannot be created")
                        .replace(QStringLiteral("%s"), name),
                    mtError, mbOK, 0);
            }
        }
        QApplication::restoreOverrideCursor();
        return done;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    PaintEnabled = false;
    GetpPrinterParms();
    const TScreenState screen {Zoom, Font, FontHeight, Pen};
    SetZoom(1);
    const TScreenState atOne {Zoom, Font, FontHeight, Pen};
    {
        WriteLog(QStringLiteral("TViewControl.PrintViewer Before printer.BeginDoc"), 3);
        QPainter painter;
        if (!painter.begin(&printer)) {
            done = false;
        } else {
            WriteLog(QStringLiteral("TViewControl.PrintViewer Printer.BeginDoc"), 3);
            painter.setBrush(Qt::white);
            MMPerDotX = 25.4 / qMax(1, printer.logicalDpiX());
            MMPerDotY = 25.4 / qMax(1, printer.logicalDpiY());
            // As in RenderPage, pen and font sizes are converted by these, now in printer dots;
            // qMax guards the division against a size of 0.
            MMPerPixX = (TextW + MarginL + MarginR) / qMax(1, printer.width());
            MMPerPixY = PagePitch() / qMax(1, printer.height());
            Target = 2;
            DrawCanvas = &painter;
            ApplyFont();
            for (int page = from; page <= to && done; ++page) {
                PrintPage(page);
                // A new sheet is asked for only between pages, so no blank one follows the last.
                if (page < to && !printer.newPage()) done = false;
            }
            DrawCanvas = nullptr;
            Target = 1;
            // end() stands first so that it runs even after a failed page; the other way round &&
            // would skip it.
            done = painter.end() && done;
            WriteLog(QStringLiteral("TViewControl.PrintViewer Printer.EndDoc"), 3);
        }
    }
    Font = atOne.Font;
    FontHeight = atOne.FontHeight;
    Pen = atOne.Pen;
    SetZoom(screen.Zoom);
    PaintEnabled = true;
    QApplication::restoreOverrideCursor();
    // Paint events that came during the run drew nothing, so the view is painted again now.
    update();
    if (!done) {
        WriteLog(QStringLiteral("TViewControl.PrintViewer: the printer refused the job"), 1);
        MyMessageDlg(QString(), LangText("Tisk se nepodařil", "Printing failed"), mtError, mbOK, 0);
    }
    return done;
}

// ---- TViewButton

TViewButton::TViewButton(Tfm_view *window, int action)
    : QToolButton(window)
    , Window(window)
    , Action(action)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    setAutoRaise(true);
    if (action >= 1 && action <= 3) {
        setIcon(buttonGlyph(action));
        setIconSize(QSize(20, 20));
    }
    // The lambda calls the virtual ButtonClick, so a descendant's override is reached as well.
    connect(this, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

void TViewButton::ButtonClick()
{
    TViewControl *view = Window->View();
    if (!view) return;
    switch (Action) {
    case 1:
    case 2:
        // A zoom changes the whole picture, so scrolling during it must not mark the repaint as
        // partial.
        view->MarkPartialRepaint = false;
        view->SetZoom(Action == 1 ? view->Zoom * 2 : view->Zoom / 2);
        view->MarkPartialRepaint = true;
        view->update();
        break;
    case 3:
        Window->Busy = true;
        try {
            view->PrintViewer(1, true);
        } catch (...) {
            // Without this reset an exception would leave the window asking its question at every
            // close.
            Window->Busy = false;
            throw;
        }
        Window->Busy = false;
        break;
    default:
        break;
    }
}

// ---- TViewScrollBar

TViewScrollBar::TViewScrollBar(Qt::Orientation orientation, Tfm_view *window)
    : QScrollBar(orientation, window)
    , Window(window)
{
    // A dragged thumb reports its position when it is released.
    setTracking(false);
    connect(this, &QScrollBar::valueChanged, this, [this] { Change(); });
}

// The bars exist before SetView names a view; until then their changes are ignored.
void TViewScrollBar::Change()
{
    TViewControl *view = Window->View();
    if (!view) return;
    if (orientation() == Qt::Vertical)
        view->ScrollToY(value());
    else
        view->ScrollToX(value());
}

// ---- Tfm_view

Tfm_view::Tfm_view(QWidget *owner)
    : TKBXForm(owner)
{
    // Over the other windows, unless they all live inside the main one.
    if (!StartupOptions.MDIForms) setWindowFlag(Qt::WindowStaysOnTopHint);
    // The window deletes itself when closed, so it has to be created with `new`, and pointers to
    // it end with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QRect area;
    if (owner) {
        const QWidget *main = owner->window();
        area = QRect(main->geometry().topLeft(), main->size());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        area = QRect(0, 0, 800, 600);
    }
    // An area of 800 x 600 at the origin gives a window at y = 71 with a height of 600 - 52 - 71 =
    // 477.
    setGeometry(area.left(), area.top() + 71, area.width(), qMax(200, area.height() - 52 - 71));

    ToolPanel = new QWidget(this);
    HorzBar = new TViewScrollBar(Qt::Horizontal, this);
    VertBar = new TViewScrollBar(Qt::Vertical, this);
    struct
    {
        TViewButton **Button;
        int Left;
        int Action;
        QString Hint;
    } buttons[] = {{&btZoomIn, 20, 1, LangText("Zvětšit", "Zoom in")},
        {&btZoomOut, 60, 2, LangText("Zmenšit", "Zoom out")},
        {&btPrint, 110, 3, LangText("Tisk", "Print")}};
    for (const auto &b : buttons) {
        *b.Button = new TViewButton(this, b.Action);
        (*b.Button)->setGeometry(b.Left, 0, 30, BandHeight);
        (*b.Button)->setToolTip(b.Hint);
    }
    PlaceControls();
    VertBar->setFocus();
    FormCreate();
}

// The bars are handed over before SetZoom, which fills them. A null view only detaches; the former
// view is not deleted here.
void Tfm_view::SetView(TViewControl *view)
{
    ViewControl = view;
    if (!view) return;
    view->HorzBar = HorzBar;
    view->VertBar = VertBar;
    PlaceControls();
    view->SetZoom(view->Zoom);
}

void Tfm_view::PlaceControls()
{
    const int w = width();
    const int h = height();
    ToolPanel->setGeometry(0, 0, w, BandHeight);
    // The panel and the buttons are siblings in the same place, so the panel goes to the back to
    // leave the buttons visible and clickable.
    ToolPanel->lower();
    HorzBar->setGeometry(0, h - BarSize, qMax(0, w - BarSize), BarSize);
    VertBar->setGeometry(w - BarSize, BandHeight, BarSize, qMax(0, h - BandHeight - BarSize));
    // A window of 800 x 600 gives the view 782 x 550 pixels at (1, 33). The lower limits keep
    // sizes valid in a tiny window.
    if (ViewControl)
        ViewControl->setGeometry(
            1, BandHeight, qMax(1, w - BarSize - 1), qMax(1, h - BandHeight - BarSize));
}

void Tfm_view::resizeEvent(QResizeEvent *event)
{
    TKBXForm::resizeEvent(event);
    PlaceControls();
    // The page keeps its scale, as the base pixels date from CreateView; only the scroll ranges,
    // steps and positions adapt to the new size.
    if (ViewControl) ViewControl->SetZoom(ViewControl->Zoom);
}

void Tfm_view::closeEvent(QCloseEvent *event)
{
    // The question comes up only while Busy is set, and any answer but yes keeps the window open.
    if (Busy
        && MyMessageDlg(QString(),
               LangText("V okně probíhá úloha. Její ukončení může způsobit nestabilitu systému. "
                        "Zavřít?",
                   "Any job in window is being processed. Finishing it can cause system "
                   "unstability. Close?"),
               mtWarning, mbYesNo, 0)
            != mrYes) {
        event->ignore();
        return;
    }
    TKBXForm::closeEvent(event);
}
