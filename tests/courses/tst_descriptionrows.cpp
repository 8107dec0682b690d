/*
 * Checks how control descriptions become rows of cells: single sheets for a control group, all
 * controls, a course, a class or the work course, and then whole sets of sheets spread over pages.
 * Each test starts from the same fresh store, lays sheets into a TPikRows view and compares that
 * view as text. Where borders and marks matter the full rows are compared; where only placing
 * matters, each sheet is reduced to its position, title and control codes. The chosen course,
 * class, part and leg and the work course are globals, so they are reset before each test and set
 * just before the call that reads them. Messages are collected by scripted dialogs.
 */
#include "courses/DescriptionRows.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "data/WorkCourse.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRecordPicker.h"
#include "support/WorkCourseFixture.h"

#include <QtTest/QTest>

#include <memory>

// The stage of CourseFixture with map exchange 11, control groups and a finish route:
//   group 1: 32, 36 (36 has route type 1 of 123 m); group 3: 31, 33, 34, 35, 37; group 2 none.
// Courses: PLAIN (31 33 35), PARTS (31 32 | 11 | 33 36), LOOPS, RELAY of the fixture. The sheet
// of a course whose last control has no route ends with a route row to the finish.

namespace {

// A cell as "C<number>[:<text>] <top><bottom>[ t][ m<marks>]", "H<subtype>[:<text>][#team/leg]
// <top><bottom>", "R<type>:<length> <top><bottom>", "-" for an empty cell.
QString cellText(const TPikRadek &cell)
{
    QString s;
    switch (cell.Kind) {
    case pkControlRow:
        s = QStringLiteral("C%1").arg(cell.Number);
        break;
    case pkHeadingRow:
        s = QStringLiteral("H%1").arg(cell.Number);
        break;
    case pkFinishRouteRow:
        s = QStringLiteral("R%1").arg(cell.Number);
        break;
    default:
        return QStringLiteral("-");
    }
    if (!cell.Text.isEmpty()) s += QLatin1Char(':') + cell.Text;
    if (cell.Kind == pkHeadingRow && cell.Number == phCourseTitle)
        s += QStringLiteral("#%1/%2").arg(cell.TeamNo).arg(cell.Leg);
    s += QStringLiteral(" %1%2").arg(cell.TopLine).arg(cell.BottomLine);
    if (cell.AsText) s += QStringLiteral(" t");
    if (cell.Marks) s += QStringLiteral(" m%1").arg(cell.Marks);
    return s;
}

// Rows and columns of the view count from 1, while the resulting list counts from 0. A row without
// cells gives an empty string, so rows skipped above a sheet stay visible in a comparison.
QStringList rowTexts(const TPikRows &view)
{
    QStringList rows;
    for (int r = 1; r <= view.RowCount(); ++r) {
        QStringList cells;
        for (const TPikRadek &cell : view.Row(r))
            cells << cellText(cell);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// Each sheet as "<row>,<column> <title>: <codes of its control rows>", found by its event
// header, in row order and then column order.
QStringList sheets(const TPikRows &view)
{
    QStringList found;
    for (int r = 1; r <= view.RowCount(); ++r) {
        for (int c = 1; c <= view.Row(r).size(); ++c) {
            const TPikRadek *header = view.Cell(r, c);
            // The event header is the second row of a sheet. The sheet therefore starts at r - 1,
            // its title is at r + 1 and its first control row at r + 2.
            if (header->Kind != pkHeadingRow || header->Number != phEventHeader) continue;
            const TPikRadek *title = view.Cell(r + 1, c);
            QString s = QStringLiteral("%1,%2 ").arg(r - 1).arg(c);
            // Keeps the title only up to its first blank, which drops the border digits. A group
            // title "H1:Group 3 22" shrinks to "H1:Group", so the expected lists tell groups apart
            // by their controls and not by number.
            if (title) s += cellText(*title).section(QLatin1Char(' '), 0, 0);
            s += QLatin1Char(':');
            for (int k = r + 2; k <= view.RowCount(); ++k) {
                const TPikRadek *cell = view.Cell(k, c);
                // The closing row is a heading too, so it ends the sheet, as does the top row of a
                // sheet placed straight below. Route rows are neither control nor heading: they
                // are passed over without ending the scan.
                if (!cell || cell->Kind == pkHeadingRow) break;
                if (cell->Kind == pkControlRow)
                    s += QLatin1Char(' ') + QString::number(cell->Number);
            }
            found << s;
        }
    }
    return found;
}

// Both route fields are written on each call, so giving only a group removes a route set earlier;
// a later test uses this on 36. QVERIFY leaves only this helper when it fails: the test is marked
// as failed, but its caller goes on.
void setControl(int number, int group, int routeType = 0, int routeLength = 0)
{
    QVERIFY(SeekControl(1, number));
    ControlBuf.Group = uint8_t(group);
    ControlBuf.RouteType = uint8_t(routeType);
    ControlBuf.RouteLength = int16_t(routeLength);
    PropagateControl();
}

// Builds the class in ClassBuf and returns its new id, or -1 when it can't be appended. The buffer
// is cleared first so that nothing of the class before it carries over. Entries and vacancies
// together make the printed copies: 5 and 1 give the "6x" of class A.
int32_t addClass(const QString &name, int courseId, int entries, int vacancies = 0)
{
    InitClassBuffer();
    ClassBuf.Name = name;
    ClassBuf.Course[1] = int16_t(courseId);
    ClassBuf.EntryCount = int16_t(entries);
    ClassBuf.VacantCount = int16_t(vacancies);
    ClassBuf.FirstStartNo[1] = 1;
    if (!AppendCurrentRecord(rkClass)) return -1;
    return GetBufferId(rkClass);
}

int coursePosition(const QString &name)
{
    // The loop has no upper bound and relies on CourseIdNth giving 0 or less past the last course.
    // The position counts from 1, and the search leaves the found course in CourseBuf.
    for (int n = 1;; ++n) {
        const int32_t id = CourseIdNth(true, n);
        if (id <= 0) return -1;
        if (ReadRecordById(rkCourse, id) && CourseBuf.Name == name) return n;
    }
}

// The position of a class in key order over all classes, as the loaders count.
int classPosition(int32_t id)
{
    for (int n = 1; n <= RecordCount(rkClass); ++n) {
        if (ClassIdNth(n) == id) return n;
    }
    return -1;
}

// Sets the page size directly in rows and sheets, so a test can hit an exact limit without working
// back from millimetres and box sizes.
TPikRows layout(int rowsPerPage, int across)
{
    TPikRows view;
    view.RowsPerPage = rowsPerPage;
    view.SheetsAcross = across;
    return view;
}

} // namespace

class TestDescriptionRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;
    // Kept from init because the picker and the selection globals need the id of a class, not its
    // name.
    int32_t loopsClass = 0;
    int32_t relayClass = 0;

private Q_SLOTS:
    void init()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        dialogs = std::make_unique<ScriptedDialogs>();
        // These globals outlive a store. Without the resets a test would start with the course,
        // part or leg chosen by the one before it.
        ResetWorkCourse();
        ResetPickerSelection();
        CourseFixture::addMap();
        // With 1 the cells carry the numbers 1, 2, 3; with 0 they carry the letters A, B, C, as
        // the letters test below shows.
        EventSettingsBuf.ControlLetters = 1;
        EventSettingsBuf.DescAsText = 0;
        QVERIFY(AddControl(11, pkMapExchange, QString(), 0, 200));
        setControl(32, 1);
        setControl(36, 1, 1, 123);
        for (int number : {31, 33, 34, 35, 37})
            setControl(number, 3);

        const int32_t plain = CourseFixture::store(CourseFixture::plain());
        TCourseRecord parts
            = CourseFixture::singleCourse(QStringLiteral("PARTS"), {31, 32, 11, 33, 36});
        RecalcCourse(parts, true, true);
        QVERIFY(CourseFixture::store(parts) > 0);
        const int32_t loops = CourseFixture::store(CourseFixture::loops());
        const int32_t relay = CourseFixture::store(CourseFixture::relay());
        QVERIFY(plain > 0 && loops > 0 && relay > 0);

        // Copies: D 10, A 6, B 3, C 3; R is a relay and E has no course, so neither is placed
        // with the classes.
        QVERIFY(addClass(QStringLiteral("A"), plain, 5, 1) > 0);
        QVERIFY(addClass(QStringLiteral("B"), CourseFixture::store(parts), 3) > 0);
        QVERIFY(addClass(QStringLiteral("C"), plain, 3) > 0);
        loopsClass = addClass(QStringLiteral("D"), loops, 10);
        QVERIFY(addClass(QStringLiteral("E"), 0, 7) > 0);
        relayClass = addClass(QStringLiteral("R"), relay, 2);
        // Only team 1 of each class has a variant of its own. Teams without an entry run variant
        // 1, which is how the tests below tell a team's own order from the stored one.
        QVERIFY(EventStore::addTeamVariant(loopsClass, 1, 8));
        QVERIFY(EventStore::addTeamVariant(relayClass, 1, 8));
    }
    void cleanup()
    {
        dialogs.reset();
        store.reset();
    }

