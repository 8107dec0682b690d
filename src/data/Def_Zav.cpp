/*
 * Keeps the event's records by kind and sends each request either to a file of fixed-size records
 * with its index files or to a plugged-in table engine, as KindUsesTable says. Records travel
 * through one global buffer per kind: a read decodes the stored bytes into it, a write encodes it
 * back, and keys are made from its fields. An own file has a current position that reads and
 * writes advance, so callers first go to a record, then read or write, and step back to stay on
 * it. Derived data (index files, the read-ahead block, the card map) must follow the writes.
 */
#include "data/Def_Zav.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "platform/SideBySide.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <algorithm>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

using namespace RecordCodec;

bool UseDBTables = true;
bool NetworkMode = false;
QString CurrentEventName = QStringLiteral("NewEvent");
// Set by WriteRecord and by rows added to or deleted from a table; nothing here clears it.
bool DataChanged = false;
// Decides which records index file 2 takes and goes into the split keys. Assigning it refreshes
// nothing by itself: keys filed earlier stay as they were made under the old stage.
int32_t CurrentStage = 1;

// The valid kinds form two ranges with a gap between them. The argument is a plain int so that a
// loop counter can be tested before it is cast to a kind or used as an array index.
bool IsStoreKind(int kind)
{
    return (kind >= rkEventSettings && kind <= rkLinePoint) || (kind >= rkClub && kind <= rkTeam);
}

// Five bytes: the deleted mark, then the id as two 16-bit halves with the high half first. Id
// 70000 is stored as 1 and 4464, since 70000 = 1 * 65536 + 4464.
void writeRecordHeader(Bytes rec, const TRecordHeader &header, size_t at)
{
    writeU8(rec, at, header.Deleted);
    writeU16(rec, at + 1, uint16_t(uint32_t(header.Id) >> 16));
    writeU16(rec, at + 3, uint16_t(uint32_t(header.Id)));
}

