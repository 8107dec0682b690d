/*
 * Checks the course functions against a fresh event store. Helpers fill CourseBuf or a separate
 * TCourseRecord; the stored ones go through AppendCurrentRecord and are then looked up by stage
 * and name, by id or by ordinal number. CourseBuf, CurrentStage, the active index and the current
 * record position are shared global state, so several tests set one of them first and check
 * afterwards that a lookup has left it alone. The leg and flag tests work on records in memory and
 * compare codes and flag bytes with worked values.
 */
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/Index.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

#include <memory>

namespace {

// A course of the stage with a code at each position of branch 1 (0 for an empty cell), start
// and finish common points.
int32_t addCourse(int stage, const QString &name, const QList<int> &codes)
{
    // The buffer is shared and keeps the previous course, so it is reset before the new fields go
    // in.
    InitCourseBuffer();
    CourseBuf.Stage = uint16_t(stage);
    CourseBuf.Name = name;
    CourseBuf.CommonPoint = {};
    for (qsizetype pos = 0; pos < codes.size(); ++pos)
        CourseBuf.Code[size_t(pos)][1] = uint16_t(codes[pos]);
    // LastPosition is the last control, not the finish. The codes {1, 31, 21} give 1, with the
    // finish at position 2; the list therefore needs at least a start and a finish.
    CourseBuf.LastPosition = int16_t(codes.size() - 2);
    CourseBuf.CommonPoint[0] = 1;
    CourseBuf.CommonPoint[size_t(codes.size() - 1)] = 1;
    if (!AppendCurrentRecord(rkCourse)) return -1;
    return CourseBuf.Header.Id;
}

QList<int> branchCodes(const TCourseRecord &course, int branch)
{
    QList<int> codes;
    // The finish lies one past LastPosition, hence the + 1; an empty cell comes back as 0.
    for (int pos = 0; pos <= course.LastPosition + 1; ++pos)
        codes.append(course.Code[size_t(pos)][branch]);
    return codes;
}

// Start 1, common control 31, three branches 41/42/43, common control 51, finish 21; and a
// single course 1, 31, an empty cell, 33, 21.
TCourseRecord forkedCourse()
{
    TCourseRecord rec;
    InitCourseBuffer(rec);
    rec.Legs = 3;
    rec.Branches = 3;
    rec.LastPosition = 3;
    rec.CommonPoint = {};
    // Position 2 is left out because it is where the branches differ. A common position carries
    // its code in branch 1 alone, which is what the rows for branches 2 to 5 below depend on.
    for (int pos : {0, 1, 3, 4})
        rec.CommonPoint[size_t(pos)] = 1;
    rec.Code[0][1] = 1;
    rec.Code[1][1] = 31;
    rec.Code[2][1] = 41;
    rec.Code[2][2] = 42;
    rec.Code[2][3] = 43;
    rec.Code[3][1] = 51;
    rec.Code[4][1] = 21;
    return rec;
}

TCourseRecord courseWithGap()
{
    TCourseRecord rec;
    InitCourseBuffer(rec);
    // Code[2][1] is not set here, so position 2 is the empty cell between 31 and 33.
    rec.LastPosition = 3;
    rec.CommonPoint = {};
    rec.CommonPoint[0] = 1;
    rec.CommonPoint[4] = 1;
    rec.Code[0][1] = 1;
    rec.Code[1][1] = 31;
    rec.Code[3][1] = 33;
    rec.Code[4][1] = 21;
    return rec;
}

} // namespace

// QTest::addColumn and QFETCH need the record as a metatype, and the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TCourseRecord)

