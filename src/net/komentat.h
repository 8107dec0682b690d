#pragma once
// The speaker's class results and running clock, read straight from the event's runs, so the
// speaker screen works on any instance that shares the event's data.
//
// A result line: place right-aligned in 3 (or blanks), a space or "." when the result is
// certain, the result in 10, a space, the club's short name padded to the event's club-name
// width, a space, the name padded to 40. A place goes only to a real time of a competing run,
// and equal results share it; a result is certain when it is below the time since the class's
// last start, to the second, so every runner of the class still out has already run longer.

#include "data/Times.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <cstdint>
#include <functional>

// ---- The clock

using TSpeakerClock = std::function<QTime()>;
// Tests set the clock; an empty one puts the system clock back.
void SetSpeakerClock(TSpeakerClock clock);
// Minutes.seconds since the current stage's zero time by the speaker clock.
TMinSec SpeakerRunningMinutes();

// ---- The busy bit

// Holds one bit of BusySemaphores for as long as it lives, so no way out of a rebuild leaves
// the bit set.
class TBusyBitHold
{
public:
    explicit TBusyBitHold(uint16_t bit);
    ~TBusyBitHold();
    TBusyBitHold(const TBusyBitHold &) = delete;
    TBusyBitHold &operator=(const TBusyBitHold &) = delete;

private:
    uint16_t FBit;
};

// ---- The class results

struct TSpeakerQuery
{
    int32_t ClassId = 0;
    // The class has more than one leg in the current stage.
    bool Relay = false;
    int Leg = 1;
    // Total results in place of the stage's.
    bool Total = false;
    // Time since the class's last start (minutes.seconds).
    TMinSec SinceLastStart = 0;
};

// The time since the last start of the class in the current stage, by the speaker clock.
TMinSec SinceClassLastStart(double lastStart);
// The result lines of the class in the current stage, marked where certain; the progress gauge
// runs over the runs. Empty for a class that does not exist.
QStringList SpeakerClassLines(const TSpeakerQuery &query);
// Whether the line's result is certain: a time (not a status or a score) whose whole seconds
// are below the whole seconds since the last start.
bool SpeakerResultCertain(const QString &line, TMinSec sinceLastStart);
// The line where a runner at `clock` would stand if finishing now: the first whose result is
// above the clock, or no number, or 0; -1 when every result is below the clock.
int SpeakerVirtualPlace(const QStringList &lines, TMinSec clock);

// ---- The followed runner

struct TFollowedRun
{
    int32_t RunId = 0;
    int32_t ClassId = 0;
    TMinSec StartTime = 0;
    // Total mode: the run's total result as a number, 0 when it is none.
    TMinSec TotalResult = 0;
    // Club short name, a space, the name.
    QString Caption;
};

// The run of the current stage by start number (at most 8 characters) or, with `byId`, by
// competitor id; false when there is none.
bool FindSpeakerRun(const QString &text, bool byId, int32_t &runId, int32_t &classId);
// Reads the run and its competitor for the clock; false when the run is gone.
bool ReadFollowedRun(int32_t runId, bool total, TFollowedRun &run);
// The clock of the followed run at `now`: the time since its start, in Total mode added to its
// total result when it has one.
TMinSec FollowedRunClock(const TFollowedRun &run, bool total, TMinSec now);
