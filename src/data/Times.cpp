/*
 * Converts, calculates and prints times in three forms: TPackedTime with separate minutes, seconds
 * and hundredths; TMinSec, a double whose digits read minutes.sshh, so 12.3045 is 12 min 30.45 s;
 * and whole hundredths of a second. Sums and differences go through hundredths, because the digits
 * of a TMinSec do not carry at 60. The minutes can also hold NoTime or a result status, which many
 * of the text functions test for before they format.
 */
#include "data/Times.h"

#include "common/SubUtil.h"

#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace RecordCodec;

bool RoundTenths = false;

namespace {

constexpr int64_t kPerMinute = 6000; // hundredths
constexpr double kGuard = 0.000003; // keeps 1.2999999 from losing a second
// Hundredths are held within this, so a sum or difference of two never leaves 64 bits.
constexpr int64_t kMaxHundredths = int64_t(1) << 61;
// Minutes beyond this would leave 64 bits once counted in hundredths or in the packed parts.
constexpr double kMaxMinutes = double(kMaxHundredths / kPerMinute);

int64_t toInt64(double x)
{
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled first; the limit lies just under 2^63.
    if (std::isnan(x)) return 0;
    constexpr double limit = 9.2e18;
    if (x >= limit) return std::numeric_limits<int64_t>::max();
    if (x <= -limit) return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

// The tenths digit written after a "," (12.34,5); only the first character counts, so a
// longer tail cannot push the hundredths past 99.
int tenthsAfterComma(const QString &text, qsizetype comma)
{
    if (comma < 0 || comma + 1 >= text.size()) return 0;
    const QChar c = text.at(comma + 1);
    return c.isDigit() ? c.digitValue() : 0;
}

int secondsOf(const TPackedTime &t)
{
    const int b = uint8_t(t.Seconds);
    // Bytes 0 to 60 are taken as they are and higher ones as negative: 226 is -30 seconds.
    return b >= 61 ? b - 256 : b;
}

int hundredthsOf(const TPackedTime &t)
{
    const int b = uint8_t(t.Hundredths);
    // The limit is 100 and not 99 because splitMinSec can produce 100 hundredths.
    return b >= 101 ? b - 256 : b;
}

// minutes.seconds with the hundredths left out, as a signed value.
double wholeSecondsValue(const TPackedTime &t)
{
    const double v = double(std::abs(int(t.Minutes)) * 100 + secondsOf(t)) / 100.0;
    return t.Minutes < 0 ? -v : v;
}

// The parts come in non-negative. The sign goes on the minutes if there are any, else on the
// seconds and hundredths: -5.30 is stored as -5 and 30, but -0.30 as 0 and -30. The readers of the
// packed form rely on this rule.
TPackedTime signedPacked(bool negative, int64_t minutes, int64_t seconds, int64_t hundredths)
{
    TPackedTime t;
    if (negative && minutes != 0) {
        t.Minutes = int16_t(-minutes);
    } else {
        t.Minutes = int16_t(minutes);
        if (negative) {
            seconds = -seconds;
            hundredths = -hundredths;
        }
    }
    t.Seconds = int8_t(seconds);
    t.Hundredths = int8_t(hundredths);
    return t;
}

struct Split
{
    int64_t minutes;
    int64_t seconds;
    int64_t hundredths;
};

// The parts of a non-negative TMinSec as the packed form takes them.
Split splitMinSec(double a)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too.
    if (!(a <= kMaxMinutes)) a = std::isnan(a) ? 0 : kMaxMinutes;
    Split s;
    s.minutes = Trunc(a);
    // 12.3045 gives 1230 - 1200 = 30 seconds, and below 3045 - 3000 = 45 hundredths. The guard
    // lifts only values within 0.000003 of the next second: 12.29998 stays at 29 seconds and gets
    // 100 hundredths.
    s.seconds = Trunc((a + kGuard) * 100) - s.minutes * 100;
    // The hundredths field is 8 bits wide.
    s.hundredths = int8_t(uint8_t(Round(Frac(a) * 10000) - s.seconds * 100));
    return s;
}

// The parts of "m:ss" and "h:mm:ss": whole minutes and the seconds rounded from the hundredths with
// halves to even; 60 seconds carry into the minutes.
void minutesAndRoundedSeconds(TMinSec x, int64_t &minutes, int64_t &seconds)
{
    // For 12.5960 this is 77960, so 12 minutes and 59.6 seconds, which round to 60 and carry to
    // 13:00. A negative time gives two negative parts, hence the second branch.
    const int64_t n = MinSecToHundredths(x);
    minutes = n / kPerMinute;
    seconds = Round(double(n % kPerMinute) / 100.0);
    if (seconds >= 60) {
        ++minutes;
        seconds -= 60;
    } else if (seconds <= -60) {
        --minutes;
        seconds += 60;
    }
}

} // namespace

