// "Enter climbing" under the offscreen platform on a real event store: climbs typed in metres
// or contour lines are stored once per leg for the stage, every course running the leg shows
// them and is recomputed, and the chosen entry mode and interval outlive the window.

#include "common/TrknConfig.h"
#include "courses/ui/EditStoupani.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace {

// Gives -1 when the leg has no record in stage 1, so a missing leg can be told from a stored 0.
// Direction counts: 31 to 33 and 33 to 31 are separate legs.
int storedClimb(int from, int to)
{
    int climb = -1;
    return GetLegClimb(1, from, to, climb) ? climb : -1;
}

// Reads the course into the global CourseBuf, replacing what was there; -1 stands for a course
// that is not found or cannot be read.
int courseClimb(const QString &name)
{
    const int32_t id = FindCourse(1, name);
    return id > 0 && ReadRecordById(rkCourse, id) ? CourseBuf.Climb : -1;
}

QStringList column(TStoupGrid *grid, int col)
{
    QStringList cells;
    for (int row = 1; row < grid->RowCount(); ++row)
        cells.append(grid->CellText(col, row));
    return cells;
}

} // namespace

// init() stores courses A, B and RELAY before each test. A test sets the globals it depends on,
// builds a window, edits through Grid and compares the cell texts with the store, read back by
// storedClimb() and courseClimb(). A grid row is one leg: column 2 holds the code it ends at,
// column 3 its climb, and column 4 the climb of the same leg run backwards.
class TestEditStoupani : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        CourseFixture::addMap();
        // A: S1 31 33 35 F21; B runs the leg 31 -> 33 too.
        QVERIFY(CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("A"), {31, 33, 35}))
            > 0);
        QVERIFY(CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("B"), {32, 31, 33}))
            > 0);
        QVERIFY(CourseFixture::store(CourseFixture::relay()) > 0);
    }
    void cleanup() { store.close(); }

    void legsOfACourse()
    {
        TrknConfig.UseContourEnter = false;
        TfEditStoupani window({});
        QCOMPARE(window.windowTitle(), QStringLiteral("Enter climbing"));
        QCOMPARE(window.HelpContext, 301);
        QCOMPARE(window.cbCourse->count(), 3);
        QCOMPARE(window.cbCourse->currentText(), QStringLiteral("A"));
        // The window is not shown here, so isVisible() would be false for any child; isVisibleTo()
        // tells whether the box would appear along with the window.
        QVERIFY(!window.cbBranches->isVisibleTo(&window));
        QCOMPARE(window.Grid->CellText(3, 0), QStringLiteral("Climb"));
        // Three controls make four legs. A row is labelled by the end of its leg, so the start has
        // no row and the finish closes the list.
        QCOMPARE(column(window.Grid, 2), QStringList({"31", "33", "35", "21"}));
        QCOMPARE(column(window.Grid, 1), QStringList({"1", "2", "3", ""}));
        // S1-31 10 m and 31-33 20 m; no records for 33-35 and 35-21.
        QCOMPARE(column(window.Grid, 3), QStringList({"10", "20", "", ""}));
        QCOMPARE(column(window.Grid, 4), QStringList({"", "", "", ""}));
    }

    void contourEntryStoresMetresForEveryCourse()
    {
        TrknConfig.UseContourEnter = true;
        SetContourInterval(5);
        TCourseDisplayHooks hooks;
        int shown = 0;
        hooks.ShowCourseInfo = [&shown] { ++shown; };
        TfEditStoupani window(hooks);
        QVERIFY(window.rbContours->isChecked());
        QCOMPARE(window.seEkv->value(), 5);
        QCOMPARE(window.Grid->CellText(3, 2), QStringLiteral("4")); // 20 m

        // Lines are turned into metres before they are stored: 3 lines at an interval of 5 give
        // 15.
        window.Grid->SetCellText(3, 2, QStringLiteral("3"));
        QCOMPARE(storedClimb(31, 33), 15);
        window.Grid->SetCellText(4, 2, QStringLiteral("1")); // the descent is the leg 33 -> 31
        QCOMPARE(storedClimb(33, 31), 5);
        window.Grid->SetCellText(3, 3, QStringLiteral("12"));
        QCOMPARE(storedClimb(33, 35), 60);
        // This write goes to the table past the grid, so the cell text that follows has to come
        // from the stored 12 m and not from the 12 lines typed before: 12 / 5 = 2.4, shown as 2.
        SetLegClimb(1, 33, 35, 12);
        window.Grid->viewport()->update();
        QCOMPARE(window.Grid->CellText(3, 3), QStringLiteral("2")); // 12 m: two whole lines
        QVERIFY(shown > 0);
        // The course follows the table: 10 + 15 + 12.
        window.Grid->SetCellText(3, 4, QString()); // an empty text stores 0
        QCOMPARE(storedClimb(35, 21), 0);
        // The last leg adds 0, and the 5 m typed as a descent stay out of the sum.
        QCOMPARE(courseClimb(QStringLiteral("A")), 37);

        window.rbMetres->setChecked(true);
        QCOMPARE(window.Grid->CellText(3, 2), QStringLiteral("15"));
        window.rbContours->setChecked(true);
        QCOMPARE(window.Grid->CellText(3, 2), QStringLiteral("3"));

        // B runs 31 -> 33 as its third leg and shows the same value and descent.
        window.cbCourse->setCurrentIndex(window.cbCourse->findText(QStringLiteral("B")));
        QCOMPARE(column(window.Grid, 2), QStringList({"32", "31", "33", "21"}));
        QCOMPARE(window.Grid->CellText(3, 3), QStringLiteral("3"));
        QCOMPARE(window.Grid->CellText(4, 3), QStringLiteral("1"));
    }

    void metresAreRoundedAndBounded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("whole") << QStringLiteral("17") << 17;
        // A tie goes to the even neighbour, so 2.5 becomes 2 and not 3.
        QTest::newRow("half to even") << QStringLiteral("2.5") << 2;
        QTest::newRow("empty") << QString() << 0;
        // 32767 is the largest signed 16-bit value; a larger climb is held at that limit instead
        // of wrapping round.
        QTest::newRow("beyond a record") << QStringLiteral("99999") << 32767;
    }
    void metresAreRoundedAndBounded()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        TrknConfig.UseContourEnter = false;
        TfEditStoupani window({});
        // Row 1 is the leg from start 1 to 31, which already has 10 m, so an edit that stored
        // nothing would read back as 10.
        window.Grid->SetCellText(3, 1, typed);
        QCOMPARE(storedClimb(1, 31), stored);
    }

    void branchesOfAForkedCourse()
    {
        TfEditStoupani window({});
        window.cbCourse->setCurrentIndex(window.cbCourse->findText(QStringLiteral("RELAY")));
        QVERIFY(window.cbBranches->isVisibleTo(&window));
        QCOMPARE(window.cbBranches->count(), 3);
        const QStringList first = column(window.Grid, 2);
        window.cbBranches->setCurrentIndex(1);
        window.cbBranchesChange();
        const QStringList second = column(window.Grid, 2);
        QCOMPARE(first.first(), QStringLiteral("31"));
        QCOMPARE(second.first(), QStringLiteral("31"));
        QCOMPARE(second.last(), QStringLiteral("21"));
        // Both branches begin at 31, so the lists must differ after the first leg, in their codes
        // or in their length.
        QVERIFY(first != second);
    }

    void clickShowsTheLeg()
    {
        QStringList calls;
        TCourseDisplayHooks hooks;
        hooks.SelectCourse = [&calls](const QString &name) { calls << "select " + name; };
        hooks.ZoomMapToLeg
            = [&calls](int a, int b) { calls << QStringLiteral("zoom %1 %2").arg(a).arg(b); };
        hooks.DrawLeg
            = [&calls](int a, int b) { calls << QStringLiteral("leg %1 %2").arg(a).arg(b); };
        hooks.DrawCourseControl = [&calls](int code, double circle) {
            calls << QStringLiteral("control %1 %2").arg(code).arg(circle);
        };
        EventSettingsBuf.CourseCircle = 5.5;
        TfEditStoupani window(hooks);
        // Building the window already selects the first course. The list is cleared after this
        // check so that what follows holds just the calls made by the row change.
        QCOMPARE(calls.value(0), QStringLiteral("select A"));
        calls.clear();
        window.Grid->SetRow(2);
        QCOMPARE(window.lbInfo->text(), QStringLiteral("31 -> 33"));
        // The comparison fixes the order too: zoom, then the leg, then its two ends, with a circle
        // 1 larger than the event's 5.5.
        QCOMPARE(
            calls, QStringList({"zoom 31 33", "leg 31 33", "control 31 6.5", "control 33 6.5"}));
    }

    void closingKeepsModeAndInterval()
    {
        TrknConfig.UseContourEnter = false;
        DataChanged = false;
        {
            // The inner block destroys the window before the checks, so the values found
            // afterwards cannot be read from its widgets.
            TfEditStoupani window({});
            window.seEkv->setValue(10);
            window.rbContours->setChecked(true);
            window.reject();
        }
        QCOMPARE(ContourInterval(), 10);
        QVERIFY(DataChanged);
        // The reset turns the flag off in memory, so finding it on after LoadProgramOptions()
        // proves that it was saved.
        ResetProgramOptions();
        QVERIFY(!TrknConfig.UseContourEnter);
        LoadProgramOptions();
        QVERIFY(TrknConfig.UseContourEnter);
    }
};

QTEST_MAIN(TestEditStoupani)
#include "tst_editstoupani.moc"
