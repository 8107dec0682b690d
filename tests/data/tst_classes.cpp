/*
 * Checks the class look-ups, class objects and per-stage class settings against a small event
 * built by the case itself. A case that needs stored records opens the event, adds classes and
 * courses through EventStore and compares what the data functions return with the ids it was
 * given. The others work on ClassBuf alone. ClassBuf, CourseBuf and CurrentStage are shared by the
 * tests and the code they call, so a record has to be loaded before it is changed, written or
 * deleted. Slots ending in _data supply the rows for the test of the same name.
 */
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

// Classes live in their own record file whichever way the competitors are kept, so these
// cases need no mode column.
class TestClasses : public QObject
{
    Q_OBJECT

    EventStore event;

    void openEvent(int stages = 2) { QVERIFY(event.open(StoreMode::OwnFiles, stages)); }

private Q_SLOTS:
    // QtTest calls this after each test and after each data row, also when a check failed, so the
    // next open starts from a closed event.
    void cleanup() { event.close(); }

    // A key is the first ten characters of the name as they stand. "H21 Elite AB" has twelve, so
    // AB falls away and the blank in tenth place stays; "D10 " is short enough to be kept whole,
    // with its blank.
    void keys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("short") << "H21"
                               << "H21";
        QTest::newRow("12 characters") << "H21 Elite AB"
                                       << "H21 Elite ";
        QTest::newRow("blank in tenth place") << "ABCDEFGHI XY"
                                              << "ABCDEFGHI ";
        QTest::newRow("trailing blank kept") << "D10 "
                                             << "D10 ";
    }
    void keys()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(TKategorie::MakeKey(name), key);
    }

    // Positions follow the names while ids follow the order of adding. H21 is added first but
    // stands second, behind D10, and "open" comes last because capitals sort before small letters.
    void lookUpsByPositionIdAndName()
    {
        openEvent();
        const int h21 = EventStore::addClass(QStringLiteral("H21"));
        const int d10 = EventStore::addClass(QStringLiteral("D10"));
        const int lower = EventStore::addClass(QStringLiteral("open"));
        const int gone = EventStore::addClass(QStringLiteral("E"));
        // DeleteRecord is told the kind of record and nothing more, so the class to delete has to
        // be made the current one first. E would sort between D10 and H21; once deleted it takes
        // up no position.
        QVERIFY(GetRecordById(rkClass, gone));
        DeleteRecord(rkClass);

        QCOMPARE(ClassIdNth(1), d10);
        QCOMPARE(ClassIdNth(2), h21);
        // Three classes are left, so position 4 is past the end: -1 for an id, an empty string for
        // a name.
        QCOMPARE(ClassIdNth(4), -1);
        QCOMPARE(ClassNameNth(3), QStringLiteral("open"));
        QCOMPARE(ClassNameNth(4), QString());
        QCOMPARE(ClassNameById(h21), QStringLiteral("H21"));
        // An id of 0, the id of a deleted class and an id that was not given out all yield an
        // empty name.
        QCOMPARE(ClassNameById(0), QString());
        QCOMPARE(ClassNameById(gone), QString());
        QCOMPARE(ClassNameById(99), QString());

        // ClassPosOfName drops the blanks around the name but compares the case exactly, so "h21"
        // is not found here, although FindClassId below accepts it.
        QCOMPARE(ClassPosOfName(QStringLiteral(" H21 ")), 2);
        QCOMPARE(ClassPosOfName(QStringLiteral("h21")), -1);
        QCOMPARE(ClassPosOfName(QStringLiteral("E")), -1);

        QCOMPARE(FindClassId(QStringLiteral("H21")), h21);
        QCOMPARE(FindClassId(QStringLiteral(" H21  ")), h21);
        QCOMPARE(FindClassId(QStringLiteral("h21")), h21); // through the upper-case try
        QCOMPARE(FindClassId(QStringLiteral("OPEN")), lower); // through the lower-case try
        QCOMPARE(FindClassId(QStringLiteral("H22")), -1);
        QCOMPARE(FindClassId(QStringLiteral("E")), -1);
    }

    // Writing the record and moving its index entry are two steps. ReindexClassName needs the old
    // name as well as the new one, because the buffer no longer holds the old name by then.
    void renamedClassIsFoundByItsNewName()
    {
        openEvent();
        const int id = EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(GetRecordById(rkClass, id));
        ClassBuf.Name = QStringLiteral("H21E");
        WriteCurrentRecord(rkClass);
        ReindexClassName(QStringLiteral("H21"), QStringLiteral("H21E"), id);
        QCOMPARE(FindClassId(QStringLiteral("H21E")), id);
        QCOMPARE(FindClassId(QStringLiteral("H21")), -1);
    }

    // The Create and Find functions return null when there is no such class. What they do return
    // belongs to the caller, and FreeAndNil also sets the caller's pointer to null.
    void objects()
    {
        openEvent();
        EventStore::addClass(QStringLiteral("H21"));
        const int d10 = EventStore::addClass(QStringLiteral("D10"));
        // With the buffer reset, the names compared below have to be read from the store.
        InitClassBuffer();

        TKategorie *byId = TKategorie::CreateById(d10);
        QVERIFY(byId);
        QCOMPARE(byId->Rec.Name, QStringLiteral("D10"));
        TKategorie::FreeAndNil(byId);
        QVERIFY(!byId);
        // The two classes took ids 1 and 2, so 3 belongs to no class.
        QVERIFY(!TKategorie::CreateById(3));
        QVERIFY(!TKategorie::CreateById(0));

        TKategorie *second = TKategorie::CreateNth(2);
        QVERIFY(second);
        QCOMPARE(second->Rec.Name, QStringLiteral("H21"));
        TKategorie::FreeAndNil(second);
        QVERIFY(!TKategorie::CreateNth(3));

        TKategorie *named = TKategorie::FindName(QStringLiteral("D10"));
        QVERIFY(named);
        QCOMPARE(named->Rec.Header.Id, d10);
        TKategorie::FreeAndNil(named);
        // FindName respects the case of the name, unlike FindClassId, which also tries it in upper
        // and lower case.
        QVERIFY(!TKategorie::FindName(QStringLiteral("d10")));
    }

    // Fills per-stage fields with values that differ from the defaults and expects a reset to undo
    // them in every stage up to MaxStages. Stages count from 1. No event is needed, since nothing
    // is stored.
    void resetLeavesNothingOfTheClassBefore()
    {
        for (int s = 1; s <= MaxStages; ++s) {
            ClassBuf.CombinedLegs[s] = 4;
            ClassBuf.Tenths[s] = 2;
            ClassBuf.TimeLimit[s] = 90;
            ClassBuf.Loss[s] = 3;
            ClassBuf.LegCourse[s][2] = 7;
        }
        InitClassBuffer();
        for (int s = 1; s <= MaxStages; ++s) {
            QCOMPARE(ClassBuf.CombinedLegs[s], uint8_t(0));
            QCOMPARE(ClassBuf.Tenths[s], uint8_t(0));
            // The time limit is the one field checked here whose default is not zero.
            QCOMPARE(ClassBuf.TimeLimit[s], uint16_t(150));
            QCOMPARE(ClassBuf.Loss[s], uint8_t(0));
            QCOMPARE(ClassBuf.LegCourse[s][2], uint8_t(0));
        }
    }

    // The number of legs in a stage comes from CombinedLegs when that is set, otherwise from the
    // class's course, and is 1 when the class has no course there.
    void legsAndCoursesOfAStage()
    {
        openEvent(3);
        const int relay1 = EventStore::addCourse(1, QStringLiteral("R1"), 2);
        const int relay2 = EventStore::addCourse(2, QStringLiteral("R2"), 4);
        // The list gives the course for each stage from stage 1 on. Stage 3 is left out, which
        // makes it the stage without a course.
        const int id = EventStore::addClass(QStringLiteral("HR"), {relay1, relay2});
        QVERIFY(GetRecordById(rkClass, id));
        // Stage 2 becomes a combined relay of 3 legs, which has to win over the 4 legs of its
        // course R2. Its legs 1 and 2 get courses 5 and 6.
        ClassBuf.CombinedLegs[2] = 3;
        ClassBuf.LegCourse[2][1] = 5;
        ClassBuf.LegCourse[2][2] = 6;
        WriteCurrentRecord(rkClass);

        TKategorie *cls = TKategorie::CreateById(id);
        QVERIFY(cls);
        CurrentStage = 1; // the stage asked for counts, not the current one
        QCOMPARE(cls->LegCount(2), 3);
        QCOMPARE(cls->LegCount(1), 2);
        QCOMPARE(cls->LegCount(3), 1); // no course
        QCOMPARE(cls->CourseOfLeg(2, 2), 6);
        // Stage 1 has no combined legs, so its leg 2 runs the class's own course for the stage.
        QCOMPARE(cls->CourseOfLeg(1, 2), relay1);
        TKategorie::FreeAndNil(cls);

        // Unlike LegCount, this function is not told a stage and goes by CurrentStage: 2 legs from
        // R1 in stage 1, then the 3 combined legs in stage 2.
        QCOMPARE(ClassLegCountById(id), 2);
        CurrentStage = 2;
        QCOMPARE(ClassLegCountById(id), 3);
        // Changed in the buffer and not written. ClassLegCount reads ClassBuf, so the count goes
        // from the 3 combined legs to the 4 legs of R2, and leg 1 falls back to R2 as well.
        ClassBuf.CombinedLegs[2] = 0;
        QCOMPARE(ClassLegCount(), 4);
        QCOMPARE(ClassCourseOfLeg(2, 1), relay2);
        QCOMPARE(ClassLegCountById(0), -1);
        QCOMPARE(ClassLegCountById(-3), -1);
        CurrentStage = 3;
        QCOMPARE(ClassLegCountById(id), 1);
    }

    // Two ways of counting along a course meet here. NthControlCode passes over 901, so control 2
    // is 45, and it ends after the third control, giving 0 for the fourth. CourseCodeAt takes the
    // plain position in the list, so position 2 is 901.
    void controlsOfTheClassCourse()
    {
        openEvent();
        const int course
            = EventStore::addCourse(2, QStringLiteral("A"), 1, {31, 901, 45, 100, 21}, 3);
        QVERIFY(GetRecordById(rkCourse, course));
        CourseBuf.Length = 5.4;
        CourseBuf.Climb = 180;
        WriteCurrentRecord(rkCourse);
        // The 0 leaves stage 1 without a course, for the checks at the end.
        EventStore::addClass(QStringLiteral("H21"), {0, course});
        TKategorie *cls = TKategorie::FindName(QStringLiteral("H21"));
        QVERIFY(cls);
        QCOMPARE(cls->NthControlCode(2, 2), 45);
        QCOMPARE(cls->NthControlCode(2, 1), 31);
        QCOMPARE(cls->NthControlCode(2, 3), 100);
        QCOMPARE(cls->NthControlCode(2, 4), 0);
        // Asking for control 0 gives the first control, the same as asking for 1.
        QCOMPARE(cls->NthControlCode(2, 0), 31);
        QCOMPARE(cls->CourseCodeAt(2, 2), 901);
        QCOMPARE(cls->CourseLength(2), 5.4);
        QCOMPARE(cls->CourseClimb(2), 180);
        QCOMPARE(cls->CourseControls(2), 3);
        // No course in stage 1: a new course's values.
        QCOMPARE(cls->CourseControls(1), 0);
        QCOMPARE(cls->NthControlCode(1, 1), 0);
        QVERIFY(!cls->SeekCourse(1));
        QVERIFY(cls->SeekCourse(2));
        TKategorie::FreeAndNil(cls);
    }

    void combinedRelayCheck_data()
    {
        QTest::addColumn<QList<int>>("legCourses"); // course, leg of that course; per class leg
        QTest::addColumn<QString>("warning");
        // Legs 1 and 2 of C5 are run and its leg 3 is not. Courses that the class does not use at
        // all, such as C1, raise no warning.
        QTest::newRow("course 5 leg 3 unused") << QList<int> {
            5, 1, 5, 2, 6, 1} << "Combine team in class HR has not used leg 3 in course C5";
        QTest::newRow("all legs run") << QList<int> {5, 1, 5, 2, 6, 1, 5, 3} << "";
        // C6 has a single leg, so the pair 6, 2 does not count as running its leg 1.
        QTest::newRow("leg beyond the course") << QList<int> {
            6, 2, 5, 1, 5, 2, 5, 3} << "Combine team in class HR has not used leg 1 in course C6";
        QTest::newRow("not combined") << QList<int> {} << "";
    }
    void combinedRelayCheck()
    {
        QFETCH(QList<int>, legCourses);
        QFETCH(QString, warning);
        openEvent();
        // In a new event the courses get the ids 1 to 6, so the numbers in the rows are course
        // ids. C5 has three legs and the others have one.
        for (int i = 1; i <= 6; ++i)
            EventStore::addCourse(1, QStringLiteral("C%1").arg(i), i == 5 ? 3 : 1);
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("HR");
        ClassBuf.CombinedLegs[1] = uint8_t(legCourses.size() / 2);
        // Class legs count from 1 and the list from 0, so leg k takes items 2k-2 and 2k-1. In the
        // first row leg 3 takes items 4 and 5, which are course 6, leg 1.
        for (int k = 1; k <= legCourses.size() / 2; ++k) {
            ClassBuf.LegCourse[1][k] = uint8_t(legCourses[2 * k - 2]);
            ClassBuf.LegCourseLeg[1][k] = uint8_t(legCourses[2 * k - 1]);
        }
        ScriptedDialogs ui;
        // The check returns true exactly in the rows that expect no warning.
        QCOMPARE(CheckCombinedRelay(ClassBuf, 1), warning.isEmpty());
        QCOMPARE(ui.boxes.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(ui.boxes[0].message, warning);
            QCOMPARE(ui.boxes[0].buttons, TMsgDlgButtons(mbOK));
        }
    }

    // The answer is yes when a live class that takes part in the current stage has Tenths set for
    // it. Each step below takes away or supplies one of these conditions.
    void tenthsOfAnyClassInTheStage()
    {
        openEvent(3);
        CurrentStage = 2;
        const int a = EventStore::addClass(QStringLiteral("A"));
        const int b = EventStore::addClass(QStringLiteral("B"));
        QVERIFY(!AnyClassStageOptionSet());
        QVERIFY(GetRecordById(rkClass, a));
        ClassBuf.Tenths[2] = 1;
        // Bit 0 stands for stage 1 and bit 2 for stage 3. With the bit of stage 2 clear, the
        // Tenths value set for that stage is passed over.
        ClassBuf.StageSet = 0b101; // stages 1 and 3 only
        WriteCurrentRecord(rkClass);
        QVERIFY(!AnyClassStageOptionSet());
        QVERIFY(GetRecordById(rkClass, b));
        // B keeps the StageSet it was created with, which includes stage 2, so its value counts
        // until the class is deleted.
        ClassBuf.Tenths[2] = 2;
        WriteCurrentRecord(rkClass);
        QVERIFY(AnyClassStageOptionSet());
        QVERIFY(GetRecordById(rkClass, b));
        DeleteRecord(rkClass);
        QVERIFY(!AnyClassStageOptionSet());
    }

    // A leg's course is kept in eight bits. Simply cast, 256 would turn into 0, which means
    // cleared, and 1000 into 232, another course altogether, so larger ids have to be refused.
    void relayLegCourseIsEightBit_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<bool>("set");
        QTest::newRow("255") << 255 << true;
        QTest::newRow("0 clears") << 0 << true;
        QTest::newRow("256") << 256 << false;
        QTest::newRow("1000") << 1000 << false;
    }
    void relayLegCourseIsEightBit()
    {
        QFETCH(int, course);
        QFETCH(bool, set);
        InitClassBuffer();
        // A value already in place shows that a refused course leaves the old one standing.
        ClassBuf.LegCourse[3][2] = 9;
        ScriptedDialogs ui;
        QCOMPARE(SetClassLegCourse(ClassBuf, 3, 2, course), set);
        QCOMPARE(ClassBuf.LegCourse[3][2], uint8_t(set ? course : 9));
        QCOMPARE(ui.boxes.size(), set ? 0 : 1);
        if (!set) QVERIFY(ui.boxes[0].message.contains(QString::number(course)));
    }
};

// The tests run without a GUI application, and ScriptedDialogs stands in for the message boxes.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestClasses)
#include "tst_classes.moc"
