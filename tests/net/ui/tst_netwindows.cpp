// The application server's window and the remote split printing window, offscreen; tickets
// print to PDF files, and each print run records which tickets it took.

#include "app/ui/Main.h"
#include "finish/SplitSender.h"
#include "finish/TicketPrinting.h"
#include "net/AppSrv.h"
#include "net/PrintSplits.h"
#include "net/SplitClient.h"
#include "net/ui/AppSrv.h"
#include "net/ui/PrintSplits.h"
#include "support/FreePort.h"
#include "support/ScriptedDialogs.h"
#include "support/TicketEvent.h"

#include <QtCore/QPointer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

// The slots share one ticket event and the list of recorded print runs. ShowAppServer and
// ShowPrintSplits hand back a window that stays reachable through AppServerWindow and
// PrintSplitsWindow, so a slot can leave its window open and cleanup still finds it.
class TestNetWindows : public QObject
{
    Q_OBJECT

    TicketEvent ticketEvent;
    // Holds the PDF files for the whole test run. Numbering restarts with each slot, so a later
    // slot writes print1.pdf to the same path again.
    QTemporaryDir out;
    // The run ids of each print run, in order.
    QList<QList<int32_t>> prints;

    // Replaces the printer with one that writes a PDF, and uses the request for a printer as the
    // moment to record the run: the ticket buffer is already filled then, so its entries are the
    // tickets about to be printed.
    void printToPdf()
    {
        SetTicketPrinterSource([this](const QString &) -> std::unique_ptr<QPagedPaintDevice> {
            QList<int32_t> runs;
            // Buffer entries count from 1, so the last index equals the count.
            for (int n = 1; n <= CountTicketBuffer(); ++n)
                runs << ReadTicketBufferEntry(n);
            // Appended before the file is named, so the size is already 1 for the first run and
            // gives print1.pdf.
            prints << runs;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(
                out.filePath(QStringLiteral("print%1.pdf").arg(prints.size())));
            return printer;
        });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(ticketEvent.open());
        // The print window takes its count from this setting, and the slots that expect prints of
        // four tickets rely on it. It has to be set before the window opens.
        EventSettingsBuf.TicketsPerRow = 4;
        prints.clear();
        printToPdf();
    }
    void cleanup()
    {
        // A slot may have freed its window already; the accessor then gives null and the delete
        // does nothing. Both windows go before the event is closed.
        delete PrintSplitsWindow();
        delete AppServerWindow();
        ResetTicketPrinting();
        ticketEvent.close();
    }

