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
    // The first `rows` rows and `cols` columns of `table` (which owns this) stay in place. With
    // `columnSizing` a column's border in the fixed rows can be dragged to size it.
    TFrozenCells(QTableView *table, int rows, int cols, bool columnSizing = false);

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
    // The column whose right border lies within a few pixels of x in the view; -1 for none.
    int borderAt(const QTableView &view, int x) const;
    // Mouse events of the fixed rows' views while columns may be sized; true when taken.
    bool sizeColumns(QTableView &view, QEvent *event);

    QTableView *FTable;
    int FRows;
    int FCols;
    QTableView *FTop;
    QTableView *FLeft;
    QTableView *FCorner;
    bool FColumnSizing;
    // The column being sized, the global x where the drag began and the column's width then.
    int FSizedColumn = -1;
    int FSizingFrom = 0;
    int FSizingWidth = 0;
};
