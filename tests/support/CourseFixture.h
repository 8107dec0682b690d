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

#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtTest/QTest>
#include <array>
#include <initializer_list>
#include <memory>

namespace CourseFixture {

inline void addPoint(int number, double x, double y)
{
    QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), x, y));
}

// The new point's record id; -1 when it was refused.
inline int32_t addPointId(int number, double x = 0, double y = 0)
{
    if (!AddControl(number, PointKindOfNumber(number), QString(), x, y)) return -1;
    return GetBufferId(rkControl);
}

// A course of the current stage written straight into the store through the codes in branch 1
// (start and finish included), as a course file leaves it: only the ends are common points.
inline int32_t addStoredCourse(const QString &name, const QList<int> &codes)
{
    InitCourseBuffer();
    CourseBuf.Name = name;
    CourseBuf.CommonPoint = {};
    int controls = 0;
    for (qsizetype pos = 0; pos < codes.size(); ++pos) {
        CourseBuf.Code[size_t(pos)][1] = uint16_t(codes[pos]);
        if (PointKindOfNumber(codes[pos]) == pkControl) ++controls;
    }
    CourseBuf.Controls = int16_t(controls);
    CourseBuf.LastPosition = int16_t(codes.size() - 2);
    CourseBuf.CommonPoint[0] = 1;
    CourseBuf.CommonPoint[size_t(codes.size() - 1)] = 1;
    if (!AppendCurrentRecord(rkCourse)) return -1;
    return CourseBuf.Header.Id;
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
inline TCourseRecord forkedRelay(const QString &name)
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = name;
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
    return course;
}

inline TCourseRecord relay()
{
    TCourseRecord course = forkedRelay(QStringLiteral("RELAY"));
    InsertCourseControl(course, 37, 4, true, 1);
    return course;
}

// ---- The map event: three stages on one sheet, for the tests of the map drawing. Needs an
// EventStore opened with three stages. Coordinates are map mm:
//
//   point  x    y     stages     point  x    y     what
//   S1     100  100   1 2 3      601    100  320   class title
//   11     210  250   1          605    260  330   description corner 1
//   F21    120  280   1 2 3      606    330  330   description corner 2
//   31     130  140   1 2 3      620     90   90   plotter adjust point
//   32     180  130   1 2 3      621     80  330   registration cross 1
//   33     220  170   1 2        631     80   80   GPS point
//   34     250  220   1 2        632    320   80   GPS point
//   35     170  220   1 3        651    205  150   crossing point at 0.79 rad
//   36     140  240   1          701    235  195   refreshment
//                                751    150  180   first aid
//                                801    260  120   text "Zakázáno"
//
// 34 is worth 30 points; 34 and 35 form control group 1; 32 has its circle open in sectors 1
// and 9. Line 1 is a hatched forbidden area around (280..310, 140..170), line 2 a marked route
// 33 -> (240, 190) -> 34. Stage 1's courses (ids in this order):
//   MAP-PLAIN  S1 31 32 33 34 35 36 F21, the leg 33-34 along line 2, the leg 35-36 a crossing
//   MAP-PARTS  S1 31 32 33 11 | 34 35 36 F21, map exchange 11 ends part 1
//   MAP-FREE   S1 33 34 35 F21 in free order
//   MAP-RELAY  3 legs, S1 31 | 32 / 33 / 34 | 35 36 F21, common points S1, 31, 35 and F21
// Classes: "H21" runs MAP-PLAIN with EMIT cards; "REL" runs MAP-RELAY with 4 teams of 3 legs.
// Stages 2 and 3 have a course "MAP-S2" (S1 31 32 33 34 F21) and "MAP-S3" (S1 31 32 35 F21).

struct TMapPoint
{
    int Number;
    double X;
    double Y;
    uint16_t Stages; // bit n - 1: stage n
};

inline const QList<TMapPoint> &mapPoints()
{
    static const QList<TMapPoint> points {{1, 100, 100, 0b111}, {11, 210, 250, 0b001},
        {21, 120, 280, 0b111}, {31, 130, 140, 0b111}, {32, 180, 130, 0b111}, {33, 220, 170, 0b011},
        {34, 250, 220, 0b011}, {35, 170, 220, 0b101}, {36, 140, 240, 0b001}, {601, 100, 320, 0b001},
        {605, 260, 330, 0b001}, {606, 330, 330, 0b001}, {620, 90, 90, 0b001}, {621, 80, 330, 0b001},
        {631, 80, 80, 0b001}, {632, 320, 80, 0b001}, {651, 205, 150, 0b001}, {701, 235, 195, 0b001},
        {751, 150, 180, 0b001}, {801, 260, 120, 0b001}};
    return points;
}

// Changes the point of the current stage (and its copies in the other stages).
template<class Edit> void editPoint(int number, Edit edit)
{
    QVERIFY(SeekControl(CurrentStage, number));
    edit(ControlBuf);
    PropagateControl();
}

inline void addLine(const QList<QPointF> &points, int areaStyle)
{
    std::unique_ptr<TLinie> line(new TLinie);
    line->Rec.AreaStyle = int16_t(areaStyle);
    line->Rec.HatchAngle = 45;
    line->Rec.HatchSpacing = 2;
    line->StoreToBuffer();
    QVERIFY(AppendCurrentRecord(rkLine));
    line->LoadFromBuffer();
    int n = 1;
    for (const QPointF &p : points)
        QVERIFY(line->InsertPoint(n++, true, p.x(), p.y()));
}

