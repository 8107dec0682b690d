#pragma once
// The rows of the leg split-times window, headless: which runs of a class are shown, one text
// line per run that sorts by the leg time, the colour of a row, the grid's sizes for a font size,
// and the framing of a leg on the map.
//
// A row line: characters 1-6 the leg time (six blanks without a split, so such runs sort first),
// 7-46 the competitor's name, 47-51 the competitor's id, 52-54 the club's country code.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <optional>

class TBMPViewState;

struct TLegRow
{
    QString Time;
    QString Name;
    int32_t CompetitorId = 0;
    QString Country;
};

// The run ids (as texts) of the class in the current stage. With `routesOnly`, the runs of the
// competitors whose routes RouteColourList lists; otherwise every run that starts and has a
// time without a status.
QStringList LegRunList(int32_t classId, bool routesOnly);
// One line per run of the list for leg `leg` (ending at control number leg), sorted. Runs
// that cannot be read are left out.
QStringList LegRowLines(const QStringList &runList, int leg);
TLegRow ParseLegRow(const QString &line);

// The competitors of the first five runs of the list, in order (0 for a run not found).
QList<int32_t> AnimatedCompetitors(const QStringList &runList);
// The colour (0x00BBGGRR) of the rows of a competitor; nothing means white. While an animation
// window exists, `animated` holds AnimatedCompetitors of the run list: the n-th (n = 1..5)
// takes trail colour n, black drawn as gray; otherwise the competitor's first route colour of
// RouteColourList, a colour of 0 meaning white.
std::optional<uint32_t> LegRowColour(int32_t competitorId, const QList<int32_t> *animated);

struct TLegGridMetrics
{
    int RowHeight = 0;
    int ColumnWidths[4] = {};
    int WindowWidth = 0;
};
// The grid at font size p (8 and above).
TLegGridMetrics LegGridMetrics(int p);

// Frames the leg between the points of the two codes of the current stage in the view: their
// box widened by a tenth of its size, at least 10 mm, each way, at the largest zoom that shows
// it, centred. False, the view unchanged, when a point is missing or the view has no size.
bool ZoomMapToLeg(TBMPViewState &view, int codeA, int codeB);
