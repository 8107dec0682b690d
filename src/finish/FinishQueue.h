#pragma once
// The finish and start queues as records: finish-queue entries of status 0 form the finish
// queue of a lane, entries of status 1 with queue number 1 the start queue. The queue windows
// show them in a grid; what finish processing needs of them lives here, without a window.

#include "data/Times.h"

#include <QtCore/QList>

#include <cstdint>
#include <functional>

// The entry of the current stage in queue `queueNo` with status 1 (the start queue) for the
// run: its time, or 32000 when there is none. The finish-queue store keeps its position.
TMinSec FindQueueTime(int32_t runId, int queueNo);

// The record half of the grid's AppendQueueItem: appends an entry of the current stage to queue
// `queueNo` with the status and position given, the run and the time (NoTime for 32000). The new
// entry's id, or -1 when it could not be added; FinishBuf holds it.
int32_t AppendQueueEntry(int queueNo, int status, int position, int32_t runId, TMinSec time);

// The ids of the live entries of the current stage in queue `queueNo` with the status, in the
// order of their positions (ids for equal positions).
QList<int32_t> QueueEntryIds(int queueNo, int status);

// The highest position of the queue's entries of the status in the current stage; 0 when it
// has none.
int MaxQueuePosition(int queueNo, int status);

// The competitor window at the finish, while it is open: the queue windows show a row's
// competitor there by the run. An empty function removes it.
using TShowRunCompetitor = std::function<void(int32_t runId)>;
void SetFinishCompetitorView(TShowRunCompetitor show);
// Loads the run's competitor into the window when there is one; false when there is none.
bool ShowFinishCompetitor(int32_t runId);
