#pragma once
// The grid list popup: a borderless list that opens under a button cell of a grid; a click on
// an item closes it with that item.

#include "common/ui/KBXForms.h"

#include <QtCore/QStringList>

class QListWidget;

class TFGridCombo : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFGridCombo(QWidget *parent = nullptr);

    // The selected item from 1, 0 when none is selected.
    int SelectedItem() const;

    QListWidget *ListBox1;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Shows the items at (left, top) on the screen, `width` wide and one item line plus a pixel
// high per item, with `current` (from 1) selected. The item chosen from 1; closed without a
// choice, the current item; 0 when none was selected.
int ShowGridCombo(int left, int top, int width, const QStringList &items, int current);
