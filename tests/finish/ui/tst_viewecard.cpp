// The e-card view at a station: the simulator answers on one end of a pty pair, the view's own
// reader 1 drives the other end.

#include "common/TrknConfig.h"
#include "finish/ECardView.h"
#include "finish/ElPunObj.h"
#include "finish/PlaceLists.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/ViewECard.h"
#include "support/PtyPair.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialPorts.h"
#include "support/SimulatorStation.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

class TestECardView : public QObject
{
    Q_OBJECT

    QueueEvent event;

    static void closeView(TFViewECard *w)
    {
        QPointer<TFViewECard> window(w);
        w->close();
        QTRY_VERIFY(window.isNull());
    }

    // Reader 1 on COM1, the pty end A, at 38400 baud.
    static bool mapStation(const PtyPair &pty)
    {
        WriteSerialPorts(
            {{1, pty.A()}}, "[SPORTident]\r\nReadTimeOut38400FW4=1\r\nReadTimeOut38400FW5=1\r\n");
        return true;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        WriteSerialPorts();
        // The simulator answers at its next 500 ms step: the reader waits longer than that for
        // the answer to its question, so the answer never comes after the wait.
        TrknConfig.SITimeSwitchOn = 15;
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.StationPort1 = 1;
        EventSettingsBuf.StationBaud1 = 1;
        EventSettingsBuf.StationPort2 = 2;
        FinishWindowOpen = false;
    }
    void cleanup()
    {
        FinishWindowOpen = false;
        ResetTicketPrinting();
        event.close();
    }

    // A card read by the station is shown with its punches, listed by number, logged, and with
    // "Zpracovat ihned" processed into the run at once.
    void readCardIsShownListedAndProcessed()
    {
        ScriptedDialogs dialogs;
        EventSettingsBuf.ECardAction = 2;
        SetReadoutStationOn(1, true);
        SetReadoutStationOn(2, false);
        PtyPair pty;
        QVERIFY(pty.start());
        QVERIFY(mapStation(pty));
        QTemporaryDir simulatorData;
        QVERIFY(QFile::copy(QStringLiteral(TRELKIN_FIXTURES "/cards/simulator-101.epl"),
            simulatorData.filePath(QStringLiteral("data.epl"))));
        SimulatorStation station;
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, simulatorData.path()));
        QVERIFY(station.open(pty.B()));

        TFViewECard *w = ShowECardView();
        QVERIFY(w);
        QCOMPARE(ECardViewWindow(), w);
        QVERIFY(w->chbPort1->isChecked());
        QVERIFY(!w->chbPort2->isChecked());
        QVERIFY(w->Reader(1).Port().Active());
        QVERIFY(!w->Reader(2).Port().Active());
        QCOMPARE(w->lbSi2->text(), QStringLiteral("OFF"));
        QVERIFY(w->chbProcess->isEnabled());
        QVERIFY(!w->chbTickets->isEnabled());
        QVERIFY(!w->DetailsShown());
        w->chbProcess->click();
        QVERIFY(w->chbTickets->isEnabled());

        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        QTRY_COMPARE_WITH_TIMEOUT(w->lbSeznam->count(), 1, 30000);
        QCOMPARE(w->lbSeznam->item(0)->text(), QStringLiteral("101"));
        QCOMPARE(w->lbSeznam->currentRow(), 0);
        QCOMPARE(w->edCardNo1->text(), QStringLiteral("101"));
        QCOMPARE(w->Edit2->text().trimmed(), QStringLiteral("10.00"));
        QCOMPARE(w->Edit3->text().trimmed(), QStringLiteral("27.00"));
        QCOMPARE(w->ListBox1->count(), 4);
        QCOMPARE(w->ListBox1->item(1)->text(), QStringLiteral("  2: 32  15.30"));
        QVERIFY(w->lbSI1->text().endsWith(QLatin1Char('s')));
        QVERIFY(dialogs.boxes.isEmpty());
        // The reader wrote the card log, and the card became the run's result.
        QVERIFY(QFile::exists(QueueEvent::logName(1, 1)));
        QCOMPARE(QueueEvent::result(event.runOfCard[101]), QStringLiteral("17.00"));

        w->chbHHMMSS->click();
        QCOMPARE(w->Edit3->text(), QStringLiteral("10:27:00"));
        QCOMPARE(w->ListBox1->item(1)->text(), QStringLiteral("  2: 32 10:15:30"));

        w->btDetails->click();
        QVERIFY(w->DetailsShown());
        QVERIFY(w->lbSeznam->isVisibleTo(w));
        QVERIFY(!w->ListBox1->isVisibleTo(w));
        closeView(w);
    }

    // A station that starts after the view (its simulator opened later) shows "ON" as soon as it
    // answers the view's question, not only with the first card.
    void stationAnsweringLaterShowsOn()
    {
        ScriptedDialogs dialogs;
        SetReadoutStationOn(1, true);
        SetReadoutStationOn(2, false);
        PtyPair pty;
        QVERIFY(pty.start());
        QVERIFY(mapStation(pty));
        TFViewECard *w = ShowECardView();
        QVERIFY(w->Reader(1).Port().Active());
        QCOMPARE(w->lbSI1->text(), QStringLiteral("OFF"));

        SimulatorStation station;
        QVERIFY(station.open(pty.B()));
        QTRY_COMPARE_WITH_TIMEOUT(w->lbSI1->text(), QStringLiteral("ON"), 10000);
        QCOMPARE(w->lbSi2->text(), QStringLiteral("OFF"));
        closeView(w);
    }

    // Switching a station off in the view is kept in the event's station flags; without
    // electronic punching the stations cannot be switched on.
    void stationSwitchesAndPunchingOff()
    {
        // The port of no station may not open; what it says is not looked at here.
        ScriptedDialogs dialogs;
        SetReadoutStationOn(1, false);
        SetReadoutStationOn(2, true);
        QVERIFY(!ReadoutStationOn(1));
        QVERIFY(ReadoutStationOn(2));
        EventSettingsBuf.StationPort2 = 1;
        TFViewECard *w = ShowECardView();
        QVERIFY(w->chbPort2->isChecked());
        w->chbPort2->click();
        QVERIFY(!ReadoutStationOn(2));
        QCOMPARE(w->lbSi2->text(), QStringLiteral("OFF"));
        QVERIFY(!w->chbProcess->isEnabled());
        closeView(w);

        EventSettingsBuf.ElectronicPunching = 0;
        SetReadoutStationOn(1, true);
        w = ShowECardView();
        QVERIFY(!w->chbPort1->isEnabled());
        QVERIFY(!w->chbPort1->isChecked());
        QVERIFY(!w->Reader(1).Port().Active());
        closeView(w);
    }

    // While the finish window owns the stations the view is refused.
    void refusedWhileFinishWindowIsOpen()
    {
        ScriptedDialogs dialogs;
        FinishWindowOpen = true;
        QCOMPARE(ShowECardView(), nullptr);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("Close finish queue window first"));
    }

    // The finish queue docks the view into its upper panel.
    void finishQueueDocksTheView()
    {
        ScriptedDialogs dialogs;
        InstallECardView();
        TFFinishQueue *queue = ShowFinishQueueWindow();
        TFViewECard *w = ECardViewWindow();
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), queue->UpperPanel);
        QPointer<TFFinishQueue> window(queue);
        queue->close();
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(ECardViewWindow() == nullptr);
        FinishQueueDocks() = TFinishQueueDocks();
    }
};

QTEST_MAIN(TestECardView)
#include "tst_viewecard.moc"
