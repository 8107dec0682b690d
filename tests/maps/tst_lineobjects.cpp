// Line objects drawn through the output layer onto a recording device: dash and cross patterns
// (across corners), cuts at control circles, the choice and colours of DrawAllLines, and a PNG
// of the styles for a look.
#include "common/DefPrint.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/WorkCourse.h"
#include "maps/LineObjects.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "support/EventStore.h"

#include <QtCore/QLineF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

using LinePtr = std::unique_ptr<TLinie>;
using Segments = QList<QLineF>;

// The screen at ten pixels a millimetre: pixel x = 10 x, pixel y = 10 (600 - y).
void setUpScreen(TRecordingDevice &device)
{
    ResetOutputLayer();
    OutputLayer().OutputType = otScreen;
    OutputLayer().Screen = TScreenGeometry {0.1, 1.0, 0, 0};
    InstallOutputDevice(otScreen, &device);
    ResetOutputState();
}

double mmX(int px)
{
    return std::round(px) / 10.0;
}
double mmY(int py)
{
    return std::round((6000 - py)) / 10.0;
}

// The lines drawn, in map mm; pieces that continue one another in one direction are joined.
Segments drawnSegments(const QStringList &calls)
{
    Segments lines;
    QPointF at;
    for (const QString &call : calls) {
        const bool line = call.startsWith(QLatin1String("LineTo "));
        if (!line && !call.startsWith(QLatin1String("MoveTo "))) continue;
        const QStringList xy = call.mid(7).split(QLatin1Char(','));
        const QPointF to(mmX(xy.at(0).toInt()), mmY(xy.at(1).toInt()));
        if (line && to != at) {
            const QLineF piece(at, to);
            if (!lines.isEmpty() && lines.last().p2() == at
                && std::abs(lines.last().angleTo(piece)) < 1e-6) {
                lines.last().setP2(to);
            } else {
                lines.append(piece);
            }
        }
        at = to;
    }
    return lines;
}

bool sameSegments(const Segments &got, const Segments &want)
{
    if (got.size() != want.size()) return false;
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (QLineF(got[i].p1(), want[i].p1()).length() > 0.11
            || QLineF(got[i].p2(), want[i].p2()).length() > 0.11)
            return false;
    }
    return true;
}

QString describe(const Segments &segments)
{
    QStringList parts;
    for (const QLineF &s : segments)
        parts << QStringLiteral("(%1,%2)-(%3,%4)").arg(s.x1()).arg(s.y1()).arg(s.x2()).arg(s.y2());
    return parts.join(QLatin1Char(' '));
}

// A line object in memory only.
LinePtr lineOf(const QList<double> &xy, int style, int dash = 40, int gap = 20)
{
    LinePtr line(new TLinie);
    line->Rec.LineStyle = int16_t(style);
    line->Rec.DashLength = uint8_t(dash);
    line->Rec.GapLength = uint8_t(gap);
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2)
        line->InsertPoint(int(i / 2) + 1, false, xy[i], xy[i + 1]);
    return line;
}

// A stored line of the current stage.
int32_t storeLine(const QList<double> &xy, int drawFlag, int runnerId)
{
    LinePtr line(new TLinie);
    line->Rec.DrawFlag = int16_t(drawFlag);
    line->Rec.RunnerId = uint16_t(runnerId);
    line->Rec.LineStyle = lsFull;
    line->StoreToBuffer();
    if (!AppendCurrentRecord(rkLine)) return -1;
    line->LoadFromBuffer();
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2)
        line->InsertPoint(int(i / 2) + 1, true, xy[i], xy[i + 1]);
    return line->Rec.Header.Id;
}

// The pen colours set on the device, in order, leaving out `ignored`.
QStringList penColours(const QStringList &calls, uint32_t ignored)
{
    QStringList colours;
    const QString skip = QString::number(ignored, 16);
    for (const QString &call : calls) {
        if (!call.startsWith(QLatin1String("Style pen "))) continue;
        const QString colour = call.section(QLatin1Char(' '), 2, 2);
        if (colour != skip) colours << colour;
    }
    return colours;
}

} // namespace

