// The output layer driven through a recording device: transforms, clipping, plotter commands,
// arcs and circles, styles, the run guard, and the hatching of areas (also painted to a PNG).
#include "common/DefPrint.h"
#include "data/EventSettings.h"
#include "maps/MapGeometry.h"
#include "maps/MapOverlay.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// ClipRect (100, 300, 250, 100) at one printer dot per mm: PrinterX = x - 100, PrinterY = 300 - y.
void setUpPrinter(TRecordingDevice &device)
{
    // The rectangle lists left, top, right, bottom. It goes into the event settings, not into
    // ClipRect, so it must be in place before ResetOutputState at the end of this function.
    EventSettingsBuf.PrintWindowRect = TRealRect {100, 300, 250, 100};
    OutputLayer().OutputType = otPrinter;
    OutputLayer().PrinterMMPerDotX = OutputLayer().PrinterMMPerDotY = 1;
    OutputLayer().PrintZoom = 1;
    // The layer gets the address of the caller's recorder, so the recorder has to outlive the
    // drawing calls that follow.
    InstallOutputDevice(otPrinter, &device);
    ResetOutputState();
}

// A plotter at 0.025 mm a step whose window holds the whole sheet.
void setUpPlotter(TRecordingDevice &device, int pens = 4)
{
    // The step fixes the numbers seen in the recorded commands: 10 mm / 0.025 = 400 steps.
    CurrentPlotterDefinition().SetStep(0.025);
    CurrentPlotterDefinition().SetPens(pens);
    // The window reaches 1000 mm to each side of the origin, so the clipping leaves the
    // coordinates used by the plotter tests alone.
    EventSettingsBuf.PrintWindowRect = TRealRect {-1000, 1000, 1000, -1000};
    OutputLayer().OutputType = otPlotter;
    InstallOutputDevice(otPlotter, &device);
    ResetOutputState();
}

// The plotter's pen positions in mm after each relative move, from (x0, y0).
QList<QPointF> plotterPositions(const QStringList &calls, double x0, double y0)
{
    // The commands are relative, so the position is the running sum. "PR400,-200;" loses its "PR"
    // and its ";" and adds (10, -5) mm; pen commands such as "PU;" carry no distance and are
    // skipped.
    QList<QPointF> points;
    QPointF at(x0, y0);
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("PR"))) continue;
        const QStringList d = call.mid(2).chopped(1).split(',');
        at += QPointF(d[0].toInt() * 0.025, d[1].toInt() * 0.025);
        points << at;
    }
    return points;
}

// Brings atan2's -180 to 180 degrees into one turn, so -90 becomes 270. A rounding error just
// below zero, down to -0.01, stays as it is; otherwise an arc starting at 0 degrees could read as
// nearly 360.
double degreesAround(QPointF p, QPointF centre)
{
    double a = std::atan2(p.y() - centre.y(), p.x() - centre.x()) * 180 / Pi;
    return a < -0.01 ? a + 360 : a;
}

// "Arc ... from x,y to x,y" of a screen at 1 px per mm: the two angles seen around `centre`
// (device y downwards, so the map's angles).
QPair<double, double> arcAngles(const QString &call, QPoint centre)
{
    // Split at the blanks, "Arc 200,200 200x200 from 400,300 to 400,301" has its start point in
    // part 4 and its end point in part 6. Both y values are negated, point and centre alike, which
    // turns the downward pixel axis back into the map's upward one.
    const QStringList parts = call.split(' ');
    auto angle = [&](const QString &pointText) {
        const QStringList xy = pointText.split(',');
        return degreesAround(
            QPointF(xy[0].toInt(), -xy[1].toInt()), QPointF(centre.x(), -centre.y()));
    };
    return {angle(parts.at(4)), angle(parts.at(6))};
}

} // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first to fill the table
// for the slot of the same name. A renamed test therefore needs its _data slot renamed with it, or
// its QFETCH finds no columns.
class TestOutputLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again before each data row. The output layer, the plotter
    // definition and the event settings are globals, so without this a row would inherit the type,
    // scales and pen of the one before.
    void init()
    {
        ResetOutputLayer();
        ResetPlotterDefinition();
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2026, 5, 1), TNewEventOptions());
    }

    void transforms_data();
    void transforms();
    void regionCodes_data();
    void regionCodes();
    void clippedLines_data();
    void clippedLines();
    void plotterMovesAndPens();
    void abortedOutputSendsNothing();
    void plotterArcChords_data();
    void plotterArcChords();
    void circleMasks_data();
    void circleMasks();
    void arcStartingOutsideIsSkipped();
    void pointsBeyondTheDevicePixelsDrawNothing_data();
    void pointsBeyondTheDevicePixelsDrawNothing();
    void drawStyleByDevice_data();
    void drawStyleByDevice();
    void dxfPolylineEndsAtTheWindowEdge();
    void beginOutputReadsTheEventSettings();
    void runGuardKeepsOtherDrawingsOut();
    void settingsFieldsKeepTheirOffsets();
    void overlayMarksToggleLikeTheInvertingPen();

    void segmentIntersection_data();
    void segmentIntersection();
    void lineCircleIntersection_data();
    void lineCircleIntersection();
    void hatchPointsDropNearDuplicates();
    void hatching_data();
    void hatching();
    void hatchingWithoutAreaDrawsNothing_data();
    void hatchingWithoutAreaDrawsNothing();
    void hatchedSquareRendersToPng();
    void painterArcsRunCounterClockwise();
};

void TestOutputLayer::transforms_data()
{
    // Expected pixels, worked out by hand from the geometry that transforms() sets. On the screen
    // y counts down from 600 mm: y = 600 gives 0 - 40 = -40, and y = 0 gives 600 * 4 - 40 = 2360.
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("expected");
    // Screen: 0.5 mm a pixel at zoom 2 (4 px a mm), scrolled by (30, 40).
    QTest::newRow("screen top of the sheet") << int(otScreen) << 0.0 << 600.0 << QPoint(-30, -40);
    // x = 10 mm is 40 px, less the scroll of 30.
    QTest::newRow("screen bottom of the sheet") << int(otScreen) << 10.0 << 0.0 << QPoint(10, 2360);
    // 2.5 px and 3.5 px: halves go to the even neighbour.
    QTest::newRow("screen half down") << int(otScreen) << 8.125 << 600.0 << QPoint(2, -40);
    // 8.375 * 4 - 30 = 3.5, which goes up to 4, while the row before has 2.5 going down to 2.
    // Plain rounding away from zero would give 3 there.
    QTest::newRow("screen half up") << int(otScreen) << 8.375 << 600.0 << QPoint(4, -40);
    // ClipRect (100, 300, ...), print zoom 2, offsets (5, 7).
    QTest::newRow("printer") << int(otPrinter) << 110.0 << 290.0 << QPoint(75, 85);
    // The bitmap takes the print zoom but not the offsets: 10 mm * 2 / 0.5 = 40 both ways. The
    // printer row adds the offsets first: (10 + 5) * 5 = 75 and (10 + 7) * 5 = 85.
    QTest::newRow("bitmap") << int(otBmp) << 110.0 << 290.0 << QPoint(40, 40);
    // The preview subtracts the offsets and leaves the print zoom out: (10 - 5) * 2 = 10 and (10 -
    // 7) * 2 = 6.
    QTest::newRow("preview") << int(otPreview) << 110.0 << 290.0 << QPoint(10, 6);
}

