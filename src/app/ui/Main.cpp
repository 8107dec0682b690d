#include "app/ui/Main.h"

#include "app/MainMenus.h"
#include "app/MenuTargets.h"
#include "app/MyApp.h"
#include "app/ui/AboutBox.h"
#include "common/CommandGuard.h"
#include "common/Development.h"
#include "common/MyMessageDlg.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SaveCommand.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "common/ui/Gauge.h"
#include "common/ui/KBXForms.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/SystemDialogs.h"
#include "courses/ControlOperations.h"
#include "courses/CourseImport.h"
#include "courses/ImportStage.h"
#include "courses/PunchPattern.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/EditStoupani.h"
#include "courses/ui/FTrateStv.h"
#include "courses/ui/ImportStage.h"
#include "courses/ui/OptCourses.h"
#include "courses/ui/PunchEditDlg.h"
#include "data/CourseRecord.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/ui/OptApp.h"
#include "data/ui/OptEvent.h"
#include "entries/ClassExport.h"
#include "entries/StartDraw.h"
#include "entries/VariantDraw.h"
#include "entries/ui/ClassesEditor.h"
#include "entries/ui/ClubsEditor.h"
#include "entries/ui/EZavodni.h"
#include "entries/ui/OptEvAdmin.h"
#include "finish/CardLogRereading.h"
#include "finish/ECardRecord.h"
#include "finish/FinishTools.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/FZavodnik.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/FinishTimesComet.h"
#include "finish/ui/FormComPort.h"
#include "finish/ui/ReadRadio.h"
#include "finish/ui/ViewECard.h"
#include "maps/ui/BMPViewForm.h"
#include "maps/ui/PlotrDef.h"
#include "maps/ui/PrnToBmp.h"
#include "maps/ui/ToolMap.h"
#include "net/LiveResults.h"
#include "net/SplitClient.h"
#include "net/ui/FTPEvent.h"
#include "net/ui/OptSpectators.h"
#include "platform/MyIniFile.h"
#include "reports/AdminLists.h"
#include "reports/IntervalReport.h"
#include "reports/PlaceCalc.h"
#include "reports/ui/CalculatePointsF.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtGui/QStatusTipEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {

struct TToolBarKeys
{
    const char *Name;
    const char *Prefix; // of the [ToolBars] keys
    int Left;
    const char *MenuItem;
};

// The about box opened from the Help menu has room below its texts.
constexpr int AboutBoxExtraHeight = 70;

QString homePageAddress()
{
    const QString page = GetHomePage(true);
    return page.contains(QStringLiteral("://")) ? page : QStringLiteral("https://") + page;
}

// The address the language table gives for `key`; the home page when it gives none.
QString languagePage(const QString &key)
{
    const QString page = LangKey(key);
    return page.isEmpty() || page.startsWith(QLatin1Char('_')) ? homePageAddress() : page;
}

// The strip the dock panel keeps while its bar is hidden.
constexpr int DockStripWidth = 5;
constexpr int DefaultDockWidth = 154;

const TToolBarKeys ToolBarKeys[] = {
    {"tbMain", "Main", 0, "ShowMainToolBar1"},
    {"tbView", "View", 126, "ShowViewToolBar1"},
    {"tbCoursePrint", "CP", 224, "ShowCSToolBar1"},
    {"tbEventAdmin", "EA", 311, "ShowEAToolBar1"},
    {"tbAnalysis", "Anal", 420, "ShowAnalToolBar1"},
    {"tbCommentator", "C&S", 539, "ShowCMToolBar1"},
};

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(Product::Title);
    setMinimumSize(400, 300);
    resize(900, 600);

    // The status line.
    Gauge1 = new QProgressBar(statusBar());
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setMaximumWidth(200);
    Gauge1->hide();
    statusBar()->addPermanentWidget(Gauge1);
    lbCoor = new QLabel(QStringLiteral("[0,0]"), statusBar());
    lbCoor->setObjectName(QStringLiteral("lbCoor"));
    statusBar()->addPermanentWidget(lbCoor);
    ProgressBar1 = new QProgressBar(statusBar());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximum(40);
    ProgressBar1->setMaximumWidth(120);
    ProgressBar1->hide();
    statusBar()->addPermanentWidget(ProgressBar1);
    RegisterGauge(Gauge1, statusBar());

    // The work area and, on the right, the dock panel of the course-setting bar. A dock area
    // keeps its width when the window is resized, and a torn-off bar is docked again by dropping
    // it onto the right edge.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    setCentralWidget(Panel1);
    // With the Window menu on, the program's windows open as children inside the work area.
    if (StartupOptions.MDIForms) {
        MdiArea = new QMdiArea(Panel1);
        MdiArea->setObjectName(QStringLiteral("MdiArea"));
        auto *layout = new QVBoxLayout(Panel1);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(MdiArea);
    }
    Panel2 = new QDockWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    Panel2->setAllowedAreas(Qt::RightDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, Panel2);
    connect(Panel2, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            Panel2UnDock();
        else
            Panel2DockDrop();
    });
    Panel2->installEventFilter(this);
    // Empty until the course-setting bar shows in it.
    Panel2->hide();

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    connect(Timer1, &QTimer::timeout, this, GuardedSlot(QStringLiteral("Timer1"), this, &TMainForm::Timer1Timer));
    connect(Timer2, &QTimer::timeout, this, GuardedSlot(QStringLiteral("Timer2"), this, &TMainForm::Timer2Timer));
    connect(Timer3, &QTimer::timeout, this, GuardedSlot(QStringLiteral("Timer3"), this, &TMainForm::Timer3Timer));
    TimerRefreshDB = new QTimer(this);
    TimerRefreshDB->setObjectName(QStringLiteral("TimerRefreshDB"));
    connect(TimerRefreshDB, &QTimer::timeout, this, GuardedSlot(QStringLiteral("TimerRefreshDB"), this, &TMainForm::TimerRefreshDBTimer));
    TimerSplits = new QTimer(this);
    TimerSplits->setObjectName(QStringLiteral("TimerSplits"));
    TimerSplits->setInterval(3000);
    connect(TimerSplits, &QTimer::timeout, this, GuardedSlot(QStringLiteral("TimerSplits"), this, &TMainForm::TimerSplitsTimer));
    SetLiveSplitDisplay(LiveResultsDisplay());
    SetRadioSettingsDialog([](QWidget *parent) { ShowSpectatorOptions(parent); });

    buildMenus();
    buildToolBars();
    buildMapView();
    // The windows' own save commands do what File Save does.
    SetSaveEventCommand([this] { FileSave(); });
    connect(this, &QObject::destroyed, [] { SetSaveEventCommand(nullptr); });
}

