#pragma once
// The records of relay and team entries: the entered team of a stage and, kept apart from it,
// the forked variant of the class's course that a team runs. Layouts, image keeping and buffer
// resets work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

// An entered team of a stage; the header id is the team id.
struct TTeamRecord
{
    static constexpr int RecordSize = 56;

    TRecordHeader Header; // 0
    uint16_t StageNo = 0; // 5
    uint16_t Id_Categ = 0; // 7
    uint16_t Id_Club = 0; // 9
    int16_t NoInCateg = 0; // 11, team number within the class
    QString TeamName; // 13 (22)
    int32_t TeamNo = 0; // 36, start number
    int32_t VariantNo = 0; // 40
    bool NoOrder = false; // 44, not competing
    std::array<uint8_t, 4> F45 {};
    std::array<uint8_t, 4> F49 {};
    uint16_t FeeType = 0; // 53, entry type 1..4
    uint8_t FinLeg = 0; // 55, legs finished

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

// The variant of a relay team, found by class and team number (not by stage).
struct TTeamVariantRecord
{
    static constexpr int RecordSize = 27;

    TRecordHeader Header; // 0
    int16_t ClassId = 0; // 5
    uint16_t Stage = 0; // 7
    int16_t TeamNo = 0; // 9, the team's NoInCateg
    int32_t VariantNo = 0; // 11, forking variant from 1
    uint32_t F15 = 0;
    uint16_t F19 = 0;
    uint8_t F21 = 0;
    std::array<uint8_t, 5> F22 {};

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TTeamRecord TeamBuf;
extern TTeamVariantRecord TeamVariantBuf;

// The defaults of a new record: the current stage, variant 1; a team's fee type is the event's
// default entry type.
void InitTeamBuffer(TTeamRecord &rec);
void InitTeamVariantBuffer(TTeamVariantRecord &rec);
void InitTeamBuffer();
void InitTeamVariantBuffer();

// The record object of a relay team's variant.
class TTeam : public TAbsObject
{
public:
    TTeam();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // class id x 1000 + team number; the stage takes no part.
    static int32_t MakeKey(int stage, int classId, int teamNo);
    // A new object of the variant with the key (TeamKey); Found tells whether there is one.
    static TTeam *CreateFind(int32_t key);
    static void FreeAndNil(TTeam *&object);

    TTeamVariantRecord Rec;
};

int32_t TeamKey(int stage, int classId, int teamNo);
