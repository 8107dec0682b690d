#pragma once
// Teams whose members run one stage at the same time (team kinds 1..4 of a class): the team's
// time, taken from its first or its last member, written into every member's total; the check
// that every member finished validly, or, for teams that run together, that the members'
// punches put together hold the free-order controls; the organiser's limits on how far apart in
// time the members may punch a control ("CheckTeam.txt" in the data folder). Problems are
// appended to the event's team log beside the event file. Also the points a score run loses for
// exceeding its class's time limit.
//
// The check of a together team loads the course of the team's last leg into the work course and
// evaluates the members' punches against it.

#include "data/Times.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct TClassRecord;

// Team kinds of a class in a stage.
enum TTeamMode : uint8_t {
    tmRelay = 0,
    tmEveryOneFirst = 1,
    tmEveryOneLast = 2,
    tmTogetherFirst = 3,
    tmTogetherLast = 4,
};

// True when the team has finished and passes. Writes the team time (31950 when it failed or a
// member has not finished) into the total of every member run that has a time or status, and the
// class's leg count into the team's FinLeg. False, with nothing written, when the team or its class
// is missing.
bool CheckTeamPunches(int stage, int teamId);

// Every member run 1..legs of the team's class exists with a running time below 31950.
bool AllLegsValid(int stage, int teamId);

// The team log line naming the missing controls of the team in TeamBuf and the class in
// ClassBuf; `missingCodes` holds the codes, each preceded by a blank.
QString FormatTeamLogLine(const QString &missingCodes);

// Lowers `points` by the class's loss for every started minute of `runTime` beyond its limit in
// the current stage. A limit of 0 is no limit.
void DeductOvertimePoints(const TClassRecord &cls, TMinSec runTime, double &points);

// The sorted, duplicate-free lines of every stored punch of the team's members 1..legs: the
// punch time "mmm.ss", the code in 4 and the punch number in 2 characters.
QStringList MergedTeamPunches(int stage, int teamId, int legs);

// The event's team log; empty when the event has no folder to put it in.
QString TeamLogFileName();
// "CheckTeam.txt" of the data folder (letter case ignored).
QString CheckTeamFileName();
