#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "finish/ECardRecord.h"
#include "finish/TicketPrinting.h"
#include "finish/TimeMeasureDevices.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/FinishTimesComet.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/PtyPair.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace {

constexpr int DeviceTimeoutMs = 20000;

// The device's end of a pty pair: writes what a timing device sends.
class DeviceEnd
{
public:
    QSerialPort port;

    bool open(const QString &device)
    {
        port.setPortName(device);
        if (!port.open(QIODevice::ReadWrite)) return false;
        port.setBaudRate(2400);
        return true;
    }
    void send(const QByteArray &bytes)
    {
        port.write(bytes);
        port.waitForBytesWritten(2000);
    }
};

QStringList listed(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QString finishTimesFile()
{
    return QFileInfo(CurrentEventName).absolutePath() + QLatin1Char('/')
        + FinishTimesFileName(CurrentEventName, 1);
}

} // namespace

// The COMET window and the times-reading windows over a fixture event: a device on a pty pair
// writes the time files, a times window paired with the finish queue turns times into queue
// rows and lines of the finish-times file.
class TestFinishTimesWindows : public QObject
{
    Q_OBJECT

    QueueEvent event;
    std::unique_ptr<PtyPair> pty;

    // The settings: COM1 is the program's end of the pty pair (when there is one); the device
    // definitions hold the COMET layout, with both line-end flags on.
    void writeSettings()
    {
        QByteArray ini;
        if (pty) ini = "[SerialPorts]\r\nCOM1=" + pty->A().toUtf8() + "\r\n";
        WriteFileBytes(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")), ini);
        WriteFileBytes(QDir(SettingsFolder).filePath(QStringLiteral("TimeMeasureDevices.cfg")),
            "[Other]\r\nSecondsBegin=1\r\n"
            "[COMET]\r\nChannelBegin=1\r\nChannelLength=1\r\nHoursBegin=5\r\nHoursLength=2\r\n"
            "MinutesBegin=8\r\nMinutesLength=2\r\nSecondsBegin=11\r\nSecondsLength=2\r\n"
            "SecondsPartBegin=14\r\n");
    }

    bool startPty(DeviceEnd &device)
    {
        pty = std::make_unique<PtyPair>();
        if (!pty->start()) return false;
        writeSettings();
        return device.open(pty->B());
    }

    // The finish queue with its own reading off, so that only the times window adds rows.
    static TFFinishQueue *openQueue()
    {
        TFFinishQueue *w = ShowFinishQueueWindow();
        if (w->sbReadSIData->isChecked()) w->sbReadSIData->click();
        return w;
    }

    static void closeWindow(QWidget *w)
    {
        QPointer<QWidget> window(w);
        w->close();
        QTRY_VERIFY(window.isNull());
    }

    // A times window on source `source` and device "COMET", its timer stopped so that the test
    // ticks it by hand.
    static TFFinishTimes *openTimes(int source)
    {
        TFFinishTimes *t = ShowFinishTimes();
        t->Timer1->stop();
        t->cbDevices->setCurrentIndex(t->cbDevices->findText(QStringLiteral("COMET")));
        t->cbDevices->activated(t->cbDevices->currentIndex());
        t->devices->button(source)->click();
        return t;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.PrintTickets = 0;
        writeSettings();
        InstallFinishTimes();
    }
    void cleanup()
    {
        FinishQueueDocks() = TFinishQueueDocks();
        SetDeviceClock({});
        RoundTenths = false;
        ResetTicketPrinting();
        pty.reset();
        event.close();
    }

    // "A   10:23:45.67" ended by LF CR becomes the time 623.45,67 in the channel's time file; a
    // burst of two lines in one chunk writes both at once.
    void cometWritesTheChannelsTimeFile()
    {
        ScriptedDialogs dialogs;
        DeviceEnd device;
        QVERIFY(startPty(device));
        TFFinishTimesComet *comet = ShowFinishTimesComet();
        QVERIFY(comet);
        QCOMPARE(ShowFinishTimesComet(), comet);
        QVERIFY(comet->chbCOMET->isChecked());
        QVERIFY(comet->ComPort1->Active());
        QCOMPARE(comet->ComPort1->DeviceName(), pty->A());
        QCOMPARE(comet->ComPort1->BaudRate(), 2400);
        QVERIFY(!comet->seCOM->isEnabled());
        QVERIFY(!comet->btTest->isVisible());
        comet->cbDevices->setCurrentIndex(comet->cbDevices->findText(QStringLiteral("COMET")));
        comet->cbDevices->activated(comet->cbDevices->currentIndex());
        QCOMPARE(comet->Layout().LineEnd, QByteArray("\n\r"));

        const QString tdlA = CurrentEventName + QStringLiteral("_A.tdl");
        device.send("A   10:23:45.67\n");
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(tdlA));
        device.send("\r");
        QTRY_COMPARE_WITH_TIMEOUT(
            ReadFileBytes(tdlA), QByteArray(" 623.45,67\r\n"), DeviceTimeoutMs);
        QCOMPARE(comet->lbTime->text(), QStringLiteral("A  623.45,67"));
        QCOMPARE(listed(comet->lbxTimes), QStringList {"A   10:23:45.67"});

        device.send("B   10:24:00.01\n\rA   10:24:01.50\n\r");
        const QString tdlB = CurrentEventName + QStringLiteral("_B.tdl");
        QTRY_COMPARE_WITH_TIMEOUT(
            ReadFileBytes(tdlA), QByteArray(" 623.45,67\r\n 624.01,50\r\n"), DeviceTimeoutMs);
        QCOMPARE(ReadFileBytes(tdlB), QByteArray(" 624.00,01\r\n"));
        QCOMPARE(comet->lbTime->text(), QStringLiteral("A  624.01,50"));
        QCOMPARE(comet->lbPreviousTime->text(), QStringLiteral("B  624.00,01"));
        QCOMPARE(comet->lbxTimes->currentRow(), 2);

        comet->chbCOMET->click();
        QVERIFY(!comet->ComPort1->Active());
        QVERIFY(comet->seCOM->isEnabled());
        QVERIFY(dialogs.boxes.isEmpty());
        closeWindow(comet);
    }

