/*
 * Fills a fresh two-stage event store with linked records and keeps their ids for the tests. The
 * build goes from settings to courses, classes, clubs, individuals and teams, because each step
 * uses ids returned by earlier ones. The helpers append a record through the store's builders,
 * load it again by id, change the shared global buffer and write it back. Result times and status
 * codes travel in the same double arguments, and the helpers take only values below 1000 as real
 * times.
 */
#pragma once
// The small event of the club, e-card, starter, split-time and team lists: two stages, stage 1
// current; clubs LPU and SKV, a club whose short name names a folder and one without a short
// name; individual classes H21 and D21 on course A (31 32 33), with split times and punches of
// stage 1; relay R3 (3 legs, course R with variants), relay R4 (4 legs combined from course A)
// and team class T2 (2 legs). Fees: normal entry 100 (H21, D21) or 80 (stage 2), team classes
// 300, card rent 40 per stage.

#include "data/Competitors.h"
#include "data/Times.h"
#include "reports/ReportSink.h"
#include "support/EventStore.h"
#include "support/TestFiles.h"

#include "platform/CodePage.h"

#include <QtCore/QStringList>

class ListEvent
{
public:
    EventStore store;
    int32_t h21 = 0;
    int32_t d21 = 0;
    int32_t r3 = 0;
    int32_t r4 = 0;
    int32_t t2 = 0;
    int32_t lpu = 0;
    int32_t skv = 0;
    int32_t slash = 0;
    int32_t noName = 0;
    int32_t courseA = 0;
    // Teams: R3 1..3, R4 4, T2 5 (passes) and 6 (missed control 33).
    int32_t teams[7] = {};

    // The number is minutes.seconds, so 30.15 means 30 minutes 15 seconds.
    static TPackedTime t(double minSec) { return MinSecToPacked(minSec); }

