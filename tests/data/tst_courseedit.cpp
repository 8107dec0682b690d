/*
 * Exercises the functions that create, edit and measure courses, using in-memory records, stored
 * records and scripted dialog answers. Each test builds a course with a local helper or a fixture,
 * calls an edit, and compares codes, derived counts and dialog boxes with worked values. Several
 * tests encode the record before a refused edit and compare the bytes afterwards, so a refusal has
 * to leave the encoded record as it was. The setup opens a store and sets the current stage before
 * each test runs, because the stored-course tests go through global buffers such as CourseBuf and
 * EventSettingsBuf.
 */
#include "data/CourseEdit.h"
#include "data/WorkCourse.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

#include <memory>

namespace {

// Returns one branch's column including both ends: position 0 is the start and LastPosition + 1 is
// the finish. Empty cells come back as 0, so a list such as 0, 0, 33, 39, 0, 37, 0 also shows
// where the branch has no code of its own.
QList<int> branchCodes(const TCourseRecord &course, int branch)
{
    QList<int> codes;
    for (int pos = 0; pos <= course.LastPosition + 1; ++pos)
        codes.append(course.Code[size_t(pos)][branch]);
    return codes;
}

// Reads branch 1 at positions 1 to LastPosition, leaving out start and finish. A 0 in the result
// marks a position that isn't numbered as a control.
QList<int> controlNumbers(const TCourseRecord &course)
{
    QList<int> numbers;
    for (int pos = 1; pos <= course.LastPosition; ++pos)
        numbers.append(course.ControlNo[size_t(pos)][1]);
    return numbers;
}

// A single course with the codes at positions 1..N.
TCourseRecord singleCourse(const QList<int> &codes)
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("SINGLE");
    course.CommonPoint.fill(0);
    course.LastPosition = int16_t(codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i)
        course.Code[size_t(i) + 1][1] = uint16_t(codes[i]);
    // The finish, code 21, sits one past the last control and doesn't count in LastPosition. Five
    // codes therefore fill positions 1 to 5 and put the finish at 6, with common points at 0 and 6
    // and a single section between them.
    course.Code[size_t(codes.size()) + 1][1] = 21;
    course.CommonPoint[0] = 1;
    course.CommonPoint[size_t(codes.size()) + 1] = 1;
    return course;
}

// A relay of `legs` legs whose forks have the given numbers of branches, each fork followed by
// a common control.
TCourseRecord forkedCourse(int legs, const QList<int> &forks)
{
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("FORKS");
    course.Legs = uint8_t(legs);
    // A course has at most five branches, however many legs run it; newCourse expects the same
    // limit.
    course.Branches = uint8_t(std::min(legs, 5));
    course.CommonPoint.fill(0);
    course.CommonPoint[0] = 1;
    // Each fork takes two positions, one for its branches and one for the common control. Seven
    // forks therefore give LastPosition 14, with the seventh fork at position 13 and the finish at
    // 15. Codes count up from 100, so no two controls share a code.
    int pos = 0;
    int code = 100;
    for (int branches : forks) {
        ++pos;
        for (int b = 1; b <= branches; ++b)
            course.Code[size_t(pos)][b] = uint16_t(code++);
        ++pos;
        course.Code[size_t(pos)][1] = uint16_t(code++);
        course.CommonPoint[size_t(pos)] = 1;
    }
    course.LastPosition = int16_t(pos);
    course.Code[size_t(pos) + 1][1] = 21;
    course.CommonPoint[size_t(pos) + 1] = 1;
    return course;
}

// Both ends are included, so range(100, 168) holds 69 numbers; from greater than to gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int k = from; k <= to; ++k)
        list.append(k);
    return list;
}

