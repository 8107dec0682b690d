#pragma once
// The finish-queue entry: one finish of a competitor waiting in the queue of a finish lane.
// Layout, image keeping and buffer reset work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"
#include "data/Times.h"

#include <QtCore/QByteArray>
#include <array>
#include <cstdint>

struct TFinishQueueRecord
{
    static constexpr int RecordSize = 23;

    TRecordHeader Header; // 0, id = Id_FinishQ
    uint16_t StageNo = 0; // 5
    uint8_t FinishNo = 0; // 7, the finish (lane)
    uint8_t Status = 0; // 8, 0 finish queue, 1 start queue
    uint16_t NoInQueue = 0; // 9, position in the queue
    TPackedTime FinishTime; // 11
    int32_t Id_Run = 0; // 15
    std::array<uint8_t, 4> F19 {};

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TFinishQueueRecord FinishBuf;

// The defaults of a new entry: the current stage, finish 1, no finish time.
void InitFinishBuffer(TFinishQueueRecord &rec);
void InitFinishBuffer();

// The record object of a finish-queue entry.
class TCilFronta : public TAbsObject
{
public:
    TCilFronta();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // stage x 1000000 + finish number x 100000 + status x 10000 + position; it follows the
    // order of the four fields while finish number and status stay below 10 and the position
    // below 10000.
    static int32_t MakeKey(int stage, int finishNo, int status, int position);

    TFinishQueueRecord Rec;
};

// The entry with the key, read into FinishBuf; false, with FinishBuf reset, when there is none.
bool FindFinishEntry(int stage, int finishNo, int status, int position);
// Entries that are not deleted and have the stage, finish number and status.
int CountFinishEntries(int stage, int finishNo, int status);
