/*
 * Hands list picks and class or club picks to two separately installed windows. The two
 * single-line helpers go through SelectFromList, which checks the window's answer before using it,
 * while SelectClassesOrClubs only builds a caption for RunSelectReportsDialog.
 */
#include "common/Pickers.h"

#include "common/SubLan.h"

namespace {
TListPickerUi *listPickerUi = nullptr;
}

void SetListPickerUi(TListPickerUi *ui)
{
    listPickerUi = ui;
}

int SelectFromList(const QString &caption, const QStringList &lines, int selected, QString &text)
{
    if (listPickerUi == nullptr) return -1;
    const int index = listPickerUi->PickListLine(caption, lines, selected);
    // Keeps lines.at in range: with 3 lines, an index of -1 or 3 counts as a cancel.
    if (index < 0 || index >= lines.size()) return -1;
    text = lines.at(index);
    return index;
}

QString SelectTextFromList(const QString &caption, const QStringList &lines)
{
    QString text;
    SelectFromList(caption, lines, 0, text);
    return text;
}

int SelectIndexFromList(const QString &caption, const QStringList &lines, int selected)
{
    QString text;
    return SelectFromList(caption, lines, selected, text);
}

namespace {
TSelectReportsUi *selectReportsUi = nullptr;
}

void SetSelectReportsUi(TSelectReportsUi *ui)
{
    selectReportsUi = ui;
}

bool RunSelectReportsDialog(QStringList &list, int kind, const QString &caption)
{
    if (selectReportsUi == nullptr) return false;
    return selectReportsUi->SelectReports(list, kind, caption);
}

bool SelectClassesOrClubs(QStringList &list, int kind)
{
    // Only the caption treats every kind other than 2 as classes; the window receives kind
    // unchanged.
    const QString what = kind == 2 ? LangText("oddíly", "clubs") : LangText("kategorie", "classes");
    return RunSelectReportsDialog(
        list, kind, LangText("Vyber", "Select") + QLatin1Char(' ') + what);
}
