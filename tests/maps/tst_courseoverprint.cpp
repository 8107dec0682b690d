// The course overprint on the map event of CourseFixture, driven through a recording device (the
// screen at 10 px a mm, so device points read back as map mm) and painted to a PNG: label texts
// and quadrants, leg gaps and dashes, symbols, the maps of all controls and of a control group.
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/WorkCourseFixture.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cmath>

namespace {

constexpr double PixelsPerMM = 10;

// Screen device points back to map mm.
QPointF mapPoint(int x, int y)
{
    // Device rows grow downwards while map y grows upwards, so y is taken from the top of a 600 mm
    // sheet: the device point 1300,4600 reads back as (130, 140). The constant is a double, so the
    // division keeps the tenths.
    return {x / PixelsPerMM, 600 - y / PixelsPerMM};
}

// `field` counts the space-separated words of the call from 0, and that word must be an "x,y"
// pair. Neither is checked here, so callers test the call's prefix first.
QPointF pointOf(const QString &call, int field)
{
    const QStringList xy = call.split(' ').at(field).split(',');
    return mapPoint(xy[0].toInt(), xy[1].toInt());
}

// "Text x,y label" calls as label -> place in map mm.
QMap<QString, QPointF> texts(const QStringList &calls)
{
    // A map keeps one place per label: when the same text is written twice, the later call
    // replaces the earlier one. Its keys come out sorted, which the test of background stages
    // relies on.
    QMap<QString, QPointF> found;
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("Text "))) continue;
        // Without an end index section() runs to the end of the call, so a label that contains
        // spaces stays whole.
        found.insert(call.section(' ', 2), pointOf(call, 1));
    }
    return found;
}

// The drawn lines as pairs of map points.
QList<QLineF> lines(const QStringList &calls)
{
    // The pen position is followed through the calls, so a MoveTo with three LineTo gives three
    // lines joined end to end. Calls of other kinds are passed over and leave the pen where it
    // was. Before the first MoveTo the pen counts as standing at (0, 0).
    QList<QLineF> found;
    QPointF at;
    for (const QString &call : calls) {
        if (call.startsWith(QLatin1String("MoveTo "))) {
            at = pointOf(call, 1);
        } else if (call.startsWith(QLatin1String("LineTo "))) {
            const QPointF to = pointOf(call, 1);
            found << QLineF(at, to);
            at = to;
        }
    }
    return found;
}

// The match is on the beginning of the call only, so a caller can count a kind of stroke without
// knowing its coordinates.
int countOf(const QStringList &calls, const QString &prefix)
{
    return int(std::count_if(
        calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
}

// The tolerance holds for each axis separately, not for the distance. Its default lies just above
// one pixel of 0.1 mm, so a point that lost less than a pixel on its way through the device still
// matches.
bool near(QPointF a, QPointF b, double tolerance = 0.11)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// A number the fixture does not hold gives (0, 0) with no failure, so ask only for numbers known
// to be on the map.
QPointF fixturePoint(int number)
{
    for (const CourseFixture::TMapPoint &p : CourseFixture::mapPoints())
        if (p.Number == number) return {p.X, p.Y};
    return {};
}

// The quadrant of `label` around `centre`: 1 upper right, 2 upper left, 3 lower left, 4 lower
// right.
int quadrantOf(QPointF label, QPointF centre)
{
    // The comparisons are strict, so a label exactly level with the centre counts as left or
    // lower.
    const bool right = label.x() > centre.x();
    const bool up = label.y() > centre.y();
    return up ? (right ? 1 : 2) : (right ? 4 : 3);
}

} // namespace

// The tests share one map event and steer the drawing through global state: EventSettingsBuf,
// CurrentStage, the work course and the output layer. init() sets that state anew before each
// test, so a test may change settings without putting them back. Most checks then read the strings
// that the recording device collected.
class TestCourseOverprint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The event is built once for the whole class, because the drawing tests only read it. The
    // settings are copied after the fixture has run, so that the copy holds what the fixture put
    // there.
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        // A QVERIFY that fails inside a called function leaves only that function, so the failure
        // has to be asked for here before the settings are taken over.
        if (QTest::currentTestFailed()) return;
        settings = EventSettingsBuf;
    }
    // The stored settings are copied back first and the sizes written over them, not the other way
    // round. The expected numbers of the tests rest on these sizes: a course circle of 6 has a
    // radius of 3 mm, and with a connect distance of 1 a leg stops 4 mm from a control.
    void init()
    {
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ControlFontHeight = 3;
        EventSettingsBuf.ConnectDistance = 1;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.ControlLetters = 1;
        CurrentStage = 1;
        ResetOutputLayer();
        ResetOverprintState();
        ResetWorkCourse();
        OutputLayer().Screen = TScreenGeometry {1 / PixelsPerMM, 1.0, 0, 0};
        InstallOutputDevice(otScreen, &screen);
        // The recorder is a member and lives through all tests, so calls left from the test before
        // must go.
        screen.Calls.clear();
    }
    // This runs after a failed test too, so the layer does not keep a pointer to the recorder
    // between tests.
    void cleanup() { InstallOutputDevice(otScreen, nullptr); }
    void cleanupTestCase() { store.close(); }

    void labelTexts_data();
    void labelTexts();
    void courseNumberKeepsOffTheCodeOnScreen();
    void labelQuadrants_data();
    void labelQuadrants();
    void storedOffsetPlacesTheLabel();
    void legGaps_data();
    void legGaps();
    void branchLegsAreDashedOnTheScreenOnly();
    void crossingLegDrawsNoLine();
    void controlCircleLeavesItsGapSectors();
    void startPointsAtItsNextControl_data();
    void startPointsAtItsNextControl();
    void smallSquareIsQuarterMillimetreOnEveryDevice_data();
    void smallSquareIsQuarterMillimetreOnEveryDevice();
    void dxfWritesBlocks_data();
    void dxfWritesBlocks();
    void backgroundStageLeavesSharedControlsToTheShownStage_data();
    void backgroundStageLeavesSharedControlsToTheShownStage();
    void controlGroupMapShowsOnlyItsControls();
    void allControlsMapRendersToPng();
    void mapFlagsKeepTheirOffsets();
    void mapEventHoldsItsCourses();