    void putSheetCellGrowsRowsAndCells()
    {
        TPikRows view;
        // Writing at row 3, column 2 of an empty view creates two empty rows above and an empty
        // cell to the left. The plain call after it fills that left cell, and the row stays two
        // cells long.
        view.PutSheetCell(3, 2, pkControlRow, 31, QStringLiteral("1"), 0, 0, 1, 2, 1, 3);
        QCOMPARE(rowTexts(view), QStringList({QString(), QString(), "- | C31:1 12 t m3"}));
        view.PutSheetCellPlain(3, 1, pkHeadingRow, phBlank, QStringLiteral("x"), 0, 0, 0, 2, 0);
        QCOMPARE(view.Row(3).size(), 2);
        QCOMPARE(cellText(*view.Cell(3, 1)), QStringLiteral("H0:x 02"));
        // Asking for a cell outside the view gives null and doesn't grow the view, so a reader can
        // probe past the end.
        QVERIFY(!view.Cell(3, 3));
        QVERIFY(!view.Cell(4, 1));
    }

    // Even an empty group has four rows: blank, event header, title and closing row. A thick line,
    // 2, follows each third control: 34 is the third of group 3, so its bottom line and the top
    // line of 35 are both 2. A route row comes directly under its control and has thick lines on
    // both sides.
    void groupSheet_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty group")
            << 2 << QStringList {"H0 02", "H2 22", "H1:Group 2 22", "H0 20"};
        QTest::newRow("with a finish route") << 1
                                             << QStringList {"H0 02", "H2 22", "H1:Group 1 22",
                                                    "C32:1 21", "C36:2 11", "R1:123 22", "H0 20"};
        QTest::newRow("thick every three")
            << 3
            << QStringList {"H0 02", "H2 22", "H1:Group 3 22", "C31:1 21", "C33:2 11", "C34:3 12",
                   "C35:4 21", "C37:5 11", "H0 20"};
        QTest::newRow("negative group") << -1 << QStringList {};
    }
    void groupSheet()
    {
        QFETCH(int, group);
        QFETCH(QStringList, rows);
        TPikRows view;
        AddGroupSheet(view, group, 1, 1);
        QCOMPARE(rowTexts(view), rows);
        // The count includes the closing row. ClassSheetRowCount, checked further down, leaves it
        // out.
        if (group >= 0) QCOMPARE(GroupSheetRowCount(group), rows.size());
    }

    void groupSheetTakesControlsOfEveryStage()
    {
        // Control 40 exists in stage 2 only, and stage 1 is current again when the sheet is built.
        // The sheet starts at row 5, so its three heading rows are 5 to 7, the control is in row 8
        // and the closing row in row 9.
        CurrentStage = 2;
        QVERIFY(AddControl(40, pkControl, QString(), 0, 0));
        QVERIFY(SeekControl(2, 40));
        ControlBuf.Group = 2;
        PropagateControl();
        CurrentStage = 1;
        TPikRows view;
        AddGroupSheet(view, 2, 5, 2);
        QCOMPARE(view.RowCount(), 9);
        QCOMPARE(cellText(*view.Cell(8, 2)), QStringLiteral("C40:1 21"));
        QCOMPARE(GroupSheetRowCount(2), 5);
    }

    // The column height is positions plus three heading rows a column, divided by the columns and
    // rounded up. Two across: 10 + 6 = 16, so 8 rows and 5 positions each. Four across: 10 + 12 =
    // 22, so 6 rows and 3 positions each, with 38 left alone in the last. Columns before the last
    // get a closing row, and thick lines are counted anew in each column.
    void allControlsSheet_data()
    {
        QTest::addColumn<int>("across");
        QTest::addColumn<QStringList>("rows");
        // Starts and controls of the stage: 1, 31..38 with the route row of 36, so 10 positions
        // and 3 heading rows a column.
        QTest::newRow("two across: 8 a column")
            << 2
            << QStringList {"H0 02 | H0 02", "H2 22 | H2 22",
                   "H1:All controls 22 | H1:All controls 22", "C1 21 | C35 21", "C31 11 | C36 11",
                   "C32 12 | R1:123 22", "C33 21 | C37 21", "C34 12 | C38 12", "H0 20"};
        QTest::newRow("four across: 6 a column")
            << 4
            << QStringList {"H0 02 | H0 02 | H0 02 | H0 02", "H2 22 | H2 22 | H2 22 | H2 22",
                   "H1:All controls 22 | H1:All controls 22 | H1:All controls 22 | H1:All "
                   "controls 22",
                   "C1 21 | C33 21 | C36 21 | C38 22", "C31 11 | C34 11 | R1:123 22",
                   "C32 12 | C35 12 | C37 12", "H0 20 | H0 20 | H0 20"};
        QTest::newRow("one across: no closing row")
            << 1
            << QStringList {"H0 02", "H2 22", "H1:All controls 22", "C1 21", "C31 11", "C32 12",
                   "C33 21", "C34 11", "C35 12", "C36 21", "R1:123 22", "C37 12", "C38 22"};
    }
    void allControlsSheet()
    {
        QFETCH(int, across);
        QFETCH(QStringList, rows);
        TPikRows view = layout(40, across);
        AddAllControlsSheet(view);
        QCOMPARE(rowTexts(view), rows);
    }

    void allControlsRowsPerColumn()
    {
        // Twenty points without routes (start 1, 31..49) on three sheets across: ten rows a
        // column, so 7 controls in each of the first two columns and 6 in the third.
        setControl(36, 1);
        for (int number = 39; number <= 49; ++number)
            QVERIFY(AddControl(number, pkControl, QString(), 0, 0));
        TPikRows view = layout(40, 3);
        AddAllControlsSheet(view);
        // 20 points and 9 heading rows make 29, which over 3 columns rounds up to 10 rows. The two
        // full columns add their closing row as row 11. The third ends with 49 in row 9, and as
        // the last column it has nothing below.
        QCOMPARE(view.RowCount(), 11);
        QCOMPARE(cellText(*view.Cell(10, 1)), QStringLiteral("C36 22"));
        QCOMPARE(cellText(*view.Cell(10, 2)), QStringLiteral("C43 22"));
        QCOMPARE(cellText(*view.Cell(9, 3)), QStringLiteral("C49 12"));
        QCOMPARE(cellText(*view.Cell(11, 1)), QStringLiteral("H0 20"));
        QCOMPARE(cellText(*view.Cell(11, 2)), QStringLiteral("H0 20"));
        QVERIFY(!view.Cell(10, 3));
    }

    // Part 0 means the whole course. The exchange 11 has no row here in any part, and it takes no
    // number: 33 is the third control with or without part 1 shown. The thick line after the third
    // control is counted the same way, so in part 2 it comes right after the first one listed.
    void courseSheetByPart_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QStringList>("rows");
        const QStringList head {"H0:T 02", "H2 22", "H3:PARTS#-1/1 22", "C1 21"};
        QTest::newRow("all parts") << 0
                                   << head
                + QStringList {
                    "C31:1 11", "C32:2 11", "C33:3 12", "C36:4 22", "R1:123 22", "H0 20"};
        QTest::newRow("part 1") << 1 << head + QStringList {"C31:1 11", "C32:2 11", "H0 20"};
        // Numbered on from part 1.
        QTest::newRow("part 2") << 2
                                << head
                + QStringList {"C33:3 12", "C36:4 22", "R1:123 22", "H0 20"};
    }
    void courseSheetByPart()
    {
        QFETCH(int, part);
        QFETCH(QStringList, rows);
        // The part isn't an argument of AddCourseSheet; the sheet reads it from this global, which
        // must be set before the call.
        SelPart = part;
        TPikRows view;
        AddCourseSheet(
            view, coursePosition(QStringLiteral("PARTS")), 1, 1, QStringLiteral("T"), true);
        QCOMPARE(rowTexts(view), rows);
    }

    void chosenCourseAndClass()
    {
        SelCourseIndex = coursePosition(QStringLiteral("PLAIN"));
        TPikRows course;
        AddChosenCourseSheet(course);
        QCOMPARE(sheets(course), QStringList {"1,1 H3:PLAIN#-1/1: 1 31 33 35"});

        // The picker numbers only the stage's classes: E runs in stage 2 only.
        QVERIFY(GetRecordById(rkClass, FindClassId(QStringLiteral("E"))));
        ClassBuf.StageSet = 2;
        WriteCurrentRecord(rkClass);
        // SelClassId names R outright, so the title must be R's, whichever class a count over all
        // classes would give for this index. The leg in the title comes from SelLeg, and the team
        // number is 0 because no single team is chosen.
        SelClassIndex = 4;
        SelClassId = relayClass;
        SelLeg = 2;
        TPikRows cls;
        AddChosenClassSheet(cls);
        QCOMPARE(SelOrderInClass, 0);
        QCOMPARE(cellText(*cls.Cell(3, 1)), QStringLiteral("H3:R#0/2 22"));
    }

    // Part 2 differs from the sheet of the stored course above: there the start 1 heads both
    // parts, here the row of 11 takes its place. That row has no number, so 33 is still 3.
    void workCourseSheetParts_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("part 1") << 1
                                << QStringList {"H0 02", "H2 22", "H3:PARTS#-1/1 22", "C1 21",
                                       "C31:1 11", "C32:2 11", "H0 20"};
        // The map exchange opens part 2 in place of the start.
        QTest::newRow("part 2") << 2
                                << QStringList {"H0 02", "H2 22", "H3:PARTS#-1/1 22", "C11 11",
                                       "C33:3 12", "C36:4 22", "R1:123 22", "H0 20"};
    }
    void workCourseSheetParts()
    {
        QFETCH(int, part);
        QFETCH(QStringList, rows);
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("PARTS"), 1, 0, part, 0, 1));
        // A leftover from an earlier choice. For a course loaded by name the sheet must put -1
        // here, which is also the team number in its title; the next test shows a chosen order of
        // 3 being kept for a work course filled in directly.
        SelOrderInClass = 5;
        TPikRows view;
        AddWorkCourseSheet(view, 1, 1, part, QString());
        QCOMPARE(SelOrderInClass, -1);
        QCOMPARE(rowTexts(view), rows);
    }

    void workCourseSheetGroupsLettersAndFreeOrder()
    {
        // Group marks at 1 and 4: 2 and 3 lie inside the group; 5 is free order.
        SetWorkCourse({31, 32, 33, 34, 35}, {1, 4}, {5});
        WorkCourse.ShortName = QStringLiteral("K");
        WorkCourse.TextDescriptions = 1;
        EventSettingsBuf.ControlLetters = 0;
        SelOrderInClass = 3;
        SelLeg = 0;
        TPikRows view;
        // The sheet starts at row 2, so the first expected row is empty. The opening control A has
        // no mark, B gets 3 as the first row inside the group, C gets 1 as a row in between and D
        // gets 4 where the group closes. 35 has no letter, and because the last control is in free
        // order no route row follows it.
        AddWorkCourseSheet(view, 2, 1, 0, QStringLiteral("1x"));
        QCOMPARE(rowTexts(view),
            QStringList({QString(), "H0:1x 02", "H2 22", "H3:K#3/0 22", "C1 21 t", "C31:A 11 t",
                "C32:B 11 t m3", "C33:C 12 t m1", "C34:D 21 t m4", "C35 12 t", "H0 20"}));
    }

    void workCourseSheetGroupSeenAcrossHiddenPart()
    {
        // The group opens in part 1 and its first row shown in part 2 continues it.
        SetWorkCourse({31, 32, 11, 33, 34}, {1, 5});
        TPikRows view;
        // Only part 2 is shown, but the group state is carried through the hidden part 1. The
        // first row, 11, gets the mark 1 of a continued group; counted from the shown rows alone
        // it would not belong to one.
        AddWorkCourseSheet(view, 1, 1, 2, QString());
        QCOMPARE(rowTexts(view).mid(3),
            QStringList({"C11 11 m1", "C33:3 12 m1", "C34:4 22 m4", "R3 22", "H0 20"}));
    }

    void sheetEndsWithRouteToFinish_data()
    {
        QTest::addColumn<int>("routeType");
        QTest::addColumn<int>("routeLength");
        QTest::addColumn<int>("freeOrder"); // 1 the last control, 2 the whole course
        QTest::addColumn<QStringList>("end"); // the rows after the last control
        // Route type 0 on the last control still gives a route row, drawn as type 3 with the
        // control's length. A length of 0 leaves the number out, and types already set, such as 1
        // and 4, keep their own row.
        QTest::newRow("no route: to the finish, its distance")
            << 0 << 240 << 0 << QStringList {"R3:240 22", "H0 20"};
        QTest::newRow("no route, no distance") << 0 << 0 << 0 << QStringList {"R3 22", "H0 20"};
        QTest::newRow("taped all the way") << 1 << 80 << 0 << QStringList {"R1:80 22", "H0 20"};
        QTest::newRow("taped from the control")
            << 4 << 50 << 0 << QStringList {"R4:50 22", "H0 20"};
        // No control is sure to be the last one.
        QTest::newRow("last control in free order") << 0 << 240 << 1 << QStringList {"H0 20"};
        QTest::newRow("whole course in free order") << 0 << 240 << 2 << QStringList {"H0 20"};
    }
    // The sheets of a course and of its class, the work course's sheet and the rows counted for
    // them agree; a sheet placed below starts on the closing row.
    void sheetEndsWithRouteToFinish()
    {
        QFETCH(int, routeType);
        QFETCH(int, routeLength);
        QFETCH(int, freeOrder);
        QFETCH(QStringList, end);
        setControl(35, 3, routeType, routeLength);
        TCourseRecord course = CourseFixture::singleCourse(QStringLiteral("END"), {31, 33, 35});
        if (freeOrder == 1) SetPositionFlag(course.PositionFlags, 3, 4, 0);
        course.FreeSequence = freeOrder == 2 ? 1 : 0;
        const int32_t courseId = CourseFixture::store(course);
        // The class is needed as a position, since AddCourseSheet takes a position and its last
        // argument says what is counted: courses for true, classes for false.
        const int position = classPosition(addClass(QStringLiteral("F"), courseId, 1));
        QVERIFY(position > 0);

        // Rows 1..7: blank, event header, title, start, 31, 33, 35.
        TPikRows byCourse;
        AddCourseSheet(byCourse, coursePosition(QStringLiteral("END")), 1, 1, QString(), true);
        QCOMPARE(rowTexts(byCourse).mid(7), end);
        TPikRows byClass;
        AddCourseSheet(byClass, position, 1, 1, QString(), false);
        QCOMPARE(rowTexts(byClass).mid(7), end);
        // The count stops before the closing row. With a route row the sheet has 9 rows and counts
        // as 8, which makes a sheet below start at row 9, on the closing row.
        QCOMPARE(ClassSheetRowCount(position), byClass.RowCount() - 1);
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("END"), 0, 0, 0, 0, 1));
        TPikRows work;
        AddWorkCourseSheet(work, 1, 1, 0, QString());
        QCOMPARE(rowTexts(work).mid(7), end);

        TPikRows list = layout(40, 1);
        PlaceDescriptionsOnPages(list, {QStringLiteral("END@"), QStringLiteral("Group 2")}, true);
        // The last expected row is left out of the comparison, because the top row of Group 2 has
        // replaced END's closing row. The second sheet therefore starts at the row number that
        // closes the sheet when it stands alone.
        QCOMPARE(rowTexts(list).mid(7, end.size() - 1), end.mid(0, end.size() - 1));
        QCOMPARE(sheets(list).value(1), QStringLiteral("%1,1 H1:Group:").arg(work.RowCount()));
    }

    // Rows are whole boxes in the page height: 277 / 6 is 46.17, so 46, and 60 / 6 must give the
    // full 10. A result of 0 rows or 0 sheets across is stored as it is and reported as a layout
    // that doesn't fit.
    void layoutOfPage_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("box");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("across");
        QTest::newRow("6 mm on A4") << 190.0 << 277.0 << 6.0 << 46 << 3;
        QTest::newRow("exact rows") << 190.0 << 60.0 << 6.0 << 10 << 3;
        QTest::newRow("20 mm: no sheet across") << 190.0 << 277.0 << 20.0 << 13 << 0;
        QTest::newRow("wide page: ten at most") << 2000.0 << 277.0 << 6.0 << 46 << 10;
        QTest::newRow("low page: no row") << 190.0 << 5.0 << 6.0 << 0 << 3;
    }
    void layoutOfPage()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, box);
        QFETCH(int, rows);
        QFETCH(int, across);
        TPikRows view;
        SetSheetLayout(view, width, height, box, box);
        QCOMPARE(view.RowsPerPage, rows);
        QCOMPARE(view.SheetsAcross, across);
        QCOMPARE(SheetLayoutFits(view), rows > 0 && across > 0);
        // Counted after both setting and checking the layout, so a page that doesn't fit must give
        // one message in all, and a page that fits gives none.
        QCOMPARE(dialogs->boxes.size(), rows > 0 && across > 0 ? 0 : 1);
    }

    void pageWithoutSheetPlacesNothing()
    {
        // A 25 mm box on a 190 mm text width leaves no sheet across.
        TPikRows view;
        SetSheetLayout(view, 190, 277, 25, 25);
        QCOMPARE(view.SheetsAcross, 0);
        AddAllControlsSheet(view);
        PlaceClassesOnPages(view);
        PlaceDescriptionsOnPages(view, {QStringLiteral("Group 1"), QStringLiteral("PLAIN@")}, true);
        // The picker is told to choose a class, so the empty view can't come from a cancelled
        // choice. Four boxes match the four placing calls above and below.
        ScriptedRecordPicker picker;
        picker.pick = loopsClass;
        PlaceTeamsOnPages(view);
        QCOMPARE(view.RowCount(), 0);
        QCOMPARE(dialogs->boxes.size(), 4);
        QVERIFY(dialogs->boxes[0].message.contains(QStringLiteral("too large for the page")));
    }

    // On 20 rows, A fills rows 2 to 9 and the next sheet would start at 11. On 18 rows B's nine
    // rows would then end at 19, but C's eight end at 18 and fit, so C comes before B; B goes to
    // row 20, the second row of page 2. On 19 rows B just fits below A.
    void classesOnPages_data()
    {
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("across");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<QStringList>("refused");
        // Rows: D 18, B 9, A and C 8 (their last controls get a route row to the finish); the
        // sheet goes one row below the column's last.
        QTest::newRow("20 rows, 2 across")
            << 20 << 2 << QStringList {"2,1 10x D", "2,2 6x A", "11,2 3x B", "22,1 3x C"}
            << QStringList {};
        // D needs exactly a page: refused. B and C have equal copies: B first, but only C
        // still fits page 1.
        QTest::newRow("18 rows, 1 across")
            << 18 << 1 << QStringList {"2,1 6x A", "11,1 3x C", "20,1 3x B"}
            << QStringList {"Class D is too large for one page"};
        // B still fits below A; C goes to the third column.
        QTest::newRow("19 rows, 3 across")
            << 19 << 3 << QStringList {"2,1 10x D", "2,2 6x A", "2,3 3x C", "11,2 3x B"}
            << QStringList {};
    }
    void classesOnPages()
    {
        QFETCH(int, rowsPerPage);
        QFETCH(int, across);
        QFETCH(QStringList, placed);
        QFETCH(QStringList, refused);
        TPikRows view = layout(rowsPerPage, across);
        PlaceClassesOnPages(view);
        QStringList titles;
        for (int r = 1; r <= view.RowCount(); ++r) {
            for (int c = 1; c <= view.Row(r).size(); ++c) {
                const TPikRadek *cell = view.Cell(r, c);
                // The copies text stands in the blank top row of a sheet. Closing rows have the
                // same kind and number but no text, so they are skipped. The class name is read
                // two rows lower, from the title.
                if (cell->Kind != pkHeadingRow || cell->Number != phBlank || cell->Text.isEmpty())
                    continue;
                titles << QStringLiteral("%1,%2 %3 %4")
                              .arg(r)
                              .arg(c)
                              .arg(cell->Text, view.Cell(r + 2, c)->Text);
            }
        }
        QCOMPARE(titles, placed);
        QStringList messages;
        for (const auto &box : dialogs->boxes)
            messages << box.message;
        QCOMPARE(messages, refused);
        // The order must be back at 0, meaning no single team, once the sheets are placed.
        QCOMPARE(SelOrderInClass, 0);
    }

    // Sheets in a band start on the same row. On 40 rows the second band starts at 19 and ends at
    // 36, and a third would pass the page end, so it opens page 2 at 41. On 30 rows each band has
    // its own page: 1, 31, 61. On 18 rows a sheet that needs the exact page height is refused,
    // with one message for each of the five teams.
    void teamsOnPages_data()
    {
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<int>("messages");
        // D runs LOOPS: team 1 in variant 8, the others in variant 1 (the order as stored);
        // each sheet takes 18 rows.
        const QString stored = QStringLiteral(": 1 31 32 31 33 31 35 36 35 37 35 38 35");
        const QString variant8 = QStringLiteral(": 1 31 33 31 32 31 35 37 35 38 35 36 35");
        QTest::newRow("two bands on a page")
            << 40
            << QStringList {"1,1 H3:D#1/0" + variant8, "1,2 H3:D#2/0" + stored,
                   "19,1 H3:D#3/0" + stored, "19,2 H3:D#4/0" + stored, "41,1 H3:D#5/0" + stored}
            << 0;
        QTest::newRow("one band on a page")
            << 30
            << QStringList {"1,1 H3:D#1/0" + variant8, "1,2 H3:D#2/0" + stored,
                   "31,1 H3:D#3/0" + stored, "31,2 H3:D#4/0" + stored, "61,1 H3:D#5/0" + stored}
            << 0;
        QTest::newRow("too large") << 18 << QStringList {} << 5;
    }
    void teamsOnPages()
    {
        QFETCH(int, rowsPerPage);
        QFETCH(QStringList, placed);
        QFETCH(int, messages);
        // Lowers D from ten entries to five, which is enough to fill two bands of two and start a
        // third. The record has to be written back because the placing reads the class from the
        // store.
        QVERIFY(GetRecordById(rkClass, loopsClass));
        ClassBuf.EntryCount = 5;
        WriteCurrentRecord(rkClass);
        ScriptedRecordPicker picker;
        picker.pick = loopsClass;
        SelOrderInClass = -1; // as a course sheet leaves it
        TPikRows view = layout(rowsPerPage, 2);
        PlaceTeamsOnPages(view);
        QCOMPARE(sheets(view), placed);
        QCOMPARE(dialogs->boxes.size(), messages);
    }

    void teamsOnPagesCancelled()
    {
        // With no pick set the picker acts as cancelled, and the view must stay untouched.
        ScriptedRecordPicker picker;
        TPikRows view = layout(40, 2);
        PlaceTeamsOnPages(view);
        QCOMPARE(view.RowCount(), 0);
    }

    // On 20 rows Group 1 takes rows 1 to 7, so the next sheet in its column starts at 8. PLAIN
    // takes 1 to 9, but its closing row is given up and the next starts at 9. On 8 rows Group 3
    // needs nine, so it starts at 25, the top of page 4, runs over into page 5, and Group 2
    // follows at 34.
    void printList_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("across");
        QTest::addColumn<QStringList>("placed");
        const QStringList items {"Group 1", "PLAIN@", "Group 3", "Group 2"};
        const QString stored = QStringLiteral(": 1 31 32 31 33 31 35 36 35 37 35 38 35");
        const QString variant8 = QStringLiteral(": 1 31 33 31 32 31 35 37 35 38 35 36 35");
        // Sheets go across first, then below, one row under the last of the column.
        QTest::newRow("20 rows, 2 across")
            << items << 20 << 2
            << QStringList {"1,1 H1:Group: 32 36", "1,2 H3:PLAIN#-1/1: 1 31 33 35",
                   "8,1 H1:Group: 31 33 34 35 37", "9,2 H1:Group:"};
        QTest::newRow("12 rows, 2 across: a new page")
            << items << 12 << 2
            << QStringList {"1,1 H1:Group: 32 36", "1,2 H3:PLAIN#-1/1: 1 31 33 35",
                   "13,1 H1:Group: 31 33 34 35 37", "13,2 H1:Group:"};
        // PLAIN fills page 2, its closing row opens page 3; group 3 is taller than a page: it
        // starts a page of its own after that.
        QTest::newRow("8 rows, 1 across")
            << items << 8 << 1
            << QStringList {"1,1 H1:Group: 32 36", "9,1 H3:PLAIN#-1/1: 1 31 33 35",
                   "25,1 H1:Group: 31 33 34 35 37", "34,1 H1:Group:"};
        // The legs of a relay course in variant 1, then a team of a relay class in its own
        // variant 8, each leg ending with a route row.
        QTest::newRow("forked course and relay class")
            << QStringList {"RELAY@&", "R\\1"} << 40 << 3
            << QStringList {"1,1 H3:RELAY#-1/1: 1 31 32 35 36", "1,2 H3:RELAY#-1/2: 1 31 33 35 36",
                   "1,3 H3:RELAY#-1/3: 1 31 34 35 37", "10,1 H3:R#1/1: 1 31 32 35 36",
                   "10,2 H3:R#1/2: 1 31 34 35 37", "10,3 H3:R#1/3: 1 31 33 35 36"};
        // The fields after the class name are the team and then the leg; the doubled backslash is
        // a single one in the item. Team 1 runs variant 8, where leg 2 visits 34 and 37.
        QTest::newRow("one leg of a team")
            << QStringList {"R\\1\\2"} << 40 << 3 << QStringList {"1,1 H3:R#1/2: 1 31 34 35 37"};
        // One course variant: one sheet, numbered 0; several: one per entry.
        QTest::newRow("classes") << QStringList {"A", "D"} << 80 << 6
                                 << QStringList {"1,1 H3:A#0/1: 1 31 33 35",
                                        "1,2 H3:D#1/1" + variant8, "1,3 H3:D#2/1" + stored,
                                        "1,4 H3:D#3/1" + stored, "1,5 H3:D#4/1" + stored,
                                        "1,6 H3:D#5/1" + stored, "9,1 H3:D#6/1" + stored,
                                        "19,2 H3:D#7/1" + stored, "19,3 H3:D#8/1" + stored,
                                        "19,4 H3:D#9/1" + stored, "19,5 H3:D#10/1" + stored};
        // The part follows the slash. As on the work course's sheet, part 2 opens with the
        // exchange 11 and not with the start.
        QTest::newRow("part of a class")
            << QStringList {"B\\/2"} << 40 << 3 << QStringList {"1,1 H3:B#0/1: 11 33 36"};
    }
    void printList()
    {
        QFETCH(QStringList, items);
        QFETCH(int, rowsPerPage);
        QFETCH(int, across);
        QFETCH(QStringList, placed);
        TPikRows view = layout(rowsPerPage, across);
        PlaceDescriptionsOnPages(view, items, true);
        QCOMPARE(sheets(view), placed);
        // An item that names a part sets this global while it is placed. It must return to 0, or
        // the sheets built afterwards would show only that part.
        QCOMPARE(SelPart, 0);
        // No message is expected even for the group that is taller than its page. The print list
        // lets such a sheet run on, while the class and team layouts refuse it.
        QVERIFY(dialogs->boxes.isEmpty());
    }

    void printListTallSheetKeepsItsLastControl()
    {
        // PLAIN takes 8 rows on pages of 7; the group after it begins on its closing row.
        TPikRows view = layout(7, 1);
        PlaceDescriptionsOnPages(view, {QStringLiteral("PLAIN@"), QStringLiteral("Group 2")}, true);
        QCOMPARE(cellText(*view.Cell(7, 1)), QStringLiteral("C35:3 12"));
        QCOMPARE(cellText(*view.Cell(8, 1)), QStringLiteral("R3 22"));
        // "02" marks the top row of the next sheet; PLAIN's own closing row would read "20". Row 9
        // isn't the top of a page either, since pages of 7 start at 1, 8 and 15, so the group
        // follows directly.
        QCOMPARE(cellText(*view.Cell(9, 1)), QStringLiteral("H0 02"));
        QCOMPARE(sheets(view), QStringList({"1,1 H3:PLAIN#-1/1: 1 31 33 35", "9,1 H1:Group:"}));
    }

    void printListGroupRouteRowsKept()
    {
        // Group 1 ends with two route rows; the next group below starts after its closing row.
        setControl(32, 1, 2, 50);
        TPikRows view = layout(30, 1);
        PlaceDescriptionsOnPages(
            view, {QStringLiteral("Group 1"), QStringLiteral("Group 2")}, true);
        // Three heading rows, two controls, two route rows and the closing row make 8, and the
        // next group starts at 9. The closing row survives here, unlike the one under a course
        // sheet, because the group's count includes it and both route rows.
        QCOMPARE(rowTexts(view).mid(3, 5),
            QStringList({"C32:1 21", "R2:50 22", "C36:2 11", "R1:123 22", "H0 20"}));
        QCOMPARE(sheets(view), QStringList({"1,1 H1:Group: 32 36", "9,1 H1:Group:"}));
    }

    void printListControls()
    {
        TPikRows view = layout(40, 3);
        EventSettingsBuf.DescAsText = 1;
        PlaceDescriptionsOnPages(view,
            {QStringLiteral("Control 31"), QStringLiteral("Control 99"),
                QStringLiteral("Control 36")},
            false);
        // With false as the last argument the controls come as plain rows without headings, all in
        // one column although three fit across. Control 99 doesn't exist and gets no row, but it
        // still uses up its number, so 36 is the third. The text setting reaches the control rows
        // and not the route row.
        QCOMPARE(rowTexts(view), QStringList({"C31:1 11 t", "C36:3 11 t", "R1:123 22"}));
    }
};

QTEST_GUILESS_MAIN(TestDescriptionRows)
#include "tst_descriptionrows.moc"
