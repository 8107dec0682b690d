/*
 * Translates class records between file bytes and TClassRecord, and sets the values a new class
 * starts with. One field list, visitClass, serves both decode and encode, so the two directions
 * cannot disagree about an offset. ClassBuf is the shared buffer: TKategorie copies it into its
 * own Rec and back, and resetting it discards the class it held.
 */
#include "data/ClassRecord.h"

#include "data/EventSettings.h"

using namespace RecordFields;

TClassRecord ClassBuf;

namespace {

// S is a const record when encoding and a plain one when decoding. The first number is the byte
// offset from 0, and a text takes one byte more than its capacity: Name at 10 with 10 characters
// ends where Course begins, at 21.
template<class S, class V> void visitClass(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.StageSet);
    v.field(7, s.F7);
    v.field(8, s.F8);
    v.text(10, 10, s.Name);
    each(v, 21, 2, s.Course);
    v.field(41, s.EntryCount);
    v.field(43, s.TeamsCreated);
    v.field(45, s.F45);
    v.field(47, s.F47);
    v.field(49, s.F49);
    each(v, 51, 2, s.Emit);
    each(v, 71, 1, s.TextDescriptions);
    v.field(81, s.F81);
    v.field(131, s.F131);
    v.field(133, s.F133);
    v.field(135, s.VacantCount);
    v.field(137, s.F137);
    v.field(139, s.DrawGroups);
    each(v, 141, 1, s.ScoringMode);
    v.field(151, s.F151);
    each(v, 157, 1, s.TeamMode);
    // Each entry type takes 40 bytes, ten stages of 4: type 2 in stage 3 lies at 167 + 40 + 8 =
    // 215, and type 4 ends at 327, where ClassCardFee begins.
    for (int t = 1; t <= 4; ++t)
        each(v, 167 + size_t(t - 1) * 40, 4, s.EntryFees[t]);
    v.field(327, s.ClassCardFee);
    each(v, 331, 2, s.TimeLimit);
    each(v, 351, 1, s.Loss);
    v.field(361, s.F361);
    for (int stage = 1; stage <= MaxStages; ++stage)
        each(v, 362 + size_t(stage - 1) * 10, 1, s.LegCourse[stage]);
    for (int stage = 1; stage <= MaxStages; ++stage)
        each(v, 462 + size_t(stage - 1) * 10, 1, s.LegCourseLeg[stage]);
    each(v, 562, 1, s.CombinedLegs);
    each(v, 572, 1, s.Tenths);
    each(v, 582, 1, s.EarlyEnd);
    // Only 7 bytes a stage here, unlike the 10 of the leg arrays: stage 10 starts at 592 + 63 =
    // 655 and ends at 662.
    for (int stage = 1; stage <= MaxStages; ++stage)
        each(v, 592 + size_t(stage - 1) * 7, 1, s.OmitLegs[stage]);
    v.field(662, s.F662);
    v.field(663, s.F663);
    // A double in memory but 6 bytes in the file: ten stages fill 667 to 726.
    eachReal48(v, 667, s.FirstStart);
    each(v, 727, 2, s.FirstStartNo);
    v.field(747, s.F747);
    eachReal48(v, 749, s.StartInterval);
    eachReal48(v, 809, s.LastStart);
    each(v, 869, 2, s.F869);
    v.field(889, s.ChaseEnd);
    each(v, 891, 1, s.DrawMethod);
    each(v, 901, 1, s.F901);
    each(v, 911, 1, s.Drawn);
    v.field(921, s.VacantPlacing);
    each(v, 923, 1, s.F923);
    v.field(933, s.ClassGroup);
    v.field(934, s.F934);
    each(v, 943, 1, s.ValidStage);
    v.field(953, s.OrderInGroup);
    v.field(954, s.F954);
    each(v, 963, 1, s.AdvanceCount);
    for (int u = 1; u <= 3; ++u)
        each(v, 973 + size_t(u - 1) * 10, 1, s.F973[u]);
    each(v, 1003, 1, s.F1003);
    each(v, 1013, 1, s.FinishedCount);
    each(v, 1023, 1, s.Listed);
    each(v, 1033, 4, s.F1033);
    v.field(1073, s.F1073);
    each(v, 1077, 1, s.ResultsPrinted);
    each(v, 1087, 1, s.F1087);
    v.field(1097, s.PrintGroup);
    v.field(1099, s.PrintOrder);
    v.text(1101, 20, s.StartListReport);
    v.text(1122, 20, s.StartListTotalReport);
    v.text(1143, 20, s.ResultsReport);
    v.text(1164, 20, s.ResultsTotalReport);
    v.field(1185, s.PressCount);
    v.field(1187, s.PrizeCount);
    v.field(1189, s.F1189);
    v.text(1191, 20, s.StartListRelayReport);
    v.text(1212, 20, s.F1212);
    v.text(1233, 20, s.ResultsRelayReport);
    v.field(1254, s.F1254);
    v.field(1255, s.F1255);
    each(v, 1256, 2, s.MapCount);
    v.field(1276, s.Penalty);
    v.field(1277, s.F1277);
    v.field(1279, s.F1279);
    v.field(1283, s.F1283);
    // These 23 bytes end at 1307, which is RecordSize; a field moved or resized above must keep
    // that sum.
    v.field(1284, s.F1284);
}

