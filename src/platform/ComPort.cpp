/*
 * Wraps a QSerialPort so that its failures reach the owner as two signals: PortError for a refused
 * setting, open or call, and LineError for a line that breaks down while in use. Calls that can
 * fail run with error capture on, which lets onErrorOccurred note the first error instead of
 * reporting it, and the caller then decides what to tell. A breakdown is queued, closes the port
 * and only then emits LineError. A timer polls the modem lines while the port is open and
 * ModemLinesChanged has been connected. Both kinds of failure are also appended to a log in the
 * settings folder.
 */
#include "platform/ComPort.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/PlatformText.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaMethod>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>

namespace {

// Often enough for a status display, rare enough to cost nothing.
constexpr int ModemPollMs = 100;

QString withDevice(QString text, const QString &device)
{
    // The marker is %s and not %1, so QString::arg would not see it; replace fills in each
    // occurrence.
    return text.replace(QStringLiteral("%s"), device);
}

// Turns a QSerialPort error code into the user's sentence. Codes without a sentence of their own,
// UnknownError among them, fall to the general one, so the result always names the device.
QString portErrorText(int code, const QString &device)
{
    switch (code) {
    case QSerialPort::DeviceNotFoundError:
        return withDevice(
            PlatformText("Sériový port %s neexistuje.", "Serial port %s does not exist."), device);
    case QSerialPort::PermissionError:
        return withDevice(PlatformText("Sériový port %s je obsazen nebo k němu nemáte přístup.",
                              "Serial port %s is in use or you have no access to it."),
            device);
    case QSerialPort::OpenError:
        return withDevice(
            PlatformText("Sériový port %s nelze otevřít.", "Serial port %s cannot be opened."), device);
    case QSerialPort::UnsupportedOperationError:
        return withDevice(PlatformText("Zařízení %s není sériový port nebo nepodporuje toto nastavení.",
                              "Device %s is not a serial port or does not support this setting."),
            device);
    case QSerialPort::NotOpenError:
        return withDevice(
            PlatformText("Sériový port %s není otevřen.", "Serial port %s is not open."), device);
    default:
        return withDevice(PlatformText("Chyba sériového portu %s.", "Serial port %s error."), device);
    }
}

// These codes end the connection through lineBrokeDown; the others that arrive outside a captured
// call are reported as a PortError and leave the port as it is.
bool isLineError(int code)
{
    return code == QSerialPort::ReadError || code == QSerialPort::WriteError
        || code == QSerialPort::ResourceError || code == QSerialPort::TimeoutError;
}

TComLineError lineErrorOf(int code)
{
    // Only a timeout keeps its own meaning; read, write and resource errors all become leIO.
    return code == QSerialPort::TimeoutError ? leDeviceTimeout : leIO;
}

// What a modem-line call may answer on a device without modem lines.
bool isMissingModemLines(int code)
{
    return code == QSerialPort::UnsupportedOperationError || code == QSerialPort::UnknownError;
}

} // namespace

TComPort::TComPort(QObject *parent)
    : QObject(parent), port(new QSerialPort(this)), modemPoll(new QTimer(this))
{
    // The starting settings are 4800 baud, 8 data bits, no parity and one stop bit. They are set
    // before errorOccurred is connected, so nothing is reported from here.
    port->setBaudRate(4800);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    modemPoll->setInterval(ModemPollMs);
    connect(port, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) { onErrorOccurred(int(error)); });
    connect(port, &QSerialPort::readyRead, this, &TComPort::onReadyRead);
    connect(modemPoll, &QTimer::timeout, this, &TComPort::pollModemLines);
}

TComPort::~TComPort()
{
    // No signals to owners that are being destroyed themselves.
    port->blockSignals(true);
    port->close();
}

void TComPort::SetDeviceName(const QString &deviceName)
{
    // The name is kept as given for messages and DeviceName. A port already open stays on its old
    // device until it is closed and opened again.
    device = deviceName;
    port->setPortName(deviceName);
}

QString TComPort::DeviceName() const
{
    return device;
}

// Runs one port operation and reports at most one PortError for it. An error noted while the
// operation still returned true is cleared without a report; a false return without any noted
// error is passed on as code 0, which reportPortError turns into UnknownError.
template<typename F> bool TComPort::captured(F &&operation)
{
    capturing = true;
    capturedError = 0;
    capturedReason.clear();
    const bool ok = operation();
    capturing = false;
    // Capture is already off here, so the NoError that clearError announces takes the ordinary
    // path in onErrorOccurred and is ignored there.
    const int error = capturedError;
    if (error != 0) port->clearError();
    if (!ok) reportPortError(error, capturedReason);
    return ok;
}

