#include "common/MyComm.h"

#include "common/ComPorts.h"
#include "common/DefPrint.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <memory>

namespace {

constexpr double PollSeconds = 0.1;
// The buffer query: polls before the block goes anyway, and the answer below which it goes.
constexpr int BufferPolls = 11;
constexpr int BufferFreeBelow = 80;
// A device that keeps DSR off this long is taken as switched off or unplugged.
constexpr int DsrPolls = 300;
// A device may send without anybody asking for its replies; only the latest bytes are kept.
constexpr qsizetype MaxReplyBytes = 64 * 1024;
// Serial settings a definition leaves at their default.
constexpr int DefaultBaudRate = 9600;

std::unique_ptr<QFile> lptPort;
QPointer<TMyComm> comm;
QByteArray replyBuffer;
int64_t bytesSent = 0;

void appendBounded(QByteArray &buffer, const QByteArray &bytes)
{
    buffer += bytes;
    if (buffer.size() > MaxReplyBytes) buffer.remove(0, buffer.size() - MaxReplyBytes);
}

// The platform's own error boxes: they bypass MyMessageDlg, so unattended runs show them too.
void platformErrorBox(const QString &text)
{
    if (TDialogUi *ui = DialogUi()) {
        ui->ShowMessageBox(text, mtError, mbOK, 0);
        return;
    }
    qWarning("port error without a window: %s", qPrintable(text));
}

bool notSent(const QString &port, qsizetype bytes, const QString &reason)
{
    WriteLog(
        QStringLiteral("Plotter port %1: %2 bytes not sent (%3)").arg(port).arg(bytes).arg(reason),
        1);
    return false;
}

// The number of the device's latest answer. Answers end with CR or LF; an answer still
// arriving counts only when no complete one came before it. No answer, or no number, is 0.
int latestAnswer(const QByteArray &reply)
{
    QByteArray complete;
    QByteArray tail;
    for (const char c : reply) {
        if (c == '\r' || c == '\n') {
            if (!tail.trimmed().isEmpty()) complete = tail;
            tail.clear();
        } else {
            tail += c;
        }
    }
    const QByteArray answer = complete.isEmpty() ? tail : complete;
    return StrToIntRound(QString::fromLatin1(answer).trimmed());
}

TParity parityOf(uint8_t position)
{
    switch (position) {
    case 2:
        return TParity::Odd;
    case 3:
        return TParity::Even;
    case 4:
        return TParity::Mark;
    case 5:
        return TParity::Space;
    default:
        return TParity::None;
    }
}

TStopBits stopBitsOf(uint8_t position)
{
    switch (position) {
    case 2:
        return TStopBits::OneAndHalf;
    case 3:
        return TStopBits::Two;
    default:
        return TStopBits::One;
    }
}

} // namespace

bool ApplySerialSettings(TComPort &port, const TSerialPortSettings &settings)
{
    // Every setting is tried, so each one the device refuses gets its own box.
    const int baud = BaudRateAtPosition(settings.BaudRate);
    bool ok = port.SetBaudRate(baud > 0 ? baud : DefaultBaudRate);
    const int dataBits
        = settings.DataBits >= 1 && settings.DataBits <= 5 ? settings.DataBits + 3 : 8;
    ok = port.SetDataBits(dataBits) && ok;
    ok = port.SetParity(parityOf(settings.Parity)) && ok;
    ok = port.SetStopBits(stopBitsOf(settings.StopBits)) && ok;
    // DSR is watched by hand; RTS/CTS and XON/XOFF stay off.
    ok = port.SetFlowControl(TFlowControl::None) && ok;
    return ok;
}

namespace {

bool openLpt()
{
    const QString device = LptPortDevice();
    auto file = std::make_unique<QFile>(device);
    // An existing device or file only; a file collects every run instead of being overwritten.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly
            | QIODevice::Unbuffered)) {
        const QString reason = file->errorString();
        WriteLog(QStringLiteral("LPT1 (%1) cannot be opened: %2").arg(device, reason), 1);
        MyMessageDlg(QString(),
            LangText("Port LPT1 (%s) nelze otevřít.", "Port LPT1 (%s) cannot be opened.")
                    .replace(QStringLiteral("%s"), device)
                + QStringLiteral("\r\n") + reason,
            mtError, mbOK, 0);
        return false;
    }
    lptPort = std::move(file);
    return true;
}

bool openSerial(int mode, const TSerialPortSettings &settings, const QByteArray &bufferQuery)
{
    // Only one serial port: a caller that did not close the last one loses it here.
    delete comm;
    comm = new TMyComm(QCoreApplication::instance());
    TMyComm &port = *comm;
    port.SetDeviceName(ComPortDevice(mode - 1));
    port.BufferQuery = bufferQuery;
    port.HandshakeMode = settings.FlowControl;
    return ApplySerialSettings(port, settings) && port.OpenPort();
}

} // namespace

