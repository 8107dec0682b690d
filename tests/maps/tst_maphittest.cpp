// What lies under the mouse and what a drag changes, without the window: the reach of a
// segment, the print window's handles and its drag, points found in turn, a dragged point and
// a point dropped on a leg of the fixture's course.
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/MapHitTest.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>

namespace {

// The id is fixed, not looked up by name, so the tests depend on the fixture giving this course id
// 1.
constexpr qint32 PlainCourse = 1; // MAP-PLAIN: S1 31 32 33 34 35 36 F21

// Returns a copy of the shared CourseBuf, so a test may change codes in it without touching the
// buffer or the stored course.
TCourseRecord course(qint32 id)
{
    ReadRecordById(rkCourse, id);
    return CourseBuf;
}

// Looks in CurrentStage, so a test picks the stage by setting it first. A number that is not found
// gives (-1, -1), which fails the comparison instead of passing on what ControlBuf held before.
QPointF pointXY(int number)
{
    if (!SeekControl(CurrentStage, number)) return QPointF(-1, -1);
    return QPointF(ControlBuf.X, ControlBuf.Y);
}

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so points moved or
// dropped in one do not reach the next. Tests that change CurrentStage or MapLocked put them back
// at their end.
class TestMapHitTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<EventStore> event;

private Q_SLOTS:
    void init()
    {
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        // Set after the fixture has run, so that its settings cannot replace these sizes.
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
    }
    // Releases the store before the next init. Otherwise make_unique would build the new store
    // while the old one was still alive.
    void cleanup() { event.reset(); }

    // The reach is 5 in every row and counts sideways only: exactly 5 beside the segment is a hit,
    // but 3 beyond its end is a miss.
    void segmentReach_data()
    {
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<QLineF>("segment");
        QTest::addColumn<bool>("hit");
        const QLineF flat(100, 100, 200, 100);
        QTest::newRow("flat, 4 above the middle") << QPointF(150, 96) << flat << true;
        QTest::newRow("flat, 6 above the middle") << QPointF(150, 94) << flat << false;
        QTest::newRow("flat, beyond its end") << QPointF(203, 100) << flat << false;
        const QLineF upright(100, 100, 100, 200);
        QTest::newRow("upright, 5 beside") << QPointF(105, 150) << upright << true;
        QTest::newRow("upright, past its end") << QPointF(100, 201) << upright << false;
        const QLineF steep(100, 200, 110, 100);
        // Halfway up, at y 150, this segment is at x 105, so the mouse is exactly on it.
        QTest::newRow("steep, on it") << QPointF(105, 150) << steep << true;
        QTest::newRow("steep, above its top") << QPointF(111, 95) << steep << false;
        // The ends are given in descending order, which must not matter. The mouse is 3 below the
        // line y = x, about 2.1 away from it at right angles.
        const QLineF diagonal(200, 200, 100, 100);
        QTest::newRow("diagonal, ends either way") << QPointF(150, 153) << diagonal << true;
    }
    void segmentReach()
    {
        QFETCH(QPointF, mouse);
        QFETCH(QLineF, segment);
        QFETCH(bool, hit);
        QCOMPARE(SegmentHit(mouse.x(), mouse.y(), segment.x1(), segment.y1(), segment.x2(),
                     segment.y2(), 5),
            hit);
    }

    // Handles are numbered clockwise from 1 at the middle of the top edge to 8 at the top-left
    // corner; 0 means none.
    void printWindowHandles_data()
    {
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<int>("handle");
        // The point is 2 from both the top and the right edge, so it is within reach of three
        // handles; the corner must win.
        QTest::newRow("top-right corner over the top edge") << QPoint(298, 102) << 2;
        QTest::newRow("middle of the top edge") << QPoint(200, 103) << 1;
        QTest::newRow("right edge") << QPoint(302, 200) << 3;
        QTest::newRow("bottom-right") << QPoint(300, 300) << 4;
        QTest::newRow("bottom edge") << QPoint(200, 300) << 5;
        QTest::newRow("bottom-left") << QPoint(101, 299) << 6;
        QTest::newRow("left edge") << QPoint(100, 200) << 7;
        QTest::newRow("top-left") << QPoint(100, 100) << 8;
        QTest::newRow("inside") << QPoint(200, 200) << 0;
    }
    void printWindowHandles()
    {
        QFETCH(QPoint, mouse);
        QFETCH(int, handle);
        QRect px;
        // setCoords makes right() and bottom() exactly 300. A QRect built with width and height
        // 200 would end at 299.
        px.setCoords(100, 100, 300, 300);
        QCOMPARE(PrintWindowHandleAt(px, mouse.x(), mouse.y(), 5), handle);
    }