private:
    EventStore store;
    // The settings as the fixture left them; init() copies them back and no test writes to them.
    TEventSettings settings;
    // Collects the calls of the screen device. A test that draws twice clears Calls in between, or
    // counts on from the first drawing.
    TRecordingDevice screen;
};

void TestCourseOverprint::labelTexts_data()
{
    QTest::addColumn<QString>("flags"); // L letters, C code with number, D dot, F free-order
                                        // course, N numbers on free-order courses
    QTest::addColumn<int>("labelNumber");
    // 0 stands for a single control outside a course, 1 for a control of the work course.
    QTest::addColumn<int>("inCourse");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "" << 4 << 1 << 0 << 0 << "4";
    QTest::newRow("letter") << "L" << 4 << 1 << 0 << 0 << "D";
    QTest::newRow("letter and code") << "LC" << 4 << 1 << 0 << 0 << "D-45";
    QTest::newRow("code alone without a number") << "C" << -1 << 1 << 0 << 0 << "45";
    QTest::newRow("letter with a dot") << "LD" << 9 << 1 << 0 << 0 << "I.";
    QTest::newRow("number with a dot") << "D" << 9 << 1 << 0 << 0 << "9.";
    QTest::newRow("no dot after 7") << "D" << 7 << 1 << 0 << 0 << "7";
    QTest::newRow("code wins over the dot") << "DC" << 6 << 1 << 0 << 0 << "6-45";
    // Letters cover 1 to 26, so 27 falls back to the plain number.
    QTest::newRow("letters run out after Z") << "L" << 27 << 1 << 0 << 0 << "27";
    QTest::newRow("free order without numbers") << "F" << 3 << 1 << 30 << 0 << "(30)";
    QTest::newRow("free order with numbers") << "FN" << 3 << 1 << 30 << 0 << "3(30)";
    QTest::newRow("points only off free order") << "" << 3 << 1 << 30 << 0 << "3";
    QTest::newRow("single point with points") << "L" << 45 << 0 << 30 << 0 << "45(30)";
    QTest::newRow("single point ignores course flags") << "LCD" << 45 << 0 << 0 << 0 << "45";
    QTest::newRow("in a group") << "" << 3 << 1 << 0 << int(lmInGroup) << "[3]";
    // Here the mode replaces the order number 3 with the control's own code.
    QTest::newRow("free-order control") << "" << 3 << 1 << 0 << int(lmFreeOrder) << "45";
}

void TestCourseOverprint::labelTexts()
{
    QFETCH(QString, flags);
    QFETCH(int, labelNumber);
    QFETCH(int, inCourse);
    QFETCH(int, points);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    TEventSettings &s = EventSettingsBuf;
    // This setting works the other way round from the flag: letters are written when
    // ControlLetters is 0.
    s.ControlLetters = !flags.contains('L');
    s.CardCodeWithNumber = flags.contains('C');
    s.NumberDot = flags.contains('D');
    s.ScoreControlNumbers = flags.contains('N');
    // Control 45 is not in this course. The work course is set for its free-order flag, while
    // code, number and points reach ControlLabelText() as arguments.
    SetWorkCourse({31, 32, 33}, {}, {}, flags.contains('F'));
    QCOMPARE(ControlLabelText(45, labelNumber, inCourse, points, mode), expected);
}

