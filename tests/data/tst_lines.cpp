/*
 * Tests lines and their points against an event store opened anew for each test, so that the
 * record ids in the expected values count from 1. A helper appends a line and inserts its points
 * with saving on. The results are then read back through the object, through the point records and
 * through the sorted key list, which have to agree after a saved change. CurrentStage and the key
 * list are globals and are set again before each test.
 */
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"
#include "support/EventStore.h"

#include <QtCore/QPointF>
#include <QtTest/QTest>

#include <memory>

namespace {

using LinePtr = std::unique_ptr<TLinie>;

// A line appended to the store with its points, each stored as it is inserted.
LinePtr storedLine(const QList<QPointF> &points)
{
    LinePtr line(new TLinie);
    line->StoreToBuffer();
    if (!AppendCurrentRecord(rkLine)) return nullptr;
    // The object takes the record back as the append left it in the buffer, before points are
    // stored for the line.
    line->LoadFromBuffer();
    for (qsizetype i = 0; i < points.size(); ++i)
        line->InsertPoint(int(i) + 1, true, points[i].x(), points[i].y());
    return line;
}

QList<QPointF> pointsOf(const TLinie &line)
{
    QList<QPointF> points;
    for (int n = 1; n <= line.PointCount(); ++n) {
        // Preset so that a point GetPoint does not deliver shows as (-1, -1) in a failed
        // comparison.
        double x = -1;
        double y = -1;
        line.GetPoint(n, x, y);
        points.append(QPointF(x, y));
    }
    return points;
}

// Point number of each stored line point by record id; -1 for a deleted one.
QList<int> storedPointNumbers()
{
    QList<int> numbers;
    // The ids run over the physical records, so a deleted point keeps its place in the list.
    for (int32_t id = 1; id <= PhysicalRecordCount(rkLinePoint); ++id)
        numbers.append(ReadRecordById(rkLinePoint, id) ? LinePointBuf.PointNo : -1);
    return numbers;
}

// The y axis points up: Top is the largest y and Bottom the smallest.
QList<double> boxOf(const TLineRecord &rec)
{
    return {rec.Left, rec.Top, rec.Right, rec.Bottom};
}

} // namespace

