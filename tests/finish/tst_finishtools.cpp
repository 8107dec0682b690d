/*
 * Checks the batch tools of the finish against a small event whose runs belong to cards from 101
 * up. The tests that touch the store open the event themselves, fill it with queue entries,
 * punches or a card log, and queue the dialog answers before calling a tool, because the tool asks
 * for them while it runs. The outcome is read back from the stored records and compared as short
 * texts, so one expectation shows runs, times and gaps together. Tools work through global
 * settings and record buffers, so a buffer is loaded by a find or get call just before it is read.
 */
#include "common/MyMessageDlg.h"
#include "finish/CardLogRereading.h"
#include "finish/CardToResult.h"
#include "finish/FinishQueue.h"
#include "finish/FinishTools.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

QString timeOrDash(const TPackedTime &t)
{
    // Only the minutes decide: a punch appended with time 32000 reads back as "-". The text ends
    // at the seconds, so tenths have to be checked on the record itself.
    return t.Minutes == NoTime.Minutes ? QStringLiteral("-") : PackedTimeToStr(t).trimmed();
}

// The runs' results, punch counts and finishes of the cards 101..106 in card order.
QStringList stageState(const QueueEvent &event)
{
    QStringList state;
    for (int32_t card = 101; card <= 106; ++card) {
        const TRunRecord run = QueueEvent::run(event.runOfCard.value(card));
        // The result is a time such as 17.00, a status number such as rsMissingPunch, or "-" for a
        // run without a result. A change in result, punch count or finish therefore shows up in
        // one string.
        state << QStringLiteral("%1 %2 %3 %4")
                     .arg(card)
                     .arg(QueueEvent::result(run.Header.Id))
                     .arg(run.PunchesNo)
                     .arg(timeOrDash(run.FinishTime));
    }
    return state;
}

// Counts the live punches of the whole store, including those of a card without a run, which
// stageState cannot show.
int punchCount()
{
    return int(EventStore::liveIds(rkPunch).size());
}

} // namespace

// The batch tools of the finish and the finish data rebuilt from the race's files.
class TestFinishTools : public QObject
{
    Q_OBJECT

    QueueEvent event;

    // A finish queue of `rows` entries in lane 1 with times 1.00, 2.00, ... and runs 1, 2, ...
    static void fillQueue(int rows, int status = 0)
    {
        // The arguments are lane, status, row, run and time. Status 0 is the finish queue and 1
        // the start queue, and both may use the same row numbers.
        for (int i = 1; i <= rows; ++i)
            AppendQueueEntry(1, status, i, i, double(i));
    }

    // The cards 101..103 read as the finish reads them, and their log.
    void readThreeCards()
    {
        // All three runs start at 10.00. Card 101 finishes at 27.00 and gets 17.00, card 103
        // finishes at 40.00 and gets 30.00, and card 102 has only 3 punches and ends as a missing
        // punch.
        const QByteArray log = QueueEvent::line(101)
            + QueueEvent::line(102, QStringLiteral("10:31:00"), 3)
            + QueueEvent::line(103, QStringLiteral("10:40:00"));
        // The same bytes go to port 4's log and through the reader below, so a later reread of
        // that file can be compared with the first reading.
        WriteFileBytes(QueueEvent::logName(1, 4), log);
        // The lines end in CR LF: trimming removes the CR left by the split, and the empty piece
        // after the last line is skipped.
        for (const QByteArray &line : log.split('\n')) {
            TECardRecord card;
            if (!ParseReadOutLogLine(QString::fromLatin1(line.trimmed()), card, true)
                || card.CardNo <= 0)
                continue;
            ProcessReadOutCard(card.CardNo, 0, nullptr, card.FinishEntry.Time, 1, card);
        }
    }

private Q_SLOTS:
    // Qt Test runs this after every data row, also after a failed one, so the next row can open
    // the event in another store mode.
    void cleanup() { event.close(); }

