/*
 * Drives the serial exchange with one card reader: received bytes gather in RxBuffer, a timer tick
 * searches them for a card-inserted frame, and the block passes then send one command per block,
 * await the reply in that same buffer and store it in CardData for decoding. Replies are awaited
 * in a nested event loop, so other code can run, and even delete the reader, in the middle of a
 * method. Code that goes on after such a point holds its own copy of m_alive and tests it before
 * touching a member. m_busy keeps ticks and detections apart, m_waitLoop does so for waits, and
 * m_active decides whether polling resumes.
 */
#include "finish/ElPunObj.h"

#include "common/ComPorts.h"
#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "platform/WholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

TStationReaderSettings StationReaderSettings;

namespace {

constexpr int PollIntervalMs = 500;
// Position of the punch-count byte in slot 1, as CardByte counts: 18 for card 6 and 22 for card 8.
// The read loops take their number of blocks from it.
constexpr int Card6PunchCount = 0x12;
constexpr int Card8PunchCount = 0x16;
constexpr int DumpRows = 256;
constexpr int CardDataLineBytes = 128;
// What the receive buffer keeps at most: far more than any frame, so only a station that
// sends without pause while nothing consumes its bytes ever loses any.
constexpr qsizetype RxBufferLimit = 65536;

const QString SPORTidentSection = QStringLiteral("SPORTident");

// The settings hold tenths of a second, and the constructor divides by 10.0: the default 15
// becomes 1.5 seconds.
int readTimeOut(const char *key, int tenths)
{
    return ReadAppIniInteger(SPORTidentSection, QLatin1String(key), tenths);
}

// An empty result stands for "no settings folder"; rewriteFile and writeCardDataLine take it as
// the sign to write nothing.
QString settingsFile(const QString &name)
{
    if (SettingsFolder.isEmpty()) return QString();
    return QDir(SettingsFolder).filePath(name);
}

// Rewrites a diagnostic file; one that cannot be written is skipped.
void rewriteFile(const QString &name, const QStringList &lines)
{
    if (name.isEmpty()) return;
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(AnsiLines(lines));
}

// The format gives 19 characters, the width of the first column in writeCardDataLine.
QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

void LoadStationReaderSettings(const TMyIniFile &ini)
{
    StationReaderSettings.OldBMS
        = ini.ReadBool(QStringLiteral("Options"), QStringLiteral("OldBMS"), false);
    StationReaderSettings.NotBinLog
        = ini.ReadBool(SPORTidentSection, QStringLiteral("NotBinLog"), false);
}

void ResetStationReaderSettings()
{
    StationReaderSettings = TStationReaderSettings();
}

namespace {
// The initialiser is what matters here: it hands both functions to the program options before main
// runs. The constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool optionsAdded
    = AddProgramOptionsReader(&LoadStationReaderSettings, &ResetStationReaderSettings);
} // namespace

// ---- TElPunObj

TElPunObj::TElPunObj(QObject *owner)
    : QObject(owner), m_port(std::make_unique<TComPort>()), PollTimer(new QTimer(this))
{
    m_port->SetBaudRate(4800);
    m_port->SetDataBits(8);
    m_port->SetParity(TParity::None);
    m_port->SetStopBits(TStopBits::One);
    connect(m_port.get(), &TComPort::DataReceived, this,
        GuardedSlot(QStringLiteral("MyReceive"), this, &TElPunObj::MyReceive));
    connect(m_port.get(), &TComPort::PortError, this, &TElPunObj::ComPortError);
    connect(m_port.get(), &TComPort::LineError, this, &TElPunObj::ComPortLineError);
    PollTimer->setInterval(PollIntervalMs);
    connect(PollTimer, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("PollStation"), this, &TElPunObj::PollStation));
    // PollStation stops the timer and restarts it only while m_active is set, so without a
    // SetStationActive call this start leads to a single tick.
    PollTimer->start();
    ReadTimeOut4800FW4 = readTimeOut("ReadTimeOut4800FW4", 15) / 10.0;
    ReadTimeOut38400FW4 = readTimeOut("ReadTimeOut38400FW4", 5) / 10.0;
    ReadTimeOut4800FW5 = readTimeOut("ReadTimeOut4800FW5", 12) / 10.0;
    ReadTimeOut38400FW5 = readTimeOut("ReadTimeOut38400FW5", 4) / 10.0;
}

