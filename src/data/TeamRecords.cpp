/*
 * Converts team and team variant records between stored bytes and structs, and supplies their
 * defaults. One visitor per layout serves both decode and encode, so the two directions share the
 * same offsets. TTeam holds its own copy of a variant and exchanges it with the global
 * TeamVariantBuf, which creating or finding one overwrites.
 */
#include "data/TeamRecords.h"

#include "data/EventSettings.h"

using namespace RecordFields;

TTeamRecord TeamBuf;
TTeamVariantRecord TeamVariantBuf;

namespace {

// S is const when encoding. The offsets are the stored format: the last field is one byte at 55,
// which ends the record at its 56 bytes.
template<class S, class V> void visitTeam(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.StageNo);
    v.field(7, s.Id_Categ);
    v.field(9, s.Id_Club);
    v.field(11, s.NoInCateg);
    v.text(13, 22, s.TeamName);
    v.field(36, s.TeamNo);
    v.field(40, s.VariantNo);
    v.field(44, s.NoOrder);
    v.field(45, s.F45);
    v.field(49, s.F49);
    v.field(53, s.FeeType);
    v.field(55, s.FinLeg);
}

template<class S, class V> void visitTeamVariant(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.ClassId);
    v.field(7, s.Stage);
    v.field(9, s.TeamNo);
    v.field(11, s.VariantNo);
    v.field(15, s.F15);
    v.field(19, s.F19);
    v.field(21, s.F21);
    v.field(22, s.F22);
}

} // namespace

bool TTeamRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitTeam(*this, v); });
}

bool TTeamRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitTeam(*this, v); });
}

bool TTeamVariantRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitTeamVariant(*this, v); });
}

bool TTeamVariantRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitTeamVariant(*this, v); });
}

// The buffer resets start from a zeroed record, the bytes the layout calls kept included.

void InitTeamBuffer(TTeamRecord &rec)
{
    rec = TTeamRecord();
    rec.StageNo = uint16_t(CurrentStage);
    rec.VariantNo = 1;
    rec.FeeType = EventSettingsBuf.DefaultEntryType;
}

void InitTeamVariantBuffer(TTeamVariantRecord &rec)
{
    rec = TTeamVariantRecord();
    rec.Stage = uint16_t(CurrentStage);
    rec.VariantNo = 1;
}

void InitTeamBuffer()
{
    InitTeamBuffer(TeamBuf);
}

void InitTeamVariantBuffer()
{
    InitTeamVariantBuffer(TeamVariantBuf);
}

TTeam::TTeam()
{
    RecordKind = rkTeamVariant;
    // Goes through the shared buffer, so whatever variant TeamVariantBuf held before is lost.
    InitTeamVariantBuffer();
    TTeam::LoadFromBuffer();
}

void TTeam::LoadFromBuffer()
{
    Rec = TeamVariantBuf;
}

void TTeam::StoreToBuffer()
{
    TeamVariantBuf = Rec;
}

TTeam *TTeam::CreateFind(int32_t key)
{
    auto *team = new TTeam;
    team->Found = false;
    // A deleted record is still loaded but leaves Found false. The result is never null, even
    // without a match, and the caller has to release it with FreeAndNil.
    if (SeekIndex(rkTeamVariant, int64_t(key)) > 0) {
        ReadRecord(rkTeamVariant);
        team->LoadFromBuffer();
        team->Found = !IsRecordDeleted(rkTeamVariant);
    }
    return team;
}

void TTeam::FreeAndNil(TTeam *&object)
{
    delete object;
    object = nullptr;
}

int32_t TTeam::MakeKey(int, int classId, int teamNo)
{
    // Class 12 and team 7 give 12007. Team numbers have to stay below 1000, as 1007 in class 12
    // would give 13007, the key of team 7 in class 13.
    return BoundedIndexKey(int64_t(classId) * 1000 + teamNo);
}

int32_t TeamKey(int stage, int classId, int teamNo)
{
    return TTeam::MakeKey(stage, classId, teamNo);
}
