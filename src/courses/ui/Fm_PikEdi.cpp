/*
 * Edits the description symbols, the column F values and the marked route of the stage's controls.
 * A click in SeznKont selects a control and a column and reports it through ControlCellSelected,
 * which brings up the matching symbols in SeznPikt or the column F panel. Two quick clicks on a
 * symbol, or typing in the panel, store a value for the selected control, and its row is then
 * drawn again. Both pickers draw their rows into a bitmap of their own and follow their scroll
 * bars through ScrollTo. ControlBuf is shared: ReadRow loads it, and it must be read before
 * another row is loaded.
 */
#include "courses/ui/Fm_PikEdi.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NamedWidgets.h"
#include "courses/DescriptionSheet.h"
#include "courses/SymbolFiles.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The key code FormKeyDown expects; keyPressEvent passes it on for Qt::Key_Delete.
constexpr int DeleteKey = 46;
constexpr int ControlPickerWidth = 205; // round(8.55 x 24)
constexpr int SymbolPickerWidth = 208;
constexpr int PickerHeight = 156;
constexpr int FValueLength = 3;
constexpr int RouteLengthLength = 4;

// The caption of the route panel up to and including its ":".
QString routeCaptionHead()
{
    return LangText("Značený úsek od", "Route type from") + QLatin1Char(':');
}

} // namespace

// ---- TPikEdiPicker

TPikEdiPicker::TPikEdiPicker(Tfm_PikEdi *form, int width, int height)
    : TViewPikto(form), FForm(form), FBitmap(width, height, QImage::Format_RGB32)
{
    // The widget keeps the size of its bitmap, so paintEvent can copy the picture to 0, 0 without
    // scaling.
    setFixedSize(width, height);
    // A click takes the keyboard focus away from the line edits, where Delete would edit their
    // text.
    setFocusPolicy(Qt::ClickFocus);
    // A new QImage has undefined contents until it is filled.
    FBitmap.fill(Qt::white);
}

int TPikEdiPicker::DescrX(double x) const
{
    // nearbyint rounds halves to the even number in the default rounding mode: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(x));
}

int TPikEdiPicker::DescrY(double y) const
{
    return int(std::nearbyint(y));
}

void TPikEdiPicker::paintVisibleRow(int visibleRow)
{
    QPainter painter(&FBitmap);
    // A row draws inside its own band only: text of a wide font that reached into the next
    // row would stay behind there when the rows move by one on a scroll.
    painter.setClipRect(QRect(0, visibleRow * Cell, FBitmap.width(), Cell));
    // paintRow draws through FPainter, which points to the local painter and is therefore valid
    // during this call alone.
    FPainter = &painter;
    paintRow(visibleRow);
    FPainter = nullptr;
}

void TPikEdiPicker::PaintAll()
{
    for (int row = 0; row < VisibleRows; ++row)
        paintVisibleRow(row);
    update();
}

void TPikEdiPicker::ScrollTo(int top)
{
    const int delta = top - Top;
    // Top must be set before anything is drawn, because paintRow works out its list position from
    // it.
    Top = top;
    if (delta == 0) return;
    // A jump of more than one row draws the whole view anew. From Top 3 to 4 the picture moves up
    // by one Cell and the bottom row is drawn; from 4 back to 3 it moves down and row 0 is drawn.
    if (std::abs(delta) != 1) {
        PaintAll();
        return;
    }
    // One step: the rows that stay move, only the row that comes in is drawn.
    QImage moved(FBitmap.size(), FBitmap.format());
    moved.fill(Qt::white);
    {
        // The block ends the painter before the image is handed to FBitmap and painted on again.
        QPainter painter(&moved);
        painter.drawImage(0, -delta * Cell, FBitmap);
    }
    FBitmap = moved;
    paintVisibleRow(delta > 0 ? VisibleRows - 1 : 0);
    update();
}

void TPikEdiPicker::paintEvent(QPaintEvent *)
{
    // The highlight is drawn on the widget and not into the bitmap, so moving the selection takes
    // just an update() and a scroll doesn't drag the old frame along.
    QPainter painter(this);
    painter.drawImage(0, 0, FBitmap);
    paintHighlight(painter);
}

