#pragma once
// The main window of the program: menus, tool bars, the status line with the progress gauge,
// the work area and the dock panel; the open event's life cycle comes from TMainData.

#include "app/MainData.h"
#include "app/ui/BMPTemplateView.h"
#include "selftest/SelfTests.h"

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtWidgets/QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QTimer;
class TSplitClient;
class QToolBar;
class QWidget;
class TBMPViewForm;
struct TCourseMapHooks;
struct TCourseDisplayHooks;
class TMyIniFile;

class TMainForm : public QMainWindow, public TMainData, public TSelfTestHost
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    // The map window goes first: it keeps its view in the event settings.
    ~TMainForm() override;

    void FormCreate() override;
    void FormDestroy() override;
    void ShowCaption() override;
    bool SwitchStage(int stage, bool initial) override;
    void BuildRecentFilesMenu() override;

    // What the self-tests drive: the event frame and the finish-queue window.
    bool QuerySaveData() override { return TMainData::QuerySaveData(); }
    bool NewEvent(const QString &name, bool askSave) override
    {
        return TMainData::NewEvent(name, askSave);
    }
    void OpenEvent(const QString &name, bool askSave, bool checkData, bool emergency) override
    {
        TMainData::OpenEvent(name, askSave, checkData, emergency);
    }
    bool SaveEvent(const QString &name, int mode) override
    {
        return TMainData::SaveEvent(name, mode);
    }
    void ShowFinishQueueWindow() override;
    void CloseFinishQueueWindow() override;

    // Everything that follows a change of the language.
    void ApplyLanguage();
    // Enables and hides the items by the event and mode, then captions them.
    void ApplyMenuCaptions() override;
    void UpdateMapToggles() override;
    // The zoom items of the View menu: none checked, or the one of `factor` ("Other" with the
    // factor when the menu has no item of its own for it).
    void UncheckZoomMenu();
    void CheckZoomMenu(double factor) override;
    // A smaller zoom at once, keeping the centre; a larger one through the zoom frame, which
    // the user places on the map.
    void ZoomTo(double factor);
    // The File menu's item of recent event `n` (1..4); nullptr for any other n.
    QAction *RecentFileItem(int n) const;
    // With the Window menu on: the window becomes a child window of the main one.
    QMdiSubWindow *AddChildWindow(QWidget *window);
    // Position, timed exports and tool bars from the settings file of the start.
    void RestorePlacement(const TMyIniFile &ini);
    // Writes tool-bar and window positions into the settings file.
    void FormClose();
    // The status line shows the hint of what the pointer is over.
    void ShowHint(const QString &hint);
    // Another copy of the program was started: the window shows again, also when it was
    // minimised or hidden, and comes to the front.
    void WMUser();
    // One step of the network refresh.
    void TimerRefreshDBTimer();
    // The timed exports 1, 2 and 3.
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    // The dock panel at `width` (0: the default 154) beside the work area, or shrunk to a
    // strip while its bar is hidden.
    void ShowDockPanel(int width);
    void HideDockPanel();
    // The course-setting bar was docked into the dock panel or torn off it.
    void Panel2DockDrop();
    void Panel2UnDock();
    // The buttons of the test bar press those of the course-setting bar.
    void tbEditClick();
    void tbUzelClick();
    void tbTextClick();
    void tbTitleClick();
    // The course-setting bar in the dock panel or floating, as the settings of the start say.
    void CreateCourseBar(const TMyIniFile &ini);
    // "Show CS bar": shows or hides the course-setting bar.
    void ShowCSBar1Click();
    // The application options dialog, modal; start-up opens it on the first start too.
    void OptApplication1Click();
    void OptCourses1Click();

    // ---- The commands of the menus that hold their own checks (MainCommands.cpp)

    // The print selection of `kind` (1 descriptions, 2 maps, 3 control cards); the print
    // selection window installs it. Until then the print commands stay disabled.
    std::function<void(int kind)> PrintSelection;
    void DescriptionsClick();
    // Maps are printed from the print window: unset, the command only warns.
    void MapsClick();
    void CardsClick();
    // While a print selection is open, the print commands and their buttons are disabled.
    void LockPrintCommands(bool lock);
    bool printCommandsLocked = false;
    // The map window's course overprint installs it: the control of that number is selected
    // and drawn highlighted on the map.
    std::function<void(int number)> HighlightControl;
    // The map window's part in the course imports.
    TCourseMapHooks courseMapHooks();
    // The map window's and the course-setting bar's part in the course editors
    // (MainMapView.cpp).
    TCourseDisplayHooks courseDisplayHooks();
    // The map window framing the leg between the two points of the current stage.
    void ZoomMapToLeg(int fromCode, int toCode);
    void Findcontrol1Click();
    void Opentemplate1Click();
    void Closetemplate1Click();
    void Readdatafrombackup1Click();
    void Other1Click();
    void Dimmedmap1Click();
    void Lockcontrols1Click();
    void Entryintervals1Click();
    void ClassesEvent1Click();
    void Markrentedcards2Click();
    void RelayStart01Click();
    void ForceRefreshbuffers1Click();
    void RefreshBuffers2Click();
    void TemplateDPI1Click();
    void Reindex1Click();
    void StageClick();
    // The view of the stage's map template in the work area (MainMapView.cpp).
    void UndoView1Click();
    TBMPViewForm *TemplateView = nullptr;
    // The map window takes the place of the bare template view and shows the current stage's
    // template (start-up, after the main window).
    void CreateMapForm();

    // The item or menu of that name; nullptr when there is none.
    QAction *MenuItem(const QString &name) const;
    QToolBar *ToolBar(const QString &name) const;

    QProgressBar *Gauge1 = nullptr;
    QLabel *lbCoor = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *Panel1 = nullptr;
    QDockWidget *Panel2 = nullptr;
    // The area of the child windows inside the work area; only with the Window menu on.
    QMdiArea *MdiArea = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *TimerRefreshDB = nullptr;
    // The table the next network refresh re-reads (1..7).
    int RefreshTick = 1;

    // ---- The link to the application server and the split-record queue (MainNetwork.cpp)

    // Connects to the server asked for, or disconnects when connected.
    void ConnectServerClick();
    // Hands the oldest queued split record to the live displays.
    void TimerSplitsTimer();
    // Starts the split timer once a live-results or spectator window exists; it runs from
    // then on.
    void startSplitTimer();
    // Created on the first connect.
    TSplitClient *ClientSocket1 = nullptr;
    // Disabled until a live-results or spectator window enables it.
    QTimer *TimerSplits = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void EnableEntireMap(bool on) override;
    // The map window's painting and view (MainMapView.cpp).
    void SetMapDrawing(bool on) override;
    void StoreMapView() override;
    void RefreshCourseBar(bool initial) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildTestComBar();
    void timedExportTick(int n);
    QAction *addToolButton(QToolBar *bar, const char *name, const char *menuItem);
    void connectItem(const char *name, void (TMainForm::*handler)());
    // The items of the menus that reach the program's functions, with their keys.
    void buildMenuCommands();
    // The print commands of kind 1..3, after their common check.
    void printSelectionClick(int kind);
    // The report or ticket format file the user picks opens in the text editor.
    void openFormatFile(const QString &title, const QString &filter);
    // The recent events, the zoom checks and the File, Window and Help commands.
    void buildFileWindowHelpCommands(QMenu *fileMenu);
    // The template view in the work area, served to the frame, and its commands.
    void buildMapView();
    void FileNew();
    void FileOpen();
    void OpenEmergency();
    void LoadeventfromWEB1Click();
    void FileSave();
    void FileSaveAs();
    void FilePrintSetup();
    // The recent-event item `n` (1..4) opens its event.
    void LastFileClick(int n);
    void WindowTile();
    void WindowCascade();
    void WindowArrange();
    void CloseAll1Click();
    void HelpContents();
    void HelpSearch();
    void HelpHowToUse();
    void HelpAbout();
    void WWWTrkn1Click();
    void UpDatefromWEB1Click();
    void RacomHomepage1Click();
    void SPORTidentHomePage1Click();
    void OHistoryHomePage1Click();
    // The developer self-tests.
    void Pokus2Click();

    // Lines and order of the tool bars from the [ToolBars] keys, and which of them show.
    void restoreToolBars(const TMyIniFile &ini);
    // Where FormClose stores the bar: its left, and its top within the band of tool bars.
    QPoint toolBarPlace(const QToolBar *bar) const;

    QHash<QString, QAction *> items;
    QHash<QString, QToolBar *> toolBars;
    QHash<QString, QAction *> toolButtons;
    // The places the bars were given at the start, and the bars shown since.
    QHash<QString, QPoint> toolBarPlaces;
    QSet<QString> shownToolBars;
    // The dock panel's width while its bar was last docked; 0 before it showed docked.
    int dockedPanelWidth = 0;
    // The map window shows a template: "Entire map" can work.
    bool pictureLoaded = false;
    // The lock and dimmed toggles each have an item and a button: one change at a time.
    bool toggling = false;
    // Serves the frame's MapView from TemplateView.
    std::unique_ptr<TBMPTemplateView> templateViewServer;
};
