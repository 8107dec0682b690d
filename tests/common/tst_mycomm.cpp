/*
 * Drives the plotter port functions and TMyComm against a simulated plotter on the other end of a
 * pseudo-terminal pair. A settings file written before each test maps COM1 to one end and LPT1 to
 * a plain file; Device opens the other end, records what arrives and can answer the buffer query.
 * Error boxes and log lines are captured, so a test can check what was sent and also how a failure
 * was reported. Ports, collected replies and dialog settings are global, which is why init and
 * cleanup reset them in a fixed order.
 */
#include "common/DefPrint.h"
#include "common/MyComm.h"
#include "common/MyMessageDlg.h"
#include "platform/Folders.h"
#include "platform/PlatformText.h"
#include "support/PtyPair.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <memory>

namespace {

// The plotter at the far end of the line.
struct Device
{
    TComPort port;
    QByteArray received;
    QByteArray answer; // sent once, when the buffer query arrives

    bool open(const QString &path)
    {
        // Connected before the port opens, so no early byte is missed. The answer goes out only if
        // the query is the very first thing received, which also keeps it from being sent twice.
        QObject::connect(&port, &TComPort::DataReceived, [this](const QByteArray &bytes) {
            const bool query = received.isEmpty() && bytes.startsWith("\x1b.B");
            received += bytes;
            if (query && !answer.isEmpty()) port.Write(answer);
        });
        port.SetDeviceName(path);
        return port.Open();
    }
};

// The numbers are positions in the lists of the settings dialog, not the values themselves: 14 and
// 5 stand for 57600 baud and 8 data bits, as the DEFAULT row further down shows. Flow 2 is used
// where the buffer query is wanted, flow 0 where data goes out directly.
TSerialPortSettings settingsWithFlow(uint8_t flow)
{
    TSerialPortSettings s;
    s.BaudRate = 14;
    s.DataBits = 5;
    s.Parity = 1;
    s.StopBits = 1;
    s.FlowControl = flow;
    return s;
}

const QByteArray Block = QByteArrayLiteral("PU0,0;PD100,0;");

// What the port collects for the caller, read until it is as long as expected (a reply may
// arrive in pieces).
QByteArray collectReplies(qsizetype expectedSize)
{
    QByteArray replies;
    // If the reply never gets long enough, the loop gives up after five seconds and the caller's
    // comparison fails, instead of the test hanging.
    QDeadlineTimer deadline(5000);
    while (replies.size() < expectedSize && !deadline.hasExpired())
        replies += ReadPortReply(0.02);
    return replies;
}

} // namespace

class TestMyComm : public QObject
{
    Q_OBJECT
    QTemporaryDir root;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<ScriptedDialogs> dialogs;
    RunLogCapture runLog;

    QString lptFile() const { return root.filePath(QStringLiteral("lpt1.prn")); }

    void writeSettings(const QString &com1)
    {
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"),
            "[SerialPorts]\r\nCOM1=" + com1.toUtf8() + "\r\nLPT1=" + lptFile().toUtf8() + "\r\n");
    }

    // Every refused write of a block leaves one such line, so the number of lines is the number of
    // failed writes.
    QStringList notSentLines() const
    {
        return runLog.lines().filter(QStringLiteral("bytes not sent"));
    }

