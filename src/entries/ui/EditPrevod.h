#pragma once
// The leg-course editor: for each combined leg of a relay class in the current stage, the course
// and the leg of that course that the class's runners of the leg run. Every accepted cell is
// written at once. Each window keeps the class it was opened for, so several windows edit
// several classes side by side.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"

#include <cstdint>

class QPushButton;

class TPrevodGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    TPrevodGrid(int32_t classId, QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    // Rows come from the class's number of legs; deleting a grid row changes no data.
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }
    void FillGrid() override { }

    const int32_t ClassId;
};

class TfEditPrevod : public TKBXForm
{
    Q_OBJECT
public:
    TfEditPrevod(int32_t classId, QWidget *parent = nullptr);

    // The check of the combined legs; false keeps the window open for correction.
    bool FormCloseQuery();

    const int32_t ClassId;
    TPrevodGrid *Grid;
    QPushButton *btHelp;

protected:
    void done(int result) override;
};

// Opens a new editor for the class, modeless.
TfEditPrevod *ShowLegCourseEditor(int32_t classId, QWidget *parent);