void TMainForm::buildMenus()
{
    const QList<TMenuCaption> captions = MainMenuCaptions();
    QSet<QString> parents;
    for (const TMenuCaption &c : captions)
        parents.insert(QLatin1String(c.Parent));
    QHash<QString, QMenu *> menus;
    for (const TMenuCaption &c : captions) {
        const QString name = QLatin1String(c.Name);
        const QString parentName = QLatin1String(c.Parent);
        QAction *action = nullptr;
        if (parents.contains(name)) {
            auto *menu = new QMenu(c.Caption, this);
            menu->setObjectName(name);
            if (parentName.isEmpty())
                menuBar()->addMenu(menu);
            else
                menus.value(parentName)->addMenu(menu);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(c.Caption, this);
            menus.value(parentName)->addAction(action);
        }
        action->setObjectName(name);
        action->setVisible(!c.Hidden);
        items.insert(name, action);
    }
    // Its check mark pauses and resumes the network refresh.
    if (QAction *refresh = items.value(QStringLiteral("RefreshBuffers2"))) {
        refresh->setCheckable(true);
        refresh->setChecked(true);
    }
    // The relay items of the course reports stand apart behind their separator.
    if (QMenu *reports = menus.value(QStringLiteral("Reports1"))) {
        QAction *separator = new QAction(this);
        separator->setSeparator(true);
        separator->setObjectName(QStringLiteral("delimiterRelay"));
        reports->insertAction(items.value(QStringLiteral("Lengthsforallteams1")), separator);
        items.insert(separator->objectName(), separator);
    }

    connect(
        items.value(QStringLiteral("FileNewItem")), &QAction::triggered, this, &TMainForm::FileNew);
    connect(items.value(QStringLiteral("FileOpenItem")), &QAction::triggered, this,
        &TMainForm::FileOpen);
    connect(items.value(QStringLiteral("Openeventemergency1")), &QAction::triggered, this,
        &TMainForm::OpenEmergency);
    connect(items.value(QStringLiteral("FileSaveItem")), &QAction::triggered, this,
        &TMainForm::FileSave);
    connect(items.value(QStringLiteral("FileSaveAsItem")), &QAction::triggered, this,
        &TMainForm::FileSaveAs);
    connect(
        items.value(QStringLiteral("FileExitItem")), &QAction::triggered, this, &QWidget::close);
    buildFileWindowHelpCommands(menus.value(QStringLiteral("FileMenu")));
    buildMenuCommands();
}

void TMainForm::connectItem(const char *name, void (TMainForm::*handler)())
{
    connect(items.value(QLatin1String(name)), &QAction::triggered, this, handler);
}

void TMainForm::buildFileWindowHelpCommands(QMenu *fileMenu)
{
    // The recent events stand apart at the end of the File menu, behind a separator that shows
    // with them.
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    separator->setObjectName(QStringLiteral("LastFileLine"));
    separator->setVisible(false);
    fileMenu->insertAction(items.value(QStringLiteral("LastFile1")), separator);
    items.insert(separator->objectName(), separator);
    for (int n = 1; n <= MaxRecentFiles; ++n)
        connect(RecentFileItem(n), &QAction::triggered, this, [this, n] { LastFileClick(n); });
    // One of them is checked: the zoom of the map view.
    for (const QString &name :
        ZoomMenuItems() + QStringList {QStringLiteral("Entire1"), QStringLiteral("Other1")})
        items.value(name)->setCheckable(true);

    connectItem("LoadeventfromWEB1", &TMainForm::LoadeventfromWEB1Click);
    connectItem("FilePrintSetupItem", &TMainForm::FilePrintSetup);
    connectItem("WindowTileItem", &TMainForm::WindowTile);
    connectItem("WindowCascadeItem", &TMainForm::WindowCascade);
    connectItem("WindowArrangeItem", &TMainForm::WindowArrange);
    connectItem("CloseAll1", &TMainForm::CloseAll1Click);
    connectItem("HelpContentsItem", &TMainForm::HelpContents);
    connectItem("HelpSearchItem", &TMainForm::HelpSearch);
    connectItem("HelpHowToUseItem", &TMainForm::HelpHowToUse);
    connectItem("HelpAboutItem", &TMainForm::HelpAbout);
    connectItem("WWWTrkn1", &TMainForm::WWWTrkn1Click);
    connectItem("UpDatefromWEB1", &TMainForm::UpDatefromWEB1Click);
    connectItem("RacomHomepage1", &TMainForm::RacomHomepage1Click);
    connectItem("SPORTidentHomePage1", &TMainForm::SPORTidentHomePage1Click);
    connectItem("OHistoryHomePage1", &TMainForm::OHistoryHomePage1Click);
    connect(items.value(QStringLiteral("Pokus2")), &QAction::triggered, this,
        GuardedSlot(QStringLiteral("Pokus2"), this, &TMainForm::Pokus2Click));
}