bool TComPort::SetBaudRate(int baud)
{
    // Refused before the port is touched, so the earlier rate stays. The reason ends up in
    // brackets after the general sentence, for instance "(baud rate: 0)".
    if (baud <= 0) {
        reportPortError(QSerialPort::UnsupportedOperationError,
            PlatformText("rychlost: %s", "baud rate: %s")
                .replace(QStringLiteral("%s"), QString::number(baud)));
        return false;
    }
    return captured([&] { return port->setBaudRate(baud); });
}

int TComPort::BaudRate() const
{
    return port->baudRate();
}

bool TComPort::SetDataBits(int bits)
{
    // QSerialPort's DataBits values are the numbers 5 to 8 themselves, so this check is what makes
    // the cast below valid; 9 is reported as "data bits: 9" and changes nothing.
    if (bits < 5 || bits > 8) {
        reportPortError(QSerialPort::UnsupportedOperationError,
            PlatformText("datové bity: %s", "data bits: %s")
                .replace(QStringLiteral("%s"), QString::number(bits)));
        return false;
    }
    return captured([&] { return port->setDataBits(QSerialPort::DataBits(bits)); });
}

int TComPort::DataBits() const
{
    return int(port->dataBits());
}

bool TComPort::SetParity(TParity parity)
{
    QSerialPort::Parity value = QSerialPort::NoParity;
    switch (parity) {
    case TParity::None:
        value = QSerialPort::NoParity;
        break;
    case TParity::Odd:
        value = QSerialPort::OddParity;
        break;
    case TParity::Even:
        value = QSerialPort::EvenParity;
        break;
    case TParity::Mark:
        value = QSerialPort::MarkParity;
        break;
    case TParity::Space:
        value = QSerialPort::SpaceParity;
        break;
    }
    return captured([&] { return port->setParity(value); });
}

TParity TComPort::Parity() const
{
    switch (port->parity()) {
    case QSerialPort::OddParity:
        return TParity::Odd;
    case QSerialPort::EvenParity:
        return TParity::Even;
    case QSerialPort::MarkParity:
        return TParity::Mark;
    case QSerialPort::SpaceParity:
        return TParity::Space;
    // Any value without a counterpart reads as None, the same fallback the setter starts from.
    default:
        return TParity::None;
    }
}

bool TComPort::SetStopBits(TStopBits stopBits)
{
    QSerialPort::StopBits value = QSerialPort::OneStop;
    switch (stopBits) {
    case TStopBits::One:
        value = QSerialPort::OneStop;
        break;
    case TStopBits::OneAndHalf:
        value = QSerialPort::OneAndHalfStop;
        break;
    case TStopBits::Two:
        value = QSerialPort::TwoStop;
        break;
    }
    return captured([&] { return port->setStopBits(value); });
}

TStopBits TComPort::StopBits() const
{
    switch (port->stopBits()) {
    case QSerialPort::OneAndHalfStop:
        return TStopBits::OneAndHalf;
    case QSerialPort::TwoStop:
        return TStopBits::Two;
    default:
        return TStopBits::One;
    }
}

bool TComPort::SetFlowControl(TFlowControl flow)
{
    QSerialPort::FlowControl value = QSerialPort::NoFlowControl;
    switch (flow) {
    case TFlowControl::None:
        value = QSerialPort::NoFlowControl;
        break;
    case TFlowControl::Hardware:
        value = QSerialPort::HardwareControl;
        break;
    case TFlowControl::Software:
        value = QSerialPort::SoftwareControl;
        break;
    }
    return captured([&] { return port->setFlowControl(value); });
}

TFlowControl TComPort::FlowControl() const
{
    switch (port->flowControl()) {
    case QSerialPort::HardwareControl:
        return TFlowControl::Hardware;
    case QSerialPort::SoftwareControl:
        return TFlowControl::Software;
    default:
        return TFlowControl::None;
    }
}

bool TComPort::Open()
{
    // Opening an open port succeeds and changes nothing, not even the opening count.
    if (port->isOpen()) return true;
    // Counted before the attempt, so a breakdown notice still queued from an earlier opening no
    // longer matches, whether or not this one succeeds.
    ++openings;
    lineFailed = false;
    // QSerialPort may report one failure several times; the user hears of it once.
    if (!captured([&] { return port->open(QIODevice::ReadWrite); })) return false;
    // What the last device lacked says nothing about this one. The flag must be reset before the
    // two calls below, since either may set it again.
    modemLinesMissing = false;
    applyModemLines();
    // The first reading is the baseline for polling: the lines as found at opening are not
    // announced, only later changes.
    lastModemLines = readModemLines();
    if (isSignalConnected(QMetaMethod::fromSignal(&TComPort::ModemLinesChanged))) startModemPoll();
    return true;
}

