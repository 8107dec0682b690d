/*
 * Tests the club dialog, the clubs editor with its grid and the event administration options, on a
 * store that is opened and closed around each test. Records and settings pass through shared
 * buffers such as ClubBuf, TeamBuf and EventSettingsBuf, so a test prepares them before it builds
 * a window and reads a record again before it checks what was stored. The tests that need the club
 * archive call installClubArchive first, which copies its files and names them in TrknConfig, and
 * open the editor after that.
 */
#include "archive/ui/ArchiveViewer.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/EventSettings.h"
#include "entries/ui/ClubDialog.h"
#include "entries/ui/ClubsEditor.h"
#include "entries/ui/OptEvAdmin.h"
#include "support/EventStore.h"
#include "support/FailingCommits.h"
#include "support/GridKeys.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtTest/QTest>
#include <memory>

#include "common/ui/MySpin.h"

class TestClubWindows : public QObject
{
    Q_OBJECT

    EventStore event;

    // The shipped clubs format and the fixture register, named in the settings as a bare name
    // in the import folder.
    bool installClubArchive()
    {
        // QFile::copy neither creates folders nor overwrites a file, so the folder is made first,
        // and a clubs_csv.caf already there makes the function return false.
        QDir().mkpath(GetFormatsFolder());
        if (!QFile::copy(QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Formats/clubs_csv.caf"),
                GetFormatsFolder() + QStringLiteral("/clubs_csv.caf")))
            return false;
        if (!event.copyFixture(QStringLiteral("clubs/CLUBS.CSV"), event.importFolder(),
                QStringLiteral("CLUBS.CSV")))
            return false;
        // The archive is named with its extension, the format without one.
        TrknConfig.ClubArchiveFile = QStringLiteral("CLUBS.CSV");
        TrknConfig.ClubArchiveFormat = QStringLiteral("clubs_csv");
        return true;
    }

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup() { event.close(); }

    void clubDialogShowsTheAccount()
    {
        EventSettingsBuf.FeeCount = 1;
        // Fee amounts count from 1 but the dialog's fields from 0: seFee[0] belongs to
        // FeeAmounts[1] and is stored in ClubBuf.Fee[1]. With a FeeCount of 1, seFee[1] stays
        // disabled.
        EventSettingsBuf.FeeAmounts[1] = 50;
        const int32_t id = EventStore::addClub(QStringLiteral("ABC"));
        // The dialog is given no club id, so the club is read before the dialog is built.
        QVERIFY(ReadRecordById(rkClub, id));
        TFOddil dialog(nullptr, true);
        QVERIFY(dialog.seFee[0]->isEnabled());
        QVERIFY(!dialog.seFee[1]->isEnabled());
        dialog.seFee[0]->SetValue(3);
        dialog.edEntryFee->setText(QStringLiteral("200"));
        dialog.edCardFee->setText(QStringLiteral("30"));
        dialog.edPaid->setText(QStringLiteral("400"));
        // Three fees of 50 make 150; with 200 for entries and 30 for cards the payment is 380. Of
        // the 400 paid, 20 is left over.
        QCOMPARE(dialog.edPayment->text().trimmed(), QStringLiteral("380.00"));
        QCOMPARE(dialog.lbDiffAmount->text().trimmed(), QStringLiteral("20.00"));
        QCOMPARE(dialog.lbFee[0]->text().trimmed(), QStringLiteral("150.00"));
        dialog.BitBtn1->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Reading the record again makes the checks below look at the stored club, not at what the
        // dialog left in ClubBuf.
        QVERIFY(ReadRecordById(rkClub, id));
        QCOMPARE(ClubBuf.Payment, 380.0);
        QCOMPARE(ClubBuf.Fee[1], 3);
    }

    void gridCtrlDeleteKeepsAClubWithATeam()
    {
        ScriptedDialogs dialogs;
        const int32_t club = EventStore::addClub(QStringLiteral("ABC"));
        EventStore::addTeam(1, 1, 7);
        // addTeam takes no club, so the new team is fetched by the id still in its buffer, given
        // the club and written back. Without this link nothing would keep the club from being
        // deleted.
        QVERIFY(GetRecordById(rkTeam, GetBufferId(rkTeam)));
        TeamBuf.Id_Club = uint16_t(club);
        WriteRecord(rkTeam);
        TOddilGrid grid;
        grid.show();
        grid.SelectCellAt(1, 1);
        grid.setFocus();
        QTest::keyClick(grid.InplaceEditor() ? static_cast<QWidget *>(grid.InplaceEditor()) : &grid,
            Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.contains(QStringLiteral("Team 7")));
        QVERIFY(ReadRecordById(rkClub, club));
        QCOMPARE(grid.RowCount(), 2);
    }

