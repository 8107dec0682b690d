/*
 * Tests how a team's result is derived from its members' runs, and what is written to the team log
 * when controls are missing or members punch too far apart. A test builds its event in order:
 * addTeamClass stores the class and team, addMembers the runs and punches, and setLegCourses links
 * courses where needed. CheckTeamPunches then runs, and the test reads back the totals through
 * totalOf and the log through teamLogText. The helpers pass ids through classId, teamId and
 * runIds, while records travel through global buffers such as ClassBuf, TeamBuf and RunBuf, so a
 * read replaces what its buffer held. Times are written as minutes.seconds: 45.10 is 45 min 10 s.
 */
#include "common/SubLan.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "finish/PunchCheck.h"
#include "finish/TeamCheck.h"
#include "platform/CodePage.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"
#include "support/WorkCourseFixture.h"

#include <QtTest/QTest>

namespace {

// One team member: running time (NoTime minutes: not finished; -1: no run at all) and the
// punches of the card as (code, time) pairs.
struct Member
{
    double runTime = 0;
    QList<QPair<int, double>> punches;
};

// Reads an ANSI text file as lines without their CR LF. A file that can't be opened gives an empty
// list, so teamLogText returns an empty string when no log was written, and tests can compare that
// with QString().
QStringList fileLines(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty()) lines.append(FromAnsi(line.endsWith('\r') ? line.chopped(1) : line));
    }
    return lines;
}

} // namespace

// Lets the test data tables carry Member lists through Qt's meta-type system. The macro
// specializes a Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(Member)

// A small event with one team class; the members' runs and the punches of their cards are
// written as a read-out leaves them, then the team is checked.
class TestTeamCheck : public QObject
{
    Q_OBJECT

    EventStore event;
    // Set by addTeamClass and not reset by init, so addTeamClass has to come first in a test that
    // uses the class or the team.
    int classId = 0;
    int teamId = 0;
    // Run id of leg k at index k - 1, with 0 holding the place of a member without a run.
    QList<int32_t> runIds;

    // Stores the class with its team mode and number of legs for stage 1, then one team in it. The
    // team is loaded again to get its name, which the expected log lines contain; its "í" also
    // takes the log through the ANSI conversion.
    void addTeamClass(int mode, int members, const QString &name = QStringLiteral("H12"))
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        ClassBuf.TeamMode[1] = uint8_t(mode);
        ClassBuf.CombinedLegs[1] = uint8_t(members);
        QVERIFY(AppendCurrentRecord(rkClass));
        classId = GetBufferId(rkClass);
        teamId = EventStore::addTeam(1, classId, 7);
        QVERIFY(teamId > 0);
        QVERIFY(GetRecordById(rkTeam, teamId));
        TeamBuf.TeamName = QStringLiteral("Rychlíci");
        WriteRecord(rkTeam);
    }

    // Creates person, run and punches for the members in leg order. A member without a run still
    // uses up a leg number, so later members keep their own leg.
    void addMembers(const QList<Member> &members)
    {
        runIds.clear();
        int leg = 0;
        for (const Member &m : members) {
            ++leg;
            if (m.runTime < 0) {
                runIds.append(0);
                continue;
            }
            const int person = EventStore::addPerson(QStringLiteral("Member %1").arg(leg));
            // The card number ties the punches to the run: the same value goes into ChipNo and
            // into AppendPunch. Legs 1 and 2 get cards 1001 and 1002, so members never share
            // punches.
            const int32_t card = 1000 + leg;
            runIds.append(EventStore::addRun(1, teamId, leg, person, classId, [&](TRunRecord &r) {
                r.RunTime = MinSecToPacked(m.runTime);
                // Starting from NoTime shows whether the check wrote a total: a run it leaves
                // alone still reads 32000.
                r.TotalTime = NoTime;
                r.ChipNo = card;
                r.PunchesNo = uint8_t(m.punches.size());
            }));
            QVERIFY(runIds.last() > 0);
            int n = 0;
            for (const auto &[code, time] : m.punches)
                QVERIFY(AppendPunch(card, 0, ++n, code, time));
        }
    }

    // A course of stage 1 with the codes; group marks and free-order controls sit on the given
    // positions (from 1).
    static int32_t addCourse(const QString &name, const QList<int> &codes,
        const QList<int> &groupPositions = {}, const QList<int> &freeOrderPositions = {})
    {
        TCourseRecord course;
        InitCourseBuffer(course);
        course.Name = name;
        // Controls are inserted at places counted from 0, but the flag positions count from 1.
        // With codes 31, 40, 41, 32 the free-order positions {2, 3} therefore mark 40 and 41.
        int pos = 0;
        for (int code : codes) {
            if (!InsertCourseControl(course, code, pos++, false, 1)) return -1;
        }
        for (int p : groupPositions)
            SetPositionFlag(course.PositionFlags, p, 2, 1);
        for (int p : freeOrderPositions)
            SetPositionFlag(course.PositionFlags, p, 4, 0);
        // AppendCurrentRecord is given only the record kind, so the finished course has to be in
        // CourseBuf before the call. A failure returns -1, which setLegCourses rejects.
        CourseBuf = course;
        if (!AppendCurrentRecord(rkCourse)) return -1;
        return GetBufferId(rkCourse);
    }

    // Leg k of the team's class runs courses[k - 1].
    void setLegCourses(const QList<int32_t> &courses)
    {
        // Loads the class afresh so that WriteRecord saves the mode and legs set by addTeamClass
        // along with the courses. Legs beyond the list keep what they had.
        QVERIFY(GetRecordById(rkClass, classId));
        for (int leg = 1; leg <= courses.size(); ++leg) {
            QVERIFY(courses[leg - 1] > 0);
            // The course id is stored in one byte, so only ids up to 255 survive the cast.
            ClassBuf.LegCourse[1][leg] = uint8_t(courses[leg - 1]);
        }
        WriteRecord(rkClass);
    }

    // Reads the total from the store, so it shows what the check saved. A leg without a run, or
    // beyond the list, gives -1, the value the data tables use for "no run".
    double totalOf(int leg)
    {
        const int32_t id = runIds.value(leg - 1);
        if (id <= 0 || !ReadRecordById(rkRun, id)) return -1;
        return PackedToMinSec(RunBuf.TotalTime);
    }

    QString teamLogText() const { return fileLines(TeamLogFileName()).join(QLatin1Char('\n')); }

