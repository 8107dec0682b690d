/*
 * Asks the user to pick one of three kinds of class assignment in a small modal dialog and returns
 * the choice as a number. SelectClassAssignment runs the dialog and, once it is accepted, takes
 * the number from SelectedItem.
 */
#include "entries/ui/SelectClassAssign.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFSelectClassAssign::TFSelectClassAssign(QWidget *parent)
    : TKBXForm(parent), ListBox1(new QListWidget(this))
{
    setObjectName(QStringLiteral("FSelectClassAssign"));
    setWindowTitle(LangText("Rozdělení do kategorií", "Class assing"));
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The order of these items fixes the returned numbers, so a new kind belongs at the end.
    ListBox1->addItems({LangText("Krátká trať-semifinále", "Short course-semifinal"),
        LangText("Krátká trať-finále", "Short course-final"), QStringLiteral("Ranking")});
    // Preselects the first row, so pressing OK at once gives 1.
    ListBox1->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btOK = buttons->button(QDialogButtonBox::Ok);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = buttons->button(QDialogButtonBox::Cancel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(buttons);
    resize(260, 170);
    FormCreate();
}

int TFSelectClassAssign::SelectedItem() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // The current row can be deselected and still be current, so both are checked.
    if (item == nullptr || !item->isSelected()) return 0;
    // Rows count from 0: the second item is row 1 and gives 2.
    return ListBox1->row(item) + 1;
}

int SelectClassAssignment()
{
    TFSelectClassAssign dialog(DialogParent());
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.SelectedItem();
}
