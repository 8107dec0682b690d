#include "common/MyMessageDlg.h"
#include "common/SubUtil.h"
#include "finish/CardLogRereading.h"
#include "finish/CilFrontaRows.h"
#include "finish/FinishCompetitor.h"
#include "finish/FinishLane.h"
#include "finish/FinishQueue.h"
#include "finish/TimeMeasureDevices.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

QStringList fileLines(const QString &name)
{
    QString text = QString::fromLatin1(ReadFileBytes(name));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

// The finish window's work on one lane: card logs into the queue, the finish record to the
// server, the status buttons and the finish times by button or from timing files.
class TestFinishLane : public QObject
{
    Q_OBJECT

    QueueEvent event;

private Q_SLOTS:
    void cleanup()
    {
        SetDeviceClock({});
        event.close();
    }

    // The payload of the protocol's own example, and the record of a run of course 31-34 with
    // its finish 21: order 5 (one past the four controls), 33 bytes, the sum byte of the payload.
    void finishRecord()
    {
        QCOMPARE(FinishFramePayload(215, 4, 31), QByteArray("   215  4 31"));
        QVERIFY(event.open(StoreMode::OwnFiles));
        const int32_t run = event.runOfCard[101];
        const QByteArray frame = BuildFinishFrame(run);
        const QByteArray payload = QString::asprintf("%6d  5 21", run).toLatin1();
        QCOMPARE(frame.size(), 33);
        QCOMPARE(frame.left(11), QByteArray("STARTFINISH"));
        QCOMPARE(frame.mid(11, 12), payload);
        QCOMPARE(uint8_t(frame.at(23)), SumBytes(payload, payload.size()));
        QCOMPARE(frame.right(9), QByteArray("ENDFINISH"));
        // Nobody's card has no course to report.
        QVERIFY(BuildFinishFrame(-1).isEmpty());
        QVERIFY(BuildFinishFrame(9999).isEmpty());
    }

    // The link sends the record to a listening server and nothing once it is gone.
    void serverLinkSendsFrame()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TFinishServerLink link;
        QSignalSpy connected(&link, &TFinishServerLink::Connected);
        link.Connect(QStringLiteral("127.0.0.1:") + QString::number(server.serverPort()));
        QTRY_COMPARE(connected.size(), 1);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        QVERIFY(link.Send("STARTFINISHabcENDFINISH"));
        QByteArray received;
        QTRY_VERIFY((received += peer->readAll()).size() >= 23);
        QCOMPARE(received, QByteArray("STARTFINISHabcENDFINISH"));

        TFinishServerLink nowhere;
        QSignalSpy failed(&nowhere, &TFinishServerLink::Error);
        server.close();
        nowhere.Connect(QStringLiteral("127.0.0.1:") + QString::number(server.serverPort()));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!nowhere.Send("x"));
    }

    // A card read again asks first. Yes reads it into the same run (the use of the card it was
    // read for, not a new use nobody has); No leaves the first result and the queue alone.
    void cardReadAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("yes") << int(mrYes) << QStringLiteral("22.00");
        QTest::newRow("no") << int(mrNo) << QStringLiteral("17.00");
    }
    void cardReadAgain()
    {
        QFETCH(int, answer);
        QFETCH(QString, result);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        const QString log = QueueEvent::logName(1, 4);
        QueueEvent::appendBytes(log, QueueEvent::line(101));
        TFinishLaneReader reader(1, 1);
        reader.ReaderOn[0] = true;
        TCilFrontaRows rows(0, 1);
        rows.Reload();
        QList<int32_t> processed;
        reader.OnCardProcessed = [&](int32_t run, bool) { processed.append(run); };
        QCOMPARE(reader.Tick(rows), TFinishLaneReader::frProcessed);
        const int32_t run = event.runOfCard[101];
        QCOMPARE(QueueEvent::result(run), QStringLiteral("17.00"));
        QVERIFY(dialogs.boxes.isEmpty());

        QueueEvent::appendBytes(log, QueueEvent::line(101, QStringLiteral("10:32:00")));
        dialogs.answers = {TModalResult(answer)};
        const TFinishLaneReader::TTickResult second = reader.Tick(rows);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("Read it again?")));
        QCOMPARE(QueueEvent::result(run), result);
        if (answer == mrYes) {
            QCOMPARE(second, TFinishLaneReader::frProcessed);
            QCOMPARE(processed, (QList<int32_t> {run, run}));
            QCOMPARE(QueueEvent::queue(1),
                (QStringList {
                    QStringLiteral("1:%1@27.00").arg(run), QStringLiteral("2:%1@32.00").arg(run)}));
        } else {
            QCOMPARE(second, TFinishLaneReader::frRefused);
            QCOMPARE(processed, (QList<int32_t> {run}));
            QCOMPARE(QueueEvent::queue(1), (QStringList {QStringLiteral("1:%1@27.00").arg(run)}));
        }
    }

    // Finish times from the queue: a card takes the time of the next row without a competitor;
    // a card with no row left is reported and not processed, its line consumed.
    void finishTimeFromQueue()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ReadFinishTime = 0;
        ScriptedDialogs dialogs;
        QVERIFY(AppendQueueEntry(1, 0, 1, 0, 31.30) > 0);
        QueueEvent::appendBytes(
            QueueEvent::logName(1, 4), QueueEvent::line(101) + QueueEvent::line(102));
        TFinishLaneReader reader(1, 1);
        reader.ReaderOn[0] = true;
        TCilFrontaRows rows(0, 1);
        rows.Reload();
        QCOMPARE(reader.Tick(rows), TFinishLaneReader::frProcessed);
        QCOMPARE(QueueEvent::result(event.runOfCard[101]), QStringLiteral("21.30"));
        QCOMPARE(reader.Tick(rows), TFinishLaneReader::frRefused);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("2 row of finish queue")));
        QCOMPARE(QueueEvent::result(event.runOfCard[102]), QStringLiteral("-"));
        QCOMPARE(reader.Tick(rows), TFinishLaneReader::frNothing);
    }

    // The readers in turn: a reader's log only while its box is ticked.
    void readersInTurn()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        QueueEvent::appendBytes(
            QueueEvent::logName(1, 4), QueueEvent::line(101) + QueueEvent::line(102));
        QueueEvent::appendBytes(QueueEvent::logName(1, 3), QueueEvent::line(103));
        TCilFrontaRows rows(0, 1);
        rows.Reload();
        QList<int32_t> cards;
        const auto tick = [&](TFinishLaneReader &reader, int ticks) {
            for (int i = 0; i < ticks; ++i)
                if (reader.Tick(rows) == TFinishLaneReader::frProcessed)
                    cards.append(reader.LastCard());
        };
        TFinishLaneReader onlySecond(1, 1);
        onlySecond.ReaderOn[1] = true;
        tick(onlySecond, 3);
        QCOMPARE(cards, (QList<int32_t> {103}));

        TFinishLaneReader reader(1, 1);
        reader.ReaderOn[0] = true;
        reader.Tailer().SetOffset(2, QFileInfo(QueueEvent::logName(1, 3)).size());
        tick(reader, 3);
        QCOMPARE(cards, (QList<int32_t> {103, 101, 102}));
        QueueEvent::appendBytes(QueueEvent::logName(1, 3), QueueEvent::line(104));
        reader.ReaderOn[1] = true;
        tick(reader, 2);
        QCOMPARE(cards, (QList<int32_t> {103, 101, 102, 104}));
    }

    // Each button writes its status from the boxes ("Disq." the wrong-punch code, "DNS" clears
    // the result) and one change-log line of the lane with the button's number.
    void statusButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("result");
        QTest::newRow("Disq.") << int(fbDisqualified) << QStringLiteral("31950");
        QTest::newRow("DNF") << int(fbDidNotFinish) << QStringLiteral("31960");
        QTest::newRow("Aver.") << int(fbAverage) << QStringLiteral("31970");
        QTest::newRow("DNS") << int(fbDidNotStart) << QStringLiteral("-");
        QTest::newRow("Calculate") << int(fbCalculate) << QStringLiteral("20.00");
    }
    void statusButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, result);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        QueueEvent::appendBytes(QueueEvent::logName(2, 4), QueueEvent::line(101));
        TFinishLaneReader reader(2, 2);
        reader.ReaderOn[0] = true;
        TCilFrontaRows rows(0, 2);
        rows.Reload();
        QCOMPARE(reader.Tick(rows), TFinishLaneReader::frProcessed);
        const int32_t run = event.runOfCard[101];

        const TCompetitorResultTexts texts {QStringLiteral("8.00"), QStringLiteral("10.00"),
            QStringLiteral("30.00"), QStringLiteral("0"), QStringLiteral("0")};
        QVERIFY(SetFinishStatus(2, run, button, texts));
        QCOMPARE(QueueEvent::result(run), result);
        const QStringList lines = fileLines(ChangeLogFileName(CurrentEventName, 2, true));
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines.first().split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.at(1), QString::number(button));
        QCOMPARE(fields.at(4), QString::number(run));
        QCOMPARE(fields.at(7), QStringLiteral("30.00"));
        QVERIFY(!SetFinishStatus(2, 9999, button, texts));
    }

    // "Write time": a queue row and a finish-times line that reads back as the same time.
    void writtenTimeReadsBack()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        SetDeviceClock([] { return QTime(10, 27, 13, 480); });
        const TMinSec t = FinishButtonTime();
        QCOMPARE(MinSecToHundredths(t), MinSecToHundredths(27.134));
        TCilFrontaRows rows(0, 1);
        rows.Reload();
        QVERIFY(WriteFinishButtonTime(1, t, rows));
        QCOMPARE(rows.RowCount(), 1);
        const QStringList lines = fileLines(QFileInfo(CurrentEventName).absolutePath()
            + QLatin1Char('/') + FinishTimesFileName(CurrentEventName, 1));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(MinSecToHundredths(FinishTimesLineTime(lines.first())), MinSecToHundredths(t));
        // And through the re-reading of the whole file into the lane's queue.
        QVERIFY(LoadFinishTimes(1));
        QVERIFY(FindFinishEntry(CurrentStage, 1, 0, 1));
        QCOMPARE(MinSecToHundredths(PackedToMinSec(FinishBuf.FinishTime)), MinSecToHundredths(t));
    }

    void timingFileTime_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("begin");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("hundredths");
        QTest::newRow("from column 1") << "10:27:13.489" << 1 << true << qint64(3763348);
        QTest::newRow("column 0 is 1") << "10:27:13.489" << 0 << true << qint64(3763348);
        QTest::newRow("after a prefix") << "A;00:01:02.005 x" << 3 << true << qint64(6200);
        QTest::newRow("letters") << "10:2x:13.489" << 1 << false << qint64(0);
        QTest::newRow("too short") << "10:27:13.48" << 1 << false << qint64(0);
        QTest::newRow("empty") << "" << 1 << false << qint64(0);
    }
    void timingFileTime()
    {
        QFETCH(QString, line);
        QFETCH(int, begin);
        QFETCH(bool, ok);
        QFETCH(qint64, hundredths);
        TMinSec time = 0;
        QCOMPARE(ParseTimingFileTime(line, begin, time), ok);
        if (ok) QCOMPARE(MinSecToHundredths(time), hundredths);
    }

    // Every timing file is read once: a bad line is told and passed over, the lines after it
    // count, a line without the confirm character is passed over silently, and the file is
    // marked so the next import adds nothing.
    void timingFilesImportOnce()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        QTemporaryDir folder;
        WriteFileBytes(folder.filePath(QStringLiteral("a.txt")),
            "A 10:27:13.480\r\nB 10:28:00.000\r\nA 10:xx:00.000\r\nA 10:30:00.000\r\n\r\n");
        WriteFileBytes(folder.filePath(QStringLiteral("b.txt")), "A 10:31:00.000\n");
        TCilFrontaRows rows(0, 1);
        rows.Reload();
        QCOMPARE(ImportFinishTimeFiles(folder.path(), 3, 1, QLatin1Char('A'), rows), 3);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("line 3")));
        QCOMPARE(QueueEvent::queue(1),
            (QStringList {QStringLiteral("1:0@627.13"), QStringLiteral("2:0@630.00"),
                QStringLiteral("3:0@631.00")}));
        QCOMPARE(fileLines(TimingMarkFileName(folder.path())),
            (QStringList {QFileInfo(folder.filePath(QStringLiteral("a.txt"))).absoluteFilePath(),
                QFileInfo(folder.filePath(QStringLiteral("b.txt"))).absoluteFilePath()}));

        WriteFileBytes(folder.filePath(QStringLiteral("c.txt")), "A 10:40:00.000\r\n");
        // Lines ending in CR alone are lines too, not one line of the first time.
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/damaged/timing-cr-only.txt"),
            folder.filePath(QStringLiteral("d.txt"))));
        QCOMPARE(ImportFinishTimeFiles(folder.path(), 3, 1, QLatin1Char('A'), rows), 3);
        QCOMPARE(rows.RowCount(), 6);
        QCOMPARE(QueueEvent::queue(1).mid(3),
            (QStringList {QStringLiteral("4:0@640.00"), QStringLiteral("5:0@641.00"),
                QStringLiteral("6:0@642.00")}));
        QCOMPARE(dialogs.boxes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFinishLane)
#include "tst_finishlane.moc"
