#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "finish/PunchEntry.h"
#include "support/EventStore.h"
#include "support/WorkCourseFixture.h"

#include <QtTest/QTest>

namespace {

constexpr int32_t Card = 500;

// Controls 31..35 with 1..5 score points; 36 is on no course of the stage.
bool addControls()
{
    for (int code = 31; code <= 35; ++code) {
        if (!AddControl(code, TPointKind(1), QString(), code, 0)) return false;
        if (!SeekControl(CurrentStage, code)) return false;
        ControlBuf.ScorePoints = uint8_t(code - 30);
        ControlBuf.PunchPattern = QStringLiteral("P") + QString::number(code);
        WriteCurrentRecord(rkControl);
    }
    return true;
}

void addPunch(int punchNo, int code, TPackedTime time = NoTime)
{
    InitPunchBuffer();
    PunchBuf.StageNo = uint8_t(CurrentStage);
    PunchBuf.ChipNo = Card;
    PunchBuf.PunchNo = uint8_t(punchNo);
    PunchBuf.ContCode = uint16_t(code);
    PunchBuf.PunchTime = time;
    QVERIFY(AppendCurrentRecord(rkPunch));
}

// The card's punches as "number:code", in number order up to 70.
QStringList punches()
{
    QStringList list;
    for (int n = 1; n <= 70; ++n)
        if (FindPunch(CurrentStage, Card, 0, n))
            list << QStringLiteral("%1:%2").arg(n).arg(PunchBuf.ContCode);
    return list;
}

QList<int> marked(const TPunchEntry &entry)
{
    QList<int> list;
    for (int p = 1; p <= entry.ControlCount(); ++p)
        if (entry.Marked(p)) list << p;
    return list;
}

} // namespace

// Manual entry of a paper card's pin punches against the course in the work course.
class TestPunchEntry : public QObject
{
    Q_OBJECT

    EventStore store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        EventSettingsBuf.CardFieldsInRow = 3;
        EventSettingsBuf.CardFields = 4;
        QVERIFY(addControls());
    }
    void cleanup()
    {
        ResetWorkCourse();
        store.close();
    }

    void cellsAndGrid()
    {
        SetWorkCourse({31, 32, 33, 34, 35});
        TPunchEntry entry;
        entry.Open(Card, 0);
        QCOMPARE(entry.Columns(), 3);
        QCOMPARE(entry.Rows(), 2);
        QCOMPARE(PunchEntryCell(1, 1, 3), 1);
        QCOMPARE(PunchEntryCell(3, 1, 3), 3);
        QCOMPARE(PunchEntryCell(2, 2, 3), 5);
        QCOMPARE(entry.PatternName(2), QStringLiteral("P32"));
    }

    // The card's punches mark the first position of their code only; a card without punches
    // marks nothing; a punch of no course control marks nothing.
    void initialMarks_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("no punches") << QList<int> {} << QList<int> {};
        QTest::newRow("in course order") << QList<int> {31, 33} << QList<int> {1, 3};
        QTest::newRow("control visited twice") << QList<int> {32, 32} << QList<int> {2};
        QTest::newRow("foreign code") << QList<int> {36, 34} << QList<int> {5};
    }
    void initialMarks()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, expected);
        SetWorkCourse({31, 32, 33, 32, 34});
        for (int i = 0; i < codes.size(); ++i)
            addPunch(i + 1, codes.at(i));
        TPunchEntry entry;
        entry.Open(Card, 0);
        QCOMPARE(marked(entry), expected);
    }

    // Positions 2 and 5 marked: punches 1 and 2 in course order, their times kept where a
    // punch was there; punches 3 and above go; the points are those of the two controls.
    void marksBecomePunches()
    {
        SetWorkCourse({31, 32, 33, 34, 35});
        addPunch(1, 31, TPackedTime {12, 0, 0});
        addPunch(2, 33);
        addPunch(3, 34);
        addPunch(4, 35);
        TPunchEntry entry;
        entry.Open(Card, 0);
        entry.MarkAll(false);
        QVERIFY(entry.Toggle(2));
        QVERIFY(entry.Toggle(5));
        QVERIFY(!entry.Toggle(6));
        QCOMPARE(entry.Points(), 2.0 + 5.0);
        QCOMPARE(entry.Apply(), 7.0);
        QCOMPARE(punches(), (QStringList {QStringLiteral("1:32"), QStringLiteral("2:35")}));
        QVERIFY(FindPunch(CurrentStage, Card, 0, 1));
        QCOMPARE(PunchBuf.PunchTime, (TPackedTime {12, 0, 0}));
    }

    // A card without punches gets new punches without time; a position whose code is no
    // control of the stage becomes a punch but adds no points.
    void newPunchesAndUnknownCodes()
    {
        SetWorkCourse({31, 77, 33});
        TPunchEntry entry;
        entry.Open(Card, 0);
        QVERIFY(!entry.HasControl(2));
        entry.MarkAll(true);
        QCOMPARE(entry.Points(), 1.0 + 3.0);
        entry.Apply();
        QCOMPARE(punches(),
            (QStringList {QStringLiteral("1:31"), QStringLiteral("2:77"), QStringLiteral("3:33")}));
        QVERIFY(FindPunch(CurrentStage, Card, 0, 2));
        QCOMPARE(PunchBuf.PunchTime, NoTime);
    }

    // "All" marks positions beyond the grid too (here 7 of a 3 x 2 grid).
    void allMarksBeyondTheGrid()
    {
        SetWorkCourse({31, 32, 33, 34, 35, 31, 32});
        TPunchEntry entry;
        entry.Open(Card, 0);
        QCOMPARE(entry.Columns() * entry.Rows(), 6);
        entry.MarkAll(true);
        QCOMPARE(marked(entry), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
        entry.Apply();
        QCOMPARE(punches().size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestPunchEntry)
#include "tst_punchentry.moc"
