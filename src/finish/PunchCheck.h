#pragma once
// The check of one card's punches against the work course, and the punch workspace it leaves
// behind for the split-time writer, the team check and the tickets.
//
// The check reads the work course, the map points of the current stage (punching codes, "Out
// of order", points) and RunBuf's team; it changes neither the course nor any record. Every
// loop is bounded by the course's control count and by the workspace, so damaged class options
// or a long card cannot reach outside the arrays.

#include "data/RecordFields.h"
#include "data/Times.h"
#include "finish/ECardRecord.h"

#include <array>
#include <cstdint>

enum TPunchMark : int32_t {
    pmOk = 0, // the next expected control
    pmOrderBehind = 1, // a course control before the expected position
    pmOrderAhead = 2, // a course control after the expected position: controls were skipped
    pmNotOnCourse = 3,
    pmFreeOrderControl = 4, // left off the ordered sequence, but a control of the course
};

// The arrays of the card being evaluated. Indexes start at 1: punches 1..192, control numbers
// 1..70; index 0 is never used.
struct TPunchWorkspace
{
    template<class T> using Slots = std::array<T, MaxECardPunches + 1>;

    Slots<int32_t> PunchCodes {}; // filled by the caller
    Slots<TMinSec> PunchTimes {}; // since the stage's zero time; filled by the caller
    Slots<int32_t> PunchControls {}; // control number of the punched code
    Slots<int32_t> ExpectedCodes {}; // per control number: the punching code expected
    Slots<int32_t> MatchedPositions {}; // per punch: control number matched, 0 none
    Slots<int32_t> PositionHits {}; // per control number: punches counted for it
    Slots<int32_t> FreeOrderHits {}; // per free-order control number: found on the card
    Slots<TPunchMark> PunchMarks {};
    Slots<uint8_t> PositionNotRequired {}; // per control number: 1 need not be punched
    // The punch count of the last check; the score sum and the team placement read it.
    int32_t PunchCount = 0;
};

extern TPunchWorkspace PunchWorkspace;

// The class's "Omit leg" list of a stage: up to 7 control numbers, ended by a 0.
using TOmittedControls = TArray1<uint8_t, 7>;

void ClearPunchWorkspace();

// The control number punched with `code` in the current stage: the control whose own punching
// code it is, else the code itself.
int ControlNumberOfCode(int code);

// Checks PunchCodes[1..punchCount] against the work course and fills the workspace. True when
// every required control was punched in order (and, with requireFreeOrder, every free-order
// control somewhere). `earlyEnd` is the class's "Early end" control number (0 none). `missing`
// receives the required controls that no punch hit, `shortfall` the controls beyond the punch
// count. keepFreeOrder keeps free-order controls in the ordered sequence.
bool CheckPunchesAgainstCourse(int punchCount, int earlyEnd, const TOmittedControls &omitted,
    int &missing, int &shortfall, bool keepFreeOrder, bool requireFreeOrder);

// Whether every free-order control of the work course is among PunchCodes[1..punchCount];
// counts the ones found in FreeOrderHits.
bool CheckFreeOrderPresence(int punchCount);

// Whether the first position of the work course with that code carries a free-order mark.
bool IsFreeOrderCode(int code);

// A team member's free-order controls lie after the first and before the last fixed control
// of the leg (after a check).
bool CheckTeamFreeOrderPlacement();

// The score of a score class after a check: the points of every course control punched, each
// counted once.
int SumScorePoints();
