/*
 * Checks how course variants are dealt out to relay teams: the even spread itself, drawing a whole
 * class, adding teams, numbering teams by start time, and the menu commands for one class or all.
 * A test opens the store, adds courses and classes through the helpers, runs a command and reads
 * the records back with variants() or classRecord(). Questions, record choice and random numbers
 * are scripted, so those answers must be set before the command runs. The stage, the random source
 * and the picker choice are global, and cleanup resets them after each case.
 */
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "entries/VariantDraw.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRecordPicker.h"

#include <QtTest/QTest>
#include <memory>

namespace {

// A forked course of stage 1 with `variants` variants and a control.
int32_t addForkedCourse(int variants, int legs = 1, int drawVersion = 2)
{
    // Works in the shared CourseBuf, which is cleared first so that nothing of an earlier course
    // gets into this one. The default drawVersion of 2 is the mark that CheckVariantDrawVersion
    // accepts when teams exist.
    InitCourseBuffer();
    CourseBuf.Name = QStringLiteral("FORK");
    CourseBuf.Legs = uint8_t(legs);
    CourseBuf.Code[1][1] = 31;
    CourseBuf.Controls = 1;
    CourseBuf.Variants = variants;
    CourseBuf.VariantDrawVersion = uint8_t(drawVersion);
    if (!AppendCurrentRecord(rkCourse)) return -1;
    return GetBufferId(rkCourse);
}

int32_t addClassWithCount(const QString &name, int courseId, int count)
{
    InitClassBuffer();
    ClassBuf.Name = name;
    // Courses are kept per stage and index 1 is stage 1; a courseId of 0 makes a class without a
    // course.
    ClassBuf.Course[1] = int16_t(courseId);
    ClassBuf.EntryCount = int16_t(count);
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// The variant of each team 1..n of the class; -1 where there is no record.
QList<int32_t> variants(int classId, int teams)
{
    QList<int32_t> list;
    for (int t = 1; t <= teams; ++t) {
        std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(1, classId, t)));
        list.append(team->Found ? team->Rec.VariantNo : -1);
    }
    return list;
}

TClassRecord classRecord(int32_t id)
{
    // Overwrites the global ClassBuf, so unsaved changes there are lost; the caller gets a copy
    // that later reads do not alter.
    ReadRecordById(rkClass, id);
    return ClassBuf;
}

} // namespace