// ---- TSeznKont

TSeznKont::TSeznKont(Tfm_PikEdi *form) : TPikEdiPicker(form, ControlPickerWidth, PickerHeight)
{
    setObjectName(QStringLiteral("SeznKont"));
    Sheet.W = Box;
    Sheet.H = Box;
    Sheet.T = TextHeight;
    Sheet.G = BigCodesFactor();
    Sheet.Colour = DefaultSymbolColor();
    Sheet.FontName = QStringLiteral("Arial");
    Sheet.SetLineWidths();
    // The rows are filled here, before Tfm_PikEdi::FormCreate takes the scroll range from
    // RecordCount.
    Rows.Fill();
}

int TSeznKont::SelectedNumber()
{
    // Besides giving the number, this loads the selected row into ControlBuf. The answer is 0 when
    // no row can be read.
    return Rows.ReadRow(SelRow) ? ControlBuf.Number : 0;
}

void TSeznKont::paintRow(int visibleRow)
{
    const int y = visibleRow * Cell;
    FPainter->fillRect(QRect(0, y, width(), Cell), Qt::white);
    // List positions count from 1: with Top 4, visible row 0 shows position 5. Past the end of the
    // list ReadRow fails and the band stays white.
    const int position = Top + visibleRow + 1;
    if (!Rows.ReadRow(position)) return;
    Sheet.DrawControlRow(ControlBuf.Number, QString::number(position), 0, 0, false, true, y + 1, 0);
    FPainter->setPen(QPen(Qt::green, 1));
    FPainter->drawLine(0, y + Cell - 1, width() - 1, y + Cell - 1);
}

void TSeznKont::RepaintRecord(int position)
{
    const int visibleRow = position - Top - 1;
    // A record outside the view needs no drawing now; its row is drawn from the stored data when
    // it scrolls in.
    if (visibleRow < 0 || visibleRow >= VisibleRows) return;
    paintVisibleRow(visibleRow);
    update();
}

void TSeznKont::paintHighlight(QPainter &painter)
{
    const int visibleRow = SelRow - Top - 1;
    // Columns 3 to 8 are the ones MouseDown lets through, and a selected row may have been
    // scrolled out of view.
    if (SelRow < 1 || SelCol < 3 || SelCol > 8 || visibleRow < 0 || visibleRow >= VisibleRows)
        return;
    // The frame runs from the left edge of the selected column to that of the next one, and ends
    // one pixel earlier in columns 3, 6 and 8.
    const int right = (SelCol == 3 || SelCol == 6 || SelCol == 8) ? 2 : 1;
    const int x0 = int(std::nearbyint(Sheet.ColumnX(SelCol, 0))) + 2;
    const int x1 = int(std::nearbyint(Sheet.ColumnX(SelCol + 1, 0))) - right;
    const int y = visibleRow * Cell;
    painter.setPen(QPen(Qt::blue, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(x0, y + 2), QPoint(x1, y + 24)));
}

void TSeznKont::MouseDown(int x, int y)
{
    if (x < 0 || y < 0) return;
    int column = 0;
    // The last column whose left edge lies before x wins, so a click exactly on an edge counts for
    // the column to its left. Column 9 is tested as well, so that clicks beyond column 8 are
    // recognised and turned away.
    for (int k = 1; k <= 9; ++k) {
        if (Sheet.ColumnX(k, 0) < x) column = k;
    }
    if (column < 3 || column > 8) return;
    // Whole rows above the click, plus the rows scrolled away, plus 1: with Top 2, a click in the
    // second visible row gives 1 + 2 + 1 = 4.
    const int row = y / Cell + Top + 1;
    if (row > RecordCount()) return;
    // Both comparisons must come before SelCol and SelRow are overwritten.
    const bool columnChanged = column != SelCol;
    const bool rowChanged = row != SelRow;
    SelCol = column;
    SelRow = row;
    SelString = DescriptionStringOfColumn(column);
    update();
    // The third flag is for column 6, whose panel shows values of the control itself and must be
    // loaded again for another row even though the column stays.
    FForm->ControlCellSelected(columnChanged, rowChanged, column == 6 && rowChanged);
}