QAction *TMainForm::addToolButton(QToolBar *bar, const char *name, const char *menuItem)
{
    QAction *item = items.value(QLatin1String(menuItem));
    auto *button = new QAction(item ? item->text() : QString(), bar);
    button->setObjectName(QLatin1String(name));
    bar->addAction(button);
    toolButtons.insert(button->objectName(), button);
    // A button does what its menu item does, and only when that can be done.
    if (item) {
        connect(button, &QAction::triggered, item, &QAction::trigger);
        connect(item, &QAction::changed, button,
            [button, item] { button->setEnabled(item->isEnabled()); });
    } else {
        button->setEnabled(false);
    }
    return button;
}

void TMainForm::buildToolBars()
{
    auto makeBar = [this](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QLatin1String(name));
        // The bars live in the band along the top, in lines, as the settings file keeps them.
        bar->setAllowedAreas(Qt::TopToolBarArea);
        bar->setFloatable(false);
        addToolBar(Qt::TopToolBarArea, bar);
        toolBars.insert(bar->objectName(), bar);
        connect(bar, &QToolBar::visibilityChanged, this, [this, bar](bool visible) {
            if (visible) shownToolBars.insert(bar->objectName());
        });
        return bar;
    };
    QToolBar *bar = makeBar("tbMain");
    addToolButton(bar, "ToolButton1", "FileNewItem");
    addToolButton(bar, "ToolButton2", "FileOpenItem");
    addToolButton(bar, "ToolButton3", "FileSaveItem");
    bar->addSeparator();
    addToolButton(bar, "ToolButton5", "FileExitItem");
    bar = makeBar("tbView");
    addToolButton(bar, "tbUndoView", "UndoView1");
    addToolButton(bar, "tbDimmed", "Dimmedmap1")->setCheckable(true);
    bar->addSeparator();
    addToolButton(bar, "tbLockControls", "Lockcontrols1")->setCheckable(true);
    bar = makeBar("tbCoursePrint");
    addToolButton(bar, "tbDescriptions", "Descriptions");
    addToolButton(bar, "tbMaps", "Maps");
    addToolButton(bar, "tbCards", "Cards");
    bar = makeBar("tbEventAdmin");
    addToolButton(bar, "tbCompetitors", "Competitors1");
    addToolButton(bar, "tbStartList", "StartForclass1");
    addToolButton(bar, "tbFinish", "Finishqueue1");
    addToolButton(bar, "tbResults", "ResultForclass2");
    bar = makeBar("tbAnalysis");
    addToolButton(bar, "tbAnimation", "Animation1");
    addToolButton(bar, "tbTable", "Table1");
    addToolButton(bar, "tbChart", "Chart1");
    bar->addSeparator();
    addToolButton(bar, "tbImportAnim", "ImportResults1");
    bar = makeBar("tbCommentator");
    addToolButton(bar, "tbCommentatorButton", "Speaker");
    bar->addSeparator();
    addToolButton(bar, "tbSpectResults", "Liveresults1");
    addToolButton(bar, "tbReadRadio", "ReadSIRadio1");
    makeBar("tbTestComBar")->hide();
    buildTestComBar();

    for (const TToolBarKeys &keys : ToolBarKeys) {
        QToolBar *toolBar = toolBars.value(QLatin1String(keys.Name));
        QAction *toggle = items.value(QLatin1String(keys.MenuItem));
        if (!toolBar || !toggle) continue;
        toggle->setCheckable(true);
        toggle->setChecked(true);
        connect(toggle, &QAction::triggered, this, [toolBar](bool on) { toolBar->setVisible(on); });
    }
}

void TMainForm::buildTestComBar()
{
    QToolBar *bar = toolBars.value(QStringLiteral("tbTestComBar"));
    auto *group = new QActionGroup(bar);
    const std::pair<const char *, void (TMainForm::*)()> buttons[] = {
        {"tbEdit", &TMainForm::tbEditClick},
        {"tbUzel", &TMainForm::tbUzelClick},
        {"tbText", &TMainForm::tbTextClick},
        {"tbTitle", &TMainForm::tbTitleClick},
    };
    for (const auto &[name, click] : buttons) {
        auto *button = new QAction(QLatin1String(name), bar);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        group->addAction(button);
        bar->addAction(button);
        toolButtons.insert(button->objectName(), button);
        connect(button, &QAction::triggered, this, click);
    }
    toolButtons.value(QStringLiteral("tbEdit"))->setChecked(true);
}

