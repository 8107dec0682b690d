/*
 * Drives the variant editor, the leg course windows and the class grid with simulated keys and
 * clicks, then reads the records back to see what was stored. Records travel through shared
 * buffers: a helper reads one into ClassBuf or CourseBuf, changes it, moves to its id and writes
 * it. A test builds its courses and classes in the open store, sets up scripted answers for
 * pickers and dialogs before the step that asks for them, and then acts on the grid. The windows
 * work on the same store, so they are deleted before it closes.
 */
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/TeamRecords.h"
#include "entries/VariantDraw.h"
#include "entries/ui/ClassesEditor.h"
#include "entries/ui/EditPrevod.h"
#include "entries/ui/EditVariant.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRecordPicker.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <memory>

namespace {

// The variant count is not among the values passed to the store, so the new record is read back
// into CourseBuf, changed there and written over itself. GotoRecord comes before the write so that
// it lands on this id.
int32_t addCourse(const QString &name, int legs, int variants)
{
    const int32_t id = EventStore::addCourse(1, name, legs, {31}, 1);
    ReadRecordById(rkCourse, id);
    CourseBuf.Variants = variants;
    GotoRecord(rkCourse, id);
    WriteRecord(rkCourse);
    return id;
}

// Returns a copy, so a later read into ClassBuf does not change what the caller holds.
TClassRecord classRecord(int32_t id)
{
    ReadRecordById(rkClass, id);
    return ClassBuf;
}

// Overwrites the record named by rec.Header.Id, so rec should come from classRecord() and not be
// built from nothing.
void writeClass(const TClassRecord &rec)
{
    ClassBuf = rec;
    GotoRecord(rkClass, rec.Header.Id);
    WriteRecord(rkClass);
}

// A relay class of two combined legs, both on leg 1 of the course.
int32_t addCombinedClass(const QString &name, int32_t course)
{
    const int32_t id = EventStore::addClass(name, {course});
    TClassRecord rec = classRecord(id);
    rec.CombinedLegs[1] = 2;
    for (int leg = 1; leg <= 2; ++leg) {
        // The cast keeps the low eight bits, so the course id must be below 256.
        rec.LegCourse[1][leg] = uint8_t(course);
        rec.LegCourseLeg[1][leg] = 1;
    }
    writeClass(rec);
    return id;
}

// Selecting the cell must bring up its in-place editor. The old text is selected so that typing
// replaces it, and Return ends the entry. A failed check leaves just this helper, and the calling
// test runs on.
void typeInto(TMyEditGrid *grid, int col, int row, const QString &text)
{
    grid->SelectCellAt(col, row);
    QVERIFY(grid->InplaceEditor());
    grid->InplaceEditor()->selectAll();
    QTest::keyClicks(grid->InplaceEditor(), text);
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
}

void clickCell(TMyEditGrid *grid, int col, int row)
{
    // The mouse event takes viewport coordinates, so the viewport's offset within the grid is
    // taken off.
    const QPoint at = grid->CellRect(col, row).center() - grid->viewport()->pos();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QList<TfEditPrevod *> legCourseWindows()
{
    QList<TfEditPrevod *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *editor = qobject_cast<TfEditPrevod *>(w)) windows.append(editor);
    return windows;
}

} // namespace

class TestVariantEditors : public QObject
{
    Q_OBJECT

    EventStore event;

private Q_SLOTS:
    void init() { QVERIFY(event.open(StoreMode::OwnFiles)); }
    void cleanup()
    {
        // Windows left over would be counted by the next test that calls legCourseWindows().
        qDeleteAll(legCourseWindows());
        event.close();
        ResetPickerSelection();
    }

