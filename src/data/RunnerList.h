#pragma once
// The runner list that the runner pick and the split-time analysis start from: one line per
// run of a class in the current stage, kept sorted by its text, so that in result mode the
// runs come in order of result (times before statuses, equal results by name) and otherwise
// in order of start.
//
// A line: columns 1-10 the result as a number (result mode), or the start time, or for a
// relay run its team number and leg, right-aligned; a blank; the name padded to 40; a blank;
// the run key (TCasy::MakeKey) right-aligned in 15 characters.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// Sorted without regard to letter case; a line equal to one already there is not added.
extern QStringList AnalysisRunnerList;

// Rebuilds AnalysisRunnerList with the runs of the class in the current stage; with
// `resultMode` only runs that have a time or a result status. An unknown class leaves it empty.
void FillClassRunnerList(const QString &className, bool resultMode);
// Adds one line in its sorted place, unless an equal line is there.
void AddRunnerLine(QStringList &list, const QString &line);
// The run chosen in the runner pick: the key at the end of the first line of
// AnalysisRunnerList taken apart (TCasy::MakeKey); false when nothing was chosen.
bool GetSelectedRunnerKey(int &competitorId, int &teamId, int &leg);
// The run key at the end of a line of the list; 0 when there is none.
int64_t RunnerLineKey(const QString &line);

// The names of the live classes that run in the current stage, in key order, and the index of
// the first one equal to `className` (0 when none matches; -1 when there is no class).
QStringList StageClassNames(const QString &className, int &selected);
