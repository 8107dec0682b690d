/*
 * Gives runs and splits their places and runs their totals and points. Each ranking sorts its rows
 * by class and result, walks them in that order and lets a ranker number them, starting a new
 * ranker at each new group. The records are worked on in the shared buffers, so a record must be
 * in its buffer before its fields are set and written back. For runs the stage pass comes before
 * the total pass, because it writes the totals that the second one judges. Points are worked out
 * from the places, which are therefore calculated first.
 */
#include "reports/PlaceCalc.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventTables.h"
#include "data/ResultStatus.h"
#include "data/TableBatch.h"
#include "data/TeamRecords.h"
#include "reports/ListBuilder.h"
#include "reports/ListRecords.h"

#include <QtCore/QHash>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Statuses share the minutes field with real times: minutes from this value upwards are a status
// and take no place.
constexpr int FirstStatus = rsWrongPunch;

bool isStatus(const TPackedTime &time)
{
    return time.Minutes >= FirstStatus;
}

// ---- Split rows of the stage: one per split of a run of the stage.

struct SplitRow
{
    int classId = 0;
    int position = 0;
    TMinSec time = 0;
    int32_t runId = 0;
};

struct StageRun
{
    int classId = 0;
    bool ranked = false; // its running time is no status and it is competing
};

// The runs of the stage: by SQL on the run table, else by walking the stage's runs.
QHash<int32_t, StageRun> stageRuns(int stage)
{
    QHash<int32_t, StageRun> runs;
    if (KindUsesTable[rkRun]) {
        QSqlQuery q(TableDatabase(rkRun).Connection());
        q.prepare(
            QStringLiteral("SELECT Id_Run, Id_Categ, RunTime, NoOrder FROM RUN WHERE StageNo = ?"));
        q.addBindValue(stage);
        if (!q.exec()) {
            // A failed query is logged and leaves the map empty, so no split is ranked in this
            // pass.
            WriteLog(QStringLiteral("Split-time places, runs: ") + q.lastError().text(), 1);
            return runs;
        }
        while (q.next()) {
            // The table holds the time as a plain number; it is packed first so that the same
            // status test applies as on the record path.
            const TPackedTime runTime = MinSecToPacked(q.value(2).toDouble());
            const bool competing = !q.value(3).toBool();
            runs.insert(q.value(0).toInt(), {q.value(1).toInt(), !isStatus(runTime) && competing});
        }
        return runs;
    }
    WalkStageRuns(stage, [&] {
        runs.insert(RunBuf.Header.Id, {RunBuf.Id_Categ, RunTakesPlace(RunBuf, false)});
        return false;
    });
    return runs;
}

// The splits of those runs with the time ranked in the pass, in the order of ranking.
std::vector<SplitRow> splitRows(const QHash<int32_t, StageRun> &runs, int pass)
{
    std::vector<SplitRow> rows;
    if (runs.isEmpty()) return rows;
    const auto add = [&](int32_t runId, int position, TMinSec abs, TMinSec leg) {
        const auto run = runs.constFind(runId);
        // Splits of runs outside the stage end here, on both reading paths.
        if (run == runs.constEnd()) return;
        rows.push_back({run->classId, position, pass == 1 ? abs : leg, runId});
    };
    if (KindUsesTable[rkSplit]) {
        // The query is narrowed to the span of run ids, which may take in runs of other stages.
        // With runs 120 and 180 the splits of run 150 are fetched too, and dropped by the lookup
        // if that run is not of the stage.
        int32_t lowest = INT32_MAX;
        int32_t highest = 0;
        for (auto it = runs.constBegin(); it != runs.constEnd(); ++it) {
            lowest = std::min(lowest, it.key());
            highest = std::max(highest, it.key());
        }
        QSqlQuery q(TableDatabase(rkSplit).Connection());
        q.prepare(QStringLiteral("SELECT Id_Run, ContNo, AbsTime, SplitTime FROM SPLIT WHERE "
                                 "Id_Run BETWEEN ? AND ?"));
        q.addBindValue(lowest);
        q.addBindValue(highest);
        if (!q.exec()) {
            WriteLog(QStringLiteral("Split-time places, splits: ") + q.lastError().text(), 1);
            return rows;
        }
        while (q.next())
            add(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(),
                q.value(3).toDouble());
    } else {
        ScanLiveRecords(rkSplit, [&] {
            add(SplitBuf.Id_Run, SplitBuf.ContNo, PackedToMinSec(SplitBuf.AbsTime),
                PackedToMinSec(SplitBuf.SplitTime));
        });
    }
    // The ranker compares only neighbouring times, so the splits of a class at one position must
    // stand together with their times ascending.
    std::stable_sort(rows.begin(), rows.end(), [](const SplitRow &a, const SplitRow &b) {
        if (a.classId != b.classId) return a.classId < b.classId;
        if (a.position != b.position) return a.position < b.position;
        return a.time < b.time;
    });
    return rows;
}

