/*
 * Builds small events, runs the ranking calculations on them and compares the stored places,
 * totals and points with values worked out by hand. A test opens the EventStore, sets
 * CurrentStage, adds classes and runs, calls a calculation such as CalculateStageTotals and reads
 * the records back. Reads go through shared buffers (RunBuf, ClassBuf, SplitBuf, TeamBuf), so a
 * second read of the same kind replaces the first, and helpers that return a run hand back a copy.
 * Some tests also produce lists, exports or web pages, and check that these show the same places
 * as the stored runs.
 */
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TableBatch.h"
#include "data/TeamRecords.h"
#include "data/Times.h"
#include "reports/ClassLists.h"
#include "reports/ExportRuns.h"
#include "reports/HtmlResults.h"
#include "reports/IofResults.h"
#include "reports/PlaceCalc.h"
#include "reports/RankingExports.h"
#include "reports/ReportSink.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Times in the tests are written as minutes.seconds, so 25.10 means 25:10 and not 25.1 minutes. A
// zero becomes NoTime, which lets a row write 0 for a runner without a result.
TPackedTime t(double minSec)
{
    return minSec == 0 ? NoTime : MinSecToPacked(minSec);
}

// An aggregate, so a row may leave out the last two values: {30.00, 24.00} means no points and no
// mistakes.
struct RunTimes
{
    double stage1; // 0: no time
    double stage2;
    // Points and mistakes go to the stage 1 run only; stage 2 gets zeros, so a total over both
    // stages equals the value given here.
    float points1 = 0;
    int16_t mistakes1 = 0;
};

// A competitor of the class with runs in stages 1 and 2; the id of the stage-2 run.
int32_t addRunner(int classId, const RunTimes &times, bool noOrder = false)
{
    const int32_t person = EventStore::addPerson(QStringLiteral("R"));
    // Overwritten in each pass, so the id returned belongs to stage 2. The stage 1 run is reached
    // through the competitor, as stageRunOf does.
    int32_t last = 0;
    for (int stage = 1; stage <= 2; ++stage) {
        last = EventStore::addRun(stage, 0, 0, person, classId, [&](TRunRecord &run) {
            run.Run = true;
            run.StartTime = t(10);
            run.RunTime = t(stage == 1 ? times.stage1 : times.stage2);
            run.Points = stage == 1 ? times.points1 : 0;
            run.Mistakes = stage == 1 ? times.mistakes1 : 0;
            // 77 is a marker that none of the small classes here can reach by ranking. A test that
            // still finds it knows that the calculation left the field alone.
            run.Place = 77;
            run.TotalPlace = 77;
            run.NoOrder = noOrder;
        });
    }
    return last;
}

// What a report window would show.
class RecordingWindow : public TReportWindowUi
{
public:
    // Holds the lines of the latest report only, since each ShowReport replaces them. Read them
    // before the next report is made.
    TReportLines lines;
    void ShowReport(const TReportLines &shown, const QString &, const QString &, bool) override
    {
        lines = shown;
    }
};

// Returns a copy, so the result stays valid when a later read refills RunBuf. RunBuf itself is
// left holding this run.
TRunRecord runOf(int32_t id)
{
    ReadRecordById(rkRun, id);
    return RunBuf;
}

// Finds the run of the same competitor in another stage: the id leads to the stage 2 run, and its
// Id_Comp leads to the run wanted.
TRunRecord stageRunOf(int32_t stage2RunId, int stage)
{
    const TRunRecord run = runOf(stage2RunId);
    ReadDataBackCasEtaZav(stage, run.Id_Comp);
    return RunBuf;
}

// The rows of a class's page of the web results: each as its place and its result.
QStringList webPlaces(const QString &folder, const char *page)
{
    // The first group is the place, which may be empty, and the greedy middle part runs on to the
    // last cell, which is the result. The dot does not match a line break, so that middle part
    // cannot run from one line of the page into the next.
    static const QRegularExpression row(
        QStringLiteral("<TR[^>]*><TD> *(\\d*) </TD>.*<TD>([^<]*)</TD></TR>"));
    QStringList shown;
    // Latin-1 turns each byte into one character, so the digits and tags matched here survive
    // whatever the other letters are.
    const QString text
        = QString::fromLatin1(ReadFileBytes(folder + QLatin1Char('/') + QLatin1String(page)));
    for (const auto &m : row.globalMatch(text))
        shown << m.captured(1) + QLatin1Char(' ') + m.captured(2).trimmed();
    return shown;
}

} // namespace

