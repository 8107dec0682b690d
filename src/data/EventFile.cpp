/*
 * Keeps an event's data as fifteen working files, one per record kind, and packs them into a
 * single event file or unpacks them again. CheckEventFile judges a file and asks the user,
 * UnpackEventFile writes its parts out, OpenEventFiles opens them, and PackEventFile gathers them
 * and closes the event. In table mode competitor records live in an engine's tables, which go into
 * the event file as records or as whole table files; the header's TablesByte tells which. The
 * functions share the assigned base name and the open flag. Packing and unpacking turn an
 * EInOutError into a message and false.
 */
#include "data/EventFile.h"

#include "common/FileDialog.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "platform/SideBySide.h"
#include "platform/WholeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace RecordCodec;

// Hundredfold version of the event file last accepted by CheckEventFile; a refused file leaves it
// as it was, and ResetEventFiles puts it back to 0.
int32_t EventDataVersion = 0;
// While true, CheckEventFile refuses files whose format level is above this program's own; false
// skips that test alone.
bool TestDataLevel = true;

namespace {

// The order of the parts inside the event file, and so part of the file format: part n is element
// n - 1, and a changed order would read existing files as the wrong kinds. Parts 1 to 8 hold
// course data and 9 to 15 competitor data, which the code tells apart with kind >= rkClub, so the
// enum's order matters too.
constexpr TRecordKind PartKinds[EventFileParts]
    = {rkEventSettings, rkControl, rkCourse, rkClass, rkLegClimb, rkTeamVariant, rkLine,
        rkLinePoint, rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// The order in which the working files are opened and renamed.
constexpr TRecordKind OpenOrder[EventFileParts]
    = {rkControl, rkCourse, rkClass, rkEventSettings, rkLegClimb, rkTeamVariant, rkLine,
        rkLinePoint, rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// Together with CompetitorKinds this covers the same fifteen kinds as OpenOrder, each once.
// Creating and closing go through these two lists, opening and renaming through OpenOrder, so a
// new kind has to be entered in both places and in PartKinds.
constexpr TRecordKind CourseKinds[] = {
    rkControl, rkCourse, rkClass, rkEventSettings, rkLegClimb, rkTeamVariant, rkLine, rkLinePoint};
constexpr TRecordKind CompetitorKinds[]
    = {rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// The base name fixed by AssignWorkingFiles, so that a later change of CurrentEventName does not
// send the functions here to another event's files.
QString assignedBase;
// True only once the whole set has been opened or created; a failure halfway leaves it false.
bool filesOpen = false;

// Until a base has been assigned, or after ResetEventFiles, the current event name is used
// directly.
QString workingBase()
{
    return assignedBase.isEmpty() ? CurrentEventName : assignedBase;
}

// The table engine keeps the competitor kinds only when it is installed; without it they stay
// in their own working files, so nothing is ever dropped.
bool tablesInUse()
{
    return UseDBTables && TableStore() != nullptr;
}

// The order kind >= rkClub keeps course kinds out whatever KindUsesTable says of them; a
// competitor kind not marked there stays in its working file even in table mode.
bool kindInTable(TRecordKind kind)
{
    return tablesInUse() && kind >= rkClub && KindUsesTable[kind];
}

// Versions are stored as whole hundredths: 807 becomes "8.07".
QString versionText(int32_t version)
{
    return QString::number(version / 100.0, 'f', 2);
}

// The existing file base + suffix, the suffix in any letter case; the name as it stands when
// there is none. The base's own letters must match, so that two events whose names differ in
// case only never take each other's files.
QString findWithSuffix(const QString &base, const QString &suffix)
{
    const QString exact = base + suffix;
    // The exact name wins, which also spares the folder scan in the usual case.
    if (QFileInfo::exists(exact)) return exact;
    const QFileInfo info(exact);
    const QString stem = QFileInfo(base).fileName();
    const QDir dir(info.path());
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        // The equal length makes what follows the stem exactly as long as the suffix, so a longer
        // name that merely begins alike is not taken. For the stem "Race" and suffix ".abc",
        // "Race.ABC" matches, while "race.abc" and "Race2.abc" do not.
        if (entry.size() == stem.size() + suffix.size() && entry.startsWith(stem)
            && entry.mid(stem.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return exact;
}

// For finding a file that may already exist in another letter case; files about to be created get
// their name from WorkingFileName instead.
QString existingWorkingFile(const QString &base, TRecordKind kind)
{
    return findWithSuffix(base, Product::WorkFileStem + QLatin1Char(RecordFileLetter(kind)));
}

// Turns the false of OpenRecordFile into an exception, so a series of creations stops at the first
// failure.
void createOpen(TRecordKind kind, const QString &base)
{
    const QString name = WorkingFileName(base, kind);
    if (!OpenRecordFile(kind, name, true))
        throw EInOutError(name, LangText("Soubor nelze vytvořit", "The file cannot be created"));
}

void createEmptyFile(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(name, file.errorString());
}

// The engine's files in the table folder; a user's own files there are never touched.
void removeTableFiles(const QString &folder)
{
    for (const QString &name : TableStore()->EventTableFiles()) {
        const QString path = findWithSuffix(folder + QLatin1Char('/'), name);
        if (QFileInfo(path).isFile() && !QFile::remove(path))
            throw EInOutError(path, LangText("Soubor nelze smazat", "The file cannot be deleted"));
    }
}

// Does nothing outside table mode. In an existing folder the engine's old files go first, so the
// new tables do not meet leftovers of an earlier event.
void createTablesIn(const QString &folder)
{
    if (!tablesInUse()) return;
    if (DirExists(folder))
        removeTableFiles(folder);
    else if (!QDir().mkpath(folder))
        throw EInOutError(
            folder, LangText("Složku nelze vytvořit", "The folder cannot be created"));
    TableStore()->CreateEventTables(folder);
}

// Table mode with an engine that keeps a file per table: the event file carries those files.
bool packsTableFiles()
{
    // The header has one flag for the seven competitor parts together, so a single kind without a
    // table file of its own makes the whole pack use records instead.
    if (!tablesInUse()) return false;
    for (TRecordKind kind : CompetitorKinds) {
        if (!KindUsesTable[kind] || TableStore()->TableFileName(kind).isEmpty()) return false;
    }
    return true;
}

// Whether parts 9..15 of a file of tables are table files of the installed engine (Paradox
// tables are not).
bool holdsOurTables(QFile &file, const TEventFileHeader &header)
{
    // Needs all fifteen parts, since a shorter file cannot supply every table. Reading the marks
    // moves the file position, so whoever reads a part afterwards has to seek to it.
    if (header.TablesByte != 1 || !TableStore() || header.PartCount < EventFileParts) return false;
    qint64 at = header.Size();
    // Course parts are walked too, though not examined, because a part's place is known only as
    // the sum of the header and the sizes before it.
    for (int part = 1; part <= EventFileParts; ++part) {
        const TRecordKind kind = EventFilePartKind(part);
        if (kind >= rkClub) {
            if (!file.seek(at) || !TableStore()->IsTableFile(file.read(16))) return false;
        }
        at += header.PartSizes[size_t(part - 1)];
    }
    return true;
}

QString damagedTablesText()
{
    return LangText("Tabulky závodníků v souboru závodu jsou poškozené.",
        "The competitor tables in the event file are damaged.");
}

// Why an event file with this header cannot be read; empty when its parts lie sound.
QString structureFault(const TEventFileHeader &header, qint64 fileSize)
{
    // The count is tested before Size() is used, because Size() clamps it and would hide a value
    // out of range.
    if (header.PartCount < 1 || header.PartCount > EventFileParts)
        return FormatS(LangText("Počet částí %s není v rozsahu 1 až 15.",
                           "The part count %s is not within 1 to 15."),
            {QString::number(header.PartCount)});
    if (header.TablesByte > 1)
        return LangText(
            "Neznámý způsob uložení dat závodníků.", "Unknown way of storing the competitor data.");
    if (fileSize < header.Size())
        return LangText("Hlavička souboru je neúplná.", "The file header is incomplete.");
    qint64 end = header.Size();
    for (int part = 1; part <= header.PartCount; ++part) {
        const qint64 size = header.PartSizes[size_t(part - 1)];
        // Compared with the bytes left rather than by adding first, so end never passes the file's
        // length. In a file of 1000 bytes with a 74-byte header, a first part of 926 bytes fits
        // and one of 927 does not.
        if (size < 0 || size > fileSize - end)
            return FormatS(LangText("Část %s přesahuje konec souboru.",
                               "Part %s runs beyond the end of the file."),
                {QString::number(part)});
        end += size;
        const TRecordKind kind = EventFilePartKind(part);
        // Paradox tables are not records of ours and are never read.
        const bool foreignTable = kind >= rkClub && header.TablesByte == 1;
        // A part that is no multiple of its record size would shift or cut its last record. Table
        // files have their own layout, so this test is left out for them.
        if (!foreignTable && size % KindRecordSize(kind) != 0)
            return FormatS(LangText("Část %s neobsahuje celé záznamy.",
                               "Part %s does not hold whole records."),
                {QString::number(part)});
    }
    // Bytes after the last part are not counted as a fault.
    return QString();
}

void reportDamaged(const QString &fileName, const QString &fault)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Soubor %s je poškozený nebo to není soubor závodu.",
                    "The file %s is damaged or is not an event file."),
            {fileName})
            + QLatin1Char('\n') + fault,
        mtError, mbOK, 0);
}

void reportCannotOpen(const QString &fileName, const QString &reason)
{
    MyMessageDlg(QString(),
        FormatS(LangText("Soubor závodu %s nelze otevřít.", "The event file %s cannot be opened."),
            {fileName})
            + QLatin1Char('\n') + reason,
        mtError, mbOK, 0);
}

bool hasMagic(const QByteArray &bytes)
{
    return bytes.size() >= 4 && bytes.startsWith(QByteArrayLiteral("TRKN"));
}

// Copies `size` bytes in whole blocks, then the remainder: 0 when all went, 1 when a block
// and 2 when the remainder was read or written short.
struct CopyResult
{
    // Callers that throw put the number in the log or only test it for 0; readShort decides which
    // of the two devices is asked for the reason.
    int fault = 0;
    bool readShort = false;
};

// Works from the current position of both devices, so the caller must have placed them, and leaves
// them behind the copied bytes when all went well.
CopyResult copyBlocks(QIODevice &from, QIODevice &to, qint64 size)
{
    // Many blocks at a time: the parts of a big event run to hundreds of megabytes, and a
    // system call per block would cost more than the copying.
    constexpr qint64 ChunkBytes = qint64(PackBlockSize) * 256;
    // A small part gets a buffer of just its size; for 0 bytes the buffer is empty and the loop
    // below does not run.
    std::vector<char> chunk(size_t(std::min<qint64>(std::max<qint64>(size, 0), ChunkBytes)));
    // With blocks of B bytes and 2.5 B to copy, this is 2 B: a copy that stops at 1.5 B reports 1,
    // and one that stops at 2.2 B reports 2.
    const qint64 wholeBlocks = size / PackBlockSize * PackBlockSize;
    // A fault in the last, partial block is told apart from one in a whole block.
    const auto faultAt = [&](qint64 position) { return position < wholeBlocks ? 1 : 2; };
    qint64 done = 0;
    while (done < size) {
        const qint64 n = std::min<qint64>(size - done, ChunkBytes);
        const qint64 got = from.read(chunk.data(), n);
        // A failed read returns -1, which counts here as no bytes, so the fault is placed at the
        // start of this chunk and not before it.
        if (got != n) return {faultAt(done + std::max<qint64>(got, 0)), true};
        const qint64 put = to.write(chunk.data(), n);
        if (put != n) return {faultAt(done + std::max<qint64>(put, 0)), false};
        done += n;
    }
    return {};
}

QString shortCopyReason(const CopyResult &result, const QIODevice &from, const QIODevice &to)
{
    QString reason = result.readShort
        ? LangText("Blok dat nebyl celý přečten", "A block of data was read short")
        : LangText("Blok dat nebyl celý zapsán (disk je možná plný)",
            "A block of data was written short (the disk may be full)");
    // Only the side that failed is asked. "Unknown error" is the text Qt gives when a device has
    // recorded no reason, and it would tell the user nothing.
    const QString detail = (result.readShort ? from : to).errorString();
    if (!detail.isEmpty() && detail != QLatin1String("Unknown error"))
        reason += QStringLiteral(": ") + detail;
    return reason;
}

// A working file of the open event appended to the pack: its whole records only, so the
// size in the header and the bytes copied always agree.
void packWorkingFile(TRecordKind kind, QIODevice &out)
{
    const QString name = existingWorkingFile(workingBase(), kind);
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(name, in.errorString());
    const int recordSize = KindRecordSize(kind);
    // Integer division drops the tail: with records of 100 bytes, a file of 1050 gives 1000 to
    // pack, and the other 50 are only logged.
    const qint64 size = in.size() / recordSize * recordSize;
    if (size != in.size())
        WriteLog(QStringLiteral("Working file %1 ends in a partial record; %2 bytes not packed")
                     .arg(name)
                     .arg(in.size() - size),
            1);
    const CopyResult copied = copyBlocks(in, out, size);
    if (copied.fault != 0) throw EInOutError(name, shortCopyReason(copied, in, out));
}

// The file of an open table appended to the pack whole.
void packTableFile(TRecordKind kind, QIODevice &out)
{
    // The engine names the file of the table it has open. An empty name means there is nothing to
    // copy, and the error then shows the table's plain file name instead.
    const QString name = TableStore()->OpenTableFile(kind);
    if (name.isEmpty())
        throw EInOutError(TableStore()->TableFileName(kind),
            LangText("Tabulka není otevřená", "The table is not open"));
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(name, in.errorString());
    const CopyResult copied = copyBlocks(in, out, in.size());
    if (copied.fault != 0) throw EInOutError(name, shortCopyReason(copied, in, out));
}

// The source must already stand at the start of the part. An existing file is emptied first, and a
// size of 0 leaves an empty file.
void extractToFile(QIODevice &from, const QString &name, qint64 size)
{
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EInOutError(name, out.errorString());
    const CopyResult copied = copyBlocks(from, out, size);
    if (copied.fault != 0) {
        WriteLog(QStringLiteral("error unpack files (%1)").arg(copied.fault), 1);
        throw EInOutError(name, shortCopyReason(copied, from, out));
    }
}

} // namespace

// ---- Header

int TEventFileHeader::Size() const
{
    // Fourteen fixed bytes and four for each part's size: 74 for fifteen parts, 26 for three. The
    // clamp keeps a negative or huge count read from a file from sending encode and decode beyond
    // the fifteen sizes.
    return 14 + 4 * std::clamp<int>(PartCount, 0, EventFileParts);
}

// Lays the fields out as decode expects them: the mark at 0, the version at 4, four single bytes
// at 8 to 11, the part count at 12 and the part sizes from 14 on. A change of an offset has to be
// made in both methods.
QByteArray TEventFileHeader::encode() const
{
    QByteArray bytes(Size(), '\0');
    const Bytes rec = bytesOf(bytes);
    // Exactly four bytes are written; a shorter Magic is filled up with zeros.
    for (int i = 0; i < 4; ++i)
        writeU8(rec, size_t(i), i < Magic.size() ? uint8_t(Magic.at(i)) : 0);
    writeI32(rec, 4, DataVersion);
    writeU8(rec, 8, TablesByte);
    writeU8(rec, 9, FormatLevel);
    writeU8(rec, 10, Reserved10);
    writeU8(rec, 11, Reserved11);
    writeI16(rec, 12, PartCount);
    for (int part = 0; 14 + 4 * part < Size(); ++part)
        writeI32(rec, size_t(14 + 4 * part), PartSizes[size_t(part)]);
    return bytes;
}

bool TEventFileHeader::decode(const QByteArray &bytes)
{
    const ConstBytes rec = bytesOf(bytes);
    Magic = bytes.left(4);
    DataVersion = readI32(rec, 4);
    TablesByte = readU8(rec, 8);
    FormatLevel = readU8(rec, 9);
    Reserved10 = readU8(rec, 10);
    Reserved11 = readU8(rec, 11);
    // Has to be read before the sizes, because Size() depends on it and bounds the loop below.
    PartCount = readI16(rec, 12);
    // Sizes beyond the count read as 0 instead of keeping values from an earlier decode.
    PartSizes.fill(0);
    for (int part = 0; 14 + 4 * part < Size(); ++part)
        PartSizes[size_t(part)] = readI32(rec, size_t(14 + 4 * part));
    // False when the bytes end before the size list that the count calls for. UnpackEventFile and
    // CheckEventFile do not look at this answer; they compare Size() with the file's length in
    // structureFault.
    return bytes.size() >= 14 && bytes.size() >= Size();
}

TEventFileHeader NewEventFileHeader()
{
    TEventFileHeader header;
    header.DataVersion = Product::ProgramVersion;
    // Own-record parts; packing in table mode sets it when the parts are table files.
    header.TablesByte = 0;
    header.FormatLevel = Product::DataFormatGeneration;
    return header;
}

// Parts count from 1, as in the messages to the user; a number outside 1 to 15 gives kind 0
// instead of reading past the array.
TRecordKind EventFilePartKind(int part)
{
    return part >= 1 && part <= EventFileParts ? PartKinds[part - 1] : TRecordKind(0);
}

QString WorkingFileName(const QString &base, TRecordKind kind)
{
    return base + Product::WorkFileStem + QLatin1Char(RecordFileLetter(kind));
}

QString EventFileName(const QString &base)
{
    // An event file whose extension is in another letter case is found and used again, so saving
    // does not put a second file beside it.
    return findWithSuffix(base, Product::EventFileExt);
}

// ---- Working files

void AssignWorkingFiles()
{
    assignedBase = CurrentEventName;
}

bool EventFilesOpen()
{
    return filesOpen;
}

bool OpenEventFiles()
{
    // Opening twice is harmless, which lets PackEventFile and others call this without knowing the
    // state.
    if (filesOpen) return true;
    const QString base = workingBase();
    for (TRecordKind kind : OpenOrder) {
        const QString name = existingWorkingFile(base, kind);
        // All fifteen files must exist, including those of kinds kept in tables; that is why
        // creating and unpacking leave empty working files for such kinds.
        if (!QFileInfo(name).isFile() || !OpenRecordFile(kind, name, false)) {
            // All or nothing: every kind is closed again, so a half-open event is never left
            // behind.
            for (TRecordKind k : OpenOrder)
                CloseRecordFile(k);
            WriteLog(QStringLiteral("Working file not opened: ") + name, 1);
            MyMessageDlg(QString(),
                FormatS(LangText("Pracovní soubor %s nelze otevřít.",
                            "The working file %s cannot be opened."),
                    {name}),
                mtError, mbOK, 0);
            return false;
        }
    }
    // The tables come last, in a folder named exactly like the base. When they fail, the record
    // files just opened are closed again as well.
    if (tablesInUse() && !TableStore()->OpenEventTables(base)) {
        TableStore()->CloseEventTables();
        for (TRecordKind kind : OpenOrder)
            CloseRecordFile(kind);
        QString message;
        if (NetworkMode) {
            message = LangText("V síťovém režimu je nutno ze všech počítačů otevírat data se "
                               "stejným názvem disku a složky.",
                          "It is neccessaary to open data as the same disk letter and the same "
                          "folder name from all computers in network.")
                + QStringLiteral("\n [") + CurrentEventName + QStringLiteral("]\n")
                + LangText("Zkontroluj jména otevřených dat na ostatních počítačích v síti.",
                    "Check names of opened data on other computers in network.");
        } else {
            message = LangText("Chyba otevření tabulky PARADOX. Zkontroluj instalaci Borland "
                               "Database Engine.",
                "Error open PARADOX table. Check your Borland Database Engine installation.");
        }
        MyMessageDlg(QString(), message, mtError, mbOK, 0);
        return false;
    }
    filesOpen = true;
    return true;
}

void CreateWorkingFiles()
{
    // An open event is left as it is, so its files are not created over.
    if (filesOpen) return;
    const QString base = workingBase();
    for (TRecordKind kind : CourseKinds)
        createOpen(kind, base);
    // The competitor working files are made in table mode as well, because OpenEventFiles asks for
    // the full set.
    RewriteCompetitorFiles();
    if (tablesInUse()) CreateEventTables();
    filesOpen = true;
}

void RewriteCompetitorFiles()
{
    // Does not look at filesOpen, since CreateWorkingFiles calls it before that flag is set. It
    // handles the working files only; tables are renewed by CreateEventTables.
    const QString base = workingBase();
    for (TRecordKind kind : CompetitorKinds)
        createOpen(kind, base);
}

void CloseCompetitorFiles()
{
    for (TRecordKind kind : CompetitorKinds)
        CloseRecordFile(kind);
}

void CreateEventTables()
{
    createTablesIn(workingBase());
}

void CloseEventTables()
{
    if (tablesInUse()) TableStore()->CloseEventTables();
}

void CloseEventFiles()
{
    // With no open event nothing is closed, so a repeated call does no harm. ResetEventFiles is
    // the one that closes the record files regardless of the flag.
    if (!filesOpen) return;
    for (TRecordKind kind : CourseKinds)
        CloseRecordFile(kind);
    CloseCompetitorFiles();
    CloseEventTables();
    filesOpen = false;
}

void DeleteWorkingFiles(const QString &base)
{
    for (TRecordKind kind : OpenOrder) {
        const QString name = existingWorkingFile(base, kind);
        if (QFileInfo(name).isFile()) QFile::remove(name);
    }
    // The base name doubles as the name of the table folder. Its engine files are removed first,
    // and a failure there throws before DeleteFolder is reached.
    if (tablesInUse() && DirExists(base)) {
        removeTableFiles(base);
        DeleteFolder(base);
    }
}

void RenameWorkingFiles(const QString &from, const QString &to)
{
    // Onto itself the files would be deleted before they are renamed.
    if (from == to) return;
    // Clears the target first, so that a kind missing from the source does not leave an old file
    // of the target mixed into the renamed event.
    DeleteWorkingFiles(to);
    for (TRecordKind kind : OpenOrder) {
        const QString source = existingWorkingFile(from, kind);
        if (QFileInfo(source).isFile()) RenameFileReplace(source, WorkingFileName(to, kind));
    }
    // Table files are copied, not moved, so the source folder keeps its own. The copies get the
    // engine's spelling of the names whatever the letter case of the source.
    if (tablesInUse() && DirExists(from)) {
        if (!QDir().mkpath(to))
            throw EInOutError(
                to, LangText("Složku nelze vytvořit", "The folder cannot be created"));
        for (const QString &name : TableStore()->EventTableFiles()) {
            const QString source = findWithSuffix(from + QLatin1Char('/'), name);
            if (QFileInfo(source).isFile()) CopyFileData(source, to + QLatin1Char('/') + name);
        }
    }
}

// ---- The event file

bool AppendFileToPack(QIODevice &from, QIODevice &to, qint64 size)
{
    // Reports only whether everything went; which block failed is dropped. Both devices are used
    // from where they stand.
    return copyBlocks(from, to, size).fault == 0;
}

bool ExtractPackPart(QIODevice &from, QIODevice &to, qint64 size)
{
    return copyBlocks(from, to, size).fault == 0;
}

// Writes room for the header, then the fifteen parts, then the real header, and counts the event
// as saved only after finishOrThrow. Whether it succeeds or fails, the event's files are closed at
// the end, so a caller that goes on working must open them again.
bool PackEventFile(const QString &base)
{
    GaugeStart(LangText("Ukládám data", "data saving"), EventFileParts);
    // OpenEventFiles has already told the user why it failed, so no second message is shown.
    if (!filesOpen && !OpenEventFiles()) {
        GaugeStop();
        return false;
    }
    const QString target = EventFileName(base);
    bool saved = false;
    bool heldTables = false;
    WholeFile out(target);
    try {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EInOutError(target, out.errorString());
        TEventFileHeader header = NewEventFileHeader();
        const bool tableFiles = packsTableFiles();
        header.TablesByte = tableFiles ? 1 : 0;
        if (tableFiles) {
            // The hold keeps the table files from changing while they are copied, so the parts
            // belong to one state of the data. heldTables remembers it for the catch block.
            if (!TableStore()->HoldTableFiles())
                throw EInOutError(target,
                    LangText("Tabulky závodníků právě zapisuje jiný počítač; zkus uložit znovu.",
                        "Another computer is writing the competitor tables; try saving again."));
            heldTables = true;
        }
        // The sizes are known once the parts are written; the header goes in last.
        if (out.write(QByteArray(EventFileHeaderSize, '\0')) != EventFileHeaderSize)
            throw EInOutError(target, out.errorString());
        for (int part = 1; part <= EventFileParts; ++part) {
            const TRecordKind kind = EventFilePartKind(part);
            // A part's size is taken from how far the output moved, because a part written by the
            // engine has no size known beforehand.
            const qint64 start = out.pos();
            const bool tableFile = tableFiles && kind >= rkClub;
            if (tableFile)
                packTableFile(kind, out);
            else if (kindInTable(kind))
                TableStore()->WriteKindPart(kind, out);
            else
                packWorkingFile(kind, out);
            const qint64 size = out.pos() - start;
            // The same rule that structureFault applies on reading, checked here so that a pack
            // that could not be opened again is not put in place.
            if (!tableFile && size % KindRecordSize(kind) != 0)
                throw EInOutError(target,
                    FormatS(LangText("Část %s neobsahuje celé záznamy.",
                                "Part %s does not hold whole records."),
                        {QString::number(part)}));
            // The header stores each size as a signed 32-bit number, so a part may have at most
            // 2147483647 bytes.
            if (size > std::numeric_limits<int32_t>::max())
                throw EInOutError(target,
                    FormatS(LangText("Část %s je větší, než soubor závodu dovoluje.",
                                "Part %s is larger than the event file allows."),
                        {QString::number(part)}));
            header.PartSizes[size_t(part - 1)] = int32_t(size);
            GaugeStep(part);
        }
        // Let go as soon as the parts are copied, so other computers wait no longer than needed.
        // Clearing the flag prevents a second release when writing the header fails.
        if (heldTables) {
            TableStore()->ReleaseTableFiles();
            heldTables = false;
        }
        // The encoded header must be as long as the room left for it at the start; a different
        // length would mean that the parts do not begin where the sizes say.
        if (!out.seek(0) || out.write(header.encode()) != EventFileHeaderSize)
            throw EInOutError(target, out.errorString());
        out.finishOrThrow();
        saved = true;
    } catch (const EInOutError &e) {
        // Released before the message box, which may stay open for a long time while other
        // computers wait.
        if (heldTables) TableStore()->ReleaseTableFiles();
        out.discard();
        WriteLog(
            QStringLiteral("error pack files (1) ") + e.FileName + QStringLiteral(": ") + e.Reason,
            1);
        MyMessageDlg(QString(),
            FormatS(LangText("Data se nepodařilo uložit do souboru %s.",
                        "The data could not be saved in the file %s."),
                {target})
                + QLatin1Char('\n') + e.FileName + QStringLiteral(": ") + e.Reason
                + QLatin1Char('\n')
                + LangText("Dřívější soubor závodu zůstal beze změny a pracovní soubory jsou "
                           "zachovány.",
                    "The previous event file is unchanged and the working files are kept."),
            mtError, mbOK, 0);
    }
    // Reached after both success and failure.
    CloseEventFiles();
    GaugeStop();
    return saved;
}

// Splits an event file into working files, which the caller then opens with OpenEventFiles. An
// import leaves the open event and its flag alone; otherwise the open event is closed first. False
// comes after a message to the user.
bool UnpackEventFile(const QString &base, bool forImport, const QString &target)
{
    // Where the working files (and table files) go: beside the event file unless for import,
    // which may name another place so that nothing is written beside the other event.
    const QString out = forImport && !target.isEmpty() ? target : base;
    const QString name = EventFileName(base);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        reportCannotOpen(name, file.errorString());
        return false;
    }
    TEventFileHeader header;
    const QByteArray first = file.read(EventFileHeaderSize);
    header.decode(first);
    const QString fault = hasMagic(first)
        ? structureFault(header, file.size())
        : LangText("Soubor nezačíná označením souboru závodu.",
            "The file does not begin with the mark of an event file.");
    // Judged before CloseEventFiles, so a damaged file leaves the event that is open now
    // untouched.
    if (!fault.isEmpty()) {
        reportDamaged(name, fault);
        return false;
    }

