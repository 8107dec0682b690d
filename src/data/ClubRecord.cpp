/*
 * Translates club records between file bytes and TClubRecord through one field list, visitClub,
 * shared by decode and encode. It also sets up new clubs and copies between TOddil and the shared
 * ClubBuf. Creating a TOddil resets that buffer.
 */
#include "data/ClubRecord.h"

#include "common/TrknConfig.h"

using namespace RecordFields;

TClubRecord ClubBuf;

namespace {

template<class S, class V> void visitClub(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.F5);
    v.text(7, 10, s.ShortName);
    v.text(18, 40, s.Name);
    v.text(59, 3, s.Country);
    // Amounts take 8 bytes here, not the 6 of the start times in class records.
    v.float64(63, s.Payment);
    v.float64(71, s.Paid);
    v.float64(79, s.EntryFee);
    v.float64(87, s.CardFee);
    v.field(95, s.CardNo);
    v.float64(97, s.Penalty);
    v.field(105, s.Count);
    v.field(109, s.F109);
    v.text(119, 22, s.AddrName);
    v.text(142, 25, s.AddrStreet);
    v.text(168, 20, s.AddrTown);
    v.text(189, 11, s.AddrZip);
    v.text(201, 20, s.AddrCountry);
    each(v, 222, 4, s.Fee);
    v.text(262, 35, s.AddrEmail);
    // 298 + 1 + 20 = 319, the RecordSize.
    v.text(298, 20, s.F298);
}

} // namespace

bool TClubRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitClub(*this, v); });
}

bool TClubRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitClub(*this, v); });
}

void InitClubBuffer(TClubRecord &rec)
{
    rec = TClubRecord(); // zeroed first
    // Taken from the options at each call, so they must be loaded first.
    rec.Country = TrknConfig.DefaultCountry;
}

void InitClubBuffer()
{
    InitClubBuffer(ClubBuf);
}

TOddil::TOddil()
{
    RecordKind = rkClub;
    InitClubBuffer();
    TOddil::LoadFromBuffer();
}

void TOddil::LoadFromBuffer()
{
    Rec = ClubBuf;
}

void TOddil::StoreToBuffer()
{
    ClubBuf = Rec;
}

QString TOddil::MakeKey(const QString &shortName)
{
    return shortName.left(10);
}
