#pragma once
// The leg comparison window: one leg given by the codes of its two points, the runs of the
// current stage over it (all classes or one), fastest first, each row coloured by its loss as
// the analysis table colours a leg. The rows come from CompareLegs (analysis/LegComparison.h).

#include "analysis/LegComparison.h"
#include "common/ui/KBXForms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFAnalLegs : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAnalLegs(QWidget *parent = nullptr);

    // The btDo handler: fills the grid for the leg.
    void CompareLegs();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QSpinBox *seCont1;
    QSpinBox *seCont2;
    QPushButton *btDo;
    QComboBox *cbClasses;
    QCheckBox *chbAllClasses;
    QTableWidget *StringGrid1;

private:
    void chbAllClassesClick();
    void fillGrid(const QList<TLegComparisonRow> &rows);
};

// A new comparison window, shown at once; it frees itself when closed.
void ShowAnalysisLegs();
