#pragma once
// The event data model and its record store: record kinds, the header that begins every stored
// record, the current stage, the base class of the record objects and the store operations.
//
// Every kind has one current-record buffer (ControlBuf, RunBuf, ...) and one position; all
// reading and writing goes through that buffer by value. A kind lives either in its own record
// file (a plain sequence of fixed-size records; record n from 0 has id n + 1; deleted records
// keep their place with the deleted flag set, so ids are never reused) with up to three index
// files beside the event's working files, or, for kinds 11..17 when KindUsesTable says so, in
// a table of the table engine, which plugs in through TTableStore. Callers never see which.
//
// Own record files are written at once, unbuffered, so what a write stored survives a crash of
// the program. Their input and output errors throw EInOutError to the caller; nothing in the
// store catches them.

#include "platform/RecordCodec.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <cstdint>
#include <functional>
#include <utility>

class QIODevice;

// The number by which the record store addresses a kind of record; 9 and 10 are not used.
enum TRecordKind : int16_t {
    rkEventSettings = 1,
    rkControl = 2,
    rkCourse = 3,
    rkClass = 4,
    rkTeamVariant = 5,
    rkLegClimb = 6,
    rkLine = 7,
    rkLinePoint = 8,
    rkClub = 11,
    rkPerson = 12,
    rkRun = 13,
    rkSplit = 14,
    rkPunch = 15,
    rkFinishQueue = 16,
    rkTeam = 17,
};
inline constexpr int MaxRecordKind = 17;
// 1..8 and 11..17.
bool IsStoreKind(int kind);

// The first 5 bytes of every record: byte 0 the deleted flag, bytes 3-4 the low 16 bits of
// the id and bytes 1-2 its high 16 bits. Files of the old 16-bit ids hold zeros in bytes 1-2,
// so they read unchanged; only the runs, splits, punches and finish-queue entries of a big
// event need ids above 32767.
struct TRecordHeader
{
    static constexpr int Size = 5;
    uint8_t Deleted = 0; // 1 = deleted
    int32_t Id = 0;
};

inline TRecordHeader readRecordHeader(RecordCodec::ConstBytes rec, size_t at = 0)
{
    TRecordHeader header;
    header.Deleted = RecordCodec::readU8(rec, at);
    header.Id = int32_t(
        uint32_t(RecordCodec::readU16(rec, at + 1)) << 16 | RecordCodec::readU16(rec, at + 3));
    return header;
}
void writeRecordHeader(RecordCodec::Bytes rec, const TRecordHeader &header, size_t at = 0);

// ---- The open event's state, fixed by start-up and the event frame, read by every subsystem.

// Table mode ([Database] DBTables): kinds 11-17 live in SQLite tables.
extern bool UseDBTables;
// LAN mode ([Database] LAN): the tables are shared with other computers.
extern bool NetworkMode;
// The open event's path without its extension, folder included ("NewEvent" until an event is
// named); the working files and index files lie beside it.
extern QString CurrentEventName;
// Set by every record write; the event frame clears it.
extern bool DataChanged;

// The stage being worked on, 1..10; it indexes the per-stage settings of the event.
extern int32_t CurrentStage;
inline constexpr int MaxStages = 10;
inline bool IsValidStage(int stage)
{
    return stage >= 1 && stage <= MaxStages;
}

// ---- Record objects

// A copy of one record held outside the kind's buffer. A descendant's default constructor is
// the record's "new" state: it sets RecordKind, resets the kind's buffer and copies it.
class TAbsObject
{
public:
    TAbsObject() = default;
    virtual ~TAbsObject() = default;
    TAbsObject(const TAbsObject &) = default;
    TAbsObject &operator=(const TAbsObject &) = default;

    virtual void LoadFromBuffer() = 0; // buffer into object
    virtual void StoreToBuffer() = 0; // object into buffer

    // Writes the object back over its record (found by the buffer's id); a record that does not
    // exist is not written.
    void Save();
    // Deletes the record under the kind's position.
    void Delete();

