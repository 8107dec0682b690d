/*
 * Maps a course record to and from its fixed byte layout, and finds, creates, copies and re-keys
 * the courses of a stage. The lookups and store calls work through the shared CourseBuf: reading a
 * record replaces its contents, and a record is filled there before it is appended or written.
 * TTrate objects hold their own copy in Rec and exchange it with the buffer through LoadFromBuffer
 * and StoreToBuffer. The leg functions take a course and tell which two codes a leg joins,
 * treating a common point as shared by the branches, with its code kept in branch 1.
 */
#include "data/CourseRecord.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/CourseEdit.h"
#include "data/EventSettings.h"
#include "data/Index.h"
#include "platform/CodePage.h"

#include <algorithm>

using namespace RecordFields;

TCourseRecord CourseBuf;

namespace {

bool validPos(int pos)
{
    return pos >= 0 && pos < CoursePositions;
}

bool validBranch(int branch)
{
    return branch >= 1 && branch <= CourseBranches;
}

// The mark bit of a kind 1..4, 0 for any other.
uint8_t markOfKind(int kind)
{
    switch (kind) {
    case 1:
        return cpLoopMaster;
    case 2:
        return cpGroup;
    case 3:
        return cpButterfly;
    case 4:
        return cpFreeOrder;
    default:
        return 0;
    }
}

bool hasMark(const TCoursePositionFlags &flags, int pos, uint8_t mark)
{
    return validPos(pos) && (flags[size_t(pos)] & mark) != 0;
}

// The last position that can hold the finish.
int finishPos(const TCourseRecord &course)
{
    // The finish stands one position after the last control. The clamp keeps the result a valid
    // array index even when the stored LastPosition is too large: 75 gives 71.
    return std::clamp(int(course.LastPosition) + 1, 0, CoursePositions - 1);
}

// Sought in index 1, which holds the courses of every stage, leaving a walk of index 2 alone.
int32_t seekCourseKey(const QString &key)
{
    const int active = GetActiveIndex(rkCourse);
    SetActiveIndex(rkCourse, 1);
    const int32_t id = SeekIndex(rkCourse, key);
    // The caller's index is put back whether or not the key was found.
    SetActiveIndex(rkCourse, active);
    return id;
}

// Cells stored position by position, the five branches of a position side by side.
template<class V, class Cells> void cells(V &v, size_t at, Cells &items)
{
    // Branches count from 1, so the first real cell gives the width. Code has 2-byte cells from
    // byte 64: position 3 begins at 64 + 3 * 5 * 2 = 94, and the 72 positions end at 784, where
    // ControlNo begins.
    const size_t width = sizeof(items[0][1]);
    for (size_t pos = 0; pos < size_t(CoursePositions); ++pos)
        each(v, at + pos * CourseBranches * width, width, items[pos]);
}

// Decoding and encoding both walk this one list, so a field added or moved here changes both
// directions alike. The numbers are byte offsets in the stored record and must not shift, or
// existing records would be misread.
template<class S, class V> void visitCourse(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Stage);
    v.field(7, s.Legs);
    v.field(8, s.Branches);
    v.field(9, s.F9);
    v.text(17, 10, s.Name);
    v.real48(28, s.Length);
    v.real48(34, s.MinLength);
    v.real48(40, s.MaxLength);
    v.real48(46, s.F46);
    v.field(52, s.Climb);
    v.field(54, s.MinClimb);
    v.field(56, s.MaxClimb);
    v.field(58, s.Controls);
    v.field(60, s.MinControls);
    v.field(61, s.MaxControls);
    v.field(62, s.LastPosition);
    cells(v, 64, s.Code);
    cells(v, 784, s.ControlNo);
    cells(v, 1144, s.Route);
    v.field(1864, s.PositionFlags);
    cells(v, 1936, s.LabelOffsetX);
    cells(v, 2656, s.LabelOffsetY);
    v.field(3376, s.F3376);
    v.field(3448, s.CommonPoint);
    v.field(3520, s.F3520);
    v.field(3522, s.F3522);
    v.field(3524, s.MapParts);
    v.field(3526, s.F3526);
    v.field(3528, s.MarkedRouteLine);
    v.field(3530, s.Variants);
    each(v, 3534, 2, s.LoopExchangeCode);
    // One row of five single bytes for each master point, numbered from 1: master 3 begins at 3542
    // + 2 * 5 = 3552, and the four rows end at 3562.
    for (int master = 1; master <= 4; ++master)
        each(v, 3542 + size_t(master - 1) * 5, 1, s.LoopExchangeMark[master]);
    v.field(3562, s.ExtraMapParts);
    v.field(3564, s.MapExchanges);
    v.field(3566, s.Sections);
    v.field(3568, s.ShownOnMap);
    v.field(3569, s.F3569);
    v.field(3570, s.FreeSequence);
    v.field(3571, s.Locked);
    v.field(3572, s.DescriptionRows);
    v.field(3573, s.F3573);
    v.field(3574, s.F3574);
    v.field(3589, s.VariantDrawVersion);
}

} // namespace

