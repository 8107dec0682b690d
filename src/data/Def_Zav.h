#pragma once
// The event data model: record kinds, the header that begins every stored record, and the
// current stage that selects the records of nearly every operation.

#include "platform/RecordCodec.h"

#include <cstdint>

// The number by which the record store addresses a kind of record; 9 and 10 are not used.
enum TRecordKind : int16_t {
    rkEventSettings = 1,
    rkControl = 2,
    rkCourse = 3,
    rkClass = 4,
    rkTeamVariant = 5,
    rkLegClimb = 6,
    rkLine = 7,
    rkLinePoint = 8,
    rkClub = 11,
    rkPerson = 12,
    rkRun = 13,
    rkSplit = 14,
    rkPunch = 15,
    rkFinishQueue = 16,
    rkTeam = 17,
};

// The first 5 bytes of every record. Ids are signed 16-bit, so they run from 1 to 32767.
struct TRecordHeader
{
    static constexpr int Size = 5;
    uint8_t Deleted = 0; // 1 = deleted
    uint8_t Reserved[2] = {0, 0}; // not interpreted; copied as they stand
    int16_t Id = 0;
};

TRecordHeader readRecordHeader(RecordCodec::ConstBytes rec, size_t at = 0);
void writeRecordHeader(RecordCodec::Bytes rec, const TRecordHeader &header, size_t at = 0);

// The stage being worked on, 1..10; it indexes the per-stage settings of the event.
extern int32_t CurrentStage;
inline constexpr int MaxStages = 10;
