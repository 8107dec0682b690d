/*
 * Finds, lists and appends finish-queue entries of the current stage by queue number and status,
 * without a window. Entries pass one at a time through the shared FinishBuf, which the walks read
 * and an append fills. FindQueueTime and MaxQueuePosition put the caller's position and buffer
 * back after a walk, while QueueEntryIds and AppendQueueEntry leave them changed. A registered
 * callback lets queue windows show a competitor without knowing the window that does it.
 */
#include "finish/FinishQueue.h"

#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/EventTables.h"
#include "data/FinishQueueRecord.h"
#include "platform/TableEngine.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr TMinSec NoTimeValue = 32000;

// Empty while no competitor window is open. It is tested before use because calling an empty
// std::function throws.
TShowRunCompetitor competitorView;

// The entry under the kind's position: an own file counts its position from the entry under
// it, a table from the entry before.
int32_t positionedEntry()
{
    const int32_t pos = CurrentRecordPos(rkFinishQueue);
    // At position 8 a table gives entry 7 and an own file entry 8.
    return KindUsesTable[rkFinishQueue] ? pos - 1 : pos;
}

// The kind's position and buffer, put back after a walk so that the entry a caller is working
// on stays current.
class SavedQueuePosition
{
public:
    SavedQueuePosition() : buffer(FinishBuf), id(positionedEntry()) { }
    ~SavedQueuePosition()
    {
        // The buffer is restored last, so that whatever the move does to FinishBuf is overwritten,
        // and changes the caller has not stored yet survive.
        GotoRecord(rkFinishQueue, id);
        FinishBuf = buffer;
    }
    // A copy would put the position back a second time, at a moment the caller does not expect.
    SavedQueuePosition(const SavedQueuePosition &) = delete;
    SavedQueuePosition &operator=(const SavedQueuePosition &) = delete;

private:
    TFinishQueueRecord buffer;
    int32_t id;
};

} // namespace

TMinSec FindQueueTime(int32_t runId, int queueNo)
{
    // Without this test an id of 0 could match entries that have no run.
    if (runId <= 0) return NoTimeValue;
    const SavedQueuePosition saved;
    for (int32_t id = FirstRecord(rkFinishQueue); id > 0 && !RecordsEof(rkFinishQueue);
         id = NextRecord(rkFinishQueue)) {
        ReadCurrentRecord(rkFinishQueue);
        // Deleted entries still come up in a walk and have to be passed over by hand.
        if (IsRecordDeleted(rkFinishQueue)) continue;
        if (FinishBuf.StageNo == CurrentStage && FinishBuf.FinishNo == queueNo
            && FinishBuf.Status == 1 && FinishBuf.Id_Run == runId)
            return PackedToMinSec(FinishBuf.FinishTime);
    }
    return NoTimeValue;
}

int32_t AppendQueueEntry(int queueNo, int status, int position, int32_t runId, TMinSec time)
{
    // Gives the fields not set below their values, the current stage among them.
    InitFinishBuffer();
    // The casts cut without a warning: queue number and status must lie within 0..255, the
    // position within 0..65535.
    FinishBuf.FinishNo = uint8_t(queueNo);
    FinishBuf.Status = uint8_t(status);
    FinishBuf.NoInQueue = uint16_t(position);
    FinishBuf.Id_Run = runId;
    FinishBuf.FinishTime = time == NoTimeValue ? NoTime : MinSecToPacked(time);
    if (!AppendCurrentRecord(rkFinishQueue)) return -1;
    return GetBufferId(rkFinishQueue);
}

QList<int32_t> QueueEntryIds(int queueNo, int status)
{
    std::vector<std::pair<int, int32_t>> found;
    for (int32_t id = FirstRecord(rkFinishQueue); id > 0 && !RecordsEof(rkFinishQueue);
         id = NextRecord(rkFinishQueue)) {
        ReadCurrentRecord(rkFinishQueue);
        if (IsRecordDeleted(rkFinishQueue)) continue;
        const TFinishQueueRecord &e = FinishBuf;
        if (e.StageNo == CurrentStage && e.FinishNo == queueNo && e.Status == status)
            found.emplace_back(int(e.NoInQueue), e.Header.Id);
    }
    // Pairs compare by position and then by id: (2, 40), (1, 57), (1, 12) come out as 12, 57, 40.
    std::sort(found.begin(), found.end());
    QList<int32_t> ids;
    ids.reserve(qsizetype(found.size()));
    for (const auto &entry : found)
        ids.append(entry.second);
    return ids;
}

int MaxQueuePosition(int queueNo, int status)
{
    if (KindUsesTable[rkFinishQueue]) {
        TDbDatabase *db = FinishTable().Database();
        if (!db || !db->IsOpen()) return 0;
        QSqlQuery q(db->Connection());
        // The database finds the maximum itself, so the current entry does not move and nothing
        // needs to be put back.
        q.prepare(QStringLiteral("SELECT max(NoInQueue) FROM FINISH WHERE FinishNo = ? AND "
                                 "Status = ? AND StageNo = ?"));
        q.addBindValue(queueNo);
        q.addBindValue(status);
        q.addBindValue(int(CurrentStage));
        if (!q.exec()) {
            WriteLog(QStringLiteral("Finish queue positions: ") + q.lastError().text(), 1);
            return 0;
        }
        // Without matching rows max() is null, which toInt() turns into 0, the same answer as the
        // walk below gives.
        return q.next() ? q.value(0).toInt() : 0;
    }
    const SavedQueuePosition saved;
    int highest = 0;
    for (int32_t id = FirstRecord(rkFinishQueue); id > 0 && !RecordsEof(rkFinishQueue);
         id = NextRecord(rkFinishQueue)) {
        ReadCurrentRecord(rkFinishQueue);
        if (IsRecordDeleted(rkFinishQueue)) continue;
        if (FinishBuf.StageNo == CurrentStage && FinishBuf.FinishNo == queueNo
            && FinishBuf.Status == status)
            highest = qMax(highest, int(FinishBuf.NoInQueue));
    }
    return highest;
}

void SetFinishCompetitorView(TShowRunCompetitor show)
{
    competitorView = std::move(show);
}

bool ShowFinishCompetitor(int32_t runId)
{
    if (!competitorView) return false;
    competitorView(runId);
    return true;
}
