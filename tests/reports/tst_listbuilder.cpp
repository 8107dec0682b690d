#include "common/MyMessageDlg.h"
#include "data/Times.h"
#include "reports/ListBuilder.h"
#include "support/EventStore.h"

#include <QtCore/QTime>
#include <QtTest/QTest>

class TestListBuilder : public QObject
{
    Q_OBJECT

    EventStore store;

    // A class of four finishers in stage 1 (times in minutes.seconds), last start 100 minutes
    // after the zero time of 10:00, prize places 3.
    int32_t classWithTimes(const QList<double> &times)
    {
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"));
        GetRecordById(rkClass, cls);
        ClassBuf.LastStart[1] = 100;
        WriteRecord(rkClass);
        for (double time : times) {
            const int32_t person = EventStore::addPerson(QStringLiteral("P%1").arg(time));
            EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
                run.Run = true;
                run.RunTime = MinSecToPacked(time);
            });
        }
        return cls;
    }

private Q_SLOTS:
    void init() { ResetListOptions(); }
    void cleanup()
    {
        SetListClock(nullptr);
        store.close();
    }

    void extractClassLines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("class") << "H21" << QStringList({"H21       1", "H21       2"});
        QTest::newRow("group 1 is not group 10") << "1" << QStringList({"1         3"});
        QTest::newRow("no line") << "D10" << QStringList();
    }
    void extractClassLines()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        QStringList sorted = {"H21A      4", "H21       2", "10        5", "1         3",
            "H21       1", "h21       1"};
        SortListLines(sorted);
        QCOMPARE(sorted.size(), 5); // the same line in another case is dropped
        QCOMPARE(ExtractClassLines(sorted, key, 10), lines);
    }

    // The third place is final once the last starter could no longer beat it: 61.00 after 55
    // minutes since the last start is open, after 62 closed; the clock and the last start are
    // minutes, the result minutes and seconds (60.40 is not 60.4 minutes).
    void closedClasses_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<double>("third");
        QTest::addColumn<QTime>("clock");
        QTest::addColumn<bool>("closed");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "61.00 after 55 min")
                << 61.00 << QTime(12, 35) << false;
            EventStore::modeRow(name, mode, "61.00 after 62 min") << 61.00 << QTime(12, 42) << true;
            EventStore::modeRow(name, mode, "60.40 after 60.5 min")
                << 60.40 << QTime(12, 40, 30) << false;
        }
    }
    void closedClasses()
    {
        QFETCH(StoreMode, mode);
        QFETCH(double, third);
        QFETCH(QTime, clock);
        QFETCH(bool, closed);
        QVERIFY(store.open(mode, 1));
        EventSettingsBuf.StageTimes[1][1] = {10, 0, 0, 0};
        ListOptions.Delay = 0;
        const int32_t cls = classWithTimes({50.00, 55.00, third, 70.00});
        SetListClock([clock] { return clock; });
        const QStringList expected = closed ? QStringList({"H21"}) : QStringList();
        QCOMPARE(SearchClosedClasses(false, false), expected);
        QVERIFY(ReadRecordById(rkClass, cls));
        QCOMPARE(ClassBuf.Listed[1] != 0, closed);
        // Closed once: only "all closed" names it again.
        QCOMPARE(SearchClosedClasses(false, false), QStringList());
        QCOMPARE(SearchClosedClasses(false, true), expected);
    }

    // Points decide a score class, and a runner still out may score more: however long ago the
    // last start was, the class is not closed.
    void scoreClassNeverClosed_data() { EventStore::modeRows(); }
    void scoreClassNeverClosed()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        EventSettingsBuf.StageTimes[1][1] = {10, 0, 0, 0};
        ListOptions.Delay = 0;
        const int32_t cls = classWithTimes({50.00, 55.00, 61.00, 70.00});
        GetRecordById(rkClass, cls);
        ClassBuf.ScoringMode[1] = smScore;
        WriteRecord(rkClass);
        SetListClock([] { return QTime(18, 0); });
        QCOMPARE(SearchClosedClasses(false, false), QStringList());
    }

    // Relay runs give the run key as their last part; teams sort by start or by their total.
    void runAndTeamLines_data() { EventStore::modeRows(); }
    void runAndTeamLines()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        const int32_t cls = EventStore::addClass(QStringLiteral("R"));
        QVERIFY(GetRecordById(rkClass, cls));
        ClassBuf.CombinedLegs[1] = 2;
        WriteRecord(rkClass);
        const int32_t team = EventStore::addTeam(1, cls, 7, 3);
        QVERIFY(GetRecordById(rkTeam, team));
        TeamBuf.FinLeg = 2;
        WriteRecord(rkTeam);
        const double times[] = {30.00, 31.00};
        for (int leg = 1; leg <= 2; ++leg) {
            const int32_t person = EventStore::addPerson(QStringLiteral("L%1").arg(leg));
            EventStore::addRun(1, team, leg, person, cls, [&](TRunRecord &run) {
                run.StartTime = MinSecToPacked(leg == 1 ? 10.00 : 40.00);
                run.RunTime = MinSecToPacked(times[leg - 1]);
                run.TotalTime = MinSecToPacked(leg == 1 ? 30.00 : 61.00);
            });
        }
        const int32_t single = EventStore::addPerson(QStringLiteral("S"));
        EventStore::addRun(1, 0, 0, single, cls);
        int counter = 0;
        QStringList lines;
        CollectTeamLines(0, lines, 1, {QStringLiteral("R")}, counter);
        QCOMPARE(lines, QStringList({"R          10.00   3    1"}));
        lines.clear();
        CollectTeamLines(1, lines, 1, {QStringLiteral("R")}, counter);
        QCOMPARE(lines, QStringList({"R              61.00    1"}));
        lines.clear();
        CollectRunLines(2, 1, 0, 2, lines, 1, counter, nullptr);
        QCOMPARE(lines, QStringList({"          1     31.00000010001200002"}));
        lines.clear();
        CollectRunLines(0, 0, 1, 0, lines, 1, counter, nullptr);
        QCOMPARE(lines, QStringList({"R                   3"}));
    }

    // In a total list a competitor of the same class in both stages is listed once, from the
    // last stage for results and from the first for start lists.
    void competitorListedOncePerClass()
    {
        QVERIFY(store.open(StoreMode::Tables, 2));
        CurrentStage = 2;
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"));
        const int32_t person = EventStore::addPerson(QStringLiteral("A"));
        for (int stage = 1; stage <= 2; ++stage) {
            EventStore::addRun(stage, 0, 0, person, cls, [&](TRunRecord &run) {
                run.Run = true;
                run.StartTime = MinSecToPacked(stage * 10);
                run.RunTime = MinSecToPacked(30);
                run.TotalTime = MinSecToPacked(30 * stage);
            });
        }
        int counter = 0;
        QStringList lines;
        CollectPersonLines(1, 1, 0, nullptr, counter, false, 2, 1, lines);
        QCOMPARE(lines, QStringList({"H21            60.00    1"}));
        lines.clear();
        CollectPersonLines(1, 0, 0, nullptr, counter, false, 2, 1, lines);
        QCOMPARE(lines, QStringList({"H21            10.00    1"}));
        QCOMPARE(counter, 2);
    }
};

QTEST_GUILESS_MAIN(TestListBuilder)
#include "tst_listbuilder.moc"
