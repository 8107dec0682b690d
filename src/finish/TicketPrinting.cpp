/*
 * Collects the run ids of finished competitors in a small file and prints their tickets in
 * batches. BufferFinishTicket appends an id and, once a row is full or printing is asked for,
 * PrintFinishTicket lays out the waiting tickets by a template or in the fixed layout. The result
 * is painted on a desktop printer's document or sent as bytes to a receipt printer on LPT1 or a
 * serial port. A printer that cannot be opened leaves the file alone, so the tickets go with a
 * later batch; a finished batch deletes it. The settings, the open port and the current stage are
 * shared state.
 */
#include "finish/TicketPrinting.h"

#include "common/ComPorts.h"
#include "common/DefPrint.h"
#include "common/Development.h"
#include "common/Gauge.h"
#include "common/MyComm.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/FormatS.h"
#include "entries/OptEvAdmin.h"
#include "finish/FinishTicketsPrint.h"
#include "platform/CodePage.h"
#include "platform/ComPort.h"
#include "platform/FileCase.h"
#include "platform/Folders.h"
#include "platform/WholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainter>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <algorithm>

// Mirrors the number of lines in the buffer file. The file is what counts, so this is recounted
// before each batch.
int TicketBufferCount = 0;
bool PrintTicketLogo = false;
// An empty name stands for the system's default printer, as the error text in openDocument shows.
QString TicketPrinterName;

namespace {

enum class TOpenPort { None, Lpt, Serial };

TTicketPrinterSource printerSource;
// Turns null when the port object is deleted, which is why code that waits or shows a dialog tests
// it again afterwards.
QPointer<TComPort> ticketPort;
TOpenPort openPort = TOpenPort::None;
// The printer kind, port and device the open port was opened for: a change in the options
// opens the port again before the next ticket, whichever window opened it.
QString openedFor;
// The printer answered ready; off for the rest of a batch once the user gave up on it.
bool printerReady = true;
// With 1, batches draw into the shared jobDocument, each on its own page; with other values each
// batch opens a document of its own.
int printJobFlag = 0;

// How long closing the port waits for bytes still queued to the device.
constexpr int FlushMilliseconds = 5000;
// Ten polls of 0.1 s give the printer about one second to become ready before the user is asked.
constexpr int ReadyPolls = 10;
constexpr double ReadyPollSeconds = 0.1;
// Lines of the fixed layout that a receipt printer always gets, blank or not.
constexpr int FixedAlwaysSentLines = 22;

const QByteArray CRLF = QByteArrayLiteral("\r\n");

int printerKind()
{
    return EventSettingsBuf.TicketPrinter;
}

bool receiptPrinter()
{
    return printerKind() != TicketPrinterWindows;
}

int ticketsPerRow()
{
    // At least 1 even when the setting is 0, so that a batch can always fill a row, and no more
    // than a fixed page can hold.
    return std::clamp(int(EventSettingsBuf.TicketsPerRow), 1, FixedMaxTickets);
}

void notifyCount()
{
    Q_EMIT TicketBufferNotifier().CountChanged(TicketBufferCount);
}

// ---- Desktop printer

// One open document: the device and the painter on it.
struct TTicketDocument
{
    // Declared before the painter, so it is destroyed after it: a painter must never outlive the
    // device it paints on.
    std::unique_ptr<QPagedPaintDevice> Device;
    QPainter Painter;
    bool Drawn = false; // something is on the current page

    // Ending the painter is what completes the document, and it has to happen while the device
    // still exists.
    ~TTicketDocument()
    {
        if (Painter.isActive()) Painter.end();
    }
    int Width() const { return Device->width(); }
    int Height() const { return Device->height(); }
    // The size in millimetres is raised to at least 1, so a device that reports 0 does not cause a
    // division by zero.
    double PixelsPerMmX() const { return double(Device->width()) / qMax(Device->widthMM(), 1); }
    double PixelsPerMmY() const { return double(Device->height()) / qMax(Device->heightMM(), 1); }
};

std::unique_ptr<TTicketDocument> jobDocument;

// Returns null when no printer source is set, the source gives no device, or painting cannot
// begin. The user has been told by then; the caller has to leave the buffer file as it is, since
// the message promises that.
std::unique_ptr<TTicketDocument> openDocument()
{
    auto doc = std::make_unique<TTicketDocument>();
    if (printerSource) doc->Device = printerSource(TicketPrinterName);
    if (!doc->Device || !doc->Painter.begin(doc->Device.get())) {
        WriteLog(QStringLiteral("Ticket printer \"%1\" cannot be used").arg(TicketPrinterName), 1);
        // The user is told why, and that no ticket is lost.
        const QString why = TicketPrinterName.isEmpty()
            ? LangText("V systému není nastavena výchozí tiskárna.",
                "No default printer is set up on this computer.")
            : FormatS(LangText("Tiskárna %s není k dispozici.", "The printer %s is not available."),
                {TicketPrinterName});
        MyMessageDlg(QString(),
            LangText("Tiskárnu lístečků nelze použít.", "The ticket printer cannot be used.")
                + QLatin1Char(' ') + why + QLatin1Char(' ')
                + LangText("Lístečky zůstávají v bufferu.", "The tickets stay in the buffer."),
            mtError, mbOK, 0);
        return nullptr;
    }
    return doc;
}

// The layouts align their columns by character count, so the font has to be of fixed pitch even
// where Courier New is replaced by another.
QFont courierFont(bool bold)
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(bold);
    return font;
}

