/*
 * Builds and runs a modal dialog that moves the plotter pen, or the print position, in four
 * directions by one of three step lengths the user can set. One State, opened in the constructor,
 * carries the position: the arrow buttons hand it to MovePlotterPen, the label shows it, and the
 * installed callback copies it out after exec() returns. The flags in State decide which widgets
 * are visible and which title is used. The step lengths come from PenMoveSteps on construction and
 * go back there on destruction, so the next dialog starts with them.
 */
#include "maps/ui/MapPlotrPohybDlg.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"
#include "common/ui/NamedWidgets.h"
#include "data/EventSettings.h"
#include "maps/PlotterOutput.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The spin box works in whole numbers, the real value times devider; low and high are passed on
// unscaled, so give them in those units. The small step has a devider of 100 and limits 12 and
// 100, which means 0.12 to 1.00.
TMySpinEdit *stepEdit(
    QWidget *parent, const char *name, int devider, int decimal, int low, int high, double value)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDevider(devider);
    edit->SetDecimal(decimal);
    edit->SetMinValue(low);
    edit->SetMaxValue(high);
    // Rounding is needed because a product can fall just below the whole number: 0.29 * 100 is
    // 28.999..., which a plain int cast would cut to 28.
    edit->SetValue(int(std::lround(value * devider)));
    return edit;
}

double stepValue(const TMySpinEdit *edit)
{
    // Converting to double first keeps the fraction: 25 with a devider of 100 gives 0.25.
    return double(edit->GetValue()) / edit->Devider();
}

} // namespace

TMapPlotrPohybDlg::TMapPlotrPohybDlg(bool offsetOnly, bool takeCoordinates, QWidget *parent)
    : TKBXForm(parent), State(OpenPlotterMove(offsetOnly, takeCoordinates))
{
    setObjectName(QStringLiteral("MapPlotrPohybDlg"));
    setWindowTitle(QStringLiteral("Set synchronizing point"));

    auto *stepBox = new QGroupBox(LangText("Posun plotru", "Plotter step"), this);
    rgStep = new QButtonGroup(stepBox);
    rgStep->setObjectName(QStringLiteral("rgStep"));
    seSmall = stepEdit(stepBox, "seSmall", 100, 2, 12, 100, PenMoveSteps[0]);
    seMiddle = stepEdit(stepBox, "seMiddle", 10, 1, 5, 100, PenMoveSteps[1]);
    seLarge = stepEdit(stepBox, "seLarge", 1, 0, 1, 99, PenMoveSteps[2]);
    auto *stepGrid = new QGridLayout(stepBox);
    const QString stepNames[3]
        = {LangText("Malý", "Small"), LangText("Střední", "Middle"), LangText("Velký", "Large")};
    TMySpinEdit *edits[3] = {seSmall, seMiddle, seLarge};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(stepNames[i], stepBox);
        // The button id is the row number, and MovePen uses it as an index into its own array of
        // edits, so both arrays must keep the order small, middle, large.
        rgStep->addButton(radio, i);
        stepGrid->addWidget(radio, i, 0);
        stepGrid->addWidget(edits[i], i, 1);
    }
    rgStep->button(1)->setChecked(true);

    btUp = NamedPlainButton(this, "btUp", LangText("Nahoru", "Up"));
    btDown = NamedPlainButton(this, "btDown", LangText("Dolů", "Down"));
    btRight = NamedPlainButton(this, "btRight", LangText("Vpravo", "Right"));
    btLeft = NamedPlainButton(this, "btLeft", LangText("Vlevo", "Left"));
    connect(btUp, &QPushButton::clicked, this, [this] { MovePen(psUp); });
    connect(btDown, &QPushButton::clicked, this, [this] { MovePen(psDown); });
    connect(btRight, &QPushButton::clicked, this, [this] { MovePen(psRight); });
    connect(btLeft, &QPushButton::clicked, this, [this] { MovePen(psLeft); });
    btCrosses = NamedPlainButton(
        this, "btCrosses", LangText("Kresli lícovací body", "Print reg. crosses"));
    connect(btCrosses, &QPushButton::clicked, this, &TMapPlotrPohybDlg::btCrossesClick);

    lbPosition = new QLabel(this);
    lbPosition->setObjectName(QStringLiteral("lbPosition"));
    lbCode = new QLabel(LangText("Kód kontroly", "Code of control"), this);
    lbCode->setObjectName(QStringLiteral("lbCode"));
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(3);
    // The validator still lets the field stay empty, so btSetControlClick can pass on an empty
    // text.
    edCode->setValidator(new QIntValidator(0, 999, edCode));
    btSetControl
        = NamedPlainButton(this, "btSetControl", LangText("Zadej kontrolu", "Set control"));
    connect(btSetControl, &QPushButton::clicked, this, &TMapPlotrPohybDlg::btSetControlClick);
    btOK = NamedPlainButton(this, "btOK", QStringLiteral("OK"));
    btOK->setDefault(true);
    btCancel = NamedPlainButton(this, "btCancel", LangText("Storno", "Cancel"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *arrows = new QGridLayout;
    arrows->addWidget(btUp, 0, 1);
    arrows->addWidget(btLeft, 1, 0);
    arrows->addWidget(btRight, 1, 2);
    arrows->addWidget(btDown, 2, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(stepBox);
    top->addLayout(arrows);
    auto *code = new QHBoxLayout;
    code->addWidget(lbCode);
    code->addWidget(edCode);
    code->addWidget(btSetControl);
    code->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btCrosses);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbPosition);
    layout->addLayout(code);
    layout->addLayout(buttons);

    if (State.TakeCoordinates) {
        HelpContext = 408;
        edCode->clear();
        btCrosses->hide();
        setWindowTitle(LangText("Snímání souřadnic kontrol", "Take control coordinates"));
        ShowPosition();
    } else {
        HelpContext = 433;
        setWindowTitle(EventSettingsBuf.PlotterAdjustWithPen != 0
                ? LangText(
                    "Nastav pero do lícovacího křížku č.1", "Move pen to registration cross No.1")
                : LangText("Seřízení kresby", "Adjust drawing"));
        lbCode->hide();
        edCode->hide();
        btSetControl->hide();
        lbPosition->setVisible(State.OffsetOnly);
    }
    // Stands after both branches so that the offset title replaces the one set above.
    if (State.OffsetOnly) {
        setWindowTitle(LangText("Nastav posun tisku", "Set offset for print/plot"));
        ShowPosition();
    }
    FormCreate();
}