namespace {

// What the store needs of a kind's buffer.
struct BufferOps
{
    // Returns a reference into the global buffer, so the id and the deleted mark can be changed in
    // place without decoding or encoding the record.
    TRecordHeader &(*header)();
    bool (*decode)(const QByteArray &bytes);
    bool (*encode)(QByteArray &bytes);
    void (*reset)();
    int recordSize;
};

// The buffer is a template argument, so the lambdas capture nothing and convert to plain function
// pointers. The reset functions are overloaded, and the casts in the kind table pick the overload
// that takes no argument.
template<auto &Buf, void (*Reset)()> constexpr BufferOps bufferOps()
{
    return {[]() -> TRecordHeader & { return Buf.Header; },
        [](const QByteArray &bytes) { return Buf.decode(bytes); },
        [](QByteArray &bytes) { return Buf.encode(bytes); }, Reset,
        std::remove_reference_t<decltype(Buf)>::RecordSize};
}

// One row of the kind table. A null index name means the kind has no such index file, and the key
// type tells whether its keys are filed as numbers or as text.
struct KindInfo
{
    char letter;
    const char *index1;
    const char *index2;
    int keyType;
    BufferOps ops;
};

using ResetFn = void (*)();

// The rows are found by position, so they must stay in the order of the kind values, with empty
// rows for 0 and for the gap. Callers must be ready for nullptr.
const KindInfo *kindInfo(int kind)
{
    static const KindInfo infos[MaxRecordKind + 1] = {
        {},
        {'F', nullptr, nullptr, 0,
            bufferOps<EventSettingsBuf, static_cast<ResetFn>(InitEventSettingsBuffer)>()},
        {'N', "i01.iox", "i01a.iox", ikInteger,
            bufferOps<ControlBuf, static_cast<ResetFn>(InitControlBuffer)>()},
        {'T', "i02.iox", "i02a.iox", ikText,
            bufferOps<CourseBuf, static_cast<ResetFn>(InitCourseBuffer)>()},
        {'K', "i03.iox", "i31.ioo", ikText,
            bufferOps<ClassBuf, static_cast<ResetFn>(InitClassBuffer)>()},
        {'V', "i04.iox", nullptr, ikInteger,
            bufferOps<TeamVariantBuf, static_cast<ResetFn>(InitTeamVariantBuffer)>()},
        {'U', "i05.iox", nullptr, ikInteger,
            bufferOps<LegClimbBuf, static_cast<ResetFn>(InitClimbBuffer)>()},
        {'L', "i06.iox", nullptr, ikInteger,
            bufferOps<LineBuf, static_cast<ResetFn>(InitLineBuffer)>()},
        {'B', "i07.iox", nullptr, ikInteger,
            bufferOps<LinePointBuf, static_cast<ResetFn>(InitLinePointBuffer)>()},
        {},
        {},
        {'O', "i08.iox", nullptr, ikText,
            bufferOps<ClubBuf, static_cast<ResetFn>(InitClubBuffer)>()},
        {'Z', "i09.iox", nullptr, ikInteger,
            bufferOps<PersonBuf, static_cast<ResetFn>(InitPersonBuffer)>()},
        {'C', "i10.iox", nullptr, ikInt64,
            bufferOps<RunBuf, static_cast<ResetFn>(InitRunBuffer)>()},
        {'M', "i11.iox", nullptr, ikInt64,
            bufferOps<SplitBuf, static_cast<ResetFn>(InitSplitBuffer)>()},
        {'P', "i12.iox", nullptr, ikInt64,
            bufferOps<PunchBuf, static_cast<ResetFn>(InitPunchBuffer)>()},
        {'I', "i13.iox", nullptr, ikInteger,
            bufferOps<FinishBuf, static_cast<ResetFn>(InitFinishBuffer)>()},
        {'E', "i14.iox", nullptr, ikInteger,
            bufferOps<TeamBuf, static_cast<ResetFn>(InitTeamBuffer)>()},
    };
    // The assertion stops a debug build only; with assertions compiled out, a kind outside the
    // store yields nullptr on the next line.
    Q_ASSERT_X(IsStoreKind(kind), "record store", "no such record kind");
    return IsStoreKind(kind) ? &infos[kind] : nullptr;
}

// The own record file of a kind. A read that follows the previous one reads ahead a block of
// records, so walks in storage order cost one system call per block; writes go to the file at
// once and into the block read ahead.
struct OwnFile
{
    QFile file;
    int64_t position = 0; // record number of the next read or write
    int64_t count = 0; // records in the file
    // Raw bytes of the records aheadFirst to aheadFirst + aheadCount - 1, counted from 0. A count
    // of 0 means the block holds nothing usable, whatever bytes remain in it.
    QByteArray ahead;
    int64_t aheadFirst = 0;
    int64_t aheadCount = 0;
    // Starting at -1 makes a read of record 0 count as following the previous one, so a walk from
    // the beginning reads ahead at once.
    int64_t lastRead = -1;
    // Raised by every write and by closing, and never set back, so whoever derived data from the
    // file can compare counts to see whether it is still current.
    uint64_t changes = 0;
};

// Indexed directly by kind; the slots of the unused kind values stay idle.
OwnFile ownFiles[MaxRecordKind + 1];

// The size is rounded down to whole records: for a course of 3590 bytes, 65536 / 3590 gives 18
// records a block.
constexpr int ReadAheadBytes = 64 * 1024;

// Never returns, which callers rely on: the code after a failed check runs only when the check
// passed. Before a file name is set, the kind's letter stands in for it in the message.
[[noreturn]] void ioError(TRecordKind kind, const QString &reason)
{
    const OwnFile &f = ownFiles[kind];
    const QString name = f.file.fileName().isEmpty()
        ? LangText("pracovní soubor %s", "working file %s")
              .replace(QLatin1String("%s"), QString(QLatin1Char(RecordFileLetter(kind))))
        : f.file.fileName();
    throw EInOutError(name, reason);
}

// Every access that needs the file itself comes through here, so a closed file ends in an
// exception instead of a read of stale counts.
OwnFile &openFile(TRecordKind kind)
{
    OwnFile &f = ownFiles[kind];
    if (!f.file.isOpen()) ioError(kind, LangText("Soubor není otevřen", "File not open"));
    return f;
}

// A kind whose table is not plugged in yet: nothing is found and nothing is stored.
class NoTableStore : public TTableStore
{
public:
    bool GotoRecord(TRecordKind kind, int32_t) override { return missing(kind, false); }
    void RewindRecords(TRecordKind kind) override { missing(kind, 0); }
    int32_t LastRecordNo(TRecordKind kind) override { return missing(kind, 0); }
    int32_t CurrentRecordPos(TRecordKind kind) override { return missing(kind, 1); }
    bool RecordsEof(TRecordKind kind) override { return missing(kind, true); }
    void ReadRecord(TRecordKind kind) override
    {
        // The buffer is reset after the log entry, so the caller sees an empty record and not the
        // one left from an earlier read.
        missing(kind, 0);
        ClearRecord(kind);
    }
    void WriteRecord(TRecordKind kind) override { missing(kind, 0); }
    bool AppendRecord(TRecordKind kind) override { return missing(kind, false); }
    bool AppendCurrentRecord(TRecordKind kind) override { return missing(kind, false); }
    void DeleteRecord(TRecordKind kind) override { missing(kind, 0); }
    int32_t SeekIndex(TRecordKind kind, int64_t) override { return missing(kind, -1); }
    int32_t SeekIndex(TRecordKind kind, const QString &) override { return missing(kind, -1); }
    int32_t FirstRecord(TRecordKind kind) override { return missing(kind, -1); }
    int32_t NextRecord(TRecordKind kind) override { return missing(kind, -1); }
    int32_t GotoNthRecord(TRecordKind kind, int) override { return missing(kind, -1); }
    int32_t RecordCount(TRecordKind kind) override { return missing(kind, 0); }
    void ReindexTables() override { }

private:
    // Logs the request and hands back the answer the caller chose for "nothing there". The void
    // methods pass a dummy 0 to use the same path.
    template<typename T> T missing(TRecordKind kind, T result)
    {
        WriteLog(QStringLiteral("No table engine for record kind %1").arg(int(kind)), 1);
        return result;
    }
};

NoTableStore noTables;
// Borrowed, not owned: replacing or resetting it deletes nothing, so the engine must outlive its
// use here.
TTableStore *tableStore = nullptr;

TTableStore &tables()
{
    return tableStore ? *tableStore : noTables;
}

// The range test comes first, so an invalid kind never indexes KindUsesTable.
bool usesTable(TRecordKind kind)
{
    return IsStoreKind(kind) && KindUsesTable[kind];
}

// ---- Own files

void ownGoto(TRecordKind kind, int32_t id)
{
    // Turns an id counted from 1 into a position counted from 0: id 5 becomes 4, and 0 or less
    // lands on the first record. There is no upper check, because an append goes to the place just
    // after the last record.
    ownFiles[kind].position = std::max<int64_t>(id, 1) - 1;
}

int32_t ownLast(TRecordKind kind)
{
    return int32_t(openFile(kind).count);
}

// Takes the record from the block read ahead when it lies there, otherwise refills the block
// first. The position moves on by one, so a caller that wants to rewrite the record must step
// back.
void ownRead(TRecordKind kind)
{
    OwnFile &f = openFile(kind);
    const BufferOps &ops = kindInfo(kind)->ops;
    const int size = ops.recordSize;
    if (f.position < 0 || f.position >= f.count)
        ioError(kind, LangText("Čtení za koncem souboru", "Read beyond end of file"));
    if (f.position < f.aheadFirst || f.position >= f.aheadFirst + f.aheadCount) {
        // A jump reads just its one record, and only a read right after the last one fetches a
        // whole block. Stepping back after a read does not break the run, because lastRead, not
        // the position, is compared.
        const int64_t block = f.position == f.lastRead + 1 ? std::max(1, ReadAheadBytes / size) : 1;
        const int64_t n = std::min<int64_t>(block, f.count - f.position);
        // Emptied before the bytes are overwritten: if the read below fails and throws, the block
        // must not claim to hold the old records.
        f.aheadCount = 0;
        f.ahead.resize(qsizetype(n * size));
        if (!f.file.seek(f.position * size)
            || f.file.read(f.ahead.data(), f.ahead.size()) != f.ahead.size())
            ioError(kind, f.file.errorString());
        f.aheadFirst = f.position;
        f.aheadCount = n;
    }
    // The array only points into the block and copies nothing, so it must not be kept past the
    // decoding.
    const QByteArray bytes
        = QByteArray::fromRawData(f.ahead.constData() + (f.position - f.aheadFirst) * size, size);
    ops.decode(bytes);
    f.lastRead = f.position++;
}

// Runs by (stage, card): the ids of each, and each run's own entry by id, so that a write
// that changes a run's card or stage moves it.
struct CardMap
{
    // False until a build has finished. While it is false, writes skip the map, and the next
    // lookup by card builds it anew.
    bool valid = false;
    // The first run of each entry, with the others chained from it by id: a big event has
    // hundreds of thousands of entries, and a list of its own for each cost most of the build.
    QHash<uint64_t, int32_t> firstOf;
    // Also the record of where a run is filed now, which is what lets note() find the old chain
    // once the run's card has changed.
    std::vector<uint64_t> entryOf; // by id; 0 when the run is in no entry
    std::vector<int32_t> nextOf; // by id; the next run of the same entry, 0 after the last

