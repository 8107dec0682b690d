/*
 * Checks relay team creation and the lookup of team variants against a store that each test opens
 * for itself, with one data row per store mode. The tests share global state with the code they
 * call: CurrentStage, the event settings, the selected class and the record buffers. A record
 * therefore has to be loaded into its buffer before it is changed, and written back before
 * CreateRelayTeam() runs. Results are then read from the buffers, the run list, the collected
 * lines and the recorded dialogs.
 */
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/Teams.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// Keeps the lines in the order they arrive, so a test can compare the whole output at once.
class LineSink : public TTeamLineSink
{
public:
    void AddTeamLine(const QString &line) override { lines << line; }
    QStringList lines;
};

// InitTeamVariantBuffer() runs while CurrentStage holds the wanted stage, and the old stage is
// back before the fields are filled, so the caller never sees the switch. Returns the id of the
// appended record, or -1 when the append fails.
int32_t addVariant(int stage, int classId, int teamNo, int variantNo)
{
    const int32_t saved = CurrentStage;
    CurrentStage = stage;
    InitTeamVariantBuffer();
    CurrentStage = saved;
    TeamVariantBuf.ClassId = int16_t(classId);
    TeamVariantBuf.TeamNo = int16_t(teamNo);
    TeamVariantBuf.VariantNo = variantNo;
    if (!AppendCurrentRecord(rkTeamVariant)) return -1;
    return GetBufferId(rkTeamVariant);
}

} // namespace

