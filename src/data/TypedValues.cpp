#include "data/TypedValues.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/FormatS.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kGuard = 0.000003; // as the time parser: 1.2999999 keeps its second

bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The one form of a typed time or card number: digits, for a time with one decimal point among
// them. A sign, a second point or any other character makes it no number of its kind, so a slip
// of the keyboard is refused rather than read as 0 or as a negative time.
std::optional<double> typedUnsignedNumber(QStringView text, bool decimals)
{
    const qsizetype point = decimals ? text.indexOf(QLatin1Char('.')) : -1;
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    const bool wholeOk = whole.isEmpty() ? point >= 0 && !fraction.isEmpty() : isAsciiDigits(whole);
    if (!wholeOk || (!fraction.isEmpty() && !isAsciiDigits(fraction))) return std::nullopt;
    return StrToReal(text.toString());
}

} // namespace

std::optional<TPackedTime> typedPackedTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return NoTime;
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma >= 0 && !isAsciiDigits(QStringView(trimmed).mid(comma + 1))) return std::nullopt;
    const std::optional<double> number = typedUnsignedNumber(
        QStringView(trimmed).left(comma < 0 ? trimmed.size() : comma).trimmed(), true);
    if (!number) return std::nullopt;
    const double a = *number;
    // The minutes field is 16 bits, and its top values are the result statuses.
    if (!(a < double(rsWrongPunch))) return std::nullopt;
    const int64_t minutes = Trunc(a);
    const int64_t seconds = Trunc((a + kGuard) * 100) - minutes * 100;
    if (seconds >= 60) return std::nullopt;
    return StrToPackedTime(trimmed);
}

QString typedTimeRefusal(const QString &text)
{
    return FormatS(LangText("Čas %s není platný: zadejte minuty.sekundy, sekundy 0 až 59.",
                       "Time %s is not valid: enter minutes.seconds, seconds 0 to 59."),
        {text.trimmed()});
}

std::optional<int32_t> typedCardNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    const std::optional<double> number = typedUnsignedNumber(trimmed, false);
    if (!number || !(*number <= double(std::numeric_limits<int32_t>::max()))) return std::nullopt;
    return int32_t(*number);
}

QString typedCardRefusal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isAsciiDigits(trimmed))
        return FormatS(
            LangText("Číslo čipu %s je příliš velké.", "Card number %s is too large."), {trimmed});
    return FormatS(LangText("Číslo čipu %s není platné: zadejte číslice.",
                       "Card number %s is not valid: enter digits."),
        {trimmed});
}
