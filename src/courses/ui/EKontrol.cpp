/*
 * Shows the control points in two grids, one per tab, that hold no data of their own: they fetch
 * each cell's text from the window's single TControlRows and send edits back to it. The window
 * fills the rows before it creates the grids, because each grid takes its row count once, in its
 * constructor. Changing the tab commits the open edit and carries the position over, which works
 * because a row number means the same point in both grids.
 */
#include "courses/ui/EKontrol.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "courses/PunchPattern.h"
#include "courses/ui/EditTrati.h"
#include "data/ControlRecord.h"

#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

// ---- The general page

TKontrolGrid::TKontrolGrid(TControlRows &rows, QWidget *parent) : TMyEditGrid(parent), FRows(rows)
{
    setObjectName(QStringLiteral("KontrolGrid"));
    SetColCount(TControlRows::GeneralColCount);
    SetDefaultColWidth(55);
    SetColWidth(TControlRows::ColSameECode, 65);
    SetDefaultRowHeight(20);
    SetColKind(TControlRows::ColX, ekDecimal);
    SetColMaxLength(TControlRows::ColX, 8);
    SetColKind(TControlRows::ColY, ekDecimal);
    SetColMaxLength(TControlRows::ColY, 8);
    SetColKind(TControlRows::ColGroup, ekInteger);
    SetColMaxLength(TControlRows::ColGroup, 2);
    SetColKind(TControlRows::ColPattern, ekOwnerDraw);
    SetColKind(TControlRows::ColSameECode, ekCheckBox);
    SetColKind(TControlRows::ColCode, ekInteger);
    SetColMaxLength(TControlRows::ColCode, 3);
    SetColKind(TControlRows::ColPoints, ekInteger);
    SetColMaxLength(TControlRows::ColPoints, 3);
    SetColKind(TControlRows::ColOutOfOrder, ekCheckBox);
    SetColKind(TControlRows::ColRadio, ekCheckBox);
    // Starts at 1, so column 0 is not made editable here.
    for (int col = 1; col < TControlRows::GeneralColCount; ++col)
        SetColEditable(col, true);
    SetRowCount(FRows.Count() + FixedRows);
    PickPunchPattern = [this](const QString &code) { return SelectPunchPattern(code, this); };
}

// Returns the text on every call, but draws only when the grid asks while painting an owner-drawn
// cell; other callers, with no canvas, get the text alone.
void TKontrolGrid::GetCellText(int col, int row, QString &text)
{
    text = FRows.GeneralCellText(col, row);
    if (col != TControlRows::ColPattern || row < FixedRows || !OwnerDrawing()) return;
    if (text.trimmed().isEmpty() || Canvas() == nullptr) return;
    const QRect rect = DrawRect();
    // The 17 x 17 pattern starts 16 pixels into the 55-pixel column, leaving 22 to its right, and
    // fits the 20-pixel row with 1 above and 2 below.
    DrawPunchPattern(rect.left() + 16, rect.top() + 1, text, 17, 17, true, *Canvas());
}

void TKontrolGrid::SetCellText(int col, int row, const QString &text)
{
    if (col == TControlRows::ColPattern) {
        // The typed text is ignored in this column. The row is read first because the picker
        // starts from the pattern in ControlBuf.
        FRows.ReadRow(row);
        const QString picked
            = PickPunchPattern ? PickPunchPattern(ControlBuf.PunchPattern) : QStringLiteral("-1");
        FRows.SetPunchPattern(row, picked);
    } else {
        FRows.SetGeneralCellText(col, row, text);
    }
    RepaintRow(row);
}

// ---- The page of textual descriptions

TPopisyGrid::TPopisyGrid(TControlRows &rows, QWidget *parent) : TMyEditGrid(parent), FRows(rows)
{
    setObjectName(QStringLiteral("PopisyGrid"));
    SetColCount(TControlRows::DescriptionColCount);
    SetDefaultColWidth(60);
    SetColWidth(TControlRows::ColText, 380);
    SetColWidth(TControlRows::ColUseText, 90);
    SetDefaultRowHeight(18);
    SetColKind(TControlRows::ColText, ekText);
    SetColMaxLength(TControlRows::ColText, 50);
    SetColKind(TControlRows::ColUseText, ekCheckBox);
    SetColEditable(TControlRows::ColText, true);
    SetColEditable(TControlRows::ColUseText, true);
    SetRowCount(FRows.Count() + FixedRows);
}

void TPopisyGrid::GetCellText(int col, int row, QString &text)
{
    text = FRows.DescriptionCellText(col, row);
}

void TPopisyGrid::SetCellText(int col, int row, const QString &text)
{
    FRows.SetDescriptionCellText(col, row, text);
    RepaintRow(row);
}

// ---- The window

TfEditKontrol::TfEditKontrol(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditKontrol"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LangText("Bodové objekty - kontroly", "Point objects - control points"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    HelpContext = 401;
    // Has to precede the grids: they would otherwise size themselves to an unfilled list.
    Rows.Fill();

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    KontrolGrid = new TKontrolGrid(Rows);
    PopisyGrid = new TPopisyGrid(Rows);
    TabbedNotebook1->addTab(KontrolGrid, LangText("Obecné", "General"));
    TabbedNotebook1->addTab(PopisyGrid, LangText("Slovní popisy", "Textual descriptions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TabbedNotebook1);
    resize(585, 430);

    // Connected after the tabs are added, since adding the first one already emits currentChanged.
    connect(
        TabbedNotebook1, &QTabWidget::currentChanged, this, &TfEditKontrol::TabbedNotebook1Change);
    FormCreate();
}

TfEditKontrol::~TfEditKontrol()
{
    // Member Rows dies before the base class deletes the child widgets, so the tab widget, and
    // both grids with it, is deleted here while Rows still exists.
    delete TabbedNotebook1;
}

void TfEditKontrol::FormCreate()
{
    TKBXForm::FormCreate();
    KontrolGrid->setFocus();
}

void TfEditKontrol::TabbedNotebook1Change(int index)
{
    // FPage still names the page left; it is updated before the early return so that it stays in
    // step with the tabs.
    auto *from = qobject_cast<TMyEditGrid *>(TabbedNotebook1->widget(FPage));
    auto *to = qobject_cast<TMyEditGrid *>(TabbedNotebook1->widget(index));
    FPage = index;
    if (from == nullptr || to == nullptr || from == to) return;
    // What was typed on the page left belongs to it.
    from->CommitEdit();
    // Example: with row 40 selected and row 35 on top, the other page opens the same way. The top
    // row is set after the selection, so it has the last word on scrolling.
    const int row = from->Row();
    const int top = from->TopRow();
    to->SelectCellAt(1, row);
    to->SetTopRow(top);
    to->viewport()->update();
    to->UpdateInplaceEditor();
    to->setFocus();
}

TfEditKontrol *ShowControlsEditor(QWidget *parent)
{
    auto *editor = new TfEditKontrol(parent);
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (parent != nullptr) {
        const QRect frame = parent->window()->frameGeometry();
        // Centres the editor on the parent's window: at 585 x 430 its own centre is (292, 214), so
        // a frame centre of (800, 500) puts it at (508, 286).
        editor->move(frame.center() - editor->rect().center());
    }
    editor->show();
    return editor;
}
