// The chart's point values on a hand-made data set: losses against a position without a best
// time, and against a best time of 0, are 0, not the runner's whole time; a missing time is 0.

#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisCore.h"

#include <QtTest/QTest>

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
        QTest::newRow("accumulated minutes") << false << 1 << "1.00 0.00 0.00 | 0.00 0.00 0.00";
        QTest::newRow("accumulated percent") << false << 2 << "25.00 0.00 0.00 | 0.00 0.00 0.00";
        QTest::newRow("leg minutes") << true << 1 << "1.00 0.00 0.00 | 0.00 0.00 0.00";
        QTest::newRow("leg percent") << true << 2 << "25.00 0.00 0.00 | 0.00 0.00 0.00";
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
                texts << QString::number(AnalysisChartValue(view, r, j), 'f', 2);
            runners << texts.join(QLatin1Char(' '));
        }
        QCOMPARE(runners.join(QStringLiteral(" | ")), values);
    }
};

QTEST_APPLESS_MAIN(TestAnalysisChart)
#include "tst_analysischart.moc"
