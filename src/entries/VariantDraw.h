#pragma once
// The variant draw: every team (or competitor) of a class with a forked course gets the number
// of the variant it runs, kept in its team-variant record (class id x 1000 + team number). The
// whole-class draw spreads the variants evenly over the teams; adding teams to a drawn class
// gives each new team a variant no team holds yet while there are more variants than teams,
// else a random one. Everything works on the current stage; each record is written as it is
// drawn.
//
// A class keeps in TeamsCreated the highest team number whose team-variant record exists;
// records are only ever added, so lowering a class's team count and raising it again reuses
// them. A team number above MaxVariantTeams would run into the next class's keys and gets no
// record.

#include <QtCore/QList>
#include <cstdint>
#include <functional>

class TKategorie;

inline constexpr int MaxVariantTeams = 999;

// False when entered teams exist and a relay course carries a variant numbering of an older
// scheme (0 or 1); the first such course is named to the user when `showMessage` is set.
bool CheckVariantDrawVersion(bool showMessage);

// Sets the class's team count to n, creates the missing team-variant records (up to
// MaxVariantTeams), clears the class's drawn flag of the current stage and saves the class.
void SetClassTeamCount(TKategorie &cls, int n);

// Numbers the entered teams of the class in the current stage by the start time of their first
// leg, then by team id: NoInCateg is the position (0 without a first-leg run), TeamNo the
// class's first start number of the stage + position - 1, VariantNo 0. The number of first-leg
// runs of the class in the stage.
int NumberTeams(int32_t classId);

// The whole-class assignment of V variants to N teams: the list holds the variant of team t at
// index t - 1.
QList<int32_t> SpreadVariants(int variants, int teams);

// The random source of the add-teams draw: a variant 1..n, each equally likely. The default is
// seeded from the clock at the start of each such draw; nullptr restores it.
using TVariantRandom = std::function<int(int n)>;
void SetVariantDrawRandom(TVariantRandom random);

// The draw of the class at `position` (1-based, key order): mode 1 the whole class, mode 2 teams
// added to it. With `useEntries` the team count is the number of entered first-leg runs. A class
// without a course or without controls is passed over.
void DrawClassVariants(int position, int mode, bool useEntries);

// The menu commands: a class is picked and drawn (mode 1 whole class, 2 add teams), or every
// class is drawn whole.
void DrawVariantsClass(int mode);
void DrawVariantsAllClasses();

// How many teams to add to the class at `position`; 0 when none or cancelled.
int AskAddedTeams(int position);
bool AskUseEntryCounts();
// True when the class's course of leg 1 has more than one variant; otherwise the user is told
// (nothing is said when the class has no course).
bool HasClassVariants(int position);
