/*
 * Turns the lines of a team archive into relay teams of the event, and teams back into lines. On
 * import SetItems fills Record from a line's named values; AppendToEvent then finds or makes the
 * class, club and team and writes the members into the persons and runs of its legs. On export
 * LoadFromEvent fills Record from the team in TeamBuf and GetItems lays it out by the definition's
 * fields. The record calls work through shared buffers (TeamBuf, RunBuf, PersonBuf, ClubBuf,
 * ClassBuf), so a value needed after another read is copied out first.
 */
#include "archive/TeamArchive.h"

#include "archive/ArchiveU.h"
#include "archive/ClubArchive.h"
#include "archive/PersonArchive.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"
#include "data/Teams.h"

#include <memory>

namespace {

// These names must match the ones teamText compares, except "variant", which GetItems handles by
// itself because it is a number.
constexpr const char16_t *teamFields[] = {u"teamName", u"bibNumber", u"variant", u"className",
    u"clubShort", u"clubName", u"countryShort", u"countryName"};
// Bases only: TeamFieldCatalogue appends the member number, so "fullName" becomes "fullName1" to
// "fullName10".
constexpr const char16_t *memberFields[]
    = {u"fullName", u"eCard", u"clubShort", u"nationalCode", u"licence"};

// A field name split into its base and member number: one or two trailing digits are the
// number, none is 0 (a field of the team).
struct FieldName
{
    // A view into the string given to splitName, which must outlive this value.
    QStringView base;
    int member = 0;
};

// "eCard10" gives "eCard" and 10, "teamName" gives "teamName" and 0. At most two digits are split
// off, so "eCard123" gives "eCard1" and 23, a number validMember turns down.
FieldName splitName(const QString &name)
{
    const qsizetype size = name.size();
    qsizetype digits = 0;
    while (digits < 2 && digits < size && name.at(size - 1 - digits).isDigit())
        ++digits;
    const QStringView view(name);
    if (digits == 0) return {view, 0};
    return {view.left(size - digits), view.right(digits).toInt()};
}

bool validMember(int member)
{
    return member >= 1 && member <= TTeamArchiveRecord::MaxMembers;
}

// Null for a base that is no text of the team, "variant" among them. SetItems, GetItems and
// ReadsField all go through this one table.
QString *teamText(TTeamArchiveRecord &r, QStringView base)
{
    if (base == u"teamName") return &r.TeamName;
    if (base == u"bibNumber") return &r.BibNumber;
    if (base == u"className") return &r.ClassName;
    if (base == u"clubShort") return &r.ClubShort;
    if (base == u"clubName") return &r.ClubName;
    if (base == u"countryShort") return &r.CountryShort;
    if (base == u"countryName") return &r.CountryName;
    return nullptr;
}

// The cast only lets both overloads share the table; nothing is written through the result, which
// is const again.
const QString *teamText(const TTeamArchiveRecord &r, QStringView base)
{
    return teamText(const_cast<TTeamArchiveRecord &>(r), base);
}

// The member's text fields that the archive reads ("licence" is only written).
QString *memberText(TTeamArchiveRecord &r, QStringView base, int member)
{
    const size_t m = size_t(member);
    if (base == u"fullName") return &r.MemberFullNames[m];
    if (base == u"clubShort") return &r.MemberClubShorts[m];
    if (base == u"nationalCode") return &r.MemberNationalCodes[m];
    return nullptr;
}

// "  4 025 " is card 4025; what is no whole number then is no card.
int32_t cardOfText(const QString &text)
{
    // Empty text, letters and numbers too large for an int leave ok false, and zero or less is
    // turned down below; each ends as 0, the mark for no card.
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const int32_t card = digits.toInt(&ok);
    return ok && card > 0 ? card : 0;
}

} // namespace

// Eight team names and five for each of ten members make 58, from "teamName" to "licence10".
QStringList TeamFieldCatalogue()
{
    QStringList names;
    for (const char16_t *name : teamFields)
        names << QString::fromUtf16(name);
    for (int member = 1; member <= TTeamArchiveRecord::MaxMembers; ++member)
        for (const char16_t *name : memberFields)
            names << QString::fromUtf16(name) + QString::number(member);
    return names;
}

// ---- TeamRecordConvertor

