#include "common/TrknConfig.h"
#include "finish/CardLogRereading.h"
#include "finish/CardToResult.h"
#include "finish/CilFrontaRows.h"
#include "finish/ECardView.h"
#include "finish/ElPunObj.h"
#include "finish/FinishLane.h"
#include "finish/TimeMeasureDevices.h"
#include "finish/ui/EditCile.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/PunchesEnter.h"
#include "finish/ui/ViewECard.h"
#include "support/ModalDialog.h"
#include "support/PtyPair.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatorStation.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace {

constexpr int32_t PaperCard = 201;

QStringList cardPunches(int32_t card)
{
    QStringList list;
    for (int n = 1; n <= 70; ++n)
        if (FindPunch(CurrentStage, card, 0, n))
            list << QStringLiteral("%1:%2").arg(n).arg(PunchBuf.ContCode);
    return list;
}

} // namespace

// The finish window's controls on an event without stations attached: the lane in the caption,
// the status buttons, the paper card's punches and "Write time".
class TestEditCile : public QObject
{
    Q_OBJECT

    QueueEvent event;

    void openEvent(bool punching)
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.ElectronicPunching = punching ? 1 : 0;
        EventSettingsBuf.ReadFinishTime = 0;
        SetReadoutStationOn(1, false);
        SetReadoutStationOn(2, false);
    }

