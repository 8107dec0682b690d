// Each of the program's stay-on-top windows, shown over the main window on an open event: a box
// and a file dialog opened meanwhile belong to that window and stay on top themselves, so
// neither hides behind it. And walking the main window's menu commands, no other window stays
// on top.

#include "analysis/ui/AnalFaces.h"
#include "analysis/ui/AnalLegs.h"
#include "analysis/ui/Simulation.h"
#include "app/ui/Main.h"
#include "common/FileDialog.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBoxes.h"
#include "courses/ui/EKontrol.h"
#include "courses/ui/EditTrati.h"
#include "courses/ui/OptCourses.h"
#include "courses/ui/PunchEditDlg.h"
#include "data/ui/OptApp.h"
#include "data/ui/Seznam.h"
#include "entries/ui/ClassesEditor.h"
#include "entries/ui/ClubsEditor.h"
#include "entries/ui/EditPrevod.h"
#include "entries/ui/EditVariant.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/FinishTimes.h"
#include "finish/ui/FinishTimesComet.h"
#include "finish/ui/ReadRadio.h"
#include "finish/ui/ViewECard.h"
#include "maps/PrintSelection.h"
#include "maps/ui/LineSelect.h"
#include "maps/ui/PrintAbort.h"
#include "maps/ui/PrintControlsDlg.h"
#include "maps/ui/TiskMapDlg.h"
#include "net/ui/AppSrv.h"
#include "net/ui/PrintSplits.h"
#include "net/ui/ShowSplits.h"
#include "net/ui/komentat.h"
#include "platform/Folders.h"
#include "reports/ui/CilVysl.h"
#include "reports/ui/Fm_repo.h"
#include "reports/ui/RepoAward.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/PtyPair.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedRecordPicker.h"
#include "support/SerialPorts.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Opens the window over the main form as the program does and returns the window a dialog
// opened now lies above. The class of the event is picked when one is asked for, with the first
// control of its course for the spectator results.
using TOpenWindow = std::function<QWidget *(TMainForm &main, int32_t classId)>;

// The shown top-level window of class T.
template<class T> T *shownWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t != nullptr && t->isVisible()) return t;
    }
    return nullptr;
}

// A window the program runs with exec(), shown here without blocking instead.
template<class T> T *shown(T *window)
{
    window->show();
    return window;
}

// The pty pair whose end stands for the comet device's port while its row runs.
std::unique_ptr<PtyPair> cometPort;

// A class on a course of two variants.
int32_t addVariantClass()
{
    const int32_t course = EventStore::addCourse(1, QStringLiteral("F"), 1, {31}, 1);
    ReadRecordById(rkCourse, course);
    CourseBuf.Variants = 2;
    GotoRecord(rkCourse, course);
    WriteRecord(rkCourse);
    return EventStore::addClass(QStringLiteral("H21"), {course});
}

struct TOpened
{
    QString kind;
    QWidget *parent = nullptr;
    bool staysOnTop = false;
};

// A box and a save dialog, each rejected as soon as it shows.
QList<TOpened> openBoxAndFileDialog()
{
    QList<TOpened> opened;
    const auto take = [&opened](const QString &kind) {
        return [&opened, kind](QDialog &dialog) {
            opened.append({kind, dialog.parentWidget(),
                dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
            dialog.reject();
        };
    };
    WithModal<QDialog>(
        [] {
            MyMessageDlg(QString(), QStringLiteral("Export has finished"), mtInformation, mbOK, 0);
        },
        take(QStringLiteral("box")));
    WithModal<QDialog>(
        [] {
            QString file;
            ExecuteFileDialog(QStringLiteral("Save event As"), file, QStringLiteral("*.QVR"), true,
                QDir::tempPath());
        },
        take(QStringLiteral("file dialog")));
    return opened;
}

// The windows that stay on top because they ask for it, and the windows made from them.
const QList<const char *> allowedOnTop = {"TFKomentator", "TFShowSplits", "TFSpectControl",
    "TFPrintSplits", "TFAppSrv", "TFViewECard", "TFFinishTimes", "TFFinishTimesComet",
    "TFFinishTickets", "TFReadRadio", "Tfm_view", "TPunchEditDlg", "TfEditTrati", "TFOptCourses",
    "TfEditKontrol", "TfEditKateg", "TfEditPrevod", "TfEditOddilu", "TfEditVariant", "TF_Seznam",
    "TFOptApp", "TFLineSelect", "TPrintControlsDlg", "TFPrintAbort", "TTiskMapDlg", "TFCilVysl",
    "Tfm_repo", "TFSimulation", "TFAnalFaces", "TFAnalLegs"};

// The window that keeps `window` on top: the outermost of it and its owners that carries the
// hint itself (a dialog of a stay-on-top window follows it), or nullptr.
const QWidget *onTopCause(const QWidget *window)
{
    const QWidget *cause = nullptr;
    for (const QWidget *w = window; w != nullptr;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) cause = w;
    }
    return cause;
}

// The menu items of the menu bar, submenus walked in place of their own items.
QList<QAction *> menuCommands(const QList<QAction *> &actions)
{
    QList<QAction *> commands;
    for (QAction *action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu *menu = action->menu())
            commands += menuCommands(menu->actions());
        else
            commands.append(action);
    }
    return commands;
}

} // namespace

