/*
 * Converts one print list entry between its text and its fields. Parse tries the fixed words and
 * the prefixes first, then looks for '@', and reads whatever is left as a class entry. Format
 * writes the form that belongs to Kind.
 */
#include "courses/PrintListItem.h"

#include "common/SubUtil.h"

#include <QtCore/QStringList>

namespace {

const QLatin1String groupPrefix("Group ");
const QLatin1String controlPrefix("Control ");
const QLatin1String allControls("All-controls");
const QLatin1String optimClasses("Optim-Classes");

} // namespace

PrintListItem PrintListItem::Parse(const QString &text)
{
    PrintListItem item;
    if (text == allControls) {
        item.Kind = AllControls;
    } else if (text == optimClasses) {
        item.Kind = OptimClasses;
    } else if (text.startsWith(groupPrefix)) {
        item.Kind = Group;
        item.Number = text.mid(groupPrefix.size()).trimmed().toInt();
    } else if (text.startsWith(controlPrefix)) {
        // Text after the prefix that is no number gives 0, since toInt returns 0 on failure.
        item.Kind = Control;
        item.Number = text.mid(controlPrefix.size()).trimmed().toInt();
    } else if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        item.Kind = Course;
        item.Name = TrimRightSpaces(text.left(at));
        item.Relay = text.mid(at + 1).startsWith(QLatin1Char('&'));
    } else {
        // The part is recognised by its slash and taken off the end first, so that team and leg
        // can be read by position. "H21\3\2\/1" gives team 3, leg 2, part 1; "H21\/2" gives part 2
        // with team and leg 0.
        QStringList elements = text.split(QLatin1Char('\\'));
        item.Name = TrimRightSpaces(elements.takeFirst());
        if (!elements.isEmpty() && elements.last().startsWith(QLatin1Char('/')))
            item.Part = elements.takeLast().mid(1).trimmed().toInt();
        if (!elements.isEmpty()) item.Team = elements.takeFirst().trimmed().toInt();
        if (!elements.isEmpty()) item.Leg = elements.takeFirst().trimmed().toInt();
    }
    return item;
}

QString PrintListItem::Format() const
{
    switch (Kind) {
    case AllControls:
        return allControls;
    case OptimClasses:
        return optimClasses;
    case Group:
        return groupPrefix + QString::number(Number);
    case Control:
        return controlPrefix + QString::number(Number);
    case Course:
        return TrimRightSpaces(Name) + QLatin1Char('@') + (Relay ? QStringLiteral("&") : QString());
    case Class:
        break;
    }
    QString text = TrimRightSpaces(Name);
    if (Team > 0) {
        text += QLatin1Char('\\') + QString::number(Team);
        // A leg needs a team before it, because Parse takes the first number as the team.
        if (Leg > 0) text += QLatin1Char('\\') + QString::number(Leg);
    }
    if (Part > 0) text += QStringLiteral("\\/") + QString::number(Part);
    return text;
}
