#pragma once
// Administrative reports of the event written through the report sink: the persons that share a
// national code within a club or an e-card in the current stage.

#include <QtCore/QStringList>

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
