/*
 * Runs the administrative lists on a small event and compares their text with golden files or with
 * exact lines. The event's records pass through shared buffers: a record is loaded into its buffer
 * by id, changed there and written back, so the order of these steps matters. Lists sent to a text
 * file are read back by textList, while lists sent to the screen land in the recording window.
 * Questions, pickers and file dialogs are answered by scripted objects that a test creates before
 * it starts the list. Most of the state is global, so init and cleanup set it up and take it down
 * around each test.
 */
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "entries/EZavodni.h"
#include "platform/CodePage.h"
#include "reports/AdminLists.h"
#include "reports/ReportSink.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedListPicker.h"
#include "support/TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <functional>

namespace {

// Takes the place of the report window and keeps what the last call handed over. The count in
// shown tells a list that was never shown from one that was shown empty.
class RecordingReportWindow : public TReportWindowUi
{
public:
    TReportLines lines;
    QString caption;
    int width = 0;
    int shown = 0;
    void ShowReport(const TReportLines &l, const QString &c, const QString &, bool) override
    {
        lines = l;
        caption = c;
        // The width is not among the arguments, so it is read while the report is being shown.
        width = ReportLineWidth;
        ++shown;
    }
};

// Adds a person and then a run of stage 1 in class id 1, with 0 for team and leg. The national
// code is set by loading the new person into PersonBuf and writing it back, which keeps the name
// and club already stored.
int32_t addCompetitor(const QString &name, int club, const QString &natCode, int32_t card)
{
    const int32_t id = EventStore::addPerson(name, club);
    if (GetRecordById(rkPerson, id)) {
        PersonBuf.NatCode = natCode;
        WriteCurrentRecord(rkPerson);
    }
    EventStore::addRun(1, 0, 0, id, 1, [card](TRunRecord &run) { run.ChipNo = card; });
    return id;
}

const QString Fixtures = QStringLiteral(TRELKIN_FIXTURES "/reports/adminlists/");

TPackedTime t(double minSec)
{
    return MinSecToPacked(minSec);
}

// The lines equal the golden file's; a differing result is left beside the build for a look.
void compareGolden(const QStringList &lines, const QString &name)
{
    const QStringList golden
        = FromAnsi(ReadFileBytes(Fixtures + name)).split(QStringLiteral("\r\n"));
    // Saved before the comparison, because QCOMPARE leaves the function on a mismatch.
    if (lines != golden) {
        WriteFileBytes(QDir::temp().filePath(name + QStringLiteral(".actual")),
            ToAnsi(lines.join(QStringLiteral("\r\n"))));
    }
    // A mismatch returns from this helper only: the test is marked as failed, but its remaining
    // lines still run.
    QCOMPARE(lines, golden);
}

// A competitor with a run of stage 1 in the class.
int32_t addEntry(
    const QString &name, int club, int classId, const std::function<void(TRunRecord &)> &edit)
{
    const int32_t id = EventStore::addPerson(name, club);
    EventStore::addRun(1, 0, 0, id, classId, [&](TRunRecord &run) {
        // Set before the edit is called, so that the edit can turn it off again, as it does for
        // Emil in buildEvent.
        run.Run = true;
        edit(run);
    });
    return id;
}

} // namespace

// One object serves all the tests, so these members outlive each of them; init empties the window,
// and textList removes the old report file.
class TestAdminLists : public QObject
{
    Q_OBJECT

    EventStore event;
    RecordingReportWindow window;
    QTemporaryDir dir;

    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    // The list written to the report text file, as lines.
    QStringList textList(const std::function<void()> &write)
    {
        // The path is the same for every list, so a list that wrote nothing would otherwise be
        // judged by the previous one's text.
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        write();
        return FromAnsi(ReadFileBytes(reportFile())).split(QStringLiteral("\r\n"));
    }

