#pragma once
// The clubs editor: a non-modal window with the grid of every club of the event and the
// commands to add, delete and edit a club, copy short names into the country field and work
// with the club archive.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "entries/ClubEdit.h"

class QLineEdit;
class QPushButton;

class TOddilGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TOddilGrid(QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override;
    void DeleteRowData() override;
    bool IsCellValid(int col) override;
    void FillGrid() override;
    // The same checks for the Delete button and Ctrl+Delete: a referenced club stays.
    void DeleteRow() override;

    TClubRows Rows;
};

class TfEditOddilu : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditOddilu(QWidget *parent = nullptr);

    void btAddClick();
    void btDeleteClick();
    void btEditClick();
    void btClubNameClick();
    void btCopyCountryClick();
    void btSelectArchiveClick();
    void btSelectArchiveFormatClick();
    void btViewArchiveClick();
    void ShowArchiveSettings();

    TOddilGrid *Grid;
    QPushButton *btAdd;
    QPushButton *btDelete;
    QPushButton *btEdit;
    QPushButton *bthelp;
    QLineEdit *edArchive;
    QPushButton *btSelectArchive;
    QLineEdit *edFormat;
    QPushButton *btSelectArchiveFormat;
    QPushButton *btViewArchive;
    QPushButton *btClubName;
    QPushButton *btCopyCountry;
};

// Creates the clubs editor and shows it at once; it frees itself when closed.
TfEditOddilu *ShowClubsEditor(QWidget *parent);
