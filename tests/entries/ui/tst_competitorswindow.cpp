#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "data/Times.h"
#include "entries/EZavodni.h"
#include "entries/TeamRows.h"
#include "entries/ui/EZavodni.h"
#include "entries/ui/ZavGrid.h"
#include "finish/CardStation.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include "support/SimulatorStation.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <memory>

namespace {

// A class of the fixture with its start settings in every stage.
int32_t addClass(const QString &name, double firstStart, double lastStart, double interval,
    int course = 0)
{
    InitClassBuffer();
    ClassBuf.Name = name;
    for (int stage = 1; stage <= MaxStages; ++stage) {
        ClassBuf.FirstStart[stage] = firstStart;
        ClassBuf.LastStart[stage] = lastStart;
        ClassBuf.StartInterval[stage] = interval;
        ClassBuf.Course[stage] = int16_t(course);
    }
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

TMinSec startOf(int stage, int competitorId)
{
    return FindRun(stage, 0, 0, competitorId) ? PackedToMinSec(RunBuf.StartTime) : -1;
}

QStringList teamRuns(int32_t teamId)
{
    QStringList runs;
    for (const QString &run : EventStore::runList()) {
        if (run.section(QLatin1Char('/'), 1, 1).toInt() == teamId) runs << run;
    }
    return runs;
}

} // namespace

class TestCompetitorsWindow : public QObject
{
    Q_OBJECT

    EventStore event;
    int32_t d21 = 0;
    int32_t h21 = 0;
    int32_t abc = 0;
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
        d21 = addClass(QStringLiteral("D21"), 10, 20, interval);
        h21 = addClass(QStringLiteral("H21"), 10, 30, interval);
        abc = EventStore::addClub(QStringLiteral("ABC"));
        ids.clear();
        for (const char *name : {"Adam Petr", "Bílá Eva", "Černý Jan"})
            ids << AppendCompetitor(0, 0, abc, h21, 2, QString::fromUtf8(name));
        for (int stage = 1; stage <= stages; ++stage) {
            for (int i = 0; i < ids.size(); ++i) {
                if (!FindRun(stage, 0, 0, ids.at(i))) return false;
                RunBuf.StartTime = MinSecToPacked(10 + 2 * i);
                WriteCurrentRecord(rkRun);
            }
        }
        return true;
    }

    // A relay stage with classes of 4 and 3 legs and one team of 4 legs of the club.
    int32_t openRelayEvent()
    {
        if (!event.open(StoreMode::Tables, 1)) return -1;
        EventSettingsBuf.VisibleColumns = 2147483647;
        EventSettingsBuf.TeamStage[1] = 1;
        const int32_t four = EventStore::addCourse(1, QStringLiteral("C4"), 4);
        const int32_t three = EventStore::addCourse(1, QStringLiteral("C3"), 3);
        addClass(QStringLiteral("R4"), 0, 0, 0, four);
        addClass(QStringLiteral("R3"), 0, 0, 0, three);
        abc = EventStore::addClub(QStringLiteral("ABC"));
        LastClubId = abc;
        LastClassId = 1;
        return CreateRelayTeam(abc, 1, QStringLiteral("ABC 1"), nullptr, 20, 15, false);
    }