    // Two clubs with their accounts, three classes (one a relay), runners with and without
    // cards, times and starts, a vacant place.
    void buildEvent(StoreMode mode)
    {
        // init has already opened an event with tables; this opens it anew in the mode under test.
        // A failed check here leaves buildEvent only, not the calling test.
        QVERIFY(event.open(mode));
        // All the runs below belong to stage 1, so the current stage has to match.
        CurrentStage = 1;
        TEventSettings &s = EventSettingsBuf;
        s.NameLength = 16;
        s.ClubNameLength = 5;
        // The named fees are numbered from 1, here and in each club's Fee counts.
        s.FeeCount = 2;
        s.FeeNames[1] = QStringLiteral("Accommodation");
        s.FeeNames[2] = QStringLiteral("Meal");
        s.FeeAmounts[1] = 150;
        s.FeeAmounts[2] = 80.5f;
        const int32_t abc
            = EventStore::addClub(QStringLiteral("ABC"), QStringLiteral("Alpha Běžci"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"), QStringLiteral("Xylo OK"));
        const struct
        {
            int32_t id;
            int count;
            double entry, card;
            int cards;
            double penalty, payment, paid;
            int fee1, fee2;
        } accounts[]
            = {{abc, 3, 300, 40, 1, 0, 651, 700, 1, 2}, {xyz, 2, 220, 0, 0, 50, 270, 200, 0, 1}};
        // Each club is loaded before its fields are set, so that the names stored by addClub
        // survive the write. Payment is stored as given in the table; nothing here works it out
        // from the other amounts.
        for (const auto &a : accounts) {
            QVERIFY(GetRecordById(rkClub, a.id));
            ClubBuf.Country = a.id == abc ? QStringLiteral("CZE") : QStringLiteral("SVK");
            ClubBuf.Count = a.count;
            ClubBuf.EntryFee = a.entry;
            ClubBuf.CardFee = a.card;
            ClubBuf.CardNo = int16_t(a.cards);
            ClubBuf.Penalty = a.penalty;
            ClubBuf.Payment = a.payment;
            ClubBuf.Paid = a.paid;
            ClubBuf.Fee[1] = a.fee1;
            ClubBuf.Fee[2] = a.fee2;
            WriteRecord(rkClub);
        }
        const int32_t single = EventStore::addCourse(1, QStringLiteral("A"), 1);
        const int32_t relay = EventStore::addCourse(1, QStringLiteral("R"), 2);
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {single});
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"), {single});
        const int32_t r = EventStore::addClass(QStringLiteral("R"), {relay});
        const QList<QPair<int32_t, int>> maps = {{h21, 4}, {d21, 1}, {r, 6}};
        for (const auto &[id, count] : maps) {
            QVERIFY(GetRecordById(rkClass, id));
            ClassBuf.MapCount[1] = uint16_t(count);
            // A number that fits none of the classes, so that classesOverviewEqualsGolden can tell
            // a count the overview stored from one it left alone.
            ClassBuf.EntryCount = 7;
            WriteRecord(rkClass);
        }
        // H21: cards 500001 (uses 0 and 1) and 500003 without a time, 500002 finished; a
        // vacant place. D21: one not starting.
        addEntry(QStringLiteral("Adam Novák"), abc, h21, [](TRunRecord &run) {
            run.ChipNo = 500001;
            run.StartTime = t(12.30);
            run.StartNo = QStringLiteral("101");
        });
        addEntry(QStringLiteral("Bára Malá"), xyz, h21, [](TRunRecord &run) {
            run.ChipNo = 500001;
            run.ChipUse = 1;
            run.StartTime = t(14.00);
        });
        addEntry(QStringLiteral("Cyril Dvořák"), abc, h21, [](TRunRecord &run) {
            run.ChipNo = 500002;
            run.StartTime = t(16.00);
            run.RunTime = t(45.10);
        });
        addEntry(QStringLiteral("Vakant"), VacantClubId, h21, [](TRunRecord &) {});
        addEntry(
            QStringLiteral("Dana Krátká"), abc, d21, [](TRunRecord &run) { run.ChipNo = 500003; });
        addEntry(QStringLiteral("Emil Dlouhý"), xyz, d21, [](TRunRecord &run) {
            run.ChipNo = 500004;
            run.Run = false;
        });
        // The team's two runs carry the team's id and the leg numbers 1 and 2. They get no card,
        // so they add nothing to the lists of cards.
        const int32_t team = EventStore::addTeam(1, r, 1);
        for (int leg = 1; leg <= 2; ++leg) {
            const int32_t member = EventStore::addPerson(QStringLiteral("Leg %1").arg(leg), abc);
            EventStore::addRun(1, team, leg, member, r, [](TRunRecord &run) { run.Run = true; });
        }
    }

private Q_SLOTS:
    void init()
    {
        // Messages and report texts are compared literally, so the language must be fixed first.
        LanguageIndex = 2;
        QVERIFY(event.open(StoreMode::Tables));
        SetReportWindowUi(&window);
        // The installed pointer stays valid: the assignment replaces the member's contents, not
        // its address.
        window = RecordingReportWindow();
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so the window and the report file do not
        // carry over to the next one.
        SetReportWindowUi(nullptr);
        ResetReportSink();
        event.close();
    }

    // Both answers Yes: the named fees' counts and amounts under each club and the totals.
    void clubFeesListEqualsGolden_data() { EventStore::modeRows(); }
    void clubFeesListEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        int recalculated = 0;
        // Takes the place of the real recalculation and only counts the calls, so the list shows
        // the amounts stored by buildEvent.
        EntryReports().RecalculateClubFees = [&] { ++recalculated; };
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes, mrYes};
        const QStringList lines = textList([] { WriteClubFeesList(rmTextFile); });
        // Put back before the first check: the hook refers to a local counter, and a failing check
        // would return with the hook still installed.
        EntryReports() = TEntryReports();
        QCOMPARE(recalculated, 1);
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Write fees?"));
        QCOMPARE(dialogs.boxes.at(1).message, QStringLiteral("Write counts for fees?"));
        compareGolden(lines, QStringLiteral("club-fees.txt"));
    }

    // The clubs are listed by short name whatever order they were entered in.
    void clubFeesListInShortNameOrder_data() { EventStore::modeRows(); }
    void clubFeesListInShortNameOrder()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        for (const char *name : {"ZDR", "LPU", "SKV", "BBA"})
            EventStore::addClub(QLatin1String(name));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo, mrNo};
        QStringList listed;
        // Matches a row that starts with spaces, a number and one space, and captures the word
        // after it: "  1 BBA" gives BBA. Headings and other lines without a leading number are
        // passed over.
        static const QRegularExpression row(QStringLiteral("^ +\\d+ (\\S+)"));
        for (const QString &line : textList([] { WriteClubFeesList(rmTextFile); })) {
            const QRegularExpressionMatch m = row.match(line);
            if (m.hasMatch()) listed << m.captured(1);
        }
        QCOMPARE(listed, QStringList({"BBA", "LPU", "SKV", "ZDR"}));
    }

    // Counts of the stage's starting runs per class with the vacant places and maps; a relay
    // class shows no count and keeps its stored number of teams.
    void classesOverviewEqualsGolden_data() { EventStore::modeRows(); }
    void classesOverviewEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        compareGolden(textList([] { WriteClassesOverview(rmTextFile); }),
            QStringLiteral("classes-overview.txt"));
        // Looks a class up by name and returns its stored count, or -1 if there is no such class,
        // so that a missing class fails the comparison. It leaves the last class read in ClassBuf.
        const auto entryCount = [](const QString &name) {
            for (int32_t id : EventStore::liveIds(rkClass)) {
                ReadRecordById(rkClass, id);
                if (ClassBuf.Name == name) return int(ClassBuf.EntryCount);
            }
            return -1;
        };
        // Writing the overview also stores the counts. H21 has Adam, Bára, Cyril and the vacant
        // place, which makes 4; D21 has only Dana, since Emil is not running; the relay keeps the
        // 7 from buildEvent.
        QCOMPARE(entryCount(QStringLiteral("H21")), 4);
        QCOMPARE(entryCount(QStringLiteral("D21")), 1);
        QCOMPARE(entryCount(QStringLiteral("R")), 7);
    }

    // The vacant name is only ever compared as a name: one that reads like SQL finds just the
    // persons of that name.
    void vacantNameIsText_data() { EventStore::modeRows(); }
    void vacantNameIsText()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        CurrentStage = 1;
        StartupOptions.Vacant = QStringLiteral("x' OR '1'='1");
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        // The club is 0 for all three, so only the name can mark this entry as vacant. "Vakant"
        // below is an ordinary name here, because the option names another.
        addEntry(QStringLiteral("x' OR '1'='1"), 0, h21, [](TRunRecord &) {});
        addEntry(QStringLiteral("Adam"), 0, h21, [](TRunRecord &) {});
        addEntry(QStringLiteral("Vakant"), 0, h21, [](TRunRecord &) {});
        const QStringList lines = textList([] { WriteClassesOverview(rmTextFile); });
        // Three entries, one of them vacant, leave 2; with no maps the difference is 0 - 2 = -2.
        // Had the quotes in the name been taken as SQL, all three would have counted as vacant.
        QCOMPARE(
            lines.value(1), QStringLiteral("  1 H21           3    1        2          0   -2"));
    }

    // Compared with a start station's backup in each of its formats: the runners whose card
    // and use the station read, and the station's cards that no run has.
    void notFinishedAgainstBackupEqualsGolden_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        // Each store mode meets each format, and all the rows must give the same golden list, so
        // the backups have to be read alike whatever their layout or line ends.
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "SI Manager") << 0 << "backup-simanager.txt";
            EventStore::modeRow(name, mode, "SI Config TXT") << 1 << "backup-config.txt";
            EventStore::modeRow(name, mode, "SI Config CSV") << 2 << "backup-config.csv";
            EventStore::modeRow(name, mode, "lines ending in CR alone")
                << 2 << "../../damaged/stationbackup-cr-only.csv";
        }
    }
    void notFinishedAgainstBackupEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, format);
        QFETCH(QString, file);
        buildEvent(mode);
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        ScriptedListPicker picker;
        picker.pick = format;
        ScriptedFileDialog files;
        files.answers = {Fixtures + file};
        const QStringList lines = textList([] { ListNotFinished(rmTextFile); });
        // value() gives an empty box if nothing was asked, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(dialogs.boxes.value(0).message, QStringLiteral("Compare to SI start station"));
        QCOMPARE(picker.caption, QStringLiteral("File type"));
        // Expected to be 2 for each format picked, so it is the entry offered at first and not the
        // answer.
        QCOMPARE(picker.selected, 2);
        compareGolden(lines, QStringLiteral("not-finished-backup.txt"));
    }

    // Without the comparison every running competitor with a card and no time is listed.
    void notFinishedWithoutBackupEqualsGolden()
    {
        buildEvent(StoreMode::Tables);
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo};
        compareGolden(
            textList([] { ListNotFinished(rmTextFile); }), QStringLiteral("not-finished.txt"));
    }

    // A card read twice gives its uses 0 and 1; zero cards and headings are skipped.
    void stationBackupCountsUses()
    {
        QStringList entries;
        QVERIFY(ReadStationBackup(
            Fixtures + QStringLiteral("backup-config.csv"), sbConfigCsv, entries));
        // An entry is the card number padded to ten places, followed by the digit of its use: card
        // 500001 read twice gives "    5000010" and "    5000011". Card 500009 belongs to no run
        // of buildEvent.
        QCOMPARE(entries,
            QStringList({QStringLiteral("    5000010"), QStringLiteral("    5000011"),
                QStringLiteral("    5000020"), QStringLiteral("    5000090")}));
        QVERIFY(
            !ReadStationBackup(dir.filePath(QStringLiteral("missing.csv")), sbConfigCsv, entries));
    }

    // Cancelling the file type or the file builds nothing.
    void notFinishedCancelled()
    {
        buildEvent(StoreMode::Tables);
        ScriptedDialogs dialogs;
        // A default serves here because the comparison question comes up in both calls.
        dialogs.defaultAnswer = mrYes;
        ScriptedListPicker picker;
        picker.pick = -1;
        ScriptedFileDialog files;
        // Sent to the screen and not to a file, so that the window's count shows whether anything
        // was built.
        ListNotFinished(rmScreen);
        QCOMPARE(window.shown, 0);
        picker.pick = 2;
        ListNotFinished(rmScreen);
        // One request after two calls: cancelling the file type ended the first call before a file
        // was asked for. The second got as far as the file dialog, which has no scripted answer
        // and so counts as cancelled.
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(window.shown, 0);
    }

    // The menu's duplicates list in its window equals its golden.
    void duplicatesListEqualsGolden_data() { EventStore::modeRows(); }
    void duplicatesListEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        // Persons 1 and 3 are Adam and Cyril by the order in which buildEvent adds them, both of
        // club ABC, so the same code makes them a pair.
        QVERIFY(GetRecordById(rkPerson, 1));
        PersonBuf.NatCode = QStringLiteral("ABC7001");
        WriteCurrentRecord(rkPerson);
        QVERIFY(GetRecordById(rkPerson, 3));
        PersonBuf.NatCode = QStringLiteral("ABC7001");
        WriteCurrentRecord(rkPerson);
        ListDuplicates(false);
        QCOMPARE(window.shown, 1);
        compareGolden(window.lines, QStringLiteral("duplicates.txt"));
    }

    // Codes pair within a club only; cards pair whatever their use; relay legs count for cards.
    void duplicatesPairNeighbours()
    {
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t adam
            = addCompetitor(QStringLiteral("Adam"), abc, QStringLiteral("ABC8001"), 500);
        const int32_t bara
            = addCompetitor(QStringLiteral("Bára"), abc, QStringLiteral("ABC8001"), 0);
        // Has the code of Adam and Bára but belongs to the other club, so he must not join their
        // line.
        addCompetitor(QStringLiteral("Cyril"), xyz, QStringLiteral("ABC8001"), 600);
        // Dana and Emil share an empty code and card 0, and neither may count as a duplicate.
        addCompetitor(QStringLiteral("Dana"), abc, QString(), 0);
        addCompetitor(QStringLiteral("Emil"), abc, QString(), 0);
        const int32_t filip
            = addCompetitor(QStringLiteral("Filip"), xyz, QStringLiteral("XYZ1"), 500);
        const QStringList lines = DuplicatesList();
        // Card 500 pairs Adam with Filip although their clubs differ. Both headings are expected
        // with their blank lines, and a line of codes ends in a comma and a space while a line of
        // cards does not.
        QCOMPARE(lines,
            QStringList({QStringLiteral("National codes duplicates:"), QString(),
                QStringLiteral("ABC ABC8001: ID %1 Adam, ID %2 Bára, ").arg(adam).arg(bara),
                QString(), QStringLiteral("E-cards duplicates:"), QString(),
                QStringLiteral("       500: ID %1 Adam, ID %2 Filip").arg(adam).arg(filip)}));
    }

    void askedListShowsOnlyDuplicates_data()
    {
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("shown");
        // With nothing found, the asked list stays silent: no question and no window. From the
        // menu the window opens even then, so the user sees an empty result.
        QTest::newRow("none, asked") << false << true << int(mrYes) << 0 << 0;
        QTest::newRow("none, from the menu") << false << false << int(mrYes) << 0 << 1;
        QTest::newRow("some, No") << true << true << int(mrNo) << 1 << 0;
        QTest::newRow("some, Yes") << true << true << int(mrYes) << 1 << 1;
    }
    void askedListShowsOnlyDuplicates()
    {
        QFETCH(bool, duplicates);
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(int, shown);
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        addCompetitor(QStringLiteral("Adam"), abc, QString(), 700);
        // 700 repeats Adam's card, while 701 leaves the event without duplicates.
        addCompetitor(QStringLiteral("Bára"), abc, QString(), duplicates ? 700 : 701);
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        // Fills the hooks, so that the list is called through EntryReports and not directly; they
        // are cleared again before any check can return.
        InstallEntryReports();
        EntryReports().ListDuplicates(ask);
        EntryReports() = TEntryReports();
        QCOMPARE(dialogs.boxes.size(), questions);
        if (questions > 0)
            QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Duplicates found, write?"));
        QCOMPARE(window.shown, shown);
        // The caption, width and lines are set only when the window was shown.
        if (shown == 0) return;
        QCOMPARE(window.caption, QStringLiteral("Duplicates"));
        QCOMPARE(window.width, 80);
        // Two headings and three blank lines make 5; the one pair of cards adds a sixth.
        QCOMPARE(window.lines.size(), duplicates ? 6 : 5);
    }
};

QTEST_MAIN(TestAdminLists)
#include "tst_adminlists.moc"
