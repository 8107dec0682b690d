/*
 * Drives the grid cells that show one competitor's runs, a row for each stage, against an event
 * store opened for the test. Apart from the row count test, a test adds a person and runs, sets
 * the global StagesCompetitorId and then builds TCompetitorStageCells, which find the competitor
 * through it. Edits go in through SetCellText. What reached the data is checked with
 * ReadDataBackCasEtaZav, which loads a stage's run into the shared RunBuf, so that buffer
 * describes the stage read last.
 */
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "entries/CompetitorStages.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

class TestCompetitorStages : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Qt Test calls this after each test function and each of its data rows, even a failed one, so
    // the next open does not meet an event still open.
    void cleanup() { event.close(); }

    void oneRowPerStage_data()
    {
        QTest::addColumn<int>("stages");
        QTest::newRow("one stage") << 1;
        QTest::newRow("five stages") << 5;
    }
    // Row 0 holds the headings and column 0 the stage number. With 5 stages, row 5 reads "5" and
    // row 6, one past the end, reads empty.
    void oneRowPerStage()
    {
        QFETCH(int, stages);
        QVERIFY(event.open(StoreMode::OwnFiles, stages));
        TCompetitorStageCells cells;
        QCOMPARE(cells.Count(), stages);
        QCOMPARE(cells.CellText(0, stages), QString::number(stages));
        QCOMPARE(cells.CellText(0, stages + 1), QString());
        QCOMPARE(cells.CellText(scClass, 0), QStringLiteral("CLASS"));
    }

    void missingStageShowsEmptyAndAnEditCreatesItsRun_data() { EventStore::modeRows(); }
    void missingStageShowsEmptyAndAnEditCreatesItsRun()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 3));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = EventStore::addPerson(QStringLiteral("Novák Jan"));
        // Stage 1 alone gets a card number, which lets the end of the test tell whether the edit
        // in stage 3 touched another run.
        EventStore::addRun(1, 0, 0, id, h21, [](TRunRecord &r) { r.ChipNo = 4711; });
        EventStore::addRun(2, 0, 0, id, h21);
        StagesCompetitorId = id;
        TCompetitorStageCells cells;
        QCOMPARE(cells.CellText(scClass, 1), QStringLiteral("H21"));
        QCOMPARE(cells.CellText(scCard, 1), QStringLiteral("4711"));
        QCOMPARE(cells.CellText(scRun, 2), QStringLiteral("1"));
        // Starts at column 1 because column 0 shows the stage number even where there is no run.
        for (int col = 1; col < StageColumnCount; ++col)
            QCOMPARE(cells.CellText(col, 3), QString());
        QCOMPARE(cells.CellText(0, 3), QStringLiteral("3"));

        // The class is typed by name but stored as an id. Stage 3 has no run yet, so the read that
        // follows succeeds because this edit made one.
        cells.SetCellText(scClass, 3, QStringLiteral("H21"));
        QVERIFY(ReadDataBackCasEtaZav(3, id));
        QCOMPARE(int(RunBuf.Id_Categ), h21);
        QCOMPARE(cells.CellText(scClass, 3), QStringLiteral("H21"));
        // The other stages are left alone.
        QVERIFY(ReadDataBackCasEtaZav(1, id));
        QCOMPARE(RunBuf.ChipNo, 4711);
    }

    void editsReachTheRunOfTheirStage()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = EventStore::addPerson(QStringLiteral("Novák Jan"));
        EventStore::addRun(1, 0, 0, id, h21);
        EventStore::addRun(
            2, 0, 0, id, h21, [](TRunRecord &r) { r.StartTime = MinSecToPacked(25.3); });
        StagesCompetitorId = id;
        TCompetitorStageCells cells;
        // Times are written as minutes, a point and seconds: 25.3 is 25 min 30 s and is shown as
        // 25.30.
        QCOMPARE(cells.CellText(scStart, 2).trimmed(), QStringLiteral("25.30"));
        cells.SetCellText(scStart, 1, QStringLiteral("10.15"));
        // Empty text clears a start: the 25.30 stored for stage 2 must read back as NoTime, not as
        // zero.
        cells.SetCellText(scStart, 2, QString());
        cells.SetCellText(scGroup, 2, QStringLiteral("3"));
        // Yes-or-no columns are edited as text, 1 for yes and 0 for no.
        cells.SetCellText(scLent, 2, QStringLiteral("1"));
        cells.SetCellText(scRun, 2, QStringLiteral("0"));
        QVERIFY(ReadDataBackCasEtaZav(1, id));
        QCOMPARE(RunBuf.StartTime, MinSecToPacked(10.15));
        QVERIFY(ReadDataBackCasEtaZav(2, id));
        QCOMPARE(RunBuf.StartTime, NoTime);
        QCOMPARE(int(RunBuf.StartGroup), 3);
        QVERIFY(RunBuf.ChipLent);
        QVERIFY(!RunBuf.Run);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // A start or card the run cannot hold is refused with a message, for a card one naming the
    // number as typed; the stored one stays.
    void startsAndCardsTheRunCannotHoldAreRefused_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("cardRefusal"); // the message's text for a card
        // The digits after the point are seconds, and a single digit counts tens: 10.59 is 10 min
        // 59 s, 10.5 is 10 min 50 s.
        QTest::newRow("10.59") << int(scStart) << "10.59" << true << QString();
        QTest::newRow("10.5") << int(scStart) << "10.5" << true << QString();
        QTest::newRow("no time") << int(scStart) << "" << true << QString();
        // In 10.60 and 10.75 the seconds pass 59. The other texts are too large, malformed or
        // negative.
        for (const char *text :
            {"10.60", "10.75", "99999", "70000", "10..30", "1-0", "-", ".", "-10.30"})
            QTest::newRow(text) << int(scStart) << text << false << QString();
        // 9999999999 is above 4294967295, the largest unsigned 32-bit number, so it has its own
        // message, apart from the one for texts that are not all digits.
        for (const auto &[text, refusal] :
            {std::pair {"9999999999", "Card number 9999999999 is too large."},
                {"5-5", "Card number 5-5 is not valid: enter digits."},
                {"-5", "Card number -5 is not valid: enter digits."}})
            QTest::newRow(qPrintable(QStringLiteral("card ") + text))
                << int(scCard) << text << false << refusal;
    }
    void startsAndCardsTheRunCannotHoldAreRefused()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, cardRefusal);
        QVERIFY(event.open(StoreMode::OwnFiles, 3));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = EventStore::addPerson(QStringLiteral("Novák Jan"));
        // Stages 1 and 2 begin with a known start and card, so a refused edit can be seen to leave
        // both as they were. Stage 3 is left without a run.
        const auto stored = [](TRunRecord &r) {
            r.StartTime = MinSecToPacked(25.3);
            r.ChipNo = 4711;
        };
        EventStore::addRun(1, 0, 0, id, h21, stored);
        EventStore::addRun(2, 0, 0, id, h21, stored);
        StagesCompetitorId = id;
        TCompetitorStageCells cells;
        cells.SetCellText(col, 2, typed);
        // Refused in stage 3, no run is made for it.
        cells.SetCellText(col, 3, typed);
        // The same text is typed into stages 2 and 3 and each refusal raises its own box, hence 2.
        QCOMPARE(dialogs.boxes.size(), taken ? 0 : 2);
        if (col == scCard)
            for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
                QCOMPARE(box.message, cardRefusal);
        QVERIFY(ReadDataBackCasEtaZav(2, id));
        // Holds for accepted rows too, since those edit the start and must not disturb the card.
        QCOMPARE(RunBuf.ChipNo, 4711);
        if (taken)
            QCOMPARE(RunBuf.StartTime,
                typed.isEmpty() ? NoTime : MinSecToPacked(typed == "10.5" ? 10.5 : 10.59));
        else
            QCOMPARE(RunBuf.StartTime, MinSecToPacked(25.3));
        // An accepted text creates the run in stage 3, even the empty one that means no time.
        QCOMPARE(ReadDataBackCasEtaZav(3, id), taken);
    }

    void startNumberKeptWithThePersonIsWrittenThere()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 2));
        // With this setting the start number belongs to the person, so an edit made in a stage row
        // must turn up in PersonBuf after LoadCompetitor, and the cell must read it back from
        // there.
        EventSettingsBuf.StartNoType = 1;
        EventSettingsBuf.StartNoLength = 4;
        const int32_t id = EventStore::addPerson(QStringLiteral("Novák Jan"));
        EventStore::addRun(1, 0, 0, id);
        StagesCompetitorId = id;
        TCompetitorStageCells cells;
        cells.SetCellText(scStartNo, 1, QStringLiteral("105"));
        QVERIFY(LoadCompetitor(id, false));
        QCOMPARE(PersonBuf.StartNo, QStringLiteral("105"));
        QCOMPARE(cells.CellText(scStartNo, 1).trimmed(), QStringLiteral("105"));
    }
};

QTEST_GUILESS_MAIN(TestCompetitorStages)
#include "tst_competitorstages.moc"
