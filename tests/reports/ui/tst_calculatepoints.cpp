/*
 * Runs the points dialog on a class of two runners and reads the winner's points back from the
 * store. Values entered and confirmed must reach the run, while a cancelled dialog must leave it
 * alone.
 */
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "data/Times.h"
#include "reports/ui/CalculatePointsF.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

class TestCalculatePoints : public QObject
{
    Q_OBJECT

    EventStore event;
    // Zero means no run added yet. The test object outlives a single test, so init() clears it
    // again.
    int32_t winner = 0;

    void buildEvent()
    {
        QVERIFY(event.open(StoreMode::Tables));
        CurrentStage = 1;
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"));
        int32_t last = 0;
        // The faster time comes first, so the first id kept in winner is the winning run.
        for (double time : {30.00, 31.00}) {
            const int32_t person = EventStore::addPerson(QStringLiteral("R"));
            last = EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
                run.Run = true;
                run.RunTime = MinSecToPacked(time);
                run.Points = 1;
            });
            if (winner == 0) winner = last;
        }
    }
    static float pointsOf(int32_t run)
    {
        // Reads the record anew, so the points come from the store and not from an older RunBuf.
        ReadRecordById(rkRun, run);
        return RunBuf.Points;
    }

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        winner = 0;
    }
    void cleanup() { event.close(); }

    // The dialog opens with its defaults each time; OK gives the points with its values.
    void okGivesPointsWithTheValues()
    {
        buildEvent();
        QVERIFY(WithModal<TCalculatePointsF>([] { RunCalculatePointsDialog(); },
            [](TCalculatePointsF &dialog) {
                QCOMPARE(dialog.seWinner->GetValue(), 93);
                QCOMPARE(dialog.se1stBonus->GetValue(), 7);
                QCOMPARE(dialog.se2ndBonus->GetValue(), 3);
                QCOMPARE(dialog.se3rdBonus->GetValue(), 1);
                dialog.seWinner->SetValue(50);
                dialog.btOK->click();
            }));
        // 50 for the winner plus the first bonus of 7 gives 57.
        QCOMPARE(pointsOf(winner), 57.0f);
        QVERIFY(WithModal<TCalculatePointsF>([] { RunCalculatePointsDialog(); },
            [](TCalculatePointsF &dialog) {
                QCOMPARE(dialog.seWinner->GetValue(), 93);
                dialog.btCancel->click();
            }));
        // The reopened dialog held 93 again; had Cancel applied it, the points would be 93 + 7 =
        // 100.
        QCOMPARE(pointsOf(winner), 57.0f);
    }
};

QTEST_MAIN(TestCalculatePoints)
#include "tst_calculatepoints.moc"
