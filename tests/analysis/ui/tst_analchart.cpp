// The analysis chart on a real event (SQLite tables): 25 runners of one class, the first 10
// with a series on opening, all after the runner selection, 10 again after a change of type;
// the titles and point values of every choice, the pens of the lines, a free-order class
// refused with the series kept, the print of the window, and cards read at the finish without
// the split-time places calculated. Leaves analchart.png in the test's folder for a look at the
// chart.

#include "analysis/AnalysisCore.h"
#include "analysis/ui/AnalChart.h"
#include "analysis/ui/AnalTabl.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "reports/PlaceCalc.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCore/QRegularExpression>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace {

class PickAll : public TRunnerPickerUi
{
public:
    bool SelectRunners(const QString &, bool, bool, QStringList &chosen) override
    {
        chosen = AnalysisRunnerList;
        return true;
    }
};

int32_t addRunner(int32_t classId, const QString &name, std::initializer_list<TMinSec> legs)
{
    const int32_t person = EventStore::addPerson(name, 0);
    TMinSec acc = 0;
    for (TMinSec leg : legs)
        acc = AddMinSec(acc, leg);
    const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [&](TRunRecord &r) {
        r.StartTime = MinSecToPacked(10.00);
        r.RunTime = MinSecToPacked(acc);
    });
    int position = 1;
    acc = 0;
    for (TMinSec leg : legs) {
        acc = AddMinSec(acc, leg);
        StoreSplit(1, run, position++, acc, leg);
    }
    return run;
}

int32_t addCourse(const QString &name, std::initializer_list<int> codes, bool freeOrder)
{
    TCourseRecord course = CourseFixture::singleCourse(name, codes);
    RecalcCourse(course, true, false);
    course.FreeSequence = freeOrder ? 1 : 0;
    return CourseFixture::store(course);
}

// H25 on S1 -> 31 (1 km) -> 32 (2 km) -> 35 (2 km) -> F21 (4 km): R01 fastest on every leg,
// R02 0.30 behind on the first leg, 1.00 on the second and level after; R03..R25 slower. OPEN
// runs a free-order course.
void buildEvent()
{
    CourseFixture::addMap();
    const int32_t course = addCourse(QStringLiteral("A"), {31, 32, 35}, false);
    const int32_t score = addCourse(QStringLiteral("SCORE"), {31, 32}, true);
    const int32_t h25 = EventStore::addClass(QStringLiteral("H25"), {course});
    const int32_t open = EventStore::addClass(QStringLiteral("OPEN"), {score});
    addRunner(h25, QStringLiteral("R01"), {5.00, 2.00, 3.00, 1.00});
    addRunner(h25, QStringLiteral("R02"), {5.30, 3.00, 3.00, 1.00});
    for (int i = 3; i <= 25; ++i)
        addRunner(h25, QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')),
            {6.00 + i / 100.0, 4.00, 4.00, 2.00});
    addRunner(open, QStringLiteral("O01"), {1.00, 1.00, 1.00});
    CalculateSplitPlaces();
}

// GAPS on the course of H25: G01 fastest on every leg, G02 without a time at control 32.
void addGapsClass()
{
    const int32_t course = addCourse(QStringLiteral("GAPS"), {31, 32, 35}, false);
    const int32_t gaps = EventStore::addClass(QStringLiteral("GAPS"), {course});
    addRunner(gaps, QStringLiteral("G01"), {5.00, 2.00, 3.00, 1.00});
    const int32_t person = EventStore::addPerson(QStringLiteral("G02"), 0);
    const int32_t run = EventStore::addRun(1, 0, 0, person, gaps, [](TRunRecord &r) {
        r.StartTime = MinSecToPacked(10.00);
        r.RunTime = MinSecToPacked(13.30);
    });
    StoreSplit(1, run, 1, 6.00, 6.00);
    StoreSplit(1, run, 2, 32000, 32000);
    StoreSplit(1, run, 3, 12.00, 32000);
    StoreSplit(1, run, 4, 13.30, 1.30);
    CalculateSplitPlaces();
}

