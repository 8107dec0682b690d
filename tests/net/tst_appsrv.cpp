// The application server on loopback: stations bound to their own loopback addresses send
// finish frames, and what each connection receives is compared byte for byte.

#include "common/SubUtil.h"
#include "finish/SplitSender.h"
#include "net/AppSrv.h"
#include "platform/Folders.h"
#include "support/FreePort.h"
#include "support/TestFiles.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray Example = QByteArray::fromHex("202020323135202034203331");

QByteArray finishFrame(const QByteArray &payload, int sum)
{
    return QByteArrayLiteral("STARTFINISH") + payload + char(uint8_t(sum))
        + QByteArrayLiteral("ENDFINISH");
}

QByteArray goodFinishFrame(int32_t run, int order, int code)
{
    const QByteArray payload = FormatSplitPayload(run, order, code);
    return finishFrame(payload, SumBytes(payload, payload.size()));
}

// A station on its own loopback address; it keeps everything it receives.
struct Station
{
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    bool open(const char *address, int port)
    {
        QObject::connect(
            socket.get(), &QTcpSocket::readyRead, [this] { received.append(socket->readAll()); });
        if (!socket->bind(QHostAddress(QLatin1String(address)))) return false;
        socket->connectToHost(QHostAddress::LocalHost, quint16(port));
        return socket->waitForConnected(5000);
    }
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
};

} // namespace

class TestAppSrv : public QObject
{
    Q_OBJECT

    QTemporaryDir settings;
    std::unique_ptr<TAppServer> server;
    Station sender, client, station;

    // The server with the sender on 127.0.0.2, a client on 127.0.0.3 and the readout station on
    // 127.0.0.4 set as excluded.
    void threeStations()
    {
        server = std::make_unique<TAppServer>();
        QVERIFY(StartOnFreePort(*server));
        server->ExcludedAddress = QStringLiteral("127.0.0.4");
        sender = Station();
        client = Station();
        station = Station();
        QVERIFY(sender.open("127.0.0.2", server->Port()));
        QVERIFY(client.open("127.0.0.3", server->Port()));
        QVERIFY(station.open("127.0.0.4", server->Port()));
        QTRY_COMPARE(server->ConnectionCount(), 3);
    }

private Q_SLOTS:
    void init() { SettingsFolder = settings.path(); }
    void cleanup()
    {
        server.reset();
        SettingsFolder.clear();
    }

