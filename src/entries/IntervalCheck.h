#pragma once
// The start-interval check: classes of the current stage that send competitors to the same
// first control in the same start minute. Start times and intervals are minutes.seconds; the
// check walks whole minutes from 0 to the latest last start, and a class starts in a minute
// when that minute lies on its start grid (within 2 % of its interval).

#include <QtCore/QStringList>

inline constexpr int MaxIntervalClashLines = 100;

// The report lines: one per clash (at most MaxIntervalClashLines), or "All right" when there is
// none. Shows the progress gauge.
QStringList StartIntervalCheckLines();
