/*
 * Keeps seven kinds of event record in SQLite, one database file and one connection per table.
 * Table definitions give the columns, and templated readers and writers move a row between those
 * columns and a record buffer, through either a cursor row or a bulk statement. EventStore puts
 * the program's record interface on top and translates packed decimal keys into index look-ups.
 * Loading an event opens a transaction per file and builds tables on threads; closing the tables
 * waits for them and commits. Dumps run on threads too, but their readers must be made on the
 * caller's thread first.
 */
#include "data/EventTables.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "platform/SideBySide.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// ---- Field numbers, in the order of the table definitions

namespace Punch {
// These numbers index rows directly, so an entry must stand where its column stands in punchDef:
// PunchTime is 5 and is the sixth field there. Moving one without the other reads and writes the
// wrong column with no error. The same holds for the other enums of this group.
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
    // Here Count is a column of the table, not the number of fields as in the other enums; that
    // number is FieldCount.
    Count,
    EntryFee,
    CardFee,
    CardNo,
    Penalty,
    // Stands for ten columns, 11 to 20; the explicit value of AddrName jumps over the other nine.
    // Code reaches fee i as Fee1 + i - 1.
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
    // The size has to agree with the length the matching setText call cuts to, since that cut is
    // what keeps a longer text out of the column.
    return {QString::fromLatin1(name), TDbFieldType::Text, size};
}
TDbFieldDef Plus(const char *name)
{
    return {QString::fromLatin1(name), TDbFieldType::AutoInc, 0};
}
TDbIndexDef primary(const QString &fields)
{
    // The empty name is what SetIndexName(QString()) selects, so a table can have just one such
    // index. The field list is split at semicolons, and its order is the order in which FindKey
    // expects the values.
    return {QString(), fields.split(QLatin1Char(';')), true, false};
}
// Secondary indexes are case-insensitive.
TDbIndexDef secondary(const char *name, const QString &fields)
{
    return {QString::fromLatin1(name), fields.split(QLatin1Char(';')), false, true};
}

TDbTableDef punchDef()
{
    // The id that numbers a punch is not its primary key: the key is stage, card, card use and
    // punch number, in the order SeekIndex unpacks them. Id_Punch is generated by the table and
    // has an index entry of its own.
    return {QStringLiteral("PUNCH"),
        {S("StageNo"), I("ChipNo"), S("ChipUse"), S("PunchNo"), Plus("Id_Punch"), N("PunchTime"),
            S("ContCode")},
        {primary(QStringLiteral("StageNo;ChipNo;ChipUse;PunchNo")),
            secondary("Id_Punch", QStringLiteral("Id_Punch"))}};
}

TDbTableDef splitDef()
{
    // The primary key pairs the run with the control number, so the splits of one run lie next to
    // each other in key order. SeekIndex unpacks its key into these two values.
    return {QStringLiteral("SPLIT"),
        {I("Id_Run"), S("ContNo"), Plus("Id_Split"), N("AbsTime"), N("SplitTime"), S("PlaceInPart"),
            S("PlaceOnCont")},
        {primary(QStringLiteral("Id_Run;ContNo")),
            secondary("Id_Split", QStringLiteral("Id_Split"))}};
}

// The start number is text: "12a" and "007" stay as they were entered.
TDbTableDef runDef()
{
    // The competitor comes last in the primary key on purpose: seekRun can then ask for a stage,
    // team and leg and land on the first runner of that leg. The walks over a stage or a class
    // also take their order from this key.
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
    // The ten fee columns must stay between Penalty and AddrName, where the Club enum expects
    // them; a different count here would shift the six address columns against their numbers.
    for (int i = 1; i <= 10; ++i)
        fields.append({QStringLiteral("Fee%1").arg(i), TDbFieldType::Short, 0});
    fields << A("AddrName", 25) << A("AddrStreet", 25) << A("AddrTown", 25) << A("AddrZip", 12)
           << A("AddrCountry", 25) << A("AddrEmail", 35);
    return {QStringLiteral("CLUB"), fields,
        {primary(QStringLiteral("Id_Club")), secondary("ShortName", QStringLiteral("ShortName"))}};
}

// ---- The table objects and their files