void TestOutputLayer::transforms()
{
    QFETCH(int, type);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPoint, expected);
    TOutputLayerState &s = OutputLayer();
    // The fields are mm per pixel, zoom, and the scroll in x and y, so the scale is 2.0 / 0.5 = 4
    // px a mm.
    s.Screen = TScreenGeometry {0.5, 2.0, 30, 40};
    s.ClipRect = TRealRect {100, 300, 250, 100};
    // Zoom, offsets and the scales of the other devices are set in each row, whatever its type. A
    // transform that picks up a value it should leave alone then gives a wrong pixel.
    s.PrintZoom = 2;
    s.OutputOffsetX = 5;
    s.OutputOffsetY = 7;
    s.PrinterMMPerDotX = s.PrinterMMPerDotY = 0.4; // (x - 100 + 5) * 5
    s.BitmapMMPerPixelX = s.BitmapMMPerPixelY = 0.5; // (x - 100) * 4
    s.PreviewMMPerPixelX = s.PreviewMMPerPixelY = 0.5; // (x - 100 - 5) * 2
    s.OutputType = int16_t(type);
    QCOMPARE(DevicePoint(x, y), expected);
}

void TestOutputLayer::regionCodes_data()
{
    // The sides are numbered 1 to 4 clockwise from the top and the corners 5 to 8 clockwise from
    // the top right; 0 is the window itself.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("code");
    // ClipRect (100, 300, 250, 100); every point on an edge belongs to the window.
    QTest::newRow("inside") << 150.0 << 200.0 << 0;
    QTest::newRow("left edge") << 100.0 << 200.0 << 0;
    QTest::newRow("right edge") << 250.0 << 200.0 << 0;
    QTest::newRow("top edge") << 150.0 << 300.0 << 0;
    QTest::newRow("bottom edge") << 150.0 << 100.0 << 0;
    QTest::newRow("corner") << 250.0 << 300.0 << 0;
    QTest::newRow("above") << 150.0 << 301.0 << 1;
    QTest::newRow("right") << 251.0 << 200.0 << 2;
    QTest::newRow("below") << 150.0 << 99.0 << 3;
    QTest::newRow("left") << 99.0 << 200.0 << 4;
    QTest::newRow("above right") << 251.0 << 301.0 << 5;
    QTest::newRow("below right") << 251.0 << 99.0 << 6;
    QTest::newRow("below left") << 99.0 << 99.0 << 7;
    QTest::newRow("above left") << 99.0 << 301.0 << 8;
    // y = 300 lies exactly on the top edge and so is not above it: the code is that of the right
    // side, 2, and not of the corner, 5.
    QTest::newRow("right of the top edge") << 251.0 << 300.0 << 2;
}

void TestOutputLayer::regionCodes()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, code);
    // The code depends on ClipRect alone, so it is written directly and no device or reset is
    // needed.
    OutputLayer().ClipRect = TRealRect {100, 300, 250, 100};
    QCOMPARE(ClipRegionCode(x, y), code);
}

void TestOutputLayer::clippedLines_data()
{
    // Each row holds the device calls expected for one GoTo. A MoveTo appears when the visible
    // part does not begin where the line itself begins.
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("penDown");
    QTest::addColumn<QStringList>("calls");
    // On the printer x - 100 and 300 - y; on the screen at 1 px a mm, 600 - y.
    QTest::newRow("entering") << int(otPrinter) << QPointF(50, 200) << QPointF(200, 200) << true
                              << QStringList {"MoveTo 0,100", "LineTo 100,100"};
    // The line leaves through x = 250, a quarter of the way along, where y = 200 + 80 / 4 = 220;
    // that is dot (150, 80). The start is inside, so no MoveTo is needed.
    QTest::newRow("leaving") << int(otPrinter) << QPointF(200, 200) << QPointF(400, 280) << true
                             << QStringList {"LineTo 150,80"};
    QTest::newRow("crossing") << int(otPrinter) << QPointF(50, 200) << QPointF(300, 200) << true
                              << QStringList {"MoveTo 0,100", "LineTo 150,100"};
    // With the pen up a move across the window leaves no trace, not even a MoveTo at the edge.
    QTest::newRow("crossing with the pen up")
        << int(otPrinter) << QPointF(50, 200) << QPointF(300, 200) << false << QStringList {};
    // The ends lie in two different regions, below left (7) and above left (8), yet the line never
    // touches the window. Different codes alone do not mean there is something to draw.
    QTest::newRow("passing by") << int(otPrinter) << QPointF(50, 50) << QPointF(50, 400) << true
                                << QStringList {};
    // Both ends are outside, and x + y = 250 along the line. It enters the left edge at (100, 150)
    // and leaves the bottom edge at (150, 100), so two edges have to be intersected for one line.
    QTest::newRow("crossing a corner") << int(otPrinter) << QPointF(50, 200) << QPointF(200, 50)
                                       << true << QStringList {"MoveTo 0,150", "LineTo 50,200"};
    // A start on the edge counts as inside. Taking it for an entry would add a MoveTo to the point
    // where the device already is.
    QTest::newRow("from the left edge inwards")
        << int(otPrinter) << QPointF(100, 200) << QPointF(200, 200) << true
        << QStringList {"LineTo 100,100"};
    QTest::newRow("from the top edge inwards")
        << int(otPrinter) << QPointF(150, 300) << QPointF(150, 200) << true
        << QStringList {"LineTo 50,100"};
    // A line lying on the edge is drawn in full, as both ends have region code 0.
    QTest::newRow("along the right edge")
        << int(otPrinter) << QPointF(250, 150) << QPointF(250, 250) << true
        << QStringList {"LineTo 150,50"};
    // The screen is not clipped to ClipRect: the same line that the printer cuts at 150 goes
    // through to x = 300.
    QTest::newRow("screen draws whole") << int(otScreen) << QPointF(50, 200) << QPointF(300, 200)
                                        << true << QStringList {"LineTo 300,400"};
}

