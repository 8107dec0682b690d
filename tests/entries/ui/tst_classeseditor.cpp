/*
 * Drives the class editor and its grid with real key events, then compares the cells and the
 * stored records. QtTest runs init before and cleanup after every test function and data row, so
 * each works on its own freshly opened store and adds the classes it needs before it builds the
 * editor. ScriptedDialogs collects message boxes in boxes and is created ahead of the action that
 * may raise one. The number given to the editor picks the mode: 1 for classes, 2 for intervals, 3
 * for event classes.
 */
#include "data/ClassRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "entries/ui/ClassesEditor.h"
#include "support/EventStore.h"
#include "support/GridKeys.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

class TestClassesEditor : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup() { event.close(); }

    void emptyEventShowsOneRow()
    {
        QPointer<TfEditKateg> editor = ShowClassesEditor(1, nullptr);
        QVERIFY(editor);
        QVERIFY(editor->KategGrid);
        // Row 0 is the header, so two rows mean one class row. The record count of 1 shows that
        // opening mode 1 on an empty event already stores a class.
        QCOMPARE(editor->KategGrid->RowCount(), 2);
        QCOMPARE(RecordCount(rkClass), 1);
        // One window at a time.
        QCOMPARE(ShowClassesEditor(3, nullptr), editor.data());
        editor->close();
        // QTRY_VERIFY runs the event loop until the QPointer turns null, which gives a deferred
        // deletion time to happen.
        QTRY_VERIFY(!editor);
    }

    void emptyEventRefusesPages_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("intervals")
            << 2 << QStringLiteral("No classes\nClasses are made in Course setting > Classes...");
        QTest::newRow("event classes")
            << 3
            << QStringLiteral(
                   "No class has been defined\nClasses are made in Course setting > Classes...");
    }
    void emptyEventRefusesPages()
    {
        QFETCH(int, mode);
        QFETCH(QString, warning);
        ScriptedDialogs dialogs;
        // Modes 2 and 3 need existing classes: they return null after one message and, unlike mode
        // 1, store no class of their own.
        QVERIFY(!ShowClassesEditor(mode, nullptr));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, warning);
        QCOMPARE(RecordCount(rkClass), 0);
    }

    void ctrlDeleteKeepsAClassInUse()
    {
        ScriptedDialogs dialogs;
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"));
        // The run refers to the class, and that reference is what must block the deletion.
        EventStore::addRun(1, 0, 0, EventStore::addPerson(QStringLiteral("Novak")), cls);
        TKategGrid grid;
        grid.show();
        grid.SelectCellAt(1, 1);
        grid.setFocus();
        // An open cell editor takes the key, otherwise the grid does. The cast gives both branches
        // a common pointer type.
        QTest::keyClick(grid.InplaceEditor() ? static_cast<QWidget *>(grid.InplaceEditor()) : &grid,
            Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.at(0).message.contains(QStringLiteral("uses class H21")));
        QVERIFY(ReadRecordById(rkClass, cls));
        QCOMPARE(grid.RowCount(), 2);
    }

    // A typist enters the classes one after another with Enter; a name that fills its cell,
    // selected, is typed over.
    void enterGoesOnToTheNextClass()
    {
        ScriptedDialogs dialogs;
        // Six characters make HDX21A below exactly as long as a name may be.
        EventSettingsBuf.ClassNameLength = 6;
        QPointer<TfEditKateg> editor = ShowClassesEditor(1, nullptr);
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        TKategGrid *grid = editor->KategGrid;
        grid->setFocus();
        grid->SelectCellAt(1, 1);
        for (const QString &name : {QStringLiteral("H21"), QStringLiteral("D21")}) {
            // Fetched again on each pass, because Enter has moved to another cell.
            QLineEdit *edit = grid->InplaceEditor();
            QVERIFY(edit);
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(grid->CellText(1, 1), QStringLiteral("H21"));
        QCOMPARE(grid->CellText(1, 2), QStringLiteral("D21"));
        // Two Enters lead from row 1 over row 2 to row 3, the new empty row. With the header that
        // makes four rows.
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(grid->Col(), 1);
        // Enter on the new, still empty row adds nothing and says nothing.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->Row(), 3);

        grid->SelectCellAt(1, 1);
        QLineEdit *edit = grid->InplaceEditor();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("HDX21A"));
        QCOMPARE(edit->text(), QStringLiteral("HDX21A"));
        // The name already has six characters and nothing is selected, so a seventh is refused.
        QTest::keyClick(edit, Qt::Key_A);
        QCOMPARE(edit->text(), QStringLiteral("HDX21A"));
        edit->selectAll();
        // The first key replaces the whole selection, so the full length does not block it.
        QTest::keyClicks(edit, QStringLiteral("W21"));
        QCOMPARE(edit->text(), QStringLiteral("W21"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(grid->CellText(1, 1), QStringLiteral("W21"));
        QCOMPARE(grid->Row(), 2);
        QVERIFY(dialogs.boxes.isEmpty());
        // ShowClassesEditor returns a window that is still open, so this one is destroyed at once
        // and cannot turn up in a later test.
        delete editor.data();
    }

    void enterAndEscapeStayInTheGrid_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("classes") << 1;
        QTest::newRow("intervals") << 2;
        QTest::newRow("event classes") << 3;
    }
    void enterAndEscapeStayInTheGrid()
    {
        QFETCH(int, mode);
        ScriptedDialogs dialogs;
        // Modes 2 and 3 refuse an event without classes, so two are added for all rows.
        EventStore::addClass(QStringLiteral("H21"));
        EventStore::addClass(QStringLiteral("D21"));
        QPointer<TfEditKateg> editor = ShowClassesEditor(mode, nullptr);
        QVERIFY(editor);
        // Counted once the editor is open, so that the comparison covers only what the keys do.
        const int classes = RecordCount(rkClass);
        checkEnterAndEscapeStayInTheGrid(editor, dialogs);
        QCOMPARE(RecordCount(rkClass), classes);
        delete editor.data();
    }

    void eventClassesPages()
    {
        EventStore::addClass(QStringLiteral("H21"));
        EventStore::addClass(QStringLiteral("D21"));
        TfEditKateg editor(3);
        QVERIFY(editor.PageControl);
        QCOMPARE(editor.PageControl->count(), 5);
        QCOMPARE(editor.PageControl->tabText(0), QStringLiteral("Fees"));
        auto *results = qobject_cast<TKatResGrid *>(editor.PageControl->widget(4));
        QVERIFY(results);
        QCOMPARE(results->RowCount(), 3);
        // D21 comes first although H21 was added first: the page does not follow the order of
        // adding.
        QCOMPARE(results->CellText(1, 1), QStringLiteral("D21"));
        QVERIFY(!editor.findChild<QPushButton *>(QStringLiteral("btAdd")));
    }
};

QTEST_MAIN(TestClassesEditor)
#include "tst_classeseditor.moc"
