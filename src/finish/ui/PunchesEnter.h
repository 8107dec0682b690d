#pragma once
// The manual punch entry window: the controls of the competitor's course in a grid of 30 x 30
// pixel cells, each with its position, code, score points and pin-punch pattern, and a red cross
// where the paper card shows the punch. A click flips a mark; OK rewrites the card's punches
// (TPunchEntry).

#include "common/ui/KBXForms.h"
#include "finish/PunchEntry.h"

class QLabel;
class QPushButton;

class TPunchEntryGrid;

class TFPunchesEnter : public TKBXForm
{
    Q_OBJECT
public:
    TFPunchesEnter(int32_t cardNo, int cardUse, QWidget *parent = nullptr);

    TPunchEntry Entry;
    TPunchEntryGrid *DrawGrid1;
    QPushButton *btAll;
    QPushButton *btNone;
    QLabel *Label1;
    QPushButton *btOK;
    QPushButton *btCancel;

    // A click into the cell (column, row), both from 1.
    void DrawGrid1MouseDown(int col, int row);

private:
    void btAllClick();
    void btNoneClick();
    void showPoints();
};

class TPunchEntryGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CellSize = 30;
    static constexpr int LineWidth = 2;

    explicit TPunchEntryGrid(TFPunchesEnter &form);
    QSize sizeHint() const override;
    // The cell under a point of the widget: column and row from 1; false outside the cells.
    bool CellAt(const QPoint &point, int &col, int &row) const;
    QRect CellRect(int col, int row) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void DrawGrid1DrawCell(QPainter &painter, int col, int row);
    TFPunchesEnter &FForm;
};

// The points of the controls marked after OK, -1 after Cancel. The work course holds the
// competitor's course.
double ShowPunchesEnter(int32_t cardNo, int cardUse, QWidget *parent = nullptr);
// Lets the competitor window at the finish open it; called once by main().
void InstallPunchesEnter();
