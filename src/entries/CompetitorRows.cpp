/*
 * Supplies a grid with the runs of the current stage, one row per run, and stores what is typed
 * into its cells. Fill turns the window's filter and sort order into row texts that end in the
 * run's key; the other methods go from row to key and from key to the shared buffers RunBuf and
 * PersonBuf through seekRun and LoadCompetitor. SetCellText changes a buffer, writes run and
 * person, then carries the edit to the competitor's other stages and books the fee differences.
 * Dialogs, look-ups and fee computations use the same buffers, so records are read again after
 * such calls and copied before them. SetupColumns must run before cells are addressed by column,
 * because it decides which field a column shows.
 */
#include "entries/CompetitorRows.h"

#include "archive/ArchiveU.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/Times.h"
#include "data/TypedValues.h"
#include "entries/ClubEdit.h"

#include <QtCore/QHash>
#include <QtCore/QStringBuilder>

#include <algorithm>
#include <limits>

// The club and class that AddRow gives a new competitor when the program is set to copy them.
// setClub and ClubFeeSummaryText set the club, setClass the class; 0 means none yet.
int32_t LastClubId = 0;
int32_t LastClassId = 0;

namespace {

// The stage is what stands above the tenth decimal digit of a run key. Below it come the team, one
// digit for the leg and five digits for the competitor, which seekRun takes apart again.
constexpr int64_t StageFactor = 10000000000LL;
// The key fills the last 15 characters of a row text. Padding does not cut, so a key must stay
// within 15 digits for KeyOfRowText to read it whole.
constexpr int KeyWidth = 15;
// Shorter prefixes are padded to this width so that the keys line up. A longer prefix is not cut;
// it only pushes the key to the right.
constexpr int PrefixWidth = 20;

// Looked up with the field number as index, so the entries must stay in the order of the zf
// numbers and slot 0 must stay a dummy.
struct TFieldDef
{
    TEditColKind Kind;
    int Width;
    int MaxLength;
};

// Club, class, national-code and name take their sizes from the event (see fieldWidth and
// fieldMaxLength); their entries here are what an event that sets none gets.
const TFieldDef FieldDefs[ZavFieldCount + 1] = {
    {ekText, 0, 0}, // none
    {ekText, 30, 0}, // zfId
    {ekText, 40, 10}, // zfClub
    {ekText, 60, 10}, // zfClass
    {ekText, 40, 10}, // zfNatCode
    {ekText, 150, 40}, // zfName
    {ekText, 20, 1}, // zfLic
    {ekInteger, 50, 10}, // zfCard
    {ekCheckBox, 30, 1}, // zfLent
    {ekDecimal, 45, 8}, // zfStart
    {ekInteger, 40, 6}, // zfStartNo
    {ekInteger, 40, 4}, // zfStartSeq
    {ekInteger, 40, 4}, // zfRanking
    {ekInteger, 40, 5}, // zfRankPoints
    {ekText, 30, 1}, // zfRankReq
    {ekInteger, 30, 1}, // zfWildCard
    {ekButton, 50, 4}, // zfSet
    {ekInteger, 30, 3}, // zfSet2
    {ekInteger, 30, 1}, // zfGroup
    {ekCheckBox, 30, 1}, // zfNoOrder
    {ekInteger, 30, 6}, // zfVariant
    {ekButton, 50, 1}, // zfEntry
    {ekInteger, 35, 6}, // zfTeamId
    {ekInteger, 35, 6}, // zfTeamNo
    {ekInteger, 25, 2}, // zfLeg
    {ekText, 50, 10}, // zfWRE
    {ekText, 60, 10}, // zfUser
    {ekInteger, 20, 1}, // zfCardUse
};

// Guards the arrays that are indexed by field number; 0 stands for no field and is refused.
bool validField(int field)
{
    return field >= 1 && field <= ZavFieldCount;
}

int eventLength(int length, int unset)
{
    return length > 0 ? length : unset;
}

int fieldMaxLength(int field)
{
    switch (field) {
    case zfClub:
        return ClubShortNameEditLength();
    case zfClass:
        return eventLength(EventSettingsBuf.ClassNameLength, 10);
    case zfNatCode:
        return eventLength(EventSettingsBuf.NatCodeLength, 10);
    case zfName:
        return eventLength(EventSettingsBuf.NameLength, 40);
    default:
        return FieldDefs[field].MaxLength;
    }
}

// The club column takes 8 pixels a character but never less than 40: a length of 3 gives 24 and so
// 40, a length of 10 gives 80.
int fieldWidth(int field)
{
    if (field == zfClub) return std::max(40, 8 * ClubShortNameEditLength());
    return FieldDefs[field].Width;
}

// The national code is text unless the configuration declares it numeric, so its kind cannot come
// from the table alone.
TEditColKind fieldKind(int field)
{
    if (field == zfNatCode && TrknConfig.NatCodeNumeric) return ekInteger;
    return FieldDefs[field].Kind;
}

// Ids, variant, team number and leg are shown but not typed here. Drawing locks the fields that
// identify the competitor, and the class can be changed just in the entries and registration
// modes.
bool editableInMode(int field, int mode)
{
    switch (field) {
    case zfId:
    case zfVariant:
    case zfTeamId:
    case zfTeamNo:
    case zfLeg:
        return false;
    case zfClub:
    case zfNatCode:
    case zfName:
    case zfLic:
        return mode != ColumnsDrawing;
    case zfClass:
        return mode == ColumnsEntries || mode == ColumnsRegistration;
    default:
        return true;
    }
}

// With type 1 the start number belongs to the person, which makes isPersonField, and through it
// the reading and writing of the person, include zfStartNo.
bool startNosPerPerson()
{
    return EventSettingsBuf.StartNoType == 1;
}

// Fields held by the person record; the start number too when the event keeps it per person.
bool isPersonField(int field)
{
    switch (field) {
    case zfClub:
    case zfName:
    case zfLic:
    case zfNatCode:
    case zfRanking:
    case zfRankPoints:
    case zfEntry:
    case zfWRE:
    case zfUser:
        return true;
    case zfStartNo:
        return startNosPerPerson();
    default:
        return false;
    }
}

// Fields that show the person: its own fields and its id.
bool showsPerson(int field)
{
    return field == zfId || isPersonField(field);
}

// The complement of isPersonField, so it also covers the id, the team fields and the variant.
// fieldText leaves these cells empty when the run is not found.
bool isRunField(int field)
{
    return !isPersonField(field);
}

// Edits that read the person first (its old club and name are remembered); a lent card books
// its fee on the person's club.
bool editReadsPerson(int field)
{
    return field == zfLent || isPersonField(field);
}

// The national code is in this list although it belongs to the person: setNatCode may take a card
// from the archive into the run.
bool editWritesRun(int field)
{
    switch (field) {
    case zfClass:
    case zfNatCode:
    case zfCard:
    case zfLent:
    case zfCardUse:
    case zfStart:
    case zfStartNo:
    case zfStartSeq:
    case zfRankReq:
    case zfWildCard:
    case zfSet:
    case zfSet2:
    case zfGroup:
    case zfNoOrder:
        return true;
    default:
        return false;
    }
}

// True here is not enough to write the person: SetCellText also asks for PersonRead. The card use
// number, for instance, falls under the default, but its edit does not read the person and so
// leaves it unwritten.
bool editWritesPerson(int field)
{
    switch (field) {
    case zfClass:
    case zfStart:
    case zfCard:
    case zfRankReq:
    case zfWildCard:
    case zfSet:
    case zfSet2:
    case zfGroup:
    case zfNoOrder:
        return false;
    default:
        return true;
    }
}

// Edits that the competitor's other stages are asked about.
bool reachesOtherStages(int field)
{
    switch (field) {
    case zfCard:
    case zfLent:
    case zfCardUse:
    case zfClass:
    case zfWildCard:
    case zfSet:
    case zfSet2:
    case zfGroup:
    case zfNoOrder:
        return true;
    default:
        return false;
    }
}

// The word put into the question of otherStages. The cases must match those of reachesOtherStages,
// or the question would have a gap in its sentence.
QString otherStageWord(int field)
{
    switch (field) {
    case zfCard:
        return LangText("číslo e-průkazu", "e-card No");
    case zfLent:
        return LangText("půjčení e-průkazu", "e-card lent");
    case zfCardUse:
        return LangText("použití e-průkazu", "e-card usage number");
    case zfClass:
        return LangText("kategorii", "class");
    case zfWildCard:
        return LangText("divokou kartu", "wild card");
    case zfSet:
        return LangText("nasazení", "setting");
    case zfSet2:
        return LangText("čas. rozdíl", "time difference");
    case zfGroup:
        return LangText("skupinu", "group");
    case zfNoOrder:
        return LangText("mimo soutěž", "no order");
    default:
        return QString();
    }
}

QString numberOrEmpty(int64_t n)
{
    return n == 0 ? QString() : QString::number(n);
}

QString checkText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Clamps instead of letting the cast wrap around: for uint8_t a typed 300 is stored as 255, and a
// typed -5 as 0.
template<class T> T boundedNumber(const QString &text)
{
    const int n = StrToIntRound(text.trimmed());
    return T(std::clamp<int64_t>(n, 0, std::numeric_limits<T>::max()));
}

// Trimmed, because it is compared with trimmed competitor names.
QString vacantName()
{
    return StartupOptions.Vacant.trimmed();
}

// Tells a placeholder from a real competitor. Archive data may fill in the former, while a name
// already entered is not overwritten.
bool isVacantOrEmpty(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || trimmed == vacantName();
}

void trace(const char *step)
{
    WriteLog(QLatin1String(step), 3);
}

} // namespace

