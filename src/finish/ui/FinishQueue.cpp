/*
 * Runs the finish and start queue windows: an editable grid over the entries of a queue, with a
 * timer that feeds it cards and a panel where other windows are docked. Timer1 drives the card log
 * tailer, which writes straight into grid->Rows; the grid is then resized and redrawn from those
 * rows. What the user types goes into the same rows through the grid's cell methods, so both paths
 * take care not to overwrite an edit in progress. Other units join in through the hooks of
 * FinishQueueDocks, which are read while a window is being created and so have to be filled before
 * that.
 */
#include "finish/ui/FinishQueue.h"

#include "common/CommandGuard.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/ResultStatus.h"
#include "finish/CardLogTailer.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"
#include "finish/ui/FinishQueueTools.h"
#include "finish/ui/FinishTickets.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Plain pointers to the open queue windows of both modes; FormCreate adds a window and the
// destructor has to take it out again.
QList<TFFinishQueue *> queueWindows;
// The windows delete themselves on closing. QPointer then turns null by itself, and the next Show
// call creates a new window instead of using a dead one.
QPointer<TFFinishQueue> finishQueueWindow;
QPointer<TFFinishQueue> startQueueWindow;
// Ids shared by a queue window and the times-reading window docked in it.
int queueIdCounter = 0;

// Hooks through which other units supply the windows to dock. Any of them may be unset, so each is
// tested before it is called.
TFinishQueueDocks docks;

} // namespace

TFinishQueueDocks &FinishQueueDocks()
{
    return docks;
}

// ---- TCilFrontaGrid

TCilFrontaGrid::TCilFrontaGrid(int mode, QWidget *parent) : TMyEditGrid(parent), Rows(mode, 1)
{
    setObjectName(QStringLiteral("CilFrontaGrid"));
    SetColCount(12);
    SetDefaultColWidth(60);
    SetDefaultRowHeight(18);
    RowOptions = roInsertRows | roDeleteRows;
    // One width for each of the 12 columns; the last is 0, so column 11 takes no room on the
    // screen. Of the columns from 1 on, just 1 and 2 can be edited.
    const int widths[] = {30, 60, 40, 35, 100, 30, 40, 70, 50, 50, 24, 0};
    for (int col = 0; col < 12; ++col)
        SetColWidth(col, widths[col]);
    for (int col = 1; col < 12; ++col)
        SetColEditable(col, col <= 2);
    // Column 1 takes a time with "," only when tenths are shown; Reload tells.
    SetColKind(1, ekDecimal);
    SetColMaxLength(1, 8);
    SetColKind(2, ekInteger);
    SetColMaxLength(2, 6);

    // Rows calls back when it wants a cell selected. The row may have been added a moment ago, so
    // the grid is resized first; otherwise the selection could point past its last row. The
    // arguments come as row, col while SelectCellAt takes col, row.
    Rows.OnSelect = [this](int row, int col) {
        SyncRowCount();
        SelectCellAt(col, row);
    };
    Rows.OnRepaintRow = [this](int row) { RepaintRow(row); };
    Rows.OnPrintTicket = [](int32_t runId) { PrintTicketViaWindow(runId); };
    connect(this, &TMyEditGrid::Click, this, [this] { ShowRowCompetitor(Row()); });
    FillGrid();
}

TCilFrontaGrid *TCilFrontaGrid::CreateForQueue(QWidget *owner, int mode)
{
    return new TCilFrontaGrid(mode, owner);
}

void TCilFrontaGrid::AppendQueueItem(int32_t runId, TMinSec time)
{
    Rows.AppendQueueItem(runId, time);
    SyncRowCount();
}

void TCilFrontaGrid::ShowRowCompetitor(int row)
{
    Rows.ShowRowCompetitor(row);
}

// Brings the grid to the number of entries plus the fixed rows. An empty queue still shows one
// blank row, so 0 and 1 entries give the same size and 5 entries give 5 + FixedRows. Needed after
// whatever may add or remove entries.
void TCilFrontaGrid::SyncRowCount()
{
    const int count = qMax(1, Rows.RowCount()) + FixedRows;
    if (RowCount() != count) SetRowCount(count);
}

