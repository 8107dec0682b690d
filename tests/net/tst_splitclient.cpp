// The main window's link to the application server: a loopback server of the test writes split
// frames, and the records land in the queue or with the remote split printing; the ticks of
// TimerSplits hand them to a recording display.

#include "common/ProgramIni.h"
#include "net/AppSrv.h"
#include "net/PrintSplits.h"
#include "net/SplitClient.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <memory>
#include <stdexcept>

namespace {

QByteArray payload(int32_t run, int order, int code)
{
    return FormatSplitPayload(run, order, code);
}

// Records what each tick hands it; can fail, or find the tables being written for some ticks.
struct RecordingDisplay : TLiveSplitDisplay
{
    QList<QList<QByteArray>> ticks;
    bool fail = false;
    int tablesBusy = 0;
    uint16_t busyWhileShown = 0;

    TLiveShowing ShowLiveSplitRecords(const QList<QByteArray> &p) override
    {
        busyWhileShown = BusySemaphores;
        if (fail) throw std::runtime_error("display failed");
        if (tablesBusy > 0) {
            --tablesBusy;
            return TLiveShowing::TablesBusy;
        }
        ticks.append(p);
        return TLiveShowing::Done;
    }
};

} // namespace

class TestSplitClient : public QObject
{
    Q_OBJECT

    QTcpServer server;
    QTcpSocket *peer = nullptr;
    std::unique_ptr<TSplitClient> client;

