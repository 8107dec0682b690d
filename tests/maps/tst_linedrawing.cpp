// Lines drawn freehand and changed point by point, without the window: which points of a stroke
// the smoothing keeps at each level, the nearest point of a line, a part of a line redrawn, and
// points moved, put in and deleted as the store keeps them.
#include "data/Def_Zav.h"
#include "data/LineRecord.h"
#include "maps/LineDrawing.h"
#include "maps/LineObjects.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

#include <memory>

namespace {

using Stroke = QList<QPoint>;

// Points lie one pixel apart with both ends included, so a point's index is also its distance from
// the start: straight(200) has 201 points, and index 70 is 70 pixels along.
Stroke straight(int length)
{
    Stroke s;
    for (int x = 0; x <= length; ++x)
        s << QPoint(x, 0);
    return s;
}

// Returns the indexes of the stroke's points still marked as used after smoothing. `vertices`
// holds the indexes of points entered as pressed. Smoothing marks points in the list, so positions
// there still match those in the stroke.
QList<int> keptIndexes(const Stroke &stroke, int smooth, const QList<int> &vertices = {})
{
    TLinePointList list;
    for (qsizetype i = 0; i < stroke.size(); ++i)
        AddLinePoint(list, stroke[i].x(), stroke[i].y(), vertices.contains(int(i)));
    SmoothLinePoints(list, smooth);
    QList<int> kept;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].Used()) kept << int(i);
    return kept;
}

// Points 1..8 at x = 0, 10, .. 70 on y = 0.
qint32 eightPointLine()
{
    // Point n lies at x = 10 * (n - 1), so a stroke end at x = 49 is nearest to point 6.
    QList<QPointF> points;
    for (int k = 0; k < 8; ++k)
        points << QPointF(10 * k, 0);
    return StoreNewLine(points, 0, 0);
}

} // namespace

// Every test function and data row gets an event store of its own, so ids, line points and keys
// left by one cannot reach the next.
class TestLineDrawing : public QObject
{
    Q_OBJECT
    std::unique_ptr<EventStore> event;

private Q_SLOTS:
    void init()
    {
        // The store must be open before the keys are loaded; a failed open leaves init at once.
        event = std::make_unique<EventStore>();
        QVERIFY(event->open(StoreMode::OwnFiles, 3));
        // As an opening does: the key list of the line points follows the new event.
        LoadLinePointKeys();
        CurrentStage = 1;
        ResetLineObjects();
    }
    // Destroying the store here means the old one is gone before the next init constructs its
    // successor.
    void cleanup() { event.reset(); }

    void smoothing_data()
    {
        QTest::addColumn<Stroke>("stroke");
        QTest::addColumn<int>("smooth");
        QTest::addColumn<QList<int>>("vertices");
        QTest::addColumn<QList<int>>("kept");
        const QList<int> none;
        // The end point stays although it is only 60 pixels after 140.
        QTest::newRow("straight, level 2: one every 70 pixels")
            << straight(200) << 2 << none << QList<int> {0, 70, 140, 200};
        QTest::newRow("straight, level 1: every 40")
            << straight(200) << 1 << none << QList<int> {0, 40, 80, 120, 160, 200};
        QTest::newRow("straight, level 3: every 100")
            << straight(200) << 3 << none << QList<int> {0, 100, 200};
        QTest::newRow("level 0 counts as 2")
            << straight(200) << 0 << none << QList<int> {0, 70, 140, 200};
        QTest::newRow("level 7 counts as 2")
            << straight(200) << 7 << none << QList<int> {0, 70, 140, 200};
        // A pressed point does not restart the spacing: after 30 the next kept point is still 70,
        // not 100.
        QTest::newRow("pressed points stay")
            << straight(200) << 2 << QList<int> {30} << QList<int> {0, 30, 70, 140, 200};

        // 10 pixels east, then 30 north: the turn keeps a point once the stroke is 15 pixels
        // from where it began.
        Stroke bend = straight(10);
        // Indexes 11 to 40 go up this side. The kept index 21 is (10, -11), about 14.9 pixels from
        // the start; index 22 would be about 15.6 away.
        for (int y = 1; y <= 30; ++y)
            bend << QPoint(10, -y);
        QTest::newRow("sharp bend") << bend << 2 << none << QList<int> {0, 21, 40};

        // West with a one-pixel wobble every 4 pixels: the heading swings across pi, not by 2 pi.
        Stroke west;
        // The steps' headings alternate between about 2.9 and -2.9 radians. Their plain difference
        // is about 5.8, but the real turn is only about 0.5, too little to count as a bend.
        for (int i = 0; i <= 100; ++i)
            west << QPoint(400 - 4 * i, i % 2);
        // Spacing alone decides here: 17 steps of 4 pixels make 68, and an 18th would pass 70.
        QTest::newRow("westward wobble")
            << west << 2 << none << QList<int> {0, 17, 34, 51, 68, 85, 100};

        QTest::newRow("two points") << Stroke {{0, 0}, {5, 5}} << 2 << none << QList<int> {0, 1};
    }
    void smoothing()
    {
        QFETCH(Stroke, stroke);
        QFETCH(int, smooth);
        QFETCH(QList<int>, vertices);
        QFETCH(QList<int>, kept);
        QCOMPARE(keptIndexes(stroke, smooth, vertices), kept);
    }

