/*
 * Wraps an exclusive button group in which a button's id equals its position from 0, so an index
 * means the same in each method.
 */
#include "reports/ui/RadioGroup.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), group(new QButtonGroup(this)), layout(new QVBoxLayout(this))
{
    // idClicked comes from clicks only, so SetItemIndex changes the selection without emitting
    // Clicked.
    connect(group, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

void TRadioGroup::SetItems(const QStringList &items)
{
    // buttons() returns a separate list, so removing buttons doesn't disturb the loop. Deleting a
    // button also takes it out of the layout.
    for (QAbstractButton *button : group->buttons()) {
        group->removeButton(button);
        delete button;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        group->addButton(button, i);
        layout->addWidget(button);
    }
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (int i = 0; i < Count(); ++i)
        items.append(group->button(i)->text());
    return items;
}

int TRadioGroup::Count() const
{
    return int(group->buttons().size());
}

int TRadioGroup::ItemIndex() const
{
    return group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *button = group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button; let go of it for a moment.
    if (QAbstractButton *checked = group->checkedButton()) {
        // While the group is exclusive, unchecking its checked button has no effect.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

QRadioButton *TRadioGroup::Button(int index) const
{
    // Null for an index without a button.
    return qobject_cast<QRadioButton *>(group->button(index));
}