bool TCourseRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitCourse(*this, v); });
}

bool TCourseRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitCourse(*this, v); });
}

void InitCourseBuffer(TCourseRecord &rec)
{
    // Zeroed first, the reserved bytes too.
    rec = TCourseRecord();
    rec.Stage = uint16_t(CurrentStage);
    rec.Legs = 1;
    rec.Branches = 1;
    rec.CommonPoint[0] = 1;
    // LastPosition is 0 after the zeroing, so the finish lands at position 1, directly after the
    // start.
    rec.CommonPoint[size_t(rec.LastPosition) + 1] = 1;
    rec.Code[0][1] = 1; // start 1
    rec.Code[size_t(rec.LastPosition) + 1][1] = 21; // finish 21
    rec.MapParts = 1;
    rec.ShownOnMap = 1;
    rec.VariantDrawVersion = 2;
}

void InitCourseBuffer()
{
    InitCourseBuffer(CourseBuf);
}

// Resets the shared buffer before copying it, so making an empty course this way discards whatever
// CourseBuf held. The constructor taking a record leaves the buffer alone.
TTrate::TTrate()
{
    RecordKind = rkCourse;
    InitCourseBuffer();
    TTrate::LoadFromBuffer();
}

TTrate::TTrate(const TCourseRecord &rec) : Rec(rec)
{
    RecordKind = rkCourse;
}

void TTrate::LoadFromBuffer()
{
    Rec = CourseBuf;
}

void TTrate::StoreToBuffer()
{
    CourseBuf = Rec;
}

QString TTrate::MakeKey(int stage, const QString &name)
{
    // Only the first ten characters of the name enter the key, so longer names that agree in those
    // ten count as the same course.
    return (IntToStr2(stage) + name.left(10)).left(12);
}

TTrate *TTrate::CreateById(int32_t id)
{
    return GetRecordById(rkCourse, id) ? CreateCurrent<TTrate>() : nullptr;
}

TTrate *TTrate::CreateNth(int n)
{
    return NthRecordExists(rkCourse, n) ? CreateCurrent<TTrate>() : nullptr;
}

// Takes the pointer by reference so that the caller's own variable becomes null; a null pointer is
// accepted.
void TTrate::FreeAndNil(TTrate *&object)
{
    delete object;
    object = nullptr;
}

void TTrate::LegCodes(int pos, int branch, int &from, int &to) const
{
    CourseLegCodes(Rec, pos, branch, from, to);
}

// Gives the leg arriving at a position: the code there and the nearest earlier one the branch
// passes. For position 0 there is no earlier code, so only the target is set; an invalid position
// or branch gives 0 and 0.
void CourseLegCodes(const TCourseRecord &course, int pos, int branch, int &from, int &to)
{
    from = 0;
    to = 0;
    if (!validPos(pos) || !validBranch(branch)) return;
    const auto code = [&course](int p, int b) { return int(course.Code[size_t(p)][b]); };
    const auto common = [&course](int p) { return course.CommonPoint[size_t(p)] != 0; };
    if (pos == 0) {
        to = code(0, branch);
        return;
    }
    from = pos == CoursePositions - 1 ? code(std::clamp(int(course.LastPosition), 0, pos), branch)
                                      : code(pos - 1, branch);
    to = common(pos) ? code(pos, 1) : code(pos, branch);
    int before = pos - 1;
    // Skips the branch's empty cells but halts at a common point, which every branch passes.
    while (before >= 0 && !common(before) && code(before, branch) == 0)
        --before;
    if (before < 0) return;
    if (common(before)) {
        from = code(before, 1);
        // Two common points with no cell of this branch between them: the direct leg is reported
        // for branch 1 only, so it is not drawn or counted once per branch. With common points at
        // 2 and 5 and branch 2 empty at 3 and 4, position 5 gives 0 and 0 for branch 2; with a
        // code at 3 it gives the leg from that code.
        if (common(pos) && branch > 1) {
            from = 0;
            to = 0;
        }
    } else {
        from = code(before, branch);
    }
}