int64_t Trunc(double x)
{
    return toInt64(std::trunc(x));
}

double Frac(double x)
{
    return x - std::trunc(x);
}

int64_t Round(double x)
{
    const double low = std::floor(x);
    const double diff = x - low;
    double r = low;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Starting from the floor makes
    // this hold below zero too, where -2.5 gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(low, 2.0) != 0.0)) r = low + 1.0;
    return toInt64(r);
}

void writePackedTime(Bytes rec, size_t at, const TPackedTime &time)
{
    writeI16(rec, at, time.Minutes);
    writeI8(rec, at + 2, time.Seconds);
    writeI8(rec, at + 3, time.Hundredths);
}

TMinSec PackedToMinSec(const TPackedTime &time)
{
    // Counts in ten-thousandths: 12, 30 and 45 make 123045, so 12.3045. With zero minutes the sign
    // comes from the negative seconds and hundredths in the sum.
    const int64_t units
        = int64_t(std::abs(int(time.Minutes))) * 10000 + secondsOf(time) * 100 + hundredthsOf(time);
    const double v = double(units) / 10000.0;
    return time.Minutes < 0 ? -v : v;
}

TPackedTime MinSecToPacked(TMinSec x)
{
    const Split s = splitMinSec(std::fabs(x));
    return signedPacked(x < 0, s.minutes, s.seconds, s.hundredths);
}

int64_t MinSecToHundredths(TMinSec x)
{
    if (std::isnan(x)) return 0;
    if (x >= kMaxMinutes) return kMaxHundredths;
    if (x <= -kMaxMinutes) return -kMaxHundredths;
    // 12.3045 gives 72000 + 3045 = 75045. Seconds past 59 are accepted: 1.75 gives 13500, which
    // HundredthsToMinSec turns into 2.15.
    return Trunc(x) * kPerMinute + Round(Frac(x) * 10000);
}

TMinSec HundredthsToMinSec(int64_t n)
{
    // A sum of two held times at most; more would leave 64 bits in the packed form below.
    n = std::clamp(n, -2 * kMaxHundredths, 2 * kMaxHundredths);
    // Division and remainder both cut towards zero, so the two parts share the sign of n and can
    // be put together without a case for negative times.
    const int64_t minutes = n / kPerMinute;
    const int64_t rest = n % kPerMinute;
    return double(minutes * 10000 + (rest / 100) * 100 + rest % 100) / 10000.0;
}

TMinSec AddMinSec(TMinSec a, TMinSec b)
{
    // 12.45 and 0.30 are 76500 + 3000 = 79500 hundredths, so 13.15, where adding the doubles would
    // give 12.75.
    return HundredthsToMinSec(MinSecToHundredths(a) + MinSecToHundredths(b));
}

TMinSec SubMinSec(TMinSec a, TMinSec b)
{
    return HundredthsToMinSec(MinSecToHundredths(a) - MinSecToHundredths(b));
}

double MinSecToMinutes(TMinSec x)
{
    // Through whole hundredths: cutting the binary fraction would lose a hundredth (12.3045).
    return double(MinSecToHundredths(x)) / double(kPerMinute);
}

TMinSec MinutesToMinSec(double minutes)
{
    int64_t m = Trunc(minutes);
    const double f = Frac(minutes);
    // Seconds come in two steps, first from whole hundredths of a minute, then from what these
    // left over. 12.996 gives 99 hundredths, so 59 seconds, and a remainder of 0.76 that rounds to
    // 1; the 60 seconds then carry to 13.00. The result has no hundredths of a second.
    const int64_t c = Trunc(f * 100);
    const int64_t s1 = Round(double(c) * 60 / 100);
    const int64_t s2 = Round((f - double(s1) / 60) * 60);
    int64_t s = s1 + s2;
    if (s >= 60) {
        ++m;
        s -= 60;
    } else if (s <= -60) {
        --m;
        s += 60;
    }
    return double(m * 100 + s) / 100.0;
}