// What one cell edit remembers on its way.
struct TCompetitorRows::TEditContext
{
    int Field = 0;
    int64_t Key = 0;
    int CompId = 0;
    int TeamId = 0;
    int Leg = 0;
    int ClassId = 0; // the run's class, after a Class edit the new one
    int OldClubId = 0;
    QString OldName;
    // Set once PersonBuf is known to hold this competitor and the old club and name are
    // remembered; without it the person is written only when PersonChanged asks for it.
    bool PersonRead = false;
    bool PersonChanged = false; // the person is written although the field does not say so
    // Both fees are computed before the edit changes anything. After the write they are handed to
    // the fee bookings as the former amounts.
    double CardFee = 0;
    double EntryFee = 0;
    int32_t CardNo = 0; // the card given to the run
    bool CardTaken = false; // the run took CardNo (typed or from the archive)
    // Ticked lent by the program because the card is in the rental list, not by the user. The rent
    // is then booked after the write as for a Lent edit.
    bool LentByRental = false;
    int SetValue = -1; // StartReq chosen in the popup, -1 none
};

// Looks up the first 10 characters of the text. When no club matches, the user picks from the list
// if the event has clubs, and otherwise a club of that name is created. The answer is -1 when
// nothing was picked or created; `added` is true just for a created club, so the caller knows to
// reload its list. The dialogs can replace the person buffer.
int32_t ClubIdForText(const QString &text, bool &added)
{
    added = false;
    const QString shortName = text.left(10);
    const int32_t id = FindClubId(shortName);
    if (id > 0) return id;
    if (RecordCount(rkClub) > 0) {
        const bool picked = SelectClubDlg(LangText("Vyber oddíl", "Select club"));
        return picked && SelClubId > 0 ? SelClubId : -1;
    }
    if (!NewClub(shortName)) return -1;
    added = true;
    return ClubBuf.Header.Id;
}

// Takes the filter from the window's controls; without a window the defaults of TRowFilter stand.
// Only the value that belongs to the chosen kind is looked up.
TRowFilter ReadRowFilter(const TCompetitorsWindowUi *window)
{
    TRowFilter f;
    if (!window) return f;
    f.Kind = window->FilterKind();
    f.Order = window->SortOrder();
    if (f.Kind == FilterClass) f.ClassId = FindClassId(window->ClassComboText());
    if (f.Kind == FilterClassGroup) {
        bool ok = false;
        f.Group = window->GroupComboText().trimmed().toInt(&ok);
        // toInt gives 0 for text that is not a number, so -1 is set explicitly to keep such text
        // from being taken as group 0.
        if (!ok) f.Group = -1;
    }
    if (f.Kind == FilterClub) f.ClubId = FindClubId(window->ClubComboText());
    return f;
}

// Each heading a literal pair, so that the language table holds it.
QString ZavFieldHeading(int field)
{
    switch (field) {
    case zfId:
        return LangText("ID", "ID");
    case zfClub:
        return LangText("Oddíl", "Club");
    case zfClass:
        return LangText("Kateg.", "Class");
    case zfNatCode:
        return LangText("Reg.čís.", "Nat.code");
    case zfName:
        return LangText("Jméno", "Name");
    case zfLic:
        return LangText("Lic.", "Lic.");
    case zfCard:
        return LangText("Průkaz", "Card");
    case zfLent:
        return LangText("Půj.", "Lent");
    case zfStart:
        return LangText("Start", "Start");
    case zfStartNo:
        return LangText("St.čís.", "St.No");
    case zfStartSeq:
        return LangText("St.poř.", "St.seq.");
    case zfRanking:
        return LangText("Ranking", "Ranking");
    case zfRankPoints:
        return LangText("Ran.body", "R.points");
    case zfRankReq:
        return LangText("_R.R._Ranking Reguest", "R.R.");
    case zfWildCard:
        return LangText("Div.K.", "Wi.C..");
    case zfSet:
        return LangText("Nasaz.", "Set");
    case zfSet2:
        return LangText("Nas2", "Set2");
    case zfGroup:
        return LangText("Skup.", "Group");
    case zfNoOrder:
        return LangText("Mi.S.", "No O.");
    case zfVariant:
        return LangText("Var.", "Var.");
    case zfEntry:
        return LangText("Přih.", "Entry");
    case zfTeamId:
        return LangText("ID Št.", "ID Te.");
    case zfTeamNo:
        return LangText("St.Č.", "St.No.");
    case zfLeg:
        return LangText("Úsek", "Leg");
    case zfWRE:
        return LangText("WRE", "WRE");
    case zfUser:
        return LangText("Uživ.", "User");
    case zfCardUse:
        return LangText("_Card_Use", "C.Use");
    }
    return QString();
}

