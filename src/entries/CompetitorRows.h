#pragma once
// The rules of the competitor grids apart from their windows: which fields the columns show in
// each column mode, the rows (one run each, listed by the window's filter and sort order), and
// the reading and writing of every cell. A cell edit is a record write at once, with the fee
// bookings and the questions about the competitor's other stages that it entails.
//
// A row is a text of the sorted row list: a sort prefix of 20 characters and the run key right-
// aligned in 15. The run is sought again by that key on every access, so nothing of a record is
// kept here and a row whose run has gone shows nothing.

#include "common/EditGrid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

// The 27 competitor fields; each has at most one column.
enum TZavField : int {
    zfId = 1,
    zfClub = 2,
    zfClass = 3,
    zfNatCode = 4,
    zfName = 5,
    zfLic = 6,
    zfCard = 7,
    zfLent = 8,
    zfStart = 9,
    zfStartNo = 10,
    zfStartSeq = 11,
    zfRanking = 12,
    zfRankPoints = 13,
    zfRankReq = 14,
    zfWildCard = 15,
    zfSet = 16,
    zfSet2 = 17,
    zfGroup = 18,
    zfNoOrder = 19,
    zfVariant = 20,
    zfEntry = 21,
    zfTeamId = 22,
    zfTeamNo = 23,
    zfLeg = 24,
    zfWRE = 25,
    zfUser = 26,
    zfCardUse = 27,
};
inline constexpr int ZavFieldCount = 27;

// Column modes: the singles grid on the pages Entries, Drawing and Registration, and the legs
// grid.
inline constexpr int ColumnsEntries = 0;
inline constexpr int ColumnsDrawing = 1;
inline constexpr int ColumnsRegistration = 2;
inline constexpr int ColumnsLegs = 3;

// Filter kinds and pages of the competitors window.
inline constexpr int FilterAll = 0;
inline constexpr int FilterClass = 1;
inline constexpr int FilterClassGroup = 2;
inline constexpr int FilterClub = 3;
inline constexpr int PageEntries = 0;
inline constexpr int PageDrawing = 1;
inline constexpr int PageRegistration = 2;

// The club and class last entered or chosen in a grid (or the club of the last club fee
// summary); new rows take them with the options CopyClub and CopyClass.
extern int32_t LastClubId;
extern int32_t LastClassId;

// What the grids read and change of the competitors window that holds them.
class TCompetitorsWindowUi
{
public:
    virtual ~TCompetitorsWindowUi() = default;
    // FilterAll, FilterClass, FilterClassGroup or FilterClub.
    virtual int FilterKind() const = 0;
    // 0 "Id comp.", 1 "Class+start", 2 "Club", 3 "Name", 4 "Nat.code", 5 "e-card",
    // 6 "Class+ranking", 7 "Class+licence".
    virtual int SortOrder() const = 0;
    virtual QString ClassComboText() const = 0;
    virtual QString GroupComboText() const = 0;
    virtual QString ClubComboText() const = 0;
    // PageEntries, PageDrawing or PageRegistration.
    virtual int PageState() const = 0;
    // The count of listed competitors that the drawing page shows.
    virtual int ListedCount() const = 0;
    virtual void SetListedCount(int count) = 0;
    virtual void ShowClassDrawSettings() = 0;
    // Refills the club combo box after a club was added.
    virtual void LoadClubCombo() = 0;
};

// The window's filter and order as the row lists apply them: the class, group and club ids
// that the filter's combo box names (-1 where none is named or the filter is another).
struct TRowFilter
{
    int Kind = FilterAll;
    int Order = 0;
    int32_t ClassId = -1;
    int Group = -1;
    int32_t ClubId = -1;
};
// Without a window nothing is filtered and the order is 0.
TRowFilter ReadRowFilter(const TCompetitorsWindowUi *window);

// What the cell rules ask of the grid itself.
class TCompetitorGridUi
{
public:
    virtual ~TCompetitorGridUi() = default;
    // The list popup under the button cell just clicked: the chosen item from 1, the current
    // one (from 1) when it was closed without a choice, 0 when nothing was selected.
    virtual int ShowListPopup(const QStringList &items, int current) = 0;
    virtual void Beep() = 0;
};

// The club of a typed short name: the club with that key; else, when the event has clubs, the
// one the user picks from the list; else a new club of that short name through the club dialog
// (`added` is then set). -1 when the user chose none. The pickers and the dialog use the
// buffers: callers read their records again.
int32_t ClubIdForText(const QString &text, bool &added);

