/*
 * Draws punching cards: a grid of numbered boxes with each control's pin pattern, or a 15 by 10
 * grid with marked cells when the course uses emit. The base view reads the event settings,
 * computes the layout and draws one card from the shared WorkCourse, so a course must be in
 * WorkCourse before each card is drawn. The report view loads its card entries one after another
 * and places them on pages; the options view fills WorkCourse with a made-up course instead. The
 * window and the example adapter at the end connect these views to the rest of the program.
 */
#include "maps/ui/ViewPunch.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "courses/ui/OptCourses.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/ui/Vstafeta.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <cmath>

int PunchCardMode = pcmPrintList;

// ---- TViewPunch

TViewPunch::TViewPunch(QWidget *owner) : TViewControl(owner) { }

// Layout is computed from TextW and TextH as they stand at this call, so the text area must be set
// by then. A card that does not fit only brings a warning here; the report view tests Fits() again
// and then paints nothing.
void TViewPunch::Init()
{
    Settings = TPunchCardSettings::FromEvent(EventSettingsBuf);
    Controls.fill(0);
    Layout = PunchCardLayout(Settings, TextW, TextH);
    if (!Layout.Fits())
        MyMessageDlg(QString(), LangText("Průkaz se nevleze na stránku", "Card is too large"),
            mtWarning, mbOK, 0);
}

// The brush and both pens, the view's own Pen and the painter's, are put back, so a dot can be
// drawn in the middle of other drawing without changing its style.
void TViewPunch::Dot(double x1, double y1, double x2, double y2)
{
    QPainter *canvas = Canvas();
    if (!canvas) return;
    const QPen saved = Pen;
    const QBrush brush = canvas->brush();
    Pen = QPen(Qt::black, 1);
    canvas->setBrush(Qt::black);
    EllipseMM(x1, y1, x2, y2);
    canvas->setBrush(brush);
    Pen = saved;
    canvas->setPen(Pen);
}

// Takes the card from WorkCourse and draws the wanted sides. If the pattern file cannot be read,
// nothing appears, not even the grid.
void TViewPunch::DrawCard(double top, double left)
{
    const QList<int> codes = WorkCourseCardControls();
    Controls.fill(0);
    // Controls has a fixed size, so codes beyond it are not stored there; the drawing loop below
    // runs over codes and still handles them.
    for (int k = 0; k < codes.size() && k < int(Controls.size()); ++k)
        Controls[size_t(k)] = codes[k];

    QList<TPunchPattern> patterns;
    if (!ReadPunchPatterns(PunchPatternFileName(), patterns)) return;

    const QPen saved = Pen;
    const bool emit = !Example && WorkCourse.Emit == 1;
    for (int side = 0; side <= 1; ++side) {
        if (side == 0 ? !Settings.FrontDrawn() : !Settings.BackDrawn()) continue;
        double sideTop = top;
        double sideLeft = left;
        // With Pages at 0 the back shares the page with the front and is shifted by 1.1 card
        // sizes: a card 100 mm wide has its back 110 mm to the right, leaving a gap of 10 mm.
        // Otherwise both sides use the same place.
        if (side == 1 && Settings.Pages == 0) {
            if (Layout.CardsAcrossEven)
                sideLeft += 1.1 * Settings.Width;
            else
                sideTop += 1.1 * Settings.Height;
        }
        DrawCardGrid(side, emit, sideTop, sideLeft);
        for (int k = 1; k <= int(codes.size()); ++k) {
            const int number = codes[k - 1];
            const TBoxPlace box = PinBoxPlace(Settings, k, side, sideLeft, sideTop);
            // After a hit the control's data are read from ControlBuf. A number that is not found
            // gets neither code nor pins on a real card; only the example draws a built-in pattern
            // for it.
            if (SeekControl(CurrentStage, number)) {
                if (emit) {
                    DrawEmitMark(
                        ControlBuf.SameECode ? int(ControlBuf.Number) : int(ControlBuf.ECode), side,
                        sideTop, sideLeft);
                    continue;
                }
                // Stays null when no pattern has the control's name; DrawPinPattern then still
                // prints the code but no pins.
                const TPunchPattern *pattern = nullptr;
                for (const TPunchPattern &p : std::as_const(patterns)) {
                    if (p.Name == ControlBuf.PunchPattern) {
                        pattern = &p;
                        break;
                    }
                }
                DrawPinPattern(number, pattern, side, box.Top, box.Left);
            } else if (Example) {
                TPunchPattern builtIn;
                ExamplePunchPattern(number, builtIn.Pins);
                DrawPinPattern(number, &builtIn, side, box.Top, box.Left);
            }
        }
    }
    Pen = saved;
    TextOutSizedMM(WorkCourse.Name, left, top - 0.08 * Settings.Height, 0.06 * Settings.Height);
    if (Canvas()) Canvas()->setPen(Pen);
}

