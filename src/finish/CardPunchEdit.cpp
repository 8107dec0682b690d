/*
 * Edits one run's stored punches and split times row by row, writing each change to the database
 * at once. Both editors start with TEditedRun::Load, which notes the keys, times and course codes
 * of the run, and then look up the record behind a cell whenever it is shown or changed. PunchBuf,
 * SplitBuf and RunBuf are shared buffers, so a record has to be found again right before it is
 * written or deleted. Punch edits set a flag, and Close then recomputes the splits once for the
 * whole session; split edits are final as typed.
 */
#include "finish/CardPunchEdit.h"

#include "common/MyMessageDlg.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/TypedValues.h"
#include "data/WorkCourse.h"
#include "finish/CardToResult.h"

namespace {

// A typed minutes.seconds time, read as every typed time is; 0 or nothing is no time. A text
// that is no time is refused with the same message, and the stored time stays.
std::optional<TPackedTime> typedTime(const QString &text)
{
    // There are three outcomes: an empty optional for refused text, NoTime for zero or empty text,
    // and otherwise the packed time. Callers must test the optional before they store anything.
    const std::optional<TPackedTime> time = typedPackedTime(text);
    if (!time) {
        MyMessageDlg(QString(), typedTimeRefusal(text), mtWarning, mbOK, 0);
        return std::nullopt;
    }
    return PackedToMinSec(*time) == 0 ? NoTime : *time;
}

QString timeText(const TPackedTime &time)
{
    return PackedTimeToStr(time).trimmed();
}

// The run is fetched afresh, so only its punch count differs from what is stored. The count is
// held in a byte, hence the limit of 255.
void writeRunPunchCount(int32_t runId, int count)
{
    if (!GetRecordById(rkRun, runId)) return;
    RunBuf.PunchesNo = uint8_t(std::clamp(count, 0, 255));
    WriteRecord(rkRun);
}

} // namespace

bool TEditedRun::Load(int32_t runId, bool warnClass)
{
    if (!LoadRun(runId, true, true)) return false;
    // The class check and the course loading below can change RunBuf. The copy is put back after
    // them because callers go on reading it, as TCardPunchRows::Open does for the punch count.
    const TRunRecord run = RunBuf;
    Stage = CurrentStage;
    RunId = runId;
    CardNo = run.ChipNo;
    CardUse = run.ChipUse;
    Start = PackedToMinSec(run.StartTime);
    Finish = PackedToMinSec(run.FinishTime);
    Name = PersonBuf.Name.trimmed();
    if (warnClass && WarnClassWithoutCourse()) return false;
    RunBuf = run;
    const bool course = LoadRunCourse();
    RunBuf = run;
    // Emptied before the result is tested, so a run without a course does not show the codes of
    // the run opened before it.
    CourseCodes.clear();
    if (!course) return false;
    const int controls = std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
    // Controls are numbered from 1 in CodesByNumber but from 0 in the list, which CourseCode
    // allows for.
    for (int n = 1; n <= controls; ++n)
        CourseCodes.append(WorkCourse.CodesByNumber[size_t(n)]);
    return true;
}

// ---- Punches

bool TCardPunchRows::Open(int32_t runId)
{
    Changed = false;
    if (!FRun.Load(runId, false)) return false;
    // Reads the RunBuf that Load has just restored. A stored count of 120 would be shown as 96
    // rows.
    FCount = std::clamp(int(RunBuf.PunchesNo), 0, MaxRows);
    return true;
}

QString TCardPunchRows::CellText(int col, int row) const
{
    switch (col) {
    case pcCourse: {
        const int code = FRun.CourseCode(row);
        return code > 0 ? QString::number(code) : QString();
    }
    case pcCode:
        // A row without a punch record shows an empty cell, as does the single row of a run that
        // has no punches.
        if (!FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, row)) return QString();
        return QString::number(PunchBuf.ContCode);
    case pcTime:
        if (!FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, row)) return QString();
        return timeText(PunchBuf.PunchTime);
    default:
        return QString();
    }
}

// Updates the punch if it exists and appends it otherwise. Code and time are passed by value for a
// reason: DeleteRow hands over fields of PunchBuf itself, and the search here reloads that buffer.
void TCardPunchRows::writePunch(int punchNo, int code, TPackedTime time)
{
    if (FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, punchNo)) {
        PunchBuf.ContCode = uint16_t(code);
        PunchBuf.PunchTime = time;
        WriteCurrentRecord(rkPunch);
        return;
    }
    InitPunchBuffer();
    PunchBuf.StageNo = uint8_t(FRun.Stage);
    PunchBuf.ChipNo = FRun.CardNo;
    PunchBuf.ChipUse = uint8_t(FRun.CardUse);
    PunchBuf.PunchNo = uint8_t(punchNo);
    PunchBuf.ContCode = uint16_t(code);
    PunchBuf.PunchTime = time;
    AppendCurrentRecord(rkPunch);
}

// The count in memory and the one in the run record change together, as the rows shown depend on
// the first and the next Open on the second.
void TCardPunchRows::setCount(int count)
{
    FCount = count;
    writeRunPunchCount(FRun.RunId, count);
}

void TCardPunchRows::materialise()
{
    if (FCount > 0) return;
    writePunch(1, 0, NoTime);
    setCount(1);
}

