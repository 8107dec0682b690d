/*
 * Shows competitors, relay legs and relay teams as editable grids that keep no competitor data
 * themselves: cell reads and writes go to a Rows object, and the grid then repaints, beeps or
 * opens a list popup. FillGrid commits the open edit, relists the rows, sizes the grid to them and
 * sets the current row that Rows hands back for the old key. The team grid also drives the legs
 * grid below it, if it has one: an edit can refill or repaint the legs, a new team sends its lines
 * there, and a change of row scrolls to the team's first leg.
 */
#include "entries/ui/ZavGrid.h"

#include "common/MyMessageDlg.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "entries/ui/GridCombo.h"

#include <QtWidgets/QApplication>

#include <algorithm>

// ---- TZavGrid

TZavGrid::TZavGrid(bool teamRows, TCompetitorsWindowUi *window, QWidget *parent)
    : TMyEditGrid(parent), Rows(teamRows, window, this)
{
    SetDefaultRowHeight(18);
}

// Column 0 gets only a width; kind, length limit, editability and list texts start at column 1.
// The method can be called again for another mode, so each of these is set anew, even to an empty
// list of texts.
void TZavGrid::SetupColumns(int mode)
{
    Rows.SetupColumns(mode);
    SetColCount(Rows.ColCount());
    QStringList entryTypes;
    FillEntryTypeList(entryTypes);
    for (int col = 0; col < Rows.ColCount(); ++col) {
        const TEditColumn column = Rows.Columns().At(col);
        if (col > 0) {
            SetColKind(col, column.Kind);
            SetColMaxLength(col, column.MaxLength);
            SetColEditable(col, column.Editable);
            // Another mode puts other fields in the columns.
            SetColTexts(col, Rows.ColumnField(col) == zfEntry ? entryTypes : QStringList());
        }
        SetColWidth(col, Rows.ColWidth(col));
    }
    SetCol(Rows.CurrentColumn());
    viewport()->update();
}

void TZavGrid::GetCellText(int col, int row, QString &text)
{
    text = Rows.CellText(col, row);
}

void TZavGrid::SetCellText(int col, int row, const QString &text)
{
    // Noted before the write, because the write can open the list popup and ShowListPopup takes
    // the popup's width from this column.
    FPopupCol = col;
    Rows.SetCellText(col, row, text);
    RepaintRow(row);
}

bool TZavGrid::IsCellValid(int col)
{
    return Rows.CellValid(col, Row());
}

void TZavGrid::FillGrid()
{
    // The open edit has to reach its row before Fill renumbers the rows; afterwards the same row
    // number may belong to another competitor. The key is read next for the same reason: it finds
    // the run again wherever it now stands.
    CommitEdit();
    const int64_t keep = Rows.RowKey(Row());
    const int row = Rows.Fill(keep);
    // An empty list still shows one blank row, so the grid never shrinks to its fixed rows alone:
    // 0 runs give 1 + FixedRows, 5 runs give 5 + FixedRows.
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    SetRow(row);
    viewport()->update();
}

QString TZavGrid::ColHint(int col)
{
    return Rows.ColumnField(col) == zfName ? PersonNameOrderHint() : QString();
}

void TZavGrid::GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    TMyEditGrid::GridKeyDown(sender, key, shift);
    // The keypad flag is masked out, so it cannot spoil the comparison. Other modifiers still
    // count: Ctrl+Shift+S does not save.
    if (key == Qt::Key_S && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // Text still in the cell editor is not in the record yet; without the commit the save
        // would leave it out.
        CommitEdit();
        RunSaveEventCommand();
        key = 0;
    }
}

void TZavGrid::RowChanged()
{
    Rows.RowChanged(Row());
}

bool TZavGrid::ReadCurrentRow()
{
    return Rows.ReadRow(Row());
}

int TZavGrid::ShowListPopup(const QStringList &items, int current)
{
    const QPoint at = PopupPos();
    return ShowGridCombo(at.x(), at.y(), ColWidth(FPopupCol), items, current);
}

void TZavGrid::Beep()
{
    QApplication::beep();
}

// ---- TJednGrid

TJednGrid::TJednGrid(TCompetitorsWindowUi *window, QWidget *parent)
    : TZavGrid(false, window, parent)
{
    SetDefaultColWidth(60);
    RowOptions = roInsertRows | roDeleteRows;
    SetupColumns(ColumnsEntries);
    connect(this, &TMyEditGrid::Click, this, &TZavGrid::RowChanged);
    FillGrid();
    SetCol(Rows.CurrentColumn());
    // An event without competitors opens with its first row to fill in.
    if (RecordCount(rkPerson) <= 0) AddRowData();
}

void TJednGrid::InsertRow()
{
    // A grid without a window has no filter and so allows the insertion, as it does in DeleteRow.
    if (Rows.Window() && Rows.Window()->FilterKind() != FilterAll) return;
    TMyEditGrid::InsertRow();
}

void TJednGrid::DeleteRow()
{
    if (Rows.Window() && Rows.Window()->FilterKind() != FilterAll) return;
    // Key 0 marks a row without a run, such as the blank one shown for an empty list, so there is
    // nothing to delete.
    if (Rows.RowKey(Row()) == 0) return;
    TMyEditGrid::DeleteRow();
}

void TJednGrid::AddRowData()
{
    const int row = Rows.AddRow();
    // The count is raised before SetRow, since the new row must exist in the grid before it can
    // become current. It is also set when AddRow returns a negative row, which means that no row
    // can be selected.
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    if (row < 0) return;
    SetRow(row);
    // Editing starts at the class when classes are copied and at the club otherwise. If the
    // current mode does not show that field as a column above 0, the cursor stays in its column.
    const int col = Rows.FieldColumn(TrknConfig.CopyClass ? zfClass : zfClub);
    if (col > 0) SetCol(col);
    viewport()->update();
    UpdateInplaceEditor();
}