void rankSplits(int pass)
{
    const int stage = CurrentStage;
    const QHash<int32_t, StageRun> runs = stageRuns(stage);
    const std::vector<SplitRow> rows = splitRows(runs, pass);
    GaugeStart(LangText("Přepočet umístění mezičasů", "Calcutating split-times places")
            + QLatin1Char(' ') + QString::number(pass),
        int(rows.size()));
    TTableBatch batch({rkSplit});
    TPlaceRanker ranker;
    int classId = -1;
    int position = -1;
    int done = 0;
    for (const SplitRow &row : rows) {
        GaugeStep(++done);
        if (row.classId != classId || row.position != position) {
            classId = row.classId;
            position = row.position;
            ranker = TPlaceRanker();
        }
        // Brings the split into SplitBuf, where its time is read and its place written. Unranked
        // splits go through as well, so that an old place is overwritten with NoPlace.
        if (!FindSplit(stage, row.runId, row.position)) continue;
        const TPackedTime time = pass == 1 ? SplitBuf.AbsTime : SplitBuf.SplitTime;
        // A split of a run without a result, or not competing, is ranked nowhere.
        const int32_t place = ranker.Next(time, runs.value(row.runId).ranked);
        if (pass == 1)
            SplitBuf.PlaceOnCont = place;
        else
            SplitBuf.PlaceInPart = place;
        WriteCurrentRecord(rkSplit);
    }
    GaugeStop();
}

// The run of a sort line into RunBuf, the position on it.
bool seekLineRun(int64_t key)
{
    if (SeekIndex(rkRun, key) <= 0) return false;
    ReadCurrentRecord(rkRun);
    return !IsRecordDeleted(rkRun);
}

// A unit is a stage, or with relay a leg of the current stage. Pass 1 sets the places and then the
// totals up to the unit, pass 2 the places by those totals. The pass number also serves as the
// collector's time key, 1 for the stage result and 2 for the total.
void rankUnit(int unit, int pass, bool relay)
{
    const int stage = relay ? int(CurrentStage) : unit;
    GaugeStart(QString::number(unit) + QLatin1Char('.') + LangText("Etapa", "Stage")
            + QStringLiteral(" (") + QString::number(pass) + QLatin1Char(')'),
        RecordCount(rkRun) + RecordCount(rkPerson));
    int counter = 0;
    QStringList lines;
    CollectRunLines(0, pass, 0, relay ? unit : 0, lines, stage, counter, nullptr);

    TTableBatch batch({rkRun, rkTeam});
    TPlaceRanker ranker;
    int classId = -1;
    TClassRecord cls;
    for (const QString &line : std::as_const(lines)) {
        GaugeStep(++counter);
        // Characters 0 to 10 of a line are the class id, 11 to 20 the result, and the run's key
        // follows from 21.
        const int lineClass = line.left(RunLineClassIdWidth).trimmed().toInt();
        if (lineClass != classId) {
            classId = lineClass;
            ranker = TPlaceRanker();
            cls = ReadRecordById(rkClass, classId) ? ClassBuf : TClassRecord();
        }
        const QString rest = line.mid(RunLineClassIdWidth + RunLineResultWidth).trimmed();
        // A relay line carries the whole index key, an individual line only the competitor id,
        // from which the key is built with the stage.
        const int64_t key = relay ? rest.toLongLong() : TCasy::MakeKey(unit, 0, rest.toInt(), 0);
        if (!seekLineRun(key)) continue;
        // Ranked by the result the line is sorted by, so points and penalties tie as they order.
        const int32_t place = ranker.Next(
            line.mid(RunLineClassIdWidth, RunLineResultWidth), RunTakesPlace(RunBuf, pass != 1));
        if (pass == 1)
            RunBuf.Place = place;
        else
            RunBuf.TotalPlace = place;
        // Written before the totals are computed, because the run is read afresh afterwards and an
        // unsaved place would be lost.
        WriteCurrentRecord(rkRun);
        if (pass != 1) continue;

        const TRunRecord run = RunBuf;
        double points = 0;
        int mistakes = 0;
        const TMinSec total = relay ? ComputeTeamTime(stage, run.Id_Team, unit)
                                    : ComputeTotalTime(unit, run.Id_Comp, cls, points, mistakes);
        // The computation read other runs into the buffer.
        if (!seekLineRun(key)) continue;
        RunBuf.TotalTime = MinSecToPacked(StripTimeOffset(total));
        RunBuf.TotalPoints = float(relay ? 0 : points);
        // The field has 16 bits, so a count of 40000 is stored as 32767.
        RunBuf.TotalMistakes = int16_t(relay ? 0 : qBound(-32768, mistakes, 32767));
        WriteCurrentRecord(rkRun);
        // Legs are worked through in ascending order, so the team ends up with the last leg of the
        // range that has a start time.
        if (relay && run.StartTime.Minutes != NoTime.Minutes
            && GetRecordById(rkTeam, run.Id_Team)) {
            TeamBuf.FinLeg = uint8_t(unit);
            WriteRecord(rkTeam);
        }
    }
    GaugeStop();
}

} // namespace

