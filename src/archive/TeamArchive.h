#pragma once
// The team archive: relay teams carried between the event and a text file, one line per team
// with its name, start number, forking variant, class, club and country and up to ten members
// (name, e-card, club, national code, licence; member n runs leg n). Teams are imported as new
// teams and exported; there is no update, look-up or merge.
//
// The functions here let archive errors (EInOutError, EArchiveDefinitionError) reach their
// caller; the program reaches them through ArchiveU.h, which shows them.

#include "archive/Archive.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

// The field names of team definitions, in the order the definition editor offers them: the
// team's fields, then the five member fields for each member 1 to 10.
QStringList TeamFieldCatalogue();

// A relay team as the team archive holds it; member arrays are indexed by member number 1..10
// (entry 0 unused).
struct TTeamArchiveRecord
{
    static constexpr int MaxMembers = 10;

    QString TeamName;
    QString BibNumber;
    int64_t Variant = 0;
    QString ClassName;
    QString ClubShort;
    QString ClubName;
    QString CountryShort;
    QString CountryName;
    std::array<QString, MaxMembers + 1> MemberFullNames;
    std::array<int32_t, MaxMembers + 1> MemberECards {}; // 0 none
    std::array<QString, MaxMembers + 1> MemberClubShorts;
    std::array<QString, MaxMembers + 1> MemberNationalCodes;
    std::array<QString, MaxMembers + 1> MemberLicences;
};

class TeamRecordConvertor : public ArchiveRecordConvertor
{
public:
    using ArchiveRecordConvertor::ArchiveRecordConvertor;

    // The record is made anew from the line; "variant" and the members' "licence" are not
    // read; an empty team name takes the club short name.
    void SetItems(const TItemList &items) override;
    TItemList GetItems() const override;
    bool ReadsField(const QString &name) const override;
    // A new relay team (or the event's only team while it has no name) of the line's class and
    // club with a member per leg; missing classes and clubs are created, a member's club named
    // by its short name until a team line of that club names it. A line without a class is
    // refused (Refused, RefusalReason); the number of legs of a class without them is asked
    // once per import.
    bool AppendToEvent() override;
    // The team in TeamBuf with the members of its legs in the current stage.
    void LoadFromEvent() override;

    TTeamArchiveRecord Record;
    // The members whose national code is longer than the event's national code length, as
    // "name: code": their code is not taken, as a person import takes none such.
    QStringList RefusedNationalCodes;

private:
    // The club of the short name, appended from the record's club fields when the event lacks
    // it (an empty short name becomes the new club's id); a member's club from its short name
    // alone, as the line's club fields are the team's.
    int32_t resolveClub(QString &shortName, bool member) const;

    int FTeamCount = -1; // live teams, counted at the first line
    QHash<int, int> FAskedLegs; // class id -> the number of legs the user gave
};

// Entered teams (17) are its records.
class TeamArchive : public Archive
{
public:
    // The definition of the format among the team definitions.
    TeamArchive(const QString &fileName, const QString &formatName);
};

// The settings' format (TeamArchiveFormat). The number of teams added. A box names the members
// whose national code was not taken.
int ImportTeamsFromTeamArchive(const QString &fileName, TArchiveCounts *counts = nullptr);
// One line per team id that still exists, in the order given.
void ExportTeamsToTeamArchive(const QString &fileName, const QList<int32_t> &teamIds);
