#pragma once
// Numbers typed into the cells of the course-setting tables.

#include "common/ValueRange.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <limits>

// A typed number; false for a text that is none, so a slip of the keyboard never zeroes a
// value. A number the record cannot hold (a paste of "1e40" or "inf") is refused too, with a box
// that names the field when there is one.
inline bool ReadTypedNumber(const QString &text, double &value, const QString &field = QString())
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok) return false;
    if (!std::isfinite(number) || !FitsReal48(number)) {
        if (!field.isEmpty()) ShowValueOutOfRange(field + QStringLiteral(": ") + text.trimmed());
        return false;
    }
    value = number;
    return true;
}

// A typed whole number held within its field, never wrapped: a byte field takes 0..255.
template<class T> bool ReadTypedWhole(const QString &text, T &value)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(number)) return false;
    const double low
        = double(std::numeric_limits<T>::is_signed ? std::numeric_limits<T>::min() : 0);
    const double high = double(std::numeric_limits<T>::max());
    value = T(std::clamp(std::nearbyint(number), low, high));
    return true;
}
