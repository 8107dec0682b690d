#pragma once
// Values read from outside files that no record can hold are refused where they are read,
// before the first write, with one box that names where they stand.

#include <QtCore/QString>

// Whether a stored 6-byte real can hold the value (finite, magnitude below about 1.7e38): the
// one check that readers of outside files apply to places, lengths and factors.
bool fitsReal48(double value);

// The error box "Value out of range" with the line, element or field that holds the value.
void ShowValueOutOfRange(const QString &where);