void TeamRecordConvertor::SetItems(const TItemList &items)
{
    // A line is a whole team: nothing of the previous line's team may stay (its club made from
    // an empty short name would name the next team).
    Record = TTeamArchiveRecord();
    // If a name occurs twice among the items, the later value stands.
    for (const ItemRecord &item : items) {
        const FieldName f = splitName(item.Name);
        if (f.member == 0) {
            if (QString *field = teamText(Record, f.base)) *field = item.Value;
            continue;
        }
        // A number above ten would index past the member arrays, so the item is dropped.
        if (!validMember(f.member)) continue;
        if (f.base == u"eCard")
            Record.MemberECards[size_t(f.member)] = cardOfText(item.Value);
        else if (QString *field = memberText(Record, f.base, f.member))
            *field = item.Value;
    }
    // Waits until all items are read, because the club may stand after the team name in the line.
    if (Record.TeamName.isEmpty()) Record.TeamName = Record.ClubShort;
}

// Gives one item per field of the definition, in its order. An unknown name still yields an empty
// value, so the fields after it keep their places.
TItemList TeamRecordConvertor::GetItems() const
{
    TItemList items;
    for (const TArchiveField &field : FArchive.Definition().Fields) {
        const FieldName f = splitName(field.Name);
        QString value;
        if (f.member == 0) {
            if (const QString *text = teamText(Record, f.base))
                value = *text;
            else if (f.base == u"variant")
                value = QString::number(Record.Variant);
        } else if (validMember(f.member)) {
            const size_t m = size_t(f.member);
            if (f.base == u"fullName")
                value = Record.MemberFullNames[m];
            else if (f.base == u"eCard")
                value = Record.MemberECards[m] > 0 ? QString::number(Record.MemberECards[m])
                                                   : QString();
            else if (f.base == u"clubShort")
                value = Record.MemberClubShorts[m];
            else if (f.base == u"nationalCode")
                value = Record.MemberNationalCodes[m];
            else if (f.base == u"licence")
                value = Record.MemberLicences[m];
        }
        items.append({field.Name, value});
    }
    return items;
}

// Must agree with SetItems: true for just the names whose values SetItems stores.
bool TeamRecordConvertor::ReadsField(const QString &name) const
{
    const FieldName f = splitName(name);
    if (f.member == 0) return f.base != u"variant" && teamText(Record, f.base) != nullptr;
    return validMember(f.member)
        && (f.base == u"fullName" || f.base == u"eCard" || f.base == u"clubShort"
            || f.base == u"nationalCode");
}

// A member's line never renames a club, because Record.ClubName belongs to the team's club. With
// an empty short name and a new club of id 57, shortName comes back as "57"; an id of 0 or less
// from the append is handed on as failure.
int32_t TeamRecordConvertor::resolveClub(QString &shortName, bool member) const
{
    const int32_t id = FindArchiveClubByShortName(shortName);
    if (id > 0) {
        // A club a member line made carries its short name as its name: the club's own team
        // line names it.
        const QString name = Record.ClubName.trimmed();
        // The order of the tests matters: ClubBuf holds this club only once GetRecordById has
        // succeeded.
        if (!member && !name.isEmpty() && GetRecordById(rkClub, id)
            && ClubBuf.Name.trimmed() == ClubBuf.ShortName.trimmed()) {
            ClubBuf.Name = name.left(ArchiveClubNameLength);
            WriteRecord(rkClub);
        }
        return id;
    }
    const int32_t added = member
        ? AppendArchiveClub(shortName, QString(), QString(), QString())
        : AppendArchiveClub(shortName, Record.ClubName, Record.CountryShort, Record.CountryName);
    if (added > 0 && shortName.isEmpty()) shortName = QString::number(added);
    return added;
}

namespace {

// A class without a course has one leg of its own, yet its teams were made with the number of
// legs asked for then: the team's runs beyond the class's legs are members too. A team without
// a class (no legs, -1) has the members of the legs it runs.
int memberCount(int classLegs, int32_t teamId, int stage)
{
    // Counts on from the class's legs, capped at ten, up to the first leg without a run: 1 class
    // leg and runs for legs 1 to 4 give 4. The probing changes RunBuf, so callers look up each
    // leg's run again.
    int legs = qBound(0, classLegs, int(TTeamArchiveRecord::MaxMembers));
    while (legs < TTeamArchiveRecord::MaxMembers && FindTeamRun(stage, teamId, legs + 1))
        ++legs;
    return legs;
}

} // namespace

