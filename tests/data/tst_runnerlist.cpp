// The runner lines of a class and the class names of a stage, on a real event in both store
// modes.

#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/RunnerList.h"
#include "data/TeamRecords.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

namespace {

QString line(const QString &first, const QString &name, int64_t key)
{
    return PadLeft(first, 10) + QLatin1Char(' ') + PadRight(name, 40) + QLatin1Char(' ')
        + PadLeft(QString::number(key), 15);
}

TPackedTime minutes(int m, int s = 0)
{
    return TPackedTime {int16_t(m), int8_t(s), 0};
}

} // namespace

class TestRunnerList : public QObject
{
    Q_OBJECT
    EventStore store;

    // Class H21 in stage 1: two equal times, a status and a run without time; a relay class
    // with one team leg; runs of another class and of stage 2 that never show.
    struct Fixture
    {
        int novak, adam, zeman, bez, relay;
        int teamId;
    };
    Fixture build()
    {
        Fixture f {};
        const int h21 = EventStore::addClass(QStringLiteral("H21"));
        const int d21 = EventStore::addClass(QStringLiteral("D21"));
        const int relayClass = EventStore::addClass(QStringLiteral("R3"));
        f.novak = EventStore::addPerson(QStringLiteral("Novák Jan"));
        f.adam = EventStore::addPerson(QStringLiteral("Adam Petr"));
        f.zeman = EventStore::addPerson(QStringLiteral("Zeman Ota"));
        f.bez = EventStore::addPerson(QStringLiteral("Bez Času"));
        f.relay = EventStore::addPerson(QStringLiteral("Štafeta Eva"));
        const auto timed = [](TPackedTime start, TPackedTime time) {
            return [=](TRunRecord &r) {
                r.StartTime = start;
                r.RunTime = time;
            };
        };
        EventStore::addRun(1, 0, 0, f.novak, h21, timed(minutes(12), minutes(45, 30)));
        EventStore::addRun(1, 0, 0, f.adam, h21, timed(minutes(5), minutes(45, 30)));
        EventStore::addRun(1, 0, 0, f.zeman, h21, timed(minutes(8), minutes(rsDidNotFinish)));
        EventStore::addRun(1, 0, 0, f.bez, h21, timed(minutes(20), NoTime));
        EventStore::addRun(1, 0, 0, f.bez + 100, d21, timed(minutes(1), minutes(30)));
        EventStore::addRun(2, 0, 0, f.novak, h21, timed(minutes(1), minutes(30)));
        f.teamId = EventStore::addTeam(1, relayClass, 7);
        EventStore::addRun(1, f.teamId, 2, f.relay, relayClass, timed(NoTime, NoTime));
        return f;
    }

private Q_SLOTS:
    void init() { CurrentStage = 1; }
    void cleanup()
    {
        store.close();
        AnalysisRunnerList.clear();
        CurrentStage = 1;
    }

