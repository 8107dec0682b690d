#include "common/MyMessageDlg.h"
#include "finish/CardLogTailer.h"
#include "finish/CardToResult.h"
#include "finish/FinishQueue.h"
#include "finish/TicketPrinting.h"
#include "finish/ui/FindCompetitorFrm.h"
#include "finish/ui/FinishQueue.h"
#include "finish/ui/FinishQueueTools.h"
#include "finish/ui/FinishTickets.h"
#include "finish/ui/FormComPort.h"
#include "support/ModalDialog.h"
#include "support/QueueEvent.h"
#include "support/ScriptedDialogs.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace {

// The competitor window of the finish as the queue window sees it: made once, docked when new.
class FakeCompetitorWindow
{
public:
    QPointer<QWidget> window;
    QList<int32_t> shown;

    FakeCompetitorWindow()
    {
        FinishQueueDocks().CompetitorWindow = [this](QWidget *, bool &created) {
            created = window.isNull();
            if (created) {
                window = new QWidget;
                window->setObjectName(QStringLiteral("FakeCompetitor"));
                window->setAttribute(Qt::WA_DeleteOnClose);
            }
            return window.data();
        };
        SetFinishCompetitorView([this](int32_t run) { shown.append(run); });
    }
    ~FakeCompetitorWindow()
    {
        FinishQueueDocks() = TFinishQueueDocks();
        SetFinishCompetitorView({});
        delete window.data();
    }
};

} // namespace

// The finish-queue window over a fixture event: its timer reads the card logs into the grid, it
// asks for the competitor of an unknown card, and its tools work on ranges of rows.
class TestFinishQueueWindow : public QObject
{
    Q_OBJECT

    QueueEvent event;

    // The window with reading switched off, so that the test ticks it by hand.
    TFFinishQueue *openStopped()
    {
        TFFinishQueue *w = ShowFinishQueueWindow();
        if (w->sbReadSIData->isChecked()) w->sbReadSIData->click();
        return w;
    }

    static void closeQueue(TFFinishQueue *w)
    {
        QPointer<TFFinishQueue> window(w);
        w->close();
        QTRY_VERIFY(window.isNull());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        EventSettingsBuf.PrintTickets = 0;
        FinishQueueSettings.Interval = 300;
    }
    void cleanup()
    {
        ResetTicketPrinting();
        ResetFinishQueueSettings();
        event.close();
    }

