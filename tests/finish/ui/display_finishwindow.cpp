// The finish window at a real station, under a display: the simulator answers on one end of a
// pty pair, the window's own reader 1 drives the other; read cards become queue rows, their
// tickets go to a desktop printer (PDF, two tickets a row) and their finish records to a
// loopback listener that plays the application server. Run under xvfb-run by CTest; without a
// display it is skipped.

#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "finish/ECardView.h"
#include "finish/ElPunObj.h"
#include "finish/FinishLane.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/EditCile.h"
#include "finish/ui/FinishQueue.h"
#include "support/PtyPair.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatorStation.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPdfWriter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

class TestFinishWindowDisplay : public QObject
{
    Q_OBJECT

    QueueEvent event;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("no display: run under xvfb-run");
    }
    void cleanup()
    {
        ResetTicketPrinting();
        TrknConfig.AppServerIP.clear();
        TrknConfig.SITimeSwitchOn = TTrknConfig().SITimeSwitchOn;
        FinishLane = 1;
        event.close();
    }

    void readCardRowTicketAndFrame()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        TEventSettings &e = EventSettingsBuf;
        e.TicketPrinter = TicketPrinterWindows;
        e.TicketsPerRow = 2;
        e.PrintTickets = 1;
        e.StationPort1 = 1;
        e.StationPort2 = 2;
        e.StationBaud1 = 1;
        SetReadoutStationOn(1, true);
        SetReadoutStationOn(2, false);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;

        QTemporaryDir output;
        int documents = 0;
        SetTicketPrinterSource([&](const QString &) -> std::unique_ptr<QPagedPaintDevice> {
            ++documents;
            return std::make_unique<QPdfWriter>(
                output.filePath(QStringLiteral("tickets%1.pdf").arg(documents)));
        });

        // The station's answer to the window's detection goes through socat and the event loop:
        // a loaded machine needs more than the half second the setting gives by default.
        TrknConfig.SITimeSwitchOn = 30;
        PtyPair pty;
        QVERIFY(pty.start());
        QFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8()
            + "\r\n[SPORTident]\r\nReadTimeOut38400FW4=1\r\nReadTimeOut38400FW5=1\r\n");
        ini.close();

        // The same card twice: read at 27.00, and again with the finish at 32.00.
        QTemporaryDir simulatorData;
        const QByteArray first
            = ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/cards/simulator-101.epl")).trimmed();
        QByteArray again = first;
        again.replace("10.00  27.00", "10.00  32.00");
        WriteFileBytes(
            simulatorData.filePath(QStringLiteral("data.epl")), first + "\r\n" + again + "\r\n");
        SimulatorStation station;
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, simulatorData.path()));
        QVERIFY(station.open(pty.B()));

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TrknConfig.AppServerIP
            = QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());

        TfEditCile w;
        w.resize(900, 640);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Finish queue - Lane:1"));
        QVERIFY(w.Reader(1).Port().Active());
        QVERIFY(w.Timer1->isActive());

        w.chbServer->click();
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *peer = server.nextPendingConnection();
        QTRY_VERIFY(w.ServerLink().Active());

        const int32_t run = event.runOfCard[101];
        const auto expectedFrame = [run] {
            const QByteArray payload = QString::asprintf("%6d  5 21", run).toLatin1();
            return QByteArray("STARTFINISH") + payload + char(SumBytes(payload, payload.size()))
                + QByteArray("ENDFINISH");
        };

        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        QTRY_COMPARE_WITH_TIMEOUT(w.Grid()->Rows.RowCount(), 1, 30000);
        QCOMPARE(QueueEvent::queue(1), (QStringList {QStringLiteral("1:%1@27.00").arg(run)}));
        QCOMPARE(QueueEvent::result(run), QStringLiteral("17.00"));
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 101"));
        QCOMPARE(TicketBufferCount, 1);
        QCOMPARE(ReadTicketBufferEntry(1), run);
        QCOMPARE(documents, 0);
        QByteArray received;
        QTRY_VERIFY_WITH_TIMEOUT((received += peer->readAll()).size() >= 33, 10000);
        QCOMPARE(received, expectedFrame());

        // Read again: asked, then the same run takes the new finish; the full row of two
        // tickets goes to the printer.
        const int asked = int(dialogs.boxes.size());
        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        QTRY_COMPARE_WITH_TIMEOUT(w.Grid()->Rows.RowCount(), 2, 30000);
        QVERIFY(dialogs.boxes.size() > asked);
        QVERIFY(dialogs.boxes.at(asked).message.contains(QStringLiteral("Read it again?")));
        QCOMPARE(QueueEvent::result(run), QStringLiteral("22.00"));
        QCOMPARE(QueueEvent::queue(1),
            (QStringList {
                QStringLiteral("1:%1@27.00").arg(run), QStringLiteral("2:%1@32.00").arg(run)}));
        QCOMPARE(documents, 1);
        QVERIFY(QFileInfo(output.filePath(QStringLiteral("tickets1.pdf"))).size() > 0);
        QCOMPARE(TicketBufferCount, 0);
        received.clear();
        QTRY_VERIFY_WITH_TIMEOUT((received += peer->readAll()).size() >= 33, 10000);
        QCOMPARE(received, expectedFrame());

        QTest::qWait(100);
        const QString shot = QDir(QStringLiteral(TRELKIN_SCREENSHOT_DIR))
                                 .filePath(QStringLiteral("finish-window-readout.png"));
        QVERIFY(w.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
        w.close();
    }
};

QTEST_MAIN(TestFinishWindowDisplay)
#include "display_finishwindow.moc"
