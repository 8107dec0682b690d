// The SPORTident import dialog on a real event: each button's file dialog in the import folder
// filling its edit, OK loading the map through the main window's loader and importing the
// controls and the OE2003 results, Cancel doing nothing.

#include "analysis/ui/AnalImpSI.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// The macro must expand to a string literal, because it is joined with "/analysis/" at compile
// time.
QString fixture(const char *name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/analysis/") + QLatin1String(name);
}

} // namespace

class TestAnalImpSI : public QObject
{
    Q_OBJECT
    EventStore event;

private Q_SLOTS:
    // Runs after each test, also a failed one, so the next test can open the event anew.
    void cleanup() { event.close(); }

    void okImportsWhatIsNamed()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        ScriptedDialogs boxes;
        ScriptedFileDialog files;
        const QString map = event.importFolder() + QStringLiteral("/map.bmp");
        // The answers are used up in order, one for each file dialog, so they must stand in the
        // order of the clicks below: map, controls, results.
        files.answers = {map, fixture("controls.txt"), fixture("oe2003.csv")};
        QStringList loaded;
        int refreshed = 0;
        TCourseMapHooks hooks;
        hooks.RefreshCourseList = [&] { ++refreshed; };
        bool accepted = false;
        // The first function blocks inside the modal dialog while the second works on it. What the
        // dialog leaves behind, such as accepted, can therefore be checked only after WithModal
        // returns.
        const bool shown = WithModal<TFAnalImpSI>(
            [&] {
                // The loader passed in only notes the file name, so no map.bmp has to exist in the
                // import folder.
                accepted = RunImportSIResultsDialog(
                    nullptr, hooks, [&](const QString &file) { loaded << file; });
            },
            [&](TFAnalImpSI &dialog) {
                // The results are read as OE2003 because the box is ticked from the start; the
                // test does not touch it.
                QVERIFY(dialog.chbOE2003->isChecked());
                dialog.btMap->click();
                dialog.btControls->click();
                dialog.btResults->click();
                QCOMPARE(dialog.edMap->text(), map);
                QCOMPARE(dialog.edResults->text(), fixture("oe2003.csv"));
                dialog.Buttons->button(QDialogButtonBox::Ok)->click();
            });
        QVERIFY(shown);
        QVERIFY(accepted);
        QCOMPARE(files.requests.size(), 3);
        QCOMPARE(files.requests.at(0).Title, QStringLiteral("Open map"));
        QCOMPARE(files.requests.at(1).Title, QStringLiteral("Import controls (coordinates)"));
        QCOMPARE(files.requests.at(2).Title, QStringLiteral("Import results OE2000 CSV file"));
        for (const TFileDialogRequest &request : files.requests)
            QCOMPARE(request.InitialFolder, event.importFolder());
        QCOMPARE(loaded, QStringList {map});
        QVERIFY(SeekControl(1, 101));
        // The event starts without persons, so these four come from the results file.
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 4);
        QCOMPARE(refreshed, 2); // after the controls and after the results
    }

    void cancelImportsNothing()
    {
        QVERIFY(event.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        ScriptedDialogs boxes;
        QStringList loaded;
        // Starts as true, so that the false expected below can come only from the cancelled
        // dialog.
        bool accepted = true;
        QVERIFY(WithModal<TFAnalImpSI>(
            [&] {
                accepted = RunImportSIResultsDialog(
                    nullptr, {}, [&](const QString &file) { loaded << file; });
            },
            [&](TFAnalImpSI &dialog) {
                // The edits are filled in so that an import would have something to work on; with
                // empty edits, the checks below would prove nothing about Cancel.
                dialog.edMap->setText(QStringLiteral("map.bmp"));
                dialog.edResults->setText(fixture("oe2003.csv"));
                dialog.Buttons->button(QDialogButtonBox::Cancel)->click();
            }));
        QVERIFY(!accepted);
        QVERIFY(loaded.isEmpty());
        QVERIFY(EventStore::liveIds(rkPerson).isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestAnalImpSI)
#include "tst_analimpsi.moc"
