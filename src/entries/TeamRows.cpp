/*
 * Lists the relay teams of the current stage as rows of a sorted text list and turns each cell
 * edit into record writes at once. The list holds only a sort prefix and the team id, so showing
 * or editing a cell takes the id from the row and reads the team again into the shared buffer
 * TeamBuf. An edit writes the team first, then carries a new class, club or "not competing" mark
 * to its leg runs and members, and settles the fees last. Look-ups, dialogs and fee calls work on
 * the same store and buffers, so the team is located again after them before TeamBuf is used or
 * written.
 */
#include "entries/TeamRows.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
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
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/Teams.h"
#include "entries/CompetitorRows.h"

#include <QtCore/QHash>

#include <algorithm>

namespace {

// RowKey reads the id back from the last KeyWidth characters, so a prefix longer than this width
// does not harm the id, only the alignment that orders rows of equal prefix.
constexpr int PrefixWidth = 20;
constexpr int KeyWidth = 15;
// Run keys hold ten legs; a class never had more.
constexpr int MaxLegs = 10;

// The fixed properties of one grid column; Columns passes on the first three and ColWidth gives
// the last.
struct TTeamColumnDef
{
    TEditColKind Kind;
    int MaxLength;
    bool Editable;
    int Width;
};

// Indexed by TTeamColumn, so the order here must follow the enum. The first entry is column 0, the
// row number. The lengths 10 and 22 match the cuts SetCellText makes.
const TTeamColumnDef ColumnDefs[TeamColCount] = {
    {ekText, 0, false, 30},
    {ekText, 0, false, 30},
    {ekText, 10, true, 40},
    {ekText, 10, true, 60},
    {ekText, 22, true, 200},
    {ekCheckBox, 1, true, 45},
    {ekButton, 1, true, 60},
    {ekText, 0, false, 45},
    {ekText, 0, false, 45},
    {ekText, 0, false, 45},
};

QString rowText(const QString &prefix, int32_t id)
{
    // Id 42 becomes 13 spaces and "42"; right alignment makes ids order as numbers when the
    // prefixes are equal.
    return prefix.leftJustified(PrefixWidth) + QString::number(id).rightJustified(KeyWidth);
}

QString vacantName()
{
    return StartupOptions.Vacant.trimmed();
}

// The team into TeamBuf with its position, for a rewrite.
bool locateTeam(int32_t id)
{
    // Id 0, which RowKey gives for an unlisted row, is refused before the store is touched.
    return id > 0 && LocateRecord(rkTeam, id) && GetRecordById(rkTeam, id);
}

} // namespace

int32_t TeamIdOfRunKey(int64_t key)
{
    // The team id is the four digits above the lowest six: 20042003017 leaves 42003017 after the
    // remainder, and the division gives 42.
    return int32_t(key % 10000000000LL / 1000000);
}

int TeamLegCount(int classId)
{
    // A leg count of 0 or less becomes 1 and 12 becomes 10, so the leg loops run at least once and
    // stay within the run key.
    return std::clamp(ClassLegCountById(classId), 1, MaxLegs);
}

TTeamRows::TTeamRows(TCompetitorsWindowUi *window, TCompetitorGridUi *grid)
    : FWindow(window), FGrid(grid)
{
}

QString TTeamRows::Heading(int col)
{
    // Written out as pairs so that the language table carries them.
    switch (col) {
    case tcId:
        return LangText("ID Št.", "ID Te.");
    case tcClass:
        return LangText("Kateg.", "Class");
    case tcClub:
        return LangText("Oddíl", "Club");
    case tcName:
        return LangText("Název štafety", "Team name");
    case tcNoOrder:
        return LangText("Mimo s.", "Wi.order");
    case tcEntry:
        return LangText("Přih.", "Entry");
    case tcNoInClass:
        return LangText("Čís. v kat.", "No. in cl.");
    case tcTeamNo:
        return LangText("St.čís.", "St.No.");
    case tcVariant:
        return LangText("Varianta", "Variant");
    default:
        return QString();
    }
}

