#pragma once
// What the competitor window at the finish does to a run without its window: the result set by
// its status buttons, written with the times and points the window shows, and the change log of
// the stage (".CNG", with its backup copy) that keeps every such change for later checking.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>

class QDateTime;

// The buttons: 1 disqualified, 2 did not finish, 3 average time, 4 did not start (result
// cleared), 5 classified without punch errors, 6 recomputed from the stored punches.
enum TCompetitorStatusKind {
    csDisqualified = 1,
    csDidNotFinish = 2,
    csAverage = 3,
    csDidNotStart = 4,
    csClassify = 5,
    csRecalculate = 6,
};

// The status a kind writes: 31973, 31960, 31970, 32000 (cleared), 0 for 5 and 6.
int CompetitorStatusOfKind(int kind);

// The window's boxes as the user left them.
struct TCompetitorResultTexts
{
    QString Check;
    QString Start; // "mmm.ss[,t]"
    QString Finish;
    QString Mistakes;
    QString Points;
};

// The check, start and finish boxes as times. A box whose time no field can hold is refused
// with a message, and the answer is false.
bool typedResultTimes(const TCompetitorResultTexts &texts, TPackedTime &check, TPackedTime &start,
    TPackedTime &finish);

// Sets the run's result as the kind says, from the boxes: with SPORTident punching the stored
// punches are checked again with the start and finish of the boxes; an empty time box keeps the
// stored time (an empty finish is no finish). Then the change log line is appended. False, with
// nothing changed, when the run does not exist or a typed time is refused.
bool SetCompetitorStatus(int32_t runId, int kind, const TCompetitorResultTexts &texts);

// One change log line: date and time, kind, competitor, leg, run, check, start and finish
// ("mmm.ss"), mistakes and whole points, separated by ";".
QString ChangeLogLine(const QDateTime &when, int kind, int competitorId, int leg, int32_t runId,
    const TPackedTime &check, const TPackedTime &start, const TPackedTime &finish, int mistakes,
    double points);
// Appends the line to the change log of the stage beside the event and, when the event keeps
// backup copies, to the copy in the backup folder. False when the change log cannot be written.
bool AppendChangeLog(const QString &line);
