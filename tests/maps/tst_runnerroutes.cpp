// The runners' routes file read into an event and written back (a golden round trip with a
// relay leg's route), the import's choices and refusals, the route text of the animation data,
// and the corrections of a route's points.
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "data/UTMCalibration.h"
#include "maps/RunnerRoutes.h"
#include "platform/CodePage.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

using LinePtr = std::unique_ptr<TLinie>;

// TRELKIN_FIXTURES has to be a string literal, because it is joined to the file's path at compile
// time.
const QString Fixture = QStringLiteral(TRELKIN_FIXTURES "/routes/two-routes.rts");

// Appends an empty line to the store and then fills it. The record goes through the shared buffer,
// and loading it back after the append gives the object the id that is returned. A failed append
// gives -1.
int32_t storeLine(const QList<QPointF> &points)
{
    LinePtr line(new TLinie);
    line->StoreToBuffer();
    if (!AppendCurrentRecord(rkLine)) return -1;
    line->LoadFromBuffer();
    // InsertPoint counts positions from 1, so index 0 goes to position 1 and the points keep the
    // order of the list.
    for (qsizetype i = 0; i < points.size(); ++i)
        line->InsertPoint(int(i) + 1, true, points[i].x(), points[i].y());
    return line->Rec.Header.Id;
}

// Tells a missing run (-1) from a run without a route (0). A successful read leaves that run in
// the shared RunBuf, replacing what was there.
int routeOfRun(int32_t runId)
{
    return ReadRecordById(rkRun, runId) ? RunBuf.Id_Line : -1;
}

// Writes bytes exactly as the tests need them: binary mode keeps the platform from translating
// line ends, so a CR inside an element stays a bare CR and CR LF follows each element.
bool writeText(const QString &name, const QStringList &lines)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (const QString &line : lines)
        file.write(ToAnsi(line) + "\r\n");
    return true;
}

// An unreadable file gives an empty array, so a comparison with the expected bytes fails instead
// of the helper having to report an error.
QByteArray readBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRunnerRoutes : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    int32_t novakRun = 0; // person 1 "Jan Novák", class H21
    int32_t legRun = 0; // leg 2 of team 1

    // Fills a fresh event with one individual runner and one relay leg, both on stage 1. It
    // returns true only if the person and the team both got number 1, because the route texts
    // address them as "1" and "1-2".
    bool openEvent(StoreMode mode)
    {
        store = std::make_unique<EventStore>();
        if (!store->open(mode, 2)) return false;
        CurrentStage = 1;
        ClearLinePointKeys();
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t novak = EventStore::addPerson(QStringLiteral("Jan Novák"));
        const int32_t eva = EventStore::addPerson(QStringLiteral("Eva Malá"));
        const int32_t team = EventStore::addTeam(1, relay, 1);
        // Novák runs alone, so team and leg are 0; Eva Malá runs leg 2 of the team, which is the
        // run that "1-2" has to find.
        novakRun = EventStore::addRun(1, 0, 0, novak, h21);
        legRun = EventStore::addRun(1, team, 2, eva, relay);
        return novak == 1 && team == 1 && novakRun > 0 && legRun > 0;
    }

