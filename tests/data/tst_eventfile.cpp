/*
 * Exercises the packing, checking and unpacking of event files, largely on real files in one
 * shared temporary directory. A typical test builds an event with newEvent or a byte image with
 * eventFile, runs CheckEventFile, UnpackEventFile or PackEventFile on it, and compares files,
 * messages and globals afterwards. Mode, stage and event name live in globals, so init resets the
 * modes and the stage before each test, and a test that wants tables switches to them before it
 * creates an event. FakeTables, RecordingDevice and the scripted dialogs replace the table engine,
 * the target device and the user, and record what reached them.
 */
#include "common/FileDialog.h"
#include "common/ProgramIni.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "platform/Folders.h"
#include "platform/InOutError.h"
#include "support/FileSizeLimit.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <fcntl.h>
#include <random>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A save that dies between its finished temporary file and the rename: the test's stand-in for
// rename ends the process there when asked to; otherwise it renames.
static volatile int exitInRename = 0;
// Defined in the test program itself, so calls to rename that the dynamic linker resolves land
// here instead of in the C library.
extern "C" int rename(const char *from, const char *to)
{
    // _exit runs no destructors and flushes no buffers, so the files are left as a sudden death of
    // the process would leave them. The value doubles as the exit status the parent looks for.
    if (exitInRename != 0) _exit(exitInRename);
    // Calling rename here would recurse into this function; renameat with AT_FDCWD on both sides
    // resolves relative paths just as rename does.
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// The kinds that move into the tables in table mode. They are parts 9 to 15 of an event file;
// parts 1 to 8 stay in working files in both modes.
constexpr TRecordKind CompetitorKinds[]
    = {rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// A failing QVERIFY or QCOMPARE in a helper records the failure but returns from the helper only,
// so the calling test runs on to its next check.
void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Encodes a value as the header stores its 32-bit fields, lowest byte first. The cast to unsigned
// makes the shifts well defined for negative values: -167 becomes 59 FF FF FF.
QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(uint32_t(v) >> (8 * i));
    return b;
}

// An event file of the given parts behind a header with the given fields.
QByteArray eventFile(const QList<QByteArray> &parts, int32_t version = 1190, uint8_t tables = 0,
    uint8_t level = 2, const QByteArray &magic = "TRKN")
{
    // The sizes in the header are taken from the parts themselves, so the image is consistent by
    // construction. Tests of damage patch the finished bytes or pass a part that is cut short.
    TEventFileHeader h;
    h.Magic = magic;
    h.DataVersion = version;
    h.TablesByte = tables;
    h.FormatLevel = level;
    h.PartCount = int16_t(parts.size());
    QByteArray body;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Part numbers start at 1 but this array at 0, so part n has its size at index n - 1.
        h.PartSizes[size_t(i)] = int32_t(parts[i].size());
        body += parts[i];
    }
    return h.encode() + body;
}

// `n` records of the part's kind, each byte telling part and position apart.
QByteArray records(int part, int n)
{
    // The length follows the real record size of the kind, so the result holds whole records for
    // any n; n = 0 gives an empty part.
    const int size = KindRecordSize(EventFilePartKind(part));
    QByteArray bytes(qsizetype(size) * n, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(part * 31 + i * 7);
    // Values wrap at 256: part 2 begins 62, 69, 76 and part 3 begins 93, 100, 107. A part written
    // to the wrong file, or shifted by a byte, therefore fails the comparison.
    return bytes;
}

// One valid part for each kind. The settings part holds exactly one record; the others hold one to
// three by part % 3 + 1, for example three for part 2, one for part 3 and two for part 4.
QList<QByteArray> fifteenParts()
{
    QList<QByteArray> parts;
    for (int part = 1; part <= EventFileParts; ++part)
        parts.append(records(part, part == 1 ? 1 : part % 3 + 1));
    return parts;
}

// The table engine as the event file sees it: rows kept as own-record parts.
class FakeTables : public TTableStore
{
public:
    // Keyed by record kind; the value is the raw bytes of that kind's part, so a round trip can be
    // compared as a whole hash.
    QHash<int, QByteArray> rows;
    // The order of calls matters as much as their number: tests check that "create" comes first
    // and "close" last.
    QStringList calls;
    // Set to false to act out a table engine that cannot open its tables.
    bool openResult = true;

    // The record-level calls answer as an engine without records would. The tests that use this
    // class need only the whole-part calls further down, so code that tried to append a competitor
    // record through it would get false.
    bool GotoRecord(TRecordKind, int32_t) override { return false; }
    void RewindRecords(TRecordKind) override { }
    int32_t LastRecordNo(TRecordKind) override { return 0; }
    int32_t CurrentRecordPos(TRecordKind) override { return 1; }
    bool RecordsEof(TRecordKind) override { return true; }
    void ReadRecord(TRecordKind) override { }
    void WriteRecord(TRecordKind) override { }
    bool AppendRecord(TRecordKind) override { return false; }
    bool AppendCurrentRecord(TRecordKind) override { return false; }
    void DeleteRecord(TRecordKind) override { }
    int32_t SeekIndex(TRecordKind, int64_t) override { return -1; }
    int32_t SeekIndex(TRecordKind, const QString &) override { return -1; }
    int32_t FirstRecord(TRecordKind) override { return -1; }
    int32_t NextRecord(TRecordKind) override { return -1; }
    int32_t GotoNthRecord(TRecordKind, int) override { return -1; }
    int32_t RecordCount(TRecordKind) override { return 0; }
    void ReindexTables() override { }

    bool OpenEventTables(const QString &) override
    {
        calls << QStringLiteral("open");
        return openResult;
    }
    // Drops the rows as a newly created database would, so rows found after an unpack must have
    // come through ReadKindPart. The file on disk gives the renaming and deleting of working files
    // something real to act on; it appears only if the folder already exists.
    void CreateEventTables(const QString &folder) override
    {
        calls << QStringLiteral("create");
        rows.clear();
        QFile f(folder + QStringLiteral("/event.sqlite"));
        if (f.open(QIODevice::WriteOnly)) f.write("db");
    }
    void CloseEventTables() override { calls << QStringLiteral("close"); }
    QStringList EventTableFiles() const override { return {QStringLiteral("event.sqlite")}; }
    void WriteKindPart(TRecordKind kind, QIODevice &out) override
    {
        calls << QStringLiteral("write %1").arg(int(kind));
        // value() yields an empty array for a kind without rows and adds no entry, so writing
        // leaves the hash as it was.
        out.write(rows.value(kind));
    }
    void ReadKindPart(TRecordKind kind, QIODevice &in, qint64 size) override
    {
        calls << QStringLiteral("read %1").arg(int(kind));
        // Takes at most size bytes, because the stream goes on with the next part.
        rows[kind] = in.read(size);
    }
};

// Counts the writes that reach it.
class RecordingDevice : public QIODevice
{
public:
    QList<qint64> writes;
    QByteArray data;
    // Opened unbuffered at construction, so the list of writes shows the block sizes the copying
    // code chose.
    RecordingDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *bytes, qint64 n) override
    {
        // Reports the full length as written, so this device never causes a short write; the only
        // short case in its test comes from the source.
        writes << n;
        data.append(bytes, n);
        return n;
    }
};