void TViewPunch::DrawCardGrid(int side, bool emit, double top, double left)
{
    if (emit) {
        const double cw = Settings.Width / 15.0;
        const double rh = Settings.Height / 10.0;
        // Lines are a fiftieth of the smaller cell side but at least 0.2 mm: cells of 15 mm give
        // 0.3 mm, cells of 5 mm give 0.2 mm.
        SetPenWidthMM(qMax(0.2, qMin(cw, rh) / 50));
        for (int i = 0; i <= 15; ++i) {
            MoveToMM(left + i * cw, top);
            LineToMM(left + i * cw, top + 10 * rh);
        }
        for (int j = 0; j <= 10; ++j) {
            MoveToMM(left, top + j * rh);
            LineToMM(left + 15 * cw, top + j * rh);
        }
        // The three-column frame covers columns 7 to 9, counted from 0, on the front and 5 to 7 on
        // the back, which is its mirror image in 15 columns.
        const double h = side == 0 ? 7 * cw : 5 * cw;
        RectangleMM(left + h, top + 4 * rh, left + h + 3 * cw, top + 6 * rh);
        if (QPainter *canvas = Canvas()) {
            const QBrush brush = canvas->brush();
            const int width = Pen.width();
            Pen.setWidth(2 * qMax(1, width));
            canvas->setBrush(Qt::NoBrush);
            RectangleMM(left + h, top + 4 * rh, left + h + 3 * cw, top + 6 * rh);
            canvas->setBrush(brush);
            Pen.setWidth(width);
        }
        // The four corner cells are marked on both sides, whatever the course.
        for (const int column : {0, 14}) {
            for (const int row : {0, 9}) {
                Dot(left + (column + 0.1) * cw, top + (row + 0.1) * rh, left + (column + 0.9) * cw,
                    top + (row + 0.9) * rh);
            }
        }
        return;
    }

    const int P = Settings.BoxesInRow();
    const int R = Settings.Rows();
    const double bw = Settings.BoxWidth();
    const double bh = Settings.BoxHeight();
    SetPenWidthMM(qMax(0.2, qMin(bh, bw) / 50));
    for (int i = 0; i <= P; ++i) {
        MoveToMM(left + i * bw, top);
        LineToMM(left + i * bw, top + R * bh);
    }
    for (int j = 0; j <= R; ++j) {
        MoveToMM(left, top + j * bh);
        LineToMM(left + P * bw, top + j * bh);
    }
    if (!Settings.ShowNumbers) return;
    const QPen pen = Pen;
    SetFontHeightMM(bh / 6);
    for (int n = 1; n <= Settings.Fields; ++n) {
        const TBoxPlace box = PinBoxPlace(Settings, n, side, left, top);
        const QString text = QString::number(n);
        // The back mirrors the front: its number ends a tenth of the box before the right line,
        // however wide the number is in a narrow, high box.
        const double x = side == 0 ? box.Left + 0.1 * bw : box.Left + 0.9 * bw - TextWidthMM(text);
        TextOutMM(text, x, box.Top + bh / 20);
    }
    Pen = pen;
    if (Canvas()) Canvas()->setPen(Pen);
}

