/*
 * Carries out the larger commands on entries: adding a place to a class, storing a read card,
 * numbering a class, and filling or importing entries from the person archive. Records pass
 * through the shared RunBuf, PersonBuf and ClassBuf, so a record is sought again after calls that
 * may have used its buffer. A change of club, class or card loan is followed by a fee booking for
 * individual entries. Archive functions, reports and the card station are reached through
 * replaceable function objects, which are tested before use as they may be empty.
 */
#include "entries/EZavodni.h"

#include "archive/ArchiveU.h"
#include "archive/PersonArchive.h"
#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TableBatch.h"
#include "data/Times.h"

#include <algorithm>

namespace {

// A static inside the function is built on first use, so a factory can be set even while other
// globals are still being initialised.
TCardStationFactory &stationFactory()
{
    static TCardStationFactory factory;
    return factory;
}

int stageCount()
{
    return std::clamp(int(EventSettingsBuf.StageCount), 1, MaxStages);
}

// Entry type "in place".
constexpr int FeeInPlace = 4;

} // namespace

void SetCardStationFactory(TCardStationFactory factory)
{
    stationFactory() = std::move(factory);
}

// Gives nullptr as long as no factory is set, so the caller has to test the result.
std::unique_ptr<TCardStation> CreateCardStation()
{
    return stationFactory() ? stationFactory()() : nullptr;
}

// Adds a competitor without a name to the class and extends the start list by one interval in each
// stage. With a last start of 30:00 and an interval of 2:00 the place starts at 32:00, which
// becomes the new last start; at the beginning the interval is subtracted from the first start
// instead. Returns -1 when nothing was added. If the class cannot be found again afterwards, the
// id is still returned but no start times are set.
int32_t AddNewPlace(int32_t classId, bool atBeginning)
{
    if (classId <= 0 || !ReadRecordById(rkClass, classId)) return -1;
    const int32_t id = AppendCompetitor(0, 0, 0, classId, FeeInPlace, QString());
    if (id <= 0) return -1;
    if (!GotoRecord(rkClass, classId)) return id;
    ReadCurrentRecord(rkClass);
    // Collects the new first and last starts through the loop, independent of what happens to
    // ClassBuf meanwhile.
    TClassRecord cls = ClassBuf;
    const int stages = stageCount();
    for (int stage = 1; stage <= stages; ++stage) {
        const TMinSec start = atBeginning
            ? SubMinSec(cls.FirstStart[stage], cls.StartInterval[stage])
            : AddMinSec(cls.LastStart[stage], cls.StartInterval[stage]);
        // A stage without a run for the new competitor is passed over, yet its class limit still
        // moves.
        if (FindRun(stage, 0, 0, id)) {
            RunBuf.StartTime = MinSecToPacked(start);
            WriteCurrentRecord(rkRun);
        }
        if (atBeginning)
            cls.FirstStart[stage] = start;
        else
            cls.LastStart[stage] = start;
    }
    // The class is read afresh and only the two start limits are replaced, so its other fields are
    // written back as they are stored now.
    if (GotoRecord(rkClass, classId)) {
        ReadCurrentRecord(rkClass);
        for (int stage = 1; stage <= stages; ++stage) {
            ClassBuf.FirstStart[stage] = cls.FirstStart[stage];
            ClassBuf.LastStart[stage] = cls.LastStart[stage];
        }
        WriteCurrentRecord(rkClass);
    }
    return id;
}

