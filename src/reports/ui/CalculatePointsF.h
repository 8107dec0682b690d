#pragma once
// The dialog of the points by place: the winner's points and the bonuses of the first three
// places, each time from their defaults.

#include "common/ui/KBXForms.h"

class QLabel;
class QPushButton;
class TMySpinEdit;

class TCalculatePointsF : public TKBXForm
{
    Q_OBJECT
public:
    explicit TCalculatePointsF(QWidget *parent = nullptr);

    QLabel *lbWinner = nullptr;
    QLabel *lb1stBonus = nullptr;
    QLabel *lb2ndBonus = nullptr;
    QLabel *lb3rdBonus = nullptr;
    TMySpinEdit *seWinner = nullptr;
    TMySpinEdit *se1stBonus = nullptr;
    TMySpinEdit *se2ndBonus = nullptr;
    TMySpinEdit *se3rdBonus = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
};

// Shows the dialog modally; on OK gives the runs of the current stage their points.
void RunCalculatePointsDialog(QWidget *parent = nullptr);