// Encodes the whole record, so that one comparison shows a change in any encoded field, not just
// in those a test thinks to check.
QByteArray bytesOf(const TCourseRecord &course)
{
    QByteArray bytes;
    course.encode(bytes);
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data. init and cleanup run around each test and around each data row, so every row starts with
// a new store and an empty dialog record.
class TestCourseEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    // Supplies prepared answers and records what was asked: inputs and answers are set by a test,
    // queries and boxes are read back by it.
    std::unique_ptr<ScriptedDialogs> dialogs;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        dialogs = std::make_unique<ScriptedDialogs>();
        // Course lookups and length calculation work on the current stage, and the courses here
        // are expected on stage 1.
        CurrentStage = 1;
    }
    void cleanup()
    {
        dialogs.reset();
        store.reset();
    }

    void newCourse_data()
    {
        QTest::addColumn<bool>("teamStage");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("legs");
        QTest::addColumn<int>("branches");
        // A null answer stands for a cancelled input. The expected legs show the limits:
        // cancelling or entering 0 falls back to one leg, and 12 is cut to 10. Branches follow the
        // legs up to 5, so 7 legs give 5 and 3 legs give 3.
        QTest::newRow("individual stage") << false << QString() << 1 << 1;
        QTest::newRow("relay of 7 legs") << true << "7" << 7 << 5;
        QTest::newRow("relay of 3 legs") << true << "3" << 3 << 3;
        QTest::newRow("cancelled") << true << QString() << 1 << 1;
        QTest::newRow("no legs") << true << "0" << 1 << 1;
        QTest::newRow("more legs than a class holds") << true << "12" << 10 << 5;
    }
    void newCourse()
    {
        QFETCH(bool, teamStage);
        QFETCH(QString, answer);
        QFETCH(int, legs);
        QFETCH(int, branches);
        EventSettingsBuf.TeamStage[1] = teamStage ? 1 : 0;
        dialogs->inputs = QStringList {answer};

        QVERIFY(NewCourse(QStringLiteral("NEW")));
        // The leg count is asked for on a team stage only, with 1 offered as the default. This is
        // compared before the second NewCourse call below can add to the recorded queries.
        QCOMPARE(dialogs->queries,
            teamStage ? QStringList {QStringLiteral("Enter|Number of legs|1")} : QStringList {});
        const int32_t id = FindCourse(1, QStringLiteral("NEW"));
        QVERIFY(id > 0);
        QVERIFY(ReadRecordById(rkCourse, id));
        QCOMPARE(int(CourseBuf.Legs), legs);
        QCOMPARE(int(CourseBuf.Branches), branches);
        // A new course holds just start and finish, so LastPosition is 0 and the finish stands at
        // position 1.
        QCOMPARE(branchCodes(CourseBuf, 1), (QList<int> {1, 21}));
        QCOMPARE(int(CourseBuf.CommonPoint[0]), 1);
        QCOMPARE(int(CourseBuf.CommonPoint[1]), 1);
        QCOMPARE(int(CourseBuf.VariantDrawVersion), 2);
        QCOMPARE(int(CourseBuf.ShownOnMap), 1);

        // The same name again is refused and adds nothing.
        dialogs->inputs = QStringList {answer};
        QVERIFY(!NewCourse(QStringLiteral("NEW")));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message, QStringLiteral("Course name NEW already exists."));
        QCOMPARE(LastRecordNo(rkCourse), 1);
    }

    void insertIntoSingleCourse()
    {
        TCourseRecord course = singleCourse({31, 32, 33, 34, 35});
        // The position argument names the control to insert after: 40 after position 3 lands at
        // position 4, and the later codes move up by one.
        QVERIFY(InsertCourseControl(course, 40, 3, false, 1));
        QCOMPARE(branchCodes(course, 1), (QList<int> {1, 31, 32, 33, 40, 34, 35, 21}));
        QCOMPARE(controlNumbers(course), range(1, 6));
        QCOMPARE(int(course.Controls), 6);
        // The common mark has to travel with the finish, from position 6 to 7; a mark left behind
        // at 6 would split the section.
        QCOMPARE(int(course.CommonPoint[7]), 1);
        QCOMPARE(int(course.CommonPoint[6]), 0);

        // A map exchange is a map part of its own, not a control.
        QVERIFY(InsertCourseControl(course, 11, 0, false, 1));
        QCOMPARE(controlNumbers(course), (QList<int> {0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(int(course.Controls), 6);
        QCOMPARE(int(course.MapExchanges), 1);
        QCOMPARE(int(course.MapParts), 2);

        // The same code next to itself: nothing.
        const QByteArray before = bytesOf(course);
        // After the exchange code 11 went in at the front, 33 is at position 4 and 40 at position
        // 5. Inserting after 4 thus tests both neighbours: 33 equals the code before the gap, 40
        // the code after it. Both are refused without a message.
        QVERIFY(!InsertCourseControl(course, 33, 4, false, 1));
        QVERIFY(!InsertCourseControl(course, 40, 4, false, 1));
        QCOMPARE(bytesOf(course), before);
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void noControlBeyondPosition70()
    {
        // 69 codes leave one place: the insert after position 69 fills position 70 and pushes the
        // finish to 71, the highest place it may take.
        TCourseRecord course = singleCourse(range(100, 168));
        QVERIFY(InsertCourseControl(course, 200, 69, false, 1));
        QCOMPARE(int(course.LastPosition), 70);
        QCOMPARE(int(course.Code[70][1]), 200);
        QCOMPARE(int(course.Code[71][1]), 21);
        QCOMPARE(int(course.CommonPoint[71]), 1);

        const QByteArray full = bytesOf(course);
        QVERIFY(!InsertCourseControl(course, 201, 10, false, 1));
        QCOMPARE(bytesOf(course), full);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message,
            QStringLiteral("Course SINGLE has no room for another control."));

        // Once a control is gone there is room again.
        QVERIFY(RemoveCourseControl(course, 150, 51, 1, 1));
        // Code 150 stood at position 51, as 100 is at position 1. Removing it pulls the finish
        // back to 70, and position 71 has to be cleared, code and common mark alike, or an old
        // finish would remain behind the new one.
        QCOMPARE(int(course.LastPosition), 69);
        QCOMPARE(int(course.Code[70][1]), 21);
        QCOMPARE(int(course.Code[71][1]), 0);
        QCOMPARE(int(course.CommonPoint[71]), 0);
        QCOMPARE(int(course.Controls), 69);
        QVERIFY(InsertCourseControl(course, 201, 10, false, 1));
    }

    void editingBranches()
    {
        TCourseRecord course = CourseFixture::relay();
        // Three legs over a fork of three branches give 3! = 6 orders, and over a fork of two
        // branches 3!/(2! x 1!) = 3, which makes 6 x 3 = 18 variants.
        QCOMPARE(course.Variants, 18);
        QCOMPARE(int(course.Sections), 3);

        // A code into branch 2 of the fork: the section has no free cell, so a position opens;
        // then branch 1 takes the empty cell of that position.
        QVERIFY(InsertCourseControl(course, 39, 2, false, 2));
        QCOMPARE(branchCodes(course, 1), (QList<int> {1, 31, 32, 0, 35, 36, 21}));
        QCOMPARE(branchCodes(course, 2), (QList<int> {0, 0, 33, 39, 0, 37, 0}));
        QVERIFY(InsertCourseControl(course, 40, 2, false, 1));
        QCOMPARE(branchCodes(course, 1), (QList<int> {1, 31, 32, 40, 35, 36, 21}));
        // The common control 35 moved from position 3 to 4 when the new position opened, and its
        // mark moved with it. Filling the empty cell for branch 1 shifts nothing further.
        QCOMPARE(int(course.CommonPoint[4]), 1);

        // Every branch of the fork is in use.
        const QByteArray before = bytesOf(course);
        // Passing true asks for a new branch in the section after the position, instead of a
        // further control in an existing one.
        QVERIFY(!InsertCourseControl(course, 41, 1, true, 1));
        QCOMPARE(bytesOf(course), before);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message,
            QStringLiteral("All branches of this section of course RELAY are in use."));

        // Branch 2 loses its controls: branch 3 and its leg mask move down.
        course.LabelOffsetX[71 - 2][3] = 4;
        QVERIFY(RemoveCourseControl(course, 39, 3, 3, 2));
        // Position 3 stays, because branch 1 still has 40 there. Branch 2 also still has 33, so
        // branch 3 doesn't move down until the next removal.
        QCOMPARE(branchCodes(course, 2), (QList<int> {0, 0, 33, 0, 0, 37, 0}));
        QVERIFY(RemoveCourseControl(course, 33, 2, 3, 2));
        QCOMPARE(branchCodes(course, 1), (QList<int> {1, 31, 32, 40, 35, 36, 21}));
        QCOMPARE(branchCodes(course, 2), (QList<int> {0, 0, 34, 0, 0, 37, 0}));
        QCOMPARE(branchCodes(course, 3), (QList<int> {0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(int(course.LabelOffsetX[71 - 2][2]), 4);
        QCOMPARE(int(course.LabelOffsetX[71 - 2][3]), 0);
        // Two branches left in the fork and leg 3 fixed to the second: legs 1 and 2 share the
        // first, so only the later fork varies.
        QCOMPARE(course.Variants, 3);

        // The last code of a position takes the whole position.
        QVERIFY(RemoveCourseControl(course, 37, 5, 3, 2));
        QVERIFY(RemoveCourseControl(course, 36, 5, 3, 1));
        QCOMPARE(branchCodes(course, 1), (QList<int> {1, 31, 32, 40, 35, 21}));
        QCOMPARE(int(course.LastPosition), 4);
        QCOMPARE(course.Variants, 1);
        // The later fork has vanished, but the stretch from 35 to the finish is still a section,
        // so the count stays at 3 while the variants fall to 1.
        QCOMPARE(int(course.Sections), 3);
    }

    void sections()
    {
        const TCourseRecord course = CourseFixture::relay();
        int first = 0;
        int last = 0;
        // A section runs from one common point to the next. Position 2 lies between the common
        // points 1 and 3; position 3 is itself a common point and counts as the start of the
        // section that follows it.
        FindCourseSection(course, 2, first, last);
        QCOMPARE(first, 1);
        QCOMPARE(last, 3);
        FindCourseSection(course, 3, first, last);
        QCOMPARE(first, 3);
        QCOMPARE(last, 5);
        QCOMPARE(CountCourseSections(course, 0), 1);
        QCOMPARE(CountCourseSections(course, 4), 3);
        // With false the result is the highest branch in use, 3 in the first fork. With true it is
        // the next free one: the second fork uses branches 1 and 2, so the answer is again 3.
        QCOMPARE(FindSectionBranch(course, 1, 3, false), 3);
        QCOMPARE(FindSectionBranch(course, 3, 6, true), 3);
        QCOMPARE(FindSectionBranch(course, 0, 1, false), 1);
        // The search starts behind the given position. Branch 3 has 34 at position 2; from there
        // on it has no code of its own at the common position 3, so the code of branch 1, 35, is
        // taken. With nothing left to search the result is -1.
        QCOMPARE(NextCourseCode(course, 1, 4, 3), 34);
        QCOMPARE(NextCourseCode(course, 2, 4, 3), 35);
        QCOMPARE(NextCourseCode(course, 5, 5, 1), -1);
        // At a common point every leg uses branch 1, so asking for branch 2 at position 3 gives 1,
        // while inside the fork at position 2 it stays 2.
        QCOMPARE(CourseBranchAt(course, 3, 2), 1);
        QCOMPARE(CourseBranchAt(course, 2, 2), 2);
    }

    void variantCountsBeyond32Bits()
    {
        // Six forks of four branches: 24^6 variants; a seventh fork of two branches for four
        // legs adds 6 orders, of three branches 12.
        TCourseRecord course = forkedCourse(4, {4, 4, 4, 4, 4, 4, 2});
        QVERIFY(RecalcCourse(course, true, true));
        // 24^6 is 191102976, and times 6 it is 1146617856, which still fits a 32-bit signed
        // integer. Times 12 it would be 2293235712, above the limit of 2147483647.
        QCOMPARE(course.Variants, 191102976 * 6);

        // A third branch in the seventh fork would give 12 x 24^6.
        const QByteArray before = bytesOf(course);
        QVERIFY(!InsertCourseControl(course, 300, 12, true, 1));
        QCOMPARE(bytesOf(course), before);
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes[0].message,
            QStringLiteral(
                "Course FORKS has too many variants; at most 2147483647 can be numbered."));

        TCourseRecord seven = forkedCourse(4, {4, 4, 4, 4, 4, 4, 4});
        // The marker 99 shows that a failed recalculation leaves Variants alone. Sections is still
        // worked out: seven forks give seven sections, and the last stretch to the finish makes
        // eight.
        seven.Variants = 99;
        QVERIFY(!RecalcCourse(seven, true, true));
        QCOMPARE(seven.Variants, 99);
        QCOMPARE(int(seven.Sections), 8);
    }

    void loops_data()
    {
        QTest::addColumn<QList<int>>("marks"); // master point number at positions 1..
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("variants");
        QTest::addColumn<int>("masters");
        QTest::addColumn<QString>("message");
        // The mark under test is applied on top of the list. Here point 1 is passed three times,
        // giving two loops and 2! orders, and point 2 at positions 6 and 8, giving one loop: 2 x 1
        // = 2. In the next row point 2 is passed four times, so 2! x 3! = 12.
        QTest::newRow("three and two passages")
            << QList<int> {1, 0, 1, 0, 1, 2, 0, 0} << 8 << 2 << true << 2 << 2 << QString();
        QTest::newRow("two and three loops") << QList<int> {1, 0, 1, 0, 1, 2, 0, 2, 0, 2, 0, 0}
                                             << 12 << 2 << true << 12 << 2 << QString();
        QTest::newRow("mark removed")
            << QList<int> {1, 0, 1, 0, 1} << 5 << 0 << true << 1 << 1 << QString();
        QTest::newRow("no master point") << QList<int> {1} << 1 << 0 << true << 0 << 0 << QString();
        // Point 2 at position 3 would fall between the two passages of point 1 at positions 1 and
        // 5. The loops of different master points may not overlap, so the check fails.
        QTest::newRow("cut") << QList<int> {1, 0, 0, 0, 1} << 3 << 2 << false << -7 << -7
                             << "Master point of loops 1 is cut";
        QTest::newRow("eleven loops") << QList<int>(12, 1) << 1 << 1 << false << -7 << -7
                                      << "Master point of loops 1 has more than 10 loops.";
        // Eleven passages make ten loops, the most one point may have, with 10! = 3628800 orders.
        // Two such points multiply to more than 32 bits can hold, so the row after this one fails
        // although neither point breaks the limit by itself.
        QTest::newRow("ten loops")
            << QList<int>(11, 1) << 1 << 1 << true << 3628800 << 1 << QString();
        QTest::newRow("ten and ten loops")
            << QList<int>(11, 1) + QList<int>(11, 2) << 22 << 2 << false << -7 << -7
            << "The loops of the course have too many orders; at most 2147483647 can be numbered.";
    }
    void loops()
    {
        QFETCH(QList<int>, marks);
        QFETCH(int, pos);
        QFETCH(int, value);
        QFETCH(bool, ok);
        QFETCH(int, variants);
        QFETCH(int, masters);
        QFETCH(QString, message);
        TCoursePositionFlags flags {};
        for (qsizetype i = 0; i < marks.size(); ++i) {
            // List index 0 stands for position 1, and a 0 in the list leaves the position
            // unmarked.
            if (marks[i] != 0) SetPositionFlag(flags, int(i) + 1, 1, marks[i]);
        }
        SetPositionFlag(flags, 40, 2, 3); // a group mark is no master point
        const TCoursePositionFlags before = flags;
        // -7 is no possible result, so finding it afterwards proves that a failed check didn't
        // write its outputs.
        int32_t gotVariants = -7;
        int gotMasters = -7;
        QCOMPARE(CheckCourseLoops(flags, pos, value, gotVariants, gotMasters), ok);
        QCOMPARE(gotVariants, variants);
        QCOMPARE(gotMasters, masters);
        // The check only tries the mark out; the flags passed in must stay as they were, whether
        // it succeeds or fails.
        QVERIFY(flags == before);
        if (message.isEmpty()) {
            QVERIFY(dialogs->boxes.isEmpty());
        } else {
            QCOMPARE(dialogs->boxes.size(), 1);
            QCOMPARE(dialogs->boxes[0].message, message);
        }
    }

    void lengthsAndClimb()
    {
        CourseFixture::addMap();
        QCOMPARE(qRound(LegLength(33, 35, 1, 10) * 1000), 3500);
        QCOMPARE(qRound(LegLength(33, 35, 0, 10) * 1000), 2500);
        QCOMPARE(LegLength(33, 35, 7, 10), 0.0); // no such line
        QCOMPARE(LegLength(33, 99, 0, 10), 0.0);
        QCOMPARE(LegLength(0, 35, 0, 10), 0.0);
        // The map distance is the hypotenuse, 50, times the scale: 50 x 15 / 1000 = 0.75.
        QCOMPARE(MapDistance(0, 0, 30, 40, 15), 0.75);

        TCourseRecord plain = CourseFixture::plain();
        QCOMPARE(qRound(plain.Length * 1000), 11300);
        QCOMPARE(plain.MinLength, plain.Length);
        QCOMPARE(plain.MaxLength, plain.Length);
        QCOMPARE(int(plain.Climb), 30);
        QCOMPARE(int(plain.Controls), 3);
        plain.Route[2][1] = 0;
        CalcCourseLength(plain);
        QCOMPARE(qRound(plain.Length * 1000), 10300);

        // A relay keeps its entered length; its variants span the shortest to the longest.
        TCourseRecord relay = CourseFixture::relay();
        relay.Length = 12.5;
        QVERIFY(RecalcCourse(relay, true, true));
        // The entered 12.5 stays although the calculated variants run from 9.3 to 14.8, so Length
        // can't be taken as derived from MinLength or MaxLength on a relay.
        QCOMPARE(relay.Length, 12.5);
        QCOMPARE(qRound(relay.MinLength * 1000), 9300);
        QCOMPARE(qRound(relay.MaxLength * 1000), 14800);
        QCOMPARE(int(relay.MinClimb), 30);
        QCOMPARE(int(relay.MaxClimb), 60);
        QCOMPARE(int(relay.MinControls), 4);
        QCOMPARE(int(relay.MaxControls), 4);

        // Without automatic length and climb the entered values are every variant's.
        EventSettingsBuf.AutoLength = 0;
        EventSettingsBuf.AutoClimb = 0;
        relay.Climb = 120;
        QVERIFY(RecalcCourse(relay, true, true));
        QCOMPARE(relay.MinLength, 12.5);
        QCOMPARE(relay.MaxLength, 12.5);
        QCOMPARE(int(relay.MinClimb), 120);
        QCOMPARE(int(relay.MaxClimb), 120);
        plain.Length = 4.2;
        CalcCourseLength(plain);
        QCOMPARE(plain.Length, 4.2);
    }

    void calculatingStoredCourses()
    {
        CourseFixture::addMap();
        TCourseRecord plain = CourseFixture::plain();
        TCourseRecord loops = CourseFixture::loops();
        // Zero lengths show later which records a calculation has really written.
        plain.Length = 0;
        loops.Length = 0;
        CourseFixture::store(plain);
        CourseFixture::store(loops);
        TCourseRecord other = loops;
        // The copy keeps the name LOOPS and its controls, so the stage is the one thing that
        // should keep it out of the calculation.
        other.Stage = 2;
        other.Length = 0;
        CourseFixture::store(other);

        CalculateCourseLengths(38); // only LOOPS runs through 38
        QVERIFY(SeekCourse(QStringLiteral("PLAIN")));
        QCOMPARE(CourseBuf.Length, 0.0);
        QVERIFY(SeekCourse(QStringLiteral("LOOPS")));
        QCOMPARE(qRound(CourseBuf.Length * 1000), 35800);
        QCOMPARE(int(CourseBuf.Climb), 54);

        // Code 0 sets no filter: every course of the current stage is calculated, including PLAIN,
        // which the call for 38 skipped.
        CalculateCourseLengths(0);
        QVERIFY(SeekCourse(QStringLiteral("PLAIN")));
        QCOMPARE(qRound(CourseBuf.Length * 1000), 11300);
        // Read by record number, the third one stored, because its name also exists on stage 1.
        QVERIFY(ReadRecordById(rkCourse, 3));
        QCOMPARE(CourseBuf.Length, 0.0); // another stage
    }

    void duplicateCodes()
    {
        const TCourseRecord course = singleCourse({31, 33, 35});
        EventSettingsBuf.CheckCodeDuplicity = 0;
        // With the setting off and the last argument false, an existing code is accepted without a
        // question.
        QVERIFY(ConfirmDuplicateCode(course, 33, 1, 1, false));
        QVERIFY(dialogs->boxes.isEmpty());

        dialogs->answers = {mrNo, mrYes, mrNo};
        // The last argument forces the question even with the setting off, and the first scripted
        // answer, No, makes the call return false.
        QVERIFY(!ConfirmDuplicateCode(course, 33, 1, 1, true));
        QCOMPARE(
            dialogs->boxes.value(0).message, QStringLiteral("Code 33 already exists, overwrite ?"));
        EventSettingsBuf.CheckCodeDuplicity = 1;
        // Code 35 is on the course, so this uses up the Yes. Codes 34 and 21 must pass without a
        // question; if one of them asked, it would draw the remaining No and fail, and the box
        // count would go beyond 2.
        QVERIFY(ConfirmDuplicateCode(course, 35, 1, 1, false));
        QVERIFY(ConfirmDuplicateCode(course, 34, 1, 1, false));
        QVERIFY(ConfirmDuplicateCode(course, 21, 1, 1, false)); // the finish is no control position
        QCOMPARE(dialogs->boxes.size(), 2);
    }
};

// Runs the tests without a GUI application, which works because the dialogs are scripted. The moc
// include that follows is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCourseEdit)
#include "tst_courseedit.moc"
