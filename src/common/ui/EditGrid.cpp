#include "common/ui/EditGrid.h"

#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QScopeGuard>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

// The rows and columns the item view sees: the data cells only, the fixed row and column being
// its headers. Nothing is stored per row; every text is asked of the grid when it is needed.
class TEditGridModel : public QAbstractTableModel
{
public:
    explicit TEditGridModel(TMyEditGrid *grid) : QAbstractTableModel(grid), FOwner(grid) { }

    // Cells are asked of the grid only between the end of its construction and the start of its
    // destruction: outside that time no descendant is there to answer.
    void Attach() { FGrid = FOwner; }
    void Detach() { FGrid = nullptr; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : FRows;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : FCols;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (FGrid == nullptr || !index.isValid()) return QVariant();
        if (role == Qt::ToolTipRole) return hint(index.column() + TMyEditGrid::FixedCols);
        if (role != Qt::DisplayRole) return QVariant();
        return FGrid->CellText(
            index.column() + TMyEditGrid::FixedCols, index.row() + TMyEditGrid::FixedRows);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (FGrid == nullptr) return QVariant();
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
            return hint(section + TMyEditGrid::FixedCols);
        if (role != Qt::DisplayRole) return QVariant();
        if (orientation == Qt::Horizontal)
            return FGrid->CellText(section + TMyEditGrid::FixedCols, 0);
        return FGrid->CellText(0, section + TMyEditGrid::FixedRows);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (ColumnSelectable(FOwner->FColumns, index.column() + TMyEditGrid::FixedCols))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant hint(int col) const
    {
        const QString text = FGrid->ColHint(col);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }

    void SetRows(int rows)
    {
        if (rows > FRows) {
            beginInsertRows(QModelIndex(), FRows, rows - 1);
            FRows = rows;
            endInsertRows();
        } else if (rows < FRows) {
            beginRemoveRows(QModelIndex(), rows, FRows - 1);
            FRows = rows;
            endRemoveRows();
        }
    }
    void SetCols(int cols)
    {
        if (cols > FCols) {
            beginInsertColumns(QModelIndex(), FCols, cols - 1);
            FCols = cols;
            endInsertColumns();
        } else if (cols < FCols) {
            beginRemoveColumns(QModelIndex(), cols, FCols - 1);
            FCols = cols;
            endRemoveColumns();
        }
    }

private:
    TMyEditGrid *FOwner;
    TMyEditGrid *FGrid = nullptr;
    int FRows = 0;
    int FCols = 0;
};

// The in-place editor: it filters typed characters by the column's rules and hands the keys
// that move between cells on to the grid.
class TGridInplaceEdit : public QLineEdit
{
public:
    TGridInplaceEdit(TMyEditGrid *grid, QWidget *parent) : QLineEdit(parent), FGrid(grid)
    {
        setFrame(false);
        connect(this, &QLineEdit::textEdited, this,
            [this](const QString &text) { FGrid->editorTextEdited(text); });
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // Coming back from elsewhere by the keyboard or the program, the text is selected, so that
        // typing replaces it; a click places the caret.
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            selectAll();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        QLineEdit::mousePressEvent(event);
        // The current cell is covered by the editor: a click on it is a click on the grid's row.
        if (event->button() == Qt::LeftButton) Q_EMIT FGrid->Click();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (forwardsToGrid(event)) {
            // Unhandled here, the key travels on to the grid, which commits and moves.
            event->ignore();
            return;
        }
        int key = event->key();
        FGrid->GridKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
        const QString text = event->text();
        const bool printable = !text.isEmpty() && text.at(0) >= QLatin1Char(' ')
            && text.at(0) != QChar(0x7f)
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable) {
            // A selection is replaced by what is typed: a full cell selected takes new text.
            int replaced = int(selectedText().length());
            for (QChar c : text) {
                if (!FGrid->editorAcceptsChar(c, replaced)) {
                    event->accept();
                    return;
                }
                replaced = 0;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    // The caret at the start, or the whole text selected.
    bool leftSide() const
    {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int stop = hasSelectedText() ? selectionEnd() : cursorPosition();
        return start == 0 && (stop == 0 || stop == text().length());
    }
    bool rightSide() const
    {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int stop = hasSelectedText() ? selectionEnd() : cursorPosition();
        return stop == text().length() && (start == 0 || start == stop);
    }
    bool forwardsToGrid(const QKeyEvent *event) const
    {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Insert:
        case Qt::Key_Delete:
            return ctrl;
        case Qt::Key_Left:
        case Qt::Key_Home:
            return ctrl || leftSide();
        case Qt::Key_Right:
        case Qt::Key_End:
            return ctrl || rightSide();
        default:
            return false;
        }
    }

    TMyEditGrid *FGrid;
};

// Paints every data cell through the grid and makes its in-place editor. Values reach the grid
// through the pending edit, never through the item view's own commit.
class TEditGridDelegate : public QStyledItemDelegate
{
public:
    explicit TEditGridDelegate(TMyEditGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        FGrid->paintCell(painter, option.rect, index.column() + TMyEditGrid::FixedCols,
            index.row() + TMyEditGrid::FixedRows, option.state & QStyle::State_Selected);
    }
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new TGridInplaceEdit(FGrid, parent);
        editor->setFont(FGrid->font());
        return editor;
    }
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    // The editor stays open when the focus leaves it, and keys are the editor's and the grid's.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    TMyEditGrid *FGrid;
};

namespace {

QColor windowsColor(int32_t color, const QColor &systemColor)
{
    // The high byte marks a system colour, which the desktop's palette stands for here.
    if ((uint32_t(color) & 0xFF000000u) != 0) return systemColor;
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The widget has the keys, or will have them when its window is active again: while a question
// is open over the window, the cell the grid moves to must still take what is typed on.
bool holdsFocus(const QWidget *widget)
{
    return widget->hasFocus() || widget->window()->focusWidget() == widget;
}

} // namespace

TMyEditGrid::TMyEditGrid(QWidget *parent) : QTableView(parent), FModel(new TEditGridModel(this))
{
    setFont(FontFromSettings(GridFont, font()));
    FFontColor = windowsColor(GridFont.Color, palette().color(QPalette::WindowText));

    setItemDelegate(new TEditGridDelegate(this));
    setModel(FModel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(false);

    QHeaderView *top = horizontalHeader();
    top->setSectionsMovable(false);
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setMinimumSectionSize(4);
    top->setDefaultSectionSize(FDefaultColWidth);
    top->setHighlightSections(false);
    top->setSectionsClickable(false);
    QHeaderView *left = verticalHeader();
    left->setSectionsMovable(false);
    left->setSectionResizeMode(QHeaderView::Fixed);
    left->setMinimumSectionSize(1);
    left->setHighlightSections(false);
    left->setSectionsClickable(false);
    left->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A header cell is 14 pixels high in the Windows measure, characters of 11 pixels.
    QFont headerFont = font();
    headerFont.setPixelSize(11);
    top->setFont(headerFont);
    left->setFont(headerFont);
    SetDefaultRowHeight(FRowHeight);
    SetColWidth(0, FFixedColWidth);

    FModel->SetCols(5 - FixedCols);
    FModel->SetRows(2 - FixedRows);
    setCurrentCell(FixedCols, FixedRows);
    FModel->Attach();
}

TMyEditGrid::~TMyEditGrid()
{
    // The descendant is gone: nothing may ask it for cells any more.
    FModel->Detach();
    FBusy = true;
}

void TMyEditGrid::InsertRow()
{
    if ((RowOptions & roInsertRows) == 0) return;
    CommitEdit();
    if (!ValidateRow()) return;
    SetRowCount(RowCount() + 1);
    AddRowData();
}

void TMyEditGrid::DeleteRow()
{
    if ((RowOptions & roDeleteRows) == 0) return;
    const int row = Row();
    if (MyMessageDlg(QString(), DeleteRowQuestion(row), mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    // A value typed into the row being deleted belongs to it: written later it would land in the
    // row that moves up into its place.
    if (FEdit.Row == row) FEdit.Discard();
    DeleteRowData();
    SetRowCount(RowCount() - 1);
    viewport()->update();
    verticalHeader()->viewport()->update();
    // The editor still shows the deleted row's value.
    UpdateInplaceEditor();
}

void TMyEditGrid::MyCanISelectCell(int col, int row, int topRow)
{
    Q_UNUSED(col);
    Q_UNUSED(row);
    Q_UNUSED(topRow);
}

void TMyEditGrid::FillGrid() { }

void TMyEditGrid::GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(sender);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (FEdit.Modified) CommitEdit();
        break;
    default:
        break;
    }
    if (shift.testFlag(Qt::ControlModifier)) {
        if (key == Qt::Key_Insert)
            InsertRow();
        else if (key == Qt::Key_Delete)
            DeleteRow();
    }
    FLastKey = key;
}

QString TMyEditGrid::ColHint(int col)
{
    Q_UNUSED(col);
    return QString();
}

void TMyEditGrid::ToggleCheckCell(int col, int row, const QRect &rect)
{
    Q_UNUSED(rect);
    QString text;
    GetCellText(col, row, text);
    const QString value = text == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    writeCell(col, row, value);
    RepaintCell(col, row);
}

void TMyEditGrid::CommitEdit()
{
    const std::optional<TCellEdit> edit
        = FEdit.TakeCommit(ColCount(), RowCount(), FixedCols, FixedRows);
    if (FEditor) FEditor->setModified(false);
    if (!edit) return;
    writeCell(edit->Col, edit->Row, edit->Text);
    // The editor still on that cell shows what the row holds now: a refused value gives way
    // to the stored one, as the cell itself shows, instead of staying there as if taken.
    if (FEditor && FEditorIndex.isValid() && FEditorIndex.column() + FixedCols == edit->Col
        && FEditorIndex.row() + FixedRows == edit->Row) {
        const QString stored = CellText(edit->Col, edit->Row);
        if (FEditor->text() != stored) {
            FEditor->setText(stored);
            FEditor->selectAll();
            FEdit.EditorLoaded();
        }
    }
}

void TMyEditGrid::writeCell(int col, int row, const QString &text)
{
    FBusy = true;
    auto done = qScopeGuard([this] {
        FBusy = false;
        // Cells skipped meanwhile are drawn now that the data is whole again.
        if (FPaintSkipped) {
            FPaintSkipped = false;
            viewport()->update();
        }
    });
    SetCellText(col, row, text);
}

bool TMyEditGrid::ValidateRow()
{
    for (int col = FixedCols; col < ColCount(); ++col) {
        if (!IsCellValid(col)) {
            MyMessageDlg(QString(),
                LangText("Editovaný řádek není platný", "Current row is not valid"), mtWarning,
                mbOK, 0);
            return false;
        }
    }
    return true;
}

void TMyEditGrid::discardEdit()
{
    FEdit.Discard();
    if (!FEditor) return;
    FEditor->setModified(false);
    loadEditor();
}

void TMyEditGrid::UpdateInplaceEditor()
{
    if (!ColEditable(Col())) return;
    if (FEditor)
        loadEditor();
    else
        showEditor();
}

void TMyEditGrid::SelectCellAt(int col, int row)
{
    selectCell(col, row);
}

bool TMyEditGrid::FindInColumn(int col, const QString &text, bool fromTop)
{
    const int after = fromTop ? FixedRows - 1 : FLastFindRow;
    const int row = FindEqualRow(
        [this](int c, int r) { return CellText(c, r); }, col, text, after, RowCount() - 1);
    if (row < 0) {
        MyMessageDlg(QString(), LangText("Nenalezeno", "Not found"), mtInformation, mbOK, 0);
        return false;
    }
    const int topBefore = TopRow();
    selectCell(col, row);
    setTopRowFor(row, topBefore);
    UpdateInplaceEditor();
    FLastFindRow = row;
    FLastFindText = text;
    return true;
}

bool TMyEditGrid::FindText(const QString &text, bool fromTop)
{
    const int after = fromTop ? FixedRows - 1 : FLastFindRow;
    int col = 0;
    int row = 0;
    if (!FindContainingCell([this](int c, int r) { return CellText(c, r); }, text, after,
            RowCount() - 1, FixedCols, ColCount() - 1, col, row)) {
        MyMessageDlg(QString(), LangText("Nenalezeno", "Not found"), mtInformation, mbOK, 0);
        return false;
    }
    const int topBefore = TopRow();
    if (ColEditable(col)) {
        selectCell(col, row);
        UpdateInplaceEditor();
    }
    setTopRowFor(row, topBefore);
    FLastFindRow = row;
    FLastFindText = text;
    return true;
}

void TMyEditGrid::setTopRowFor(int row, int topBefore)
{
    SetTopRow(TopRowShowing(row, topBefore, VisibleRowCount(), FixedRows));
}

void TMyEditGrid::RepaintCell(int col, int row)
{
    repaintArea(CellRect(col, row).translated(-viewport()->pos()));
}

void TMyEditGrid::RepaintRow(int row)
{
    if (row < FixedRows || row >= RowCount()) return;
    const int y = rowViewportPosition(row - FixedRows);
    repaintArea(QRect(0, y, viewport()->width(), rowHeight(row - FixedRows)));
}

void TMyEditGrid::repaintArea(const QRect &rect)
{
    if (rect.isEmpty()) return;
    // Drawn at once, unless a cell is being drawn just now or cannot be drawn yet.
    if (FCanvas == nullptr && !FBusy && viewport()->isVisible())
        viewport()->repaint(rect);
    else
        viewport()->update(rect);
}

void TMyEditGrid::DrawCheckMark(int col, const QRect &rect, bool checked)
{
    if (FCanvas == nullptr) return;
    constexpr int size = 11;
    const int x = rect.left() + (rect.width() - size) / 2;
    const int y = rect.top() + (rect.height() - size) / 2;
    const QColor ink = ColEditable(col) ? QColor(Qt::black) : QColor(Qt::gray);
    const QPen oldPen = FCanvas->pen();
    const QBrush oldBrush = FCanvas->brush();
    FCanvas->setBrush(Qt::NoBrush);
    FCanvas->setPen(ink);
    FCanvas->drawRect(x, y, size - 1, size - 1);
    // An empty box gets white diagonals, which wipe out an earlier mark.
    FCanvas->setPen(checked ? ink : QColor(Qt::white));
    FCanvas->drawLine(x + 1, y + 1, x + size - 2, y + size - 2);
    FCanvas->drawLine(x + size - 2, y + 1, x + 1, y + size - 2);
    FCanvas->setPen(oldPen);
    FCanvas->setBrush(oldBrush);
}

void TMyEditGrid::DrawCellText(const QString &text)
{
    if (FCanvas == nullptr) return;
    const bool header = FDrawRow < FixedRows;
    const TEditColKind kind = ColKind(FDrawCol);
    if (!header && (kind == ekCheckBox || kind == ekOwnerDraw)) return;
    QColor color = ColEditable(FDrawCol) || header ? FFontColor : QColor(Qt::gray);
    if (TextColor.isValid()) color = TextColor;
    const QPen oldPen = FCanvas->pen();
    const QFont oldFont = FCanvas->font();
    if (header) {
        QFont f = oldFont;
        f.setPixelSize(11);
        FCanvas->setFont(f);
    }
    FCanvas->setPen(color);
    FCanvas->drawText(
        FDrawRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    FCanvas->setFont(oldFont);
    FCanvas->setPen(oldPen);
    if (header || kind != ekButton) return;

    const int side = FDrawRect.height();
    const QRect button(FDrawRect.right() - side + 1, FDrawRect.top(), side - 1, side - 1);
    FCanvas->fillRect(button, palette().color(QPalette::Button));
    FCanvas->setPen(Qt::white);
    FCanvas->drawLine(button.topLeft(), button.topRight());
    FCanvas->drawLine(button.topLeft(), button.bottomLeft());
    FCanvas->setPen(Qt::gray);
    FCanvas->drawLine(button.bottomLeft(), button.bottomRight());
    FCanvas->drawLine(button.topRight(), button.bottomRight());
    for (int dot = 0; dot < 3; ++dot)
        FCanvas->fillRect(button.left() + 5 + 3 * dot, button.top() + 8, 2, 2, Qt::black);
    FCanvas->setPen(oldPen);
}

void TMyEditGrid::DrawCell(int col, int row, const QRect &rect)
{
    FDrawRect = rect;
    FDrawCol = col;
    FDrawRow = row;
    QString text;
    GetCellText(col, row, text);
    DrawCellText(text);
    if (row < FixedRows) return;
    const TEditColKind kind = ColKind(col);
    if (kind == ekCheckBox) {
        DrawCheckMark(col, rect, text == QLatin1String("1"));
    } else if (kind == ekOwnerDraw) {
        FOwnerDrawing = true;
        auto done = qScopeGuard([this] { FOwnerDrawing = false; });
        QString again;
        GetCellText(col, row, again);
    }
}

void TMyEditGrid::paintCell(QPainter *painter, const QRect &rect, int col, int row, bool selected)
{
    // While the grid hands a value over, the descendant's data may be half written.
    if (FBusy) {
        FPaintSkipped = true;
        return;
    }
    QColor background = palette().color(QPalette::Base);
    if (selected) {
        const QColor mark = palette().color(QPalette::Highlight);
        background = QColor((background.red() * 2 + mark.red()) / 3,
            (background.green() * 2 + mark.green()) / 3, (background.blue() * 2 + mark.blue()) / 3);
    }
    painter->fillRect(rect, background);
    painter->save();
    FCanvas = painter;
    auto done = qScopeGuard([this, painter] {
        FCanvas = nullptr;
        painter->restore();
    });
    DrawCell(col, row, rect);
}

int TMyEditGrid::ColCount() const
{
    return FModel->columnCount() + FixedCols;
}

void TMyEditGrid::SetColCount(int count)
{
    FModel->SetCols(std::max(count, FixedCols + 1) - FixedCols);
    if (!currentIndex().isValid()) setCurrentCell(FixedCols, Row());
}

int TMyEditGrid::RowCount() const
{
    return FModel->rowCount() + FixedRows;
}

void TMyEditGrid::SetRowCount(int count)
{
    FModel->SetRows(std::max(count, FixedRows + 1) - FixedRows);
    if (!currentIndex().isValid()) setCurrentCell(Col(), FixedRows);
}

int TMyEditGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() + FixedCols : FixedCols;
}

int TMyEditGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + FixedRows : FixedRows;
}

void TMyEditGrid::SetCol(int col)
{
    selectCell(col, Row());
}

void TMyEditGrid::SetRow(int row)
{
    selectCell(Col(), row);
}

int TMyEditGrid::TopRow() const
{
    const int first = rowAt(0);
    return first < 0 ? FixedRows : first + FixedRows;
}

void TMyEditGrid::SetTopRow(int row)
{
    const int wanted = std::clamp(row, FixedRows, RowCount() - 1) - FixedRows;
    verticalScrollBar()->setValue(wanted);
}

int TMyEditGrid::VisibleRowCount() const
{
    return std::max(0, viewport()->height() / std::max(1, FRowHeight));
}

int TMyEditGrid::ColWidth(int col) const
{
    if (col < FixedCols) return FFixedColWidth;
    return horizontalHeader()->sectionSize(col - FixedCols);
}

void TMyEditGrid::SetColWidth(int col, int width)
{
    width = std::max(0, width);
    if (col < 0) return;
    if (col < FixedCols) {
        FFixedColWidth = width;
        verticalHeader()->setFixedWidth(width);
        return;
    }
    if (col < ColCount())
        horizontalHeader()->resizeSection(col - FixedCols, std::max(width, minColWidth(col)));
}

int TMyEditGrid::minColWidth(int col)
{
    // The text's inset on the left (see DrawCellText) and a little room on the right.
    constexpr int margin = 2 + 4;
    // The header view measures its title with the margins its style draws around it; a
    // section narrower than that shows the title cut ("Wi.C…").
    int width = horizontalHeader()->sectionSizeHint(col - FixedCols);
    const TEditColKind kind = ColKind(col);
    if (const auto texts = FColTexts.constFind(col); texts != FColTexts.cend()) {
        // A button cell's button stands over the right end of its text.
        const int button = kind == ekButton ? FRowHeight : 0;
        for (const QString &text : *texts)
            width = std::max(width, fontMetrics().horizontalAdvance(text) + margin + button);
    }
    const int length = ColMaxLength(col);
    if ((kind == ekInteger || kind == ekDecimal) && length > 0) {
        // The widest number the field holds: as many of the widest digit as it takes.
        const QFontMetrics metrics(font());
        int digit = 0;
        for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
            digit = std::max(digit, metrics.horizontalAdvance(c));
        width = std::max(width, digit * length + margin);
    }
    return width;
}

void TMyEditGrid::SetColTexts(int col, const QStringList &texts)
{
    FColTexts.insert(col, texts);
    if (col >= FixedCols && col < ColCount()) SetColWidth(col, ColWidth(col));
}

void TMyEditGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = std::max(0, width);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    for (int col = FixedCols; col < ColCount(); ++col)
        SetColWidth(col, FDefaultColWidth);
}

void TMyEditGrid::SetDefaultRowHeight(int height)
{
    FRowHeight = std::max(1, height);
    verticalHeader()->setDefaultSectionSize(FRowHeight);
    horizontalHeader()->setFixedHeight(FRowHeight);
}

QRect TMyEditGrid::CellRect(int col, int row) const
{
    if (col < FixedCols || row < FixedRows || col >= ColCount() || row >= RowCount())
        return QRect();
    const QRect r = visualRect(modelIndex(col, row));
    if (!r.isValid() || !r.intersects(viewport()->rect())) return QRect();
    return r.translated(viewport()->pos());
}

QString TMyEditGrid::CellText(int col, int row)
{
    QString text;
    GetCellText(col, row, text);
    return text;
}

void TMyEditGrid::SetColKind(int col, TEditColKind kind)
{
    FColumns.SetKind(col, kind);
    if (col == Col() && isVisible()) showEditor();
}

void TMyEditGrid::SetColEditable(int col, bool editable)
{
    FColumns.SetEditable(col, editable);
    if (col == Col() && isVisible()) showEditor();
}

QLineEdit *TMyEditGrid::InplaceEditor() const
{
    return FEditor.data();
}

QString TMyEditGrid::GridClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QModelIndex TMyEditGrid::modelIndex(int col, int row) const
{
    return FModel->index(row - FixedRows, col - FixedCols);
}

void TMyEditGrid::setCurrentCell(int col, int row)
{
    const QModelIndex index = modelIndex(col, row);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void TMyEditGrid::selectCell(int col, int row)
{
    if (row < FixedRows || row >= RowCount()) return;
    const int target = SelectColumnTarget(FColumns, col, Col(), ColCount(), FixedCols);
    if (target < 0) return;
    setCurrentCell(target, row);
}

void TMyEditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) {
        closeEditor();
        return;
    }
    const int col = current.column() + FixedCols;
    const int row = current.row() + FixedRows;
    // The old cell's editor goes first: given the focus back, the item view would return to it.
    closeEditor();
    placeComboBox(col, row);
    MyCanISelectCell(col, row, TopRow());
    if (isVisible()) showEditor();
    Q_EMIT Click();
}

