// The print selection dialog on the map event of CourseFixture: the entries its nodes and
// buttons put in the print list, what each kind shows, the map print settings kept between
// prints, and the lock of the print commands while it is open.
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "maps/PrintSelection.h"
#include "maps/ui/Preview.h"
#include "maps/ui/PrintControlsDlg.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <memory>

// Clicks through the dialog as a user would and compares what lands in its list and in a log of
// hook calls. Before each test and each data row, init installs hooks that write to a fresh
// Recorded log instead of printing. The test then opens a dialog with ShowPrintSelection, adds
// nodes through include, and checks Entries or the log. Only one dialog can be open at a time, so
// cleanup deletes a leftover one. The event from initTestCase and the global buffers are shared,
// so a change to them outlasts its test. The macro lets TRealRect stand in a test data column.
Q_DECLARE_METATYPE(TRealRect)

namespace {

// Walks the whole tree, nested nodes included, and returns the first node whose NodePath equals
// the path exactly, or null when there is none. A path is joined with backslashes, so
// "MAP-RELAY\\REL\\3" in the source is team 3 below class REL below the course.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, const QString &path)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TPrintControlsDlg::NodePath(*it) == path) return *it;
    }
    return nullptr;
}

// Selects the node in its tree, as a click does, and presses ">".
void include(TPrintControlsDlg &dialog, bool controls, const QString &path)
{
    QTreeWidget *tree = controls ? dialog.ContList : dialog.SrcList;
    QTreeWidgetItem *node = nodeOf(tree, path);
    // A failed check returns from this helper only: the test is marked failed, but its caller runs
    // on.
    QVERIFY2(node, qPrintable(path));
    tree->setCurrentItem(node);
    // The choice must match the tree the node was selected in: id 1 goes with ContList, id 0 with
    // SrcList.
    dialog.RadioGroup1Buttons->button(controls ? 1 : 0)->setChecked(true);
    dialog.IncludeBtn->click();
}

// What the hooks of one test saw, in order, and the answer the map print dialog gives. It is held
// by shared pointer, so hooks still installed keep their log alive when init makes the next one.
struct Recorded
{
    QStringList calls;
    bool confirmMapDialog = false;
};

} // namespace

class TestPrintControlsDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        // A failed check inside addMapEvent returns only from there, so the failure has to be
        // asked for before the records are used.
        if (QTest::currentTestFailed()) return;
        const int32_t rel = FindClassId(QStringLiteral("REL"));
        QVERIFY(rel > 0 && GetRecordById(rkClass, rel));
        // GetRecordById has filled ClassBuf with REL, and WriteRecord puts the changed buffer
        // back. The tests below use team 3 of these four.
        ClassBuf.EntryCount = 4;
        WriteRecord(rkClass);
        // Clears REL's values out of the shared buffer, so that P2 starts from an empty record.
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("P2");
        // Index 1 is the stage, the same one that FindCourse is asked for and that CurrentStage is
        // set to below. This gives MAP-PARTS a class, which the path MAP-PARTS\P2\/2 relies on.
        ClassBuf.Course[1] = int16_t(FindCourse(1, QStringLiteral("MAP-PARTS")));
        QVERIFY(AppendCurrentRecord(rkClass));
        CurrentStage = 1;
    }
    void init()
    {
        // A new log for each test, since the tests compare the whole list of calls from its first
        // entry.
        recorded = std::make_shared<Recorded>();
        TPrintSelectionHooks hooks;
        auto r = recorded;
        // The flag is written as a number: "lock 1" when the commands are locked, "lock 0" when
        // they are freed.
        hooks.LockPrintCommands
            = [r](bool lock) { r->calls << QStringLiteral("lock %1").arg(lock); };
        hooks.ShowDescriptionSheets = [r](const QStringList &list, bool oneForClass) {
            r->calls << "descriptions " + list.join('|') + (oneForClass ? " one" : "");
        };
        hooks.ShowMapPrintDialog
            = [r](const QStringList &entries, bool print, TMapPrintSettings &settings) {
                  r->calls << QStringLiteral("map dialog %1 %2").arg(entries.size()).arg(print);
                  // Set even when the answer is a refusal, so a cancelled dialog has a change to
                  // discard. After a confirmed one, the same value must come back in the print
                  // call as "across 2".
                  settings.Across = 2;
                  return r->confirmMapDialog;
              };
        hooks.PrintItemList = [r](const QStringList &list, const TMapPrintSettings &settings) {
            r->calls << QStringLiteral("print %1 across %2 kind %3")
                            .arg(list.join('|'))
                            .arg(settings.Across)
                            .arg(settings.OutputKind);
        };
        hooks.ShowPunchCardsForList
            = [r](const QStringList &list) { r->calls << "cards " + list.join('|'); };
        SetPrintSelectionHooks(hooks);
    }
    void cleanup()
    {
        // A dialog left open would make the next ShowPrintSelection return null. It goes before
        // the hooks are taken away.
        if (TPrintControlsDlg *open = OpenPrintSelection()) delete open;
        SetPrintSelectionHooks({});
    }
    void cleanupTestCase() { store.close(); }

    // Each row is a node path and the entry it must give. Below a course, the entry drops the
    // course's name: MAP-RELAY\REL\3\2 becomes REL\3\2. A course itself gets "@" after its name,
    // and the relay course "@&".
    void entryOfEachNode_data()
    {
        QTest::addColumn<bool>("controls");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("entry");
        QTest::newRow("course") << false << "MAP-PLAIN"
                                << "MAP-PLAIN@";
        QTest::newRow("relay course") << false << "MAP-RELAY"
                                      << "MAP-RELAY@&";
        QTest::newRow("class") << false << "MAP-PLAIN\\H21"
                               << "H21";
        QTest::newRow("team") << false << "MAP-RELAY\\REL\\3"
                              << "REL\\3";
        QTest::newRow("leg of a team") << false << "MAP-RELAY\\REL\\3\\2"
                                       << "REL\\3\\2";
        QTest::newRow("map part") << false << "MAP-PARTS\\P2\\/2"
                                  << "P2\\/2";
        QTest::newRow("group") << true << "1"
                               << "Group 1";
        QTest::newRow("control") << true << "0\\31"
                                 << "Control 31";
    }
    void entryOfEachNode()
    {
        QFETCH(bool, controls);
        QFETCH(QString, path);
        QFETCH(QString, entry);
        TPrintControlsDlg *dialog = ShowPrintSelection(psDescriptions, nullptr);
        QVERIFY(dialog);
        include(*dialog, controls, path);
        QCOMPARE(dialog->Entries(), QStringList {entry});
    }

    // A group may join a course, but a single control clears both out of the list, and a class
    // then clears out the control. The list thus goes from two entries to "Control 31" alone, then
    // to "H21" alone.
    void controlsAndCoursesAreNotMixed()
    {
        TPrintControlsDlg *dialog = ShowPrintSelection(psDescriptions, nullptr);
        include(*dialog, false, QStringLiteral("MAP-PLAIN"));
        include(*dialog, true, QStringLiteral("1"));
        QCOMPARE(dialog->Entries(), QStringList({"MAP-PLAIN@", "Group 1"}));
        include(*dialog, true, QStringLiteral("0\\31"));
        QCOMPARE(dialog->Entries(), QStringList {"Control 31"});
        include(*dialog, false, QStringLiteral("MAP-PLAIN\\H21"));
        QCOMPARE(dialog->Entries(), QStringList {"H21"});
        // The same entry may stand twice.
        include(*dialog, false, QStringLiteral("MAP-PLAIN\\H21"));
        QCOMPARE(dialog->Entries(), QStringList({"H21", "H21"}));
    }

    void allButtonsFillTheList()
    {
        TPrintControlsDlg *dialog = ShowPrintSelection(psDescriptions, nullptr);
        include(*dialog, false, QStringLiteral("MAP-PLAIN\\H21"));
        // Replaces the list instead of adding to it: the H21 put in just before is gone from the
        // result.
        dialog->btAllCourses->click();
        QStringList courses = dialog->Entries();
        // Sorted because the order in which the button adds the courses is not part of the check.
        courses.sort();
        QCOMPARE(courses, QStringList({"MAP-FREE@", "MAP-PARTS@", "MAP-PLAIN@", "MAP-RELAY@&"}));
        dialog->btAllClasses->click();
        QStringList classes = dialog->Entries();
        classes.sort();
        QCOMPARE(classes, QStringList({"H21", "P2", "REL"}));
        dialog->btAllGroups->click();
        QCOMPARE(dialog->Entries(), QStringList({"Group 0", "Group 1"}));
        // Unlike the buttons for courses, classes and groups, this one puts in a single entry that
        // stands for the whole set.
        dialog->btAllControls->click();
        QCOMPARE(dialog->Entries(), QStringList {"All-controls"});
        // An "all" entry gives way to the first node added.
        include(*dialog, true, QStringLiteral("1"));
        QCOMPARE(dialog->Entries(), QStringList {"Group 1"});
        dialog->btOptimClasses->click();
        QCOMPARE(dialog->Entries(), QStringList {"Optim-Classes"});
        dialog->ExAllBtn->click();
        QVERIFY(dialog->Entries().isEmpty());
        // With an empty list there is nothing to print or to take out, so both buttons are off.
        QVERIFY(!dialog->btPrint->isEnabled());
        QVERIFY(!dialog->ExcludeBtn->isEnabled());
    }

    // The flags in each row follow the order of the list in the comment below, and the test reads
    // the widgets in that same order.
    void eachKindShowsItsControls_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        // ContList, btOptimClasses, btSetup, btPreview, chbBitmap, chbOneForClass
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("descriptions") << int(psDescriptions) << "Select item for print descriptions"
                                      << QList<bool> {true, true, false, false, false, false};
        QTest::newRow("maps") << int(psMaps) << "Select item for print courses (onto the map)"
                              << QList<bool> {true, false, true, true, true, false};
        QTest::newRow("cards") << int(psCards) << "Select item for print cards"
                               << QList<bool> {false, false, false, false, false, false};
    }
    void eachKindShowsItsControls()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QList<bool>, shown);
        TPrintControlsDlg *dialog = ShowPrintSelection(kind, nullptr);
        // isVisible is true only once the window itself is shown, so the flags can't be read
        // before this.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(QList<bool>({dialog->ContList->isVisible(), dialog->btOptimClasses->isVisible(),
                     dialog->btSetup->isVisible(), dialog->btPreview->isVisible(),
                     dialog->chbBitmap->isVisible(), dialog->chbOneForClass->isVisible()}),
            shown);
        // The button for groups comes and goes with the tree of controls, the first flag.
        QCOMPARE(dialog->btAllGroups->isVisible(), shown[0]);
        QVERIFY(!dialog->IncAllBtn->isVisible());
        // The relay course opens expanded down to its teams; the controls of two groups
        // closed.
        QVERIFY(nodeOf(dialog->SrcList, QStringLiteral("MAP-RELAY"))->isExpanded());
        QVERIFY(!nodeOf(dialog->ContList, QStringLiteral("0"))->isExpanded());
        // The text names what the next click does. It starts as "Expand list" although the relay
        // is already open; the first click turns it to "Collapse list", and the second closes the
        // relay too.
        QCOMPARE(dialog->btExpandList->text(), QStringLiteral("Expand list"));
        dialog->btExpandList->click();
        QCOMPARE(dialog->btExpandList->text(), QStringLiteral("Collapse list"));
        dialog->btExpandList->click();
        QCOMPARE(dialog->btExpandList->text(), QStringLiteral("Expand list"));
        QVERIFY(!nodeOf(dialog->SrcList, QStringLiteral("MAP-RELAY"))->isExpanded());
        // A look for the lead: the relay open down to its legs, all courses in the list.
        dialog->btExpandList->click();
        dialog->SrcList->expandAll();
        dialog->btAllCourses->click();
        QDir().mkpath(QStringLiteral("/tmp/shots/85"));
        dialog->grab().save(QStringLiteral("/tmp/shots/85/selection-%1.png").arg(kind));
    }

    void printHandsTheListOn()
    {
        TPrintControlsDlg *dialog = ShowPrintSelection(psDescriptions, nullptr);
        include(*dialog, false, QStringLiteral("MAP-PLAIN\\H21"));
        dialog->btPrint->click();
        QCOMPARE(dialog->btPrint->text(), QStringLiteral("Finish"));
        // The open dialog has to go before another kind can be shown. Deleting it logs no "lock
        // 0", unlike a click on btClose, which is why two "lock 1" follow each other in the
        // expected calls.
        delete dialog;
        dialog = ShowPrintSelection(psCards, nullptr);
        include(*dialog, false, QStringLiteral("MAP-RELAY"));
        dialog->btPrint->click();
        // Descriptions and cards go to their hooks on the first click, with no settings asked for.
        // The "one" shows that oneForClass arrives as true.
        QCOMPARE(recorded->calls,
            QStringList({"lock 1", "descriptions H21 one", "lock 1", "cards MAP-RELAY@&"}));
    }

    // The first map print dialog asks for the settings; cancelled, nothing is kept.
    void mapSettingsAreKeptOnceConfirmed()
    {
        // The map dialog hook never sets OutputKind, so the "kind 3" in the expected print call
        // comes from this event setting.
        EventSettingsBuf.PrintOutputKind = 3;
        TPrintControlsDlg *dialog = ShowPrintSelection(psMaps, nullptr);
        include(*dialog, false, QStringLiteral("MAP-PLAIN"));
        include(*dialog, false, QStringLiteral("MAP-PLAIN\\H21"));
        QCOMPARE(dialog->btPrint->text(), QStringLiteral("Next >>"));
        // Refused, since confirmMapDialog starts as false: the button stays at "Next >>", setup
        // stays off and nothing is printed.
        dialog->btPrint->click();
        QCOMPARE(dialog->btPrint->text(), QStringLiteral("Next >>"));
        QVERIFY(!dialog->btSetup->isEnabled());
        QVERIFY(!dialog->HasMapSettings());
        recorded->confirmMapDialog = true;
        // Confirmed this time, but still no print: the click only keeps the settings and turns the
        // button to "Finish". The third click prints without asking again, so the log holds two
        // map dialogs and one print.
        dialog->btPrint->click();
        QCOMPARE(dialog->btPrint->text(), QStringLiteral("Finish"));
        QVERIFY(dialog->btSetup->isEnabled());
        dialog->btPrint->click();
        QCOMPARE(recorded->calls,
            QStringList({"lock 1", "map dialog 2 1", "map dialog 2 1",
                "print MAP-PLAIN@|H21 across 2 kind 3"}));
    }

    // The preview of a course that the print window cuts says so first, naming the course and
    // the points left out and where the window is set; the preview still opens.
    void previewSaysThePrintWindowCutsTheCourse_data()
    {
        QTest::addColumn<TRealRect>("window");
        QTest::addColumn<QString>("cut");
        // The sides are left, top, right, bottom, with y growing upwards: this window covers x 120
        // to 300 and y 120 to 260, which leaves points 1 and 21 of the course outside.
        QTest::newRow("window cuts the course")
            << TRealRect {120, 260, 300, 120} << QStringLiteral("MAP-PLAIN: 1, 21");
        QTest::newRow("window holds the course") << TRealRect {50, 350, 350, 50} << QString();
    }
    void previewSaysThePrintWindowCutsTheCourse()
    {
        QFETCH(TRealRect, window);
        QFETCH(QString, cut);
        const TRealRect savedWindow = EventSettingsBuf.PrintWindowRect;
        EventSettingsBuf.PrintWindowRect = window;
        TPrintControlsDlg *dialog = ShowPrintSelection(psMaps, nullptr);
        include(*dialog, false, QStringLiteral("MAP-PLAIN"));
        // Must exist before the click, so that the warning ends up in its boxes.
        ScriptedDialogs dialogs;
        dialog->btPreview->click();
        // Put back before the first check that can return early, so that a failure doesn't leave
        // the changed window to later tests.
        EventSettingsBuf.PrintWindowRect = savedWindow;
        Tfm_Preview *preview = nullptr;
        // The click hands back no pointer to the preview, so it is looked up among the
        // application's top-level windows.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *shown = qobject_cast<Tfm_Preview *>(top)) preview = shown;
        }
        QVERIFY(preview);
        // Copied out so that the preview can be deleted before the checks. A failed check would
        // otherwise leave it open, where the search of the next row could find it.
        const QStringList entries = preview->Preview->HandedEntries;
        delete preview;
        QCOMPARE(entries, QStringList {"MAP-PLAIN@"});
        if (cut.isEmpty()) {
            QVERIFY(dialogs.boxes.isEmpty());
            return;
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtWarning);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("The print window leaves out part of the course, these points are "
                           "missing:\n%1\nA larger print window (File > Print window) prints "
                           "the whole course.")
                .arg(cut));
    }

    // One dialog at a time; closing it frees the print commands.
    void oneDialogLocksThePrintCommands()
    {
        TPrintControlsDlg *dialog = ShowPrintSelection(psDescriptions, nullptr);
        QVERIFY(dialog);
        // The refused call returns null and must not lock again: the log below has just one "lock
        // 1" before the "lock 0" of the close.
        QVERIFY(!ShowPrintSelection(psMaps, nullptr));
        QCOMPARE(OpenPrintSelection(), dialog);
        dialog->btClose->click();
        QCOMPARE(recorded->calls, QStringList({"lock 1", "lock 0"}));
        // Waits in the event loop, as the closed dialog need not be gone the moment the click
        // returns. Only then can a new one open.
        QTRY_VERIFY(!OpenPrintSelection());
        QVERIFY(ShowPrintSelection(psMaps, nullptr));
    }

private:
    EventStore store;
    // Shared with the lambdas installed in init, each of which holds its own copy of the pointer.
    std::shared_ptr<Recorded> recorded;
};

QTEST_MAIN(TestPrintControlsDlg)
#include "tst_printcontrolsdlg.moc"