private Q_SLOTS:
    // Runs before each data row. The language table, work course and punch workspace are global,
    // so they are reset here to keep one row from influencing the next; the default language table
    // also matters for the English log texts.
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        ResetLangTable();
        ResetWorkCourse();
        ClearPunchWorkspace();
    }
    void cleanup()
    {
        event.close();
        ResetWorkCourse();
        ClearPunchWorkspace();
    }

    // "Last" takes the slowest member's time and "first" the fastest, whatever the leg order. The
    // rows with 47.20 before 45.10 prove it: "together, last" gives 47.20 although leg 2 ran
    // 45.10, and "every one, first" gives 45.10 although leg 1 ran 47.20. The members have no
    // punches and the class no course, so only the run times decide.
    void teamTimeAndResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<double>>("totals"); // per leg; -1 no run

        const Member m4510 {45.10, {}};
        const Member m4720 {47.20, {}};
        // 31950 marks a failed run. One such member, one still running or one without a run puts
        // 31950 on the finished members too, even in the "first" modes where a valid faster time
        // exists.
        const Member wrong {31950, {}};
        const Member running {32000, {}};
        const Member absent {-1, {}};

        QTest::newRow("every one, last") << int(tmEveryOneLast) << QList<Member> {m4510, m4720}
                                         << true << QList<double> {47.20, 47.20};
        QTest::newRow("every one, first") << int(tmEveryOneFirst) << QList<Member> {m4720, m4510}
                                          << true << QList<double> {45.10, 45.10};
        QTest::newRow("together, last") << int(tmTogetherLast) << QList<Member> {m4720, m4510}
                                        << true << QList<double> {47.20, 47.20};
        QTest::newRow("together, first") << int(tmTogetherFirst) << QList<Member> {m4510, m4720}
                                         << true << QList<double> {45.10, 45.10};
        QTest::newRow("a member not finished")
            << int(tmEveryOneLast) << QList<Member> {m4510, running, m4720} << false
            << QList<double> {31950, 32000, 31950};
        QTest::newRow("a member without a run")
            << int(tmEveryOneFirst) << QList<Member> {m4510, absent} << false
            << QList<double> {31950, -1};
        QTest::newRow("one wrong punch fails the team")
            << int(tmEveryOneFirst) << QList<Member> {m4510, wrong} << false
            << QList<double> {31950, 31950};
        QTest::newRow("together, one wrong punch")
            << int(tmTogetherLast) << QList<Member> {wrong, m4510} << false
            << QList<double> {31950, 31950};
    }
    void teamTimeAndResult()
    {
        QFETCH(int, mode);
        QFETCH(QList<Member>, members);
        QFETCH(bool, ok);
        QFETCH(QList<double>, totals);
        addTeamClass(mode, int(members.size()));
        addMembers(members);

        QCOMPARE(CheckTeamPunches(1, teamId), ok);
        for (int leg = 1; leg <= totals.size(); ++leg) {
            if (totals[leg - 1] == 32000) continue; // not finished: no total written
            QCOMPARE(totalOf(leg), totals[leg - 1]);
        }
        QVERIFY(ReadRecordById(rkTeam, teamId));
        // The team's FinLeg covers all its legs even when the check fails or a member has no run.
        QCOMPARE(int(TeamBuf.FinLeg), int(members.size()));
        QCOMPARE(AllLegsValid(1, teamId), ok);
    }

    // The finished member gets 31950 as long as the other is out, while the running member's total
    // stays at NoTime, read back as 32000.
    void unfinishedTeam()
    {
        addTeamClass(tmEveryOneLast, 2);
        addMembers({{45.10, {}}, {32000, {}}});
        QVERIFY(!CheckTeamPunches(1, teamId));
        QCOMPARE(totalOf(1), 31950.0);
        QCOMPARE(totalOf(2), 32000.0);
        // Nothing is logged for a team still on its way.
        QVERIFY(!QFile::exists(TeamLogFileName()));
    }

    // Only one team was added, so teamId + 1 names no record. Both functions have to return false
    // for it, and no log may appear.
    void missingTeamChangesNothing()
    {
        addTeamClass(tmEveryOneLast, 2);
        QVERIFY(!CheckTeamPunches(1, teamId + 1));
        QVERIFY(!AllLegsValid(1, teamId + 1));
        QVERIFY(!QFile::exists(TeamLogFileName()));
    }

    // A rule line holds class name, control code and the largest allowed gap between the members'
    // times there. A gap equal to the limit passes: 20.10 and 20.40 are 0.30 apart. With 20.45 the
    // gap is 0.35 and the team fails, whichever member came first.
    void timeRules_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<double>("first"); // time of member 1 at control 45; 0 not punched
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("log");

        const QString rule = QStringLiteral("H12;45;0.30\r\n");
        QTest::newRow("30 seconds apart")
            << int(tmEveryOneLast) << rule << 20.10 << 20.40 << true << QString();
        QTest::newRow("35 seconds apart")
            << int(tmEveryOneLast) << rule << 20.10 << 20.45 << false
            << "Class:H12        Team ID:     1 Name:Rychlíci               Control:45 "
               "Difference:  0.35>  0.30";
        QTest::newRow("together, 35 seconds apart")
            << int(tmTogetherFirst) << rule << 20.45 << 20.10 << false
            << "Class:H12        Team ID:     1 Name:Rychlíci               Control:45 "
               "Difference:  0.35>  0.30";
        // With a single member at the control there is no gap to measure, and the team passes.
        // With nobody there it fails, and the log shows -32000.00 as the difference.
        QTest::newRow("only one member there")
            << int(tmEveryOneFirst) << rule << 20.10 << 0.0 << true << QString();
        QTest::newRow("nobody there")
            << int(tmEveryOneFirst) << rule << 0.0 << 0.0 << false
            << "Class:H12        Team ID:     1 Name:Rychlíci               Control:45 "
               "Difference:-32000.00>  0.30";
        // Neither line may apply: one names H14, the other has spaces around H12, and the class
        // name is matched with its spaces. The members are 50 seconds apart, so either rule would
        // fail the team if it were used.
        QTest::newRow("a rule of another class")
            << int(tmEveryOneLast) << QStringLiteral("H14;45;0.30\r\n  H12 ;45;0.30\r\n") << 20.10
            << 21.00 << true << QString();
        QTest::newRow("rules ending in CR alone")
            << int(tmEveryOneLast)
            << QString::fromLatin1(
                   ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/teamcheck-cr-only.txt")))
            << 20.10 << 20.45 << false
            << "Class:H12        Team ID:     1 Name:Rychlíci               Control:45 "
               "Difference:  0.35>  0.30";
        // The line lacks its third field, the limit. The 50 second gap shows that it is ignored
        // and not read as a limit of zero.
        QTest::newRow("a short line is passed over")
            << int(tmEveryOneLast) << QStringLiteral("H12;45\r\n\r\n") << 20.10 << 21.00 << true
            << QString();
    }
    void timeRules()
    {
        QFETCH(int, mode);
        QFETCH(QString, rules);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, ok);
        QFETCH(QString, log);
        QFile file(event.dataFolder() + QStringLiteral("/checkteam.TXT"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ToAnsi(rules));
        // Closing writes out the buffered rules, so the check finds the whole file when it reads
        // it.
        file.close();
        addTeamClass(mode, 2);
        // Builds a card with 44 and 46 around the control under test. A time of 0 leaves 45 off
        // the card altogether, in place of a punch at time zero.
        const auto punchesAt45 = [](double time) {
            QList<QPair<int, double>> punches {{44, 18.00}};
            if (time > 0) punches.append({45, time});
            punches.append({46, 25.00});
            return punches;
        };
        addMembers({{45.10, punchesAt45(first)}, {45.20, punchesAt45(second)}});

        QCOMPARE(CheckTeamPunches(1, teamId), ok);
        // A passing team takes 45.20, the slower run, in the "last" mode and 45.10 in the "first"
        // mode; a broken time rule gives 31950.
        QCOMPARE(totalOf(1), ok ? (mode == tmEveryOneLast ? 45.20 : 45.10) : 31950.0);
        QCOMPARE(teamLogText(), log);
    }

    // A merged line holds time, control code and the punch's number on its own card, in time
    // order. Control 32 stays in twice, at 7.40 and 12.15, because only identical lines are
    // dropped. The time is right-aligned, so "  9.00" comes before " 12.15" in text order as well.
    void mergedPunches()
    {
        addTeamClass(tmTogetherLast, 3);
        addMembers({{45.10, {{31, 3.05}, {32, 7.40}}}, {45.10, {{31, 3.05}, {33, 9.00}}},
            {45.10, {{32, 12.15}}}});
        // Member 2's punch 1 is the same line as member 1's and is kept once.
        const QStringList expected {QStringLiteral("  3.05  31 1"), QStringLiteral("  7.40  32 2"),
            QStringLiteral("  9.00  33 2"), QStringLiteral(" 12.15  32 1")};
        QCOMPARE(MergedTeamPunches(1, teamId, 3), expected);
    }

    // One member's punch at a free-order control counts for the whole team: 40 from member 1 and
    // 41 from member 2 complete the course. If nobody has 41, the team fails and the log names it.
    void togetherFreeOrderControls_data()
    {
        QTest::addColumn<QList<Member>>("members");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("log");

        // Course 31-40-41-32: 40 and 41 may be punched by any member.
        QTest::newRow("split between the members")
            << QList<Member> {{50.00, {{31, 2.00}, {40, 5.00}, {32, 9.00}}},
                   {50.10, {{31, 2.01}, {41, 6.00}, {32, 9.01}}}}
            << true << QString();
        QTest::newRow("nobody at 41")
            << QList<Member> {{50.00, {{31, 2.00}, {40, 5.00}, {32, 9.00}}},
                   {50.10, {{31, 2.01}, {32, 9.01}}}}
            << false << "Class:H12       ;Team ID:     1;Name:Rychlíci              ;Missing: 41";
    }
    void togetherFreeOrderControls()
    {
        QFETCH(QList<Member>, members);
        QFETCH(bool, ok);
        QFETCH(QString, log);
        addTeamClass(tmTogetherLast, 2);
        addMembers(members);
        const int32_t course = addCourse(QStringLiteral("A"), {31, 40, 41, 32}, {}, {2, 3});
        setLegCourses({course, course});
        // Whatever course the caller left loaded, the team's own is checked.
        SetWorkCourse({31, 32});

        QCOMPARE(CheckTeamPunches(1, teamId), ok);
        QCOMPARE(totalOf(2), ok ? 50.10 : 31950.0);
        QCOMPARE(teamLogText(), log);
        // The workspace holds the merged punches in time order.
        QCOMPARE(PunchWorkspace.PunchCodes[1], 31);
        // Both members punched 31, at 2.00 and 2.01; the earlier punch comes first. The workspace
        // arrays are read from index 1.
        QCOMPARE(PunchWorkspace.PunchTimes[1], 2.00);
    }

    // Member 1 alone has 32, which is enough for the team, while nobody has 33. Inside a group
    // section that gap goes to the log, but the team still passes and keeps its time of 40.00,
    // unlike a gap at a free-order control.
    void togetherGroupSectionsAreReportedOnly()
    {
        addTeamClass(tmTogetherFirst, 2);
        // Controls 32 and 33 lie in a section between group marks at 31 and 34.
        addMembers(
            {{40.00, {{31, 2.00}, {32, 4.00}, {34, 8.00}}}, {40.30, {{31, 2.00}, {34, 8.00}}}});
        const int32_t course = addCourse(QStringLiteral("G"), {31, 32, 33, 34}, {1, 4});
        setLegCourses({course, course});

        QVERIFY(CheckTeamPunches(1, teamId));
        QCOMPARE(totalOf(1), 40.00);
        QCOMPARE(teamLogText(),
            QStringLiteral(
                "Class:H12       ;Team ID:     1;Name:Rychlíci              ;Missing: 33"));
    }

    // A team running together whose legs run different courses is checked against the course
    // of its last leg.
    void togetherTeamChecksTheLastLegsCourse_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("together, first") << int(tmTogetherFirst);
        QTest::newRow("together, last") << int(tmTogetherLast);
    }
    void togetherTeamChecksTheLastLegsCourse()
    {
        QFETCH(int, mode);
        addTeamClass(mode, 2);
        addMembers(
            {{50.00, {{31, 2.00}, {40, 5.00}, {32, 9.00}}}, {50.10, {{31, 2.01}, {32, 9.01}}}});
        const int32_t plain = addCourse(QStringLiteral("PLAIN"), {31, 32});
        const int32_t freeOrder = addCourse(QStringLiteral("FREE"), {31, 40, 41, 32}, {}, {2, 3});

        // The last leg runs the course with 40 and 41 in free order: nobody punched 41.
        setLegCourses({plain, freeOrder});
        // With no course loaded beforehand, finding FREE in WorkCourse afterwards proves that the
        // check loaded it itself.
        ResetWorkCourse();
        QVERIFY(!CheckTeamPunches(1, teamId));
        QCOMPARE(totalOf(1), 31950.0);
        QCOMPARE(WorkCourse.Name.trimmed(), QStringLiteral("FREE"));
        QCOMPARE(teamLogText(),
            QStringLiteral(
                "Class:H12       ;Team ID:     1;Name:Rychlíci              ;Missing: 41"));

        // The first leg's course alone would have let it pass.
        QFile::remove(TeamLogFileName());
        setLegCourses({freeOrder, plain});
        QVERIFY(CheckTeamPunches(1, teamId));
        // The first check left 31950 as total. The second has to replace it with a time worked out
        // from the run times again, so a failed team can be rechecked once its courses change.
        QCOMPARE(totalOf(2), mode == tmTogetherFirst ? 50.00 : 50.10);
        QCOMPARE(teamLogText(), QString());
    }

    void teamLogLineInCzech()
    {
        addTeamClass(tmEveryOneLast, 1);
        // FormatTeamLogLine gets only the missing codes as argument; the names and the team id
        // come from TeamBuf and ClassBuf, so both records are read first.
        QVERIFY(ReadRecordById(rkTeam, teamId));
        QVERIFY(ReadRecordById(rkClass, classId));
        LanguageIndex = 1;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        const QString line = FormatTeamLogLine(QStringLiteral(" 45 46"));
        // Reset before comparing, because a failing QCOMPARE leaves the function at once and would
        // skip it.
        ResetLangTable();
        QCOMPARE(line,
            QStringLiteral("Kategorie:H12       ;Hlídka ID:     1;Jméno:Rychlíci              "
                           ";Chybí: 45 46"));
    }

    // The loss of 5 points applies per started minute over the limit, and a full minute already
    // starts the next: 60.30 costs 5 (50 to 45), 61.00 costs 10 (50 to 40). Exactly 60.00 costs
    // nothing, and a limit of 0 turns the deduction off.
    void overtimePoints_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<double>("runTime");
        QTest::addColumn<double>("points");

        QTest::newRow("one started minute and a second") << 60 << 61.00 << 40.0;
        QTest::newRow("half a minute over") << 60 << 60.30 << 45.0;
        QTest::newRow("on the limit") << 60 << 60.00 << 50.0;
        QTest::newRow("under the limit") << 60 << 59.59 << 50.0;
        QTest::newRow("no limit") << 0 << 61.00 << 50.0;
    }
    void overtimePoints()
    {
        QFETCH(int, limit);
        QFETCH(double, runTime);
        QFETCH(double, points);
        TClassRecord cls;
        InitClassBuffer(cls);
        cls.TimeLimit[1] = uint16_t(limit);
        cls.Loss[1] = 5;
        // Passed in and changed in place: it goes in as the points before the deduction and comes
        // back as those left.
        double p = 50;
        DeductOvertimePoints(cls, runTime, p);
        QCOMPARE(p, points);
    }
};

// Runs the test slots without a GUI. The Q_OBJECT class is defined in a source file, so its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestTeamCheck)
#include "tst_teamcheck.moc"