    bool build(StoreMode mode)
    {
        if (!store.open(mode, 2)) return false;
        CurrentStage = 1;
        TEventSettings &s = EventSettingsBuf;
        s.EventName = QStringLiteral("Fixture Cup");
        s.NameLength = 20;
        s.ClubNameLength = 3;
        s.NatCodeLength = 4;
        s.ClassNameLength = 5;
        s.StartNoLength = 4;
        s.AutoLength = 0;
        s.AutoClimb = 0;
        s.ElectronicPunching = 1;
        s.TeamStage[1] = 0;
        s.TeamStage[2] = 0;
        s.SplitColumns = 2;
        s.StageTimes[1][1] = {10, 0, 0, 0};
        s.StageTimes[2][1] = {9, 30, 0, 0};
        s.TimeFeeMode = 0;
        s.NormalEntry = 100;
        s.DefaultEntryType = 2;
        s.EntryFeeStages = 2;
        s.CardRentFee = 40;
        s.CardFeeMode = 0;
        s.CardFeeStages = 1;
        s.FeeCount = 2;
        s.FeeNames[1] = QStringLiteral("Accommodation");
        s.FeeAmounts[1] = 250;
        s.FeeNames[2] = QStringLiteral("Meal");
        s.FeeAmounts[2] = 90;

        courseA = EventStore::addCourse(1, QStringLiteral("A"), 1, {31, 32, 33}, 3);
        // addCourse fills positions 1 to 3 only, so the start code goes to position 0 and the
        // finish code to position 4, one past LastPosition.
        setCourse(courseA, [](TCourseRecord &c) {
            c.Code[0][1] = 1;
            c.Code[4][1] = 21;
            c.LastPosition = 3;
            c.Length = 4.2;
            c.Climb = 120;
        });
        // Controls 1 and 3 are forked, control 2 common to every variant.
        const int32_t courseR = EventStore::addCourse(1, QStringLiteral("R"), 3, {41, 42, 43}, 3);
        setCourse(courseR, [](TCourseRecord &c) {
            c.Code[0][1] = 1;
            c.Code[4][1] = 21;
            c.LastPosition = 3;
            c.MinLength = 3.9;
            c.MaxLength = 4.4;
            c.MinClimb = 90;
            c.MaxClimb = 110;
            c.MinControls = 3;
            c.MaxControls = 3;
            c.CommonPoint = {};
            c.CommonPoint[0] = 1;
            c.CommonPoint[2] = 1;
            c.CommonPoint[4] = 1;
        });
        // courseA must be set by now, since classWith reads it for the combined legs: R4 gets
        // course A on legs 1 to 4, T2 on legs 1 and 2.
        h21 = classWith(QStringLiteral("H21"), courseA, 0, 100);
        d21 = classWith(QStringLiteral("D21"), courseA, 0, 100);
        r3 = classWith(QStringLiteral("R3"), courseR, 0, 300);
        r4 = classWith(QStringLiteral("R4"), courseA, 4, 300);
        t2 = classWith(QStringLiteral("T2"), courseA, 2, 300);

        lpu = EventStore::addClub(QStringLiteral("LPU"), QStringLiteral("OK Lokomotiva Pardubice"));
        skv = EventStore::addClub(QStringLiteral("SKV"), QStringLiteral("SK Vysočina"));
        slash = EventStore::addClub(QStringLiteral("../E"), QStringLiteral("Escaping Club"));
        noName = EventStore::addClub(QString(), QStringLiteral("Nameless Club"));
        // The buffer last held the nameless club, so LPU has to be loaded again before its fields
        // are changed.
        GetRecordById(rkClub, lpu);
        ClubBuf.Fee[1] = 2;
        ClubBuf.Fee[2] = 3;
        ClubBuf.Penalty = 50;
        ClubBuf.Paid = 500;
        ClubBuf.Country = QStringLiteral("CZE");
        WriteRecord(rkClub);

        // Individuals: name, club, class, stage-1 start, time (0 none), card, lent, splits.
        person(QStringLiteral("Adam Novák"), lpu, h21, 0.00, 30.15, 500001, false);
        person(QStringLiteral("Bedřich Malý"), skv, h21, 0.30, 28.40, 500002, true);
        person(
            QStringLiteral("Cyril Dvořák"), lpu, h21, 3.00, double(rsDisqualified), 500003, false);
        person(QStringLiteral("David Král"), slash, h21, 4.00, 31.00, 0, false);
        person(QStringLiteral("Jana Veselá"), noName, d21, 3.30, 35.00, 500005, true);
        person(QStringLiteral("Klára Bílá"), 0, d21, 6.00, 36.00, 500006, false);
        // Does not start in stage 1; runs stage 2 only.
        const int32_t lenka = person(QStringLiteral("Lenka Černá"), skv, d21, 0, 0, 500007, false);
        // person() marks both stages as run and stores start 0 as a real time of 0.00, so both are
        // undone here for stage 1. The run must still be the current record when it is written.
        ReadDataBackCasEtaZav(1, lenka);
        RunBuf.Run = false;
        RunBuf.StartTime = NoTime;
        WriteCurrentRecord(rkRun);

        // Relay R3: two teams of equal total and a disqualified one.
        teams[1] = team(r3, lpu, 1, 101, QStringLiteral("Lokomotiva A"),
            {{40.00, 40.00}, {41.00, 81.00}, {42.00, 123.00}});
        teams[2] = team(r3, skv, 2, 102, QStringLiteral("Vysočina A"),
            {{39.00, 39.00}, {44.00, 83.00}, {40.00, 123.00}});
        // The second leg's disqualification spoils the totals from there on, while the third leg
        // keeps its own 43.00.
        teams[3] = team(r3, skv, 3, 103, QStringLiteral("Vysočina B"),
            {{45.00, 45.00}, {double(rsDisqualified), double(rsTotalDisqualified)},
                {43.00, double(rsTotalDisqualified)}});
        teams[4] = team(r4, lpu, 1, 201, QStringLiteral("Lokomotiva 4"),
            {{20.00, 20.00}, {21.00, 41.00}, {22.00, 63.00}, {23.00, 86.00}});
        // Both members carry the slower one's time as total, here 52.00, instead of a running sum.
        teams[5]
            = team(t2, lpu, 1, 301, QStringLiteral("Pair One"), {{50.00, 52.00}, {52.00, 52.00}});
        teams[6] = team(t2, skv, 2, 302, QStringLiteral("Pair Two"),
            {{55.00, double(rsWrongPunch)}, {56.00, double(rsWrongPunch)}});
        return true;
    }

