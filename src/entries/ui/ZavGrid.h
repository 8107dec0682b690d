#pragma once
// The competitor grids of the competitors window: TZavGrid holds what the singles grid and the
// relay legs grid share, and is never placed on a window itself. Their cells are read and
// written by the rules of entries/CompetitorRows.h; the grids only hand cells over and open the
// list popup. Rows are virtual, so 25,000 competitors cost no more than the screen shown.

#include "common/ui/EditGrid.h"
#include "entries/CompetitorRows.h"
#include "entries/TeamRows.h"
#include "data/Teams.h"

class TZavGrid : public TMyEditGrid, protected TCompetitorGridUi
{
    Q_OBJECT
public:
    // `window` may be nullptr (no filter, key order); it is not owned.
    TZavGrid(bool teamRows, TCompetitorsWindowUi *window, QWidget *parent);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    bool IsCellValid(int col) override;
    // Lists the rows anew and keeps the current row's run current when it is still listed.
    void FillGrid() override;
    // Ctrl+S saves the event as File Save does.
    void GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift) override;
    // The name column tells the order of the name's words.
    QString ColHint(int col) override;
    // Neither grid of relay legs adds or deletes rows; the singles grid overrides both.
    void AddRowData() override { }
    void DeleteRowData() override { }

    // The club of the current row's competitor with its fee summary.
    virtual void RowChanged();
    // The columns of a column mode (ColumnsEntries ... ColumnsLegs).
    void SetupColumns(int mode);
    // The current row's run in RunBuf and its person in PersonBuf; false without a run.
    bool ReadCurrentRow();
    QList<int64_t> ListRowKeys() const { return Rows.ListRowKeys(); }

    TCompetitorRows Rows;

protected:
    int ShowListPopup(const QStringList &items, int current) override;
    void Beep() override;

private:
    // The column of the button cell whose click opened the popup.
    int FPopupCol = 0;
};

// The singles grid: the runs of the current stage that belong to no team.
class TJednGrid : public TZavGrid
{
    Q_OBJECT
public:
    explicit TJednGrid(TCompetitorsWindowUi *window, QWidget *parent = nullptr);

    // Rows are added and deleted only while the window lists every competitor, whether by
    // its buttons or by Ctrl+Insert and Ctrl+Delete.
    void InsertRow() override;
    void DeleteRow() override;
    void AddRowData() override;
    void DeleteRowData() override;
};

// The relay legs grid: the runs of the current stage that belong to a team, one row per leg.
class TUsekyGrid : public TZavGrid
{
    Q_OBJECT
public:
    explicit TUsekyGrid(TCompetitorsWindowUi *window, QWidget *parent = nullptr);
};

// The relay teams grid above the legs grid: one row per team of the current stage.
class TTeamGrid : public TMyEditGrid, protected TCompetitorGridUi, private TTeamLineSink
{
    Q_OBJECT
public:
    // `legs` is the legs grid below, which shows the teams' members; neither is owned. An
    // event without a team of the stage gets one at once.
    TTeamGrid(TCompetitorsWindowUi *window, TUsekyGrid *legs, QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    bool IsCellValid(int col) override;
    void FillGrid() override;
    void GridKeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift) override;
    void AddRowData() override;
    void DeleteRowData() override;
    // Teams are never deleted here: a team's number, fees and members stay in use, so the user
    // is told to reuse it or leave it empty.
    void DeleteRow() override;

    // Brings the team's legs into view and shows its club's fee summary.
    virtual void RowChanged();
    QList<int64_t> ListRowKeys() const { return Rows.ListRowKeys(); }

    TTeamRows Rows;

protected:
    int ShowListPopup(const QStringList &items, int current) override;
    void Beep() override;

private:
    void AddTeamLine(const QString &line) override;

    TUsekyGrid *FLegs;
    // Cells are not read while a team is being made.
    bool FCanRead = true;
    bool FCreated = false;
    int FPopupCol = 0;
};

// The warning of a team deletion.
void RefuseTeamDeletion();
