#pragma once
// Printing finish tickets: the ticket printer's port, the ticket buffer and the batches.
//
// A ticket to print is a run id appended to the buffer file "TicketBuffer.tmp" in the settings
// folder, one id a line. When the buffer holds as many tickets as stand side by side
// (TicketsPerRow), or printing is forced, the whole buffer is printed as one batch and deleted,
// whatever was printed: a batch never prints a ticket twice. The file outlives the program, so
// tickets buffered before a crash or a restart are printed with the next batch.
//
// Receipt printers (TM-U200, Citizen, the SPORTident printer) take raw bytes in the system's
// 8-bit code page on a serial port (9600 8N1, XON/XOFF; the SPORTident printer 4800) or on LPT1
// (a printer device or an existing file that collects the output). A serial printer is ready
// while it holds DSR on (the SPORTident printer CTS); a port that reports no modem lines at all
// (a pseudo-terminal, a simple adapter) counts as always ready. The desktop printer is drawn
// through QPainter on a paint device that the ui's source opens for the printer chosen.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QPagedPaintDevice;

inline constexpr int TicketPrinterWindows = 0;
inline constexpr int TicketPrinterTMU200 = 1;
inline constexpr int TicketPrinterCitizen = 2;
inline constexpr int TicketPrinterSPORTident = 3;

// Tickets in the buffer file, kept in step by the operations below.
extern int TicketBufferCount;
// "Print logo": "EVENT.BMP" of the images folder on desktop-printer tickets.
extern bool PrintTicketLogo;
// The desktop printer chosen in the finish-tickets window; empty for the system's default.
extern QString TicketPrinterName;

// Tells the windows that show the buffer count when it changed.
class TTicketBufferNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void CountChanged(int count);
};
TTicketBufferNotifier &TicketBufferNotifier();

// Opens a document on the desktop printer named (empty: the default); nullptr when there is no
// such printer. The ui installs the system's printers; without a source nothing is printed.
using TTicketPrinterSource
    = std::function<std::unique_ptr<QPagedPaintDevice>(const QString &printerName)>;
void SetTicketPrinterSource(TTicketPrinterSource source);

// ---- Port

// Opens (true) or closes (false) the port of a receipt printer; nothing for the desktop
// printer. A receipt printer prints one ticket a row, so TicketsPerRow becomes 1 first. A port
// that does not open is reported; the tickets then stay in the buffer.
void OpenTicketPrinterPort(bool open);
bool TicketPrinterPortActive();

// ---- Buffer

QString TicketBufferFileName();
bool AppendTicketBufferEntry(int32_t runId);
// The n-th run id (from 1); 0 when the file or the line is missing.
int32_t ReadTicketBufferEntry(int n);
int CountTicketBuffer();
// Counts the buffer file again after it changed outside this unit, and tells the windows that
// show the count.
void RecountTicketBuffer();
void DeleteTicketBuffer();

// Buffers the run's ticket when tickets are buffered automatically or `force` is set, and
// prints the batch when `printNow` is set or the buffer is full, or when the receipt printer's
// port has to be opened for the printer, port or device chosen now (one ticket a row).
void BufferFinishTicket(int32_t runId, bool force, bool printNow);
// Prints the buffer: in the fixed layout when OldTicketsPrint of section Options is on or the
// program runs unattended, else through the ticket template of the printer kind.
void PrintFinishTicket();

// With pageMode 1 the batches until EndTicketPrintJob form one desktop-printer document, each
// on its own page; with 0 every batch is a document of its own.
void BeginTicketPrintJob(int pageMode);
void EndTicketPrintJob();

// Asks a range of club short names and prints a ticket for every run of the current stage with
// a time or a status whose competitor's club lies in the range, ordered by club.
void PrintPreliminaryResultsByClub();
// The runs PrintPreliminaryResultsByClub prints, in print order.
QList<int32_t> PreliminaryResultRuns(const QString &fromClub, const QString &toClub);

// Footer n (1..5) of a ticket: event name; stage date and "Results on http://"; the results web
// address; program and version; home page.
QString TicketFooterText(int n);
// The bytes of one line for the receipt printer kind: diacritics removed, the bold marks of the
// line ("row|column|<b>") as the SPORTident printer's codes, CR LF.
QByteArray TicketLineBytes(const QString &line, int lineNo, const QStringList &marks, int printer);
// What ends a batch on the printer kind.
QByteArray TicketEndBytes(int printer);
// A line of the fixed layout's desktop page: `perRow` tickets wide, "." between the columns.
QString FixedPagePrintLine(const QString &line, int perRow);

// Back to the state of program start: port closed, no job, count 0, no source (for tests).
void ResetTicketPrinting();
