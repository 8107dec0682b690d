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
    // Sorted by result, a status shows its whole word ("MisPunch", not the "Punch" of its last
    // six characters), right-aligned like the times and the column as wide as the class needs;
    // such runs follow the timed ones.
    struct Line
    {
        QString sort;
        bool status = false;
        int64_t key = 0;
        QString name;
        QString text;
    };
    QList<Line> entries;
    qsizetype width = 6;
    for (const TRunRecord &run : std::as_const(runs)) {
        if (!LoadCompetitor(run.Id_Comp, false)) continue;
        Line line;
        if (sortByCard) {
            line.sort = QString::number(run.ChipNo);
        } else if (startMode) {
            line.sort = PackedTimeToStrNZ(run.StartTime).right(6);
        } else {
            const QString result = ResultStatusText(run, cls, CurrentStage, false);
            line.status = run.RunTime.Minutes >= rsWrongPunch;
            line.sort = line.status ? result.trimmed() : PadRight(result, 10).right(6);
        }
        if (sortByCard || line.status) width = std::max(width, line.sort.size());
        line.key = TCasy::MakeKey(run.StageNo, run.Id_Team, run.Id_Comp, run.Leg);
        line.name = PersonBuf.Name.left(40);
        entries << line;
    }
    GaugeStop();
    for (Line &line : entries) {
        line.sort
            = startMode && !sortByCard ? PadRight(line.sort, 6) : line.sort.rightJustified(width);
        line.text = line.sort + QLatin1Char(' ') + PadRight(line.name, 40) + QLatin1Char(' ')
            + QString::number(line.key).rightJustified(15, QLatin1Char('0'));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Line &a, const Line &b) {
        if (a.status != b.status) return b.status;
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    for (const Line &line : std::as_const(entries))
        lines << line.text;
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
