#include "analysis/AnalysisCore.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/RunnerList.h"
#include "data/WorkCourse.h"
#include "reports/PlaceCalc.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <algorithm>

int32_t AnalysisControlCount = 0;
int32_t AnalysisRunnerCount = 0;
int32_t AnalysisPositionCount = 0;
TAnalysisTable<TPackedTime> AnalysisAccTimes;
TAnalysisTable<TPackedTime> AnalysisLegTimes;
TAnalysisTable<int32_t> AnalysisAccPlaces;
TAnalysisTable<int32_t> AnalysisLegPlaces;
std::vector<QString> AnalysisNames;
std::vector<int32_t> AnalysisClubIds;
std::vector<int32_t> AnalysisPlaces;
std::vector<TRunRecord> AnalysisRuns;
std::vector<TPackedTime> AnalysisBestAccTimes;
std::vector<TPackedTime> AnalysisBestLegTimes;
std::vector<double> AnalysisCumLength;

namespace {

// A split's position is the last two digits of its key (TMezicasy::MakeKey), so no run has one
// at 100 or beyond; a course ends at 71 anyway.
constexpr int MaxSplitPosition = 99;
// The split records' mark of a time without a place.
constexpr int32_t SplitNoPlace = 32000;
constexpr int NameLength = 40;

// The class of that id and its course of the current stage into ClassBuf and CourseBuf; a
// class without a course (or an unknown class) leaves a new course there.
bool readClassAndCourse(int32_t classId)
{
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) {
        InitCourseBuffer();
        return false;
    }
    const int courseId = IsValidStage(CurrentStage) ? ClassBuf.Course[CurrentStage] : 0;
    if (courseId <= 0 || !ReadRecordById(rkCourse, courseId)) InitCourseBuffer();
    return true;
}

void resizeRows(int runners, int positions)
{
    const auto rows = size_t(runners) + 1;
    const auto cols = size_t(positions) + 1;
    AnalysisAccTimes.assign(rows, std::vector<TPackedTime>(cols, NoTime));
    AnalysisLegTimes.assign(rows, std::vector<TPackedTime>(cols, NoTime));
    AnalysisAccPlaces.assign(rows, std::vector<int32_t>(cols, 0));
    AnalysisLegPlaces.assign(rows, std::vector<int32_t>(cols, 0));
    AnalysisBestAccTimes.assign(cols, NoTime);
    AnalysisBestLegTimes.assign(cols, NoTime);
    AnalysisPositionCount = positions;
}

// A runner whose own class has a longer course than the analysed one: every row and the best
// times get the further positions, cleared.
void growPositions(int positions)
{
    if (positions <= AnalysisPositionCount) return;
    const auto cols = size_t(positions) + 1;
    for (auto &row : AnalysisAccTimes)
        row.resize(cols, NoTime);
    for (auto &row : AnalysisLegTimes)
        row.resize(cols, NoTime);
    for (auto &row : AnalysisAccPlaces)
        row.resize(cols, 0);
    for (auto &row : AnalysisLegPlaces)
        row.resize(cols, 0);
    AnalysisBestAccTimes.resize(cols, NoTime);
    AnalysisBestLegTimes.resize(cols, NoTime);
    AnalysisCumLength.resize(cols, AnalysisCumLength.empty() ? 0 : AnalysisCumLength.back());
    AnalysisPositionCount = positions;
}

void clearRunners(int runners)
{
    const auto rows = size_t(runners) + 1;
    TRunRecord fresh;
    InitRunBuffer(fresh);
    AnalysisNames.assign(rows, QString());
    AnalysisClubIds.assign(rows, 0);
    AnalysisPlaces.assign(rows, 0);
    AnalysisRuns.assign(rows, fresh);
    AnalysisRunnerCount = runners;
}

// Set when a loaded split of a ranked run has a time and no place: its places were never
// calculated, or cards were read after they were.
bool splitPlacesStale = false;

int32_t placeOfSplit(int32_t stored)
{
    return stored == SplitNoPlace ? 0 : stored;
}

// The straight course lengths from the start along the work course.
void fillCourseLengths()
{
    const double scale = IsValidStage(CurrentStage) ? EventSettingsBuf.MapScale[CurrentStage] : 0.0;
    const int last = std::clamp(WorkCourse.ControlCount + 1, 0, SequencePositions - 1);
    AnalysisCumLength.assign(size_t(std::max(AnalysisPositionCount, last)) + 1, 0.0);
    for (int i = 1; i <= last; ++i) {
        AnalysisCumLength[size_t(i)] = AnalysisCumLength[size_t(i) - 1]
            + LegLength(WorkCourse.CodesByNumber[size_t(i)],
                WorkCourse.CodesByNumber[size_t(i) - 1], 0, scale);
    }
    for (size_t i = size_t(last) + 1; i < AnalysisCumLength.size(); ++i)
        AnalysisCumLength[i] = AnalysisCumLength[i - 1];
}

