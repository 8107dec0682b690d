/*
 * Shows one competitor's stages in an editable grid inside a modal dialog. ShowCompetitorStages
 * loads the competitor and sets the shared StagesCompetitorId before it builds the dialog, whose
 * grid sizes itself from Cells in its constructor. Cell reads and edits then pass straight through
 * to Cells.
 */
#include "entries/ui/ZavEtap.h"

#include "common/SubLan.h"
#include "common/ui/MessageBoxes.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

// ---- TZavEtap

TZavEtap::TZavEtap(QWidget *parent) : TMyEditGrid(parent)
{
    RowOptions = 0;
    SetColCount(StageColumnCount);
    SetDefaultColWidth(30);
    SetDefaultRowHeight(18);
    for (int col = 0; col < StageColumnCount; ++col) {
        // Column 0 gets a width only; no kind is set and editing is not enabled for it here.
        if (col > 0) {
            SetColKind(col, StageColumnKind(col));
            SetColEditable(col, true);
        }
        SetColWidth(col, StageColumnWidth(col));
    }
    FillGrid();
}

void TZavEtap::FillGrid()
{
    // The fixed rows come on top of the stage rows.
    SetRowCount(Cells.Count() + FixedRows);
    viewport()->update();
}

void TZavEtap::GetCellText(int col, int row, QString &text)
{
    text = Cells.CellText(col, row);
}

void TZavEtap::SetCellText(int col, int row, const QString &text)
{
    Cells.SetCellText(col, row, text);
    RepaintRow(row);
}

bool TZavEtap::IsCellValid(int col)
{
    Q_UNUSED(col);
    // Accepts every column, so no edit is held back here.
    return true;
}

// ---- TFZavEtap

TFZavEtap::TFZavEtap(QWidget *parent) : TKBXForm(parent)
{
    setObjectName(QStringLiteral("FZavEtap"));
    setWindowTitle(LangText("Etapy závodníka", "Comepetitor`s stages"));
    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setGeometry(20, 8, 400, 20);
    Grid = new TZavEtap(this);
    Grid->setObjectName(QStringLiteral("ZavEtap"));
    Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Height for all stages plus a header row, each with a 1-pixel line; 79 is what resizeEvent
    // takes off for label and buttons. With 5 stages and 18-pixel rows: 79 + 6 * 19 + 24 = 217.
    resize(560, 79 + (Grid->Cells.Count() + 1) * (Grid->DefaultRowHeight() + 1) + 24);
    FormCreate();
    Grid->SetCol(scClass);
    Grid->setFocus();
}

void TFZavEtap::resizeEvent(QResizeEvent *event)
{
    TKBXForm::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Clamped at 0 so that a very small window never gives a negative size.
    Grid->setGeometry(20, 35, std::max(0, w - 40), std::max(0, h - 79));
    const QSize button = Buttons->sizeHint();
    // Right-aligned with a 20-pixel margin and centred vertically in the bottom 40 pixels.
    Buttons->setGeometry(w - 20 - button.width(), h - 40 + (40 - button.height()) / 2,
        button.width(), button.height());
    lbName->setGeometry(20, 8, std::max(0, w - 40), 20);
}

void ShowCompetitorStages(int competitorId, QWidget *owner)
{
    if (!LoadCompetitor(competitorId, false)) return;
    StagesCompetitorId = competitorId;
    TFZavEtap dialog(owner != nullptr ? owner : DialogParent());
    dialog.lbName->setText(PersonBuf.Name);
    dialog.exec();
}
