#pragma once
// Places stored in the records, so that the lists and exports print them without ranking
// again: the places of the split times at every control, the stage and total places of the
// runs (with the totals they are ranked by), a relay's places after each leg, and the ranking
// points given by place.
//
// One rule ranks everything (TPlaceRanker): inside a group (a class, or a class and a control
// position), entries ordered best first by the value the group is ordered by (the result key of
// ResultStatusNumber, which counts points, penalties and mistakes, or a split time); an entry
// without a place (a status, no time, a run that is not competing) gets 32000 and is not
// counted; equal values share the place of the first of them and the next takes its position
// (1, 2, 2, 4). Each group starts again from 1.

#include "data/Times.h"

#include <QtCore/QString>

struct TRunRecord;

// The place of an entry that has none.
constexpr int32_t NoPlace = 32000;

// Ranks the split records of the current stage at each control of each class, by the time from
// the start (PlaceOnCont) and by the time of the leg (PlaceInPart).
void CalculateSplitPlaces();

// relay 0: the stages firstStage..lastStage (0 and 0 mean 1 and the current stage) are ranked by
// stage result (Place) and by the total over the stages (TotalPlace); each run's TotalTime,
// TotalPoints and TotalMistakes are stored on the way. relay 1: the legs firstStage..lastStage
// of the current stage, the teams' total after each leg into TotalPlace and the leg reached into
// the team's FinLeg; lastStage 0 asks for the last leg. Nothing happens when the range is empty.
void CalculateStageTotals(int firstStage, int lastStage, int relay);

// The place of one entry in its group: one object per group.
class TPlaceRanker
{
public:
    // The place of the next entry of the group, in order, by the value it is ordered by
    // (compared as written, blanks around it aside); NoPlace, not counted, when not `placed`.
    int32_t Next(const QString &orderValue, bool placed);
    // A time as the value; a status has no place.
    int32_t Next(const TPackedTime &time, bool placed);

private:
    int32_t counter = 0;
    int32_t lastPlace = 0;
    bool counted = false;
    QString lastValue;
};

// Whether the run's stage result (or with `total` its total) takes a place: a time, not a status,
// and the run is competing.
bool RunTakesPlace(const TRunRecord &run, bool total);
// A place as text, empty for NoPlace.
QString PlaceNumberText(int32_t place);

// Points of the runs of the current stage by their place after ranking the stage: the winner
// `winner` plus the first bonus, each further place one point less, places 2 and 3 with their
// bonus; no place or not competing 0, never below 0.
void CalculatePoints(int winner, int firstBonus, int secondBonus, int thirdBonus);
int PointsForPlace(
    int32_t place, bool noOrder, int winner, int firstBonus, int secondBonus, int thirdBonus);