    if (!forImport) CloseEventFiles();
    const bool fileHasTables = header.TablesByte == 1;
    // Our own table files go into the table folder in table mode; in own-file mode they are
    // read into the working files, so no competitor is lost. Either way they are checked in a
    // folder of their own before any file of the event is replaced. (An import in table mode
    // cannot open them beside the open event's tables: it takes them as they come.)
    const bool ourTables = holdsOurTables(file, header);
    // When the file holds our tables, exactly one of this and convertTables is true: the tables
    // are either taken over as files or turned into records.
    const bool tableFilesIn = ourTables && tablesInUse();
    const bool convertTables = ourTables && !tablesInUse();
    const bool checkTables = ourTables && !(forImport && tablesInUse());
    // Own-record parts are loaded into fresh tables in table mode. A file of the Windows
    // program's tables: its competitor parts are not ours to read, and the user was told that
    // they are lost.
    const bool loadTables = !forImport && tablesInUse() && !ourTables;
    // Start of each part, as a running sum: with a 74-byte header and parts of 100, 0 and 50 bytes
    // the starts are 74, 174 and 174. Parts beyond the header's count get the end of the data and,
    // from sizeOf, the size 0.
    std::array<qint64, EventFileParts> starts {};
    qint64 end = header.Size();
    for (int part = 1; part <= EventFileParts; ++part) {
        starts[size_t(part - 1)] = end;
        if (part <= header.PartCount) end += header.PartSizes[size_t(part - 1)];
    }
    const auto sizeOf = [&](int part) {
        return part <= header.PartCount ? qint64(header.PartSizes[size_t(part - 1)]) : 0;
    };
    // An empty part needs no position, since nothing is read from it.
    const auto seekPart = [&](int part) {
        if (sizeOf(part) > 0 && !file.seek(starts[size_t(part - 1)]))
            throw EInOutError(name, file.errorString());
    };
    // The folder is deleted when this goes out of scope, on success and on failure. It is declared
    // outside the try block so that the catch block can close the tables while their files still
    // exist.
    std::unique_ptr<QTemporaryDir> checked;
    bool tablesOpen = false;
    // Loading or converting a big event's competitors takes seconds.
    GaugeStart(LangText("Načítám data", "data loading"), EventFileParts);
    // Stops the gauge on every way out, including exceptions that the catch block below does not
    // take.
    struct GaugeEnd
    {
        ~GaugeEnd() { GaugeStop(); }
    } gaugeEnd;
    try {
        if (checkTables) {
            // Made beside the destination, so the checked files can be renamed into place instead
            // of being copied from another drive.
            checked = std::make_unique<QTemporaryDir>(out + QStringLiteral("-XXXXXX"));
            if (!checked->isValid()) throw EInOutError(out, checked->errorString());
            // The tables of a big event run to hundreds of megabytes: each is copied out on a
            // thread of its own, through a handle of its own on the event file.
            std::vector<std::pair<int, QString>> tableParts;
            for (int part = 1; part <= EventFileParts; ++part) {
                const TRecordKind kind = EventFilePartKind(part);
                if (kind >= rkClub)
                    tableParts.emplace_back(
                        part, checked->filePath(TableStore()->TableFileName(kind)));
            }
            RunSideBySide(int(tableParts.size()), [&](int i) {
                const auto &[part, table] = tableParts[size_t(i)];
                // A file object has a single read position; threads sharing one would move it
                // under each other.
                QFile from(name);
                if (!from.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
                    || (sizeOf(part) > 0 && !from.seek(starts[size_t(part - 1)])))
                    throw EInOutError(name, from.errorString());
                extractToFile(from, table, sizeOf(part));
            });
            // Set before the attempt, so the catch block also closes tables after an opening that
            // got only part of the way.
            tablesOpen = true;
            if (!TableStore()->OpenEventTables(checked->path()))
                throw EInOutError(name, damagedTablesText());
            if (convertTables) {
                QList<std::pair<TRecordKind, QString>> parts;
                // Each converted part goes into the temporary folder under its bare record letter,
                // the name by which the loop below fetches it.
                for (TRecordKind kind : CompetitorKinds)
                    parts.append(
                        {kind, checked->filePath(QString(QLatin1Char(RecordFileLetter(kind))))});
                TableStore()->WriteKindParts(parts);
            }
            // Closed before the files are renamed below; on Windows an open file generally cannot
            // be moved.
            TableStore()->CloseEventTables();
            tablesOpen = false;
        }
        if (loadTables) createTablesIn(base);
        // The old table files go only now, after the new ones have passed the check.
        if (tableFilesIn) {
            if (DirExists(out))
                removeTableFiles(out);
            else if (!QDir().mkpath(out))
                throw EInOutError(
                    out, LangText("Složku nelze vytvořit", "The folder cannot be created"));
        }
        for (int part = 1; part <= EventFileParts; ++part) {
            const TRecordKind kind = EventFilePartKind(part);
            const QString target = WorkingFileName(out, kind);
            const qint64 size = sizeOf(part);
            // In a file of 12 parts, parts 13 to 15 (rkPunch, rkFinishQueue and rkTeam) are not
            // readable and end as empty working files. So do competitor parts stored as tables
            // that are not ours.
            const bool readable = part <= header.PartCount && !(kind >= rkClub && fileHasTables);
            if (ourTables && kind >= rkClub) {
                const QString table = out + QLatin1Char('/') + TableStore()->TableFileName(kind);
                // Only an import in table mode comes here without a check; its tables are copied
                // straight from the event file.
                if (!checkTables) {
                    seekPart(part);
                    extractToFile(file, table, size);
                } else if (tableFilesIn) {
                    RenameFileReplace(checked->filePath(TableStore()->TableFileName(kind)), table);
                }
                // convertTables implies checkTables, so the converted records are already waiting
                // in the temporary folder. Otherwise the data is in the table, and the working
                // file is only there to complete the set.
                if (convertTables)
                    RenameFileReplace(
                        checked->filePath(QString(QLatin1Char(RecordFileLetter(kind)))), target);
                else
                    createEmptyFile(target);
            } else if (readable && loadTables && kind >= rkClub && KindUsesTable[kind]) {
                seekPart(part);
                // The engine takes the records straight from the event file, so the position set
                // just before must be the start of this part.
                TableStore()->ReadKindPart(kind, file, size);
                createEmptyFile(target);
            } else if (readable) {
                seekPart(part);
                extractToFile(file, target, size);
            } else {
                // Parts an older file lacks and parts not read become empty working files,
                // so the event opens with none of them missing.
                createEmptyFile(target);
            }
            GaugeStep(part);
        }
        if (loadTables) TableStore()->CloseEventTables();
    } catch (const EInOutError &e) {
        // Covers both uses of the engine: fresh tables being loaded and the temporary ones being
        // checked.
        if (loadTables || tablesOpen) TableStore()->CloseEventTables();
        WriteLog(
            QStringLiteral("error unpack files ") + e.FileName + QStringLiteral(": ") + e.Reason,
            1);
        MyMessageDlg(QString(),
            FormatS(LangText("Soubor závodu %s se nepodařilo rozbalit.",
                        "The event file %s could not be unpacked."),
                {name})
                + QLatin1Char('\n') + e.FileName + QStringLiteral(": ") + e.Reason,
            mtError, mbOK, 0);
        return false;
    }
    if (!forImport) filesOpen = false;
    return true;
}

