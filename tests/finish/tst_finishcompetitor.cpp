#include "data/Competitors.h"
#include "finish/CardPunchEdit.h"
#include "finish/CardToResult.h"
#include "finish/FinishCompetitor.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

namespace {

// The codes of the card use's punches 1..n, "-" for a missing record.
QStringList punchCodes(int32_t cardNo, int count)
{
    QStringList codes;
    for (int n = 1; n <= count; ++n)
        codes << (FindPunch(CurrentStage, cardNo, 0, n) ? QString::number(PunchBuf.ContCode)
                                                        : QStringLiteral("-"));
    return codes;
}

QByteArray runBytes(int32_t runId)
{
    QByteArray bytes;
    if (ReadRecordById(rkRun, runId)) RunBuf.encode(bytes);
    return bytes;
}

// The card as its card log line gives it back, with race times.
TECardRecord readOutCard(int32_t cardNo, int punches = 4)
{
    TECardRecord card;
    ParseReadOutLogLine(
        QString::fromLatin1(QueueEvent::line(cardNo, QStringLiteral("10:27:00"), punches))
            .trimmed(),
        card, true);
    return card;
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// The competitor window's status buttons without the window, and the records behind the punches
// and split-times editors.
class TestFinishCompetitor : public QObject
{
    Q_OBJECT

    QueueEvent event;

    // The card's punches and splits as a read-out stores them; the run's punch count is set.
    void readCard(int32_t cardNo)
    {
        const TECardRecord card = readOutCard(cardNo);
        int missing = 0;
        int shortfall = 0;
        StorePunchesAndSplits(
            event.runOfCard[cardNo], cardNo, 0, 10.0, 27.0, true, missing, shortfall, &card);
    }

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup()
    {
        ResetCardLogSettings();
        event.close();
    }

    void statusOfKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("disqualified") << int(csDisqualified) << int(rsDisqualified);
        QTest::newRow("did not finish") << int(csDidNotFinish) << int(rsDidNotFinish);
        QTest::newRow("average") << int(csAverage) << int(rsAverage);
        QTest::newRow("did not start") << int(csDidNotStart) << 32000;
        QTest::newRow("classify") << int(csClassify) << 0;
        QTest::newRow("recalculate") << int(csRecalculate) << 0;
    }
    void statusOfKind()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QCOMPARE(CompetitorStatusOfKind(kind), status);
    }

    // "Did not finish" stores its status and logs the change beside the event and in the backup
    // folder, with the times of the boxes.
    void didNotFinishWritesStatusAndChangeLog()
    {
        QTemporaryDir backup;
        CardLogSettings.BackupFolder = backup.path();
        EventSettingsBuf.BackupDrive = QStringLiteral("E");
        readCard(101);
        const int32_t run = event.runOfCard[101];
        const int person = QueueEvent::run(run).Id_Comp;
        QVERIFY(SetCompetitorStatus(run, csDidNotFinish,
            {QStringLiteral("1.00"), QStringLiteral("10.00"), QStringLiteral("27.00"),
                QStringLiteral("0"), QStringLiteral("3.7")}));
        QCOMPARE(QueueEvent::run(run).RunTime.Minutes, int16_t(rsDidNotFinish));
        QCOMPARE(QueueEvent::run(run).FinishTime, StrToPackedTime(QStringLiteral("27.00")));

        const QString name = ChangeLogFileName(CurrentEventName, 0, true);
        QVERIFY(name.endsWith(QStringLiteral("10.CNG")));
        const QStringList lines = fileLines(name);
        QCOMPARE(lines.size(), 1);
        const QStringList fields = lines.first().split(QLatin1Char(';'));
        QCOMPARE(fields.mid(1),
            (QStringList {QStringLiteral("2"), QString::number(person), QStringLiteral("0"),
                QString::number(run), QStringLiteral("1.00"), QStringLiteral("10.00"),
                QStringLiteral("27.00"), QStringLiteral("0"), QStringLiteral("3")}));
        QCOMPARE(fileLines(backup.filePath(QFileInfo(name).fileName())), lines);
        QVERIFY(!SetCompetitorStatus(99999, csDidNotFinish, {}));
        QCOMPARE(fileLines(name).size(), 1);
    }