Q_DECLARE_METATYPE(TOpenWindow)

class TestStayOnTopWindows : public QObject
{
    Q_OBJECT
    EventStore store;

    // The main form on a new event in the store's folder, its questions answered.
    bool newEventOn(TMainForm &main)
    {
        ScriptedDialogs asked;
        const QString base = CurrentEventName;
        store.close();
        const bool made = main.NewData(base, false);
        CurrentEventName = base;
        return made && main.InitData();
    }

private Q_SLOTS:
    void initTestCase() { InstallFileDialogs(); }
    void init()
    {
        LanguageIndex = 2;
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles));
        WriteSerialPorts();
    }
    void cleanup()
    {
        cometPort.reset();
        store.close();
        UseDBTables = true;
        MainFormReady = false;
    }

    void dialogsOpenAboveTheWindow_data()
    {
        QTest::addColumn<TOpenWindow>("open");
        const auto row = [](const char *name, TOpenWindow open) { QTest::newRow(name) << open; };
        row("speaker", [](TMainForm &m, int32_t) { return ShowSpeaker(&m); });
        row("spectator results", [](TMainForm &m, int32_t) { return ShowSpectatorResults(&m); });
        row("spectator control", [](TMainForm &m, int32_t) { return ShowSpectatorControl(&m); });
        row("split printing", [](TMainForm &m, int32_t) { return ShowPrintSplits(&m); });
        row("application server", [](TMainForm &m, int32_t) { return ShowAppServer(&m); });
        row("e-card view", [](TMainForm &m, int32_t) { return ShowECardView(&m); });
        row("finish times", [](TMainForm &m, int32_t) { return ShowFinishTimes(&m); });
        row("finish times of the comet", [](TMainForm &m, int32_t) -> QWidget * {
            // The device layouts the window reads, as the user keeps them; the port it opens,
            // COM1, is one end of a pty pair, never a serial port of this machine.
            cometPort = std::make_unique<PtyPair>();
            if (!cometPort->start()) return nullptr;
            WriteSerialPorts({{1, cometPort->A()}});
            QFile::copy(QStringLiteral(TRELKIN_SHARE_DIR "/TimeMeasureDevices.sample.cfg"),
                SettingsFolder + QStringLiteral("/TimeMeasureDevices.cfg"));
            return ShowFinishTimesComet(&m);
        });
        row("finish tickets", [](TMainForm &m, int32_t) { return ShowFinishTickets(&m); });
        row("radio stations", [](TMainForm &m, int32_t) { return ShowReadRadio(&m); });
        row("automatic results", [](TMainForm &m, int32_t) { return ShowAutomaticResults(&m); });
        row("courses editor", [](TMainForm &m, int32_t) { return ShowCoursesEditor([] {}, &m); });
        row("controls editor", [](TMainForm &m, int32_t) { return ShowControlsEditor(&m); });
        row("classes editor", [](TMainForm &m, int32_t) { return ShowClassesEditor(1, &m); });
        row("clubs editor", [](TMainForm &m, int32_t) { return ShowClubsEditor(&m); });
        row("leg courses editor",
            [](TMainForm &m, int32_t classId) { return ShowLegCourseEditor(classId, &m); });
        row("variants editor", [](TMainForm &m, int32_t) { return ShowEditVariants(&m); });
        row("map print selection",
            [](TMainForm &m, int32_t) { return ShowPrintSelection(psDescriptions, &m); });
        row("report window", [](TMainForm &m, int32_t) { return shown(new Tfm_repo(&m)); });
        // The page viewer the other page windows are made from, here with the award sheets.
        row("page viewer", [](TMainForm &, int32_t) { return ShowAwardSheets(1, {}); });
        row("animation", [](TMainForm &, int32_t) { return ShowSimulation(); });
        row("leg comparison", [](TMainForm &, int32_t) -> QWidget * {
            ShowAnalysisLegs();
            return shownWindow<TFAnalLegs>();
        });
        row("competitor faces", [](TMainForm &, int32_t) -> QWidget * {
            ShowCompetitorFace(1, QStringLiteral("Novák Jan"), QStringLiteral("CZE"));
            return FacesWindow();
        });
        // The program runs these with exec().
        row("punch pattern editor",
            [](TMainForm &m, int32_t) { return shown(new TPunchEditDlg(&m)); });
        row("course options",
            [](TMainForm &m, int32_t) { return shown(new TFOptCourses(&m, {})); });
        row("program options",
            [](TMainForm &m, int32_t) { return shown(new TFOptApp(&m, {}, nullptr)); });
        row("record list", [](TMainForm &m, int32_t) {
            return shown(new TF_Seznam(QStringLiteral("Clubs"), rkClub, &m));
        });
        row("map print",
            [](TMainForm &m, int32_t) { return shown(new TTiskMapDlg(2, false, &m)); });
        row("print abort", [](TMainForm &m, int32_t) { return shown(new TFPrintAbort(&m)); });
        // The small bar of line kinds is a tool window, not a popup: a box that comes while it
        // is up (a reader's timer, say) must not hide behind it.
        row("line kinds", [](TMainForm &m, int32_t) { return shown(new TFLineSelect(&m)); });
    }
    void dialogsOpenAboveTheWindow()
    {
        QFETCH(TOpenWindow, open);
        TMainForm main;
        QPointer<QWidget> window;
        const auto close = qScopeGuard([&] {
            ScriptedDialogs closing;
            delete window;
            main.DoneData(false);
        });
        {
            QVERIFY(newEventOn(main));
            // Whatever the opening asks is answered here.
            ScriptedDialogs asked;
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            ScriptedRecordPicker picker;
            picker.pick = addVariantClass();
            asked.inputs = QStringList {QStringLiteral("1"), QStringLiteral("0")};
            window = open(main, picker.pick);
            QVERIFY2(asked.boxes.isEmpty(), qPrintable(asked.boxes.value(0).message));
        }
        InstallMessageBoxes();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The main window activated after it does not take the dialogs from it.
        main.activateWindow();

        const QList<TOpened> opened = openBoxAndFileDialog();
        QCOMPARE(opened.size(), 2);
        for (const TOpened &dialog : opened) {
            QVERIFY2(dialog.parent == window, qPrintable(dialog.kind));
            QVERIFY2(dialog.staysOnTop, qPrintable(dialog.kind));
        }
    }

    void onlyTheListedWindowsStayOnTop()
    {
        // Commands not walked, by what they would do for real.
        // They end the program or leave the event.
        const QStringList endTheEvent = {QStringLiteral("FileExitItem"),
            QStringLiteral("FileNewItem"), QStringLiteral("FileOpenItem"),
            QStringLiteral("Openeventemergency1"), QStringLiteral("LastFile1"),
            QStringLiteral("LastFile2"), QStringLiteral("LastFile3"), QStringLiteral("LastFile4"),
            QStringLiteral("CloseAll1")};
        // They replace or rewrite the event's files.
        const QStringList replaceTheFiles
            = {QStringLiteral("Readdatafrombackup1"), QStringLiteral("Compressdata1")};
        // They reach the network, the mail, a browser or another program.
        const QStringList reachOutside = {QStringLiteral("LoadeventfromWEB1"),
            QStringLiteral("UpDatefromWEB1"), QStringLiteral("PostOffice"),
            QStringLiteral("onlineresults"), QStringLiteral("ConnectServer"),
            QStringLiteral("mnuRentedCardsList"), QStringLiteral("HelpContentsItem"),
            QStringLiteral("HelpSearchItem"), QStringLiteral("HelpHowToUseItem"),
            QStringLiteral("WWWTrkn1"), QStringLiteral("RacomHomepage1"),
            QStringLiteral("SPORTidentHomePage1"), QStringLiteral("OHistoryHomePage1")};
        // They print, or talk to a plotter or a ticket printer's port.
        const QStringList printersAndPorts = {QStringLiteral("FilePrintSetupItem"),
            QStringLiteral("FilePrintItem"), QStringLiteral("Printpreliminaryresults1"),
            QStringLiteral("Printpreliminaryresultsbyclub1"),
            QStringLiteral("Takecoordinatesbyplotter1")};
        // The developer self-tests.
        const QStringList selfTests = {QStringLiteral("Pokus2")};
        const QStringList skippedList
            = endTheEvent + replaceTheFiles + reachOutside + printersAndPorts + selfTests;
        const QSet<QString> skipped(skippedList.begin(), skippedList.end());

        TMainForm main;
        const auto close = qScopeGuard([&] {
            ScriptedDialogs closing;
            main.DoneData(false);
        });
        QVERIFY(newEventOn(main));
        const int32_t course = EventStore::addCourse(1, QStringLiteral("A"), 1, {31, 32}, 2);
        const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {course});
        const int32_t club = EventStore::addClub(QStringLiteral("LPU"), QStringLiteral("Lipník"));
        for (const QString &name : {QStringLiteral("Novák Jan"), QStringLiteral("Dvořák Petr")})
            EventStore::addRun(1, 0, 0, EventStore::addPerson(name, club), h21);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // Every box and question answered Cancel, every input and file dialog left empty, a
        // record asked for picked; any other modal window rejected as soon as it shows.
        ScriptedDialogs asked;
        asked.defaultAnswer = mrCancel;
        ScriptedFileDialog files;
        const auto realFileDialogs = qScopeGuard([] { InstallFileDialogs(); });
        ScriptedRecordPicker picker;
        picker.pick = h21;
        // The stay-on-top windows by class, with the commands that showed them.
        QMap<QString, QStringList> seen;
        QMap<QString, QStringList> unlisted;
        QString command;
        const auto note = [&](const QWidget *window) {
            const QWidget *cause = onTopCause(window);
            if (cause == nullptr) return;
            const bool listed = std::any_of(allowedOnTop.begin(), allowedOnTop.end(),
                [cause](const char *name) { return cause->inherits(name); });
            QStringList &by = (listed ? seen : unlisted)[cause->metaObject()->className()];
            if (!by.contains(command)) by.append(command);
        };
        QTimer modals;
        modals.setInterval(10);
        connect(&modals, &QTimer::timeout, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) return;
            note(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        modals.start();

        const QWidgetList before = QApplication::topLevelWidgets();
        int walked = 0;
        QStringList unreachable;
        for (QAction *item : menuCommands(main.menuBar()->actions())) {
            command = item->objectName();
            if (skipped.contains(command)) continue;
            // Hidden or disabled on this event: the user cannot give it either.
            if (!item->isVisible() || !item->isEnabled()) {
                unreachable.append(command);
                continue;
            }
            ++walked;
            item->trigger();
            QCoreApplication::processEvents();
            QList<QPointer<QWidget>> opened;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible()) continue;
                note(window);
                if (!before.contains(window)) opened.append(window);
            }
            // The next command starts from the main window alone.
            for (const QPointer<QWidget> &window : opened) {
                if (window) window->close();
                delete window;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        modals.stop();

        const auto list = [](const QMap<QString, QStringList> &windows) {
            QStringList lines;
            for (auto it = windows.begin(); it != windows.end(); ++it)
                lines << it.key() + QStringLiteral(" from ") + it->join(QStringLiteral(", "));
            return lines.join(QStringLiteral("; "));
        };
        qInfo("%d commands walked, %d skipped, not given here: %s", walked, int(skipped.size()),
            qPrintable(unreachable.join(QStringLiteral(", "))));
        qInfo("stay-on-top windows seen: %s", qPrintable(list(seen)));
        QVERIFY2(unlisted.isEmpty(), qPrintable(list(unlisted)));
    }
};

QTEST_MAIN(TestStayOnTopWindows)
#include "tst_stayontopwindows.moc"