TMyComm::TMyComm(QObject *parent) : TComPort(parent)
{
    connect(this, &TComPort::DataReceived, this, &TMyComm::MyRxChar);
    connect(this, &TComPort::PortError, this, &TMyComm::MyError);
    connect(this, &TComPort::LineError, this, &TMyComm::MyLineError);
    connect(this, &TComPort::ModemLinesChanged, this, &TMyComm::MyModemLines);
}

bool TMyComm::OpenPort()
{
    SetDTR(HandshakeMode == 1);
    SetRTS(false);
    if (!Open()) return false;
    // A device without modem lines cannot say it is busy: it counts as ready.
    dsrOn = !HasModemLines() || (ModemStatus() & mlDSR) != 0;
    if (StartupOptions.RTS) SetRTS(true);
    return true;
}

bool TMyComm::SendBlock(const QByteArray &data)
{
    const QPointer<TMyComm> self(this);
    const QString port = DeviceName();
    if (!Active()) return notSent(port, data.size(), QStringLiteral("not open"));
    // The waits run the event loop: the port may break down or be closed meanwhile.
    if (HandshakeMode == 1) {
        for (int poll = 0; !dsrOn && Active(); ++poll) {
            if (poll == DsrPolls) return notSent(port, data.size(), QStringLiteral("no DSR"));
            WaitSeconds(PollSeconds);
            if (!self) return notSent(port, data.size(), QStringLiteral("closed"));
        }
    } else if (HandshakeMode == 2 && !BufferQuery.isEmpty()) {
        pollReply.clear();
        polling = true;
        Write(BufferQuery);
        for (int poll = 0; poll < BufferPolls && Active(); ++poll) {
            WaitSeconds(PollSeconds);
            if (!self) return notSent(port, data.size(), QStringLiteral("closed"));
            if (latestAnswer(pollReply) < BufferFreeBelow) break;
        }
        polling = false;
        pollReply.clear();
    }
    if (!Active()) return notSent(port, data.size(), QStringLiteral("line broke down"));
    return Write(data) || notSent(port, data.size(), QStringLiteral("write failed"));
}

void TMyComm::MyRxChar(const QByteArray &bytes)
{
    if (polling) {
        appendBounded(pollReply, bytes);
        return;
    }
    // A device that holds DSR off is not talking to us.
    if (HandshakeMode == 1 && !dsrOn) return;
    appendBounded(replyBuffer, bytes);
}

void TMyComm::MyError(int code, const QString &message)
{
    platformErrorBox(
        QStringLiteral("Error ") + QString::number(code) + QStringLiteral(": ") + message);
}

void TMyComm::MyLineError(TComLineErrors errors)
{
    const QPointer<TMyComm> self(this);
    for (int bit = 0; bit < ComLineErrorCount; ++bit) {
        const auto error = TComLineError(1 << bit);
        if (!(errors & error)) continue;
        platformErrorBox(ComLineErrorEnglishText(error));
        if (!self) return;
    }
}

void TMyComm::MyModemLines(TModemLines lines)
{
    dsrOn = (lines & mlDSR) != 0;
}

bool OpenPlotterPort(int mode, const TSerialPortSettings &settings, const QByteArray &bufferQuery)
{
    switch (mode) {
    case pmLPT1:
        lptPort.reset();
        return openLpt();
    case pmCOM1:
    case pmCOM2:
        return openSerial(mode, settings, bufferQuery);
    default:
        return true;
    }
}

bool WritePlotterData(int mode, const QByteArray &data)
{
    if (data.isEmpty()) return true;
    switch (mode) {
    case pmLPT1:
        if (!lptPort)
            return notSent(QStringLiteral("LPT1"), data.size(), QStringLiteral("not open"));
        if (lptPort->write(data) != data.size())
            return notSent(QStringLiteral("LPT1"), data.size(), lptPort->errorString());
        return true;
    case pmCOM1:
    case pmCOM2:
        if (!comm || !comm->Active())
            return notSent(ComPortName(mode - 1), data.size(), QStringLiteral("not open"));
        if (!comm->SendBlock(data)) return false;
        bytesSent += data.size();
        return true;
    default:
        return true;
    }
}

QByteArray ReadPortReply(double seconds)
{
    WaitSeconds(seconds);
    return std::exchange(replyBuffer, QByteArray());
}

void ClosePlotterPort(int mode)
{
    switch (mode) {
    case pmLPT1:
        lptPort.reset();
        break;
    case pmCOM1:
    case pmCOM2:
        delete comm;
        break;
    default:
        break;
    }
}

int64_t PlotterBytesSent()
{
    return bytesSent;
}
