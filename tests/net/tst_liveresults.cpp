// Live results at a control and spectator controls without their windows, on the small list
// event: the lines and places of the lists, the times at a control by order and by code, the
// records handed over by the split timer, and a display that fails.

#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/EntryRecords.h"
#include "data/EventTables.h"
#include "data/WorkCourse.h"
#include "net/AppSrv.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"
#include "platform/TableEngine.h"
#include "support/ListEvent.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>
#include <algorithm>
#include <stdexcept>

namespace {

QByteArray record(int32_t run, int order, int code)
{
    return FormatSplitPayload(run, order, code);
}

// A list that records what it is handed, and can fail once. It notes whether the tables were
// still held for reading while it drew.
struct RecordingList : TLiveResults
{
    using TLiveResults::TLiveResults;
    QList<TLiveShown> shown;
    int drawn = 0;
    bool failOnce = false;
    bool heldWhileDrawing = false;

    void LinesChanged() override
    {
        ++drawn;
        noteHold();
    }
    void RecordShown(const TLiveShown &s) override
    {
        noteHold();
        if (failOnce) {
            failOnce = false;
            throw std::runtime_error("display failed");
        }
        shown.append(s);
    }
    void noteHold()
    {
        for (TRecordKind kind : {rkRun, rkSplit, rkPerson, rkClub})
            if (KindUsesTable[kind] && TableDatabase(kind).InTransaction())
                heldWhileDrawing = true;
    }
};

TLiveRequest byOrder(int32_t classId, int order, int previous)
{
    TLiveRequest r;
    r.ClassId = classId;
    r.ControlOrder = order;
    r.PreviousOrder = previous;
    return r;
}

TLiveRequest byCode(int32_t classId, int code, int previous)
{
    TLiveRequest r;
    r.ClassId = classId;
    r.ControlCode = code;
    r.PreviousCode = previous;
    r.ByCode = true;
    return r;
}

// The names in the lines, in order.
QStringList names(const QStringList &lines)
{
    QStringList n;
    for (const QString &line : lines)
        n << line.mid(15, 40).trimmed();
    return n;
}

} // namespace

class TestLiveResults : public QObject
{
    Q_OBJECT

    ListEvent event;
    // The images folder lies one level down, so that the file a club "../E" would name stays
    // inside the temporary folder too.
    QTemporaryDir pictureRoot;
    QString imagesFolder() const { return pictureRoot.filePath(QStringLiteral("images")); }

    // A new H21 runner of stage 1 with splits (position, running time) and its run id.
    int32_t runner(const QString &name, int32_t club, double start,
        std::initializer_list<std::pair<int, double>> splits)
    {
        const int32_t person = EventStore::addPerson(name, club);
        const int32_t run = EventStore::addRun(
            1, 0, 0, person, event.h21, [&](TRunRecord &r) { r.StartTime = ListEvent::t(start); });
        for (const auto &[position, time] : splits)
            StoreSplit(1, run, position, time, 0);
        return run;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        TrknConfig = TTrknConfig();
        QVERIFY(QDir().mkpath(imagesFolder()));
        TrknConfig.Images = imagesFolder();
        SetLiveBeep(nullptr);
    }
    void cleanup()
    {
        qDeleteAll(QList<TLiveResults *>(LiveResultsWindows()));
        qDeleteAll(QList<TSpectatorControl *>(SpectatorWindows()));
        ClearSplitRecordQueue();
        ResetBusySemaphores();
        SetLiveSplitDisplay(nullptr);
        LiveSplitBusy = false;
        NetworkMode = false;
        event.store.close();
    }

