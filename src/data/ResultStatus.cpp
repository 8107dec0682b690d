#include "data/ResultStatus.h"

#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"

#include <algorithm>
#include <cmath>

bool NumericResultMode = false;

namespace {

constexpr double StatusFrom = rsWrongPunch; // 31950
constexpr double NoTimeValue = 32000;
constexpr double NoTotalValue = 32020;
constexpr double TotalDisqualified = rsTotalDisqualified; // 32010
constexpr double TotalIncomplete = rsTotalIncomplete; // 32015

QString numberText(double value)
{
    return RealToStrF(10, 2, value);
}

// A time value as minutes.seconds; the seconds come rounded from the hundredths.
QString timeText(TMinSec value, int width)
{
    return minSecToFixed(value, width);
}

QString mistakesMark()
{
    return LangText("ch", "mp");
}

// The key that orders score results: more points first, then the shorter time, for any number
// of points. One number mixing the two (time + 30000 - 30 x points) turns negative past about
// 1000 points, where text order is no longer number order, and lets half an hour outweigh a
// point. This key holds both whole instead: points and whole seconds as eight base-36 digits
// after two blanks, so it sorts as text, before every status ("  31950.00" and on), and never
// reads as a number, let alone as a status.
QString scoreKey(TMinSec t, double points)
{
    constexpr int64_t MostPoints = 100000;
    constexpr int64_t FewestPoints = -20000;
    constexpr int64_t Seconds = 1920000; // every whole second below 32000 minutes
    const int64_t p = std::clamp<int64_t>(std::llround(points), FewestPoints, MostPoints);
    const int64_t minSec = std::max<int64_t>(0, std::llround(t * 100));
    const int64_t seconds = std::min(minSec / 100 * 60 + minSec % 100, Seconds - 1);
    // At most 120001 x 1920000 < 3 x 36^7: the first digit stays below "3".
    int64_t value = (MostPoints - p) * Seconds + seconds;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString key(10, QLatin1Char(' '));
    for (int i = 9; i >= 2; --i) {
        key[i] = QLatin1Char(digits[value % 36]);
        value /= 36;
    }
    return key;
}

// The result value or text by the class's scoring in the stage.
QString scoredText(TMinSec t, const TClassRecord &cls, int stage, double mistakes, double points)
{
    const auto mode = TScoringMode(stage >= 1 && stage <= MaxStages ? cls.ScoringMode[stage] : 0);
    const double penalty = cls.Penalty;
    switch (mode) {
    case smRunTime: {
        const int tenths = cls.Tenths[CurrentStage];
        if (tenths != 0) return MinSecToStrPrec(tenths, t);
        return timeText(t, 10);
    }
    case smPenalty:
        if (NumericResultMode)
            return timeText(scoringResultValue(mode, t, mistakes, 0, penalty), 10);
        return timeText(scoringResultValue(mode, t, mistakes, 0, penalty), 6)
            + RealToStrF(2, 0, mistakes) + mistakesMark();
    case smMistakes:
        if (NumericResultMode) return timeText(scoringResultValue(mode, t, mistakes, 0, 0), 10);
        return RealToStrF(2, 0, mistakes) + mistakesMark() + timeText(t, 6);
    case smScore:
        if (NumericResultMode) return scoreKey(t, points);
        return RealToStrF(3, 0, points) + QLatin1Char(' ') + timeText(t, 6);
    }
    return QString();
}

// The mark of a run that is not competing in front of its text, keeping the text's length.
QString notCompetingText(const QString &text)
{
    const QString mark = LangText("_Result_NotCompeting", "nC").left(2).leftJustified(2);
    const qsizetype length = text.size();
    if (text.startsWith(QLatin1String("  "))) return mark + text.mid(2);
    if (text.startsWith(QLatin1Char(' '))) return mark + text.mid(1, length - 2);
    return mark + text.left(length - 2);
}

QString resultText(const TRunRecord &run, const TClassRecord &cls, int stage, bool total)
{
    TMinSec t = PackedToMinSec(total ? run.TotalTime : run.RunTime);
    if (NumericResultMode && run.Id_Team > 0) {
        // Teams that finished fewer legs sort after those with more.
        const TCourseRecord course = CourseBuf;
        const int legs = ClassRecordLegCount(cls, CurrentStage);
        CourseBuf = course;
        t += double(legs - TeamBuf.FinLeg) * 2000;
    }
    if (t == NoTimeValue || t == NoTotalValue) {
        if (!NumericResultMode) return QString(10, QLatin1Char(' '));
        return numberText(total ? NoTotalValue : NoTimeValue);
    }
    const double mistakes = total ? run.TotalMistakes : run.Mistakes;
    const double points = total ? run.TotalPoints : run.Points;
    QString text = scoredText(t, cls, stage, mistakes, points);
    const int64_t minutes = Trunc(t);
    if (isResultStatus(minutes)) {
        if (NumericResultMode)
            text = numberText(double(minutes));
        else
            text = minutes == rsTotalIncomplete ? QString()
                                                : QLatin1Char(' ') + resultStatusWord(minutes);
    }
    text = text.leftJustified(10);
    if (run.NoOrder) {
        // Left-aligned, so a text sort puts runs that are not competing after every result and
        // status, "no time" included.
        if (NumericResultMode) return RealToStrF(8, 2, rsNotCompeting).leftJustified(10);
        return notCompetingText(text);
    }
    return text;
}

// How a further counted stage's time c changes the total t.
TMinSec combineTotal(TMinSec t, TMinSec c)
{
    const int64_t status = Trunc(c);
    const bool time = c < StatusFrom;
    const bool noTime = c >= NoTimeValue;
    if (t < TotalDisqualified) {
        if (time) return AddMinSec(t, c);
        return noTime ? TotalIncomplete : TotalDisqualified;
    }
    if (t == TotalDisqualified) return t;
    if (t == TotalIncomplete) {
        if (!time && !noTime && status == rsWrongPunch) return TotalDisqualified;
        return t;
    }
    // No total yet.
    if (time) return TotalIncomplete;
    if (!noTime && (status == rsWrongPunch || status == rsDisqualified)) return TotalDisqualified;
    return t;
}

} // namespace

