// What the course-setting bar stores and shows without its window: the shown flags of the
// stage's courses, the lock, the background stages, the figures of a course, and the list of
// runners' routes with the choice of those shown, over a real event store.

#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "maps/CourseBar.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

namespace {

bool shownOnMap(int32_t id)
{
    return ReadRecordById(rkCourse, id) && CourseBuf.ShownOnMap != 0;
}

// A runner's route of the stage linked to the competitor.
int32_t addRoute(int stage, int runnerId, int drawFlag)
{
    InitLineBuffer();
    LineBuf.Stage = uint16_t(stage);
    LineBuf.RunnerId = uint16_t(runnerId);
    LineBuf.DrawFlag = int16_t(drawFlag);
    if (!AppendCurrentRecord(rkLine)) return -1;
    return GetBufferId(rkLine);
}

int drawFlag(int32_t id)
{
    return ReadRecordById(rkLine, id) ? LineBuf.DrawFlag : -1;
}

TPackedTime minutes(int m, int s)
{
    TPackedTime t;
    t.Minutes = int16_t(m);
    t.Seconds = int8_t(s);
    return t;
}

} // namespace

class TestCourseBar : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CurrentStage = 1;
    }
    void cleanup() { store.close(); }

    // Set and clear write only the courses whose flag changes; invert writes every one. A
    // course deleted meanwhile is skipped without a write.
    void shownFlagsWriteOnlyWhatChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QList<bool>>("after");
        QTest::newRow("set") << int(scSet) << 2 << QList<bool> {true, true, true};
        QTest::newRow("clear") << int(scClear) << 1 << QList<bool> {false, false, false};
        QTest::newRow("invert") << int(scInvert) << 3 << QList<bool> {false, true, true};
    }
    void shownFlagsWriteOnlyWhatChanges()
    {
        QFETCH(int, change);
        QFETCH(int, writes);
        QFETCH(QList<bool>, after);
        const QList<int32_t> ids {EventStore::addCourse(1, QStringLiteral("A")),
            EventStore::addCourse(1, QStringLiteral("B")),
            EventStore::addCourse(1, QStringLiteral("C"))};
        // New courses come shown: only A stays so.
        QCOMPARE(ChangeCourseShown(QStringLiteral("B"), scClear), 0);
        QCOMPARE(ChangeCourseShown(QStringLiteral("C"), scClear), 0);
        const uint64_t before = RecordFileChanges(rkCourse);
        for (const TCourseListItem &course : StageCourses())
            ChangeCourseShown(course.Name, TShownChange(change));
        QCOMPARE(int(RecordFileChanges(rkCourse) - before), writes);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(shownOnMap(ids[i]), after[i]);
        QCOMPARE(ChangeCourseShown(QStringLiteral("GONE"), scInvert), -1);
        QCOMPARE(int(RecordFileChanges(rkCourse) - before), writes);
    }

    // Only the courses of the current stage, in key order; the lock lands on the course of
    // that stage even when another stage has one of the same name.
    void coursesOfTheCurrentStageOnly()
    {
        EventStore::addCourse(1, QStringLiteral("B"));
        EventStore::addCourse(1, QStringLiteral("A"));
        const int32_t b2 = EventStore::addCourse(2, QStringLiteral("B"));
        EventStore::addCourse(2, QStringLiteral("A"));
        CurrentStage = 2;
        const QList<TCourseListItem> list = StageCourses();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].Name, QStringLiteral("A"));
        QCOMPARE(list[1].Name, QStringLiteral("B"));
        QVERIFY(SetCourseLocked(QStringLiteral("B"), true));
        for (int32_t id = 1; id <= 4; ++id) {
            QVERIFY(ReadRecordById(rkCourse, id));
            QCOMPARE(CourseBuf.Locked != 0, id == b2);
        }
        QVERIFY(!SetCourseLocked(QStringLiteral("NONE"), true));
    }

    void backgroundStagesOnlyOfTheEvent()
    {
        EventSettingsBuf.BackgroundStageMask = 0;
        QVERIFY(ToggleBackgroundStage(3));
        QCOMPARE(int(EventSettingsBuf.BackgroundStageMask), 4);
        QVERIFY(!ToggleBackgroundStage(4));
        QVERIFY(ToggleBackgroundStage(3));
        QCOMPARE(int(EventSettingsBuf.BackgroundStageMask), 0);
    }

    void figuresOfOneAndOfSeveralLegs()
    {
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Legs = 1;
        course.Length = 4.25;
        course.Climb = 85;
        course.Controls = 12;
        course.MapParts = 2;
        course.MarkedRouteLine = 7;
        course.Locked = 1;
        TCourseInfoTexts t = CourseInfoTexts(course);
        QVERIFY(!t.SeveralLegs);
        QCOMPARE(t.Length, QStringLiteral("4.250"));
        QCOMPARE(t.Climb, QStringLiteral("  85"));
        QCOMPARE(t.Proc, QStringLiteral("2.0"));
        QCOMPARE(t.Controls, QStringLiteral("12"));
        QCOMPARE(t.Exchanges, QStringLiteral("1"));
        QCOMPARE(t.MarkedRoute, QStringLiteral("7"));
        QVERIFY(t.Locked);

        // The shortest variant of no length gives 0, not a division by zero.
        course.Legs = 3;
        course.MinLength = 0;
        course.MaxLength = 12.5;
        course.MinClimb = 40;
        course.MaxClimb = 250;
        course.MinControls = 9;
        course.MaxControls = 14;
        t = CourseInfoTexts(course);
        QVERIFY(t.SeveralLegs);
        QCOMPARE(t.Length, QStringLiteral("0.000"));
        QCOMPARE(t.Proc, QStringLiteral("0"));
        QCOMPARE(t.Length1, QStringLiteral("12.500"));
        QCOMPARE(t.Climb1, QStringLiteral(" 250"));
        QCOMPARE(t.Proc1, QStringLiteral("2.0"));
        QCOMPARE(t.Controls1, QStringLiteral("14"));
    }

    // One item per route of the stage whose competitor exists, sorted; a competitor without a
    // run in the stage has no class and no time; a long name keeps its route's id all the same.
    void routeItemsAndTheirChoice()
    {
        EventSettingsBuf.ClassNameLength = 4;
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t fast = EventStore::addPerson(QStringLiteral("Fast"));
        const int32_t slow = EventStore::addPerson(QStringLiteral("Slow"));
        const int32_t idle = EventStore::addPerson(QString(45, QLatin1Char('L')));
        EventStore::addRun(1, 0, 0, fast, h21, [](TRunRecord &r) { r.RunTime = minutes(45, 7); });
        EventStore::addRun(1, 0, 0, slow, h21, [](TRunRecord &r) { r.RunTime = minutes(61, 30); });
        EventStore::addRun(2, 0, 0, idle, h21);
        const int32_t slowRoute = addRoute(1, slow, 1);
        const int32_t fastRoute = addRoute(1, fast, 0);
        const int32_t idleRoute = addRoute(1, idle, 0);
        const int32_t goneRoute = addRoute(1, 999, 1);
        addRoute(2, fast, 1);

        const QList<TShownRouteItem> items = ShownRouteItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].LineId, idleRoute);
        QVERIFY(items[0].Text.startsWith(QStringLiteral("     ") + QString(6, QLatin1Char(' '))));
        QCOMPARE(items[1].Text,
            QStringLiteral("H21   45.07 ") + QStringLiteral("Fast").leftJustified(40)
                + QString::number(fastRoute).rightJustified(5));
        QCOMPARE(items[2].LineId, slowRoute);
        QVERIFY(items[2].Shown && !items[1].Shown);

        // Every item shown but the slow one: three writes; the route of no competitor is kept.
        const uint64_t before = RecordFileChanges(rkLine);
        QCOMPARE(StoreShownRoutes(items, {true, true, false}), 3);
        QCOMPARE(int(RecordFileChanges(rkLine) - before), 3);
        QCOMPARE(drawFlag(idleRoute), 1);
        QCOMPARE(drawFlag(fastRoute), 1);
        QCOMPARE(drawFlag(slowRoute), 0);
        QCOMPARE(drawFlag(goneRoute), 1);
        QCOMPARE(StoreShownRoutes(items, {true, true, false}), 0);
    }
};

QTEST_GUILESS_MAIN(TestCourseBar)
#include "tst_coursebar.moc"
