#pragma once
// The class list of the runner animation, headless: one line per finished run of the class in
// the current stage, sorted as text, runs with a status after the timed ones. A line:
// characters 1-6 the sort column (the card number, the start time, the end of the result text
// or the whole status word; long cards and status words widen the class's column), a space,
// the name in 40, a space, the run key (TCasy::MakeKey) as 15 digits, which the runner list
// reads back.

#include <QtCore/QStringList>
#include <cstdint>

QStringList SimulationClassLines(int32_t classId, bool sortByCard, bool startMode);
// The run key of a line; 0 when there is none.
int64_t SimulationLineKey(const QString &line);
// The run of a line into RunBuf, with its person; false when it is not found.
bool LoadSimulationRun(const QString &line);

// The speed track bar: positions 0..SimulationSpeedSteps - 1, each the clock step (TMinSec)
// added per frame, rising from 0.1 s to 40 s; a position outside is held to the nearest end.
inline constexpr int SimulationSpeedSteps = 13;
// 2.56 s per frame.
inline constexpr int SimulationSpeedStart = 6;
double SimulationSpeedStep(int position);
