/*
 * Finds classes and answers questions about their courses and relay legs, for a TKategorie object
 * or for any class record. Both ways lead to the helpers legCountOf and courseOfLeg, so the rules
 * for combined relays stand in one place. Look-ups work through the shared ClassBuf and CourseBuf,
 * and a later call may replace what an earlier one left there. Copy what you need before calling
 * on.
 */
#include "data/Classes.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "platform/CodePage.h"

#include <QtCore/QList>

namespace {

// The course by id into CourseBuf; a new course's defaults when there is none.
bool readCourse(int courseId)
{
    // After a failed read the buffer holds defaults and not the previous course, so callers may
    // ignore the result and still read CourseBuf.
    if (ReadRecordById(rkCourse, courseId)) return true;
    InitCourseBuffer();
    return false;
}

// The combined count wins over the course: with CombinedLegs 3 the answer is 3 and no course is
// read. CourseBuf changes only when the count has to come from the course.
int legCountOf(const TClassRecord &cls, int stage)
{
    if (!IsValidStage(stage)) return 1;
    if (cls.CombinedLegs[stage] != 0) return cls.CombinedLegs[stage];
    if (cls.Course[stage] <= 0 || !readCourse(cls.Course[stage])) return 1;
    return CourseBuf.Legs;
}

// Without combined legs every leg runs the stage's course, and the leg number is not checked. With
// them, a leg outside 1..10 gives 0, which keeps the index inside LegCourse.
int courseOfLeg(const TClassRecord &cls, int stage, int leg)
{
    if (!IsValidStage(stage)) return 0;
    if (cls.CombinedLegs[stage] == 0) return cls.Course[stage];
    return leg >= 1 && leg <= 10 ? cls.LegCourse[stage][leg] : 0;
}

} // namespace

// ---- TKategorie

TKategorie *TKategorie::CreateById(int id)
{
    // The record is made current first, then CreateCurrent builds the object from it. The caller
    // owns the result and can release it with FreeAndNil.
    if (!GetRecordById(rkClass, id)) return nullptr;
    return CreateCurrent<TKategorie>();
}

TKategorie *TKategorie::CreateNth(int n)
{
    if (GotoNthRecord(rkClass, n) <= 0) return nullptr;
    return CreateCurrent<TKategorie>();
}

TKategorie *TKategorie::FindName(const QString &name)
{
    if (SeekIndex(rkClass, MakeKey(name)) <= 0) return nullptr;
    return CreateCurrent<TKategorie>();
}

void TKategorie::FreeAndNil(TKategorie *&object)
{
    delete object;
    object = nullptr;
}

bool TKategorie::SeekCourse(int stage) const
{
    // Checked before Rec.Course is indexed; the reset makes the course getters return defaults for
    // such a stage.
    if (!IsValidStage(stage)) {
        InitCourseBuffer();
        return false;
    }
    return readCourse(Rec.Course[stage]);
}

double TKategorie::CourseLength(int stage) const
{
    SeekCourse(stage);
    return CourseBuf.Length;
}

int TKategorie::CourseClimb(int stage) const
{
    SeekCourse(stage);
    return CourseBuf.Climb;
}

int TKategorie::CourseControls(int stage) const
{
    SeekCourse(stage);
    return CourseBuf.Controls;
}

// The course is read before the position is checked, so CourseBuf changes even when the answer is
// 0.
int TKategorie::CourseCodeAt(int position, int stage) const
{
    SeekCourse(stage);
    if (position < 0 || position >= CoursePositions) return 0;
    return CourseBuf.Code[size_t(position)][1];
}

int TKategorie::NthControlCode(int stage, int n) const
{
    SeekCourse(stage);
    if (n == 0) return CourseBuf.Code[1][1];
    int found = 0;
    for (size_t position = 1; position <= 70; ++position) {
        const int code = CourseBuf.Code[position][1];
        // The count rises only for codes in the range: with 31, 700, 45 at positions 1 to 3, n = 2
        // gives 45. A negative n never matches and ends in 0.
        if (code >= 31 && code <= 599 && ++found == n) return code;
    }
    return 0;
}

int TKategorie::LegCount(int stage) const
{
    return legCountOf(Rec, stage);
}

int TKategorie::CourseOfLeg(int stage, int leg) const
{
    return courseOfLeg(Rec, stage, leg);
}

// ---- Look-ups

int32_t ClassIdNth(int n)
{
    if (GotoNthRecord(rkClass, n) <= 0) {
        // Cleared so that a caller reading ClassBuf after -1 does not see the class read before.
        InitClassBuffer();
        return -1;
    }
    ReadCurrentRecord(rkClass);
    return ClassBuf.Header.Id;
}

QString ClassNameNth(int n)
{
    return ClassIdNth(n) > 0 ? ClassBuf.Name : QString();
}

