#include "entries/ui/ZavGrid.h"

#include "common/SaveCommand.h"
#include "common/TrknConfig.h"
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

void TZavGrid::SetupColumns(int mode)
{
    Rows.SetupColumns(mode);
    SetColCount(Rows.ColCount());
    for (int col = 0; col < Rows.ColCount(); ++col) {
        const TEditColumn column = Rows.Columns().At(col);
        if (col > 0) {
            SetColKind(col, column.Kind);
            SetColMaxLength(col, column.MaxLength);
            SetColEditable(col, column.Editable);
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
    CommitEdit();
    const int64_t keep = Rows.RowKey(Row());
    const int row = Rows.Fill(keep);
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    SetRow(row);
    viewport()->update();
}

void TZavGrid::GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    TMyEditGrid::GridKeyDown(sender, key, shift);
    if (key == Qt::Key_S && (shift & ~Qt::KeypadModifier) == Qt::ControlModifier) {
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
    if (Rows.Window() && Rows.Window()->FilterKind() != FilterAll) return;
    TMyEditGrid::InsertRow();
}

void TJednGrid::DeleteRow()
{
    if (Rows.Window() && Rows.Window()->FilterKind() != FilterAll) return;
    if (Rows.RowKey(Row()) == 0) return;
    TMyEditGrid::DeleteRow();
}

void TJednGrid::AddRowData()
{
    const int row = Rows.AddRow();
    SetRowCount(std::max(1, Rows.Count()) + FixedRows);
    if (row < 0) return;
    SetRow(row);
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
