#pragma once
// The paged view: a document described in millimetres, laid out as printer pages with a
// header above and a footer below, shown at a zoom with scrolling, printed on the program's
// printer or drawn into bitmap files.
//
// A descendant draws the body of its pages as one continuous column ("inner" y runs down the
// text of page 1, then of page 2, ...) through the millimetre calls below; they draw on the
// current canvas, which is the screen while painting and the printer's or a bitmap's page
// while printing, so one drawing code serves all three. The page size comes from the
// printer's page (GetpPrinterSizeMM), the side margins from the settings.
//
// Construction has two steps, as the descendant's Init must run inside it: `new` the view,
// then CreateView().

#include "common/ui/KBXForms.h"

#include <QtGui/QFont>
#include <QtGui/QPen>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <functional>

class QImage;
class QPainter;
class QPrinter;
class Tfm_view;

class TViewControl : public QWidget
{
    Q_OBJECT
public:
    explicit TViewControl(QWidget *owner);

    // With `fit` the owner is a Tfm_view and the view fills it between its button band and
    // scroll bars. Then the page geometry, Init, and the first zoom.
    void CreateView(bool fit);

    virtual void SetZoom(double zoom);
    virtual void Init() = 0;
    virtual int GetNumPages() = 0;
    // Draws the part of the body inside x0..x1, y0..y1 (mm, inner y) of the inner pages
    // firstPage..lastPage (outer pages outerFirst..outerLast).
    virtual void PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
        double y1, int outerFirst, int outerLast)
        = 0;

    void GetpPrinterParms();
    // "title|subtitle"; without "|" all of it is the title.
    void SetTitle(const QString &text);
    // Sheets that fill the page: no header, footer or side margins.
    void ClearMargins();
    int PageOfY(double y) const;
    double PagePitch() const { return HeaderH + TextH + FooterH; }
    // Outer y (down the laid-out pages) to inner y (down the text column).
    double VnejsiToVnitrni(double y);

    // ---- Drawing for descendants: mm, horizontal coordinate first.
    int MMToX(double x) const;
    int MMToY(double y) const;
    void MoveToMM(double x, double y);
    void LineToMM(double x, double y);
    void RectangleMM(double x1, double y1, double x2, double y2);
    void FillRectMM(double x1, double y1, double x2, double y2);
    void EllipseMM(double x1, double y1, double x2, double y2);
    void TextOutMM(const QString &text, double x, double y);
    void TextOutSizedMM(const QString &text, double x, double y, double height);
    void SetPenWidthMM(double width);
    void SetFontHeightMM(double height);
    // The width of a text in the current font on the current canvas, in canvas pixels.
    int TextWidth(const QString &text) const;
    // The same in mm.
    double TextWidthMM(const QString &text) const;
    QPainter *Canvas() const { return DrawCanvas; }

    // kind 1 prints on the program's printer (with the print dialog and its page range when
    // asked), kind 2 writes bitmap files: one page keeps the chosen name, more pages write
    // "<name>-<page>.bmp" each. False when cancelled or nothing could be written.
    bool PrintViewer(int kind, bool withDialog);
    // One page as the printer would get it, on a bitmap of the printer's page.
    QImage RenderPage(int page);

    void UpdateScrollBars();
    void ScrollToX(int position);
    void ScrollToY(int position);
    void PageFrame(int page);
    void LayoutPage(int kind, int page);

    // The owner's bars; set by Tfm_view.
    QScrollBar *HorzBar = nullptr;
    QScrollBar *VertBar = nullptr;

    // ---- Geometry (mm unless said otherwise)
    double PageWidthMM = 0;
    double PageHeightMM = 0;
    double MMPerDotX = 25.4 / 300;
    double MMPerDotY = 25.4 / 300;
    double HeaderH = 20;
    double FooterH = 7;
    double MarginL = 10;
    double MarginR = 10;
    double TextW = 0;
    double TextH = 0;
    double Zoom = 1.0;
    double PaintedZoom = 0;
    int BasePixW = 0;
    int BasePixH = 0;
    double MMPerPixX = 1;
    double MMPerPixY = 1;

    // 1 screen, 2 print.
    int Target = 1;

    // ---- Scrolling, in pixels; the bars get them divided to stay below 30000.
    struct TScrollState
    {
        int Max = 0;
        int Pos = 0;
        int SmallStep = 1;
        int LargeStep = 1;
        int LastPos = 0;
        int Divisor = 1;
    };
    TScrollState Horz;
    TScrollState Vert;

    bool PaintEnabled = true;
    bool ClearBackground = true;
    bool DriveScrollBars = false;
    bool PageFrames = false; // the descendant's wish
    bool PageFrameOption = true;
    bool HeaderOn = true;
    bool FooterOn = true;
    bool MarkPartialRepaint = true;
    bool PartialRepaint = false;

    QString Title;
    QString Subtitle;
    int LastPenX = 0;
    int LastPenY = 0;
    int LastPage = 0;
    double VisibleX0 = 0;
    double VisibleX1 = 0;
    double VisibleY0 = 0;
    double VisibleY1 = 0;

    // The header's font (the title font of the settings) and the current drawing font and pen.
    QString ViewFontName;
    QFont Font;
    int FontHeight = 12; // pixels of the current canvas
    QPen Pen;

    // Asks for the printer and the page range; the ui's print dialog unless a test sets one.
    // `from` and `to` come in as 1..pages; false cancels.
    using TPrintDialog = std::function<bool(QPrinter &printer, int &from, int &to)>;
    static void SetPrintDialog(TPrintDialog dialog);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void ApplyFont();

private:
    void PrintPage(int page);
    int OuterX(double x) const;
    int OuterY(double y, int page) const;
    void OuterText(const QString &text, double x, double y, double height, int page);
    // The font of a header or footer text whose line (ascent and descent) is `height` mm high,
    // as the page layout counts a font height: the em of a font is smaller than its line.
    void setOuterFontMM(double height);

    QPainter *DrawCanvas = nullptr;
};

// A tool button of a viewer window: 1 zoom in, 2 zoom out, 3 print.
class TViewButton : public QToolButton
{
    Q_OBJECT
public:
    TViewButton(Tfm_view *window, int action);
    virtual void ButtonClick();

protected:
    Tfm_view *Window;
    int Action;
};

// A scroll bar of a viewer window that drives its view; a dragged thumb moves the view when
// it is released.
class TViewScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    TViewScrollBar(Qt::Orientation orientation, Tfm_view *window);
    // The bar's position reached the view.
    void Change();

private:
    Tfm_view *Window;
};

// The viewer window: one paged view with zoom and print buttons and two scroll bars. The
// descendant creates the view (a TViewControl with CreateView(true)) and calls SetView.
class Tfm_view : public TKBXForm
{
    Q_OBJECT
public:
    explicit Tfm_view(QWidget *owner);

    void SetView(TViewControl *view);
    TViewControl *View() const { return ViewControl; }

    static constexpr int BandHeight = 33;
    static constexpr int BarSize = 17;

    TViewScrollBar *HorzBar = nullptr;
    TViewScrollBar *VertBar = nullptr;
    QWidget *ToolPanel = nullptr;
    TViewButton *btZoomIn = nullptr;
    TViewButton *btZoomOut = nullptr;
    TViewButton *btPrint = nullptr;
    // Set while a print or export runs from the window: closing then asks first.
    bool Busy = false;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void PlaceControls();
    TViewControl *ViewControl = nullptr;
};