// Text drawn with its top at y, as the printer's text output places it.
void drawTextTop(QPainter &painter, int x, int y, const QString &text)
{
    // The painter takes the baseline, not the top: with y = 100 and an ascent of 12 the text is
    // drawn at 112. The metrics are asked for the painter's device because its resolution decides
    // the ascent in pixels.
    const QFontMetrics metrics(painter.font(), painter.device());
    painter.drawText(x, y + metrics.ascent(), text);
}

// Lets the template layout draw on the open document without knowing about the printer. It keeps a
// reference to the painter, so it must not be drawn on after the document is closed.
class TPainterTicketCanvas : public TTicketCanvas
{
public:
    explicit TPainterTicketCanvas(QPainter &painter) : painter(painter) { }
    void DrawText(int x, int y, const QString &text, bool bold) override
    {
        painter.setFont(courierFont(bold));
        drawTextTop(painter, x, y, text);
    }
    void DrawBar(int left, int top, int width, int height, bool filled) override
    {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawRect(left, top, width, height);
        // The brush is put back so that later rectangles are not filled by accident.
        painter.setBrush(Qt::NoBrush);
    }

private:
    QPainter &painter;
};

// An empty result means no picture, and the drawing code then leaves the logo out.
QString logoFileName()
{
    const QString file = ResolveNoCase(GetImagesFolder() + QStringLiteral("/EVENT.BMP"));
    return QFileInfo::exists(file) ? file : QString();
}

// ---- Receipt printer port

QString serialPortName()
{
    // The setting counts ports from 0 while ComPortName counts from 1, so 2 becomes port 3. A
    // value outside the list falls back to port 1.
    const int port = EventSettingsBuf.TicketPrinterPort;
    if (port == PrinterPortOther) return EventSettingsBuf.TicketPortName;
    return ComPortName(port >= 0 && port < PrinterPortOther ? port + 1 : 1);
}

TComPort &portObject()
{
    // Created on first use and kept while ports are closed and opened again; the application
    // object owns it as its parent.
    if (!ticketPort) {
        ticketPort = new TComPort(QCoreApplication::instance());
        // Every port error is in "ComPortErr.log" already; the user hears of a port that did
        // not open from OpenTicketPrinterPort.
        QObject::connect(ticketPort, &TComPort::PortError, ticketPort,
            [](int, const QString &message) { WriteLog(message, 1); });
    }
    return *ticketPort;
}

// Bytes still queued go out before the port closes; a printer holding them back with XOFF gets
// a few seconds.
void flushPort(TComPort &port)
{
    // If the port object is deleted during a wait, this pointer becomes null and the loop ends
    // without touching it again.
    const QPointer<TComPort> alive(&port);
    QDeadlineTimer deadline(FlushMilliseconds);
    while (alive && port.Active() && port.BytesToWrite() > 0 && !deadline.hasExpired())
        WaitSeconds(0.01);
}

void closeSerial()
{
    if (!ticketPort) return;
    flushPort(*ticketPort);
    // Tested again because the port may have gone while the flush was waiting.
    if (ticketPort) ticketPort->Close();
}

QString portSettings()
{
    const TEventSettings &e = EventSettingsBuf;
    // The device behind the port's name counts too: it can be chosen in the options.
    const QString port
        = e.TicketPrinterPort == PrinterPortLpt1 ? QStringLiteral("LPT1") : serialPortName();
    // This text is compared as a whole to see whether the port must be opened again. Port and
    // device are filled in by one call, so a percent sign in the first is not taken for a
    // placeholder of the second.
    return QStringLiteral("%1|%2|%3").arg(e.TicketPrinter).arg(port, PortDevice(port));
}

QString portDescription()
{
    if (EventSettingsBuf.TicketPrinterPort == PrinterPortLpt1) return QStringLiteral("LPT1");
    const QString name = serialPortName();
    return name + QStringLiteral(" (") + PortDevice(name) + QLatin1Char(')');
}

void closeTicketPort()
{
    if (openPort == TOpenPort::Lpt) {
        WriteLog(QStringLiteral("Closing LPT1"), 2);
        ClosePlotterPort(pmLPT1);
        WriteLog(QStringLiteral("Closed LPT1"), 2);
    }
    // Called whatever was open, since it does nothing without a port object. Clearing openedFor
    // below makes the next readiness check open the port again.
    closeSerial();
    openPort = TOpenPort::None;
    openedFor.clear();
}

