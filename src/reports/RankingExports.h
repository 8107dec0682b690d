#pragma once
// Fixed-column text exports of the current stage's results for the rankings: the world
// ranking (WRE), the Czech ranking (also the times at one control, which the main window's
// timed exports write for a results board) and the Slovak ranking with its "#" header. All go
// through the report sink line by line.

#include "reports/ReportSink.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// classes: class short names, in the order written.
void ExportResultsWre(TReportMode mode, const QStringList &classes);
// control: 0 the result, n > 0 the time at the control with position n of the course;
// classes nullptr for every class, sorted. With control 0 the Czech export writes the total
// instead of the stage result while the switch file CzechTotalFlagFileName() exists.
void ExportResultsCzech(TReportMode mode, int control, const QStringList *classes);
void ExportResultsSlovak(TReportMode mode, int control, const QStringList *classes);

// "csob_export_celkovy.flag" in the settings folder: the program folder is read-only here.
QString CzechTotalFlagFileName();
