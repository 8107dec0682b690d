/*
 * Checks how a receive buffer is searched for a card-inserted frame, in the legacy or the extended
 * protocol, and how bytes that yield no card are classed as to be kept, as a removed card or as
 * stray. Two helpers build extended frames with a valid CRC, and the rows then cut, damage or join
 * them. Much turns on the bytes 02 66, which announce a legacy card 6 on their own but are mere
 * data inside a valid extended frame. The last slot feeds random buffers to both functions.
 */
#include "finish/SIDefs.h"
#include "finish/StationFrames.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

namespace {

QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so a blank inside the text is harmless.
    return QByteArray::fromHex(text);
}

// STX, command, length 6, station 00 01, the card number's four bytes, CRC, ETX.
QByteArray extendedInserted(uint8_t command, uint32_t cardNo)
{
    QByteArray frame = hex("02");
    frame += char(command);
    frame += hex("060001");
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += char((cardNo >> shift) & 0xFF);
    // SICrc counts its start from 1: position 2 skips the STX, and 8 bytes run from the command to
    // the end of the card number. The CRC then stands at indexes 9 and 10 and the ETX at 11.
    frame += WordToBytesBE(SICrc(frame, 2, 8));
    frame += hex("03");
    return frame;
}

// A radio punch: STX D3 0D, code, card number, time, memory address, CRC, ETX.
QByteArray punchFrame(uint32_t cardNo)
{
    QByteArray body = hex("D30D001F");
    for (int shift = 24; shift >= 0; shift -= 8)
        body += char((cardNo >> shift) & 0xFF);
    body += hex("01A8C000000000");
    // The body has no STX yet, so the CRC starts at position 1 here. The length byte 0D covers the
    // 13 bytes after it: 2 for the code, 4 for the card number and the last 7.
    return hex("02") + body + WordToBytesBE(SICrc(body, 1, int(body.size()))) + hex("03");
}

} // namespace

class TestStationFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Protocol 4 is the legacy one, 5 the extended one and 0 none. Legacy frames are reported with
    // card number 0.
    void cardInserted_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("cardNo");
        const QByteArray fi = hex("02464903");
        const QByteArray card6 = extendedInserted(0xE6, 500000);
        QTest::newRow("legacy card 5") << fi << 5 << 4 << 0;
        QTest::newRow("legacy card 5 after other bytes") << hex("FF0203") + fi << 5 << 4 << 0;
        QTest::newRow("FI not at the end") << fi + hex("FF") << 0 << 0 << 0;
        QTest::newRow("legacy card 6") << hex("0266FF") + hex("FF") << 6 << 4 << 0;
        QTest::newRow("STX f beats FI") << hex("02660000") + fi << 6 << 4 << 0;
        QTest::newRow("FI beats an extended frame") << card6 + fi << 5 << 4 << 0;
        QTest::newRow("fewer than 4 bytes") << hex("0266") << 0 << 0 << 0;
        QTest::newRow("extended card 6") << card6 << 6 << 5 << 500000;
        QTest::newRow("extended card 6 behind noise") << hex("AABB") + card6 << 6 << 5 << 500000;
        // The ETX is not waited for: a frame counts once its CRC is complete and right.
        QTest::newRow("without its ETX yet") << card6.chopped(1) << 6 << 5 << 500000;
        QTest::newRow("extended card 5") << extendedInserted(0xE5, 312345) << 5 << 5 << 312345;
        QTest::newRow("extended card 8 family")
            << extendedInserted(0xE8, 2001234) << 8 << 5 << 2001234;
        QTest::newRow("top byte of the number is dropped")
            << extendedInserted(0xE8, 0x01123456) << 8 << 5 << 0x123456;
        QTest::newRow("E5 before E6 whatever the order")
            << card6 + extendedInserted(0xE5, 12345) << 5 << 5 << 12345;
        // Index 5 is the top byte of the card number, so the CRC of the E5 frame no longer matches
        // and the search goes on to E6.
        QTest::newRow("a bad E5 leaves E6")
            << extendedInserted(0xE5, 12345).replace(5, 1, "\x77") + card6 << 6 << 5 << 500000;
        // The first E6 has zeros in place of its CRC and fails; the intact frame behind it is not
        // tried.
        QTest::newRow("only the first E6 counts")
            << card6.left(9) + hex("0000") + card6 << 0 << 0 << 0;
        QTest::newRow("incomplete frame") << card6.left(10) << 0 << 0 << 0;
        QTest::newRow("card removed") << hex("02E7060001000007A120") << 0 << 0 << 0;

        // Bytes 02 66 inside an extended frame are its data, never a legacy card 6.
        const QByteArray card7996006 = extendedInserted(0xE8, 7996006);
        QVERIFY(card7996006.contains(hex("0266")));
        QTest::newRow("card number holding 02 66") << card7996006 << 8 << 5 << 7996006;
        // A card 5 of series 2 is announced as 00 02 66 58.
        const QByteArray card226200 = extendedInserted(0xE5, 0x00026658);
        QTest::newRow("card-5 series holding 02 66") << card226200 << 5 << 5 << 0x026658;
        QTest::newRow("radio punch holding 02 66") << punchFrame(0x7A0266) << 0 << 0 << 0;
        QTest::newRow("frame still arriving holding 02 66") << card7996006.left(9) << 0 << 0 << 0;
        QTest::newRow("legacy FI after a radio punch") << punchFrame(0x7A0266) + fi << 5 << 4 << 0;
        // The card-removed frame has a valid CRC and is stepped over as a whole; the 02 66 behind
        // it is a real announcement.
        QTest::newRow("legacy f after a card-removed frame") << hex("02E7060001000007A120")
                + WordToBytesBE(SICrc(hex("E7060001000007A120"), 1, 8)) + hex("03")
                + hex("0266FF") << 6 << 4 << 0;
        // With one CRC bit changed the frame no longer shields its contents, and the 02 66 in the
        // card number is taken for a legacy card 6.
        QByteArray badCrc = card7996006;
        badCrc[9] = char(badCrc.at(9) ^ 1);
        QTest::newRow("a frame whose CRC fails is no frame") << badCrc << 6 << 4 << 0;
    }
    void cardInserted()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, family);
        QFETCH(int, protocol);
        QFETCH(int, cardNo);
        const TCardInsertedFrame found = FindCardInsertedFrame(buffer);
        QCOMPARE(found.CardFamily, family);
        QCOMPARE(int(found.Protocol), protocol);
        QCOMPARE(found.CardNo, cardNo);
    }

    void crcDecidesAnExtendedFrame()
    {
        const QByteArray frame = hex("02E606000100 07A120");
        QCOMPARE(frame.size(), 9);
        const QByteArray good = frame + WordToBytesBE(SICrc(frame, 2, 8)) + hex("03");
        QCOMPARE(FindCardInsertedFrame(good).CardNo, 500000);
        // Indexes 9 and 10 are the two CRC bytes; one wrong bit in either must reject the frame.
        for (int at : {9, 10}) {
            QByteArray changed = good;
            changed[at] = char(changed[at] ^ 0x01);
            QCOMPARE(FindCardInsertedFrame(changed).CardFamily, 0);
        }
        // Every changed byte of command, length or data fails the CRC too.
        for (int at = 1; at < 9; ++at) {
            QByteArray changed = good;
            changed[at] = char(changed[at] ^ 0x10);
            const TCardInsertedFrame found = FindCardInsertedFrame(changed);
            // A legacy match is let through, since only an extended one would mean that the
            // damaged frame had passed its CRC.
            QVERIFY2(found.CardFamily == 0 || found.Protocol == spLegacy,
                qPrintable(QString::number(at)));
        }
    }

    void leftover_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("leftover");
        const int keep = int(TLeftover::Keep);
        const int removed = int(TLeftover::CardRemoved);
        const int stray = int(TLeftover::Stray);
        QTest::newRow("empty") << QByteArray() << keep;
        // Fewer than 10 bytes may still grow into a frame and are kept; from 10 on they count as
        // stray unless another rule applies.
        QTest::newRow("9 bytes wait") << QByteArray(9, '\x55') << keep;
        QTest::newRow("10 stray bytes") << QByteArray(10, '\x55') << stray;
        // The legacy card-removed frame is looked for at the end of the buffer, whatever stands
        // before it, and the extended one at the start.
        QTest::newRow("legacy removed") << hex("02464F03") << removed;
        QTest::newRow("legacy removed after noise")
            << QByteArray(20, 'x') + hex("02464F03") << removed;
        QTest::newRow("FO not at the end") << hex("02464F0300") << keep;
        QTest::newRow("extended removed") << hex("02E706") << removed;
        QTest::newRow("extended removed with its data")
            << hex("02E7060001000007A120ABCD03") << removed;
        QTest::newRow("extended removed not at the start") << hex("0002E706") << keep;
        // Index 9 is the first CRC byte. With it overwritten the 12 bytes no longer form a frame
        // and are past the waiting limit.
        QTest::newRow("an unread frame goes after 10 bytes")
            << extendedInserted(0xE6, 500000).replace(9, 1, QByteArray(1, 0)) << stray;
        // As long as the frame above, but intact, so it is kept for the next search.
        QTest::newRow("a card put back is read at the next tick")
            << extendedInserted(0xE8, 7996006) << keep;
        // Twelve bytes in all, yet the last four begin a card-inserted frame, and dropping them
        // would lose the card.
        QTest::newRow("a card-inserted frame still arriving")
            << QByteArray(8, 'x') + extendedInserted(0xE8, 7996006).left(4) << keep;
        QTest::newRow("a radio punch is no card") << punchFrame(0x7A0266) << stray;
    }
    void leftover()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, leftover);
        QCOMPARE(int(ClassifyLeftover(buffer)), leftover);
    }

    void randomBuffersAreSafe()
    {
        // The fixed seed gives the same buffers on each run, so a failure can be repeated.
        QRandomGenerator random(19);
        for (int round = 0; round < 20000; ++round) {
            QByteArray buffer(int(random.bounded(40)), '\0');
            // About a quarter of the bytes are made STX, as evenly spread bytes would seldom start
            // a frame.
            for (char &c : buffer)
                c = char(random.bounded(4) == 0 ? 0x02 : random.bounded(256));
            const TCardInsertedFrame found = FindCardInsertedFrame(buffer);
            // Three bytes is the upper limit because the top byte of the number is dropped.
            QVERIFY(found.CardNo >= 0 && found.CardNo <= 0xFFFFFF);
            QVERIFY(found.CardFamily == 0 || found.Protocol != spNone);
            // The result is not checked; the call only has to return for buffers of 0 to 39 bytes.
            ClassifyLeftover(buffer);
        }
    }
};

QTEST_APPLESS_MAIN(TestStationFrames)
#include "tst_stationframes.moc"
