/*
 * Presents one finish or start queue as grid rows and carries edits of a row on into the
 * competitor's run. Reload fills a list of entry ids, a row number is a 1-based position in that
 * list, and each access reads the entry again by id into FinishBuf. An edit is written to the
 * queue entry first, then processEditedEntry passes the time to the run, its splits and its
 * result. The record buffers are shared globals that a look-up can overwrite, so methods copy an
 * entry or run they still need. Before rewriting or deleting an entry, its record has to be
 * fetched by GetRow or GetRecordById.
 */
#include "finish/CilFrontaRows.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/ResultStatus.h"
#include "data/TypedValues.h"
#include "finish/FinishQueue.h"

namespace {

constexpr TMinSec NoTimeValue = 32000;

// Null until SetFinishQueueRows is called. Nothing here deletes the object, so whoever installed
// it must replace the pointer before the object goes away.
TCilFrontaRows *finishQueueRows = nullptr;

// Two values count as no time: one with the minutes of NoTime, whatever its other parts, and the
// default-constructed one. A stored time equal to that default therefore shows as an empty cell.
bool hasTime(const TPackedTime &time)
{
    return time.Minutes != NoTime.Minutes && !(time == TPackedTime {});
}

QString headerText(int col)
{
    switch (col) {
    case 1:
        return LangText("Čas", "Time");
    case 2:
        return LangText("Číslo", "Number");
    case 3:
        return LangText("St.Č.", "St.N.");
    case 4:
        return LangText("Jméno", "Name");
    case 5:
        return LangText("Oddíl", "Club");
    case 6:
        return LangText("Reg.č.", "Nat.code");
    case 7:
        return LangText("Výsledek", "Result");
    case 8:
        return LangText("Kateg.", "Class");
    case 9:
        return LangText("e-průkaz", "e-card");
    case 10:
        return LangText("Půj.", "Lent");
    default:
        return QString();
    }
}

} // namespace

TCilFrontaRows::TCilFrontaRows(int mode, int queueNo) : FMode(mode), FQueue(queueNo) { }

// Rebuilds the row list and finds the last row with a run and the last with a time. Gaps do not
// matter: with runs on rows 1, 2 and 5 the last row with a run is 5. The tenths option is read
// once here, not for every cell.
void TCilFrontaRows::Reload()
{
    FIds.clear();
    FLastWithRun = 0;
    FLastWithTime = 0;
    FTenths = AnyClassStageOptionSet();
    FIds = QueueEntryIds(FQueue, FMode);
    for (int row = 1; row <= FIds.size(); ++row) {
        // An entry that cannot be read is skipped but keeps its row number, so rows and ids stay
        // aligned.
        if (!ReadRecordById(rkFinishQueue, FIds.at(row - 1))) continue;
        const TFinishQueueRecord &e = FinishBuf;
        // The mark -1 (a typed "-") counts as filled too, so such a row is not offered to the next
        // competitor.
        if (e.Id_Run != 0) FLastWithRun = row;
        if (hasTime(e.FinishTime)) FLastWithTime = row;
    }
}

bool TCilFrontaRows::ReadRow(int row) const
{
    if (row < 1 || row > FIds.size()) return false;
    return ReadRecordById(rkFinishQueue, FIds.at(row - 1));
}

bool TCilFrontaRows::GetRow(int row)
{
    if (row < 1 || row > FIds.size()) return false;
    return GetRecordById(rkFinishQueue, FIds.at(row - 1));
}

void TCilFrontaRows::SelectRow(int row, int col)
{
    // Set before the callback, so a handler that asks for a repaint of the current row gets the
    // new one.
    FCurrentRow = row;
    if (OnSelect) OnSelect(row, col);
}

int TCilFrontaRows::nextPosition() const
{
    // After the last entry listed: a row deleted in between must not give its position twice.
    if (FIds.isEmpty() || !ReadRow(int(FIds.size()))) return int(FIds.size()) + 1;
    // With positions 1, 2 and 3 and the second row deleted, two rows remain but the last holds
    // position 3, so the next is 4, where the row count alone would give 3 again.
    return qMax(int(FinishBuf.NoInQueue), int(FIds.size())) + 1;
}