bool CheckEventFile(const QString &fileName, bool conversionAllowed)
{
    QString resolved = fileName;
    // Tries the extension in other letter cases when the name as given does not exist; a name
    // without an extension is used as it stands.
    if (!QFileInfo::exists(resolved) && NameHasExtension(fileName)) {
        const QString stem = StripExtension(fileName);
        resolved = findWithSuffix(stem, fileName.mid(stem.size()));
    }
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly)) {
        reportCannotOpen(resolved, file.errorString());
        return false;
    }
    const QByteArray first = file.read(EventFileHeaderSize);
    TEventFileHeader header;
    header.decode(first);

    if (!hasMagic(first)) {
        MyMessageDlg(QString(),
            LangText("Data nejsou ve formátu", "Data has not format") + QLatin1Char(' ')
                + Product::Title,
            mtError, mbOK, 0);
        return false;
    }
    // For versions up to 8.07 these header bytes are not relied on and get fixed values. This has
    // to come before the level test below, which would otherwise judge whatever they contain.
    if (header.DataVersion <= 807) {
        header.FormatLevel = 1;
        header.Reserved10 = 0;
        header.Reserved11 = 0;
    }
    // The question appears only for tables the installed engine does not recognise, or when there
    // is no engine; our own tables can be read, so nothing would be lost.
    if (header.TablesByte == 1 && !holdsOurTables(file, header)
        && MyMessageDlg(QString(),
               LangText("Data obsahují data závodníků. Po otevření budou data závodníků "
                        "ztracena. Otevřít?",
                   "Data contains data of competitors. After opening they will lost. Open?"),
               mtConfirmation, mbYesNo, 0)
            != mrYes)
        return false;
    if (TestDataLevel && header.FormatLevel > Product::DataFormatGeneration) {
        MyMessageDlg(QString(),
            FormatS(LangText("Data nelze otevřít, jsou vytvořena novější verzí %s.",
                        "Can not open data, they are created from a newer version %s."),
                {versionText(header.DataVersion)}),
            mtWarning, mbOK, 0);
        return false;
    }
    if (header.DataVersion < Product::OldestDataVersion) {
        MyMessageDlg(QString(),
            LangText("Data musí být nejméně verze", "Data must be at least of version")
                + QLatin1Char(' ') + versionText(Product::OldestDataVersion),
            mtError, mbOK, 0);
        return false;
    }
    // Comes after the version tests, so a file that is too new or too old is reported as such and
    // not as damaged.
    const QString fault = structureFault(header, file.size());
    if (!fault.isEmpty()) {
        reportDamaged(resolved, fault);
        return false;
    }
    // This only asks; nothing is converted here. With conversionAllowed false the user is told to
    // open and save that event separately first.
    if (header.DataVersion < Product::ConvertBelowVersion) {
        const QString text = FormatS(LangText("Data jsou verze %s.", "Data are version %s."),
            {versionText(header.DataVersion)});
        if (!conversionAllowed) {
            MyMessageDlg(QString(),
                text + QLatin1Char(' ')
                    + LangText("Nejprve otevři a ulož data samostatně.",
                        "First open and save data separately."),
                mtWarning, mbOK, 0);
            return false;
        }
        if (MyMessageDlg(QString(),
                text + QLatin1Char(' ')
                    + LangText("Převést do současného formátu?", "Convert to current format?"),
                mtConfirmation, mbYesNo, 0)
            != mrYes)
            return false;
    }
    // Reached only when every test and question has passed.
    EventDataVersion = header.DataVersion;
    return true;
}

