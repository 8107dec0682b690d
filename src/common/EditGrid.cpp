/*
 * Decides what an editable grid accepts, where its selection lands and how its row keys stay
 * ordered, without touching a window. Typed text waits in TGridEditModel: EditorLoaded starts a
 * cell afresh, AcceptsChar judges keys by the column's settings, EditorChanged stores the text,
 * and TakeCommit hands it over once. TRowKeyList inserts by binary search outside an update and
 * sorts in one go when the outermost update ends. The row searches compare through UpperCaseCz,
 * the key list through a collator, so the two may disagree on what is equal.
 */
#include "common/EditGrid.h"

#include "common/SubLan.h"

#include <QtCore/QCollator>

#include <algorithm>

TEditColumn TEditColumns::At(int col) const
{
    // A column beyond the stored ones, or a negative one, gets the defaults: column 5 is editable,
    // 0 and 17 are not.
    if (col >= 0 && col < int(FColumns.size())) return FColumns[size_t(col)];
    TEditColumn column;
    column.Editable = col >= 1 && col <= DefaultEditableColumns;
    return column;
}

TEditColumn &TEditColumns::slot(int col)
{
    // Grows by copies of the defaults, not blank entries: a first setting for column 5 stores 0 to
    // 5, and 1 to 4 stay editable. The returned reference holds only until the vector grows again.
    while (int(FColumns.size()) <= col)
        FColumns.push_back(At(int(FColumns.size())));
    return FColumns[size_t(col)];
}

void TEditColumns::SetKind(int col, TEditColKind kind)
{
    if (col >= 0) slot(col).Kind = kind;
}

void TEditColumns::SetMaxLength(int col, int length)
{
    // A negative length becomes 0, which means no limit.
    if (col >= 0) slot(col).MaxLength = std::max(0, length);
}

void TEditColumns::SetEditable(int col, bool editable)
{
    if (col >= 0) slot(col).Editable = editable;
}

bool KindAcceptsChar(TEditColKind kind, QChar c)
{
    // Compared with '0' to '9' because QChar::isDigit would also take digits of other scripts. The
    // place in the text is not looked at, so "1-2" passes for an integer.
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    switch (kind) {
    case ekInteger:
        return digit || c == QLatin1Char('-');
    case ekDecimal:
        return digit || c == QLatin1Char('-') || c == QLatin1Char('.');
    case ekDigitList:
        return digit || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.');
    default:
        return true;
    }
}

bool KindSelectable(TEditColKind kind)
{
    return kind != ekCheckBox && kind != ekButton && kind != ekOwnerDraw;
}

bool ColumnSelectable(const TEditColumns &columns, int col)
{
    return columns.Editable(col) && KindSelectable(columns.Kind(col));
}

int SelectColumnTarget(
    const TEditColumns &columns, int col, int currentCol, int colCount, int fixedCols)
{
    if (col < fixedCols || col >= colCount) return -1;
    if (ColumnSelectable(columns, col)) return col;
    // With 1 and 3 selectable and 2 a check box, asking for 2 from column 1 walks right to 3, and
    // from column 3 left to 1. Asking for the current column walks right.
    const int step = col < currentCol ? -1 : 1;
    for (int c = col + step; c >= fixedCols && c < colCount; c += step) {
        if (ColumnSelectable(columns, c)) return c;
    }
    return -1;
}

void TGridEditModel::EditorLoaded()
{
    // Col, Row and Text keep the previous edit here; with Modified cleared, TakeCommit does not
    // offer it.
    Modified = false;
    Fresh = true;
}

void TGridEditModel::EditorChanged(int col, int row, const QString &text, bool editorModified)
{
    Fresh = false;
    Col = col;
    Row = row;
    Text = text;
    Modified = editorModified;
}

std::optional<TCellEdit> TGridEditModel::TakeCommit(
    int colCount, int rowCount, int fixedCols, int fixedRows)
{
    const bool wasModified = Modified;
    // Cleared before the range test, so an edit whose row has since gone is dropped, not offered
    // again.
    Modified = false;
    if (!wasModified) return std::nullopt;
    if (Col < fixedCols || Col >= colCount || Row < fixedRows || Row >= rowCount)
        return std::nullopt;
    return TCellEdit {Col, Row, Text};
}

bool TGridEditModel::AcceptsChar(
    QChar c, const TEditColumn &column, int col, int row, bool comboVisible, int replaced) const
{
    if (comboVisible) return false;
    if (!KindAcceptsChar(column.Kind, c)) return false;
    const bool pendingHere = Col == col && Row == row;
    // With a limit of 3 and "123" pending, a key is refused, but taken when it replaces one
    // selected character, as 3 - 1 is below 3.
    if (column.MaxLength > 0 && pendingHere && !Fresh)
        return Text.length() - replaced < column.MaxLength;
    return true;
}

