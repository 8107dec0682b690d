/*
 * Maps the finish-queue entry between its byte image and its fields, and looks entries up for
 * callers. The shared FinishBuf is the meeting point: ReadCurrentRecord fills it, the search
 * functions judge it, and TCilFronta copies it into or out of its own Rec. A search therefore
 * overwrites whatever FinishBuf held before.
 */
#include "data/FinishQueueRecord.h"

using namespace RecordFields;

TFinishQueueRecord FinishBuf;

namespace {

// One list of offsets serves both directions, so decode and encode cannot drift apart; S is const
// when encoding.
template<class S, class V> void visitFinish(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.StageNo);
    v.field(7, s.FinishNo);
    v.field(8, s.Status);
    v.field(9, s.NoInQueue);
    v.field(11, s.FinishTime);
    v.field(15, s.Id_Run);
    v.field(19, s.F19);
}

} // namespace

bool TFinishQueueRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitFinish(*this, v); });
}

bool TFinishQueueRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitFinish(*this, v); });
}

void InitFinishBuffer(TFinishQueueRecord &rec)
{
    rec = TFinishQueueRecord(); // zeroed first, the reserved bytes too
    rec.StageNo = uint16_t(CurrentStage);
    rec.FinishNo = 1;
    rec.FinishTime = NoTime;
}

void InitFinishBuffer()
{
    InitFinishBuffer(FinishBuf);
}

TCilFronta::TCilFronta()
{
    RecordKind = rkFinishQueue;
    // Resets the shared buffer as well, so an entry still held in FinishBuf is lost when an object
    // is created.
    InitFinishBuffer();
    TCilFronta::LoadFromBuffer();
}

void TCilFronta::LoadFromBuffer()
{
    Rec = FinishBuf;
}

void TCilFronta::StoreToBuffer()
{
    FinishBuf = Rec;
}

int32_t TCilFronta::MakeKey(int stage, int finishNo, int status, int position)
{
    // Summed in 64 bits before BoundedIndexKey gets it: stage 12, finish 1, status 0, position 7
    // gives 12100007.
    return BoundedIndexKey(
        int64_t(stage) * 1000000 + int64_t(finishNo) * 100000 + int64_t(status) * 10000 + position);
}

bool FindFinishEntry(int stage, int finishNo, int status, int position)
{
    if (SeekIndex(rkFinishQueue, TCilFronta::MakeKey(stage, finishNo, status, position)) > 0) {
        ReadCurrentRecord(rkFinishQueue);
        return true;
    }
    InitFinishBuffer();
    return false;
}

// Reading with ReadCurrentRecord keeps an own file's position on the entry, so NextRecord moves
// on by exactly one entry in storage order too.
int CountFinishEntries(int stage, int finishNo, int status)
{
    int count = 0;
    for (int32_t id = FirstRecord(rkFinishQueue); id > 0 && !RecordsEof(rkFinishQueue);
         id = NextRecord(rkFinishQueue)) {
        ReadCurrentRecord(rkFinishQueue);
        if (!IsRecordDeleted(rkFinishQueue) && FinishBuf.StageNo == stage
            && FinishBuf.FinishNo == finishNo && FinishBuf.Status == status)
            ++count;
    }
    return count;
}