    void printWindowDrag()
    {
        QRect px;
        px.setCoords(100, 100, 300, 300);
        // The bottom-left handle resizes; with Shift the whole window moves.
        QRect grown = DragPrintWindow(px, 6, 80, 330, false);
        QCOMPARE(grown.left(), 80);
        QCOMPARE(grown.bottom(), 330);
        QCOMPARE(grown.right(), 300);
        QCOMPARE(grown.top(), 100);
        // The handle's corner goes from (100, 300) to (80, 330), so all edges shift by -20 across
        // and +30 down: right 300 becomes 280 and top 100 becomes 130.
        QRect moved = DragPrintWindow(px, 6, 80, 330, true);
        QCOMPARE(moved.left(), 80);
        QCOMPARE(moved.right(), 280);
        QCOMPARE(moved.top(), 130);
        QCOMPARE(moved.bottom(), 330);
        // Dragged past the opposite edge, the stored window is the right way round.
        QRect crossed = DragPrintWindow(px, 7, 350, 200, false);
        // The drag itself leaves the rectangle crossed, left 350 against right 300; only storing
        // puts the edges in order.
        QVERIFY(crossed.left() > crossed.right());
        StorePrintWindow(350, 280, 300, 120);
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Left, 300.0);
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Right, 350.0);
        // In the stored window Top is the larger value, the reverse of the pixel rectangle, so 120
        // and 280 change places.
        StorePrintWindow(100, 120, 200, 280);
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Top, 280.0);
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Bottom, 120.0);
    }

    void coordinateText()
    {
        // The stage is calibrated by its GPS points: metres, unless Shift asks for millimetres.
        QCOMPARE(MouseCoordinateText(3.25, 250.5, true), QStringLiteral("[ 3.25,250.50]"));
        // Only the form is checked: two whole numbers without padding or decimals.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[-?\\d+,-?\\d+\\]$"))
                    .match(MouseCoordinateText(3.25, 250.5, false))
                    .hasMatch());
        // The same call without Shift gives millimetres here, so the unit depends on the current
        // stage.
        CurrentStage = 2;
        QCOMPARE(MouseCoordinateText(3.25, 250.5, false), QStringLiteral("[ 3.25,250.50]"));
        CurrentStage = 1;
    }

    void overlappingPointsInTurn()
    {
        // Puts 39 just 1 mm from 31 at (130, 140); the mouse at 130.5 is 0.5 mm from each.
        QVERIFY(AddControl(39, pkControl, QString(), 131, 140));
        qint32 first = 0;
        // The third argument is the id found by the previous press, 0 for none, and the last one
        // receives the id found now. Feeding it back steps through the points and, after the
        // second, returns to the first.
        const int a = FindPointAt(130.5, 140, 0, first);
        qint32 second = 0;
        const int b = FindPointAt(130.5, 140, first, second);
        qint32 third = 0;
        const int c = FindPointAt(130.5, 140, second, third);
        // Compared as sets, because either point may come first.
        QCOMPARE(QSet<int>({a, b}), QSet<int>({31, 39}));
        QCOMPARE(c, a);
        QCOMPARE(third, first);
        // Reach by kind: 3 mm for a text point, 1 mm for an auxiliary one.
        qint32 id = 0;
        QCOMPARE(FindPointAt(262.5, 120, 0, id), 801);
        QVERIFY(AddControl(901, pkAuxiliary, QString(), 50, 50));
        QCOMPARE(FindPointAt(51.2, 50, 0, id), -1);
        QCOMPARE(FindPointAt(50.8, 50, 0, id), 901);
        // Points of another stage are not there.
        CurrentStage = 2;
        QCOMPARE(FindPointAt(262.5, 120, 0, id), -1);
        CurrentStage = 1;
    }

    void courseControlsInTurn()
    {
        TCourseRecord plain = course(PlainCourse);
        // 31 lies at (130, 140), position 1; the start and finish are not controls here.
        QCOMPARE(FindCourseControlAt(plain, 1, 131, 141, 0), 1);
        QCOMPARE(FindCourseControlAt(plain, 1, 100, 100, 0), -1);
        // The same code twice in the course: the next press takes the later one.
        plain.Code[4][1] = 31;
        // The last argument is the position found before. The search goes on after it and wraps
        // round: from 1 to 4, then from 4 back to 1.
        QCOMPARE(FindCourseControlAt(plain, 1, 130, 140, 1), 4);
        QCOMPARE(FindCourseControlAt(plain, 1, 130, 140, 4), 1);
    }

    void draggedPoint()
    {
        QVERIFY(MovePointTo(801, 270, 125));
        QCOMPARE(pointXY(801), QPointF(270, 125));
        // A shared point moves in its other stages too.
        QVERIFY(MovePointTo(31, 135, 145));
        CurrentStage = 2;
        QCOMPARE(pointXY(31), QPointF(135, 145));
        CurrentStage = 1;
        // The lock is indexed by stage. A refused move returns false and leaves the point at (270,
        // 125).
        EventSettingsBuf.MapLocked[1] = 1;
        QVERIFY(!MovePointTo(801, 280, 130));
        QCOMPARE(pointXY(801), QPointF(270, 125));
        EventSettingsBuf.MapLocked[1] = 0;
    }

    void pointDroppedOnLeg_data()
    {
        // The position is that of the leg's first point: leg 1 runs from 31 to 32, leg 6 from 36
        // to the finish.
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QList<int>>("codes"); // positions 0 .. 8 afterwards
        const QList<int> before {1, 31, 32, 33, 34, 35, 36, 21, 0};
        // 39 goes in at position 2 and everything behind it moves up one, the finish from 7 to 8.
        QTest::newRow("control into a leg")
            << 1 << 39 << true << QList<int> {1, 31, 39, 32, 33, 34, 35, 36, 21};
        QTest::newRow("map exchange")
            << 6 << 11 << true << QList<int> {1, 31, 32, 33, 34, 35, 36, 11, 21};
        // A start or finish replaces the old one instead of being inserted, so position 8 stays 0.
        // It is taken only on the leg that touches the old one.
        QTest::newRow("start on the first leg")
            << 0 << 2 << true << QList<int> {2, 31, 32, 33, 34, 35, 36, 21, 0};
        QTest::newRow("start on a middle leg") << 3 << 2 << false << before;
        QTest::newRow("finish on the last leg")
            << 6 << 22 << true << QList<int> {1, 31, 32, 33, 34, 35, 36, 22, 0};
        QTest::newRow("finish on the first leg") << 0 << 22 << false << before;
        QTest::newRow("crossing point") << 2 << 651 << false << before;
    }
    void pointDroppedOnLeg()
    {
        QFETCH(int, pos);
        QFETCH(int, number);
        QFETCH(bool, taken);
        QFETCH(QList<int>, codes);
        // The points 39, 2 and 22 are added here; 11 and 651 are expected from the fixture.
        QVERIFY(AddControl(39, pkControl, QString(), 160, 100));
        QVERIFY(AddControl(2, pkStart, QString(), 60, 60));
        QVERIFY(AddControl(22, pkFinish, QString(), 60, 260));
        int cell = 1;
        QCOMPARE(DropPointOnLeg(PlainCourse, pos, cell, false, number), taken);
        // Read again by id, so the comparison is with the course record and not with a local copy
        // from before the drop.
        const TCourseRecord c = course(PlainCourse);
        QList<int> stored;
        for (int p = 0; p < codes.size(); ++p)
            stored << c.Code[size_t(p)][1];
        QCOMPARE(stored, codes);
        QCOMPARE(cell, 1);
    }
};

QTEST_MAIN(TestMapHitTest)
#include "tst_maphittest.moc"
