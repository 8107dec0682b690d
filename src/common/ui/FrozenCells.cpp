/*
 * Keeps the leading rows and columns of a table in place by laying up to three views without
 * headers over its viewport. The table stays the master: its section sizes, scroll position and
 * geometry are pushed into the views through signals and an event filter, while wheel scrolling
 * over a view and dragging a border act back on the table. Sizes are copied first and the views
 * placed after, both at construction and when rows or columns come or go. The views take the
 * table's model, selection model and delegate once, as they are built, so these must be set on the
 * table beforehand.
 */
#include "common/ui/FrozenCells.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <algorithm>

// The views are built in the initializer list and makeView() reads FTable, so FTable must stay
// declared ahead of them. Negative counts are taken as 0.
TFrozenCells::TFrozenCells(QTableView *table, int rows, int cols, bool columnSizing)
    : QObject(table), FTable(table), FRows(std::max(0, rows)), FCols(std::max(0, cols)),
      FTop(makeView("FrozenTop")), FLeft(makeView("FrozenLeft")), FCorner(makeView("FrozenCorner")),
      FColumnSizing(columnSizing)
{
    // The top row moves sideways with the table, the left columns up and down.
    connect(FTable->horizontalScrollBar(), &QScrollBar::valueChanged, FTop->horizontalScrollBar(),
        &QScrollBar::setValue);
    connect(FTable->verticalScrollBar(), &QScrollBar::valueChanged, FLeft->verticalScrollBar(),
        &QScrollBar::setValue);
    // A wheel turned over a fixed cell scrolls the table.
    connect(FTop->horizontalScrollBar(), &QScrollBar::valueChanged, FTable->horizontalScrollBar(),
        &QScrollBar::setValue);
    // The opposite connections do not chase each other: a scroll bar emits valueChanged only when
    // its value really changes, so the echo ends at the bar that already has it.
    connect(FLeft->verticalScrollBar(), &QScrollBar::valueChanged, FTable->verticalScrollBar(),
        &QScrollBar::setValue);
    connect(FTable->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int section, int, int size) {
            for (QTableView *view : {FTop, FLeft, FCorner})
                view->setColumnWidth(section, size);
            // Only a fixed column alters the width of the left and corner views: with two fixed
            // columns, sizing column 5 needs no new placement.
            if (section < FCols) place();
        });
    connect(FTable->verticalHeader(), &QHeaderView::sectionResized, this,
        [this](int section, int, int size) {
            for (QTableView *view : {FTop, FLeft, FCorner})
                view->setRowHeight(section, size);
            if (section < FRows) place();
        });
    if (QAbstractItemModel *model = FTable->model()) {
        // Rows and columns that come or go change what the views cover; a model made anew
        // starts at its default sizes, and the table's come after. Queued: every view has taken
        // the change by then, and a table whose model goes with it is never called back half
        // destroyed.
        const auto refit = [this] {
            copySections();
            place();
        };
        // These four signals share one parameter list and fit in one loop; the two below have
        // other signatures.
        for (const auto signal :
            {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(model, signal, this, refit, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::modelReset, this, refit, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, refit, Qt::QueuedConnection);
    }
    FTable->installEventFilter(this);
    if (FColumnSizing) {
        for (QTableView *view : {FTop, FCorner}) {
            // Without tracking, moves arrive only while a button is held, and the cursor could not
            // change over a border.
            view->viewport()->setMouseTracking(true);
            view->viewport()->installEventFilter(this);
        }
    }
    // The top and left views overlap where the fixed rows and columns cross. The corner must lie
    // above both, or the cells there would be seen scrolling.
    FTable->viewport()->stackUnder(FTop);
    FTop->stackUnder(FCorner);
    FLeft->stackUnder(FCorner);
    copySections();
    place();
}

QTableView *TFrozenCells::makeView(const char *name)
{
    auto *view = new QTableView(FTable);
    view->setObjectName(QLatin1String(name));
    view->setModel(FTable->model());
    // This has to follow setModel(), which gives the view a selection model of its own; Qt also
    // refuses one that works on a different model.
    view->setSelectionModel(FTable->selectionModel());
    view->setItemDelegate(FTable->itemDelegate());
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(FTable->selectionMode());
    view->setSelectionBehavior(FTable->selectionBehavior());
    view->setHorizontalScrollMode(FTable->horizontalScrollMode());
    view->setVerticalScrollMode(FTable->verticalScrollMode());
    view->setWordWrap(FTable->wordWrap());
    view->setShowGrid(FTable->showGrid());
    view->setFrameShape(QFrame::NoFrame);
    // Hidden headers still hold the section sizes, and the scroll bars switched off below still
    // hold the position that is synchronised with the table.
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QHeaderView *from : {FTable->horizontalHeader(), FTable->verticalHeader()}) {
        QHeaderView *to = from->orientation() == Qt::Horizontal ? view->horizontalHeader()
                                                                : view->verticalHeader();
        to->setMinimumSectionSize(from->minimumSectionSize());
        to->setDefaultSectionSize(from->defaultSectionSize());
    }
    return view;
}