private Q_SLOTS:
    void cleanup()
    {
        SetDeviceClock({});
        TrknConfig.SITimeSwitchOn = TTrknConfig().SITimeSwitchOn;
        NetworkMode = false;
        FinishLane = 1;
        event.close();
    }

    void laneAndStationsOnOpening()
    {
        openEvent(false);
        FinishLane = 2;
        TfEditCile w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Finish queue - Lane:2"));
        QCOMPARE(w.Grid()->Rows.QueueNumber(), 2);
        QVERIFY(w.btCard->isVisibleTo(&w));
        QVERIFY(!w.chbSI1->isEnabled());
        QVERIFY(!w.sbReadQueue->isChecked());
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(FinishWindowOpen);
        QVERIFY(!w.btRecalc->isEnabled());
    }

    // Station 1 ticked while its station is still silent (the simulator opened a moment later):
    // "off" at first, but the port stays open, and the station's answer to the window's question
    // turns label and lamp green. Unticked, it shows "OFF" and its port is closed.
    void stationAnsweringLaterTurnsOn()
    {
        openEvent(true);
        EventSettingsBuf.StationPort1 = 1;
        EventSettingsBuf.StationBaud1 = 1;
        SetReadoutStationOn(1, true);
        // The simulator answers at its next 500 ms step, inside the wait for an answer.
        TrknConfig.SITimeSwitchOn = 15;
        PtyPair pty;
        QVERIFY(pty.start());
        QFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8() + "\r\n");
        ini.close();
        ScriptedDialogs dialogs;
        TfEditCile w;
        const auto lamp = [&w] { return w.ShapeSI1->property("lamp").toString(); };
        QVERIFY(w.chbSI1->isChecked());
        QVERIFY(w.Reader(1).Port().Active());
        QCOMPARE(w.lbSIVersion1->text(), QStringLiteral("off"));
        QCOMPARE(lamp(), QColor(Qt::red).name());

        SimulatorStation station;
        QVERIFY(station.open(pty.B()));
        QTRY_COMPARE_WITH_TIMEOUT(w.lbSIVersion1->text(), QStringLiteral("New"), 10000);
        QCOMPARE(lamp(), QColor(Qt::green).name());

        w.chbSI1->click();
        QCOMPARE(w.lbSIVersion1->text(), QStringLiteral("OFF"));
        QCOMPARE(lamp(), QColor(Qt::red).name());
        QVERIFY(!w.Reader(1).Port().Active());
    }

    // With the e-card view open its readers own the stations: the window follows their logs
    // (the view's reader number and the ports its readers opened), from the saved pointer.
    void followsTheViewsLogs()
    {
        openEvent(true);
        EventSettingsBuf.ReadFinishTime = 1;
        ScriptedDialogs dialogs;
        QPointer<TFViewECard> view(ShowECardView());
        QVERIFY(view);
        const QString log
            = QueueEvent::logName(view->Reader(1).ReaderNo, view->Reader(1).PortNumber());
        QueueEvent::appendBytes(log, QueueEvent::line(101) + QueueEvent::line(102));
        WriteFileBytes(ReadPointerFileName(CurrentEventName, view->Reader(1).ReaderNo,
                           view->Reader(1).PortNumber(), true, false),
            QByteArray::number(QueueEvent::line(101).size()) + "\r\n");
        {
            TfEditCile w;
            QVERIFY(!w.chbSI1->isVisibleTo(&w));
            QVERIFY(w.Timer1->isActive());
            for (int i = 0; i < 2; ++i)
                w.Timer1Timer();
            QCOMPARE(QueueEvent::queue(1),
                (QStringList {QStringLiteral("1:%1@27.00").arg(event.runOfCard[102])}));
        }
        view->close();
        QTRY_VERIFY(view.isNull());
    }

    // Opening: refused beside the finish-queue window; a class without start times asks; in
    // network mode the lane is asked and a second lane warns.
    void openingQuestions()
    {
        openEvent(true);
        ScriptedDialogs dialogs;
        TFFinishQueue *queue = ShowFinishQueueWindow();
        ShowFinishWindow();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes.first().message, QStringLiteral("Finish queue window is already opened"));
        QPointer<TFFinishQueue> queueAlive(queue);
        queue->close();
        QTRY_VERIFY(queueAlive.isNull());

        dialogs.boxes.clear();
        dialogs.answers = {mrNo};
        ShowFinishWindow();
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("class H21")));

        NetworkMode = true;
        dialogs.boxes.clear();
        dialogs.inputs = {QStringLiteral("2"), QStringLiteral("2")};
        dialogs.answers = {mrYes, mrNo, mrYes, mrYes};
        ShowFinishWindow();
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes.last().message.startsWith(QStringLiteral("More than one")));
        QString caption;
        QVERIFY(WithModal<TfEditCile>(
            [] { ShowFinishWindow(); }, [&](TfEditCile &w) { caption = w.windowTitle(); }));
        NetworkMode = false;
        QCOMPARE(caption, QStringLiteral("Finish queue - Lane:2"));
        QCOMPARE(FinishLane, 2);
        QCOMPARE(FinishWindow(), nullptr);
    }

    // "Disq." writes the wrong-punch code for the competitor typed into the id box.
    void disqualifyButton()
    {
        openEvent(true);
        ScriptedDialogs dialogs;
        TfEditCile w;
        QVERIFY(!w.btCard->isVisibleTo(&w));
        const int32_t run = event.runOfCard[103];
        const TRunRecord r = QueueEvent::run(run);
        w.edID->setText(QString::number(r.Id_Comp));
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 103"));
        w.edCil->setText(QStringLiteral("30.00"));
        w.btDisk->click();
        QCOMPARE(QueueEvent::result(run), QStringLiteral("31950"));
        QVERIFY(QFile::exists(ChangeLogFileName(CurrentEventName, 1, true)));
    }

    // With row 2 deleted the grid's rows still name their own entries: a click shows the
    // competitor listed on the row, and the next card's row shows (and "Disq." marks) its owner.
    void rowsAfterADeletedRow()
    {
        openEvent(true);
        EventSettingsBuf.ReadFinishTime = 1;
        ScriptedDialogs dialogs;
        TfEditCile w;
        TCilFrontaRows &rows = w.Grid()->Rows;
        for (int32_t card = 101; card <= 105; ++card)
            rows.AppendQueueItem(event.runOfCard[card], 20.0 + (card - 100));
        rows.DeleteRowData(2);
        w.Grid()->SyncRowCount();
        for (int row = 2; row <= 4; ++row) {
            w.Grid()->SelectCellAt(2, row);
            QCOMPARE(w.lbName->text(), QStringLiteral("Runner %1").arg(101 + row));
        }
        ProcessReadOutCard(
            106, 0, &rows, 27.00, 1, QueueEvent::card(106, QStringLiteral("10:27:00")));
        QCOMPARE(rows.CurrentRow(), 5);
        w.ShowQueueCompetitor(QString::number(rows.CurrentRow()), true);
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 106"));
        w.btDisk->click();
        QCOMPARE(QueueEvent::result(event.runOfCard[106]), QStringLiteral("31950"));
        QCOMPARE(QueueEvent::result(event.runOfCard[105]), QStringLiteral("-"));
    }

    // Ctrl+Del on the selected row: the panel shows the runner who moved up onto it, and
    // "Disq." marks him alone. A click on the cell holding the editor shows its row's runner too.
    void panelFollowsTheRowAfterADeletion()
    {
        openEvent(true);
        EventSettingsBuf.ReadFinishTime = 1;
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        TfEditCile w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TCilFrontaRows &rows = w.Grid()->Rows;
        for (int32_t card = 101; card <= 105; ++card)
            rows.AppendQueueItem(event.runOfCard[card], 20.0 + (card - 100));
        w.Grid()->SyncRowCount();
        w.Grid()->SelectCellAt(2, 3);
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 103"));
        w.Grid()->setFocus();
        QTest::keyClick(w.Grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(w.Grid()->CellText(4, 3), QStringLiteral("Runner 104"));
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 104"));
        w.btDisk->click();
        QCOMPARE(QueueEvent::result(event.runOfCard[104]), QStringLiteral("31950"));
        QCOMPARE(QueueEvent::result(event.runOfCard[103]), QStringLiteral("-"));

        w.ShowQueueCompetitor(QStringLiteral("1"), true);
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 101"));
        QLineEdit *editor = w.Grid()->InplaceEditor();
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton);
        QCOMPARE(w.lbName->text(), QStringLiteral("Runner 104"));
    }

    // The paper card: positions 2 and 5 clicked in the grid become punches 1 and 2; Cancel
    // leaves the punches as they were.
    void paperCardPunches_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void paperCardPunches()
    {
        QFETCH(bool, ok);
        openEvent(false);
        EventSettingsBuf.CardFieldsInRow = 5;
        EventSettingsBuf.CardFields = 10;
        QVERIFY(AddControl(35, TPointKind(1), QString(), 35, 0));
        const int32_t course = CourseFixture::store(
            CourseFixture::singleCourse(QStringLiteral("B"), {31, 32, 33, 34, 35}));
        const int classId = EventStore::addClass(QStringLiteral("D21"), {course});
        const int person = EventStore::addPerson(QStringLiteral("Paper Runner"));
        EventStore::addRun(1, 0, 0, person, classId, [](TRunRecord &r) { r.ChipNo = PaperCard; });
        for (int n = 1; n <= 4; ++n) {
            InitPunchBuffer();
            PunchBuf.StageNo = 1;
            PunchBuf.ChipNo = PaperCard;
            PunchBuf.PunchNo = uint8_t(n);
            PunchBuf.ContCode = uint16_t(30 + n);
            QVERIFY(AppendCurrentRecord(rkPunch));
        }
        const QStringList before = cardPunches(PaperCard);

        TfEditCile w;
        w.edID->setText(QString::number(person));
        QVERIFY(WithModal<TFPunchesEnter>([&] { w.btCard->click(); },
            [&](TFPunchesEnter &d) {
                QCOMPARE(d.Entry.ControlCount(), 5);
                QCOMPARE(d.Label1->text(), QStringLiteral("Points: 0"));
                d.btNone->click();
                for (int col : {2, 5})
                    QTest::mouseClick(
                        d.DrawGrid1, Qt::LeftButton, {}, d.DrawGrid1->CellRect(col, 1).center());
                // A cell beyond the course does nothing.
                QTest::mouseClick(
                    d.DrawGrid1, Qt::LeftButton, {}, d.DrawGrid1->CellRect(1, 2).center());
                QCOMPARE(d.Entry.Marked(2), true);
                QCOMPARE(d.Entry.Marked(5), true);
                (ok ? d.btOK : d.btCancel)->click();
            }));
        if (ok)
            QCOMPARE(cardPunches(PaperCard),
                (QStringList {QStringLiteral("1:32"), QStringLiteral("2:35")}));
        else
            QCOMPARE(cardPunches(PaperCard), before);
    }

    // "Write time": a queue row with the time and a finish-times line that reads back as it.
    void writeTimeButton()
    {
        openEvent(false);
        SetDeviceClock([] { return QTime(10, 41, 7, 260); });
        TfEditCile w;
        QVERIFY(w.btTime->isEnabled());
        w.btTime->click();
        QCOMPARE(w.Grid()->Rows.RowCount(), 1);
        QCOMPARE(w.lbCount->text(), QStringLiteral("1"));
        QVERIFY(FindFinishEntry(CurrentStage, 1, 0, 1));
        QCOMPARE(
            MinSecToHundredths(PackedToMinSec(FinishBuf.FinishTime)), MinSecToHundredths(41.072));
        const QString file = QFileInfo(CurrentEventName).absolutePath() + QLatin1Char('/')
            + FinishTimesFileName(CurrentEventName, 1);
        const QString line = QString::fromLatin1(ReadFileBytes(file)).trimmed();
        QCOMPARE(MinSecToHundredths(FinishTimesLineTime(line)), MinSecToHundredths(41.072));
    }
};

QTEST_MAIN(TestEditCile)
#include "tst_editcile.moc"
