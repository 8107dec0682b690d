#pragma once
// The controls editor ("Point objects - control points"): every map point of the current stage
// in number order, its map position and control attributes on the page "General", its textual
// description on the page "Textual descriptions". The rules are TControlRows
// (courses/ControlRows.h); both grids share the one row list of the window.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "courses/ControlRows.h"

#include <functional>

class QTabWidget;

class TKontrolGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TKontrolGrid(TControlRows &rows, QWidget *parent = nullptr);

    // Rows are found by their place among the stage's points: nothing to fill.
    void FillGrid() override { }
    // The pattern column draws the pattern into the cell while the grid paints it.
    void GetCellText(int col, int row, QString &text) override;
    // A click on the pattern column opens the picker.
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }

    // The picker the pattern column opens; SelectPunchPattern unless replaced.
    std::function<QString(const QString &code)> PickPunchPattern;

private:
    TControlRows &FRows;
};

class TPopisyGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TPopisyGrid(TControlRows &rows, QWidget *parent = nullptr);

    void FillGrid() override { }
    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }

private:
    TControlRows &FRows;
};

class TfEditKontrol : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditKontrol(QWidget *parent = nullptr);
    // The grids go first: they read the rows until they are gone.
    ~TfEditKontrol() override;

    void FormCreate();
    // The page shown takes the selected row and top row of the page left.
    void TabbedNotebook1Change(int index);

    TControlRows Rows;
    QTabWidget *TabbedNotebook1;
    TKontrolGrid *KontrolGrid;
    TPopisyGrid *PopisyGrid;

private:
    int FPage = 0;
};

// The main window's "Controls": the editor, not modal; it frees itself when closed.
TfEditKontrol *ShowControlsEditor(QWidget *parent);
