#pragma once
// The entries side in table mode: clubs, persons, runs, split times, punches, finish-queue
// entries and teams (kinds 11..17) as the tables "CLUB", "PERSON", "RUN", "SPLIT", "PUNCH",
// "FINISH" and "TEAM", each in a database file of its own ("CLUB.DB" ... "TEAM.DB") in the
// event's table folder (the folder named like the event, CurrentEventName). The record store
// reaches them through the TTableStore of this module; rows and the kinds' buffers are copied
// into each other field by field, times as minutes.seconds values.
//
// Ids are the tables' auto-increment fields, so an id is never given twice, deleted rows
// included. An event file saved in table mode carries the seven files whole, so opening it
// again only copies them back. An event file of own-record parts (saved in own-file mode)
// is loaded: a part's records keep their ids (their places in the part) and the sequence
// becomes the part's record count; dumping the tables into such parts (for own-file mode)
// writes every id up to the sequence, a missing row as a deleted record. So the ids survive
// any number of round trips and are never reused.
//
// Five tables (PERSON, RUN, SPLIT, PUNCH, TEAM) send busy, locked and key-violation errors of
// their writes to MyEditError, which logs them to "COLISION.LOG" in the data folder, waits and
// retries, and from the third failure in a row asks the user. CLUB and FINISH report an error
// at once. Instances of the program in network mode share the file through SQLite's locking.

#include "data/Def_Zav.h"
#include "data/Times.h"
#include "platform/TableEngine.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <bitset>

class QIODevice;

// The table class of the five tables whose edit errors are logged and retried.
class TMyTable : public TDbTable
{
public:
    explicit TMyTable(TDbTableDef def);
    // Edit errors in a row; every successful write sets it back to 0.
    int ErrorCount = 0;
};

TDbEditAction MyEditError(TDbTable &table, const TDbError &error);
// Appends a dated line to "COLISION.LOG" in the data folder, or in the settings folder while
// there is no data folder; nothing when neither is known or the file cannot be opened.
void LogKeyViolation(const QString &text);

// The connection of the kind's table file.
TDbDatabase &TableDatabase(TRecordKind kind);
TMyTable &PersonTable();
TMyTable &RunTable();
TMyTable &SplitTable();
TMyTable &PunchTable();
TMyTable &TeamTable();
TDbTable &ClubTable();
TDbTable &FinishTable();
// The table of a kind 11..17; nullptr for any other kind.
TDbTable *TableOfKind(TRecordKind kind);

// The bare name of a kind's table file, its path in an event's table folder (the event's path
// without its extension), and the bare names of every file the engine keeps there: the table
// files and SQLite's journals. Deleting and copying the folder touch these and nothing else.
QString EventTableFileName(TRecordKind kind);
QString EventTableFile(const QString &folder, TRecordKind kind);
QStringList EventTablesFileNames();
// Whether a file's first 16 bytes are those of a table file.
bool IsEventTableFile(const QByteArray &head);
// Holds the open tables' files for copying (see TTableStore::HoldTableFiles), waiting up to
// five seconds for a program sharing them to end its write.
bool HoldEventTableFiles();
void ReleaseEventTableFiles();

// The store over these tables; start-up installs it, and it is used while UseDBTables is on.
TTableStore *EventTableStore();
void InstallEventTables();

// The store's hooks for the event files call these. CreateEventDatabase: the table files of
// the folder made anew, the seven tables empty. OpenEventDatabase: the existing files opened
// (indexes that are missing are built). False, with the run log saying why, when a file is
// missing or cannot be opened, or holds anything but its table and the table's indexes.
// Closing commits a load of own-record parts; a load that cannot be committed leaves the
// tables of its folder refusing to open.
bool CreateEventDatabase(const QString &folder);
bool OpenEventDatabase(const QString &folder);
void CloseEventDatabase();
bool EventDatabaseOpen();

