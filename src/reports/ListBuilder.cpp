/*
 * Builds the sorted text lines from which the lists are put together. A line starts with a
 * fixed-width class key, goes on with the value to order by and ends with an id, so that plain
 * text sorting groups the classes and ranks within them. The Collect functions fill such lines and
 * pass them to SortListLines; ExtractClassLines cuts one class out, and SearchClosedClasses reads
 * the columns back by position. Record reads land in shared buffers such as ClassBuf and RunBuf,
 * which is why values are copied before the next read.
 */
#include "reports/ListBuilder.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "reports/ListRecords.h"

#include <QtCore/QHash>
#include <QtCore/QTime>

#include <algorithm>

TListOptions ListOptions;

namespace {

constexpr int KeyWidth = 10;
constexpr int GaugeEvery = 100;
constexpr int FirstStatus = rsWrongPunch;

TListClock listClock;

void stepGauge(int counter)
{
    if (counter % GaugeEvery == 0) GaugeStep(counter);
}

// No list at all (nullptr) lets any class through, while an empty list lets none through.
bool listedClass(const QStringList *classes, const QString &name)
{
    return classes == nullptr || classes->contains(name);
}

bool classRunsInStage(const TClassRecord &cls, int stage)
{
    return IsWordBitSet(cls.StageSet, stage);
}

QString classKeyText(const TClassRecord &cls, int classKeyKind)
{
    if (classKeyKind == 1) return FitWidth(QString::number(cls.PrintGroup), KeyWidth);
    return FitWidth(cls.Name, KeyWidth);
}

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

void ResetListOptions()
{
    ListOptions = TListOptions();
}

void SetListClock(TListClock clock)
{
    listClock = std::move(clock);
}

double ListMinutesNow()
{
    const QTime now = listClock ? listClock() : QTime::currentTime();
    const TStageTimeEntry &zero = EventSettingsBuf.StageTimes[CurrentStage][1];
    const int zeroSeconds = zero.Hour * 3600 + zero.Minute * 60 + zero.Second;
    double seconds = now.msecsSinceStartOfDay() / 1000.0 - zeroSeconds;
    // A clock behind the zero time is taken as after midnight: zero 22:00 and now 01:00 give
    // -75600 s, then 10800 s, so 180 minutes. A call at 09:50 before a zero time of 10:00
    // therefore returns 1430, not -10.
    if (seconds < 0) seconds += 24 * 3600;
    return seconds / 60;
}

bool FinalResultsSet()
{
    return EventSettingsBuf.F3637 != 0;
}

bool ReportTemplatesUsed()
{
    return EventSettingsBuf.F3657[1] != 0;
}

QString FinalOrPreliminaryText()
{
    return FinalResultsSet() ? LangText("Konečné", "Final") : LangText("Průběžné", "Preliminary");
}

QString ListTitle(int total, int kind, bool byGroup)
{
    if (kind == 0) {
        return total == 0 ? LangText("Startovka kategorie", "Class start list")
                          : LangText("Startovka etap", "Classes start list for stages");
    }
    QString what;
    if (total == 0) {
        what = byGroup ? LangText("výsledky skupiny", "group results")
                       : LangText("výsledky kategorie", "class results");
    } else {
        what = byGroup ? LangText("celkové výsledky skupiny", "total group results")
                       : LangText("celkové výsledky kategorie", "total class results");
    }
    return FinalOrPreliminaryText() + QLatin1Char(' ') + what;
}

void WriteClassPageHeader(TReportLines &lines, int32_t &count, int &width, int total, int kind,
    bool byGroup, const QString &classKey, int32_t &classId, bool withCourse, bool newPage,
    int stageCount, const QString &info)
{
    WriteReportLine(lines, newPage ? QStringLiteral("<FF>") : QStringLiteral(" "), count, rmScreen);
    QString title = QStringLiteral("<B>") + ListTitle(total, kind, byGroup);
    const bool totalResults = total != 0 && kind == 1;
    if (totalResults) title = FitWidth(title, 38);
    title += QStringLiteral(": ") + FitWidth(classKey, KeyWidth);
    if (totalResults) {
        const QString stageLetter = LangText("E", "S");
        title += Spaces(11);
        // Stage 1 takes 14 characters; from stage 2 on a running total of another 14 follows, so
        // three stages take 14 + 28 + 28 = 70. Rows printed under this header have to keep to
        // these widths.
        for (int i = 1; i <= stageCount; ++i) {
            title += Spaces(4) + QString::number(i).rightJustified(2) + QLatin1Char('.')
                + stageLetter + Spaces(6);
            if (i >= 2) {
                title += QLatin1Char(' ') + LangText("Cel.", "Tot.")
                    + QString::number(i).rightJustified(2) + QLatin1Char('.') + stageLetter
                    + Spaces(5);
            }
        }
    }
    classId = FindClassId(classKey);
    // A successful read leaves the class in ClassBuf, where the course test looks next; a failed
    // one turns the id into -1, which the caller gets back too.
    if (classId > 0 && !ReadRecordById(rkClass, classId)) classId = -1;
    if (withCourse && classId > 0 && ClassBuf.Course[CurrentStage] > 0
        && LoadWorkCourse(false, false, classId, 0, 0, 0, 0, 0)) {
        title += QLatin1Char(' ') + RealToStrF(4, 1, WorkCourse.Length) + QStringLiteral("km ")
            + QString::number(WorkCourse.Climb).rightJustified(4) + QStringLiteral("m ")
            + QString::number(WorkCourse.ControlCount) + QLatin1Char('k');
    }
    title += QStringLiteral("  ") + info;
    // The width never shrinks, so the rule is at least as long as the title, its leading mark
    // included, and the caller gets the widened value back.
    width = std::max(width, int(title.size()));
    WriteReportLine(lines, title, count, rmScreen);
    WriteReportLine(
        lines, QStringLiteral("<B>") + QString(width, QLatin1Char('-')), count, rmScreen);
}

void SortListLines(QStringList &lines)
{
    std::stable_sort(lines.begin(), lines.end(), lessNoCase);
    // unique drops just neighbours, so it depends on the sort before it. Lines that differ in case
    // alone count as equal too, and the stable sort makes the one collected first survive.
    const auto end
        = std::unique(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
              return QString::compare(a, b, Qt::CaseInsensitive) == 0;
          });
    lines.erase(end, lines.end());
}