void TestCourseOverprint::labelQuadrants_data()
{
    QTest::addColumn<QList<int>>("codes");
    // Counts from 1 within `codes`, so the test reads the code at position - 1.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("inCourse");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("quadrant");
    // 31 at (130, 140): the start lies to the lower left.
    QTest::newRow("legs from lower left and to upper right")
        << QList<int> {31, 35} << 1 << 1 << false << 2;
    // The legs take quadrants 3 and 4, which leaves 1 as the first free one. In the row before
    // they take 3 and 1, so the label moves on to 2.
    QTest::newRow("legs from lower left and to lower right")
        << QList<int> {31, 32} << 1 << 1 << false << 1;
    // 32 at (180, 130) between 34 (upper right) and 31 (upper left).
    QTest::newRow("legs from upper right and to upper left")
        << QList<int> {34, 32, 31} << 2 << 1 << false << 3;
    QTest::newRow("vertical text starts upper left") << QList<int> {31, 32} << 1 << 1 << true << 2;
    // Both legs leave upwards and block 1 and 2, so vertical text, which would begin at 2, ends in
    // 3.
    QTest::newRow("vertical text moves on past a leg")
        << QList<int> {34, 32, 31} << 2 << 1 << true << 3;
    // The leg to 35 leaves through quadrant 1, yet the label stands there, since a control outside
    // a course does not look at the legs.
    QTest::newRow("single control ignores the legs") << QList<int> {31, 35} << 1 << 0 << false << 1;
}

// The quadrant is read from where the text was written, not from the function that chooses it, so
// choice and placement are tested together. The limit of 2.9 mm comes from the radius 3 x 0.99 =
// 2.97, less the rounding to tenths of a millimetre.
void TestCourseOverprint::labelQuadrants()
{
    QFETCH(QList<int>, codes);
    QFETCH(int, position);
    QFETCH(int, inCourse);
    QFETCH(bool, vertical);
    QFETCH(int, quadrant);
    // The rule itself, as printed: no code beside the circle to keep off.
    EventSettingsBuf.ShowCodes = 0;
    EventSettingsBuf.PlotterFontVertical = vertical ? 1 : 0;
    SetWorkCourse(codes);
    const int code = codes.at(position - 1);
    SetDrawStyle(0xFF00FF, 0.35, 4);
    DrawCourseControl(code, position, position, 6, inCourse, 0, 0, 0xFF00FF);
    const QMap<QString, QPointF> written = texts(screen.Calls);
    QCOMPARE(written.size(), 1);
    const QPointF label = written.first();
    const QPointF centre = fixturePoint(code);
    QCOMPARE(quadrantOf(label, centre), quadrant);
    // The text keeps clear of the circle: its reference point lies at least the circle's
    // radius x 0.99 from the centre in both directions.
    QVERIFY(std::abs(label.x() - centre.x()) >= 2.9 && std::abs(label.y() - centre.y()) >= 2.9);
    // The blocked flags are shared by all labels. They must be clear again after a control is
    // drawn, or the legs of this control would push away the label of the next.
    QVERIFY(!LabelQuadrantBlocked[0] && !LabelQuadrantBlocked[1] && !LabelQuadrantBlocked[2]
        && !LabelQuadrantBlocked[3]);
}

// On the screen with codes shown, a course's number takes another quadrant than the code that
// every control shows beside its circle; printed, the number keeps the free quadrant.
void TestCourseOverprint::courseNumberKeepsOffTheCodeOnScreen()
{
    EventSettingsBuf.ShowCodes = 1;
    SetWorkCourse({31, 32});
    SetDrawStyle(0xFF00FF, 0.35, 4);
    DrawAllControls(false, 0xFF00FF, 1);
    const QPointF code = texts(screen.Calls).value(QStringLiteral("31"));
    // The codes of the whole map are among the calls by now. Without clearing them, the count of
    // one text below could not hold.
    screen.Calls.clear();
    DrawCourseControl(31, 1, 1, 6, 1, 0, 0, 0xFF00FF);
    const QMap<QString, QPointF> written = texts(screen.Calls);
    QCOMPARE(written.size(), 1);
    const QPointF centre = fixturePoint(31);
    QCOMPARE(quadrantOf(code, centre), 1);
    // The legs at 31 leave quadrants 1 and 2 free. The code already stands in 1, so the number
    // takes 2.
    QCOMPARE(quadrantOf(written.first(), centre), 2);

    // The same call with codes off puts the number back into quadrant 1, which shows that the code
    // alone had moved it.
    EventSettingsBuf.ShowCodes = 0;
    screen.Calls.clear();
    DrawCourseControl(31, 1, 1, 6, 1, 0, 0, 0xFF00FF);
    QCOMPARE(quadrantOf(texts(screen.Calls).first(), centre), 1);
}