// Opens the port of the receipt printer chosen now; true when it is open.
bool openTicketPort()
{
    // The old port is flushed and closed first, because the new choice may use the same port
    // object with another device.
    closeTicketPort();
    // A receipt printer takes one ticket across. With a row of 1, BufferFinishTicket prints each
    // ticket as soon as it is buffered.
    EventSettingsBuf.TicketsPerRow = 1;
    if (EventSettingsBuf.TicketPrinterPort == PrinterPortLpt1) {
        WriteLog(QStringLiteral("Opening LPT1"), 2);
        if (OpenPlotterPort(pmLPT1, TSerialPortSettings(), QByteArray())) {
            openPort = TOpenPort::Lpt;
            WriteLog(QStringLiteral("Opened LPT1"), 2);
        }
    } else {
        TComPort &port = portObject();
        port.SetDeviceName(PortDevice(serialPortName()));
        port.SetBaudRate(9600);
        port.SetDataBits(8);
        port.SetParity(TParity::None);
        port.SetStopBits(TStopBits::One);
        // XON/XOFF stops our output while the printer's buffer is full; DSR only says it is
        // ready.
        port.SetFlowControl(TFlowControl::Software);
        port.SetDTR(true);
        port.SetRTS(true);
        port.Open();
        // The SPORTident printer ends up at 4800 baud, the other kinds stay at 9600.
        if (printerKind() == TicketPrinterSPORTident) {
            port.SetBaudRate(4800);
            port.Open();
        }
        if (port.Active()) openPort = TOpenPort::Serial;
    }
    // Recorded only on success. After a failed attempt it stays empty and differs from the
    // settings, so the next buffered ticket tries the port again.
    if (openPort != TOpenPort::None) openedFor = portSettings();
    return openPort != TOpenPort::None;
}

// The receipt printer's port, open for the printer and port chosen now.
bool ticketPortReady()
{
    // The port is reused only if it was opened for the present printer, port and device and is
    // still active; otherwise it is opened afresh.
    if (openPort != TOpenPort::None && openedFor == portSettings() && TicketPrinterPortActive())
        return true;
    return openTicketPort();
}

bool serialReady(TComPort &port)
{
    // A device without modem lines cannot say it is busy: it counts as ready.
    if (!port.HasModemLines()) return true;
    const TModemLines lines = port.ModemStatus();
    // Asked again because reading the status can change the answer: a device found to have no
    // modem lines must count as ready, not as busy.
    if (!port.HasModemLines()) return true;
    // The SPORTident printer signals ready on CTS, the others on DSR.
    const TModemLines wanted = printerKind() == TicketPrinterSPORTident ? mlCTS : mlDSR;
    return (lines & wanted) != 0;
}

void writeTicketSerial(const QByteArray &bytes)
{
    if (!printerReady) return;
    if (!ticketPort || !ticketPort->Active()) {
        WriteLog(
            QStringLiteral("Ticket printer port not open: %1 bytes not sent").arg(bytes.size()), 2);
        return;
    }
    // Waiting and asking can let the port be closed or deleted, so after each of them the pointer
    // and the port's state are checked before anything is sent.
    const QPointer<TComPort> port(ticketPort);
    for (;;) {
        for (int poll = 0; poll < ReadyPolls && port && !serialReady(*port); ++poll)
            WaitSeconds(ReadyPollSeconds);
        if (!port || !port->Active()) return;
        if (serialReady(*port)) break;
        // Unattended runs skip the question: nobody could make the printer ready.
        if (AutoAnswerDialogs
            || MyMessageDlg(QString(),
                   LangText("Tiskárna není připravena, opakovat?", "Printer not ready, try again?"),
                   mtWarning, mbYesNo, 0)
                != mrYes) {
            // From here on the writes of this batch return at once, so the user is not asked again
            // for each line. The next batch sets it back to true.
            printerReady = false;
            return;
        }
        if (!port || !port->Active()) return;
    }
    // Reached only when the port was active and reported ready at the last check.
    port->Write(bytes);
}

void writeTicketPort(const QByteArray &bytes)
{
    switch (openPort) {
    case TOpenPort::Lpt:
        WriteLog(QStringLiteral("Writing: ") + FromAnsi(bytes), 3);
        WritePlotterData(pmLPT1, bytes);
        WriteLog(QStringLiteral("Written"), 3);
        break;
    case TOpenPort::Serial:
        writeTicketSerial(bytes);
        break;
    case TOpenPort::None:
        WriteLog(
            QStringLiteral("Ticket printer port not open: %1 bytes not sent").arg(bytes.size()), 2);
        break;
    }
}

void sendTicketLines(const QStringList &lines, const QStringList &marks)
{
    if (!printerReady) return;
    // Lines count from 1 because the bold marks name them that way. The loop stops as soon as the
    // user gives up on the printer.
    for (int a = 1; a <= lines.size() && printerReady; ++a)
        writeTicketPort(TicketLineBytes(lines.at(a - 1), a, marks, printerKind()));
    writeTicketPort(TicketEndBytes(printerKind()));
}

// On a development machine the printed lines also go to the event's ".card" file, so printed
// tickets can be compared with expected ones.
void dumpTicketLines(const QStringList &lines)
{
    // On other machines nothing is written, so callers can call this after each batch without
    // asking.
    if (!DevelopmentMachine()) return;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToAnsi(line) + CRLF;
    AppendToFile(CurrentEventName + QStringLiteral(".card"), bytes);
}

void endBatch(int stage)
{
    // Called when a batch is done with its entries, printed or skipped. The stage is put back
    // because loading the tickets' runs may have changed it, and the count is announced after it
    // has become 0.
    DeleteTicketBuffer();
    CurrentStage = stage;
    notifyCount();
}

// ---- Template batch

