/*
 * Checks club editing below the dialog itself: fee sums, renaming, the grid's rows, the delete
 * check, the copy to the country field and the store that follows the dialog. The record tests
 * open an event store, add clubs, call the function and read the result back through the shared
 * ClubBuf. All tests but the fee sums run once per row of their _data function, so that each
 * storage mode is covered. Where ScriptedDialogs is used, its boxes list shows what the user would
 * have been told.
 */
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "entries/ClubEdit.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// The marker text keeps a club that cannot be read apart from one whose field is empty. The read
// overwrites ClubBuf, so a caller must not rely on what that buffer held before.
QString clubField(int32_t id, QString TClubRecord::*field)
{
    return ReadRecordById(rkClub, id) ? ClubBuf.*field : QStringLiteral("<gone>");
}

} // namespace

class TestClubEdit : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // the next open starts from a closed store.
    void cleanup() { event.close(); }

    void payment()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.FeeCount = 1;
        // Fee amounts count from 1 and the entry counts from 0, so counts[0] goes with
        // FeeAmounts[1]: 3 x 50 = 150.
        EventSettingsBuf.FeeAmounts[1] = 50;
        EventSettingsBuf.FeeAmounts[2] = 70; // beyond the fee count: not charged
        std::array<int32_t, 10> counts {};
        counts[0] = 3;
        counts[1] = 5;
        // 200, 30 and 0 are added to the 150 of entry fees, giving 380; the last argument, 400, is
        // set against that sum and leaves 20.
        const TClubPaymentFigures figures = RecalcClubPayment(counts, 200, 30, 0, 400);
        QCOMPARE(figures.FeeAmount[0], 150.0);
        QCOMPARE(figures.FeeAmount[1], 0.0);
        QCOMPARE(ClubAmountText(figures.Payment, 8), QStringLiteral("  380.00"));
        QCOMPARE(ClubAmountText(figures.Difference, 10).trimmed(), QStringLiteral("20.00"));
        QCOMPARE(ClubAmountOfText(QStringLiteral("12,5")), 12.5);
        QCOMPARE(ClubAmountOfText(QStringLiteral("abc")), 0.0);
    }

    void rename_data() { EventStore::modeRows(); }
    void rename()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        ScriptedDialogs dialogs;
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Abc"));
        const int32_t other = EventStore::addClub(QStringLiteral("XYZ"), QStringLiteral("Xyz"));

        // The club's own short name in another spacing: nothing changes, nothing is said.
        QCOMPARE(RenameClubShortName(abc, QStringLiteral(" A B C ")), crUnchanged);
        QCOMPARE(clubField(abc, &TClubRecord::ShortName), QStringLiteral("ABC"));
        QVERIFY(dialogs.boxes.isEmpty());

        // Another club's short name is refused.
        QCOMPARE(RenameClubShortName(other, QStringLiteral("AB C")), crDuplicate);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).type, mtError);
        QVERIFY(dialogs.boxes.at(0).message.contains(QStringLiteral("ABC")));
        QCOMPARE(clubField(other, &TClubRecord::ShortName), QStringLiteral("XYZ"));

        // An inner space goes, and the club is found under its new name only.
        QCOMPARE(RenameClubShortName(other, QStringLiteral("T J 12345678")), crRenamed);
        QCOMPARE(clubField(other, &TClubRecord::ShortName), QStringLiteral("TJ12345678"));
        QCOMPARE(FindClubId(QStringLiteral("TJ12345678")), other);
        QCOMPARE(FindClubId(QStringLiteral("XYZ")), -1);
    }

    void gridRows_data() { EventStore::modeRows(); }
    void gridRows()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        ScriptedDialogs dialogs;
        TClubRows rows;
        rows.Fill();
        QCOMPARE(rows.Count(), 1);
        QCOMPARE(rows.CellText(1, 1), QString());
        QVERIFY(!rows.CellValid(1, 1));

        // The clubs file fills the new club's name; typed fields are stored.
        QFile clubs(event.importFolder() + QStringLiteral("/CLUBS.CSV"));
        QVERIFY(clubs.open(QIODevice::WriteOnly));
        clubs.write("ABC;Abc Town Club;;;;;;CZE\r\n");
        clubs.close();
        // The blank is removed before the lookup, so the typed A BC matches the ABC line of the
        // file, which has to be written and closed by now.
        rows.SetCellText(1, 1, QStringLiteral("A BC"));
        QVERIFY(rows.CellValid(1, 1));
        QCOMPARE(rows.CellText(1, 1), QStringLiteral("ABC"));
        QCOMPARE(rows.CellText(2, 1), QStringLiteral("Abc Town Club"));
        rows.SetCellText(4, 1, QStringLiteral("123.4"));
        QCOMPARE(rows.CellText(4, 1), QStringLiteral("123.40"));

        // Two new blank clubs stay two rows of their own.
        rows.AddRow();
        rows.AddRow();
        QCOMPARE(rows.Count(), 3);
        // Both names are blank, so only the ids tell the rows apart; with a shared id the edit of
        // row 3 would show up in row 2 too.
        QVERIFY(rows.Id(2) != rows.Id(3));
        rows.SetCellText(1, 3, QStringLiteral("ZZ"));
        QCOMPARE(rows.CellText(1, 2), QString());
        QCOMPARE(rows.CellText(1, 3), QStringLiteral("ZZ"));

        rows.DeleteRow(2);
        QCOMPARE(rows.Count(), 2);
        // Fill reads the clubs again, which shows that the edits and the deletion reached the
        // store and not just the row list.
        rows.Fill();
        QCOMPARE(rows.CellText(1, 1), QStringLiteral("ABC"));
        QCOMPARE(rows.CellText(1, 2), QStringLiteral("ZZ"));
    }

    void deleteChecks_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("person");
        QTest::addColumn<bool>("team");
        QTest::addColumn<QString>("warning");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "unused") << false << false << QString();
            EventStore::modeRow(name, mode, "competitor") << true << false
                                                           << QStringLiteral("Competitor ID");
            EventStore::modeRow(name, mode, "team") << false << true << QStringLiteral("Team 7");
        }
    }
    void deleteChecks()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, person);
        QFETCH(bool, team);
        QFETCH(QString, warning);
        // Two stages, because the team is added to stage 2: a use of the club outside stage 1 has
        // to block the deletion as well.
        QVERIFY(event.open(mode, 2));
        ScriptedDialogs dialogs;
        EventStore::addClub(QStringLiteral("AAA"));
        const int32_t club = EventStore::addClub(QStringLiteral("BBB"));
        // Belongs to club 1, not to the one being deleted, so it must not block the unused case.
        EventStore::addPerson(QStringLiteral("Other"), 1);
        if (person) EventStore::addPerson(QStringLiteral("Runner"), club);
        if (team) {
            EventStore::addTeam(2, 1, 7);
            // addTeam takes no club, so the new team is read back into TeamBuf, given its club
            // there and written again.
            QVERIFY(GetRecordById(rkTeam, GetBufferId(rkTeam)));
            TeamBuf.Id_Club = uint16_t(club);
            WriteRecord(rkTeam);
        }
        TClubRows rows;
        rows.Fill();
        QCOMPARE(rows.Id(2), club);
        QCOMPARE(rows.CanDeleteRow(2), warning.isEmpty());
        if (warning.isEmpty()) {
            QVERIFY(dialogs.boxes.isEmpty());
        } else {
            QCOMPARE(dialogs.boxes.size(), 1);
            QVERIFY2(dialogs.boxes.at(0).message.contains(warning),
                qPrintable(dialogs.boxes.at(0).message));
            QVERIFY(dialogs.boxes.at(0).message.contains(QStringLiteral("BBB")));
        }
    }

    void copyCountry_data() { EventStore::modeRows(); }
    void copyCountry()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        const int32_t four = EventStore::addClub(QStringLiteral("ABCD"));
        const int32_t two = EventStore::addClub(QStringLiteral("XY"));
        CopyClubShortNamesToCountry();
        // Only the first three characters are copied; a shorter name stays whole.
        QCOMPARE(clubField(four, &TClubRecord::Country), QStringLiteral("ABC"));
        QCOMPARE(clubField(two, &TClubRecord::Country), QStringLiteral("XY"));
    }

    void storeDialog_data() { EventStore::modeRows(); }
    void storeDialog()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        ScriptedDialogs dialogs;
        const int32_t id = EventStore::addClub(QStringLiteral("ABC"));
        TClubRecord edited;
        // No id is set in the record, so the short name is what leads the store back to the club
        // added above.
        edited.ShortName = QStringLiteral("ABC");
        edited.Name = QStringLiteral("Abc club");
        edited.AddrTown = QStringLiteral("A town name longer than twenty");
        edited.Paid = 400;
        edited.Fee[3] = 2;
        QVERIFY(StoreClubDialog(edited, true));
        QVERIFY(ReadRecordById(rkClub, id));
        QCOMPARE(ClubBuf.Name, QStringLiteral("Abc club"));
        // The town is cut to 20 characters, and no message is raised about it.
        QCOMPARE(ClubBuf.AddrTown, QStringLiteral("A town name longer t"));
        QCOMPARE(ClubBuf.Paid, 400.0);
        QCOMPARE(ClubBuf.Fee[3], 2);
        QVERIFY(dialogs.boxes.isEmpty());

        // The club went away while the dialog was open: nothing stored, and the user is told.
        edited.ShortName = QStringLiteral("GONE");
        QVERIFY(!StoreClubDialog(edited, true));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(FindClubId(QStringLiteral("GONE")), -1);
    }
};

// Runs on a QCoreApplication without a GUI, which is enough because the message boxes are
// scripted.
QTEST_GUILESS_MAIN(TestClubEdit)
#include "tst_clubedit.moc"
