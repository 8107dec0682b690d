#include "data/EventTables.h"

#include "app/Gauge.h"
#include "app/MyApp.h"
#include "app/MyMessageDlg.h"
#include "app/ProgramIni.h"
#include "app/SubLan.h"
#include "app/SubUtil.h"
#include "app/SubWin.h"
#include "data/ClubRecord.h"
#include "data/EntryRecords.h"
#include "data/FinishQueueRecord.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>

#include <algorithm>
#include <limits>

namespace {

// ---- Field numbers, in the order of the table definitions

namespace Punch {
enum { StageNo, ChipNo, ChipUse, PunchNo, Id_Punch, PunchTime, ContCode, Count };
}
namespace Split {
enum { Id_Run, ContNo, Id_Split, AbsTime, SplitTime, PlaceInPart, PlaceOnCont, Count };
}
namespace Run {
enum {
    StageNo,
    Id_Team,
    Leg,
    Id_Comp,
    Id_Run,
    Id_Categ,
    Run,
    CheckTime,
    StartTime,
    FinishTime,
    RunTime,
    Place,
    TotalTime,
    TotalPlace,
    ChipNo,
    ChipUse,
    ChipLent,
    StartNo,
    StartSeq,
    PunchesNo,
    RankReq,
    WildCard,
    StartReq,
    StartReq2,
    StartGroup,
    NoOrder,
    NoInClass,
    Id_Line,
    Points,
    TotalPoints,
    Mistakes,
    TotalMistakes,
    Count
};
}
namespace Team {
enum {
    Id_Team,
    StageNo,
    Id_Categ,
    NoInCateg,
    Id_Club,
    TeamName,
    TeamNo,
    VariantNo,
    TotalTime,
    TotalPlace,
    StartFee,
    FeeType,
    NoOrder,
    FinLeg,
    Count
};
}
namespace Person {
enum {
    Id_Comp,
    Id_Club,
    Id_Country,
    Name,
    NatCode,
    Lic,
    Ranking,
    RankPoints,
    TotalTime,
    TotalPlace,
    StartFee,
    FeeType,
    IOF,
    user1,
    StartNo,
    Count
};
}
namespace Finish {
enum { Id_FinishQ, StageNo, FinishNo, NoInQueue, FinishTime, Id_Comp, Id_Run, Status, Count };
}
namespace Club {
enum {
    Id_Club,
    ShortName,
    Name,
    Country,
    Payment,
    Paid,
    Count,
    EntryFee,
    CardFee,
    CardNo,
    Penalty,
    Fee1,
    AddrName = Fee1 + 10,
    AddrStreet,
    AddrTown,
    AddrZip,
    AddrCountry,
    AddrEmail,
    FieldCount
};
}

// ---- Table definitions

TDbFieldDef S(const char *name)
{
    return {QString::fromLatin1(name), TDbFieldType::Short, 0};
}
TDbFieldDef I(const char *name)
{
    return {QString::fromLatin1(name), TDbFieldType::Long, 0};
}
TDbFieldDef N(const char *name)
{
    return {QString::fromLatin1(name), TDbFieldType::Number, 0};
}
TDbFieldDef A(const char *name, int size)
{
    return {QString::fromLatin1(name), TDbFieldType::Text, size};
}
TDbFieldDef Plus(const char *name)
{
    return {QString::fromLatin1(name), TDbFieldType::AutoInc, 0};
}
TDbIndexDef primary(const QString &fields)
{
    return {QString(), fields.split(QLatin1Char(';')), true, false};
}
// Secondary indexes are case-insensitive.
TDbIndexDef secondary(const char *name, const QString &fields)
{
    return {QString::fromLatin1(name), fields.split(QLatin1Char(';')), false, true};
}

TDbTableDef punchDef()
{
    return {QStringLiteral("PUNCH"),
        {S("StageNo"), I("ChipNo"), S("ChipUse"), S("PunchNo"), Plus("Id_Punch"), N("PunchTime"),
            S("ContCode")},
        {primary(QStringLiteral("StageNo;ChipNo;ChipUse;PunchNo")),
            secondary("Id_Punch", QStringLiteral("Id_Punch"))}};
}

TDbTableDef splitDef()
{
    return {QStringLiteral("SPLIT"),
        {I("Id_Run"), S("ContNo"), Plus("Id_Split"), N("AbsTime"), N("SplitTime"), S("PlaceInPart"),
            S("PlaceOnCont")},
        {primary(QStringLiteral("Id_Run;ContNo")),
            secondary("Id_Split", QStringLiteral("Id_Split"))}};
}

// The start number is text: "12a" and "007" stay as they were entered.
TDbTableDef runDef()
{
    return {QStringLiteral("RUN"),
        {S("StageNo"), I("Id_Team"), S("Leg"), I("Id_Comp"), Plus("Id_Run"), S("Id_Categ"),
            A("Run", 1), N("CheckTime"), N("StartTime"), N("FinishTime"), N("RunTime"), S("Place"),
            N("TotalTime"), S("TotalPlace"), I("ChipNo"), S("ChipUse"), A("ChipLent", 1),
            A("StartNo", 8), I("StartSeq"), S("PunchesNo"), S("RankReq"), S("WildCard"),
            S("StartReq"), S("StartReq2"), S("StartGroup"), A("NoOrder", 1), S("NoInClass"),
            S("Id_Line"), N("Points"), N("TotalPoints"), S("Mistakes"), S("TotalMistakes")},
        {primary(QStringLiteral("StageNo;Id_Team;Leg;Id_Comp")),
            secondary("Id_Run", QStringLiteral("Id_Run")),
            secondary("StageNoChipNo", QStringLiteral("StageNo;ChipNo;ChipUse")),
            secondary("CatRes", QStringLiteral("Id_Categ;RunTime")),
            secondary("Start", QStringLiteral("StartTime"))}};
}

TDbTableDef teamDef()
{
    return {QStringLiteral("TEAM"),
        {Plus("Id_Team"), S("StageNo"), S("Id_Categ"), S("NoInCateg"), S("Id_Club"),
            A("TeamName", 22), I("TeamNo"), I("VariantNo"), N("TotalTime"), S("TotalPlace"),
            N("StartFee"), S("FeeType"), A("NoOrder", 1), S("FinLeg")},
        {primary(QStringLiteral("Id_Team")),
            secondary("StageCatNo", QStringLiteral("StageNo;Id_Categ;NoInCateg"))}};
}

TDbTableDef personDef()
{
    return {QStringLiteral("PERSON"),
        {Plus("Id_Comp"), S("Id_Club"), S("Id_Country"), A("Name", 40), A("NatCode", 10), S("Lic"),
            I("Ranking"), N("RankPoints"), N("TotalTime"), S("TotalPlace"), N("StartFee"),
            S("FeeType"), A("IOF", 10), A("user1", 10), A("StartNo", 8)},
        {primary(QStringLiteral("Id_Comp")), secondary("Name", QStringLiteral("Name")),
            secondary("CluNam", QStringLiteral("Id_Club;Name"))}};
}

TDbTableDef finishDef()
{
    return {QStringLiteral("FINISH"),
        {Plus("Id_FinishQ"), S("StageNo"), S("FinishNo"), S("NoInQueue"), N("FinishTime"),
            I("Id_Comp"), I("Id_Run"), S("Status")},
        {primary(QStringLiteral("Id_FinishQ")),
            secondary("StaFinNo", QStringLiteral("StageNo;FinishNo;Status;NoInQueue"))}};
}

TDbTableDef clubDef()
{
    QList<TDbFieldDef> fields
        = {Plus("Id_Club"), A("ShortName", 10), A("Name", 40), A("Country", 3), N("Payment"),
            N("Paid"), S("Count"), N("EntryFee"), N("CardFee"), S("CardNo"), N("Penalty")};
    for (int i = 1; i <= 10; ++i)
        fields.append({QStringLiteral("Fee%1").arg(i), TDbFieldType::Short, 0});
    fields << A("AddrName", 25) << A("AddrStreet", 25) << A("AddrTown", 25) << A("AddrZip", 12)
           << A("AddrCountry", 25) << A("AddrEmail", 35);
    return {QStringLiteral("CLUB"), fields,
        {primary(QStringLiteral("Id_Club")), secondary("ShortName", QStringLiteral("ShortName"))}};
}

// ---- The database and the table objects

TDbDatabase &database()
{
    static TDbDatabase db;
    return db;
}

struct Tables
{
    TMyTable person {personDef()};
    TMyTable run {runDef()};
    TMyTable split {splitDef()};
    TMyTable punch {punchDef()};
    TMyTable team {teamDef()};
    TDbTable club {clubDef()};
    TDbTable finish {finishDef()};
};

Tables &tables()
{
    static Tables t;
    return t;
}

// ---- Values

qlonglong number(const QVariant &v)
{
    return v.toLongLong();
}

TPackedTime timeOf(const QVariant &v)
{
    return MinSecToPacked(v.toDouble());
}

QVariant timeValue(const TPackedTime &time)
{
    return QVariant(PackedToMinSec(time));
}

QString textOf(const QVariant &v, int capacity)
{
    return v.toString().left(capacity);
}

QVariant textValue(const QString &text, int size)
{
    return QVariant(text.left(size));
}

bool flagOf(const QVariant &v)
{
    return v.toString() == QLatin1String("1");
}

QVariant flagValue(bool flag)
{
    return QVariant(flag ? QStringLiteral("1") : QStringLiteral("0"));
}

QVariant value(qlonglong n)
{
    return QVariant(n);
}

// ---- Rows and buffers. Readers take the fields a table carries into a reset buffer; writers
// set them in the row and leave every other field of it as it was.

void punchFromRow(const QVariantList &r)
{
    TPunchRecord &b = PunchBuf;
    b.Header.Id = int32_t(number(r[Punch::Id_Punch]));
    b.StageNo = uint8_t(number(r[Punch::StageNo]));
    b.ChipNo = int32_t(number(r[Punch::ChipNo]));
    b.ChipUse = uint8_t(number(r[Punch::ChipUse]));
    b.PunchNo = uint8_t(number(r[Punch::PunchNo]));
    b.PunchTime = timeOf(r[Punch::PunchTime]);
    b.ContCode = uint16_t(number(r[Punch::ContCode]));
}

void punchToRow(QVariantList &r)
{
    const TPunchRecord &b = PunchBuf;
    r[Punch::StageNo] = value(b.StageNo);
    r[Punch::ChipNo] = value(b.ChipNo);
    r[Punch::ChipUse] = value(b.ChipUse);
    r[Punch::PunchNo] = value(b.PunchNo);
    r[Punch::PunchTime] = timeValue(b.PunchTime);
    r[Punch::ContCode] = value(b.ContCode);
}

void splitFromRow(const QVariantList &r)
{
    TSplitRecord &b = SplitBuf;
    b.Header.Id = int32_t(number(r[Split::Id_Split]));
    b.Id_Run = int32_t(number(r[Split::Id_Run]));
    b.ContNo = uint8_t(number(r[Split::ContNo]));
    b.AbsTime = timeOf(r[Split::AbsTime]);
    b.SplitTime = timeOf(r[Split::SplitTime]);
    b.PlaceInPart = int32_t(number(r[Split::PlaceInPart]));
    b.PlaceOnCont = int32_t(number(r[Split::PlaceOnCont]));
}

void splitToRow(QVariantList &r)
{
    const TSplitRecord &b = SplitBuf;
    r[Split::Id_Run] = value(b.Id_Run);
    r[Split::ContNo] = value(b.ContNo);
    r[Split::AbsTime] = timeValue(b.AbsTime);
    r[Split::SplitTime] = timeValue(b.SplitTime);
    r[Split::PlaceInPart] = value(b.PlaceInPart);
    r[Split::PlaceOnCont] = value(b.PlaceOnCont);
}

void runFromRow(const QVariantList &r, bool trace)
{
    TRunRecord &b = RunBuf;
    if (trace) WriteLog(QStringLiteral("read cas 1 "), 3);
    b.Header.Id = int32_t(number(r[Run::Id_Run]));
    b.StageNo = uint16_t(number(r[Run::StageNo]));
    b.Id_Team = uint16_t(number(r[Run::Id_Team]));
    b.Leg = uint8_t(number(r[Run::Leg]));
    b.Id_Comp = uint16_t(number(r[Run::Id_Comp]));
    b.Id_Categ = uint16_t(number(r[Run::Id_Categ]));
    b.Run = flagOf(r[Run::Run]);
    b.CheckTime = timeOf(r[Run::CheckTime]);
    b.StartTime = timeOf(r[Run::StartTime]);
    b.FinishTime = timeOf(r[Run::FinishTime]);
    b.RunTime = timeOf(r[Run::RunTime]);
    if (trace) WriteLog(QStringLiteral("read cas 2 "), 3);
    b.Place = int32_t(number(r[Run::Place]));
    b.TotalTime = timeOf(r[Run::TotalTime]);
    b.TotalPlace = int32_t(number(r[Run::TotalPlace]));
    b.ChipNo = int32_t(number(r[Run::ChipNo]));
    b.ChipUse = uint8_t(number(r[Run::ChipUse]));
    b.ChipLent = flagOf(r[Run::ChipLent]);
    b.StartNo = textOf(r[Run::StartNo], 8);
    b.StartSeq = int32_t(number(r[Run::StartSeq]));
    b.PunchesNo = uint8_t(number(r[Run::PunchesNo]));
    b.RankReq = uint8_t(number(r[Run::RankReq]));
    b.StartReq = int32_t(number(r[Run::StartReq]));
    if (trace) WriteLog(QStringLiteral("read cas 3 "), 3);
    b.WildCard = uint8_t(number(r[Run::WildCard]));
    b.StartReq2 = int32_t(number(r[Run::StartReq2]));
    b.StartGroup = uint8_t(number(r[Run::StartGroup]));
    b.NoOrder = flagOf(r[Run::NoOrder]);
    b.NoInClass = uint16_t(number(r[Run::NoInClass]));
    b.Id_Line = uint16_t(number(r[Run::Id_Line]));
    b.Points = float(r[Run::Points].toDouble());
    b.TotalPoints = float(r[Run::TotalPoints].toDouble());
    b.Mistakes = int16_t(number(r[Run::Mistakes]));
    b.TotalMistakes = int16_t(number(r[Run::TotalMistakes]));
    if (trace) WriteLog(QStringLiteral("read cas konec "), 3);
}

void runToRow(QVariantList &r)
{
    const TRunRecord &b = RunBuf;
    r[Run::StageNo] = value(b.StageNo);
    r[Run::Id_Team] = value(b.Id_Team);
    r[Run::Leg] = value(b.Leg);
    r[Run::Id_Comp] = value(b.Id_Comp);
    r[Run::Id_Categ] = value(b.Id_Categ);
    r[Run::Run] = flagValue(b.Run);
    r[Run::CheckTime] = timeValue(b.CheckTime);
    r[Run::StartTime] = timeValue(b.StartTime);
    r[Run::FinishTime] = timeValue(b.FinishTime);
    r[Run::RunTime] = timeValue(b.RunTime);
    r[Run::Place] = value(b.Place);
    r[Run::TotalTime] = timeValue(b.TotalTime);
    r[Run::TotalPlace] = value(b.TotalPlace);
    r[Run::ChipNo] = value(b.ChipNo);
    r[Run::ChipUse] = value(b.ChipUse);
    r[Run::ChipLent] = flagValue(b.ChipLent);
    r[Run::StartNo] = textValue(b.StartNo, 8);
    r[Run::StartSeq] = value(b.StartSeq);
    r[Run::PunchesNo] = value(b.PunchesNo);
    r[Run::RankReq] = value(b.RankReq);
    r[Run::WildCard] = value(b.WildCard);
    r[Run::StartReq] = value(b.StartReq);
    r[Run::StartReq2] = value(b.StartReq2);
    r[Run::StartGroup] = value(b.StartGroup);
    r[Run::NoOrder] = flagValue(b.NoOrder);
    r[Run::NoInClass] = value(b.NoInClass);
    r[Run::Id_Line] = value(b.Id_Line);
    r[Run::Points] = QVariant(double(b.Points));
    r[Run::TotalPoints] = QVariant(double(b.TotalPoints));
    r[Run::Mistakes] = value(b.Mistakes);
    r[Run::TotalMistakes] = value(b.TotalMistakes);
}

void teamFromRow(const QVariantList &r)
{
    TTeamRecord &b = TeamBuf;
    b.Header.Id = int32_t(number(r[Team::Id_Team]));
    b.StageNo = uint16_t(number(r[Team::StageNo]));
    b.Id_Categ = uint16_t(number(r[Team::Id_Categ]));
    b.NoInCateg = int16_t(number(r[Team::NoInCateg]));
    b.Id_Club = uint16_t(number(r[Team::Id_Club]));
    b.TeamName = textOf(r[Team::TeamName], 22);
    b.TeamNo = int32_t(number(r[Team::TeamNo]));
    b.VariantNo = int32_t(number(r[Team::VariantNo]));
    b.FeeType = uint16_t(number(r[Team::FeeType]));
    b.NoOrder = flagOf(r[Team::NoOrder]);
    b.FinLeg = uint8_t(number(r[Team::FinLeg]));
}

void teamToRow(QVariantList &r)
{
    const TTeamRecord &b = TeamBuf;
    r[Team::StageNo] = value(b.StageNo);
    r[Team::Id_Categ] = value(b.Id_Categ);
    r[Team::NoInCateg] = value(b.NoInCateg);
    r[Team::Id_Club] = value(b.Id_Club);
    r[Team::TeamName] = textValue(b.TeamName, 22);
    r[Team::TeamNo] = value(b.TeamNo);
    r[Team::VariantNo] = value(b.VariantNo);
    r[Team::FeeType] = value(b.FeeType);
    r[Team::NoOrder] = flagValue(b.NoOrder);
    r[Team::FinLeg] = value(b.FinLeg);
}

void personFromRow(const QVariantList &r)
{
    TPersonRecord &b = PersonBuf;
    b.Header.Id = int32_t(number(r[Person::Id_Comp]));
    b.Id_Comp = uint16_t(b.Header.Id);
    b.Id_Club = uint16_t(number(r[Person::Id_Club]));
    b.Name = textOf(r[Person::Name], 40);
    b.NatCode = textOf(r[Person::NatCode], 10);
    b.Lic = int32_t(number(r[Person::Lic]));
    b.Ranking = uint16_t(number(r[Person::Ranking]));
    b.RankPoints = r[Person::RankPoints].toDouble();
    b.FeeType = uint16_t(number(r[Person::FeeType]));
    b.IOF = textOf(r[Person::IOF], 10);
    b.user1 = textOf(r[Person::user1], 10);
    b.StartNo = textOf(r[Person::StartNo], 8);
}

void personToRow(QVariantList &r)
{
    const TPersonRecord &b = PersonBuf;
    r[Person::Id_Club] = value(b.Id_Club);
    r[Person::Name] = textValue(b.Name, 40);
    r[Person::NatCode] = textValue(b.NatCode, 10);
    r[Person::Lic] = value(b.Lic);
    r[Person::Ranking] = value(b.Ranking);
    r[Person::RankPoints] = QVariant(b.RankPoints);
    r[Person::FeeType] = value(b.FeeType);
    r[Person::IOF] = textValue(b.IOF, 10);
    r[Person::user1] = textValue(b.user1, 10);
    r[Person::StartNo] = textValue(b.StartNo, 8);
}

void finishFromRow(const QVariantList &r)
{
    TFinishQueueRecord &b = FinishBuf;
    b.Header.Id = int32_t(number(r[Finish::Id_FinishQ]));
    b.StageNo = uint16_t(number(r[Finish::StageNo]));
    b.FinishNo = uint8_t(number(r[Finish::FinishNo]));
    b.NoInQueue = uint16_t(number(r[Finish::NoInQueue]));
    b.FinishTime = timeOf(r[Finish::FinishTime]);
    b.Id_Run = int32_t(number(r[Finish::Id_Run]));
    b.Status = uint8_t(number(r[Finish::Status]));
}

void finishToRow(QVariantList &r)
{
    const TFinishQueueRecord &b = FinishBuf;
    r[Finish::StageNo] = value(b.StageNo);
    r[Finish::FinishNo] = value(b.FinishNo);
    r[Finish::NoInQueue] = value(b.NoInQueue);
    r[Finish::FinishTime] = timeValue(b.FinishTime);
    r[Finish::Id_Run] = value(b.Id_Run);
    r[Finish::Status] = value(b.Status);
}

void clubFromRow(const QVariantList &r)
{
    TClubRecord &b = ClubBuf;
    b.Header.Id = int32_t(number(r[Club::Id_Club]));
    b.ShortName = textOf(r[Club::ShortName], 10);
    b.Name = textOf(r[Club::Name], 40);
    b.Country = textOf(r[Club::Country], 3);
    b.Payment = r[Club::Payment].toDouble();
    b.Paid = r[Club::Paid].toDouble();
    b.Count = int32_t(number(r[Club::Count]));
    b.EntryFee = r[Club::EntryFee].toDouble();
    b.CardFee = r[Club::CardFee].toDouble();
    b.CardNo = int16_t(number(r[Club::CardNo]));
    b.Penalty = r[Club::Penalty].toDouble();
    for (int i = 1; i <= 10; ++i)
        b.Fee[i] = int32_t(number(r[Club::Fee1 + i - 1]));
    b.AddrName = textOf(r[Club::AddrName], 22);
    b.AddrStreet = textOf(r[Club::AddrStreet], 25);
    b.AddrTown = textOf(r[Club::AddrTown], 20);
    b.AddrZip = textOf(r[Club::AddrZip], 11);
    b.AddrCountry = textOf(r[Club::AddrCountry], 20);
    b.AddrEmail = textOf(r[Club::AddrEmail], 35);
}

void clubToRow(QVariantList &r)
{
    const TClubRecord &b = ClubBuf;
    r[Club::ShortName] = textValue(b.ShortName, 10);
    r[Club::Name] = textValue(b.Name, 40);
    r[Club::Country] = textValue(b.Country, 3);
    r[Club::Payment] = QVariant(b.Payment);
    r[Club::Paid] = QVariant(b.Paid);
    r[Club::Count] = value(b.Count);
    r[Club::EntryFee] = QVariant(b.EntryFee);
    r[Club::CardFee] = QVariant(b.CardFee);
    r[Club::CardNo] = value(b.CardNo);
    r[Club::Penalty] = QVariant(b.Penalty);
    for (int i = 1; i <= 10; ++i)
        r[Club::Fee1 + i - 1] = value(b.Fee[i]);
    r[Club::AddrName] = textValue(b.AddrName, 25);
    r[Club::AddrStreet] = textValue(b.AddrStreet, 25);
    r[Club::AddrTown] = textValue(b.AddrTown, 25);
    r[Club::AddrZip] = textValue(b.AddrZip, 12);
    r[Club::AddrCountry] = textValue(b.AddrCountry, 25);
    r[Club::AddrEmail] = textValue(b.AddrEmail, 35);
}

// The reset buffer filled from a row (left reset when the row is empty). The run reader of the
// store leaves its trace in the run log.
void rowToBuffer(TRecordKind kind, const QVariantList &r, bool trace = false)
{
    ClearRecord(kind);
    const TDbTable *t = TableOfKind(kind);
    if (!t || r.size() != t->Def().Fields.size()) return;
    switch (kind) {
    case rkClub:
        clubFromRow(r);
        break;
    case rkPerson:
        personFromRow(r);
        break;
    case rkRun:
        runFromRow(r, trace);
        break;
    case rkSplit:
        splitFromRow(r);
        break;
    case rkPunch:
        punchFromRow(r);
        break;
    case rkFinishQueue:
        finishFromRow(r);
        break;
    case rkTeam:
        teamFromRow(r);
        break;
    default:
        break;
    }
}

void bufferToRow(TRecordKind kind, QVariantList &r)
{
    switch (kind) {
    case rkClub:
        clubToRow(r);
        break;
    case rkPerson:
        personToRow(r);
        break;
    case rkRun:
        runToRow(r);
        break;
    case rkSplit:
        splitToRow(r);
        break;
    case rkPunch:
        punchToRow(r);
        break;
    case rkFinishQueue:
        finishToRow(r);
        break;
    case rkTeam:
        teamToRow(r);
        break;
    default:
        break;
    }
}

bool decodeBuffer(TRecordKind kind, const QByteArray &bytes)
{
    switch (kind) {
    case rkClub:
        return ClubBuf.decode(bytes);
    case rkPerson:
        return PersonBuf.decode(bytes);
    case rkRun:
        return RunBuf.decode(bytes);
    case rkSplit:
        return SplitBuf.decode(bytes);
    case rkPunch:
        return PunchBuf.decode(bytes);
    case rkFinishQueue:
        return FinishBuf.decode(bytes);
    case rkTeam:
        return TeamBuf.decode(bytes);
    default:
        return false;
    }
}

bool encodeBuffer(TRecordKind kind, QByteArray &bytes)
{
    switch (kind) {
    case rkClub:
        return ClubBuf.encode(bytes);
    case rkPerson:
        return PersonBuf.encode(bytes);
    case rkRun:
        return RunBuf.encode(bytes);
    case rkSplit:
        return SplitBuf.encode(bytes);
    case rkPunch:
        return PunchBuf.encode(bytes);
    case rkFinishQueue:
        return FinishBuf.encode(bytes);
    case rkTeam:
        return TeamBuf.encode(bytes);
    default:
        return false;
    }
}

// Loading and dumping go through the kind's buffer; what the program had in it stays.
template<class Work> bool keepingBuffer(TRecordKind kind, Work &&work)
{
    const auto keep = [&](auto &buffer) {
        const auto saved = buffer;
        const bool done = work();
        buffer = saved;
        return done;
    };
    switch (kind) {
    case rkClub:
        return keep(ClubBuf);
    case rkPerson:
        return keep(PersonBuf);
    case rkRun:
        return keep(RunBuf);
    case rkSplit:
        return keep(SplitBuf);
    case rkPunch:
        return keep(PunchBuf);
    case rkFinishQueue:
        return keep(FinishBuf);
    case rkTeam:
        return keep(TeamBuf);
    default:
        return false;
    }
}

TMyTable *myTable(TDbTable &table)
{
    Tables &t = tables();
    for (TMyTable *mine : {&t.person, &t.run, &t.split, &t.punch, &t.team}) {
        if (mine == &table) return mine;
    }
    return nullptr;
}

QString editErrorText(TDbTable &table)
{
    Tables &t = tables();
    const char *prefix = &table == &t.person ? "Person.db ID="
        : &table == &t.run                   ? "Run.db ID="
        : &table == &t.split                 ? "Split.db ID="
        : &table == &t.punch                 ? "Punch.db ID="
        : &table == &t.team                  ? "Team.db ID="
                                             : nullptr;
    if (!prefix) return QString();
    return QLatin1String(prefix) + QString::number(table.CurrentId());
}

void reportTableError(TDbTable &table)
{
    const TDbError error = table.LastError();
    WriteLog(QStringLiteral("Table %1: %2").arg(table.TableName(), error.Text), 1);
    MyMessageDlg(QString(),
        LangText("Záznam tabulky %s nelze uložit.", "A record of table %s cannot be stored.")
                .replace(QLatin1String("%s"), table.TableName())
            + QLatin1Char('\n') + error.Text,
        mtError, mbOK, 0);
}

void succeeded(TDbTable &table)
{
    if (TMyTable *mine = myTable(table)) mine->ErrorCount = 0;
}

bool writeRow(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->HasRow()) {
        WriteLog(QStringLiteral("Table %1: no current row to write")
                     .arg(t ? t->TableName() : QString::number(int(kind))),
            1);
        return false;
    }
    QVariantList values = t->Row();
    bufferToRow(kind, values);
    if (!t->Post(values)) {
        reportTableError(*t);
        return false;
    }
    succeeded(*t);
    if (kind == rkFinishQueue) FinishBuf.Header.Id = int32_t(t->CurrentId());
    return true;
}

