#pragma once
// Class assignment for semifinals and finals: the competitors of one class are moved, run by
// run in the current stage, into the classes of a class group. Semifinals deal them out by
// ranking, finals take them by their place in the previous stage and are drawn by start
// sequence, and ranking classes fill each class up to its advance count.

#include "entries/StartDraw.h"

#include <QtCore/QList>
#include <cstdint>

enum TFinalsMode : int {
    fmSemifinal = 1, // "Short course-semifinal"
    fmFinal = 2, // "Short course-final"
    fmRanking = 3, // "Ranking"
};

// One class of a class group.
struct TGroupClass
{
    int OrderInGroup = 0;
    int32_t ClassId = 0;
    int AdvanceCount = 0; // of the current stage
    int Assigned = 0; // competitors given to it so far
};

// The classes of a group in the order of OrderInGroup, then id. Positions count from 1.
class TClassGroup
{
public:
    TClassGroup() = default;
    explicit TClassGroup(QList<TGroupClass> classes);
    // The live classes running in the current stage whose ClassGroup is `group`.
    static TClassGroup Load(int group);

    int Count() const { return int(classes.size()); }
    const TGroupClass &At(int position) const { return classes.at(position - 1); }
    // The first position of that order, else the last one.
    int PositionOfOrder(int order) const;
    int32_t ClassOfOrder(int order) const;
    // From the position of the order on, the first class with room left, which counts one
    // more; the last class when none has room.
    int NextFreePosition(int order);

private:
    QList<TGroupClass> classes;
};

// Moves the current stage's run of each line's competitor into a class of the group and
// writes it; in the final mode the group's classes are then drawn by start sequence and the
// draw's protocol shown. False, with nothing changed and the user told, when no class of the
// group runs in the current stage or a final is asked for in stage 1.
bool AssignClassesForFinals(
    const TClassLines &lines, int mode, int group, bool teamsPage, int rounds);
