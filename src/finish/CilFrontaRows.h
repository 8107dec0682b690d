#pragma once
// The rows of a finish or start queue as its grid shows them, without the window: the entries of
// one queue number and status in the current stage, in key order, with what each column says,
// the edits of the time and competitor columns, and the link through which finish processing and
// the card-log follower put read cards into the queue.
//
// Row r (from 1) is the r-th entry listed, whatever position it stores: a deleted row leaves a gap
// in the positions that nobody renumbers, so every row operation goes through the row list.
// New entries take the position after the last one. Every new entry gets the grid's own queue
// number, so a second lane keeps its rows when the queue is loaded again.

#include "finish/CardToResult.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

class TCilFrontaRows : public TQueueGridLink
{
public:
    // `mode` 0 the finish queue, 1 the start queue (the status of its entries).
    explicit TCilFrontaRows(int mode = 0, int queueNo = 1);

    int Mode() const { return FMode; }
    // The queue (lane) whose entries the rows list; Reload lists them afresh.
    void SetQueueNumber(int queueNo) { FQueue = queueNo; }
    // Whether column 2 takes and shows start numbers.
    bool StartNoInput = false;
    // "Tisk lístečků": a time edited in the finish queue prints the run's ticket.
    bool PrintTickets = false;

    // What the window does for the rows.
    std::function<void(int row, int col)> OnSelect;
    std::function<void(int row)> OnRepaintRow;
    std::function<void(int32_t runId)> OnPrintTicket;

    // Lists the entries again (the grid's fill).
    void Reload();
    int RowCount() const { return int(FIds.size()); }
    int CurrentRow() const { return FCurrentRow; }
    void SelectRow(int row, int col);
    // The last row that has a time; 0 when none has.
    int LastRowWithTime() const { return FLastWithTime; }
    // The entry of the row into FinishBuf; false when the row has none.
    bool ReadRow(int row) const;
    // "Změnit záv.": the run of the row's card is chosen again (AssignCardWithoutRecord on the
    // lane's log) and takes the row, the card's punches and the row's finish time; false when
    // the row has no card or nobody was chosen.
    bool ChangeRowCompetitor(int row, int lane);
    // The same after the user has confirmed it for the row; false also when he has not.
    bool ConfirmAndChangeRowCompetitor(int row, int lane);

    // Column texts as the table of columns says; row 0 holds the headers.
    QString CellText(int col, int row);
    // An edit of column 1 (the time) or 2 (the competitor); a row beyond the last gets a new
    // entry first. Afterwards the row's competitor is shown.
    void SetCellText(int col, int row, const QString &text);
    // A time column needs a time.
    bool IsCellValid(int col, const QString &text) const;
    // Appends an empty entry (no run, no time) and selects its time; the new row.
    int AddRowData();
    void DeleteRowData(int row);
    // The competitor of the row in the competitor window.
    void ShowRowCompetitor(int row);

    // TQueueGridLink
    int QueueNumber() const override { return FQueue; }
    void AppendQueueItem(int32_t runId, TMinSec time) override;
    int NextRow() const override { return FLastWithRun + 1; }
    bool GetRow(int row) override;
    void AdvanceNextRow() override;
    void RepaintCurrentRow() override;

private:
    int nextPosition() const;
    // False when the edit is refused and the entry must go back to what it was.
    bool processEditedEntry(int row);

    int FMode = 0;
    int FQueue = 1;
    QList<int32_t> FIds;
    int FLastWithRun = 0;
    int FLastWithTime = 0;
    int FCurrentRow = 1;
    bool FTenths = false;
};

// The rows of the open finish-queue window, which registers them; nullptr while none is open.
TCilFrontaRows *FinishQueueRows();
void SetFinishQueueRows(TCilFrontaRows *rows);