bool TeamRecordConvertor::AppendToEvent()
{
    // Without a class the team would land in the event's first class with its legs.
    if (Record.ClassName.trimmed().isEmpty()) {
        Refused = true;
        RefusalReason = QStringLiteral("a team line needs a class");
        return false;
    }
    const int32_t classId = ArchiveClassId(Record.ClassName.trimmed());
    if (classId <= 0) return false;
    // resolveClub may fill in an empty short name; putting the result back lets the member loop
    // compare with the name the club ended up with.
    QString clubShort = Record.ClubShort.trimmed();
    const int32_t clubId = resolveClub(clubShort, false);
    Record.ClubShort = clubShort;

    // Listed only at the first line that gets this far. Later lines see an empty list, so a
    // nameless team is taken over once at most.
    const QList<int32_t> teams
        = FTeamCount < 0 ? LiveRecordIds(rkTeam, [] { return true; }) : QList<int32_t>();
    if (FTeamCount < 0) FTeamCount = int(teams.size());
    // The event's only team, while it has no name, takes the line; not one of another class,
    // which would keep its legs and drop the members beyond them.
    int32_t teamId = -1;
    if (teams.size() == 1 && ReadRecordById(rkTeam, teams.first())
        && TeamBuf.TeamName.trimmed().isEmpty()
        && (TeamBuf.Id_Categ == 0 || classId == 0 || TeamBuf.Id_Categ == classId)) {
        teamId = teams.first();
        // The increment below counts this team again: 1 drops to 0, a default name gets number 1,
        // and the count returns to 1.
        --FTeamCount;
    }

    // Still empty when the line has neither team name nor club short name, or only blanks for a
    // name. With 4 teams counted the new one is then numbered 5.
    QString name = Record.TeamName.trimmed();
    if (name.isEmpty())
        name = LangText("Štafeta", "Team") + QLatin1Char(' ') + QString::number(FTeamCount + 1);
    if (teamId > 0) {
        // Each WriteRecord here follows a GetRecordById of the same record; ReadRecordById serves
        // where nothing is written back.
        if (!GetRecordById(rkTeam, teamId)) return false;
        TeamBuf.TeamName = name.left(22);
        WriteRecord(rkTeam);
    } else {
        teamId = CreateRelayTeam(clubId, classId, name, nullptr, 0, 0, false, &FAskedLegs);
        if (teamId <= 0) return false;
    }
    ++FTeamCount;

    const int stage = CurrentStage;
    // TeamBuf must hold this team here, whichever branch it came through, as its class decides the
    // number of legs.
    const int legs = memberCount(ClassLegCountById(TeamBuf.Id_Categ), teamId, stage);
    for (int leg = 1; leg <= legs; ++leg) {
        const size_t m = size_t(leg);
        // A member with no club of its own, or with the team's short name, stays in the team's
        // club.
        int32_t memberClub = clubId;
        QString memberShort = Record.MemberClubShorts[m].trimmed();
        if (!memberShort.isEmpty() && memberShort != Record.ClubShort)
            memberClub = resolveClub(memberShort, true);
        if (!FindTeamRun(stage, teamId, leg)) continue;
        // Both ids are kept now, because the run is read again by its id after the person has been
        // written.
        const int32_t runId = RunBuf.Header.Id;
        const int32_t personId = RunBuf.Id_Comp;
        if (GetRecordById(rkPerson, personId)) {
            if (memberClub > 0) PersonBuf.Id_Club = uint16_t(memberClub);
            const QString fullName = Record.MemberFullNames[m].trimmed();
            if (!fullName.isEmpty()) PersonBuf.Name = fullName.left(40);
            const QString code = Record.MemberNationalCodes[m].trimmed();
            // A code that does not fit leaves the person's present code alone and is noted under
            // the name just set.
            if (!NationalCodeFits(code))
                RefusedNationalCodes.append(PersonBuf.Name.trimmed() + QStringLiteral(": ") + code);
            else if (!code.isEmpty())
                PersonBuf.NatCode = code.left(10);
            WriteRecord(rkPerson);
        }
        // A line without a card for this member leaves the run's card as it is.
        if (Record.MemberECards[m] > 0 && GetRecordById(rkRun, runId)) {
            RunBuf.ChipNo = Record.MemberECards[m];
            WriteRecord(rkRun);
        }
    }
    return true;
}