// The runners' series: the bar sets of a bar chart, else the series.
int runnerSeries(QChart *chart)
{
    if (auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0)))
        return int(bars->count());
    return int(chart->series().size());
}

QString values(QChart *chart, int index)
{
    QStringList texts;
    const auto *series = qobject_cast<QXYSeries *>(chart->series().at(index));
    for (const QPointF &point : series->points())
        texts << QString::number(point.x()) + QLatin1Char(':') + QString::number(point.y(), 'f', 2);
    return texts.join(QLatin1Char(' '));
}

// The card read at the finish through its log line, the first punches at these clocks.
void readCard(int32_t cardNo, const QString &finish, const QStringList &clocks)
{
    TECardRecord card = QueueEvent::card(cardNo, finish);
    for (int i = 0; i < clocks.size(); ++i)
        card.PunchClocks[size_t(i)] = ParseCardClock(clocks.at(i));
    TECardRecord read;
    QVERIFY(ParseReadOutLogLine(
        ReadoutLogLine(card, QDateTime(QDate(2024, 5, 1), QTime(12, 0))), read, true));
    ProcessReadOutCard(cardNo, 0, nullptr, read.FinishEntry.Time, 1, read);
}

void chooseType(TFAnalChart &window, int type)
{
    window.cbType->setCurrentIndex(type);
    window.cbTypeChange();
}

} // namespace

