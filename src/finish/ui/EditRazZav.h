#pragma once
// The two small modal editors of one run at the finish: the punches stored for the run's card
// (TfEditRazZav over TRazZavGrid) and the run's split times (TfEditMezZav over TMezZavGrid).
// The grids only show and edit rows; the records change through TCardPunchRows and TSplitRows
// (finish/CardPunchEdit.h).

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "finish/CardPunchEdit.h"

#include <cstdint>

class QLabel;
class QPushButton;

class TRazZavGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TRazZavGrid(TCardPunchRows &rows, QWidget *parent = nullptr);
    void SyncRowCount();

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }
    QString GridClassName() const override { return QStringLiteral("TRazZavGrid"); }

private:
    TCardPunchRows &FRows;
};

class TfEditRazZav : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditRazZav(QWidget *parent = nullptr);
    // False when the run or its course is missing; the window is then not to be shown.
    bool Open(int32_t runId);

    TCardPunchRows Rows;
    TRazZavGrid *Grid;
    QLabel *lbCard;
    QLabel *lbName;
    QLabel *lbCardNo;
    QLabel *lbCardUse;
    QPushButton *btInsert;
    QPushButton *btDelete;
    QPushButton *btWriteSplits;

    void btInsertClick();
    void btDeleteClick();
    void btWriteSplitsClick();

protected:
    void done(int result) override;
};

class TMezZavGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TMezZavGrid(TSplitRows &rows, QWidget *parent = nullptr);
    void SyncRowCount();

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int) override { return true; }
    QString GridClassName() const override { return QStringLiteral("TMezZavGrid"); }

private:
    TSplitRows &FRows;
};

class TfEditMezZav : public TKBXForm
{
    Q_OBJECT
public:
    explicit TfEditMezZav(QWidget *parent = nullptr);
    bool Open(int32_t runId);

    TSplitRows Rows;
    TMezZavGrid *Grid;
    QLabel *lbName;
    QPushButton *btAdd;
    QPushButton *btDelete;

    void btAddClick();
    void btDeleteClick();
};

// The modal editors of the run; nothing when the run (or its course) is missing.
void ShowCardPunches(int32_t runId, QWidget *parent = nullptr);
void ShowCompetitorSplits(int32_t runId, QWidget *parent = nullptr);