void TCilFrontaGrid::GetCellText(int col, int row, QString &text)
{
    text = Rows.CellText(col, row);
}

void TCilFrontaGrid::SetCellText(int col, int row, const QString &text)
{
    Rows.SetCellText(col, row, text);
    SyncRowCount();
    RepaintRow(row);
}

// Entries are numbered from 1 in grid rows, so RowCount() is the row of the last entry. The grid
// has to grow before that row is selected.
void TCilFrontaGrid::AddRowData()
{
    Rows.AddRowData();
    SyncRowCount();
    SelectCellAt(1, Rows.RowCount());
    viewport()->update();
    UpdateInplaceEditor();
}

// With 5 entries, deleting row 3 leaves 4 and row 3 is still filled, so Click is sent by hand;
// after deleting row 5 the test 5 <= 4 fails and nothing is sent here.
void TCilFrontaGrid::DeleteRowData()
{
    const int row = Row();
    Rows.DeleteRowData(row);
    // The selected row now holds the next entry: the panel and the status buttons go to its
    // runner. (A deleted last row moves the selection, which tells them by itself.)
    if (row <= Rows.RowCount()) Q_EMIT Click();
}

// Only the time column is checked, and only while it is the current one; every other cell passes.
// The text checked is the one Rows holds for the current row.
bool TCilFrontaGrid::IsCellValid(int col)
{
    if (col != 1 || Col() != 1) return true;
    return Rows.IsCellValid(1, Rows.CellText(1, Row()));
}

// Reads the queue again from its source. A pending edit is committed first, while the rows it
// belongs to are still there, and the kind of column 1 is set after Reload because the stage
// options decide it.
void TCilFrontaGrid::FillGrid()
{
    CommitEdit();
    Rows.Reload();
    SetColKind(1, AnyClassStageOptionSet() ? ekDigitList : ekDecimal);
    SyncRowCount();
    viewport()->update();
}

// ---- TFFinishQueue

TFFinishQueue *TFFinishQueue::CreateQueue(int mode, QWidget *parent)
{
    return new TFFinishQueue(mode, parent);
}

