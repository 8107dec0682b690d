/*
 * Tests the competitor grids, their list popup and two dialogs with real mouse and key events.
 * GridHost puts a grid into an active window and waits for its cell editor to take the focus, and
 * FakeCompetitorsWindow supplies the filter the grid obeys and receives the number of rows listed.
 * Tests open their event themselves, since the number of stages and the store mode differ;
 * openEvent also fills h21 and ids, and cleanup closes the event. LoadCompetitor and FindRun fetch
 * stored data into PersonBuf and RunBuf for the checks.
 */
#include "common/SaveCommand.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "entries/ui/GridCombo.h"
#include "entries/ui/SelectClassAssign.h"
#include "entries/ui/ZavEtap.h"
#include "entries/ui/ZavGrid.h"
#include "support/EventStore.h"
#include "support/FakeCompetitorsWindow.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOptionHeader>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The window a grid sits in, as the competitors window holds its grids.
struct GridHost
{
    // Parent of the layout and the grid, so both are destroyed with the host and need no delete.
    QWidget window;
    TZavGrid *grid = nullptr;

    // Call this once before editor or clickCell, as it creates the grid. It returns false if the
    // window does not become active or no cell editor gets the focus in time.
    template<class Grid> bool open(TCompetitorsWindowUi *ui)
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new Grid(ui, &window);
        layout->addWidget(grid);
        window.resize(900, 300);
        window.show();
        window.activateWindow();
        // A widget gets the keyboard focus only in an active window, so setFocus has to wait for
        // this.
        if (!QTest::qWaitForWindowActive(&window)) return false;
        grid->setFocus();
        // The cell editor may open after setFocus has returned. Waiting for its focus keeps the
        // first typed key from being lost.
        return QTest::qWaitFor([this] {
            return grid->InplaceEditor() != nullptr && grid->InplaceEditor()->hasFocus();
        });
    }
    QLineEdit *editor() const { return grid->InplaceEditor(); }
    void clickCell(int col, int row) const
    {
        // CellRect counts from the grid's corner, mouseClick from the viewport's. With the
        // viewport at (30, 25), a cell centre at (130, 75) becomes (100, 50).
        const QPoint at = grid->CellRect(col, row).center() - grid->viewport()->pos();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

// Rows count from 0. A failed QVERIFY here leaves only this function: the failure is recorded, but
// the caller goes on.
void clickItem(QListWidget &list, int row)
{
    QListWidgetItem *item = list.item(row);
    QVERIFY(item != nullptr);
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(item).center());
}