// Field numbers in the order in which the columns appear, before the event's visibility settings
// are applied. The order matters: drawing and registration start with class 3 and then club 2,
// entries the other way round. An unknown mode gives no fields, which leaves the ID column alone.
QList<int> ColumnModeFields(int mode)
{
    switch (mode) {
    case ColumnsEntries:
        return {2, 3, 4, 5, 6, 7, 8, 27, 10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 25, 26};
    case ColumnsDrawing:
        return {3, 2, 4, 5, 6, 9, 10, 11, 12, 14, 15, 16, 17, 18, 20};
    case ColumnsRegistration:
        return {3, 2, 4, 5, 6, 7, 8, 9, 10, 19, 25, 26};
    case ColumnsLegs:
        return {22, 23, 24, 3, 2, 4, 5, 6, 7, 8, 27, 9, 25, 26};
    default:
        return {};
    }
}

// Works on the club that is already in ClubBuf. It also remembers that club in LastClubId, so the
// club whose summary was last built is the one AddRow may copy.
QString ClubFeeSummaryText()
{
    LastClubId = ClubBuf.Header.Id;
    double fees = 0;
    // Fee and FeeAmounts are used from index 1, and the clamp keeps a stored count outside 0 to 10
    // from running past them.
    const int feeCount = std::clamp(int(EventSettingsBuf.FeeCount), 0, 10);
    for (int i = 1; i <= feeCount; ++i)
        fees += double(ClubBuf.Fee[i]) * EventSettingsBuf.FeeAmounts[i];
    return ClubBuf.ShortName % QLatin1Char(' ') % QString::number(ClubBuf.Count) % QLatin1Char(' ')
        % LangText("vklad", "entry") % QLatin1Char(':') % RealToStrF(4, 2, ClubBuf.EntryFee)
        % QLatin1Char(' ') % LangText("průkazy", "cards") % QLatin1Char(':')
        % QString::number(ClubBuf.CardNo).rightJustified(2) % QLatin1Char(' ')
        % RealToStrF(0, 2, ClubBuf.CardFee) % QLatin1Char(' ') % LangText("poplatky", "fees")
        % QLatin1Char(':') % RealToStrF(0, 2, fees) % QLatin1Char(' ') % LangText("celkem", "total")
        % QLatin1Char(':') % RealToStrF(0, 2, ClubBuf.Payment);
}

TCompetitorRows::TCompetitorRows(
    bool teamRows, TCompetitorsWindowUi *window, TCompetitorGridUi *grid)
    : FTeamRows(teamRows), FWindow(window), FGrid(grid)
{
    // Maps a field to its grid column, with -1 for a field that has none. The ID has column 1 even
    // before SetupColumns is called.
    FFieldCol.fill(-1);
    FFieldCol[zfId] = 1;
}

// ---- Columns

void TCompetitorRows::SetupColumns(int mode)
{
    // Rebuilds the whole column layout. Column 0 holds the row number and column 1 the ID, so the
    // fields of the mode start at 2 and hidden ones leave no gap: if just club and name are
    // visible in the entries mode, they get columns 2 and 3 and the column count is 4.
    FMode = mode;
    FColumns = TEditColumns();
    FFieldCol.fill(-1);
    FFieldCol[zfId] = 1;
    int col = 2;
    for (int field : ColumnModeFields(mode)) {
        // Set2 has a value but never a column.
        if (field == zfSet2 || !IsLongBitSet(EventSettingsBuf.VisibleColumns, field)) continue;
        FFieldCol[size_t(field)] = col++;
    }
    // After the loop col is one past the last column in use, which is the count including column
    // 0.
    FColCount = col;
    FWidths = QList<int>(FColCount, 60);
    FWidths[0] = 30;
    FWidths[1] = 30;
    FColumns.SetEditable(1, false);
    FColumns.SetKind(1, ekText);
    for (int field = 2; field <= ZavFieldCount; ++field) {
        const int c = FFieldCol[size_t(field)];
        if (c < 0) continue;
        FWidths[c] = fieldWidth(field);
        FColumns.SetKind(c, fieldKind(field));
        FColumns.SetMaxLength(c, fieldMaxLength(field));
        FColumns.SetEditable(c, editableInMode(field, mode));
    }
    // The cursor starts on the start time when drawing and on the club otherwise. If that column
    // is hidden it goes to column 2, or to column 1 when the ID is the only field shown.
    const int wanted = FieldColumn(mode == ColumnsDrawing ? zfStart : zfClub);
    FCurrentColumn = wanted > 0 ? wanted : std::min(2, FColCount - 1);
}

int TCompetitorRows::FieldColumn(int field) const
{
    return validField(field) ? FFieldCol[size_t(field)] : -1;
}

// The reverse of FieldColumn. It gives 0 for the row-number column and for columns outside the
// grid, and callers treat 0 as no field.
int TCompetitorRows::ColumnField(int col) const
{
    if (col < 1 || col >= FColCount) return 0;
    for (int field = 1; field <= ZavFieldCount; ++field) {
        if (FFieldCol[size_t(field)] == col) return field;
    }
    return 0;
}

int TCompetitorRows::ColWidth(int col) const
{
    return FWidths.value(col, 60);
}

// ---- Rows

QString TCompetitorRows::RowKeyText(const QString &prefix, int64_t key)
{
    // The sort text comes first and the key last, so one string carries both the row's order and
    // its identity. A prefix "H21" is padded to 20 characters and the key 10000000045 gets 4
    // leading spaces, 35 characters in all.
    return prefix.leftJustified(PrefixWidth) % QString::number(key).rightJustified(KeyWidth);
}

// Reads from the end, so it works whatever the length of the prefix.
int64_t TCompetitorRows::KeyOfRowText(const QString &text)
{
    return text.right(KeyWidth).trimmed().toLongLong();
}

// Rows count from 1 and the list from 0. A row outside the list gives 0, which seekRun takes as no
// run.
int64_t TCompetitorRows::RowKey(int row) const
{
    if (row < 1 || row > FRows.Count()) return 0;
    return KeyOfRowText(FRows[row - 1]);
}

