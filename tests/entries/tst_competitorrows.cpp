/*
 * Tests the competitor grid's row model: which columns a mode shows, which entries are listed in
 * which order, and what a cell edit writes to runs, persons and club accounts. A test opens an
 * event store through open(), adds classes, clubs and competitors, calls SetupColumns and then
 * Fill, and edits cells by column, row and text. Results are read back through the shared RunBuf,
 * PersonBuf and ClubBuf, which later reads overwrite. Fakes take the place of the window, the list
 * popup and the message boxes, so filters, choices and answers are set by the test.
 */
#include "archive/PersonArchive.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "entries/CompetitorRows.h"
#include "support/ArchiveFiles.h"
#include "support/EventStore.h"
#include "support/FakeCompetitorsWindow.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// Answers the list popup with a choice fixed beforehand and records what was offered. Positions
// count from 1, and getting the current position back is how a popup closed without a choice looks
// to the rows.
class FakeGrid : public TCompetitorGridUi
{
public:
    int pick = 0; // 0 closes the popup without a choice
    QStringList shown;
    int shownCurrent = 0;

    int ShowListPopup(const QStringList &items, int current) override
    {
        shown = items;
        shownCurrent = current;
        return pick > 0 ? pick : current;
    }
    void Beep() override { }
};

// A competitor entered with a run of the class in every stage.
int32_t addCompetitor(const QString &name, int clubId, int classId)
{
    return AppendCompetitor(0, 0, clubId, classId, 2, name);
}

// Key of an individual run: team and leg are 0, which keeps it apart from a relay leg's key made
// of the same parts.
int64_t singleKey(int stage, int id)
{
    return TCasy::MakeKey(stage, 0, id, 0);
}

// Returns a copy, since the next read overwrites RunBuf. A run that is not found comes back as a
// default record, so tests that care whether the run exists call FindRun themselves.
TRunRecord runOf(int stage, int id)
{
    if (!FindRun(stage, 0, 0, id)) return TRunRecord();
    return RunBuf;
}

// Loads the person by id first, so a check does not depend on whom an earlier call left in
// PersonBuf, and returns a copy.
TPersonRecord personOf(int id)
{
    LoadCompetitor(id, false);
    return PersonBuf;
}

// Starts at column 2 because column 0 holds the row number and column 1 the id in every mode.
QStringList fieldsOf(const TCompetitorRows &rows)
{
    QStringList fields;
    for (int col = 2; col < rows.ColCount(); ++col)
        fields << QString::number(rows.ColumnField(col));
    return fields;
}

} // namespace

class TestCompetitorRows : public QObject
{
    Q_OBJECT

    EventStore event;

    // LastClubId and LastClassId live outside this class and are changed by edits, so they are set
    // to 0 here to keep a test from starting with another test's club or class. The mask
    // 2147483647 has its 31 lower bits set, so it hides no column of a mode.
    bool open(StoreMode mode, int stages)
    {
        if (!event.open(mode, stages)) return false;
        EventSettingsBuf.VisibleColumns = 2147483647;
        EventSettingsBuf.DefaultEntryType = 2;
        LastClubId = 0;
        LastClassId = 0;
        return true;
    }

private Q_SLOTS:
    void cleanup() { event.close(); }

