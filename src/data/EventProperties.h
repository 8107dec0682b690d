#pragma once
// The rules of the event properties dialog apart from its window: a new number of stages and
// the runs it gives the new stages.

// Stores the entered number of stages (held in 1..10). When it grew, every individual
// competitor of stage 1 gets a run in each new stage that he has none in: a copy of his
// stage-1 run without times, punches, points or route. Lowering it removes nothing. True when
// the number changed.
bool ApplyStageCount(int entered);

// The runs of the stages after `oldCount` up to `newCount`, as above; the number of runs made.
int CreateNewStageRuns(int oldCount, int newCount);
