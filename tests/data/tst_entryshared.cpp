/*
 * Checks the shared entry helpers: title and number formatting, the missing-course warning, the
 * typed number questions and the record pickers. The helpers work on global state (record buffers,
 * the current stage and part, the selection variables), so the tests set those globals, call a
 * helper and compare both its result and what it left behind. Scripted dialogs and a scripted
 * picker stand in for the user and log what was asked. Tests that need records open an event store
 * first, once per store mode.
 */
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryShared.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// Answers a pick with the listed record of the given position, or cancels.
class ScriptedPicker : public TRecordPickerUi
{
public:
    // The picker is registered for exactly the lifetime of this object, so a test gets the
    // no-picker behaviour simply by acting before it is constructed.
    ScriptedPicker() { SetRecordPickerUi(this); }
    ~ScriptedPicker() override { SetRecordPickerUi(nullptr); }
    bool PickRecord(
        const QString &caption, TRecordKind kind, int32_t &position, int32_t &id) override
    {
        // Logged ahead of the cancel check, so a cancelled pick is recorded too.
        asked << QStringLiteral("%1:%2").arg(caption).arg(int(kind));
        // With an id of zero or less, position and id are left as the caller passed them.
        if (pickId <= 0) return false;
        position = pickPosition;
        id = pickId;
        return true;
    }
    int32_t pickPosition = 0;
    int32_t pickId = 0;
    QStringList asked;
};

// Builds the record in the global ClassBuf, overwriting whatever was there, and returns the new
// record's id, or -1 if the append fails. The stage is used directly as the array index.
int32_t addClassStartingAt(const QString &name, int stage, int firstStartNo)
{
    InitClassBuffer();
    ClassBuf.Name = name;
    ClassBuf.FirstStartNo[stage] = uint16_t(firstStartNo);
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

} // namespace