void TestCourseOverprint::storedOffsetPlacesTheLabel()
{
    SetWorkCourse({31, 35});
    // The offsets count tenths of a millimetre from the control's centre: 25 and -10 move the
    // label of 31 from (130, 140) to (132.5, 139).
    DrawCourseControl(31, 1, 1, 6, 1, 25, -10, 0xFF00FF);
    QVERIFY(near(texts(screen.Calls).value(QStringLiteral("1")), QPointF(132.5, 139)));

    // Every quadrant taken: the label goes to the first one.
    for (bool vertical : {false, true}) {
        EventSettingsBuf.PlotterFontVertical = vertical ? 1 : 0;
        // Filled anew for each text direction, so the second round does not depend on what the
        // first call left in the flags.
        LabelQuadrantBlocked.fill(true);
        QCOMPARE(LabelQuadrant(31, 1, 1, 5, 5), 1);
    }
}

// The gaps are measured from the centres of the two points. At a control the gap is half the
// circle plus the connect distance, 3 + 1 = 4 mm; with a connect distance of 0, a start, a finish
// or a map exchange still keeps 1 mm beyond the radius, so 4 against 3 mm.
void TestCourseOverprint::legGaps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("circle");
    QTest::addColumn<double>("connect");
    QTest::addColumn<double>("gapFrom");
    QTest::addColumn<double>("gapTo"); // -1: no line
    QTest::newRow("control to control") << 31 << 32 << 6.0 << 1.0 << 4.0 << 4.0;
    QTest::newRow("start keeps 1 mm past the circle") << 1 << 31 << 6.0 << 0.0 << 4.0 << 3.0;
    QTest::newRow("finish keeps 1 mm past the circle") << 36 << 21 << 6.0 << 0.0 << 3.0 << 4.0;
    QTest::newRow("into a map exchange") << 33 << 11 << 6.0 << 0.0 << 3.0 << 4.0;
    // Each gap would be 50 + 1 = 51 mm on a leg of about 51 mm, so nothing is left to draw.
    QTest::newRow("gaps longer than the leg") << 31 << 32 << 100.0 << 1.0 << 0.0 << -1.0;
    // 36 -> 21 is 44.72 mm: gaps of 22 and 23 leave nothing, though twice the first would fit.
    QTest::newRow("the finish's wider gap closes the leg")
        << 36 << 21 << 44.0 << 0.0 << 0.0 << -1.0;
    QTest::newRow("missing control") << 31 << 99 << 6.0 << 1.0 << 0.0 << -1.0;
}

void TestCourseOverprint::legGaps()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, circle);
    QFETCH(double, connect);
    QFETCH(double, gapFrom);
    QFETCH(double, gapTo);
    EventSettingsBuf.CourseCircle = circle;
    EventSettingsBuf.ConnectDistance = connect;
    DrawLeg(from, to, 0, 0xFF00FF);
    const QList<QLineF> drawn = lines(screen.Calls);
    // gapFrom has no meaning in these rows. Returning here also keeps the missing control 99 away
    // from fixturePoint().
    if (gapTo < 0) {
        QVERIFY(drawn.isEmpty());
        return;
    }
    QCOMPARE(drawn.size(), 1);
    const QPointF a = fixturePoint(from), b = fixturePoint(to);
    const QLineF leg(a, b);
    // The unit vector along the leg turns a gap into a place on the map. From 31 to 32, (50, -10)
    // over 50.99 mm, a gap of 4 mm puts the line's start at about (133.9, 139.2).
    const QPointF u = (b - a) / leg.length();
    QVERIFY2(near(drawn[0].p1(), a + u * gapFrom), qPrintable(screen.Calls.join('\n')));
    QVERIFY2(near(drawn[0].p2(), b - u * gapTo), qPrintable(screen.Calls.join('\n')));
}

