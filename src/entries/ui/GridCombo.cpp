/*
 * Shows a list of texts as a modal popup and returns the chosen position counted from 1.
 * ShowGridCombo fills the list, sizes the popup to it and runs it; a click or the activation key
 * accepts, and closing in another way gives back the item selected at opening.
 */
#include "entries/ui/GridCombo.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <algorithm>

TFGridCombo::TFGridCombo(QWidget *parent) : TKBXForm(parent), ListBox1(new QListWidget(this))
{
    setObjectName(QStringLiteral("FGridCombo"));
    // A popup: a click outside it closes it like Escape.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No layout: the popup takes the width of the grid column, however narrow.
    ListBox1->setMinimumSize(1, 1);
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        accept();
    });
    connect(ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        ListBox1->setCurrentItem(item);
        accept();
    });
    FormCreate();
}

void TFGridCombo::resizeEvent(QResizeEvent *event)
{
    TKBXForm::resizeEvent(event);
    ListBox1->setGeometry(rect());
}

int TFGridCombo::SelectedItem() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // The current item can be unselected, and that counts as no choice.
    if (item == nullptr || !item->isSelected()) return 0;
    return ListBox1->row(item) + 1;
}

int ShowGridCombo(int left, int top, int width, const QStringList &items, int current)
{
    TFGridCombo popup(QApplication::activeWindow());
    popup.ListBox1->addItems(items);
    if (current >= 1 && current <= items.size()) popup.ListBox1->setCurrentRow(current - 1);
    // Remembered before exec, because the arrow keys can move the selection before the popup is
    // dismissed.
    const int opened = popup.SelectedItem();
    const int itemHeight = items.isEmpty() ? 16 : popup.ListBox1->sizeHintForRow(0);
    popup.setGeometry(
        left, top, width, int(std::max<qsizetype>(1, items.size())) * (itemHeight + 1));
    if (popup.exec() != QDialog::Accepted) return opened;
    return popup.SelectedItem();
}
