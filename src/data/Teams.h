#pragma once
// Relay and team entries: creating a team with one new member per leg, and the look-up of the
// forked variant a team runs. The records are those of TeamRecords.h.

#include "data/TeamRecords.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <cstdint>

// Where CreateRelayTeam hands the lines of the new members, one line and one row each: the
// member's run key right-aligned in the key width, padded on the right to the line length,
// then the same right-aligned key once more.
class TTeamLineSink
{
public:
    virtual ~TTeamLineSink() = default;
    virtual void AddTeamLine(const QString &line) = 0;
};

// Creates a team of the club and class named `teamName` (22) with a new member of the club
// per leg of the class in the current stage, each with its run of that leg in the current
// stage, and enters the team on its club. A class that does not exist is replaced by class 1,
// which becomes the picked class. A class without legs in the stage makes the user give their
// number; with none given `oneLegDefault` makes it one. With `askedLegs` the answer is asked
// once per class and kept there (an import of many teams asks once). The new team id; -1 when
// there are no legs, more than a run key can hold, or no team can be added.
int32_t CreateRelayTeam(int clubId, int classId, const QString &teamName, TTeamLineSink *sink,
    int lineLength, int keyWidth, bool oneLegDefault, QHash<int, int> *askedLegs = nullptr);

// The variant of the team's class and number within it; -1 when the team has none.
int32_t GetTeamVariantNo(TTeamRecord team);
