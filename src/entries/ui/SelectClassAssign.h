#pragma once
// Which kind of class assignment for finals the competitors window runs.

#include "common/ui/KBXForms.h"

class QListWidget;
class QPushButton;

class TFSelectClassAssign : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFSelectClassAssign(QWidget *parent = nullptr);

    // The item selected from 1, 0 when none is.
    int SelectedItem() const;

    QListWidget *ListBox1;
    QPushButton *btOK;
    QPushButton *btCancel;
};

// 1 short-course semifinal, 2 short-course final, 3 ranking; 0 for OK with nothing selected;
// -1 when the dialog was cancelled.
int SelectClassAssignment();
