#pragma once
// The forking-variant editor: the teams of one class with the variant each runs, typed by hand
// after or instead of the variant draw. Every accepted cell is written at once; there is no
// save or cancel.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"

#include <cstdint>

class TVariantyGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    TVariantyGrid(int32_t classId, QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    // Rows are the class's teams: the grid neither adds nor deletes any.
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }

    const int32_t ClassId;
};

class TfEditVariant : public TKBXForm
{
    Q_OBJECT
public:
    TfEditVariant(int32_t classId, QWidget *parent = nullptr);

    TVariantyGrid *Grid;
};

// Picks a class and opens its editor, modeless; nullptr when nothing opens.
TfEditVariant *ShowEditVariants(QWidget *parent);