void TSeznKont::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

// ---- TSeznPikt

TSeznPikt::TSeznPikt(Tfm_PikEdi *form) : TPikEdiPicker(form, SymbolPickerWidth, PickerHeight)
{
    setObjectName(QStringLiteral("SeznPikt"));
    // MouseDown takes its time from Clock, so another time source can be put in its place.
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void TSeznPikt::ShowList(int n, const QStringList &codes)
{
    List = n;
    Codes = codes;
    // Top goes back to 0 without the scroll bar, so the callers have to reset ScrollBar2 and its
    // maximum after this.
    Top = 0;
    ClearSelection();
    PaintAll();
}

void TSeznPikt::ClearSelection()
{
    SelRow = 0;
    SelCol = 0;
    // The empty code also breaks up a pair of clicks: the next click on a symbol selects it,
    // however soon it comes.
    SelCode.clear();
    update();
}

QString TSeznPikt::CodeAt(int row, int col) const
{
    // Without the column limit a click right of the last column would run on into the next row.
    if (row < 1 || col < 1 || col > PerRow) return QString();
    // The codes fill the rows from left to right: row 2, column 3 is index PerRow + 2.
    const int index = (row - 1) * PerRow + col - 1;
    return index < Codes.size() ? Codes[index] : QString();
}

void TSeznPikt::paintRow(int visibleRow)
{
    const int y = visibleRow * Cell;
    FPainter->fillRect(QRect(0, y, width(), Cell), Qt::yellow);
    const int row = Top + visibleRow + 1;
    for (int col = 1; col <= PerRow; ++col) {
        const QString code = CodeAt(row, col);
        if (code.isEmpty()) continue;
        auto image = FImages.find(code);
        // Each code is read and scaled once, then taken from FImages. A code whose record is too
        // short is kept there as a null image, so it isn't looked up again and its cell stays
        // empty.
        if (image == FImages.end()) {
            QByteArray bytes = SymbolRecordAt(FindSymbolRecord(code));
            UnscrambleSymbolBitmap(bytes);
            QImage drawn;
            // copy_n takes SymbolBitmapSize bytes, so a shorter record must not get that far.
            if (bytes.size() >= SymbolBitmapSize) {
                TSymbolBitmap bitmap {};
                std::copy_n(reinterpret_cast<const uint8_t *>(bytes.constData()), SymbolBitmapSize,
                    bitmap.begin());
                drawn = ScaledSymbolImage(bitmap, 24, 24, SymbolColor(code));
            }
            image = FImages.insert(code, drawn);
        }
        if (!image->isNull()) FPainter->drawImage((col - 1) * Cell + 1, y + 1, *image);
    }
    FPainter->setPen(QPen(Qt::red, 1));
    for (int col = 1; col < PerRow; ++col)
        FPainter->drawLine(col * Cell - 1, y, col * Cell - 1, y + Cell - 1);
    FPainter->drawLine(0, y + Cell - 1, width() - 1, y + Cell - 1);
}

void TSeznPikt::paintHighlight(QPainter &painter)
{
    const int visibleRow = SelRow - Top - 1;
    if (SelRow < 1 || visibleRow < 0 || visibleRow >= VisibleRows) return;
    const int x = (SelCol - 1) * Cell;
    const int y = visibleRow * Cell;
    painter.setPen(QPen(Qt::blue, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(x + 1, y + 1, Cell - 3, Cell - 3));
}

void TSeznPikt::MouseDown(int x, int y)
{
    if (x < 0 || y < 0) return;
    const int row = y / Cell + Top + 1;
    const int col = x / Cell + 1;
    const QString code = CodeAt(row, col);
    // Clicks on empty cells end here and leave the selection and the time of the last click alone.
    if (code.isEmpty()) return;
    const qint64 now = Clock ? Clock() : 0;
    // Clicked tells whether LastClickMs holds a click yet. A negative difference, as after the
    // clock was set back, doesn't count as quick.
    const bool quick = Clicked && !SelCode.isEmpty() && double(now - LastClickMs) >= 0
        && double(now - LastClickMs) < AssignIntervalMs;
    // The time moves on with each click on a symbol, the assigning one included, so a third quick
    // click assigns again.
    LastClickMs = now;
    Clicked = true;
    if (quick) {
        // The second click of a pair assigns what the first one selected.
        FForm->SetSelectedDescription(SelCode);
        return;
    }
    SelRow = row;
    SelCol = col;
    SelCode = code;
    FForm->Edit1->setText(code + QLatin1Char(' ') + SymbolNameOfCode(code));
    update();
}

void TSeznPikt::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

// ---- Tfm_PikEdi

Tfm_PikEdi::Tfm_PikEdi(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fm_PikEdi"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    HelpContext = 402;
    FormCreate();
}

void Tfm_PikEdi::FormCreate()
{
    setWindowTitle(LangText("Piktogramy", "IOF descriptions"));
    // The lists must exist before ShowList at the end of this method and before a column is
    // selected.
    SymbolLists = BuildSymbolLists();

    SeznKont = new TSeznKont(this);
    SeznPikt = new TSeznPikt(this);
    ScrollBar1 = Named(new QScrollBar(Qt::Vertical, this), "ScrollBar1");
    ScrollBar2 = Named(new QScrollBar(Qt::Vertical, this), "ScrollBar2");
    for (QScrollBar *bar : {ScrollBar1, ScrollBar2}) {
        bar->setSingleStep(1);
        bar->setPageStep(TPikEdiPicker::VisibleRows);
        bar->setFixedHeight(PickerHeight);
    }
    SeznKont->VertBar = ScrollBar1;
    SeznPikt->VertBar = ScrollBar2;
    // The bar's value is the number of rows scrolled away. With three controls more than fit the
    // maximum is 3; a list that fits gives 0.
    ScrollBar1->setRange(0, std::max(0, SeznKont->RecordCount() - TPikEdiPicker::VisibleRows));

    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit1->setReadOnly(true);

    Panel1 = Named(new QWidget(this), "Panel1");
    rgTypeF = Named(
        new QGroupBox(LangText("Typ pro sloupec F", "Type for F column"), Panel1), "rgTypeF");
    TypeFItems = new QButtonGroup(this);
    auto *types = new QHBoxLayout(rgTypeF);
    const QStringList typeTexts = {QStringLiteral("1"), QStringLiteral("2x2"),
        QStringLiteral("3 3"), QStringLiteral("4/4"), LangText("Symbol", "Symbol")};
    // The button's id is the type number that rgTypeFClick stores and LoadColumnFValues checks
    // again, so the order of the texts must not change.
    for (int i = 0; i < typeTexts.size(); ++i) {
        auto *item = new QRadioButton(typeTexts[i], rgTypeF);
        item->setObjectName(QStringLiteral("rgTypeF%1").arg(i));
        TypeFItems->addButton(item, i);
        types->addWidget(item);
    }
    Edit2 = Named(new QLineEdit(Panel1), "Edit2");
    Edit3 = Named(new QLineEdit(Panel1), "Edit3");
    for (QLineEdit *edit : {Edit2, Edit3}) {
        edit->setMaxLength(FValueLength);
        edit->setFixedWidth(48);
    }
    Label1 = Named(new QLabel(Panel1), "Label1");
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(rgTypeF);
    auto *values = new QHBoxLayout;
    values->addWidget(Edit2);
    values->addWidget(Label1);
    values->addWidget(Edit3);
    values->addStretch(1);
    panel->addLayout(values);
    Panel1->hide();

    rgRoute = Named(new QGroupBox(routeCaptionHead(), this), "rgRoute");
    RouteItems = new QButtonGroup(this);
    auto *routes = new QVBoxLayout(rgRoute);
    const QStringList routeTexts = RouteTypeTexts();
    // Here too the id is the stored number: rgRouteClick saves it as the route type and
    // ShowSelectedRoute looks the button up by it.
    for (int i = 0; i < routeTexts.size(); ++i) {
        auto *item = new QRadioButton(routeTexts[i], rgRoute);
        item->setObjectName(QStringLiteral("rgRoute%1").arg(i));
        RouteItems->addButton(item, i);
        routes->addWidget(item);
    }
    lbLength = Named(new QLabel(LangText("Délka:", "Length:"), this), "lbLength");
    meRoute = Named(new QLineEdit(this), "meRoute");
    meRoute->setMaxLength(RouteLengthLength);
    meRoute->setFixedWidth(60);
    meRoute->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), meRoute));
    // The length can be typed once a route type above 0 is chosen.
    meRoute->setEnabled(false);

    btClose = Named(new QPushButton(LangText("Zavřít", "Close"), this), "btClose");
    btHelp = Named(new QPushButton(LangText("Nápověda", "Help"), this), "btHelp");

    auto *layout = new QVBoxLayout(this);
    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(0);
    pickers->addWidget(SeznKont);
    pickers->addWidget(ScrollBar1);
    pickers->addSpacing(16);
    pickers->addWidget(SeznPikt);
    pickers->addWidget(ScrollBar2);
    pickers->addStretch(1);
    layout->addLayout(pickers);
    layout->addWidget(Edit1);
    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(Panel1);
    left->addStretch(1);
    auto *length = new QHBoxLayout;
    length->addWidget(lbLength);
    length->addWidget(meRoute);
    length->addStretch(1);
    left->addLayout(length);
    lower->addLayout(left, 1);
    lower->addWidget(rgRoute, 1);
    layout->addLayout(lower);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btHelp);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);

    connect(ScrollBar1, &QScrollBar::valueChanged, this, &Tfm_PikEdi::ScrollBar1Change);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &Tfm_PikEdi::ScrollBar2Change);
    // idClicked and textEdited report the user's input, not setChecked or setText, so filling the
    // fields from a record doesn't come back as an edit.
    connect(TypeFItems, &QButtonGroup::idClicked, this, &Tfm_PikEdi::rgTypeFClick);
    connect(RouteItems, &QButtonGroup::idClicked, this, &Tfm_PikEdi::rgRouteClick);
    connect(Edit2, &QLineEdit::textEdited, this, &Tfm_PikEdi::Edit2Change);
    connect(Edit3, &QLineEdit::textEdited, this, &Tfm_PikEdi::Edit3Change);
    connect(meRoute, &QLineEdit::textEdited, this, &Tfm_PikEdi::meRouteChange);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });

    SeznPikt->ShowList(1, SymbolLists[1]);
    ScrollBar2->setRange(0, MaxSymbolTop());
    // Until now the control picker's bitmap is plain white; this draws its first rows.
    SeznKont->PaintAll();
    TKBXForm::FormCreate();
}

