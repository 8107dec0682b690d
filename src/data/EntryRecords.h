#pragma once
// The records of the entries side: persons (competitors), their runs, the split times and the
// punches of read-out e-cards. The same packed little-endian layouts are the records of the own
// record files and the current-record buffers that the table rows are copied through.
//
// Each struct holds the typed fields and the image they were read from (RecordFields.h):
// decode() takes a stored image, encode() gives it back with the fields put in, so bytes that
// no field names and texts that nobody changed keep what the file held. A buffer reset starts
// from an all-zero image, so nothing of an earlier record stays in a new one.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"
#include "data/Times.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

// A competitor; the header id is the person id.
struct TPersonRecord
{
    static constexpr int RecordSize = 186;

    TRecordHeader Header; // 0
    uint16_t Id_Comp = 0; // 5, a copy of the id
    QString Name; // 7 (40)
    QString NatCode; // 48, registration code (10)
    int32_t Lic = 0; // 59, licence class 1..6, 7 none
    uint8_t F63 = 0;
    uint16_t F64 = 0;
    uint16_t Id_Club = 0; // 66
    std::array<uint8_t, 11> F68 {};
    int32_t F79 = 0;
    QString StartNo; // 83 (8)
    TPackedTime TotalTime; // 92, not carried to the table
    std::array<uint8_t, 4> F96 {};
    int32_t TotalPlace = 0; // 100, not carried to the table
    TArray1<int16_t, 11> F104;
    std::array<uint8_t, 4> F126 {};
    uint16_t Ranking = 0; // 130
    double RankPoints = 0; // 132, 8-byte real
    std::array<uint8_t, 8> F140 {};
    uint16_t FeeType = 0; // 148, entry type 1..4
    std::array<uint8_t, 10> F150 {};
    QString IOF; // 160, IOF identifier (10)
    QString user1; // 171, free user field (10)
    std::array<uint8_t, 4> F182 {};

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

// One start of a competitor in a stage, or one leg of a relay team.
struct TRunRecord
{
    static constexpr int RecordSize = 91;

    TRecordHeader Header; // 0, id = Id_Run
    uint16_t Id_Comp = 0; // 5
    uint16_t StageNo = 0; // 7
    uint16_t Id_Categ = 0; // 9, class
    uint16_t Id_Team = 0; // 11, 0 for an individual run
    uint8_t Leg = 0; // 13
    bool Run = false; // 14, the competitor starts in this stage
    TPackedTime CheckTime; // 15
    TPackedTime StartTime; // 19
    int32_t StartSeq = 0; // 23
    int32_t StartReq = 0; // 27
    int32_t StartReq2 = 0; // 31
    TPackedTime FinishTime; // 35
    TPackedTime RunTime; // 39, a time or a TResultStatus
    TPackedTime TotalTime; // 43
    int32_t Place = 0; // 47
    int32_t TotalPlace = 0; // 51
    uint8_t PunchesNo = 0; // 55
    uint8_t RankReq = 0; // 56
    uint8_t WildCard = 0; // 57
    uint8_t StartGroup = 0; // 58
    QString StartNo; // 59 (8)
    int32_t ChipNo = 0; // 68
    bool ChipLent = false; // 72, rented card
    uint8_t ChipUse = 0; // 73
    bool NoOrder = false; // 74, not competing
    uint16_t NoInClass = 0; // 75
    uint16_t Id_Line = 0; // 77, route line
    float Points = 0; // 79
    float TotalPoints = 0; // 83
    int16_t Mistakes = 0; // 87
    int16_t TotalMistakes = 0; // 89

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

// The time of a run at one position of its course.
struct TSplitRecord
{
    static constexpr int RecordSize = 27;

    TRecordHeader Header; // 0
    uint8_t F5 = 0;
    int32_t Id_Run = 0; // 6
    uint8_t ContNo = 0; // 10, position in the work course
    TPackedTime AbsTime; // 11, running time at the control
    TPackedTime SplitTime; // 15, time of the leg to the control
    int32_t PlaceOnCont = 0; // 19
    int32_t PlaceInPart = 0; // 23

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

// One punch of a read-out e-card.
struct TPunchRecord
{
    static constexpr int RecordSize = 18;

    TRecordHeader Header; // 0
    uint8_t StageNo = 0; // 5
    int32_t ChipNo = 0; // 6
    uint8_t ChipUse = 0; // 10, earlier uses of the card in the stage, 0..9
    uint8_t PunchNo = 0; // 11, order on the card from 1
    TPackedTime PunchTime; // 12
    uint16_t ContCode = 0; // 16

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TPersonRecord PersonBuf;
extern TRunRecord RunBuf;
extern TSplitRecord SplitBuf;
extern TPunchRecord PunchBuf;

// The defaults of a new record. The person's fee type is the event's default entry type.
void InitPersonBuffer(TPersonRecord &rec);
void InitRunBuffer(TRunRecord &rec);
void InitSplitBuffer(TSplitRecord &rec);
void InitPunchBuffer(TPunchRecord &rec);
void InitPersonBuffer();
void InitRunBuffer();
void InitSplitBuffer();
void InitPunchBuffer();

// The entries' record kinds are handled through their buffers; their classes only give keys.
class TZavodnik : public TAbsObject
{
public:
    // The person id.
    static int32_t MakeKey(int id);
};

class TCasy : public TAbsObject
{
public:
    // stage x 10^10 + team id x 10^6 + leg x 10^5 + competitor id; an individual run has team
    // and leg 0.
    static int64_t MakeKey(int stage, int teamId, int competitorId, int leg);
    // The run with that key gets the class; without one a new run with these values is added.
    // False when the run could not be stored.
    static bool StoreRun(int stage, int teamId, int leg, int competitorId, int classId);
};

class TMezicasy : public TAbsObject
{
public:
    // run id x 100 + position in the course; the stage takes no part.
    static int64_t MakeKey(int stage, int runId, int position);
};

class TPunches : public TAbsObject
{
public:
    // stage x 10^12 + card number x 10^4 + card use x 1000 + punch number.
    static int64_t MakeKey(int stage, int cardNo, int cardUse, int punchNo);
};
