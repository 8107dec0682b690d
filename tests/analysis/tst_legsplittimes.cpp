// The rows of the leg split times on a real event in both store modes (which runs, their order
// by leg time, the shown routes), the row colours, the grid's sizes by font size, and the
// framing of a leg on a map view of known size; the animation's class list sorted by card and
// by result.

#include "analysis/LegSplitTimes.h"
#include "analysis/SimulationLists.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "maps/BMPViewState.h"
#include "maps/LineObjects.h"
#include "support/LegSplitEvent.h"

#include <QtTest/QTest>

namespace {

QStringList rowsOf(const QStringList &runList, int leg)
{
    QStringList rows;
    for (const QString &line : LegRowLines(runList, leg)) {
        const TLegRow row = ParseLegRow(line);
        rows << QStringLiteral("%1 %2 %3").arg(row.Time, row.Name, row.Country).trimmed();
    }
    return rows;
}

QString routeEntry(int32_t competitorId, uint32_t colour)
{
    return QString::number(competitorId).rightJustified(5) + QString::number(colour);
}

// Scroll positions are whole pixels: the centre may be a pixel off.
bool near(double a, double b)
{
    return qAbs(a - b) < 0.2;
}

} // namespace

class TestLegSplitTimes : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void cleanup()
    {
        store.close();
        RouteColourList.clear();
        TrknConfig = TTrknConfig();
        CurrentStage = 1;
    }

    void rowsOfALeg_data() { EventStore::modeRows(); }
    void rowsOfALeg()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        LegSplitEvent event;
        event.build();

        // Every run with a time; Gold's status leaves him out, Hora has a time.
        const QStringList runs = LegRunList(event.h21, false);
        QCOMPARE(runs.size(), 6);
        QVERIFY(!runs.contains(QString::number(event.runs.value(QStringLiteral("Gold")))));
        // By record id in either store mode: the first five are the ones an animation colours.
        QStringList byId;
        for (const char *name : {"Adam", "Bek", "Cap", "Eben", "Fiala", "Hora"})
            byId << QString::number(event.runs.value(QLatin1String(name)));
        QCOMPARE(runs, byId);
        // Runs without the split first, then by leg time.
        QCOMPARE(rowsOf(runs, 1),
            QStringList({QStringLiteral("Eben"), QStringLiteral("4.30 Bek SWE"),
                QStringLiteral("5.00 Adam CZE"), QStringLiteral("5.10 Fiala SWE"),
                QStringLiteral("6.00 Cap CZE"), QStringLiteral("7.00 Hora CZE")}));
        QCOMPARE(rowsOf(runs, 2),
            QStringList({QStringLiteral("Bek SWE"), QStringLiteral("Hora CZE"),
                QStringLiteral("6.30 Cap CZE"), QStringLiteral("7.00 Adam CZE"),
                QStringLiteral("7.00 Fiala SWE"), QStringLiteral("8.00 Eben")}));
        // The line's columns: 6 time, 40 name, 5 id, 3 country.
        const QString adam = LegRowLines({QString::number(event.runs.value("Adam"))}, 1).value(0);
        QCOMPARE(adam.size(), 54);
        QCOMPARE(ParseLegRow(adam).CompetitorId, event.persons.value(QStringLiteral("Adam")));
        QVERIFY(LegRunList(0, false).isEmpty());

        // Shown routes only: the class's competitors among them, once each.
        QVERIFY(LegRunList(event.h21, true).isEmpty());
        RouteColourList << routeEntry(event.persons.value("Cap"), 255)
                        << routeEntry(event.persons.value("Ida"), 0xFF0000)
                        << routeEntry(event.persons.value("Cap"), 0x8000)
                        << routeEntry(event.persons.value("Bek"), 0);
        QCOMPARE(rowsOf(LegRunList(event.h21, true), 1),
            QStringList({QStringLiteral("4.30 Bek SWE"), QStringLiteral("6.00 Cap CZE")}));
        QCOMPARE(rowsOf(LegRunList(event.d21, true), 1), QStringList({QStringLiteral("Ida CZE")}));

        // Colours: the first route of the competitor, 0 white; the animation's order instead
        // while it runs, black shown gray.
        const int32_t cap = event.persons.value("Cap");
        const int32_t bek = event.persons.value("Bek");
        const int32_t adamId = event.persons.value("Adam");
        QCOMPARE(LegRowColour(cap, nullptr), std::optional<uint32_t>(255));
        QCOMPARE(LegRowColour(bek, nullptr), std::nullopt);
        QCOMPARE(LegRowColour(adamId, nullptr), std::nullopt);
        TrknConfig.AnimRouteColor2 = 0x123456;
        const QList<int32_t> animated = AnimatedCompetitors(
            {QString::number(event.runs.value("Cap")), QString::number(event.runs.value("Adam"))});
        QCOMPARE(animated, QList<int32_t>({cap, adamId}));
        QCOMPARE(LegRowColour(cap, &animated), std::optional<uint32_t>(0x808080));
        QCOMPARE(LegRowColour(adamId, &animated), std::optional<uint32_t>(0x123456));
        QCOMPARE(LegRowColour(bek, &animated), std::nullopt);
    }

    // Sorted by card, cards of seven digits are shown whole and sort by number among the
    // shorter ones, and every line still finds its run.
    void animationListByCard()
    {
        QVERIFY(store.open(StoreMode::Tables, 1));
        LegSplitEvent event;
        event.build();
        for (const auto &[name, card] :
            {std::pair {"Adam", 8000001}, std::pair {"Cap", 2000002}, std::pair {"Bek", 999999}}) {
            QVERIFY(GetRecordById(rkRun, event.runs.value(QLatin1String(name))));
            RunBuf.ChipNo = card;
            WriteRecord(rkRun);
        }
        QStringList cards;
        QStringList names;
        for (const QString &line : SimulationClassLines(event.h21, true, false)) {
            cards << line.left(8).trimmed();
            QVERIFY(LoadSimulationRun(line));
            QCOMPARE(line.left(8).trimmed(), QString::number(RunBuf.ChipNo));
            names << PersonBuf.Name;
        }
        QCOMPARE(cards, QStringList({"99", "104", "106", "999999", "2000002", "8000001"}));
        QCOMPARE(names, QStringList({"Fiala", "Eben", "Gold", "Bek", "Cap", "Adam"}));
    }

    // Sorted by result, a status reads as its whole word, right-aligned in a column the word
    // widens, one blank before the name ("Punch  Bek" was the last six characters of
    // "MisPunch"), and the statuses follow every time.
    void animationListByResult()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 1));
        LegSplitEvent event;
        event.build();
        QVERIFY(GetRecordById(rkRun, event.runs.value(QStringLiteral("Bek"))));
        SetRunWrongPunch(RunBuf);
        WriteRecord(rkRun);
        QStringList shown;
        for (const QString &line : SimulationClassLines(event.h21, false, false)) {
            QVERIFY(LoadSimulationRun(line));
            QCOMPARE(SimulationLineKey(line), TCasy::MakeKey(1, 0, RunBuf.Id_Comp, 0));
            QString text = line.chopped(16);
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            shown << text;
        }
        QCOMPARE(shown,
            QStringList({"   20.00 Adam", "   20.10 Fiala", "   22.00 Cap", "   25.00 Eben",
                "    DISQ Gold", "MisPunch Bek"}));
    }

    void gridMetrics_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("expected"); // row height, widths, window width
        QTest::newRow("8") << 8 << QList<int>({22, 27, 52, 42, 146, 275});
        // 12 x 1.2 = 14.4, 12 x 1.3 = 15.6, 12 x 2.5 = 30
        QTest::newRow("12") << 12 << QList<int>({26, 33, 62, 52, 214, 369});
        // Halves go to the even neighbour: 15 x 1.3 = 19.5 -> 20, 15 x 2.5 = 37.5 -> 38
        QTest::newRow("15") << 15 << QList<int>({30, 37, 70, 60, 265, 440});
        QTest::newRow("below the minimum") << 3 << QList<int>({22, 27, 52, 42, 146, 275});
    }
    void gridMetrics()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, expected);
        const TLegGridMetrics m = LegGridMetrics(size);
        QCOMPARE(QList<int>({m.RowHeight, m.ColumnWidths[0], m.ColumnWidths[1], m.ColumnWidths[2],
                     m.ColumnWidths[3], m.WindowWidth}),
            expected);
    }

    void zoomsToALeg_data() { EventStore::modeRows(); }
    void zoomsToALeg()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        LegSplitEvent event;
        event.build();
        CourseFixture::addPoint(34, 100, 160);
        TBMPViewState view;
        view.SetClientSize(600, 300);
        const double mm = view.MmPerPixel;

        // 31 (100,160) -> 32 (180,160): 80 x 0 mm, widened by 10 mm each way to 100 x 20;
        // the width decides.
        QVERIFY(ZoomMapToLeg(view, 31, 32));
        QCOMPARE(view.Zoom, 600 * mm / 100);
        QVERIFY(near(view.ScreenToMapX(300), 140));
        QVERIFY(near(view.ScreenToMapY(150), 160));

        // Two points at one place: a box of 20 x 20 mm around them.
        QVERIFY(ZoomMapToLeg(view, 31, 34));
        QCOMPARE(view.Zoom, 300 * mm / 20);
        QVERIFY(near(view.ScreenToMapX(300), 100));
        QVERIFY(near(view.ScreenToMapY(150), 160));
        QVERIFY(near(view.ScreenToMapY(0) - view.ScreenToMapY(300), 20));

        // A missing point leaves the view as it is.
        const double zoom = view.Zoom;
        QVERIFY(!ZoomMapToLeg(view, 31, 77));
        QCOMPARE(view.Zoom, zoom);
    }
};

QTEST_GUILESS_MAIN(TestLegSplitTimes)
#include "tst_legsplittimes.moc"
