#include "net/AppSrv.h"

#include "common/CommandGuard.h"
#include "common/SubUtil.h"
#include "finish/FinishLane.h"
#include "finish/SplitSender.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

const QByteArray FinishStart = QByteArrayLiteral("STARTFINISH");
const QByteArray FinishEnd = QByteArrayLiteral("ENDFINISH");
const QByteArray SplitStart = QByteArrayLiteral("STARTSPLIT");
const QByteArray SplitEnd = QByteArrayLiteral("ENDSPLIT");

// The longest end of `bytes` that begins the mark: a mark that a read cut in two.
QByteArray markBeginning(const QByteArray &bytes, const QByteArray &mark)
{
    for (qsizetype n = qMin(bytes.size(), mark.size() - 1); n > 0; --n) {
        if (bytes.endsWith(mark.left(n))) return bytes.right(n);
    }
    return QByteArray();
}

// A field as the payload writes it: spaces, then an optional minus and at least one digit, to
// the end of its width. Anything else ("1e3", letters, a blank field) is no number.
std::optional<int> fieldNumber(const QByteArray &payload, qsizetype from, qsizetype width)
{
    qsizetype i = from;
    const qsizetype end = from + width;
    while (i < end && payload.at(i) == ' ')
        ++i;
    const bool negative = i < end && payload.at(i) == '-';
    if (negative) ++i;
    if (i == end) return std::nullopt;
    int value = 0; // at most 6 digits: no overflow
    for (; i < end; ++i) {
        const char c = payload.at(i);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

QByteArray FormatSplitPayload(int32_t runId, int controlOrder, int controlCode)
{
    // The finish window builds its finish frames with the same payload.
    return FinishFramePayload(runId, controlOrder, controlCode);
}

std::optional<TSplitFields> ReadSplitPayload(const QByteArray &payload)
{
    if (payload.size() != SplitPayloadSize) return std::nullopt;
    const std::optional<int> run = fieldNumber(payload, 0, 6);
    const std::optional<int> order = fieldNumber(payload, 6, 3);
    const std::optional<int> code = fieldNumber(payload, 9, 3);
    if (!run || !order || !code) return std::nullopt;
    return TSplitFields {*run, *order, *code};
}

QByteArray BuildSplitFrame(int32_t runId, int controlOrder, int controlCode)
{
    QByteArray frame;
    BuildChecksumFrame(
        FormatSplitPayload(runId, controlOrder, controlCode), true, SplitStart, SplitEnd, frame);
    return frame;
}

QList<QByteArray> ExtractSumFrames(
    QByteArray &buffer, const QByteArray &startMark, const QByteArray &endMark)
{
    QList<QByteArray> payloads;
    if (startMark.isEmpty() || endMark.isEmpty()) return payloads;
    // The buffer is cut after each end mark and every piece handed to the extractor alone, so
    // a read of many frames costs its length, not its length times the frames.
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf(endMark, from);
        if (end < 0) break;
        const qsizetype cut = end + endMark.size();
        // A frame cut short is followed by the next one's start mark: the frame begins at the
        // last start mark, so the cut one never swallows the good one (a payload holds digits,
        // blanks and a sum byte, never a mark).
        // Only the bytes since the last end mark are searched, so a flood of end marks costs
        // no search back over the whole buffer each.
        const qsizetype found
            = QByteArrayView(buffer).sliced(from, end - from).lastIndexOf(startMark);
        const qsizetype start = found < 0 ? -1 : from + found;
        QByteArray payload;
        QByteArray rest;
        if (start >= 0
            && ExtractChecksumFrame(
                buffer.mid(start, cut - start), payload, rest, true, startMark, endMark))
            payloads.append(payload);
        from = cut;
    }
    const QByteArray tail = buffer.mid(from);
    QByteArray payload;
    QByteArray rest;
    ExtractChecksumFrame(tail, payload, rest, true, startMark, endMark);
    // TCP splits a stream anywhere: the first bytes of the next start mark are kept, also when
    // a frame cut short grew too long and was dropped.
    if (rest.isEmpty()) rest = markBeginning(tail, startMark);
    buffer = rest;
    return payloads;
}

bool IsLanPeer(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4) {
        const QHostAddress a(ip);
        for (const auto &[net, bits] : {std::pair {"127.0.0.0", 8}, {"10.0.0.0", 8},
                 {"172.16.0.0", 12}, {"192.168.0.0", 16}, {"169.254.0.0", 16}}) {
            if (a.isInSubnet(QHostAddress(QLatin1String(net)), bits)) return true;
        }
        return false;
    }
    if (address.isLoopback()) return true;
    return address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7)
        || address.isInSubnet(QHostAddress(QStringLiteral("fe80::")), 10);
}

