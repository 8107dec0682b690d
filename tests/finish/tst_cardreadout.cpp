/*
 * Tests how commands for reading timing cards are built, how reply bytes are collected and
 * checked, and how stored card blocks become a card record. Test images are written into Blocks at
 * card byte positions, turned into TCardData with a chosen reply offset, and passed to
 * DecodeCardNumber and then DecodeCardData, whose punches and clocks are compared with hand-worked
 * values. The decoding tests use a fixed zero time and stage date from context(), so their results
 * do not depend on the day they run. The stage context test is the one that changes shared
 * globals, and it resets them when it finishes.
 */
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "finish/CardReadout.h"
#include "finish/SIDefs.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>

namespace {

constexpr int Block = 128;

// fromHex skips characters that are not hex digits, so a mistyped digit gives a shorter array, not
// an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Card blocks by block number, each 128 bytes, written at card byte positions.
struct Blocks
{
    // Indexed by the card's own block number from 0. The store counts from 1, so block 6 here is
    // slot 7 in TCardData.
    std::array<QByteArray, 8> block;
    Blocks()
    {
        // Zero filling gives bytes a test does not set a known value: a count of 0, code 0 and
        // time 0. An absent time must therefore be written as EE EE by the test itself.
        for (QByteArray &b : block)
            b = QByteArray(Block, '\0');
    }
    void put(int b, int n, int value) { block[b][n] = char(value & 0xFF); }
    // The replaced run is as long as the new bytes, so the block keeps its 128 bytes as long as
    // they fit before its end.
    void put(int b, int n, const QByteArray &bytes) { block[b].replace(n, bytes.size(), bytes); }
    // A four-byte record: time-data, code, time high, time low.
    void record(int b, int n, int code, int seconds)
    {
        // The card clock counts seconds within half a day, with bit 0 of the first byte marking
        // the afternoon. For example 13:30:05 is 48605 s, stored as 5405 (15 1D) with the bit set.
        const bool pm = seconds >= 43200;
        const int s = pm ? seconds - 43200 : seconds;
        // Code bits 8 and 9 move to bits 6 and 7 of this byte. Code 300 is 12C hex: 40 goes here
        // and 2C into the code byte.
        put(b, n, (pm ? 1 : 0) | ((code >> 2) & 0xC0));
        put(b, n + 1, code);
        put(b, n + 2, s >> 8);
        put(b, n + 3, s);
    }
    // As a reader stores them: `offset` reply bytes before card byte 0.
    TCardData data(int offset) const
    {
        TCardData d;
        d.DataOffset = offset;
        // The filler is 7F and not 0, so a decoder that uses the wrong offset picks up a visible
        // wrong value instead of a harmless zero.
        for (int b = 0; b < 8; ++b)
            d.StoreBlock(b + 1, QByteArray(offset, '\x7F') + block[b]);
        return d;
    }
};

// The defaults give a zero time of 10:00 on 17 May 2026, and expected relative times in the tests
// are counted from it. Changing it shifts nearly all of them.
TCardDecodeContext context(int hours = 10, int minutes = 0)
{
    TCardDecodeContext c;
    c.ZeroHours = hours;
    c.ZeroMinutes = minutes;
    c.StageYear = 2026;
    c.StageMonth = 5;
    c.StageDay = 17;
    c.CurrentYear = 2026;
    return c;
}

int seconds(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

// Packs a clock as the decoder does, with hours in the low byte, then minutes, then seconds.
// 10:05:05 becomes 05050A hex, so two packed clocks cannot be ordered by comparing the numbers.
TCardClock clockOf(uint32_t h, uint32_t m, uint32_t s)
{
    return h | m << 8 | s << 16;
}

// Follows the order the decoder expects: the number is read first and placed in the record, then
// the blocks are decoded into that same record. The offset given here must be the one the reader
// would have for the family, because both steps read through it.
TECardRecord decode(const Blocks &blocks, int family, int offset, int cardNo = 0)
{
    const TCardData data = blocks.data(offset);
    TECardRecord card;
    card.CardNo = cardNo ? cardNo : DecodeCardNumber(data, family);
    DecodeCardData(data, family, card, context());
    return card;
}

// A card-5 block: card 312,345, times at 10:00 + minutes, `pointer` in byte 17.
Blocks card5(int pointer)
{
    Blocks c;
    // The low word comes first and the hundred-thousands digit after it: 3039 hex is 12345, and 3
    // adds 300000, giving 312345.
    c.put(0, 0x04, hex("303903"));
    // The pointer names the next free punch, so it is one more than the number of punches: 6
    // stands for five punches.
    c.put(0, 0x17, pointer);
    c.put(0, 0x13, hex("8CA0")); // start 10:00:00 on the 12-hour clock
    c.put(0, 0x15, hex("EEEE")); // no finish
    c.put(0, 0x19, hex("8C64")); // check 09:59:00
    for (int p = 1; p <= 30; ++p) {
        // Punches 1 to 30 lie five to a 16-byte row, three bytes each, and the first byte of each
        // row is left out. Punch 7 is in the second row, second place: 21 + 10 + 3 = 34 hex.
        const int at = 0x21 + 16 * ((p - 1) / 5) + 3 * ((p - 1) % 5);
        // Punch p is p minutes and p seconds after 10:00, so minutes and seconds are both tested
        // by one number: punch 7 is at 10:07:07.
        const int s = seconds(10, p, p);
        c.put(0, at, 30 + p);
        c.put(0, at + 1, s >> 8);
        c.put(0, at + 2, s);
    }
    // Punches 31 to 36 use the spare first byte of each row. One byte holds just a code, so these
    // punches have no time.
    for (int p = 31; p <= 36; ++p)
        c.put(0, 0x20 + 16 * (p - 31), 100 + p);
    return c;
}

// A card-8 family block 0 with its number and punch count byte, and `count` punches at the
// positions of `layout`: punch p has code 30 + p mod 200 and time 10:00 + p seconds.
Blocks card8(int cardNo, int countByte, int count, const std::function<void(int, int &, int &)> &at)
{
    Blocks c;
    // The number is three bytes, high byte first, so 16,777,215 is the largest that fits.
    c.put(0, 0x19, cardNo >> 16);
    c.put(0, 0x1A, cardNo >> 8);
    c.put(0, 0x1B, cardNo);
    c.put(0, 0x16, countByte);
    c.record(0, 0x0C, 0, seconds(10, 0));
    c.put(0, 0x08, hex("EEEEEEEE"));
    c.record(0, 0x10, 0, seconds(13, 30, 5));
    for (int p = 1; p <= count; ++p) {
        int b = 0;
        int n = 0;
        at(p, b, n);
        // Codes stay between 30 and 229, below 256, so the high code bits are zero here. Codes
        // above 255 are tested with card 6.
        c.record(b, n, 30 + p % 200, seconds(10, 0) + p);
    }
    return c;
}

// A dated record of a type-91 card.
void dated(Blocks &c, int k, int code, int year, int month, int day, int secs)
{
    // Records are 8 bytes and there are 25 of them: 1 to 9 fill block 0 from 38 hex to its end,
    // and 10 to 25 fill block 1.
    const int b = k <= 9 ? 0 : 1;
    const int n = k <= 9 ? 0x38 + 8 * (k - 1) : 8 * (k - 10);
    const bool pm = secs >= 43200;
    const int s = pm ? secs - 43200 : secs;
    // The date word holds years since 2016, month, day and the afternoon bit, from high to low. 17
    // May 2026 in the morning is 10240 + 320 + 34 = 10594, or 2962 hex.
    const int date = (year - 2016) << 10 | month << 6 | day << 1 | (pm ? 1 : 0);
    c.put(b, n, code);
    c.put(b, n + 3, date >> 8);
    c.put(b, n + 4, date);
    c.put(b, n + 5, s >> 8);
    c.put(b, n + 6, s);
}

} // namespace

// QtTest runs the private slots as tests. A slot named with _data fills the rows for the slot of
// the same name, which then runs once for each row and takes its values with QFETCH by column name
// and type.
class TestCardReadout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readCommandsAndOffsets()
    {
        QCOMPARE(ReadBlockCommand(spLegacy, 5, 0), hex("FF02023103"));
        // Block number 6 has the value of a control byte, so the legacy protocol puts DLE (10 hex)
        // before it. Otherwise it could not be told from a real control byte.
        QCOMPARE(ReadBlockCommand(spLegacy, 6, 6),
            hex("FF0202611006"
                "03"));
        QByteArray e1 = hex("E10107");
        // An extended command is STX, command, length, parameters, CRC high byte first, ETX. The
        // CRC covers the command, length and parameter bytes but neither STX nor ETX.
        QCOMPARE(ReadBlockCommand(spExtended, 6, 7),
            hex("02") + e1 + WordToBytesBE(SICrc(e1, 1, 3)) + hex("03"));
        QCOMPARE(ReadBlockCommand(spExtended, 5, 0), hex("02B100B10003"));
        QCOMPARE(ReadBlockCommand(spExtended, 8, 1).mid(1, 3), hex("EF0101"));
        // A family the protocol cannot read gives an empty command, so the caller has to test for
        // that before sending.
        QVERIFY(ReadBlockCommand(spExtended, 7, 0).isEmpty());
        QVERIFY(ReadBlockCommand(spLegacy, 8, 0).isEmpty());