void TestOutputLayer::clippedLines()
{
    QFETCH(int, type);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, penDown);
    QFETCH(QStringList, calls);
    TRecordingDevice device;
    // Run for the screen row too, since it supplies the ClipRect that the screen is expected to
    // ignore.
    setUpPrinter(device);
    OutputLayer().Screen = TScreenGeometry {1.0, 1.0, 0, 0};
    OutputLayer().OutputType = int16_t(type);
    // The same recorder now sits in the printer's and the screen's place, so a row selects its
    // device through OutputType alone.
    InstallOutputDevice(otScreen, &device);
    ResetOutputState();
    GoTo(from.x(), from.y());
    if (penDown) PenDown();
    // Drops what the positioning and the PenDown sent, leaving the calls of the line under test.
    device.Calls.clear();
    GoTo(to.x(), to.y());
    QCOMPARE(device.Calls, calls);
    // The current point is the target asked for, not the clipped end. In the "leaving" row it is
    // 400 although the device stopped at the edge; the next line has to start from there to keep
    // its direction.
    QCOMPARE(OutputLayer().CurrentPointX, to.x());
}

void TestOutputLayer::plotterMovesAndPens()
{
    TRecordingDevice device;
    setUpPlotter(device);
    GoTo(10, -5);
    // 10 / 0.025 = 400 and -5 / 0.025 = -200. Unlike on the printer, y keeps its sign.
    QCOMPARE(device.Calls, QStringList {"PR400,-200;"});
    device.Calls.clear();
    PenDown();
    GoTo(10.5, -5);
    PenUp();
    // The move is relative to the last position: half a millimetre is 20 steps, not the 420 of the
    // absolute x.
    QCOMPARE(device.Calls, (QStringList {"PD;", "PR20,0;", "PU;"}));

    device.Calls.clear();
    // Of these four calls one reaches the plotter. Choosing the current pen again sends nothing,
    // and numbers outside the definition's range are ignored, leaving pen 3 selected.
    SelectPen(3);
    SelectPen(3);
    SelectPen(9); // above the definition's 4 pens
    SelectPen(-1);
    QCOMPARE(device.Calls, QStringList {"SP3;"});
    QCOMPARE(OutputLayer().CurrentPen, int16_t(3));

    // A definition without pens keeps every selection out.
    CurrentPlotterDefinition().SetPens(0);
    device.Calls.clear();
    SelectPen(1);
    QVERIFY(device.Calls.isEmpty());
    QCOMPARE(OutputLayer().CurrentPen, int16_t(3));
}

// An abort silences the device but not the bookkeeping, so the layer still knows where it stands.
void TestOutputLayer::abortedOutputSendsNothing()
{
    TRecordingDevice device;
    setUpPlotter(device);
    // Raised after the set-up, whose last step resets the output state.
    OutputLayer().PrintAborted = true;
    PenDown();
    GoTo(10, 20);
    DrawCircle(0, 5);
    OutText(QStringLiteral("A"));
    SelectPen(2);
    SetDrawStyle(0xFF, 1, 1);
    QVERIFY(device.Calls.isEmpty());
    // The position is kept in plotter steps and moves on without any command: 10 / 0.025 = 400 and
    // 20 / 0.025 = 800.
    QCOMPARE(OutputLayer().PlotterPosX, 400);
    QCOMPARE(OutputLayer().PlotterPosY, 800);

    // The bitmap is never aborted: its lines go on.
    TRecordingDevice bitmap;
    // PrintAborted is not lowered in between, so the line recorded below shows that the flag does
    // not hold for this type.
    OutputLayer().OutputType = otBmp;
    InstallOutputDevice(otBmp, &bitmap);
    PenDown();
    GoTo(11, 20);
    QCOMPARE(bitmap.Calls.size(), 1);
}

void TestOutputLayer::plotterArcChords_data()
{
    // The chords end every 20 degrees counted from the start of the arc, and the last one is cut
    // short at its end.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QList<double>>("angles");
    QTest::newRow("quarter") << 0.0 << 90.0 << QList<double> {20, 40, 60, 80, 90};
    // Runs counter-clockwise past 360: 300, 320, 340, 360 = 0, 20, and then the remaining 10
    // degrees to 30.
    QTest::newRow("through 0 degrees") << 300.0 << 30.0 << QList<double> {320, 340, 0, 20, 30};
    // 15 degrees are less than one chord, so a single line goes straight to the end.
    QTest::newRow("shorter than a chord") << 10.0 << 25.0 << QList<double> {25};
}

void TestOutputLayer::plotterArcChords()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QList<double>, angles);
    TRecordingDevice device;
    setUpPlotter(device);
    const QPointF centre(100, 100);
    const double r = 50;
    // The angles are passed in radians; the table holds degrees.
    DrawArc(false, centre.x(), centre.y(), r, from / 180 * Pi, to / 180 * Pi);
    // The first move goes to the start with the pen up; the chords follow with it down.
    QCOMPARE(device.Calls.first(), QStringLiteral("PU;"));
    QCOMPARE(device.Calls.at(1).left(2), QStringLiteral("PR"));
    QCOMPARE(device.Calls.at(2), QStringLiteral("PD;"));
    QCOMPARE(device.Calls.last(), QStringLiteral("PU;"));
    // The plotter starts at (0, 0) after the reset, so the sums of the relative moves are map
    // positions.
    const QList<QPointF> points = plotterPositions(device.Calls, 0, 0);
    // Rounding to whole steps shifts a point by up to half a step each way, about 0.018 mm or 0.02
    // degrees at a radius of 50 mm. The limit of 0.05 leaves room for that, but not for errors
    // that add up from chord to chord.
    QVERIFY(std::fabs(degreesAround(points.first(), centre) - from) < 0.05);
    // One more point than chords: the first is the pen-up move to the start.
    QCOMPARE(points.size(), angles.size() + 1);
    for (int i = 0; i < angles.size(); ++i) {
        const double a = degreesAround(points.at(i + 1), centre);
        // A point meant for 0 degrees may land just below the axis and read as 359.98, so the
        // difference is also tried one full turn away.
        QVERIFY2(std::fabs(a - angles.at(i)) < 0.05 || std::fabs(a - angles.at(i) - 360) < 0.05,
            qPrintable(QStringLiteral("chord %1 at %2").arg(i).arg(a)));
    }
}

