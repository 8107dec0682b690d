#include "analysis/LegComparison.h"

#include "analysis/AnalysisCore.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/WorkCourse.h"

#include <algorithm>
#include <cmath>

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

QString clubText(int32_t clubId)
{
    QString text;
    if (clubId > 0 && ReadRecordById(rkClub, clubId)) text = ClubBuf.ShortName;
    return text + PersonBuf.NatCode;
}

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
    const auto visit = [&] {
        GaugeStep(++walked);
        const TRunRecord run = RunBuf;
        if (classId > 0 && run.Id_Categ != classId) return false;
        if (!LoadRunCourse()) return false;
        const int last = std::min(WorkCourse.ControlCount + 1, SequencePositions - 1);
        for (int i = 1; i <= last; ++i) {
            if (WorkCourse.CodesByNumber[size_t(i - 1)] != fromCode
                || WorkCourse.CodesByNumber[size_t(i)] != toCode)
                continue;
            if (!FindSplit(CurrentStage, run.Header.Id, i)) continue;
            const TPackedTime time = SplitBuf.SplitTime;
            if (time.Minutes == NoTime.Minutes || MinSecToHundredths(PackedToMinSec(time)) == 0)
                continue;
            TLegComparisonRow row;
            row.Time = time;
            row.Course = WorkCourse.ShortName;
            if (LoadCompetitor(run.Id_Comp, false)) {
                row.Name = PersonBuf.Name;
                row.Club = clubText(PersonBuf.Id_Club);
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
    return QLatin1Char('+') + RealToStrF(6, 2, row.Loss);
}

QString LegPercentText(const TLegComparisonRow &row)
{
    return QLatin1Char('+') + QString::number(row.Percent) + QLatin1Char('%');
}
