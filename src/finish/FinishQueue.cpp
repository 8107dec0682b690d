#include "finish/FinishQueue.h"

#include "data/Def_Zav.h"
#include "data/FinishQueueRecord.h"

namespace {

constexpr TMinSec NoTimeValue = 32000;

// The entry under the kind's position: an own file counts its position from the entry under
// it, a table from the entry before.
int32_t positionedEntry()
{
    const int32_t pos = CurrentRecordPos(rkFinishQueue);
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
        GotoRecord(rkFinishQueue, id);
        FinishBuf = buffer;
    }
    SavedQueuePosition(const SavedQueuePosition &) = delete;
    SavedQueuePosition &operator=(const SavedQueuePosition &) = delete;

private:
    TFinishQueueRecord buffer;
    int32_t id;
};

} // namespace

TMinSec FindQueueTime(int32_t runId, int queueNo)
{
    if (runId <= 0) return NoTimeValue;
    const SavedQueuePosition saved;
    for (int32_t id = FirstRecord(rkFinishQueue); id > 0 && !RecordsEof(rkFinishQueue);
         id = NextRecord(rkFinishQueue)) {
        ReadCurrentRecord(rkFinishQueue);
        if (IsRecordDeleted(rkFinishQueue)) continue;
        if (FinishBuf.StageNo == CurrentStage && FinishBuf.FinishNo == queueNo
            && FinishBuf.Status == 1 && FinishBuf.Id_Run == runId)
            return PackedToMinSec(FinishBuf.FinishTime);
    }
    return NoTimeValue;
}

int32_t AppendQueueEntry(int status, int position, int32_t runId, TMinSec time)
{
    InitFinishBuffer();
    FinishBuf.Status = uint8_t(status);
    FinishBuf.NoInQueue = uint16_t(position);
    FinishBuf.Id_Run = runId;
    FinishBuf.FinishTime = time == NoTimeValue ? NoTime : MinSecToPacked(time);
    if (!AppendCurrentRecord(rkFinishQueue)) return -1;
    return GetBufferId(rkFinishQueue);
}
