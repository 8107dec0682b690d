#pragma once
// The places and the best leg times of the current stage, kept in memory per class while the
// event is open, so that the finish can tell an arriving competitor's place and the losses on
// each leg without ranking the whole class for every card; and the finish log, one line per
// processed card.
//
// Places follow the ranking of the result lists: equal results share a place and the next one
// takes its position (1, 2, 2, 4); runs with a status (wrong punch, not competing, ...) get no
// place and are not counted. Every class id has its lists.

#include "data/Times.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct TRunRecord;
struct TClassRecord;

// Per class id, sorted: the run's result key (ResultStatusNumber, 10 characters, so that better
// results sort first and statuses last) followed by the competitor id.
extern QHash<int, QStringList> ResultLists;
// Per class id: item q - 1 the best leg time to course position q as "mmm.ss", six blanks when
// there is none yet.
extern QHash<int, QStringList> BestSplits;

// Both sets afresh from the runs and splits of the current stage.
void BuildPlaceLists();
void FreePlaceLists();

// The competitor's place in the class and the number of ranked results there; both 0 when the
// competitor is not listed, place 0 when the competitor's result is a status.
void FindPlaceInList(int classId, int competitorId, int &place, int &count);
void GetPlaceInClass(int classId, int competitorId, int &place, int &count);
// The same for the run as the finish windows and the finish log give it: a leg of a relay class
// and a run without a time have no place there.
void GetRunPlaceInClass(
    const TRunRecord &run, const TClassRecord &cls, int stage, int &place, int &count);

// The run's line in its class's list, in place of the competitor's earlier one.
void AddResultToPlaceList(const TRunRecord &run, const TClassRecord &cls);
// The same for the run in RunBuf and its class.
void AddResultToPlaceList();

// Keeps `time` when it is the first or a better leg time to the position.
void UpdateBestSplit(int classId, int position, TMinSec time);
// 0 when there is none.
TMinSec BestSplitTime(int classId, int position);

// The finish log of a lane in the current stage, beside the event; empty when the event has
// no folder to put it in.
QString FinishLogFileName(int lane);
// Appends the run's line when the setting FinishInfo of section Options is on.
void WriteFinishLog(const TRunRecord &run, int lane);
