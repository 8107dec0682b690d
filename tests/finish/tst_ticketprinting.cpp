#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/FinishTicketsPrint.h"
#include "finish/TicketPrinting.h"
#include "platform/ComPort.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialPrinter.h"
#include "support/TicketEvent.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPagedPaintDevice>
#include <QtTest/QTest>

namespace {

const QByteArray TMU200End("\x10\x0a\x1d\x56\x42\x00\x00\x00\x00\x0d\x10\x0a\x0d", 13);
// The footer block every ticket ends with, as the test event fills it.
const QByteArray Footers = "Zavod Brno\r\n1.5.2024  Results on http://\r\nresults.example.org\r\n"
                           "Trelkin 11.90.09\r\nwww.trelkin.org\r\n";

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TRELKIN_FIXTURES "/tickets/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTicketPrinting : public QObject
{
    Q_OBJECT

    TicketEvent ticketEvent;
    QTemporaryDir out;

    QString lptFile() const { return out.filePath(QStringLiteral("lpt1.out")); }

    // The device behind a port name, as the user sets it in the settings file.
    static void mapPort(const QString &port, const QString &device)
    {
        TMyIniFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        ini.WriteString(QStringLiteral("SerialPorts"), port, device);
        ini.UpdateFile();
    }
    static void setOption(const QString &key, bool on)
    {
        TMyIniFile ini(SettingsFolder + QStringLiteral("/trkn.ini"));
        ini.WriteBool(QStringLiteral("Options"), key, on);
        ini.UpdateFile();
    }

    // A serial printer on a pseudo-terminal behind a port name: what is sent to the port
    // arrives in its `received`.
    static bool plugIn(SerialPrinter &printer, const QString &port)
    {
        if (!printer.plugIn()) return false;
        mapPort(port, printer.pty.A());
        return true;
    }

    // A receipt printer of the kind on LPT1, which is an empty file.
    void printerOnLptFile(int printer)
    {
        QFile f(lptFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        mapPort(QStringLiteral("LPT1"), lptFile());
        EventSettingsBuf.TicketPrinter = uint8_t(printer);
        EventSettingsBuf.TicketPrinterPort = 6;
        OpenTicketPrinterPort(true);
        QVERIFY(TicketPrinterPortActive());
    }

    // The runs of a second club "BBB" (a run in stage 2 too) and a third "CCC", and a run of
    // club ABC without a time.
    int32_t bobRun = 0;
    int32_t cyrilRun = 0;
    void addClubs()
    {
        ticketEvent.clubId = EventStore::addClub(QStringLiteral("BBB"), QStringLiteral("Beta"));
        bobRun = ticketEvent.addRunner(QStringLiteral("Bob Beta"), 300, 30.00,
            {{31, 32.00}, {32, 35.00}, {33, 39.00}, {34, 44.00}}, 46.00);
        ticketEvent.addRunner(QStringLiteral("Bob Beta"), 300, 30.00, {}, 46.00, 8.00, 0, 0, 2);
        ticketEvent.clubId = EventStore::addClub(QStringLiteral("CCC"), QStringLiteral("Gamma"));
        cyrilRun = ticketEvent.addRunner(QStringLiteral("Cyril Gamma"), 400, 30.00,
            {{31, 32.00}, {32, 35.00}, {33, 39.00}, {34, 44.00}}, 47.00);
        const int person = EventStore::addPerson(QStringLiteral("No Start"), 1);
        EventStore::addRun(
            1, 0, 0, person, ticketEvent.classId, [](TRunRecord &r) { r.RunTime = NoTime; });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(ticketEvent.open(StoreMode::OwnFiles, 2));
        EventSettingsBuf.EventName = QStringLiteral("Závod Brno");
        TrknConfig.WWWResults = QStringLiteral("results.example.org");
        EventSettingsBuf.PrintTickets = 1;
        EventSettingsBuf.TicketsPerRow = 3;
    }
    void cleanup()
    {
        ResetTicketPrinting();
        ticketEvent.close();
    }

    // One ticket on a TM-U200 receipt printer: a serial printer on a pseudo-terminal, or LPT1
    // as a file. Opening the port prints one ticket a row, so the first buffered ticket prints
    // at once; the lines are sent without diacritics, each ended by CR LF, then the printer's
    // end bytes, and the buffer is gone.
    void receiptTicketBytes_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial device") << true;
        QTest::newRow("LPT1 file") << false;
    }
    void receiptTicketBytes()
    {
        QFETCH(bool, serial);
        SerialPrinter printer;
        const QByteArray &received = printer.received;
        if (serial) {
            QVERIFY(plugIn(printer, QStringLiteral("COM6")));
            EventSettingsBuf.TicketPrinter = TicketPrinterTMU200;
            EventSettingsBuf.TicketPrinterPort = 5;
            EventSettingsBuf.TicketPortName = QStringLiteral("COM6");
            OpenTicketPrinterPort(true);
            QVERIFY(TicketPrinterPortActive());
        } else {
            printerOnLptFile(TicketPrinterTMU200);
        }
        QCOMPARE(EventSettingsBuf.TicketsPerRow, int16_t(1));

        BufferFinishTicket(ticketEvent.janRun, false, false);
        const QByteArray expected = fixture(QStringLiteral("tmu200-one-ticket.bin"));
        QVERIFY(expected.endsWith("\r\n" + Footers + TMU200End));
        if (serial) {
            QTRY_COMPARE(received.size(), expected.size());
            QCOMPARE(received, expected);
            // Closing waits for what is still queued.
            OpenTicketPrinterPort(false);
            QVERIFY(!TicketPrinterPortActive());
        } else {
            OpenTicketPrinterPort(false);
            QCOMPARE(fileBytes(lptFile()), expected);
        }
        QCOMPARE(TicketBufferCount, 0);
        QVERIFY(!QFile::exists(TicketBufferFileName()));
    }

    // The other printers end a batch with their own bytes; the SPORTident printer alone gets the
    // bold codes around the bold name.
    void printerKinds_data()
    {
        QTest::addColumn<int>("printer");
        QTest::addColumn<QByteArray>("nameLine");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("Citizen") << int(TicketPrinterCitizen) << QByteArray("Jan Novak\r\n")
                                 << QByteArray("\r\n\r\n\r\n\r\n\r\n\x1b\x50\x00", 13);
        QTest::newRow("SPORTident")
            << int(TicketPrinterSPORTident) << QByteArray("\x1bW1\x1bH0Jan Novak\x1bW0\x1bH0\r\n")
            << QByteArray("\r\n\r\n\r\n");
    }
    void printerKinds()
    {
        QFETCH(int, printer);
        QFETCH(QByteArray, nameLine);
        QFETCH(QByteArray, end);
        printerOnLptFile(printer);
        BufferFinishTicket(ticketEvent.janRun, true, true);
        OpenTicketPrinterPort(false);
        const QByteArray bytes = fileBytes(lptFile());
        QVERIFY(bytes.startsWith("\r\n\r\n" + nameLine + "Alpha Club\r\n"));
        QVERIFY(bytes.endsWith(Footers + end));
    }

    // The date line announces the results' address only when there is one: without it the
    // ticket would invite the runner to "http://" and nothing.
    void resultsAddressFooter_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("lines"); // footers 2 and 3
        QTest::newRow("address") << "results.example.org"
                                 << QByteArray(
                                        "1.5.2024  Results on http://\r\nresults.example.org");
        QTest::newRow("none") << "" << QByteArray("1.5.2024\r\n");
        QTest::newRow("blank") << "   " << QByteArray("1.5.2024\r\n   ");
    }
    void resultsAddressFooter()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, lines);
        TrknConfig.WWWResults = address;
        printerOnLptFile(TicketPrinterCitizen);
        BufferFinishTicket(ticketEvent.janRun, true, true);
        OpenTicketPrinterPort(false);
        QVERIFY(fileBytes(lptFile()).contains(
            "\r\nZavod Brno\r\n" + lines + "\r\nTrelkin 11.90.09\r\n"));
    }

    // Tickets buffered before a restart print with the next batch, also when the program ended
    // in the middle of writing a line; three tickets stand side by side, "|" in columns 29
    // and 58.
    void bufferSurvivesRestart()
    {
        printerOnLptFile(TicketPrinterTMU200);
        EventSettingsBuf.TicketsPerRow = 3;
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        QCOMPARE(TicketBufferCount, 1);
        QCOMPARE(fileBytes(lptFile()), QByteArray());
        {
            QFile buffer(TicketBufferFileName());
            QVERIFY(buffer.open(QIODevice::Append));
            buffer.write(QByteArray::number(ticketEvent.bestRun));
        }

        ResetTicketPrinting();
        QCOMPARE(TicketBufferCount, 0);
        printerOnLptFile(TicketPrinterTMU200);
        EventSettingsBuf.TicketsPerRow = 3;
        QCOMPARE(CountTicketBuffer(), 2);
        QCOMPARE(ReadTicketBufferEntry(2), ticketEvent.bestRun);
        QCOMPARE(ReadTicketBufferEntry(3), 0);
        BufferFinishTicket(ticketEvent.janRun, false, false);
        OpenTicketPrinterPort(false);

        QCOMPARE(TicketBufferCount, 0);
        const QList<QByteArray> lines = fileBytes(lptFile()).chopped(TMU200End.size()).split('\n');
        QCOMPARE(lines.at(2).chopped(1),
            QByteArray("Best Runner                 |Best Runner                 |Jan Novak"));
        for (const QByteArray &line : lines.mid(0, lines.size() - 1)) {
            QCOMPARE(line.at(28), '|');
            QCOMPARE(line.at(57), '|');
        }
        QVERIFY(!QFile::exists(TicketBufferFileName()));
    }

    // A template width outside 1..255 would hold the program for minutes, exhaust its memory or
    // lay the tickets over one another: the box names the file and the attribute, and three
    // tickets still stand side by side 29 characters apart.
    void templateWidthOutOfRange_data()
    {
        QTest::addColumn<QString>("width");
        QTest::newRow("0") << "0";
        QTest::newRow("-29") << "-29";
        QTest::newRow("2000000000") << "2000000000";
        QTest::newRow("not a number") << "wide";
    }
    void templateWidthOutOfRange()
    {
        QFETCH(QString, width);
        const QString name
            = GetReportsFolder() + QLatin1Char('/') + TicketTemplateFileName(TicketPrinterTMU200);
        QVERIFY(QDir().mkpath(GetReportsFolder()));
        {
            QFile spf(name);
            QVERIFY(spf.open(QIODevice::WriteOnly | QIODevice::Truncate));
            spf.write(
                QStringLiteral("<trknlabel charsPerColumn=\"%1\">\r\n<field name=\"CompName\" "
                               "row=\"3\" col=\"1\"/></trknlabel>\r\n")
                    .arg(width)
                    .toUtf8());
        }
        printerOnLptFile(TicketPrinterTMU200);
        EventSettingsBuf.TicketsPerRow = 3;
        ScriptedDialogs dialogs;
        for (int32_t run : {ticketEvent.bestRun, ticketEvent.janRun, ticketEvent.bestRun})
            BufferFinishTicket(run, false, false);
        // One ticket a batch, as on a receipt printer: the operator is not stopped again.
        EventSettingsBuf.TicketsPerRow = 1;
        BufferFinishTicket(ticketEvent.janRun, false, false);
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        OpenTicketPrinterPort(false);
        QFile::remove(name);
        QCOMPARE(dialogs.boxes.size(), 1);
        const QString message = dialogs.boxes.first().message;
        QVERIFY2(message.contains(TicketTemplateFileName(TicketPrinterTMU200))
                && message.contains(QStringLiteral("charsPerColumn")) && message.contains(width),
            qPrintable(message));
        const QList<QByteArray> lines = fileBytes(lptFile()).split('\n');
        QVERIFY(lines.size() > 3);
        const QByteArray names = lines.at(2);
        QCOMPARE(names.left(11), QByteArray("Best Runner"));
        QCOMPARE(names.mid(29, 9), QByteArray("Jan Novak"));
        QCOMPARE(names.mid(58, 11), QByteArray("Best Runner"));
    }

    // A buffer line that names no run (a finish record relayed with run 0 or below, a damaged
    // line) is passed over: the tickets after it still print.
    void bufferLineWithoutARunIsPassedOver()
    {
        printerOnLptFile(TicketPrinterTMU200);
        EventSettingsBuf.TicketsPerRow = 5;
        {
            QFile buffer(TicketBufferFileName());
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            buffer.write("-5\r\n" + QByteArray::number(ticketEvent.bestRun) + "\r\n0\r\nx\r\n");
        }
        BufferFinishTicket(ticketEvent.janRun, false, true);
        OpenTicketPrinterPort(false);
        const QList<QByteArray> lines = fileBytes(lptFile()).split('\n');
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.at(2).chopped(1), QByteArray("Best Runner                 |Jan Novak"));
        QCOMPARE(TicketBufferCount, 0);
    }

    // A serial port that does not open is reported; a ticket printed meanwhile is not lost: a
    // box names the port and the ticket stays in the buffer, and it prints once the port opens.
    void portThatDoesNotOpen()
    {
        ScriptedDialogs dialogs;
        mapPort(QStringLiteral("COM2"), out.filePath(QStringLiteral("no-such-device")));
        EventSettingsBuf.TicketPrinter = TicketPrinterCitizen;
        EventSettingsBuf.TicketPrinterPort = 1;
        OpenTicketPrinterPort(true);
        QVERIFY(!TicketPrinterPortActive());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes.first().message, QStringLiteral("Serial port has not been initialized"));
        BufferFinishTicket(ticketEvent.janRun, false, false);
        QCOMPARE(TicketBufferCount, 1);
        QCOMPARE(CountTicketBuffer(), 1);
        QCOMPARE(dialogs.boxes.size(), 2);
        const QString message = dialogs.boxes.last().message;
        QVERIFY2(
            message.contains(QStringLiteral("COM2")) && message.contains(QStringLiteral("buffer")),
            qPrintable(message));

        SerialPrinter printer;
        QVERIFY(plugIn(printer, QStringLiteral("COM2")));
        const QByteArray &received = printer.received;
        BufferFinishTicket(ticketEvent.bestRun, false, false);
        QTRY_VERIFY(received.contains("Best Runner") && received.contains("Jan Novak"));
        QCOMPARE(TicketBufferCount, 0);
        QVERIFY(!QFile::exists(TicketBufferFileName()));
        QCOMPARE(dialogs.boxes.size(), 2);
    }

    // A printer or port chosen in the options while a window that prints tickets is open takes
    // effect with the next ticket, without closing that window.
    void changedPrinterTakesEffectAtOnce_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("desktop printer to receipt printer") << int(TicketPrinterWindows);
        QTest::newRow("receipt printer on LPT1 to COM6") << int(TicketPrinterTMU200);
    }
    void changedPrinterTakesEffectAtOnce()
    {
        QFETCH(int, before);
        if (before == TicketPrinterWindows) {
            EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
            OpenTicketPrinterPort(true);
            QVERIFY(!TicketPrinterPortActive());
        } else {
            printerOnLptFile(before);
        }
        SerialPrinter printer;
        QVERIFY(plugIn(printer, QStringLiteral("COM6")));
        const QByteArray &received = printer.received;
        EventSettingsBuf.TicketPrinter = TicketPrinterTMU200;
        EventSettingsBuf.TicketPrinterPort = 5;
        EventSettingsBuf.TicketPortName = QStringLiteral("COM6");

        // The finish queue's "Print ticket".
        ScriptedDialogs dialogs;
        BufferFinishTicket(ticketEvent.janRun, true, true);
        const QByteArray expected = fixture(QStringLiteral("tmu200-one-ticket.bin"));
        QTRY_COMPARE(received.size(), expected.size());
        QCOMPARE(received, expected);
        QCOMPARE(TicketBufferCount, 0);
        QVERIFY(dialogs.boxes.isEmpty());
        if (before != TicketPrinterWindows) QCOMPARE(fileBytes(lptFile()), QByteArray());
    }

    // Without a printer on the computer the desktop ticket printer says why, in the template
    // and in the fixed layout, and the tickets stay in the buffer for the next batch.
    void desktopPrinterMissing_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("why");
        QTest::newRow("no default printer")
            << QString() << false << "No default printer is set up on this computer.";
        QTest::newRow("chosen printer gone, fixed layout")
            << "Kitchen" << true << "The printer Kitchen is not available.";
    }
    void desktopPrinterMissing()
    {
        QFETCH(QString, printer);
        QFETCH(bool, fixed);
        QFETCH(QString, why);
        setOption(QStringLiteral("OldTicketsPrint"), fixed);
        ScriptedDialogs dialogs;
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.TicketsPerRow = 1;
        TicketPrinterName = printer;
        SetTicketPrinterSource(
            [&](const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        CurrentStage = 1;
        BufferFinishTicket(ticketEvent.janRun, false, false);
        QCOMPARE(TicketBufferCount, 1);
        QCOMPARE(CountTicketBuffer(), 1);
        QCOMPARE(CurrentStage, 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            "The ticket printer cannot be used. " + why + " The tickets stay in the buffer.");
        QCOMPARE(ReadTicketBufferEntry(1), ticketEvent.janRun);
        setOption(QStringLiteral("OldTicketsPrint"), false);
    }

    // The preliminary results take the current stage's runs with a time or a status whose club
    // lies in the range, ordered by club; the bounds are compared as text, never run as SQL.
    void preliminaryResultRuns_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("names");
        for (const auto &[modeName, mode] : EventStore::modes()) {
            EventStore::modeRow(modeName, mode, "every club")
                << "AAA"
                << "ZZZ" << QStringList {"Best Runner", "Jan Novak", "Bob Beta", "Cyril Gamma"};
            EventStore::modeRow(modeName, mode, "B to C") << "B"
                                                          << "C" << QStringList {"Bob Beta"};
            EventStore::modeRow(modeName, mode, "quotes in the lower bound")
                << "x\" OR \"1\"=\"1"
                << "ZZZ" << QStringList();
            EventStore::modeRow(modeName, mode, "quotes in the upper bound")
                << "AAA"
                << "B\" OR \"1\"=\"1" << QStringList {"Best Runner", "Jan Novak"};
        }
    }
    void preliminaryResultRuns()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, names);
        ticketEvent.close();
        QVERIFY(ticketEvent.open(mode, 2));
        addClubs();
        QStringList found;
        for (int32_t run : PreliminaryResultRuns(from, to)) {
            QVERIFY(LoadRun(run, true, false));
            QCOMPARE(RunBuf.StageNo, uint16_t(1));
            found << PersonBuf.Name;
        }
        QCOMPARE(found, names);
    }

    // The command asks the range and prints the tickets of its runs.
    void preliminaryResultsByClub()
    {
        addClubs();
        printerOnLptFile(TicketPrinterTMU200);
        ScriptedDialogs dialogs;
        dialogs.inputs = QStringList {"BBB", "CCC"};
        PrintPreliminaryResultsByClub();
        OpenTicketPrinterPort(false);
        QCOMPARE(dialogs.queries, (QStringList {"From club|Row|AAA", "To club|Row|ZZZ"}));
        const QByteArray bytes = fileBytes(lptFile());
        QCOMPARE(bytes.count(TMU200End), 2);
        QVERIFY(bytes.indexOf("Bob Beta") < bytes.indexOf("Cyril Gamma"));
        QVERIFY(!bytes.contains("Jan Novak"));
    }

    // The fixed layout on a receipt printer: the first 22 lines always, then the lines that are
    // not blank, the footers and the end bytes.
    void fixedLayoutOnReceiptPrinter()
    {
        setOption(QStringLiteral("OldTicketsPrint"), true);
        printerOnLptFile(TicketPrinterTMU200);
        BufferFinishTicket(ticketEvent.janRun, false, false);
        OpenTicketPrinterPort(false);
        const QByteArray bytes = fileBytes(lptFile());
        QVERIFY(bytes.endsWith("\r\n" + Footers.left(Footers.indexOf("Trelkin")) + "\r\n"
            + Footers.mid(Footers.indexOf("Trelkin")) + TMU200End));
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.at(0), QByteArray(29, ' ') + '\r');
        QCOMPARE(lines.at(7).trimmed(), QByteArray("Jan Novak"));
        QVERIFY(lines.at(22).startsWith("Finish:"));
        QVERIFY(lines.at(24).startsWith("Jan Novak"));
        QVERIFY(lines.at(26).startsWith("H21"));
        QCOMPARE(lines.at(27), QByteArray("\r"));
        QCOMPARE(lines.at(28), QByteArray("Zavod Brno\r"));
    }
};

QTEST_GUILESS_MAIN(TestTicketPrinting)
#include "tst_ticketprinting.moc"