QAction *TMainForm::MenuItem(const QString &name) const
{
    return items.value(name);
}

QToolBar *TMainForm::ToolBar(const QString &name) const
{
    return toolBars.value(name);
}

void TMainForm::FormCreate()
{
    // Windows open on their own; the Window menu serves only windows inside the main one.
    if (!StartupOptions.MDIForms) items.value(QStringLiteral("WindowMenu"))->setVisible(false);
    items.value(QStringLiteral("Pokus2"))->setVisible(DevelopmentMachine());
    TMyMainForm::FormCreate();
    if (!UseDBTables) {
        for (const char *name : {"tbEventAdmin", "tbAnalysis", "tbCommentator"})
            toolBars.value(QLatin1String(name))->setEnabled(false);
    }
    ShowCaption();
    SetupLanguageFiles();
    ApplyMenuCaptions();
    OpenSymbolFiles();
    // Other computers write the shared tables; outside LAN mode nobody else does.
    if (NetworkMode) {
        TimerRefreshDB->setInterval(StartupOptions.RefreshTime);
        TimerRefreshDB->start();
    } else {
        TimerRefreshDB->stop();
    }
}

void TMainForm::FormDestroy()
{
    CloseSymbolFiles();
    TMyMainForm::FormDestroy();
}

void TMainForm::ShowCaption()
{
    QString caption;
    if (NetworkMode) caption += QStringLiteral("LAN ");
    caption += ReplaceAll(
        CurrentEventName, QStringLiteral("Program Files/Trelkin"), QStringLiteral("P.F./Trl."));
    if (EventSettingsBuf.StageCount > 1)
        caption += QLatin1Char(' ') + QString::number(CurrentStage) + QLatin1Char('.')
            + LangText("Etapa", "Stage") + QLatin1Char(' ');
    if (MapView && !MapView->PictureFileName().isEmpty())
        caption += QStringLiteral("| ") + MapView->PictureCaption();
    setWindowTitle(caption);
}

bool TMainForm::SwitchStage(int stage, bool initial)
{
    if (!TMainData::SwitchStage(stage, initial)) return false;
    // The bar shows a course of the new stage on the map loaded for it; an event just opened
    // keeps no course chosen in the event before.
    if (ToolMap) {
        if (initial)
            ToolMap->ForgetStageCourses();
        else
            ToolMap->ShowStageCourse();
    }
    return true;
}

void TMainForm::ApplyLanguage()
{
    SetupLanguageFiles();
    CloseSymbolFiles();
    OpenSymbolFiles();
    FreeSymbolNameLists();
    LoadSymbolNameLists();
    ShowCaption();
    ApplyMenuCaptions();
    // The main window captions its menus itself; the pass sets the font of the language.
    TranslateForm(*this, false);
    if (ToolMap) {
        ToolMap->ApplyLanguage();
        Panel2->setWindowTitle(ToolMap->windowTitle());
    }
}

void TMainForm::ApplyMenuCaptions()
{
    TMenuState state;
    state.NetworkMode = NetworkMode;
    state.UseDBTables = UseDBTables;
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    state.Relay = EventSettingsBuf.TeamStage[stage] != 0;
    state.Stages = EventSettingsBuf.StageCount;
    state.PictureLoaded = pictureLoaded;
    state.MapWindow = MapView != nullptr;
    const QHash<QString, bool> rules = MenuEnablingRules(state);

    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        QAction *action = it.value();
        if (action->isSeparator()) continue;
        const bool isMenu = action->menu() != nullptr;
        bool enabled = rules.value(it.key(), true);
        if (!isMenu && !MenuCommandBuilt(it.key())) enabled = false;
        action->setEnabled(enabled);
    }
    if (printCommandsLocked) LockPrintCommands(true);
    for (const TMenuCaption &c : MainMenuCaptions()) {
        QAction *action = items.value(QLatin1String(c.Name));
        if (!action) continue;
        // A recent event shown keeps its caption: the caption names the event it opens.
        if (action->isVisible() && QLatin1String(c.Name).startsWith(QLatin1String("LastFile")))
            continue;
        action->setText(c.Caption);
    }
    for (const TToolHint &hint : ToolButtonHints()) {
        if (QAction *button = toolButtons.value(QLatin1String(hint.Name))) {
            button->setToolTip(hint.Hint);
            button->setStatusTip(hint.Hint);
            button->setText(hint.Hint);
        }
    }
}

void TMainForm::UpdateMapToggles()
{
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    const bool locked = EventSettingsBuf.MapLocked[stage] != 0;
    const bool dimmed = EventSettingsBuf.DimmedMap != 0;
    for (const auto &[item, button, on] : {std::tuple {"Lockcontrols1", "tbLockControls", locked},
             std::tuple {"Dimmedmap1", "tbDimmed", dimmed}}) {
        if (QAction *a = items.value(QLatin1String(item))) {
            a->setCheckable(true);
            a->setChecked(on);
        }
        if (QAction *b = toolButtons.value(QLatin1String(button))) b->setChecked(on);
    }
}

