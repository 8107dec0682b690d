#pragma once
// The record picker: a list of the event's controls, courses, classes or clubs from which the
// user picks one. The list window is installed by the ui; headless code calls PickRecord and
// reads the selection variables afterwards. Without a window every pick is a cancel.

#include "data/Def_Zav.h"

#include <QtCore/QString>
#include <cstdint>

// What the last pick of each kind chose. Positions count the listed records in key order.
extern int32_t SelControlId; // 0 after a cancel
extern int32_t SelCourseIndex; // both 0 after a cancel
extern int32_t SelCourseId;
extern int32_t SelClassIndex; // 0 after a cancel, the id stays
extern int32_t SelClassId;
extern int32_t SelClubIndex; // 0 after a cancel, the id stays
extern int32_t SelClubId;
// The group number entered last; -1 after a cancelled question.
extern int32_t SelGroup;
// What the sheet, card and map printouts were last asked for: the team or competitor number in
// the class (-1 for a course), the leg, the map part (0 all parts) and the variant.
extern int32_t SelOrderInClass;
extern int32_t SelLeg;
extern int32_t SelPart;
extern int32_t SelVariant;

// The window behind PickRecord: shows the records of the kind under the caption and answers
// true with the picked record's position and id.
class TRecordPickerUi
{
public:
    virtual ~TRecordPickerUi() = default;
    virtual bool PickRecord(
        const QString &caption, TRecordKind kind, int32_t &position, int32_t &id)
        = 0;
};
// Not owned; nullptr removes it.
void SetRecordPickerUi(TRecordPickerUi *ui);

// Kinds 2, 3, 4 and 11. True when a record was picked; it is then in its kind's buffer too.
bool PickRecord(const QString &caption, TRecordKind kind);

// The selection variables as at program start.
void ResetPickerSelection();
