/*
 * Prices entries and rented cards from the event settings and the class tables, and books the
 * differences on club records. entryFeeOf loads the person or team, walks the stages and lets
 * stageFee price each one from ClassBuf; GetCardFee sums up the cards of one run key in a similar
 * walk. The booking functions compute the present fee, subtract the old one given by the caller
 * and put the difference into ClubBuf before writing it back. They work through shared record
 * buffers, so a call can replace what an earlier one loaded, and a value needed later is taken out
 * or read again.
 */
#include "data/EntryFees.h"

#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"

#include <QtCore/QList>
#include <QtCore/QPair>

namespace {

TClubFeeSummaryUi *summaryUi = nullptr;

// Multistage modes of EntryFeeStages.
constexpr int StagesTotal = 0;
// A mode not named here, such as 1, adds the fee in column 1 for each stage that is run: three
// runs at 100 make 300.
constexpr int StagesEvery = 2;
constexpr int StagesClassTable = 3;

// The stages of the event as a loop bound.
int stageCount()
{
    // The upper bound keeps stage numbers within the columns that stageFee accepts; with a count
    // of zero or less the stage loops do not run and the fees come out as 0.
    return qBound(0, int(EventSettingsBuf.StageCount), MaxStages);
}

bool isBookableClub(int clubId)
{
    return clubId > 0 && clubId != VacantClubId;
}

// The event's value of an entry type: a per cent or an amount by the time-fee mode.
double entryTypeValue(int type)
{
    // stageFee lets only types 1 to 4 through, so the default branch serves type 4.
    switch (type) {
    case 1:
        return EventSettingsBuf.EarlyEntry;
    case 2:
        return EventSettingsBuf.NormalEntry;
    case 3:
        return EventSettingsBuf.LateEntry;
    default:
        return EventSettingsBuf.InPlaceEntry;
    }
}

// The fee of entry type `type` in column `column` of the class in ClassBuf. A class that does
// not exist costs nothing, nor does an entry type without a value or a column that is not a
// stage; so a competitor without a class owes nothing in any mode.
double stageFee(bool classExists, int type, int column)
{
    if (!classExists || type < 1 || type > 4 || column < 1 || column > MaxStages) return 0;
    // Row 2 is the base of modes 0 and 1. With a base of 200, a value of 150 gives 200 * 150 / 100
    // = 300 in mode 0 and 200 + 150 = 350 in mode 1. Mode 2 leaves the base aside and takes the
    // row of the entry type itself.
    const double normal = ClassBuf.EntryFees[2][column];
    switch (EventSettingsBuf.TimeFeeMode) {
    case 0:
        return normal * entryTypeValue(type) / 100;
    case 1:
        return normal + entryTypeValue(type);
    case 2:
        return ClassBuf.EntryFees[type][column];
    default:
        return 0;
    }
}

void trace(const char *step)
{
    WriteLog(QStringLiteral("ZjistiVklad( ") + QLatin1String(step), 3);
}

void traceStage(char step, bool on)
{
    if (on) WriteLog(QStringLiteral("ZjistiVklad( 2") + QLatin1Char(step), 3);
}

// The fee computation of competitors and teams; only a competitor's is traced.
double entryFeeOf(int id, int kind)
{
    const bool traced = kind == FeeOfCompetitor;
    if (traced) trace("1");
    int type = 0;
    int teamClass = 0;
    if (kind == FeeOfCompetitor) {
        if (!LoadCompetitor(id, false)) return 0;
        type = PersonBuf.FeeType;
    } else {
        if (id <= 0 || !ReadRecordById(rkTeam, id)) return 0;
        type = TeamBuf.FeeType;
        // A team is priced by its own class in every stage; its run records only tell whether it
        // runs.
        teamClass = TeamBuf.Id_Categ;
    }
    if (traced) trace("2");

    const int stages = stageCount();
    const int multistage = EventSettingsBuf.EntryFeeStages;
    double fee = 0;
    int stagesRun = 0;
    // The class that prices the stages run together in the class-table mode.
    int classOfStagesRun = 0;
    for (int stage = 1; stage <= stages; ++stage) {
        traceStage('a', traced);
        // A team without a run record for the stage counts as running, because this default then
        // stays in place.
        bool runs = true;
        int classId = teamClass;
        if (kind == FeeOfCompetitor) {
            // A missing run reads as a new one: it runs, in no class.
            ReadDataBackCasEtaZav(stage, id);
            runs = RunBuf.Run;
            classId = RunBuf.Id_Categ;
        } else if (FindTeamRun(stage, id, 1)) {
            runs = RunBuf.Run;
        }
        traceStage('b', traced);
        const bool classExists = classId > 0 && ReadRecordById(rkClass, classId);
        if (!classExists) InitClassBuffer();
        traceStage('c', traced);
        // With a single stage this is column 1 in any mode. The class-table mode does not use the
        // price found here; it is priced after the loop, when the number of stages run is known.
        const int column
            = stages < 2 || multistage == StagesEvery || multistage == StagesClassTable ? stage : 1;
        traceStage('d', traced);
        const double thisStage = stageFee(classExists, type, column);
        traceStage('e', traced);
        if (stages < 2) {
            if (runs) fee = thisStage;
        } else if (multistage == StagesTotal) {
            // The price of stage 1 covers the whole event, whether or not that stage is run.
            if (stage == 1) fee = thisStage;
        } else if (multistage == StagesClassTable) {
            if (runs) {
                ++stagesRun;
                // The last stage run in an existing class decides. Running stage 1 in class 5 and
                // stage 3 in class 8 gives column 2 of class 8.
                if (classExists) classOfStagesRun = classId;
            }
        } else if (runs) {
            fee += thisStage;
        }
        traceStage('f', traced);
        traceStage('g', traced);
    }
    if (traced) trace("3");
    if (stages >= 2 && multistage == StagesClassTable) {
        // Column c holds the fee for running c stages; running none costs nothing.
        const bool classExists = classOfStagesRun > 0 && ReadRecordById(rkClass, classOfStagesRun);
        // ClassBuf may hold the class of a later stage that is not run, so the deciding class has
        // been read again just before this.
        fee = stageFee(classExists, type, stagesRun);
    }
    if (traced) trace("4");
    return fee;
}

// Adds to the club's account and rewrites the club; false when there is no such club.
bool bookOnClub(int clubId, double entryFee, int count, double cardFee, int cardCount)
{
    // The club must be in ClubBuf before the sums change, because they are added there and then
    // written back. Amounts and counts are signed: negative ones take an entry or a card off
    // again.
    if (!isBookableClub(clubId) || !GetRecordById(rkClub, clubId)) return false;
    ClubBuf.EntryFee += entryFee;
    ClubBuf.Count += count;
    ClubBuf.CardFee += cardFee;
    ClubBuf.CardNo = int16_t(ClubBuf.CardNo + cardCount);
    ClubBuf.Payment += entryFee + cardFee;
    WriteCurrentRecord(rkClub);
    return true;
}

// The relay legs (team, leg) that the person runs in any stage.
QList<QPair<int, int>> relayLegsOf(int personId)
{
    QList<QPair<int, int>> legs;
    // A leg run in three stages has three records but is listed once, because GetCardFee already
    // goes over the stages. The pairs are gathered before any fee is computed, since GetCardFee
    // loads runs into RunBuf itself and would disturb this scan.
    for (int32_t id = FirstRecord(rkRun); id > 0 && !RecordsEof(rkRun); id = NextRecord(rkRun)) {
        ReadCurrentRecord(rkRun);
        if (IsRecordDeleted(rkRun) || RunBuf.Id_Comp != personId || RunBuf.Id_Team == 0) continue;
        const QPair<int, int> leg(RunBuf.Id_Team, RunBuf.Leg);
        if (!legs.contains(leg)) legs.append(leg);
    }
    return legs;
}

} // namespace

