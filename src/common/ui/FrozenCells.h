#pragma once
// The fixed rows and columns of a grid stay where they are while the rest scrolls under them:
// three views over the table's model lie on its top, its left and their corner, each scrolled
// with the table along the one direction its cells move in. They share the table's delegate and
// selection and take its column widths and row heights as they change.

#include <QtCore/QObject>

class QTableView;

class TFrozenCells : public QObject
{
    Q_OBJECT
public:
    // The first `rows` rows and `cols` columns of `table` (which owns this) stay in place.
    TFrozenCells(QTableView *table, int rows, int cols);

    // The views of the fixed cells along the top, down the left and in their corner; a view
    // that has no cells to show (no fixed rows or columns) is hidden.
    QTableView *Top() const { return FTop; }
    QTableView *Left() const { return FLeft; }
    QTableView *Corner() const { return FCorner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *makeView(const char *name);
    // Sizes and places the views over the table.
    void place();
    // Every column width and row height of the table into the views.
    void copySections();

    QTableView *FTable;
    int FRows;
    int FCols;
    QTableView *FTop;
    QTableView *FLeft;
    QTableView *FCorner;
};
