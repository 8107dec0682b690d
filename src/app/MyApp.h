#pragma once
// The globals that start-up fixes and the rest of the program reads.

#include <QtCore/QString>

// Folder of the installation data ("program folder"): share/ beside the executable in the
// build tree, or <prefix>/share/trelkin when installed. No trailing "/".
extern QString ProgramFolder;
// Per-user settings folder; empty until start-up has set it (nothing is logged then).
extern QString SettingsFolder;
extern QString DocumentsFolder;
extern QString CommandLineEvent;
extern bool UseDBTables;
extern bool NetworkMode;
// The open event's path without its extension, folder included ("NewEvent" until an event is
// named); the working files and index files lie beside it.
extern QString CurrentEventName;
// Set by every record write; the event frame clears it.
extern bool DataChanged;

// Finds the program folder from the executable's own folder.
QString FindProgramFolder(const QString &executableFolder);
