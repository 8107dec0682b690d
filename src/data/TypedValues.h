#pragma once
// Values typed into the cells of the entry and finish tables. A typed value that its field
// cannot hold is refused here, before anything is written, so the stored value stays.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>
#include <optional>

// A typed "minutes.seconds" time with optional tenths after a comma ("10.30,5"); empty text is
// no time. Seconds 60 and up, and minutes that reach the result statuses, give nothing.
std::optional<TPackedTime> typedPackedTime(const QString &text);
// The message that refuses a typed time.
QString typedTimeRefusal(const QString &text);

// A typed card number, rounded as every number cell is; empty text is no card (0). A number
// the card field cannot hold gives nothing.
std::optional<int32_t> typedCardNumber(const QString &text);
// The message that refuses a typed card number.
QString typedCardRefusal(const QString &text);
