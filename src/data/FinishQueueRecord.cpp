#include "data/FinishQueueRecord.h"

using namespace RecordFields;

TFinishQueueRecord FinishBuf;

namespace {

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
