/*
 * Checks how entry and card fees are worked out and how they are booked on the accounts of clubs.
 * The data-driven tests open an event in a given store mode, set fee modes in EventSettingsBuf,
 * add classes, competitors and runs, and compare the result with an amount worked out by hand. The
 * booking tests follow one order: take the old fee, change the records, then call the booking
 * function with the old fee. The record buffers are global and are overwritten by reads, so a
 * record is fetched again right before it is edited and written.
 */
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "data/Teams.h"
#include "support/EventStore.h"
#include "support/RunLogCapture.h"
#include "support/ScriptedDialogs.h"

#include <QtTest/QTest>

namespace {

// A class whose fee table row of each entry type is given per stage (missing cells 0).
int32_t addFeeClass(const QString &name, const QMap<int, QList<double>> &rows, int course = 0)
{
    InitClassBuffer();
    ClassBuf.Name = name;
    // The map goes from entry type to fees per stage. Stages count from 1 and the list from 0, so
    // {2, {200, 300}} fills EntryFees[2][1] with 200 and EntryFees[2][2] with 300.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        for (int s = 1; s <= it.value().size(); ++s)
            ClassBuf.EntryFees[it.key()][s] = float(it.value().at(s - 1));
    }
    // The course is set in all stages, whatever the number the event has; the default 0 means no
    // course.
    for (int s = 1; s <= MaxStages; ++s)
        ClassBuf.Course[s] = int16_t(course);
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// The values stand in the order of entry types 1 to 4. A short list is allowed, since value()
// gives 0 past its end.
void setEntryTypeValues(const QList<double> &values)
{
    EventSettingsBuf.EarlyEntry = float(values.value(0));
    EventSettingsBuf.NormalEntry = float(values.value(1));
    EventSettingsBuf.LateEntry = float(values.value(2));
    EventSettingsBuf.InPlaceEntry = float(values.value(3));
}

// Rewrites the individual run of the competitor in the stage.
template<class Edit> void editRun(int stage, int personId, Edit edit)
{
    // Team 0 and leg 0 select the individual run, and FindRun loads it into RunBuf and makes it
    // the current record. When it is missing, QVERIFY marks the test as failed and leaves this
    // helper only, so nothing is written but the caller goes on.
    QVERIFY(FindRun(stage, 0, 0, personId));
    edit(RunBuf);
    WriteCurrentRecord(rkRun);
}

// A copy of the account fields of ClubBuf, so that two accounts can be held and compared while the
// buffer is reused.
struct ClubAccount
{
    double entryFee = 0;
    int count = 0;
    double cardFee = 0;
    int cardNo = 0;
    double payment = 0;
};

ClubAccount storedAccount(int clubId)
{
    ClubAccount a;
    // A club that cannot be read gives an account of zeros.
    if (!ReadRecordById(rkClub, clubId)) return a;
    a.entryFee = ClubBuf.EntryFee;
    a.count = ClubBuf.Count;
    a.cardFee = ClubBuf.CardFee;
    a.cardNo = ClubBuf.CardNo;
    a.payment = ClubBuf.Payment;
    return a;
}

// The club's account as its entries add up now, computed from scratch.
ClubAccount accountFromEntries(int clubId)
{
    ClubAccount a;
    // A person's rental on one leg counts as one card however many stages it covers: a fee of 60
    // for two stages adds 60 to cardFee and 1 to cardNo.
    auto addCard = [&](double fee) {
        a.cardFee += fee;
        if (fee > 0) ++a.cardNo;
    };
    // The fees come from the same functions the bookings use. The comparison therefore checks that
    // no booking was missed or doubled, not that the fees themselves are right.
    for (int32_t person : EventStore::liveIds(rkPerson)) {
        ReadRecordById(rkPerson, person);
        if (PersonBuf.Id_Club != clubId) continue;
        // A relay member pays no entry fee of their own, as the team pays it below, but their
        // rented cards are still charged to their own club.
        if (IsIndividualEntry(person)) {
            a.entryFee += ZjistiVklad(person);
            ++a.count;
            addCard(GetCardFee(person, 0, 0));
            continue;
        }
        // The same leg has a run in each stage, while GetCardFee already covers the stages of a
        // leg. The distinct pairs of team and leg are collected first so that a leg is not charged
        // twice.
        QList<QPair<int, int>> legs;
        for (int32_t run : EventStore::liveIds(rkRun)) {
            ReadRecordById(rkRun, run);
            const QPair<int, int> leg(RunBuf.Id_Team, RunBuf.Leg);
            if (RunBuf.Id_Comp == person && RunBuf.Id_Team != 0 && !legs.contains(leg))
                legs.append(leg);
        }
        // The legs are walked after the scan of the runs has ended, so GetCardFee cannot disturb
        // RunBuf in the middle of it.
        for (const auto &[team, leg] : legs)
            addCard(GetCardFee(person, team, leg));
    }
    for (int32_t team : EventStore::liveIds(rkTeam)) {
        ReadRecordById(rkTeam, team);
        if (TeamBuf.Id_Club != clubId) continue;
        a.entryFee += GetTeamEntryFee(team);
        ++a.count;
    }
    // These tests book no payments of other kinds, so the balance is the sum of both fees.
    a.payment = a.entryFee + a.cardFee;
    return a;
}

// Stands in for the fee summary window and notes the club shown at each call. It registers itself
// for its own lifetime, and the destructor withdraws the pointer so that later bookings do not
// call a destroyed object.
class RecordingSummary : public TClubFeeSummaryUi
{
public:
    RecordingSummary() { SetClubFeeSummaryUi(this); }
    ~RecordingSummary() override { SetClubFeeSummaryUi(nullptr); }
    // The name is read from ClubBuf at the moment of the call, so this also shows which club the
    // booking code had loaded.
    void ShowClubFeeSummary() override { shown.append(ClubBuf.ShortName); }
    QStringList shown;
};

} // namespace

