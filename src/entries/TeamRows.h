#pragma once
// The rules of the relay teams grid apart from its window: one row per team record of the
// current stage, listed by the competitors window's filter and sort order, and the reading and
// writing of its cells. A cell edit is a record write at once. A change of class, club or
// "not competing" reaches the team's leg runs: legs the new class lacks get a new member of the
// team's club, legs beyond its count lose their runs (their persons stay).
//
// A row is a text of the sorted row list: a sort prefix of 20 characters and the team id
// right-aligned in 15, as the competitor rows are.

#include "common/EditGrid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

class TCompetitorsWindowUi;
class TCompetitorGridUi;
class TTeamLineSink;

// Columns of the teams grid.
enum TTeamColumn : int {
    tcId = 1,
    tcClass = 2,
    tcClub = 3,
    tcName = 4,
    tcNoOrder = 5,
    tcEntry = 6,
    tcNoInClass = 7,
    tcTeamNo = 8,
    tcVariant = 9,
};
inline constexpr int TeamColCount = 10;

// What a team cell edit leaves for the grids to do.
enum TTeamEditEffect : unsigned {
    teRepaintRow = 1,
    teRefillLegs = 2, // the legs of the team changed in number
    teRepaintLegs = 4,
    teRowChanged = 8, // show the team's club again and bring its legs into view
    teRefreshEditor = 16, // a list or dialog was shown over the editor
    teBeep = 32,
};

class TTeamRows
{
public:
    // Either interface may be nullptr, as for the competitor rows.
    explicit TTeamRows(TCompetitorsWindowUi *window = nullptr, TCompetitorGridUi *grid = nullptr);

    static QString Heading(int col);
    static TEditColumns Columns();
    static int ColWidth(int col);

    // Lists the teams of the current stage; the row of `keepId` when it is still listed, else 1.
    int Fill(int32_t keepId);
    int Count() const { return FRows.Count(); }
    // The team id of a row; 0 for a row that is not listed.
    int32_t RowKey(int row) const;
    int RowOfKey(int32_t id) const;
    QList<int64_t> ListRowKeys() const;

    QString CellText(int col, int row);
    // TTeamEditEffect bits.
    unsigned SetCellText(int col, int row, const QString &text);
    // A new relay team of the last club and class, its members' rows given to `legs`; listed at
    // the end. With `oneLegDefault` a class without legs gets one when the user gives no number.
    // Its row, or -1 when none was made.
    int AddRow(TTeamLineSink *legs, bool oneLegDefault);
    // Takes the row out and deletes the team record; its leg runs and persons stay.
    void DeleteRow(int row);
    // Reads the row's team and its club and shows the club's fee summary.
    void RowChanged(int row);

private:
    unsigned syncLegs(int32_t teamId, bool classChanged, int oldLegs);
    int popup(const QStringList &items, int current);

    TCompetitorsWindowUi *FWindow;
    TCompetitorGridUi *FGrid;
    TRowKeyList FRows;
};

// The team id within a run key.
int32_t TeamIdOfRunKey(int64_t key);
// The legs of a class in the current stage as a team of it runs them: 1 for a class without
// legs or without a course.
int TeamLegCount(int classId);