void readRow(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    if (t && t->HasRow())
        rowToBuffer(kind, t->Row(), true);
    else
        ClearRecord(kind);
}

// ---- The store over the tables

void traceSeek(const char *step)
{
    WriteLog(QLatin1String("SeekIndex  ") + QLatin1String(step) + QLatin1Char(' '), 3);
}

class EventStore : public TTableStore
{
public:
    bool GotoRecord(TRecordKind kind, int32_t id) override
    {
        TDbTable *t = table(kind);
        if (!t) return false;
        switch (kind) {
        case rkRun:
            // Runs stay on their id index afterwards.
            t->SetIndexName(QStringLiteral("Id_Run"));
            return t->FindId(id);
        case rkSplit:
        case rkPunch: {
            const bool found = t->FindId(id);
            t->SetIndexName(QString());
            return found;
        }
        default:
            t->SetIndexName(QString());
            return t->FindId(id);
        }
    }

    void RewindRecords(TRecordKind kind) override
    {
        if (TDbTable *t = table(kind)) t->First();
    }

    // The highest id, with the cursor on that row.
    int32_t LastRecordNo(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        if (!t) return 0;
        const int64_t id = t->MaxId();
        if (id > 0) t->FindId(id);
        return int32_t(id);
    }

    int32_t CurrentRecordPos(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        return t ? int32_t(t->CurrentId() + 1) : 1;
    }

