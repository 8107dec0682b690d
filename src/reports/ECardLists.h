#pragma once
// The two start lists of the current stage that are not ordered by class: by e-card number (for
// the e-card check and the rental cards) and the starter's list by start minute, with a heading
// for every minute from the first start on, also minutes in which nobody starts.

#include "reports/ReportSink.h"

class TMyIniFile;

// False when the report could not be written.
bool WriteECardStartList(TReportMode mode);
// start 0 lists every start; 1..10 only the runs whose class's course begins at that start.
bool WriteStarterStartList(TReportMode mode, int start);

// The starter's list shows each run's course (key StarterListCourse of section Options).
struct TStarterListSettings
{
    bool StarterListCourse = false;
};
extern TStarterListSettings StarterListSettings;
void LoadStarterListSettings(const TMyIniFile &ini);
void ResetStarterListSettings();