// Runs after Cancel as well as OK, so changed step lengths are kept either way. The spin boxes can
// still be read here, as child widgets are deleted later, by the base class destructor.
TMapPlotrPohybDlg::~TMapPlotrPohybDlg()
{
    // The step lengths last until the program ends.
    PenMoveSteps = {stepValue(seSmall), stepValue(seMiddle), stepValue(seLarge)};
}

void TMapPlotrPohybDlg::MovePen(TPenStepDirection direction)
{
    const TMySpinEdit *edits[3] = {seSmall, seMiddle, seLarge};
    // checkedId() is -1 when no button is checked; the bound turns that into 0, the small step.
    const int chosen = qBound(0, rgStep->checkedId(), 2);
    MovePlotterPen(State, direction, stepValue(edits[chosen]));
    if (State.TakeCoordinates || State.OffsetOnly) ShowPosition();
}

void TMapPlotrPohybDlg::ShowPosition()
{
    lbPosition->setText(PlotterPositionText(State.X, State.Y));
}

void TMapPlotrPohybDlg::btCrossesClick()
{
    // While the crosses are drawn the button is disabled, so a click handled meanwhile cannot
    // start a second drawing.
    btCrosses->setEnabled(false);
    DrawPlotterMoveCrosses(State);
    btCrosses->setEnabled(true);
}

void TMapPlotrPohybDlg::btSetControlClick()
{
    if (SetControlAtPen(edCode->text(), State.X, State.Y) == scAdded) QApplication::beep();
}

void InstallPlotterMoveDialog()
{
    SetPlotterMoveDialog([](bool offsetOnly, bool takeCoordinates, double &x, double &y) {
        // Goes on top of any override cursor already set, such as a wait cursor; the restore below
        // brings that one back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        bool ok = false;
        {
            TMapPlotrPohybDlg dialog(offsetOnly, takeCoordinates, DialogParent());
            ok = dialog.exec() == QDialog::Accepted;
            // The position has to be read before the block ends and destroys the dialog. It is
            // copied after Cancel too, so the caller must look at the returned flag.
            x = dialog.State.X;
            y = dialog.State.Y;
        }
        QApplication::restoreOverrideCursor();
        return ok;
    });
}
