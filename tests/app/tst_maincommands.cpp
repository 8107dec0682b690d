// The work behind the main window's commands on the runs of a real event, in both store modes.

#include "app/MainCommands.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Index.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>

// Every test opens the event store, adds records to it, runs one command and then reads the
// records back to see what the command wrote. The stage and the record buffers are globals, so the
// order of the calls matters. The store is a member shared by the tests, and cleanup closes it
// after each one.
class TestMainCommands : public QObject
{
    Q_OBJECT
    EventStore store;

    // Returns a copy because RunBuf is shared and the next read overwrites it. A run that cannot
    // be read comes back as a default record, not as leftovers of the previous one.
    static TRunRecord run(int32_t id)
    {
        if (!ReadRecordById(rkRun, id)) return TRunRecord();
        return RunBuf;
    }

private Q_SLOTS:
    void cleanup() { store.close(); }

    // Runs of every stage whose card the list holds are marked, marked ones again too; the
    // others keep what they had.
    void rentedCardsAreMarkedFromTheList_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("marked");
        for (const auto &[name, mode] : EventStore::modes()) {
            // Card 456 stands after blanks and before letters, so only the digits of a line may
            // count. Three runs carry a listed card: 123 in stages 1 and 2, and 456 in stage 1.
            EventStore::modeRow(name, mode, "two listed")
                << QByteArray("123\r\n       456spare\r\n") << 3;
            EventStore::modeRow(name, mode, "empty list") << QByteArray() << 0;
        }
    }
    void rentedCardsAreMarkedFromTheList()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QByteArray, list);
        QFETCH(int, marked);
        QVERIFY(store.open(mode, 2));
        WriteFileBytes(RentalCardsFileName(), list);
        const auto withCard = [](int32_t card, bool lent) {
            return [card, lent](TRunRecord &r) {
                r.ChipNo = card;
                r.ChipLent = lent;
            };
        };
        const int32_t first = EventStore::addRun(1, 0, 0, 1, 0, withCard(123, false));
        const int32_t second = EventStore::addRun(2, 0, 0, 1, 0, withCard(123, false));
        const int32_t again = EventStore::addRun(1, 0, 0, 2, 0, withCard(456, true));
        const int32_t other = EventStore::addRun(1, 0, 0, 3, 0, withCard(789, false));
        // Card number 0 means a run without a card; neither an empty list nor the line break
        // ending the list may match it.
        const int32_t none = EventStore::addRun(1, 0, 0, 4, 0, withCard(0, false));

        QCOMPARE(MarkRentedCards(), marked);
        QCOMPARE(run(first).ChipLent, marked > 0);
        QCOMPARE(run(second).ChipLent, marked > 0);
        // This run was marked beforehand, so with the empty list it shows that the command leaves
        // existing marks alone.
        QVERIFY(run(again).ChipLent);
        QVERIFY(!run(other).ChipLent);
        QVERIFY(!run(none).ChipLent);
    }

    // Every run of every stage starts at 00:00, keeping its hundredths.
    void relayStartsGoToZero_data() { EventStore::modeRows(); }
    void relayStartsGoToZero()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 2));
        const auto startingAt = [](int minutes, int seconds, int hundredths) {
            return [=](TRunRecord &r) {
                r.StartTime = TPackedTime {int16_t(minutes), int8_t(seconds), int8_t(hundredths)};
            };
        };
        // 754 minutes are 12:34, so the full start time is 12:34:30.45, of which only the 45
        // hundredths remain.
        const int32_t first = EventStore::addRun(1, 0, 0, 1, 0, startingAt(754, 30, 45));
        const int32_t second = EventStore::addRun(2, 0, 0, 1, 0, startingAt(12, 0, 0));
        SetRelayStartsToZero();
        QCOMPARE(run(first).StartTime, (TPackedTime {0, 0, 45}));
        QCOMPARE(run(second).StartTime, (TPackedTime {0, 0, 0}));
    }

    // The hidden "Indexuj" command: the controls, courses and classes are found by their keys
    // afterwards as before.
    void courseSettingIndexesAreBuiltAgain()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        QVERIFY(AddControl(31, pkControl, QString(), 10, 20));
        // AddControl takes no stage; the control goes to CurrentStage, which is why SeekControl(2,
        // 32) finds it below.
        CurrentStage = 2;
        QVERIFY(AddControl(32, pkControl, QString(), 10, 20));
        CurrentStage = 1;
        QVERIFY(EventStore::addCourse(1, QStringLiteral("A")) > 0);
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        // Counted before the rebuild, so that an index left closed or opened twice shows as a
        // difference.
        const int open = OpenIndexCount(rkControl);
        RebuildCourseSettingIndexes();
        QCOMPARE(OpenIndexCount(rkControl), open);
        QVERIFY(OpenIndexCount(rkCourse) > 0);
        QVERIFY(OpenIndexCount(rkClass) > 0);
        QVERIFY(SeekControl(1, 31));
        QVERIFY(SeekControl(2, 32));
        QCOMPARE(RecordCount(rkCourse), 1);
        QCOMPARE(RecordCount(rkClass), 1);
    }
};

QTEST_GUILESS_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
