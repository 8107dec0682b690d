// The main window on an open event under the offscreen platform: the captions of its menus in
// both languages, and what its items enable.

#include "app/MainMenus.h"
#include "app/MenuTargets.h"
#include "app/ui/Main.h"
#include "common/FileDialog.h"
#include "common/Product.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/ui/KBXForms.h"
#include "common/ui/MySpin.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/OptCourses.h"
#include "courses/ui/PunchEditDlg.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/EventSettings.h"
#include "data/ui/OptApp.h"
#include "data/ui/OptEvent.h"
#include "finish/ECardRecord.h"
#include "maps/MapEditState.h"
#include "maps/ui/Map_form.h"
#include "maps/ui/ToolMap.h"
#include "net/SplitClient.h"
#include "platform/Folders.h"
#include "platform/MyIniFile.h"
#include "support/CourseFixture.h"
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
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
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
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <algorithm>

namespace {

// The record is read into the global ClassBuf, so a call overwrites whatever class was there. An
// id without a record gives an empty name.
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
    // The exporter announces the file first and exports afterwards. The name is kept here between
    // the two calls, and each recorded call takes the latest one.
    QString file;
    QList<Call> calls;

    // Registration lasts as long as the object: a test declares it where recording is to start,
    // and the destructor takes it out again, so no later test reaches a dead object.
    RecordingExport() { SetTimedExportTarget(this); }
    ~RecordingExport() override { SetTimedExportTarget(nullptr); }
    void ReportFileName(const QString &fileName) override { file = fileName; }
    // A null class list stands for all classes, and that is all that is kept of it; the pointer
    // itself is not stored.
    void ExportResultsCzech(int mode, int split, const QStringList *classes) override
    {
        calls.append({file, mode, split, classes == nullptr});
    }
};

// Stands in for the functions behind the menus: records every target reached, with its
// arguments, and runs none of them.
struct RecordingTargets : TMenuTargetRecorder
{
    QStringList calls;

    // From here on the menu commands report to this object and are not carried out. Anything a
    // test needs for real, such as loading a picture, has to be done before it is declared.
    RecordingTargets() { SetMenuTargetRecorder(this); }
    ~RecordingTargets() override { SetMenuTargetRecorder(nullptr); }
    void Reached(const QString &name, const QStringList &arguments) override
    {
        // Calls are kept as text such as "ZoomTo(2)" or "ShowClassesEditor(1)", so a test compares
        // name, arguments and order in one go.
        calls << name + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
};

// Whether the item can be chosen: it and every menu above it are enabled.
bool reachable(const TMainForm &form, const QString &name)
{
    // The parent of each item comes from the caption table. The walk goes upwards from the item
    // until the parent is empty, and stops at the first disabled step, since an enabled item in a
    // disabled menu cannot be chosen.
    QHash<QString, QString> parents;
    for (const TMenuCaption &c : MainMenuCaptions())
        parents.insert(QLatin1String(c.Name), QLatin1String(c.Parent));
    for (QString at = name; !at.isEmpty(); at = parents.value(at)) {
        if (!form.MenuItem(at)->isEnabled()) return false;
    }
    return true;
}

// The items whose command is missing in this build, and why.
const QHash<QString, QString> &missingCommands()
{
    // The table is built once, at the first call. The tests look only at the names; the reasons
    // are there for the reader.
    static const QHash<QString, QString> missing = [] {
        QHash<QString, QString> m;
        const auto add = [&m](std::initializer_list<const char *> names, const char *why) {
            for (const char *name : names)
                m.insert(QLatin1String(name), QLatin1String(why));
        };
        add({"Showmap1"}, "map window, print selection and control cards");
        add({"Emergencytickets1"}, "course reports and the description editor");
        add({"FinishReports1"}, "hidden, no command of its own");
        return m;
    }();
    return missing;
}

// The File, Window and Help commands are the window's own; tst_filecommands drives them.
bool windowOwnCommand(const QString &name)
{
    // These names are left out of the walk over all items in everyItemReachesItsTarget, so a
    // command added here is no longer checked there.
    static const QSet<QString> own = {QStringLiteral("FileNewItem"), QStringLiteral("FileOpenItem"),
        QStringLiteral("Openeventemergency1"), QStringLiteral("LoadeventfromWEB1"),
        QStringLiteral("FileSaveItem"), QStringLiteral("FileSaveAsItem"),
        QStringLiteral("FilePrintSetupItem"), QStringLiteral("FileExitItem"),
        QStringLiteral("WindowTileItem"), QStringLiteral("WindowCascadeItem"),
        QStringLiteral("WindowArrangeItem"), QStringLiteral("CloseAll1"),
        QStringLiteral("HelpContentsItem"), QStringLiteral("HelpSearchItem"),
        QStringLiteral("HelpHowToUseItem"), QStringLiteral("WWWTrkn1"),
        QStringLiteral("UpDatefromWEB1"), QStringLiteral("HelpAboutItem"),
        QStringLiteral("RacomHomepage1"), QStringLiteral("SPORTidentHomePage1"),
        QStringLiteral("OHistoryHomePage1")};
    // The prefix takes in the numbered recent items and also the separator LastFileLine.
    return own.contains(name) || name.startsWith(QLatin1String("LastFile"));
}

// Text arguments are recorded in quotation marks, so an expected call has to put them around a
// path as well.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A small BMP of 150 DPI.
void writeBitmap(const QString &file)
{
    // BMP keeps its resolution in dots per metre: 150 / 0.0254 is 5905.5, rounded up to 5906. Read
    // back, that is 150 DPI again, the value templateResolutionKeepsThePicture expects in its
    // prompt.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    image.save(file, "BMP");
}

} // namespace