// The same leg is drawn on two devices while CurrentBranch is set: the screen must give dashes,
// the printer one unbroken line.
void TestCourseOverprint::branchLegsAreDashedOnTheScreenOnly()
{
    CurrentBranch = 3;
    DrawLeg(31, 35, 0, 0xFF00FF);
    const QList<QLineF> dashes = lines(screen.Calls);
    // 31 -> 35 is 89.44 mm, less 4 mm at each end: 81.44 mm of 3 mm dashes and 1 mm gaps.
    QCOMPARE(dashes.size(), 21);
    // One dash and its gap take 4 mm, so 20 of them fill 80 mm and the last dash gets the
    // remaining 1.44 mm. The loop stops before that one because it is shorter than 3 mm.
    for (int i = 0; i + 1 < dashes.size(); ++i) {
        QVERIFY(std::abs(dashes[i].length() - 3) < 0.15);
        QVERIFY(std::abs(QLineF(dashes[i].p2(), dashes[i + 1].p1()).length() - 1) < 0.15);
    }

    TRecordingDevice printer;
    EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
    OutputLayer().PrinterMMPerDotX = OutputLayer().PrinterMMPerDotY = 0.1;
    // The run is declared after the recorder and so ends before it is destroyed. The recorder is
    // taken out of the layer by hand below, while it still exists.
    TOutputRun run(otPrinter);
    InstallOutputDevice(otPrinter, &printer);
    ResetOutputState();
    DrawLeg(31, 35, 0, 0xFF00FF);
    InstallOutputDevice(otPrinter, nullptr);
    QCOMPARE(countOf(printer.Calls, QStringLiteral("LineTo")), 1);
}

void TestCourseOverprint::crossingLegDrawsNoLine()
{
    // The third argument of DrawLeg() chooses the way the leg is shown: -2 draws two arcs and no
    // line, -1 draws neither.
    DrawLeg(35, 36, -2, 0xFF00FF);
    QCOMPARE(countOf(screen.Calls, QStringLiteral("LineTo")), 0);
    QCOMPARE(countOf(screen.Calls, QStringLiteral("Arc")), 2);
    // The pen ends at the to point, ready for the next leg.
    QVERIFY(near(
        QPointF(OutputLayer().CurrentPointX, OutputLayer().CurrentPointY), fixturePoint(36), 1e-9));
    // The two arcs of the first call would otherwise be counted again below.
    screen.Calls.clear();
    DrawLeg(35, 36, -1, 0xFF00FF);
    QCOMPARE(countOf(screen.Calls, QStringLiteral("Arc")), 0);
    QCOMPARE(countOf(screen.Calls, QStringLiteral("LineTo")), 0);
}

void TestCourseOverprint::controlCircleLeavesItsGapSectors()
{
    // 32 has bits 0 and 8 set: sectors 1 and 9 (0..22.5 and 180..202.5 degrees) stay open.
    DrawControlPoint(32, true, 0xFF00FF, false);
    // The two open sectors lie opposite each other and cut the circle into two arcs, from 22.5 to
    // 180 and from 202.5 to 360 degrees.
    QCOMPARE(countOf(screen.Calls, QStringLiteral("Arc")), 2);
    // The calls are not cleared in between, so the 3 expected next is the two arcs of 32 and the
    // one unbroken circle of 31.
    DrawControlPoint(31, true, 0xFF00FF, false);
    QCOMPARE(countOf(screen.Calls, QStringLiteral("Arc")), 3);
    // The code beside the circle, with codes shown.
    QVERIFY(texts(screen.Calls).contains(QStringLiteral("32")));
}

// The tip lies 4 mm from the centre of the start at (100, 100). Towards 31 the direction is (30,
// 40) / 50 = (0.6, 0.8), which gives (102.4, 103.2). Without a next control, the direction of the
// text decides.
void TestCourseOverprint::startPointsAtItsNextControl_data()
{
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPointF>("tip");
    QTest::newRow("no next, horizontal text: up") << 0 << false << QPointF(100, 104);
    QTest::newRow("no next, vertical text: left") << 0 << true << QPointF(96, 100);
    // 31 lies 30 right and 40 up of the start.
    QTest::newRow("towards 31") << 31 << false << QPointF(102.4, 103.2);
    QTest::newRow("missing next: default") << 99 << false << QPointF(100, 104);
}

void TestCourseOverprint::startPointsAtItsNextControl()
{
    QFETCH(int, next);
    QFETCH(bool, vertical);
    QFETCH(QPointF, tip);
    EventSettingsBuf.PlotterFontVertical = vertical ? 1 : 0;
    DrawStartSymbol(1, next, false);
    const QList<QLineF> sides = lines(screen.Calls);
    // A closed triangle: each side begins where the one before it ended, so the corners can be
    // read from the ends of the sides.
    QCOMPARE(sides.size(), 3);
    // Corner 3 is the end of the second side.
    QVERIFY2(near(sides[1].p2(), tip), qPrintable(screen.Calls.join('\n')));
    // The remembered last point is the centre of the start, not the corner where the pen stopped.
    // It is kept in map mm and never passes through pixels, so it is compared without a tolerance.
    QCOMPARE(LastPointX, 100.0);
    QCOMPARE(LastPointY, 100.0);
}

