#pragma once
// The course record: a single course, a course with loops or a butterfly, or a relay course
// whose legs fork into up to five branches. Positions run 0..71: the start at 0, the controls at
// 1..N and the finish at N + 1, N being LastPosition. Every position has five branch cells; a
// single course uses branch 1 only, and a common point uses only its branch-1 cell. Layout,
// image keeping and buffer reset work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

inline constexpr int CoursePositions = 72; // 0..71
inline constexpr int CourseBranches = 5; // 1..5
inline constexpr int MaxCourseLegs = 10; // relay legs a course can tell apart

// The mark in the high bits of a position's flag byte; the low four bits hold its value (the
// loop master point 1..4, the group number, the butterfly entry 1 or exit 2). A position
// carries at most one mark.
enum TCoursePositionFlag : uint8_t {
    cpLoopMaster = 0x80,
    cpGroup = 0x40,
    cpButterfly = 0x20,
    cpFreeOrder = 0x10,
};

// [position 0..71][branch 1..5]
template<class T> using TCourseCells = std::array<TArray1<T, CourseBranches>, CoursePositions>;

struct TCourseRecord
{
    static constexpr int RecordSize = 3590;

    TRecordHeader Header; // 0
    uint16_t Stage = 0; // 5
    uint8_t Legs = 0; // 7, 1 an ordinary course, 2 or more a relay course
    uint8_t Branches = 0; // 8, branch cells in use: min(5, legs)
    std::array<uint8_t, 8> F9 {};
    QString Name; // 17 (10)
    double Length = 0; // 28, km
    double MinLength = 0; // 34, shortest variant
    double MaxLength = 0; // 40, longest variant
    double F46 = 0;
    int16_t Climb = 0; // 52, metres
    int16_t MinClimb = 0; // 54
    int16_t MaxClimb = 0; // 56
    int16_t Controls = 0; // 58, number of controls
    uint8_t MinControls = 0; // 60, fewest of a variant
    uint8_t MaxControls = 0; // 61, most of a variant
    int16_t LastPosition = 0; // 62, N
    TCourseCells<uint16_t> Code; // 64, point numbers; 0 an empty cell
    TCourseCells<uint8_t> ControlNo; // 784, running number of the control in its branch
    TCourseCells<uint16_t> Route; // 1144, line drawn for the leg from here; 0 straight
    std::array<uint8_t, CoursePositions> PositionFlags {}; // 1864, TCoursePositionFlag
    // 1936, 2656: offsets of the control-number label from the point, tenths of a mm. The
    // X cells of position 71 - s hold the leg masks of branch section s: bit n - 1 for leg n
    // fixed to run that branch.
    TCourseCells<int16_t> LabelOffsetX;
    TCourseCells<int16_t> LabelOffsetY;
    std::array<uint8_t, CoursePositions> F3376 {};
    std::array<uint8_t, CoursePositions> CommonPoint {}; // 3448, 1: belongs to all branches
    uint16_t F3520 = 0;
    uint16_t F3522 = 0;
    int16_t MapParts = 0; // 3524, 1 + extra map parts + map exchanges
    uint16_t F3526 = 0;
    uint16_t MarkedRouteLine = 0; // 3528, 0 none
    int32_t Variants = 0; // 3530, forking variants, loop orders, 2 for a butterfly
    TArray1<uint16_t, 4> LoopExchangeCode; // 3534, by loop master point
    // 3542, [master point 1..4][passage 1..5]: a map exchange follows that passage.
    TArray1<TArray1<uint8_t, 5>, 4> LoopExchangeMark;
    int16_t ExtraMapParts = 0; // 3562
    int16_t MapExchanges = 0; // 3564, map-exchange points in the numbered branch
    int16_t Sections = 0; // 3566, branch sections or loop master points
    uint8_t ShownOnMap = 0; // 3568
    uint8_t F3569 = 0;
    uint8_t FreeSequence = 0; // 3570, the whole course in free order
    uint8_t Locked = 0; // 3571
    uint8_t DescriptionRows = 0; // 3572
    uint8_t F3573 = 0;
    std::array<uint8_t, 15> F3574 {};
    uint8_t VariantDrawVersion = 0; // 3589, 2 this version; 0 and 1 two older drawings

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TCourseRecord CourseBuf;

// A new course of the current stage: one leg, one branch, start 1 at position 0 and finish 21
// at position 1, both common points.
void InitCourseBuffer(TCourseRecord &rec);
void InitCourseBuffer();

// The record object of a course.
class TTrate : public TAbsObject
{
public:
    TTrate();
    // An object of that record; the course buffer is left as it is.
    explicit TTrate(const TCourseRecord &rec);
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // The stage in at least two digits and the name cut to 10 characters, at most 12 in all.
    static QString MakeKey(int stage, const QString &name);
    // New objects of a stored course (also left in CourseBuf), nullptr when there is none: the
    // course with that record id, the n-th course in key order.
    static TTrate *CreateById(int32_t id);
    static TTrate *CreateNth(int n);
    static void FreeAndNil(TTrate *&object);
    // The codes of the leg that ends at position `pos` (0..71) in branch `branch` (1..5): where
    // it starts (0 at position 0) and where it ends. A leg between two common points counts
    // in branch 1 only: the other branches get 0 and 0.
    void LegCodes(int pos, int branch, int &from, int &to) const;

