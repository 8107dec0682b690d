/*
 * Checks how the global WorkCourse is filled from stored courses, classes, teams and runs: the
 * codes in running order, the control numbers, the title, the length and the climb. Each test
 * starts with a new event store holding four fixture courses, adds what else it needs, loads a
 * course by name, index, id or run, and reads the result from WorkCourse, which the next load
 * overwrites. Record buffers such as ClassBuf and ControlBuf are shared as well, so a changed
 * buffer has to be written back before another record takes its place.
 */
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/RunLogCapture.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

#include <memory>

namespace {

// The work course from the start to the finish.
QList<int> workCodes()
{
    // Position 0 is the start and PositionCount + 1 the finish, hence the two extra positions. The
    // second bound stops the read at SequencePositions when a cut course has filled the sequence.
    QList<int> codes;
    for (int pos = 0; pos <= WorkCourse.PositionCount + 1 && pos < SequencePositions; ++pos)
        codes.append(WorkCourse.Codes[size_t(pos)]);
    return codes;
}

// A failed load gives an empty list, so it shows up as a mismatch in the caller's comparison and
// not as codes left from an earlier load.
QList<int> loadCodes(const QString &course, int leg, int variant)
{
    if (!LoadWorkCourseByName(false, true, course, 1, leg, 0, variant, 0)) return {};
    return workCodes();
}

// Start numbers begin at 101, so order 3 in the class becomes 103. The buffer is changed before
// GotoRecord, which relies on EventStore::addClass leaving the new class in ClassBuf and on
// GotoRecord not reading the record over it.
int32_t addClass(const QString &name, int courseId)
{
    const int32_t id = EventStore::addClass(name, {courseId});
    ClassBuf.FirstStartNo[1] = 101;
    GotoRecord(rkClass, id);
    WriteRecord(rkClass);
    return id;
}

// A relay course of common points only: S1, the codes, F21.
int32_t addCommonRelay(const QString &name, int legs, const QList<int> &codes)
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = name;
    course.Legs = uint8_t(legs);
    course.Branches = uint8_t(std::min(legs, 5));
    course.LastPosition = int16_t(codes.size());
    course.CommonPoint.fill(0);
    // The start, the codes and the finish are all marked as common, so each leg takes its codes
    // from column 1.
    for (int pos = 0; pos <= codes.size() + 1; ++pos)
        course.CommonPoint[size_t(pos)] = 1;
    for (qsizetype i = 0; i < codes.size(); ++i)
        course.Code[size_t(i) + 1][1] = uint16_t(codes[i]);
    course.Code[size_t(codes.size()) + 1][1] = 21;
    RecalcCourse(course, true, true);
    return CourseFixture::store(course);
}

QList<int> range(int from, int to)
{
    QList<int> list;
    for (int k = from; k <= to; ++k)
        list.append(k);
    return list;
}

} // namespace

class TestWorkCourse : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;