void TestOutputLayer::circleMasks_data()
{
    // Each of the 16 bits blanks a sector of 22.5 degrees, the lowest bit the one from 0 to 22.5.
    // Neighbouring sectors that stay are drawn as one arc, so a single gap leaves one arc and not
    // fifteen.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<double>>("arcs"); // from, to, from, to...
    QTest::newRow("no gap") << 0 << QList<double> {0, 360};
    QTest::newRow("first sector") << 0x0001 << QList<double> {22.5, 360};
    // The gaps on both sides of 0 degrees, 337.5 to 360 and 0 to 22.5, leave one arc between them.
    QTest::newRow("first and last") << 0x8001 << QList<double> {22.5, 337.5};
    QTest::newRow("last sector") << 0x8000 << QList<double> {0, 337.5};
    // Bits 4 and 8 blank 90 to 112.5 and 180 to 202.5. The pieces before and after 0 degrees are
    // not joined, so three arcs come out instead of two.
    QTest::newRow("two gaps") << 0x0110 << QList<double> {0, 90, 112.5, 180, 202.5, 360};
    // Bit 0 is the one left clear, so just the first sector is drawn.
    QTest::newRow("all but one") << 0xFFFE << QList<double> {0, 22.5};
    QTest::newRow("no sector left") << 0xFFFF << QList<double> {};
}

void TestOutputLayer::circleMasks()
{
    QFETCH(int, mask);
    QFETCH(QList<double>, arcs);
    TRecordingDevice device;
    OutputLayer().Screen = TScreenGeometry {1.0, 1.0, 0, 0};
    InstallOutputDevice(otScreen, &device);
    SetCurrentPoint(300, 300); // screen (300, 300)
    // The second argument is a diameter: 200 mm around (300, 300) gives the box at 200,200 with
    // sides of 200 px.
    DrawCircle(uint16_t(mask), 200);
    QStringList arcCalls = device.Calls.filter(QStringLiteral("Arc "));
    // The list holds two angles for each arc.
    QCOMPARE(arcCalls.size(), arcs.size() / 2);
    for (int i = 0; i < arcCalls.size(); ++i) {
        QVERIFY(arcCalls.at(i).startsWith(QStringLiteral("Arc 200,200 200x200 ")));
        const auto [a1, a2] = arcAngles(arcCalls.at(i), QPoint(300, 300));
        // Whole pixels at a radius of 100 can turn an end by about 0.4 degrees, hence the limit of
        // 0.6.
        QVERIFY2(std::fabs(a1 - arcs.at(2 * i)) < 0.6, qPrintable(arcCalls.at(i)));
        // An arc that ends at 360 degrees is read back by arcAngles as 0.
        const double end = arcs.at(2 * i + 1) == 360 ? 0 : arcs.at(2 * i + 1);
        // The full circle is left out here: its end at 400,301 reads as about 359.4 degrees, and
        // the exact text is compared below instead.
        if (mask != 0) QVERIFY2(std::fabs(a2 - end) < 0.6, qPrintable(arcCalls.at(i)));
    }
    // The closed circle ends one pixel below its start, so the device draws it whole.
    if (mask == 0)
        QCOMPARE(arcCalls.first(), QStringLiteral("Arc 200,200 200x200 from 400,300 to 400,301"));
}

void TestOutputLayer::arcStartingOutsideIsSkipped()
{
    // The start point decides whether an arc is drawn. With centre x = 240 and radius 20 it lies
    // at 260, beyond the right edge at 250.
    TRecordingDevice device;
    setUpPrinter(device);
    // Centre inside, start point (right of the window) outside: nothing reaches the printer.
    DrawArc(false, 240, 200, 20, 0, Pi);
    QVERIFY(device.Calls.filter(QStringLiteral("Arc")).isEmpty());
    // The same arc 40 mm further left starts at (220, 200), inside the window. This shows that the
    // empty result above came from the position and not from the set-up.
    DrawArc(false, 200, 200, 20, 0, Pi);
    QCOMPARE(device.Calls.filter(QStringLiteral("Arc")),
        QStringList {"Arc 80,80 40x40 from 120,100 to 80,100"});
}

void TestOutputLayer::pointsBeyondTheDevicePixelsDrawNothing_data()
{
    // Both rows put the point (300, 300) at or past the limits of a 32-bit pixel coordinate.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("scrollX");
    // 300 mm * 1e9 is 3e11 px, far above the largest int of 2147483647.
    QTest::newRow("zoomed in a billion times") << 1e9 << 0.0;
    // 300 + 2147483000 = 2147483300 still fits an int, but is just 347 below the largest one, so
    // little room is left for anything added to it.
    QTest::newRow("scrolled to the end of the pixels") << 1.0 << -2147483000.0;
}

void TestOutputLayer::pointsBeyondTheDevicePixelsDrawNothing()
{
    QFETCH(double, zoom);
    QFETCH(double, scrollX);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    OutputLayer().Screen = TScreenGeometry {1.0, zoom, int(scrollX), 0};
    InstallOutputDevice(otScreen, &device);
    SetDrawStyle(0, 1, 3);
    SetCurrentPoint(300, 300);
    // A whole circle, one with gaps and a text are tried, since each reaches the device by a
    // different call.
    DrawCircle(0, 5);
    DrawCircle(0x0101, 5);
    OutText(QStringLiteral("31"));
    painter.end();
    // Device and painter are locals, while the layer's pointer to the device would outlive them.
    InstallOutputDevice(otScreen, nullptr);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
}

void TestOutputLayer::drawStyleByDevice_data()
{
    // The recorded text gives the pen colour in hex, the pen width, then the font and its height,
    // both sizes in device pixels.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("style");
    // Asked for green, 2 mm pen, 3 mm font; the event's course colour is red, line 0.6 mm.
    // Screen 4 px a mm; printer 10 dots a mm at print zoom 2; bitmap 5 px a mm; preview 2.
    QTest::newRow("screen") << int(otScreen) << QString("Style pen ff00 8 font - 12");
    QTest::newRow("printer: course colour and width")
        << int(otPrinter) << QString("Style pen ff 6 font Arial 30");
    // The bitmap mixes both sources, with the colour as asked and the event's line width: 0.6 * 5
    // = 3. The font stays at 3 mm * 5 = 15.
    QTest::newRow("bitmap: course width") << int(otBmp) << QString("Style pen ff00 3 font - 15");
    // The other way round from the bitmap: the event's colour with the width asked for, 2 * 2 = 4.
    // The print zoom does not enter.
    QTest::newRow("preview: course colour") << int(otPreview) << QString("Style pen ff 4 font - 6");
}

