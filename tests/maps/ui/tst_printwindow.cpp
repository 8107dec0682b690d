// The print window question: its texts, the fields that only the typed size enables, and what
// each answer leaves in the event's print window.
#include "common/SubWin.h"
#include "data/EventSettings.h"
#include "maps/ui/PrintWindow.h"
#include "support/ModalDialog.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

Q_DECLARE_METATYPE(TRealRect)

class TestPrintWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(dialog.edHeight->text(), QStringLiteral("150.00"));
        QCOMPARE(dialog.edWidth->text(), QStringLiteral("200.00"));
        QVERIFY(!dialog.edTop->isEnabled());
        dialog.rgSizeButtons->button(pwSizeInMM)->click();
        QVERIFY(dialog.edTop->isEnabled() && dialog.edWidth->isEnabled());
        dialog.rgSizeButtons->button(pwPaper)->click();
        QVERIFY(!dialog.edHeight->isEnabled());
        if (const QString shots = qEnvironmentVariable("TRELKIN_SHOT_DIR"); !shots.isEmpty()) {
            dialog.show();
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("print-window.png")));
        }
    }

    void answers_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<TRealRect>("window");
        QTest::newRow("size in mm")
            << int(pwSizeInMM) << true << int(pwSizeInMM) << TRealRect {20, 250, 290, 70};
        QTest::newRow("80% of the window")
            << int(pwWindow) << true << int(pwWindow) << TRealRect {10, 300, 210, 150};
        QTest::newRow("paper") << int(pwPaper) << true << int(pwPaper)
                               << TRealRect {10, 300, 210, 150};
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
        QVERIFY(WithModal<TPrintWindow>([&got] { got = AskPrintWindow(); },
            [&](TPrintWindow &dialog) {
                dialog.rgSizeButtons->button(choice)->click();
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
};

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
