#pragma once
// The current stage's results as static web pages in a local folder, for the FTP upload:
// "index.htm" with the links, a finish page per class and a page per radio control of the
// class's course. Pages are windows-1250 text with CR LF line ends; their text is escaped.
//
// Page file names come from class names made safe for any file system and web server: letters
// without diacritics, digits, "-", "_" and spaces (linked as "%20"); a control page sets its
// position apart ("H2-1.htm"), and a name already taken (by "index" or another class) gets a
// number, so no page overwrites another.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <functional>

// mode is not used (the pages are files); gaugeNumber follows the gauge text; tableFormat
// writes the rows in a TABLE instead of PRE; flags adds the club flag pictures. False, with the
// user told, when the folder cannot be created or a page cannot be written; pages written
// before stay.
bool WriteHtmlResults(
    int mode, int gaugeNumber, const QString &folder, bool tableFormat, bool flags);

// The page of a class: n = 0 its finish page, n > 0 the control with position n. Only the
// names given out by the last WriteHtmlResults are known; empty otherwise.
QString HtmlPageFileName(const QString &className, int n);

// The clock of the date line under every page; the system clock unless a test installs another
// (nullptr puts it back).
using THtmlClock = std::function<QDateTime()>;
void SetHtmlResultsClock(THtmlClock clock);
