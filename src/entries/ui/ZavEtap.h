#pragma once
// The competitor's stages dialog: one grid row per stage of the event, in which the
// competitor's run of every stage is seen and edited at once. The cells follow the rules of
// entries/CompetitorStages.h.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "entries/CompetitorStages.h"

class QDialogButtonBox;
class QLabel;

class TZavEtap : public TMyEditGrid
{
    Q_OBJECT
public:
    explicit TZavEtap(QWidget *parent = nullptr);

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override { }
    void DeleteRowData() override { }
    bool IsCellValid(int col) override;
    void FillGrid() override;

    TCompetitorStageCells Cells;
};

class TFZavEtap : public TKBXForm
{
    Q_OBJECT
public:
    explicit TFZavEtap(QWidget *parent = nullptr);

    QLabel *lbName;
    TZavEtap *Grid;
    QDialogButtonBox *Buttons;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The stages of the competitor, modal; nothing when there is no such competitor.
void ShowCompetitorStages(int competitorId, QWidget *owner = nullptr);