    // The text the report file holds, split into lines.
    static QStringList reportLines(const QString &file)
    {
        // A text that ends with a line break yields an empty last entry.
        return FromAnsi(ReadFileBytes(file)).split(QStringLiteral("\r\n"));
    }

private:
    template<class Edit> static void setCourse(int32_t id, Edit edit)
    {
        // Loads the stored course first, so fields the edit leaves alone keep their values.
        ReadRecordById(rkCourse, id);
        edit(CourseBuf);
        GotoRecord(rkCourse, id);
        WriteRecord(rkCourse);
    }

    int32_t classWith(const QString &name, int32_t course, int combinedLegs, float fee)
    {
        const int32_t id = EventStore::addClass(name, {course, course});
        GetRecordById(rkClass, id);
        // The first index matches the FeeType 2 given to persons and teams, the second is the
        // stage: a fee of 300 becomes 240 in stage 2.
        ClassBuf.EntryFees[2][1] = fee;
        ClassBuf.EntryFees[2][2] = fee * 0.8f;
        // R3 has to be named because it has no combined legs, unlike R4 and T2.
        ClassBuf.FirstStartNo[1]
            = uint16_t(combinedLegs > 0 || name == QLatin1String("R3") ? 100 : 0);
        ClassBuf.CombinedLegs[1] = uint8_t(combinedLegs);
        for (int leg = 1; leg <= combinedLegs; ++leg)
            ClassBuf.LegCourse[1][leg] = uint8_t(courseA);
        ClassBuf.LastStart[1] = 10;
        WriteRecord(rkClass);
        return id;
    }

    int32_t person(const QString &name, int32_t club, int32_t classId, double start, double time,
        int32_t card, bool lent)
    {
        const int32_t id = EventStore::addPerson(name, club);
        GetRecordById(rkPerson, id);
        PersonBuf.FeeType = 2;
        PersonBuf.NatCode = QStringLiteral("C%1").arg(id);
        PersonBuf.StartNo = QString::number(id);
        WriteRecord(rkPerson);
        // Only stage 1 gets a result. The stage 2 run starts 20 minutes later, so 3.30 becomes
        // 23.30, and has no times.
        for (int stage = 1; stage <= 2; ++stage) {
            const int32_t run = EventStore::addRun(stage, 0, 0, id, classId, [&](TRunRecord &r) {
                r.Run = true;
                r.ChipNo = card;
                r.ChipLent = lent && stage == 1;
                // Differs from the number in the person record on purpose of telling them apart:
                // person 3 has 3 there and 13 in the run.
                r.StartNo = QString::number(10 + id);
                r.StartTime = t(stage == 1 ? start : start + 20);
                // A status code is stored in place of the time; such a run gets no finish time and
                // no splits.
                r.RunTime = stage == 1 && time != 0 ? t(time) : NoTime;
                r.FinishTime = stage == 1 && time != 0 && time < 1000 ? t(start + time) : NoTime;
                r.StartGroup = uint8_t(id % 3);
            });
            if (stage == 1 && time != 0 && time < 1000) addSplits(run, card, start, time, id);
        }
        return id;
    }

    // Splits at the three controls and the punches of the card; the fourth competitor lacks the
    // split and the punch of control 32.
    static void addSplits(int32_t run, int32_t card, double start, double time, int id)
    {
        const double legs[3] = {time * 0.3, time * 0.3, time * 0.3};
        double abs = 0;
        int n = 0;
        const int codes[3] = {31, 32, 33};
        for (int p = 1; p <= 3; ++p) {
            // Three tenths of a minutes.seconds number can have more than 59 seconds: 36.00 gives
            // 10.80. The way through minutes carries them over, making 11.20.
            const double leg = MinutesToMinSec(MinSecToMinutes(legs[p - 1]));
            abs = AddMinSec(abs, leg);
            // Skipping after the addition keeps the missing leg in the accumulated time of control
            // 33, and n is not raised, so punch numbers have no gap.
            if (id == 4 && p == 2) continue;
            StoreSplit(1, run, p, abs, leg);
            // StoreSplit takes no places, so the new split is looked up and completed in the
            // buffer.
            if (FindSplit(1, run, p)) {
                SplitBuf.PlaceOnCont = p == 1 ? id : 32000;
                SplitBuf.PlaceInPart = id;
                WriteCurrentRecord(rkSplit);
            }
            // Splits count from the competitor's start, punches include it. Card 0 means no card,
            // hence no punches.
            if (card != 0) AppendPunch(card, 0, ++n, codes[p - 1], AddMinSec(start, abs));
        }
        if (card != 0) {
            GetRecordById(rkRun, run);
            RunBuf.PunchesNo = uint8_t(n);
            WriteRecord(rkRun);
        }
    }