void TComPort::connectNotify(const QMetaMethod &signal)
{
    // Covers an owner that connects after Open; one that connected earlier is caught by the check
    // in Open.
    if (signal == QMetaMethod::fromSignal(&TComPort::ModemLinesChanged)) startModemPoll();
}

void TComPort::startModemPoll()
{
    // Called from both places, so a running timer is left alone rather than having its interval
    // restarted.
    if (port->isOpen() && !modemLinesMissing && !modemPoll->isActive()) modemPoll->start();
}

void TComPort::Close()
{
    // Makes a queued breakdown notice stale: once the owner has closed the port, no LineError
    // follows for that opening.
    ++openings;
    lineFailed = false;
    modemPoll->stop();
    if (port->isOpen()) port->close();
    port->clearError();
}

bool TComPort::Active() const
{
    return port->isOpen();
}

bool TComPort::Write(const QByteArray &bytes)
{
    if (!port->isOpen()) {
        reportPortError(QSerialPort::NotOpenError, QString());
        return false;
    }
    // Checked after the open test, so even an empty write to a closed port is reported as an
    // error.
    if (bytes.isEmpty()) return true;
    // A failed write is a breakdown of the line and arrives as a LineError.
    return port->write(bytes) == bytes.size();
}

qint64 TComPort::BytesToWrite() const
{
    return port->isOpen() ? port->bytesToWrite() : 0;
}

void TComPort::SetDTR(bool on)
{
    // Remembered even while the port is closed; Open applies it through applyModemLines.
    dtr = on;
    applyModemLines();
}

void TComPort::SetRTS(bool on)
{
    rts = on;
    applyModemLines();
}

TModemLines TComPort::ModemStatus()
{
    // Leaves lastModemLines alone, so a change first seen here is still announced by the next
    // poll.
    return readModemLines();
}

bool TComPort::HasModemLines() const
{
    // Turns false once a call on the open port shows that the device has no such lines, and stays
    // so until the next successful opening.
    return port->isOpen() && !modemLinesMissing;
}

void TComPort::applyModemLines()
{
    if (!port->isOpen()) return;
    capturing = true;
    capturedError = 0;
    // A line nobody has set is left as the system has it. If both calls fail, the first error is
    // the one that counts.
    if (dtr) port->setDataTerminalReady(*dtr);
    if (rts) port->setRequestToSend(*rts);
    capturing = false;
    if (capturedError == 0) return;
    port->clearError();
    if (isMissingModemLines(capturedError))
        modemLinesMissing = true;
    else
        reportPortError(capturedError, capturedReason);
}

TModemLines TComPort::readModemLines()
{
    if (!port->isOpen()) return 0;
    capturing = true;
    capturedError = 0;
    const QSerialPort::PinoutSignals pins = port->pinoutSignals();
    capturing = false;
    if (capturedError != 0) {
        // A missing set of lines is an ordinary property of some devices and is not reported to
        // the user.
        port->clearError();
        // Nothing to watch on a device without modem lines.
        if (isMissingModemLines(capturedError)) {
            modemLinesMissing = true;
            modemPoll->stop();
        }
        return 0;
    }
    TModemLines lines = 0;
    if (pins & QSerialPort::ClearToSendSignal) lines |= mlCTS;
    if (pins & QSerialPort::DataSetReadySignal) lines |= mlDSR;
    if (pins & QSerialPort::RingIndicatorSignal) lines |= mlRing;
    if (pins & QSerialPort::DataCarrierDetectSignal) lines |= mlRLSD;
    return lines;
}

void TComPort::pollModemLines()
{
    const TModemLines lines = readModemLines();
    // The reading itself may have stopped the timer on finding no modem lines; its 0 must then not
    // pass for a change.
    if (!modemPoll->isActive() || lines == lastModemLines) return;
    lastModemLines = lines;
    Q_EMIT ModemLinesChanged(lines);
}

