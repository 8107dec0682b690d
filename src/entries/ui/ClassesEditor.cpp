/*
 * Builds the classes window in one of three forms: the editable list of classes, the start
 * intervals, or a set of tabbed pages. The grids hold no class data as cells; they pass each
 * request for a text and each edit to the row and page rules and repaint the row afterwards.
 * ClassBuf is shared with those rules, so a row has to be read before the buffer is used.
 * ShowClassesEditor keeps one window at a time and is the way in; the window deletes itself when
 * closed.
 */
#include "entries/ui/ClassesEditor.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "entries/ui/EditPrevod.h"
#include "entries/ui/GridCombo.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

void setColumn(TMyEditGrid &grid, int col, const TClassColumn &column)
{
    grid.SetColKind(col, column.Kind);
    grid.SetColMaxLength(col, column.MaxLength);
    grid.SetColEditable(col, column.Editable);
    grid.SetColWidth(col, column.Width);
}

// The window deletes itself on closing, and QPointer then turns null by itself. A plain pointer
// would be left dangling and the next ShowClassesEditor would use it.
QPointer<TfEditKateg> openEditor;

} // namespace

// ---- The classes grid

TKategGrid::TKategGrid(QWidget *parent) : TMyEditGrid(parent)
{
    RowOptions = roInsertRows | roDeleteRows;
    SetDefaultColWidth(60);
    SetDefaultRowHeight(18);
    FillGrid();
}

// The columns are set before the rows are counted, and Rows is filled before its Count is used.
// The heading rows are added because RowCount includes them.
void TKategGrid::FillGrid()
{
    const int count = TClassRows::ColumnCount();
    SetColCount(count);
    for (int col = 0; col < count; ++col)
        setColumn(*this, col, TClassRows::Column(col));
    Rows.Fill();
    SetRowCount(Rows.Count() + FixedRows);
}

void TKategGrid::GetCellText(int col, int row, QString &text)
{
    text = Rows.CellText(col, row);
}

void TKategGrid::SetCellText(int col, int row, const QString &text)
{
    Rows.SetCellText(col, row, text);
    RepaintRow(row);
    // Combined legs need a course each: their editor opens at once, owned by the main window.
    const int stage = IsValidStage(CurrentStage) ? CurrentStage : 1;
    // The order of the conditions matters: ReadRow loads the row's class into ClassBuf, and only
    // then do CombinedLegs and the id below belong to that class.
    if (col == 7 && EventSettingsBuf.TeamStage[stage] != 0 && Rows.ReadRow(row)
        && ClassBuf.CombinedLegs[stage] > 0)
        ShowLegCourseEditor(ClassBuf.Header.Id, window()->parentWidget());
}

void TKategGrid::AddRowData()
{
    Rows.AddRow();
    SetRow(RowCount() - 1);
    SetCol(1);
}

void TKategGrid::DeleteRowData()
{
    Rows.DeleteRow(Row());
}

bool TKategGrid::IsCellValid(int col)
{
    return Rows.CellValid(col, Row());
}

// The pending edit is committed first, so CanDeleteRow judges the row with what was just typed. A
// refusal returns before the base class touches the row.
void TKategGrid::DeleteRow()
{
    if ((RowOptions & roDeleteRows) == 0) return;
    CommitEdit();
    if (!Rows.CanDeleteRow(Row())) return;
    TMyEditGrid::DeleteRow();
}

void TKategGrid::GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    // Determined before the base class runs, because that takes the key by reference and may
    // change it. Enter together with Ctrl, Alt or Shift is left to the base class alone.
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter)
        && !(shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    TMyEditGrid::GridKeyDown(sender, key, shift);
    if (!enter) return;
    const int row = Row();
    // Enter moves down in the same column. With a RowCount of 4, it goes from row 2 to row 3, and
    // on row 3 it tries to insert a new row.
    if (row < RowCount() - 1) {
        SelectCellAt(Col(), row + 1);
    } else {
        // A class whose row is not complete gets no new row after it, and no warning either:
        // the typist is still on it.
        for (int col = FixedCols; col < ColCount(); ++col) {
            if (!IsCellValid(col)) return;
        }
        InsertRow();
    }
    // Marks the key as used up. The return for an incomplete row comes before this and leaves the
    // key as the base class set it.
    key = 0;
}

// ---- The page grids

TKateg1::TKateg1(TClassPage page, QWidget *parent) : TMyEditGrid(parent), Page(page)
{
    SetDefaultColWidth(ClassPageDefaultWidth(page));
    SetDefaultRowHeight(18);
}

void TKateg1::FillGrid()
{
    const int count = ClassPageColumnCount(Page);
    SetColCount(count);
    for (int col = 0; col < count; ++col)
        setColumn(*this, col, ClassPageColumn(Page, col));
    // At least one data row is kept even without classes, so that the selection below has a row to
    // go to.
    SetRowCount(qMax(1, ClassPageRowCount()) + FixedRows);
    SelectCellAt(ClassPageFirstColumn(Page), 1);
}

void TKateg1::GetCellText(int col, int row, QString &text)
{
    text = ClassPageCellText(Page, col, row);
}

// Button columns and text columns share this entry. For a button, an empty text opens the choice
// and any other text is ignored; for other columns the text is the new value.
void TKateg1::SetCellText(int col, int row, const QString &text)
{
    if (ColKind(col) == ekButton) {
        if (!text.isEmpty()) return;
        // A column with a list of choices shows it as a popup under the cell's position, as wide
        // as the column. One without a list goes to the report choice instead.
        const QStringList items = ClassPageChoices(Page, col);
        if (!items.isEmpty()) {
            const int item = ShowGridCombo(PopupPos().x(), PopupPos().y(), ColWidth(col), items,
                ClassPageChoice(Page, col, row));
            SetClassPageChoice(Page, col, row, item);
        } else {
            ChooseClassReport(col, row);
        }
    } else {
        SetClassPageCell(Page, col, row, text);
    }
    RepaintRow(row);
}

