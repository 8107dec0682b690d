// The map window driven by the mouse and the keyboard on the fixture event (offscreen): points
// found in turn, the print window's handles and drag, a leg dragged onto a control, a point
// dragged, Delete, the marked-route pick, the move of all controls, lines drawn freehand and
// their points dragged, put in and deleted. With TRELKIN_SHOTS set
// to a folder, the rubber band of a dragged leg is saved there as a picture.
#include "common/TrknConfig.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "maps/CourseOverprint.h"
#include "maps/MapEditState.h"
#include "maps/MapHitTest.h"
#include "maps/OutputLayer.h"
#include "maps/ui/MapPopupMenus.h"
#include "maps/ui/Map_form.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

constexpr qint32 PlainCourse = 1; // MAP-PLAIN: S1 31 32 33 34 35 36 F21
constexpr qint32 RouteLine = 2; // 33 -> (240, 190) -> 34

TCourseRecord course(qint32 id)
{
    ReadRecordById(rkCourse, id);
    return CourseBuf;
}

QPointF pointXY(int number)
{
    if (!SeekControl(CurrentStage, number)) return QPointF(-1, -1);
    return QPointF(ControlBuf.X, ControlBuf.Y);
}

bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}

QList<int> codes(qint32 id)
{
    const TCourseRecord c = course(id);
    QList<int> list;
    for (int p = 0; p <= c.LastPosition + 1; ++p)
        list << c.Code[size_t(p)][1];
    return list;
}

} // namespace

class TestMapEditing : public QObject
{
    Q_OBJECT
    std::unique_ptr<EventStore> event;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TMapForm> form;

