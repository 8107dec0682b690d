// The print window question: its texts, the fields that only the typed size enables, and what
// each answer leaves in the event's print window; the typed sizes it refuses.
#include "common/SubWin.h"
#include "data/EventSettings.h"
#include "maps/ui/PrintWindow.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// Runs the print window dialog both directly and through AskPrintWindow, and reads the outcome
// from the global EventSettingsBuf, the state that dialog and tests share. Each test starts from
// the same rectangle, clicks a size choice, fills the four fields and presses a button. Top is
// larger than Bottom, so a typed height is taken downwards from the top edge. The macro below
// makes TRealRect known to Qt's meta-type system, so that a data table can carry the expected
// rectangle.
Q_DECLARE_METATYPE(TRealRect)

class TestPrintWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a rectangle changed by one
    // row never reaches the next.
    void init()
    {
        InitEventSettingsBuffer();
        EventSettingsBuf.PrintWindowRect = TRealRect {10, 300, 210, 150};
    }
    void cleanup() { SetPrinterPageSource(nullptr); }

    // Without a printer the paper item shows the sizes the page size falls back to; the
    // fields show the present window and are enabled only for the typed size.
    void opening()
    {
        TPrintWindow dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Print window"));
        QCOMPARE(dialog.rgSize->title(), QStringLiteral("Size of print window"));
        QCOMPARE(dialog.rgSizeButtons->button(pwWindow)->text(), QStringLiteral("80% of window"));
        QCOMPARE(dialog.rgSizeButtons->button(pwPaper)->text(),
            QStringLiteral("100% of print paper  [203.20, 304.80]"));
        QCOMPARE(dialog.Choice(), pwWindow);
        QCOMPARE(dialog.edTop->text(), QStringLiteral("300.00"));
        QCOMPARE(dialog.edLeft->text(), QStringLiteral("10.00"));
        // The buffer holds edges while the fields hold extents: height is Top - Bottom, 300 - 150
        // = 150, and width is Right - Left, 210 - 10 = 200.
        QCOMPARE(dialog.edHeight->text(), QStringLiteral("150.00"));
        QCOMPARE(dialog.edWidth->text(), QStringLiteral("200.00"));
        QVERIFY(!dialog.edTop->isEnabled());
        dialog.rgSizeButtons->button(pwSizeInMM)->click();
        QVERIFY(dialog.edTop->isEnabled() && dialog.edWidth->isEnabled());
        // Going back from the typed size must switch the fields off again, not only leave them off
        // at opening.
        dialog.rgSizeButtons->button(pwPaper)->click();
        QVERIFY(!dialog.edHeight->isEnabled());
        // A picture is saved only when the variable names a folder; otherwise this test never
        // shows the dialog.
        if (const QString shots = qEnvironmentVariable("TRELKIN_SHOT_DIR"); !shots.isEmpty()) {
            dialog.show();
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("print-window.png")));
        }
    }

    // Each row gives the button chosen, whether OK or Cancel ends the dialog, the answer expected
    // and the rectangle expected afterwards.
    void answers_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<TRealRect>("window");
        // The only row that changes the rectangle. Left 20 and width 270 give Right 290; Top 250
        // and height 180 give Bottom 70.
        QTest::newRow("size in mm")
            << int(pwSizeInMM) << true << int(pwSizeInMM) << TRealRect {20, 250, 290, 70};
        QTest::newRow("80% of the window")
            << int(pwWindow) << true << int(pwWindow) << TRealRect {10, 300, 210, 150};
        QTest::newRow("paper") << int(pwPaper) << true << int(pwPaper)
                               << TRealRect {10, 300, 210, 150};
        // The typed size is chosen and filled in here too, so this row shows that Cancel discards
        // it.
        QTest::newRow("cancelled")
            << int(pwSizeInMM) << false << int(pwCancelled) << TRealRect {10, 300, 210, 150};
    }
    void answers()
    {
        QFETCH(int, choice);
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(TRealRect, window);
        TPrintWindowChoice got = pwCancelled;
        // AskPrintWindow does not return until its dialog is closed, so the second lambda has to
        // answer it from inside that call.
        QVERIFY(WithModal<TPrintWindow>([&got] { got = AskPrintWindow(); },
            [&](TPrintWindow &dialog) {
                dialog.rgSizeButtons->button(choice)->click();
                // setText also works on a disabled field, so the rows for the window and the paper
                // carry the same typed numbers and show that these are ignored there.
                dialog.edTop->setText(QStringLiteral("250"));
                dialog.edLeft->setText(QStringLiteral("20"));
                dialog.edHeight->setText(QStringLiteral("180"));
                dialog.edWidth->setText(QStringLiteral("270"));
                (confirm ? dialog.btOK : dialog.btCancel)->click();
            }));
        QCOMPARE(int(got), answer);
        const TRealRect &now = EventSettingsBuf.PrintWindowRect;
        QCOMPARE(now.Left, window.Left);
        QCOMPARE(now.Top, window.Top);
        QCOMPARE(now.Right, window.Right);
        QCOMPARE(now.Bottom, window.Bottom);
    }

    // A size not above 0, a window larger than the map sheet, or one the stored reals cannot
    // hold, is refused with a message; the dialog stays open and the print window as it was.
    void typedSizesRefused_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        QTest::newRow("height -100") << "-100"
                                     << "270";
        QTest::newRow("width 0") << "180"
                                 << "0";
        QTest::newRow("height empty") << ""
                                      << "270";
        QTest::newRow("height beyond the map sheet") << "1000000000000"
                                                     << "270";
        QTest::newRow("width beyond the map sheet") << "180"
                                                    << "600.01";
        // Builds 1 followed by 39 zeros, 1e39. A double holds it, but a single-precision float
        // ends near 3.4e38.
        QTest::newRow("beyond a stored real")
            << "180" << QString(QLatin1Char('1') + QString(39, QLatin1Char('0')));
    }
    void typedSizesRefused()
    {
        QFETCH(QString, height);
        QFETCH(QString, width);
        // Has to exist before OK is clicked, since it collects the message that the click raises.
        ScriptedDialogs boxes;
        TPrintWindow dialog;
        dialog.rgSizeButtons->button(pwSizeInMM)->click();
        dialog.edTop->setText(QStringLiteral("250"));
        dialog.edLeft->setText(QStringLiteral("20"));
        dialog.edHeight->setText(height);
        dialog.edWidth->setText(width);
        dialog.btOK->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().type, mtError);
        // The dialog was never run with exec(), so its staying open is read from result(), which
        // is still at its initial 0.
        QCOMPARE(dialog.result(), 0);
        // A reference, not a copy: the comparison after the second OK reads the new values through
        // it.
        const TRealRect &now = EventSettingsBuf.PrintWindowRect;
        QCOMPARE(QList<double>({now.Left, now.Top, now.Right, now.Bottom}),
            QList<double>({10, 300, 210, 150}));
        // Mended, the same dialog takes the size.
        dialog.edHeight->setText(QStringLiteral("180"));
        // Both fields are typed again because some rows spoil the height and others the width.
        dialog.edWidth->setText(QStringLiteral("270"));
        dialog.btOK->click();
        // The dialog finishes with the chosen size kind as its result code, not with
        // QDialog::Accepted.
        QCOMPARE(dialog.result(), int(pwSizeInMM));
        QCOMPARE(QList<double>({now.Left, now.Top, now.Right, now.Bottom}),
            QList<double>({20, 250, 290, 70}));
    }
};

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