// The event store is a member because Qt Test runs the slots on one object; each test opens it and
// cleanup() closes it.
class TestEntryShared : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Qt Test calls this after each test function and again after each data row, even a failed
    // one, so a changed stage, part or selection cannot leak into the next run.
    void cleanup()
    {
        event.close();
        CurrentStage = 1;
        CurrentPartNumber = 0;
        ResetPickerSelection();
    }

    void suffixesAndRounding()
    {
        QCOMPARE(PartSuffix(0), QString());
        QCOMPARE(PartSuffix(2), QStringLiteral("\\2"));
        QCOMPARE(NumberSuffix(0), QString());
        QCOMPARE(NumberSuffix(12), QStringLiteral(" 12"));
        QCOMPARE(NumberSuffix(-1), QStringLiteral(" -1"));
        // The value is rounded to two decimals but printed with three, padded on the left to six
        // characters: 1.2345 becomes 1.23, then " 1.230". Longer results such as "1234.570" are
        // not cut.
        QCOMPARE(RoundedToStr(1.2345), QStringLiteral(" 1.230"));
        QCOMPARE(RoundedToStr(0.125), QStringLiteral(" 0.120")); // half to even
        QCOMPARE(RoundedToStr(0), QStringLiteral(" 0.000"));
        QCOMPARE(RoundedToStr(12.999), QStringLiteral("13.000"));
        QCOMPARE(RoundedToStr(1234.5678), QStringLiteral("1234.570"));
        QCOMPARE(RoundedToStr(-2.5), QStringLiteral("-2.500"));
    }

    // "H21 103/2": the team counts from the class's first start number of the current stage.
    void teamLegTitles_data() { EventStore::modeRows(); }
    void teamLegTitles()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        // Added ahead of H21 so that H21 is the second class and a lookup that always took the
        // first record would fail.
        addClassStartingAt(QStringLiteral("D21"), 2, 1);
        const int h21 = addClassStartingAt(QStringLiteral("H21"), 2, 101);
        const int wide = addClassStartingAt(QStringLiteral("HDMAXIMUMS"), 2, 7);
        CurrentStage = 2;
        // 101 is the number of team 1, so team 3 gets 101 + 3 - 1 = 103; the 2 after the slash is
        // the leg.
        QCOMPARE(TeamLegTitleById(h21, 3, 2), QStringLiteral("H21 103/2"));
        CurrentPartNumber = 2;
        QCOMPARE(TeamLegTitleById(h21, 3, 2), QStringLiteral("H21 103/2\\2"));
        QCOMPARE(TeamLegTitleByName(QStringLiteral("H21"), 3, 2), QStringLiteral("H21 103/2\\2"));
        CurrentPartNumber = 0;
        QCOMPARE(TeamLegTitleNth(2, 3, 2), QStringLiteral("H21 103/2")); // D21, H21, HDMAXIMUMS
        QCOMPARE(TeamLegTitleNth(1, 1, 4), QStringLiteral("D21 1/4"));
        QCOMPARE(TeamLegTitleById(wide, 1, 1), QStringLiteral("HDMAXIMUMS 7/1"));
        // Stage 1 has no first start number: the team number less one.
        CurrentStage = 1;
        QCOMPARE(TeamLegTitleById(h21, 3, 2), QStringLiteral("H21 2/2"));

        // With three classes stored, position 4 is past the end. An unknown position, id or name
        // gives an empty title.
        QCOMPARE(TeamLegTitleNth(4, 1, 1), QString());
        QCOMPARE(TeamLegTitleById(9, 1, 1), QString());
        QCOMPARE(TeamLegTitleById(0, 1, 1), QString());
        QCOMPARE(TeamLegTitleByName(QStringLiteral("H99"), 1, 1), QString());
    }

    void classWithoutCourse_data() { EventStore::modeRows(); }
    void classWithoutCourse()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        ScriptedDialogs dialogs;
        // The class is filled in the buffer but never appended: the check reads ClassBuf as it
        // stands.
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("H21");
        ClassBuf.Course[2] = 4;
        // True means the class lacks a course and the error box was shown.
        QVERIFY(WarnClassWithoutCourse()); // stage 1 has none
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Class H21 has no entered course"));
        QCOMPARE(dialogs.boxes[0].type, mtError);
        QCOMPARE(dialogs.boxes[0].buttons, mbOK);
        CurrentStage = 2;
        QVERIFY(!WarnClassWithoutCourse());
        // Combined legs count as well: with the course back at 0, a nonzero CombinedLegs entry for
        // the stage is enough to avoid the warning.
        ClassBuf.Course[2] = 0;
        ClassBuf.CombinedLegs[2] = 3;
        QVERIFY(!WarnClassWithoutCourse());
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    void controlCodeQuestion_data()
    {
        QTest::addColumn<QString>("answer"); // null: cancelled
        QTest::addColumn<int>("code");
        QTest::newRow("code") << QStringLiteral("45") << 45;
        QTest::newRow("cancelled") << QString() << 0;
        QTest::newRow("empty") << QStringLiteral("") << 0;
        QTest::newRow("not a number") << QStringLiteral("x1") << 0;
        // The result keeps the first three digits, so 1234 gives 123.
        QTest::newRow("four digits") << QStringLiteral("1234") << 123;
    }
    void controlCodeQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(int, code);
        ScriptedDialogs dialogs;
        dialogs.inputs = {answer};
        QCOMPARE(AskControlCode(QStringLiteral("Using the control")), code);
        QCOMPARE(dialogs.queries, QStringList({"Using the control|Code of control|"}));
    }

    void groupNumberQuestion()
    {
        ScriptedDialogs dialogs;
        // Answers are used up in order, one per question; the null string at the end is a cancel.
        dialogs.inputs = {QStringLiteral("7"), QStringLiteral("12"), QString()};
        QCOMPARE(AskGroupNumber(QStringLiteral("Group")), 7);
        QCOMPARE(SelGroup, 7);
        QCOMPARE(AskGroupNumber(QStringLiteral("Group")), 12);
        QCOMPARE(AskGroupNumber(QStringLiteral("Group")), -1);
        // Cancelling also overwrites the stored group, so the earlier 12 is gone from SelGroup.
        QCOMPARE(SelGroup, -1);
        // The last number entered is offered.
        QCOMPARE(dialogs.queries,
            QStringList({"Group|Skupina|0", "Group|Skupina|7", "Group|Skupina|12"}));
    }

    // A program that has picked nothing yet offers the first class and course, the first team
    // or competitor on leg 1, all map parts and no variant.
    void selectionStartValues()
    {
        // Values unlike the defaults, so the comparison below proves that the reset wrote them.
        SelClassIndex = 5;
        SelLeg = 3;
        SelPart = 2;
        ResetPickerSelection();
        QCOMPARE(QList<int32_t>({SelClassIndex, SelCourseIndex, SelGroup, SelOrderInClass, SelLeg,
                     SelPart, SelVariant}),
            QList<int32_t>({1, 1, 0, 1, 1, 0, 0}));
    }

    // The pickers leave their choice in the selection variables and the record in its buffer;
    // without a picker window every pick is a cancel.
    void pickers_data() { EventStore::modeRows(); }
    void pickers()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        EventStore::addClass(QStringLiteral("D21"));
        const int h21 = EventStore::addClass(QStringLiteral("H21"));
        const int course = EventStore::addCourse(1, QStringLiteral("A"));
        const int club = EventStore::addClub(QStringLiteral("ABC"));

        // Nonzero leftovers make it visible which variables a cancel clears.
        SelClassIndex = 4;
        SelClassId = 9;
        SelCourseIndex = 3;
        SelCourseId = 8;
        QVERIFY(!SelectClassDlg(QStringLiteral("Select class")));
        // A cancelled class pick zeroes the index but keeps the id, while a cancelled course pick
        // zeroes both.
        QCOMPARE(SelClassIndex, 0);
        QCOMPARE(SelClassId, 9);
        QVERIFY(!SelectCourseDlg(QStringLiteral("Set the course")));
        QCOMPARE(SelCourseIndex, 0);
        QCOMPARE(SelCourseId, 0);

        ScriptedPicker picker;
        picker.pickPosition = 2;
        picker.pickId = h21;
        QVERIFY(SelectClassDlg(QStringLiteral("Select class")));
        QCOMPARE(SelClassIndex, 2);
        QCOMPARE(SelClassId, h21);
        QCOMPARE(ClassBuf.Name, QStringLiteral("H21"));
        picker.pickPosition = 1;
        picker.pickId = course;
        QVERIFY(SelectCourseDlg(QStringLiteral("Set the course")));
        QCOMPARE(SelCourseId, course);
        QCOMPARE(CourseBuf.Name, QStringLiteral("A"));
        // pickPosition is still 1 from the course pick, hence SelClubIndex 1 below.
        picker.pickId = club;
        QVERIFY(SelectClubDlg(QStringLiteral("Select club")));
        QCOMPARE(SelClubIndex, 1);
        QCOMPARE(SelClubId, club);
        QCOMPARE(ClubBuf.ShortName, QStringLiteral("ABC"));
        // The number after each caption is the record kind. The two picks made before the picker
        // existed are absent.
        QCOMPARE(
            picker.asked, QStringList({"Select class:4", "Set the course:3", "Select club:11"}));

        picker.pickId = 0;
        QVERIFY(!SelectClubDlg(QStringLiteral("Select club")));
        QCOMPARE(SelClubIndex, 0);
        QCOMPARE(SelClubId, club);
        // A record that is gone by the time it is picked is no pick.
        picker.pickId = 77;
        // The picker itself answers yes here, but no class has id 77, so the dialog function
        // returns false and the earlier id stays.
        QVERIFY(!SelectClassDlg(QStringLiteral("Select class")));
        QCOMPARE(SelClassId, h21);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included
// afterwards because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEntryShared)
#include "tst_entryshared.moc"