// A style whose headers keep more room around their titles than the default one.
class TWideHeaderStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // Only the header margin is changed; other metrics come from the base style handed to the
    // constructor.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override
    {
        if (metric == PM_HeaderMargin) return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

class TestCompetitorGrids : public QObject
{
    Q_OBJECT

    EventStore event;
    int32_t h21 = 0;
    // Ids in the order of adding, which is also the order in the singles grid: row n shows ids[n -
    // 1], so row 2 is Bílá Eva with ids[1].
    QList<int32_t> ids;

    // Three competitors of one club in a class of an event of `stages` stages.
    bool openEvent(int stages = 1)
    {
        if (!event.open(StoreMode::Tables, stages)) return false;
        EventSettingsBuf.VisibleColumns = 2147483647;
        EventSettingsBuf.DefaultEntryType = 2;
        h21 = EventStore::addClass(QStringLiteral("H21"));
        const int32_t abc = EventStore::addClub(QStringLiteral("ABC"));
        // QtTest runs all test functions on one object, so the ids of an earlier event would
        // otherwise remain in front of the new ones.
        ids.clear();
        for (const char *name : {"Adam Petr", "Bílá Eva", "Černý Jan"})
            ids << AppendCompetitor(0, 0, abc, h21, 2, QString::fromUtf8(name));
        return true;
    }

private Q_SLOTS:
    void cleanup() { event.close(); }

    void singlesGridShowsTheEventAndTakesAKeyboardEdit()
    {
        QVERIFY(openEvent());
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        TZavGrid &grid = *host.grid;
        // The header and three competitors make four rows, while the window is told the number of
        // competitors alone.
        QCOMPARE(grid.RowCount(), 4);
        QCOMPARE(window.listed, 3);
        // Columns are looked up by field, so the test does not depend on their order.
        const int name = grid.Rows.FieldColumn(zfName);
        QCOMPARE(grid.CellText(name, 0), QStringLiteral("Name"));
        QCOMPARE(grid.CellText(name, 2), QStringLiteral("Bílá Eva"));
        // The selection starts on the Club column.
        QCOMPARE(grid.Col(), grid.Rows.FieldColumn(zfClub));

        grid.SelectCellAt(name, 2);
        QCOMPARE(host.editor()->text(), QStringLiteral("Bílá Eva"));
        host.editor()->selectAll();
        QTest::keyClicks(host.editor(), "Novotna Jana");
        // Down ends the edit, which stores the name, and moves from row 2 to row 3.
        QTest::keyClick(host.editor(), Qt::Key_Down);
        QCOMPARE(grid.Row(), 3);
        QVERIFY(LoadCompetitor(ids.at(1), false));
        QCOMPARE(PersonBuf.Name, QStringLiteral("Novotna Jana"));

        // A typed card goes through the key filter of its integer column.
        const int card = grid.Rows.FieldColumn(zfCard);
        grid.SelectCellAt(card, 3);
        // The filter drops the x and keeps the digits, so 1234 is stored.
        QTest::keyClicks(host.editor(), "12x34");
        QTest::keyClick(host.editor(), Qt::Key_Return);
        // The card belongs to the run of a stage, not to the person, so it is looked up by stage,
        // team, leg and competitor; team and leg are 0 for a single runner.
        QVERIFY(FindRun(1, 0, 0, ids.at(2)));
        QCOMPARE(RunBuf.ChipNo, 1234);
    }

    void deletingARowGoesThroughTheWindowsChecks()
    {
        QVERIFY(openEvent());
        ScriptedDialogs dialogs;
        // Every question would be answered with yes, so in the filtered list nothing but the
        // grid's own refusal can save the row.
        dialogs.defaultAnswer = mrYes;
        FakeCompetitorsWindow window;
        window.filter = FilterClass;
        window.classText = QStringLiteral("H21");
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        host.grid->SelectCellAt(host.grid->Rows.FieldColumn(zfName), 1);
        // A filtered list neither deletes nor adds rows, whatever the keys.
        QTest::keyClick(host.editor(), Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(host.editor(), Qt::Key_Insert, Qt::ControlModifier);
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(host.grid->RowCount(), 4);

        window.filter = FilterAll;
        // The grid is filled again so that its rows match the changed filter.
        host.grid->FillGrid();
        host.grid->SelectCellAt(host.grid->Rows.FieldColumn(zfName), 1);
        QTest::keyClick(host.editor(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, QStringLiteral("Delete row 1 ?!"));
        // The header and two competitors remain. The person's record is gone, and Bílá Eva has
        // moved up from row 2 to row 1.
        QCOMPARE(host.grid->RowCount(), 3);
        QVERIFY(!ReadRecordById(rkPerson, ids.at(0)));
        QCOMPARE(host.grid->CellText(host.grid->Rows.FieldColumn(zfName), 1),
            QStringLiteral("Bílá Eva"));
    }

    void entryCellOpensTheListPopup()
    {
        QVERIFY(openEvent());
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        const int entry = host.grid->Rows.FieldColumn(zfEntry);
        // clickCell aims at a point in the viewport, so the column must be scrolled into view
        // first.
        host.grid->scrollTo(host.grid->model()->index(0, entry - 1));
        const bool seen = WithModal<TFGridCombo>([&] { host.clickCell(entry, 2); },
            [](TFGridCombo &popup) {
                QCOMPARE(popup.ListBox1->count(), 4);
                // SelectedItem counts from 1, clickItem from 0. Item 2 is the entry type the
                // competitors were given; clicking row 2 picks the third item, which is stored as
                // type 3 and shown as Late.
                QCOMPARE(popup.SelectedItem(), 2);
                clickItem(*popup.ListBox1, 2);
            });
        QVERIFY(seen);
        QVERIFY(LoadCompetitor(ids.at(1), false));
        QCOMPARE(int(PersonBuf.FeeType), 3);
        QCOMPARE(host.grid->CellText(entry, 2), QStringLiteral("Late"));
    }

    // Every header shows its whole title ("Wi.C.." was cut), also in a style that draws wide
    // margins around it, and the Entry column its whole entry type beside its button ("Norm").
    void headersAndEntryTypesShowWhole()
    {
        QVERIFY(openEvent());
        // The application deletes its old style when a new one is set, so the name is kept and the
        // style is made again from it.
        const QString style = QApplication::style()->name();
        QApplication::setStyle(new TWideHeaderStyle(QStyleFactory::create(style)));
        // Restores the style even when a failed check leaves the function early. It is declared
        // before the host, so the widgets are destroyed first.
        const auto restore = qScopeGuard([&] { QApplication::setStyle(style); });
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        TZavGrid &grid = *host.grid;
        QHeaderView &header = *grid.horizontalHeader();
        for (int col = TMyEditGrid::FixedCols; col < grid.ColCount(); ++col) {
            // Header sections leave out the fixed columns, so section 0 is the first column after
            // them.
            const int section = col - TMyEditGrid::FixedCols;
            QStyleOptionHeader option;
            option.initFrom(&header);
            option.rect = QRect(0, 0, header.sectionSize(section), header.height());
            option.section = section;
            option.text = grid.CellText(col, 0);
            // The style itself is asked for the space it leaves to the title, which takes its
            // margins into account. Comparing with the section's full width would miss a title cut
            // by them.
            const QRect label
                = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
            QVERIFY2(header.fontMetrics().horizontalAdvance(option.text) <= label.width(),
                qPrintable(option.text));
        }
        const int entry = grid.Rows.FieldColumn(zfEntry);
        // Width left for the text once 2 pixels and a button as wide as a row is high are taken
        // off: a column of 90 with rows of 20 leaves 68.
        const int room = grid.ColWidth(entry) - 2 - grid.DefaultRowHeight();
        for (const char *type : {"Early", "Normal", "Late", "In place"})
            QVERIFY2(grid.fontMetrics().horizontalAdvance(QLatin1String(type)) <= room, type);
    }

    void emptyEventOpensWithARowToFill()
    {
        QVERIFY(event.open(StoreMode::OwnFiles, 1));
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        // Rows.Count leaves out the header, unlike RowCount. The single row is backed by a person
        // record that opening the grid has stored.
        QCOMPARE(host.grid->Rows.Count(), 1);
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 1);
    }

    void ctrlSSavesTheEvent()
    {
        QVERIFY(openEvent());
        int saves = 0;
        QString nameAtSave;
        // The command reads the competitor at the moment of saving, so it sees whether the typed
        // name has reached the store by then.
        SetSaveEventCommand([&] {
            ++saves;
            LoadCompetitor(ids.at(0), false);
            nameAtSave = PersonBuf.Name;
        });
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TJednGrid>(&window));
        host.grid->SelectCellAt(host.grid->Rows.FieldColumn(zfName), 1);
        host.editor()->selectAll();
        QTest::keyClicks(host.editor(), "Adam Pavel");
        QTest::keyClick(host.editor(), Qt::Key_S, Qt::ControlModifier);
        // The command refers to local variables, so it is removed before the checks below, which
        // leave the function when they fail.
        SetSaveEventCommand(nullptr);
        QCOMPARE(saves, 1);
        // The pending edit is written before the save.
        QCOMPARE(nameAtSave, QStringLiteral("Adam Pavel"));
    }

    void legsGridListsTheLegs()
    {
        QVERIFY(openEvent());
        const int32_t relay = EventStore::addClass(QStringLiteral("R"));
        const int32_t team = EventStore::addTeam(1, relay, 5);
        for (int leg = 1; leg <= 2; ++leg) {
            const int32_t member = EventStore::addPerson(QStringLiteral("Leg %1").arg(leg));
            // A run with a team and a leg number is what makes a person a relay runner; the three
            // from openEvent have 0 for both.
            EventStore::addRun(1, team, leg, member, relay);
        }
        FakeCompetitorsWindow window;
        GridHost host;
        QVERIFY(host.open<TUsekyGrid>(&window));
        // The header and two legs: the three single competitors are not listed here.
        QCOMPARE(host.grid->RowCount(), 3);
        QCOMPARE(host.grid->CellText(host.grid->Rows.FieldColumn(zfLeg), 2), QStringLiteral("2"));
        QCOMPARE(
            host.grid->CellText(host.grid->Rows.FieldColumn(zfTeamNo), 1), QStringLiteral("5"));
        QVERIFY(!host.grid->ColEditable(host.grid->Rows.FieldColumn(zfClass)));
    }

    void stagesDialogShowsEveryStage()
    {
        QVERIFY(openEvent(3));
        const bool seen = WithModal<TFZavEtap>([&] { ShowCompetitorStages(ids.at(0)); },
            [&](TFZavEtap &dialog) {
                QCOMPARE(dialog.lbName->text(), QStringLiteral("Adam Petr"));
                TZavEtap &grid = *dialog.Grid;
                // The header and one row for each of the three stages, so the row number is the
                // stage number.
                QCOMPARE(grid.RowCount(), 4);
                QCOMPARE(grid.Col(), int(scClass));
                QCOMPARE(grid.CellText(scClass, 3), QStringLiteral("H21"));
                grid.SelectCellAt(scCard, 2);
                QTest::keyClicks(grid.InplaceEditor(), "2468");
                // Down stores the card typed in row 2 before the dialog is closed.
                QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
                dialog.Buttons->button(QDialogButtonBox::Close)->click();
            });
        QVERIFY(seen);
        QVERIFY(FindRun(2, 0, 0, ids.at(0)));
        QCOMPARE(RunBuf.ChipNo, 2468);
        // The card of stage 1 is still 0, so the edit reached its own stage only.
        QVERIFY(FindRun(1, 0, 0, ids.at(0)));
        QCOMPARE(RunBuf.ChipNo, 0);
    }

    void classAssignmentChoice_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("result");
        // Rows count from 0 and results from 1, so row 1 gives 2. Cancel gives -1 whatever is
        // selected, and OK without a selection gives 0.
        QTest::newRow("short-course final") << 1 << true << 2;
        QTest::newRow("cancel") << 1 << false << -1;
        QTest::newRow("nothing selected") << -1 << true << 0;
    }
    void classAssignmentChoice()
    {
        QFETCH(int, row);
        QFETCH(bool, ok);
        QFETCH(int, result);
        // None of the expected results is -5, so an answer that was never set is noticed.
        int answer = -5;
        const bool seen = WithModal<TFSelectClassAssign>([&] { answer = SelectClassAssignment(); },
            [&](TFSelectClassAssign &dialog) {
                // The dialog opens with its first item selected, so the case without a selection
                // has to clear it.
                QCOMPARE(dialog.SelectedItem(), 1);
                if (row >= 0)
                    clickItem(*dialog.ListBox1, row);
                else
                    dialog.ListBox1->clearSelection();
                (ok ? dialog.btOK : dialog.btCancel)->click();
            });
        QVERIFY(seen);
        QCOMPARE(answer, result);
    }

    void listPopupClosedWithoutAClickKeepsTheCurrentItem()
    {
        int chosen = -1;
        const bool seen = WithModal<TFGridCombo>(
            [&] {
                // The last argument is the current item, counted from 1: 3 stands for End.
                chosen = ShowGridCombo(100, 100, 60, {"---", "Begin", "End"}, 3);
            },
            [](TFGridCombo &popup) {
                QCOMPARE(popup.width(), 60);
                // Moves the current row without a click. Escape then has to give back 3, not the 1
                // that this row would stand for.
                popup.ListBox1->setCurrentRow(0);
                QTest::keyClick(popup.ListBox1, Qt::Key_Escape);
            });
        QVERIFY(seen);
        QCOMPARE(chosen, 3);
    }
};

QTEST_MAIN(TestCompetitorGrids)
#include "tst_competitorgrids.moc"
