// "Set single course" under the offscreen platform on a real event store: a course built by
// codes from the list, typed codes (new points, refused codes, duplicates), the start and
// finish combos, OK writing the copy and Cancel leaving the stored course as it was.

#include "courses/ui/FTrateStv.h"
#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedRecordPicker.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace {

// Returns the item texts in row order with their padding. Codes are filled to three places, so
// control 31 has to be compared as " 31" while 250 has no blank in front.
QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Returns the encoded stored record, or an empty array when the read fails. The read goes through
// the shared CourseBuf and overwrites it, so whatever a test wants to check in the window's copy
// has to be checked before this call; afterwards CourseBuf holds the stored course.
QByteArray storedCourse(int32_t id)
{
    QByteArray bytes;
    if (ReadRecordById(rkCourse, id)) CourseBuf.encode(bytes);
    return bytes;
}

// Replaces the text of the edit field and presses Return, which is what makes the window take the
// code.
void typeCode(TFTrateStv &window, const QString &code)
{
    window.Edit1->setText(code);
    QTest::keyClick(window.Edit1, Qt::Key_Return);
}

} // namespace

// Each test builds its own window on course "A" and drives it without exec(), through clicks, key
// presses and direct handler calls. While a window is open, CourseBuf shows its working copy; the
// stored record changes on OK. ScriptedDialogs and ScriptedRecordPicker stand in for message boxes
// and the course choice, so they must exist before the action that asks.
class TestFTrateStv : public QObject
{
    Q_OBJECT
    EventStore store;
    // Record id of course "A", set afresh by init() for each test. The course starts without
    // controls: position 0 is start 1 and position 1 is finish 21.
    int32_t courseId = 0;

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        CurrentStage = 1;
        EventSettingsBuf.MapScale[1] = 10;
        // Two starts (1, 2), two finishes (21, 22), points for the source list, and 801, which
        // that list must leave out.
        for (int number : {1, 2, 21, 22, 11, 31, 32, 45, 901, 801})
            QVERIFY(AddControl(number, PointKindOfNumber(number), QString(), number, number));
        InitCourseBuffer();
        CourseBuf.Name = QStringLiteral("A");
        QVERIFY(AppendCurrentRecord(rkCourse));
        // The id is taken from the buffer straight after the append, before another read can
        // replace the buffer's record.
        courseId = GetBufferId(rkCourse);
    }
    void cleanup() { store.close(); }

    void listsShowTheStagePoints()
    {
        TFTrateStv window(courseId, {});
        QCOMPARE(window.windowTitle(), QStringLiteral("Set single course"));
        QCOMPARE(window.HelpContext, 51);
        // Controls, map exchanges and auxiliary points; no text point, start or finish.
        QCOMPARE(itemsOf(window.SrcList), QStringList({" 11", " 31", " 32", " 45", "901"}));
        QCOMPARE(window.cbStart->count(), 2);
        // The finish combo shows a short number: finish 22 appears as "2", and in the course list
        // as "F:2".
        QCOMPARE(window.cbFinish->itemText(1), QStringLiteral("2"));
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", "F:1"}));
        QCOMPARE(window.lbCourse->text(), QStringLiteral("A"));
        QVERIFY(window.IncludeBtn->isEnabled());
        QVERIFY(!window.ExcludeBtn->isEnabled());
        // isVisibleTo() asks whether the button would appear if the window were shown. The window
        // is not shown here, so isVisible() would be false for every button.
        QVERIFY(!window.IncAllBtn->isVisibleTo(&window));
    }

    void courseBuiltByCodesIsStoredOnOk()
    {
        ScriptedDialogs dialogs;
        // The expected course is copied before the window opens, because edits in the window go
        // through CourseBuf. It gets the same changes further down by direct calls.
        TCourseRecord expected;
        QVERIFY(ReadRecordById(rkCourse, courseId));
        expected = CourseBuf;
        int shown = 0;
        TCourseDisplayHooks hooks;
        hooks.ShowCourseInfo = [&shown] { ++shown; };
        TFTrateStv window(courseId, hooks);

        // The start selected: ">" puts the control at position 1.
        window.SrcList->setCurrentRow(1); // 31
        window.IncludeBtn->click();
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", " 31", "F:1"}));
        QCOMPARE(window.DstList->currentRow(), 1);
        QVERIFY(window.ExcludeBtn->isEnabled());
        QCOMPARE(CourseBuf.Code[1][1], uint16_t(31));
        QCOMPARE(shown, 1);

        // A typed code that exists goes after the selected item, before the finish.
        typeCode(window, QStringLiteral("45"));
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", " 31", " 45", "F:1"}));
        // Typing a code also moves the selection in the source list to that point.
        QCOMPARE(window.SrcList->currentItem()->text(), QStringLiteral(" 45"));

        // A new code is added as a point where the rule puts it, then inserted.
        dialogs.answers = {mrYes};
        // The answer is queued first because the question comes up while the Return key is being
        // handled.
        typeCode(window, QStringLiteral("250"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("This object does not exist, add it?"));
        QVERIFY(SeekControl(1, 250));
        QCOMPARE(ControlBuf.X, 50.0);
        QCOMPARE(ControlBuf.Y, 270.0);
        QVERIFY(itemsOf(window.SrcList).contains(QStringLiteral("250")));
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", " 31", " 45", "250", "F:1"}));

        // With the finish selected nothing can be inserted.
        window.DstList->setCurrentRow(4);
        // Row 4 is the finish: S:1, 31, 45, 250, F:1. An insertion goes after the selected item,
        // and nothing may follow the finish.
        QVERIFY(!window.IncludeBtn->isEnabled());
        QVERIFY(!window.ExcludeBtn->isEnabled());

        window.cbFinish->setCurrentIndex(1);
        // Setting the index from code does not send the activated signal that a user's choice
        // does, so the handler is called directly.
        window.cbFinishChange();
        QCOMPARE(window.DstList->item(4)->text(), QStringLiteral("F:2"));

        window.OKBtn->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));

        // LastPosition is read again on every pass, so each code goes behind the one before: 31
        // after position 0, 45 after 1, 250 after 2. The finish is pushed to position 4, where 22
        // is then written.
        for (int code : {31, 45, 250})
            QVERIFY(InsertCourseControl(expected, code, expected.LastPosition, false, 1));
        expected.Code[4][1] = 22;
        // The recalculation follows the last code change, so the derived values belong to the
        // final list including finish 22.
        RecalcCourse(expected, true, true);
        QByteArray bytes;
        QVERIFY(expected.encode(bytes));
        // The whole record is compared byte by byte, derived values included. The call also loads
        // the stored record into CourseBuf, which the next two checks read.
        QCOMPARE(storedCourse(courseId), bytes);
        QCOMPARE(CourseBuf.Controls, int16_t(3));
        QVERIFY(CourseBuf.Length > 0);
    }

    // An empty message means the text of the box is not compared, only that a box appeared. Rows
    // without answers expect a plain refusal, the others a question answered No.
    void refusalsLeaveTheCourse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<TModalResult>>("answers");
        QTest::addColumn<QString>("message");
        // A start is no control: nothing else is put in its place.
        QTest::newRow("start code") << QStringLiteral("1") << QList<TModalResult> {}
                                    << QStringLiteral("Entered code does not match neither "
                                                      "control point nor map exchange");
        // 802 is not in the store, yet it is refused outright instead of being offered as a new
        // point like 250.
        QTest::newRow("kind without a place")
            << QStringLiteral("802") << QList<TModalResult> {}
            << QStringLiteral("Entered code does not match neither control point nor map "
                              "exchange");
        QTest::newRow("new point declined")
            << QStringLiteral("250") << QList<TModalResult> {mrNo}
            << QStringLiteral("This object does not exist, add it?");
        QTest::newRow("code kept from controls declined")
            << QStringLiteral("66") << QList<TModalResult> {mrNo} << QString();
        // 31 is already in the course, put there by the test body before the code is typed.
        QTest::newRow("duplicate declined")
            << QStringLiteral("31") << QList<TModalResult> {mrNo} << QString();
    }
    void refusalsLeaveTheCourse()
    {
        QFETCH(QString, typed);
        QFETCH(QList<TModalResult>, answers);
        QFETCH(QString, message);
        EventSettingsBuf.CheckCodeDuplicity = 1;
        TFTrateStv window(courseId, {});
        window.SrcList->setCurrentRow(1);
        window.IncludeBtn->click(); // 31
        const QStringList before = itemsOf(window.DstList);
        // Created after 31 has been inserted, so the boxes counted come from the typed code alone.
        ScriptedDialogs dialogs;
        dialogs.answers = answers;
        typeCode(window, typed);
        QCOMPARE(itemsOf(window.DstList), before);
        QVERIFY(!dialogs.boxes.isEmpty());
        if (!message.isEmpty()) QCOMPARE(dialogs.boxes.last().message, message);
        QVERIFY(!SeekControl(1, 250));
    }

    void startAndFinishAreChangedInTheCombosOnly()
    {
        ScriptedDialogs dialogs;
        TFTrateStv window(courseId, {});
        window.SrcList->setCurrentRow(0);
        window.IncludeBtn->click(); // 11
        window.DstList->setCurrentRow(0);
        window.ExcludeBtn->click(); // disabled: no effect
        // A click on a disabled button does nothing in Qt, so the handler is called directly to
        // reach its own check. The two boxes counted below come from the two direct calls, one on
        // the start and one on the finish.
        window.ExcludeBtnClick();
        window.DstList->setCurrentRow(2);
        window.ExcludeBtnClick();
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(
            dialogs.boxes[0].message, QStringLiteral("Start can be changed in combo box only"));
        QCOMPARE(
            dialogs.boxes[1].message, QStringLiteral("Finish can be changed in combo box only"));
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", " 11", "F:1"}));

        window.DstList->setCurrentRow(1);
        window.ExcludeBtn->click();
        QCOMPARE(itemsOf(window.DstList), QStringList({"S:1", "F:1"}));
        // With the control gone, the selection stays at row 1, which is now the finish.
        QCOMPARE(window.DstList->currentRow(), 1);
        QCOMPARE(CourseBuf.LastPosition, int16_t(0));

        window.cbStart->setCurrentIndex(1);
        window.cbStartChange();
        QCOMPARE(window.DstList->item(0)->text(), QStringLiteral("S:2"));
        // Position 0 of the working copy holds the start. Unlike finishes, the start's combo text
        // and its code are the same number.
        QCOMPARE(window.Edit.Work().Code[0][1], uint16_t(2));
    }

    void cancelLeavesTheStoredCourse()
    {
        const QByteArray before = storedCourse(courseId);
        int shown = 0;
        TCourseDisplayHooks hooks;
        hooks.ShowCourseInfo = [&shown] { ++shown; };
        TFTrateStv window(courseId, hooks);
        window.SrcList->setCurrentRow(1);
        window.IncludeBtn->click();
        window.cbFinish->setCurrentIndex(1);
        window.cbFinishChange();
        QCOMPARE(CourseBuf.Code[1][1], uint16_t(31));
        window.CancelBtn->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(storedCourse(courseId), before);
        // The buffer and the bar hold the stored course again, not the copy.
        QCOMPARE(shown, 3);
        QCOMPARE(CourseBuf.LastPosition, int16_t(0));
        // With no controls, position 1 is the finish again, 21; during the edit it held control
        // 31.
        QCOMPARE(CourseBuf.Code[1][1], uint16_t(21));
    }

    void setCourseRefusesRelayCourses()
    {
        ScriptedDialogs dialogs;
        ScriptedRecordPicker picker;
        int repaints = 0;
        TCourseDisplayHooks hooks;
        hooks.RepaintMap = [&repaints] { ++repaints; };
        // The picker will return the id of this relay course. The refusal comes after the pick, so
        // the caption is recorded, but before any map repaint.
        picker.pick = EventStore::addCourse(1, QStringLiteral("RELAY"), 2);
        ShowSetCourse(hooks);
        QCOMPARE(picker.captions, QStringList({"Set the course"}));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Only single courses can be set here"));
        QCOMPARE(repaints, 0);

        // Nothing picked: nothing shown.
        picker.pick = 0;
        ShowSetCourse(hooks);
        // Still the one box from the first call: a cancelled pick ends without a message.
        QCOMPARE(dialogs.boxes.size(), 1);
    }

    void setCourseNeedsACourse()
    {
        // Reopening gives a store without the course that init() added; cleanup() then closes this
        // second store.
        store.close();
        QVERIFY(store.open(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        ScriptedRecordPicker picker;
        ShowSetCourse({});
        // The check for courses comes before the picker, which therefore never opens.
        QVERIFY(picker.captions.isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("No courses"));
    }
};

// Supplies main() with a QApplication and runs the private slots, with init() and cleanup() around
// each test. The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFTrateStv)
#include "tst_ftratestv.moc"
