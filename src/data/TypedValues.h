#pragma once
// Values typed into the cells of the entry and finish tables. A typed value that its field
// cannot hold is refused here, before anything is written, so the stored value stays.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>
#include <optional>

// A typed "minutes.seconds" time with optional tenths after a comma ("10.30,5"); empty text is
// no time. A text of other characters than those, seconds 60 and up, and minutes that reach the
// result statuses give nothing.
std::optional<TPackedTime> typedPackedTime(const QString &text);
// The message that refuses a typed time.
QString typedTimeRefusal(const QString &text);

// A typed card number, digits only; empty text is no card (0). Any other text, and a number the
// card field cannot hold, give nothing.
std::optional<int32_t> typedCardNumber(const QString &text);
// The message that refuses a typed card number.
QString typedCardRefusal(const QString &text);
