#pragma once
// File names in the program's data keep the letter case the program always wrote
// (".QVR", "TRKNTEAM.TRF"), while files on disk may differ in case. Look-ups go through here.

#include <QtCore/QString>

// The existing path that matches `path` when letter case is ignored in its last component
// (or in every component when `allComponents`); `path` itself when nothing matches.
QString ResolveNoCase(const QString &path, bool allComponents = false);

// Whether a file or folder exists under `path`, letter case ignored in its last component.
bool ExistsNoCase(const QString &path);
