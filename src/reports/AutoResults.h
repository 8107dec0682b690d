#pragma once
// Automatic results: once a minute the finishers of each class of the current stage are
// counted, and a class whose count grew by enough, or that has new finishers and was last
// printed long enough ago, is printed again. The rows of the check are texts, as the window's
// grid shows them and the state file keeps them; a count that is no number counts as 0.
//
// The state file keeps the rows across closing the window on the same day and stage: one line
// per row, "class;finished;last print;pages;", in the settings folder, 8-bit text with CR LF
// ends, replaced whole on each write.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QDate;
class QDateTime;
class QTime;

struct TAutoResultRow
{
    QString Number;
    QString Class; // short name
    QString Finished; // finishers at the last print
    QString New; // finishers since
    QString LastPrint; // time of day, empty before the class's first finisher
    QString Difference; // time since the last print
    QString Pages; // prints of the class
};

// The clock of the checks and of the state file's date; the system clock unless a test
// installs another (nullptr puts the system clock back).
using TAutoResultsClock = std::function<QDateTime()>;
void SetAutoResultsClock(TAutoResultsClock clock);
QDateTime AutoResultsNow();

// "res" + stage + "-" + the date as yyyy-mm-dd + ".dat" in the settings folder.
QString AutoResultsStateFile(int stage, const QDate &date);
// True with `rows` from an existing file; false when it is missing or cannot be read (`error`
// says why, empty for a missing file).
bool ReadAutoResultsState(const QString &fileName, QList<TAutoResultRow> &rows, QString &error);
// False when the file could not be written whole; the old file then stays.
bool WriteAutoResultsState(const QString &fileName, const QList<TAutoResultRow> &rows);

struct TAutoResultsDue
{
    QStringList Classes; // individual classes to print
    QStringList Relays; // classes of more than one leg
    int Pages = 0; // prints of all rows
};

// One check over the classes of the current stage, rows matched to classes by name (a class
// without a row gets one as in the initial check). The initial check only takes the counts;
// a later one marks due the classes with at least `newCompetitors` new finishers, or with new
// finishers and at least `minutes` since their last print, and counts them printed at `now`.
TAutoResultsDue CheckAutoResults(
    QList<TAutoResultRow> &rows, bool initial, const QTime &now, int newCompetitors, int minutes);