void TestOutputLayer::drawStyleByDevice()
{
    QFETCH(int, type);
    QFETCH(QString, style);
    // Red sits in the lowest byte, which is why the recorded text says "ff". The colour, like the
    // width, differs from the one asked for, so each row shows which source was used.
    EventSettingsBuf.OverprintColour = 0x0000FF;
    EventSettingsBuf.LineWidth = 0.6;
    TOutputLayerState &s = OutputLayer();
    s.Screen = TScreenGeometry {0.5, 2.0, 0, 0};
    s.PrintZoom = 2;
    s.PrinterMMPerDotX = 0.2;
    s.BitmapMMPerPixelX = 0.4;
    s.PreviewMMPerPixelX = s.PreviewMMPerPixelY = 0.5;
    TRecordingDevice device;
    InstallOutputDevice(type, &device);
    s.OutputType = int16_t(type);
    SetDrawStyle(0x00FF00, 2.0, 3.0);
    QCOMPARE(device.Calls, QStringList {style});
}

// In polyline mode the stretches drawn with the pen down are grouped between DxfBegin and DxfEnd,
// in map millimetres. Clipping splits a group: leaving the window closes it at the edge, and
// coming back opens a new one there.
void TestOutputLayer::dxfPolylineEndsAtTheWindowEdge()
{
    TRecordingDevice device;
    CurrentPlotterDefinition().SetStep(0.025);
    EventSettingsBuf.PrintWindowRect = TRealRect {0, 100, 100, 0};
    OutputLayer().OutputType = otDxf;
    OutputLayer().DxfPolylineMode = 1;
    InstallOutputDevice(otDxf, &device);
    ResetOutputState();
    // Moves with the pen up record nothing; the point turns up later as the start of the first
    // polyline.
    GoTo(10, 10);
    PenDown();
    GoTo(50, 10);
    GoTo(150, 10); // out at x = 100
    // Runs entirely outside and adds no segment, but it moves the current point from which the way
    // back in is computed.
    GoTo(150, 50);
    GoTo(50, 50); // back in at x = 100
    PenUp();
    QCOMPARE(device.Calls,
        (QStringList {"DxfBegin 601.1 10,10", "DxfSegment 601.1 10,10 50,10",
            "DxfSegment 601.1 50,10 100,10", "DxfEnd", "DxfBegin 601.1 100,50",
            "DxfSegment 601.1 100,50 50,50", "DxfEnd"}));
    device.Calls.clear();
    OutText(QStringLiteral("Start"));
    // The text stands at the current point, where the last line ended.
    QCOMPARE(device.Calls, QStringList {"DxfText Start 602.1 50,50 0"});
}

void TestOutputLayer::beginOutputReadsTheEventSettings()
{
    EventSettingsBuf.PrintWindowRect = TRealRect {10, 90, 80, 20};
    // The block numbers are stored as ten times the symbol: 6045 becomes 604.5 below. The other
    // two symbols come from the values left by init().
    EventSettingsBuf.DxfFinishBlock = 6045;
    TRecordingDevice plotter;
    // Makes the recorder refuse to start, so BeginOutput has to report the failure.
    plotter.BeginResult = false;
    CurrentPlotterDefinition().SetPens(4);
    // A pen other than 0, so that the change to pen 0 can be seen.
    OutputLayer().CurrentPen = 2;
    OutputLayer().OutputType = otPlotter;
    InstallOutputDevice(otPlotter, &plotter);
    // A plotter that does not start leaves pen 0 selected.
    QVERIFY(!BeginOutput(0));
    QCOMPARE(plotter.Calls, (QStringList {"Begin 0", "SP0;"}));
    QCOMPARE(OutputLayer().CurrentPen, int16_t(0));
    QCOMPARE(OutputLayer().ClipRect.Bottom, 20.0);
    QCOMPARE(OutputLayer().DxfStartSymbol, 601.0);
    QCOMPARE(OutputLayer().DxfControlSymbol, 602.0);
    QCOMPARE(OutputLayer().DxfFinishSymbol, 604.5);
    QVERIFY(!OutputLayer().InsideWindow); // (0, 0) lies outside this window
    QVERIFY(!OutputLayer().TemplateAvailable);

    // Going back to the screen has to clear the kind in the event settings as well as the layer's
    // own type.
    EventSettingsBuf.PrintOutputKind = 3;
    ReturnToScreenOutput();
    QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
    QCOMPARE(EventSettingsBuf.PrintOutputKind, int16_t(0));
}

void TestOutputLayer::runGuardKeepsOtherDrawingsOut()
{
    TRecordingDevice plotter;
    CurrentPlotterDefinition().SetDelay(0.5);
    // Starts as true, so the check at the end fails if the hook never ran, as well as if the
    // preview got in.
    bool previewStarted = true;
    int waits = 0;
    // The preview asks to paint while the plotter waits: it must not get in.
    SetOutputWaitHook([&](double seconds) {
        QCOMPARE(seconds, 0.5);
        ++waits;
        TOutputRun preview(otPreview);
        previewStarted = preview.Started();
    });
    {
        // The run lasts as long as this object. The block around it ends the run before the checks
        // that follow.
        TOutputRun run(otPlotter);
        QVERIFY(run.Started());
        QVERIFY(OutputRunActive());
        setUpPlotter(plotter);
        GoTo(1, 1);
        QCOMPARE(OutputLayer().OutputType, int16_t(otPlotter));
    }
    QCOMPARE(waits, 1);
    QVERIFY(!previewStarted);
    QVERIFY(!OutputRunActive());
    // The end of the run hands the layer back to the screen, although setUpPlotter had set the
    // plotter inside it.
    QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
    // A run of another kind can start now, so the guard was released and not just marked as idle.
    TOutputRun again(otBmp);
    QVERIFY(again.Started());
}

