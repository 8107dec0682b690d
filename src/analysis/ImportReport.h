#pragma once
// What the result imports share around their writes: the lines of their file, read as UTF-8
// when it is valid UTF-8 and in the code page otherwise; the question before a file whose
// runners are in the stage already is imported again, the refusal of a file in which nothing
// fits the chosen layout or of a value no record can hold, and the closing line that counts what
// the import added.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The lines of an import file's bytes without their ends (CR LF or LF); a final line end adds
// no empty line. False, after telling the user, for a file that is neither UTF-8 nor code-page
// text throughout (UTF-16, or UTF-8 lines mixed with others).
bool DecodeImportLines(const QString &fileName, const QByteArray &bytes, QStringList &lines);

struct TImportCounts
{
    int Runners = 0;
    int Classes = 0;
    int Clubs = 0;
};

// The runners of a file as name and class name. True when none of them has a run in the
// current stage under that name and class, or when the user wants the file imported again.
bool ConfirmImportAgain(const QString &fileName, const QList<QPair<QString, QString>> &runners);

// The error box for a file none of whose lines is a runner of the chosen layout.
void ReportNothingFits(const QString &fileName);

// The error box for a value on a line of the file that no record can hold: the field's name
// and the value, or that the field is missing when the value is blank.
void ReportWrongValue(const QString &fileName, int line, const QString &what, const QString &value);

// "Import has finished" with what the import added.
void ReportImportCounts(const TImportCounts &counts);

// "Import has finished" with the points a controls file added and those it moved.
void ReportControlCounts(int added, int moved);
