// Whole courses of the shared map event drawn through a recording screen (10 px a mm, so device
// points read back as map mm) and painted to PNGs: a plain course, one map part, a forked relay
// with its branches dashed on the screen only, branch labels clear of their own legs, a
// free-order course's labels and the description boxes of a printed map.
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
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
#include <functional>

namespace {

constexpr double PixelsPerMM = 10;
// Course ids of the map event.
constexpr int32_t PlainId = 1;
constexpr int32_t PartsId = 2;
constexpr int32_t FreeId = 3;
constexpr int32_t RelayId = 4;

QPointF pointOf(const QString &call, int field)
{
    const QStringList xy = call.split(' ').at(field).split(',');
    return {xy[0].toInt() / PixelsPerMM, 600 - xy[1].toInt() / PixelsPerMM};
}

struct TWritten
{
    QString Text;
    QPointF At;
};

QList<TWritten> texts(const QStringList &calls)
{
    QList<TWritten> found;
    for (const QString &call : calls)
        if (call.startsWith(QLatin1String("Text ")))
            found << TWritten {call.section(' ', 2), pointOf(call, 1)};
    return found;
}

QList<QLineF> lines(const QStringList &calls)
{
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

QPointF fixturePoint(int number)
{
    for (const CourseFixture::TMapPoint &p : CourseFixture::mapPoints())
        if (p.Number == number) return {p.X, p.Y};
    return {};
}

double distanceToSegment(QPointF p, const QLineF &leg)
{
    const QPointF d = leg.p2() - leg.p1();
    const double t
        = std::clamp(QPointF::dotProduct(p - leg.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    return QLineF(p, leg.p1() + t * d).length();
}

// The drawn pieces that lie along the leg between two points, and within its ends.
QList<QLineF> along(const QList<QLineF> &drawn, int from, int to)
{
    const QLineF leg(fixturePoint(from), fixturePoint(to));
    QList<QLineF> found;
    for (const QLineF &l : drawn)
        if (l.length() > 0.05 && distanceToSegment(l.p1(), leg) < 0.15
            && distanceToSegment(l.p2(), leg) < 0.15)
            found << l;
    return found;
}

// The control (31..36) whose label this is: the nearest one, within 20 mm.
int labelledControl(QPointF at)
{
    int best = 0;
    double distance = 20;
    for (int code = 31; code <= 36; ++code) {
        const double d = QLineF(at, fixturePoint(code)).length();
        if (d < distance) {
            best = code;
            distance = d;
        }
    }
    return best;
}

QStringList labelsAt(const QList<TWritten> &written, int code)
{
    QStringList found;
    for (const TWritten &w : written)
        if (labelledControl(w.At) == code) found << w.Text;
    return found;
}

// 1 upper right, 2 upper left, 3 lower left, 4 lower right of the control.
QList<int> quadrantsAt(const QList<TWritten> &written, int code)
{
    const QPointF c = fixturePoint(code);
    QList<int> found;
    for (const TWritten &w : written) {
        if (labelledControl(w.At) != code) continue;
        const bool right = w.At.x() > c.x(), up = w.At.y() > c.y();
        found << (up ? (right ? 1 : 2) : (right ? 4 : 3));
    }
    return found;
}

// Draws on the bitmap device into a PNG of the sheet's corner 60..350 mm at 4 px a mm; the
// calls of the same drawing on a recorder of the whole sheet at 10 px a mm (read back like the
// screen's) come back in `calls`.
QImage paintBitmap(const std::function<void()> &draw, QStringList *calls = nullptr)
{
    QImage image(1160, 1160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    TRecordingDevice recorder;
    for (bool recording : {true, false}) {
        EventSettingsBuf.PrintWindowRect
            = recording ? TRealRect {0, 600, 600, 0} : TRealRect {60, 350, 350, 60};
        const double mmPerPixel = recording ? 1 / PixelsPerMM : 0.25;
        OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = mmPerPixel;
        TOutputRun run(otBmp);
        if (!run.Started()) return {};
        InstallOutputDevice(otBmp, recording ? static_cast<TOutputDevice *>(&recorder) : &device);
        ResetOutputState();
        draw();
        InstallOutputDevice(otBmp, nullptr);
    }
    painter.end();
    if (calls) *calls = recorder.Calls;
    return image;
}

void savePng(const QImage &image, const QString &file)
{
    const QString name = QDir::current().absoluteFilePath(file);
    QVERIFY(image.save(name));
    qInfo("%s", qPrintable(name));
}

} // namespace

class TestCourseOverprintCourse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        settings = EventSettingsBuf;
    }
    void init()
    {
        EventSettingsBuf = settings;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ConnectDistance = 1;
        EventSettingsBuf.LineWidth = 0.35;
        EventSettingsBuf.ShowCodes = 0;
        EventSettingsBuf.ControlLetters = 1;
        EventSettingsBuf.NumberDot = 0;
        EventSettingsBuf.CardCodeWithNumber = 0;
        CurrentStage = 1;
        ResetOutputLayer();
        ResetOverprintState();
        ResetWorkCourse();
        OutputLayer().Screen = TScreenGeometry {1 / PixelsPerMM, 1.0, 0, 0};
        InstallOutputDevice(otScreen, &screen);
        screen.Calls.clear();
    }
    void cleanup() { InstallOutputDevice(otScreen, nullptr); }
    void cleanupTestCase() { store.close(); }

    void plainCourse();
    void mapParts_data();
    void mapParts();
    void forkedRelayDashesBranchesOnTheScreenOnly();
    void branchLabelsFollowTheirOwnLegs_data();
    void branchLabelsFollowTheirOwnLegs();
    void hardLegIsDrawnTwiceAsWide();
    void freeOrderCourseKeepsItsLabels_data();
    void freeOrderCourseKeepsItsLabels();
    void groupControlsHaveBracketsAndNoLegs();
    void markedControlsStandOutOnTheSelectedCourse_data();
    void markedControlsStandOutOnTheSelectedCourse();
    void markedRouteOfAPlainCourseIsShown();
    void descriptionBoxOnlyInsideThePrintWindow_data();
    void descriptionBoxOnlyInsideThePrintWindow();

private:
    EventStore store;
    TEventSettings settings;
    TRecordingDevice screen;
};

void TestCourseOverprintCourse::plainCourse()
{
    QStringList calls;
    const QImage image
        = paintBitmap([] { DrawCourse(PlainId, 0, ShownCourseColor, false); }, &calls);
    savePng(image, QStringLiteral("course-plain.png"));
    const QList<TWritten> written = texts(calls);
    const QList<int> codes {31, 32, 33, 34, 35, 36};
    for (int n = 1; n <= codes.size(); ++n)
        QVERIFY2(labelsAt(written, codes[n - 1]) == QStringList {QString::number(n)},
            qPrintable(calls.filter(QStringLiteral("Text ")).join('|')));
    const QList<QLineF> drawn = lines(calls);
    // Straight legs, each one stroke; 33-34 runs along its line object, 35-36 is a crossing.
    for (auto [from, to] : {std::pair {1, 31}, {31, 32}, {32, 33}, {34, 35}, {36, 21}})
        QVERIFY2(along(drawn, from, to).size() == 1,
            qPrintable(QStringLiteral("%1-%2").arg(from).arg(to)));
    QVERIFY(along(drawn, 33, 34).isEmpty());
    QVERIFY(along(drawn, 35, 36).isEmpty());
    QVERIFY(calls.filter(QStringLiteral("Arc")).size() >= 2 + 6);
    // Magenta at the circle of 31 (radius 3 mm, 12 px, right of the centre).
    const QPointF c = fixturePoint(31);
    bool found = false;
    for (int dx = 10; dx <= 14 && !found; ++dx)
        for (int dy = -3; dy <= 3 && !found; ++dy)
            found = image.pixel(int((c.x() - 60) * 4) + dx, int((350 - c.y()) * 4) + dy)
                == qRgb(255, 0, 255);
    QVERIFY(found);
}

void TestCourseOverprintCourse::mapParts_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QList<int>>("labelled");
    QTest::addColumn<QList<int>>("unlabelled");
    QTest::addColumn<bool>("legIntoExchange");
    QTest::addColumn<bool>("legOutOfExchange");
    QTest::newRow("part 1 ends at the exchange")
        << 1 << QList<int> {31, 32, 33} << QList<int> {34, 35, 36} << true << false;
    QTest::newRow("part 2 starts at the exchange")
        << 2 << QList<int> {34, 35, 36} << QList<int> {31, 32, 33} << false << true;
    QTest::newRow("whole course") << 0 << QList<int> {31, 32, 33, 34, 35, 36} << QList<int> {}
                                  << true << true;
}

void TestCourseOverprintCourse::mapParts()
{
    QFETCH(int, part);
    QFETCH(QList<int>, labelled);
    QFETCH(QList<int>, unlabelled);
    QFETCH(bool, legIntoExchange);
    QFETCH(bool, legOutOfExchange);
    QStringList calls;
    const QImage image
        = paintBitmap([part] { DrawCourse(PartsId, part, ShownCourseColor, false); }, &calls);
    if (part == 2) savePng(image, QStringLiteral("course-part2.png"));
    const QList<TWritten> written = texts(calls);
    for (int code : labelled)
        QCOMPARE(labelsAt(written, code).size(), 1);
    for (int code : unlabelled)
        QVERIFY(labelsAt(written, code).isEmpty());
    const QList<QLineF> drawn = lines(calls);
    QCOMPARE(along(drawn, 33, 11).size(), legIntoExchange ? 1 : 0);
    QCOMPARE(along(drawn, 11, 34).size(), legOutOfExchange ? 1 : 0);
    // The exchange triangle (three sides within 4 mm of point 11) belongs to part 2 only.
    int triangleSides = 0;
    for (const QLineF &l : drawn)
        if (QLineF(l.p1(), fixturePoint(11)).length() < 4.1
            && QLineF(l.p2(), fixturePoint(11)).length() < 4.1)
            ++triangleSides;
    QCOMPARE(triangleSides, part == 1 ? 0 : 3);
    // Part 2 keeps the numbers of the whole course.
    if (part == 2) QCOMPARE(labelsAt(written, 34), QStringList {QStringLiteral("4")});
}

void TestCourseOverprintCourse::forkedRelayDashesBranchesOnTheScreenOnly()
{
    // Screen: branch 1 (31-32-35) solid, branch 2 (31-33-35) and 3 (31-34-35) dashed.
    DrawCourse(RelayId, 0, ShownCourseColor, false);
    QList<QLineF> drawn = lines(screen.Calls);
    QCOMPARE(along(drawn, 31, 32).size(), 1);
    QCOMPARE(along(drawn, 32, 35).size(), 1);
    for (auto [from, to] : {std::pair {31, 33}, {33, 35}, {31, 34}, {34, 35}})
        QVERIFY2(along(drawn, from, to).size() > 5,
            qPrintable(QStringLiteral("%1-%2").arg(from).arg(to)));
    // Branch 3 in 3 mm dashes, branch 2 in 4 mm dashes.
    QVERIFY(std::abs(along(drawn, 31, 34).first().length() - 3) < 0.15);
    QVERIFY(std::abs(along(drawn, 31, 33).first().length() - 4) < 0.15);
    // The shared legs are drawn by every branch; the common points come last, in aqua, unlabelled.
    // The sections before and after the fork are branch 1's alone.
    QCOMPARE(along(drawn, 1, 31).size(), 1);
    QCOMPARE(along(drawn, 35, 36).size(), 1);
    const QStringList styles = screen.Calls.filter(QStringLiteral("Style pen ffff00"));
    QVERIFY(!styles.isEmpty());
    const int lastAqua = int(screen.Calls.lastIndexOf(styles.last()));
    QVERIFY(screen.Calls.mid(lastAqua).filter(QStringLiteral("Text ")).isEmpty());
    QCOMPARE(CurrentBranch, 3);

    // Bitmap: every leg one stroke.
    QStringList calls;
    const QImage image
        = paintBitmap([] { DrawCourse(RelayId, 0, ShownCourseColor, false); }, &calls);
    drawn = lines(calls);
    for (auto [from, to] : {std::pair {31, 32}, {31, 33}, {33, 35}, {31, 34}, {34, 35}})
        QVERIFY2(along(drawn, from, to).size() == 1,
            qPrintable(QStringLiteral("%1-%2").arg(from).arg(to)));
    savePng(image, QStringLiteral("course-relay-bitmap.png"));

    // The screen view as a PNG, for the eye.
    QImage shown(1160, 1160, QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter painter(&shown);
    TPainterDevice device(&painter);
    OutputLayer().Screen = TScreenGeometry {0.25, 1.0, 240, 1000};
    InstallOutputDevice(otScreen, &device);
    DrawCourse(RelayId, 0, ShownCourseColor, false);
    InstallOutputDevice(otScreen, &screen);
    painter.end();
    savePng(shown, QStringLiteral("course-relay-screen.png"));
}

void TestCourseOverprintCourse::branchLabelsFollowTheirOwnLegs_data()
{
    QTest::addColumn<int>("branch");
    QTest::addColumn<int>("control");
    // The number a branch cell stores counts the controls of the branch's own cells.
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("commonQuadrant"); // of 31, after the start to the lower left
    QTest::addColumn<int>("controlQuadrant");
    // Branch 1 leaves 31 to the lower right, branches 2 and 3 to the upper right.
    QTest::newRow("branch 1") << 1 << 32 << "2" << 1 << 1;
    QTest::newRow("branch 2") << 2 << 33 << "1" << 2 << 1;
    QTest::newRow("branch 3") << 3 << 34 << "1" << 2 << 1;
}

void TestCourseOverprintCourse::branchLabelsFollowTheirOwnLegs()
{
    QFETCH(int, branch);
    QFETCH(int, control);
    QFETCH(QString, number);
    QFETCH(int, commonQuadrant);
    QFETCH(int, controlQuadrant);
    // Whatever the work course holds must not move the labels: here a free-order course whose
    // neighbours (606, far to the upper right) would push every branch label to quadrant 2 and
    // whose free-order rule would blank the numbers.
    SetWorkCourse({606, 35, 606}, {}, {}, true);
    EventSettingsBuf.ScoreControlNumbers = 0;
    QVERIFY(ReadRecordById(rkCourse, RelayId));
    const TCourseRecord relay = CourseBuf;
    CurrentBranch = branch;
    DrawCourseSection(relay, 2, branch, ShownCourseColor);
    const QList<TWritten> written = texts(screen.Calls);
    QCOMPARE(labelsAt(written, 31), QStringList {QStringLiteral("1")});
    QCOMPARE(labelsAt(written, control), QStringList {number});
    QCOMPARE(quadrantsAt(written, 31), QList<int> {commonQuadrant});
    QCOMPARE(quadrantsAt(written, control), QList<int> {controlQuadrant});
    // The section ends at the common point 35, labelled once.
    QCOMPARE(labelsAt(written, 35), QStringList {QStringLiteral("3")});
    // The work course is left as it was, and the labels go back to it.
    QCOMPARE(int(WorkCourse.Codes[1]), 606);
    screen.Calls.clear();
    EventSettingsBuf.ScoreControlNumbers = 1;
    DrawCourseControl(35, 2, 2, 6, 1, 0, 0, ShownCourseColor);
    QCOMPARE(quadrantsAt(texts(screen.Calls), 35), QList<int> {2});
}

void TestCourseOverprintCourse::hardLegIsDrawnTwiceAsWide()
{
    QVERIFY(ReadRecordById(rkCourse, RelayId));
    TCourseRecord relay = CourseBuf;
    // Section 2 (31 to 35) of branch 2 is a hard leg.
    relay.LabelOffsetX[CoursePositions - 1 - 2][2] = 1;
    relay.Name = QStringLiteral("MAP-HARD");
    const int32_t id = CourseFixture::store(relay);
    QVERIFY(id > 0);
    EventSettingsBuf.LineWidth = 0.5; // 5 px, 10 px when doubled
    DrawCourse(id, 0, ShownCourseColor, false);
    // The width in force when each dash of 31-33 (branch 2) and of 31-34 (branch 3) is drawn.
    QPointF at;
    QMap<QString, QSet<int>> widthOf;
    int width = 0;
    for (const QString &call : screen.Calls) {
        if (call.startsWith(QLatin1String("Style pen"))) width = call.section(' ', 3, 3).toInt();
        if (call.startsWith(QLatin1String("MoveTo "))) at = pointOf(call, 1);
        if (!call.startsWith(QLatin1String("LineTo "))) continue;
        const QLineF l(at, pointOf(call, 1));
        at = l.p2();
        if (!along({l}, 31, 33).isEmpty()) widthOf[QStringLiteral("branch 2")] << width;
        if (!along({l}, 31, 34).isEmpty()) widthOf[QStringLiteral("branch 3")] << width;
    }
    QCOMPARE(widthOf.value(QStringLiteral("branch 2")), QSet<int> {10});
    QCOMPARE(widthOf.value(QStringLiteral("branch 3")), QSet<int> {5});
    QVERIFY(!ThickSection);
}

void TestCourseOverprintCourse::freeOrderCourseKeepsItsLabels_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<QStringList>("labels"); // of 33, 34 (worth 30 points), 35
    QTest::newRow("with numbers") << true << QStringList {"1", "2(30)", "3"};
    QTest::newRow("without numbers") << false << QStringList {"", "(30)", ""};
}

void TestCourseOverprintCourse::freeOrderCourseKeepsItsLabels()
{
    QFETCH(bool, numbers);
    QFETCH(QStringList, labels);
    EventSettingsBuf.ScoreControlNumbers = numbers ? 1 : 0;
    DrawCourse(FreeId, 0, ShownCourseColor, false);
    const QList<TWritten> written = texts(screen.Calls);
    QStringList found;
    for (int code : {33, 34, 35})
        found << labelsAt(written, code).value(0);
    QCOMPARE(found, labels);
    // No leg at all, from the start to the finish.
    const QList<QLineF> drawn = lines(screen.Calls);
    for (auto [from, to] : {std::pair {1, 33}, {33, 34}, {34, 35}, {35, 21}})
        QVERIFY(along(drawn, from, to).isEmpty());
}

void TestCourseOverprintCourse::groupControlsHaveBracketsAndNoLegs()
{
    // 32 opens and 34 closes a group: 33 inside it is numbered in brackets, no leg touches it.
    SetWorkCourse({31, 32, 33, 34, 35}, {2, 4});
    DrawWorkCourse(0, SelectedCourseColor);
    const QList<TWritten> written = texts(screen.Calls);
    QVERIFY2(labelsAt(written, 33) == QStringList {QStringLiteral("[3]")},
        qPrintable(screen.Calls.join('|')));
    QCOMPARE(labelsAt(written, 32), QStringList {QStringLiteral("2")});
    const QList<QLineF> drawn = lines(screen.Calls);
    QCOMPARE(along(drawn, 31, 32).size(), 1);
    QVERIFY(along(drawn, 32, 33).isEmpty());
    QVERIFY(along(drawn, 33, 34).isEmpty());
    QCOMPARE(along(drawn, 34, 35).size(), 1);
    // The group's marked controls stand out in aqua on the selected course.
    QCOMPARE(screen.Calls.filter(QStringLiteral("Style pen ffff00")).size(), 2);
}

void TestCourseOverprintCourse::markedControlsStandOutOnTheSelectedCourse_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("value");
    QTest::addColumn<uint32_t>("colour");
    QTest::addColumn<QString>("style"); // of control 32; empty: the course colour
    QTest::newRow("loop point") << "loop" << 1 << SelectedCourseColor << "ffff00";
    QTest::newRow("second loop point") << "loop" << 2 << SelectedCourseColor << "";
    QTest::newRow("butterfly entry") << "butterfly" << 1 << SelectedCourseColor << "800000";
    QTest::newRow("butterfly exit") << "butterfly" << 2 << SelectedCourseColor << "ffff00";
    QTest::newRow("free-order control") << "free" << 1 << SelectedCourseColor << "ff";
    QTest::newRow("not the selected course") << "butterfly" << 1 << ShownCourseColor << "";
}

