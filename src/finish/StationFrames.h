#pragma once
// Recognition of the station's card frames in the bytes a reader has received so far. Pure
// functions of the receive buffer: the reader asks what the buffer holds and acts on the answer
// (reads the card, logs and empties the buffer).
//
// Legacy frames are matched on their raw bytes: "FI" (card 5 in) as the last four bytes, STX "f"
// (card 6 in) anywhere, "FO" (card out) as the last four bytes; but never on bytes of an
// extended frame (command byte 80 or above) that is complete with a CRC that checks, or that is
// still arriving at the end of the buffer, so a card number or CRC holding 02 66 stays what it
// is. Extended card-in frames (E5, E6, E8) count only when complete and when their CRC over
// command, length and the six data bytes checks; an extended card-out frame (E7) is recognised
// at the start of the buffer.

#include <QtCore/QByteArray>
#include <cstdint>

enum TStationProtocol : int32_t {
    spNone = 0,
    spOldStation = 2, // assumed when an old station does not answer the query
    spLegacy = 4,
    spExtended = 5,
};

struct TCardInsertedFrame
{
    int32_t CardFamily = 0; // 0 none found, 5 card 5, 6 card 6, 8 card-8 family
    TStationProtocol Protocol = spNone;
    // Extended frames: the three low bytes of the card number; 0 for legacy frames.
    int32_t CardNo = 0;
};

// The card-inserted frame the buffer holds: legacy card 6 before legacy card 5, and the extended
// frames (E5, E6, E8, each at its first occurrence) only when no legacy frame is there.
TCardInsertedFrame FindCardInsertedFrame(const QByteArray &rxBuffer);

// What is to become of the bytes left in the buffer after a tick.
enum class TLeftover {
    Keep, // wait for more bytes
    CardRemoved, // log them, no card in the station any more, empty the buffer
    Stray, // 10 or more bytes of no frame: log them and empty the buffer
};
// A buffer holding a card-inserted frame, or ending in one still arriving, is kept whatever its
// length: that card is read at the next tick.
TLeftover ClassifyLeftover(const QByteArray &rxBuffer);
