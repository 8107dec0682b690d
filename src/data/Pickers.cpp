/*
 * Keeps the shared selection variables and fills them from windows that are installed at run time
 * through plain pointers. PickRecord asks the installed window, loads the chosen record into its
 * kind's buffer and then sets that kind's variables, so callers read globals and buffers instead
 * of a returned record. RecordPickerLines supplies the texts by walking the records in key order.
 * The runner pick works the same way but delivers its lines into AnalysisRunnerList.
 */
#include "data/Pickers.h"

#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/RunnerList.h"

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
TRunnerPickerUi *runnerPickerUi = nullptr;

// The line of the record in the kind's buffer; false when the picker does not list it.
bool pickerLineOf(TRecordKind kind, QString &text)
{
    switch (kind) {
    case rkControl:
        if (ControlBuf.Stage != CurrentStage) return false;
        text = QString::number(ControlBuf.Number);
        return true;
    case rkCourse:
        if (CourseBuf.Stage != CurrentStage) return false;
        text = CourseBuf.Name;
        return true;
    case rkClass:
        if (!IsWordBitSet(ClassBuf.StageSet, CurrentStage)) return false;
        text = ClassBuf.Name;
        return true;
    case rkClub:
        text = ClubBuf.Name.isEmpty() ? ClubBuf.ShortName : ClubBuf.Name;
        return true;
    default:
        return false;
    }
}

} // namespace

QList<TPickerLine> RecordPickerLines(TRecordKind kind)
{
    QList<TPickerLine> lines;
    // Another kind returns before its records are walked.
    if (kind != rkControl && kind != rkCourse && kind != rkClass && kind != rkClub) return lines;
    for (int32_t id = FirstRecord(kind); id > 0 && !RecordsEof(kind); id = NextRecord(kind)) {
        // The filter, the text and the id below all come from the kind's buffer, so the record
        // must be read first.
        ReadCurrentRecord(kind);
        QString text;
        if (IsRecordDeleted(kind) || !pickerLineOf(kind, text)) continue;
        lines.append({text, GetBufferId(kind)});
    }
    return lines;
}

void SetRunnerPickerUi(TRunnerPickerUi *ui)
{
    runnerPickerUi = ui;
}

bool RunSelectRunnersDialog(const QString &className, bool classChoice, bool several)
{
    // The window fills this local list, so whatever it put there before a cancel is dropped.
    QStringList chosen;
    if (runnerPickerUi == nullptr
        || !runnerPickerUi->SelectRunners(className, classChoice, several, chosen))
        return false;
    AnalysisRunnerList = chosen;
    return true;
}

void SetRecordPickerUi(TRecordPickerUi *ui)
{
    pickerUi = ui;
}

bool PickRecord(const QString &caption, TRecordKind kind)
{
    int32_t position = 0;
    int32_t id = 0;
    // The tests run in this order: the record is read only for a pick with a positive id, and a
    // failed read counts as a cancel.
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
        // After class 7 was picked at position 3, a cancel leaves index 0 beside id 7, so the id
        // alone does not tell whether the last pick succeeded.
        if (picked) SelClassId = id;
        break;
    case rkClub:
        SelClubIndex = position;
        if (picked) SelClubId = id;
        break;
    default:
        // Another kind changes no selection variable and answers false, even when the window
        // delivered a record.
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
