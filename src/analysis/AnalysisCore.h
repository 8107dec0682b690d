#pragma once
// The analysis data set: one class's split times in memory, read by every analysis window (the
// table, the chart, the animation, the leg split times). The windows call, in this order,
// FillClassCombo (data/ui/SelectRunners.h), CheckAnalysisCourse, FillClassRunnerList in result
// mode (data/RunnerList.h), optionally RunSelectRunnersDialog (data/Pickers.h), then
// LoadAnalysisData, and read the globals below until their next load.
//
// Runner r is line r of AnalysisRunnerList at the time of loading (1..AnalysisRunnerCount);
// position p is control p of the class's course in course order, AnalysisControlCount + 1 the
// finish (1..AnalysisPositionCount). Every array is indexed from 1, index 0 unused, and has
// exactly these bounds: it grows with the class and the course. Each load first clears every
// row (times NoTime, places 0, empty name, club 0, a new run) and the best times (NoTime), so a
// runner whose splits end early, a run without time and a control without a best time read as
// missing, never as a value of an earlier load. The places at the controls and the best times
// are those the split-place calculation (reports/PlaceCalc.h) stored over the whole class; the
// load computes none of them. Nothing is written to the event.

#include "data/EntryRecords.h"
#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

// [runner][position], both from 1.
template<class T> using TAnalysisTable = std::vector<std::vector<T>>;

// Controls of the class's course; position AnalysisControlCount + 1 is the finish.
extern int32_t AnalysisControlCount;
// Rows loaded: the lines of AnalysisRunnerList.
extern int32_t AnalysisRunnerCount;
// Positions of every row: the finish of the class's course, or further when a runner's own
// class has a longer course.
extern int32_t AnalysisPositionCount;

extern TAnalysisTable<TPackedTime> AnalysisAccTimes; // time from the start (split AbsTime)
extern TAnalysisTable<TPackedTime> AnalysisLegTimes; // time of the leg ending there (SplitTime)
extern TAnalysisTable<int32_t> AnalysisAccPlaces; // place of the accumulated time, 0 none
extern TAnalysisTable<int32_t> AnalysisLegPlaces; // place of the leg time, 0 none
extern std::vector<QString> AnalysisNames; // [runner], at most 40 characters
extern std::vector<int32_t> AnalysisClubIds; // [runner]
// [runner]: the place in the analysed list, ties sharing one (1, 2, 2, 4); 0 for a status.
extern std::vector<int32_t> AnalysisPlaces;
extern std::vector<TRunRecord> AnalysisRuns; // [runner], a copy of the run
extern std::vector<TPackedTime> AnalysisBestAccTimes; // [position], NoTime when none
extern std::vector<TPackedTime> AnalysisBestLegTimes; // [position], NoTime when none
// [0..AnalysisPositionCount]: km from the start to each control (0 at the start), the straight
// map distances at the stage's map scale. Past the work course it keeps its last value, so a
// leg there has length 0.
extern std::vector<double> AnalysisCumLength;

// Fills the data set from the lines of AnalysisRunnerList for the course of the named class in
// the current stage. An unknown class leaves it empty with no controls.
void LoadAnalysisData(const QString &className);

// False, after telling the user with the course's name, when the class's course in the current
// stage is run in free order: the analysis cannot be used there. True for an unknown class.
bool CheckAnalysisCourse(const QString &className);

// The data set empty, as at program start (for tests).
void ResetAnalysisData();

// ---- The values the windows derive from the data set. Each window keeps its own guards: a
// time or best time of NoTime or a status is not a time to compare.

// The runner's time minus the best time, as minutes.seconds (TMinSec).
TMinSec AnalysisMinuteLoss(const TPackedTime &time, const TPackedTime &best);
// How many per cent the runner's time is above the best time; 0 when the best time is 0.
double AnalysisPercentLoss(const TPackedTime &time, const TPackedTime &best);
// The leg time per kilometre as minutes.seconds (TMinSec); 0 for a leg of no length.
TMinSec AnalysisAveragePerKm(const TPackedTime &legTime, double legLengthKm);