void TestCourseOverprint::smallSquareIsQuarterMillimetreOnEveryDevice_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("mmPerPixel");
    QTest::addColumn<int>("width");
    QTest::newRow("screen, 10 px a mm") << int(otScreen) << 0.1 << 2;
    QTest::newRow("bitmap, 100 px a mm") << int(otBmp) << 0.01 << 25;
    QTest::newRow("printer, 600 dpi") << int(otPrinter) << 25.4 / 600 << 6;
    QTest::newRow("coarse screen, at least a pixel") << int(otScreen) << 1.0 << 1;
}

void TestCourseOverprint::smallSquareIsQuarterMillimetreOnEveryDevice()
{
    QFETCH(int, type);
    QFETCH(double, mmPerPixel);
    QFETCH(int, width);
    TOutputLayerState &s = OutputLayer();
    // The scale is given to screen, bitmap and printer alike, so one test body serves each type
    // without choosing the right fields.
    s.Screen.MmPerPixel = mmPerPixel;
    s.BitmapMMPerPixelX = s.BitmapMMPerPixelY = mmPerPixel;
    s.PrinterMMPerDotX = s.PrinterMMPerDotY = mmPerPixel;
    EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
    TRecordingDevice device;
    TOutputRun run(type);
    InstallOutputDevice(type, &device);
    ResetOutputState();
    // The clearing comes after the reset, so the style calls examined below come from drawing the
    // point alone.
    device.Calls.clear();
    DrawControlPoint(631, true, 0xFF00FF, false);
    InstallOutputDevice(type, nullptr);
    // The styles are read from the end: the last but one carries the width of the square, the one
    // before it the point's own width, and the last must bring that width back.
    const QStringList styles = device.Calls.filter(QRegularExpression(QStringLiteral("^Style")));
    QVERIFY(styles.size() >= 3);
    // The blank before the number keeps a width of 2 from matching inside 12.
    QVERIFY2(styles[styles.size() - 2].contains(QStringLiteral(" %1 font").arg(width)),
        qPrintable(styles.join('\n')));
    // The point's own width is given back afterwards.
    QCOMPARE(styles.last().section(' ', 3, 3), styles[styles.size() - 3].section(' ', 3, 3));
    QCOMPARE(countOf(device.Calls, QStringLiteral("LineTo")), 4);
}

void TestCourseOverprint::dxfWritesBlocks_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    // The expected text holds the block's number, the place in map mm and the angle. Unlike on the
    // screen, the coordinates are not pixels: 130,140 is the place of control 31 itself.
    QTest::newRow("control") << 31 << "DxfInsert 602 130,140 0";
    QTest::newRow("start without a next control, upright") << 1 << "DxfInsert 601 100,100 0";
    QTest::newRow("finish") << 21 << "DxfInsert 604 120,280 0";
    QTest::newRow("crossing point with its angle") << 651 << "DxfInsert 606 205,150 45.26";
    QTest::newRow("first aid") << 751 << "DxfInsert 610 150,180 0";
    QTest::newRow("refreshment") << 701 << "DxfInsert 611 235,195 0";
    QTest::newRow("registration cross") << 621 << "DxfInsert 900 80,330 0";
}

void TestCourseOverprint::dxfWritesBlocks()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
    TRecordingDevice dxf;
    TOutputRun run(otDxf);
    InstallOutputDevice(otDxf, &dxf);
    QVERIFY(BeginOutput(0));
    DrawControlPoint(number, true, 0xFF00FF, false);
    InstallOutputDevice(otDxf, nullptr);
    const QStringList inserts = dxf.Calls.filter(QStringLiteral("DxfInsert"));
    QCOMPARE(inserts.size(), 1);
    // Only the beginning of the call is compared, so whatever follows the angle does not matter
    // here.
    QCOMPARE(inserts[0].left(expected.size()), expected);
    // The block replaces the strokes.
    QCOMPARE(countOf(dxf.Calls, QStringLiteral("DxfSegment")), 0);
}

void TestCourseOverprint::backgroundStageLeavesSharedControlsToTheShownStage_data()
{
    // Bit n - 1 of the mask stands for stage n: 0b100 is stage 3 alone, 0b101 stages 1 and 3.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("codes");
    // Stage 3 holds 31 and 32 (shared with 1 and 2) and 35 (shared with 1).
    QTest::newRow("stage 3 itself") << 0 << QStringList {"31", "32", "35"};
    QTest::newRow("under stage 1, nothing of its own") << 0b100 << QStringList {};
    // 35 belongs to stages 1 and 3, both in the mask, so it is drawn. 31 and 32 belong to stage 2
    // as well, which is not in the mask, so they are left out.
    QTest::newRow("35 lies only in shown and background stages") << 0b101 << QStringList {"35"};
}