void drawTemplateExtras(TTicketDocument &doc, int column, const TTicketTemplate &t,
    const TTicketGeometry &g, const QString &logo)
{
    QPainter &p = doc.Painter;
    const int w = doc.Width();
    const int h = doc.Height();
    if (!logo.isEmpty()) {
        const QImage image(logo);
        if (!image.isNull()) {
            // The logo takes 15 to 20 % of the page width and 90 to 94 % of its height, moved
            // right by one column width per ticket. With a width of 1000, a column width of 400
            // and an offset of 10, column 2 gets x from 560 to 610.
            const int x0 = int(Round(w * 0.15)) + (column - 1) * g.ColumnWidth + g.LeftOffset;
            const int x1 = int(Round(w * 0.20)) + (column - 1) * g.ColumnWidth + g.LeftOffset;
            const int y0 = int(Round(h * 0.90));
            const int y1 = int(Round(h * 0.94));
            p.drawImage(QRect(x0, y0, x1 - x0, y1 - y0), image);
        }
    }
    if (column > 1) {
        // The line runs through the middle of the last character cell of the column before. With
        // 40 characters of 10 pixels, column 2 gives (40 - 0.5) * 10 = 395, the place where the
        // text layout has its "|".
        const int x = int(Round(((column - 1) * t.CharsPerColumn - 0.5) * g.CharWidth));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(x, 5, x, h - 5);
    }
}

void printTemplateBatch()
{
    const int stage = CurrentStage;
    printerReady = true;
    ClearTicketLines();
    // Unattended runs open no desktop document; the tickets are then laid out as text only.
    const bool windows = printerKind() == TicketPrinterWindows && !AutoAnswerDialogs;

    TTicketDocument *doc = nullptr;
    std::unique_ptr<TTicketDocument> ownDocument;
    if (windows) {
        // When the job's document could not be opened, the batch falls through to one of its own.
        if (printJobFlag == 1 && jobDocument) {
            // Each batch of a job on a page of its own, without a blank page at the end.
            if (jobDocument->Drawn) jobDocument->Device->newPage();
            jobDocument->Drawn = false;
            doc = jobDocument.get();
        } else {
            ownDocument = openDocument();
            doc = ownDocument.get();
        }
        // Nothing printed: the tickets wait in the buffer.
        if (doc == nullptr) {
            // Returning before endBatch is what keeps the file, and with it the tickets.
            notifyCount();
            return;
        }
    }

    const TTicketTemplate t = LoadTicketTemplateFile(printerKind(), windows);
    TTicketGeometry g;
    // Without a document the geometry keeps its defaults and the canvas stays null, so
    // LayOutTicket fills just the text lines.
    if (doc) g = TicketGeometry(doc->PixelsPerMmX(), doc->PixelsPerMmY(), t);
    std::unique_ptr<TPainterTicketCanvas> canvas;
    if (doc) canvas = std::make_unique<TPainterTicketCanvas>(doc->Painter);
    const QString logo = doc && PrintTicketLogo ? logoFileName() : QString();

    int columns = 0;
    // TicketBufferCount must match the file here; PrintFinishTicket recounts it just before.
    for (int n = 1; n <= TicketBufferCount; ++n) {
        const int32_t runId = ReadTicketBufferEntry(n);
        // A line naming no run, or a run deleted since it was buffered, has no ticket; the next
        // one takes its column.
        if (runId <= 0 || !LoadTicketRun(runId)) {
            WriteLog(QStringLiteral("Ticket of run %1 not printed: no such run").arg(runId), 1);
            continue;
        }
        // Counts the tickets really laid out, not the entries read, so a skipped entry leaves no
        // gap in the row.
        ++columns;
        LayOutTicket(columns, t, canvas.get(), g);
        if (doc) drawTemplateExtras(*doc, columns, t, g, logo);
    }

    if (columns > 0) {
        const int width = t.CharsPerColumn;
        // One blank line separates the tickets from the five footer lines. Each line is appended
        // before the text is put into it, so the last line is always the one being filled.
        TicketLines.append(QString());
        for (int j = 1; j <= 5; ++j) {
            TicketLines.append(QString());
            for (int n = 1; n <= columns; ++n)
                PutTicketText(TicketFooterText(j), int(TicketLines.size()), (n - 1) * width + 1);
        }
        // The separator takes the last character of the column before: with 40 characters per
        // column, ticket 2 starts at 41 and the bar stands at 40. It comes last so that it runs
        // through the footer too.
        for (int n = 2; n <= columns; ++n)
            for (int line = 1; line <= TicketLines.size(); ++line)
                PutTicketText(QStringLiteral("|"), line, (n - 1) * width);
        // Tells the next batch of the same job to start a new page; a batch without tickets leaves
        // the page free for the next one.
        if (doc) doc->Drawn = true;
        if (receiptPrinter()) sendTicketLines(TicketLines, TicketBoldMarks);
        dumpTicketLines(TicketLines);
    }
    // Closing the batch's own document finishes the print before the buffer file is deleted. A
    // job's document stays open until EndTicketPrintJob.
    ownDocument.reset();
    endBatch(stage);
}

// ---- Fixed batch

struct TFixedPage
{
    TFixedTicketPage Page;
    // The number of tickets on the page, which is also the number of the last column filled.
    int Columns = 0;
};

