#pragma once
// Results of runs as text and as sort keys, and totals combined from several stages or from the
// legs of a relay team. These read records (the class, the team, other runs), unlike the pure
// time arithmetic of Times.h.

#include "data/Times.h"

#include <QtCore/QString>

struct TRunRecord;
struct TClassRecord;

// On only while ResultStatusNumber runs.
extern bool NumericResultMode;

// The result of the run in its class at the stage, 10 characters: by the class's scoring the
// time, the time with penalty and mistakes, the mistakes and the time, or the points and the
// time; a status word for a status; blank for no time; marked when the run is not competing.
// `total` takes the total time instead of the running time. A relay run in numeric mode reads
// the legs its team has finished from TeamBuf.
QString ResultStatusText(const TRunRecord &run, const TClassRecord &cls, int stage, bool total);
// The time a result text shows ("42.05", tenths after a comma: "42.05,3"); 0 when it shows
// none: blank, a status word, or a score or penalty beside the time.
TMinSec ResultTextTime(const QString &text);
// The same as a number with 2 decimals, so that a text sort puts results in order, statuses
// after times and runs that are not competing last. The run's own NoOrder flag is read: every
// caller passes the run in RunBuf or its copy.
QString ResultStatusNumber(const TRunRecord &run, const TClassRecord &cls, int stage, bool total);

// The total of the competitor over the stages 1..stageCount that the class counts, with the
// points and mistakes summed: 32010 when a counted stage has a disqualifying status, 32015 when
// one has no time, 32020 when nothing can be counted. Reads the runs into RunBuf.
TMinSec ComputeTotalTime(
    int stageCount, int competitorId, const TClassRecord &cls, double &points, int &mistakes);
// The sum of the running times of the team's legs 1..legCount of the stage (0: all its legs):
// 32010 when a leg has a status, else 32015 when a leg has no time yet, 32020 when nothing counted,
// 32000 when the team, its class or the class's course is missing. Reads the legs' runs into
// RunBuf.
TMinSec ComputeTeamTime(int stage, int teamId, int legCount);