    // A "v1" line appended to the card log of reader 1 is a row with the competitor's name, his
    // result and the card after two ticks (the readers take turns); the running timer finds the
    // next one without help.
    void cardLineBecomesRow_data() { EventStore::modeRows(); }
    void cardLineBecomesRow()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.open(mode));
        EventSettingsBuf.TicketPrinter = TicketPrinterWindows;
        FinishQueueSettings.Interval = 300;
        ScriptedDialogs dialogs;
        TFFinishQueue *w = ShowFinishQueueWindow();
        QVERIFY(w->sbReadSIData->isChecked());
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 300);
        QCOMPARE(FinishQueueGrid(), w->Grid());
        QCOMPARE(FinishQueueRows(), &w->Grid()->Rows);
        w->sbReadSIData->click();
        QVERIFY(!w->Timer1->isActive());

        QueueEvent::appendBytes(QueueEvent::logName(1, 4), QueueEvent::line(101));
        w->Timer1Timer();
        w->Timer1Timer();
        TCilFrontaGrid *grid = w->Grid();
        QCOMPARE(grid->CellText(1, 1), QStringLiteral("27.00"));
        QCOMPARE(grid->CellText(4, 1), QStringLiteral("Runner 101"));
        QCOMPARE(grid->CellText(7, 1), QStringLiteral("17.00"));
        QCOMPARE(grid->CellText(9, 1), QStringLiteral("101"));
        QVERIFY(w->btTools->isEnabled());

        w->sbReadSIData->click();
        QVERIFY(w->Timer1->isActive());
        QueueEvent::appendBytes(QueueEvent::logName(1, 4), QueueEvent::line(102, "10:30:00"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->CellText(9, 2), QStringLiteral("102"), 20000);
        QCOMPARE(grid->CellText(7, 2), QStringLiteral("20.00"));
        QCOMPARE(grid->RowCount(), 3);
        QVERIFY(dialogs.boxes.isEmpty());
        closeQueue(w);
        QCOMPARE(FinishQueueGrid(), nullptr);
        QCOMPARE(FinishQueueRows(), nullptr);
    }

    // A card nobody has opens the find dialog with the class whose course the punches are;
    // "create new" makes the competitor, who gets the card and the result.
    void unknownCardCreatesCompetitor()
    {
        ScriptedDialogs dialogs;
        InstallFindCompetitor();
        TFFinishQueue *w = openStopped();
        QueueEvent::appendBytes(QueueEvent::logName(1, 4), QueueEvent::line(999));
        QString proposedClass;
        const bool seen = WithModal<TFindCompetitorFrm>([&] { w->Timer1Timer(); },
            [&](TFindCompetitorFrm &d) {
                proposedClass = d.edClass->text();
                QVERIFY(d.windowTitle().endsWith(QStringLiteral(" 999")));
                d.edName->setText(QStringLiteral("Nová Eva"));
                QVERIFY(d.btNew->isEnabled());
                d.btNew->click();
                QVERIFY(!d.edID->text().isEmpty());
                QVERIFY(!d.btNew->isEnabled());
                QVERIFY(d.btOK->isEnabled());
                d.btOK->click();
            });
        SetCardAssignUi(nullptr);
        QVERIFY(seen);
        QCOMPARE(proposedClass, QStringLiteral("H21"));
        TCilFrontaGrid *grid = w->Grid();
        QCOMPARE(grid->CellText(4, 1), QStringLiteral("Nová Eva"));
        QCOMPARE(grid->CellText(8, 1), QStringLiteral("H21"));
        QCOMPARE(grid->CellText(9, 1), QStringLiteral("999"));
        QCOMPARE(grid->CellText(7, 1), QStringLiteral("17.00"));
        closeQueue(w);
    }

    // "Změnit záv.": the card of the row's run goes to the competitor chosen, who takes the row
    // and the result of that card with the row's time.
    void changeCompetitorOfRow()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        TFFinishQueue *w = openStopped();
        QueueEvent::appendBytes(QueueEvent::logName(1, 4), QueueEvent::line(101));
        w->Timer1Timer();
        const int32_t wrong = event.runOfCard[101];
        const int32_t right = event.runOfCard[102];
        QCOMPARE(QueueEvent::queue(1), QStringList {QStringLiteral("1:%1@27.00").arg(wrong)});

        PickedCompetitor pick;
        pick.competitor = QueueEvent::run(right).Id_Comp;
        SetCardAssignUi(&pick);
        w->Grid()->SelectCellAt(2, 1);
        w->btRecalc->click();
        SetCardAssignUi(nullptr);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Changes competitor in the 1 row of finish queue and write read e-card "
                           "to him?"));
        QCOMPARE(pick.card, 101);
        QCOMPARE(QueueEvent::queue(1), QStringList {QStringLiteral("1:%1@27.00").arg(right)});
        QCOMPARE(QueueEvent::run(right).ChipNo, 101);
        QCOMPARE(QueueEvent::result(right), QStringLiteral("17.00"));
        QCOMPARE(w->Grid()->CellText(4, 1), QStringLiteral("Runner 102"));
        closeQueue(w);
    }

    // The windows docked in the upper panel: a new competitor window on the left and the
    // tickets window; closing the queue closes them.
    void dockedWindowsCloseWithTheQueue()
    {
        FakeCompetitorWindow competitor;
        TFFinishQueue *w = ShowFinishQueueWindow();
        QVERIFY(competitor.window);
        QCOMPARE(competitor.window->parentWidget(), w->UpperPanel);
        QPointer<TFFinishTickets> tickets = FinishTicketsWindow();
        QVERIFY(tickets);
        QCOMPARE(tickets->parentWidget(), w->UpperPanel);
        QCOMPARE(ShowFinishQueueWindow(), w);

        AppendQueueEntry(1, 0, 1, event.runOfCard[103], 31.0);
        w->Grid()->FillGrid();
        w->Grid()->SelectCellAt(1, 1);
        competitor.shown.clear();
        w->Grid()->SelectCellAt(2, 1);
        QCOMPARE(competitor.shown, QList<int32_t> {event.runOfCard[103]});

        closeQueue(w);
        QTRY_VERIFY(tickets.isNull());
        QTRY_VERIFY(competitor.window.isNull());
    }

    // Ctrl+Del on the selected row, Yes: the competitor window goes to the runner who moved up
    // onto the row, so its status buttons act on him; a click on the cell holding the editor
    // shows that row's runner as a click on any other cell does.
    void deletedRowHandsThePanelToTheNextRunner_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<int>("row");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "row 2") << 2;
            EventStore::modeRow(name, mode, "row 3") << 3;
        }
    }
    void deletedRowHandsThePanelToTheNextRunner()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, row);
        QVERIFY(event.open(mode));
        const auto runOfRow = [this](int r) { return event.runOfCard[100 + r]; };
        for (int r = 1; r <= 5; ++r)
            AppendQueueEntry(1, 0, r, runOfRow(r), 20.0 + r);
        FakeCompetitorWindow competitor;
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        TFFinishQueue *w = openStopped();
        TCilFrontaGrid *grid = w->Grid();
        grid->SelectCellAt(2, row);
        QCOMPARE(competitor.shown.last(), runOfRow(row));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("Delete row %1 ?!").arg(row));
        QCOMPARE(grid->Row(), row);
        QCOMPARE(grid->CellText(4, row), QStringLiteral("Runner %1").arg(100 + row + 1));
        QCOMPARE(competitor.shown.last(), runOfRow(row + 1));

        grid->ShowRowCompetitor(1);
        QCOMPARE(competitor.shown.last(), runOfRow(1));
        QLineEdit *editor = grid->InplaceEditor();
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton);
        QCOMPARE(competitor.shown.last(), runOfRow(row + 1));
        closeQueue(w);
    }

    // The simulator feeding the queue is modeless, and the Finish command brings the open
    // queue back to the front with the keys.
    void finishCommandRaisesTheQueueOverTheSimulator()
    {
        ScriptedDialogs dialogs;
        TFFinishQueue *w = openStopped();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QPointer<TFormComPort> simulator = ShowSISimulator(9, 0);
        QVERIFY(simulator);
        QVERIFY(!simulator->isModal());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(QTest::qWaitForWindowActive(simulator));
        QCOMPARE(ShowFinishQueueWindow(), w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(simulator->isVisible());
        simulator->close();
        QTRY_VERIFY(simulator.isNull());
        closeQueue(w);
    }

    // A menu of the main window or a list opened from it leaves the queue above the main window:
    // the queue is a window of the dialog kind, the transient of the window that opened it,
    // which window managers keep above that window; an ordinary window they let it cover. It
    // keeps the buttons of an ordinary window.
    void queueStaysAboveTheWindowThatOpenedIt_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("finish queue") << 0;
        QTest::newRow("start queue") << 1;
    }
    void queueStaysAboveTheWindowThatOpenedIt()
    {
        QFETCH(int, mode);
        QMainWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TFFinishQueue *w = mode == 0 ? ShowFinishQueueWindow(&main) : ShowStartQueue(&main);
        QVERIFY(w->windowHandle());
        QCOMPARE(w->windowHandle()->type(), Qt::Dialog);
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());
        QVERIFY(
            w->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        closeQueue(w);
    }

    // A times-reading window waiting for a queue is paired with the new queue window by a
    // shared id; its times come in as rows without a competitor, and closing the queue frees it.
    void timesWindowPairedById()
    {
        QPointer<QWidget> times = new QWidget;
        times->setAttribute(Qt::WA_DeleteOnClose);
        int claimed = 0;
        int released = 0;
        FinishQueueDocks().ClaimTimesWindow = [&](int id) -> QWidget * {
            claimed = id;
            return times.data();
        };
        FinishQueueDocks().ReleaseTimesWindow = [&](int id) { released = id; };
        TFFinishQueue *w = openStopped();
        QVERIFY(claimed > 0);
        QCOMPARE(w->QueueId(), claimed);
        QCOMPARE(w->lbId->text(), QStringLiteral("ID:%1").arg(claimed));
        QCOMPARE(FindFinishQueueWindow(claimed), w);
        QCOMPARE(times->parentWidget(), w->UpperPanel);

        AddFinishTimeToQueue(w, 31.05);
        QCOMPARE(w->Grid()->CellText(1, 1), QStringLiteral("31.05"));
        QCOMPARE(w->Grid()->CellText(2, 1), QString());
        QCOMPARE(QueueEvent::queue(1), QStringList {QStringLiteral("1:0@31.05")});
        closeQueue(w);
        FinishQueueDocks() = TFinishQueueDocks();
        QCOMPARE(released, claimed);
        QCOMPARE(FindFinishQueueWindow(claimed), nullptr);
        QTRY_VERIFY(times.isNull());
    }

    // The start queue shows start times: no reading, no tickets, its own caption.
    void startQueueMode()
    {
        TFFinishQueue *w = ShowStartQueue();
        QCOMPARE(w->windowTitle(), QStringLiteral("Start queue"));
        QCOMPARE(w->Mode(), 1);
        QVERIFY(w->sbReadSIData->isHidden());
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(w->chbPrint->isHidden());
        QCOMPARE(FinishQueueGrid(), nullptr);
        QCOMPARE(w->Grid()->Rows.Mode(), 1);
        closeQueue(w);
    }

    // "Pomůcky": the range shifted by one row; the last row never gives its value to a row
    // that is not there.
    void toolsShiftTimes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("times");
        QTest::newRow("rows 3..6 of 6 forward") << 3 << 6 << "1,2,-,3,4,5";
        QTest::newRow("the last row alone stays") << 6 << 6 << "1,2,3,4,5,6";
    }
    void toolsShiftTimes()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, times);
        for (int i = 1; i <= 6; ++i)
            AppendQueueEntry(1, 0, i, 0, TMinSec(i));
        TFFinishQueue *w = openStopped();
        QCOMPARE(w->Grid()->Rows.RowCount(), 6);
        w->Grid()->SelectCellAt(1, from);
        const bool seen = WithModal<TFFinihsQueueTools>([&] { w->btTools->click(); },
            [&](TFFinihsQueueTools &d) {
                QCOMPARE(d.seFrom->value(), from);
                QCOMPARE(d.seTo->value(), 6);
                d.actions->button(2)->click();
                QVERIFY(d.rgStep->isEnabled());
                d.seTo->setValue(to);
                d.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
            });
        QVERIFY(seen);
        QStringList shown;
        for (int row = 1; row <= 6; ++row) {
            const QString t = w->Grid()->CellText(1, row);
            shown << (t.isEmpty() ? QStringLiteral("-") : t.section(QLatin1Char('.'), 0, 0));
        }
        QCOMPARE(shown.join(QLatin1Char(',')), times);
        closeQueue(w);
    }

    // To never stays below From; the shift's options are there only for the shift.
    void toolsKeepToAtLeastFrom()
    {
        TFFinihsQueueTools d(0, 1, 2, 5);
        QCOMPARE(d.seFrom->value(), 2);
        QCOMPARE(d.seTo->value(), 5);
        QCOMPARE(d.seTo->maximum(), 5);
        d.seTo->setValue(3);
        d.seFrom->setValue(4);
        QCOMPARE(d.seTo->value(), 4);
        d.seTo->setValue(1);
        QCOMPARE(d.seTo->value(), 4);
        QVERIFY(!d.rgStep->isEnabled());
        QVERIFY(!d.rgItem->isEnabled());
        d.actions->button(2)->click();
        QVERIFY(d.rgItem->isEnabled());
        d.actions->button(0)->click();
        QVERIFY(!d.rgStep->isEnabled());

        TFFinihsQueueTools start(1, 1, 1, 3);
        QCOMPARE(start.actions->buttons().size(), 2);
        QCOMPARE(start.ActionIndex(), 1);
    }
};

QTEST_MAIN(TestFinishQueueWindow)
#include "tst_finishqueue.moc"
