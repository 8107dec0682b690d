/*
 * Checks the per-class place lists and best leg times that the finish keeps in memory, and the
 * finish log. A typical case stores classes, runs and splits in a fresh two-stage event, then
 * fills the lists with BuildPlaceLists, which reads the current stage from the store, or by
 * loading a run into RunBuf and calling AddResultToPlaceList. The places and leg times read back
 * are compared with values worked out by hand or with lists filled the other way. RunBuf,
 * ClassBuf, CurrentStage, ResultLists and BestSplits are shared globals, so the order of loads and
 * adds matters.
 */
#include "common/ProgramIni.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventTables.h"
#include "finish/PlaceLists.h"
#include "platform/CodePage.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

#include <algorithm>

namespace {

// A result of the cases below: a time, or a status code as the running time; `noOrder` marks a
// competitor who is not competing.
struct Result
{
    // Minutes stand before the decimal point, seconds in the first two decimals and hundredths in
    // the next two, so 45.1040 is 45 min 10.40 s.
    double runTime = 0;
    bool noOrder = false;
};

QList<QPair<int, int>> placesOf(int classId, const QList<int> &competitors)
{
    QList<QPair<int, int>> places;
    for (int competitor : competitors) {
        // Both start at -1, which no expected pair holds, so a value left unset cannot pass for
        // the 0 that means no place.
        int place = -1;
        int count = -1;
        FindPlaceInList(classId, competitor, place, count);
        places.append({place, count});
    }
    return places;
}

} // namespace

// Lets QList<Result> be a column type in places_data. The macro has to stand at global scope,
// after the full definition of Result.
Q_DECLARE_METATYPE(Result)

// A two-stage event whose runs and splits are written as the finish leaves them; the place
// lists are built from the store or kept up by each result added, and read as the finish reads
// them.
class TestPlaceLists : public QObject
{
    Q_OBJECT

    EventStore event;

    // Returns the id of the stored class, or -1 when the append fails. It works through ClassBuf,
    // so a class loaded there before the call is lost.
    static int addClass(const QString &name)
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        return AppendCurrentRecord(rkClass) ? GetBufferId(rkClass) : -1;
    }

    // Classes up to the id wanted; the last one's id.
    static int addClassesUpTo(int id)
    {
        // The loop goes by the id handed back, not by a count of classes, so it also works when
        // others have been added before.
        int last = 0;
        while (last < id)
            last = addClass(QStringLiteral("K%1").arg(last + 1));
        return last;
    }

    // Callers take an id above 0 as success. A status code goes through MinSecToPacked just as a
    // time does.
    static int32_t addResult(int stage, int classId, int competitor, const Result &r)
    {
        return EventStore::addRun(stage, 0, 0, competitor, classId, [&](TRunRecord &run) {
            run.RunTime = MinSecToPacked(r.runTime);
            run.NoOrder = r.noOrder;
        });
    }

