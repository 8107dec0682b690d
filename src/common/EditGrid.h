#pragma once
// The rules of the editable grid apart from its window (app/ui/EditGrid.h): the column kinds
// with their key filter and length limit, the pending edit that reaches the grid's owner only
// when the user leaves the cell, the two searches, the travel over columns that cannot be
// selected, and the sorted list of row keys that grids keep for their rows.
//
// Cells are addressed as the grid shows them: column 0 and row 0 are the fixed column and row.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TEditColKind : uint8_t {
    ekText = 0,
    ekCheckBox = 1, // "1" checked, "0" not; toggled by a click, never edited
    ekInteger = 2,
    ekDecimal = 3,
    ekButton = 4, // a click calls the owner; drawn with a three-dot button
    ekOwnerDraw = 5, // a click calls the owner; the owner draws the cell
    ekComboBox = 6, // the grid's combo box stands over the cell while it is selected
    ekDigitList = 7,
};

// Bits of a grid's row options.
inline constexpr uint8_t roInsertRows = 1;
inline constexpr uint8_t roDeleteRows = 2;

// Columns 1 to this one are editable until the grid says otherwise.
inline constexpr int DefaultEditableColumns = 16;

struct TEditColumn
{
    TEditColKind Kind = ekText;
    int MaxLength = 0; // 0: no limit
    bool Editable = false;
};

// The settings of every column; a column never set has the defaults of a new grid.
class TEditColumns
{
public:
    TEditColumn At(int col) const;
    TEditColKind Kind(int col) const { return At(col).Kind; }
    int MaxLength(int col) const { return At(col).MaxLength; }
    bool Editable(int col) const { return At(col).Editable; }
    void SetKind(int col, TEditColKind kind);
    void SetMaxLength(int col, int length);
    void SetEditable(int col, bool editable);

private:
    TEditColumn &slot(int col);
    std::vector<TEditColumn> FColumns;
};

// Whether a character typed into a cell of this kind is taken.
bool KindAcceptsChar(TEditColKind kind, QChar c);
// Kinds whose cells can be selected (and so carry the in-place editor).
bool KindSelectable(TEditColKind kind);
// Whether the selection may rest on the column: editable and of a selectable kind.
bool ColumnSelectable(const TEditColumns &columns, int col);

// Where a selection asked for `col` goes: `col` itself when it may be selected; else the nearest
// selectable data column found by moving left when `col` lies left of `currentCol` and right
// otherwise; -1 when there is none that way, and the selection stays where it is.
int SelectColumnTarget(
    const TEditColumns &columns, int col, int currentCol, int colCount, int fixedCols);

struct TCellEdit
{
    int Col = -1;
    int Row = -1;
    QString Text;
};

// The pending edit: what the user has typed into the in-place editor and not yet handed to the
// grid's owner.
class TGridEditModel
{
public:
    int Col = -1;
    int Row = -1;
    QString Text;
    // The editor reported a change that has not been passed on yet.
    bool Modified = false;
    // Between loading a cell's text into the editor and the first change.
    bool Fresh = false;

    // The editor has just been loaded with the stored text of a cell.
    void EditorLoaded();
    // The editor's text changed; `editorModified` is the editor's own modified state.
    void EditorChanged(int col, int row, const QString &text, bool editorModified);
    // Clears the modified flag and gives the edit to write: one that was modified and lies in a
    // non-fixed cell inside the grid.
    std::optional<TCellEdit> TakeCommit(int colCount, int rowCount, int fixedCols, int fixedRows);
    // Forgets a modified edit without writing it.
    void Discard() { Modified = false; }
    // Whether a printable character typed into the editor of cell (col, row) is taken. The
    // length limit counts the pending text of that cell; an editor just loaded takes its first
    // character whatever the stored text's length.
    // `replaced`: the characters of the pending text that the typed one replaces (a selection).
    bool AcceptsChar(QChar c, const TEditColumn &column, int col, int row, bool comboVisible,
        int replaced = 0) const;
};

// The text of a cell, for the searches.
using TCellTextSource = std::function<QString(int col, int row)>;

// The first row after `afterRow`, up to `lastRow`, whose cell in `col` equals `text` without
// regard to letter case (Czech letters included); -1 when there is none.
int FindEqualRow(
    const TCellTextSource &cell, int col, const QString &text, int afterRow, int lastRow);
// The first cell, row by row after `afterRow` up to `lastRow` and in each row from `firstCol` to
// `lastCol`, that contains `text` without regard to letter case; false when there is none.
bool FindContainingCell(const TCellTextSource &cell, const QString &text, int afterRow, int lastRow,
    int firstCol, int lastCol, int &col, int &row);
// The top row that shows `row`: `topRow` when the row is already among the `visibleRows` shown,
// otherwise the one that makes it the last row shown, at least `fixedRows`.
int TopRowShowing(int row, int topRow, int visibleRows, int fixedRows);

// "Delete row 5 ?!" in the current language.
QString DeleteRowQuestion(int row);

// A list of texts that is either kept sorted (letter case ignored, the user's collation, equal
// texts allowed and a new one put before those equal to it) or kept in the order of adding.
// Between BeginUpdate and EndUpdate a sorted list only collects, and sorts once at the end, so
// tens of thousands of rows are listed quickly.
class TRowKeyList
{
public:
    TRowKeyList();
    ~TRowKeyList();
    TRowKeyList(const TRowKeyList &) = delete;
    TRowKeyList &operator=(const TRowKeyList &) = delete;

    bool Sorted() const { return FSorted; }
    // Turning sorting on sorts the list.
    void SetSorted(bool sorted);

    int Count() const { return int(FItems.size()); }
    const QString &Strings(int index) const { return FItems.at(index); }
    const QString &operator[](int index) const { return FItems.at(index); }
    const QStringList &Items() const { return FItems; }

    // The index the text went to (while updating, the end).
    int Add(const QString &text);
    // Only an unsorted list takes a text at a chosen place; a sorted one adds it in order.
    void Insert(int index, const QString &text);
    void Delete(int index);
    void Clear();
    // A sorted list: whether an equal text is listed; `index` is the first equal one, or where
    // the text would go.
    bool Find(const QString &text, int &index) const;
    // The first equal text's index, or -1.
    int IndexOf(const QString &text) const;

    void BeginUpdate();
    void EndUpdate();

    int Compare(const QString &a, const QString &b) const;

private:
    void sortAll();
    int insertPlace(const QString &text) const;

    QStringList FItems;
    bool FSorted = true;
    int FUpdating = 0;
    // Items listed when the update began.
    int FListedAtUpdate = 0;
    struct Collation;
    std::unique_ptr<Collation> FCollation;
};
