/*
 * Provides the courses editor and the punch-pattern picker. The editor's grid passes texts, edits
 * and deletions to the TCourseRows owned by its window, which must outlive the grid. The picker
 * lays the patterns out row by row, and its painting, preselection and answer all rest on the same
 * numbering from 1, so they have to change together. SelectPunchPattern wraps the picker into one
 * call that takes a code and returns a code.
 */
#include "courses/ui/EditTrati.h"

#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/NamedWidgets.h"
#include "data/Def_Zav.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The code the picker preselects, kept while the program runs.
QString keptPunchCode;

// Each cell of the picker: pattern number n drawn over the whole cell, captioned with n.
class TPunchCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const QRect rect = option.rect;
        if (option.state & QStyle::State_Selected)
            painter->fillRect(rect, option.palette.color(QPalette::Highlight).lighter(160));
        // The number comes from the cell's position alone, since the table holds no items. If
        // Columns were 10, row 2, column 3 would be pattern 24.
        const int n = index.row() * TfSelectPunch::Columns + index.column() + 1;
        // The view paints its cells with one shared painter, so the font and pen set below must
        // not leak into the next cell.
        painter->save();
        DrawPunchPattern(rect.left(), rect.top(), QString::number(n), TfSelectPunch::CellSize,
            TfSelectPunch::CellSize, false, *painter);
        QFont font = painter->font();
        font.setPixelSize(8);
        painter->setFont(font);
        painter->setPen(Qt::darkGray);
        painter->drawText(
            rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
        painter->restore();
    }
};

} // namespace

// ---- The grid

TTrateGrid::TTrateGrid(TCourseRows &rows, QWidget *parent) : TMyEditGrid(parent), FRows(rows)
{
    setObjectName(QStringLiteral("TrateGrid"));
    // Only deleting is switched on; DeleteRow tests this flag.
    RowOptions = roDeleteRows;
    SetColCount(TCourseRows::ColCount);
    SetDefaultColWidth(60);
    SetColWidth(TCourseRows::ColName, 90);
    SetDefaultRowHeight(18);
    SetColKind(TCourseRows::ColName, ekText);
    SetColMaxLength(TCourseRows::ColName, 10);
    SetColKind(TCourseRows::ColLength, ekDecimal);
    SetColMaxLength(TCourseRows::ColLength, 6);
    SetColKind(TCourseRows::ColClimb, ekInteger);
    SetColMaxLength(TCourseRows::ColClimb, 4);
    SetColKind(TCourseRows::ColControls, ekInteger);
    SetColMaxLength(TCourseRows::ColControls, 2);
    SetColKind(TCourseRows::ColRoute, ekInteger);
    SetColKind(TCourseRows::ColLegs, ekInteger);
    SetColKind(TCourseRows::ColFreeSeq, ekCheckBox);
    SetColKind(TCourseRows::ColDescRows, ekInteger);
    SetColMaxLength(TCourseRows::ColDescRows, 2);
    // TCourseRows decides which columns accept typing; column 0 is not asked about.
    for (int col = 1; col < TCourseRows::ColCount; ++col)
        SetColEditable(col, TCourseRows::ColumnEditable(col));
    FillGrid();
}

void TTrateGrid::FillGrid()
{
    // The rows are read anew before they are counted, so the grid's size follows the current list.
    FRows.Fill();
    SetRowCount(FRows.Count() + FixedRows);
}

void TTrateGrid::GetCellText(int col, int row, QString &text)
{
    text = FRows.CellText(col, row);
}

void TTrateGrid::SetCellText(int col, int row, const QString &text)
{
    FRows.SetCellText(col, row, text);
    RepaintRow(row);
}

void TTrateGrid::DeleteRowData()
{
    FRows.DeleteRow(Row());
}

void TTrateGrid::DeleteRow()
{
    // Asks the rows for permission before the base class starts, so a refused deletion changes
    // nothing.
    if ((RowOptions & roDeleteRows) == 0 || !FRows.CanDeleteRow(Row())) return;
    TMyEditGrid::DeleteRow();
}

// ---- The window

TfEditTrati::TfEditTrati(std::function<void()> refreshCourseList, QWidget *parent)
    : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fEditTrati"));
    // Closing frees the window, so it has to be created with new, as ShowCoursesEditor does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LangText("Tratě", "Courses"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    HelpContext = 403;
    RememberPosition = true;
    // Handed over before the grid is created, because the grid's constructor already fills Rows.
    Rows.RefreshCourseList = std::move(refreshCourseList);

    btDelete = NamedButton(this, "btDelete", LangText("&Vymazat", "&Delete"));
    btAdd = NamedButton(this, "btAdd", LangText("&Přidat", "&Add"));
    btAdd->setVisible(false);
    btHelp = NamedButton(this, "btHelp", LangText("Nápověda", "Help"));
    Grid = new TTrateGrid(Rows, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btDelete);
    buttons->addWidget(btAdd);
    buttons->addWidget(btHelp);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Grid, 1);
    // Column 0, the name at 90 and the seven other columns at 60 each, plus 24 to spare: 534
    // pixels beyond column 0.
    resize(Grid->ColWidth(0) + 90 + 7 * 60 + 24, 300);

    connect(btDelete, &QPushButton::clicked, this, &TfEditTrati::btDeleteClick);
    connect(btAdd, &QPushButton::clicked, this, &TfEditTrati::btAddClick);
    connect(btHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(0, HelpContext, callHelp);
    });
    FormCreate();
}