bool SecondsFitMinute(TMinSec x)
{
    // 12.45 passes and 12.75 does not; the sign and the size of the minutes play no part.
    return splitMinSec(std::fabs(x)).seconds < 60;
}

TMinSec StripTimeOffset(TMinSec x)
{
    // Values from this status code upwards keep their minutes, since taking off an offset would
    // destroy the code. Below it, whole multiples of 2000 minutes are removed: 4012.30 becomes
    // 12.30.
    if (x >= double(rsWrongPunch)) return x;
    const int64_t offset = Trunc(x / 2000) * 2000;
    return HundredthsToMinSec(MinSecToHundredths(x) - offset * kPerMinute);
}

QString minSecToFixed(TMinSec x, int width)
{
    const int64_t n = MinSecToHundredths(x);
    // Rounds the magnitude with halves upwards: 12.5950 is 77950 hundredths, so 780 seconds and
    // 13.00. The "m:ss" texts round halves to even instead, so 12.3050 prints as 12.31 here but as
    // 12:30 there.
    const int64_t seconds = (std::llabs(n) + 50) / 100;
    const double v = double((seconds / 60) * 100 + seconds % 60) / 100.0;
    // Without the test on the seconds, a small negative time that rounds to zero would be passed
    // on as negative zero.
    return RealToStrF(width, 2, n < 0 && seconds > 0 ? -v : v);
}

QString PackedTimeToStr(const TPackedTime &time)
{
    if (time.Minutes == NoTime.Minutes) return QString(6, QLatin1Char(' '));
    // The hundredths are dropped here, whereas PackedTimeToStrNZ rounds them: 12 min 30.99 s gives
    // 12.30 here and 12.31 there.
    return RealToStrF(6, 2, wholeSecondsValue(time));
}

QString PackedTimeToStrNZ(const TPackedTime &time)
{
    if (time.Minutes == NoTime.Minutes || time.Minutes + secondsOf(time) == 0)
        return QString(6, QLatin1Char(' '));
    return minSecToFixed(PackedToMinSec(time), 6);
}

QString PackedTimeToStrTenths(const TPackedTime &time, bool tenths)
{
    if (time.Minutes == NoTime.Minutes) return QString(tenths ? 8 : 6, QLatin1Char(' '));
    if (!tenths) return PackedTimeToStr(time);
    // The tenths digit is cut, not rounded: 12 min 30.49 s prints as "12.30,4".
    const int digit = std::abs(hundredthsOf(time)) / 10;
    return (QString::number(wholeSecondsValue(time), 'f', 2) + QLatin1Char(',')
        + QString::number(digit))
        .rightJustified(8);
}

namespace {

QString hoursText(TMinSec d)
{
    int64_t minutes = 0;
    int64_t seconds = 0;
    minutesAndRoundedSeconds(d, minutes, seconds);
    return IntToStr2(int(minutes / 60)) + QLatin1Char(':') + IntToStr2(int(minutes % 60))
        + QLatin1Char(':') + IntToStr2(int(seconds));
}

} // namespace

QString PackedTimeToDayTime(const TPackedTime &time)
{
    if (time.Minutes == NoTime.Minutes) return QString(8, QLatin1Char(' '));
    // Stored times count from the zero time of the current stage. With a zero time of 10:00, 75.30
    // becomes 600 + 75.30 = 675.30, which is 11:15:30. The hours are not wrapped at midnight.
    const TStageTimeEntry &zero = EventSettingsBuf.StageTimes[CurrentStage][1];
    return hoursText(AddMinSec(double(zero.Hour) * 60 + zero.Minute, PackedToMinSec(time)));
}

QString PackedTimeToText(const TPackedTime &time, bool tenths, bool clock)
{
    if (!clock) return PackedTimeToStrTenths(time, tenths);
    // Leg times and losses with hours are durations: the stage's zero time has no part in them.
    if (time.Minutes == NoTime.Minutes) return QString(8, QLatin1Char(' '));
    return hoursText(PackedToMinSec(time));
}

