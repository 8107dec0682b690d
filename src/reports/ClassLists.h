#pragma once
// Start lists and result lists of individual competitors, class by class or by class group: the
// stage start list, the start list of all stages, the stage results (places with ties, marks of
// places that can no longer change, time behind the winner, ranking points of the "21" classes,
// punched codes) and the total results over the stages run so far. The lines are fixed-width
// text through the report sink, or the class's report template filled in.

#include "reports/ReportSink.h"

#include <QtCore/QStringList>

// total: 0 the current stage, 1 all stages (start lists: all of the event; results: up to the
// current one); kind: 0 start list, 1 results; classes: class names, or class group numbers
// with byGroup, printed in their order. False when a report template stopped the list or the
// report could not be written.
bool WriteClassLists(
    TReportMode mode, int total, int kind, const QStringList &classes, bool byGroup);
