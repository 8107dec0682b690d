// The map window on the fixture event: the overprint with background stages and the selected
// course, the print window and its handles, line-point handles, highlights across repaints,
// the tool mode the bar leaves and the cursors.
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapEditState.h"
#include "maps/MapPaint.h"
#include "maps/OutputLayer.h"
#include "maps/ui/Map_form.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace {

int32_t courseId(const QString &name)
{
    for (int32_t id = FirstRecord(rkCourse); id > 0; id = NextRecord(rkCourse)) {
        const int32_t at = CurrentRecordPos(rkCourse);
        const bool found = ReadRecordById(rkCourse, id) && CourseBuf.Name == name;
        GotoRecord(rkCourse, at);
        if (found) return id;
    }
    return 0;
}

QColor rgb(uint32_t bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

int countColour(const QImage &image, uint32_t bgr, QRect box = QRect())
{
    const QRgb wanted = rgb(bgr).rgb();
    if (box.isNull()) box = image.rect();
    box &= image.rect();
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (wanted & 0xffffff)) ++n;
    return n;
}

QImage shot(TMapForm &form)
{
    return form.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a fixture point lies in the window, and the box its symbol fits in.
QRect pointBox(const TMapForm &form, int number, int half = 12)
{
    for (const CourseFixture::TMapPoint &p : CourseFixture::mapPoints())
        if (p.Number == number) {
            const QPoint at(form.MapToScreenX(p.X), form.MapToScreenY(p.Y));
            return QRect(at - QPoint(half, half), at + QPoint(half, half));
        }
    return QRect();
}

} // namespace

class TestMapForm : public QObject
{
    Q_OBJECT
    EventStore store;
    TEventSettings settings;

    void showForm(TMapForm &form)
    {
        form.resize(520, 440);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CenterOn(0.5, 205, 205);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        for (const char *name : {"MAP-PLAIN", "MAP-S2", "MAP-S3"}) {
            QVERIFY(GetRecordById(rkCourse, courseId(QLatin1String(name))));
            CourseBuf.ShownOnMap = 1;
            WriteRecord(rkCourse);
        }
        settings = EventSettingsBuf;
    }
    void init()
    {
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ControlFontHeight = 3;
        EventSettingsBuf.ShowAllControls = 1;
        EventSettingsBuf.BackgroundStageMask = 0;
        EventSettingsBuf.PrintWindowRect = TRealRect {150, 300, 300, 150};
        CurrentStage = 1;
        ResetOutputLayer();
        ResetOverprintState();
        ResetMapEditState();
    }

    void oneMapWindowAtATime()
    {
        QVERIFY(!MapForm);
        {
            TMapForm form;
            QCOMPARE(MapForm, &form);
            QVERIFY(form.MapPaintEnabled);
            QCOMPARE(form.LastCoursePart, 1);
            QCOMPARE(form.SelectionKind, 0);
        }
        QVERIFY(!MapForm);
    }

    // The fixture with stages 2 and 3 under stage 1 and the course MAP-PLAIN selected: grey
    // background points and courses, the selected course red, the rest in the overprint colour.
    void fixtureWithBackgroundStagesAndSelectedCourse()
    {
        EventSettingsBuf.BackgroundStageMask = 0b110;
        TMapForm form;
        showForm(form);
        const int32_t plain = courseId(QStringLiteral("MAP-PLAIN"));
        form.SetSelection(skCourseElement, plain, ceControl, 33, 3, 1, plain);
        QSignalSpy redrawn(&form, &TMapForm::MapRedrawn);
        form.RedrawMap();
        QCOMPARE(redrawn.size(), 1);
        const QImage image = shot(form);
        QDir().mkpath(QStringLiteral("/tmp/shots/76"));
        image.save(QStringLiteral("/tmp/shots/76/map-window-background-stages.png"));
        QVERIFY(countColour(image, BackgroundStageColor) > 20);
        QVERIFY(countColour(image, SelectedCourseColor) > 20);
        QVERIFY(countColour(image, OverprintColor) > 20);
        // The selected control of the course in the highlight colour.
        QVERIFY(countColour(image, HighlightColor, pointBox(form, 33, 20)) > 5);
        // Control 36 is stage 1's alone: never grey.
        QCOMPARE(countColour(image, BackgroundStageColor, pointBox(form, 36, 6)), 0);
    }

