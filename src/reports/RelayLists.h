#pragma once
// Results and start lists of relay and team classes of the current stage, class by class: one
// line per team (place or order, number, club, name, total), then its members. Relay results
// put three members on a line with their leg results, places and running totals and, on
// request, their split times; team results give each member a code line, a line of times from
// the start and a line of leg times, and a team disqualified for missing controls shows the
// codes that the team check wrote into the event's team log.

#include "reports/ReportSink.h"

#include <QtCore/QStringList>

// classes: class names, in the order printed. False when a report template stopped the list or
// the report could not be written.
bool WriteRelayResults(TReportMode mode, const QStringList &classes);
bool WriteTeamResults(TReportMode mode, const QStringList &classes);
bool WriteRelayStartLists(TReportMode mode, const QStringList &classes);

// The missing control codes that the event's team log records for the team in TeamBuf: the
// fourth field's value of the line whose second field's value is the team's id; empty when
// the log or the line is missing.
QString TeamMissingFromLog();
