/*
 * Runs the course, control and relay reports on one small event and compares their text with
 * golden files; further tests cover the report window, the leg ranges stored in the relay course
 * and the questions that stop a report. Before each test, init builds the event anew: courses
 * first, then the classes that refer to their ids, then the teams of the relay classes. Scripted
 * objects local to a test answer the dialogs and the class pick. Reports and tests share the
 * global settings and record buffers, so a test adjusts these before it calls the report and reads
 * records again afterwards.
 */
#include "common/Pickers.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/CourseEdit.h"
#include "data/TeamRecords.h"
#include "entries/VariantDraw.h"
#include "platform/CodePage.h"
#include "reports/CourseReports.h"
#include "reports/ReportSink.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <array>
#include <functional>
#include <memory>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/coursereports/");

// The class pick of the relay reports: answers with `picked`, or cancels.
class PickedClasses : public TSelectReportsUi
{
public:
    // Registers itself as the class pick for as long as it lives, so a test must create it before
    // the report runs and keep it in scope until the report returns. One instance at a time: the
    // destructor clears the registration whoever holds it.
    PickedClasses() { SetSelectReportsUi(this); }
    ~PickedClasses() override { SetSelectReportsUi(nullptr); }
    // A copy would clear the registration of the original when it is destroyed.
    PickedClasses(const PickedClasses &) = delete;
    PickedClasses &operator=(const PickedClasses &) = delete;

    bool ok = true;
    QStringList picked;
    QStringList captions;

    bool SelectReports(QStringList &list, int kind, const QString &caption) override
    {
        captions << caption;
        // Any kind but 1 is answered like a cancel, with the list left untouched, so a report that
        // asks for the wrong kind of pick gets no classes.
        if (!ok || kind != 1) return false;
        list = picked;
        return true;
    }
};

// The report window of the screen mode: keeps what it was asked to show.
class RecordingReportWindow : public TReportWindowUi
{
public:
    // Same lifetime rule as for PickedClasses: registered from construction to destruction, so it
    // must outlive the report call.
    RecordingReportWindow() { SetReportWindowUi(this); }
    ~RecordingReportWindow() override { SetReportWindowUi(nullptr); }
    RecordingReportWindow(const RecordingReportWindow &) = delete;
    RecordingReportWindow &operator=(const RecordingReportWindow &) = delete;

    TReportLines lines;
    QString caption;
    QString title;
    int width = 0;
    void ShowReport(const TReportLines &l, const QString &c, const QString &t, bool) override
    {
        lines = l;
        caption = c;
        title = t;
        // The width is a global and not an argument, so it is taken at the moment of the call,
        // before another report can change it.
        width = ReportLineWidth;
    }
};

using Report = std::function<void()>;

// Lets the data rows name a report by a plain string. An unknown name gives an empty function,
// which throws when it is called, so the names in the rows must match the keys exactly.
Report reportNamed(const QString &name)
{
    static const QHash<QString, Report> reports {
        {QStringLiteral("codes by classes"), [] { ReportCodeSequences(rmTextFile, false); }},
        {QStringLiteral("codes by courses"), [] { ReportCodeSequences(rmTextFile, true); }},
        {QStringLiteral("classes by courses"), [] { ReportClassesByCourses(rmTextFile); }},
        {QStringLiteral("leg usage"), [] { ReportLegUsage(rmTextFile); }},
        {QStringLiteral("first controls"), [] { ReportFirstControls(rmTextFile); }},
        {QStringLiteral("control load"), [] { ReportControlLoad(rmTextFile); }},
        {QStringLiteral("control usage"), [] { ReportControlUsage(rmTextFile); }},
        {QStringLiteral("relay codes"), [] { ReportRelayCodes(rmTextFile); }},
        {QStringLiteral("relay lengths"), [] { ReportRelayLengths(rmTextFile); }},
        {QStringLiteral("relay climb"), [] { ReportRelayClimb(rmTextFile); }},
    };
    return reports.value(name);
}

} // namespace

