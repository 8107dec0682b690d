#pragma once
// The list pick: the user chooses one line of a list of texts. The window is installed by the
// ui; headless code calls these functions. Without a window every pick is a cancel.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TListPickerUi
{
public:
    virtual ~TListPickerUi() = default;
    // Shows the lines under the caption with `selected` preselected; the index of the line
    // confirmed, -1 when the window was closed otherwise or no line was selected.
    virtual int PickListLine(const QString &caption, const QStringList &lines, int selected) = 0;
};
// Not owned; nullptr removes it.
void SetListPickerUi(TListPickerUi *ui);

// The index chosen and its line in `text`; -1 (and `text` untouched) when nothing was chosen.
int SelectFromList(const QString &caption, const QStringList &lines, int selected, QString &text);
// The first line preselected; the chosen line, empty when nothing was chosen.
QString SelectTextFromList(const QString &caption, const QStringList &lines);
int SelectIndexFromList(const QString &caption, const QStringList &lines, int selected);

// The pick of classes or clubs for a list: the user builds a list of class names (kind 1) or
// club short names (kind 2) from a tree of the event's classes by group or clubs by country.
class TSelectReportsUi
{
public:
    virtual ~TSelectReportsUi() = default;
    // True on OK, with the chosen items in `list`; false leaves `list` as it was.
    virtual bool SelectReports(QStringList &list, int kind, const QString &caption) = 0;
};
// Not owned; nullptr removes it.
void SetSelectReportsUi(TSelectReportsUi *ui);
// The pick under `caption`; without a window it is a cancel.
bool RunSelectReportsDialog(QStringList &list, int kind, const QString &caption);
// The pick captioned "Select classes" (kind 1) or "Select clubs" (kind 2).
bool SelectClassesOrClubs(QStringList &list, int kind);