    QPoint px(double x, double y) const
    {
        return QPoint(form->MapToScreenX(x), form->MapToScreenY(y));
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent e(type, at, form->viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(form->viewport(), &e);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, at, button, button);
        send(QEvent::MouseButtonRelease, at, button, {});
    }
    // Press, two moves and the release, the left button held between.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, {}, modifiers);
    }
    // The map point of window pixel p.
    QPointF mapAt(QPoint p) const
    {
        return QPointF(form->ScreenToMapX(p.x()), form->ScreenToMapY(p.y()));
    }
    void moveTo(QPoint at, Qt::MouseButtons buttons = {})
    {
        send(QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    // Tool mode 8: a click where the stroke begins, the mouse along it with no button held,
    // and a click on its last point.
    void stroke(const QList<QPoint> &points)
    {
        click(points.first());
        for (qsizetype k = 1; k < points.size(); ++k)
            moveTo(points[k]);
        click(points.last());
    }
    QString lineRubber() const { return QStringLiteral("LineRubber"); }
    QString linePath() const { return QStringLiteral("LinePath"); }
    void showAt(double x, double y, double zoom = 0.5)
    {
        form->resize(520, 440);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->CenterOn(zoom, x, y);
    }

private Q_SLOTS:
    void init()
    {
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles, 3));
        // As an opening does: the key list of the line points follows the new event.
        LoadLinePointKeys();
        dialogs = std::make_unique<ScriptedDialogs>();
        CourseFixture::addMapEvent();
        // Only MAP-PLAIN is shown: its legs are the ones a press finds.
        for (qint32 id = 1; id <= 4; ++id) {
            QVERIFY(GetRecordById(rkCourse, id));
            CourseBuf.ShownOnMap = id == PlainCourse ? 1 : 0;
            WriteRecord(rkCourse);
        }
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ControlFontHeight = 3;
        EventSettingsBuf.ShowAllControls = 1;
        EventSettingsBuf.PrintWindowRect = TRealRect {150, 300, 300, 150};
        TrknConfig.ClickDistance = 5;
        CurrentStage = 1;
        ResetOutputLayer();
        ResetOverprintState();
        ResetMapEditState();
        form = std::make_unique<TMapForm>();
    }
    void cleanup()
    {
        form.reset();
        dialogs.reset();
        event.reset();
    }

    void overlappingPointsTakeTurns()
    {
        QVERIFY(AddControl(39, pkControl, QString(), 131, 140));
        showAt(130, 140);
        const QPoint at = px(130.5, 140);
        QList<int> taken;
        for (int press = 0; press < 3; ++press) {
            click(at);
            QCOMPARE(form->SelectionKind, int(skPoint));
            taken << form->SelectionId;
        }
        QCOMPARE(QSet<int>({taken[0], taken[1]}), QSet<int>({31, 39}));
        QCOMPARE(taken[2], taken[0]);
    }

    void printWindowHandles()
    {
        // A point on the corner: the handle wins.
        QVERIFY(AddControl(39, pkControl, QString(), 300, 300));
        showAt(225, 225, 0.3);
        click(px(300, 300) + QPoint(-2, 2));
        QCOMPARE(form->SelectionKind, int(skPrintWindow));
        QCOMPARE(form->PrintWindowHandle, 2);
        click(px(225, 300) + QPoint(0, 3));
        QCOMPARE(form->PrintWindowHandle, 1);
        QCOMPARE(form->SelectionKind, int(skPrintWindow));

        // The bottom-left handle with Shift moves the whole window, without it resizes it.
        const QPoint corner = px(150, 150);
        drag(corner, corner + QPoint(-40, 20), Qt::ShiftModifier);
        const TRealRect moved = EventSettingsBuf.PrintWindowRect;
        QVERIFY(moved.Left < 140);
        QVERIFY(qAbs((moved.Right - moved.Left) - 150) < 1);
        QVERIFY(qAbs((moved.Top - moved.Bottom) - 150) < 1);
        const QPoint newCorner = px(moved.Left, moved.Bottom);
        drag(newCorner, newCorner + QPoint(40, -20));
        const TRealRect resized = EventSettingsBuf.PrintWindowRect;
        QVERIFY(qAbs(resized.Left - 150) < 1);
        QVERIFY(qAbs(resized.Right - moved.Right) < 1);
        QVERIFY(resized.Right - resized.Left < 140);
        // Dragged past its right edge, the stored window is the right way round.
        const QPoint left = px(resized.Left, 225);
        drag(left, px(resized.Right + 20, 225));
        QVERIFY(EventSettingsBuf.PrintWindowRect.Left < EventSettingsBuf.PrintWindowRect.Right);
        QVERIFY(qAbs(EventSettingsBuf.PrintWindowRect.Left - resized.Right) < 1);
    }

    void legDraggedOntoControl()
    {
        QVERIFY(AddControl(39, pkControl, QString(), 160, 100));
        showAt(155, 125);
        // The leg 31 (130, 140) -> 32 (180, 130) of the shown course.
        const QPoint leg = px(155, 135);
        click(leg);
        QCOMPARE(form->SelectionKind, int(skCourseElement));
        QCOMPARE(form->SelectionId, PlainCourse);
        QCOMPARE(form->SelectionDetail1, int(ceLeg));
        QCOMPARE(form->SelectionDetail2, 1);
        QCOMPARE(form->RubberEndCodes, (std::array<int, 2> {31, 32}));

        send(QEvent::MouseButtonPress, leg, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, px(158, 110), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, px(160, 100), Qt::NoButton, Qt::LeftButton);
        QVERIFY(form->LegRubberDrawn);
        // From both ends of the leg to the mouse, kept when the backing is drawn anew.
        const QImage dragging = form->viewport()->grab().toImage();
        QCOMPARE(form->Overlay().Mark(QStringLiteral("LegRubber")).Lines.size(), 2);
        const QString folder = qEnvironmentVariable("TRELKIN_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            dragging.save(folder + QStringLiteral("/leg-rubber-band.png"));
        }
        send(QEvent::MouseButtonRelease, px(160, 100), Qt::LeftButton, {});
        QCOMPARE(codes(PlainCourse), (QList<int> {1, 31, 39, 32, 33, 34, 35, 36, 21}));
        QVERIFY(!form->LegRubberDrawn);
        QVERIFY(form->Overlay().Mark(QStringLiteral("LegRubber")).Lines.isEmpty());

        // Dropped on empty map nothing changes; a crossing point is no control of a course.
        // The leg 39 (160, 100) -> 32 (180, 130):
        drag(px(170, 115), px(140, 110));
        QVERIFY(!form->LegRubberDrawn);
        drag(px(170, 115), px(205, 150));
        QCOMPARE(form->SelectionDetail2, 2);
        QCOMPARE(codes(PlainCourse), (QList<int> {1, 31, 39, 32, 33, 34, 35, 36, 21}));
    }

    void shiftDropMakesANewControl()
    {
        showAt(155, 125);
        click(px(155, 135));
        QTest::keyPress(form.get(), Qt::Key_Shift);
        QVERIFY(form->ShiftHeld);
        drag(px(155, 135), px(150, 100));
        QTest::keyRelease(form.get(), Qt::Key_Shift);
        QVERIFY(!form->ShiftHeld);
        const QList<int> after = codes(PlainCourse);
        QCOMPARE(after.size(), 9);
        const int added = after[2];
        QCOMPARE(PointKindOfNumber(added), pkControl);
        QVERIFY(qAbs(pointXY(added).x() - 150) < 0.5);
        // Without Shift, empty map takes nothing.
        drag(px(165, 115), px(140, 105));
        QCOMPARE(codes(PlainCourse), after);
    }

    // Tool modes that act at one press and go back to editing.
    void oneShotToolModes()
    {
        showAt(170, 190);
        // Cutting the circle of 32 (gaps in sectors 1 and 9): east of it sector 1, north 5.
        CurrentToolMode = tmCutCircle;
        click(px(181, 130.2));
        QCOMPARE(form->SelectionId, 32);
        QVERIFY(SeekControl(1, 32));
        QCOMPARE(ControlBuf.CircleGapMask, 0x0100u);
        click(px(179.8, 131));
        QVERIFY(SeekControl(1, 32));
        QCOMPARE(ControlBuf.CircleGapMask, 0x0110u);
        QCOMPARE(CurrentToolMode, qint16(tmCutCircle));
        // Only controls are cut.
        click(px(205, 150));
        QCOMPARE(form->SelectionId, 32);

        // The crossing point 651 turned towards the press north of it.
        form->SetSelection(skPoint, 651);
        CurrentToolMode = tmRotate;
        click(px(205, 190));
        QVERIFY(SeekControl(1, 651));
        QCOMPARE(int(ControlBuf.CrossingAngle), 157);
        QCOMPARE(CurrentToolMode, qint16(tmEdit));

        // The code of 36 placed at whole millimetres from it.
        form->SetSelection(skPoint, 36);
        CurrentToolMode = tmPlaceCode;
        click(px(143.4, 242.6));
        QVERIFY(SeekControl(1, 36));
        QCOMPARE(int(ControlBuf.LabelOffsetX), 30);
        QCOMPARE(int(ControlBuf.LabelOffsetY), 30);
        QCOMPARE(int(ControlBuf.LabelMode), 5);

        // The number of 32 in the course.
        form->SetSelection(skCourseElement, PlainCourse, ceControl, 32, 2, 1, PlainCourse);
        CurrentToolMode = tmPlaceNumber;
        click(px(182.2, 127.6));
        QCOMPARE(int(course(PlainCourse).LabelOffsetX[2][1]), 20);
        QCOMPARE(int(course(PlainCourse).LabelOffsetY[2][1]), -20);
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
    }

    void pointDragged()
    {
        showAt(250, 150);
        QString shown;
        form->CoordinatesSink = [&shown](const QString &text) { shown = text; };
        const QPoint from = px(260, 120);
        const QPoint to = from + QPoint(20, -10);
        drag(from, to);
        QCOMPARE(shown,
            MouseCoordinateText(form->ScreenToMapX(to.x()), form->ScreenToMapY(to.y()), false));
        const QPointF moved = pointXY(801);
        QVERIFY(qAbs(moved.x() - form->ScreenToMapX(to.x())) < 0.01);
        QVERIFY(qAbs(moved.y() - form->ScreenToMapY(to.y())) < 0.01);
        QCOMPARE(form->SelectionKind, int(skPoint));
        QCOMPARE(form->SelectionId, 801);

        // Locked controls stay where they are.
        EventSettingsBuf.MapLocked[1] = 1;
        drag(to, to + QPoint(20, 20));
        QCOMPARE(pointXY(801), moved);
    }

    void deleteKey()
    {
        showAt(170, 160);
        // The course is selected by its leg, then its control 32 by a press on it.
        click(px(155, 135));
        click(px(180, 130));
        QCOMPARE(form->SelectionDetail1, int(ceControl));
        QCOMPARE(form->SelectionDetail3, 2);
        dialogs->answers = {mrYes, mrYes};
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QCOMPARE(codes(PlainCourse), (QList<int> {1, 31, 33, 34, 35, 36, 21}));
        QCOMPARE(form->SelectionDetail1, int(ceLeg));
        QCOMPARE(form->SelectionDetail2, 1);
        // The point stays on the map; selected alone, Delete removes it.
        QVERIFY(pointXY(32).x() > 0);
        form->ClearSelection();
        click(px(235, 195));
        QCOMPARE(form->SelectionId, 701);
        dialogs->answers = {mrYes};
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QVERIFY(!SeekControl(1, 701));
    }

    void rightPressOpensTheObjectsMenu()
    {
        showAt(170, 160);
        click(px(180, 130), Qt::RightButton);
        QCOMPARE(form->SelectionKind, int(skPoint));
        QMenu *pointMenu = form->PopupMenus()->Menu(TMapPopupMenus::pmPoint);
        QVERIFY(pointMenu->isVisible());
        pointMenu->close();
        // In another tool mode a right press only returns to editing.
        CurrentToolMode = tmAddPoint;
        click(px(180, 130), Qt::RightButton);
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
        QCOMPARE(PreviousToolMode, qint16(tmAddPoint));
    }

    void markedRoutePick()
    {
        showAt(230, 180);
        form->PopupMenus()->SavedSelection
            = {skCourseElement, PlainCourse, ceLeg, 1, 0, 1, PlainCourse};
        // A press on empty map only returns to editing.
        CurrentToolMode = tmPickMarkedRoute;
        click(px(200, 230));
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
        QCOMPARE(int(course(PlainCourse).Route[1][1]), 0);
        CurrentToolMode = tmPickMarkedRoute;
        click(px(230, 180));
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
        QCOMPARE(int(course(PlainCourse).Route[1][1]), RouteLine);
    }

    void moveAllControls()
    {
        showAt(250, 150);
        const QPointF before = pointXY(801);
        CurrentToolMode = tmMoveControls;
        const QPoint from = px(200, 200);
        drag(from, from + QPoint(30, 0));
        const double dx = form->ScreenToMapX(from.x() + 30) - form->ScreenToMapX(from.x());
        QVERIFY(qAbs(pointXY(801).x() - (before.x() + dx)) < 0.01);
        QCOMPARE(pointXY(801).y(), before.y());
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
    }

    void freehandStrokeMakesALine()
    {
        showAt(150, 200);
        TrknConfig.Smooth = 2;
        CurrentToolMode = tmAddLine;
        const qint32 id = PhysicalRecordCount(rkLine) + 1;
        const QPoint start = px(150, 200) - QPoint(100, 0);
        QList<QPoint> points;
        for (int dx = 0; dx <= 200; ++dx)
            points << start + QPoint(dx, 0);
        click(points.first());
        for (qsizetype k = 1; k < points.size(); ++k)
            moveTo(points[k]);
        QCOMPARE(form->Overlay().Mark(linePath()).Lines.size(), 200);
        click(points.last());
        QVERIFY(!form->LineDrawing);
        QVERIFY(form->Overlay().Mark(linePath()).Lines.isEmpty());
        // Smoothing level 2 keeps a point of a straight stroke every 70 pixels.
        const QList<QPointF> kept = CourseFixture::linePoints(id);
        QCOMPARE(kept.size(), 4);
        for (int k = 0; k < 4; ++k)
            QVERIFY(near(kept[k], mapAt(start + QPoint(std::min(70 * k, 200), 0))));
        QCOMPARE(CurrentToolMode, qint16(tmAddLine));

        // Dragged with the button held, a piece goes straight from the press to the release.
        const QPoint a = px(150, 230), b = a + QPoint(30, 0), c = b + QPoint(0, -40);
        click(a);
        moveTo(a + QPoint(15, 0));
        moveTo(b);
        send(QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
        moveTo(b + QPoint(0, -20), Qt::LeftButton);
        QCOMPARE(form->Overlay().Mark(lineRubber()).Lines.size(), 1);
        moveTo(c, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, c, Qt::LeftButton, {});
        QVERIFY(form->Overlay().Mark(lineRubber()).Lines.isEmpty());
        click(c);
        const QList<QPointF> corner = CourseFixture::linePoints(id + 1);
        QCOMPARE(corner.size(), 3);
        QVERIFY(near(corner[0], mapAt(a)));
        QVERIFY(near(corner[1], mapAt(b)));
        QVERIFY(near(corner[2], mapAt(c)));
    }

    void changePartOfALine()
    {
        // Points 1..8 along y = 250.
        QList<QPointF> eight;
        for (int k = 0; k < 8; ++k)
            eight << QPointF(100 + 10 * k, 250);
        CourseFixture::addLine(eight, 3);
        const qint32 id = PhysicalRecordCount(rkLine);
        showAt(135, 250);
        click(px(125, 250));
        QCOMPARE(form->SelectionKind, int(skLine));
        QCOMPARE(form->SelectionId, id);
        form->PopupMenus()->Item(QStringLiteral("Changepart1"))->trigger();
        QCOMPARE(CurrentToolMode, qint16(tmAddLine));
        QCOMPARE(int(form->LineMode), 2);

        // A stroke a little off the line from beside point 2 to beside point 6.
        const QPoint from = px(110, 250) + QPoint(2, -6);
        const QPoint to = px(150, 250) + QPoint(-2, -6);
        QList<QPoint> path;
        for (int x = from.x(); x <= to.x(); ++x)
            path << QPoint(x, from.y());
        stroke(path);
        const QList<QPointF> after = CourseFixture::linePoints(id);
        QVERIFY(after.size() >= 6);
        QCOMPARE(after.mid(0, 2), eight.mid(0, 2));
        QVERIFY(near(after[2], mapAt(from)));
        QVERIFY(near(after[after.size() - 4], mapAt(to)));
        QCOMPARE(after.mid(after.size() - 3), eight.mid(5));
        for (const QPointF &p : after.mid(2, after.size() - 5))
            QVERIFY(p.y() != 250);
        QCOMPARE(int(form->LineMode), 1);
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
        QCOMPARE(form->SelectionKind, int(skLine));
        QCOMPARE(form->SelectionId, id);
    }

    void toolChangeMidStrokeLeavesNoLine()
    {
        showAt(150, 200);
        const qint32 lines = PhysicalRecordCount(rkLine);
        CurrentToolMode = tmAddLine;
        const QPoint a = px(150, 200);
        click(a);
        for (int dx = 1; dx <= 40; ++dx)
            moveTo(a + QPoint(dx, dx / 2));
        QVERIFY(form->LineDrawing);
        // A right press leaves tool mode 8 for editing.
        click(a + QPoint(40, 20), Qt::RightButton);
        QCOMPARE(CurrentToolMode, qint16(tmEdit));
        QVERIFY(!form->LineDrawing);
        QVERIFY(form->LinePointList.isEmpty());
        QVERIFY(form->Overlay().Mark(linePath()).Lines.isEmpty());

        // Back in mode 8 a new stroke starts afresh, whatever changed the mode.
        CurrentToolMode = tmAddLine;
        const QPoint b = px(160, 230);
        stroke({b, b + QPoint(10, 0), b + QPoint(20, 0)});
        QCOMPARE(PhysicalRecordCount(rkLine), lines + 1);
        QVERIFY(near(CourseFixture::linePoints(lines + 1).first(), mapAt(b)));
        click(a);
        moveTo(a + QPoint(5, 5));
        CurrentToolMode = tmEdit;
        moveTo(a + QPoint(6, 6));
        QVERIFY(!form->LineDrawing);
        QCOMPARE(PhysicalRecordCount(rkLine), lines + 1);
    }

    // The marked route 2: (220, 170) (240, 190) (250, 220).
    void linePointsDraggedInsertedDeleted()
    {
        showAt(235, 195);
        click(px(230, 180));
        QCOMPARE(form->SelectionKind, int(skLine));
        QCOMPARE(form->SelectionId, RouteLine);
        QCOMPARE(form->SelectionDetail1, 0);

        const QPoint second = px(240, 190);
        click(second);
        QCOMPARE(form->SelectionDetail1, 2);
        QCOMPARE(form->SelectionDetail2, 2);
        QCOMPARE(form->RubberEndPx, (std::array<QPoint, 2> {px(220, 170), px(250, 220)}));
        const QPoint to = second + QPoint(15, -10);
        send(QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
        moveTo(to, Qt::LeftButton);
        QVERIFY(form->LinePointDragged);
        QCOMPARE(form->Overlay().Mark(QStringLiteral("LegRubber")).Lines.size(), 2);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, {});
        QVERIFY(!form->LinePointDragged);
        QVERIFY(form->Overlay().Mark(QStringLiteral("LegRubber")).Lines.isEmpty());
        QList<QPointF> points = CourseFixture::linePoints(RouteLine);
        QCOMPARE(points.size(), 3);
        QVERIFY(near(points[1], mapAt(to)));

        // A segment dragged gets a new point there, which becomes the selected one.
        const QPoint middle = (px(220, 170) + to) / 2;
        QVERIFY(QLineF(middle, px(220, 170)).length() > 10 && QLineF(middle, to).length() > 10);
        click(middle);
        QCOMPARE(form->SelectionDetail1, 13);
        QCOMPARE(form->SelectionDetail2, 1);
        const QPoint bend = middle + QPoint(-12, -12);
        drag(middle, bend);
        points = CourseFixture::linePoints(RouteLine);
        QCOMPARE(points.size(), 4);
        QVERIFY(near(points[1], mapAt(bend)));
        QCOMPARE(form->SelectionDetail1, 2);
        QCOMPARE(form->SelectionDetail2, 2);

        // Delete takes the selected point, then with the whole line selected the line.
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QCOMPARE(CourseFixture::linePoints(RouteLine).size(), 3);
        QVERIFY(near(CourseFixture::linePoints(RouteLine)[1], mapAt(to)));
        QCOMPARE(form->SelectionKind, int(skLine));
        QCOMPARE(form->SelectionDetail1, 0);
        QTest::keyClick(form.get(), Qt::Key_Delete);
        QVERIFY(!ReadRecordById(rkLine, RouteLine));
        QVERIFY(CourseFixture::linePoints(RouteLine).isEmpty());
        QCOMPARE(form->SelectionKind, int(skNone));
    }
};

QTEST_MAIN(TestMapEditing)
#include "tst_mapediting.moc"