class TestLineObjects : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles, 2));
        CurrentStage = 1;
        ClearLinePointKeys();
        ResetWorkCourse();
        ResetLineObjects();
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ConnectDistance = 1;
    }
    void cleanup()
    {
        InstallOutputDevice(otScreen, nullptr);
        InstallOutputDevice(otBmp, nullptr);
        ResetOutputLayer();
        ResetWorkCourse();
        store.reset();
    }

    void cutListSortsByFraction()
    {
        TLinStringList cuts;
        cuts.Vloz(32, 2);
        cuts.Vloz(125, 0.25);
        cuts.Vloz(31, 1);
        cuts.Vloz(125, 0.25);
        cuts.Vloz(1, 0.5);
        QCOMPARE(cuts.Count(), 4);
        QCOMPARE(cuts.Items().first(), QStringLiteral("      0.2500000  125"));
        QList<int> numbers;
        for (int n = 1; n <= cuts.Count(); ++n)
            numbers << cuts.IndCis(n);
        QCOMPARE(numbers, QList<int>({125, 1, 31, 32}));
        QCOMPARE(cuts.IndCis(5), 0);
    }

    void patterns_data()
    {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("dash");
        QTest::addColumn<int>("gap");
        QTest::addColumn<Segments>("expected");
        QTest::newRow("dashed 13 mm") << QList<double> {0, 0, 13, 0} << int(lsDashed) << 40 << 20
                                      << Segments {{0, 0, 4, 0}, {6, 0, 10, 0}, {12, 0, 13, 0}};
        // The gap begun on the first leg goes on round the corner.
        QTest::newRow("dashed round a corner") << QList<double> {0, 0, 5, 0, 5,
            8} << int(lsDashed) << 40 << 20 << Segments {{0, 0, 4, 0}, {5, 1, 5, 5}, {5, 7, 5, 8}};
        QTest::newRow("dash and gap 0 are 4 and 2 mm") << QList<double> {0, 0, 13,
            0} << int(lsDashed) << 0 << 0 << Segments {{0, 0, 4, 0}, {6, 0, 10, 0}, {12, 0, 13, 0}};
        QTest::newRow("dash 2.5 gap 1") << QList<double> {0, 0, 8, 0} << int(lsDashed) << 25 << 10
                                        << Segments {{0, 0, 2.5, 0}, {3.5, 0, 6, 0}, {7, 0, 8, 0}};
        QTest::newRow("crossing 10 mm: crosses at 4 and 8, no line")
            << QList<double> {0, 0, 10, 0} << int(lsCrossing) << 40 << 20
            << Segments {{3, -1, 5, 1}, {5, -1, 3, 1}, {7, -1, 9, 1}, {9, -1, 7, 1}};
        QTest::newRow("crossing round a corner")
            << QList<double> {0, 0, 3, 0, 3, 6} << int(lsCrossing) << 40 << 20
            << Segments {{2, 0, 4, 2}, {4, 0, 2, 2}, {2, 4, 4, 6}, {4, 4, 2, 6}};
        // Only what a window can show is walked (from 64 pixels left of it), the pattern as it
        // began at the line's first point.
        QTest::newRow("dashed from far off the window")
            << QList<double> {-1001, 0, 13, 0} << int(lsDashed) << 40 << 20
            << Segments {{-5, 0, -1, 0}, {1, 0, 5, 0}, {7, 0, 11, 0}};
        QTest::newRow("full") << QList<double> {0, 0, 5, 0, 5, 5} << int(lsFull) << 40 << 20
                              << Segments {{0, 0, 5, 0}, {5, 0, 5, 5}};
        QTest::newRow("none") << QList<double> {0, 0, 5, 0, 5, 5} << int(lsNone) << 40 << 20
                              << Segments {};
        QTest::newRow("one point")
            << QList<double> {1, 1} << int(lsFull) << 40 << 20 << Segments {};
    }
    void patterns()
    {
        QFETCH(QList<double>, points);
        QFETCH(int, style);
        QFETCH(int, dash);
        QFETCH(int, gap);
        QFETCH(Segments, expected);
        TRecordingDevice device;
        setUpScreen(device);
        LinePtr line = lineOf(points, style, dash, gap);
        DrawLineObject(line.get(), false, 0, 0xFF, 0);
        const Segments got = drawnSegments(device.Calls);
        QVERIFY2(sameSegments(got, expected), qPrintable(describe(got)));
        QVERIFY(!OutputLayer().PenDownRequested);
    }

    // A dashed line that leaves what the window shows and comes back: the dashes after its
    // return lie where walking the whole way would have put them. At 1000 pixels a mm the
    // window shows x up to 32.831 mm; the line runs out to 100 mm and back 1 mm higher.
    void dashesCarryOnOutsideTheWindow()
    {
        TRecordingDevice device;
        ResetOutputLayer();
        OutputLayer().OutputType = otScreen;
        OutputLayer().Screen = TScreenGeometry {0.1, 100.0, 0, 0};
        InstallOutputDevice(otScreen, &device);
        ResetOutputState();
        LinePtr line = lineOf({0, 590, 100, 590, 100, 591, 0, 591}, lsDashed);
        DrawLineObject(line.get(), false, 0, 0xFF, 0);
        Segments got;
        QPointF at;
        for (const QString &call : std::as_const(device.Calls)) {
            const bool draws = call.startsWith(QLatin1String("LineTo "));
            if (!draws && !call.startsWith(QLatin1String("MoveTo "))) continue;
            const QStringList xy = call.mid(7).split(QLatin1Char(','));
            const QPointF to(xy.at(0).toInt() / 1000.0, 600 - xy.at(1).toInt() / 1000.0);
            if (draws && to != at) got.append(QLineF(at, to));
            at = to;
        }
        const Segments expected {{0, 590, 4, 590}, {6, 590, 10, 590}, {12, 590, 16, 590},
            {18, 590, 22, 590}, {24, 590, 28, 590}, {30, 590, 32.831, 590}, {32.831, 591, 29, 591},
            {27, 591, 23, 591}, {21, 591, 17, 591}, {15, 591, 11, 591}, {9, 591, 5, 591},
            {3, 591, 0, 591}};
        QVERIFY2(sameSegments(got, expected), qPrintable(describe(got)));
        QVERIFY(!OutputLayer().PenDownRequested);
    }

    void cutsAtControls_data()
    {
        QTest::addColumn<QList<double>>("controls"); // number, x, y
        QTest::addColumn<QList<int>>("course"); // work course codes from position 0
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("allPoints");
        QTest::addColumn<int>("fromCode");
        QTest::addColumn<int>("toCode");
        QTest::addColumn<Segments>("expected");
        // Circles of 6 mm with a gap of 1 mm: cut 4 mm round each control.
        QTest::newRow("marked leg from A to B")
            << QList<double> {31, 10, 10, 32, 30, 10} << QList<int> {}
            << QList<double> {10, 10, 30, 10} << int(lsFull) << false << 31 << 32
            << Segments {{14, 10, 26, 10}};
        QTest::newRow("leaving A on the second leg")
            << QList<double> {31, 10, 10, 32, 30, 20} << QList<int> {}
            << QList<double> {10, 10, 12, 10, 12, 20, 30, 20} << int(lsFull) << false << 31 << 32
            << Segments {{12, 13.46, 12, 20}, {12, 20, 26, 20}};
        QTest::newRow("codes that are not there cut nothing")
            << QList<double> {} << QList<int> {} << QList<double> {10, 10, 30, 10} << int(lsFull)
            << false << 31 << 32 << Segments {{10, 10, 30, 10}};
        // Start 4 mm, finish 4.5 mm, the control in between cut out.
        QTest::newRow("every point of the course")
            << QList<double> {1, 0, 0, 31, 25, 0, 21, 50, 0} << QList<int> {1, 31, 21}
            << QList<double> {0, 0, 50, 0} << int(lsFull) << true << 0 << 0
            << Segments {{4, 0, 21, 0}, {29, 0, 45.5, 0}};
        // Cut in the middle of a dash; after the circle the pattern begins with a whole dash.
        QTest::newRow("dashes start afresh after a cut")
            << QList<double> {31, 19, 0} << QList<int> {31} << QList<double> {0, 0, 40, 0}
            << int(lsDashed) << true << 0 << 0
            << Segments {{0, 0, 4, 0}, {6, 0, 10, 0}, {12, 0, 15, 0}, {23, 0, 27, 0},
                   {29, 0, 33, 0}, {35, 0, 39, 0}};
        QTest::newRow("a line that ends inside a circle stops at it")
            << QList<double> {31, 20, 0} << QList<int> {31} << QList<double> {0, 0, 20, 0, 20, 2}
            << int(lsFull) << true << 0 << 0 << Segments {{0, 0, 16, 0}};
    }
    void cutsAtControls()
    {
        QFETCH(QList<double>, controls);
        QFETCH(QList<int>, course);
        QFETCH(QList<double>, points);
        QFETCH(int, style);
        QFETCH(bool, allPoints);
        QFETCH(int, fromCode);
        QFETCH(int, toCode);
        QFETCH(Segments, expected);
        for (qsizetype i = 0; i + 2 < controls.size(); i += 3) {
            const int number = int(controls[i]);
            const TPointKind kind = number <= 10 ? pkStart : number <= 30 ? pkFinish : pkControl;
            QVERIFY(AddControl(number, kind, QString(), controls[i + 1], controls[i + 2]));
        }
        for (qsizetype i = 0; i < course.size(); ++i)
            WorkCourse.Codes[size_t(i)] = uint16_t(course[i]);
        TRecordingDevice device;
        setUpScreen(device);
        LinePtr line = lineOf(points, style);
        DrawLineObject(line.get(), allPoints, fromCode, 0xFF, toCode);
        const Segments got = drawnSegments(device.Calls);
        QVERIFY2(sameSegments(got, expected), qPrintable(describe(got)));
    }

    // The colour is the canvas pen's for this drawing only; the pen of the object is chosen
    // on a plotter unless the line is cut at every point.
    void colourAndPen()
    {
        TRecordingDevice device;
        setUpScreen(device);
        SetDrawStyle(0x123456, 0.3, 2);
        LinePtr line = lineOf({0, 0, 5, 0}, lsFull);
        DrawLineObject(line.get(), false, 0, 0xFF, 0);
        QCOMPARE(penColours(device.Calls, 0), QStringList({"123456", "ff", "123456"}));
        QCOMPARE(OutputLayer().CanvasStyle.PenColour, 0x123456u);

        line->Rec.PenNumber = 3;
        CurrentPlotterDefinition().SetPens(4);
        DrawLineObject(line.get(), true, 0, 0xFF, 0);
        QCOMPARE(OutputLayer().CurrentPen, int16_t(0));
        DrawLineObject(line.get(), false, 0, 0xFF, 0);
        QCOMPARE(OutputLayer().CurrentPen, int16_t(3));
    }

    // The screen shows every ordinary object; other outputs only those to be drawn, unless the
    // caller includes the rest. Shown routes take the palette in turn, hidden ones are left out.
    void allLines_data()
    {
        QTest::addColumn<int>("outputType");
        QTest::addColumn<bool>("includeUndrawn");
        QTest::addColumn<int>("ordinary");
        QTest::newRow("screen") << int(otScreen) << false << 2;
        QTest::newRow("bitmap") << int(otBmp) << false << 1;
        QTest::newRow("bitmap with undrawn") << int(otBmp) << true << 2;
    }
    void allLines()
    {
        QFETCH(int, outputType);
        QFETCH(bool, includeUndrawn);
        QFETCH(int, ordinary);
        QVERIFY(storeLine({0, 0, 10, 10}, 1, 0) > 0);
        QVERIFY(storeLine({0, 10, 10, 20}, 0, 0) > 0);
        QVERIFY(storeLine({0, 20, 10, 30}, 0, 99) > 0); // a hidden route
        for (int runner = 1; runner <= 11; ++runner)
            QVERIFY(storeLine({20, double(runner), 30, double(runner)}, 1, runner) > 0);
        CurrentStage = 2;
        QVERIFY(storeLine({0, 40, 10, 50}, 1, 0) > 0);
        CurrentStage = 1;

        TRecordingDevice device;
        ResetOutputLayer();
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 100, 100, 0};
        OutputLayer().OutputType = int16_t(outputType);
        OutputLayer().Screen = TScreenGeometry {0.1, 1.0, 0, 0};
        InstallOutputDevice(outputType, &device);
        ResetOutputState();
        SetDrawStyle(0x123456, 0.3, 2);
        DrawAllLines(0xAA, includeUndrawn);

        QStringList expected;
        for (int i = 0; i < ordinary; ++i)
            expected << QStringLiteral("aa");
        expected << "808080"
                 << "ff0000"
                 << "ff"
                 << "8000"
                 << "ffff"
                 << "c0c0c0"
                 << "ffff00"
                 << "808000"
                 << "800080"
                 << "800000"
                 << "808080";
        QCOMPARE(penColours(device.Calls, 0x123456), expected);
        QCOMPARE(RouteColourList.size(), 11);
        QCOMPARE(RouteColourList.first(), QStringLiteral("    18421504"));
        QCOMPARE(RouteColourList.at(1), QStringLiteral("    216711680"));
        QCOMPARE(RouteColourList.last(), QStringLiteral("   118421504"));
        InstallOutputDevice(outputType, nullptr);
    }

    // Objects loaded here are drawn once and freed (the leak checker watches); a missing id or
    // a hidden route draws nothing.
    void drawingById()
    {
        const int32_t plain = storeLine({0, 0, 10, 0}, 0, 0);
        const int32_t hidden = storeLine({0, 5, 10, 5}, 0, 7);
        TRecordingDevice device;
        setUpScreen(device);
        DrawLineByIdCut(plain, false, 0, 0xFF, 0);
        DrawLineByIdCut(999, false, 0, 0xFF, 0);
        DrawLineById(hidden, 0xFF);
        DrawLineById(plain, 0xFF);
        DrawLineNth(1, 0xFF);
        DrawLineNth(2, 0xFF);
        // The plain line by id with and without cuts and as the first line; nothing else.
        QCOMPARE(
            drawnSegments(device.Calls), Segments({{0, 0, 10, 0}, {0, 0, 10, 0}, {0, 0, 10, 0}}));
    }

    // For the eye: dashed, crossing, cut and hatched objects on a bitmap.
    void stylesRenderToPng()
    {
        QVERIFY(AddControl(31, pkControl, QString(), 70, 20));
        QVERIFY(AddControl(32, pkControl, QString(), 90, 5));
        QImage image(1000, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TPainterDevice device(&painter);
        ResetOutputLayer();
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 30, 100, 0};
        EventSettingsBuf.LineWidth = 0.2;
        OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = 0.1;
        {
            TOutputRun run(otBmp);
            QVERIFY(run.Started());
            InstallOutputDevice(otBmp, &device);
            QVERIFY(BeginOutput(0));
            SetDrawStyle(0xFF00FF, 0.2, 3);
            LinePtr dashed = lineOf({2, 25, 20, 25, 20, 15, 40, 28}, lsDashed);
            DrawLineObject(dashed.get(), false, 0, 0x0000FF, 0);
            LinePtr crossing = lineOf({2, 10, 20, 10, 30, 2}, lsCrossing);
            DrawLineObject(crossing.get(), false, 0, 0x008000, 0);
            LinePtr hatched = lineOf({45, 5, 60, 5, 60, 25, 45, 25, 45, 5}, lsFull);
            hatched->Rec.AreaStyle = asCrossHatching;
            hatched->Rec.HatchAngle = 45;
            hatched->Rec.HatchSpacing = 1.5;
            DrawLineObject(hatched.get(), false, 0, 0xFF0000, 0);
            // A marked route between two controls, and the circles it stops at.
            LinePtr marked = lineOf({70, 20, 80, 12, 90, 5}, lsDashed, 20, 10);
            DrawLineObject(marked.get(), false, 31, 0xFF00FF, 32);
            for (const QPointF c : {QPointF(70, 20), QPointF(90, 5)}) {
                PenUp();
                GoTo(c.x(), c.y());
                DrawCircle(0, 6);
            }
            InstallOutputDevice(otBmp, nullptr);
        }
        painter.end();
        const QString name = QDir::current().absoluteFilePath(QStringLiteral("line-objects.png"));
        QVERIFY(image.save(name));
        qInfo("line objects: %s", qPrintable(name));
        // Bitmap pixels: x = 10 x, y = 10 (30 - y). Red dash at 2..6 mm, white gap at 6..8 mm.
        QCOMPARE(image.pixel(40, 50), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(70, 50), qRgb(255, 255, 255));
        // Hatching inside the square, none outside.
        int inside = 0;
        for (int y = 60; y < 240; ++y)
            for (int x = 460; x < 590; ++x)
                inside += image.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
        QVERIFY(inside > 1000);
        QCOMPARE(image.pixel(620, 150), qRgb(255, 255, 255));
        // No green line between the crosses at 4 and 8 mm, a cross at 4 mm.
        QCOMPARE(image.pixel(80, 200), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(60, 200), qRgb(0, 128, 0));
    }
};

QTEST_GUILESS_MAIN(TestLineObjects)
#include "tst_lineobjects.moc"