// One EventStore serves the whole class. Qt Test calls init and cleanup around each data row, so a
// row starts with a closed store and opens it in the mode it needs.
class TestPlaceCalc : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Some tests compare texts such as the leg question and the "nC" of the class list, so the
    // language is fixed before each row.
    void init() { LanguageIndex = 2; }
    // A failed check only returns from the test function, so the store is closed here and not at
    // the end of each test.
    void cleanup() { event.close(); }

    // Ties share a place and the next time takes its position; statuses and missing times get
    // no place; every class starts from 1; the totals are stored and ranked.
    void stagesRankedWithTotals_data() { EventStore::modeRows(); }
    void stagesRankedWithTotals()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        CurrentStage = 2;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
        // Stage 2 times 24:00, 25:10, 25:10, 26:00; stage 1 decides the totals.
        const int32_t a = addRunner(h21, {30.00, 25.10, 4, 1});
        const int32_t b = addRunner(h21, {30.00, 24.00});
        const int32_t c = addRunner(h21, {29.00, 26.00, 2, 2});
        const int32_t d = addRunner(h21, {31.00, 25.10});
        // The status is stored in place of a time. Stage 1 is a good 35:00, so what happens to
        // place and total comes from stage 2 alone.
        const int32_t dsq = addRunner(h21, {35.00, double(rsDisqualified)});
        const int32_t none = addRunner(h21, {36.00, 0});
        // D21's winner has H21's last time: still place 1.
        const int32_t w = addRunner(d21, {30.00, 26.00});

        // The last argument is 0 for runners on their own. The relay test passes 1 there and is
        // then asked for a leg.
        CalculateStageTotals(1, 2, 0);

        // a and d share 2 with 25:10, so c with 26:00 takes 4 and place 3 stays empty. w has the
        // same 26:00 as c but leads D21.
        const QList<QPair<int32_t, int32_t>> places
            = {{b, 1}, {a, 2}, {d, 2}, {c, 4}, {dsq, NoPlace}, {none, NoPlace}, {w, 1}};
        for (const auto &[run, place] : places)
            QCOMPARE(runOf(run).Place, place);
        // Totals 54:00, 55:10, 55:00, 56:10: b, c, a, d.
        QCOMPARE(runOf(b).TotalTime, t(54.00));
        // 30:00 and 25:10 add up to 55:10. c has 29:00 and 26:00, together 55:00, and so passes a
        // in the total although it is behind a in stage 2.
        QCOMPARE(runOf(a).TotalTime, t(55.10));
        QCOMPARE(runOf(a).TotalPoints, 4.0f);
        QCOMPARE(runOf(c).TotalMistakes, int16_t(2));
        QCOMPARE(runOf(b).TotalPlace, 1);
        QCOMPARE(runOf(c).TotalPlace, 2);
        QCOMPARE(runOf(a).TotalPlace, 3);
        QCOMPARE(runOf(d).TotalPlace, 4);
        // One disqualified stage spoils the total: its minutes then hold a status code for totals
        // instead of a sum, and the run gets no total place.
        QCOMPARE(runOf(dsq).TotalTime.Minutes, int16_t(rsTotalDisqualified));
        QCOMPARE(runOf(dsq).TotalPlace, NoPlace);
        QCOMPARE(runOf(none).TotalPlace, NoPlace);
        QCOMPARE(runOf(w).TotalPlace, 1);
        // Stage 1 is ranked too: 29:00 before the three 30:00.
        QCOMPARE(stageRunOf(c, 1).Place, 1);
        QCOMPARE(stageRunOf(a, 1).Place, 2);
        QCOMPARE(stageRunOf(b, 1).Place, 2);
        // a and b share 2 with 30:00, so d with 31:00 takes 4.
        QCOMPARE(stageRunOf(d, 1).Place, 4);
    }

    // The first stage has no total to rank: its TotalPlace stays as it was.
    void firstStageKeepsTotalPlace()
    {
        QVERIFY(event.open(StoreMode::Tables, 2));
        CurrentStage = 1;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t a = addRunner(h21, {30.00, 25.10, 3, 1});
        // The second stage is 0 here, so only stage 1 is calculated. The competitor's stage 2 run
        // is there to show that it stays untouched.
        CalculateStageTotals(1, 0, 0);
        const TRunRecord run = stageRunOf(a, 1);
        QCOMPARE(run.Place, 1);
        // The totals are still filled in and equal the stage's own time, points and mistakes; only
        // the ranking by total is left out.
        QCOMPARE(run.TotalTime, t(30.00));
        QCOMPARE(run.TotalPoints, 3.0f);
        QCOMPARE(run.TotalMistakes, int16_t(1));
        QCOMPARE(run.TotalPlace, 77);
        // addRunner returned the stage 2 id, so this is the other stage's run, and it keeps its
        // 77.
        QCOMPARE(runOf(a).Place, 77);
    }

    // Both passes over the splits: a run without a result and a split without a time get no
    // place and do not count for the others.
    void splitPlaces_data() { EventStore::modeRows(); }
    void splitPlaces()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        CurrentStage = 1;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
        const int32_t a = addRunner(h21, {40.00, 0});
        const int32_t b = addRunner(h21, {41.00, 0});
        const int32_t c = addRunner(h21, {42.00, 0});
        // Has no result, but gets the fastest splits below. If it were counted, a and b would fall
        // from place 1.
        const int32_t open = addRunner(h21, {0, 0});
        const int32_t w = addRunner(d21, {50.00, 0});
        // Splits are stored under the id of a run, and addRunner gives the stage 2 id, so this
        // goes through the competitor to the stage 1 run.
        const auto stage1 = [](int32_t run) {
            ReadDataBackCasEtaZav(1, runOf(run).Id_Comp);
            return RunBuf.Header.Id;
        };
        // Control 1: a 5:00/5:00, b 5:00/5:00, c no time/6:00, open 1:00/1:00.
        QVERIFY(StoreSplit(1, stage1(a), 1, 5.00, 5.00));
        QVERIFY(StoreSplit(1, stage1(b), 1, 5.00, 5.00));
        // The last two values are the time at the control and the time of the part leading to it.
        // c has only the part time, so the two rankings must treat this split differently. NoTime
        // is converted because the function takes minutes.seconds.
        QVERIFY(StoreSplit(1, stage1(c), 1, PackedToMinSec(NoTime), 6.00));
        QVERIFY(StoreSplit(1, stage1(open), 1, 1.00, 1.00));
        QVERIFY(StoreSplit(1, stage1(w), 1, 9.00, 9.00));
        // Control 2: a 12:00/7:00, b 11:00/6:00.
        QVERIFY(StoreSplit(1, stage1(a), 2, 12.00, 7.00));
        QVERIFY(StoreSplit(1, stage1(b), 2, 11.00, 6.00));

        CalculateSplitPlaces();

        // FindSplit leaves the split in SplitBuf. "missing" keeps a split that was not found apart
        // from one that is there without a place.
        const auto places = [&](int32_t run, int position) {
            if (!FindSplit(1, stage1(run), position)) return QStringLiteral("missing");
            return QStringLiteral("%1/%2").arg(SplitBuf.PlaceOnCont).arg(SplitBuf.PlaceInPart);
        };
        QCOMPARE(places(a, 1), QStringLiteral("1/1"));
        QCOMPARE(places(b, 1), QStringLiteral("1/1"));
        // 32000 means no place. c is unplaced at the control, but its 6:00 for the part comes
        // third behind the two 5:00, while the faster open runner is not counted.
        QCOMPARE(places(c, 1), QStringLiteral("32000/3"));
        QCOMPARE(places(open, 1), QStringLiteral("32000/32000"));
        QCOMPARE(places(w, 1), QStringLiteral("1/1"));
        // b leads in both rankings here, with 11:00 against 12:00 and 6:00 against 7:00. The
        // shared first place at control 1 has no effect on control 2.
        QCOMPARE(places(a, 2), QStringLiteral("2/2"));
        QCOMPARE(places(b, 2), QStringLiteral("1/1"));
    }

    // Relay legs: each leg's runners by leg time, the team's total after the leg, and the last
    // leg ranked whose runner started into the team.
    void relayPlaces_data() { EventStore::modeRows(); }
    void relayPlaces()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        CurrentStage = 1;
        const int32_t cls = EventStore::addClass(QStringLiteral("Relay"));
        // Loads the class into ClassBuf. WriteRecord stores the buffer, so the record has to be
        // read before one field of it is changed.
        QVERIFY(GetRecordById(rkClass, cls));
        ClassBuf.CombinedLegs[1] = 3;
        WriteRecord(rkClass);
        // Leg times per team; team 2 has no start on leg 3.
        const double legs[3][3] = {{20.00, 22.00, 21.00}, {21.00, 20.00, 0}, {19.00, 25.00, 23.00}};
        // Legs count from 1 and the arrays from 0, so runs[1][2] is leg 3 of the second team.
        int32_t teams[3];
        int32_t runs[3][3];
        for (int k = 0; k < 3; ++k) {
            teams[k] = EventStore::addTeam(1, cls, k + 1, k + 1);
            for (int leg = 1; leg <= 3; ++leg) {
                const int32_t person = EventStore::addPerson(QStringLiteral("L"));
                const double time = legs[k][leg - 1];
                runs[k][leg - 1]
                    = EventStore::addRun(1, teams[k], leg, person, cls, [&](TRunRecord &run) {
                          // A zero leg time also clears the start time. That start decides whether
                          // the leg counts for the team's FinLeg.
                          run.StartTime = time == 0 ? NoTime : t(10);
                          run.RunTime = t(time);
                      });
            }
        }
        // Cancelling the question ranks nothing.
        const TRunRecord before = runOf(runs[0][0]);
        ScriptedDialogs dialogs;
        // A null string stands for a cancelled input box, unlike the "3" used below.
        dialogs.inputs = {QString()};
        CalculateStageTotals(0, 0, 1);
        // Comparing the whole list also shows that the question came exactly once.
        QCOMPARE(dialogs.queries, QStringList({QStringLiteral("Till leg||1")}));
        QCOMPARE(runOf(runs[0][0]).Place, before.Place);
        QCOMPARE(runOf(runs[0][0]).TotalTime, before.TotalTime);

        dialogs.inputs = {QStringLiteral("3")};
        CalculateStageTotals(0, 0, 1);
        // Leg 1: 19, 20, 21; leg 2: 20, 22, 25; leg 3: 21, 23, none.
        QCOMPARE(runOf(runs[2][0]).Place, 1);
        // The leg's places compare runners across teams: 19:00 of the third team, then 20:00 of
        // the first.
        QCOMPARE(runOf(runs[0][0]).Place, 2);
        QCOMPARE(runOf(runs[1][1]).Place, 1);
        QCOMPARE(runOf(runs[1][2]).Place, NoPlace);
        // After leg 2: 42, 41, 44; after leg 3: 63, none, 67.
        QCOMPARE(runOf(runs[1][1]).TotalTime, t(41.00));
        QCOMPARE(runOf(runs[1][1]).TotalPlace, 1);
        QCOMPARE(runOf(runs[0][1]).TotalPlace, 2);
        QCOMPARE(runOf(runs[2][1]).TotalPlace, 3);
        // 20:00, 22:00 and 21:00 make 63:00. The third team has 67:00 and takes place 2, because
        // the incomplete team holds no place between them.
        QCOMPARE(runOf(runs[0][2]).TotalTime, t(63.00));
        QCOMPARE(runOf(runs[0][2]).TotalPlace, 1);
        QCOMPARE(runOf(runs[2][2]).TotalPlace, 2);
        QCOMPARE(runOf(runs[1][2]).TotalPlace, NoPlace);
        // The runner still out leaves the team incomplete, not disqualified.
        QCOMPARE(runOf(runs[1][2]).TotalTime.Minutes, int16_t(rsTotalIncomplete));
        QCOMPARE(runOf(runs[0][2]).TotalPoints, 0.0f);
        // ReadRecordById fills TeamBuf, so the field is read at once and returned as a plain int,
        // which QCOMPARE can compare with a literal.
        const auto finLeg = [](int32_t team) {
            ReadRecordById(rkTeam, team);
            return int(TeamBuf.FinLeg);
        };
        QCOMPARE(finLeg(teams[0]), 3);
        QCOMPARE(finLeg(teams[1]), 2);
        QCOMPARE(finLeg(teams[2]), 3);

        // Read out, the last runner places the team: 65 between 63 and 67.
        QVERIFY(GetRecordById(rkRun, runs[1][2]));
        RunBuf.StartTime = t(10);
        RunBuf.RunTime = t(24.00);
        WriteRecord(rkRun);
        // Each relay calculation asks for the leg again, so it needs an answer of its own.
        dialogs.inputs = {QStringLiteral("3")};
        CalculateStageTotals(0, 0, 1);
        // The 41:00 after leg 2 plus 24:00. The team moves in between, and the third team drops
        // from place 2 to 3.
        QCOMPARE(runOf(runs[1][2]).TotalTime, t(65.00));
        QCOMPARE(runOf(runs[0][2]).TotalPlace, 1);
        QCOMPARE(runOf(runs[1][2]).TotalPlace, 2);
        QCOMPARE(runOf(runs[2][2]).TotalPlace, 3);
        QCOMPARE(finLeg(teams[1]), 3);
    }

    // Every place tie follows the value the class is ordered by: points before time in a score
    // class, time with penalty in a penalty class; a run that is not competing takes no place
    // and leaves the others' places, split places included, as they were without him. The
    // stored places, the exports and the printed list agree.
    void placesFollowTheClassOrder_data() { EventStore::modeRows(); }
    void placesFollowTheClassOrder()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        CurrentStage = 2;
        EventSettingsBuf.EventName = QStringLiteral("Cup");
        // Sets the same scoring for both stages, whose arrays are indexed from 1. The penalty is
        // stored for the three classes alike, so only the scoring mode makes them rank
        // differently.
        const auto addClass = [](const char *name, TScoringMode scoring) {
            const int32_t id = EventStore::addClass(QString::fromLatin1(name));
            GetRecordById(rkClass, id);
            ClassBuf.ScoringMode[1] = ClassBuf.ScoringMode[2] = scoring;
            ClassBuf.Penalty = 5;
            ClassBuf.ValidStage[1] = ClassBuf.ValidStage[2] = 1;
            WriteRecord(rkClass);
            return id;
        };
        const int32_t score = addClass("S", smScore);
        const int32_t penalty = addClass("P", smPenalty);
        const int32_t timed = addClass("T", smRunTime);
        // Stage 1 is 10:00 clean for everybody; stage 2 decides.
        const auto runner
            = [](int32_t cls, double time, float points, int mistakes, bool noOrder = false) {
                  const int32_t person = EventStore::addPerson(QStringLiteral("R"));
                  // Ends as the stage 2 id, as in addRunner. Points, mistakes and time differ only
                  // in that stage.
                  int32_t last = 0;
                  for (int stage = 1; stage <= 2; ++stage) {
                      last = EventStore::addRun(stage, 0, 0, person, cls, [&](TRunRecord &run) {
                          run.Run = true;
                          run.StartTime = t(10);
                          run.RunTime = t(stage == 1 ? 10.00 : time);
                          run.Points = stage == 1 ? 0 : points;
                          run.Mistakes = int16_t(stage == 1 ? 0 : mistakes);
                          run.NoOrder = noOrder;
                      });
                  }
                  return last;
              };
        // In S, 20 points in 40:00 come last although that is the fastest time. In P, 45:00 with
        // one mistake costs 5 minutes more and ties with the clean 50:00 for place 1, so 51:00
        // takes 3. In T the two 51:00 share 2 and 52:00 takes 4.
        const QList<int32_t> runs = {runner(score, 59.00, 30, 0), runner(score, 59.00, 25, 0),
            runner(score, 40.00, 20, 0), runner(penalty, 50.00, 0, 0), runner(penalty, 45.00, 0, 1),
            runner(penalty, 51.00, 0, 0), runner(timed, 50.45, 0, 0), runner(timed, 51.00, 0, 0),
            runner(timed, 51.00, 0, 0), runner(timed, 52.00, 0, 0)};
        // At 49:30 this is the fastest run of the time class. Counted by mistake, it would push
        // the other four down by one.
        const int32_t nc = runner(timed, 49.30, 0, 0, true);
        const QList<int32_t> expected = {1, 2, 3, 1, 1, 3, 1, 2, 2, 4};
        // Control 1 of the time class: the runner not competing is fastest.
        const QList<double> control1 = {5.00, 5.10, 5.10, 5.20};
        for (int i = 0; i < 4; ++i)
            QVERIFY(StoreSplit(2, runs[6 + i], 1, control1[i], control1[i]));
        QVERIFY(StoreSplit(2, nc, 1, 4.00, 4.00));

        CalculateStageTotals(1, 2, 0);
        CalculateSplitPlaces();

        // One list serves both places: stage 1 gives each runner the same 10:00 with no points or
        // mistakes, so the totals fall in the same order as stage 2.
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runOf(runs[i]).Place, expected[i]);
            QCOMPARE(runOf(runs[i]).TotalPlace, expected[i]);
        }
        QCOMPARE(runOf(nc).Place, NoPlace);
        QCOMPARE(runOf(nc).TotalPlace, NoPlace);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(FindSplit(2, runs[6 + i], 1));
            // 5:00, 5:10, 5:10 and 5:20 rank 1, 2, 2, 4, the same as the runs themselves, so the
            // last four expected values are used again.
            QCOMPARE(SplitBuf.PlaceOnCont, expected[6 + i]);
        }
        QVERIFY(FindSplit(2, nc, 1));
        QCOMPARE(SplitBuf.PlaceOnCont, NoPlace);
        QCOMPARE(SplitBuf.PlaceInPart, NoPlace);

        const QStringList classes {QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("T")};
        QStringList walked;
        WalkExportRuns(classes, QString(), [&](const TExportRun &e) { walked << e.PlaceText; });
        // The classes come in the order asked for. The runner not competing is still walked, last
        // in the class and with an empty place text.
        QCOMPARE(walked, QStringList({"1", "2", "3", "1", "1", "3", "1", "2", "2", "4", ""}));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("iof.xml"));
        SetReportFileName(file);
        {
            ScriptedDialogs dialogs;
            // One answer for each question the export asks. The block ends the scripted dialogs as
            // soon as the file is written.
            dialogs.answers = {mrNo, mrNo};
            ExportResultsIofXml(rmTextFile, classes);
        }
        QStringList positions;
        // Matches only positions with digits, so the runner not competing adds nothing and ten
        // values are expected instead of eleven.
        static const QRegularExpression position(
            QStringLiteral("<ResultPosition>(\\d+)</ResultPosition>"));
        for (const auto &m : position.globalMatch(QString::fromLatin1(ReadFileBytes(file))))
            positions << m.captured(1);
        QCOMPARE(positions, QStringList({"1", "2", "3", "1", "1", "3", "1", "2", "2", "4"}));

        RecordingWindow window;
        SetReportWindowUi(&window);
        ExportResultsWre(rmScreen, classes);
        QStringList wre;
        // Only runner rows are longer than 60 characters, which sorts out the headings. The place
        // stands in the three columns from index 12 and is blank for the runner not competing.
        for (const QString &line : std::as_const(window.lines))
            if (line.size() > 60) wre << line.mid(12, 3).trimmed();
        QCOMPARE(wre, QStringList({"1", "2", "3", "1", "1", "3", "1", "2", "2", "4", ""}));

        QVERIFY(WriteClassLists(rmScreen, 0, 1, classes, false));
        QStringList listed;
        QString ncLine;
        for (const QString &line : std::as_const(window.lines)) {
            // Skips styled headings, page breaks, dash lines and blank lines. What is left are the
            // runner rows, whose first three columns hold the place.
            if (line.startsWith(QLatin1Char('<')) || line.startsWith(QLatin1Char('-'))
                || line.trimmed().isEmpty())
                continue;
            listed << line.left(3).trimmed();
            if (line.startsWith(QStringLiteral(" nC"))) ncLine = line;
        }
        QCOMPARE(listed, QStringList({"1", "2", "3", "1", "1", "3", "1", "2", "2", "4", "nC"}));
        // No time behind the winner for the runner not competing.
        QVERIFY(!ncLine.isEmpty());
        QVERIFY2(!ncLine.contains(QLatin1Char('+')), qPrintable(ncLine));
        // The window is a local variable, so the report code must let go of its pointer before the
        // test returns.
        SetReportWindowUi(nullptr);
        ResetReportSink();

        // The web pages rank by the class's result too: points first, penalties tie.
        const QString web = dir.filePath(QStringLiteral("web"));
        QVERIFY(WriteHtmlResults(1, 1, web, true, false));
        QCOMPARE(
            webPlaces(web, "S.htm"), QStringList({"1 30  59.00", "2 25  59.00", "3 20  40.00"}));
        // The page shows the time with the penalty added: 45:00 and one mistake appear as 50.00
        // 1mp, next to the clean 50.00 0mp.
        QCOMPARE(
            webPlaces(web, "P.htm"), QStringList({"1 50.00 0mp", "1 50.00 1mp", "3 51.00 0mp"}));

        // The points by place: the second of the score class is second, not a winner.
        CalculatePoints(100, 0, 0, 0);
        QCOMPARE(runOf(runs[0]).Points, 100.0f);
        QCOMPARE(runOf(runs[1]).Points, 99.0f);
        QCOMPARE(runOf(nc).Points, 0.0f);
    }

    // A score class ranks by points, then by time, for any number of points: the stored places,
    // the class list and the web page agree.
    void scoreClassRanksByPointsThenTime_data() { EventStore::modeRows(); }
    void scoreClassRanksByPointsThenTime()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        CurrentStage = 1;
        const int32_t cls = EventStore::addClass(QStringLiteral("ROGAINE"));
        GetRecordById(rkClass, cls);
        ClassBuf.ScoringMode[1] = smScore;
        ClassBuf.ValidStage[1] = 1;
        WriteRecord(rkClass);
        struct Score
        {
            float points;
            double time;
            int32_t place;
        };
        // More points always win, however much slower; equal points and time tie, at the top
        // as further down.
        const QList<Score> scores {{1001, 60.00, 6}, {1000, 59.00, 7}, {900, 50.00, 8},
            {1100, 59.00, 4}, {1200, 59.00, 3}, {1300, 70.00, 1}, {1100, 59.00, 4}, {10, 100.00, 9},
            {9, 50.00, 10}, {1300, 70.00, 1}};
        QList<int32_t> runs;
        for (const Score &s : scores) {
            const int32_t person = EventStore::addPerson(QStringLiteral("R"));
            runs << EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
                run.Run = true;
                run.StartTime = t(10);
                run.RunTime = t(s.time);
                run.Points = s.points;
            });
        }
        CalculateStageTotals(1, 1, 0);
        for (int i = 0; i < scores.size(); ++i)
            QCOMPARE(runOf(runs[i]).Place, scores[i].place);

        RecordingWindow window;
        SetReportWindowUi(&window);
        QVERIFY(WriteClassLists(rmScreen, 0, 1, {QStringLiteral("ROGAINE")}, false));
        SetReportWindowUi(nullptr);
        ResetReportSink();
        QStringList listed;
        for (const QString &line : std::as_const(window.lines)) {
            if (line.startsWith(QLatin1Char('<')) || line.startsWith(QLatin1Char('-'))
                || line.trimmed().isEmpty())
                continue;
            // Takes the place from the first three columns and the points as the second word from
            // the end, just before the time. Skipping empty parts makes the padding between them
            // irrelevant.
            listed << line.left(3).trimmed() + QLatin1Char(' ')
                    + line.mid(3).section(QLatin1Char(' '), -2, -2, QString::SectionSkipEmpty);
        }
        QCOMPARE(listed,
            QStringList({"1 1300", "1 1300", "3 1200", "4 1100", "4 1100", "6 1001", "7 1000",
                "8 900", "9 10", "10 9"}));

        QTemporaryDir dir;
        const QString web = dir.filePath(QStringLiteral("web"));
        QVERIFY(WriteHtmlResults(1, 1, web, true, false));
        // The time is padded on the left, so 100.00 has one blank before it and the shorter times
        // have two.
        QCOMPARE(webPlaces(web, "ROGAINE.htm"),
            QStringList({"1 1300  70.00", "1 1300  70.00", "3 1200  59.00", "4 1100  59.00",
                "4 1100  59.00", "6 1001  60.00", "7 1000  59.00", "8 900  50.00", "9 10 100.00",
                "10 9  50.00"}));
    }

    // Points added over the stages pass 1000 sooner than one stage does: three stages of 400
    // still rank the total by points, then by time, in the stored places and the total list.
    void scoreTotalsRankByPointsThenTime_data() { EventStore::modeRows(); }
    void scoreTotalsRankByPointsThenTime()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 3));
        CurrentStage = 3;
        const int32_t cls = EventStore::addClass(QStringLiteral("ROGAINE"));
        GetRecordById(rkClass, cls);
        for (int stage = 1; stage <= 3; ++stage) {
            ClassBuf.ScoringMode[stage] = smScore;
            ClassBuf.ValidStage[stage] = 1;
        }
        WriteRecord(rkClass);
        struct Score
        {
            float points; // in each stage
            double time; // in each stage
            int32_t totalPlace;
        };
        // Totals 1200 in 60:00, 1200 in 61:30, 1050 in 45:00 and 900 in 30:00.
        const QList<Score> scores {
            {350, 15.00, 3}, {400, 20.30, 2}, {300, 10.00, 4}, {400, 20.00, 1}};
        QList<int32_t> persons;
        // The totals are read from the runs of the last stage, so only those ids are kept.
        QList<int32_t> lastRuns;
        for (const Score &s : scores) {
            const int32_t person = EventStore::addPerson(QStringLiteral("R"));
            persons << person;
            for (int stage = 1; stage <= 3; ++stage) {
                const int32_t run
                    = EventStore::addRun(stage, 0, 0, person, cls, [&](TRunRecord &r) {
                          r.Run = true;
                          r.StartTime = t(10);
                          r.RunTime = t(s.time);
                          r.Points = s.points;
                      });
                if (stage == 3) lastRuns << run;
            }
        }
        CalculateStageTotals(1, 3, 0);
        for (int i = 0; i < scores.size(); ++i) {
            QCOMPARE(runOf(lastRuns[i]).TotalPoints, 3 * scores[i].points);
            // Two runners have 1200 points; 60:00 beats 61:30, which is three times 20:30. The
            // 1050 points follow although their 45:00 is faster than both.
            QCOMPARE(runOf(lastRuns[i]).TotalPlace, scores[i].totalPlace);
        }

        RecordingWindow window;
        SetReportWindowUi(&window);
        // The second argument is 1 for the list of totals; the stage lists in the tests above pass
        // 0.
        QVERIFY(WriteClassLists(rmScreen, 1, 1, {QStringLiteral("ROGAINE")}, false));
        SetReportWindowUi(nullptr);
        ResetReportSink();
        // Each row, in its place, ends with the total points and time of its runner.
        QStringList rows;
        // Only runner rows start with blanks and a number followed by a blank, so headings and
        // dash lines drop out.
        static const QRegularExpression row(QStringLiteral("^ *\\d+ "));
        for (const QString &line : std::as_const(window.lines))
            if (row.match(line).hasMatch()) rows << line;
        const QStringList totals {"1200  60.00", "1200  61.30", "1050  45.00", "900  30.00"};
        QCOMPARE(rows.size(), totals.size());
        for (int i = 0; i < rows.size(); ++i) {
            QVERIFY2(rows[i].startsWith(QStringLiteral("  %1 ").arg(i + 1)), qPrintable(rows[i]));
            // The total stands in front of the last slash of the row, so the part before that
            // slash must end with the points and time.
            QVERIFY2(
                rows[i].section(QLatin1Char('/'), -2, -2).endsWith(totals[i]), qPrintable(rows[i]));
        }
    }

    // Class ids of any size are ranked: the id has room in the sort lines and reads back whole.
    void largeClassIdsRanked_data() { EventStore::modeRows(); }
    void largeClassIdsRanked()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        CurrentStage = 1;
        QList<int32_t> ids;
        {
            // Covers only the block that adds the classes, so the batch is over before the runs
            // are added.
            TTableBatch batch({rkClass});
            for (int i = 1; i <= 1001; ++i) {
                const int32_t id = EventStore::addClass(QStringLiteral("C%1").arg(i));
                // Keeps just the ids around the step from three digits to four, where a field that
                // is too narrow would cut them off.
                if (id >= 999) ids << id;
            }
        }
        QCOMPARE(ids, QList<int32_t>({999, 1000, 1001}));
        QList<int32_t> runs;
        for (const int32_t cls : ids) {
            // The slower runner is added first, so the right places are the reverse of the order
            // of entry. Even indexes therefore expect place 2 and odd ones place 1.
            for (const double time : {31.00, 30.00}) {
                const int32_t person = EventStore::addPerson(QStringLiteral("R"));
                runs << EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
                    run.Run = true;
                    run.RunTime = t(time);
                    run.Place = 77;
                });
            }
        }
        CalculateStageTotals(1, 1, 0);
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runOf(runs[i]).Place, i % 2 == 0 ? 2 : 1);
            QCOMPARE(runOf(runs[i]).TotalTime, t(i % 2 == 0 ? 31.00 : 30.00));
        }
    }

    // The points are the winner's value less one for each place behind the first, plus 7, 3 or 1
    // for the first three. With 93 this gives 93+7=100, 92+3=95, 91+1=92 and then 90 and 89
    // without an extra.
    void pointsForPlace_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("noOrder");
        QTest::addColumn<int>("winner");
        QTest::addColumn<int>("points");
        QTest::newRow("1st") << 1 << false << 93 << 100;
        QTest::newRow("2nd") << 2 << false << 93 << 95;
        QTest::newRow("3rd") << 3 << false << 93 << 92;
        QTest::newRow("4th") << 4 << false << 93 << 90;
        QTest::newRow("5th") << 5 << false << 93 << 89;
        // The first place where the count itself reaches zero: 93 less 93 steps.
        QTest::newRow("94th") << 94 << false << 93 << 0;
        QTest::newRow("no place") << 32000 << false << 93 << 0;
        QTest::newRow("not competing") << 1 << true << 93 << 0;
        QTest::newRow("small winner, 6th") << 6 << false << 5 << 0;
        // 5 less 8 steps would be -3, but the result stops at 0. The 6th above lands on 0 exactly.
        QTest::newRow("small winner, 9th") << 9 << false << 5 << 0;
    }
    void pointsForPlace()
    {
        QFETCH(int, place);
        QFETCH(bool, noOrder);
        QFETCH(int, winner);
        QFETCH(int, points);
        QCOMPARE(PointsForPlace(place, noOrder, winner, 7, 3, 1), points);
    }

    // The stage is ranked first; equal places get equal points; other stages keep theirs.
    void pointsStoredAfterRanking_data() { EventStore::modeRows(); }
    void pointsStoredAfterRanking()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        CurrentStage = 2;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const QList<double> times = {24.00, 25.10, 25.10, 26.00, 27.00, 28.00};
        QList<int32_t> runs;
        // The 55 points go to stage 1, so the last check can tell whether the calculation strayed
        // into another stage.
        for (double time : times)
            runs << addRunner(h21, {30.00, time, 55});
        // Has the fastest time of the stage, yet must get no points and leave the 100 to the
        // 24:00.
        const int32_t nc = addRunner(h21, {30.00, 20.00}, true);
        const int32_t dsq = addRunner(h21, {30.00, double(rsDisqualified)});

        // No CalculateStageTotals comes before this, so the places left at 77 must be replaced by
        // the call itself.
        CalculatePoints(93, 7, 3, 1);

        // Places 1, 2, 2, 4, 5, 6: both runners in place 2 get 92+3=95, nobody gets the 92 of
        // place 3, and the next has 90.
        const QList<float> expected = {100, 95, 95, 90, 89, 88};
        for (int i = 0; i < runs.size(); ++i)
            QCOMPARE(runOf(runs[i]).Points, expected[i]);
        QCOMPARE(runOf(nc).Points, 0.0f);
        QCOMPARE(runOf(dsq).Points, 0.0f);
        QCOMPARE(stageRunOf(runs[0], 1).Points, 55.0f);
    }
};

// Gives the tests a core application object but needs no display.
QTEST_GUILESS_MAIN(TestPlaceCalc)
#include "tst_placecalc.moc"
