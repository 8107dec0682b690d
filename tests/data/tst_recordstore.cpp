/*
 * Checks the record store through its public functions: appending, reading, writing, deleting,
 * walking and seeking records, and the index and file rules beneath them. The store works on
 * global state: one buffer per record kind, a current position, CurrentEventName, CurrentStage and
 * KindUsesTable. A case therefore fills a buffer, calls the store and looks at the buffer again.
 * Cases begin from a fresh event, made by openStore in most of them, and cleanup resets the store
 * and closes the database afterwards. Those with a mode column run once on plain record files and
 * once on database tables, which pins down where the two ways agree.
 */
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FinishQueueRecord.h"
#include "data/Index.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace RecordCodec;

// How the competitor kinds (11..17) are kept: the cases that hold in both modes take this as
// their data column.
enum class StoreMode { OwnFiles, Tables };
// QFETCH and addColumn carry values by their metatype, so the enum has to be declared before it
// can be a data column.
Q_DECLARE_METATYPE(StoreMode)

namespace {

// Kinds that openStore creates and the reopening case closes and opens again. A kind left out here
// would have no working file when a case uses it.
constexpr TRecordKind AllKinds[]
    = {rkEventSettings, rkControl, rkCourse, rkClass, rkTeamVariant, rkLegClimb, rkLine,
        rkLinePoint, rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// Appends a finish-queue entry and gives its id, or -1 when the store refuses it. The arguments
// are narrowed to the field widths, so finish number and status must fit in 8 bits, stage and
// position in 16. Afterwards the buffer still holds the new entry.
int32_t appendFinish(int stage, int finishNo, int status, int position)
{
    // Clearing first puts the fields that are not set below at their defaults; otherwise they
    // would carry over from the record last read into the shared buffer.
    ClearRecord(rkFinishQueue);
    FinishBuf.StageNo = uint16_t(stage);
    FinishBuf.FinishNo = uint8_t(finishNo);
    FinishBuf.Status = uint8_t(status);
    FinishBuf.NoInQueue = uint16_t(position);
    if (!AppendCurrentRecord(rkFinishQueue)) return -1;
    return GetBufferId(rkFinishQueue);
}

// Same pattern as appendFinish, but here the stage is an 8-bit field as well, while the chip
// number is stored without a cast.
int32_t appendPunch(int stage, int card, int use, int punch)
{
    ClearRecord(rkPunch);
    PunchBuf.StageNo = uint8_t(stage);
    PunchBuf.ChipNo = card;
    PunchBuf.ChipUse = uint8_t(use);
    PunchBuf.PunchNo = uint8_t(punch);
    if (!AppendCurrentRecord(rkPunch)) return -1;
    return GetBufferId(rkPunch);
}

// The leg comes before the competitor here, whereas TCasy::MakeKey takes the competitor before the
// leg: appendRun(1, 7, 2, 50) is found again with MakeKey(1, 7, 50, 2).
int32_t appendRun(int stage, int team, int leg, int competitor)
{
    ClearRecord(rkRun);
    RunBuf.StageNo = uint16_t(stage);
    RunBuf.Id_Team = uint16_t(team);
    RunBuf.Leg = uint8_t(leg);
    RunBuf.Id_Comp = uint16_t(competitor);
    if (!AppendCurrentRecord(rkRun)) return -1;
    return GetBufferId(rkRun);
}

// Sets no kind of control, so the record keeps the default from ClearRecord; the look-ups with
// pkControl further down count on that default.
int32_t appendControl(int stage, int number)
{
    ClearRecord(rkControl);
    ControlBuf.Stage = uint16_t(stage);
    ControlBuf.Number = uint16_t(number);
    if (!AppendCurrentRecord(rkControl)) return -1;
    return GetBufferId(rkControl);
}

// Only the name is set, and it is also the key by which SeekIndex finds a class.
int32_t appendClass(const QString &name)
{
    ClearRecord(rkClass);
    ClassBuf.Name = name;
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// The ids met by a walk in key order.
QList<int32_t> walk(TRecordKind kind)
{
    QList<int32_t> ids;
    // Both end conditions are needed: an id of 0 or -1 ends a walk, but a file without an index
    // yet reports 1 as its first record even when it is empty, and only RecordsEof shows that.
    // Each step overwrites the record buffer of the kind.
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        ReadCurrentRecord(kind);
        ids.append(GetBufferId(kind));
        // Stops a walk that runs in circles, so that the comparison fails instead of the run
        // hanging. At most 1001 ids come back, so longer walks need a loop of their own.
        if (ids.size() > 1000) break;
    }
    return ids;
}

// A text as the run log holds it (8-bit) and the capture reads it back.
QString logged(const char *text)
{
    // Converts to the 8-bit code page and then takes each byte as one Latin-1 character. An
    // accented letter thus compares equal to its raw byte in the captured log, not to the letter
    // itself.
    return QString::fromLatin1(ToAnsi(QString::fromUtf8(text)));
}

} // namespace

// Only the private slots below run as cases; Qt takes a slot ending in _data as the row source of
// the case with the same name. The temporary directory lasts for the whole run, so successive
// cases use the same event path in it.
class TestRecordStore : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // One capture serves the whole run, so a case that checks log lines must clear it after its
    // set-up.
    RunLogCapture runLog;

    // Depends on CurrentEventName at the moment of the call, so the event name has to be set
    // first.
    QString workingFile(TRecordKind kind) const { return WorkingFileName(CurrentEventName, kind); }

    // A new empty event: every working file created (and in table mode the tables), every
    // index built, as an event opening leaves them.
    void openStore(StoreMode mode)
    {
        // The reset comes first so that nothing open or indexed from an earlier event remains when
        // the same paths are created again.
        ResetRecordStore();
        CloseEventDatabase();
        CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
        for (TRecordKind kind : AllKinds) {
            // Relies on the order of the enumeration: the kinds from rkClub upwards are the seven
            // competitor kinds. The flag is written in both modes, as it is global and an earlier
            // row may have left it true.
            KindUsesTable[kind] = mode == StoreMode::Tables && kind >= rkClub;
            // The last argument asks for a new empty file, even where an earlier case left one of
            // that name; that is why ids start at 1 again in each case. A failing QVERIFY leaves
            // only this function: the calling case is marked as failed but goes on.
            QVERIFY(OpenRecordFile(kind, workingFile(kind), true));
        }
        if (mode == StoreMode::Tables) {
            InstallEventTables();
            QVERIFY(CreateEventDatabase(CurrentEventName));
        }
        // Comes last because the indexes are built from the records, so files and tables must
        // already be there.
        CreateAllIndexes();
    }

