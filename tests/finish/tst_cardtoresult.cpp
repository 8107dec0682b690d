/*
 * Takes read-out cards through to stored results and compares what ends up in the event store:
 * run, punches, splits, place and log line. A typical test opens an empty event, adds courses,
 * classes and runs, builds a card from a log line or from clock times, hands it to
 * ProcessReadOutCard and reads the records back. Sounds, dialogs and pickers are answered by
 * scripted objects that register themselves while they exist. The record buffers, CurrentStage and
 * the settings are global, so a test sets the stage and settings before it makes a card, and
 * helpers copy a buffer before another read replaces it.
 */
#include "common/MyMessageDlg.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/TeamRecords.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/FinishQueue.h"
#include "finish/PlaceLists.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedListPicker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <memory>

namespace {

// Records the sounds instead of playing them.
class RecordingPlayer : public TSoundPlayer
{
public:
    // The object registers its own address and takes it back in the destructor, so it must live as
    // long as cards are processed. Copying is deleted because the destructor of a copy would
    // unregister the original.
    RecordingPlayer() { SetSoundPlayer(this); }
    ~RecordingPlayer() override { SetSoundPlayer(nullptr); }
    RecordingPlayer(const RecordingPlayer &) = delete;
    RecordingPlayer &operator=(const RecordingPlayer &) = delete;

    QStringList played;
    void Play(const QString &file, bool wait) override
    {
        // Only the file name is kept, so expectations do not depend on the temporary program
        // folder. A call that waits is marked, as in "unknown_card.wav wait".
        played.append(QFileInfo(file).fileName() + (wait ? QStringLiteral(" wait") : QString()));
    }
};

// The find-competitor dialog, answered from a script.
class ScriptedAssign : public TCardAssignUi
{
public:
    // Registers like RecordingPlayer: the answer counts only while this object is in scope, so it
    // must be created before the card is processed.
    ScriptedAssign() { SetCardAssignUi(this); }
    ~ScriptedAssign() override { SetCardAssignUi(nullptr); }
    ScriptedAssign(const ScriptedAssign &) = delete;
    ScriptedAssign &operator=(const ScriptedAssign &) = delete;

    // The answer given to every request. Left at 0 it means nobody was named, and
    // ProcessReadOutCard is then expected to return -1.
    int competitor = 0;
    QList<QPair<int, int>> finds; // class proposed, card

    int FindCompetitorForCard(int classId, int32_t cardNo) override
    {
        // The question is noted before it is answered, so a test can check which class was
        // proposed as well as how often the user was asked.
        finds.append({classId, int(cardNo)});
        return competitor;
    }
};

// A finish-queue grid as the finish window shows it.
class FakeGrid : public TQueueGridLink
{
public:
    int nextRow = 1;
    QStringList calls;
    int QueueNumber() const override { return 1; }
    void AppendQueueItem(int32_t runId, TMinSec time) override
    {
        // Writes a real entry into the store as well as noting the call. The number is one past
        // the entries present: with two rows typed in, the new one becomes number 3. Queue 1 here
        // has to agree with QueueNumber().
        AppendQueueEntry(1, 0, CountFinishEntries(CurrentStage, 1, 0) + 1, runId, time);
        calls.append(QStringLiteral("append %1 %2").arg(runId).arg(MinSecToStr(time).trimmed()));
    }
    int NextRow() const override { return nextRow; }
    void AdvanceNextRow() override
    {
        ++nextRow;
        calls.append(QStringLiteral("advance"));
    }
    void RepaintCurrentRow() override { calls.append(QStringLiteral("repaint")); }
};

QString timeText(const TPackedTime &time)
{
    return PackedTimeToStr(time).trimmed();
}

// The running time as "mmm.ss", or the status code.
QString resultText(const TRunRecord &run)
{
    // A status shares the Minutes field with real times: values from rsWrongPunch up to, but not
    // including, NoTime are codes and are shown as a bare number. Below that range the field is a
    // running time, and NoTime itself goes to timeText.
    if (run.RunTime.Minutes >= rsWrongPunch && run.RunTime.Minutes < NoTime.Minutes)
        return QString::number(run.RunTime.Minutes);
    return timeText(run.RunTime);
}

TRunRecord runById(int32_t id)
{
    // The read fills the global RunBuf, so a copy is returned that stays valid across later reads.
    // When the id is not found the caller gets a default record and not whatever run was in the
    // buffer before.
    if (!ReadRecordById(rkRun, id)) return TRunRecord();
    return RunBuf;
}

// "n code time" of every stored punch of the card use.
QStringList punchesOf(int32_t card, int use)
{
    QStringList punches;
    // Goes through every number instead of stopping at the first gap, because the check, start and
    // finish are stored as 97, 98 and 99. A card with two punches therefore lists 1, 2, 97, 98,
    // 99.
    for (int n = 1; n <= MaxECardPunches; ++n) {
        if (FindPunch(CurrentStage, card, use, n))
            punches.append(QStringLiteral("%1 %2 %3")
                               .arg(n)
                               .arg(PunchBuf.ContCode)
                               .arg(PunchBuf.PunchTime.Minutes == NoTime.Minutes
                                       ? QStringLiteral("-")
                                       : timeText(PunchBuf.PunchTime)));
    }
    return punches;
}

// "abs/split" of the run's positions 1..count.
QStringList splitsOf(int32_t runId, int count)
{
    QStringList splits;
    for (int q = 1; q <= count; ++q) {
        // "none" means no split record exists, while "-" means a record without a time. The finish
        // has the position after the last control, so a course of four controls needs a count of
        // 5.
        if (!FindSplit(CurrentStage, runId, q)) {
            splits.append(QStringLiteral("none"));
            continue;
        }
        const auto text = [](const TPackedTime &t) {
            return t.Minutes == NoTime.Minutes ? QStringLiteral("-") : timeText(t);
        };
        splits.append(text(SplitBuf.AbsTime) + QLatin1Char('/') + text(SplitBuf.SplitTime));
    }
    return splits;
}

QPair<int, int> placeOf(int classId, int competitor)
{
    // Both start at -1 so that a look-up that fills in nothing can be told from a place of 0,
    // which the tests expect for a run that is not ranked.
    int place = -1;
    int count = -1;
    FindPlaceInList(classId, competitor, place, count);
    return {place, count};
}

QStringList fileLines(const QString &name)
{
    QFile f(name);
    // A file that cannot be opened gives an empty list, so the size checks that follow in the
    // tests report it before a line is accessed.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (QByteArray line : f.readAll().split('\n')) {
        // Both kinds of line end are accepted, and empty lines are dropped, so the line end after
        // the last record does not count as another record.
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) lines.append(FromAnsi(line));
    }
    return lines;
}

