// The record, the clock conversions and what the card logs take from the event settings. The
// files and lines of the card logs are in CardLog.cpp.
#include "finish/ECardRecord.h"

#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <cmath>

namespace {

constexpr int64_t HundredthsPerMinute = 6000;

TMinSec cardTimeSinceZero(int zeroHours, int zeroMinutes, TMinSec cardTime, int clockHours)
{
    if (cardTime == ECardNoTime) return 0;
    const int64_t turn = int64_t(clockHours) * 60 * HundredthsPerMinute;
    const int64_t zero = (int64_t(zeroHours) * 60 + zeroMinutes) * HundredthsPerMinute;
    int64_t t = MinSecToHundredths(cardTime);
    // A 12-hour card knows no afternoon; an afternoon zero time means its times are afternoon.
    if (clockHours == 12 && zeroHours >= 12) t += turn;
    // Equal to the zero time is the start of the race, not one turn of the clock later.
    return HundredthsToMinSec(t >= zero ? t - zero : turn - (zero - t));
}

// A clock field: an optional leading blank and 1 or 2 digits.
bool clockField(const QString &text, int from, uint32_t &value)
{
    QString field = text.mid(from, 2);
    if (field.startsWith(QLatin1Char(' '))) field.remove(0, 1);
    if (field.isEmpty()) return false;
    value = 0;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        value = value * 10 + uint32_t(c.unicode() - '0');
    }
    return true;
}

} // namespace

bool IsReadTimeInRange(TMinSec time)
{
    return time == ECardNoTime || std::fabs(time) < double(rsWrongPunch);
}

void ClearECardRecord(TECardRecord &card)
{
    card.PunchCount = 0;
    card.FinishEntry.Time = ECardNoTime;
    card.StartEntry.Time = ECardNoTime;
    card.CheckEntry.Time = ECardNoTime;
    card.FinishClock = NoCardClock;
    card.StartClock = NoCardClock;
    card.CheckClock = NoCardClock;
    card.Punches.fill(TECardPunch());
    card.PunchClocks.fill(NoCardClock);
}

TMinSec CardTimeSinceZero12h(int zeroHours, int zeroMinutes, TMinSec cardTime)
{
    return cardTimeSinceZero(zeroHours, zeroMinutes, cardTime, 12);
}

TMinSec CardTimeSinceZero24h(int zeroHours, int zeroMinutes, TMinSec cardTime)
{
    return cardTimeSinceZero(zeroHours, zeroMinutes, cardTime, 24);
}

void CurrentZeroTime(int &hours, int &minutes)
{
    const TStageTimeEntry &zero = EventSettingsBuf.StageTimes[CurrentStage][1];
    hours = zero.Hour;
    minutes = zero.Minute;
}

TMinSec CardClockSinceZero(TCardClock clock, int clockMode)
{
    const uint32_t seconds = (clock >> 16) & 0xFF;
    if (seconds == 99) return ECardNoTime;
    const uint32_t hours = clock & 0xFF;
    const uint32_t minutes = (clock >> 8) & 0xFF;
    const TMinSec x = double(hours * 60 + minutes) + double(seconds) / 100.0;
    int zeroHours = 0;
    int zeroMinutes = 0;
    CurrentZeroTime(zeroHours, zeroMinutes);
    return clockMode == 24 ? CardTimeSinceZero24h(zeroHours, zeroMinutes, x)
                           : CardTimeSinceZero12h(zeroHours, zeroMinutes, x);
}

TCardClock ParseCardClock(const QString &text, bool *ok)
{
    if (ok) *ok = true;
    if (text.trimmed() == QLatin1String("No_Time")) return NoCardClock;
    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t seconds = 0;
    if (!clockField(text, 0, hours) || !clockField(text, 3, minutes)
        || !clockField(text, 6, seconds)) {
        if (ok) *ok = false;
        return NoCardClock;
    }
    return hours | minutes << 8 | seconds << 16;
}

bool EventWantsLogBackup()
{
    return !EventSettingsBuf.BackupDrive.trimmed().isEmpty();
}