    TCourseRecord Rec;
};

// The position flags of a course, one byte per position.
using TCoursePositionFlags = std::array<uint8_t, CoursePositions>;

// The mark kinds of SetPositionFlag and CourseHasPositionFlag: 0 none, 1 loop master point,
// 2 group mark, 3 butterfly point, 4 free-order control.
bool IsLoopJunction(const TCoursePositionFlags &flags, int pos);
bool IsGroupMark(const TCoursePositionFlags &flags, int pos);
bool IsButterflyPoint(const TCoursePositionFlags &flags, int pos);
bool IsFreeOrderControl(const TCoursePositionFlags &flags, int pos);
// The value in the low four bits.
int PositionFlagValue(const TCoursePositionFlags &flags, int pos);
// The position's byte becomes the value with the mark of the kind; any other kind stores the
// value alone.
void SetPositionFlag(TCoursePositionFlags &flags, int pos, int kind, int value);
// A control position (1..N) of the course in CourseBuf carries the mark of the kind (1..4).
bool CourseHasPositionFlag(int kind);

// TTrate::LegCodes on a course record, which may be the course buffer itself.
void CourseLegCodes(const TCourseRecord &course, int pos, int branch, int &from, int &to);

// The record id of the course of that stage and name (trailing blanks left out), the store
// positioned on it but nothing read; 0 or less when there is none.
int32_t FindCourse(int stage, const QString &name);
// Reads the course of the current stage with that name into CourseBuf, the store left on it
// for WriteRecord; without one CourseBuf holds a new course and the result is false.
bool SeekCourse(const QString &name);
// The record id of the n-th course of the current stage in key order, -1 when there are fewer.
// The course file is left where it was.
int32_t CourseIdOfStageNth(int n);
// The same, or with `currentStageOnly` off the n-th course of every stage.
int32_t CourseIdNth(bool currentStageOnly, int n);
// Adds a course of that name to the current stage, asking for its number of legs in a team
// stage, with its statistics computed; CourseBuf holds it. False, after an error message, when
// the stage already has a course of that name.
bool NewCourse(const QString &name);
// Copies a course of the current stage under another name. An existing target is overwritten
// in place, keeping its id, when the user agrees. False when nothing was copied.
bool CopyCourse(const QString &source, const QString &target);
// Files a renamed course of the current stage under its new name in both index files.
void ReindexCourseName(const QString &oldName, const QString &newName, int32_t recordNo);
// The codes around the leg after position `pos` in branch `branch` of a course: the nearest
// used one at or before it and the nearest used one after it, a common point counting for
// every branch. Beyond the finish: 0 and the branch's code at position 0.
void LegEndCodes(const TCourseRecord &course, int pos, int branch, int &from, int &to);
