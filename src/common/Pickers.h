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
