/*
 * Translates persons, runs, splits and punches between packed byte records and typed structs,
 * gives new records their defaults and builds the index keys. One visit function per record lists
 * the fields with their byte positions; decode and encode both hand it to the RecordFields
 * helpers, so reading and writing share a single layout. The global buffers are working copies
 * used across the program, as the fee computation does with PersonBuf and RunBuf.
 */
#include "data/EntryRecords.h"

#include "data/EventSettings.h"

using namespace RecordFields;

// Each buffer holds one record at a time, so take out what is still needed before a call that
// loads another.
TPersonRecord PersonBuf;
TRunRecord RunBuf;
TSplitRecord SplitBuf;
TPunchRecord PunchBuf;

namespace {

// S is const when encoding and writable when decoding, which lets one list serve both ways. The
// first number is the byte position. A text takes one byte more than its length: Name starts at 7
// with 40 characters, so NatCode follows at 7 + 41 = 48.
template<class S, class V> void visitPerson(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Id_Comp);
    v.text(7, 40, s.Name);
    v.text(48, 10, s.NatCode);
    v.field(59, s.Lic);
    v.field(63, s.F63);
    v.field(64, s.F64);
    v.field(66, s.Id_Club);
    v.field(68, s.F68);
    v.field(79, s.F79);
    v.text(83, 8, s.StartNo);
    v.field(92, s.TotalTime);
    v.field(96, s.F96);
    v.field(100, s.TotalPlace);
    // Eleven values of 2 bytes each fill 104 to 125, right up to F126.
    each(v, 104, 2, s.F104);
    v.field(126, s.F126);
    v.field(130, s.Ranking);
    v.float64(132, s.RankPoints);
    v.field(140, s.F140);
    v.field(148, s.FeeType);
    v.field(150, s.F150);
    v.text(160, 10, s.IOF);
    v.text(171, 10, s.user1);
    v.field(182, s.F182);
}

// Stored runs depend on these positions, so a field cannot change its width without shifting those
// behind it. The last one ends at 89 + 2 = 91, the RecordSize.
template<class S, class V> void visitRun(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Id_Comp);
    v.field(7, s.StageNo);
    v.field(9, s.Id_Categ);
    v.field(11, s.Id_Team);
    v.field(13, s.Leg);
    v.field(14, s.Run);
    v.field(15, s.CheckTime);
    v.field(19, s.StartTime);
    v.field(23, s.StartSeq);
    v.field(27, s.StartReq);
    v.field(31, s.StartReq2);
    v.field(35, s.FinishTime);
    v.field(39, s.RunTime);
    v.field(43, s.TotalTime);
    v.field(47, s.Place);
    v.field(51, s.TotalPlace);
    v.field(55, s.PunchesNo);
    v.field(56, s.RankReq);
    v.field(57, s.WildCard);
    v.field(58, s.StartGroup);
    v.text(59, 8, s.StartNo);
    v.field(68, s.ChipNo);
    v.field(72, s.ChipLent);
    v.field(73, s.ChipUse);
    v.field(74, s.NoOrder);
    v.field(75, s.NoInClass);
    v.field(77, s.Id_Line);
    v.field(79, s.Points);
    v.field(83, s.TotalPoints);
    v.field(87, s.Mistakes);
    v.field(89, s.TotalMistakes);
}

template<class S, class V> void visitSplit(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.F5);
    v.field(6, s.Id_Run);
    v.field(10, s.ContNo);
    v.field(11, s.AbsTime);
    v.field(15, s.SplitTime);
    v.field(19, s.PlaceOnCont);
    v.field(23, s.PlaceInPart);
}

template<class S, class V> void visitPunch(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.StageNo);
    v.field(6, s.ChipNo);
    v.field(10, s.ChipUse);
    v.field(11, s.PunchNo);
    v.field(12, s.PunchTime);
    v.field(16, s.ContCode);
}

} // namespace

bool TPersonRecord::decode(const QByteArray &bytes)
{
    // The generic lambda accepts whichever visitor the helper brings, and the helper's result goes
    // to the caller unchanged.
    return RecordFields::decode(bytes, image, [this](auto &v) { visitPerson(*this, v); });
}

bool TPersonRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitPerson(*this, v); });
}

bool TRunRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitRun(*this, v); });
}

bool TRunRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitRun(*this, v); });
}

bool TSplitRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitSplit(*this, v); });
}

bool TSplitRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitSplit(*this, v); });
}

bool TPunchRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitPunch(*this, v); });
}

bool TPunchRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitPunch(*this, v); });
}

// The buffer resets start from a zeroed record, the bytes the layout calls kept included.

void InitPersonBuffer(TPersonRecord &rec)
{
    // This comes first because it would wipe the defaults set below.
    rec = TPersonRecord();
    rec.Lic = 7;
    rec.F63 = 1;
    rec.TotalTime = NoTotalTime;
    rec.TotalPlace = 32000;
    rec.F104[1] = -1;
    // The value is copied now, so the event settings must be loaded before, and a later change of
    // the default does not reach this person.
    rec.FeeType = EventSettingsBuf.DefaultEntryType;
}

void InitRunBuffer(TRunRecord &rec)
{
    rec = TRunRecord();
    // A new run counts as a start, with team, leg and class still 0. The fee computation meets
    // this for a stage without a run record: the stage counts as run but has no class to price it.
    rec.Run = true;
    rec.CheckTime = NoTime;
    rec.StartTime = NoTime;
    rec.FinishTime = NoTime;
    rec.RunTime = NoTime;
    rec.TotalTime = NoTotalTime;
    rec.Place = 32000;
    rec.TotalPlace = 32000;
    rec.RankReq = 1;
    rec.StartGroup = 1;
}

void InitSplitBuffer(TSplitRecord &rec)
{
    rec = TSplitRecord();
    rec.AbsTime = NoTime;
    rec.SplitTime = NoTime;
    rec.PlaceOnCont = 32000;
    rec.PlaceInPart = 32000;
}

void InitPunchBuffer(TPunchRecord &rec)
{
    rec = TPunchRecord();
    rec.PunchTime = NoTime;
}

void InitPersonBuffer()
{
    InitPersonBuffer(PersonBuf);
}

void InitRunBuffer()
{
    InitRunBuffer(RunBuf);
}

void InitSplitBuffer()
{
    InitSplitBuffer(SplitBuf);
}

void InitPunchBuffer()
{
    InitPunchBuffer(PunchBuf);
}

int32_t TZavodnik::MakeKey(int id)
{
    return id;
}

int64_t TCasy::MakeKey(int stage, int teamId, int competitorId, int leg)
{
    // Stage 2, team 15, leg 3 and competitor 421 give 20015300421. The parts stay apart while the
    // team is below 10000, the leg below 10 and the competitor below 100000. The leg is the last
    // argument here, but StoreRun takes it before the competitor.
    return int64_t(stage) * 10000000000LL + int64_t(teamId) * 1000000 + int64_t(leg) * 100000
        + competitorId;
}

int64_t TMezicasy::MakeKey(int, int runId, int position)
{
    // Run 345 at position 7 gives 34507; positions must stay below 100 to keep clear of the next
    // run.
    return int64_t(runId) * 100 + position;
}

int64_t TPunches::MakeKey(int stage, int cardNo, int cardUse, int punchNo)
{
    // Stage 1, card 512345, use 2 and punch 14 give 1005123452014, so the punches of one card use
    // lie together in punch order.
    return int64_t(stage) * 1000000000000LL + int64_t(cardNo) * 10000 + int64_t(cardUse) * 1000
        + punchNo;
}