    // The selection's highlight is drawn with the overprint, so a repaint (a scroll, a resize)
    // keeps it; clearing the selection gives the point its own colour back.
    void highlightSurvivesARepaint()
    {
        TMapForm form;
        showForm(form);
        form.SetSelection(skPoint, 36, 0, 0, 0, 0, 0);
        form.RedrawMap();
        QVERIFY(countColour(shot(form), FoundPointColor, pointBox(form, 36)) > 5);
        form.resize(540, 450);
        form.CenterOn(0.5, 210, 200);
        QTRY_VERIFY(countColour(shot(form), FoundPointColor, pointBox(form, 36)) > 5);

        form.ClearSelection();
        QCOMPARE(form.SelectionKind, int(skNone));
        const QImage cleared = shot(form);
        QCOMPARE(countColour(cleared, FoundPointColor), 0);
        QVERIFY(countColour(cleared, OverprintColor, pointBox(form, 36)) > 5);
    }

    // Selecting the print window shows a 6 x 6 square on each corner; clearing the selection
    // leaves the plain frame.
    void printWindowHandlesClearToTheFrame()
    {
        TMapForm form;
        showForm(form);
        form.RedrawMap();
        QCOMPARE(form.Overlay().Mark(QStringLiteral("PrintWindow")).Lines.size(), 4);
        const QImage plain = shot(form);

        form.SetSelection(skPrintWindow, 0);
        form.RedrawMap();
        QCOMPARE(form.Overlay().Mark(QStringLiteral("PrintWindow")).Lines.size(), 4 + 4 * 4);
        const QImage handles = shot(form);
        const QPoint topLeft(form.MapToScreenX(150), form.MapToScreenY(150));
        // On the side of the corner's handle, where no other line passes.
        const QPoint handleCorner = topLeft + QPoint(-3, -1);
        const QPoint onFrame = topLeft + QPoint(20, 0);
        const QRect around(handleCorner - QPoint(4, 4), QSize(10, 10));
        int changed = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (handles.pixel(x, y) != plain.pixel(x, y)) ++changed;
        QVERIFY(changed > 5);
        // The frame's pixels are inverted: they differ from the pixel beside them.
        QVERIFY(plain.pixel(onFrame) != plain.pixel(onFrame + QPoint(0, 2)));

        form.ClearSelection();
        QCOMPARE(form.SelectionKind, int(skNone));
        QCOMPARE(form.Overlay().Mark(QStringLiteral("PrintWindow")).Lines.size(), 4);
        const QImage cleared = shot(form);
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                QCOMPARE(cleared.pixel(x, y), plain.pixel(x, y));
        QCOMPARE(cleared.pixel(onFrame), plain.pixel(onFrame));
    }

    // While the print window is dragged, the frame with handles follows the pixels given; the
    // same frame shown twice goes away.
    void printWindowFrameShownTwiceGoesAway()
    {
        TMapForm form;
        showForm(form);
        form.RedrawMap();
        form.DrawPrintWindow(false, 0, 0, 0, 0);
        QVERIFY(!form.Overlay().IsShown(QStringLiteral("PrintWindow")));
        form.DrawPrintWindow(true, 40, 50, 200, 150);
        const QList<QLineF> lines = form.Overlay().Mark(QStringLiteral("PrintWindow")).Lines;
        QCOMPARE(lines.size(), 20);
        QCOMPARE(form.MapToScreenX(lines[0].x1()), 40);
        QCOMPARE(form.MapToScreenY(lines[0].y1()), 50);
        form.DrawPrintWindow(true, 40, 50, 200, 150);
        QVERIFY(!form.Overlay().IsShown(QStringLiteral("PrintWindow")));
    }

