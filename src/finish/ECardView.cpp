/*
 * Turns a read card into display text and, on request, into a stored result. The station switches
 * live as bits in the shared EventSettingsBuf, which the setter changes only in memory.
 */
#include "finish/ECardView.h"

#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/CardToResult.h"
#include "finish/PlaceLists.h"

namespace {

uint8_t stationBit(int reader)
{
    return reader == 2 ? 2 : 1;
}

} // namespace

bool ReadoutStationOn(int reader)
{
    return (EventSettingsBuf.F3378[0] & stationBit(reader)) != 0;
}

void SetReadoutStationOn(int reader, bool on)
{
    uint8_t &flags = EventSettingsBuf.F3378[0];
    // The other station's bit is kept: flags 3 with reader 2 switched off gives 1.
    if (on)
        flags = uint8_t(flags | stationBit(reader));
    else
        flags = uint8_t(flags & ~stationBit(reader));
}

QString ECardTimeText(TCardClock clock, TMinSec raceTime, bool clockTimes)
{
    if (clockTimes) return CardClockToStr(clock);
    if (raceTime == ECardNoTime) return QString(6, QLatin1Char(' '));
    return minSecToFixed(raceTime, 6);
}

QStringList ECardPunchLines(const TECardRecord &card, bool clockTimes)
{
    QStringList lines;
    // The clamp keeps the index inside the punch array. Skipped punches still count, so codes 31,
    // 0, 45 give lines numbered 1 and 3.
    const int count = std::clamp(card.PunchCount, 0, MaxECardPunches);
    for (int q = 1; q <= count; ++q) {
        const TECardPunch &punch = card.Punches[size_t(q) - 1];
        if (punch.Code <= 0) continue;
        lines.append(PadLeft(QString::number(q), 3) + QLatin1Char(':')
            + PadLeft(QString::number(punch.Code), 3) + QLatin1Char(' ')
            + ECardTimeText(card.PunchClocks[size_t(q) - 1], punch.Time, clockTimes));
    }
    return lines;
}

int32_t ProcessViewedCard(const TECardRecord &card)
{
    const TMinSec finish = EventSettingsBuf.ReadFinishTime != 0 ? card.FinishEntry.Time : 32000;
    const int use = SelectCompetitorForCard(card.CardNo);
    const int32_t runId = ProcessReadOutCard(card.CardNo, use, nullptr, finish, 1, card);
    // The run is read again by id so that RunBuf holds it for the finish log; if that read fails,
    // no line is written but the id is still returned.
    if (runId > 0 && ReadRecordById(rkRun, runId)) WriteFinishLog(RunBuf, 1);
    return runId;
}
