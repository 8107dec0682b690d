/*
 * Decides whether a team whose members run one stage passes, and stores the outcome.
 * CheckTeamPunches copies team and class out of the shared record buffers, derives the team time
 * from the members' runs, merges their punches, applies the checks for the team kind and the time
 * rules, then writes the total back into the runs. The merged punches are text lines with fixed
 * columns, which later steps cut apart again. The record buffers, the work course and the punch
 * workspace are shared state, so loading, checking and reading the hits must keep their order.
 */
#include "finish/TeamCheck.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "finish/ECardRecord.h"
#include "finish/PunchCheck.h"
#include "platform/CodePage.h"
#include "platform/FileCase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <array>

namespace {

// Start value for the search of the earliest punch. If nobody punched the control it stays, and 0
// minus 32000 gives the negative difference that applyTimeRules treats as a broken rule.
constexpr double NoTimeMinutes = 32000;
// Legs are 8-bit in the run and the team records.
constexpr int MaxLegs = 255;

// Holds copies, because TeamBuf and ClassBuf are shared and may be loaded with other records
// before the checks report.
struct TTeamOfCheck
{
    TTeamRecord team;
    TClassRecord cls;
    int legs = 0;
};

// The team, its class and the class's leg count in the stage; false when one is missing.
bool loadTeam(int stage, int teamId, TTeamOfCheck &t)
{
    // The stage is tested first because the per-stage fields of the class are indexed with it
    // later.
    if (!IsValidStage(stage) || !ReadRecordById(rkTeam, teamId)) return false;
    t.team = TeamBuf;
    if (!ReadRecordById(rkClass, t.team.Id_Categ)) return false;
    t.cls = ClassBuf;
    t.legs = std::clamp(ClassRecordLegCount(t.cls, stage), 0, MaxLegs);
    return true;
}

// A missing run fails the team just like a time of rsWrongPunch or more. Each search replaces the
// run in RunBuf, so a caller must not count on the one it had there.
bool allLegsValid(int stage, int teamId, int legs)
{
    for (int leg = 1; leg <= legs; ++leg) {
        if (!FindTeamRun(stage, teamId, leg) || RunBuf.RunTime.Minutes >= rsWrongPunch)
            return false;
    }
    return true;
}

QString teamHead(const TTeamRecord &team, const TClassRecord &cls, const QString &separator)
{
    return LangText("Kategorie", "Class") + QLatin1Char(':') + PadRight(cls.Name, 10) + separator
        + LangText("Hlídka", "Team") + QStringLiteral(" ID:")
        + PadLeft(QString::number(team.Header.Id), 6) + separator + LangText("Jméno", "Name")
        + QLatin1Char(':') + PadRight(team.TeamName, 22) + separator;
}

QString missingLine(const TTeamRecord &team, const TClassRecord &cls, const QString &codes)
{
    return teamHead(team, cls, QStringLiteral(";")) + LangText("Chybí", "Missing")
        + QLatin1Char(':') + codes;
}

QString differenceLine(
    const TTeamRecord &team, const TClassRecord &cls, int code, TMinSec difference, TMinSec allowed)
{
    return teamHead(team, cls, QStringLiteral(" ")) + LangText("Kontrola", "Control")
        + QLatin1Char(':') + QString::number(code) + QLatin1Char(' ')
        + LangText("Rozdíl", "Difference") + QLatin1Char(':') + RealToStrF(6, 2, difference)
        + QLatin1Char('>') + RealToStrF(6, 2, allowed);
}

TMinSec lineTime(const QString &line)
{
    return StrToMinSec(line.left(6));
}

// Characters 7 to 10 hold the code, padded on the left with blanks. The position and width must
// stay in step with the lines MergedTeamPunches builds.
int lineCode(const QString &line)
{
    return line.mid(6, 4).trimmed().toInt();
}

// The merged punches into the workspace; their count.
int copyToWorkspace(const QStringList &merged)
{
    ClearPunchWorkspace();
    TPunchWorkspace &w = PunchWorkspace;
    // The list counts from 0 and the workspace from 1. The lines are sorted by time, so when there
    // are more than MaxECardPunches, the latest ones are left out.
    const int count = int(std::min<qsizetype>(merged.size(), MaxECardPunches));
    for (int i = 1; i <= count; ++i) {
        w.PunchTimes[size_t(i)] = lineTime(merged.at(i - 1));
        w.PunchCodes[size_t(i)] = lineCode(merged.at(i - 1));
    }
    return count;
}

int courseControlCount()
{
    return std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
}

bool courseHasGroupMarks()
{
    // Either the course's own flag or a single marked position is enough; entry 0 is skipped
    // because positions count from 1.
    if (WorkCourse.GroupPresent != 0) return true;
    return std::any_of(WorkCourse.GroupMarks.begin() + 1, WorkCourse.GroupMarks.end(),
        [](uint8_t mark) { return mark != 0; });
}

// The free-order mark of each control of the work course, by control number.
std::array<uint8_t, SequenceLastPosition + 1> freeOrderByNumber()
{
    std::array<uint8_t, SequenceLastPosition + 1> flags {};
    const int positions = std::clamp(int(WorkCourse.PositionCount), 0, SequenceLastPosition);
    int number = 0;
    // Positions with a code outside 31..599 get no control number. With codes 31, 700, 45 and
    // marks 0, 0, 1, number 1 gets mark 0 and number 2 gets mark 1.
    for (int pos = 1; pos <= positions && number < SequenceLastPosition; ++pos) {
        const int code = WorkCourse.Codes[size_t(pos)];
        if (code >= 31 && code <= 599)
            flags[size_t(++number)] = WorkCourse.FreeOrderMarks[size_t(pos)];
    }
    return flags;
}

// The punches put together must run the group sections of the course. A failure is reported
// to the organiser only: the members' own checks decide the result.
void checkMergedSections(const TTeamOfCheck &t, int stage, int punches, QStringList &log)
{
    if (!courseHasGroupMarks()) return;
    int missing = 0;
    int shortfall = 0;
    if (CheckPunchesAgainstCourse(
            punches, t.cls.EarlyEnd[stage], t.cls.OmitLegs[stage], missing, shortfall, true, false))
        return;
    const TPunchWorkspace &w = PunchWorkspace;
    QString codes;
    // The hits and expected codes come from the check just made, so nothing may clear or refill
    // the workspace before this loop.
    for (int k = 1; k <= courseControlCount(); ++k) {
        if (w.PositionHits[size_t(k)] == 0 && w.ExpectedCodes[size_t(k)] > 30)
            codes += QLatin1Char(' ') + QString::number(w.ExpectedCodes[size_t(k)]);
    }
    log.append(missingLine(t.team, t.cls, codes));
}

// Free-order controls that no member punched.
void reportMissingFreeOrder(const TTeamOfCheck &t, QStringList &log)
{
    // Reads the free-order hits in the workspace, so it has to run after CheckFreeOrderPresence.
    // Marks, hits and codes are all indexed by control number here.
    const TPunchWorkspace &w = PunchWorkspace;
    const auto flags = freeOrderByNumber();
    QString codes;
    for (int k = 1; k <= courseControlCount(); ++k) {
        const int code = WorkCourse.CodesByNumber[size_t(k)];
        if (flags[size_t(k)] != 0 && w.FreeOrderHits[size_t(k)] == 0 && code > 30)
            codes += QLatin1Char(' ') + QString::number(code);
    }
    if (!codes.isEmpty()) log.append(missingLine(t.team, t.cls, codes));
}

// The rules of "CheckTeam.txt" for the team's class; false when one is broken.
bool applyTimeRules(const TTeamOfCheck &t, const QStringList &merged, QStringList &log)
{
    const QString fileName = CheckTeamFileName();
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return true;
    bool ok = true;
    // Rules saved with CR alone are each a line too, not the tail of the first rule's time.
    const QStringList lines = SplitTextLines(FromAnsi(file.readAll()));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        const QStringList fields = line.split(QLatin1Char(';'));
        // A rule reads class;control;allowed time. Shorter lines and other classes are passed
        // over, the name must match exactly, and a class may have several rules, each logged on
        // its own when broken.
        if (fields.size() < 3 || fields.at(0) != t.cls.Name) continue;
        const int code = StrToIntRound(fields.at(1));
        const TMinSec allowed = StrToMinSec(fields.at(2));
        TMinSec first = NoTimeMinutes;
        TMinSec last = 0;
        for (const QString &punch : merged) {
            if (lineCode(punch) != code) continue;
            first = std::min(first, lineTime(punch));
            last = std::max(last, lineTime(punch));
        }
        // With the rule H21;45;2.00 and punches at 10.00 and 12.30, the difference 2.30 exceeds
        // 2.00 and the team fails. A lone punch gives 0 and passes.
        const TMinSec difference = SubMinSec(last, first);
        // Nobody at the control leaves the difference negative.
        if (difference < 0 || MinSecToHundredths(difference) > MinSecToHundredths(allowed)) {
            ok = false;
            log.append(differenceLine(t.team, t.cls, code, difference, allowed));
        }
    }
    return ok;
}

} // namespace