// Searches the list from the top and returns the row counted from 1, or -1 when the key is not
// listed, for example because the filter leaves its run out.
int TCompetitorRows::RowOfKey(int64_t key) const
{
    for (int i = 0; i < FRows.Count(); ++i) {
        if (KeyOfRowText(FRows[i]) == key) return i + 1;
    }
    return -1;
}

QList<int64_t> TCompetitorRows::ListRowKeys() const
{
    QList<int64_t> keys;
    keys.reserve(FRows.Count());
    for (const QString &text : FRows.Items())
        keys.append(KeyOfRowText(text));
    return keys;
}

// Rebuilds the list from the current stage and returns the row to make current: the one holding
// keepKey, or row 1 when keepKey is 0 or no longer listed. It overwrites the shared buffers on the
// way.
int TCompetitorRows::Fill(int64_t keepKey)
{
    TBusyCursor busy;
    const TRowFilter filter = ReadRowFilter(FWindow);

    // Looked up once per class and club: an event has few of them and many runs.
    struct TClassInfo
    {
        QString Name;
        int Group = -1;
    };
    QHash<int, TClassInfo> classes;
    // A class that cannot be read is remembered too, with an empty name and group -1, so it is not
    // read again for each of its runs. Use the returned reference at once, since a later insert
    // may move the entries.
    const auto classInfo = [&classes](int id) -> const TClassInfo & {
        auto it = classes.find(id);
        if (it == classes.end()) {
            TClassInfo info;
            if (id > 0 && ReadRecordById(rkClass, id)) {
                info.Name = ClassBuf.Name;
                info.Group = ClassBuf.ClassGroup;
            }
            it = classes.insert(id, info);
        }
        return *it;
    };
    QHash<int, QString> clubs;
    const auto clubShortName = [&clubs](int id) -> const QString & {
        auto it = clubs.find(id);
        if (it == clubs.end()) it = clubs.insert(id, ClubShortNameById(id));
        return *it;
    };

    const QString vacant = vacantName();
    int listed = 0;
    FRows.BeginUpdate();
    FRows.Clear();
    WalkStageRuns(CurrentStage, [&] {
        // A run with a team belongs to the relay grid and one without to the individual grid; an
        // instance lists just one of the two kinds.
        if ((RunBuf.Id_Team != 0) != FTeamRows) return false;
        // Worked on as a copy, so that the reads of class, person and club below cannot change the
        // values used for this row.
        const TRunRecord run = RunBuf;
        if (filter.Kind == FilterClass && run.Id_Categ != filter.ClassId) return false;
        if (filter.Kind == FilterClassGroup && classInfo(run.Id_Categ).Group != filter.Group)
            return false;
        // The person counts the listed competitors whatever the order, so it is always read.
        if (!ReadRecordById(rkPerson, TZavodnik::MakeKey(run.Id_Comp))) InitPersonBuffer();
        if (filter.Kind == FilterClub && PersonBuf.Id_Club != filter.ClubId) return false;
        // Vacant places are listed but not counted. Under a club filter the count stays at 0.
        if (filter.Kind != FilterClub && PersonBuf.Name.trimmed() != vacant) ++listed;
        const int64_t key = TCasy::MakeKey(run.StageNo, run.Id_Team, run.Id_Comp, run.Leg);
        QString prefix;
        // The prefix decides the order by text comparison, so numbers are right-aligned: ranking 9
        // becomes nine spaces and a 9, which comes before eight spaces and 12 as a space is lower
        // than a digit. Names are padded to 10 characters so that the second part starts at the
        // same place.
        switch (filter.Order) {
        case 1:
            prefix = classInfo(run.Id_Categ).Name.leftJustified(10)
                % RealToStrF(10, 2, PackedToMinSec(run.StartTime));
            break;
        case 2:
            prefix = clubShortName(PersonBuf.Id_Club).leftJustified(10)
                % PersonBuf.NatCode.left(10).leftJustified(10);
            break;
        case 3:
            prefix = PersonBuf.Name.left(20);
            break;
        case 4:
            prefix = PersonBuf.NatCode;
            break;
        case 5:
            prefix = QString::number(run.ChipNo).rightJustified(20);
            break;
        case 6:
            prefix = classInfo(run.Id_Categ).Name.leftJustified(10)
                % QString::number(PersonBuf.Ranking).rightJustified(10);
            break;
        case 7:
            // Subtracting from 7 turns the order round within a class: Lic 7 gives 0 and precedes
            // Lic 1, which gives 6.
            prefix = classInfo(run.Id_Categ).Name.leftJustified(10)
                % QString::number(7 - PersonBuf.Lic).rightJustified(10);
            break;
        default:
            // Without a chosen order the key itself is the sort text, which means by team, then
            // leg, then competitor within the stage.
            prefix = QString::number(key).rightJustified(KeyWidth);
            break;
        }
        FRows.Add(RowKeyText(prefix, key));
        return false;
    });
    FRows.EndUpdate();
    FListed = listed;
    if (FWindow) FWindow->SetListedCount(listed);
    const int kept = keepKey != 0 ? RowOfKey(keepKey) : -1;
    return kept > 0 ? kept : 1;
}

// ---- Record access

bool TCompetitorRows::seekRun(int64_t key)
{
    // An absent row must not show or change the run read before it, so the buffer is cleared as
    // well as false returned.
    if (key <= 0) {
        InitRunBuffer();
        return false;
    }
    // Example: key 20012300045 is stage 2 with the rest 12300045, which splits into team 12, leg 3
    // and competitor 45. An individual run has team 0 and leg 0.
    const int stage = int(key / StageFactor);
    const int64_t rest = key % StageFactor;
    const int team = int(rest / 1000000);
    const int leg = int(rest % 1000000 / 100000);
    const int comp = int(rest % 100000);
    // A row always names its competitor: FindRun with competitor 0 would take any runner.
    if (comp <= 0) {
        InitRunBuffer();
        return false;
    }
    return FindRun(stage, team, leg, comp);
}

// Loads the person of the run in RunBuf, so the run must have been sought first. On failure
// PersonBuf is not to be used as it is; CellText clears it.
bool TCompetitorRows::readPerson(bool withBeep)
{
    if (LoadCompetitor(RunBuf.Id_Comp, false)) return true;
    if (withBeep) beep();
    return false;
}

void TCompetitorRows::writeRun(int64_t key)
{
    // Dialogs and fee computations share the run buffer: the record is sought again right
    // before it is written, so the write lands on the row's own run.
    const TRunRecord edited = RunBuf;
    // When the run no longer exists the edit is dropped rather than written over another record.
    if (!seekRun(key)) return;
    RunBuf = edited;
    WriteCurrentRecord(rkRun);
}

// Finds the record by the id inside PersonBuf, not by the row. The buffer must therefore hold the
// intended person before this is called, which is why edits reload it after dialogs. The edited
// copy is put back after the seek, because the seek fills the buffer with the stored values.
void TCompetitorRows::writePerson()
{
    const TPersonRecord edited = PersonBuf;
    if (!LoadCompetitor(edited.Header.Id, false)) return;
    PersonBuf = edited;
    WriteCurrentRecord(rkPerson);
}

