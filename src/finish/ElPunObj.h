#pragma once
// The station reader: drives one SPORTident readout station on one serial port. A 500 ms poll
// looks at the bytes received so far; on a card-inserted frame it tells its owner, reads the
// card's memory blocks (legacy or extended commands, each block checked by its checksum or
// CRC), decodes them into ECard, appends the card's "v1" line to the card log of its stage,
// reader and port, and tells its owner again. An extended read of a card 6 or of the card-8
// family whose block 0 holds another card number than the card-inserted frame fails.
//
// A wait for a reply ends as soon as the reply is whole (the configured times are only upper
// bounds), and a card-removed frame in place of a block's reply ends the read at once; what the
// station sent after a reply stays in RxBuffer, so a card put back is read at the next tick.
//
// Everything runs on the GUI thread. Waiting for a reply runs a nested event loop, so the
// owner's other windows, timers and the other lane's reader stay live during a read. The
// guards that keep this safe: the poll timer is stopped while its tick runs, so reads never
// overlap; a detection or a wait started while another one runs does nothing; closing the port
// ends a wait at once and fails the read; and the reader may be destroyed by a handler that
// runs during a wait (the read then ends without touching the destroyed object).
//
// Files: the card log and the raw frame log ("B") lie beside the open event (EventName), and
// are written only while one is set; the diagnostic files of a read go to the settings folder.

#include "finish/CardReadout.h"
#include "finish/ECardRecord.h"
#include "finish/StationFrames.h"
#include "platform/ComPort.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

class QEventLoop;
class QFile;
class QTimer;
class TMyIniFile;

// Reader settings of the program settings file, read with the program options.
struct TStationReaderSettings
{
    // [Options] OldBMS: assume an old station when the station query gets no answer.
    bool OldBMS = false;
    // [SPORTident] NotBinLog: no raw frame log during card reads.
    bool NotBinLog = false;
};
extern TStationReaderSettings StationReaderSettings;
void LoadStationReaderSettings(const TMyIniFile &ini);
void ResetStationReaderSettings();

class TElPunObj : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TElPunObj *sender)>;

    // Port closed, 4800 baud 8N1; the poll timer runs; the read time-outs are read from the
    // settings.
    explicit TElPunObj(QObject *owner = nullptr);
    ~TElPunObj() override;

    // Bytes received and not yet consumed.
    QByteArray RxBuffer;
    // A card-inserted frame was recognised; called before the read.
    TNotifyEvent OnCardDetected;
    // The read has ended: ECard and ReadSeconds are valid; the card number is -1 when it failed.
    TNotifyEvent OnCardRead;
    // A station that gave no answer when it was detected has answered since (it was switched on
    // or plugged in later): Protocol is no longer 0.
    TNotifyEvent OnStationAnswered;

    // Wait per reply, seconds.
    double ReadTimeOut4800FW4 = 1.5;
    double ReadTimeOut38400FW4 = 0.5;
    double ReadTimeOut4800FW5 = 1.2;
    double ReadTimeOut38400FW5 = 0.4;

    // The card blocks as received, with the offset of card byte 0 in a stored reply.
    TCardData CardData;
    // The last card read.
    TECardRecord ECard;
    TStationProtocol Protocol = spNone;
    int32_t CardFamily = 0; // 0 no card, 5, 6, 8
    // Write the card log and the raw frame log during reads.
    bool LogEnabled = true;
    int32_t ReaderNo = 1;
    // Duration of the last read, seconds.
    double ReadSeconds = 0;
    // The open event's file name without extension, with its folder; empty: no card logs.
    QString EventName;

    // Active: port "COM" + number (below 1 counts as 1) at 38400 baud for baud index 1, else
    // 4800, opened, polled. Inactive: closed, not polled, Protocol 0.
    void SetStationActive(bool active, int portNumber, int baudIndex);
    // "COM" + the port number.
    QString GetPortName() const;
    int PortNumber() const { return m_portNumber; }
    TComPort &Port() { return *m_port; }

    // Sends the station query and waits SITimeSwitchOn tenths of a second: any answer gives 4,
    // none 2 with OldBMS, else 0. Stored in Protocol.
    TStationProtocol DetectStation();
    // Switches a readout station of a window on (active and detected) or off (inactive); the
    // protocol found, 0 when off or silent. A silent station stays active: it may be switched on
    // or plugged in a moment later, and its first answer calls OnStationAnswered.
    TStationProtocol SwitchStation(bool on, int portNumber, int baudIndex);
    // Whether the bytes received so far hold the whole reply that a wait is for.
    using TReplyWhole = std::function<bool(const QByteArray &rxBuffer)>;
    // Waits at most that long while the program runs on, then returns RxBuffer and empties it.
    // With `whole` given, returns as soon as it holds for the bytes received. Ends early, empty,
    // when the port closes or the reader goes away.
    QByteArray WaitForAnswer(double seconds, const TReplyWhole &whole = {});
    void SendCommand(const QByteArray &bytes);

    // One tick of the poll.
    void PollStation();
    // Reads the card announced by the last card-inserted frame into ECard: its number, or -1.
    int32_t ReadCard();
    void SetFrameDataOffset();
    // One pass over the blocks the card needs; true when all arrived intact (then acknowledged).
    bool ReadBlocksLegacy(bool writeRawLog);
    bool ReadBlocksExtended(bool writeRawLog);
    int32_t DecodeCardNumber() const;
    void DecodeCardData();

    // Appends the card to the card log of the reader and port (and its backup copy).
    bool WriteReadoutLogLine(int32_t reader, const TECardRecord &card);
    // Opens the raw frame log, appends the bytes and closes it.
    void WriteRawFrameLog(const QByteArray &bytes);

private:
    void MyReceive(const QByteArray &bytes);
    void ComPortError(int code, const QString &message);
    void ComPortLineError(TComLineErrors errors);
    void LogComPortError(const QString &text);

    double replyTimeOut(bool extended) const;
    // Receives one block's reply into the receiver; false when no block came, the card was
    // taken out or the reader went away. Bytes after the reply stay in RxBuffer.
    template<typename Receiver>
    bool receiveBlock(Receiver &receiver, bool extended, bool writeRawLog);
    void rawLog(const QByteArray &bytes);
    bool openRawLog();
    void closeRawLog();
    void writeBlockDump(const QList<int> &slots) const;
    void writeCardDataLine() const;
    void writeDiagnostics(const QStringList &lines) const;
    void stopWaiting();

    std::unique_ptr<TComPort> m_port;
    QTimer *PollTimer;
    std::unique_ptr<QFile> m_rawLog;
    int m_portNumber = 1;
    bool m_active = false;
    // A read or a detection is under way.
    bool m_busy = false;
    QEventLoop *m_waitLoop = nullptr;
    // What the wait under way waits for; null: its whole time.
    const TReplyWhole *m_waitWhole = nullptr;
    // False once the reader is destroyed; a wait that outlives it finds out through its copy.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