    // The fields text lists the expected field numbers from column 2 on, and current is the column
    // that SetupColumns has to select.
    void columnsFollowTheModeAndTheMask_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("current");
        const int all = 2147483647;
        // Field 2 is the club and stands in column 2 here, so 2 is selected; registration has it
        // in column 3 and legs in column 6.
        QTest::newRow("entries") << ColumnsEntries << all
                                 << "2 3 4 5 6 7 8 27 10 12 13 14 15 16 18 19 21 25 26" << 2;
        QTest::newRow("drawing") << ColumnsDrawing << all << "3 2 4 5 6 9 10 11 12 14 15 16 18 20"
                                 << 7;
        QTest::newRow("registration")
            << ColumnsRegistration << all << "3 2 4 5 6 7 8 9 10 19 25 26" << 3;
        QTest::newRow("legs") << ColumnsLegs << all << "22 23 24 3 2 4 5 6 7 8 27 9 25 26" << 6;
        // Without the Club bit the class takes column 2, and the selection goes there.
        QTest::newRow("entries without club")
            << ColumnsEntries << (all & ~(1 << 1))
            << "3 4 5 6 7 8 27 10 12 13 14 15 16 18 19 21 25 26" << 2;
        // Bit 16 stands for field 17, which none of the four modes lists; with just that bit set
        // no column is left after the id, and the selection falls back to column 1.
        QTest::newRow("set2 alone") << ColumnsDrawing << (1 << 16) << "" << 1;
    }
    void columnsFollowTheModeAndTheMask()
    {
        QFETCH(int, mode);
        QFETCH(int, mask);
        QFETCH(QString, fields);
        QFETCH(int, current);
        QVERIFY(open(StoreMode::OwnFiles, 1));
        EventSettingsBuf.VisibleColumns = mask;
        TCompetitorRows rows(mode == ColumnsLegs);
        rows.SetupColumns(mode);
        QCOMPARE(fieldsOf(rows).join(QLatin1Char(' ')), fields);
        QCOMPARE(rows.FieldColumn(zfSet2), -1);
        QCOMPARE(rows.ColumnField(1), int(zfId));
        QVERIFY(!rows.Columns().Editable(1));
        QCOMPARE(rows.CurrentColumn(), current);
        const int cls = rows.FieldColumn(zfClass);
        if (cls > 0) {
            QCOMPARE(rows.Columns().Editable(cls),
                mode == ColumnsEntries || mode == ColumnsRegistration);
        }
        const int club = rows.FieldColumn(zfClub);
        if (club > 0) QCOMPARE(rows.Columns().Editable(club), mode != ColumnsDrawing);
    }

    void fillListsByFilterAndSortAndCountsNoVacants_data() { EventStore::modeRows(); }
    void fillListsByFilterAndSortAndCountsNoVacants()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(open(mode, 1));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t novak = addCompetitor(QStringLiteral("Novák Jan"), abc, h21);
        const int32_t adam = addCompetitor(QStringLiteral("Adam Petr"), xyz, h21);
        // Takes a row in the grid but is left out of window.listed: four rows are expected below
        // and a count of 3.
        const int32_t vacant = addCompetitor(QStringLiteral("Vakant"), VacantClubId, h21);
        const int32_t eva = addCompetitor(QStringLiteral("Bílá Eva"), abc, d21);
        const int32_t team = EventStore::addTeam(1, h21, 7);
        const int32_t leg = EventStore::addPerson(QStringLiteral("Leg Runner"), abc);
        EventStore::addRun(1, team, 1, leg, h21);

        FakeCompetitorsWindow window;
        TCompetitorRows rows(false, &window);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        QCOMPARE(rows.ListRowKeys(),
            QList<int64_t>({singleKey(1, novak), singleKey(1, adam), singleKey(1, vacant),
                singleKey(1, eva)}));
        QCOMPARE(window.listed, 3);

        // Sort 3 orders by name across the classes: Adam, Bílá, Novák, Vakant.
        window.sort = 3;
        rows.Fill(0);
        QCOMPARE(rows.ListRowKeys(),
            QList<int64_t>({singleKey(1, adam), singleKey(1, eva), singleKey(1, novak),
                singleKey(1, vacant)}));

        window.filter = FilterClass;
        window.classText = QStringLiteral("H21");
        // Fill is given the key of the row to stay on and returns its new position: with D21
        // filtered out the rows are Adam, Novák and Vakant, so Novák moves from 3 to 2.
        const int kept = rows.Fill(singleKey(1, novak));
        QCOMPARE(rows.Count(), 3);
        QCOMPARE(rows.RowKey(kept), singleKey(1, novak));
        QCOMPARE(window.listed, 2);

        window.filter = FilterClub;
        window.clubText = QStringLiteral("ABC");
        // classText still holds H21, yet Eva of D21 is listed: just the text of the chosen filter
        // counts.
        rows.Fill(0);
        QCOMPARE(rows.ListRowKeys(), QList<int64_t>({singleKey(1, eva), singleKey(1, novak)}));

        TCompetitorRows legs(true, nullptr);
        legs.SetupColumns(ColumnsLegs);
        legs.Fill(0);
        // MakeKey takes the person before the leg number, the other way round from addRun and
        // FindRun.
        QCOMPARE(legs.ListRowKeys(), QList<int64_t>({TCasy::MakeKey(1, team, leg, 1)}));
        QCOMPARE(legs.CellText(legs.FieldColumn(zfTeamNo), 1), QStringLiteral("7"));
        QCOMPARE(legs.CellText(legs.FieldColumn(zfName), 1), QStringLiteral("Leg Runner"));
    }

    void cellsShowRunAndPerson()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = addCompetitor(QStringLiteral("Vakant"), VacantClubId, h21);
        QVERIFY(FindRun(1, 0, 0, id));
        RunBuf.ChipNo = 123456;
        RunBuf.ChipLent = true;
        RunBuf.StartReq = 2;
        // The digits after the point are seconds, so 12.3 is 12 minutes 30 seconds and is shown as
        // 12.30.
        RunBuf.StartTime = MinSecToPacked(12.3);
        WriteCurrentRecord(rkRun);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        // Looks the column up at each call, since SetupColumns(ColumnsDrawing) further down moves
        // the fields to other columns.
        const auto cell = [&rows](int field) { return rows.CellText(rows.FieldColumn(field), 1); };
        QCOMPARE(cell(zfClub), QStringLiteral("---"));
        QCOMPARE(cell(zfClass), QStringLiteral("H21"));
        QCOMPARE(cell(zfCard), QStringLiteral("123456"));
        QCOMPARE(cell(zfLent), QStringLiteral("1"));
        QCOMPARE(cell(zfSet), QStringLiteral("End"));
        QCOMPARE(cell(zfEntry), QStringLiteral("Normal"));
        QCOMPARE(cell(zfLic), QString());
        QCOMPARE(rows.CellText(1, 1), QString::number(id));
        QCOMPARE(rows.CellText(0, 1), QStringLiteral("1"));
        QCOMPARE(rows.CellText(rows.FieldColumn(zfName), 0), QStringLiteral("Name"));
        rows.SetupColumns(ColumnsDrawing);
        QCOMPARE(cell(zfStart).trimmed(), QStringLiteral("12.30"));
        QCOMPARE(cell(zfVariant), QStringLiteral("-"));
        // A run deleted behind the grid's back shows no run fields.
        QVERIFY(FindRun(1, 0, 0, id));
        // DeleteRecord is given no id and takes the record last read, which is why FindRun comes
        // right before it. The row list still holds the key, so the cells have to notice when they
        // are read that the run is gone, and even the id turns blank.
        DeleteRecord(rkRun);
        QCOMPARE(cell(zfStart), QString());
        QCOMPARE(rows.CellText(1, 1), QString());
    }

    void newRowWithoutCopiesIsInvalidUntilAClassIsEntered()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        TrknConfig.CopyClass = false;
        TrknConfig.CopyClub = false;
        EventStore::addClass(QStringLiteral("H21"));
        // Both last-used ids are set here so that an empty class and club in the new row prove
        // that the copy switches were obeyed.
        LastClubId = EventStore::addClub(QStringLiteral("ABC"));
        LastClassId = 1;
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        // The one empty row of an empty list may be left for a new one.
        QVERIFY(rows.CellValid(rows.FieldColumn(zfClass), 1));
        // The blank row of the empty list is no entry, so the first real one takes row 1 and not
        // row 2.
        const int row = rows.AddRow();
        QCOMPARE(row, 1);
        // The last five decimal digits of an individual run's key are the competitor's id.
        const int32_t id = int32_t(rows.RowKey(row) % 100000);
        QCOMPARE(int(runOf(1, id).Id_Categ), 0);
        QCOMPARE(int(personOf(id).Id_Club), 0);
        QCOMPARE(int(personOf(id).FeeType), 2);
        const int cls = rows.FieldColumn(zfClass);
        // An entry must have a class: until one is typed the class cell is invalid, while the name
        // cell of the same row passes.
        QVERIFY(!rows.CellValid(cls, row));
        QVERIFY(rows.CellValid(rows.FieldColumn(zfName), row));
        rows.SetCellText(cls, row, QStringLiteral("H21"));
        QVERIFY(rows.CellValid(cls, row));
        QCOMPARE(LastClassId, 1);

        // With the switches on, the next row starts with the class just typed and the club from
        // LastClubId, so it is valid at once.
        TrknConfig.CopyClass = true;
        TrknConfig.CopyClub = true;
        const int next = rows.AddRow();
        const int32_t second = int32_t(rows.RowKey(next) % 100000);
        QCOMPARE(int(runOf(1, second).Id_Categ), 1);
        QCOMPARE(int(personOf(second).Id_Club), LastClubId);
        QVERIFY(rows.CellValid(cls, next));
    }

    void cardReachesOtherStagesSilentlyOrAfterAQuestion_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("stage2Card");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("stage2After");
        for (const auto &[name, mode] : EventStore::modes()) {
            // No question is expected here, so the Yes is never used: a stage with no card takes
            // the new one silently.
            EventStore::modeRow(name, mode, "no cards") << 0 << int(mrYes) << 0 << 500;
            EventStore::modeRow(name, mode, "stage 2 has a card, No") << 77 << int(mrNo) << 1 << 77;
            EventStore::modeRow(name, mode, "stage 2 has a card, Yes")
                << 77 << int(mrYes) << 1 << 500;
        }
    }
    void cardReachesOtherStagesSilentlyOrAfterAQuestion()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, stage2Card);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, stage2After);
        QVERIFY(open(mode, 3));
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = TModalResult(answer);
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), 0, h21);
        if (stage2Card != 0) {
            QVERIFY(FindRun(2, 0, 0, id));
            RunBuf.ChipNo = stage2Card;
            WriteCurrentRecord(rkRun);
        }
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        rows.SetCellText(rows.FieldColumn(zfCard), 1, QStringLiteral("500"));
        QCOMPARE(dialogs.boxes.size(), questions);
        if (questions > 0)
            QCOMPARE(
                dialogs.boxes.at(0).message, QStringLiteral("Change e-card No for 2 stage too?"));
        QCOMPARE(runOf(1, id).ChipNo, 500);
        QCOMPARE(runOf(2, id).ChipNo, stage2After);
        // Stage 3 has no card in any of the rows, so it gets 500 even when stage 2 was answered
        // No: each stage is decided on its own.
        QCOMPARE(runOf(3, id).ChipNo, 500);
    }

    // A start or card the run cannot hold is refused with a message in every stage, for a card
    // one naming the number as typed, without its blanks; the stored one stays.
    void startsAndCardsTheRunCannotHoldAreRefused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("cardRefusal"); // the message's text for a card
        QTest::newRow("10.59") << int(zfStart) << "10.59"
                               << "10.59" << QString();
        // One digit after the point means tens of seconds: 10.5 is 10 minutes 50 seconds.
        QTest::newRow("10.5") << int(zfStart) << "10.5"
                              << "10.50" << QString();
        QTest::newRow("no time") << int(zfStart) << ""
                                 << "" << QString();
        // Seconds above 59, numbers that are too large, a second point, a minus sign or a point
        // without digits: each has to leave the 25.30 set up in the test. The text doubles as the
        // row's name.
        for (const char *text :
            {"10.60", "10.75", "99999", "70000", "10..30", "10.3.0", "1-0", "-", ".", "-10.30"})
            QTest::newRow(text) << int(zfStart) << text << "25.30" << QString();
        // The first pair is written with its type so that the compiler can deduce the type of the
        // list; the bare braces after it convert to the same pair. 9999999999 is made of digits
        // alone and so gets the message about size, the others the one about digits.
        for (const auto &[text, refusal] :
            {std::pair {"9999999999", "Card number 9999999999 is too large."},
                {"5-5", "Card number 5-5 is not valid: enter digits."},
                {" -5 ", "Card number -5 is not valid: enter digits."}})
            QTest::newRow(qPrintable(QStringLiteral("card ") + text))
                << int(zfCard) << text << "4711" << refusal;
    }
    void startsAndCardsTheRunCannotHoldAreRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, cardRefusal);
        QVERIFY(open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        // With Yes as the answer to any question, a value that wrongly went on to stage 2 would
        // overwrite it, and the checks at the end would fail.
        dialogs.defaultAnswer = mrYes;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), 0, h21);
        for (int stage = 1; stage <= 2; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, id));
            RunBuf.StartTime = MinSecToPacked(25.3);
            RunBuf.ChipNo = 4711;
            WriteCurrentRecord(rkRun);
        }
        TCompetitorRows rows(false);
        rows.SetupColumns(field == zfStart ? ColumnsDrawing : ColumnsEntries);
        rows.Fill(0);
        const int col = rows.FieldColumn(field);
        QVERIFY(col > 0);
        rows.SetCellText(col, 1, typed);
        QCOMPARE(rows.CellText(col, 1).trimmed(), shown);
        // The values set up above double as the sign of a refusal: if the cell shows 25.30 or 4711
        // again, exactly one message is expected.
        const bool refused = shown == "25.30" || shown == "4711";
        QCOMPARE(dialogs.boxes.size(), refused ? 1 : 0);
        if (field == zfCard) QCOMPARE(dialogs.boxes.at(0).message, cardRefusal);
        QCOMPARE(runOf(2, id).ChipNo, 4711);
        // Holds for accepted starts too: unlike a card, a start typed in stage 1 is not carried to
        // stage 2.
        QCOMPARE(runOf(2, id).StartTime, MinSecToPacked(25.3));
    }

    void cardChecksBeforeItIsTaken()
    {
        QVERIFY(open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t holder = addCompetitor(QStringLiteral("Holder"), 0, h21);
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), 0, h21);
        QVERIFY(FindRun(1, 0, 0, holder));
        RunBuf.ChipNo = 900;
        WriteCurrentRecord(rkRun);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        const int card = rows.FieldColumn(zfCard);
        const int row = rows.RowOfKey(singleKey(1, id));

        // Refused: the card stays where it was, in this stage and the others.
        dialogs.answers = {mrNo};
        rows.SetCellText(card, row, QStringLiteral("900"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(runOf(1, id).ChipNo, 0);
        QCOMPARE(runOf(2, id).ChipNo, 0);

        // The run's own card typed again is no second use of it.
        rows.SetCellText(card, row, QStringLiteral("901"));
        dialogs.boxes.clear();
        rows.SetCellText(card, row, QStringLiteral("901"));
        QVERIFY(dialogs.boxes.isEmpty());
        // Stays 0 because the run itself is not counted as another holder of the card.
        QCOMPARE(int(runOf(1, id).ChipUse), 0);
        QCOMPARE(runOf(2, id).ChipNo, 901);
    }

    void rentalCardIsLentAndBookedOnTheClub()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        QVERIFY(event.copyFixture(QStringLiteral("cards/rental_cards.txt"), event.dataFolder(),
            QStringLiteral("rental_cards.txt")));
        EventSettingsBuf.CardRentFee = 40;
        QFile rentals(event.dataFolder() + QStringLiteral("/rental_cards.txt"));
        QVERIFY(rentals.open(QIODevice::ReadOnly));
        // The number is read from the first ten characters of the fixture's first line, so the
        // test follows the fixture. toInt gives 0 for text that is no number, and the next check
        // stops the test then.
        const int32_t rented = rentals.readLine().left(10).trimmed().toInt();
        QVERIFY(rented > 0);
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        addCompetitor(QStringLiteral("Novák Jan"), abc, h21);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        rows.SetCellText(rows.FieldColumn(zfCard), 1, QString::number(rented));
        // Only the card was typed; the lent mark follows from the number being in the rental list,
        // and with it the club's fee of 40 for one card.
        QCOMPARE(rows.CellText(rows.FieldColumn(zfLent), 1), QStringLiteral("1"));
        QVERIFY(ReadRecordById(rkClub, abc));
        QCOMPARE(ClubBuf.CardFee, 40.0);
        QCOMPARE(int(ClubBuf.CardNo), 1);
    }

    void legsGridCreatesNoSingleRuns()
    {
        QVERIFY(open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t team = EventStore::addTeam(1, relay, 1);
        const int32_t member = EventStore::addPerson(QStringLiteral("Leg Runner"));
        EventStore::addRun(1, team, 1, member, relay);
        TCompetitorRows legs(true);
        legs.SetupColumns(ColumnsLegs);
        legs.Fill(0);
        legs.SetCellText(legs.FieldColumn(zfCard), 1, QStringLiteral("321"));
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(FindRun(1, team, 1, member));
        QCOMPARE(RunBuf.ChipNo, 321);
        // Each entry reads stage/team/leg/person:class. The one line shows that the edit added no
        // run with team 0 in stage 1 or 2.
        QCOMPARE(EventStore::runList(),
            QStringList({QStringLiteral("1/%1/1/%2:%3").arg(team).arg(member).arg(relay)}));
    }

    void vacantPlaces()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t taken = addCompetitor(QStringLiteral("Vakant"), VacantClubId, h21);
        // Vacant by its name though it has a real club: it is not counted in listed, but it does
        // count in the account of ABC until the club is cleared.
        const int32_t cleared = addCompetitor(QStringLiteral("Vakant"), abc, h21);
        FakeCompetitorsWindow window;
        window.page = PageDrawing;
        TCompetitorRows rows(false, &window);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        QCOMPARE(window.listed, 0);

        rows.SetCellText(rows.FieldColumn(zfName), rows.RowOfKey(singleKey(1, taken)),
            QStringLiteral("Novák Jan"));
        QCOMPARE(window.listed, 1);
        QCOMPARE(window.drawSettingsShown, 1);

        const int clubCol = rows.FieldColumn(zfClub);
        const int row = rows.RowOfKey(singleKey(1, cleared));
        QVERIFY(ReadRecordById(rkClub, abc));
        QCOMPARE(ClubBuf.Count, 1);
        rows.SetCellText(clubCol, row, QString());
        // For a vacant place an empty club text is stored as VacantClubId, not as 0.
        QCOMPARE(int(personOf(cleared).Id_Club), VacantClubId);
        QCOMPARE(rows.CellText(clubCol, row), QStringLiteral("---"));
        // The entry left its club's account.
        QVERIFY(ReadRecordById(rkClub, abc));
        QCOMPARE(ClubBuf.Count, 0);
        // Still the one place filled above; clearing the club of a vacant place does not change
        // the count.
        QCOMPARE(window.listed, 1);
    }

    void unknownClassInAMultiStageEventWritesNothing()
    {
        QVERIFY(open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), 0, h21);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        rows.SetCellText(rows.FieldColumn(zfClass), 1, QStringLiteral("X99"));
        // A single message covers both stages, and the checks below make sure that neither stage
        // is changed alone.
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.startsWith(QStringLiteral("Class X99 not found.")));
        QCOMPARE(int(runOf(1, id).Id_Categ), h21);
        QCOMPARE(int(runOf(2, id).Id_Categ), h21);
    }

    void clubEditMovesTheEntryBetweenAccounts()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        EventSettingsBuf.CardRentFee = 30;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), abc, h21);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        // Lending comes first so that ABC holds 30 when the club is changed; otherwise there would
        // be no card fee to move.
        rows.SetCellText(rows.FieldColumn(zfLent), 1, QStringLiteral("1"));
        rows.SetCellText(rows.FieldColumn(zfClub), 1, QStringLiteral("XYZ"));
        QCOMPARE(int(personOf(id).Id_Club), xyz);
        QCOMPARE(LastClubId, xyz);
        QVERIFY(ReadRecordById(rkClub, abc));
        QCOMPARE(ClubBuf.Count, 0);
        QCOMPARE(ClubBuf.CardFee, 0.0);
        QVERIFY(ReadRecordById(rkClub, xyz));
        QCOMPARE(ClubBuf.Count, 1);
        QCOMPARE(ClubBuf.CardFee, 30.0);
        QCOMPARE(ClubBuf.Payment, 30.0);
    }

    void relayMemberTakesOnlyCardFeesToANewClub()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        EventSettingsBuf.CardRentFee = 30;
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t team = EventStore::addTeam(1, relay, 1);
        const int32_t member = EventStore::addPerson(QStringLiteral("Leg Runner"), abc);
        EventStore::addRun(1, team, 1, member, relay);
        TCompetitorRows legs(true);
        legs.SetupColumns(ColumnsLegs);
        legs.Fill(0);
        legs.SetCellText(legs.FieldColumn(zfLent), 1, QStringLiteral("1"));
        legs.SetCellText(legs.FieldColumn(zfClub), 1, QStringLiteral("XYZ"));
        QVERIFY(ReadRecordById(rkClub, abc));
        // A relay member is not an entry of its own, so neither club counts one, but the 30 for
        // the lent card still follows the person to XYZ.
        QCOMPARE(ClubBuf.Count, 0);
        QCOMPARE(ClubBuf.CardFee, 0.0);
        QVERIFY(ReadRecordById(rkClub, xyz));
        QCOMPARE(ClubBuf.Count, 0);
        QCOMPARE(ClubBuf.CardFee, 30.0);
    }

    void setAndEntryComeFromTheListPopup()
    {
        QVERIFY(open(StoreMode::OwnFiles, 2));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t id = addCompetitor(QStringLiteral("Novák Jan"), 0, h21);
        FakeGrid grid;
        TCompetitorRows rows(false, nullptr, &grid);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        // Item 2 is Begin, stored as 1: for the start setting the stored value is the position
        // less 1.
        grid.pick = 2;
        rows.SetCellText(rows.FieldColumn(zfSet), 1, QString());
        QCOMPARE(grid.shown, QStringList({"---", "Begin", "End"}));
        QCOMPARE(grid.shownCurrent, 1);
        QCOMPARE(runOf(1, id).StartReq, 1);
        // The run of stage 2 existed: it takes the setting without a question.
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(runOf(2, id).StartReq, 1);

        // Closed without a choice: nothing changes.
        grid.pick = 0;
        rows.SetCellText(rows.FieldColumn(zfEntry), 1, QString());
        // Entry types are stored as the position itself, so type 2 opens the popup on item 2 and
        // picking item 4 stores 4.
        QCOMPARE(grid.shownCurrent, 2);
        QCOMPARE(int(personOf(id).FeeType), 2);
        grid.pick = 4;
        rows.SetCellText(rows.FieldColumn(zfEntry), 1, QString());
        QCOMPARE(int(personOf(id).FeeType), 4);
    }

    void deleteRowDeletesTheCompetitorAndItsEntry()
    {
        QVERIFY(open(StoreMode::OwnFiles, 2));
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t kept = addCompetitor(QStringLiteral("Adam Petr"), abc, h21);
        const int32_t gone = addCompetitor(QStringLiteral("Novák Jan"), abc, h21);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        rows.DeleteRow(rows.RowOfKey(singleKey(1, gone)));
        QCOMPARE(rows.ListRowKeys(), QList<int64_t>({singleKey(1, kept)}));
        QVERIFY(!ReadRecordById(rkPerson, gone));
        // The grid lists stage 1, but the run of stage 2 has to go as well.
        QVERIFY(!FindRun(2, 0, 0, gone));
        QVERIFY(ReadRecordById(rkClub, abc));
        QCOMPARE(ClubBuf.Count, 1);
    }

    // A vacant place filled by a national code or a card takes the person of the archive,
    // with the ranking and its coefficient.
    void vacantPlaceTakesThePersonOfTheArchive_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("national code") << int(zfNatCode) << "ABC7501";
        QTest::newRow("card") << int(zfCard) << "4711";
    }
    void vacantPlaceTakesThePersonOfTheArchive()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QVERIFY(open(StoreMode::OwnFiles, 1));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t vacant = addCompetitor(QStringLiteral("Vakant"), abc, h21);
        // The format names the columns in file order: the fifth of the line below is the licence
        // A, the sixth the ranking 123 and the seventh the coefficient 45.5. A change to one list
        // needs the same change in the other.
        QVERIFY(InstallDelimitedFormat(QStringLiteral("persons"), QStringLiteral(".paf"),
            {"fullName", "clubShort", "nationalCode", "eCard", "licence", "rankingNumber",
                "rankingKoef"}));
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        QVERIFY(WriteArchiveLines(file, {"Eva Malá;ABC;ABC7501;4711;A;123;45.5"}));
        TrknConfig.PersonArchiveFile = file;
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        TrknConfig.DBSearchType = 1;
        // The archive's cache outlives a test, so it is dropped before the edit to make the new
        // file count, and again after it so that later tests do not find this person.
        ResetPersonArchiveCache();
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        rows.SetCellText(rows.FieldColumn(field), rows.RowOfKey(singleKey(1, vacant)), text);
        ResetPersonArchiveCache();
        const TPersonRecord person = personOf(vacant);
        QCOMPARE(person.Name, QStringLiteral("Eva Malá"));
        QCOMPARE(person.Lic, LicLetterToNumber(QStringLiteral("A")));
        QCOMPARE(int(person.Ranking), 123);
        QCOMPARE(person.RankPoints, 45.5);
        // In the card row this is the number typed; in the national code row it can only come from
        // the archive.
        QCOMPARE(runOf(1, vacant).ChipNo, 4711);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    void duplicateNationalCodeIsWrittenOnlyAfterYes()
    {
        QVERIFY(open(StoreMode::OwnFiles, 1));
        ScriptedDialogs dialogs;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t first = addCompetitor(QStringLiteral("Adam Petr"), abc, h21);
        const int32_t second = addCompetitor(QStringLiteral("Novák Jan"), abc, h21);
        LoadCompetitor(first, false);
        // Set straight in the buffer, past the grid, so that the first use of the code raises no
        // question.
        PersonBuf.NatCode = QStringLiteral("ABC7501");
        WriteCurrentRecord(rkPerson);
        TCompetitorRows rows(false);
        rows.SetupColumns(ColumnsEntries);
        rows.Fill(0);
        const int col = rows.FieldColumn(zfNatCode);
        const int row = rows.RowOfKey(singleKey(1, second));
        // Answers are used up in order: No for the first attempt, Yes for the second.
        dialogs.answers = {mrNo, mrYes};
        rows.SetCellText(col, row, QStringLiteral("ABC7501"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral(
                "Competitor Adam Petr ID %1 already use national code ABC7501. Write it?")
                .arg(first));
        QCOMPARE(personOf(second).NatCode, QString());
        rows.SetCellText(col, row, QStringLiteral("ABC7501"));
        QCOMPARE(personOf(second).NatCode, QStringLiteral("ABC7501"));
        // Its own code again asks nothing.
        rows.SetCellText(col, rows.RowOfKey(singleKey(1, first)), QStringLiteral("ABC7501"));
        QCOMPARE(dialogs.boxes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCompetitorRows)
#include "tst_competitorrows.moc"