// Pins the byte positions in the encoded record. Inserting or resizing a field ahead of these
// would shift them, and records encoded earlier would be read wrongly.
void TestOutputLayer::settingsFieldsKeepTheirOffsets()
{
    TEventSettings s;
    InitEventSettingsBuffer(s, QDate(2026, 5, 1), TNewEventOptions());
    s.MapTemplateOn = 1;
    s.PrintWindowRect = TRealRect {1.5, 250, 300, -2};
    s.PrintOutputKind = 4;
    // The three blocks get distinct values, so two swapped fields cannot pass unnoticed.
    s.DxfStartBlock = 7001;
    s.DxfControlBlock = 7002;
    s.DxfFinishBlock = 7004;
    QByteArray bytes;
    QVERIFY(s.encode(bytes));
    // Reads a little-endian 16-bit number. The uchar casts matter where char is signed: 6030 is
    // 0x178E, and its low byte 0x8E would otherwise turn negative and overwrite the high byte in
    // the OR.
    auto le16 = [&](int at) { return int16_t(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    QCOMPARE(uchar(bytes[278]), uchar(1));
    QCOMPARE(le16(1879), int16_t(4));
    QCOMPARE(le16(1977), int16_t(7001));
    QCOMPARE(le16(1979), int16_t(7002));
    // This field and the one at 1985 keep their defaults. They lie between and after the changed
    // ones, so a write that is one field off shows here.
    QCOMPARE(le16(1981), int16_t(6030));
    QCOMPARE(le16(1983), int16_t(7004));
    QCOMPARE(le16(1985), int16_t(6050));
    // The way back uses a fraction and a negative value, which an integer or unsigned field would
    // lose.
    TEventSettings back;
    QVERIFY(back.decode(bytes));
    QCOMPARE(back.PrintWindowRect.Left, 1.5);
    QCOMPARE(back.PrintWindowRect.Top, 250.0);
    QCOMPARE(back.PrintWindowRect.Right, 300.0);
    QCOMPARE(back.PrintWindowRect.Bottom, -2.0);
}

void TestOutputLayer::overlayMarksToggleLikeTheInvertingPen()
{
    TRecordingDevice screen;
    OutputLayer().Screen = TScreenGeometry {1.0, 1.0, 0, 0};
    InstallOutputDevice(otScreen, &screen);
    // A frame drawn on the screen while a mark is made goes into the mark, not onto the map.
    TOverlayMark frame;
    // The mark is filled through this pointer until EndOverlayMark, so it has to stay alive that
    // long.
    BeginOverlayMark(&frame);
    GoTo(10, 590);
    PenDown();
    GoTo(30, 590);
    GoTo(30, 580);
    PenUp();
    // With the pen up this move must not add a third line to the mark.
    GoTo(50, 50);
    EndOverlayMark();
    QVERIFY(screen.Calls.filter(QStringLiteral("LineTo")).isEmpty());
    // The lines are kept in map millimetres, not pixels, so Paint can place them with the screen
    // geometry it is given.
    QCOMPARE(frame.Lines, (QList<QLineF> {QLineF(10, 590, 30, 590), QLineF(30, 590, 30, 580)}));

    TMapOverlay overlay;
    // Toggle works by name and content: an unknown name is shown, a known name with other lines is
    // replaced, and the same lines again remove it.
    overlay.Toggle(QStringLiteral("frame"), frame);
    QVERIFY(overlay.IsShown(QStringLiteral("frame")));
    TOverlayMark moved = frame;
    // Shifts the top line alone, to x = 15 to 35, which is enough to make the two marks unequal.
    moved.Lines[0].translate(5, 0);
    overlay.Toggle(QStringLiteral("frame"), moved); // drawn elsewhere: the new place shows
    QCOMPARE(overlay.Mark(QStringLiteral("frame")), moved);

    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        overlay.Paint(painter, OutputLayer().Screen);
    }
    QCOMPARE(image.pixel(20, 10), qRgb(0, 0, 0)); // (20, 590) mm on the moved top line
    // Row 20 is y = 580, where the frame has just the lower end of its right side at x = 30.
    QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));

    overlay.Toggle(QStringLiteral("frame"), moved); // the same mark again: erased
    QVERIFY(overlay.IsEmpty());
}

void TestOutputLayer::segmentIntersection_data()
{
    // With the flag set the point must lie on both segments; without it the segments stand for
    // endless lines.
    QTest::addColumn<QList<double>>("segments"); // P1, P2, Q1, Q2
    QTest::addColumn<bool>("within");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("point");
    QTest::newRow("crossing") << QList<double> {0, 0, 10, 10, 0, 10, 10, 0} << true << true
                              << QPointF(5, 5);
    QTest::newRow("parallel") << QList<double> {0, 0, 10, 10, 0, 1, 10, 11} << false << false
                              << QPointF();
    // The end of the first segment lies on the middle of the second. Ends belong to a segment, so
    // this counts as a hit.
    QTest::newRow("touching at an end")
        << QList<double> {0, 0, 10, 0, 10, -5, 10, 5} << true << true << QPointF(10, 0);
    // The lines y = x and x + y = 10 meet at (5, 5), but the segments stop at (1, 1) and (9, 1).
    QTest::newRow("lines meet beyond the segments")
        << QList<double> {0, 0, 1, 1, 10, 0, 9, 1} << true << false << QPointF();
    QTest::newRow("same beyond, without the flag")
        << QList<double> {0, 0, 1, 1, 10, 0, 9, 1} << false << true << QPointF(5, 5);
    // The second line climbs 7 over 3, so it reaches y = 0.1 at x = 0.1 * 3 / 7. The y has to come
    // from the horizontal segment itself and not be recomputed through the slope.
    QTest::newRow("horizontal keeps its y")
        << QList<double> {0, 0.1, 10, 0.1, 0, 0, 3, 7} << true << true << QPointF(0.1 * 3 / 7, 0.1);
    // A vertical segment has no finite slope, so x = 2 is put into the other line.
    QTest::newRow("vertical and sloped")
        << QList<double> {2, -5, 2, 5, 0, 0, 4, 4} << true << true << QPointF(2, 2);
    QTest::newRow("both vertical")
        << QList<double> {2, 0, 2, 5, 3, 0, 3, 5} << false << false << QPointF();
    // The point (1, 1) does lie on the second segment, but two equal ends give no direction to
    // intersect with.
    QTest::newRow("a point is no segment")
        << QList<double> {1, 1, 1, 1, 0, 0, 4, 4} << false << false << QPointF();
}

void TestOutputLayer::segmentIntersection()
{
    QFETCH(QList<double>, segments);
    QFETCH(bool, within);
    QFETCH(bool, found);
    QFETCH(QPointF, point);
    const QList<double> &v = segments;
    double x = 0, y = 0;
    QCOMPARE(
        SegmentIntersection(within, x, y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), found);
    // Without a hit there is no point to compare.
    if (!found) return;
    QVERIFY(std::fabs(x - point.x()) < 1e-9);
    QCOMPARE(y, point.y()); // exact, the horizontal case included
}