void TCilFrontaRows::AppendQueueItem(int32_t runId, TMinSec time)
{
    const int position = nextPosition();
    const int32_t id = AppendQueueEntry(FQueue, FMode, position, runId, time);
    // When no entry could be made, the list, the last-row marks and the selection stay as they
    // were.
    if (id <= 0) return;
    FIds.append(id);
    if (runId > 0) FLastWithRun = int(FIds.size());
    if (MinSecToHundredths(time) != MinSecToHundredths(NoTimeValue) && time != 0)
        FLastWithTime = int(FIds.size());
    SelectRow(int(FIds.size()), 1);
}

// Counts the row just served as filled and selects the one after it, held between 1 and the last
// row. With 5 rows and the mark going from 4 to 5, the next row would be 6, so row 5 is selected.
void TCilFrontaRows::AdvanceNextRow()
{
    ++FLastWithRun;
    SelectRow(qMin(NextRow(), qMax(RowCount(), 1)), 2);
}

void TCilFrontaRows::RepaintCurrentRow()
{
    if (OnRepaintRow) OnRepaintRow(FCurrentRow);
}

void TCilFrontaRows::ShowRowCompetitor(int row)
{
    if (!ReadRow(row)) return;
    const int32_t runId = FinishBuf.Id_Run;
    if (runId > 0 && ReadRecordById(rkRun, runId)) ShowFinishCompetitor(runId);
}

QString TCilFrontaRows::CellText(int col, int row)
{
    if (row == 0) return headerText(col);
    if (col == 0) return QString::number(row);
    if (col > 10 || !ReadRow(row)) return QString();
    // Copied because loading the run and its related records below works through shared buffers.
    const TFinishQueueRecord entry = FinishBuf;
    if (col == 1) {
        if (!hasTime(entry.FinishTime)) return QString();
        return PackedTimeToStrTenths(entry.FinishTime, FTenths).trimmed();
    }
    // Id_Run has three cases: -1 is a row marked "-", 0 a row without a competitor, and a positive
    // value a run.
    if (entry.Id_Run == -1) return col == 2 ? QStringLiteral("-") : QString();
    if (entry.Id_Run <= 0 || !LoadRun(entry.Id_Run, true, true)) return QString();
    const TRunRecord run = RunBuf;
    switch (col) {
    case 2:
        // Shows the kind of number that SetCellText accepts in this column: start numbers when
        // StartNoInput is set, else the competitor or team-leg number.
        if (StartNoInput) return RunStartNoText().trimmed();
        return TeamLegOrNumberText(run.Id_Team, run.Leg, run.Id_Comp);
    case 3:
        return RunStartNoText().trimmed();
    case 4:
        return PersonBuf.Name;
    case 5:
        return ClubShortNameById(PersonBuf.Id_Club);
    case 6:
        return PersonBuf.NatCode;
    case 7:
        return ResultStatusText(run, ClassBuf, CurrentStage, false).trimmed();
    case 8:
        return ClassBuf.Name;
    case 9:
        return run.ChipNo > 0 ? QString::number(run.ChipNo) : QString();
    case 10:
        return run.ChipLent ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return QString();
    }
}

bool TCilFrontaRows::IsCellValid(int col, const QString &text) const
{
    return col != 1 || !text.trimmed().isEmpty();
}

int TCilFrontaRows::AddRowData()
{
    AppendQueueItem(0, NoTimeValue);
    SelectRow(RowCount(), 1);
    return RowCount();
}

void TCilFrontaRows::DeleteRowData(int row)
{
    if (!GetRow(row)) return;
    // Deletes the record GetRow has just positioned on. Reload must follow, as later rows move up
    // by one and the last-row marks may change.
    DeleteRecord(rkFinishQueue);
    Reload();
}

