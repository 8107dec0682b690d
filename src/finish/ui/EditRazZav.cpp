/*
 * Builds two modal editors for one run: the punches of its card and its split times. Each window
 * owns a row store named Rows and a grid that holds a reference to it, so cell texts are read from
 * the store and typed texts go back into it. A window has to be opened on a run before it is
 * executed, because the store has nothing to show until then. Buttons that add or remove rows
 * first commit the cell being typed, then change the store, then bring the grid into line with it.
 */
#include "finish/ui/EditRazZav.h"

#include "common/SubLan.h"
#include "common/ui/NamedWidgets.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// ---- Punches

TRazZavGrid::TRazZavGrid(TCardPunchRows &rows, QWidget *parent) : TMyEditGrid(parent), FRows(rows)
{
    setObjectName(QStringLiteral("RazZavGrid"));
    SetColCount(4);
    SetDefaultColWidth(60);
    SetDefaultRowHeight(18);
    SetColWidth(0, 30);
    SetColEditable(TCardPunchRows::pcCourse, false);
    SetColKind(TCardPunchRows::pcCode, ekInteger);
    SetColMaxLength(TCardPunchRows::pcCode, 3);
    SetColKind(TCardPunchRows::pcTime, ekDecimal);
    SetColMaxLength(TCardPunchRows::pcTime, 6);
    FillGrid();
}

void TRazZavGrid::SyncRowCount()
{
    const int count = FRows.RowCount() + FixedRows;
    if (RowCount() != count) SetRowCount(count);
    viewport()->update();
}

void TRazZavGrid::GetCellText(int col, int row, QString &text)
{
    if (row == 0) {
        // Being static, the titles are built at the first header request and kept for the rest of
        // the program run.
        static const QStringList titles {QString(), LangText("TRAŤ", "COURSE"),
            LangText("KÓD", "CODE"), LangText("ČAS", "TIME")};
        text = titles.value(col);
        return;
    }
    // Store rows are numbered like grid rows, from 1 below the header, so the row number goes to
    // FRows without an offset.
    text = col == 0 ? QString::number(row) : FRows.CellText(col, row);
}

void TRazZavGrid::SetCellText(int col, int row, const QString &text)
{
    // The store decides what it makes of the text; redrawing the row then shows what it holds,
    // which need not be what was typed.
    FRows.SetCellText(col, row, text);
    RepaintRow(row);
}

