/*
 * Backs a grid of the current stage's courses, with grid row n standing for the n-th record id
 * collected by Fill. Reading and editing turn the row into its id, load that record into the
 * shared CourseBuf and, for an edit, write it back. Whatever a caller had in CourseBuf is
 * therefore lost after showing a cell. Renaming takes its own path, because it must check for
 * duplicates and renew the indexes. Deleting takes two calls: CanDeleteRow searches the classes
 * for a use of the course, and DeleteRow then removes it without asking again.
 */
#include "courses/CourseRows.h"

#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "courses/TypedNumber.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"

#include <algorithm>
#include <limits>

namespace {

// StageSet keeps stage 1 in bit 0, so stage 3 tests 1 << 2, the value 4. The validity test must
// come first, since stage 0 would shift by a negative count.
bool runsInStage(const TClassRecord &cls, int stage)
{
    return IsValidStage(stage) && (cls.StageSet & (1u << (stage - 1))) != 0;
}

} // namespace

void TCourseRows::Fill()
{
    FIds.clear();
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse)) {
        // The position is put back after the look at the record, so that NextRecord goes on from
        // the walk's own place.
        const int32_t saved = CurrentRecordPos(rkCourse);
        if (ReadRecordById(rkCourse, id) && CourseBuf.Stage == CurrentStage) FIds.append(id);
        GotoRecord(rkCourse, saved);
    }
}

int32_t TCourseRows::Id(int row) const
{
    // Row 0 is the caption row and gives 0, like a row past the end.
    return row >= 1 && row <= FIds.size() ? FIds[row - 1] : 0;
}

bool TCourseRows::ReadRow(int row)
{
    const int32_t id = Id(row);
    if (id > 0 && GetRecordById(rkCourse, id)) return true;
    // Without this the buffer would still hold the course read before, and CellText would show its
    // values in a row that has none.
    InitCourseBuffer();
    return false;
}

QString TCourseRows::Caption(int col)
{
    switch (col) {
    case ColName:
        return LangText("Název", "Name");
    case ColLength:
        return LangText("Délka", "Length");
    case ColClimb:
        return LangText("Stoupání", "Climb");
    case ColControls:
        return LangText("Kontrol", "Controls");
    case ColRoute:
        return LangText("Linie", "Mar.route");
    case ColLegs:
        return LangText("Úseků", "Legs");
    case ColFreeSeq:
        return LangText("Lib.pořadí", "Free seq.");
    case ColDescRows:
        return LangText("Řádků pikt.", "Rows of descr.");
    default:
        return QString();
    }
}

// SetCellText does not ask this itself, so the grid must do so before it lets the user type.
bool TCourseRows::ColumnEditable(int col)
{
    switch (col) {
    case ColName:
        return !NetworkMode;
    case ColLength:
        return EventSettingsBuf.AutoLength == 0;
    case ColClimb:
        return EventSettingsBuf.AutoClimb == 0;
    case ColFreeSeq:
    case ColDescRows:
        return true;
    default:
        return false;
    }
}

QString TCourseRows::CellText(int col, int row)
{
    if (row == 0) return Caption(col);
    if (col == 0) return QString::number(row);
    // The result can be ignored: on failure the buffer holds an empty course, and its values are
    // shown.
    ReadRow(row);
    switch (col) {
    case ColName:
        return CourseBuf.Name;
    case ColLength:
        return QString::number(CourseBuf.Length, 'f', 1);
    case ColClimb:
        return QString::number(CourseBuf.Climb);
    case ColControls:
        return QString::number(CourseBuf.Controls);
    case ColRoute:
        return QString::number(CourseBuf.MarkedRouteLine);
    case ColLegs:
        return QString::number(CourseBuf.Legs);
    case ColFreeSeq:
        return BoolToDigit(CourseBuf.FreeSequence != 0);
    case ColDescRows:
        return QString::number(CourseBuf.DescriptionRows);
    default:
        return QString();
    }
}