    int32_t team(int32_t classId, int32_t club, int noInClass, int teamNo, const QString &name,
        std::initializer_list<std::pair<double, double>> legs)
    {
        const int32_t id = EventStore::addTeam(1, classId, teamNo, noInClass);
        GetRecordById(rkTeam, id);
        TeamBuf.Id_Club = uint16_t(club);
        TeamBuf.TeamName = name;
        TeamBuf.FeeType = 2;
        // The number of pairs passed in is taken as the number of finished legs, even where a leg
        // holds a status.
        TeamBuf.FinLeg = uint8_t(legs.size());
        WriteRecord(rkTeam);
        int leg = 0;
        double start = 0;
        for (const auto &[time, total] : legs) {
            ++leg;
            // Only the first word of the team name is used, so "Vysočina A" and "Vysočina B" both
            // have a member "Vysočina Leg 1".
            const int32_t member = EventStore::addPerson(
                name.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" Leg %1").arg(leg), club);
            GetRecordById(rkPerson, member);
            PersonBuf.NatCode = QStringLiteral("M%1").arg(member);
            WriteRecord(rkPerson);
            // Stays unique while a team has fewer than ten legs: team id 4, leg 3 gives 600043.
            const int32_t card = 600000 + id * 10 + leg;
            // Relay legs start when the previous one ends, 0.00, 40.00 and 81.00 for the first
            // team; the members of T2 start together.
            const double legStart = classId == t2 ? 0 : start;
            const int32_t legRun
                = EventStore::addRun(1, id, leg, member, classId, [&](TRunRecord &r) {
                      r.Run = true;
                      r.ChipNo = card;
                      // Only R4 has a fourth leg, so one team card is lent.
                      r.ChipLent = leg == 4;
                      r.StartTime = t(legStart);
                      r.RunTime = t(time);
                      r.TotalTime = t(total);
                      // 32000 stands in both place fields when the total is a status.
                      r.Place = total < 1000 ? noInClass : 32000;
                      r.TotalPlace = total < 1000 ? noInClass : 32000;
                  });
            // Splits lie at a quarter and a half of the leg, 10.00 and 20.00 for a leg of 40.00; a
            // disqualified leg gets none.
            if (classId == r3 && time < 1000) {
                for (int p = 1; p <= 2; ++p)
                    StoreSplit(1, legRun, p, MinutesToMinSec(MinSecToMinutes(time) * p / 4), 0);
            }
            if (classId == t2) {
                // The second pair member punches 31 and a control not on the course.
                const int codes[2] = {31, leg == 1 ? 32 : 45};
                for (int p = 1; p <= 2; ++p)
                    AppendPunch(card, 0, p, codes[p - 1], legStart + p * 10.0);
                // Brings this leg's run back into the buffer before its punch count is stored.
                FindRun(1, id, leg, member);
                RunBuf.PunchesNo = 2;
                WriteCurrentRecord(rkRun);
            }
            // A status does not move the clock, so in the disqualified R3 team leg 3 starts at
            // 45.00, just as leg 2 did.
            if (time < 1000) start = AddMinSec(start, time);
        }
        return id;
    }
};

// The id of the run in `stage` of the competitor called `name`; 0 when there is none.
inline int32_t RunIdOf(const QString &name, int stage = 1)
{
    int32_t id = 0;
    WalkStageRuns(stage, [&] {
        // RunBuf holds the walked run here. Team members can share a name, and then the id of just
        // one of them is returned.
        if (!LoadCompetitor(RunBuf.Id_Comp, false) || PersonBuf.Name != name) return false;
        id = RunBuf.Header.Id;
        return true;
    });
    return id;
}
