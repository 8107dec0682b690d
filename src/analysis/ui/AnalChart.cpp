/*
 * Draws the analysis of one class as a line, bar or point chart and redraws it whenever a control
 * of the window changes. Choosing a class refills the runner list, loads the analysis data set and
 * then calls FillAnalysisChart; the other controls mostly go straight to that redraw.
 * FillAnalysisChart keeps nothing from the previous drawing: it reads the controls through View,
 * drops the old series and axes and asks AnalysisChartValue for each runner and position. The data
 * set is global, so it must be loaded for the class before the chart is filled.
 */
#include "analysis/ui/AnalChart.h"

#include "analysis/AnalysisCore.h"
#include "analysis/ui/AnalTabl.h"
#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "data/ui/SelectRunners.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by q % 5 with runners counted from 1, so runner 1 is solid, runner 4 dashed and runner 5
// takes the dotted style at index 0. Runner 6 is solid again and differs from runner 1 by colour.
constexpr Qt::PenStyle PenStyles[5]
    = {Qt::DotLine, Qt::SolidLine, Qt::DashDotDotLine, Qt::DashDotLine, Qt::DashLine};

// Ten colours told apart at a glance: the chart theme has only five, so with the five pen
// styles runner 6 would be drawn as runner 1, and the legend shows the colour alone.
constexpr QRgb SeriesColours[10] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
    0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};

// Runners count from 1 and wrap after ten: runner 1 takes index 0, runner 10 index 9 and runner 11
// index 0 again. A q of 0 would give a negative index.
QColor seriesColour(int q)
{
    return QColor(SeriesColours[(q - 1) % 10]);
}

// Labels of the positions every so many, so that 30 controls stay readable at the window's
// first size instead of each label being cut to "...".
int positionLabelStep(int positions)
{
    // 20 positions get every label, 31 every second one (1, 3, 5 .. 31) and 45 every fifth (1, 6,
    // 11 .. 41).
    return positions <= 20 ? 1 : positions <= 40 ? 2 : 5;
}

