// The main window on an open event under the offscreen platform: the captions of its menus in
// both languages, and what its items enable.

#include "app/MainMenus.h"
#include "app/ui/Main.h"
#include "common/FileDialog.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/MySpin.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/OptCourses.h"
#include "courses/ui/PunchEditDlg.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/ui/OptApp.h"
#include "data/ui/OptEvent.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/EventStore.h"
#include "support/FakeMapView.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

namespace {

QString className(int32_t id)
{
    if (!ReadRecordById(rkClass, id)) return QString();
    return ClassBuf.Name;
}

// Stands in for the reports' result export: records what each timed run asked for.
struct RecordingExport : TTimedExportTarget
{
    struct Call
    {
        QString file;
        int mode;
        int split;
        bool allClasses;
    };
    QString file;
    QList<Call> calls;

    RecordingExport() { SetTimedExportTarget(this); }
    ~RecordingExport() override { SetTimedExportTarget(nullptr); }
    void ReportFileName(const QString &fileName) override { file = fileName; }
    void ExportResultsCzech(int mode, int split, const QStringList *classes) override
    {
        calls.append({file, mode, split, classes == nullptr});
    }
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    void cleanup()
    {
        store.close();
        ResetLangTable();
        UseDBTables = true;
        ProgramFolder.clear();
        ResetSymbolFiles();
        MainFormReady = false;
        NetworkMode = false;
        StartupOptions = TStartupOptions();
        ScreenFont = TFontSettings();
    }

