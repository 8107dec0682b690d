/*
 * Runs the start-interval check only once the report sink has opened, then passes its lines on
 * under one running count and closes the sink.
 */
#include "reports/IntervalReport.h"

#include "common/SubLan.h"
#include "data/EventSettings.h"
#include "entries/IntervalCheck.h"

void CheckStartIntervals(TReportMode mode)
{
    int32_t count = 0;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return;
    for (const QString &line : StartIntervalCheckLines())
        WriteReportLine(lines, line, count, mode);
    CloseReportSink(
        mode, lines, LangText("Kontrola intervalu", "Checking intervals"), EventNameText(), 80);
}
