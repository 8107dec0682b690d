#pragma once
// A captioned group of radio buttons whose items can be replaced, as the list wizards use for
// their choices that change with the stage.

#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption, QWidget *parent = nullptr);

    // New items, none selected.
    void SetItems(const QStringList &items);
    QStringList Items() const;
    int Count() const;
    // -1 when none is selected.
    int ItemIndex() const;
    // An index outside the items selects none.
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const;

Q_SIGNALS:
    // A click of the user (or a test) on an item.
    void Clicked(int index);

private:
    QButtonGroup *group;
    QVBoxLayout *layout;
};