// Only notes the cell and the top row; it refuses nothing.
void TKateg1::MyCanISelectCell(int col, int row, int topRow)
{
    LastCol = col;
    LastRow = row;
    LastTopRow = topRow;
}

// ---- The window

TfEditKateg::TfEditKateg(int mode, QWidget *parent) : TKBXForm(parent), Mode(mode)
{
    setObjectName(QStringLiteral("fEditKateg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    RememberPosition = true;
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    // Buttons appear in the order of these calls, and the window owns them.
    auto button = [this, buttons](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    QWidget *grid = nullptr;
    switch (mode) {
    case 2:
        setWindowTitle(LangText("Startovní intervaly", "Start intervals"));
        HelpContext = 405;
        IntGrid = new TKatIntGrid(this);
        IntGrid->setObjectName(QStringLiteral("KatIntGrid"));
        grid = IntGrid;
        break;
    case 3: {
        setWindowTitle(LangText("Kategorie", "Classes"));
        HelpContext = 511;
        PageControl = new QTabWidget(this);
        PageControl->setObjectName(QStringLiteral("PageControl1"));
        PageControl->addTab(new TKatFeesGrid(PageControl), LangText("Poplatky", "Fees"));
        PageControl->addTab(
            new TKatDrawGrid(PageControl), LangText("Los. start. časů", "Start time drawing"));
        PageControl->addTab(
            new TKatDraw2Grid(PageControl), LangText("Spec. losování", "Spec. drawing"));
        PageControl->addTab(new TKatRepGrid(PageControl), LangText("Sestavy", "Reports"));
        PageControl->addTab(new TKatResGrid(PageControl), LangText("Výsledky", "Results"));
        PageControl->setCurrentIndex(0);
        grid = PageControl;
        break;
    }
    // Every mode other than 2 and 3 gets the list of classes. Only here are KategGrid and its
    // three buttons created, which is why the click handlers test the grid first.
    default:
        setWindowTitle(LangText("Kategorie", "Classes"));
        HelpContext = 404;
        KategGrid = new TKategGrid(this);
        KategGrid->setObjectName(QStringLiteral("KategGrid"));
        grid = KategGrid;
        btAdd = button(LangText("&Přidat", "&Add"), "btAdd");
        btDelete = button(LangText("&Vymazat", "&Delete"), "btDelete");
        btLegs = button(LangText("Úseky", "Legs"), "btLegs");
        // Decided once, when the window is built: a change of the current stage while it is open
        // does not show or hide the button.
        btLegs->setVisible(
            EventSettingsBuf.TeamStage[IsValidStage(CurrentStage) ? CurrentStage : 1] != 0);
        connect(btAdd, &QPushButton::clicked, this, &TfEditKateg::btAddClick);
        connect(btDelete, &QPushButton::clicked, this, &TfEditKateg::btDeleteClick);
        connect(btLegs, &QPushButton::clicked, this, &TfEditKateg::btLegsClick);
        break;
    }
    btHelp = button(LangText("Nápověda", "Help"), "btHelp");
    buttons->addStretch(1);
    connect(btHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    // Room for 20 rows of 18 pixels with a 1 pixel line, 380 in all, then 28 more and two button
    // heights. Buttons 25 high would give 458.
    resize(640, 20 * (18 + 1) + 28 + 2 * btHelp->sizeHint().height());
    // Called last, when the grid, the buttons and the starting size are in place.
    FormCreate();
}

void TfEditKateg::btAddClick()
{
    if (!KategGrid) return;
    // Focus goes back to the grid afterwards, since the click has moved it to the button and
    // typing should go on in the row.
    KategGrid->InsertRow();
    KategGrid->setFocus();
}

void TfEditKateg::btDeleteClick()
{
    if (!KategGrid) return;
    KategGrid->DeleteRow();
    KategGrid->setFocus();
}

void TfEditKateg::btLegsClick()
{
    // ReadRow fills ClassBuf with the selected class, which the test, the leg editor and the
    // message below all use.
    if (!KategGrid || !KategGrid->Rows.ReadRow(KategGrid->Row())) return;
    const int stage = IsValidStage(CurrentStage) ? CurrentStage : 1;
    if (ClassBuf.CombinedLegs[stage] != 0) {
        // The main window owns it: it outlives the classes editor.
        ShowLegCourseEditor(ClassBuf.Header.Id, parentWidget());
        KategGrid->viewport()->update();
    } else {
        MyMessageDlg(QString(),
            FormatS(LangText("Kategorie %s nemá zadán počet úseků pro kombinované štafety",
                        "It has not been entered number of legs for combine teams in class %s"),
                {ClassBuf.Name}),
            mtWarning, mbOK, 0);
    }
}

TfEditKateg *ShowClassesEditor(int mode, QWidget *parent)
{
    // Intervals and pages need classes to work on, so nothing opens when ClassesDefinedFor says
    // no. The list of classes opens regardless, as classes are entered there.
    if ((mode == 2 || mode == 3) && !ClassesDefinedFor(mode)) return nullptr;
    if (mode == 3) WriteLog(QStringLiteral("Edit event classes"), 2);
    // An open window is brought forward and returned whatever mode it was built for; the requested
    // mode counts only when a new one is made.
    if (openEditor) {
        openEditor->raise();
        openEditor->activateWindow();
        return openEditor;
    }
    auto *editor = new TfEditKateg(mode, parent);
    // Set before the window is shown, because changing window flags in Qt hides a widget that is
    // already visible.
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    openEditor = editor;
    editor->show();
    return editor;
}
