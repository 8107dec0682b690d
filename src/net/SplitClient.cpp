#include "net/SplitClient.h"

#include "common/CommandGuard.h"
#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "net/AppSrv.h"
#include "net/PrintSplits.h"
#include "platform/CodePage.h"

#include <QtNetwork/QTcpSocket>
#include <exception>
#include <utility>

uint16_t BusySemaphores = 0;
bool LiveSplitBusy = false;

namespace {

TLiveSplitDisplay *liveDisplay = nullptr;

QList<QByteArray> &queue()
{
    static QList<QByteArray> q;
    return q;
}

// Sets a busy bit for the length of a scope, however the scope ends.
class TBusyBit
{
public:
    explicit TBusyBit(uint16_t bit) : FBit(bit) { BusySemaphores |= bit; }
    ~TBusyBit() { BusySemaphores &= uint16_t(~FBit); }
    TBusyBit(const TBusyBit &) = delete;
    TBusyBit &operator=(const TBusyBit &) = delete;

private:
    uint16_t FBit;
};

const QByteArray SplitStart = QByteArrayLiteral("STARTSPLIT");
const QByteArray SplitEnd = QByteArrayLiteral("ENDSPLIT");
// The receive area of one round of a read.
constexpr qint64 ReceiveArea = 128;

} // namespace

void ResetBusySemaphores()
{
    BusySemaphores = 0;
}

void SetLiveSplitDisplay(TLiveSplitDisplay *display)
{
    liveDisplay = display;
}

TLiveShowing ShowLiveSplitRecords(const QList<QByteArray> &payloads)
{
    return liveDisplay ? liveDisplay->ShowLiveSplitRecords(payloads) : TLiveShowing::Done;
}

void QueueSplitRecord(const QByteArray &payload)
{
    queue().append(payload);
}

const QList<QByteArray> &SplitRecordQueue()
{
    return queue();
}

void ClearSplitRecordQueue()
{
    queue().clear();
}

int TimerSplitsTick()
{
    if (BusySemaphores != 0) return 0;
    const TBusyBit busy(BusyLiveSplits);
    // Taken off first: records whose display fails never block the ones that arrive later, and
    // records that arrive while these are shown wait for the next tick.
    const QList<QByteArray> payloads = std::exchange(queue(), QList<QByteArray>());
    if (payloads.isEmpty()) return SplitTickInterval;
    try {
        if (ShowLiveSplitRecords(payloads) == TLiveShowing::TablesBusy) {
            // Ahead of the records that arrived meanwhile, in their order.
            queue() = payloads + queue();
            return SplitTickRetryInterval;
        }
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Live split records not shown: ") + QString::fromLocal8Bit(e.what()),
            1);
    }
    return SplitTickInterval;
}

bool RouteSplitRecord(const QByteArray &payload)
{
    if (TPrintSplitsList *print = PrintSplitsList()) {
        const std::optional<TSplitFields> f = ReadSplitPayload(payload);
        if (f && f->ControlCode >= 21 && f->ControlCode <= 30) print->AddRun(f->RunId);
        return true;
    }
    QueueSplitRecord(payload);
    return false;
}

// ---- Client

TSplitClient::TSplitClient(QObject *parent) : QObject(parent), FSocket(new QTcpSocket(this))
{
    connect(FSocket, &QTcpSocket::connected, this, &TSplitClient::Connected);
    connect(FSocket, &QTcpSocket::disconnected, this, &TSplitClient::Disconnected);
    connect(FSocket, &QTcpSocket::readyRead, this,
        GuardedSlot(QStringLiteral("ClientRead"), this, &TSplitClient::clientRead));
}

TSplitClient::~TSplitClient()
{
    FSocket->disconnect(this);
    FSocket->abort();
}

void TSplitClient::Connect(const QString &address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const QString host = (colon < 0 ? address : address.left(colon)).trimmed();
    const int port = colon < 0 ? 0 : StrToIntRound(address.mid(colon + 1).trimmed());
    FSocket->abort();
    // A port out of range is no port: the connection fails as with port 0.
    FSocket->connectToHost(host, port > 0 && port <= 65535 ? quint16(port) : quint16(0));
}

void TSplitClient::Disconnect()
{
    FSocket->disconnectFromHost();
}

bool TSplitClient::Active() const
{
    return FSocket->state() != QAbstractSocket::UnconnectedState;
}

void TSplitClient::clientRead()
{
    // The frames are taken out before any of them is routed: a trace box pumps messages, and a
    // read handled from within it must find the receive text already consistent.
    QByteArray text;
    QList<QByteArray> payloads;
    while (FSocket->bytesAvailable() > 0) {
        const QByteArray chunk = FSocket->read(ReceiveArea);
        if (chunk.isEmpty()) break;
        text.append(chunk);
        FReceived.append(chunk);
        payloads.append(ExtractSumFrames(FReceived, SplitStart, SplitEnd));
    }
    const bool trace = StartupOptions.ShowTCPIPRead;
    if (payloads.isEmpty()) {
        if (trace && !text.isEmpty())
            Q_EMIT Trace(QStringLiteral("Client read - not unwrapped ") + FromAnsi(text));
        return;
    }
    for (const QByteArray &payload : std::as_const(payloads)) {
        const bool printed = RouteSplitRecord(payload);
        if (trace) {
            Q_EMIT Trace((printed ? QStringLiteral("Client read - print split-times ")
                                  : QStringLiteral("Client read - split-times window "))
                + FromAnsi(text));
        }
    }
}
