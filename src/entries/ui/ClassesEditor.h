#pragma once
// The classes editor: the classes grid of the course setting (mode 1), the start intervals
// (mode 2), and the event administration's pages of fees, draw settings, reports and result
// evaluation (mode 3). Every grid edits the class records directly.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "entries/ClassEdit.h"

class QPushButton;
class QTabWidget;

class TKategGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TKategGrid(QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override;
    void DeleteRowData() override;
    bool IsCellValid(int col) override;
    void FillGrid() override;
    // The Delete button and Ctrl+Delete alike: a class that runs use stays.
    void DeleteRow() override;
    // Enter commits the class and goes on to the next row, after the last one to a new class.
    void GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift) override;

    TClassRows Rows;
};

// The base of the page grids: row r is the r-th class; no rows are added or deleted.
class TKateg1 : public TMyEditGrid
{
    Q_OBJECT
public:
    TKateg1(TClassPage page, QWidget *parent);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void MyCanISelectCell(int col, int row, int topRow) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }
    void FillGrid() override;

    const TClassPage Page;
    int LastCol = 0;
    int LastRow = 0;
    int LastTopRow = 0;
};

class TKatIntGrid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatIntGrid(QWidget *parent = nullptr) : TKateg1(cpIntervals, parent) { FillGrid(); }
};

class TKatFeesGrid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatFeesGrid(QWidget *parent = nullptr) : TKateg1(cpFees, parent) { FillGrid(); }
};

class TKatDrawGrid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatDrawGrid(QWidget *parent = nullptr) : TKateg1(cpDraw, parent) { FillGrid(); }
};

class TKatDraw2Grid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatDraw2Grid(QWidget *parent = nullptr) : TKateg1(cpDraw2, parent) { FillGrid(); }
};

class TKatRepGrid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatRepGrid(QWidget *parent = nullptr) : TKateg1(cpReports, parent) { FillGrid(); }
};

class TKatResGrid : public TKateg1
{
    Q_OBJECT
public:
    explicit TKatResGrid(QWidget *parent = nullptr) : TKateg1(cpResults, parent) { FillGrid(); }
};

class TfEditKateg : public TKBXForm
{
    Q_OBJECT
public:
    TfEditKateg(int mode, QWidget *parent = nullptr);

    void btAddClick();
    void btDeleteClick();
    void btLegsClick();

    const int Mode;
    TKategGrid *KategGrid = nullptr;
    TKatIntGrid *IntGrid = nullptr;
    QTabWidget *PageControl = nullptr;
    QPushButton *btAdd = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btLegs = nullptr;
    QPushButton *btHelp = nullptr;
};

// Opens the editor in the mode (1 classes, 2 start intervals, 3 the event's class settings);
// modes 2 and 3 are refused with a warning while the event has no classes. One window at a
// time: while one is open it is brought to the front. Nullptr when refused.
TfEditKateg *ShowClassesEditor(int mode, QWidget *parent);
