#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "reports/ClassLists.h"
#include "reports/ListBuilder.h"
#include "reports/ReportSink.h"
#include "reports/ReportTemplate.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTime>
#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/classlists/");

TPackedTime t(double minSec)
{
    return MinSecToPacked(minSec);
}

struct Entry
{
    const char *name;
    int club; // index into the clubs, -1 for no club
    int lic;
    double rankPoints;
    int ranking;
    // Per stage 1 and 2: the run time (0 for no time) and the start time.
    double time1;
    double time2;
    double start1;
    double start2;
    int place1;
    int place2;
    double total2;
    int totalPlace2;
    bool notCompeting;
};

// Two stages, stage 2 current. H21: a tie for the first place, a disqualification; four lines,
// so no ranking. D21: two times, a disqualification, and three runners not competing with times:
// a status among the first three lines of a ranking class.
const Entry Entries[] = {
    {"Adam Novák", 0, 1, 1200, 5, 44.00, 45.10, 1, 1, 2, 1, 89.10, 2, false},
    {"Bedřich Malý", 1, 2, 1100, 0, 43.30, 45.10, 2, 2, 1, 1, 88.40, 1, false},
    {"Cyril Dvořák", -1, 3, 900, 0, 46.00, 47.00, 3, 3, 3, 3, 93.00, 3, false},
    {"David Král", 0, 7, 800, 0, 50.00, double(rsDisqualified), 4, 4, 4, 32000,
        double(rsTotalDisqualified), 32000, false},
    {"Jana Veselá", 1, 2, 1500, 3, 40.00, 40.00, 10, 11, 1, 1, 80.00, 1, false},
    {"Klára Bílá", 0, 2, 1400, 0, 41.00, 42.30, 11, 12, 2, 2, 83.30, 2, false},
    {"Lenka Černá", 1, 4, 1300, 0, 42.00, double(rsDisqualified), 12, 13, 3, 32000,
        double(rsTotalDisqualified), 32000, false},
    {"Marie Zelená", 0, 5, 1200, 0, 0, 41.00, 13, 14, 32000, 32000, 0, 32000, true},
    {"Nora Modrá", 1, 6, 1100, 0, 0, 43.00, 14, 15, 32000, 32000, 0, 32000, true},
    {"Olga Šedá", 0, 1, 1000, 0, 0, 44.00, 15, 16, 32000, 32000, 0, 32000, true},
};

// A run of the result-column cases; a time of 0 is no run in the stage.
struct ListedRun
{
    double value = 0; // points of a score class, mistakes of the others
    double time = 0;
    int place = 0;
    double totalValue = 0;
    double totalTime = 0; // a status for an incomplete total
    int totalPlace = 0;
    bool notCompeting = false;
};

class RecordingWindow : public TReportWindowUi
{
public:
    TReportLines lines;
    QString caption;
    void ShowReport(const TReportLines &shown, const QString &c, const QString &, bool) override
    {
        lines = shown;
        caption = c;
    }
};

} // namespace

Q_DECLARE_METATYPE(ListedRun)

class TestClassLists : public QObject
{
    Q_OBJECT

    EventStore store;
    QTemporaryDir dir;
    int32_t h21 = 0;
    int32_t d21 = 0;