class TestCourses : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so ids start
    // anew in every case. CurrentStage is a global that some tests set to 2 and has to be put
    // back.
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        CurrentStage = 1;
    }
    void cleanup() { store.reset(); }

    void findingCourses()
    {
        const int32_t a1 = addCourse(1, QStringLiteral("A"), {1, 31, 21});
        const int32_t b2 = addCourse(2, QStringLiteral("B"), {1, 21});
        const int32_t long1 = addCourse(1, QStringLiteral("ABCDEFGHIJ"), {1, 21});
        // The key is the stage in two digits followed by the name cut to ten characters.
        QCOMPARE(
            TTrate::MakeKey(3, QStringLiteral("ABCDEFGHIJKLMN")), QStringLiteral("03ABCDEFGHIJ"));

        // Trailing spaces do not matter in a lookup, and a name longer than ten characters finds
        // the course stored under its first ten.
        QCOMPARE(FindCourse(1, QStringLiteral("A  ")), a1);
        QCOMPARE(FindCourse(1, QStringLiteral("ABCDEFGHIJKLMN")), long1);
        QVERIFY(FindCourse(1, QStringLiteral("B")) <= 0);
        // Another stage's course is found while the current stage's index is the active one.
        SetActiveIndex(rkCourse, 2);
        QCOMPARE(FindCourse(2, QStringLiteral("B")), b2);
        // FindCourse has to leave the caller's choice of index as it was.
        QCOMPARE(GetActiveIndex(rkCourse), 2);

        // SeekCourse takes no stage and looks in CurrentStage, here 1. On success the course is in
        // CourseBuf and is the current record, so WriteRecord below rewrites it.
        QVERIFY(SeekCourse(QStringLiteral("A")));
        QCOMPARE(CourseBuf.Header.Id, a1);
        CourseBuf.Climb = 85;
        WriteRecord(rkCourse);
        std::unique_ptr<TTrate> course(TTrate::CreateById(a1));
        QVERIFY(course);
        QCOMPARE(course->Rec.Climb, int16_t(85));

        // A stray code is planted in the buffer to show that a failed seek resets it. B exists in
        // stage 2 only, so the seek in stage 1 fails and leaves an unnamed course of just start 1
        // and finish 21.
        CourseBuf.Code[3][2] = 99;
        QVERIFY(!SeekCourse(QStringLiteral("B")));
        QVERIFY(CourseBuf.Name.isEmpty());
        QCOMPARE(CourseBuf.Code[0][1], uint16_t(1));
        QCOMPARE(CourseBuf.Code[1][1], uint16_t(21));
        QCOMPARE(CourseBuf.Code[3][2], uint16_t(0));

        // Three courses were added, so 4 is the first unused id; a missing id gives a null
        // pointer.
        QVERIFY(!TTrate::CreateById(4));
        QVERIFY(!TTrate::CreateById(0));
        SetActiveIndex(rkCourse, 1);
        QVERIFY(!TTrate::CreateNth(4));
        // The order is that of the keys 01A, 01ABCDEFGHIJ, 02B, so the third course is B although
        // it was the second one added.
        course.reset(TTrate::CreateNth(3));
        QVERIFY(course);
        QCOMPARE(course->Rec.Name, QStringLiteral("B"));
        TTrate *freed = TTrate::CreateNth(1);
        // FreeAndNil takes the pointer by reference and leaves it null.
        TTrate::FreeAndNil(freed);
        QVERIFY(!freed);
    }

    void nthCourseOfTheStage()
    {
        addCourse(1, QStringLiteral("A"), {1, 21});
        const int32_t b2 = addCourse(2, QStringLiteral("B"), {1, 21});
        addCourse(1, QStringLiteral("C"), {1, 21});
        const int32_t a2 = addCourse(2, QStringLiteral("A"), {1, 21});
        CurrentStage = 2;
        // A known record position is set so that the checks below can show that counting through
        // the courses restores it, both after a hit and after a miss.
        GotoRecord(rkCourse, 3);
        // Stage 2 holds B and then A by order of entry, but counting goes by name, so number 1 is
        // A. Numbers start at 1; 0 and anything past the end give -1.
        QCOMPARE(CourseIdOfStageNth(1), a2);
        QCOMPARE(CurrentRecordPos(rkCourse), 3);
        QCOMPARE(CourseIdOfStageNth(2), b2);
        QCOMPARE(CourseIdOfStageNth(3), -1);
        QCOMPARE(CurrentRecordPos(rkCourse), 3);
        QCOMPARE(CourseIdOfStageNth(0), -1);

        // With true the count stays within the current stage, with false it runs over the courses
        // of all stages.
        QCOMPARE(CourseIdNth(true, 2), b2);
        QCOMPARE(CourseIdNth(false, 3), a2); // 01A, 01C, 02A, 02B
        QCOMPARE(CourseIdNth(false, 5), -1);
    }

    void copyCourse()
    {
        ScriptedDialogs ui;
        const int32_t a = addCourse(1, QStringLiteral("A"), {1, 31, 32, 21});
        const int32_t c = addCourse(1, QStringLiteral("C"), {1, 45, 21});

        // The target name is cut to ten characters, so the copy is stored as NEW COURSE. No such
        // course exists yet, so no question is asked.
        QVERIFY(CopyCourse(QStringLiteral("A"), QStringLiteral("NEW COURSE 1")));
        QVERIFY(ui.boxes.isEmpty());
        const int32_t copy = FindCourse(1, QStringLiteral("NEW COURSE"));
        QCOMPARE(copy, 3);
        std::unique_ptr<TTrate> course(TTrate::CreateById(copy));
        QCOMPARE(course->Rec.Name, QStringLiteral("NEW COURSE"));
        QCOMPARE(branchCodes(course->Rec, 1), QList<int>({1, 31, 32, 21}));
        QCOMPARE(course->Rec.Header.Id, copy);
        QCOMPARE(FindCourse(1, QStringLiteral("A")), a);

        // Onto an existing course: the user decides, and a copy keeps the target's id.
        ui.answers = {mrNo, mrYes};
        QVERIFY(!CopyCourse(QStringLiteral("A"), QStringLiteral("C")));
        QCOMPARE(
            ui.boxes.first().message, QStringLiteral("Course name C already exists.Overwrite?"));
        QCOMPARE(ui.boxes.first().buttons, mbYesNo);
        course.reset(TTrate::CreateById(c));
        // After the answer No the target still has its own codes.
        QCOMPARE(branchCodes(course->Rec, 1), QList<int>({1, 45, 21}));
        QVERIFY(CopyCourse(QStringLiteral("A"), QStringLiteral("C")));
        QCOMPARE(FindCourse(1, QStringLiteral("C")), c);
        course.reset(TTrate::CreateById(c));
        QCOMPARE(course->Rec.Name, QStringLiteral("C"));
        QCOMPARE(course->Rec.Header.Id, c);
        QCOMPARE(branchCodes(course->Rec, 1), QList<int>({1, 31, 32, 21}));
        // Overwriting reuses the target's record: the three records are A, C and NEW COURSE.
        QCOMPARE(PhysicalRecordCount(rkCourse), 3);
        QCOMPARE(RecordCount(rkCourse), 3);

        // A missing source copies nothing.
        ui.boxes.clear();
        QVERIFY(!CopyCourse(QStringLiteral("Z"), QStringLiteral("Y")));
        QVERIFY(FindCourse(1, QStringLiteral("Y")) <= 0);
        // The source is looked up in the current stage, so A of stage 1 is missing here. The
        // failure comes before any question or new record.
        CurrentStage = 2;
        QVERIFY(!CopyCourse(QStringLiteral("A"), QStringLiteral("A2")));
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(PhysicalRecordCount(rkCourse), 3);
    }

    void renamedCourseIsFoundByItsNewName()
    {
        const int32_t id = addCourse(1, QStringLiteral("OLD"), {1, 21});
        QVERIFY(GetRecordById(rkCourse, id));
        CourseBuf.Name = QStringLiteral("NEW");
        WriteRecord(rkCourse);
        // The index entry is moved from the old key to the new one as a separate step after the
        // record is written. Both names are passed because the buffer now holds only the new one.
        ReindexCourseName(QStringLiteral("OLD"), QStringLiteral("NEW"), id);
        // Both indexes carry the name, so the new key has to be found and the old one gone in
        // each.
        for (int n : {1, 2}) {
            SetActiveIndex(rkCourse, n);
            QCOMPARE(SeekIndex(rkCourse, TTrate::MakeKey(1, QStringLiteral("NEW"))), id);
            QCOMPARE(SeekIndex(rkCourse, TTrate::MakeKey(1, QStringLiteral("OLD"))), -1);
        }
    }

    void legCodes_data()
    {
        // LegCodes describes the leg that arrives at a position: the code before it and the code
        // on it. The start has nothing before it, so it gives 0 and 1.
        QTest::addColumn<TCourseRecord>("course");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const TCourseRecord forked = forkedCourse();
        QTest::newRow("start") << forked << 0 << 1 << 0 << 1;
        // A leg between common positions belongs to branch 1, and the other branches get 0 and 0,
        // so the leg is not reported once per branch.
        QTest::newRow("start, branch 2") << forked << 0 << 2 << 0 << 0;
        QTest::newRow("common leg") << forked << 1 << 1 << 1 << 31;
        QTest::newRow("common leg, branch 2") << forked << 1 << 2 << 0 << 0;
        QTest::newRow("common leg, branch 5") << forked << 4 << 5 << 0 << 0;
        QTest::newRow("into branch 2") << forked << 2 << 2 << 31 << 42;
        QTest::newRow("out of branch 3") << forked << 3 << 3 << 43 << 51;
        QTest::newRow("out of an unused branch") << forked << 3 << 4 << 0 << 0;
        QTest::newRow("finish") << forked << 4 << 1 << 51 << 21;
        // The search for the previous code skips the empty position 2 and goes back to 31 at
        // position 1.
        QTest::newRow("over an empty cell") << courseWithGap() << 3 << 1 << 31 << 33;
        QTest::newRow("to the empty cell") << courseWithGap() << 2 << 1 << 31 << 0;
        QTest::newRow("outside the course") << forked << 72 << 1 << 0 << 0;
        QTest::newRow("no such branch") << forked << 2 << 6 << 0 << 0;
    }
    void legCodes()
    {
        QFETCH(TCourseRecord, course);
        QFETCH(int, pos);
        QFETCH(int, branch);
        QFETCH(int, from);
        QFETCH(int, to);
        TTrate object;
        object.Rec = course;
        // No row expects -1, so an output that LegCodes leaves unset fails the comparison.
        int f = -1;
        int t = -1;
        object.LegCodes(pos, branch, f, t);
        QCOMPARE(f, from);
        QCOMPARE(t, to);
    }

    void legEndCodes_data()
    {
        // LegEndCodes describes the leg that leaves a position, so position 0 gives 1 to 31 where
        // LegCodes gives 0 to 1.
        QTest::addColumn<TCourseRecord>("course");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const TCourseRecord forked = forkedCourse();
        QTest::newRow("from the start") << forked << 0 << 1 << 1 << 31;
        QTest::newRow("into branch 2") << forked << 1 << 2 << 31 << 42;
        QTest::newRow("in branch 2") << forked << 2 << 2 << 42 << 51;
        // Branch 4 has no code at position 2, so the search goes back to the common 31. LegCodes
        // answers 0 and 0 for an unused branch instead.
        QTest::newRow("unused branch") << forked << 2 << 4 << 31 << 51;
        QTest::newRow("to the finish") << forked << 3 << 1 << 51 << 21;
        QTest::newRow("beyond the last control") << forked << 4 << 1 << 0 << 1;
        QTest::newRow("over an empty cell") << courseWithGap() << 2 << 1 << 31 << 33;
    }
    void legEndCodes()
    {
        QFETCH(TCourseRecord, course);
        QFETCH(int, pos);
        QFETCH(int, branch);
        QFETCH(int, from);
        QFETCH(int, to);
        int f = -1;
        int t = -1;
        LegEndCodes(course, pos, branch, f, t);
        QCOMPARE(f, from);
        QCOMPARE(t, to);
    }

    void positionFlags()
    {
        TCoursePositionFlags flags {};
        // The arguments are position, kind and value. Kinds 1 to 4 set the bits 0x80, 0x40, 0x20
        // and 0x10 and the value goes into the low bits: kind 1 with 3 gives 0x83, kind 2 with 12
        // gives 0x4C.
        SetPositionFlag(flags, 5, 1, 3);
        SetPositionFlag(flags, 6, 4, 0);
        SetPositionFlag(flags, 7, 2, 12);
        SetPositionFlag(flags, 8, 3, 2);
        SetPositionFlag(flags, 9, 0, 7);
        SetPositionFlag(flags, 10, 9, 2);
        SetPositionFlag(flags, 72, 1, 1); // no such position
        QCOMPARE(flags[5], uint8_t(0x83));
        QCOMPARE(flags[6], uint8_t(0x10));
        QCOMPARE(flags[7], uint8_t(0x4C));
        QCOMPARE(flags[8], uint8_t(0x22));
        // Kind 0 and the unknown kind 9 set no kind bit, so the byte is the bare value.
        QCOMPARE(flags[9], uint8_t(7));
        QCOMPARE(flags[10], uint8_t(2));
        QVERIFY(IsLoopJunction(flags, 5));
        QVERIFY(!IsGroupMark(flags, 5));
        QCOMPARE(PositionFlagValue(flags, 5), 3);
        QVERIFY(IsFreeOrderControl(flags, 6));
        QVERIFY(IsGroupMark(flags, 7));
        QCOMPARE(PositionFlagValue(flags, 7), 12);
        QVERIFY(IsButterflyPoint(flags, 8));
        QVERIFY(!IsLoopJunction(flags, 9) && !IsGroupMark(flags, 9) && !IsButterflyPoint(flags, 9)
            && !IsFreeOrderControl(flags, 9));
        QVERIFY(!IsLoopJunction(flags, -1));

        // Only the control positions 1..N count.
        InitCourseBuffer();
        CourseBuf.LastPosition = 6;
        CourseBuf.PositionFlags = flags;
        // LastPosition 6 lets the flags at 5 and 6 count, kinds 1 and 4. Kind 2 sits at 7 and here
        // at the start, and kind 3 at 8, all outside 1..6, so neither is reported.
        CourseBuf.PositionFlags[0] = 0x40;
        QVERIFY(CourseHasPositionFlag(1));
        QVERIFY(CourseHasPositionFlag(4));
        QVERIFY(!CourseHasPositionFlag(2));
        QVERIFY(!CourseHasPositionFlag(3));
        QVERIFY(!CourseHasPositionFlag(0));
    }
};

QTEST_GUILESS_MAIN(TestCourses)
#include "tst_courses.moc"
