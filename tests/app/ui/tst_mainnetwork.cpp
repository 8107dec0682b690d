// The main window's Network commands: the link to an application server (a loopback server of
// the test), the queue it fills and the reset of the busy bits.

#include "app/ui/Main.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"
#include "net/AppSrv.h"
#include "net/SplitClient.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

// Drives the real main form through its menu items, with ScriptedDialogs supplying the answers.
// The settings, record queue and busy bits are globals that outlive each form, so init and cleanup
// bracket every test.
class TestMainNetwork : public QObject
{
    Q_OBJECT

    EventStore store;

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    void cleanup()
    {
        store.close();
        UseDBTables = true;
        ProgramFolder.clear();
        // The link test leaves two records in the global queue; without this they would carry over
        // into the next test.
        ClearSplitRecordQueue();
        ResetBusySemaphores();
        TrknConfig.AppServerIP.clear();
    }

    void connectLinksQueuesAndUnlinks()
    {
        // Declared before the form, so it is destroyed after it and still there while the form
        // closes.
        ScriptedDialogs dialogs;
        TMainForm form;
        QCOMPARE(form.TimerSplits->interval(), 3000);
        QVERIFY(!form.TimerSplits->isActive());
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is why the address is built only after
        // listening.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(server.serverPort());
        TrknConfig.AppServerIP = QStringLiteral("10.0.0.1:8888");
        QAction *item = form.MenuItem(QStringLiteral("ConnectServer"));
        QVERIFY(item->isEnabled());

        // Cancel: no link, nothing stored.
        dialogs.inputs = {QString()};
        item->trigger();
        QVERIFY(!item->isChecked());
        // The prompt ends with the stored address, offered as the default.
        QVERIFY(dialogs.queries.first().endsWith(QStringLiteral("|10.0.0.1:8888")));

        dialogs.inputs = {address};
        item->trigger();
        // The mark waits for the link.
        QVERIFY(!item->isChecked());
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *peer = server.nextPendingConnection();
        // The form learns of the link through events, so the check must keep the event loop
        // running.
        QTRY_VERIFY(item->isChecked());
        QCOMPARE(dialogs.boxes.last().message, LangText("Spojeno", "Connected"));
        QCOMPARE(TrknConfig.AppServerIP, address);

        // Both frames go out in one write and may arrive as one chunk, yet must give two records.
        peer->write(BuildSplitFrame(5, 1, 31) + BuildSplitFrame(6, 2, 32));
        QTRY_COMPARE(SplitRecordQueue().size(), 2);

        item->trigger();
        QTRY_VERIFY(!item->isChecked());
        QCOMPARE(dialogs.boxes.last().message, LangText("Rozpojeno", "Disconnected"));
        // Cancel and the address made one query each; unlinking asked nothing.
        QCOMPARE(dialogs.queries.size(), 2);
    }

    void aLongAnswerIsStoredCut()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        dialogs.inputs = {QStringLiteral("printer-station.example.lan:8888")};
        form.MenuItem(QStringLiteral("ConnectServer"))->trigger();
        // The 32 typed characters are cut to 25, and stored without waiting for a link.
        QCOMPARE(TrknConfig.AppServerIP, QStringLiteral("printer-station.example.l"));
    }

    void resetClearsEveryBusyBit()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        // Two bits are set, so clearing just one would leave a nonzero value.
        BusySemaphores = BusyLiveSplits | BusySpeaker;
        form.MenuItem(QStringLiteral("ResetSemafor1"))->trigger();
        QCOMPARE(BusySemaphores, 0);
    }
};

QTEST_MAIN(TestMainNetwork)
#include "tst_mainnetwork.moc"