// The page's lines to print: the layout's count, or more when a long ticket filled the page.
int fixedPrintedLines(const TFixedTicketPage &page)
{
    int last = 0;
    for (int p = 0; p < page.Lines.size(); ++p)
        if (!page.Lines.at(p).trimmed().isEmpty()) last = p + 1;
    return qMax(FixedTicketLineCount(), last);
}

void drawFixedPage(TTicketDocument &doc, const TFixedPage &fixed, const QString &logo)
{
    QPainter &p = doc.Painter;
    const TFixedTicketPage &page = fixed.Page;
    const int lines = fixedPrintedLines(page);
    const int w = doc.Width();
    const int h = doc.Height();
    // One spare line is counted in, so the text fills the page but leaves room at the bottom: a
    // height of 2050 and 40 lines give 50 per line.
    const int lineHeight = int(Round(h / double(lines + 1)));
    const int columnWidth = int(Round(doc.PixelsPerMmX() * 49));
    // The configured row is kept even when fewer tickets are on the page, so the dotted column
    // edges run across the whole row.
    const int perRow = qMax(ticketsPerRow(), fixed.Columns);
    for (int line = 1; line <= lines; ++line) {
        const bool bold = line == 8 || line == 14 || line >= 19;
        QFont font = courierFont(bold);
        font.setItalic(line >= 9 && line <= 13);
        p.setFont(font);
        p.setPen(Qt::black);
        drawTextTop(
            p, 0, (line - 1) * lineHeight, FixedPagePrintLine(page.Lines.at(line - 1), perRow));
        if (line <= 18) continue;
        for (int v = 1; v <= fixed.Columns; ++v) {
            const int pct = page.Percent[size_t(v)][size_t(line - 18)];
            if (pct == 0) continue;
            // With a column of 400 pixels, 50 % gives 400 * 0.8 * 0.95 * 0.5 = 152. The upper
            // limit is 380, reached at 125 %, and keeps the bar from running into the ticket on
            // its left.
            const int length
                = int(qMin(Round(columnWidth * 0.8 * 0.95 * pct / 100), Round(columnWidth * 0.95)));
            // Bars grow leftwards from a right edge at 95 % of the column, 380 in the first column
            // of 400, so at the upper limit the bar begins exactly at the column's left edge.
            const int right = int(Round((v - 0.05) * columnWidth));
            const int top = int(Round((line - 0.4) * lineHeight));
            const int height = qMax(int(Round(lineHeight * 0.1)), 1);
            p.fillRect(right - length, top, length, height, Qt::black);
        }
    }
    if (!logo.isEmpty()) {
        const QImage image(logo);
        for (int n = 1; n <= fixed.Columns && !image.isNull(); ++n) {
            const int x0 = int(Round(w * (0.15 + (n - 1) * 0.25)));
            const int x1 = int(Round(w * (0.20 + (n - 1) * 0.25)));
            // Each ticket gets the logo twice, near the top and near the bottom. Its position
            // steps by a quarter of the page width, not by the column width.
            for (const auto &[from, to] : {std::pair {0.17, 0.21}, std::pair {0.90, 0.94}})
                p.drawImage(
                    QRect(x0, int(Round(h * from)), x1 - x0, int(Round(h * (to - from)))), image);
        }
    }
    QFont footer(QStringLiteral("Times New Roman"), 8);
    footer.setStyleHint(QFont::Serif);
    p.setFont(footer);
    const double mm = doc.PixelsPerMmY();
    // Distances of the five footer lines from the bottom edge, in millimetres; the wider step from
    // 12 to 8 sets the last two lines apart.
    const double fromBottom[] = {18, 15, 12, 8, 5};
    for (int n = 1; n <= fixed.Columns; ++n)
        for (int j = 1; j <= 5; ++j)
            drawTextTop(p, (n - 1) * columnWidth, h - int(Round(fromBottom[j - 1] * mm)),
                TicketFooterText(j));
}

QStringList fixedReceiptLines(const TFixedTicketPage &page)
{
    QStringList sent;
    const int lines = fixedPrintedLines(page);
    for (int p = 1; p <= lines; ++p) {
        const QString &line = page.Lines.at(p - 1);
        // Blank lines after the always-sent part are dropped to keep the receipt short; the
        // earlier ones stay because they hold the fixed layout in place.
        if (p <= FixedAlwaysSentLines || !line.trimmed().isEmpty()) sent << line;
    }
    return sent;
}

void sendFixedReceipt(const QStringList &lines)
{
    if (!printerReady) return;
    const int printer = printerKind();
    for (const QString &line : lines) {
        if (!printerReady) return;
        // Line number 0 and no marks mean that no bold codes are put in: the fixed layout has none
        // on a receipt.
        writeTicketPort(TicketLineBytes(line, 0, {}, printer));
    }
    QByteArray tail = CRLF;
    for (int j = 1; j <= 3; ++j)
        tail += ToAnsi(RemoveDiacritics(TicketFooterText(j))) + CRLF;
    tail += CRLF;
    for (int j = 4; j <= 5; ++j)
        tail += ToAnsi(RemoveDiacritics(TicketFooterText(j))) + CRLF;
    if (printer != TicketPrinterSPORTident) tail += TicketEndBytes(printer);
    writeTicketPort(tail);
}