class TestAnalChart : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        CurrentStage = 1;
        QVERIFY(store.open(StoreMode::Tables, 1));
        buildEvent();
    }
    void cleanup()
    {
        store.close();
        AnalysisRunnerList.clear();
        ResetAnalysisData();
    }

    void seriesFollowTheRunnerChoice()
    {
        TFAnalChart window;
        QChart *chart = window.Chart();
        QCOMPARE(runnerSeries(chart), 10);
        QCOMPARE(chart->title(), QStringLiteral("Passing places"));
        auto *first = qobject_cast<QLineSeries *>(chart->series().at(0));
        QVERIFY(first);
        QCOMPARE(first->name(), QStringLiteral(" 11.00 R01"));
        // Pens by the runner's number modulo 5: 1 solid, 2 dash-dot-dot, 3 dash-dot, 4 dashed,
        // 5 dotted.
        const Qt::PenStyle styles[]
            = {Qt::SolidLine, Qt::DashDotDotLine, Qt::DashDotLine, Qt::DashLine, Qt::DotLine};
        for (int i = 0; i < 5; ++i) {
            const QPen pen = qobject_cast<QLineSeries *>(chart->series().at(i))->pen();
            QCOMPARE(pen.style(), styles[i]);
            QCOMPARE(pen.width(), 1);
        }
        window.SpinEdit1->setValue(3);
        QCOMPARE(qobject_cast<QLineSeries *>(chart->series().at(0))->pen().width(), 3);
        QCOMPARE(qobject_cast<QLineSeries *>(chart->series().at(9))->pen().width(), 3);

        PickAll picker;
        SetRunnerPickerUi(&picker);
        window.btSelRun->click();
        SetRunnerPickerUi(nullptr);
        QCOMPARE(runnerSeries(chart), 25);
        QCOMPARE(chart->series().at(24)->name(), QStringLiteral(" 16.25 R25"));

        chooseType(window, 1);
        QCOMPARE(chart->series().size(), 1);
        QCOMPARE(runnerSeries(chart), 10);
        QVERIFY(!window.SpinEdit1->isEnabled());
        QCOMPARE(qobject_cast<QBarSeries *>(chart->series().at(0))->barSets().at(1)->at(0), 2.0);
        chooseType(window, 2);
        QVERIFY(qobject_cast<QScatterSeries *>(chart->series().at(0)));
        chooseType(window, 0);
        QCOMPARE(runnerSeries(chart), 10);
        QVERIFY(window.SpinEdit1->isEnabled());

        window.rgPlaceLoss->button(1)->click();
        window.resize(900, 600);
        const QImage image = window.Chart1->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QCoreApplication::applicationDirPath() + "/analchart.png"));
    }

    // The title and the points of R02 for every choice.
    void valuesOfTheChoices_data()
    {
        QTest::addColumn<int>("splits");
        QTest::addColumn<int>("placeLoss");
        QTest::addColumn<bool>("average");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("points");
        QTest::newRow("passing places") << 0 << 0 << false << "Passing places"
                                        << "1:2.00 2:2.00 3:2.00 4:2.00";
        QTest::newRow("accumulated loss") << 0 << 1 << false << "Accumulated loss [min]"
                                          << "1:0.50 2:1.50 3:1.50 4:1.50";
        // 5.30 against 5.00 is 10 %, 8.30 against 7.00 is 21.43 % (in minutes).
        QTest::newRow("accumulated percent") << 0 << 2 << false << "Accumulated loss [%]"
                                             << "1:10.00 2:21.43 3:15.00 4:13.64";
        // Equal legs share the best place.
        QTest::newRow("leg places") << 1 << 0 << false << "Splittimes places"
                                    << "1:2.00 2:2.00 3:1.00 4:1.00";
        QTest::newRow("leg loss") << 1 << 1 << false << "Splitimes loss [min]"
                                  << "1:0.50 2:1.00 3:0.00 4:0.00";
        QTest::newRow("leg percent") << 1 << 2 << false << "Splittimes loss [%]"
                                     << "1:10.00 2:50.00 3:0.00 4:0.00";
        // Legs of 1, 2, 2 and 4 km; the radio groups do not count. Losses and averages are
        // decimal minutes: 0:30 is 0.50.
        QTest::newRow("average per km") << 1 << 2 << true << "Average per km"
                                        << "1:5.50 2:1.50 3:1.50 4:0.25";
    }
    void valuesOfTheChoices()
    {
        QFETCH(int, splits);
        QFETCH(int, placeLoss);
        QFETCH(bool, average);
        QFETCH(QString, title);
        QFETCH(QString, points);
        TFAnalChart window;
        window.rgSplits->button(splits)->click();
        window.rgPlaceLoss->button(placeLoss)->click();
        if (average) window.chbAver->click();
        QCOMPARE(window.rgSplits->button(0)->isEnabled(), !average);
        QCOMPARE(window.Chart()->title(), title);
        QCOMPARE(values(window.Chart(), 1), points);
    }

    // The ten series drawn first can be told apart by colour, whatever the theme cycles.
    void firstTenSeriesDifferInColour()
    {
        TFAnalChart window;
        QSet<QRgb> colours;
        for (QAbstractSeries *series : window.Chart()->series())
            colours.insert(qobject_cast<QLineSeries *>(series)->pen().color().rgb());
        QCOMPARE(colours.size(), 10);
        chooseType(window, 1);
        colours.clear();
        for (QBarSet *set : qobject_cast<QBarSeries *>(window.Chart()->series().at(0))->barSets())
            colours.insert(set->color().rgb());
        QCOMPARE(colours.size(), 10);
    }

    // A runner without a time at control 32 has no point there: his line stops and goes on
    // after it, under one legend entry, instead of dipping to a loss of 0.
    void missingTimeIsAGap()
    {
        addGapsClass();
        TFAnalChart window;
        window.cbClass->setCurrentText(QStringLiteral("GAPS"));
        window.cbClassChange();
        window.rgPlaceLoss->button(1)->click();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QChart *chart = window.Chart();
        QCOMPARE(chart->series().size(), 3);
        QCOMPARE(values(chart, 1), QStringLiteral("1:1.00"));
        QCOMPARE(values(chart, 2), QStringLiteral("3:2.00 4:2.50"));
        QVERIFY(chart->legend()->markers(chart->series().at(1)).first()->isVisible());
        QVERIFY(!chart->legend()->markers(chart->series().at(2)).first()->isVisible());
        QCOMPARE(qobject_cast<QLineSeries *>(chart->series().at(2))->pen(),
            qobject_cast<QLineSeries *>(chart->series().at(1))->pen());
    }

    // A runner without a time at control 32 has no bar there, where a bar of 0 would draw him
    // as the best; the best runner's real losses of 0 keep their place.
    void missingTimeIsNoBar()
    {
        addGapsClass();
        TFAnalChart window;
        window.cbClass->setCurrentText(QStringLiteral("GAPS"));
        window.cbClassChange();
        window.rgPlaceLoss->button(1)->click();
        chooseType(window, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QChart *chart = window.Chart();
        auto *bars = qobject_cast<QBarSeries *>(chart->series().at(0));
        QVERIFY(bars);
        // "position:value" of each bar drawn in a runner's colour inside the plot.
        const auto drawn = [&](QBarSet *set) {
            QStringList texts;
            const QRectF plot = chart->mapRectToScene(chart->plotArea());
            const QList<QGraphicsItem *> items = chart->scene()->items(Qt::AscendingOrder);
            for (QGraphicsItem *item : items) {
                auto *bar = dynamic_cast<QGraphicsRectItem *>(item);
                if (!bar || !bar->isVisible() || bar->brush().color() != set->color()) continue;
                const QRectF rect = bar->mapRectToScene(bar->rect());
                if (!plot.contains(rect.center())) continue;
                const QPointF top = chart->mapToValue(
                    chart->mapFromScene(QPointF(rect.center().x(), rect.top())), bars);
                texts << QStringLiteral("%1:%2").arg(qRound(top.x()) + 1).arg(top.y(), 0, 'f', 2);
            }
            texts.sort();
            return texts.join(QLatin1Char(' '));
        };
        QCOMPARE(bars->barSets().at(1)->label(), QStringLiteral(" 13.30 G02"));
        QCOMPARE(drawn(bars->barSets().at(1)), QStringLiteral("1:1.00 3:2.00 4:2.50"));
        // The best runner's losses are all 0: no height to draw either.
        QCOMPARE(drawn(bars->barSets().at(0)), QString());
    }

    // A class of 30 controls at the window's first size: every position label of the line and
    // the bar chart is shown whole, none cut to "...".
    void thirtyControlsKeepWholeLabels_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("line") << 0;
        QTest::newRow("bar") << 1;
    }
    void thirtyControlsKeepWholeLabels()
    {
        QFETCH(int, type);
        TCourseRecord course = CourseFixture::singleCourse(QStringLiteral("BIG"), {});
        for (int code = 31; code <= 60; ++code) {
            if (code > 38) CourseFixture::addPoint(code, code * 10, 0);
            QVERIFY(InsertCourseControl(course, code, code - 31, false, 1));
        }
        RecalcCourse(course, true, false);
        const int32_t big
            = EventStore::addClass(QStringLiteral("BIG"), {CourseFixture::store(course)});
        for (const QString &name : {QStringLiteral("B01"), QStringLiteral("B02")}) {
            const int32_t person = EventStore::addPerson(name, 0);
            const int32_t run = EventStore::addRun(1, 0, 0, person, big, [](TRunRecord &r) {
                r.StartTime = MinSecToPacked(10.00);
                r.RunTime = MinSecToPacked(31.00);
            });
            for (int p = 1; p <= 31; ++p)
                StoreSplit(1, run, p, p, 1.00);
        }
        CalculateSplitPlaces();
        TFAnalChart window;
        window.cbClass->setCurrentText(QStringLiteral("BIG"));
        window.cbClassChange();
        chooseType(window, type);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(900, 600));
        QStringList labels;
        for (QGraphicsItem *item : window.Chart()->scene()->items()) {
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item)) {
                if (text->isVisible()) labels << text->toPlainText();
            }
        }
        QVERIFY2(labels.contains(QStringLiteral("31")), qPrintable(labels.join(QLatin1Char('|'))));
        for (const QString &label : labels) {
            QVERIFY2(!label.contains(QStringLiteral("...")) && !label.contains(QChar(0x2026)),
                qPrintable(label));
        }
    }

    void freeOrderClassKeepsTheSeries()
    {
        TFAnalChart window;
        ScriptedDialogs dialogs;
        window.cbClass->setCurrentText(QStringLiteral("OPEN"));
        window.cbClassChange();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(runnerSeries(window.Chart()), 10);
        QCOMPARE(window.Chart()->series().at(0)->name(), QStringLiteral(" 11.00 R01"));
        // The box goes back to the class drawn: choosing runners stays in it.
        QCOMPARE(window.cbClass->currentText(), QStringLiteral("H25"));
        PickAll picker;
        SetRunnerPickerUi(&picker);
        window.btSelRun->click();
        SetRunnerPickerUi(nullptr);
        QCOMPARE(runnerSeries(window.Chart()), 25);
        QCOMPARE(window.Chart()->series().at(0)->name(), QStringLiteral(" 11.00 R01"));
    }

    // Cards read at the finish and the split-time places never calculated: the chart calculates
    // them itself instead of drawing every runner flat at 0. A card read after that calculation
    // counts in the next chart.
    void cardsReadWithoutCalculatedPlaces()
    {
        store.close();
        QueueEvent event;
        QVERIFY(event.open(StoreMode::Tables));
        // H21 on 31-32-33-34, started at 10:10. Runner 101: 2.00, 5.30, 10.00, 15.10, 17.00;
        // runner 102: 2.30, 5.00, 11.00, 15.40, 18.00.
        readCard(101, QStringLiteral("10:27:00"), {});
        readCard(102, QStringLiteral("10:28:00"),
            {QStringLiteral("10:12:30"), QStringLiteral("10:15:00"), QStringLiteral("10:21:00"),
                QStringLiteral("10:25:40")});
        QVERIFY(FindSplit(1, event.runOfCard[101], 1));
        QCOMPARE(int(SplitBuf.PlaceOnCont), 32000);
        {
            TFAnalChart window;
            QCOMPARE(window.cbClass->currentText(), QStringLiteral("H21"));
            QChart *chart = window.Chart();
            QCOMPARE(chart->series().size(), 2);
            QCOMPARE(chart->series().at(0)->name(), QStringLiteral(" 17.00 Runner 101"));
            QCOMPARE(values(chart, 0), QStringLiteral("1:1.00 2:2.00 3:1.00 4:1.00 5:1.00"));
            QCOMPARE(values(chart, 1), QStringLiteral("1:2.00 2:1.00 3:2.00 4:2.00 5:2.00"));
            window.rgPlaceLoss->button(1)->click();
            QCOMPARE(values(chart, 0), QStringLiteral("1:0.00 2:0.50 3:0.00 4:0.00 5:0.00"));
            QCOMPARE(values(chart, 1), QStringLiteral("1:0.50 2:0.00 3:1.00 4:0.50 5:1.00"));
        }
        // Runner 103 leads everywhere: 1.50, 4.50, 9.50, 15.00, 16.30.
        readCard(103, QStringLiteral("10:26:30"),
            {QStringLiteral("10:11:50"), QStringLiteral("10:14:50"), QStringLiteral("10:19:50"),
                QStringLiteral("10:25:00")});
        TFAnalChart window;
        QChart *chart = window.Chart();
        QCOMPARE(chart->series().size(), 3);
        QCOMPARE(chart->series().at(0)->name(), QStringLiteral(" 16.30 Runner 103"));
        QCOMPARE(values(chart, 0), QStringLiteral("1:1.00 2:1.00 3:1.00 4:1.00 5:1.00"));
        QCOMPARE(values(chart, 1), QStringLiteral("1:2.00 2:3.00 3:2.00 4:2.00 5:2.00"));
        window.rgPlaceLoss->button(1)->click();
        QCOMPARE(values(chart, 1), QStringLiteral("1:0.17 2:0.67 3:0.17 4:0.17 5:0.50"));
        event.close();
    }

    void printGivesOnePage()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
        TAnalTable::SetPrinterChoice([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        TFAnalChart window;
        window.btPrint->click();
        TAnalTable::SetPrinterChoice(nullptr);
        const QString bytes = QString::fromLatin1(ReadFileBytes(pdf));
        QCOMPARE(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    }
};

QTEST_MAIN(TestAnalChart)
#include "tst_analchart.moc"
