#pragma once
// A stand-in for the record pick window: records the captions it is shown with and picks the
// record of the scripted id, or cancels while that is 0. Installed for the lifetime of the object.

#include "data/Pickers.h"

#include <QtCore/QStringList>

class ScriptedRecordPicker : public TRecordPickerUi
{
public:
    ScriptedRecordPicker() { SetRecordPickerUi(this); }
    ~ScriptedRecordPicker() override { SetRecordPickerUi(nullptr); }
    ScriptedRecordPicker(const ScriptedRecordPicker &) = delete;
    ScriptedRecordPicker &operator=(const ScriptedRecordPicker &) = delete;

    int32_t pick = 0;
    QStringList captions;

    bool PickRecord(const QString &caption, TRecordKind, int32_t &position, int32_t &id) override
    {
        captions.append(caption);
        position = 1;
        id = pick;
        return pick > 0;
    }
};