// The points of the stored line in map mm, read back from the store; none when it is missing.
inline QList<QPointF> linePoints(int32_t lineId)
{
    std::unique_ptr<TLinie> line(LoadLineById(lineId));
    QList<QPointF> points;
    for (int n = 1; line && n <= line->PointCount(); ++n) {
        double x = 0, y = 0;
        line->GetPoint(n, x, y);
        points << QPointF(x, y);
    }
    return points;
}

inline int32_t storeInStage(int stage, const TCourseRecord &course)
{
    TCourseRecord c = course;
    c.Stage = uint16_t(stage);
    return store(c);
}

inline TCourseRecord mapRelay()
{
    return forkedRelay(QStringLiteral("MAP-RELAY"));
}

// The whole map event; current stage 1 afterwards.
inline void addMapEvent()
{
    EventSettingsBuf.StageCount = 3;
    EventSettingsBuf.DescBoxWidth = 6;
    EventSettingsBuf.DescBoxHeight = 6;
    for (int stage = 1; stage <= 3; ++stage) {
        CurrentStage = stage;
        EventSettingsBuf.MapScale[stage] = 10;
        for (const TMapPoint &p : mapPoints()) {
            if (p.Stages & (1u << (stage - 1))) addPoint(p.Number, p.X, p.Y);
        }
    }
    CurrentStage = 1;
    for (const TMapPoint &p : mapPoints()) {
        for (int stage = 2; stage <= 3; ++stage) {
            if (p.Stages & (1u << (stage - 1))) LinkControlToStage(p.Number, stage);
        }
    }
    editPoint(801, [](TControlRecord &c) { c.Text = QStringLiteral("Zakázáno"); });
    editPoint(651, [](TControlRecord &c) { c.CrossingAngle = 79; });
    editPoint(32, [](TControlRecord &c) { c.CircleGapMask = 0x0101; });
    editPoint(34, [](TControlRecord &c) {
        c.ScorePoints = 30;
        c.Group = 1;
    });
    editPoint(35, [](TControlRecord &c) { c.Group = 1; });

    addLine({{280, 140}, {310, 140}, {310, 170}, {280, 170}, {280, 140}}, 1);
    addLine({{220, 170}, {240, 190}, {250, 220}}, 3);

    TCourseRecord plainCourse = singleCourse(QStringLiteral("MAP-PLAIN"), {31, 32, 33, 34, 35, 36});
    plainCourse.Route[3][1] = 2;
    plainCourse.Route[5][1] = uint16_t(-2);
    const int32_t plainId = store(plainCourse);
    store(singleCourse(QStringLiteral("MAP-PARTS"), {31, 32, 33, 11, 34, 35, 36}));
    TCourseRecord freeCourse = singleCourse(QStringLiteral("MAP-FREE"), {33, 34, 35});
    freeCourse.FreeSequence = 1;
    store(freeCourse);
    const int32_t relayId = store(mapRelay());

    CurrentStage = 2;
    storeInStage(2, singleCourse(QStringLiteral("MAP-S2"), {31, 32, 33, 34}));
    CurrentStage = 3;
    storeInStage(3, singleCourse(QStringLiteral("MAP-S3"), {31, 32, 35}));
    CurrentStage = 1;

    InitClassBuffer();
    ClassBuf.Name = QStringLiteral("H21");
    ClassBuf.Course[1] = int16_t(plainId);
    ClassBuf.Emit[1] = 1;
    QVERIFY(AppendCurrentRecord(rkClass));
    InitClassBuffer();
    ClassBuf.Name = QStringLiteral("REL");
    ClassBuf.Course[1] = int16_t(relayId);
    QVERIFY(AppendCurrentRecord(rkClass));
    const int32_t relayClass = GetBufferId(rkClass);
    for (int team = 1; team <= 4; ++team) {
        InitTeamBuffer();
        TeamBuf.Id_Categ = uint16_t(relayClass);
        TeamBuf.TeamNo = 100 + team;
        TeamBuf.NoInCateg = int16_t(team);
        QVERIFY(AppendCurrentRecord(rkTeam));
        const int32_t teamId = GetBufferId(rkTeam);
        for (int leg = 1; leg <= 3; ++leg) {
            InitRunBuffer();
            RunBuf.StageNo = 1;
            RunBuf.Id_Team = uint16_t(teamId);
            RunBuf.Leg = uint8_t(leg);
            RunBuf.Id_Categ = uint16_t(relayClass);
            QVERIFY(AppendCurrentRecord(rkRun));
        }
    }
}

// The map event as the main window shows it: no stage template, a quarter zoom, the usual line
// and circle sizes; current stage 1.
inline void addMapEventForWindow()
{
    addMapEvent();
    for (int stage = 1; stage <= 3; ++stage) {
        EventSettingsBuf.MapZoom[stage] = 0.25;
        EventSettingsBuf.MapFileName[stage].clear();
    }
    EventSettingsBuf.LineWidth = 0.35;
    EventSettingsBuf.ControlCircle = 5;
    EventSettingsBuf.CourseCircle = 6;
    CurrentStage = 1;
}

} // namespace CourseFixture
