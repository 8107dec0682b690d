#pragma once
// A stand-in for the list pick window: records what it is asked to show and answers from a
// script. Installed for the lifetime of the object.

#include "common/Pickers.h"

class ScriptedListPicker : public TListPickerUi
{
public:
    ScriptedListPicker() { SetListPickerUi(this); }
    ~ScriptedListPicker() override { SetListPickerUi(nullptr); }
    ScriptedListPicker(const ScriptedListPicker &) = delete;
    ScriptedListPicker &operator=(const ScriptedListPicker &) = delete;

    int pick = -1; // the answer
    QString caption;
    QStringList lines;
    int selected = -2;

    int PickListLine(const QString &c, const QStringList &l, int s) override
    {
        caption = c;
        lines = l;
        selected = s;
        return pick;
    }
};