void TeamRecordConvertor::LoadFromEvent()
{
    Record = TTeamArchiveRecord();
    // A copy, so that the look-ups below cannot change the team under this method.
    const TTeamRecord team = TeamBuf;
    const int stage = CurrentStage;
    // The class of the first leg's run in this stage goes before the team's own, which serves only
    // when leg 1 has no run.
    const int32_t classId = FindTeamRun(stage, team.Header.Id, 1) ? RunBuf.Id_Categ : team.Id_Categ;
    TClassRecord cls;
    // If no class can be read, cls stays as initialised, and the tests of its id below leave class
    // name and start number empty.
    InitClassBuffer(cls);
    if (classId > 0 && ReadRecordById(rkClass, classId)) cls = ClassBuf;

    Record.TeamName = team.TeamName;
    Record.ClassName = cls.Header.Id > 0 ? cls.Name : QString();
    if (team.Id_Club > 0 && ReadRecordById(rkClub, team.Id_Club)) {
        Record.ClubShort = ClubBuf.ShortName;
        Record.ClubName = ClubBuf.Name;
        Record.CountryShort = ClubBuf.Country;
        Record.CountryName = CountryShortToName(ClubBuf.Country.trimmed());
    }
    const std::unique_ptr<TTeam> variant(
        TTeam::CreateFind(TeamKey(stage, classId, team.NoInCateg)));
    if (variant->Found && cls.Header.Id > 0) {
        // Team numbers count from 1: with a first start number of 101, team 3 gets 103.
        Record.BibNumber = QString::number(int(cls.FirstStartNo[stage]) + variant->Rec.TeamNo - 1);
        Record.Variant = variant->Rec.VariantNo;
    }

    const int legs = memberCount(ClassRecordLegCount(cls, stage), team.Header.Id, stage);
    for (int leg = 1; leg <= legs; ++leg) {
        // A leg without a run leaves its member empty, and later members keep their own numbers.
        if (!FindTeamRun(stage, team.Header.Id, leg)) continue;
        const size_t m = size_t(leg);
        // Taken before the person is looked up, so a run without a person still exports its card.
        Record.MemberECards[m] = RunBuf.ChipNo;
        if (RunBuf.Id_Comp <= 0 || !ReadRecordById(rkPerson, RunBuf.Id_Comp)) continue;
        Record.MemberFullNames[m] = PersonBuf.Name;
        Record.MemberNationalCodes[m] = PersonBuf.NatCode;
        Record.MemberLicences[m] = LicNumberToLetter(PersonBuf.Lic);
        if (PersonBuf.Id_Club > 0 && ReadRecordById(rkClub, PersonBuf.Id_Club))
            Record.MemberClubShorts[m] = ClubBuf.ShortName;
    }
}

// ---- TeamArchive

TeamArchive::TeamArchive(const QString &fileName, const QString &formatName)
    : Archive(fileName, FormatDefinitionFile(formatName, atTeam), rkTeam)
{
    Convertor = std::make_unique<TeamRecordConvertor>(*this);
}

// The counts are copied before the box opens; an error thrown by the import skips both.
int ImportTeamsFromTeamArchive(const QString &fileName, TArchiveCounts *counts)
{
    TeamArchive archive(ArchiveDataFileName(fileName), TrknConfig.TeamArchiveFormat);
    const int imported = archive.ImportToEvent();
    if (counts) *counts = archive.Counts;
    ReportRefusedNationalCodes(
        static_cast<const TeamRecordConvertor &>(*archive.Convertor).RefusedNationalCodes);
    return imported;
}

void ExportTeamsToTeamArchive(const QString &fileName, const QList<int32_t> &teamIds)
{
    TeamArchive archive(ArchiveTargetFileName(fileName), TrknConfig.TeamArchiveFormat);
    QList<int64_t> keys;
    keys.reserve(teamIds.size());
    for (int32_t id : teamIds)
        keys.append(id);
    archive.ExportRecords(keys);
}