    bool RecordsEof(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        return !t || t->Eof();
    }

    void ReadRecord(TRecordKind kind) override { readRow(kind); }

    void WriteRecord(TRecordKind kind) override { writeRow(kind); }

    bool AppendRecord(TRecordKind kind) override { return append(kind, false); }

    bool AppendCurrentRecord(TRecordKind kind) override { return append(kind, true); }

    void DeleteRecord(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        if (!t) return;
        if (!t->HasRow()) {
            WriteLog(QStringLiteral("Table %1: no current row to delete").arg(t->TableName()), 1);
            return;
        }
        if (t->Delete())
            succeeded(*t);
        else
            reportTableError(*t);
    }

    int32_t SeekIndex(TRecordKind kind, int64_t key) override
    {
        TDbTable *t = table(kind);
        if (!t) return -1;
        switch (kind) {
        case rkPerson:
            t->SetIndexName(QString());
            return found(*t, t->FindKey({qlonglong(key)}));
        case rkRun:
            return seekRun(*t, key);
        case rkSplit:
            t->SetIndexName(QString());
            return found(*t, t->FindKey({qlonglong(key / 100), qlonglong(key % 100)}));
        case rkPunch: {
            constexpr int64_t StageUnit = 1000000000000LL;
            const int64_t stage = key / StageUnit;
            const int64_t rest = key - stage * StageUnit;
            t->SetIndexName(QString());
            return found(*t,
                t->FindKey({qlonglong(stage), qlonglong(rest / 10000),
                    qlonglong(rest % 10000 / 1000), qlonglong(rest % 1000)}));
        }
        case rkFinishQueue: {
            t->SetIndexName(QStringLiteral("StaFinNo"));
            const int32_t id = found(*t,
                t->FindKey({qlonglong(key / 1000000), qlonglong(key % 1000000 / 100000),
                    qlonglong(key % 100000 / 10000), qlonglong(key % 10000)}));
            t->SetIndexName(QString());
            return id;
        }
        default:
            return -1;
        }
    }