QString PeerAddressText(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    if (v4) return QHostAddress(ip).toString();
    return address.toString();
}

QString ServerLogFileName(int port)
{
    if (SettingsFolder.isEmpty()) return QString();
    return SettingsFolder + QStringLiteral("/LOG") + QString::number(port) + QStringLiteral(".TXT");
}

// ---- Server

TAppServer::TAppServer(QObject *parent)
    : QObject(parent), FServer(new QTcpServer(this)), FRound(new QTimer(this))
{
    connect(FServer, &QTcpServer::newConnection, this,
        GuardedSlot(QStringLiteral("ClientConnect"), this, &TAppServer::clientConnect));
    // Each round comes back through the event loop, so that everything else gets its turn.
    FRound->setSingleShot(true);
    FRound->setInterval(0);
    connect(FRound, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("ClientRead"), this, &TAppServer::relayRound));
    SetSplitSender(
        [this](int32_t runId, int order, int code) { BroadcastSplit(runId, order, code); });
}

TAppServer::~TAppServer()
{
    SetSplitSender(nullptr);
    Stop();
}

bool TAppServer::Start(int port)
{
    Stop();
    FPort = port;
    if (port <= 0 || port > 65535 || !FServer->listen(QHostAddress::Any, quint16(port))) {
        const QString reason
            = port <= 0 || port > 65535 ? QStringLiteral("invalid port") : FServer->errorString();
        const QString text = QStringLiteral("listen error:") + QString::number(port)
            + QStringLiteral(" (") + reason + QLatin1Char(')');
        Q_EMIT ListLine(text);
        WriteServerLog(text);
        return false;
    }
    return true;
}