QModelIndex TMyEditGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!next.isValid()) return next;
    const int target
        = SelectColumnTarget(FColumns, next.column() + FixedCols, Col(), ColCount(), FixedCols);
    if (target < 0) return currentIndex();
    return FModel->index(next.row(), target - FixedCols);
}

void TMyEditGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    GridKeyDown(this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    // Enter and Escape belong to the grid: passed on, the window would press its default
    // button or close over a half-typed cell.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        discardEdit();
        event->accept();
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier)
        && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TMyEditGrid::clickSpecialCell(int col, int row)
{
    const TEditColKind kind = ColKind(col);
    if (kind == ekCheckBox) {
        ToggleCheckCell(col, row, CellRect(col, row));
        return true;
    }
    if (kind != ekButton && kind != ekOwnerDraw) return false;
    const QRect rect = CellRect(col, row);
    QWidget *owner = window();
    const QPoint inOwner
        = mapTo(owner, QPoint(rect.left() + 8, rect.top() + 2 * rect.height() + 5));
    FPopupPos = owner->frameGeometry().topLeft() + inOwner;
    writeCell(col, row, QString());
    RepaintCell(col, row);
    return true;
}

void TMyEditGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int col = index.column() + FixedCols;
    const int row = index.row() + FixedRows;
    if (clickSpecialCell(col, row)) return;
    if (index == currentIndex()) {
        QTableView::mousePressEvent(event);
        Q_EMIT Click();
        return;
    }
    const int target = SelectColumnTarget(FColumns, col, Col(), ColCount(), FixedCols);
    if (target == col)
        QTableView::mousePressEvent(event);
    else if (target >= 0)
        setCurrentCell(target, row);
}

void TMyEditGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a click of its own, as on the grids users know.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton
        && clickSpecialCell(index.column() + FixedCols, index.row() + FixedRows)) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TMyEditGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging selects nothing: the selection is one cell, chosen by the rules of the columns.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TMyEditGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (FEditor && !FSwitchingEditor && !(ComboBox != nullptr && ComboBox->isVisible()))
        FEditor->setFocus();
}

void TMyEditGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (!FEditor) showEditor();
}

void TMyEditGrid::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) CommitEdit();
    QTableView::hideEvent(event);
}

void TMyEditGrid::keyboardSearch(const QString &search)
{
    // Typing selects no row: typed characters belong to the in-place editor.
    Q_UNUSED(search);
}

void TMyEditGrid::placeComboBox(int col, int row)
{
    if (ComboBox == nullptr) return;
    if (ColKind(col) != ekComboBox) {
        // Its focus stays in the grid rather than wandering on to the window's next control.
        if (ComboBox->hasFocus()) setFocus();
        ComboBox->hide();
        return;
    }
    const QRect cell = CellRect(col, row);
    QWidget *comboParent = ComboBox->parentWidget();
    const QPoint global = mapToGlobal(cell.topLeft());
    const QPoint at = comboParent != nullptr ? comboParent->mapFromGlobal(global) : global;
    ComboBox->setGeometry(
        at.x() + ComboOffsetX + 1, at.y() + ComboOffsetY + 2, cell.width() + 1, cell.height() + 1);
    ComboBox->show();
    ComboBox->raise();
    ComboBox->setFocus();
    QString text;
    GetCellText(col, row, text);
}

