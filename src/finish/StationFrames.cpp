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

} // namespace

TCardInsertedFrame FindCardInsertedFrame(const QByteArray &rxBuffer)
{
    TCardInsertedFrame found;
    if (rxBuffer.size() < MinFrameBuffer) return found;
    if (rxBuffer.contains(bytes({STX, 'f'}))) {
        found.CardFamily = 6;
        found.Protocol = spLegacy;
        return found;
    }
    if (rxBuffer.endsWith(legacyCard5In())) {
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
    if (rxBuffer.size() >= StrayLimit) return TLeftover::Stray;
    return TLeftover::Keep;
}
