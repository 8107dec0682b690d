/*
 * Applies one operation to a range of queue rows, or to the start or punch times stored for the
 * current stage. The queue functions settle the lane, list the entry ids of that lane and status
 * once, and reach the rows through getQueueRow, which leaves the entry in FinishBuf. The time
 * shifts first gather the ids of the records to change, then load, alter and write them one by
 * one. Records pass through shared buffers (FinishBuf, RunBuf, PunchBuf), so a value needed after
 * the next load must be copied first.
 */
#include "finish/FinishTools.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/TableBatch.h"
#include "finish/CardToResult.h"
#include "finish/FinishQueue.h"
#include "finish/TicketPrinting.h"

#include <QtCore/QList>

namespace {

// Asks a whole number; false when cancelled.
bool askNumber(const QString &caption, const QString &prompt, const QString &initial, int &value)
{
    QString text = initial;
    if (!MyInputQuery(caption, prompt, text)) return false;
    value = StrToIntRound(text.trimmed());
    return true;
}

// Only a row given as 0 is asked for, and one still 0 after the question ends the work. The order
// is not checked here: with from above to, the caller's loop takes no row.
bool askRows(int &fromRow, int &toRow)
{
    const QString prompt = LangText("Řádek", "Row");
    if (fromRow == 0
        && !askNumber(LangText("Od řádku fronty", "From line in queue"), prompt,
            QStringLiteral("1"), fromRow))
        return false;
    if (toRow == 0
        && !askNumber(
            LangText("Do řádku fronty", "To line in queue"), prompt, QStringLiteral("1"), toRow))
        return false;
    return fromRow != 0 && toRow != 0;
}

QString formatHint()
{
    return QStringLiteral("\"1.42\"");
}

// The value that moves between two rows: a time or a run.
struct TQueueValue
{
    // The defaults mean "empty": ShiftQueueEntries writes them into the vacated row, and a run of
    // -1 makes the other queue functions skip that row.
    TPackedTime Time = NoTime;
    int32_t Run = -1;
};

TQueueValue valueOf(const TFinishQueueRecord &entry)
{
    return {entry.FinishTime, entry.Id_Run};
}

// The entry listed on the row, as the queue's grid lists the entries of the lane and status, into
// FinishBuf ready to be rewritten: a deleted row leaves a gap in the stored positions.
bool getQueueRow(const QList<int32_t> &rows, int row)
{
    // Rows count from 1 and the list from 0, so row 1 is rows.at(0); the range test must come
    // first to keep at() within the list.
    return row >= 1 && row <= rows.size() && GetRecordById(rkFinishQueue, rows.at(row - 1));
}

// Rewrites one field of the entry that getQueueRow has just put into FinishBuf; the other fields
// go back as they were read. An item other than 1 means the run.
void putValue(int item, const TQueueValue &value)
{
    if (item == 1)
        FinishBuf.FinishTime = value.Time;
    else
        FinishBuf.Id_Run = value.Run;
    WriteCurrentRecord(rkFinishQueue);
}

} // namespace

// Callers pass one variable as both arguments; `lane` is a copy, so the test after the assignment
// still sees the caller's value. A typed number below 1 becomes lane 1.
bool FinishToolsLane(int lane, int &result)
{
    result = lane > 0 ? lane : 1;
    if (lane > 0 || !NetworkMode) return true;
    QString text = QStringLiteral("1");
    if (!MyInputQuery(LangText("Koridor", "Lane"), LangText("Koridor", "Lane"), text)) return false;
    result = qMax(1, StrToIntRound(text.trimmed()));
    return true;
}