    int32_t SeekIndex(TRecordKind kind, const QString &key) override
    {
        TDbTable *t = table(kind);
        if (!t || kind != rkClub) return -1;
        t->SetIndexName(QStringLiteral("ShortName"));
        const int32_t id = found(*t, t->FindKey({key.left(10)}));
        t->SetIndexName(QString());
        return id;
    }

    int32_t FirstRecord(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        return t && t->First() ? int32_t(t->CurrentId()) : -1;
    }

    int32_t NextRecord(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        return t && t->Next() ? int32_t(t->CurrentId()) : -1;
    }

    int32_t GotoNthRecord(TRecordKind kind, int n) override
    {
        int32_t id = FirstRecord(kind);
        for (int i = 2; i <= n && id > 0; ++i)
            id = NextRecord(kind);
        return id > 0 ? id : -1;
    }

    int32_t RecordCount(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        return t ? int32_t(t->RecordCount()) : 0;
    }

    void ReindexTables() override { ReindexEventTables(); }

private:
    TDbTable *table(TRecordKind kind)
    {
        TDbTable *t = TableOfKind(kind);
        if (t && t->Active()) return t;
        WriteLog(QStringLiteral("Table of record kind %1 is not open").arg(int(kind)), 1);
        return nullptr;
    }

    static int32_t found(TDbTable &t, bool hit) { return hit ? int32_t(t.CurrentId()) : -1; }