    void menuCaptionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        const QList<std::tuple<const char *, const char *, const char *>> table = {
            {"FileMenu", "&Soubor", "&File"},
            {"FileSaveAsItem", "Uložit závod &jako...", "&Save event &As..."},
            {"Openeventemergency1", "Otevřít závod z pracovních souborů...",
                "Open event from working files..."},
            {"ShowAnalToolBar1", "Analýza", "Analyses"},
            {"Analyses", "Analýza", "Analysis"},
            {"Finishqueue1", "Cílová fronta...", "Finish queue..."},
            {"Classresultswithsplittimes1", "Výsledky kategorií s &mezičasy",
                "Class results with &split-times"},
            {"HelpAboutItem", "O &aplikaci ...", "&About..."},
            {"WindowTileItem", "&Tile", "&Tile"},
        };
        for (const auto &[item, czech, english] : table) {
            QTest::addRow("cz %s", item)
                << 1 << QString::fromUtf8(item) << QString::fromUtf8(czech);
            QTest::addRow("en %s", item)
                << 2 << QString::fromUtf8(item) << QString::fromUtf8(english);
        }
    }
    void menuCaptionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        ScriptedDialogs dialogs;
        TMainForm form;
        const QString base = CurrentEventName;
        store.close();
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        LanguageIndex = uint16_t(language);
        form.ApplyLanguage();
        QVERIFY(form.MenuItem(item));
        QCOMPARE(form.MenuItem(item)->text(), caption);
        // The caption of the event names its file.
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("EVENT")));
        form.DoneData(false);
    }

    // Czech chosen in the application options: the menus follow at once, and the settings
    // file keeps the language.
    void optionsSwitchTheLanguage()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        const QString base = CurrentEventName;
        store.close();
        DocumentsFolder = store.dataFolder();
        StartupSettings.DataFolderSetting = store.dataFolder();
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        LanguageIndex = 2;
        form.ApplyLanguage();
        QCOMPARE(form.MenuItem(QStringLiteral("FileMenu"))->text(), QStringLiteral("&File"));
        QCOMPARE(SymbolNameOfCode(QStringLiteral("2.4")), QStringLiteral("Boulder"));

        QAction *options = form.MenuItem(QStringLiteral("OptApplication1"));
        QVERIFY(options->isEnabled());
        QVERIFY(WithModal<TFOptApp>([options] { options->trigger(); },
            [](TFOptApp &dlg) {
                QCOMPARE(dlg.ListBox1->currentRow(), 1);
                dlg.ListBox1->setCurrentRow(0);
                QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }));
        QCOMPARE(form.MenuItem(QStringLiteral("FileMenu"))->text(), QStringLiteral("&Soubor"));
        QCOMPARE(form.MenuItem(QStringLiteral("OptApplication1"))->text(),
            QStringLiteral("Aplikace..."));
        // The description symbols are named in the new language too.
        QCOMPARE(SymbolNameOfCode(QStringLiteral("2.4")), QStringLiteral("Kámen"));
        QCOMPARE(TMyIniFile(ProgramIniFileName())
                     .ReadInteger(QStringLiteral("General"), QStringLiteral("Language"), 0),
            1);
        form.DoneData(false);
        DocumentsFolder.clear();
    }

    // New, Open, Save and Save as from the File menu, on real event and working files.
    void fileCommandsWorkOnRealFiles()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        TMainForm form;
        const QString data = store.dataFolder();
        const QString base = data + QStringLiteral("/Sprint");
        store.close();
        StartupSettings.DataFolderSetting = data;
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        MainFormReady = true; // as after the start: a new event asks to save the old one
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(h21 > 0);

        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        QVERIFY(QFileInfo(base + QStringLiteral(".QVR")).size() > 0);

        files.answers = {data + QStringLiteral("/Relay")};
        form.MenuItem(QStringLiteral("FileSaveAsItem"))->trigger();
        QCOMPARE(CurrentEventName, data + QStringLiteral("/Relay"));
        QVERIFY(QFile::exists(data + QStringLiteral("/Relay.QVR")));
        QVERIFY(QFile::exists(data + QStringLiteral("/Relay.$QF")));
        QVERIFY(!QFile::exists(base + QStringLiteral(".$QF")));
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("Relay")));
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));

        // Yes to saving before the new event: the named event keeps D21.
        dialogs.defaultAnswer = mrYes;
        QVERIFY(WithModal<TFOptEvent>(
            [&form] { form.MenuItem(QStringLiteral("FileNewItem"))->trigger(); },
            [](TFOptEvent &dialog) { dialog.reject(); }));
        QCOMPARE(CurrentEventName, data + QStringLiteral("/NewEvent"));
        QVERIFY(QFile::exists(data + QStringLiteral("/NewEvent.QVR")));
        QVERIFY(!QFile::exists(data + QStringLiteral("/Relay.$QF")));
        QCOMPARE(RecordCount(rkClass), 0);

        dialogs.defaultAnswer = mrNo;
        files.answers = {data + QStringLiteral("/Relay.QVR")};
        form.MenuItem(QStringLiteral("FileOpenItem"))->trigger();
        QCOMPARE(CurrentEventName, data + QStringLiteral("/Relay"));
        QCOMPARE(className(h21), QStringLiteral("H21"));
        QCOMPARE(className(d21), QStringLiteral("D21"));
        QVERIFY(files.answers.isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("Save data before closing?"));
        form.DoneData(false);
    }

    // The pointer over a tool button shows its hint on the status line, in the language.
    void hintGoesToTheStatusLine()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        LanguageIndex = 1;
        form.ApplyLanguage();
        QToolBar *bar = form.ToolBar(QStringLiteral("tbMain"));
        QAction *newButton = bar->findChild<QAction *>(QStringLiteral("ToolButton1"));
        QVERIFY(newButton);
        QWidget *button = bar->widgetForAction(newButton);
        QVERIFY(button);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Nový závod"));
    }

    // Tool bars put in another order, moved to a second line and hidden come back so at the
    // next start.
    void toolBarsComeBackWhereTheyWere()
    {
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        const auto bar = [](const TMainForm &form, const char *name) {
            return form.ToolBar(QLatin1String(name));
        };
        {
            TMainForm form;
            form.RestorePlacement(TMyIniFile(ProgramIniFileName()));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.insertToolBar(bar(form, "tbCoursePrint"), bar(form, "tbEventAdmin"));
            form.insertToolBarBreak(bar(form, "tbAnalysis"));
            form.MenuItem(QStringLiteral("ShowViewToolBar1"))->setChecked(false);
            form.layout()->activate();
            QCoreApplication::processEvents();
            QVERIFY(bar(form, "tbAnalysis")->y() > bar(form, "tbMain")->y());
            form.FormClose();
        }

        TMainForm again;
        again.RestorePlacement(TMyIniFile(ProgramIniFileName()));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QToolBar *main = bar(again, "tbMain");
        QToolBar *eventAdmin = bar(again, "tbEventAdmin");
        QToolBar *coursePrint = bar(again, "tbCoursePrint");
        QToolBar *analysis = bar(again, "tbAnalysis");
        QToolBar *commentator = bar(again, "tbCommentator");
        for (const QToolBar *b : {eventAdmin, coursePrint})
            QCOMPARE(b->y(), main->y());
        QVERIFY(analysis->y() > main->y());
        QCOMPARE(commentator->y(), analysis->y());
        QVERIFY(main->x() < eventAdmin->x());
        QVERIFY(eventAdmin->x() < coursePrint->x());
        QVERIFY(analysis->x() < commentator->x());
        QVERIFY(again.toolBarBreak(analysis));
        for (const QToolBar *b : {main, eventAdmin, coursePrint, analysis, commentator})
            QCOMPARE(again.toolBarArea(b), Qt::TopToolBarArea);
        QVERIFY(bar(again, "tbView")->isHidden());
        QVERIFY(!again.MenuItem(QStringLiteral("ShowViewToolBar1"))->isChecked());
        SettingsFolder.clear();
    }

    // A language change sets the window's font from the screen font of the settings.
    void languageChangeSetsTheScreenFont()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        ScreenFont.Height = 17;
        form.ApplyLanguage();
        QCOMPARE(form.font().pointSize(), 17);
    }

    // Another copy of the program was started: a minimised or hidden window shows again.
    void secondCopyRestoresTheWindow()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        form.showMinimized();
        form.WMUser();
        QVERIFY(!form.isMinimized());
        QVERIFY(form.isVisible());
        form.hide();
        form.WMUser();
        QVERIFY(form.isVisible());
    }

    void networkRefreshRunsOnlyInLanMode_data()
    {
        QTest::addColumn<bool>("lan");
        QTest::newRow("alone") << false;
        QTest::newRow("LAN") << true;
    }
    void networkRefreshRunsOnlyInLanMode()
    {
        QFETCH(bool, lan);
        ScriptedDialogs dialogs;
        store.close();
        NetworkMode = lan;
        StartupOptions.RefreshTime = 500;
        TMainForm form;
        form.FormCreate();
        QCOMPARE(form.TimerRefreshDB->isActive(), lan);
        if (lan) QCOMPARE(form.TimerRefreshDB->interval(), 500);

        // A tick moves on to the next table; the unchecked menu item pauses it.
        form.TimerRefreshDBTimer();
        QCOMPARE(form.RefreshTick, lan ? 2 : 1);
        QCOMPARE(form.ProgressBar1->isVisibleTo(&form), lan);
        form.MenuItem(QStringLiteral("RefreshBuffers2"))->setChecked(false);
        form.TimerRefreshDBTimer();
        QCOMPARE(form.RefreshTick, lan ? 2 : 1);
        form.FormDestroy();
    }

    // A timed export runs only from a minute up; each tick writes the text export with the split
    // times of its control position into report<position>.txt of the export folder.
    void timedExportsRunEveryMinute_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("runs");
        QTest::newRow("one minute") << 60 << true;
        QTest::newRow("59 seconds") << 59 << false;
        QTest::newRow("unset") << -1 << false;
    }
    void timedExportsRunEveryMinute()
    {
        QFETCH(int, seconds);
        QFETCH(bool, runs);
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        RecordingExport exporter;
        StartupOptions.Interval[2] = seconds;
        StartupOptions.Splittime[2] = 31;
        StartupOptions.Splittime[1] = 5;
        TMainForm form;
        form.RestorePlacement(TMyIniFile(ProgramIniFileName()));
        QCOMPARE(form.Timer2->isActive(), runs);
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.Timer3->isActive());
        if (runs) {
            QCOMPARE(form.Timer2->interval(), 60000);
            // Three minutes' ticks.
            for (int minute = 0; minute < 3; ++minute)
                QVERIFY(QMetaObject::invokeMethod(form.Timer2, "timeout"));
        }
        QCOMPARE(exporter.calls.size(), runs ? 3 : 0);
        const QString file = GetExportFolder() + QStringLiteral("/report31.txt");
        for (const RecordingExport::Call &call : std::as_const(exporter.calls)) {
            QCOMPARE(call.file, file);
            QCOMPARE(call.mode, 3);
            QCOMPARE(call.split, 31);
            QVERIFY(call.allClasses);
        }
        SettingsFolder.clear();
    }

    // Without the reports' export a tick writes nothing and says so, rather than failing.
    void timedExportWithoutExportDoesNothing()
    {
        QVERIFY(!RunTimedExport(31));
        RecordingExport exporter;
        QVERIFY(RunTimedExport(0));
        QCOMPARE(exporter.calls.size(), 1);
        QVERIFY(exporter.calls[0].file.endsWith(QStringLiteral("/report0.txt")));
    }

    // The dock panel keeps the width its bar had when torn off, and gets it back when the bar is
    // docked again; the window growing leaves it as it is.
    void dockPanelKeepsItsWidthThroughUndocking()
    {
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        {
            TMainForm form;
            form.resize(900, 600);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            const auto settle = [&form] {
                form.layout()->activate();
                QCoreApplication::processEvents();
            };
            form.ShowDockPanel(0);
            settle();
            QCOMPARE(form.Panel2->width(), 154);
            form.ShowDockPanel(200);
            settle();
            QCOMPARE(form.Panel2->width(), 200);
            QVERIFY(form.Panel1->geometry().right() < form.Panel2->geometry().left());

            form.Panel2->setFloating(true);
            QVERIFY(StartupOptions.CSBarFloating);
            QCOMPARE(StartupOptions.CSBarWidth, 200);
            QVERIFY(form.Panel2->isWindow());
            form.Panel2->resize(260, form.Panel2->height());

            form.Panel2->setFloating(false);
            QVERIFY(!StartupOptions.CSBarFloating);
            settle();
            QCOMPARE(form.Panel2->width(), 200);
            form.resize(1100, 600);
            settle();
            QCOMPARE(form.Panel2->width(), 200);

            form.Panel2->setFloating(true);
            form.FormClose();
        }
        // The next start reads back the width and that the bar floats.
        StartupOptions = TStartupOptions();
        ReadStartupOptions(TMyIniFile(ProgramIniFileName()));
        QCOMPARE(StartupOptions.CSBarWidth, 200);
        QVERIFY(StartupOptions.CSBarFloating);
        SettingsFolder.clear();
    }

    // The test bar's four buttons are one group, edit mode down at first, and each presses its
    // button of the course-setting bar docked in the panel.
    void testBarPressesTheCourseBarButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("courseButton");
        QTest::newRow("edit") << QStringLiteral("tbEdit") << QStringLiteral("sbEdit");
        QTest::newRow("control") << QStringLiteral("tbUzel") << QStringLiteral("sbContAdd");
        QTest::newRow("text") << QStringLiteral("tbText") << QStringLiteral("sbText");
        QTest::newRow("title") << QStringLiteral("tbTitle") << QStringLiteral("sbTitle");
    }
    void testBarPressesTheCourseBarButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, courseButton);
        ScriptedDialogs dialogs;
        TMainForm form;
        QToolBar *bar = form.ToolBar(QStringLiteral("tbTestComBar"));
        QVERIFY(bar->isHidden());
        QCOMPARE(bar->actions().size(), 4);
        QVERIFY(bar->findChild<QAction *>(QStringLiteral("tbEdit"))->isChecked());

        auto *courseBar = new QWidget;
        QStringList pressed;
        for (const char *name : {"sbEdit", "sbContAdd", "sbText", "sbTitle"}) {
            auto *b = new QPushButton(courseBar);
            b->setObjectName(QLatin1String(name));
            connect(b, &QPushButton::clicked, b, [&pressed, b] { pressed << b->objectName(); });
        }
        form.Panel2->setWidget(courseBar);

        QAction *action = bar->findChild<QAction *>(button);
        action->trigger();
        QCOMPARE(pressed, QStringList {courseButton});
        QVERIFY(action->isChecked());
        for (QAction *other : bar->actions())
            QCOMPARE(other->isChecked(), other == action);
    }

    void menusFollowTheEventAndWhatIsBuilt()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        EventSettingsBuf.StageCount = 3;
        EventSettingsBuf.TeamStage[2] = 1;
        form.SwitchStage(2, true);
        QVERIFY(form.windowTitle().endsWith(QStringLiteral(" 2.Stage ")));
        QVERIFY(form.MenuItem(QStringLiteral("FileSaveAsItem"))->isEnabled());
        QVERIFY(!form.MenuItem(QStringLiteral("Openeventemergency1"))->isEnabled());
        // The rules allow these with three stages: each is enabled exactly when its command is
        // there.
        for (const char *name :
            {"Calculatestages1", "Forclassmultistage1", "Forclubmultistage1", "Multistageresults1"})
            QCOMPARE(form.MenuItem(QLatin1String(name))->isEnabled(),
                MenuCommandBuilt(QLatin1String(name)));
        QVERIFY(form.MenuItem(QStringLiteral("Classes2"))->menu() == nullptr);
        QVERIFY(form.MenuItem(QStringLiteral("EventAdmin"))->isEnabled() == UseDBTables);
        QVERIFY(!form.MenuItem(QStringLiteral("Results2"))->isVisible());
    }

    // An item whose command is wired must be reachable, and an item counted as built must do
    // something when chosen.
    void builtItemsAreExactlyTheWiredOnes()
    {
        TMainForm form;
        QStringList wrong;
        for (const TMenuCaption &c : MainMenuCaptions()) {
            const QString name = QLatin1String(c.Name);
            QAction *item = form.MenuItem(name);
            QVERIFY2(item, qPrintable(name));
            if (item->menu() || item->isSeparator()) continue;
            // Disconnecting answers whether the form handles it; the form is thrown away.
            const bool wired = QObject::disconnect(item, &QAction::triggered, &form, nullptr);
            if (wired != MenuCommandBuilt(name)) wrong << name;
        }
        QCOMPARE(wrong, QStringList());
    }

    void punchPatternCommandsWork()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        TMainForm form;
        for (const char *name :
            {"Editpunchpattern1", "Exportpunchesforcontrols1", "Importpunchesforcontrols1"})
            QVERIFY2(form.MenuItem(QLatin1String(name))->isEnabled(), name);
        QVERIFY(WithModal<TPunchEditDlg>(
            [&] { form.MenuItem(QStringLiteral("Editpunchpattern1"))->trigger(); },
            [](TPunchEditDlg &dlg) { dlg.reject(); }));
        QVERIFY(QFile::exists(PunchPatternFileName()));

        QVERIFY(AddControl(31, pkControl, QString(), 0, 0));
        const QString file = store.dataFolder() + QStringLiteral("/c.PUN");
        files.answers = {file};
        form.MenuItem(QStringLiteral("Exportpunchesforcontrols1"))->trigger();
        QCOMPARE(QFileInfo(file).size(), 9);
        WriteFileBytes(file, " 31 K\r\n");
        files.answers = {file};
        form.MenuItem(QStringLiteral("Importpunchesforcontrols1"))->trigger();
        QVERIFY(SeekControl(CurrentStage, 31));
        QCOMPARE(ControlBuf.PunchPattern, QStringLiteral("K"));
    }

    // OK in the courses options places the map picture at the corner just stored and refreshes
    // the windows that show the settings.
    void courseOptionsMoveTheMapPicture()
    {
        ScriptedDialogs dialogs;
        FakeMapView view;
        TMainForm form;
        form.MapView = &view;
        TrknConfig.ShowCoordinates = false;
        QAction *item = form.MenuItem(QStringLiteral("OptCourses1"));
        QVERIFY(item->isEnabled());
        QVERIFY(WithModal<TFOptCourses>([item] { item->trigger(); },
            [](TFOptCourses &dlg) {
                dlg.seBMPx->setText(QStringLiteral("25.5"));
                dlg.seBMPy->setText(QStringLiteral("-4"));
                QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }));
        QCOMPARE(view.calls, QStringList {QStringLiteral("place")});
        QCOMPARE(view.cornerX, 25.5);
        QCOMPARE(view.cornerY, -4.0);
        QCOMPARE(view.redraws, 1);
        QVERIFY(!form.lbCoor->isVisibleTo(&form));
        QVERIFY(DataChanged);
        DataChanged = false;
        TrknConfig.ShowCoordinates = true;
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