// A card of the current stage made of clock times "hh:mm:ss" ("" none), as the reader gives it.
TECardRecord makeCard(int32_t cardNo, int clockMode, const QString &check, const QString &start,
    const QString &finish, const QList<QPair<int, QString>> &punches)
{
    TECardRecord card;
    // Cleared first so that fields not set below do not hold leftovers. The clock times are kept
    // as read next to the times counted from the stage's zero time, so the event must be open and
    // CurrentStage set before a card is made.
    ClearECardRecord(card);
    card.CardNo = cardNo;
    card.ClockMode = clockMode;
    const auto clock
        = [](const QString &text) { return text.isEmpty() ? NoCardClock : ParseCardClock(text); };
    card.CheckClock = clock(check);
    card.StartClock = clock(start);
    card.FinishClock = clock(finish);
    // With the zero time at 10:00:00, a check at 10:08:00 becomes 8.00. A clock before the zero
    // time becomes negative: 09:56:00 gives -4.00. An empty text takes the same way through
    // NoCardClock.
    card.CheckEntry.Time = CardClockSinceZero(card.CheckClock, clockMode);
    card.StartEntry.Time = CardClockSinceZero(card.StartClock, clockMode);
    card.FinishEntry.Time = CardClockSinceZero(card.FinishClock, clockMode);
    card.PunchCount = int(punches.size());
    for (int i = 0; i < punches.size(); ++i) {
        // Code, clock and time of one punch lie in two parallel arrays and must use the same
        // index. The list order becomes the punch order, which the course check depends on.
        card.Punches[size_t(i)].Code = punches.at(i).first;
        card.PunchClocks[size_t(i)] = clock(punches.at(i).second);
        card.Punches[size_t(i)].Time = CardClockSinceZero(card.PunchClocks[size_t(i)], clockMode);
    }
    return card;
}

const QList<QPair<int, QString>> CleanPunches {
    {31, "10:12:00"}, {32, "10:15:30"}, {33, "10:20:00"}, {34, "10:25:10"}};

} // namespace

// Cards of one stage read into a small event: the run of each card is found (or named by the
// user), its punches, splits, result and place are stored as the finish leaves them.
class TestCardToResult : public QObject
{
    Q_OBJECT

    EventStore event;
    // ProgramFolder points here during the tests, so that sound files are looked up in a folder
    // the test controls.
    QTemporaryDir programDir;
    QString savedProgramFolder;
    // The three tables are filled by addClass and addRunner and emptied by openEvent, since ids of
    // one event mean nothing in the next. A name used twice keeps the later id only.
    QHash<QString, int32_t> runs; // by competitor name
    QHash<QString, int> persons;
    QHash<QString, int> classes;
    int32_t courseA = 0;
    int teamId = 0;
    // Held by pointer so that init() and cleanup() can create and remove the player around each
    // test, which starts every test with an empty list of sounds.
    std::unique_ptr<RecordingPlayer> sounds;

    void openEvent(StoreMode mode)
    {
        QVERIFY(event.open(mode));
        // The stage is set before controls and courses are added. The place lists are freed so
        // that a list built for an earlier event cannot answer for this one.
        CurrentStage = 1;
        FreePlaceLists();
        runs.clear();
        persons.clear();
        classes.clear();
        TEventSettings &e = EventSettingsBuf;
        // The zero time of stage 1 is 10:00. All times expected in this class count from it: a
        // finish clock of 10:27:00 is 27.00.
        e.StageTimes[1][1].Hour = 10;
        e.StageTimes[1][1].Minute = 0;
        e.ElectronicPunching = 1;
        // The usual case: start from the run, finish from the card, and a check punch more than
        // about 3 minutes before the start is questioned. A test that needs something else changes
        // these fields after openEvent and before it processes a card.
        e.ReadStartTime = 0;
        e.ReadFinishTime = 1;
        e.CheckCheckTime = 1;
        e.CheckMinutes = 3;
        e.CheckStartTime = 0;
        e.F3657[2] = 0; // no list for a card read again
        e.BackupDrive.clear();
        TrknConfig.ECardMultiUsage = true;
        TrknConfig.PlaySoundNumber = false;
        // Pairs of control code and score points. The points matter only to the score class; the
        // other classes use the same controls by their codes.
        const QList<QPair<int, int>> points {{31, 10}, {32, 20}, {33, 5}, {34, 30}, {35, 7}};
        for (const auto &[number, score] : points) {
            QVERIFY(AddControl(number, TPointKind(1), QString(), number, 0));
            // The points are not an argument of AddControl, so the new control is made the current
            // record again, changed in ControlBuf and written back.
            QVERIFY(SeekControl(1, number));
            ControlBuf.ScorePoints = uint8_t(score);
            WriteCurrentRecord(rkControl);
        }
        courseA = addCourse(QStringLiteral("A"), {31, 32, 33, 34});
    }

    static int32_t addCourse(const QString &name, std::initializer_list<int> codes)
    {
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = name;
        int pos = 0;
        for (int code : codes)
            InsertCourseControl(course, code, pos++, false, 1);
        // The course is built in a local record and then copied, because AppendCurrentRecord
        // stores what is in the global buffer. The id is taken from that buffer after the append;
        // -1 says the append failed.
        CourseBuf = course;
        if (!AppendCurrentRecord(rkCourse)) return -1;
        return GetBufferId(rkCourse);
    }