double ZjistiVklad(int personId)
{
    return entryFeeOf(personId, FeeOfCompetitor);
}

double GetEntryFeeOf(int id, int kind)
{
    // A kind other than FeeOfTeam is taken as a competitor.
    return entryFeeOf(id, kind == FeeOfTeam ? FeeOfTeam : FeeOfCompetitor);
}

double GetTeamEntryFee(int teamId)
{
    return GetEntryFeeOf(teamId, FeeOfTeam);
}

double GetCardFee(int personId, int teamId, int leg)
{
    if (!LoadCompetitor(personId, false)) return 0;
    double fee = EventSettingsBuf.CardRentFee;
    if (EventSettingsBuf.CardFeeMode == 1) {
        fee = 0;
        // In this mode the price comes from the class of the run in the current stage. Without
        // that run or its class the rent is 0, even if cards are rented in other stages.
        if (FindRun(CurrentStage, teamId, leg, personId) && RunBuf.Id_Categ > 0
            && ReadRecordById(rkClass, RunBuf.Id_Categ))
            fee = ClassBuf.ClassCardFee;
    }
    const int stages = stageCount();
    int rented = 0;
    for (int stage = 1; stage <= stages; ++stage) {
        if (FindRun(stage, teamId, leg, personId) && RunBuf.ChipLent) ++rented;
    }
    // With a rent of 20 and a card rented in two of three stages, CardFeeStages 1 gives 40 and any
    // other value 20.
    if (stages < 2 || EventSettingsBuf.CardFeeStages == 1) return fee * rented;
    return rented > 0 ? fee : 0;
}

