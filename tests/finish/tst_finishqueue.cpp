#include "common/MyMessageDlg.h"
#include "finish/CardLogTailer.h"
#include "finish/CardToResult.h"
#include "finish/CilFrontaRows.h"
#include "finish/FinishQueue.h"
#include "finish/FinishTools.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A line of the radio system's fixed log: card, check, start and finish, the four controls and
// a code 0 that ends them.
QByteArray radioLine(int32_t card, const QString &finish)
{
    QString line = QString::number(card).rightJustified(8)
        + QStringLiteral("    10:08:00   10:10:00   ") + finish + QStringLiteral("     ");
    const QStringList clocks {QStringLiteral("10:12:00"), QStringLiteral("10:15:30"),
        QStringLiteral("10:20:00"), QStringLiteral("10:25:10"), QStringLiteral("00:00:00")};
    for (int i = 0; i < clocks.size(); ++i)
        line += QString::number(i < 4 ? 31 + i : 0).rightJustified(3) + QLatin1Char(' ')
            + clocks.at(i) + QLatin1Char(' ');
    return line.toLatin1() + "\r\n";
}

QString pointerText(const QString &name)
{
    return QString::fromLatin1(ReadFileBytes(name)).trimmed();
}

} // namespace

// The finish queue while it reads the card logs: one line per tick from the readers in turn,
// each card processed and put into the queue of the grid's lane.
class TestFinishQueue : public QObject
{
    Q_OBJECT

    QueueEvent event;

private Q_SLOTS:
    void cleanup()
    {
        SetFinishCompetitorView({});
        ResetFinishQueueSettings();
        event.close();
    }

    // Three cards in the radio system's log: three ticks, and the pointer at the log's end.
    void threeLinesThreeTicks_data() { EventStore::modeRows(); }
    void threeLinesThreeTicks()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        QTemporaryDir radio;
        CardLogSettings.RacomEPL = true;
        CardLogSettings.RacomEPLFile = radio.filePath(QStringLiteral("radio.txt"));
        WriteFileBytes(CardLogSettings.RacomEPLFile,
            radioLine(101, "10:27:00") + radioLine(102, "10:30:00") + radioLine(103, "10:31:00"));
        TCardLogTailer tailer;
        QCOMPARE(tailer.PointerName(1), CurrentEventName + QStringLiteral("11.RPC"));
        WriteFileBytes(tailer.PointerName(1), "0\r\n");
        tailer.CheckReaderQueue(false, 1);
        TCilFrontaRows grid;
        grid.Reload();
        QList<int32_t> shown;
        SetFinishCompetitorView([&](int32_t run) { shown.append(run); });