TElPunObj::~TElPunObj()
{
    *m_alive = false;
    PollTimer->stop();
    // A wait under way returns at once and, finding the reader gone, touches nothing of it.
    if (m_waitLoop) m_waitLoop->quit();
    // m_port is destroyed after this body has run. A signal it sent then would enter a reader that
    // is already half taken apart.
    m_port->disconnect(this);
}

void TElPunObj::SetStationActive(bool active, int portNumber, int baudIndex)
{
    if (active) {
        const int number = portNumber < 1 ? 1 : portNumber;
        const QString device = ComPortDevice(number);
        // An open port keeps its old device, so a change of number or device name needs a close
        // first. The same port stays open and merely takes the new baud rate.
        if (m_port->Active() && (number != m_portNumber || device != m_port->DeviceName()))
            m_port->Close();
        m_portNumber = number;
        m_port->SetDeviceName(device);
    }
    m_port->SetBaudRate(baudIndex == 1 ? 38400 : 4800);
    // Set before the port opens, because MyReceive reports a station's first answer only while
    // m_active is true.
    m_active = active;
    if (active) {
        m_port->Open();
        // A tick under way starts the timer again when it ends.
        if (!m_busy) PollTimer->start();
    } else {
        PollTimer->stop();
        m_port->Close();
        // The port is closed first, so a read woken from its wait finds it closed and gives up
        // instead of waiting for the rest of its block.
        stopWaiting();
        // With Protocol back at spNone, the first bytes after a later start can call
        // OnStationAnswered again.
        Protocol = spNone;
    }
}

QString TElPunObj::GetPortName() const
{
    return ComPortName(m_portNumber);
}

TStationProtocol TElPunObj::DetectStation()
{
    // A read or another detection owns the port now, so the last known protocol is returned
    // without sending a query.
    if (m_busy) return Protocol;
    m_busy = true;
    const std::shared_ptr<bool> alive = m_alive;
    SendCommand(QByteArray::fromHex("027103"));
    // Any answer at all tells that a station is there.
    const QByteArray answer = WaitForAnswer(TrknConfig.SITimeSwitchOn / 10.0,
        [](const QByteArray &rxBuffer) { return !rxBuffer.isEmpty(); });
    if (!*alive) return spNone;
    m_busy = false;
    // The content of the answer is not examined. spLegacy is a starting value, which PollStation
    // replaces with the protocol of the next card-inserted frame.
    if (!answer.isEmpty())
        Protocol = spLegacy;
    else
        Protocol = StationReaderSettings.OldBMS ? spOldStation : spNone;
    return Protocol;
}

TStationProtocol TElPunObj::SwitchStation(bool on, int portNumber, int baudIndex)
{
    SetStationActive(on, portNumber, baudIndex);
    return on ? DetectStation() : spNone;
}

QByteArray TElPunObj::WaitForAnswer(double seconds, const TReplyWhole &whole)
{
    // One wait at a time: a second one would take the first one's reply.
    if (m_waitLoop) return QByteArray();
    // With a closed port, no time to wait or a condition that already holds, the event loop is
    // skipped and the bytes at hand are returned at once.
    if (m_port->Active() && seconds > 0 && !(whole && whole(RxBuffer))) {
        const std::shared_ptr<bool> alive = m_alive;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        // Qt's default coarse timer may be off by up to five per cent, which a precise one avoids.
        limit.setTimerType(Qt::PreciseTimer);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Adding 0.5 rounds to the nearest millisecond: a product of 399.9999 starts 400 ms, where
        // plain truncation would give 399.
        limit.start(int(seconds * 1000 + 0.5));
        m_waitLoop = &loop;
        // Points at the caller's function object, which outlives the wait because the caller is
        // still blocked in this call. It has to be cleared together with m_waitLoop afterwards.
        m_waitWhole = whole ? &whole : nullptr;
        loop.exec();
        if (!*alive) return QByteArray();
        m_waitLoop = nullptr;
        m_waitWhole = nullptr;
    }
    // The buffer is handed over and emptied in one step, so a caller that uses only part of it
    // must put the rest back, as receiveBlock does.
    return std::exchange(RxBuffer, QByteArray());
}

