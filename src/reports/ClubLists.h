#pragma once
// Club start lists and the clubs' fees: club by club its competitors and teams with classes,
// start times, e-cards and start numbers, and what the club has to pay (entry fees, card rent,
// the event's named fees and the penalty). A list built with fees stores each club's totals in
// its record, which is how RecalculateClubFees brings every club's account up to date. For
// e-mail to clubs each club's lines go to a text file of its own in the Mail folder.

#include "reports/ReportSink.h"

#include <QtCore/QStringList>

// total: 0 the current stage, 1 every stage of the event; clubs: club short names, printed in
// this order. With perClubFiles each club's lines (not its title) go to its file in the mail
// folder instead of the report. False when the report or a club's file could not be written
// (the user is told; the other clubs are still done).
bool WriteClubStartLists(TReportMode mode, int total, const QStringList &clubs, bool perClubFiles);
// Every club's Count, EntryFee, CardFee, CardNo and Payment computed again; nothing is shown.
void RecalculateClubFees();

// The file of a club's lines: its short name, trimmed ("-x-" when empty), with "/", "\",
// control characters and leading dots replaced by "_", and ".TXT", in the mail folder.
QString ClubMailFileName(const QString &shortName);

// The column modes of club lists, kept from the last total list for the program's run:
// classes of every stage, start numbers and e-cards (0 none, 1 first stage, 2 every stage).
struct TClubListModes
{
    bool ClassesAllStages = false;
    int StartNumbers = 1;
    int Cards = 1;
};
extern TClubListModes ClubListModes;
void ResetClubListModes();