void printTicketBufferFixed()
{
    const int stage = CurrentStage;
    printerReady = true;
    // The pages are built in memory before a printer is opened, so the same pages can serve the
    // desktop printer, the receipt printer and the dump.
    QList<TFixedPage> pages;
    for (int n = 1; n <= TicketBufferCount; ++n) {
        const int32_t runId = ReadTicketBufferEntry(n);
        if (runId <= 0 || !LoadTicketRun(runId)) {
            WriteLog(QStringLiteral("Ticket of run %1 not printed: no such run").arg(runId), 1);
            continue;
        }
        // A page holds five tickets side by side; more go on further pages.
        if (pages.isEmpty() || pages.last().Columns == FixedMaxTickets) pages.append(TFixedPage());
        TFixedPage &page = pages.last();
        BuildFixedTicket(++page.Columns, page.Page);
    }

    if (!pages.isEmpty()) {
        if (printerKind() == TicketPrinterWindows && !AutoAnswerDialogs) {
            const std::unique_ptr<TTicketDocument> doc = openDocument();
            // Nothing printed: the tickets wait in the buffer.
            if (!doc) {
                // This way out skips endBatch, so the stage has to be put back here.
                CurrentStage = stage;
                notifyCount();
                return;
            }
            const QString logo = PrintTicketLogo ? logoFileName() : QString();
            for (int k = 0; k < pages.size(); ++k) {
                // A new page comes before each page but the first, so no blank one follows the
                // last.
                if (k > 0) doc->Device->newPage();
                drawFixedPage(*doc, pages.at(k), logo);
            }
        }
        for (const TFixedPage &page : pages) {
            const QStringList lines = fixedReceiptLines(page.Page);
            if (receiptPrinter()) sendFixedReceipt(lines);
            dumpTicketLines(lines);
        }
    }
    endBatch(stage);
}