int Tfm_PikEdi::MaxSymbolTop() const
{
    // (size - 1) / PerRow is the last row counted from 0, and taking off 5 makes it the sixth row
    // from the top. With last row 7 the maximum is 2, which shows rows 2 to 7. An empty list gives
    // 0.
    return std::max(0, int((SeznPikt->Codes.size() - 1) / TSeznPikt::PerRow) - 5);
}

void Tfm_PikEdi::SelectControlNumber(int number)
{
    // A number below 2, or a position of 1 or less, opens the window with nothing selected.
    if (number < 2) return;
    const int position = ControlPositionInStage(number);
    if (position <= 1) return;
    // Setting the bar scrolls SeznKont through ScrollBar1Change, so Top is right when MouseDown
    // works out the row. For position 5 and a maximum of 10 the value is 4 and the visible row 0;
    // with a maximum of 3 the value is 3 and the visible row 1.
    ScrollBar1->setValue(std::min(position - 1, ScrollBar1->maximum()));
    // Column D of the control's row: the first row unless the list ends before it could be.
    const int visibleRow = position - 1 - ScrollBar1->value();
    // The selection goes through MouseDown like a real click, so the symbol list and the route
    // panel are set up as well.
    SeznKont->MouseDown(86, visibleRow * TPikEdiPicker::Cell + 12);
}