// Equal neighbours share a place and the next one skips: 10, 10, 12 give 1, 1, 3. A run without a
// place gets NoPlace and does not advance the count. Calls must come in sorted order, as only the
// last value is remembered.
int32_t TPlaceRanker::Next(const QString &orderValue, bool placed)
{
    if (!placed) return NoPlace;
    const QString value = orderValue.trimmed();
    ++counter;
    // The flag lets the first placed value take the counter even if it equals the initial
    // lastValue.
    if (!counted || value != lastValue) lastPlace = counter;
    counted = true;
    lastValue = value;
    return lastPlace;
}

int32_t TPlaceRanker::Next(const TPackedTime &time, bool placed)
{
    // Every field of the time, so hundredths still part two times.
    return Next(QStringLiteral("%1:%2.%3").arg(time.Minutes).arg(time.Seconds).arg(time.Hundredths),
        placed && !isStatus(time));
}

bool RunTakesPlace(const TRunRecord &run, bool total)
{
    return !isStatus(total ? run.TotalTime : run.RunTime) && !run.NoOrder;
}

QString PlaceNumberText(int32_t place)
{
    // NoPlace and anything above it prints as an empty text.
    return place >= NoPlace ? QString() : QString::number(place);
}

void CalculateSplitPlaces()
{
    for (int pass = 1; pass <= 2; ++pass) {
        try {
            rankSplits(pass);
        } catch (...) {
            // The ranking stops its gauge only at its normal end, so an exception has to stop it
            // here before going on to the caller.
            GaugeStop();
            throw;
        }
    }
}

void CalculateStageTotals(int firstStage, int lastStage, int relay)
{
    if (firstStage == 0) firstStage = 1;
    if (relay == 0) {
        if (lastStage == 0) lastStage = CurrentStage;
    } else if (lastStage == 0) {
        QString answer = QStringLiteral("1");
        // Cancelling the question leaves all records as they are. An answer that is no number
        // becomes 0, and the loop below then does nothing.
        if (!MyInputQuery(LangText("Do úseku", "Till leg"), QString(), answer)) return;
        lastStage = answer.trimmed().toInt();
    }
    // Only stages are capped at MaxStages; a number of legs is taken as given.
    if (relay == 0) lastStage = std::min(lastStage, MaxStages);
    for (int unit = firstStage; unit <= lastStage; ++unit) {
        for (int pass = 1; pass <= 2; ++pass) {
            // The first unit has no earlier one to add to, so only its stage places are ranked and
            // TotalPlace stays untouched.
            if (pass == 2 && unit == 1) continue;
            try {
                rankUnit(unit, pass, relay != 0);
            } catch (...) {
                GaugeStop();
                throw;
            }
        }
    }
}

int PointsForPlace(
    int32_t place, bool noOrder, int winner, int firstBonus, int secondBonus, int thirdBonus)
{
    if (place >= NoPlace || noOrder) return 0;
    // With 100 for the winner and a first bonus of 5, place 1 gets 105 and place 4 gets 97, while
    // place 120 would come to -19 and gets 0. The sum is made in 64 bits and clamped after the
    // bonus.
    int64_t points = int64_t(winner) - place + 1;
    if (place == 1) points += firstBonus;
    if (place == 2) points += secondBonus;
    if (place == 3) points += thirdBonus;
    return int(std::clamp<int64_t>(points, 0, INT32_MAX));
}

void CalculatePoints(int winner, int firstBonus, int secondBonus, int thirdBonus)
{
    // The points below are derived from RunBuf.Place, so the places of the stage are brought up to
    // date first.
    CalculateStageTotals(CurrentStage, CurrentStage, 0);
    // The ids are gathered first, so that nothing is written while the walk over the runs is still
    // going on.
    QList<int32_t> runs;
    WalkStageRuns(CurrentStage, [&] {
        runs.append(RunBuf.Header.Id);
        return false;
    });
    TTableBatch batch({rkRun});
    for (const int32_t id : std::as_const(runs)) {
        if (!GetRecordById(rkRun, id)) continue;
        RunBuf.Points = float(PointsForPlace(
            RunBuf.Place, RunBuf.NoOrder, winner, firstBonus, secondBonus, thirdBonus));
        WriteRecord(rkRun);
    }
}