    // The stage takes the upper 32 bits and the card the lower: stage 2 with card 1234 gives 2 *
    // 4294967296 + 1234 = 8589935826. The cast through uint32_t keeps a negative card number from
    // spilling its sign bits into the stage.
    static uint64_t entry(int stage, int32_t cardNo)
    {
        return uint64_t(uint32_t(stage)) << 32 | uint32_t(cardNo);
    }
    // Deleted runs and runs without a card get 0. No real entry can be 0, since its card part is
    // not 0.
    static uint64_t entryOfRun(bool deleted, int stage, int32_t cardNo)
    {
        return deleted || cardNo == 0 ? 0 : entry(stage, cardNo);
    }
    void clear()
    {
        valid = false;
        firstOf.clear();
        entryOf.clear();
        nextOf.clear();
    }
    // Puts the run at the head of its entry's chain. When the entry is new, nextOf of the run is
    // not touched, so it must already be 0, as a fresh table and unlink() leave it.
    void link(uint64_t at, int32_t id)
    {
        auto it = firstOf.find(at);
        if (it == firstOf.end()) {
            firstOf.insert(at, id);
        } else {
            // The old head becomes the follower before it is overwritten: with 9 in the entry,
            // linking 7 gives 7, then 9.
            nextOf[size_t(id)] = *it;
            *it = id;
        }
    }
    // Removing the head means moving the entry to the next run, or dropping the entry when there
    // is none. Any other run is cut out by pointing its predecessor past it.
    void unlink(uint64_t at, int32_t id)
    {
        auto it = firstOf.find(at);
        if (it == firstOf.end()) return;
        if (*it == id) {
            if (nextOf[size_t(id)] != 0)
                *it = nextOf[size_t(id)];
            else
                firstOf.erase(it);
        } else {
            for (int32_t p = *it; nextOf[size_t(p)] != 0; p = nextOf[size_t(p)]) {
                if (nextOf[size_t(p)] == id) {
                    nextOf[size_t(p)] = nextOf[size_t(id)];
                    break;
                }
            }
        }
        // Cleared at the end, after its old value has served to close the chain, because link()
        // expects 0 here.
        nextOf[size_t(id)] = 0;
    }
    // The run `id` as it now stands in the file.
    void note(int32_t id, bool deleted, int stage, int32_t cardNo)
    {
        if (id < 1) return;
        // An appended run has an id beyond the tables, which grow to take it; the new places start
        // as "in no entry".
        if (entryOf.size() <= size_t(id)) {
            entryOf.resize(size_t(id) + 1, 0);
            nextOf.resize(size_t(id) + 1, 0);
        }
        const uint64_t now = entryOfRun(deleted, stage, cardNo);
        const uint64_t was = entryOf[size_t(id)];
        // Most fields of a run do not matter here, so a write that leaves stage, card and deleted
        // mark alone keeps its place in the chain.
        if (was == now) return;
        // Out of the old chain before into the new one: a run has a single next link, and linking
        // first would overwrite the one the old chain still needs.
        if (was != 0) unlink(was, id);
        if (now != 0) link(now, id);
        entryOf[size_t(id)] = now;
    }
    // An unknown entry yields 0 from the hash, which ends the loop at once with an empty list.
    // After a build the ids ascend, but a run linked later by a write comes first.
    QList<int32_t> runsOf(uint64_t at) const
    {
        QList<int32_t> ids;
        for (int32_t id = firstOf.value(at); id != 0; id = nextOf[size_t(id)])
            ids.append(id);
        return ids;
    }
};

CardMap cardMap;

// Works in two steps: a pass over the file notes each run's entry by id, then the chains are
// linked in one thread, since the hash cannot be filled from several parts at once.
void buildCardMap()
{
    cardMap.clear();
    const int32_t count = PhysicalRecordCount(rkRun);
    // One place more than there are runs, because ids start at 1 and 0 serves as "none".
    cardMap.entryOf.assign(size_t(count) + 1, 0);
    cardMap.nextOf.assign(size_t(count) + 1, 0);
    const auto noteEntry = [](int32_t id, const QByteArray &bytes) {
        TRunRecord run;
        run.decode(bytes);
        cardMap.entryOf[size_t(id)]
            = CardMap::entryOfRun(run.Header.Deleted != 0, run.StageNo, run.ChipNo);
    };
    // Each part fills the entries of its own ids only.
    if (count >= SideBySideFrom && SideBySideParts() > 1)
        ScanRecordFileInParts(rkRun, SideBySideParts(),
            [&](int, int32_t id, const QByteArray &bytes) { noteEntry(id, bytes); });
    else
        ScanRecordFile(rkRun, noteEntry);
    cardMap.firstOf.reserve(qsizetype(count));
    // From the last id down, so that each entry's chain runs in the order of the ids.
    for (int32_t id = count; id >= 1; --id) {
        if (cardMap.entryOf[size_t(id)] != 0) cardMap.link(cardMap.entryOf[size_t(id)], id);
    }
    // Set last, so that a scan ended by an exception leaves the map invalid and not half filled.
    cardMap.valid = true;
}

// Encodes the kind's buffer to the current position, then brings everything that mirrors the file
// up to date: the read-ahead block, the change count, the card map and the record count. Index
// files are not touched; the callers file keys themselves.
void ownWrite(TRecordKind kind)
{
    OwnFile &f = openFile(kind);
    const BufferOps &ops = kindInfo(kind)->ops;
    const int size = ops.recordSize;
    QByteArray bytes;
    // Encoding comes before any file access, so a value that does not fit leaves the stored record
    // as it was.
    if (!ops.encode(bytes))
        ioError(
            kind, LangText("Údaj záznamu nelze uložit", "A value of the record cannot be stored"));
    // Equal to the count is allowed and means an append; anything further would leave a hole of
    // undefined records.
    if (f.position < 0 || f.position > f.count)
        ioError(kind, LangText("Zápis za koncem souboru", "Write beyond end of file"));
    if (!f.file.seek(f.position * size) || f.file.write(bytes) != size)
        ioError(kind, f.file.errorString());
    // A record inside the block is patched there too, otherwise a later read would return the
    // bytes from before this write.
    if (f.position >= f.aheadFirst && f.position < f.aheadFirst + f.aheadCount)
        std::copy(
            bytes.cbegin(), bytes.cend(), f.ahead.begin() + (f.position - f.aheadFirst) * size);
    ++f.changes;
    // The id is the position plus one, taken before the position moves on. An invalid map needs no
    // note, as its build reads the file anyway.
    if (kind == rkRun && cardMap.valid)
        cardMap.note(
            int32_t(f.position + 1), RunBuf.Header.Deleted != 0, RunBuf.StageNo, RunBuf.ChipNo);
    ++f.position;
    // Grows only on an append: with 10 records, a write at position 10 makes the count 11, while
    // one at position 3 leaves it at 10.
    f.count = std::max(f.count, f.position);
}

// A class is written only where its id says, so a record read by id and written without
// stepping back never lands on the next class.
bool classWriteAllowed()
{
    WriteLog(QStringLiteral("Změněna kategorie ") + ClassBuf.Name, 3);
    // After a plain read the position is one past the record, so the comparison catches a
    // forgotten step back. Own-file appends pass, because ownAppend moves to the new place and
    // sets the buffer id to match.
    if (CurrentRecordPos(rkClass) == ClassBuf.Header.Id) return true;
    const QString message = LangText("Chyba při zápisu do tabulky kategorií.",
                                "Error writing into the table of classes.")
        + QLatin1Char('\n')
        + LangText("Kategorie %s nebyla uložena.", "Class %s was not saved.")
              .replace(QLatin1String("%s"), ClassBuf.Name)
        + QLatin1Char('\n')
        + LangText("Zaznamenejte prosím přesně situaci uvědomte autora.",
            "Please write down exactly what happened and tell the author.");
    MyMessageDlg(QString(), message, mtCustom, mbOK, 0);
    WriteLog(QStringLiteral("CHYBA !!! Nezměněna kategorie ") + ClassBuf.Name, 1);
    return false;
}

// With `prepared` the buffer's contents are stored as they are, otherwise a blank record is. The
// new id is always one past the last record, so places of deleted records are not used again.
bool ownAppend(TRecordKind kind, bool prepared)
{
    const int64_t id = int64_t(ownLast(kind)) + 1;
    // Checked before the buffer or the position changes, so a refusal leaves both as the caller
    // had them.
    if (id > MaxRecordId(kind)) {
        RefuseRecordId(kind, id);
        return false;
    }
    GotoRecord(kind, int32_t(id));
    if (!prepared) ClearRecord(kind);
    // After the reset, which would otherwise wipe the id. The class check in WriteRecord also
    // depends on it.
    SetBufferId(kind, int32_t(id));
    // The person's id field is a copy of its record id.
    if (kind == rkPerson) PersonBuf.Id_Comp = uint16_t(id);
    // Leaves the position after the new record, and AddIndexKey counts on that when it subtracts
    // one to find the record number.
    WriteRecord(kind);
    // A line point stored from a prepared buffer is not filed here; every other append files its
    // key in the open indexes.
    if (!prepared || kind != rkLinePoint) {
        for (int n = 1; n <= OpenIndexCount(kind); ++n)
            AddIndexKey(kind, n);
    }
    return true;
}

// ---- Keys

struct StoreKey
{
    // Tells which of the two fields below holds the key. A default key is the number 0.
    bool text = false;
    int64_t number = 0;
    QByteArray bytes;
};

StoreKey numberKey(int64_t n)
{
    StoreKey k;
    k.number = n;
    return k;
}

// Text keys are compared in the index as ANSI bytes, so a stored key and a searched one must both
// be converted here.
StoreKey textKey(const QString &s)
{
    StoreKey k;
    k.text = true;
    k.bytes = ToAnsi(s);
    return k;
}

// The stage comes from CurrentStage, not from the split record. Both the buffered and the
// side-by-side index builds use this function, so their keys agree.
int64_t splitKey(const TSplitRecord &r)
{
    return TMezicasy::MakeKey(CurrentStage, r.Id_Run, r.ContNo);
}

int64_t punchKey(const TPunchRecord &r)
{
    return TPunches::MakeKey(r.StageNo, r.ChipNo, r.ChipUse, r.PunchNo);
}

// The key of the record in the kind's buffer. Teams are filed by their id, so their walk goes
// in id order as the table's does.
StoreKey bufferKey(TRecordKind kind)
{
    switch (kind) {
    case rkControl:
        return numberKey(TKontrola::MakeKey(ControlBuf.Stage, ControlBuf.Kind, ControlBuf.Number));
    case rkCourse:
        return textKey(TTrate::MakeKey(CourseBuf.Stage, CourseBuf.Name));
    case rkClass:
        return textKey(TKategorie::MakeKey(ClassBuf.Name));
    case rkTeamVariant:
        return numberKey(
            TTeam::MakeKey(TeamVariantBuf.Stage, TeamVariantBuf.ClassId, TeamVariantBuf.TeamNo));
    case rkLegClimb:
        return numberKey(ClimbTableKey(LegClimbBuf.Stage, LegClimbBuf.From, LegClimbBuf.To));
    case rkLine:
        return numberKey(TLinie::MakeKey(LineBuf.Stage, LineBuf.LineNo));
    case rkLinePoint:
        return numberKey(TBodL::MakeKey(LinePointBuf.LineNo, LinePointBuf.PointNo));
    case rkClub:
        return textKey(TOddil::MakeKey(ClubBuf.ShortName));
    case rkPerson:
        return numberKey(TZavodnik::MakeKey(PersonBuf.Header.Id));
    case rkRun:
        return numberKey(
            TCasy::MakeKey(RunBuf.StageNo, RunBuf.Id_Team, RunBuf.Id_Comp, RunBuf.Leg));
    case rkSplit:
        return numberKey(splitKey(SplitBuf));
    case rkPunch:
        return numberKey(punchKey(PunchBuf));
    case rkFinishQueue:
        return numberKey(TCilFronta::MakeKey(
            FinishBuf.StageNo, FinishBuf.FinishNo, FinishBuf.Status, FinishBuf.NoInQueue));
    case rkTeam:
        return numberKey(TeamBuf.Header.Id);
    // Reached by the event settings, which have no index file to put a key in.
    default:
        return {};
    }
}

// The stage of the record in the buffer; -1 for kinds without one.
int bufferStage(TRecordKind kind)
{
    switch (kind) {
    case rkControl:
        return ControlBuf.Stage;
    case rkCourse:
        return CourseBuf.Stage;
    case rkTeamVariant:
        return TeamVariantBuf.Stage;
    case rkLegClimb:
        return LegClimbBuf.Stage;
    case rkLine:
        return LineBuf.Stage;
    case rkLinePoint:
        return LinePointBuf.Stage;
    case rkRun:
        return RunBuf.StageNo;
    case rkPunch:
        return PunchBuf.StageNo;
    case rkFinishQueue:
        return FinishBuf.StageNo;
    case rkTeam:
        return TeamBuf.StageNo;
    default:
        // Callers treat a negative stage as "does not depend on the stage", so such a record is
        // never left out of index 2.
        return -1;
    }
}

// Index file 2 holds only the records of the current stage.
bool leftOutOfIndex(TRecordKind kind, int n)
{
    // Kinds without a stage pass whatever the current stage is, and index file 1 takes the records
    // of all stages.
    const int stage = bufferStage(kind);
    return n == 2 && stage >= 0 && stage != CurrentStage;
}

void traceSeek(const char *step)
{
    WriteLog(QLatin1String("SeekIndex  ") + QLatin1String(step) + QLatin1Char(' '), 3);
}

// A run key: the nearest run at or after the key of a relay run (team not 0), when it is a run
// of that stage, team and leg; an exact match otherwise.
int32_t ownSeekRun(int64_t key)
{
    // The digits of a run key, as split here: key 20015300000 is stage 2, team 15, leg 3, with
    // five digits left below the leg.
    constexpr int64_t StageUnit = 10000000000LL;
    constexpr int64_t TeamUnit = 1000000;
    constexpr int64_t LegUnit = 100000;
    traceSeek("1");
    WriteLog(QStringLiteral("SeekIndex  2 ") + QString::number(key), 3);
    const int64_t stage = key / StageUnit;
    const int64_t team = (key - stage * StageUnit) / TeamUnit;
    traceSeek("3");
    int32_t id = -1;
    const int n = GetActiveIndex(rkRun);
    if (team != 0) {
        int64_t found = 0;
        const int32_t recordNo = IndexFindNearest(rkRun, n, key, found);
        // Dividing by LegUnit drops the last five digits. Searching 20015300000 and finding
        // 20015300042 compares 200153 with 200153 and matches; finding 20015400007 gives 200154,
        // the next leg, and counts as not found.
        if (recordNo > 0 && found / LegUnit == key / LegUnit) id = recordNo;
    } else {
        traceSeek("4");
        const int32_t recordNo = IndexFindKey(rkRun, n, key);
        if (recordNo > 0) {
            traceSeek("4c");
            id = recordNo;
            traceSeek("4d");
        } else {
            traceSeek("4a");
            traceSeek("4b");
        }
    }
    // On a miss the store stays where it was, and the caller gets -1.
    if (id > 0) GotoRecord(rkRun, id);
    traceSeek("5");
    return id;
}

int32_t ownSeek(TRecordKind kind, const StoreKey &key)
{
    const int n = GetActiveIndex(kind);
    const int32_t recordNo
        = key.text ? IndexFindKey(kind, n, key.bytes) : IndexFindKey(kind, n, key.number);
    if (recordNo > 0) GotoRecord(kind, recordNo);
    // Folds a 0 from the index into -1, so callers see a single value for "not found".
    return recordNo > 0 ? recordNo : -1;
}

QString indexPath(TRecordKind kind, int n)
{
    const QString name = IndexFileName(kind, n);
    if (name.isEmpty()) return QString();
    // Index files lie in the directory of the event file. For a bare name such as NewEvent that
    // path is ".", giving ./i01.iox for the controls.
    return QFileInfo(CurrentEventName).path() + QLatin1Char('/') + name;
}

} // namespace

