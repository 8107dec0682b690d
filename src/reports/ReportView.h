#pragma once
// What the report window does with its lines apart from drawing them: laying page breaks out
// as blank lines, counting pages, and the TXT and HTML exports.
//
// Both exports are written in the 8-bit code page with CR LF line ends. The HTML page keeps
// the report's fixed columns in one preformatted block; the text is escaped, so a name with
// "&" or "<" stays a name, and a line's mark becomes the matching tag around the line.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// Every line of exactly "<FF>" becomes four spaces, moved down by blank lines to the end of
// its page, so that the next line starts a page of `linesPerPage` lines.
void PaginateReportLines(QStringList &lines, int linesPerPage);
// The pages of `count` lines; an empty report has one.
int ReportPageCount(int count, int linesPerPage);

enum TReportExportKind { ekText = 1, ekHtml = 2 };

// The export of the view's lines (already paginated) `width` characters wide: the caption
// with the date and time, the title centred, the program's line, a blank line, then the lines.
QStringList ReportExportLines(const QStringList &lines, int width, const QString &caption,
    const QString &title, TReportExportKind kind, const QDateTime &when);
// Writes them to `fileName`, created anew; false when it could not be written whole.
bool WriteReportExport(const QString &fileName, const QStringList &exportLines);

// The clock of the exports' date line; the system clock unless a test sets one (an empty
// function restores it).
QDateTime ReportClockNow();
void SetReportClock(std::function<QDateTime()> clock);