    // Teams 1 and 2 have variant records, team 3 has none.
    void variantEditorWritesAtOnce()
    {
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"), {addCourse("F", 1, 6)});
        {
            std::unique_ptr<TKategorie> c(TKategorie::CreateById(cls));
            // Gives teams 1 and 2 their variant records. Raising EntryCount to 3 directly in the
            // class record below then adds a team without one.
            SetClassTeamCount(*c, 2);
        }
        TClassRecord rec = classRecord(cls);
        rec.EntryCount = 3;
        rec.FirstStartNo[1] = 101;
        writeClass(rec);

        ScriptedRecordPicker picker;
        picker.pick = cls;
        QPointer<TfEditVariant> editor = ShowEditVariants(nullptr);
        QVERIFY(editor);
        QCOMPARE(picker.captions, QStringList {QStringLiteral("Change variants")});
        QCOMPARE(editor->windowTitle(), QStringLiteral("Variants: H21"));
        TVariantyGrid *grid = editor->Grid;
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(4, 1));
        const auto row = [grid](int r) {
            QStringList cells;
            for (int c = 1; c <= 4; ++c)
                cells.append(grid->CellText(c, r));
            return cells;
        };
        QCOMPARE(row(0), (QStringList {"Name", "No In class", "Number", "Variant"}));
        // The first start number is 101, so team 2 gets 101 + 2 - 1 = 102.
        QCOMPARE(row(2), (QStringList {"H21", "2", "102", "1"}));
        QCOMPARE(row(3), (QStringList {"H21", "0", "", ""}));

