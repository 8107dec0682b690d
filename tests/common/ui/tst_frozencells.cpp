#include "common/ui/FrozenCells.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <memory>

namespace {

// 60 rows and 40 columns without text: the fixed cells are grey, the title row's other cells
// blue, the fixed columns' other cells green, the rest white.
std::unique_ptr<QStandardItemModel> gridModel(int rows = 60)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 40);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 40; ++c) {
            auto *item = new QStandardItem;
            const QColor colour = r < 1 && c < 3 ? Qt::gray
                : r < 1                          ? Qt::blue
                : c < 3                          ? Qt::green
                                                 : Qt::white;
            item->setBackground(colour);
            model->setItem(r, c, item);
        }
    }
    return model;
}

// A drag with the left button along a row of the view, its events sent straight to it: moves
// made through the cursor can come late on a loaded machine.
void drag(QWidget *viewport, int y, int fromX, int toX)
{
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, {fromX, y}, Qt::LeftButton);
    send(QEvent::MouseMove, {toX, y}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {toX, y}, Qt::NoButton);
}

struct Grid
{
    std::unique_ptr<QStandardItemModel> model = gridModel();
    QTableView table;
    TFrozenCells *frozen = nullptr;

    Grid()
    {
        table.setModel(model.get());
        table.horizontalHeader()->hide();
        table.verticalHeader()->hide();
        table.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table.horizontalHeader()->setDefaultSectionSize(50);
        table.verticalHeader()->setDefaultSectionSize(19);
        frozen = new TFrozenCells(&table, 1, 3, true);
        table.resize(400, 300);
        table.show();
        QApplication::processEvents();
    }
    // The colour of the table's picture at a point of its viewport.
    QColor at(QPoint p)
    {
        const QImage shot = table.grab().toImage();
        return shot.pixelColor(table.viewport()->geometry().topLeft() + p);
    }
    void scrollToEnd()
    {
        table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
};

} // namespace

class TestFrozenCells : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Scrolled to its far corner, the grid still shows its title row along the top and its
    // three fixed columns down the left, beside the cells they belong to.
    void fixedCellsStayWhileTheRestScrolls()
    {
        Grid g;
        g.scrollToEnd();
        QVERIFY(g.table.horizontalScrollBar()->value() > 0);
        QVERIFY(g.table.verticalScrollBar()->value() > 0);
        QCOMPARE(g.at({5, 5}), QColor(Qt::gray));
        QCOMPARE(g.at({145, 5}), QColor(Qt::gray));
        QCOMPARE(g.at({200, 5}), QColor(Qt::blue));
        QCOMPARE(g.at({5, 100}), QColor(Qt::green));
        QCOMPARE(g.at({200, 100}), QColor(Qt::white));
        // The fixed cells are those of the rows and columns beside them.
        const int y = 100;
        const QModelIndex body = g.table.indexAt({200, y});
        QCOMPARE(g.frozen->Left()->indexAt({5, y}).row(), body.row());
        QCOMPARE(g.frozen->Left()->indexAt({5, y}).column(), 0);
        QCOMPARE(g.frozen->Top()->indexAt({200, 5}).column(), body.column());
        QCOMPARE(g.frozen->Top()->indexAt({200, 5}).row(), 0);
        QCOMPARE(g.frozen->Corner()->indexAt({5, 5}), g.model->index(0, 0));
    }

    // A column widened or a model made anew keeps the fixed cells over their own.
    void sizesFollowTheTable()
    {
        Grid g;
        g.table.setColumnWidth(1, 120);
        g.table.setRowHeight(0, 30);
        QApplication::processEvents();
        QCOMPARE(g.frozen->Left()->width(), 50 + 120 + 50);
        QCOMPARE(g.frozen->Top()->height(), 30);
        QCOMPARE(g.frozen->Top()->columnWidth(1), 120);
        QCOMPARE(g.at({50 + 120 + 40, 15}), QColor(Qt::gray));
        QCOMPARE(g.at({50 + 120 + 60, 15}), QColor(Qt::blue));

        g.model->setRowCount(0);
        QApplication::processEvents();
        QVERIFY(!g.frozen->Top()->isVisible());
        g.model->setRowCount(2);
        g.table.setRowHeight(1, 25);
        QApplication::processEvents();
        QVERIFY(g.frozen->Top()->isVisible());
        QCOMPARE(g.frozen->Left()->rowHeight(1), 25);
    }

    // A column's border in the title row is dragged to size it, in the table and over it; a
    // press away from a border is the table's.
    void columnsSizedByTheirBordersInTheTitleRow()
    {
        Grid g;
        QWidget *top = g.frozen->Top()->viewport();
        // The right border of column 4, at 250 in the unscrolled table.
        drag(top, 8, 249, 279);
        QCOMPARE(g.table.columnWidth(4), 80);
        QCOMPARE(g.frozen->Top()->columnWidth(4), 80);
        // The name column's border, in the corner, widened: the fixed columns follow.
        drag(g.frozen->Corner()->viewport(), 8, 101, 131);
        QCOMPARE(g.table.columnWidth(1), 80);
        QCOMPARE(g.frozen->Left()->width(), 50 + 80 + 50);
        // In the middle of a title cell a press selects it.
        QTest::mouseClick(
            top, Qt::LeftButton, {}, {g.frozen->Top()->columnViewportPosition(5) + 20, 8});
        QCOMPARE(g.table.columnWidth(5), 50);
        QVERIFY(g.table.selectionModel()->isSelected(g.model->index(0, 5)));
    }

    // Without fixed columns only the title row stays.
    void titleRowAlone()
    {
        auto model = gridModel();
        QTableView table;
        table.setModel(model.get());
        table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        auto *frozen = new TFrozenCells(&table, 1, 0);
        table.resize(300, 200);
        table.show();
        QApplication::processEvents();
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
        QApplication::processEvents();
        QVERIFY(frozen->Top()->isVisible());
        QVERIFY(!frozen->Left()->isVisible());
        QVERIFY(!frozen->Corner()->isVisible());
        QCOMPARE(frozen->Top()->indexAt({5, 5}).row(), 0);
        QVERIFY(table.indexAt({5, 50}).row() > 5);
    }
};

QTEST_MAIN(TestFrozenCells)
#include "tst_frozencells.moc"