    // A relay run (team not 0) takes the first run at or after the key when it is of that
    // stage, team and leg: the competitor only orders. An individual run must match exactly.
    int32_t seekRun(TDbTable &t, int64_t key)
    {
        constexpr int64_t StageUnit = 10000000000LL;
        constexpr int64_t TeamUnit = 1000000;
        constexpr int64_t LegUnit = 100000;
        traceSeek("1");
        t.SetIndexName(QString());
        WriteLog(QStringLiteral("SeekIndex  2 ") + QString::number(key), 3);
        const int64_t stage = key / StageUnit;
        int64_t rest = key - stage * StageUnit;
        const int64_t team = rest / TeamUnit;
        rest -= team * TeamUnit;
        const int64_t leg = rest / LegUnit;
        const int64_t competitor = rest - leg * LegUnit;
        const QVariantList values
            = {qlonglong(stage), qlonglong(team), qlonglong(leg), qlonglong(competitor)};
        traceSeek("3");
        int32_t id = -1;
        if (team != 0) {
            if (t.FindNearest(values) && !t.Eof()) {
                const QVariantList &r = t.Row();
                if (number(r[Run::StageNo]) == stage && number(r[Run::Id_Team]) == team
                    && number(r[Run::Leg]) == leg)
                    id = int32_t(t.CurrentId());
            }
        } else {
            traceSeek("4");
            if (t.FindKey(values)) {
                traceSeek("4c");
                id = int32_t(t.CurrentId());
                traceSeek("4d");
            } else {
                traceSeek("4a");
                traceSeek("4b");
            }
        }
        traceSeek("5");
        return id;
    }

