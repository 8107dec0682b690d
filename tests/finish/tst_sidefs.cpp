/*
 * Checks the decoding of bytes from SI stations and cards: checksums, big-endian numbers, card
 * numbers, control codes, times and clock texts, and at the end a warning to the user. Most
 * expected values are literals worked out by hand. The checksum is also compared with a second,
 * slower calculation made here, so that both would have to be wrong in the same way to agree. Some
 * tests change globals of the program, and these must be put back before the next test runs.
 */
#include "finish/SIDefs.h"

#include "platform/Folders.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Packs hours into the low byte, minutes into the next and seconds into the third, so 07:05:09
// becomes 0x090507. The parts are not limited to clock values, which lets the tests build clocks
// such as 12:60:00.
TCardClock clockOf(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return hours | minutes << 8 | seconds << 16;
}

// The station CRC as a remainder of polynomial division over GF(2) by 0x18005: the data
// followed by 16 zero bits for an even count, by 8 zero bits for an odd one.
uint16_t crcByLongDivision(const QByteArray &data)
{
    if (data.size() < 2) return 0;
    QByteArray message = data;
    // An odd count gets one zero byte, which fills its last 16-bit word; an even count gets a
    // whole zero word. F0 01 4D is thus divided as F0014D00 and leaves 6D0A.
    message.append(data.size() % 2 ? 1 : 2, '\0');
    uint32_t remainder = 0;
    for (char c : message) {
        for (int bit = 7; bit >= 0; --bit) {
            remainder = remainder << 1 | ((uint8_t(c) >> bit) & 1);
            // Bit 16 of the divisor clears bit 16 of the remainder, so the remainder is back
            // within 16 bits before the next shift.
            if (remainder & 0x10000) remainder ^= 0x18005;
        }
    }
    return uint16_t(remainder);
}

} // namespace