// Installs itself as the program's folder dialog for its own lifetime and takes itself out on
// destruction, so a test merely declares one on the stack. Each folder request is logged and then
// answered from a preset field.
class ScriptedFolderDialog : public TFileDialogUi
{
public:
    QString answer; // empty: cancel
    QStringList started;
    ScriptedFolderDialog() { SetFileDialogUi(this); }
    ~ScriptedFolderDialog() override { SetFileDialogUi(nullptr); }
    bool Execute(const TFileDialogRequest &, QString &) override { return false; }
    bool ExecuteFolder(const QString &, QString &folder) override
    {
        // Logged before the answer overwrites it, since the same argument carries the proposed
        // starting folder in and the chosen folder out.
        started << folder;
        if (answer.isEmpty()) return false;
        folder = answer;
        return true;
    }
};

} // namespace

// One temporary directory and one log capture serve all the tests, so each test uses event names
// of its own and files left by one do not disturb another. The tests drive the program through its
// globals; init and cleanup run around every test and every data row.
class TestEventFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Collects across tests. A test that counts lines either clears it first or filters for a text
    // of its own.
    RunLogCapture runLog;

    // Gives a full path without an ending, which is the form event names take here; callers add
    // ".QVR" or ".$Q" and a letter where they need one particular file.
    QString base(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The texts of the boxes in the order shown. Comparing the whole list also proves that no
    // further box appeared.
    static QStringList messages(const ScriptedDialogs &dialogs)
    {
        QStringList list;
        for (const auto &box : dialogs.boxes)
            list << box.message;
        return list;
    }

    // Both the general switch and the switch of each kind must be cleared, since tableMode sets
    // both and they outlive the test that set them.
    static void ownFileMode()
    {
        UseDBTables = false;
        for (TRecordKind kind : CompetitorKinds)
            KindUsesTable[kind] = false;
    }

    // Must run before the event's files are created, because creating them already goes to the
    // table store in this mode.
    static void tableMode(FakeTables &tables)
    {
        UseDBTables = true;
        for (TRecordKind kind : CompetitorKinds)
            KindUsesTable[kind] = true;
        SetTableStore(&tables);
    }

    // A new event under `name` with records of every kind, its files left open.
    void newEvent(const QString &name)
    {
        // AssignWorkingFiles takes no argument and works from the current event name, so the name
        // comes first, then the assignment, then the creation.
        CurrentEventName = name;
        AssignWorkingFiles();
        CreateWorkingFiles();
        InitEventSettingsBuffer();
        EventSettingsBuf.EventName = QStringLiteral("Sprint");
        // Set before the save, which stores the current stage in the settings record; the round
        // trip later expects SavedStage 2.
        CurrentStage = 2;
        SaveEventSettings();
        // Three records for each kind that has its own file in both modes. With the settings
        // record they fill parts 1 to 8.
        for (TRecordKind kind :
            {rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine, rkLinePoint}) {
            for (int i = 0; i < 3; ++i)
                QVERIFY(AppendRecord(kind));
        }
        // With tables the competitor kinds go to the fake, which refuses appends, so the test puts
        // rows into it directly.
        if (KindUsesTable[rkPunch]) return;
        for (TRecordKind kind : CompetitorKinds) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(AppendRecord(kind));
        }
        // Adds punches with the ids 5 to 304 behind the four default ones. Stage numbers run
        // through 1 to 5, punch numbers through 1 to 20, and chip numbers from 100001 to 100300,
        // so the last record can be recognised by its chip.
        for (int i = 1; i <= 300; ++i) {
            // Clearing comes before the fields are filled: AppendCurrentRecord takes what the
            // buffer holds, and values of the previous round must not carry over.
            ClearRecord(rkPunch);
            PunchBuf.StageNo = uint8_t(i % 5 + 1);
            PunchBuf.ChipNo = 100000 + i;
            PunchBuf.PunchNo = uint8_t(i % 20 + 1);
            QVERIFY(AppendCurrentRecord(rkPunch));
        }
    }

    // Goes through all fifteen parts and puts the name of a file that does exist into the failure
    // message.
    void expectNoWorkingFiles(const QString &name)
    {
        for (int part = 1; part <= EventFileParts; ++part)
            QVERIFY2(!QFileInfo::exists(WorkingFileName(name, EventFilePartKind(part))),
                qPrintable(WorkingFileName(name, EventFilePartKind(part))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        runLog.start(1);
    }
    void cleanupTestCase() { runLog.stop(); }
    // Runs before every test and every data row. Own-file mode without a network is the starting
    // point, and stage 1 differs from the stages the tests save, so a stage that was not stored
    // shows up.
    void init()
    {
        ResetRecordStore();
        ResetEventFiles();
        ownFileMode();
        NetworkMode = false;
        CurrentStage = 1;
    }
    void cleanup()
    {
        ResetEventFiles();
        ResetRecordStore();
        UseDBTables = true;
    }

    void workingFilesLieBesideTheEvent()
    {
        ScriptedDialogs dialogs;
        CurrentEventName = base("WORK");
        AssignWorkingFiles();
        CreateWorkingFiles();
        QVERIFY(EventFilesOpen());
        // The letter at position n - 1 is the ending of part n: F is part 1, P part 13 and E part
        // 15. The order is that of the parts in the event file.
        const QString letters = QStringLiteral("FNTKUVLBOZCMPIE");
        for (int part = 1; part <= EventFileParts; ++part) {
            const TRecordKind kind = EventFilePartKind(part);
            QCOMPARE(QLatin1Char(RecordFileLetter(kind)), letters.at(part - 1));
            const QString name = base("WORK") + QStringLiteral(".$Q") + letters.at(part - 1);
            QCOMPARE(RecordFileName(kind), name);
            QVERIFY(RecordFileOpen(kind));
            QCOMPARE(QFileInfo(name).size(), 0);
        }
        CloseEventFiles();
        QVERIFY(!EventFilesOpen());
        QVERIFY(!RecordFileOpen(rkPunch));

        // A working file copied in from elsewhere may differ in the case of its ending.
        QVERIFY(QFile::rename(base("WORK.$QP"), base("WORK.$qp")));
        // Opening looks the name up again and takes over the spelling found on disk, so later
        // access uses the real file.
        QVERIFY(OpenEventFiles());
        QCOMPARE(RecordFileName(rkPunch), base("WORK.$qp"));
        CloseEventFiles();

        // M belongs to part 12. With one file missing the whole opening fails, and the files that
        // are there must not stay open either.
        QVERIFY(QFile::remove(base("WORK.$QM")));
        QVERIFY(!OpenEventFiles());
        QVERIFY(!EventFilesOpen());
        for (int part = 1; part <= EventFileParts; ++part)
            QVERIFY(!RecordFileOpen(EventFilePartKind(part)));
        QCOMPARE(messages(dialogs),
            QStringList {
                QStringLiteral("The working file %1 cannot be opened.").arg(base("WORK.$QM"))});
        QVERIFY(!QFileInfo::exists(base("WORK.$QM"))); // not created by the attempt
    }

    void saveEventSettingsWritesTheOneRecord()
    {
        CurrentEventName = base("SETTINGS");
        AssignWorkingFiles();
        CreateWorkingFiles();
        InitEventSettingsBuffer();
        CurrentStage = 3;
        DataChanged = false;
        SaveEventSettings();
        // The second save must overwrite the first. Had it appended, the file would be two records
        // long and the size check below would fail.
        SaveEventSettings();
        // Saving the settings must not mark the event as changed.
        QVERIFY(!DataChanged);
        const QByteArray bytes = ReadFileBytes(base("SETTINGS.$QF"));
        QCOMPARE(bytes.size(), TEventSettings::RecordSize);
        // The stage is stored as 16 bits, low byte first: stage 3 gives 03 at offset 2835 and 00
        // at 2836.
        QCOMPARE(uint8_t(bytes.at(2835)), uint8_t(3));
        QCOMPARE(uint8_t(bytes.at(2836)), uint8_t(0));
        CloseEventFiles();
        // With the files closed there is nothing to write to; that is reported by an exception,
        // not by a dialog.
        QVERIFY_THROWS_EXCEPTION(EInOutError, SaveEventSettings());
    }

    void packThenUnpackUnderAnotherNameIsByteIdentical()
    {
        ScriptedDialogs dialogs;
        newEvent(base("FIRST"));
        // Saved under another name: the open event's files go into the other event file.
        QVERIFY(PackEventFile(base("SECOND")));
        // Packing closes the event's files. A test that goes on working with the event has to call
        // OpenEventFiles again.
        QVERIFY(!EventFilesOpen());
        QVERIFY(QFileInfo::exists(base("FIRST.$QF"))); // the working files stay, closed

        // CheckEventFile takes the full file name, UnpackEventFile the event name without the
        // ending. The check also sets EventDataVersion.
        QVERIFY(CheckEventFile(base("SECOND.QVR"), false));
        QCOMPARE(EventDataVersion, 1190);
        QVERIFY(UnpackEventFile(base("SECOND")));
        // Adds up the header and all parts; if the sum equals the file size, there is no padding
        // and nothing behind the last part.
        qint64 total = EventFileHeaderSize;
        for (int part = 1; part <= EventFileParts; ++part) {
            const TRecordKind kind = EventFilePartKind(part);
            const QByteArray first = ReadFileBytes(WorkingFileName(base("FIRST"), kind));
            QCOMPARE(ReadFileBytes(WorkingFileName(base("SECOND"), kind)), first);
            // Guards the comparison above: two empty or missing files would be equal as well.
            QVERIFY(!first.isEmpty());
            total += first.size();
        }
        QCOMPARE(QFileInfo(base("SECOND.QVR")).size(), total);
        QVERIFY(dialogs.boxes.isEmpty());

        CurrentEventName = base("SECOND");
        AssignWorkingFiles();
        QVERIFY(OpenEventFiles());
        QVERIFY(ReadRecordById(rkPunch, 304)); // after the four of the defaults
        QCOMPARE(PunchBuf.ChipNo, 100300);
        QVERIFY(ReadRecordById(rkEventSettings, 1));
        QCOMPARE(EventSettingsBuf.EventName, QStringLiteral("Sprint"));
        QCOMPARE(EventSettingsBuf.SavedStage, int16_t(2));
    }

    void headerBytesAreAsWritten()
    {
        ScriptedDialogs dialogs;
        newEvent(base("HEADER"));
        QVERIFY(PackEventFile(base("HEADER")));
        const QByteArray bytes = ReadFileBytes(base("HEADER.QVR"));
        // Bytes 0 to 3 are the magic, 4 to 7 the version (1190 is 0x04A6, low byte first), 8 the
        // table byte, 9 the format level, 10 and 11 zero, 12 and 13 the part count of 15.
        QByteArray expected = QByteArrayLiteral("TRKN\xA6\x04\x00\x00" // 1190
                                                "\x00\x02\x00\x00\x0F\x00");
        // What newEvent appends, in part order: one settings record, three of each kind in parts 2
        // to 8, four of each competitor kind, and 4 + 300 punches in part 13.
        const int counts[] = {1, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 304, 4, 4};
        // Record sizes in bytes, written out instead of asked from the program, so a changed
        // record layout fails here. Part 13 takes 304 * 18 = 5472 bytes, stored as 60 15 00 00.
        const int sizes[] = {3666, 167, 3590, 1307, 15, 27, 73, 23, 319, 186, 91, 27, 18, 23, 56};
        for (int i = 0; i < EventFileParts; ++i)
            expected += le32(counts[i] * sizes[i]);
        // 14 fixed bytes and fifteen sizes of 4 bytes.
        QCOMPARE(expected.size(), 74);
        // Compared as hex text, so a failure shows the differing bytes legibly.
        QCOMPARE(bytes.left(74).toHex(' '), expected.toHex(' '));
        // The parts follow in their order: part 5 holds the climb, part 6 the team variants.
        qint64 at = 74;
        for (int i = 0; i < EventFileParts; ++i) {
            const TRecordKind kind = EventFilePartKind(i + 1);
            QCOMPARE(KindRecordSize(kind), sizes[i]);
            QCOMPARE(bytes.mid(at, counts[i] * sizes[i]),
                ReadFileBytes(WorkingFileName(base("HEADER"), kind)));
            at += counts[i] * sizes[i];
        }
        QCOMPARE(EventFilePartKind(5), rkLegClimb);
        QCOMPARE(EventFilePartKind(6), rkTeamVariant);
        QCOMPARE(bytes.size(), at);
    }

    void olderFileWithThirteenParts()
    {
        ScriptedDialogs dialogs;
        QList<QByteArray> parts = fifteenParts();
        // Drops the finish queue (part 14) and the teams (part 15), which a file of this age does
        // not have.
        parts.resize(13);
        const QByteArray file = eventFile(parts, 900, 0, 2);
        // The length is given because the second byte is zero and would otherwise end the string.
        QCOMPARE(file.left(14).right(2), QByteArray("\x0D\x00", 2));
        writeBytes(base("OLD.QVR"), file);
        QVERIFY(CheckEventFile(base("OLD.QVR"), false));
        QCOMPARE(EventDataVersion, 900);
        QVERIFY(UnpackEventFile(base("OLD")));
        for (int part = 1; part <= 13; ++part)
            QCOMPARE(ReadFileBytes(WorkingFileName(base("OLD"), EventFilePartKind(part))),
                parts[part - 1]);
        // Kinds the file lacks still get an empty working file, since OpenEventFiles fails as soon
        // as one of the fifteen is missing. QFileInfo reports size 0 for a missing file too, hence
        // the separate test for existence.
        for (TRecordKind kind : {rkFinishQueue, rkTeam}) {
            QVERIFY(QFileInfo::exists(WorkingFileName(base("OLD"), kind)));
            QCOMPARE(QFileInfo(WorkingFileName(base("OLD"), kind)).size(), 0);
        }
        CurrentEventName = base("OLD");
        AssignWorkingFiles();
        QVERIFY(OpenEventFiles());
        QCOMPARE(LastRecordNo(rkTeam), 0);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void checkEventFile_data()
    {
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("tables");
        QTest::addColumn<bool>("conversion");
        QTest::addColumn<bool>("testLevel");
        QTest::addColumn<QList<TModalResult>>("answers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("boxes");

        // More answers than any row needs. The number of questions is checked by the list of
        // expected boxes, not by the answers used up.
        const QList<TModalResult> yes {mrYes, mrYes, mrYes};
        const QList<TModalResult> no {mrNo};
        QTest::newRow("current") << QByteArray("TRKN") << 1190 << 2 << 0 << false << true << yes
                                 << true << QStringList();
        // The version, the level and the table byte would each lead to a box of their own. That
        // only the format message is expected fixes the magic as the first test.
        QTest::newRow("wrong magic before any question")
            << QByteArray("TRKX") << 640 << 3 << 1 << true << true << yes << false
            << QStringList {QStringLiteral("Data has not format Trelkin")};
        // This row and the next fix the boundary: a level 3 in the file passes up to version 807
        // and is refused from 808 on.
        QTest::newRow("807 with level 3 counts as level 1")
            << QByteArray("TRKN") << 807 << 3 << 0 << false << true << yes << true << QStringList();
        QTest::newRow("808 with level 3 is newer")
            << QByteArray("TRKN") << 808 << 3 << 0 << false << true << yes << false
            << QStringList {QStringLiteral(
                   "Can not open data, they are created from a newer version 8.08.")};
        // The same level 3 with a version above the current 1190 passes once TestDataLevel is off.
        QTest::newRow("level not checked") << QByteArray("TRKN") << 1300 << 3 << 0 << false << false
                                           << yes << true << QStringList();
        // The last version below the limit of 600. It is refused outright although conversion is
        // allowed, so there is no question to answer.
        QTest::newRow("599 too old")
            << QByteArray("TRKN") << 599 << 2 << 0 << true << true << yes << false
            << QStringList {QStringLiteral("Data must be at least of version 6.00")};
        // Where the caller does not allow conversion, an old version is refused with a plain
        // message; where it does, the next two rows show the user deciding. Version 640 is shown
        // as 6.40.
        QTest::newRow("640 without conversion")
            << QByteArray("TRKN") << 640 << 2 << 0 << false << true << yes << false
            << QStringList {
                   QStringLiteral("Data are version 6.40. First open and save data separately.")};
        QTest::newRow("640 converted")
            << QByteArray("TRKN") << 640 << 2 << 0 << true << true << yes << true
            << QStringList {QStringLiteral("Data are version 6.40. Convert to current format?")};
        QTest::newRow("640 not converted")
            << QByteArray("TRKN") << 640 << 2 << 0 << true << true << no << false
            << QStringList {QStringLiteral("Data are version 6.40. Convert to current format?")};
        const QString lost = QStringLiteral(
            "Data contains data of competitors. After opening they will lost. Open?");
        QTest::newRow("tables, Yes") << QByteArray("TRKN") << 1190 << 2 << 1 << false << true << yes
                                     << true << QStringList {lost};
        QTest::newRow("tables, No") << QByteArray("TRKN") << 1190 << 2 << 1 << false << true << no
                                    << false << QStringList {lost};
    }
    void checkEventFile()
    {
        QFETCH(QByteArray, magic);
        QFETCH(int, version);
        QFETCH(int, level);
        QFETCH(int, tables);
        QFETCH(bool, conversion);
        QFETCH(bool, testLevel);
        QFETCH(QList<TModalResult>, answers);
        QFETCH(bool, accepted);
        QFETCH(QStringList, boxes);

        ScriptedDialogs dialogs;
        dialogs.answers = answers;
        TestDataLevel = testLevel;
        // A known value, so that the last check can tell whether a refused file left the version
        // alone.
        EventDataVersion = 0;
        writeBytes(base("CHECK.QVR"),
            eventFile(fifteenParts(), version, uint8_t(tables), uint8_t(level), magic));
        QCOMPARE(CheckEventFile(base("CHECK.QVR"), conversion), accepted);
        QCOMPARE(messages(dialogs), boxes);
        // The version of the file is taken over only on acceptance; after a refusal the value set
        // above must still stand.
        QCOMPARE(EventDataVersion, accepted ? version : 0);
    }

    // Paradox tables are nothing this program reads: in both modes the user is asked, and the
    // competitor parts are left out.
    void tableByteOneLosesCompetitorData_data()
    {
        QTest::addColumn<bool>("withTables");
        QTest::newRow("own files") << false;
        QTest::newRow("tables") << true;
    }
    void tableByteOneLosesCompetitorData()
    {
        QFETCH(bool, withTables);
        FakeTables tables;
        if (withTables) tableMode(tables);
        ScriptedDialogs dialogs;
        QList<QByteArray> parts = fifteenParts();
        // Seven bytes are shorter than any record, so this file can be accepted only if the
        // whole-record rule is not applied to the competitor parts.
        for (int part = 9; part <= 15; ++part)
            parts[part - 1] = QByteArray("PARADOX"); // not whole records of ours
        writeBytes(base("WIN.QVR"), eventFile(parts, 1190, 1));
        dialogs.answers = {mrYes};
        QVERIFY(CheckEventFile(base("WIN.QVR"), false));
        QCOMPARE(dialogs.boxes.size(), 1);
        CurrentEventName = base("WIN");
        QVERIFY(UnpackEventFile(base("WIN")));
        for (int part = 1; part <= EventFileParts; ++part) {
            const QString name = WorkingFileName(base("WIN"), EventFilePartKind(part));
            // Parts 1 to 8 arrive unchanged; parts 9 to 15 become empty files. The next line is
            // needed because a missing file could look like an empty one here.
            QCOMPARE(ReadFileBytes(name), part <= 8 ? parts[part - 1] : QByteArray());
            QVERIFY(QFileInfo::exists(name));
        }
        // The tables are created empty and closed again. A "read" among the calls would mean that
        // foreign bytes had been taken for rows.
        if (withTables) {
            QCOMPARE(
                tables.calls, (QStringList {QStringLiteral("create"), QStringLiteral("close")}));
            QVERIFY(tables.rows.isEmpty());
        }
        // Still one box: the question belongs to the check, and unpacking does not ask again.
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    void tableModeKeepsCompetitorKindsInTheEventFile()
    {
        FakeTables tables;
        tableMode(tables);
        ScriptedDialogs dialogs;
        newEvent(base("TAB"));
        QVERIFY(QFileInfo::exists(base("TAB/event.sqlite")));
        QCOMPARE(tables.calls.first(), QStringLiteral("create"));
        // Every kind gets a different number of bytes pattern and rows, so parts exchanged between
        // two kinds would be noticed.
        for (TRecordKind kind : CompetitorKinds)
            tables.rows[kind] = records(int(kind) - 2, int(kind) - 9);
        // A copy of its own, since creating tables clears the rows of the fake and the comparison
        // after unpacking needs the earlier state.
        const QHash<int, QByteArray> saved = tables.rows;
        QVERIFY(PackEventFile(base("TAB")));
        const QByteArray bytes = ReadFileBytes(base("TAB.QVR"));
        QCOMPARE(bytes.at(8), '\0'); // own-record parts
        TEventFileHeader header;
        QVERIFY(header.decode(bytes));
        qint64 at = header.Size();
        for (int part = 1; part <= EventFileParts; ++part) {
            const TRecordKind kind = EventFilePartKind(part);
            // The competitor kinds come last in the enumeration, so this test selects those whose
            // part must equal the bytes held by the tables. The offset advances for every part,
            // compared or not.
            if (kind >= rkClub)
                QCOMPARE(bytes.mid(at, header.PartSizes[part - 1]), saved.value(kind));
            at += header.PartSizes[part - 1];
        }
        QCOMPARE(tables.calls.last(), QStringLiteral("close"));

        // Opened again under another name: the tables get every record back.
        tables.calls.clear();
        QVERIFY(QFile::copy(base("TAB.QVR"), base("TAB2.QVR")));
        QVERIFY(UnpackEventFile(base("TAB2")));
        // "create" emptied the hash, so equality means every kind was read back from the file with
        // its exact size.
        QCOMPARE(tables.rows, saved);
        QCOMPARE(tables.calls.first(), QStringLiteral("create"));
        QCOMPARE(tables.calls.last(), QStringLiteral("close"));
        // The rows went into the tables, so the competitor kinds' working files hold nothing.
        for (TRecordKind kind : CompetitorKinds)
            QCOMPARE(QFileInfo(WorkingFileName(base("TAB2"), kind)).size(), 0);
        QCOMPARE(ReadFileBytes(base("TAB2.$QN")), ReadFileBytes(base("TAB.$QN")));

        // The engine's files go with the event; a user's own file in that folder stays.
        writeBytes(base("TAB/notes.txt"), "mine");
        RenameWorkingFiles(base("TAB"), base("TAB3"));
        QVERIFY(QFileInfo::exists(base("TAB3/event.sqlite")));
        QVERIFY(!QFileInfo::exists(base("TAB3/notes.txt")));
        QVERIFY(QFileInfo::exists(base("TAB3.$QF")));
        QVERIFY(!QFileInfo::exists(base("TAB.$QF")));
        DeleteWorkingFiles(base("TAB"));
        QVERIFY(!QFileInfo::exists(base("TAB/event.sqlite")));
        QCOMPARE(ReadFileBytes(base("TAB/notes.txt")), QByteArray("mine"));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void clubTableNotOpened_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("start");
        QTest::newRow("alone") << false << QStringLiteral("Error open PARADOX table.");
        QTest::newRow("network") << true << QStringLiteral("It is neccessaary to open data");
    }
    void clubTableNotOpened()
    {
        QFETCH(bool, network);
        QFETCH(QString, start);
        FakeTables tables;
        tableMode(tables);
        ScriptedDialogs dialogs;
        NetworkMode = network;
        CurrentEventName = base("CLUB");
        AssignWorkingFiles();
        // Creates all the files and closes them again, so the only thing that can go wrong on
        // opening is the table engine.
        CreateWorkingFiles();
        CloseEventFiles();
        tables.openResult = false;
        QVERIFY(!OpenEventFiles());
        QVERIFY(!EventFilesOpen());
        // Controls have a file of their own even in table mode; it too must be closed again when
        // the tables fail.
        QVERIFY(!RecordFileOpen(rkControl));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes.first().message.startsWith(start),
            qPrintable(dialogs.boxes.first().message));
        if (network) QVERIFY(dialogs.boxes.first().message.contains(base("CLUB")));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault");
        const QByteArray good = eventFile(fifteenParts());
        // Overwrites the part count at offset 12, low byte first, and leaves the rest intact. A
        // count of -1 becomes FF FF.
        auto withCount = [&](int16_t count) {
            QByteArray f = good;
            f[12] = char(count & 0xFF);
            f[13] = char((count >> 8) & 0xFF);
            return f;
        };
        // Overwrites one size entry: the entry of part 3 lies at 14 + 4 * 2 = 22.
        auto withSize = [&](int part, int32_t size) {
            QByteArray f = good;
            f.replace(14 + 4 * (part - 1), 4, le32(size));
            return f;
        };
        QTest::newRow("no parts") << withCount(0) << QStringLiteral("The part count 0");
        QTest::newRow("16 parts") << withCount(16) << QStringLiteral("The part count 16");
        QTest::newRow("negative count") << withCount(-1) << QStringLiteral("The part count -1");
        QTest::newRow("header cut")
            << good.left(40) << QStringLiteral("The file header is incomplete");
        // One byte is missing at the very end, so the sizes of parts 1 to 14 still fit and the
        // last part is the one named.
        QTest::newRow("file cut") << good.left(good.size() - 1) << QStringLiteral("Part 15 runs");
        // The largest 32-bit size. Added to the part's offset in 32 bits it would overflow, yet
        // the part must still be found to run past the end.
        QTest::newRow("size beyond the file")
            << withSize(3, 0x7FFFFFFF) << QStringLiteral("Part 3 runs");
        QTest::newRow("negative size") << withSize(2, -167) << QStringLiteral("Part 2 runs");
        // Part 2 holds 100 bytes where a record needs 167. The size entry agrees with the file, so
        // only the rule of whole records can refuse it.
        QTest::newRow("broken record") << eventFile({records(1, 1), records(2, 1).left(100)})
                                       << QStringLiteral("Part 2 does not hold whole records");
        // The table byte is valid as 0 for own records or 1 for foreign tables; 2 is the first
        // value beyond them.
        QByteArray tableByte = good;
        tableByte[8] = 2;
        QTest::newRow("table byte 2") << tableByte << QStringLiteral("Unknown way");
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        ScriptedDialogs dialogs;
        // Any question would be answered with Yes, so a refusal can come only from the damage
        // itself.
        dialogs.defaultAnswer = mrYes;
        writeBytes(base("BAD.QVR"), file);
        QVERIFY(!CheckEventFile(base("BAD.QVR"), true));
        QCOMPARE(dialogs.boxes.size(), 1);
        const QString expected = QStringLiteral("The file %1 is damaged or is not an event file.\n")
                                     .arg(base("BAD.QVR"));
        QVERIFY2(dialogs.boxes.first().message.startsWith(expected + fault),
            qPrintable(dialogs.boxes.first().message));
        // Unpacking does its own check with the same message and does not rely on an earlier
        // CheckEventFile. It must refuse before the first working file is created.
        QVERIFY(!UnpackEventFile(base("BAD")));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.last().message, dialogs.boxes.first().message);
        expectNoWorkingFiles(base("BAD"));
    }

    void fuzzedFilesAreRefusedCleanly()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        const QByteArray good = eventFile(fifteenParts());
        // A fixed seed, so a failing round can be repeated by its number.
        std::mt19937 random(20110);
        auto number = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        int accepted = 0;
        for (int round = 0; round < 600; ++round) {
            QByteArray file = good;
            switch (round % 5) {
            case 0: // truncated
                // The new length is at most one less than the old, so at least one byte is lost
                // every time.
                file.truncate(number(0, int(good.size()) - 1));
                break;
            case 1: // a count out of any range
                file[12] = char(number(0, 255));
                file[13] = char(number(0, 255));
                break;
            case 2: // sizes
                // Replaces one to three size entries, at offsets 14 to 70, with arbitrary 32-bit
                // values, about half of them negative.
                for (int n = number(1, 3); n > 0; --n)
                    file.replace(14 + 4 * number(0, 14), 4, le32(int32_t(random())));
                break;
            case 3: // random bytes in the header and beyond
                // Starts at offset 4 to keep the magic; otherwise these files would be turned away
                // before the later checks were reached.
                for (int n = number(1, 8); n > 0; --n)
                    file[number(4, int(file.size()) - 1)] = char(number(0, 255));
                break;
            default: // random files, some with the magic
                file.resize(number(0, 3000));
                for (char &c : file)
                    c = char(number(0, 255));
                // This case gets the rounds 4, 9, 14 and so on. The even ones, such as 4 and 14,
                // receive the magic, so half of the random files get past the first test.
                if (round % 2 == 0 && file.size() >= 4) file.replace(0, 4, "TRKN");
            }
            writeBytes(base("FUZZ.QVR"), file);
            // An earlier accepted round may have left working files, which would make
            // expectNoWorkingFiles fail for a file refused in this round.
            for (int part = 1; part <= EventFileParts; ++part)
                QFile::remove(WorkingFileName(base("FUZZ"), EventFilePartKind(part)));
            const bool checked = CheckEventFile(base("FUZZ.QVR"), true);
            const bool unpacked = UnpackEventFile(base("FUZZ"));
            // Whatever the check accepts must also unpack. The converse is not demanded, because
            // the check judges the version and level as well.
            if (checked) QVERIFY2(unpacked, qPrintable(QString::number(round)));
            if (!unpacked) {
                expectNoWorkingFiles(base("FUZZ"));
                continue;
            }
            ++accepted;
            TEventFileHeader header;
            header.decode(file);
            for (int part = 1; part <= EventFileParts; ++part) {
                const TRecordKind kind = EventFilePartKind(part);
                const qint64 size = QFileInfo(WorkingFileName(base("FUZZ"), kind)).size();
                // Holds for every accepted file, whatever its header says: no working file ends in
                // the middle of a record.
                QCOMPARE(size % KindRecordSize(kind), 0);
                // With table byte 1 the competitor parts are left out, and parts beyond the count
                // have no size in the file, so the exact size is compared only outside these
                // cases.
                if (part <= header.PartCount && header.TablesByte == 0)
                    QCOMPARE(size, qint64(header.PartSizes[part - 1]));
            }
        }
        // Without this, code that refused every file would pass the whole loop.
        QVERIFY(accepted > 0); // the sound mutations still open
    }

    // Files the fuzzer found: a leg climb (part 5) and a finish-queue entry (part 14) of stage
    // 2148, whose keys do not fit in 32 bits. They open with their indexes built, and the run
    // log names the damage in one line.
    void damagedStagesOpenWithARunLogLine_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("tables");
        QTest::addColumn<int>("kind");
        // Leg climbs have their own file in both modes and are tested in both. The finish queue is
        // a competitor kind and has an own file only without tables.
        QTest::newRow("leg climb, own files") << "climb-stage-2148.hex" << false << int(rkLegClimb);
        QTest::newRow("leg climb, tables") << "climb-stage-2148.hex" << true << int(rkLegClimb);
        QTest::newRow("finish queue, own files")
            << "finish-queue-stage-2148.hex" << false << int(rkFinishQueue);
    }
    void damagedStagesOpenWithARunLogLine()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, tables);
        QFETCH(int, kind);
        FakeTables fake;
        if (tables) tableMode(fake);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        writeBytes(base("STAGE.QVR"),
            QByteArray::fromHex(
                ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/eventfiles/") + fixture)));
        // Clears lines of earlier rows, as the count below must cover this opening alone.
        runLog.clear();

        QVERIFY(CheckEventFile(base("STAGE.QVR"), true));
        CurrentEventName = base("STAGE");
        AssignWorkingFiles();
        QVERIFY(UnpackEventFile(CurrentEventName));
        QVERIFY(OpenEventFiles());
        CreateAllIndexes();
        // The damaged record is kept and counted; only the log tells of it.
        QCOMPARE(RecordCount(TRecordKind(kind)), 1);
        QVERIFY(dialogs.boxes.isEmpty());
        QStringList damage;
        for (const QString &line : runLog.lines()) {
            if (line.contains(QStringLiteral("outside stages"))) damage.append(line);
        }
        // One line for the damage, however many steps of opening and indexing come across the
        // record.
        QCOMPARE(damage.size(), 1);
        QVERIFY2(damage.first().contains(RecordFileName(TRecordKind(kind)))
                && damage.first().contains(QStringLiteral("stage 2148")),
            qPrintable(damage.first()));
        CloseAllIndexes();
        CloseEventFiles();
        // The fake is a local of this function, so the program must let go of it before it is
        // destroyed.
        SetTableStore(nullptr);
    }

    void partsCopyInBlocks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<qint64>>("writes");
        // Whole blocks many at a time, the remainder with the last of them.
        constexpr int Chunk = 256 * 4096;
        QTest::newRow("8192") << 8192 << QList<qint64> {8192};
        QTest::newRow("4096") << 4096 << QList<qint64> {4096};
        QTest::newRow("10000") << 10000 << QList<qint64> {10000};
        QTest::newRow("100") << 100 << QList<qint64> {100};
        QTest::newRow("empty") << 0 << QList<qint64> {};
        // 2 * 1048576 + 4103 bytes: two full chunks of 256 blocks, then the last whole block and
        // the 7 remaining bytes together in one write.
        QTest::newRow("two chunks and a rest")
            << 2 * Chunk + 4096 + 7 << QList<qint64> {Chunk, Chunk, 4096 + 7};
    }
    void partsCopyInBlocks()
    {
        QFETCH(int, size);
        QFETCH(QList<qint64>, writes);
        // The source is 50 bytes longer than the part, so a copy that ran to the end of the source
        // instead of stopping at size would be caught.
        QByteArray data(size + 50, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 13);
        // Both directions must cut the data into the same blocks.
        for (bool pack : {false, true}) {
            QBuffer source(&data);
            QVERIFY(source.open(QIODevice::ReadOnly));
            RecordingDevice target;
            QVERIFY(pack ? AppendFileToPack(source, target, size)
                         : ExtractPackPart(source, target, size));
            QCOMPARE(target.writes, writes);
            QCOMPARE(target.data, data.left(size));
        }
        // A source that ends early is a short block, never an overrun.
        QByteArray few = data.left(size / 2);
        QBuffer shortSource(&few);
        QVERIFY(shortSource.open(QIODevice::ReadOnly));
        RecordingDevice target;
        // Half the bytes make the copy fail: for size 100 the source has 50. Only for size 0 are
        // the two equal, and copying nothing succeeds.
        QCOMPARE(ExtractPackPart(shortSource, target, size), size / 2 == size);
    }

    void checkPathLength()
    {
        ScriptedDialogs dialogs;
        StartupSettings.DataFolderSetting = QStringLiteral("/data/events"); // 12 characters
        int room = 0;
        // 188 characters is the longest path accepted; 189 below is the first one refused.
        QVERIFY(CheckPathLength(QString(188, QLatin1Char('a')), true, room));
        // The room left for a name is 198 less the folder's 12 characters and 10 more, so 176.
        QCOMPARE(room, 198 - 22);
        QVERIFY(dialogs.boxes.isEmpty());
        const QString longPath(189, QLatin1Char('a'));
        // With false the answer is the same but no box appears; with true the user is told.
        QVERIFY(!CheckPathLength(longPath, false));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!CheckPathLength(longPath, true));
        QCOMPARE(messages(dialogs),
            QStringList {QStringLiteral("Too large path and filename: \n") + longPath});
        ResetStartupSettings();
    }

    void checkDataFolder()
    {
        ScriptedDialogs dialogs;
        ScriptedFolderDialog folders;
        // Moves the settings into the temporary directory, because accepting a new folder writes
        // the program's ini file.
        SettingsFolder = base("settings");
        QVERIFY(QDir().mkpath(SettingsFolder));
        const QString usable = base("data");
        QVERIFY(QDir().mkpath(usable));
        StartupSettings.DataFolderSetting = usable;
        QVERIFY(CheckDataFolder());
        QVERIFY(dialogs.boxes.isEmpty() && folders.started.isEmpty());

        // A folder that leaves fewer than 8 characters for the names of the files.
        QString deep = base("deep");
        // Grows by two characters a step and ends at 182 or 183, which leaves 198 - 182 - 10 = 6
        // or 5 characters for a name. One-letter folders keep each single name far below the
        // limits of the file system.
        while (deep.size() < 182)
            deep += QStringLiteral("/x");
        QVERIFY(QDir().mkpath(deep));
        StartupSettings.DataFolderSetting = deep;
        // No answer is set yet, so the folder dialog is cancelled and the check fails. The dialog
        // must have started in the unusable folder.
        QVERIFY(!CheckDataFolder());
        QCOMPARE(folders.started, QStringList {deep});
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.startsWith(
            QStringLiteral("Used data folder  \"%1\"  allows to store files with %2 characters "
                           "only.\nAt least 8 characters is required")
                .arg(deep)
                .arg(198 - deep.size() - 10)));

        // Now the dialog returns a usable folder. The check takes it over into the settings and
        // stores it in the ini file, so it lasts beyond this run.
        folders.answer = usable;
        QVERIFY(CheckDataFolder());
        QCOMPARE(StartupSettings.DataFolderSetting, usable);
        QVERIFY(ReadFileBytes(ProgramIniFileName()).contains(usable.toUtf8()));
        // Not covered by init, so it is put back here for the tests that follow.
        SettingsFolder.clear();
        ResetStartupSettings();
    }

    void eventFileExtensionInAnyCase()
    {
        ScriptedDialogs dialogs;
        writeBytes(base("lower.qvr"), eventFile(fifteenParts()));
        // Asks for ".QVR" while the disk has ".qvr": the ending is matched in any case, the name
        // before it exactly. The test needs a file system that tells case apart.
        QVERIFY(CheckEventFile(base("lower.QVR"), false));
        QVERIFY(UnpackEventFile(base("lower")));
        CurrentEventName = base("lower");
        AssignWorkingFiles();
        QVERIFY(OpenEventFiles());
        AppendRecord(rkControl);
        // Saving replaces the file found, so no second event file appears beside it.
        QVERIFY(PackEventFile(base("lower")));
        QVERIFY(!QFileInfo::exists(base("lower.QVR")));
        // One more control record, 167 bytes, in the file under its old spelling shows that the
        // save went there.
        QCOMPARE(QFileInfo(base("lower.qvr")).size(),
            eventFile(fifteenParts()).size() + KindRecordSize(rkControl));
        // An event whose name differs in letter case only is another event.
        QVERIFY(!UnpackEventFile(base("LOWER")));
        QVERIFY(dialogs.boxes.last().message.startsWith(
            QStringLiteral("The event file %1 cannot be opened.").arg(base("LOWER.QVR"))));
    }

    void renameAndDeleteWorkingFiles()
    {
        ScriptedDialogs dialogs;
        newEvent(base("OLDNAME"));
        // Renaming works on files by name, so the event is closed first and its contents are
        // complete on disk.
        CloseEventFiles();
        const QByteArray punches = ReadFileBytes(base("OLDNAME.$QP"));
        writeBytes(base("NEWNAME.$QP"), "stale"); // replaced
        writeBytes(base("Oldname.$QF"), "another event"); // differs in case: untouched
        RenameWorkingFiles(base("OLDNAME"), base("NEWNAME"));
        expectNoWorkingFiles(base("OLDNAME"));
        QCOMPARE(ReadFileBytes(base("NEWNAME.$QP")), punches);
        for (int part = 1; part <= EventFileParts; ++part)
            QVERIFY(QFileInfo::exists(WorkingFileName(base("NEWNAME"), EventFilePartKind(part))));
        // Deleting must find the endings in any case too, just as opening does.
        QVERIFY(QFile::rename(base("NEWNAME.$QE"), base("NEWNAME.$qe")));
        DeleteWorkingFiles(base("NEWNAME"));
        expectNoWorkingFiles(base("NEWNAME"));
        QVERIFY(!QFileInfo::exists(base("NEWNAME.$qe")));
        QCOMPARE(ReadFileBytes(base("Oldname.$QF")), QByteArray("another event"));
    }

    void saveCutOffBeforeTheRenameKeepsTheOldFile()
    {
        ScriptedDialogs dialogs;
        newEvent(base("CRASH"));
        QVERIFY(PackEventFile(base("CRASH")));
        const QByteArray before = ReadFileBytes(base("CRASH.QVR"));
        // Packing closed the files, and the append needs them open. The extra punch makes the new
        // event file 18 bytes longer, so old and new can be told apart.
        QVERIFY(OpenEventFiles());
        QVERIFY(AppendRecord(rkPunch));
        CloseEventFiles();

        // Output still buffered at the fork would exist in both processes and could be printed
        // twice.
        fflush(nullptr);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Changes the child's copy of the variable only; rename in the parent goes on working.
            exitInRename = 42;
            PackEventFile(base("CRASH"));
            // The child must not return into the test runner, or the remaining tests would run
            // twice. Status 1 differs from 42, so a save that failed early is not taken for one
            // cut off at the rename.
            _exit(1); // the rename was never reached
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 42);
        QCOMPARE(ReadFileBytes(base("CRASH.QVR")), before);

        // The next save goes through.
        QVERIFY(PackEventFile(base("CRASH")));
        QCOMPARE(ReadFileBytes(base("CRASH.QVR")).size(), before.size() + KindRecordSize(rkPunch));
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void fullDiskIsReportedAndNothingIsLost()
    {
        ScriptedDialogs dialogs;
        newEvent(base("FULL"));
        QVERIFY(PackEventFile(base("FULL")));
        const QByteArray before = ReadFileBytes(base("FULL.QVR"));
        QVERIFY(OpenEventFiles());
        // 2000 punches of 18 bytes add 36000 bytes, far more than the margin of 4096 allowed
        // below.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(AppendRecord(rkPunch));
        const QByteArray punches = ReadFileBytes(base("FULL.$QP"));

        // No file may grow beyond 32 KiB: the event file now needs more.
        struct rlimit old;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Room for the old event file of 27626 bytes and 4096 more, 31722 in all, while the new
        // one needs 63626. Only the soft limit is lowered, so the process may raise it again.
        small.rlim_cur = before.size() + 4096;
        // By default this signal ends the process. Once it is ignored, the write beyond the limit
        // fails with an error, as on a full disk.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = PackEventFile(base("FULL"));
        // The limit and the handler are put back before the first check, because a failing check
        // leaves the function at once and the limit would hold for the later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes.first().message.startsWith(
                     QStringLiteral("The data could not be saved in the file %1.")
                         .arg(base("FULL.QVR"))),
            qPrintable(dialogs.boxes.first().message));
        QVERIFY(dialogs.boxes.first().message.contains(
            QStringLiteral("A block of data was written short (the disk may be full)")));
        QVERIFY(dialogs.boxes.first().message.endsWith(QStringLiteral(
            "The previous event file is unchanged and the working files are kept.")));
        QCOMPARE(ReadFileBytes(base("FULL.QVR")), before);
        QCOMPARE(ReadFileBytes(base("FULL.$QP")), punches);
        // The pattern also matches a temporary file whose name begins with that of the event file.
        const QStringList strays
            = QDir(dir.path()).entryList({QStringLiteral("FULL.QVR*")}, QDir::Files);
        QCOMPARE(strays, QStringList {QStringLiteral("FULL.QVR")});
        QVERIFY(runLog.lines().filter(QStringLiteral("error pack files (1)")).size() == 1);
    }

    // A disk that fills at any point of the new event file: the earlier file stays as it was,
    // the message names it, and no temporary file is left beside it.
    void fullDiskAtAnyPointKeepsTheEarlierFile()
    {
        newEvent(base("LIMIT"));
        QVERIFY(PackEventFile(base("LIMIT")));
        const QString file = base("LIMIT.QVR");
        const QByteArray before = ReadFileBytes(file);
        QVERIFY(OpenEventFiles());
        for (int i = 0; i < 2000; ++i)
            QVERIFY(AppendRecord(rkPunch));
        QVERIFY(PackEventFile(base("LIMIT")));
        const QByteArray whole = ReadFileBytes(file);
        QVERIFY(OpenEventFiles());
        QVERIFY(whole.size() > before.size() + 4096);

        // Every limit lies below the full size of the new file, so each save must fail: at the
        // first byte, at byte 100, at the old size, in the middle and at the very last byte.
        for (const rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(before.size()),
                 rlim_t(whole.size() / 2), rlim_t(whole.size() - 1)}) {
            // Puts the earlier file back, since the successful save above replaced it with the
            // longer one.
            writeBytes(file, before);
            const LimitedRun run = RunWithFileSizeLimit(limit, [&] {
                ScriptedDialogs dialogs;
                // Returns an empty text if the save succeeds, so the check for the file name in
                // the report fails in that case too.
                return PackEventFile(base("LIMIT")) ? QString() : messages(dialogs).join(u'\n');
            });
            const QString at = QStringLiteral("limit %1: ").arg(limit);
            QVERIFY2(run.Exited && run.Status == 0, qPrintable(at + run.Report));
            QVERIFY2(run.Report.contains(file), qPrintable(at + run.Report));
            QVERIFY2(ReadFileBytes(file) == before, qPrintable(at));
            QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("LIMIT.QVR*")}, QDir::Files),
                QStringList {QStringLiteral("LIMIT.QVR")});
        }
    }
};

// Runs the tests without creating an application object. The moc include below is needed because
// the class with Q_OBJECT is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestEventFile)
#include "tst_eventfile.moc"
