/*
 * Builds a relay event in memory and, in a second step, the card log that the finish queue reads
 * back. Both steps take their times from handover() and their card numbers from cardOf(), so each
 * logged card matches a run of the event. Records are made through the global buffers: a buffer is
 * initialised, filled and appended, and its id goes into the records that refer to it, hence the
 * order course, class, club, team, person, run. The log is written under CurrentEventName, so the
 * event must already be open under its final name.
 */
#include "selftest/SelfTestEvent.h"

#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "data/Times.h"
#include "finish/CardReadout.h"
#include "finish/ECardRecord.h"

#include <QtCore/QList>
#include <algorithm>
#include <array>

namespace {

const QString TeamGerman = QStringLiteral("TeamGerman");
constexpr int Teams = 6;
constexpr int Legs = 3;
// Seconds after midnight, 10:00:00. It must agree with the 10 put into StageTimes in
// FillSelfTestEvent, because start times are stored relative to it while card clocks are not.
constexpr int ZeroSeconds = 10 * 3600;
const std::array<int, 3> Codes = {31, 32, 33};

struct TeamData
{
    const char *club;
    const char *clubName;
    std::array<const char *, Legs> runners;
};
// The position gives the team number: entry 0 is team 1, with number 101. The test compares its
// result files with stored ones, so a changed name or order needs new expected files.
const std::array<TeamData, Teams> teams = {{
    {"OLB", "OL Berlin", {"Becker Jonas", "Fischer Lena", "Wagner Paul"}},
    {"SVD", "SV Dresden", {"Schulz Anna", "Hoffmann Felix", "Koch Marie"}},
    {"TSM", "TSV München", {"Bauer Lukas", "Richter Sophie", "Klein Max"}},
    {"OLH", "OLG Hamburg", {"Wolf Emma", "Schröder Tim", "Neumann Lea"}},
    {"SCL", "SC Leipzig", {"Schwarz Jan", "Zimmermann Mia", "Braun Noah"}},
    {"OTK", "OT Köln", {"Krüger Ida", "Hofmann Ben", "Hartmann Lina"}},
}};

// Unique as long as a leg has one digit: team 6, leg 2 gives 500062.
int32_t cardOf(int team, int leg)
{
    return 500000 + 10 * team + leg;
}

// Seconds after midnight at which team `team` (1..) hands over after leg `leg` (0: the start).
int handover(int team, int leg)
{
    // The remainder term makes the gaps between teams uneven. Team 1, leg 1: 1800 + 37 + 53 + 1 =
    // 1891 s, so the handover is at 37891, which is 10:31:31.
    int at = ZeroSeconds;
    for (int l = 1; l <= leg; ++l)
        at += 1800 + 37 * team + 53 * l + (team * l) % 7;
    return at;
}

int32_t addCourse()
{
    for (int code : Codes)
        if (!AddControl(code, pkControl, QString(), code, 0)) return -1;
    TCourseRecord course;
    InitCourseBuffer(course);
    course.Name = QStringLiteral("A");
    int position = 0;
    for (int code : Codes)
        if (!InsertCourseControl(course, code, position++, false, 1)) return -1;
    // AppendCurrentRecord takes no record, so the locally built course has to be in CourseBuf
    // first.
    CourseBuf = course;
    if (!AppendCurrentRecord(rkCourse)) return -1;
    return GetBufferId(rkCourse);
}

int32_t addClass(int32_t course)
{
    InitClassBuffer();
    ClassBuf.Name = QStringLiteral("H21");
    ClassBuf.Course[1] = int16_t(course);
    // A relay: each leg's time adds to the team's.
    ClassBuf.TeamMode[1] = 0;
    ClassBuf.CombinedLegs[1] = Legs;
    for (int leg = 1; leg <= Legs; ++leg) {
        // The id is narrowed to 8 bits here, which holds only while course ids stay below 256.
        ClassBuf.LegCourse[1][leg] = uint8_t(course);
        ClassBuf.LegCourseLeg[1][leg] = 1;
    }
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

// Stops at the first record that fails; those already appended stay in the event.
bool addTeam(int team, int32_t classId)
{
    const TeamData &t = teams[size_t(team - 1)];
    InitClubBuffer();
    ClubBuf.ShortName = QString::fromUtf8(t.club);
    ClubBuf.Name = QString::fromUtf8(t.clubName);
    if (!AppendCurrentRecord(rkClub)) return false;
    const int32_t club = GetBufferId(rkClub);

    InitTeamBuffer();
    TeamBuf.Id_Categ = uint16_t(classId);
    TeamBuf.Id_Club = uint16_t(club);
    TeamBuf.TeamNo = 100 + team;
    TeamBuf.NoInCateg = int16_t(team);
    TeamBuf.TeamName = QString::fromUtf8(t.clubName);
    if (!AppendCurrentRecord(rkTeam)) return false;
    const int32_t teamId = GetBufferId(rkTeam);

    for (int leg = 1; leg <= Legs; ++leg) {
        InitPersonBuffer();
        PersonBuf.Name = QString::fromUtf8(t.runners[size_t(leg - 1)]);
        PersonBuf.Id_Club = uint16_t(club);
        if (!AppendCurrentRecord(rkPerson)) return false;
        const int32_t person = GetBufferId(rkPerson);
        InitRunBuffer();
        RunBuf.StageNo = 1;
        RunBuf.Id_Team = uint16_t(teamId);
        RunBuf.Leg = uint8_t(leg);
        RunBuf.Id_Comp = uint16_t(person);
        RunBuf.Id_Categ = uint16_t(classId);
        RunBuf.Run = true;
        RunBuf.ChipNo = cardOf(team, leg);
        RunBuf.StartNo = QString::number(100 + team);
        const int start = handover(team, leg - 1) - ZeroSeconds;
        // Minutes before the point, seconds as hundredths: team 1's second runner starts 1891 s
        // after zero, giving 31.31.
        RunBuf.StartTime = MinSecToPacked(start / 60 + (start % 60) / 100.0);
        // The run starts without any result, so the times in the results have to come from the
        // logged cards.
        RunBuf.FinishTime = NoTime;
        RunBuf.RunTime = NoTime;
        RunBuf.CheckTime = NoTime;
        RunBuf.TotalTime = NoTime;
        if (!AppendCurrentRecord(rkRun)) return false;
    }
    return true;
}

TECardRecord cardOfRun(int team, int leg)
{
    TECardRecord card;
    ClearECardRecord(card);
    card.CardNo = cardOf(team, leg);
    card.ClockMode = 24;
    const int start = handover(team, leg - 1);
    const int finish = handover(team, leg);
    card.CheckClock = SecondsToCardClock(start - 120);
    card.StartClock = SecondsToCardClock(start);
    card.FinishClock = SecondsToCardClock(finish);
    int count = 0;
    for (int p = 1; p <= int(Codes.size()); ++p) {
        // Team 6's second runner left out control 32.
        if (team == 6 && leg == 2 && Codes[size_t(p - 1)] == 32) continue;
        card.Punches[size_t(count)].Code = Codes[size_t(p - 1)];
        // The punches lie at one, two and three quarters of the leg, rounded down: for 1891 s they
        // are 472, 945 and 1418 s after the start.
        card.PunchClocks[size_t(count)] = SecondsToCardClock(start + (finish - start) * p / 4);
        // Counted apart from p, so a skipped control leaves no gap: team 6's second card holds 31
        // and 33 in entries 0 and 1, still at their own quarters.
        ++count;
    }
    card.PunchCount = count;
    return card;
}

} // namespace

bool FillSelfTestEvent(const QString &name)
{
    if (name != TeamGerman) return false;
    CurrentStage = 1;
    TEventSettings &e = EventSettingsBuf;
    e.EventName = TeamGerman;
    e.StageCount = 1;
    e.StageDates[1] = TDateRec {16, 2, 2011};
    e.StageTimes[1][1] = TStageTimeEntry {10, 0, 0, 0};
    e.TeamStage[1] = 1;
    e.ElectronicPunching = 1;
    e.ReadFinishTime = 1;
    e.ReadStartTime = 0;
    e.CheckCheckTime = 0;
    e.CheckStartTime = 0;
    e.ECardAction = 0;
    e.QueueRecalc = 0;
    e.StationPort1 = 1;
    e.StationPort2 = 2;
    e.PrintTickets = 1;
    e.TicketsPerRow = 1;
    e.BackupDrive.clear();

    const int32_t course = addCourse();
    // The helpers return -1 on failure, and an id of 0 counts as failure too.
    if (course <= 0) return false;
    const int32_t classId = addClass(course);
    if (classId <= 0) return false;
    for (int team = 1; team <= Teams; ++team)
        if (!addTeam(team, classId)) return false;
    return true;
}

bool WriteSelfTestCardLog(const QString &name)
{
    if (name != TeamGerman) return false;
    // The cards in the order they reach the finish.
    struct Arrival
    {
        int at, team, leg;
    };
    QList<Arrival> arrivals;
    for (int team = 1; team <= Teams; ++team)
        for (int leg = 1; leg <= Legs; ++leg)
            arrivals.append({handover(team, leg), team, leg});
    // The list was filled team by team, but the cards arrive leg by leg: the six first runners
    // finish 1891 to 2081 s after zero, before any second runner. No two times are equal, so the
    // order is fixed.
    std::sort(arrivals.begin(), arrivals.end(),
        [](const Arrival &a, const Arrival &b) { return a.at < b.at; });
    for (const Arrival &a : arrivals)
        if (!WriteReadoutLogLine(CurrentEventName, 1, 1, cardOfRun(a.team, a.leg))) return false;
    return true;
}