// ---- Position flags

bool IsLoopJunction(const TCoursePositionFlags &flags, int pos)
{
    return hasMark(flags, pos, cpLoopMaster);
}

bool IsGroupMark(const TCoursePositionFlags &flags, int pos)
{
    return hasMark(flags, pos, cpGroup);
}

bool IsButterflyPoint(const TCoursePositionFlags &flags, int pos)
{
    return hasMark(flags, pos, cpButterfly);
}

bool IsFreeOrderControl(const TCoursePositionFlags &flags, int pos)
{
    return hasMark(flags, pos, cpFreeOrder);
}

int PositionFlagValue(const TCoursePositionFlags &flags, int pos)
{
    return validPos(pos) ? flags[size_t(pos)] & 0x0F : 0;
}

void SetPositionFlag(TCoursePositionFlags &flags, int pos, int kind, int value)
{
    // Replaces the whole byte, so an earlier mark and value are lost; kind 0 with value 0 clears
    // the position. The value must stay within 0..15, because PositionFlagValue reads back four
    // bits.
    if (validPos(pos)) flags[size_t(pos)] = uint8_t(value + markOfKind(kind));
}

// Looks at CourseBuf, not at a course passed in, so the wanted course must be loaded first. The
// start at position 0 is left out.
bool CourseHasPositionFlag(int kind)
{
    const uint8_t mark = markOfKind(kind);
    if (mark == 0) return false;
    const int last = std::min(int(CourseBuf.LastPosition), CoursePositions - 1);
    for (int pos = 1; pos <= last; ++pos) {
        if (CourseBuf.PositionFlags[size_t(pos)] & mark) return true;
    }
    return false;
}

// ---- Courses of the stages

int32_t FindCourse(int stage, const QString &name)
{
    return seekCourseKey(TTrate::MakeKey(stage, TrimRightSpaces(name)));
}

bool SeekCourse(const QString &name)
{
    const int32_t id = FindCourse(CurrentStage, name);
    if (id > 0 && GetRecordById(rkCourse, id)) return true;
    // On a miss the buffer becomes an empty course, so callers cannot go on with the previous
    // course by mistake.
    InitCourseBuffer();
    return false;
}

// Counts matching records in walk order and gives -1 when there are fewer than n. The record
// position is restored afterwards, but the walk has read other courses into CourseBuf.
int32_t CourseIdOfStageNth(int n)
{
    const int32_t saved = CurrentRecordPos(rkCourse);
    int32_t found = -1;
    int counted = 0;
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse)) {
        if (!GetRecordById(rkCourse, id) || CourseBuf.Stage != CurrentStage) continue;
        if (++counted == n) {
            found = id;
            break;
        }
    }
    GotoRecord(rkCourse, saved);
    return found;
}

int32_t CourseIdNth(bool currentStageOnly, int n)
{
    if (currentStageOnly) return CourseIdOfStageNth(n);
    // Unlike the walk over one stage, this leaves the n-th record as the current one.
    if (GotoNthRecord(rkCourse, n) <= 0) return -1;
    ReadCurrentRecord(rkCourse);
    return CourseBuf.Header.Id;
}