void TElPunObj::stopWaiting()
{
    // Only asks the loop to end. WaitForAnswer clears m_waitLoop itself once exec has returned.
    if (m_waitLoop) m_waitLoop->quit();
}

// On a closed port the command is dropped without an error; receiveBlock notices the closed port
// before it waits.
void TElPunObj::SendCommand(const QByteArray &bytes)
{
    if (m_port->Active()) m_port->Write(bytes);
}

void TElPunObj::MyReceive(const QByteArray &bytes)
{
    RxBuffer += bytes;
    // The oldest bytes go first: at 65540 bytes the first 4 are removed, and the newest frame
    // stays whole.
    if (RxBuffer.size() > RxBufferLimit) RxBuffer.remove(0, RxBuffer.size() - RxBufferLimit);
    // Tested after the new bytes are appended, since the condition judges the whole buffer and not
    // the latest piece.
    if (m_waitLoop && m_waitWhole && (*m_waitWhole)(RxBuffer)) m_waitLoop->quit();
    // Any answer tells that a station is there, as it does to DetectStation.
    if (m_active && !m_busy && Protocol == spNone && !bytes.isEmpty()) {
        // Set before the handler is called, so the handler sees the new protocol and bytes
        // arriving meanwhile do not call it a second time.
        Protocol = spLegacy;
        if (OnStationAnswered) OnStationAnswered(this);
    }
}

void TElPunObj::ComPortError(int code, const QString &message)
{
    MyMessageDlg(QString(),
        LangText("Chyba COM portu ", "Comport Error ") + QString::number(code)
            + QStringLiteral(": ") + message,
        mtError, mbOK, 0);
}

void TElPunObj::ComPortLineError(TComLineErrors errors)
{
    const std::shared_ptr<bool> alive = m_alive;
    // One value can carry several error flags, and each one set gets its own message. The reader
    // may be destroyed while a message is open, so m_alive is tested after every one.
    for (int bit = 0; bit < ComLineErrorCount; ++bit) {
        const auto error = TComLineError(1 << bit);
        if (!(errors & error)) continue;
        LogComPortError(ComPortLineErrorText(error));
        if (!*alive) return;
    }
}

void TElPunObj::LogComPortError(const QString &text)
{
    // The port layer has closed the broken line and written the error to ComPortErr.log.
    const std::shared_ptr<bool> alive = m_alive;
    m_port->Close();
    MyMessageDlg(QString(), text + QLatin1Char(' ') + LangText("Zkuste to znovu", "Try it again"),
        mtError, mbOK, 0);
    if (!*alive) return;
    // m_active is looked at only after the message, because the station may have been switched off
    // while it was open.
    if (m_active) m_port->Open();
}

void TElPunObj::PollStation()
{
    // A detection is waiting for its answer, which this tick would otherwise take out of RxBuffer.
    // The timer goes on running, so the next tick tries again.
    if (m_busy) return;
    const std::shared_ptr<bool> alive = m_alive;
    PollTimer->stop();
    m_busy = true;

    const TCardInsertedFrame frame = FindCardInsertedFrame(RxBuffer);
    // Cleared on every tick that gets this far, even without a frame, so the card number lasts
    // only until the next one. A handler of OnCardRead has to take the record during its call.
    ECard.CardNo = 0;
    if (frame.CardFamily != 0) {
        CardFamily = frame.CardFamily;
        Protocol = frame.Protocol;
        // ReadBlocksExtended compares this number with the one in the card's memory. After a
        // legacy frame it stays 0 until the card is decoded.
        if (frame.Protocol == spExtended) ECard.CardNo = frame.CardNo;
        WriteRawFrameLog(RxBuffer);
        // Block replies arrive in the same buffer, so the frame must be gone before the first
        // command is sent.
        RxBuffer.clear();
        if (OnCardDetected) {
            OnCardDetected(this);
            if (!*alive) return;
        }
        QElapsedTimer elapsed;
        // Started before the pending events are processed, so ReadSeconds includes the time they
        // take, but not that of OnCardDetected.
        elapsed.start();
        QCoreApplication::processEvents();
        if (!*alive) return;
        // The result goes into a local first, because ECard may be written only once m_alive has
        // shown that the reader still exists. The assignment also puts -1 into ECard after a
        // failed read.
        const int32_t cardNo = ReadCard();
        if (!*alive) return;
        ECard.CardNo = cardNo;
        if (ECard.CardNo > 0 && LogEnabled) WriteReadoutLogLine(ReaderNo, ECard);
        ReadSeconds = elapsed.elapsed() / 1000.0;
        if (OnCardRead) {
            OnCardRead(this);
            if (!*alive) return;
        }
    }

    // Looks at what the read left over or, without a frame, at what has come in so far. Keep
    // leaves the bytes in place, to be joined by later ones before the next tick.
    switch (ClassifyLeftover(RxBuffer)) {
    case TLeftover::CardRemoved:
        WriteRawFrameLog(RxBuffer);
        CardFamily = 0;
        RxBuffer.clear();
        break;
    case TLeftover::Stray:
        WriteRawFrameLog(RxBuffer);
        RxBuffer.clear();
        break;
    case TLeftover::Keep:
        break;
    }

    m_busy = false;
    // The station may have been switched off during the read, and then the timer must stay
    // stopped.
    if (m_active) PollTimer->start();
}