// Stage 1 of the course fixture's map, with a text on control 35. Courses: PLAIN (31 33 35),
// LONG12 (twelve controls, the leg 32-35 both ways), LONG13 (thirteen, starting at 32), EMPTY
// (no controls) and the three-leg RELAY. Classes in key order: D21 LONG12 8, D35 EMPTY 2,
// H21 PLAIN 12, H35 PLAIN 5, H45 LONG13 4, NOC without a course, R1 RELAY one team (variant 8,
// numbers from 201), R3 RELAY three teams (variants 1, 8, 18, numbers from 101).
class TestCourseReports : public QObject
{
    Q_OBJECT

    EventStore event;
    QTemporaryDir dir;
    // Set anew by buildEvent for each test; used by the tests that change the relay course or read
    // it back.
    int32_t relayCourse = 0;

    QString reportFile() const { return dir.filePath(QStringLiteral("report.txt")); }

    // The course is taken by value, so the recalculation before storing works on a copy and the
    // caller's record stays as it was.
    static int32_t storeCourse(TCourseRecord course)
    {
        RecalcCourse(course, true, true);
        return CourseFixture::store(course);
    }

    // Fills the global ClassBuf and appends it as a new record. The callback runs after the common
    // fields are set and before the record is appended, so it can override them and its changes
    // are stored. Gives -1 when appending fails, which is why callers test for an id above 0.
    static int32_t addClass(const QString &name, int32_t course, int count,
        const std::function<void(TClassRecord &)> &edit = {})
    {
        InitClassBuffer();
        ClassBuf.Name = name;
        // Index 1 is the stage; the record keeps the course id in 16 bits.
        ClassBuf.Course[1] = int16_t(course);
        ClassBuf.EntryCount = int16_t(count);
        if (edit) edit(ClassBuf);
        if (!AppendCurrentRecord(rkClass)) return -1;
        return GetBufferId(rkClass);
    }

    // Team-variant records for the teams of the class, each with its variant.
    static void addTeams(int32_t classId, const QList<int32_t> &variants)
    {
        std::unique_ptr<TKategorie> cls(TKategorie::CreateById(classId));
        QVERIFY(cls);
        // The team count has to be set first: the loop below only changes team-variant records
        // that it finds and creates none.
        SetClassTeamCount(*cls, int(variants.size()));
        for (int32_t id = 1; id <= LastRecordNo(rkTeamVariant); ++id) {
            // Records of other relay classes lie in the same table and must keep their variants,
            // so those are passed over along with ids that cannot be read.
            if (!GetRecordById(rkTeamVariant, id) || TeamVariantBuf.ClassId != classId) continue;
            // Team numbers count from 1 and the list from 0: with {1, 8, 18}, team 3 takes index 2
            // and gets variant 18. A team beyond the end of the list would get 0.
            TeamVariantBuf.VariantNo = variants.value(TeamVariantBuf.TeamNo - 1);
            WriteRecord(rkTeamVariant);
        }
    }