// Each private slot is a test that builds its own form. Most of what they check lives in globals
// shared by the program, which is why the setting of those globals before or after the form is
// built matters in nearly every test.
class TestMainForm : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    // The record files are used by default. Tests that need the competitors' side of the menus
    // turn UseDBTables on themselves after this has opened the store.
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    // Resets the globals that tests change, among them the language table, the symbol names read
    // with it, the network mode and the screen font. A form built by the next test would otherwise
    // start from the last test's values.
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
        // "Analýza" appears twice with two different English captions, so a caption has to be
        // found by its item and not by its Czech text. "&Tile" is the same in both languages.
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
            // Each entry of the table becomes two rows, such as "cz FileMenu" and "en FileMenu";
            // language 1 is Czech and 2 is English.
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
        // The name is taken while the store still has its event open. The store then lets go and
        // the form creates the same event afresh, which is why the title ends in EVENT.
        const QString base = CurrentEventName;
        store.close();
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        LanguageIndex = uint16_t(language);
        // Setting the index alone does not touch captions that are already shown; the form has to
        // apply it.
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
        // English is set first, so that choosing Czech below is a real change and the captions
        // before and after differ.
        LanguageIndex = 2;
        form.ApplyLanguage();
        QCOMPARE(form.MenuItem(QStringLiteral("FileMenu"))->text(), QStringLiteral("&File"));
        // The symbol name is checked before the switch as well, because these names come from
        // files of their own and have to be read again for the new language.
        QCOMPARE(SymbolNameOfCode(QStringLiteral("2.4")), QStringLiteral("Boulder"));

        QAction *options = form.MenuItem(QStringLiteral("OptApplication1"));
        QVERIFY(options->isEnabled());
        QVERIFY(WithModal<TFOptApp>([options] { options->trigger(); },
            [](TFOptApp &dlg) {
                // Rows count from 0 and languages from 1: English, language 2, is row 1, and the
                // choice of row 0 is stored as language 1.
                QCOMPARE(dlg.ListBox1->currentRow(), 1);
                dlg.ListBox1->setCurrentRow(0);
                QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }));
        QCOMPARE(form.MenuItem(QStringLiteral("FileMenu"))->text(), QStringLiteral("&Soubor"));
        QCOMPARE(form.MenuItem(QStringLiteral("OptApplication1"))->text(),
            QStringLiteral("Aplikace..."));
        // The description symbols are named in the new language too.
        QCOMPARE(SymbolNameOfCode(QStringLiteral("2.4")), QStringLiteral("Kámen"));
        // The fallback is 0, which is no language, so a key that was not written fails the check.
        QCOMPARE(TMyIniFile(ProgramIniFileName())
                     .ReadInteger(QStringLiteral("General"), QStringLiteral("Language"), 0),
            1);
        // No other window was open: nothing to tell.
        QCOMPARE(dialogs.boxes.size(), 0);

        // Another window keeps the language it opened in, and the switch says so; OK without
        // a switch says nothing.
        TKBXForm other(&form);
        // The form must be visible to count as an open window. It was opened in Czech, so going
        // back to English leaves it behind and calls for the message.
        other.show();
        // Picks a row and confirms, whether or not the row is the present one. The second call
        // with the same row shows that OK by itself brings no message.
        const auto chooseLanguage = [options](int row) {
            return WithModal<TFOptApp>([options] { options->trigger(); },
                [row](TFOptApp &dlg) {
                    dlg.ListBox1->setCurrentRow(row);
                    QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
        };
        QVERIFY(chooseLanguage(1));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtInformation);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Open windows change to the new language when they are opened again."));
        QVERIFY(chooseLanguage(1));
        QCOMPARE(dialogs.boxes.size(), 1);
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
        // The class goes into the working files. Save has to carry it into the event file, and
        // Save as into the new event.
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"));
        QVERIFY(h21 > 0);

        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        QVERIFY(QFileInfo(base + QStringLiteral(".QVR")).size() > 0);

        files.answers = {data + QStringLiteral("/Relay")};
        form.MenuItem(QStringLiteral("FileSaveAsItem"))->trigger();
        QCOMPARE(CurrentEventName, data + QStringLiteral("/Relay"));
        QVERIFY(QFile::exists(data + QStringLiteral("/Relay.QVR")));
        QVERIFY(QFile::exists(data + QStringLiteral("/Relay.$QF")));
        // Save as moves the work to the new name: Relay has working files from now on, and those
        // of Sprint are gone.
        QVERIFY(!QFile::exists(base + QStringLiteral(".$QF")));
        QVERIFY(form.windowTitle().endsWith(QStringLiteral("Relay")));
        // D21 is added after the last save, so it exists only in Relay's working files. It can be
        // found at the end only if answering Yes really saved them.
        const int32_t d21 = EventStore::addClass(QStringLiteral("D21"));

        // Yes to saving before the new event: the named event keeps D21.
        dialogs.defaultAnswer = mrYes;
        QVERIFY(WithModal<TFOptEvent>(
            [&form] { form.MenuItem(QStringLiteral("FileNewItem"))->trigger(); },
            [](TFOptEvent &dialog) { dialog.reject(); }));
        QCOMPARE(CurrentEventName, data + QStringLiteral("/NewEvent"));
        QVERIFY(QFile::exists(data + QStringLiteral("/NewEvent.QVR")));
        QVERIFY(!QFile::exists(data + QStringLiteral("/Relay.$QF")));
        // The new event starts empty; none of the classes of the event before it may be carried
        // over.
        QCOMPARE(RecordCount(rkClass), 0);

        // The answer is now No, but the count of boxes below stays at one: leaving the untouched
        // new event must not ask at all.
        dialogs.defaultAnswer = mrNo;
        files.answers = {data + QStringLiteral("/Relay.QVR")};
        form.MenuItem(QStringLiteral("FileOpenItem"))->trigger();
        QCOMPARE(CurrentEventName, data + QStringLiteral("/Relay"));
        QCOMPARE(className(h21), QStringLiteral("H21"));
        QCOMPARE(className(d21), QStringLiteral("D21"));
        // An empty list shows that the file dialog was opened and took the answer.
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
        // The buttons of the bar are actions; the widget that Qt made for one has to be asked for
        // separately, because the enter event goes to a widget.
        QAction *newButton = bar->findChild<QAction *>(QStringLiteral("ToolButton1"));
        QVERIFY(newButton);
        QWidget *button = bar->widgetForAction(newButton);
        QVERIFY(button);
        // No real pointer is moved; the event is sent straight to the button. The three points are
        // the local, window and global position.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(button, &enter);
        QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Nový závod"));
    }

    // Tool bars put in another order, moved to a second line and hidden come back so at the
    // next start.
    void toolBarsComeBackWhereTheyWere()
    {
        // A settings folder of its own keeps the placement written by this test apart from the
        // settings other tests read.
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        const auto bar = [](const TMainForm &form, const char *name) {
            return form.ToolBar(QLatin1String(name));
        };
        {
            // The first form lives in its own block, so it is gone before the second one is built
            // and reads the file.
            TMainForm form;
            form.RestorePlacement(TMyIniFile(ProgramIniFileName()));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // insertToolBar puts the second bar before the first, so tbEventAdmin now stands left
            // of tbCoursePrint. The break in the next line starts a second line with tbAnalysis.
            form.insertToolBar(bar(form, "tbCoursePrint"), bar(form, "tbEventAdmin"));
            form.insertToolBarBreak(bar(form, "tbAnalysis"));
            form.MenuItem(QStringLiteral("ShowViewToolBar1"))->trigger();
            form.layout()->activate();
            QCoreApplication::processEvents();
            // Makes sure that the new arrangement has taken effect before it is saved; otherwise
            // the second half would compare one default layout with another.
            QVERIFY(bar(form, "tbAnalysis")->y() > bar(form, "tbMain")->y());
            // Closing is what writes the placement; the second form has nothing else to restore it
            // from.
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
        // An equal y means the same line. The order within a line is checked further down by x.
        for (const QToolBar *b : {eventAdmin, coursePrint})
            QCOMPARE(b->y(), main->y());
        QVERIFY(analysis->y() > main->y());
        QCOMPARE(commentator->y(), analysis->y());
        QVERIFY(main->x() < eventAdmin->x());
        QVERIFY(eventAdmin->x() < coursePrint->x());
        QVERIFY(analysis->x() < commentator->x());
        // The break itself is checked too: bars may also wrap onto a second line for want of room,
        // and that would look the same by y alone.
        QVERIFY(again.toolBarBreak(analysis));
        for (const QToolBar *b : {main, eventAdmin, coursePrint, analysis, commentator})
            QCOMPARE(again.toolBarArea(b), Qt::TopToolBarArea);
        QVERIFY(bar(again, "tbView")->isHidden());
        // The menu item has to agree with the hidden bar, or the next click would appear to do
        // nothing.
        QVERIFY(!again.MenuItem(QStringLiteral("ShowViewToolBar1"))->isChecked());
        SettingsFolder.clear();
    }

    // A language change sets the window's font from the screen font of the settings.
    void languageChangeSetsTheScreenFont()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        // The height of the screen font is taken as a size in points, so 17 comes back as the
        // point size.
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
        // This is called directly, as if the message from the other copy had arrived. The two
        // cases differ: a minimised window is still visible to Qt, while a hidden one is not.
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
        // FormCreate goes through the program's start, so the fixture's event is closed
        // beforehand. The mode and the interval are set before the form is built for the same
        // reason.
        store.close();
        NetworkMode = lan;
        StartupOptions.RefreshTime = 500;
        TMainForm form;
        form.FormCreate();
        QCOMPARE(form.TimerRefreshDB->isActive(), lan);
        // The interval is taken from RefreshTime as it stands: 500 milliseconds.
        if (lan) QCOMPARE(form.TimerRefreshDB->interval(), 500);

        // While a live split record is shown the tick waits.
        LiveSplitBusy = true;
        // The handler is called directly, so no waiting is needed and the case without LAN is
        // covered as well, where the timer does not run.
        form.TimerRefreshDBTimer();
        QCOMPARE(form.RefreshTick, 1);
        LiveSplitBusy = false;
        // A tick moves on to the next table; the unchecked menu item pauses it.
        form.TimerRefreshDBTimer();
        // One free tick takes RefreshTick from 1 to 2 in LAN mode. Alone it stays at 1, so the
        // handler itself has to look at the mode and cannot lean on the stopped timer.
        QCOMPARE(form.RefreshTick, lan ? 2 : 1);
        // The form is not shown in this test, so isVisible would be false in either case;
        // isVisibleTo tells what would show if it were.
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
        // 60 is the smallest interval that runs and 59 the largest that does not.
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
        // Timer, interval and control position belong together by index. Position 5 in slot 1 is
        // there to be ignored: the reports of Timer2 have to use 31.
        StartupOptions.Splittime[2] = 31;
        StartupOptions.Splittime[1] = 5;
        TMainForm form;
        form.RestorePlacement(TMyIniFile(ProgramIniFileName()));
        QCOMPARE(form.Timer2->isActive(), runs);
        // The other two timers have no interval set, and a position alone, as in slot 1, must not
        // start one.
        QVERIFY(!form.Timer1->isActive());
        QVERIFY(!form.Timer3->isActive());
        // The interval is 60 seconds in milliseconds. Instead of waiting for it, the timeout
        // signal is raised by name three times, and each must give one export.
        if (runs) {
            QCOMPARE(form.Timer2->interval(), 60000);
            // Three minutes' ticks.
            for (int minute = 0; minute < 3; ++minute)
                QVERIFY(QMetaObject::invokeMethod(form.Timer2, "timeout"));
        }
        QCOMPARE(exporter.calls.size(), runs ? 3 : 0);
        // The position is part of the file name, so 31 gives report31.txt and exports for
        // different positions do not overwrite each other.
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
        // No target is registered yet, and the call reports that by returning false. The recorder
        // declared in the next line registers itself, after which the same call succeeds.
        QVERIFY(!RunTimedExport(31));
        RecordingExport exporter;
        // Position 0 is a valid one and still appears in the file name.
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
            // A dock width is settled only once the layout has run and its events have been
            // handled; reading it earlier would give the old value.
            const auto settle = [&form] {
                form.layout()->activate();
                QCoreApplication::processEvents();
            };
            // A width of 0 stands for no stored width and gives the standard 154.
            form.ShowDockPanel(0);
            settle();
            QCOMPARE(form.Panel2->width(), 154);
            form.ShowDockPanel(200);
            settle();
            QCOMPARE(form.Panel2->width(), 200);
            // The course panel is docked to the right of Panel1, and the two do not overlap.
            QVERIFY(form.Panel1->geometry().right() < form.Panel2->geometry().left());

            form.Panel2->setFloating(true);
            QVERIFY(StartupOptions.CSBarFloating);
            // The docked width is stored at the moment of tearing off, while it is still known.
            QCOMPARE(StartupOptions.CSBarWidth, 200);
            QVERIFY(form.Panel2->isWindow());
            // A tool window of the main one: kept above it, not above other programs.
            QCOMPARE(form.Panel2->windowType(), Qt::Tool);
            QCOMPARE(form.Panel2->parentWidget(), &form);
            // The floating window is made wider on purpose. Docked again, the panel must return to
            // the stored 200 and not take over the 260.
            form.Panel2->resize(260, form.Panel2->height());

            form.Panel2->setFloating(false);
            QVERIFY(!StartupOptions.CSBarFloating);
            settle();
            QCOMPARE(form.Panel2->width(), 200);
            form.resize(1100, 600);
            settle();
            QCOMPARE(form.Panel2->width(), 200);

            // Torn off once more before closing, so the settings are written with the floating
            // state on.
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
        // This is the state before the first click; the "edit" row later triggers a button that is
        // already down and still expects it to be passed on.
        QVERIFY(bar->findChild<QAction *>(QStringLiteral("tbEdit"))->isChecked());

        // A plain widget is enough as the course bar: the form finds the buttons to press by their
        // object names inside the panel's widget.
        auto *courseBar = new QWidget;
        QStringList pressed;
        for (const char *name : {"sbEdit", "sbContAdd", "sbText", "sbTitle"}) {
            auto *b = new QPushButton(courseBar);
            b->setObjectName(QLatin1String(name));
            // The button is also the context object of the connection, so the connection ends with
            // it.
            connect(b, &QPushButton::clicked, b, [&pressed, b] { pressed << b->objectName(); });
        }
        // The dock panel becomes the owner of the widget and deletes it together with the buttons.
        form.Panel2->setWidget(courseBar);

        QAction *action = bar->findChild<QAction *>(button);
        action->trigger();
        // Exactly one press is allowed: no second press of the same button and none of the others.
        QCOMPARE(pressed, QStringList {courseButton});
        QVERIFY(action->isChecked());
        // Of the four actions only the triggered one may be down, as in a set of radio buttons.
        for (QAction *other : bar->actions())
            QCOMPARE(other->isChecked(), other == action);
    }

    // The developer test item shows only on a development machine: the project file lies in
    // the program folder, in any letter case.
    void developerTestItemOnlyOnADevelopmentMachine_data()
    {
        QTest::addColumn<QString>("projectFile");
        QTest::newRow("none") << QString();
        QTest::newRow("trkn.dpr") << QStringLiteral("trkn.dpr");
        QTest::newRow("TRKN.DPR") << QStringLiteral("TRKN.DPR");
    }
    void developerTestItemOnlyOnADevelopmentMachine()
    {
        QFETCH(QString, projectFile);
        QTemporaryDir program;
        // The shipped files are linked into a temporary program folder, so the form finds its
        // tables there and the project file can be added without touching the real folder.
        const QDir share(QStringLiteral(TRELKIN_SHARE_DIR));
        // A developer's own project file in share/ stays out.
        for (const QString &name : share.entryList(QDir::Files)) {
            if (name.compare(QLatin1String("trkn.dpr"), Qt::CaseInsensitive) != 0)
                QVERIFY(QFile::link(share.filePath(name), program.filePath(name)));
        }
        if (!projectFile.isEmpty()) {
            // An empty file is enough; only its name is looked for.
            QFile file(program.filePath(projectFile));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The folder has to be in place before the form starts, since FormCreate is what the
        // visibility of the item is checked after.
        ProgramFolder = program.path();
        ScriptedDialogs dialogs;
        store.close();
        TMainForm form;
        form.FormCreate();
        QCOMPARE(form.MenuItem(QStringLiteral("Pokus2"))->isVisible(), !projectFile.isEmpty());
        form.FormDestroy();
    }

    void menusFollowTheEventAndWhatIsBuilt()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        EventSettingsBuf.StageCount = 3;
        // The second stage is a relay, so the menus have to follow the flags of the stage switched
        // to and not only the number of stages.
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
        // A null menu means that this is an item to choose and not the head of a submenu.
        QVERIFY(form.MenuItem(QStringLiteral("Classes2"))->menu() == nullptr);
        // init turned UseDBTables off, so the whole event administration menu is disabled here.
        QVERIFY(form.MenuItem(QStringLiteral("EventAdmin"))->isEnabled() == UseDBTables);
        QVERIFY(!form.MenuItem(QStringLiteral("Results2"))->isVisible());
    }

    // An item whose command is wired must be reachable, and an item counted as built must do
    // something when chosen.
    void builtItemsAreExactlyTheWiredOnes()
    {
        TMainForm form;
        // Wrong names are collected and compared at the end, so a single run lists all items that
        // disagree.
        QStringList wrong;
        for (const TMenuCaption &c : MainMenuCaptions()) {
            const QString name = QLatin1String(c.Name);
            QAction *item = form.MenuItem(name);
            QVERIFY2(item, qPrintable(name));
            // Submenus and separators have no command, so there is nothing to compare for them.
            if (item->menu() || item->isSeparator()) continue;
            // Disconnecting answers whether the form handles it; the form is thrown away.
            const bool wired = QObject::disconnect(item, &QAction::triggered, &form, nullptr);
            // The comparison works both ways: it catches an item that is connected but not counted
            // as built, and one counted as built that does nothing.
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
        // The dialog is cancelled, and the pattern file has to exist all the same: opening the
        // editor is enough to create it.
        QVERIFY(WithModal<TPunchEditDlg>(
            [&] { form.MenuItem(QStringLiteral("Editpunchpattern1"))->trigger(); },
            [](TPunchEditDlg &dlg) { dlg.reject(); }));
        QVERIFY(QFile::exists(PunchPatternFileName()));

        // The export has one control to write. It has no pattern yet, so the pattern found after
        // the import can come only from the file.
        QVERIFY(AddControl(31, pkControl, QString(), 0, 0));
        const QString file = store.dataFolder() + QStringLiteral("/c.PUN");
        files.answers = {file};
        form.MenuItem(QStringLiteral("Exportpunchesforcontrols1"))->trigger();
        QCOMPARE(QFileInfo(file).size(), 9);
        // The exported file is overwritten with a line that gives control 31 the pattern K.
        WriteFileBytes(file, " 31 K\r\n");
        files.answers = {file};
        form.MenuItem(QStringLiteral("Importpunchesforcontrols1"))->trigger();
        // Finding the control loads it into ControlBuf, which the next line reads; without this
        // the buffer could still hold the state before the import.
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
        // Set before the dialog opens, so that OK has to hide the coordinate label when it
        // refreshes the window.
        TrknConfig.ShowCoordinates = false;
        QAction *item = form.MenuItem(QStringLiteral("OptCourses1"));
        QVERIFY(item->isEnabled());
        QVERIFY(WithModal<TFOptCourses>([item] { item->trigger(); },
            [](TFOptCourses &dlg) {
                // The typed texts have to reach the map view as numbers, decimal part and sign
                // included, and through a single "place" call.
                dlg.seBMPx->setText(QStringLiteral("25.5"));
                dlg.seBMPy->setText(QStringLiteral("-4"));
                QTest::mouseClick(dlg.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            }));
        QCOMPARE(view.calls, QStringList {QStringLiteral("place")});
        QCOMPARE(view.cornerX, 25.5);
        QCOMPARE(view.cornerY, -4.0);
        QCOMPARE(view.redraws, 1);
        QVERIFY(!form.lbCoor->isVisibleTo(&form));
        // OK marks the event as changed. The test clears the flag itself, so the next one does not
        // start with unsaved changes.
        QVERIFY(DataChanged);
        DataChanged = false;
        TrknConfig.ShowCoordinates = true;
    }

    // Every item of the menus, chosen on an event with what each command needs: an enabled
    // item reaches its target with the arguments of its command, a disabled one lacks its
    // command for a reason the note gives or is switched off by the event.
    void everyItemReachesItsTarget_data()
    {
        QTest::addColumn<bool>("relay");
        QTest::newRow("two stages") << false;
        QTest::newRow("relay, picture shown") << true;
    }
    void everyItemReachesItsTarget()
    {
        QFETCH(bool, relay);
        ScriptedDialogs dialogs;
        // Commands that ask for confirmation go on only with Yes, and only then do they reach
        // their target.
        dialogs.defaultAnswer = mrYes;
        ScriptedFileDialog files;
        FakeMapView view;
        UseDBTables = true; // the competitors' side of the menus is on
        EventSettingsBuf.StageCount = 2;
        EventSettingsBuf.TeamStage[1] = relay ? 1 : 0;
        // Several commands stop with a warning when there are no classes; one class lets them
        // through.
        QVERIFY(EventStore::addClass(QStringLiteral("H21")) > 0);
        const QString bitmap = store.dataFolder() + QStringLiteral("/map.bmp");
        writeBitmap(bitmap);
        // The command that reads the backup needs such a file to exist. Its content does not
        // matter, because the reading itself is only recorded.
        WriteFileBytes(CurrentEventName + QStringLiteral(".~VR"), "backup");
        TMainForm form;
        form.MapView = &view;
        // The picture is loaded for real, which works only because the recorder is declared
        // further down. Without it, in the first row, the items that need a picture must be
        // disabled.
        if (relay) QVERIFY(form.LoadMapTemplate(bitmap, false, false));
        // The hidden items too, as where the window shows them: hidden, Qt disables them.
        for (const TMenuCaption &c : MainMenuCaptions())
            form.MenuItem(QLatin1String(c.Name))->setVisible(true);
        // Works out the enabled state again after all items have been made visible.
        form.ApplyMenuCaptions();
        RecordingTargets targets;

        int hours = 0;
        int minutes = 0;
        // The simulator is opened with the zero time of the event, so the expected call further
        // down is put together from these two values.
        CurrentZeroTime(hours, minutes);
        // What an item should reach, together with the texts typed into its prompts and the files
        // picked in its dialogs. An entry written {{}} expects no recorded call: the form does the
        // work itself or stops with a message.
        struct Expected
        {
            QStringList calls;
            QStringList inputs = {};
            QStringList files = {};
        };
        // Neither this file nor the report is written to disk. They are only names for the dialogs
        // to return, and the functions that would open them are recorded.
        const QString other = store.dataFolder() + QStringLiteral("/other.bmp");
        const QString report = store.dataFolder() + QStringLiteral("/list.QER");
        // The calls are listed in the order they have to happen. Printing preliminary results, for
        // one, opens the ticket printer, recalculates and closes the printer again.
        QHash<QString, Expected> expected = {
            {"Importstage1", {{"ImportStageData()"}}},
            {"ImportSPORTidentformat1", {{"RunImportSIResultsDialog()"}}},
            {"ImportWOC2003", {{"ImportSplitTimesWOC2003()"}}},
            {"ImportWOC2008mn", {{"ImportSplitTimesWOC2008()"}}},
            {"FilePrintItem", {{"AskPrintWindow()"}}},
            {"Descriptions", {{"ShowPrintSelection(1)"}}},
            {"Cards", {{"ShowPrintSelection(3)"}}},
            // The print window is not set: maps only warn.
            {"Maps", {{}}},
            {"Compressdata1", {{"ConfirmAndCompressData()"}}},
            {"Readdatafrombackup1", {{"ReadDataFromBackup()"}}},
            {"Opentemplate1",
                {{"LoadMapTemplate(" + quoted(other) + ", false, false)"}, {}, {other}}},
            {"Closetemplate1", {{"ClearPicture()"}}},
            {"Refresh1", {{"Redraw()"}}},
            {"Move1", {{"BeginZoomFrame(1)"}}},
            {"Zoomin1", {{"ZoomTo(2)"}}},
            {"Zoomout1", {{"ZoomTo(0.5)"}}},
            {"Entire1", {{"ZoomEntire()"}}},
            {"UndoView1", {{"UndoView()"}}},
            {"Dimmedmap1", {{"SetDimmed(true)"}}},
            {"N0125x1", {{"ZoomTo(0.125)"}}},
            {"N0251", {{"ZoomTo(0.25)"}}},
            {"N05x1", {{"ZoomTo(0.5)"}}},
            {"N075x1", {{"ZoomTo(0.75)"}}},
            {"N1x1", {{"ZoomTo(1)"}}},
            {"N151", {{"ZoomTo(1.5)"}}},
            {"N2x1", {{"ZoomTo(2)"}}},
            {"N4x1", {{"ZoomTo(4)"}}},
            {"Other1", {{"ZoomTo(3.5)"}, {"3.5"}}},
            {"Lockcontrols1", {{}}},
            // The stage has no points: the code is not found.
            {"Findcontrol1", {{}, {"31"}}},
            {"Importcoordinates1", {{"ImportControlCoordinates()"}}},
            {"Changecodeofcontrol1", {{"ChangeControlCode(0, 0)"}}},
            {"Ordercontrols1", {{"OrderControlsByClass()"}}},
            {"Stretchcontrols1", {{"StretchControls()"}}},
            {"Generatetextdescriptions1", {{"GenerateTextDescriptions()"}}},
            {"Editpunchpattern1", {{"ShowPunchEditor()"}}},
            {"Exportpunchesforcontrols1", {{"ExportControlPunches()"}}},
            {"Importpunchesforcontrols1", {{"ImportControlPunches()"}}},
            // No class is picked for the cards of one class; all classes need none.
            {"Punchingcard1", {{}}},
            {"Forallclasses1", {{"ShowPunchCards(2)"}}},
            {"Forallteamsinclass1", {{}}},
            {"Setcourse1", {{"ShowSetCourse()"}}},
            {"Calculatelengths1", {{"CalculateCourseLengths(0)"}}},
            {"EnterClimbing1", {{"ShowClimbEditor()"}}},
            // The stage has neither courses nor points: both editors refuse.
            {"Courses1", {{}}},
            {"Kontroly1", {{}}},
            {"Piktogramy1", {{"ShowDescriptionEditor(0)"}}},
            {"Editvariants1", {{"ShowEditVariants()"}}},
            {"ImportteamvariantsfromOCAD1",
                {{"ImportTeamVariantsOcad(" + quoted(other) + ")"}, {}, {other}}},
            {"IOFXML1", {{"ImportCoursesIofXml()"}}},
            {"ImportRoute1", {{"ImportRunnerRoutes()"}}},
            {"ImportResults1", {{"RunImportTextResultsDialog()"}}},
            {"ImportSWE1", {{"ImportSWESplitTimes()"}}},
            {"SelectRoutes1", {{"SelectShownRoutes()"}}},
            {"Preparerunnersway1", {{"PrepareRunnersWayForSelection(0, 0)"}}},
            // Without the bar the item has nothing to show.
            {"ShowCSBar1", {{}}},
            {"Movemap1", {{"SetMapToolMode(6)"}}},
            {"Movecontrols1", {{"SetMapToolMode(7)"}}},
            {"TRKNTXT1", {{"ImportCoursesTxt()"}}},
            {"ExportCoursesIOFXML", {{"ExportCoursesIofXml()"}}},
            {"Classes1", {{"ShowClassesEditor(1)"}}},
            {"Entryintervals1", {{"ShowClassesEditor(2)"}}},
            {"Checkintervals1", {{"CheckStartIntervals(1)"}}},
            {"Codesbyclasses1", {{"ReportCodeSequences(1, false)"}}},
            {"Codesbycourses1", {{"ReportCodeSequences(1, true)"}}},
            {"Classesbycourses1", {{"ReportClassesByCourses(1)"}}},
            {"Statisticsaboutleg1", {{"ReportLegUsage(1)"}}},
            {"Classesbyfirstcontrols1", {{"ReportFirstControls(1)"}}},
            {"Statisticsaboutcontrols1", {{"ReportControlLoad(1)"}}},
            {"Classesandcourses1", {{"ReportControlUsage(1)"}}},
            {"Lengthsforallteams1", {{"ReportRelayLengths(1)"}}},
            {"Climbingforallteams1", {{"ReportRelayClimb(1)"}}},
            {"Codesforallteams1", {{"ReportRelayCodes(1)"}}},
            {"Exportclasses1", {{"ExportClassesToText()"}}},
            {"Wholeclass1", {{"DrawVariantsClass(1)"}}},
            {"Addtoclass1", {{"DrawVariantsClass(2)"}}},
            {"Allclasses1", {{"DrawVariantsAllClasses()"}}},
            {"Competitors1", {{"ShowCompetitorsWindow()"}}},
            {"StartForclass1", {{"RunStartListsWizard()"}}},
            {"ResultForclass2", {{"RunResultListsWizard()"}}},
            {"AutomaticResults1", {{"ShowAutomaticResults()"}}},
            {"Timetaking1", {{"ShowFinishWindow()"}}},
            {"RunAppSrv1", {{"ShowAppServer()"}}},
            {"ConnectServer", {{"ConnectServerClick()"}}},
            {"PostOffice", {{"ShowPostOffice()"}}},
            {"PrintSplits", {{"ShowPrintSplits()"}}},
            {"onlineresults", {{"ShowOnlineResultsFtp()"}}},
            {"ResetSemafor1", {{"ResetBusySemaphores()"}}},
            {"Liveresults1", {{"ShowSpectatorResults()"}}},
            {"SpectatorControl1", {{"ShowSpectatorControl()"}}},
            {"OptSpectators1", {{"ShowSpectatorOptions()"}}},
            {"Speaker", {{"ShowSpeaker()"}}},
            {"Competitor1", {{"ShowCompetitorWindow(\"\", false)"}}},
            {"Clubs1", {{"ShowClubsEditor()"}}},
            {"ClassesEvent1", {{"ShowClassesEditor(3)"}}},
            {"mnuRentedCardsList",
                {{"ShellRunProgram(\"notepad\", " + quoted(RentalCardsFileName()) + ")"}}},
            {"Markrentedcards2", {{"MarkRentedCards()"}}},
            {"AssignGroups1", {{"AssignStartGroupsByClub()"}}},
            {"Rotategroups1", {{"RotateStartGroups()"}}},
            {"Clubs2", {{"WriteClubFeesList(1)"}}},
            {"Classes2", {{"WriteClassesOverview(1)"}}},
            {"Duplicates1", {{"ListDuplicates(false)"}}},
            {"Finishqueue1", {{"ShowFinishQueueWindow()"}}},
            {"Viewcard1", {{"ShowECardView()"}}},
            {"Printtickets1", {{"ShowFinishTickets()"}}},
            {"Finishtimes1", {{"ShowFinishTimes()"}}},
            {"FinishtimesCOMET1", {{"ShowFinishTimesComet()"}}},
            {"ReadSIRadio1", {{"ShowReadRadio()"}}},
            {"StartQueue1", {{"ShowStartQueue()"}}},
            {"Pokus2", {{"RunSelfTests()"}}},
            {"SimulatorofSPORTident1",
                {{QStringLiteral("ShowSISimulator(%1, %2)").arg(hours).arg(minutes)}}},
            {"Recalculateresults1", {{"RecalcFromFinishQueue(1, 0, 0, 0, 0)"}}},
            {"Printpreliminaryresults1",
                {{"OpenTicketPrinterPort(true)", "RecalcFromFinishQueue(2, 0, 0, 0, 0)",
                    "OpenTicketPrinterPort(false)"}}},
            {"Printpreliminaryresultsbyclub1",
                {{"OpenTicketPrinterPort(true)", "PrintPreliminaryResultsByClub()",
                    "OpenTicketPrinterPort(false)"}}},
            {"ReadSIlog1", {{"ReadCompetitorsFromLog()"}}},
            {"ReadFTlog1", {{"LoadFinishTimesFile()"}}},
            {"Movestarttime1", {{"ShiftStartTimes()"}}},
            {"Movepunchtimes1", {{"ShiftPunchTimes()"}}},
            {"RelayStart01", {{"SetRelayStartsToZero()"}}},
            {"ListOfNotFinished1", {{"ListNotFinished(1)"}}},
            {"ForceRefreshbuffers1", {{"RefreshAllTables()"}}},
            {"RefreshBuffers2", {{}}},
            {"Calculateplaces1", {{"CalculateSplitPlaces()"}}},
            {"Calculatestages1", {{"CalculateStageTotals(1, 1, 0)"}}},
            {"CalculateRelayPlaces1", {{"CalculateStageTotals(0, 0, 1)"}}},
            {"Calculatepoints1", {{"RunCalculatePointsDialog()"}}},
            {"StartForstart1", {{"WriteStarterStartList(1, 0)"}}},
            {"ListCompByCards1", {{"WriteECardStartList(1)"}}},
            {"OptApplication1", {{"TFOptApp()"}}},
            {"OptEvent1", {{"TFOptEvent()"}}},
            {"OptCourses1", {{"TFOptCourses()"}}},
            {"OptEventAdmin1", {{"ShowEventAdminOptions(2)"}}},
            {"OptAnalysis1", {{"ShowAnalysisOptions(1)"}}},
            {"mniUpdatePersonArchive", {{"ShowPersonArchiveUpdate()"}}},
            {"mniUpdateClubArchive", {{"ShowClubArchiveUpdate()"}}},
            {"Table1", {{"ShowAnalysisTable()"}}},
            {"Legsplittimes1", {{"ShowAnalysisSplittimes()"}}},
            {"Chart1", {{"ShowAnalysisChart()"}}},
            {"CompareLegs1", {{"ShowAnalysisLegs()"}}},
            {"Animation1", {{"ShowSimulation()"}}},
            {"ExportforWWW1", {{"ShowAnalysisWebExport()"}}},
            {"Prn2BMP1",
                {{"ShowPrintToBmp("
                    + quoted(LangText("Převod souboru Epson do BMP", "Convert Epson file to BMP"))
                    + ")"}}},
            {"Reports2", {{"ShellRunProgram(\"notepad\", " + quoted(report) + ")"}, {}, {report}}},
            {"SplitTimesFormat",
                {{"ShellRunProgram(\"notepad\", " + quoted(report) + ")"}, {}, {report}}},
            {"TemplateDPI1",
                {{"SetBmpDpi(" + quoted(bitmap) + ", 300)", "ClearPicture()",
                     "LoadMapTemplate(" + quoted(bitmap) + ", true, false)"},
                    {"300"}}},
            {"Plotterdriver1", {{"ShowPlotterDefinition()"}}},
            {"Takecoordinatesbyplotter1", {{"TakeCoordinatesByPlotter()"}}},
            {"Reindex1", {{"ReindexTables()"}}},
            {"Stage", {{"SwitchStage(2, false)"}, {"2"}}},
            {"Indexuj1", {{"RebuildCourseSettingIndexes()"}}},
        };
        // The tool-bar toggles and the retired hidden items reach no target.
        for (const char *name : {"ShowMainToolBar1", "ShowViewToolBar1", "ShowCSToolBar1",
                 "ShowEAToolBar1", "ShowAnalToolBar1", "ShowCMToolBar1", "StartForclub1",
                 "Forclassmultistage1", "Forclubmultistage1", "Forclassrelay1",
                 "Forclasswithsplittimes1", "ExportIOF1", "Exportresults1", "Multistageresults1",
                 "Relayresults1", "Classresultswithsplittimes1", "Relayresults2"})
            expected.insert(QLatin1String(name), {{}});

        // The state repeats by hand what was set up above for the form. The two have to be changed
        // together, because the rules worked out from it decide which disabled items are accepted.
        TMenuState state;
        state.UseDBTables = true;
        state.Relay = relay;
        state.Stages = 2;
        state.PictureLoaded = relay;
        state.MapWindow = true;
        const QHash<QString, bool> rules = MenuEnablingRules(state);
        QStringList wrong;
        QStringList reached;
        // Whether each can be chosen is taken before any is: closing the template, for one,
        // switches "Entire map" off.
        QSet<QString> choosable;
        // An item counts as choosable only if all the menus above it are enabled too.
        for (const TMenuCaption &c : MainMenuCaptions()) {
            if (reachable(form, QLatin1String(c.Name))) choosable.insert(QLatin1String(c.Name));
        }
        QStringList order;
        for (const TMenuCaption &c : MainMenuCaptions())
            order << QLatin1String(c.Name);
        // ... so the commands that close it come last.
        std::stable_partition(order.begin(), order.end(), [](const QString &name) {
            // The partition is stable, so all other items keep their menu order and only these two
            // move to the end.
            return name != QLatin1String("Closetemplate1") && name != QLatin1String("TemplateDPI1");
        });
        for (const QString &name : std::as_const(order)) {
            QAction *item = form.MenuItem(name);
            // Submenus have no command, and the window's own commands would really create, open or
            // save events here.
            if (item->menu() || windowOwnCommand(name)) continue;
            if (!choosable.contains(name)) {
                // A disabled item is accepted when its command is not built and the list names it,
                // or when the rules switch it off. An item without a rule counts as enabled, so
                // being disabled is then an error.
                const bool missing = !MenuCommandBuilt(name) && missingCommands().contains(name);
                if (!missing && rules.value(name, true))
                    wrong << name + QStringLiteral(": disabled without a reason");
                continue;
            }
            // Catches an entry that has become out of date: the item can be chosen, yet the list
            // still names it.
            if (missingCommands().contains(name))
                wrong << name + QStringLiteral(": listed missing");
            // A new menu item ends up here until it is given an entry in the table above.
            if (!expected.contains(name)) {
                wrong << name + QStringLiteral(": no target expected");
                continue;
            }
            const Expected &e = expected.value(name);
            // The picture the template commands work on is back before each.
            EventSettingsBuf.MapFileName[1] = bitmap;
            // Dimming is a toggle, and the table expects it to be switched on, so the flag has to
            // be 0 before each item.
            EventSettingsBuf.DimmedMap = 0;
            // Both lists are replaced for every item, so an answer that one command left unused
            // cannot be taken by the next.
            dialogs.inputs = e.inputs;
            files.answers = e.files;
            targets.calls.clear();
            item->trigger();
            // Too many calls are as wrong as too few, and so is another order.
            if (targets.calls != e.calls)
                wrong << name + QStringLiteral(": ") + targets.calls.join(QStringLiteral("; "));
            reached << name;
        }
        // The check comes after the loop, so a failure shows every wrong item with what it
        // reached, one to a line.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // Each state leaves out only the items its rules switch off.
        QVERIFY(reached.contains(
            relay ? QStringLiteral("CalculateRelayPlaces1") : QStringLiteral("Classes2")));
        QVERIFY(reached.contains(QStringLiteral("Calculatestages1")));
        // The whole map can be shown only when there is a picture, and only the relay row has one.
        QCOMPARE(reached.contains(QStringLiteral("Entire1")), relay);
    }

    // The runner's way of the course selected on the map becomes a new line, selected for the
    // repaint that shows it; afterwards nothing is selected.
    void preparesRunnersWayOfTheSelectedCourse()
    {
        ScriptedDialogs dialogs;
        CurrentStage = 1;
        // Three corners of an L. The course below names only control 31, yet the line has to run
        // from point 1 through 31 to point 21.
        CourseFixture::addPoint(1, 10, 10);
        CourseFixture::addPoint(31, 50, 10);
        CourseFixture::addPoint(21, 50, 50);
        const int32_t courseId
            = CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("C1"), {31}));
        // A real map window is used here and not the fake view, since the test follows its
        // selection and its repaint.
        TMapForm map;
        TMainForm form;
        form.ApplyMenuCaptions();
        map.SetSelection(skCourseElement, courseId);
        // -1 stays if no repaint happens at all, so that case cannot be taken for a selection.
        qint32 shown = -1;
        // The selection is read at the moment of the repaint, because it is cleared again before
        // the command returns.
        connect(&map, &TMapForm::MapRedrawn, this, [&] { shown = map.SelectionKind; });
        form.MenuItem(QStringLiteral("Preparerunnersway1"))->trigger();
        const QList<int32_t> lines = EventStore::liveIds(rkLine);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(CourseFixture::linePoints(lines.first()),
            QList<QPointF>({{10, 10}, {50, 10}, {50, 50}}));
        QCOMPARE(shown, qint32(skLine));
        QCOMPARE(map.SelectionId, lines.first());
        // Kind 0 means that nothing is selected. The id of the line is left standing, and without
        // a kind it has no effect.
        QCOMPARE(map.SelectionKind, 0);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtInformation);
    }

    // OK in the event options brings the menus and the course-setting bar up to the new stage
    // count and relay flags.
    void eventOptionsRefreshMenusAndCourseBar()
    {
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        // One stage and no relay: multi-stage and relay commands have to be off before the dialog,
        // so that their change can be seen afterwards.
        EventSettingsBuf.StageCount = 1;
        EventSettingsBuf.TeamStage[1] = 0;
        TMainForm form;
        form.resize(900, 640);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CreateCourseBar(TMyIniFile(ProgramIniFileName()));
        QVERIFY(ToolMap);
        form.ApplyMenuCaptions();
        // The stage buttons count from 0, so index 1 is the second stage. With three stages the
        // indexes 1 and 2 are enabled and 3 is not.
        QVERIFY(!ToolMap->StageButtons[1]->isEnabled());
        QVERIFY(!form.MenuItem(QStringLiteral("Calculatestages1"))->isEnabled());
        QVERIFY(!form.MenuItem(QStringLiteral("Forclassrelay1"))->isEnabled());

        QVERIFY(WithModal<TFOptEvent>(
            [&form] { form.MenuItem(QStringLiteral("OptEvent1"))->trigger(); },
            [](TFOptEvent &dialog) {
                dialog.seStages->SetValue(3);
                dialog.chbRelay->setChecked(true);
                // The handler of OK is called directly; it stores the settings and ends the
                // dialog.
                dialog.btOKClick();
            }));
        QCOMPARE(EventSettingsBuf.StageCount, int16_t(3));
        QVERIFY(ToolMap->StageButtons[1]->isEnabled());
        QVERIFY(ToolMap->StageButtons[2]->isEnabled());
        QVERIFY(!ToolMap->StageButtons[3]->isEnabled());
        // The rules now allow the command, so what is left to decide is whether it is built.
        QCOMPARE(form.MenuItem(QStringLiteral("Calculatestages1"))->isEnabled(),
            MenuCommandBuilt(QStringLiteral("Calculatestages1")));
        QCOMPARE(form.MenuItem(QStringLiteral("Forclassrelay1"))->isEnabled(),
            MenuCommandBuilt(QStringLiteral("Forclassrelay1")));

        // Fewer stages than the current one: work goes on in the last stage left.
        QVERIFY(form.SwitchStage(3, false));
        QVERIFY(WithModal<TFOptEvent>(
            [&form] { form.MenuItem(QStringLiteral("OptEvent1"))->trigger(); },
            [](TFOptEvent &dialog) {
                // The current stage is 3 at this point, and reducing the count to 1 would leave it
                // outside the event.
                dialog.seStages->SetValue(1);
                dialog.btOKClick();
            }));
        QCOMPARE(EventSettingsBuf.StageCount, int16_t(1));
        QCOMPARE(int(CurrentStage), 1);
        // Tab 0 is stage 1, so the bar has to show the same stage as CurrentStage.
        QCOMPARE(ToolMap->tcStages->currentIndex(), 0);
        QVERIFY(!ToolMap->StageButtons[1]->isEnabled());
        form.FormClose();
    }

    // The course-setting bar comes docked in the dock panel, follows the main window's stage
    // switch, floats when torn off and docks again, and the menu item hides and shows it; its
    // place is kept for the next start.
    void courseBarDocksAndFloats()
    {
        QTemporaryDir settings;
        SettingsFolder = settings.path();
        ScriptedDialogs dialogs;
        // Stage 1 gets five courses and stage 2 only one, so the length of the list tells which
        // stage the bar is showing.
        EventSettingsBuf.StageCount = 3;
        for (const char *name : {"H21", "D21", "H35", "D35", "H45"})
            QVERIFY(EventStore::addCourse(1, QLatin1String(name)) > 0);
        QVERIFY(EventStore::addCourse(2, QStringLiteral("OPEN")) > 0);
        TMainForm form;
        form.resize(900, 640);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CreateCourseBar(TMyIniFile(ProgramIniFileName()));
        QVERIFY(ToolMap);
        QCOMPARE(form.Panel2->widget(), ToolMap);
        // The bar has to be part of the main window, not a window of its own, as long as the panel
        // is docked.
        QVERIFY(ToolMap->isVisible() && !ToolMap->isWindow());
        QVERIFY(!form.Panel2->isFloating() && form.Panel2->isVisible());
        QAction *item = form.MenuItem(QStringLiteral("ShowCSBar1"));
        QVERIFY(item->isChecked());
        QCOMPARE(ToolMap->ListBox1->count(), 5);
        QVERIFY(!ToolMap->StageButtons[3]->isEnabled());
        ToolMap->SelectCourse(QStringLiteral("H35"));
        QCoreApplication::processEvents();
        // The folder has to exist before the picture is saved, since saving does not create it.
        QDir().mkpath(QStringLiteral("/tmp/shots/77"));
        QVERIFY(form.grab().save(QStringLiteral("/tmp/shots/77/docked.png")));

        // The bar's tab asks the main window, which switches and refreshes the bar.
        ToolMap->tcStages->setCurrentIndex(1);
        // Changing the tab alone must switch the stage of the whole program, after which the list
        // holds the one course of stage 2.
        QCOMPARE(CurrentStage, 2);
        QCOMPARE(ToolMap->ListBox1->count(), 1);

        form.Panel2->setFloating(true);
        // The state is kept twice, in the options for the next start and in the bar itself, and
        // the two have to change together.
        QVERIFY(StartupOptions.CSBarFloating && ToolMap->Floating);
        form.Panel2->resize(154, 560);
        QCoreApplication::processEvents();
        QVERIFY(form.Panel2->isVisible() && ToolMap->isVisible());
        QVERIFY(form.Panel2->grab().save(QStringLiteral("/tmp/shots/77/floating.png")));

        // Hiding and showing is tried while the panel floats; the item has to act on the panel
        // wherever it is.
        item->trigger();
        QVERIFY(form.Panel2->isHidden() && !item->isChecked());
        item->trigger();
        QVERIFY(form.Panel2->isVisible() && item->isChecked());
        form.Panel2->setFloating(false);
        QVERIFY(!StartupOptions.CSBarFloating && !ToolMap->Floating);

        form.FormClose();
        const TMyIniFile ini(ProgramIniFileName());
        // The fallback values are the opposite of what is expected here and in the next line, so a
        // key that was not written makes the check fail.
        QVERIFY(ini.ReadBool(QStringLiteral("ToolBars"), QStringLiteral("CSBarOn"), false));
        QVERIFY(!ini.ReadBool(QStringLiteral("ToolBars"), QStringLiteral("CSBarFloating"), true));
    }

    // The template resolution asks for the new DPI with the present one and loads the picture
    // again at the same place.
    void templateResolutionKeepsThePicture()
    {
        ScriptedDialogs dialogs;
        FakeMapView view;
        TMainForm form;
        form.MapView = &view;
        const QString bitmap = store.dataFolder() + QStringLiteral("/map.bmp");
        writeBitmap(bitmap);
        // The picture file is stored for each stage, and index 1 is the stage the form works on
        // here.
        EventSettingsBuf.MapFileName[1] = bitmap;
        RecordingTargets targets;
        // Blanks around and inside the number are dropped, so " 3 00 " is read as 300.
        dialogs.inputs = {QStringLiteral(" 3 00 ")};
        form.TemplateDPI1Click();
        // The prompt shows the file name without its folder and offers the present 150 DPI, worked
        // out from the dots per metre in the file.
        QCOMPARE(dialogs.queries, QStringList {QStringLiteral("map.bmp|New DPI|150")});
        // The order matters: the file gets its new resolution first, then the old picture is
        // dropped, and only then is the file loaded again.
        QCOMPARE(targets.calls,
            QStringList({"SetBmpDpi(" + quoted(bitmap) + ", 300)", "ClearPicture()",
                "LoadMapTemplate(" + quoted(bitmap) + ", true, false)"}));
        // No template: nothing is asked.
        EventSettingsBuf.MapFileName[1].clear();
        form.TemplateDPI1Click();
        // The count is still the one from before: without a template the command ends before it
        // asks.
        QCOMPARE(dialogs.queries.size(), 1);
    }

    // Maps need the print window; descriptions and cards do not.
    void mapsWarnUntilThePrintWindowIsSet()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        RecordingTargets targets;
        // A rectangle of zeros is what counts as not set.
        EventSettingsBuf.PrintWindowRect = TRealRect();
        form.MapsClick();
        QCOMPARE(targets.calls, QStringList());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("First set print window"));
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        form.DescriptionsClick();
        form.CardsClick();
        // One side other than zero is enough for the window to count as set, so the same command
        // now goes through.
        EventSettingsBuf.PrintWindowRect.Right = 120;
        form.MapsClick();
        QCOMPARE(targets.calls,
            QStringList(
                {"ShowPrintSelection(1)", "ShowPrintSelection(3)", "ShowPrintSelection(2)"}));
        // Still the one warning from the first try; the later commands added none.
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    // An open print selection keeps the print commands and their buttons locked, also when
    // the menus are set afresh; control cards stay off until they are built.
    void printLockHoldsThroughMenuCaptions()
    {
        TMainForm form;
        form.ApplyMenuCaptions();
        // Reads the menu item and its tool button together, since locking one and leaving the
        // other free would keep the command within reach.
        const auto enabled = [&form](const char *item, const char *button) {
            QAction *b = form.findChild<QAction *>(QLatin1String(button));
            return QList<bool> {form.MenuItem(QLatin1String(item))->isEnabled(), b->isEnabled()};
        };
        QCOMPARE(enabled("Descriptions", "tbDescriptions"), QList<bool>({true, true}));
        QCOMPARE(enabled("Cards", "tbCards"), QList<bool>({true, true}));
        form.LockPrintCommands(true);
        // Setting the captions works out the enabled state of all items again, and this must not
        // undo the lock.
        form.ApplyMenuCaptions();
        for (const auto &[item, button] : {std::pair {"Descriptions", "tbDescriptions"},
                 std::pair {"Maps", "tbMaps"}, std::pair {"Cards", "tbCards"}})
            QCOMPARE(enabled(item, button), QList<bool>({false, false}));
        form.LockPrintCommands(false);
        // Once unlocked, the commands are available again without the menus being set afresh.
        QCOMPARE(enabled("Maps", "tbMaps"), QList<bool>({true, true}));
        QCOMPARE(enabled("Cards", "tbCards"), QList<bool>({true, true}));
    }

    void stageInputSwitchesOnlyToAStage_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("stage");
        // With three stages 0 is just below the range and 11 well above it; both leave stage 1 as
        // it was.
        QTest::newRow("0") << QStringLiteral("0") << 1;
        QTest::newRow("11") << QStringLiteral("11") << 1;
        QTest::newRow("letters") << QStringLiteral("abc") << 1;
        // A null string stands for a cancelled prompt.
        QTest::newRow("cancelled") << QString() << 1;
        QTest::newRow("3") << QStringLiteral("3") << 3;
    }
    void stageInputSwitchesOnlyToAStage()
    {
        QFETCH(QString, input);
        QFETCH(int, stage);
        ScriptedDialogs dialogs;
        EventSettingsBuf.StageCount = 3;
        TMainForm form;
        // Starts from a known stage, which is also the value that the prompt has to offer.
        QVERIFY(form.SwitchStage(1, true));
        dialogs.inputs = {input};
        form.MenuItem(QStringLiteral("Stage"))->trigger();
        QCOMPARE(dialogs.queries, QStringList {QStringLiteral("Stage|Enter the current stage|1")});
        QCOMPARE(int(CurrentStage), stage);
        // Bad input is dropped without a message; the stage simply stays.
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // The lock and the dimmed map flip the event's flags, with the item and its button
    // checked alike; the dimmed map needs a map window.
    void togglesFlipTheEventSettings()
    {
        TMainForm form;
        QAction *lock = form.MenuItem(QStringLiteral("Lockcontrols1"));
        QVERIFY(lock->isEnabled());
        lock->trigger();
        // The lock is kept for each stage, and index 1 is the current one.
        QCOMPARE(EventSettingsBuf.MapLocked[1], uint8_t(1));
        QVERIFY(lock->isChecked());
        const QAction *button = nullptr;
        // The button is an action of the bar with a name of its own, so it is looked for by that
        // name. It is a different object from the menu item, which is why both checks are needed.
        for (const QAction *a : form.ToolBar(QStringLiteral("tbView"))->actions()) {
            if (a->objectName() == QLatin1String("tbLockControls")) button = a;
        }
        QVERIFY(button && button->isChecked());
        lock->trigger();
        QCOMPARE(EventSettingsBuf.MapLocked[1], uint8_t(0));
        QVERIFY(!lock->isChecked());
        QVERIFY(!button->isChecked());

        // Without a map view there is nothing to dim.
        form.MapView = nullptr;
        // The handler is called directly, to show that it looks for a map view itself and does not
        // rely on the item being disabled.
        form.Dimmedmap1Click();
        QCOMPARE(EventSettingsBuf.DimmedMap, uint8_t(0));
        FakeMapView view;
        form.MapView = &view;
        // The view was set after the form had worked out its menus, so they have to be set afresh
        // before the item is enabled.
        form.ApplyMenuCaptions();
        QAction *dimmed = form.MenuItem(QStringLiteral("Dimmedmap1"));
        QVERIFY(dimmed->isEnabled());
        dimmed->trigger();
        QCOMPARE(EventSettingsBuf.DimmedMap, uint8_t(1));
        QVERIFY(view.dimmed);
        QVERIFY(dimmed->isChecked());
        // One toggle, one repaint.
        QCOMPARE(view.redraws, 1);
        EventSettingsBuf.DimmedMap = 0;
    }

    // A toggle chosen again while the first is still at work (the view switching its dimming
    // brings the button's signal back) changes nothing: each flag flips once.
    void aToggleDuringAToggleIsIgnored()
    {
        // A view that calls back into the form in the middle of a toggle, the way a button does
        // when its check is changed from the program.
        struct ReenteringView : FakeMapView
        {
            std::function<void()> onDimmed;
            void SetDimmed(bool on) override
            {
                FakeMapView::SetDimmed(on);
                // The callback is empty at the end of the test, and calling an empty std::function
                // would throw.
                if (onDimmed) onDimmed();
            }
        };
        ReenteringView view;
        TMainForm form;
        form.MapView = &view;
        // Both toggles are tried from inside. That the lock does not change either shows that one
        // guard covers the two of them.
        view.onDimmed = [&form] {
            form.Dimmedmap1Click();
            form.Lockcontrols1Click();
        };
        form.Dimmedmap1Click();
        // A flag flipped twice would be back at 0, so the value 1 means exactly one flip.
        QCOMPARE(EventSettingsBuf.DimmedMap, uint8_t(1));
        QCOMPARE(EventSettingsBuf.MapLocked[1], uint8_t(0));
        QCOMPARE(view.redraws, 1);
        QVERIFY(form.MenuItem(QStringLiteral("Dimmedmap1"))->isChecked());
        // The guard is free again afterwards.
        view.onDimmed = nullptr;
        // If the guard were left set after the first toggle, this call would do nothing and the
        // next check would fail.
        form.Lockcontrols1Click();
        QCOMPARE(EventSettingsBuf.MapLocked[1], uint8_t(1));
        EventSettingsBuf.DimmedMap = 0;
        EventSettingsBuf.MapLocked[1] = 0;
    }

    // The check of an event without classes, in the user's language, says where classes are
    // made: a new event has none and neither window can add one.
    void classCommandsWarnWithoutClasses_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("warning");
        // The two commands word the first line differently but share the second, which tells where
        // classes are made. The whole text is compared, line break included.
        QTest::newRow("intervals cz")
            << 1 << QStringLiteral("Entryintervals1")
            << QStringLiteral("Kategorie nebyly zadány\n"
                              "Kategorie se zakládají v menu Stavba tratí > Kategorie...");
        QTest::newRow("intervals en")
            << 2 << QStringLiteral("Entryintervals1")
            << QStringLiteral("No classes\nClasses are made in Course setting > Classes...");
        QTest::newRow("event classes cz")
            << 1 << QStringLiteral("ClassesEvent1")
            << QStringLiteral("Není definovaná žádná kategorie\n"
                              "Kategorie se zakládají v menu Stavba tratí > Kategorie...");
        QTest::newRow("event classes en")
            << 2 << QStringLiteral("ClassesEvent1")
            << QStringLiteral(
                   "No class has been defined\nClasses are made in Course setting > Classes...");
    }
    void classCommandsWarnWithoutClasses()
    {
        QFETCH(int, language);
        QFETCH(QString, item);
        QFETCH(QString, warning);
        ScriptedDialogs dialogs;
        // The event administration menu is off with the record files, and one of the two commands
        // belongs to it.
        UseDBTables = true;
        TMainForm form;
        form.ApplyMenuCaptions();
        LanguageIndex = uint16_t(language);
        form.ApplyLanguage();
        // An empty list of calls further down means that no editor was opened behind the warning.
        RecordingTargets targets;
        form.MenuItem(item)->trigger();
        QCOMPARE(targets.calls, QStringList());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, warning);
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
    }

    // Reading the backup swaps the event file with it: the older data open, and a second run
    // brings the newer back.
    void readingTheBackupSwapsTheFiles()
    {
        ScriptedDialogs dialogs;
        // Reading the backup asks first, and only Yes goes on.
        dialogs.defaultAnswer = mrYes;
        TMainForm form;
        const QString data = store.dataFolder();
        const QString base = data + QStringLiteral("/Sprint");
        store.close();
        StartupSettings.DataFolderSetting = data;
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        QAction *item = form.MenuItem(QStringLiteral("Readdatafrombackup1"));

        // No backup yet: told, nothing changes.
        dialogs.boxes.clear();
        item->trigger();
        // Two boxes: the question with the name of the backup file, then the error that there is
        // none.
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Read data form backup file ") + base + QStringLiteral(".~VR"));
        QCOMPARE(dialogs.boxes[1].type, mtError);
        QVERIFY(dialogs.boxes[1].message.startsWith(QStringLiteral("Backup file was not found ")));

        // Two saves with one class added before each: the second save turns the first file into
        // the backup. The backup then holds H21 alone, and the event holds both classes.
        EventStore::addClass(QStringLiteral("H21"));
        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        EventStore::addClass(QStringLiteral("D21"));
        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        QVERIFY(QFile::exists(base + QStringLiteral(".~VR")));

        item->trigger();
        // One class means that the backup is open. The second run swaps again and brings back the
        // two.
        QCOMPARE(RecordCount(rkClass), 1);
        item->trigger();
        QCOMPARE(RecordCount(rkClass), 2);
        // This name is used only while the two files change places, so it must not stay behind.
        QVERIFY(!QFile::exists(base + QStringLiteral(".~~q")));
        form.DoneData(false);
    }

    // The swap with the backup keeps both files to the byte: twice brings the first state
    // back. A backup that cannot be opened goes back where it was, and the event opens again.
    void readingTheBackupKeepsEveryByte_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("good backup") << false << false;
        QTest::newRow("damaged backup") << true << false;
        QTest::newRow("event cannot be saved") << false << true;
    }
    void readingTheBackupKeepsEveryByte()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, saveFails);
        // Overriding SaveData lets a test make saving fail at will, without having to spoil the
        // disk or the files.
        struct Form : TMainForm
        {
            bool failSave = false;
            bool SaveData(const QString &name) override
            {
                // When failing is asked for, the real save is not reached, so no file is touched.
                return !failSave && TMainForm::SaveData(name);
            }
        };
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        Form form;
        const QString data = store.dataFolder();
        const QString base = data + QStringLiteral("/Relay");
        store.close();
        StartupSettings.DataFolderSetting = data;
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        EventStore::addClass(QStringLiteral("H21"));
        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        EventStore::addClass(QStringLiteral("D21"));
        form.MenuItem(QStringLiteral("FileSaveItem"))->trigger();
        const QString eventFile = EventFileName(base);
        const QString backupFile = base + QStringLiteral(".~VR");
        // The backup is spoiled before the bytes are read below, so the damaged content is what
        // has to come back unchanged.
        if (damaged) WriteFileBytes(backupFile, "not an event");
        const QByteArray event = ReadFileBytes(eventFile);
        const QByteArray backup = ReadFileBytes(backupFile);
        // A class that lives only in the working files until a save succeeds.
        if (saveFails) EventStore::addClass(QStringLiteral("H35"));
        // Switched on only now, because the two saves above had to succeed to produce the event
        // and its backup.
        form.failSave = saveFails;
        QAction *item = form.MenuItem(QStringLiteral("Readdatafrombackup1"));

        dialogs.boxes.clear();
        item->trigger();
        if (damaged || saveFails) {
            // Whatever went wrong, both files must be as before, each under its own name, and the
            // event must be open again.
            QCOMPARE(ReadFileBytes(eventFile), event);
            QCOMPARE(ReadFileBytes(backupFile), backup);
            QVERIFY(form.DataOpen);
            // With the failed save the working files are kept, so the unsaved H35 is still there
            // as the third class. With the damaged backup the event opens again with its two.
            QCOMPARE(RecordCount(rkClass), saveFails ? 3 : 2);
            // The question, then why the backup is refused.
            if (damaged) QVERIFY(dialogs.boxes.size() >= 2);
        } else {
            // After a good swap each file holds exactly what the other one held, and the open
            // event has the single class of the first save.
            QCOMPARE(ReadFileBytes(eventFile), backup);
            QCOMPARE(ReadFileBytes(backupFile), event);
            QCOMPARE(RecordCount(rkClass), 1);
            item->trigger();
            QCOMPARE(ReadFileBytes(eventFile), event);
            QCOMPARE(ReadFileBytes(backupFile), backup);
            QCOMPARE(RecordCount(rkClass), 2);
        }
        QVERIFY(!QFile::exists(base + QStringLiteral(".~~q")));
        // Saving works again before the event is closed.
        form.failSave = false;
        form.DoneData(false);
    }

    // A control of the current stage is centred at zoom 2 and highlighted; any other code is
    // named in the warning exactly as typed.
    void findControlNamesTheTypedCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("found") << QStringLiteral("31") << true;
        // 30.6 is rounded to 31, so it finds the control; cutting off the decimals would look for
        // 30.
        QTest::newRow("rounded") << QStringLiteral("30.6") << true;
        // Control 32 exists, but only in stage 2, and the search is limited to the current stage.
        // The blanks around it are there to be repeated in the warning.
        QTest::newRow("other stage") << QStringLiteral(" 32 ") << false;
        QTest::newRow("letters") << QStringLiteral("abc") << false;
        QTest::newRow("key of a later stage") << QStringLiteral("1032") << false;
        // A null string again means that the prompt was cancelled.
        QTest::newRow("cancelled") << QString() << false;
    }
    void findControlNamesTheTypedCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        ScriptedDialogs dialogs;
        EventSettingsBuf.StageCount = 2;
        QVERIFY(AddControl(31, pkControl, QString(), 120, 80));
        // AddControl puts a control into the current stage, so the stage is changed for the second
        // control and set back before the search.
        CurrentStage = 2;
        QVERIFY(AddControl(32, pkControl, QString(), 10, 20));
        CurrentStage = 1;
        FakeMapView view;
        TMainForm form;
        form.MapView = &view;
        QList<int> highlighted;
        // The highlighting goes through a function set from outside, so the test can note the
        // numbers without a real map.
        form.HighlightControl = [&highlighted](int number) { highlighted << number; };
        dialogs.inputs = {typed};
        form.MenuItem(QStringLiteral("Findcontrol1"))->trigger();
        QCOMPARE(dialogs.queries,
            QStringList {QStringLiteral("Code of control|Enter code of control|")});
        if (found) {
            QCOMPARE(dialogs.boxes.size(), 0);
            // The point is centred at its own coordinates, 120 and 80, and the earlier selection
            // is dropped afterwards.
            QCOMPARE(view.calls, QStringList({"centre 2 at 120 80", "unselect"}));
            QCOMPARE(view.redraws, 1);
            QCOMPARE(highlighted, QList<int> {31});
            QVERIFY(form.MenuItem(QStringLiteral("N2x1"))->isChecked());
            return;
        }
        // When nothing is found the map has to stay where it is: no centring, no highlight.
        QCOMPARE(view.calls, QStringList());
        QCOMPARE(highlighted, QList<int>());
        // Cancelling is not a search, so it ends without the warning that an unknown code gets.
        if (typed.isNull()) {
            QCOMPARE(dialogs.boxes.size(), 0);
            return;
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        // The text is put in as typed, blanks included, and not as the number read from it.
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Control ") + typed + QStringLiteral(" was not found"));
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
    }

    // Every key belongs to one item; F8 zooms out and the buffer refresh has no key.
    void shortcutsAreUnique()
    {
        TMainForm form;
        // Maps each key to the item that has it, so a second item with the same key is caught by
        // name when it is met.
        QHash<QString, QString> owners;
        for (const TMenuCaption &c : MainMenuCaptions()) {
            const QString key = form.MenuItem(QLatin1String(c.Name))->shortcut().toString();
            // Most items may have no key; without this they would all clash on the empty one.
            if (key.isEmpty()) continue;
            QVERIFY2(!owners.contains(key), qPrintable(key));
            owners.insert(key, QLatin1String(c.Name));
        }
        QCOMPARE(owners.value(QStringLiteral("F8")), QStringLiteral("Zoomout1"));
        QCOMPARE(owners.value(QStringLiteral("Shift+F12")), QStringLiteral("Other1"));
        QCOMPARE(owners.value(QStringLiteral("Ctrl+E")), QStringLiteral("Competitors1"));
        // As many keys are in use as the table of shortcuts has entries, so none of them was left
        // unassigned.
        QCOMPARE(owners.size(), MenuShortcuts().size());
    }

    // In LAN mode the reindex asks first; with the record files there are no tables to index.
    void reindexAsksOnlyInNetworkMode()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrNo;
        TMainForm form;
        RecordingTargets targets;
        // Both switches are on for the first part: there are tables to index, and others may be
        // working with them.
        UseDBTables = true;
        NetworkMode = true;
        form.Reindex1Click();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        // With the answer No the warning is all that happens; nothing is indexed.
        QCOMPARE(targets.calls, QStringList());
        dialogs.defaultAnswer = mrYes;
        form.Reindex1Click();
        QCOMPARE(targets.calls, QStringList {QStringLiteral("ReindexTables()")});
        NetworkMode = false;
        UseDBTables = false;
        form.Reindex1Click();
        // Without tables the command does nothing: still the one call and, in the next line, still
        // the two boxes from before.
        QCOMPARE(targets.calls.size(), 1);
        QCOMPARE(dialogs.boxes.size(), 2);
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
