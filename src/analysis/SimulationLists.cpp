#include "analysis/SimulationLists.h"

#include "common/Gauge.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ResultStatus.h"
#include "data/Times.h"

#include <algorithm>

namespace {

// A running time whose minutes reach this is a status.
constexpr int StatusMinutes = 32000;

} // namespace

QStringList SimulationClassLines(int32_t classId, bool sortByCard, bool startMode)
{
    QStringList lines;
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return lines;
    const TClassRecord cls = ClassBuf;
    QList<TRunRecord> runs;
    GaugeStart(cls.Name, 0);
    WalkClassRuns(CurrentStage, classId, [&runs] {
        if (RunBuf.RunTime.Minutes < StatusMinutes && !(RunBuf.FinishTime == NoTime))
            runs << RunBuf;
        return false;
    });
    // Cards of seven digits widen the class's card column rather than lose their first digit,
    // so the column still sorts by number; the run's key is read from the end of the line.
    qsizetype cardWidth = 6;
    if (sortByCard)
        for (const TRunRecord &run : std::as_const(runs))
            cardWidth = std::max(cardWidth, QString::number(run.ChipNo).size());
    for (const TRunRecord &run : runs) {
        if (!LoadCompetitor(run.Id_Comp, false)) continue;
        QString sort;
        if (sortByCard)
            sort = PadLeft(QString::number(run.ChipNo), int(cardWidth));
        else if (startMode)
            sort = PackedTimeToStrNZ(run.StartTime).right(6);
        else
            sort = PadRight(ResultStatusText(run, cls, CurrentStage, false), 10).right(6);
        const int64_t key = TCasy::MakeKey(run.StageNo, run.Id_Team, run.Id_Comp, run.Leg);
        lines << PadRight(sort, 6) + QLatin1Char(' ') + PadRight(PersonBuf.Name.left(40), 40)
                + QLatin1Char(' ') + QString::number(key).rightJustified(15, QLatin1Char('0'));
    }
    GaugeStop();
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return lines;
}

int64_t SimulationLineKey(const QString &line)
{
    bool ok = false;
    const int64_t key = line.right(15).toLongLong(&ok);
    return ok && key > 0 ? key : 0;
}

bool LoadSimulationRun(const QString &line)
{
    const int64_t key = SimulationLineKey(line);
    if (key <= 0 || SeekIndex(rkRun, key) <= 0) return false;
    ReadCurrentRecord(rkRun);
    if (IsRecordDeleted(rkRun)) return false;
    const TRunRecord run = RunBuf;
    if (!LoadCompetitor(run.Id_Comp, false)) InitPersonBuffer();
    RunBuf = run;
    return true;
}

double SimulationSpeedStep(int position)
{
    // Minutes.seconds-hundredths: 0.0256 is 2.56 s. In rising order, so every position to the
    // right plays faster.
    static constexpr double steps[SimulationSpeedSteps] = {
        0.001, 0.002, 0.004, 0.008, 0.0128, 0.016, 0.0256, 0.032, 0.0512, 0.064, 0.1024, 0.2, 0.4};
    return steps[std::clamp(position, 0, SimulationSpeedSteps - 1)];
}