bool NewCourse(const QString &name)
{
    const QString courseName = TrimRightSpaces(name);
    // Checked before the buffer is touched, so a refused name leaves CourseBuf as it was.
    if (seekCourseKey(TTrate::MakeKey(CurrentStage, courseName)) > 0) {
        MyMessageDlg(QString(),
            LangText("Název tratě %s již existuje.", "Course name %s already exists.")
                .replace(QLatin1String("%s"), courseName),
            mtError, mbOK, 0);
        return false;
    }
    QString legsText = QStringLiteral("1");
    if (CurrentStage >= 1 && CurrentStage <= MaxStages && EventSettingsBuf.TeamStage[CurrentStage])
        MyInputQuery(
            LangText("Zadej", "Enter"), LangText("Počet úseků", "Number of legs"), legsText);
    // Legs beyond the ten that a class, a leg mask and a variant can tell apart, or none at all,
    // would give a course nobody can run.
    const int legs = std::clamp(StrToIntRound(legsText), 1, MaxCourseLegs);
    ClearRecord(rkCourse);
    CourseBuf.Name = courseName.left(10);
    CourseBuf.Legs = uint8_t(legs);
    // A course may have more legs than branches: 8 legs give Legs 8 but Branches 5.
    CourseBuf.Branches = uint8_t(std::min(CourseBranches, legs));
    // Has to run before the append, so that the stored record already carries its statistics.
    RecalcCourse(CourseBuf, true, true);
    return AppendCurrentRecord(rkCourse);
}

// Both courses are sought in the current stage. The copy passes through CourseBuf, which holds the
// target course afterwards.
bool CopyCourse(const QString &source, const QString &target)
{
    const QString targetName = TrimRightSpaces(target).left(10);
    const int32_t targetId = FindCourse(CurrentStage, targetName);
    if (targetId > 0) {
        const QString question
            = LangText("Název tratě %s již existuje.", "Course name %s already exists.")
                  .replace(QLatin1String("%s"), targetName)
            + LangText("Přepsat?", "Overwrite?");
        if (MyMessageDlg(QString(), question, mtConfirmation, mbYesNo, 0) != mrYes) return false;
    }
    const int32_t sourceId = FindCourse(CurrentStage, source);
    if (sourceId <= 0 || !ReadRecordById(rkCourse, sourceId)) return false;
    CourseBuf.Name = targetName;
    if (targetId <= 0) return AppendCurrentRecord(rkCourse);
    GotoRecord(rkCourse, targetId);
    // The buffer still carries the source's id from the read; the overwritten record must keep its
    // own.
    CourseBuf.Header.Id = targetId;
    WriteRecord(rkCourse);
    return true;
}

// Exchanges the key in both course indexes but does not write the record, so the stored name has
// to be changed separately.
void ReindexCourseName(const QString &oldName, const QString &newName, int32_t recordNo)
{
    const QByteArray oldKey = ToAnsi(TTrate::MakeKey(CurrentStage, oldName));
    const QByteArray newKey = ToAnsi(TTrate::MakeKey(CurrentStage, newName));
    for (int n = 1; n <= 2; ++n)
        IndexReplaceKey(rkCourse, n, oldKey, recordNo, newKey);
}

// Gives the leg leaving a position, where CourseLegCodes gives the one arriving. An empty cell
// reports the leg that passes over it: with LastPosition 4, common points at 2 and 5 and branch 2
// holding only code 37 at position 3, both positions 3 and 4 give 37 and the finish code.
void LegEndCodes(const TCourseRecord &course, int pos, int branch, int &from, int &to)
{
    from = 0;
    to = 0;
    if (!validBranch(branch) || pos < 0) return;
    const int last = finishPos(course);
    // From the finish onwards no leg leaves, so only the branch's start cell is returned, as the
    // target.
    if (pos > int(course.LastPosition)) {
        to = course.Code[0][branch];
        return;
    }
    // The code of a position that counts for the branch, 0 for an empty cell.
    const auto used = [&course, branch](int p) {
        return int(course.CommonPoint[size_t(p)] ? course.Code[size_t(p)][1]
                                                 : course.Code[size_t(p)][branch]);
    };
    for (int p = std::min(pos, last); p >= 0 && from == 0; --p) {
        from = used(p);
        // A common point ends the search even when its code is 0, so a leg never reaches across
        // one into another section.
        if (course.CommonPoint[size_t(p)]) break;
    }
    for (int p = pos + 1; p <= last && to == 0; ++p) {
        to = used(p);
        if (course.CommonPoint[size_t(p)]) break;
    }
}