        // The offset counts the stored reply bytes before card byte 0. Replies for cards with
        // several blocks also carry the block number, so card 6 has one byte more than card 5 in
        // both protocols. An unsupported pair gives 0.
        QCOMPARE(FrameDataOffset(spLegacy, 5), 1);
        QCOMPARE(FrameDataOffset(spLegacy, 6), 2);
        QCOMPARE(FrameDataOffset(spExtended, 5), 4);
        QCOMPARE(FrameDataOffset(spExtended, 6), 5);
        QCOMPARE(FrameDataOffset(spExtended, 8), 5);
        QCOMPARE(FrameDataOffset(spLegacy, 8), 0);

        // The values are store slots, one above the card's block number, and 0 means there is no
        // such step. Step 2 reads slot 7, which is block 6, because the first 32 punches of a card
        // 6 lie there, followed by block 7 and then blocks 2 to 5.
        const int slots[] = {0, 1, 7, 8, 3, 4, 5, 6, 0};
        for (int step = 0; step <= 8; ++step)
            QCOMPARE(Card6BlockForStep(step), slots[step]);
        QCOMPARE(Card6StepCount(0), 1);
        QCOMPARE(Card6StepCount(32), 2);
        // One step reads block 0, and each started group of 32 punches adds another: 33 punches
        // need 1 + 2 = 3. The count is held to 192 punches, so 255 still gives 7.
        QCOMPARE(Card6StepCount(33), 3);
        QCOMPARE(Card6StepCount(192), 7);
        QCOMPARE(Card6StepCount(255), 7);