    bool append(TRecordKind kind, bool prepared)
    {
        TDbTable *t = table(kind);
        if (!t) return false;
        if (MaxRecordId(kind) < std::numeric_limits<int32_t>::max()) {
            const int64_t next = std::max(t->Sequence(), t->MaxId()) + 1;
            if (next > MaxRecordId(kind)) {
                RefuseRecordId(kind, next);
                return false;
            }
        }
        if (!prepared) ClearRecord(kind);
        QVariantList values(t->Def().Fields.size());
        bufferToRow(kind, values);
        int64_t id = 0;
        if (!t->Append(values, id)) {
            reportTableError(*t);
            return false;
        }
        succeeded(*t);
        SetBufferId(kind, int32_t(id));
        if (kind == rkPerson) PersonBuf.Id_Comp = uint16_t(id);
        return true;
    }
};

EventStore eventStore;

QList<TDbTable *> allTables()
{
    Tables &t = tables();
    return {&t.club, &t.person, &t.run, &t.split, &t.punch, &t.finish, &t.team};
}

bool openAll(bool create)
{
    TDbDatabase &db = database();
    const QString base = CurrentEventName;
    const QString file = EventTablesFile(base);
    if (create) {
        DeleteEventTables(base);
        if (!QDir().mkpath(EventTablesFolder(base))) {
            WriteLog(
                QStringLiteral("Table folder %1 cannot be created").arg(EventTablesFolder(base)),
                1);
            return false;
        }
    } else if (!QFileInfo(file).isFile()) {
        WriteLog(QStringLiteral("Tables %1 not found").arg(file), 1);
        return false;
    }
    if (!db.Open(file, NetworkMode)) {
        WriteLog(
            QStringLiteral("Tables %1 cannot be opened: %2").arg(file, db.LastError().Text), 1);
        return false;
    }
    const auto creators = {CreateClubTable, CreatePersonTable, CreateRunTable, CreateSplitTable,
        CreatePunchTable, CreateFinishTable, CreateTeamTable};
    if (create) {
        for (bool (*creator)() : creators) {
            if (!creator()) {
                db.Close();
                return false;
            }
        }
    } else {
        for (TDbTable *t : allTables()) {
            t->SetDatabase(&db);
            if (!t->Open()) {
                WriteLog(QStringLiteral("Table %1 cannot be opened: %2")
                             .arg(t->TableName(), t->LastError().Text),
                    1);
                db.Close();
                return false;
            }
        }
    }
    for (TMyTable *mine :
        {&tables().person, &tables().run, &tables().split, &tables().punch, &tables().team})
        mine->ErrorCount = 0;
    SetTableStore(&eventStore);
    return true;
}

bool createTable(TDbTable &t)
{
    t.SetDatabase(&database());
    if (t.CreateTable()) return true;
    WriteLog(
        QStringLiteral("Table %1 cannot be created: %2").arg(t.TableName(), t.LastError().Text), 1);
    return false;
}

// Adds the definition's indexes; records with equal keys are kept (the index then allows them).
bool addIndexes(TDbTable &t)
{
    for (const TDbIndexDef &index : t.Def().Indexes) {
        bool nonUnique = false;
        if (!t.AddIndex(index, &nonUnique)) {
            WriteLog(QStringLiteral("Table %1: index cannot be built: %2")
                         .arg(t.TableName(), t.LastError().Text),
                1);
            return false;
        }
        if (nonUnique)
            WriteLog(QStringLiteral("Table %1: records share a key of the primary index; all are "
                                    "kept and the index allows it")
                         .arg(t.TableName()),
                1);
    }
    return true;
}

bool rebuildIndexes(TDbTable &t)
{
    TDbDatabase &db = database();
    if (!t.Database() || !db.IsOpen()) return false;
    const bool own = !db.InTransaction();
    if (own && !db.Begin()) return false;
    const bool done = DropTableIndexes(t) && addIndexes(t);
    if (own) {
        if (!done || !db.Commit()) {
            db.Rollback();
            ReopenTable(t);
            return false;
        }
    }
    return ReopenTable(t) && done;
}