class TestEntryFees : public QObject
{
    Q_OBJECT

    EventStore event;
    RunLogCapture runLog;

private Q_SLOTS:
    // The log is captured for the whole run of the class; a test that reads it clears it first.
    void initTestCase() { runLog.start(3); }
    void cleanupTestCase() { runLog.stop(); }
    void cleanup()
    {
        // The store is a member shared by all tests, so it is closed after each data row before
        // the next one opens it in another mode.
        event.close();
        CurrentStage = 1;
    }

    // ---- The fee matrix: one competitor of one class, its runs as `runs` says per stage
    // (1 runs, 0 does not run, -1 no run record); the class's fee table rows are the normal
    // fee (entry type 2) and the row of the entry type.

    void entryFee_data()
    {
        // The mode column comes first and modeRow fills it, so each case below runs once per store
        // mode.
        EventStore::addModeColumn();
        QTest::addColumn<int>("timeFeeMode");
        QTest::addColumn<int>("multistage");
        QTest::addColumn<int>("entryType");
        QTest::addColumn<QList<double>>("values"); // of entry types 1..4
        QTest::addColumn<QList<double>>("normal"); // per stage
        QTest::addColumn<QList<double>>("typeRow"); // per stage, of the entry type
        QTest::addColumn<QList<int>>("runs");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<double>("fee");
        // What the values mean depends on the time-fee mode: per cent of the normal fee in mode 0,
        // an amount added to it in mode 1, unused in mode 2, which reads the class table. A late
        // entry in mode 0 thus pays 150 % of 200, which is 300.
        const QList<double> values {80, 100, 150, 50};
        for (const auto &[name, mode] : EventStore::modes()) {
            using D = QList<double>;
            using I = QList<int>;
            // One stage.
            EventStore::modeRow(name, mode, "per cent of normal")
                << 0 << 0 << 3 << values << D {200} << D {} << I {1} << true << 300.0;
            // In a one-stage event a competitor who does not run pays nothing.
            EventStore::modeRow(name, mode, "per cent, not running")
                << 0 << 0 << 3 << values << D {200} << D {} << I {0} << true << 0.0;
            // The normal fee of 200 plus the late amount of 50.
            EventStore::modeRow(name, mode, "additional amount")
                << 1 << 0 << 3 << D {0, 0, 50, 0} << D {200} << D {} << I {1} << true << 250.0;
            // The early row of the class is taken as it stands, 120, without regard to the normal
            // 200 or the 80 per cent.
            EventStore::modeRow(name, mode, "class table")
                << 2 << 0 << 1 << values << D {200} << D {120} << I {1} << true << 120.0;
            // Entry type 4 takes the fourth value: 50 % of 200.
            EventStore::modeRow(name, mode, "in place, per cent")
                << 0 << 0 << 4 << values << D {200} << D {} << I {1} << true << 100.0;
            EventStore::modeRow(name, mode, "one stage, class-table multistage")
                << 2 << 3 << 2 << values << D {200} << D {200} << I {1} << true << 200.0;
            // Entry types outside 1 to 4 cost nothing, even though the class has a normal fee.
            EventStore::modeRow(name, mode, "entry type 0")
                << 1 << 0 << 0 << values << D {200} << D {} << I {1} << true << 0.0;
            EventStore::modeRow(name, mode, "entry type 5")
                << 1 << 0 << 5 << values << D {200} << D {} << I {1} << true << 0.0;
            // Time-fee modes above 2 give no fee, although both the normal and the type row hold
            // 200.
            EventStore::modeRow(name, mode, "unknown time-fee mode")
                << 3 << 0 << 2 << values << D {200} << D {200} << I {1} << true << 0.0;
            // Without a class there is no normal fee to add to, and the additional 100 is not
            // charged on its own.
            EventStore::modeRow(name, mode, "no class, additional amount")
                << 1 << 0 << 2 << values << D {200} << D {} << I {1} << false << 0.0;
            // Several stages: "Total", "Stage", "Every stage", "Class table".
            EventStore::modeRow(name, mode, "total, running only stage 2")
                << 2 << 0 << 2 << values << D {200, 300} << D {200, 300} << I {0, 1} << true
                << 200.0;
            // In the total mode the stage 1 fee is due once, and the runs do not matter: it stays
            // 200 even when no stage is run, unlike in a one-stage event.
            EventStore::modeRow(name, mode, "total, running none")
                << 2 << 0 << 2 << values << D {200, 300} << D {200, 300} << I {0, 0} << true
                << 200.0;
            // The stage 1 fee times the number of stages run, 2 x 200. The 300 of stage 2 is not
            // used in this mode.
            EventStore::modeRow(name, mode, "stage, running both")
                << 2 << 1 << 2 << values << D {200, 300} << D {200, 300} << I {1, 1} << true
                << 400.0;
            // The stage run is the second one, yet the price is still that of stage 1.
            EventStore::modeRow(name, mode, "stage, running only stage 2")
                << 2 << 1 << 2 << values << D {200, 300} << D {200, 300} << I {0, 1} << true
                << 200.0;
            // The percentage applies to the stage 1 fee before it is multiplied: 150 % of 200,
            // twice.
            EventStore::modeRow(name, mode, "stage, per cent late")
                << 0 << 1 << 3 << values << D {200, 300} << D {} << I {1, 1} << true << 600.0;
            // Here each stage run has its own price, 200 + 300.
            EventStore::modeRow(name, mode, "every stage, running both")
                << 2 << 2 << 2 << values << D {200, 300} << D {200, 300} << I {1, 1} << true
                << 500.0;
            // Stage 1 is not run, so only the 300 of stage 2 is due.
            EventStore::modeRow(name, mode, "every stage, running only stage 2")
                << 2 << 2 << 2 << values << D {200, 300} << D {200, 300} << I {0, 1} << true
                << 300.0;
            // The additional amount is charged with each stage: (200 + 80) + (300 + 80) = 660.
            EventStore::modeRow(name, mode, "every stage, additional early")
                << 1 << 2 << 1 << values << D {200, 300} << D {} << I {1, 1} << true << 660.0;
            // In this mode the column is the number of stages run, not a stage number. Stages 1
            // and 3 make two, so the fee is column 2, 180.
            EventStore::modeRow(name, mode, "class table, running two of three")
                << 2 << 3 << 2 << values << D {100, 180, 250} << D {100, 180, 250} << I {1, 0, 1}
                << true << 180.0;
            // Three stages run select column 3, 250, and the early 80 % of it is 200.
            EventStore::modeRow(name, mode, "class table, running all, per cent early")
                << 0 << 3 << 1 << values << D {100, 180, 250} << D {} << I {1, 1, 1} << true
                << 200.0;
            // No stage run means there is no column to read, so the fee is 0.
            EventStore::modeRow(name, mode, "class table, running none")
                << 2 << 3 << 2 << values << D {100, 180, 250} << D {100, 180, 250} << I {0, 0, 0}
                << true << 0.0;
            // The same choice of column in the late row: two stages run give 230.
            EventStore::modeRow(name, mode, "class table, late row")
                << 2 << 3 << 3 << values << D {100, 180, 250} << D {130, 230, 330} << I {1, 1, 0}
                << true << 230.0;
            // A missing run reads as a new one: it runs, but in no class, so it costs nothing.
            EventStore::modeRow(name, mode, "stage, no run record in stage 2")
                << 2 << 1 << 2 << values << D {200, 300} << D {200, 300} << I {1, -1} << true
                << 200.0;
            // The missing run still raises the count to two, which selects 180, while in the stage
            // mode above it adds nothing.
            EventStore::modeRow(name, mode, "class table, no run record counts as run")
                << 2 << 3 << 2 << values << D {100, 180, 250} << D {100, 180, 250} << I {1, -1, 0}
                << true << 180.0;
        }
    }
    void entryFee()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, timeFeeMode);
        QFETCH(int, multistage);
        QFETCH(int, entryType);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, normal);
        QFETCH(QList<double>, typeRow);
        QFETCH(QList<int>, runs);
        QFETCH(bool, withClass);
        QFETCH(double, fee);
        const int stages = int(runs.size());
        QVERIFY(event.open(mode, stages));
        EventSettingsBuf.TimeFeeMode = uint8_t(timeFeeMode);
        EventSettingsBuf.EntryFeeStages = uint8_t(multistage);
        setEntryTypeValues(values);
        // Row 2 is always the normal fee. For entry type 2 a given type row replaces it, which
        // changes nothing here because those rows repeat the same amounts.
        QMap<int, QList<double>> rows {{2, normal}};
        // The range check keeps entry types 0 and 5 from being written into the fee table.
        if (entryType >= 1 && entryType <= 4 && !typeRow.isEmpty()) rows[entryType] = typeRow;
        // With another class stored first, the class under test is not the first class record.
        EventStore::addClass(QStringLiteral("OTHER"));
        const int cls = addFeeClass(QStringLiteral("H21"), rows);
        const int club = EventStore::addClub(QStringLiteral("ABC"));

        // The two leading zeros are team and leg, which makes this an individual entry. It creates
        // the runs that the loop below edits or deletes.
        const int person = AppendCompetitor(
            0, 0, club, withClass ? cls : 0, entryType, QStringLiteral("Runner"));
        QVERIFY(person > 0);
        for (int s = 1; s <= stages; ++s) {
            if (runs[s - 1] == 0) editRun(s, person, [](TRunRecord &r) { r.Run = false; });
            if (runs[s - 1] < 0) {
                // DeleteRecord works on the current record, so the run has to be found first.
                QVERIFY(FindRun(s, 0, 0, person));
                DeleteRecord(rkRun);
            }
        }
        QCOMPARE(ZjistiVklad(person), fee);
        // The general function has to agree with the one for competitors.
        QCOMPARE(GetEntryFeeOf(person, FeeOfCompetitor), fee);

        // A team of the class with the same entry type pays the same when its first leg runs
        // as the competitor does; a missing first leg counts as run in the team's class.
        InitTeamBuffer();
        TeamBuf.Id_Categ = uint16_t(withClass ? cls : 0);
        TeamBuf.FeeType = uint16_t(entryType);
        QVERIFY(AppendCurrentRecord(rkTeam));
        const int team = GetBufferId(rkTeam);
        // Rows with a missing run are left out of the comparison: a competitor's missing run has
        // no class and costs nothing, while a team's missing first leg is charged by the team's
        // class.
        bool sameRuns = true;
        for (int s = 1; s <= stages; ++s) {
            if (runs[s - 1] < 0) {
                sameRuns = false;
                continue;
            }
            // Leg 1 of the team, with no member on it. The fee depends on whether the leg runs,
            // not on who runs it.
            EventStore::addRun(
                s, team, 1, 0, cls, [&](TRunRecord &r) { r.Run = runs[s - 1] != 0; });
        }
        if (sameRuns) QCOMPARE(GetTeamEntryFee(team), fee);
    }

    void missingEntriesCostNothing_data() { EventStore::modeRows(); }
    void missingEntriesCostNothing()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        EventSettingsBuf.TimeFeeMode = 1;
        // The additional amounts are not zero, so a missing competitor or team that was charged by
        // entry type alone would show up.
        setEntryTypeValues({10, 20, 30, 40});
        QCOMPARE(ZjistiVklad(7), 0.0);
        QCOMPARE(GetTeamEntryFee(7), 0.0);
        QCOMPARE(GetCardFee(7, 0, 0), 0.0);
        QCOMPARE(ZjistiVklad(0), 0.0);
    }

    // A team's stages come from its first leg: a stage without that leg counts as run.
    void teamFeeFollowsFirstLeg_data() { EventStore::modeRows(); }
    void teamFeeFollowsFirstLeg()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        EventSettingsBuf.TimeFeeMode = 2;
        EventSettingsBuf.EntryFeeStages = 2; // every stage
        const int cls = addFeeClass(QStringLiteral("R"), {{2, {500, 700}}});
        const int team = EventStore::addTeam(2, cls, 1);
        ReadRecordById(rkTeam, team);
        QCOMPARE(TeamBuf.FeeType, uint16_t(EventSettingsBuf.DefaultEntryType));
        TeamBuf.FeeType = 2;
        // GetRecordById makes the team the current record, which WriteCurrentRecord then rewrites;
        // the change has to be made between the two.
        QVERIFY(GetRecordById(rkTeam, team));
        TeamBuf.FeeType = 2;
        WriteCurrentRecord(rkTeam);
        // The team has no first-leg run added yet, so both stages count: 500 + 700.
        QCOMPARE(GetTeamEntryFee(team), 1200.0);
        EventStore::addRun(2, team, 1, 0, cls, [](TRunRecord &r) { r.Run = false; });
        EventStore::addRun(2, team, 2, 0, cls); // only the first leg counts
        // The first leg does not run in stage 2, which takes off the 700. The second leg runs
        // there and makes no difference.
        QCOMPARE(GetTeamEntryFee(team), 500.0);
    }

    void entryFeeTrace_data() { EventStore::modeRows(); }
    void entryFeeTrace()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        const int person = EventStore::addPerson(QStringLiteral("Runner"));
        // Adding the person may have logged lines too; after clearing, what is left comes from the
        // one call below.
        runLog.clear();
        ZjistiVklad(person);
        QStringList steps;
        for (const QString &line : runLog.lines()) {
            // The searched text is 13 characters long, so mid(at + 13) leaves the step mark behind
            // it. Log lines without the text are skipped.
            const qsizetype at = line.indexOf(QLatin1String("ZjistiVklad( "));
            if (at >= 0) steps << line.mid(at + 13);
        }
        // The whole sequence is compared, so a missing, repeated or reordered step fails. The
        // person has no class, and the calculation still passes through all the steps.
        QCOMPARE(
            steps, QStringList({"1", "2", "2a", "2b", "2c", "2d", "2e", "2f", "2g", "3", "4"}));
    }

    // ---- Card fees: one competitor, rented cards in the stages `lent` marks.

    void cardFee_data()
    {
        // cardFeeMode 0 takes the event's amount and 1 the class's. cardFeeStages 0 charges once
        // if a card is rented in some stage, 1 charges for each stage with a rented card.
        EventStore::addModeColumn();
        QTest::addColumn<int>("cardFeeMode");
        QTest::addColumn<int>("cardFeeStages");
        QTest::addColumn<QList<int>>("lent");
        QTest::addColumn<double>("fee");
        for (const auto &[name, mode] : EventStore::modes()) {
            // The event's card fee is 30, the class's 45.
            EventStore::modeRow(name, mode, "one stage, rented")
                << 0 << 0 << QList<int> {1} << 30.0;
            EventStore::modeRow(name, mode, "one stage, own card")
                << 0 << 0 << QList<int> {0} << 0.0;
            EventStore::modeRow(name, mode, "one stage, per stage amount")
                << 0 << 1 << QList<int> {1} << 30.0;
            // Two rentals, but the total mode charges the 30 once.
            EventStore::modeRow(name, mode, "total amount, rented twice")
                << 0 << 0 << QList<int> {1, 0, 1} << 30.0;
            EventStore::modeRow(name, mode, "total amount, never rented")
                << 0 << 0 << QList<int> {0, 0, 0} << 0.0;
            // Two of three stages with a rented card, 2 x 30.
            EventStore::modeRow(name, mode, "per stage, rented twice")
                << 0 << 1 << QList<int> {1, 0, 1} << 60.0;
            // The class amount in all three stages, 3 x 45.
            EventStore::modeRow(name, mode, "class amount per stage")
                << 1 << 1 << QList<int> {1, 1, 1} << 135.0;
            // A single rental in a middle stage is enough for the one charge of 45.
            EventStore::modeRow(name, mode, "class amount, total")
                << 1 << 0 << QList<int> {0, 1, 0} << 45.0;
        }
    }
    void cardFee()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, cardFeeMode);
        QFETCH(int, cardFeeStages);
        QFETCH(QList<int>, lent);
        QFETCH(double, fee);
        QVERIFY(event.open(mode, int(lent.size())));
        EventSettingsBuf.CardFeeMode = uint8_t(cardFeeMode);
        EventSettingsBuf.CardFeeStages = uint8_t(cardFeeStages);
        EventSettingsBuf.CardRentFee = 30;
        // The fee table is left empty, since card fees do not depend on it.
        const int cls = addFeeClass(QStringLiteral("H21"), {});
        GetRecordById(rkClass, cls);
        ClassBuf.ClassCardFee = 45;
        WriteCurrentRecord(rkClass);
        const int person = AppendCompetitor(0, 0, 0, cls, 2, QStringLiteral("Runner"));
        for (int s = 1; s <= lent.size(); ++s)
            editRun(s, person, [&](TRunRecord &r) { r.ChipLent = lent[s - 1] != 0; });
        QCOMPARE(GetCardFee(person, 0, 0), fee);

        // The same card rents on a relay leg count for that leg only.
        const int member = EventStore::addPerson(QStringLiteral("Member"));
        // No team 5 is added here; the runs alone, found by person, team and leg, are enough for
        // the card fee.
        for (int s = 1; s <= lent.size(); ++s)
            EventStore::addRun(
                s, 5, 2, member, cls, [&](TRunRecord &r) { r.ChipLent = lent[s - 1] != 0; });
        QCOMPARE(GetCardFee(member, 5, 2), fee);
        // Another leg of the same team gives nothing, and neither does the individual entry of the
        // same person.
        QCOMPARE(GetCardFee(member, 5, 1), 0.0);
        QCOMPARE(GetCardFee(member, 0, 0), 0.0);
    }

    // ---- Bookings

    void writeCardFeeCountsCards_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("oldStages"); // stages with a rented card before
        QTest::addColumn<int>("newStages");
        // The number of cards changes when the fee goes from zero to something or back, not with
        // the amount.
        QTest::addColumn<int>("cardNo"); // change of the rented cards
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "0 to 30") << 0 << 1 << 1;
            EventStore::modeRow(name, mode, "30 to 0") << 1 << 0 << -1;
            // A second stage doubles the fee, but it is still one card, so the number stays.
            EventStore::modeRow(name, mode, "30 to 60") << 1 << 2 << 0;
            EventStore::modeRow(name, mode, "0 to 0") << 0 << 0 << 0;
        }
    }
    void writeCardFeeCountsCards()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, oldStages);
        QFETCH(int, newStages);
        QFETCH(int, cardNo);
        QVERIFY(event.open(mode, 2));
        // Charging per stage lets the fee take the three values 0, 30 and 60 that the rows need.
        EventSettingsBuf.CardFeeStages = 1;
        EventSettingsBuf.CardRentFee = 30;
        RecordingSummary summary;
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        const int person = AppendCompetitor(0, 0, club, 0, 2, QStringLiteral("Runner"));
        // Rents a card in the first given number of stages and clears it in the rest, so it can
        // lower the fee as well as raise it.
        auto lend = [&](int stages) {
            for (int s = 1; s <= 2; ++s)
                editRun(s, person, [&](TRunRecord &r) { r.ChipLent = s <= stages; });
        };
        lend(oldStages);
        const double old = GetCardFee(person, 0, 0);
        QCOMPARE(old, 30.0 * oldStages);
        // The club holds what it held before: the account starts from the old state.
        QVERIFY(GetRecordById(rkClub, club));
        ClubBuf.CardFee = old;
        // The 4 cards belong to others, and this competitor's own makes 5. Going from 0 to 30 ends
        // at 5, and from 30 to 0 ends at 4.
        ClubBuf.CardNo = oldStages > 0 ? 5 : 4;
        ClubBuf.Payment = 1000;
        WriteCurrentRecord(rkClub);
        lend(newStages);
        // WriteCardFee works out the new fee from the stored runs and books the difference from
        // the old one. The runs must be changed before the call, and the old fee must be taken
        // before they change.
        WriteCardFee(person, 0, 0, old);
        const ClubAccount a = storedAccount(club);
        QCOMPARE(a.cardFee, 30.0 * newStages);
        QCOMPARE(a.cardNo, (oldStages > 0 ? 5 : 4) + cardNo);
        // Only the difference moves the balance: 30 to 60 gives 1030.
        QCOMPARE(a.payment, 1000 + 30.0 * (newStages - oldStages));
        // The summary is shown once even when the fee did not change. Entering the competitor
        // above did not show it.
        QCOMPARE(summary.shown, QStringList({"ABC"}));
    }

    void transferClubFees_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("newClub"); // 1, 2 the clubs; 0 none; 10000 vacant places
        QTest::addColumn<int>("oldClub");
        QTest::addColumn<double>("cardFee");
        QTest::addColumn<QList<double>>("club1"); // entry fee, count, card fee, cards, payment
        QTest::addColumn<QList<double>>("club2");
        for (const auto &[name, mode] : EventStore::modes()) {
            // Both clubs start with entry fees 1000 for 5 entries, 90 for 3 cards, payment
            // 1090; the entry moved has a fee of 200.
            using D = QList<double>;
            EventStore::modeRow(name, mode, "first entry")
                << 1 << 0 << 0.0 << D {1200, 6, 90, 3, 1290} << D {1000, 5, 90, 3, 1090};
            // The old club loses the fee and the entry: 1000 - 200 = 800, 5 - 1 = 4, and 1090 -
            // 200 = 890 to pay.
            EventStore::modeRow(name, mode, "entry leaves")
                << 0 << 1 << 0.0 << D {800, 4, 90, 3, 890} << D {1000, 5, 90, 3, 1090};
            // A card fee above zero moves one card with it. The old club goes to 90 - 30 = 60 and
            // 1090 - 230 = 860, the new one to 120 and 1320.
            EventStore::modeRow(name, mode, "club change with a card")
                << 2 << 1 << 30.0 << D {800, 4, 60, 2, 860} << D {1200, 6, 120, 4, 1320};
            // The vacant places have no account, so the entry is only taken off club 2.
            EventStore::modeRow(name, mode, "to vacant places")
                << VacantClubId << 2 << 30.0 << D {1000, 5, 90, 3, 1090} << D {800, 4, 60, 2, 860};
            EventStore::modeRow(name, mode, "from vacant places")
                << 1 << VacantClubId << 0.0 << D {1200, 6, 90, 3, 1290} << D {1000, 5, 90, 3, 1090};
            // No club has the id 77, so that side is skipped and the other is still booked.
            EventStore::modeRow(name, mode, "missing club")
                << 1 << 77 << 0.0 << D {1200, 6, 90, 3, 1290} << D {1000, 5, 90, 3, 1090};
        }
    }
    void transferClubFees()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, newClub);
        QFETCH(int, oldClub);
        QFETCH(double, cardFee);
        QFETCH(QList<double>, club1);
        QFETCH(QList<double>, club2);
        QVERIFY(event.open(mode, 1));
        // The order matters: ONE gets id 1 and TWO id 2, the ids the rows use.
        for (const char *name : {"ONE", "TWO"}) {
            InitClubBuffer();
            ClubBuf.ShortName = QLatin1String(name);
            ClubBuf.EntryFee = 1000;
            ClubBuf.Count = 5;
            ClubBuf.CardFee = 90;
            ClubBuf.CardNo = 3;
            ClubBuf.Payment = 1090;
            QVERIFY(AppendCurrentRecord(rkClub));
        }
        TransferClubFees(newClub, oldClub, 200, cardFee);
        // Both clubs are compared in every row, so a booking on the wrong one fails as well.
        for (const auto &[club, expected] : {qMakePair(1, club1), qMakePair(2, club2)}) {
            const ClubAccount a = storedAccount(club);
            QCOMPARE((QList<double> {
                         a.entryFee, double(a.count), a.cardFee, double(a.cardNo), a.payment}),
                expected);
        }
    }

    void zapsatVklad_data() { EventStore::modeRows(); }
    void zapsatVklad()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 1));
        RecordingSummary summary;
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        // The new fee comes before the old one, and the difference of 150 is booked. The number of
        // entries does not change, since the entry itself is already counted.
        ZapsatVklad(club, 250, 100);
        // The vacant places, no club and an unknown club are passed over without a summary, which
        // is why the list below holds a single name.
        ZapsatVklad(VacantClubId, 250, 100);
        ZapsatVklad(0, 250, 100);
        ZapsatVklad(55, 250, 100);
        const ClubAccount a = storedAccount(club);
        QCOMPARE(a.entryFee, 150.0);
        QCOMPARE(a.payment, 150.0);
        QCOMPARE(a.count, 0);
        QCOMPARE(summary.shown, QStringList({"ABC"}));
    }

    // AppendCompetitor enters a competitor on its club with its fee; a relay member and a
    // competitor of no club or of the vacant places are not entered.
    void appendCompetitorBooksTheEntry_data() { EventStore::modeRows(); }
    void appendCompetitorBooksTheEntry()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        EventSettingsBuf.TimeFeeMode = 2;
        EventSettingsBuf.EntryFeeStages = 2;
        // With the class table and every stage charged, a late entry costs 150 + 170 = 320.
        const int cls = addFeeClass(QStringLiteral("H21"), {{3, {150, 170}}});
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        const int first = AppendCompetitor(0, 0, club, cls, 3, QStringLiteral("First"));
        // The new competitor is still in PersonBuf when the function returns.
        QCOMPARE(PersonBuf.Header.Id, first);
        // Without a class the fee is 0, but the entry is counted, hence 2 entries for 320.
        AppendCompetitor(0, 0, club, 0, 3, QStringLiteral("No class"));
        AppendCompetitor(4, 1, club, cls, 3, QStringLiteral("Relay member"));
        AppendCompetitor(0, 0, VacantClubId, cls, 3, QStringLiteral("Vakant"));
        AppendCompetitor(0, 0, 0, cls, 3, QStringLiteral("No club"));
        const ClubAccount a = storedAccount(club);
        QCOMPARE(a.entryFee, 320.0);
        QCOMPARE(a.count, 2);
        QCOMPARE(a.payment, 320.0);
    }

    // After entries, changes, cancellations and deletions every club holds what its entries
    // add up to.
    void clubAccountsDoNotDrift_data() { EventStore::modeRows(); }
    void clubAccountsDoNotDrift()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 2));
        ScriptedDialogs dialogs;
        // Confirmations for which no answer is scripted are answered Yes, so the cancellations
        // below go through.
        dialogs.defaultAnswer = mrYes;
        EventSettingsBuf.TimeFeeMode = 0; // per cent of normal
        EventSettingsBuf.EntryFeeStages = 1; // stage
        // Per cent of the normal fee; with the stage mode, a late entry of a class at 200 that
        // runs both stages costs 2 x 300.
        setEntryTypeValues({80, 100, 150, 200});
        EventSettingsBuf.CardFeeMode = 0;
        EventSettingsBuf.CardFeeStages = 1;
        EventSettingsBuf.CardRentFee = 30;
        const int single = addFeeClass(QStringLiteral("H21"), {{2, {200, 200}}});
        const int relayCourse = EventStore::addCourse(1, QStringLiteral("R"), 3);
        const int relay = addFeeClass(QStringLiteral("D3x"), {{2, {600, 600}}}, relayCourse);
        const int k1 = EventStore::addClub(QStringLiteral("K1"));
        const int k2 = EventStore::addClub(QStringLiteral("K2"));

        const int p1 = AppendCompetitor(0, 0, k1, single, 2, QStringLiteral("P1"));
        const int p2 = AppendCompetitor(0, 0, k1, single, 3, QStringLiteral("P2"));
        const int p3 = AppendCompetitor(0, 0, k2, single, 1, QStringLiteral("P3"));
        const int p4 = AppendCompetitor(0, 0, k1, 0, 2, QStringLiteral("P4"));
        const int p5 = AppendCompetitor(0, 0, k2, single, 4, QStringLiteral("P5"));
        const int p6 = AppendCompetitor(0, 0, k2, single, 2, QStringLiteral("P6"));
        // A relay team is one entry of its club. Its members come into being here too, and some of
        // them rent cards further down.
        const int t1 = CreateRelayTeam(k1, relay, QStringLiteral("T1"), nullptr, 0, 0, false);
        const int t2 = CreateRelayTeam(k2, relay, QStringLiteral("T2"), nullptr, 0, 0, false);
        QVERIFY(t1 > 0 && t2 > 0);
        QCOMPARE(storedAccount(k1).count, 4);
        // P1 pays 2 x 200, P2 as a late entry 2 x 300, P4 has no class and pays 0, and T1 pays 2 x
        // 600.
        QCOMPARE(storedAccount(k1).entryFee, 400.0 + 600 + 0 + 1200);

        // Changes, each booked as the editors book them.
        double old = ZjistiVklad(p4);
        // P4 gets a class in both stages, so the fee rises from 0 to 400.
        for (int s = 1; s <= 2; ++s)
            TCasy::StoreRun(s, 0, 0, p4, single);
        // ZapsatVkladJedn finds the club and the new fee by itself and needs only the old fee,
        // which can no longer be worked out once the records have changed.
        ZapsatVkladJedn(p4, old);

        old = ZjistiVklad(p2);
        QVERIFY(GetRecordById(rkPerson, p2));
        // From late to early takes P2 from 600 to 2 x 160 = 320.
        PersonBuf.FeeType = 1;
        WriteCurrentRecord(rkPerson);
        ZapsatVkladJedn(p2, old);

        old = ZjistiVklad(p1);
        // P1 drops stage 2, which halves the fee to 200.
        editRun(2, p1, [](TRunRecord &r) { r.Run = false; });
        ZapsatVkladJedn(p1, old);

        // Each of the three rents a card in both stages, going from 0 to 60 and adding one card to
        // the club.
        for (int person : {p1, p3, p6}) {
            old = GetCardFee(person, 0, 0);
            editRun(1, person, [](TRunRecord &r) { r.ChipLent = true; });
            editRun(2, person, [](TRunRecord &r) { r.ChipLent = true; });
            WriteCardFee(person, 0, 0, old);
        }

        // P3 moves with the early fee of 320 and the card fee of 60. Neither depends on the club,
        // so the same amounts are taken off K2 and put on K1.
        const double entry = ZjistiVklad(p3);
        const double card = GetCardFee(p3, 0, 0);
        QVERIFY(GetRecordById(rkPerson, p3));
        PersonBuf.Id_Club = uint16_t(k1);
        WriteCurrentRecord(rkPerson);
        TransferClubFees(k1, k2, entry, card);

        old = GetTeamEntryFee(t1);
        QVERIFY(GetRecordById(rkTeam, t1));
        // T1 goes from normal to late, from 1200 to 1800.
        TeamBuf.FeeType = 3;
        WriteCurrentRecord(rkTeam);
        WriteTeamEntryFee(t1, old);

        const double teamFee = GetTeamEntryFee(t2);
        QVERIFY(GetRecordById(rkTeam, t2));
        TeamBuf.Id_Club = uint16_t(k1);
        WriteCurrentRecord(rkTeam);
        // No member of T2 has rented a card, so the card fee moved is 0.
        TransferClubFees(k1, k2, teamFee, 0);

        // Two members of the first team rent cards.
        QList<int> members;
        for (int leg : {2, 3}) {
            // The run of the leg tells which member runs it; the card fee is then booked by
            // member, team and leg.
            QVERIFY(FindTeamRun(1, t1, leg));
            const int member = RunBuf.Id_Comp;
            members << member;
            old = GetCardFee(member, t1, leg);
            // The run is found again after the fee was worked out, so that the edit and the write
            // act on this very run.
            QVERIFY(FindRun(1, t1, leg, member));
            RunBuf.ChipLent = true;
            WriteCurrentRecord(rkRun);
            WriteCardFee(member, t1, leg, old);
        }

        // Cancellations and deletions.
        QVERIFY(CancelRegistration(p1));
        // Cancelled competitors become vacant places and no longer belong to K1, so their fees and
        // P1's card must leave the account with them.
        QVERIFY(CancelRegistration(p2));
        DeleteCompetitor(p5);
        DeleteCompetitor(p6);
        // Deleting the member of leg 2 takes that member's 30 off K1 but not the team's entry fee;
        // the member of leg 3 keeps a card.
        DeleteCompetitor(members[0]);
        DeleteCompetitor(999); // nobody

        for (int club : {k1, k2}) {
            const ClubAccount stored = storedAccount(club);
            const ClubAccount expected = accountFromEntries(club);
            QCOMPARE(stored.entryFee, expected.entryFee);
            QCOMPARE(stored.count, expected.count);
            QCOMPARE(stored.cardFee, expected.cardFee);
            QCOMPARE(stored.cardNo, expected.cardNo);
            QCOMPARE(stored.payment, expected.payment);
        }
        // P3 and P4 of 200 each and two teams: 1200 + 1800 (late) in K1; K2 keeps nobody.
        QCOMPARE(storedAccount(k1).count, 4);
        // P3 pays 320 as an early entry, P4 400, T2 1200 and T1 1800. These two competitors and
        // two teams are also the 4 entries.
        QCOMPARE(storedAccount(k1).entryFee, 200.0 * 0.8 * 2 + 400 + 1200 + 1800);
        // P3's card for two stages and the card of the member on leg 3 for one stage; together
        // they are two cards.
        QCOMPARE(storedAccount(k1).cardFee, 60.0 + 30);
        QCOMPARE(storedAccount(k1).cardNo, 2);
        QCOMPARE(storedAccount(k2).count, 0);
        // Comparing a double with 0.0 in QCOMPARE leaves no tolerance, so the bookings on K2 have
        // to cancel out exactly.
        QCOMPARE(storedAccount(k2).entryFee, 0.0);
        QCOMPARE(storedAccount(k2).cardFee, 0.0);
        QCOMPARE(storedAccount(k2).payment, 0.0);
    }

    // Cancelling a registration leaves a vacant place whose cards are gone in every stage and
    // whose start times stay; No changes nothing.
    void cancelRegistration_data() { EventStore::modeRows(); }
    void cancelRegistration()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode, 3));
        ScriptedDialogs dialogs;
        EventSettingsBuf.CardRentFee = 30;
        const int club = EventStore::addClub(QStringLiteral("ABC"));
        const int cls = addFeeClass(QStringLiteral("H21"), {{2, {100, 100, 100}}});
        const int person = AppendCompetitor(0, 0, club, cls, 2, QStringLiteral("Eva Nová"));
        QVERIFY(GetRecordById(rkPerson, person));
        // These personal details are filled in so that the checks after the cancellation can see
        // them cleared.
        PersonBuf.NatCode = QStringLiteral("ABC8501");
        PersonBuf.Lic = 2;
        PersonBuf.Ranking = 17;
        WriteCurrentRecord(rkPerson);
        for (int s = 1; s <= 3; ++s) {
            editRun(s, person, [&](TRunRecord &r) {
                // Card number and start time differ by stage, 501 at 11 up to 503 at 13, so mixing
                // up stages would be noticed.
                r.ChipNo = 500 + s;
                r.ChipLent = true;
                r.StartTime = TPackedTime {int16_t(10 + s), 0, 0};
            });
        }
        const double card = GetCardFee(person, 0, 0);
        // The runs were changed without a booking, so the old fee passed is 0 and the whole card
        // fee goes on the account.
        WriteCardFee(person, 0, 0, 0);
        QCOMPARE(storedAccount(club).cardFee, card);

        dialogs.answers = {mrNo};
        QVERIFY(!CancelRegistration(person));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Cancel registration for competitor No. %1 Eva Nová?").arg(person));
        QCOMPARE(dialogs.boxes[0].type, mtConfirmation);
        QCOMPARE(dialogs.boxes[0].buttons, mbYesNo);
        // The entry is still on the club after No.
        QCOMPARE(storedAccount(club).count, 1);

        dialogs.answers = {mrYes};
        QVERIFY(CancelRegistration(person));
        // Reloads PersonBuf with the stored state; the same id now stands for the vacant place.
        QVERIFY(LoadCompetitor(person, false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Vakant"));
        QCOMPARE(PersonBuf.Id_Club, uint16_t(VacantClubId));
        QCOMPARE(PersonBuf.NatCode, QString());
        // Lic goes to 7 and not to 0 as the ranking does.
        QCOMPARE(PersonBuf.Lic, 7);
        QCOMPARE(PersonBuf.Ranking, uint16_t(0));
        for (int s = 1; s <= 3; ++s) {
            QVERIFY(FindRun(s, 0, 0, person));
            QCOMPARE(RunBuf.ChipNo, 0);
            QVERIFY(!RunBuf.ChipLent);
            // The start time of each stage stays with the place, so a later taker can start in the
            // same slot.
            QCOMPARE(RunBuf.StartTime, (TPackedTime {int16_t(10 + s), 0, 0}));
        }
        const ClubAccount a = storedAccount(club);
        // Entry fee, card fee and counts all return to zero, which shows that the cancellation
        // books the cards as well as the entry.
        QCOMPARE(a.count, 0);
        QCOMPARE(a.entryFee, 0.0);
        QCOMPARE(a.cardFee, 0.0);
        QCOMPARE(a.cardNo, 0);
        QCOMPARE(a.payment, 0.0);
        // Deleting the vacant place later books nothing more.
        DeleteCompetitor(person);
        QCOMPARE(storedAccount(club).count, 0);
        // Once deleted, the competitor cannot be cancelled, and the call reports failure.
        QVERIFY(!CancelRegistration(person));
    }
};

QTEST_GUILESS_MAIN(TestEntryFees)
#include "tst_entryfees.moc"
