/*
 * Runs TComPort objects over a pseudo-terminal pair and checks what reaches the other end, what is
 * signalled and what goes to the error log. A PortWatch is attached before its port opens, so its
 * lists hold the errors of the open as well. The log is removed before each test, which lets a
 * test count its lines from zero. The timed comparisons spin the event loop while they wait for
 * bytes or errors.
 */
#include "platform/ComPort.h"
#include "platform/Folders.h"
#include "support/PtyPair.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

// Collects what a port receives and every error it reports.
struct PortWatch
{
    // The lambdas hold this, so a PortWatch must stay where it was built while its port can emit;
    // a copy would leave the connections filling the original.
    explicit PortWatch(TComPort &port)
    {
        QObject::connect(
            &port, &TComPort::DataReceived, [this](const QByteArray &bytes) { received += bytes; });
        QObject::connect(&port, &TComPort::PortError, [this](int code, const QString &message) {
            portErrors.append(code);
            messages.append(message);
        });
        QObject::connect(&port, &TComPort::LineError,
            [this](TComLineErrors errors) { lineErrors.append(errors); });
    }
    // Chunks are appended, so a test need not know how many signals the bytes came in.
    QByteArray received;
    // Grows in step with messages: one index means the same error in both lists.
    QList<int> portErrors;
    QStringList messages;
    QList<TComLineErrors> lineErrors;
};