void TestCourseOverprintCourse::markedControlsStandOutOnTheSelectedCourse()
{
    QFETCH(QString, mark);
    QFETCH(int, value);
    QFETCH(uint32_t, colour);
    QFETCH(QString, style);
    SetWorkCourse({31, 32, 33});
    auto &marks = mark == QLatin1String("loop") ? WorkCourse.LoopMarks
        : mark == QLatin1String("butterfly")    ? WorkCourse.ButterflyMarks
                                                : WorkCourse.FreeOrderMarks;
    marks[2] = uint8_t(value);
    DrawWorkCourse(0, colour);
    // The pen colour in force when a circle is drawn (its box's corner given).
    auto colourAt = [this](const QString &arc) {
        QString inForce;
        for (const QString &call : screen.Calls) {
            if (call.startsWith(QLatin1String("Style pen"))) inForce = call.section(' ', 2, 2);
            if (call.startsWith(arc)) break;
        }
        return inForce;
    };
    const QString course = QString::number(colour, 16);
    QCOMPARE(colourAt(QStringLiteral("Arc 1770,4670")), style.isEmpty() ? course : style);
    // The course colour comes back for the next control, 33.
    QCOMPARE(colourAt(QStringLiteral("Arc 2170,4270")), course);
}

void TestCourseOverprintCourse::markedRouteOfAPlainCourseIsShown()
{
    // Line 2 runs from 33 to 34; as a course's marked route it is drawn in the shown colour
    // even where the course itself is plain.
    SetWorkCourse({31, 32});
    WorkCourse.MarkedRoute = 2;
    DrawWorkCourse(0, PlainColor);
    const int route
        = int(screen.Calls.lastIndexOf(QRegularExpression(QStringLiteral("Style pen ff00ff .*"))));
    QVERIFY(route >= 0);
    QVERIFY(!lines(screen.Calls.mid(route)).isEmpty());
    QVERIFY(screen.Calls.filter(QStringLiteral("Style pen c0c0c0")).size() >= 1);
}

