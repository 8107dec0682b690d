/*
 * Supplies the choices for editing a control's description and stores what was chosen. The first
 * half builds sorted symbol lists and route texts and finds a control's row; the second half holds
 * the setters. Each setter checks its arguments, loads the control into the shared ControlBuf,
 * changes the fields concerned and calls PropagateControl. A refusal returns false before any
 * field is touched, but ControlBuf holds the edited control after a success.
 */
#include "courses/DescriptionEditor.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "courses/ControlRows.h"
#include "courses/SymbolFiles.h"
#include "courses/TypedNumber.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"

#include <algorithm>
#include <utility>

namespace {

// Limit in characters for a stored description string, and for a sort key before its leading space
// is added.
constexpr int DescriptionLength = 7;

// The live control with that id in ControlBuf.
bool readControl(int32_t id)
{
    return id > 0 && ReadRecordById(rkControl, id);
}

} // namespace

// Column 6 leads to the F value, which is stored through SetControlFValue. The 0 for other columns
// is a string number that SetControlDescription refuses.
int DescriptionStringOfColumn(int column)
{
    switch (column) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return FValueString;
    case 7:
        return 7;
    case 8:
        return 8;
    default:
        return 0;
    }
}

// Makes codes sort by number when compared as text: "1.5" becomes " 1.05", "1.12" becomes " 1.12"
// and "10.5" becomes "10.05". Compared as they stand, "1.12" would come before "1.5" and "10.5"
// before "2.1". A code without a point is just cut to length.
QString SymbolSortKey(const QString &code)
{
    QString key = code;
    const int point = key.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const int digit = point + 1;
        // True for one digit that ends the code or is followed by something other than a digit, so
        // "3.4a" is padded to "3.04a" while "3.14" stays.
        const bool single = digit < key.size() && key.at(digit).isDigit()
            && (digit + 1 == key.size() || !key.at(digit + 1).isDigit());
        if (single) key.insert(digit, QLatin1Char('0'));
    }
    key = key.left(DescriptionLength);
    // The space stands in for a missing tens digit. It sorts before the digits, and it is added
    // after the cut, so such a key can be 8 characters long.
    if (point == 1) key.prepend(QLatin1Char(' '));
    return key;
}

TSymbolLists BuildSymbolLists()
{
    // Each list is sorted by its keys but keeps the codes themselves: turning a key back into a
    // code would lose what the cut to 7 characters took from a long code.
    std::array<QList<std::pair<QString, QString>>, 10> keyed;
    for (int number = 1; number <= SymbolRecordCount(); ++number) {
        const QString code = SymbolCodeAt(number).trimmed();
        const int column = SymbolColumnAt(number);
        if (code.isEmpty() || column < 1 || column > 8) continue;
        auto &list = keyed[size_t(column)];
        // Compares the codes and not the keys, because different codes can share a key: "1.5" and
        // "1.05" both give " 1.05", and both stay in the list.
        const bool listed = std::any_of(list.cbegin(), list.cend(),
            [&code](const auto &entry) { return entry.second == code; });
        if (!listed) list.append({SymbolSortKey(code), code});
    }
    TSymbolLists lists;
    for (int n = 1; n <= 8; ++n) {
        auto &list = keyed[size_t(n)];
        // Codes with equal keys stay in the order of the symbol records.
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        for (const auto &entry : std::as_const(list))
            lists[size_t(n)].append(entry.second);
    }
    // Column 3 also offers the codes of column 2, as a second sorted block after its own. This has
    // to wait until both lists are filled.
    lists[3].append(lists[2]);
    return lists;
}

QString RouteTypeText(int type)
{
    switch (type) {
    case 0:
        return LangText("Není značený úsek", "No route");
    case 1:
        return LangText("Značený úsek do cíle", "Last control with tapes all the way");
    case 2:
        return LangText("Trychtýřové značení do cíle", "Last control with funnel tapes");
    case 3:
        return LangText("Do cíle neznačeno", "Last control without tape route");
    case 4:
        return LangText("Značený úsek od kontroly", "Control with taped route");
    case 5:
        return LangText("Značený úsek k výměně map", "Control with tape route to map exchange");
    case 6:
        return LangText("Značený úsek mezi kontrolami", "Marked route between controls");
    case 7:
        return LangText("Povinný průchod", "Mandatory crossing point");
    case 8:
        return LangText(
            "Povinný úsek přes zakázaný prostor", "Mandatory passage through out of bounds area");
    default:
        return QString();
    }
}

// The index in the list is the route type itself, so a chosen index can go straight to
// SetControlRouteType.
QStringList RouteTypeTexts()
{
    QStringList texts;
    for (int type = 0; type <= MaxRouteType; ++type)
        texts.append(RouteTypeText(type));
    return texts;
}

// Gives the 1-based row of the first control with that number, or 0 when there is none. It fills a
// row list of its own and leaves ControlBuf on the last row read.
int ControlPositionInStage(int number)
{
    TControlRows points;
    points.Fill();
    GaugeStart(QString(), points.Count());
    int position = 0;
    for (int row = 1; row <= points.Count() && position == 0; ++row) {
        GaugeStep(row);
        if (points.ReadRow(row) && ControlBuf.Number == number) position = row;
    }
    GaugeStop();
    return position;
}

// An empty code clears the string; a code longer than 7 characters loses its end.
bool SetControlDescription(int32_t id, int string, const QString &code)
{
    if (string < 1 || string > 8 || !readControl(id)) return false;
    ControlBuf.Descriptions[string] = code.left(DescriptionLength);
    PropagateControl();
    return true;
}

bool SetControlFValue(int32_t id, int string, const QString &value, int shownType)
{
    if ((string != FValueString && string != FSecondString) || !readControl(id)) return false;
    ControlBuf.Descriptions[string] = value.left(DescriptionLength);
    // A control with no stored type gets the one the editor was showing, so the value is not kept
    // without a type to read it by. A type already stored wins, and a shownType out of range, such
    // as -1, stores none.
    if (ControlBuf.Descriptions[FTypeString].isEmpty() && shownType >= 0
        && shownType <= FTypeSymbol)
        ControlBuf.Descriptions[FTypeString] = QString::number(shownType);
    PropagateControl();
    return true;
}

bool SetControlFType(int32_t id, int type)
{
    if (type < 0 || type > FTypeSymbol || !readControl(id)) return false;
    ControlBuf.Descriptions[FTypeString] = QString::number(type);
    // Both values were entered for the previous type, so they are dropped, even when the same type
    // is chosen again.
    ControlBuf.Descriptions[FValueString].clear();
    ControlBuf.Descriptions[FSecondString].clear();
    PropagateControl();
    return true;
}

bool SetControlRouteType(int32_t id, int type)
{
    if (type < 0 || type > MaxRouteType || !readControl(id)) return false;
    // The range test above ensures that the number fits the byte. The route length is left as it
    // was.
    ControlBuf.RouteType = uint8_t(type);
    PropagateControl();
    return true;
}

// Spaces are dropped first, so "1 200" is read as 1200, and an empty or blank text stores 0. The
// text is converted before the control is loaded, so one that is no number leaves ControlBuf
// alone.
bool SetControlRouteLength(int32_t id, const QString &text)
{
    QString typed = text;
    typed.remove(QLatin1Char(' '));
    int16_t length = 0;
    if (!typed.isEmpty() && !ReadTypedWhole(typed, length)) return false;
    if (!readControl(id)) return false;
    ControlBuf.RouteLength = length;
    PropagateControl();
    return true;
}
