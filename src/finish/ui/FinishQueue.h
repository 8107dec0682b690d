#pragma once
// The finish-queue window and its grid: the finish queue (or, in start-queue mode, the start
// queue) of the current stage, with typed times and competitor numbers, and, while "Číst data"
// is down, a timer that takes the next card-log line of the lane's readers (TCardLogTailer)
// and puts its card into the queue. The rows themselves are TCilFrontaRows; the grid only shows
// and edits them.
//
// The upper panel holds the windows docked into it: the competitor window, the e-card view, the
// finish-tickets window and a times-reading window. Those that live in other units are reached
// through FinishQueueDocks(), which their units fill in.

#include "common/ui/EditGrid.h"
#include "common/ui/KBXForms.h"
#include "finish/CilFrontaRows.h"

#include <QtCore/QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TCardLogTailer;

class TCilFrontaGrid : public TMyEditGrid
{
    Q_OBJECT
public:
    // `mode` 0 the finish queue, 1 the start queue.
    TCilFrontaGrid(int mode, QWidget *parent = nullptr);
    static TCilFrontaGrid *CreateForQueue(QWidget *owner, int mode);

    TCilFrontaRows Rows;

    void AppendQueueItem(int32_t runId, TMinSec time);
    void ShowRowCompetitor(int row);
    // The row count of the grid after the rows changed.
    void SyncRowCount();

    void GetCellText(int col, int row, QString &text) override;
    void SetCellText(int col, int row, const QString &text) override;
    void AddRowData() override;
    void DeleteRowData() override;
    bool IsCellValid(int col) override;
    void FillGrid() override;
    QString GridClassName() const override { return QStringLiteral("TCilFrontaGrid"); }
};

class TFFinishQueue : public TKBXForm
{
    Q_OBJECT
public:
    // `mode` 0 the finish queue, 1 the start queue.
    static TFFinishQueue *CreateQueue(int mode, QWidget *parent = nullptr);
    ~TFFinishQueue() override;

    int Mode() const { return FMode; }
    int QueueId() const { return FQueueId; }
    int Lane() const { return FLane; }
    void SetQueueId(int id);
    void ApplyTimerInterval();
    void CheckReaderQueue(bool ask, int reader);
    // One tick of the timer, as the timer runs it.
    void Timer1Timer();

    TCilFrontaGrid *Grid() const { return grid; }
    TCardLogTailer &Tailer() const { return *tailer; }
    QTimer *Timer1 = nullptr;
    QWidget *UpperPanel = nullptr;

    QPushButton *btAdd;
    QPushButton *btFind;
    QPushButton *btFindNext;
    QToolButton *sbReadSIData;
    QCheckBox *chbStNo;
    QPushButton *btTools;
    QPushButton *btRecalc;
    QCheckBox *chbAskForMultipleCards;
    QCheckBox *chbPrint;
    QToolButton *sbPlayNumber;
    QLabel *lbId;
    QLabel *lbRacom;
    // The return-card mark: red when the last card read was rented.
    QFrame *shReturnCard;

    // Takes a window into the upper panel (on the left, or below the ones there).
    void Dock(QWidget *window, bool left);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TFFinishQueue(int mode, QWidget *parent);
    void FormCreate();
    void btAddClick();
    void btFindClick();
    void btFindNextClick();
    void sbReadSIDataClick();
    void chbStNoClick();
    void btToolsClick();
    void btRecalcClick();
    void chbAskForMultipleCardsClick();
    void chbPrintClick();
    void sbPlayNumberClick();
    void showReadingState();
    void showRentedCard(bool rented);
    void undockAll();

    int FMode = 0;
    int FQueueId = 0;
    int FLane = 1;
    TCilFrontaGrid *grid = nullptr;
    std::unique_ptr<TCardLogTailer> tailer;
    QList<QPointer<QWidget>> docked;
};

// The windows of other units that the queue windows dock. Each shows its window (creating it
// when needed) and answers it; `created` tells whether it was new. Empty: not docked.
struct TFinishQueueDocks
{
    std::function<QWidget *(QWidget *parent, bool &created)> CompetitorWindow;
    std::function<QWidget *(QWidget *parent)> ECardView;
    // A times-reading window that has no queue yet takes the id and is answered; nullptr when
    // there is none.
    std::function<QWidget *(int id)> ClaimTimesWindow;
    // The times-reading window of that id loses its queue.
    std::function<void(int id)> ReleaseTimesWindow;
};
TFinishQueueDocks &FinishQueueDocks();

TFFinishQueue *ShowFinishQueueWindow(QWidget *parent = nullptr);
TFFinishQueue *ShowStartQueue(QWidget *parent = nullptr);
TFFinishQueue *FindFinishQueueWindow(int id);
// The grid of the open finish-queue window, or nullptr.
TCilFrontaGrid *FinishQueueGrid();
// Appends an entry with the time and no competitor to the window's queue.
void AddFinishTimeToQueue(TFFinishQueue *window, TMinSec time);

// ---- Pairing with the times-reading windows
// The next id of the counter that numbers the pairs of a queue window and a times window.
int NewQueueId();
