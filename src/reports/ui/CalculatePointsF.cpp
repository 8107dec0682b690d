/*
 * Builds a modal form of four number fields, runs it, and hands the accepted numbers to
 * CalculatePoints. The constructor creates the widgets, wires the buttons to the dialog's result
 * and lays everything out. RunCalculatePointsDialog then reads the fields straight from the form's
 * public members, which is possible because the form is a local object that outlives exec.
 */
#include "reports/ui/CalculatePointsF.h"

#include "common/ui/MySpin.h"
#include "reports/PlaceCalc.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The limits are set before the value, so a starting value has to lie within 0 to 9999.
TMySpinEdit *pointsEdit(QWidget *parent, const char *name, int value)
{
    auto *edit = new TMySpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetMinValue(0);
    edit->SetMaxValue(9999);
    edit->SetValue(value);
    return edit;
}

} // namespace

TCalculatePointsF::TCalculatePointsF(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("CalculatePointsF"));
    setWindowTitle(DesignText("Spočítat body dle umístění", "Calculate points by place"));
    lbWinner = new QLabel(
        DesignText("Body vítěze (bez bonusu)", "Winner's points (without bonus)"), this);
    lb1stBonus = new QLabel(DesignText("Bunus 1.místo", "Bonus for the 1st place"), this);
    lb2ndBonus = new QLabel(DesignText("Bonus 2.místo", "Bonus for the 2nd place"), this);
    lb3rdBonus = new QLabel(DesignText("Bonus 3.místo", "Bonus for the 3rd place"), this);
    seWinner = pointsEdit(this, "seWinner", 93);
    se1stBonus = pointsEdit(this, "se1stBonus", 7);
    se2ndBonus = pointsEdit(this, "se2ndBonus", 3);
    se3rdBonus = pointsEdit(this, "se3rdBonus", 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btOK = buttons->button(QDialogButtonBox::Ok);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = buttons->button(QDialogButtonBox::Cancel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // The button box only emits signals; these two connections turn them into the result that exec
    // returns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    // A pair's position in this list is its grid row, so a further field needs only one more pair
    // here.
    const QList<QPair<QLabel *, TMySpinEdit *>> rows = {{lbWinner, seWinner},
        {lb1stBonus, se1stBonus}, {lb2ndBonus, se2ndBonus}, {lb3rdBonus, se3rdBonus}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    TranslateTexts = true;
    // FormCreate comes last, when the widgets exist and TranslateTexts is set.
    FormCreate();
}

void RunCalculatePointsDialog(QWidget *parent)
{
    TCalculatePointsF dialog(parent);
    // Any result but OK leaves without calculating. Untouched defaults are passed as 93, 7, 3 and
    // 1: the winner's bonus travels separately and is not added to 100 here.
    if (dialog.exec() != QDialog::Accepted) return;
    CalculatePoints(dialog.seWinner->GetValue(), dialog.se1stBonus->GetValue(),
        dialog.se2ndBonus->GetValue(), dialog.se3rdBonus->GetValue());
}