void TComPort::onErrorOccurred(int error)
{
    if (error == QSerialPort::NoError) return;
    if (capturing) {
        // The first error is nearest the cause, so later ones during the same operation are
        // dropped.
        if (capturedError == 0) {
            capturedError = error;
            capturedReason = port->errorString();
        }
        return;
    }
    if (isLineError(error)) {
        lineBrokeDown(error, port->errorString());
        return;
    }
    // Read before clearError, which resets the error text as well.
    const QString reason = port->errorString();
    port->clearError();
    reportPortError(error, reason);
}

void TComPort::onReadyRead()
{
    const QByteArray bytes = port->readAll();
    if (!bytes.isEmpty()) Q_EMIT DataReceived(bytes);
}

void TComPort::reportPortError(int code, const QString &reason)
{
    // A failure must not go out with code 0, which is QSerialPort's NoError.
    if (code == 0) code = QSerialPort::UnknownError;
    QString message = portErrorText(code, DeviceName());
    if (!reason.isEmpty()) message += QStringLiteral(" (") + reason + QLatin1Char(')');
    AppendComPortErrLog(message);
    Q_EMIT PortError(code, message);
}

void TComPort::lineBrokeDown(int error, const QString &reason)
{
    // QSerialPort repeats the failure for as long as the port stays open.
    if (lineFailed) return;
    // Holds off repeats until Close or the next Open resets it.
    lineFailed = true;
    const uint32_t opening = openings;
    // Out of QSerialPort's own call: the handler may close, reopen or destroy the port.
    QMetaObject::invokeMethod(
        this,
        [this, error, reason, opening] {
            // If the breakdown came in opening 3 and the owner has since closed and reopened the
            // port, the count is 5 and the notice is dropped, so the new connection is not closed
            // for an old fault.
            if (opening != openings) return;
            const QString device = DeviceName();
            Close();
            const TComLineError lineError = lineErrorOf(error);
            AppendComPortErrLog(ComPortLineErrorText(lineError) + QStringLiteral(": ") + device
                + QStringLiteral(" (") + reason + QLatin1Char(')'));
            // Emitted last, when the port is closed and the log written: the handler may reopen it
            // or destroy this object, so no member may be used afterwards.
            Q_EMIT LineError(lineError);
        },
        Qt::QueuedConnection);
}

namespace {

QString englishText(const QString &, const QString &english)
{
    // Has the shape of PlatformText but always picks the English half of the pair.
    return english;
}

// The parameter stands in for the global PlatformText, so the pairs below stay where the
// text-table generator looks for them.
QString lineErrorText(TComLineError error, TPlatformTextFunction PlatformText)
{
    switch (error) {
    case leBreak:
        return PlatformText("Zjištěno přerušení linky", "Break detected");
    case leDeviceNotSelected:
        return PlatformText("Zařízení není vybráno", "Device not selected");
    case leFrame:
        return PlatformText("Chyba rámce", "Frame error");
    case leIO:
        return PlatformText("Chyba vstupu/výstupu", "IO error");
    case leMode:
        return PlatformText("Chyba režimu", "Mode error");
    case leOutOfPaper:
        return PlatformText("Došel papír", "Out of paper");
    case leOverrun:
        return PlatformText("Chyba přetečení", "Overrun error");
    case leDeviceTimeout:
        return PlatformText("Zařízení neodpovídá včas", "Device timeout");
    case leRxOverflow:
        return PlatformText("Přetečení přijímače", "Receiver overflow");
    case leParity:
        return PlatformText("Chyba parity", "Parity error");
    case leTxFull:
        return PlatformText("Vysílač je plný", "Transmitter full");
    }
    // Reached only by a value outside the cases above.
    return QString();
}

} // namespace

QString ComLineErrorText(TComLineError error)
{
    // The leading :: names the global function, which follows the program's language.
    return lineErrorText(error, &::PlatformText);
}

QString ComLineErrorEnglishText(TComLineError error)
{
    return lineErrorText(error, &englishText);
}

QString ComPortLineErrorText(TComLineError error)
{
    return QStringLiteral("ComPort - ") + ComLineErrorText(error);
}

QString ComPortErrLogFileName()
{
    // Without a settings folder there is no log, and AppendComPortErrLog returns without writing.
    if (SettingsFolder.isEmpty()) return QString();
    return QDir(SettingsFolder).filePath(QStringLiteral("ComPortErr.log"));
}

void AppendComPortErrLog(const QString &text)
{
    const QString name = ComPortErrLogFileName();
    if (name.isEmpty()) return;
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // One line per entry, in the code page of the program's text files; a character it lacks
    // becomes a plain letter or '?'.
    AppendToFile(name, ToAnsi(stamp + QLatin1Char(' ') + text) + "\r\n");
}