// ---- The table engine's defaults for the event's files

bool TTableStore::OpenEventTables(const QString &)
{
    return true;
}

void TTableStore::CreateEventTables(const QString &) { }

void TTableStore::CloseEventTables() { }

QStringList TTableStore::EventTableFiles() const
{
    return {};
}

QString TTableStore::TableFileName(TRecordKind) const
{
    return {};
}

QString TTableStore::OpenTableFile(TRecordKind) const
{
    return {};
}

bool TTableStore::IsTableFile(const QByteArray &) const
{
    return false;
}

bool TTableStore::HoldTableFiles()
{
    return false;
}

void TTableStore::ReleaseTableFiles() { }

void TTableStore::WriteKindPart(TRecordKind kind, QIODevice &)
{
    // An engine that does not provide this stops the save with an error, so the table is not
    // silently left out of the event file.
    throw EInOutError(QString(QLatin1Char(RecordFileLetter(kind))),
        LangText("Tabulku nelze uložit do souboru závodu",
            "The table cannot be saved in the event file"));
}

// One file per kind, written in the order of the list. The first failure throws, so files already
// written stay and later ones are not started.
void TTableStore::WriteKindParts(const QList<std::pair<TRecordKind, QString>> &parts)
{
    for (const auto &[kind, target] : parts) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EInOutError(target, out.errorString());
        WriteKindPart(kind, out);
        // Flushing here brings out write errors that buffering has held back; closing the file in
        // the destructor would not report them.
        if (!out.flush()) throw EInOutError(target, out.errorString());
    }
}