    void linesOfAClass_data() { EventStore::modeRows(); }
    void linesOfAClass()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 2));
        const Fixture f = build();
        const int64_t stage1 = TCasy::MakeKey(1, 0, 0, 0);

        // Result mode: times in order, equal times by name, the status after them; no run
        // without a result.
        FillClassRunnerList(QStringLiteral("H21"), true);
        QCOMPARE(AnalysisRunnerList,
            QStringList({line(
                             QStringLiteral("45.30"), QStringLiteral("Adam Petr"), stage1 + f.adam),
                line(QStringLiteral("45.30"), QStringLiteral("Novák Jan"), stage1 + f.novak),
                line(QStringLiteral("31960.00"), QStringLiteral("Zeman Ota"), stage1 + f.zeman)}));

        // Start mode: every run of the class, in order of start.
        FillClassRunnerList(QStringLiteral("H21"), false);
        QCOMPARE(AnalysisRunnerList,
            QStringList({line(QStringLiteral("5.00"), QStringLiteral("Adam Petr"), stage1 + f.adam),
                line(QStringLiteral("8.00"), QStringLiteral("Zeman Ota"), stage1 + f.zeman),
                line(QStringLiteral("12.00"), QStringLiteral("Novák Jan"), stage1 + f.novak),
                line(QStringLiteral("20.00"), QStringLiteral("Bez Času"), stage1 + f.bez)}));

        // A relay run shows its team number and leg; its key carries team and leg.
        FillClassRunnerList(QStringLiteral("R3"), false);
        QCOMPARE(AnalysisRunnerList,
            QStringList({line(QStringLiteral("7-2"), QStringLiteral("Štafeta Eva"),
                TCasy::MakeKey(1, f.teamId, f.relay, 2))}));
        QCOMPARE(AnalysisRunnerList.first().size(), 67);

        // Another stage has its own runs; an unknown class has none.
        CurrentStage = 2;
        FillClassRunnerList(QStringLiteral("H21"), true);
        QCOMPARE(AnalysisRunnerList.size(), 1);
        FillClassRunnerList(QStringLiteral("M99"), false);
        QVERIFY(AnalysisRunnerList.isEmpty());
    }

    // Result mode in a score class: more points first, then the shorter time, on both sides of
    // 1000 points; a status after every score whatever its points, a run not competing last.
    void scoreClassInOrderOfResult_data() { EventStore::modeRows(); }
    void scoreClassInOrderOfResult()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 1));
        const int cls = EventStore::addClass(QStringLiteral("ROGAINE"));
        QVERIFY(GetRecordById(rkClass, cls));
        ClassBuf.ScoringMode[1] = smScore;
        WriteRecord(rkClass);
        struct Score
        {
            const char *name;
            TPackedTime time;
            float points;
            bool notCompeting;
        };
        const Score scores[] = {{"Ida", minutes(60), 1400, false}, {"Jan", minutes(40), 990, false},
            {"Kim", minutes(55), 1400, false}, {"Leo", minutes(rsMissingPunch), 1500, false},
            {"Max", minutes(30), 2000, true}, {"Ola", minutes(70), 1000, false}};
        for (const Score &s : scores)
            EventStore::addRun(
                1, 0, 0, EventStore::addPerson(QLatin1String(s.name)), cls, [&](TRunRecord &r) {
                    r.StartTime = minutes(10);
                    r.RunTime = s.time;
                    r.Points = s.points;
                    r.NoOrder = s.notCompeting;
                });
        FillClassRunnerList(QStringLiteral("ROGAINE"), true);
        QStringList names;
        for (const QString &l : std::as_const(AnalysisRunnerList))
            names << l.mid(11, 40).trimmed();
        QCOMPARE(names, QStringList({"Kim", "Ida", "Ola", "Jan", "Leo", "Max"}));
        QCOMPARE(AnalysisRunnerList.at(4).left(10), QStringLiteral("  31953.00"));
        QCOMPARE(AnalysisRunnerList.at(5).left(10), QStringLiteral("  31980.00"));
    }

    void sortedWithoutCaseOrDuplicates()
    {
        QStringList list;
        for (const char *text : {"b", "C", "a", "B", "c"})
            AddRunnerLine(list, QLatin1String(text));
        QCOMPARE(list, QStringList({"a", "b", "C"}));
    }

    void classNamesOfTheStage_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("selected");
        QTest::newRow("exact name") << "H21" << 2;
        QTest::newRow("no such class") << "M99" << 0;
        QTest::newRow("no name") << "" << 0;
        QTest::newRow("letter case counts") << "h21" << 0;
    }
    void classNamesOfTheStage()
    {
        QFETCH(QString, wanted);
        QFETCH(int, selected);
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        int index = -2;
        QVERIFY(StageClassNames(wanted, index).isEmpty());
        QCOMPARE(index, -1);

        for (const char *name : {"D21", "D10", "H21", "H10", "OLD"})
            EventStore::addClass(QLatin1String(name));
        // H10 runs only in stage 2, OLD is deleted.
        QVERIFY(GetRecordById(rkClass, 4));
        ClassBuf.StageSet = 2;
        WriteRecord(rkClass);
        QVERIFY(GetRecordById(rkClass, 5));
        DeleteRecord(rkClass);

        QCOMPARE(StageClassNames(wanted, index), QStringList({"D10", "D21", "H21"}));
        QCOMPARE(index, selected);
    }
};

QTEST_GUILESS_MAIN(TestRunnerList)
#include "tst_runnerlist.moc"
