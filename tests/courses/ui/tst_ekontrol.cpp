// The controls editor under the offscreen platform on a real event store: the stage's points in
// number order, every edit written at once and carried to the point's copy in another stage
// of its stage set, the pattern picker's answers, and the row kept across the two pages.

#include "common/SubLan.h"
#include "courses/ControlRows.h"
#include "courses/ui/EKontrol.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

namespace {

// The cell as the editor of that stage shows it.
QString cellInStage(int stage, int number, int col, bool description = false)
{
    // TControlRows works on CurrentStage, so the stage is switched for the lookup and must be put
    // back before returning; an open editor and the rest of the test go on using it.
    const int32_t saved = CurrentStage;
    CurrentStage = stage;
    TControlRows rows;
    rows.Fill();
    QString text = QStringLiteral("<none>");
    for (int row = 1; row <= rows.Count(); ++row) {
        // ReadRow() loads the point into the global ControlBuf, which is where the number is
        // compared, so a call to this helper replaces the buffer's content.
        rows.ReadRow(row);
        if (ControlBuf.Number == number)
            text
                = description ? rows.DescriptionCellText(col, row) : rows.GeneralCellText(col, row);
    }
    CurrentStage = saved;
    return text;
}

} // namespace

// init() leaves CurrentStage at 1, where the points in number order are 1, 21, 31 and 45. That
// puts 45 in row 4, the row most tests edit. Its copy in stage 3 is linked and has to follow an
// edit, while the 45 of stage 2 is separate and has to stay as it is. cellInStage() reads any of
// the three through fresh rows, so a check there is about the store and not about the open window.
class TestEKontrol : public QObject
{
    Q_OBJECT
    EventStore store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        // Stage 1 holds 45 (shared with stage 3), 31, the finish 21 and the start 1, added out
        // of number order; stage 2 has a 45 of its own.
        for (int stage : {3, 2, 1}) {
            // The loop ends with stage 1, so the points added after it, and the windows the tests
            // open, belong to that stage.
            CurrentStage = stage;
            QVERIFY(AddControl(45, pkControl, QString(), 1, 2));
        }
        QVERIFY(AddControl(31, pkControl, QString(), 3, 4));
        QVERIFY(AddControl(21, pkFinish, QString(), 5, 6));
        QVERIFY(AddControl(1, pkStart, QString(), 7, 8));
        // Called when stages 1 and 3 both have their 45, this ties the two together; from then on
        // an edit of one is carried to the other.
        LinkControlToStage(45, 3);
    }
    void cleanup()
    {
        // pointKindAbbrev() leaves the language at 1, while other tests compare English texts.
        LanguageIndex = 2;
        store.close();
    }

    void pointKindAbbrev_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("czech");
        QTest::newRow("start") << 1 << "1Start"
                               << "1Start";
        QTest::newRow("map exchange") << 20 << "20Exch."
                                      << "20Vým.";
        QTest::newRow("finish") << 21 << "21Fin."
                                << "21Cíl";
        QTest::newRow("control") << 45 << "45"
                                 << "45";
        QTest::newRow("class title") << 601 << "601Tit."
                                     << "601Tit.";
        QTest::newRow("points") << 611 << "611"
                                << "611";
        // Only the first corner of the description gets a word; the second, 606, is shown as a
        // bare number.
        QTest::newRow("description corner") << 605 << "605Desc."
                                            << "605Pikt.";
        QTest::newRow("second description corner") << 606 << "606"
                                                   << "606";
        QTest::newRow("plotter adjust") << 620 << "620Pen"
                                        << "620Pero";
        QTest::newRow("registration cross") << 630 << "630Reg."
                                            << "630Líc.";
        QTest::newRow("gps calibration") << 631 << "631"
                                         << "631";
        QTest::newRow("crossing") << 651 << "651Cros."
                                  << "651Prů.";
        QTest::newRow("refreshment") << 750 << "750Ref."
                                     << "750Obč.";
        QTest::newRow("first aid") << 751 << "751F.Aid"
                                   << "751Pr.P.";
        QTest::newRow("text") << 850 << "850Text"
                              << "850Text";
        QTest::newRow("auxiliary") << 1000 << "1000Point"
                                   << "1000Bod";
        // 851 follows directly after the text point 850 and belongs to no named kind, so the
        // number stands alone.
        QTest::newRow("between ranges") << 851 << "851"
                                        << "851";
    }
    void pointKindAbbrev()
    {
        QFETCH(int, number);
        QFETCH(QString, english);
        QFETCH(QString, czech);
        LanguageIndex = 2;
        QCOMPARE(PointKindAbbrev(number), english);
        LanguageIndex = 1;
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        // The text is kept and the language table reset before the comparison, because a failing
        // QCOMPARE returns at once and would leave the Czech table loaded for later tests.
        const QString inCzech = PointKindAbbrev(number);
        ResetLangTable();
        QCOMPARE(inCzech, czech);
    }

    void pointsInNumberOrder()
    {
        TfEditKontrol window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Point objects - control points"));
        QCOMPARE(window.HelpContext, 401);
        QCOMPARE(window.KontrolGrid->RowCount(), 5);
        QStringList labels;
        // The labels of both pages are collected in turn, so one comparison checks the number
        // order and also that a row means the same point on either page.
        for (int row = 1; row < window.KontrolGrid->RowCount(); ++row)
            labels << window.KontrolGrid->CellText(0, row) << window.PopisyGrid->CellText(0, row);
        QCOMPARE(
            labels, QStringList({"1Start", "1Start", "21Fin.", "21Fin.", "31", "31", "45", "45"}));
        QCOMPARE(window.KontrolGrid->CellText(TControlRows::ColX, 4), QStringLiteral(" 1.00"));
        QCOMPARE(window.KontrolGrid->CellText(TControlRows::ColY, 4), QStringLiteral("2.00"));
    }

    void editCarriedToTheOtherStage_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("description");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("x") << int(TControlRows::ColX) << false << "12.5"
                           << "12.50";
        QTest::newRow("y") << int(TControlRows::ColY) << false << "-3.456"
                           << "-3.46";
        // A text that is no number leaves the coordinate from init() in place, so the expected
        // value is the old 1.00.
        QTest::newRow("x, no number") << int(TControlRows::ColX) << false << "1..2"
                                      << " 1.00";
        QTest::newRow("group") << int(TControlRows::ColGroup) << false << "3"
                               << "3";
        QTest::newRow("same e-code off") << int(TControlRows::ColSameECode) << false << "0"
                                         << "0";
        // A tie goes to the even neighbour: 244.5 becomes 244, not 245.
        QTest::newRow("code rounded") << int(TControlRows::ColCode) << false << "244.5"
                                      << "244";
        // The value is held at 255 and not wrapped, which would have given 999 - 3 * 256 = 231.
        QTest::newRow("points held in the byte") << int(TControlRows::ColPoints) << false << "999"
                                                 << "255";
        QTest::newRow("out of order") << int(TControlRows::ColOutOfOrder) << false << "1"
                                      << "1";
        QTest::newRow("radio") << int(TControlRows::ColRadio) << false << "1"
                               << "1";
        QTest::newRow("textual description cut to 40")
            << int(TControlRows::ColText) << true << QString(50, QLatin1Char('d'))
            << QString(40, QLatin1Char('d'));
        QTest::newRow("use text") << int(TControlRows::ColUseText) << true << "1"
                                  << "1";
    }
    void editCarriedToTheOtherStage()
    {
        QFETCH(int, col);
        QFETCH(bool, description);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const QString before = cellInStage(2, 45, col, description);
        TfEditKontrol window;
        // The pages use two grid classes, so both are cast to their common base to give the
        // conditional expression a single type.
        TMyEditGrid *grid = description ? static_cast<TMyEditGrid *>(window.PopisyGrid)
                                        : static_cast<TMyEditGrid *>(window.KontrolGrid);
        grid->SetCellText(col, 4, typed);
        QCOMPARE(grid->CellText(col, 4), shown);
        QCOMPARE(cellInStage(1, 45, col, description), shown);
        QCOMPARE(cellInStage(3, 45, col, description), shown);
        // The 45 of stage 2 shares nothing and keeps its value; the copy keeps its stage.
        QCOMPARE(cellInStage(2, 45, col, description), before);
        QVERIFY(SeekControl(3, 45));
        // Carrying an edit must not copy the whole record over the other one: the copy would then
        // claim stage 1 and be lost to stage 3.
        QCOMPARE(int(ControlBuf.Stage), 3);
    }

    // A pasted coordinate no point can hold is refused with a box naming the field; the cell
    // shows the stored one again.
    void coordinateNoRecordHoldsIsRefused_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("field");
        // The pasted values are either beyond the range of a 32-bit float, about 3.4e38, or not
        // finite at all.
        QTest::newRow("x 1e40") << int(TControlRows::ColX) << "1e40"
                                << "X";
        QTest::newRow("x inf") << int(TControlRows::ColX) << "inf"
                               << "X";
        QTest::newRow("y -1e39") << int(TControlRows::ColY) << "-1e39"
                                 << "Y";
        QTest::newRow("y nan") << int(TControlRows::ColY) << "nan"
                               << "Y";
    }
    void coordinateNoRecordHoldsIsRefused()
    {
        QFETCH(int, col);
        QFETCH(QString, pasted);
        QFETCH(QString, field);
        TfEditKontrol window;
        const QString before = window.KontrolGrid->CellText(col, 4);
        ScriptedDialogs dialogs;
        window.KontrolGrid->SetCellText(col, 4, pasted);
        QCOMPARE(window.KontrolGrid->CellText(col, 4), before);
        // The cell could show the old text while the store had taken the new one, so the stored
        // point is read separately.
        QCOMPARE(cellInStage(1, 45, col, false), before);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("Value out of range: %1: %2").arg(field, pasted));
    }

    // The same paste into the cell's editor and Enter, as the user does it: after the box the
    // cell's editor shows the stored coordinate again, not the pasted text.
    void pastedCoordinateShowsTheStoredOneAgain_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("x 1e40") << int(TControlRows::ColX) << "1e40";
        QTest::newRow("y nan") << int(TControlRows::ColY) << "nan";
    }
    void pastedCoordinateShowsTheStoredOneAgain()
    {
        QFETCH(int, col);
        QFETCH(QString, pasted);
        TfEditKontrol window;
        window.show();
        // The key presses below go to the cell's editor, so the window has to be on screen before
        // the grid takes the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TMyEditGrid *grid = window.KontrolGrid;
        const QString before = grid->CellText(col, 4);
        ScriptedDialogs dialogs;
        grid->setFocus();
        grid->SelectCellAt(col, 4);
        QLineEdit *editor = grid->InplaceEditor();
        QVERIFY(editor);
        QGuiApplication::clipboard()->setText(pasted);
        // With the old text selected the paste replaces it; otherwise the clipboard text would be
        // inserted into the old coordinate.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        // Makes sure that the editor took the pasted text whole, so the refusal is known to come
        // from Enter and not from the paste.
        QCOMPARE(editor->text(), pasted);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(grid->CellText(col, 4), before);
        QCOMPARE(cellInStage(1, 45, col, false), before);
        // The editor is asked for again because the grid may have replaced it while handling
        // Enter, and the earlier pointer need not be the current one.
        QVERIFY(grid->InplaceEditor());
        QCOMPARE(grid->InplaceEditor()->text(), before);
        window.close();
    }

    void punchPatternFromThePicker_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("a code") << "B"
                                << "B";
        QTest::newRow("a long code cut to 3") << "WXYZ"
                                              << "WXY";
        QTest::newRow("an empty cell clears") << ""
                                              << "";
        // "-1" is the picker's cancel, so the A chosen by the first pick stays; an empty answer,
        // in the row above, is a real choice and clears the cell.
        QTest::newRow("cancel keeps") << "-1"
                                      << "A";
    }
    void punchPatternFromThePicker()
    {
        QFETCH(QString, picked);
        QFETCH(QString, pattern);
        TfEditKontrol window;
        QStringList asked;
        // Stands in for the dialog and notes the code it is given. The point starts with no
        // pattern, so the first call answers A; the second call is given A and answers the value
        // under test.
        window.KontrolGrid->PickPunchPattern = [&](const QString &code) {
            asked << code;
            return code.isEmpty() ? QStringLiteral("A") : picked;
        };
        const int col = TControlRows::ColPattern;
        // A click on the cell hands the grid an empty text.
        window.KontrolGrid->SetCellText(col, 4, QString());
        window.KontrolGrid->SetCellText(col, 4, QString());
        QCOMPARE(asked, QStringList({"", "A"}));
        QCOMPARE(window.KontrolGrid->CellText(col, 4), pattern);
        // The picked pattern is carried to the linked point in stage 3 like a typed value.
        QCOMPARE(cellInStage(3, 45, col), pattern);
        // The drawing of the pattern asks for nothing more.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // grab() forces the grid to paint its cells, pattern included. Painting must not go
        // through the picker, so the count stays at 2.
        window.KontrolGrid->grab();
        QCOMPARE(asked.size(), 2);
    }

    void pagesKeepTheSelectedRow()
    {
        // Six more points make ten rows, 1, 21, 31 to 37 and 45, which puts 35 in row 7.
        for (int number = 32; number <= 37; ++number)
            QVERIFY(AddControl(number, pkControl, QString(), number, 0));
        TfEditKontrol window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.KontrolGrid->SetRow(7);
        // A column other than 1 is chosen on purpose: the page change carries the row over, while
        // the other grid is at column 1.
        window.KontrolGrid->SetCol(TControlRows::ColGroup);
        window.TabbedNotebook1->setCurrentIndex(1);
        QCOMPARE(window.PopisyGrid->Row(), 7);
        QCOMPARE(window.PopisyGrid->Col(), 1);
        // The same is checked in the other direction with a different row, so the first grid
        // cannot pass by simply keeping its old row 7.
        window.PopisyGrid->SetRow(3);
        window.TabbedNotebook1->setCurrentIndex(0);
        QCOMPARE(window.KontrolGrid->Row(), 3);
        QCOMPARE(window.KontrolGrid->Col(), 1);
    }
};

QTEST_MAIN(TestEKontrol)

#include "tst_ekontrol.moc"
