#pragma once
// The club archive, a register of clubs kept in a text file outside the event (short name,
// name, contact person, postal address, e-mail, country), and the country list, a small archive
// that translates between country codes and names.
//
// The functions here let archive errors (EInOutError, EArchiveDefinitionError) reach their
// caller; the program reaches them through ArchiveU.h, which shows them.

#include "archive/Archive.h"
#include "archive/ArchiveU.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The field names of club definitions, in the order the definition editor offers them; other
// names (EmptyField too) are carried as empty values.
QStringList ClubFieldCatalogue();

class ClubRecordConvertor : public ArchiveRecordConvertor
{
public:
    using ArchiveRecordConvertor::ArchiveRecordConvertor;

    void SetItems(const TItemList &items) override;
    TItemList GetItems() const override;
    bool ReadsField(const QString &name) const override;
    // The record goes into the event's only club when that has no name, else into a new club
    // (never with the archive's short name).
    bool AppendToEvent() override;
    // The club of the short name gets the record's values, each where it is empty (or always,
    // with `overwrite`); its short name is never written.
    bool UpdateEvent(bool overwrite) override;
    // The club current in ClubBuf, read again by its id.
    void LoadFromEvent() override;

    // The key is the short name, compared exactly; the mode is not used.
    void BeginList(int mode) override;
    void EndList() override;
    void AddToList() override;
    int ListCount() const override;
    bool ListItemMatches(int index) const override;
    void ReplaceListItem(int index) override;
    void LoadListItem(int index) override;
    bool HasKey() const override;
    QString RecordKey() const override;
    // The fields cut as the club record holds them.
    void LoadLineAsEvent(const TItemList &items, bool codePage) override;

    TClubArchiveRecord Record;

private:
    // Writes the record into ClubBuf, cut to the club's field lengths.
    void writeIntoClub(bool overwrite) const;

    QList<TClubArchiveRecord> FList;
};

// A club archive mirrors the event's clubs: its merge walks them (rkClub).
class clubArchive : public Archive
{
public:
    // The definition of the format among the club definitions.
    clubArchive(const QString &fileName, const QString &formatName);
    clubArchive(const QString &fileName, std::unique_ptr<DataProvider> provider);
};

// The archive file of a setting or a chosen name: a relative name lies in the import folder;
// the letter case of the file name does not matter.
QString ArchiveDataFileName(const QString &name);
// A file an export writes, named as chosen: a file whose name differs only in letter case is
// another file and stays as it is.
QString ArchiveTargetFileName(const QString &name);

// See CheckClubArchive (ArchiveU.h): fills empty settings with the defaults ("CLUBS.CSV" in the
// import folder, format "clubs_csv"); when the file or its definition is missing and `ask` is
// set, offers to choose the file and opens the options on their import page.
bool ClubArchiveReady(bool ask);
// The first club whose field has the value; the settings' archive, which must be ready.
bool FindClubInClubArchive(
    const QString &fieldName, const QString &value, TClubArchiveRecord &found);
// The event's clubs that have a line with their short name get their empty fields filled; the
// number of such clubs.
int UpdateClubsFromClubArchive(const QString &fileName);
// The merge of the archive file with the event's clubs (the settings' format).
void MergeClubArchive(const QString &fileName, int mode, TArchiveCounts *counts = nullptr);

// The lengths the event's club holds its short name (its key) and its name to.
constexpr int ArchiveClubShortLength = 10;
constexpr int ArchiveClubNameLength = 40;

// A club that an archive line names and the event lacks, appended: short name (10), name (40;
// the short name when empty), country (the first three characters of the code, else the code
// of the country name in the country list, else the default country). A club without a short
// name gets its id as short name, so it can be found again. Its id; 0 when none was added.
int32_t AppendArchiveClub(const QString &shortName, const QString &name,
    const QString &countryShort, const QString &countryName);
// The event's club of a short name or name from an archive line, cut as AppendArchiveClub cuts
// it, so the club made from one line is found by the next; -1 for none or an empty name.
int32_t FindArchiveClubByShortName(const QString &shortName);
int32_t FindArchiveClubByName(const QString &name);

// The country list ("countries.csv" in the import folder, definition "countries"): the value of
// the result field in the first line whose search field equals the value exactly. Without the
// list or its definition the result is emptied and the answer is false, without a message.
bool LookupCountryArchive(const QString &searchField, const QString &searchValue,
    const QString &resultField, QString &result);
// Empty when not found.
QString CountryNameToShort(const QString &name);
QString CountryShortToName(const QString &code);
