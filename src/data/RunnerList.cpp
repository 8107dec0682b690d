/*
 * Builds the sorted text list of a class's runs and recovers the chosen run from it.
 * FillClassRunnerList ends each line with the run key in 15 characters; RunnerLineKey reads that
 * field back and GetSelectedRunnerKey splits it into ids, so the three have to agree on the
 * layout. Records are read through global buffers such as RunBuf and ClassBuf, and what is needed
 * later is copied out of them.
 */
#include "data/RunnerList.h"

#include "common/Gauge.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"

#include <algorithm>

QStringList AnalysisRunnerList;

namespace {

bool lessNoCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The first column of the run in RunBuf.
QString firstColumn(const TClassRecord &cls, bool resultMode)
{
    if (resultMode) {
        // A relay run's result counts its team's finished legs, read from TeamBuf.
        if (RunBuf.Id_Team > 0 && !ReadRecordById(rkTeam, RunBuf.Id_Team)) InitTeamBuffer();
        return ResultStatusNumber(RunBuf, cls, CurrentStage, false).trimmed();
    }
    if (RunBuf.Id_Team == 0) return PackedTimeToStrNZ(RunBuf.StartTime).trimmed();
    return RunStartNoText();
}

} // namespace

void AddRunnerLine(QStringList &list, const QString &line)
{
    // The search and the equality test both ignore case, and the list has to be sorted that way
    // already, or an equal line could be missed.
    const auto at = std::lower_bound(list.begin(), list.end(), line, lessNoCase);
    if (at != list.end() && QString::compare(*at, line, Qt::CaseInsensitive) == 0) return;
    list.insert(at, line);
}

bool GetSelectedRunnerKey(int &competitorId, int &teamId, int &leg)
{
    competitorId = 0;
    teamId = 0;
    leg = 0;
    if (AnalysisRunnerList.isEmpty()) return false;
    const int64_t key = RunnerLineKey(AnalysisRunnerList.first());
    if (key <= 0) return false;
    // The stage stands above the ten lower digits: 20012300045 leaves 12300045, which is team 12,
    // leg 3 and competitor 45.
    const int64_t inStage = key % 10000000000LL;
    teamId = int(inStage / 1000000);
    leg = int(inStage % 1000000 / 100000);
    competitorId = int(inStage % 100000);
    return true;
}

int64_t RunnerLineKey(const QString &line)
{
    // The key field is the last 15 characters: a first column longer than 10 is not cut.
    bool ok = false;
    const int64_t key = line.right(15).trimmed().toLongLong(&ok);
    return ok && key > 0 ? key : 0;
}

void FillClassRunnerList(const QString &className, bool resultMode)
{
    AnalysisRunnerList.clear();
    const int32_t classId = FindClassId(className);
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return;
    // The copy stays this class even when a later read replaces ClassBuf.
    const TClassRecord cls = ClassBuf;

    GaugeStart(className, RecordCount(rkRun));
    int done = 0;
    WalkClassRuns(CurrentStage, classId, [&] {
        GaugeStep(++done);
        if (resultMode && RunBuf.RunTime.Minutes >= NoTime.Minutes) return false;
        // The key is built from this copy, and RunBuf is put back from it before the callback
        // returns to the walk.
        const TRunRecord run = RunBuf;
        LoadCompetitor(run.Id_Comp, false);
        const QString name = PersonBuf.Name;
        const QString first = firstColumn(cls, resultMode);
        RunBuf = run;
        const int64_t key = TCasy::MakeKey(run.StageNo, run.Id_Team, run.Id_Comp, run.Leg);
        AddRunnerLine(AnalysisRunnerList,
            PadLeft(first, 10) + QLatin1Char(' ') + PadRight(name, 40) + QLatin1Char(' ')
                + PadLeft(QString::number(key), 15));
        return false;
    });
    GaugeStop();
}

QStringList StageClassNames(const QString &className, int &selected)
{
    QStringList names;
    selected = -1;
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (IsRecordDeleted(rkClass) || !IsWordBitSet(ClassBuf.StageSet, CurrentStage)) continue;
        // The size before the append is the index the name is about to get, so classes skipped
        // above do not count.
        if (selected < 0 && ClassBuf.Name == className) selected = int(names.size());
        names.append(ClassBuf.Name);
    }
    if (selected < 0 && !names.isEmpty()) selected = 0;
    return names;
}
