// The card images of the decoder tests: whole extended block replies of a station as they
// arrive, 137 bytes each (STX, command EF, length, station number, block number, the 128 card
// bytes, CRC, ETX), laid out from the published card memory descriptions: card byte 08 check,
// 0C start, 10 finish (each: time-data byte with the afternoon bit, code, time high, time low),
// 16 punch count, 18..1B card number, 20 personal data ("first;last;"), 38 the punches (SI-Card
// 9: four bytes each) or the dated records of a tCard (eight bytes: code, two unused bytes,
// date word with year since the era in bits 10-13, month 6-9, day 1-5 and the afternoon bit,
// time high, time low, one unused byte; records 10..25 in block 1). Unused bytes are EE.

#include "selftest/SelfTestCards.h"

#include <QtCore/QHash>

namespace {

// SI-Card 9 1100021: check 10:55:00, start 11:00:01, finish 11:40:00; 14 punches, codes 101..114
// from 11:00:39 every 75 s.
const char SI9Card[] = "02 EF 83 00 01 00"
                       " 12 34 56 78 EA EA EA EA 00 00 99 84 00 00 9A B1"
                       " 00 00 A4 10 00 00 0E 00 01 10 C8 F5 EE EE EE EE"
                       " 53 65 6C 66 3B 54 65 73 74 3B 00 00 00 00 00 00"
                       " 00 00 00 00 00 00 00 00 00 65 9A D7 00 66 9B 22"
                       " 00 67 9B 6D 00 68 9B B8 00 69 9C 03 00 6A 9C 4E"
                       " 00 6B 9C 99 00 6C 9C E4 00 6D 9D 2F 00 6E 9D 7A"
                       " 00 6F 9D C5 00 70 9E 10 00 71 9E 5B 00 72 9E A6"
                       " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                       " 2B DE 03";

// tCard 6000001 read on 16.2.2011: start 11:00:01; records 1 and 2: 101 at 11:00:39, 102 at
// 11:01:22; newest record 2.
const char TCard2Controls[] = "02 EF 83 00 01 00"
                              " 12 34 56 78 EA EA EA EA 00 00 99 84 00 00 9A B1"
                              " 00 00 9B DC 00 00 04 00 01 5B 8D 81 EE EE EE EE"
                              " 53 65 6C 66 3B 54 65 73 74 3B 00 00 00 00 00 00"
                              " 00 00 00 00 00 00 00 00 65 00 00 2C A0 9A D7 00"
                              " 66 00 00 2C A0 9B 02 00 EE EE EE EE EE EE EE EE"
                              " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                              " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                              " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                              " DA 36 03";

// tCard 6000001 read on 17.2.2011: records 1 and 2 of the day before, then 103 at 10:30:00, 104 at
// 10:32:00, 105 at 12:35:01; newest record 5.
const char TCard5Controls[] = "02 EF 83 00 01 00"
                              " 12 34 56 78 EA EA EA EA EE EE EE EE EE EE EE EE"
                              " EE EE EE EE 00 00 0A 00 01 5B 8D 81 EE EE EE EE"
                              " 53 65 6C 66 3B 54 65 73 74 3B 00 00 00 00 00 00"
                              " 00 00 00 00 00 00 00 00 65 00 00 2C A0 9A D7 00"
                              " 66 00 00 2C A0 9B 02 00 67 00 00 2C A2 93 A8 00"
                              " 68 00 00 2C A2 94 20 00 69 00 00 2C A3 08 35 00"
                              " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                              " EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE"
                              " 17 1F 03";

// tCard 6000001 read on 18.2.2011, block 0: the ring wrapped; records 1..7: 101..107 at
// 11:10:01..11:10:07; records 8..25: 131..148 of the day before; newest record 7.
const char TCard25Controls[] = "02 EF 83 00 01 00"
                               " 12 34 56 78 EA EA EA EA EE EE EE EE EE EE EE EE"
                               " EE EE EE EE 00 00 0E 00 01 5B 8D 81 EE EE EE EE"
                               " 53 65 6C 66 3B 54 65 73 74 3B 00 00 00 00 00 00"
                               " 00 00 00 00 00 00 00 00 65 00 00 2C A4 9D 09 00"
                               " 66 00 00 2C A4 9D 0A 00 67 00 00 2C A4 9D 0B 00"
                               " 68 00 00 2C A4 9D 0C 00 69 00 00 2C A4 9D 0D 00"
                               " 6A 00 00 2C A4 9D 0E 00 6B 00 00 2C A4 9D 0F 00"
                               " 83 00 00 2C A3 01 E0 00 84 00 00 2C A3 02 1C 00"
                               " CC 76 03";

// Its block 1: records 10..25.
const char TCard25ControlsBlock1[] = "02 EF 83 00 01 01"
                                     " 85 00 00 2C A3 02 58 00 86 00 00 2C A3 02 94 00"
                                     " 87 00 00 2C A3 02 D0 00 88 00 00 2C A3 03 0C 00"
                                     " 89 00 00 2C A3 03 48 00 8A 00 00 2C A3 03 84 00"
                                     " 8B 00 00 2C A3 03 C0 00 8C 00 00 2C A3 03 FC 00"
                                     " 8D 00 00 2C A3 04 38 00 8E 00 00 2C A3 04 74 00"
                                     " 8F 00 00 2C A3 04 B0 00 90 00 00 2C A3 04 EC 00"
                                     " 91 00 00 2C A3 05 28 00 92 00 00 2C A3 05 64 00"
                                     " 93 00 00 2C A3 05 A0 00 94 00 00 2C A3 05 DC 00"
                                     " 25 A1 03";

QHash<int, QByteArray> &replacedFrames()
{
    static QHash<int, QByteArray> frames;
    return frames;
}

QByteArray frameBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

QByteArray SelfTestCardFrame(TSelfTestCard card)
{
    const auto replaced = replacedFrames().constFind(int(card));
    if (replaced != replacedFrames().cend()) return *replaced;
    switch (card) {
    case TSelfTestCard::SI9:
        return frameBytes(SI9Card);
    case TSelfTestCard::TCard2:
        return frameBytes(TCard2Controls);
    case TSelfTestCard::TCard5:
        return frameBytes(TCard5Controls);
    case TSelfTestCard::TCard25:
        return frameBytes(TCard25Controls);
    case TSelfTestCard::TCard25Block1:
        return frameBytes(TCard25ControlsBlock1);
    }
    return QByteArray();
}

void SetSelfTestCardFrame(TSelfTestCard card, const QByteArray &frame)
{
    replacedFrames().insert(int(card), frame);
}

void ResetSelfTestCardFrames()
{
    replacedFrames().clear();
}