void TTableStore::ReadKindPart(TRecordKind kind, QIODevice &, qint64)
{
    // Throws for the same reason as WriteKindPart: an event must not appear loaded with one of its
    // tables missing.
    throw EInOutError(QString(QLatin1Char(RecordFileLetter(kind))),
        LangText("Tabulku nelze načíst ze souboru závodu",
            "The table cannot be loaded from the event file"));
}

// ---- TAbsObject

void TAbsObject::Save()
{
    // The buffer must be filled first, because the id to go to is read back from it. After the
    // write the store stands on this record again.
    StoreToBuffer();
    if (GotoRecord(RecordKind, GetBufferId(RecordKind))) WriteCurrentRecord(RecordKind);
}

void TAbsObject::Delete()
{
    // Acts on the record the store stands on; the object's own id is not consulted, so the caller
    // must have positioned the store.
    DeleteRecord(RecordKind);
}

void TAbsObject::LoadCurrent()
{
    ReadCurrentRecord(RecordKind);
    LoadFromBuffer();
}

// ---- Kinds

bool KindUsesTable[MaxRecordKind + 1] = {false, false, false, false, false, false, false, false,
    false, false, false, true, true, true, true, true, true, true};

void SetTableStore(TTableStore *store)
{
    tableStore = store;
}

TTableStore *TableStore()
{
    return tableStore;
}

int KindRecordSize(TRecordKind kind)
{
    const KindInfo *info = kindInfo(kind);
    // Zero for a kind outside the store, so do not divide by it without checking the kind first.
    return info ? info->ops.recordSize : 0;
}

bool EncodeBuffer(TRecordKind kind, QByteArray &bytes)
{
    const KindInfo *info = kindInfo(kind);
    return info && info->ops.encode && info->ops.encode(bytes);
}

bool DecodeBuffer(TRecordKind kind, const QByteArray &bytes)
{
    const KindInfo *info = kindInfo(kind);
    return info && info->ops.decode && info->ops.decode(bytes);
}

char RecordFileLetter(TRecordKind kind)
{
    const KindInfo *info = kindInfo(kind);
    return info ? info->letter : '?';
}

QString IndexFileName(TRecordKind kind, int n)
{
    const KindInfo *info = kindInfo(kind);
    if (!info) return QString();
    const char *name = n == 1 ? info->index1 : n == 2 ? info->index2 : nullptr;
    return name ? QString::fromLatin1(name) : QString();
}

// The highest id an append may give out. The person limit matches the 16-bit Id_Comp that
// ownAppend fills from the record id; a larger one would wrap round there.
int32_t MaxRecordId(TRecordKind kind)
{
    switch (kind) {
    case rkPerson:
        return 65535;
    case rkTeam:
        return 9999;
    case rkRun:
    case rkSplit:
    case rkPunch:
    case rkFinishQueue:
        return std::numeric_limits<int32_t>::max();
    default:
        return 32767;
    }
}

namespace {
// The innermost hold now alive; null means refusals are shown to the user straight away.
TRecordRefusalHold *refusalHold = nullptr;
} // namespace

// Reports an id that is past the limit. The log gets every refusal, while the user sees a message
// only when no hold is active.
void RefuseRecordId(TRecordKind kind, int64_t id)
{
    QString message;
    QStringList args;
    if (kind == rkPerson) {
        message = LangText("Dalšího závodníka nelze přidat: čísla závodníků nesmí přesáhnout %s "
                           "(i smazaní závodníci si svá čísla ponechávají).",
            "No further competitor can be added: competitor numbers cannot exceed %s (deleted "
            "competitors keep their numbers).");
    } else if (kind == rkTeam) {
        message = LangText("Další družstvo nelze přidat: čísla družstev nesmí přesáhnout %s "
                           "(i smazaná družstva si svá čísla ponechávají).",
            "No further team can be added: team numbers cannot exceed %s (deleted teams keep "
            "their numbers).");
    } else {
        message = LangText("Další záznam nelze přidat: čísla záznamů druhu %s nesmí přesáhnout %s.",
            "No further record can be added: record numbers of kind %s cannot exceed %s.");
        // This message has two %s, the kind before the limit, so the kind must be the first
        // argument.
        args << QString::number(int(kind));
    }
    args << QString::number(MaxRecordId(kind));
    message = FormatS(message, args);
    WriteLog(QStringLiteral("Record kind %1: id %2 refused").arg(int(kind)).arg(id), 1);
    if (refusalHold) {
        // Keeps the first refusal and drops the rest, so a bulk operation that hits the limit
        // hundreds of times ends with one text.
        if (refusalHold->FMessage.isEmpty()) refusalHold->FMessage = message;
        return;
    }
    MyMessageDlg(QString(), message, mtError, mbOK, 0);
}

TRecordRefusalHold::TRecordRefusalHold() : FOuter(refusalHold)
{
    // Holds nest by remembering the outer one, so they must end in the reverse order of their
    // creation, as local objects do.
    refusalHold = this;
}

TRecordRefusalHold::~TRecordRefusalHold()
{
    // Shows nothing itself: the holder has to take FMessage before the hold ends if the user is to
    // see it.
    refusalHold = FOuter;
}

// ---- Own record files

bool OpenRecordFile(TRecordKind kind, const QString &fileName, bool create)
{
    if (!IsStoreKind(kind)) return false;
    // Clears the position, the read-ahead block and, for runs, the card map of the previous file,
    // none of which would fit the new one.
    CloseRecordFile(kind);
    OwnFile &f = ownFiles[kind];
    f.file.setFileName(fileName);
    // A relative name would depend on the working directory of the moment, and the parallel scan
    // opens the file again by this same name.
    if (!QDir::isAbsolutePath(fileName)) {
        WriteLog(QStringLiteral("Working file name is not an absolute path: ") + fileName, 1);
        return false;
    }
    // Without buffering, a write reaches the file at once, where the extra handles of
    // ScanRecordFileInParts can read it.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (create) mode |= QIODevice::Truncate;
    if (!f.file.open(mode)) {
        WriteLog(QStringLiteral("Working file %1 cannot be opened: %2")
                     .arg(fileName, f.file.errorString()),
            1);
        return false;
    }
    // Whole records only: 36000 bytes of courses make 10 records of 3590, and the 100 bytes left
    // over are ignored until an append writes over them.
    f.count = f.file.size() / KindRecordSize(kind);
    return true;
}