void ZapsatVklad(int clubId, double newFee, double oldFee)
{
    const QString step = QStringLiteral("ZapsatVklad ");
    WriteLog(step + QLatin1Char('1'), 3);
    // ZapsatVkladJedn and WriteTeamEntryFee pass club 0 when they find no person or team, and that
    // ends here.
    if (!isBookableClub(clubId)) return;
    WriteLog(step + QLatin1Char('2'), 3);
    if (!GetRecordById(rkClub, clubId)) return;
    WriteLog(step + QLatin1Char('3'), 3);
    // An old fee of 100 and a new one of 150 raise both sums by 50. Count stays, because the same
    // entry is only priced anew.
    ClubBuf.EntryFee += newFee - oldFee;
    ClubBuf.Payment += newFee - oldFee;
    WriteCurrentRecord(rkClub);
    WriteLog(step + QLatin1Char('4'), 3);
    ShowClubFeeSummary();
    WriteLog(step + QLatin1Char('5'), 3);
}

void ZapsatVkladJedn(int personId, double oldFee)
{
    const QString step = QStringLiteral("ZapsatVkladJedn( ");
    WriteLog(step + QLatin1Char('1'), 3);
    const double newFee = ZjistiVklad(personId);
    WriteLog(step + QLatin1Char('2'), 3);
    // ZjistiVklad leaves the person in PersonBuf.
    const int clubId = LoadCompetitor(personId, false) ? PersonBuf.Id_Club : 0;
    WriteLog(step + QLatin1Char('3'), 3);
    ZapsatVklad(clubId, newFee, oldFee);
    WriteLog(step + QLatin1Char('4'), 3);
}

void WriteTeamEntryFee(int teamId, double oldFee)
{
    const double newFee = GetTeamEntryFee(teamId);
    const int clubId = teamId > 0 && ReadRecordById(rkTeam, teamId) ? TeamBuf.Id_Club : 0;
    ZapsatVklad(clubId, newFee, oldFee);
}

void WriteCardFee(int personId, int teamId, int leg, double oldCardFee)
{
    const double newFee = GetCardFee(personId, teamId, leg);
    if (!LoadCompetitor(personId, false)) return;
    // The step in the number of cards is 1, 0 or -1: from no fee to 20 adds one, from 20 to
    // nothing takes one off, and from 20 to 40 changes only the amount.
    const int cards = (newFee > 0 ? 1 : 0) - (oldCardFee > 0 ? 1 : 0);
    if (bookOnClub(PersonBuf.Id_Club, 0, 0, newFee - oldCardFee, cards)) ShowClubFeeSummary();
}

void TransferClubFees(int newClubId, int oldClubId, double entryFee, double cardFee)
{
    const int cards = cardFee > 0 ? 1 : 0;
    // Payment moves with the card fee too: WriteCardFee charged it there.
    bookOnClub(oldClubId, -entryFee, -1, -cardFee, -cards);
    // Each call loads its club anew, so the same club on both sides ends where it began, and a
    // club 0 on one side skips that half only.
    bookOnClub(newClubId, entryFee, 1, cardFee, cards);
}

bool IsIndividualEntry(int personId)
{
    const int stages = stageCount();
    for (int stage = 1; stage <= stages; ++stage) {
        // Team 0 and leg 0 mark an individual run; one stage with such a run is enough.
        if (FindRun(stage, 0, 0, personId)) return true;
    }
    return false;
}

void TakePersonOffClub(int personId)
{
    if (!LoadCompetitor(personId, false)) return;
    const int clubId = PersonBuf.Id_Club;
    if (!isBookableClub(clubId)) return;
    if (IsIndividualEntry(personId)) {
        const double entryFee = ZjistiVklad(personId);
        const double cardFee = GetCardFee(personId, 0, 0);
        TransferClubFees(0, clubId, entryFee, cardFee);
        return;
    }
    double cardFees = 0;
    int cards = 0;
    // Each leg is priced by itself, and one with a fee counts as a card: legs at 20, 20 and 0 take
    // off 40 and two cards. The entry fee stays, as it belongs to the team.
    for (const auto &[team, leg] : relayLegsOf(personId)) {
        const double fee = GetCardFee(personId, team, leg);
        cardFees += fee;
        if (fee > 0) ++cards;
    }
    if (cards > 0) bookOnClub(clubId, 0, 0, -cardFees, -cards);
}

void MoveRelayCardFees(int personId, int oldClubId, int newClubId)
{
    if (oldClubId == newClubId) return;
    double cardFees = 0;
    int cards = 0;
    // The fees do not depend on the club, so one pass gives the amount to take from the old
    // account and add to the new one.
    for (const auto &[team, leg] : relayLegsOf(personId)) {
        const double fee = GetCardFee(personId, team, leg);
        cardFees += fee;
        if (fee > 0) ++cards;
    }
    if (cards == 0) return;
    bookOnClub(oldClubId, 0, 0, -cardFees, -cards);
    bookOnClub(newClubId, 0, 0, cardFees, cards);
}

void SetClubFeeSummaryUi(TClubFeeSummaryUi *ui)
{
    summaryUi = ui;
}

void ShowClubFeeSummary()
{
    if (summaryUi != nullptr) summaryUi->ShowClubFeeSummary();
}
