#pragma once
// The person archive: a register of competitors kept in a text file outside the event (names,
// clubs and countries, national codes, e-cards, licences, rankings and, per stage, classes and
// start data). Competitors are looked up in it, imported from it, updated from it, exported to
// it, and it is brought up to date from the event.
//
// The functions here let archive errors (EInOutError, EArchiveDefinitionError) reach their
// caller; the program reaches them through ArchiveU.h, which shows them. Imports and updates
// write the event in one batch of its tables (the line loop's).

#include "archive/Archive.h"
#include "archive/ArchiveU.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <utility>

// The field names of person definitions, in the order the definition editor offers them; other
// names (EmptyField too) are carried as empty values.
QStringList PersonFieldCatalogue();

class PersonRecordConvertor : public ArchiveRecordConvertor
{
public:
    // With `currentStageOnly` only the current stage is read and written, else stages 1 to the
    // event's number of stages.
    PersonRecordConvertor(Archive &archive, bool currentStageOnly);

    void SetItems(const TItemList &items) override;
    TItemList GetItems() const override;
    bool ReadsField(const QString &name) const override;
    // A new competitor (or the event's only person while it has no name) with a run in every
    // stage; missing classes and clubs are created.
    bool AppendToEvent() override;
    // The competitor of the current stage's run with the line's e-card (DBSearchType 1), else
    // the person of the line's club with its national code (as the event holds it, cut to its
    // field); only then are missing classes and clubs created, and only what the line carries
    // is written. A second line that finds a competitor this update wrote already is passed
    // over (Refused): two lines of one key never write over each other. The flag has no
    // effect.
    bool UpdateEvent(bool overwrite) override;
    // The run in RunBuf with its person, club and, per stage of the range, class.
    void LoadFromEvent() override;

    // Mode bit 1: key by e-card, else by club short name and national code; bit 2: rented cards
    // have keys too.
    void BeginList(int mode) override;
    void EndList() override;
    void AddToList() override;
    int ListCount() const override;
    bool ListItemMatches(int index) const override;
    void ReplaceListItem(int index) override;
    void LoadListItem(int index) override;
    bool HasKey() const override;
    QString RecordKey() const override;
    QString UpdateKey(const TItemList &items) const override;
    void LoadLineAsEvent(const TItemList &items, bool codePage) override;

    TPersonArchiveRecord Record;
    // The definition has a field named "className1".
    bool HasStageClasses = false;
    bool CurrentStageOnly = false;
    int MatchMode = 0;
    bool IncludeRentedCards = false;
    // The lines whose national code is longer than the event's national code length, as
    // "name: code": their code is not taken, so it cannot run into the next column of a list.
    QStringList RefusedNationalCodes;

private:
    // What a line resolves to in the event, per stage of the range.
    struct Resolved
    {
        std::array<int32_t, 11> ClassId {};
        std::array<bool, 11> NoEntry {}; // the stage's class is the no-entry text
        std::array<bool, 11> HasClass {}; // the line names a class for the stage
        int32_t ClubId = 0;
    };
    QList<int> stageRange() const;
    // The class name a stage takes from the line.
    QString stageClassName(int stage) const;
    // Finds or creates the classes of the stages (of `onlyStage` alone when given, of none for
    // `NoStageClasses`) and the club.
    static constexpr int NoStageClasses = -1;
    Resolved resolve(int onlyStage = 0);
    // The existing club of the line: by its short name, by its name only when it has no short
    // name; 0 when the line names no club, -1 when the event lacks the one it names.
    int32_t existingClub() const;
    // The first person in record order with that club and national code, as NatCodeExistsInClub
    // finds it; 0 for none. The persons are indexed at the first call: an update changes
    // neither the club nor the code of the person it finds.
    int32_t personOfNationalCode(int32_t club, const QString &code);
    // The person's run of the stage into RunBuf: its own, else, for a relay member, which has
    // none, its first leg in key order. The stage's legs are indexed at the first need.
    bool runOfPerson(int stage, int32_t personId);
    // Into PersonBuf and RunBuf; `update` writes only what the line carries.
    void writeIntoPerson(const Resolved &resolved, bool update);
    void writeIntoRun(const Resolved &resolved, int stage, bool update) const;
    QString countryName(const QString &code);

    QList<TPersonArchiveRecord> FList;
    std::array<bool, 11> FStageField {}; // the definition has "className<N>"
    bool FHasRentedField = false;
    bool FAppended = false;
    QHash<QString, QString> FCountryNames;
    QHash<std::pair<int32_t, QString>, int32_t> FNationalCodes;
    bool FNationalCodesIndexed = false;
    QHash<int32_t, int32_t> FRelayLegs; // person id -> run id
    QSet<int32_t> FUpdatedPersons; // by this update: a second line of the key is passed over
    bool FRelayLegsIndexed = false;
};

class PersonArchive : public Archive
{
public:
    // The definition of the format among the person definitions; runs are its records (13).
    PersonArchive(const QString &fileName, const QString &formatName, bool currentStageOnly);
    PersonArchive(
        const QString &fileName, std::unique_ptr<DataProvider> provider, bool currentStageOnly);

    PersonRecordConvertor &Persons() const;
};

// Both settings (PersonArchiveFile, PersonArchiveFormat) set, and the archive file and its
// definition file exist.
bool PersonArchiveSelected();
// The settings' archive, current stage only; see FindPersonInArchiveEx (ArchiveU.h). The file's
// lines, the definition and an index of each pair of field names asked for are kept while the
// sizes and modification times of both files stay as they were.
bool FindPersonInPersonArchive(const QString &fieldName1, const QString &fieldName2,
    const QString &value1, const QString &value2, TPersonArchiveRecord &found);
// Forgets the look-ups' copy of the archive.
void ResetPersonArchiveCache();

// Whether a line's national code (blanks around it dropped) is taken: no longer than the event's
// national code length, judged as the person record holds it (cut to its ten characters), so
// that it never runs into the next column of a list.
bool NationalCodeFits(const QString &code);
// The box that names the lines ("name: code") whose national code was not taken, and where the
// length is set; none when there are none.
void ReportRefusedNationalCodes(const QStringList &lines);

// The settings' format, all stages. The number of competitors added or found.
// `counts` (when given) gets what was done. An import whose definition names no name field
// is refused (EArchiveDefinitionError) before the file is read.
int ImportPersonsFromPersonArchive(const QString &fileName, TArchiveCounts *counts = nullptr);
int UpdatePersonsFromPersonArchive(const QString &fileName, TArchiveCounts *counts = nullptr);
// The settings' format, current stage only, one line per run key that still exists.
void ExportPersonsToPersonArchive(const QString &fileName, const QList<int64_t> &runKeys);
// The archive viewer on the file (a relative name lies in the import folder) with the
// definition; its copy button hands the selected row, read as a person of the current stage, to
// `copy`. Errors of the definition are shown, not thrown.
void ViewPersonArchive(const QString &fileName, const QString &definitionFileName,
    const std::function<void(const TPersonArchiveRecord &)> &copy);
// The merge of the archive file with the event's competitors, all stages.
void MergePersonArchive(const QString &fileName, int mode, TArchiveCounts *counts = nullptr);
