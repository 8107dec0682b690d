#pragma once
// Numbers typed into the cells of the course-setting tables.

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <limits>

// A typed number; false for a text that is none, so a slip of the keyboard never zeroes a
// value.
inline bool ReadTypedNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

// A typed whole number held within its field, never wrapped: a byte field takes 0..255.
template<class T> bool ReadTypedWhole(const QString &text, T &value)
{
    double number = 0;
    if (!ReadTypedNumber(text, number)) return false;
    const double low
        = double(std::numeric_limits<T>::is_signed ? std::numeric_limits<T>::min() : 0);
    const double high = double(std::numeric_limits<T>::max());
    value = T(std::clamp(std::nearbyint(number), low, high));
    return true;
}
