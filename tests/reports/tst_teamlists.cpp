/*
 * Compares relay results, team results and relay start lists with stored golden files and checks
 * which codes the team log gives for a team. A test builds the event, sets the list options, lets
 * one writer fill a text file in the temporary folder and compares the lines read back. The
 * options, the report sink and the record buffers are global state, so the order is build,
 * options, writer, and the slots around each test put the state back.
 */
#include "common/TrknConfig.h"
#include "data/TeamRecords.h"
#include "finish/TeamCheck.h"
#include "reports/ListBuilder.h"
#include "reports/RelayLists.h"
#include "reports/ReportSink.h"
#include "support/ListEvent.h"

#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/teamlists/");

void compareLines(const QStringList &lines, const QStringList &expected)
{
    // The common part is compared first, so a failure names the first differing line instead of
    // just two unequal counts. A failed QCOMPARE returns from this function only; the calling test
    // goes on.
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
}

} // namespace

class TestTeamLists : public QObject
{
    Q_OBJECT

    ListEvent event;
    QTemporaryDir dir;

    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    // The old file is removed first, so lines left by an earlier list cannot pass for this one's.
    // The checks return from this helper only, so a test's later lines still run after a mismatch.
    template<class Write> void compareGolden(Write write, const QString &golden)
    {
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        QVERIFY(write());
        // With the variable set, the golden is overwritten with the new bytes before the
        // comparison, which then reads the same content on both sides.
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(reportFile()));
        compareLines(ListEvent::reportLines(reportFile()), ListEvent::reportLines(Golden + golden));
    }

private Q_SLOTS:
    // Runs before each data row too, so options chosen for one row do not reach the next.
    void init()
    {
        ResetListOptions();
        ResetReportSink();
    }
    // Qt Test calls this after a failed test as well, so the next build does not meet a store left
    // open.
    void cleanup()
    {
        ResetReportSink();
        event.store.close();
    }

    // Relay results: equal totals share a place, three members to a line, no running total on
    // leg 1 of a class of three legs; with split times and places in the second golden.
    void relayResultsEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("golden");
        // Both rows of every store mode name the same two goldens: the text must not depend on how
        // the event is stored.
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "plain") << false << "relay-results.txt";
            EventStore::modeRow(name, mode, "details") << true << "relay-results-details.txt";
        }
    }
    void relayResultsEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, details);
        QFETCH(QString, golden);
        QVERIFY(event.build(mode));
        ListOptions.RelPlaces = details;
        ListOptions.RelSplitTimes = details;
        ListOptions.RelRegCode = details;
        compareGolden([] { return WriteRelayResults(rmTextFile, {"R3", "R4"}); }, golden);
        // Writing the results also marks the class as printed. The record is fetched again, so the
        // check looks at the stored class and not at what the writer left in ClassBuf.
        QVERIFY(GetRecordById(rkClass, event.r3));
        QCOMPARE(ClassBuf.ResultsPrinted[1], uint8_t(1));
    }

    // Team results: the team that missed a control shows the codes of the team log; each
    // member's punches with the position letter, a code not on the course bare.
    void teamResultsEqualGolden_data() { EventStore::modeRows(); }
    void teamResultsEqualGolden()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.build(mode));
        // The writer gets no path for the log, so the fixture must lie exactly where
        // TeamLogFileName() points before the list is written.
        QVERIFY(event.store.copyFixture(QStringLiteral("reports/teamlists/fixture.teamlog"),
            QFileInfo(TeamLogFileName()).absolutePath(), QFileInfo(TeamLogFileName()).fileName()));
        compareGolden([] { return WriteTeamResults(rmTextFile, {"T2"}); }, "team-results.txt");
    }

    void teamMissingFromLog()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        // TeamMissingFromLog() takes no argument and answers for the team read last, so each
        // question needs its own read first. An empty string is the answer both without the log
        // and, for teams[5], with it.
        QVERIFY(ReadRecordById(rkTeam, event.teams[6]));
        QCOMPARE(TeamMissingFromLog(), QString());
        QVERIFY(event.store.copyFixture(QStringLiteral("reports/teamlists/fixture.teamlog"),
            QFileInfo(TeamLogFileName()).absolutePath(), QFileInfo(TeamLogFileName()).fileName()));
        QCOMPARE(TeamMissingFromLog(), QStringLiteral(" 33"));
        QVERIFY(ReadRecordById(rkTeam, event.teams[5]));
        QCOMPARE(TeamMissingFromLog(), QString());
        // A line that the team check writes itself is read back.
        QVERIFY(ReadRecordById(rkClass, event.t2));
        QVERIFY(ReadRecordById(rkTeam, event.teams[5]));
        QFile log(TeamLogFileName());
        // Append keeps the fixture's lines. The file is not opened in text mode, hence the
        // explicit line end below, and it must be closed before the lookup so that the buffered
        // line is on disk.
        QVERIFY(log.open(QIODevice::Append));
        log.write(ToAnsi(FormatTeamLogLine(QStringLiteral(" 31 32")) + QStringLiteral("\r\n")));
        log.close();
        QCOMPARE(TeamMissingFromLog(), QStringLiteral(" 31 32"));
    }

    // With report templates the team line and its members' fields fill the class's relay
    // start-list template, written once per team.
    void relayStartListFillsTemplate()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        const QString reports = dir.filePath(QStringLiteral("reports"));
        QDir().mkpath(reports);
        TrknConfig.Reports = reports;
        // The col values count from 1: the name set at column 5 follows the three-character order
        // number and a blank.
        WriteFileBytes(reports + QStringLiteral("/StartListRelay.QER"),
            "<trknreport width=\"60\"><body><template></template>"
            "<order col=\"1\"/><TeamName col=\"5\"/>"
            "<RunStartTime leg=\"1\" col=\"30\"/><RunStartTime leg=\"2\" col=\"37\"/>"
            "<RunECard leg=\"3\" col=\"44\"/></body></trknreport>");
        EventSettingsBuf.F3657[1] = 1;
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        QVERIFY(WriteRelayStartLists(rmTextFile, {"R3"}));
        const QStringList lines = ListEvent::reportLines(reportFile());
        // The line is padded to the template's width of 60. The field of leg 1 starts at column 30
        // and its 0.00 stands in columns 32 to 35, behind leading blanks.
        QCOMPARE(lines.at(3),
            QStringLiteral("  1 Lokomotiva A               0.00  40.00  600013          "));
        // A team takes one line here: order 1 is at index 3, so order 3 is at index 5.
        QCOMPARE(lines.at(5).left(20), QStringLiteral("  3 Vysočina B      "));
    }

    // Relay start list: a team of four legs takes two lines; names and e-cards on request.
    void relayStartListsEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("members");
        QTest::addColumn<QString>("golden");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "members") << true << "relay-start.txt";
            EventStore::modeRow(name, mode, "times only") << false << "relay-start-times.txt";
        }
    }
    void relayStartListsEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, members);
        QFETCH(QString, golden);
        QVERIFY(event.build(mode));
        ListOptions.RelNames = members;
        ListOptions.RelCards = members;
        compareGolden([] { return WriteRelayStartLists(rmTextFile, {"R3", "R4"}); }, golden);
    }
};

QTEST_GUILESS_MAIN(TestTeamLists)
#include "tst_teamlists.moc"