// Every index of the definition is there and no other.
bool indexesMatch(TDbTable &t)
{
    int expected = 0;
    for (const TDbIndexDef &index : t.Def().Indexes) {
        const bool rowid
            = index.Fields.size() == 1 && t.Def().FieldIndex(index.Fields[0]) == t.Def().IdField();
        if (rowid) continue;
        ++expected;
        if (!t.HasIndex(index)) return false;
    }
    return t.IndexNames().size() == expected;
}

bool loadPart(const TRecordPart &part)
{
    TDbTable *t = TableOfKind(part.Kind);
    if (!t || !part.Device) return false;
    const int size = KindRecordSize(part.Kind);
    const qint64 count = part.Size / size;
    if (part.Size % size != 0)
        WriteLog(QStringLiteral("Table %1: the part ends in %2 bytes that make no whole record")
                     .arg(t->TableName())
                     .arg(part.Size % size),
            1);
    if (!t->DropIndexes() || !t->DeleteAll()) return false;
    const int idField = t->Def().IdField();
    const qsizetype fields = t->Def().Fields.size();
    const bool loaded = keepingBuffer(part.Kind, [&]() {
        TDbBulkInsert bulk(*t);
        constexpr qint64 Block = 4096;
        QByteArray block;
        QVariantList values;
        for (qint64 first = 0; first < count; first += Block) {
            const qint64 n = std::min(Block, count - first);
            block.resize(qsizetype(n * size));
            if (part.Device->read(block.data(), block.size()) != block.size()) {
                WriteLog(
                    QStringLiteral("Table %1: the part cannot be read").arg(t->TableName()), 1);
                return false;
            }
            for (qint64 i = 0; i < n; ++i) {
                const QByteArray bytes
                    = QByteArray::fromRawData(block.constData() + i * size, size);
                if (!decodeBuffer(part.Kind, bytes)) return false;
                if (IsRecordDeleted(part.Kind)) continue;
                values.fill(QVariant(), fields);
                bufferToRow(part.Kind, values);
                // A record's id is its place in the part, as in its own file.
                values[idField] = qlonglong(first + i + 1);
                if (!bulk.Add(values)) break;
            }
            if (bulk.LastError().Kind != TDbErrorKind::None) break;
        }
        if (!bulk.Finish()) {
            WriteLog(QStringLiteral("Table %1: records cannot be stored: %2")
                         .arg(t->TableName(), bulk.LastError().Text),
                1);
            return false;
        }
        return true;
    });
    // Bytes after the whole records are read past, so the next part starts where it should.
    if (loaded && part.Size % size != 0) part.Device->skip(part.Size % size);
    return loaded && t->SetSequence(count) && addIndexes(*t);
}

} // namespace

// ---- Table class and edit errors

TMyTable::TMyTable(TDbTableDef def) : TDbTable(std::move(def))
{
    OnEditError = MyEditError;
}