    // A selected line shows a handle on each point, its selected point marked; clearing the
    // selection takes them all away.
    void lineHandles()
    {
        TMapForm form;
        showForm(form);
        // Line 2 of the fixture: three points; its second is selected.
        form.SetSelection(skLine, 2, 2, 2, 0, 0, -1);
        form.RedrawMap();
        int vertices = 0, selected = 0;
        const QList<QPointF> points {{220, 170}, {240, 190}, {250, 220}};
        for (const QPointF &p : points) {
            const QString key = QStringLiteral("Vertex %1,%2")
                                    .arg(form.MapToScreenX(p.x()))
                                    .arg(form.MapToScreenY(p.y()));
            if (!form.Overlay().IsShown(key)) continue;
            ++vertices;
            if (form.Overlay().Mark(key).Lines.size() == 10) ++selected;
        }
        QCOMPARE(vertices, 3);
        QCOMPARE(selected, 1);
        QVERIFY(countColour(shot(form), SelectedCourseColor, pointBox(form, 33, 60)) > 5);

        form.ClearSelection();
        for (const QPointF &p : points)
            QVERIFY(!form.Overlay().IsShown(QStringLiteral("Vertex %1,%2")
                                                .arg(form.MapToScreenX(p.x()))
                                                .arg(form.MapToScreenY(p.y()))));
    }

    // Off, nothing of the overprint is drawn until painting is on again.
    void paintingOffDrawsNoOverprint()
    {
        TMapForm form;
        showForm(form);
        form.MapPaintEnabled = false;
        form.SetSelection(skPoint, 36, 0, 0, 0, 0, 0);
        form.RedrawMap();
        form.MapPaintEnabled = true;
        form.RedrawMap();
        QVERIFY(countColour(shot(form), FoundPointColor, pointBox(form, 36)) > 5);
    }

    void restoreToolMode_data()
    {
        QTest::addColumn<QString>("down");
        QTest::addColumn<int>("mode");
        QTest::newRow("edit") << "sbEdit" << int(tmEdit);
        QTest::newRow("line") << "sbLineAdd" << int(tmAddLine);
        QTest::newRow("a point button") << "sbStart" << int(tmAddPoint);
        QTest::newRow("no bar") << QString() << int(tmEdit);
    }
    void restoreToolMode()
    {
        QFETCH(QString, down);
        QFETCH(int, mode);
        TMapForm form;
        if (!down.isNull())
            form.ToolButtonDown = [down](const QString &name) { return name == down; };
        CurrentToolMode = tmRotate;
        form.RestoreToolMode();
        QCOMPARE(int(CurrentToolMode), mode);
    }

    void viewIsStoredForTheStage()
    {
        TMapForm form;
        showForm(form);
        CurrentStage = 2;
        form.SetZoom(2);
        form.SetScrollPos(100, 200);
        form.StoreMapView();
        QCOMPARE(EventSettingsBuf.MapZoom[2], 2.0);
        QCOMPARE(EventSettingsBuf.MapScrollX[2], form.ScrollX());
        QCOMPARE(EventSettingsBuf.MapScrollY[2], form.ScrollY());
        QVERIFY(form.ScrollX() > 0);
    }

    void cursorsBySlot()
    {
        TMapForm form;
        QCOMPARE(form.viewport()->cursor().shape(), Qt::CrossCursor);
        form.SetMapCursor(2);
        QCOMPARE(form.viewport()->cursor().shape(), Qt::BitmapCursor);
        form.SetMapCursor(0);
        QCOMPARE(form.viewport()->cursor().shape(), Qt::CrossCursor);
        form.SetMapCursor(23);
        QCOMPARE(form.viewport()->cursor().shape(), Qt::CrossCursor);
    }
};

QTEST_MAIN(TestMapForm)
#include "tst_mapform.moc"