void Tfm_PikEdi::showEvent(QShowEvent *event)
{
    // The maximum is taken again from the record count; if it shrinks below the current value, the
    // bar moves and the picker scrolls with it.
    ScrollBar1->setMaximum(std::max(0, SeznKont->RecordCount() - TPikEdiPicker::VisibleRows));
    TKBXForm::showEvent(event);
}

void Tfm_PikEdi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && FormKeyDown(DeleteKey)) return;
    TKBXForm::keyPressEvent(event);
}

bool Tfm_PikEdi::FormKeyDown(int key)
{
    // Without a selected control the answer is false, and keyPressEvent hands the key to the base
    // class.
    if (key != DeleteKey || SeznKont->SelRow < 1) return false;
    SetSelectedDescription(QString());
    // Column F also shows its values in the panel, which has to be read again after the deletion.
    if (SeznKont->SelCol == 6) LoadColumnFValues();
    return true;
}

void Tfm_PikEdi::ScrollBar1Change(int position)
{
    SeznKont->ScrollTo(position);
}

void Tfm_PikEdi::ScrollBar2Change(int position)
{
    SeznPikt->ScrollTo(position);
}

void Tfm_PikEdi::ControlCellSelected(bool columnChanged, bool rowChanged, bool otherFRow)
{
    // The symbols on offer depend on the column, so another row in the same column keeps the list
    // and its selection. Column 6 is the exception, because its type belongs to the control.
    if (columnChanged || otherFRow) {
        SeznPikt->ClearSelection();
        Edit1->clear();
        if (SeznKont->SelCol == 6) {
            Panel1->show();
            LoadColumnFValues();
            // Edit2 is hidden when the type is a symbol, so LoadColumnFValues must have run before
            // this test.
            if (Edit2->isVisible()) Edit2->setFocus();
        } else {
            Panel1->hide();
            SeznPikt->ShowList(SeznKont->SelString, SymbolLists[size_t(SeznKont->SelString)]);
        }
        // The picker's Top is 0 already, so the scroll this sets off finds no difference and draws
        // nothing.
        ScrollBar2->setValue(0);
        ScrollBar2->setMaximum(MaxSymbolTop());
    }
    // The route belongs to the control and not to a column, so a change of column leaves it alone.
    if (rowChanged) ShowSelectedRoute();
}

