#pragma once
// Administrative reports of the event written through the report sink: the clubs' fees and
// payments, the classes' entries against their maps, the competitors who have not finished, and
// the persons that share a national code within a club or an e-card in the current stage.

#include "reports/ReportSink.h"

#include <QtCore/QStringList>

// Every club in short-name order with its entries, fees, payments and what it still owes, and
// the totals; asks whether to add the named fees' counts and amounts.
void WriteClubFeesList(TReportMode mode);
// Every class with its runs of the current stage, the vacant places among them, the maps and
// how many maps are missing. Stores each individual class's count of runs as its entry count.
void WriteClassesOverview(TReportMode mode);

// The backup of an SI start station as its programs write it.
enum TStationBackupFormat { sbSIManager = 0, sbConfigText = 1, sbConfigCsv = 2 };
// The cards the station read, sorted, each entry once: the card right-aligned in 10 and its use
// digit (the k-th reading of a card is use k - 1). False when the file cannot be read.
bool ReadStationBackup(const QString &fileName, TStationBackupFormat format, QStringList &entries);
// The running competitors of the current stage with an e-card and no time. Compared with a
// start station's backup (the user is asked), only those whose card and use the station read,
// and then the cards of the station that no run of the stage has.
void ListNotFinished(TReportMode mode);

// The lines of the duplicates list: a heading and the pairs of national codes within a club,
// then a heading and the pairs of e-cards, each pair of neighbours in key order on a line. Five
// lines when there are no duplicates.
QStringList DuplicatesList();
// The duplicates list in a report window. With `ask` (after an import) nothing is shown when
// there are none, and otherwise only when the user answers Yes.
void ListDuplicates(bool ask);

// Installs the reports that the competitors window offers after an import; called once by
// main().
void InstallEntryReports();