    // "Klasifikovat" keeps the time of a run with a missing control and clears its mistakes;
    // "Přepočítat" afterwards finds the wrong punch again from the stored punches.
    void classifyAndRecalculate()
    {
        ScriptedDialogs dialogs;
        const int32_t run = event.runOfCard[102];
        ProcessReadOutCard(102, 0, nullptr, 27.0, 1, readOutCard(102, 3));
        QVERIFY(QueueEvent::run(run).RunTime.Minutes >= rsWrongPunch);
        const TPackedTime check = QueueEvent::run(run).CheckTime;
        const TCompetitorResultTexts boxes {QString(), QStringLiteral("10.00"),
            QStringLiteral("27.00"), QStringLiteral("1"), QStringLiteral("0")};
        QVERIFY(SetCompetitorStatus(run, csClassify, boxes));
        QCOMPARE(QueueEvent::result(run), QStringLiteral("17.00"));
        QCOMPARE(QueueEvent::run(run).Mistakes, int16_t(0));
        QVERIFY(SetCompetitorStatus(run, csRecalculate, boxes));
        QCOMPARE(QueueEvent::result(run), QString::number(rsWrongPunch));
        // An empty check box keeps the stored check time rather than writing 0.00.
        QCOMPARE(QueueEvent::run(run).CheckTime, check);
    }

    void changeLogLineFields()
    {
        const QDateTime when(QDate(2024, 5, 1), QTime(12, 3, 4));
        const QString line
            = ChangeLogLine(when, 4, 17, 2, 301, NoTime, StrToPackedTime(QStringLiteral("5.30")),
                StrToPackedTime(QStringLiteral("65.07")), 2, 12.9);
        QVERIFY(line.contains(QStringLiteral("12:03:04;")));
        QVERIFY(line.endsWith(QStringLiteral(";4;17;2;301;;5.30;65.07;2;12")));
    }