void TMyEditGrid::closeEditor()
{
    if (!FEditor) return;
    FSwitchingEditor = true;
    auto done = qScopeGuard([this] { FSwitchingEditor = false; });
    // Focus leaves the editor for the grid first, or hiding it would pass the focus on as Tab.
    if (holdsFocus(FEditor)) setFocus();
    TGridInplaceEdit *editor = FEditor;
    FEditor = nullptr;
    const QModelIndex index = FEditorIndex;
    FEditorIndex = QPersistentModelIndex();
    if (index.isValid() && isPersistentEditorOpen(index))
        closePersistentEditor(index);
    else
        editor->deleteLater();
}

void TMyEditGrid::showEditor()
{
    const bool hadFocus = holdsFocus(this) || (FEditor && holdsFocus(FEditor));
    closeEditor();
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !isVisible()) return;
    if (!ColumnSelectable(FColumns, current.column() + FixedCols)) return;
    openPersistentEditor(current);
    FEditor = static_cast<TGridInplaceEdit *>(indexWidget(current));
    if (!FEditor) return;
    FEditorIndex = current;
    loadEditor();
    if (hadFocus && !(ComboBox != nullptr && ComboBox->isVisible())) FEditor->setFocus();
}

void TMyEditGrid::loadEditor()
{
    CommitEdit();
    if (!FEditor) return;
    FEditor->setText(CellText(Col(), Row()));
    FEditor->setToolTip(ColHint(Col()));
    FEditor->selectAll();
    FEdit.EditorLoaded();
}

void TMyEditGrid::editorTextEdited(const QString &text)
{
    FEdit.EditorChanged(Col(), Row(), text, FEditor ? FEditor->isModified() : true);
}

bool TMyEditGrid::editorAcceptsChar(QChar c, int replaced) const
{
    const int col = Col();
    return FEdit.AcceptsChar(
        c, FColumns.At(col), col, Row(), ComboBox != nullptr && ComboBox->isVisible(), replaced);
}