void CloseRecordFile(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return;
    OwnFile &f = ownFiles[kind];
    // The map's ids belong to this file and would point to unrelated runs in the next one.
    if (kind == rkRun) cardMap.clear();
    // Counts as a change although nothing was written, since data derived from this file does not
    // hold for one opened later.
    ++f.changes;
    f.file.close();
    f.position = 0;
    f.count = 0;
    f.ahead.clear();
    f.aheadFirst = 0;
    f.aheadCount = 0;
    f.lastRead = -1;
}

bool RecordFileOpen(TRecordKind kind)
{
    return IsStoreKind(kind) && ownFiles[kind].file.isOpen();
}

uint64_t RecordFileChanges(TRecordKind kind)
{
    return IsStoreKind(kind) ? ownFiles[kind].changes : 0;
}

QString RecordFileName(TRecordKind kind)
{
    return IsStoreKind(kind) ? ownFiles[kind].file.fileName() : QString();
}

// ---- Buffer

namespace {

// Records `first` to `end` - 1 of the kind's file opened as `file`, in large blocks. The
// visitor is called straight, not through a function object: it runs for millions of records.
template<class Visit>
void scanRecords(QFile &file, TRecordKind kind, int64_t first, int64_t end, Visit &&visit)
{
    const int size = kindInfo(kind)->ops.recordSize;
    constexpr int ScanBytes = 1 << 20;
    // Whole records per block, at least one: for courses 1048576 / 3590 gives 292.
    const int64_t perBlock = std::max(1, ScanBytes / size);
    QByteArray block;
    for (int64_t at = first; at < end; at += perBlock) {
        const int64_t n = std::min(perBlock, end - at);
        block.resize(qsizetype(n * size));
        if (!file.seek(at * size) || file.read(block.data(), block.size()) != block.size())
            ioError(kind, file.errorString());
        for (int64_t i = 0; i < n; ++i)
            visit(int32_t(at + i + 1), QByteArray::fromRawData(block.constData() + i * size, size));
    }
}

} // namespace

void ScanRecordFile(
    TRecordKind kind, const std::function<void(int32_t id, const QByteArray &bytes)> &visit)
{
    // A kind kept in a table is passed over without an error, the visitor never being called.
    // Otherwise deleted records are visited too, and the store's position stays as it was.
    if (!IsStoreKind(kind) || usesTable(kind)) return;
    OwnFile &f = openFile(kind);
    scanRecords(f.file, kind, 0, f.count, visit);
}

void ScanRecordFileInParts(TRecordKind kind, int parts,
    const std::function<void(int part, int32_t id, const QByteArray &bytes)> &visit)
{
    // The visitor runs for several parts at the same time, so it must write only to places picked
    // by its part or by the record id.
    if (!IsStoreKind(kind) || usesTable(kind)) return;
    const OwnFile &f = openFile(kind);
    parts = std::max(1, parts);
    // Rounded up so the parts cover everything: 10 records in 4 parts give a span of 3 and the
    // ranges 0-3, 3-6, 6-9 and 9-10.
    const int64_t span = (f.count + parts - 1) / parts;
    const QString name = f.file.fileName();
    const int64_t count = f.count;
    RunSideBySide(parts, [&](int part) {
        // With few records the late parts would start past the end; the limit turns them into
        // empty ranges. For 6 records in 5 parts the span is 2, and parts 3 and 4 run from 6 to 6.
        const int64_t first = std::min(count, part * span);
        const int64_t end = std::min(count, first + span);
        // Writes go straight to the file, so another handle reads what is stored.
        QFile in(name);
        if (!in.open(QIODevice::ReadOnly)) ioError(kind, in.errorString());
        scanRecords(in, kind, first, end,
            [&](int32_t id, const QByteArray &bytes) { visit(part, id, bytes); });
    });
}

void ClearRecord(TRecordKind kind)
{
    if (const KindInfo *info = kindInfo(kind)) info->ops.reset();
}

void MarkRecordDeleted(TRecordKind kind)
{
    // Changes the buffer only; the stored record is marked when the buffer is next written.
    if (const KindInfo *info = kindInfo(kind)) info->ops.header().Deleted = 1;
}

bool IsRecordDeleted(TRecordKind kind)
{
    const KindInfo *info = kindInfo(kind);
    return info && info->ops.header().Deleted == 1;
}

void SetBufferId(TRecordKind kind, int32_t id)
{
    if (const KindInfo *info = kindInfo(kind)) info->ops.header().Id = id;
}

int32_t GetBufferId(TRecordKind kind)
{
    const KindInfo *info = kindInfo(kind);
    return info ? info->ops.header().Id : 0;
}

// ---- Positioning

bool GotoRecord(TRecordKind kind, int32_t id)
{
    if (!IsStoreKind(kind)) return false;
    if (usesTable(kind)) return tables().GotoRecord(kind, id);
    // Any id is accepted for an own file, even one past the end, so true does not mean the record
    // exists. LocateRecord is the one that checks.
    ownGoto(kind, id);
    return true;
}

bool LocateRecord(TRecordKind kind, int32_t id)
{
    if (!IsStoreKind(kind)) return false;
    if (usesTable(kind)) return tables().GotoRecord(kind, id);
    if (id < 1 || id > ownLast(kind)) return false;
    ownGoto(kind, id);
    return true;
}

bool RecordExists(TRecordKind kind, int32_t id)
{
    // Not a mere question: when the record is there, the store has moved to it.
    return LocateRecord(kind, id);
}

void RewindRecords(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return;
    if (usesTable(kind))
        tables().RewindRecords(kind);
    else
        ownGoto(kind, 1);
}

void StepBackRecord(TRecordKind kind)
{
    // On the first record it stays put, since the position 0 it asks for is raised to 1.
    GotoRecord(kind, CurrentRecordPos(kind) - 1);
}

int32_t LastRecordNo(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return 0;
    if (usesTable(kind)) return tables().LastRecordNo(kind);
    return ownLast(kind);
}

// Deleted records keep their places and are counted here, unlike in a count of index keys.
int32_t PhysicalRecordCount(TRecordKind kind)
{
    return LastRecordNo(kind);
}

int32_t CurrentRecordPos(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return 0;
    if (usesTable(kind)) return tables().CurrentRecordPos(kind);
    // The id of the next record to be read or written: after record 7 has been read this is 8.
    return int32_t(ownFiles[kind].position + 1);
}

bool RecordsEof(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return true;
    if (usesTable(kind)) return tables().RecordsEof(kind);
    const OwnFile &f = openFile(kind);
    return f.position >= f.count;
}

// ---- Reading and writing

void ReadRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return;
    if (usesTable(kind))
        tables().ReadRecord(kind);
    else
        ownRead(kind);
}

void WriteRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return;
    // Set before the write is tried, so it is on even when the class check below refuses the
    // record.
    DataChanged = true;
    if (usesTable(kind)) {
        tables().WriteRecord(kind);
        return;
    }
    // The event settings are a single record, so a write goes to place 1 wherever an earlier read
    // left the position.
    if (kind == rkEventSettings) ownGoto(kind, 1);
    if (kind == rkClass && !classWriteAllowed()) return;
    ownWrite(kind);
}

void ReadCurrentRecord(TRecordKind kind)
{
    ReadRecord(kind);
    // Only own files move on when read; a table is left where its engine puts it.
    if (!usesTable(kind)) StepBackRecord(kind);
}

void WriteCurrentRecord(TRecordKind kind)
{
    WriteRecord(kind);
    if (!usesTable(kind)) StepBackRecord(kind);
}