// Each button's id is its index in items, which is what View reads back, so the order of the
// captions is part of the meaning. The buttons are children of the box, and chbAverClick relies on
// that to reach the box through a button. The items must not be empty, since button 0 is checked
// at the end.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &caption,
    const QStringList &items, QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    group = new QButtonGroup(box);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < int(items.size()); ++i) {
        auto *button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

TFAnalChart::TFAnalChart(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FAnalChart"));
    setWindowTitle(LangText("Analýza závodu - graf", "Event analysis - chart"));
    RememberPosition = true;

    cbClass = new QComboBox(this);
    cbClass->setObjectName(QStringLiteral("cbClass"));
    QGroupBox *splits = radioGroup(this, "rgSplits", QString(),
        {LangText("Průběžné časy", "Accumulated times"), LangText("Mezičasy", "Splittimes")},
        rgSplits);
    QGroupBox *placeLoss = radioGroup(this, "rgPlaceLoss", QString(),
        {LangText("Umístění", "Place"), LangText("Ztráta", "Loss") + QStringLiteral(" [min]"),
            LangText("Ztráta", "Loss") + QStringLiteral(" [%]")},
        rgPlaceLoss);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItems(
        {LangText("Čára", "Line"), LangText("Sloupec", "Bar"), LangText("Bod", "Point")});
    cbType->setCurrentIndex(0);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 5);
    SpinEdit1->setValue(1);
    chbAver = new QCheckBox(LangText("Průměr na km", "Average per km"), this);
    chbAver->setObjectName(QStringLiteral("chbAver"));
    btPrint = new QPushButton(LangText("Tisk", "Print"), this);
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setAutoDefault(false);
    btSelRun = new QPushButton(LangText("Vybrat závodníky", "Select runners"), this);
    btSelRun->setObjectName(QStringLiteral("btSelRun"));
    btSelRun->setAutoDefault(false);

    Chart1 = new QChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->chart()->legend()->setAlignment(Qt::AlignRight);

    auto *controls = new QVBoxLayout;
    controls->addWidget(cbClass);
    controls->addWidget(splits);
    controls->addWidget(placeLoss);
    controls->addWidget(chbAver);
    controls->addWidget(cbType);
    controls->addWidget(SpinEdit1);
    controls->addWidget(btSelRun);
    controls->addWidget(btPrint);
    controls->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(Chart1, 1);
    resize(900, 600);

    // The order matters: the combo gives the class name, the runner list and the data set are
    // filled for it, and only then can the chart be drawn. There is no earlier class to return to
    // yet, so the answer of the course check does not stop the loading as it does in
    // cbClassChange.
    FillClassCombo(cbClass, QString());
    shownClass = cbClass->currentText();
    CheckAnalysisCourse(shownClass);
    FillClassRunnerList(shownClass, true);
    LoadAnalysisData(shownClass);
    ChartFirstTenOnly = true;
    FillAnalysisChart();

    // Connected after the first fill, so that setting up the controls draws nothing. The combo
    // boxes use "activated" and the radio groups "idClicked", which come from the user only;
    // cbClassChange can therefore put the old class name back without starting itself again.
    connect(cbClass, &QComboBox::activated, this, [this] { cbClassChange(); });
    connect(rgSplits, &QButtonGroup::idClicked, this, [this] { FillAnalysisChart(); });
    connect(rgPlaceLoss, &QButtonGroup::idClicked, this, [this] { FillAnalysisChart(); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { FillAnalysisChart(); });
    connect(chbAver, &QCheckBox::clicked, this, [this] { chbAverClick(); });
    connect(cbType, &QComboBox::activated, this, [this] { cbTypeChange(); });
    connect(btSelRun, &QPushButton::clicked, this, [this] { btSelRunClick(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });

    FormCreate();
}

QChart *TFAnalChart::Chart() const
{
    return Chart1->chart();
}

// Translates the radio ids into the view that the titles and values are computed from. A group
// without a checked button reports -1, which becomes 0 (place) for PlaceLoss and false for Legs.
TAnalysisChartView TFAnalChart::View() const
{
    TAnalysisChartView view;
    view.Legs = rgSplits->checkedId() == 1;
    view.PlaceLoss = std::max(rgPlaceLoss->checkedId(), 0);
    view.Average = chbAver->isChecked();
    return view;
}

void TFAnalChart::FillAnalysisChart()
{
    QChart *chart = Chart();
    // This also deletes the series. The axes need their own loop: removeAxis hands the axis back
    // to the caller, so without the delete each redraw would leave the old ones behind. axes()
    // returns a list of its own, which stays valid while the chart's axes are removed.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    const TAnalysisChartView view = View();
    chart->setTitle(AnalysisChartTitle(view));

    const int runners = ChartFirstTenOnly ? std::min(AnalysisRunnerCount, 10) : AnalysisRunnerCount;
    // One position more than there are controls: with 12 controls j runs from 1 to 13.
    const int positions = AnalysisControlCount + 1;
    // The greatest value drawn, gathered while the series are filled; it sets the height of the Y
    // axis at the end.
    double top = 0;
    QList<QAbstractSeries *> made;
    if (cbType->currentIndex() == 1) {
        auto *bars = new QBarSeries(chart);
        for (int q = 1; q <= runners; ++q) {
            // One set per runner holding a value for every position. The sets have to be equally
            // long and without holes, because a bar's place on the axis is its index in the set.
            auto *set = new QBarSet(AnalysisChartSeriesTitle(q), bars);
            set->setColor(seriesColour(q));
            for (int j = 1; j <= positions; ++j) {
                // A bar of no height where the runner has no value.
                const double value = AnalysisChartValue(view, q, j).value_or(0.0);
                top = std::max(top, value);
                set->append(value);
            }
            bars->append(set);
        }
        chart->addSeries(bars);
        made << bars;
        const int step = positionLabelStep(positions);
        QAbstractAxis *axisX = nullptr;
        if (step == 1) {
            auto *categories = new QBarCategoryAxis(chart);
            for (int j = 1; j <= positions; ++j)
                categories->append(QString::number(j));
            axisX = categories;
        } else {
            // A label under every position would be cut to "..." each: the positions are
            // labelled every so many, under their bars (the bars of position j stand at j - 1).
            auto *labelled = new QCategoryAxis(chart);
            // Bar groups stand at 0, 1, 2 .., so half a unit is added on both sides to show the
            // outer groups whole. With 31 positions the range is -0.5 to 30.5, and label "1" is at
            // 0, "3" at 2 and "31" at 30.
            labelled->setRange(-0.5, positions - 0.5);
            labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            for (int j = 1; j <= positions; j += step)
                labelled->append(QString::number(j), j - 1);
            axisX = labelled;
        }
        // The series and the axis must both belong to the chart before they can be attached to
        // each other, so addSeries and addAxis come before attachAxis.
        chart->addAxis(axisX, Qt::AlignBottom);
        bars->attachAxis(axisX);
    } else {
        const bool lines = cbType->currentIndex() == 0;
        for (int q = 1; q <= runners; ++q) {
            // A line breaks where the runner has no value: each stretch is a series of its own,
            // drawn alike, and only the first has a legend entry.
            QList<QXYSeries *> pieces;
            // Starts as true so that the first value opens a piece. With values at positions 1, 2
            // and 4, a line chart gets the pieces {1, 2} and {4}, and nothing is drawn across
            // position 3.
            bool gap = true;
            for (int j = 1; j <= positions; ++j) {
                const std::optional<double> value = AnalysisChartValue(view, q, j);
                if (!value) {
                    gap = true;
                    continue;
                }
                // Points have no line to break, so they stay in one series however many values are
                // absent.
                if (pieces.isEmpty() || (gap && lines)) {
                    QXYSeries *piece = lines ? static_cast<QXYSeries *>(new QLineSeries(chart))
                                             : static_cast<QXYSeries *>(new QScatterSeries(chart));
                    piece->setName(AnalysisChartSeriesTitle(q));
                    pieces << piece;
                }
                gap = false;
                top = std::max(top, *value);
                // X is the position itself, counted from 1, unlike the bars, which count from 0.
                pieces.last()->append(j, *value);
            }
            // A runner without any value still has his legend entry.
            if (pieces.isEmpty()) {
                // This empty series draws nothing; it carries the name and colour for the legend.
                QXYSeries *piece = lines ? static_cast<QXYSeries *>(new QLineSeries(chart))
                                         : static_cast<QXYSeries *>(new QScatterSeries(chart));
                piece->setName(AnalysisChartSeriesTitle(q));
                pieces << piece;
            }
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                QXYSeries *series = pieces.at(i);
                // The series is added before it is styled: the chart's theme sets colours on
                // adding and would overwrite the pen, and the legend markers looked up below exist
                // only from then on.
                chart->addSeries(series);
                QPen pen = series->pen();
                pen.setColor(seriesColour(q));
                if (lines) {
                    pen.setWidth(SpinEdit1->value());
                    pen.setStyle(PenStyles[q % 5]);
                }
                series->setPen(pen);
                // For points this fills the marker, while the pen draws only its outline; for
                // lines it repeats the pen's colour.
                series->setColor(seriesColour(q));
                if (i > 0) {
                    for (QLegendMarker *marker : chart->legend()->markers(series))
                        marker->setVisible(false);
                }
                made << series;
            }
        }
        auto *axisX = new QValueAxis(chart);
        // A course with a single position would give the empty range 1 to 1, so the axis reaches
        // at least 2.
        axisX->setRange(1, std::max(positions, 2));
        axisX->setTickType(QValueAxis::TicksDynamic);
        // Ticks are counted from 1 and not from a multiple of the interval, so with a step of 5
        // the labels are 1, 6, 11 and so on.
        axisX->setTickAnchor(1);
        axisX->setTickInterval(positionLabelStep(positions));
        axisX->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(axisX, Qt::AlignBottom);
        for (QAbstractSeries *series : made)
            series->attachAxis(axisX);
    }
    auto *axisY = new QValueAxis(chart);
    // At least 0 to 1, so that a chart without values or with nothing but zeros still has a usable
    // axis.
    axisY->setRange(0, std::max(top, 1.0));
    axisY->applyNiceNumbers();
    // Rounding to nice numbers may move both ends, so the lower end is put back to 0.
    axisY->setMin(0);
    // Small ranges get a tick at every whole number: a maximum of 8 gives 0, 1, 2 .. 8. Above 10
    // the tick count chosen by the rounding stays.
    if (axisY->max() <= 10) {
        axisY->setTickType(QValueAxis::TicksDynamic);
        axisY->setTickAnchor(0);
        axisY->setTickInterval(1);
    }
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QAbstractSeries *series : made)
        series->attachAxis(axisY);
}