// The heading of a field in the current language.
QString ZavFieldHeading(int field);
// The fields of a column mode in column order, before the event's visible-columns mask.
QList<int> ColumnModeFields(int mode);

// The club fee summary of the club in ClubBuf, as the competitors window shows it; the club
// becomes LastClubId.
QString ClubFeeSummaryText();

class TCompetitorRows
{
public:
    // `teamRows`: the runs of relay legs (Id_Team not 0) instead of the singles. Either
    // interface may be nullptr: without a window nothing is filtered, rows are in key order and
    // the listed count is only kept here; without a grid every list popup is closed unchanged.
    explicit TCompetitorRows(
        bool teamRows, TCompetitorsWindowUi *window = nullptr, TCompetitorGridUi *grid = nullptr);

    bool TeamRows() const { return FTeamRows; }
    TCompetitorsWindowUi *Window() const { return FWindow; }

    // ---- Columns

    // Gives the fields of the mode that the event's VisibleColumns shows columns 2, 3, ... in
    // order (field 17 never), with their kinds, widths, lengths and editability.
    void SetupColumns(int mode);
    int Mode() const { return FMode; }
    int ColCount() const { return FColCount; }
    // -1 when the field is hidden.
    int FieldColumn(int field) const;
    // 0 for column 0 and beyond the columns.
    int ColumnField(int col) const;
    const TEditColumns &Columns() const { return FColumns; }
    int ColWidth(int col) const;
    // Where the selection goes after SetupColumns: the Club column, the Start column in the
    // drawing mode; the first field column when that one is hidden.
    int CurrentColumn() const { return FCurrentColumn; }

    // ---- Rows (row 1 is the first data row)

    // Lists the runs of the current stage by the window's filter and sort order and counts the
    // listed competitors that are no vacant places. The row of `keepKey` when it is still
    // listed, else 1.
    int Fill(int64_t keepKey);
    int Count() const { return FRows.Count(); }
    // 0 for a row that is not listed.
    int64_t RowKey(int row) const;
    // -1 when it is not listed.
    int RowOfKey(int64_t key) const;
    QList<int64_t> ListRowKeys() const;
    const TRowKeyList &Rows() const { return FRows; }

    // ---- Cells

    QString CellText(int col, int row);
    void SetCellText(int col, int row, const QString &text);
    // A row is valid when its class is set; only the Class column is checked.
    bool CellValid(int col, int row);
    // The run of the row in RunBuf and its person in PersonBuf; false when the run is missing.
    bool ReadRow(int row);
    // The club of the row's competitor with its fee summary shown.
    void RowChanged(int row);
    // A new competitor in every stage, listed at the end; its row, or -1 when none could be
    // added.
    int AddRow();
    // Takes the row out of the list and deletes the competitor with all its runs.
    void DeleteRow(int row);
    // A row made elsewhere (a new team's members); its row.
    int AddRowText(const QString &text) { return FRows.Add(text) + 1; }

    // The row text of a sort prefix and a run key.
    static QString RowKeyText(const QString &prefix, int64_t key);
    static int64_t KeyOfRowText(const QString &text);

private:
    struct TEditContext;

    bool seekRun(int64_t key);
    bool readPerson(bool beep);
    void writeRun(int64_t key);
    void writePerson();
    QString sortPrefix(int order, int64_t key);
    QString fieldText(int field, bool runFound);
    void setClub(TEditContext &c, const QString &text);
    bool setClass(TEditContext &c, const QString &text);
    bool setNatCode(TEditContext &c, const QString &text);
    void setCard(TEditContext &c, int32_t cardNo);
    bool cardFromArchive(TEditContext &c);
    void otherStages(TEditContext &c, const QString &text);
    bool changeSilently(const TEditContext &c, bool existed) const;
    void afterClubChange(TEditContext &c);
    int popup(const QStringList &items, int current);
    void beep();

    bool FTeamRows;
    TCompetitorsWindowUi *FWindow;
    TCompetitorGridUi *FGrid;
    int FMode = -1;
    int FColCount = 2;
    std::array<int, ZavFieldCount + 1> FFieldCol {};
    TEditColumns FColumns;
    QList<int> FWidths;
    int FCurrentColumn = 1;
    TRowKeyList FRows;
    int FListed = 0;
};