    void portTakesEffectWhenTheServerStarts()
    {
        TFAppSrv *w = ShowAppServer();
        QCOMPARE(ShowAppServer(), w);
        const int first = FreePort();
        w->edPort->setText(QString::number(first));
        w->chbServer->setChecked(true);
        QVERIFY(w->Server().Active());
        const int second = FreePort();
        w->edPort->setText(QString::number(second));
        // The new port is only text so far: the running server keeps the first one until the box
        // is cleared and checked again.
        QCOMPARE(w->Server().Port(), first);
        w->chbServer->setChecked(false);
        QVERIFY(!w->Server().Active());
        w->chbServer->setChecked(true);
        QCOMPARE(w->Server().Port(), second);

        // A station's connection is listed, and a split of this instance reaches it.
        QTcpSocket station;
        station.connectToHost(QHostAddress::LocalHost, quint16(second));
        QVERIFY(station.waitForConnected(5000));
        QTRY_COMPARE(w->Server().ConnectionCount(), 1);
        QVERIFY(w->ListBox2->item(0)->text().startsWith(QStringLiteral("connect:")));
        SendSplitToServer(215, 4, 31);
        // This 31 counts the bytes of the frame and is not the 31 passed as the last argument.
        // Waiting for the full count keeps readAll from comparing half a frame.
        QTRY_COMPARE(station.bytesAvailable(), 31);
        QCOMPARE(station.readAll(), BuildSplitFrame(215, 4, 31));

        // Escape or closing asks first: No keeps the server listening, Yes frees the window
        // and ends the server.
        ScriptedDialogs dialogs;
        // Answers are used in order: the first Escape and close() get No, which makes two boxes,
        // and the second Escape gets Yes, which makes the third.
        dialogs.answers = {mrNo, mrNo, mrYes};
        QTest::keyClick(w, Qt::Key_Escape);
        w->close();
        QVERIFY(w->isVisible());
        QVERIFY(w->Server().Active());
        QCOMPARE(dialogs.boxes.size(), 2);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("running")));
        // The window is freed through the event loop, so w must not be used after this Escape; the
        // guarded pointer shows when it is gone.
        QPointer<TFAppSrv> closed = w;
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(dialogs.boxes.size(), 3);
        QCOMPARE(AppServerWindow(), nullptr);
        SendSplitToServer(216, 4, 31);
        QTRY_COMPARE(station.state(), QAbstractSocket::UnconnectedState);
    }

    void aPortInUseLeavesTheBoxClear()
    {
        QTcpServer taken;
        // Port 0 lets the system choose a free port, which stays occupied as long as this listener
        // lives.
        QVERIFY(taken.listen(QHostAddress::Any, 0));
        TFAppSrv *w = ShowAppServer();
        w->edPort->setText(QString::number(taken.serverPort()));
        w->chbServer->setChecked(true);
        QVERIFY(!w->chbServer->isChecked());
        QVERIFY(!w->Server().Active());
        QVERIFY(w->ListBox2->item(0)->text().startsWith(QStringLiteral("listen error:")));
        // A server that is not listening closes without a question.
        ScriptedDialogs dialogs;
        QPointer<TFAppSrv> closed = w;
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(closed.isNull());
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // The main window's command opens the window at left 0 and the map's top, wherever the main
    // window lies: its menu and tool bars stay free for the clicks meant for them.
    void opensAtTheTopOfTheMap()
    {
        TMainForm form;
        form.move(40, 30);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.MenuItem(QStringLiteral("RunAppSrv1"))->trigger();
        TFAppSrv *w = AppServerWindow();
        QVERIFY(w && w->isVisible());
        const QWidget *map = form.findChild<QWidget *>(QStringLiteral("MapView"));
        QVERIFY(map && map->isVisible());
        const int mapTop = map->mapToGlobal(QPoint(0, 0)).y();
        // The main window was moved to y 30 and its bars lie above the map, so a larger value
        // shows that the map's top was really measured.
        QVERIFY(mapTop > 30);
        QCOMPARE(w->frameGeometry().topLeft(), QPoint(0, mapTop));
        QList<QWidget *> bars {form.menuBar()};
        for (QToolBar *bar : form.findChildren<QToolBar *>())
            if (bar->isVisible()) bars << bar;
        for (const QWidget *bar : bars) {
            // A bar's own geometry is relative to its parent, while the server window's frame is
            // in screen coordinates, so the bar is mapped before the two are compared.
            const QRect onScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            QVERIFY2(!w->frameGeometry().intersects(onScreen), qPrintable(bar->objectName()));
        }
    }

    void fourthFinishRecordPrintsFour()
    {
        TFPrintSplits *w = ShowPrintSplits();
        QCOMPARE(w->seCount->value(), 4);
        // The best run appears twice on purpose: a repeated run keeps its own line and gets its
        // own ticket. Run 901 is listed by its number alone, padded to five characters.
        const QList<int32_t> runs {
            ticketEvent.bestRun, ticketEvent.janRun, 901, ticketEvent.bestRun};
        // Three lines stay below the count of four and only collect; the fourth prints all four in
        // the order added and empties the list.
        for (int i = 0; i < 3; ++i)
            w->AddRun(runs[i]);
        QCOMPARE(w->ListBox1->count(), 3);
        QCOMPARE(w->ListBox1->item(2)->text(), QStringLiteral("  901"));
        QVERIFY(prints.isEmpty());
        w->AddRun(runs[3]);
        QCOMPARE(prints, QList<QList<int32_t>> {runs});
        QCOMPARE(w->ListBox1->count(), 0);
    }

    void printBufferTakesOnePrintAtATime()
    {
        TFPrintSplits *w = ShowPrintSplits();
        // With the box cleared the list may grow past four without printing, so six lines wait for
        // the button.
        w->chbPrint->setChecked(false);
        // A run id wider than its column is neither cut in the list nor printed as another run.
        for (int32_t run : {11, 12, 13, 14, 15, 123456})
            w->AddRun(run);
        QCOMPARE(w->ListBox1->item(5)->text(), QStringLiteral("123456"));
        QVERIFY(prints.isEmpty());
        w->btPrintBuffer->click();
        QCOMPARE(prints, (QList<QList<int32_t>> {{11, 12, 13, 14}}));
        QCOMPARE(w->ListBox1->count(), 2);
        // Fewer lines than a print: they print at once.
        w->btPrintBuffer->click();
        QCOMPARE(prints.size(), 2);
        QCOMPARE(prints.last(), (QList<int32_t> {15, 123456}));
        QCOMPARE(w->ListBox1->count(), 0);
    }

    void hiddenWindowStillCollects()
    {
        TFPrintSplits *w = ShowPrintSplits();
        w->chbPrint->setChecked(false);
        w->btClose->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(PrintSplitsWindow(), w);
        // Both records are taken by the window and neither is queued, but only the first adds a
        // line.
        QVERIFY(RouteSplitRecord(FormatSplitPayload(ticketEvent.janRun, 5, 25)));
        QVERIFY(RouteSplitRecord(FormatSplitPayload(ticketEvent.janRun, 2, 32)));
        QCOMPARE(w->ListBox1->count(), 1);
        QVERIFY(SplitRecordQueue().isEmpty());
        // The line carries the run and its competitor.
        QVERIFY(GetRecordById(rkRun, ticketEvent.janRun));
        QCOMPARE(w->ListBox1->item(0)->text(),
            QString::number(ticketEvent.janRun).rightJustified(5)
                + QString::number(RunBuf.Id_Comp).rightJustified(5));
        // Without the window records queue again.
        delete w;
        QVERIFY(!RouteSplitRecord(FormatSplitPayload(ticketEvent.janRun, 5, 25)));
        QCOMPARE(SplitRecordQueue().size(), 1);
        // The queue is shared by the whole program, so a record left in it would reach the slots
        // that follow.
        ClearSplitRecordQueue();
    }

    // Stored values outside 1 to 5 are pulled to the nearer end: 0 shows as 1 and 9 as 5, while 3
    // stays.
    void ticketsPerPrintStayWithinFive_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("nine") << 9 << 5;
    }
    void ticketsPerPrintStayWithinFive()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        EventSettingsBuf.TicketsPerRow = int16_t(stored);
        TFPrintSplits *w = ShowPrintSplits();
        QCOMPARE(w->seCount->value(), shown);
        QCOMPARE(TPrintSplitsList::TicketsPerPrint(), shown);
        // The spin box also writes back: a new value goes straight into the event settings.
        w->seCount->setValue(2);
        QCOMPARE(EventSettingsBuf.TicketsPerRow, 2);
    }

    void linesAddedAndRemovedByHand()
    {
        TFPrintSplits *w = ShowPrintSplits();
        QVERIFY(GetRecordById(rkRun, ticketEvent.bestRun));
        const QString competitor = QString::number(RunBuf.Id_Comp);
        // The field takes a competitor's id, not a run id; the window finds the run, and the line
        // shows both.
        w->edIdZav->setText(competitor);
        w->sbIn->click();
        // No line comes from this id, so the list still holds one after the second click.
        w->edIdZav->setText(QStringLiteral("9999"));
        w->sbIn->click();
        QCOMPARE(w->ListBox1->count(), 1);
        QCOMPARE(w->ListBox1->item(0)->text(),
            QString::number(ticketEvent.bestRun).rightJustified(5) + competitor.rightJustified(5));
        QVERIFY(prints.isEmpty());
        // The remove button works on the current line, so one has to be selected first.
        w->ListBox1->setCurrentRow(0);
        w->sbOut->click();
        QCOMPARE(w->ListBox1->count(), 0);
    }
};

// Supplies main with a QApplication, which the widgets need, and runs init and cleanup around each
// slot and each data row.
QTEST_MAIN(TestNetWindows)
#include "tst_netwindows.moc"
