#pragma once
// What the result exports (IOF XML, WRE, Czech, Slovak) share: the runs of the current stage
// with a result or a status, class by class in the order of the class list, each with its
// person, class, course and club read once, and the place the export prints beside it.

#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

struct TExportRun
{
    TRunRecord Run;
    TPersonRecord Person; // record defaults when missing
    TClassRecord Class;
    TCourseRecord Course; // record defaults when the class has none in the stage
    TClubRecord Club; // record defaults when missing
    bool ClubFound = false;
    bool FirstOfClass = false;
    // The position of the line in its class, from 1.
    int Position = 0;
    // The place by the class's result (points and penalties counted); a status or a run that is
    // not competing has none ("").
    QString PlaceText;
};

// Walks the runs of the current stage without a team whose running time is below NoTime, in
// the order of `classes` (class short names), each class ordered by its stage result, then by
// competitor id. `classEnd` follows the last run of each class that had runs. The gauge starts
// with `gaugeText` and twice the number of persons, and is stopped at the end.
void WalkExportRuns(const QStringList &classes, const QString &gaugeText,
    const std::function<void(const TExportRun &)> &visit,
    const std::function<void()> &classEnd = {});

// The person's name before its first space and after it (the whole name when it has no space).
QString NameBeforeFirstSpace(const QString &name);
QString NameAfterFirstSpace(const QString &name);