    template<class Edit> int addClass(const QString &name, int courseId, Edit edit)
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        ClassBuf.Course[1] = int16_t(courseId);
        // The edit runs last, after the defaults, the name and the stage 1 course are in place, so
        // it can add to or override them. It works on the global ClassBuf and must not read
        // another class, which would replace the buffer.
        edit(ClassBuf);
        if (!AppendCurrentRecord(rkClass)) return -1;
        classes[name] = GetBufferId(rkClass);
        return classes[name];
    }
    int addClass(const QString &name, int courseId)
    {
        return addClass(name, courseId, [](TClassRecord &) {});
    }

    // A competitor with a run in the class: its card (0 none), card use and start ("" none).
    int32_t addRunner(const QString &name, const QString &cls, int32_t card, const QString &start,
        int use = 0, int team = 0, int leg = 0)
    {
        // The person comes first because the run refers to it. The class must have been added
        // before too: an unknown class name gives class id 0.
        const int person = EventStore::addPerson(name);
        persons[name] = person;
        runs[name]
            = EventStore::addRun(1, team, leg, person, classes.value(cls), [&](TRunRecord &r) {
                  r.ChipNo = card;
                  r.ChipUse = uint8_t(use);
                  // NoTime marks a missing time and is not the same as 0.00, which is a real time
                  // at the zero hour. Since every time but the start is cleared here, a time found
                  // later was put there by the card processing.
                  r.StartTime = start.isEmpty() ? NoTime : StrToPackedTime(start);
                  r.FinishTime = NoTime;
                  r.RunTime = NoTime;
                  r.CheckTime = NoTime;
                  r.TotalTime = NoTime;
              });
        return runs[name];
    }

    // The event of the card log fixture.
    void buildFixtureEvent()
    {
        addClass(QStringLiteral("H21"), courseA);
        addClass(QStringLiteral("D21"), courseA);
        // The leg to control 3 is taken out of the running time for this class, although the
        // control must still be on the card's course.
        addClass(QStringLiteral("OM"), courseA, [](TClassRecord &c) { c.OmitLegs[1][1] = 3; });
        const int32_t courseS = addCourse(QStringLiteral("S"), {31, 32, 33, 34, 35});
        addClass(QStringLiteral("SC"), courseS, [](TClassRecord &c) {
            // A score class: after 30 minutes each started minute costs 2 points.
            c.ScoringMode[1] = smScore;
            c.TimeLimit[1] = 30;
            c.Loss[1] = 2;
        });
        addClass(QStringLiteral("R"), 0, [&](TClassRecord &c) {
            // The class itself has no course; each of the two legs names its own. The relay run is
            // checked against the course of its leg.
            c.TeamMode[1] = 0; // a relay
            c.CombinedLegs[1] = 2;
            c.LegCourse[1][1] = uint8_t(courseA);
            c.LegCourse[1][2] = uint8_t(courseA);
        });
        addRunner(QStringLiteral("Clean"), QStringLiteral("H21"), 101, QStringLiteral("10.00"));
        addRunner(QStringLiteral("Missing"), QStringLiteral("H21"), 102, QStringLiteral("11.00"));
        addRunner(QStringLiteral("Early"), QStringLiteral("H21"), 103, QStringLiteral("20.00"));
        addRunner(QStringLiteral("NoFinish"), QStringLiteral("H21"), 104, QStringLiteral("12.00"));
        // This run holds no card, so it is free to take the unknown card 999 when the user names
        // its competitor.
        addRunner(QStringLiteral("Late entry"), QStringLiteral("H21"), 0, QStringLiteral("60.00"));
        addRunner(QStringLiteral("First"), QStringLiteral("D21"), 105, QStringLiteral("50.00"), 0);
        // Two runs share card 105 and differ by the card use, 0 and 1. Punches are stored by card
        // and use, which keeps the two readings apart.
        addRunner(QStringLiteral("Second"), QStringLiteral("D21"), 105, QStringLiteral("90.00"), 1);
        addRunner(QStringLiteral("Score"), QStringLiteral("SC"), 301, QStringLiteral("30.00"));
        addRunner(QStringLiteral("Omit"), QStringLiteral("OM"), 401, QStringLiteral("40.00"));
        teamId = EventStore::addTeam(1, classes.value(QStringLiteral("R")), 1);
        QVERIFY(teamId > 0);
        addRunner(QStringLiteral("Leg 1"), QStringLiteral("R"), 201, QStringLiteral("5.00"), 0,
            teamId, 1);
        // Without a start of its own: it is filled in when leg 1 finishes. relayHandOverAsks gives
        // this run a start first to bring up the question.
        addRunner(QStringLiteral("Leg 2"), QStringLiteral("R"), 202, QString(), 0, teamId, 2);
    }

    // What the finish-queue timer does with one card log line.
    static int32_t processLine(const QString &line)
    {
        TECardRecord card;
        // A line that does not parse, or has no positive card number, gives 0. That differs from
        // the -1 of ProcessReadOutCard for a card that was left without a competitor.
        if (!ParseReadOutLogLine(line, card, true) || card.CardNo <= 0) return 0;
        // The use has to be settled before the card is processed, since it decides which of
        // several runs sharing the card gets the punches.
        const int use = SelectCompetitorForCard(card.CardNo);
        const TMinSec finish
            = EventSettingsBuf.ReadFinishTime != 0 ? card.FinishEntry.Time : ECardNoTime;
        return ProcessReadOutCard(card.CardNo, use, nullptr, finish, 1, card);
    }

    // A run of class H21 (course 31-32-33-34) starting at 10.00 with the card given.
    int32_t oneRunner(int32_t card, const QString &start = QStringLiteral("10.00"))
    {
        // Adds the class only when it is missing, so several runners can share it, and a test that
        // wants special class rules can add its own H21 first.
        if (!classes.contains(QStringLiteral("H21"))) addClass(QStringLiteral("H21"), courseA);
        return addRunner(QStringLiteral("Runner %1").arg(card), QStringLiteral("H21"), card, start);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(programDir.isValid());
        savedProgramFolder = ProgramFolder;
        ProgramFolder = programDir.path();
        // The files are created empty, which is enough because RecordingPlayer notes the name and
        // does not open them.
        const QString sounds = programDir.filePath(QStringLiteral("Sounds/English"));
        QVERIFY(QDir().mkpath(sounds));
        for (const char *name : {"unknown_card.wav", "no_check.wav"}) {
            QFile f(sounds + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    void cleanupTestCase() { ProgramFolder = savedProgramFolder; }
    void init() { sounds = std::make_unique<RecordingPlayer>(); }
    void cleanup()
    {
        // The player is unregistered first and the event is closed last. The card log settings are
        // reset because a test may have pointed the backup folder at a temporary folder that ends
        // with that test.
        sounds.reset();
        FreePlaceLists();
        ResetCardLogSettings();
        event.close();
    }

    void cardLogToResults_data() { EventStore::modeRows(); }
    void cardLogToResults()
    {
        QFETCH(StoreMode, mode);
        openEvent(mode);
        buildFixtureEvent();
        ScriptedDialogs dialogs;
        // Yes to every question: the early start is confirmed, which disqualifies that runner.
        // checkTime covers the answer No.
        dialogs.defaultAnswer = mrYes;
        ScriptedAssign assign;
        assign.competitor = persons.value(QStringLiteral("Late entry"));

        const QStringList log
            = fileLines(QStringLiteral(TRELKIN_FIXTURES "/cards/finish11COM4.EPL"));
        // Ten first readings and, as the last line, card 101 read a second time. The count is
        // checked first because the loop below and log.last() rely on this layout.
        QCOMPARE(log.size(), 11);
        QList<int32_t> results;
        // Stops before the last line: it would change the result of "Clean", which has to be
        // checked in its first state.
        for (int i = 0; i < log.size() - 1; ++i)
            results.append(processLine(log.at(i)));
        QCOMPARE(results,
            (QList<int32_t> {runs["Clean"], runs["Missing"], runs["Early"], runs["NoFinish"],
                runs["First"], runs["Second"], runs["Late entry"], runs["Leg 1"], runs["Score"],
                runs["Omit"]}));

        // Only the early start asks, only the missing finish is told; the relay hands over
        // without a question.
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes.at(0).message.contains(
            QStringLiteral("Competitor %1 started early").arg(persons["Early"])));
        // The check at 15.00 is 5 minutes before the start at 20.00, beyond the 3 minutes allowed,
        // so the question comes.
        QVERIFY(dialogs.boxes.at(0).message.endsWith(QLatin1String(" Check: 15.00 Start:  20.00")));
        QCOMPARE(dialogs.boxes.at(1).message,
            QStringLiteral("Competitor %1 did not punch finish station").arg(persons["NoFinish"]));
        // No name carries " wait" while PlaySoundNumber is off. unknownCardLeftUnassigned turns it
        // on and expects the waiting call.
        QCOMPARE(sounds->played,
            (QStringList {QStringLiteral("no_check.wav"), QStringLiteral("unknown_card.wav")}));

        // A clean run: punches, the check, start and finish records, splits, time and place.
        const TRunRecord clean = runById(runs["Clean"]);
        // Finish 27.00 less start 10.00.
        QCOMPARE(resultText(clean), QStringLiteral("17.00"));
        QCOMPARE(timeText(clean.CheckTime), QStringLiteral("8.00"));
        QCOMPARE(timeText(clean.FinishTime), QStringLiteral("27.00"));
        QCOMPARE(int(clean.PunchesNo), 4);
        QCOMPARE(punchesOf(101, 0),
            (QStringList {"1 31 12.00", "2 32 15.30", "3 33 20.00", "4 34 25.10", "97 0 8.00",
                "98 0 10.00", "99 0 27.00"}));
        // The fifth entry is the finish: 17.00 in all, less 15.10 at control 4, leaves 1.50. These
        // are minutes and seconds, not decimals.
        QCOMPARE(splitsOf(runs["Clean"], 5),
            (QStringList {"2.00/2.00", "5.30/3.30", "10.00/4.30", "15.10/5.10", "17.00/1.50"}));
        QCOMPARE(BestSplitTime(classes["H21"], 1), 2.00);
        // Faster than the 3.30 of "Clean" on the same leg, so the best split is taken over the
        // runs of the class and not from the winner alone.
        QCOMPARE(BestSplitTime(classes["H21"], 2), 3.00);
        // Place 1 of 2: only "Clean" and "Late entry" are ranked in H21. The runs with a status
        // instead of a time are not counted.
        QCOMPARE(placeOf(classes["H21"], persons["Clean"]), qMakePair(1, 2));

        // A missing control: fewer punches than controls.
        const TRunRecord missing = runById(runs["Missing"]);
        QCOMPARE(resultText(missing), QString::number(rsMissingPunch));
        QCOMPARE(int(missing.Mistakes), 1);
        QCOMPARE(placeOf(classes["H21"], persons["Missing"]).first, 0);

        // An early start answered Yes.
        QCOMPARE(resultText(runById(runs["Early"])), QString::number(rsDisqualified));

        // A missing finish on an older-layout line.
        const TRunRecord noFinish = runById(runs["NoFinish"]);
        QCOMPARE(resultText(noFinish), QString::number(rsDisqualified));
        QCOMPARE(noFinish.FinishTime.Minutes, NoTime.Minutes);
        // The finish record is written even without a time, so the list still ends with number 99.
        QCOMPARE(punchesOf(104, 0).last(), QStringLiteral("99 0 -"));
        QCOMPARE(punchesOf(104, 0).first(), QStringLiteral("1 31 14.00"));

        // One card, two uses: each read went to its own run and punches.
        QCOMPARE(resultText(runById(runs["First"])), QStringLiteral("15.00"));
        QCOMPARE(resultText(runById(runs["Second"])), QStringLiteral("20.00"));
        QCOMPARE(punchesOf(105, 0).at(3), QStringLiteral("4 34 63.00"));
        QCOMPARE(punchesOf(105, 1).at(3), QStringLiteral("4 34 105.00"));
        QCOMPARE(placeOf(classes["D21"], persons["Second"]), qMakePair(2, 2));

        // An unknown card: the user names the competitor, whose run takes the card.
        QCOMPARE(assign.finds, (QList<QPair<int, int>> {{-1, 999}}));
        const TRunRecord late = runById(runs["Late entry"]);
        QCOMPARE(late.ChipNo, 999);
        QCOMPARE(resultText(late), QStringLiteral("18.00"));
        QCOMPARE(placeOf(classes["H21"], persons["Late entry"]), qMakePair(2, 2));
        // One line only, although ten cards were processed: the log takes the card that was
        // assigned by hand, with competitor, run and card number.
        const QStringList car = fileLines(CarFileName(1, true));
        QCOMPARE(car.size(), 1);
        QVERIFY(car.first().endsWith(
            QStringLiteral(";10;%1;0;%2;999;").arg(persons["Late entry"]).arg(runs["Late entry"])));

        // The relay: the next leg starts at this leg's finish; the team time so far.
        const TRunRecord leg1 = runById(runs["Leg 1"]);
        QCOMPARE(resultText(leg1), QStringLiteral("17.00"));
        QCOMPARE(timeText(leg1.TotalTime), QStringLiteral("17.00"));
        // Leg 1 started at 5.00 and ran 17.00, so the next leg starts at 22.00.
        QCOMPARE(timeText(runById(runs["Leg 2"]).StartTime), QStringLiteral("22.00"));
        QVERIFY(ReadRecordById(rkTeam, teamId));
        QCOMPARE(int(TeamBuf.FinLeg), 1);

        // A score run: the points of 32 and 34, less 2 for each started minute over 30.
        const TRunRecord score = runById(runs["Score"]);
        QCOMPARE(resultText(score), QStringLiteral("31.30"));
        // Controls 32 and 34 give 20 + 30 = 50. The time of 31.30 is 1.30 over the limit, which
        // counts as two started minutes: 50 - 2 * 2 = 46.
        QCOMPARE(double(score.Points), 46.0);
        QCOMPARE(placeOf(classes["SC"], persons["Score"]), qMakePair(1, 1));

        // Omitting control 3: the legs to 1, 2, 4 and the finish count.
        QCOMPARE(resultText(runById(runs["Omit"])), QStringLiteral("8.00"));

        // Read again with fewer punches: the surplus goes, the check, start and finish stay.
        QCOMPARE(processLine(log.last()), runs["Clean"]);
        QCOMPARE(punchesOf(101, 0),
            (QStringList {"1 31 12.00", "2 32 15.30", "97 0 8.00", "98 0 10.00", "99 0 27.00"}));
        const TRunRecord reread = runById(runs["Clean"]);
        QCOMPARE(int(reread.PunchesNo), 2);
        QCOMPARE(resultText(reread), QString::number(rsMissingPunch));
        // "Clean" now has a missing punch and leaves the ranking, so the other runner moves from 2
        // of 2 to 1 of 1. The place list must follow a result that gets worse.
        QCOMPARE(placeOf(classes["H21"], persons["Late entry"]), qMakePair(1, 1));
    }

    // The check punch against the assigned start, and a check before the zero time.
    void checkTime_data()
    {
        QTest::addColumn<int>("clockMode");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("checkMinutes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("stored");
        // With a limit of 3 minutes, a check 3 minutes 5 seconds before the start still passes and
        // one 3 minutes 11 seconds before asks. The pair of rows fixes the tolerance between these
        // two.
        QTest::newRow("3.05 before passes") << 12 << "10:06:55"
                                            << "10.00" << 3 << false << "6.55";
        QTest::newRow("3.11 before asks") << 12 << "10:06:49"
                                          << "10.00" << 3 << true << "6.49";
        // From -4.00 to the start at 1.00 are exactly 5 minutes, the limit, so nothing is asked.
        // The same must hold for a 12-hour and a 24-hour clock.
        QTest::newRow("24-hour before zero") << 24 << "09:56:00"
                                             << "1.00" << 5 << false << "-4.00";
        QTest::newRow("12-hour before zero") << 12 << "09:56:00"
                                             << "1.00" << 5 << false << "-4.00";
        // The minutes are zero here, so the sign has to survive in the seconds: -0.30 must not
        // turn into 0.30.
        QTest::newRow("seconds before zero") << 24 << "09:59:30"
                                             << "1.00" << 5 << false << "-0.30";
        QTest::newRow("no check punch") << 12 << ""
                                        << "10.00" << 0 << false << "-";
    }
    void checkTime()
    {
        QFETCH(int, clockMode);
        QFETCH(QString, check);
        QFETCH(QString, start);
        QFETCH(int, checkMinutes);
        QFETCH(bool, asked);
        QFETCH(QString, stored);
        openEvent(StoreMode::OwnFiles);
        // A limit of 0 in the table switches the check off, which lets a card without a check
        // punch pass with no question.
        EventSettingsBuf.CheckCheckTime = checkMinutes > 0 ? 1 : 0;
        EventSettingsBuf.CheckMinutes = uint8_t(checkMinutes);
        const int32_t runId = oneRunner(500, start);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        const TECardRecord card
            = makeCard(500, clockMode, check, QString(), QStringLiteral("10:30:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(500, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        QCOMPARE(dialogs.boxes.size(), asked ? 1 : 0);
        const TRunRecord run = runById(runId);
        const QString checkText = run.CheckTime.Minutes == NoTime.Minutes ? QStringLiteral("-")
                                                                          : timeText(run.CheckTime);
        QCOMPARE(checkText, stored);
        // Index 4 follows the four control punches, so it is the check record, number 97. It is
        // written even when there was no check punch, then with "-".
        QCOMPARE(punchesOf(500, 0).at(4), QStringLiteral("97 0 ") + stored);
        // Answered No, nobody is disqualified.
        QVERIFY(run.RunTime.Minutes < rsWrongPunch);
    }

    // A punch exactly at the zero time is a time of 0, not a missing time.
    void punchAtZeroTime()
    {
        openEvent(StoreMode::OwnFiles);
        EventSettingsBuf.CheckCheckTime = 0;
        // Starting a minute before the zero time puts the first punch at exactly 0.00. The splits
        // prove it is used as a time: 0.00 less -1.00 is 1.00, and 5.00 less -1.00 is 6.00.
        const int32_t runId = oneRunner(501, QStringLiteral("-1.00"));
        const TECardRecord card
            = makeCard(501, 24, QString(), QString(), QStringLiteral("10:20:00"),
                {{31, "10:00:00"}, {32, "10:05:00"}, {33, "10:10:00"}, {34, "10:15:00"}});
        QCOMPARE(ProcessReadOutCard(501, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        QCOMPARE(punchesOf(501, 0).first(), QStringLiteral("1 31 0.00"));
        QCOMPARE(splitsOf(runId, 2), (QStringList {"1.00/1.00", "6.00/5.00"}));
    }

    // Where the start comes from when the run has none or the card is asked for it.
    void startTime_data()
    {
        QTest::addColumn<bool>("readStart");
        QTest::addColumn<QString>("runStart");
        QTest::addColumn<QString>("cardStart");
        QTest::addColumn<QString>("result");
        // The finish is at 30.00 in every row, so the result shows which start was taken: 21.00
        // means the run's 9.00, 20.00 the card's 10.00. With neither start the run is
        // disqualified.
        QTest::newRow("run start") << false << "9.00"
                                   << "10:10:00"
                                   << "21.00";
        QTest::newRow("card start for a run without") << false << ""
                                                      << "10:10:00"
                                                      << "20.00";
        QTest::newRow("neither") << false << ""
                                 << "" << QString::number(rsDisqualified);
        QTest::newRow("read from the card") << true << "9.00"
                                            << "10:10:00"
                                            << "20.00";
        // Asking the card for the start is a preference, not a demand: when it has none, the start
        // stored in the run is used.
        QTest::newRow("read, card without") << true << "9.00"
                                            << ""
                                            << "21.00";
        QTest::newRow("read, neither") << true << ""
                                       << "" << QString::number(rsDisqualified);
    }
    void startTime()
    {
        QFETCH(bool, readStart);
        QFETCH(QString, runStart);
        QFETCH(QString, cardStart);
        QFETCH(QString, result);
        openEvent(StoreMode::OwnFiles);
        EventSettingsBuf.CheckCheckTime = 0;
        EventSettingsBuf.ReadStartTime = readStart ? 1 : 0;
        const int32_t runId = oneRunner(502, runStart);
        const TECardRecord card
            = makeCard(502, 24, QString(), cardStart, QStringLiteral("10:30:00"), CleanPunches);
        ScriptedDialogs dialogs;
        QCOMPARE(ProcessReadOutCard(502, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        QCOMPARE(resultText(runById(runId)), result);
        // A missing start is settled without asking the user, also in the rows that end in a
        // disqualification.
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The class's rules on the running time: an early end, a time limit; the class counts the
    // result as new.
    void classRules_data()
    {
        QTest::addColumn<int>("punches");
        QTest::addColumn<int>("earlyEnd");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("result");
        QTest::newRow("to the finish") << 4 << 0 << 0 << "17.00";
        // The clock stops at control 2: 15.30 less 10.00 is 5.30. Controls after the early end may
        // then be missing, as the next row shows, while without an early end the same card is a
        // missing punch.
        QTest::newRow("early end at control 2") << 4 << 2 << 0 << "5.30";
        QTest::newRow("early end, the rest not punched") << 2 << 2 << 0 << "5.30";
        QTest::newRow("the rest not punched") << 2 << 0 << 0 << QString::number(rsMissingPunch);
        // The running time is 17.00, so a limit of 16 is exceeded and a limit of 17 is just met.
        // Reaching the limit is not yet overtime.
        QTest::newRow("over the limit") << 4 << 0 << 16 << QString::number(rsOvertime);
        QTest::newRow("at the limit") << 4 << 0 << 17 << "17.00";
    }
    void classRules()
    {
        QFETCH(int, punches);
        QFETCH(int, earlyEnd);
        QFETCH(int, limit);
        QFETCH(QString, result);
        openEvent(StoreMode::OwnFiles);
        // Added before oneRunner, which would otherwise create H21 without these rules.
        const int h21 = addClass(QStringLiteral("H21"), courseA, [&](TClassRecord &c) {
            c.EarlyEnd[1] = uint8_t(earlyEnd);
            c.TimeLimit[1] = uint16_t(limit);
        });
        const int32_t runId = oneRunner(101);
        const TECardRecord card = makeCard(101, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), CleanPunches.mid(0, punches));
        QCOMPARE(ProcessReadOutCard(101, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        QCOMPARE(resultText(runById(runId)), result);
        QVERIFY(ReadRecordById(rkClass, h21));
        QCOMPARE(int(ClassBuf.FinishedCount[1]), 1);
        QCOMPARE(int(ClassBuf.ResultsPrinted[1]), 0);
    }

    // The total over the stages of a multi-stage event; an event series keeps none.
    void multiStageTotal_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("total");
        // 20.00 from stage 1 and 17.00 from stage 2.
        QTest::newRow("multi-stage event") << 0 << "37.00";
        QTest::newRow("event series") << 1 << "-";
    }
    void multiStageTotal()
    {
        QFETCH(int, kind);
        QFETCH(QString, total);
        openEvent(StoreMode::OwnFiles);
        EventSettingsBuf.StageCount = 2;
        EventSettingsBuf.StageTimes[2][1].Hour = 10;
        EventSettingsBuf.MultistageKind = uint8_t(kind);
        addClass(QStringLiteral("H21"), courseA, [&](TClassRecord &c) {
            c.Course[2] = int16_t(courseA);
            // Both stages are marked valid for the class, as the total is expected to take in
            // both.
            c.ValidStage[1] = 1;
            c.ValidStage[2] = 1;
        });
        const int person = EventStore::addPerson(QStringLiteral("Two days"));
        // Stage 1 is written straight into the store as finished, with no card. The total is left
        // at NoTime so that a value found in the stage 2 run comes from the card processing.
        EventStore::addRun(1, 0, 0, person, classes["H21"], [](TRunRecord &r) {
            r.RunTime = StrToPackedTime(QStringLiteral("20.00"));
            r.TotalTime = NoTime;
        });
        const int32_t runId
            = EventStore::addRun(2, 0, 0, person, classes["H21"], [](TRunRecord &r) {
                  r.ChipNo = 101;
                  r.StartTime = StrToPackedTime(QStringLiteral("10.00"));
                  r.TotalTime = NoTime;
              });
        // Switched only after both runs are stored and before the card is made: the zero time used
        // by makeCard and the run found for card 101 both belong to the current stage.
        CurrentStage = 2;
        const TECardRecord card = makeCard(101, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(101, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        const TRunRecord run = runById(runId);
        QCOMPARE(resultText(run), QStringLiteral("17.00"));
        QCOMPARE(
            run.TotalTime.Minutes == NoTime.Minutes ? QStringLiteral("-") : timeText(run.TotalTime),
            total);
        QCOMPARE(placeOf(classes["H21"], person), qMakePair(1, 1));
    }

    // Members of a team that runs together: the team's time when both are in, none before.
    void teamOfEveryOne()
    {
        openEvent(StoreMode::OwnFiles);
        addClass(QStringLiteral("T"), 0, [&](TClassRecord &c) {
            c.TeamMode[1] = 2; // every one, the last one's time
            c.CombinedLegs[1] = 2;
            c.LegCourse[1][1] = uint8_t(courseA);
            c.LegCourse[1][2] = uint8_t(courseA);
        });
        teamId = EventStore::addTeam(1, classes["T"], 1);
        const int32_t first = addRunner(
            QStringLiteral("A"), QStringLiteral("T"), 701, QStringLiteral("10.00"), 0, teamId, 1);
        const int32_t second = addRunner(
            QStringLiteral("B"), QStringLiteral("T"), 702, QStringLiteral("10.00"), 0, teamId, 2);
        const TECardRecord a = makeCard(701, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(701, 0, nullptr, a.FinishEntry.Time, 1, a), first);
        // With one member still out, the total holds a status code in its Minutes field in place
        // of a team time.
        QCOMPARE(runById(first).TotalTime.Minutes, int16_t(rsWrongPunch));
        const TECardRecord b = makeCard(702, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:29:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(702, 0, nullptr, b.FinishEntry.Time, 1, b), second);
        // The slower member decides: 29.00 less 10.00 is 19.00. The second card also rewrites the
        // total of the first member, whose own running time is 17.00.
        QCOMPARE(timeText(runById(first).TotalTime), QStringLiteral("19.00"));
        QCOMPARE(timeText(runById(second).TotalTime), QStringLiteral("19.00"));
        // Team members are ranked with their team, not in the class's place list.
        QCOMPARE(placeOf(classes["T"], persons["B"]), qMakePair(0, 0));
    }

    // A relay leg whose next leg has another start already: the user decides.
    void relayHandOverAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("Yes overwrites") << int(mrYes) << "22.00";
        QTest::newRow("No keeps") << int(mrNo) << "25.00";
    }
    void relayHandOverAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, nextStart);
        openEvent(StoreMode::OwnFiles);
        buildFixtureEvent();
        // Leg 2 is given a start that differs from the hand-over at 22.00. In cardLogToResults it
        // has none, and no question comes.
        QVERIFY(GetRecordById(rkRun, runs["Leg 2"]));
        RunBuf.StartTime = StrToPackedTime(QStringLiteral("25.00"));
        WriteRecord(rkRun);
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        const QStringList log
            = fileLines(QStringLiteral(TRELKIN_FIXTURES "/cards/finish11COM4.EPL"));
        // Index 7 is the line of leg 1, the eighth result in cardLogToResults. Only this line is
        // processed, so the hand-over is the only thing that can ask.
        QCOMPARE(processLine(log.at(7)), runs["Leg 1"]);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Leg of team ID: %1-2 has start time 25.00. Overwrite with 22.00?")
                .arg(teamId));
        QCOMPARE(timeText(runById(runs["Leg 2"]).StartTime), nextStart);
    }

    // The card use of a card that several competitors of the stage share.
    void selectCompetitorForCard()
    {
        openEvent(StoreMode::OwnFiles);
        buildFixtureEvent();
        ScriptedListPicker picker;
        int last = -1;
        // The call gives 2 for the two runs and sets last to 1, the highest use held.
        // LastReadCardUse looks at stored punches instead and gives 0 while none have been read.
        QCOMPARE(LastCardUseWithRun(105, last), 2);
        QCOMPARE(last, 1);
        QCOMPARE(LastReadCardUse(105, last), 0);

        // Not asked: the use after the last one read.
        EventSettingsBuf.F3657[2] = 0;
        QCOMPARE(SelectCompetitorForCard(105), 0);
        // One stored punch is enough to count use 0 as read, which moves the choice on to use 1.
        QVERIFY(AppendPunch(105, 0, 1, 31, 2.0));
        QCOMPARE(LastReadCardUse(105, last), 1);
        QCOMPARE(SelectCompetitorForCard(105), 1);
        QVERIFY(picker.lines.isEmpty());

        // Asked: the list of both, the last one preselected.
        EventSettingsBuf.F3657[2] = 1;
        picker.pick = 0;
        QCOMPARE(SelectCompetitorForCard(105), 0);
        QCOMPARE(picker.caption, QStringLiteral("Select competitor for card 105"));
        QCOMPARE(picker.lines,
            (QStringList {QStringLiteral(" 0 D21         50.00 First"),
                QStringLiteral(" 1 D21         90.00 Second")}));
        // Use 0 has been read, so the row of use 1 is the one preselected, the same choice that is
        // made without asking.
        QCOMPARE(picker.selected, 1);
        // A pick of -1 is no choice in the list; the use then falls back to 0, not to the
        // preselected row.
        picker.pick = -1;
        QCOMPARE(SelectCompetitorForCard(105), 0);
        picker.pick = 1;
        QCOMPARE(SelectCompetitorForCard(105), 1);
        // One run: no list.
        picker.lines.clear();
        QCOMPARE(SelectCompetitorForCard(101), 0);
        QVERIFY(picker.lines.isEmpty());

        // With multiple use switched off the card has use 0, even though two runs hold it and use
        // 0 has been read.
        TrknConfig.ECardMultiUsage = false;
        QCOMPARE(SelectCompetitorForCard(105), 0);
    }

    // The class whose course the card's punches are exactly.
    // The use of a card that an imported run takes leaves every run holding the card alone.
    void freeCardUseForNewRun_data() { EventStore::modeRows(); }
    void freeCardUseForNewRun()
    {
        QFETCH(StoreMode, mode);
        openEvent(mode);
        buildFixtureEvent();
        QCOMPARE(FreeCardUseForNewRun(999), 0);
        // Card 101 is held with use 0, so 1 is next. Card 105 is held with 0 and 1, so 2 is next.
        // A card no run holds starts at 0.
        QCOMPARE(FreeCardUseForNewRun(101), 1);
        QCOMPARE(FreeCardUseForNewRun(105), 2);
        // After the highest held use, not into a gap below it.
        addRunner(QStringLiteral("Gap"), QStringLiteral("H21"), 107, QString(), 3);
        QCOMPARE(FreeCardUseForNewRun(107), 4);
        addRunner(QStringLiteral("Tenth"), QStringLiteral("H21"), 107, QString(), 9);
        // Use 9 is the last one there is: with it taken the answer is -1, even though lower uses
        // are free.
        QCOMPARE(FreeCardUseForNewRun(107), -1);
        // Another stage's runs do not count.
        CurrentStage = 2;
        QCOMPARE(FreeCardUseForNewRun(105), 0);
        CurrentStage = 1;
    }

    void guessCourseFromPunches()
    {
        openEvent(StoreMode::OwnFiles);
        const int32_t courseB = addCourse(QStringLiteral("B"), {31, 33, 35});
        const int32_t courseC = addCourse(QStringLiteral("C"), {32, 34});
        addClass(QStringLiteral("H21"), courseA);
        const int d21 = addClass(QStringLiteral("D21"), courseB);
        addClass(QStringLiteral("H12"), courseC);
        addClass(QStringLiteral("D12"), courseC);
        // All punches share one clock time, since the codes and their order are what decides here.
        const auto card = [](std::initializer_list<int> codes) {
            QList<QPair<int, QString>> punches;
            for (int code : codes)
                punches.append({code, QStringLiteral("10:20:00")});
            return makeCard(600, 24, QString(), QString(), QString(), punches);
        };
        QCOMPARE(GuessCourseFromPunches(card({31, 33, 35})), d21);
        // The right controls in the wrong order do not match, and neither does a card that lacks
        // the last control.
        QCOMPARE(GuessCourseFromPunches(card({31, 35, 33})), -1);
        QCOMPARE(GuessCourseFromPunches(card({31, 33})), -1);
        // Two classes run course C.
        QCOMPARE(GuessCourseFromPunches(card({32, 34})), -1);
    }

    // A card nobody is named for: its punches are kept under no run, the log says so, and its
    // backup copy too.
    void unknownCardLeftUnassigned()
    {
        openEvent(StoreMode::OwnFiles);
        oneRunner(101);
        EventSettingsBuf.BackupDrive = QStringLiteral("C");
        QTemporaryDir backup;
        // The folder must be set before the card is processed, because the copy is written along
        // with the log line. It is temporary and goes when this test ends.
        CardLogSettings.BackupFolder = backup.path();
        ScriptedAssign assign;
        TrknConfig.PlaySoundNumber = true;
        const TECardRecord card = makeCard(777, 24, QString(), QStringLiteral("10:10:00"),
            QStringLiteral("10:30:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(777, 0, nullptr, card.FinishEntry.Time, 2, card), -1);
        QCOMPARE(sounds->played, QStringList {QStringLiteral("unknown_card.wav wait")});
        // Four punches plus the records for check, start and finish. The check has a record
        // although the card had no check time.
        QCOMPARE(punchesOf(777, 0).size(), 7);
        const QStringList car = fileLines(CarFileName(2, true));
        QCOMPARE(car.size(), 1);
        // Competitor, run and card fields are all 0 here. A card that was assigned has its ids in
        // the same places.
        QVERIFY(car.first().endsWith(QLatin1String(";10;0;0;0;0;")));
        QCOMPARE(CarFileName(2, false), QStringLiteral("EVENT12.CAR"));
        QCOMPARE(fileLines(backup.filePath(QStringLiteral("EVENT12.CAR"))), car);
    }

    // A result computed again from the punches stored, the run named by its text.
    void recomputeFromStoredPunches()
    {
        openEvent(StoreMode::OwnFiles);
        const int32_t runId = oneRunner(101);
        const TECardRecord card = makeCard(101, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(101, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        const QString runText = QString::number(persons.value(QStringLiteral("Runner 101")));
        const auto recompute = [&] {
            int missing = -1;
            int shortfall = -1;
            // Passing no card makes the function work from the punches already stored. Its verdict
            // and the two counts it fills are handed on to WriteCompetitorResult, so the order of
            // the two calls matters. The start is 10.00 and the finish 27.00, as on the card.
            const int checked = StorePunchesAndSplits(
                runId, 101, 0, 10.0, 27.0, false, missing, shortfall, nullptr);
            WriteCompetitorResult(1, 0, runText, NoTime, NoTime, MinSecToPacked(27.0), 0,
                checked != rsWrongPunch, missing, shortfall, -1, true);
        };
        recompute();
        QCOMPARE(resultText(runById(runId)), QStringLiteral("17.00"));
        QCOMPARE(timeText(runById(runId).CheckTime), QStringLiteral("8.00"));
        QCOMPARE(splitsOf(runId, 5).last(), QStringLiteral("17.00/1.50"));

        // The punches end at the first number missing.
        QVERIFY(FindPunch(1, 101, 0, 2));
        DeleteRecord(rkPunch);
        recompute();
        QCOMPARE(int(runById(runId).PunchesNo), 1);
        QCOMPARE(resultText(runById(runId)), QString::number(rsMissingPunch));

        // A card of 96 punches: the check, start and finish records that follow are no punches.
        QList<QPair<int, QString>> many;
        // Fills numbers 1 to 96 so that no gap separates the punches from the check record at 97.
        // Counting up to the first missing number alone would run on to 99; the expected count
        // stays 96.
        for (int i = 0; i < 96; ++i)
            many.append({31 + i % 4, QStringLiteral("10:12:00")});
        const TECardRecord full = makeCard(101, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), many);
        QCOMPARE(ProcessReadOutCard(101, 0, nullptr, full.FinishEntry.Time, 1, full), runId);
        QCOMPARE(int(runById(runId).PunchesNo), 96);
        recompute();
        QCOMPARE(int(runById(runId).PunchesNo), 96);
        QCOMPARE(punchesOf(101, 0).size(), 99);
    }

    // The queue tools give a read card to another competitor: a rented card is marked so.
    void assignCardWithoutRecord()
    {
        openEvent(StoreMode::OwnFiles);
        // The rental list has to be in the event's data folder before the card is assigned, as
        // ChipLent is expected to follow from it.
        QVERIFY(event.copyFixture(QStringLiteral("cards/rental_cards.txt"), event.dataFolder(),
            QStringLiteral("rental_cards.txt")));
        const int32_t runId = oneRunner(0);
        ScriptedAssign assign;
        assign.competitor = persons.value(QStringLiteral("Runner 0"));
        QCOMPARE(AssignCardWithoutRecord(500124, 3), runId);
        QCOMPARE(assign.finds, (QList<QPair<int, int>> {{-1, 500124}}));
        const TRunRecord run = runById(runId);
        QCOMPARE(run.ChipNo, 500124);
        QVERIFY(run.ChipLent);
        const QStringList car = fileLines(CarFileName(3, true));
        QCOMPARE(car.size(), 1);
        QVERIFY(car.first().endsWith(
            QStringLiteral(";10;%1;0;%2;500124;").arg(assign.competitor).arg(runId)));
    }

    // The finish queue of the window the card was read in.
    void queueGrid_data()
    {
        QTest::addColumn<bool>("readFinish");
        QTest::newRow("appended with the finish") << true;
        QTest::newRow("next row takes the run") << false;
    }
    void queueGrid()
    {
        QFETCH(bool, readFinish);
        openEvent(StoreMode::OwnFiles);
        EventSettingsBuf.ReadFinishTime = readFinish ? 1 : 0;
        const int32_t runId = oneRunner(101);
        // Two rows typed in before the card came.
        AppendQueueEntry(1, 0, 1, 0, 26.5);
        AppendQueueEntry(1, 0, 2, 0, 27.1);
        FakeGrid grid;
        const TECardRecord card = makeCard(101, 24, QStringLiteral("10:08:00"),
            QStringLiteral("10:10:00"), QStringLiteral("10:27:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(101, 0, &grid, readFinish ? 27.0 : 32000, 1, card), runId);
        if (readFinish) {
            // The order counts: the grid is repainted after the entry is added, so it shows the
            // new state. The same holds for the advance below.
            QCOMPARE(grid.calls,
                (QStringList {
                    QStringLiteral("append %1 27.00").arg(runId), QStringLiteral("repaint")}));
            QVERIFY(FindFinishEntry(1, 1, 0, 3));
            QCOMPARE(FinishBuf.Id_Run, runId);
        } else {
            QCOMPARE(
                grid.calls, (QStringList {QStringLiteral("advance"), QStringLiteral("repaint")}));
            QVERIFY(FindFinishEntry(1, 1, 0, 1));
            QCOMPARE(FinishBuf.Id_Run, runId);
            // No third row was added: the time typed in earlier serves as the finish of this run.
            QVERIFY(!FindFinishEntry(1, 1, 0, 3));
        }
    }

    // A start-queue entry gives the run its start; the finish queue's own entries do not.
    void startQueueTime()
    {
        openEvent(StoreMode::OwnFiles);
        const int32_t runId = oneRunner(101);
        AppendQueueEntry(1, 0, 1, runId, 7.0);
        // Only a finish entry of 7.00 exists, and it is ignored. The look-up answers 32000 when it
        // finds no start time.
        QCOMPARE(FindQueueTime(runId, 1), 32000.0);
        InitFinishBuffer();
        // Status 1 marks an entry of the start queue; entries of the finish queue have 0. Both can
        // have the same number in the same queue without clashing.
        FinishBuf.Status = 1;
        FinishBuf.NoInQueue = 1;
        FinishBuf.Id_Run = runId;
        FinishBuf.FinishTime = StrToPackedTime(QStringLiteral("9.30"));
        QVERIFY(AppendCurrentRecord(rkFinishQueue));
        // The caller's entry stays current across the look-up.
        QVERIFY(FindFinishEntry(1, 1, 0, 1));
        QCOMPARE(FindQueueTime(runId, 1), 9.30);
        QCOMPARE(FinishBuf.Status, uint8_t(0));
        // Proves that the look-up restored the record position as well as the buffer: had it
        // stayed on the start entry, this write would go there and 7.50 would not be found below.
        FinishBuf.FinishTime = StrToPackedTime(QStringLiteral("7.50"));
        WriteCurrentRecord(rkFinishQueue);
        QVERIFY(FindFinishEntry(1, 1, 0, 1));
        QCOMPARE(timeText(FinishBuf.FinishTime), QStringLiteral("7.50"));

        EventSettingsBuf.CheckCheckTime = 0;
        const TECardRecord card
            = makeCard(101, 24, QString(), QString(), QStringLiteral("10:30:00"), CleanPunches);
        QCOMPARE(ProcessReadOutCard(101, 0, nullptr, card.FinishEntry.Time, 1, card), runId);
        // The queue's 9.30 replaces the 10.00 the run was created with, and 30.00 less 9.30 gives
        // 20.30.
        QCOMPARE(timeText(runById(runId).StartTime), QStringLiteral("9.30"));
        QCOMPARE(resultText(runById(runId)), QStringLiteral("20.30"));
    }
};

// Runs the test slots without a graphical application, which works because dialogs, picker and
// sounds are scripted. The moc file is included because the Q_OBJECT class is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestCardToResult)
#include "tst_cardtoresult.moc"