void CollectRunLines(int filter, int timeKey, int classKeyKind, int teamFilter, QStringList &result,
    int stage, int &counter, const QStringList *classes)
{
    QHash<int, TClassRecord> classOf;
    WalkStageRuns(stage, [&] {
        stepGauge(++counter);
        const TRunRecord run = RunBuf;
        // 0 takes individual runs alone, a positive value the team runs of that leg, and a
        // negative one lets both kinds through.
        if (teamFilter == 0 && run.Id_Team != 0) return false;
        if (teamFilter > 0 && (run.Id_Team == 0 || run.Leg != teamFilter)) return false;
        if (filter == 2 && run.RunTime.Minutes >= NoTime.Minutes) return false;
        if (filter == 3 && run.TotalTime.Minutes >= NoTotalTime.Minutes) return false;
        auto cls = classOf.constFind(run.Id_Categ);
        if (cls == classOf.constEnd()) {
            // The class is read once and then kept in classOf, with ClassBuf put back as it was. A
            // class that cannot be read is kept as an empty record: its runs drop out when a class
            // list is given and stay in when there is none.
            const TClassRecord saved = ClassBuf;
            TClassRecord found;
            if (ReadRecordById(rkClass, run.Id_Categ)) found = ClassBuf;
            ClassBuf = saved;
            cls = classOf.insert(run.Id_Categ, found);
        }
        if (classes != nullptr && (cls->Header.Id <= 0 || !classes->contains(cls->Name)))
            return false;
        // Right-justified ids sort as numbers, because a space comes before a digit: 9 goes ahead
        // of 10.
        QString line = classKeyKind == 0
            ? QString::number(run.Id_Categ).rightJustified(RunLineClassIdWidth)
            : FitWidth(cls->Name, KeyWidth);
        if (run.Id_Team > 0) ReadRecordById(rkTeam, run.Id_Team);
        switch (timeKey) {
        case 0:
            line += PackedTimeToStr(run.StartTime);
            break;
        case 1:
            line += ResultStatusNumber(run, *cls, stage, false);
            break;
        default:
            line += ResultStatusNumber(run, *cls, stage, true);
            break;
        }
        // The tail differs by kind of run: 15 digits with leading zeros, made from stage, team,
        // competitor and leg, for a team run, but a competitor id 5 wide otherwise. Whoever takes
        // a line apart has to know which one it holds.
        if (run.Id_Team > 0) {
            line += QString::number(TCasy::MakeKey(stage, run.Id_Team, run.Id_Comp, run.Leg))
                        .rightJustified(15, QLatin1Char('0'));
        } else {
            line += QString::number(run.Id_Comp).rightJustified(5);
        }
        result.append(line);
        return false;
    });
    SortListLines(result);
}