void Tfm_PikEdi::SetSelectedDescription(const QString &code)
{
    const int32_t id = SeznKont->SelectedId();
    if (SeznKont->SelRow < 1 || SeznKont->SelString < 1) return;
    // The row is drawn again just when SetControlDescription answers true.
    if (SetControlDescription(id, SeznKont->SelString, code))
        SeznKont->RepaintRecord(SeznKont->SelRow);
}

void Tfm_PikEdi::LoadColumnFValues()
{
    // While the flag is set, rgTypeFClick, Edit2Change and Edit3Change return at once, so loading
    // can't write to the record.
    FLoadingF = true;
    if (SeznKont->Rows.ReadRow(SeznKont->SelRow)) {
        Edit2->setText(ControlBuf.Descriptions[FValueString]);
        Edit3->setText(ControlBuf.Descriptions[FSecondString]);
        bool ok = false;
        const int type = ControlBuf.Descriptions[FTypeString].trimmed().toInt(&ok);
        // Blank text, other non-numbers and numbers outside 0 to FTypeSymbol fall back to type 0,
        // so a button exists for the id.
        const int shown = ok && type >= 0 && type <= FTypeSymbol ? type : 0;
        TypeFItems->button(shown)->setChecked(true);
    }
    ApplyColumnFType(checkedTypeF());
    FLoadingF = false;
}