int32_t TElPunObj::ReadCard()
{
    const std::shared_ptr<bool> alive = m_alive;
    // openRawLog comes last in the condition, so no log file is created when logging is off.
    const bool writeRawLog = LogEnabled && !StationReaderSettings.NotBinLog && openRawLog();
    CardData.Clear();
    // Has to precede the block passes, which already look up the punch count through CardByte
    // while blocks are arriving.
    SetFrameDataOffset();
    // Any protocol other than spExtended is read with the legacy commands.
    const bool read
        = Protocol == spExtended ? ReadBlocksExtended(writeRawLog) : ReadBlocksLegacy(writeRawLog);
    if (!*alive) return -1;
    closeRawLog();
    // Comes before the failure test, so a read that broke off leaves its line as well.
    if (LogLevel == 3) writeCardDataLine();
    if (!read) return -1;
    ECard.CardNo = DecodeCardNumber();
    DecodeCardData();
    return ECard.CardNo;
}

void TElPunObj::SetFrameDataOffset()
{
    CardData.DataOffset = FrameDataOffset(Protocol, CardFamily);
}

// The limit of a single wait, not of a block: receiveBlock may wait several times for one reply.
double TElPunObj::replyTimeOut(bool extended) const
{
    const bool fast = m_port->BaudRate() == 38400;
    if (extended) return fast ? ReadTimeOut38400FW5 : ReadTimeOut4800FW5;
    return fast ? ReadTimeOut38400FW4 : ReadTimeOut4800FW4;
}

// Shared by both protocols; the receiver type supplies the frame rules through Feed, State, Used
// and Whole. A reply may come in pieces, and the receiver keeps its progress from one round to the
// next.
template<typename Receiver>
bool TElPunObj::receiveBlock(Receiver &receiver, bool extended, bool writeRawLog)
{
    const std::shared_ptr<bool> alive = m_alive;
    QElapsedTimer elapsed;
    elapsed.start();
    // The setting is in tenths of a second: 20 gives 2000 ms. With 0 the loop does not run and the
    // block fails.
    const qint64 limitMs = qint64(TrknConfig.SITimeOutPage) * 100;
    // The station's reply is complete, refused or replaced by a card-removed frame: a probe
    // receiver sees it on the bytes so far without consuming them.
    const TReplyWhole whole = [&receiver](const QByteArray &rxBuffer) {
        // A copy is fed because the condition runs again on the same growing buffer with each
        // arrival, and feeding the real receiver would count those bytes repeatedly.
        Receiver probe = receiver;
        probe.Feed(rxBuffer);
        return probe.Whole();
    };
    // The limit is checked only between waits. With 2000 ms and silent waits of 1.5 seconds, a
    // second wait still starts at 1500 ms and the loop ends at about 3000 ms.
    while (receiver.State() == Receiver::Receiving && elapsed.elapsed() < limitMs) {
        // A closed port sends no reply, and a wait under way would get this one's.
        if (!m_port->Active() || m_waitLoop) return false;
        const QByteArray reply = WaitForAnswer(replyTimeOut(extended), whole);
        if (!*alive) return false;
        receiver.Feed(reply);
        const QByteArray used = reply.left(receiver.Used());
        // Legacy reads log every round, even one without bytes, while extended reads log only
        // rounds in which the receiver used some.
        if (writeRawLog && (!extended || !used.isEmpty())) rawLog(used);
        // What came after the reply (the next frame of the station) is read by whoever is next.
        RxBuffer.prepend(reply.mid(receiver.Used()));
    }
    if (receiver.State() == Receiver::CardRemoved) CardFamily = 0;
    return receiver.State() == Receiver::Received;
}

