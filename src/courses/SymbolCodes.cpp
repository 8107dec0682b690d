/*
 * Translates a symbol code by exact look-up in a fixed table, after taking a compass direction out
 * of it and before appending that direction again. The letters in table keys such as "8.7L" and
 * "9.1a" are not direction letters, so they survive the stripping.
 */
#include "courses/SymbolCodes.h"

#include <array>
#include <utility>

namespace {

using Pair = std::pair<const char *, const char *>;

// First match wins, so the order is that of the old list.
constexpr std::array<Pair, 76> OldToNew = {{
    {"1.1", "1.4"},
    {"1.2", "1.5"},
    {"1.3", "1.6"},
    {"1.4", "1.1"},
    {"1.5", "1.2"},
    {"1.6", "7.1"},
    {"1.7", "1.3"},
    {"1.8", "1.7"},
    {"1.9", "1.8"},
    {"1.10", "1.9"},
    {"1.11", "1.10"},
    {"1.12", "1.11"},
    {"1.13", "1.12"},
    {"1.14", "1.13"},
    {"1.15", "1.14"},
    {"2.2", "2.8"},
    {"2.6", "2.7"},
    {"2.7", "2.6"},
    {"2.8", "2.9"},
    {"3.5", "7.2"},
    {"3.6", "3.7"},
    {"3.11", "3.6"},
    {"3.12", "3.5"},
    {"4.6", "7.3"},
    {"4.9", "4.6"},
    {"4.10", "7.4"},
    {"5.4", "5.8"},
    {"5.5", "5.9"},
    {"5.6", "5.4"},
    {"5.7", "5.11"},
    {"5.8", "5.13"},
    {"5.9", "5.15"},
    {"5.10", "5.5"},
    {"5.11", "5.6"},
    {"6.1", "5.16"},
    {"6.2", "5.18"},
    {"6.3", "2.2"},
    {"6.4", "4.9"},
    {"6.5", "7.5"},
    {"6.6", "4.10"},
    {"6.7", "5.17"},
    {"6.8", "5.19"},
    {"6.9", "1.16"},
    {"6.10", "1.15"},
    {"6.11", "6.1"},
    {"6.12", "6.2"},
    {"7.1", "10.2"},
    {"7.2", "10.1"},
    {"7.5", "8.2"},
    {"7.6", "8.3"},
    {"7.7", "8.4"},
    {"7.8", "8.5"},
    {"7.9", "8.6"},
    {"7.10", "8.7"},
    {"7.11", "8.8"},
    {"7.12", "8.9"},
    {"7.13", "8.10"},
    {"7.14", "8.11"},
    {"8.1", "11.1"},
    {"8.2", "11.2"},
    {"8.3", "11.4"},
    {"8.4", "11.5"},
    {"8.5", "11.6"},
    {"8.6", "11.3"},
    {"8.7L", "11.10"},
    {"8.7U", "11.9"},
    {"8.8", "11.11"},
    {"8.9", "11.14"},
    {"8.10", "11.8"},
    {"8.11", "11.15"},
    {"8.12", "11.7"},
    {"9.1", "12.2"},
    {"9.2", "12.3"},
    {"9.3", "12.4"},
    {"9.4", "12.1"},
    {"9.1a", "12.5"},
}};

// The two-letter parts have to come before the single letters. Were "N" tried first, "8.4NE" would
// leave "8.4E", which is not in the table, instead of giving "11.5NE".
constexpr std::array<const char *, 8> Directions = {"NE", "NW", "SE", "SW", "N", "E", "W", "S"};

} // namespace

QString ConvertOldSymbolCode(const QString &code)
{
    QString rest = code;
    QString suffix;
    for (const char *direction : Directions) {
        const QString part = QLatin1String(direction);
        if (rest.contains(part)) {
            rest.remove(part);
            suffix = part;
            break;
        }
    }
    // The search has to stop at the first hit, since many results are old codes too: "1.1" becomes
    // "1.4", and going on would turn that back into "1.1". For the same reason a code must not be
    // converted twice.
    for (const Pair &pair : OldToNew) {
        if (rest == QLatin1String(pair.first)) {
            rest = QLatin1String(pair.second);
            break;
        }
    }
    QString result = rest + suffix;
    // Old "8.9" leaves the table as "11.14" and is returned as "11.13".
    if (result == QLatin1String("11.14")) result = QStringLiteral("11.13");
    return result;
}
