#pragma once
// The application server: finish stations send one finish frame per finished card
// ("STARTFINISH", 12-character payload, sum byte, "ENDFINISH"); the server relays each good one
// as a split frame ("STARTSPLIT", payload, sum byte, "ENDSPLIT") to every connection but the
// readout station's. Frames are raw bytes end to end: the sum byte may be any value.
//
// Every connection has its own receive buffer, so frames of two stations arriving interleaved
// never mix; a buffer without a complete frame is cut back to MaxFrameBuffer. Connections are
// read in turns of one slice each (RelaySliceBytes), a round of turns at a time, and the split
// frames of a round go to each connection in one send; so a burst from one station never holds
// the event loop, and another station's frame waits at most for the round it arrives in. A
// connection that stops reading gets no more than MaxSendBacklog bytes queued and falls behind
// alone. The protocol carries no authentication, so only peers on this computer or on a private
// LAN are accepted; any other is refused and logged.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>
#include <optional>

class QHostAddress;
class QTcpServer;
class QTcpSocket;
class QTimer;

inline constexpr int AppServerPort = 8888;
// Unsent bytes a connection may hold before further frames to it are skipped.
inline constexpr qint64 MaxSendBacklog = 1024 * 1024;
// Bytes read from one connection in one turn, and read from all of them in one round.
inline constexpr qint64 RelaySliceBytes = 4096;
inline constexpr qint64 RelayRoundBytes = 16 * 1024;
inline constexpr int ReceiveLineLength = 64;

// The three numbers of a split record.
struct TSplitFields
{
    int32_t RunId = 0;
    int ControlOrder = 0;
    int ControlCode = 0;
};

// Run id, control order and control code right-aligned in 6, 3 and 3 characters.
QByteArray FormatSplitPayload(int32_t runId, int controlOrder, int controlCode);
inline constexpr int SplitPayloadSize = 12;
// Characters 1-6, 7-9 and 10-12 as numbers, each right-aligned digits (with an optional minus)
// filling its width; none for a payload of another size or with a field that is not such a
// number, which is then not relayed.
std::optional<TSplitFields> ReadSplitPayload(const QByteArray &payload);
// The 31-byte split frame of the record.
QByteArray BuildSplitFrame(int32_t runId, int controlOrder, int controlCode);
// Takes every complete frame with a good sum out of `buffer`, in order, and leaves the rest
// (a frame still arriving, or the first bytes of its start mark) in it; the payloads come
// without their sum byte. A frame begins at the last start mark before its end mark, so a frame
// cut short costs only itself.
QList<QByteArray> ExtractSumFrames(
    QByteArray &buffer, const QByteArray &startMark, const QByteArray &endMark);

// A peer on this computer or on a private LAN (RFC 1918, link-local, IPv6 unique local).
bool IsLanPeer(const QHostAddress &address);
// The dotted text of an address; an IPv4 address seen through a dual-stack socket as IPv4.
QString PeerAddressText(const QHostAddress &address);
// "LOG" + port + ".TXT" in the settings folder; empty while that folder is unknown.
QString ServerLogFileName(int port);

class TAppServer : public QObject
{
    Q_OBJECT
public:
    explicit TAppServer(QObject *parent = nullptr);
    ~TAppServer() override;

    // Listens on the port on every interface; false (with a list line) when it cannot.
    bool Start(int port);
    // Drops every connection.
    void Stop();
    bool Active() const;
    // The port in force: the last one started on, or set while not listening.
    int Port() const { return FPort; }
    void SetPort(int port);
    int ConnectionCount() const { return int(FConnections.size()); }
    // Bytes held in the receive buffers of all connections.
    qsizetype BufferedBytes() const;

    // The readout station's address: it gets no split frames. Empty: every connection gets them.
    QString ExcludedAddress;

    void BroadcastSplit(int32_t runId, int controlOrder, int controlCode);
    // Appends a dated line to the connection log; a log that cannot be written is skipped.
    void WriteServerLog(const QString &line);

Q_SIGNALS:
    // A line of the running list: connections, the first text a connection sends ("receive:",
    // at most ReceiveLineLength characters), errors, and at a disconnect the bytes received.
    void ListLine(const QString &text);

private:
    void clientConnect();
    void clientReadyRead(QTcpSocket *socket);
    void clientDisconnect(QTcpSocket *socket);
    // One round: a slice of each connection with bytes waiting, in turn, until the round's
    // bytes are read; the frames found are sent, and another round is due while bytes wait.
    void relayRound();
    // Reads one slice of the connection; the split frames of its good finish frames are added
    // to `frames`. False when nothing was read or the connection is gone.
    bool readSlice(QTcpSocket *socket, QByteArray &frames);
    // The bytes go to every connection but the readout station's, one send each.
    void sendToAll(const QByteArray &bytes);
    // The line and the log entry of a connection event.
    void report(const QString &what, QTcpSocket *socket, const QString &extra = QString());

    QTcpServer *FServer;
    QTimer *FRound;
    int FPort = AppServerPort;
    QList<QTcpSocket *> FConnections;
    // What the server keeps of each connection in FConnections.
    struct TPeer
    {
        QByteArray Buffer;
        // The peer's dotted address, for the readout station's exclusion.
        QString Address;
        // Bytes received: the list shows the first read of a connection and its disconnect line
        // the count, so a flood adds no line per read.
        qint64 Received = 0;
    };
    QHash<QTcpSocket *, TPeer> FPeers;
    // Connections with bytes waiting, in the order of their turns.
    QList<QTcpSocket *> FWaiting;
};