// The result tells whether the person was filled from the archive, not whether the card was
// stored. The archive is asked only for an unnamed or vacant place and only with DBSearchType 1,
// so a named competitor keeps the personal data.
bool StoreReadCard(int32_t competitorId, int32_t cardNo)
{
    if (cardNo <= 0 || !LoadCompetitor(competitorId, false)) return false;
    bool fromArchive = false;
    const QString name = PersonBuf.Name.trimmed();
    if ((name.isEmpty() || name == StartupOptions.Vacant.trimmed()) && TrknConfig.DBSearchType == 1) {
        TPersonArchiveRecord found;
        // The search may have used PersonBuf, so the competitor is loaded again before the found
        // data is copied in.
        if (FindPersonInArchive(QStringLiteral("eCard"), QString::number(cardNo), found)
            && LoadCompetitor(competitorId, false)) {
            const int oldClub = PersonBuf.Id_Club;
            PersonBuf.Name = found.FullName.trimmed().left(40);
            if (!found.Licence.trimmed().isEmpty())
                PersonBuf.Lic = LicLetterToNumber(found.Licence.trimmed());
            PersonBuf.NatCode = found.NationalCode.left(10);
            const QString club = found.ClubShortName.trimmed();
            const int32_t clubId = club.isEmpty() ? -1 : FindClubId(club);
            // An archive club that the event does not have leaves the person's present club.
            if (clubId > 0) PersonBuf.Id_Club = uint16_t(clubId);
            const int newClub = PersonBuf.Id_Club;
            WriteCurrentRecord(rkPerson);
            // The entry moves with the person to the archive's club.
            if (newClub != oldClub && IsIndividualEntry(competitorId))
                TransferClubFees(newClub, oldClub, ZjistiVklad(competitorId),
                    GetCardFee(competitorId, 0, 0));
            fromArchive = true;
        }
    }
    const bool rental = IsRentalCard(cardNo);
    const int stages = stageCount();
    for (int stage = 1; stage <= stages; ++stage) {
        // Stages without a run are skipped; none is created for the card.
        if (!ReadDataBackCasEtaZav(stage, competitorId)) continue;
        int use = 0;
        if (RunBuf.ChipNo != cardNo && !ConfirmCardUse(stage, cardNo, use)) continue;
        if (RunBuf.ChipNo == cardNo) use = RunBuf.ChipUse;
        // The old card fee is needed for the booking below, and computing it may move RunBuf,
        // hence the second read before the changes.
        const double cardFee = GetCardFee(competitorId, 0, 0);
        if (!ReadDataBackCasEtaZav(stage, competitorId)) continue;
        const bool lentBefore = RunBuf.ChipLent;
        RunBuf.ChipNo = cardNo;
        RunBuf.ChipUse = uint8_t(use);
        RunBuf.ChipLent = rental;
        WriteCurrentRecord(rkRun);
        // Booked only when the loan flag really changed; a new number with the same flag leaves
        // the fee alone.
        if (lentBefore != rental) WriteCardFee(competitorId, 0, 0, cardFee);
    }
    return fromArchive;
}

// ---- Commands on a whole class or on the entries as a whole

namespace {

// Leaves the run in RunBuf as the current record. A key that is no longer found, or whose record
// is deleted, gives false, and RunBuf must not be used then.
bool readRunOfKey(int64_t runKey)
{
    if (SeekIndex(rkRun, runKey) <= 0) return false;
    ReadCurrentRecord(rkRun);
    return !IsRecordDeleted(rkRun);
}

TEntryArchive archiveFunctions()
{
    TEntryArchive calls;
    calls.FindPersonEx = &FindPersonInArchiveEx;
    calls.ImportPersons = &ImportPersonsFromArchive;
    calls.ImportTeams = &ImportTeamsFromArchive;
    calls.UpdatePersons = &UpdatePersonsFromArchive;
    calls.ExportPersons = &ExportPersonsToArchive;
    calls.ExportTeams = &ExportTeamsToArchive;
    calls.ViewPersons = &ViewPersonArchive;
    return calls;
}

// Any answer other than Yes, including closing the question, counts as no.
bool askYes(const QString &question)
{
    return MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) == mrYes;
}

} // namespace

// Each key gets a line, numbered from 1 in the order given. With an empty class name the name is
// looked up from the run; a run that has gone keeps its line and position with an empty name.
TClassLines ClassLinesOfRuns(const QList<int64_t> &runKeys, const QString &className)
{
    TClassLines lines;
    lines.reserve(runKeys.size());
    int position = 0;
    for (const int64_t key : runKeys) {
        ++position;
        QString name = className;
        if (name.isEmpty() && readRunOfKey(key)) name = ClassNameById(RunBuf.Id_Categ);
        lines.append({name, double(position), key});
    }
    return lines;
}

