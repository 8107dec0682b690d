/*
 * Lets the user apply one action to a span of rows in the finish or start queue through a modal
 * dialog. The constructor builds the controls, limits the span to the row count and preselects the
 * current row through the last one. After that the change handlers keep the span from running
 * backwards. OK carries out the action before the dialog is accepted, while Cancel leaves the
 * queue alone. The work on the rows is left to free functions, which get the lane along with the
 * bounds.
 */
#include "finish/ui/FinishQueueTools.h"

#include "common/SubLan.h"
#include "finish/FinishTools.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

// An empty queue counts as one row, so the spin boxes keep a valid range of 1 to 1 and the qBound
// below never gets an upper limit under its lower one.
TFFinihsQueueTools::TFFinihsQueueTools(
    int mode, int lane, int currentRow, int rowCount, QWidget *parent)
    : TKBXForm(parent), FMode(mode), FLane(lane), FRowCount(qMax(rowCount, 1))
{
    setObjectName(QStringLiteral("FFinihsQueueTools"));
    setWindowTitle(LangText("Nástroje fronty", "Queue tools"));

    auto *layout = new QGridLayout(this);
    rgAction = new QGroupBox(LangText("Akce", "Action"), this);
    rgAction->setObjectName(QStringLiteral("rgAction"));
    auto *actionLayout = new QVBoxLayout(rgAction);
    actions = new QButtonGroup(this);
    const QStringList actionTexts {LangText("Tisk lístečků", "Print tickets"),
        LangText("Přepočet časů", "Recalculate times"), LangText("Posun údajů", "Shift data")};
    // The start queue has no tickets: its list starts with the second action.
    for (int i = FMode == 1 ? 1 : 0; i < actionTexts.size(); ++i) {
        auto *item = new QRadioButton(actionTexts.at(i), rgAction);
        actionLayout->addWidget(item);
        // The id is the index in actionTexts, not the place on screen. In the start queue the
        // first button therefore still carries 1, and RunAction can switch on the same numbers in
        // both modes.
        actions->addButton(item, i);
    }
    // With one button checked from the start, checkedId() has an action to answer even if the user
    // goes straight to OK.
    actions->buttons().first()->setChecked(true);
    layout->addWidget(rgAction, 0, 0, 3, 1);

    const auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(1, 100000);
        return s;
    };
    seFrom = spin("seFrom");
    seTo = spin("seTo");
    layout->addWidget(new QLabel(LangText("Od", "From"), this), 0, 1);
    layout->addWidget(seFrom, 0, 2);
    layout->addWidget(new QLabel(LangText("Do", "To"), this), 1, 1);
    layout->addWidget(seTo, 1, 2);

    rgStep = new QGroupBox(this);
    rgStep->setObjectName(QStringLiteral("rgStep"));
    auto *stepLayout = new QVBoxLayout(rgStep);
    rbForward = new QRadioButton(LangText("Dopředu (+1)", "Forward (+1)"), rgStep);
    rbBackward = new QRadioButton(LangText("Dozadu (-1)", "Backward (-1)"), rgStep);
    stepLayout->addWidget(rbForward);
    stepLayout->addWidget(rbBackward);
    rbForward->setChecked(true);
    rgItem = new QGroupBox(this);
    rgItem->setObjectName(QStringLiteral("rgItem"));
    auto *itemLayout = new QVBoxLayout(rgItem);
    rbTime = new QRadioButton(LangText("Čas", "Time"), rgItem);
    rbCompetitor = new QRadioButton(LangText("Závodník", "Competitor"), rgItem);
    itemLayout->addWidget(rbTime);
    itemLayout->addWidget(rbCompetitor);
    rbTime->setChecked(true);
    layout->addWidget(rgStep, 3, 0);
    layout->addWidget(rgItem, 3, 1, 1, 2);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BitBtn2"));
    layout->addWidget(box, 4, 0, 1, 3);

    seFrom->setMaximum(FRowCount);
    seTo->setMaximum(FRowCount);
    // With 12 rows and the current row 5 the span opens as 5 to 12; a current row of 0 is raised
    // to 1.
    seFrom->setValue(qBound(1, currentRow, FRowCount));
    seTo->setValue(FRowCount);
    // Called by hand because the signal is not connected yet; it leaves the shift options disabled
    // until that action is chosen.
    rgActionClick();

    connect(seFrom, &QSpinBox::valueChanged, this, &TFFinihsQueueTools::seFromChange);
    connect(seTo, &QSpinBox::valueChanged, this, &TFFinihsQueueTools::seToChange);
    connect(actions, &QButtonGroup::idClicked, this, &TFFinihsQueueTools::rgActionClick);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        RunAction();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FormCreate();
}

int TFFinihsQueueTools::ActionIndex() const
{
    return actions->checkedId();
}

void TFFinihsQueueTools::seFromChange()
{
    // From pushes To ahead of it: with 3 to 5 selected, an 8 in From gives 8 to 8.
    if (seTo->value() < seFrom->value()) seTo->setValue(seFrom->value());
}

void TFFinihsQueueTools::seToChange()
{
    // To is held at From: with 3 to 5 selected, a 2 in To goes back to 3. The correction fires
    // this slot once more, which then finds both equal and stops.
    if (seTo->value() < seFrom->value()) seTo->setValue(seFrom->value());
}

void TFFinihsQueueTools::rgActionClick()
{
    const bool shift = ActionIndex() == 2;
    rgStep->setEnabled(shift);
    rgItem->setEnabled(shift);
}

void TFFinihsQueueTools::RunAction()
{
    switch (ActionIndex()) {
    case 0:
        // The first argument is not the action index: 2 asks for tickets here, 1 for the
        // recalculation in the next case.
        RecalcFromFinishQueue(2, seFrom->value(), seTo->value(), FLane, FMode);
        break;
    case 1:
        if (FMode == 0)
            RecalcFromFinishQueue(1, seFrom->value(), seTo->value(), FLane, 0);
        else
            CopyStartQueueTimes(seFrom->value(), seTo->value(), FLane);
        break;
    case 2: {
        const int step = rbForward->isChecked() ? 1 : -1;
        // Nothing moves beyond the last row or above the first. The range is narrowed here and
        // not in the boxes, where raising To to From would widen it again.
        int from = seFrom->value();
        int to = seTo->value();
        // With 10 rows, a forward shift of 4 to 10 is passed on as 4 to 9. For 10 to 10 the upper
        // bound drops to 9, below the lower one.
        if (step == 1 && to == FRowCount) --to;
        if (step == -1 && to == 1) from = 2;
        // The item is passed as 1 for the time and 2 for the competitor. The upper bound comes
        // last, after the step, unlike in the calls above.
        ShiftQueueEntries(FMode, FLane, from, rbTime->isChecked() ? 1 : 2, step, to);
        break;
    }
    default:
        break;
    }
}

bool ShowFinishQueueTools(int mode, int lane, int currentRow, int rowCount, QWidget *parent)
{
    // The dialog lives on the stack and exec() blocks, so the action has finished by the time this
    // returns.
    TFFinihsQueueTools dialog(mode, lane, currentRow, rowCount, parent);
    return dialog.exec() == QDialog::Accepted;
}
