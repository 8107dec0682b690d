// The courses editor and the punch-pattern picker under the offscreen platform on a real event
// store: renames refuse a name the stage already has, a course stays while a class runs it
// (also as a relay leg's course), and the picker answers a code, "" or "-1".

#include "common/ProgramIni.h"
#include "courses/CourseRows.h"
#include "courses/PunchPattern.h"
#include "courses/ui/EditTrati.h"
#include "data/ClassRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "platform/Folders.h"
#include "support/EventStore.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace {

QString courseName(int32_t id)
{
    return ReadRecordById(rkCourse, id) ? CourseBuf.Name : QStringLiteral("<none>");
}

QStringList gridRow(TTrateGrid *grid, int row)
{
    QStringList cells;
    for (int col = 1; col < TCourseRows::ColCount; ++col)
        cells.append(grid->CellText(col, row));
    return cells;
}

} // namespace

// init() gives stage 1 three courses, which the editor lists by name: ABCDEFGHIJ in row 1, ALPHA
// in row 2 and BETA in row 3. That is why the tests edit row 2 and then look at alpha. An edit is
// checked in the cell, in the store or its name index, in the boxes caught by ScriptedDialogs, and
// in the number of refresh calls. The picker tests use no course; they write a pattern file and
// drive the modal dialog.
class TestEditTrati : public QObject
{
    Q_OBJECT
    EventStore store;
    int32_t alpha = 0;
    int32_t beta = 0;
    int refreshed = 0;

    // The hook handed to the window captures this and counts its calls in refreshed, which init()
    // sets back to 0 for the next test or data row.
    std::function<void()> refreshHook()
    {
        return [this] { ++refreshed; };
    }