TEditColumns TTeamRows::Columns()
{
    TEditColumns columns;
    // Column 0 is left at its defaults, as it only shows the row number.
    for (int col = 1; col < TeamColCount; ++col) {
        columns.SetKind(col, ColumnDefs[col].Kind);
        columns.SetMaxLength(col, ColumnDefs[col].MaxLength);
        columns.SetEditable(col, ColumnDefs[col].Editable);
    }
    return columns;
}

int TTeamRows::ColWidth(int col)
{
    return col >= 0 && col < TeamColCount ? ColumnDefs[col].Width : 45;
}

// Works in two passes: the teams of the stage are copied out of the store, then filtered and given
// their prefix. The list is rebuilt from nothing, so row numbers held from before are no longer
// valid.
int TTeamRows::Fill(int32_t keepId)
{
    TBusyCursor busy;
    const TRowFilter filter = ReadRowFilter(FWindow);

    QHash<int, QPair<QString, int>> classes; // name and group by id
    // Each class is read once per fill. An id without a record is remembered too, with an empty
    // name and group -1.
    const auto classOf = [&classes](int id) {
        auto it = classes.find(id);
        if (it == classes.end()) {
            QPair<QString, int> info {QString(), -1};
            if (id > 0 && ReadRecordById(rkClass, id)) info = {ClassBuf.Name, ClassBuf.ClassGroup};
            it = classes.insert(id, info);
        }
        return *it;
    };

    // The teams first, then the look-ups: these move the store's positions.
    QList<TTeamRecord> teams;
    for (int32_t id = FirstRecord(rkTeam); id > 0 && !RecordsEof(rkTeam); id = NextRecord(rkTeam)) {
        ReadCurrentRecord(rkTeam);
        if (IsRecordDeleted(rkTeam) || TeamBuf.StageNo != CurrentStage) continue;
        teams.append(TeamBuf);
    }

    FRows.BeginUpdate();
    FRows.Clear();
    for (const TTeamRecord &team : teams) {
        if (filter.Kind == FilterClass && team.Id_Categ != filter.ClassId) continue;
        if (filter.Kind == FilterClassGroup && classOf(team.Id_Categ).second != filter.Group)
            continue;
        if (filter.Kind == FilterClub && team.Id_Club != filter.ClubId) continue;
        const int32_t id = team.Header.Id;
        QString prefix;
        // The prefix alone decides the order of the list; teams with the same class, club or name
        // then follow by id.
        switch (filter.Order) {
        case 1:
        case 6:
        case 7:
            prefix = classOf(team.Id_Categ).first;
            break;
        case 2:
            prefix = ClubShortNameById(team.Id_Club);
            break;
        case 3:
            prefix = team.TeamName.left(20);
            break;
        default:
            // Right-aligned so that 9 comes before 10, which plain text order would reverse.
            prefix = QString::number(id).rightJustified(KeyWidth);
            break;
        }
        FRows.Add(rowText(prefix, id));
    }
    FRows.EndUpdate();
    // Row 1 is returned even when the list is empty, so callers have to check Count before relying
    // on it.
    const int kept = keepId > 0 ? RowOfKey(keepId) : -1;
    return kept > 0 ? kept : 1;
}

// Rows count from 1 while the list counts from 0. The 0 for an unlisted row is no valid team id,
// and locateTeam turns it away.
int32_t TTeamRows::RowKey(int row) const
{
    if (row < 1 || row > FRows.Count()) return 0;
    return FRows[row - 1].right(KeyWidth).trimmed().toInt();
}

int TTeamRows::RowOfKey(int32_t id) const
{
    for (int row = 1; row <= FRows.Count(); ++row) {
        if (RowKey(row) == id) return row;
    }
    return -1;
}