int Tfm_PikEdi::checkedTypeF() const
{
    // checkedId is -1 while no button is checked; that counts as type 0.
    return std::max(0, TypeFItems->checkedId());
}

void Tfm_PikEdi::ApplyColumnFType(int type)
{
    // Type 0 shows one field, type 1 two with "x" between them, type 2 two without a sign, type 3
    // two with "/". FTypeSymbol hides Edit2 and offers the symbols of FValueString instead; the
    // other types get the empty list.
    Edit2->setVisible(type < FTypeSymbol);
    Edit3->setVisible(type >= 1 && type <= 3);
    Label1->setText(type == 1 ? QStringLiteral("x") : type == 3 ? QStringLiteral("/") : QString());
    Label1->setVisible(type == 1 || type == 3);
    const int list = type == FTypeSymbol ? FValueString : EmptySymbolList;
    SeznPikt->ShowList(list, SymbolLists[size_t(list)]);
    ScrollBar2->setValue(0);
    ScrollBar2->setMaximum(MaxSymbolTop());
}

void Tfm_PikEdi::rgTypeFClick(int type)
{
    if (FLoadingF || SeznKont->SelRow < 1) return;
    ApplyColumnFType(type);
    // If the type isn't stored, the texts in the fields stay; otherwise they are emptied, as they
    // were typed for the former type.
    if (!SetControlFType(SeznKont->SelectedId(), type)) return;
    FLoadingF = true;
    Edit2->clear();
    Edit3->clear();
    FLoadingF = false;
    if (SeznKont->SelCol == 6) SeznPikt->PaintAll();
    SeznKont->RepaintRecord(SeznKont->SelRow);
}

void Tfm_PikEdi::Edit2Change(const QString &text)
{
    if (FLoadingF || SeznKont->SelRow < 1) return;
    // The checked type goes along with the text, as the value is stored for that type.
    if (SetControlFValue(SeznKont->SelectedId(), FValueString, text, checkedTypeF()))
        SeznKont->RepaintRecord(SeznKont->SelRow);
}

void Tfm_PikEdi::Edit3Change(const QString &text)
{
    if (FLoadingF || SeznKont->SelRow < 1) return;
    if (SetControlFValue(SeznKont->SelectedId(), FSecondString, text, checkedTypeF()))
        SeznKont->RepaintRecord(SeznKont->SelRow);
}

void Tfm_PikEdi::setRouteCaption()
{
    QString caption = routeCaptionHead();
    const int number = SeznKont->SelectedNumber();
    // The number is added just for a selected control that can be read: for control 45 the title
    // ends in ": 45".
    if (SeznKont->SelRow > 0 && number > 0) caption += QLatin1Char(' ') + QString::number(number);
    rgRoute->setTitle(caption);
}

void Tfm_PikEdi::ShowSelectedRoute()
{
    FLoadingRoute = true;
    if (SeznKont->Rows.ReadRow(SeznKont->SelRow)) {
        // The stored type is clamped, as button() gives null for an id without a button.
        const int type = std::clamp(int(ControlBuf.RouteType), 0, MaxRouteType);
        RouteItems->button(type)->setChecked(true);
        meRoute->setText(QString::number(ControlBuf.RouteLength));
        meRoute->setEnabled(type > 0);
    }
    setRouteCaption();
    FLoadingRoute = false;
}

void Tfm_PikEdi::rgRouteClick(int type)
{
    // The field follows the chosen type even when no control is selected; storing the type needs
    // one.
    meRoute->setEnabled(type > 0);
    if (FLoadingRoute || SeznKont->SelRow < 1) return;
    SetControlRouteType(SeznKont->SelectedId(), type);
}

void Tfm_PikEdi::meRouteChange(const QString &text)
{
    if (FLoadingRoute || SeznKont->SelRow < 1) return;
    SetControlRouteLength(SeznKont->SelectedId(), text);
}

int ShowDescriptionEditor(int number)
{
    Tfm_PikEdi form(DialogParent());
    // The control is selected before exec, so the window appears with its row and route already
    // shown.
    form.SelectControlNumber(number);
    return form.exec();
}
