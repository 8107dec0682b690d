// The File, Window and Help commands of the main window and its View menu's zoom checks, on real
// event files and the real settings file, under the offscreen platform.

#include "app/MainMenus.h"
#include "app/ui/AboutBox.h"
#include "app/ui/Main.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "common/TrknConfig.h"
#include "common/ui/PrinterPage.h"
#include "data/Def_Zav.h"
#include "data/EventFile.h"
#include "data/ui/OptEvent.h"
#include "maps/ui/PrintWindow.h"
#include "net/ui/FTPEvent.h"
#include "platform/MyIniFile.h"
#include "support/EventStore.h"
#include "support/FakeMapView.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

// The section name is shared by the writer below and the key check in openingThreeEventsInTurn; it
// has to be the section ReadRecentFiles reads, or the lists written here would not come back.
const QString Section = QStringLiteral("LastFiles");

// Replaces the stored list as a whole. The section is erased first because writing two names over
// a list of three would leave the old LastFile3 behind. Keys count from 1, so files[0] becomes
// LastFile1, and an empty list leaves no entries at all.
void writeRecentFiles(const QStringList &files)
{
    PrepareProgramIniForWriting();
    TMyIniFile ini(ProgramIniFileName());
    ini.EraseSection(Section);
    for (int i = 0; i < files.size(); ++i)
        ini.WriteString(Section, QStringLiteral("LastFile%1").arg(i + 1), files[i]);
}

// A child window that counts how often it was asked to close and may refuse. The count lives
// outside: a child that agrees is deleted with its frame.
class Child : public QWidget
{
public:
    // The counter is held by reference, so the caller's int must stay alive for as long as the
    // child can still be asked to close.
    Child(int &asked, bool refuse) : asked(asked), refuse(refuse) { }

protected:
    // The count goes up before the decision, so a refusal is counted like an agreement. Ignoring
    // the event makes close() on this widget fail, and its MDI frame then stays open with it.
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }

private:
    int &asked;
    bool refuse;
};

} // namespace

// Qt Test runs each private slot as a test of its own, once for each row of its _data function,
// with init and cleanup around every run. The helpers above the slots section are not run as
// tests.
class TestFileCommands : public QObject
{
    Q_OBJECT
    EventStore store;

    // Follows the setting, not the store: start() points it at the store's folder, so this is
    // meant for use after start().
    QString data() const { return StartupSettings.DataFolderSetting; }

    // The form on a new event of that name in the data folder, as after the start.
    void start(TMainForm &form, const QString &name)
    {
        const QString folder = store.dataFolder();
        // The fixture's own event is closed first, because the form is about to create and open
        // one through the same global event state.
        store.close();
        StartupSettings.DataFolderSetting = folder;
        const QString base = folder + QLatin1Char('/') + name;
        // NewData is told the name, while InitData takes no argument and works from
        // CurrentEventName. The assignment therefore has to come before InitData. A failed check
        // here leaves only start(), not the test that called it.
        QVERIFY(form.NewData(base, false));
        CurrentEventName = base;
        QVERIFY(form.InitData());
        MainFormReady = true;
    }

    // Event files of those names in the data folder.
    void makeEvents(TMainForm &form, const QStringList &names)
    {
        // The name of the open event is kept so that the form can return to it once the other
        // events have been made.
        const QString current = CurrentEventName;
        for (const QString &name : names) {
            const QString base = data() + QLatin1Char('/') + name;
            // In the first pass this closes the event the caller had open; NewData then starts
            // from a form without an event.
            form.DoneData(false);
            QVERIFY(form.NewData(base, false));
            // The files are closed before the working ones are deleted. What stays on disk is the
            // event file alone, as after an orderly close, so a later open has no leftover working
            // files to deal with.
            CloseEventFiles();
            DeleteWorkingFiles(base);
        }
        CurrentEventName = current;
        QVERIFY(form.InitData());
    }

