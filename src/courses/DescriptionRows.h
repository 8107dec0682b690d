#pragma once
// The rows of IOF control-description sheets and their placing on pages. A row is a list of
// cells, one per sheet standing side by side across the page; rows follow each other down the
// pages, RowsPerPage to a page, so row r (from 1, counted over all pages) lies on page
// (r - 1) div RowsPerPage + 1. The builders read the control records, the work course and the
// classes of the current stage, and write cells only: the description view draws them.
//
// A sheet is a blank row carrying its title, the event header, the group or course title, the
// control rows (a control with a finish route gets the route row after it; on the sheet of a
// course or class the control the course ends with always gets one, without tapes to the finish
// when it has no route of its own) and a closing row.
// A sheet placed below another may begin on that closing row, which draws nothing but the
// thick line that the last control already has.
//
// RowsPerPage and SheetsAcross come from the page and box sizes (SetSheetLayout). A page that
// holds no whole row or no whole sheet places nothing and says so; more than ten sheets across
// are placed as ten.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

// A class entry of a print list: "<class>[\<team>[\<leg>]][\/<part>]"; 0 where a number is
// not given.
struct TPrintListClassItem
{
    QString Name;
    int Team = 0;
    int Leg = 0;
    int Part = 0;
};
TPrintListClassItem ParsePrintListClassItem(const QString &item);

// Kinds of row.
enum : int16_t { pkControlRow = 1, pkHeadingRow = 2, pkFinishRouteRow = 3 };
// Subtypes (Number) of a heading row.
enum : int16_t { phBlank = 0, phTitle = 1, phEventHeader = 2, phCourseTitle = 3 };
// TopLine and BottomLine.
enum : int16_t { plNone = 0, plThin = 1, plThick = 2 };
// Marks of a control row: inside a bracketed group, bar above the row, bar at its top edge.
enum : uint8_t { pmInGroup = 1, pmBarAbove = 2, pmBarTop = 4 };

inline constexpr int MaxSheetsAcross = 10;

// One cell: what one sheet shows in one row.
struct TPikRadek
{
    int16_t Kind = 0; // 0 an empty cell
    // Control row: control number; heading: subtype; finish-route row: route type 0..8.
    int16_t Number = 0;
    // Control row: sequence text of column A; heading: title, or the course or class name;
    // finish-route row: route length in metres.
    QString Text;
    int16_t TeamNo = 0; // course title: team or competitor number in the class, -1 a course
    int16_t Leg = 0; // course title
    int16_t TopLine = 0;
    int16_t BottomLine = 0;
    uint8_t AsText = 0; // draw the control as its text description
    uint8_t Marks = 0;

    bool operator==(const TPikRadek &) const = default;
};

// The rows of a description view with its page layout.
class TPikRows
{
public:
    int RowsPerPage = 0; // R
    int SheetsAcross = 0; // A

    int RowCount() const { return int(rows.size()); }
    // Cells of row r (1-based); empty outside the rows.
    QList<TPikRadek> Row(int r) const;
    // Cell c of row r (both 1-based); nullptr when it does not exist.
    const TPikRadek *Cell(int r, int c) const;
    // Appends empty rows until r exist and empty cells to row r until c exist, then
    // overwrites cell c of row r. Nothing for r or c below 1.
    void PutSheetCell(int r, int c, int kind, int number, const QString &text, int teamNo, int leg,
        int topLine, int bottomLine, int asText, int marks);
    void PutSheetCellPlain(int r, int c, int kind, int number, const QString &text, int teamNo,
        int leg, int topLine, int bottomLine, int asText);
    void Clear() { rows.clear(); }

private:
    QList<QList<TPikRadek>> rows;
};

// RowsPerPage = Trunc(text height / box height), SheetsAcross = Trunc(text width / (8.65 box
// widths x 1.1)) cut to MaxSheetsAcross; all in mm.
void SetSheetLayout(
    TPikRows &view, double textWidth, double textHeight, double boxWidth, double boxHeight);
// Whether a page holds a whole row and a whole sheet; otherwise the user is told.
bool SheetLayoutFits(const TPikRows &view);

// ---- Sheets (first row b, sheet column c)

// The controls of every stage whose group number is g; nothing for g < 0.
void AddGroupSheet(TPikRows &view, int group, int firstRow, int column);
// The current stage's controls and starts, flowed down the columns of the page.
void AddAllControlsSheet(TPikRows &view);
// Loads the work course of the n-th course of the current stage (byCourse) or of the n-th
// class, with the selection variables, and adds its sheet.
void AddCourseSheet(
    TPikRows &view, int position, int firstRow, int column, const QString &title, bool byCourse);
// The sheet of the work course as loaded, only the map part `part` (0 all parts) with its map
// exchanges and group brackets.
void AddWorkCourseSheet(TPikRows &view, int firstRow, int column, int part, const QString &title);
// The course chosen last (SelCourseIndex) and the class picked last, at row 1 of column 1.
void AddChosenCourseSheet(TPikRows &view);
void AddChosenClassSheet(TPikRows &view);

// ---- Pages

// Every one-leg class of the stage with a course, one sheet each titled with its copies
// (entries and vacancies), the most copies first, packed into the columns page by page.
void PlaceClassesOnPages(TPikRows &view);
// Asks for a class; then the sheet of every team (or competitor) number of it in its variant.
void PlaceTeamsOnPages(TPikRows &view);
// The items of the print list, in order: "All-controls", "Optim-Classes", "Group <n>",
// "Control <n>", "<course>@" (with "&" for a course of several legs), or a class item
// "<class>[\<team>[\<leg>]][\/<part>]". The one-for-class flag is accepted and not used: a
// class whose course has at most one variant gets one sheet per leg, another one per entry
// and leg.
void PlaceDescriptionsOnPages(TPikRows &view, const QStringList &items, bool oneForClass);

// Rows a group sheet takes: 4 + its controls (all stages) + their finish-route rows.
int GroupSheetRowCount(int group);
// Rows a class sheet takes before its closing row: 4 + the controls of the class's course in
// the current stage + their finish-route rows, the one after its last control included.
int ClassSheetRowCount(int classPosition);
