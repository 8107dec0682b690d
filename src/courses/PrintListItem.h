#pragma once
// One entry of a print list, as the print selection builds it and the description sheets, the
// map print loop and the control cards read it. The text forms:
//   "<course>@"  or "<course>@&" (a course of several legs, all its legs)
//   "<class>[\<team>[\<leg>]][\/<part>]"
//   "Group <n>", "Control <n>", "All-controls", "Optim-Classes"
// Names are kept without trailing spaces; numbers are plain decimal.

#include <QtCore/QString>

struct PrintListItem
{
    enum TKind { Course, Class, Group, Control, AllControls, OptimClasses };

    TKind Kind = Class;
    // The course or class name.
    QString Name;
    // A course entry for all legs of a relay course.
    bool Relay = false;
    // 0 where the entry has none.
    int Team = 0;
    int Leg = 0;
    int Part = 0;
    // The group or control number.
    int Number = 0;

    static PrintListItem Parse(const QString &text);
    QString Format() const;
};