void TCilFrontaRows::SetCellText(int col, int row, const QString &text)
{
    if (col != 1 && col != 2) return;
    // A finish time no field can hold is refused before a queue item is made for it.
    const std::optional<TPackedTime> finish
        = col == 1 ? typedPackedTime(text) : std::optional<TPackedTime>(NoTime);
    // For column 2 the value is NoTime, so only a typed time can be refused here.
    if (!finish) {
        MyMessageDlg(QString(), typedTimeRefusal(text), mtWarning, mbOK, 0);
        return;
    }
    // Typing below the list adds just one row: an edit of row 9 in a list of 5 goes to row 6.
    if (row > RowCount()) {
        AppendQueueItem(0, NoTimeValue);
        row = RowCount();
    }
    if (!GetRow(row)) return;
    // Kept for putting the entry back if its time is refused. For a row just appended this is the
    // empty entry, so the row itself stays.
    const TFinishQueueRecord before = FinishBuf;
    if (col == 1) {
        FinishBuf.FinishTime = *finish;
        // An edit higher up must not pull the mark back: with the last time on row 7, typing one
        // on row 3 leaves it at 7.
        if (hasTime(FinishBuf.FinishTime)) FLastWithTime = qMax(FLastWithTime, row);
    } else {
        const QString typed = text.trimmed();
        bool known = false;
        if (typed == QLatin1String("-")) {
            FinishBuf.Id_Run = -1;
            known = true;
        } else {
            const TFinishQueueRecord entry = FinishBuf;
            const QString idText = StartNoInput ? StartNoToRunIdText(CurrentStage, typed) : typed;
            known = !idText.isEmpty() && FindRunByIdText(CurrentStage, idText);
            // Text that matches no run stores 0, which also takes away a competitor the row had
            // before.
            const int32_t runId = known ? RunBuf.Header.Id : 0;
            // The look-up moved the finish-queue buffer's neighbours; write the entry by its id.
            GetRecordById(rkFinishQueue, entry.Header.Id);
            FinishBuf = entry;
            FinishBuf.Id_Run = runId;
        }
        if (known) FLastWithRun = qMax(FLastWithRun, row);
    }
    // Must come before processEditedEntry, which reads the row from the store again.
    WriteCurrentRecord(rkFinishQueue);
    // A refused start must not stay in the start queue: a later recalculation takes it from
    // there.
    if (!processEditedEntry(row) && GetRecordById(rkFinishQueue, before.Header.Id)) {
        FinishBuf = before;
        WriteCurrentRecord(rkFinishQueue);
    }
    ShowRowCompetitor(row);
    if (OnRepaintRow) OnRepaintRow(row);
}

// A row with a time and a competitor: the time goes into the run as the event asks.
bool TCilFrontaRows::processEditedEntry(int row)
{
    // True lets the edited entry stand, also when there is nothing to work out. False comes only
    // from a start not before the finish, and SetCellText then restores the old entry.
    if (!ReadRow(row)) return true;
    const TFinishQueueRecord entry = FinishBuf;
    const TMinSec time = PackedToMinSec(entry.FinishTime);
    if (!hasTime(entry.FinishTime) || time <= 0 || entry.Id_Run <= 0) return true;
    if (!LoadRun(entry.Id_Run, false, false)) return true;
    const TRunRecord run = RunBuf;
    const TEventSettings &e = EventSettingsBuf;
    int missing = 0;
    int shortfall = 0;
    int checked = 0;
    if (FMode == 1) {
        // A start-queue time is a start: taken as a finish it would end the last split there.
        // Unless the event asks, the run keeps its times and splits.
        if (e.QueueRecalc == 0) return true;
        const bool finished = hasTime(run.FinishTime);
        // A start at or after the finish (a typo) would give negative splits and running time.
        if (finished && time >= PackedToMinSec(run.FinishTime)) {
            MyMessageDlg(QString(),
                FormatS(LangText("Start %s není před cílem %s, závodník si ponechá svůj start.",
                            "Start %s is not before the finish %s; the competitor keeps his "
                            "start."),
                    {PackedTimeToStr(entry.FinishTime).trimmed(),
                        PackedTimeToStr(run.FinishTime).trimmed()}),
                mtWarning, mbOK, 0);
            return false;
        }
        if (!GetRecordById(rkRun, run.Header.Id)) return true;
        // Stored before the test for a finish, so a runner still out gets the new start as well.
        RunBuf.StartTime = entry.FinishTime;
        WriteRecord(rkRun);
        // A runner still out has no card and no result to work out again yet.
        if (!finished) return true;
        // As a start typed at the finish: the card is checked again and the result follows.
        if (e.ElectronicPunching == 1)
            checked = StorePunchesAndSplits(run.Header.Id, run.ChipNo, run.ChipUse, time,
                PackedToMinSec(run.FinishTime), false, missing, shortfall, nullptr);
        // Status 0 sets no particular status, and the run's own points are passed on instead of
        // being summed again. Without electronic punching `checked` is still 0, so the punches
        // count as correct.
        WriteCompetitorResult(CurrentStage, run.Header.Id, QString(), run.CheckTime,
            entry.FinishTime, run.FinishTime, 0, checked != rsWrongPunch, missing, shortfall,
            run.Points, true);
        return true;
    }
    if (e.ElectronicPunching == 1)
        checked = StorePunchesAndSplits(run.Header.Id, run.ChipNo, run.ChipUse,
            PackedToMinSec(run.StartTime), time, false, missing, shortfall, nullptr);
    // By now the splits already follow the new finish time; this setting holds back only the
    // result and the ticket.
    if (e.QueueRecalc == 0) return true;
    WriteCompetitorResult(CurrentStage, run.Header.Id, QString(), run.CheckTime, run.StartTime,
        entry.FinishTime, 0, checked != rsWrongPunch, missing, shortfall, run.Points, true);
    // Comes after the result is written, so that a ticket can show it.
    if (PrintTickets && OnPrintTicket) OnPrintTicket(run.Header.Id);
    return true;
}

