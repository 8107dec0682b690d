#pragma once
// Entry fees and the clubs' accounts. Fees are never stored with a competitor or a team: they
// are computed from the event's fee settings, the class of each stage and the entry type, and
// every change is booked on the club as a difference. A caller computes the fee before a
// change, makes the change, then books with the old fee; the booking computes the new one.
// So a club's EntryFee is the sum of the fees of its individually entered competitors and of
// its teams, Count their number, CardFee the sum of its members' card fees, CardNo the number
// of members with a card fee, and Payment what it owes for all of them.
//
// Clubs 0 and 10000 (vacant places) are no club: nothing is booked on them. The computations
// read records into PersonBuf, RunBuf, ClassBuf and TeamBuf; the bookings rewrite ClubBuf.

#include <QtCore/QString>
#include <cstdint>

// The kinds of GetEntryFeeOf.
inline constexpr int FeeOfCompetitor = 1;
inline constexpr int FeeOfTeam = 2;

// The competitor's entry fee over the stages it runs; 0 when there is no such person.
double ZjistiVklad(int personId);
// Of a competitor (kind 1) or a team (kind 2); 0 when there is none.
double GetEntryFeeOf(int id, int kind);
double GetTeamEntryFee(int teamId);
// The rent of the cards of the run (person, team, leg) over the stages.
double GetCardFee(int personId, int teamId, int leg);

// Books new - old on the club's entry fees and payment.
void ZapsatVklad(int clubId, double newFee, double oldFee);
// ZapsatVklad on the person's club with the person's fee now.
void ZapsatVkladJedn(int personId, double oldFee);
// ZapsatVklad on the team's club with the team's fee now.
void WriteTeamEntryFee(int teamId, double oldFee);
// Books the run's card fee now against the old one on the person's club.
void WriteCardFee(int personId, int teamId, int leg, double oldCardFee);
// Moves one entry with its fees from the old club to the new one; either may be 0 (a new
// entry, or one that goes).
void TransferClubFees(int newClubId, int oldClubId, double entryFee, double cardFee);

// A person entered on its own, with individual runs; relay members count through their team.
bool IsIndividualEntry(int personId);
// Takes off the person's club all that the person is booked for there: for an individual
// entry its entry fee, its place in the count and its card fee; for a relay member the card
// fees of its legs. Called before the person leaves the club's accounts.
void TakePersonOffClub(int personId);
// A relay member who changes club takes the card fees of its legs along; its entries count
// through its teams, so nothing else moves.
void MoveRelayCardFees(int personId, int oldClubId, int newClubId);

// The club fee summary of the competitors window, installed by the ui: it shows the club in
// ClubBuf. The bookings call it after they rewrite a club.
class TClubFeeSummaryUi
{
public:
    virtual ~TClubFeeSummaryUi() = default;
    virtual void ShowClubFeeSummary() = 0;
};
// Not owned; nullptr removes it.
void SetClubFeeSummaryUi(TClubFeeSummaryUi *ui);
void ShowClubFeeSummary();
