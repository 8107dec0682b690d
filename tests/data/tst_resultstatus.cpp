/*
 * Checks how a run's result becomes display text and a sort key, and how stage results and relay
 * legs add up to totals. The text and key tests write a run, load it into the shared record
 * buffers and format from those, so the order of writing, loading and formatting matters. The
 * total tests store their runs and let the computing call find them by person or team. Most tests
 * repeat per store mode, and cleanup closes the event between rows. Times are doubles of the form
 * minutes.seconds, so 12.3456 is 12 min 34.56 s, and values from 31950 up stand for statuses or a
 * missing result.
 */
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

namespace {

// A stage's run in the total-time cases: a time or status, no run, or a run of another class.
constexpr double NoRun = -1;
// Both markers are negative, so they can't be taken for a time or a status in the tables.
constexpr double OtherClass = -2;

} // namespace

// A small event of three stages: classes of every scoring mode, runs with times and statuses,
// a relay class with a team. The results are read back from the store as callers read them.
class TestResultStatus : public QObject
{
    Q_OBJECT

    EventStore event;

    // The run written with the fields given, read back with its class into the buffers.
    void loadRun(int classId, TMinSec runTime, int mistakes, double points, bool noOrder,
        TMinSec totalTime, int team = 0, int leg = 0)
    {
        // A relay run is stored under its team and leg with person 0; an individual run gets the
        // fixed person 7.
        const int32_t id
            = EventStore::addRun(1, team, leg, team ? 0 : 7, classId, [&](TRunRecord &r) {
                  r.RunTime = MinSecToPacked(runTime);
                  r.TotalTime = MinSecToPacked(totalTime);
                  r.Mistakes = int16_t(mistakes);
                  // The total's mistakes and points are one higher than the run's, so a result
                  // built from the wrong set of fields shows up. With 2 mistakes the run expects
                  // "2mp" and its total "3mp".
                  r.TotalMistakes = int16_t(mistakes + 1);
                  r.Points = float(points);
                  r.TotalPoints = float(points + 1);
                  r.NoOrder = noOrder;
              });
        QVERIFY(id > 0);
        // The formatting calls read RunBuf and ClassBuf, so the record is loaded again by its id
        // rather than trusting what the write left there. A failed check returns from this helper
        // only, not from the test that called it.
        QVERIFY(LoadRun(id, false, true));
    }

    // Scoring mode and tenths are set for stage 1 only, the stage loadRun writes to. Returns the
    // new class id, or -1 if the record can't be appended.
    int addScoredClass(const QString &name, int mode, int tenths = 0)
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        ClassBuf.ScoringMode[1] = uint8_t(mode);
        ClassBuf.Tenths[1] = uint8_t(tenths);
        // The id is read from the buffer only after the append has succeeded.
        return AppendCurrentRecord(rkClass) ? GetBufferId(rkClass) : -1;
    }

