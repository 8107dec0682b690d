#include "data/Pickers.h"

int32_t SelControlId = 0;
int32_t SelCourseIndex = 1;
int32_t SelCourseId = 0;
int32_t SelClassIndex = 1;
int32_t SelClassId = 0;
int32_t SelClubIndex = 0;
int32_t SelClubId = 0;
int32_t SelGroup = 0;
int32_t SelOrderInClass = 1;
int32_t SelLeg = 1;
int32_t SelPart = 0;
int32_t SelVariant = 0;

namespace {
TRecordPickerUi *pickerUi = nullptr;
}

void SetRecordPickerUi(TRecordPickerUi *ui)
{
    pickerUi = ui;
}

bool PickRecord(const QString &caption, TRecordKind kind)
{
    int32_t position = 0;
    int32_t id = 0;
    const bool picked = pickerUi != nullptr && pickerUi->PickRecord(caption, kind, position, id)
        && id > 0 && ReadRecordById(kind, id);
    if (!picked) position = 0;
    switch (kind) {
    case rkControl:
        SelControlId = picked ? id : 0;
        break;
    case rkCourse:
        SelCourseIndex = position;
        SelCourseId = picked ? id : 0;
        break;
    case rkClass:
        SelClassIndex = position;
        if (picked) SelClassId = id;
        break;
    case rkClub:
        SelClubIndex = position;
        if (picked) SelClubId = id;
        break;
    default:
        return false;
    }
    return picked;
}

void ResetPickerSelection()
{
    SelControlId = 0;
    SelCourseIndex = 1;
    SelCourseId = 0;
    SelClassIndex = 1;
    SelClassId = 0;
    SelClubIndex = 0;
    SelClubId = 0;
    SelGroup = 0;
    SelOrderInClass = 1;
    SelLeg = 1;
    SelPart = 0;
    SelVariant = 0;
}