// Table creators and index rebuilders.
bool CreatePersonTable();
bool CreateRunTable();
bool CreateSplitTable();
bool CreatePunchTable();
bool CreateTeamTable();
bool CreateClubTable();
bool CreateFinishTable();
bool RebuildPersonIndexes();
bool RebuildRunIndexes();
bool RebuildSplitIndexes();
bool RebuildPunchIndexes();
bool RebuildTeamIndexes();
bool RebuildClubIndexes();
bool RebuildFinishIndexes();
bool DropTableIndexes(TDbTable &table);
bool ReopenTable(TDbTable &table);
// Gives each of the seven tables exactly the indexes of its definition, under the progress
// gauge. A table whose indexes already match keeps them: the engine keeps them in step with
// the rows, so building them again would give the same.
void ReindexEventTables();

// Row readers: the kind's buffer reset, then the current row's fields copied into it (a
// reset buffer when the cursor is on no row).
void ReadPersonRow();
void ReadRunRow();
void ReadSplitRow();
void ReadPunchRow();
void ReadTeamRow();
void ReadClubRow();
void ReadFinishRow();
// Row writers: the buffer's carried fields into the current row, posted. False when the row
// could not be written (the user has been told).
bool WritePersonRow();
bool WriteRunRow();
bool WriteSplitRow();
bool WritePunchRow();
bool WriteTeamRow();
bool WriteClubRow();
bool WriteFinishRow();

// ---- Own-record parts: the kind's records as its working file holds them.

// Loads parts into their tables in one transaction: a table's rows are replaced by the part's
// records that are not deleted, each under its place in the part as id; the sequence becomes
// the part's record count. Every record is kept: when records share a key that a unique index
// wants once, the index is built without uniqueness and the run log says so. False, with the
// tables as before, when a part cannot be read or stored.
struct TRecordPart
{
    TRecordKind Kind;
    QIODevice *Device; // read from its position
    qint64 Size; // bytes of the part
};
bool LoadTableParts(const QList<TRecordPart> &parts);
// The records a dump of the kind writes: the table's sequence, or its highest id when that is
// larger.
qint64 TablePartRecordCount(TRecordKind kind);
// Every row of the kind's table in id order, each read into the kind's buffer for `visit`; the
// buffer is as before afterwards. For a pass over millions of rows, where positioning the cursor
// on each would cost more than the work on it. False when the table is not open or cannot be
// read (logged).
bool ScanTableRows(TRecordKind kind, const std::function<void()> &visit);
// The runs of one stage, read as ScanTableRows reads, in the order of the run key; the buffer is
// as before afterwards.
bool ScanStageRunRows(int stage, const std::function<void()> &visit);
// The runs of one class in one stage, read so, in the order of the run key.
bool ScanClassRunRows(int stage, int classId, const std::function<void()> &visit);
// The punch numbers (0..255) that the card use has stored in the stage, read in one pass: a
// card's punches are written without looking up, one by one, the numbers it does not have.
// False when the table is not open or cannot be read (logged).
bool StoredPunchNumbers(int stage, int32_t cardNo, int cardUse, std::bitset<256> &numbers);
// The punch numbers of the card use to look up one by one: in a table those stored, from one
// query; otherwise, and on a network where another program may store punches meanwhile, all.
std::bitset<256> PunchNumbersToLookUp(int stage, int32_t cardNo, int cardUse);
// The run, position and leg time of every split row as they lie, without the rest of the row:
// the best legs of an opening read millions of them.
bool ScanSplitLegTimes(
    const std::function<void(int32_t idRun, int contNo, TPackedTime splitTime)> &visit);
// The same in `parts` ranges of rows read side by side, `visit` called on each range's thread
// with the range's number. False when the table cannot be read so now (held for a write, in a
// transaction, shared with other programs): the caller reads it in one pass.
bool ScanSplitLegTimesInParts(int parts,
    const std::function<void(int part, int32_t idRun, int contNo, TPackedTime splitTime)> &visit);
// Writes the kind's records, ids 1 .. TablePartRecordCount, a missing row as a deleted record.
bool DumpTablePart(TRecordKind kind, QIODevice &out);
// The same for several kinds side by side, each into its file (made anew); false, logged, when
// any of them failed.
bool DumpTableParts(const QList<std::pair<TRecordKind, QString>> &parts);
