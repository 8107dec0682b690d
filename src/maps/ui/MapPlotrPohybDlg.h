#pragma once
// The pen-moving dialog "Set synchronizing point": the user steps the plotter pen (or the
// printing position) onto the synchronizing point, enters an offset for the output, or stores
// controls where the pen stands. The work is done by maps/PlotterMove.

#include "common/ui/KBXForms.h"
#include "maps/PlotterMove.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TMySpinEdit;

class TMapPlotrPohybDlg : public TKBXForm
{
    Q_OBJECT
public:
    TMapPlotrPohybDlg(bool offsetOnly, bool takeCoordinates, QWidget *parent = nullptr);
    ~TMapPlotrPohybDlg() override;

    void MovePen(TPenStepDirection direction);
    void ShowPosition();
    void btCrossesClick();
    void btSetControlClick();

    TPlotterMoveState State;

    QButtonGroup *rgStep;
    TMySpinEdit *seSmall;
    TMySpinEdit *seMiddle;
    TMySpinEdit *seLarge;
    QPushButton *btUp;
    QPushButton *btDown;
    QPushButton *btRight;
    QPushButton *btLeft;
    QPushButton *btCrosses;
    QLabel *lbPosition;
    QLabel *lbCode;
    QLineEdit *edCode;
    QPushButton *btSetControl;
    QPushButton *btOK;
    QPushButton *btCancel;
};

// Installs the dialog for the output layer (modal, owned by the active window, the arrow cursor
// while it is shown).
void InstallPlotterMoveDialog();