void TestCourseOverprint::backgroundStageLeavesSharedControlsToTheShownStage()
{
    QFETCH(int, mask);
    QFETCH(QStringList, codes);
    EventSettingsBuf.BackgroundStageMask = uint16_t(mask);
    CurrentStage = 3;
    // CurrentStage is the stage being drawn and the last argument the stage shown on top of it.
    // With an empty mask both are 3, the plain case.
    DrawAllControls(false, 0xC0C0C0, mask == 0 ? 3 : 1);
    // toInt() gives 0 for texts that are not plain numbers, and the range then drops them together
    // with starts and finishes. The sorted keys of texts() fix the order for the comparison.
    QStringList drawn;
    for (const QString &text : texts(screen.Calls).keys())
        if (text.toInt() >= 31 && text.toInt() <= 599) drawn << text;
    QCOMPARE(drawn, codes);
    // Starts and finishes belong to every stage map.
    QVERIFY(texts(screen.Calls).contains(QStringLiteral("1")));
}

void TestCourseOverprint::controlGroupMapShowsOnlyItsControls()
{
    EventSettingsBuf.ShowCodes = 0; // group maps number their controls all the same
    TRecordingDevice printer;
    EventSettingsBuf.PrintWindowRect = TRealRect {0, 600, 600, 0};
    OutputLayer().PrinterMMPerDotX = OutputLayer().PrinterMMPerDotY = 0.1;
    TOutputRun run(otPrinter);
    InstallOutputDevice(otPrinter, &printer);
    QVERIFY(DrawControlGroup(1, true));
    InstallOutputDevice(otPrinter, nullptr);
    QCOMPARE(printer.Calls.first(), QStringLiteral("Begin -1"));
    // A plain list serves here, since only the texts matter and not their places.
    QStringList written;
    for (const QString &call : printer.Calls)
        if (call.startsWith(QLatin1String("Text "))) written << call.section(' ', 2);
    // 34 is worth 30 points, which single controls show.
    QVERIFY2(written.contains(QStringLiteral("34(30)")) && written.contains(QStringLiteral("35")),
        qPrintable(written.join('|')));
    QVERIFY(!written.contains(QStringLiteral("31")));
    // LangText() picks the wording of the language in use, so the check holds in either one.
    QVERIFY(written.contains(LangText("skupina ", "group ") + QStringLiteral("1")));
    // The text point is a map object of every map; labels of other points stay on the screen.
    QVERIFY(written.contains(QStringLiteral("Zakázáno")));
    QVERIFY(!written.contains(QStringLiteral("0")));
}

