#pragma once
// The finish-queue tools: one action (tickets, results again, data moved by a row) over a range
// of the rows of the finish or start queue.

#include "common/ui/KBXForms.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QSpinBox;

class TFFinihsQueueTools : public TKBXForm
{
    Q_OBJECT
public:
    // `mode` 0 the finish queue, 1 the start queue, which has no tickets to print.
    TFFinihsQueueTools(int mode, int lane, int currentRow, int rowCount, QWidget *parent = nullptr);

    QGroupBox *rgAction;
    QButtonGroup *actions;
    QSpinBox *seFrom;
    QSpinBox *seTo;
    QGroupBox *rgStep;
    QRadioButton *rbForward;
    QRadioButton *rbBackward;
    QGroupBox *rgItem;
    QRadioButton *rbTime;
    QRadioButton *rbCompetitor;

    // The action as the finish queue counts them: 0 tickets, 1 results, 2 shift.
    int ActionIndex() const;
    // Runs the chosen action over the rows.
    void RunAction();

private:
    void seFromChange();
    void seToChange();
    void rgActionClick();

    int FMode;
    int FLane;
    int FRowCount;
};

// True when an action ran.
bool ShowFinishQueueTools(
    int mode, int lane, int currentRow, int rowCount, QWidget *parent = nullptr);
