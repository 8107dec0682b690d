#pragma once
// Competitors, their runs, the punches of read-out e-cards and the split times: look-ups,
// adding and deleting, start numbers, the e-card checks (a card used by another run, the black
// list, rented cards) and the texts that name a run.
//
// Everything goes through the record store and leaves its result in the kinds' buffers
// (PersonBuf, RunBuf, ClassBuf, CourseBuf, TeamBuf, SplitBuf, PunchBuf). A look-up that finds
// nothing answers false and leaves the buffer reset to a new record's defaults.

#include "data/Times.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

// ---- Loading

// The person by key into PersonBuf, the position kept on it. With `withRun` also the person's
// individual run of the current stage, its class and that class's course of the current stage.
bool LoadCompetitor(int personId, bool withRun);
// The run by id into RunBuf; with the flags its person, and its class with the class's course of
// the current stage. False when the run does not exist.
bool LoadRun(int32_t runId, bool withPerson, bool withClass);
// The work course of the run in RunBuf: a relay run's leg in its team's variant, else its
// class's course in the competitor's variant. False when there is no course.
bool LoadRunCourse();
// The competitor's individual run (team 0, leg 0) of the stage.
bool ReadDataBackCasEtaZav(int stage, int competitorId);
// The run with the whole key. A relay run sought with competitor 0 is the run of that leg,
// whoever runs it.
bool FindRun(int stage, int teamId, int leg, int competitorId);
bool FindTeamRun(int stage, int teamId, int leg);
// "125" an individual run, "17-2" leg 2 of team 17.
bool FindRunByIdText(int stage, const QString &text);
// Walks the live runs of the stage in key order, each in RunBuf with the position on it, until
// `visit` answers true; true when it did. Runs are keyed by stage first, so where the run index
// allows it the walk begins at the stage's first run and ends after its last.
bool WalkStageRuns(int stage, const std::function<bool()> &visit);
// Walks the live runs of the class in the stage, each in RunBuf with the position on it, until
// `visit` answers true; true when it did. In no particular order: the run table finds them
// through its index of classes, own files walk the stage.
bool WalkClassRuns(int stage, int classId, const std::function<bool()> &visit);
// Walks the live runs of the stage that carry the card, whatever their card use, in key order,
// each in RunBuf with the position on it, until `visit` answers true; true when it did. Found
// through the store's card map or the run table's card index, never by walking the stage.
bool WalkCardRuns(int stage, int32_t cardNo, const std::function<bool()> &visit);
// The run of the stage that has the card with card use 0, or with that card use.
bool FindRunByCard(int stage, int32_t cardNo);
bool FindRunByCardUse(int stage, int32_t cardNo, int cardUse);
// The exact start-number text: per person (the person's run of the current stage into RunBuf),
// or per run of the stage, as the event keeps start numbers.
bool FindRunByStartNo(int stage, const QString &text);

// ---- Writing

// Appends a person with club, name (40) and entry type, and a run in every stage of the event,
// and enters it on its club when it is no relay member. The new person id (PersonBuf holds
// the person), or -1 when no person can be added.
int32_t AppendCompetitor(
    int teamId, int leg, int clubId, int classId, int feeType, const QString &name);
// Deletes the person and its individual runs, after taking its fees off its club; relay runs
// stay with their teams.
void DeleteCompetitor(int personId);
// Asks whether to cancel the competitor's registration; on Yes the person becomes a vacant
// place of club 10000 without registration code, licence and ranking, its individual runs
// lose their cards, and its fees leave its club. True when it was cancelled.
bool CancelRegistration(int personId);
// Into the person's or the run's start number, trimmed, at most 8 characters.
void SetStartNoText(const QString &text);
// A punch of the current stage; a time of exactly 0 is stored as no time.
bool AppendPunch(int32_t cardNo, int cardUse, int punchNo, int code, TMinSec punchTime);
bool FindPunch(int stage, int32_t cardNo, int cardUse, int punchNo);
// Deletes every punch stored under the card use in the stage: a run that an import brings in
// takes a use whose punches a card read before the entry, or a deleted run, may have left.
void DeleteCardUsePunches(int stage, int32_t cardNo, int cardUse);
// Rewrites the split of (run, position) or appends it.
bool StoreSplit(int stage, int32_t runId, int position, TMinSec absTime, TMinSec splitTime);
bool FindSplit(int stage, int32_t runId, int position);

// ---- Texts

// The start number of the person or the run, padded on the left to the event's width.
QString StartNoText();
// For a relay run in RunBuf its team's number, "-" and the leg; else StartNoText.
QString RunStartNoText();
QString RunTeamLegText(int teamId, int leg);
// The number when the team id is 0 or less; else the team id, "-" and the leg.
QString TeamLegOrNumberText(int teamId, int leg, int number);
// "a-b" into two numbers (0 for a part that is not a number); false without "-".
bool ParseTeamLeg(const QString &text, int &team, int &leg);
// With "-" (a, b, 0); without it (0, 0, the number).
bool ParseRunNumber(const QString &text, int &team, int &leg, int &number);
// The run identity text of a start number as typed; empty when there is none.
QString StartNoToRunIdText(int stage, const QString &text);
// Trailing blanks do not count; letter case does.
bool NatCodeExistsInClub(int clubId, const QString &code);
bool CompetitorNameExists(const QString &name);

// Licence classes E, A, R, B, C, D are 1..6; 7 is none.
int LicLetterToNumber(const QString &letter);
QString LicNumberToLetter(int number);

// ---- E-card checks

// Whether to give the card to a run of the stage. When another run has it, the user is asked;
// `cardUse` is then the first free use of the card (0..9). All ten uses taken: refused. The
// positions and buffers of runs and persons are as before the call.
bool ConfirmCardUse(int stage, int32_t cardNo, int &cardUse);
// The finish's notice for a card number that the stations' firmware may not know, given by
// ConfirmCardUse for an accepted card. Start-up installs it; nullptr gives no notice.
using TCardFirmwareNotice = bool (*)(uint32_t cardNo);
void SetCardFirmwareNotice(TCardFirmwareNotice notice);
// Lines of "BlackList.txt" in the data folder that name the card; `note` is the rest of the last
// such line. With `show` each one is shown as a warning. True when the card is listed.
bool CheckBlackList(int32_t cardNo, bool show, QString &note);
// "rental_cards.txt" in the data folder.
QString RentalCardsFileName();
bool IsRentalCard(int32_t cardNo);

// ---- Person names

// A person's name is one field, written first name(s), then the last name: the last name is the
// word after the last blank. The exports that write the two apart (IOF XML, the person archive)
// split it here, so that they agree with each other and with the archive import, which joins
// "first last".
struct TPersonNameParts
{
    // Up to and including the last blank; empty for a name of one word.
    QString First;
    QString Last;
};
// Blanks around the name are no part of it.
TPersonNameParts SplitPersonName(const QString &name);
// What the name boxes expect, for their hints.
QString PersonNameOrderHint();