void TMainForm::EnableEntireMap(bool on)
{
    pictureLoaded = on;
    items.value(QStringLiteral("Entire1"))
        ->setEnabled(on && MenuCommandBuilt(QStringLiteral("Entire1")));
}

void TMainForm::UncheckZoomMenu()
{
    for (const QString &name :
        QStringList {QStringLiteral("Entire1"), QStringLiteral("Other1")} + ZoomMenuItems())
        items.value(name)->setChecked(false);
}

void TMainForm::CheckZoomMenu(double factor)
{
    UncheckZoomMenu();
    QAction *other = items.value(QStringLiteral("Other1"));
    other->setText(LangText("Jiné", "Other"));
    const QString item = ZoomMenuItem(factor, MapView ? MapView->FitZoom() : 0);
    items.value(item)->setChecked(true);
    if (item == QLatin1String("Other1"))
        other->setText(other->text() + QLatin1Char(' ') + QString::asprintf("%5.2f", factor));
}

void TMainForm::ZoomTo(double factor)
{
    if (!MapView) return;
    if (factor < MapView->Zoom()) {
        MapView->SetZoom(factor);
        CheckZoomMenu(MapView->Zoom());
    } else {
        MapView->BeginZoomFrame(factor);
    }
}

QAction *TMainForm::RecentFileItem(int n) const
{
    if (n < 1 || n > MaxRecentFiles) return nullptr;
    return items.value(QStringLiteral("LastFile") + QString::number(n));
}

void TMainForm::BuildRecentFilesMenu()
{
    const QStringList captions = RecentFileCaptions(ReadRecentFiles(), CurrentEventName);
    for (int n = 1; n <= MaxRecentFiles; ++n) {
        QAction *item = RecentFileItem(n);
        if (n <= captions.size()) item->setText(captions[n - 1]);
        item->setVisible(n <= captions.size());
    }
    items.value(QStringLiteral("LastFileLine"))->setVisible(!captions.isEmpty());
}

QMdiSubWindow *TMainForm::AddChildWindow(QWidget *window)
{
    if (!MdiArea) return nullptr;
    QMdiSubWindow *child = MdiArea->addSubWindow(window);
    child->show();
    return child;
}