// Numbers follow the position in the list, not the count of runs written: with a first number of
// 101 the third key gets 103 even if the second run has gone. The caller's order therefore decides
// the numbers.
bool SetClassStartNumbers(int32_t classId, const QList<int64_t> &runKeys)
{
    if (classId <= 0 || !IsValidStage(CurrentStage) || !ReadRecordById(rkClass, classId))
        return false;
    const int first = ClassBuf.FirstStartNo[CurrentStage];
    const bool perPerson = EventSettingsBuf.StartNoType == 1;
    TTableBatch batch({rkRun, rkPerson});
    int row = 0;
    for (const int64_t key : runKeys) {
        ++row;
        if (!readRunOfKey(key)) continue;
        // With numbers kept in the person, SetStartNoText needs the right person in PersonBuf; a
        // run whose person is missing is left unnumbered.
        if (perPerson && !GetRecordById(rkPerson, RunBuf.Id_Comp)) continue;
        RunBuf.NoInClass = uint16_t(row);
        SetStartNoText(QString::number(first + row - 1));
        // The run is written in both cases, since its place in the class changes even when the
        // number goes to the person.
        WriteCurrentRecord(rkRun);
        if (perPerson) WriteCurrentRecord(rkPerson);
    }
    return true;
}

// Returns how many persons the archive knew, whether or not the choice led to anything being
// written. A person is matched by club short name together with national code.
int ReadStartSequences(
    const QString &className, const QList<int64_t> &runKeys, TStartSeqChoice choice)
{
    const TEntryArchive &archive = EntryArchive();
    if (!archive.FindPersonEx) return 0;
    TTableBatch batch({rkRun, rkPerson});
    GaugeStart(
        LangText("Načtení start. pořadí", "Reading start seq.") + QLatin1Char(' ') + className,
        int(runKeys.size()));
    int found = 0;
    int done = 0;
    for (const int64_t key : runKeys) {
        GaugeStep(++done);
        if (!readRunOfKey(key) || !LoadRun(RunBuf.Header.Id, true, true)) continue;
        // Kept aside because RunBuf may hold something else after the search.
        const int32_t personId = RunBuf.Id_Comp;
        const QString natCode = PersonBuf.NatCode.trimmed();
        const QString club = ClubShortNameById(PersonBuf.Id_Club).trimmed();
        TPersonArchiveRecord person;
        if (!archive.FindPersonEx(
                QStringLiteral("clubShort"), QStringLiteral("nationalCode"), club, person, natCode))
            continue;
        ++found;
        // The archive's search may have used the buffers: each record is read again before it
        // is written.
        if ((choice.StartSeq || choice.StartNo) && readRunOfKey(key)) {
            if (choice.StartSeq) RunBuf.StartSeq = person.StartSequence;
            // A start number kept in the person is written with the person, whatever else is
            // taken.
            const bool numberInPerson = choice.StartNo && EventSettingsBuf.StartNoType == 1;
            // When the number belongs in a person who cannot be read, only the number is dropped;
            // a chosen start sequence is still written with the run.
            if (choice.StartNo && (!numberInPerson || GetRecordById(rkPerson, personId))) {
                SetStartNoText(person.BibNumber);
                if (numberInPerson) WriteCurrentRecord(rkPerson);
            }
            WriteCurrentRecord(rkRun);
        }
        if ((choice.Ranking || choice.RankPoints) && GetRecordById(rkPerson, personId)) {
            // The field holds 16 bits: a ranking of 70000 is stored as 65535 and a negative one as
            // 0.
            if (choice.Ranking)
                PersonBuf.Ranking = uint16_t(std::clamp(person.RankingNumber, 0, 65535));
            if (choice.RankPoints) PersonBuf.RankPoints = person.RankingKoef;
            WriteCurrentRecord(rkPerson);
        }
    }
    GaugeStop();
    return found;
}

