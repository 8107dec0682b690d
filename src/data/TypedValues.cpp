#include "data/TypedValues.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/FormatS.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kGuard = 0.000003; // as the time parser: 1.2999999 keeps its second

QString numberPart(const QString &trimmed)
{
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    return trimmed.left(comma < 0 ? trimmed.size() : comma).trimmed();
}

} // namespace

std::optional<TPackedTime> typedPackedTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return NoTime;
    const double a = std::fabs(StrToReal(numberPart(trimmed)));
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
    const double rounded = std::nearbyint(StrToReal(trimmed));
    if (!(rounded >= double(std::numeric_limits<int32_t>::min())
            && rounded <= double(std::numeric_limits<int32_t>::max())))
        return std::nullopt;
    return int32_t(rounded);
}

QString typedCardRefusal(const QString &text)
{
    return FormatS(LangText("Číslo čipu %s je příliš velké.", "Card number %s is too large."),
        {text.trimmed()});
}