    void link()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        client = std::make_unique<TSplitClient>();
        QSignalSpy connected(client.get(), &TSplitClient::Connected);
        client->Connect(QStringLiteral("127.0.0.1:") + QString::number(server.serverPort()));
        QVERIFY(server.waitForNewConnection(5000));
        peer = server.nextPendingConnection();
        QTRY_COMPARE(connected.count(), 1);
    }
    void send(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

private Q_SLOTS:
    void cleanup()
    {
        client.reset();
        server.close();
        ClearSplitRecordQueue();
        ResetBusySemaphores();
        SetLiveSplitDisplay(nullptr);
        StartupOptions.ShowTCPIPRead = false;
    }

    // Each row's reads go out with a pause between them.
    void queuesEveryFrameOfARead_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("queued");
        const QByteArray a = BuildSplitFrame(215, 4, 31);
        const QByteArray b = BuildSplitFrame(16, 5, 21);
        const QByteArray c = BuildSplitFrame(1234567, 2, 45);
        QTest::newRow("one frame")
            << QList<QByteArray> {a} << QList<QByteArray> {payload(215, 4, 31)};
        QTest::newRow("split over two reads")
            << QList<QByteArray> {a.left(12), a.mid(12)} << QList<QByteArray> {payload(215, 4, 31)};
        QTest::newRow("three frames in one read")
            << QList<QByteArray> {a + b + c}
            << QList<QByteArray> {payload(215, 4, 31), payload(16, 5, 21), payload(1234567, 2, 45)};
        QByteArray wrong = a;
        wrong[22] = char(wrong[22] + 1);
        QTest::newRow("wrong sum, then a frame")
            << QList<QByteArray> {wrong + b} << QList<QByteArray> {payload(16, 5, 21)};
        QTest::newRow("a cut frame, then a frame")
            << QList<QByteArray> {a.left(20) + b} << QList<QByteArray> {payload(16, 5, 21)};
        // More than a receive area of 128 bytes at once.
        QTest::newRow("ten frames")
            << QList<QByteArray> {a.repeated(10)} << QList<QByteArray>(10, payload(215, 4, 31));
    }
    void queuesEveryFrameOfARead()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, queued);
        link();
        for (const QByteArray &read : reads) {
            send(read);
            QTest::qWait(30);
        }
        QTRY_COMPARE(SplitRecordQueue(), queued);
        QCOMPARE(client->ReceiveText(), QByteArray());
    }

    void traceShowsWhatARead()
    {
        StartupOptions.ShowTCPIPRead = true;
        link();
        QSignalSpy trace(client.get(), &TSplitClient::Trace);
        send(QByteArrayLiteral("noise"));
        QTRY_COMPARE(trace.count(), 1);
        QCOMPARE(trace.at(0).at(0).toString(), QStringLiteral("Client read - not unwrapped noise"));
        send(BuildSplitFrame(1, 1, 31));
        QTRY_COMPARE(trace.count(), 2);
        QVERIFY(trace.at(1).at(0).toString().startsWith(
            QStringLiteral("Client read - split-times window STARTSPLIT")));
    }

    void finishRecordsGoToTheSplitPrinting()
    {
        TPrintSplitsList print;
        print.AutoPrint = false;
        link();
        // Records of run 0 or below name no run and are passed over.
        send(BuildSplitFrame(-5, 6, 25) + BuildSplitFrame(0, 6, 25) + BuildSplitFrame(77, 6, 25)
            + BuildSplitFrame(78, 3, 45));
        QTRY_COMPARE(print.Lines().size(), 1);
        QCOMPARE(print.Lines().first(), QStringLiteral("   77"));
        QTest::qWait(30);
        QCOMPARE(print.Lines().size(), 1);
        QVERIFY(SplitRecordQueue().isEmpty());
    }

    // A busy finish: however many records arrive between two ticks, the next tick hands every
    // one of them over, oldest first, and none is dropped.
    void everyQueuedRecordGoesAtTheNextTick()
    {
        RecordingDisplay display;
        SetLiveSplitDisplay(&display);
        QList<QByteArray> sent;
        for (int i = 1; i <= 20000; ++i) {
            sent << payload(i, 1, 31);
            QueueSplitRecord(sent.last());
        }
        QCOMPARE(SplitRecordQueue().size(), 20000);
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(display.ticks, QList<QList<QByteArray>> {sent});
        QCOMPARE(display.busyWhileShown, BusyLiveSplits);
        QCOMPARE(BusySemaphores, 0);
        QVERIFY(SplitRecordQueue().isEmpty());
        // An empty queue hands nothing; the pace stays the same.
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(display.ticks.size(), 1);
        // Without any display the records leave the queue all the same.
        SetLiveSplitDisplay(nullptr);
        QueueSplitRecord(payload(3, 1, 31));
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QVERIFY(SplitRecordQueue().isEmpty());
    }

    void aFailedDisplayLeavesNothingBusy()
    {
        RecordingDisplay display;
        display.fail = true;
        SetLiveSplitDisplay(&display);
        QueueSplitRecord(payload(1, 1, 31));
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(BusySemaphores, 0);
        display.fail = false;
        QueueSplitRecord(payload(2, 1, 31));
        TimerSplitsTick();
        QCOMPARE(display.ticks, QList<QList<QByteArray>> {{payload(2, 1, 31)}});
    }

    void aStuckBitHoldsTheQueueUntilReset()
    {
        RecordingDisplay display;
        SetLiveSplitDisplay(&display);
        QueueSplitRecord(payload(1, 1, 31));
        BusySemaphores = BusySpeaker;
        QCOMPARE(TimerSplitsTick(), 0);
        QCOMPARE(SplitRecordQueue().size(), 1);
        ResetBusySemaphores();
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(display.ticks.size(), 1);
    }

    // Another computer writing the event's tables: the records stay first in the queue, in their
    // order ahead of later ones, and the next tick comes soon; the pace returns once shown.
    void recordsWaitForTablesBeingWritten()
    {
        RecordingDisplay display;
        display.tablesBusy = 2;
        SetLiveSplitDisplay(&display);
        QueueSplitRecord(payload(1, 1, 31));
        QueueSplitRecord(payload(2, 1, 31));
        QCOMPARE(TimerSplitsTick(), SplitTickRetryInterval);
        QCOMPARE(SplitRecordQueue(), (QList<QByteArray> {payload(1, 1, 31), payload(2, 1, 31)}));
        QueueSplitRecord(payload(3, 1, 31));
        QCOMPARE(TimerSplitsTick(), SplitTickRetryInterval);
        QCOMPARE(BusySemaphores, 0);
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(display.ticks,
            (QList<QList<QByteArray>> {{payload(1, 1, 31), payload(2, 1, 31), payload(3, 1, 31)}}));
        QVERIFY(SplitRecordQueue().isEmpty());
    }

    void addressWithoutPortFails()
    {
        client = std::make_unique<TSplitClient>();
        QSignalSpy errors(&client->Socket(), &QTcpSocket::errorOccurred);
        client->Connect(QStringLiteral("127.0.0.1"));
        QTRY_VERIFY(errors.count() > 0 || !client->Active());
        QCOMPARE(client->Socket().state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_GUILESS_MAIN(TestSplitClient)
#include "tst_splitclient.moc"
