#pragma once
// The start-interval check shown as a report.

#include "reports/ReportSink.h"

void CheckStartIntervals(TReportMode mode);
