/*
 * Turns raw SPORTident bytes into numbers, times and text, and holds the one setting that changes
 * how times are read. The routines over byte arrays go through byteAt, which gives 0 outside the
 * data, so short input needs no checks of its own. DecodeSITime and DecodeSIDatedTime look at
 * Use24HourTimes on each call, so the settings must be loaded before the first time is decoded.
 */
#include "finish/SIDefs.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/FormatS.h"
#include "platform/MyIniFile.h"

bool Use24HourTimes = true;

void ResetSIDefs()
{
    Use24HourTimes = true;
}

namespace {

// Not written back: the user sets it in the file for special set-ups.
void loadSIDefs(const TMyIniFile &ini)
{
    Use24HourTimes
        = ini.ReadBool(QStringLiteral("SPORTident"), QStringLiteral("Use24HourTimes"), true);
}

// Initialising this constant registers the loader and its reset. Nothing reads the constant
// itself, but removing it would drop the registration.
[[maybe_unused]] const bool optionsAdded = AddProgramOptionsReader(&loadSIDefs, &ResetSIDefs);

} // namespace

namespace {

// Byte at a 0-based index; 0 outside the text.
uint16_t byteAt(const QByteArray &data, qsizetype index)
{
    if (index < 0 || index >= data.size()) return 0;
    return uint8_t(data.at(index));
}

} // namespace

uint16_t SICrc(const QByteArray &data, int start, int count)
{
    if (count < 2) return 0;
    qsizetype pos = qsizetype(start) - 1;
    uint16_t crc = uint16_t(byteAt(data, pos) << 8 | byteAt(data, pos + 1));
    pos += 2;
    if (count == 2) return crc;

    // The first word already sits in the register, so count / 2 passes cover the remaining words
    // and one closing word. With 5 bytes, pass 2 takes bytes 3 and 4 and pass 1 takes byte 5 as a
    // high byte; with 4 bytes, pass 1 takes zeros.
    for (int pass = count / 2; pass > 0; --pass) {
        uint16_t word;
        if (pass > 1) {
            word = uint16_t(byteAt(data, pos) << 8 | byteAt(data, pos + 1));
            pos += 2;
        } else {
            // The last pass carries the odd byte, or a zero word for an even count.
            word = (count % 2) ? uint16_t(byteAt(data, pos) << 8) : 0;
        }
        for (int bit = 0; bit < 16; ++bit) {
            // The top bit must be read before the shift drops it, as it decides whether the
            // polynomial is applied.
            const bool carry = crc & 0x8000;
            crc = uint16_t(crc << 1);
            if (word & 0x8000) ++crc;
            if (carry) crc ^= 0x8005;
            word = uint16_t(word << 1);
        }
    }
    return crc;
}

uint16_t GetWordBE(const QByteArray &data, int p)
{
    return uint16_t(byteAt(data, qsizetype(p) - 1) << 8 | byteAt(data, p));
}

int32_t Get24BitBE(const QByteArray &data, int n)
{
    return int32_t(byteAt(data, n)) << 16 | int32_t(byteAt(data, qsizetype(n) + 1)) << 8
        | byteAt(data, qsizetype(n) + 2);
}

QByteArray WordToBytesBE(uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value >> 8);
    bytes[1] = char(value & 0xFF);
    return bytes;
}

int32_t BytesToInt24(uint8_t, uint8_t b2, uint8_t b1, uint8_t b0)
{
    return int32_t(b2) << 16 | int32_t(b1) << 8 | b0;
}

uint16_t BytesToWord(uint8_t high, uint8_t low)
{
    return uint16_t(high << 8 | low);
}

int32_t Card5Number(uint8_t series, uint8_t high, uint8_t low)
{
    int32_t n = BytesToWord(high, low);
    // Series from 5 count in steps of 65536, series 2 to 4 in steps of 100000, and 0 and 1 add
    // nothing. Series 3 with low part 12345 gives 312345; series 7 with 41248 gives 500000.
    if (series >= 5)
        n += int32_t(series) * 65536;
    else if (series >= 2)
        n += int32_t(series) * 100000;
    return n;
}

int32_t PunchCodeFromBytes(uint8_t timeData, uint8_t code)
{
    return int32_t(timeData & 0xC0) << 2 | code;
}

TSICardType CardTypeByNumber(int32_t cardNo)
{
    struct Range
    {
        int32_t low, high;
        TSICardType type;
    };
    static constexpr Range ranges[] = {
        {1, 499999, 5},
        {500000, 999999, 6},
        {1000000, 1999999, 9},
        {2000000, 2999999, 8},
        {4000000, 4999999, 81},
        {6000000, 6999999, 91},
        {0xFF0000, 0xFFFFFF, 61},
    };
    for (const Range &r : ranges)
        if (cardNo >= r.low && cardNo <= r.high) return r.type;
    return 0;
}

int32_t DecodeSITime(uint8_t timeData, uint8_t timeHigh, uint8_t timeLow)
{
    // Must come before the conversion: the word EEEE would otherwise pass as 61166 seconds, that
    // is 16:59:26.
    if (timeData == 0xEE && timeHigh == 0xEE && timeLow == 0xEE) return SINoTime24;
    int32_t t = BytesToWord(timeHigh, timeLow);
    if (Use24HourTimes && (timeData & 1)) t += 43200;
    return t;
}

int32_t DecodeSIDatedTime(
    uint8_t d1, uint8_t d2, uint8_t t1, uint8_t t2, uint16_t &year, uint16_t &month, uint16_t &day)
{
    if (d1 == 0xEE && d2 == 0xEE) return SINoTime24;
    // The month straddles both bytes, and the lowest bit of d2 is the afternoon mark. Bytes 25 59
    // (hexadecimal) give year 9, month 5, day 12, afternoon.
    year = (d1 >> 2) & 15;
    month = (BytesToWord(d1, d2) >> 6) & 15;
    day = (d2 >> 1) & 31;
    int32_t t = BytesToWord(t1, t2);
    if (Use24HourTimes && (d2 & 1)) t += 43200;
    return t;
}

QString CardClockToStr(TCardClock clock)
{
    const uint32_t hours = clock & 0xFF;
    const uint32_t minutes = (clock >> 8) & 0xFF;
    const uint32_t seconds = (clock >> 16) & 0xFF;
    if (seconds == 99 || hours > 99 || minutes > 59 || seconds > 59)
        return QStringLiteral("No_Time ");
    auto two = [](uint32_t v) { return QString::number(v).rightJustified(2, u'0'); };
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

bool WarnCardNeedsNewFirmware(uint32_t cardNo)
{
    if (cardNo >= 1000000) {
        const QString message
            = FormatS(LangText("SI-průkaz %s vyžaduje verzi %s firmware SI jednotek",
                          "SI-card %s requires new SI stations firmware %s"),
                {QString::number(cardNo), QStringLiteral("5")});
        ShowInformDlg(message, QStringLiteral("SICard1000000"));
    }
    return true;
}