// shownClass is updated together with the data, so that it keeps naming the class that is drawn;
// cbClassChange falls back on it when a class is refused.
void TFAnalChart::loadShownClass()
{
    shownClass = cbClass->currentText();
    FillClassRunnerList(cbClass->currentText(), true);
    LoadAnalysisData(cbClass->currentText());
    FillAnalysisChart();
}

void TFAnalChart::cbClassChange()
{
    if (!CheckAnalysisCourse(cbClass->currentText())) {
        // The box names the class drawn, which "Select runners" then reads.
        cbClass->setCurrentText(shownClass);
        // Nothing has been reloaded at this point, so the old chart and data set remain.
        return;
    }
    loadShownClass();
}

void TFAnalChart::chbAverClick()
{
    // A button's parent is its group box, so this greys the whole box with its caption; doing it
    // once per button only repeats the same setting. The checked buttons keep their state and
    // apply again when the average is switched off.
    for (QButtonGroup *group : {rgSplits, rgPlaceLoss}) {
        for (QAbstractButton *button : group->buttons())
            button->parentWidget()->setEnabled(!chbAver->isChecked());
    }
    FillAnalysisChart();
}

void TFAnalChart::cbTypeChange()
{
    // A change of chart type returns to the first ten runners, even after "Select runners" had
    // lifted the limit.
    ChartFirstTenOnly = true;
    FillAnalysisChart();
    // The width is applied to lines only, so the box is of use just for type 0.
    SpinEdit1->setEnabled(cbType->currentIndex() == 0);
}

void TFAnalChart::btSelRunClick()
{
    // Cancel leaves the data and the chart as they are. After OK the data set is loaded anew, and
    // the limit of ten is lifted before the redraw so that a longer selection is drawn in full.
    if (!RunSelectRunnersDialog(cbClass->currentText(), false, true)) return;
    LoadAnalysisData(cbClass->currentText());
    ChartFirstTenOnly = false;
    FillAnalysisChart();
}

void TFAnalChart::btPrintClick()
{
    PrintAnalysisWindow(*this);
}

void ShowAnalysisChart()
{
    // exec returns only when the window is closed, so the window can live on the stack.
    TFAnalChart chart(DialogParent());
    chart.exec();
}