QString ResultStatusText(const TRunRecord &run, const TClassRecord &cls, int stage, bool total)
{
    return resultText(run, cls, stage, total);
}

TMinSec ResultTextTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trimmed.at(0).isDigit()) return 0;
    return StrToMinSec(trimmed);
}

QString ResultStatusNumber(const TRunRecord &run, const TClassRecord &cls, int stage, bool total)
{
    NumericResultMode = true;
    const QString text = resultText(run, cls, stage, total);
    NumericResultMode = false;
    return text;
}

TMinSec ComputeTotalTime(
    int stageCount, int competitorId, const TClassRecord &cls, double &points, int &mistakes)
{
    points = 0;
    mistakes = 0;
    bool first = true;
    // A class that counts no stage has no total.
    TMinSec total = NoTotalValue;
    for (int stage = 1; stage <= std::min(stageCount, MaxStages); ++stage) {
        if (cls.ValidStage[stage] != 1) continue;
        const bool found = ReadDataBackCasEtaZav(stage, competitorId);
        const bool ofClass = found && RunBuf.Id_Categ == cls.Header.Id;
        const TMinSec c = ofClass ? PackedToMinSec(RunBuf.RunTime) : NoTimeValue;
        points += ofClass ? RunBuf.Points : 0;
        mistakes += RunBuf.Mistakes;
        if (first) {
            total = c < StatusFrom ? c
                : c < NoTimeValue  ? double(rsTotalDisqualified)
                                   : NoTotalValue;
            first = false;
        } else {
            total = combineTotal(total, c);
        }
    }
    return PackedToMinSec(MinSecToPacked(total));
}

TMinSec ComputeTeamTime(int stage, int teamId, int legCount)
{
    if (stage < 1 || stage > MaxStages) return NoTimeValue;
    if (!ReadRecordById(rkTeam, teamId) || !ReadRecordById(rkClass, TeamBuf.Id_Categ))
        return NoTimeValue;
    if (ClassBuf.CombinedLegs[stage] == 0 && !ReadRecordById(rkCourse, ClassBuf.Course[stage]))
        return NoTimeValue;
    int legs = legCount;
    if (legs == 0)
        legs = ClassBuf.CombinedLegs[stage] != 0 ? ClassBuf.CombinedLegs[stage] : CourseBuf.Legs;
    TMinSec total = 0;
    for (int leg = 1; leg <= legs; ++leg) {
        if (!FindTeamRun(stage, teamId, leg)) continue;
        const TMinSec time = PackedToMinSec(RunBuf.RunTime);
        // A leg with a status disqualifies the team; a leg still without a time (a runner out)
        // leaves it incomplete, open until that leg comes in.
        if (time < StatusFrom) {
            if (total < TotalDisqualified) total = AddMinSec(total, time);
        } else if (time < NoTimeValue) {
            total = TotalDisqualified;
        } else if (total != TotalDisqualified) {
            total = TotalIncomplete;
        }
    }
    return total == 0 ? NoTotalValue : total;
}