QString MinSecToText(TMinSec x, bool tenths, bool clock)
{
    return PackedTimeToText(MinSecToPacked(x), tenths, clock);
}

QString MinSecToStr(TMinSec x)
{
    if (x == 0 || x == NoTime.Minutes) return QString(6, QLatin1Char(' '));
    return minSecToFixed(x, 6);
}

QString MinSecToStrPrec(int precision, TMinSec x)
{
    if (precision < 0 || precision > 2) return QString();
    Split s = splitMinSec(std::fabs(x));
    QString tail;
    if (precision == 1) {
        int64_t digit = 0;
        if (s.hundredths > 0) {
            // RoundTenths decides between rounding and cutting. Rounding takes halves to even, so
            // 25 hundredths give 2 and 35 give 4.
            digit = RoundTenths ? Round(double(s.hundredths) / 10) : s.hundredths / 10;
            if (digit >= 10) { // 0.95 s and more rounded: the next whole second
                digit = 0;
                if (++s.seconds >= 60) {
                    s.seconds -= 60;
                    ++s.minutes;
                }
            }
        }
        tail = QLatin1Char(',') + QString::number(digit);
    } else if (precision == 2) {
        const int64_t h = s.hundredths > 0 && s.hundredths < 100 ? s.hundredths : 0;
        tail = QLatin1Char(',') + QString::number(h).rightJustified(2, QLatin1Char('0'));
    }
    const double v = double(s.minutes * 100 + s.seconds) / 100.0;
    return (QString::number(x < 0 ? -v : v, 'f', 2) + tail).rightJustified(10);
}

QString NumToStrBlank(int n)
{
    // 32000 stands for "no number" here and in NumToStr3, which returns three blanks instead to
    // keep its column.
    return n == 32000 ? QString() : QString::number(n);
}

QString NumToStr3(int n)
{
    return n == 32000 ? QString(3, QLatin1Char(' ')) : QString::number(n).leftJustified(3);
}

TPackedTime StrToPackedTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return NoTime;
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    const double x = StrToReal(trimmed.left(comma < 0 ? trimmed.size() : comma).trimmed());
    const double a = std::fabs(x);
    const int64_t minutes = Trunc(a);
    // "12.34,5" is stored as 12, 34 and 50: the digit after the comma is tenths, and the field
    // takes hundredths. Empty text has already returned NoTime.
    const int64_t seconds = Trunc((a + kGuard) * 100) - minutes * 100;
    return signedPacked(x < 0, minutes, seconds, 10 * tenthsAfterComma(trimmed, comma));
}

TMinSec StrToMinSec(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    const double x = StrToReal(trimmed.left(comma < 0 ? trimmed.size() : comma).trimmed());
    // One tenth of a second is 0.001 in this form, so "12.34,5" gives 12.345, which is 12 min
    // 34.50 s.
    return x + tenthsAfterComma(trimmed, comma) / 1000.0;
}

TMinSec DecimalStrToMinSec(const QString &text)
{
    return DecimalStrToMinSec(text, QLocale::system().decimalPoint());
}

TMinSec DecimalStrToMinSec(const QString &text, const QString &separator)
{
    const QString trimmed = text.trimmed();
    const qsizetype at = separator.isEmpty() ? -1 : trimmed.indexOf(separator);
    if (at < 0) return double(Round(StrToReal(trimmed)));
    const QString digits = trimmed.mid(at + separator.size());
    // The digits after the separator are moved two places further, behind the seconds: with a
    // comma as separator "12.34,56" gives 12.34 + 56 / 10000 = 12.3456. Text without the separator
    // was rounded to whole minutes above.
    return StrToReal(trimmed.left(at)) + StrToReal(digits) / std::pow(10.0, 2 + digits.size());
}

bool isResultStatus(int64_t minutes)
{
    switch (minutes) {
    case rsWrongPunch:
    case rsMissingPunch:
    case rsOvertime:
    case rsDidNotFinish:
    case rsSportWithdrawal:
    case rsAverage:
    case rsDisqualified:
    case rsNotCompeting:
    case rsTotalDisqualified:
    case rsTotalIncomplete:
        return true;
    default:
        return false;
    }
}

