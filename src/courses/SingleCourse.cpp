/*
 * Edits a working copy of one course, FWork, whose Code entries run from the start at index 0
 * through the controls to the finish at LastPosition + 1. Load has to succeed first; it fills the
 * copy and the sorted lists of the stage's points. The edit methods change the copy through the
 * course functions and then call show, which puts it into the shared CourseBuf and runs the
 * display hooks. Save writes the copy to the stored record, while Discard refills the buffer from
 * storage.
 */
#include "courses/SingleCourse.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/Def_Zav.h"
#include "data/Index.h"

#include <algorithm>

namespace {

// Index of the finish, in Code and in CourseItems alike: with LastPosition 3 the start is 0, the
// controls are 1 to 3 and the finish is 4.
int lastItem(const TCourseRecord &course)
{
    return course.LastPosition + 1;
}

void warn(const QString &text)
{
    MyMessageDlg(QString(), text, mtWarning, mbOK, 0);
}

void refuseCode()
{
    MyMessageDlg(QString(),
        LangText("Zadaný kód neodpovídá kontrole ani výměně map",
            "Entered code does not match neither control point nor map exchange"),
        mtError, mbOK, 0);
}

bool isSourceKind(int kind)
{
    return kind == pkControl || kind == pkAuxiliary || kind == pkMapExchange;
}

} // namespace

TSingleCourseEdit::TSingleCourseEdit(TCourseDisplayHooks hooks) : FHooks(std::move(hooks)) { }

// A failed read returns before any member is touched, so a course loaded earlier stays in place.
bool TSingleCourseEdit::Load(int32_t courseId)
{
    if (!ReadRecordById(rkCourse, courseId)) return false;
    FCourseId = courseId;
    FWork = CourseBuf;
    listPoints();
    return true;
}

void TSingleCourseEdit::listPoints()
{
    FSource.clear();
    FStarts.clear();
    FFinishes.clear();
    // The active index is shared with other users of the control records, so it is remembered here
    // and put back after the walk.
    const int active = GetActiveIndex(rkControl);
    SetActiveIndex(rkControl, 1);
    for (int32_t id = FirstRecord(rkControl); id > 0 && !RecordsEof(rkControl);
         id = NextRecord(rkControl)) {
        ReadCurrentRecord(rkControl);
        if (IsRecordDeleted(rkControl) || ControlBuf.Stage != CurrentStage) continue;
        const int number = ControlBuf.Number;
        if (isSourceKind(ControlBuf.Kind))
            FSource.push_back(number);
        else if (ControlBuf.Kind == pkStart)
            FStarts.push_back(number);
        else if (ControlBuf.Kind == pkFinish)
            FFinishes.push_back(number - 20);
    }
    SetActiveIndex(rkControl, active);
    // The walk is in number order already; without index files it is in storage order.
    std::sort(FSource.begin(), FSource.end());
    std::sort(FStarts.begin(), FStarts.end());
    std::sort(FFinishes.begin(), FFinishes.end());
}

QString TSingleCourseEdit::CodeText(int code)
{
    return PadLeft(QString::number(code), 3);
}

QString TSingleCourseEdit::StartItem() const
{
    return LangText("_S_Start", "S") + QLatin1Char(':') + QString::number(FWork.Code[0][1]);
}

QString TSingleCourseEdit::FinishItem() const
{
    return LangText("_F_Finish", "F") + QLatin1Char(':')
        + QString::number(FWork.Code[size_t(lastItem(FWork))][1] - 20);
}

QStringList TSingleCourseEdit::CourseItems() const
{
    QStringList items {StartItem()};
    for (int pos = 1; pos <= FWork.LastPosition; ++pos)
        items.append(CodeText(FWork.Code[size_t(pos)][1]));
    items.append(FinishItem());
    return items;
}