        typeInto(grid, 4, 2, QStringLiteral("5"));
        // Read from the store with the editor still open: the value was saved by Return, not by
        // closing.
        std::unique_ptr<TTeam> team(TTeam::CreateFind(TeamKey(1, cls, 2)));
        QCOMPARE(team->Rec.VariantNo, 5);
        // A team without a record gets none.
        typeInto(grid, 4, 3, QStringLiteral("4"));
        QCOMPARE(RecordCount(rkTeamVariant), 2);
        QCOMPARE(row(3), (QStringList {"H21", "0", "", ""}));
        editor->close();
        // The deletion may come after close() returns, so this check runs the event loop until the
        // QPointer turns null.
        QTRY_VERIFY(!editor);
    }

    void variantEditorOpensNothing_data()
    {
        QTest::addColumn<int>("variants"); // -1: the class has no course
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("one variant")
            << 1 << true << QStringList {QStringLiteral("Class H21 (C) has no variants.")};
        QTest::newRow("no course") << -1 << true << QStringList {};
        // Six variants would open the editor, so here the cancelled pick alone keeps it shut.
        QTest::newRow("cancelled") << 6 << false << QStringList {};
    }
    void variantEditorOpensNothing()
    {
        QFETCH(int, variants);
        QFETCH(bool, picked);
        QFETCH(QStringList, boxes);
        ScriptedDialogs dialogs;
        const int32_t course = variants < 0 ? 0 : addCourse("C", 1, variants);
        const int32_t cls = EventStore::addClass(QStringLiteral("H21"), {course});
        ScriptedRecordPicker picker;
        // Id 0 plays the cancelled picker.
        picker.pick = picked ? cls : 0;
        QVERIFY(!ShowEditVariants(nullptr));
        QStringList shown;
        for (const auto &box : std::as_const(dialogs.boxes)) {
            shown.append(box.message);
            QCOMPARE(box.type, mtWarning);
        }
        QCOMPARE(shown, boxes);
    }

    // Each window keeps its own class: edits in the first never reach the second's class.
    void legCourseWindowsEditTheirOwnClass()
    {
        const int32_t course = addCourse("C1", 2, 1);
        const int32_t other = addCourse("C2", 1, 1);
        const int32_t a = addCombinedClass(QStringLiteral("A"), course);
        // Both classes start on the same course, so a write that reached the wrong class would
        // show as a difference from C1.
        const int32_t b = addCombinedClass(QStringLiteral("B"), course);
        QPointer<TfEditPrevod> first = ShowLegCourseEditor(a, nullptr);
        QPointer<TfEditPrevod> second = ShowLegCourseEditor(b, nullptr);
        QCOMPARE(first->windowTitle(), QStringLiteral("A"));
        QCOMPARE(first->Grid->RowCount(), 3);
        QCOMPARE(first->Grid->CellText(3, 2), QStringLiteral("C1"));

        ScriptedRecordPicker picker;
        picker.pick = other;
        clickCell(first->Grid, 3, 1);
        QCOMPARE(picker.captions, QStringList {QStringLiteral("Course for class A leg 1")});
        // Column 3 holds the course and column 4 the leg within it; row 2 is leg 2 of the class.
        typeInto(first->Grid, 4, 2, QStringLiteral("2"));
        TClassRecord recA = classRecord(a);
        QCOMPARE(int(recA.LegCourse[1][1]), other);
        QCOMPARE(int(recA.LegCourseLeg[1][2]), 2);
        // The single course of the stage goes: the legs carry the courses now.
        QCOMPARE(int(recA.Course[1]), 0);
        QCOMPARE(first->Grid->CellText(3, 1), QStringLiteral("C2"));

        QCOMPARE(int(classRecord(b).Course[1]), course);
        QCOMPARE(int(classRecord(b).LegCourse[1][1]), course);
        // Now the other way round: the second window edits, and A must keep leg 1 of course C2.
        typeInto(second->Grid, 4, 1, QStringLiteral("2"));
        QCOMPARE(int(classRecord(b).LegCourseLeg[1][1]), 2);
        recA = classRecord(a);
        QCOMPARE(int(recA.LegCourseLeg[1][1]), 1);
        QCOMPARE(int(recA.LegCourse[1][1]), other);
    }

    // Both legs of A run leg 1 of the two-leg course C1: its leg 2 is never run.
    void closingAnUnfinishedRelay_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("legs");
        // Yes leaves the window open with both legs; No clears the leg count and lets it close.
        QTest::newRow("correct it") << int(mrYes) << false << 2;
        QTest::newRow("give up the legs") << int(mrNo) << true << 0;
    }
    void closingAnUnfinishedRelay()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(int, legs);
        const int32_t a = addCombinedClass(QStringLiteral("A"), addCourse("C1", 2, 1));
        QPointer<TfEditPrevod> editor = ShowLegCourseEditor(a, nullptr);
        ScriptedDialogs dialogs;
        // Used in order: OK for the message, then the row's answer to the question.
        dialogs.answers = {mrOk, TModalResult(answer)};
        editor->close();
        QStringList shown;
        for (const auto &box : std::as_const(dialogs.boxes))
            shown.append(box.message);
        QCOMPARE(shown,
            (QStringList {QStringLiteral("Combine team in class A has not used leg 2 in course C1"),
                QStringLiteral("Correct it? ")}));
        QCOMPARE(dialogs.boxes.at(1).buttons, mbYesNo);
        QCOMPARE(int(classRecord(a).CombinedLegs[1]), legs);
        if (closes)
            QTRY_VERIFY(!editor);
        else
            QVERIFY(editor && editor->isVisible());
    }

    void classesEditorOpensTheLegCourses()
    {
        EventSettingsBuf.TeamStage[1] = 1;
        const int32_t course = addCourse("C1", 1, 1);
        EventStore::addClass(QStringLiteral("A"), {course});
        const int32_t b = addCombinedClass(QStringLiteral("B"), course);
        TfEditKateg editor(1);
        QVERIFY(editor.btLegs->isEnabled());
        // Row 2 is B: classes are listed by id.
        editor.KategGrid->SelectCellAt(1, 2);
        editor.btLegs->click();
        QCOMPARE(legCourseWindows().size(), 1);
        QCOMPARE(legCourseWindows().at(0)->ClassId, b);
        // Typing a number of legs above 0 in the class grid opens another.
        editor.KategGrid->SetCellText(7, 1, QStringLiteral("2"));
        QCOMPARE(legCourseWindows().size(), 2);
        // Column 7 is the number of legs and row 1 is A. Zero opens nothing and leaves the two
        // open windows alone.
        editor.KategGrid->SetCellText(7, 1, QStringLiteral("0"));
        QCOMPARE(legCourseWindows().size(), 2);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestVariantEditors)
#include "tst_varianteditors.moc"
