/*
 * Shows a list of lines in a modal dialog and returns the index of the line picked, or -1.
 * InstallListPicker registers the picker, whose PickListLine builds a dialog for each call, runs
 * it and asks it for the selected row.
 */
#include "common/ui/SelectListDlg.h"
#include "common/ui/MessageBoxes.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFSelectListDlg::TFSelectListDlg(
    const QString &caption, const QStringList &lines, int selected, QWidget *parent)
    : TKBXForm(parent), FListBox(new QListWidget(this)), FOkButton(nullptr)
{
    // A small window of its own: no translated texts, no stored place.
    setObjectName(QStringLiteral("FSelectListDlg"));
    setWindowFlag(Qt::Tool);
    setWindowTitle(caption);
    resize(420, 300);

    FListBox->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FListBox->addItems(lines);
    // An index outside the list, such as -1 or 5 with five lines, preselects nothing.
    if (selected >= 0 && selected < lines.size()) FListBox->setCurrentRow(selected);
    // The line double-clicked is the one confirmed.
    connect(FListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        FListBox->setCurrentItem(item);
        accept();
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    FOkButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FListBox, 1);
    layout->addWidget(buttons);
}

int TFSelectListDlg::SelectedIndex() const
{
    const QListWidgetItem *item = FListBox->currentItem();
    // The current item can be unselected, for example after a Ctrl+click on it, so being current
    // is not enough.
    if (item == nullptr || !item->isSelected()) return -1;
    return FListBox->row(item);
}

int TQtListPicker::PickListLine(const QString &caption, const QStringList &lines, int selected)
{
    TFSelectListDlg dialog(caption, lines, selected, DialogParent());
    // Closing the window without confirming gives -1 even when a line is selected.
    if (dialog.exec() != QDialog::Accepted) return -1;
    // OK on an empty list, or with no line selected, picks nothing.
    return dialog.SelectedIndex();
}

void InstallListPicker()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static TQtListPicker picker;
    SetListPickerUi(&picker);
}
