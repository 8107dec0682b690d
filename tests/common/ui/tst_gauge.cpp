/*
 * Checks that the gauge calls move the main window's progress bar, status text and wait cursor
 * together, and that they also work with no main window. The tests share one installed gauge and
 * the application's override cursor, so each ends by checking that no cursor is left behind.
 */
#include "app/ui/Main.h"
#include "common/Gauge.h"
#include "common/ui/Gauge.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

class TestGauge : public QObject
{
    Q_OBJECT

    static bool hourglass()
    {
        // With no override cursor Qt returns null, so that is tested before the shape is read.
        return QApplication::overrideCursor() != nullptr
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }

private Q_SLOTS:
    void initTestCase() { InstallGauge(); }

    // Before the main window exists there is no bar, but the cursor still changes.
    void cursorWithoutAMainWindow()
    {
        GaugeStart(QStringLiteral("Reading"), 5);
        QVERIFY(hourglass());
        GaugeStep(3);
        GaugeStop();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void gaugeOnTheStatusLine()
    {
        TMainForm main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!main.Gauge1->isVisible());

        GaugeStart(QStringLiteral("Packing event"), 40);
        QVERIFY(main.Gauge1->isVisible());
        QCOMPARE(main.Gauge1->minimum(), 0);
        QCOMPARE(main.Gauge1->maximum(), 40);
        QCOMPARE(main.Gauge1->value(), 0);
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("Packing event.."));
        QVERIFY(hourglass());
        GaugeStep(25);
        QCOMPARE(main.Gauge1->value(), 25);

        // An inner operation restarts the shared gauge; its stop ends it for both.
        GaugeStart(QStringLiteral("Indexes"), 3);
        // The inner range replaces the outer one, 40 becoming 3; the two do not nest.
        QCOMPARE(main.Gauge1->maximum(), 3);
        GaugeStop();
        QVERIFY(!main.Gauge1->isVisible());
        QVERIFY(main.statusBar()->currentMessage().isEmpty());
        // Two starts and one stop leave no override cursor, so the second start must not have
        // stacked another.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        GaugeStep(30); // the outer loop goes on without a visible gauge
        GaugeStop();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void mainWindowGoesFirst()
    {
        {
            // The window is destroyed at the closing brace, so the start and stop below must cope
            // with its bar being gone.
            TMainForm main;
        }
        GaugeStart(QStringLiteral("After"), 2);
        GaugeStop();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