// Builds the controls and connects them, and leaves everything that depends on the event or the
// mode to FormCreate. That call comes last, since it uses the grid, the timer and the tailer's
// callbacks.
TFFinishQueue::TFFinishQueue(int mode, QWidget *parent)
    : TKBXForm(parent), FMode(mode), tailer(std::make_unique<TCardLogTailer>(1))
{
    setObjectName(QStringLiteral("FFinishQueue"));
    setWindowTitle(LangText("Cílová fronta", "Finish queue"));
    // The queue is the finish's working window: a window of the dialog kind, which the window
    // manager keeps above the window that opened it, so a menu of the main window or a list
    // opened from it does not bury the queue. It keeps the buttons of an ordinary window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContext = 522;
    RememberPosition = true;
    resize(760, 560);

    auto *layout = new QVBoxLayout(this);
    UpperPanel = new QWidget(this);
    UpperPanel->setObjectName(QStringLiteral("UpperPanel"));
    auto *upper = new QHBoxLayout(UpperPanel);
    upper->setContentsMargins(0, 0, 0, 0);
    // The right column, empty for now. Dock finds it as the last item of this layout, so nothing
    // may be added after it; left windows are inserted at index 0 for that reason.
    upper->addLayout(new QVBoxLayout);
    UpperPanel->hide();
    layout->addWidget(UpperPanel, 1);

    auto *lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("LowerPanel"));
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(8, 0, 8, 8);
    auto *buttons = new QHBoxLayout;
    auto *options = new QHBoxLayout;
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    const auto check = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btAdd = button("btAdd", LangText("&Přidat", "&Add"));
    btFind = button("btFind", LangText("Hledat", "Find"));
    btFindNext = button("btFindNext", LangText("Hledat další", "Find next"));
    btFindNext->setEnabled(false);
    sbReadSIData = new QToolButton(this);
    sbReadSIData->setObjectName(QStringLiteral("sbReadSIData"));
    sbReadSIData->setText(LangText("Číst data", "Read data"));
    sbReadSIData->setCheckable(true);
    btTools = button("btTools", LangText("Pomůcky", "Tools"));
    btRecalc = button("btRecalc", LangText("Změnit záv.", "Change comp."));
    sbPlayNumber = new QToolButton(this);
    sbPlayNumber->setObjectName(QStringLiteral("sbPlayNumber"));
    sbPlayNumber->setText(QStringLiteral("123 (<"));
    sbPlayNumber->setCheckable(true);
    shReturnCard = new QFrame(this);
    shReturnCard->setObjectName(QStringLiteral("shReturnCard"));
    shReturnCard->setFixedSize(24, 24);
    shReturnCard->setFrameShape(QFrame::Box);
    // Without this the frame would not paint its palette's Window colour, which is how
    // showRentedCard shows its state.
    shReturnCard->setAutoFillBackground(true);
    lbId = new QLabel(this);
    lbId->setObjectName(QStringLiteral("lbId"));
    lbRacom = new QLabel(QStringLiteral("RACOM"), this);
    lbRacom->setObjectName(QStringLiteral("lbRacom"));
    lbRacom->hide();
    for (QWidget *w : std::initializer_list<QWidget *> {btAdd, btFind, btFindNext, sbReadSIData,
             btTools, btRecalc, sbPlayNumber, shReturnCard, lbRacom, lbId})
        buttons->addWidget(w);
    buttons->addStretch(1);
    chbStNo = check("chbStNo", LangText("St.Č.", "St.N."));
    chbAskForMultipleCards
        = check("chbAskForMultipleCards", LangText("Vybrat opak. průkaz", "Select reused card"));
    chbPrint = check("chbPrint", LangText("Tisk lístečků", "Print tickets"));
    for (QWidget *w : std::initializer_list<QWidget *> {chbStNo, chbAskForMultipleCards, chbPrint})
        options->addWidget(w);
    options->addStretch(1);
    lowerLayout->addLayout(buttons);
    lowerLayout->addLayout(options);
    grid = TCilFrontaGrid::CreateForQueue(this, FMode);
    lowerLayout->addWidget(grid, 1);
    layout->addWidget(lower, 2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this,
        GuardedSlot(QStringLiteral("Timer1"), this, &TFFinishQueue::Timer1Timer));
    connect(btAdd, &QPushButton::clicked, this, &TFFinishQueue::btAddClick);
    connect(btFind, &QPushButton::clicked, this, &TFFinishQueue::btFindClick);
    connect(btFindNext, &QPushButton::clicked, this, &TFFinishQueue::btFindNextClick);
    connect(sbReadSIData, &QToolButton::clicked, this, &TFFinishQueue::sbReadSIDataClick);
    // The boxes and checkable buttons report clicked, which setChecked does not emit. FormCreate
    // can thus set them from the settings without running the handlers, but must apply the values
    // itself.
    connect(chbStNo, &QCheckBox::clicked, this, &TFFinishQueue::chbStNoClick);
    connect(btTools, &QPushButton::clicked, this, &TFFinishQueue::btToolsClick);
    connect(btRecalc, &QPushButton::clicked, this, &TFFinishQueue::btRecalcClick);
    connect(chbAskForMultipleCards, &QCheckBox::clicked, this,
        &TFFinishQueue::chbAskForMultipleCardsClick);
    connect(chbPrint, &QCheckBox::clicked, this, &TFFinishQueue::chbPrintClick);
    connect(sbPlayNumber, &QToolButton::clicked, this, &TFFinishQueue::sbPlayNumberClick);
    // The callback holds a bare pointer to the window; this works because the window owns the
    // tailer.
    tailer->OnRentedCard = [this](bool rented) { showRentedCard(rented); };
    tailer->OnPrintTicket = [](int32_t runId) { PrintTicketViaWindow(runId); };

    FormCreate();
}

