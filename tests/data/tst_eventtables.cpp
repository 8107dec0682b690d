#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "data/ClubRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventFile.h"
#include "data/EventTables.h"
#include "data/FinishQueueRecord.h"
#include "data/Index.h"
#include "data/TeamRecords.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>

#include <array>
#include <functional>
#include <limits>
#include <tuple>

namespace {

constexpr TRecordKind TableKinds[]
    = {rkClub, rkPerson, rkRun, rkSplit, rkPunch, rkFinishQueue, rkTeam};

// A record of the kind in its buffer with every field the table carries set to a value of
// its own (n makes records differ); the rest keeps the reset defaults.
void fillCarried(TRecordKind kind, int n)
{
    ClearRecord(kind);
    switch (kind) {
    case rkClub:
        ClubBuf.ShortName = QStringLiteral("Žabovř%1").arg(n);
        ClubBuf.Name = QStringLiteral("Sportovní klub Žluťoučký kůň %1").arg(n);
        ClubBuf.Country = QStringLiteral("CZE");
        ClubBuf.Payment = 1250.5 + n;
        ClubBuf.Paid = 300.25;
        ClubBuf.Count = 17 + n;
        ClubBuf.EntryFee = 900;
        ClubBuf.CardFee = 50.75;
        ClubBuf.CardNo = 3;
        ClubBuf.Penalty = 10.5;
        for (int i = 1; i <= 10; ++i)
            ClubBuf.Fee[i] = i * 2 + n;
        ClubBuf.AddrName = QStringLiteral("Jan Novák");
        ClubBuf.AddrStreet = QStringLiteral("Dlouhá 12");
        ClubBuf.AddrTown = QStringLiteral("Brno");
        ClubBuf.AddrZip = QStringLiteral("602 00");
        ClubBuf.AddrCountry = QStringLiteral("Česko");
        ClubBuf.AddrEmail = QStringLiteral("klub%1@example.cz").arg(n);
        break;
    case rkPerson:
        PersonBuf.Name = QStringLiteral("Dvořáková Šárka %1").arg(n);
        PersonBuf.NatCode = QStringLiteral("ZBM%1").arg(8705 + n);
        PersonBuf.Lic = 2;
        PersonBuf.Id_Club = uint16_t(n);
        PersonBuf.StartNo = QStringLiteral("%1b").arg(100 + n);
        PersonBuf.Ranking = uint16_t(40 + n);
        PersonBuf.RankPoints = 1234.5;
        PersonBuf.FeeType = 3;
        PersonBuf.IOF = QStringLiteral("IOF%1").arg(n);
        PersonBuf.user1 = QStringLiteral("u%1").arg(n);
        break;
    case rkRun:
        RunBuf.Id_Comp = uint16_t(n);
        RunBuf.StageNo = 2;
        RunBuf.Id_Categ = 7;
        RunBuf.Id_Team = uint16_t(n % 2 ? 0 : 12);
        RunBuf.Leg = uint8_t(n % 2 ? 0 : 3);
        RunBuf.Run = false;
        RunBuf.CheckTime = {-5, 30, 0};
        RunBuf.StartTime = {61, 15, 0};
        RunBuf.StartSeq = 5 + n;
        RunBuf.StartReq = 2;
        RunBuf.StartReq2 = 3;
        RunBuf.FinishTime = {112, 47, 38};
        RunBuf.RunTime = n % 2 ? TPackedTime {51, 32, 38} : TPackedTime {rsDidNotFinish, 0, 0};
        RunBuf.TotalTime = {140, 2, 1};
        RunBuf.Place = 4;
        RunBuf.TotalPlace = 9;
        RunBuf.PunchesNo = 21;
        RunBuf.RankReq = 0;
        RunBuf.WildCard = 1;
        RunBuf.StartGroup = 4;
        RunBuf.StartNo = n % 2 ? QStringLiteral("12a") : QStringLiteral("007");
        RunBuf.ChipNo = 2000000 + n;
        RunBuf.ChipLent = true;
        RunBuf.ChipUse = 1;
        RunBuf.NoOrder = true;
        RunBuf.NoInClass = uint16_t(3 + n);
        RunBuf.Id_Line = 6;
        RunBuf.Points = 12.5F;
        RunBuf.TotalPoints = 30.25F;
        RunBuf.Mistakes = -2;
        RunBuf.TotalMistakes = 5;
        break;
    case rkSplit:
        SplitBuf.Id_Run = 70 + n;
        SplitBuf.ContNo = uint8_t(n);
        SplitBuf.AbsTime = {23, 4, 50};
        SplitBuf.SplitTime = {3, 59, 9};
        SplitBuf.PlaceOnCont = 11;
        SplitBuf.PlaceInPart = 2;
        break;
    case rkPunch:
        PunchBuf.StageNo = 3;
        PunchBuf.ChipNo = 8123456;
        PunchBuf.ChipUse = 2;
        PunchBuf.PunchNo = uint8_t(n);
        PunchBuf.PunchTime = {600, 0, 12};
        PunchBuf.ContCode = uint16_t(30 + n);
        break;
    case rkFinishQueue:
        FinishBuf.StageNo = 2;
        FinishBuf.FinishNo = 2;
        FinishBuf.Status = 1;
        FinishBuf.NoInQueue = uint16_t(n);
        FinishBuf.FinishTime = {12, 34, 56};
        FinishBuf.Id_Run = 900 + n;
        break;
    case rkTeam:
        TeamBuf.StageNo = 1;
        TeamBuf.Id_Categ = 4;
        TeamBuf.Id_Club = 6;
        TeamBuf.NoInCateg = int16_t(n);
        TeamBuf.TeamName = QStringLiteral("Štafeta Ústí %1").arg(n);
        TeamBuf.TeamNo = 100 + n;
        TeamBuf.VariantNo = 3;
        TeamBuf.NoOrder = true;
        TeamBuf.FeeType = 4;
        TeamBuf.FinLeg = 2;
        break;
    default:
        break;
    }
}

QByteArray bufferBytes(TRecordKind kind)
{
    QByteArray bytes;
    EncodeBuffer(kind, bytes);
    return bytes;
}

// Another program holding the database: the write lock taken, released by the destructor.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
    }
    ~OtherProgram()
    {
        release();
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    bool lock()
    {
        QSqlQuery q(QSqlDatabase::database(name));
        locked = q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        return locked;
    }
    void release()
    {
        if (!locked) return;
        QSqlQuery q(QSqlDatabase::database(name));
        q.exec(QStringLiteral("ROLLBACK"));
        locked = false;
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name));
        return q.exec(sql);
    }

