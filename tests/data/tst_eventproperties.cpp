/*
 * Checks what ApplyStageCount does to the stored runs, with one pass per row from
 * EventStore::modeRows. The test fills the store with individual runs and one relay leg, raises
 * the count to 3, then reads the result through runList and, for one copied run, through the
 * shared RunBuf that FindRun fills. It ends by lowering, repeating and exceeding the count on the
 * same open event, so the order of these calls matters.
 */
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventProperties.h"
#include "data/EventSettings.h"
#include "data/Times.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

class TestEventProperties : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Runs after each data row, even when a failed QVERIFY has left the test early, so the next
    // mode can open its own event.
    void cleanup() { event.close(); }

    void raisingStagesGivesRuns_data() { EventStore::modeRows(); }
    void raisingStagesGivesRuns()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        const int32_t anna = EventStore::addPerson(QStringLiteral("Anna"));
        const int32_t bert = EventStore::addPerson(QStringLiteral("Bert"));
        // Each field that must not be copied gets a non-default value here; otherwise the later
        // comparisons would pass even if it were.
        EventStore::addRun(1, 0, 0, anna, 4, [](TRunRecord &run) {
            run.StartTime = TPackedTime {10, 0, 0};
            run.FinishTime = TPackedTime {40, 0, 0};
            run.RunTime = TPackedTime {30, 0, 0};
            run.PunchesNo = 12;
            run.Points = 5;
            run.Mistakes = 1;
            run.Id_Line = 3;
            run.ChipNo = 123456;
            run.TotalTime = TPackedTime {45, 30, 0};
            run.Place = 3;
            run.TotalPlace = 3;
            run.StartNo = QStringLiteral("17");
            run.NoInClass = 4;
        });
        EventStore::addRun(1, 0, 0, bert, 4);
        // Bert already runs in stage 3; relay legs are not copied.
        EventStore::addRun(3, 0, 0, bert, 5);
        EventStore::addRun(1, 9, 1, 0, 6);

        QVERIFY(ApplyStageCount(3));
        QCOMPARE(EventSettingsBuf.StageCount, int16_t(3));
        const QStringList runs = EventStore::runList();
        // The strings rely on Anna and Bert getting the ids 1 and 2. Bert's stage 3 run must keep
        // its 5, and a count of exactly 1 rules out a duplicate.
        for (const char *expected : {"2/0/0/1:4", "2/0/0/2:4", "3/0/0/1:4", "3/0/0/2:5"})
            QCOMPARE(runs.count(QString::fromLatin1(expected)), 1);
        // Four runs were added by hand and three are new: Anna in stages 2 and 3, Bert in stage 2.
        QCOMPARE(runs.size(), 7);

        QVERIFY(FindRun(3, 0, 0, anna));
        QCOMPARE(RunBuf.StartTime, NoTime);
        QCOMPARE(RunBuf.FinishTime, NoTime);
        QCOMPARE(RunBuf.RunTime, NoTime);
        QCOMPARE(RunBuf.PunchesNo, uint8_t(0));
        QCOMPARE(RunBuf.Points, 0.0f);
        QCOMPARE(RunBuf.Mistakes, int16_t(0));
        QCOMPARE(RunBuf.Id_Line, uint16_t(0));
        // Stage 1's ranking and draw stay in stage 1; the card goes with the competitor.
        QCOMPARE(RunBuf.TotalTime, NoTotalTime);
        QCOMPARE(RunBuf.Place, 32000);
        QCOMPARE(RunBuf.TotalPlace, 32000);
        QCOMPARE(RunBuf.StartNo.trimmed(), QString());
        QCOMPARE(RunBuf.NoInClass, uint16_t(0));
        QCOMPARE(RunBuf.ChipNo, 123456);

        // Lowering removes nothing; the same number again is no change.
        QVERIFY(ApplyStageCount(2));
        QCOMPARE(EventStore::runList().size(), 7);
        QVERIFY(!ApplyStageCount(2));
        // 99 is cut to the upper limit of 10 and still counts as a change from 2.
        QVERIFY(ApplyStageCount(99));
        QCOMPARE(EventSettingsBuf.StageCount, int16_t(10));
    }
};

QTEST_GUILESS_MAIN(TestEventProperties)
#include "tst_eventproperties.moc"