bool TCourseRows::SetCellText(int col, int row, const QString &text)
{
    const int32_t id = Id(row);
    if (id <= 0) return false;
    if (col == ColName) return rename(id, text);
    if (!GetRecordById(rkCourse, id)) return false;
    bool ok = true;
    // The conversions write straight into CourseBuf. A refused text returns before WriteRecord, so
    // the stored course keeps its old value.
    switch (col) {
    case ColLength:
        ok = ReadTypedNumber(text, CourseBuf.Length, Caption(col));
        break;
    case ColClimb:
        ok = ReadTypedWhole(text, CourseBuf.Climb);
        break;
    case ColFreeSeq:
        // Just the exact text "1" switches it on; "0", an empty text or " 1" store 0.
        CourseBuf.FreeSequence = text == QLatin1String("1") ? 1 : 0;
        break;
    case ColDescRows:
        ok = ReadTypedWhole(text, CourseBuf.DescriptionRows);
        break;
    default:
        return false;
    }
    if (!ok) return false;
    // The look-ups of the conversions leave the store alone; the position is still the course's.
    GotoRecord(rkCourse, id);
    WriteRecord(rkCourse);
    return true;
}

// The first read is there to learn the course's stage for the duplicate search. The course is
// loaded again after the search, so that buffer and position are its own when the new name is
// written.
bool TCourseRows::rename(int32_t id, const QString &text)
{
    const QString name = text.trimmed();
    if (!ReadRecordById(rkCourse, id)) return false;
    // The course's own stage, should the main window have switched stages meanwhile.
    const int32_t holder = FindCourse(CourseBuf.Stage, name);
    if (holder > 0 && holder != id) {
        MyMessageDlg(QString(),
            LangText("Tento název již existuje", "Name already exist") + QLatin1Char(' ') + name,
            mtError, mbOK, 0);
        return false;
    }
    // The same key: the name as the store knows it already.
    if (holder == id) return false;
    if (!GetRecordById(rkCourse, id)) return false;
    // Taken before the buffer changes, because ReindexCourseName needs the old name as well as the
    // new one.
    const QString oldName = CourseBuf.Name;
    CourseBuf.Name = name.left(10);
    WriteRecord(rkCourse);
    ReindexCourseName(oldName, CourseBuf.Name, id);
    RebuildIndex(rkCourse, 1);
    RebuildIndex(rkCourse, 2);
    if (RefreshCourseList) RefreshCourseList();
    return true;
}

bool TCourseRows::CanDeleteRow(int row)
{
    const int32_t id = Id(row);
    if (id <= 0 || !ReadRecordById(rkCourse, id)) return false;
    const QString courseName = CourseBuf.Name;
    const int stage = CourseBuf.Stage;
    // The gauge runs to the number of classes, and the search reports a running count instead of
    // record ids, so gaps in the ids do not push it past the end.
    GaugeStart(LangText("Kontroluji kategorie ...", "Check classes ..."), RecordCount(rkClass));
    const QString className = ClassUsingCourse(id, stage, [](int n) { GaugeStep(n); });
    GaugeStop();
    if (className.isEmpty()) return true;
    MyMessageDlg(QString(),
        FormatS(LangText("Kategorie %s používá trať %s", "Class %s uses course %s"),
            {className, courseName}),
        mtWarning, mbOK, 0);
    return false;
}

void TCourseRows::DeleteRow(int row)
{
    const int32_t id = Id(row);
    if (id <= 0) return;
    // The rows below move up by one: after row 2 is deleted, Id(2) gives the course that was in
    // row 3. The row goes even when its record can no longer be loaded.
    FIds.removeAt(row - 1);
    if (GetRecordById(rkCourse, id)) DeleteRecord(rkCourse);
    if (RefreshCourseList) RefreshCourseList();
}

// Walks the class ids from 1 to the last, skipping those that cannot be read, and stops at the
// first match. The course id must be above 0, since a class without a course of its own holds 0
// and would match. ClassBuf is overwritten.
QString ClassUsingCourse(int32_t courseId, int stage, const std::function<void(int)> &step)
{
    const int32_t last = LastRecordNo(rkClass);
    int looked = 0;
    for (int32_t id = 1; id <= last; ++id) {
        if (!ReadRecordById(rkClass, id)) continue;
        // Reported before the stage test, so the gauge also moves for classes that do not run in
        // this stage.
        if (step) step(++looked);
        if (!runsInStage(ClassBuf, stage)) continue;
        // Course is indexed by the stage number itself, unlike the bits of StageSet; runsInStage
        // has already turned away invalid stages.
        bool uses = ClassBuf.Course[stage] == courseId;
        // A relay class runs its legs' courses; its own course is then 0.
        const int legs = std::min<int>(ClassBuf.CombinedLegs[stage], 10);
        // Legs count from 1 and stop at the tenth: with 12 combined legs, 1 to 10 are compared.
        for (int leg = 1; leg <= legs && !uses; ++leg)
            uses = ClassBuf.LegCourse[stage][leg] == courseId;
        if (uses) return ClassBuf.Name.trimmed();
    }
    return QString();
}