QStringList MergedTeamPunches(int stage, int teamId, int legs)
{
    QStringList lines;
    for (int leg = 1; leg <= legs; ++leg) {
        if (!FindTeamRun(stage, teamId, leg)) continue;
        // Taken out of RunBuf before the punches are looked up, so the loop does not depend on a
        // shared buffer.
        const int32_t card = RunBuf.ChipNo;
        const int use = RunBuf.ChipUse;
        const int punches = std::min<int>(RunBuf.PunchesNo, MaxECardPunches);
        for (int n = 1; n <= punches; ++n) {
            if (!FindPunch(stage, card, use, n)) continue;
            lines.append(PackedTimeToStr(PunchBuf.PunchTime)
                + PadLeft(QString::number(PunchBuf.ContCode), 4)
                + PadLeft(QString::number(PunchBuf.PunchNo), 2));
        }
    }
    // The time leads each line in a fixed width, so sorting as text is sorting by time. Lines that
    // agree in time, code and punch number become one, whichever members they came from.
    lines.sort(Qt::CaseSensitive);
    lines.removeDuplicates();
    return lines;
}

bool CheckTeamPunches(int stage, int teamId)
{
    TTeamOfCheck t;
    if (!loadTeam(stage, teamId, t)) return false;
    const int mode = t.cls.TeamMode[stage];
    // In these kinds the slowest member sets the team time, otherwise the fastest: members at
    // 45.10 and 47.30 give 47.30 or 45.10.
    const bool lastCounts = mode == tmEveryOneLast || mode == tmTogetherLast;

    bool ok = true;
    bool finished = true;
    TMinSec teamTime = 0;
    for (int leg = 1; leg <= t.legs; ++leg) {
        // One member without a run or a time makes the team unfinished; the checks and the log are
        // then skipped, and the total becomes rsWrongPunch.
        if (!FindTeamRun(stage, teamId, leg) || RunBuf.RunTime.Minutes == NoTime.Minutes) {
            finished = false;
            break;
        }
        const TMinSec time = PackedToMinSec(RunBuf.RunTime);
        if (leg == 1)
            teamTime = time;
        else
            teamTime = lastCounts ? std::max(teamTime, time) : std::min(teamTime, time);
    }

    if (finished) {
        QStringList log;
        // Every kind reads the members' punches: the time rules below apply to all of them.
        const QStringList merged = MergedTeamPunches(stage, teamId, t.legs);
        if (mode == tmTogetherFirst || mode == tmTogetherLast) {
            const int punches = copyToWorkspace(merged);
            // The members' punches together must cover the course of the last leg: legs of a
            // combined class may run different courses, and the caller may have loaded any of
            // them.
            if (!FindTeamRun(stage, teamId, t.legs) || !LoadRunCourse()) ResetWorkCourse();
            checkMergedSections(t, stage, punches, log);
            ok = CheckFreeOrderPresence(punches);
            if (ok) ok = allLegsValid(stage, teamId, t.legs);
            reportMissingFreeOrder(t, log);
        } else if (ok) {
            ok = allLegsValid(stage, teamId, t.legs);
        }
        if (!applyTimeRules(t, merged, log)) ok = false;
        const QString logName = TeamLogFileName();
        if (!logName.isEmpty() && !AppendLogLines(logName, log))
            WriteLog(QStringLiteral("Team log cannot be written: ") + logName, 1);
    }
    if (!ok || !finished) teamTime = rsWrongPunch;

    const TPackedTime total = MinSecToPacked(teamTime);
    // Runs still without a time keep their total untouched. The search selects the run that the
    // write stores, so no other run may be looked up between the two.
    for (int leg = 1; leg <= t.legs; ++leg) {
        if (!FindTeamRun(stage, teamId, leg) || RunBuf.RunTime.Minutes >= NoTime.Minutes) continue;
        RunBuf.TotalTime = total;
        WriteCurrentRecord(rkRun);
    }
    // The team is fetched again so that the leg count goes into the stored record and not into the
    // copy made at the start.
    if (GetRecordById(rkTeam, teamId)) {
        TeamBuf.FinLeg = uint8_t(t.legs);
        WriteRecord(rkTeam);
    }
    // A team still on its way has not passed yet.
    return ok && finished;
}