void TMainForm::RestorePlacement(const TMyIniFile &ini)
{
    const QString windows = QStringLiteral("Windows");
    if (ini.SectionExists(windows)) {
        setGeometry(ini.ReadInteger(windows, QStringLiteral("MainLeft"), 0),
            ini.ReadInteger(windows, QStringLiteral("MainTop"), 0),
            ini.ReadInteger(windows, QStringLiteral("MainWidth"), 640),
            ini.ReadInteger(windows, QStringLiteral("MainHeight"), 480));
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    QTimer *timers[] = {nullptr, Timer1, Timer2, Timer3};
    for (int i = 1; i <= 3; ++i) {
        const int seconds = StartupOptions.Interval[i];
        timers[i]->setInterval(qMax(0, seconds) * 1000);
        if (TimedExportEnabled(seconds))
            timers[i]->start();
        else
            timers[i]->stop();
    }
    restoreToolBars(ini);
}

void TMainForm::restoreToolBars(const TMyIniFile &ini)
{
    struct TPlaced
    {
        QToolBar *bar;
        QPoint place;
        bool on;
    };
    const QString section = QStringLiteral("ToolBars");
    QList<TPlaced> placed;
    for (const TToolBarKeys &keys : ToolBarKeys) {
        QToolBar *bar = toolBars.value(QLatin1String(keys.Name));
        if (!bar) continue;
        const QString prefix = QLatin1String(keys.Prefix);
        const QPoint place(ini.ReadInteger(section, prefix + QStringLiteral("Left"), keys.Left),
            ini.ReadInteger(section, prefix + QStringLiteral("Top"), 0));
        placed.append({bar, place, ini.ReadBool(section, prefix + QStringLiteral("On"), true)});
        toolBarPlaces.insert(bar->objectName(), place);
    }
    // Qt lays tool bars out in lines, not at pixels: the stored tops give the lines from the top
    // down, bars whose tops lie within half a bar's height sharing one; the lefts give the order
    // within a line.
    std::stable_sort(placed.begin(), placed.end(),
        [](const TPlaced &a, const TPlaced &b) { return a.place.y() < b.place.y(); });
    const int lineStep = qMax(4, toolBars.value(QStringLiteral("tbMain"))->sizeHint().height() / 2);
    QList<QList<TPlaced>> lines;
    int lineTop = 0;
    for (const TPlaced &p : std::as_const(placed)) {
        if (lines.isEmpty() || p.place.y() - lineTop >= lineStep) {
            lines.append(QList<TPlaced>());
            lineTop = p.place.y();
        }
        lines.last().append(p);
    }
    for (const TPlaced &p : std::as_const(placed)) {
        if (toolBarBreak(p.bar)) removeToolBarBreak(p.bar);
        removeToolBar(p.bar);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QList<TPlaced> &line = lines[i];
        std::stable_sort(line.begin(), line.end(),
            [](const TPlaced &a, const TPlaced &b) { return a.place.x() < b.place.x(); });
        if (i > 0) addToolBarBreak(Qt::TopToolBarArea);
        for (const TPlaced &p : std::as_const(line))
            addToolBar(Qt::TopToolBarArea, p.bar);
    }
    for (const TToolBarKeys &keys : ToolBarKeys) {
        const auto it = std::find_if(placed.cbegin(), placed.cend(),
            [&](const TPlaced &p) { return p.bar->objectName() == QLatin1String(keys.Name); });
        if (it == placed.cend()) continue;
        if (QAction *toggle = items.value(QLatin1String(keys.MenuItem))) toggle->setChecked(it->on);
        it->bar->setVisible(it->on);
    }
}

QPoint TMainForm::toolBarPlace(const QToolBar *bar) const
{
    // A bar hidden since the start was never laid out: its place is the one it came with.
    if (bar->isHidden() && !shownToolBars.contains(bar->objectName()))
        return toolBarPlaces.value(bar->objectName());
    const QWidget *menu = menuWidget();
    const int bandTop = menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    return QPoint(bar->x(), bar->y() - bandTop);
}

void TMainForm::FormClose()
{
    PrepareProgramIniForWriting();
    TMyIniFile ini(ProgramIniFileName());
    const QString section = QStringLiteral("ToolBars");
    for (const TToolBarKeys &keys : ToolBarKeys) {
        const QToolBar *bar = toolBars.value(QLatin1String(keys.Name));
        const QString prefix = QLatin1String(keys.Prefix);
        const QPoint place = toolBarPlace(bar);
        ini.WriteInteger(section, prefix + QStringLiteral("Left"), place.x());
        ini.WriteInteger(section, prefix + QStringLiteral("Top"), place.y());
        ini.WriteBool(section, prefix + QStringLiteral("On"), !bar->isHidden());
    }
    ini.WriteInteger(section, QStringLiteral("CSBarWidth"), StartupOptions.CSBarWidth);
    ini.WriteBool(section, QStringLiteral("CSBarFloating"), StartupOptions.CSBarFloating);
    if (ToolMap) {
        ini.WriteInteger(section, QStringLiteral("CSBarLeft"), Panel2->x());
        ini.WriteInteger(section, QStringLiteral("CSBarTop"), Panel2->y());
        ini.WriteInteger(section, QStringLiteral("CSBarHeight"), Panel2->height());
        ini.WriteBool(section, QStringLiteral("CSBarOn"), !Panel2->isHidden());
    }
    const QString windows = QStringLiteral("Windows");
    const QRect bounds = geometry();
    ini.WriteInteger(windows, QStringLiteral("MainLeft"), bounds.left());
    ini.WriteInteger(windows, QStringLiteral("MainTop"), bounds.top());
    ini.WriteInteger(windows, QStringLiteral("MainWidth"), bounds.width());
    ini.WriteInteger(windows, QStringLiteral("MainHeight"), bounds.height());
    ini.UpdateFile();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TMainForm::event(QEvent *event)
{
    // Every hint on its way up to the window ends on the status line.
    if (event->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A bar torn off takes the size it had when it last floated: what it keeps for docking
    // again is the width it had in the panel.
    if (watched == Panel2 && event->type() == QEvent::Resize && !Panel2->isFloating()
        && Panel2->isVisible())
        dockedPanelWidth = Panel2->width();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowHint(const QString &hint)
{
    statusBar()->showMessage(hint);
}

void TMainForm::WMUser()
{
    if (isMinimized())
        showNormal();
    else if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TMainForm::TimerRefreshDBTimer()
{
    // The live display reads the tables meanwhile.
    if (LiveSplitBusy) return;
    if (!NetworkMode) return;
    const QAction *refresh = items.value(QStringLiteral("RefreshBuffers2"));
    if (refresh && !refresh->isChecked()) return;
    ProgressBar1->show();
    RefreshTablesTick(RefreshTick, StartupOptions.SpeakerClient);
}

// ---- Timed exports

void TMainForm::timedExportTick(int n)
{
    QApplication::beep();
    RunTimedExport(StartupOptions.Splittime[n]);
}

void TMainForm::Timer1Timer()
{
    timedExportTick(1);
}

void TMainForm::Timer2Timer()
{
    timedExportTick(2);
}

void TMainForm::Timer3Timer()
{
    timedExportTick(3);
}

// ---- The dock panel of the course-setting bar

void TMainForm::ShowDockPanel(int width)
{
    if (width <= 0) width = DefaultDockWidth;
    Panel2->show();
    resizeDocks({Panel2}, {width}, Qt::Horizontal);
}

void TMainForm::HideDockPanel()
{
    // A floating bar leaves the dock area empty: the window's right edge takes it back.
    if (!Panel2->isFloating()) resizeDocks({Panel2}, {DockStripWidth}, Qt::Horizontal);
}

void TMainForm::Panel2DockDrop()
{
    StartupOptions.CSBarFloating = false;
    if (ToolMap) ToolMap->Floating = false;
    ShowDockPanel(StartupOptions.CSBarWidth);
}

void TMainForm::Panel2UnDock()
{
    // Torn off, the bar floats as a tool window above the main one.
    if (dockedPanelWidth > 0) StartupOptions.CSBarWidth = dockedPanelWidth;
    StartupOptions.CSBarFloating = true;
    if (ToolMap) ToolMap->Floating = true;
    HideDockPanel();
}

void TMainForm::CreateCourseBar(const TMyIniFile &ini)
{
    if (ToolMap) return;
    auto *bar = new TToolMap(Panel2);
    // In the panel, the bar is a part of it, not a window of its own.
    bar->setWindowFlags(Qt::Widget);
    bar->SwitchStage = [this](int stage) { return SwitchStage(stage, false); };
    Panel2->setWidget(bar);
    Panel2->setWindowTitle(bar->windowTitle());
    Panel2->setMinimumWidth(bar->minimumWidth());
    const QString section = QStringLiteral("ToolBars");
    const int width = StartupOptions.CSBarWidth > 0 ? StartupOptions.CSBarWidth : DefaultDockWidth;
    const bool on = ini.ReadBool(section, QStringLiteral("CSBarOn"), true);
    if (StartupOptions.CSBarFloating) {
        Panel2->setFloating(true);
        Panel2->setGeometry(ini.ReadInteger(section, QStringLiteral("CSBarLeft"), 0),
            ini.ReadInteger(section, QStringLiteral("CSBarTop"), 0), width,
            ini.ReadInteger(section, QStringLiteral("CSBarHeight"), Panel2->height()));
    } else {
        ShowDockPanel(width);
    }
    Panel2->setVisible(on);
    if (QAction *item = items.value(QStringLiteral("ShowCSBar1"))) {
        item->setCheckable(true);
        item->setChecked(on);
    }
    if (!on || StartupOptions.CSBarFloating) HideDockPanel();
}

void TMainForm::ShowCSBar1Click()
{
    QAction *item = items.value(QStringLiteral("ShowCSBar1"));
    if (!ToolMap) return;
    if (Panel2->isHidden()) {
        if (item) item->setChecked(true);
        if (Panel2->isFloating()) {
            Panel2->setGeometry(Panel2->x(), y() + Panel1->y() + 50, DefaultDockWidth,
                height() - 130);
            Panel2->show();
        } else {
            ShowDockPanel(StartupOptions.CSBarWidth);
        }
        return;
    }
    StartupOptions.CSBarWidth = Panel2->width();
    if (item) item->setChecked(false);
    Panel2->hide();
}

void TMainForm::RefreshCourseBar(bool)
{
    // The bar takes no notice of the first refresh after opening: it reads everything anew.
    if (!ToolMap) return;
    // A course of another stage is not chosen again by its name: a stage switch chooses the
    // new stage's own course once the stage is current.
    const QString selected
        = ToolMap->ListStage() == CurrentStage ? ToolMap->GetSelectedCourseName() : QString();
    ToolMap->RefreshCourseList();
    ToolMap->RefreshFromEvent();
    // The figures are read again: those of the course selected before when the list still has
    // it, else none, never those of a course as it was or of the event before.
    if (!selected.isEmpty()) ToolMap->SelectCourse(selected);
    if (ToolMap->GetSelectedCourseName().isEmpty()) {
        TCourseRecord none;
        InitCourseBuffer(none);
        ToolMap->FillCourseInfo(TTrate(none));
    }
}

// ---- The test bar: its buttons press those of the course-setting bar, once it is docked in

namespace {

void pressCourseBarButton(const QDockWidget *panel, const char *name)
{
    const QWidget *bar = panel->widget();
    if (!bar) return;
    if (auto *button = bar->findChild<QAbstractButton *>(QLatin1String(name))) button->click();
}

} // namespace

void TMainForm::tbEditClick()
{
    pressCourseBarButton(Panel2, "sbEdit");
}

void TMainForm::tbUzelClick()
{
    pressCourseBarButton(Panel2, "sbContAdd");
}

void TMainForm::tbTextClick()
{
    pressCourseBarButton(Panel2, "sbText");
}

void TMainForm::tbTitleClick()
{
    pressCourseBarButton(Panel2, "sbTitle");
}

// ---- File commands

void TMainForm::FileNew()
{
    if (!CheckDataFolder() || !NewEvent(QStringLiteral("NewEvent"), true)) return;
    // The new event stays whatever the dialog ends with: it only edits the event's settings.
    {
        TFOptEvent dialog(this, [this] { ShowCaption(); });
        dialog.exec();
    }
    if (MapView) MapView->Redraw();
    RefreshCourseBar(true);
    ApplyMenuCaptions();
}

void TMainForm::FileOpen()
{
    ResetRunTableIndex();
    OpenEvent(QString(), true, true, false);
    ShowCaption();
    StoreRecentFiles(CurrentEventName);
    BuildRecentFilesMenu();
}

void TMainForm::OpenEmergency()
{
    OpenEvent(QString(), true, true, true);
}

void TMainForm::FileSave()
{
    SaveEvent(CurrentEventName, 2);
}

void TMainForm::LoadeventfromWEB1Click()
{
    if (StartupOptions.FTP) {
        ShowOnlineResultsFtp(this);
        return;
    }
    ShellOpenFile(languagePage(Product::DataPageKey));
}

void TMainForm::FileSaveAs()
{
    const QString before = CurrentEventName;
    if (SaveEventAs() && CurrentEventName != before) {
        StoreRecentFiles(CurrentEventName);
        BuildRecentFilesMenu();
    }
}

void TMainForm::FilePrintSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyChosenPrinter(printer);
    ChoosePageSetup(printer);
}

void TMainForm::LastFileClick(int n)
{
    const QAction *item = RecentFileItem(n);
    if (!item || !item->isVisible()) return;
    ResetRunTableIndex();
    OpenEvent(RecentFileOfCaption(item->text()) + Product::EventFileExt, true, true, false);
}

// ---- Window commands: the child windows inside the work area

void TMainForm::WindowTile()
{
    if (MdiArea) MdiArea->tileSubWindows();
}

void TMainForm::WindowCascade()
{
    if (MdiArea) MdiArea->cascadeSubWindows();
}

void TMainForm::WindowArrange()
{
    if (!MdiArea) return;
    // The minimised children in rows along the bottom, from the left.
    const QSize area = MdiArea->viewport()->size();
    int x = 0;
    int bottom = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow *child : MdiArea->subWindowList()) {
        if (!child->isMinimized()) continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        child->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void TMainForm::CloseAll1Click()
{
    if (!MdiArea) return;
    // Each child is asked once: one that refuses stays open, and the others still close.
    for (QMdiSubWindow *child : MdiArea->subWindowList())
        child->close();
}

// ---- Help commands and web pages

void TMainForm::HelpContents()
{
    ShowHelpTopic(HelpFilePath, 1, 0);
}

void TMainForm::HelpSearch()
{
    ShowHelpTopic(HelpFilePath, 3, 0);
}

void TMainForm::HelpHowToUse()
{
    ShowHelpTopic(HelpFilePath, 2, 0);
}

void TMainForm::HelpAbout()
{
    TAboutBox box;
    box.Timer1->stop();
    box.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.adjustSize();
    box.resize(box.width(), box.height() + AboutBoxExtraHeight);
    box.exec();
}

void TMainForm::WWWTrkn1Click()
{
    ShellOpenFile(homePageAddress());
}

void TMainForm::UpDatefromWEB1Click()
{
    ShellOpenFile(languagePage(Product::UpdatePageKey));
}

void TMainForm::RacomHomepage1Click()
{
    ShellOpenFile(QStringLiteral("https://www.racom.eu"));
}

void TMainForm::SPORTidentHomePage1Click()
{
    ShellOpenFile(QStringLiteral("https://www.sportident.com"));
}

void TMainForm::OHistoryHomePage1Click()
{
    ShellOpenFile(QStringLiteral("https://orienteering.sport/iof/history/"));
}

void TMainForm::Pokus2Click()
{
    RunMenuTarget("RunSelfTests", [this] { RunSelfTests(*this); });
}

// The queue window the self-tests opened, so that they close that one only.
static QPointer<QWidget> selfTestQueue;

void TMainForm::ShowFinishQueueWindow()
{
    selfTestQueue = ::ShowFinishQueueWindow(this);
}

void TMainForm::CloseFinishQueueWindow()
{
    if (selfTestQueue) selfTestQueue->close();
}

TCourseMapHooks TMainForm::courseMapHooks()
{
    TCourseMapHooks hooks;
    hooks.RefreshCourseList = [this] { RefreshCourseBar(false); };
    hooks.RedrawMap = [this] {
        if (MapView) MapView->Redraw();
    };
    // The corner of an imported map sits under the picture the map window shows.
    hooks.TemplateHeight = [this] {
        if (!TemplateView || !TemplateView->HasPicture()) return 0.0;
        return TemplateView->PictureBottom - TemplateView->PictureTop;
    };
    return hooks;
}

void TMainForm::OptCourses1Click()
{
    TOptCoursesHooks hooks;
    hooks.MovePicture = [this](double x, double y) {
        if (MapView) MapView->SetPicturePosition(x, y);
    };
    hooks.RefreshWindows = [this] {
        if (lbCoor) lbCoor->setVisible(TrknConfig.ShowCoordinates);
        ApplyMenuCaptions();
        if (MapView) MapView->Redraw();
        RefreshCourseBar(false);
    };
    TFOptCourses dialog(this, std::move(hooks));
    dialog.exec();
}

namespace {

// Windows take the language's texts when they open; only the main window and the
// course-setting bar follow a switch at once. Whether another window of the program is open.
bool WindowsKeepTheirLanguage()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](QWidget *widget) {
        auto *form = qobject_cast<TKBXForm *>(widget);
        return form != nullptr && form->isVisible() && form != ToolMap
            && qobject_cast<TFOptApp *>(form) == nullptr;
    });
}

} // namespace

void TMainForm::OptApplication1Click()
{
    const uint16_t opened = LanguageIndex;
    TFOptApp dialog(
        this,
        [this, opened] {
            ApplyLanguage();
            // Rather than leave the user wondering why a window stays in the old language.
            if (LanguageIndex != opened && WindowsKeepTheirLanguage())
                MyMessageDlg(QString(),
                    LangText("Otevřená okna budou v novém jazyce, až je znovu otevřete.",
                        "Open windows change to the new language when they are opened again."),
                    mtInformation, mbOK, 0);
        },
        lbCoor);
    dialog.exec();
}
