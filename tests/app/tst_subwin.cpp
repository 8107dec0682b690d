/*
 * Checks that WaitSeconds keeps the event loop turning for at least the time asked, returns at
 * once for zero or negative seconds, and can be nested inside a handler run by an outer wait.
 */
#include "app/SubWin.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

class TestSubWin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitZeroReturnsAtOnce()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        WaitSeconds(0);
        WaitSeconds(-1);
        // Nothing was waited for, so nothing ran.
        QVERIFY(!fired);
        // The queued timer does fire here, which proves it was pending during both waits above.
        QCoreApplication::processEvents();
        QVERIFY(fired);
    }

    void waitKeepsEventsRunning()
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        WaitSeconds(0.25);
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        // About 25 ticks of 10 ms fit into 250 ms; asking for 3 tolerates a slow machine.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    }

    void waitInsideAWait()
    {
        // A handler that waits itself while the outer wait runs.
        bool innerDone = false;
        QTimer::singleShot(20, this, [&] {
            WaitSeconds(0.05);
            innerDone = true;
        });
        WaitSeconds(0.1);
        QVERIFY(innerDone);
    }
};

QTEST_GUILESS_MAIN(TestSubWin)
#include "tst_subwin.moc"