// Sets the window up for its mode and for the event. A times-reading window is claimed and docked
// first, which puts it at the top of the right column; the reading state comes near the end, once
// the options and the timer interval are in place.
void TFFinishQueue::FormCreate()
{
    const bool sportIdent = EventSettingsBuf.ElectronicPunching == 1;
    sbReadSIData->setEnabled(sportIdent);
    // Opened at the finish of a SPORTident event, the window reads at once.
    sbReadSIData->setChecked(sportIdent && FMode == 0);
    if (docks.ClaimTimesWindow) {
        // The next id is offered but counted only when a window is returned. With the counter at
        // 4, a claimed window makes this queue 5; without one the counter stays at 4 and the queue
        // keeps id 0.
        if (QWidget *times = docks.ClaimTimesWindow(queueIdCounter + 1)) {
            ++queueIdCounter;
            SetQueueId(queueIdCounter);
            Dock(times, false);
        }
    }
    // Id 0 means that no times window is paired; the call is there to write "ID:0" on the label.
    if (FQueueId == 0) SetQueueId(0);
    queueWindows.append(this);
    if (FMode == 1) {
        sbReadSIData->setChecked(false);
        sbReadSIData->hide();
        chbPrint->hide();
        chbAskForMultipleCards->hide();
        shReturnCard->hide();
    } else {
        lbRacom->setVisible(CardLogSettings.RacomEPL);
    }
    chbPrint->setChecked(EventSettingsBuf.PrintTickets != 0);
    // The event option of asking which competitor a shared card belongs to.
    chbAskForMultipleCards->setChecked(EventSettingsBuf.F3657[2] != 0);
    // The rows and the tailer each keep their own copy of the option, so both get it here and
    // again in chbPrintClick.
    grid->Rows.PrintTickets = chbPrint->isChecked();
    tailer->PrintTickets = chbPrint->isChecked();
    btTools->setEnabled(grid->Rows.RowCount() > 0);
    showRentedCard(false);
    if (FMode == 0) {
        CheckReaderQueue(true, 1);
        CheckReaderQueue(true, 2);
    }
    ApplyTimerInterval();
    showReadingState();
    sbPlayNumber->setChecked(TrknConfig.PlaySoundNumber);
    grid->setFocus();
    TKBXForm::FormCreate();
}

// The grid is a child widget and is destroyed after this body, so its rows can still be compared
// here. The registration is cleared only if it still points to this window's rows, and a times
// window is released only if one was claimed.
TFFinishQueue::~TFFinishQueue()
{
    queueWindows.removeAll(this);
    if (FMode == 0 && FinishQueueRows() == &grid->Rows) SetFinishQueueRows(nullptr);
    if (FQueueId != 0 && docks.ReleaseTimesWindow) docks.ReleaseTimesWindow(FQueueId);
}

void TFFinishQueue::SetQueueId(int id)
{
    FQueueId = id;
    lbId->setText(QStringLiteral("ID:") + QString::number(id));
}

// The interval is in milliseconds and has a floor: a setting of 100 gives 300, a setting of 1000
// stays 1000.
void TFFinishQueue::ApplyTimerInterval()
{
    Timer1->setInterval(qMax(300, FinishQueueSettings.Interval));
}

void TFFinishQueue::CheckReaderQueue(bool ask, int reader)
{
    tailer->CheckReaderQueue(ask, reader);
}

// One reading step. The timer is stopped for its duration because processing a card can open a
// dialog, whose event loop would otherwise deliver the next timeout in the middle of this one. The
// interval therefore counts from the end of a step.
void TFFinishQueue::Timer1Timer()
{
    Timer1->stop();
    // The rows change under the grid while a card is processed: it is drawn afterwards.
    grid->setUpdatesEnabled(false);
    const TCardLogTailer::TTickResult result = tailer->Tick(grid->Rows);
    grid->SyncRowCount();
    grid->setUpdatesEnabled(true);
    // The editor over the current cell still shows the row as it was before the card; what the
    // user is typing there stays.
    if (result == TCardLogTailer::tkProcessed && !grid->PendingEdit().Modified)
        grid->UpdateInplaceEditor();
    grid->viewport()->update();
    btTools->setEnabled(grid->Rows.RowCount() > 0);
    // The button is asked again instead of restarting blindly, since reading may have been
    // switched off during the step.
    if (sbReadSIData->isChecked()) Timer1->start();
    WriteLog(QStringLiteral("TfEditCile.Timer1Timer 7"), 3);
}

