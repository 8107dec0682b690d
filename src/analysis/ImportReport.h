#pragma once
// What the result imports tell the user around their writes: the question before a file whose
// runners are in the stage already is imported again, the refusal of a file in which nothing
// fits the chosen layout, and the closing line that counts what the import added.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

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

// "Import has finished" with what the import added.
void ReportImportCounts(const TImportCounts &counts);
