#pragma once
// Times of the event. A time is stored as a TPackedTime (minutes, seconds, hundredths) in the
// records and handled as a TMinSec (12.3045 is 12 min 30.45 s) in the tables and in
// arithmetic; the arithmetic goes through whole hundredths of a second, so sums and
// differences are exact. Result statuses are reserved minute values of a running or total
// time and pass through every conversion as their minutes.
//
// Negative times: with whole minutes the minutes carry the sign and the seconds and hundredths
// are stored as positive magnitudes; below one minute the seconds and hundredths carry it. A
// seconds byte of 61 or more (a hundredths byte of 101 or more) reads as byte - 256. So every
// negative TMinSec comes back from its packed form unchanged.

#include "platform/RecordCodec.h"

#include <QtCore/QString>
#include <cstdint>

struct TPackedTime
{
    int16_t Minutes = 0;
    int8_t Seconds = 0;
    int8_t Hundredths = 0;
    friend bool operator==(const TPackedTime &, const TPackedTime &) = default;
};

using TMinSec = double;

inline constexpr TPackedTime NoTime {32000, 0, 0};
inline constexpr TPackedTime NoTotalTime {32020, 0, 0};

enum TResultStatus : int16_t {
    rsWrongPunch = 31950,
    rsMissingPunch = 31953,
    rsOvertime = 31958,
    rsDidNotFinish = 31960,
    rsSportWithdrawal = 31965,
    rsAverage = 31970,
    rsDisqualified = 31973,
    rsNotCompeting = 31980,
    rsTotalDisqualified = 32010, // a counted stage or leg has a disqualifying status
    rsTotalIncomplete = 32015, // a counted stage or leg has no time
};

// How a class turns a time into its result value (per class and stage).
enum TScoringMode : uint8_t {
    smRunTime = 0,
    smPenalty = 1,
    smMistakes = 2,
    smScore = 3,
};

// Tenths in MinSecToStrPrec are rounded rather than cut (set by the finish-time devices).
extern bool RoundTenths;

// Pascal's Trunc and Frac, and Round with halves to the even neighbour.
int64_t Trunc(double x);
double Frac(double x);
int64_t Round(double x);

inline TPackedTime readPackedTime(RecordCodec::ConstBytes rec, size_t at)
{
    TPackedTime t;
    t.Minutes = RecordCodec::readI16(rec, at);
    t.Seconds = RecordCodec::readI8(rec, at + 2);
    t.Hundredths = RecordCodec::readI8(rec, at + 3);
    return t;
}
void writePackedTime(RecordCodec::Bytes rec, size_t at, const TPackedTime &time);

TMinSec PackedToMinSec(const TPackedTime &time);
TPackedTime MinSecToPacked(TMinSec x);
int64_t MinSecToHundredths(TMinSec x);
TMinSec HundredthsToMinSec(int64_t hundredths);
TMinSec AddMinSec(TMinSec a, TMinSec b);
TMinSec SubMinSec(TMinSec a, TMinSec b);
double MinSecToMinutes(TMinSec x);
// Whole seconds; 60 seconds carry into the minutes.
TMinSec MinutesToMinSec(double minutes);
// Whether the seconds of a minutes.seconds value stay below 60: "12.75" read from a file is no
// time, and the seconds byte of a record would hold it as another one.
bool SecondsFitMinute(TMinSec x);
// Removes the whole multiples of 2000 minutes that numeric results add for missing relay legs.
TMinSec StripTimeOffset(TMinSec x);

QString PackedTimeToStr(const TPackedTime &time);
QString PackedTimeToStrNZ(const TPackedTime &time);
QString PackedTimeToStrTenths(const TPackedTime &time, bool tenths);
// Clock time of a race time: the zero time of the current stage plus the time.
QString PackedTimeToDayTime(const TPackedTime &time);
// With `clock`, the time itself as hours:minutes:seconds ("01:15:30"), seconds rounded.
QString PackedTimeToText(const TPackedTime &time, bool tenths, bool clock);
QString MinSecToText(TMinSec x, bool tenths, bool clock);
QString MinSecToStr(TMinSec x);
QString MinSecToStrPrec(int precision, TMinSec x);
QString NumToStrBlank(int n);
QString NumToStr3(int n);
// x as minutes.seconds right-aligned in `width`, hundredths rounded to the nearest second with
// the carry into the minutes (59.50 s never shows as .60).
QString minSecToFixed(TMinSec x, int width);

TPackedTime StrToPackedTime(const QString &text);
TMinSec StrToMinSec(const QString &text);
// Times of the finish-device files; `separator` is the decimal separator of the user's locale.
TMinSec DecimalStrToMinSec(const QString &text);
TMinSec DecimalStrToMinSec(const QString &text, const QString &separator);

// Whether the whole minutes are one of the status codes.
bool isResultStatus(int64_t minutes);
// The status word in the current language ("MisPunch", "DNF", ...); empty for a code without one.
QString resultStatusWord(int64_t minutes);
QString ResultTimeSentinel(const TPackedTime &time);
QString ResultTimeOr999(const TPackedTime &time);
QString ResultTimeShortText(const TPackedTime &time);

// The result value in minutes by which a class ranks a time.
TMinSec scoringResultValue(
    TScoringMode mode, TMinSec time, double mistakes, double points, double penaltyPerMistake);

// The running time from start to finish; NoTime's minutes when either is missing.
TMinSec runTimeBetween(const TPackedTime &start, const TPackedTime &finish);

// Setters on a run record (any record with the run's fields). They write only the minutes;
// the seconds and hundredths keep their bytes.
template<class Run> void SetRunWrongPunch(Run &run)
{
    run.RunTime.Minutes = rsWrongPunch;
    run.TotalTime.Minutes = rsTotalDisqualified;
}
template<class Run> void SetRunMissingPunch(Run &run)
{
    run.RunTime.Minutes = rsMissingPunch;
    run.TotalTime.Minutes = rsTotalDisqualified;
}
template<class Run> void SetRunDisqualified(Run &run)
{
    run.RunTime.Minutes = rsDisqualified;
    run.TotalTime.Minutes = rsTotalDisqualified;
}
template<class Run> void SetRunOvertime(Run &run)
{
    run.RunTime.Minutes = rsOvertime;
    run.TotalTime.Minutes = rsTotalDisqualified;
}
template<class Run> void SetRunDidNotFinish(Run &run)
{
    run.RunTime.Minutes = rsDidNotFinish;
}
template<class Run> void SetRunSportWithdrawal(Run &run)
{
    run.RunTime.Minutes = rsSportWithdrawal;
}
template<class Run> void SetRunAverage(Run &run)
{
    run.RunTime.Minutes = rsAverage;
}
template<class Run> void ClearRunResult(Run &run)
{
    run.CheckTime = NoTime;
    run.FinishTime = NoTime;
    run.RunTime = NoTime;
    run.Place = 32000;
    run.TotalPlace = 32000;
    run.Points = 0;
    run.Mistakes = 0;
}
template<class Run> TMinSec ComputeRunTime(Run &run, bool store)
{
    const TMinSec time = runTimeBetween(run.StartTime, run.FinishTime);
    if (store && run.StartTime.Minutes != NoTime.Minutes
        && run.FinishTime.Minutes != NoTime.Minutes)
        run.RunTime = MinSecToPacked(time);
    return time;
}