// Makes the button's colour and the timer follow its checked state. A timer already running is
// left alone, as start() would begin its interval anew.
void TFFinishQueue::showReadingState()
{
    const bool reading = sbReadSIData->isChecked();
    sbReadSIData->setStyleSheet(
        reading ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    if (reading && !Timer1->isActive())
        Timer1->start();
    else if (!reading)
        Timer1->stop();
}

void TFFinishQueue::showRentedCard(bool rented)
{
    QPalette palette = shReturnCard->palette();
    palette.setColor(QPalette::Window, rented ? Qt::red : Qt::white);
    shReturnCard->setPalette(palette);
    // Keeps the state as a property too, so that it can be read without judging the colour.
    shReturnCard->setProperty("rented", rented);
}

// The edit is committed before the new row is added, so that the typed text goes to the row it was
// typed in.
void TFFinishQueue::btAddClick()
{
    grid->CommitEdit();
    grid->AddRowData();
    btTools->setEnabled(true);
    grid->setFocus();
}

void TFFinishQueue::btFindClick()
{
    QString text;
    if (!MyInputQuery(LangText("Hledej text", "Find text"), LangText("Text", "Text"), text)
        || text.isEmpty())
        return;
    if (grid->FindText(text, true)) grid->SelectCellAt(2, grid->LastFindRow());
    // Enabled even when nothing was found: from here on there is a last text for Find next to
    // repeat.
    btFindNext->setEnabled(true);
}

void TFFinishQueue::btFindNextClick()
{
    if (grid->FindText(grid->LastFindText(), false)) grid->SelectCellAt(2, grid->LastFindRow());
}

void TFFinishQueue::sbReadSIDataClick()
{
    showReadingState();
}

void TFFinishQueue::chbStNoClick()
{
    grid->Rows.StartNoInput = chbStNo->isChecked();
    // The cells take their text from Rows when painted, so a repaint is enough to show the other
    // input mode.
    grid->viewport()->update();
}

// Reading pauses while the tools are open, so no timer step changes the rows under them, and
// resumes only if it was running before. The grid is reloaded only when the tools return true.
void TFFinishQueue::btToolsClick()
{
    const bool reading = Timer1->isActive();
    Timer1->stop();
    grid->CommitEdit();
    if (ShowFinishQueueTools(FMode, FLane, grid->Row(), grid->Rows.RowCount(), this))
        grid->FillGrid();
    if (reading) Timer1->start();
}

void TFFinishQueue::btRecalcClick()
{
    const int row = grid->Row();
    if (!grid->Rows.ConfirmAndChangeRowCompetitor(row, FLane)) return;
    grid->RepaintRow(row);
    grid->ShowRowCompetitor(row);
}

void TFFinishQueue::chbAskForMultipleCardsClick()
{
    // Changes the event settings in memory; nothing is saved at this point.
    EventSettingsBuf.F3657[2] = chbAskForMultipleCards->isChecked() ? 1 : 0;
}

void TFFinishQueue::chbPrintClick()
{
    EventSettingsBuf.PrintTickets = chbPrint->isChecked() ? 1 : 0;
    grid->Rows.PrintTickets = chbPrint->isChecked();
    tailer->PrintTickets = chbPrint->isChecked();
}

void TFFinishQueue::sbPlayNumberClick()
{
    TrknConfig.PlaySoundNumber = sbPlayNumber->isChecked();
}

// Takes a window into the upper panel, to the left of everything or at the bottom of the right
// column, so the order of the calls is the order on the screen. Null and already docked windows
// are ignored. From then on the window is a child of the panel and would be destroyed with it,
// unless undockAll takes it out first.
void TFFinishQueue::Dock(QWidget *window, bool left)
{
    if (window == nullptr || docked.contains(window)) return;
    auto *upper = static_cast<QHBoxLayout *>(UpperPanel->layout());
    window->setParent(UpperPanel, Qt::Widget);
    if (left) {
        upper->insertWidget(0, window);
    } else {
        // The right column: the e-card view, the tickets below it.
        static_cast<QVBoxLayout *>(upper->itemAt(upper->count() - 1)->layout())->addWidget(window);
    }
    docked.append(window);
    // Changing the parent hides a widget, so it has to be shown again; the panel itself stays
    // hidden until something is docked.
    window->show();
    UpperPanel->show();
}

// Makes the docked windows top-level again and closes each one, so that its own close handling
// runs instead of a silent destruction with the panel. It works on a copy because closing may run
// other code, and skips the windows that have been deleted meanwhile.
void TFFinishQueue::undockAll()
{
    const QList<QPointer<QWidget>> windows = docked;
    docked.clear();
    for (const QPointer<QWidget> &window : windows) {
        if (!window) continue;
        window->hide();
        window->setParent(nullptr, Qt::Window);
        window->setGeometry(0, 0, 100, 100);
        window->close();
    }
}

// The timer stops first so that no card arrives during closing, and the edit is committed while
// the grid still exists. The docked windows leave before the base class finishes the closing,
// after which the queue is deleted.
void TFFinishQueue::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    grid->CommitEdit();
    SaveProgramOptions();
    undockAll();
    TKBXForm::closeEvent(event);
}