    // What was logged after the capture was cleared, without its START line.
    QStringList loggedSinceClear() const
    {
        // Only the first line is tested for START; one that is logged later stays in the list.
        QStringList lines = runLog.lines();
        if (!lines.isEmpty() && lines.first().endsWith(QStringLiteral(" START")))
            lines.removeFirst();
        return lines;
    }

    // Rows shared by the cases that run in both modes. It stands outside the slots, so Qt does not
    // run it as a case itself.
    static void modes()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::newRow("own files") << StoreMode::OwnFiles;
        QTest::newRow("tables") << StoreMode::Tables;
    }

private Q_SLOTS:
    // Runs once before the cases; if the temporary directory could not be made, the failure here
    // keeps the cases from running at all.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        runLog.start(3);
    }
    void cleanupTestCase() { runLog.stop(); }
    // Runs after each data row too, also after a failed one, so a row never leaves its store open
    // for the next.
    void cleanup()
    {
        ResetRecordStore();
        CloseEventDatabase();
    }

    // ---- Cases that hold whichever way the competitor kinds are kept

    void appendGivesTheNextId_data() { modes(); }
    // Ids follow the highest one given, not the number of live records. With ids 1 to 3 and record
    // 2 deleted, two records are left, yet the next append gets 4: neither the gap nor the count
    // plus one is used.
    void appendGivesTheNextId()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        QVERIFY(AppendRecord(rkFinishQueue));
        QCOMPARE(GetBufferId(rkFinishQueue), 1);
        QCOMPARE(FinishBuf.FinishNo, uint8_t(1)); // the defaults of a new entry
        QCOMPARE(appendFinish(1, 1, 0, 2), 2);
        QCOMPARE(appendFinish(1, 1, 0, 3), 3);
        QVERIFY(GetRecordById(rkFinishQueue, 2));
        DeleteRecord(rkFinishQueue);
        QVERIFY(AppendRecord(rkFinishQueue));
        QCOMPARE(GetBufferId(rkFinishQueue), 4);
    }

    void readByIdOfMissingAndDeletedRecords_data() { modes(); }
    // Tells apart two kinds of miss. Id 0 means no record: the buffer gets the defaults and does
    // not count as deleted. An id past the end (3 with two records) and an id that was deleted
    // both count as deleted.
    void readByIdOfMissingAndDeletedRecords()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        QCOMPARE(appendFinish(2, 3, 1, 7), 1);
        QCOMPARE(appendFinish(2, 3, 1, 8), 2);

        QVERIFY(ReadRecordById(rkFinishQueue, 1));
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(7));

        // Differs from the stage 2 of the stored entries, so the 4 found below can only come from
        // the defaults, which take the current stage.
        CurrentStage = 4;
        QVERIFY(!ReadRecordById(rkFinishQueue, 0));
        QVERIFY(!IsRecordDeleted(rkFinishQueue));
        QCOMPARE(FinishBuf.StageNo, uint16_t(4)); // reset to a new entry's defaults
        QCOMPARE(FinishBuf.FinishNo, uint8_t(1));

        QVERIFY(!ReadRecordById(rkFinishQueue, 3));
        QVERIFY(IsRecordDeleted(rkFinishQueue));
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(0));

        QVERIFY(GetRecordById(rkFinishQueue, 2));
        DeleteRecord(rkFinishQueue);
        QVERIFY(!ReadRecordById(rkFinishQueue, 2));
        QVERIFY(IsRecordDeleted(rkFinishQueue));
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(0));
        QVERIFY(!GetRecordById(rkFinishQueue, 2));
    }

    void getByIdThenWriteRewritesTheRecord_data() { modes(); }
    // GetRecordById leaves the position on the record it read, so the WriteRecord that follows
    // replaces that same record. This is the pair to use for changing a record; ReadRecordById
    // moves the position on in own files.
    void getByIdThenWriteRewritesTheRecord()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        for (int p = 1; p <= 3; ++p)
            appendFinish(1, 1, 0, p);
        QVERIFY(GetRecordById(rkFinishQueue, 2));
        FinishBuf.Id_Run = 77;
        WriteRecord(rkFinishQueue);
        QVERIFY(ReadRecordById(rkFinishQueue, 2));
        QCOMPARE(FinishBuf.Id_Run, 77);
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(2));
        // The neighbour is read as well, because a write that landed one record too far would show
        // there.
        QVERIFY(ReadRecordById(rkFinishQueue, 3));
        QCOMPARE(FinishBuf.Id_Run, 0);
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(3));
    }

    void deleteLowersTheCount_data() { modes(); }
    // A deletion has to show in three places at once: the count falls from 3 to 2, the key of the
    // entry is no longer found, and the walk passes from 1 straight to 3.
    void deleteLowersTheCount()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        for (int p = 1; p <= 3; ++p)
            appendFinish(1, 1, 0, p);
        QCOMPARE(RecordCount(rkFinishQueue), 3);
        QVERIFY(GetRecordById(rkFinishQueue, 2));
        DeleteRecord(rkFinishQueue);
        QCOMPARE(RecordCount(rkFinishQueue), 2);
        QCOMPARE(SeekIndex(rkFinishQueue, TCilFronta::MakeKey(1, 1, 0, 2)), -1);
        QCOMPARE(walk(rkFinishQueue), (QList<int32_t> {1, 3}));
    }

    // Every change of a record is a change of the event, so closing it offers to save: tables
    // as own files.
    void everyChangeMarksTheEventChanged_data()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::addColumn<QString>("change");
        // Two modes times four changes give eight rows, named for example "append, tables".
        for (const auto &[name, mode] :
            {std::pair {"own files", StoreMode::OwnFiles}, std::pair {"tables", StoreMode::Tables}})
            for (const char *change : {"append", "append prepared", "write", "delete"})
                QTest::addRow("%s, %s", change, name) << mode << QString::fromLatin1(change);
    }
    void everyChangeMarksTheEventChanged()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, change);
        openStore(mode);
        appendFinish(1, 1, 0, 1);
        QVERIFY(GetRecordById(rkFinishQueue, 1));
        // Cleared only now, since the append in the set-up is a change as well and would make the
        // check below pass for nothing.
        DataChanged = false;
        if (change == QLatin1String("append")) {
            QVERIFY(AppendRecord(rkFinishQueue));
        } else if (change == QLatin1String("append prepared")) {
            // The buffer still holds entry 1 from GetRecordById. Only its position changes, so the
            // prepared record is appended under another key and gets an id of its own.
            FinishBuf.NoInQueue = 2;
            QVERIFY(AppendCurrentRecord(rkFinishQueue));
        } else if (change == QLatin1String("write")) {
            FinishBuf.Id_Run = 5;
            WriteRecord(rkFinishQueue);
        } else {
            DeleteRecord(rkFinishQueue);
        }
        QVERIFY(DataChanged);
    }

    // Own files walk in key order; the finish-queue table is back on its id order after every
    // look-up, so its walk follows the ids.
    void walkOrder_data()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::addColumn<QList<int32_t>>("order");
        QTest::newRow("own files") << StoreMode::OwnFiles << QList<int32_t> {3, 2, 4, 1};
        QTest::newRow("tables") << StoreMode::Tables << QList<int32_t> {1, 2, 3, 4};
    }
    // Keys sort by stage, finish, status and position. Entries 3 and 2 share finish 1 and status 0
    // and differ by positions 4 and 5, entry 4 has status 1, and entry 1 has finish 2; hence 3, 2,
    // 4, 1.
    void walkOrder()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QList<int32_t>, order);
        openStore(mode);
        QCOMPARE(appendFinish(1, 2, 0, 1), 1);
        QCOMPARE(appendFinish(1, 1, 0, 5), 2);
        QCOMPARE(appendFinish(1, 1, 0, 4), 3);
        QCOMPARE(appendFinish(1, 1, 1, 1), 4);
        QCOMPARE(walk(rkFinishQueue), order);
        // The count starts at 1, so 2 names the second record of the walk. Past the end
        // GotoNthRecord gives -1, and NthRecordExists answers the same question with a bool.
        QCOMPARE(GotoNthRecord(rkFinishQueue, 2), order[1]);
        QCOMPARE(GotoNthRecord(rkFinishQueue, 5), -1);
        QVERIFY(NthRecordExists(rkFinishQueue, 4));
        QVERIFY(!NthRecordExists(rkFinishQueue, 5));
    }

    // Two keys that agree in their low 32 bits.
    void collidingPunchKeysStayApart_data() { modes(); }
    void collidingPunchKeysStayApart()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        const int64_t later = TPunches::MakeKey(2, 572738, 0, 1);
        const int64_t earlier = TPunches::MakeKey(1, 500000, 0, 33);
        // Makes sure that the two keys really collide when cut to 32 bits. If MakeKey changed, the
        // case would otherwise go on passing without testing anything.
        QCOMPARE(int32_t(later), int32_t(earlier));
        QCOMPARE(appendPunch(2, 572738, 0, 1), 1);
        QCOMPARE(appendPunch(1, 500000, 0, 33), 2);
        QCOMPARE(SeekIndex(rkPunch, later), 1);
        ReadCurrentRecord(rkPunch);
        QCOMPARE(PunchBuf.ChipNo, 572738);
        QCOMPARE(SeekIndex(rkPunch, earlier), 2);
        ReadCurrentRecord(rkPunch);
        QCOMPARE(PunchBuf.ChipNo, 500000);
        // The whole 64-bit key decides the order: the punch of stage 1 comes first although it was
        // appended second.
        QCOMPARE(walk(rkPunch), (QList<int32_t> {2, 1}));
    }

    // A relay run is found by stage, team and leg; the competitor only orders.
    void runSeek_data()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::addColumn<int64_t>("key");
        QTest::addColumn<int32_t>("id");
        // Adds each expectation twice, once for each mode, so files and tables are held to the
        // same answers.
        const auto row = [](const char *name, int64_t key, int32_t id) {
            QTest::addRow("own files: %s", name) << StoreMode::OwnFiles << key << id;
            QTest::addRow("tables: %s", name) << StoreMode::Tables << key << id;
        };
        // Team 7 has two runs on leg 2: id 3 with competitor 30 and id 2 with competitor 50. The
        // answer is the first run at or above the competitor asked for: 0 gives 3, 31 and 50 give
        // 2. For 51 the next run belongs to team 8, so the result is -1.
        row("relay leg, competitor 0", TCasy::MakeKey(1, 7, 0, 2), 3);
        row("relay leg, exact competitor", TCasy::MakeKey(1, 7, 50, 2), 2);
        row("relay leg, competitor between", TCasy::MakeKey(1, 7, 31, 2), 2);
        row("relay leg, competitor beyond", TCasy::MakeKey(1, 7, 51, 2), -1);
        row("relay leg without runs", TCasy::MakeKey(1, 7, 0, 3), -1);
        row("relay team without runs", TCasy::MakeKey(1, 6, 0, 1), -1);
        row("relay key above all", TCasy::MakeKey(9, 9, 0, 9), -1);
        // An individual run has team 0 and leg 0. Above competitor 41 there are only relay runs
        // left, and these must not be taken for a match.
        row("individual run", TCasy::MakeKey(1, 0, 40, 0), 1);
        row("individual without a run", TCasy::MakeKey(1, 0, 41, 0), -1);
        row("individual, other stage", TCasy::MakeKey(2, 0, 40, 0), -1);
    }
    void runSeek()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int64_t, key);
        QFETCH(int32_t, id);
        openStore(mode);
        QCOMPARE(appendRun(1, 0, 0, 40), 1);
        QCOMPARE(appendRun(1, 7, 2, 50), 2);
        QCOMPARE(appendRun(1, 7, 2, 30), 3);
        QCOMPARE(appendRun(1, 8, 1, 10), 4);
        QCOMPARE(SeekIndex(rkRun, key), id);
        // A hit also moves the position, so the current record must be the run whose id was
        // returned.
        if (id > 0) {
            ReadCurrentRecord(rkRun);
            QCOMPARE(GetBufferId(rkRun), id);
        }
    }

    void runSeekLeavesItsTrace_data() { modes(); }
    // Pins the exact trace of SeekIndex. A hit passes steps 4c and 4d, a miss 4a and 4b; the rest
    // is the same. The spaces at the ends of the texts are part of the comparison.
    void runSeekLeavesItsTrace()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        appendRun(1, 0, 0, 40);
        // Drops the lines logged by the set-up, so that only the two look-ups remain.
        runLog.clear();
        SeekIndex(rkRun, TCasy::MakeKey(1, 0, 40, 0));
        SeekIndex(rkRun, TCasy::MakeKey(1, 0, 41, 0));
        QStringList steps;
        for (const QString &line : loggedSinceClear())
            steps.append(line.section(QLatin1Char(' '), 2));
        QCOMPARE(steps,
            QStringList({"SeekIndex  1 ", "SeekIndex  2 10000000040", "SeekIndex  3 ",
                "SeekIndex  4 ", "SeekIndex  4c ", "SeekIndex  4d ", "SeekIndex  5 ",
                "SeekIndex  1 ", "SeekIndex  2 10000000041", "SeekIndex  3 ", "SeekIndex  4 ",
                "SeekIndex  4a ", "SeekIndex  4b ", "SeekIndex  5 "}));
    }

    void finishQueueLookUps_data() { modes(); }
    void finishQueueLookUps()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        // The parts can be read off the digits: stage 2, finish 1, status 3 and position 0012.
        QCOMPARE(TCilFronta::MakeKey(2, 1, 3, 12), 2130012);
        // The append runs first and its id goes straight into GetRecordById, which puts the
        // position on the new entry for the WriteRecord below.
        QVERIFY(GetRecordById(rkFinishQueue, appendFinish(2, 1, 3, 12)));
        FinishBuf.Id_Run = 5;
        WriteRecord(rkFinishQueue);
        appendFinish(2, 1, 3, 13);
        appendFinish(2, 1, 0, 1);
        appendFinish(2, 2, 3, 1);
        appendFinish(1, 1, 3, 1);
        // This entry has the same stage, finish and status as the two counted below; once deleted,
        // it must not be counted.
        const int32_t gone = appendFinish(2, 1, 3, 14);
        QVERIFY(GetRecordById(rkFinishQueue, gone));
        DeleteRecord(rkFinishQueue);

        QVERIFY(FindFinishEntry(2, 1, 3, 12));
        QCOMPARE(FinishBuf.Id_Run, 5);
        CurrentStage = 3;
        // A failed look-up resets the buffer to the defaults, with the current stage 3, and does
        // not mark it as deleted. That is how id 0 behaves in ReadRecordById, not how a missing id
        // does.
        QVERIFY(!FindFinishEntry(2, 1, 3, 99));
        QCOMPARE(FinishBuf.StageNo, uint16_t(3));
        QCOMPARE(FinishBuf.NoInQueue, uint16_t(0));
        QVERIFY(!IsRecordDeleted(rkFinishQueue));

        // Positions 12 and 13 count, the deleted 14 does not. The entries with status 0, finish 2
        // or stage 1 differ in one part of the key and stay out as well.
        QCOMPARE(CountFinishEntries(2, 1, 3), 2);
        QCOMPARE(CountFinishEntries(2, 2, 3), 1);
        QCOMPARE(CountFinishEntries(3, 1, 3), 0);
    }

    void recordObjects_data() { modes(); }
    void recordObjects()
    {
        QFETCH(StoreMode, mode);
        openStore(mode);
        appendFinish(1, 1, 0, 1);
        appendFinish(1, 1, 0, 2);

        TCilFronta fresh;
        QCOMPARE(fresh.RecordKind, rkFinishQueue);
        QVERIFY(fresh.Found);
        QVERIFY(fresh.Rec.FinishTime == NoTime);

        QVERIFY(GetRecordById(rkFinishQueue, 2));
        // The object takes its own copy of the record in the buffer, and the caller must delete
        // it. Save writes back to the entry the object came from, so reading entry 1 in between
        // does not send the change there.
        TCilFronta *entry = TAbsObject::CreateCurrent<TCilFronta>();
        QCOMPARE(entry->Rec.NoInQueue, uint16_t(2));
        entry->Rec.Id_Run = 41;
        QVERIFY(ReadRecordById(rkFinishQueue, 1)); // the buffer and position move elsewhere
        entry->Save();
        QVERIFY(ReadRecordById(rkFinishQueue, 2));
        QCOMPARE(FinishBuf.Id_Run, 41);
        QVERIFY(ReadRecordById(rkFinishQueue, 1));
        QCOMPARE(FinishBuf.Id_Run, 0);
        delete entry;

        TCilFronta *tagged = TAbsObject::CreateWithTag<TCilFronta>(9);
        QCOMPARE(tagged->Tag, 9);
        delete tagged;
    }

    // ---- Tables

    void emptyTableStartsNoWalk()
    {
        // In table mode an empty kind gives -1 from FirstRecord, whereas own files give 0 with an
        // empty index and 1 with none. Reading here leaves id 0 in the buffer, while own files
        // throw when read past the end.
        openStore(StoreMode::Tables);
        QCOMPARE(FirstRecord(rkClub), -1);
        QVERIFY(RecordsEof(rkClub));
        QCOMPARE(NextRecord(rkClub), -1);
        QCOMPARE(GotoNthRecord(rkClub, 1), -1);
        QCOMPARE(RecordCount(rkClub), 0);
        QCOMPARE(LastRecordNo(rkClub), 0);
        ReadRecord(rkClub);
        QCOMPARE(GetBufferId(rkClub), 0);
    }

    // The run table stays on its id order after GotoRecord and on its key order after SeekIndex.
    void runTableSwitchesItsIndex()
    {
        openStore(StoreMode::Tables);
        QCOMPARE(appendRun(1, 0, 0, 40), 1);
        QCOMPARE(appendRun(1, 0, 0, 10), 2);
        QCOMPARE(appendRun(1, 0, 0, 30), 3);
        // Switches to id order, so record 3 follows record 2 and the walk gives 1, 2, 3.
        QVERIFY(GotoRecord(rkRun, 2));
        QCOMPARE(NextRecord(rkRun), 3);
        QCOMPARE(walk(rkRun), (QList<int32_t> {1, 2, 3}));
        // Switches to key order. Competitors 10, 30 and 40 belong to ids 2, 3 and 1, so the walk
        // goes 2, 3, 1 until the next GotoRecord switches back.
        QCOMPARE(SeekIndex(rkRun, TCasy::MakeKey(1, 0, 10, 0)), 2);
        QCOMPARE(NextRecord(rkRun), 3);
        QCOMPARE(NextRecord(rkRun), 1);
        QCOMPARE(NextRecord(rkRun), -1);
        QVERIFY(RecordsEof(rkRun));
        QCOMPARE(walk(rkRun), (QList<int32_t> {2, 3, 1}));
        QVERIFY(GotoRecord(rkRun, 1));
        QCOMPARE(walk(rkRun), (QList<int32_t> {1, 2, 3}));
    }

    // Punches and splits found by id go back to their key order; clubs and finish-queue entries
    // sought by key go back to their id order.
    void tablesReturnToTheirPrimaryIndex()
    {
        openStore(StoreMode::Tables);
        QCOMPARE(appendPunch(1, 500, 0, 1), 1);
        QCOMPARE(appendPunch(1, 300, 0, 1), 2);
        // In key order chip 300 (id 2) stands before chip 500 (id 1). So record 1 follows record
        // 2, and nothing follows record 1; in id order both answers would differ.
        QVERIFY(GotoRecord(rkPunch, 2));
        QCOMPARE(NextRecord(rkPunch), 1);
        QVERIFY(GotoRecord(rkPunch, 1));
        QCOMPARE(NextRecord(rkPunch), -1);

        for (const char *name : {"B", "A", "C"}) {
            ClearRecord(rkClub);
            ClubBuf.ShortName = QString::fromLatin1(name);
            QVERIFY(AppendCurrentRecord(rkClub));
        }
        QCOMPARE(SeekIndex(rkClub, QStringLiteral("A")), 2);
        // Shows the id order: after A (id 2) comes id 3. In key order B with id 1 would come next.
        QCOMPARE(NextRecord(rkClub), 3);
        QCOMPARE(SeekIndex(rkClub, QStringLiteral("a")), 2); // the index ignores case
        QCOMPARE(SeekIndex(rkClub, QStringLiteral("D")), -1);
        ReadCurrentRecord(rkClub); // a failed look-up leaves the row where it was
        QCOMPARE(ClubBuf.ShortName, QStringLiteral("A"));

        QCOMPARE(appendFinish(1, 1, 0, 9), 1);
        QCOMPARE(appendFinish(1, 1, 0, 2), 2);
        // Position 9 is the last key, so in key order nothing would follow it; getting id 2 shows
        // that the table is back on its ids.
        QCOMPARE(SeekIndex(rkFinishQueue, TCilFronta::MakeKey(1, 1, 0, 9)), 1);
        QCOMPARE(NextRecord(rkFinishQueue), 2);
    }

    // Deleting the row under the cursor leaves it between its neighbours.
    void deletingDuringAWalkSkipsNothing()
    {
        openStore(StoreMode::Tables);
        for (int p = 1; p <= 5; ++p)
            appendFinish(1, 1, 0, p);
        QList<int32_t> seen;
        // The record is read before it may be deleted, and the step onwards is taken from the
        // place of the deleted row. Entries 2 and 4 go, yet 3 and 5 are still met.
        for (int32_t id = FirstRecord(rkFinishQueue); id > 0; id = NextRecord(rkFinishQueue)) {
            ReadRecord(rkFinishQueue);
            seen.append(GetBufferId(rkFinishQueue));
            if (FinishBuf.NoInQueue % 2 == 0) DeleteRecord(rkFinishQueue);
        }
        QCOMPARE(seen, (QList<int32_t> {1, 2, 3, 4, 5}));
        QCOMPARE(walk(rkFinishQueue), (QList<int32_t> {1, 3, 5}));
        // The highest id stays 5 though only three entries are left, and the next append continues
        // from it with 6.
        QCOMPARE(LastRecordNo(rkFinishQueue), 5);
        QVERIFY(AppendRecord(rkFinishQueue));
        QCOMPARE(GetBufferId(rkFinishQueue), 6);
    }

    void tableIdsBeyondTheKeysAreRefused_data()
    {
        // The kind travels as an int and is cast back in the case, so TRecordKind needs no
        // metatype declaration here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lastId");
        QTest::newRow("persons") << int(rkPerson) << 65535;
        QTest::newRow("teams") << int(rkTeam) << 9999;
    }
    void tableIdsBeyondTheKeysAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(int, lastId);
        const TRecordKind k = TRecordKind(kind);
        openStore(StoreMode::Tables);
        // Moves the sequence to just below the limit, so the next append gets the last allowed id
        // without tens of thousands of rows being added first.
        QVERIFY(TableOfKind(k)->SetSequence(lastId - 1));
        // Has to exist before the refused appends, because it catches the message boxes they
        // raise.
        ScriptedDialogs dialogs;
        QVERIFY(AppendRecord(k));
        QCOMPARE(GetBufferId(k), lastId);
        if (k == rkPerson) QCOMPARE(PersonBuf.Id_Comp, uint16_t(lastId));
        // Both ways of appending must refuse an id over the limit. Each shows one error box and
        // adds nothing, hence two boxes and a count of 1.
        QVERIFY(!AppendRecord(k));
        ClearRecord(k);
        QVERIFY(!AppendCurrentRecord(k));
        QCOMPARE(RecordCount(k), 1);
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].type, mtError);
    }

    // ---- Own record files

    void deleteKeepsTheRecordInItsFile()
    {
        openStore(StoreMode::OwnFiles);
        for (int p = 1; p <= 3; ++p)
            appendFinish(1, 1, 0, p);
        const QString name = workingFile(rkFinishQueue);
        QCOMPARE(QFileInfo(name).size(), qint64(3) * TFinishQueueRecord::RecordSize);
        QVERIFY(GetRecordById(rkFinishQueue, 2));
        TAbsObject *object = new TCilFronta;
        // Called through the base class, it deletes the record on which GetRecordById left the
        // position, here number 2.
        object->Delete();
        delete object;
        QCOMPARE(QFileInfo(name).size(), qint64(3) * TFinishQueueRecord::RecordSize);
        QCOMPARE(PhysicalRecordCount(rkFinishQueue), 3);
        QCOMPARE(RecordCount(rkFinishQueue), 2);
        const QByteArray bytes = ReadFileBytes(name);
        // Record n starts at (n - 1) * RecordSize, so the second one is a single record size into
        // the file. The span only points into bytes, which must outlive it.
        const ConstBytes second = bytesOf(bytes).subspan(TFinishQueueRecord::RecordSize);
        // Deleting sets the flag in the header and leaves the id, so the later records keep their
        // places and ids.
        QCOMPARE(readRecordHeader(second).Deleted, uint8_t(1));
        QCOMPARE(readRecordHeader(second).Id, 2);
    }

    // In own files ReadRecordById leaves the position behind the record it read. Writing after
    // reading record 1 therefore replaces record 2 with the whole buffer, header id included. To
    // change a record in place, get it with GetRecordById.
    void readByIdThenWriteWritesTheNextRecord()
    {
        openStore(StoreMode::OwnFiles);
        for (int p = 1; p <= 3; ++p)
            appendFinish(1, 1, 0, p);
        QVERIFY(ReadRecordById(rkFinishQueue, 1));
        FinishBuf.Id_Run = 66;
        WriteRecord(rkFinishQueue);
        QVERIFY(ReadRecordById(rkFinishQueue, 2));
        QCOMPARE(FinishBuf.Id_Run, 66);
        QCOMPARE(FinishBuf.Header.Id, 1); // record 2 now holds a copy of record 1
        QVERIFY(ReadRecordById(rkFinishQueue, 1));
        QCOMPARE(FinishBuf.Id_Run, 0);
    }

    void eventSettingsAreAlwaysRecordZero()
    {
        openStore(StoreMode::OwnFiles);
        EventSettingsBuf.EventName = QStringLiteral("First");
        WriteRecord(rkEventSettings);
        // The position has no effect for this kind: neither going to 5 nor writing twice in a row
        // adds a second record.
        GotoRecord(rkEventSettings, 5);
        EventSettingsBuf.EventName = QStringLiteral("Second");
        WriteRecord(rkEventSettings);
        WriteRecord(rkEventSettings);
        QCOMPARE(PhysicalRecordCount(rkEventSettings), 1);
        // Emptied so that the name checked below must have come from the file and not from what
        // was left in the buffer.
        EventSettingsBuf.EventName.clear();
        RewindRecords(rkEventSettings);
        ReadRecord(rkEventSettings);
        QCOMPARE(EventSettingsBuf.EventName, QStringLiteral("Second"));
    }

    void firstRecordWithAndWithoutIndexes()
    {
        // Does without openStore, which would build the indexes; the first half needs a store
        // where no index exists yet.
        ResetRecordStore();
        CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
        KindUsesTable[rkClub] = false;
        QVERIFY(OpenRecordFile(rkClub, workingFile(rkClub), true));
        // Before the first rebuild, walks go in storage order and start at 1, even in an empty
        // file.
        QCOMPARE(FirstRecord(rkClub), 1);
        QVERIFY(RecordsEof(rkClub));
        QCOMPARE(RecordCount(rkClub), 0);
        QVERIFY(AppendRecord(rkClub));
        QVERIFY(AppendRecord(rkClub));
        QCOMPARE(FirstRecord(rkClub), 1);
        QCOMPARE(NextRecord(rkClub), 2);
        QCOMPARE(NextRecord(rkClub), -1);

        // From here walks follow the index. With both clubs deleted it is empty and FirstRecord
        // gives 0, although the file still holds two records.
        RebuildIndex(rkClub, 1);
        QVERIFY(IndexFilesEnabled);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("i08.iox"))));
        QVERIFY(GetRecordById(rkClub, 1));
        DeleteRecord(rkClub);
        QVERIFY(GetRecordById(rkClub, 2));
        DeleteRecord(rkClub);
        QCOMPARE(FirstRecord(rkClub), 0);
        QCOMPARE(NextRecord(rkClub), -1);
        QCOMPARE(GotoNthRecord(rkClub, 1), -1);
        QVERIFY(!NthRecordExists(rkClub, 1));
    }

    void textKeysFindTheirRecords()
    {
        openStore(StoreMode::OwnFiles);
        const QStringList names = {QStringLiteral("Žabovřesky"), QStringLiteral("AB"),
            QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ABCDEFGHIJKL")};
        for (const QString &name : names) {
            ClearRecord(rkClub);
            // The name is cut to ten characters, so the last club is stored as ABCDEFGHIJ. The key
            // made from the full twelve letters must still find it, as record 5.
            ClubBuf.ShortName = name.left(10);
            QVERIFY(AppendCurrentRecord(rkClub));
        }
        QCOMPARE(SeekIndex(rkClub, TOddil::MakeKey(QStringLiteral("Žabovřesky"))), 1);
        QCOMPARE(SeekIndex(rkClub, TOddil::MakeKey(QStringLiteral("ABCDEFGHIJKL"))), 5);
        QCOMPARE(SeekIndex(rkClub, QStringLiteral("C")), -1);
        ReadCurrentRecord(rkClub); // the position stays where the last find left it
        QCOMPARE(GetBufferId(rkClub), 5);
        // Bytes of the code page: capitals before small letters, and those before the accented.
        QCOMPARE(walk(rkClub), (QList<int32_t> {2, 5, 3, 4, 1}));
    }

    // Index 2 of controls and courses holds the current stage only.
    void secondIndexHoldsTheCurrentStage()
    {
        // Sets no stage before index 2 is first read, so it counts on openStore leaving stage 1
        // current.
        openStore(StoreMode::OwnFiles);
        appendControl(1, 31);
        appendControl(2, 31);
        appendControl(1, 32);
        QCOMPARE(RecordCount(rkControl), 3);
        // RecordCount, walks and look-ups follow the active index: of the three controls, index 2
        // shows only records 1 and 3.
        SetActiveIndex(rkControl, 2);
        QCOMPARE(RecordCount(rkControl), 2);
        QCOMPARE(walk(rkControl), (QList<int32_t> {1, 3}));
        QCOMPARE(SeekIndex(rkControl, TKontrola::MakeKey(2, pkControl, 31)), -1);
        CurrentStage = 2;
        // Rebuilding after the change of stage fills the index with stage 2 alone. Index 1 still
        // holds all three, ordered by stage and then by number.
        RebuildIndex(rkControl, 2);
        QCOMPARE(walk(rkControl), (QList<int32_t> {2}));
        QCOMPARE(SeekIndex(rkControl, TKontrola::MakeKey(2, pkControl, 31)), 2);
        SetActiveIndex(rkControl, 1);
        QCOMPARE(walk(rkControl), (QList<int32_t> {1, 3, 2}));
    }

    // Line points are found through their own key list; the index file keeps what the last
    // rebuild put in it.
    void linePointsKeepTheirIndexEntries()
    {
        openStore(StoreMode::OwnFiles);
        ClearRecord(rkLinePoint);
        LinePointBuf.LineNo = 1;
        LinePointBuf.PointNo = 1;
        QVERIFY(AppendCurrentRecord(rkLinePoint));
        // Appending adds nothing to the index of this kind and deleting takes nothing out of it;
        // only a rebuild changes the count. An entry found by SeekIndex may thus belong to a
        // deleted record, as the last check shows.
        QCOMPARE(RecordCount(rkLinePoint), 0);
        RebuildIndex(rkLinePoint, 1);
        QCOMPARE(RecordCount(rkLinePoint), 1);
        QVERIFY(GetRecordById(rkLinePoint, 1));
        DeleteRecord(rkLinePoint);
        QVERIFY(!ReadRecordById(rkLinePoint, 1));
        QCOMPARE(RecordCount(rkLinePoint), 1);
        QCOMPARE(SeekIndex(rkLinePoint, TBodL::MakeKey(1, 1)), 1);
    }

    void openingRebuildsTheIndexesFromTheRecords()
    {
        openStore(StoreMode::OwnFiles);
        appendClass(QStringLiteral("H21"));
        appendClass(QStringLiteral("D21"));
        appendClass(QStringLiteral("H35"));
        QVERIFY(GetRecordById(rkClass, 2));
        DeleteRecord(rkClass);
        appendPunch(1, 1, 0, 1);
        // Everything is closed and the files are opened without creating them, so the indexes can
        // only come from the stored records. Deleted D21 is still one of the three physical
        // records but gets no index entry.
        CloseAllIndexes();
        for (TRecordKind kind : AllKinds)
            CloseRecordFile(kind);

        for (TRecordKind kind : AllKinds)
            QVERIFY(OpenRecordFile(kind, workingFile(kind), false));
        QCOMPARE(PhysicalRecordCount(rkClass), 3);
        CreateAllIndexes();
        QCOMPARE(RecordCount(rkClass), 2);
        QCOMPARE(walk(rkClass), (QList<int32_t> {1, 3}));
        QCOMPARE(SeekIndex(rkClass, QStringLiteral("H35")), 3);
        QCOMPARE(SeekIndex(rkClass, QStringLiteral("D21")), -1);
        QCOMPARE(SeekIndex(rkPunch, TPunches::MakeKey(1, 1, 0, 1)), 1);
    }

    // A big split or punch file has its keys read in ranges side by side and sorted in parts:
    // the index must be the one a single pass files, every record that is not deleted once,
    // equal keys newest first.
    void bigFilesIndexAsOnePassWould_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("punches") << int(rkPunch);
        QTest::newRow("splits") << int(rkSplit);
    }
    void bigFilesIndexAsOnePassWould()
    {
        QFETCH(int, kind);
        const auto k = TRecordKind(kind);
        openStore(StoreMode::OwnFiles);
        // A split holds no stage of its own; its key takes the current one. It must be set before
        // the expected keys are worked out and before the indexes are built.
        CurrentStage = 2;
        // The file is written directly further down, so the store has to let go of it first.
        CloseRecordFile(k);
        constexpr int32_t Count = 70001;
        QByteArray image;
        std::vector<std::pair<int64_t, int32_t>> expected;
        for (int32_t id = 1; id <= Count; ++id) {
            QByteArray bytes;
            // Many records share a key; some are deleted, the last one among them.
            const bool deleted = id % 13 == 0 || id == Count;
            int64_t key = 0;
            if (k == rkPunch) {
                TPunchRecord r;
                r.Header.Id = id;
                r.Header.Deleted = deleted ? 1 : 0;
                r.StageNo = uint8_t(1 + id % 3);
                // The multiplier scatters the chip numbers, so the file is far from sorted: id 1
                // gives 7919 % 5000 = 2919. Every fifth id gets a number above 8000000, for
                // example id 5 gives 8004595. The largest product, 70001 * 7919 = 554337919, still
                // fits in 32 bits.
                r.ChipNo = (id * 7919) % 5000 + (id % 5 == 0 ? 8000000 : 0);
                r.ChipUse = uint8_t(id % 2);
                r.PunchNo = uint8_t(id % 7);
                QVERIFY(r.encode(bytes));
                key = TPunches::MakeKey(r.StageNo, r.ChipNo, r.ChipUse, r.PunchNo);
            } else {
                TSplitRecord r;
                r.Header.Id = id;
                r.Header.Deleted = deleted ? 1 : 0;
                // Run ids lie between 1 and 9000, never 0; id 1 gives run 7920.
                r.Id_Run = (id * 7919) % 9000 + 1;
                r.ContNo = uint8_t(id % 11);
                QVERIFY(r.encode(bytes));
                key = TMezicasy::MakeKey(CurrentStage, r.Id_Run, r.ContNo);
            }
            image += bytes;
            // Deleted records go into the file but not into the expectation: 5384 multiples of 13
            // and the last record drop out, which leaves 64616.
            if (!deleted) expected.push_back({key, id});
        }
        std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        QList<int32_t> expectedIds;
        for (const auto &e : expected)
            expectedIds.append(e.second);
        QFile file(workingFile(k));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(image), image.size());
        file.close();
        QVERIFY(OpenRecordFile(k, workingFile(k), false));

        CreateAllIndexes();
        QCOMPARE(RecordCount(k), qint32(expected.size()));
        QList<int32_t> ids;
        // Not done with walk, which gives up after about a thousand ids. The ids returned by the
        // steps are enough, so no record is read.
        for (int32_t id = FirstRecord(k); id > 0 && !RecordsEof(k); id = NextRecord(k))
            ids.append(id);
        QCOMPARE(ids, expectedIds);
        // A key finds its newest record.
        for (const size_t at : {size_t(0), expected.size() / 2, expected.size() - 1}) {
            const int64_t key = expected[at].first;
            const auto newest = std::find_if(
                expected.begin(), expected.end(), [key](const auto &e) { return e.first == key; });
            QCOMPARE(SeekIndex(k, key), newest->second);
        }
    }

    void classIsWrittenOnlyAtItsOwnId()
    {
        openStore(StoreMode::OwnFiles);
        appendClass(QStringLiteral("H21"));
        appendClass(QStringLiteral("D21"));
        // Taken before the refused write, to show that it leaves the file unchanged byte for byte.
        const QByteArray before = ReadFileBytes(workingFile(rkClass));
        runLog.clear();
        ScriptedDialogs dialogs;
        // Leaves the position on record 2 while the buffer holds id 1. A finish-queue entry would
        // be written there all the same; for a class the two ids must agree, or the write is
        // refused with a message and the position stays.
        QVERIFY(ReadRecordById(rkClass, 1));
        ClassBuf.Name = QStringLiteral("H20");
        WriteRecord(rkClass); // the position is on record 2
        QCOMPARE(ReadFileBytes(workingFile(rkClass)), before);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Error writing into the table of classes.\nClass H20 was not saved.\n"
                           "Please write down exactly what happened and tell the author."));
        QCOMPARE(CurrentRecordPos(rkClass), 2);

        QVERIFY(GetRecordById(rkClass, 1));
        ClassBuf.Name = QStringLiteral("H20");
        WriteRecord(rkClass);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(ReadRecordById(rkClass, 1));
        QCOMPARE(ClassBuf.Name, QStringLiteral("H20"));
        const QStringList lines = loggedSinceClear();
        // The refused write logs two lines, the change and then the error, and the good write logs
        // one. A line about a changed class is therefore no proof that it was saved.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(logged(" Změněna kategorie H20")));
        QVERIFY(lines[1].endsWith(logged(" CHYBA !!! Nezměněna kategorie H20")));
        QVERIFY(lines[2].endsWith(logged(" Změněna kategorie H20")));
    }

    // Ids above 32767 use the header's two spare bytes, which hold zeros in old files.
    void widenedIdsReadAndWrite()
    {
        TRecordHeader header;
        header.Id = 65537 + 32768;
        QByteArray bytes(5, '\0');
        writeRecordHeader(bytesOf(bytes), header);
        // The header is the deleted flag, the upper 16 bits of the id, then the lower 16 bits,
        // each low byte first. 98305 is 0x18001, so the upper half is written as 01 00 and the
        // lower as 01 80.
        QCOMPARE(bytes, QByteArray::fromHex("0001000180"));
        QCOMPARE(readRecordHeader(bytesOf(bytes)).Id, 65537 + 32768);
        // Upper half ffff and lower half 8000 make 0xFFFF8000, which is -32768 as a signed number.
        // The deleted flag in front does not affect the id.
        QCOMPARE(readRecordHeader(bytesOf(QByteArray::fromHex("01ffff0080"))).Id, -32768);

        openStore(StoreMode::OwnFiles);
        CloseRecordFile(rkPunch);
        QFile file(workingFile(rkPunch));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Stretches the file to 65536 zeroed records. The next id follows from the length of the
        // file, so one append reaches 65537 without the others being written.
        QVERIFY(file.resize(qint64(65536) * TPunchRecord::RecordSize));
        file.close();
        QVERIFY(OpenRecordFile(rkPunch, workingFile(rkPunch), false));
        QCOMPARE(appendPunch(3, 1234567, 0, 5), 65537);
        QCOMPARE(SeekIndex(rkPunch, TPunches::MakeKey(3, 1234567, 0, 5)), 65537);
        QVERIFY(ReadRecordById(rkPunch, 65537));
        QCOMPARE(PunchBuf.ChipNo, 1234567);
        QCOMPARE(ReadFileBytes(workingFile(rkPunch)).mid(65536 * TPunchRecord::RecordSize, 5),
            QByteArray::fromHex("0001000100"));
    }

    void idsBeyondTheKeysAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lastId");
        QTest::addColumn<QString>("message");
        QTest::newRow("persons") << int(rkPerson) << 65535
                                 << QStringLiteral("No further competitor can be added: competitor "
                                                   "numbers cannot exceed 65535 (deleted "
                                                   "competitors keep their numbers).");
        QTest::newRow("teams") << int(rkTeam) << 9999
                               << QStringLiteral("No further team can be added: team numbers "
                                                 "cannot exceed 9999 (deleted teams keep their "
                                                 "numbers).");
        // Controls get the general message with the number of the kind, while competitors and
        // teams have their own wording.
        QTest::newRow("controls") << int(rkControl) << 32767
                                  << QStringLiteral("No further record can be added: record "
                                                    "numbers of kind 2 cannot exceed 32767.");
    }
    void idsBeyondTheKeysAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(int, lastId);
        QFETCH(QString, message);
        const TRecordKind k = TRecordKind(kind);
        openStore(StoreMode::OwnFiles);
        CloseRecordFile(k);
        QFile file(workingFile(k));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Leaves room for exactly one more id: with lastId - 1 records in the file, the first
        // append gets lastId and the next two are refused.
        QVERIFY(file.resize(qint64(lastId - 1) * KindRecordSize(k)));
        file.close();
        QVERIFY(OpenRecordFile(k, workingFile(k), false));

        ScriptedDialogs dialogs;
        QVERIFY(AppendRecord(k));
        QCOMPARE(GetBufferId(k), lastId);
        if (k == rkPerson) QCOMPARE(PersonBuf.Id_Comp, uint16_t(lastId));
        QVERIFY(!AppendRecord(k));
        ClearRecord(k);
        QVERIFY(!AppendCurrentRecord(k));
        // The refused appends must not lengthen the file either, since a longer file would count
        // as more records.
        QCOMPARE(PhysicalRecordCount(k), lastId);
        QCOMPARE(QFileInfo(workingFile(k)).size(), qint64(lastId) * KindRecordSize(k));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].message, message);
        QCOMPARE(dialogs.boxes[0].type, mtError);
    }

    void fileErrorsReachTheCaller()
    {
        openStore(StoreMode::OwnFiles);
        appendFinish(1, 1, 0, 1);
        // With one record, position 2 is the end of the file. Reading there throws; writing at
        // position 3, which would leave a gap, throws as well and adds nothing.
        GotoRecord(rkFinishQueue, 2);
        QVERIFY(RecordsEof(rkFinishQueue));
        QVERIFY_THROWS_EXCEPTION(EInOutError, ReadRecord(rkFinishQueue));
        GotoRecord(rkFinishQueue, 3);
        QVERIFY_THROWS_EXCEPTION(EInOutError, WriteRecord(rkFinishQueue));
        QCOMPARE(PhysicalRecordCount(rkFinishQueue), 1);

        ClearRecord(rkClass);
        // NaN cannot be stored as a start time, so the write must fail before any bytes reach the
        // file.
        ClassBuf.FirstStart[1] = qQNaN();
        GotoRecord(rkClass, 1);
        // Makes the buffer id agree with position 1. Otherwise the write could be refused for the
        // wrong id before the start time is looked at.
        SetBufferId(rkClass, 1);
        QVERIFY_THROWS_EXCEPTION(EInOutError, WriteRecord(rkClass));
        QCOMPARE(PhysicalRecordCount(rkClass), 0);

        CloseRecordFile(rkFinishQueue);
        QVERIFY_THROWS_EXCEPTION(EInOutError, ReadRecordById(rkFinishQueue, 1));
        // A name without a full path and a directory that does not exist are reported by the
        // return value, not by an exception.
        QVERIFY(!OpenRecordFile(rkFinishQueue, QStringLiteral("relative.$QI"), true));
        QVERIFY(!OpenRecordFile(rkFinishQueue, dir.filePath(QStringLiteral("no/such/x")), true));
    }
};

// Runs without a GUI application; the message boxes are caught by ScriptedDialogs. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