private Q_SLOTS:
    void cleanup() { event.close(); }

    void resultTexts_data()
    {
        // The mode column has to be added first, because modeRow begins each row with the mode;
        // the values streamed after it must follow the order of the columns below.
        EventStore::addModeColumn();
        QTest::addColumn<int>("scoring");
        QTest::addColumn<int>("tenths");
        QTest::addColumn<double>("runTime");
        QTest::addColumn<int>("mistakes");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("noOrder");
        QTest::addColumn<bool>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        for (const auto &[name, mode] : EventStore::modes()) {
            // scoring, tenths, time, mistakes, points, not competing, total
            EventStore::modeRow(name, mode, "time")
                << 0 << 0 << 45.3012 << 0 << 0.0 << false << false << "     45.30"
                << "     45.30";
            // Without tenths the seconds are rounded, and the carry must reach the minutes: 45 min
            // 59.60 s becomes 46.00, not 45.60.
            EventStore::modeRow(name, mode, "seconds rounded up")
                << 0 << 0 << 45.5960 << 0 << 0.0 << false << false << "     46.00"
                << "     46.00";
            // A missing time is blank as text but still has a key, so such runs can be sorted.
            EventStore::modeRow(name, mode, "no time")
                << 0 << 0 << 32000.0 << 0 << 0.0 << false << false << "          "
                << "  32000.00";
            // The same 32000 taken as a total gets the key 32020, the one used for no total time
            // at all.
            EventStore::modeRow(name, mode, "no time of a total")
                << 0 << 0 << 32000.0 << 0 << 0.0 << false << true << "          "
                << "  32020.00";
            EventStore::modeRow(name, mode, "no total time")
                << 0 << 0 << 32020.0 << 0 << 0.0 << false << true << "          "
                << "  32020.00";
            // A penalty is added to real times only. With two mistakes the status must stay 31950,
            // since adding minutes would turn it into another code.
            EventStore::modeRow(name, mode, "wrong punch with penalty")
                << 1 << 0 << 31950.0 << 2 << 0.0 << false << false << " MisPunch "
                << "  31950.00";
            EventStore::modeRow(name, mode, "missing punch")
                << 0 << 0 << 31953.0 << 0 << 0.0 << false << false << " MisPunch "
                << "  31953.00";
            EventStore::modeRow(name, mode, "overtime")
                << 0 << 0 << 31958.0 << 0 << 0.0 << false << false << " OVERTIME "
                << "  31958.00";
            EventStore::modeRow(name, mode, "did not finish")
                << 0 << 0 << 31960.0 << 0 << 0.0 << false << false << " DNF      "
                << "  31960.00";
            // This text is 11 characters long, one more than the usual width of 10, and must come
            // through whole.
            EventStore::modeRow(name, mode, "withdrawn, not cut")
                << 0 << 0 << 31965.0 << 0 << 0.0 << false << false << " SPORTWITH."
                << "  31965.00";
            EventStore::modeRow(name, mode, "average")
                << 0 << 0 << 31970.0 << 0 << 0.0 << false << false << " AVERAGE  "
                << "  31970.00";
            // The digits after the point mean nothing for a status and are dropped from the key:
            // 31973.1234 gives 31973.00.
            EventStore::modeRow(name, mode, "disqualified, seconds ignored")
                << 0 << 0 << 31973.1234 << 0 << 0.0 << false << false << " DISQ     "
                << "  31973.00";
            EventStore::modeRow(name, mode, "status not competing")
                << 0 << 0 << 31980.0 << 0 << 0.0 << false << false << " nC       "
                << "  31980.00";
            EventStore::modeRow(name, mode, "total disqualified")
                << 0 << 0 << 32010.0 << 0 << 0.0 << false << true << " DISQ     "
                << "  32010.00";
            EventStore::modeRow(name, mode, "total incomplete")
                << 0 << 0 << 32015.0 << 0 << 0.0 << false << true << "          "
                << "  32015.00";
            // Scoring 1 adds ten minutes per mistake: 55.30 with 2 mistakes gives 75.30, in both
            // the text and the key.
            EventStore::modeRow(name, mode, "penalty")
                << 1 << 0 << 55.30 << 2 << 0.0 << false << false << " 75.30 2mp"
                << "     75.30";
            // The total flag selects TotalMistakes, which loadRun sets to 3, so 55.30 grows by 30
            // minutes to 85.30.
            EventStore::modeRow(name, mode, "penalty of the total")
                << 1 << 0 << 55.30 << 2 << 0.0 << false << true << " 85.30 3mp"
                << "     85.30";
            // Here the time stays as run and the mistakes stand before it in the text. The key is
            // the time raised by 3000, so it sorts behind a plain 55.30.
            EventStore::modeRow(name, mode, "mistakes")
                << 2 << 0 << 55.30 << 2 << 0.0 << false << false << " 2mp 55.30"
                << "   3055.30";
            EventStore::modeRow(name, mode, "score")
                << 3 << 0 << 45.30 << 0 << 12.0 << false << false << " 12  45.30"
                << "  2G6Y4KH6";
            // Fractions are cut, not rounded: 34.56 s shows as 34,5 with tenths. The whole seconds
            // of the rows without tenths are rounded instead.
            EventStore::modeRow(name, mode, "tenths")
                << 0 << 1 << 12.3456 << 0 << 0.0 << false << false << "   12.34,5"
                << "   12.34,5";
            EventStore::modeRow(name, mode, "hundredths")
                << 0 << 2 << 12.3456 << 0 << 0.0 << false << false << "  12.34,56"
                << "  12.34,56";
            // The key is left-aligned with two blanks behind it, unlike the right-aligned keys of
            // competing runs. This is what makes it sort last as text; trimming or padding it
            // would lose the order.
            EventStore::modeRow(name, mode, "time not competing")
                << 0 << 0 << 45.30 << 0 << 0.0 << true << false << "nC   45.30"
                << "31980.00  ";
            // "nC" goes in front and the status gives up its leading blank, so the text keeps its
            // width of 10.
            EventStore::modeRow(name, mode, "status not competing, one blank")
                << 0 << 0 << 31960.0 << 0 << 0.0 << true << false << "nCDNF     "
                << "31980.00  ";
            // With "nC" in front the text no longer fits into 10 characters, so "2mp" loses its
            // last letter.
            EventStore::modeRow(name, mode, "penalty not competing")
                << 1 << 0 << 55.30 << 2 << 0.0 << true << false << "nC75.30 2m"
                << "31980.00  ";
            // Without a time there is nothing to mark: the text stays blank and the key is that of
            // a missing time, not 31980.
            EventStore::modeRow(name, mode, "no time not competing")
                << 0 << 0 << 32000.0 << 0 << 0.0 << true << false << "          "
                << "  32000.00";
        }
    }
    void resultTexts()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, scoring);
        QFETCH(int, tenths);
        QFETCH(double, runTime);
        QFETCH(int, mistakes);
        QFETCH(double, points);
        QFETCH(bool, noOrder);
        QFETCH(bool, total);
        QFETCH(QString, text);
        QFETCH(QString, number);
        QVERIFY(event.open(mode, 3));
        EventStore::addClass(QStringLiteral("Other")); // the class read must be the run's
        const int cls = addScoredClass(QStringLiteral("C"), scoring, tenths);
        // For rows about the run itself the total is set to 12.0, so a result taken from TotalTime
        // by mistake would not match.
        loadRun(cls, runTime, mistakes, points, noOrder, total ? runTime : 12.0);
        QCOMPARE(ClassBuf.Header.Id, cls);

        QCOMPARE(ResultStatusText(RunBuf, ClassBuf, 1, total), text);
        QCOMPARE(ResultStatusNumber(RunBuf, ClassBuf, 1, total), number);
        // Both calls must leave this mode switched off, or later formatting would give keys where
        // texts are expected.
        QVERIFY(!NumericResultMode);
    }

    // Sorted as text, the keys put a run that is not competing after every time and status,
    // "no time" included.
    void notCompetingSortsLast()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        const int cls = addScoredClass(QStringLiteral("H21"), 0);
        QStringList keys;
        const QList<std::pair<double, bool>> runs {
            {40.00, true}, {32000.0, false}, {45.10, false}, {31960.0, false}};
        for (const auto &[time, noOrder] : runs) {
            loadRun(cls, time, 0, 0, noOrder, 12.0);
            keys.append(ResultStatusNumber(RunBuf, ClassBuf, 1, false));
        }
        // The sort compares characters, not numbers. A blank comes before a digit, so "  32000.00"
        // precedes "31980.00  " although its value is higher.
        keys.sort();
        QCOMPARE(keys,
            QStringList({QStringLiteral("     45.10"), QStringLiteral("  31960.00"),
                QStringLiteral("  32000.00"), QStringLiteral("31980.00  ")}));
    }

    // Tenths follow CurrentStage, not the stage passed in. Only stage 2 has them on: asking for
    // stage 2 while another stage is current gives whole seconds, and asking for stage 1 with
    // stage 2 current gives tenths. The buffers are filled directly, so no record is stored.
    void tenthsOfTheCurrentStage()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 3));
        InitClassBuffer();
        ClassBuf.Tenths[2] = 1;
        InitRunBuffer();
        RunBuf.RunTime = MinSecToPacked(12.3456);
        QCOMPARE(ResultStatusText(RunBuf, ClassBuf, 2, false), QStringLiteral("     12.35"));
        CurrentStage = 2;
        QCOMPARE(ResultStatusText(RunBuf, ClassBuf, 1, false), QStringLiteral("   12.34,5"));
    }

    void relayRunsSortByTheirFinishedLegs_data() { EventStore::modeRows(); }
    void relayRunsSortByTheirFinishedLegs()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        const int course = EventStore::addCourse(1, QStringLiteral("R"), 3);
        const int relay = EventStore::addClass(QStringLiteral("HR"), {course});
        const int team = EventStore::addTeam(1, relay, 5);
        QVERIFY(GetRecordById(rkTeam, team));
        // Two of the course's three legs are finished, which is what sets the offset in the key
        // below.
        TeamBuf.FinLeg = 2;
        WriteCurrentRecord(rkTeam);
        loadRun(relay, 30.0, 0, 0, false, 12.0, team, 2);
        // Working out the number of legs needs the course, yet the caller's CourseBuf must
        // survive. The marker name is checked again after the calls.
        CourseBuf.Name = QStringLiteral("kept");

        QCOMPARE(ResultStatusText(RunBuf, ClassBuf, 1, false), QStringLiteral("     30.00"));
        const QString number = ResultStatusNumber(RunBuf, ClassBuf, 1, false);
        QCOMPARE(number, QStringLiteral("   2030.00")); // one leg missing
        // The missing leg adds 2000 to the key, so 30.00 becomes 2030.00; StripTimeOffset gives
        // back the bare time.
        QCOMPARE(StripTimeOffset(number.toDouble()), 30.0);
        QCOMPARE(CourseBuf.Name, QStringLiteral("kept"));
        // Only the buffer changes, not the stored team, and the key follows it: with 3 of 3 legs
        // finished the offset is gone.
        TeamBuf.FinLeg = 3;
        QCOMPARE(ResultStatusNumber(RunBuf, ClassBuf, 1, false), QStringLiteral("     30.00"));
    }

    void totalTime_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QList<double>>("stages"); // per stage: time, status, NoRun, OtherClass
        QTest::addColumn<QList<int>>("counted"); // ValidStage per stage
        QTest::addColumn<int>("stageCount");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("mistakes");
        const QList<int> all = {1, 1, 1};
        for (const auto &[name, mode] : EventStore::modes()) {
            // Points of stage s are s, mistakes 10 x s.
            EventStore::modeRow(name, mode, "three times")
                << QList<double> {10.30, 20.45, 30.50} << all << 3 << 62.05 << 6.0 << 60;
            // The sum has to be made in time units, not decimals: 30.55 + 45.50 + 0.01 s is 76.06
            // s, which carries one minute and gives 31.1606.
            EventStore::modeRow(name, mode, "hundredths carry")
                << QList<double> {10.3055, 20.4550, 0.0001} << all << 3 << 31.1606 << 6.0 << 60;
            // The third stage lies beyond the two asked for, so its mispunch spoils neither the
            // time nor the points and mistakes.
            EventStore::modeRow(name, mode, "two stages asked")
                << QList<double> {10.30, 20.45, 31950.0} << all << 2 << 31.15 << 3.0 << 30;
            // A status decides the total but doesn't end the adding: points still reach 1 + 2 + 3
            // = 6 and mistakes 60.
            EventStore::modeRow(name, mode, "mispunch in between")
                << QList<double> {10.30, 31950.0, 30.50} << all << 3 << 32010.0 << 6.0 << 60;
            EventStore::modeRow(name, mode, "no run in between")
                << QList<double> {10.30, NoRun, 30.50} << all << 3 << 32015.0 << 4.0 << 40;
            // Unlike a stage with no run, a run without a time still brings its points and
            // mistakes; the total is incomplete either way.
            EventStore::modeRow(name, mode, "no time in between")
                << QList<double> {10.30, 32000.0, 30.50} << all << 3 << 32015.0 << 6.0 << 60;
            EventStore::modeRow(name, mode, "other class: no time, its mistakes count")
                << QList<double> {10.30, OtherClass, 30.50} << all << 3 << 32015.0 << 4.0 << 60;
            // The later time turns "no total" (32020) into "incomplete" (32015), since something
            // was run.
            EventStore::modeRow(name, mode, "first without a run, then a time")
                << QList<double> {NoRun, 20.45, 30.50} << all << 3 << 32015.0 << 5.0 << 50;
            // The outcome depends on what came before. After a first stage without a run, did not
            // finish and missing punch leave the total at 32020, while mispunch and disqualified
            // turn it into 32010.
            EventStore::modeRow(name, mode, "first without a run, then did not finish")
                << QList<double> {NoRun, 31960.0, NoRun} << all << 3 << 32020.0 << 2.0 << 20;
            EventStore::modeRow(name, mode, "first without a run, then mispunch")
                << QList<double> {NoRun, 31950.0, 20.0} << all << 3 << 32010.0 << 5.0 << 50;
            EventStore::modeRow(name, mode, "first without a run, then disqualified")
                << QList<double> {NoRun, 31973.0, NoRun} << all << 3 << 32010.0 << 2.0 << 20;
            EventStore::modeRow(name, mode, "first without a run, then missing punch")
                << QList<double> {NoRun, 31953.0, NoRun} << all << 3 << 32020.0 << 2.0 << 20;
            EventStore::modeRow(name, mode, "incomplete, then mispunch")
                << QList<double> {10.0, NoRun, 31950.0} << all << 3 << 32010.0 << 4.0 << 40;
            // Once the total is incomplete, did not finish leaves it at 32015, whereas the
            // mispunch in the row above still overrides it.
            EventStore::modeRow(name, mode, "incomplete, then did not finish")
                << QList<double> {10.0, NoRun, 31960.0} << all << 3 << 32015.0 << 4.0 << 40;
            // With no gap before it, did not finish gives 32010, and the missing run after it
            // doesn't change that.
            EventStore::modeRow(name, mode, "first did not finish")
                << QList<double> {31960.0, 10.0, NoRun} << all << 3 << 32010.0 << 3.0 << 30;
            EventStore::modeRow(name, mode, "not competing counts as a status")
                << QList<double> {10.0, 31980.0, 10.0} << all << 3 << 32010.0 << 6.0 << 60;
            EventStore::modeRow(name, mode, "a stage not counted") << QList<double> {10.30, 31950.0,
                30.50} << QList<int> {1, 0, 1} << 3 << 41.20 << 4.0 << 40;
            // A stage that isn't counted can't make the total incomplete, so the missing first run
            // is ignored: 20.45 + 30.50 = 51.35.
            EventStore::modeRow(name, mode, "first stage not counted")
                << QList<double> {NoRun, 20.45, 30.50} << QList<int> {0, 1, 1} << 3 << 51.35 << 5.0
                << 50;
            EventStore::modeRow(name, mode, "no stage counted")
                << QList<double> {10.0, 20.0, 30.0} << QList<int> {0, 0, 0} << 3 << 32020.0 << 0.0
                << 0;
        }
    }
    void totalTime()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QList<double>, stages);
        QFETCH(QList<int>, counted);
        QFETCH(int, stageCount);
        QFETCH(double, total);
        QFETCH(double, points);
        QFETCH(int, mistakes);
        QVERIFY(event.open(mode, 3));
        const int other = EventStore::addClass(QStringLiteral("Other"));
        const int cls = EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(GetRecordById(rkClass, cls));
        for (int s = 1; s <= 3; ++s)
            ClassBuf.ValidStage[s] = uint8_t(counted[s - 1]);
        WriteCurrentRecord(rkClass);
        // A copy is passed on, because ClassBuf is a shared buffer that later record calls may
        // refill.
        const TClassRecord classRecord = ClassBuf;
        const int person = EventStore::addPerson(QStringLiteral("Runner"));
        for (int s = 1; s <= 3; ++s) {
            const double c = stages[s - 1];
            // No record is written at all, which is a different case from a run stored with 32000.
            if (c == NoRun) continue;
            EventStore::addRun(s, 0, 0, person, c == OtherClass ? other : cls, [&](TRunRecord &r) {
                // The run in the other class gets a valid time of 5 minutes, so counting it by
                // mistake would give a time instead of 32015.
                r.RunTime = c == OtherClass ? MinSecToPacked(5.0) : MinSecToPacked(c);
                r.Points = float(s);
                r.Mistakes = int16_t(10 * s);
            });
        }
        // Starting at -1 shows that the call sets both results itself, even when no stage counts
        // and they must be 0.
        double p = -1;
        int m = -1;
        const TMinSec t = ComputeTotalTime(stageCount, person, classRecord, p, m);
        // Compared in packed form, so that tiny differences between doubles don't matter; the next
        // check then requires the returned value itself to be exact.
        QCOMPARE(MinSecToPacked(t), MinSecToPacked(total));
        QCOMPARE(t, PackedToMinSec(MinSecToPacked(t))); // exact in hundredths
        QCOMPARE(p, points);
        QCOMPARE(m, mistakes);
    }

    void teamTime_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QList<double>>("legs"); // running time per leg, NoRun for none
        QTest::addColumn<int>("legCount");
        QTest::addColumn<int>("combinedLegs");
        QTest::addColumn<double>("total");
        for (const auto &[name, mode] : EventStore::modes()) {
            // A leg count of 0 means the legs of the course, here three: 30:15 + 31:50 + 29:55.05
            // is 92:00.05.
            EventStore::modeRow(name, mode, "all legs of the course")
                << QList<double> {30.15, 31.50, 29.5505} << 0 << 0 << 92.0005;
            EventStore::modeRow(name, mode, "two legs asked")
                << QList<double> {30.15, 31.50, 29.55} << 2 << 0 << 62.05;
            // A leg without a run is left out of the sum, whereas a missing stage makes a person's
            // total incomplete.
            EventStore::modeRow(name, mode, "a leg without a run is skipped")
                << QList<double> {30.15, NoRun, 29.55} << 0 << 0 << 60.10;
            EventStore::modeRow(name, mode, "a status")
                << QList<double> {30.15, 31960.0, 29.55} << 0 << 0 << 32010.0;
            EventStore::modeRow(name, mode, "no time: incomplete")
                << QList<double> {30.15, 32000.0, NoRun} << 0 << 0 << 32015.0;
            // A status outranks a missing time in either order, as this row and the next one show.
            EventStore::modeRow(name, mode, "a status after no time")
                << QList<double> {30.15, 32000.0, 31973.0} << 0 << 0 << 32010.0;
            EventStore::modeRow(name, mode, "no time after a status")
                << QList<double> {31960.0, 32000.0, 29.55} << 0 << 0 << 32010.0;
            EventStore::modeRow(name, mode, "a status first")
                << QList<double> {31950.0, 20.0, 20.0} << 0 << 0 << 32010.0;
            EventStore::modeRow(name, mode, "no runs")
                << QList<double> {NoRun, NoRun, NoRun} << 0 << 0 << 32020.0;
            // With no leg count asked for, the class's combined legs set the limit, so only the
            // first two are added: 30.15 + 31.50 = 62.05.
            EventStore::modeRow(name, mode, "combined legs")
                << QList<double> {30.15, 31.50, 29.55} << 0 << 2 << 62.05;
        }
    }
    void teamTime()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QList<double>, legs);
        QFETCH(int, legCount);
        QFETCH(int, combinedLegs);
        QFETCH(double, total);
        QVERIFY(event.open(mode, 2));
        const int course = EventStore::addCourse(2, QStringLiteral("R"), 3);
        // The course is given for stage 2 only, the stage the team runs in; stage 1 has none.
        const int relay = EventStore::addClass(QStringLiteral("HR"), {0, course});
        QVERIFY(GetRecordById(rkClass, relay));
        ClassBuf.CombinedLegs[2] = uint8_t(combinedLegs);
        WriteCurrentRecord(rkClass);
        EventStore::addTeam(2, relay, 4);
        const int team = EventStore::addTeam(2, relay, 5);
        for (int leg = 1; leg <= 3; ++leg) {
            // The neighbouring team, reached as team - 1, gets one minute on each leg. If its runs
            // were mixed in, the totals would change.
            EventStore::addRun(2, team - 1, leg, 90 + leg, relay,
                [](TRunRecord &r) { r.RunTime = MinSecToPacked(1.0); });
            if (legs[leg - 1] == NoRun) continue;
            EventStore::addRun(2, team, leg, 10 + leg, relay,
                [&](TRunRecord &r) { r.RunTime = MinSecToPacked(legs[leg - 1]); });
        }
        QCOMPARE(MinSecToPacked(ComputeTeamTime(2, team, legCount)), MinSecToPacked(total));
    }

    void teamTimeWithoutTeamClassOrCourse_data() { EventStore::modeRows(); }
    void teamTimeWithoutTeamClassOrCourse()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        const int noCourse = EventStore::addClass(QStringLiteral("HR"));
        const int team = EventStore::addTeam(1, noCourse, 1);
        // Class 9 was never added, so this team points to a class that doesn't exist; team 77
        // below doesn't exist either.
        const int orphan = EventStore::addTeam(1, 9, 2);
        EventStore::addRun(
            1, team, 1, 5, noCourse, [](TRunRecord &r) { r.RunTime = MinSecToPacked(20.0); });
        // The team has a run of 20 minutes and one leg is asked for, yet without a course the
        // answer is "no time", not the sum.
        QCOMPARE(ComputeTeamTime(1, team, 1), 32000.0);
        QCOMPARE(ComputeTeamTime(1, orphan, 1), 32000.0);
        QCOMPARE(ComputeTeamTime(1, 77, 1), 32000.0);
        QVERIFY(GetRecordById(rkClass, noCourse));
        // Combined legs supply the number of legs themselves, so the time is found even though the
        // class has no course.
        ClassBuf.CombinedLegs[1] = 1;
        WriteCurrentRecord(rkClass);
        QCOMPARE(ComputeTeamTime(1, team, 0), 20.0);
    }
};

QTEST_GUILESS_MAIN(TestResultStatus)
#include "tst_resultstatus.moc"