void TFrozenCells::copySections()
{
    const QAbstractItemModel *model = FTable->model();
    if (!model) return;
    for (QTableView *view : {FTop, FLeft, FCorner}) {
        // A view with no cells to show stays hidden: a grid of thousands of rows and no fixed
        // columns would size its left view's rows at every fill for nothing.
        const bool shown = view == FTop ? FRows > 0
            : view == FLeft             ? FCols > 0
                                        : FRows > 0 && FCols > 0;
        // With 2 fixed rows and no fixed columns, only the top view goes on: it gets every column
        // width, since it scrolls sideways, but just 2 row heights.
        if (!shown) continue;
        for (int col = 0; col < model->columnCount(); ++col)
            view->setColumnWidth(col, FTable->columnWidth(col));
        // Only the rows a view shows need the table's heights: all of them down the left.
        const int rows = view == FLeft ? model->rowCount() : std::min(FRows, model->rowCount());
        for (int row = 0; row < rows; ++row)
            view->setRowHeight(row, FTable->rowHeight(row));
    }
}

// Works from the table's sizes, not the views'. A model with fewer rows or columns than are fixed
// limits the counts, and without a model both are 0 and all three views are hidden.
void TFrozenCells::place()
{
    const QAbstractItemModel *model = FTable->model();
    const int rows = model ? std::min(FRows, model->rowCount()) : 0;
    const int cols = model ? std::min(FCols, model->columnCount()) : 0;
    // The cells' edges: grid lines lie inside the sections.
    int width = 0;
    for (int col = 0; col < cols; ++col)
        width += FTable->columnWidth(col);
    int height = 0;
    for (int row = 0; row < rows; ++row)
        height += FTable->rowHeight(row);
    const QRect area = FTable->viewport()->geometry();
    // Fixed cells larger than the viewport are cut to it, so the views never cover the table's
    // scroll bars.
    width = std::min(width, area.width());
    height = std::min(height, area.height());
    FTop->setGeometry(area.x(), area.y(), area.width(), height);
    FLeft->setGeometry(area.x(), area.y(), width, area.height());
    FCorner->setGeometry(area.x(), area.y(), width, height);
    FTop->setVisible(height > 0);
    FLeft->setVisible(width > 0);
    FCorner->setVisible(width > 0 && height > 0);
    // Set again here because a view's bar limits its value to its own range, which changes with
    // its size and sections.
    FTop->horizontalScrollBar()->setValue(FTable->horizontalScrollBar()->value());
    FLeft->verticalScrollBar()->setValue(FTable->verticalScrollBar()->value());
}

// Both sides of a border count. If column 1 spans x 100 to 149, then 147 to 149 hit from inside it
// and 150 to 153 from column 2, all giving 1. The left edge of column 0 and the space past the
// last column give -1.
int TFrozenCells::borderAt(const QTableView &view, int x) const
{
    constexpr int Grip = 3;
    const int col = view.columnAt(x);
    if (col < 0) return -1;
    const int left = view.columnViewportPosition(col);
    if (left + view.columnWidth(col) - x <= Grip) return col;
    return col > 0 && x - left <= Grip ? col - 1 : -1;
}

bool TFrozenCells::sizeColumns(QTableView &view, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int x = mouse->position().toPoint().x();
    const int globalX = mouse->globalPosition().toPoint().x();
    switch (type) {
    case QEvent::MouseButtonPress: {
        const int col = borderAt(view, x);
        if (mouse->button() != Qt::LeftButton || col < 0) return false;
        FSizedColumn = col;
        // Global x and the starting width are kept so that each move is measured from the press,
        // not from the previous move.
        FSizingFrom = globalX;
        FSizingWidth = FTable->columnWidth(col);
        return true;
    }
    case QEvent::MouseMove:
        if (FSizedColumn >= 0) {
            // From width 64, a drag from x 500 to 480 gives 44, and one to 430 would give -6 and
            // stops at 0. Only the table is sized; its sectionResized signal brings the views
            // along.
            FTable->setColumnWidth(FSizedColumn, std::max(0, FSizingWidth + globalX - FSizingFrom));
            return true;
        }
        if (borderAt(view, x) >= 0)
            view.viewport()->setCursor(Qt::SplitHCursor);
        else
            view.viewport()->unsetCursor();
        return false;
    default:
        // Any release or double click ends a running drag and is kept from the view; outside a
        // drag it passes through.
        if (FSizedColumn < 0) return false;
        FSizedColumn = -1;
        return true;
    }
}

bool TFrozenCells::eventFilter(QObject *watched, QEvent *event)
{
    if (FColumnSizing && watched == FTop->viewport()) return sizeColumns(*FTop, event);
    if (FColumnSizing && watched == FCorner->viewport()) return sizeColumns(*FCorner, event);
    if (watched == FTable && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}