    // The developer's "Test" button shows only with its setting and writes the running time of
    // the stage for channel "A".
    void testButtonBySetting()
    {
        ScriptedDialogs dialogs;
        WriteFileBytes(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")),
            "[SerialPorts]\r\nCOM1=" + QDir(SettingsFolder).filePath("no-port").toUtf8()
                + "\r\n[Development]\r\nTimeDeviceTest=1\r\n");
        SetDeviceClock([] { return QTime(10, 15, 30, 250); });
        TFFinishTimesComet *comet = ShowFinishTimesComet();
        QVERIFY(comet->btTest->isVisible());
        comet->btTest->click();
        QCOMPARE(ReadFileBytes(CurrentEventName + QStringLiteral("_A.tdl")),
            QByteArray("  15.30,25\r\n"));
        QCOMPARE(comet->lbTime->text(), QStringLiteral("A   15.30,25"));
        // The port named for COM1 is not there: reading is off.
        QVERIFY(!comet->chbCOMET->isChecked());
        QCOMPARE(dialogs.boxes.size(), 1);
        closeWindow(comet);
    }

    // Without the definition file neither window reads a device: the COMET window does not open
    // and the times window stays on the button.
    void missingDefinitionFile()
    {
        ScriptedDialogs dialogs;
        QFile::remove(QDir(SettingsFolder).filePath(QStringLiteral("TimeMeasureDevices.cfg")));
        const QString saved = ProgramFolder;
        ProgramFolder.clear();
        QCOMPARE(ShowFinishTimesComet(), nullptr);
        TFFinishTimes *t = ShowFinishTimes();
        t->devices->button(TFFinishTimes::srcFile)->click();
        QCOMPARE(t->Source(), int(TFFinishTimes::srcButton));
        QVERIFY(!t->chbCOMET->isEnabled());
        ProgramFolder = saved;
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes.at(1).message.startsWith(QStringLiteral("Definition file ")));
        closeWindow(t);
    }

    // The COMET window's time file read by a times window paired with the finish queue: one
    // line per tick becomes a queue row with the rounded time and a line of the finish-times
    // file, and the read offset is kept in the ".tdc" file.
    void timeFileBecomesQueueRows()
    {
        ScriptedDialogs dialogs;
        TFFinishQueue *queue = openQueue();
        QCOMPARE(queue->QueueId(), 0);
        TFFinishTimes *t = openTimes(TFFinishTimes::srcFile);
        QVERIFY(t->Id() > 0);
        QCOMPARE(queue->QueueId(), t->Id());
        QCOMPARE(t->lbID->text(), QStringLiteral("ID:%1").arg(t->Id()));
        QCOMPARE(FindFinishTimesWindow(t->Id()), t);
        QVERIFY(t->chbCOMET->isEnabled());
        QVERIFY(!t->edChanel->isEnabled());
        QVERIFY(!t->ComPort1->Active());
        QCOMPARE(t->btTime->text(), QStringLiteral("Duplicate time"));

        QVERIFY(AppendDeviceTime(QStringLiteral("A"), 623.4567));
        QVERIFY(AppendDeviceTime(QStringLiteral("A"), 624.0199));
        t->Timer1Timer();
        QCOMPARE(queue->Grid()->CellText(1, 1), QStringLiteral("623.45"));
        QCOMPARE(QueueEvent::queue(1), QStringList {"1:0@623.45"});
        QCOMPARE(t->lbLastTime->text(), QStringLiteral("  623.45,6"));
        QCOMPARE(ReadFileBytes(finishTimesFile()), QByteArray("   0   623.45,6\r\n"));
        QCOMPARE(ReadDeviceTimeOffset(QStringLiteral("A")), 12);
        t->Timer1Timer();
        QCOMPARE(QueueEvent::queue(1), (QStringList {"1:0@623.45", "2:0@624.01"}));
        QCOMPARE(
            ReadFileBytes(finishTimesFile()), QByteArray("   0   623.45,6\r\n   0   624.01,9\r\n"));
        QCOMPARE(listed(t->lbxTimes), (QStringList {" 623.45,67", " 624.01,99"}));
        t->Timer1Timer();
        QCOMPARE(QueueEvent::queue(1).size(), 2);

        // "Duplicate time" hands the last time on once more.
        t->btTime->click();
        QCOMPARE(QueueEvent::queue(1).size(), 3);
        QVERIFY(dialogs.boxes.isEmpty());

        // A new window on the same channel takes up after the lines already read.
        closeWindow(t);
        QCOMPARE(queue->QueueId(), 0);
        QVERIFY(AppendDeviceTime(QStringLiteral("A"), 700.0));
        t = openTimes(TFFinishTimes::srcFile);
        QCOMPARE(t->TimeFileOffset(), 24);
        t->Timer1Timer();
        QCOMPARE(QueueEvent::queue(1).size(), 4);
        closeWindow(t);
        closeWindow(queue);
    }

    // A device on the port: both lines of one chunk become rows at once, rounded by the choice.
    void deviceOnThePortFeedsTheQueue()
    {
        ScriptedDialogs dialogs;
        DeviceEnd device;
        QVERIFY(startPty(device));
        TFFinishQueue *queue = openQueue();
        TFFinishTimes *t = openTimes(TFFinishTimes::srcPort);
        QVERIFY(t->ComPort1->Active());
        QCOMPARE(t->ComPort1->DeviceName(), pty->A());
        QVERIFY(!t->seCOM->isEnabled());
        t->cbRound->setCurrentIndex(frRoundHundredths);
        t->cbRound->activated(frRoundHundredths);
        QVERIFY(RoundTenths);

        device.send("A   10:23:45.67\n\rA   00:12:59.96\n\r");
        QTRY_COMPARE_WITH_TIMEOUT(QueueEvent::queue(1).size(), 2, DeviceTimeoutMs);
        QCOMPARE(QueueEvent::queue(1), (QStringList {"1:0@623.45", "2:0@13.00"}));
        QCOMPARE(queue->Grid()->CellText(1, 2), QStringLiteral("13.00"));
        QCOMPARE(
            ReadFileBytes(finishTimesFile()), QByteArray("   0   623.45,7\r\n   0    13.00,0\r\n"));
        QCOMPARE(t->lbLastTime->text(), QStringLiteral("   13.00,0"));
        QCOMPARE(listed(t->lbxTimes), (QStringList {"A   10:23:45.67", "A   00:12:59.96"}));

        QVERIFY(dialogs.boxes.isEmpty());

        // An unplugged device is reported once and switches reading off; the user may pick
        // another port.
        pty->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!t->chbCOMET->isChecked(), DeviceTimeoutMs);
        QVERIFY(!t->ComPort1->Active());
        QVERIFY(t->seCOM->isEnabled());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).type, mtError);
        closeWindow(t);
        closeWindow(queue);
    }

    // The button takes the running time of the stage with its hundredths.
    void buttonWritesTheRunningTime()
    {
        ScriptedDialogs dialogs;
        SetDeviceClock([] { return QTime(10, 15, 30, 250); });
        TFFinishQueue *queue = openQueue();
        TFFinishTimes *t = ShowFinishTimes();
        t->Timer1->stop();
        QCOMPARE(t->Source(), int(TFFinishTimes::srcButton));
        QVERIFY(!t->chbCOMET->isEnabled());
        QCOMPARE(t->btTime->text(), QStringLiteral("Write time"));
        t->btTime->click();
        QCOMPARE(listed(t->lbxTimes), QStringList {"  15.30,25"});
        QCOMPARE(QueueEvent::queue(1), QStringList {"1:0@15.30"});
        QCOMPARE(ReadFileBytes(finishTimesFile()), QByteArray("   0    15.30,2\r\n"));
        t->Timer1Timer();
        QCOMPARE(t->lbTime->text(), QStringLiteral(" 15.30"));
        closeWindow(t);
        closeWindow(queue);
    }

    // A second window while the only queue window is paired gets id 0: its times are refused.
    // The queue window made after a waiting times window claims it and docks it, and closing
    // the queue closes it.
    void pairingById()
    {
        ScriptedDialogs dialogs;
        TFFinishQueue *queue = openQueue();
        TFFinishTimes *first = ShowFinishTimes();
        TFFinishTimes *second = ShowFinishTimes();
        QVERIFY(first->Id() > 0);
        QCOMPARE(second->Id(), 0);
        QCOMPARE(FinishTimesWindows().size(), 2);
        second->SubmitTime(12.3456);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("The time has not been proceeded. Queue window is not opened.)"));
        QCOMPARE(second->lbLastTime->text(), QStringLiteral("   12.34,5"));
        QVERIFY(QueueEvent::queue(1).isEmpty());
        QVERIFY(!QFileInfo::exists(finishTimesFile()));

        closeWindow(queue);
        QCOMPARE(first->Id(), 0);
        QPointer<TFFinishTimes> waiting(second);
        closeWindow(first);
        queue = openQueue();
        QVERIFY(waiting);
        QVERIFY(queue->QueueId() > 0);
        QCOMPARE(waiting->Id(), queue->QueueId());
        QCOMPARE(waiting->parentWidget(), queue->UpperPanel);
        waiting->SubmitTime(12.3456);
        QCOMPARE(QueueEvent::queue(1), QStringList {"1:0@12.34"});
        closeWindow(queue);
        QTRY_VERIFY(waiting.isNull());
        QVERIFY(FinishTimesWindows().isEmpty());
    }

    // The device and the rounding are kept in section MeasureTimes when a window closes.
    void choicesKeptInTheSettings()
    {
        ScriptedDialogs dialogs;
        TFFinishTimes *t = ShowFinishTimes();
        QCOMPARE(t->cbDevices->currentText(), QStringLiteral("Other"));
        QCOMPARE(t->cbRound->currentIndex(), 0);
        t->cbDevices->setCurrentIndex(1);
        t->cbRound->setCurrentIndex(frRoundTenths);
        closeWindow(t);
        QCOMPARE(
            ReadAppIniInteger(QStringLiteral("MeasureTimes"), QStringLiteral("DeviceIndex"), 0), 1);
        QCOMPARE(
            ReadAppIniInteger(QStringLiteral("MeasureTimes"), QStringLiteral("TimeType"), 0), 3);
        t = ShowFinishTimes();
        QCOMPARE(t->cbDevices->currentText(), QStringLiteral("COMET"));
        QCOMPARE(t->Layout().HoursBegin, 5);
        QCOMPARE(t->cbRound->currentIndex(), int(frRoundTenths));
        closeWindow(t);
    }
};

QTEST_MAIN(TestFinishTimesWindows)
#include "tst_finishtimes.moc"