void TestOutputLayer::lineCircleIntersection_data()
{
    // Near and far are counted from the first end of the segment. The same line drawn the other
    // way round therefore swaps the two answers, as the vertical rows show.
    QTest::addColumn<QList<double>>("segment");
    QTest::addColumn<bool>("nearPoint");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("point");
    // Circle of radius 5 around the origin.
    QTest::newRow("vertical down, near")
        << QList<double> {0, 10, 0, -10} << true << true << QPointF(0, 5);
    QTest::newRow("vertical down, far")
        << QList<double> {0, 10, 0, -10} << false << true << QPointF(0, -5);
    QTest::newRow("vertical up, near")
        << QList<double> {0, -10, 0, 10} << true << true << QPointF(0, -5);
    QTest::newRow("leftwards, near")
        << QList<double> {10, 0, -10, 0} << true << true << QPointF(5, 0);
    QTest::newRow("rightwards, far")
        << QList<double> {-10, 0, 10, 0} << false << true << QPointF(5, 0);
    // On the diagonal both coordinates are 5 / sqrt(2), about 3.54; starting from the lower left,
    // the negative pair comes first.
    QTest::newRow("sloped, near") << QList<double> {-10, -10, 10, 10} << true << true
                                  << QPointF(-5 / std::sqrt(2.0), -5 / std::sqrt(2.0));
    QTest::newRow("misses") << QList<double> {-10, 6, 10, 6} << true << false << QPointF();
    QTest::newRow("vertical misses") << QList<double> {6, -10, 6, 10} << true << false << QPointF();
    // The endless line would meet the circle at x = -5, but the segment stops at -6.
    QTest::newRow("ends before the circle")
        << QList<double> {-10, 0, -6, 0} << true << false << QPointF();
}

void TestOutputLayer::lineCircleIntersection()
{
    QFETCH(QList<double>, segment);
    QFETCH(bool, nearPoint);
    QFETCH(bool, found);
    QFETCH(QPointF, point);
    double x = 0, y = 0;
    QCOMPARE(LineCircleIntersection(
                 nearPoint, x, y, segment[0], segment[1], segment[2], segment[3], 5, 0, 0),
        found);
    if (found) {
        QVERIFY(std::fabs(x - point.x()) < 1e-9);
        QVERIFY(std::fabs(y - point.y()) < 1e-9);
    }
    // Around another centre the same answer moves with it.
    double sx = 0, sy = 0;
    // Segment and centre are both shifted by (30, -20), which catches a formula that works just
    // for a circle around the origin.
    QCOMPARE(LineCircleIntersection(nearPoint, sx, sy, segment[0] + 30, segment[1] - 20,
                 segment[2] + 30, segment[3] - 20, 5, 30, -20),
        found);
    if (found)
        QVERIFY(std::fabs(sx - 30 - point.x()) < 1e-9 && std::fabs(sy + 20 - point.y()) < 1e-9);
    // A circle without radius holds nothing, not even its centre, and the next check shows that a
    // point on the rim is not inside either.
    QVERIFY(!PointInCircle(0, 0, 0, 0, 0));
    QVERIFY(!PointInCircle(5, 0, 5, 0, 0));
    QVERIFY(PointInCircle(4.9, 0, 5, 0, 0));
}

void TestOutputLayer::hatchPointsDropNearDuplicates()
{
    // The points come back ordered by x, whatever the order in which they were added.
    TBodSortCollection points(true);
    AddHatchPoint(points, 5, 1);
    AddHatchPoint(points, 1, 2);
    AddHatchPoint(points, 5.0005, 3); // within 0.001 mm of x = 5
    // 0.002 mm from x = 5 is beyond the limit, so this one is a point of its own and three remain.
    AddHatchPoint(points, 5.002, 4);
    QCOMPARE(points.Count(), 3);
    QCOMPARE(points.At(0)->X, 1.0);
    QCOMPARE(points.At(1)->Y, 1.0); // the first of the two near points stays
    QCOMPARE(points.At(2)->X, 5.002);
}

namespace {

// The recorded bitmap lines of a hatching at 1 px a mm with ClipRect left -50 and top 50, as
// map segments "x1,y1-x2,y2".
QStringList hatchSegments(const QStringList &calls)
{
    // Reverses the bitmap transform: "LineTo 60,40" becomes the map point 10,10. Calls without a
    // pair of numbers, such as a style, are passed over.
    QStringList segments;
    QString from;
    for (const QString &call : calls) {
        const QStringList xy = call.section(' ', 1).split(',');
        if (xy.size() != 2) continue;
        const QString at
            = QString::number(xy[0].toInt() - 50) + ',' + QString::number(50 - xy[1].toInt());
        if (call.startsWith(QLatin1String("LineTo"))) segments << from + '-' + at;
        // Remembered after a MoveTo and after a LineTo, so connected lines each start where the
        // last one ended.
        from = at;
    }
    return segments;
}

// The outline has four corners and does not repeat the first one at the end. The side of 10 mm is
// a multiple of the spacing of 2, so lines fall on both borders.
THatchArea square(int kind, int angle, double spacing)
{
    THatchArea area;
    area.Kind = int16_t(kind);
    area.Angle = int16_t(angle);
    area.Spacing = spacing;
    area.Outline = {TBod(0, 0), TBod(10, 0), TBod(10, 10), TBod(0, 10)};
    return area;
}

void setUpBitmap(TRecordingDevice &device)
{
    // With this window and 1 px a mm the pixel is (x + 50, 50 - y), which hatchSegments undoes.
    EventSettingsBuf.PrintWindowRect = TRealRect {-50, 50, 50, -50};
    OutputLayer().OutputType = otBmp;
    OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = 1;
    OutputLayer().PrintZoom = 1;
    InstallOutputDevice(otBmp, &device);
    ResetOutputState();
}

} // namespace

void TestOutputLayer::hatching_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QStringList>("segments");
    // From the top down every 2 mm, with both borders included: y = 10, 8, 6, 4, 2, 0. Each line
    // runs against the one before, so the pen begins where it has just stopped instead of going
    // back.
    const QStringList horizontal {
        "0,10-10,10", "10,8-0,8", "0,6-10,6", "10,4-0,4", "0,2-10,2", "10,0-0,0"};
    const QStringList vertical {
        "10,0-10,10", "8,10-8,0", "6,0-6,10", "4,10-4,0", "2,0-2,10", "0,10-0,0"};
    QTest::newRow("horizontal, alternating") << 1 << 0 << horizontal;
    QTest::newRow("vertical") << 1 << 90 << vertical;
    // A cross hatching is the single one followed by a second set turned by 90 degrees.
    QTest::newRow("cross") << 2 << 0 << horizontal + vertical;
    // The second set lies at 180 degrees, which has to give the same lines in the same order as 0
    // degrees.
    QTest::newRow("cross from 90") << 2 << 90 << vertical + horizontal;
}