    void nearestPoint()
    {
        std::unique_ptr<TLinie> line(new TLinie);
        // Points 2 and 4 share one position, so only the searched range can tell them apart.
        // Inserting at PointCount() + 1 appends.
        for (const QPointF &p : {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(10, 0)})
            line->InsertPoint(line->PointCount() + 1, false, p.x(), p.y());
        QCOMPARE(NearestLinePoint(*line, 1, 4, 11, 1), 2); // a tie with 4: the first
        // The range is inclusive and counts from 1; starting at 3 leaves out point 2, so its twin
        // 4 is found.
        QCOMPARE(NearestLinePoint(*line, 3, 4, 11, 1), 4);
        QCOMPARE(NearestLinePoint(*line, 1, 4, 19, 0), 3);
        // 0 means no point: here the range runs backwards, and in the next check it starts beyond
        // the four points.
        QCOMPARE(NearestLinePoint(*line, 3, 2, 0, 0), 0);
        QCOMPARE(NearestLinePoint(*line, 5, 9, 0, 0), 0);
    }

    void newLineTakesTheChosenStyle()
    {
        NewLineStyle.LineStyle = lsCrossing;
        NewLineStyle.AreaStyle = asHatching;
        const qint32 id = StoreNewLine({{5, 5}, {20, 8}, {12, 30}}, 12, 30);
        QVERIFY(id > 0);
        QVERIFY(ReadRecordById(rkLine, id));
        QCOMPARE(int(LineBuf.LineStyle), int(lsCrossing));
        QCOMPARE(int(LineBuf.AreaStyle), int(asHatching));
        QCOMPARE(int(LineBuf.Stage), 1);
        QCOMPARE(int(LineBuf.PointCount), 3);
        // Both rectangles are built from the lower left to the upper right corner, in map
        // coordinates with y upwards, so they compare directly.
        QCOMPARE(QRectF(QPointF(LineBuf.Left, LineBuf.Bottom), QPointF(LineBuf.Right, LineBuf.Top)),
            QRectF(QPointF(5, 5), QPointF(20, 30)));
        QCOMPARE(CourseFixture::linePoints(id), (QList<QPointF> {{5, 5}, {20, 8}, {12, 30}}));
    }

