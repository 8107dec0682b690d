#pragma once
// The analysis chart: one series per runner of a class over the controls, showing places,
// losses in minutes or per cent of the accumulated or leg times, or the average per km. The
// values and titles come from analysis/AnalysisChart.h; the series are Qt Charts'. With lines
// and points each runner is a series of his own; with bars each runner is a bar set of one bar
// series, so the runners' bars stand side by side at each control.

#include "analysis/AnalysisChart.h"
#include "common/ui/KBXForms.h"

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class TFAnalChart : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFAnalChart(QWidget *parent = nullptr);

    // Rebuilds every series from the analysis data set.
    void FillAnalysisChart();
    TAnalysisChartView View() const;
    QChart *Chart() const;

    void cbClassChange();
    void cbTypeChange();
    void btSelRunClick();
    void btPrintClick();

    QComboBox *cbClass;
    QButtonGroup *rgSplits; // ids 0 accumulated, 1 leg times
    QButtonGroup *rgPlaceLoss; // ids 0 place, 1 loss in minutes, 2 loss in per cent
    QComboBox *cbType; // 0 line, 1 bar, 2 point
    QSpinBox *SpinEdit1; // line width
    QCheckBox *chbAver;
    QPushButton *btPrint;
    QPushButton *btSelRun;
    QChartView *Chart1;
    // While set only the first 10 runners of the list get a series.
    bool ChartFirstTenOnly = true;

private:
    void chbAverClick();
    void loadShownClass();
    QString shownClass;
};

// Opens the chart modally and frees it when it is closed.
void ShowAnalysisChart();