void TViewPunch::DrawPinPattern(
    int number, const TPunchPattern *pattern, int side, double top, double left)
{
    const double bw = Settings.BoxWidth();
    const double bh = Settings.BoxHeight();
    if (Settings.ShowCodes) {
        const QPen pen = Pen;
        Font.setBold(true);
        // The code stands where the box number does not: in the middle on the front, where the
        // number is at the left, and at the left on the back, where the number ends at the right.
        // The position is rounded to whole millimetres.
        const double x = std::nearbyint(left + (side == 0 ? bw / 2 : bw / 10));
        TextOutSizedMM(QString::number(number), x, top + bh / 20, bh / 6);
        Font.setBold(false);
        ApplyFont();
        Pen = pen;
        if (Canvas()) Canvas()->setPen(Pen);
    }
    if (!pattern) return;
    // The top sixth of the box is kept for the code and the rest is cut into 11 strips, so five
    // pins alternate with six gaps. In a box 13.2 mm high, q is 1 mm and the first row runs from
    // 3.2 to 4.2 mm, the fifth from 11.2 to 12.2 mm.
    const double q = (bh - bh / 6) / 11;
    const double pw = bw / 11;
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
            if (!pattern->Pin(i, j)) continue;
            // The back mirrors the columns: pin 1 starts at strip 1 on the front and at strip 9 on
            // the back, pin 5 the other way round.
            const double xj = side == 0 ? left + pw * (2 * j - 1) : left + pw * (11 - 2 * j);
            Dot(xj, top + bh / 6 + q * (2 * i - 1), xj + pw, top + bh / 6 + q * 2 * i);
        }
    }
}

// Column and row count from 0. A code for which EmitCodeCell finds no cell on this side leaves no
// mark.
void TViewPunch::DrawEmitMark(int code, int side, double top, double left)
{
    int column = 0;
    int row = 0;
    if (!EmitCodeCell(code, side, column, row)) return;
    const double cw = Settings.Width / 15.0;
    const double rh = Settings.Height / 10.0;
    const double cellTop = top + row * rh;
    const double cellLeft = left + column * cw;
    Dot(cellLeft + 0.1 * cw, cellTop + 0.1 * cw, cellLeft + 0.9 * cw, cellTop + 0.9 * rh);
}

// ---- TViewPunchReport

void TViewPunchReport::Init()
{
    DriveScrollBars = true;
    PageFrames = true;
    // Only this mode builds the cards from PrintList, so the list must be set before Init runs.
    if (PunchCardMode == pcmPrintList) CreatePunchList(PrintList);
    TViewPunch::Init();
}

void TViewPunchReport::CreatePunchList(const QStringList &printList)
{
    // The leading :: picks the free function; the bare name would find this method itself.
    Cards = ::CreatePunchList(printList);
}

int TViewPunchReport::GetNumPages()
{
    return Layout.Pages(int(Cards.size()));
}

void TViewPunchReport::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
    double y1, int outerFirst, int outerLast)
{
    Q_UNUSED(x0);
    Q_UNUSED(y0);
    Q_UNUSED(x1);
    Q_UNUSED(y1);
    Q_UNUSED(outerFirst);
    Q_UNUSED(outerLast);
    if (!Layout.Fits()) return;
    for (int u = firstPage; u <= lastPage; ++u) {
        for (int b = 1; b <= Layout.Down; ++b) {
            for (int c = 1; c <= Layout.Across; ++c) {
                // Cards count from 1, row by row and page by page: with 2 across and 3 down, the
                // first card of page 2 is 2 * (0 + 3 * 1) + 1 = 7. Places past the last card stay
                // blank.
                const int p = Layout.Across * (b - 1 + Layout.Down * (u - 1)) + c;
                if (p < 1 || p > Cards.size()) continue;
                Controls.fill(0);
                // The entry must be loaded first, because DrawCard takes its course from
                // WorkCourse.
                TCardEntry::Parse(Cards[p - 1]).Load();
                DrawCard(Layout.CardTop(p, TextH), Layout.CardLeft(p));
            }
        }
    }
}

// ---- TViewPunchOptions

void TViewPunchOptions::Init()
{
    setGeometry(9, 9, 560, 167);
    ClearMargins();
    Example = true;
    TViewPunch::Init();
}

void TViewPunchOptions::PaintRectMM(int firstPage, int lastPage, double x0, double y0, double x1,
    double y1, int outerFirst, int outerLast)
{
    Q_UNUSED(firstPage);
    Q_UNUSED(lastPage);
    Q_UNUSED(x0);
    Q_UNUSED(y0);
    Q_UNUSED(x1);
    Q_UNUSED(y1);
    Q_UNUSED(outerFirst);
    Q_UNUSED(outerLast);
    // Each repaint overwrites the shared WorkCourse, so a course held there does not survive
    // painting the example.
    ClearCourseSequence(WorkCourse);
    WorkCourse.Name = LangText("Příklad", "Example");
    WorkCourse.Emit = 0;
    for (int k = 1; k <= 6; ++k)
        SetSequencePosition(WorkCourse, k, 30 + k, k, 0, 0, 0, 0);
    WorkCourse.ControlCount = 6;
    DrawCard(5, 5);
}