void LogKeyViolation(const QString &text)
{
    QFile log(GetDataFolder() + QStringLiteral("/COLISION.LOG"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    log.write(ToAnsi(PadRight(stamp, 18) + QLatin1Char(' ') + text) + "\r\n");
}

TDbEditAction MyEditError(TDbTable &table, const TDbError &error)
{
    TMyTable *mine = myTable(table);
    if (!mine) return TDbEditAction::Fail;
    ++mine->ErrorCount;
    const QString text = editErrorText(table);
    LogKeyViolation(text);
    WriteLog(QStringLiteral("Table %1: %2").arg(table.TableName(), error.Text), 2);
    WaitSeconds(0.3);
    if (mine->ErrorCount <= 2) return TDbEditAction::Retry;
    // Unattended runs would answer Yes for ever to a key that stays taken.
    if (AutoAnswerDialogs && mine->ErrorCount > 10) return TDbEditAction::Fail;
    const TModalResult answer = MyMessageDlg(QString(),
        LangText("Záznam %s nelze změnit, protože jej edituje jiný uživatel. Zkusit znovu?",
            "Record %s can not be modified. The other user modify it. Try it again?")
            .replace(QLatin1String("%s"), text),
        mtWarning, mbYesNo, 0);
    return answer == mrYes ? TDbEditAction::Retry : TDbEditAction::Fail;
}

// ---- Objects

TDbDatabase &EventDatabase()
{
    return database();
}

TMyTable &PersonTable()
{
    return tables().person;
}

TMyTable &RunTable()
{
    return tables().run;
}

TMyTable &SplitTable()
{
    return tables().split;
}

TMyTable &PunchTable()
{
    return tables().punch;
}

TMyTable &TeamTable()
{
    return tables().team;
}

TDbTable &ClubTable()
{
    return tables().club;
}

TDbTable &FinishTable()
{
    return tables().finish;
}

TDbTable *TableOfKind(TRecordKind kind)
{
    Tables &t = tables();
    switch (kind) {
    case rkClub:
        return &t.club;
    case rkPerson:
        return &t.person;
    case rkRun:
        return &t.run;
    case rkSplit:
        return &t.split;
    case rkPunch:
        return &t.punch;
    case rkFinishQueue:
        return &t.finish;
    case rkTeam:
        return &t.team;
    default:
        return nullptr;
    }
}

TTableStore *EventTableStore()
{
    return &eventStore;
}

// ---- Files

QString EventTablesFolder(const QString &base)
{
    return base;
}

QString EventTablesFile(const QString &base)
{
    return EventTablesFolder(base) + QLatin1Char('/') + EventTablesFileName;
}

QStringList EventTablesFiles(const QString &base)
{
    const QString file = EventTablesFile(base);
    return {file, file + QStringLiteral("-journal"), file + QStringLiteral("-wal"),
        file + QStringLiteral("-shm")};
}

void DeleteEventTables(const QString &base)
{
    if (base.isEmpty()) return;
    if (database().IsOpen() && database().FileName() == EventTablesFile(base)) CloseEventTables();
    for (const QString &file : EventTablesFiles(base))
        DeleteFileIfExists(file);
    DeleteFolder(EventTablesFolder(base));
}

void CopyEventTables(const QString &from, const QString &to)
{
    if (!QFileInfo(EventTablesFile(from)).isFile()) return;
    if (!QDir().mkpath(EventTablesFolder(to)))
        throw EInOutError(EventTablesFolder(to), QStringLiteral("the folder cannot be created"));
    const QStringList sources = EventTablesFiles(from);
    const QStringList targets = EventTablesFiles(to);
    for (const QString &file : targets)
        DeleteFileIfExists(file);
    // A journal left beside the database belongs to it: it goes along.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (QFileInfo(sources[i]).isFile()) CopyFileData(sources[i], targets[i]);
    }
}

// ---- Opening

bool CreateEventTables()
{
    return openAll(true);
}

bool OpenEventTables()
{
    return openAll(false);
}

void CloseEventTables()
{
    database().Close();
}

bool EventTablesOpen()
{
    return database().IsOpen();
}

bool CreatePersonTable()
{
    return createTable(tables().person);
}

bool CreateRunTable()
{
    return createTable(tables().run);
}

bool CreateSplitTable()
{
    return createTable(tables().split);
}

bool CreatePunchTable()
{
    return createTable(tables().punch);
}

bool CreateTeamTable()
{
    return createTable(tables().team);
}

bool CreateClubTable()
{
    return createTable(tables().club);
}

bool CreateFinishTable()
{
    return createTable(tables().finish);
}

bool RebuildPersonIndexes()
{
    return rebuildIndexes(tables().person);
}

bool RebuildRunIndexes()
{
    return rebuildIndexes(tables().run);
}

bool RebuildSplitIndexes()
{
    return rebuildIndexes(tables().split);
}

bool RebuildPunchIndexes()
{
    return rebuildIndexes(tables().punch);
}

bool RebuildTeamIndexes()
{
    return rebuildIndexes(tables().team);
}

bool RebuildClubIndexes()
{
    return rebuildIndexes(tables().club);
}

bool RebuildFinishIndexes()
{
    return rebuildIndexes(tables().finish);
}

bool DropTableIndexes(TDbTable &table)
{
    table.Close();
    if (table.DropIndexes()) return true;
    WriteLog(QStringLiteral("Table %1: indexes cannot be dropped: %2")
                 .arg(table.TableName(), table.LastError().Text),
        1);
    return false;
}

bool ReopenTable(TDbTable &table)
{
    table.Close();
    if (table.Open()) return true;
    WriteLog(QStringLiteral("Table %1 cannot be opened: %2")
                 .arg(table.TableName(), table.LastError().Text),
        1);
    return false;
}

void ReindexEventTables()
{
    if (!database().IsOpen()) return;
    Tables &t = tables();
    const std::pair<TDbTable *, bool (*)()> steps[] = {{&t.club, RebuildClubIndexes},
        {&t.punch, RebuildPunchIndexes}, {&t.split, RebuildSplitIndexes},
        {&t.run, RebuildRunIndexes}, {&t.team, RebuildTeamIndexes},
        {&t.person, RebuildPersonIndexes}, {&t.finish, RebuildFinishIndexes}};
    GaugeStart(QStringLiteral("Reindex"), 7);
    int step = 0;
    for (const auto &[table, rebuild] : steps) {
        if (!indexesMatch(*table)) rebuild();
        GaugeStep(++step);
    }
    GaugeStop();
}

// ---- Rows

void ReadPersonRow()
{
    readRow(rkPerson);
}

void ReadRunRow()
{
    readRow(rkRun);
}

void ReadSplitRow()
{
    readRow(rkSplit);
}

void ReadPunchRow()
{
    readRow(rkPunch);
}

void ReadTeamRow()
{
    readRow(rkTeam);
}

void ReadClubRow()
{
    readRow(rkClub);
}

void ReadFinishRow()
{
    readRow(rkFinishQueue);
}

bool WritePersonRow()
{
    return writeRow(rkPerson);
}

bool WriteRunRow()
{
    return writeRow(rkRun);
}

bool WriteSplitRow()
{
    return writeRow(rkSplit);
}

bool WritePunchRow()
{
    return writeRow(rkPunch);
}

bool WriteTeamRow()
{
    return writeRow(rkTeam);
}

bool WriteClubRow()
{
    return writeRow(rkClub);
}

bool WriteFinishRow()
{
    return writeRow(rkFinishQueue);
}

// ---- Own-record parts

bool LoadTableParts(const QList<TRecordPart> &parts)
{
    TDbDatabase &db = database();
    if (!db.IsOpen()) {
        WriteLog(QStringLiteral("Tables are not open: nothing can be loaded"), 1);
        return false;
    }
    if (!db.Begin()) {
        WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(db.LastError().Text), 1);
        return false;
    }
    bool done = true;
    for (const TRecordPart &part : parts) {
        if (!loadPart(part)) {
            done = false;
            break;
        }
    }
    if (done && !db.Commit()) done = false;
    if (!done) {
        WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(db.LastError().Text), 1);
        db.Rollback();
    }
    for (const TRecordPart &part : parts) {
        if (TDbTable *t = TableOfKind(part.Kind)) ReopenTable(*t);
    }
    return done;
}

qint64 TablePartRecordCount(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->Active()) return 0;
    return std::max(t->Sequence(), t->MaxId());
}

bool DumpTablePart(TRecordKind kind, QIODevice &out)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->Active()) return false;
    const qint64 count = TablePartRecordCount(kind);
    const int idField = t->Def().IdField();
    return keepingBuffer(kind, [&]() {
        TDbBulkReader reader(*t);
        QByteArray block;
        QByteArray record;
        constexpr qsizetype BlockBytes = 1 << 16;
        const auto put = [&](int64_t id, bool deleted) {
            if (deleted) {
                ClearRecord(kind);
                MarkRecordDeleted(kind);
            }
            SetBufferId(kind, int32_t(id));
            if (!encodeBuffer(kind, record)) {
                WriteLog(QStringLiteral("Table %1: record %2 cannot be stored")
                             .arg(t->TableName())
                             .arg(id),
                    1);
                return false;
            }
            block += record;
            if (block.size() >= BlockBytes) {
                if (out.write(block) != block.size()) return false;
                block.clear();
            }
            return true;
        };
        QVariantList values;
        int64_t next = 1;
        while (reader.Next(values)) {
            const int64_t id = values[idField].toLongLong();
            for (; next < id; ++next) {
                if (!put(next, true)) return false;
            }
            rowToBuffer(kind, values);
            if (!put(id, false)) return false;
            next = id + 1;
        }
        if (reader.Failed()) {
            WriteLog(QStringLiteral("Table %1 cannot be read: %2")
                         .arg(t->TableName(), reader.LastError().Text),
                1);
            return false;
        }
        for (; next <= count; ++next) {
            if (!put(next, true)) return false;
        }
        return block.isEmpty() || out.write(block) == block.size();
    });
}
