#pragma once
// The Windows font families that the program names (in its settings, sheets, tickets and maps)
// are answered by metric-compatible families that scripts/setup installs, so a drawing or a
// print measures the same text on every machine, whatever other fonts it has.

#include <QtCore/QString>

// The family that stands for a Windows family the program names; the name itself otherwise.
QString PortableFontFamily(const QString &windowsFamily);

// Makes every QFont of the process that asks for one of those Windows families take its
// portable family. Called once at start-up, before anything is drawn.
void InstallFontSubstitutions();