bool AllLegsValid(int stage, int teamId)
{
    TTeamOfCheck t;
    return loadTeam(stage, teamId, t) && allLegsValid(stage, teamId, t.legs);
}

QString FormatTeamLogLine(const QString &missingCodes)
{
    // The caller must have loaded both the team and its class into the buffers beforehand.
    return missingLine(TeamBuf, ClassBuf, missingCodes);
}

void DeductOvertimePoints(const TClassRecord &cls, TMinSec runTime, double &points)
{
    if (!IsValidStage(CurrentStage)) return;
    const int limit = cls.TimeLimit[CurrentStage];
    // With a limit of 60, a loss of 2 and a time of 61.05, the term is 61 + 1 - 60 = 2 minutes, so
    // 4 points go. A time of exactly 60.00 costs nothing. The points have no lower bound here.
    if (limit == 0 || !(limit < runTime)) return;
    // Every started minute beyond the limit costs the loss.
    points -= double(Trunc(runTime) + 1 - limit) * cls.Loss[CurrentStage];
}

QString TeamLogFileName()
{
    // A relative event name gives no folder, and the empty result makes CheckTeamPunches skip
    // writing the log.
    if (!QDir::isAbsolutePath(CurrentEventName)) return QString();
    return CurrentEventName + QStringLiteral(".teamlog");
}

QString CheckTeamFileName()
{
    return ResolveNoCase(GetDataFolder() + QStringLiteral("/CheckTeam.txt"));
}
