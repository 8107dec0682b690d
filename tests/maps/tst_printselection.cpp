// The trees of the print selection on the map event of CourseFixture, with classes added to
// show the order of classes, the team and leg lines of a relay class and the map parts.
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "maps/PrintSelection.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtTest/QTest>

namespace {

void addClass(const QString &name, const QString &course, int entries)
{
    const int32_t courseId = FindCourse(1, course);
    QVERIFY(courseId > 0);
    InitClassBuffer();
    ClassBuf.Name = name;
    ClassBuf.Course[1] = int16_t(courseId);
    ClassBuf.EntryCount = int16_t(entries);
    QVERIFY(AppendCurrentRecord(rkClass));
}

// The lines below the top-level line `course`, up to the next top-level line.
QStringList linesBelow(const QStringList &lines, const QString &course)
{
    const qsizetype at = lines.indexOf(course);
    if (at < 0) return {QStringLiteral("no ") + course};
    QStringList below;
    for (qsizetype i = at + 1; i < lines.size() && lines[i].startsWith(QLatin1Char(' ')); ++i)
        below << lines[i];
    return below;
}

} // namespace

class TestPrintSelection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        // REL: 4 teams on the relay course of three legs and one part.
        const int32_t rel = FindClassId(QStringLiteral("REL"));
        QVERIFY(rel > 0 && GetRecordById(rkClass, rel));
        ClassBuf.EntryCount = 4;
        WriteRecord(rkClass);
        for (const char *name : {"D21E", "D21", "H10", "D12A"})
            addClass(QLatin1String(name), QStringLiteral("MAP-PLAIN"), 0);
        addClass(QStringLiteral("P2"), QStringLiteral("MAP-PARTS"), 0);
        CurrentStage = 1;
    }
    void cleanupTestCase() { store.close(); }

    void courseTreeLines_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<QStringList>("below");
        // Shorter names first, then by name: D21 before D21E, H10 before D12A.
        QTest::newRow("classes of a course")
            << "MAP-PLAIN" << QStringList {" D21", " H10", " H21", " D12A", " D21E"};
        QTest::newRow("map parts of a single-runner class")
            << "MAP-PARTS" << QStringList {" P2", "  /1", "  /2"};
        QStringList relay {" REL"};
        for (int team = 1; team <= 4; ++team)
            relay << "  " + QString::number(team) << "   1"
                  << "   2"
                  << "   3";
        QTest::newRow("teams with their legs") << "MAP-RELAY" << relay;
        QTest::newRow("a course without classes") << "MAP-FREE" << QStringList {};
    }
    void courseTreeLines()
    {
        QFETCH(QString, course);
        QFETCH(QStringList, below);
        const QStringList lines = PrintCourseTreeLines();
        QCOMPARE(linesBelow(lines, course), below);
        // Only the current stage's courses are top-level lines.
        QVERIFY(!lines.contains(QStringLiteral("MAP-S2")));
    }

    void controlTreeLines()
    {
        // Controls and starts only, by group and number; 34 and 35 form group 1.
        QCOMPARE(PrintControlTreeLines(),
            QStringList({"0", " 1", " 31", " 32", " 33", " 36", "1", " 34", " 35"}));
        QVERIFY(!PrintControlsInOneGroup());
    }

    void controlsOfOneGroupOpenExpanded()
    {
        CurrentStage = 2;
        const auto setGroup = [](int group) {
            CourseFixture::editPoint(34, [group](TControlRecord &c) { c.Group = uint8_t(group); });
        };
        setGroup(0);
        const bool oneGroup = PrintControlsInOneGroup();
        setGroup(1);
        CurrentStage = 1;
        QVERIFY(oneGroup);
    }

private:
    EventStore store;
};

QTEST_GUILESS_MAIN(TestPrintSelection)
#include "tst_printselection.moc"
