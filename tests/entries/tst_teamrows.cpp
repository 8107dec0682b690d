/*
 * Checks how TTeamRows lists relay teams and passes cell edits on to the team, its clubs and the
 * runs of its legs; one case copies an archive person onto a leg. Each test calls openEvent first,
 * which fills a store with one class, two clubs and one team, and cleanup closes that store again.
 * Records travel through global buffers such as TeamBuf, RunBuf and PersonBuf, so a record has to
 * be read into its buffer before its fields are compared.
 */
#include "archive/ArchiveU.h"
#include "common/ProgramIni.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/TeamRecords.h"
#include "data/Teams.h"
#include "entries/CompetitorRows.h"
#include "entries/EZavodni.h"
#include "entries/TeamRows.h"
#include "support/EventStore.h"
#include "support/FakeCompetitorsWindow.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

class TestTeamRows : public QObject
{
    Q_OBJECT

    EventStore event;
    // QtTest runs all cases on one object, so these ids outlive a case; they are valid only after
    // openEvent has set them for the current store.
    int32_t abc = 0;
    int32_t xyz = 0;
    int32_t team = 0;

    // A relay class of three legs and a team of club ABC in it.
    bool openEvent()
    {
        if (!event.open(StoreMode::Tables)) return false;
        const int32_t course = EventStore::addCourse(1, QStringLiteral("C3"), 3);
        EventStore::addClass(QStringLiteral("R3"), {course});
        // The expected leg strings rely on this order: ABC gets id 1 and XYZ id 2.
        abc = EventStore::addClub(QStringLiteral("ABC"));
        xyz = EventStore::addClub(QStringLiteral("XYZ"));
        team = CreateRelayTeam(abc, 1, QStringLiteral("ABC 1"), nullptr, 20, 15, false);
        return team > 0;
    }

    // The clubs of the team's members and whether their runs compete, leg by leg.
    static QString legs(int32_t teamId)
    {
        QStringList out;
        for (int leg = 1; leg <= 3; ++leg) {
            if (!FindTeamRun(1, teamId, leg)) {
                // A missing leg keeps its place in the string, so losing leg 2 gives "1 - 1" and
                // not "1 1".
                out << QStringLiteral("-");
                continue;
            }
            // Taken out before LoadCompetitor runs, so the flag does not depend on what that call
            // leaves in the shared RunBuf.
            const bool noOrder = RunBuf.NoOrder;
            LoadCompetitor(RunBuf.Id_Comp, false);
            out << QStringLiteral("%1%2").arg(PersonBuf.Id_Club).arg(noOrder ? "n" : "");
        }
        return out.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    void cleanup() { event.close(); }

    // A person copied from the archive onto a leg of a team without a class gives it the card,
    // not the class: that would take the leg out of its team.
    void archiveCopyKeepsALegInItsTeam()
    {
        QVERIFY(openEvent());
        // The class named in the archive record has to exist; otherwise the class staying 0 would
        // prove nothing.
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        QVERIFY(FindTeamRun(1, team, 2));
        RunBuf.Id_Categ = 0;
        RunBuf.ChipNo = 0;
        WriteCurrentRecord(rkRun);
        const int64_t key = TCasy::MakeKey(1, team, RunBuf.Id_Comp, 2);
        TPersonArchiveRecord found;
        found.FullName = QStringLiteral("Novák Jiří");
        found.ECard = 123456;
        found.ClassNames[0] = QStringLiteral("H21");
        QVERIFY(CopyArchivePersonToRun(found, key));
        // Finding the leg again shows that it still belongs to the team and refills RunBuf from
        // the store for the two comparisons.
        QVERIFY(FindTeamRun(1, team, 2));
        QCOMPARE(int(RunBuf.Id_Categ), 0);
        QCOMPARE(RunBuf.ChipNo, 123456);
    }

    void cellEditsReachTheTeamAndItsLegs_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("legClubs");
        QTest::newRow("club moves the members") << int(tcClub) << "ABC 1" << "XYZ" << "XYZ"
                                                << "2 2 2";
        // With the team named Vakant an empty club is accepted: the cell shows "---" and the
        // members get club 10000.
        QTest::newRow("club of a vacant team") << int(tcClub) << "Vakant" << "" << "---"
                                               << "10000 10000 10000";
        QTest::newRow("not competing reaches the runs")
            << int(tcNoOrder) << "ABC 1" << "1" << "1" << "1n 1n 1n";
        QTest::newRow("a name leaves the legs") << int(tcName) << "ABC 1" << "Alfa" << "Alfa"
                                                << "1 1 1";
    }
    void cellEditsReachTheTeamAndItsLegs()
    {
        QFETCH(int, col);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, legClubs);
        QVERIFY(openEvent());
        QVERIFY(LocateRecord(rkTeam, team) && GetRecordById(rkTeam, team));
        TeamBuf.TeamName = name;
        WriteCurrentRecord(rkTeam);
        FakeCompetitorsWindow window;
        ScriptedDialogs dialogs;
        TTeamRows rows(&window);
        QCOMPARE(rows.Fill(0), 1);
        QCOMPARE(rows.Count(), 1);
        // Rows count from 1, and the result is a set of flags, so only the repaint bit is tested.
        const unsigned effect = rows.SetCellText(col, 1, text);
        QVERIFY(effect & teRepaintRow);
        QCOMPARE(rows.CellText(col, 1), shown);
        QCOMPARE(legs(team), legClubs);
        QVERIFY(dialogs.boxes.isEmpty());
        // The team's entry moves with its club.
        if (col == tcClub && text == QLatin1String("XYZ")) {
            QVERIFY(ReadRecordById(rkClub, abc));
            QCOMPARE(int(ClubBuf.Count), 0);
            QVERIFY(ReadRecordById(rkClub, xyz));
            QCOMPARE(int(ClubBuf.Count), 1);
        }
    }

    void filterAndOrderListTheStageTeams()
    {
        QVERIFY(openEvent());
        const int32_t second = CreateRelayTeam(xyz, 1, QStringLiteral("Aaa"), nullptr, 20, 15, false);
        QVERIFY(second > 0);
        FakeCompetitorsWindow window;
        TTeamRows rows(&window);
        rows.Fill(0);
        QCOMPARE(rows.ListRowKeys(), QList<int64_t>({team, second}));
        // The expected order needs a comparison that ignores case: by character code the "B" of
        // "ABC 1" would come before the second "a" of "Aaa".
        window.sort = 3; // by name
        rows.Fill(0);
        QCOMPARE(rows.ListRowKeys(), QList<int64_t>({second, team}));
        window.filter = FilterClub;
        window.clubText = QStringLiteral("ABC");
        // The team passed to Fill is the one the club filter hides, and the answer is still 1.
        QCOMPARE(rows.Fill(second), 1);
        QCOMPARE(rows.ListRowKeys(), QList<int64_t>({team}));
    }
};

QTEST_GUILESS_MAIN(TestTeamRows)
#include "tst_teamrows.moc"