// Without a grid the current choice is returned, as if the user had confirmed it.
int TCompetitorRows::popup(const QStringList &items, int current)
{
    return FGrid ? FGrid->ShowListPopup(items, current) : current;
}

void TCompetitorRows::beep()
{
    if (FGrid) FGrid->Beep();
}

// ---- Cells

QString TCompetitorRows::fieldText(int field, bool runFound)
{
    // Expects the row's run in RunBuf and, for person fields, its person in PersonBuf. Some fields
    // read further records and so replace ClassBuf or TeamBuf.
    if (isRunField(field) && !runFound) return QString();
    switch (field) {
    case zfId:
        return QString::number(RunBuf.Id_Comp);
    case zfClub:
        return ClubShortNameById(PersonBuf.Id_Club);
    case zfClass:
        return ClassNameById(RunBuf.Id_Categ);
    case zfNatCode:
        return PersonBuf.NatCode;
    case zfName:
        return PersonBuf.Name;
    case zfLic:
        return LicNumberToLetter(PersonBuf.Lic);
    case zfCard:
        return numberOrEmpty(RunBuf.ChipNo);
    case zfLent:
        return checkText(RunBuf.ChipLent);
    case zfCardUse:
        return QString::number(RunBuf.ChipUse);
    case zfStart: {
        const TPackedTime start = RunBuf.StartTime;
        // Tenths are shown only if the run's class can be read, the current stage is valid and the
        // class has them switched on for that stage.
        const bool tenths = RunBuf.Id_Categ > 0 && ReadRecordById(rkClass, RunBuf.Id_Categ)
            && IsValidStage(CurrentStage) && ClassBuf.Tenths[CurrentStage] != 0;
        return PackedTimeToStrTenths(start, tenths);
    }
    case zfStartNo:
        return StartNoText().trimmed();
    case zfStartSeq:
        return numberOrEmpty(RunBuf.StartSeq);
    case zfRanking:
        return numberOrEmpty(PersonBuf.Ranking);
    case zfRankPoints:
        return numberOrEmpty(Round(PersonBuf.RankPoints));
    case zfRankReq:
        return numberOrEmpty(RunBuf.RankReq);
    case zfWildCard:
        return numberOrEmpty(RunBuf.WildCard);
    case zfSet:
        return BeginEndText(RunBuf.StartReq).left(10);
    case zfSet2:
        return QString::number(RunBuf.StartReq2);
    case zfGroup:
        return numberOrEmpty(RunBuf.StartGroup);
    case zfNoOrder:
        return checkText(RunBuf.NoOrder);
    case zfVariant: {
        // The variant is kept with a team record found by stage, class and number in class. The
        // object belongs to this case, so its text is taken first and the object freed afterwards;
        // a dash means that no such record exists.
        TTeam *variant
            = TTeam::CreateFind(TeamKey(CurrentStage, RunBuf.Id_Categ, RunBuf.NoInClass));
        const QString text = variant != nullptr && variant->Found
            ? QString::number(variant->Rec.VariantNo)
            : QStringLiteral("-");
        TTeam::FreeAndNil(variant);
        return text;
    }
    case zfEntry:
        return EntryTypeText(PersonBuf.FeeType).left(10);
    case zfTeamId:
        return numberOrEmpty(RunBuf.Id_Team);
    case zfTeamNo:
        if (RunBuf.Id_Team == 0 || !ReadRecordById(rkTeam, RunBuf.Id_Team)) return QString();
        return numberOrEmpty(TeamBuf.TeamNo);
    case zfLeg:
        return numberOrEmpty(RunBuf.Leg);
    case zfWRE:
        return PersonBuf.IOF;
    case zfUser:
        return PersonBuf.user1;
    default:
        return QString();
    }
}

// Row 0 is the heading and column 0 the row number. Any other cell seeks its run and maybe its
// person anew, so asking for a text moves the shared buffers and must not happen between changing
// a buffer and writing it.
QString TCompetitorRows::CellText(int col, int row)
{
    if (col < 0 || col >= FColCount || row < 0) return QString();
    if (row == 0) return ZavFieldHeading(ColumnField(col));
    // The one empty row of an empty list shows nothing.
    if (row > FRows.Count()) return QString();
    if (col == 0) return QString::number(row);
    const int field = ColumnField(col);
    const bool runFound = seekRun(RowKey(row));
    // A missing person gives a beep and blank fields, not the data of the person read before.
    if (showsPerson(field) && !readPerson(true)) InitPersonBuffer();
    return fieldText(field, runFound);
}

// The class is the one field that must not be blank; text of spaces alone counts as blank.
bool TCompetitorRows::CellValid(int col, int row)
{
    if (col != FieldColumn(zfClass)) return true;
    // The one empty row of an empty list holds no competitor to check.
    if (row < 1 || row > FRows.Count()) return true;
    return !CellText(col, row).trimmed().isEmpty();
}

// Leaves the row's run and person in the buffers. A run whose person is missing still answers
// true, with an empty person buffer.
bool TCompetitorRows::ReadRow(int row)
{
    if (!seekRun(RowKey(row))) return false;
    if (!LoadCompetitor(RunBuf.Id_Comp, false)) InitPersonBuffer();
    // LoadCompetitor leaves the run alone, but keep the row's run current for the caller.
    return seekRun(RowKey(row));
}

// Brings run, person and club of the new row into the buffers and shows the club's fee summary. A
// person without a readable club gets an empty club, so the previous row's club is not shown.
void TCompetitorRows::RowChanged(int row)
{
    if (!seekRun(RowKey(row))) return;
    LoadCompetitor(RunBuf.Id_Comp, false);
    if (!ReadRecordById(rkClub, PersonBuf.Id_Club)) InitClubBuffer();
    ShowClubFeeSummary();
}

