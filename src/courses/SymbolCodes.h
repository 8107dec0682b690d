#pragma once
// Control description codes written by the oldest event files used another numbering of the
// description symbols; opening such an event translates them once.

#include <QtCore/QString>

// The present code of a description written in the old numbering: a direction part ("NE",
// "NW", "SE", "SW", "N", "E", "W", "S", the first found) is set aside, the rest translated, the
// direction appended again. A code that has no translation comes back unchanged.
QString ConvertOldSymbolCode(const QString &code);