QList<int64_t> TTeamRows::ListRowKeys() const
{
    QList<int64_t> keys;
    for (int row = 1; row <= FRows.Count(); ++row)
        keys.append(RowKey(row));
    return keys;
}

// Row 0 gives the headings and column 0 the row number, both without reading a record. Other cells
// read the team afresh and leave it in TeamBuf; a row without a team leaves that buffer blank.
QString TTeamRows::CellText(int col, int row)
{
    if (col < 0 || col >= TeamColCount || row < 0) return QString();
    if (row == 0) return Heading(col);
    if (col == 0) return QString::number(row);
    if (FRows.Count() == 0 || row > FRows.Count()) {
        InitTeamBuffer();
        return QString();
    }
    if (!locateTeam(RowKey(row))) {
        InitTeamBuffer();
        return QString();
    }
    // A copy, so that the name look-ups below cannot change the values being shown.
    const TTeamRecord team = TeamBuf;
    switch (col) {
    case tcId:
        return QString::number(team.Header.Id);
    case tcClass:
        return ClassNameById(team.Id_Categ);
    case tcClub:
        return ClubShortNameById(team.Id_Club);
    case tcName:
        return team.TeamName;
    case tcNoOrder:
        return team.NoOrder ? QStringLiteral("1") : QStringLiteral("0");
    case tcEntry: {
        QStringList types;
        FillEntryTypeList(types);
        // Fee types count from 1 and the list from 0; type 0 or one beyond the list shows an empty
        // cell.
        return team.FeeType >= 1 && team.FeeType <= types.size()
            ? types.at(team.FeeType - 1).left(10)
            : QString();
    }
    case tcNoInClass:
        return QString::number(team.NoInCateg);
    case tcTeamNo:
        return QString::number(team.TeamNo);
    case tcVariant: {
        const int32_t variant = GetTeamVariantNo(team);
        return variant == -1 ? QStringLiteral("-") : QString::number(variant);
    }
    default:
        return QString();
    }
}