void CollectPersonLines(TListRecords &records, int total, int kind, int classKeyKind,
    const QStringList *classes, int &counter, bool finishedStageOnly, int lastStage, int firstStage,
    QStringList &result)
{
    const bool results = kind == 1;
    for (const int32_t id : records.PersonIds()) {
        stepGauge(++counter);
        QStringList keysDone;
        for (int i = 0; i <= lastStage - firstStage; ++i) {
            // Results look from the last stage back, start lists from the first on, and the first
            // hit for a key wins. For stages 1 to 3 a person's result line thus comes from stage 3
            // if it qualifies, the start line from stage 1.
            const int s = results ? lastStage - i : firstStage + i;
            const TRunRecord *run = records.Run(s, id);
            if (run == nullptr) continue;
            if (total == 0 && !run->Run) continue;
            const TClassRecord *cls = records.Class(run->Id_Categ);
            if (cls == nullptr) continue;
            if (total == 0 && !classRunsInStage(*cls, CurrentStage)) continue;
            if (!listedClass(classes, cls->Name)) continue;
            if (results) {
                const bool stageResult = run->RunTime.Minutes < NoTime.Minutes;
                if (total == 0 || finishedStageOnly) {
                    if (!stageResult) continue;
                } else if (run->TotalTime.Minutes >= NoTotalTime.Minutes) {
                    continue;
                }
            }
            const QString key = classKeyText(*cls, classKeyKind);
            if (keysDone.contains(key)) continue;
            keysDone.append(key);
            QString order;
            if (!results) {
                order = RealToStrF(10, 2, PackedToMinSec(run->StartTime));
            } else if (total == 0) {
                order = ResultStatusNumber(*run, *cls, s, false);
            } else {
                // The run found may be from an earlier stage, yet the total is ranked by the last
                // stage's run when the person has one; the found run is the fallback.
                const TRunRecord *current = records.Run(lastStage, id);
                order = ResultStatusNumber(current ? *current : *run, *cls, lastStage, true);
            }
            // Columns 0-9 hold the key, 10-19 the order value and from 20 the id, which is how
            // SearchClosedClasses reads them.
            result.append(key + FitWidth(order, KeyWidth) + QString::number(id).rightJustified(5));
        }
    }
    SortListLines(result);
}

void CollectPersonLines(int total, int kind, int classKeyKind, const QStringList *classes,
    int &counter, bool finishedStageOnly, int lastStage, int firstStage, QStringList &result)
{
    TListRecords records;
    int visited = 0;
    records.LoadPersons(visited);
    records.LoadRuns(firstStage, lastStage, visited);
    CollectPersonLines(records, total, kind, classKeyKind, classes, counter, finishedStageOnly,
        lastStage, firstStage, result);
}

void CollectTeamLines(
    int kind, QStringList &result, int stage, const QStringList &classes, int &counter)
{
    const QList<int32_t> teams = LiveRecordIds(rkTeam, [&] {
        stepGauge(++counter);
        return TeamBuf.StageNo == stage;
    });
    for (const int32_t teamId : teams) {
        if (!ReadRecordById(rkTeam, teamId)) continue;
        const TTeamRecord team = TeamBuf;
        if (!ReadRecordById(rkClass, team.Id_Categ) || !classes.contains(ClassBuf.Name)) continue;
        const TClassRecord cls = ClassBuf;
        QString line = FitWidth(cls.Name, KeyWidth);
        if (kind == 0) {
            if (!FindTeamRun(stage, teamId, 1)) continue;
            line += PackedTimeToStr(RunBuf.StartTime)
                + QString::number(team.NoInCateg).rightJustified(4);
        } else {
            // A team's result stands on its finishing leg: the total time of the run on FinLeg
            // decides, and a team without such a run or total is left out. A start list goes by
            // leg 1 instead.
            if (!FindTeamRun(stage, teamId, team.FinLeg)) continue;
            if (RunBuf.TotalTime.Minutes >= NoTotalTime.Minutes) continue;
            const TRunRecord run = RunBuf;
            // The reads since may have changed TeamBuf, so this team is put back before its result
            // is computed.
            TeamBuf = team;
            line += ResultStatusNumber(run, cls, stage, true);
        }
        result.append(line + QString::number(teamId).rightJustified(5));
    }
    SortListLines(result);
}