// Stores one typed cell. The order is fixed: the old fees are computed, the buffer is changed, the
// run and then the person are written, the other stages follow, and the fees are booked last
// because the bookings compare the old amounts with the stored state. A return from the switch
// leaves everything unwritten.
void TCompetitorRows::SetCellText(int col, int row, const QString &text)
{
    if (row < 1 || row > FRows.Count() || col < 1 || col >= FColCount) return;
    TEditContext c;
    c.Field = ColumnField(col);
    c.Key = RowKey(row);
    if (c.Field == 0) return;
    trace("mysave:kat pred");
    if (!seekRun(c.Key)) return;
    c.CompId = RunBuf.Id_Comp;
    c.TeamId = RunBuf.Id_Team;
    c.Leg = RunBuf.Leg;
    c.ClassId = RunBuf.Id_Categ;
    // A row without its person changes nothing.
    if (!ReadRecordById(rkPerson, TZavodnik::MakeKey(c.CompId))) return;
    const int field = c.Field;

    if (field == zfClub || field == zfLent || field == zfCard)
        c.CardFee = GetCardFee(c.CompId, c.TeamId, c.Leg);
    if (field == zfClass || field == zfEntry) c.EntryFee = ZjistiVklad(c.CompId);
    // The fee computations above use the run buffer, so the row's run is fetched again before it
    // is changed.
    if (!seekRun(c.Key)) return;
    trace("mysave:kat po");

    if (editReadsPerson(field)) {
        if (!LoadCompetitor(c.CompId, false)) return;
        c.PersonRead = true;
        c.OldClubId = PersonBuf.Id_Club;
        c.OldName = PersonBuf.Name;
    }
    trace("mysave:kat 1");

    switch (field) {
    case zfClub:
        setClub(c, text);
        break;
    case zfClass:
        if (!setClass(c, text)) return;
        break;
    case zfNatCode:
        if (!setNatCode(c, text)) return;
        break;
    case zfName:
        PersonBuf.Name = text.left(40);
        // A name typed on the registration page also gives the competitor the event's default
        // entry type.
        if (FWindow && FWindow->PageState() == PageRegistration)
            PersonBuf.FeeType = EventSettingsBuf.DefaultEntryType;
        break;
    case zfLic:
        // An empty licence is stored as 7; otherwise the first letter decides.
        PersonBuf.Lic = text.trimmed().isEmpty() ? 7 : LicLetterToNumber(text.trimmed().left(1));
        break;
    case zfCard: {
        const std::optional<int32_t> cardNo = typedCardNumber(text);
        if (!cardNo) {
            MyMessageDlg(QString(), typedCardRefusal(text), mtWarning, mbOK, 0);
            return;
        }
        setCard(c, *cardNo);
        break;
    }
    case zfLent:
        RunBuf.ChipLent = text == QLatin1String("1");
        break;
    case zfNoOrder:
        RunBuf.NoOrder = text == QLatin1String("1");
        break;
    case zfCardUse:
        // The usage number is held to one digit: a typed 12 becomes 9.
        RunBuf.ChipUse = uint8_t(std::clamp(StrToIntRound(text.trimmed()), 0, 9));
        break;
    case zfStartSeq:
        RunBuf.StartSeq = StrToIntRound(text.trimmed());
        break;
    case zfRanking:
        PersonBuf.Ranking = boundedNumber<uint16_t>(text);
        break;
    case zfRankPoints:
        PersonBuf.RankPoints = StrToReal(text.trimmed());
        break;
    case zfRankReq:
        RunBuf.RankReq = boundedNumber<uint8_t>(text);
        break;
    case zfWildCard:
        RunBuf.WildCard = boundedNumber<uint8_t>(text);
        break;
    case zfSet2:
        RunBuf.StartReq2 = StrToIntRound(text.trimmed());
        break;
    case zfGroup:
        RunBuf.StartGroup = boundedNumber<uint8_t>(text);
        break;
    case zfStart: {
        const std::optional<TPackedTime> start = typedPackedTime(text);
        if (!start) {
            MyMessageDlg(QString(), typedTimeRefusal(text), mtWarning, mbOK, 0);
            return;
        }
        RunBuf.StartTime = *start;
        break;
    }
    case zfStartNo:
        SetStartNoText(text);
        break;
    case zfSet: {
        QStringList items;
        FillBeginEndList(items);
        // The popup counts from 1 and StartReq from 0. A stored 2 preselects item 3, and choosing
        // item 1 stores 0. The run is then sought again in case the buffer moved while the list
        // was open.
        const int chosen = popup(items, RunBuf.StartReq + 1);
        if (!seekRun(c.Key)) return;
        // Nothing chosen keeps the setting; it never becomes -1.
        if (chosen >= 1 && chosen <= items.size()) {
            RunBuf.StartReq = chosen - 1;
            c.SetValue = chosen - 1;
        }
        break;
    }
    case zfEntry: {
        QStringList items;
        FillEntryTypeList(items);
        // Unlike StartReq, the entry type is stored with the same numbering as the list, so
        // nothing is added or subtracted.
        const int chosen = popup(items, PersonBuf.FeeType);
        if (!LoadCompetitor(c.CompId, false)) return;
        if (chosen >= 1 && chosen <= items.size()) PersonBuf.FeeType = uint16_t(chosen);
        break;
    }
    case zfWRE:
        PersonBuf.IOF = text.left(10);
        break;
    case zfUser:
        PersonBuf.user1 = text.left(10);
        break;
    default:
        return;
    }
    trace("mysave:kat 2");
    // Taken now because the steps below reload PersonBuf; the vacancy check near the end needs the
    // name as edited.
    const QString newName = PersonBuf.Name;
    // After a class edit this is the new class, which otherwise the runs created in other stages
    // would not get.
    c.ClassId = RunBuf.Id_Categ;

    if (editWritesRun(field)) writeRun(c.Key);
    trace("mysave:kat 3");
    // A person that was not read is never written: its buffer may hold another one.
    if ((editWritesPerson(field) && c.PersonRead) || c.PersonChanged) writePerson();
    trace("mysave:kat 4");

    trace("mysave:kat xxx");
    // The other stages are the competitor's individual runs: a relay leg has none, and
    // creating them would enter the leg's runner as a single in those stages.
    if (!FTeamRows) otherStages(c, text);

    trace("mysave:kat 10");
    switch (field) {
    case zfLent:
        WriteCardFee(c.CompId, c.TeamId, c.Leg, c.CardFee);
        break;
    case zfCard:
        // A person taken from the archive may come with a club; the rent of a card found
        // in the rental list is booked like a Lent tick.
        if (c.PersonChanged) afterClubChange(c);
        if (c.LentByRental) WriteCardFee(c.CompId, c.TeamId, c.Leg, c.CardFee);
        break;
    case zfClass:
    case zfEntry:
        ZapsatVkladJedn(c.CompId, c.EntryFee);
        break;
    case zfClub:
        afterClubChange(c);
        break;
    default:
        break;
    }
    trace("mysave:kat 11");
    // A vacant place that got a real name counts as a listed competitor from now on, so both
    // counters are raised by one without filling the list again.
    if (c.PersonRead && c.OldName.trimmed() == vacantName() && newName.trimmed() != vacantName()) {
        ++FListed;
        if (FWindow) {
            FWindow->SetListedCount(FWindow->ListedCount() + 1);
            FWindow->ShowClassDrawSettings();
        }
    }
    trace("mysave:kat 12");
    // The entry type affects the club's fees, so the row is read again to show the new summary.
    if (field == zfEntry) RowChanged(row);
    trace("mysave:kat 13e");
    trace("mysave konec");
}