private Q_SLOTS:
    // Qt Test calls this after each data row, also after a failed one, so the next openEvent does
    // not build its store while the old one still exists.
    void cleanup() { store.reset(); }

    void roundTrip_data() { EventStore::modeRows(); }
    // Read into the event, each route is stored, linked to its run and written back as it came.
    void roundTrip()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        TRouteImportResult result;
        QString error;
        QVERIFY(ReadRouteFile(Fixture, false, result, error));
        QCOMPARE(result.Routes, 2);
        QVERIFY(result.Refused.isEmpty());

        // The routes become line records 1 and 2 in the order of the file. ReadRecordById fills
        // the shared LineBuf, so the fields of one record are checked before the next is read.
        QVERIFY(ReadRecordById(rkLine, 1));
        QCOMPARE(LineBuf.RunnerId, uint16_t(1));
        QCOMPARE(LineBuf.RunnerLeg, uint8_t(0));
        QCOMPARE(LineBuf.Stage, uint16_t(1));
        QCOMPARE(LineBuf.LineStyle, int16_t(1));
        QCOMPARE(LineBuf.PointCount, int16_t(3));
        // The box is the points' own, not stretched to the sheet's corner.
        QCOMPARE(QList<double>({LineBuf.Left, LineBuf.Top, LineBuf.Right, LineBuf.Bottom}),
            QList<double>({10, 22, 120, 5.75}));
        // RunnerId is 1 again, but this time it is the team's number: the leg, 2 here and 0 above,
        // tells a relay runner from an individual one.
        QVERIFY(ReadRecordById(rkLine, 2));
        QCOMPARE(LineBuf.RunnerId, uint16_t(1));
        QCOMPARE(LineBuf.RunnerLeg, uint8_t(2));
        QCOMPARE(LineBuf.DashLength, uint8_t(25));
        QCOMPARE(LineBuf.GapLength, uint8_t(10));
        QCOMPARE(CourseFixture::linePoints(2), QList<QPointF>({{30, 40}, {31.5, 42}}));
        // The link is kept on the run too, so both directions are checked: the line names its
        // runner and the run names its line.
        QCOMPARE(routeOfRun(novakRun), 1);
        QCOMPARE(routeOfRun(legRun), 2);

        QByteArray written;
        // Both exports go to the same file name, so each is read back before the next one replaces
        // it. Joining them in record order rebuilds the fixture's order.
        for (const auto &[id, runner] : {std::pair {1, "1"}, std::pair {2, "1-2"}}) {
            const QString name = store->dataFolder() + QStringLiteral("/out.rts");
            QVERIFY2(WriteRouteFile(name, id, QString::fromLatin1(runner), false, error),
                qPrintable(error));
            written += readBytes(name);
        }
        // Splitting at LF leaves the CR at the end of each piece, so the comparison covers the
        // line endings as well.
        const QList<QByteArray> expected = readBytes(Fixture).split('\n');
        const QList<QByteArray> got = written.split('\n');
        // The count is compared first, which keeps the index into the expected lines within range;
        // going line by line then shows the line that differs.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], expected[i]);

        // Read again through the menu command: both runners have their routes, so nothing is
        // added, and the user is told so.
        ScriptedFileDialog files;
        // The import below gets an empty name and therefore asks for a file; this is the answer
        // the scripted dialog gives.
        files.answers << Fixture;
        ScriptedDialogs boxes;
        int redraws = 0;
        // Finding nothing to add is still a success: the call returns true, runs the redraw
        // callback once and shows one message with the count 0.
        QVERIFY(ImportRunnerRoutes(QString(), true, [&] { ++redraws; }));
        QCOMPARE(LastRecordNo(rkLine), 2);
        QCOMPARE(redraws, 1);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().message.contains(QLatin1String(" 0 ")));
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.first().InitialFolder, store->importFolder());
    }

    // In the header line the first number is the runner, the second the stage, the fourth the dash
    // and the fifth the gap; a name may follow a colon. Rows with no route give dummy values for
    // the last three columns, as the test returns before it reads them.
    void importChoices_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("routes");
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("runnerId");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QList<QPointF>>("points");
        const QStringList end {QStringLiteral("RouteEnd")};
        // The second number of the header is stage 2 while the event is at stage 1. Such a block
        // is passed over without being counted as refused.
        QTest::newRow("another stage is skipped")
            << QStringList {"RouteBegin:v1", "1,2,1,40,20", " 1.00, 2.00", "RouteEnd"} << 0 << 0
            << 0 << 0 << QList<QPointF> {};
        // The first block has no header line and the second has a header but no points. Neither is
        // stored and neither counts as refused.
        QTest::newRow("no header, no points")
            << QStringList {"RouteBegin:v1", "RouteEnd", "RouteBegin", "0,1,1,40,20", "RouteEnd"}
            << 0 << 0 << 0 << 0 << QList<QPointF> {};
        // DashLength is a uint8_t, so 300 cut to eight bits would be stored as 44.
        QTest::newRow("dash above 255 is refused")
            << QStringList {"RouteBegin:v1", "0,1,1,300,20", " 1.00, 2.00", "RouteEnd"} << 0 << 1
            << 0 << 0 << QList<QPointF> {};
        // A gap of 256 cut to eight bits would become 0. The refusal covers that block alone: the
        // following one is stored and gets record 1.
        QTest::newRow("gap above 255 is refused, the next block read")
            << QStringList {"RouteBegin:v1", "0,1,1,40,256", " 1.00, 2.00", "RouteEnd",
                   "RouteBegin:v1", "0,1,1,40,20", " 3.00, 4.00", "RouteEnd"}
            << 1 << 1 << 0 << 20 << QList<QPointF> {{3, 4}};
        // RunnerId is a uint16_t, so 70001 would wrap to 4465 and give the route to some other
        // runner.
        QTest::newRow("runner 70000 is refused, not wrapped")
            << QStringList {"RouteBegin:v1", "70001,1,1,40,20", " 1.00, 2.00", "RouteEnd"} << 0 << 1
            << 0 << 0 << QList<QPointF> {};
        // Runner 0 in the header leaves the name to decide. The blanks after "Novák" must not
        // spoil the match, and the stored line then carries the number found, 1.
        QTest::newRow("runner found by name, trailing blanks aside")
            << QStringList {"RouteBegin:v1", "0,1,2,40,15:Jan Novák  ", " 1.00, 2.00", "RouteEnd"}
            << 1 << 0 << 1 << 15 << QList<QPointF> {{1, 2}};
        QTest::newRow("gap without a name part")
            << QStringList {"RouteBegin:v1", "0,1,1,40,15", " 1.00, 2.00", "RouteEnd"} << 1 << 0
            << 0 << 15 << QList<QPointF> {{1, 2}};
        // The marker is recognised inside other text. Without a comma the number is taken as y, so
        // "12.5" gives (0, 12.5); "abc,def" gives (0, 0), and the empty line adds no point.
        QTest::newRow("no comma and text read as numbers")
            << QStringList {"x RouteBegin x", "0,1,1,40,20", "12.5", "abc,def", "", "7,8 ", end[0]}
            << 1 << 0 << 0 << 20 << QList<QPointF> {{0, 12.5}, {0, 0}, {7, 8}};
        // The second RouteBegin closes the first block, which is stored with its one point (1, 1).
        // The "3,3" after RouteEnd lies outside a block and makes no third route.
        QTest::newRow("a new block ends an open one") << QStringList {"RouteBegin:v1",
            "0,1,1,40,20", "1,1", "RouteBegin:v1", "0,1,1,40,20", "2,2", "RouteEnd",
            "3,3"} << 2 << 0 << 0 << 20 << QList<QPointF> {{1, 1}};
        // A file whose lines end in CR alone, but the last, which the writer ends with CR LF.
        QTest::newRow("lines ending in CR alone")
            << QStringList {"RouteBegin:v1\r0,1,1,40,20\r 1.00, 2.00\r 3.00, 4.00\rRouteEnd"} << 1
            << 0 << 0 << 20 << QList<QPointF> {{1, 2}, {3, 4}};
    }
    void importChoices()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, routes);
        QFETCH(int, refused);
        QFETCH(int, runnerId);
        QFETCH(int, gap);
        QFETCH(QList<QPointF>, points);
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString name = store->importFolder() + QStringLiteral("/routes.rts");
        QVERIFY(writeText(name, lines));
        TRouteImportResult result;
        QString error;
        // The call succeeds even when blocks are refused; the refusals are reported in the result
        // and not through the return value.
        QVERIFY(ReadRouteFile(name, false, result, error));
        QCOMPARE(result.Routes, routes);
        QCOMPARE(result.Refused.size(), qsizetype(refused));
        // The highest record number equals the count of stored routes, so a refused block has not
        // used up a line record.
        QCOMPARE(LastRecordNo(rkLine), routes);
        if (routes == 0) return;
        QVERIFY(ReadRecordById(rkLine, 1));
        QCOMPARE(int(LineBuf.RunnerId), runnerId);
        QCOMPARE(int(LineBuf.GapLength), gap);
        QCOMPARE(CourseFixture::linePoints(1), points);
        QCOMPARE(routeOfRun(novakRun), runnerId == 1 ? 1 : 0);
    }

    // A block is stored whole or not at all: a coordinate the stored real cannot hold, or more
    // points than a line holds, refuses it with its line named; the summary counts only the
    // routes stored.
    void importRefusesBlocks_data()
    {
        // The mode column is added before the others because modeRow fills it first, and the
        // values streamed after it go to the columns that follow.
        EventStore::addModeColumn();
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<int>("routes");
        QTest::addColumn<QString>("refusal");
        QStringList many;
        // The points form a grid 500 wide: index 499 is (499, 0), index 500 is (0, 1) and index
        // 998 is (498, 1).
        for (int i = 0; i < 20000; ++i)
            many << QStringLiteral("%1,%2").arg(i % 500).arg(i / 500);
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "1e39 as the first point")
                << QStringList {"1e39,5"} << 0 << "point at line 3 ";
            EventStore::modeRow(name, mode, "1e39 after two points")
                << QStringList {"10,10", "11,11", "1e39,5"} << 0 << "point at line 5 ";
            EventStore::modeRow(name, mode, "-1e39 as y")
                << QStringList {"10,10", "11,-1e39"} << 0 << "point at line 4 ";
            EventStore::modeRow(name, mode, "20000 points")
                << many << 0 << "it has 20000 points, a line holds at most 999";
            // Exactly 999 points is the largest route accepted; the empty refusal text tells the
            // test to expect the summary alone.
            EventStore::modeRow(name, mode, "999 points") << many.mid(0, 999) << 1 << QString();
        }
    }
    void importRefusesBlocks()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QStringList, points);
        QFETCH(int, routes);
        QFETCH(QString, refusal);
        QVERIFY(openEvent(mode));
        const QString name = store->importFolder() + QStringLiteral("/routes.rts");
        QVERIFY(writeText(name,
            QStringList {"RouteBegin:v1", "1,1,1,40,20"} + points + QStringList {"RouteEnd"}));
        ScriptedDialogs boxes;
        QVERIFY(ImportRunnerRoutes(name, true));
        // A refusal puts a warning in front of the summary, so there are two boxes; a clean import
        // shows the summary only.
        QCOMPARE(boxes.boxes.size(), refusal.isEmpty() ? 1 : 2);
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes.boxes.first().type, mtWarning);
            QVERIFY2(boxes.boxes.first().message.contains(QStringLiteral("route at line 2 "))
                    && boxes.boxes.first().message.contains(refusal),
                qPrintable(boxes.boxes.first().message));
        }
        QVERIFY(boxes.boxes.last().message.endsWith(QStringLiteral(" %1 routes").arg(routes)));
        QCOMPARE(LastRecordNo(rkLine), routes);
        // No point records remain from a refused block, not even for the good points that came
        // before the bad one.
        QCOMPARE(LastRecordNo(rkLinePoint), routes == 0 ? 0 : int(points.size()));
        QCOMPARE(routeOfRun(novakRun), routes);
        if (routes == 0) return;
        const QList<QPointF> stored = CourseFixture::linePoints(1);
        QCOMPARE(stored.size(), points.size());
        // The last of the 999 points has index 998, which gives x = 998 % 500 = 498 and y = 998 /
        // 500 = 1.
        QCOMPARE(stored.last(), QPointF(498, 1));
        QVERIFY(ReadRecordById(rkLine, 1));
        QCOMPARE(LineBuf.PointCount, int16_t(999));
        QCOMPARE(QList<double>({LineBuf.Left, LineBuf.Top, LineBuf.Right, LineBuf.Bottom}),
            QList<double>({0, 1, 499, 0}));
    }

    // The store failing on the way ends the import with the error shown; the block it was
    // storing is taken out again and its runner keeps no route.
    void storeFailureIsShown()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString name = store->importFolder() + QStringLiteral("/routes.rts");
        QVERIFY(writeText(name,
            {"RouteBegin:v1", "1,1,1,40,20", "10,10", "11,11", "RouteEnd", "RouteBegin:v1",
                "0,1,1,40,20", "12,12", "RouteEnd"}));
        // With the point file closed, storing the first block's points fails while the line file
        // still takes the line record. The failure therefore comes in the middle of a block.
        CloseRecordFile(rkLinePoint);
        ScriptedDialogs boxes;
        int redraws = 0;
        QVERIFY(!ImportRunnerRoutes(name, true, [&] { ++redraws; }));
        // The redraw callback runs once even though the import failed.
        QCOMPARE(redraws, 1);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().type, mtError);
        QVERIFY(!ReadRecordById(rkLine, 1));
        QCOMPARE(LastRecordNo(rkLine), 1);
        QCOMPARE(routeOfRun(novakRun), 0);
    }

    void unreadableFile()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        ScriptedDialogs boxes;
        QVERIFY(!ImportRunnerRoutes(store->importFolder() + QStringLiteral("/none.rts"), true));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().type, mtError);
    }

    // The export names the file after the event and the runner; a typed text cannot lead it
    // out of the event's folder.
    void exportBesideTheEvent()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const int32_t id = storeLine({{1, 2}, {3, 4}});
        ScriptedDialogs boxes;
        // The stored line has no runner of its own; the text "1" chooses the one named in the
        // header, and his class and name follow the colon.
        QVERIFY(ExportLineRoute(id, QStringLiteral("1")));
        const QString name = CurrentEventName + QStringLiteral("ID1.rts");
        // The á is the single byte E1 in the file, and coordinates are padded to six characters
        // with two decimals, so 1 becomes "  1.00".
        QCOMPARE(readBytes(name),
            QByteArray("RouteBegin:v1\r\n1,1,1,40,20:H21 Jan Nov\xe1k\r\n  1.00,  2.00\r\n"
                       "  3.00,  4.00\r\nRouteEnd\r\n"));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().message.endsWith(name));

        // Two dots and a slash become three underscores, so the name stays a plain file name
        // behind the event's prefix.
        QCOMPARE(
            RouteFileName(QStringLiteral("../x")), CurrentEventName + QStringLiteral("ID___x.rts"));
        QVERIFY(ExportLineRoute(id, QStringLiteral("../x")));
        QVERIFY(QFile::exists(CurrentEventName + QStringLiteral("ID___x.rts")));
        QVERIFY(!ExportLineRoute(99, QStringLiteral("1")));
    }

    // With the stage calibrated the user may write and read UTM metres; map millimetres come
    // back as they went.
    void utmBothWays()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        // Each row holds the control number, map x, map y, easting and northing. The two points
        // are 100 mm and 1000 m apart, so a millimetre on the map is 10 m.
        const QList<QList<int>> calibration {
            {631, 100, 100, 500000, 6000000}, {632, 200, 100, 501000, 6000000}};
        for (const QList<int> &p : calibration) {
            QVERIFY(AddControl(p[0], pkGpsCalibration, QString(), p[1], p[2]));
            // SeekControl brings the new control into ControlBuf, which must happen before its UTM
            // fields are set and WriteRecord stores the buffer.
            QVERIFY(SeekControl(1, p[0]));
            ControlBuf.UtmEasting = p[3];
            ControlBuf.UtmNorthing = p[4];
            WriteRecord(rkControl);
        }
        // Called after both controls are written, since the calibration needs the two points
        // together.
        UpdateUTMCalibration();
        const int32_t id = storeLine({{150, 120}, {110, 100}});
        ScriptedDialogs boxes;
        // The answers are used in order: yes to UTM for the export, OK to its notice, yes to UTM
        // for the import.
        boxes.answers = {mrYes, mrOk, mrYes};
        QVERIFY(ExportLineRoute(id, QStringLiteral("0")));
        const QString name = RouteFileName(QStringLiteral("0"));
        // The first two lines are the marker and the header. Map point (150, 120) is 50 mm right
        // of and 20 mm above the first calibration point, hence 500000 + 500 and 6000000 + 200.
        QCOMPARE(readBytes(name).split('\n').mid(2, 2),
            QList<QByteArray>({"500500.00,6000200.00\r", "500100.00,6000000.00\r"}));
        QVERIFY(ImportRunnerRoutes(name, false));
        // The import appends a new line after the one exported, so its id is the next number.
        const QList<QPointF> points = CourseFixture::linePoints(id + 1);
        QCOMPARE(points.size(), 2);
        QVERIFY(QLineF(points[0], QPointF(150, 120)).length() < 1e-6);
        QVERIFY(QLineF(points[1], QPointF(110, 100)).length() < 1e-6);
        QCOMPARE(boxes.boxes.size(), 3); // two questions and the export's notice
        QCOMPARE(boxes.boxes[2].type, mtConfirmation);
    }

    void routeText()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const int32_t id = storeLine({{10, 20.5}, {120, 5.75}});
        QString text = QStringLiteral("old");
        // The text holds the given number 7, the point count 2 and the coordinates less the offset
        // (5, 5): 10 becomes 5.00 and 20.5 becomes 15.50. The old content is replaced.
        QVERIFY(FormatRouteLine(id, 7, text, 5, 5));
        QCOMPARE(text, QStringLiteral("l 7 2   5.00  15.50 115.00   0.75 "));
        // An unknown line empties the text as well as returning false, so the previous route
        // cannot be taken for this one.
        QVERIFY(!FormatRouteLine(99, 7, text, 0, 0));
        QVERIFY(text.isEmpty());
    }

    void correctPoint_data()
    {
        QTest::addColumn<QList<double>>("correction"); // stretch x, y %, move x, y, angle
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        // The stretch works from the sheet centre (300, 300): x = 300 + (310 - 300) * 2 = 320,
        // while y at 100 % stays.
        QTest::newRow("stretch x 200 % about the sheet centre") << QList<double> {200, 100, 0, 0,
            0} << QPointF(0, 0) << QPointF(310, 100) << QPointF(320, 100);
        QTest::newRow("stretch y 50 %") << QList<double> {100, 50, 0, 0, 0} << QPointF(0, 0)
                                        << QPointF(0, 400) << QPointF(0, 350);
        QTest::newRow("move") << QList<double> {100, 100, 0.01, -2, 0} << QPointF(0, 0)
                              << QPointF(10, 10) << QPointF(10.01, 8);
        // Map y points up. The point lies 10 to the right of the corner, and a clockwise quarter
        // turn puts it 10 below, at (50, 50).
        QTest::newRow("+90 degrees turns clockwise about the corner") << QList<double> {
            100, 100, 0, 0, 90} << QPointF(50, 60) << QPointF(60, 60) << QPointF(50, 50);
        QTest::newRow("-90 degrees") << QList<double> {100, 100, 0, 0, -90} << QPointF(50, 60)
                                     << QPointF(60, 60) << QPointF(50, 70);
        // Shows the order of the steps: the stretch gives (320, 290), the move (320, 300) and the
        // half turn about (300, 300) gives (280, 300). Turning first would end at (280, 320).
        QTest::newRow("stretch, move, then turn")
            << QList<double> {200, 100, 0, 10, 180} << QPointF(300, 300) << QPointF(310, 290)
            << QPointF(280, 300);
    }
    void correctPoint()
    {
        QFETCH(QList<double>, correction);
        QFETCH(QPointF, corner);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        const TLineCorrection c {
            correction[0], correction[1], correction[2], correction[3], correction[4]};
        double x = from.x(), y = from.y();
        CorrectPoint(x, y, c, corner.x(), corner.y());
        QVERIFY2(std::abs(x - to.x()) < 1e-9 && std::abs(y - to.y()) < 1e-9,
            qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }

    // The corrections work on the stored points; the stored box follows them.
    void correctAndReverseStoredLine()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        // Index 1 is the current stage; its map corner is the centre for the turn of the stored
        // line.
        EventSettingsBuf.MapCornerX[1] = 50;
        EventSettingsBuf.MapCornerY[1] = 60;
        const int32_t id = storeLine({{60, 60}, {50, 70}, {40, 60}});
        QVERIFY(CorrectLinePoints(id, TLineCorrection {100, 100, 0, 0, 90}));
        QCOMPARE(CourseFixture::linePoints(id).size(), 3);
        const QList<QPointF> turned = CourseFixture::linePoints(id);
        // About (50, 60) the clockwise quarter turn takes (60, 60) to (50, 50), (50, 70) to (60,
        // 60) and (40, 60) to (50, 70).
        const QList<QPointF> want {{50, 50}, {60, 60}, {50, 70}};
        for (qsizetype i = 0; i < 3; ++i)
            QVERIFY(QLineF(turned[i], want[i]).length() < 1e-9);
        // The record is read again from the store, so the box checked is the saved one.
        QVERIFY(ReadRecordById(rkLine, id));
        QVERIFY(std::abs(LineBuf.Left - 50) < 1e-9 && std::abs(LineBuf.Right - 60) < 1e-9);
        QVERIFY(std::abs(LineBuf.Bottom - 50) < 1e-9 && std::abs(LineBuf.Top - 70) < 1e-9);

        const int32_t plain = storeLine({{1, 1}, {2, 2}, {3, 3}});
        QVERIFY(ReverseLinePoints(plain));
        QCOMPARE(CourseFixture::linePoints(plain), QList<QPointF>({{3, 3}, {2, 2}, {1, 1}}));
        // Reversing twice has to give back the first order, which shows that no point is lost or
        // doubled.
        QVERIFY(ReverseLinePoints(plain));
        QCOMPARE(CourseFixture::linePoints(plain), QList<QPointF>({{1, 1}, {2, 2}, {3, 3}}));
        QVERIFY(!ReverseLinePoints(99));
        QVERIFY(!CorrectLinePoints(99, TLineCorrection()));
    }
};

// No GUI application is created; the dialogs that the tests reach are answered by the scripted
// ones.
QTEST_GUILESS_MAIN(TestRunnerRoutes)
#include "tst_runnerroutes.moc"
