/*
 * Checks that a radio punch becomes a split of the right run, whether it comes as a frame on a
 * serial port or as a line of a text file. init builds an event with one course, one class and one
 * run, and the expected orders and times follow from these. Options and hooks are set before
 * ShowReadRadio, as the window shows their effect as soon as it is open. Each test waits until its
 * window is destroyed, so that it cannot reach into the next one.
 */
#include "common/MyMessageDlg.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/SplitSender.h"
#include "finish/ui/ReadRadio.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialPorts.h"
#include "support/SimulatorStation.h"
#include "support/TestFiles.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

// The radio window on the program's end of a pty pair, the station simulator's autosend on the
// other: a punch becomes the split of the run with the card and goes to the server.
class TestReadRadio : public QObject
{
    Q_OBJECT

    EventStore event;
    int32_t runId = 0;

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        WriteSerialPorts();
        CurrentStage = 1;
        EventSettingsBuf.StageTimes[1][1].Hour = 10;
        EventSettingsBuf.StageTimes[1][1].Minute = 0;
        EventSettingsBuf.StationPort1 = 1;
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("A");
        int pos = 0;
        // Positions count from 0 here but the order of a split from 1: control 32 goes in at
        // position 1 and is found later as split 2.
        for (int code : {31, 32, 33})
            InsertCourseControl(course, code, pos++, false, 1);
        CourseBuf = course;
        QVERIFY(AppendCurrentRecord(rkCourse));
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("H21");
        // The course must be appended before its id can be read here, and the run needs the class
        // id in the same way.
        ClassBuf.Course[1] = int16_t(GetBufferId(rkCourse));
        QVERIFY(AppendCurrentRecord(rkClass));
        const int classId = GetBufferId(rkClass);
        const int person = EventStore::addPerson(QStringLiteral("Runner"));
        runId = EventStore::addRun(1, 0, 0, person, classId, [](TRunRecord &r) {
            r.ChipNo = 12345;
            // Five minutes after the 10:00 zero time, so a punch at 10:25:30 is 25.30 from zero
            // and 20.30 from the start.
            r.StartTime = MinSecToPacked(5.00);
        });
    }
    void cleanup()
    {
        // A test's sender captures its local list by reference, so it must not outlive that test.
        SetSplitSender({});
        event.close();
    }

    void simulatorAutosendBecomesASplit()
    {
        PtyPair pty;
        if (!pty.start()) QSKIP("socat is not available");
        WriteSerialPorts({{1, pty.A()}});
        WriteFileBytes(QDir(event.dataFolder()).filePath(QStringLiteral("dataauto.txt")),
            " 25.30 032  12345\r\n");
        // The setting is not the firmware number itself: 2 is shown as "FirmWare 4".
        TrknConfig.SIRadioVersion = 2;
        QList<QList<int>> sent;
        SetSplitSender([&](int32_t run, int order, int code) { sent.append({run, order, code}); });

        QPointer<TFReadRadio> w = ShowReadRadio();
        QVERIFY(w->rbPort->isChecked());
        QCOMPARE(w->lbSIversion->text(), QStringLiteral("FirmWare 4"));
        // Its firmware comes from the spectator options; none are installed here.
        QVERIFY(!w->btSettings->isEnabled());

        SimulatorStation station;
        QVERIFY(station.open(pty.B(), false));
        QVERIFY(station.port.SetBaudRate(4800));
        station.simulator.Hours = 10;
        // With true the simulator opens dataauto.txt, whose line holds time 25.30, control 32 and
        // card 12345.
        QVERIFY(station.simulator.OpenDataFile(true, event.dataFolder()));
        station.port.Write(station.simulator.NextAutosendFrame());

        QTRY_COMPARE(w->ListBox1->count(), 1);
        QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral(" 32    12345  25.30 0"));
        QVERIFY(FindSplit(1, runId, 2));
        QCOMPARE(PackedToMinSec(SplitBuf.AbsTime), 20.30);
        QCOMPARE(sent, (QList<QList<int>> {{runId, 2, 32}}));
        w->close();
        QTRY_VERIFY(w.isNull());
        TrknConfig.SIRadioVersion = 0;
    }

    // The file source reads a line a tick; a missing file is told once, not at every tick.
    // "Settings" opens the spectator options installed from above; the firmware chosen there
    // takes effect at once.
    void settingsOpenTheInstalledOptions()
    {
        ScriptedDialogs dialogs;
        int opened = 0;
        SetRadioSettingsDialog([&opened](QWidget *) {
            ++opened;
            TrknConfig.SIRadioVersion = 3;
        });
        QPointer<TFReadRadio> w = ShowReadRadio();
        QVERIFY(w->btSettings->isEnabled());
        w->btSettings->click();
        QCOMPARE(opened, 1);
        QCOMPARE(w->Framer.Setting, 3);
        QCOMPARE(w->Framer.Firmware, RadioFirmwareOfSetting(3));
        // The hook refers to the local counter, and the autosend test expects the button disabled,
        // so it is taken out again.
        SetRadioSettingsDialog(nullptr);
        TrknConfig.SIRadioVersion = 0;
        w->close();
        QTRY_VERIFY(w.isNull());
    }

    void fileSourceReadsTheRadioSystemFile()
    {
        const QString name = event.dataFolder() + QStringLiteral("/racom.txt");
        StartupOptions.RacomSplitFile = name;
        ScriptedDialogs dialogs;
        QPointer<TFReadRadio> w = ShowReadRadio();
        w->rbFile->setChecked(true);
        QVERIFY(w->Timer1->isActive());
        // With the timer stopped, the file is polled only by the direct calls below, which makes
        // the counts of boxes and rows exact.
        w->Timer1->stop();
        w->PollRadioFile();
        w->PollRadioFile();
        QCOMPARE(w->ListBox1->count(), 0);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("File %1 not found").arg(name));
        WriteFileBytes(name, "   12345   32 10:25:30\r\n");
        // The earlier miss does not end the polling: once the file exists, the next call takes its
        // line and stores the same 20.30 split as the serial route.
        w->PollRadioFile();
        QCOMPARE(w->ListBox1->count(), 1);
        QCOMPARE(w->ListBox1->item(0)->text(), QStringLiteral("32 12345 10:25:30"));
        QVERIFY(FindSplit(1, runId, 2));
        QCOMPARE(PackedToMinSec(SplitBuf.AbsTime), 20.30);
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

QTEST_MAIN(TestReadRadio)
#include "tst_readradio.moc"
