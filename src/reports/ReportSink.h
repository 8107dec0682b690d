#pragma once
// The report sink: every text report is opened with an output mode, written line by line and
// closed. The lines are plain fixed-pitch text; a line may begin with one mark ("<B>", "<I>",
// "<U>") that styles the whole line, a line of exactly "<FF>" is a page break, and a dash line
// (more than 10 characters with '-' at positions 4, 5 and last) is a separator that the sink
// widens to the report's width when it closes.
//
// In the text-file mode the lines go straight into one report text file, which lies in the
// export folder unless an absolute name is set; it is written in the 8-bit code page with CR LF
// line ends, marks and dash lines left as written. The screen and printer modes hand the lines
// to the report window, which the ui installs.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

enum TReportMode : int16_t {
    rmBuildOnly = 0, // the lines are only built
    rmScreen = 1, // a report window shows them
    rmPrinter = 2, // a report window prints every page and closes
    rmTextFile = 3, // they go to the report text file
};

using TReportLines = QStringList;

// The characters per line of the report a window is being made for; set at close.
extern int32_t ReportLineWidth;

// The report window of the screen and printer modes.
class TReportWindowUi
{
public:
    virtual ~TReportWindowUi() = default;
    // A new report window showing `lines` (width ReportLineWidth) with `title` on its pages;
    // with `print` it prints every page on the current printer without a dialog and closes.
    virtual void ShowReport(
        const TReportLines &lines, const QString &caption, const QString &title, bool print)
        = 0;
    // The same for a file's content (an export): the window saves the lines as the text-file
    // mode writes them, and nothing else.
    virtual void ShowExport(
        const TReportLines &lines, const QString &caption, const QString &title, bool print)
    {
        ShowReport(lines, caption, title, print);
    }
};
// Not owned; nullptr removes it. Without one the screen and printer modes show nothing (the
// run log says so): commands that need them are offered only when ReportWindowAvailable().
void SetReportWindowUi(TReportWindowUi *ui);
bool ReportWindowAvailable();

// The report text file of the text-file mode: "report.txt" in the export folder until set. A
// name that is not absolute is taken as a bare file name in the export folder.
QString ReportFileName();
void SetReportFileName(const QString &fileName);

// Starts a report: `count` becomes 0 and `lines` empty; the text-file mode opens the report
// text file. False (the user is told) when that file cannot be created. A `fileExport` (a file's
// content, such as an IOF or ranking export) keeps its lines as written until it is closed: no
// blank line is filled and no dash line widened, and its window saves exactly those lines.
bool OpenReportSink(TReportMode mode, int32_t &count, TReportLines &lines, bool fileExport = false);
// While the report text file is open, `text` becomes its next line; otherwise it is appended
// to `lines` (an empty text as one space, but in a file export) and `count` grows by 1. The mode is
// not looked at: the line goes where the open report sends it.
void WriteReportLine(TReportLines &lines, const QString &text, int32_t &count, TReportMode mode);
// Writes nothing: a report's title reaches its pages through CloseReportSink.
void WriteReportHeading(
    TReportLines &lines, int32_t &count, const QString &title, int width, TReportMode mode);
// Finishes a report opened in `mode`: the dash lines are widened to `width` (at most 255), then
// the screen mode shows the lines in a report window captioned `caption` with `title` on its
// pages, the printer mode prints them, and the text-file mode closes the file. False when the
// report text file could not be written whole (the user is told).
bool CloseReportSink(
    TReportMode mode, TReportLines &lines, const QString &caption, const QString &title, int width);

// An existing text file shown as a report in `mode`, captioned and titled `caption`. A missing
// file is reported and nothing else happens.
void ReportTextFile(const QString &fileName, const QString &caption, int width, TReportMode mode);

// The report text file itself. Opening creates it anew (closing one still open); false, with
// the user told, when it cannot be created. Closing answers false when a line could not be
// written.
bool OpenReportFile(const QString &fileName);
bool CloseReportFile();
bool ReportTextFileOpen();

// The mark a line begins with; `text` gets the line without it, the mark taking no column.
enum TReportMark { mkPlain, mkBold, mkItalic, mkUnderline };
TReportMark ReportLineMark(const QString &line, QString *text = nullptr);
// A line of exactly "<FF>": the next line begins a new page.
bool IsPageBreak(const QString &line);

// The separator test and its widening, as CloseReportSink applies them.
bool IsDashLine(const QString &line);
void WidenDashLines(TReportLines &lines, int width);

// Back to the state of program start (tests).
void ResetReportSink();
