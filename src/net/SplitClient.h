#pragma once
// The main window's link to the application server and the queue of split records.
//
// Received split frames are taken apart (every complete frame of a read) and routed: a finish
// record (code 21..30) to the remote split printing while its window exists, anything else then
// dropped; without that window every record goes to the queue. At each TimerSplitsTick the live
// displays take every record that has arrived, so a busy finish never leaves them behind; the
// queue is never bounded and never drops a record.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>

class QTcpSocket;

// ---- Busy bits shared by the live displays and the speaker screen

inline constexpr uint16_t BusyLiveSplits = 1; // TimerSplits hands a record to the live displays
inline constexpr uint16_t BusySpeaker = 2; // the speaker screen rebuilds its list
extern uint16_t BusySemaphores;
// "Reset semafors": clears the whole word.
void ResetBusySemaphores();
// Set while one split record is shown in the live displays; the main window's database
// refresh skips its tick meanwhile.
extern bool LiveSplitBusy;

// ---- The live displays (installed by the live-results windows)

// What the live displays did with the records of a tick.
enum class TLiveShowing {
    Done, // shown, or fit for no window
    TablesBusy, // another computer was writing the event's tables: none was shown
};

class TLiveSplitDisplay
{
public:
    virtual ~TLiveSplitDisplay() = default;
    // Every record of a tick, oldest first.
    virtual TLiveShowing ShowLiveSplitRecords(const QList<QByteArray> &payloads) = 0;
};
// Not owned; nullptr removes it.
void SetLiveSplitDisplay(TLiveSplitDisplay *display);
// Done without a display.
TLiveShowing ShowLiveSplitRecords(const QList<QByteArray> &payloads);

// ---- The queue

// Milliseconds between two ticks: a record is shown at most this long after it arrived.
inline constexpr int SplitTickInterval = 500;
// Milliseconds until records that found the event's tables being written are offered again.
inline constexpr int SplitTickRetryInterval = 20;

void QueueSplitRecord(const QByteArray &payload);
const QList<QByteArray> &SplitRecordQueue();
void ClearSplitRecordQueue();
// One tick of TimerSplits: hands every queued record to the live displays unless a busy bit is
// set; records the displays could not show because another computer was writing the tables go
// back to the front of the queue for a tick soon after. Answers the milliseconds until the next
// tick (0: leave the interval as it is).
int TimerSplitsTick();

// ---- The client socket

// Routes the payload of one received split frame; true when the remote split printing took
// it or dropped it, false when it was queued.
bool RouteSplitRecord(const QByteArray &payload);

class TSplitClient : public QObject
{
    Q_OBJECT
public:
    explicit TSplitClient(QObject *parent = nullptr);
    ~TSplitClient() override;

    // "address:port": split at the first ":"; no port or no number gives port 0.
    void Connect(const QString &address);
    void Disconnect();
    // Connecting or connected.
    bool Active() const;
    QTcpSocket &Socket() const { return *FSocket; }
    // What is kept of a frame still arriving.
    const QByteArray &ReceiveText() const { return FReceived; }

Q_SIGNALS:
    void Connected();
    void Disconnected();
    // With ShowTCPIPRead on: the trace text of one read.
    void Trace(const QString &text);

private:
    void clientRead();

    QTcpSocket *FSocket;
    QByteArray FReceived;
};