QStringList readBufferLines()
{
    QFile file(TicketBufferFileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The text "5\r\n7\r\n" splits into "5\r", "7\r" and an empty rest, which is removed, leaving
    // two entries. The carriage returns go when an entry is trimmed for reading.
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

TTicketBufferNotifier &TicketBufferNotifier()
{
    static TTicketBufferNotifier notifier;
    return notifier;
}

void SetTicketPrinterSource(TTicketPrinterSource source)
{
    printerSource = std::move(source);
}

// ---- Port

void OpenTicketPrinterPort(bool open)
{
    if (!open) {
        closeTicketPort();
        return;
    }
    if (!receiptPrinter()) return;
    // A serial port that fails is reported below. A failing LPT1 is not reported here;
    // PrintFinishTicket tells the user when a ticket cannot be printed.
    if (openTicketPort() || EventSettingsBuf.TicketPrinterPort == PrinterPortLpt1) return;
    MyMessageDlg(QString(),
        LangText("Sériový port nebyl inicializován", "Serial port has not been initialized"),
        mtError, mbOK, 0);
}

bool TicketPrinterPortActive()
{
    switch (openPort) {
    case TOpenPort::Lpt:
        return true;
    case TOpenPort::Serial:
        // The port itself is asked, so one that was closed in the meantime counts as inactive and
        // ticketPortReady opens it again.
        return ticketPort && ticketPort->Active();
    default:
        return false;
    }
}

// ---- Buffer

QString TicketBufferFileName()
{
    return SettingsFolder + QStringLiteral("/TicketBuffer.tmp");
}

bool AppendTicketBufferEntry(int32_t runId)
{
    QByteArray line = QByteArray::number(runId) + CRLF;
    // A line cut short by a crash must not run into the next one.
    QFile file(TicketBufferFileName());
    // If the file ends in "12" without a line end, adding run 345 writes a line end first;
    // otherwise the two would read as run 12345.
    if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
        file.seek(file.size() - 1);
        if (file.read(1) != "\n") line.prepend(CRLF);
    }
    file.close();
    return AppendToFile(TicketBufferFileName(), line) == TAppendResult::Written;
}

int32_t ReadTicketBufferEntry(int n)
{
    const QStringList lines = readBufferLines();
    // Entries count from 1. A number out of range gives 0, and so does a line that is no number;
    // the batches skip such ids.
    if (n < 1 || n > lines.size()) return 0;
    return lines.at(n - 1).trimmed().toInt();
}

int CountTicketBuffer()
{
    return int(readBufferLines().size());
}

void RecountTicketBuffer()
{
    TicketBufferCount = CountTicketBuffer();
    notifyCount();
}

void DeleteTicketBuffer()
{
    // Does not announce the new count; endBatch does that once the stage is restored.
    QFile::remove(TicketBufferFileName());
    TicketBufferCount = 0;
}

void BufferFinishTicket(int32_t runId, bool force, bool printNow)
{
    // A forced ticket is buffered even when ticket printing is switched off, as the preliminary
    // results need.
    if (EventSettingsBuf.PrintTickets == 0 && !force) return;
    if (!AppendTicketBufferEntry(runId)) {
        WriteLog(
            QStringLiteral("Ticket buffer %1 cannot be written").arg(TicketBufferFileName()), 1);
        MyMessageDlg(QString(),
            LangText("Lísteček nelze zapsat do bufferu %s.",
                "The ticket cannot be written to the buffer %s.")
                .replace(QStringLiteral("%s"), TicketBufferFileName()),
            mtError, mbOK, 0);
        return;
    }
    // The file counts: tickets left from an earlier run of the program print with these.
    RecountTicketBuffer();
    // A receipt printer, port or device chosen since the port was opened (or a port that did not
    // open) is opened now, which makes it one ticket a row: the ticket is printed or said not
    // sent. The settings file is read for it only when the batch would wait otherwise.
    if (printNow || TicketBufferCount >= ticketsPerRow()
        || (receiptPrinter() && openedFor != portSettings())) {
        PrintFinishTicket();
    }
}

void PrintFinishTicket()
{
    // Other code may have added to or deleted the file since the last count, and the batch loops
    // rely on this number.
    TicketBufferCount = CountTicketBuffer();
    if (TicketBufferCount == 0) {
        endBatch(CurrentStage);
        return;
    }
    // A ticket that cannot reach the receipt printer stays in the buffer for the next batch.
    if (receiptPrinter() && !ticketPortReady()) {
        WriteLog(QStringLiteral("Ticket printer port %1 not open: %2 tickets kept in the buffer")
                     .arg(portDescription())
                     .arg(TicketBufferCount),
            1);
        notifyCount();
        MyMessageDlg(QString(),
            LangText("Port tiskárny lístečků %1 nelze otevřít. Lístečky (%2) zůstávají v bufferu.",
                "The ticket printer port %1 cannot be opened. The tickets (%2) stay in the buffer.")
                .arg(portDescription())
                .arg(TicketBufferCount),
            mtError, mbOK, 0);
        return;
    }
    // Unattended runs always take the fixed layout, whatever the option says.
    if (ReadAppIniBool(QStringLiteral("Options"), QStringLiteral("OldTicketsPrint"), false)
        || AutoAnswerDialogs)
        printTicketBufferFixed();
    else
        printTemplateBatch();
}

void BeginTicketPrintJob(int pageMode)
{
    // Set even if the document then fails to open; jobDocument stays null in that case and each
    // batch tries again by itself.
    printJobFlag = pageMode;
    // Only a job of pages needs the document now; batches outside one open their own.
    if (pageMode == 1 && printerKind() == TicketPrinterWindows && !AutoAnswerDialogs
        && !jobDocument)
        jobDocument = openDocument();
}

void EndTicketPrintJob()
{
    // Closes the document, which completes the pages drawn since BeginTicketPrintJob, so each job
    // that was begun needs this call.
    jobDocument.reset();
    printJobFlag = 0;
}

// ---- Preliminary results

QList<int32_t> PreliminaryResultRuns(const QString &fromClub, const QString &toClub)
{
    // The clubs in the range, in short-name order.
    QList<int> clubs;
    // Clubs come from the database table when they are kept there, otherwise from a walk through
    // the record file. Both ways include the two limits and leave the ids in the order of the
    // short names.
    if (KindUsesTable[rkClub]) {
        TDbDatabase *db = ClubTable().Database();
        if (db) {
            QSqlQuery q(db->Connection());
            q.prepare(QStringLiteral("SELECT Id_Club FROM CLUB WHERE ShortName >= ? AND ShortName "
                                     "<= ? ORDER BY ShortName"));
            q.addBindValue(fromClub);
            q.addBindValue(toClub);
            if (!q.exec())
                WriteLog(
                    QStringLiteral("Clubs of the preliminary results: ") + q.lastError().text(), 1);
            while (q.next())
                clubs << q.value(0).toInt();
        }
    } else {
        QList<QPair<QString, int>> found;
        for (int32_t id = FirstRecord(rkClub); id > 0 && !RecordsEof(rkClub);
             id = NextRecord(rkClub)) {
            ReadCurrentRecord(rkClub);
            if (IsRecordDeleted(rkClub)) continue;
            const QString &name = ClubBuf.ShortName;
            // The comparison is of plain strings, so with the limit ZZZ a club named ZZZA lies
            // outside, while ZZZ itself is in.
            if (name >= fromClub && name <= toClub) found.append({name, GetBufferId(rkClub)});
        }
        std::stable_sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &club : found)
            clubs << club.second;
    }
    // Turns the sorted list into ranks: clubs 7 and 3 in that order give 7 rank 0 and 3 rank 1.
    // Clubs outside the range have no entry, and their runs drop out below.
    QHash<int, int> clubOrder;
    for (int k = 0; k < clubs.size(); ++k)
        clubOrder.insert(clubs.at(k), k);

    QList<QPair<int32_t, int>> runs; // run, competitor
    // The walk just notes ids; the competitors are read after it has ended, so their reads do not
    // happen in its middle. Returning false lets it go on to the next run.
    WalkStageRuns(CurrentStage, [&runs] {
        if (RunBuf.RunTime.Minutes < NoTime.Minutes)
            runs.append({RunBuf.Header.Id, RunBuf.Id_Comp});
        return false;
    });
    QList<QPair<int, int32_t>> ordered; // club order, run
    for (const auto &[run, competitor] : runs) {
        if (competitor <= 0 || !ReadRecordById(rkPerson, competitor)) continue;
        const auto club = clubOrder.constFind(PersonBuf.Id_Club);
        if (club != clubOrder.constEnd()) ordered.append({club.value(), run});
    }
    // The sort is stable, so runs of one club keep the order in which the walk met them.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<int32_t> ids;
    for (const auto &entry : ordered)
        ids << entry.second;
    return ids;
}

