// The chart's point values on a hand-made data set: losses against a position without a best
// time, and against a best time of 0, are 0, not the runner's whole time; a missing time or
// place is a gap ("-"), not 0; losses and averages are decimal minutes.

#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisCore.h"

#include <QtTest/QTest>

namespace {

QString valueText(const std::optional<double> &value, bool whole = false)
{
    if (!value) return QStringLiteral("-");
    return QString::number(*value, 'f', whole ? 0 : 2);
}

} // namespace

class TestAnalysisChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ResetAnalysisData(); }

    void lossNeedsABestTime_data()
    {
        QTest::addColumn<bool>("legs");
        QTest::addColumn<int>("placeLoss");
        QTest::addColumn<QString>("values"); // runner 1 at positions 1..3, then runner 2
        QTest::newRow("accumulated minutes") << false << 1 << "1.00 0.00 0.00 | - - -";
        QTest::newRow("accumulated percent") << false << 2 << "25.00 0.00 0.00 | - - -";
        QTest::newRow("leg minutes") << true << 1 << "1.00 0.00 0.00 | - - -";
        QTest::newRow("leg percent") << true << 2 << "25.00 0.00 0.00 | - - -";
    }
    void lossNeedsABestTime()
    {
        QFETCH(bool, legs);
        QFETCH(int, placeLoss);
        QFETCH(QString, values);
        const auto t = [](TMinSec x) { return MinSecToPacked(x); };
        // Position 2 has no best time, position 3 a best time of 0; runner 2 has no times.
        AnalysisControlCount = 2;
        AnalysisRunnerCount = 2;
        AnalysisPositionCount = 3;
        AnalysisAccTimes
            = {{}, {NoTime, t(5.00), t(9.00), t(12.00)}, {NoTime, NoTime, NoTime, NoTime}};
        AnalysisLegTimes
            = {{}, {NoTime, t(5.00), t(4.00), t(3.00)}, {NoTime, NoTime, NoTime, NoTime}};
        AnalysisBestAccTimes = {NoTime, t(4.00), NoTime, t(0.00)};
        AnalysisBestLegTimes = {NoTime, t(4.00), NoTime, t(0.00)};
        TAnalysisChartView view;
        view.Legs = legs;
        view.PlaceLoss = placeLoss;
        QStringList runners;
        for (int r = 1; r <= 2; ++r) {
            QStringList texts;
            for (int j = 1; j <= 3; ++j)
                texts << valueText(AnalysisChartValue(view, r, j));
            runners << texts.join(QLatin1Char(' '));
        }
        QCOMPARE(runners.join(QStringLiteral(" | ")), values);
    }

    // 1:30 behind is 1.5 minutes on the axis, not 1.30; a runner without a time at a control or
    // without a place there has no point, where 0 would draw him as the best.
    void decimalMinutesAndGaps_data()
    {
        QTest::addColumn<bool>("legs");
        QTest::addColumn<int>("placeLoss");
        QTest::addColumn<bool>("average");
        QTest::addColumn<QString>("values"); // positions 1..3
        QTest::newRow("accumulated loss") << false << 1 << false << "1.50 - 0.75";
        QTest::newRow("leg loss") << true << 1 << false << "1.50 - -";
        QTest::newRow("accumulated places") << false << 0 << false << "2 - 1";
        QTest::newRow("average per km") << false << 0 << true << "2.75 - -";
    }
    void decimalMinutesAndGaps()
    {
        QFETCH(bool, legs);
        QFETCH(int, placeLoss);
        QFETCH(bool, average);
        QFETCH(QString, values);
        const auto t = [](TMinSec x) { return MinSecToPacked(x); };
        AnalysisControlCount = 2;
        AnalysisRunnerCount = 1;
        AnalysisPositionCount = 3;
        // 5:30 to control 1 (2 km), no time at control 2, 12:45 at the finish.
        AnalysisAccTimes = {{}, {NoTime, t(5.30), NoTime, t(12.45)}};
        AnalysisLegTimes = {{}, {NoTime, t(5.30), NoTime, NoTime}};
        AnalysisAccPlaces = {{}, {0, 2, 0, 1}};
        AnalysisLegPlaces = {{}, {0, 2, 0, 0}};
        AnalysisBestAccTimes = {NoTime, t(4.00), t(8.00), t(12.00)};
        AnalysisBestLegTimes = {NoTime, t(4.00), t(4.00), t(4.00)};
        AnalysisCumLength = {0.0, 2.0, 3.0, 4.0};
        TAnalysisChartView view;
        view.Legs = legs;
        view.PlaceLoss = placeLoss;
        view.Average = average;
        QStringList texts;
        for (int j = 1; j <= 3; ++j)
            texts << valueText(AnalysisChartValue(view, 1, j), placeLoss == 0 && !average);
        QCOMPARE(texts.join(QLatin1Char(' ')), values);
    }
};

QTEST_APPLESS_MAIN(TestAnalysisChart)
#include "tst_analysischart.moc"
