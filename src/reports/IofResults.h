#pragma once
// The results of the current stage as an IOF XML 2.0.3 ResultList, one element per line,
// through the report sink. The document validates against the standard's DTD: names are split
// into Family and Given, the club follows the person, start and finish are clock times, points
// are a Point element after the split times, text is escaped and the encoding (the code page
// of the report file) is declared. Only the places at controls and the leg times, which the
// user asks for knowing the standard has no room for them, leave the DTD behind.

#include "reports/ReportSink.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Asks whether missing split times are written empty and (with split times) whether places at
// controls and leg times are added; Cancel ends the export before anything is written.
void ExportResultsIofXml(TReportMode mode, const QStringList &classes);

// Text of elements and attributes: markup characters as entities, characters the code page
// cannot hold as character references, characters XML does not allow left out.
QString XmlEscape(const QString &text);