    void editorEnterAndEscapeStayInTheGrid()
    {
        ScriptedDialogs dialogs;
        EventStore::addClub(QStringLiteral("ABC"));
        EventStore::addClub(QStringLiteral("XYZ"));
        std::unique_ptr<TfEditOddilu> editor(ShowClubsEditor(nullptr));
        // Counted after opening, so a row added or removed by the keys shows up as a difference.
        const int clubs = RecordCount(rkClub);
        // The name: a short name typed looks the club up in the archive first.
        checkEnterAndEscapeStayInTheGrid(editor.get(), dialogs, 2);
        QCOMPARE(RecordCount(rkClub), clubs);
    }

    // View shows the settings' club archive (a name in the import folder) read-only.
    void editorViewShowsTheClubArchive()
    {
        QVERIFY(installClubArchive());
        ScriptedDialogs dialogs;
        std::unique_ptr<TfEditOddilu> editor(ShowClubsEditor(nullptr));
        QVERIFY(editor->btViewArchive->isEnabled());
        // Both start with values that fail the checks below, so a viewer that never appeared
        // cannot pass for a good one.
        int rows = 0;
        bool copyShown = true;
        // The click does not return until the modal viewer closes, so the viewer has to be
        // examined in the second callback, while it is open.
        QVERIFY(WithModal<TArchiveViewer>([&] { editor->btViewArchive->click(); },
            [&](TArchiveViewer &viewer) {
                rows = viewer.RowCount();
                copyShown = viewer.btCopyToDb->isVisible();
            }));
        QCOMPARE(rows, 5);
        QVERIFY(!copyShown);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // An update whose writes are lost says so once, and not that it finished.
    void clubNamesUpdateThatFailsIsNotFinished()
    {
        // init has opened the store in OwnFiles mode. This test is about lost table writes, so it
        // closes that store and opens one in Tables mode.
        event.close();
        QVERIFY(event.open(StoreMode::Tables));
        QVERIFY(installClubArchive());
        EventStore::addClub(QStringLiteral("ABC"));
        ScriptedDialogs dialogs;
        std::unique_ptr<TfEditOddilu> editor(ShowClubsEditor(nullptr));
        {
            // Commits of club records fail only while this object lives. The inner block ends it,
            // so the second click can store its changes.
            const FailingCommits failing({rkClub});
            QVERIFY(failing.Armed());
            editor->btClubName->click();
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("The changes could not be stored in the event's tables."));
        editor->btClubName->click();
        // Boxes add up over both clicks: the failed update gave one, the successful one adds the
        // second.
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[1].message, QStringLiteral("Finished"));
    }

    void adminOptionsImportPageOnlyCloses()
    {
        // The encoded bytes stand for the settings as a whole, so a change to any encoded field is
        // noticed, not just to chosen ones.
        const QByteArray before = [] {
            QByteArray bytes;
            EventSettingsBuf.encode(bytes);
            return bytes;
        }();
        TFOptEvAdmin dialog;
        dialog.OpenPage(EvAdminPageImport);
        // The dialog is never shown, so isVisible would be false for every button. isVisibleTo
        // tells whether the button would appear if the dialog did.
        QVERIFY(!dialog.btOK->isVisibleTo(&dialog));
        QCOMPARE(dialog.btCancel->text(), QStringLiteral("Close"));
        dialog.findChild<QPushButton *>(QStringLiteral("btRank"))->click();
        // The button changes a field of the dialog only; the comparison below shows that closing
        // leaves the settings as they were.
        QCOMPARE(dialog.seEnd[icECard - 1]->GetValue(), 51);
        dialog.btCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QByteArray after;
        EventSettingsBuf.encode(after);
        QCOMPARE(after, before);

        // The same dialog object is used again, so this page has to undo what the import page did
        // to the buttons.
        dialog.OpenPage(EvAdminPageGeneral);
        QVERIFY(dialog.btOK->isVisibleTo(&dialog));
        QCOMPARE(dialog.btCancel->text(), QStringLiteral("Cancel"));
    }

    void adminOptionsRefuseACollision()
    {
        ScriptedDialogs dialogs;
        TFOptEvAdmin dialog;
        dialog.rgPort1->button(2)->click();
        dialog.rgPort2->button(3)->click();
        dialog.rgPrinter->button(1)->click();
        dialog.rgPrinterPort->button(2)->click();
        // Port 1 and the printer port both have button 2 chosen, while port 2 has button 3. With
        // the printer on, that clash keeps the dialog from closing.
        QVERIFY(!dialog.FormCloseQuery());
        QCOMPARE(dialogs.boxes.size(), 1);
        // Printer choice 0 ends the clash without moving a port: closing is allowed and the
        // printer port buttons are disabled.
        dialog.rgPrinter->button(0)->click();
        QVERIFY(dialog.FormCloseQuery());
        QVERIFY(!dialog.rgPrinterPort->button(2)->isEnabled());
        ApplyEventAdminOptions(dialog.Options());
        // The stored port is one higher than the button's id: button 2 gives 3.
        QCOMPARE(EventSettingsBuf.StationPort1, uint8_t(3));
    }
};

QTEST_MAIN(TestClubWindows)
#include "tst_clubwindows.moc"