        for (int i = 0; i < 3; ++i)
            QCOMPARE(tailer.Tick(grid), TCardLogTailer::tkProcessed);
        QCOMPARE(tailer.Tick(grid), TCardLogTailer::tkNothing);
        QCOMPARE(pointerText(tailer.PointerName(1)),
            QString::number(QFileInfo(CardLogSettings.RacomEPLFile).size()));
        const auto &runs = event.runOfCard;
        QCOMPARE(QueueEvent::queue(1),
            (QStringList {QStringLiteral("1:%1@27.00").arg(runs[101]),
                QStringLiteral("2:%1@30.00").arg(runs[102]),
                QStringLiteral("3:%1@31.00").arg(runs[103])}));
        QCOMPARE(QueueEvent::result(runs[102]), QStringLiteral("20.00"));
        QCOMPARE(grid.RowCount(), 3);
        QCOMPARE(grid.CurrentRow(), 3);
        QCOMPARE(shown, (QList<int32_t> {runs[101], runs[102], runs[103]}));
    }

    // Each reader keeps its own offset; the ticks take their logs in turn.
    void twoReadersInTurn()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        QueueEvent::appendBytes(
            QueueEvent::logName(1, 4), QueueEvent::line(101) + QueueEvent::line(102));
        QueueEvent::appendBytes(QueueEvent::logName(1, 3), QueueEvent::line(103));
        TCardLogTailer tailer;
        TCilFrontaRows grid;
        QList<int32_t> cards;
        for (int i = 0; i < 4; ++i) {
            if (tailer.Tick(grid) == TCardLogTailer::tkProcessed) cards.append(tailer.LastCard());
        }
        QCOMPARE(cards, (QList<int32_t> {101, 103, 102}));
        QCOMPARE(tailer.Offset(1), QFileInfo(QueueEvent::logName(1, 4)).size());
        QCOMPARE(tailer.Offset(2), QFileInfo(QueueEvent::logName(1, 3)).size());
        QCOMPARE(pointerText(tailer.PointerName(2)), QString::number(tailer.Offset(2)));
    }

    // A line still being written is left until its end is there; a line that is no card is
    // passed over and reading goes on.
    void partialAndMalformedLines()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        const QString log = QueueEvent::logName(1, 4);
        const QByteArray second = QueueEvent::line(102);
        QueueEvent::appendBytes(log, QueueEvent::line(101) + second.left(40));
        TCardLogTailer tailer;
        TCilFrontaRows grid;
        const auto tickReader1 = [&] {
            const TCardLogTailer::TTickResult r = tailer.Tick(grid);
            tailer.Tick(grid); // reader 2 has no log
            return r;
        };
        QCOMPARE(tickReader1(), TCardLogTailer::tkProcessed);
        const qint64 firstEnd = tailer.Offset(1);
        QCOMPARE(tickReader1(), TCardLogTailer::tkNothing);
        QCOMPARE(tailer.Offset(1), firstEnd);

        QueueEvent::appendBytes(log, second.mid(40));
        QByteArray broken = QueueEvent::line(103);
        broken.replace("C/10:08:00", "C/10:xx:00");
        QueueEvent::appendBytes(log, broken + QueueEvent::line(104));
        QCOMPARE(tickReader1(), TCardLogTailer::tkProcessed);
        QCOMPARE(tailer.LastCard(), 102);
        QCOMPARE(QueueEvent::result(event.runOfCard[102]), QStringLiteral("17.00"));
        QCOMPARE(tickReader1(), TCardLogTailer::tkSkipped);
        QCOMPARE(tickReader1(), TCardLogTailer::tkProcessed);
        QCOMPARE(tailer.LastCard(), 104);
        QCOMPARE(tailer.Offset(1), QFileInfo(log).size());
        QCOMPARE(grid.RowCount(), 3);
    }

    // The e-card action of the event decides the queue entry, always in the grid's own lane.
    void eCardActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("typedRows");
        QTest::addColumn<int>("otherEntry");
        QTest::addColumn<QString>("queue"); // %1 the run
        QTest::addColumn<QString>("result");
        QTest::newRow("0 appends with the card's finish") << 0 << 0 << 0 << "1:%1@27.00"
                                                          << "17.00";
        QTest::newRow("1 fills the first row without a run")
            << 1 << 2 << 0 << "1:%1@28.00,2:0@29.00"
            << "18.00";
        QTest::newRow("2 only reads, the grid follows the queue") << 2 << 0 << 1 << "1:%1@27.00"
                                                                  << "17.00";
    }
    void eCardActions()
    {
        QFETCH(int, action);
        QFETCH(int, typedRows);
        QFETCH(int, otherEntry);
        QFETCH(QString, queue);
        QFETCH(QString, result);
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ECardAction = uint8_t(action);
        EventSettingsBuf.ReadFinishTime = action == 1 ? 0 : 1;
        const int32_t run = event.runOfCard[101];
        for (int i = 1; i <= typedRows; ++i)
            AppendQueueEntry(2, 0, i, 0, 27.0 + i);
        TCilFrontaRows grid(0, 2);
        grid.Reload();
        // Another station of the lane wrote the entry already.
        if (otherEntry) AppendQueueEntry(2, 0, 1, run, 27.0);
        QueueEvent::appendBytes(QueueEvent::logName(2, 4), QueueEvent::line(101));
        TCardLogTailer tailer(2);
        QCOMPARE(tailer.Tick(grid), TCardLogTailer::tkProcessed);
        QCOMPARE(QueueEvent::queue(2).join(QLatin1Char(',')), queue.arg(run));
        QVERIFY(QueueEvent::queue(1).isEmpty());
        QCOMPARE(QueueEvent::result(run), result);
        QCOMPARE(grid.NextRow(), 2);
        QCOMPARE(grid.CellText(2, 1), QString::number(QueueEvent::run(run).Id_Comp));
        // Loaded again, the lane keeps its rows.
        TCilFrontaRows again(0, 2);
        again.Reload();
        QCOMPARE(again.RowCount(), qMax(typedRows, 1));
        QCOMPARE(again.NextRow(), 2);
    }

    // Waiting for a time typed in: without a row to take the card it is not processed.
    void firstEmptyRowMissing()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ECardAction = 1;
        ScriptedDialogs dialogs;
        QueueEvent::appendBytes(QueueEvent::logName(1, 4), QueueEvent::line(101));
        TCardLogTailer tailer;
        TCilFrontaRows grid;
        QCOMPARE(tailer.Tick(grid), TCardLogTailer::tkRefused);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("It is not possible to read 1 row of finish queue (reading finish "
                           "times without SI)"));
        QCOMPARE(QueueEvent::result(event.runOfCard[101]), QStringLiteral("-"));
    }

    // A card read before that belongs to one run: asked, unless the setting says not to.
    void cardReadAgain_data()
    {
        QTest::addColumn<bool>("doNotAsk");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("result");
        QTest::newRow("No keeps the first read") << false << int(mrNo) << 1 << "17.00";
        QTest::newRow("Yes reads again") << false << int(mrYes) << 1 << "20.00";
        QTest::newRow("not asked") << true << int(mrNo) << 0 << "20.00";
    }
    void cardReadAgain()
    {
        QFETCH(bool, doNotAsk);
        QFETCH(int, answer);
        QFETCH(int, boxes);
        QFETCH(QString, result);
        QVERIFY(event.open(StoreMode::OwnFiles));
        FinishQueueSettings.DoNotAskReadAgain = doNotAsk;
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = TModalResult(answer);
        const QString log = QueueEvent::logName(1, 4);
        QueueEvent::appendBytes(log, QueueEvent::line(101));
        TCardLogTailer tailer;
        TCilFrontaRows grid;
        QCOMPARE(tailer.Tick(grid), TCardLogTailer::tkProcessed);
        QueueEvent::appendBytes(log, QueueEvent::line(101, QStringLiteral("10:30:00")));
        tailer.Tick(grid);
        tailer.Tick(grid);
        QCOMPARE(dialogs.boxes.size(), boxes);
        if (boxes)
            QCOMPARE(dialogs.boxes.first().message,
                QStringLiteral("E-card 101 has already been read. Read it again and overwrite "
                               "existing data?"));
        QCOMPARE(QueueEvent::result(event.runOfCard[101]), result);
        QCOMPARE(grid.RowCount(), answer == mrNo && !doNotAsk ? 1 : 2);
    }

    // Unread cards and a pointer beyond the log when the window opens.
    void checkReaderQueue_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<qint64>("offset"); // -1: the log's size
        QTest::newRow("unread, read them")
            << QByteArray("0") << int(mrYes) << "Nonread" << qint64(0);
        QTest::newRow("unread, skip them")
            << QByteArray("0") << int(mrNo) << "Nonread" << qint64(-1);
        QTest::newRow("beyond, correct")
            << QByteArray("9999") << int(mrYes) << "Pointer" << qint64(-1);
        QTest::newRow("beyond, keep")
            << QByteArray("9999") << int(mrNo) << "Pointer" << qint64(9999);
    }
    void checkReaderQueue()
    {
        QFETCH(QByteArray, pointer);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(qint64, offset);
        QVERIFY(event.open(StoreMode::OwnFiles));
        const QString log = QueueEvent::logName(1, 4);
        QueueEvent::appendBytes(log, QueueEvent::line(101));
        TCardLogTailer tailer;
        WriteFileBytes(tailer.PointerName(1), pointer + "\r\n");
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = TModalResult(answer);
        tailer.CheckReaderQueue(true, 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.startsWith(question));
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("No. 1")));
        QCOMPARE(tailer.Offset(1), offset < 0 ? QFileInfo(log).size() : offset);
    }

    // Typing a time or a competitor into a row: the result or the start follows only when the
    // event says so.
    void cellEdit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("recalc");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("start");
        QTest::newRow("finish, processed") << 0 << true << "25.00"
                                           << "10.00";
        QTest::newRow("finish, not processed") << 0 << false << "-"
                                               << "10.00";
        QTest::newRow("start, processed") << 1 << true << "-"
                                          << "12.30";
        QTest::newRow("start, not processed") << 1 << false << "-"
                                              << "10.00";
    }
    void cellEdit()
    {
        QFETCH(int, mode);
        QFETCH(bool, recalc);
        QFETCH(QString, result);
        QFETCH(QString, start);
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.QueueRecalc = recalc ? 1 : 0;
        EventSettingsBuf.ElectronicPunching = 0;
        const int32_t run = event.runOfCard[102];
        TCilFrontaRows grid(mode);
        grid.Reload();
        grid.SetCellText(1, 1, mode == 0 ? QStringLiteral("35.00") : QStringLiteral("12.30"));
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(
            grid.CellText(1, 1), mode == 0 ? QStringLiteral("35.00") : QStringLiteral("12.30"));
        QCOMPARE(QueueEvent::result(run), QStringLiteral("-"));
        grid.SetCellText(2, 1, QString::number(QueueEvent::run(run).Id_Comp));
        QCOMPARE(grid.CellText(4, 1), QStringLiteral("Runner 102"));
        QCOMPARE(grid.CellText(9, 1), QStringLiteral("102"));
        QCOMPARE(QueueEvent::result(run), result);
        QCOMPARE(PackedTimeToStr(QueueEvent::run(run).StartTime).trimmed(), start);
        QCOMPARE(grid.NextRow(), 2);
        // "-" marks a row that has nobody; an unknown number leaves it open.
        grid.SetCellText(2, 2, QStringLiteral("-"));
        QCOMPARE(grid.CellText(2, 2), QStringLiteral("-"));
        QCOMPARE(grid.NextRow(), 3);
        grid.SetCellText(2, 3, QStringLiteral("999"));
        QVERIFY(FindFinishEntry(1, 1, mode, 3));
        QCOMPARE(FinishBuf.Id_Run, 0);
        QVERIFY(!grid.IsCellValid(1, QStringLiteral(" ")));
    }

    // A time the queue cannot read is refused with a message: no row without a time is added
    // for it, and a row's stored time stays.
    void malformedTimeIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char *text : {"10.75", "10..30", "10-30", ".", "-10.30"})
            QTest::newRow(text) << text;
    }
    void malformedTimeIsRefused()
    {
        QFETCH(QString, typed);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        TCilFrontaRows grid;
        grid.Reload();
        grid.SetCellText(1, 1, typed);
        QCOMPARE(grid.RowCount(), 0);
        grid.SetCellText(1, 1, QStringLiteral("35.00"));
        grid.SetCellText(1, 1, typed);
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.CellText(1, 1), QStringLiteral("35.00"));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Time %1 is not valid: enter minutes.seconds, seconds 0 to 59.")
                .arg(typed));
    }

    // A deleted row leaves a gap in the stored positions: every row still means the entry
    // listed on it, for the competitor shown, the next card, "Změnit záv." and the tools.
    void deletedRowKeepsRowsTheirEntries_data() { EventStore::modeRows(); }
    void deletedRowKeepsRowsTheirEntries()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventSettingsBuf.ElectronicPunching = 0;
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        const auto run = [this](int32_t card) { return event.runOfCard[card]; };
        // Anna, Bert, Cyril, Dora, Emil carry the cards 101..105, Fanny 106.
        TCilFrontaRows rows(0);
        rows.Reload();
        for (int32_t card = 101; card <= 105; ++card)
            rows.AppendQueueItem(run(card), 20.0 + (card - 100));
        rows.DeleteRowData(2);
        QCOMPARE(rows.RowCount(), 4);
        QList<int32_t> shown;
        SetFinishCompetitorView([&shown](int32_t runId) { shown.append(runId); });
        for (int row = 2; row <= 4; ++row)
            rows.ShowRowCompetitor(row);
        QCOMPARE(shown, (QList<int32_t> {run(103), run(104), run(105)}));

        // Fanny's card takes the row after Emil's, and that row shows her.
        ProcessReadOutCard(
            106, 0, &rows, 27.00, 1, QueueEvent::card(106, QStringLiteral("10:27:00")));
        QCOMPARE(rows.RowCount(), 5);
        QCOMPARE(rows.CurrentRow(), 5);
        QVERIFY(rows.ReadRow(rows.CurrentRow()));
        QCOMPARE(FinishBuf.Id_Run, run(106));
        shown.clear();
        rows.ShowRowCompetitor(rows.CurrentRow());
        QCOMPARE(shown, QList<int32_t> {run(106)});

        // "Změnit záv." on row 3 gives Dora's card to the one chosen.
        PickedCompetitor pick;
        pick.competitor = QueueEvent::run(run(104)).Id_Comp;
        SetCardAssignUi(&pick);
        QVERIFY(rows.ChangeRowCompetitor(3, 1));
        SetCardAssignUi(nullptr);
        QCOMPARE(pick.card, 104);

        // The tools recompute rows 2-4 with the queue's times: Cyril, Dora and Emil.
        RecalcFromFinishQueue(1, 2, 4, 1, 0);
        QCOMPARE(QueueEvent::result(run(101)), QStringLiteral("-"));
        QCOMPARE(QueueEvent::result(run(103)), QStringLiteral("13.00"));
        QCOMPARE(QueueEvent::result(run(104)), QStringLiteral("14.00"));
        QCOMPARE(QueueEvent::result(run(105)), QStringLiteral("15.00"));
    }

    // A time typed into the start queue is a start: it never becomes the finish of the splits.
    // Processed, the card is checked again with it and the running time follows; a start not
    // before the finish is refused, and a runner not yet finished gets his start alone.
    void startQueueEditIsAStart_data()
    {
        QTest::addColumn<bool>("recalc");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("finishSplit");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("boxes");
        QTest::newRow("not processed") << false << true << "15.00" << "10.00" << "17.00"
                                       << "17.00" << 0;
        QTest::newRow("processed") << true << true << "15.00" << "15.00" << "12.00" << "12.00"
                                   << 0;
        QTest::newRow("processed, after the finish")
            << true << true << "30.00" << "10.00" << "17.00" << "17.00" << 1;
        QTest::newRow("processed, not finished yet")
            << true << false << "15.00" << "15.00" << "none" << "-" << 0;
    }
    void startQueueEditIsAStart()
    {
        QFETCH(bool, recalc);
        QFETCH(bool, read);
        QFETCH(QString, typed);
        QFETCH(QString, start);
        QFETCH(QString, finishSplit);
        QFETCH(QString, result);
        QFETCH(int, boxes);
        QVERIFY(event.open(StoreMode::OwnFiles));
        const int32_t run = event.runOfCard[101];
        if (read)
            ProcessReadOutCard(
                101, 0, nullptr, 27.00, 1, QueueEvent::card(101, QStringLiteral("10:27:00")));
        const auto finishSplitText = [run] {
            if (!FindSplit(1, run, 5)) return QStringLiteral("none");
            return PackedTimeToStr(SplitBuf.AbsTime).trimmed();
        };
        EventSettingsBuf.QueueRecalc = recalc ? 1 : 0;
        ScriptedDialogs dialogs;
        TCilFrontaRows rows(1);
        rows.Reload();
        rows.SetCellText(2, 1, QString::number(QueueEvent::run(run).Id_Comp));
        rows.SetCellText(1, 1, typed);
        QCOMPARE(dialogs.boxes.size(), boxes);
        // A refused start leaves the row as it was, without a time.
        QCOMPARE(rows.CellText(1, 1), boxes ? QString() : typed);
        QCOMPARE(PackedTimeToStr(QueueEvent::run(run).StartTime).trimmed(), start);
        QCOMPARE(finishSplitText(), finishSplit);
        QCOMPARE(QueueEvent::result(run), result);
        if (!read) QCOMPARE(EventStore::liveIds(rkSplit).size(), 0);

        // A later recalculation of the result (the queue's tools, the finish window) takes the
        // start from the start queue: once processed it gives the same result, a refused start
        // included.
        if (!recalc || !read) return;
        const TRunRecord now = QueueEvent::run(run);
        WriteCompetitorResult(CurrentStage, run, QString(), now.CheckTime, now.StartTime,
            now.FinishTime, 0, true, 0, 0, now.Points, true);
        QCOMPARE(PackedTimeToStr(QueueEvent::run(run).StartTime).trimmed(), start);
        QCOMPARE(QueueEvent::result(run), result);
    }
};

QTEST_GUILESS_MAIN(TestFinishQueue)
#include "tst_finishqueue.moc"