    QString reportsFolder() const { return dir.filePath(QStringLiteral("reports")); }
    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    void buildEvent(StoreMode mode)
    {
        QVERIFY(store.open(mode, 2));
        TrknConfig.Reports = reportsFolder();
        CurrentStage = 2;
        TEventSettings &s = EventSettingsBuf;
        s.EventName = QStringLiteral("Fixture Cup");
        s.NameLength = 20;
        s.ClubNameLength = 3;
        s.NatCodeLength = 4;
        s.RankingCoefficient = 0;
        s.AutoLength = 0;
        s.AutoClimb = 0;
        s.StageTimes[2][1] = {10, 0, 0, 0};
        s.StageTimes[1][1] = {10, 0, 0, 0};
        const int32_t course = EventStore::addCourse(2, QStringLiteral("A"), 1, {31, 32, 33}, 3);
        QVERIFY(ReadRecordById(rkCourse, course));
        CourseBuf.LastPosition = 3;
        CourseBuf.Code[4][1] = 21;
        CourseBuf.Length = 5.2;
        CourseBuf.Climb = 150;
        GotoRecord(rkCourse, course);
        WriteRecord(rkCourse);
        h21 = EventStore::addClass(QStringLiteral("H21"), {0, course});
        d21 = EventStore::addClass(QStringLiteral("D21"), {0, 0});
        for (int32_t id : {h21, d21}) {
            QVERIFY(GetRecordById(rkClass, id));
            ClassBuf.LastStart[2] = 40;
            ClassBuf.DrawMethod[2] = 8;
            WriteRecord(rkClass);
        }
        const int32_t clubs[] = {
            EventStore::addClub(QStringLiteral("LPU"), QStringLiteral("OK Lokomotiva Pardubice")),
            EventStore::addClub(QStringLiteral("SKV"), QStringLiteral("SK Vysočina"))};
        int n = 0;
        for (const Entry &e : Entries) {
            const int classId = n < 4 ? h21 : d21;
            const int32_t person = EventStore::addPerson(
                QString::fromUtf8(e.name), e.club < 0 ? VacantClubId : clubs[e.club]);
            QVERIFY(GetRecordById(rkPerson, person));
            PersonBuf.Lic = e.lic;
            PersonBuf.RankPoints = e.rankPoints;
            PersonBuf.Ranking = uint16_t(e.ranking);
            PersonBuf.NatCode = QStringLiteral("X%1").arg(8000 + n);
            WriteRecord(rkPerson);
            ++n;
            for (int stage = 1; stage <= 2; ++stage) {
                EventStore::addRun(stage, 0, 0, person, classId, [&](TRunRecord &run) {
                    const double time = stage == 1 ? e.time1 : e.time2;
                    run.Run = true;
                    run.ChipNo = 500000 + n;
                    run.StartNo = QString::number(100 + n);
                    run.StartTime = t(stage == 1 ? e.start1 : e.start2);
                    run.RunTime = time == 0 ? NoTime : t(time);
                    run.Place = stage == 1 ? e.place1 : e.place2;
                    run.TotalTime = stage == 1 ? (time == 0 ? NoTotalTime : t(time))
                                               : (e.total2 == 0 ? NoTotalTime : t(e.total2));
                    run.TotalPlace = stage == 1 ? e.place1 : e.totalPlace2;
                    run.NoOrder = e.notCompeting && stage == 2;
                });
            }
        }
    }

    QStringList writeList(int total, int kind, const QStringList &classes)
    {
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        if (!WriteClassLists(rmTextFile, total, kind, classes, false))
            return {QStringLiteral("<failed>")};
        return FromAnsi(ReadFileBytes(reportFile())).split(QStringLiteral("\r\n"));
    }

    static QStringList goldenLines(const QString &name)
    {
        return FromAnsi(ReadFileBytes(Golden + name)).split(QStringLiteral("\r\n"));
    }

private Q_SLOTS:
    void init()
    {
        ResetListOptions();
        ResetReportSink();
        ResetReportTemplate();
        SetListClock([] { return QTime(11, 30, 30); });
        QDir().mkpath(reportsFolder());
    }
    void cleanup()
    {
        SetListClock(nullptr);
        ResetReportSink();
        store.close();
    }

