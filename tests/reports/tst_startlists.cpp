#include "reports/ECardLists.h"
#include "reports/ListBuilder.h"
#include "reports/ReportSink.h"
#include "support/ListEvent.h"

#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/startlists/");

void compareLines(const QStringList &lines, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
}

} // namespace

class TestStartLists : public QObject
{
    Q_OBJECT

    ListEvent event;
    QTemporaryDir dir;

    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    template<class Write> QStringList writeList(Write write)
    {
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        if (!write()) return {QStringLiteral("<failed>")};
        return ListEvent::reportLines(reportFile());
    }

    void compareGolden(const QStringList &lines, const QString &golden)
    {
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(reportFile()));
        compareLines(lines, ListEvent::reportLines(Golden + golden));
    }

private Q_SLOTS:
    void init()
    {
        ResetListOptions();
        ResetReportSink();
        ResetStarterListSettings();
    }
    void cleanup()
    {
        ResetReportSink();
        event.store.close();
    }

    // The e-card list (cards in order, then run ids) and the starter's list (a heading for every
    // minute from the first start, also the empty minutes 1, 2 and 5) equal their goldens.
    void listsEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("golden");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "e-cards") << 0 << "ecards.txt";
            EventStore::modeRow(name, mode, "starter") << 1 << "starter.txt";
            EventStore::modeRow(name, mode, "starter, relay stage") << 2 << "starter-relay.txt";
        }
    }
    void listsEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, list);
        QFETCH(QString, golden);
        QVERIFY(event.build(mode));
        // A second use of Adam's card by another run of the stage, without a start time: listed
        // under a heading without minute in an individual stage, left out in a relay stage.
        const int32_t eva = EventStore::addPerson(QStringLiteral("Eva Hnědá"));
        EventStore::addRun(1, 0, 0, eva, event.d21, [](TRunRecord &r) {
            r.Run = true;
            r.ChipNo = 500001;
            r.ChipUse = 1;
            r.StartTime = NoTime;
        });
        if (list == 2) {
            EventSettingsBuf.TeamStage[1] = 1;
            StarterListSettings.StarterListCourse = true;
        }
        const QStringList lines = writeList([&] {
            return list == 0 ? WriteECardStartList(rmTextFile)
                             : WriteStarterStartList(rmTextFile, 0);
        });
        compareGolden(lines, golden);
    }

    // Runs of another start are left out; the e-card list of a stage without runs has only its
    // total; with lent cards only, the lent ones.
    void selectionsOfTheLists()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        QStringList lines = writeList([] { return WriteStarterStartList(rmTextFile, 2); });
        QCOMPARE(lines, QStringList({QString(), QStringLiteral("Total: 0"), QString()}));
        lines = writeList([] { return WriteStarterStartList(rmTextFile, 1); });
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Total: 6"));

        ListOptions.ECardsLentOnly = true;
        lines = writeList([] { return WriteECardStartList(rmTextFile); });
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.at(0).contains(QStringLiteral("Bedřich")));
        QVERIFY(lines.at(1).contains(QStringLiteral("Jana")));
        QVERIFY(lines.at(2).contains(QStringLiteral("Lokomotiva Leg 4")));
        QCOMPARE(lines.at(4), QStringLiteral("Total:3"));

        CurrentStage = 2;
        EventSettingsBuf.StageCount = 3;
        CurrentStage = 3;
        ListOptions.ECardsLentOnly = false;
        lines = writeList([] { return WriteECardStartList(rmTextFile); });
        QCOMPARE(lines, QStringList({QString(), QStringLiteral("Total:0"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestStartLists)
#include "tst_startlists.moc"