TFFinishQueue *ShowFinishQueueWindow(QWidget *parent)
{
    if (finishQueueWindow) {
        // The Finish button brings an open queue to the front, over the main window and the
        // simulator, with the keys.
        if (finishQueueWindow->isMinimized()) finishQueueWindow->showNormal();
        finishQueueWindow->show();
        finishQueueWindow->raise();
        finishQueueWindow->activateWindow();
        return finishQueueWindow;
    }
    finishQueueWindow = TFFinishQueue::CreateQueue(0, parent);
    // Makes this grid's rows the ones that FinishQueueRows gives to the rest of the finish; the
    // destructor withdraws them.
    SetFinishQueueRows(&finishQueueWindow->Grid()->Rows);
    if (docks.CompetitorWindow) {
        bool created = false;
        QWidget *competitor = docks.CompetitorWindow(finishQueueWindow, created);
        // A competitor window that was already open stays where it is; only one created by this
        // call is docked.
        if (created) finishQueueWindow->Dock(competitor, true);
    }
    if (docks.ECardView) finishQueueWindow->Dock(docks.ECardView(finishQueueWindow), false);
    finishQueueWindow->Dock(ShowFinishTickets(finishQueueWindow), false);
    finishQueueWindow->show();
    return finishQueueWindow;
}

// Differs from the finish queue in that its rows are not registered with SetFinishQueueRows, and
// no e-card view or tickets are docked.
TFFinishQueue *ShowStartQueue(QWidget *parent)
{
    if (startQueueWindow) {
        startQueueWindow->show();
        startQueueWindow->raise();
        return startQueueWindow;
    }
    startQueueWindow = TFFinishQueue::CreateQueue(1, parent);
    startQueueWindow->setWindowTitle(LangText("Startovní fronta", "Start queue"));
    if (docks.CompetitorWindow) {
        bool created = false;
        QWidget *competitor = docks.CompetitorWindow(startQueueWindow, created);
        if (created) startQueueWindow->Dock(competitor, true);
    }
    startQueueWindow->show();
    return startQueueWindow;
}

// Ids from 1 up belong to one pair each, but the queues without a times window all have id 0, so
// asking for 0 gives the first of them opened.
TFFinishQueue *FindFinishQueueWindow(int id)
{
    for (TFFinishQueue *window : std::as_const(queueWindows))
        if (window->QueueId() == id) return window;
    return nullptr;
}

// Null while the finish queue is closed; the start queue's grid is not offered here.
TCilFrontaGrid *FinishQueueGrid()
{
    return finishQueueWindow ? finishQueueWindow->Grid() : nullptr;
}

// Adds an entry that has a time but no run yet, hence run id 0. The cell editor is refreshed only
// when nothing is being typed in it, as after a timer step.
void AddFinishTimeToQueue(TFFinishQueue *window, TMinSec time)
{
    if (window == nullptr) return;
    window->Grid()->AppendQueueItem(0, time);
    if (!window->Grid()->PendingEdit().Modified) window->Grid()->UpdateInplaceEditor();
    window->btTools->setEnabled(true);
}

// ---- Pairing with the times-reading windows

int NewQueueId()
{
    // Uses the same counter as FormCreate, so the two cannot hand out the same id. The first one
    // is 1, which leaves 0 free to mean no pairing.
    return ++queueIdCounter;
}