    // The text files of the four lists equal their goldens line by line, in both stores.
    void listsEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("golden");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "stage results") << 0 << 1 << "stage-results.txt";
            EventStore::modeRow(name, mode, "total results") << 1 << 1 << "total-results.txt";
            EventStore::modeRow(name, mode, "stage start list") << 0 << 0 << "stage-start.txt";
            EventStore::modeRow(name, mode, "total start list") << 1 << 0 << "total-start.txt";
        }
    }
    void listsEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, total);
        QFETCH(int, kind);
        QFETCH(QString, golden);
        buildEvent(mode);
        const QStringList lines
            = writeList(total, kind, {QStringLiteral("H21"), QStringLiteral("D21")});
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(reportFile()));
        const QStringList expected = goldenLines(golden);
        for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.at(i), expected.at(i));
        QCOMPARE(lines.size(), expected.size());
    }

    // Printing a class's results marks them printed in the stage; "changed" skips it then.
    void printedClassesAreNotChanged()
    {
        buildEvent(StoreMode::OwnFiles);
        for (int32_t id : {h21, d21}) {
            QVERIFY(GetRecordById(rkClass, id));
            ClassBuf.ResultsPrinted[2] = 0;
            WriteRecord(rkClass);
        }
        QCOMPARE(GetClassOrClubList(1, 0, 1), QStringList({"D21", "H21"}));
        writeList(0, 1, {QStringLiteral("H21")});
        QCOMPARE(GetClassOrClubList(1, 0, 1), QStringList({"D21"}));
    }

    // With prize places 3 and the range "Prizes" only three lines of each class are written;
    // the final-results flag puts "." after every place and drops the legend of ">".
    void prizesAndFinalResults()
    {
        buildEvent(StoreMode::OwnFiles);
        RecordingWindow window;
        SetReportWindowUi(&window);
        ListOptions.PeopleRange = 1;
        EventSettingsBuf.F3637 = 1;
        QVERIFY(WriteClassLists(rmScreen, 0, 1, {QStringLiteral("H21")}, false));
        QCOMPARE(window.lines.size(), 3 + 3);
        QVERIFY(window.lines.at(3).startsWith(QStringLiteral("  1.Adam")));
        QVERIFY(window.lines.at(4).startsWith(QStringLiteral("  1.Bed")));
        QVERIFY(window.lines.at(5).startsWith(QStringLiteral("  3.Cyril")));
        QVERIFY(!window.caption.contains(QLatin1Char('>')));
        SetReportWindowUi(nullptr);
    }

    // The classes of a group are ranked together under the group's number.
    void groupListsTheClassesTogether()
    {
        buildEvent(StoreMode::Tables);
        RecordingWindow window;
        SetReportWindowUi(&window);
        QVERIFY(WriteClassLists(rmScreen, 0, 1, GetClassOrClubList(1, 0, 5), true));
        SetReportWindowUi(nullptr);
        QVERIFY(window.lines.at(1).startsWith(QStringLiteral("<B>Preliminary group results: 1 ")));
        QStringList places;
        for (qsizetype i = 3; i < window.lines.size(); ++i)
            places.append(window.lines.at(i).left(3).trimmed());
        QCOMPARE(places, QStringList({"1", "2", "3", "3", "5", "", "", "nC", "nC", "nC"}));
        QVERIFY(window.lines.at(3).contains(QStringLiteral("Jana")));
    }

    // A result text that fills its column leaves no blank before itself: a score ("400  20.00"),
    // ten or more mistakes ("12mp 45.10"), a penalty time of 100 minutes or more, a run not
    // competing ("nC   43.00"), and a total of 1000 points or more overflows the column. Such a
    // column keeps a blank before its results and is as wide as its widest one, so the licence
    // letter, each place and each result read apart, the columns stay aligned, and a runner
    // without a stage keeps its blank columns as wide.
    void filledResultsStandApart_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("scoring");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<QList<ListedRun>>>("runners");
        QTest::addColumn<QStringList>("expected"); // per runner: the line from the licence on
        const QList<QList<ListedRun>> score {
            {{400, 20.00, 1, 400, 20.00, 1}, {400, 20.00, 1, 800, 40.00, 1},
                {400, 20.00, 1, 1200, 60.00, 1}},
            {{300, 10.00, 3, 300, 10.00, 3}, {300, 10.00, 2, 600, 20.00, 2},
                {300, 10.00, 2, 900, 30.00, 2}},
            {{350, 15.00, 2, 350, 15.00, 2}, {},
                {350, 15.00, 3, 350, double(rsTotalIncomplete), 32000}},
        };
        const QList<QList<ListedRun>> notCompeting {
            {{0, 40.00, 1, 0, 40.00, 1}, {0, 42.00, 1, 0, 82.00, 1}},
            {{0, 41.00, 2, 0, 41.00, 2}, {0, 43.00, 32000, 0, 84.00, 32000, true}},
            {{0, 44.00, 32000, 0, 44.00, 32000, true}, {0, 44.00, 2, 0, 88.00, 2}},
        };
        // Stage 1 never fills its column and keeps its layout beside the stage 2 columns.
        const QList<QList<ListedRun>> mistakes {
            {{3, 40.00, 1, 3, 40.00, 1}, {12, 45.10, 1, 15, 85.10, 1}},
            {{2, 50.00, 2, 2, 50.00, 2}, {1, 41.00, 2, 3, 91.00, 2}},
        };
        // 2 minutes a mistake.
        const QList<QList<ListedRun>> penalty {
            {{2, 101.30, 1, 2, 101.30, 1}},
            {{0, 99.00, 2, 0, 99.00, 2}},
        };
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "score, total list")
                << int(smScore) << 1 << score
                << QStringList {
                       "A 400 20.00/ 1 400 20.00/ 1 800 40.00/ 1 400 20.00/ 1 1200 60.00/ 1",
                       "A 300 10.00/ 3 300 10.00/ 2 600 20.00/ 2 300 10.00/ 2 900 30.00/ 2",
                       "A 350 15.00/ 2 350 15.00/ 3 /"};
            EventStore::modeRow(name, mode, "not competing, total list")
                << int(smRunTime) << 1 << notCompeting
                << QStringList {"A 40.00/ 1 42.00/ 1 82.00/ 1", "A 41.00/ 2 nC 43.00/ nC 84.00/",
                       "A nC 44.00/ 44.00/ 2 88.00/ 2"};
            EventStore::modeRow(name, mode, "ten mistakes, total list")
                << int(smMistakes) << 1 << mistakes
                << QStringList {"A 3mp 40.00/ 1 12mp 45.10/ 1 15mp 85.10/ 1",
                       "A 2mp 50.00/ 2 1mp 41.00/ 2 3mp 91.00/ 2"};
            EventStore::modeRow(name, mode, "score, stage list") << int(
                smScore) << 0 << score << QStringList {"A 400 20.00", "A 300 10.00", "A 350 15.00"};
            EventStore::modeRow(name, mode, "not competing, stage list")
                << int(smRunTime) << 0 << notCompeting
                << QStringList {"A 42.00 + 0.00", "A nC 43.00", "A 44.00 + 2.00"};
            EventStore::modeRow(name, mode, "ten mistakes, stage list")
                << int(smMistakes) << 0 << mistakes << QStringList {"A 12mp 45.10", "A 1mp 41.00"};
            EventStore::modeRow(name, mode, "penalty of 100 minutes, stage list")
                << int(smPenalty) << 0 << penalty << QStringList {"A 105.30 2mp", "A 99.00 0mp"};
        }
    }
    void filledResultsStandApart()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, scoring);
        QFETCH(int, total);
        QFETCH(QList<QList<ListedRun>>, runners);
        QFETCH(QStringList, expected);
        const int stages = int(runners.first().size());
        QVERIFY(store.open(mode, stages));
        TrknConfig.Reports = reportsFolder();
        CurrentStage = stages;
        const int32_t cls = EventStore::addClass(QStringLiteral("OPEN"));
        QVERIFY(GetRecordById(rkClass, cls));
        for (int stage = 1; stage <= stages; ++stage)
            ClassBuf.ScoringMode[stage] = uint8_t(scoring);
        ClassBuf.Penalty = 2;
        WriteRecord(rkClass);
        QStringList names;
        for (const QList<ListedRun> &stageRuns : std::as_const(runners)) {
            names << QStringLiteral("Runner %1").arg(QChar(char16_t(u'A' + names.size())));
            const int32_t person = EventStore::addPerson(names.last(), VacantClubId);
            QVERIFY(GetRecordById(rkPerson, person));
            PersonBuf.Lic = 2; // the letter "A" right before the first column
            WriteRecord(rkPerson);
            for (int stage = 1; stage <= stages; ++stage) {
                const ListedRun &s = stageRuns.at(stage - 1);
                if (s.time == 0) continue;
                EventStore::addRun(stage, 0, 0, person, cls, [&](TRunRecord &run) {
                    run.Run = true;
                    run.RunTime = t(s.time);
                    run.Points = float(s.value);
                    run.Mistakes = int16_t(s.value);
                    run.Place = s.place;
                    run.TotalTime = t(s.totalTime);
                    run.TotalPoints = float(s.totalValue);
                    run.TotalMistakes = int16_t(s.totalValue);
                    run.TotalPlace = s.totalPlace;
                    run.NoOrder = s.notCompeting;
                });
            }
        }

        const QStringList lines = writeList(total, 1, {QStringLiteral("OPEN")});
        QStringList rows;
        for (int i = 0; i < names.size(); ++i) {
            const QString name = names.at(i) + QLatin1Char(' ');
            QStringList found;
            for (const QString &line : lines)
                if (line.contains(name)) found << line;
            QVERIFY2(found.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
            rows << found.first();
            const QString from = rows.last().mid(rows.last().indexOf(name) + name.size());
            QVERIFY2(from.simplified() == expected.at(i), qPrintable(rows.last()));
        }
        // Aligned: every "/" and "." stands where the first runner's full line has one, and the
        // lines of a total list are as long.
        const auto marks = [](const QString &row) {
            QList<qsizetype> at;
            for (qsizetype i = 0; i < row.size(); ++i)
                if (row.at(i) == QLatin1Char('/') || row.at(i) == QLatin1Char('.')) at << i;
            return at;
        };
        const QList<qsizetype> full = marks(rows.first());
        for (const QString &row : std::as_const(rows)) {
            if (total == 1) QVERIFY2(row.size() == rows.first().size(), qPrintable(row));
            for (qsizetype at : marks(row))
                QVERIFY2(full.contains(at), qPrintable(row));
        }
    }

    // A sample template places the fields at their columns and cuts the line at its breaks.
    void templateFillsColumnsAndBreaks()
    {
        buildEvent(StoreMode::OwnFiles);
        WriteFileBytes(reportsFolder() + QStringLiteral("/Sample.QER"),
            "<trknreport width=\"40\"><header><text>Pl Name</text></header><body>"
            "<lineBreaks><lineBreak>20</lineBreak></lineBreaks><template>.....</template>"
            "<order col=\"1\"/><CompName col=\"6\"/><ClubShort col=\"26\"/>"
            "<RunResult col=\"30\"/></body></trknreport>");
        QVERIFY(GetRecordById(rkClass, h21));
        ClassBuf.ResultsReport = QStringLiteral("Sample");
        WriteRecord(rkClass);
        EventSettingsBuf.F3657[1] = 1;
        const QStringList lines = writeList(0, 1, {QStringLiteral("H21")});
        QCOMPARE(lines.at(3), QStringLiteral("<I>Pl Name"));
        QCOMPARE(lines.at(5), QStringLiteral("  1>.Adam Novák     "));
        QCOMPARE(lines.at(6), QStringLiteral("      LPU      45.10 "));
    }

    // On a new event the classes name the shipped templates: the result lists show the place
    // and the result of the stage and of the total, the start lists the start.
    void shippedTemplatesShowTheLists()
    {
        buildEvent(StoreMode::Tables);
        const QString savedProgramFolder = ProgramFolder;
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        EventSettingsBuf.F3657[1] = 1;
        const auto adam = [](const QStringList &lines) {
            for (const QString &line : lines)
                if (line.contains(QStringLiteral("Adam Novák"))) return line;
            return QString();
        };
        const QStringList stageLines = writeList(0, 1, {QStringLiteral("H21")});
        const QString stage = adam(stageLines);
        // D21 has lines enough for ranking points: they stand after the time behind, not on it.
        const QStringList rankingLines
            = writeList(0, 1, {QStringLiteral("D21")}).filter(QStringLiteral("Klára Bílá"));
        const QString total = adam(writeList(1, 1, {QStringLiteral("H21")}));
        const QString start = adam(writeList(0, 0, {QStringLiteral("H21")}));
        const QString totalStart = adam(writeList(1, 0, {QStringLiteral("H21")}));
        ProgramFolder = savedProgramFolder;
        QVERIFY2(stage.startsWith(QStringLiteral("  1")), qPrintable(stage));
        QVERIFY2(stage.contains(QStringLiteral(" 45.10")), qPrintable(stage));
        QVERIFY2(stage.contains(QStringLiteral("LPU")), qPrintable(stage));
        // The club's name and short name stay apart; the runners behind show their time behind.
        QVERIFY2(stage.contains(QStringLiteral(" LPU ")), qPrintable(stage));
        QVERIFY2(stage.contains(QStringLiteral(" OK Lokomotiva")), qPrintable(stage));
        const QStringList behind = stageLines.filter(QRegularExpression(QStringLiteral("^  3")));
        QCOMPARE(behind.size(), 1);
        QVERIFY2(behind[0].contains(QRegularExpression(QStringLiteral("  \\+ +1\\.50"))),
            qPrintable(behind[0]));
        QCOMPARE(rankingLines.size(), 1);
        QVERIFY2(rankingLines[0].contains(
                     QRegularExpression(QStringLiteral("  \\+ +2\\.30 +R: *\\d+p"))),
            qPrintable(rankingLines[0]));
        // Stage 1 44.00 place 2; stage 2 45.10 place 1, total 89.10 place 2.
        QVERIFY2(total.startsWith(QStringLiteral("  2")), qPrintable(total));
        QVERIFY2(total.contains(
                     QRegularExpression(QStringLiteral(" 44\\.00 +2 .* 45\\.10 +1 +89\\.10 +2"))),
            qPrintable(total));
        QVERIFY2(start.startsWith(QStringLiteral("  1")), qPrintable(start));
        QVERIFY2(start.contains(QStringLiteral("500001")), qPrintable(start));
        QVERIFY2(start.contains(QStringLiteral("  1.00")), qPrintable(start));
        QVERIFY2(totalStart.contains(QRegularExpression(QStringLiteral("  1\\.00 +1\\.00"))),
            qPrintable(totalStart));
    }

    // A field without a number for its column ends the list with a message naming both.
    void badColumnEndsTheList()
    {
        buildEvent(StoreMode::OwnFiles);
        WriteFileBytes(reportsFolder() + QStringLiteral("/Results.QER"),
            "<trknreport width=\"40\"><body><CompName col=\"five\"/></body></trknreport>");
        EventSettingsBuf.F3657[1] = 1;
        ScriptedDialogs dialogs;
        QCOMPARE(writeList(0, 1, {QStringLiteral("H21")}), QStringList({"<failed>"}));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("Results.QER")));
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("CompName")));
    }
};

QTEST_GUILESS_MAIN(TestClassLists)
#include "tst_classlists.moc"
