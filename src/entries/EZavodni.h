#pragma once
// The commands of the competitors window that change records: a new place at the beginning or
// the end of a class, an e-card number read at the registration stored for a competitor, the
// numbering of a class, figures and persons taken from the person archive, and the imports.
// The station that reads the cards is the finish's; this layer reaches it through
// TCardStation, which the finish installs at start-up.

#include "entries/StartDraw.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

// A readout station as the competitors window uses it: switched on and off, and telling when a
// card is put in and when its number has been read.
class TCardStation
{
public:
    virtual ~TCardStation() = default;
    // On: opens port "COM<port>" at the speed of the baud item and detects the station; true
    // when a station answered. Off: closes the port; false.
    virtual bool SetActive(bool active, int port, int baudIndex) = 0;

    std::function<void()> OnCardDetected;
    // The number of the card read; -1 when the read failed.
    std::function<void(int32_t cardNo)> OnCardRead;
};

using TCardStationFactory = std::function<std::unique_ptr<TCardStation>()>;
// Installed by the finish; empty removes it.
void SetCardStationFactory(TCardStationFactory factory);
// nullptr when none is installed.
std::unique_ptr<TCardStation> CreateCardStation();

// Appends a competitor of the class without club and name, entered "in place", whose start in
// every stage is one start interval before the class's first start (at the beginning) or after
// its last start (at the end); that start becomes the class's first or last start. Starts are
// times: 10.00 less 1.30 is 8.30. The new competitor id; -1 when the class does not exist or no
// competitor could be added.
int32_t AddNewPlace(int32_t classId, bool atBeginning);

// Stores a card read at the registration for the competitor. A competitor without a name (or a
// vacant place) takes the person of the archive that has the card when the option DBSearchType
// is 1. Then each individual run of the competitor, in every stage where the card is accepted
// (ConfirmCardUse), takes the card, its use and whether it is a rental card; the rent is booked
// on the club. True when the person came from the archive.
bool StoreReadCard(int32_t competitorId, int32_t cardNo);

// ---- Commands on a whole class or on the entries as a whole

struct TPersonArchiveRecord;

// The class lines of listed runs, in the order given: the class name (with an empty one each
// run's own class, empty for a run that has gone), the position from 1 as the key, and the run
// key.
TClassLines ClassLinesOfRuns(const QList<int64_t> &runKeys, const QString &className);

// "Set numbers": the run of row i (from 1) gets NoInClass i and the start number FirstStartNo of
// the class in the current stage + i - 1, in the person or the run as the event keeps start
// numbers. False, with nothing written, when the class does not exist.
bool SetClassStartNumbers(int32_t classId, const QList<int64_t> &runKeys);

// Which figures the reading of start sequences takes from the person archive.
struct TStartSeqChoice
{
    bool StartSeq = false;
    bool StartNo = false;
    bool Ranking = false;
    bool RankPoints = false;
};
// Looks each run's competitor up in the person archive by club short name and national code and
// takes the chosen figures of a person found; a competitor not found stays as it was. Shows the
// progress gauge. The number of competitors found.
int ReadStartSequences(
    const QString &className, const QList<int64_t> &runKeys, TStartSeqChoice choice);

// Fills the empty fields of the run's competitor from a person of the archive: name, club (when
// the event has a club of that short name), national code, licence, card and class (when the
// event has a class of that name). Fees follow a club or class so given. False when the run is
// missing.
bool CopyArchivePersonToRun(const TPersonArchiveRecord &found, int64_t runKey);

// What the commands ask of the archives: the archives' own functions until replaced (tests put
// recording fakes in their place).
struct TEntryArchive
{
    std::function<bool(const QString &field1, const QString &field2, const QString &value1,
        TPersonArchiveRecord &found, const QString &value2)>
        FindPersonEx;
    std::function<int(const QString &fileName)> ImportPersons;
    std::function<int(const QString &fileName)> ImportTeams;
    std::function<int(const QString &fileName)> UpdatePersons;
    std::function<void(const QList<int64_t> &runKeys)> ExportPersons;
    std::function<void(const QList<int32_t> &teamIds)> ExportTeams;
    // The person archive viewer, modal, on the file with its definition; its copy button hands
    // the selected row, converted, to `copy`.
    std::function<void(const QString &fileName, const QString &definitionFile,
        const std::function<void(const TPersonArchiveRecord &)> &copy)>
        ViewPersons;
};
TEntryArchive &EntryArchive();
// Back to the archives' own functions.
void ResetEntryArchive();

// The reports that the import offers, installed by the reports (which come after the entries);
// an empty one does nothing. ListDuplicates(ask): the persons that share a national code or an
// e-card; with `ask` shown only when there are some and the user wants them.
// RecalculateClubFees: every club's stored fees computed again from its competitors.
struct TEntryReports
{
    std::function<void(bool ask)> ListDuplicates;
    std::function<void()> RecalculateClubFees;
};
TEntryReports &EntryReports();

// The import of competitors (or, with `teams`, of relay teams) from an archive file, once the
// format is known to be set: asks whether to save the event first (and saves it on Yes, before
// anything else), whether to compute the entry fees again afterwards, then for the file, which
// the archive imports. After competitors the duplicates are offered. False when the file dialog
// was cancelled: nothing was imported.
bool ImportEntriesFromArchive(bool teams);
// The update of the event's competitors from a person archive file the user chooses; false
// when the dialog was cancelled.
bool UpdateEntriesFromArchive();