    // A new object of class T with a tag.
    template<class T> static T *CreateWithTag(int32_t tag)
    {
        T *object = new T;
        object->Tag = tag;
        return object;
    }
    // A new object of class T holding the record under the kind's position.
    template<class T> static T *CreateCurrent()
    {
        T *object = new T;
        object->LoadCurrent();
        return object;
    }

    TRecordKind RecordKind = TRecordKind(0);
    bool Found = true;
    int32_t Tag = 0;

protected:
    void LoadCurrent();
};

// ---- The table engine's side of the store

// Kinds 11..17 in table mode: the store hands every operation on such a kind to this interface.
// Row readers and writers copy between the current row and the kind's buffer.
class TTableStore
{
public:
    virtual ~TTableStore() = default;
    virtual bool GotoRecord(TRecordKind kind, int32_t id) = 0;
    virtual void RewindRecords(TRecordKind kind) = 0;
    virtual int32_t LastRecordNo(TRecordKind kind) = 0; // the id of the last row
    virtual int32_t CurrentRecordPos(TRecordKind kind) = 0; // the current row's id + 1
    virtual bool RecordsEof(TRecordKind kind) = 0;
    virtual void ReadRecord(TRecordKind kind) = 0; // the cursor does not move
    virtual void WriteRecord(TRecordKind kind) = 0; // posts the buffer into the current row
    // False when nothing was appended (an id beyond MaxRecordId is refused with
    // RefuseRecordId, never wrapped).
    virtual bool AppendRecord(TRecordKind kind) = 0;
    virtual bool AppendCurrentRecord(TRecordKind kind) = 0;
    virtual void DeleteRecord(TRecordKind kind) = 0;
    virtual int32_t SeekIndex(TRecordKind kind, int64_t key) = 0;
    virtual int32_t SeekIndex(TRecordKind kind, const QString &key) = 0;
    virtual int32_t FirstRecord(TRecordKind kind) = 0;
    virtual int32_t NextRecord(TRecordKind kind) = 0;
    // The id of the n-th row in the current order, -1 when there is none.
    virtual int32_t GotoNthRecord(TRecordKind kind, int n) = 0;
    virtual int32_t RecordCount(TRecordKind kind) = 0;
    virtual void ReindexTables() = 0;

    // ---- The event's tables as files: they lie in the folder `folder` (the event's path
    // without its extension, beside its working files).

    // Opens the tables of the kinds that use one; false when the club table cannot be opened.
    virtual bool OpenEventTables(const QString &folder);
    // Creates the tables empty and opens them; the engine's files listed by EventTableFiles
    // are already gone from the folder.
    virtual void CreateEventTables(const QString &folder);
    virtual void CloseEventTables();
    // The bare names of the files the engine keeps in the folder. Deleting, emptying and
    // copying the folder touch these and nothing else, so a user's own files there survive.
    virtual QStringList EventTableFiles() const;

    // An engine that keeps each table in a file of its own lets the event file carry those
    // files whole: TableFileName gives the bare name of the kind's file in the folder (empty
    // when the engine keeps no such file), OpenTableFile the file of the kind's open table, and
    // IsTableFile tells from a file's first 16 bytes whether it is one of the engine's. While
    // the files are held the open tables' files hold everything committed and no program
    // sharing them can write; false when they cannot be held now.
    virtual QString TableFileName(TRecordKind kind) const;
    virtual QString OpenTableFile(TRecordKind kind) const;
    virtual bool IsTableFile(const QByteArray &head) const;
    virtual bool HoldTableFiles();
    virtual void ReleaseTableFiles();

    // Otherwise the event file holds kinds 11..17 as own-record parts. WriteKindPart
    // writes the kind's rows to `out` exactly as its own record file would hold them: record n
    // (from 0) is id n + 1, ids missing among the rows become deleted records. ReadKindPart
    // replaces the kind's rows with those of such a part, `size` bytes (a whole number of
    // records, checked before) read from `in`, keeping every id. The packer calls both while
    // the event's tables are open; both throw EInOutError when they fail. Until an engine
    // overrides them they throw, so no competitor data can be dropped without a word.
    virtual void WriteKindPart(TRecordKind kind, QIODevice &out);
    virtual void ReadKindPart(TRecordKind kind, QIODevice &in, qint64 size);
    // WriteKindPart for several kinds, each into its file (made anew); an engine may write them
    // side by side. Throws EInOutError as WriteKindPart does.
    virtual void WriteKindParts(const QList<std::pair<TRecordKind, QString>> &parts);
};