    // Collects the texts of the visible recent items in menu order, with their "&1 " prefixes.
    // Hidden items are passed over, so a gap in the menu shows up as a wrong number in the text
    // and not as an empty entry.
    QStringList shownRecentItems(const TMainForm &form) const
    {
        QStringList shown;
        for (int n = 1; n <= MaxRecentFiles; ++n) {
            const QAction *item = form.MenuItem(QStringLiteral("LastFile%1").arg(n));
            if (item->isVisible()) shown << item->text();
        }
        return shown;
    }

private Q_SLOTS:
    // Every data row gets a fresh store with files of its own. The program folder must be set
    // before a form is built, since the form reads the shipped language table from it.
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    }
    // Puts back the process-wide state that tests here change, because all of them run in one
    // process. The handlers must go too: the lambdas installed by the tests capture local
    // variables by reference, and those are gone once the test returns.
    void cleanup()
    {
        store.close();
        ResetLangTable();
        ResetChosenPrinter();
        SetShellHandler(nullptr);
        SetHelpBrowser(nullptr);
        SetPrinterPageSource(nullptr);
        UseDBTables = true;
        ProgramFolder.clear();
        MainFormReady = false;
        StartupOptions = TStartupOptions();
    }

    void zoomMenuChecksOneItem_data()
    {
        // Factors with an item of their own check that item and leave "Other" plain. The rest
        // check Other1, whose caption carries the factor.
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("otherCaption");
        // The whole sheet fits at 0.4.
        QTest::newRow("2") << 2.0 << "N2x1"
                           << "Other";
        QTest::newRow("0.125") << 0.125 << "N0125x1"
                               << "Other";
        // The factor in the caption has two decimals and is padded to five characters, hence two
        // blanks before 3.00 and one before 12.50 in the next row.
        QTest::newRow("3") << 3.0 << "Other1"
                           << "Other  3.00";
        QTest::newRow("12.5") << 12.5 << "Other1"
                              << "Other 12.50";
        // 0.4004 is not exactly the fitting zoom of 0.4, but the difference of 0.0004 still has to
        // count as the whole sheet.
        QTest::newRow("whole sheet") << 0.4004 << "Entire1"
                                     << "Other";
    }
    void zoomMenuChecksOneItem()
    {
        QFETCH(double, factor);
        QFETCH(QString, checked);
        QFETCH(QString, otherCaption);
        ScriptedDialogs dialogs;
        FakeMapView view;
        view.fitZoom = 0.4;
        TMainForm form;
        form.MapView = &view;
        // A first zoom leaves N4x1 checked, so the second call has to clear an old check as well
        // as set the new one.
        form.CheckZoomMenu(4);
        form.CheckZoomMenu(factor);
        QStringList checkedItems;
        // ZoomMenuItems covers the fixed factors; the two other zoom items are added by hand.
        // Comparing with a list of one name fails both when nothing is checked and when two items
        // are.
        for (const QString &name :
            ZoomMenuItems() + QStringList {QStringLiteral("Entire1"), QStringLiteral("Other1")})
            if (form.MenuItem(name)->isChecked()) checkedItems << name;
        QCOMPARE(checkedItems, QStringList {checked});
        QCOMPARE(form.MenuItem(QStringLiteral("Other1"))->text(), otherCaption);
    }

    // A smaller zoom is set at once and checked; a larger one goes through the zoom frame.
    void zoomToSmallerAtOnceLargerByFrame()
    {
        ScriptedDialogs dialogs;
        FakeMapView view;
        // From zoom 1 the request for 0.5 is the smaller one and the request for 2 the larger,
        // with the fitting zoom of 0.2 below both.
        view.zoom = 1;
        view.fitZoom = 0.2;
        TMainForm form;
        form.MapView = &view;
        form.ZoomTo(0.5);
        form.ZoomTo(2);
        QCOMPARE(view.calls, QStringList({QStringLiteral("zoom 0.5"), QStringLiteral("frame 2")}));
        // Asking for the frame has not changed the zoom yet, so the check stays on 0.5 and does
        // not move to the item for 2.
        QVERIFY(form.MenuItem(QStringLiteral("N05x1"))->isChecked());
    }

    void recentFilesMenu_data()
    {
        QTest::addColumn<QStringList>("files"); // "*" is the open event
        QTest::addColumn<QStringList>("shown");
        // Numbers run over the shown items, not over the stored keys: /d/B is LastFile3 in the
        // file but becomes "&2" because the open event before it is skipped.
        QTest::newRow("open event left out")
            << QStringList {"/d/A", "*", "/d/B"} << QStringList {"&1 /d/A", "&2 /d/B"};
        QTest::newRow("none") << QStringList {} << QStringList {};
        QTest::newRow("only the open event") << QStringList {"*"} << QStringList {};
        QTest::newRow("empty entry") << QStringList {"", "/d/A"} << QStringList {"&1 /d/A"};
        // An ampersand in a menu text marks the access key in Qt, so one that belongs to the path
        // has to be doubled to be seen.
        QTest::newRow("ampersand") << QStringList {"/d/R&D"} << QStringList {"&1 /d/R&&D"};
    }
    void recentFilesMenu()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, shown);
        ScriptedDialogs dialogs;
        TMainForm form;
        start(form, QStringLiteral("Open"));
        // The path of the open event is known only once start() has run, so the star of the table
        // is replaced here.
        files.replaceInStrings(QStringLiteral("*"), CurrentEventName);
        writeRecentFiles(files);
        // The list was written behind the form's back, so the menu has to be built again to see
        // it.
        form.BuildRecentFilesMenu();
        QCOMPARE(shownRecentItems(form), shown);
        // The separator belongs to the list and must vanish with the last shown item.
        QCOMPARE(form.MenuItem(QStringLiteral("LastFileLine"))->isVisible(), !shown.isEmpty());
        // A stage switch captions the menus again; the recent events keep theirs.
        form.SwitchStage(1, false);
        QCOMPARE(shownRecentItems(form), shown);
        form.DoneData(false);
    }

    // The second recent item opens its event; at the end the event comes first in the list and
    // none of the others is lost.
    void recentItemOpensItsEvent()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        start(form, QStringLiteral("Q"));
        const QString q = CurrentEventName;
        const QString p = data() + QStringLiteral("/P");
        const QString a = data() + QStringLiteral("/A");
        makeEvents(form, {QStringLiteral("P")});
        // /A is only a name in the list; no such file was made. The open event is Q, so it is left
        // out and P, third in the file, becomes the second item.
        writeRecentFiles({q, a, p});
        form.BuildRecentFilesMenu();
        QAction *second = form.MenuItem(QStringLiteral("LastFile2"));
        QCOMPARE(second->text(), QStringLiteral("&2 ") + p);
        QVERIFY(second->isEnabled());

        second->trigger();
        QCOMPARE(CurrentEventName, p);
        QVERIFY(form.DataOpen);
        QVERIFY(dialogs.boxes.isEmpty());
        // Q is shown again now that it is no longer open, and P is left out in its place.
        QCOMPARE(shownRecentItems(form), QStringList({"&1 " + q, "&2 " + a}));

        form.FormDestroy();
        QCOMPARE(ReadRecentFiles(), QStringList({p, q, a}));
    }

    // Save as under the same name leaves the list; under another name that name comes first.
    void saveAsAndTheRecentFiles()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        TMainForm form;
        start(form, QStringLiteral("S"));
        const QString s = CurrentEventName;
        const QString a = data() + QStringLiteral("/A");
        writeRecentFiles({s, a});
        // The raw bytes are kept, not the parsed list, so that a rewrite that merely reorders or
        // reformats the settings would be noticed too.
        const QByteArray before = ReadFileBytes(ProgramIniFileName());

        // The answer carries the extension although CurrentEventName does not. The two still have
        // to be recognised as the same event, and the name must stay without the extension.
        files.answers = {s + QStringLiteral(".QVR")};
        form.MenuItem(QStringLiteral("FileSaveAsItem"))->trigger();
        QCOMPARE(CurrentEventName, s);
        QCOMPARE(ReadFileBytes(ProgramIniFileName()), before);

        const QString t = data() + QStringLiteral("/T");
        files.answers = {t};
        form.MenuItem(QStringLiteral("FileSaveAsItem"))->trigger();
        QCOMPARE(CurrentEventName, t);
        // S was open until now and moves to second place behind T; the menu, checked next, shows
        // the same list without the open T.
        QCOMPARE(ReadRecentFiles(), QStringList({t, s, a}));
        QCOMPARE(shownRecentItems(form), QStringList({"&1 " + s, "&2 " + a}));
        form.DoneData(false);
    }

    // The event-properties dialog follows the new event; cancelling it keeps the new event.
    void newThenCancelKeepsTheNewEvent()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        start(form, QStringLiteral("Old"));
        QString shownFor;
        // Triggering the item blocks while the dialog is up, so the second function is the one
        // that works on the dialog. It notes the event name at that moment, which shows that the
        // new event exists before the dialog asks about it.
        QVERIFY(WithModal<TFOptEvent>(
            [&form] { form.MenuItem(QStringLiteral("FileNewItem"))->trigger(); },
            [&shownFor](TFOptEvent &dialog) {
                shownFor = CurrentEventName;
                dialog.reject();
            }));
        const QString created = data() + QStringLiteral("/NewEvent");
        QCOMPARE(shownFor, created);
        QCOMPARE(CurrentEventName, created);
        QVERIFY(form.DataOpen);
        QVERIFY(QFile::exists(created + QStringLiteral(".QVR")));
        form.DoneData(false);
    }

    // Each event opened from the File menu goes first in [LastFiles].
    void openingThreeEventsInTurn()
    {
        ScriptedDialogs dialogs;
        ScriptedFileDialog files;
        TMainForm form;
        start(form, QStringLiteral("Start"));
        makeEvents(form, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (const char *name : {"A", "B", "C"}) {
            // A fresh answer is given for each opening, with the extension, as a file dialog
            // returns it.
            files.answers = {data() + QLatin1Char('/') + QLatin1String(name) + ".QVR"};
            form.MenuItem(QStringLiteral("FileOpenItem"))->trigger();
        }
        const QString folder = data() + QLatin1Char('/');
        QCOMPARE(CurrentEventName, folder + "C");
        const TMyIniFile ini(ProgramIniFileName());
        // Exactly three keys: the event "Start" was opened by start() and not by the menu, so it
        // has no entry.
        QCOMPARE(ini.ReadSection(Section), QStringList({"LastFile1", "LastFile2", "LastFile3"}));
        QCOMPARE(ReadRecentFiles(), QStringList({folder + "C", folder + "B", folder + "A"}));
        QCOMPARE(shownRecentItems(form), QStringList({"&1 " + folder + "B", "&2 " + folder + "A"}));
        QVERIFY(dialogs.boxes.isEmpty());
        form.DoneData(false);
    }

    // Close all asks every child once: one refusing stays, the others close.
    void closeAllClosesEveryChildThatAgrees()
    {
        // The option has to be set before the form is built; the check of MdiArea confirms that
        // the form took it up.
        StartupOptions.MDIForms = true;
        ScriptedDialogs dialogs;
        TMainForm form;
        QVERIFY(form.MdiArea);
        int asked[3] = {0, 0, 0};
        QWidget *refusing = nullptr;
        for (int i = 0; i < 3; ++i) {
            // The middle child refuses, so the command has to go on to the third one after a
            // refusal.
            auto *child = new Child(asked[i], i == 1);
            if (i == 1) refusing = child;
            QVERIFY(form.AddChildWindow(child));
        }
        QAction *closeAll = form.MenuItem(QStringLiteral("CloseAll1"));
        QVERIFY(closeAll->isEnabled());
        closeAll->trigger();
        // Closed frames are deleted through deleteLater, and no event loop runs here. Without
        // sending these events by hand the closed windows could still be in the list below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int count : asked)
            QCOMPARE(count, 1);
        const QList<QMdiSubWindow *> left = form.MdiArea->subWindowList();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first()->widget(), refusing);
    }

    // Minimised children line up along the bottom of the work area.
    void arrangeLinesUpMinimisedChildren()
    {
        StartupOptions.MDIForms = true;
        ScriptedDialogs dialogs;
        TMainForm form;
        form.resize(800, 600);
        form.show();
        // Positions and the size of the work area can be relied on only after the window has been
        // laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QList<QMdiSubWindow *> children;
        for (int i = 0; i < 3; ++i)
            children << form.AddChildWindow(new QWidget);
        children[0]->showMinimized();
        children[2]->showMinimized();
        // The children are placed near the top and in reverse: child 2 at x 10 lies left of child
        // 0 at x 300. Afterwards child 0 must be the leftmost, so the line follows the order of
        // creation.
        children[0]->move(300, 10);
        children[2]->move(10, 10);
        form.MenuItem(QStringLiteral("WindowArrangeItem"))->trigger();
        const int bottom = form.MdiArea->viewport()->height();
        // QRect::bottom() is the last row inside the rectangle, one less than y plus height;
        // adding 1 gives the edge that has to meet the bottom of the work area.
        QCOMPARE(children[0]->geometry().bottom() + 1, bottom);
        QCOMPARE(children[2]->geometry().bottom() + 1, bottom);
        QCOMPARE(children[0]->x(), 0);
        QCOMPARE(children[2]->x(), children[0]->width());
    }

    // The web items open their pages in the browser: the language table's page where it gives
    // one, else the home page; with FTP on, loading from the web opens the online results window.
    void webItemsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("ftp");
        QTest::addColumn<QString>("opened");
        // An empty "opened" in the rows means that no page may be requested at all.
        const QString home = QStringLiteral("https://www.trelkin.org");
        QTest::newRow("home page") << "WWWTrkn1" << false << false << home;
        QTest::newRow("update, from the table")
            << "UpDatefromWEB1" << true << false << "www.example.org/update";
        QTest::newRow("update, not in the table") << "UpDatefromWEB1" << false << false << home;
        QTest::newRow("event data")
            << "LoadeventfromWEB1" << true << false << "www.example.org/data";
        QTest::newRow("event data with FTP") << "LoadeventfromWEB1" << true << true << "";
    }
    void webItemsOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(bool, table);
        QFETCH(bool, ftp);
        QFETCH(QString, opened);
        // The table is loaded before the form exists. Its fields are key, Czech and English; the
        // Czech one is left empty, so the expected page can come only from the third field.
        if (table) {
            const QString file = store.dataFolder() + QStringLiteral("/web.trf");
            WriteFileBytes(file,
                "Language|Cesky|English\r\n_TRKNUpdatePage||www.example.org/update\r\n"
                "_PrgDataPage||www.example.org/data\r\n");
            LoadLangTable(file);
        }
        StartupOptions.FTP = ftp;
        QStringList pages;
        // The handler takes the place of the system shell and returns true for success. A page is
        // passed with an empty program name, so it is recorded as a bar followed by the address.
        SetShellHandler([&pages](const QString &program, const QStringList &arguments) {
            pages << program + QLatin1Char('|') + arguments.join(QLatin1Char(','));
            return true;
        });
        ScriptedDialogs dialogs;
        TMainForm form;
        form.MenuItem(item)->trigger();
        QCOMPARE(pages, opened.isEmpty() ? QStringList() : QStringList {QLatin1Char('|') + opened});
        // The results window is a child of the form, so counting children of its type tells
        // whether it was opened: one with FTP on, none otherwise.
        QCOMPARE(form.findChildren<TFFtp *>().size(), ftp ? 1 : 0);
    }

    // The help items open the contents page; where no help pages are installed, each says
    // which page it looked for instead of doing nothing.
    void helpItemsOpenTheContents_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::newRow("pages installed") << true;
        QTest::newRow("no pages") << false;
    }
    void helpItemsOpenTheContents()
    {
        QFETCH(bool, pages);
        QTemporaryDir program;
        const QString contents = program.filePath(QStringLiteral("help/html-en/Contents.htm"));
        // An empty file will do, since the page is only looked up and its path handed on; the
        // browser handler below does not read it.
        if (pages) WriteFileBytes(contents, QByteArray());
        QStringList opened;
        SetHelpBrowser([&opened](const QString &file) {
            opened << file;
            return true;
        });
        ScriptedDialogs dialogs;
        TMainForm form;
        // The form has read the shipped language table; the help is looked up in this folder.
        ProgramFolder = program.path();
        HelpFilePath = program.filePath(QStringLiteral("trkn-en.chm"));
        for (const char *item : {"HelpContentsItem", "HelpSearchItem", "HelpHowToUseItem"})
            form.MenuItem(QLatin1String(item))->trigger();
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        // All three items lead to the same contents page, so it is opened three times, or else
        // three boxes name it.
        QCOMPARE(opened, pages ? QStringList(3, contents) : QStringList());
        QCOMPARE(dialogs.boxes.size(), pages ? 0 : 3);
        for (const ScriptedDialogs::Box &box : dialogs.boxes)
            QCOMPARE(box.message,
                QStringLiteral("File %1 not found.").arg(QDir::toNativeSeparators(contents)));
    }

    // About opens the box as a modal dialog with a frame, which stays until closed.
    void aboutIsAModalDialog()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        // A failed QVERIFY inside the lambda returns from the lambda alone. The flag is set after
        // the last of them, so the check at the end tells whether the whole callback ran.
        bool checked = false;
        QVERIFY(WithModal<TAboutBox>(
            [&form] { form.MenuItem(QStringLiteral("HelpAboutItem"))->trigger(); },
            [&checked](TAboutBox &box) {
                QVERIFY(box.isModal());
                // With the timer idle nothing closes the box by itself; it is the user who ends
                // it.
                QVERIFY(!box.Timer1->isActive());
                QVERIFY(!box.windowFlags().testFlag(Qt::FramelessWindowHint));
                QVERIFY(box.parentWidget() == nullptr);
                checked = true;
                box.close();
            }));
        QVERIFY(checked);
    }

    // The page chosen in the printer setup is the one the print window and the printing read.
    void printerSetupIsWhatThePageSizeReads()
    {
        ScriptedDialogs dialogs;
        TMainForm form;
        InstallPrinterPageSource();
        const TPrinterPage before = CurrentPrinterPage();
        // The starting page has to be upright, or choosing landscape would change nothing and the
        // swap below would prove nothing.
        QVERIFY(before.PageHeight > before.PageWidth);
        QVERIFY(WithModal<QPageSetupDialog>(
            [&form] { form.MenuItem(QStringLiteral("FilePrintSetupItem"))->trigger(); },
            [](QPageSetupDialog &dialog) {
                // The button is found by its object name inside Qt's own dialog, which is an inner
                // detail of Qt; the check that follows reports it if the name is ever different.
                auto *landscape = dialog.findChild<QRadioButton *>(QStringLiteral("landscape"));
                QVERIFY(landscape);
                landscape->click();
                auto *buttons = dialog.findChild<QDialogButtonBox *>();
                QVERIFY(buttons);
                buttons->button(QDialogButtonBox::Ok)->click();
            }));
        const TPrinterPage after = CurrentPrinterPage();
        QCOMPARE(after.PageWidth, before.PageHeight);
        QCOMPARE(after.PageHeight, before.PageWidth);

        TPrintWindowRect window;
        // The view given here spans 0 to 400 across, so its centre is 200. The answer 2 must give
        // a window as wide as the landscape page and centred there, which the last two checks
        // measure.
        QVERIFY(PrintWindowForAnswer(2, 0, 600, 400, 0, window));
        double width = 0;
        double height = 0;
        GetpPrinterSizeMM(width, height);
        QVERIFY(width > height);
        QVERIFY(qAbs(window.Right - window.Left - width) < 1e-9);
        QVERIFY(qAbs((window.Left + window.Right) / 2 - 200) < 1e-9);
    }

    // File > Print window: the view less a tenth on each side, the typed size as typed, and
    // the map shows the new window.
    void printWindowCommand_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<double>>("window");
        // The view is 100 to 300 across and 400 down to 200, so a tenth is 20 each way: left 120,
        // top 380, right 280, bottom 220. The vertical axis grows upwards, which is why top is the
        // larger number.
        QTest::newRow("80% of the view") << 1 << QList<double> {120, 380, 280, 220};
        // Left 20 plus width 270 gives right 290, and top 250 less height 180 gives bottom 70.
        QTest::newRow("size in mm") << 3 << QList<double> {20, 250, 290, 70};
        QTest::newRow("cancelled") << 0 << QList<double> {1, 2, 3, 4};
    }
    void printWindowCommand()
    {
        QFETCH(int, choice);
        QFETCH(QList<double>, window);
        struct MeasuredView : FakeMapView
        {
            int selected = 0;
            bool ViewCorners(double &x0, double &y0, double &x1, double &y1) const override
            {
                x0 = 100;
                y0 = 400;
                x1 = 300;
                y1 = 200;
                return true;
            }
            void SelectPrintWindow() override { ++selected; }
        } view;
        TMainForm form;
        form.MapView = &view;
        // Four different values that neither choice produces, so that cancelling can be seen to
        // leave each side alone.
        EventSettingsBuf.PrintWindowRect = TRealRect {1, 2, 3, 4};
        QVERIFY(WithModal<TPrintWindow>(
            [&form] { form.MenuItem(QStringLiteral("FilePrintItem"))->trigger(); },
            [choice](TPrintWindow &dialog) {
                if (choice == 0) {
                    dialog.btCancel->click();
                    return;
                }
                // The ids of the radio buttons are the choice numbers of the table. The fields are
                // filled in for the 80% choice too, where they must have no effect.
                dialog.rgSizeButtons->button(choice)->click();
                dialog.edTop->setText(QStringLiteral("250"));
                dialog.edLeft->setText(QStringLiteral("20"));
                dialog.edHeight->setText(QStringLiteral("180"));
                dialog.edWidth->setText(QStringLiteral("270"));
                dialog.btOK->click();
            }));
        const TRealRect &now = EventSettingsBuf.PrintWindowRect;
        QCOMPARE((QList<double> {now.Left, now.Top, now.Right, now.Bottom}), window);
        QCOMPARE(view.selected, choice == 0 ? 0 : 1);
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