void TJednGrid::DeleteRowData()
{
    Rows.DeleteRow(Row());
    viewport()->update();
    UpdateInplaceEditor();
}

// ---- TUsekyGrid

TUsekyGrid::TUsekyGrid(TCompetitorsWindowUi *window, QWidget *parent)
    : TZavGrid(true, window, parent)
{
    RowOptions = 0;
    SetupColumns(ColumnsLegs);
    FillGrid();
}

// ---- TTeamGrid

void RefuseTeamDeletion()
{
    MyMessageDlg(QString(),
        LangText("Štafety mazat nelze, použij je na jinou štafetu nebo nechej prázdnou",
            "It is not possible to delete a team. Use it for other team or let it empty."),
        mtWarning, mbOK, 0);
}

TTeamGrid::TTeamGrid(TCompetitorsWindowUi *window, TUsekyGrid *legs, QWidget *parent)
    : TMyEditGrid(parent), Rows(window, this), FLegs(legs)
{
    RowOptions = roInsertRows | roDeleteRows;
    SetColCount(TeamColCount);
    SetDefaultColWidth(45);
    SetDefaultRowHeight(18);
    const TEditColumns columns = TTeamRows::Columns();
    for (int col = 0; col < TeamColCount; ++col) {
        if (col > 0) {
            SetColKind(col, columns.Kind(col));
            SetColMaxLength(col, columns.MaxLength(col));
            SetColEditable(col, columns.Editable(col));
        }
        SetColWidth(col, TTeamRows::ColWidth(col));
    }
    QStringList entryTypes;
    FillEntryTypeList(entryTypes);
    SetColTexts(tcEntry, entryTypes);
    connect(this, &TMyEditGrid::Click, this, &TTeamGrid::RowChanged);
    FillGrid();
    // The first team of an event runs at least one leg.
    if (Rows.Count() == 0) AddRowData();
    // Until here AddRowData passes true as the second argument of AddRow, so only a team made
    // during construction counts as the first one. Setting this earlier would make it an ordinary
    // added team.
    FCreated = true;
    SetCol(tcClass);
}

void TTeamGrid::GetCellText(int col, int row, QString &text)
{
    text = FCanRead ? Rows.CellText(col, row) : QString();
}

void TTeamGrid::SetCellText(int col, int row, const QString &text)
{
    FPopupCol = col;
    // The result is a set of flags, and several can be set at once. The legs are refilled before
    // they are repainted, and the cell editor is refreshed last, when the rows and legs already
    // show the new state.
    const unsigned effect = Rows.SetCellText(col, row, text);
    if (effect & teRepaintRow) RepaintRow(row);
    if (FLegs && (effect & teRefillLegs)) FLegs->FillGrid();
    if (FLegs && (effect & teRepaintLegs)) FLegs->viewport()->update();
    if (effect & teBeep) Beep();
    if (effect & teRowChanged) RowChanged();
    if (effect & teRefreshEditor) UpdateInplaceEditor();
}

bool TTeamGrid::IsCellValid(int)
{
    return true;
}

void TTeamGrid::FillGrid()
{
    CommitEdit();
    const int row = Rows.Fill(Rows.RowKey(Row()));
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    SetRow(row);
    viewport()->update();
}

void TTeamGrid::GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    TMyEditGrid::GridKeyDown(sender, key, shift);
    if (key == Qt::Key_S && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        CommitEdit();
        RunSaveEventCommand();
        key = 0;
    }
}

void TTeamGrid::AddRowData()
{
    FCanRead = false;
    // The grid passes itself as the receiver of the team's lines: they come back through
    // AddTeamLine, which hands them to the legs grid's rows. Cells read as empty meanwhile, so a
    // repaint cannot touch a half-made team.
    const int row = Rows.AddRow(this, !FCreated);
    FCanRead = true;
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    // The new lines went straight into the legs' Rows, past their FillGrid, so the legs grid has
    // to be told its new row count here.
    if (FLegs) FLegs->SetRowCount(std::max(1, FLegs->Rows.Count()) + FixedRows);
    if (row > 0) {
        SetRow(row);
        SetCol(tcClass);
    }
    viewport()->update();
    if (FLegs) FLegs->viewport()->update();
    UpdateInplaceEditor();
}

void TTeamGrid::AddTeamLine(const QString &line)
{
    if (FLegs) FLegs->Rows.AddRowText(line);
}

void TTeamGrid::DeleteRowData()
{
    Rows.DeleteRow(Row());
    viewport()->update();
    UpdateInplaceEditor();
}

void TTeamGrid::DeleteRow()
{
    RefuseTeamDeletion();
}

// Searches the legs in listed order and stops at the first one of this team. A match at index 12
// makes row 12 + FixedRows the top row, because list indexes do not count the fixed rows. If no
// leg matches, the legs grid stays where it is scrolled; the team rows are told of the change in
// either case.
void TTeamGrid::RowChanged()
{
    const int32_t teamId = Rows.RowKey(Row());
    if (FLegs && teamId > 0) {
        const QList<int64_t> keys = FLegs->ListRowKeys();
        for (int i = 0; i < keys.size(); ++i) {
            if (TeamIdOfRunKey(keys.at(i)) != teamId) continue;
            FLegs->SetTopRow(i + FixedRows);
            break;
        }
        FLegs->viewport()->update();
    }
    Rows.RowChanged(Row());
}

int TTeamGrid::ShowListPopup(const QStringList &items, int current)
{
    const QPoint at = PopupPos();
    return ShowGridCombo(at.x(), at.y(), ColWidth(FPopupCol), items, current);
}

void TTeamGrid::Beep()
{
    QApplication::beep();
}
