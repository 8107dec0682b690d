#include "finish/StationFrames.h"

#include "finish/SIDefs.h"

#include <initializer_list>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr qsizetype MinFrameBuffer = 4;
constexpr qsizetype StrayLimit = 10;
// STX, command, length 6, six data bytes, two CRC bytes.
constexpr qsizetype ExtendedInsertedLength = 11;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

const QByteArray &legacyCard5In()
{
    static const QByteArray frame = bytes({STX, 'F', 'I', ETX});
    return frame;
}

const QByteArray &legacyCardOut()
{
    static const QByteArray frame = bytes({STX, 'F', 'O', ETX});
    return frame;
}

// The card number of an extended card-inserted frame of `command` at its first occurrence, when
// the frame is complete and its CRC checks.
bool extendedInserted(const QByteArray &rx, char command, int32_t &cardNo)
{
    const QByteArray head = bytes({STX, command, 0x06});
    const qsizetype at = rx.indexOf(head);
    if (at < 0 || rx.size() - at < ExtendedInsertedLength) return false;
    // 1-based positions: the CRC covers command .. last data byte and follows them.
    const int command1 = int(at) + 2;
    if (SICrc(rx, command1, 8) != GetWordBE(rx, command1 + 8)) return false;
    cardNo = Get24BitBE(rx, int(at) + 6);
    return true;
}

// Extended frames: STX, a command byte of 80 or above, a length byte, that many data bytes, a
// CRC over command, length and data (high byte first) and ETX.
constexpr uint8_t ExtendedCommandMin = 0x80;

// Where the extended frame that starts at `at` ends (after its CRC): -1 when no extended frame
// starts there.
qsizetype extendedFrameEnd(const QByteArray &rx, qsizetype at)
{
    if (at + 2 >= rx.size() || rx.at(at) != STX || uint8_t(rx.at(at + 1)) < ExtendedCommandMin)
        return -1;
    return at + 5 + uint8_t(rx.at(at + 2));
}

// The buffer as legacy frames are looked for in it: the bytes of every complete extended frame
// whose CRC checks, and of an extended frame still arriving at the end of the buffer, are
// blanked, so a card number, a punch or a CRC holding 02 66 or "FI" is never taken for a legacy
// frame.
QByteArray legacyView(const QByteArray &rx)
{
    QByteArray view = rx;
    qsizetype at = 0;
    while (at < rx.size()) {
        qsizetype end = extendedFrameEnd(rx, at);
        if (end < 0) {
            ++at;
            continue;
        }
        if (end > rx.size()) {
            view.replace(at, rx.size() - at, QByteArray(rx.size() - at, '\0'));
            break;
        }
        // 1-based positions: the CRC covers command .. last data byte and follows them.
        const int command1 = int(at) + 2;
        const int covered = int(end - at) - 3;
        if (SICrc(rx, command1, covered) != GetWordBE(rx, command1 + covered)) {
            ++at;
            continue;
        }
        if (end < rx.size() && rx.at(end) == ETX) ++end;
        view.replace(at, end - at, QByteArray(end - at, '\0'));
        at = end;
    }
    return view;
}

// A card-inserted frame (E5, E6, E8) whose bytes have begun to arrive at the end of the buffer.
bool cardInsertedArriving(const QByteArray &rx)
{
    for (qsizetype at = qMax<qsizetype>(0, rx.size() - ExtendedInsertedLength + 1); at < rx.size();
         ++at) {
        if (rx.at(at) != STX) continue;
        const QByteArray head = rx.mid(at, 3);
        bool candidate = true;
        for (qsizetype i = 1; i < head.size() && candidate; ++i) {
            const uint8_t b = uint8_t(head.at(i));
            candidate = i == 1 ? (b == 0xE5 || b == 0xE6 || b == 0xE8) : b == 0x06;
        }
        if (candidate) return true;
    }
    return false;
}

} // namespace

TCardInsertedFrame FindCardInsertedFrame(const QByteArray &rxBuffer)
{
    TCardInsertedFrame found;
    if (rxBuffer.size() < MinFrameBuffer) return found;
    const QByteArray legacy = legacyView(rxBuffer);
    if (legacy.contains(bytes({STX, 'f'}))) {
        found.CardFamily = 6;
        found.Protocol = spLegacy;
        return found;
    }
    if (legacy.endsWith(legacyCard5In())) {
        found.CardFamily = 5;
        found.Protocol = spLegacy;
        return found;
    }
    static constexpr struct
    {
        char command;
        int32_t family;
    } extended[] = {{char(0xE5), 5}, {char(0xE6), 6}, {char(0xE8), 8}};
    for (const auto &e : extended) {
        int32_t cardNo = 0;
        if (extendedInserted(rxBuffer, e.command, cardNo)) {
            found.CardFamily = e.family;
            found.Protocol = spExtended;
            found.CardNo = cardNo;
            return found;
        }
    }
    return found;
}

TLeftover ClassifyLeftover(const QByteArray &rxBuffer)
{
    if (rxBuffer.endsWith(legacyCardOut()) || rxBuffer.startsWith(bytes({STX, char(0xE7), 0x06})))
        return TLeftover::CardRemoved;
    if (rxBuffer.size() < StrayLimit) return TLeftover::Keep;
    // A card put back while a read was ending, or whose frame is still arriving, is read at the
    // next tick.
    if (FindCardInsertedFrame(rxBuffer).CardFamily != 0 || cardInsertedArriving(rxBuffer))
        return TLeftover::Keep;
    return TLeftover::Stray;
}
