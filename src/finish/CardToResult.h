#pragma once
// Finish processing: one read-out e-card becomes a stored result. The run that owns the card in
// the current stage is found (or the user names the competitor), the check and start punches
// are checked against the event's options, the card's punches and the split times are stored,
// the punches are checked against the run's course, and the running time, the result status,
// the points, the totals and the relay hand-over are written; the class's place list and best
// splits follow.
//
// A card's control punches are punch records 1..192 in card order; its check, start and finish
// times are punch records 97, 98 and 99 with code 0. A card of 97 punches or more therefore
// shares those numbers: punches 97..99 of such a card give way to the check, start and finish.
//
// Everything runs on the GUI thread without a window: questions go through MyMessageDlg,
// sounds through PlayWav, the list of a shared card's competitors through the list pick
// (common/Pickers.h) and the find-competitor dialog through TCardAssignUi, which the ui
// installs and tests script.

#include "data/Times.h"
#include "finish/ECardRecord.h"

#include <QtCore/QString>
#include <cstdint>

// The window finish processing asks through when a card has no run.
class TCardAssignUi
{
public:
    virtual ~TCardAssignUi() = default;
    // The find-competitor dialog for a card that no run has; the competitor id chosen, 0 when
    // none. `classId` is the class proposed (-1 none).
    virtual int FindCompetitorForCard(int classId, int32_t cardNo) = 0;
};
// Not owned; nullptr removes it. Without one nobody is found.
void SetCardAssignUi(TCardAssignUi *ui);

// The finish-queue grid that a card was read into, as finish processing sees it.
class TQueueGridLink
{
public:
    virtual ~TQueueGridLink() = default;
    virtual int QueueNumber() const = 0;
    // Appends an entry with the run and the time (AppendQueueEntry), adds its row and selects
    // the last row.
    virtual void AppendQueueItem(int32_t runId, TMinSec time) = 0;
    // The next row to receive a competitor: the last row with a run + 1.
    virtual int NextRow() const = 0;
    // The entry listed on the row into FinishBuf, positioned so that WriteCurrentRecord rewrites
    // it; false when the row has none. Without a row list, the row is the entry's position.
    virtual bool GetRow(int row);
    // Moves on to the next row and selects it (column 2).
    virtual void AdvanceNextRow() = 0;
    virtual void RepaintCurrentRow() = 0;
};

// Whether processing a card may stop to ask about one runner: at the finish it does; a bulk
// import of thousands of cards runs them without the start check's question and without the
// notice of a missing finish punch (whose run is disqualified all the same).
enum class TCardQuestions { Ask, None };

// The run id of the card, or -1 when the card belongs to no run (its punches are stored all the
// same). `finish` 32000 keeps the run's stored finish time; `lane` is the queue or reader whose
// ".CAR" log records a manual assignment.
int32_t ProcessReadOutCard(int32_t cardNo, int cardUse, TQueueGridLink *grid, TMinSec finish,
    int lane, const TECardRecord &card, TCardQuestions questions = TCardQuestions::Ask);

// The card use (0..9) to process a card as: with several uses of the card in the stage the
// user may have to pick the competitor.
int SelectCompetitorForCard(int32_t cardNo);
// How many uses 0..9 of the card have punch 1 stored in the current stage, and the highest.
int LastReadCardUse(int32_t cardNo, int &lastUse);
// How many uses 0..9 of the card belong to a run of the current stage, and the highest.
int LastCardUseWithRun(int32_t cardNo, int &lastUse);
// The card use a run that imports bring into the current stage takes for the card, so that
// no other run's use is rewritten: 0 when no run of the stage holds the card, else the highest
// held use + 1; -1 when that would be the eleventh use. RunBuf is not kept.
int FreeCardUseForNewRun(int32_t cardNo);
// Tells the user that an import leaves out the runner of a file's line because all ten uses of
// its card are taken in the stage (FreeCardUseForNewRun gave -1).
void WarnCardUsesTaken(int32_t cardNo, int lineNo, const QString &fileName);

// Stores the punches of the card use (from the card, or reads those stored), checks them
// against the run's course and writes the run's split times. Run 0 stores the punches only.
// 31950 when the course check failed (and the course is not free sequence), else 0.
int StorePunchesAndSplits(int32_t runId, int32_t cardNo, int cardUse, TMinSec start, TMinSec finish,
    bool fromCard, int &missing, int &shortfall, const TECardRecord *card);

// The stored punches of the card use in the current stage into PunchCodes and PunchTimes of the
// punch workspace, in punch-number order up to the first gap or the check, start and finish
// records; the punch count.
int ReadStoredPunches(int32_t cardNo, int cardUse);

// Computes and stores the run's result in the stage: the run by id, or by its text
// ("<competitor id>" or "<team id>-<leg>") when the id is 0. A check or start of 32000 keeps
// the stored one. `status` is a result status to set or 0; `points` -1 sums a score run's
// points. Afterwards RunBuf holds the run.
void WriteCompetitorResult(int stage, int32_t runId, const QString &runText,
    const TPackedTime &check, const TPackedTime &start, const TPackedTime &finish, int status,
    bool punchesOk, int missing, int shortfall, double points, bool store);

// The user names the competitor of a card that no run has; the competitor's run of the stage
// takes the card (under `cardUse`) and the ".CAR" log records it. The run id, or -1.
int32_t AssignCardManually(int32_t cardNo, int lane, const TECardRecord &card, int cardUse = 0);
int32_t AssignCardWithoutRecord(int32_t cardNo, int lane);
// The class whose course is exactly the card's punches, or -1 (none, or several classes).
int32_t GuessCourseFromPunches(const TECardRecord &card);
// The find-competitor dialog through the installed window.
int FindCompetitorForCard(int classId, int32_t cardNo);

// The manual-assignment log of a lane in the current stage, with the event's folder or without;
// empty when the event has no folder to put it in.
QString CarFileName(int lane, bool withFolder);
// Appends the assignment of the card to the lane's log and its backup copy; competitor, leg
// and run 0 record a card left unassigned.
void AppendCarLog(int lane, int competitorId, int leg, int32_t runId, int32_t cardNo);