void PrintPreliminaryResultsByClub()
{
    QString from = QStringLiteral("AAA");
    // Cancelling any of the questions, or clearing a club limit, ends here before a ticket is
    // buffered.
    if (!MyInputQuery(LangText("Od oddílu", "From club"), LangText("Zkratka", "Row"), from)
        || from.isEmpty())
        return;
    QString to = QStringLiteral("ZZZ");
    if (!MyInputQuery(LangText("Do oddílu", "To club"), LangText("Zkratka", "Row"), to)
        || to.isEmpty())
        return;
    if (NetworkMode) {
        // Asked as the lanes of the network stations are; the tickets are not restricted by it.
        QString lane = QStringLiteral("1");
        if (!MyInputQuery(LangText("Koridor", "Lane"), LangText("Koridor", "Lane"), lane)) return;
    }
    const QList<int32_t> runs = PreliminaryResultRuns(from, to);
    GaugeStart(LangText("Přepočet výsledků", "Recalculating results..."), int(runs.size()));
    for (int k = 0; k < runs.size(); ++k) {
        GaugeStep(k + 1);
        // Forced, so the general ticket switch does not matter, and not printed at once, so rows
        // fill up first. The call after the loop prints an incomplete last row.
        BufferFinishTicket(runs.at(k), true, false);
    }
    PrintFinishTicket();
    GaugeStop();
}

// ---- Texts and bytes

QString TicketFooterText(int n)
{
    switch (n) {
    case 1:
        return EventSettingsBuf.EventName;
    case 2: {
        // The dates are indexed by stage, so without a valid stage the date stays empty.
        const QString date = IsValidStage(CurrentStage)
            ? DateRecToStr(EventSettingsBuf.StageDates[CurrentStage])
            : QString();
        // The line announces the address of the next one: without an address it keeps the date.
        if (TrknConfig.WWWResults.trimmed().isEmpty()) return date;
        return date + QStringLiteral("  ") + LangText("Výsledky na", "Results on")
            + QStringLiteral(" http://");
    }
    case 3:
        return TrknConfig.WWWResults;
    case 4:
        return Product::Title + QLatin1Char(' ') + Product::VersionText;
    case 5:
        return GetHomePage(true);
    default:
        return QString();
    }
}

QByteArray TicketLineBytes(const QString &line, int lineNo, const QStringList &marks, int printer)
{
    const QString text = RemoveDiacritics(line);
    // Bold codes by position; only the SPORTident printer knows them.
    QHash<int, QByteArray> codes;
    if (printer == TicketPrinterSPORTident) {
        for (const QString &mark : marks) {
            const QStringList parts = mark.split(QLatin1Char('|'));
            if (parts.size() != 3 || parts.at(0).toInt() != lineNo) continue;
            const int column = parts.at(1).toInt();
            if (parts.at(2) == QLatin1String("<b>"))
                codes[column] += QByteArrayLiteral("\x1bW1\x1bH0");
            else if (parts.at(2) == QLatin1String("</b>"))
                codes[column] += QByteArrayLiteral("\x1bW0\x1bH0");
        }
    }
    QByteArray bytes;
    // The text is converted one character at a time so that the codes can go in before the
    // character at their position.
    for (int p = 1; p <= text.size(); ++p) {
        bytes += codes.value(p);
        bytes += ToAnsi(text.mid(p - 1, 1));
    }
    // A code for the position just after the last character, such as the end of bold for text
    // reaching the line's end, would be missed by the loop.
    bytes += codes.value(int(text.size()) + 1);
    return bytes + CRLF;
}

QByteArray TicketEndBytes(int printer)
{
    switch (printer) {
    case TicketPrinterTMU200:
        // The length is given because the sequence contains zero bytes; without it the array would
        // end at the first one.
        return QByteArray("\x10\x0a\x1d\x56\x42\x00\x00\x00\x00\x0d\x10\x0a\x0d", 13);
    case TicketPrinterCitizen:
        return CRLF.repeated(5) + QByteArray("\x1b\x50\x00", 3);
    case TicketPrinterSPORTident:
        return CRLF.repeated(3);
    default:
        return QByteArray();
    }
}

QString FixedPagePrintLine(const QString &line, int perRow)
{
    // Padding to the full row makes sure the positions written below exist. With a width of 30 and
    // three tickets the text has 90 characters, and the dots go to indexes 29 and 59, the last
    // character of each ticket but the last.
    QString text = line.leftJustified(perRow * FixedTicketWidth);
    for (int k = 1; k < perRow; ++k)
        text[k * FixedTicketWidth - 1] = QLatin1Char('.');
    return text;
}

void ResetTicketPrinting()
{
    jobDocument.reset();
    printJobFlag = 0;
    if (openPort == TOpenPort::Lpt) ClosePlotterPort(pmLPT1);
    // Deletes the port without waiting for queued bytes, unlike closeTicketPort. The guarded
    // pointer becomes null by itself, and portObject makes a new port when one is needed.
    delete ticketPort;
    openPort = TOpenPort::None;
    openedFor.clear();
    printerReady = true;
    TicketBufferCount = 0;
    PrintTicketLogo = false;
    TicketPrinterName.clear();
    printerSource = nullptr;
    ResetTicketTemplateWarnings();
}