private Q_SLOTS:
    // Runs before each test function and data row. The store has to be open before the map and the
    // courses go in, and ResetWorkCourse clears the global course, which outlives the store.
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        ResetWorkCourse();
        CourseFixture::addMap();
        QVERIFY(CourseFixture::store(CourseFixture::plain()) > 0);
        QVERIFY(CourseFixture::store(CourseFixture::loops()) > 0);
        QVERIFY(CourseFixture::store(CourseFixture::butterfly()) > 0);
        QVERIFY(CourseFixture::store(CourseFixture::relay()) > 0);
    }
    // Without this, make_unique in the next init would build the new store while the old one still
    // exists.
    void cleanup() { store.reset(); }

    void fixtureCourses_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("leg");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("climb");

        // Point 31 has the loops 32 and 33, point 35 the loops 36, 37 and 38, and the master point
        // is passed again after each loop. Variant 0 takes the loops as stored.
        const QList<int> loopsStored {1, 31, 32, 31, 33, 31, 35, 36, 35, 37, 35, 38, 35, 21};
        // Master point 1 runs its loops in the order 2, 1, master point 2 in the order 2, 3, 1.
        const QList<int> loops8 {1, 31, 33, 31, 32, 31, 35, 37, 35, 38, 35, 36, 35, 21};
        // The wings 32, 33 and 34 both start from 31. Two wings have two orders, so variant 3 is
        // variant 1 again.
        const QList<int> wings {1, 31, 32, 33, 31, 34, 31, 35, 21};
        QTest::newRow("plain") << "PLAIN" << 0 << 0 << QList<int> {1, 31, 33, 35, 21} << 11.3 << 30;
        QTest::newRow("loops as stored") << "LOOPS" << 0 << 0 << loopsStored << 35.8 << 54;
        QTest::newRow("loops 1") << "LOOPS" << 0 << 1 << loopsStored << 35.8 << 54;
        QTest::newRow("loops 8") << "LOOPS" << 0 << 8 << loops8 << 35.8 << 54;
        QTest::newRow("loops 13 = 1") << "LOOPS" << 0 << 13 << loopsStored << 35.8 << 54;
        QTest::newRow("loops 20 = 8") << "LOOPS" << 0 << 20 << loops8 << 35.8 << 54;
        QTest::newRow("butterfly 1") << "BUTTER" << 0 << 1 << wings << 23.8 << 30;
        QTest::newRow("butterfly 2")
            << "BUTTER" << 0 << 2 << QList<int> {1, 31, 34, 31, 32, 33, 31, 35, 21} << 23.8 << 30;
        QTest::newRow("butterfly 3 = 1") << "BUTTER" << 0 << 3 << wings << 23.8 << 30;
        // Variant 8: the fork in the order 1, 3, 2, the second one 1, 2, 1.
        QTest::newRow("relay leg 1")
            << "RELAY" << 1 << 8 << QList<int> {1, 31, 32, 35, 36, 21} << 9.3 << 30;
        // Branches 1 to 3 of the fork are 32, 33 and 34, and branches 1 and 2 of the second one
        // are 36 and 37. Leg 2 takes the second entry of both orders, branch 3 and then branch 2,
        // so it runs 34 and 37.
        QTest::newRow("relay leg 2")
            << "RELAY" << 2 << 8 << QList<int> {1, 31, 34, 35, 37, 21} << 14.8 << 60;
        QTest::newRow("relay leg 3")
            << "RELAY" << 3 << 8 << QList<int> {1, 31, 33, 35, 36, 21} << 10.3 << 40;
        // The relay has 6 x 3 = 18 variants, so 26 comes round to 26 - 18 = 8.
        QTest::newRow("relay 26 = 8")
            << "RELAY" << 2 << 26 << QList<int> {1, 31, 34, 35, 37, 21} << 14.8 << 60;
    }
    void fixtureCourses()
    {
        QFETCH(QString, course);
        QFETCH(int, leg);
        QFETCH(int, variant);
        QFETCH(QList<int>, codes);
        QFETCH(double, length);
        QFETCH(int, climb);

        QVERIFY(LoadWorkCourseByName(false, true, course, 1, leg, 0, variant, 0));
        QCOMPARE(workCodes(), codes);
        // Compared as whole thousandths, so the last bits of the floating-point length do not
        // matter.
        QCOMPARE(qRound(WorkCourse.Length * 1000), qRound(length * 1000));
        QCOMPARE(WorkCourse.Climb, climb);
        QCOMPARE(WorkCourse.ShortName, course);
        QCOMPARE(WorkCourse.ByCourse, uint8_t(1));

        // Controls numbered in running order, listed by number between start and finish.
        QList<int> controls;
        // The range leaves out start 1 and finish 21. A control passed again counts again: LOOPS
        // has seven different codes but 12 controls.
        for (int code : codes) {
            if (code >= 31 && code <= 599) controls.append(code);
        }
        QCOMPARE(WorkCourse.ControlCount, int(controls.size()));
        QCOMPARE(WorkCourse.PositionCount, int(codes.size() - 2));
        QCOMPARE(WorkCourse.PunchCount, WorkCourse.ControlCount);
        QCOMPARE(int(WorkCourse.CodesByNumber[0]), 1);
        for (qsizetype k = 0; k < controls.size(); ++k) {
            QCOMPARE(int(WorkCourse.CodesByNumber[size_t(k) + 1]), controls[k]);
            QCOMPARE(int(WorkCourse.ControlNumbers[size_t(k) + 1]), int(k) + 1);
        }
        QCOMPARE(int(WorkCourse.CodesByNumber[size_t(controls.size()) + 1]), 21);
    }

    void variantNumbersRepeat_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("orders");
        QTest::newRow("two and three loops") << "LOOPS" << 12;
        QTest::newRow("three-leg relay") << "RELAY" << 18;
    }
    void variantNumbersRepeat()
    {
        QFETCH(QString, course);
        QFETCH(int, orders);
        QVERIFY(SeekCourse(course));
        QCOMPARE(CourseBuf.Variants, orders);
        const int legs = CourseBuf.Legs;
        // A variant is what every leg of the team runs.
        const auto variantCodes = [&](int v) {
            // The -1 after each leg keeps the legs apart, so a code moving from the end of one leg
            // to the start of the next still makes a different list.
            QList<int> all;
            for (int leg = 1; leg <= legs; ++leg)
                all += loadCodes(course, leg, v) << -1;
            return all;
        };
        QSet<QList<int>> distinct;
        for (int v = 1; v <= orders; ++v) {
            const QList<int> codes = variantCodes(v);
            distinct.insert(codes);
            QCOMPARE(variantCodes(v + orders), codes);
        }
        // As many different results as numbers means that no two variants up to the count are the
        // same.
        QCOMPARE(int(distinct.size()), orders);
    }

    void legMasks_data()
    {
        QTest::addColumn<QList<int>>("masks"); // section 2 branches 1..3, section 3 branches 1..2
        QTest::addColumn<int>("variants");
        QTest::addColumn<QList<int>>("leg2");
        // A mask has bit leg - 1 set for each leg bound to the branch, and 0 binds none. Mask 2
        // puts leg 2 on branch 2, which leaves legs 1 and 3 two orders there; times 3 at the
        // second fork makes 6. A 0 in leg2 leaves that code unchecked.
        QTest::newRow("leg 2 on branch 2") << QList<int> {0, 2, 0, 0, 0} << 6 << QList<int> {33, 0};
        // Masks 1, 2 and 4 give legs 1, 2 and 3 a branch each, and 5 = 1 + 4 puts legs 1 and 3 on
        // branch 1 of the second fork, so a single variant remains.
        QTest::newRow("every leg fixed") << QList<int> {1, 2, 4, 5, 2} << 1 << QList<int> {33, 37};
    }
    void legMasks()
    {
        QFETCH(QList<int>, masks);
        QFETCH(int, variants);
        QFETCH(QList<int>, leg2);
        TCourseRecord course = CourseFixture::relay();
        course.Name = QStringLiteral("MASKED");
        // The masks of section s are kept in row 71 - s of LabelOffsetX, one for each branch,
        // which means rows 69 and 68 here.
        for (int b = 1; b <= 3; ++b)
            course.LabelOffsetX[71 - 2][b] = int16_t(masks[b - 1]);
        for (int b = 1; b <= 2; ++b)
            course.LabelOffsetX[71 - 3][b] = int16_t(masks[2 + b]);
        // The masks have to be in place before this call, because Variants is worked out from
        // them.
        QVERIFY(RecalcCourse(course, true, true));
        QCOMPARE(course.Variants, variants);
        QVERIFY(CourseFixture::store(course) > 0);

        QSet<int> others;
        for (int v = 1; v <= variants; ++v) {
            const QList<int> codes = loadCodes(QStringLiteral("MASKED"), 2, v);
            // Index 2 is the code at the first fork and index 4 the one at the second. value()
            // gives 0 past the end, so a failed load fails the comparison without reading out of
            // range.
            QCOMPARE(codes.value(2), leg2[0]);
            if (leg2[1] != 0) QCOMPARE(codes.value(4), leg2[1]);
            others.insert(loadCodes(QStringLiteral("MASKED"), 1, v).value(2));
            others.insert(loadCodes(QStringLiteral("MASKED"), 3, v).value(2));
        }
        // Over all variants legs 1 and 3 run just the branches that leg 2 leaves free. The extra
        // brackets keep the comma from splitting the macro argument.
        QCOMPARE(others, (QSet<int> {32, 34}));
    }

    void wholeTeamJoinsLegs()
    {
        // Leg 0 asks for the legs in one sequence, with one start in front and one finish at the
        // end. Four controls on each of three legs make 12, so the finish gets number 13.
        QVERIFY(LoadWorkCourseByName(true, true, QStringLiteral("RELAY"), 1, 0, 0, 8, 0));
        QCOMPARE(workCodes(), (QList<int> {1, 31, 32, 35, 36, 31, 34, 35, 37, 31, 33, 35, 36, 21}));
        QCOMPARE(WorkCourse.ControlCount, 12);
        QCOMPARE(WorkCourse.Name, QStringLiteral("RELAY//0"));
        QCOMPARE(int(WorkCourse.CodesByNumber[13]), 21);
    }

    void names_data()
    {
        QTest::addColumn<bool>("byCourse");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("leg");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("title");
        // The title shows one backslash before the part. A relay loaded by course has nothing
        // between its two slashes, where a class has a start number in front of the leg.
        QTest::newRow("course") << true << "PLAIN" << 0 << 0 << 2 << "PLAIN\\2";
        QTest::newRow("relay course") << true << "RELAY" << 1 << 2 << 2 << "RELAY//2\\2";
        // The first start number is 101, so order 3 gives 103. The looped class shows its number
        // too, while the plain class leaves it out.
        QTest::newRow("relay class") << false << "H21" << 3 << 2 << 2 << "H21 103/2\\2";
        QTest::newRow("looped class") << false << "D21" << 2 << 0 << 0 << "D21 102";
        QTest::newRow("plain class") << false << "H35" << 2 << 0 << 1 << "H35\\1";
    }
    void names()
    {
        QFETCH(bool, byCourse);
        QFETCH(QString, name);
        QFETCH(int, order);
        QFETCH(int, leg);
        QFETCH(int, part);
        QFETCH(QString, title);
        addClass(QStringLiteral("H21"), FindCourse(1, QStringLiteral("RELAY")));
        addClass(QStringLiteral("D21"), FindCourse(1, QStringLiteral("LOOPS")));
        addClass(QStringLiteral("H35"), FindCourse(1, QStringLiteral("PLAIN")));
        QVERIFY(LoadWorkCourseByName(false, byCourse, name, order, leg, part, 0, 0));
        QCOMPARE(WorkCourse.Name, title);
        // The part reaches CurrentPartNumber only together with a leg: PLAIN with part 2 and leg 0
        // leaves it at 0, although the title shows the part.
        QCOMPARE(CurrentPartNumber, leg > 0 ? part : 0);
        QCOMPARE(WorkCourse.ShortName, name);
    }

    void loadingByIndex()
    {
        addClass(QStringLiteral("H35"), FindCourse(1, QStringLiteral("PLAIN")));
        // Key order of the courses: BUTTER, LOOPS, PLAIN, RELAY.
        QVERIFY(LoadWorkCourseByIndex(false, true, 3, 0, 0, 0, 0, 0));
        QCOMPARE(WorkCourse.ShortName, QStringLiteral("PLAIN"));
        // With false as the second argument the index counts classes, and H35 is the only one
        // stored.
        QVERIFY(LoadWorkCourseByIndex(false, false, 1, 0, 0, 0, 0, 0));
        QCOMPARE(WorkCourse.ShortName, QStringLiteral("H35"));
        QCOMPARE(WorkCourse.ByCourse, uint8_t(0));
        QCOMPARE(workCodes(), (QList<int> {1, 31, 33, 35, 21}));

        // Four courses are stored, so index 9 finds none. A failed load also has to empty
        // WorkCourse, or the H35 course loaded just before would pass for the result.
        QVERIFY(!LoadWorkCourseByIndex(false, true, 9, 0, 0, 0, 0, 0));
        QVERIFY(!LoadWorkCourseByName(false, false, QStringLiteral("NONE"), 0, 0, 0, 0, 0));
        QCOMPARE(WorkCourse.PositionCount, 0);
        QCOMPARE(WorkCourse.Codes[0], uint16_t(0));
        QVERIFY(WorkCourse.Name.isEmpty());
    }

    void teamVariantChosen()
    {
        const int32_t h21 = addClass(QStringLiteral("H21"), FindCourse(1, QStringLiteral("RELAY")));
        const int32_t d21 = addClass(QStringLiteral("D21"), FindCourse(1, QStringLiteral("LOOPS")));
        QVERIFY(EventStore::addTeamVariant(h21, 3, 8));
        QVERIFY(EventStore::addTeamVariant(d21, 2, 8));
        QVERIFY(LoadWorkCourse(true, false, h21, 3, 2, 0, 0, 0));
        QCOMPARE(workCodes(), (QList<int> {1, 31, 34, 35, 37, 21}));
        // No record: variant 1.
        QVERIFY(LoadWorkCourse(true, false, h21, 4, 2, 0, 0, 0));
        // Variant 1 takes the first order of both forks, 123 and 112, so leg 2 runs branch 2 and
        // then branch 1, which is 33 and 36.
        QCOMPARE(workCodes(), (QList<int> {1, 31, 33, 35, 36, 21}));
        QVERIFY(LoadWorkCourse(false, false, d21, 2, 0, 0, 0, 0));
        QCOMPARE(workCodes(), (QList<int> {1, 31, 33, 31, 32, 31, 35, 37, 35, 38, 35, 36, 35, 21}));
        // A variant given wins over the team's.
        QVERIFY(LoadWorkCourse(false, false, d21, 2, 0, 0, 1, 0));
        // Loop 32 comes first in variant 1; the team's variant 8 would have 33 here.
        QCOMPARE(workCodes().value(2), 32);
    }

    void loopMapExchanges_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("countDoubled");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("punches");
        // The exchange 11 stands between the first and the second loop run at 31. Variant 8 swaps
        // 32 and 33 but leaves 11 in that place, so the mark belongs to the running position and
        // not to a certain loop.
        const QList<int> first {1, 31, 32, 31, 11, 33, 31, 35, 36, 35, 37, 35, 38, 35, 21};
        QTest::newRow("variant 1") << 1 << 0 << first << 12;
        // The map exchange and the taped leg after 33 count as punches.
        QTest::newRow("variant 1 doubled") << 1 << 1 << first << 14;
        QTest::newRow("variant 8")
            << 8 << 0 << QList<int> {1, 31, 33, 31, 11, 32, 31, 35, 37, 35, 38, 35, 36, 35, 21}
            << 12;
    }
    void loopMapExchanges()
    {
        QFETCH(int, variant);
        QFETCH(int, countDoubled);
        QFETCH(QList<int>, codes);
        QFETCH(int, punches);
        CourseFixture::addPoint(11, 0, 100);
        // SeekControl brings control 33 into ControlBuf, and the new route type has to be written
        // back before the course is loaded.
        QVERIFY(SeekControl(1, 33));
        ControlBuf.RouteType = 4;
        WriteCurrentRecord(rkControl);
        TCourseRecord course = CourseFixture::loops();
        course.Name = QStringLiteral("LOOPX");
        // The course record counts master points and loops from 1, while WorkCourse keeps the same
        // values from 0. Mark [1][2] is therefore checked below as [0][1].
        course.LoopExchangeCode[1] = 11;
        course.LoopExchangeMark[1][2] = 1;
        QVERIFY(CourseFixture::store(course) > 0);

        QVERIFY(LoadWorkCourseByName(
            false, true, QStringLiteral("LOOPX"), 1, 0, 0, variant, countDoubled));
        QCOMPARE(workCodes(), codes);
        QCOMPARE(WorkCourse.ControlCount, 12);
        // The exchange takes a position but is no control: 13 positions hold 12 controls, and
        // position 4 has control number 0.
        QCOMPARE(WorkCourse.PositionCount, 13);
        QCOMPARE(WorkCourse.PunchCount, punches);
        QCOMPARE(int(WorkCourse.ControlNumbers[4]), 0);
        QCOMPARE(int(WorkCourse.CodesByNumber[13]), 21);
        QCOMPARE(int(WorkCourse.LoopExchangeCodes[0]), 11);
        QCOMPARE(int(WorkCourse.LoopExchangeMarks[0][1]), 1);
    }

    void cutsAreLogged()
    {
        RunLogCapture log;
        log.start(1);
        // Both courses have 12 controls and fit, so the log must not mention a cut before the long
        // courses are loaded.
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("RELAY"), 1, 0, 0, 1, 0));
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("LOOPS"), 1, 0, 0, 5, 0));
        QVERIFY(log.lines().filter(QStringLiteral("cut")).isEmpty());

        // Two legs of 40 controls joined: 70 positions remain, no room for the finish.
        addCommonRelay(QStringLiteral("LONG"), 2, range(40, 79));
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("LONG"), 1, 0, 0, 1, 0));
        // The first leg fills positions 1 to 40 with codes 40 to 79. The second starts at 41 and
        // reaches 40 + 29 = 69 at position 70, and position 71 stays 0 where the finish would
        // stand.
        QCOMPARE(WorkCourse.PositionCount, 70);
        QCOMPARE(int(WorkCourse.Codes[40]), 79);
        QCOMPARE(int(WorkCourse.Codes[41]), 40);
        QCOMPARE(int(WorkCourse.Codes[70]), 69);
        QCOMPARE(int(WorkCourse.Codes[71]), 0);
        QCOMPARE(
            log.lines().filter(QStringLiteral("Work course LONG//0 cut at position 70")).size(), 1);

        // A map exchange in a course of 70 controls pushes the finish out.
        TCourseRecord full;
        InitCourseBuffer(full);
        full.Name = QStringLiteral("FULL");
        // Three codes for the loop and the 67 codes from 100 to 166 fill exactly 70 positions,
        // which leaves 71 for the finish.
        QList<int> codes {31, 32, 31};
        codes += range(100, 166);
        full.LastPosition = int16_t(codes.size());
        full.CommonPoint.fill(0);
        full.CommonPoint[0] = 1;
        full.CommonPoint[71] = 1;
        for (qsizetype i = 0; i < codes.size(); ++i)
            full.Code[size_t(i) + 1][1] = uint16_t(codes[i]);
        full.Code[71][1] = 21;
        // Positions 1 and 3, both code 31, become passings of master point 1, with 32 as the loop
        // between them.
        CourseFixture::markMasterPoints(full, {{1, 1}, {3, 1}});
        full.LoopExchangeCode[1] = 11;
        full.LoopExchangeMark[1][1] = 1;
        QVERIFY(CourseFixture::store(full) > 0);
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("FULL"), 1, 0, 0, 1, 0));
        // The exchange goes in ahead of the first loop, at position 2, and moves the later codes
        // up by one. Code 166 thus goes from 70 to 71, the place of the finish.
        QCOMPARE(int(WorkCourse.Codes[2]), 11);
        QCOMPARE(int(WorkCourse.Codes[71]), 166);
        QCOMPARE(
            log.lines().filter(QStringLiteral("Work course FULL cut at position 70")).size(), 1);
    }

    void freeOrderMarksFollowTheirControls()
    {
        // Leg 1 of variant 2 runs the short branch, whose empty cell drops out of its sequence.
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = QStringLiteral("FREE");
        course.Legs = 2;
        course.Branches = 2;
        course.LastPosition = 5;
        course.CommonPoint.fill(0);
        for (int pos : {0, 1, 4, 5, 6})
            course.CommonPoint[size_t(pos)] = 1;
        course.Code[1][1] = 31;
        // Branch 1 runs 32 and 38. Branch 2 has only 33, and its cell at position 3 stays empty.
        course.Code[2][1] = 32;
        course.Code[2][2] = 33;
        course.Code[3][1] = 38;
        course.Code[4][1] = 35;
        course.Code[5][1] = 36;
        course.Code[6][1] = 21;
        // The flag is set at stored position 5, control 36. On the short branch 36 runs at
        // position 4, so the mark has to move along with it.
        SetPositionFlag(course.PositionFlags, 5, 4, 0);
        QVERIFY(RecalcCourse(course, true, true));
        QCOMPARE(course.Variants, 2);
        QVERIFY(CourseFixture::store(course) > 0);

        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("FREE"), 1, 1, 0, 2, 0));
        QCOMPARE(workCodes(), (QList<int> {1, 31, 33, 35, 36, 21}));
        QCOMPARE(WorkCourse.FreeOrderPresent, uint8_t(1));
        QCOMPARE(int(WorkCourse.FreeOrderMarks[4]), 1);
        QCOMPARE(int(WorkCourse.FreeOrderMarks[5]), 0);
        // Filling with 9 beforehand shows that GetFreeOrderFlags writes the zeros too, not just
        // the marks.
        TFreeOrderFlags flags;
        flags.fill(9);
        GetFreeOrderFlags(flags);
        QCOMPARE(flags[4], uint8_t(1));
        QCOMPARE(flags[3], uint8_t(0));
        QCOMPARE(flags[5], uint8_t(0));

        TCourseSequence fixed;
        CopyWorkCourseWithoutFreeOrder(fixed);
        // Without 36 the controls 31, 33 and 35 remain, and the finish closes up to position 4.
        QCOMPARE(fixed.ControlCount, 3);
        QCOMPARE(fixed.PositionCount, 3);
        QCOMPARE(int(fixed.Codes[3]), 35);
        QCOMPARE(int(fixed.Codes[4]), 21);
        QCOMPARE(int(fixed.ControlNumbers[3]), 3);
        QCOMPARE(fixed.Name, WorkCourse.Name);
    }

    void runCourses()
    {
        const int32_t h21 = addClass(QStringLiteral("H21"), FindCourse(1, QStringLiteral("RELAY")));
        const int32_t d21 = addClass(QStringLiteral("D21"), FindCourse(1, QStringLiteral("LOOPS")));
        const int32_t none = addClass(QStringLiteral("NONE"), 0);
        // A relay whose two legs run two one-leg courses.
        const int32_t mix
            = EventStore::addClass(QStringLiteral("MIX"), {FindCourse(1, QStringLiteral("PLAIN"))});
        // These fields are changed while ClassBuf still holds MIX and reach the store only through
        // WriteRecord below. Leg 1 gets PLAIN and leg 2 BUTTER, each as leg 1 of its course.
        ClassBuf.CombinedLegs[1] = 2;
        ClassBuf.LegCourse[1][1] = uint8_t(FindCourse(1, QStringLiteral("PLAIN")));
        ClassBuf.LegCourse[1][2] = uint8_t(FindCourse(1, QStringLiteral("BUTTER")));
        ClassBuf.LegCourseLeg[1][1] = 1;
        ClassBuf.LegCourseLeg[1][2] = 1;
        GotoRecord(rkClass, mix);
        WriteRecord(rkClass);
        QVERIFY(EventStore::addTeamVariant(h21, 3, 8));
        QVERIFY(EventStore::addTeamVariant(d21, 2, 8));
        const int32_t person = EventStore::addPerson(QStringLiteral("Runner"));
        const int32_t team = EventStore::addTeam(1, h21, 103, 3);
        const int32_t mixTeam = EventStore::addTeam(1, mix, 201, 1);

        // The list {-1} stands for a run that cannot be loaded or has no course, and no real
        // course looks like it. LoadRun comes first because LoadRunCourse takes no argument and
        // depends on the run loaded before it.
        const auto runCodes = [](int32_t run) {
            if (!LoadRun(run, false, false) || !LoadRunCourse()) return QList<int> {-1};
            return workCodes();
        };
        // The team has order 3 in H21, for which variant 8 is stored, so leg 2 runs 34 and 37.
        const int32_t relayRun = EventStore::addRun(1, team, 2, person, h21);
        QCOMPARE(runCodes(relayRun), (QList<int> {1, 31, 34, 35, 37, 21}));
        QCOMPARE(WorkCourse.Name, QStringLiteral("H21 103/2"));
        // Without a team the run's own NoInClass serves as the order, and 2 finds the variant 8
        // stored for D21.
        const int32_t single
            = EventStore::addRun(1, 0, 0, person, d21, [](TRunRecord &r) { r.NoInClass = 2; });
        QCOMPARE(
            runCodes(single), (QList<int> {1, 31, 33, 31, 32, 31, 35, 37, 35, 38, 35, 36, 35, 21}));
        // No variant is stored for MIX, so leg 2 runs the butterfly in variant 1.
        const int32_t mixed = EventStore::addRun(1, mixTeam, 2, person, mix);
        QCOMPARE(runCodes(mixed), (QList<int> {1, 31, 32, 33, 31, 34, 31, 35, 21}));
        QCOMPARE(runCodes(EventStore::addRun(1, mixTeam, 1, person, mix)),
            (QList<int> {1, 31, 33, 35, 21}));
        // A class without a course and a class number not added here must both end without a work
        // course.
        QCOMPARE(runCodes(EventStore::addRun(1, 0, 0, person, none)), QList<int> {-1});
        QCOMPARE(runCodes(EventStore::addRun(1, 0, 0, person, 99)), QList<int> {-1});
        // A team that has no number in its class yet has no course.
        const int32_t unnumbered = EventStore::addTeam(1, h21, 104, 0);
        QCOMPARE(runCodes(EventStore::addRun(1, unnumbered, 1, person, h21)), QList<int> {-1});
    }
};

QTEST_GUILESS_MAIN(TestWorkCourse)
#include "tst_workcourse.moc"
