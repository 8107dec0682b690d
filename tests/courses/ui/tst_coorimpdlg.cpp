// The coordinate import dialog: its initial state, the answer it gives for the chosen file
// type and UTM box, and the offsets as typed, when run through the installed interface.

#include "common/ui/MySpin.h"
#include "courses/ControlOperations.h"
#include "courses/ui/CoorImpDlg.h"
#include "platform/Folders.h"
#include "support/ModalDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// The dialog is tested both directly and through TQtCoorImpUi, with SettingsFolder pointing at a
// temporary folder that all the tests share.
class TestCoorImpDlg : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void init() { SettingsFolder = dir.path(); }
    void cleanup() { SettingsFolder.clear(); }

    void initialState()
    {
        // The argument says whether the UTM box can be used, so false leaves it disabled.
        TCoorImpDlg dialog(false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Import of co-ordinates of control points"));
        QCOMPARE(dialog.HelpContext, 407);
        QCOMPARE(dialog.fileTypes->checkedId(), 0);
        QCOMPARE(dialog.fileTypes->button(1)->text(), QStringLiteral("OCAD 4 file"));
        QCOMPARE(dialog.lbX->text(), QStringLiteral("Ofset X (mm):"));
        QCOMPARE(dialog.mseX->text(), QStringLiteral("0.00"));
        QCOMPARE(dialog.mseY->maxLength(), 6);
        QVERIFY(!dialog.chbUTM->isEnabled());
        // The dialog is never shown here, so isVisible would be false for every widget; isHidden
        // tells whether the button itself was hidden.
        QVERIFY(dialog.HelpBtn->isHidden());
        // A UTM box that cannot be ticked never adds to the answer.
        dialog.chbUTM->setChecked(true);
        // setChecked works on a disabled box too, so the answer has to depend on the enabled state
        // as well as on the tick.
        QCOMPARE(dialog.ChosenType(), 0);
    }

    // The answer is the button id, plus 10 with UTM: OCAD 4 is 1 + 10 = 11. Cancelling gives -1
    // whatever was chosen.
    void answers_data()
    {
        QTest::addColumn<bool>("utmEnabled");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("utm");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("type");
        QTest::newRow("DXF") << false << 2 << false << true << 2;
        QTest::newRow("OCAD 4 with UTM") << true << 1 << true << true << 11;
        QTest::newRow("TXT with UTM") << true << 0 << true << true << 10;
        QTest::newRow("cancel") << true << 2 << true << false << -1;
    }
    void answers()
    {
        QFETCH(bool, utmEnabled);
        QFETCH(int, item);
        QFETCH(bool, utm);
        QFETCH(bool, accept);
        QFETCH(int, type);
        TQtCoorImpUi ui;
        QString x = QStringLiteral("0.00");
        QString y = QStringLiteral("0.00");
        // No row expects -2, so a call that never sets the answer is noticed.
        int answer = -2;
        // ShowCoorImpDlg blocks while its dialog is open, so the second function fills in the
        // dialog and must end by pressing a button.
        QVERIFY(WithModal<TCoorImpDlg>([&] { answer = ui.ShowCoorImpDlg(utmEnabled, x, y); },
            [&](TCoorImpDlg &dialog) {
                QCOMPARE(dialog.chbUTM->isEnabled(), utmEnabled);
                dialog.fileTypes->button(item)->click();
                dialog.chbUTM->setChecked(utm);
                dialog.mseX->setText(QStringLiteral("1.50"));
                dialog.mseY->setText(QStringLiteral("-2.49"));
                if (accept)
                    dialog.OKBtn->click();
                else
                    dialog.CancelBtn->click();
            }));
        QCOMPARE(answer, type);
        if (accept) {
            // The offsets come back as the typed text, sign and decimals included.
            QCOMPARE(x, QStringLiteral("1.50"));
            QCOMPARE(y, QStringLiteral("-2.49"));
        }
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestCoorImpDlg)
#include "tst_coorimpdlg.moc"