// Not owned; nullptr removes it. Without one, table kinds find nothing and store nothing (and
// say so in the run log).
void SetTableStore(TTableStore *store);
TTableStore *TableStore();

// ---- The record store

// Indexed by kind: true when the kind lives in a table. False for kinds 1..10, true for 11..17
// at start; start-up clears them all when the table engine is not used.
extern bool KindUsesTable[MaxRecordKind + 1];

int KindRecordSize(TRecordKind kind);
// The kind's buffer as the bytes of its record, and back; false for a kind the store does not
// know, or a value the record cannot hold.
bool EncodeBuffer(TRecordKind kind, QByteArray &bytes);
bool DecodeBuffer(TRecordKind kind, const QByteArray &bytes);
// The letter that ends the name of the kind's working file.
char RecordFileLetter(TRecordKind kind);
// The bare name of index file n (1..3) of a kind; empty when the kind has none.
QString IndexFileName(TRecordKind kind, int n);
// The highest id a kind can give: the person id is a 16-bit field, a team id above 9999 runs
// into the stage in the run key; runs, splits, punches and finish-queue entries use the whole
// 32-bit id; the other kinds keep the 16-bit limit of their references.
int32_t MaxRecordId(TRecordKind kind);
// Tells the user that no record can be added beyond MaxRecordId and logs it.
void RefuseRecordId(TRecordKind kind, int64_t id);
// While one is alive, RefuseRecordId logs a refusal and keeps its text instead of showing it: a
// loop that appends record after record stops at the first refusal and tells the user once.
class TRecordRefusalHold
{
public:
    TRecordRefusalHold();
    ~TRecordRefusalHold();
    TRecordRefusalHold(const TRecordRefusalHold &) = delete;
    TRecordRefusalHold &operator=(const TRecordRefusalHold &) = delete;
    bool Refused() const { return !FMessage.isEmpty(); }
    // The first refusal's text; empty while none came.
    const QString &Message() const { return FMessage; }

private:
    friend void RefuseRecordId(TRecordKind kind, int64_t id);
    TRecordRefusalHold *FOuter;
    QString FMessage;
};

// Binds the kind's own record file to an absolute path and opens it for reading and writing;
// with `create` the file is created empty (an existing one is emptied). False when it cannot
// be opened (the kind is then closed).
bool OpenRecordFile(TRecordKind kind, const QString &fileName, bool create);
void CloseRecordFile(TRecordKind kind);
bool RecordFileOpen(TRecordKind kind);
// Goes up with every write to the kind's own file and with every opening and closing of it, so
// that a look-up table made from the records can tell when it is stale.
uint64_t RecordFileChanges(TRecordKind kind);
QString RecordFileName(TRecordKind kind);

// Own file: every record of the kind in storage order, as stored (id, bytes), read in large
// blocks; the kind's buffer and position are left alone. For a pass over millions of records,
// where reading each into the buffer would cost more than the work on it. Input errors throw
// EInOutError.
void ScanRecordFile(
    TRecordKind kind, const std::function<void(int32_t id, const QByteArray &bytes)> &visit);
// The same in `parts` ranges of records read side by side, each through a handle of its own,
// `visit` called on each range's thread with the range's number. An input error of any range
// throws once every range has ended.
void ScanRecordFileInParts(TRecordKind kind, int parts,
    const std::function<void(int part, int32_t id, const QByteArray &bytes)> &visit);

// Buffer.
void ClearRecord(TRecordKind kind);
void MarkRecordDeleted(TRecordKind kind);
bool IsRecordDeleted(TRecordKind kind);
void SetBufferId(TRecordKind kind, int32_t id);
int32_t GetBufferId(TRecordKind kind);

