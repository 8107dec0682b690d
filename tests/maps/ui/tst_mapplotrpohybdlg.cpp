// The pen-moving dialog: its captions and controls in each use, the position it shows and
// returns, the step lengths it keeps for the next opening, and a control stored from it.
// Screenshots go to /tmp/shots/82/.
#include "data/ControlRecord.h"
#include "data/EventSettings.h"
#include "maps/PlotterMove.h"
#include "maps/PlotterOutput.h"
#include "maps/ui/MapPlotrPohybDlg.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "common/ui/MySpin.h"

namespace {

// QVERIFY returns from the function it stands in, so a failed save marks the test as failed but
// the caller goes on with its next line.
void saveShot(QWidget &w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots/82"));
    QVERIFY(w.grab().save(QStringLiteral("/tmp/shots/82/") + name));
}

} // namespace

// The tests share one event store, opened once, and talk to the dialog partly through globals: the
// step lengths, the current stage and the pen flag. What a test writes to the store, such as
// control 45, stays there for the tests after it.
class TestMapPlotrPohybDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The move dialog has to be installed here because two tests
    // reach it through ShowPlotterMoveDialog instead of building it themselves.
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        InstallPlotterMoveDialog();
    }
    // These globals outlive a dialog. Without the reset, the 0.50 and 25.00 left by
    // stepsAreReturnedAndLengthsKept would be the step lengths of the next test.
    void init()
    {
        ResetPenMoveSteps();
        CurrentStage = 1;
        EventSettingsBuf.PlotterAdjustWithPen = 0;
    }
    void cleanupTestCase() { SetPlotterMoveDialog(nullptr); }

    void eachUseShowsItsControls_data()
    {
        QTest::addColumn<bool>("offset");
        QTest::addColumn<bool>("take");
        QTest::addColumn<bool>("withPen");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("codeShown");
        QTest::addColumn<bool>("positionShown");
        QTest::addColumn<QString>("position");
        // Both adjust rows have offset and take false; only the pen flag tells their captions
        // apart. Their position stays empty because the label is hidden.
        QTest::newRow("adjust") << false << false << false << "Adjust drawing" << 433 << false
                                << false << QString();
        QTest::newRow("adjust with pen")
            << false << false << true << "Move pen to registration cross No.1" << 433 << false
            << false << QString();
        QTest::newRow("offset") << true << false << false << "Set offset for print/plot" << 433
                                << false << true << "[ 0.00, 0.00]";
        QTest::newRow("take coordinates") << false << true << false << "Take control coordinates"
                                          << 408 << true << true << "[80.00,330.00]";
    }
    void eachUseShowsItsControls()
    {
        QFETCH(bool, offset);
        QFETCH(bool, take);
        QFETCH(bool, withPen);
        QFETCH(QString, caption);
        QFETCH(int, help);
        QFETCH(bool, codeShown);
        QFETCH(bool, positionShown);
        QFETCH(QString, position);
        // Set before the dialog is built, as the caption expected in this row depends on it.
        EventSettingsBuf.PlotterAdjustWithPen = withPen ? 1 : 0;
        TMapPlotrPohybDlg dialog(offset, take);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.HelpContext, help);
        QCOMPARE(dialog.edCode->isVisible(), codeShown);
        QCOMPARE(dialog.btSetControl->isVisible(), codeShown);
        QCOMPARE(dialog.btCrosses->isVisible(), !take);
        QCOMPARE(dialog.lbPosition->isVisible(), positionShown);
        // The text is compared only where the label is shown, so the empty position of the adjust
        // rows is never used.
        if (positionShown) QCOMPARE(dialog.lbPosition->text(), position);
        // Id 1 is the Middle step, the choice a newly opened dialog starts with.
        QCOMPARE(dialog.rgStep->checkedId(), 1);
        // The row's tag becomes the file name with hyphens for spaces: "adjust with pen" is saved
        // as pen-dialog-adjust-with-pen.png.
        saveShot(dialog,
            QStringLiteral("pen-dialog-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
    }

    // Offset mode: three Up steps of Middle and one Right of Large; the caller gets the position,
    // and the lengths typed stay for the next opening.
    void stepsAreReturnedAndLengthsKept()
    {
        double x = 0, y = 0;
        bool ok = false;
        const bool seen
            = WithModal<TMapPlotrPohybDlg>([&] { ok = ShowPlotterMoveDialog(true, false, x, y); },
                [](TMapPlotrPohybDlg &w) {
                    // Middle is still chosen and measures 1.00 after the reset, so three clicks
                    // take y from 0 to 3.00.
                    for (int i = 0; i < 3; ++i)
                        w.btUp->click();
                    // The new length counts at once: with Large chosen, one click to the right
                    // moves x from 0 to 25.00.
                    w.seLarge->SetValue(25);
                    w.rgStep->button(2)->click();
                    w.btRight->click();
                    QCOMPARE(w.lbPosition->text(), QStringLiteral("[25.00, 3.00]"));
                    // This field counts in hundredths, so 50 stands for 0.50. It is changed after
                    // the last move and must leave the position alone.
                    w.seSmall->SetValue(50);
                    w.btOK->click();
                });
        // The checks above run only while the dialog is open; without this one a dialog that never
        // appeared would go unnoticed.
        QVERIFY(seen);
        QVERIFY(ok);
        QCOMPARE(x, 25.0);
        QCOMPARE(y, 3.0);
        QCOMPARE(PenMoveSteps[0], 0.5);
        QCOMPARE(PenMoveSteps[2], 25.0);
        // A second dialog, never shown, is enough to see that the kept lengths are read back on
        // construction.
        TMapPlotrPohybDlg again(true, false);
        QCOMPARE(again.seSmall->text(), QStringLiteral("0.50"));
        QCOMPARE(again.seLarge->GetValue(), 25);
    }

    // The pen starts at [80.00, 330.00] in this use, and one Down step of 1.00 brings it to y =
    // 329. The dialog is left by Cancel, yet the caller still gets the new position and the
    // control already set stays stored.
    void setControlAddsAPointAtThePen()
    {
        ScriptedDialogs boxes;
        double x = 0, y = 0;
        const bool seen
            = WithModal<TMapPlotrPohybDlg>([&] { ShowPlotterMoveDialog(false, true, x, y); },
                [](TMapPlotrPohybDlg &w) {
                    w.btDown->click();
                    w.edCode->setText(QStringLiteral("45"));
                    w.btSetControl->click();
                    saveShot(w, QStringLiteral("pen-dialog-set-control.png"));
                    w.btCancel->click();
                });
        QVERIFY(seen);
        QCOMPARE(y, 329.0);
        // Finding the control also brings it into ControlBuf, which the next two checks read.
        QVERIFY(SeekControl(1, 45));
        QCOMPARE(ControlBuf.X, 80.0);
        QCOMPARE(ControlBuf.Y, 329.0);
        // Setting a control with a valid code must not bring up any message.
        QVERIFY(boxes.boxes.isEmpty());
    }

private:
    EventStore store;
};

QTEST_MAIN(TestMapPlotrPohybDlg)
#include "tst_mapplotrpohybdlg.moc"
