#pragma once
// The rules of a competitor's stages grid apart from its window: one row per stage of the
// event showing the competitor's individual run of that stage, every cell read from the run
// and every edit written to it at once. A stage without a run shows empty cells; an edit there
// creates the run.

#include "common/EditGrid.h"

#include <QtCore/QString>
#include <cstdint>

// The competitor whose stages the open dialog shows.
extern int32_t StagesCompetitorId;

// Columns of the stages grid; column 0 is the stage.
enum TStageColumn : int {
    scRun = 1,
    scClass = 2,
    scCard = 3,
    scLent = 4,
    scStartNo = 5,
    scStart = 6,
    scWildCard = 7,
    scSet = 8,
    scSet2 = 9,
    scGroup = 10,
    scNoOrder = 11,
};
inline constexpr int StageColumnCount = 12;

TEditColKind StageColumnKind(int col);
int StageColumnWidth(int col);

class TCompetitorStageCells
{
public:
    // Rows (stages) of the event.
    int Count() const;
    // Row 0 gives the headings; row r is stage r.
    QString CellText(int col, int row);
    void SetCellText(int col, int row, const QString &text);
};