TfEditTrati::~TfEditTrati()
{
    // Rows is a member and would be destroyed before the base class deletes its child widgets; the
    // grid refers to it, so it goes first.
    delete Grid;
}

void TfEditTrati::FormCreate()
{
    TKBXForm::FormCreate();
    Grid->setFocus();
}

void TfEditTrati::btAddClick()
{
    Grid->InsertRow();
}

void TfEditTrati::btDeleteClick()
{
    Grid->DeleteRow();
    // The click moved the focus to the button; giving it back lets the keyboard work in the grid
    // again.
    Grid->setFocus();
}

// Returns at once with the editor open. The pointer is valid only until the user closes the
// window.
TfEditTrati *ShowCoursesEditor(std::function<void()> refreshCourseList, QWidget *parent)
{
    auto *editor = new TfEditTrati(std::move(refreshCourseList), parent);
    // Set before show(), because changing the flags of a visible window hides it.
    if (!StartupOptions.MDIForms) editor->setWindowFlag(Qt::WindowStaysOnTopHint);
    editor->show();
    return editor;
}

// ---- The punch-pattern picker

TfSelectPunch::TfSelectPunch(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("fSelectPunch"));
    setWindowTitle(LangText("Vybrat vzor ražení", "Select punch pattern"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    sgPunch = new QTableWidget(this);
    sgPunch->setObjectName(QStringLiteral("sgPunch"));
    sgPunch->horizontalHeader()->hide();
    sgPunch->verticalHeader()->hide();
    // The minimum is set along with the default so that a style's larger minimum cannot stretch
    // the cells beyond the size the patterns are drawn at.
    sgPunch->horizontalHeader()->setMinimumSectionSize(CellSize);
    sgPunch->verticalHeader()->setMinimumSectionSize(CellSize);
    sgPunch->horizontalHeader()->setDefaultSectionSize(CellSize);
    sgPunch->verticalHeader()->setDefaultSectionSize(CellSize);
    sgPunch->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing off, a double click is free to mean choose and close.
    sgPunch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent passed here frees it.
    sgPunch->setItemDelegate(new TPunchCellDelegate(sgPunch));
    OKBtn = NamedButton(this, "OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(this, "CancelBtn", LangText("Storno", "Cancel"));
    HelpBtn = NamedButton(this, "HelpBtn", LangText("Nápověda", "Help"));
    HelpBtn->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sgPunch, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    // Room for all columns and about 8 rows; further rows are reached by scrolling.
    resize(Columns * CellSize + 40, 8 * CellSize + 60);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgPunch, &QTableWidget::cellDoubleClicked, this, &TfSelectPunch::sgPunchDblClick);
    FormCreate();
}

void TfSelectPunch::FormCreate()
{
    // An unreadable file leaves the grid empty.
    ReadPunchPatterns(PunchPatternFileName(), Patterns);
    sgPunch->setColumnCount(Columns);
    // Rounds up: with 10 columns, 20 patterns need 2 rows and 25 need 3. With none, -1 / 10
    // truncates to 0 and one row of cells remains, which SelectedCode answers with an empty text.
    sgPunch->setRowCount((int(Patterns.size()) - 1) / Columns + 1);
    // As on any grid, some cell is always selected: the first unless the kept code is found.
    sgPunch->setCurrentCell(0, 0);
    for (int index = 0; index < Patterns.size(); ++index) {
        if (Patterns[index].Name == keptPunchCode) {
            // Inverse of the cell numbering: with 10 columns, index 23 lies in row 2, column 3.
            // The first pattern with the kept name wins.
            sgPunch->setCurrentCell(index / Columns, index % Columns);
            break;
        }
    }
    TKBXForm::FormCreate();
}

QString TfSelectPunch::SelectedCode() const
{
    // Cells after the last pattern can be selected too: with 25 patterns in 3 rows of 10, n may
    // reach 30. Those, like a missing selection, give an empty text instead of reading past the
    // list.
    const int n = sgPunch->currentRow() * Columns + sgPunch->currentColumn() + 1;
    if (sgPunch->currentRow() < 0 || sgPunch->currentColumn() < 0 || n < 1 || n > Patterns.size())
        return QString();
    return Patterns[n - 1].Name;
}

void TfSelectPunch::sgPunchDblClick()
{
    accept();
}

// Returns "-1" when there is no pattern file or the dialog is cancelled, which callers must tell
// apart from the empty text of an accepted blank cell.
QString SelectPunchPattern(const QString &code, QWidget *parent)
{
    const QString fileName = PunchPatternFileName();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return QStringLiteral("-1");
    // Has to be set before the dialog is constructed, as its constructor already looks this code
    // up to preselect the cell.
    keptPunchCode = code;
    TfSelectPunch dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return QStringLiteral("-1");
    return dialog.SelectedCode();
}