void RecalcFromFinishQueue(int action, int fromRow, int toRow, int lane, int status)
{
    if (!askRows(fromRow, toRow)) return;
    if (!FinishToolsLane(lane, lane)) return;
    bool useQueueTimes = false;
    if (action == 1)
        useQueueTimes
            = MyMessageDlg(QString(),
                  LangText("Použít cílové časy z fronty", "Use finish times from the queue"),
                  mtConfirmation, mbYesNo, 0)
            == mrYes;
    else if (action == 2)
        BeginTicketPrintJob(1);
    const int stage = CurrentStage;
    const QList<int32_t> rows = QueueEntryIds(lane, status);
    // Rows beyond the last entry have nothing to compute.
    toRow = qMin(toRow, int(rows.size()));
    // A first row beyond the queue would give a negative total: row 8 of 5 entries makes 5 - 8 + 1
    // = -2, held at 0.
    GaugeStart(
        LangText("Přepočet výsledků", "Recalculating results..."), qMax(toRow - fromRow + 1, 0));
    for (int row = fromRow; row <= toRow; ++row) {
        GaugeStep(row - fromRow + 1);
        if (!getQueueRow(rows, row)) continue;
        const TFinishQueueRecord entry = FinishBuf;
        if (entry.Id_Run <= 0) continue;
        if (!LoadRun(entry.Id_Run, true, false)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Závodník na řádku %s nebyl nalezen",
                            "Competitor on the row %s not found"),
                    {QString::number(row)}),
                mtWarning, mbOK, 0);
            continue;
        }
        const TRunRecord run = RunBuf;
        // Tickets are only buffered row by row; PrintFinishTicket follows once after the loop,
        // inside the job opened above. An early return from the loop would leave that job open.
        if (action == 2) {
            BufferFinishTicket(run.Header.Id, true, false);
            continue;
        }
        if (action != 1) continue;
        const TPackedTime finish = useQueueTimes ? entry.FinishTime : run.FinishTime;
        int missing = 0;
        int shortfall = 0;
        // Without electronic punching this stays 0, which differs from rsWrongPunch, so the result
        // is written as correctly punched with nothing missing.
        int checked = 0;
        if (EventSettingsBuf.ElectronicPunching == 1)
            checked = StorePunchesAndSplits(run.Header.Id, run.ChipNo, run.ChipUse,
                PackedToMinSec(run.StartTime), PackedToMinSec(finish), false, missing, shortfall,
                nullptr);
        WriteCompetitorResult(stage, run.Header.Id, QString(), run.CheckTime, run.StartTime, finish,
            0, checked != rsWrongPunch, missing, shortfall, -1, true);
    }
    GaugeStop();
    if (action == 2) {
        PrintFinishTicket();
        EndTicketPrintJob();
    }
}

void CopyStartQueueTimes(int fromRow, int toRow, int lane)
{
    if (!FinishToolsLane(lane, lane) || toRow < fromRow) return;
    const QList<int32_t> rows = QueueEntryIds(lane, 1);
    toRow = qMin(toRow, int(rows.size()));
    for (int row = fromRow; row <= toRow; ++row) {
        if (!getQueueRow(rows, row)) continue;
        const TFinishQueueRecord entry = FinishBuf;
        if (entry.Id_Run <= 0 || !GetRecordById(rkRun, entry.Id_Run)) continue;
        // In a start queue (status 1) the entry's FinishTime holds the start time. RunBuf was
        // filled by the lookup above, so the run's other fields are kept.
        RunBuf.StartTime = entry.FinishTime;
        WriteRecord(rkRun);
    }
}

// With `step` 1 and rows 2..4 of A B C D E the queue becomes A, empty, B, C, D: the row after
// `toRow` takes a value too, and its own is overwritten. With `step` -1 it becomes B, C, D, empty,
// E.
void ShiftQueueEntries(int status, int lane, int fromRow, int item, int step, int toRow)
{
    if (!FinishToolsLane(lane, lane) || toRow < fromRow || (step != 1 && step != -1)) return;
    const QList<int32_t> rows = QueueEntryIds(lane, status);
    // Both reads fill FinishBuf, so the value is taken before the target is loaded. When the
    // source is gone the target keeps its value; when there is no target nothing is written.
    const auto move = [&](int from, int to) {
        if (!getQueueRow(rows, from)) return;
        const TQueueValue value = valueOf(FinishBuf);
        if (getQueueRow(rows, to)) putValue(item, value);
    };
    // Only rows up to the last entry can give a value.
    const int lastGiving = qMin(toRow, int(rows.size()));
    // Moving down starts at the bottom so that each row is read before it is overwritten; from the
    // top, the first value would be copied through the whole range. Moving up needs the opposite
    // order.
    if (step == 1) {
        for (int row = lastGiving; row >= fromRow; --row)
            move(row, row + 1);
        if (getQueueRow(rows, fromRow)) putValue(item, TQueueValue());
    } else {
        for (int row = fromRow; row <= lastGiving; ++row)
            move(row, row - 1);
        if (getQueueRow(rows, toRow)) putValue(item, TQueueValue());
    }
}