private:
    // One connection for each program, so two can hold two table files.
    inline static int programs = 0;
    QString name = QStringLiteral("other-program-%1").arg(++programs);
    bool locked = false;
};

// Dialogs that run an action when a box is shown (after recording it).
class ActingDialogs : public ScriptedDialogs
{
public:
    std::function<void()> onBox;
    TModalResult ShowMessageBox(
        const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) override
    {
        const TModalResult answer
            = ScriptedDialogs::ShowMessageBox(message, type, buttons, helpContext);
        if (onBox) onBox();
        return answer;
    }
};

} // namespace

class TestEventTables : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    RunLogCapture runLog;

    QString dataFolder() const { return dir.filePath(QStringLiteral("Data")); }
    QString collisionLog() const { return dataFolder() + QStringLiteral("/COLISION.LOG"); }
    QStringList collisionLines() const
    {
        return QString::fromLatin1(ReadFileBytes(collisionLog()))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The event's tables created empty and in use for kinds 11..17.
    void openTables(const QString &name = QStringLiteral("EVENT"))
    {
        ResetRecordStore();
        CloseEventDatabase();
        CurrentEventName = dir.filePath(name);
        InstallEventTables();
        QVERIFY(CreateEventDatabase(CurrentEventName));
        for (TRecordKind kind : TableKinds)
            RebuildIndex(kind, 1);
    }

    // Table mode or own-file mode for kinds 11..17, as start-up leaves them (the engine is
    // installed in both).
    static void useTables(bool tables)
    {
        UseDBTables = tables;
        for (TRecordKind kind : TableKinds)
            KindUsesTable[kind] = tables;
        InstallEventTables();
    }

    static TEventFileHeader headerOf(const QString &base)
    {
        TEventFileHeader header;
        header.decode(ReadFileBytes(EventFileName(base)));
        return header;
    }
    static QByteArray partOf(const QString &base, int part)
    {
        const TEventFileHeader header = headerOf(base);
        qint64 at = header.Size();
        for (int p = 1; p < part; ++p)
            at += header.PartSizes[size_t(p - 1)];
        return ReadFileBytes(EventFileName(base)).mid(at, header.PartSizes[size_t(part - 1)]);
    }
    // The event file of `base` with one part replaced.
    static void replacePart(const QString &base, int part, const QByteArray &bytes)
    {
        TEventFileHeader header = headerOf(base);
        QByteArray body;
        for (int p = 1; p <= header.PartCount; ++p)
            body += p == part ? bytes : partOf(base, p);
        header.PartSizes[size_t(part - 1)] = int32_t(bytes.size());
        WriteFileBytes(EventFileName(base), header.encode() + body);
    }

    // What the event's working files held before a refused opening, which it must keep.
    static inline const QByteArray LeftFromBefore {"left from before"};

    // A sound event file packed, then the table of `kind` swapped for one of a record that
    // another program changed with `sql` (none: the table file cut short), so the packer itself
    // would refuse to open it. The control working file holds LeftFromBefore.
    bool packWithChangedTable(const QString &base, TRecordKind kind, const QString &sql)
    {
        ResetRecordStore();
        useTables(true);
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        fillCarried(kind, 1);
        if (!AppendCurrentRecord(kind)) return false;
        CloseEventFiles();
        const QString table = EventTableFile(base, kind);
        {
            OtherProgram other(table);
            if (!sql.isEmpty() && !other.exec(sql)) return false;
        }
        QByteArray file = ReadFileBytes(table);
        if (sql.isEmpty()) file.truncate(file.size() / 2);
        DeleteWorkingFiles(base);
        ResetRecordStore();
        useTables(true);
        AssignWorkingFiles();
        CreateWorkingFiles();
        if (!PackEventFile(base)) return false;
        DeleteWorkingFiles(base);
        int part = 1;
        while (EventFilePartKind(part) != kind)
            ++part;
        replacePart(base, part, file);
        WriteFileBytes(WorkingFileName(base, rkControl), LeftFromBefore);
        return true;
    }

    // The event `name` opened from its event file as the event frame opens it.
    void openEvent(const QString &name)
    {
        CurrentEventName = dir.filePath(name);
        QVERIFY(UnpackEventFile(CurrentEventName));
        AssignWorkingFiles();
        QVERIFY(OpenEventFiles());
        CreateAllIndexes();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dataFolder()));
        StartupSettings.DataFolderSetting = dataFolder();
        runLog.start(2);
    }
    void cleanupTestCase()
    {
        runLog.stop();
        ResetStartupSettings();
    }
    void cleanup()
    {
        ResetRecordStore();
        ResetEventFiles();
        CloseEventDatabase();
        UseDBTables = true;
        NetworkMode = false;
        QFile::remove(collisionLog());
    }

    // The key-violation log goes to the data folder, or to the settings folder while no data
    // folder can be named; never to a folder built from an empty name.
    void collisionLogFindsAFolder_data()
    {
        QTest::addColumn<QString>("dataSetting");
        QTest::addColumn<bool>("documentsKnown");
        QTest::addColumn<bool>("settingsKnown");
        QTest::addColumn<QString>("expected"); // under the test folder; empty: nowhere
        QTest::newRow("data folder set") << dataFolder() << false << true << "Data";
        QTest::newRow("under the documents") << "Data" << true << true << "Data";
        QTest::newRow("no documents folder") << "Data" << false << true << "settings";
        QTest::newRow("no folder at all") << "Data" << false << false << "";
    }
    void collisionLogFindsAFolder()
    {
        QFETCH(QString, dataSetting);
        QFETCH(bool, documentsKnown);
        QFETCH(bool, settingsKnown);
        QFETCH(QString, expected);
        const QString settings = dir.filePath(QStringLiteral("settings"));
        QVERIFY(QDir().mkpath(settings));
        const QString atRoot = QStringLiteral("/Data/COLISION.LOG");
        const qint64 rootSize = QFileInfo(atRoot).size();
        const QString savedDocuments = DocumentsFolder;
        const QString savedSettings = SettingsFolder;
        StartupSettings.DataFolderSetting = dataSetting;
        DocumentsFolder = documentsKnown ? dir.path() : QString();
        SettingsFolder = settingsKnown ? settings : QString();

        LogKeyViolation(QStringLiteral("CLUB ABM"));

        StartupSettings.DataFolderSetting = dataFolder();
        DocumentsFolder = savedDocuments;
        SettingsFolder = savedSettings;
        const QString inSettings = settings + QStringLiteral("/COLISION.LOG");
        const QString written = expected.isEmpty()
            ? QString()
            : dir.filePath(expected) + QStringLiteral("/COLISION.LOG");
        for (const QString &log : {collisionLog(), inSettings}) {
            QCOMPARE(QFileInfo::exists(log), log == written);
            if (log == written) QVERIFY(ReadFileBytes(log).endsWith(" CLUB ABM\r\n"));
            QFile::remove(log);
        }
        QCOMPARE(QFileInfo(atRoot).size(), rootSize);
    }

    // Each table's fields back into a reset buffer give the record that was stored.
    void rowsCarryEveryField_data()
    {
        QTest::addColumn<int>("kind");
        for (TRecordKind kind : TableKinds)
            QTest::addRow("kind %d", int(kind)) << int(kind);
    }
    void rowsCarryEveryField()
    {
        QFETCH(int, kind);
        const TRecordKind k = TRecordKind(kind);
        openTables();
        for (int n = 1; n <= 2; ++n) {
            fillCarried(k, n);
            QVERIFY(AppendCurrentRecord(k));
            QCOMPARE(GetBufferId(k), n);
            const QByteArray stored = bufferBytes(k);
            ClearRecord(k);
            QVERIFY(ReadRecordById(k, n));
            QCOMPARE(bufferBytes(k), stored);
        }
        // A rewrite of the first record changes only it.
        QVERIFY(GetRecordById(k, 1));
        fillCarried(k, 5);
        SetBufferId(k, 1);
        if (k == rkPerson) PersonBuf.Id_Comp = 1;
        WriteRecord(k);
        const QByteArray rewritten = bufferBytes(k);
        QVERIFY(ReadRecordById(k, 1));
        QCOMPARE(bufferBytes(k), rewritten);
        QVERIFY(ReadRecordById(k, 2));
        QCOMPARE(GetBufferId(k), 2);
    }

    // Times are kept as minutes.seconds values, the start number as the text entered.
    void tableValues()
    {
        openTables();
        fillCarried(rkFinishQueue, 1);
        QVERIFY(AppendCurrentRecord(rkFinishQueue));
        QCOMPARE(FinishTable().Row()[4].toDouble(), 12.3456);
        uint16_t competitor = 0;
        for (const QString &startNo :
            {QStringLiteral("12a"), QStringLiteral("007"), QString(), QStringLiteral("12345678")}) {
            ClearRecord(rkRun);
            RunBuf.StartNo = startNo;
            RunBuf.Id_Comp = ++competitor;
            QVERIFY(AppendCurrentRecord(rkRun));
            const int32_t id = GetBufferId(rkRun);
            ClearRecord(rkRun);
            QVERIFY(ReadRecordById(rkRun, id));
            QCOMPARE(RunBuf.StartNo, startNo);
            QCOMPARE(RunTable().Row()[17].toString(), startNo);
        }
    }

    void runReaderLeavesItsTrace()
    {
        openTables();
        QVERIFY(AppendRecord(rkRun));
        runLog.stop();
        runLog.start(3);
        runLog.clear();
        QVERIFY(ReadRecordById(rkRun, 1));
        QStringList steps;
        for (const QString &line : runLog.lines()) {
            if (line.contains(QStringLiteral("read cas"))) steps.append(line.section(' ', 2));
        }
        runLog.stop();
        runLog.start(2);
        QCOMPARE(
            steps, QStringList({"read cas 1 ", "read cas 2 ", "read cas 3 ", "read cas konec "}));
    }

    // A write that finds the database locked by another program: logged, waited for, retried,
    // and from the third failure in a row the user is asked.
    void busyDatabaseIsRetriedAndAsked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("persons") << int(rkPerson) << QStringLiteral("Person.db ID=1");
        QTest::newRow("runs") << int(rkRun) << QStringLiteral("Run.db ID=1");
        QTest::newRow("splits") << int(rkSplit) << QStringLiteral("Split.db ID=1");
        QTest::newRow("punches") << int(rkPunch) << QStringLiteral("Punch.db ID=1");
        QTest::newRow("teams") << int(rkTeam) << QStringLiteral("Team.db ID=1");
    }
    void busyDatabaseIsRetriedAndAsked()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const TRecordKind k = TRecordKind(kind);
        NetworkMode = true; // programs share the file only in network mode
        openTables();
        fillCarried(k, 1);
        QVERIFY(AppendCurrentRecord(k));
        QVERIFY(GetRecordById(k, 1));
        fillCarried(k, 2);
        SetBufferId(k, 1);
        if (k == rkPerson) PersonBuf.Id_Comp = 1;

        OtherProgram other(EventTableFile(CurrentEventName, k));
        QVERIFY(other.lock());
        ActingDialogs dialogs;
        dialogs.answers = {mrNo};
        WriteRecord(k);
        QStringList lines = collisionLines();
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines) {
            QCOMPARE(line.size(), 19 + 1 + text.size());
            QVERIFY(line.endsWith(QLatin1Char(' ') + text));
        }
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Record %1 can not be modified. The other user modify it. Try it again?")
                .arg(text));
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QCOMPARE(dialogs.boxes[0].buttons, mbYesNo);
        QCOMPARE(dialogs.boxes[1].type, mtError); // the write failed
        if (k != rkRun) return; // the count of failures is the same for every table

        // No write has succeeded since, so the next failure asks at once. The other program
        // lets go while the question is open: Yes retries with success.
        dialogs.boxes.clear();
        dialogs.answers = {mrYes};
        dialogs.onBox = [&]() { other.release(); };
        WriteRecord(k);
        QCOMPARE(collisionLines().size(), 4);
        QCOMPARE(dialogs.boxes.size(), 1);
        const QByteArray written = bufferBytes(k);
        QVERIFY(ReadRecordById(k, 1));
        QCOMPARE(bufferBytes(k), written);

        // The success started the count again: two silent retries before the next question.
        dialogs.onBox = nullptr;
        dialogs.boxes.clear();
        dialogs.answers = {mrNo};
        QVERIFY(GetRecordById(k, 1));
        QVERIFY(other.lock());
        DeleteRecord(k);
        QCOMPARE(collisionLines().size(), 7);
        QCOMPARE(dialogs.boxes.size(), 2);
        other.release();
        QVERIFY(ReadRecordById(k, 1));
    }

    // Clubs and finish-queue entries are plain tables: the error is reported, not retried.
    void plainTablesReportAtOnce()
    {
        NetworkMode = true;
        openTables();
        QVERIFY(AppendRecord(rkClub));
        QVERIFY(AppendRecord(rkFinishQueue));
        OtherProgram clubs(EventTableFile(CurrentEventName, rkClub));
        OtherProgram finishes(EventTableFile(CurrentEventName, rkFinishQueue));
        QVERIFY(clubs.lock());
        QVERIFY(finishes.lock());
        ScriptedDialogs dialogs;
        WriteRecord(rkClub);
        QVERIFY(!AppendRecord(rkFinishQueue));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].type, mtError);
        QVERIFY(dialogs.boxes[0].message.startsWith(
            QStringLiteral("A record of table CLUB cannot be stored.\n")));
        QVERIFY(dialogs.boxes[1].message.startsWith(
            QStringLiteral("A record of table FINISH cannot be stored.\n")));
        QVERIFY(!QFileInfo::exists(collisionLog()));
        finishes.release();
        QCOMPARE(RecordCount(rkFinishQueue), 1);
    }

    // Outside network mode the open database is this program's alone.
    void fileIsTheProgramsAloneOutsideNetworkMode()
    {
        openTables();
        QVERIFY(AppendRecord(rkClub));
        const QString insert = QStringLiteral("INSERT INTO CLUB (ShortName) VALUES ('X')");
        {
            OtherProgram other(EventTableFile(CurrentEventName, rkClub));
            QVERIFY(!other.exec(insert));
        }
        CloseEventDatabase();
        OtherProgram other(EventTableFile(CurrentEventName, rkClub));
        QVERIFY(other.exec(insert));
    }

    // A second run under the key of the first violates the run table's primary index.
    void keyViolationGoesToTheEditError()
    {
        openTables();
        fillCarried(rkRun, 1);
        QVERIFY(AppendCurrentRecord(rkRun));
        fillCarried(rkRun, 1);
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo};
        QVERIFY(!AppendCurrentRecord(rkRun));
        const QStringList lines = collisionLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(QStringLiteral(" Run.db ID=0")));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(RecordCount(rkRun), 1);
        // The cursor is back on the row it was on.
        ReadRecord(rkRun);
        QCOMPARE(GetBufferId(rkRun), 1);
    }

    // Loading keeps every id (a record's place in the part) and the sequence; dumping writes
    // every id up to the sequence, missing rows as deleted records.
    void loadAndDumpKeepEveryId()
    {
        openTables();
        QByteArray part;
        QList<QByteArray> records;
        for (int n = 1; n <= 5; ++n) {
            fillCarried(rkPunch, n);
            SetBufferId(rkPunch, n);
            if (n == 2 || n == 5) MarkRecordDeleted(rkPunch);
            records.append(bufferBytes(rkPunch));
            part += records.last();
        }
        QBuffer in(&part);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(LoadTableParts({{rkPunch, &in, part.size()}}));
        QCOMPARE(RecordCount(rkPunch), 3);
        QVERIFY(ReadRecordById(rkPunch, 4));
        QCOMPARE(bufferBytes(rkPunch), records[3]);
        QVERIFY(!ReadRecordById(rkPunch, 2));
        QCOMPARE(TablePartRecordCount(rkPunch), 5);

        QByteArray out;
        QBuffer dump(&out);
        QVERIFY(dump.open(QIODevice::WriteOnly));
        QVERIFY(DumpTablePart(rkPunch, dump));
        QCOMPARE(out.size(), 5 * TPunchRecord::RecordSize);
        for (int n = 1; n <= 5; ++n) {
            const QByteArray record
                = out.mid((n - 1) * TPunchRecord::RecordSize, TPunchRecord::RecordSize);
            QCOMPARE(readRecordHeader(RecordCodec::bytesOf(record)).Id, n);
            if (n == 2 || n == 5)
                QCOMPARE(readRecordHeader(RecordCodec::bytesOf(record)).Deleted, uint8_t(1));
            else
                QCOMPARE(record, records[n - 1]);
        }

        fillCarried(rkPunch, 9);
        QVERIFY(AppendCurrentRecord(rkPunch));
        QCOMPARE(GetBufferId(rkPunch), 6);
    }

    // A big table is dumped in ranges read side by side, each writing where its records lie:
    // the file must be the one a single pass writes, the ids no row holds (first, around the
    // ranges' bounds, last) deleted records.
    void bigTableDumpsAsOnePassWould()
    {
        openTables();
        constexpr int Count = 70001;
        const auto deleted = [](int n) {
            return n <= 3 || n % 97 == 0 || (n >= 17000 && n <= 18000) || (n >= 34990 && n <= 35010)
                || n > Count - 10;
        };
        QByteArray part;
        for (int n = 1; n <= Count; ++n) {
            fillCarried(rkPunch, n % 50 + 1);
            PunchBuf.ChipNo = 1000000 + n;
            SetBufferId(rkPunch, n);
            if (deleted(n)) MarkRecordDeleted(rkPunch);
            part += bufferBytes(rkPunch);
        }
        QBuffer in(&part);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(LoadTableParts({{rkPunch, &in, part.size()}}));
        // Opened again, as an event is before its tables are dumped: the load's connection
        // holds the file for its writes, and ranges are read only where it does not.
        CloseEventDatabase();
        QVERIFY(OpenEventDatabase(CurrentEventName));

        QByteArray onePass;
        QBuffer dump(&onePass);
        QVERIFY(dump.open(QIODevice::WriteOnly));
        QVERIFY(DumpTablePart(rkPunch, dump));
        QCOMPARE(onePass.size(), qsizetype(Count) * TPunchRecord::RecordSize);
        const QString target = dir.filePath(QStringLiteral("ranges.dump"));
        // A file already there is replaced whole.
        WriteFileBytes(target, QByteArray(Count * 40, 'x'));
        QVERIFY(DumpTableParts({{rkPunch, target}}));
        const QByteArray ranges = ReadFileBytes(target);
        QCOMPARE(ranges.size(), onePass.size());
        QVERIFY(ranges == onePass);
        for (int n : {1, 3, 4, 17000, 18001, 35010, Count - 10, Count}) {
            const QByteArray record
                = ranges.mid(qsizetype(n - 1) * TPunchRecord::RecordSize, TPunchRecord::RecordSize);
            QCOMPARE(readRecordHeader(RecordCodec::bytesOf(record)).Id, n);
            QCOMPARE(readRecordHeader(RecordCodec::bytesOf(record)).Deleted,
                uint8_t(deleted(n) ? 1 : 0));
        }
    }

    // The passes of an opening read a stage's runs alone, in the order of the run key, and
    // the legs of the splits without the rest of their rows; a field the table lacks makes
    // no statement at all.
    void narrowPassesReadWhatTheyName()
    {
        openTables();
        // (stage, team, leg, competitor) appended out of key order.
        const QList<std::array<int, 4>> keys
            = {{1, 0, 0, 9}, {2, 0, 0, 1}, {1, 5, 2, 3}, {1, 0, 0, 4}, {1, 5, 1, 8}};
        for (const auto &key : keys) {
            fillCarried(rkRun, key[3]);
            RunBuf.StageNo = uint8_t(key[0]);
            RunBuf.Id_Team = uint16_t(key[1]);
            RunBuf.Leg = uint8_t(key[2]);
            QVERIFY(AppendCurrentRecord(rkRun));
        }
        fillCarried(rkRun, 77);
        const QByteArray held = bufferBytes(rkRun);
        QList<std::array<int, 3>> seen; // (id, team, competitor)
        QVERIFY(ScanStageRunRows(1, [&] {
            QCOMPARE(int(RunBuf.StageNo), 1);
            seen.append({GetBufferId(rkRun), RunBuf.Id_Team, RunBuf.Id_Comp});
        }));
        const QList<std::array<int, 3>> inKeyOrder = {{4, 0, 4}, {1, 0, 9}, {5, 5, 8}, {3, 5, 3}};
        QCOMPARE(seen, inKeyOrder);
        QCOMPARE(bufferBytes(rkRun), held);

        for (int n = 1; n <= 2; ++n) {
            fillCarried(rkSplit, n);
            SplitBuf.SplitTime = MinSecToPacked(n == 1 ? 3.59 : 32000);
            QVERIFY(AppendCurrentRecord(rkSplit));
        }
        QList<std::tuple<int32_t, int, double>> legs;
        QVERIFY(ScanSplitLegTimes([&](int32_t run, int position, TPackedTime time) {
            legs.append({run, position, PackedToMinSec(time)});
        }));
        const QList<std::tuple<int32_t, int, double>> stored = {{71, 1, 3.59}, {72, 2, 32000}};
        QCOMPARE(legs, stored);

        TDbBulkReader wrong(
            RunTable(), {QStringLiteral("StageNo\" FROM RUN; --")}, QString(), 0, {});
        QVERIFY(wrong.Failed());
        QVERIFY(!wrong.Step());
    }

    // Own files allow records that share a key; none of them is dropped on the way in.
    void loadKeepsRecordsThatShareAKey()
    {
        openTables();
        QByteArray part;
        for (int n = 1; n <= 3; ++n) {
            fillCarried(rkPunch, 1);
            SetBufferId(rkPunch, n);
            part += bufferBytes(rkPunch);
        }
        runLog.clear();
        QBuffer in(&part);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(LoadTableParts({{rkPunch, &in, part.size()}}));
        QCOMPARE(RecordCount(rkPunch), 3);
        bool noted = false;
        for (const QString &line : runLog.lines())
            noted = noted || line.contains(QStringLiteral("PUNCH: records share a key"));
        QVERIFY(noted);
        QCOMPARE(SeekIndex(rkPunch, TPunches::MakeKey(3, 8123456, 2, 1)), 1);
    }

    // The same through an event file saved in own-file mode and opened in table mode, where
    // the indexes of each table are built while the next table loads.
    void conversionKeepsRecordsThatShareAKey()
    {
        const QString base = dir.filePath(QStringLiteral("SHARED"));
        ResetRecordStore();
        useTables(false);
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        for (int n = 1; n <= 3; ++n) {
            fillCarried(rkPunch, 1);
            QVERIFY(AppendCurrentRecord(rkPunch));
        }
        for (int n = 1; n <= 2; ++n) {
            fillCarried(rkSplit, n);
            QVERIFY(AppendCurrentRecord(rkSplit));
        }
        QVERIFY(PackEventFile(base));
        DeleteWorkingFiles(base);

        ResetRecordStore();
        useTables(true);
        runLog.clear();
        openEvent(QStringLiteral("SHARED"));
        QCOMPARE(RecordCount(rkPunch), 3);
        QCOMPARE(RecordCount(rkSplit), 2);
        bool noted = false;
        for (const QString &line : runLog.lines())
            noted = noted || line.contains(QStringLiteral("PUNCH: records share a key"));
        QVERIFY(noted);
        QCOMPARE(SeekIndex(rkPunch, TPunches::MakeKey(3, 8123456, 2, 1)), 1);
        QVERIFY(ReadRecordById(rkSplit, 2));
        CloseEventFiles();
        DeleteWorkingFiles(base);
    }

    // A part of thousands of records, stored while the next rows are made, arrives whole:
    // every id once, each with its own values, deleted records left out, the last rows too.
    void conversionKeepsEveryRowOfABigPart()
    {
        const QString base = dir.filePath(QStringLiteral("BIGPART"));
        ResetRecordStore();
        useTables(false);
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        fillCarried(rkPunch, 1);
        QVERIFY(AppendCurrentRecord(rkPunch));
        QVERIFY(PackEventFile(base));
        DeleteWorkingFiles(base);

        constexpr int Count = 7000;
        QByteArray part;
        QSet<int> kept;
        for (int n = 1; n <= Count; ++n) {
            fillCarried(rkPunch, n % 50 + 1);
            PunchBuf.ChipNo = 1000000 + n;
            SetBufferId(rkPunch, n);
            if (n % 97 == 0)
                MarkRecordDeleted(rkPunch);
            else
                kept.insert(n);
            part += bufferBytes(rkPunch);
        }
        int punchPart = 0;
        for (int p = 1; p <= EventFileParts; ++p) {
            if (EventFilePartKind(p) == rkPunch) punchPart = p;
        }
        QVERIFY(punchPart > 0);
        replacePart(base, punchPart, part);

        ResetRecordStore();
        useTables(true);
        openEvent(QStringLiteral("BIGPART"));
        QCOMPARE(RecordCount(rkPunch), int(kept.size()));
        QCOMPARE(TablePartRecordCount(rkPunch), Count);
        QSet<int> seen;
        bool valuesHold = true;
        QVERIFY(ScanTableRows(rkPunch, [&] {
            const int id = GetBufferId(rkPunch);
            seen.insert(id);
            valuesHold = valuesHold && PunchBuf.ChipNo == 1000000 + id
                && PunchBuf.PunchNo == id % 50 + 1 && PunchBuf.ContCode == 30 + id % 50 + 1;
        }));
        QVERIFY(valuesHold);
        QCOMPARE(seen, kept);
        QCOMPARE(
            SeekIndex(rkPunch, TPunches::MakeKey(3, 1000000 + Count, 2, Count % 50 + 1)), Count);
        CloseEventFiles();
        DeleteWorkingFiles(base);
    }

    // A part that cannot be read leaves every table as it was.
    void failedLoadChangesNothing()
    {
        openTables();
        fillCarried(rkClub, 1);
        QVERIFY(AppendCurrentRecord(rkClub));
        QByteArray clubs;
        for (int n = 1; n <= 2; ++n) {
            fillCarried(rkClub, n + 5);
            SetBufferId(rkClub, n);
            clubs += bufferBytes(rkClub);
        }
        QByteArray persons(TPersonRecord::RecordSize, '\0');
        QBuffer clubIn(&clubs);
        QBuffer personIn(&persons);
        QVERIFY(clubIn.open(QIODevice::ReadOnly));
        QVERIFY(personIn.open(QIODevice::ReadOnly));
        QVERIFY(!LoadTableParts({{rkClub, &clubIn, clubs.size()},
            {rkPerson, &personIn, 3 * TPersonRecord::RecordSize}}));
        QCOMPARE(RecordCount(rkClub), 1);
        QCOMPARE(SeekIndex(rkClub, TOddil::MakeKey(QStringLiteral("Žabovř1"))), 1);
        QCOMPARE(RecordCount(rkPerson), 0);
        QVERIFY(AppendRecord(rkClub));
        QCOMPARE(GetBufferId(rkClub), 2);
    }

    // Competitors saved in table mode (the table files packed whole), opened again in table
    // mode, then in own-file mode and back in table mode keep every carried field and every
    // id, and no id is given twice.
    void competitorsSurviveBothModes()
    {
        const QString base = dir.filePath(QStringLiteral("TRIP"));
        ResetRecordStore();
        useTables(true);
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        QHash<int, QList<QByteArray>> stored; // per kind, by id - 1; empty for a deleted id
        for (TRecordKind kind : TableKinds) {
            for (int n = 1; n <= 4; ++n) {
                fillCarried(kind, n);
                QVERIFY(AppendCurrentRecord(kind));
                QCOMPARE(GetBufferId(kind), n);
                stored[kind].append(bufferBytes(kind));
            }
            // A deleted row in the middle and one at the end.
            for (int id : {2, 4}) {
                QVERIFY(GetRecordById(kind, id));
                DeleteRecord(kind);
                stored[kind][id - 1].clear();
            }
        }
        const auto check = [&](const char *mode) {
            for (TRecordKind kind : TableKinds) {
                for (int id = 1; id <= 4; ++id) {
                    const QByteArray &expected = stored[kind][id - 1];
                    const bool found = ReadRecordById(kind, id);
                    QVERIFY2(found == !expected.isEmpty(), mode);
                    if (found) QVERIFY2(bufferBytes(kind) == expected, mode);
                }
            }
        };
        check("tables");
        QVERIFY(PackEventFile(base));
        DeleteWorkingFiles(base);
        QVERIFY(!QFileInfo::exists(base));
        const TEventFileHeader saved = headerOf(base);
        QCOMPARE(saved.TablesByte, uint8_t(1));
        for (int part = 9; part <= EventFileParts; ++part)
            QVERIFY(IsEventTableFile(partOf(base, part).left(16)));

        // Opened in table mode: every record as stored, and the next id is 5 in every table.
        // Never saved, so the event file keeps four records a kind.
        const auto openInTables = [&](const char *mode) {
            ResetRecordStore();
            useTables(true);
            openEvent(QStringLiteral("TRIP"));
            check(mode);
            for (TRecordKind kind : TableKinds) {
                QVERIFY(AppendRecord(kind));
                QCOMPARE(GetBufferId(kind), 5);
            }
            CloseEventFiles();
            DeleteWorkingFiles(base);
        };
        openInTables("tables reopened");

        ResetRecordStore();
        useTables(false);
        openEvent(QStringLiteral("TRIP"));
        check("own files");
        for (TRecordKind kind : TableKinds)
            QCOMPARE(PhysicalRecordCount(kind), 4);
        QVERIFY(PackEventFile(base));
        DeleteWorkingFiles(base);

        openInTables("tables again");
    }

    // An event file's table files are opened only when they hold their table and its indexes
    // and nothing else; a file that is not sound refuses the whole event file, in either mode.
    void unsoundTableFilesAreRefused_data()
    {
        // What another program does to the club table file; none: the file is cut short.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("tables");
        const QString trigger = QStringLiteral(
            "CREATE TRIGGER Wipe AFTER UPDATE ON CLUB BEGIN DELETE FROM CLUB; END");
        QTest::newRow("trigger, table mode") << trigger << true;
        QTest::newRow("trigger, own files") << trigger << false;
        QTest::newRow("view, table mode")
            << QStringLiteral("CREATE VIEW Names AS SELECT Name FROM CLUB") << true;
        QTest::newRow("cut short, own files") << QString() << false;
        QTest::newRow("field missing, table mode")
            << QStringLiteral("ALTER TABLE CLUB DROP COLUMN Penalty") << true;
        QTest::newRow("id beyond 32 bits, table mode")
            << QStringLiteral("UPDATE CLUB SET Id_Club = 5000000000") << true;
        QTest::newRow("id 0, table mode") << QStringLiteral("UPDATE CLUB SET Id_Club = 0") << true;
        QTest::newRow("sequence beyond the club ids, own files")
            << QStringLiteral("UPDATE sqlite_sequence SET seq = 40000 WHERE name = 'CLUB'")
            << false;
        QTest::newRow("id beyond the sequence, own files")
            << QStringLiteral("UPDATE CLUB SET Id_Club = 9000") << false;
    }
    void unsoundTableFilesAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(bool, tables);
        const QString base = dir.filePath(QStringLiteral("BAD"));
        QVERIFY(packWithChangedTable(base, rkClub, sql));

        ResetRecordStore();
        useTables(tables);
        ScriptedDialogs dialogs;
        CurrentEventName = base;
        QVERIFY(CheckEventFile(EventFileName(base), false)); // ours: no question of loss
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!UnpackEventFile(base));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.contains(
            QStringLiteral("The competitor tables in the event file are damaged.")));
        QVERIFY(!EventDatabaseOpen());
        QCOMPARE(ReadFileBytes(WorkingFileName(base, rkControl)), LeftFromBefore);
        QVERIFY(!QFileInfo::exists(WorkingFileName(base, rkClub)));
        DeleteWorkingFiles(base);
    }

    // A run table whose id sequence lies far beyond its rows, as a damaged file may hold: in own
    // files the runs take a record for every id up to the sequence, far more than the disk
    // holds, so the opening is refused before a record is written instead of filling the disk.
    void partsBeyondTheDiskAreRefused()
    {
        const qint64 sequence = std::numeric_limits<int32_t>::max();
        const qint64 room = QStorageInfo(dir.path()).bytesAvailable();
        // With a margin, so that room freed meanwhile by other programs cannot let it write.
        if (sequence * KindRecordSize(rkRun) < 4 * room)
            QSKIP("This disk has room for a run record of every id.");
        const QString base = dir.filePath(QStringLiteral("ROOM"));
        QVERIFY(packWithChangedTable(base, rkRun,
            QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'RUN'")
                .arg(sequence)));

        ResetRecordStore();
        useTables(false);
        ScriptedDialogs dialogs;
        CurrentEventName = base;
        QVERIFY(!UnpackEventFile(base));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes[0].message.contains(QStringLiteral(
                     "There is not enough room on the disk: the competitor data need")),
            qPrintable(dialogs.boxes[0].message));
        QCOMPARE(ReadFileBytes(WorkingFileName(base, rkControl)), LeftFromBefore);
        QVERIFY(!QFileInfo::exists(WorkingFileName(base, rkRun)));
        DeleteWorkingFiles(base);
    }

    // Working files left by a run that did not end: the tables open with what was written.
    void tablesSurviveAnUncleanEnd()
    {
        const QString base = dir.filePath(QStringLiteral("CRASH"));
        ResetRecordStore();
        useTables(true);
        CurrentEventName = base;
        AssignWorkingFiles();
        CreateWorkingFiles();
        fillCarried(rkRun, 1);
        QVERIFY(AppendCurrentRecord(rkRun));
        const QByteArray written = bufferBytes(rkRun);
        QVERIFY(AppendRecord(rkPerson));
        // No save and no closing: the next start finds the files as they are.
        ResetRecordStore();
        ResetEventFiles();
        useTables(true);
        CurrentEventName = base;
        AssignWorkingFiles();
        QVERIFY(OpenEventFiles());
        QVERIFY(ReadRecordById(rkRun, 1));
        QCOMPARE(bufferBytes(rkRun), written);
        QCOMPARE(RecordCount(rkPerson), 1);
        CloseEventFiles();
        DeleteWorkingFiles(base);
    }

    // The program deletes and copies only its own files in the table folder.
    void onlyOwnFilesAreTouched()
    {
        const QString own = dir.filePath(QStringLiteral("OWN"));
        const QString copy = dir.filePath(QStringLiteral("COPY"));
        ResetRecordStore();
        useTables(true);
        CurrentEventName = own;
        AssignWorkingFiles();
        CreateWorkingFiles();
        QVERIFY(AppendRecord(rkClub));
        CloseEventFiles();
        QFile notes(own + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("keep me");
        notes.close();

        RenameWorkingFiles(own, copy);
        for (TRecordKind kind : TableKinds)
            QVERIFY(QFileInfo::exists(EventTableFile(copy, kind)));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/notes.txt")));
        QVERIFY(OpenEventDatabase(copy));
        QCOMPARE(RecordCount(rkClub), 1);
        CloseEventDatabase();

        DeleteWorkingFiles(own);
        QVERIFY(!QFileInfo::exists(EventTableFile(own, rkClub)));
        QVERIFY(QFileInfo::exists(own + QStringLiteral("/notes.txt")));
        DeleteWorkingFiles(copy);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!OpenEventDatabase(copy)); // opening never makes an empty database
    }

    // Opening builds indexes that are missing; reindexing gives every table exactly the
    // indexes of its definition.
    void indexesFollowTheDefinitions()
    {
        openTables(QStringLiteral("IDX"));
        const QStringList runIndexes = RunTable().IndexNames();
        QCOMPARE(runIndexes.size(), 4); // primary, StageNoChipNo, CatRes, Start; Id_Run is the id
        CloseEventDatabase();
        {
            OtherProgram other(EventTableFile(CurrentEventName, rkRun));
            QVERIFY(other.exec(QStringLiteral("DROP INDEX RUN_CatRes")));
        }
        QVERIFY(OpenEventDatabase(CurrentEventName));
        QCOMPARE(RunTable().IndexNames().size(), 4);

        CloseEventDatabase();
        {
            OtherProgram other(EventTableFile(CurrentEventName, rkRun));
            QVERIFY(other.exec(QStringLiteral("CREATE INDEX RUN_Extra ON RUN (Place)")));
        }
        QVERIFY(OpenEventDatabase(CurrentEventName));
        QVERIFY(RunTable().IndexNames().contains(QStringLiteral("RUN_Extra")));
        ReindexTables();
        QStringList expected = runIndexes;
        QStringList actual = RunTable().IndexNames();
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        fillCarried(rkRun, 1);
        QVERIFY(AppendCurrentRecord(rkRun));
        QCOMPARE(SeekIndex(rkRun, TCasy::MakeKey(2, 0, 1, 0)), 1);
    }

    // A table another program holds busy is retried and asked about as an edit would be: No
    // leaves its indexes as they were, Yes after the other program let go rebuilds them.
    void reindexWaitsForABusyTable()
    {
        NetworkMode = true;
        openTables(QStringLiteral("BUSY"));
        QStringList expected = RunTable().IndexNames();
        expected.sort();
        OtherProgram other(EventTableFile(CurrentEventName, rkRun));
        QVERIFY(other.exec(QStringLiteral("DROP INDEX RUN_CatRes")));
        QVERIFY(other.lock());
        ActingDialogs dialogs;
        dialogs.answers = {mrNo};
        ReindexTables();
        QCOMPARE(collisionLines().size(), 3);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].buttons, mbYesNo);

        // No rebuild has succeeded since, so the next failure asks at once.
        dialogs.boxes.clear();
        dialogs.answers = {mrYes};
        dialogs.onBox = [&]() { other.release(); };
        ReindexTables();
        QCOMPARE(dialogs.boxes.size(), 1);
        QStringList actual = RunTable().IndexNames();
        actual.sort();
        QCOMPARE(actual, expected);
        QVERIFY(RunTable().Active());
    }
};

QTEST_GUILESS_MAIN(TestEventTables)
#include "tst_eventtables.moc"