void TestCourseOverprint::allControlsMapRendersToPng()
{
    // 4 px a mm over the event's corner of the sheet, 60..350 mm.
    QImage image(1160, 1160, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    TRecordingDevice recorder;
    EventSettingsBuf.PrintWindowRect = TRealRect {60, 350, 350, 60};
    int ends = 0;
    // The hook holds a reference to the local counter, so it must be taken out again before this
    // function returns.
    SetEndPlotterOutputHook([&ends] { ++ends; });
    // The map is drawn twice by the same call: the recorder shows which texts were written, the
    // painter gives the pixels. Each pass has its own run, and each must call the end hook once,
    // hence the 2 below.
    for (TOutputDevice *d :
        {static_cast<TOutputDevice *>(&recorder), static_cast<TOutputDevice *>(&device)}) {
        // 0.25 mm a pixel is the 4 px a mm of the image: 290 mm of sheet fill its 1160 pixels
        // exactly.
        OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = 0.25;
        TOutputRun run(otBmp);
        QVERIFY(run.Started());
        InstallOutputDevice(otBmp, d);
        QVERIFY(DrawAllControls(true, 0xFF00FF, 1));
        InstallOutputDevice(otBmp, nullptr);
    }
    // The painter must finish before the image is saved and its pixels are read.
    painter.end();
    QCOMPARE(ends, 2);
    const QString name = QDir::current().absoluteFilePath(QStringLiteral("all-controls.png"));
    QVERIFY(image.save(name));
    qInfo("all controls: %s", qPrintable(name));

    QStringList written;
    for (const QString &call : recorder.Calls)
        if (call.startsWith(QLatin1String("Text "))) written << call.section(' ', 2);
    for (const char *code : {"31", "32", "33", "34(30)", "35", "36", "Zakázáno"})
        QVERIFY2(written.contains(QString::fromUtf8(code)), code);
    QVERIFY(written.contains(LangText("Všechny kontroly", "All controls")));
    // Nothing that only the screen shows: the adjust mark's "0", the labels of starts.
    QVERIFY(!written.contains(QStringLiteral("0")));
    QVERIFY(!written.contains(QStringLiteral("11")));
    SetEndPlotterOutputHook(nullptr);
    // Magenta at every control's circle (radius 2.5 mm, 10 px, to the right of the centre).
    for (int code : {31, 32, 33, 34, 35, 36}) {
        const QPointF c = fixturePoint(code);
        // Places are taken from the upper left corner of the print window: 31 at (130, 140) falls
        // on pixel (280, 840), and its circle passes near x = 290. The search covers a few pixels
        // around that spot, so rounding or a gap in the circle on one side of the centre line does
        // not matter.
        const int x = int((c.x() - 60) * 4), y = int((350 - c.y()) * 4);
        bool found = false;
        for (int dx = 8; dx <= 12 && !found; ++dx)
            for (int dy = -3; dy <= 3 && !found; ++dy)
                found = image.pixel(x + dx, y + dy) == qRgb(255, 0, 255);
        QVERIFY2(found, qPrintable(QString::number(code)));
    }
}

void TestCourseOverprint::mapFlagsKeepTheirOffsets()
{
    // A copy is changed and encoded, so the global settings stay as they are. The bytes sit at
    // fixed places of the record: ShowAllControls and ShowCodes side by side from 274, the stage
    // mask from 2023.
    TEventSettings s = settings;
    s.ShowAllControls = 0;
    s.ShowCodes = 1;
    s.BackgroundStageMask = 0x0205;
    s.ScoreControlNumbers = 0;
    QByteArray bytes;
    QVERIFY(s.encode(bytes));
    // The length is passed because the expected bytes begin with a zero, at which a plain C string
    // would end.
    QCOMPARE(bytes.mid(274, 2), QByteArray("\x00\x01", 2));
    // The mask is stored low byte first, so 0x0205 appears as 05 02.
    QCOMPARE(bytes.mid(2023, 2), QByteArray("\x05\x02", 2));
    QCOMPARE(bytes.at(2266), char(0));
}

// The shared map event as its description says, for the map tests that read its courses.
void TestCourseOverprint::mapEventHoldsItsCourses()
{
    // Reads the global WorkCourse at the moment of the call, so it has to be called again after
    // each load. Empty positions hold 0 and are skipped.
    auto codes = [] {
        QList<int> list;
        for (int p = 0; p < SequencePositions; ++p)
            if (WorkCourse.Codes[size_t(p)] != 0) list << WorkCourse.Codes[size_t(p)];
        return list;
    };
    QVERIFY(LoadWorkCourse(false, true, 1, 0, 0, 0, 0, 0));
    QCOMPARE(codes(), (QList<int> {1, 31, 32, 33, 34, 35, 36, 21}));
    QCOMPARE(int(WorkCourse.Routes[3]), 2);
    // The cast makes the comparison signed whatever the type of the field. -2 is the value that
    // crossingLegDrawsNoLine() passes for a leg drawn as two arcs.
    QCOMPARE(int16_t(WorkCourse.Routes[5]), int16_t(-2));
    QVERIFY(LoadWorkCourse(false, true, 2, 0, 0, 0, 0, 0));
    // The second course differs from the first only by the map exchange 11 between 33 and 34.
    QCOMPARE(codes(), (QList<int> {1, 31, 32, 33, 11, 34, 35, 36, 21}));
    QVERIFY(LoadWorkCourse(false, true, 3, 0, 0, 0, 0, 0));
    QCOMPARE(int(WorkCourse.FreeSequence), 1);

    // The relay: each leg runs one of the three branches between 31 and 35.
    QSet<int> forks;
    // The first two and the last three codes are the same on each leg, and only the third changes.
    // Three legs giving a set of three codes means that no branch is run twice.
    for (int leg = 1; leg <= 3; ++leg) {
        QVERIFY(LoadWorkCourse(true, true, 4, 1, leg, 0, 0, 0));
        const QList<int> legCodes = codes();
        QCOMPARE(legCodes.size(), 6);
        QCOMPARE(legCodes.mid(0, 2), (QList<int> {1, 31}));
        QCOMPARE(legCodes.mid(3), (QList<int> {35, 36, 21}));
        forks << legCodes.at(2);
    }
    QCOMPARE(forks, (QSet<int> {32, 33, 34}));
    QCOMPARE(EventStore::liveIds(rkTeam).size(), 4);
    QCOMPARE(EventStore::liveIds(rkRun).size(), 12);
    QVERIFY(SeekControl(2, 34));
    QCOMPARE(int(ControlBuf.ScorePoints), 30);
    // Bit n - 1 stands for stage n here too: 34 belongs to stages 1 and 2 and not to 3. Its 30
    // points are those written as "34(30)" on the maps.
    QCOMPARE(int(ControlBuf.StageSet), 0b011);
}

// Painting text into an image needs a QGuiApplication, which the guiless main function would not
// create.
QTEST_MAIN(TestCourseOverprint)
#include "tst_courseoverprint.moc"
