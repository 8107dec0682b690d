/*
 * Drives the window that edits an event's competitors and relay teams through its real widgets,
 * then checks both the grid and the records behind it. A test typically opens a table-backed event
 * with openEvent or openRelayEvent, opens the window, queues answers for the scripted dialogs,
 * clicks or types, and reads the records back. Records pass through global buffers such as RunBuf,
 * PersonBuf and ClassBuf: a lookup fills the buffer and replaces what it held, so a check must
 * directly follow its lookup, and a changed buffer must be written before the next one. The event
 * has to be open and its settings made before the window is created. init and cleanup run around
 * each test row and put back globals that outlive the window.
 */
#include "archive/Archive.h"
#include "archive/ArchiveDefinition.h"
#include "archive/ArchiveU.h"
#include "archive/ui/ArchiveDefinitionControl.h"
#include "archive/ui/ArchiveViewer.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/MySpin.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "data/Times.h"
#include "entries/EZavodni.h"
#include "entries/TeamRows.h"
#include "entries/ui/EZavodni.h"
#include "entries/ui/OptEvAdmin.h"
#include "entries/ui/SelectClassAssign.h"
#include "entries/ui/ZavGrid.h"
#include "finish/CardStation.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/SimulatorStation.h"

#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <memory>

namespace {

// A class of the fixture with its start settings in every stage.
int32_t addClass(
    const QString &name, double firstStart, double lastStart, double interval, int course = 0)
{
    // ClassBuf is global and may still hold a class read earlier. Without this, fields not set
    // below would carry over into the new record.
    InitClassBuffer();
    ClassBuf.Name = name;
    // Stage arrays count from 1. Filling them up to MaxStages makes the class usable whatever
    // number of stages the test's event has.
    for (int stage = 1; stage <= MaxStages; ++stage) {
        ClassBuf.FirstStart[stage] = firstStart;
        ClassBuf.LastStart[stage] = lastStart;
        ClassBuf.StartInterval[stage] = interval;
        ClassBuf.Course[stage] = int16_t(course);
    }
    // A failed append gives -1 instead of an id. On success the id is taken from the buffer, so it
    // has to be fetched before another class is loaded.
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// Gives -1 when the competitor has no run in the stage. As a side effect a found run stays in
// RunBuf, replacing the one a caller may have been working with.
TMinSec startOf(int stage, int competitorId)
{
    return FindRun(stage, 0, 0, competitorId) ? PackedToMinSec(RunBuf.StartTime) : -1;
}

// The start times of the competitors in the current stage.
QList<TMinSec> startsOf(const QList<int32_t> &competitors)
{
    // Keeps the order of the ids passed in, not the start order, so entry i belongs to competitor
    // i. Comparisons with lists such as {12, 10, 14} depend on that.
    QList<TMinSec> starts;
    for (const int32_t id : competitors)
        starts << startOf(CurrentStage, id);
    return starts;
}

// The runs of one team as text, picked from the event's run list and left in its order. A run
// reads stage/team/leg/competitor:class, so "1/1/4/4:1" is leg 4 of team 1 in stage 1, run by
// competitor 4 in class 1.
QStringList teamRuns(int32_t teamId)
{
    QStringList runs;
    for (const QString &run : EventStore::runList()) {
        // Section 1 is the second field, the team id; section 0 is the stage.
        if (run.section(QLatin1Char('/'), 1, 1).toInt() == teamId) runs << run;
    }
    return runs;
}

} // namespace

// Qt Test uses one object for all the tests, so the members below keep their values from one test
// to the next until a fixture method sets them again.
class TestCompetitorsWindow : public QObject
{
    Q_OBJECT

    EventStore event;
    // Record ids in the event that is open now. openEvent sets all three; openRelayEvent sets abc
    // alone, so d21 and h21 mean nothing in a relay test.
    int32_t d21 = 0;
    int32_t h21 = 0;
    int32_t abc = 0;
    // The competitors of H21 in the order they were added, which is also their first start order:
    // Adam Petr at 10, Bílá Eva at 12, Černý Jan at 14.
    QList<int32_t> ids;

    // Two classes and a club with competitors of H21 (start times by the interval of 2).
    bool openEvent(int stages = 1, double interval = 2)
    {
        if (!event.open(StoreMode::Tables, stages)) return false;
        EventSettingsBuf.VisibleColumns = 2147483647;
        EventSettingsBuf.DefaultEntryType = 2;
        // A new event's stages hold relays until told otherwise.
        for (int stage = 1; stage <= MaxStages; ++stage)
            EventSettingsBuf.TeamStage[stage] = 0;
        // D21 is added before H21 and gets no competitors. Tests rely on both: it is the class a
        // class page shows first, and it serves as the empty class.
        d21 = addClass(QStringLiteral("D21"), 10, 20, interval);
        h21 = addClass(QStringLiteral("H21"), 10, 30, interval);
        abc = EventStore::addClub(QStringLiteral("ABC"));
        // The ids of the previous test's event would otherwise stay in front of the new ones.
        ids.clear();
        for (const char *name : {"Adam Petr", "Bílá Eva", "Černý Jan"})
            ids << AppendCompetitor(0, 0, abc, h21, 2, QString::fromUtf8(name));
        // No run is created here: the loop expects AppendCompetitor to have made one in each
        // stage, and the fixture fails if one can't be found.
        for (int stage = 1; stage <= stages; ++stage) {
            for (int i = 0; i < ids.size(); ++i) {
                if (!FindRun(stage, 0, 0, ids.at(i))) return false;
                // The starts are 10, 12 and 14 in each stage whatever interval was passed; the
                // interval goes into the class settings alone. With an interval of 1.30 the runs
                // still stand 2 minutes apart.
                RunBuf.StartTime = MinSecToPacked(10 + 2 * i);
                // Written inside the loop because the next FindRun reuses RunBuf and the new start
                // would be lost.
                WriteCurrentRecord(rkRun);
            }
        }
        return true;
    }

    // A relay stage with classes of 4 and 3 legs and one team of 4 legs of the club.
    int32_t openRelayEvent()
    {
        // The result is a team id, so failure is reported as -1 and callers test for a value above
        // 0.
        if (!event.open(StoreMode::Tables, 1)) return -1;
        EventSettingsBuf.VisibleColumns = 2147483647;
        EventSettingsBuf.TeamStage[1] = 1;
        // The number of legs belongs to the course, and a class gets its legs by pointing to one.
        // That is why the courses are made before the classes.
        const int32_t four = EventStore::addCourse(1, QStringLiteral("C4"), 4);
        const int32_t three = EventStore::addCourse(1, QStringLiteral("C3"), 3);
        addClass(QStringLiteral("R4"), 0, 0, 0, four);
        addClass(QStringLiteral("R3"), 0, 0, 0, three);
        abc = EventStore::addClub(QStringLiteral("ABC"));
        LastClubId = abc;
        // Class 1 is R4, the first class added to a fresh event, and R3 is class 2. The team below
        // is created in class 1 as well, and the tests use these ids directly.
        LastClassId = 1;
        return CreateRelayTeam(abc, 1, QStringLiteral("ABC 1"), nullptr, 20, 15, false);
    }

    // The caller owns the window. Held in a local of the test, it is destroyed when the test
    // returns, which is before cleanup closes the event it works on.
    std::unique_ptr<TfEditZavodnik> openWindow()
    {
        auto window = std::make_unique<TfEditZavodnik>();
        window->show();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        // Language 2 is English, and the expected messages are compared in English. The language
        // test changes this index, so it is set again before each test row.
        LanguageIndex = 2;
        LastClubId = 0;
        LastClassId = 0;
    }
    // Qt Test runs this after a failed test too, so an early return from a QVERIFY does not leave
    // the event open or a hook installed for the next test.
    void cleanup()
    {
        event.close();
        // The archive, report and save hooks set by tests are lambdas that capture locals by
        // reference. They have to be dropped here, since those locals are gone once the test has
        // returned.
        ResetEntryArchive();
        EntryReports() = TEntryReports();
        SetSaveEventCommand(nullptr);
        TrknConfig.PersonArchiveFormat.clear();
        TrknConfig.TeamArchiveFormat.clear();
    }