int FindEqualRow(
    const TCellTextSource &cell, int col, const QString &text, int afterRow, int lastRow)
{
    const QString wanted = UpperCaseCz(text);
    for (int row = afterRow + 1; row <= lastRow; ++row) {
        if (UpperCaseCz(cell(col, row)) == wanted) return row;
    }
    return -1;
}

bool FindContainingCell(const TCellTextSource &cell, const QString &text, int afterRow, int lastRow,
    int firstCol, int lastCol, int &col, int &row)
{
    const QString wanted = UpperCaseCz(text);
    for (int r = afterRow + 1; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            // The outputs are written only on a hit, so a failed search leaves the caller's
            // position as it was.
            if (UpperCaseCz(cell(c, r)).contains(wanted)) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

int TopRowShowing(int row, int topRow, int visibleRows, int fixedRows)
{
    if (row >= topRow && row < topRow + std::max(1, visibleRows)) return topRow;
    // Row 12 with 5 visible rows gives top row 8, showing 8 to 12.
    return std::max(fixedRows, row - visibleRows + 1);
}

QString DeleteRowQuestion(int row)
{
    return LangText("Zrušit řádek", "Delete row") + QLatin1Char(' ') + QString::number(row)
        + QStringLiteral(" ?!");
}

// The user's collation with letter case ignored, as the row lists of the grids were always
// compared.
struct TRowKeyList::Collation
{
    Collation()
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Digits compare as plain characters, so "10" goes before "9".
        collator.setNumericMode(false);
    }
    QCollator collator;
};

TRowKeyList::TRowKeyList() : FCollation(std::make_unique<Collation>()) { }

TRowKeyList::~TRowKeyList() = default;

int TRowKeyList::Compare(const QString &a, const QString &b) const
{
    return FCollation->collator.compare(a, b);
}

void TRowKeyList::SetSorted(bool sorted)
{
    if (sorted == FSorted) return;
    FSorted = sorted;
    // During an update the sort is left to EndUpdate. Otherwise the whole list counts as already
    // listed, so equal texts keep their present order.
    if (FSorted && FUpdating == 0) {
        FListedAtUpdate = Count();
        sortAll();
    }
}

int TRowKeyList::insertPlace(const QString &text) const
{
    int index = 0;
    Find(text, index);
    return index;
}

int TRowKeyList::Add(const QString &text)
{
    if (!FSorted || FUpdating > 0) {
        // In a sorted list that is collecting, the returned index holds only until EndUpdate
        // sorts.
        FItems.append(text);
        return Count() - 1;
    }
    const int index = insertPlace(text);
    FItems.insert(index, text);
    return index;
}

void TRowKeyList::Insert(int index, const QString &text)
{
    if (FSorted) {
        Add(text);
        return;
    }
    FItems.insert(std::clamp(index, 0, Count()), text);
}

void TRowKeyList::Delete(int index)
{
    if (index >= 0 && index < Count()) FItems.removeAt(index);
}

void TRowKeyList::Clear()
{
    FItems.clear();
    // Texts added later in the same update then all count as new ones.
    FListedAtUpdate = 0;
}

bool TRowKeyList::Find(const QString &text, int &index) const
{
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    // A match does not stop the search but moves the upper end below it, which leads to the first
    // equal text: in a, b, b, c a search for b ends at index 1.
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = Compare(FItems.at(mid), text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) found = true;
        }
    }
    index = low;
    return found;
}

int TRowKeyList::IndexOf(const QString &text) const
{
    // Binary search needs sorted items, which a list collecting in an update may not have.
    if (FSorted && FUpdating == 0) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (Compare(FItems.at(i), text) == 0) return i;
    }
    return -1;
}

void TRowKeyList::BeginUpdate()
{
    // Only the outermost call records the count; nested ones just deepen the level.
    if (FUpdating++ == 0) FListedAtUpdate = Count();
}

void TRowKeyList::EndUpdate()
{
    // An end without a begin is ignored, and a nested end only lowers the level.
    if (FUpdating == 0 || --FUpdating > 0) return;
    if (FSorted) sortAll();
}

void TRowKeyList::sortAll()
{
    // Items listed before the update keep their order among equals; each one added since goes
    // before the equal ones listed at the time it was added, as adding one by one would put it:
    // the added ones, latest first, then the others, sorted stably.
    const int n = Count();
    // With "a" and "b" listed before and "B" added since, the result is "a", "B", "b".
    const int before = std::min(FListedAtUpdate, n);
    QStringList all;
    all.reserve(n);
    for (int i = n - 1; i >= before; --i)
        all.append(FItems.at(i));
    for (int i = 0; i < before; ++i)
        all.append(FItems.at(i));
    const QCollator &collator = FCollation->collator;
    std::stable_sort(all.begin(), all.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    FItems = std::move(all);
    FListedAtUpdate = Count();
}