void TAppServer::Stop()
{
    FServer->close();
    FRound->stop();
    const QList<QTcpSocket *> open = FConnections;
    FConnections.clear();
    FPeers.clear();
    FWaiting.clear();
    for (QTcpSocket *socket : open) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool TAppServer::Active() const
{
    return FServer->isListening();
}

void TAppServer::SetPort(int port)
{
    if (!Active()) FPort = port;
}

qsizetype TAppServer::BufferedBytes() const
{
    qsizetype n = 0;
    for (const TPeer &peer : FPeers)
        n += peer.Buffer.size();
    return n;
}

void TAppServer::report(const QString &what, QTcpSocket *socket, const QString &extra)
{
    const QString text = what + socket->peerName() + QStringLiteral(" (")
        + PeerAddressText(socket->peerAddress()) + QStringLiteral(" : ")
        + QString::number(socket->peerPort()) + extra + QLatin1Char(')');
    Q_EMIT ListLine(text);
    WriteServerLog(text);
}

void TAppServer::clientConnect()
{
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
        if (!IsLanPeer(socket->peerAddress())) {
            report(QStringLiteral("refused:"), socket);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FConnections.append(socket);
        FPeers.insert(socket, TPeer {QByteArray(), PeerAddressText(socket->peerAddress())});
        // What waits beyond a few slices stays with the sender, held back by TCP.
        socket->setReadBufferSize(4 * RelaySliceBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { clientReadyRead(socket); });
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { clientDisconnect(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            if (socket->error() == QAbstractSocket::RemoteHostClosedError) return;
            report(QStringLiteral("socket error:"), socket,
                QLatin1Char(' ') + QString::number(int(socket->error())));
        });
        report(QStringLiteral("connect:"), socket);
    }
}

void TAppServer::clientDisconnect(QTcpSocket *socket)
{
    if (!FPeers.contains(socket)) return;
    // A station may send its last frame and close at once: what it sent is relayed first (no
    // more than the socket's bounded read buffer holds).
    QByteArray frames;
    while (socket->bytesAvailable() > 0 && readSlice(socket, frames)) { }
    if (!FConnections.removeOne(socket)) return;
    const qint64 received = FPeers.take(socket).Received;
    FWaiting.removeOne(socket);
    sendToAll(frames);
    report(
        QStringLiteral("disconnect:"), socket, QStringLiteral(", %1 bytes received").arg(received));
    socket->disconnect(this);
    socket->deleteLater();
}

void TAppServer::clientReadyRead(QTcpSocket *socket)
{
    if (!FPeers.contains(socket) || FWaiting.contains(socket)) return;
    FWaiting.append(socket);
    if (!FRound->isActive()) FRound->start();
}

bool TAppServer::readSlice(QTcpSocket *socket, QByteArray &frames)
{
    const QByteArray chunk = socket->read(RelaySliceBytes);
    if (chunk.isEmpty()) return false;
    const auto peer = FPeers.find(socket);
    if (peer == FPeers.end()) return false;
    const bool first = peer->Received == 0;
    peer->Received += chunk.size();
    if (first) {
        Q_EMIT ListLine(QStringLiteral("receive:") + FromAnsi(chunk.left(ReceiveLineLength)));
        // The line's slot may have dropped the connection.
        if (!FPeers.contains(socket)) return false;
    }
    QByteArray &buffer = FPeers[socket].Buffer;
    buffer.append(chunk);
    const QList<QByteArray> payloads = ExtractSumFrames(buffer, FinishStart, FinishEnd);
    for (const QByteArray &payload : payloads) {
        const std::optional<TSplitFields> f = ReadSplitPayload(payload);
        if (!f) {
            // Relayed, it would reach the stations as other numbers than were sent.
            report(QStringLiteral("refused frame:"), socket,
                QStringLiteral(" : \"") + FromAnsi(payload.left(40)) + QLatin1Char('"'));
            continue;
        }
        frames += BuildSplitFrame(f->RunId, f->ControlOrder, f->ControlCode);
    }
    return true;
}

void TAppServer::relayRound()
{
    QByteArray frames;
    qint64 read = 0;
    while (!FWaiting.isEmpty() && read < RelayRoundBytes) {
        QTcpSocket *socket = FWaiting.takeFirst();
        const qint64 before = socket->bytesAvailable();
        readSlice(socket, frames);
        read += qMax<qint64>(1, before - socket->bytesAvailable());
        // Its next turn comes after the others'.
        if (FPeers.contains(socket) && socket->bytesAvailable() > 0) FWaiting.append(socket);
    }
    sendToAll(frames);
    if (!FWaiting.isEmpty() && !FRound->isActive()) FRound->start();
}

void TAppServer::BroadcastSplit(int32_t runId, int controlOrder, int controlCode)
{
    sendToAll(BuildSplitFrame(runId, controlOrder, controlCode));
}

void TAppServer::sendToAll(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !Active() || FConnections.isEmpty()) return;
    const QString excluded = ExcludedAddress.trimmed();
    // A copy: a send that fails drops its connection from the list at once (the socket itself
    // goes later).
    const QList<QTcpSocket *> targets = FConnections;
    for (QTcpSocket *socket : targets) {
        if (socket->state() != QAbstractSocket::ConnectedState) continue;
        if (!excluded.isEmpty() && FPeers.value(socket).Address == excluded) continue;
        // A station that does not read would make the queue of unsent bytes grow for ever.
        if (socket->bytesToWrite() > MaxSendBacklog) continue;
        // What the system does not take at once waits in the connection's queue.
        socket->write(bytes);
        socket->flush();
    }
}

void TAppServer::WriteServerLog(const QString &line)
{
    const QString name = ServerLogFileName(FPort);
    if (name.isEmpty()) return;
    AppendToFile(name,
        ToAnsi(DateTimeToStr(QDateTime::currentDateTime()).leftJustified(20) + line)
            + QByteArrayLiteral("\r\n"));
}