    void captions_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("previousOrder");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("previousCode");
        QTest::addColumn<bool>("byCode");
        QTest::addColumn<QString>("caption");
        QTest::newRow("leg between controls") << 5 << 3 << 45 << 0 << false << "5-3.control 45";
        QTest::newRow("running time to a control") << 2 << 2 << 32 << 0 << false << "2.control 32";
        QTest::newRow("finish from the start") << 4 << 4 << 21 << 0 << false << "Finish";
        QTest::newRow("finish from a control") << 4 << 2 << 21 << 0 << false << "Finish-2.control";
        QTest::newRow("start") << 0 << 0 << 1 << 0 << false << "Start 1";
        QTest::newRow("by code") << 0 << 0 << 45 << 45 << true << "45";
        QTest::newRow("by code from a code") << 0 << 0 << 45 << 43 << true << "45-43";
        QTest::newRow("by code to the finish") << 0 << 0 << 21 << 43 << true << "Finish-43";
    }
    void captions()
    {
        QFETCH(int, order);
        QFETCH(int, previousOrder);
        QFETCH(int, code);
        QFETCH(int, previousCode);
        QFETCH(bool, byCode);
        QFETCH(QString, caption);
        QCOMPARE(LiveControlCaption(order, previousOrder, code, previousCode, byCode), caption);
    }

    // The window's caption comes from the codes of its class's course.
    void windowTakesTheCodesOfItsCourse()
    {
        TLiveResults w(byOrder(event.h21, 3, 1));
        QCOMPARE(w.ClassName, QStringLiteral("H21"));
        QCOMPARE(w.ControlCode, 33);
        QCOMPARE(w.PreviousCode, 31);
        QCOMPARE(w.ControlCaption, QStringLiteral("3-1.control 33"));
        TLiveResults finish(byOrder(event.h21, 4, 4));
        QCOMPARE(finish.ControlCaption, QStringLiteral("Finish"));
    }

    void placesOfNewTimes_data()
    {
        EventStore::addModeColumn();
        for (const auto &[name, mode] : EventStore::modes())
            QTest::newRow(name) << mode;
    }
    // Records for control 33 of H21: each new time in its place, an equal time after its equal
    // and sharing its place, as in the printed results; a repeated record changes nothing in the
    // first window and goes on to the second, which otherwise never gets a run the first takes.
    void placesOfNewTimes()
    {
        QFETCH(StoreMode, mode);
        event.store.close();
        QVERIFY(event.build(mode));
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        const int32_t bedrich = RunIdOf(QStringLiteral("Bedřich Malý"));
        const int32_t david = RunIdOf(QStringLiteral("David Král"));
        // None of them has passed control 33 yet.
        for (int32_t run : {adam, bedrich, david})
            StoreSplit(1, run, 3, 0, 0);
        RecordingList first(byOrder(event.h21, 3, 3));
        RecordingList second(byOrder(event.h21, 3, 3));
        first.LoadLiveResults();
        second.LoadLiveResults();
        QVERIFY(first.Lines.isEmpty());

        StoreSplit(1, adam, 3, 27.14, 0);
        QVERIFY(ShowLiveRecord(record(adam, 3, 33)));
        StoreSplit(1, bedrich, 3, 26.36, 0);
        QVERIFY(ShowLiveRecord(record(bedrich, 3, 33)));
        StoreSplit(1, david, 3, 27.14, 0);
        QVERIFY(ShowLiveRecord(record(david, 3, 33)));
        QCOMPARE(first.Lines,
            (QStringList {QStringLiteral("  1  26.36 SKV Bedřich Malý")
                    + QString(28, QLatin1Char(' ')) + QStringLiteral("  ")
                    + QString::number(bedrich).rightJustified(6),
                QStringLiteral("  2  27.14 LPU Adam Novák") + QString(30, QLatin1Char(' '))
                    + QStringLiteral("  ") + QString::number(adam).rightJustified(6),
                QStringLiteral("  2  27.14 ../E David Král") + QString(30, QLatin1Char(' '))
                    + QStringLiteral("  ") + QString::number(david).rightJustified(6)}));
        QCOMPARE(first.Selected, 2);
        QCOMPARE(first.shown.size(), 3);
        QCOMPARE(first.shown.at(1).Place, 1);
        QCOMPARE(first.shown.at(2).Place, 2);
        QCOMPARE(first.shown.at(2).ClubText, QStringLiteral("../E"));
        QVERIFY(second.Lines.isEmpty());

        const QStringList before = first.Lines;
        QVERIFY(ShowLiveRecord(record(adam, 3, 33)));
        QCOMPARE(first.Lines, before);
        QCOMPARE(names(second.Lines), QStringList {QStringLiteral("Adam Novák")});
        // Listed in both: nothing more happens.
        QVERIFY(!ShowLiveRecord(record(adam, 3, 33)));
        QCOMPARE(second.Lines.size(), 1);
        // A window opened now finds the three in the event.
        TLiveResults later(byOrder(event.h21, 3, 3));
        later.LoadLiveResults();
        QCOMPARE(later.Lines.size(), 3);
        QCOMPARE(names(later.Lines).first(), QStringLiteral("Bedřich Malý"));
    }

    // Records another window wants, or the run lacks: nothing is listed.
    void recordsThatFitNoWindow()
    {
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        const int32_t jana = RunIdOf(QStringLiteral("Jana Veselá"));
        StoreSplit(1, adam, 3, 0, 0);
        StoreSplit(1, jana, 3, 0, 0);
        RecordingList w(byOrder(event.h21, 3, 3));
        w.LoadLiveResults();
        const int lines = int(w.Lines.size());
        QVERIFY(!ShowLiveRecord(record(jana, 3, 33))); // another class
        QVERIFY(!ShowLiveRecord(record(adam, 2, 32))); // another control
        QVERIFY(!ShowLiveRecord(record(adam, 3, 33))); // no time there
        QVERIFY(!ShowLiveRecord(record(99999, 3, 33))); // no such run
        QVERIFY(!ShowLiveRecord(QByteArray("garbage")));
        QCOMPARE(w.Lines.size(), lines);
        QVERIFY(w.shown.isEmpty());
        QVERIFY(!LiveSplitBusy);
    }

    // Limit 3: a new time in place 5 is listed but does not bring the window forward.
    void placeBeyondTheLimit()
    {
        runner(QStringLiteral("Erik Rychlý"), event.lpu, 1.00, {{1, 5.00}});
        const int32_t slow = runner(QStringLiteral("Zdeněk Pomalý"), event.skv, 2.00, {});
        RecordingList w(byOrder(event.h21, 1, 1));
        w.LoadLiveResults();
        QCOMPARE(w.Lines.size(), 4);
        w.Limit = 3;
        StoreSplit(1, slow, 1, 12.00, 0);
        QVERIFY(!ShowLiveRecord(record(slow, 1, 31)));
        QCOMPARE(w.Lines.size(), 5);
        QCOMPARE(w.shown.size(), 1);
        QCOMPARE(w.shown.first().Place, 5);
        QVERIFY(!w.shown.first().BringForward);
        QCOMPARE(w.Lines.last().left(3), QStringLiteral("  5"));
        // Always on top brings it forward whatever the place.
        const int32_t slower = runner(QStringLiteral("Petr Pozdní"), event.skv, 2.00, {});
        w.AlwaysOnTop = true;
        StoreSplit(1, slower, 1, 13.00, 0);
        QVERIFY(ShowLiveRecord(record(slower, 1, 31)));
    }

    // The initial fill by order: the running time, or the leg from the previous order; a run
    // without a split at either end is left out.
    void initialFill_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("previous");
        QTest::addColumn<QStringList>("times");
        QTest::newRow("running time at 1") << 1 << 1 << QStringList {" 8.52", " 9.04", " 9.30"};
        QTest::newRow("leg from 1 to 3") << 3 << 1 << QStringList {"17.44", "18.08", "19.00"};
        // The fourth runner has no split at control 2.
        QTest::newRow("leg from 1 to 2") << 2 << 1 << QStringList {" 8.52", " 9.04"};
    }
    void initialFill()
    {
        QFETCH(int, order);
        QFETCH(int, previous);
        QFETCH(QStringList, times);
        TLiveResults w(byOrder(event.h21, order, previous));
        w.LoadLiveResults();
        QStringList got;
        for (const QString &line : std::as_const(w.Lines))
            got << line.mid(5, 5);
        QCOMPARE(got, times);
        QCOMPARE(w.Lines.first().left(4), QStringLiteral("  1 "));
        // A live record of a listed run changes nothing.
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        QVERIFY(IsRunListed(w.Lines, adam));
        const QStringList before = w.Lines;
        ShowLiveRecord(record(adam, order, w.ControlCode));
        QCOMPARE(w.Lines, before);
    }

    // A start control shows the start time plus the split.
    void startControlAddsTheStartTime()
    {
        const int32_t run = runner(QStringLiteral("Erik Rychlý"), event.lpu, 5.00, {{0, 0.30}});
        TLiveResults w(byOrder(event.h21, 0, 0));
        QVERIFY(w.StartFlag);
        w.LoadLiveResults();
        QCOMPARE(w.Lines.size(), 1);
        QCOMPARE(w.Lines.first().mid(4, 6), QStringLiteral("  5.30"));
        QVERIFY(IsRunListed(w.Lines, run));
    }

    // By code on relay R3: each team's split is read at the position of the code in that
    // team's own variant.
    void byCodeReadsEachRunsOwnPositions()
    {
        // Course R forked: branch 2 runs 44 and 45 where branch 1 runs 41 alone, so the third
        // legs reach 42 at position 3, the others at position 2.
        GetRecordById(rkClass, event.r3);
        GetRecordById(rkCourse, ClassBuf.Course[1]);
        CourseBuf.Branches = 2;
        CourseBuf.Variants = 2;
        CourseBuf.Code[1][2] = 44;
        CourseBuf.Code[2][1] = 0;
        CourseBuf.Code[2][2] = 45;
        CourseBuf.Code[3][1] = 42;
        CourseBuf.Code[4][1] = 43;
        CourseBuf.Code[5][1] = 21;
        CourseBuf.LastPosition = 4;
        CourseBuf.CommonPoint = {};
        for (int p : {0, 3, 4, 5})
            CourseBuf.CommonPoint[size_t(p)] = 1;
        WriteRecord(rkCourse);
        const auto run = [this](int team, int leg) { return legRun(event.teams[team], leg); };
        // Splits at positions 1 and 2 (a quarter and a half of the leg time) are in the event;
        // one third leg has passed 42.
        StoreSplit(1, run(1, 3), 3, 30.00, 0);

        TrknConfig.ShowRelayCourse = 2;
        TLiveResults w(byCode(event.r3, 42, 42));
        QCOMPARE(w.ControlCaption, QStringLiteral("42"));
        w.LoadLiveResults();
        QHash<int32_t, QString> times;
        for (const QString &line : std::as_const(w.Lines))
            times.insert(line.right(6).trimmed().toInt(), line.mid(4, 6).trimmed());
        const QHash<int32_t, QString> expected
            = {{run(1, 1), QStringLiteral("20.00")}, {run(1, 2), QStringLiteral("20.30")},
                {run(1, 3), QStringLiteral("30.00")}, {run(2, 1), QStringLiteral("19.30")},
                {run(2, 2), QStringLiteral("22.00")}, {run(3, 1), QStringLiteral("22.30")}};
        QCOMPARE(times, expected);

        // A live record: the third leg's split at its own position 3.
        StoreSplit(1, run(2, 3), 3, 33.00, 0);
        QVERIFY(ShowLiveRecord(record(run(2, 3), 3, 42)));
        QCOMPARE(w.Lines.last().mid(4, 6), QStringLiteral(" 33.00"));
        QVERIFY(IsRunListed(w.Lines, run(2, 3)));

        // From 41 the leg between the two; the third legs do not pass 41.
        TLiveResults leg(byCode(event.r3, 42, 41));
        leg.LoadLiveResults();
        QCOMPARE(leg.Lines.size(), 5);
        QCOMPARE(leg.Lines.first().mid(4, 6), QStringLiteral("  9.45"));
        QVERIFY(!IsRunListed(leg.Lines, run(1, 3)));

        // "Passing time" adds the leg's start time.
        TrknConfig.ShowRelayCourse = 1;
        TLiveResults passing(byCode(event.r3, 42, 42));
        passing.LoadLiveResults();
        QVERIFY(passing.Lines.first().contains(QStringLiteral(" 19.30 ")));
        QVERIFY(std::any_of(passing.Lines.begin(), passing.Lines.end(), [&](const QString &l) {
            return l.endsWith(QString::number(run(1, 2)).rightJustified(6))
                && l.mid(4, 6) == QStringLiteral(" 60.30");
        }));
    }

    // The spectator list: only its code, or every record with "All controls", prefixed with
    // the code; relay runs carry their team's start number and leg.
    void spectatorLines()
    {
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        TSpectatorControl s(31);
        QVERIFY(!ShowLiveRecord(record(adam, 2, 32)));
        QVERIFY(s.Lines.isEmpty());
        ShowLiveRecord(record(adam, 1, 31));
        const QString line = QStringLiteral("H21     9.04 ")
            + QStringLiteral("Adam Novák").leftJustified(40)
            + QStringLiteral(" OK Lokomotiva Pardubice");
        QCOMPARE(s.Lines, QStringList {line});
        s.AllControls = true;
        ShowLiveRecord(record(adam, 2, 32));
        QCOMPARE(s.Lines.size(), 2);
        QCOMPARE(s.Lines.last(),
            QStringLiteral(" 32H21    18.08 ") + QStringLiteral("Adam Novák").leftJustified(40)
                + QStringLiteral(" OK Lokomotiva Pardubice"));
    }

    // A display that fails leaves nothing busy and loses no line; the next tick draws again.
    void failedDisplayBlocksNothing()
    {
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        const int32_t bedrich = RunIdOf(QStringLiteral("Bedřich Malý"));
        StoreSplit(1, adam, 3, 0, 0);
        StoreSplit(1, bedrich, 3, 0, 0);
        RecordingList w(byOrder(event.h21, 3, 3));
        w.LoadLiveResults();
        w.failOnce = true;
        SetLiveSplitDisplay(LiveResultsDisplay());
        StoreSplit(1, adam, 3, 27.14, 0);
        QueueSplitRecord(record(adam, 3, 33));
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QVERIFY(!LiveSplitBusy);
        QCOMPARE(BusySemaphores, uint16_t(0));
        QVERIFY(IsRunListed(w.Lines, adam));
        StoreSplit(1, bedrich, 3, 26.36, 0);
        QueueSplitRecord(record(bedrich, 3, 33));
        QCOMPARE(TimerSplitsTick(), SplitTickInterval);
        QCOMPARE(w.shown.size(), 1);
        QCOMPARE(w.shown.first().RunId, bedrich);
        QVERIFY(IsRunListed(w.Lines, bedrich));
        // While records are being shown, others are refused.
        LiveSplitBusy = true;
        QVERIFY(!ShowLiveRecord(record(adam, 3, 33)));
    }

    void recordsOfOneTick_data() { EventStore::modeRows(); }
    // Every record of a tick is shown in the same tick, each in its place; the window draws once,
    // after the tables are no longer held for reading, with the latest record's picture; every
    // new line is marked for the minimum display time, which limits nothing else. Of two
    // windows, the one with the latest record comes forward.
    void recordsOfOneTick()
    {
        QFETCH(StoreMode, mode);
        event.store.close();
        QVERIFY(event.build(mode));
        EventSettingsBuf.MinDisplaySeconds = 30;
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        const int32_t bedrich = RunIdOf(QStringLiteral("Bedřich Malý"));
        const int32_t david = RunIdOf(QStringLiteral("David Král"));
        for (int32_t run : {adam, bedrich, david})
            StoreSplit(1, run, 3, 0, 0);
        const int32_t jana = RunIdOf(QStringLiteral("Jana Veselá"));
        StoreSplit(1, jana, 3, 0, 0);
        RecordingList w(byOrder(event.h21, 3, 3));
        w.LoadLiveResults();
        RecordingList d(byOrder(event.d21, 3, 3));
        d.LoadLiveResults();
        TSpectatorControl s(33);
        w.drawn = 0;
        StoreSplit(1, adam, 3, 27.14, 0);
        StoreSplit(1, bedrich, 3, 26.36, 0);
        StoreSplit(1, david, 3, 28.00, 0);
        StoreSplit(1, jana, 3, 30.00, 0);
        const qint64 before = LiveClockMs();
        QVERIFY(ShowLiveRecords({record(adam, 3, 33), record(jana, 3, 33), record(david, 3, 33),
            record(bedrich, 3, 33)}));
        QCOMPARE(d.shown.size(), 1);
        QVERIFY(!d.shown.first().BringForward);
        QVERIFY(w.shown.first().BringForward);
        QCOMPARE(names(w.Lines),
            (QStringList {QStringLiteral("Bedřich Malý"), QStringLiteral("Adam Novák"),
                QStringLiteral("David Král")}));
        QCOMPARE(w.drawn, 1);
        QVERIFY(!w.heldWhileDrawing);
        QCOMPARE(w.shown.size(), 1);
        QCOMPARE(w.shown.first().RunId, bedrich);
        QCOMPARE(w.Selected, 0);
        QCOMPARE(s.Lines.size(), 4);
        QCOMPARE(w.MarkedRows(before), (QList<int> {0, 1, 2}));
        QVERIFY(w.NextMarkEnd() >= before + 30000);
        QVERIFY(w.MarkedRows(before + 60000).isEmpty());
        QCOMPARE(w.NextMarkEnd(), 0);
    }

    // On a LAN, another computer writing the event's tables holds the records of a tick back:
    // nothing is read or shown and no table is left held, rather than the window waiting for the
    // write; once it has ended the same records are shown.
    void recordsWaitWhileAnotherComputerWrites()
    {
        event.store.close();
        NetworkMode = true;
        QVERIFY(event.build(StoreMode::Tables));
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        StoreSplit(1, adam, 3, 0, 0);
        RecordingList w(byOrder(event.h21, 3, 3));
        w.LoadLiveResults();
        const QStringList before = w.Lines;
        QVERIFY(!IsRunListed(before, adam));
        w.drawn = 0;
        StoreSplit(1, adam, 3, 27.14, 0);
        {
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(TableDatabase(rkSplit).FileName());
            QVERIFY(other.open());
            QSqlQuery write(other);
            QVERIFY2(write.exec(QStringLiteral("BEGIN EXCLUSIVE")),
                qPrintable(write.lastError().text()));
            bool busy = false;
            QVERIFY(!ShowLiveRecords({record(adam, 3, 33)}, &busy));
            QVERIFY(busy);
            QCOMPARE(w.Lines, before);
            QCOMPARE(w.drawn, 0);
            for (TRecordKind kind : {rkRun, rkSplit, rkPerson, rkClub, rkTeam})
                QVERIFY(!TableDatabase(kind).InTransaction());
            QVERIFY(write.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        bool busy = true;
        QVERIFY(ShowLiveRecords({record(adam, 3, 33)}, &busy));
        QVERIFY(!busy);
        QVERIFY(IsRunListed(w.Lines, adam));
        QCOMPARE(w.drawn, 1);
    }

    // Beyond place 999 the place column widens for every line alike: each line stays whole, its
    // time where the others have it, and the places in order, equal times sharing theirs.
    void placesBeyond999()
    {
        // 20:00 plus a second for each.
        const auto at = [](int i) { return TMinSec((1200 + i) / 60) + ((1200 + i) % 60) / 100.0; };
        QList<TLiveEntry> entries;
        for (int i = 0; i < 1005; ++i) {
            const TMinSec time = at(i);
            entries.insert(LiveEntryIndex(entries, time, true),
                {i + 1, time, true, LiveLineBody(i + 1, QStringLiteral("LPU"), time, QStringLiteral("N"))});
        }
        // One with a status and one of an equal time arrive last.
        entries.insert(LiveEntryIndex(entries, 1.00, false),
            {2000, 1.00, false, LiveLineBody(2000, QStringLiteral("SKV"), 1.00, QStringLiteral("S"))});
        entries.insert(LiveEntryIndex(entries, at(1000), true),
            {2001, at(1000), true, LiveLineBody(2001, QStringLiteral("SKV"), at(1000), QStringLiteral("E"))});
        const QStringList lines = LiveLines(entries);
        QCOMPARE(lines.size(), 1007);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).size(), lines.first().size());
        QCOMPARE(lines.at(0).left(11), QStringLiteral("   1  20.00"));
        QCOMPARE(lines.at(999).left(11), QStringLiteral("1000  36.39"));
        QCOMPARE(lines.at(1000).left(11), QStringLiteral("1001  36.40"));
        QCOMPARE(lines.at(1001).left(11), QStringLiteral("1001  36.40"));
        QVERIFY(lines.at(1001).endsWith(QStringLiteral("  2001")));
        QCOMPARE(lines.at(1005).left(11), QStringLiteral("1006  36.44"));
        QCOMPARE(lines.last().left(11), QStringLiteral("       1.00"));
    }

    // Records arriving at a window of more than 1000 lines: each new run goes to its place by
    // its time, every line stays whole with its place after each record, and a record of a
    // listed run changes nothing.
    void recordsIntoAListBeyond999()
    {
        RecordingList w(byOrder(event.h21, 1, 1));
        w.LoadLiveResults();
        QCOMPARE(w.Lines.size(), 3);
        // 1005 more runs at 20:00 plus a second for each, ids clear of the event's.
        for (int i = 0; i < 1005; ++i) {
            const TMinSec time = TMinSec((1200 + i) / 60) + ((1200 + i) % 60) / 100.0;
            w.Entries.insert(LiveEntryIndex(w.Entries, time, true),
                {100000 + i, time, true,
                    LiveLineBody(100000 + i, QStringLiteral("LPU"), time, QStringLiteral("N"))});
        }
        w.Lines = LiveLines(w.Entries);
        const int32_t equal = runner(QStringLiteral("Rovný Čas"), event.skv, 1.00, {{1, 30.00}});
        const int32_t last = runner(QStringLiteral("Poslední Běžec"), event.skv, 1.00, {{1, 40.00}});
        // Every line: its place in a column of four, then its run's own text, nothing more; the
        // place is the line's position, or the place above it when the time above is the same.
        const auto sameWidth = [&w] {
            int above = 0;
            for (qsizetype i = 0; i < w.Lines.size(); ++i) {
                const QString &line = w.Lines.at(i);
                const bool tie = i > 0 && w.Entries.at(i).Time == w.Entries.at(i - 1).Time;
                const int place = tie ? above : int(i + 1);
                if (line.left(5) != QString::number(place).rightJustified(4) + QLatin1Char(' ')
                    || line.size() != 5 + w.Entries.at(i).Body.size())
                    return false;
                above = place;
            }
            return true;
        };
        ShowLiveRecord(record(equal, 1, 31));
        // After the three of the event and the 601 runs up to 30.00, the equal time included,
        // whose place it shares.
        QCOMPARE(w.shown.last().Place, 604);
        QCOMPARE(w.Lines.at(603).left(11), QStringLiteral(" 604  30.00"));
        QCOMPARE(w.Lines.at(604).left(11), QStringLiteral(" 604  30.00"));
        QVERIFY(sameWidth());
        ShowLiveRecord(record(last, 1, 31));
        QCOMPARE(w.shown.last().Place, 1010);
        QCOMPARE(w.Lines.last().left(11), QStringLiteral("1010  40.00"));
        QVERIFY(sameWidth());
        const QStringList before = w.Lines;
        ShowLiveRecord(record(equal, 1, 31));
        QCOMPARE(w.Lines, before);
        QVERIFY(std::is_sorted(w.Entries.begin(), w.Entries.end(),
            [](const TLiveEntry &a, const TLiveEntry &b) { return a.Time < b.Time; }));
    }

    // A run with a status takes no place: it follows every run with a time, in the initial fill
    // and as a new record, and never brings the window forward by a place.
    void statusRunsHaveNoPlace()
    {
        const auto withStatus = [this](const QString &name, double time,
                                    const std::function<void(TRunRecord &)> &status) {
            const int32_t person = EventStore::addPerson(name, event.lpu);
            const int32_t run = EventStore::addRun(1, 0, 0, person, event.h21, [&](TRunRecord &r) {
                r.StartTime = ListEvent::t(1.00);
                status(r);
            });
            StoreSplit(1, run, 1, time, 0);
            return run;
        };
        const int32_t mispunch = withStatus(QStringLiteral("Chybějící Ražení"), 1.10,
            [](TRunRecord &r) { SetRunMissingPunch(r); });
        const int32_t outside = withStatus(QStringLiteral("Mimo Soutěž"), 1.20,
            [](TRunRecord &r) { r.NoOrder = true; });
        RecordingList w(byOrder(event.h21, 1, 1));
        w.LoadLiveResults();
        QCOMPARE(w.Lines.size(), 5);
        QCOMPARE(names(w.Lines).mid(3),
            (QStringList {QStringLiteral("Chybějící Ražení"), QStringLiteral("Mimo Soutěž")}));
        QCOMPARE(w.Lines.at(2).left(3), QStringLiteral("  3"));
        QCOMPARE(w.Lines.at(3).left(3), QStringLiteral("   "));
        QCOMPARE(w.Lines.at(4).left(3), QStringLiteral("   "));
        QVERIFY(IsRunListed(w.Lines, mispunch) && IsRunListed(w.Lines, outside));

        const int32_t disq = withStatus(QStringLiteral("Diskvalifikovaný Rychlík"), 0.50,
            [](TRunRecord &r) { SetRunDisqualified(r); });
        w.Limit = 1;
        QVERIFY(!ShowLiveRecord(record(disq, 1, 31)));
        QCOMPARE(w.shown.size(), 1);
        QCOMPARE(w.shown.first().Place, 0);
        QCOMPARE(names(w.Lines).at(3), QStringLiteral("Diskvalifikovaný Rychlík"));
        QCOMPARE(w.Lines.at(3).left(10), QStringLiteral("      0.50"));
        QCOMPARE(w.Lines.first().left(3), QStringLiteral("  1"));
    }

    // Photos and flags are found without regard to case; EVENT.BMP stands in; without any
    // picture nothing is found; a name with "/" is not looked up.
    void pictures()
    {
        QCOMPARE(
            FindLivePictures(QStringLiteral("LPU"), QStringLiteral("C1"), QStringLiteral("CZE"))
                .Photo,
            QString());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QDir dir(imagesFolder());
        QVERIFY(image.save(dir.filePath(QStringLiteral("lpuc1.BMP")), "BMP"));
        QVERIFY(image.save(dir.filePath(QStringLiteral("cze.bmp")), "BMP"));
        TLivePictures p
            = FindLivePictures(QStringLiteral("LPU"), QStringLiteral("C1"), QStringLiteral("CZE"));
        QCOMPARE(QFileInfo(p.Photo).fileName(), QStringLiteral("lpuc1.BMP"));
        QCOMPARE(QFileInfo(p.Flag).fileName(), QStringLiteral("cze.bmp"));
        p = FindLivePictures(QStringLiteral("SKV"), QStringLiteral("C2"), QString());
        QVERIFY(p.Photo.isEmpty() && p.Flag.isEmpty());
        QVERIFY(image.save(dir.filePath(QStringLiteral("event.bmp")), "BMP"));
        p = FindLivePictures(QStringLiteral("SKV"), QStringLiteral("C2"), QString());
        QCOMPARE(QFileInfo(p.Photo).fileName(), QStringLiteral("event.bmp"));
        QCOMPARE(QFileInfo(p.Flag).fileName(), QStringLiteral("event.bmp"));
        // "../E" would name a file beside the images folder.
        QVERIFY(image.save(dir.filePath(QStringLiteral("../E.bmp")), "BMP"));
        p = FindLivePictures(QStringLiteral("../E"), QString(), QStringLiteral("CZE"));
        QCOMPARE(QFileInfo(p.Photo).fileName(), QStringLiteral("event.bmp"));
        QCOMPARE(QFileInfo(p.Flag).fileName(), QStringLiteral("cze.bmp"));
    }

private:
    static int32_t legRun(int32_t team, int leg)
    {
        return FindTeamRun(1, team, leg) ? RunBuf.Header.Id : 0;
    }
};

QTEST_GUILESS_MAIN(TestLiveResults)
#include "tst_liveresults.moc"