// ---- The window

TbtChange::TbtChange(Tfm_view *window) : TViewButton(window, 0)
{
    setText(LangText("Z&měň", "&Change"));
    setToolTip(LangText("Změna průkazu", "Change card"));
}

void TbtChange::ButtonClick()
{
    const QString answer = ChooseClassTeamLeg(Window);
    // An empty answer keeps the present card.
    if (answer.isEmpty()) return;
    if (auto *window = qobject_cast<Tfm_punch *>(Window)) window->ChangeCard(answer);
}

Tfm_punch::Tfm_punch(QWidget *owner, const QStringList &printList) : Tfm_view(owner)
{
    setObjectName(QStringLiteral("fm_punch"));
    setWindowTitle(LangText("Vzorové průkazy", "Punching cards"));
    btChange = new TbtChange(this);
    btChange->setGeometry(300, 0, 60, BandHeight);
    ViewReport = new TViewPunchReport(this);
    ViewReport->PrintList = printList;
    ViewReport->CreateView(true);
    ViewReport->SetTitle(ReportHeaderText());
    SetView(ViewReport);
}

// Replaces the whole list by one card. Partial repainting is off while the view is zoomed and
// scrolled back to the origin, since nothing of the old picture can be kept, and is on again
// before the final update.
void Tfm_punch::ChangeCard(const QString &answer)
{
    ViewReport->CreatePunchList({answer});
    ViewReport->MarkPartialRepaint = false;
    ViewReport->SetZoom(ViewReport->Zoom);
    ViewReport->ScrollToX(0);
    ViewReport->ScrollToY(0);
    ViewReport->MarkPartialRepaint = true;
    ViewReport->UpdateScrollBars();
    ViewReport->update();
}

Tfm_punch *ShowPunchCardsForList(const QStringList &printList)
{
    PunchCardMode = pcmPrintList;
    // The first visible main window becomes the owner; with none, the window opens without an
    // owner.
    QWidget *owner = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            owner = top;
            break;
        }
    }
    auto *window = new Tfm_punch(owner, printList);
    window->show();
    window->raise();
    return window;
}

Tfm_punch *ShowPunchCards(int mode)
{
    // The mode only decides which cards are listed; the view itself then runs in pcmPrintList
    // mode.
    return ShowPunchCardsForList(PunchCardsPrintList(mode));
}

// ---- The example card of the course options

namespace {

// Passes values from the options page straight into the view's Settings, without saving them to
// the event. The view is held by a plain pointer and is not deleted here.
class TPunchCardExample : public TCardExample
{
public:
    explicit TPunchCardExample(TViewPunchOptions *view) : view(view) { }

    QWidget *Widget() override { return view; }
    void CardsAcrossEven(int widthMM, int heightMM) override
    {
        // An empty size, 0, becomes 20 by 10 mm, here and in ShowCard alike, so the box sizes
        // never come from a zero card.
        view->Settings.Width = widthMM == 0 ? 20 : widthMM;
        view->Settings.Height = heightMM == 0 ? 10 : heightMM;
        view->Layout.CardsAcrossEven = PunchCardsAcrossEven(view->TextW, view->Settings.Width);
    }
    void ShowCard(const TCardPreviewValues &values) override
    {
        TPunchCardSettings &s = view->Settings;
        s.Fields = values.Fields;
        s.FieldsInRow = qMax(1, values.FieldsInRow);
        s.Width = values.Width == 0 ? 20 : values.Width;
        s.Height = values.Height == 0 ? 10 : values.Height;
        // The flags are reversed: left to right and top to bottom are stored as 0.
        s.Horizontal = values.LeftToRight ? 0 : 1;
        s.Vertical = values.TopToBottom ? 0 : 1;
        s.Pages = values.Pages;
        s.ShowCodes = values.ShowCodes;
        s.ShowNumbers = values.ShowNumbers;
        view->update();
    }

private:
    TViewPunchOptions *view;
};

} // namespace

void InstallPunchCardExample()
{
    // The view is made anew each time the factory is called, and CreateView comes before the
    // adapter gets it.
    SetCardExampleFactory([](QWidget *page) -> std::unique_ptr<TCardExample> {
        auto *view = new TViewPunchOptions(page);
        view->CreateView(false);
        view->setMinimumSize(560, 167);
        return std::make_unique<TPunchCardExample>(view);
    });
}