bool TElPunObj::ReadBlocksLegacy(bool writeRawLog)
{
    const std::shared_ptr<bool> alive = m_alive;
    // Kept as a copy, because receiveBlock sets CardFamily to 0 when the card is taken out.
    const int32_t family = CardFamily;
    if (family != 5 && family != 6) return false;
    // Seven is provisional for card 6: after each stored block the number of steps is worked out
    // again from the punch count, so the loop's end follows the card's contents.
    int steps = family == 5 ? 1 : 7;
    QList<int> slotsRead;
    for (int step = 1; step <= steps; ++step) {
        const int slot = family == 5 ? step : Card6BlockForStep(step);
        // Slots count from 1 and the station's blocks from 0, so slot 1 is requested as block 0.
        const QByteArray command = ReadBlockCommand(spLegacy, family, slot - 1);
        if (writeRawLog) rawLog(command);
        SendCommand(command);
        TLegacyBlockReceiver receiver(family);
        const bool received = receiveBlock(receiver, false, writeRawLog);
        if (!*alive) return false;
        // A failed block ends the pass: nothing after it is read.
        if (!received || !LegacyBlockChecksumOK(receiver.Stored(), receiver.Length(), family))
            return false;
        CardData.StoreBlock(slot, receiver.Stored());
        slotsRead.append(slot);
        if (family == 6) steps = Card6StepCount(CardData.CardByte(1, Card6PunchCount));
    }
    // Sent only after every block has passed its check; a failed pass returns earlier and leaves
    // the card without acknowledgement.
    SendCommand(QByteArray(1, SIAcknowledge));
    if (LogLevel == 3) writeBlockDump(slotsRead);
    return true;
}

bool TElPunObj::ReadBlocksExtended(bool writeRawLog)
{
    const std::shared_ptr<bool> alive = m_alive;
    const int32_t family = CardFamily;
    if (family != 5 && family != 6 && family != 8) return false;
    // The number of the card-inserted frame decides the card-8 layout.
    const int32_t frameCardNo = ECard.CardNo;
    // For card 6 and card 8 these are starting values, replaced once the first block has been
    // stored and checked.
    int steps = family == 5 ? 1 : family == 6 ? 7 : 2;
    QList<int> slotsRead;
    for (int step = 1; step <= steps; ++step) {
        int slot = step;
        if (family == 6) slot = Card6BlockForStep(step);
        if (family == 8) slot = Card8BlockForStep(frameCardNo, step);
        // Slot 0 means there is no block for this step; going on would request block -1.
        if (slot == 0) return false;
        const QByteArray command = ReadBlockCommand(spExtended, family, slot - 1);
        if (writeRawLog) rawLog(command);
        SendCommand(command);
        TExtendedBlockReceiver receiver;
        const bool received = receiveBlock(receiver, true, writeRawLog);
        if (!*alive) return false;
        if (!received || !ExtendedBlockCrcOK(receiver.Stored(), family)) return false;
        CardData.StoreBlock(slot, receiver.Stored());
        // A card whose memory holds another number than its frame is not the card announced
        // (a card-8 family number chose the blocks, which would be decoded from blocks never
        // read).
        if (family != 5 && step == 1) {
            // The leading colons select the free function, which takes the data and family, over
            // the member of the same name.
            const auto held = ::DecodeCardNumber(CardData, family);
            if (held != frameCardNo) {
                WriteLog(QStringLiteral("%1: card %2 of the card-inserted frame holds card number "
                                        "%3, read refused")
                             .arg(GetPortName())
                             .arg(frameCardNo)
                             .arg(held),
                    1);
                return false;
            }
        }
        slotsRead.append(slot);
        if (family == 6) steps = Card6StepCount(CardData.CardByte(1, Card6PunchCount));
        if (family == 8) steps = Card8StepCount(frameCardNo, CardData.CardByte(1, Card8PunchCount));
    }
    SendCommand(QByteArray(1, SIAcknowledge));
    if (LogLevel == 3) writeBlockDump(slotsRead);
    return true;
}

