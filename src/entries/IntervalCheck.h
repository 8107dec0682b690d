#pragma once
// The start-interval check: classes of the current stage that send competitors to the same
// first control at the same moment. Start times and intervals are minutes.seconds; each class's
// own starts, from its first to its last, are compared to the hundredth of a second.

#include <QtCore/QStringList>

inline constexpr int MaxIntervalClashLines = 100;

// The report lines: one per clash (at most MaxIntervalClashLines), or "All right" when there is
// none. Shows the progress gauge.
QStringList StartIntervalCheckLines();
