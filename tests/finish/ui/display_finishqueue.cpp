// The finish queue at a real station, under a display: the simulator answers on one end of a
// pty pair, a bare station reader on the other writes the card log, and the queue window reads
// that log. Run under xvfb-run by CTest; without a display it is skipped.

#include "finish/CardLogTailer.h"
#include "finish/ElPunObj.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/FinishQueue.h"
#include "support/PtyPair.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatorStation.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtTest/QTest>

// Takes one simulated card from the station's serial frame to a row in the finish queue and checks
// what that row shows. The event and its settings come first, then the port mapping and the
// simulator's card data, because the reader and the window are started on top of them. Reader and
// window share no direct call here: the row has to turn up while the event loop runs.
class TestFinishQueueDisplay : public QObject
{
    Q_OBJECT

    QueueEvent event;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("no display: run under xvfb-run");
    }
    // Runs after the test function even when a failed QVERIFY returns from it early, so the global
    // ticket and queue settings are put back here and not at the end of the test.
    void cleanup()
    {
        ResetTicketPrinting();
        ResetFinishQueueSettings();
        event.close();
    }

    void readCardBecomesRow()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.StationPort1 = 1;
        EventSettingsBuf.StationPort2 = 2;
        FinishQueueSettings.Interval = 300;
        ScriptedDialogs dialogs;

        PtyPair pty;
        QVERIFY(pty.start());
        QFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8()
            + "\r\n[SPORTident]\r\nReadTimeOut38400FW4=1\r\nReadTimeOut38400FW5=1\r\n");
        // Closing flushes the buffered text, so the COM1 entry naming the pty is on disk before
        // the reader is activated on port 1.
        ini.close();

        QTemporaryDir simulatorData;
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/cards/simulator-101.epl"),
            simulatorData.filePath(QStringLiteral("data.epl"))));
        SimulatorStation station;
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, simulatorData.path()));
        QVERIFY(station.open(pty.B()));

        TElPunObj reader;
        reader.EventName = CurrentEventName;
        reader.ReaderNo = 1;
        reader.SetStationActive(true, 1, 1);
        QVERIFY(reader.Port().Active());

        TFFinishQueue *w = ShowFinishQueueWindow();
        w->resize(900, 560);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->Timer1->isActive());
        // An empty grid here proves that the row found later comes from the card inserted below.
        QCOMPARE(w->Grid()->Rows.RowCount(), 0);

        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        // The retrying compare keeps the event loop turning while it waits, up to 30 seconds; a
        // plain compare would look before the card could be read.
        QTRY_COMPARE_WITH_TIMEOUT(w->Grid()->CellText(9, 1), QStringLiteral("101"), 30000);
        QCOMPARE(w->Grid()->CellText(4, 1), QStringLiteral("Runner 101"));
        QCOMPARE(w->Grid()->CellText(1, 1), QStringLiteral("27.00"));
        // The running time is finish less start: 27.00 - 10.00 = 17.00.
        QCOMPARE(w->Grid()->CellText(7, 1), QStringLiteral("17.00"));
        QCOMPARE(w->Grid()->Rows.RowCount(), 1);
        QVERIFY(dialogs.boxes.isEmpty());

        QTest::qWait(100);
        const QString shot = QDir(QStringLiteral(TRELKIN_SCREENSHOT_DIR))
                                 .filePath(QStringLiteral("finish-queue-readout.png"));
        QVERIFY(w->grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));

        QPointer<TFFinishQueue> window(w);
        w->close();
        // The QPointer turns null only once the window is destroyed, so this checks that closing
        // deletes it and does not merely hide it.
        QTRY_VERIFY(window.isNull());
        reader.SetStationActive(false, 0, 0);
    }
};

QTEST_MAIN(TestFinishQueueDisplay)
#include "display_finishqueue.moc"
