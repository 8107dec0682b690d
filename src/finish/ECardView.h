#pragma once
// What the e-card view shows of a read card and does with it, without its window: the switches of
// the two readout stations kept with the event, the texts of the card's times and punch list, and
// the processing of a card at once when the event only reads punches from the card.

#include "finish/ECardRecord.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// Whether readout station 1 or 2 is switched on: bit 1 (reader 1) and bit 2 (reader 2) of the
// event's readout-station flags, a byte of the event settings beside the stations' ports.
bool ReadoutStationOn(int reader);
void SetReadoutStationOn(int reader, bool on);

// A card time as the card's clock ("hh:mm:ss") or as a race time "mmm.ss" (blank for none).
QString ECardTimeText(TCardClock clock, TMinSec raceTime, bool clockTimes);
// One line per punch with a code: its number right-aligned in 3, ":", the code right-aligned
// in 3, a blank, and its time.
QStringList ECardPunchLines(const TECardRecord &card, bool clockTimes);

// The card as the finish processes it when read in the view: the finish from the card when the
// event reads it, the card use the user may pick, the result written and the finish log line.
// The run id, or -1 when the card has no run.
int32_t ProcessViewedCard(const TECardRecord &card);