// Takes the old fee, club, class and leg count before the change, since the later steps work out
// what to move from the difference. Returns 0 when the row, the column or the team cannot be
// edited.
unsigned TTeamRows::SetCellText(int col, int row, const QString &text)
{
    if (row < 1 || row > FRows.Count() || col < tcClass || col > tcEntry) return 0;
    const int32_t teamId = RowKey(row);
    if (!locateTeam(teamId)) return 0;
    // Read before the class or entry type changes; WriteTeamEntryFee needs the former amount at
    // the end.
    double oldFee = 0;
    if (col == tcClass || col == tcEntry) oldFee = GetTeamEntryFee(teamId);
    if (!locateTeam(teamId)) return 0;
    const int oldClub = TeamBuf.Id_Club;
    const int oldClass = TeamBuf.Id_Categ;
    const bool oldNoOrder = TeamBuf.NoOrder;
    // Counted while the old class is still in force; syncLegs compares it with the new count.
    const int oldLegs = TeamLegCount(oldClass);
    if (!locateTeam(teamId)) return 0;
    unsigned effect = 0;

    switch (col) {
    case tcClass: {
        const int32_t id = FindClassId(text.left(10));
        if (id > 0) {
            TeamBuf.Id_Categ = uint16_t(id);
        } else {
            // Text that names no class opens the selection. When the user cancels, the team keeps
            // its class, but the editor still needs a refresh because a dialog covered it.
            const bool picked = SelectClassDlg(LangText("Vyber kategorii", "Select class"));
            if (!locateTeam(teamId)) return 0;
            if (picked && SelClassId > 0) TeamBuf.Id_Categ = uint16_t(SelClassId);
            effect |= teRefreshEditor;
        }
        // AddRow creates the next team with this class, and with the club kept in LastClubId
        // below.
        LastClassId = TeamBuf.Id_Categ;
        break;
    }
    case tcClub:
        // A team bearing the vacant name stays in the vacant club whatever was typed.
        if (TeamBuf.TeamName.trimmed() == vacantName()) {
            TeamBuf.Id_Club = VacantClubId;
        } else {
            bool added = false;
            // The text may create a club; the window's club list is then loaded again to include
            // it.
            const int32_t id = ClubIdForText(text, added);
            if (!locateTeam(teamId)) return 0;
            if (id > 0) TeamBuf.Id_Club = uint16_t(id);
            if (added && FWindow) FWindow->LoadClubCombo();
            if (FindClubId(text.left(10)) <= 0) effect |= teRefreshEditor;
        }
        LastClubId = TeamBuf.Id_Club;
        break;
    case tcName:
        TeamBuf.TeamName = text.left(22);
        break;
    case tcNoOrder:
        TeamBuf.NoOrder = text == QLatin1String("1");
        break;
    case tcEntry: {
        QStringList types;
        FillEntryTypeList(types);
        // The choice counts from 1, and a result outside the list leaves the entry type as it was.
        const int chosen = popup(types, TeamBuf.FeeType);
        if (!locateTeam(teamId)) return 0;
        if (chosen >= 1 && chosen <= types.size()) TeamBuf.FeeType = uint16_t(chosen);
        break;
    }
    default:
        return 0;
    }
    WriteCurrentRecord(rkTeam);
    effect |= teRepaintRow;

    // A team without a name takes its club's name from the clubs file.
    if (col == tcClub && TeamBuf.TeamName.trimmed().isEmpty() && TeamBuf.Id_Club > 0
        && TeamBuf.Id_Club != VacantClubId) {
        // Kept aside because the steps below go through the club and team buffers in turn.
        const int clubId = TeamBuf.Id_Club;
        if (LocateRecord(rkClub, clubId) && GetRecordById(rkClub, clubId)
            && ImportClubsCsv(ClubBuf.ShortName, true)) {
            // The club is saved before its name, cut to the 22 characters of a team name, goes to
            // the team, which has to be located again for that.
            WriteCurrentRecord(rkClub);
            const QString name = ClubBuf.Name.left(22);
            if (locateTeam(teamId)) {
                TeamBuf.TeamName = name;
                WriteCurrentRecord(rkTeam);
            }
        }
    }

    if (!locateTeam(teamId)) return effect;
    const int newClub = TeamBuf.Id_Club;
    const int newClass = TeamBuf.Id_Categ;
    if (newClass != oldClass || newClub != oldClub || TeamBuf.NoOrder != oldNoOrder) {
        // syncLegs takes the new class, club and mark from TeamBuf, so the team must be freshly
        // located, as it is just above.
        effect |= syncLegs(teamId, newClass != oldClass, oldLegs);
        effect |= teRepaintLegs | teRowChanged;
    }

    if (col == tcClass || col == tcEntry) WriteTeamEntryFee(teamId, oldFee);
    if (newClub != oldClub) {
        // The fee is asked for after the class, entry type and legs are settled, so the new amount
        // moves between the clubs.
        TransferClubFees(newClub, oldClub, GetTeamEntryFee(teamId), 0);
        // A club that cannot be read leaves a blank buffer instead of the previous club's data.
        if (!ReadRecordById(rkClub, newClub)) InitClubBuffer();
        ShowClubFeeSummary();
    }
    if (col == tcClass) effect |= teRowChanged;
    return effect;
}

