#pragma once
// The rules of the description editor: the symbol lists it offers per description column, and
// the edits of a control's description strings, column F values and finish route. Every edit
// reads the control by its record id, so it never lands on another point, and is written at
// once and carried to the control's copies in the other stages of its stage set; there is no
// cancel.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>

// Description strings of a control record: 1 C, 2 D, 3 E, 4 F value, 5 F second value,
// 6 F separator kind, 7 G, 8 H.
inline constexpr int FValueString = 4;
inline constexpr int FSecondString = 5;
inline constexpr int FTypeString = 6;
// The symbol list that stays empty: what column F offers for its value types 0 to 3.
inline constexpr int EmptySymbolList = 9;
// F separator kinds (the F panel's types): 4 is a symbol.
inline constexpr int FTypeSymbol = 4;
inline constexpr int MaxRouteType = 8;

// The description string a sheet column C..H (3..8) edits; 0 for any other column.
int DescriptionStringOfColumn(int column);

// The sort key of a symbol code: a single digit after the point becomes two (".0" before it,
// so 8.7L sorts as 8.07L), cut to 7 characters; a code whose point is its second character gets
// a space in front, so groups 1 to 9 sort before 10 to 14.
QString SymbolSortKey(const QString &code);

// Lists 1..9 (index = description string; index 0 unused): the codes of the symbol file in
// sort-key order, each in the list of its column byte; records with an empty code or a column
// byte outside 1..8 are left out, a code is listed once. Column E (list 3) offers every code of
// column D (list 2) after its own; list 9 stays empty.
using TSymbolLists = std::array<QStringList, 10>;
TSymbolLists BuildSymbolLists();

// The texts of the finish-route types 0..8 in the current language; empty outside.
QString RouteTypeText(int type);
QStringList RouteTypeTexts();

// The 1-based position of point `number` among the points of the current stage in number
// order (the rows of the editor); 0 when the stage has no such point.
int ControlPositionInStage(int number);

// Edits of the control with record id `id`. False when nothing was written: no such live
// control, a string outside 1..8, a type out of range or a length that is no number.
// The code or value is cut to 7 characters.
bool SetControlDescription(int32_t id, int string, const QString &code);
// An F value (string 4 or 5). A control whose separator kind is still empty takes `shownType`
// (what the window shows), so the sheet draws the value as it was typed.
bool SetControlFValue(int32_t id, int string, const QString &value, int shownType);
// The F separator kind 0..4: string 6 becomes its number, both F values are emptied.
bool SetControlFType(int32_t id, int type);
bool SetControlRouteType(int32_t id, int type);
// The length as typed: spaces removed, rounded to whole metres; an empty text is 0.
bool SetControlRouteLength(int32_t id, const QString &text);