void TestCourseOverprintCourse::descriptionBoxOnlyInsideThePrintWindow_data()
{
    QTest::addColumn<double>("right");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    // Corner 605 lies at (260, 330); 606 at (330, 330).
    QTest::newRow("both corners inside") << 350.0 << true << true;
    QTest::newRow("606 beyond the right edge") << 300.0 << true << false;
    QTest::newRow("window ends before the corners") << 250.0 << false << false;
}

void TestCourseOverprintCourse::descriptionBoxOnlyInsideThePrintWindow()
{
    QFETCH(double, right);
    QFETCH(bool, first);
    QFETCH(bool, second);
    QVERIFY(LoadWorkCourse(false, true, PlainId, 0, 0, 0, 0, 0));
    WorkCourse.DescriptionRows = 3; // the first box ends after control 2
    QImage image(1400, 1160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TPainterDevice device(&painter);
    EventSettingsBuf.PrintWindowRect = TRealRect {60, 350, right, 60};
    {
        OutputLayer().BitmapMMPerPixelX = OutputLayer().BitmapMMPerPixelY = 0.25;
        TOutputRun run(otBmp);
        QVERIFY(run.Started());
        InstallOutputDevice(otBmp, &device);
        ResetOutputState();
        DrawWorkCourse(0, ShownCourseColor);
        InstallOutputDevice(otBmp, nullptr);
    }
    painter.end();
    // Dark pixels of a sheet below and right of a corner; the course itself is magenta.
    auto dark = [&image](int left) {
        int count = 0;
        for (int x = left; x < left + 200; ++x)
            for (int y = 82; y < 160; ++y)
                if (qGray(image.pixel(x, y)) < 100) ++count;
        return count;
    };
    const int box1 = dark(800), box2 = dark(1080); // (260, 330) and (330, 330) at 4 px a mm
    QVERIFY2((box1 > 200) == first, qPrintable(QString::number(box1)));
    QVERIFY2((box2 > 200) == second, qPrintable(QString::number(box2)));
    if (first && second) savePng(image, QStringLiteral("course-description-boxes.png"));
}

QTEST_MAIN(TestCourseOverprintCourse)
#include "tst_courseoverprintcourse.moc"