namespace {

// The record by id; `read` tells whether a record was read (a deleted one too).
bool readById(TRecordKind kind, int32_t id, bool &read)
{
    read = false;
    // An impossible id gives a blank buffer without the deleted mark, whereas a missing or deleted
    // record below gives one with it.
    if (id < 1) {
        ClearRecord(kind);
        return false;
    }
    if (LocateRecord(kind, id)) {
        ReadRecord(kind);
        read = true;
        if (!IsRecordDeleted(kind)) return true;
    }
    // Reset first and then mark, so the old contents cannot be mistaken for a live record and the
    // mark survives the reset.
    ClearRecord(kind);
    MarkRecordDeleted(kind);
    return false;
}

} // namespace

bool ReadRecordById(TRecordKind kind, int32_t id)
{
    bool read;
    // Leaves an own file after the record. Use GetRecordById when the record is to be written back
    // to the same place.
    return readById(kind, id, read);
}

bool GetRecordById(TRecordKind kind, int32_t id)
{
    bool read;
    const bool found = readById(kind, id, read);
    // Only when something was read: without a read the position has not moved on, and stepping
    // back would land on the record before.
    if (read && !usesTable(kind)) StepBackRecord(kind);
    return found;
}

namespace {

// A row added or deleted in a table is a change of the event as much as a record written to an
// own file (which goes through WriteRecord): without it, closing would not offer to save it.
bool tableChanged(bool changed)
{
    if (changed) DataChanged = true;
    return changed;
}

} // namespace

bool AppendRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return false;
    if (usesTable(kind)) return tableChanged(tables().AppendRecord(kind));
    return ownAppend(kind, false);
}

bool AppendCurrentRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return false;
    if (usesTable(kind)) return tableChanged(tables().AppendCurrentRecord(kind));
    return ownAppend(kind, true);
}

void DeleteRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return;
    if (usesTable(kind)) {
        tableChanged(true);
        tables().DeleteRecord(kind);
        return;
    }
    // Read again from the file, so unsaved changes in the buffer are not stored with the mark, and
    // the keys removed below are made from the stored values they were filed under.
    ReadCurrentRecord(kind);
    MarkRecordDeleted(kind);
    // Steps back after writing, so RemoveIndexKey finds the record number at the current position.
    WriteCurrentRecord(kind);
    if (kind == rkLinePoint) return;
    for (int n = 1; n <= OpenIndexCount(kind); ++n)
        RemoveIndexKey(kind, n);
}

// ---- Keys and order

void AddIndexKey(TRecordKind kind, int n)
{
    if (!IsStoreKind(kind) || usesTable(kind) || leftOutOfIndex(kind, n)) return;
    const StoreKey key = bufferKey(kind);
    // Expects to be called right after a write, when the position is one past the record just
    // stored.
    const int32_t recordNo = CurrentRecordPos(kind) - 1;
    if (key.text)
        IndexInsertKey(kind, n, key.bytes, recordNo);
    else
        IndexInsertKey(kind, n, key.number, recordNo);
}

void RemoveIndexKey(TRecordKind kind, int n)
{
    if (!IsStoreKind(kind) || usesTable(kind)) return;
    const StoreKey key = bufferKey(kind);
    // No subtraction here, unlike in AddIndexKey: the store must stand on the record itself.
    const int32_t recordNo = CurrentRecordPos(kind);
    if (key.text)
        IndexDeleteKey(kind, n, key.bytes, recordNo);
    else
        IndexDeleteKey(kind, n, key.number, recordNo);
}

int32_t SeekIndex(TRecordKind kind, int64_t key)
{
    if (!IsStoreKind(kind)) return -1;
    if (usesTable(kind)) return tables().SeekIndex(kind, key);
    if (kind == rkRun) return ownSeekRun(key);
    return ownSeek(kind, numberKey(key));
}

int32_t SeekIndex(TRecordKind kind, const QString &key)
{
    if (!IsStoreKind(kind)) return -1;
    if (usesTable(kind)) return tables().SeekIndex(kind, key);
    return ownSeek(kind, textKey(key));
}

int32_t FirstRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return -1;
    if (!IndexFilesInUse(kind)) {
        RewindRecords(kind);
        // Returned even for an empty file, so a walk must also test RecordsEof, as LiveRecordIds
        // does.
        return 1;
    }
    if (usesTable(kind)) return tables().FirstRecord(kind);
    const int32_t recordNo = IndexFirst(kind);
    if (recordNo > 0) GotoRecord(kind, recordNo);
    return recordNo;
}

int32_t NextRecord(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return -1;
    if (usesTable(kind)) return tables().NextRecord(kind);
    if (!IndexFilesInUse(kind)) {
        // Without index files the walk follows the storage order and includes deleted records.
        GotoRecord(kind, CurrentRecordPos(kind) + 1);
        return RecordsEof(kind) ? -1 : CurrentRecordPos(kind);
    }
    const int32_t recordNo = IndexNext(kind);
    if (recordNo > 0) GotoRecord(kind, recordNo);
    return recordNo > 0 ? recordNo : -1;
}

int32_t GotoNthRecord(TRecordKind kind, int n)
{
    if (!IsStoreKind(kind)) return -1;
    if (usesTable(kind)) return tables().GotoNthRecord(kind, n);
    int32_t id = FirstRecord(kind);
    // Walks one record at a time, so the cost grows with n. For n = 3 it takes the first record
    // and two steps; an n below 1 gives the first record as well.
    for (int i = 2; i <= n && id > 0; ++i)
        id = NextRecord(kind);
    // An empty index starts its walk with 0: there is no n-th record.
    return id > 0 ? id : -1;
}

bool NthRecordExists(TRecordKind kind, int n)
{
    return GotoNthRecord(kind, n) != -1;
}

int32_t RecordCount(TRecordKind kind)
{
    if (!IsStoreKind(kind)) return 0;
    // Without index files the deleted records are counted too; with them, the count is that of the
    // filed keys.
    if (!IndexFilesInUse(kind)) return PhysicalRecordCount(kind);
    if (usesTable(kind)) return tables().RecordCount(kind);
    return IndexKeyCount(kind);
}

QList<int32_t> LiveRecordIds(TRecordKind kind, const std::function<bool()> &take)
{
    QList<int32_t> ids;
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        // `take` looks at the record in the kind's buffer. It must leave the store's position
        // alone, since the next step of the walk starts from there.
        if (!IsRecordDeleted(kind) && take()) ids.append(GetBufferId(kind));
    }
    return ids;
}

QList<int32_t> RunIdsOfCard(int stage, int32_t cardNo)
{
    if (usesTable(rkRun) || !RecordFileOpen(rkRun) || cardNo == 0) return {};
    // Built at the first lookup after it was cleared, which costs a pass over all runs; later
    // writes keep it up to date one run at a time.
    if (!cardMap.valid) buildCardMap();
    return cardMap.runsOf(CardMap::entry(stage, cardNo));
}

// ---- Index maintenance