// T is deduced from both arguments, so the value needs the exact element type: a plain 4 for a
// uint8_t array does not compile.
template<class T, int N> void fill(TArray1<T, N> &items, const T &value)
{
    for (int i = 1; i <= N; ++i)
        items[i] = value;
}

} // namespace

bool TClassRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitClass(*this, v); });
}

bool TClassRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitClass(*this, v); });
}

// Assigning a whole new record also clears the private image, so no bytes of the former class
// remain there either.
void InitClassBuffer(TClassRecord &rec)
{
    // Zeroed first: no value of the class the buffer held stays in any stage.
    rec = TClassRecord();
    // A stage s is tested as bit s - 1, so stage 3 looks at bit 2.
    rec.StageSet = 0xFFFF; // -1, all stages
    rec.F8 = 1;
    rec.F45 = 1;
    rec.F131 = 1;
    fill(rec.TeamMode, uint8_t(4));
    fill(rec.TimeLimit, uint16_t(150));
    fill(rec.FirstStart, 1.0);
    fill(rec.StartInterval, 2.0);
    fill(rec.F869, uint16_t(2));
    rec.ChaseEnd = 60;
    // Read at the moment of the call, so the event settings and CurrentStage must be set before a
    // class is created.
    const bool teamStage = EventSettingsBuf.TeamStage[CurrentStage] != 0;
    fill(rec.DrawMethod, uint8_t(teamStage ? 8 : 5));
    rec.VacantPlacing = 1;
    fill(rec.ValidStage, uint8_t(1));
    rec.OrderInGroup = 1;
    // Together with OrderInGroup this sets the ten bytes 953 to 962 to 1.
    rec.F954.fill(1);
    fill(rec.ResultsPrinted, uint8_t(1));
    fill(rec.F1087, uint8_t(1));
    rec.PrintGroup = 1;
    rec.PrintOrder = 1;
    rec.StartListReport = QStringLiteral("StartList");
    rec.StartListTotalReport = QStringLiteral("StartListTotal");
    rec.ResultsReport = QStringLiteral("Results");
    rec.ResultsTotalReport = QStringLiteral("ResultsTotal");
    rec.PressCount = 6;
    rec.PrizeCount = 3;
    rec.F1189 = 1;
    rec.StartListRelayReport = QStringLiteral("StartListRelay");
    rec.F1212 = QStringLiteral("DEFAULT");
    rec.ResultsRelayReport = QStringLiteral("ResultsRelay");
    rec.F1254 = 2;
    rec.F1255 = 2;
    rec.Penalty = 10;
    rec.F1277 = 150;
}

void InitClassBuffer()
{
    InitClassBuffer(ClassBuf);
}

// Overwrites ClassBuf, so a caller that still needs the class there must copy it first.
TKategorie::TKategorie()
{
    RecordKind = rkClass;
    InitClassBuffer();
    TKategorie::LoadFromBuffer();
}

void TKategorie::LoadFromBuffer()
{
    Rec = ClassBuf;
}

// Replaces the buffer in memory only; writing the record to its file is a separate step.
void TKategorie::StoreToBuffer()
{
    ClassBuf = Rec;
}

// Names that agree in their first 10 characters share one key.
QString TKategorie::MakeKey(const QString &name)
{
    return name.left(10);
}