// A log that cannot be opened counts as no lines, which is what a test without errors expects. A
// log not ending in CR LF, even an empty one, gives a single marker entry, so a check for
// emptiness fails too.
QStringList logLines()
{
    QFile file(ComPortErrLogFileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    if (!all.endsWith("\r\n")) return {QStringLiteral("<no CR LF at the end>")};
    // The text after the last CR LF is empty and is dropped: "a\r\nb\r\n" gives two lines, not
    // three.
    return QString::fromUtf8(all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A refused baud rate gives false without trying to open the port.
bool openAt38400(TComPort &port, const QString &device)
{
    port.SetDeviceName(device);
    return port.SetBaudRate(38400) && port.Open();
}

} // namespace

class TestComPort : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. The folder is set
    // before the log's name is asked for.
    void init()
    {
        SettingsFolder = root.path();
        QFile::remove(ComPortErrLogFileName());
    }
    void cleanupTestCase() { SettingsFolder.clear(); }

    void bytesCrossThePairInBothDirections()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        TComPort a;
        TComPort b;
        PortWatch wa(a);
        PortWatch wb(b);
        QVERIFY(openAt38400(a, pty.A()));
        QVERIFY(openAt38400(b, pty.B()));
        QVERIFY(a.Active() && b.Active());
        QCOMPARE(b.BaudRate(), 38400);
        QCOMPARE(b.DataBits(), 8);
        QCOMPARE(b.Parity(), TParity::None);
        QCOMPARE(b.StopBits(), TStopBits::One);

        // Every byte value arrives as sent: no XON/XOFF, no CR or LF translation, no echo.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QVERIFY(a.Write(all));
        QTRY_COMPARE_WITH_TIMEOUT(wb.received.size(), 256, 5000);
        QCOMPARE(wb.received, all);

        const QByteArray answer("\x02\x71\x10\x0C\x53\x03", 6);
        QVERIFY(b.Write(answer));
        QTRY_COMPARE_WITH_TIMEOUT(wa.received, answer, 5000);
        // The comparison above ends as soon as the answer matches. The pause gives an echo time to
        // reach b, whose count must stay at the 256 bytes already received.
        QTest::qWait(50);
        QCOMPARE(wb.received.size(), 256);

        QVERIFY(wa.portErrors.isEmpty() && wb.portErrors.isEmpty());
        QVERIFY(wa.lineErrors.isEmpty() && wb.lineErrors.isEmpty());
        QVERIFY(logLines().isEmpty());
    }

    void openFailureIsReportedAndLogged_data()
    {
        // True makes an ordinary file, which exists but is no terminal; false names a path that
        // nothing creates.
        QTest::addColumn<bool>("plainFile");
        QTest::addColumn<int>("code");
        QTest::newRow("missing device") << false << int(QSerialPort::DeviceNotFoundError);
        QTest::newRow("not a serial port") << true << int(QSerialPort::UnsupportedOperationError);
    }
    void openFailureIsReportedAndLogged()
    {
        QFETCH(bool, plainFile);
        QFETCH(int, code);
        const QString device = root.filePath(plainFile ? "plain.txt" : "ttyNone");
        if (plainFile) {
            QFile file(device);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TComPort port;
        PortWatch watch(port);
        port.SetDeviceName(device);
        QVERIFY(!port.Open());
        QVERIFY(!port.Active());
        // One report for the one failed open, naming the device.
        QCOMPARE(watch.portErrors, QList<int> {code});
        // Index 0 is valid here because the comparison above returns from the test unless there is
        // exactly one error.
        QVERIFY2(watch.messages.at(0).contains(device), qPrintable(watch.messages.at(0)));
        QVERIFY(watch.lineErrors.isEmpty());

        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        static const QRegularExpression stamp(
            QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d "));
        QVERIFY2(stamp.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        // The log line is the time stamp followed by text that ends with the very message the
        // signal carried.
        QVERIFY(lines.at(0).endsWith(watch.messages.at(0)));

        // The object stays usable: a good device opens afterwards.
        PtyPair pty;
        QVERIFY(pty.start());
        QVERIFY(openAt38400(port, pty.A()));
        QCOMPARE(watch.portErrors.size(), 1);
    }

    // Each refusal returns false, adds one error and one log line, and leaves the setting as it
    // was: 8 data bits and 4800 baud are what this port had before any request.
    void refusedRequestsAreErrors()
    {
        TComPort port;
        PortWatch watch(port);
        port.SetDeviceName(root.filePath("ttyNone"));
        QVERIFY(!port.Write("x"));
        QCOMPARE(watch.portErrors, QList<int> {QSerialPort::NotOpenError});

        QVERIFY(!port.SetDataBits(4));
        QCOMPARE(port.DataBits(), 8);
        QVERIFY(!port.SetBaudRate(0));
        QCOMPARE(port.BaudRate(), 4800);
        QCOMPARE(watch.portErrors.size(), 3);
        QCOMPARE(logLines().size(), 3);
    }

    void modemLinesOnAPtyAreNotErrors()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        TComPort a;
        TComPort b;
        PortWatch wa(a);
        PortWatch wb(b);
        QSignalSpy modemChanges(&a, &TComPort::ModemLinesChanged);
        // The lines are set once before the open and, with both values reversed, once after it, so
        // both ways of applying them run.
        a.SetDTR(true);
        a.SetRTS(false);
        QVERIFY(openAt38400(a, pty.A()));
        QVERIFY(openAt38400(b, pty.B()));
        a.SetDTR(false);
        a.SetRTS(true);
        QCOMPARE(a.ModemStatus(), TModemLines(0));
        // So a handshake on modem lines knows not to wait for them.
        QVERIFY(!a.HasModemLines());
        QTest::qWait(250); // a few rounds of the modem-line watch

        QVERIFY(a.Active());
        QVERIFY(a.Write("\x02\x71\x03"));
        QTRY_COMPARE_WITH_TIMEOUT(wb.received, QByteArray("\x02\x71\x03"), 5000);
        QVERIFY(wa.portErrors.isEmpty() && wa.lineErrors.isEmpty());
        QCOMPARE(modemChanges.size(), 0);
        QVERIFY(logLines().isEmpty());
    }

    void lostDeviceBreaksTheLineOnce()
    {
        PtyPair pty;
        QVERIFY(pty.start());
        TComPort a;
        PortWatch wa(a);
        QVERIFY(openAt38400(a, pty.A()));
        // As a station reader does: on a line error it tries to open the port again.
        bool reopened = true;
        connect(&a, &TComPort::LineError, this, [&] { reopened = a.Open(); });

        pty.stop();
        QTRY_COMPARE_WITH_TIMEOUT(wa.lineErrors.size(), 1, 5000);
        QCOMPARE(wa.lineErrors.at(0), TComLineErrors(leIO));
        QVERIFY(!reopened);
        QVERIFY(!a.Active());
        // The loss itself is reported as a line error; the one port error comes from the handler's
        // attempt to open a device that is gone.
        QCOMPARE(wa.portErrors, QList<int> {QSerialPort::DeviceNotFoundError});
        QTest::qWait(100);
        QCOMPARE(wa.lineErrors.size(), 1);

        const QStringList lines = logLines();
        // The loss is logged first, then the failed reopening.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(QStringLiteral(" ComPort - IO error: ") + pty.A()),
            qPrintable(lines.at(0)));
        QVERIFY(lines.at(1).contains(pty.A()));
    }
};

// The application object without a user interface supplies the event loop the ports and the waits
// need.
QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