    // The queue text is row:run@time. Item 1 moves times and item 2 moves runs; the vacated row
    // gets no time or run -1. Forward over 3..5 stays inside the range, so 5.00 drops out and row
    // 6 is untouched. Back over 2..4 also writes the row before the range: row 1 takes 2.00 and
    // loses its own 1.00.
    void shiftQueueEntries_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("queue");
        QTest::newRow("times forward 3..5")
            << 1 << 1 << 3 << 5 << "1:1@1.00 2:2@2.00 3:3@- 4:4@3.00 5:5@4.00 6:6@5.00";
        QTest::newRow("times back 2..4")
            << 1 << -1 << 2 << 4 << "1:1@2.00 2:2@3.00 3:3@4.00 4:4@- 5:5@5.00 6:6@6.00";
        QTest::newRow("competitors forward 5..6")
            << 2 << 1 << 5 << 6 << "1:1@1.00 2:2@2.00 3:3@3.00 4:4@4.00 5:-1@5.00 6:5@6.00";
        QTest::newRow("nothing when to is before from")
            << 1 << 1 << 4 << 3 << "1:1@1.00 2:2@2.00 3:3@3.00 4:4@4.00 5:5@5.00 6:6@6.00";
    }
    void shiftQueueEntries()
    {
        QFETCH(int, item);
        QFETCH(int, step);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, queue);
        QVERIFY(event.open(StoreMode::Tables));
        fillQueue(6);
        // It has the same lane and row number as a finish entry, so a shift that ignored the
        // status would change it.
        AppendQueueEntry(1, 1, 3, 9, 30.0); // the start queue stays as it is
        ShiftQueueEntries(0, 1, from, item, step, to);
        QCOMPARE(QueueEvent::queue(1).join(QLatin1Char(' ')), queue);
        QCOMPARE(QueueEvent::queue(1, 1), QStringList {QStringLiteral("3:9@30.00")});
    }

    // Runs starting from minute 60 start half a minute earlier; no start stays no start.
    void shiftStartTimes_data() { EventStore::modeRows(); }
    void shiftStartTimes()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        const int32_t at60 = event.addRunner(201, QStringLiteral("60.00"));
        const int32_t before = event.addRunner(202, QStringLiteral("59.59"));
        const int32_t none = event.addRunner(203, QString());
        const int32_t later = event.addRunner(204, QStringLiteral("75.10"));
        ScriptedDialogs dialogs;
        // The answers are used in the order of the questions: first the difference, then the
        // minute to start from.
        dialogs.inputs = {QStringLiteral("-0.30"), QStringLiteral("60")};
        ShiftStartTimes();
        QCOMPARE(dialogs.queries,
            (QStringList {QStringLiteral("Move start in format \"1.42\"|Time difference|0.00"),
                QStringLiteral("Move from minute|Move from minute|0")}));
        // Times are minutes.seconds, so 60.00 less 0.30 borrows a minute and gives 59.30, and
        // 75.10 gives 74.40. 59.59 lies one second below the limit and stays.
        QCOMPARE(timeOrDash(QueueEvent::run(at60).StartTime), QStringLiteral("59.30"));
        QCOMPARE(timeOrDash(QueueEvent::run(before).StartTime), QStringLiteral("59.59"));
        QCOMPARE(QueueEvent::run(none).StartTime, NoTime);
        QCOMPARE(timeOrDash(QueueEvent::run(later).StartTime), QStringLiteral("74.40"));
        QCOMPARE(
            timeOrDash(QueueEvent::run(event.runOfCard[101]).StartTime), QStringLiteral("10.00"));
        // A difference of 0 moves nothing and asks no more.
        dialogs.queries.clear();
        dialogs.inputs = {QStringLiteral("0.00")};
        ShiftStartTimes();
        QCOMPARE(dialogs.queries.size(), 1);
    }

    // Only the codes of the list, from the minute given, and only punches with a time.
    void shiftPunchTimes()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        // The punches differ in one condition at a time: 31 after minute 10, another code, 31
        // before minute 10, and 31 without a time.
        QVERIFY(AppendPunch(500, 0, 1, 31, 12.00));
        QVERIFY(AppendPunch(500, 0, 2, 32, 15.00));
        QVERIFY(AppendPunch(500, 0, 3, 31, 5.00));
        QVERIFY(AppendPunch(500, 0, 4, 31, 32000));
        ScriptedDialogs dialogs;
        // This list has a blank before 32, and the punch of 32 at 15.00 stays although it is past
        // minute 10; the call at the end, without the blank, counts it.
        dialogs.inputs = {QStringLiteral("1.30"), QStringLiteral("31, 32"), QStringLiteral("10")};
        ShiftPunchTimes();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("1 punch times replaced"));
        QStringList times;
        for (int n = 1; n <= 4; ++n) {
            QVERIFY(FindPunch(1, 500, 0, n));
            times << timeOrDash(PunchBuf.PunchTime);
        }
        QCOMPARE(times, (QStringList {"13.30", "15.00", "5.00", "-"}));
        // From minute 0 the punches at 13.30, 15.00 and 5.00 all qualify. The fourth has no time
        // and is not counted.
        QCOMPARE(ShiftPunchTimesBy(-1.30, QStringLiteral("31,32"), 0), 3);
    }

    // Rows in range with a run are computed again from the queue's times; rows without a
    // competitor are passed over, a run that is gone is told.
    void recalcFromFinishQueue()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ElectronicPunching = 0;
        const int32_t a = event.runOfCard[101];
        const int32_t b = event.runOfCard[102];
        AppendQueueEntry(1, 0, 1, a, 30.00);
        AppendQueueEntry(1, 0, 2, 0, 31.00);
        AppendQueueEntry(1, 0, 3, -1, 32.00);
        // No run has this number. Unlike the 0 and -1 of rows 2 and 3, which pass silently, it
        // brings up the message about row 4.
        AppendQueueEntry(1, 0, 4, 9999, 33.00);
        AppendQueueEntry(1, 0, 5, b, 34.00);
        // Row 6 lies just past the last row entered, 5, so the run of card 103 must stay without a
        // result.
        AppendQueueEntry(1, 0, 6, event.runOfCard[103], 35.00);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        dialogs.inputs = {QStringLiteral("1"), QStringLiteral("5")};
        RecalcFromFinishQueue(1, 0, 0, 0, 0);
        QCOMPARE(dialogs.queries,
            (QStringList {QStringLiteral("From line in queue|Row|1"),
                QStringLiteral("To line in queue|Row|1")}));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Use finish times from the queue"));
        QCOMPARE(dialogs.boxes.at(1).message, QStringLiteral("Competitor on the row 4 not found"));
        // The result is the queue's time less the start at 10.00: 30.00 gives 20.00 and 34.00
        // gives 24.00.
        QCOMPARE(QueueEvent::result(a), QStringLiteral("20.00"));
        QCOMPARE(QueueEvent::result(b), QStringLiteral("24.00"));
        QCOMPARE(QueueEvent::result(event.runOfCard[103]), QStringLiteral("-"));
    }

    void copyStartQueueTimes()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        AppendQueueEntry(1, 1, 1, event.runOfCard[101], 3.00);
        AppendQueueEntry(1, 1, 2, event.runOfCard[102], 4.00);
        // A finish entry among the start entries: its 5.00 must not become a start time, so card
        // 103 keeps 10.00.
        AppendQueueEntry(1, 0, 3, event.runOfCard[103], 5.00);
        CopyStartQueueTimes(1, 3, 1);
        QCOMPARE(
            timeOrDash(QueueEvent::run(event.runOfCard[101]).StartTime), QStringLiteral("3.00"));
        QCOMPARE(
            timeOrDash(QueueEvent::run(event.runOfCard[102]).StartTime), QStringLiteral("4.00"));
        QCOMPARE(
            timeOrDash(QueueEvent::run(event.runOfCard[103]).StartTime), QStringLiteral("10.00"));
    }

    // Re-reading one port's log after clearing gives every card of that log the result it had;
    // the cards another reader of the lane read (and a stray punch) keep theirs.
    void rereadAllWithDeletion_data() { EventStore::modeRows(); }
    void rereadAllWithDeletion()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        readThreeCards();
        const auto &runs = event.runOfCard;
        const QByteArray otherPort = QueueEvent::line(104, QStringLiteral("10:29:00"));
        // Card 104 is in the same lane but in port 3's log, so rereading port 4 cannot bring it
        // back if the clearing removes it.
        WriteFileBytes(QueueEvent::logName(1, 3), otherPort);
        TECardRecord other;
        QVERIFY(ParseReadOutLogLine(QString::fromLatin1(otherPort.trimmed()), other, true));
        ProcessReadOutCard(104, 0, nullptr, other.FinishEntry.Time, 1, other);
        AppendQueueEntry(1, 0, 1, runs[104], 29.00);
        // Taken before the result is spoiled, since this is the state the reread has to restore.
        const QStringList read = stageState(event);
        QCOMPARE(read.first(), QStringLiteral("101 17.00 4 27.00"));
        QCOMPARE(read.at(1), QStringLiteral("102 %1 3 31.00").arg(rsMissingPunch));
        QCOMPARE(read.at(3), QStringLiteral("104 19.00 4 29.00"));
        // Spoil a result and leave a stray punch of the stage behind.
        QVERIFY(GetRecordById(rkRun, runs[101]));
        // 1.00 replaces the 17.00 of card 101, so the final comparison fails if the reread merely
        // leaves old results standing.
        RunBuf.RunTime = StrToPackedTime(QStringLiteral("1.00"));
        WriteRecord(rkRun);
        QVERIFY(AppendPunch(777, 0, 1, 31, 3.00));
        // Counted with the stray punch included: the reread must keep it and must neither lose nor
        // double the punches of the three cards.
        const int punches = punchCount();

        ScriptedDialogs dialogs;
        // The first yes takes all cards of the log, the second confirms the deletion. After a no
        // to the first, as in rereadOneCard, a card number is asked for before the port.
        dialogs.answers = {mrYes, mrYes};
        dialogs.inputs = {QStringLiteral("4")};
        ReadCompetitorsFromLog();
        QCOMPARE(dialogs.queries, QStringList {QStringLiteral("Enter com port number|COM port|4")});
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(1).message,
            QStringLiteral("Delete all punches and results from the stage 1"));
        QCOMPARE(stageState(event), read);
        QCOMPARE(punchCount(), punches);
        // The entry of card 104 survives in row 1, and the reread cards follow from row 2 in the
        // order of the log.
        QCOMPARE(QueueEvent::queue(1),
            (QStringList {QStringLiteral("1:%1@29.00").arg(runs[104]),
                QStringLiteral("2:%1@27.00").arg(runs[101]),
                QStringLiteral("3:%1@31.00").arg(runs[102]),
                QStringLiteral("4:%1@40.00").arg(runs[103])}));
        int place = 0;
        int count = 0;
        FindPlaceInList(event.classId, QueueEvent::run(runs[101]).Id_Comp, place, count);
        // The test builds no place lists itself, so the reread has to leave them current. 17.00
        // leads 19.00 and 30.00, and card 102 with its missing punch is not among the 3.
        QCOMPARE(qMakePair(place, count), qMakePair(1, 3));
    }

    // One card: only its lines, its entry after the lane's last.
    void rereadOneCard()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        WriteFileBytes(QueueEvent::logName(1, 4),
            QueueEvent::line(101) + QueueEvent::line(102) + QueueEvent::line(103));
        // This entry without a run occupies row 1, so the reread card must be added as row 2.
        AppendQueueEntry(1, 0, 1, 0, 20.00);
        ScriptedDialogs dialogs;
        // No declines rereading the whole log, which makes the tool ask for the card, 102, and
        // then for the port, 4.
        dialogs.answers = {mrNo};
        dialogs.inputs = {QStringLiteral("102"), QStringLiteral("4")};
        ReadCompetitorsFromLog();
        QCOMPARE(QueueEvent::result(event.runOfCard[102]), QStringLiteral("17.00"));
        QCOMPARE(QueueEvent::result(event.runOfCard[101]), QStringLiteral("-"));
        QCOMPARE(QueueEvent::queue(1),
            (QStringList {QStringLiteral("1:0@20.00"),
                QStringLiteral("2:%1@27.00").arg(event.runOfCard[102])}));
    }

    // Every line end a text editor may leave behind ends a line of the log, and the mark of a
    // UTF-8 file is no part of its first line.
    void rereadEditedLog_data()
    {
        QTest::addColumn<QByteArray>("log");
        const QByteArray lines = QueueEvent::line(101)
            + QueueEvent::line(102, QStringLiteral("10:31:00"), 3)
            + QueueEvent::line(103, QStringLiteral("10:40:00"));
        QTest::newRow("CR LF") << lines;
        QTest::newRow("LF") << QByteArray(lines).replace("\r\n", "\n");
        // Both fixture files must hold the same three cards and times as the lines above, because
        // all rows share one expectation.
        QTest::newRow("CR alone") << ReadFileBytes(
            QStringLiteral(TRELKIN_FIXTURES "/damaged/cardlog-cr-only.EPL"));
        // Drops the final CR LF, so card 103 is read only if the end of the file also ends a line.
        QTest::newRow("no end after the last") << lines.chopped(2);
        QTest::newRow("UTF-8 mark")
            << ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/cardlog-utf8-bom.EPL"));
    }
    void rereadEditedLog()
    {
        QFETCH(QByteArray, log);
        QVERIFY(event.open(StoreMode::OwnFiles));
        WriteFileBytes(QueueEvent::logName(1, 4), log);
        // Card 0 stands for every card in the log of port 4.
        QVERIFY(RereadCardLog(0, 4, false, 1));
        QCOMPARE(stageState(event).mid(0, 3),
            (QStringList {QStringLiteral("101 17.00 4 27.00"),
                QStringLiteral("102 %1 3 31.00").arg(rsMissingPunch),
                QStringLiteral("103 30.00 4 40.00")}));
        // Exactly three entries also means that no empty piece between line ends was taken for a
        // card.
        QCOMPARE(QueueEvent::queue(1).size(), 3);
    }

    void missingLogChangesNothing()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        // Gives the runs results that could be lost; the log this writes is removed again on the
        // next line.
        readThreeCards();
        QFile::remove(QueueEvent::logName(1, 4));
        const QStringList before = stageState(event);
        ScriptedDialogs dialogs;
        QVERIFY(!RereadCardLog(0, 4, true, 1));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("File %1 not found").arg(QueueEvent::logName(1, 4)));
        QCOMPARE(stageState(event), before);
    }

    // A time is minutes.seconds with tenths as the third decimal, so "12.34,5", 12 minutes 34.5
    // seconds, is 12.345. 32000 means no time, and 0.00,0 is read as that too.
    void finishTimesLineTime_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("time");
        QTest::newRow("as written") << "   0    12.34,5" << 12.345;
        QTest::newRow("tenths after a point") << "   0    12.34.5" << 12.345;
        QTest::newRow("no tenths") << "   0    12.34" << 12.34;
        QTest::newRow("zero is no time") << "   0     0.00,0" << 32000.0;
        QTest::newRow("empty is no time") << "   0 " << 32000.0;
    }
    void finishTimesLineTime()
    {
        QFETCH(QString, line);
        QFETCH(double, time);
        QCOMPARE(FinishTimesLineTime(line), time);
        // Real times must survive being written and read back. Rows without a time are left out of
        // this round trip.
        if (time != 32000.0) QCOMPARE(FinishTimesLineTime(FinishTimesLine(time)), time);
    }

    // The lane's finish entries take the times in turn; more lines add entries; the start queue
    // keeps its times.
    void loadFinishTimesFile_data() { EventStore::modeRows(); }
    void loadFinishTimesFile()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        // Two finish entries in lane 1 meet four lines in the file, so rows 3 and 4 are added with
        // run 0. The start entry and the lane 2 entry share row 1 to show that neither is
        // overwritten.
        AppendQueueEntry(1, 0, 1, 5, 1.00);
        AppendQueueEntry(1, 0, 2, 6, 2.00);
        AppendQueueEntry(1, 1, 1, 7, 3.00);
        AppendQueueEntry(2, 0, 1, 8, 4.00);
        // The file is looked for beside the event file, and the last digit of its name is the
        // lane: LoadFinishTimes(2) below asks for EVENT12.FTL.
        WriteFileBytes(QFileInfo(CurrentEventName).absolutePath() + QStringLiteral("/EVENT11.FTL"),
            "   0    12.34,5\r\n   0     0.00,0\r\n   0    13.10,2\r\n   0    14.00,0\r\n");
        ScriptedDialogs dialogs;
        LoadFinishTimesFile();
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(QueueEvent::queue(1).join(QLatin1Char(' ')),
            QStringLiteral("1:5@12.34 2:6@- 3:0@13.10 4:0@14.00"));
        QVERIFY(FindFinishEntry(1, 1, 0, 1));
        // The 5 tenths of 12.34,5 are stored as 50 hundredths, which the queue text above does not
        // show.
        QCOMPARE(FinishBuf.FinishTime.Hundredths, int8_t(50));
        QCOMPARE(QueueEvent::queue(1, 1), QStringList {QStringLiteral("1:7@3.00")});
        QCOMPARE(QueueEvent::queue(2), QStringList {QStringLiteral("1:8@4.00")});

        // Lane 2 has no file, so the call returns false and reports the missing name in a single
        // box.
        QVERIFY(!LoadFinishTimes(2));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.endsWith(QLatin1String("EVENT12.FTL not found")));
    }
};

// Runs without a GUI application, since ScriptedDialogs supplies the answers. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFinishTools)
#include "tst_finishtools.moc"