void TCardPunchRows::SetCellText(int col, int row, const QString &text)
{
    if ((col != pcCode && col != pcTime) || row < 1 || row > RowCount()) return;
    // The time is checked before materialise, so refused text leaves a run without punches
    // untouched. For the code column NoTime merely fills the optional and is not stored.
    const std::optional<TPackedTime> typed
        = col == pcTime ? typedTime(text) : std::optional<TPackedTime>(NoTime);
    if (!typed) return;
    materialise();
    const bool exists = FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, row);
    // The field that is not being edited keeps its stored value, or gets 0 or NoTime when the
    // punch has no record yet.
    int code = exists ? PunchBuf.ContCode : 0;
    TPackedTime time = exists ? PunchBuf.PunchTime : NoTime;
    if (col == pcCode)
        code = std::clamp(StrToIntRound(text.trimmed()), 0, 65535);
    else
        time = *typed;
    writePunch(row, code, time);
    Changed = true;
}

bool TCardPunchRows::InsertRow(int row)
{
    // Ensures a count of at least 1, which the clamp below needs for a valid range. Inserting into
    // a run without punches therefore gives two empty rows.
    materialise();
    if (FCount >= MaxRows) return false;
    row = std::clamp(row, 1, FCount);
    const int last = FCount + 1;
    if (!FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, last)) writePunch(last, 0, NoTime);
    setCount(last);
    // Works from the top down so that each punch is copied before it is overwritten. With 3
    // punches and row 2, punch 3 goes to 4 and 2 to 3, and then punch 2 is emptied.
    for (int n = last - 1; n >= row; --n) {
        if (!FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, n)) continue;
        const int code = PunchBuf.ContCode;
        const TPackedTime time = PunchBuf.PunchTime;
        writePunch(n + 1, code, time);
    }
    writePunch(row, 0, NoTime);
    Changed = true;
    return true;
}

void TCardPunchRows::DeleteRow(int row)
{
    if (FCount < 1 || row < 1 || row > FCount) return;
    // Works upwards, each punch taking the contents of the next. With 4 punches and row 2, punch 3
    // goes to 2 and 4 to 3, then record 4 is deleted and the count becomes 3. A gap in the records
    // is carried along as an empty punch.
    for (int n = row; n < FCount; ++n) {
        const bool next = FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, n + 1);
        writePunch(n, next ? PunchBuf.ContCode : 0, next ? PunchBuf.PunchTime : NoTime);
    }
    // The search makes the last punch the current record, which is the one DeleteRecord removes.
    if (FindPunch(FRun.Stage, FRun.CardNo, FRun.CardUse, FCount)) DeleteRecord(rkPunch);
    setCount(FCount - 1);
    Changed = true;
}

void TCardPunchRows::Close()
{
    if (!Changed) return;
    // Cleared before the work, so closing twice recomputes once. Start and finish are the values
    // read when the run was opened.
    Changed = false;
    int missing = 0;
    int shortfall = 0;
    StorePunchesAndSplits(FRun.RunId, FRun.CardNo, FRun.CardUse, FRun.Start, FRun.Finish, false,
        missing, shortfall, nullptr);
}

// ---- Splits

bool TSplitRows::Open(int32_t runId)
{
    if (!FRun.Load(runId, true)) return false;
    // One row more than there are controls, for the finish: 12 controls give 13 rows, and the code
    // cell of the last one is empty.
    FRows = int(FRun.CourseCodes.size()) + 1;
    return true;
}

QString TSplitRows::CellText(int col, int row) const
{
    if (col == scCode) {
        const int code = FRun.CourseCode(row);
        return code > 0 ? QString::number(code) : QString();
    }
    if (!FindSplit(FRun.Stage, FRun.RunId, row)) return QString();
    // A place of 32000 means none and is shown as an empty cell.
    const auto place = [](int32_t p) { return p == 32000 ? QString() : QString::number(p); };
    switch (col) {
    case scSplit:
        return timeText(SplitBuf.AbsTime);
    case scPlace:
        return place(SplitBuf.PlaceOnCont);
    case scLap:
        return timeText(SplitBuf.SplitTime);
    case scLapPlace:
        return place(SplitBuf.PlaceInPart);
    default:
        return QString();
    }
}

void TSplitRows::SetCellText(int col, int row, const QString &text)
{
    if (col != scSplit && col != scLap) return;
    const std::optional<TPackedTime> time = typedTime(text);
    // The split is searched for after the text has been accepted, so SplitBuf holds this row's
    // record when it is changed and written. Split and lap are separate fields; setting one does
    // not recalculate the other.
    if (!time || !FindSplit(FRun.Stage, FRun.RunId, row)) return;
    if (col == scSplit)
        SplitBuf.AbsTime = *time;
    else
        SplitBuf.SplitTime = *time;
    WriteCurrentRecord(rkSplit);
}

int TSplitRows::AddRow()
{
    // Positions are kept in a byte of the split's key under the run: 99 at most.
    if (FRows >= 99) return FRows;
    ++FRows;
    StoreSplit(FRun.Stage, FRun.RunId, FRows, 32000, 32000);
    // The run is read first for its present count, which may have changed since the editor was
    // opened.
    if (GetRecordById(rkRun, FRun.RunId)) writeRunPunchCount(FRun.RunId, RunBuf.PunchesNo + 1);
    return FRows;
}

void TSplitRows::DeleteRow(int row)
{
    // The row count and the later positions stay as they are, because a row number is a course
    // position; the deleted row simply shows empty cells.
    if (FindSplit(FRun.Stage, FRun.RunId, row)) DeleteRecord(rkSplit);
}
