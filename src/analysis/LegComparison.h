#pragma once
// The leg comparison: for one leg given by the codes of its two points, the leg times of every
// run of the current stage whose course holds that leg, fastest first, with the loss behind
// the fastest in minutes and in per cent. Reads runs, courses and split records; writes
// nothing. The window (ui/AnalLegs.h) shows the rows and colours them as the analysis table
// colours a leg.

#include "data/Times.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

// One run over the leg. The fields are kept apart, so a long name never shifts the club.
struct TLegComparisonRow
{
    TPackedTime Time; // the leg time (split time at the leg's end)
    QString Course; // the run's course as loaded: the class's name, or the course's
    QString Name;
    QString Club; // the club's short name followed by the registration code
    TMinSec Loss = 0; // behind the fastest row
    int Percent = 0; // behind the fastest row, whole per cent of the fastest time
};

// The rows for the leg from point `fromCode` to point `toCode` (start and finish codes count)
// over the runs of the class (0: all classes), sorted by time, then by course, name and club
// without regard to letter case. A run is left out without a course, without the split or with
// a leg time of 0 or none; a course with the leg twice gives two rows. False, after telling the
// user, when a code is no point of the current stage; `rows` is then empty.
bool CompareLegs(int fromCode, int toCode, int32_t classId, QList<TLegComparisonRow> &rows);

// The texts of the grid's columns 1..3 for a row: the time right-aligned in 6, "+" and the
// loss right-aligned in 6 with 2 decimals, "+" and the per cent and "%".
QString LegTimeText(const TLegComparisonRow &row);
QString LegLossText(const TLegComparisonRow &row);
QString LegPercentText(const TLegComparisonRow &row);