QString ClassNameById(int id)
{
    if (id <= 0 || !ReadRecordById(rkClass, id)) return QString();
    return ClassBuf.Name;
}

int ClassPosOfName(const QString &name)
{
    const QString wanted = name.trimmed();
    int position = 0;
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        // Deleted records do not count towards the position; continue still moves on through the
        // loop's NextRecord.
        if (IsRecordDeleted(rkClass)) continue;
        ++position;
        if (ClassBuf.Name == wanted) return position;
    }
    return -1;
}

int32_t FindClassId(const QString &name)
{
    // The text as typed is tried first, so an exact match wins over one in another case.
    for (const QString &key : {name.trimmed(), name.toUpper(), name.toLower()}) {
        const int32_t id = SeekIndex(rkClass, TKategorie::MakeKey(key));
        if (id > 0) return id;
    }
    return -1;
}

int ClassLegCount()
{
    return legCountOf(ClassBuf, CurrentStage);
}

int ClassLegCountById(int id)
{
    if (id <= 0) return -1;
    ReadRecordById(rkClass, id);
    return ClassLegCount();
}

int ClassCourseOfLeg(int stage, int leg)
{
    return courseOfLeg(ClassBuf, stage, leg);
}

int ClassRecordLegCount(const TClassRecord &cls, int stage)
{
    return legCountOf(cls, stage);
}

// Collects the distinct courses, marks the legs used of each, and stops at the first gap. If legs
// 1 to 3 run course 5 leg 1, course 5 leg 2 and course 7 leg 1, and course 7 has two legs, its leg
// 2 is reported. A class without combined legs passes, as both loops stay empty.
bool CheckCombinedRelay(const TClassRecord &cls, int stage)
{
    if (!IsValidStage(stage)) return true;
    // The stored count is a byte and may exceed the 10 legs the arrays hold.
    const int legs = qMin<int>(cls.CombinedLegs[stage], 10);
    QList<int> courses;
    for (int k = 1; k <= legs; ++k) {
        if (!courses.contains(cls.LegCourse[stage][k])) courses.append(cls.LegCourse[stage][k]);
    }
    for (const int course : std::as_const(courses)) {
        readCourse(course);
        const int courseLegs = CourseBuf.Legs;
        // One element more than there are legs, so that legs index it from 1.
        QList<bool> used(courseLegs + 1, false);
        for (int k = 1; k <= legs; ++k) {
            const int leg = cls.LegCourseLeg[stage][k];
            if (cls.LegCourse[stage][k] == course && leg >= 1 && leg <= courseLegs)
                used[leg] = true;
        }
        for (int j = 1; j <= courseLegs; ++j) {
            if (used[j]) continue;
            MyMessageDlg(QString(),
                FormatS(LangText("Kombinovaná štafeta v kategorii %s nepoužila %s úsek pro trať %s",
                            "Combine team in class %s has not used leg %s in course %s"),
                    {cls.Name, QString::number(j), CourseBuf.Name}),
                mtWarning, mbOK, 0);
            return false;
        }
    }
    return true;
}

void ReindexClassName(const QString &oldName, const QString &newName, int id)
{
    // Both names go through MakeKey, so a change after the 10th character leaves the key as it
    // was.
    IndexReplaceKey(
        rkClass, 1, ToAnsi(TKategorie::MakeKey(oldName)), id, ToAnsi(TKategorie::MakeKey(newName)));
}

bool AnyClassStageOptionSet()
{
    RewindRecords(rkClass);
    bool any = false;
    while (!any && !RecordsEof(rkClass)) {
        ReadRecord(rkClass);
        // With StageSet 5 (binary 101) stages 1 and 3 count and stage 2 does not. The first hit
        // ends the loop and stays in ClassBuf.
        any = !IsRecordDeleted(rkClass) && (ClassBuf.StageSet >> (CurrentStage - 1) & 1) != 0
            && ClassBuf.Tenths[CurrentStage] != 0;
    }
    return any;
}

bool SetClassLegCourse(TClassRecord &cls, int stage, int leg, int courseId)
{
    // Refused without a message, unlike a course id out of range.
    if (!IsValidStage(stage) || leg < 1 || leg > 10) return false;
    if (courseId < 0 || courseId > 255) {
        MyMessageDlg(QString(),
            FormatS(LangText("Trať č. %s nelze přiřadit úseku štafety, úseky mohou mít jen tratě "
                             "s čísly do 255.",
                        "Course no. %s cannot be assigned to a relay leg: legs can only have "
                        "courses numbered up to 255."),
                {QString::number(courseId)}),
            mtWarning, mbOK, 0);
        return false;
    }
    // The cast would wrap a larger id, 300 becoming 44, hence the check above. Only the record in
    // memory changes; 0 clears the leg.
    cls.LegCourse[stage][leg] = uint8_t(courseId);
    return true;
}