constexpr TRecordKind TableKinds[]
    = {rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// The connection of a kind is found by its slot number, while the table objects are named members,
// so TableOfKind and slotOf together tie a table to its file. The person, run, split, punch and
// team tables are TMyTable and take part in the retry on failed edits; club and finish are plain
// tables without it.
struct Tables
{
    // One file, and so one connection, per table; declared first, so they outlive the tables.
    TDbDatabase files[std::size(TableKinds)];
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
    // Built on the first call, so code that runs during static initialisation elsewhere cannot
    // meet it half made.
    static Tables t;
    return t;
}

int slotOf(TRecordKind kind)
{
    // Requires the kinds of TableKinds to have consecutive values starting with rkClub, which gets
    // slot 0. There is no range check, so a kind without a table must be sorted out before the
    // call, for instance by TableOfKind returning null.
    return int(kind) - int(rkClub);
}

TDbDatabase &databaseOf(TRecordKind kind)
{
    return tables().files[slotOf(kind)];
}

TDbDatabase &databaseOf(const TDbTable &table)
{
    // Finds the connection by comparing addresses, so the argument must be one of the seven
    // objects in Tables. A copy or a table made elsewhere would run into Q_UNREACHABLE, which is
    // undefined behaviour and not an error return.
    for (TRecordKind kind : TableKinds) {
        if (TableOfKind(kind) == &table) return databaseOf(kind);
    }
    Q_UNREACHABLE();
}

TDbDatabase &clubDatabase()
{
    // The club file stands for the whole set when the code asks whether the event tables are open.
    // That works because openIn closes every file again as soon as one of them fails.
    return databaseOf(rkClub);
}

// ---- Rows and buffers. Readers take the fields a table carries into a reset buffer; writers
// set them in the row and leave every other field of it as it was. A row is read from a source
// and written to a sink: the cursor's row of values, or a statement of a whole-table load or
// dump.

struct VariantSource
{
    // Refers to the caller's list, which must outlive it. A null or unset value reads as 0 or as
    // an empty text, so rows with empty columns need no special case in the readers.
    const QVariantList &r;
    qlonglong integer(int f) const { return r[f].toLongLong(); }
    double real(int f) const { return r[f].toDouble(); }
    QString text(int f) const { return r[f].toString(); }
};

struct VariantSink
{
    // Changes the referenced list in place. Columns that no writer sets keep their value, which is
    // how a posted row holds on to its id.
    QVariantList &r;
    void integer(int f, qlonglong v) { r[f] = QVariant(v); }
    void real(int f, double v) { r[f] = QVariant(v); }
    void text(int f, const QString &v) { r[f] = QVariant(v); }
};

struct BulkSource
{
    // Offers the same three calls as VariantSource, straight from the statement and without
    // building a list of variants for each row. The readers below are templates so that one column
    // mapping serves both.
    const TDbBulkReader &r;
    qlonglong integer(int f) const { return r.Integer(f); }
    double real(int f) const { return r.Real(f); }
    QString text(int f) const { return r.Text(f); }
};

struct BulkSink
{
    // Fills the pending row of a bulk insert; nothing is stored until the caller ends the row with
    // EndRow.
    TDbBulkInsert &b;
    void integer(int f, qlonglong v) { b.SetInteger(f, v); }
    void real(int f, double v) { b.SetReal(f, v); }
    void text(int f, const QString &v) { b.SetText(f, v); }
};

template<class Src> TPackedTime timeOf(const Src &r, int f)
{
    // Times are a real number in the table and packed in the records. setTime converts the other
    // way, and both directions must change together or stored times change their meaning.
    return MinSecToPacked(r.real(f));
}

template<class Src> bool flagOf(const Src &r, int f)
{
    // Only the exact text 1 counts as set; an empty or null column, or any other text, reads as
    // false.
    return r.text(f) == QLatin1String("1");
}

template<class Sink> void setTime(Sink &r, int f, const TPackedTime &time)
{
    r.real(f, PackedToMinSec(time));
}

template<class Sink> void setFlag(Sink &r, int f, bool flag)
{
    r.text(f, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

template<class Sink> void setText(Sink &r, int f, const QString &text, int size)
{
    r.text(f, text.left(size));
}

// The record is a parameter that defaults to the global buffer. Cursor code uses the default,
// while loads and dumps on threads pass a record of their own, so a field must be written through
// `b` and not through the global name.
template<class Src> void punchFromRow(const Src &r, TPunchRecord &b = PunchBuf)
{
    b.Header.Id = int32_t(r.integer(Punch::Id_Punch));
    b.StageNo = uint8_t(r.integer(Punch::StageNo));
    b.ChipNo = int32_t(r.integer(Punch::ChipNo));
    b.ChipUse = uint8_t(r.integer(Punch::ChipUse));
    b.PunchNo = uint8_t(r.integer(Punch::PunchNo));
    b.PunchTime = timeOf(r, Punch::PunchTime);
    b.ContCode = uint16_t(r.integer(Punch::ContCode));
}

// The id column is left out on purpose. On an append the table gives the id, on a post the row
// already holds it, and a load sets it separately from the record's place in the part.
template<class Sink> void punchToRow(Sink &r, const TPunchRecord &b = PunchBuf)
{
    r.integer(Punch::StageNo, b.StageNo);
    r.integer(Punch::ChipNo, b.ChipNo);
    r.integer(Punch::ChipUse, b.ChipUse);
    r.integer(Punch::PunchNo, b.PunchNo);
    setTime(r, Punch::PunchTime, b.PunchTime);
    r.integer(Punch::ContCode, b.ContCode);
}

template<class Src> void splitFromRow(const Src &r, TSplitRecord &b = SplitBuf)
{
    b.Header.Id = int32_t(r.integer(Split::Id_Split));
    b.Id_Run = int32_t(r.integer(Split::Id_Run));
    b.ContNo = uint8_t(r.integer(Split::ContNo));
    b.AbsTime = timeOf(r, Split::AbsTime);
    b.SplitTime = timeOf(r, Split::SplitTime);
    b.PlaceInPart = int32_t(r.integer(Split::PlaceInPart));
    b.PlaceOnCont = int32_t(r.integer(Split::PlaceOnCont));
}

template<class Sink> void splitToRow(Sink &r, const TSplitRecord &b = SplitBuf)
{
    r.integer(Split::Id_Run, b.Id_Run);
    r.integer(Split::ContNo, b.ContNo);
    setTime(r, Split::AbsTime, b.AbsTime);
    setTime(r, Split::SplitTime, b.SplitTime);
    r.integer(Split::PlaceInPart, b.PlaceInPart);
    r.integer(Split::PlaceOnCont, b.PlaceOnCont);
}

// `trace` writes progress marks at log level 3 between groups of fields. It is on for rows read
// through the cursor and off for scans and dumps, which would otherwise log several lines for each
// run.
template<class Src> void runFromRow(const Src &r, bool trace, TRunRecord &b = RunBuf)
{
    if (trace) WriteLog(QStringLiteral("read cas 1 "), 3);
    b.Header.Id = int32_t(r.integer(Run::Id_Run));
    b.StageNo = uint16_t(r.integer(Run::StageNo));
    b.Id_Team = uint16_t(r.integer(Run::Id_Team));
    b.Leg = uint8_t(r.integer(Run::Leg));
    // Teams, competitors and classes are referred to by 16-bit numbers here although the columns
    // are wider or signed. append therefore checks the highest allowed id of a kind before a row
    // is given one.
    b.Id_Comp = uint16_t(r.integer(Run::Id_Comp));
    b.Id_Categ = uint16_t(r.integer(Run::Id_Categ));
    b.Run = flagOf(r, Run::Run);
    b.CheckTime = timeOf(r, Run::CheckTime);
    b.StartTime = timeOf(r, Run::StartTime);
    b.FinishTime = timeOf(r, Run::FinishTime);
    b.RunTime = timeOf(r, Run::RunTime);
    if (trace) WriteLog(QStringLiteral("read cas 2 "), 3);
    b.Place = int32_t(r.integer(Run::Place));
    b.TotalTime = timeOf(r, Run::TotalTime);
    b.TotalPlace = int32_t(r.integer(Run::TotalPlace));
    b.ChipNo = int32_t(r.integer(Run::ChipNo));
    b.ChipUse = uint8_t(r.integer(Run::ChipUse));
    b.ChipLent = flagOf(r, Run::ChipLent);
    b.StartNo = r.text(Run::StartNo).left(8);
    b.StartSeq = int32_t(r.integer(Run::StartSeq));
    b.PunchesNo = uint8_t(r.integer(Run::PunchesNo));
    b.RankReq = uint8_t(r.integer(Run::RankReq));
    b.StartReq = int32_t(r.integer(Run::StartReq));
    if (trace) WriteLog(QStringLiteral("read cas 3 "), 3);
    b.WildCard = uint8_t(r.integer(Run::WildCard));
    b.StartReq2 = int32_t(r.integer(Run::StartReq2));
    b.StartGroup = uint8_t(r.integer(Run::StartGroup));
    b.NoOrder = flagOf(r, Run::NoOrder);
    b.NoInClass = uint16_t(r.integer(Run::NoInClass));
    b.Id_Line = uint16_t(r.integer(Run::Id_Line));
    b.Points = float(r.real(Run::Points));
    b.TotalPoints = float(r.real(Run::TotalPoints));
    b.Mistakes = int16_t(r.integer(Run::Mistakes));
    b.TotalMistakes = int16_t(r.integer(Run::TotalMistakes));
    if (trace) WriteLog(QStringLiteral("read cas konec "), 3);
}

template<class Sink> void runToRow(Sink &r, const TRunRecord &b = RunBuf)
{
    r.integer(Run::StageNo, b.StageNo);
    r.integer(Run::Id_Team, b.Id_Team);
    r.integer(Run::Leg, b.Leg);
    r.integer(Run::Id_Comp, b.Id_Comp);
    r.integer(Run::Id_Categ, b.Id_Categ);
    setFlag(r, Run::Run, b.Run);
    setTime(r, Run::CheckTime, b.CheckTime);
    setTime(r, Run::StartTime, b.StartTime);
    setTime(r, Run::FinishTime, b.FinishTime);
    setTime(r, Run::RunTime, b.RunTime);
    r.integer(Run::Place, b.Place);
    setTime(r, Run::TotalTime, b.TotalTime);
    r.integer(Run::TotalPlace, b.TotalPlace);
    r.integer(Run::ChipNo, b.ChipNo);
    r.integer(Run::ChipUse, b.ChipUse);
    setFlag(r, Run::ChipLent, b.ChipLent);
    // Cut to the eight characters of the column. The number travels as text all the way, so
    // leading zeros and letters survive a write and a read.
    setText(r, Run::StartNo, b.StartNo, 8);
    r.integer(Run::StartSeq, b.StartSeq);
    r.integer(Run::PunchesNo, b.PunchesNo);
    r.integer(Run::RankReq, b.RankReq);
    r.integer(Run::WildCard, b.WildCard);
    r.integer(Run::StartReq, b.StartReq);
    r.integer(Run::StartReq2, b.StartReq2);
    r.integer(Run::StartGroup, b.StartGroup);
    setFlag(r, Run::NoOrder, b.NoOrder);
    r.integer(Run::NoInClass, b.NoInClass);
    r.integer(Run::Id_Line, b.Id_Line);
    r.real(Run::Points, double(b.Points));
    r.real(Run::TotalPoints, double(b.TotalPoints));
    r.integer(Run::Mistakes, b.Mistakes);
    r.integer(Run::TotalMistakes, b.TotalMistakes);
}

template<class Src> void teamFromRow(const Src &r, TTeamRecord &b = TeamBuf)
{
    b.Header.Id = int32_t(r.integer(Team::Id_Team));
    b.StageNo = uint16_t(r.integer(Team::StageNo));
    b.Id_Categ = uint16_t(r.integer(Team::Id_Categ));
    b.NoInCateg = int16_t(r.integer(Team::NoInCateg));
    b.Id_Club = uint16_t(r.integer(Team::Id_Club));
    b.TeamName = r.text(Team::TeamName).left(22);
    b.TeamNo = int32_t(r.integer(Team::TeamNo));
    b.VariantNo = int32_t(r.integer(Team::VariantNo));
    b.FeeType = uint16_t(r.integer(Team::FeeType));
    b.NoOrder = flagOf(r, Team::NoOrder);
    b.FinLeg = uint8_t(r.integer(Team::FinLeg));
}

// TotalTime, TotalPlace and StartFee are not set here. When a team is posted they keep what the
// row held, because writeRow starts from a copy of the current row; in a newly appended row they
// are unset.
template<class Sink> void teamToRow(Sink &r, const TTeamRecord &b = TeamBuf)
{
    r.integer(Team::StageNo, b.StageNo);
    r.integer(Team::Id_Categ, b.Id_Categ);
    r.integer(Team::NoInCateg, b.NoInCateg);
    r.integer(Team::Id_Club, b.Id_Club);
    setText(r, Team::TeamName, b.TeamName, 22);
    r.integer(Team::TeamNo, b.TeamNo);
    r.integer(Team::VariantNo, b.VariantNo);
    r.integer(Team::FeeType, b.FeeType);
    setFlag(r, Team::NoOrder, b.NoOrder);
    r.integer(Team::FinLeg, b.FinLeg);
}

template<class Src> void personFromRow(const Src &r, TPersonRecord &b = PersonBuf)
{
    b.Header.Id = int32_t(r.integer(Person::Id_Comp));
    // The competitor id is held twice, in the header at 32 bits and here at 16, the width in which
    // runs refer to it. append sets both after a new row for the same reason.
    b.Id_Comp = uint16_t(b.Header.Id);
    b.Id_Club = uint16_t(r.integer(Person::Id_Club));
    b.Name = r.text(Person::Name).left(40);
    b.NatCode = r.text(Person::NatCode).left(10);
    b.Lic = int32_t(r.integer(Person::Lic));
    b.Ranking = uint16_t(r.integer(Person::Ranking));
    b.RankPoints = r.real(Person::RankPoints);
    b.FeeType = uint16_t(r.integer(Person::FeeType));
    b.IOF = r.text(Person::IOF).left(10);
    b.user1 = r.text(Person::user1).left(10);
    b.StartNo = r.text(Person::StartNo).left(8);
}

template<class Sink> void personToRow(Sink &r, const TPersonRecord &b = PersonBuf)
{
    r.integer(Person::Id_Club, b.Id_Club);
    setText(r, Person::Name, b.Name, 40);
    setText(r, Person::NatCode, b.NatCode, 10);
    r.integer(Person::Lic, b.Lic);
    r.integer(Person::Ranking, b.Ranking);
    r.real(Person::RankPoints, b.RankPoints);
    r.integer(Person::FeeType, b.FeeType);
    setText(r, Person::IOF, b.IOF, 10);
    setText(r, Person::user1, b.user1, 10);
    setText(r, Person::StartNo, b.StartNo, 8);
}

template<class Src> void finishFromRow(const Src &r, TFinishQueueRecord &b = FinishBuf)
{
    b.Header.Id = int32_t(r.integer(Finish::Id_FinishQ));
    b.StageNo = uint16_t(r.integer(Finish::StageNo));
    b.FinishNo = uint8_t(r.integer(Finish::FinishNo));
    b.NoInQueue = uint16_t(r.integer(Finish::NoInQueue));
    b.FinishTime = timeOf(r, Finish::FinishTime);
    b.Id_Run = int32_t(r.integer(Finish::Id_Run));
    b.Status = uint8_t(r.integer(Finish::Status));
}

template<class Sink> void finishToRow(Sink &r, const TFinishQueueRecord &b = FinishBuf)
{
    r.integer(Finish::StageNo, b.StageNo);
    r.integer(Finish::FinishNo, b.FinishNo);
    r.integer(Finish::NoInQueue, b.NoInQueue);
    setTime(r, Finish::FinishTime, b.FinishTime);
    r.integer(Finish::Id_Run, b.Id_Run);
    r.integer(Finish::Status, b.Status);
}

template<class Src> void clubFromRow(const Src &r, TClubRecord &b = ClubBuf)
{
    b.Header.Id = int32_t(r.integer(Club::Id_Club));
    b.ShortName = r.text(Club::ShortName).left(10);
    b.Name = r.text(Club::Name).left(40);
    b.Country = r.text(Club::Country).left(3);
    b.Payment = r.real(Club::Payment);
    b.Paid = r.real(Club::Paid);
    b.Count = int32_t(r.integer(Club::Count));
    b.EntryFee = r.real(Club::EntryFee);
    b.CardFee = r.real(Club::CardFee);
    b.CardNo = int16_t(r.integer(Club::CardNo));
    b.Penalty = r.real(Club::Penalty);
    // The fees count from 1 in the record: Fee[1] comes from column 11 and Fee[10] from column 20.
    for (int i = 1; i <= 10; ++i)
        b.Fee[i] = int32_t(r.integer(Club::Fee1 + i - 1));
    // Some address limits on reading are tighter than the columns: 22 of 25 characters for the
    // name, 20 of 25 for town and country, 11 of 12 for the zip. The writer cuts to the column
    // sizes instead.
    b.AddrName = r.text(Club::AddrName).left(22);
    b.AddrStreet = r.text(Club::AddrStreet).left(25);
    b.AddrTown = r.text(Club::AddrTown).left(20);
    b.AddrZip = r.text(Club::AddrZip).left(11);
    b.AddrCountry = r.text(Club::AddrCountry).left(20);
    b.AddrEmail = r.text(Club::AddrEmail).left(35);
}

template<class Sink> void clubToRow(Sink &r, const TClubRecord &b = ClubBuf)
{
    setText(r, Club::ShortName, b.ShortName, 10);
    setText(r, Club::Name, b.Name, 40);
    setText(r, Club::Country, b.Country, 3);
    r.real(Club::Payment, b.Payment);
    r.real(Club::Paid, b.Paid);
    r.integer(Club::Count, b.Count);
    r.real(Club::EntryFee, b.EntryFee);
    r.real(Club::CardFee, b.CardFee);
    r.integer(Club::CardNo, b.CardNo);
    r.real(Club::Penalty, b.Penalty);
    for (int i = 1; i <= 10; ++i)
        r.integer(Club::Fee1 + i - 1, b.Fee[i]);
    setText(r, Club::AddrName, b.AddrName, 25);
    setText(r, Club::AddrStreet, b.AddrStreet, 25);
    setText(r, Club::AddrTown, b.AddrTown, 25);
    setText(r, Club::AddrZip, b.AddrZip, 12);
    setText(r, Club::AddrCountry, b.AddrCountry, 25);
    setText(r, Club::AddrEmail, b.AddrEmail, 35);
}

// The reset buffer filled from a row. The run reader of the store leaves its trace in the run
// log.
template<class Src> void rowToBuffer(TRecordKind kind, const Src &r, bool trace = false)
{
    // The readers set only the fields that have a column. Without the reset, any other field would
    // still show the value of the record read before.
    ClearRecord(kind);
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

// A kind without a table leaves the row as it is, so callers check the table first and do not rely
// on an error from here.
template<class Sink> void bufferToRow(TRecordKind kind, Sink &r)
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

// One record of an event-file part as a row, decoded beside the kind's buffer so that a load
// can run while the program goes on. False when the bytes make no record; a deleted record
// sets `deleted` and writes nothing.
template<class Sink>
bool partRecordToRow(TRecordKind kind, const QByteArray &bytes, Sink &r, bool &deleted)
{
    // One body serves all seven kinds. It takes a fresh record by value and decodes into that
    // copy, so loads of different tables on different threads have no record in common.
    const auto put = [&](auto record, auto toRow) {
        if (!record.decode(bytes)) return false;
        // Exactly 1 marks a deleted record. The flag is set before the sink is touched, so the
        // caller can skip the record without a half-filled row left pending.
        deleted = record.Header.Deleted == 1;
        if (!deleted) toRow(r, record);
        return true;
    };
    switch (kind) {
    case rkClub:
        return put(TClubRecord(), [](Sink &s, const TClubRecord &b) { clubToRow(s, b); });
    case rkPerson:
        return put(TPersonRecord(), [](Sink &s, const TPersonRecord &b) { personToRow(s, b); });
    case rkRun:
        return put(TRunRecord(), [](Sink &s, const TRunRecord &b) { runToRow(s, b); });
    case rkSplit:
        return put(TSplitRecord(), [](Sink &s, const TSplitRecord &b) { splitToRow(s, b); });
    case rkPunch:
        return put(TPunchRecord(), [](Sink &s, const TPunchRecord &b) { punchToRow(s, b); });
    case rkFinishQueue:
        return put(
            TFinishQueueRecord(), [](Sink &s, const TFinishQueueRecord &b) { finishToRow(s, b); });
    case rkTeam:
        return put(TTeamRecord(), [](Sink &s, const TTeamRecord &b) { teamToRow(s, b); });
    default:
        return false;
    }
}

// Loading and dumping go through the kind's buffer; what the program had in it stays.
template<class Work> bool keepingBuffer(TRecordKind kind, Work &&work)
{
    // `saved` is a full copy, not a reference, and goes back when the work returns, whether it
    // succeeded or not. An unknown kind yields false without the work being run.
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
    // Comparing addresses avoids a cast that could be wrong: club and finish are not TMyTable and
    // give null. Callers take null to mean that the table has no error count and no retry.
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
    // Club and finish have no prefix and give an empty text. For the others the result looks like
    // "Run.db ID=123", with the id of the row under the cursor.
    if (!prefix) return QString();
    return QLatin1String(prefix) + QString::number(table.CurrentId());
}

void reportTableError(TDbTable &table)
{
    // The error is copied first, before logging and the dialog run other code. Both the log and
    // the user get the engine's own text, so this belongs after a failed post, append or delete
    // and not inside a loop over many rows.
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
    // The count means failures in a row. Resetting it here gives the next edit its two silent
    // retries again; without it, MyEditError would ask the user at the first short collision.
    if (TMyTable *mine = myTable(table)) mine->ErrorCount = 0;
}

// Writes the kind's buffer over the row under the cursor, whatever id the buffer carries, so the
// caller must have gone to the right row first. With no current row it logs and returns false
// without a dialog.
bool writeRow(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->HasRow()) {
        WriteLog(QStringLiteral("Table %1: no current row to write")
                     .arg(t ? t->TableName() : QString::number(int(kind))),
            1);
        return false;
    }
    // Starting from the stored values keeps the columns that bufferToRow does not set, above all
    // the id.
    QVariantList values = t->Row();
    VariantSink sink {values};
    bufferToRow(kind, sink);
    if (!t->Post(values)) {
        reportTableError(*t);
        return false;
    }
    succeeded(*t);
    // After the write, this buffer takes the id of the row it was written over, so that the id in
    // its header names the stored row.
    if (kind == rkFinishQueue) FinishBuf.Header.Id = int32_t(t->CurrentId());
    return true;
}

void readRow(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    // Without a current row the buffer is cleared, so a caller that ignores a failed search sees
    // an empty record and not the previous one.
    if (t && t->HasRow())
        rowToBuffer(kind, VariantSource {t->Row()}, true);
    else
        ClearRecord(kind);
}

// A load of own-record parts runs in one transaction from its first part until the tables are
// closed; a load that could not be committed leaves the tables of its folder refusing to open,
// so an event never opens with its competitors silently missing.
bool loading = false;
// Remembers one folder, in memory, for as long as the program runs. CloseEventDatabase sets it
// when a load could not be kept, openIn refuses to open that folder, and only creating the tables
// there anew clears it.
QString incompleteFolder;

QString folderKey(const QString &folder)
{
    // Makes different spellings of one folder compare equal: "C:/ev/./t/" and "C:/ev/t" both give
    // "C:/ev/t". Links are not resolved and letter case is not folded.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

bool readKindPart(TRecordKind kind, QIODevice &in, qint64 size);

// While a load reads the next part, the indexes of the parts before it are built beside it,
// each table on its own connection; the tables are used again only after the load is closed,
// which waits for the builds.
std::vector<std::unique_ptr<TDbIndexBuild>> indexBuilds;
bool addIndexes(TDbTable &t);
void logNonUnique(const TDbTable &t);

// Waits for the index builds; false, logged, when one failed.
bool finishIndexBuilds()
{
    // Goes on waiting for the other builds after one has failed, because their threads still work
    // on their tables. The list is emptied only when the last one has ended.
    bool built = true;
    for (const auto &build : indexBuilds) {
        TDbTable &t = build->Table();
        if (!build->Wait()) {
            WriteLog(QStringLiteral("Table %1 cannot be loaded: %2")
                         .arg(t.TableName(), build->LastError().Text),
                1);
            built = false;
        } else if (build->MadeNonUnique()) {
            logNonUnique(t);
        }
    }
    indexBuilds.clear();
    return built;
}

// A load spreads over the tables' files, a transaction in each: it is undone in all of them.
void rollBackLoad()
{
    // The waits come first: a build still running uses the very connection whose transaction is
    // about to be undone. Their results do not matter here, since everything goes back anyway.
    for (const auto &build : indexBuilds)
        build->Wait();
    indexBuilds.clear();
    for (TRecordKind kind : TableKinds) {
        TDbDatabase &db = databaseOf(kind);
        // A load may have failed before it reached this table, so a file without a transaction is
        // left alone.
        if (db.InTransaction()) db.Rollback();
    }
    loading = false;
}

// ---- The store over the tables

// The trace of a run look-up; its texts are built only when the log takes them.
void traceSeek(const char *step)
{
    if (LogLevel >= 3)
        WriteLog(QLatin1String("SeekIndex  ") + QLatin1String(step) + QLatin1Char(' '), 3);
}

// Maps a store built around record numbers onto tables with a cursor. The cursor and seek methods
// get their table through table(), which logs a kind that is not open; they then answer with a
// neutral value such as false, 0 or -1, so old loops over records end without a special check.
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
            // The search runs on the id and the primary order is selected afterwards, so steps
            // that follow go by stage and card, or by run and control, and not by id.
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
        // An empty table has no highest id; the result is then 0 and the cursor stays where it
        // was.
        if (id > 0) t->FindId(id);
        return int32_t(id);
    }

    int32_t CurrentRecordPos(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        // One past the id of the current row, like a file position after a record has been read:
        // on row 7 the answer is 8. A table that is not open gives 1, the position before any
        // reading.
        return t ? int32_t(t->CurrentId() + 1) : 1;
    }

    bool RecordsEof(TRecordKind kind) override
    {
        TDbTable *t = table(kind);
        // A table that is not open counts as read to its end, so a loop that runs until the end
        // stops at once.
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

    // Unpacks a key made of decimal digits into the values of an index, highest part first, and
    // leaves the cursor on the row found. The callers' packing and the divisors here must agree
    // digit for digit. Kinds without such a key give -1, the same as a key that is not there.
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
            // The last two digits are the control number: 12305 is control 5 of run 123. Control
            // numbers in a key therefore go up to 99.
            return found(*t, t->FindKey({qlonglong(key / 100), qlonglong(key % 100)}));
        case rkPunch: {
            // The key is stage, eight digits of card number, one of card use and three of punch
            // number. 2001234561007 splits into stage 2 and the rest 1234561007, then card 123456,
            // use 1 and punch 7.
            constexpr int64_t StageUnit = 1000000000000LL;
            const int64_t stage = key / StageUnit;
            const int64_t rest = key - stage * StageUnit;
            t->SetIndexName(QString());
            return found(*t,
                t->FindKey({qlonglong(stage), qlonglong(rest / 10000),
                    qlonglong(rest % 10000 / 1000), qlonglong(rest % 1000)}));
        }
        case rkFinishQueue: {
            // Digits after the stage are one for the finish, one for the status and four for the
            // place in the queue: 3120045 is stage 3, finish 1, status 2, place 45. The values go
            // in the field order of this index, where the status stands before the place.
            t->SetIndexName(QStringLiteral("StaFinNo"));
            const int32_t id = found(*t,
                t->FindKey({qlonglong(key / 1000000), qlonglong(key % 1000000 / 100000),
                    qlonglong(key % 100000 / 10000), qlonglong(key % 10000)}));
            // The id is taken before the order changes back, so later steps through the queue
            // follow the primary key again.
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
        // The column holds ten characters, so a longer name could not match uncut. The index
        // ignores letter case, which makes the look-up do so as well.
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

    // Counts from 1 in the order of the index now selected and walks there step by step, so a
    // large n is slow: n = 3 takes the first row and two more steps. Running past the end gives
    // -1, and n below 2 gives the first row.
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
        // Counts the rows that exist; after deletions this is lower than the highest id, so it
        // must not serve as a bound for ids.
        return t ? int32_t(t->RecordCount()) : 0;
    }

    void ReindexTables() override { ReindexEventTables(); }

    bool OpenEventTables(const QString &folder) override { return OpenEventDatabase(folder); }

    void CreateEventTables(const QString &folder) override
    {
        // This interface method returns nothing, so a failure can reach the caller only as an
        // exception. OpenEventTables reports the same kind of failure by its result.
        if (!CreateEventDatabase(folder))
            throw EInOutError(folder,
                LangText(
                    "Tabulky závodníků nelze vytvořit", "The competitor tables cannot be created"));
    }

    void CloseEventTables() override { CloseEventDatabase(); }

    QStringList EventTableFiles() const override { return EventTablesFileNames(); }

    QString TableFileName(TRecordKind kind) const override { return EventTableFileName(kind); }

    QString OpenTableFile(TRecordKind kind) const override
    {
        const TDbTable *t = TableOfKind(kind);
        // The table is tested before its database is asked for, because databaseOf must not be
        // called with a kind that has no slot.
        return t && t->Active() ? databaseOf(kind).FileName() : QString();
    }

    bool IsTableFile(const QByteArray &head) const override { return IsEventTableFile(head); }

    bool HoldTableFiles() override { return HoldEventTableFiles(); }

    void ReleaseTableFiles() override { ReleaseEventTableFiles(); }

    void WriteKindPart(TRecordKind kind, QIODevice &out) override
    {
        if (!DumpTablePart(kind, out))
            throw EInOutError(databaseOf(kind).FileName(),
                LangText("Tabulku nelze uložit do souboru závodu",
                    "The table cannot be saved in the event file"));
    }

    void WriteKindParts(const QList<std::pair<TRecordKind, QString>> &parts) override
    {
        // A part holds a record for every id up to its table's sequence, which a damaged file
        // may set far beyond its rows: the parts must fit the disk before one is written, or the
        // writing fills it.
        qint64 needed = 0;
        // Bytes that a target already occupies are counted off, since it is overwritten: 1000
        // records of 100 bytes into a file of 60 000 bytes need 40 000 more. The limit at 0
        // applies to each part, so a file that shrinks does not make up for one that grows.
        for (const auto &[kind, target] : parts)
            needed += std::max<qint64>(
                0, TablePartRecordCount(kind) * KindRecordSize(kind) - QFileInfo(target).size());
        // The folder of the first part stands for all of them; the check holds as long as the
        // parts go to one disk.
        const QString folder
            = parts.isEmpty() ? QString() : QFileInfo(parts.first().second).absolutePath();
        // An unknown disk reports -1, and so does the case where nothing more is needed. Either
        // way the check below is skipped and the writing itself shows whether there is room.
        const qint64 room = needed > 0 ? QStorageInfo(folder).bytesAvailable() : -1;
        if (room >= 0 && needed > room) {
            // Rounds up to whole megabytes, so a small need does not show as 0: 1 byte gives 1,
            // 1048576 bytes give 1 and 1048577 give 2.
            const auto megabytes
                = [](qint64 bytes) { return QString::number((bytes + 1048575) / 1048576); };
            throw EInOutError(folder,
                FormatS(LangText("Na disku není dost místa: data závodníků potřebují %s MB a "
                                 "volných je %s MB.",
                            "There is not enough room on the disk: the competitor data need %s MB "
                            "and %s MB are free."),
                    {megabytes(needed), megabytes(room)}));
        }
        if (!DumpTableParts(parts))
            throw EInOutError(parts.isEmpty() ? QString() : parts.first().second,
                LangText("Tabulku nelze uložit do souboru závodu",
                    "The table cannot be saved in the event file"));
    }

    void ReadKindPart(TRecordKind kind, QIODevice &in, qint64 size) override
    {
        if (!readKindPart(kind, in, size))
            throw EInOutError(databaseOf(kind).FileName(),
                LangText("Tabulku nelze načíst ze souboru závodu",
                    "The table cannot be loaded from the event file"));
    }

private:
    TDbTable *table(TRecordKind kind)
    {
        TDbTable *t = TableOfKind(kind);
        // Returns null both for a kind that has no table and for a table that is closed, so the
        // methods need one test for the two cases.
        if (t && t->Active()) return t;
        WriteLog(QStringLiteral("Table of record kind %1 is not open").arg(int(kind)), 1);
        return nullptr;
    }

    // Relies on the cursor still standing on the row just found, so nothing may move it between
    // the search and this call.
    static int32_t found(TDbTable &t, bool hit) { return hit ? int32_t(t.CurrentId()) : -1; }

    // A relay run (team not 0) takes the first run at or after the key when it is of that
    // stage, team and leg: the competitor only orders. An individual run must match exactly.
    int32_t seekRun(TDbTable &t, int64_t key)
    {
        // The key holds the stage, four digits of team, one of leg and five of competitor.
        // 10025200301 gives stage 1 and the rest 25200301, then team 25, leg 2 and competitor 301.
        // A team number above 9999 would run over into the stage.
        constexpr int64_t StageUnit = 10000000000LL;
        constexpr int64_t TeamUnit = 1000000;
        constexpr int64_t LegUnit = 100000;
        traceSeek("1");
        t.SetIndexName(QString());
        if (LogLevel >= 3) WriteLog(QStringLiteral("SeekIndex  2 ") + QString::number(key), 3);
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
            // The nearest row may already belong to the next leg, team or stage, so the three
            // values are compared before its id is taken. With competitor 0 in the key this finds
            // the first runner of the leg.
            if (t.FindNearest(values) && !t.Eof()) {
                const QVariantList &r = t.Row();
                if (r[Run::StageNo].toLongLong() == stage && r[Run::Id_Team].toLongLong() == team
                    && r[Run::Leg].toLongLong() == leg)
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

    // Stores the kind's buffer as a new row. With `prepared` the buffer goes in as the caller
    // filled it; without, it is cleared first and a blank record is stored to be filled later.
    // Afterwards the buffer carries the new id.
    bool append(TRecordKind kind, bool prepared)
    {
        TDbTable *t = table(kind);
        if (!t) return false;
        if (MaxRecordId(kind) < std::numeric_limits<int32_t>::max()) {
            // The table goes on from its sequence, which can be above the highest id when the last
            // rows were deleted: rows up to 40 and a sequence of 50 make 51 the next id. The check
            // comes before the insert, so a refused id leaves the table as it was.
            const int64_t next = std::max(t->Sequence(), t->MaxId()) + 1;
            if (next > MaxRecordId(kind)) {
                RefuseRecordId(kind, next);
                return false;
            }
        }
        if (!prepared) ClearRecord(kind);
        // Starts with unset values, not with those of the current row, so columns that the kind's
        // writer leaves out stay empty.
        QVariantList values(t->Def().Fields.size());
        VariantSink sink {values};
        bufferToRow(kind, sink);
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

bool createTable(TDbTable &t)
{
    // The table is bound to its own connection before anything is created; the file behind that
    // connection must already be open, as openIn sees to.
    t.SetDatabase(&databaseOf(t));
    if (t.CreateTable()) return true;
    WriteLog(
        QStringLiteral("Table %1 cannot be created: %2").arg(t.TableName(), t.LastError().Text), 1);
    return false;
}

// What an event file brings may be any file: one of ours holds its table, SQLite's sequence
// table and the table's indexes, with every field of the definition, and nothing that could run
// code of its own (triggers, views).
bool soundTableFile(TDbDatabase &db, const TDbTable &t, TRecordKind kind)
{
    QString fault;
    QSqlQuery q(db.Connection());
    if (!q.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master")))
        fault = q.lastError().text();
    bool hasSequence = false;
    // Stops at the first fault, which is the one that gets logged. The later checks run only while
    // none has been found.
    while (fault.isEmpty() && q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString owner = q.value(2).toString();
        const bool same = owner.compare(t.TableName(), Qt::CaseInsensitive) == 0;
        const bool sequence
            = type == QLatin1String("table") && name == QLatin1String("sqlite_sequence");
        hasSequence = hasSequence || sequence;
        // Tables and indexes are judged by the table they belong to, so an index that the engine
        // made itself passes as well. A trigger on the right table still fails, because its type
        // is neither table nor index.
        const bool fits = (type == QLatin1String("table") && same) || sequence
            || (type == QLatin1String("index") && same);
        if (!fits) fault = QStringLiteral("it holds the %1 %2").arg(type, name);
    }
    if (fault.isEmpty()) {
        QSet<QString> columns;
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(t.TableName());
        if (!q.exec()) fault = q.lastError().text();
        while (q.next())
            columns.insert(q.value(0).toString().toLower());
        for (const TDbFieldDef &field : t.Def().Fields) {
            if (fault.isEmpty() && !columns.contains(field.Name.toLower()))
                fault = QStringLiteral("the field %1 is missing").arg(field.Name);
        }
    }
    // Ids, and the sequence that gives them, within 1 .. the kind's highest id: a larger one
    // would be cut to 32 bits on reading, and a dump into a working file writes a record for
    // every id up to the sequence.
    const qint64 maxId = MaxRecordId(kind);
    // Stays 0 for an empty table, where min and max are null, so that a sequence of 0 or more is
    // accepted for it below.
    qint64 highest = 0;
    if (fault.isEmpty()) {
        const QString table = QLatin1Char('"') + t.TableName() + QLatin1Char('"');
        if (!q.exec(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(table)))
            fault = q.lastError().text();
        else if (q.next() && !q.value(0).isNull()) {
            const qint64 lowest = q.value(0).toLongLong();
            highest = q.value(1).toLongLong();
            if (lowest < 1 || highest > maxId)
                fault = QStringLiteral("it holds ids %1 to %2, beyond 1 to %3")
                            .arg(lowest)
                            .arg(highest)
                            .arg(maxId);
        }
    }
    // The engine's sequence is never below an id it gave.
    if (fault.isEmpty() && hasSequence) {
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.addBindValue(t.TableName());
        if (!q.exec())
            fault = q.lastError().text();
        else if (q.next()) {
            const qint64 seq = q.value(0).toLongLong();
            // The sequence must reach the highest id and not pass the limit of the kind. With rows
            // up to 120, a sequence of 150 is accepted and one of 90 is refused.
            if (seq < highest || seq > maxId)
                fault = QStringLiteral("its id sequence %1 is beyond %2 to %3")
                            .arg(seq)
                            .arg(highest)
                            .arg(maxId);
        }
    }
    if (fault.isEmpty()) return true;
    WriteLog(QStringLiteral("Table file %1 refused: %2").arg(db.FileName(), fault), 1);
    return false;
}

void closeAll()
{
    // Closes the files and nothing more: it neither waits for builds nor commits. While a load is
    // running, CloseEventDatabase has to do those steps first.
    for (TRecordKind kind : TableKinds)
        databaseOf(kind).Close();
}

// Creates or opens the seven files as one set; either all are open at the end or none. The order
// matters: the tables open so far are closed first, which ends a pending load and may mark its
// folder as incomplete before that mark is checked.
bool openIn(const QString &folder, bool create)
{
    CloseEventDatabase();
    if (create) {
        // The list includes the journal files. One left over from the old database could be taken
        // by SQLite for that of the new file with the same name.
        for (const QString &name : EventTablesFileNames())
            DeleteFileIfExists(folder + QLatin1Char('/') + name);
        if (!QDir().mkpath(folder)) {
            WriteLog(QStringLiteral("Table folder %1 cannot be created").arg(folder), 1);
            return false;
        }
        if (folderKey(folder) == incompleteFolder) incompleteFolder.clear();
    } else if (folderKey(folder) == incompleteFolder) {
        WriteLog(QStringLiteral("Tables in %1 hold an incomplete load").arg(folder), 1);
        return false;
    }
    for (TRecordKind kind : TableKinds) {
        TDbDatabase &db = databaseOf(kind);
        TDbTable &t = *TableOfKind(kind);
        const QString file = EventTableFile(folder, kind);
        // Tested beforehand, because opening a database that does not exist can create an empty
        // file in its place.
        if (!create && !QFileInfo(file).isFile()) {
            WriteLog(QStringLiteral("Table %1 not found").arg(file), 1);
            closeAll();
            return false;
        }
        if (!db.Open(file, NetworkMode)) {
            WriteLog(
                QStringLiteral("Table %1 cannot be opened: %2").arg(file, db.LastError().Text), 1);
            closeAll();
            return false;
        }
        bool ready = false;
        if (create) {
            ready = createTable(t);
        } else if (soundTableFile(db, t, kind)) {
            t.SetDatabase(&db);
            ready = t.Open();
            if (!ready)
                WriteLog(QStringLiteral("Table %1 cannot be opened: %2")
                             .arg(t.TableName(), t.LastError().Text),
                    1);
        }
        if (!ready) {
            closeAll();
            return false;
        }
    }
    for (TMyTable *mine :
        {&tables().person, &tables().run, &tables().split, &tables().punch, &tables().team})
        mine->ErrorCount = 0;
    return true;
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
        if (nonUnique) logNonUnique(t);
    }
    return true;
}

void logNonUnique(const TDbTable &t)
{
    WriteLog(QStringLiteral("Table %1: records share a key of the primary index; all are "
                            "kept and the index allows it")
                 .arg(t.TableName()),
        1);
}

bool rebuildIndexes(TDbTable &t)
{
    TDbDatabase &db = databaseOf(t);
    if (!t.Database() || !db.IsOpen()) return false;
    // When the caller already has a transaction, as reindexTable does, the work joins it, and
    // keeping or undoing it is left to that caller. Otherwise dropping and building lie in one
    // transaction here, so a failure brings the old indexes back.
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
    // The table is reopened first, whatever `done` says, because DropTableIndexes has left it
    // closed.
    return ReopenTable(t) && done;
}

// Every index of the definition is there and no other.
bool indexesMatch(TDbTable &t)
{
    int expected = 0;
    for (const TDbIndexDef &index : t.Def().Indexes) {
        // An index on the id alone needs nothing in the file, since the engine finds rows by id
        // anyway. Of the five indexes defined for RUN, Id_Run falls out for this reason and four
        // are expected.
        const bool rowid
            = index.Fields.size() == 1 && t.Def().FieldIndex(index.Fields[0]) == t.Def().IdField();
        if (rowid) continue;
        ++expected;
        if (!t.HasIndex(index)) return false;
    }
    // The loop has shown that none is missing; the equal count then shows that there is no extra
    // one.
    return t.IndexNames().size() == expected;
}

// The `count` records of a part, read from `in`, into the empty table; what went wrong, empty
// when every record is in. It touches no buffer of the program, so it may run on a thread.
QString loadRows(TRecordKind kind, TDbTable &t, TDbBulkInsert &bulk, QIODevice &in, qint64 count)
{
    const int size = KindRecordSize(kind);
    const int idField = t.Def().IdField();
    BulkSink sink {bulk};
    // Reading in blocks keeps memory small however long the part is: 10 000 records come as 4096,
    // 4096 and 1808.
    constexpr qint64 Block = 4096;
    QByteArray block;
    for (qint64 first = 0; first < count && !bulk.Failed(); first += Block) {
        const qint64 n = std::min(Block, count - first);
        block.resize(qsizetype(n * size));
        if (in.read(block.data(), block.size()) != block.size())
            return QStringLiteral("the part cannot be read");
        for (qint64 i = 0; i < n && !bulk.Failed(); ++i) {
            bool deleted = false;
            // Wraps the bytes without copying them. They stay valid only until the block is filled
            // again, so nothing may keep this array beyond the current record.
            const QByteArray bytes = QByteArray::fromRawData(block.constData() + i * size, size);
            if (!partRecordToRow(kind, bytes, sink, deleted))
                return QStringLiteral("record %1 cannot be read").arg(first + i + 1);
            // The place is skipped but its number is not reused: with record 2 of 3 deleted, the
            // rows get the ids 1 and 3. References from other tables therefore still lead to the
            // right row.
            if (deleted) continue;
            // A record's id is its place in the part, as in its own file.
            sink.integer(idField, first + i + 1);
            bulk.EndRow();
        }
    }
    // The ids of deleted records at the end are not given again either.
    if (!bulk.Finish() || !bulk.RaiseSequence(count))
        return QStringLiteral("records cannot be stored: %1").arg(bulk.LastError().Text);
    return QString();
}

// With `beside`, the rows go in and the indexes are built on a thread of their own
// (indexBuilds), reading the part through a handle of its own when the part lies in a file, so
// the tables of an event load side by side; the table waits for them before it is used again.
bool loadPart(const TRecordPart &part, bool beside = false)
{
    TDbTable *t = TableOfKind(part.Kind);
    if (!t || !part.Device) return false;
    const int size = KindRecordSize(part.Kind);
    // Whole records only: a part of 1005 bytes with records of 100 gives 10 and a remainder of 5,
    // which is logged and passed over without failing the load.
    const qint64 count = part.Size / size;
    if (part.Size % size != 0)
        WriteLog(QStringLiteral("Table %1: the part ends in %2 bytes that make no whole record")
                     .arg(t->TableName())
                     .arg(part.Size % size),
            1);
    // The rows go in on an empty sequence, so SQLite appends the rows whose ids follow on
    // without seeking them; the sequence then goes up to the part's last record.
    if (!t->DropIndexes() || !t->DeleteAll() || !t->SetSequence(0)) return false;
    // A thread can read on its own only from a named file. Any other device belongs to the caller
    // and moves on to the next part, so its rows are read right here.
    const auto *file = beside ? qobject_cast<const QFile *>(part.Device) : nullptr;
    if (file && !file->fileName().isEmpty()) {
        const QString name = file->fileName();
        const qint64 at = part.Device->pos();
        const TRecordKind kind = part.Kind;
        TDbTable &table = *t;
        // The lambda copies name, position, kind and count, because `part` and its device may be
        // gone or moved when the thread runs. The table is held by reference and lives as long as
        // the program. An open error comes back as text and shows up when the build is waited for.
        indexBuilds.push_back(
            std::make_unique<TDbIndexBuild>(table, [=, &table](TDbBulkInsert &bulk) {
                QFile in(name);
                if (!in.open(QIODevice::ReadOnly) || !in.seek(at))
                    return QStringLiteral("the part cannot be read: %1").arg(in.errorString());
                return loadRows(kind, table, bulk, in, count);
            }));
        // The next part starts after this one, whole records or not.
        return part.Device->seek(at + part.Size);
    }
    // The way for devices that are not files, and for loads that do not run side by side: the rows
    // go in on the calling thread, before this function returns.
    TDbBulkInsert bulk(*t);
    const QString fault = loadRows(part.Kind, *t, bulk, *part.Device, count);
    if (!fault.isEmpty()) {
        WriteLog(QStringLiteral("Table %1: %2").arg(t->TableName(), fault), 1);
        return false;
    }
    // Bytes after the whole records are read past, so the next part starts where it should.
    if (part.Size % size != 0) part.Device->skip(part.Size % size);
    if (!beside) return addIndexes(*t);
    // The rows are in already, so this build makes only the indexes, beside the reading of the
    // next part.
    indexBuilds.push_back(std::make_unique<TDbIndexBuild>(*t));
    return true;
}

// A part of the event file being opened: the load's transaction begins with the first part.
bool readKindPart(TRecordKind kind, QIODevice &in, qint64 size)
{
    TDbTable *t = TableOfKind(kind);
    if (!t) return false;
    TDbDatabase &db = databaseOf(kind);
    if (!db.IsOpen()) return false;
    if (!db.InTransaction()) {
        // A load only appends rows, so it needs a small cache, and several tables' caches are
        // full at once. The tables are closed when the load ends and open again with the whole
        // cache.
        if (!db.Exec(QStringLiteral("PRAGMA cache_size=-16384")) || !db.Begin()) {
            WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(db.LastError().Text), 1);
            rollBackLoad();
            return false;
        }
        // Set once a transaction exists; from then on CloseEventDatabase has something to commit.
        // Tables of later parts begin their own transaction when their part comes.
        loading = true;
    }
    const bool done = loadPart({kind, &in, size}, true);
    if (!done) {
        // The error is read before the rollback, which runs further statements on the same
        // connection. The rollback covers the tables loaded earlier too, and this one is then
        // reopened on its old rows.
        WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(db.LastError().Text), 1);
        rollBackLoad();
        ReopenTable(*t);
    }
    return done;
}
} // namespace

// ---- Table class and edit errors

TMyTable::TMyTable(TDbTableDef def) : TDbTable(std::move(def))
{
    // Failed edits of these tables now ask MyEditError whether to try again.
    OnEditError = MyEditError;
}

void LogKeyViolation(const QString &text)
{
    // Without a data folder the log goes to the settings folder; without either, nowhere.
    QString folder = GetDataFolder();
    if (folder.isEmpty()) folder = SettingsFolder;
    if (folder.isEmpty()) return;
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    AppendToFile(folder + QStringLiteral("/COLISION.LOG"),
        ToAnsi(PadRight(stamp, 18) + QLatin1Char(' ') + text) + "\r\n");
}

TDbEditAction MyEditError(TDbTable &table, const TDbError &error)
{
    // Decides whether a failed edit is tried again. The first two failures in a row are retried
    // after a short pause without a word; from the third on the user is asked. The count falls
    // back only on success or when the tables are opened, so after a No the next failing edit asks
    // at once.
    TMyTable *mine = myTable(table);
    if (!mine) return TDbEditAction::Fail;
    ++mine->ErrorCount;
    const QString text = editErrorText(table);
    LogKeyViolation(text);
    WriteLog(QStringLiteral("Table %1: %2").arg(table.TableName(), error.Text), 2);
    WaitSeconds(0.3);
    // The pause above gives another program time to finish its write, which settles most short
    // collisions before anyone is asked.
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

TDbDatabase &TableDatabase(TRecordKind kind)
{
    return databaseOf(kind);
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
    // A kind without a table gives null, the test that other code here makes before it calls
    // databaseOf.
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

QString EventTableFileName(TRecordKind kind)
{
    switch (kind) {
    case rkClub:
        return QStringLiteral("CLUB.DB");
    case rkPerson:
        return QStringLiteral("PERSON.DB");
    case rkRun:
        return QStringLiteral("RUN.DB");
    case rkSplit:
        return QStringLiteral("SPLIT.DB");
    case rkPunch:
        return QStringLiteral("PUNCH.DB");
    case rkFinishQueue:
        return QStringLiteral("FINISH.DB");
    case rkTeam:
        return QStringLiteral("TEAM.DB");
    default:
        return QString();
    }
}

QString EventTableFile(const QString &folder, TRecordKind kind)
{
    return folder + QLatin1Char('/') + EventTableFileName(kind);
}

QStringList EventTablesFileNames()
{
    QStringList names;
    for (TRecordKind kind : TableKinds) {
        const QString name = EventTableFileName(kind);
        // SQLite keeps these side files next to a database. They belong to the list, 28 names for
        // seven tables, so that whoever deletes or copies an event's tables takes complete sets.
        names << name << name + QStringLiteral("-journal") << name + QStringLiteral("-wal")
              << name + QStringLiteral("-shm");
    }
    return names;
}

bool IsEventTableFile(const QByteArray &head)
{
    // Compares all 16 bytes of the header, including its closing zero. This shows only that the
    // file is a SQLite database; whether it holds the expected table is left to soundTableFile.
    return head.size() >= 16 && head.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

// A read transaction in every file: it waits for a program sharing the files to finish its
// write (a write needs every reader gone), so what is copied is what was committed.
bool HoldEventTableFiles()
{
    // During a load the connections are already inside write transactions, which cannot also serve
    // as read holds.
    if (!EventDatabaseOpen() || loading) return false;
    for (int attempt = 0;; ++attempt) {
        bool held = true;
        for (TRecordKind kind : TableKinds) {
            // After the first failure the chain starts no further transactions in this round. The
            // query is needed because a plain begin in SQLite takes no lock until something is
            // read.
            TDbDatabase &db = databaseOf(kind);
            held = held && db.IsOpen() && !db.InTransaction() && db.Begin()
                && db.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
        if (held) return true;
        // Everything is let go between attempts. Holding some files while waiting for the rest
        // could block the very writer that is being waited for.
        ReleaseEventTableFiles();
        // Gives up after 51 attempts with 50 pauses of a tenth of a second, about five seconds
        // besides the time the attempts take.
        if (attempt >= 50) {
            WriteLog(QStringLiteral("Tables cannot be held for copying: %1")
                         .arg(clubDatabase().LastError().Text),
                1);
            return false;
        }
        WaitSeconds(0.1);
    }
}

void ReleaseEventTableFiles()
{
    for (TRecordKind kind : TableKinds) {
        TDbDatabase &db = databaseOf(kind);
        // Nothing was written under the hold, so a rollback simply ends it. It ends any open
        // transaction of these connections, however, so this must not be called during a load.
        if (db.InTransaction()) db.Rollback();
    }
}

// ---- Opening

bool CreateEventDatabase(const QString &folder)
{
    return openIn(folder, true);
}

bool OpenEventDatabase(const QString &folder)
{
    return openIn(folder, false);
}

void CloseEventDatabase()
{
    // Ends a pending load before the files are closed. It waits for the builds, then commits file
    // by file. If a build failed, every open transaction is undone; if a commit fails, that file
    // is rolled back. In both cases the folder is marked, so the incomplete set cannot be opened.
    if (loading) {
        loading = false;
        const bool built = finishIndexBuilds();
        for (TRecordKind kind : TableKinds) {
            TDbDatabase &db = databaseOf(kind);
            if (!built && db.InTransaction()) {
                db.Rollback();
                // Read while the file is still open, since closeAll below takes the connection
                // away.
                incompleteFolder = folderKey(QFileInfo(db.FileName()).path());
            } else if (db.InTransaction() && !db.Commit()) {
                WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(db.LastError().Text), 1);
                db.Rollback();
                incompleteFolder = folderKey(QFileInfo(db.FileName()).path());
            }
        }
    }
    closeAll();
}

bool EventDatabaseOpen()
{
    return clubDatabase().IsOpen();
}

void InstallEventTables()
{
    SetTableStore(EventTableStore());
}

// Works on the connection of the table's own file, which has to be open already. The same goes for
// the other six functions of this group.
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
    // The seven rebuild functions take no argument, so that ReindexEventTables can list them as
    // plain function pointers next to their tables.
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
    // The table is closed before its indexes go and stays closed, on success and on failure alike.
    // The caller has to open it again with ReopenTable.
    table.Close();
    if (table.DropIndexes()) return true;
    WriteLog(QStringLiteral("Table %1: indexes cannot be dropped: %2")
                 .arg(table.TableName(), table.LastError().Text),
        1);
    return false;
}

bool ReopenTable(TDbTable &table)
{
    // Closing first gives the table a new cursor, which it needs after rows or indexes were
    // changed behind the old one.
    table.Close();
    if (table.Open()) return true;
    WriteLog(QStringLiteral("Table %1 cannot be opened: %2")
                 .arg(table.TableName(), table.LastError().Text),
        1);
    return false;
}

namespace {

// A step on a file another program holds is waited for and asked about as any edit is; false
// when it failed otherwise or the user gave up.
bool waitedFor(TDbTable &t, const std::function<bool()> &step)
{
    for (;;) {
        if (step()) return true;
        const TDbError error = databaseOf(t).LastError();
        const bool busy = error.Kind == TDbErrorKind::Busy || error.Kind == TDbErrorKind::Locked;
        // MyEditError answers Fail for club and finish, so those two give up at the first busy
        // file, while the other five tables are tried again.
        if (!busy || MyEditError(t, error) != TDbEditAction::Retry) return false;
    }
}

// The table's file is taken for writing before its indexes are even compared: while another
// program holds it, they cannot be read either.
void reindexTable(TDbTable &t, bool (*rebuild)())
{
    TDbDatabase &db = databaseOf(t);
    if (!t.Database() || !db.IsOpen()) return;
    // Inside a caller's transaction the file is the caller's to hold.
    if (db.InTransaction()) {
        // No commit and no rollback here: the rebuild becomes part of the caller's transaction and
        // stands or falls with it.
        if (!indexesMatch(t)) rebuild();
        return;
    }
    if (!waitedFor(t, [&db] { return db.Begin(true); })) return;
    if (indexesMatch(t)) {
        // Nothing was changed, so the rollback only releases the write hold.
        db.Rollback();
        return;
    }
    // The rebuild finds the transaction begun above and does not commit itself, which leaves that
    // step to be waited for here. If either part fails, the rollback brings back the indexes that
    // were there before.
    if (rebuild() && waitedFor(t, [&db] { return db.Commit(); })) {
        succeeded(t);
        return;
    }
    db.Rollback();
    ReopenTable(t);
}

} // namespace

void ReindexEventTables()
{
    if (!EventDatabaseOpen()) return;
    Tables &t = tables();
    const std::pair<TDbTable *, bool (*)()> steps[] = {{&t.club, RebuildClubIndexes},
        {&t.punch, RebuildPunchIndexes}, {&t.split, RebuildSplitIndexes},
        {&t.run, RebuildRunIndexes}, {&t.team, RebuildTeamIndexes},
        {&t.person, RebuildPersonIndexes}, {&t.finish, RebuildFinishIndexes}};
    // The 7 is the number of entries in `steps` and must change with it. A table that fails does
    // not stop the others, and its step is counted all the same.
    GaugeStart(QStringLiteral("Reindex"), 7);
    int step = 0;
    for (const auto &[table, rebuild] : steps) {
        reindexTable(*table, rebuild);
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
    if (!EventDatabaseOpen()) {
        WriteLog(QStringLiteral("Tables are not open: nothing can be loaded"), 1);
        return false;
    }
    // Inside a load of the event file the parts join its transactions; otherwise they get
    // their own, committed together when every part is in.
    const bool own = !loading;
    bool done = true;
    QString failure;
    const auto fail = [&](const QString &why) {
        done = false;
        failure = why;
    };
    for (TRecordKind kind : TableKinds) {
        TDbDatabase &db = databaseOf(kind);
        // After the first failure no further transaction is begun; the parts and the commits below
        // are skipped as well.
        if (own && done && !db.Begin()) fail(db.LastError().Text);
    }
    for (const TRecordPart &part : parts) {
        if (done && !loadPart(part))
            fail(TableOfKind(part.Kind) ? databaseOf(part.Kind).LastError().Text : QString());
    }
    for (TRecordKind kind : TableKinds) {
        TDbDatabase &db = databaseOf(kind);
        if (own && done && db.InTransaction() && !db.Commit()) fail(db.LastError().Text);
    }
    if (!done) {
        WriteLog(QStringLiteral("Tables cannot be loaded: %1").arg(failure), 1);
        // Undoes the transactions still open and ends the load. When the parts had joined a load
        // of the event file, that load is undone with them.
        rollBackLoad();
    }
    for (const TRecordPart &part : parts) {
        // Done on success and failure alike, since the cursors still belong to the state before
        // the rows were replaced or rolled back.
        if (TDbTable *t = TableOfKind(part.Kind)) ReopenTable(*t);
    }
    return done;
}

qint64 TablePartRecordCount(TRecordKind kind)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->Active()) return 0;
    // A part holds a record for each id ever given, so the count follows the ids and not the rows:
    // with rows up to 40 and a sequence of 45 it is 45, and the last five records are deleted
    // ones.
    return std::max(t->Sequence(), t->MaxId());
}

namespace {

bool readFailed(const TDbTable &t, const TDbBulkReader &reader)
{
    // A reader that fails stops delivering rows, just as it does at the end of the table. The
    // question has to come after the loop, or a broken read would pass for a short table.
    if (!reader.Failed()) return false;
    WriteLog(
        QStringLiteral("Table %1 cannot be read: %2").arg(t.TableName(), reader.LastError().Text),
        1);
    return true;
}

// Rows of the reader, each read whole into the kind's buffer for `visit`.
bool visitRows(
    TRecordKind kind, TDbTable &t, TDbBulkReader &reader, const std::function<void()> &visit)
{
    const int idField = t.Def().IdField();
    // `visit` gets no argument; it finds the record in the kind's global buffer. What it needs
    // later it must copy, because the next row overwrites the buffer and the end of the scan puts
    // the old content back.
    return keepingBuffer(kind, [&]() {
        const BulkSource source {reader};
        reader.ForEachRow([&] {
            rowToBuffer(kind, source);
            SetBufferId(kind, int32_t(reader.Integer(idField)));
            visit();
            return true;
        });
        return !readFailed(t, reader);
    });
}

// Lists the columns in definition order, so that the enum numbers also fit a reader made with a
// chosen list of fields.
QStringList fieldNames(const TDbTableDef &def)
{
    QStringList names;
    for (const TDbFieldDef &f : def.Fields)
        names.append(f.Name);
    return names;
}

} // namespace

bool ScanTableRows(TRecordKind kind, const std::function<void()> &visit)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->Active()) return false;
    TDbBulkReader reader(*t);
    return visitRows(kind, *t, reader, visit);
}

bool ScanStageRunRows(int stage, const std::function<void()> &visit)
{
    TDbTable *t = TableOfKind(rkRun);
    if (!t || !t->Active()) return false;
    // In the order of the run key, as a walk of the stage through the table's cursor goes.
    TDbBulkReader reader(*t, fieldNames(t->Def()), QStringLiteral("StageNo"), stage,
        t->Def().Indexes.value(0).Fields);
    return visitRows(rkRun, *t, reader, visit);
}

bool ScanClassRunRows(int stage, int classId, const std::function<void()> &visit)
{
    TDbTable *t = TableOfKind(rkRun);
    if (!t || !t->Active()) return false;
    // Both conditions are applied by the query, so only the runs of one class in one stage reach
    // `visit`. Entry 0 of the indexes is the primary key, which gives the same order as the walk
    // over a whole stage.
    TDbBulkReader reader(*t, fieldNames(t->Def()),
        {{QStringLiteral("StageNo"), stage}, {QStringLiteral("Id_Categ"), classId}},
        t->Def().Indexes.value(0).Fields);
    return visitRows(rkRun, *t, reader, visit);
}

bool StoredPunchNumbers(int stage, int32_t cardNo, int cardUse, std::bitset<256> &numbers)
{
    // Cleared before the table is checked, so a false result comes with an empty set and not with
    // the numbers of an earlier call.
    numbers.reset();
    TDbTable *t = TableOfKind(rkPunch);
    if (!t || !t->Active()) return false;
    TDbBulkReader reader(*t, {QStringLiteral("PunchNo")},
        {{QStringLiteral("StageNo"), stage}, {QStringLiteral("ChipNo"), cardNo},
            {QStringLiteral("ChipUse"), cardUse}},
        {QStringLiteral("PunchNo")});
    // The cast to eight bits keeps the position within 0 to 255, the range of the set.
    while (reader.Step())
        numbers.set(size_t(uint8_t(reader.Integer(0))));
    return !readFailed(*t, reader);
}

std::bitset<256> PunchNumbersToLookUp(int stage, int32_t cardNo, int cardUse)
{
    std::bitset<256> numbers;
    // A clear bit says that no such punch is stored. That cannot be relied on when the table is
    // not in use, when the read failed, or in network mode, where another program may add a punch
    // after the query; all bits are then set and each number has to be looked up.
    if (!KindUsesTable[rkPunch] || NetworkMode
        || !StoredPunchNumbers(stage, cardNo, cardUse, numbers))
        numbers.set();
    return numbers;
}

bool ScanSplitLegTimes(
    const std::function<void(int32_t idRun, int contNo, TPackedTime splitTime)> &visit)
{
    TDbTable *t = TableOfKind(rkSplit);
    if (!t || !t->Active()) return false;
    // Reads three columns and hands them over as arguments, so neither the split buffer nor the
    // cursor is involved. The positions 0 to 2 below follow this list, not the Split enum.
    TDbBulkReader reader(*t,
        {QStringLiteral("Id_Run"), QStringLiteral("ContNo"), QStringLiteral("SplitTime")},
        QString(), 0, {});
    reader.ForEachRow([&] {
        visit(int32_t(reader.Integer(0)), int(uint8_t(reader.Integer(1))),
            MinSecToPacked(reader.Real(2)));
        return true;
    });
    return !readFailed(*t, reader);
}

bool ScanSplitLegTimesInParts(int parts,
    const std::function<void(int part, int32_t idRun, int contNo, TPackedTime splitTime)> &visit)
{
    TDbTable *t = TableOfKind(rkSplit);
    if (!t || !t->Active()) return false;
    return TDbBulkReader::ForEachRowInParts(*t,
        {QStringLiteral("Id_Run"), QStringLiteral("ContNo"), QStringLiteral("SplitTime")}, parts,
        [&](int part, const TDbBulkReader &reader) {
            // The part number goes along with each row, so that a caller can gather the results of
            // each part separately and join them at the end.
            visit(part, int32_t(reader.Integer(0)), int(uint8_t(reader.Integer(1))),
                MinSecToPacked(reader.Real(2)));
            return true;
        });
}

namespace {

// The kind's cleared record, as ClearRecord leaves the buffer; the buffer stays as it was.
template<class Record> Record blankOf(TRecordKind kind, Record &buffer)
{
    // ClearRecord works only on the global buffer, so the buffer is borrowed: saved, cleared,
    // copied and put back. DumpTableParts gets here from its worker threads, each with the buffer
    // of its own kind while the caller waits, so one call must not name a kind twice.
    const Record saved = buffer;
    ClearRecord(kind);
    const Record blank = buffer;
    buffer = saved;
    return blank;
}

// Calls `work` with the kind's cleared record and what fills such a record from a row.
template<class Work> QString withKindRecord(TRecordKind kind, Work &&work)
{
    switch (kind) {
    case rkClub:
        return work(
            blankOf(kind, ClubBuf), [](const BulkSource &r, TClubRecord &b) { clubFromRow(r, b); });
    case rkPerson:
        return work(blankOf(kind, PersonBuf),
            [](const BulkSource &r, TPersonRecord &b) { personFromRow(r, b); });
    case rkRun:
        return work(blankOf(kind, RunBuf),
            [](const BulkSource &r, TRunRecord &b) { runFromRow(r, false, b); });
    case rkSplit:
        return work(blankOf(kind, SplitBuf),
            [](const BulkSource &r, TSplitRecord &b) { splitFromRow(r, b); });
    case rkPunch:
        return work(blankOf(kind, PunchBuf),
            [](const BulkSource &r, TPunchRecord &b) { punchFromRow(r, b); });
    case rkFinishQueue:
        return work(blankOf(kind, FinishBuf),
            [](const BulkSource &r, TFinishQueueRecord &b) { finishFromRow(r, b); });
    case rkTeam:
        return work(
            blankOf(kind, TeamBuf), [](const BulkSource &r, TTeamRecord &b) { teamFromRow(r, b); });
    default:
        // The result is a fault text, so a kind without a table must not return an empty one,
        // which would mean success.
        return QStringLiteral("no table");
    }
}

// Records written to a device in blocks, one after another from where it stands.
template<class Record> struct RecordBlocks
{
    // Both references belong to the caller and must outlive this object. Since it is filled as a
    // plain list of values, the order of these fields matters where it is made.
    QIODevice &out;
    const Record &blank;
    QByteArray block;
    QByteArray bytes;
    QString fault;

    bool put(Record &record, int64_t id)
    {
        constexpr qsizetype BlockBytes = 1 << 16;
        // The id in the header is set here for live and deleted records alike, so it agrees with
        // the record's place in the part.
        record.Header.Id = int32_t(id);
        if (!record.encode(bytes)) {
            fault = QStringLiteral("record %1 cannot be stored").arg(id);
            return false;
        }
        block += bytes;
        // Writes whenever 65 536 bytes have gathered. What remains after the last record is
        // written only by an explicit flush, which the caller must not forget.
        return block.size() < BlockBytes || flush();
    }
    // Deleted records for the ids from `from` up to `to` - 1.
    bool putDeleted(int64_t from, int64_t to)
    {
        for (int64_t id = from; id < to; ++id) {
            // A fresh copy for each id, because `put` changes the record and the blank is shared
            // by the whole dump.
            Record gap = blank;
            gap.Header.Deleted = 1;
            if (!put(gap, id)) return false;
        }
        return true;
    }
    bool flush()
    {
        if (!block.isEmpty() && out.write(block) != block.size()) {
            fault = QStringLiteral("the part cannot be written: %1").arg(out.errorString());
            return false;
        }
        block.clear();
        return true;
    }
};

// The reader's rows as own-file records: record n (from 0) is id n + 1 up to `count`, an id
// missing among the rows a deleted record. What went wrong, empty when all is written. It
// touches no buffer of the program, so it may run on a thread.
template<class Record, class FromRow>
QString dumpRows(TDbBulkReader &reader, int idField, qint64 count, const Record &blank,
    FromRow fromRow, QIODevice &out)
{
    RecordBlocks<Record> blocks {out, blank, {}, {}, {}};
    const BulkSource source {reader};
    // Depends on rows coming in rising id order. With rows 2 and 5 and a count of 6, record 1 is
    // written as deleted, then 2, then 3 and 4 as deleted, then 5; the closing call below adds 6.
    int64_t next = 1;
    reader.ForEachRow([&] {
        const int64_t id = reader.Integer(idField);
        if (!blocks.putDeleted(next, id)) return false;
        Record record = blank;
        fromRow(source, record);
        if (!blocks.put(record, id)) return false;
        next = id + 1;
        return true;
    });
    // Asked first, because a failed write ends the reading too, by returning false from the loop.
    // The reason to report is then the write and not the reader.
    if (!blocks.fault.isEmpty()) return blocks.fault;
    if (reader.Failed()) return QStringLiteral("cannot be read: %1").arg(reader.LastError().Text);
    if (!blocks.putDeleted(next, count + 1) || !blocks.flush()) return blocks.fault;
    return QString();
}

// The same through reads in ranges side by side into the file `target`, made anew: each range
// writes its records where they lie in the file, through a handle of its own, and the ids that
// no range holds (before its first row, between the ranges, after the last) become deleted
// records afterwards. `read` is false when a range could not be read: the caller dumps the
// table again in one pass.
template<class Record, class FromRow>
QString dumpRowsInParts(TDbRangeReads &reads, int idField, qint64 count, const Record &blank,
    FromRow fromRow, const QString &target, bool &read)
{
    // Record n begins at (n - 1) times the record size: with 100 bytes each, id 5 starts at byte
    // 400.
    const auto opened = [](QFile &file, int64_t id, QIODevice::OpenMode mode) {
        return file.open(mode) && file.seek((id - 1) * Record::RecordSize);
    };
    QFile whole(target);
    // Only this handle empties the file. The ranges open it without truncating, or one would wipe
    // out what another has written.
    if (!opened(whole, 1, QIODevice::ReadWrite | QIODevice::Truncate)) return whole.errorString();
    struct Range
    {
        std::unique_ptr<QFile> file;
        std::unique_ptr<RecordBlocks<Record>> blocks;
        int64_t first = 0; // the id of its first row; 0 until a row came
        int64_t next = 0; // the id after its last row
    };
    std::vector<Range> ranges(size_t(reads.Parts()));
    read = reads.ForEachRow([&](int part, const TDbBulkReader &reader) {
        Range &r = ranges[size_t(part)];
        const int64_t id = reader.Integer(idField);
        // Where a range starts is known only from its first row, so its file is opened then. A
        // range without rows never gets a handle and keeps `first` at 0.
        if (!r.file) {
            r.file = std::make_unique<QFile>(target);
            r.blocks.reset(new RecordBlocks<Record> {*r.file, blank, {}, {}, {}});
            if (!opened(*r.file, id, QIODevice::ReadWrite)) {
                r.blocks->fault = r.file->errorString();
                return false;
            }
            r.first = r.next = id;
        }
        if (!r.blocks->putDeleted(r.next, id)) return false;
        Record record = blank;
        fromRow(BulkSource {reader}, record);
        if (!r.blocks->put(record, id)) return false;
        r.next = id + 1;
        return true;
    });
    for (Range &r : ranges) {
        if (!r.blocks) continue;
        // Writes the rest of the block and then the file's own buffer, since an error may show
        // only there. A write fault is returned before `read` is looked at, so a full disk does
        // not lead to a second attempt.
        if (r.blocks->fault.isEmpty() && r.blocks->flush() && !r.file->flush())
            r.blocks->fault = r.file->errorString();
        if (!r.blocks->fault.isEmpty()) return r.blocks->fault;
    }
    // An empty text with `read` false asks the caller to repeat the dump in one pass; it does not
    // mean success.
    if (!read) return QString();
    RecordBlocks<Record> gaps {whole, blank, {}, {}, {}};
    // Deleted records for the ids from `from` up to `to` - 1.
    const auto filled = [&](int64_t from, int64_t to) {
        return whole.seek((from - 1) * Record::RecordSize) && gaps.putDeleted(from, to)
            && gaps.flush() && whole.flush();
    };
    const auto fault = [&] { return gaps.fault.isEmpty() ? whole.errorString() : gaps.fault; };
    // The ranges must follow one another by id. With rows 10 to 40 in one and 50 to 60 in the next
    // and a count of 70, the gaps filled are 1 to 9, 41 to 49 and 61 to 70.
    int64_t next = 1;
    for (const Range &r : ranges) {
        if (r.first == 0) continue;
        if (!filled(next, r.first)) return fault();
        next = r.next;
    }
    return filled(next, count + 1) ? QString() : fault();
}

// The dump of a kind's table through a reader made beforehand on the caller's thread.
QString dumpKind(TRecordKind kind, TDbTable &t, TDbBulkReader &reader, qint64 count, QIODevice &out)
{
    const int idField = t.Def().IdField();
    return withKindRecord(kind, [&](const auto &blank, auto fromRow) {
        return dumpRows(reader, idField, count, blank, fromRow, out);
    });
}

// The same through range reads made beforehand on the caller's thread.
QString dumpKindInParts(TRecordKind kind, TDbTable &t, TDbRangeReads &reads, qint64 count,
    const QString &target, bool &read)
{
    const int idField = t.Def().IdField();
    return withKindRecord(kind, [&](const auto &blank, auto fromRow) {
        return dumpRowsInParts(reads, idField, count, blank, fromRow, target, read);
    });
}

} // namespace

bool DumpTablePart(TRecordKind kind, QIODevice &out)
{
    TDbTable *t = TableOfKind(kind);
    if (!t || !t->Active()) return false;
    TDbBulkReader reader(*t);
    const QString fault = dumpKind(kind, *t, reader, TablePartRecordCount(kind), out);
    if (fault.isEmpty()) return true;
    WriteLog(QStringLiteral("Table %1: %2").arg(t->TableName(), fault), 1);
    return false;
}

bool DumpTableParts(const QList<std::pair<TRecordKind, QString>> &parts)
{
    // What one worker needs and what it leaves behind. `reader` is made even when `ranges` is
    // used, because a worker that has to fall back to a single pass could not make one itself.
    struct Dump
    {
        TRecordKind kind;
        QString target;
        TDbTable *table;
        qint64 count;
        std::unique_ptr<TDbBulkReader> reader;
        std::unique_ptr<TDbRangeReads> ranges;
        QString fault;
        std::thread worker;
    };
    // Sized once and not changed again: the workers hold references to its elements, which would
    // dangle if the vector grew.
    std::vector<Dump> dumps(size_t(parts.size()));
    for (size_t i = 0; i < dumps.size(); ++i) {
        Dump &d = dumps[i];
        d.kind = parts[qsizetype(i)].first;
        d.target = parts[qsizetype(i)].second;
        d.table = TableOfKind(d.kind);
        if (!d.table || !d.table->Active()) {
            d.fault = QStringLiteral("the table is not open");
            continue;
        }
        // Made here: only this thread may ask the connection for its handle.
        d.count = TablePartRecordCount(d.kind);
        d.reader = std::make_unique<TDbBulkReader>(*d.table);
        // A big table is read in ranges side by side as well.
        if (d.count >= SideBySideFrom)
            d.ranges = TDbRangeReads::Open(*d.table, fieldNames(d.table->Def()), SideBySideParts());
    }
    // Each table has a connection of its own, so the dumps go side by side.
    for (Dump &d : dumps) {
        // No reader means that the table was not open; its fault is already noted and is logged in
        // the last loop.
        if (!d.reader) continue;
        d.worker = std::thread([&d]() {
            bool read = false;
            if (d.ranges) {
                d.fault = dumpKindInParts(d.kind, *d.table, *d.ranges, d.count, d.target, read);
                // The range reads are released before a possible second pass through the plain
                // reader.
                d.ranges.reset();
                // Ends here when the ranges were read or a write failed. Otherwise the code goes
                // on and writes the file from the beginning, dropping what the ranges had put
                // there.
                if (read || !d.fault.isEmpty()) return;
            }
            QFile out(d.target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                d.fault = out.errorString();
                return;
            }
            d.fault = dumpKind(d.kind, *d.table, *d.reader, d.count, out);
            // Bytes may still wait in the file's buffer, and a full disk may show only when they
            // are written out.
            if (d.fault.isEmpty() && !out.flush()) d.fault = out.errorString();
        });
    }
    bool done = true;
    for (Dump &d : dumps) {
        // Each started worker is joined, even after another has failed, because it uses an element
        // of `dumps` and a thread must not be destroyed while joinable. The reader is then
        // released on this thread, which also made it.
        if (d.worker.joinable()) d.worker.join();
        d.reader.reset();
        if (d.fault.isEmpty()) continue;
        WriteLog(QStringLiteral("Table %1: %2")
                     .arg(d.table ? d.table->TableName() : EventTableFileName(d.kind), d.fault),
            1);
        done = false;
    }
    return done;
}