// Fills gaps only: a name, club, national code, card or class already entered stays. False means
// that nothing was written; once the person is written the result is true, even if the run can no
// longer be read.
bool CopyArchivePersonToRun(const TPersonArchiveRecord &found, int64_t runKey)
{
    if (!readRunOfKey(runKey)) return false;
    const int32_t personId = RunBuf.Id_Comp;
    // A relay member's entry counts through its team: only an individual entry moves fees. The
    // fees read the buffers, so they come first.
    const bool individual = RunBuf.Id_Team == 0 && IsIndividualEntry(personId);
    const double entryFee = individual ? ZjistiVklad(personId) : 0;
    const double cardFee = individual ? GetCardFee(personId, 0, 0) : 0;
    // An empty name is not searched for, and -1 keeps the later tests from taking a club or class.
    const int32_t clubId
        = found.ClubShortName.trimmed().isEmpty() ? -1 : FindClubId(found.ClubShortName.trimmed());
    const int32_t classId
        = found.ClassNames[0].trimmed().isEmpty() ? -1 : FindClassId(found.ClassNames[0].trimmed());

    if (!GetRecordById(rkPerson, personId)) return false;
    const int oldClub = PersonBuf.Id_Club;
    if (PersonBuf.Name.trimmed().isEmpty()) PersonBuf.Name = found.FullName.trimmed().left(40);
    if (PersonBuf.Id_Club == 0 && clubId > 0) PersonBuf.Id_Club = uint16_t(clubId);
    if (PersonBuf.NatCode.trimmed().isEmpty()) PersonBuf.NatCode = found.NationalCode.left(10);
    if (PersonBuf.Lic == 7 && !found.Licence.trimmed().isEmpty())
        PersonBuf.Lic = LicLetterToNumber(found.Licence.trimmed());
    const int newClub = PersonBuf.Id_Club;
    WriteCurrentRecord(rkPerson);
    // Both amounts are those from before the changes, as they were computed for the old club.
    if (individual && newClub != oldClub) TransferClubFees(newClub, oldClub, entryFee, cardFee);

    if (!readRunOfKey(runKey)) return true;
    if (RunBuf.ChipNo == 0) RunBuf.ChipNo = found.ECard;
    // A relay leg's class is its team's: the person's class would take it out of its team.
    const bool classSet = RunBuf.Id_Categ == 0 && RunBuf.Id_Team == 0 && classId > 0;
    if (classSet) RunBuf.Id_Categ = uint16_t(classId);
    WriteCurrentRecord(rkRun);
    // The entry fee of the class now, against the fee without a class booked above.
    if (individual && classSet) ZapsatVkladJedn(personId, entryFee);
    return true;
}

// Returned by reference, so an entry replaced here holds for later commands until
// ResetEntryArchive restores the built-in functions.
TEntryArchive &EntryArchive()
{
    static TEntryArchive calls = archiveFunctions();
    return calls;
}

void ResetEntryArchive()
{
    EntryArchive() = archiveFunctions();
}

// Starts out with no reports set; callers test an entry before calling it.
TEntryReports &EntryReports()
{
    static TEntryReports reports;
    return reports;
}

// Both questions come before the file is chosen, and the save runs at once so that it holds the
// state before the import; cancelling the file dialog does not undo it. True means that a file was
// chosen, not that records were imported.
bool ImportEntriesFromArchive(bool teams)
{
    if (askYes(LangText("Uložit data pro možný návrat zpět po importu?",
            "Save data to be able to return data after import?")))
        RunSaveEventCommand();
    const bool recalculate = askYes(
        LangText("Přepočítat vklady po importu?", "Calculate entry fees after import data?"));
    QString fileName;
    const QString title = teams ? LangText("Importovat štafety", "Import teams")
                                : LangText("Importovat závodníky", "Import competitors");
    if (!ExecuteFileDialog(title, fileName, GetArchiveFileFilter(), false, GetImportFolder()))
        return false;
    const TEntryArchive &archive = EntryArchive();
    const TEntryReports &reports = EntryReports();
    if (teams) {
        if (archive.ImportTeams) archive.ImportTeams(fileName);
    } else {
        if (archive.ImportPersons) archive.ImportPersons(fileName);
        // Duplicates are listed only after an import of persons, never for teams.
        if (reports.ListDuplicates) reports.ListDuplicates(true);
    }
    // Comes last so that the recalculation includes the imported entries.
    if (recalculate && reports.RecalculateClubFees) reports.RecalculateClubFees();
    return true;
}

// False only when the file dialog was cancelled; unlike the import it offers neither a save nor a
// recalculation of fees.
bool UpdateEntriesFromArchive()
{
    QString fileName;
    if (!ExecuteFileDialog(LangText("Importovat závodníky", "Import competitors"), fileName,
            GetArchiveFileFilter(), false, GetImportFolder()))
        return false;
    const TEntryArchive &archive = EntryArchive();
    if (archive.UpdatePersons) archive.UpdatePersons(fileName);
    return true;
}