// Goes through the legs of the new class, updating runs that exist and creating those missing,
// then removes runs beyond the count. From 3 legs to 4, leg 4 gets a new member; from 4 to 3, the
// run of leg 4 is deleted. Expects the changed team in TeamBuf and copies what it needs first, as
// the calls below use the shared buffers.
unsigned TTeamRows::syncLegs(int32_t teamId, bool classChanged, int oldLegs)
{
    const int classId = TeamBuf.Id_Categ;
    const int clubId = TeamBuf.Id_Club;
    const bool noOrder = TeamBuf.NoOrder;
    const int legs = TeamLegCount(classId);
    for (int leg = 1; leg <= legs; ++leg) {
        if (FindTeamRun(CurrentStage, teamId, leg)) {
            RunBuf.Id_Categ = uint16_t(classId);
            RunBuf.NoOrder = noOrder;
            WriteCurrentRecord(rkRun);
            const int personId = RunBuf.Id_Comp;
            // A member already in the team's club needs no write and no move of card fees.
            if (!LoadCompetitor(personId, false) || PersonBuf.Id_Club == clubId) continue;
            const int oldClub = PersonBuf.Id_Club;
            PersonBuf.Id_Club = uint16_t(clubId);
            WriteCurrentRecord(rkPerson);
            MoveRelayCardFees(personId, oldClub, clubId);
            continue;
        }
        // The new member runs this leg of this stage only, as the team's other members do.
        if (!AppendRecord(rkPerson)) continue;
        // The id of the person just appended. If appending or reading fails, the leg is left
        // without a run and the next one is tried.
        const int32_t personId = GetBufferId(rkPerson);
        if (!GetRecordById(rkPerson, personId)) continue;
        PersonBuf.Id_Club = uint16_t(clubId);
        WriteCurrentRecord(rkPerson);
        // StoreRun is not given the "not competing" mark, so the new run is found again and
        // corrected when its mark differs.
        if (TCasy::StoreRun(CurrentStage, teamId, leg, personId, classId)
            && FindRun(CurrentStage, teamId, leg, personId) && RunBuf.NoOrder != noOrder) {
            RunBuf.NoOrder = noOrder;
            WriteCurrentRecord(rkRun);
        }
    }
    if (!classChanged || legs == oldLegs) return 0;
    // Runs on to MaxLegs and not just to the old count, so that runs left on higher legs go as
    // well.
    for (int leg = legs + 1; leg <= MaxLegs; ++leg) {
        // Repeated until the leg has no run, as several may be stored for it.
        while (FindTeamRun(CurrentStage, teamId, leg)) {
            const int personId = RunBuf.Id_Comp;
            // The fee has to be read while the run exists. The run is then found again, so that
            // the deletion hits this run and not wherever the fee look-up left the store.
            const double cardFee = GetCardFee(personId, teamId, leg);
            if (!FindTeamRun(CurrentStage, teamId, leg)) break;
            DeleteRecord(rkRun);
            // The rent of the leg's card leaves the member's club with the run.
            WriteCardFee(personId, teamId, leg, cardFee);
        }
    }
    return teRefillLegs | teBeep;
}

int TTeamRows::AddRow(TTeamLineSink *legs, bool oneLegDefault)
{
    const int32_t id = CreateRelayTeam(
        LastClubId, LastClassId, QString(), legs, PrefixWidth, KeyWidth, oneLegDefault);
    if (id <= 0) return -1;
    // The prefix of z characters puts the new row at the end until the next Fill gives it its real
    // place.
    return FRows.Add(rowText(QString(PrefixWidth, QLatin1Char('z')), id)) + 1;
}

void TTeamRows::DeleteRow(int row)
{
    if (row < 1 || row > FRows.Count()) return;
    // The id is read before the row goes, since afterwards the same number belongs to the next
    // row. The row disappears even if its record cannot be found.
    const int32_t id = RowKey(row);
    FRows.Delete(row - 1);
    if (locateTeam(id)) DeleteRecord(rkTeam);
}

void TTeamRows::RowChanged(int row)
{
    if (!locateTeam(RowKey(row))) return;
    if (!ReadRecordById(rkClub, TeamBuf.Id_Club)) InitClubBuffer();
    ShowClubFeeSummary();
}

int TTeamRows::popup(const QStringList &items, int current)
{
    // Without a grid the current value comes back, so the edit changes nothing.
    return FGrid ? FGrid->ShowListPopup(items, current) : current;
}