private Q_SLOTS:
    void init()
    {
        SettingsFolder = root.filePath(QStringLiteral("settings"));
        QDir().mkpath(SettingsFolder);
        // The folder is shared by all tests, so a file left by an earlier one has to go; the test
        // of a missing LPT1 file depends on it.
        QFile::remove(lptFile());
        pty = std::make_unique<PtyPair>();
        QVERIFY(pty->start());
        // Comes after the start of the pair, whose device path goes into the settings file.
        writeSettings(pty->A());
        dialogs = std::make_unique<ScriptedDialogs>();
        runLog.start(1);
        // Throws away replies still collected from the previous test.
        ReadPortReply(0);
    }
    // The ports are closed while the pair still exists. Stopping the pair under an open port
    // raises an error box, as brokenLineShowsEnglishBoxesAndLaterWritesFail shows.
    void cleanup()
    {
        ClosePlotterPort(pmLPT1);
        ClosePlotterPort(pmCOM1);
        runLog.stop();
        dialogs.reset();
        pty.reset();
        AutoAnswerDialogs = false;
        SetPlatformTextFunction(nullptr);
    }
    // The global path points into the temporary folder, which goes away with this object.
    void cleanupTestCase() { SettingsFolder.clear(); }

    void nothingIsSentForTheFileModeOrNoData()
    {
        Device device;
        QVERIFY(device.open(pty->B()));
        QVERIFY(OpenPlotterPort(pmCOM1, settingsWithFlow(2), "\x1b.B"));
        QVERIFY(WritePlotterData(pmFile, Block));
        // Not even the buffer query goes out for an empty block.
        QVERIFY(WritePlotterData(pmCOM1, QByteArray()));
        const int64_t sent = PlotterBytesSent();
        // Opened again with flow 0, so the query text is given but not sent. "END" then serves as
        // a marker: if it is all the device has received, the two calls before it sent nothing.
        QVERIFY(OpenPlotterPort(pmCOM1, settingsWithFlow(0), "\x1b.B"));
        QVERIFY(WritePlotterData(pmCOM1, "END"));
        QTRY_COMPARE(device.received, QByteArray("END"));
        QCOMPARE(PlotterBytesSent(), sent + 3);
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void bufferQueryWaitsWhileTheAnswerIs80OrMore_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("laterAnswer");
        QTest::addColumn<bool>("allPolls");
        // An empty reply counts as 0: the block goes after the first 0.1 s.
        QTest::newRow("silent device") << QByteArray() << QByteArray() << false;
        // The device answers just once, and with no newer answer the 90 stays in force. The block
        // is held back for at least 1.1 s and is then sent all the same, so a plotter that stays
        // busy delays the data but does not stop it.
        QTest::newRow("always 90") << QByteArray("90\r") << QByteArray() << true;
        QTest::newRow("90, then 40") << QByteArray("90\r") << QByteArray("40\r") << false;
    }
    void bufferQueryWaitsWhileTheAnswerIs80OrMore()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, laterAnswer);
        QFETCH(bool, allPolls);
        Device device;
        device.answer = answer;
        QVERIFY(device.open(pty->B()));
        QVERIFY(OpenPlotterPort(pmCOM1, settingsWithFlow(2), "\x1b.B"));

        // The second answer comes after the first poll has read the first.
        QByteArray receivedBeforeLater;
        QTimer later;
        later.setSingleShot(true);
        // Late enough for the first poll at 0.1 s to have read the 90, and well before the polls
        // run out at 1.1 s.
        later.setInterval(250);
        QObject::connect(&later, &QTimer::timeout, [&] {
            receivedBeforeLater = device.received;
            device.port.Write(laterAnswer);
        });
        if (!laterAnswer.isEmpty()) later.start();

        QElapsedTimer clock;
        clock.start();
        QVERIFY(WritePlotterData(pmCOM1, Block));
        const qint64 elapsed = clock.elapsed();
        // The query appears once however many polls there were: waiting means reading again, not
        // asking again.
        QTRY_COMPARE(device.received, QByteArray("\x1b.B") + Block);

        QVERIFY2(elapsed >= 100, qPrintable(QString::number(elapsed)));
        if (allPolls)
            QVERIFY2(elapsed >= 1100, qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < 1100, qPrintable(QString::number(elapsed)));
        // Shows that the block was still held back when the lower answer was sent.
        if (!laterAnswer.isEmpty()) QCOMPARE(receivedBeforeLater, QByteArray("\x1b.B"));
        // The answers were the handshake's: they are not replies for the caller.
        QCOMPARE(ReadPortReply(0.05), QByteArray());
    }

    void repliesAreCollectedUntilRead()
    {
        Device device;
        QVERIFY(device.open(pty->B()));
        QVERIFY(OpenPlotterPort(pmCOM1, settingsWithFlow(0), QByteArray()));
        device.port.Write("1000,2000\r");
        QCOMPARE(collectReplies(10), QByteArray("1000,2000\r"));
        // Read replies are gone.
        QCOMPARE(ReadPortReply(0.05), QByteArray());
    }

    void dtrDsrHandshakeSendsOnlyWhileDsrIsOn()
    {
        Device device;
        QVERIFY(device.open(pty->B()));
        TMyComm comm;
        comm.SetDeviceName(pty->A());
        comm.HandshakeMode = 1;
        QVERIFY(comm.OpenPort());
        // A line without modem lines cannot say it is busy.
        QVERIFY(comm.SendBlock("A"));
        QTRY_COMPARE(device.received, QByteArray("A"));

        // The device drops DSR: what it sends meanwhile is ignored, the block waits.
        Q_EMIT comm.ModemLinesChanged(0);
        device.port.Write("noise");
        QByteArray receivedWhileOff;
        // Fires while SendBlock is waiting, which works only because that wait keeps handling
        // events. DSR goes on before "42" is sent, so this reply is kept whereas "noise" is
        // dropped.
        QTimer::singleShot(300, &comm, [&] {
            receivedWhileOff = device.received;
            Q_EMIT comm.ModemLinesChanged(mlDSR | mlCTS);
            device.port.Write("42\r");
        });
        QVERIFY(comm.SendBlock("B"));
        QTRY_COMPARE(device.received, QByteArray("AB"));
        QCOMPARE(receivedWhileOff, QByteArray("A"));
        QCOMPARE(collectReplies(3), QByteArray("42\r"));
    }

    // Positions count from 1. Data bits are the position plus 3, so 4 gives 7 bits and 5 gives 8.
    // Position 0 and positions past the end fall back to 9600 baud, 8 data bits, no parity and one
    // stop bit, so 18 for the baud rate gives 9600 while 17 still gives 256000.
    void serialSettingsArePositionsInTheDialogsLists_data()
    {
        QTest::addColumn<int>("baudPosition");
        QTest::addColumn<int>("dataPosition");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<TParity>("portParity");
        QTest::addColumn<TStopBits>("portStopBits");
        QTest::newRow("DEFAULT") << 14 << 5 << 1 << 1 << 57600 << 8 << TParity::None
                                 << TStopBits::One;
        QTest::newRow("9600 7E2") << 7 << 4 << 3 << 3 << 9600 << 7 << TParity::Even
                                  << TStopBits::Two;
        QTest::newRow("first and last")
            << 1 << 2 << 2 << 1 << 110 << 5 << TParity::Odd << TStopBits::One;
        QTest::newRow("256000") << 17 << 5 << 1 << 1 << 256000 << 8 << TParity::None
                                << TStopBits::One;
        QTest::newRow("unset") << 0 << 0 << 0 << 0 << 9600 << 8 << TParity::None << TStopBits::One;
        QTest::newRow("past the list")
            << 18 << 6 << 9 << 9 << 9600 << 8 << TParity::None << TStopBits::One;
    }
    void serialSettingsArePositionsInTheDialogsLists()
    {
        QFETCH(int, baudPosition);
        QFETCH(int, dataPosition);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        TSerialPortSettings s;
        s.BaudRate = uint8_t(baudPosition);
        s.DataBits = uint8_t(dataPosition);
        s.Parity = uint8_t(parity);
        s.StopBits = uint8_t(stopBits);
        TComPort port;
        port.SetDeviceName(pty->A());
        QVERIFY(ApplySerialSettings(port, s));
        // The values are read back from the open port, so they are also ones that the device
        // accepted.
        QVERIFY(port.Open());
        QTEST(port.BaudRate(), "baud");
        QTEST(port.DataBits(), "dataBits");
        QTEST(port.Parity(), "portParity");
        QTEST(port.StopBits(), "portStopBits");
    }

    void failedOpenIsReportedOnceAndLaterWritesFail_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<QString>("box");
        QTest::newRow("LPT1 file missing") << int(pmLPT1) << false << "Port LPT1 (";
        // The serial port's boxes are the platform's: unattended runs show them too.
        QTest::newRow("COM1 device missing, unattended") << int(pmCOM1) << true << "Error ";
        // Four data bits are in the list but no serial port here has them.
        QTest::newRow("COM2 refuses the settings") << int(pmCOM2) << false << "Error ";
    }
    void failedOpenIsReportedOnceAndLaterWritesFail()
    {
        QFETCH(int, mode);
        QFETCH(bool, unattended);
        QFETCH(QString, box);
        // Replaces the file from init: COM1 now names a missing device, while COM2 gets the
        // working end of the pair, so that its settings are the one thing that can fail.
        WriteFileBytes(SettingsFolder + QStringLiteral("/trkn.ini"),
            "[SerialPorts]\r\nCOM1=" + root.filePath(QStringLiteral("no-such-tty")).toUtf8()
                + "\r\nCOM2=" + pty->A().toUtf8() + "\r\nLPT1=" + lptFile().toUtf8() + "\r\n");
        AutoAnswerDialogs = unattended;
        TSerialPortSettings settings = settingsWithFlow(2);
        // Position 1 means four data bits.
        if (mode == pmCOM2) settings.DataBits = 1;

        QVERIFY(!OpenPlotterPort(mode, settings, "\x1b.B"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY2(
            dialogs->boxes.at(0).message.startsWith(box), qPrintable(dialogs->boxes.at(0).message));
        QCOMPARE(dialogs->boxes.at(0).type, mtError);

        // The box comes from the opening alone. Each later write returns false, adds a line to the
        // log and leaves the count of sent bytes as it was, so a long plot does not bring up a box
        // per block.
        const int64_t sent = PlotterBytesSent();
        QVERIFY(!WritePlotterData(mode, Block));
        QVERIFY(!WritePlotterData(mode, Block));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(notSentLines().size(), 2);
        QCOMPARE(PlotterBytesSent(), sent);
        // Nor is anything written on a port that was never opened.
        ClosePlotterPort(mode);
        QVERIFY(!WritePlotterData(mode, Block));
        QCOMPARE(dialogs->boxes.size(), 1);
    }

    void lptFileCollectsEveryRun()
    {
        // The file has to exist beforehand, since opening LPT1 does not create it.
        WriteFileBytes(lptFile(), QByteArray());
        QVERIFY(OpenPlotterPort(pmLPT1, {}, {}));
        QVERIFY(WritePlotterData(pmLPT1, "IN;"));
        QVERIFY(WritePlotterData(pmLPT1, Block));
        ClosePlotterPort(pmLPT1);
        // Opening again must append: the output of the first run stays in front of the new bytes.
        QVERIFY(OpenPlotterPort(pmLPT1, {}, {}));
        QVERIFY(WritePlotterData(pmLPT1, "\x1b.B\xff"));
        ClosePlotterPort(pmLPT1);
        QCOMPARE(ReadFileBytes(lptFile()), QByteArray("IN;") + Block + "\x1b.B\xff");
        QVERIFY(!WritePlotterData(pmLPT1, "lost"));
        // The refused write leaves the file at 3 + 14 + 4 = 21 bytes. The escape and 0xff bytes
        // count as one each, so data is written unchanged.
        QCOMPARE(ReadFileBytes(lptFile()).size(), 3 + Block.size() + 4);
    }

    void brokenLineShowsEnglishBoxesAndLaterWritesFail()
    {
        // Whatever the language, the platform's boxes are English.
        SetPlatformTextFunction([](const QString &czech, const QString &) { return czech; });
        AutoAnswerDialogs = true;
        QVERIFY(OpenPlotterPort(pmCOM1, settingsWithFlow(0), QByteArray()));
        // Takes the far end away under an open port. The error is noticed while events are
        // handled, so the next line waits for the box for up to five seconds.
        pty->stop();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->boxes.size(), 1, 5000);
        QCOMPARE(dialogs->boxes.at(0).message, QStringLiteral("IO error"));
        QVERIFY(!WritePlotterData(pmCOM1, Block));
        QCOMPARE(notSentLines().size(), 1);
        QCOMPARE(dialogs->boxes.size(), 1);
    }
};

// The ports and timers need an event loop, so this test runs with a core application object,
// though without a GUI.
QTEST_GUILESS_MAIN(TestMyComm)
#include "tst_mycomm.moc"
