#pragma once
// The start-list draw: a class's competitors ordered by the class's draw method of the current
// stage, vacant places placed, start times (and start numbers) given from the class's first
// start and interval, same-club neighbours separated and the remaining ones listed; the start
// groups of the runs assigned by club and rotated.
//
// A class is handed over as class lines: the class name, a key and the run key. Keys are
// numbers and lists are ordered by key, then run key, as numbers, so keys of any size and any
// number of decimals order as their values do. Every run is written as it is drawn; a draw
// stopped part-way leaves what it wrote.
//
// The random source is one generator, seeded once (from the clock unless a seed is given), so
// a draw run again after the same seed gives the same list.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

struct TClassLine
{
    QString ClassName;
    // The draw key; after a draw, the start time given (minutes.seconds).
    double Key = 0;
    // TCasy::MakeKey of the run.
    int64_t RunKey = 0;
};
using TClassLines = QList<TClassLine>;

// Ascending by key, then by run key.
void SortClassLines(TClassLines &lines);

// Random(n) of the draws: uniform in 0..n-1, 0 for n below 1.
int DrawRandom(int n);
void SeedDrawRandom(uint64_t seed);

// The draw's title of the protocol of same-club neighbours.
QString DrawProtocolTitle();

// The part of a draw that orders the class of the first line: the lines come back keyed by the
// class's draw method and sorted. Surplus vacant places are deleted with their runs; missing
// ones are added in stage 1 outside the teams page. Nothing happens for an empty list or an
// unknown class.
void DrawClassKeys(TClassLines &lines, bool teamsPage);

// Draws the class of the first line: keys as above, then start times (and start numbers with
// `drawStartNumbers`), `rounds` rounds of club separation with `separateClubs`, and a line in
// `protocol` for each same-club neighbour left. The lines become the drawn list in start order,
// keyed by start time. On the teams page the team members of team classes start together.
void DrawClass(TClassLines &lines, bool teamsPage, int rounds, bool separateClubs,
    QStringList &protocol, bool drawStartNumbers);

// Draws every class: with `useGivenLines` the classes of the given lines, else the individual
// runs of the current stage from the store. The given list is replaced by the drawn lines of
// the class it showed (the class of its first line). Shows the progress gauge.
void DrawAllClasses(TClassLines &lines, bool teamsPage, int rounds, bool useGivenLines,
    bool separateClubs, QStringList &protocol, bool drawStartNumbers);

// Before a draw that sets start numbers: a class whose first start number in the current stage
// is 0 keeps every start number 0, so the user is asked whether to draw anyway. `className` is
// the class drawn, empty for every class of the stage. True to draw.
bool ConfirmFirstStartNumbers(const QString &className);

// Exchanges the start times of the runs of lines a and b (1-based) and their run keys in the
// lines; the club id of the competitor now at a. -1, with nothing changed, when either run is
// missing or does not run.
int SwapStartPositions(TClassLines &lines, int a, int b);

// Asks, then gives every run of every stage the start group of its club: clubs ordered by their
// competitor count, then id, take groups 1..n in turn. Refused with a message while the event
// has no start groups.
void AssignStartGroupsByClub();
// Asks for an increment and moves every run of the current stage that many groups on, within
// groups 1..n. Refused with a message while the event has no start groups.
void RotateStartGroups();