int32_t BoundedIndexKey(int64_t key)
{
    // Limits the key to the 32-bit range instead of letting it wrap: 3000000000 becomes
    // 2147483647, which still sorts after the smaller keys. All keys beyond a limit become equal.
    return int32_t(std::clamp<int64_t>(
        key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

// The keys of the split or punch file read in ranges side by side, each record decoded into a
// record of its range's own, in the order of the records as one pass collects them. A key goes
// in at its record's place, so the ranges write apart; the places of deleted records are
// dropped afterwards.
void collectKeysInParts(TRecordKind kind, int32_t count, TIndexNumberKeys &numbers)
{
    // Every place starts with id 0, which no record has, so a place left untouched is known to
    // belong to a deleted record.
    numbers.assign(size_t(count), {0, 0});
    ScanRecordFileInParts(kind, SideBySideParts(), [&](int, int32_t id, const QByteArray &bytes) {
        if (kind == rkSplit) {
            TSplitRecord split;
            split.decode(bytes);
            if (split.Header.Deleted != 1) numbers[size_t(id - 1)] = {splitKey(split), id};
        } else {
            TPunchRecord punch;
            punch.decode(bytes);
            if (punch.Header.Deleted != 1) numbers[size_t(id - 1)] = {punchKey(punch), id};
        }
    });
    // Done after all parts have finished, and the order is kept: with record 2 of 4 deleted, the
    // ids 1, 0, 3, 4 become 1, 3, 4.
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(),
                      [](const std::pair<int64_t, int32_t> &k) { return k.second == 0; }),
        numbers.end());
}

// `numbers` is room for the keys that a caller rebuilding many indexes passes from one to the
// next: the key list of a big split or punch file is tens of megabytes, and fresh memory is
// slow to come by.
void rebuildIndex(TRecordKind kind, int n, TIndexNumberKeys &numbers)
{
    const KindInfo *info = kindInfo(kind);
    const QString path = indexPath(kind, n);
    if (!info || path.isEmpty()) return;
    // A kind held in a table gets its index file created but no keys filed in it.
    if (usesTable(kind)) {
        CreateIndexFile(kind, n, path, info->keyType);
        return;
    }
    const int32_t count = PhysicalRecordCount(kind);
    if (!CreateIndexFile(kind, n, path, info->keyType)) return;
    // The 32-bit keys that hold the stage; a record outside the stages is damage worth a note.
    const bool stageKey = n == 1
        && (kind == rkControl || kind == rkLegClimb || kind == rkLine || kind == rkFinishQueue);
    int outside = 0;
    int32_t firstOutside = 0;
    int firstStage = 0;
    // Collected in one pass and filed in one go: filing key by key costs a descent and node
    // splits for each of millions of records.
    numbers.clear();
    std::vector<std::pair<QByteArray, int32_t>> texts;
    if (info->keyType == ikText)
        texts.reserve(size_t(count));
    else
        numbers.reserve(size_t(count));
    if (n == 1 && (kind == rkSplit || kind == rkPunch) && count >= SideBySideFrom
        && SideBySideParts() > 1) {
        // Splits and punches have a single index and no stage check, so this path can skip the
        // steps below. It also leaves the kind's global buffer untouched, since each record is
        // decoded into a local one.
        collectKeysInParts(kind, count, numbers);
        GotoRecord(kind, count + 1);
        IndexLoadKeys(kind, n, numbers);
        return;
    }
    // Each record passes through the kind's buffer, which the keys are made from.
    ScanRecordFile(kind, [&](int32_t id, const QByteArray &bytes) {
        // Overwrites the kind's buffer, so anything unsaved in it is lost by a rebuild.
        info->ops.decode(bytes);
        if (IsRecordDeleted(kind)) return;
        // The counter is raised for every record outside the stages, but its old value is 0 only
        // once, so just the first is remembered. Such a record is still filed.
        if (stageKey && !IsValidStage(bufferStage(kind)) && outside++ == 0) {
            firstOutside = id;
            firstStage = bufferStage(kind);
        }
        if (leftOutOfIndex(kind, n)) return;
        StoreKey key = bufferKey(kind);
        if (key.text)
            texts.emplace_back(std::move(key.bytes), id);
        else
            numbers.emplace_back(key.number, id);
    });
    // Left after the last record, as a read of every record leaves it.
    GotoRecord(kind, count + 1);
    if (info->keyType == ikText)
        IndexLoadKeys(kind, n, texts);
    else
        IndexLoadKeys(kind, n, numbers);
    if (outside > 0)
        WriteLog(QStringLiteral("%1 record(s) of kind %2 (%3) lie outside stages 1..%4, the first "
                                "at position %5 in stage %6")
                     .arg(outside)
                     .arg(int(kind))
                     .arg(RecordFileName(kind))
                     .arg(MaxStages)
                     .arg(firstOutside)
                     .arg(firstStage),
            1);
    // The runs are being opened anyway, so the card map is built along with their index and the
    // first lookup by card need not wait.
    if (kind == rkRun && n == 1) buildCardMap();
}

} // namespace

void RebuildIndex(TRecordKind kind, int n)
{
    IndexFilesEnabled = true;
    TIndexNumberKeys numbers;
    rebuildIndex(kind, n, numbers);
}

void RebuildKindIndexes(TRecordKind kind)
{
    // Goes by the index files that are open now, so a kind with none open is left alone.
    for (int n = 1; n <= OpenIndexCount(kind); ++n)
        RebuildIndex(kind, n);
}

void CreateAllIndexes()
{
    // The competitors' kinds hold millions of records in a big event. Each is read from its own
    // file through its own buffer into its own index, so they are built beside the small kinds.
    // The splits and the punches, the two biggest, each have a part: their key lists (tens of
    // megabytes each) are held at once, which the opening's memory bears, and the longest build
    // no longer waits for the other. A failed read is thrown here, the small kinds' first, as
    // if built one after another.
    IndexFilesEnabled = true;
    static const std::vector<TRecordKind> bigKinds[] = {{rkSplit}, {rkPunch}, {rkPerson, rkRun}};
    // Four parts in all: part 0 takes the small kinds, and parts 1 to 3 take the groups of
    // bigKinds, hence the - 1 below.
    RunSideBySide(1 + int(std::size(bigKinds)), [](int part) {
        // One list for each part, reused from index to index within it; shared between parts it
        // would be overwritten while in use.
        TIndexNumberKeys keys;
        if (part > 0) {
            for (TRecordKind kind : bigKinds[part - 1])
                rebuildIndex(kind, 1, keys);
            return;
        }
        rebuildIndex(rkControl, 1, keys);
        // Holds the current stage's controls only, as the second index of the courses does for
        // courses, so both depend on CurrentStage being set before this call.
        rebuildIndex(rkControl, 2, keys);
        rebuildIndex(rkCourse, 1, keys);
        rebuildIndex(rkCourse, 2, keys);
        for (TRecordKind kind : {rkClass, rkTeamVariant, rkLegClimb, rkLine, rkLinePoint, rkClub,
                 rkFinishQueue, rkTeam})
            rebuildIndex(kind, 1, keys);
    });
}

void CloseAllIndexes()
{
    for (TRecordKind kind : {rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine,
             rkLinePoint, rkSplit, rkPunch, rkRun, rkPerson, rkClub, rkFinishQueue, rkTeam})
        CloseIndexFiles(kind);
}

void ReindexTables()
{
    tables().ReindexTables();
}

void ResetRecordStore()
{
    // Returns the store to its starting state: indexes and files closed, the kinds divided again
    // between own files and tables, no engine, stage 1. The event name and DataChanged are not
    // touched.
    ResetIndexes();
    for (int kind = 1; kind <= MaxRecordKind; ++kind) {
        // The loop runs through the unused kind values as well, which have no file to close.
        if (IsStoreKind(kind)) CloseRecordFile(TRecordKind(kind));
        KindUsesTable[kind] = kind >= rkClub;
    }
    // Only the pointer is dropped; whoever created the engine still has to dispose of it.
    tableStore = nullptr;
    CurrentStage = 1;
}
