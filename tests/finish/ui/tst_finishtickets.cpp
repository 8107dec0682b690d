#include "common/ComPorts.h"
#include "common/MyMessageDlg.h"
#include "common/ui/ComPortChoice.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "entries/ui/OptEvAdmin.h"
#include "finish/ECardView.h"
#include "finish/FinishTicketsPrint.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/EditCile.h"
#include "finish/ui/FinishTickets.h"
#include "platform/ComPort.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialPrinter.h"
#include "support/TicketEvent.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <memory>

namespace {

int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

} // namespace

class TestFinishTickets : public QObject
{
    Q_OBJECT

    TicketEvent ticketEvent;
    QTemporaryDir out;
    QStringList documents; // the PDF files the printer was given, in turn

    // The desktop printer prints to PDF files, one per document.
    void printToPdf()
    {
        SetTicketPrinterSource([this](const QString &) -> std::unique_ptr<QPagedPaintDevice> {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            documents << out.filePath(QStringLiteral("doc%1.pdf").arg(documents.size() + 1));
            printer->setOutputFileName(documents.last());
            return printer;
        });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(ticketEvent.open());
        documents.clear();
        printToPdf();
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.PrintTickets = 1;
        EventSettingsBuf.TicketsPerRow = 3;
    }
    void cleanup()
    {
        delete FinishTicketsWindow();
        ResetTicketPrinting();
        ticketEvent.close();
    }