class TestLines : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        CurrentStage = 1;
        // The tests compare the whole key list, so it has to start empty.
        ClearLinePointKeys();
    }
    void cleanup() { store.reset(); }

    void keyListTexts()
    {
        // A key is the line number times 1000 plus the point number. Its text takes eight places
        // and the record number five, both right-aligned; the largest pair fills all thirteen and
        // leaves no blank between them.
        AddLinePointKey(2003, 17);
        AddLinePointKey(1001, 3);
        AddLinePointKey(32767999, 32767);
        QCOMPARE(LinePointKeys(), QStringList({"    1001    3", "    2003   17", "3276799932767"}));
        QCOMPARE(FindLinePointKeyPos(2003), 1);
        QCOMPARE(FindLinePointKeyPos(2004), -1);
        // 200 is only the beginning of key 2003; a partial match does not count.
        QCOMPARE(FindLinePointKeyPos(200), -1);
        QCOMPARE(SeekLinePoint(9999), -1);
        // A hit returns the record number and also makes that record current.
        QCOMPARE(SeekLinePoint(2003), 17);
        QCOMPARE(CurrentRecordPos(rkLinePoint), 17);
    }

    // Inserting at the front moves every stored point one place up; the keys follow.
    void insertAtTheFrontRenumbers()
    {
        LinePtr other = storedLine({{1, 1}, {2, 2}});
        LinePtr line = storedLine({{10, 10}, {20, 10}, {30, 10}});
        QCOMPARE(line->Rec.LineNo, uint16_t(2));
        QVERIFY(line->InsertPoint(1, true, 5, 5));
        // Records 1 and 2 belong to the other line and stay. The new point is record 6 with number
        // 1, while records 3, 4 and 5 go from numbers 1, 2, 3 to 2, 3, 4.
        QCOMPARE(storedPointNumbers(), QList<int>({1, 2, 2, 3, 4, 1}));
        const QStringList keys {"    1001    1", "    1002    2", "    2001    6", "    2002    3",
            "    2003    4", "    2004    5"};
        QCOMPARE(LinePointKeys(), keys);
        QCOMPARE(line->Rec.PointCount, int16_t(4));
        QCOMPARE(boxOf(line->Rec), QList<double>({0, 10, 30, 0}));

        // What was stored reads back in the new order, and the list rebuilt at opening agrees.
        LinePtr again(LoadLineById(2));
        QVERIFY(again);
        QCOMPARE(pointsOf(*again), QList<QPointF>({{5, 5}, {10, 10}, {20, 10}, {30, 10}}));
        QCOMPARE(again->Rec.PointCount, int16_t(4));
        LoadLinePointKeys();
        QCOMPARE(LinePointKeys(), keys);

        // An insertion that is not saved changes the object only.
        QVERIFY(line->InsertPoint(3, false, 15, 40));
        QCOMPARE(LinePointKeys(), keys);
        QCOMPARE(boxOf(line->Rec), QList<double>({0, 40, 30, 0}));
        // With five points the positions 1 to 6 are open, 6 being the append, so 7 and 0 are
        // refused.
        QVERIFY(!line->InsertPoint(7, true, 0, 0));
        QVERIFY(!line->InsertPoint(0, true, 0, 0));
        QCOMPARE(line->PointCount(), 5);
    }

    void newLine()
    {
        // The objects die at once but their records stay, so the next line gets id and number 3.
        storedLine({});
        storedLine({});
        LinePtr line(new TLinie);
        QCOMPARE(line->Rec.Header.Id, 3);
        QCOMPARE(line->Rec.LineNo, uint16_t(3));
        QCOMPARE(line->Rec.Stage, uint16_t(1));
        QCOMPARE(line->PointCount(), 0);
        // The box starts at the origin and so keeps it.
        QVERIFY(line->InsertPoint(5, false, 50, 60)); // an empty line takes it as its first
        QCOMPARE(boxOf(line->Rec), QList<double>({0, 60, 50, 0}));
        QVERIFY(line->InsertPoint(1, false, -5, 70));
        QCOMPARE(boxOf(line->Rec), QList<double>({-5, 70, 50, 0}));
        QCOMPARE(pointsOf(*line), QList<QPointF>({{-5, 70}, {50, 60}}));
    }

    void loadingLines()
    {
        LinePtr first = storedLine({{1, 2}});
        CurrentStage = 2;
        LinePtr second = storedLine({{3, 4}, {5, 6}});
        QVERIFY(!LoadLineById(3));
        QVERIFY(!LoadLineById(0));
        // The position counts lines across the stages in key order, yet a line is returned only if
        // it belongs to the current stage.
        QVERIFY(!LoadLineNth(0));
        QVERIFY(!LoadLineNth(3));
        QVERIFY(!LoadLineNth(1)); // key 10001 of stage 1
        LinePtr line(LoadLineNth(2));
        QVERIFY(line);
        QCOMPARE(pointsOf(*line), QList<QPointF>({{3, 4}, {5, 6}}));
        // By id a line of any stage is found.
        line.reset(LoadLineById(1));
        QVERIFY(line);
        QCOMPARE(pointsOf(*line), QList<QPointF>({{1, 2}}));
        TLinie *freed = LoadLineById(2);
        TLinie::FreeAndNil(freed);
        QVERIFY(!freed);
    }

    void deleteTheMiddlePoint()
    {
        EventSettingsBuf.MapScale[1] = 10;
        LinePtr line = storedLine({{0, 0}, {30, 40}, {60, 0}});
        // Two segments of 50 make 100 on the map; times the scale 10 and divided by 1000 that is
        // 1.0.
        QCOMPARE(line->CalcLength(), 1.0);
        QVERIFY(!line->DeletePoint(4));
        QVERIFY(line->DeletePoint(2));
        QCOMPARE(pointsOf(*line), QList<QPointF>({{0, 0}, {60, 0}}));
        // Record 2 is deleted. Record 3 stays where it is and becomes point 2, so key 1002 now
        // leads to it.
        QCOMPARE(storedPointNumbers(), QList<int>({1, -1, 2}));
        QCOMPARE(LinePointKeys(), QStringList({"    1001    1", "    1002    3"}));
        QCOMPARE(line->CalcLength(), 0.6);
        QCOMPARE(line->Rec.Length, 0.6);

        LinePtr again(LoadLineById(1));
        QCOMPARE(pointsOf(*again), QList<QPointF>({{0, 0}, {60, 0}}));
        QCOMPARE(again->Rec.PointCount, int16_t(2));
        // Top drops from 40 to 0: a deletion works the box out again from the points left.
        QCOMPARE(boxOf(again->Rec), QList<double>({0, 0, 60, 0}));

        QVERIFY(line->DeletePoint(1));
        QCOMPARE(line->CalcLength(), 0.0);
        QCOMPARE(LinePointKeys(), QStringList({"    1001    3"}));
    }

    void movePoint()
    {
        LinePtr line = storedLine({{0, 0}, {30, 40}});
        line->SetPoint(2, 7, 8);
        // Numbers outside 1 to 2 are ignored when setting, and GetPoint leaves its outputs
        // untouched for them.
        line->SetPoint(3, 9, 9);
        line->SetPoint(0, 9, 9);
        double x = -1;
        double y = -1;
        line->GetPoint(3, x, y);
        QCOMPARE(x, -1.0);
        LinePtr again(LoadLineById(1));
        QCOMPARE(pointsOf(*again), QList<QPointF>({{0, 0}, {7, 8}}));
        // The moved point was written over its own record; no third one was appended.
        QCOMPARE(PhysicalRecordCount(rkLinePoint), 2);
    }

    // Point 1000 of a line would take the key of the next line's points.
    void fullLineTakesNoMorePoints()
    {
        LinePtr line(new TLinie);
        for (int n = 1; n <= MaxLinePoints; ++n)
            QVERIFY(line->InsertPoint(n, false, n, 0));
        QVERIFY(!line->InsertPoint(1, false, 0, 0));
        QCOMPARE(line->PointCount(), MaxLinePoints);
    }
};

QTEST_GUILESS_MAIN(TestLines)
#include "tst_lines.moc"