bool TCilFrontaRows::ConfirmAndChangeRowCompetitor(int row, int lane)
{
    if (MyMessageDlg(QString(),
            FormatS(LangText("Změnit závodníka v %s. řádku cílové fronty a zapsat mu načtený "
                             "e-průkaz?",
                        "Changes competitor in the %s row of finish queue and write read e-card "
                        "to him?"),
                {QString::number(row)}),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return false;
    return ChangeRowCompetitor(row, lane);
}

// Takes the card number from the run now on the row, has the card assigned to another run, points
// the queue entry at that run and works out its result with the row's finish time. Returns false,
// with the entry unchanged, when the row has no run with a card or no run was assigned.
bool TCilFrontaRows::ChangeRowCompetitor(int row, int lane)
{
    if (!ReadRow(row)) return false;
    const TFinishQueueRecord entry = FinishBuf;
    // Without a competitor on the row there is no card to give to another one.
    if (entry.Id_Run <= 0 || !LoadRun(entry.Id_Run, false, false) || RunBuf.ChipNo <= 0)
        return false;
    // Copied now, because loading the newly assigned run replaces RunBuf.
    const int32_t cardNo = RunBuf.ChipNo;
    const int32_t runId = AssignCardWithoutRecord(cardNo, lane);
    if (runId <= 0 || !LoadRun(runId, false, false)) return false;
    const TRunRecord run = RunBuf;
    if (GetRecordById(rkFinishQueue, entry.Header.Id)) {
        FinishBuf.Id_Run = runId;
        WriteCurrentRecord(rkFinishQueue);
    }
    int missing = 0;
    int shortfall = 0;
    int checked = 0;
    if (EventSettingsBuf.ElectronicPunching == 1)
        checked = StorePunchesAndSplits(runId, cardNo, 0, PackedToMinSec(run.StartTime),
            PackedToMinSec(entry.FinishTime), false, missing, shortfall, nullptr);
    // NoTime keeps the new run's stored check and start times. Points of -1 have a score run's
    // points summed afresh, since those stored did not come from this card.
    WriteCompetitorResult(CurrentStage, runId, QString(), NoTime, NoTime, entry.FinishTime, 0,
        checked != rsWrongPunch, missing, shortfall, -1, true);
    return true;
}

TCilFrontaRows *FinishQueueRows()
{
    return finishQueueRows;
}

void SetFinishQueueRows(TCilFrontaRows *rows)
{
    finishQueueRows = rows;
}
