#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventTables.h"
#include "data/TableBatch.h"
#include "platform/TableEngine.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

class TestTableBatch : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void cleanup()
    {
        NetworkMode = false;
        event.close();
    }

    // Writes inside a batch are one transaction per table file, kept when the batch ends; an
    // inner batch joins the outer one.
    void batchKeepsItsWrites()
    {
        QVERIFY(event.open(StoreMode::Tables));
        TDbDatabase &runs = TableDatabase(rkRun);
        int32_t id = 0;
        {
            TTableBatch batch({rkRun, rkPerson, rkRun});
            QVERIFY(runs.InTransaction());
            QVERIFY(TableDatabase(rkPerson).InTransaction());
            QVERIFY(!TableDatabase(rkClub).InTransaction());
            id = EventStore::addRun(1, 0, 0, 5, 1);
            {
                TTableBatch inner({rkRun});
                QVERIFY(inner.Commit());
                QVERIFY(runs.InTransaction());
            }
            QVERIFY(runs.InTransaction());
        }
        QVERIFY(!runs.InTransaction());
        QVERIFY(!TableDatabase(rkPerson).InTransaction());
        // Rolled back, a write of the batch would be gone.
        runs.Rollback();
        QVERIFY(ReadRecordById(rkRun, id));
        QCOMPARE(RunBuf.Id_Comp, uint16_t(5));
    }

    // Shared tables and own record files take no batch.
    void noBatchOnLanOrOwnFiles_data() { EventStore::modeRows(); }
    void noBatchOnLanOrOwnFiles()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        NetworkMode = mode == StoreMode::Tables;
        TTableBatch batch({rkRun});
        if (mode == StoreMode::Tables) QVERIFY(!TableDatabase(rkRun).InTransaction());
        EventStore::addRun(1, 0, 0, 5, 1);
        QVERIFY(batch.Commit());
        QCOMPARE(RecordCount(rkRun), 1);
    }
};

QTEST_GUILESS_MAIN(TestTableBatch)
#include "tst_tablebatch.moc"