    void buildEvent()
    {
        // A failed check here only leaves buildEvent, but as it is called from init, Qt Test then
        // skips the test function itself.
        QVERIFY(event.open(StoreMode::OwnFiles));
        CourseFixture::addMap();
        EventSettingsBuf.EventName = QStringLiteral("Course reports");
        // Brings control 35 of stage 1 into ControlBuf, so the text and the write below go to that
        // record.
        QVERIFY(SeekControl(1, 35));
        ControlBuf.Text = QStringLiteral("Knoll");
        WriteRecord(rkControl);

        using CourseFixture::singleCourse;
        const int32_t plain = storeCourse(CourseFixture::plain());
        // Twelve controls fill one slot exactly. The leg between 32 and 35 is run forwards as the
        // second and third control and backwards as the fifth and sixth.
        const int32_t long12 = storeCourse(singleCourse(
            QStringLiteral("LONG12"), {31, 32, 35, 36, 35, 32, 31, 33, 35, 37, 35, 38}));
        // One control more than a slot of twelve holds, so the break between slots is tested from
        // both sides.
        const int32_t long13 = storeCourse(singleCourse(
            QStringLiteral("LONG13"), {32, 35, 31, 33, 35, 37, 35, 38, 35, 36, 35, 32, 31}));
        const int32_t empty = storeCourse(singleCourse(QStringLiteral("EMPTY"), {}));
        relayCourse = storeCourse(CourseFixture::relay());
        // The ids go straight into the classes below, where 0 would mean a class without a course.
        QVERIFY(plain > 0 && long12 > 0 && long13 > 0 && empty > 0 && relayCourse > 0);

        QVERIFY(addClass(QStringLiteral("D21"), long12, 8) > 0);
        QVERIFY(addClass(QStringLiteral("D35"), empty, 2) > 0);
        // Twelve runners at interval 1 from 0 would end at 11; the stored last start of 11.6 adds
        // a fraction that the report has to round.
        QVERIFY(addClass(QStringLiteral("H21"), plain, 12, [](TClassRecord &c) {
            c.FirstStart[1] = 0;
            c.StartInterval[1] = 1;
            c.LastStart[1] = 11.6;
        }) > 0);
        // Five runners at interval 2 from 30.5: 30.5 + 4 x 2 = 38.5.
        QVERIFY(addClass(QStringLiteral("H35"), plain, 5, [](TClassRecord &c) {
            c.FirstStart[1] = 30.5;
            c.StartInterval[1] = 2;
            c.LastStart[1] = 38.5;
        }) > 0);
        QVERIFY(addClass(QStringLiteral("H45"), long13, 4) > 0);
        QVERIFY(addClass(QStringLiteral("NOC"), 0, 0) > 0);
        // The entry count stays 0 here, since addTeams sets the teams once the class has an id.
        // Starting at 201 keeps these numbers clear of those of R3, which start at 101.
        const int32_t r1 = addClass(
            QStringLiteral("R1"), relayCourse, 0, [](TClassRecord &c) { c.FirstStartNo[1] = 201; });
        const int32_t r3 = addClass(
            QStringLiteral("R3"), relayCourse, 0, [](TClassRecord &c) { c.FirstStartNo[1] = 101; });
        addTeams(r1, {8});
        addTeams(r3, {1, 8, 18});
    }

    // Runs the report and gives its lines. The old file is removed first, so a report that stops
    // early cannot pass off the previous text as its own.
    QStringList written(const Report &report)
    {
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        report();
        // No file gives no lines at all, while an empty file would give one empty line from the
        // split; the tests of stopped reports rely on that difference.
        if (!QFile::exists(reportFile())) return {};
        return FromAnsi(ReadFileBytes(reportFile())).split(QStringLiteral("\r\n"));
    }

private Q_SLOTS:
    void init()
    {
        ResetReportSink();
        buildEvent();
    }
    void cleanup()
    {
        ResetReportSink();
        event.close();
    }

    // Every report of the fixture stage written to the text file equals its golden: codes in
    // slots of twelve (a course of exactly twelve on one line, EMPTY only in a relay stage),
    // legs run backwards, first controls with rounded starts, the relay legs of each team; the
    // relay reports skip the classes that are not relays, after a warning.
    void reportsEqualGoldens_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("relayFlag");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("golden");