int TSingleCourseEdit::Include(int code, int item)
{
    // A negative item counts as the start. With LastPosition 3, item 3 gives position 4, just
    // before the finish, while item 4 gives 5 and is turned down.
    const int pos = std::max(item, 0) + 1;
    if (pos > lastItem(FWork)) return -1;
    if (!ConfirmDuplicateCode(FWork, code, pos, 1, false)) return -1;
    if (!InsertCourseControl(FWork, code, pos - 1, false, 1)) return -1;
    show();
    return pos;
}

bool TSingleCourseEdit::Exclude(int item)
{
    if (item <= 0) {
        warn(LangText("Start je možno změnit jen pomocí kombo boxu",
            "Start can be changed in combo box only"));
        return false;
    }
    if (item >= lastItem(FWork)) {
        warn(LangText("Cíl je možno změnit jen pomocí kombo boxu",
            "Finish can be changed in combo box only"));
        return false;
    }
    if (!RemoveCourseControl(FWork, FWork.Code[size_t(item)][1], item, FWork.Branches, 1))
        return false;
    show();
    return true;
}

// The result can be -1 with `added` true: the new point stays even when Include then turns the
// code down, so a caller has to refresh its source list by `added`, not by the result.
int TSingleCourseEdit::IncludeTyped(int code, int item, bool &added)
{
    added = false;
    if (code <= 0 || !CheckControlCode(code, true)) return -1;
    if (!SeekControl(CurrentStage, code)) {
        const TPointKind kind = PointKindOfNumber(code);
        if (!isSourceKind(kind)) {
            refuseCode();
            return -1;
        }
        if (MyMessageDlg(QString(),
                LangText("Tento object neexistuje, přidat?", "This object does not exist, add it?"),
                mtConfirmation, mbYesNo, 0)
            != mrYes)
            return -1;
        // The place is derived from the number so that new points do not pile up on one spot: code
        // 47 gets the coordinates 120 and 60.
        if (!AddControl(code, kind, QString(), (code % 10) * 10 + 50, (code / 10) * 10 + 20))
            return -1;
        // upper_bound relies on the ascending order left by listPoints, and inserting there keeps
        // it.
        FSource.insert(std::upper_bound(FSource.begin(), FSource.end(), code), code);
        added = true;
    } else if (std::find(FSource.begin(), FSource.end(), code) == FSource.end()) {
        // A start, a finish or a point of another kind has no place among the controls: put
        // nothing in rather than whatever control happens to be selected in the list.
        refuseCode();
        return -1;
    }
    return Include(code, item);
}

void TSingleCourseEdit::SetStart(int number)
{
    FWork.Code[0][1] = uint16_t(number);
    RecalcCourse(FWork, true, true);
    show();
}

void TSingleCourseEdit::SetFinish(int number)
{
    // Finish codes are stored 20 above the number shown: 1 is stored as 21, and FinishItem takes
    // the 20 off again.
    FWork.Code[size_t(lastItem(FWork))][1] = uint16_t(number + 20);
    RecalcCourse(FWork, true, true);
    show();
}

bool TSingleCourseEdit::Save()
{
    if (!GetRecordById(rkCourse, FCourseId)) return false;
    // The buffer is filled after the look-up and right before the write, because WriteRecord is
    // told only the record kind and CourseBuf is what carries the data.
    CourseBuf = FWork;
    WriteRecord(rkCourse);
    return true;
}

// Only the shared buffer is restored; FWork keeps its edits until Load is called again.
void TSingleCourseEdit::Discard()
{
    ReadRecordById(rkCourse, FCourseId);
    if (FHooks.ShowCourseInfo) FHooks.ShowCourseInfo();
}

void TSingleCourseEdit::show()
{
    CourseBuf = FWork;
    if (FHooks.ShowCourseInfo) FHooks.ShowCourseInfo();
    // The hook just called works on the same shared buffer and may have changed it, so the copy is
    // put in again before the map draws from it.
    CourseBuf = FWork;
    if (FHooks.ShowWorkCourse) FHooks.ShowWorkCourse(true);
}
