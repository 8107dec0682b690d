#pragma once
// Batch work over the finish and start queues and the stored times of the current stage: the
// results (or tickets) of a range of queue rows, start-queue times into the runs, the times or
// competitors of queue rows moved by one row, and start or punch times moved by a difference.
//
// Rows are positions in the queue of a lane (queue number) and status. The lane is the one the
// caller names; lane 0 is asked for in network mode and is 1 otherwise. Questions go through
// MyMessageDlg and MyInputQuery, progress through the gauge.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>

// The lane for a caller's `lane`; false when the user cancelled the question.
bool FinishToolsLane(int lane, int &result);

// `action` 1 computes the results of the rows `fromRow`..`toRow` again, 2 prints their tickets;
// a row of 0 is asked for.
void RecalcFromFinishQueue(int action, int fromRow, int toRow, int lane, int status);
// The start-queue times of the rows become their runs' start times.
void CopyStartQueueTimes(int fromRow, int toRow, int lane);
// Moves the time (`item` 1) or the competitor (2) of each row from..to one row down (`step` +1,
// the first row left empty) or up (-1, the last row left empty).
void ShiftQueueEntries(int status, int lane, int fromRow, int item, int step, int toRow);

// Asks for the difference and the first minute and moves the start times.
void ShiftStartTimes();
// The runs of the current stage starting at `fromMinute` or later start `difference` later; a
// run without a start (a time from 31950 up) keeps it. The number of runs moved.
int ShiftStartTimesBy(TMinSec difference, int fromMinute);
// Asks for the difference, the codes and the first minute, moves the punch times and says how
// many it moved.
void ShiftPunchTimes();
// `codes` as typed, "31,32,33": the punches of those codes in the current stage at `fromMinute`
// or later (and with a time) move by `difference`. The number moved.
int ShiftPunchTimesBy(TMinSec difference, const QString &codes, int fromMinute);