TfEditRazZav::TfEditRazZav(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditRazZav"));
    setWindowTitle(LangText("Ražení v průkazu", "Punches in card"));
    HelpContext = 404;
    auto *layout = new QVBoxLayout(this);
    lbCard = NamedLabel(this, "lbCard");
    lbCard->setText(LangText("Ražení pro průkaz", "Punching for e-card"));
    lbName = NamedLabel(this, "lbName");
    lbCardNo = NamedLabel(this, "lbCardNo");
    lbCardUse = NamedLabel(this, "lbCardUse");
    auto *head = new QHBoxLayout;
    for (QLabel *l : {lbCard, lbCardNo, lbCardUse, lbName})
        head->addWidget(l);
    head->addStretch(1);
    layout->addLayout(head);
    // The grid gets a reference to Rows, which is still unopened here; Open() fills it later.
    Grid = new TRazZavGrid(Rows, this);
    layout->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    btInsert = NamedPlainButton(this, "btInsert", LangText("&Vložit řádek", "&Insert row"));
    btDelete = NamedPlainButton(this, "btDelete", LangText("&Smazat řádek", "&Delete row"));
    btWriteSplits = NamedPlainButton(
        this, "btWriteSplits", LangText("Zapsat do mezičasů", "Write to splittimes"));
    auto *btClose = NamedPlainButton(this, "btClose", LangText("Zavřít", "Close"));
    for (QPushButton *b : {btInsert, btDelete, btWriteSplits, btClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btInsert, &QPushButton::clicked, this, &TfEditRazZav::btInsertClick);
    connect(btDelete, &QPushButton::clicked, this, &TfEditRazZav::btDeleteClick);
    connect(btWriteSplits, &QPushButton::clicked, this, &TfEditRazZav::btWriteSplitsClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(320, 420);
    FormCreate();
}

// The rows must be loaded first, and the grid must be given its row count before a cell is
// selected, as row 1 may not exist until then. On failure the labels stay unset and the window is
// not meant to be executed.
bool TfEditRazZav::Open(int32_t runId)
{
    if (!Rows.Open(runId)) return false;
    lbName->setText(QLatin1Char('(') + Rows.Run().Name + QLatin1Char(')'));
    lbCardNo->setText(QString::number(Rows.Run().CardNo));
    lbCardUse->setText(QString::number(Rows.Run().CardUse));
    Grid->SyncRowCount();
    Grid->SelectCellAt(TCardPunchRows::pcCode, 1);
    return true;
}

void TfEditRazZav::btInsertClick()
{
    // Text still in the cell editor is committed before the rows move, otherwise it would land in
    // whichever row takes that position. A refused insert leaves the grid as it is.
    Grid->CommitEdit();
    if (!Rows.InsertRow(Grid->Row())) return;
    Grid->SyncRowCount();
    // The cursor keeps its row number, but another row may now stand there, so the cell editor has
    // to be refreshed.
    Grid->UpdateInplaceEditor();
}

void TfEditRazZav::btDeleteClick()
{
    Grid->CommitEdit();
    Rows.DeleteRow(Grid->Row());
    Grid->SyncRowCount();
    // The cursor must not stay below the last row: after deleting row 5 of 5, qMin(5, 4) moves it
    // to row 4, while a deletion in the middle keeps the same row number.
    Grid->SelectCellAt(Grid->Col(), qMin(Grid->Row(), Rows.RowCount()));
    Grid->UpdateInplaceEditor();
}

void TfEditRazZav::btWriteSplitsClick()
{
    // The click just raises a flag in the store; nothing is written here and the window stays
    // open.
    Rows.Changed = true;
}

// QDialog leads accept, reject and the title bar's close through done(), so each way out commits
// the pending cell and closes the store. There is no exit that drops the edits. The commit has to
// come before Rows.Close(), while the store is still open.
void TfEditRazZav::done(int result)
{
    Grid->CommitEdit();
    Rows.Close();
    TKBXForm::done(result);
}

void ShowCardPunches(int32_t runId, QWidget *parent)
{
    TfEditRazZav window(parent);
    // A window that could not open its run is dropped without a message; it was not executed, so
    // done() does not run for it.
    if (!window.Open(runId)) return;
    window.exec();
}

// ---- Split times

TMezZavGrid::TMezZavGrid(TSplitRows &rows, QWidget *parent) : TMyEditGrid(parent), FRows(rows)
{
    setObjectName(QStringLiteral("MezZavGrid"));
    SetColCount(6);
    SetDefaultRowHeight(18);
    const int widths[] = {30, 30, 60, 40, 60, 40};
    for (int col = 0; col < 6; ++col)
        SetColWidth(col, widths[col]);
    // Column 0 holds the row number and is left out of the loop. Of the others the split and lap
    // times take input; code and both places are for reading.
    for (int col = 1; col < 6; ++col)
        SetColEditable(col, col == TSplitRows::scSplit || col == TSplitRows::scLap);
    SetColKind(TSplitRows::scSplit, ekDecimal);
    SetColKind(TSplitRows::scLap, ekDecimal);
    FillGrid();
}

// Same rule as in the punch grid: store rows plus the fixed header, and a repaint even when the
// count is unchanged.
void TMezZavGrid::SyncRowCount()
{
    const int count = FRows.RowCount() + FixedRows;
    if (RowCount() != count) SetRowCount(count);
    viewport()->update();
}

void TMezZavGrid::GetCellText(int col, int row, QString &text)
{
    if (row == 0) {
        static const QStringList titles {QString(), LangText("KÓD", "CODE"),
            LangText("MEZIČAS", "SPLIT TIME"), LangText("UM.", "PLACE"),
            LangText("ÚSEK", "LAP TIME"), LangText("UM.", "PLACE")};
        text = titles.value(col);
        return;
    }
    if (col == 0) {
        // The last store row is the finish, not a control: with RowCount() of 9, rows 1 to 8 show
        // their numbers and row 9 shows the finish title.
        text = row == FRows.RowCount() ? LangText("Cíl", "Finish") : QString::number(row);
        return;
    }
    text = FRows.CellText(col, row);
}

void TMezZavGrid::SetCellText(int col, int row, const QString &text)
{
    FRows.SetCellText(col, row, text);
    RepaintRow(row);
}

TfEditMezZav::TfEditMezZav(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditMezZav"));
    setWindowTitle(LangText("Mezičasy závodníka", "Comepetitor`s split times"));
    HelpContext = 404;
    auto *layout = new QVBoxLayout(this);
    lbName = NamedLabel(this, "lbName");
    layout->addWidget(lbName);
    Grid = new TMezZavGrid(Rows, this);
    layout->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    btAdd = NamedPlainButton(this, "btAdd", LangText("&Přidat", "&Add"));
    btDelete = NamedPlainButton(this, "btDelete", LangText("&Smazat", "&Delete"));
    auto *btClose = NamedPlainButton(this, "btClose", LangText("Zavřít", "Close"));
    for (QPushButton *b : {btAdd, btDelete, btClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btAdd, &QPushButton::clicked, this, &TfEditMezZav::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TfEditMezZav::btDeleteClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(340, 420);
    FormCreate();
}

bool TfEditMezZav::Open(int32_t runId)
{
    if (!Rows.Open(runId)) return false;
    lbName->setText(Rows.Run().Name);
    Grid->SyncRowCount();
    return true;
}

void TfEditMezZav::btAddClick()
{
    Grid->CommitEdit();
    // AddRow() returns the new row in grid numbering. It can be selected only after SyncRowCount()
    // has made room for it.
    const int row = Rows.AddRow();
    Grid->SyncRowCount();
    Grid->SelectCellAt(1, row);
}

void TfEditMezZav::btDeleteClick()
{
    Grid->CommitEdit();
    // Unlike the punch editor, the grid's row count and cursor are left alone after a deletion and
    // just the current row is redrawn.
    Rows.DeleteRow(Grid->Row());
    Grid->RepaintRow(Grid->Row());
}

void ShowCompetitorSplits(int32_t runId, QWidget *parent)
{
    TfEditMezZav window(parent);
    if (!window.Open(runId)) return;
    window.exec();
}