    // 16 patterns P1..P16; P7 and P11 are both named "DUP".
    void writePatterns()
    {
        QByteArray bytes;
        for (int n = 1; n <= 16; ++n) {
            TPunchPattern pattern;
            pattern.Name = n == 7 || n == 11 ? QStringLiteral("DUP") : QStringLiteral("P%1").arg(n);
            // For n from 1 to 16 the remainder is n itself, so no two patterns share a pin; the
            // two named DUP differ in pins 7 and 11.
            pattern.Pins[size_t(n % 25)] = 1;
            bytes += pattern.encode();
        }
        // The encoded records are joined with nothing between them, and their order decides the
        // picker's cells: with 15 to a row, record 9 is at row 0, column 8 and record 16 at row 1,
        // column 0.
        WriteFileBytes(SettingsFolder + QStringLiteral("/PUNCHES.DAT"), bytes);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 2));
        ProgramFolder.clear();
        CurrentStage = 1;
        NetworkMode = false;
        refreshed = 0;
        alpha = EventStore::addCourse(1, QStringLiteral("ALPHA"));
        beta = EventStore::addCourse(1, QStringLiteral("BETA"));
        // This name is exactly as long as a stored name may be, so a longer text that begins with
        // it must clash once it is cut.
        QVERIFY(EventStore::addCourse(1, QStringLiteral("ABCDEFGHIJ")) > 0);
        QVERIFY(EventStore::addCourse(2, QStringLiteral("GAMMA")) > 0);
    }
    void cleanup()
    {
        // readOnlyColumns() turns network mode on. Qt Test runs cleanup() after a failed test as
        // well, so the setting cannot leak into the next one.
        NetworkMode = false;
        store.close();
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        const QString taken = QStringLiteral("Name already exist ");
        QTest::newRow("another course's name") << "BETA"
                                               << "ALPHA" << taken + "BETA" << false;
        QTest::newRow("trimmed, it is another's") << "  BETA "
                                                  << "ALPHA" << taken + "BETA" << false;
        // The comparison uses the first 10 characters, yet the message quotes all 12 that were
        // typed.
        QTest::newRow("same first 10 characters") << "ABCDEFGHIJKL"
                                                  << "ALPHA" << taken + "ABCDEFGHIJKL" << false;
        QTest::newRow("the same name") << "ALPHA"
                                       << "ALPHA"
                                       << "" << false;
        // Names have to be unique within a stage only: GAMMA exists in stage 2 and is still
        // accepted in stage 1.
        QTest::newRow("a name of another stage") << "GAMMA"
                                                 << "GAMMA"
                                                 << "" << true;
        // Trimming comes before cutting. The other way round the leading space would use up one of
        // the 10 characters and leave NEWNAME12.
        QTest::newRow("trimmed and cut") << " NEWNAME12345 "
                                         << "NEWNAME123"
                                         << "" << true;
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, written);
        ScriptedDialogs dialogs;
        TfEditTrati window(refreshHook());
        QCOMPARE(window.windowTitle(), QStringLiteral("Courses"));
        QCOMPARE(window.HelpContext, 403);
        QCOMPARE(window.Grid->RowCount(), 4);
        // Key order: ABCDEFGHIJ, ALPHA, BETA.
        QCOMPARE(window.Grid->CellText(TCourseRows::ColName, 2), QStringLiteral("ALPHA"));

        // Cleared after the window is built, so a true value below comes from the rename and not
        // from opening the editor.
        DataChanged = false;
        window.Grid->SetCellText(TCourseRows::ColName, 2, typed);
        QCOMPARE(courseName(alpha), name);
        QCOMPARE(window.Grid->CellText(TCourseRows::ColName, 2), name);
        QCOMPARE(DataChanged, written);
        QCOMPARE(refreshed, written ? 1 : 0);
        QCOMPARE(dialogs.boxes.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QCOMPARE(dialogs.boxes[0].message, message);
        // The indexes know the course by its name now, and no longer by the old one.
        QCOMPARE(FindCourse(1, name), alpha);
        if (written) QVERIFY(FindCourse(1, QStringLiteral("ALPHA")) <= 0);
        // BETA must still lead to its own record; a refused rename that had touched the index
        // would show here.
        QCOMPARE(FindCourse(1, QStringLiteral("BETA")), beta);
    }

    void cellEdits_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const int length = TCourseRows::ColLength;
        const int rows = TCourseRows::ColDescRows;
        QTest::newRow("length") << length << ""
                                << "12.34"
                                << "12.3";
        // A text that is not a number leaves the stored length alone, so the 5 entered first is
        // shown again; an empty text does the same in the next row.
        QTest::newRow("length, no number") << length << "5"
                                           << "1.2.3"
                                           << "5.0";
        QTest::newRow("length, empty") << length << "5"
                                       << ""
                                       << "5.0";
        QTest::newRow("climb rounded") << int(TCourseRows::ColClimb) << ""
                                       << "250.6"
                                       << "251";
        QTest::newRow("free order set") << int(TCourseRows::ColFreeSeq) << ""
                                        << "1"
                                        << "1";
        // A text other than "1" clears the flag here, even one that is not a number.
        QTest::newRow("free order cleared") << int(TCourseRows::ColFreeSeq) << "1"
                                            << "x"
                                            << "0";
        QTest::newRow("description rows") << rows << ""
                                          << "12"
                                          << "12";
        // The value is held at the byte's limit and not wrapped: 300 would otherwise turn into 300
        // - 256 = 44.
        QTest::newRow("description rows held in the byte") << rows << ""
                                                           << "300"
                                                           << "255";
        QTest::newRow("controls never edited") << int(TCourseRows::ColControls) << ""
                                               << "9"
                                               << "0";
    }
    void cellEdits()
    {
        QFETCH(int, col);
        QFETCH(QString, first);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TfEditTrati window(refreshHook());
        // Goes through the same cell as the edit under test, so that a refused edit has an earlier
        // value to fall back to.
        if (!first.isEmpty()) window.Grid->SetCellText(col, 2, first);
        window.Grid->SetCellText(col, 2, typed);
        QCOMPARE(window.Grid->CellText(col, 2), shown);
        // A second set of rows is filled from the store, which shows that the value was written
        // and is not just kept by the window's own rows.
        TCourseRows fresh;
        fresh.Fill();
        QCOMPARE(fresh.CellText(col, 2), shown);
    }

    // A pasted value no course can hold is refused with a box naming the field; the cell shows
    // the stored length again.
    void lengthNoRecordHoldsIsRefused_data()
    {
        QTest::addColumn<QString>("pasted");
        // 1e40 and -1e39 fit a double but not a 32-bit float, whose largest value is about 3.4e38;
        // inf and nan are no finite lengths.
        for (const char *text : {"1e40", "-1e39", "inf", "nan"})
            QTest::newRow(text) << text;
    }
    void lengthNoRecordHoldsIsRefused()
    {
        QFETCH(QString, pasted);
        const int length = TCourseRows::ColLength;
        TfEditTrati window(refreshHook());
        window.Grid->SetCellText(length, 2, QStringLiteral("5"));
        // Set up after the valid edit, so the single box counted below belongs to the pasted text.
        ScriptedDialogs dialogs;
        window.Grid->SetCellText(length, 2, pasted);
        QCOMPARE(window.Grid->CellText(length, 2), QStringLiteral("5.0"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Value out of range: Length: ") + pasted);
    }

    void readOnlyColumns()
    {
        EventSettingsBuf.AutoLength = 0;
        EventSettingsBuf.AutoClimb = 0;
        {
            TfEditTrati window(refreshHook());
            for (int col : {1, 2, 3, 7, 8})
                QVERIFY2(window.Grid->ColEditable(col), qPrintable(QString::number(col)));
            for (int col : {4, 5, 6})
                QVERIFY(!window.Grid->ColEditable(col));
        }
        // Network mode and both automatic settings are on before the second window is built;
        // columns 1 to 3, editable in the first window, are then locked while column 7 stays open.
        NetworkMode = true;
        EventSettingsBuf.AutoLength = 1;
        EventSettingsBuf.AutoClimb = 1;
        TfEditTrati window(refreshHook());
        for (int col : {1, 2, 3})
            QVERIFY2(!window.Grid->ColEditable(col), qPrintable(QString::number(col)));
        QVERIFY(window.Grid->ColEditable(7));
    }

    void deleteRefusedWhileAClassRunsTheCourse_data()
    {
        QTest::addColumn<int>("use"); // 0 none, 1 own course, 2 relay leg, 3 other stage, 4 not run
        QTest::addColumn<QString>("warning");
        QTest::newRow("own course") << 1 << "Class H21 uses course ALPHA";
        QTest::newRow("course of a relay leg") << 2 << "Class H21 uses course ALPHA";
        QTest::newRow("only in another stage") << 3 << "";
        QTest::newRow("class not running in the stage") << 4 << "";
        QTest::newRow("no class") << 0 << "";
    }
    void deleteRefusedWhileAClassRunsTheCourse()
    {
        QFETCH(int, use);
        QFETCH(QString, warning);
        // D10 runs BETA in all the cases, so a class on another course must not stop the deletion
        // of ALPHA.
        EventStore::addClass(QStringLiteral("D10"), {beta});
        if (use != 0) {
            InitClassBuffer();
            ClassBuf.Name = QStringLiteral("H21");
            if (use == 1 || use == 4) ClassBuf.Course[1] = int16_t(alpha);
            if (use == 2) {
                ClassBuf.CombinedLegs[1] = 3;
                // The course stands in the leg table alone, while Course[1] stays as
                // InitClassBuffer() left it. The cast keeps the low 8 bits, so the test needs an
                // id of at most 255.
                ClassBuf.LegCourse[1][2] = uint8_t(alpha);
            }
            if (use == 3) ClassBuf.Course[2] = int16_t(alpha);
            // Course[1] names ALPHA here too, but with this set the class does not run in stage 1,
            // so the deletion goes through.
            if (use == 4) ClassBuf.StageSet = 2;
            QVERIFY(AppendCurrentRecord(rkClass));
        }
        ScriptedDialogs dialogs;
        // Yes is ready for the delete question. In the refused cases the warning is the only box,
        // so that answer must not lead to a deletion.
        dialogs.answers = {mrYes};
        TfEditTrati window(refreshHook());
        window.Grid->SetRow(2);
        window.btDelete->click();

        if (!warning.isEmpty()) {
            QCOMPARE(dialogs.boxes.size(), 1);
            QCOMPARE(dialogs.boxes[0].message, warning);
            QCOMPARE(dialogs.boxes[0].type, mtWarning);
            QCOMPARE(courseName(alpha), QStringLiteral("ALPHA"));
            QCOMPARE(window.Grid->RowCount(), 4);
            QCOMPARE(refreshed, 0);
            return;
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, QStringLiteral("Delete row 2 ?!"));
        QVERIFY(!ReadRecordById(rkCourse, alpha));
        QVERIFY(FindCourse(1, QStringLiteral("ALPHA")) <= 0);
        QCOMPARE(window.Grid->RowCount(), 3);
        // The rows below move up: BETA was in row 3 and now takes the place of ALPHA.
        QCOMPARE(window.Grid->CellText(TCourseRows::ColName, 2), QStringLiteral("BETA"));
        QCOMPARE(refreshed, 1);
    }

    void noCourseLeftShowsANewCourse()
    {
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        TfEditTrati window(refreshHook());
        for (int n = 0; n < 3; ++n) {
            // Row 1 is chosen in each round because the remaining courses move up after a
            // deletion.
            window.Grid->SetRow(1);
            window.btDeleteClick();
        }
        // With no course left the grid keeps its heading and one row, filled with the values of a
        // new course.
        QCOMPARE(window.Grid->RowCount(), 2);
        QCOMPARE(gridRow(window.Grid, 1), QStringList({"", "0.0", "0", "0", "0", "1", "0", "0"}));
        // The row of no course is neither deleted nor renamed.
        window.btDeleteClick();
        window.Grid->SetCellText(TCourseRows::ColName, 1, QStringLiteral("X"));
        // Still the three boxes of the real deletions: on the row of no course neither the delete
        // nor the rename opens one.
        QCOMPARE(dialogs.boxes.size(), 3);
        QVERIFY(FindCourse(1, QStringLiteral("X")) <= 0);
        QVERIFY(FindCourse(2, QStringLiteral("GAMMA")) > 0);
    }

    void pickerAnswers_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("preRow");
        QTest::addColumn<int>("preCol");
        QTest::addColumn<int>("row"); // -1: cancel
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("result");
        // The kept code decides the cell selected at the start: P5 is the fifth pattern, so row 0,
        // column 4. The answer comes from the cell chosen later, where column 2 holds P3.
        QTest::newRow("a pattern") << "P5" << 0 << 4 << 0 << 2 << "P3";
        QTest::newRow("the 16th pattern") << "" << 0 << 0 << 1 << 0 << "P16";
        // Row 1, column 1 is the 17th place, one past the 16 patterns, and answers an empty text.
        // That differs from "-1", which means cancel.
        QTest::newRow("a cell beyond the last") << "P16" << 1 << 0 << 1 << 1 << "";
        // Both the 7th and the 11th pattern carry this name, and the search stops at the first, in
        // column 6 and not 10.
        QTest::newRow("the first of a repeated code") << "DUP" << 0 << 6 << 0 << 6 << "DUP";
        QTest::newRow("cancel") << "P2" << 0 << 1 << -1 << 0 << "-1";
    }
    void pickerAnswers()
    {
        QFETCH(QString, kept);
        QFETCH(int, preRow);
        QFETCH(int, preCol);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, result);
        writePatterns();
        QString answer;
        // The first function blocks inside the modal dialog, and the second works on that dialog
        // while it is open. A QCOMPARE that fails in the second leaves only that function, and the
        // test body goes on from here.
        const bool shown = WithModal<TfSelectPunch>([&] { answer = SelectPunchPattern(kept); },
            [&](TfSelectPunch &dialog) {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Select punch pattern"));
                QCOMPARE(dialog.sgPunch->columnCount(), 15);
                QCOMPARE(dialog.sgPunch->rowCount(), 2);
                QCOMPARE(dialog.sgPunch->currentRow(), preRow);
                QCOMPARE(dialog.sgPunch->currentColumn(), preCol);
                if (row < 0) {
                    dialog.CancelBtn->click();
                    return;
                }
                dialog.sgPunch->setCurrentCell(row, col);
                dialog.OKBtn->click();
            });
        QVERIFY(shown);
        QCOMPARE(answer, result);
    }

    void pickerDoubleClickAccepts()
    {
        writePatterns();
        QString answer;
        QVERIFY(WithModal<TfSelectPunch>([&] { answer = SelectPunchPattern(QString()); },
            [](TfSelectPunch &dialog) {
                dialog.sgPunch->setCurrentCell(0, 8);
                // The double-click handler alone must close the dialog with the selected cell's
                // code; OK is not pressed.
                dialog.sgPunchDblClick();
            }));
        QCOMPARE(answer, QStringLiteral("P9"));
    }

    void pickerWithoutPatternFileAnswersCancel()
    {
        QString answer;
        // writePatterns() is not called, so there is nothing to pick from: no dialog may appear
        // and the answer equals that of a cancel. The click on Cancel is there to end a dialog
        // that opens all the same.
        const bool shown
            = WithModal<TfSelectPunch>([&] { answer = SelectPunchPattern(QStringLiteral("P1")); },
                [](TfSelectPunch &dialog) { dialog.CancelBtn->click(); });
        QVERIFY(!shown);
        QCOMPARE(answer, QStringLiteral("-1"));
    }
};

QTEST_MAIN(TestEditTrati)

#include "tst_edittrati.moc"