class TestTeams : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    // QtTest calls this after every data row, also after a failed one, so a row that stops early
    // leaves no open store, changed stage or selection for the next.
    void cleanup()
    {
        event.close();
        CurrentStage = 1;
        ResetPickerSelection();
    }

    // The variant of a team is found by class and team number, the same record in every stage.
    void teamVariants_data() { EventStore::modeRows(); }
    void teamVariants()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 3));
        // The key is class * 1000 + team number, here 12 * 1000 + 7. The first argument, the
        // stage, has no effect: 1 and 9 give the same key.
        QCOMPARE(TeamKey(1, 12, 7), 12007);
        QCOMPARE(TeamKey(9, 12, 7), 12007);
        QCOMPARE(TTeam::MakeKey(2, 3, 45), 3045);
        // Class 12 team 6 and class 13 team 7 each share one number with the wanted record, so a
        // lookup by class or team alone could return 2 or 4 instead of 5.
        addVariant(1, 12, 6, 2);
        addVariant(1, 12, 7, 5);
        addVariant(1, 13, 7, 4);

        TTeamRecord team;
        InitTeamBuffer(team);
        team.Id_Categ = 12;
        team.NoInCateg = 7;
        for (int stage : {1, 3}) {
            CurrentStage = stage;
            QCOMPARE(GetTeamVariantNo(team), 5);
        }
        // No variant was stored for team 8 of class 12, which is reported as -1.
        team.NoInCateg = 8;
        QCOMPARE(GetTeamVariantNo(team), -1);

        // CreateFind() hands back an object even on a miss, so Found has to be tested before Rec
        // is used, and the object has to be released in both cases. FreeAndNil() also sets the
        // pointer to null.
        TTeam *found = TTeam::CreateFind(TeamKey(2, 13, 7));
        QVERIFY(found->Found);
        QCOMPARE(found->RecordKind, rkTeamVariant);
        QCOMPARE(found->Rec.VariantNo, 4);
        TTeam::FreeAndNil(found);
        QVERIFY(found == nullptr);
        TTeam *missing = TTeam::CreateFind(TeamKey(2, 13, 8));
        QVERIFY(!missing->Found);
        TTeam::FreeAndNil(missing);
    }

    // A team of a class with four legs gets four new persons of its club, each with the run of
    // its leg in the current stage, the lines of their run keys, and the team's fee booked.
    void relayTeamOfFourLegs_data() { EventStore::modeRows(); }
    void relayTeamOfFourLegs()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        CurrentStage = 2;
        EventSettingsBuf.TimeFeeMode = 2;
        EventSettingsBuf.EntryFeeStages = 2;
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        const int course = EventStore::addCourse(2, QStringLiteral("R4"), 4);
        // The list holds one course per stage: none for stage 1, the course with four legs for
        // stage 2.
        const int cls = EventStore::addClass(QStringLiteral("D4x"), {0, course});
        QVERIFY(GetRecordById(rkClass, cls));
        // Both amounts are due for the team: 300 + 400 = 700, the value expected below for the
        // team and for its club.
        ClassBuf.EntryFees[2][1] = 300;
        ClassBuf.EntryFees[2][2] = 400;
        WriteCurrentRecord(rkClass);
        // Takes person id 1, so the members get ids 2 to 5 and a mix-up of leg number and person
        // id would show in the run list.
        EventStore::addPerson(QStringLiteral("Somebody else"));

        LineSink sink;
        const QString name = QStringLiteral("A team name longer than 22");
        const int team = CreateRelayTeam(club, cls, name, &sink, 20, 15, false);
        QCOMPARE(team, 1);
        QCOMPARE(TeamBuf.Header.Id, team);
        // The name has 26 characters; the record keeps the first 22.
        QCOMPARE(TeamBuf.TeamName, name.left(22));
        QCOMPARE(TeamBuf.Id_Club, uint16_t(club));
        QCOMPARE(TeamBuf.Id_Categ, uint16_t(cls));
        QCOMPARE(TeamBuf.StageNo, uint16_t(2));

        // Each entry reads stage/team/leg/person:class, so 2/1/3/4:1 is leg 3 of team 1 in stage
        // 2, run by person 4 in class 1.
        QCOMPARE(EventStore::runList(), QStringList({"2/1/1/2:1", "2/1/2/3:1", "2/1/3/4:1", "2/1/4/5:1"}));
        for (int person = 2; person <= 5; ++person) {
            QVERIFY(LoadCompetitor(person, false));
            QCOMPARE(PersonBuf.Id_Club, uint16_t(club));
            QCOMPARE(PersonBuf.Name, QString());
            QVERIFY(!IsIndividualEntry(person));
        }
        // A run key joins the stage, four team digits, the leg and five person digits: 2, 0001, 1
        // and 00002 give 20001100002. Each line holds the key twice, right-aligned to 15 and then
        // to 20 characters, the two widths passed to CreateRelayTeam() in the opposite order.
        QCOMPARE(sink.lines,
            QStringList(
                {"    20001100002         20001100002", "    20001200003         20001200003",
                    "    20001300004         20001300004", "    20001400005         20001400005"}));

        // Stage 1 has no first leg of the team: it counts as run.
        QCOMPARE(GetTeamEntryFee(team), 700.0);
        QVERIFY(ReadRecordById(rkClub, club));
        QCOMPARE(ClubBuf.Count, 1);
        QCOMPARE(ClubBuf.EntryFee, 700.0);
        QCOMPARE(ClubBuf.Payment, 700.0);
    }

    // The number of legs comes from the first source that has one: the combined legs of the class
    // (3 wins over a course of 2), then the course, then the typed answer, and last the one-leg
    // default. The question is asked only when the first two give nothing.
    void relayLegsOfTheClass_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("combinedLegs");
        QTest::addColumn<int>("courseLegs"); // 0: no course
        QTest::addColumn<QString>("answer"); // null: cancelled
        QTest::addColumn<bool>("oneLeg");
        QTest::addColumn<int>("members"); // -1: no team
        QTest::addColumn<bool>("asked");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "combined legs")
                << 3 << 2 << QString() << false << 3 << false;
            EventStore::modeRow(name, mode, "course of one leg")
                << 0 << 1 << QString() << false << 1 << false;
            EventStore::modeRow(name, mode, "no course, two legs given")
                << 0 << 0 << QStringLiteral("2") << false << 2 << true;
            EventStore::modeRow(name, mode, "no course, empty answer, one-leg default")
                << 0 << 0 << QStringLiteral("") << true << 1 << true;
            EventStore::modeRow(name, mode, "no course, cancelled, one-leg default")
                << 0 << 0 << QString() << true << 1 << true;
            EventStore::modeRow(name, mode, "no course, empty answer")
                << 0 << 0 << QStringLiteral("") << false << -1 << true;
            EventStore::modeRow(name, mode, "no course, 0 given")
                << 0 << 0 << QStringLiteral("0") << false << -1 << true;
            EventStore::modeRow(name, mode, "no course, 12 given")
                << 0 << 0 << QStringLiteral("12") << false << -1 << true;
            // -1 creates a course record with 0 legs, through the qMax() in the test, while 0
            // creates no course at all. Both lead to the question.
            EventStore::modeRow(name, mode, "course of no legs")
                << 0 << -1 << QStringLiteral("4") << false << 4 << true;
        }
    }
    void relayLegsOfTheClass()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, combinedLegs);
        QFETCH(int, courseLegs);
        QFETCH(QString, answer);
        QFETCH(bool, oneLeg);
        QFETCH(int, members);
        QFETCH(bool, asked);
        QVERIFY(event.open(mode, 1));
        ScriptedDialogs dialogs;
        dialogs.inputs = {answer};
        const int course = courseLegs == 0
            ? 0
            : EventStore::addCourse(1, QStringLiteral("C"), qMax(courseLegs, 0));
        const int cls = EventStore::addClass(QStringLiteral("H10"), {course});
        if (combinedLegs > 0) {
            QVERIFY(GetRecordById(rkClass, cls));
            ClassBuf.CombinedLegs[1] = uint8_t(combinedLegs);
            WriteCurrentRecord(rkClass);
        }
        const int team = CreateRelayTeam(0, cls, QString(), nullptr, 0, 0, oneLeg);
        QCOMPARE(dialogs.queries.isEmpty(), !asked);
        if (asked) {
            QCOMPARE(dialogs.queries.first(),
                QStringLiteral("Class H10 has not course|Number of legs for class H10|"));
        }
        // A refusal must leave nothing behind, neither a team nor some of its persons.
        if (members < 0) {
            QCOMPARE(team, -1);
            QCOMPARE(EventStore::liveIds(rkTeam).size(), 0);
            QCOMPARE(EventStore::liveIds(rkPerson).size(), 0);
            return;
        }
        QCOMPARE(team, 1);
        QCOMPARE(EventStore::liveIds(rkPerson).size(), members);
        QStringList legs;
        // The store is new, so person ids start at 1 and equal the leg numbers.
        for (int leg = 1; leg <= members; ++leg)
            legs << QStringLiteral("1/1/%1/%1:%2").arg(leg).arg(cls);
        QCOMPARE(EventStore::runList(), legs);
    }

    // A class that does not exist is replaced by class 1, which becomes the picked class.
    void missingClassBecomesTheFirst_data() { EventStore::modeRows(); }
    void missingClassBecomesTheFirst()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        const int course = EventStore::addCourse(1, QStringLiteral("C"), 2);
        EventStore::addClass(QStringLiteral("FIRST"), {course});
        // Starts on a class other than 1, so that the change to 1 can be seen.
        SelClassId = 5;
        const int team = CreateRelayTeam(0, 9, QStringLiteral("T"), nullptr, 0, 0, false);
        QCOMPARE(team, 1);
        QCOMPARE(SelClassId, 1);
        QCOMPARE(TeamBuf.Id_Categ, uint16_t(1));
        QCOMPARE(EventStore::runList(), QStringList({"1/1/1/1:1", "1/1/2/2:1"}));
    }

    // The run key holds four team digits: the team after 9999 is refused with a message and
    // nothing is created.
    void teamIdsStopAt9999_data() { EventStore::modeRows(); }
    void teamIdsStopAt9999()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        ScriptedDialogs dialogs;
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        const int course = EventStore::addCourse(1, QStringLiteral("C"), 2);
        const int cls = EventStore::addClass(QStringLiteral("R"), {course});
        // Uses up the ids to the last one that fits, so the next team would be 10000.
        for (int team = 1; team <= 9999; ++team)
            QVERIFY(AppendRecord(rkTeam));
        QCOMPARE(GetBufferId(rkTeam), 9999);
        QCOMPARE(CreateRelayTeam(club, cls, QStringLiteral("T"), nullptr, 0, 0, false), -1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtError);
        QVERIFY(dialogs.boxes[0].message.contains(QLatin1String("9999")));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 0);
        QVERIFY(ReadRecordById(rkClub, club));
        // A refused team is not booked, so the club still counts none.
        QCOMPARE(ClubBuf.Count, 0);
    }
};

// Runs with a QCoreApplication but no GUI. The moc include after it is required because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTeams)
#include "tst_teams.moc"