int32_t TElPunObj::DecodeCardNumber() const
{
    return ::DecodeCardNumber(CardData, CardFamily);
}

void TElPunObj::DecodeCardData()
{
    QStringList diagnostics;
    ::DecodeCardData(CardData, CardFamily, ECard, CurrentCardDecodeContext(), &diagnostics);
    // Unlike the two dumps, this does not depend on LogLevel: each decoded card replaces the
    // port's previous diagnostics.
    writeDiagnostics(diagnostics);
}

bool TElPunObj::WriteReadoutLogLine(int32_t reader, const TECardRecord &card)
{
    if (EventName.isEmpty()) return false;
    return ::WriteReadoutLogLine(EventName, reader, m_portNumber, card);
}

void TElPunObj::WriteRawFrameLog(const QByteArray &bytes)
{
    if (EventName.isEmpty()) return;
    ::WriteRawFrameLog(EventName, ReaderNo, m_portNumber, bytes);
}

// ---- Raw frame log of a read

bool TElPunObj::openRawLog()
{
    closeRawLog();
    if (EventName.isEmpty()) return false;
    const QString name = RawFrameLogFileName(EventName, ReaderNo, m_portNumber);
    if (!QDir().mkpath(QFileInfo(name).absolutePath())) return false;
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        WriteLog(QStringLiteral("Station bytes could not be written to %1").arg(name), 1);
        return false;
    }
    // Stored only after a successful open, so a non-null m_rawLog is a file that can be written
    // to.
    m_rawLog = std::move(file);
    return true;
}

void TElPunObj::closeRawLog()
{
    // Destroying the QFile closes it, and with no log open this does nothing.
    m_rawLog.reset();
}

void TElPunObj::rawLog(const QByteArray &bytes)
{
    if (m_rawLog) WriteRawFrameLines(*m_rawLog, bytes);
}

// ---- Diagnostic files (settings folder)

void TElPunObj::writeDiagnostics(const QStringList &lines) const
{
    rewriteFile(settingsFile(QStringLiteral("el_punch") + QString::number(m_portNumber)
                    + QStringLiteral(".txt")),
        lines);
}

void TElPunObj::writeCardDataLine() const
{
    const QString name = settingsFile(
        QStringLiteral("TRKN-COMPORT") + QString::number(m_portNumber) + QStringLiteral(".LOG"));
    if (name.isEmpty()) return;
    // Padding and cutting to 19 characters keeps the byte columns aligned from line to line.
    QString line = PadRight(nowText(), 19).left(19) + QLatin1Char(' ');
    for (int i = 1; i <= CardDataLineBytes; ++i)
        line += QString::number(i) + QLatin1Char(':')
            + PadRight(QString::number(CardData.At(i, 1)), 3) + QLatin1Char(' ');
    AppendToFile(name, ToAnsi(line) + "\r\n");
}

void TElPunObj::writeBlockDump(const QList<int> &slots) const
{
    const QString port = QString::number(m_portNumber);
    // This file is rewritten without lines; the dump itself goes to el_punch1.
    rewriteFile(settingsFile(QStringLiteral("el_punch2-") + port + QStringLiteral(".log")), {});
    QStringList lines;
    for (int slot : slots) {
        lines.append(QStringLiteral("block:") + QString::number(slot)
            + QStringLiteral("-------------------------------"));
        for (int position = 1; position <= DumpRows; ++position) {
            const uint8_t value = CardData.At(position, slot);
            // Control bytes would break the lines of the file.
            const QString character
                = value < 0x20 ? QStringLiteral(".") : FromAnsi(QByteArray(1, char(value)));
            // Position 3 holding 65 gives the columns 3, 1, 65 and A. The second column runs two
            // behind the first, so positions 1 and 2 show -1 and 0.
            lines.append(PadLeft(QString::number(position), 6) + QLatin1Char(' ')
                + PadLeft(QString::number(position - 2), 3) + QStringLiteral("   ")
                + PadLeft(QString::number(value), 3) + QStringLiteral("  ") + character);
        }
    }
    rewriteFile(settingsFile(QStringLiteral("el_punch1-") + port + QStringLiteral(".log")), lines);
}
