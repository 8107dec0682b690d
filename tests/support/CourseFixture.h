#pragma once
// The map and courses of a small event, built as the course editor builds them, for the tests
// of course statistics and work courses. Needs an open EventStore.
//
// The map is 1:10 000 (100 mm is 1 km) and every leg is a whole or a half kilometre:
//
//   point  x     y        point  x     y
//   S1     0     0        35     0     500
//   31     0     100      36     0     700
//   32     0     300      37     150   700
//   33     150   300      38    -375   700
//   34    -375   300      F21    0     900
//
// Start 1 lies 0.3 km from the map start. Line 1 runs 33 -> (150, 500) -> 35, 3.5 km. Climb in
// metres: S1-31 10, 31-32 5, 32-35 5, 31-33 20, 31-34 15, 34-35 15, 35-36 7, 36-21 3,
// 35-37 12, 37-21 8; every other leg has none.
//
// Courses:
//   PLAIN   S1 31 33 35 F21, the leg 33-35 along line 1: 11.3 km, 30 m.
//   LOOPS   S1 31* 32 31* 33 31* 35# 36 35# 37 35# 38 35# F21; 31 master point 1 with two
//           loops, 35 master point 2 with three: 12 orders; 35.8 km, 54 m.
//   BUTTER  S1 31e 32 33 31e 34 31x 35x F21 (e entry, x exit): two orders; 23.8 km, 30 m.
//   RELAY   three legs: S1 31 | 32 / 33 / 34 | 35 | 36 / 37 | F21, common points S1, 31, 35
//           and F21: 6 x 3 = 18 variants.

#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"

#include <QtTest/QTest>
#include <array>
#include <initializer_list>
#include <memory>

namespace CourseFixture {

inline void addPoint(int number, double x, double y)
{
    QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), x, y));
}

// The event's settings, points, climbs and line 1 in stage 1.
inline void addMap()
{
    CurrentStage = 1;
    EventSettingsBuf.AutoLength = 1;
    EventSettingsBuf.AutoClimb = 1;
    EventSettingsBuf.MapScale[1] = 10;
    EventSettingsBuf.StartDistance[1] = 0.3;
    addPoint(1, 0, 0);
    addPoint(31, 0, 100);
    addPoint(32, 0, 300);
    addPoint(33, 150, 300);
    addPoint(34, -375, 300);
    addPoint(35, 0, 500);
    addPoint(36, 0, 700);
    addPoint(37, 150, 700);
    addPoint(38, -375, 700);
    addPoint(21, 0, 900);
    for (const auto &[from, to, climb] : std::initializer_list<std::array<int, 3>> {{1, 31, 10},
             {31, 32, 5}, {32, 35, 5}, {31, 33, 20}, {31, 34, 15}, {34, 35, 15}, {35, 36, 7},
             {36, 21, 3}, {35, 37, 12}, {37, 21, 8}})
        SetLegClimb(1, from, to, climb);
    std::unique_ptr<TLinie> line(new TLinie);
    line->StoreToBuffer();
    QVERIFY(AppendCurrentRecord(rkLine));
    line->LoadFromBuffer();
    QCOMPARE(int(line->Rec.LineNo), 1);
    line->InsertPoint(1, true, 150, 300);
    line->InsertPoint(2, true, 150, 500);
    line->InsertPoint(3, true, 0, 500);
}

// A new course of stage 1 with the codes inserted one after the other into branch 1.
inline TCourseRecord singleCourse(const QString &name, std::initializer_list<int> codes)
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = name;
    int pos = 0;
    for (int code : codes) {
        if (!InsertCourseControl(course, code, pos++, false, 1))
            qWarning("fixture: %d not inserted", code);
    }
    return course;
}

inline int32_t store(const TCourseRecord &course)
{
    CourseBuf = course;
    if (!AppendCurrentRecord(rkCourse)) return -1;
    return GetBufferId(rkCourse);
}

inline TCourseRecord plain()
{
    TCourseRecord course = singleCourse(QStringLiteral("PLAIN"), {31, 33, 35});
    course.Route[2][1] = 1;
    RecalcCourse(course, true, true);
    return course;
}

// Marks each position as the course editor does: checked first, then stored.
inline void markMasterPoints(
    TCourseRecord &course, std::initializer_list<std::pair<int, int>> marks)
{
    int32_t variants = 0;
    int masters = 0;
    for (const auto &[pos, value] : marks) {
        QVERIFY(CheckCourseLoops(course.PositionFlags, pos, value, variants, masters));
        SetPositionFlag(course.PositionFlags, pos, 1, value);
    }
    course.Variants = variants;
    course.Sections = int16_t(masters);
}

inline TCourseRecord loops()
{
    TCourseRecord course
        = singleCourse(QStringLiteral("LOOPS"), {31, 32, 31, 33, 31, 35, 36, 35, 37, 35, 38, 35});
    markMasterPoints(course, {{1, 1}, {3, 1}, {5, 1}, {6, 2}, {8, 2}, {10, 2}, {12, 2}});
    return course;
}

inline TCourseRecord butterfly()
{
    TCourseRecord course = singleCourse(QStringLiteral("BUTTER"), {31, 32, 33, 31, 34, 31, 35});
    for (const auto &[pos, value] :
        std::initializer_list<std::pair<int, int>> {{1, 1}, {4, 1}, {6, 2}, {7, 2}})
        SetPositionFlag(course.PositionFlags, pos, 3, value);
    course.Variants = 2;
    return course;
}

// Built control by control: the common points are marked as the editor marks them, then the
// other branches are added as new branches of their sections.
inline TCourseRecord relay()
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("RELAY");
    course.Legs = 3;
    course.Branches = 3;
    InsertCourseControl(course, 31, 0, false, 1);
    course.CommonPoint[1] = 1;
    InsertCourseControl(course, 32, 1, false, 1);
    InsertCourseControl(course, 35, 2, false, 1);
    course.CommonPoint[3] = 1;
    InsertCourseControl(course, 36, 3, false, 1);
    InsertCourseControl(course, 33, 1, true, 1);
    InsertCourseControl(course, 34, 2, true, 1);
    InsertCourseControl(course, 37, 4, true, 1);
    return course;
}

} // namespace CourseFixture
