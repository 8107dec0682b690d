#pragma once
// Work split into parts that run side by side, each on a thread of its own.

#include <functional>

// Runs `work` for parts 0 to `parts` - 1 at once and returns when every part has ended. An
// exception thrown by a part ends only that part; the first part's that threw is thrown on
// here once all have ended.
void RunSideBySide(int parts, const std::function<void(int part)> &work);

// The parts to split a pass over millions of records into: the threads the machine runs at
// once, at most eight (more gain little on work that shares the memory and the disk).
int SideBySideParts();
// Passes over fewer records than this stay in one part: threads would cost more than they save.
constexpr long long SideBySideFrom = 65536;