// An empty text on a vacant place assigns the club reserved for vacancies without asking.
// Otherwise the club comes from ClubIdForText, and when that gives none the competitor keeps the
// old club.
void TCompetitorRows::setClub(TEditContext &c, const QString &text)
{
    if (c.OldName.trimmed() == vacantName() && text.trimmed().isEmpty()) {
        PersonBuf.Id_Club = VacantClubId;
    } else {
        bool added = false;
        const int32_t id = ClubIdForText(text, added);
        // The list and the club dialog use the person buffer.
        LoadCompetitor(c.CompId, false);
        if (id > 0) PersonBuf.Id_Club = uint16_t(id);
        if (added && FWindow) FWindow->LoadClubCombo();
    }
    LastClubId = PersonBuf.Id_Club;
}

// False means that the edit is refused and nothing is written. The class list opens only in a
// single-stage event; with more stages an unknown name is answered by a message. Closing the list
// without a choice keeps the class and still returns true.
bool TCompetitorRows::setClass(TEditContext &c, const QString &text)
{
    const int32_t id = FindClassId(text);
    if (id > 0) {
        RunBuf.Id_Categ = uint16_t(id);
    } else if (EventSettingsBuf.StageCount > 1) {
        MyMessageDlg(QString(),
            FormatS(LangText("Kategorie %s nebyla nalezena. Seznam kategorií nelze zobrazit. "
                             "Zadejte platnou kategorii nebo použijte tlačítko Etapy.",
                        "Class %s not found. Class list can not be displayed. Enter valid class "
                        "or use Stage button."),
                {text}),
            mtWarning, mbOK, 0);
        return false;
    } else {
        const bool picked = SelectClassDlg(LangText("Vyber kategorii", "Select class"));
        // The list may have moved the run buffer, and the class must go into this row's run.
        if (!seekRun(c.Key)) return false;
        if (picked && SelClassId > 0) RunBuf.Id_Categ = uint16_t(SelClassId);
    }
    LastClassId = RunBuf.Id_Categ;
    return true;
}

namespace {

// What both look-ups copy of the archive's person into the person in PersonBuf.
void takeArchivePerson(const TPersonArchiveRecord &found)
{
    PersonBuf.Name = found.FullName.trimmed().left(40);
    // An empty licence in the archive leaves the competitor's own licence as it is.
    if (!found.Licence.trimmed().isEmpty())
        PersonBuf.Lic = LicLetterToNumber(found.Licence.trimmed());
    CopyArchiveRanking(found, PersonBuf);
}

} // namespace

// Asks before a code is used twice in a club, stores it, and for a vacant or unnamed competitor
// fills in the person found in the archive by club and code. False means the user declined or the
// person could not be reloaded.
bool TCompetitorRows::setNatCode(TEditContext &c, const QString &text)
{
    // The search leaves the person it found in PersonBuf. Comparing the ids keeps the competitor's
    // own code from counting as a duplicate, and the question can name the other holder; the
    // edited person has to be loaded again afterwards.
    if (!text.trimmed().isEmpty() && NatCodeExistsInClub(c.OldClubId, text)
        && PersonBuf.Header.Id != c.CompId) {
        const QString question
            = FormatS(LangText("Závodník %s ID %s již používá reg.číslo %s",
                          "Competitor %s ID %s already use national code %s"),
                  {PersonBuf.Name.trimmed(), QString::number(PersonBuf.Header.Id), text})
            + QStringLiteral(". ") + LangText("Zapsat?", "Write it?");
        if (MyMessageDlg(QString(), question, mtWarning, mbYesNo, 0) != mrYes) return false;
    }
    if (!LoadCompetitor(c.CompId, false)) return false;
    PersonBuf.NatCode = text.left(10);
    if (!isVacantOrEmpty(PersonBuf.Name)) return true;
    TPersonArchiveRecord found;
    // The copy already holds the new code and is put back after the archive search, whether or not
    // it found anything.
    const TPersonRecord person = PersonBuf;
    const QString clubShort = ClubShortNameById(person.Id_Club);
    if (!FindPersonInArchiveEx(QStringLiteral("clubShort"), QStringLiteral("nationalCode"),
            clubShort, found, text.trimmed())) {
        PersonBuf = person;
        return true;
    }
    PersonBuf = person;
    takeArchivePerson(found);
    // The archive's card is taken just when it differs from the run's and its use is confirmed.
    // CardTaken then makes otherStages offer it to the other stages like a typed card.
    if (found.ECard != 0 && found.ECard != RunBuf.ChipNo) {
        int use = 0;
        if (ConfirmCardUse(CurrentStage, found.ECard, use)) {
            RunBuf.ChipNo = found.ECard;
            RunBuf.ChipUse = uint8_t(use);
            c.CardNo = found.ECard;
            c.CardTaken = true;
        }
    }
    return true;
}

// Gives the run a card, ticks it as lent if it is a rental card, and tries to identify a vacant
// competitor by it. A refused card returns early with CardTaken still false, which also keeps it
// from the other stages.
void TCompetitorRows::setCard(TEditContext &c, int32_t cardNo)
{
    // The run's own card typed again is no new use of it.
    if (cardNo != RunBuf.ChipNo) {
        int use = 0;
        if (!ConfirmCardUse(CurrentStage, cardNo, use)) return;
        RunBuf.ChipNo = cardNo;
        RunBuf.ChipUse = uint8_t(use);
    }
    c.CardNo = cardNo;
    c.CardTaken = true;
    // A run already marked as lent is skipped, so its rent is not booked a second time.
    if (!RunBuf.ChipLent && IsRentalCard(cardNo)) {
        RunBuf.ChipLent = true;
        c.LentByRental = true;
    }
    cardFromArchive(c);
}

// Replaces a vacant or unnamed person with the archive's holder of the card, if the configuration
// searches that way and the card is not 0. False leaves run and person as they were.
bool TCompetitorRows::cardFromArchive(TEditContext &c)
{
    if (TrknConfig.DBSearchType != 1 || c.CardNo == 0) return false;
    // RunBuf already holds the new card but is not yet written, so it is saved here and restored
    // on the paths after the person is loaded.
    const TRunRecord run = RunBuf;
    if (!LoadCompetitor(c.CompId, false) || !isVacantOrEmpty(PersonBuf.Name)) {
        RunBuf = run;
        return false;
    }
    const TPersonRecord person = PersonBuf;
    TPersonArchiveRecord found;
    const bool hit = FindPersonInArchive(QStringLiteral("eCard"), QString::number(c.CardNo), found);
    RunBuf = run;
    PersonBuf = person;
    if (!hit) return false;
    // A card edit does not read the person beforehand, so the old club and name are remembered
    // here; the fee transfer and the count of listed competitors depend on them.
    c.OldClubId = person.Id_Club;
    c.OldName = person.Name;
    c.PersonRead = true;
    takeArchivePerson(found);
    PersonBuf.NatCode = found.NationalCode.left(10);
    // The club is matched by short name among the event's clubs. If it is blank or unknown, the
    // competitor stays in the present club.
    const int32_t clubId
        = found.ClubShortName.trimmed().isEmpty() ? -1 : FindClubId(found.ClubShortName.trimmed());
    if (clubId > 0) PersonBuf.Id_Club = uint16_t(clubId);
    c.PersonChanged = true;
    return true;
}