// QtTest runs the private slots as tests, but initTestCase, cleanup and the _data slots have
// special roles. A _data slot fills the table for the slot of the same name, which then runs once
// a row. QFETCH finds a column by its variable's name, so the two must stay the same.
class TestSIDefs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so it sees the value the program starts with.
    void initTestCase() { QVERIFY(Use24HourTimes); }
    // Runs after each test function and each data row, failed ones too. The time tests assign
    // Use24HourTimes and do not restore it themselves.
    void cleanup() { ResetSIDefs(); }

    void crcOfShortAndKnownFrames_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("crc");
        QTest::newRow("no bytes") << QByteArray() << 1 << 0 << 0;
        QTest::newRow("one byte") << hex("F0") << 1 << 1 << 0;
        QTest::newRow("two bytes are the word") << hex("F001") << 1 << 2 << 0xF001;
        QTest::newRow("three bytes pad with a zero low byte") << hex("F0014D") << 1 << 3 << 0x6D0A;
        // Positions count from 1, so 2 skips the leading 02. The byte after the body is 6D, yet
        // the result equals that of the row above: an odd count is padded with zero, not with the
        // frame's next byte.
        QTest::newRow("frame body from position 2") << hex("02F0014D6D0A03") << 2 << 3 << 0x6D0A;
        QTest::newRow("negative count") << hex("F001") << 1 << -4 << 0;
    }
    void crcOfShortAndKnownFrames()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, crc);
        QCOMPARE(SICrc(data, start, count), uint16_t(crc));
    }

    void crcMatchesItsFrameTrailer()
    {
        const QByteArray frame = hex("02F0014D6D0A03");
        QCOMPARE(SICrc(frame, 2, 3), GetWordBE(frame, 5));
    }

    void crcEqualsPolynomialRemainder()
    {
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(18);
        // Starts at 3 because the two calculations differ for two bytes: SICrc returns F0 01 as
        // the word F001, while the division would append a zero word and leave 200A.
        for (int length = 3; length <= 140; ++length) {
            QByteArray data(length, '\0');
            for (char &c : data)
                c = char(random.bounded(256));
            QCOMPARE(SICrc(data, 1, length), crcByLongDivision(data));
            // The same bytes inside a longer frame.
            const QByteArray framed = hex("02EF") + data + hex("0000");
            QCOMPARE(SICrc(framed, 3, length), crcByLongDivision(data));
        }
    }

    void readsBeyondTheTextGiveZero()
    {
        const QByteArray data = hex("1234");
        // Position 2 is the last byte, 34, and the missing low byte reads as 0. Position 0 lies
        // before the text, so there the high byte is 0 and the low byte is 12.
        QCOMPARE(GetWordBE(data, 2), uint16_t(0x3400));
        QCOMPARE(GetWordBE(data, 0), uint16_t(0x0012));
        QCOMPARE(GetWordBE(data, 100), uint16_t(0));
        // The 24-bit read skips the byte at the given position and takes the three after it, here
        // 34 and two missing ones.
        QCOMPARE(Get24BitBE(data, 1), 0x340000);
        QCOMPARE(Get24BitBE(data, -5), 0);
        QCOMPARE(SICrc(data, 1, 3), crcByLongDivision(hex("123400")));
        QCOMPARE(
            SICrc(data, 2, 1000), SICrc(QByteArray(1000, '\0').replace(0, 1, hex("34")), 1, 1000));
    }

    void bigEndianHelpers()
    {
        const QByteArray data = hex("12345678EEEEEE");
        QCOMPARE(GetWordBE(data, 1), uint16_t(0x1234));
        QCOMPARE(GetWordBE(data, 3), uint16_t(0x5678));
        QCOMPARE(Get24BitBE(data, 1), 0x345678);
        QCOMPARE(Get24BitBE(data, 4), 15658734);
        QCOMPARE(Get24BitBE(data, 4), SINoTime24);
        QCOMPARE(WordToBytesBE(0x6D0A), hex("6D0A"));
        QCOMPARE(WordToBytesBE(0x00FF), hex("00FF"));
        QCOMPARE(GetWordBE(WordToBytesBE(0xBEEF), 1), uint16_t(0xBEEF));
        // The first of the four bytes does not count, whatever its value.
        QCOMPARE(BytesToInt24(0xFF, 0x12, 0x34, 0x56), 0x123456);
        QCOMPARE(BytesToInt24(0, 0xFF, 0xFF, 0xFF), 0xFFFFFF);
        QCOMPARE(BytesToWord(0xEE, 0xEE), SINoTime16);
        QCOMPARE(BytesToWord(0x01, 0x02), uint16_t(0x0102));
    }

    void card5Number_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("number");
        QTest::newRow("series 0") << 0 << 0x30 << 0x39 << 12345;
        QTest::newRow("series 1") << 1 << 0x30 << 0x39 << 12345;
        // Series 2 to 4 add 100000 each to the low word, 0x3039 = 12345 here, and series 0 and 1
        // add nothing. From series 5 the series is simply the third byte: 5 * 65536 + 1 = 327681.
        QTest::newRow("series 2") << 2 << 0x30 << 0x39 << 212345;
        QTest::newRow("series 3") << 3 << 0x30 << 0x39 << 312345;
        QTest::newRow("series 4") << 4 << 0xFF << 0xFF << 465535;
        QTest::newRow("series 5") << 5 << 0x00 << 0x01 << 327681;
        QTest::newRow("series 255") << 255 << 0xFF << 0xFF << 16777215;
    }
    void card5Number()
    {
        QFETCH(int, series);
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, number);
        QCOMPARE(Card5Number(uint8_t(series), uint8_t(high), uint8_t(low)), number);
    }

    void punchCode_data()
    {
        QTest::addColumn<int>("timeData");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("plain") << 0x00 << 31 << 31;
        QTest::newRow("other bits of time data ignored") << 0x3F << 31 << 31;
        // The two top bits of the time data extend the code to ten bits: 0x40 adds 256 to 0x1F,
        // giving 287. The lower six bits have no effect.
        QTest::newRow("bit 6 is bit 8") << 0x40 << 0x1F << 0x11F;
        QTest::newRow("bit 7 is bit 9") << 0x81 << 0x00 << 0x200;
        QTest::newRow("highest code") << 0xFF << 0xFF << 1023;
    }
    void punchCode()
    {
        QFETCH(int, timeData);
        QFETCH(int, code);
        QFETCH(int, result);
        QCOMPARE(PunchCodeFromBytes(uint8_t(timeData), uint8_t(code)), result);
    }

    void cardTypeBounds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("type");
        // The ranges are tried at their first and last numbers, so a limit moved by one fails a
        // row. Type 0 stands for a number outside them all.
        const struct
        {
            int number, type;
        } cases[] = {
            {INT32_MIN, 0},
            {-1, 0},
            {0, 0},
            {1, 5},
            {499999, 5},
            {500000, 6},
            {999999, 6},
            {1000000, 9},
            {1999999, 9},
            {2000000, 8},
            {2999999, 8},
            {3000000, 0},
            {3999999, 0},
            {4000000, 81},
            {4999999, 81},
            {5000000, 0},
            {5999999, 0},
            {6000000, 91},
            {6999999, 91},
            {7000000, 0},
            {16711679, 0},
            {16711680, 61},
            {16777215, 61},
            {16777216, 0},
            {INT32_MAX, 0},
        };
        for (const auto &c : cases)
            QTest::addRow("%d", c.number) << c.number << c.type;
    }
    void cardTypeBounds()
    {
        QFETCH(int, number);
        QFETCH(int, type);
        QCOMPARE(CardTypeByNumber(number), type);
    }

    void decodeSITime_data()
    {
        QTest::addColumn<bool>("use24");
        QTest::addColumn<int>("td");
        QTest::addColumn<int>("th");
        QTest::addColumn<int>("tl");
        QTest::addColumn<int>("seconds");
        QTest::newRow("no time, 24 h") << true << 0xEE << 0xEE << 0xEE << 0xEEEEEE;
        QTest::newRow("no time, 12 h") << false << 0xEE << 0xEE << 0xEE << 0xEEEEEE;
        // Bit 0 of the time data adds 12 hours in 24-hour mode only: 0x0E10 is 3600, and 3600 +
        // 43200 = 46800.
        QTest::newRow("afternoon, 24 h") << true << 0x01 << 0x0E << 0x10 << 46800;
        QTest::newRow("afternoon, 12 h") << false << 0x01 << 0x0E << 0x10 << 3600;
        QTest::newRow("morning, 24 h") << true << 0x00 << 0x0E << 0x10 << 3600;
        QTest::newRow("only bit 0 of time data") << true << 0xC1 << 0xA8 << 0xBF << 86399;
        // Only three EE bytes together mean no time. Here bit 0 of EE is clear, so the word EEEF
        // comes back unchanged, although it is more than 12 hours.
        QTest::newRow("two marker bytes are a time") << true << 0xEE << 0xEE << 0xEF << 0xEEEF;
    }
    void decodeSITime()
    {
        QFETCH(bool, use24);
        QFETCH(int, td);
        QFETCH(int, th);
        QFETCH(int, tl);
        QFETCH(int, seconds);
        Use24HourTimes = use24;
        QCOMPARE(DecodeSITime(uint8_t(td), uint8_t(th), uint8_t(tl)), seconds);
    }

    void decodeSIDatedTime_data()
    {
        QTest::addColumn<bool>("use24");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("afternoon");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("yearRead");
        QTest::newRow("afternoon, 24 h") << true << 9 << 12 << 31 << true << 46800 << 9;
        QTest::newRow("afternoon, 12 h") << false << 9 << 12 << 31 << true << 3600 << 9;
        QTest::newRow("morning") << true << 0 << 1 << 1 << false << 3600 << 0;
        // 25 is binary 11001, and its low four bits are 9.
        QTest::newRow("year kept in 4 bits") << true << 25 << 6 << 15 << false << 3600 << 9;
    }
    void decodeSIDatedTime()
    {
        QFETCH(bool, use24);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, afternoon);
        QFETCH(int, seconds);
        QFETCH(int, yearRead);
        Use24HourTimes = use24;
        // The afternoon flag is bit 0, the day starts at bit 1, the month at bit 6 and the year at
        // bit 10. For year 9, 31 December, afternoon, this gives 0x273F.
        const int date = year << 10 | month << 6 | day << 1 | int(afternoon);
        uint16_t y = 0, m = 0, d = 0;
        QCOMPARE(
            DecodeSIDatedTime(uint8_t(date >> 8), uint8_t(date), 0x0E, 0x10, y, m, d), seconds);
        QCOMPARE(int(y), yearRead);
        QCOMPARE(int(m), month);
        QCOMPARE(int(d), day);
    }

    void datedNoTimeLeavesTheDate()
    {
        uint16_t y = 77, m = 78, d = 79;
        // EE EE in the date bytes is enough for no time, even with a valid time word after it. The
        // date variables keep their old values, so a caller must look at the result before using
        // them.
        QCOMPARE(DecodeSIDatedTime(0xEE, 0xEE, 0x0E, 0x10, y, m, d), SINoTime24);
        QCOMPARE(y, uint16_t(77));
        QCOMPARE(m, uint16_t(78));
        QCOMPARE(d, uint16_t(79));
    }

    void cardClockText_data()
    {
        QTest::addColumn<uint>("clock");
        QTest::addColumn<QString>("text");
        QTest::newRow("no clock") << uint(NoCardClock) << "No_Time ";
        QTest::newRow("leading zeros") << uint(clockOf(7, 5, 9)) << "07:05:09";
        QTest::newRow("midnight") << uint(clockOf(0, 0, 0)) << "00:00:00";
        // Hours are limited by their two digits, not by the day: 99 is still written, 100 is not.
        QTest::newRow("past 23 hours") << uint(clockOf(99, 59, 59)) << "99:59:59";
        QTest::newRow("hours 100") << uint(clockOf(100, 0, 0)) << "No_Time ";
        QTest::newRow("minutes 60") << uint(clockOf(12, 60, 0)) << "No_Time ";
        QTest::newRow("seconds 60") << uint(clockOf(12, 0, 60)) << "No_Time ";
        QTest::newRow("seconds 99 with a time") << uint(clockOf(12, 30, 99)) << "No_Time ";
    }
    void cardClockText()
    {
        QFETCH(uint, clock);
        QFETCH(QString, text);
        QCOMPARE(CardClockToStr(clock), text);
    }

    void cardClockTextIsAlwaysEightCharacters()
    {
        // A selection around the limits 59 and 99 keeps this to 256 * 256 * 7 conversions, while
        // hours and minutes take every byte value.
        const uint32_t seconds[] = {0, 9, 59, 60, 98, 99, 255};
        for (uint32_t h = 0; h < 256; ++h)
            for (uint32_t m = 0; m < 256; ++m)
                for (uint32_t s : seconds)
                    if (CardClockToStr(clockOf(h, m, s)).size() != 8)
                        QFAIL(qPrintable(QString("h %1 m %2 s %3").arg(h).arg(m).arg(s)));
    }

    void newCardsNeedNewFirmware()
    {
        QTemporaryDir settings;
        // The global must not outlive the temporary folder, which is deleted on return; it is
        // cleared at the end for that reason.
        SettingsFolder = settings.path();
        ScriptedDialogs ui;
        QVERIFY(WarnCardNeedsNewFirmware(999999));
        QVERIFY(ui.notices.isEmpty());
        // One answer for each notice, in order: the first leaves the warning on, the second
        // silences it. The calls below depend on this order. Card 999999 above used no answer,
        // being the last number without a notice.
        ui.noticeTicks = {false, true};
        QVERIFY(WarnCardNeedsNewFirmware(1000000));
        QVERIFY(WarnCardNeedsNewFirmware(4294967295u));
        QVERIFY(WarnCardNeedsNewFirmware(2000000)); // silenced by the tick before
        QCOMPARE(ui.notices,
            QStringList({"SI-card 1000000 requires new SI stations firmware 5",
                "SI-card 4294967295 requires new SI stations firmware 5"}));
        QVERIFY(ui.boxes.isEmpty());
        SettingsFolder.clear();
    }
};

QTEST_APPLESS_MAIN(TestSIDefs)
#include "tst_sidefs.moc"
