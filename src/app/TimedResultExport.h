#pragma once
// The result export behind the main window's timed exports: the Czech ranking export of every
// class into the report text file the timer names.

// Installs it for the rest of the run; called once by main().
void InstallTimedResultExport();