// ---- Paths and the data folder

bool CheckPathLength(const QString &path, bool show, int &room)
{
    // How many characters a file name may still have in the data folder, whatever path is given: a
    // folder of 40 characters and the 10 of "/person.db" leave 148. It is set before the test, so
    // the caller has it either way, and it can be negative.
    room = 198 - int((GetDataFolder() + QStringLiteral("/person.db")).size());
    if (path.size() < MaxPathLength) return true;
    if (show)
        MyMessageDlg(QString(),
            LangText("Příliš dlouhé jméno cesty a souboru", "Too large path and filename")
                + QStringLiteral(": \n") + path,
            mtError, mbOK, 0);
    return false;
}

bool CheckPathLength(const QString &path, bool show)
{
    int room = 0;
    return CheckPathLength(path, show, room);
}

// Repeats until the data folder can be used or the user cancels. Only cancelling the choice gives
// false.
bool CheckDataFolder()
{
    for (;;) {
        const QString folder = GetDataFolder();
        int room = 0;
        // The order matters: the first call fills room, which the second condition reads. A folder
        // of 180 characters leaves 8 and passes; one of 181 leaves 7 and fails.
        if (CheckPathLength(folder + QLatin1Char('/'), false, room) && room > 7
            && CheckFolderWritable(folder))
            return true;
        // Only the lack of room is explained here; a folder that fails for another reason leads
        // straight to the choice below.
        if (room < 8) {
            MyMessageDlg(QString(),
                FormatS(LangText("Nastavená složka dat  \"%s\"  umožňuje ukládat jen soubory s "
                                 "délkou %s znaků.",
                            "Used data folder  \"%s\"  allows to store files with %s characters "
                            "only."),
                    {folder, QString::number(room)})
                    + QLatin1Char('\n')
                    + FormatS(LangText("Vyžadováno je alespoň %s znaků",
                                  "At least %s characters is required"),
                        {QStringLiteral("8")}),
                mtError, mbOK, 0);
        }
        QString chosen = DirExists(folder) ? folder : DocumentsFolder;
        // On cancel the stored setting stays as it was, because the choice is still only in the
        // local variable.
        if (!ChooseFolder(LangText("Složka dat", "Data folder"), chosen)) return false;
        // Stored before it is tested; the next round asks GetDataFolder again and puts its answer
        // through the same checks.
        StartupSettings.DataFolderSetting = chosen;
        SaveStartupSettings();
    }
}

// Returns this module to its starting state. Unlike CloseEventFiles it closes the record files
// even when filesOpen is false, as after a failed creation, and it does not close the engine's
// tables.
void ResetEventFiles()
{
    for (TRecordKind kind : OpenOrder)
        CloseRecordFile(kind);
    filesOpen = false;
    assignedBase.clear();
    EventDataVersion = 0;
    TestDataLevel = true;
}