private Q_SLOTS:
    // Qt Test calls this before each data row as well, so a row does not see the lists or the
    // stage of the row before.
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        CurrentStage = 1;
        FreePlaceLists();
    }
    // Runs after a failed case too, which puts CurrentStage back if bestSplitsBuiltFromTheStage
    // stops while it is 2.
    void cleanup()
    {
        FreePlaceLists();
        CurrentStage = 1;
        event.close();
    }

    // Each set of results makes two rows with the same expected places, so both ways of filling
    // the lists must agree. The count is of competitors ranked, not of those listed.
    void places_data()
    {
        QTest::addColumn<bool>("build"); // built from the store, else added one by one
        QTest::addColumn<QList<Result>>("results"); // competitors 1, 2, ...
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<int>("count");

        const Result wrong {31950};
        // Carries a real time, faster than the 45.10 beside it, so nothing but NoOrder can keep it
        // out of the ranking.
        const Result notCompeting {40.00, true};
        for (bool build : {true, false}) {
            const char *how = build ? "built" : "added";
            QTest::newRow(qPrintable(QStringLiteral("two times, %1").arg(how)))
                << build << QList<Result> {{45.10}, {44.50}} << QList<int> {2, 1} << 2;
            QTest::newRow(qPrintable(QStringLiteral("a wrong punch, %1").arg(how)))
                << build << QList<Result> {{45.10}, wrong, {44.50}} << QList<int> {2, 0, 1} << 2;
            // 44.50 is first, the two 45.10 share place 2 and 46.00 comes fourth: a shared place
            // uses up the next one, so nobody is third.
            QTest::newRow(qPrintable(QStringLiteral("equal times share, %1").arg(how)))
                << build << QList<Result> {{45.10}, {46.00}, {44.50}, {45.10}}
                << QList<int> {2, 4, 1, 2} << 4;
            // Both are 45 min 10 s once their 40 and 10 hundredths are dropped, so both are first.
            QTest::newRow(qPrintable(QStringLiteral("hundredths do not part, %1").arg(how)))
                << build << QList<Result> {{45.1040}, {45.1010}} << QList<int> {1, 1} << 2;
            QTest::newRow(qPrintable(QStringLiteral("not competing, %1").arg(how)))
                << build << QList<Result> {notCompeting, {45.10}} << QList<int> {0, 1} << 1;
            QTest::newRow(qPrintable(QStringLiteral("only statuses, %1").arg(how)))
                << build << QList<Result> {wrong, {31960}} << QList<int> {0, 0} << 0;
        }
    }
    void places()
    {
        QFETCH(bool, build);
        QFETCH(QList<Result>, results);
        QFETCH(QList<int>, places);
        QFETCH(int, count);
        const int classId = addClass(QStringLiteral("H21"));
        const int other = addClass(QStringLiteral("D21"));
        QList<int> competitors;
        for (const Result &r : results) {
            competitors.append(int(competitors.size()) + 1);
            const int32_t run = addResult(1, classId, competitors.last(), r);
            QVERIFY(run > 0);
            if (!build) {
                // AddResultToPlaceList without arguments takes the result from RunBuf, so the run
                // has to be loaded right before it.
                QVERIFY(LoadRun(run, false, false));
                AddResultToPlaceList();
            }
        }
        // Other classes have their own lists; other stages and runs without a time do not
        // count.
        const int32_t otherRun = addResult(1, other, 50, {30.00});
        QVERIFY(otherRun > 0);
        // Faster than the results of classId in stage 1, so it would take first place if stages
        // were mixed. In the rows that add one by one, this run and that of competitor 52 are
        // stored but not added, so here they test the build.
        QVERIFY(addResult(2, classId, 51, {30.00}) > 0);
        QVERIFY(addResult(1, classId, 52, {32000}) > 0);
        if (build) {
            BuildPlaceLists();
        } else {
            QVERIFY(LoadRun(otherRun, false, false));
            AddResultToPlaceList();
        }

        // A competitor listed without a place still gets the count of those ranked: the wrong
        // punch row expects {0, 2}.
        QList<QPair<int, int>> expected;
        for (int place : places)
            expected.append({place, count});
        QCOMPARE(placesOf(classId, competitors), expected);
        // Competitors who are not in the class list get 0 for the count as well, unlike those
        // listed without a place; 99 has no run at all.
        QCOMPARE(placesOf(classId, {50, 51, 52, 99}),
            (QList<QPair<int, int>> {{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
        QCOMPARE(placesOf(other, {50}), (QList<QPair<int, int>> {{1, 1}}));
    }

    void readdedResultMovesItsPlace()
    {
        const int classId = addClass(QStringLiteral("H21"));
        const int32_t first = addResult(1, classId, 1, {45.10});
        const int32_t second = addResult(1, classId, 2, {44.50});
        BuildPlaceLists();
        QCOMPARE(placesOf(classId, {1, 2}), (QList<QPair<int, int>> {{2, 2}, {1, 2}}));

        // A re-read gives competitor 1 a better time.
        QVERIFY(LoadRun(first, false, false));
        // Changed in RunBuf alone. The store still holds 45.10, so the new place shows that the
        // list is fed from the buffer.
        RunBuf.RunTime = MinSecToPacked(44.00);
        AddResultToPlaceList();
        QCOMPARE(placesOf(classId, {1, 2}), (QList<QPair<int, int>> {{1, 2}, {2, 2}}));
        // Still two entries: the new result has replaced the old one of competitor 1 instead of
        // standing beside it.
        QCOMPARE(ResultLists.value(classId).size(), 2);

        // Then a wrong punch: no place, and competitor 2 leads alone.
        RunBuf.RunTime = MinSecToPacked(31950);
        AddResultToPlaceList();
        QCOMPARE(placesOf(classId, {1, 2}), (QList<QPair<int, int>> {{0, 1}, {1, 1}}));

        // The run and class given directly; ClassBuf is left as it was.
        QVERIFY(LoadRun(second, false, true));
        TRunRecord run = RunBuf;
        run.RunTime = MinSecToPacked(46.00);
        TClassRecord cls = ClassBuf;
        AddResultToPlaceList(run, cls);
        // 46.00 is slower than the 44.50 before, but competitor 1 has no place now, so competitor
        // 2 stays first of one.
        QCOMPARE(placesOf(classId, {2}), (QList<QPair<int, int>> {{1, 1}}));
        RunBuf.Id_Categ = uint16_t(classId);
        InitClassBuffer();
        // No stored class has this name, so it would be lost if the call loaded the run's class
        // into ClassBuf.
        ClassBuf.Name = QStringLiteral("kept");
        AddResultToPlaceList();
        QCOMPARE(ClassBuf.Name, QStringLiteral("kept"));
    }

    // The finish windows show no place for a leg of a relay class, nor for a run without a time
    // yet, even where the class list ranks its competitor; a class of a high id has its places.
    void runPlaceAsTheFinishWindowsShowIt()
    {
        const int classId = addClass(QStringLiteral("H21"));
        const int32_t first = addResult(1, classId, 1, {45.10});
        QVERIFY(addResult(1, classId, 2, {44.50}) > 0);
        BuildPlaceLists();
        QVERIFY(LoadRun(first, false, true));
        // Copies, so that each variant below can change one field while the lists stay as built; a
        // place of 0 then comes from that field.
        const TRunRecord run = RunBuf;
        const TClassRecord cls = ClassBuf;
        const auto placeOf = [](const TRunRecord &r, const TClassRecord &c) {
            int place = -1;
            int count = -1;
            GetRunPlaceInClass(r, c, 1, place, count);
            return QPair<int, int>(place, count);
        };
        QCOMPARE(placeOf(run, cls), (QPair<int, int>(2, 2)));
        TClassRecord relay = cls;
        relay.CombinedLegs[1] = 3;
        QCOMPARE(placeOf(run, relay), (QPair<int, int>(0, 0)));
        TRunRecord untimed = run;
        untimed.RunTime = NoTime;
        QCOMPARE(placeOf(untimed, cls), (QPair<int, int>(0, 0)));

        const int high = addClassesUpTo(120);
        const int32_t late = addResult(1, high, 3, {50.00});
        BuildPlaceLists();
        QVERIFY(LoadRun(late, false, true));
        QCOMPARE(placeOf(RunBuf, ClassBuf), (QPair<int, int>(1, 1)));
    }

    void highClassIds()
    {
        const int classId = addClassesUpTo(150);
        QCOMPARE(classId, 150);
        QVERIFY(addResult(1, classId, 1, {45.10}) > 0);
        QVERIFY(addResult(1, classId, 2, {44.50}) > 0);
        const int32_t run = addResult(1, classId, 3, {50.00});
        QVERIFY(StoreSplit(1, run, 1, 3.20, 3.20));
        BuildPlaceLists();
        QCOMPARE(placesOf(classId, {1, 2}), (QList<QPair<int, int>> {{2, 3}, {1, 3}}));
        QCOMPARE(BestSplitTime(classId, 1), 3.20);

        UpdateBestSplit(classId, 1, 3.05);
        QCOMPARE(BestSplitTime(classId, 1), 3.05);
        // One call empties both the results and the best legs. A freed class then reads as {0, 0}
        // and 0.0, like one without results.
        FreePlaceLists();
        QCOMPARE(placesOf(classId, {1}), (QList<QPair<int, int>> {{0, 0}}));
        QCOMPARE(BestSplitTime(classId, 1), 0.0);
    }

    void bestSplits_data()
    {
        QTest::addColumn<QList<double>>("offers"); // offered in turn at position 3
        QTest::addColumn<double>("best");

        QTest::newRow("first offer") << QList<double> {3.20} << 3.20;
        QTest::newRow("a slower one stays out") << QList<double> {3.20, 3.25} << 3.20;
        QTest::newRow("a faster one replaces") << QList<double> {3.20, 3.25, 3.05} << 3.05;
        // Both offers count as 3 min 20 s, so the best is 3.20 and not 3.2010.
        QTest::newRow("hundredths do not count") << QList<double> {3.2080, 3.2010} << 3.20;
        // 32000 stands for no time. It is refused like zero and negative values, and the position
        // stays without a best, which reads as 0.0.
        QTest::newRow("no time is no leg time") << QList<double> {32000, 0, -1.00} << 0.0;
    }
    void bestSplits()
    {
        QFETCH(QList<double>, offers);
        QFETCH(double, best);
        for (double t : offers)
            UpdateBestSplit(7, 3, t);
        QCOMPARE(BestSplitTime(7, 3), best);
        // Earlier positions are padded empty; later ones and other classes have nothing.
        QCOMPARE(BestSplitTime(7, 1), 0.0);
        QCOMPARE(BestSplitTime(7, 4), 0.0);
        QCOMPARE(BestSplitTime(8, 3), 0.0);
        // Positions count from 1 but the list from 0, so index 0 is position 1, padded with six
        // blanks once position 3 is filled. The row whose offers are all refused is left out.
        if (best > 0) QCOMPARE(BestSplits.value(7).value(0), QStringLiteral("      "));
    }

    void bestSplitsBuiltFromTheStage()
    {
        const int h21 = addClass(QStringLiteral("H21"));
        const int d21 = addClass(QStringLiteral("D21"));
        const int32_t a = addResult(1, h21, 1, {45.10});
        const int32_t b = addResult(1, h21, 2, {32000}); // still out: its splits count
        const int32_t c = addResult(1, d21, 3, {40.00});
        const int32_t otherStage = addResult(2, h21, 1, {30.00});
        QVERIFY(StoreSplit(1, a, 1, 3.40, 3.40));
        // The last two values are the time from the start and the leg: 3 min 40 s plus 4 min 20 s
        // makes 8.00. Best splits compare the leg, hence 4.20 below.
        QVERIFY(StoreSplit(1, a, 2, 8.00, 4.20));
        QVERIFY(StoreSplit(1, b, 1, 3.10, 3.10));
        QVERIFY(StoreSplit(1, b, 2, 32000, 32000));
        QVERIFY(StoreSplit(1, c, 1, 2.00, 2.00));
        // Stage 2 is current just for this write, and stage 1 again before the build. The leg of
        // 1.00 would beat 3.10 if stages were mixed.
        CurrentStage = 2;
        QVERIFY(StoreSplit(2, otherStage, 1, 1.00, 1.00));
        CurrentStage = 1;

        BuildPlaceLists();
        QCOMPARE(BestSplitTime(h21, 1), 3.10);
        QCOMPARE(BestSplitTime(h21, 2), 4.20);
        QCOMPARE(BestSplitTime(d21, 1), 2.00);
        QCOMPARE(BestSplitTime(d21, 2), 0.0);
        // Building again starts afresh.
        UpdateBestSplit(h21, 1, 1.00);
        // The 1.00 offered above is not in the store, so a new build has to drop it and come back
        // to 3.10.
        BuildPlaceLists();
        QCOMPARE(BestSplitTime(h21, 1), 3.10);
    }

    // Built at once from a stage whose cards were read in no order, the lists are those that
    // adding each result in turn gives, in either store.
    void builtListsMatchResultsAddedInTurn_data()
    {
        QTest::addColumn<StoreMode>("mode");
        // Tables opened again have not been written since: their splits are read in ranges
        // side by side, as when an event opens.
        QTest::addColumn<bool>("openedAgain");
        QTest::newRow("own files") << StoreMode::OwnFiles << false;
        QTest::newRow("tables") << StoreMode::Tables << false;
        QTest::newRow("tables opened again") << StoreMode::Tables << true;
    }
    void builtListsMatchResultsAddedInTurn()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, openedAgain);
        event.close();
        QVERIFY(event.open(mode, 2));
        const int classes[] = {addClass(QStringLiteral("H21")), addClass(QStringLiteral("D21")),
            addClass(QStringLiteral("H35"))};
        // Forty gives a tie inside one class: 37 % 13 and 1480 % 13 are both 11, so competitors 1
        // and 40 both get 41.1, and both fall in classes[1].
        constexpr int Competitors = 40;
        QList<int32_t> runs;
        for (int c = 1; c <= Competitors; ++c) {
            // Equal times, statuses and not-competing runs among them.
            const double time = c % 9 == 0 ? 31950 : 40 + (c * 37) % 13 / 10.0;
            runs.append(addResult(1, classes[c % 3], c, {time, c % 11 == 0}));
            QVERIFY(runs.last() > 0);
            QVERIFY(addResult(2, classes[c % 3], c, {30.00}) > 0);
        }
        // Splits stored in readout order, not in run order, with leg times that tie.
        QList<int32_t> readout = runs;
        // Turns round the first twenty, so the cards come in the order 20 to 1, then 21 to 40.
        std::reverse(readout.begin(), readout.begin() + Competitors / 2);
        for (int32_t run : readout) {
            for (int q = 1; q <= 3; ++q)
                QVERIFY(StoreSplit(1, run, q, q * 3.0, 2.00 + (run * q) % 7 / 10.0));
        }
        if (openedAgain) {
            CloseEventDatabase();
            QVERIFY(OpenEventDatabase(CurrentEventName));
        }
        BuildPlaceLists();
        // Copies that FreePlaceLists does not touch; the globals are then filled again by single
        // adds.
        const QHash<int, QStringList> built = ResultLists;
        const QHash<int, QStringList> builtSplits = BestSplits;
        QCOMPARE(built.size(), 3);

        FreePlaceLists();
        for (int32_t run : runs) {
            QVERIFY(LoadRun(run, false, false));
            AddResultToPlaceList();
            // Repeats the leg formula given to StoreSplit above; the two must change together.
            // Id_Categ comes from the run just loaded.
            for (int q = 1; q <= 3; ++q)
                UpdateBestSplit(RunBuf.Id_Categ, q, 2.00 + (run * q) % 7 / 10.0);
        }
        // Whole lists are compared, so the order of tied and unplaced entries has to agree too,
        // not just the places.
        QCOMPARE(built, ResultLists);
        QCOMPARE(builtSplits, BestSplits);
    }

    void finishLog_data()
    {
        QTest::addColumn<bool>("finishInfo");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void finishLog()
    {
        QFETCH(bool, finishInfo);
        WriteAppIniBool(QStringLiteral("Options"), QStringLiteral("FinishInfo"), finishInfo);
        const int course = EventStore::addCourse(1, QStringLiteral("A"), 1);
        const int classId = EventStore::addClass(QStringLiteral("H21"), {course});
        const int club
            = EventStore::addClub(QStringLiteral("ABM"), QStringLiteral("Brno Žabovřesky"));
        const int person = EventStore::addPerson(QStringLiteral("Novák Jiří"), club);
        QVERIFY(LoadCompetitor(person, false));
        PersonBuf.NatCode = QStringLiteral("ABM8001");
        WriteCurrentRecord(rkPerson);
        const int32_t run = EventStore::addRun(1, 0, 0, person, classId, [](TRunRecord &r) {
            r.CheckTime = MinSecToPacked(9.00);
            r.StartTime = MinSecToPacked(10.00);
            r.FinishTime = MinSecToPacked(55.10);
            r.RunTime = MinSecToPacked(45.10);
        });
        // A faster runner in the same class makes the logged run second of two.
        QVERIFY(addResult(1, classId, person + 1, {44.00}) > 0);
        BuildPlaceLists();
        QVERIFY(LoadRun(run, false, false));
        const TRunRecord record = RunBuf;

        WriteFinishLog(record, 2);
        const QString name = FinishLogFileName(2);
        QVERIFY(name.endsWith(QStringLiteral("/EVENT-finish12.log")));
        QCOMPARE(QFile::exists(name), finishInfo);
        if (!finishInfo) return;
        // Written a second time to show that the log is appended to, not replaced.
        WriteFinishLog(record, 2);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // two lines, each ended with CR LF
        QVERIFY(lines[0].endsWith('\r'));
        // The log is in the ANSI code page, so the Czech letters have to survive the way there and
        // back. The chopped character is the CR.
        const QStringList fields = FromAnsi(lines[0].chopped(1)).split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 15); // 14 fields, each followed by ";"
        // The first field is passed over and its content not checked. Check, start and finish
        // times are padded to 6 characters, the running time to 10, and the empty string at the
        // end comes from the last ";".
        QCOMPARE(fields.mid(1),
            (QStringList {QString::number(person), StartNoText(), QStringLiteral("Novák Jiří"),
                QStringLiteral("ABM8001"), QStringLiteral("ABM"), QStringLiteral("Brno Žabovřesky"),
                QStringLiteral("H21"), QStringLiteral("  9.00"), QStringLiteral(" 10.00"),
                QStringLiteral(" 55.10"), QStringLiteral("     45.10"), QStringLiteral("2"),
                QStringLiteral("2"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestPlaceLists)
#include "tst_placelists.moc"