bool TCompetitorRows::changeSilently(const TEditContext &c, bool existed) const
{
    switch (c.Field == zfNatCode ? int(zfCard) : c.Field) {
    // Looks at the other stage's run, which must be in RunBuf. A card, usage number or class that
    // is still 0 there is filled in without a question, since nothing is lost.
    case zfCard:
        return RunBuf.ChipNo == 0;
    case zfCardUse:
        return RunBuf.ChipUse == 0;
    case zfClass:
        return RunBuf.Id_Categ == 0;
    case zfWildCard:
    case zfSet:
    case zfSet2:
    case zfGroup:
    case zfNoOrder:
        return existed;
    default:
        return false;
    }
}

// Offers the edit to the competitor's individual runs in the event's other stages, creating a run
// where there is none. Each stage is decided separately: a refusal or failure skips just that
// stage. Afterwards RunBuf may hold a run of another stage.
void TCompetitorRows::otherStages(TEditContext &c, const QString &text)
{
    // A card from the archive reaches the other stages as a typed card would.
    const int field = c.Field == zfNatCode && c.CardTaken ? int(zfCard) : c.Field;
    if (!reachesOtherStages(field)) return;
    // A card the user refused here is not given to the other stages either.
    if (field == zfCard && !c.CardTaken) return;
    if (field == zfSet && c.SetValue < 0) return;
    // Keeps the loop within 1 to MaxStages even if the event's stage count is 0 or too high.
    const int stages = std::clamp(int(EventSettingsBuf.StageCount), 1, MaxStages);
    for (int k = 1; k <= stages; ++k) {
        if (k == CurrentStage) continue;
        bool existed = ReadDataBackCasEtaZav(k, c.CompId);
        if (!existed) {
            // The new run has no team or leg and gets the class of the edited run. It is read back
            // so that RunBuf holds it for the change below.
            if (!TCasy::StoreRun(k, 0, 0, c.CompId, c.ClassId)) continue;
            if (!ReadDataBackCasEtaZav(k, c.CompId)) continue;
        }
        if (field == zfCard && RunBuf.ChipNo == c.CardNo) continue;
        // The probe carries the field after the switch from national code to card, so the check
        // matches the value that will be written.
        TEditContext probe = c;
        probe.Field = field;
        if (!changeSilently(probe, existed)) {
            const QString question
                = FormatS(LangText("Změnit %s i v etapě č. %s ?", "Change %s for %s stage too?"),
                    {otherStageWord(field), QString::number(k)});
            const bool yes = MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) == mrYes;
            // The message box may have let the buffer change, so the stage's run is read again
            // before its field is set.
            if (!ReadDataBackCasEtaZav(k, c.CompId) || !yes) continue;
        }
        switch (field) {
        case zfCard: {
            int use = 0;
            // The usage number is settled per stage, as the same card can have a different use in
            // each.
            if (!ConfirmCardUse(k, c.CardNo, use)) continue;
            RunBuf.ChipNo = c.CardNo;
            RunBuf.ChipUse = uint8_t(use);
            break;
        }
        case zfLent:
            RunBuf.ChipLent = text == QLatin1String("1");
            break;
        case zfNoOrder:
            RunBuf.NoOrder = text == QLatin1String("1");
            break;
        case zfClass:
            RunBuf.Id_Categ = uint16_t(c.ClassId);
            break;
        case zfCardUse:
            RunBuf.ChipUse = uint8_t(std::clamp(StrToIntRound(text.trimmed()), 0, 9));
            break;
        case zfWildCard:
            RunBuf.WildCard = boundedNumber<uint8_t>(text);
            break;
        case zfSet2:
            RunBuf.StartReq2 = StrToIntRound(text.trimmed());
            break;
        case zfGroup:
            RunBuf.StartGroup = boundedNumber<uint8_t>(text);
            break;
        case zfSet:
            RunBuf.StartReq = c.SetValue;
            break;
        default:
            continue;
        }
        // The key names stage k with team 0 and leg 0, matching the individual run prepared above;
        // using the edited row's key would overwrite the current stage.
        writeRun(TCasy::MakeKey(k, 0, c.CompId, 0));
    }
}

// Called after the person is written, so the reload gives the stored club. If the club differs
// from the remembered one, the fees move from the old club to the new; the summary is shown in
// either case.
void TCompetitorRows::afterClubChange(TEditContext &c)
{
    if (!LoadCompetitor(c.CompId, false)) return;
    const int newClubId = PersonBuf.Id_Club;
    if (newClubId != c.OldClubId) {
        if (IsIndividualEntry(c.CompId)) {
            // An individual's entry fee and card fee both move. The card fee is the one computed
            // before the edit.
            const double entryFee = ZjistiVklad(c.CompId);
            TransferClubFees(newClubId, c.OldClubId, entryFee, c.CardFee);
        } else {
            // A relay member counts on its club through its team: only its card fees move.
            MoveRelayCardFees(c.CompId, c.OldClubId, newClubId);
        }
    }
    if (!ReadRecordById(rkClub, newClubId)) InitClubBuffer();
    ShowClubFeeSummary();
}

// Creates a competitor with the event's default entry type and returns the new row, or -1 for
// relay rows and when nothing was created. Club and class are copied from the last ones used if
// the configuration says so, otherwise they are 0.
int TCompetitorRows::AddRow()
{
    if (FTeamRows) return -1;
    const int clubId = TrknConfig.CopyClub ? LastClubId : 0;
    const int classId = TrknConfig.CopyClass ? LastClassId : 0;
    const int32_t id
        = AppendCompetitor(0, 0, clubId, classId, EventSettingsBuf.DefaultEntryType, QString());
    if (id <= 0) return -1;
    // Twenty z stand in for the sort text, as the competitor has no name or number yet; the key
    // behind them lets RowKey find the run as usual. Add returns an index from 0, so the row is
    // one more.
    const int index = FRows.Add(
        RowKeyText(QString(PrefixWidth, QLatin1Char('z')), TCasy::MakeKey(CurrentStage, 0, id, 0)));
    return index + 1;
}

// The competitor's id is read before the row goes, because the key is lost with the row text. A
// row whose run is missing is just taken off the list.
void TCompetitorRows::DeleteRow(int row)
{
    if (row < 1 || row > FRows.Count()) return;
    const int64_t key = RowKey(row);
    const bool found = seekRun(key);
    const int compId = RunBuf.Id_Comp;
    FRows.Delete(row - 1);
    if (found && compId > 0) DeleteCompetitor(compId);
}
