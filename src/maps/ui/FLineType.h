#pragma once
// The properties of one line or area object: its line and area style, hatching, plotter pen,
// dash and gap, whether it is drawn, and the runner whose route it is, with the tools that
// correct a route's stored points (stretch, move, rotate, reverse) and export it. The tools
// work on the stored points at once, so they stay even when the dialog is then cancelled.

#include "common/ui/KBXForms.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct TLineRecord;

class TFLineType : public TKBXForm
{
    Q_OBJECT
public:
    TFLineType(TLineRecord &rec, const std::function<void()> &redrawMap, QWidget *parent = nullptr);

    void UpdateEnabled();

    QButtonGroup *rgLine;
    QButtonGroup *rgArea;
    QGroupBox *gbLine;
    QGroupBox *gbArea;
    QCheckBox *chbDraw;
    QSpinBox *seAngle;
    QDoubleSpinBox *seDiff;
    QSpinBox *sePen;
    QDoubleSpinBox *seLonger;
    QDoubleSpinBox *seShorter;
    QLabel *lbID;
    QGroupBox *gbCompetitor;
    QLabel *lbRunner;
    QLineEdit *edRunnersId;
    QLabel *lbName;
    QPushButton *btSelect;
    QDoubleSpinBox *seCorrectXProc;
    QDoubleSpinBox *seCorrectYProc;
    QDoubleSpinBox *seCorrectX;
    QDoubleSpinBox *seCorrectY;
    QDoubleSpinBox *seCorrectAngle;
    QPushButton *btApply;
    QPushButton *btTurn;
    QPushButton *btExport;
    QPushButton *btOK;
    QPushButton *btCancel;

    int LineId = 0;

private:
    void edRunnersIdChange();
    void btSelectClick();
    void btApplyClick();
    void btTurnClick();
    void btExportClick();
    void btOKClick();

    TLineRecord &FRec;
    QString FOldRunnerText;
    std::function<void()> FRedrawMap;
};

// The dialog on the record; true on OK, with the record and the runs' route links updated (the
// caller writes the record). `redrawMap` runs after each route tool.
bool EditLineProperties(
    TLineRecord &rec, const std::function<void()> &redrawMap = {}, QWidget *parent = nullptr);