        // Deliberately not in key order, with two classes that are no relays among them.
        const QStringList relays {"H21", "NOC", "R3", "R1"};
        // One warning for each class passed over, in the order of the pick: H21 before NOC.
        const QStringList notRelays {"H21 is not a relay course", "NOC has not a course"};
        QTest::newRow("codes by classes")
            << "codes by classes" << 0 << QStringList() << QStringList() << QStringList()
            << "codes-by-classes.txt";
        QTest::newRow("codes by courses")
            << "codes by courses" << 0 << QStringList() << QStringList() << QStringList()
            << "codes-by-courses.txt";
        QTest::newRow("codes by courses, relay stage")
            << "codes by courses" << 1 << QStringList() << QStringList() << QStringList()
            << "codes-by-courses-relay.txt";
        QTest::newRow("classes by courses")
            << "classes by courses" << 1 << QStringList() << QStringList() << QStringList()
            << "classes-by-courses.txt";
        // The two answers are the start and the end of the leg, in the order they are asked for.
        QTest::newRow("leg usage") << "leg usage" << 0 << QStringList {"32", "35"} << QStringList()
                                   << QStringList() << "leg-usage.txt";
        QTest::newRow("first controls") << "first controls" << 0 << QStringList() << QStringList()
                                        << QStringList() << "first-controls.txt";
        QTest::newRow("control load") << "control load" << 0 << QStringList() << QStringList()
                                      << QStringList() << "control-load.txt";
        QTest::newRow("control usage") << "control usage" << 0 << QStringList {"35"}
                                       << QStringList() << QStringList() << "control-usage.txt";
        // Answering 0 asks for all legs; the next row picks a single one.
        QTest::newRow("relay codes, all legs")
            << "relay codes" << 1 << QStringList {"0"} << relays << notRelays << "relay-codes.txt";
        QTest::newRow("relay codes, leg 2")
            << "relay codes" << 1 << QStringList {"2"} << QStringList {"R3"} << QStringList()
            << "relay-codes-leg2.txt";
        QTest::newRow("relay lengths")
            << "relay lengths" << 1 << QStringList() << relays << notRelays << "relay-lengths.txt";
        QTest::newRow("relay climb")
            << "relay climb" << 1 << QStringList() << relays << notRelays << "relay-climb.txt";
    }
    void reportsEqualGoldens()
    {
        QFETCH(QString, report);
        QFETCH(int, relayFlag);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, warnings);
        QFETCH(QString, golden);
        // Set after init has built the event, so the same courses and classes serve as a relay
        // stage or as an ordinary one.
        EventSettingsBuf.TeamStage[1] = uint8_t(relayFlag);
        ScriptedDialogs dialogs;
        dialogs.inputs = inputs;
        PickedClasses pick;
        pick.picked = picked;

        const QStringList lines = written(reportNamed(report));
        // In this mode the golden is replaced before it is read, so the comparison below meets its
        // own output.
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(reportFile()));
        const QStringList expected
            = FromAnsi(ReadFileBytes(Golden + golden)).split(QStringLiteral("\r\n"));
        // Going through the common part first makes a failure name the first line that differs,
        // not only the two sizes.
        for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.at(i), expected.at(i));
        QCOMPARE(lines.size(), expected.size());
        QStringList shown;
        for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
            shown << box.message;
        // The whole list is compared, so a box that nobody expected fails the test just as a
        // missing one does.
        QCOMPARE(shown, warnings);
    }

    // On screen a report window shows the lines under the report's caption, with the event's
    // header on its pages.
    void screenModeShowsTheWindow_data()
    {
        // An index into the array of reports in the test below, so rows and array must keep the
        // same order.
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::newRow("codes by courses") << 0 << "List of codes by courses" << 80;
        QTest::newRow("control usage") << 1 << "Control load" << 80;
        QTest::newRow("relay codes") << 2 << "List of codes for all teams" << 130;
    }
    void screenModeShowsTheWindow()
    {
        QFETCH(int, report);
        QFETCH(QString, caption);
        QFETCH(int, width);
        RecordingReportWindow window;
        ScriptedDialogs dialogs;
        // The relay report is told to take all legs and the others get control 35; the list of
        // codes by courses asks nothing and leaves its answer unused.
        dialogs.inputs = QStringList {report == 2 ? "0" : "35"};
        PickedClasses pick;
        pick.picked = QStringList {"R1"};
        const std::array<Report, 3> reports {[] { ReportCodeSequences(rmScreen, true); },
            [] { ReportControlUsage(rmScreen); }, [] { ReportRelayCodes(rmScreen); }};
        reports.at(size_t(report))();
        QCOMPARE(window.caption, caption);
        QCOMPARE(window.width, width);
        QCOMPARE(window.title, ReportHeaderText());
        QVERIFY(window.lines.size() > 3);
    }

    // The relay reports keep the range of the legs in the class's course: a class of one team
    // stores its own shortest and longest leg (variant 8: 9.3, 14.8 and 10.3 km; 30, 60 and
    // 40 m).
    void relayRangeIsStoredInTheCourse()
    {
        // The stored ranges are zeroed first, so the values found at the end can only come from
        // the reports.
        QVERIFY(GetRecordById(rkCourse, relayCourse));
        CourseBuf.MinLength = CourseBuf.MaxLength = 0;
        CourseBuf.MinClimb = CourseBuf.MaxClimb = 0;
        WriteRecord(rkCourse);
        PickedClasses pick;
        pick.picked = QStringList {"R1"};
        QVERIFY(!written([] { ReportRelayLengths(rmTextFile); }).isEmpty());
        // Runs second on the same course, and must leave the lengths stored by the report before
        // it in place.
        QVERIFY(!written([] { ReportRelayClimb(rmTextFile); }).isEmpty());
        // Reads the record again, as CourseBuf need not hold what was stored last.
        QVERIFY(ReadRecordById(rkCourse, relayCourse));
        // Compared as whole metres, because 9.3 km has no exact binary value. Of 9.3, 14.8 and
        // 10.3 the ends are 9300 and 14800; of 30, 60 and 40 they are 30 and 60.
        QCOMPARE(qRound(CourseBuf.MinLength * 1000), 9300);
        QCOMPARE(qRound(CourseBuf.MaxLength * 1000), 14800);
        QCOMPARE(int(CourseBuf.MinClimb), 30);
        QCOMPARE(int(CourseBuf.MaxClimb), 60);
    }

    // Legs without climb give no percentage: it would divide by 0.
    void noPercentageWithoutShortestClimb()
    {
        EventSettingsBuf.AutoClimb = 0;
        QVERIFY(GetRecordById(rkCourse, relayCourse));
        // Cleared together with AutoClimb, so the legs come out at 0 m and the lowest climb, the
        // divisor of the percentage, is 0.
        CourseBuf.Climb = 0;
        WriteRecord(rkCourse);
        PickedClasses pick;
        pick.picked = QStringList {"R1"};
        const QStringList lines = written([] { ReportRelayClimb(rmTextFile); });
        // The expression has to match the whole line, hence the leading spaces and the open end in
        // the pattern.
        const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral(" +Difference:.*")));
        QVERIFY(at > 0);
        // Equality with the whole line proves that no percentage follows the metres.
        QCOMPARE(lines.at(at).simplified(), QStringLiteral("Difference: 0 m"));
        QCOMPARE(lines.at(at - 2).simplified(), QStringLiteral("The lowest climbing: 0 m"));
    }

    // A cancelled question or pick, or a control the stage lacks, writes no report at all.
    void stoppedBeforeTheReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("pickOk");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("warnings");

        // A single null answer stands for a cancelled question.
        const QStringList cancel {QString()};
        QTest::newRow("leg start cancelled")
            << "leg usage" << cancel << true << QStringList() << QStringList();
        // The first question is answered and the second cancelled, so stopping is tested at each
        // step.
        QTest::newRow("leg end cancelled") << "leg usage" << QStringList {"32", QString()} << true
                                           << QStringList() << QStringList();
        // An end of 0 stops the report like a cancel, without a warning.
        QTest::newRow("leg end 0")
            << "leg usage" << QStringList {"32", "0"} << true << QStringList() << QStringList();
        QTest::newRow("control cancelled")
            << "control usage" << cancel << true << QStringList() << QStringList();
        // Here the user gave an answer, so the stop has to be explained by a message, unlike the
        // silent cancels.
        QTest::newRow("control not in the stage")
            << "control usage" << QStringList {"99"} << true << QStringList()
            << QStringList {"Control 99 not found"};
        QTest::newRow("relay pick cancelled")
            << "relay lengths" << QStringList() << false << QStringList() << QStringList();
        // The pick is confirmed but empty, which must end as quietly as a cancelled one.
        QTest::newRow("relay nothing picked")
            << "relay climb" << QStringList() << true << QStringList() << QStringList();
        // The classes are picked, and only the question for the leg after that is cancelled.
        QTest::newRow("relay leg cancelled")
            << "relay codes" << cancel << true << QStringList {"R3"} << QStringList();
    }
    void stoppedBeforeTheReport()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, inputs);
        QFETCH(bool, pickOk);
        QFETCH(QStringList, picked);
        QFETCH(QStringList, warnings);
        ScriptedDialogs dialogs;
        dialogs.inputs = inputs;
        PickedClasses pick;
        pick.ok = pickOk;
        pick.picked = picked;
        QCOMPARE(written(reportNamed(report)), QStringList());
        QStringList shown;
        for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
            shown << box.message;
        QCOMPARE(shown, warnings);
    }
};

// No GUI application is created; the windows and questions are replaced by the scripted objects
// above.
QTEST_GUILESS_MAIN(TestCourseReports)
#include "tst_coursereports.moc"