    // Inserting a row moves the punches from there one number up and leaves an empty one;
    // deleting it moves them back; the run's punch count follows.
    void insertAndDeletePunchRows()
    {
        readCard(101);
        const int32_t run = event.runOfCard[101];
        TCardPunchRows rows;
        QVERIFY(rows.Open(run));
        QCOMPARE(rows.RowCount(), 4);
        QCOMPARE(rows.CellText(TCardPunchRows::pcCourse, 2), QStringLiteral("32"));
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 2), QStringLiteral("15.30"));

        QVERIFY(rows.InsertRow(2));
        QCOMPARE(punchCodes(101, 6),
            (QStringList {QStringLiteral("31"), QStringLiteral("0"), QStringLiteral("32"),
                QStringLiteral("33"), QStringLiteral("34"), QStringLiteral("-")}));
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 3), QStringLiteral("15.30"));
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 2), QString());
        QCOMPARE(int(QueueEvent::run(run).PunchesNo), 5);

        QVERIFY(rows.InsertRow(1));
        QCOMPARE(punchCodes(101, 3),
            (QStringList {QStringLiteral("0"), QStringLiteral("31"), QStringLiteral("0")}));
        rows.DeleteRow(1);
        rows.DeleteRow(2);
        QCOMPARE(punchCodes(101, 5),
            (QStringList {QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33"),
                QStringLiteral("34"), QStringLiteral("-")}));
        QCOMPARE(int(QueueEvent::run(run).PunchesNo), 4);

        // Closing re-evaluates the edited punches: a code typed wrong is a wrong punch's split.
        // The times moved with their codes.
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 1), QStringLiteral("12.00"));
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 4), QStringLiteral("25.10"));
        rows.SetCellText(TCardPunchRows::pcCode, 3, QStringLiteral("39"));
        QVERIFY(rows.Changed);
        rows.Close();
        QVERIFY(FindSplit(CurrentStage, run, 3));
        QCOMPARE(SplitBuf.AbsTime.Minutes, NoTime.Minutes);
        QVERIFY(FindSplit(CurrentStage, run, 2));
        QCOMPARE(PackedTimeToStr(SplitBuf.AbsTime).trimmed(), QStringLiteral("5.30"));
    }

    // Looking at a run without punches shows one empty row and stores nothing; the first edit
    // stores punch 1 and the count 1.
    void runWithoutPunchesChangesOnlyWhenEdited()
    {
        const int32_t run = event.runOfCard[103];
        const QByteArray before = runBytes(run);
        {
            TCardPunchRows rows;
            QVERIFY(rows.Open(run));
            QCOMPARE(rows.RowCount(), 1);
            QCOMPARE(rows.CellText(TCardPunchRows::pcCode, 1), QString());
            QCOMPARE(rows.CellText(TCardPunchRows::pcCourse, 1), QStringLiteral("31"));
            rows.DeleteRow(1);
            rows.Close();
        }
        QCOMPARE(runBytes(run), before);
        QCOMPARE(punchCodes(103, 1), QStringList {QStringLiteral("-")});
        QVERIFY(!FindSplit(CurrentStage, run, 1));

        TCardPunchRows rows;
        QVERIFY(rows.Open(run));
        rows.SetCellText(TCardPunchRows::pcTime, 1, QStringLiteral("2.15"));
        QCOMPARE(int(QueueEvent::run(run).PunchesNo), 1);
        QCOMPARE(punchCodes(103, 2), (QStringList {QStringLiteral("0"), QStringLiteral("-")}));
        QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 1), QStringLiteral("2.15"));
        QVERIFY(!rows.Open(99999));
    }

    // A punch, split or lap time that is no time is refused as every typed time is, and the
    // stored time stays; before, a slip of the keyboard read as 0 cleared the punch's time.
    void typedTimeThatIsNoTimeIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"10..30", "-10.30", "1-0", ".", "-", "12.75"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void typedTimeThatIsNoTimeIsRefused()
    {
        QFETCH(QString, text);
        readCard(101);
        const int32_t run = event.runOfCard[101];
        const QString refusal
            = QStringLiteral("Time %1 is not valid: enter minutes.seconds, seconds 0 to 59.")
                  .arg(text);
        ScriptedDialogs dialogs;
        {
            TCardPunchRows rows;
            QVERIFY(rows.Open(run));
            rows.SetCellText(TCardPunchRows::pcTime, 2, text);
            QCOMPARE(rows.CellText(TCardPunchRows::pcTime, 2), QStringLiteral("15.30"));
            QVERIFY(!rows.Changed);
        }
        TSplitRows splits;
        QVERIFY(splits.Open(run));
        splits.SetCellText(TSplitRows::scSplit, 5, text);
        splits.SetCellText(TSplitRows::scLap, 5, text);
        QCOMPARE(splits.CellText(TSplitRows::scSplit, 5), QStringLiteral("17.00"));
        QCOMPARE(splits.CellText(TSplitRows::scLap, 5), QStringLiteral("1.50"));
        QCOMPARE(dialogs.boxes.size(), 3);
        for (const auto &box : std::as_const(dialogs.boxes))
            QCOMPARE(box.message, refusal);

        // A run without punches gets no empty punch for a refused time.
        const int32_t empty = event.runOfCard[103];
        const QByteArray before = runBytes(empty);
        TCardPunchRows rows;
        QVERIFY(rows.Open(empty));
        rows.SetCellText(TCardPunchRows::pcTime, 1, text);
        QCOMPARE(punchCodes(103, 1), QStringList {QStringLiteral("-")});
        QCOMPARE(runBytes(empty), before);
    }

    // Split and lap times are typed over existing records only; "Add" appends the next position
    // and raises the punch count; "Delete" removes the record of the row.
    void splitRows()
    {
        readCard(101);
        const int32_t run = event.runOfCard[101];
        TSplitRows rows;
        QVERIFY(rows.Open(run));
        QCOMPARE(rows.RowCount(), 5);
        QCOMPARE(rows.CellText(TSplitRows::scCode, 4), QStringLiteral("34"));
        QCOMPARE(rows.CellText(TSplitRows::scSplit, 5), QStringLiteral("17.00"));
        QCOMPARE(rows.CellText(TSplitRows::scLap, 5), QStringLiteral("1.50"));
        rows.SetCellText(TSplitRows::scLap, 5, QStringLiteral("2.05"));
        QCOMPARE(rows.CellText(TSplitRows::scLap, 5), QStringLiteral("2.05"));
        rows.SetCellText(TSplitRows::scSplit, 5, QStringLiteral("0"));
        QCOMPARE(rows.CellText(TSplitRows::scSplit, 5), QString());

        QCOMPARE(rows.AddRow(), 6);
        QVERIFY(FindSplit(CurrentStage, run, 6));
        QCOMPARE(int(QueueEvent::run(run).PunchesNo), 5);
        rows.DeleteRow(6);
        QVERIFY(!FindSplit(CurrentStage, run, 6));
        rows.SetCellText(TSplitRows::scSplit, 6, QStringLiteral("20.00"));
        QVERIFY(!FindSplit(CurrentStage, run, 6));
    }
};

QTEST_GUILESS_MAIN(TestFinishCompetitor)
#include "tst_finishcompetitor.moc"