QStringList GetClassOrClubList(int what, int scope, int filter)
{
    QStringList list;
    if (what == 2) {
        for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub);
             id = NextRecord(rkClub)) {
            ReadCurrentRecord(rkClub);
            if (!IsRecordDeleted(rkClub)) list.append(ClubBuf.ShortName);
        }
    } else {
        for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
             id = NextRecord(rkClass)) {
            ReadCurrentRecord(rkClass);
            if (IsRecordDeleted(rkClass)) continue;
            if (scope == 0 && !classRunsInStage(ClassBuf, CurrentStage)) continue;
            if (filter == 1 && ClassBuf.ResultsPrinted[CurrentStage] != 0) continue;
            list.append(filter == 5 ? QString::number(ClassBuf.PrintGroup) : ClassBuf.Name);
        }
    }
    SortListLines(list);
    return list;
}

QStringList ExtractClassLines(const QStringList &sorted, const QString &key, int n)
{
    QStringList lines;
    // sorted has to come from SortListLines, or the binary search fails. The search ignores case
    // but the test in the loop does not, so the key must be trimmed and in the case the lines
    // have. For H21 the block ends at H21E, which sorts behind it because a space comes before a
    // letter.
    auto at = std::lower_bound(sorted.begin(), sorted.end(), key, lessNoCase);
    for (; at != sorted.end() && at->left(n).trimmed() == key; ++at)
        lines.append(*at);
    return lines;
}

int ClassPrintLimit(const TListOptions &options, const TClassRecord &cls)
{
    switch (options.PeopleRange) {
    case 1:
        return cls.PrizeCount;
    case 2:
        return cls.PressCount;
    case 3:
        return options.Other;
    default:
        return 0;
    }
}

QStringList SearchClosedClasses(bool total, bool all)
{
    QStringList closedClasses;
    const int stage = CurrentStage;
    GaugeStart(LangText("Zjišťuji uzavřené kategorie", "Searching closed classes"),
        2 * RecordCount(rkPerson));
    int counter = 0;
    QStringList lines;
    CollectPersonLines(0, 1, 0, nullptr, counter, false, stage, stage, lines);
    const double now = ListMinutesNow();

    QString key;
    int32_t classId = -1;
    TClassRecord cls;
    double sinceLastStart = 0;
    int i = 0;
    bool closed = false;
    // Runs when the key changes and once more after the loop, as no further line follows the last
    // class. Listed is stored for a closed class in either mode, so a later call with all false
    // leaves that class out.
    const auto endClass = [&] {
        if (classId <= 0 || !closed) return;
        if (!GetRecordById(rkClass, classId)) return;
        if (all || ClassBuf.Listed[stage] == 0) closedClasses.append(ClassBuf.Name);
        ClassBuf.Listed[stage] = 1;
        WriteRecord(rkClass);
    };
    for (const QString &line : std::as_const(lines)) {
        const QString lineKey = line.left(KeyWidth).trimmed();
        if (lineKey != key) {
            endClass();
            key = lineKey;
            classId = FindClassId(key);
            cls = TClassRecord();
            if (classId > 0 && ReadRecordById(rkClass, classId))
                cls = ClassBuf;
            else
                classId = -1;
            sinceLastStart = now - cls.LastStart[stage];
            i = 0;
            closed = false;
        }
        ++i;
        // The times are minutes and seconds, the clock and the last start decimal minutes:
        // both sides are compared in decimal minutes.
        const TMinSec t = StrToMinSec(line.mid(KeyWidth, KeyWidth));
        const double tDelayed = MinSecToMinutes(t) + ListOptions.Delay;
        // Lines are in result order within a class, so i is the rank and the line at PrizeCount
        // decides alone. With fewer results than prizes, or a PrizeCount of 0, the class stays
        // open.
        if (i != cls.PrizeCount || classId <= 0) continue;
        // A score result's key tells no time, and a runner still out may yet score more: such a
        // class is never taken as closed.
        if (t <= 0) continue;
        if (!total) {
            // Last start at 60 and now 150 give 90 minutes. If the last prize place ran 75:00 and
            // Delay is 10, 85 < 90 holds: a runner still out has been away longer than that and
            // cannot take the place any more.
            closed = tDelayed < sinceLastStart;
        } else {
            double points = 0;
            int mistakes = 0;
            const TMinSec sum = ComputeTotalTime(
                stage, StrToIntRound(line.mid(2 * KeyWidth)), cls, points, mistakes);
            closed = MinSecToMinutes(sum) + sinceLastStart > tDelayed;
        }
    }
    endClass();
    GaugeStop();
    return closedClasses;
}