void TestOutputLayer::hatching()
{
    QFETCH(int, kind);
    QFETCH(int, angle);
    QFETCH(QStringList, segments);
    TRecordingDevice device;
    setUpBitmap(device);
    HatchArea(square(kind, angle, 2));
    QCOMPARE(hatchSegments(device.Calls), segments);
    // The pen must be up afterwards, or the next GoTo would draw a line away from the area.
    QVERIFY(!OutputLayer().PenDownRequested);
}

void TestOutputLayer::hatchingWithoutAreaDrawsNothing_data()
{
    // Each row is an area that gives no line, because of its kind, its outline or its spacing.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("outline");
    QTest::addColumn<double>("spacing");
    QTest::newRow("kind 3") << 3 << QList<double> {0, 0, 10, 0, 10, 10} << 2.0;
    QTest::newRow("two points") << 1 << QList<double> {0, 0, 10, 10} << 2.0;
    // Three points are enough in number, but they lie on one line and enclose nothing.
    QTest::newRow("on one line") << 1 << QList<double> {0, 0, 5, 0, 10, 0} << 2.0;
    // The cross adds a second direction, and that must not bring out lines in a flat outline
    // either.
    QTest::newRow("no height, cross") << 2 << QList<double> {0, 3, 5, 3, 10, 3} << 2.0;
    // A spacing below 0 would walk away from the end for ever.
    QTest::newRow("negative spacing") << 1 << QList<double> {0, 0, 10, 0, 10, 10} << -1.0;
    // 10 mm at this spacing would be ten thousand million lines.
    QTest::newRow("spacing far too fine") << 1 << QList<double> {0, 0, 10, 0, 10, 10} << 1e-9;
}

void TestOutputLayer::hatchingWithoutAreaDrawsNothing()
{
    QFETCH(int, kind);
    QFETCH(QList<double>, outline);
    QFETCH(double, spacing);
    TRecordingDevice device;
    setUpBitmap(device);
    THatchArea area;
    area.Kind = int16_t(kind);
    area.Spacing = spacing;
    // The list holds x and y in turn; a lone last value would be ignored.
    for (int i = 0; i + 1 < outline.size(); i += 2)
        area.Outline.emplace_back(outline[i], outline[i + 1]);
    HatchArea(area);
    QVERIFY(hatchSegments(device.Calls).isEmpty());
}

void TestOutputLayer::hatchedSquareRendersToPng()
{
    // 10 px a mm on a 140 px bitmap whose window starts 2 mm left of and above the square.
    QImage image(140, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    // 14 mm at 0.1 mm a pixel fill the 140 px. The square therefore covers the pixels from 20 to
    // 120 both ways.
    EventSettingsBuf.PrintWindowRect = TRealRect {-2, 12, 12, -2};
    // Set in the event as well, because the bitmap takes its pen width from there: 0.2 / 0.1 = 2
    // px.
    EventSettingsBuf.LineWidth = 0.2;
    OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = 0.1;
    {
        TOutputRun run(otBmp);
        QVERIFY(run.Started());
        InstallOutputDevice(otBmp, &device);
        QVERIFY(BeginOutput(0));
        SetDrawStyle(0xFF00FF, 0.2, 3);
        // At 30 degrees the lines meet the borders at a slant, so their ends have to be computed
        // and are not simply corner coordinates.
        HatchArea(square(2, 30, 2));
        // The outline, to see the hatching end at it.
        const QList<QPointF> corners {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        PenUp();
        GoTo(0, 0);
        PenDown();
        for (const QPointF &p : corners)
            GoTo(p.x(), p.y());
        PenUp();
        // Taken out while the painter is still active, so nothing can reach the device once the
        // painter has ended.
        InstallOutputDevice(otBmp, nullptr);
    }
    painter.end();
    // Kept for a look while the test runs, in a folder of its own rather than where it was started.
    QTemporaryDir pictures;
    const QString name = pictures.filePath(QStringLiteral("hatched-square.png"));
    QVERIFY(image.save(name));
    qInfo("hatched square: %s", qPrintable(name));
    // Magenta lines inside the square, nothing outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
            // The square's 20 to 120 with 3 px to spare on each side, for the width of the pen.
            const bool in = x >= 17 && x <= 123 && y >= 17 && y <= 123;
            (in ? inside : outside)++;
        }
    // The outline alone colours about 4 * 100 * 2 = 800 pixels, so more than 1000 shows that
    // hatching lines are there too.
    QVERIFY(inside > 1000);
    QCOMPARE(outside, 0);
    // On the outline at x = 0, 2 px wide.
    QVERIFY(image.pixel(19, 70) == qRgb(255, 0, 255) || image.pixel(20, 70) == qRgb(255, 0, 255));
}

void TestOutputLayer::painterArcsRunCounterClockwise()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    OutputLayer().Screen = TScreenGeometry {1.0, 1.0, 0, 0};
    InstallOutputDevice(otScreen, &device);
    SetDrawStyle(0, 1, 3);
    SetCurrentPoint(30, 570); // screen (30, 30)
    // The upper twelve bits are gaps, and the four sectors left make 4 * 22.5 = 90 degrees. The
    // radius is 20 px.
    DrawCircle(0xFFF0, 40); // sectors 1 to 4 kept: 0 to 90 degrees
    SetCurrentPoint(70, 530); // screen (70, 70)
    // Far enough away not to touch the points checked on the first circle.
    DrawCircle(0, 20);
    painter.end();
    // Looks at the 3 x 3 pixels around the point, so an arc drawn one pixel off still counts.
    auto inked = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) != qRgb(255, 255, 255)) return true;
        return false;
    };
    // 20 px at 45 degrees are about 14 px each way: (30 + 14, 30 - 14). Were the arc turned the
    // wrong way, it would pass through (44, 44) instead, which is checked below.
    QVERIFY(inked(44, 16)); // 45 degrees: up and right on the screen
    QVERIFY(!inked(16, 44)); // 225 degrees: left out
    QVERIFY(!inked(44, 44)); // 315 degrees: left out
    // The four outermost points of the circle with radius 10 around (70, 70). All four must be
    // inked, so a closed circle does not shrink to an empty arc.
    for (const QPoint p : {QPoint(80, 70), QPoint(70, 60), QPoint(60, 70), QPoint(70, 80)})
        QVERIFY2(inked(p.x(), p.y()), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    InstallOutputDevice(otScreen, nullptr);
}

// Supplies main() with an application object, which drawing text through QPainter needs. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestOutputLayer)
#include "tst_outputlayer.moc"
