#include "analysis/LegComparison.h"

#include "analysis/AnalysisCore.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/WorkCourse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

bool pointExists(int code)
{
    if (SeekControl(CurrentStage, code)) return true;
    MyMessageDlg(QString(),
        LangText("Kontrola %s nebyla nalezena", "Control %s not found")
            .replace(QStringLiteral("%s"), QString::number(code)),
        mtInformation, mbOK, 0);
    return false;
}

// The short names of the clubs read so far: a stage has many runs but few clubs.
class TClubNames
{
public:
    QString Of(int32_t clubId)
    {
        if (clubId <= 0) return QString();
        auto [at, added] = FNames.try_emplace(clubId);
        if (added && ReadRecordById(rkClub, clubId)) at->second = ClubBuf.ShortName;
        return at->second;
    }

private:
    std::unordered_map<int32_t, QString> FNames;
};

// What the comparison needs of a run's course.
struct TLegCourse
{
    bool Found = false;
    std::array<uint16_t, SequencePositions> Codes {}; // WorkCourse.CodesByNumber
    int Controls = 0;
    QString Name;

    void Take(bool found)
    {
        Found = found;
        Codes = WorkCourse.CodesByNumber;
        Controls = WorkCourse.ControlCount;
        Name = WorkCourse.ShortName;
    }
};

// Building a run's course is the dear part of the comparison. An individual run of a class on
// one course without variants runs what every run of that class runs, so that course is built
// once per class; other runs (relays, variants) get their own.
class TLegCourses
{
public:
    // The course of the run in RunBuf.
    const TLegCourse &Of(const TRunRecord &run)
    {
        if (run.Id_Team == 0) {
            auto [at, added] = FShared.try_emplace(run.Id_Categ);
            if (added) at->second = sameForEveryRun(run);
            if (at->second) {
                TLegCourse &course = *at->second;
                if (!FBuilt[run.Id_Categ]) {
                    course.Take(LoadRunCourse());
                    FBuilt[run.Id_Categ] = true;
                }
                return course;
            }
        }
        FOwn.Take(LoadRunCourse());
        return FOwn;
    }

private:
    static std::optional<TLegCourse> sameForEveryRun(const TRunRecord &run)
    {
        if (!ReadRecordById(rkClass, run.Id_Categ) || ClassBuf.CombinedLegs[CurrentStage] != 0)
            return std::nullopt;
        const int32_t courseId = ClassBuf.Course[CurrentStage];
        if (courseId <= 0 || !ReadRecordById(rkCourse, courseId) || CourseBuf.Legs > 1
            || CourseBuf.Variants > 0)
            return std::nullopt;
        return TLegCourse {};
    }

    std::unordered_map<int32_t, std::optional<TLegCourse>> FShared;
    std::unordered_map<int32_t, bool> FBuilt;
    TLegCourse FOwn;
};

bool byTimeThenText(const TLegComparisonRow &a, const TLegComparisonRow &b)
{
    const int64_t ta = MinSecToHundredths(PackedToMinSec(a.Time));
    const int64_t tb = MinSecToHundredths(PackedToMinSec(b.Time));
    if (ta != tb) return ta < tb;
    for (const auto &[x, y] : {std::pair {&a.Course, &b.Course}, std::pair {&a.Name, &b.Name},
             std::pair {&a.Club, &b.Club}}) {
        if (const int c = x->compare(*y, Qt::CaseInsensitive); c != 0) return c < 0;
    }
    return false;
}

} // namespace

bool CompareLegs(int fromCode, int toCode, int32_t classId, QList<TLegComparisonRow> &rows)
{
    rows.clear();
    if (!pointExists(fromCode) || !pointExists(toCode)) return false;

    GaugeStart(QString(), RecordCount(rkRun));
    int walked = 0;
    TLegCourses courses;
    TClubNames clubs;
    const auto visit = [&] {
        GaugeStep(++walked);
        const TRunRecord run = RunBuf;
        if (classId > 0 && run.Id_Categ != classId) return false;
        const TLegCourse &course = courses.Of(run);
        if (!course.Found) return false;
        const int last = std::min(course.Controls + 1, SequencePositions - 1);
        for (int i = 1; i <= last; ++i) {
            if (course.Codes[size_t(i - 1)] != fromCode || course.Codes[size_t(i)] != toCode)
                continue;
            if (!FindSplit(CurrentStage, run.Header.Id, i)) continue;
            const TPackedTime time = SplitBuf.SplitTime;
            if (time.Minutes == NoTime.Minutes || MinSecToHundredths(PackedToMinSec(time)) == 0)
                continue;
            TLegComparisonRow row;
            row.Time = time;
            row.Course = course.Name;
            if (LoadCompetitor(run.Id_Comp, false)) {
                row.Name = PersonBuf.Name;
                row.Club = clubs.Of(PersonBuf.Id_Club) + PersonBuf.NatCode;
            }
            rows.append(row);
        }
        return false;
    };
    if (classId > 0)
        WalkClassRuns(CurrentStage, classId, visit);
    else
        WalkStageRuns(CurrentStage, visit);
    GaugeStop();

    std::stable_sort(rows.begin(), rows.end(), byTimeThenText);
    if (rows.isEmpty()) return true;
    const TPackedTime best = rows.front().Time;
    for (TLegComparisonRow &row : rows) {
        row.Loss = AnalysisMinuteLoss(row.Time, best);
        // In minutes, as the analysis table counts it: 0.30 behind 5.30 is 9 %, not 6 %.
        row.Percent = int(std::lround(AnalysisPercentLoss(row.Time, best)));
    }
    return true;
}

QString LegTimeText(const TLegComparisonRow &row)
{
    return PackedTimeToStrNZ(row.Time);
}

QString LegLossText(const TLegComparisonRow &row)
{
    // Rounded to whole seconds with the carry, as the times beside it are: a loss of 59.60 s
    // shows as 1.00, never as 0.60.
    return QLatin1Char('+') + minSecToFixed(row.Loss, 6);
}

QString LegPercentText(const TLegComparisonRow &row)
{
    return QLatin1Char('+') + QString::number(row.Percent) + QLatin1Char('%');
}
