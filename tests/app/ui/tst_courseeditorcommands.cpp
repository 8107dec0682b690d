// The main window's "Courses" and "Controls" under the offscreen platform: each refuses a stage
// with nothing to edit and otherwise opens its editor over the main window. Each test ends with
// the main window going while its editor is still open.

#include "app/MainMenus.h"
#include "app/MyMainForm.h"
#include "app/ui/Main.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/EKontrol.h"
#include "courses/ui/EditTrati.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Finds the open editors by type, since the menu commands hand back no pointer. Hidden windows are
// skipped, so one that was built but not shown does not count.
template<class T> QList<T *> openWindows()
{
    QList<T *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

} // namespace

class TestCourseEditorCommands : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        UseDBTables = false;
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
        // Set again before each test because controlsNeedAPointOfTheStage changes it and cleanup
        // does not put it back.
        CurrentStage = 1;
    }
    void cleanup()
    {
        // The test's own TMainForm is a local and already destroyed here. Any form still left is
        // closed before the store it may read from.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TKBXForm *>(widget)) widget->close();
        }
        store.close();
        UseDBTables = true;
        ProgramFolder.clear();
        ResetSymbolFiles();
        MainFormReady = false;
        StartupOptions = TStartupOptions();
    }

    void coursesNeedACourseOfTheStage()
    {
        QVERIFY(MenuCommandBuilt(QStringLiteral("Courses1")));
        // Declared before the form and so destroyed after it: the scripted answers are still in
        // place while the main window goes.
        ScriptedDialogs dialogs;
        TMainForm form;
        QAction *item = form.MenuItem(QStringLiteral("Courses1"));
        QVERIFY(item->isEnabled());
        // The event now has a course, but in stage 2 while stage 1 is current, so the command must
        // still refuse.
        QVERIFY(EventStore::addCourse(2, QStringLiteral("B")) > 0);
        item->trigger();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("No courses"));
        QCOMPARE(dialogs.boxes[0].type, mtWarning);
        QVERIFY(openWindows<TfEditTrati>().isEmpty());

        QVERIFY(EventStore::addCourse(1, QStringLiteral("A")) > 0);
        item->trigger();
        // Still the one box from the first trigger: this time the command opened the editor
        // without a warning.
        QCOMPARE(dialogs.boxes.size(), 1);
        const QList<TfEditTrati *> editors = openWindows<TfEditTrati>();
        QCOMPARE(editors.size(), 1);
        QVERIFY(editors[0]->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Two rows with "A" in row 1 leave no place for "B", so the editor lists the current stage
        // only.
        QCOMPARE(editors[0]->Grid->RowCount(), 2);
        QCOMPARE(editors[0]->Grid->CellText(1, 1), QStringLiteral("A"));
    }

    void controlsNeedAPointOfTheStage()
    {
        QVERIFY(MenuCommandBuilt(QStringLiteral("Kontroly1")));
        ScriptedDialogs dialogs;
        TMainForm form;
        QAction *item = form.MenuItem(QStringLiteral("Kontroly1"));
        QVERIFY(item->isEnabled());
        // AddControl is given no stage and uses the current one, so point 31 lands in stage 2.
        // Switching back to 1 before the trigger leaves the command with a stage that has no
        // points.
        CurrentStage = 2;
        QVERIFY(AddControl(31, pkControl, QString(), 0, 0));
        CurrentStage = 1;
        item->trigger();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("No controls in stage No.1"));
        QVERIFY(openWindows<TfEditKontrol>().isEmpty());

        QVERIFY(AddControl(45, pkControl, QString(), 0, 0));
        item->trigger();
        QCOMPARE(dialogs.boxes.size(), 1);
        const QList<TfEditKontrol *> editors = openWindows<TfEditKontrol>();
        QCOMPARE(editors.size(), 1);
        // The first point listed is 45 from stage 1, not 31 from stage 2.
        QCOMPARE(editors[0]->KontrolGrid->CellText(0, 1), QStringLiteral("45"));
    }
};

QTEST_MAIN(TestCourseEditorCommands)

#include "tst_courseeditorcommands.moc"