void ShiftStartTimes()
{
    QString text = QStringLiteral("0.00");
    if (!MyInputQuery(LangText("Posun startu ve formátu ", "Move start in format ") + formatHint(),
            LangText("Posun času", "Time difference"), text))
        return;
    const TMinSec difference = StrToMinSec(text);
    // A zero difference ends here, before the second question, as no time would change.
    if (MinSecToHundredths(difference) == 0) return;
    int fromMinute = 0;
    const QString fromText = LangText("Posunout od minuty", "Move from minute");
    if (!askNumber(fromText, fromText, QStringLiteral("0"), fromMinute)) return;
    ShiftStartTimesBy(difference, fromMinute);
}

int ShiftStartTimesBy(TMinSec difference, int fromMinute)
{
    QList<int32_t> runs;
    // Ids are gathered before anything is written, so the choice rests on the old times alone and
    // the walk is finished when the writing starts.
    WalkStageRuns(CurrentStage, [&] {
        const int minutes = RunBuf.StartTime.Minutes;
        // Statuses and "no start" are no times to move.
        if (minutes >= fromMinute && minutes < rsWrongPunch) runs.append(RunBuf.Header.Id);
        return false;
    });
    const TTableBatch batch({rkRun});
    GaugeStart(
        LangText("Posun startu závodníků...", "Move competitors start times..."), int(runs.size()));
    int moved = 0;
    for (int32_t id : runs) {
        GaugeStep(++moved);
        if (!GetRecordById(rkRun, id)) continue;
        // The sum is made in minutes and seconds with carry: a start at 10.30 moved by 1.42
        // becomes 12.12.
        RunBuf.StartTime = MinSecToPacked(AddMinSec(PackedToMinSec(RunBuf.StartTime), difference));
        WriteRecord(rkRun);
    }
    GaugeStop();
    return moved;
}

void ShiftPunchTimes()
{
    QString text = QStringLiteral("0.00");
    if (!MyInputQuery(
            LangText("Posun čas ražení ve formátu ", "Move punch times in format ") + formatHint(),
            LangText("Posun času", "Time difference"), text))
        return;
    const TMinSec difference = StrToMinSec(text);
    if (MinSecToHundredths(difference) == 0) return;
    QString codes;
    if (!MyInputQuery(
            LangText("Zadej kód kontroly nebo seznam kódů", "Enter control code or list of codes")
                + QStringLiteral("  (31,32,33)"),
            QString(), codes)
        || codes.isEmpty())
        return;
    int fromMinute = 0;
    if (!askNumber(LangText("Posunout od minuty", "Move since minute"),
            LangText("Posunout od minuty", "Move from minute"), QStringLiteral("0"), fromMinute))
        return;
    const int moved = ShiftPunchTimesBy(difference, codes, fromMinute);
    MyMessageDlg(QString(),
        FormatS(LangText("%s časů ražení přepsáno", "%s punch times replaced"),
            {QString::number(moved)}),
        mtInformation, mbOK, 0);
}

int ShiftPunchTimesBy(TMinSec difference, const QString &codes, int fromMinute)
{
    // Commas around the list and the code make whole codes match: 31 is found in ",31,32," but not
    // in ",131,". Codes must be typed without spaces, since "31, 32" does not match 32.
    const QString list = QLatin1Char(',') + codes + QLatin1Char(',');
    const int stage = CurrentStage;
    const QList<int32_t> punches = LiveRecordIds(rkPunch, [&] {
        const TPunchRecord &p = PunchBuf;
        return p.StageNo == stage
            && list.contains(QLatin1Char(',') + QString::number(p.ContCode) + QLatin1Char(','))
            && p.PunchTime.Minutes >= fromMinute && p.PunchTime.Minutes < NoTime.Minutes;
    });
    const TTableBatch batch({rkPunch});
    GaugeStart(LangText("Posun časů ražení...", "Move punch times..."), int(punches.size()));
    int moved = 0;
    for (int32_t id : punches) {
        GaugeStep(moved + 1);
        if (!GetRecordById(rkPunch, id)) continue;
        PunchBuf.PunchTime
            = MinSecToPacked(AddMinSec(PackedToMinSec(PunchBuf.PunchTime), difference));
        WriteRecord(rkPunch);
        // Counted after the write, so a punch that could not be loaded is left out of the number
        // reported to the user.
        ++moved;
    }
    GaugeStop();
    return moved;
}
