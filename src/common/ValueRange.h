#pragma once
// Values read from outside files that no record can hold are refused where they are read,
// before the first write, with one box that names where they stand.

#include "platform/Real48.h" // FitsReal48: the one check that readers of outside files apply

#include <QtCore/QString>

// The error box "Value out of range" with the line, element or field that holds the value.
void ShowValueOutOfRange(const QString &where);