QString resultStatusWord(int64_t minutes)
{
    switch (minutes) {
    case rsWrongPunch:
        return LangText("_Result_PunchWrong", "MisPunch");
    case rsMissingPunch:
        return LangText("_Result_PunchMissing", "MisPunch");
    case rsOvertime:
        return LangText("_Result_Overtime", "OVERTIME");
    case rsDidNotFinish:
        return LangText("_Result_DidNotFinish", "DNF");
    case rsSportWithdrawal:
        return LangText("_Result_SportWithdrawal", "SPORTWITH.");
    case rsAverage:
        return LangText("_Result_Average", "AVERAGE");
    case rsDisqualified:
    case rsTotalDisqualified:
        return LangText("_Result_Disqualified", "DISQ");
    case rsNotCompeting:
        return LangText("_Result_NotCompeting", "nC");
    // Plain times end here, and so does rsTotalIncomplete, though isResultStatus counts it as a
    // status.
    default:
        return QString();
    }
}

QString ResultTimeSentinel(const TPackedTime &time)
{
    const TMinSec value = PackedToMinSec(time);
    // A status is held in the whole minutes, so the fraction is cut before the codes are compared.
    // Statuses with a fixed number become one that fits the six-character time column.
    switch (Trunc(value)) {
    case NoTime.Minutes:
        return QString();
    case rsWrongPunch:
    case rsMissingPunch:
    case rsOvertime:
    case rsDidNotFinish:
    case rsSportWithdrawal:
    case rsDisqualified:
    case rsTotalDisqualified:
        return QStringLiteral("888.88");
    case rsAverage:
        return QStringLiteral("999.99");
    case rsNotCompeting:
        return QLatin1Char(' ') + LangText("_Result_NotCompeting", "WO");
    default:
        return minSecToFixed(value, 6);
    }
}

QString ResultTimeOr999(const TPackedTime &time)
{
    const TMinSec value = PackedToMinSec(time);
    switch (Trunc(value)) {
    case NoTime.Minutes:
        return QString();
    case rsWrongPunch:
    case rsMissingPunch:
    case rsOvertime:
    case rsDidNotFinish:
    case rsSportWithdrawal:
    case rsAverage:
    case rsDisqualified:
        // Here an average shares the number of the disqualifications, while ResultTimeSentinel
        // keeps the two apart.
        return QStringLiteral("999.99");
    default:
        return minSecToFixed(value, 6);
    }
}

QString ResultTimeShortText(const TPackedTime &time)
{
    const TMinSec value = PackedToMinSec(time);
    switch (Trunc(value)) {
    case NoTime.Minutes:
    case rsAverage:
        return QString();
    case rsWrongPunch:
    case rsMissingPunch:
    case rsOvertime:
    case rsDisqualified:
        return QStringLiteral("DQ");
    case rsDidNotFinish:
    case rsSportWithdrawal:
        return QStringLiteral("DNF");
    case rsNotCompeting:
        return QLatin1Char(' ') + LangText("_Result_NotCompeting", "WO");
    default: {
        int64_t minutes = 0;
        int64_t seconds = 0;
        minutesAndRoundedSeconds(value, minutes, seconds);
        return QString::number(minutes) + QLatin1Char(':') + IntToStr2(int(seconds));
    }
    }
}

// Turns time, mistakes and points into one value in minutes that grows with mistakes and falls
// with points. Two mistakes and 40.00 in smMistakes give 3040, so a mistake outweighs any time
// difference under 1500 minutes. In smScore 10 points and 45.00 give 45 + 30000 - 300 = 29745.
TMinSec scoringResultValue(
    TScoringMode mode, TMinSec time, double mistakes, double points, double penaltyPerMistake)
{
    switch (mode) {
    case smPenalty:
        return time + mistakes * penaltyPerMistake;
    case smMistakes:
        return time + mistakes * 1500;
    case smScore:
        return time + 30000 - points * 30;
    case smRunTime:
    default:
        return time;
    }
}

TMinSec runTimeBetween(const TPackedTime &start, const TPackedTime &finish)
{
    // Without both ends there is no duration, and the result is the NoTime minutes as a plain
    // number, which callers have to test for before calculating on. Otherwise 10.45 to 12.15 gives
    // 1.30, and a finish before the start gives a negative time.
    if (start.Minutes == NoTime.Minutes || finish.Minutes == NoTime.Minutes) return NoTime.Minutes;
    return SubMinSec(PackedToMinSec(finish), PackedToMinSec(start));
}