// Positioning. Own file: GotoRecord seeks to record id - 1 (ids below 1 count as 1) and is
// always true; the position may lie beyond the end, but nothing is read or written there.
bool GotoRecord(TRecordKind kind, int32_t id);
bool LocateRecord(TRecordKind kind, int32_t id);
bool RecordExists(TRecordKind kind, int32_t id);
void RewindRecords(TRecordKind kind);
void StepBackRecord(TRecordKind kind);
// Own file: records in the file, deleted ones included (the highest id).
int32_t LastRecordNo(TRecordKind kind);
int32_t PhysicalRecordCount(TRecordKind kind);
// Own file: the id of the record that the next read reads.
int32_t CurrentRecordPos(TRecordKind kind);
bool RecordsEof(TRecordKind kind);

// Reading and writing. Own file: ReadRecord and WriteRecord move the position past the record;
// the event settings are always written as record 0; a class is written only when the position
// is on its id.
void ReadRecord(TRecordKind kind);
void WriteRecord(TRecordKind kind);
void ReadCurrentRecord(TRecordKind kind);
void WriteCurrentRecord(TRecordKind kind);
// False, with the buffer reset, when the id is below 1 (not marked deleted), or when the record
// is missing or deleted (marked deleted).
bool ReadRecordById(TRecordKind kind, int32_t id);
// As ReadRecordById; the position stays on the record read, so WriteRecord rewrites it.
bool GetRecordById(TRecordKind kind, int32_t id);
// Adds a record with the defaults of the kind (AppendRecord) or the one prepared in the buffer
// (AppendCurrentRecord) under the next id and files its keys. False, with nothing added, when
// that id would exceed MaxRecordId (the user is told).
bool AppendRecord(TRecordKind kind);
bool AppendCurrentRecord(TRecordKind kind);
// Deletes the record under the position: own files keep it, flagged, and drop its keys.
void DeleteRecord(TRecordKind kind);

// Keys and order. Keys come from the kind's buffer; the record number filed is the id of the
// record just written (AddIndexKey) or under the position (RemoveIndexKey). Index file 2 of
// controls and courses holds only records of the current stage. Nothing for table kinds.
void AddIndexKey(TRecordKind kind, int n);
void RemoveIndexKey(TRecordKind kind, int n);
// The id of the record with the key in the active index, positioned on it; -1 when none. A run
// key with a team sought in its own file takes the first run at or after the key, when it is
// of that stage, team and leg.
int32_t SeekIndex(TRecordKind kind, int64_t key);
int32_t SeekIndex(TRecordKind kind, const QString &key);
// Walk in key order: ids above 0 until the end (-1). Without index files the walk goes in
// storage order and FirstRecord gives 1; an empty index gives 0.
int32_t FirstRecord(TRecordKind kind);
int32_t NextRecord(TRecordKind kind);
// The id of the n-th record in key order, -1 when there is none.
int32_t GotoNthRecord(TRecordKind kind, int n);
bool NthRecordExists(TRecordKind kind, int n);
// Records that are not deleted, when index files are in use; else PhysicalRecordCount.
int32_t RecordCount(TRecordKind kind);
// The ids of the live records of a kind that `take` accepts (the record in the kind's buffer),
// in walk order; collected first, so that the caller may rewrite or delete them afterwards.
QList<int32_t> LiveRecordIds(TRecordKind kind, const std::function<bool()> &take);

// A key of a 32-bit index from a sum worked out in 64 bits: a value beyond 32 bits (a damaged
// record's stage) is held at the nearest end instead of wrapping, so it sorts apart from the
// keys of stages 1..10.
int32_t BoundedIndexKey(int64_t key);

// Own file: the ids of the runs of the stage that carry the card, whatever their card use, in
// no particular order, deleted runs left out. The store keeps this map current with every write
// of a run, so the finish never walks the stage to find a card. Built with the run index (and
// on first use after the run file opens); empty for a run table.
QList<int32_t> RunIdsOfCard(int stage, int32_t cardNo);

// Index maintenance: index files are created in the folder of CurrentEventName. Rebuilding the
// first index of a kind whose key holds the stage reports once in the run log how many records
// lie outside stages 1..10.
void RebuildIndex(TRecordKind kind, int n);
void RebuildKindIndexes(TRecordKind kind);
void CreateAllIndexes();
void CloseAllIndexes();
void ReindexTables();

// Closes every record and index file and returns the store to the state of program start.
void ResetRecordStore();