// The splits of the run in RunBuf into row r, up to `positions`; the first missing split ends
// the row.
void loadSplits(int r, int positions)
{
    const int32_t runId = RunBuf.Header.Id;
    const int stage = RunBuf.StageNo;
    for (int p = 1; p <= positions; ++p) {
        if (!FindSplit(stage, runId, p)) break;
        const auto at = size_t(p);
        AnalysisAccTimes[size_t(r)][at] = SplitBuf.AbsTime;
        AnalysisLegTimes[size_t(r)][at] = SplitBuf.SplitTime;
        AnalysisAccPlaces[size_t(r)][at] = placeOfSplit(SplitBuf.PlaceOnCont);
        AnalysisLegPlaces[size_t(r)][at] = placeOfSplit(SplitBuf.PlaceInPart);
        if (SplitBuf.AbsTime.Minutes < rsWrongPunch && SplitBuf.PlaceOnCont == SplitNoPlace
            && RunTakesPlace(RunBuf, false))
            splitPlacesStale = true;
        if (SplitBuf.PlaceOnCont == 1) AnalysisBestAccTimes[at] = SplitBuf.AbsTime;
        if (SplitBuf.PlaceInPart == 1) AnalysisBestLegTimes[at] = SplitBuf.SplitTime;
    }
}

// Row r of each line in turn: the run, its person, its place in the list and its splits.
void loadRunners(const QStringList &lines)
{
    // The controls of each class's course, read once: a runner's positions end at the finish
    // of his own class's course.
    QHash<int32_t, int> positionsOfClass;
    const auto positionsOf = [&](int32_t runClass) {
        const auto known = positionsOfClass.constFind(runClass);
        if (known != positionsOfClass.cend()) return *known;
        readClassAndCourse(runClass);
        const int positions = std::clamp(int(CourseBuf.Controls) + 1, 1, MaxSplitPosition);
        positionsOfClass.insert(runClass, positions);
        return positions;
    };

    int counter = 0;
    int place = 0;
    int32_t previousClass = 0;
    int32_t lineClass = 0;
    TMinSec previousTime = 0;
    bool anyStored = false;
    for (int r = 1; r <= int(lines.size()); ++r) {
        GaugeStep(r);
        const int64_t key = RunnerLineKey(lines.at(r - 1));
        if (key <= 0 || SeekIndex(rkRun, key) <= 0) continue;
        ReadCurrentRecord(rkRun);
        if (IsRecordDeleted(rkRun)) continue;
        const TRunRecord run = RunBuf;
        if (SeekIndex(rkPerson, TZavodnik::MakeKey(run.Id_Comp)) > 0) {
            ReadCurrentRecord(rkPerson);
            if (IsRecordDeleted(rkPerson)) InitPersonBuffer();
        } else {
            InitPersonBuffer();
        }
        // The line counter runs along every line and starts again with another class.
        counter = run.Id_Categ != lineClass ? 1 : counter + 1;
        lineClass = run.Id_Categ;
        if (run.RunTime.Minutes == NoTime.Minutes) continue;

        // Equal times share the place of the first of them (1, 2, 2, 4); a status has none.
        const TMinSec time = PackedToMinSec(run.RunTime);
        if (run.RunTime.Minutes < rsWrongPunch) {
            if (!anyStored || time != previousTime || run.Id_Categ != previousClass)
                place = counter;
            AnalysisPlaces[size_t(r)] = place;
        }
        AnalysisRuns[size_t(r)] = run;
        AnalysisNames[size_t(r)] = PersonBuf.Name.left(NameLength);
        AnalysisClubIds[size_t(r)] = PersonBuf.Id_Club;

        const int positions = positionsOf(run.Id_Categ);
        growPositions(positions);
        RunBuf = run;
        loadSplits(r, positions);
        previousTime = time;
        previousClass = run.Id_Categ;
        anyStored = true;
    }
}

