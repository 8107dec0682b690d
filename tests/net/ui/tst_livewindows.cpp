// The live-results, spectator control and spectator options windows, offscreen, on the small
// list event: a finish frame that a station sends to a loopback application server reaches the
// live-results window through the network client and one tick of the split timer; a shown
// record centres the map window on its control.

#include "app/ui/Main.h"
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ControlRecord.h"
#include "data/Pickers.h"
#include "maps/ui/Map_form.h"
#include "net/AppSrv.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"
#include "net/ui/OptSpectators.h"
#include "net/ui/ShowSplits.h"
#include "platform/MyIniFile.h"
#include "support/FreePort.h"
#include "support/ListEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFontMetrics>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>

namespace {

// Picks the class of the given id.
struct ClassPicker : TRecordPickerUi
{
    int32_t classId = 0;
    QStringList captions;
    ClassPicker() { SetRecordPickerUi(this); }
    ~ClassPicker() override { SetRecordPickerUi(nullptr); }
    bool PickRecord(const QString &caption, TRecordKind, int32_t &position, int32_t &id) override
    {
        captions << caption;
        position = 1;
        id = classId;
        return classId > 0;
    }
};

} // namespace

class TestLiveWindows : public QObject
{
    Q_OBJECT

    ListEvent event;
    QTemporaryDir folder;

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        TrknConfig = TTrknConfig();
        TrknConfig.Images = folder.filePath(QStringLiteral("images"));
        SettingsFolder = folder.path();
        StartupOptions.SpeakerShowMap = false;
        SetLiveSplitDisplay(LiveResultsDisplay());
    }
    void cleanup()
    {
        for (TLiveResults *w : QList<TLiveResults *>(LiveResultsWindows()))
            delete dynamic_cast<QWidget *>(w);
        for (TSpectatorControl *w : QList<TSpectatorControl *>(SpectatorWindows()))
            delete dynamic_cast<QWidget *>(w);
        SetLiveSplitDisplay(nullptr);
        ClearSplitRecordQueue();
        ResetBusySemaphores();
        StartupOptions = TStartupOptions();
        event.store.close();
    }

    // A station on 127.0.0.2 sends a finish frame to the server; the client on 127.0.0.1 queues
    // the relayed record and one tick of the main window's split timer later the run is in the
    // window, with no picture and no
    // message when the images folder holds none.
    void finishFrameReachesTheWindow()
    {
        ScriptedDialogs dialogs;
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        TLiveRequest finish;
        finish.ClassId = event.h21;
        finish.ControlOrder = 4;
        finish.PreviousOrder = 4;
        QPointer<TFShowSplits> w = new TFShowSplits(finish);
        w->show();
        QCOMPARE(w->lbKon->text(), QStringLiteral("Finish"));
        QCOMPARE(w->ListBox1->count(), 0);

        TAppServer server;
        QVERIFY(StartOnFreePort(server));
        TSplitClient client;
        QSignalSpy connected(&client, &TSplitClient::Connected);
        client.Connect(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        QTRY_COMPARE(connected.count(), 1);
        QTcpSocket station;
        QVERIFY(station.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        station.connectToHost(QHostAddress::LocalHost, quint16(server.Port()));
        QVERIFY(station.waitForConnected(5000));
        QTRY_COMPARE(server.ConnectionCount(), 2);

        StoreSplit(1, adam, 4, 30.15, 0);
        const QByteArray payload = FormatSplitPayload(adam, 4, 21);
        station.write(QByteArrayLiteral("STARTFINISH") + payload
            + char(SumBytes(payload, payload.size())) + QByteArrayLiteral("ENDFINISH"));
        station.flush();
        QTRY_COMPARE(SplitRecordQueue().size(), 1);
        EventSettingsBuf.MinDisplaySeconds = 4;
        TMainForm form;
        form.TimerSplitsTimer();
        QCOMPARE(form.TimerSplits->interval(), SplitTickInterval);
        QVERIFY(SplitRecordQueue().isEmpty());
        QCOMPARE(w->ListBox1->count(), 1);
        QVERIFY(
            w->ListBox1->item(0)->text().startsWith(QStringLiteral("  1  30.15 LPU Adam Novák")));
        QCOMPARE(w->ListBox1->currentRow(), 0);
        // The window comes up wide enough for a whole line; the new line is marked.
        QVERIFY2(w->ListBox1->viewport()->width()
                >= QFontMetrics(w->ListBox1->font())
                       .horizontalAdvance(w->ListBox1->item(0)->text()),
            qPrintable(QString::number(w->ListBox1->viewport()->width())));
        QVERIFY(w->ListBox1->item(0)->background() != QBrush());
        QVERIFY(w->lbClub->isVisible());
        QCOMPARE(w->lbClub->text(), QStringLiteral("LPU"));
        QVERIFY(w->Image1->pixmap().isNull());
        QVERIFY(w->imFlag->pixmap().isNull());
        QVERIFY(dialogs.boxes.isEmpty());
        // Closing frees the window, which leaves the list.
        w->close();
        QTRY_VERIFY(w.isNull());
        QVERIFY(LiveResultsWindows().isEmpty());
    }

    // With the map option on, a shown record centres the map window on the window's control
    // at the map's own zoom.
    void recordCentresTheMap()
    {
        ScriptedDialogs dialogs;
        QVERIFY(AddControl(33, PointKindOfNumber(33), QString(), 150, 120));
        TMapForm map;
        map.resize(400, 300);
        map.show();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        map.CenterOn(0.5, 300, 300);
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        StoreSplit(1, adam, 3, 0, 0);
        TLiveRequest atThree;
        atThree.ClassId = event.h21;
        atThree.ControlOrder = 3;
        atThree.PreviousOrder = 3;
        QPointer<TFShowSplits> w = new TFShowSplits(atThree);
        StartupOptions.SpeakerShowMap = true;
        StoreSplit(1, adam, 3, 27.14, 0);
        ShowLiveRecord(FormatSplitPayload(adam, 3, 33));
        QVERIFY(IsRunListed(w->Lines, adam));
        QCOMPARE(map.Zoom, 0.5);
        QVERIFY(qAbs(map.MapToScreenX(150) - map.ClientWidth() / 2) <= 1);
        QVERIFY(qAbs(map.MapToScreenY(120) - map.ClientHeight() / 2) <= 1);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // Of two windows the latest record's comes forward and the other is minimized. Records for
    // the minimized one reach its lines at once; its list is filled when it is shown again,
    // with the latest record's line current and the new lines marked.
    void minimizedWindowCatchesUpWhenShown()
    {
        ScriptedDialogs dialogs;
        EventSettingsBuf.MinDisplaySeconds = 60;
        TLiveRequest finish;
        finish.ClassId = event.h21;
        finish.ControlOrder = 4;
        finish.PreviousOrder = 4;
        QPointer<TFShowSplits> men = new TFShowSplits(finish);
        finish.ClassId = event.d21;
        QPointer<TFShowSplits> women = new TFShowSplits(finish);
        men->show();
        women->show();
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        const int32_t bedrich = RunIdOf(QStringLiteral("Bedřich Malý"));
        const int32_t jana = RunIdOf(QStringLiteral("Jana Veselá"));
        const int32_t klara = RunIdOf(QStringLiteral("Klára Bílá"));
        StoreSplit(1, adam, 4, 30.15, 0);
        ShowLiveRecord(FormatSplitPayload(adam, 4, 21));
        QVERIFY(women->isMinimized());
        QVERIFY(!men->isMinimized());
        const int before = women->ListBox1->count();

        StoreSplit(1, jana, 4, 35.00, 0);
        StoreSplit(1, klara, 4, 34.00, 0);
        StoreSplit(1, bedrich, 4, 28.40, 0);
        ShowLiveRecords({FormatSplitPayload(jana, 4, 21), FormatSplitPayload(klara, 4, 21),
            FormatSplitPayload(bedrich, 4, 21)});
        QVERIFY(women->isMinimized());
        QVERIFY(IsRunListed(women->Lines, jana) && IsRunListed(women->Lines, klara));
        QCOMPARE(women->ListBox1->count(), before);
        QCOMPARE(men->ListBox1->count(), 2);
        QVERIFY(men->ListBox1->item(0)->text().contains(QStringLiteral("Bedřich Malý")));

        women->showNormal();
        QCOMPARE(women->ListBox1->count(), women->Lines.size());
        for (int row = 0; row < women->ListBox1->count(); ++row)
            QCOMPARE(women->ListBox1->item(row)->text(), women->Lines.at(row));
        const int current = women->ListBox1->currentRow();
        QVERIFY(women->ListBox1->item(current)->text().contains(QStringLiteral("Klára Bílá")));
        int marked = 0;
        for (int row = 0; row < women->ListBox1->count(); ++row)
            marked += women->ListBox1->item(row)->background() != QBrush() ? 1 : 0;
        QCOMPARE(marked, 2);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The class and the control are asked for; an order outside the course is refused.
    void openingAsksForClassAndControl()
    {
        ScriptedDialogs dialogs;
        ClassPicker picker;
        picker.classId = event.h21;
        dialogs.inputs = QStringList {QStringLiteral("3"), QStringLiteral("1")};
        QPointer<TFShowSplits> w = ShowSpectatorResults();
        QVERIFY(w);
        QCOMPARE(picker.captions, QStringList {QStringLiteral("Spectator results")});
        QCOMPARE(dialogs.queries,
            (QStringList {QStringLiteral("Live results|Number of control in a course|"),
                QStringLiteral("Live results|Previous control|3")}));
        QCOMPARE(w->lbKon->text(), QStringLiteral("3-1.control 33"));
        QCOMPARE(w->lbKat->text(), QStringLiteral("H21"));
        QCOMPARE(w->ListBox1->count(), 3);

        dialogs.inputs = QStringList {QStringLiteral("9"), QStringLiteral("1")};
        QVERIFY(!ShowSpectatorResults());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes.first().message, QStringLiteral("Control order must be from 0 to 4"));
        dialogs.inputs = QStringList {QStringLiteral("3"), QString()};
        QVERIFY(!ShowSpectatorResults());
        QCOMPARE(LiveResultsWindows().size(), 1);

        // A relay course of more legs asks for codes.
        picker.classId = event.r3;
        dialogs.queries.clear();
        dialogs.inputs = QStringList {QStringLiteral("42"), QStringLiteral("41")};
        QPointer<TFShowSplits> relay = ShowSpectatorResults();
        QVERIFY(relay);
        QCOMPARE(dialogs.queries.first(), QStringLiteral("Live results|Code of control|"));
        QCOMPARE(relay->lbKon->text(), QStringLiteral("42-41"));
    }

    // The spectator window: "All controls" hides the code; closing only hides the window,
    // which goes on collecting.
    void spectatorWindowCollects()
    {
        ScriptedDialogs dialogs;
        dialogs.inputs = QStringList {QStringLiteral("31")};
        QPointer<TFSpectControl> w = ShowSpectatorControl();
        QVERIFY(w);
        QCOMPARE(w->lbCode->text(), QStringLiteral("31"));
        w->close();
        const int32_t adam = RunIdOf(QStringLiteral("Adam Novák"));
        ShowLiveRecord(FormatSplitPayload(adam, 1, 31));
        QVERIFY(w);
        QCOMPARE(w->ListBox1->count(), 1);
        QCOMPARE(w->lbName->text(), w->ListBox1->item(0)->text());
        w->show();
        w->chbAllControls->setChecked(true);
        QVERIFY(w->lbCode->isHidden());
        ShowLiveRecord(FormatSplitPayload(adam, 2, 32));
        QCOMPARE(w->ListBox1->count(), 2);
        QCOMPARE(w->ListBox1->currentRow(), 1);
        dialogs.inputs = QStringList {QStringLiteral("0")};
        QVERIFY(!ShowSpectatorControl());
    }

    // After either command the main window runs its split timer, once such a window exists.
    void commandsStartTheSplitTimer()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        QAction *item = form.MenuItem(QStringLiteral("SpectatorControl1"));
        QVERIFY(item && item->isEnabled());
        QVERIFY(!form.TimerSplits->isActive());
        dialogs.inputs = QStringList {QString()};
        item->trigger();
        QVERIFY(!form.TimerSplits->isActive());
        dialogs.inputs = QStringList {QStringLiteral("45")};
        item->trigger();
        QCOMPARE(SpectatorWindows().size(), 1);
        QVERIFY(form.TimerSplits->isActive());
        QCOMPARE(form.TimerSplits->interval(), 3000);
    }

    // OK stores every option, marks the event changed and saves the settings file; Cancel
    // stores nothing.
    void optionsStoreOnOk()
    {
        DataChanged = false;
        EventSettingsBuf.MinDisplaySeconds = 4;
        {
            TFOptSpectators dialog;
            QCOMPARE(dialog.seInterZobraz->value(), 4);
            dialog.seInterZobraz->setValue(9);
            dialog.edAppServerIP->setText(QStringLiteral("10.0.0.5:8888"));
            dialog.rgShowFace->button(2)->setChecked(true);
            dialog.rgRelayCourse->button(2)->setChecked(true);
            dialog.rgSIVersion->button(3)->setChecked(true);
            dialog.reject();
        }
        QVERIFY(!DataChanged);
        QCOMPARE(EventSettingsBuf.MinDisplaySeconds, uint8_t(4));
        QCOMPARE(TrknConfig.ShowFace, 1);

        TFOptSpectators dialog;
        dialog.seInterZobraz->setValue(9);
        dialog.edAppServerIP->setText(QStringLiteral("10.0.0.5:8888"));
        dialog.rgShowFace->button(2)->setChecked(true);
        dialog.rgRelayCourse->button(2)->setChecked(true);
        dialog.rgSIVersion->button(3)->setChecked(true);
        dialog.BitBtn1Click();
        QVERIFY(DataChanged);
        QCOMPARE(EventSettingsBuf.MinDisplaySeconds, uint8_t(9));
        QCOMPARE(TrknConfig.AppServerIP, QStringLiteral("10.0.0.5:8888"));
        QCOMPARE(TrknConfig.ShowFace, 2);
        QCOMPARE(TrknConfig.ShowRelayCourse, 2);
        QCOMPARE(TrknConfig.SIRadioVersion, 3);
        TMyIniFile ini(ProgramIniFileName());
        QCOMPARE(ini.ReadInteger(QStringLiteral("TRKN"), QStringLiteral("ShowRelayCourse"), 0), 2);
        QCOMPARE(
            ini.ReadString(QStringLiteral("Options"), QStringLiteral("AppServerIP"), QString()),
            QStringLiteral("10.0.0.5:8888"));
        QCOMPARE(
            ini.ReadInteger(QStringLiteral("SPORTIDENT"), QStringLiteral("SIRadioVersion"), 0), 3);
        DataChanged = false;
    }
};

QTEST_MAIN(TestLiveWindows)
#include "tst_livewindows.moc"