    std::unique_ptr<TfEditZavodnik> openWindow()
    {
        auto window = std::make_unique<TfEditZavodnik>();
        window->show();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        LanguageIndex = 2;
        LastClubId = 0;
        LastClassId = 0;
    }
    void cleanup() { event.close(); }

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
        QVERIFY(event.open(StoreMode::Tables));
        ScriptedDialogs dialogs;
        dialogs.answers = {TModalResult(answer)};
        const bool opened = WithModal<TfEditZavodnik>(
            [] { ShowCompetitorsWindow(nullptr); }, [](TfEditZavodnik &w) { w.close(); });
        QCOMPARE(opened, opens);
        QVERIFY(!dialogs.boxes.isEmpty());
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("No class has been defined.Continue?"));
        QCOMPARE(dialogs.boxes.at(0).type, mtWarning);
    }

    void pagesSetFilterAndSort_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<int>("rows");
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
        w->PageControl1->setCurrentIndex(page);
        QCOMPARE(w->PageState(), page);
        QCOMPARE(w->FilterKind(), filter);
        QCOMPARE(w->SortOrder(), sort);
        QCOMPARE(w->cbFilter->isEnabled(), page == PageEntries);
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
        QTest::newRow("beginning, 2") << 2.0 << true << 8.0;
        QTest::newRow("end, 2") << 2.0 << false << 32.0;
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
        dialogs.answers = {mrYes, beginning ? mrYes : mrNo};
        w->btDohlasit->click();
        QCOMPARE(dialogs.boxes.size(), 2);
        const int32_t added = PhysicalRecordCount(rkPerson);
        QCOMPARE(added, ids.last() + 1);
        QVERIFY(LoadCompetitor(added, false));
        QCOMPARE(PersonBuf.FeeType, uint16_t(4));
        QCOMPARE(PersonBuf.Id_Club, uint16_t(0));
        for (int stage = 1; stage <= 2; ++stage) {
            QVERIFY(qAbs(startOf(stage, added) - start) < 0.001);
            QVERIFY(ReadRecordById(rkClass, h21));
            const double moved = beginning ? ClassBuf.FirstStart[stage] : ClassBuf.LastStart[stage];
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
        const int32_t jan = ids.at(2);
        for (int stage = 1; stage <= 3; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, jan));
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
        w->Single->SetRow(w->Single->Rows.RowOfKey(TCasy::MakeKey(1, 0, jan, 0)));
        ScriptedDialogs dialogs;
        dialogs.answers = {mrYes};
        w->btOdhlasit->click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.startsWith(
            QStringLiteral("Cancel registration for competitor No. %1").arg(jan)));
        QCOMPARE(w->ListedCount(), listed - 1);
        QVERIFY(LoadCompetitor(jan, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Vakant"));
        QCOMPARE(int(PersonBuf.Id_Club), VacantClubId);
        for (int stage = 1; stage <= 3; ++stage) {
            QVERIFY(FindRun(stage, 0, 0, jan));
            QCOMPARE(RunBuf.ChipNo, 0);
            QVERIFY(!RunBuf.ChipLent);
            QVERIFY(qAbs(PackedToMinSec(RunBuf.StartTime) - 14) < 0.001);
        }
    }

    void cardReadOnTheLastRowStaysThere()
    {
        QVERIFY(openEvent(2));
        EventSettingsBuf.ElectronicPunching = 1;
        EventSettingsBuf.StationPort1 = 1;
        EventSettingsBuf.StationBaud1 = 1;
        TrknConfig.SITimeSwitchOn = 15;
        PtyPair pty;
        QVERIFY(pty.start());
        QFile ini(QDir(SettingsFolder).filePath(QStringLiteral("trkn.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SerialPorts]\r\nCOM1=" + pty.A().toUtf8() + "\r\n");
        ini.close();
        // One recorded card of the simulator: its number, then check, start and finish.
        const QString simFolder = event.dataFolder();
        QFile data(simFolder + QStringLiteral("/data.epl"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("2026.05.17 10:00:00312345    0.00   1.00  25.30\r\n");
        data.close();
        SimulatorStation station;
        station.simulator.Hours = 10;
        QVERIFY(station.simulator.OpenDataFile(false, simFolder));
        QVERIFY(station.open(pty.B()));

        InstallCardStation();
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QVERIFY(w->chbSI->isEnabled());
        const int last = w->Single->Rows.Count();
        w->Single->SetRow(last);
        w->chbSI->click();
        QCOMPARE(w->lbSIVersion->text(), QStringLiteral("ON"));
        station.port.Write(station.simulator.CardInsertionFrame(sctVersion5));
        const int32_t jan = ids.at(2);
        QTRY_VERIFY_WITH_TIMEOUT(FindRun(1, 0, 0, jan) && RunBuf.ChipNo == 312345, 20000);
        QVERIFY(FindRun(2, 0, 0, jan));
        QCOMPARE(RunBuf.ChipNo, 312345);
        QCOMPARE(w->Single->Row(), last);
        const int card = w->Single->Rows.FieldColumn(zfCard);
        QCOMPARE(w->Single->CellText(card, last), QStringLiteral("312345"));
        // A page change switches the station off.
        w->PageControl1->setCurrentIndex(PageDrawing);
        QCOMPARE(w->lbSIVersion->text(), QStringLiteral("OFF"));
        QVERIFY(!w->chbSI->isChecked());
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
        const QStringList before = teamRuns(team);

        teams.SetCellText(tcClass, 1, QStringLiteral("R3"));
        QCOMPARE(teamRuns(team), QStringList(before.mid(0, 3)).replaceInStrings(":1", ":2"));
        QCOMPARE(w->Legs->Rows.Count(), 3);
        // The leg's person stays.
        QCOMPARE(RecordCount(rkPerson), 4);

        teams.SetCellText(tcClass, 1, QStringLiteral("R4"));
        const QStringList after = teamRuns(team);
        QCOMPARE(after.size(), 4);
        QVERIFY(after.at(3).startsWith(QStringLiteral("1/%1/4/").arg(team)));
        const int32_t newcomer = after.at(3).section(QLatin1Char('/'), 3).section(QLatin1Char(':'), 0, 0).toInt();
        QVERIFY(LoadCompetitor(newcomer, false));
        QCOMPARE(int(PersonBuf.Id_Club), abc);
        QCOMPARE(w->Legs->Rows.Count(), 4);
    }

    void teamDeletionIsRefused()
    {
        QVERIFY(openRelayEvent() > 0);
        auto w = openWindow();
        ScriptedDialogs dialogs;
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

    void anEmptyEventGetsOneRowAndOneTeam()
    {
        QVERIFY(event.open(StoreMode::Tables));
        EventSettingsBuf.TeamStage[1] = 1;
        addClass(QStringLiteral("R"), 0, 0, 0);
        ScriptedDialogs dialogs;
        auto w = openWindow();
        QCOMPARE(w->Single->Rows.Count(), 1);
        QCOMPARE(w->Teams->Rows.Count(), 1);
        QCOMPARE(RecordCount(rkTeam), 1);
        // The class has no legs and none were given: the first team runs one.
        QCOMPARE(w->Legs->Rows.Count(), 1);
        QCOMPARE(RecordCount(rkPerson), 2);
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
        for (int i = 0; i < 500; ++i)
            AppendCompetitor(0, 0, clubs.at(i % 5), classes.at(i / 100), 2,
                QStringLiteral("Competitor %1").arg(i + 1, 3, 10, QLatin1Char('0')));
        const QString folder = qEnvironmentVariable("TRELKIN_SCREENSHOTS");
        for (int language : {1, 2}) {
            LanguageIndex = uint16_t(language);
            LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
            auto w = openWindow();
            QCOMPARE(w->Single->Rows.Count(), 500);
            QCOMPARE(w->windowTitle(),
                language == 1 ? QStringLiteral("Závodníci") : QStringLiteral("Competitors"));
            if (!folder.isEmpty())
                QVERIFY(w->grab().save(
                    folder + QStringLiteral("/competitors-%1.png").arg(language == 1 ? "cs" : "en")));
        }
        ResetLangTable();
    }
};

QTEST_MAIN(TestCompetitorsWindow)
#include "tst_competitorswindow.moc"