    // The drawing page with H21 shown: its three competitors in start order.
    std::unique_ptr<TfEditZavodnik> openDrawingPage()
    {
        // This helper stands among the slots but is not run as a test: Qt Test takes only private
        // slots that return void and have no parameters.
        auto w = openWindow();
        w->PageControl1->setCurrentIndex(PageDrawing);
        w->cbClass->setCurrentText(QStringLiteral("H21"));
        // The handler is called directly after the combo has been set by program, so the reload
        // does not depend on which of the combo's signals the window listens to.
        w->cbClassChange();
        return w;
    }

    // Qt Test calls the _data method first and then runs the test of the same name once for each
    // row, with init and cleanup around each run.
    void anEventWithoutClassesAsksBeforeOpening_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("No keeps it closed") << int(mrNo) << false;
        QTest::newRow("Yes opens it") << int(mrYes) << true;
    }
    void anEventWithoutClassesAsksBeforeOpening()
    {
        QFETCH(int, answer);
        QFETCH(bool, opens);
        // Opens the bare event instead of calling openEvent, which would add classes and so keep
        // the question away.
        QVERIFY(event.open(StoreMode::Tables));
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        // WithModal runs the first function, hands the modal window of the given type to the
        // second, and tells whether such a window appeared. After No there is no window, so the
        // closing function isn't reached and the result is false.
        const bool opened = WithModal<TfEditZavodnik>(
            [] { ShowCompetitorsWindow(nullptr); }, [](TfEditZavodnik &w) { w.close(); });
        QCOMPARE(opened, opens);
        // Guards the at(0) below, which must not be used on an empty list.
        QVERIFY(!dialogs.boxes.isEmpty());
        QCOMPARE(
            dialogs.boxes.at(0).message, QStringLiteral("No class has been defined.Continue?"));
        QCOMPARE(dialogs.boxes.at(0).type, mtWarning);
    }