        // A card 9 with up to 18 punches keeps them all in block 0.
        QCOMPARE(Card8StepCount(1500000, 18), 1);
        QCOMPARE(Card8StepCount(1500000, 19), 2);
        // A 6,xxx,xxx card needs both blocks even for a count of 0, as its dated records spread
        // over the two.
        QCOMPARE(Card8StepCount(6000123, 0), 2);
        QCOMPARE(Card8StepCount(8000001, 0), 1);
        QCOMPARE(Card8StepCount(8000001, 33), 3);
        QCOMPARE(Card8StepCount(8000001, 255), 5);
        // These cards keep punches in blocks 4 to 7, so step 2 goes straight to slot 5 and blocks
        // 1 to 3 are not read.
        QCOMPARE(Card8BlockForStep(8000001, 2), 5);
        QCOMPARE(Card8BlockForStep(8000001, 5), 8);
        QCOMPARE(Card8BlockForStep(2000001, 2), 2);
        QCOMPARE(Card8BlockForStep(2000001, 3), 0);
    }

    void legacyReceipt_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("stored");
        using R = TLegacyBlockReceiver;
        // Bytes up to and including the header are dropped, but the closing ETX is stored along
        // with the data.
        QTest::newRow("data after the header only")
            << 5 << hex("FF0231414203") << int(R::Received) << hex("414203");
        QTest::newRow("DLE makes ETX data")
            << 6 << hex("02614110034203") << int(R::Received) << hex("41034203");
        // A control byte without DLE before it does not belong to the data: 01 is left out between
        // 41 and 42.
        QTest::newRow("unstuffed control bytes dropped") << 6
                                                         << hex("0261410142"
                                                                "03")
                                                         << int(R::Received) << hex("414203");
        QTest::newRow("NAK refuses") << 5 << hex("02314115") << int(R::Failed) << hex("41");
        QTest::newRow("wrong header waits")
            << 5 << hex("0261414203") << int(R::Receiving) << QByteArray();
        // No header ever comes in this row, so the limit must count received bytes and not stored
        // ones. Without it a noisy port could keep the receiver waiting for good.
        QTest::newRow("over 512 bytes")
            << 5 << QByteArray(513, 'A') << int(R::Failed) << QByteArray();
        // Here 302 bytes are fed, under the limit of 512, so it is the 256-byte store that ends
        // the receipt. The bytes already stored stay readable.
        QTest::newRow("more than a block holds")
            << 5 << hex("0231") + QByteArray(300, 'A') << int(R::Failed) << QByteArray(256, 'A');
    }
    void legacyReceipt()
    {
        QFETCH(int, family);
        QFETCH(QByteArray, reply);
        QFETCH(int, state);
        QFETCH(QByteArray, stored);
        // The reply arrives in pieces, as reads of a port give it.
        TLegacyBlockReceiver receiver(family);
        // The loop does not stop at a final state. Later pieces must leave a failed receiver
        // failed and its stored bytes as they were.
        for (qsizetype i = 0; i < reply.size(); i += 3)
            receiver.Feed(reply.mid(i, 3));
        QCOMPARE(int(receiver.State()), state);
        QCOMPARE(receiver.Stored(), stored);
    }

    // `whole` tells whether the reply's closing byte has been taken, and `used` how many fed bytes
    // belong to it. The caller needs the second number to pass the rest of the same read on as the
    // next frame.
    void receiptEndsWithItsReply_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("used");
        // A card put back: its inserted frame follows the reply or the card-removed frame.
        const QByteArray inserted = hex("02E8060001000F4241") + hex("000003");
        const QByteArray removedBody = hex("E70600010007A120");
        const QByteArray removed
            = hex("02") + removedBody + WordToBytesBE(SICrc(removedBody, 1, 8)) + hex("03");
        const QByteArray body = hex("EF83000100") + QByteArray(128, '\x55');
        // The whole reply has 1 + 133 + 2 + 1 = 137 bytes. Length byte 83 hex is 131: two bytes,
        // the block number and 128 data bytes.
        const QByteArray reply = hex("02") + body + WordToBytesBE(SICrc(body, 1, 133)) + hex("03");
        using L = TLegacyBlockReceiver;
        using E = TExtendedBlockReceiver;
        QTest::newRow("legacy reply, then a frame")
            << false << hex("0261414203") + inserted << int(L::Received) << true << 5;
        // FO counts as card removed when it comes in place of the reply header. The FF before STX
        // is included in the 5 used bytes.
        QTest::newRow("legacy FO before the reply")
            << false << hex("FF02464F03") + inserted << int(L::CardRemoved) << true << 5;
        QTest::newRow("legacy FO inside the data is data")
            << false << hex("02614102464F03") << int(L::Received) << true << 7;
        QTest::newRow("extended reply with its ETX, then a frame")
            << true << reply + inserted << int(E::Received) << true << 137;
        // The state becomes Received as soon as the CRC is in, at byte 136, while Whole stays
        // false until ETX arrives. A caller that goes on at Received must still expect that last
        // byte.
        QTest::newRow("extended reply waits for its ETX")
            << true << reply.chopped(1) << int(E::Received) << false << 136;
        // The next byte is an STX and not ETX. It must stay unused, or the frame after it would
        // lose its start.
        QTest::newRow("extended reply followed by no ETX")
            << true << reply.chopped(1) + inserted << int(E::Received) << false << 136;
        QTest::newRow("E7 in place of the reply")
            << true << removed + inserted << int(E::CardRemoved) << true << int(removed.size());
        QByteArray badRemoved = removed;
        // Index 9 is the high CRC byte, after STX and the eight body bytes. The frame is consumed
        // to its end, but the receiver goes on waiting for the real reply.
        badRemoved[9] = char(badRemoved.at(9) ^ 1);
        QTest::newRow("E7 with a bad CRC is no removal")
            << true << badRemoved << int(E::Receiving) << false << int(badRemoved.size());
    }
    void receiptEndsWithItsReply()
    {
        QFETCH(bool, extended);
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(bool, whole);
        QFETCH(int, used);
        // The legacy rows use header 61, so the receiver is made for family 6. With family 5 it
        // would wait for 31 and keep receiving.
        TLegacyBlockReceiver legacy(6);
        TExtendedBlockReceiver ext;
        if (extended) {
            ext.Feed(bytes);
            QCOMPARE(int(ext.State()), state);
            QCOMPARE(ext.Whole(), whole);
            QCOMPARE(int(ext.Used()), used);
        } else {
            legacy.Feed(bytes);
            QCOMPARE(int(legacy.State()), state);
            QCOMPARE(legacy.Whole(), whole);
            QCOMPARE(int(legacy.Used()), used);
        }
    }

    void blockChecks()
    {
        // Card 5: 01, 128 data bytes, checksum over the 129 before it.
        QByteArray stored5 = hex("01") + QByteArray(128, '\x21');
        // The checksum is the low byte of the sum: 1 + 128 * 33 = 4225, or 1081 hex, which leaves
        // 81.
        stored5 += char((1 + 128 * 0x21) & 0xFF);
        stored5 += char(0x03);
        // The length 130 counts the leading 01, 128 data bytes and the checksum. The ETX stored
        // after them is not part of it.
        QVERIFY(LegacyBlockChecksumOK(stored5, 130, 5));
        QByteArray bad = stored5;
        bad[40] = '\x22';
        QVERIFY(!LegacyBlockChecksumOK(bad, 130, 5));
        // Card 6: 01, block number, 128 data bytes, checksum.
        QByteArray stored6 = hex("0106") + QByteArray(128, '\x30');
        stored6 += char((1 + 6 + 128 * 0x30) & 0xFF);
        QVERIFY(LegacyBlockChecksumOK(stored6, 131, 6));
        // A length of 0 leaves no checksum, and 200 is more than the 132 stored bytes. Both must
        // be refused without reading past the end.
        QVERIFY(!LegacyBlockChecksumOK(stored6, 0, 6));
        QVERIFY(!LegacyBlockChecksumOK(stored6, 200, 6));

        // Extended: STX bytes before the reply are left out; 135 stored bytes complete a block.
        const QByteArray body = hex("E183000106") + QByteArray(128, '\x55');
        const QByteArray reply
            = hex("0202") + body + WordToBytesBE(SICrc(body, 1, 133)) + hex("03");
        TExtendedBlockReceiver receiver;
        // The cut at 70 falls inside the data, so the receiver has to keep its place between two
        // feeds.
        QCOMPARE(receiver.Feed(reply.left(70)), TExtendedBlockReceiver::Receiving);
        QCOMPARE(receiver.Feed(reply.mid(70)), TExtendedBlockReceiver::Received);
        QCOMPARE(receiver.Stored().size(), 135);
        QVERIFY(ExtendedBlockCrcOK(receiver.Stored(), 6));
        QByteArray damaged = receiver.Stored();
        // Index 133 is the first CRC byte, after 5 header and 128 data bytes. This damages the
        // checksum itself, while the data stays right.
        damaged[133] = char(damaged.at(133) ^ 1);
        QVERIFY(!ExtendedBlockCrcOK(damaged, 6));
        QVERIFY(!ExtendedBlockCrcOK(receiver.Stored().left(100), 6));
    }

    void card5Punches_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("count");
        QTest::newRow("pointer 1") << 1 << 0;
        // Pointer 0 would give -1 by plain subtraction, so the count has to stop at 0. At the
        // other end, 40 would give 39 and is held to the 36 places of the card.
        QTest::newRow("pointer 0") << 0 << 0;
        QTest::newRow("pointer 6") << 6 << 5;
        QTest::newRow("pointer 40") << 40 << 36;
    }
    void card5Punches()
    {
        QFETCH(int, pointer);
        QFETCH(int, count);
        const TECardRecord card = decode(card5(pointer), 5, 1);
        QCOMPARE(card.CardNo, 312345);
        QCOMPARE(card.ClockMode, 12);
        QCOMPARE(card.PunchCount, count);
        for (int p = 1; p <= count; ++p) {
            const TECardPunch &punch = card.Punches[p - 1];
            if (p <= 30) {
                QCOMPARE(punch.Code, 30 + p);
                // Times are minutes from the zero time with the seconds as hundredths, not as a
                // fraction of a minute: 7 min 7 s is 7.07.
                QCOMPARE(punch.Time, p + p / 100.0);
                QCOMPARE(card.PunchClocks[p - 1], clockOf(10, p, p));
            } else {
                QCOMPARE(punch.Code, 100 + p);
                QCOMPARE(punch.Time, ECardNoTime);
                QCOMPARE(card.PunchClocks[p - 1], NoCardClock);
            }
        }
        // The entry after the last punch must have code 0, so a reader of the list can stop there.
        // The array therefore needs a place beyond the largest punch count.
        QCOMPARE(card.Punches[count].Code, 0);
        QCOMPARE(card.StartEntry.Time, 0.0);
        QCOMPARE(card.StartClock, clockOf(10, 0, 0));
        // A 12-hour card's check just before the zero time belongs to the next turn.
        QCOMPARE(card.CheckEntry.Time, 719.0);
        QCOMPARE(card.FinishEntry.Time, ECardNoTime);
        QCOMPARE(card.FinishClock, NoCardClock);
    }

    void card5PunchWithoutTime()
    {
        Blocks c = card5(3);
        // Punch 2 starts at 24 hex, so this clears the time at 25 and 26 and leaves its code. The
        // decoder must keep the punch with no time, and must not drop it or disturb its neighbour.
        c.put(0, 0x21 + 3 + 1, hex("EEEE"));
        const TECardRecord card = decode(c, 5, 1);
        QCOMPARE(card.Punches[1].Code, 32);
        QCOMPARE(card.Punches[1].Time, ECardNoTime);
        QCOMPARE(card.PunchClocks[1], NoCardClock);
        QCOMPARE(card.Punches[0].Time, 1.01);
    }

    void card6()
    {
        Blocks c;
        // The number is read from 0B to 0D: 07A120 hex is 500000. The FF before it would change
        // the result if it were included.
        c.put(0, 0x0A, hex("FF07A120")); // 0A is not part of the number
        c.put(0, 0x12, 192);
        c.record(0, 0x18, 0, seconds(10, 0));
        c.put(0, 0x14, hex("EEEEEEEE"));
        c.record(0, 0x1C, 0, seconds(9, 58, 30));
        c.put(0, 0x30, QByteArray("Novak").leftJustified(20, ' '));
        c.put(0, 0x44, QByteArray("  Jan"));
        // The club field is 36 bytes. The space and the zeros after the text must be removed, just
        // as the leading spaces of the first name are.
        c.put(0, 0x5C, QByteArray("SK Praha ") + QByteArray(27, '\0'));
        // Punches 1 to 32 are in block 6, 33 to 64 in block 7, and the rest in blocks 2 to 5. This
        // is the order that Card6BlockForStep reads them in.
        const int blocks[] = {6, 7, 2, 3, 4, 5};
        for (int p = 1; p <= 192; ++p)
            c.record(blocks[(p - 1) / 32], 4 * ((p - 1) % 32), 31 + p, seconds(12, 0) + p);
        c.put(6, 4, hex("EEEEEE")); // punch 2: code EE, no time
        c.put(6, 4 + 3, hex("EE"));
        c.record(6, 8, 300, seconds(12, 0) + 3);

        const TECardRecord card = decode(c, 6, 2);
        QCOMPARE(card.CardNo, 500000);
        QCOMPARE(card.ClockMode, 24);
        QCOMPARE(card.PunchCount, 192);
        QCOMPARE(card.Punches[0].Code, 32);
        QCOMPARE(card.Punches[0].Time, 120.01);
        QCOMPARE(card.PunchClocks[0], clockOf(12, 0, 1));
        // EE EE EE: no time; EE as time-data lends the code its two high bits.
        QCOMPARE(card.Punches[1].Code, 0x3EE);
        QCOMPARE(card.Punches[1].Time, ECardNoTime);
        QCOMPARE(card.PunchClocks[1], NoCardClock);
        // Codes above 255 keep their high bits in the time-data byte.
        QCOMPARE(card.Punches[2].Code, 300);
        QCOMPARE(card.PunchClocks[2], clockOf(12, 0, 3));
        // These punches sit at the first or last place of a block, where a wrong block order or an
        // error of one would show.
        for (int p : {33, 64, 65, 128, 160, 192}) {
            QCOMPARE(card.Punches[p - 1].Code, 31 + p);
            QCOMPARE(card.PunchClocks[p - 1], clockOf(12, p / 60, p % 60));
        }
        QCOMPARE(card.StartEntry.Time, 0.0);
        QCOMPARE(card.FinishEntry.Time, ECardNoTime);
        QCOMPARE(card.CheckClock, clockOf(9, 58, 30));
        // On a 24-hour card a time before the zero time wraps by 1440 minutes: 09:58:30 is 1 min
        // 30 s before 10:00, which gives 1438 min 30 s.
        QCOMPARE(card.CheckEntry.Time, 1438.30);
        QCOMPARE(card.LastName, QStringLiteral("Novak"));
        QCOMPARE(card.FirstName, QStringLiteral("Jan"));
        QCOMPARE(card.Club, QStringLiteral("SK Praha"));
    }

    void card6Counts()
    {
        Blocks c;
        c.put(0, 0x12, 250);
        // A count byte above 192 is cut to 192, as the card has no more places and a higher count
        // would read outside the punch blocks.
        QCOMPARE(decode(c, 6, 2).PunchCount, 192);
        c.put(0, 0x12, 0);
        const TECardRecord none = decode(c, 6, 2);
        QCOMPARE(none.PunchCount, 0);
        QCOMPARE(none.Punches[0].Code, 0);
    }

    void card8Family_data()
    {
        QTest::addColumn<int>("cardNo");
        QTest::addColumn<int>("countByte");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("layout"); // 9 card 9, 8 card 8, 81 p-card, 10 blocks 4-7
        QTest::newRow("card 9, 18 punches") << 1500000 << 18 << 18 << 9;
        QTest::newRow("card 9, 19 punches") << 1500000 << 19 << 19 << 9;
        // The limits come from the room on the card. A card 9 has 72 bytes left in block 0, for 18
        // punches, and 128 in block 1, for 32 more. A card 8 fits 30 from byte 8, and a p-card 20
        // from byte 30 hex.
        QTest::newRow("card 9, at most 50") << 1999999 << 60 << 50 << 9;
        QTest::newRow("card 8, 30") << 2000001 << 30 << 30 << 8;
        QTest::newRow("card 8, at most 30") << 2000001 << 40 << 30 << 8;
        QTest::newRow("p-card, at most 20") << 4123456 << 25 << 20 << 81;
        QTest::newRow("7,xxx,xxx, 0 punches") << 7000001 << 0 << 0 << 10;
        QTest::newRow("7,xxx,xxx, 64 punches") << 7654321 << 64 << 64 << 10;
        QTest::newRow("7,xxx,xxx, 128 punches") << 7999999 << 128 << 128 << 10;
        QTest::newRow("8,xxx,xxx, 0 punches") << 8000001 << 0 << 0 << 10;
        QTest::newRow("8,xxx,xxx, 64 punches") << 8123456 << 64 << 64 << 10;
        QTest::newRow("8,xxx,xxx, 128 punches") << 8999999 << 128 << 128 << 10;
        QTest::newRow("9,xxx,xxx, 0 punches") << 9000001 << 0 << 0 << 10;
        QTest::newRow("9,xxx,xxx, 64 punches") << 9500000 << 64 << 64 << 10;
        QTest::newRow("9,xxx,xxx, 128 punches") << 9999999 << 128 << 128 << 10;
        QTest::newRow("9,xxx,xxx, at most 128") << 9000002 << 200 << 128 << 10;
        QTest::newRow("no layout: 3,xxx,xxx") << 3500000 << 40 << 0 << 0;
        QTest::newRow("no layout: 5,xxx,xxx") << 5000000 << 40 << 0 << 0;
        // The exact million belongs to no layout, while 7,000,001 does. These rows fix the lower
        // edge of the number ranges.
        QTest::newRow("no layout: 7,000,000") << 7000000 << 40 << 0 << 0;
        QTest::newRow("no layout: 8,000,000") << 8000000 << 40 << 0 << 0;
        QTest::newRow("no layout: 10,000,000") << 10000000 << 40 << 0 << 0;
    }
    void card8Family()
    {
        QFETCH(int, cardNo);
        QFETCH(int, countByte);
        QFETCH(int, count);
        QFETCH(int, layout);
        const auto at = [layout](int p, int &b, int &n) {
            switch (layout) {
            case 9:
                b = p <= 18 ? 0 : 1;
                n = p <= 18 ? 0x38 + 4 * (p - 1) : 4 * (p - 19);
                break;
            case 8:
                b = 1;
                n = 8 + 4 * (p - 1);
                break;
            case 81:
                b = 1;
                n = 0x30 + 4 * (p - 1);
                break;
            default: // blocks 4 to 7; for numbers of no layout, somewhere the decoder must not look
                b = 4 + (p - 1) / 32;
                n = 4 * ((p - 1) % 32);
                break;
            }
        };
        // Rows with an expected count of 0 still get `countByte` punches written, so a decoder
        // that wrongly reads them is caught. Rows over the limit write just the expected number,
        // as more would not fit in the blocks.
        const Blocks c = card8(cardNo, countByte, qMin(count ? count : countByte, 128), at);
        const TCardData data = c.data(5);
        TECardRecord card;
        card.CardNo = DecodeCardNumber(data, 8);
        QCOMPARE(card.CardNo, cardNo & 0xFFFFFF);
        DecodeCardData(data, 8, card, context());
        QCOMPARE(card.PunchCount, count);
        for (int p = 1; p <= count; ++p) {
            QCOMPARE(card.Punches[p - 1].Code, 30 + p % 200);
            QCOMPARE(card.PunchClocks[p - 1], clockOf(10, p / 60, p % 60));
            // The first division is an integer one on purpose: for punch 128 it gives 2 minutes,
            // and the remaining 8 seconds add 0.08, so 2.08.
            QCOMPARE(card.Punches[p - 1].Time, p / 60 + (p % 60) / 100.0);
        }
        QCOMPARE(card.Punches[count].Code, 0);
        QCOMPARE(card.ClockMode, 24);
        QCOMPARE(card.StartEntry.Time, 0.0);
        QCOMPARE(card.FinishEntry.Time, 210.05);
        QCOMPARE(card.CheckEntry.Time, ECardNoTime);
        QCOMPARE(card.CheckClock, NoCardClock);
    }

    void card8Names_data()
    {
        QTest::addColumn<int>("cardNo");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("two fields") << 7000001 << QByteArray("Jan;Novak;SK Praha;") << "Jan"
                                    << "Novak";
        // A card 9 keeps its punches from 38 on: codes 59 there are no separators.
        QTest::newRow("card 9, text up to its punches")
            << 1500000 << QByteArray("Jan;Novak;") << "Jan"
            << "Novak";
        // A name needs a separator after both fields. If the decoder read on into the punch codes
        // it would find a second one and wrongly accept this text.
        QTest::newRow("card 9, punches of code 59 after the text")
            << 1500000 << QByteArray("Jan;Novak") << ""
            << "";
        QTest::newRow("type-91 card, dated records of code 59")
            << 6000001 << QByteArray("JanNovak") << ""
            << "";
        QTest::newRow("cut to 20")
            << 7000001 << QByteArray("Bartholomaeus-Maximilian;Novak;") << "Bartholomaeus-Maximi"
            << "Novak";
        // The bytes are Windows-1250 text. 8A is Š there but a control character in ISO 8859-2, so
        // this row tells the two apart.
        QTest::newRow("code page") << 7000001 << QByteArray("Ji\xf8\xed;\x8ailhav\xfd;") << "Jiří"
                                   << "Šilhavý";
        QTest::newRow("one separator") << 7000001 << QByteArray("Jan;Novak") << ""
                                       << "";
        QTest::newRow("none") << 7000001 << QByteArray("JanNovak") << ""
                              << "";
    }
    void card8Names()
    {
        QFETCH(int, cardNo);
        QFETCH(QByteArray, text);
        QFETCH(QString, first);
        QFETCH(QString, last);
        Blocks c = card8(cardNo, 0, 0, [](int, int &, int &) {});
        c.put(0, 0x20, text);
        // Punch records after the text, where these cards keep them.
        if (cardNo < 2000000 || cardNo / 1000000 == 6)
            for (int n = 0x38; n < 0x80; n += 4)
                c.record(0, n, ';', seconds(10, 0) + n);
        // Separators in block 1 are not part of the text.
        c.put(1, 0, QByteArray(";;;;"));
        const TECardRecord card = decode(c, 8, 5);
        QCOMPARE(card.FirstName, first);
        QCOMPARE(card.LastName, last);
        // The club stays empty even in the row whose text has a third field, so that field is not
        // taken as one.
        QVERIFY(card.Club.isEmpty());
    }

    void tCardRing_data()
    {
        QTest::addColumn<int>("countByte");
        QTest::addColumn<int>("firstAfterStart"); // record k of the first punch after 10:00
        QTest::addColumn<QList<int>>("records");
        // The newest record is half the count byte, rounded down: 6 and 7 both give 3, and 1 gives
        // none. The punches run from the first record after the start to the newest, passing from
        // 25 back to 1.
        QTest::newRow("f 23, a 3") << 6 << 23 << QList<int> {23, 24, 25, 1, 2, 3};
        QTest::newRow("f 3, a 3") << 7 << 3 << QList<int> {3};
        QTest::newRow("f 1, a 3") << 6 << 1 << QList<int> {1, 2, 3};
        QTest::newRow("count 0") << 0 << 23 << QList<int> {};
        QTest::newRow("count byte 1") << 1 << 23 << QList<int> {};
        // No record has number 0, so all 25 are dated the day before.
        QTest::newRow("nothing after the start") << 6 << 0 << QList<int> {};
    }
    void tCardRing()
    {
        QFETCH(int, countByte);
        QFETCH(int, firstAfterStart);
        QFETCH(QList<int>, records);
        // A full ring whose newest record is 3: records 4..25 then 1..3 in time order; those
        // from `firstAfterStart` on are on the stage day after the zero time (10:00).
        Blocks c = card8(6000123, countByte, 0, [](int, int &, int &) {});
        c.record(0, 0x0C, 0, seconds(10, 0));
        const int order[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
            23, 24, 25, 1, 2, 3};
        bool after = false;
        for (int i = 0; i < 25; ++i) {
            const int k = order[i];
            after = after || k == firstAfterStart;
            if (after)
                dated(c, k, 100 + k, 2026, 5, 17, seconds(10, 0) + 60 * (i + 1));
            else
                dated(c, k, 100 + k, 2026, 5, 16, seconds(15, 0) + 60 * i);
        }
        const TECardRecord card = decode(c, 8, 5);
        QCOMPARE(card.PunchCount, records.size());
        for (int j = 0; j < records.size(); ++j) {
            const int k = records.at(j);
            // The expected time depends on the place in time order, not on the record number.
            // Record 23 has index 19, so it was punched at 10:20 and its time is 20.0.
            const int i = int(std::find(std::begin(order), std::end(order), k) - order);
            QCOMPARE(card.Punches[j].Code, 100 + k);
            QCOMPARE(card.Punches[j].Time, double(i + 1));
            QCOMPARE(card.PunchClocks[j], clockOf(10, i + 1, 0));
        }
        QCOMPARE(card.Punches[records.size()].Code, 0);
    }

    void tCardSearch()
    {
        // The oldest record (found by date: record 4, not record 1) starts the search; records
        // 4..20 lie before the stage start and record 21 is empty, so the search ends there.
        Blocks c = card8(6000123, 4, 0, [](int, int &, int &) {});
        for (int k = 4; k <= 20; ++k)
            dated(c, k, 40 + k, 2025, 12, 31, seconds(9, 0) + k);
        dated(c, 1, 61, 2026, 5, 17, seconds(12, 0));
        dated(c, 2, 62, 2026, 5, 17, seconds(14, 0)); // afternoon
        for (int k : {21, 22, 23, 24, 25, 3}) {
            const int b = k <= 9 ? 0 : 1;
            const int n = k <= 9 ? 0x38 + 8 * (k - 1) : 8 * (k - 10);
            c.put(b, n, 99); // a code, but no time: an empty record
            // The EE bytes cover both the date and the time. The code 99 stays, so a record has to
            // be judged empty by its missing time.
            c.put(b, n + 3, hex("EEEEEEEE"));
        }
        // Records 1 and 2 are after the start, yet the result is 0, because the empty record 21
        // ends the search before the ring comes round to them.
        QCOMPARE(decode(c, 8, 5).PunchCount, 0);

        // With records 21..25 after the start, the ring runs 21..25, 1, 2 (the newest).
        for (int k = 21; k <= 25; ++k)
            dated(c, k, 60 + k, 2026, 5, 17, seconds(11, 0, k));
        const TECardRecord card = decode(c, 8, 5);
        QCOMPARE(card.PunchCount, 7);
        QCOMPARE(card.Punches[0].Code, 81);
        QCOMPARE(card.PunchClocks[0], clockOf(11, 0, 21));
        QCOMPARE(card.Punches[5].Code, 61);
        QCOMPARE(card.Punches[6].Code, 62);
        QCOMPARE(card.PunchClocks[6], clockOf(14, 0, 0));
        QCOMPARE(card.Punches[6].Time, 240.0);
    }

    void contextOfTheStage()
    {
        // The decoding context is read from globals that outlive this test. The stage number goes
        // back to its former value, while the settings go back to their defaults.
        const int stage = CurrentStage;
        CurrentStage = 3;
        EventSettingsBuf.StageTimes[3][1].Hour = 9;
        EventSettingsBuf.StageTimes[3][1].Minute = 45;
        // The order is day, month, year. The three numbers differ, so swapped fields would show.
        EventSettingsBuf.StageDates[3] = TDateRec {17, 5, 2026};
        const TCardDecodeContext c = CurrentCardDecodeContext();
        QCOMPARE(c.ZeroHours, 9);
        QCOMPARE(c.ZeroMinutes, 45);
        QCOMPARE(c.StageYear, 2026);
        QCOMPARE(c.StageMonth, 5);
        QCOMPARE(c.StageDay, 17);
        QCOMPARE(c.CurrentYear, QDate::currentDate().year());
        CurrentStage = stage;
        EventSettingsBuf = TEventSettings();
    }

    void secondsToClock()
    {
        QCOMPARE(SecondsToCardClock(0), clockOf(0, 0, 0));
        QCOMPARE(SecondsToCardClock(seconds(23, 59, 59)), clockOf(23, 59, 59));
        // 61166 is EEEE hex, the mark for no time on a card. This conversion treats it as an
        // ordinary number, so its caller must test for the mark first.
        QCOMPARE(SecondsToCardClock(61166), clockOf(16, 59, 26));
    }

    void boundedReads()
    {
        // Positions beyond the store read as 0, whatever offset a reply claims.
        TCardData data;
        data.DataOffset = 250;
        data.StoreBlock(1, QByteArray(300, '\x01'));
        // A slot holds 256 bytes, and the rest of the 300 are dropped. Card byte 5 is at 250 + 5 =
        // 255, the last one, so byte 6 is already outside.
        QCOMPARE(data.CardByte(1, 5), uint8_t(1));
        QCOMPARE(data.CardByte(1, 6), uint8_t(0));
        // There are eight slots, counted from 1, so both 9 and 0 lie outside the range.
        QCOMPARE(data.CardByte(9, 0), uint8_t(0));
        QCOMPARE(data.At(0, 1), uint8_t(0));
        data.Clear();
        QCOMPARE(data.At(1, 1), uint8_t(0));
        // Clear removes the stored bytes but keeps the offset, so a reader may set it once and
        // still clear between cards.
        QCOMPARE(data.DataOffset, 250);
    }

    void diagnostics()
    {
        QStringList lines;
        const TCardData data = card5(3).data(1);
        TECardRecord card;
        DecodeCardData(data, 5, card, context(), &lines);
        QCOMPARE(lines.size(), 4);
        // The first line shows the raw time of punch 1 and its two bytes: 140 * 256 + 221 = 36061
        // s, which is 10:01:01.
        QCOMPARE(lines.at(0), QStringLiteral("36061 140 221 sekundy"));
        // After the number, code and relative time come the raw seconds, then the same value
        // divided by 100 and by 60: 360.61 and 601.02.
        QCOMPARE(lines.at(1), QStringLiteral("     1   31     1.01 36061  360.61  601.02"));
    }

    // Card images laid out from the published card memory descriptions, not from this
    // program's own tables: each fixture holds its blocks in hex and the values the description
    // gives them ("card", "family", the clocks, the names, one "punch code clock" a punch).
    void publishedCardImages_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"si5-226200", "si6-654321", "si8-2345678", "si9-1234567",
                 "siac-8001234", "pcard-4123456", "tcard-6012345"})
            QTest::newRow(name) << QStringLiteral(TRELKIN_FIXTURES "/cards/%1.card").arg(name);
    }
    void publishedCardImages()
    {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QString> expected;
        QStringList punches;
        TCardData data;
        // The images hold plain card bytes with no reply header before them.
        data.DataOffset = 0;
        int block = -1;
        QByteArray bytes;
        // Stores the block gathered so far. It is called when the next block begins and once after
        // the loop for the last block; before the first block the index is -1 and nothing is
        // stored.
        auto endBlock = [&] {
            if (block >= 0) {
                QCOMPARE(bytes.size(), Block);
                data.StoreBlock(block + 1, bytes);
            }
            bytes.clear();
        };
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            const QString value = line.section(QLatin1Char(' '), 1);
            if (key == QStringLiteral("block")) {
                endBlock();
                block = value.toInt();
            } else if (block >= 0) {
                // Once a block has begun, each line other than a new block line is read as hex.
                // Expected values and punch lines must therefore come before the first block in
                // the file.
                bytes += QByteArray::fromHex(line.toLatin1());
            } else if (key == QStringLiteral("punch")) {
                punches.append(value);
            } else {
                expected[key] = value;
            }
        }
        endBlock();

        const int family = expected.value(QStringLiteral("family")).toInt();
        TECardRecord card;
        card.CardNo = DecodeCardNumber(data, family);
        QCOMPARE(QString::number(card.CardNo), expected.value(QStringLiteral("card")));
        DecodeCardData(data, family, card, context());
        QCOMPARE(CardClockToStr(card.CheckClock), expected.value(QStringLiteral("check")));
        QCOMPARE(CardClockToStr(card.StartClock), expected.value(QStringLiteral("start")));
        QCOMPARE(CardClockToStr(card.FinishClock), expected.value(QStringLiteral("finish")));
        // A key the fixture does not give reads as an empty string, so a name the card lacks can
        // be left out of the file.
        QCOMPARE(card.FirstName, expected.value(QStringLiteral("first")));
        QCOMPARE(card.LastName, expected.value(QStringLiteral("last")));
        QCOMPARE(card.Club, expected.value(QStringLiteral("club")));
        QStringList decoded;
        for (int p = 0; p < card.PunchCount; ++p)
            decoded.append(QString::number(card.Punches[p].Code) + QLatin1Char(' ')
                + CardClockToStr(card.PunchClocks[p]));
        // Comparing whole lists checks the number and order of the punches along with their codes
        // and clocks.
        QCOMPARE(decoded, punches);
    }
};

// No application object is created, so tests here cannot rely on an event loop. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestCardReadout)
#include "tst_cardreadout.moc"