// The split places count the whole class, and so do its best times: after a runner selection
// the list may hold none of the fastest at a control, whose best time then comes from the
// class's own runs.
void fillBestTimesOfTheClass(int32_t classId)
{
    const int stage = CurrentStage;
    if (classId <= 0 || !IsValidStage(stage)) return;
    // A best time is wanted where a listed runner has a time to compare with it and the first
    // is elsewhere: he holds a place behind the first, or his run has a status and no place.
    const auto wanted = [](int p) {
        const auto at = size_t(p);
        for (size_t r = 1; r < AnalysisRuns.size(); ++r) {
            if (AnalysisAccPlaces[r][at] > 1 || AnalysisLegPlaces[r][at] > 1) return true;
            const bool status = AnalysisRuns[r].RunTime.Minutes >= rsWrongPunch
                && AnalysisRuns[r].RunTime.Minutes != NoTime.Minutes;
            if (status && AnalysisAccTimes[r][at] != NoTime) return true;
        }
        return false;
    };
    QList<int> missing;
    for (int p = 1; p <= AnalysisPositionCount; ++p) {
        if ((AnalysisBestAccTimes[size_t(p)] == NoTime || AnalysisBestLegTimes[size_t(p)] == NoTime)
            && wanted(p))
            missing.append(p);
    }
    if (missing.isEmpty()) return;
    WalkClassRuns(stage, classId, [&] {
        const int32_t runId = RunBuf.Header.Id;
        for (qsizetype i = 0; i < missing.size();) {
            const auto at = size_t(missing[i]);
            if (FindSplit(stage, runId, missing[i])) {
                if (SplitBuf.PlaceOnCont == 1 && AnalysisBestAccTimes[at] == NoTime)
                    AnalysisBestAccTimes[at] = SplitBuf.AbsTime;
                if (SplitBuf.PlaceInPart == 1 && AnalysisBestLegTimes[at] == NoTime)
                    AnalysisBestLegTimes[at] = SplitBuf.SplitTime;
            }
            if (AnalysisBestAccTimes[at] != NoTime && AnalysisBestLegTimes[at] != NoTime)
                missing.removeAt(i);
            else
                ++i;
        }
        return missing.isEmpty();
    });
}

} // namespace

void ResetAnalysisData()
{
    AnalysisControlCount = 0;
    resizeRows(0, 0);
    clearRunners(0);
    AnalysisCumLength.assign(1, 0.0);
}

void LoadAnalysisData(const QString &className)
{
    const int32_t classId = FindClassId(className);
    readClassAndCourse(classId);
    const int32_t courseId = GetBufferId(rkCourse);
    AnalysisControlCount = std::max(0, int(CourseBuf.Controls));
    if (courseId > 0)
        LoadWorkCourse(false, true, courseId, 0, 0, 0, 0, 0);
    else
        ResetWorkCourse();

    const QStringList lines = AnalysisRunnerList;
    const int runners = int(lines.size());
    const auto load = [&] {
        resizeRows(runners, std::min(AnalysisControlCount + 1, MaxSplitPosition));
        clearRunners(runners);
        fillCourseLengths();
        splitPlacesStale = false;
        GaugeStart(className, runners);
        try {
            loadRunners(lines);
        } catch (...) {
            GaugeStop();
            throw;
        }
        GaugeStop();
    };
    load();
    // The places are the stored ones: stale places are calculated first, as the calculation
    // command does, so a table or chart never shows a class without them.
    if (splitPlacesStale) {
        CalculateSplitPlaces();
        readClassAndCourse(classId);
        if (courseId > 0)
            LoadWorkCourse(false, true, courseId, 0, 0, 0, 0, 0);
        else
            ResetWorkCourse();
        load();
    }
    fillBestTimesOfTheClass(classId);
}

bool CheckAnalysisCourse(const QString &className)
{
    const int32_t classId = FindClassId(className);
    if (classId <= 0) return true;
    readClassAndCourse(classId);
    if (CourseBuf.FreeSequence == 0) return true;
    MyMessageDlg(QString(),
        LangText("Tuto funkci nelze použít na typ trati s libovolným pořadím",
            "This function can not be applied on the course with free control sequence")
            + QLatin1Char(' ') + CourseBuf.Name,
        mtInformation, mbOK, 0);
    return false;
}

TMinSec AnalysisMinuteLoss(const TPackedTime &time, const TPackedTime &best)
{
    return SubMinSec(PackedToMinSec(time), PackedToMinSec(best));
}

double AnalysisPercentLoss(const TPackedTime &time, const TPackedTime &best)
{
    const double bestMinutes = MinSecToMinutes(PackedToMinSec(best));
    if (bestMinutes == 0) return 0;
    return (MinSecToMinutes(PackedToMinSec(time)) / bestMinutes - 1) * 100;
}

TMinSec AnalysisAveragePerKm(const TPackedTime &legTime, double legLengthKm)
{
    if (legLengthKm == 0) return 0;
    return MinutesToMinSec(MinSecToMinutes(PackedToMinSec(legTime)) / legLengthKm);
}