    // A stroke from near point `from` to near point `to` of the eight-point line.
    void replacePart_data()
    {
        QTest::addColumn<QList<QPointF>>("stroke");
        QTest::addColumn<QList<QPointF>>("line");
        const QList<QPointF> stroke {{11, 2}, {25, 5}, {35, 5}, {49, 2}};
        // The ends (11, 2) and (49, 2) are nearest to points 2 and 6, which stay. Points 3 to 5
        // give way to the four stroke points: 8 - 3 + 4 = 9.
        QTest::newRow("2 to 6 replaces 3 to 5")
            << stroke
            << QList<QPointF> {
                   {0, 0}, {10, 0}, {11, 2}, {25, 5}, {35, 5}, {49, 2}, {50, 0}, {60, 0}, {70, 0}};
        QList<QPointF> back = stroke;
        std::reverse(back.begin(), back.end());
        // A stroke drawn against the line's direction is turned round before it goes in, so the
        // result equals the row above.
        QTest::newRow("6 back to 2 replaces the same part")
            << back
            << QList<QPointF> {
                   {0, 0}, {10, 0}, {11, 2}, {25, 5}, {35, 5}, {49, 2}, {50, 0}, {60, 0}, {70, 0}};
        // The ends are nearest to points 3 and 4, with nothing between them to drop, so the line
        // grows to 11 points.
        QTest::newRow("neighbours: put in between")
            << QList<QPointF> {{21, 1}, {25, 6}, {29, 1}}
            << QList<QPointF> {{0, 0}, {10, 0}, {20, 0}, {21, 1}, {25, 6}, {29, 1}, {30, 0},
                   {40, 0}, {50, 0}, {60, 0}, {70, 0}};
        QTest::newRow("last point to first: everything between goes") << QList<QPointF> {{70, 3},
            {35, 20}, {0, 3}} << QList<QPointF> {{0, 0}, {0, 3}, {35, 20}, {70, 3}, {70, 0}};
    }
    void replacePart()
    {
        QFETCH(QList<QPointF>, stroke);
        QFETCH(QList<QPointF>, line);
        const qint32 id = eightPointLine();
        QVERIFY(ReplaceLinePart(id, stroke));
        QCOMPARE(CourseFixture::linePoints(id), line);
        QVERIFY(ReadRecordById(rkLine, id));
        QCOMPARE(int(LineBuf.PointCount), int(line.size()));
        // No line is stored under the next id, so the call must report failure.
        QVERIFY(!ReplaceLinePart(id + 1, stroke));
    }

    void pointsMovedInsertedDeleted()
    {
        const qint32 id = StoreNewLine({{0, 0}, {10, 0}, {10, 10}}, 0, 0);
        // Moved out of the box, the box follows, both ways.
        QVERIFY(MoveLinePoint(id, 3, 40, 25));
        // LineBuf holds the record as last read, so it is read again after each move to see the
        // stored box.
        QVERIFY(ReadRecordById(rkLine, id));
        QCOMPARE(LineBuf.Right, 40.0);
        QCOMPARE(LineBuf.Top, 25.0);
        QVERIFY(MoveLinePoint(id, 3, 5, 5));
        QVERIFY(ReadRecordById(rkLine, id));
        // The box shrinks again: point 2 at x = 10 now sets the right edge, while the moved point
        // sets the top at 5.
        QCOMPARE(LineBuf.Right, 10.0);
        QCOMPARE(LineBuf.Top, 5.0);
        // The line has three points, so number 4 is refused.
        QVERIFY(!MoveLinePoint(id, 4, 1, 1));

        // The result is the new point's number; the points behind it move up by one, making (10,
        // 0) point 3, the one deleted next.
        QCOMPARE(InsertLinePointAfter(id, 1, 5, -3), 2);
        QCOMPARE(
            CourseFixture::linePoints(id), (QList<QPointF> {{0, 0}, {5, -3}, {10, 0}, {5, 5}}));
        QVERIFY(DeleteLinePoint(id, 3));
        QCOMPARE(CourseFixture::linePoints(id), (QList<QPointF> {{0, 0}, {5, -3}, {5, 5}}));

        // A second line shows that deleting the first takes only that line's points and keys.
        const qint32 other = StoreNewLine({{50, 50}, {60, 60}}, 50, 50);
        QVERIFY(DeleteLineObject(id));
        QVERIFY(!ReadRecordById(rkLine, id));
        QVERIFY(CourseFixture::linePoints(id).isEmpty());
        // The number in a key's first eight characters, divided by 1000 without remainder, gives
        // the line id; every key left must belong to the second line.
        for (const QString &key : LinePointKeys())
            QCOMPARE(key.left(8).trimmed().toInt() / 1000, other);
        QCOMPARE(CourseFixture::linePoints(other), (QList<QPointF> {{50, 50}, {60, 60}}));
    }
};

QTEST_MAIN(TestLineDrawing)
#include "tst_linedrawing.moc"
