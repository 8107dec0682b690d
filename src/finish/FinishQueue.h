#pragma once
// The finish and start queues as records: finish-queue entries of status 0 form the finish
// queue of a lane, entries of status 1 with queue number 1 the start queue. The queue windows
// show them in a grid; what finish processing needs of them lives here, without a window.

#include "data/Times.h"

#include <cstdint>

// The entry of the current stage in queue `queueNo` with status 1 (the start queue) for the
// run: its time, or 32000 when there is none. The finish-queue store keeps its position.
TMinSec FindQueueTime(int32_t runId, int queueNo);

// The record half of the grid's AppendQueueItem: appends an entry of the current stage to queue
// 1 with the status and position given, the run and the time (NoTime for 32000). The new
// entry's id, or -1 when it could not be added; FinishBuf holds it.
int32_t AppendQueueEntry(int status, int position, int32_t runId, TMinSec time);