class TestVariantDraw : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // Runs after every data row, also when a check has failed, so a replaced random source or
    // stage cannot reach the next row.
    void cleanup()
    {
        event.close();
        CurrentStage = 1;
        SetVariantDrawRandom(nullptr);
        ResetPickerSelection();
    }

    void spread_data()
    {
        QTest::addColumn<int>("variants");
        QTest::addColumn<int>("teams");
        QTest::addColumn<QList<int32_t>>("expected");
        // The lists fit an even spacing from the first to the last variant with halves rounded to
        // the even number. For 4 variants and 3 teams the step is 3 / 2 = 1.5, giving 1, 2.5 and
        // 4, and 2.5 becomes 2.
        QTest::newRow("4 / 3") << 4 << 3 << QList<int32_t> {1, 2, 4};
        QTest::newRow("6 / 4") << 6 << 4 << QList<int32_t> {1, 3, 4, 6};
        QTest::newRow("3 / 8") << 3 << 8 << QList<int32_t> {1, 2, 3, 1, 2, 3, 1, 3};
        // Full rounds come first and only the rest is spread: 9 teams are one round of 6 and 3
        // more, at 1, 3.5 and 6, where 3.5 becomes 4.
        QTest::newRow("6 / 9") << 6 << 9 << QList<int32_t> {1, 2, 3, 4, 5, 6, 1, 4, 6};
        // A rest of one team gets variant 1, as there is no second point to space towards.
        QTest::newRow("3 / 7") << 3 << 7 << QList<int32_t> {1, 2, 3, 1, 2, 3, 1};
        QTest::newRow("one team") << 5 << 1 << QList<int32_t> {1};
        // Without variants each team gets 1 and the step is never a division by zero.
        QTest::newRow("no variants") << 0 << 3 << QList<int32_t> {1, 1, 1};
    }
    void spread()
    {
        QFETCH(int, variants);
        QFETCH(int, teams);
        QFETCH(QList<int32_t>, expected);
        QCOMPARE(SpreadVariants(variants, teams), expected);
    }

    void wholeClass_data() { EventStore::modeRows(); }
    void wholeClass()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        ScriptedDialogs dialogs;
        const int32_t course = addForkedCourse(6);
        const int32_t other = addClassWithCount(QStringLiteral("A"), 0, 2);
        const int32_t cls = addClassWithCount(QStringLiteral("H21"), course, 4);
        // H21 was added second, hence the 2. Its four teams share six variants, the "6 / 4" case
        // of spread().
        DrawClassVariants(2, 1, false);
        QCOMPARE(variants(cls, 4), (QList<int32_t> {1, 3, 4, 6}));
        QCOMPARE(int(classRecord(cls).Drawn[1]), 1);
        QCOMPARE(int(classRecord(cls).TeamsCreated), 4);

        // A class without a course is passed over untouched.
        DrawClassVariants(1, 1, false);
        QCOMPARE(int(classRecord(other).Drawn[1]), 0);
        QCOMPARE(int(classRecord(other).TeamsCreated), 0);
        // The four records are those of H21; class A has an entry count of 2 but got no teams.
        QCOMPARE(RecordCount(rkTeamVariant), 4);
    }

    // Lowering the count keeps the records; raising it again adds none twice.
    void teamCountReusesRecords()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        const int32_t id = addClassWithCount(QStringLiteral("H21"), 0, 0);
        std::unique_ptr<TKategorie> cls(TKategorie::CreateById(id));
        QVERIFY(cls);
        // Set so that the check below can see the mark being cleared: changing the number of teams
        // makes the class count as not drawn.
        cls->Rec.Drawn[1] = 1;
        SetClassTeamCount(*cls, 3);
        SetClassTeamCount(*cls, 1);
        // Teams 2 and 3 still have their records from the first call. Appending them again would
        // make five records instead of three.
        SetClassTeamCount(*cls, 3);
        QCOMPARE(RecordCount(rkTeamVariant), 3);
        QCOMPARE(int(classRecord(id).EntryCount), 3);
        QCOMPARE(int(classRecord(id).Drawn[1]), 0);
        QCOMPARE(variants(id, 3), (QList<int32_t> {1, 1, 1}));
    }

    // Fewer variants than teams: the added teams draw at random.
    void addTeams_data()
    {
        QTest::addColumn<int>("courseVariants");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QList<int32_t>>("expected");
        // Teams 1 and 2 hold 2 and 3; the new team 3 holds 1 itself: 4 is the first unused.
        QTest::newRow("first unused") << 5 << QStringLiteral("1") << QList<int32_t> {2, 3, 4};
        QTest::newRow("two unused in turn")
            << 6 << QStringLiteral("2") << QList<int32_t> {2, 3, 4, 5};
        // Two teams and two more make four, which is more than the 3 variants, so both new teams
        // take what the random source returns.
        QTest::newRow("random") << 3 << QStringLiteral("2") << QList<int32_t> {2, 3, 3, 3};
        QTest::newRow("nothing added") << 5 << QStringLiteral("0") << QList<int32_t> {2, 3};
    }
    void addTeams()
    {
        QFETCH(int, courseVariants);
        QFETCH(QString, added);
        QFETCH(QList<int32_t>, expected);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        dialogs.inputs << added;
        // Returns the upper limit it is given, so each random draw yields the highest variant,
        // here 3.
        SetVariantDrawRandom([](int n) { return n; });
        const int32_t id
            = addClassWithCount(QStringLiteral("H21"), addForkedCourse(courseVariants), 0);
        {
            // The inner block ends the life of this object before the teams are changed and the
            // class is drawn, so no older copy of the class record stays around.
            std::unique_ptr<TKategorie> cls(TKategorie::CreateById(id));
            SetClassTeamCount(*cls, 2);
        }
        for (int t = 1; t <= 2; ++t) {
            std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(1, id, t)));
            // Teams 1 and 2 get variants 2 and 3, leaving 1 free among the stored teams. That
            // shows whether the search for an unused variant counts the new record's own 1.
            team->Rec.VariantNo = t + 1;
            team->Save();
        }
        DrawClassVariants(1, 2, false);
        QCOMPARE(variants(id, expected.size()), expected);
        // The number of teams to add is asked once, also when the answer is 0.
        QCOMPARE(dialogs.queries.size(), 1);
        QCOMPARE(dialogs.queries.at(0), QStringLiteral("H21 2|Add|0"));
    }

    void numberTeams_data() { EventStore::modeRows(); }
    void numberTeams()
    {
        QFETCH(StoreMode, mode);
        // Opens two stages, as the last team below belongs to stage 2.
        QVERIFY(event.open(mode, 2));
        const int32_t cls = addClassWithCount(QStringLiteral("D21"), 0, 0);
        ReadRecordById(rkClass, cls);
        ClassBuf.FirstStartNo[1] = 101;
        GotoRecord(rkClass, cls);
        WriteCurrentRecord(rkClass);
        // The team with the later start is created first, so numbering by record order would give
        // a different result from numbering by start time.
        const int32_t late = EventStore::addTeam(1, cls, 0);
        const int32_t early = EventStore::addTeam(1, cls, 0);
        const int32_t none = EventStore::addTeam(1, cls, 0);
        const int32_t otherStage = EventStore::addTeam(2, cls, 7, 7);
        auto start = [](int minutes) {
            // The minutes are captured by value because the inner function is called by addRun
            // after the outer one has returned.
            return [minutes](TRunRecord &run) {
                run.StartTime = TPackedTime {int16_t(minutes), 0, 0};
            };
        };
        EventStore::addRun(1, late, 1, 1, cls, start(20));
        // If leg 2 counted, this team would start at 5 and come before the other one, which starts
        // at 10.
        EventStore::addRun(1, late, 2, 2, cls, start(5)); // a later leg does not count
        EventStore::addRun(1, early, 1, 3, cls, start(10));
        EventStore::addRun(2, otherStage, 1, 4, cls, start(1));
        // The result is the number of teams that got a place: the two with a first-leg run in
        // stage 1.
        QCOMPARE(NumberTeams(cls), 2);
        auto team = [](int32_t id) {
            ReadRecordById(rkTeam, id);
            return QStringLiteral("%1/%2/%3")
                .arg(TeamBuf.NoInCateg)
                .arg(TeamBuf.TeamNo)
                .arg(TeamBuf.VariantNo);
        };
        // The start number is the first number of the class plus the place minus 1: place 1 gives
        // 101 and place 2 gives 102. The team without a run has place 0 and so ends at 100.
        QCOMPARE(team(early), QStringLiteral("1/101/0"));
        QCOMPARE(team(late), QStringLiteral("2/102/0"));
        QCOMPARE(team(none), QStringLiteral("0/100/0"));
        // Each stage enters its own teams: another stage's team keeps its numbers.
        QCOMPARE(team(otherStage).section(QLatin1Char('/'), 0, 1), QStringLiteral("7/7"));
    }

    void drawVersion_data()
    {
        QTest::addColumn<bool>("teams");
        QTest::addColumn<int>("legs");
        QTest::addColumn<int>("mark");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("ending");
        QTest::newRow("no teams") << false << 3 << 0 << true << QString();
        QTest::newRow("mark 0") << true << 3 << 0 << false << QStringLiteral(" 8.00-8.07");
        QTest::newRow("mark 1") << true << 3 << 1 << false << QStringLiteral(" 8.08-8.12");
        QTest::newRow("current") << true << 3 << 2 << true << QString();
        // A course with no legs passes even with mark 0, as the mark is held against relay courses
        // only.
        QTest::newRow("no legs") << true << 0 << 0 << true << QString();
    }
    void drawVersion()
    {
        QFETCH(bool, teams);
        QFETCH(int, legs);
        QFETCH(int, mark);
        QFETCH(bool, allowed);
        QFETCH(QString, ending);
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        addForkedCourse(2, legs, mark);
        if (teams) EventStore::addTeam(1, 1, 1);
        // With false the check only answers; with true it also shows one message when it refuses.
        // The silent call comes first so that the empty box list proves it.
        QCOMPARE(CheckVariantDrawVersion(false), allowed);
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(CheckVariantDrawVersion(true), allowed);
        QCOMPARE(dialogs.boxes.size(), allowed ? 0 : 1);
        if (!allowed) {
            QVERIFY(dialogs.boxes.at(0).message.startsWith(QStringLiteral("Course FORK")));
            QVERIFY(dialogs.boxes.at(0).message.endsWith(ending));
        }
    }

    // The menu command: a class already drawn is drawn again only on Yes.
    void drawChosenClass()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        ScriptedRecordPicker picker;
        addClassWithCount(QStringLiteral("A"), 0, 0);
        const int32_t cls = addClassWithCount(QStringLiteral("B"), addForkedCourse(4), 3);
        picker.pick = cls;
        // Answering No keeps the entered count of 3, and 4 variants for 3 teams give 1, 2 and 4.
        dialogs.answers << mrNo; // use the entry counts?
        DrawVariantsClass(1);
        QCOMPARE(variants(cls, 3), (QList<int32_t> {1, 2, 4}));

        // Boxes of the first run are dropped so that the size below counts only those of the
        // second.
        dialogs.boxes.clear();
        dialogs.answers << mrNo; // draw again?
        DrawVariantsClass(1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.contains(QStringLiteral("B has already been drawn")));

        // A course of one variant is refused with its message.
        const int32_t single = addClassWithCount(QStringLiteral("C"), addForkedCourse(1), 2);
        picker.pick = single;
        dialogs.boxes.clear();
        DrawVariantsClass(1);
        // The refusal is the only box, so it comes before any question; no answer is scripted for
        // this call.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Class C (FORK) has no variants."));
        // Still only the three teams of B: the refused class got no records although its entry
        // count is 2.
        QCOMPARE(RecordCount(rkTeamVariant), 3);
    }

    // Every class at once, counted from the entered first-leg runs.
    void allClassesFromEntries()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        // Both questions of the command are answered Yes, and the box count below shows that there
        // are exactly two.
        dialogs.answers << mrYes << mrYes;
        const int32_t cls = addClassWithCount(QStringLiteral("H21"), addForkedCourse(4), 0);
        addClassWithCount(QStringLiteral("A"), 0, 0);
        // Three teams with one first-leg run each. The entry count starts at 0, so the 3 found
        // afterwards can only come from these runs.
        for (int t = 1; t <= 3; ++t)
            EventStore::addRun(1, EventStore::addTeam(1, cls, 0), 1, t, cls);
        DrawVariantsAllClasses();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(int(classRecord(cls).EntryCount), 3);
        QCOMPARE(variants(cls, 3), (QList<int32_t> {1, 2, 4}));
    }
};

QTEST_GUILESS_MAIN(TestVariantDraw)
#include "tst_variantdraw.moc"