    void pagesSetFilterAndSort_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<int>("rows");
        // Both class pages expect 0 rows although the event has three competitors, because they
        // start with the empty D21. Going back to the entries lifts the class filter, and all 3
        // are listed again.
        QTest::newRow("drawing") << int(PageDrawing) << int(FilterClass) << 1 << 0;
        QTest::newRow("registration") << int(PageRegistration) << int(FilterClass) << 1 << 0;
        QTest::newRow("back to entries") << int(PageEntries) << int(FilterAll) << 0 << 3;
    }
    void pagesSetFilterAndSort()
    {
        QFETCH(int, page);
        QFETCH(int, filter);
        QFETCH(int, sort);
        QFETCH(int, rows);
        QVERIFY(openEvent());
        auto w = openWindow();
        // D21 is the first class of the stage and has nobody.
        w->PageControl1->setCurrentIndex(page == PageEntries ? PageDrawing : PageEntries);
        // QTabWidget reports a page change only when the index really changes. The step above
        // therefore goes to a different page first: for the entries row the way is Drawing, then
        // Entries.
        w->PageControl1->setCurrentIndex(page);
        QCOMPARE(w->PageState(), page);
        QCOMPARE(w->FilterKind(), filter);
        QCOMPARE(w->SortOrder(), sort);
        QCOMPARE(w->cbFilter->isEnabled(), page == PageEntries);
        // The class combo has to appear exactly when the list is filtered by class. isVisibleTo
        // asks whether it would show within the window, so the result does not depend on the
        // window being on screen.
        QCOMPARE(w->cbClass->isVisibleTo(w.get()), filter == FilterClass);
        if (filter == FilterClass) QCOMPARE(w->ClassComboText(), QStringLiteral("D21"));
        QCOMPARE(w->Single->Rows.Count(), rows);
        // The grid's columns follow the page.
        QCOMPARE(w->Single->Rows.Mode(), page);
    }

    void clubFilterListsTheClubAndStopsAddAndDelete()
    {
        QVERIFY(openEvent());
        const int32_t other = EventStore::addClub(QStringLiteral("XYZ"));
        // A fourth competitor from another club, without whom the club filter would have nothing
        // to leave out: 4 rows unfiltered, 3 for ABC.
        AppendCompetitor(0, 0, other, d21, 2, QStringLiteral("Dvořák Ota"));
        auto w = openWindow();
        QCOMPARE(w->Single->Rows.Count(), 4);
        w->cbFilter->setCurrentIndex(FilterClub);
        w->cbFilterChange();
        QVERIFY(!w->btAdd->isEnabled());
        QVERIFY(!w->btDelete->isEnabled());
        QCOMPARE(w->Single->Rows.Count(), 3);
        // The grid's own keys are refused too.
        w->Single->InsertRow();
        // Counts the stored persons and not the grid's rows, so a record added behind an unchanged
        // grid would be noticed.
        QCOMPARE(RecordCount(rkPerson), 4);
        w->cbFilter->setCurrentIndex(FilterAll);
        w->cbFilterChange();
        QVERIFY(w->btAdd->isEnabled());
        QVERIFY(w->btDelete->isEnabled());
    }

    void newPlaceTakesAStartTimeBeforeOrAfterTheClass_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("beginning");
        QTest::addColumn<double>("start");
        // The new start lies one interval outside the class's range of 10 to 30: 10 - 2 = 8 before
        // it, 30 + 2 = 32 after it. The end is measured from the class's last start 30, not from
        // the last competitor's 14.
        QTest::newRow("beginning, 2") << 2.0 << true << 8.0;
        QTest::newRow("end, 2") << 2.0 << false << 32.0;
        // Times are minutes.seconds, so 1.30 is 1 min 30 s: 10:00 less 1:30 is 8:30, written 8.30.
        // Plain decimal subtraction would give 8.70, which is what this row guards against.
        QTest::newRow("beginning, 1.30") << 1.30 << true << 8.30;
        QTest::newRow("end, 1.30") << 1.30 << false << 31.30;
    }
    void newPlaceTakesAStartTimeBeforeOrAfterTheClass()
    {
        QFETCH(double, interval);
        QFETCH(bool, beginning);
        QFETCH(double, start);
        QVERIFY(openEvent(2, interval));
        auto w = openWindow();
        w->PageControl1->setCurrentIndex(PageRegistration);
        w->cbClass->setCurrentText(QStringLiteral("H21"));
        w->cbClassChange();
        ScriptedDialogs dialogs;
        // The first Yes confirms the registration; the second answer picks the place, Yes for the
        // beginning and No for the end.
        dialogs.answers = {mrYes, beginning ? mrYes : mrNo};
        w->btDohlasit->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        // The new person is the last record appended, so its id equals the number of physical
        // records, one above the fixture's last id.
        const int32_t added = PhysicalRecordCount(rkPerson);
        QCOMPARE(added, ids.last() + 1);
        QVERIFY(LoadCompetitor(added, false));
        QCOMPARE(PersonBuf.FeeType, uint16_t(4));
        QCOMPARE(PersonBuf.Id_Club, uint16_t(0));
        for (int stage = 1; stage <= 2; ++stage) {
            QVERIFY(qAbs(startOf(stage, added) - start) < 0.001);
            // The class is read again for each stage, since its first or last start must have
            // moved out to the new competitor's start in both stages.
            QVERIFY(ReadRecordById(rkClass, h21));
            const double moved = beginning ? ClassBuf.FirstStart[stage] : ClassBuf.LastStart[stage];
            // Times are held as floating point minutes, so they are compared with a tolerance.
            QVERIFY(qAbs(moved - start) < 0.001);
        }
        // The new place is the current row, first or last in start order.
        QVERIFY(w->Single->ReadCurrentRow());
        QCOMPARE(int(RunBuf.Id_Comp), added);
        QCOMPARE(w->Single->Row(), beginning ? 1 : 4);
    }

    void cancelRegistrationClearsCardsAndKeepsStarts()
    {
        QVERIFY(openEvent(3));
        // Černý Jan starts at 14, the value that must survive the cancellation.
        const int32_t jan = ids.at(2);
        for (int stage = 1; stage <= 3; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, jan));
            // A different card in each stage, 4001 to 4003, and all lent, so a stage that was
            // skipped would show up in the checks below.
            RunBuf.ChipNo = 4000 + stage;
            RunBuf.ChipLent = true;
            WriteCurrentRecord(rkRun);
        }
        auto w = openWindow();
        w->PageControl1->setCurrentIndex(PageRegistration);
        w->cbClass->setCurrentText(QStringLiteral("H21"));
        w->cbClassChange();
        const int listed = w->ListedCount();
        QCOMPARE(listed, 3);
        // The row is found through the run's key, because the position of a competitor depends on
        // the page's sort order.
        w->Single->SetRow(w->Single->Rows.RowOfKey(TCasy::MakeKey(1, 0, jan, 0)));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        w->btOdhlasit->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.startsWith(
            QStringLiteral("Cancel registration for competitor No. %1").arg(jan)));
        // One row fewer in the list, yet the person's record must still load: cancelling does not
        // delete it but turns it into a vacant place, renamed and moved to the vacant club.
        QCOMPARE(w->ListedCount(), listed - 1);
        QVERIFY(LoadCompetitor(jan, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Vakant"));
        QCOMPARE(int(PersonBuf.Id_Club), VacantClubId);
        for (int stage = 1; stage <= 3; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, jan));
            QCOMPARE(RunBuf.ChipNo, 0);
            QVERIFY(!RunBuf.ChipLent);
            // 14 is 10 + 2 * 2, the start the fixture gave the third competitor, so the vacant
            // place keeps its slot in the start list.
            QVERIFY(qAbs(PackedToMinSec(RunBuf.StartTime) - 14) < 0.001);
        }
    }

    void cardReadOnTheLastRowStaysThere()
    {
        QVERIFY(openEvent(2));
        // The station settings are made before the window opens, which then has to offer its
        // station check box as enabled.
        EventSettingsBuf.ElectronicPunching = 1;
        EventSettingsBuf.StationPort1 = 1;
        EventSettingsBuf.StationBaud1 = 1;
        TrknConfig.SITimeSwitchOn = 15;
        // Two connected pseudo-terminals stand in for the serial cable: the program opens end A,
        // the simulated station holds end B.
        PtyPair pty;
        QVERIFY(pty.start());
        QFile ini(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Maps COM1 to end A of the pair. The file has to be written and closed before the station
        // is switched on, or the port name could not be resolved to it.
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8() + "\r\n");
        ini.close();
        // One recorded card of the simulator: its number, then check, start and finish.
        const QString simFolder = event.dataFolder();
        QFile data(simFolder + QStringLiteral("/data.epl"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        // The time and the card number stand side by side without a separator: "10:00:00312345" is
        // 10:00:00 followed by card 312345.
        data.write("2026.05.17 10:00:00312345    0.00   1.00  25.30\r\n");
        data.close();
        SimulatorStation station;
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, simFolder));
        QVERIFY(station.open(pty.B()));

        // Installed before the click that switches the station on, since the window gets its
        // station from this factory.
        InstallCardStation();
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(w->chbSI->isEnabled());
        const int last = w->Single->Rows.Count();
        // The card goes to the current row, so the last row is chosen before the station is
        // switched on. It holds Jan, the third competitor.
        w->Single->SetRow(last);
        w->chbSI->click();
        QCOMPARE(w->lbSIVersion->text(), QStringLiteral("ON"));
        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        const int32_t jan = ids.at(2);
        // The frame arrives through the event loop, so the check is repeated for up to 20 seconds.
        // FindRun is part of the condition because RunBuf holds a copy that does not change by
        // itself.
        QTRY_VERIFY_WITH_TIMEOUT(FindRun(1, 0, 0, jan) && RunBuf.ChipNo == 312345, 20000);
        // The card is read in stage 1 but has to be entered in the competitor's run of stage 2 as
        // well.
        QVERIFY(FindRun(2, 0, 0, jan));
        QCOMPARE(RunBuf.ChipNo, 312345);
        // With no row below to go on to, the current row must stay where it is.
        QCOMPARE(w->Single->Row(), last);
        const int card = w->Single->Rows.FieldColumn(zfCard);
        QCOMPARE(w->Single->CellText(card, last), QStringLiteral("312345"));
        // A page change switches the station off.
        w->PageControl1->setCurrentIndex(PageDrawing);
        QCOMPARE(w->lbSIVersion->text(), QStringLiteral("OFF"));
        QVERIFY(!w->chbSI->isChecked());
        // The factory is global and is not among the things cleanup resets.
        SetCardStationFactory({});
    }

    void teamClassChangeFollowsTheLegs()
    {
        const int32_t team = openRelayEvent();
        QVERIFY(team > 0);
        QCOMPARE(teamRuns(team).size(), 4);
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(w->TeamPage());
        QVERIFY(w->Teams != nullptr);
        TTeamGrid &teams = *w->Teams;
        QCOMPARE(teams.Rows.Count(), 1);
        QCOMPARE(w->Legs->Rows.Count(), 4);
        // Taken before any change, so the competitors of legs 1 to 3 can be compared one by one
        // afterwards.
        const QStringList before = teamRuns(team);

        teams.SetCellText(tcClass, 1, QStringLiteral("R3"));
        // Going from R4 to R3 drops the run of leg 4 and keeps the other three with their
        // competitors; just the class at the end changes from 1 to 2, as "1/1/2/2:1" becomes
        // "1/1/2/2:2". replaceInStrings changes a list in place, so it works on a copy.
        QCOMPARE(teamRuns(team), QStringList(before.mid(0, 3)).replaceInStrings(":1", ":2"));
        QCOMPARE(w->Legs->Rows.Count(), 3);
        // The leg's person stays.
        QCOMPARE(RecordCount(rkPerson), 4);

        // Going back to four legs has to create a run for leg 4 again, with a competitor of the
        // team's club in it.
        teams.SetCellText(tcClass, 1, QStringLiteral("R4"));
        const QStringList after = teamRuns(team);
        QCOMPARE(after.size(), 4);
        QVERIFY(after.at(3).startsWith(QStringLiteral("1/%1/4/").arg(team)));
        // Takes the competitor id out of the run's text: from "1/1/4/5:1" the part from the fourth
        // field on is "5:1", and what precedes the colon is 5.
        const int32_t newcomer
            = after.at(3).section(QLatin1Char('/'), 3).section(QLatin1Char(':'), 0, 0).toInt();
        QVERIFY(LoadCompetitor(newcomer, false));
        QCOMPARE(int(PersonBuf.Id_Club), abc);
        QCOMPARE(w->Legs->Rows.Count(), 4);
    }

    void teamDeletionIsRefused()
    {
        QVERIFY(openRelayEvent() > 0);
        auto w = openWindow();
        ScriptedDialogs dialogs;
        // Deletion is tried in two ways, with the button and with Ctrl+Delete in the team grid.
        // Both must end in the same message, hence the two boxes.
        w->btDelete->click();
        w->Teams->setFocus();
        QTest::keyClick(w->Teams, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 2);
        for (const auto &box : dialogs.boxes)
            QCOMPARE(box.message,
                QStringLiteral("It is not possible to delete a team. Use it for other team or "
                               "let it empty."));
        QCOMPARE(RecordCount(rkTeam), 1);
    }

    // Enter commits the cell and stays in the grid; Escape drops the typing and keeps the
    // window open with the stored value.
    void enterAndEscapeStayInTheGrid()
    {
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TJednGrid *grid = w->Single;
        // Remembered because Enter must not append a row to the grid.
        const int rows = grid->Rows.Count();
        grid->setFocus();
        // The same round is made for a cell with a class lookup and for a plain text cell, since
        // both have to handle the two keys alike.
        for (const auto &[field, typed] : {std::pair<int, QString>(zfClass, QStringLiteral("D21")),
                 {zfUser, QStringLiteral("AB")}}) {
            const int col = grid->Rows.FieldColumn(field);
            grid->SelectCellAt(col, 1);
            QLineEdit *editor = grid->InplaceEditor();
            QVERIFY(editor);
            // Selecting the old text makes the typing replace it instead of adding to it.
            editor->selectAll();
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(grid->Rows.CellText(col, 1).trimmed(), typed);
            QVERIFY(w->isVisible());
            QCOMPARE(grid->Rows.Count(), rows);
            // The event has one stage, so changing the class raises no question about other
            // stages.
            QVERIFY(dialogs.boxes.isEmpty());
            QVERIFY(dialogs.queries.isEmpty());

            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("XYZ"));
            QTest::keyClick(editor, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            // Escape has to bring back the value just committed, not the one the cell had before
            // the editing began.
            QCOMPARE(editor->text().trimmed(), typed);
            QCOMPARE(grid->Rows.CellText(col, 1).trimmed(), typed);
        }
        // Closing only hides the window here; it still belongs to w, so the grid can be read
        // afterwards.
        w->close();
        QCOMPARE(
            grid->Rows.CellText(grid->Rows.FieldColumn(zfUser), 1).trimmed(), QStringLiteral("AB"));
    }

    // In a 2-stage event the class typed over a runner's (or a new row's) asks whether the
    // other stage changes too; the user, not looking, types on the nat. code, Tab and the name
    // while the real question opens. Once it is answered, both are in their cells and stored.
    void textTypedWhileTheStageQuestionOpensIsKept_data()
    {
        QTest::addColumn<bool>("added");
        QTest::newRow("class changed") << false;
        QTest::newRow("added row") << true;
    }
    void textTypedWhileTheStageQuestionOpensIsKept()
    {
        QFETCH(bool, added);
        QVERIFY(openEvent(2));
        TrknConfig.CopyClass = true;
        LastClassId = h21;
        // Real message boxes replace the scripted ones, because this test is about keystrokes that
        // land in a box while it is open.
        TQtDialogUi boxes;
        SetDialogUi(&boxes);
        // SetDialogUi keeps a pointer to the local above. The guard clears it even when a QVERIFY
        // returns early, and being declared after boxes it runs before boxes is destroyed.
        auto restore = qScopeGuard([] { SetDialogUi(nullptr); });
        auto w = openWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        TJednGrid *grid = w->Single;
        grid->setFocus();
        if (added) w->btAdd->click();
        // An added row is the last one, row 4 after the fixture's three; otherwise the first
        // runner's class is changed.
        const int row = added ? grid->Rows.Count() : 1;
        QCOMPARE(grid->Row(), row);
        const int classCol = grid->Rows.FieldColumn(zfClass);
        const int codeCol = grid->Rows.FieldColumn(zfNatCode);
        const int nameCol = grid->Rows.FieldColumn(zfName);
        // The typing below goes from class to nat. code to name with Tab, which works only if the
        // three columns are neighbours.
        QCOMPARE(codeCol, classCol + 1);
        QCOMPARE(nameCol, codeCol + 1);
        grid->SelectCellAt(classCol, row);
        QLineEdit *editor = grid->InplaceEditor();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("D21"));

        QString question;
        // Tab leaves the class cell and commits it, which opens the question. The second function
        // runs while the box is open and plays the user who types on.
        const bool asked = WithModal<QMessageBox>([&] { QTest::keyClick(editor, Qt::Key_Tab); },
            [&](QMessageBox &box) {
                question = box.text();
                // Keys go to the widget that has the focus in the box, as they would from a
                // keyboard, or to the box itself when none has.
                QWidget *keys = box.focusWidget() != nullptr ? box.focusWidget() : &box;
                // Typed while the box opens, and typed on after it has settled.
                QTest::keyClicks(keys, QStringLiteral("8751"));
                QTest::qWait(400);
                QTest::keyClick(keys, Qt::Key_Tab);
                QTest::keyClicks(keys, QStringLiteral("Novak Jan"));
                // The name contains an N and a blank, keys that can press a button of a message
                // box. The question must still be open after them and wait for a real answer.
                QVERIFY(box.isVisible());
                box.button(QMessageBox::Yes)->click();
            });
        QVERIFY(asked);
        QCOMPARE(question, QStringLiteral("Change class for 2 stage too?"));
        // The kept text reaches the grid through the event loop after the box has closed, so the
        // column and the editor's text are polled instead of checked once.
        QTRY_COMPARE(grid->Col(), nameCol);
        QVERIFY(grid->InplaceEditor());
        QTRY_COMPARE(grid->InplaceEditor()->text(), QStringLiteral("Novak Jan"));
        // The name is still uncommitted in the editor; Return stores it before the cells and
        // records are compared.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(grid->Rows.CellText(classCol, row).trimmed(), QStringLiteral("D21"));
        QCOMPARE(grid->Rows.CellText(codeCol, row).trimmed(), QStringLiteral("8751"));
        QCOMPARE(grid->Rows.CellText(nameCol, row).trimmed(), QStringLiteral("Novak Jan"));
        // The id of an added competitor is not known beforehand, so it is taken from the run
        // behind the row.
        QVERIFY(SeekIndex(rkRun, grid->Rows.RowKey(row)) > 0);
        ReadCurrentRecord(rkRun);
        const int32_t competitor = RunBuf.Id_Comp;
        QVERIFY(LoadCompetitor(competitor, false));
        QCOMPARE(PersonBuf.Name.trimmed(), QStringLiteral("Novak Jan"));
        QCOMPARE(PersonBuf.NatCode.trimmed(), QStringLiteral("8751"));
        for (int stage = 1; stage <= 2; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, competitor));
            // Yes was the answer, so the class must have changed in both stages and not just in
            // the current one.
            QCOMPARE(int(RunBuf.Id_Categ), d21);
        }
        w->close();
    }

    // A start typed into the Drawing page's grid that is no time is refused with the time's
    // message: the cell shows the drawn start again, and it is still there after the class is
    // changed and changed back.
    void startThatIsNoTimeIsRefusedInTheGrid_data()
    {
        // Qt Test turns a plain C string into a QString when the column is declared as one, so the
        // text can be both the row's name and its value.
        QTest::addColumn<QString>("typed");
        for (const char *text : {"10..30", "1-0", "-", ".", "-10.30"})
            QTest::newRow(text) << text;
    }
    void startThatIsNoTimeIsRefusedInTheGrid()
    {
        QFETCH(QString, typed);
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        auto w = openDrawingPage();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TJednGrid *grid = w->Single;
        const int col = grid->Rows.FieldColumn(zfStart);
        QVERIFY(col > 0);
        // Row 1 is Adam Petr with the fixture's start of 10, shown as 10.00.
        QCOMPARE(grid->Rows.CellText(col, 1).trimmed(), QStringLiteral("10.00"));
        grid->setFocus();
        grid->SelectCellAt(col, 1);
        QLineEdit *editor = grid->InplaceEditor();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // The editor has to accept the characters as typed. This proves that the refusal comes
        // when the cell is committed, not from a filter that swallowed a key.
        QCOMPARE(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Time %1 is not valid: enter minutes.seconds, seconds 0 to 59.")
                .arg(typed));
        QCOMPARE(grid->Rows.CellText(col, 1).trimmed(), QStringLiteral("10.00"));
        // Whether the editor stays open after the refusal is left open; if it does, it must show
        // the old start and not the refused text.
        if (grid->InplaceEditor() && grid->InplaceEditor()->isVisible())
            QCOMPARE(grid->InplaceEditor()->text().trimmed(), QStringLiteral("10.00"));
        // The stored run is checked apart from the cell, which might show 10.00 over a changed
        // record.
        QVERIFY(FindRun(1, 0, 0, ids.at(0)));
        QCOMPARE(RunBuf.StartTime, MinSecToPacked(10));

        // Changing to D21 and back makes the grid load its rows anew, so the 10.00 seen afterwards
        // comes from the records.
        w->cbClass->setCurrentText(QStringLiteral("D21"));
        w->cbClassChange();
        w->cbClass->setCurrentText(QStringLiteral("H21"));
        w->cbClassChange();
        QCOMPARE(grid->Rows.CellText(col, 1).trimmed(), QStringLiteral("10.00"));
        w->close();
    }

    // The one name field is split after its last blank by the exports: the name column tells
    // that order on its heading, its cells and its editor, and no other column claims it.
    void theNameColumnTellsTheOrderOfTheName()
    {
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TJednGrid *grid = w->Single;
        const int name = grid->Rows.FieldColumn(zfName);
        const int club = grid->Rows.FieldColumn(zfClub);
        QVERIFY(name > 0 && club > 0);
        const QAbstractItemModel *model = grid->model();
        const QString hint
            = model->headerData(name - 1, Qt::Horizontal, Qt::ToolTipRole).toString();
        QVERIFY(hint.startsWith(QStringLiteral("First name, then last name")));
        QCOMPARE(model->data(model->index(0, name - 1), Qt::ToolTipRole).toString(), hint);
        // An invalid value means the model has no tip at all for the club column, which is
        // stricter than an empty text.
        QVERIFY(!model->headerData(club - 1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        grid->setFocus();
        grid->SelectCellAt(name, 1);
        QVERIFY(grid->InplaceEditor());
        QCOMPARE(grid->InplaceEditor()->toolTip(), hint);
        grid->SelectCellAt(club, 1);
        QVERIFY(grid->InplaceEditor());
        // The tip has to go when the editor moves from the name to the club, otherwise the club
        // cell would claim the name's order.
        QVERIFY(grid->InplaceEditor()->toolTip().isEmpty());
    }

    // Turning to the Drawing page counts the competitors of the class it shows, not those the
    // page before listed.
    void drawingPageCountsItsClass_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("count");
        QTest::newRow("empty class") << "D21" << 0;
        QTest::newRow("class of three") << "H21" << 3;
    }
    void drawingPageCountsItsClass()
    {
        QFETCH(QString, className);
        QFETCH(int, count);
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QCOMPARE(w->lbCompet->text(), QStringLiteral("Competitors:3"));
        // The class handler is deliberately not called here: the page change alone has to load the
        // class and refresh the count.
        w->cbClass->setCurrentText(className);
        w->PageControl1->setCurrentIndex(PageDrawing);
        QCOMPARE(w->Single->Rows.Count(), count);
        QCOMPARE(w->lbCompet->text(), QStringLiteral("Competitors:%1").arg(count));
        w->close();
    }

    // Enter in an edit of the Drawing page presses no button: neither Find nor a draw.
    void enterInAnEditPressesNoButton()
    {
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->PageControl1->setCurrentWidget(w->tsLosovani);
        for (TMySpinEdit *edit : {w->seFirstStart, w->seInterval, w->seFirstNo, w->seVacants}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            // Return and the keypad's Enter are different keys in Qt, so both are pressed.
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        }
        QVERIFY(w->isVisible());
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(dialogs.queries.isEmpty());
        // In a QDialog a push button is auto-default unless told otherwise, and Enter in an edit
        // would then press one. The whole window is searched, and a failure names the button.
        for (QPushButton *b : w->findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
        w->close();
    }

    void anEmptyEventGetsOneRowAndOneTeam()
    {
        QVERIFY(event.open(StoreMode::Tables));
        EventSettingsBuf.TeamStage[1] = 1;
        // No course is passed, so the class points to course 0 and has no number of legs.
        addClass(QStringLiteral("R"), 0, 0, 0);
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QCOMPARE(w->Single->Rows.Count(), 1);
        QCOMPARE(w->Teams->Rows.Count(), 1);
        QCOMPARE(RecordCount(rkTeam), 1);
        // The class has no legs and none were given: the first team runs one.
        QCOMPARE(w->Legs->Rows.Count(), 1);
        // One person for the row of the competitors' grid and one for the team's single leg.
        QCOMPARE(RecordCount(rkPerson), 2);
    }

    void drawAllNeedsTwoYesAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("drawn");
        // The second question comes only after a Yes to the first, so the number of answers is
        // also the number of boxes expected: one here, two in the other rows.
        QTest::newRow("No at once") << QList<int> {mrNo} << false;
        QTest::newRow("Yes, then No") << QList<int> {mrYes, mrNo} << false;
        QTest::newRow("Yes twice") << QList<int> {mrYes, mrYes} << true;
    }
    void drawAllNeedsTwoYesAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, drawn);
        QVERIFY(openEvent());
        // A first start none of the runs has yet: a draw moves every one of them. Every class
        // numbers from 1, so no question about start numbers 0 comes.
        for (int32_t id = 1; id <= RecordCount(rkClass); ++id) {
            if (!GetRecordById(rkClass, id)) continue;
            // 50 lies clear of the present starts 10, 12 and 14, so a drawn start can't be
            // mistaken for an old one.
            if (id == h21) ClassBuf.FirstStart[1] = 50;
            ClassBuf.FirstStartNo[1] = 1;
            WriteCurrentRecord(rkClass);
        }
        auto w = openDrawingPage();
        const QList<TMinSec> before = startsOf(ids);
        ScriptedDialogs dialogs;
        for (const int answer : answers)
            dialogs.answers << TModalResult(answer);
        w->btDrawAll->click();
        QCOMPARE(dialogs.boxes.size(), answers.size());
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Draw all classes?\nAll start times will be overwritten."));
        if (answers.size() > 1)
            QCOMPARE(dialogs.boxes.at(1).message,
                QStringLiteral("All start times will be overwritten."));
        const QList<TMinSec> after = startsOf(ids);
        if (!drawn) {
            QCOMPARE(after, before);
            return;
        }
        // The draw may give the starts to the competitors in any order, so the times are sorted
        // before comparing. With first start 50 and interval 2, three competitors get 50, 52 and
        // 54.
        QList<TMinSec> sorted = after;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, QList<TMinSec>({50, 52, 54}));
        // The grid shows the class in its new start order.
        QCOMPARE(w->Single->Rows.Count(), 3);
        // The first row must be the competitor who drew 50, whoever that is, so the run is looked
        // up through the row's key.
        QVERIFY(SeekIndex(rkRun, w->Single->Rows.RowKey(1)) > 0);
        ReadCurrentRecord(rkRun);
        QCOMPARE(PackedToMinSec(RunBuf.StartTime), TMinSec(50));
    }

    void drawClassAsksWithTheClassName()
    {
        QVERIFY(openEvent());
        QVERIFY(GetRecordById(rkClass, h21));
        ClassBuf.FirstStart[1] = 40;
        ClassBuf.FirstStartNo[1] = 1;
        WriteCurrentRecord(rkClass);
        auto w = openDrawingPage();
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo};
        w->btDrawClass->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Draw class H21 ?"));
        // After No the starts are the fixture's own, still in the order of the ids, so no sorting
        // is needed here.
        QCOMPARE(startsOf(ids), QList<TMinSec>({10, 12, 14}));
        dialogs.answers = {mrYes};
        w->btDrawClass->click();
        QList<TMinSec> sorted = startsOf(ids);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, QList<TMinSec>({40, 42, 44}));
        // D21 keeps its nobody, and the settings of H21 are untouched.
        QVERIFY(ReadRecordById(rkClass, h21));
        QVERIFY(qAbs(ClassBuf.FirstStart[1] - 40) < 0.001);
    }

    // A class numbered from 0 with "Set start numbers" ticked: the draw asks once more, naming
    // the classes, and No leaves the starts as they were. Unticked, no such question comes.
    void drawWithFirstStartNumberZeroAsks_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("setNumbers");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("drawn");
        const QString zero = QStringLiteral(
            "The first start number is 0 (%1): the start numbers stay 0. Draw anyway?");
        // Within this method h21 is the text of the question and hides the member that holds the
        // class id.
        const QString h21 = zero.arg(QStringLiteral("H21"));
        const QString both = zero.arg(QStringLiteral("D21, H21"));
        // The zero question comes after the usual ones, so it adds one answer to each case: two in
        // all for one class, three for all classes. With the numbers not set, the single usual
        // question remains.
        QTest::newRow("class, No") << false << true << QList<int> {mrYes, mrNo} << h21 << false;
        QTest::newRow("class, Yes") << false << true << QList<int> {mrYes, mrYes} << h21 << true;
        QTest::newRow("class, numbers not set")
            << false << false << QList<int> {mrYes} << QString() << true;
        QTest::newRow("all, No") << true << true << QList<int> {mrYes, mrYes, mrNo} << both
                                 << false;
        QTest::newRow("all, Yes") << true << true << QList<int> {mrYes, mrYes, mrYes} << both
                                  << true;
    }
    void drawWithFirstStartNumberZeroAsks()
    {
        QFETCH(bool, all);
        QFETCH(bool, setNumbers);
        QFETCH(QList<int>, answers);
        QFETCH(QString, question);
        QFETCH(bool, drawn);
        QVERIFY(openEvent());
        // D21 is set to 0 as well. Though it is empty, a draw of all classes has to name it, which
        // gives "D21, H21".
        for (const int32_t id : {d21, h21}) {
            QVERIFY(GetRecordById(rkClass, id));
            ClassBuf.FirstStart[1] = 40;
            ClassBuf.FirstStartNo[1] = 0;
            WriteCurrentRecord(rkClass);
        }
        auto w = openDrawingPage();
        // Checks that the box is ticked when the window opens before the row's own setting
        // replaces it.
        QVERIFY(w->chbDrawStartNo->isChecked());
        w->chbDrawStartNo->setChecked(setNumbers);
        ScriptedDialogs dialogs;
        for (const int answer : answers)
            dialogs.answers << TModalResult(answer);
        (all ? w->btDrawAll : w->btDrawClass)->click();
        QCOMPARE(dialogs.boxes.size(), answers.size());
        if (!question.isEmpty()) {
            // The question about the zero is the last one asked, so the box is taken from the end;
            // its position differs between one class and all classes.
            QCOMPARE(dialogs.boxes.last().message, question);
            QCOMPARE(dialogs.boxes.last().buttons, TMsgDlgButtons(mbYesNo));
        }
        QList<TMinSec> sorted = startsOf(ids);
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, drawn ? QList<TMinSec>({40, 42, 44}) : QList<TMinSec>({10, 12, 14}));
    }

    void drawClassOnTheTeamsPageNumbersTheTeams()
    {
        const int32_t team = openRelayEvent();
        QVERIFY(team > 0);
        QVERIFY(GetRecordById(rkClass, 1));
        // 11 differs from the team's position 1, so the two numbers checked at the end can't be
        // confused.
        ClassBuf.FirstStartNo[1] = 11;
        WriteCurrentRecord(rkClass);
        auto w = openWindow();
        QVERIFY(w->TeamPage());
        w->PageControl1->setCurrentIndex(PageDrawing);
        w->cbClass->setCurrentText(QStringLiteral("R4"));
        w->cbClassChange();
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        w->btDrawClass->click();
        // The question only: the teams page shows no protocol.
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(ReadRecordById(rkTeam, team));
        // The only team of the class is first in it, so it gets position 1 and the class's first
        // start number 11.
        QCOMPARE(int(TeamBuf.NoInCateg), 1);
        QCOMPARE(int(TeamBuf.TeamNo), 11);
    }

    void upAndDownStopAtTheEnds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<double>>("starts");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("up on the first row") << 1 << true << QList<double> {10, 12, 14} << 1;
        QTest::newRow("down on the last row") << 3 << false << QList<double> {10, 12, 14} << 3;
        // Moving a row swaps the start times of two neighbours. The starts are listed by
        // competitor, not by row: Eva in row 2 goes up, so Adam gets 12 and Eva 10, giving {12,
        // 10, 14}, and Eva is now in row 1.
        QTest::newRow("up on the second row") << 2 << true << QList<double> {12, 10, 14} << 1;
        QTest::newRow("down on the second row") << 2 << false << QList<double> {10, 14, 12} << 3;
    }
    void upAndDownStopAtTheEnds()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QList<double>, starts);
        QFETCH(int, rowAfter);
        QVERIFY(openEvent());
        auto w = openDrawingPage();
        QCOMPARE(w->Single->Rows.Count(), 3);
        w->Single->SetRow(row);
        QCOMPARE(w->Single->Row(), row);
        const int col = w->Single->Col();
        // The key belongs to the competitor, not to the position, so it shows after the move that
        // the current row went along with the same one.
        const int64_t moving = w->Single->Rows.RowKey(row);
        (up ? w->btUp : w->btDown)->click();
        QList<TMinSec> expected;
        for (const double start : starts)
            expected << start;
        QCOMPARE(startsOf(ids), expected);
        // The moved competitor stays the current row, in the same column.
        QCOMPARE(w->Single->Row(), rowAfter);
        QCOMPARE(w->Single->Col(), col);
        QCOMPARE(w->Single->Rows.RowKey(rowAfter), moving);
    }

    void setNumbersCountsFromTheFirstStartNumber_data()
    {
        QTest::addColumn<int>("startNoType");
        QTest::newRow("numbers in the runs") << 0;
        QTest::newRow("numbers in the persons") << 1;
    }
    void setNumbersCountsFromTheFirstStartNumber()
    {
        QFETCH(int, startNoType);
        QVERIFY(openEvent(2));
        EventSettingsBuf.StartNoType = int16_t(startNoType);
        QVERIFY(GetRecordById(rkClass, h21));
        ClassBuf.FirstStartNo[1] = 101;
        // Stage 2 gets a quite different first number, so numbers taken from the wrong stage would
        // be noticed at once.
        ClassBuf.FirstStartNo[2] = 501;
        WriteCurrentRecord(rkClass);
        auto w = openDrawingPage();
        w->btNumbers->click();
        for (int i = 0; i < ids.size(); ++i) {
            QVERIFY(FindRun(1, 0, 0, ids.at(i)));
            QCOMPARE(int(RunBuf.NoInClass), i + 1);
            const QString runNo = RunBuf.StartNo.trimmed();
            QVERIFY(LoadCompetitor(ids.at(i), false));
            const QString personNo = PersonBuf.StartNo.trimmed();
            // The numbers follow the start order, which in the fixture is the order of the ids:
            // 101, 102, 103. The setting decides whether they are kept in the run or in the
            // person, and the other place must stay empty.
            QCOMPARE(startNoType == 1 ? personNo : runNo, QString::number(101 + i));
            QVERIFY((startNoType == 1 ? runNo : personNo).isEmpty());
            // The other stage is not numbered.
            QVERIFY(FindRun(2, 0, 0, ids.at(i)));
            QCOMPARE(int(RunBuf.NoInClass), 0);
        }
    }

    // The import is offered only with the archive readers; the command itself is driven here
    // with a recording stand-in for the archive's import.
    void saveBeforeImportHappensBeforeTheFileDialog_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("recalculate");
        QTest::addColumn<QString>("file");
        // A null file name stands for a cancelled file dialog, so no answer is queued for it.
        QTest::newRow("save, cancelled") << true << true << QString();
        QTest::newRow("no save, cancelled") << false << false << QString();
        QTest::newRow("save, imported, fees") << true << true << QStringLiteral("persons.csv");
        QTest::newRow("no save, imported") << false << false << QStringLiteral("persons.csv");
    }
    void saveBeforeImportHappensBeforeTheFileDialog()
    {
        QFETCH(bool, save);
        QFETCH(bool, recalculate);
        QFETCH(QString, file);
        QVERIFY(openEvent());
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        ScriptedFileDialog files;
        if (!file.isNull()) files.answers << event.importFolder() + QLatin1Char('/') + file;
        QList<qsizetype> saves; // the dialogs asked for when each save ran
        // Each save notes how many file dialogs had been asked for by then. A 0 in the list proves
        // that the save came first; after the dialog it would be 1.
        SetSaveEventCommand([&] { saves << files.requests.size(); });
        QStringList imported;
        QList<bool> duplicates;
        int recalculations = 0;
        EntryArchive().ImportPersons = [&](const QString &name) {
            imported << name;
            return 1;
        };
        EntryReports().ListDuplicates = [&](bool ask) { duplicates << ask; };
        EntryReports().RecalculateClubFees = [&] { ++recalculations; };
        auto w = openWindow();
        ScriptedDialogs dialogs;
        // Both questions come before the file dialog, so both need an answer even when the dialog
        // is then cancelled.
        dialogs.answers = {save ? mrYes : mrNo, recalculate ? mrYes : mrNo};
        w->btImportClick();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes.at(0).message,
            QStringLiteral("Save data to be able to return data after import?"));
        QCOMPARE(
            dialogs.boxes.at(1).message, QStringLiteral("Calculate entry fees after import data?"));
        QCOMPARE(saves, save ? QList<qsizetype> {0} : QList<qsizetype> {});
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(files.requests.at(0).Title, QStringLiteral("Import competitors"));
        QCOMPARE(files.requests.at(0).InitialFolder, GetImportFolder());
        // After a cancelled dialog nothing may follow, not even the fees that were agreed to
        // beforehand.
        if (file.isNull()) {
            QVERIFY(imported.isEmpty());
            QVERIFY(duplicates.isEmpty());
            QCOMPARE(recalculations, 0);
            return;
        }
        QCOMPARE(imported, QStringList {event.importFolder() + QLatin1Char('/') + file});
        QCOMPARE(duplicates, QList<bool> {true});
        QCOMPARE(recalculations, recalculate ? 1 : 0);
    }

    // The archive's own import on a file and definition of the person archive.
    void importTakesCompetitorsFromARealArchive()
    {
        QVERIFY(openEvent());
        ArchiveDefinition def;
        def.FileFormat = ffDelimited;
        def.Delimiter = QLatin1Char(';');
        // The order of the fields is the order of the columns in the file, so last name comes
        // first here.
        for (const char *field : {"lastName", "firstName", "clubShort", "eCard", "className"})
            def.Fields.append({QString::fromLatin1(field), 0, 0});
        QDir().mkpath(GetFormatsFolder());
        // The definition is found by name: the format "persons" set below matches persons.paf in
        // the formats folder.
        def.SaveToFile(GetFormatsFolder() + QStringLiteral("/persons.paf"));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        const QString file = event.importFolder() + QStringLiteral("/persons.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The names are written as single bytes in a Central European code page, not UTF-8: E1 is
        // á, F8 is ř, ED is í and FD is ý. They must arrive as proper Unicode.
        f.write("Nov\xe1k;Ji\xf8\xed;ABC;4711;D21\r\nMal\xfd;Petr;XYZ;4712;H35\r\n");
        f.close();
        ScriptedFileDialog files;
        files.answers << file;
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo, mrNo};
        QVERIFY(ImportEntriesFromArchive(false));
        // The two questions before, the line of counts after.
        QCOMPARE(dialogs.boxes.size(), 3);
        QCOMPARE(dialogs.boxes.last().message, QStringLiteral("Imported: 2, not imported: 0."));
        QVERIFY(FindRunByCard(1, 4711));
        // FindRunByCard gives just the run, while the next checks need the person too, so the run
        // is loaded again by its id together with its person. The name is then expected with the
        // first name in front, though the file has the last name first.
        QVERIFY(LoadRun(RunBuf.Header.Id, true, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Jiří Novák"));
        QCOMPARE(int(PersonBuf.Id_Club), abc);
        QCOMPARE(int(RunBuf.Id_Categ), d21);
        QVERIFY(FindRunByCard(1, 4712));
        // The fixture has no class H35, so the import has to create it for the second competitor.
        QCOMPARE(ClassNameById(RunBuf.Id_Categ), QStringLiteral("H35"));
    }

    void importWithoutFormatOpensTheOptions()
    {
        QVERIFY(openEvent());
        int saves = 0;
        SetSaveEventCommand([&] { ++saves; });
        auto w = openWindow();
        ScriptedDialogs dialogs;
        bool importPage = false;
        // No format is selected, so the command has to lead to the options dialog; WithModal is
        // false if it doesn't open.
        QVERIFY(WithModal<TFOptEvAdmin>([&] { w->btImportClick(); },
            [&](TFOptEvAdmin &options) {
                // The definition editor on the page is ready for the person formats.
                importPage = options.PageControl1->currentWidget() == options.tsImport
                    && options.ArchiveDefinitionControl1->isVisibleTo(options.tsImport)
                    && options.ArchiveDefinitionControl1->rgArchiveType->checkedId() == 0;
            }));
        // The dialog's state is noted in a flag inside the function and checked here, where a
        // failure ends the test itself and not just the function.
        QVERIFY(importPage);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(
            dialogs.boxes.at(0).message, QStringLiteral("Import format has not been selected"));
        // The missing format is noticed before the question about saving, so there is one box and
        // no save.
        QCOMPARE(saves, 0);
    }

    void archiveCommandsAreOffered()
    {
        QVERIFY(openEvent());
        auto w = openWindow();
        for (QPushButton *b : {w->btImport, w->btExport, w->btImportReg, w->btViewArchive,
                 w->btReadStartSeq, w->btNewClub, w->btEditClub, w->btStages, w->btNumbers,
                 w->btDrawClass, w->btDrawAll, w->btUp, w->btDown, w->btChooseDB})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // Sort to classes works on a group of classes.
        QVERIFY(!w->btMakeClass->isEnabled());
        w->cbFilter->setCurrentIndex(FilterClassGroup);
        w->cbFilterChange();
        QVERIFY(w->btMakeClass->isEnabled());
    }

    // View on the settings' person archive: the second row copied into a competitor without
    // name, club or card fills those, and a competitor with them keeps them.
    void viewCopiesTheSelectedRow()
    {
        QVERIFY(openEvent());
        InstallArchiveViewerHook();
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        // A competitor without name, club or class, which the copy is expected to fill.
        const int32_t blank = AppendCompetitor(0, 0, 0, 0, 2, QString());
        QVERIFY(blank > 0);
        ArchiveDefinition def;
        def.FileFormat = ffDelimited;
        def.Delimiter = QLatin1Char(';');
        for (const char *field : {"fullName", "clubShort", "eCard", "className"})
            def.Fields.append({QString::fromLatin1(field), 0, 0});
        QDir().mkpath(GetFormatsFolder());
        def.SaveToFile(GetFormatsFolder() + QStringLiteral("/persons.paf"));
        TrknConfig.PersonArchiveFormat = QStringLiteral("persons");
        TrknConfig.PersonArchiveFile = QStringLiteral("persons.csv"); // in the import folder
        QFile f(event.importFolder() + QStringLiteral("/persons.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Novák is the second row and the only one of club XYZ, so searching for that club has to
        // move off the first row to find him.
        f.write("Mal\xfd Petr;ABC;4712;H35\r\nNov\xe1k Ji\xf8\xed;XYZ;4711;D21\r\n");
        f.close();
        auto w = openWindow();
        // The same archive row is copied twice, once onto a competitor who has the data and once
        // onto the blank one.
        for (const int32_t id : {ids.at(0), blank}) {
            w->Single->SetRow(w->Single->Rows.RowOfKey(TCasy::MakeKey(1, 0, id, 0)));
            QVERIFY(WithModal<TArchiveViewer>([&] { w->btViewArchive->click(); },
                [&](TArchiveViewer &viewer) {
                    QCOMPARE(viewer.RowCount(), 2);
                    QVERIFY(viewer.btCopyToDb->isVisible());
                    viewer.edFind->setText(QStringLiteral("XYZ"));
                    viewer.btFind->click();
                    viewer.btCopyToDb->click();
                    viewer.close();
                }));
        }
        QVERIFY(LoadCompetitor(ids.at(0), false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Adam Petr"));
        QCOMPARE(int(PersonBuf.Id_Club), abc);
        QVERIFY(LoadCompetitor(blank, false));
        // The archive has a single full name field here, so the name is taken as it stands and not
        // turned round.
        QCOMPARE(PersonBuf.Name, QStringLiteral("Novák Jiří"));
        QCOMPARE(int(PersonBuf.Id_Club), xyz);
        QVERIFY(FindRun(1, 0, 0, blank));
        QCOMPARE(RunBuf.ChipNo, 4711);
        QCOMPARE(int(RunBuf.Id_Categ), d21);
        // The viewer hook is global and cleanup does not reset it.
        SetArchiveViewerHook(nullptr);
    }

    void finalInStageOneIsRefused_data()
    {
        QTest::addColumn<int>("item"); // -1 cancels
        QTest::addColumn<QString>("warning");
        QTest::newRow("final") << 1 << QStringLiteral("Final must be at least 2.stage");
        QTest::newRow("cancelled") << -1 << QString();
    }
    void finalInStageOneIsRefused()
    {
        QFETCH(int, item);
        QFETCH(QString, warning);
        QVERIFY(openEvent());
        auto w = openWindow();
        w->cbFilter->setCurrentIndex(FilterClassGroup);
        w->cbFilterChange();
        // The whole run list is kept, so a competitor moved to another class or stage by the
        // refused command would show up.
        const QStringList before = EventStore::runList();
        ScriptedDialogs dialogs;
        QVERIFY(WithModal<TFSelectClassAssign>([&] { w->btMakeClass->click(); },
            [&](TFSelectClassAssign &choice) {
                // A negative item means the list is left with Cancel, which must change nothing
                // and give no message.
                if (item < 0) {
                    choice.btCancel->click();
                    return;
                }
                choice.ListBox1->setCurrentRow(item);
                choice.btOK->click();
            }));
        QCOMPARE(EventStore::runList(), before);
        if (warning.isEmpty()) {
            QVERIFY(dialogs.boxes.isEmpty());
            return;
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, warning);
    }

    void readStartSequencesTakesTheChosenFigures()
    {
        QVERIFY(openEvent());
        EventStore::addClub(QStringLiteral("XYZ"));
        // Just the first two competitors get a national code, ABC9000 and ABC9001; the third is
        // looked up without one.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(LoadCompetitor(ids.at(i), false));
            PersonBuf.NatCode = QStringLiteral("ABC900%1").arg(i);
            WriteCurrentRecord(rkPerson);
        }
        QStringList asked;
        // Stands in for the archive's search by two fields. The second value comes after the
        // record to fill, so the pairs are f1 with v1 and f2 with v2.
        EntryArchive().FindPersonEx = [&](const QString &f1, const QString &f2, const QString &v1,
                                          TPersonArchiveRecord &found, const QString &v2) {
            asked << f1 + QLatin1Char('=') + v1 + QLatin1Char(',') + f2 + QLatin1Char('=') + v2;
            // The first competitor only is in the archive.
            if (v2 != QStringLiteral("ABC9000")) return false;
            // All four figures are filled, whatever was chosen, so the test can see that the
            // refused ones are not taken over.
            found.StartSequence = 7;
            found.BibNumber = QStringLiteral("77");
            found.RankingNumber = 12;
            found.RankingKoef = 1234.5;
            return true;
        };
        auto w = openDrawingPage();
        ScriptedDialogs dialogs;
        // Start sequence and ranking points, not the numbers and places.
        dialogs.answers = {mrYes, mrNo, mrNo, mrYes};
        w->btReadStartSeq->click();
        QCOMPARE(dialogs.boxes.size(), 4);
        // One search for each of the three competitors, including the one without a national code.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0), QStringLiteral("clubShort=ABC,nationalCode=ABC9000"));
        QVERIFY(FindRun(1, 0, 0, ids.at(0)));
        QCOMPARE(RunBuf.StartSeq, 7);
        QVERIFY(RunBuf.StartNo.trimmed().isEmpty());
        QVERIFY(LoadCompetitor(ids.at(0), false));
        // The place 12 was found but refused, so it stays 0, while the points 1234.5 are taken.
        QCOMPARE(int(PersonBuf.Ranking), 0);
        QCOMPARE(PersonBuf.RankPoints, 1234.5);
        QVERIFY(FindRun(1, 0, 0, ids.at(1)));
        // A competitor the archive doesn't know must not inherit the figures found for the one
        // before.
        QCOMPARE(RunBuf.StartSeq, 0);
        QVERIFY(LoadCompetitor(ids.at(1), false));
        QCOMPARE(PersonBuf.RankPoints, 0.0);
    }

    void archiveCopyFillsOnlyEmptyFields()
    {
        QVERIFY(openEvent());
        const int32_t xyz = EventStore::addClub(QStringLiteral("XYZ"));
        const int32_t blank = AppendCompetitor(0, 0, 0, 0, 2, QString());
        QVERIFY(blank > 0);
        auto w = openWindow();
        TPersonArchiveRecord found;
        found.FullName = QStringLiteral("Novák Jiří");
        found.ClubShortName = QStringLiteral("XYZ");
        found.NationalCode = QStringLiteral("XYZ8501");
        found.Licence = QStringLiteral("A");
        found.ECard = 123456;
        found.ClassNames[0] = QStringLiteral("D21");
        for (const int32_t id : {ids.at(0), blank}) {
            // The copy goes to the grid's current row, so the row has to be set before each call.
            w->Single->SetRow(w->Single->Rows.RowOfKey(TCasy::MakeKey(1, 0, id, 0)));
            w->CopyArchiveRowToCompetitor(found);
        }
        // A competitor with its fields set keeps them.
        QVERIFY(LoadCompetitor(ids.at(0), false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Adam Petr"));
        QCOMPARE(int(PersonBuf.Id_Club), abc);
        // Adam has no national code and no card in the fixture, so these two are filled while his
        // name, club and class stay.
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("XYZ8501"));
        QVERIFY(FindRun(1, 0, 0, ids.at(0)));
        QCOMPARE(int(RunBuf.Id_Categ), h21);
        QCOMPARE(RunBuf.ChipNo, 123456);
        // The empty one takes everything.
        QVERIFY(LoadCompetitor(blank, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Novák Jiří"));
        QCOMPARE(int(PersonBuf.Id_Club), xyz);
        // The archive gives the licence as a letter and the person keeps a number, so the expected
        // value goes through the same conversion.
        QCOMPARE(PersonBuf.Lic, LicLetterToNumber(QStringLiteral("A")));
        QVERIFY(FindRun(1, 0, 0, blank));
        QCOMPARE(int(RunBuf.Id_Categ), d21);
        // Its entry is now booked on its club.
        QVERIFY(ReadRecordById(rkClub, xyz));
        QCOMPARE(int(ClubBuf.Count), 1);
    }

    // Set TRELKIN_SCREENSHOTS to a folder to get the window of 500 competitors in both
    // languages as PNG files.
    void windowOfFiveHundredCompetitors()
    {
        QVERIFY(event.open(StoreMode::Tables));
        EventSettingsBuf.VisibleColumns = 2147483647;
        for (int stage = 1; stage <= MaxStages; ++stage)
            EventSettingsBuf.TeamStage[stage] = 0;
        QList<int32_t> classes;
        for (const char *name : {"D21", "H21", "D35", "H35", "H50"})
            classes << addClass(QLatin1String(name), 0, 0, 1);
        QList<int32_t> clubs;
        for (const char *name : {"ABC", "BOR", "KAM", "LPU", "SJC"})
            clubs << EventStore::addClub(QLatin1String(name));
        // The clubs take turns and the classes come in blocks of 100. For i = 237 that is club 237
        // % 5 = 2, KAM, and class 237 / 100 = 2, D35, with the name "Competitor 238".
        for (int i = 0; i < 500; ++i)
            AppendCompetitor(0, 0, clubs.at(i % 5), classes.at(i / 100), 2,
                QStringLiteral("Competitor %1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // Empty when the variable isn't set. The window is still opened and checked in both
        // languages then, just without saving pictures.
        const QString folder = qEnvironmentVariable("TRELKIN_SCREENSHOTS");
        for (int language : {1, 2}) {
            // The language has to be chosen and its table loaded before the window is made,
            // because its title is expected in that language. A new window is created in each
            // round.
            LanguageIndex = uint16_t(language);
            LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
            auto w = openWindow();
            QCOMPARE(w->Single->Rows.Count(), 500);
            QCOMPARE(w->windowTitle(),
                language == 1 ? QStringLiteral("Závodníci") : QStringLiteral("Competitors"));
            if (!folder.isEmpty())
                QVERIFY(w->grab().save(folder
                    + QStringLiteral("/competitors-%1.png").arg(language == 1 ? "cs" : "en")));
        }
        // The loaded table would otherwise stay in force for later tests; the language index
        // itself is put back by init.
        ResetLangTable();
    }
};

// Supplies main for the test program. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestCompetitorsWindow)
#include "tst_competitorswindow.moc"
