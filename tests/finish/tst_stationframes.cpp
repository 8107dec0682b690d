#include "finish/SIDefs.h"
#include "finish/StationFrames.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

namespace {

QByteArray hex(const char *text)
{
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
    frame += WordToBytesBE(SICrc(frame, 2, 8));
    frame += hex("03");
    return frame;
}

} // namespace

class TestStationFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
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
        QTest::newRow("without its ETX yet") << card6.chopped(1) << 6 << 5 << 500000;
        QTest::newRow("extended card 5") << extendedInserted(0xE5, 312345) << 5 << 5 << 312345;
        QTest::newRow("extended card 8 family")
            << extendedInserted(0xE8, 2001234) << 8 << 5 << 2001234;
        QTest::newRow("top byte of the number is dropped")
            << extendedInserted(0xE8, 0x01123456) << 8 << 5 << 0x123456;
        QTest::newRow("E5 before E6 whatever the order")
            << card6 + extendedInserted(0xE5, 12345) << 5 << 5 << 12345;
        QTest::newRow("a bad E5 leaves E6")
            << extendedInserted(0xE5, 12345).replace(5, 1, "\x77") + card6 << 6 << 5 << 500000;
        QTest::newRow("only the first E6 counts")
            << card6.left(9) + hex("0000") + card6 << 0 << 0 << 0;
        QTest::newRow("incomplete frame") << card6.left(10) << 0 << 0 << 0;
        QTest::newRow("card removed") << hex("02E7060001000007A120") << 0 << 0 << 0;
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
        QTest::newRow("9 bytes wait") << QByteArray(9, '\x55') << keep;
        QTest::newRow("10 stray bytes") << QByteArray(10, '\x55') << stray;
        QTest::newRow("legacy removed") << hex("02464F03") << removed;
        QTest::newRow("legacy removed after noise")
            << QByteArray(20, 'x') + hex("02464F03") << removed;
        QTest::newRow("FO not at the end") << hex("02464F0300") << keep;
        QTest::newRow("extended removed") << hex("02E706") << removed;
        QTest::newRow("extended removed with its data")
            << hex("02E7060001000007A120ABCD03") << removed;
        QTest::newRow("extended removed not at the start") << hex("0002E706") << keep;
        QTest::newRow("an unread frame goes after 10 bytes")
            << extendedInserted(0xE6, 500000).replace(9, 1, QByteArray(1, 0)) << stray;
    }
    void leftover()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, leftover);
        QCOMPARE(int(ClassifyLeftover(buffer)), leftover);
    }

    void randomBuffersAreSafe()
    {
        QRandomGenerator random(19);
        for (int round = 0; round < 20000; ++round) {
            QByteArray buffer(int(random.bounded(40)), '\0');
            for (char &c : buffer)
                c = char(random.bounded(4) == 0 ? 0x02 : random.bounded(256));
            const TCardInsertedFrame found = FindCardInsertedFrame(buffer);
            QVERIFY(found.CardNo >= 0 && found.CardNo <= 0xFFFFFF);
            QVERIFY(found.CardFamily == 0 || found.Protocol != spNone);
            ClassifyLeftover(buffer);
        }
    }
};

QTEST_APPLESS_MAIN(TestStationFrames)
#include "tst_stationframes.moc"