    // Three tickets per row on the desktop printer: the first two wait in the buffer, the third
    // prints the three side by side on one page, in the template layout with "|" in columns 29
    // and 58 of every line, or in the fixed layout.
    void threeTicketsSideBySide_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("template") << false;
        QTest::newRow("fixed layout") << true;
    }
    void threeTicketsSideBySide()
    {
        QFETCH(bool, fixed);
        TMyIniFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        ini.WriteBool(QStringLiteral("Options"), QStringLiteral("OldTicketsPrint"), fixed);
        ini.UpdateFile();
        PrintTicketLogo = true;
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        BufferFinishTicket(ticketEvent.janRun, false, false);
        QCOMPARE(TicketBufferCount, 2);
        QVERIFY(documents.isEmpty());
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        QCOMPARE(TicketBufferCount, 0);
        QCOMPARE(documents.size(), 1);
        QCOMPARE(pdfPages(documents.first()), 1);
        if (fixed) return;
        QVERIFY(TicketLines.at(2).startsWith(
            QStringLiteral("Best Runner").leftJustified(28) + "|Jan Novak"));
        QVERIFY(TicketLines.size() > 20);
        for (const QString &line : TicketLines) {
            QCOMPARE(line.at(28), QLatin1Char('|'));
            QCOMPARE(line.at(57), QLatin1Char('|'));
        }
    }

    // A print job of pages: every batch on a page of its own in one document, no blank page
    // after the last.
    void printJobOfPages()
    {
        EventSettingsBuf.TicketsPerRow = 1;
        BeginTicketPrintJob(1);
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        BufferFinishTicket(ticketEvent.janRun, false, false);
        EndTicketPrintJob();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(pdfPages(documents.first()), 2);
        // Outside a job every batch is a document.
        BufferFinishTicket(ticketEvent.janRun, false, false);
        QCOMPARE(documents.size(), 2);
    }

    // The window shows the buffer from its file; "Print buffer" only for 1..4 tickets, the
    // number of tickets only while the buffer is empty; emptying the buffer asks first.
    void windowAndBuffer()
    {
        for (int k = 0; k < 5; ++k)
            QVERIFY(AppendTicketBufferEntry(ticketEvent.janRun));
        ScriptedDialogs dialogs;
        TFFinishTickets *w = ShowFinishTickets();
        QCOMPARE(FinishTicketsWindow(), w);
        QCOMPARE(w->HelpContext, 524);
        QCOMPARE(w->lbBuff->text(), QStringLiteral("5"));
        QVERIFY(!w->btPrintBuffer->isEnabled());
        QVERIFY(!w->sePocetListku->isEnabled());

        dialogs.answers = {mrNo, mrYes};
        w->btDeleteBuffer->click();
        QCOMPARE(CountTicketBuffer(), 5);
        w->btDeleteBuffer->click();
        QCOMPARE(dialogs.boxes.at(1).message, QStringLiteral("Delete print bufer?"));
        QCOMPARE(CountTicketBuffer(), 0);
        QCOMPARE(w->lbBuff->text(), QStringLiteral("0"));
        QVERIFY(w->sePocetListku->isEnabled());
        QVERIFY(!w->btPrintBuffer->isEnabled());

        // The window's ticket goes to the buffer even with automatic tickets off.
        EventSettingsBuf.PrintTickets = 0;
        PrintTicketViaWindow(ticketEvent.janRun);
        QCOMPARE(w->lbBuff->text(), QStringLiteral("1"));
        QVERIFY(w->btPrintBuffer->isEnabled());
        w->btPrintBuffer->click();
        QCOMPARE(documents.size(), 1);
        QCOMPARE(w->lbBuff->text(), QStringLiteral("0"));

        w->close();
        QTRY_VERIFY(!FinishTicketsWindow());
        const qsizetype boxes = dialogs.boxes.size();
        PrintTicketViaWindow(ticketEvent.janRun);
        QCOMPARE(dialogs.boxes.size(), boxes + 1);
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Split-times tickets print dialog is not opened"));
        QCOMPARE(CountTicketBuffer(), 0);
    }
    // The organiser's path: a window that prints tickets is open with the desktop printer or a
    // receipt printer on another device; in the options (General) a TM-U200 on COM2 is chosen,
    // its device typed beside the port, and OK. The window's next ticket goes to that device at
    // once, however many tickets a row the desktop printer had; a device that cannot be opened
    // is said in a box naming it, the ticket stays in the buffer, and the next ticket tries
    // again.
    void printerChosenInTheOptionsServesTheOpenWindow_data()
    {
        QTest::addColumn<bool>("queue");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<bool>("plugged");
        const int desktop = TicketPrinterWindows;
        const int receipt = TicketPrinterTMU200;
        QTest::newRow("finish queue") << true << desktop << 1 << true;
        QTest::newRow("finish queue, three tickets a row before") << true << desktop << 3 << true;
        QTest::newRow("tickets window, three tickets a row before")
            << false << desktop << 3 << true;
        QTest::newRow("finish queue, receipt printer on another device before")
            << true << receipt << 1 << true;
        QTest::newRow("tickets window, receipt printer on another device before")
            << false << receipt << 1 << true;
        QTest::newRow("finish queue, device missing") << true << desktop << 1 << false;
        QTest::newRow("tickets window, device missing") << false << desktop << 3 << false;
    }
    void printerChosenInTheOptionsServesTheOpenWindow()
    {
        QFETCH(bool, queue);
        QFETCH(int, before);
        QFETCH(int, perRow);
        QFETCH(bool, plugged);
        EventSettingsBuf.TicketsPerRow = int16_t(perRow);
        EventSettingsBuf.StationPort1 = 4;
        EventSettingsBuf.StationPort2 = 3;
        SetReadoutStationOn(1, false);
        SetReadoutStationOn(2, false);
        SerialPrinter printer;
        QString device = out.filePath(QStringLiteral("no-printer"));
        if (plugged) {
            QVERIFY(printer.plugIn());
            device = printer.pty.A();
        }
        SerialPrinter oldPrinter;
        if (before == TicketPrinterTMU200) {
            QVERIFY(oldPrinter.plugIn());
            WriteComPortDevice(2, oldPrinter.pty.A());
            EventSettingsBuf.TicketPrinter = TicketPrinterTMU200;
            EventSettingsBuf.TicketPrinterPort = 1;
        }
        ScriptedDialogs dialogs;
        std::unique_ptr<TfEditCile> finishQueue;
        QLabel *bufferCount = nullptr;
        if (queue) {
            finishQueue = std::make_unique<TfEditCile>();
            bufferCount = finishQueue->lbBuff;
        } else {
            bufferCount = ShowFinishTickets()->lbBuff;
        }
        QCOMPARE(TicketPrinterPortActive(), before == TicketPrinterTMU200);

        const bool shown
            = WithModal<TFOptEvAdmin>([] { QVERIFY(ShowEventAdminOptions(EvAdminPageGeneral)); },
                [&device](TFOptEvAdmin &options) {
                    options.rgPrinter->button(TicketPrinterTMU200)->click();
                    options.rgPrinterPort->button(1)->click();
                    auto *choice
                        = options.findChild<TComPortChoice *>(QStringLiteral("PrinterPortDevice"));
                    QCOMPARE(choice->Port(), 2);
                    QLineEdit *typed = choice->DeviceBox()->lineEdit();
                    typed->setText(device);
                    Q_EMIT typed->editingFinished();
                    options.btOK->click();
                });
        QVERIFY(shown);
        QCOMPARE(EventSettingsBuf.TicketPrinter, uint8_t(TicketPrinterTMU200));
        QCOMPARE(ComPortDevice(2), device);
        QVERIFY(dialogs.boxes.isEmpty());

        // "Print paper" for the runner typed in the finish queue; the card view's ticket
        // through the tickets window.
        if (queue) {
            QVERIFY(GetRecordById(rkRun, ticketEvent.janRun));
            finishQueue->edID->setText(QString::number(RunBuf.Id_Comp));
            finishQueue->btPrint->click();
        } else {
            PrintTicketViaWindow(ticketEvent.janRun);
        }
        if (plugged) {
            QTRY_VERIFY(printer.received.contains("Jan Novak"));
            QVERIFY(oldPrinter.received.isEmpty());
            QCOMPARE(CountTicketBuffer(), 0);
            QCOMPARE(bufferCount->text(), QStringLiteral("0"));
            QVERIFY(dialogs.boxes.isEmpty());
        } else {
            QCOMPARE(dialogs.boxes.size(), 1);
            const QString message = dialogs.boxes.first().message;
            QVERIFY2(message.contains(QStringLiteral("COM2 (") + device + u')')
                    && message.contains(QStringLiteral("buffer")),
                qPrintable(message));
            QCOMPARE(CountTicketBuffer(), 1);
            QCOMPARE(bufferCount->text(), QStringLiteral("1"));
            if (queue)
                finishQueue->btPrint->click();
            else
                PrintTicketViaWindow(ticketEvent.janRun);
            QCOMPARE(dialogs.boxes.size(), 2);
            QCOMPARE(CountTicketBuffer(), 2);
        }
    }
};

QTEST_MAIN(TestFinishTickets)
#include "tst_finishtickets.moc"
