#pragma once
// The folders that stand in for the Windows shell folders. Start-up fixes them once; every
// layer reads them, so they live at the bottom.

#include <QtCore/QString>

// Folder of the installation data ("program folder"): share/ beside the executable in the
// build tree, or <prefix>/share/trelkin when installed. No trailing "/".
extern QString ProgramFolder;
// Per-user settings folder; empty until start-up has set it (nothing is logged then).
extern QString SettingsFolder;
extern QString DocumentsFolder;

// Finds the program folder from the executable's own folder.
QString FindProgramFolder(const QString &executableFolder);