    void payloadFormat_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("example") << 215 << 4 << 31 << Example;
        QTest::newRow("negative") << -5 << 0 << 21 << QByteArray("    -5  0 21");
        // Too long for its field: the later fields shift.
        QTest::newRow("32-bit run id") << 1234567 << 1 << 21 << QByteArray("1234567  1 21");
    }
    void payloadFormat()
    {
        QFETCH(int, run);
        QFETCH(int, order);
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QCOMPARE(FormatSplitPayload(run, order, code), payload);
    }

    void exampleSplitFrameIsByteExact()
    {
        const QByteArray frame = BuildSplitFrame(215, 4, 31);
        QCOMPARE(frame,
            QByteArrayLiteral("STARTSPLIT") + Example + char(0xF0) + QByteArrayLiteral("ENDSPLIT"));
        QCOMPARE(frame.size(), 31);
    }

    void lanPeers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("lan");
        QTest::newRow("loopback") << "127.0.0.9" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("10/8 through dual stack") << "::ffff:10.1.2.3" << true;
        QTest::newRow("172.16/12") << "172.31.255.1" << true;
        QTest::newRow("past 172.16/12") << "172.32.0.1" << false;
        QTest::newRow("192.168/16") << "192.168.5.5" << true;
        QTest::newRow("link-local") << "169.254.3.3" << true;
        QTest::newRow("unique local") << "fd12::1" << true;
        QTest::newRow("public IPv4") << "8.8.8.8" << false;
        QTest::newRow("public IPv4, dual stack") << "::ffff:8.8.8.8" << false;
        QTest::newRow("public IPv6") << "2001:db8::1" << false;
    }
    void lanPeers()
    {
        QFETCH(QString, address);
        QFETCH(bool, lan);
        QCOMPARE(IsLanPeer(QHostAddress(address)), lan);
    }

    void dualStackAddressesReadAsDottedIPv4()
    {
        QCOMPARE(PeerAddressText(QHostAddress(QStringLiteral("::ffff:127.0.0.4"))),
            QStringLiteral("127.0.0.4"));
        QCOMPARE(
            PeerAddressText(QHostAddress(QStringLiteral("fd12::1"))), QStringLiteral("fd12::1"));
    }

    // Each row's reads go out with a pause between them; then a good frame follows, so that
    // what the row relays is everything before it.
    void relaysWhatArrives_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QList<QByteArray>>("relayed");
        const QByteArray example = finishFrame(Example, 0xF0);
        QTest::newRow("worked example")
            << QList<QByteArray> {example} << QList<QByteArray> {BuildSplitFrame(215, 4, 31)};
        QTest::newRow("wrong sum")
            << QList<QByteArray> {finishFrame(Example, 0xF1)} << QList<QByteArray> {};
        QTest::newRow("wrong sum, then a frame in the same read")
            << QList<QByteArray> {finishFrame(Example, 0x00) + goodFinishFrame(7, 1, 32)}
            << QList<QByteArray> {BuildSplitFrame(7, 1, 32)};
        QTest::newRow("split across two reads") << QList<QByteArray> {
            example.left(15), example.mid(15)} << QList<QByteArray> {BuildSplitFrame(215, 4, 31)};
        QTest::newRow("start mark cut between reads") << QList<QByteArray> {
            example.left(5), example.mid(5)} << QList<QByteArray> {BuildSplitFrame(215, 4, 31)};
        QTest::newRow("three frames in one read")
            << QList<QByteArray> {goodFinishFrame(1, 2, 33) + goodFinishFrame(2, 3, 34)
                   + goodFinishFrame(3, 5, 22)}
            << QList<QByteArray> {
                   BuildSplitFrame(1, 2, 33), BuildSplitFrame(2, 3, 34), BuildSplitFrame(3, 5, 22)};
        // A field that is not plain digits would reach the stations as another number.
        for (const QByteArray &bad :
            {QByteArrayLiteral("   ABC  4 31"), QByteArrayLiteral("     1  11e3"),
                QByteArrayLiteral("     1  1   "), QByteArrayLiteral("     1  1 31 ")})
            QTest::newRow(("refused: " + bad).constData())
                << QList<QByteArray> {finishFrame(bad, SumBytes(bad, bad.size()))}
                << QList<QByteArray> {};
        QTest::newRow("a cut frame, then a frame in the same read")
            << QList<QByteArray> {example.left(22) + goodFinishFrame(7, 1, 32)}
            << QList<QByteArray> {BuildSplitFrame(7, 1, 32)};
        QTest::newRow("a cut frame, then a frame in the next read")
            << QList<QByteArray> {example.left(22), goodFinishFrame(7, 1, 32)}
            << QList<QByteArray> {BuildSplitFrame(7, 1, 32)};
        QTest::newRow("marks without payload")
            << QList<QByteArray> {QByteArrayLiteral("STARTFINISHENDFINISH")}
            << QList<QByteArray> {};
        // The long cut frame is dropped from the buffer, but not the next start mark's first
        // bytes at its end.
        QTest::newRow("a long cut frame, the next start mark cut between reads")
            << QList<QByteArray> {ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES
                                      "/damaged/appsrv-start-mark-cut-after-long-frame.bin")),
                   example.mid(4)}
            << QList<QByteArray> {BuildSplitFrame(215, 4, 31)};
        QTest::newRow("noise, and a frame's lost tail")
            << QList<QByteArray> {QByteArrayLiteral("garbage"), example.mid(20)}
            << QList<QByteArray> {};
    }
    void relaysWhatArrives()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QList<QByteArray>, relayed);
        threeStations();
        for (const QByteArray &read : reads) {
            sender.send(read);
            QTest::qWait(30);
        }
        const QByteArray end = BuildSplitFrame(999, 9, 99);
        sender.send(goodFinishFrame(999, 9, 99));
        const QByteArray expected = relayed.join() + end;
        QTRY_COMPARE(client.received, expected);
        QTRY_COMPARE(sender.received, expected);
        QCOMPARE(station.received, QByteArray());
        QCOMPARE(server->BufferedBytes(), 0);
    }

    // End marks without a start mark, then a frame, in one buffer: each end mark is looked back
    // from only as far as the one before it, and the frame after them is still found whole.
    void strayEndMarksLeaveTheFrameAfterThem()
    {
        QByteArray buffer
            = QByteArrayLiteral("ENDFINISH").repeated(1000) + goodFinishFrame(7, 1, 32);
        const QList<QByteArray> payloads = ExtractSumFrames(
            buffer, QByteArrayLiteral("STARTFINISH"), QByteArrayLiteral("ENDFINISH"));
        QCOMPARE(payloads, QList<QByteArray> {FormatSplitPayload(7, 1, 32)});
        QCOMPARE(buffer, QByteArray());
    }

    void relaysAFrameOnlyWhenItsLastPartArrives()
    {
        threeStations();
        const QByteArray frame = finishFrame(Example, 0xF0);
        sender.send(frame.left(25));
        QTest::qWait(100);
        QCOMPARE(client.received, QByteArray());
        sender.send(frame.mid(25));
        QTRY_COMPARE(client.received, BuildSplitFrame(215, 4, 31));
    }

    // A station that sends a start mark and then never an end mark costs a bounded buffer.
    void floodWithoutEndMarkIsCutBack()
    {
        threeStations();
        sender.send(QByteArrayLiteral("STARTFINISH") + QByteArray(100000, 'x'));
        QTRY_VERIFY(sender.socket->bytesToWrite() == 0 && server->BufferedBytes() == 0);
        sender.send(QByteArrayLiteral("STARTFINISH") + QByteArray(3000, 'x'));
        QTRY_COMPARE(server->BufferedBytes(), 3011);
        sender.send(QByteArray(3000, 'x'));
        QTRY_VERIFY(sender.socket->bytesToWrite() == 0 && server->BufferedBytes() == 0);
        sender.send(finishFrame(Example, 0xF0));
        QTRY_COMPARE(client.received, BuildSplitFrame(215, 4, 31));
    }

    // A peer that floods the server with junk is one "receive:" line, cut short, and its
    // disconnect line counts what it sent; the frames in the junk are relayed all the same.
    void junkFloodIsListedOncePerConnection()
    {
        threeStations();
        QStringList lines;
        QObject::connect(server.get(), &TAppServer::ListLine,
            [&lines](const QString &line) { lines << line; });
        const QByteArray junk(5 * 1024 * 1024, 'j');
        const QByteArray frame = goodFinishFrame(77, 6, 21);
        sender.send(frame + junk + frame);
        QTRY_COMPARE_WITH_TIMEOUT(client.received, BuildSplitFrame(77, 6, 21).repeated(2), 20000);
        sender.socket->disconnectFromHost();
        QTRY_VERIFY(lines.filter(QStringLiteral("disconnect:")).size() == 1);
        const QStringList received = lines.filter(QRegularExpression(QStringLiteral("^receive:")));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().size(), int(qstrlen("receive:")) + ReceiveLineLength);
        QVERIFY2(lines.filter(QStringLiteral("disconnect:")).first().endsWith(
                     QStringLiteral(", %1 bytes received)").arg(junk.size() + 2 * frame.size())),
            qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void interleavedStationsBothArrive()
    {
        threeStations();
        Station second;
        QVERIFY(second.open("127.0.0.5", server->Port()));
        QTRY_COMPARE(server->ConnectionCount(), 4);
        const QByteArray a = goodFinishFrame(101, 3, 31);
        const QByteArray b = goodFinishFrame(202, 4, 25);
        for (int i = 0; i < a.size(); ++i) {
            sender.send(a.mid(i, 1));
            QTest::qWait(2);
            second.send(b.mid(i, 1));
            QTest::qWait(2);
        }
        QTRY_COMPARE(client.received.size(), 62);
        QVERIFY(client.received.contains(BuildSplitFrame(101, 3, 31)));
        QVERIFY(client.received.contains(BuildSplitFrame(202, 4, 25)));
    }

    // A burst of 10,000 frames from one station is relayed in turns: the frame another station
    // sends after it goes out with the burst's first slices, and the burst still arrives whole.
    void aBurstDoesNotHoldBackAnotherStation()
    {
        threeStations();
        Station second;
        QVERIFY(second.open("127.0.0.5", server->Port()));
        QTRY_COMPARE(server->ConnectionCount(), 4);
        constexpr int Burst = 10000;
        QByteArray burst;
        for (int f = 1; f <= Burst; ++f)
            burst += goodFinishFrame(f, 1, 31);
        // The whole burst waits at the server before the other frame is sent, as when the
        // host was busy while both came in.
        sender.socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 << 20);
        sender.send(burst);
        QVERIFY(sender.socket->bytesToWrite() == 0 || sender.socket->waitForBytesWritten(10000));
        second.send(goodFinishFrame(999999, 2, 32));
        QVERIFY(second.socket->bytesToWrite() == 0 || second.socket->waitForBytesWritten(10000));
        const QByteArray other = BuildSplitFrame(999999, 2, 32);
        QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), (Burst + 1) * other.size(), 60000);
        const qsizetype at = client.received.indexOf(other);
        QVERIFY(at >= 0);
        // Read whole, the burst came first up to what the system had taken in (thousands).
        QVERIFY2(at / other.size() < Burst / 10, qPrintable(QString::number(at / other.size())));
        QCOMPARE(client.received.left(other.size()), BuildSplitFrame(1, 1, 31));
        QVERIFY(client.received.endsWith(BuildSplitFrame(Burst, 1, 31)));
    }

    // A linked instance that stops reading, with a small receive buffer, while a burst fills
    // more than MaxSendBacklog for it: the reading client still gets every frame, the other
    // station's frame goes out with the burst's first slices, and the instance that did not read
    // has lost whole frames only, then gets the next frame once it reads again.
    void aLinkedInstanceThatDoesNotReadFallsBehindAlone()
    {
        threeStations();
        const int stalled = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(stalled >= 0);
        const auto closeStalled = qScopeGuard([stalled] { ::close(stalled); });
        const int small = 4096;
        QCOMPARE(::setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(server->Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(stalled, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        Station second;
        QVERIFY(second.open("127.0.0.5", server->Port()));
        QTRY_COMPARE(server->ConnectionCount(), 5);
        const QByteArray other = BuildSplitFrame(999999, 2, 32);

        // Besides the backlog the system takes in up to its largest send buffer on the way to
        // the instance: the burst is half as much again as both.
        qint64 systemBuffer = 4 << 20;
        QFile sendBuffers(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
        if (sendBuffers.open(QIODevice::ReadOnly))
            systemBuffer = sendBuffers.readAll().simplified().split(' ').value(2).toLongLong();
        if (systemBuffer <= 0 || systemBuffer > 16 << 20)
            QSKIP("the system's send buffers are too large for a burst to fill");
        const int count = int((MaxSendBacklog + systemBuffer) * 3 / 2 / other.size());
        QByteArray burst;
        QByteArray relayed;
        for (int f = 1; f <= count; ++f) {
            burst += goodFinishFrame(f, 1, 31);
            relayed += BuildSplitFrame(f, 1, 31);
        }
        sender.send(burst);
        second.send(goodFinishFrame(999999, 2, 32));
        QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), relayed.size() + other.size(), 60000);
        const qsizetype at = client.received.indexOf(other);
        QVERIFY(at >= 0);
        QVERIFY2(at < relayed.size() / 10, qPrintable(QString::number(at / other.size())));
        QCOMPARE(client.received.left(at) + client.received.mid(at + other.size()), relayed);

        // The stalled instance reads again: what it was sent is whole frames, fewer than all.
        QByteArray late;
        const auto drain = [&] {
            char buffer[1 << 16];
            for (;;) {
                const ssize_t n = ::recv(stalled, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) break;
                late.append(buffer, n);
            }
            return late.size();
        };
        const QByteArray next = BuildSplitFrame(4242, 3, 33);
        // Until nothing more comes: the queue the server kept for it is gone.
        QElapsedTimer quiet;
        quiet.start();
        for (qsizetype before = -1; before != drain() && quiet.elapsed() < 20000;) {
            before = late.size();
            QTest::qWait(200);
        }
        sender.send(goodFinishFrame(4242, 3, 33));
        QTRY_VERIFY_WITH_TIMEOUT((drain(), late.endsWith(next)), 20000);
        QVERIFY2(late.size() < relayed.size(), qPrintable(QString::number(late.size())));
        QByteArray rest = late;
        const QList<QByteArray> frames = ExtractSumFrames(
            rest, QByteArrayLiteral("STARTSPLIT"), QByteArrayLiteral("ENDSPLIT"));
        QCOMPARE(frames.size() * other.size(), late.size());
        QTRY_VERIFY(client.received.endsWith(next));
        QCOMPARE(server->ConnectionCount(), 5);
        QCOMPARE(server->BufferedBytes(), 0);
    }

    void withoutExclusionEveryConnectionGetsIt()
    {
        threeStations();
        server->ExcludedAddress.clear();
        sender.send(finishFrame(Example, 0xF0));
        QTRY_COMPARE(station.received, BuildSplitFrame(215, 4, 31));
    }

    void splitsOfThisInstanceGoThroughTheServerWhileItExists()
    {
        SendSplitToServer(5, 1, 31); // no server: nothing, no error
        threeStations();
        SendSplitToServer(5, 1, 31);
        QTRY_COMPARE(client.received, BuildSplitFrame(5, 1, 31));
        server.reset();
        SendSplitToServer(6, 1, 31);
    }

    void stoppedServerDropsConnectionsAndSendsNothing()
    {
        threeStations();
        server->Stop();
        QVERIFY(!server->Active());
        QTRY_COMPARE(client.socket->state(), QAbstractSocket::UnconnectedState);
        server->BroadcastSplit(1, 1, 31);
        QCOMPARE(server->ConnectionCount(), 0);
    }

    void logFollowsThePortInForce()
    {
        server = std::make_unique<TAppServer>();
        const int first = FreePort();
        QVERIFY(server->Start(first));
        QVERIFY(sender.open("127.0.0.2", first));
        QTRY_COMPARE(server->ConnectionCount(), 1);
        server->Stop();
        if (!server->Start(5000)) QSKIP("port 5000 is taken on this machine");
        Station other;
        QVERIFY(other.open("127.0.0.3", 5000));
        QTRY_COMPARE(server->ConnectionCount(), 1);

        QFile before(ServerLogFileName(first));
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray firstLog = before.readAll();
        QVERIFY(firstLog.contains("connect: (127.0.0.2 : "));
        QVERIFY(!firstLog.contains("127.0.0.3"));
        QFile after(settings.filePath(QStringLiteral("LOG5000.TXT")));
        QVERIFY(after.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = after.readAll().split('\n');
        QVERIFY(lines.first().endsWith("\r"));
        // The date and time fill 20 characters, the line follows.
        QVERIFY(lines.first().mid(20).startsWith("connect:"));
        QVERIFY(lines.first().contains("(127.0.0.3 : "));
    }

    void refusesAPortThatCannotBeUsed()
    {
        server = std::make_unique<TAppServer>();
        QSignalSpy lines(server.get(), &TAppServer::ListLine);
        QVERIFY(!server->Start(0));
        QVERIFY(!server->Active());
        QCOMPARE(lines.count(), 1);
    }

    // 50 stations send 1,000 finish frames each, mixed with noise and with frames of a wrong
    // sum; one client gets every good frame and the receive buffers stay small all along.
    void loadOfFiftyStations()
    {
        constexpr int Stations = 50;
        constexpr int Frames = 1000;
        server = std::make_unique<TAppServer>();
        QVERIFY(StartOnFreePort(*server));
        server->ExcludedAddress = QStringLiteral("127.0.0.2");
        Station listener;
        QVERIFY(listener.open("127.0.0.3", server->Port()));
        std::vector<Station> senders(Stations);
        for (Station &s : senders)
            QVERIFY(s.open("127.0.0.2", server->Port()));
        QTRY_COMPARE(server->ConnectionCount(), Stations + 1);

        // Sampled between the reads.
        qsizetype peak = 0;
        qint64 sent = 0;
        QTimer sampler;
        QObject::connect(
            &sampler, &QTimer::timeout, [&] { peak = qMax(peak, server->BufferedBytes()); });
        sampler.start(0);
        QRandomGenerator random(45);
        const auto noise = [&random] {
            QByteArray bytes(int(random.bounded(1, 60)), '\0');
            for (char &c : bytes) {
                // No letter of the marks, so no mark can form.
                do
                    c = char(random.bounded(256));
                while (QByteArrayLiteral("STARFINHEDPL").contains(c));
            }
            return bytes;
        };
        QElapsedTimer clock;
        clock.start();
        for (int s = 0; s < Stations; ++s) {
            QByteArray stream;
            for (int f = 0; f < Frames; ++f) {
                stream += goodFinishFrame(s * Frames + f + 1, f % 20, 31 + f % 60);
                if (f % 3 == 0) stream += noise();
                if (f % 7 == 0) stream += finishFrame(Example, 0x0F);
            }
            sent += stream.size();
            senders[size_t(s)].send(stream);
        }

        QByteArray pending;
        QSet<int32_t> runs;
        const auto collect = [&] {
            pending += listener.received;
            listener.received.clear();
            for (const QByteArray &payload : ExtractSumFrames(
                     pending, QByteArrayLiteral("STARTSPLIT"), QByteArrayLiteral("ENDSPLIT")))
                runs.insert(ReadSplitPayload(payload).value_or(TSplitFields {}).RunId);
            return runs.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(collect(), Stations * Frames, 180000);
        qInfo("%d frames (%lld bytes with noise and bad frames) relayed in %lld ms; receive "
              "buffers peaked at %lld bytes",
            Stations * Frames, qlonglong(sent), clock.elapsed(), qlonglong(peak));
        QVERIFY(peak <= Stations * 2 * MaxFrameBuffer);
        QCOMPARE(server->BufferedBytes(), 0);
        for (const Station &s : senders)
            QCOMPARE(s.received, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestAppSrv)
#include "tst_appsrv.moc"
