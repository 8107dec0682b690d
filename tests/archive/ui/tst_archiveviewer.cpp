/*
 * Opens archives in TArchiveViewer and checks the table it builds, the search, the copying of a
 * row and the report of a failed read. The data are the clubs fixture with its shipped definition,
 * or small files written to a temporary folder. Expected values are read through the grid's model
 * and selection, so comparing cells needs no visible window. The model counts rows from 0, while
 * the viewer's first column and selectedRow count from 1.
 */
#include "archive/ArchiveDefinition.h"
#include "archive/ui/ArchiveViewer.h"
#include "common/SubLan.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <memory>

namespace {

// Both macros must expand to string literals, as they are joined at compile time with the text
// that follows them.
const QString ClubsFile = QStringLiteral(TRELKIN_FIXTURES "/clubs/CLUBS.CSV");
const QString ClubsDefinition
    = QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Formats/clubs_csv.caf");

// Only the first line of the message; a line feed and the cause of the failure come after it.
const QString ErrorText = QStringLiteral("Error while displaying archive. Check if the default "
                                         "archive format matches the opened archive file");

// Row and column count from 0. Column 0 is the line number, so the first field is in column 1.
QString cell(const TArchiveViewer &viewer, int row, int column)
{
    const QAbstractItemModel *model = viewer.StringGrid1->model();
    return model->data(model->index(row, column)).toString();
}

QString heading(const TArchiveViewer &viewer, int column)
{
    return viewer.StringGrid1->model()->headerData(column, Qt::Horizontal).toString();
}

// The data row selected, counted from 1; 0 for none.
int selectedRow(const TArchiveViewer &viewer)
{
    // selectedRows lists only rows selected over their full width. Several selected rows also give
    // 0, so a test that expects one row fails when the selection has grown.
    const QModelIndexList rows = viewer.StringGrid1->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() + 1 : 0;
}

} // namespace

class TestArchiveViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheLinesUnderTheFieldNames()
    {
        // Created ahead of the viewer, since a message about a bad archive is shown while the
        // viewer is being made.
        ScriptedDialogs dialogs;
        std::unique_ptr<TArchiveViewer> viewer(
            TArchiveViewer::CreateReadOnly(ClubsFile, ClubsDefinition));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(viewer->RowCount(), 5);
        // The line number plus the eight fields of the club definition.
        QCOMPARE(viewer->StringGrid1->model()->columnCount(), 9);
        QCOMPARE(heading(*viewer, 1), QStringLiteral("clubShort"));
        QCOMPARE(heading(*viewer, 8), QStringLiteral("clubCountry"));
        QCOMPARE(cell(*viewer, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(*viewer, 0, 2), QStringLiteral("Orientační klub ABC Praha"));
        QCOMPARE(cell(*viewer, 4, 0), QStringLiteral("5"));
        // A line with fewer values shows empty cells at its end.
        QCOMPARE(cell(*viewer, 3, 3), QStringLiteral("Fields"));
        QCOMPARE(cell(*viewer, 3, 4), QString());
        // isHidden tells a button that was itself hidden from one whose window is not shown yet;
        // isVisible would be false for both.
        QVERIFY(viewer->btCopyToDb->isHidden());

        // A double click in the read-only viewer changes nothing.
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        // visualRect is in viewport coordinates, so the double click below goes to the viewport
        // and not to the table around it.
        const QRect second
            = viewer->StringGrid1->visualRect(viewer->StringGrid1->model()->index(1, 1));
        QTest::mouseDClick(viewer->StringGrid1->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(viewer->RowCount(), 5);
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(viewer->isVisible());
    }

    // ABC is held by rows 1, 2 and 3, so one Find and two Find next walk through them, and a third
    // Find next has no hit.
    void findSelectsTheRowsThatHoldTheText()
    {
        std::unique_ptr<TArchiveViewer> viewer(
            TArchiveViewer::CreateReadOnly(ClubsFile, ClubsDefinition));
        QVERIFY(!viewer->btFind->isEnabled());
        QVERIFY(!viewer->btFindNext->isEnabled());

        viewer->edFind->setText(QStringLiteral("ABC"));
        QVERIFY(viewer->btFind->isEnabled());
        viewer->btFind->click();
        QCOMPARE(selectedRow(*viewer), 1);
        QVERIFY(viewer->btFindNext->isEnabled());
        viewer->btFindNext->click();
        QCOMPARE(selectedRow(*viewer), 2);
        viewer->btFindNext->click();
        QCOMPARE(selectedRow(*viewer), 3); // "ABCD"
        // No further hit: Find next is off, the selection stays.
        viewer->btFindNext->click();
        QCOMPARE(viewer->LastFound, -1);
        QVERIFY(!viewer->btFindNext->isEnabled());
        QCOMPARE(selectedRow(*viewer), 3);

        // A text only a later row holds, letter case counting.
        viewer->edFind->setText(QStringLiteral("SVKX"));
        viewer->btFind->click();
        QCOMPARE(selectedRow(*viewer), 5);
        // A Find without a hit also sets LastFound to -1 and leaves the selection where it was,
        // here on row 5.
        viewer->edFind->setText(QStringLiteral("four-letter"));
        viewer->btFind->click();
        QCOMPARE(viewer->LastFound, -1);
        QCOMPARE(selectedRow(*viewer), 5);

        viewer->edFind->clear();
        QVERIFY(!viewer->btFind->isEnabled());
    }

    void copyHandsTheSelectedRow()
    {
        TItemList copied;
        TArchiveViewer *shown = nullptr;
        // The callback needs the viewer, which does not exist yet when the callback is passed in.
        // It holds the pointer by reference, so it reads the address set below at the time of the
        // click.
        TArchiveViewer viewer(
            ClubsFile, [&] { copied = shown->GetSelectedItems(); }, ClubsDefinition);
        shown = &viewer;
        // The viewer is not shown in this test, so the button is asked whether it would be visible
        // along with it.
        QVERIFY(viewer.btCopyToDb->isVisibleTo(&viewer));
        viewer.edFind->setText(QStringLiteral("Only three"));
        viewer.btFind->click();
        viewer.btCopyToDb->click();
        // Eight items for a line of three values: one for each field, without the line number.
        // Item n is grid column n + 1, so the value in column 3 is item 2.
        QCOMPARE(copied.size(), 8);
        QCOMPARE(copied.at(0).Name, QStringLiteral("clubShort"));
        QCOMPARE(copied.at(0).Value, QStringLiteral("OK3"));
        QCOMPARE(copied.at(2).Value, QStringLiteral("Fields"));
        QCOMPARE(copied.at(7).Name, QStringLiteral("clubCountry"));
    }

    // A fixed-width archive, one line shorter than the layout: each value in its column, and
    // Find matches within one value, never across neighbouring values or lines.
    void fixedWidthLinesAndFindWithinOneValue()
    {
        QTemporaryDir dir;
        ArchiveDefinition def;
        def.FileFormat = ffFixed;
        // The last number is the width: 5, 10 and 8 characters. In the first line, positions 5 to
        // 14 hold a blank, Alpha and four blanks, and the cell must show Alpha alone; Brno starts
        // at position 15.
        def.Fields = {{QStringLiteral("code"), 0, 5}, {QStringLiteral("name"), 0, 10},
            {QStringLiteral("city"), 0, 8}};
        const QString definition = dir.filePath(QStringLiteral("fixed.oaf"));
        def.SaveToFile(definition);
        const QString file = dir.filePath(QStringLiteral("fixed.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The second line ends inside the name field, after Beta, so it has no characters for the
        // city.
        f.write("K01   Alpha    Brno\r\nK02  Beta\r\n");
        // Closing writes out what is still buffered, before the viewer opens the file by its name.
        f.close();

        ScriptedDialogs dialogs;
        std::unique_ptr<TArchiveViewer> viewer(TArchiveViewer::CreateReadOnly(file, definition));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(viewer->RowCount(), 2);
        QCOMPARE(cell(*viewer, 0, 1), QStringLiteral("K01"));
        QCOMPARE(cell(*viewer, 0, 2), QStringLiteral("Alpha"));
        QCOMPARE(cell(*viewer, 0, 3), QStringLiteral("Brno"));
        QCOMPARE(cell(*viewer, 1, 3), QString());

        // Two neighbouring values of one line, then the end of one line with the start of the
        // next, then two neighbours again.
        for (const char *across : {"AlphaBrno", "BrnoK02", "K01Alpha"}) {
            viewer->edFind->setText(QString::fromLatin1(across));
            viewer->btFind->click();
            QCOMPARE(viewer->LastFound, -1);
        }
        viewer->edFind->setText(QStringLiteral("Beta"));
        viewer->btFind->click();
        QCOMPARE(selectedRow(*viewer), 2);
        const TItemList items = viewer->GetSelectedItems();
        // A field the line does not reach still has its item, with an empty value.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).Name, QStringLiteral("code"));
        QCOMPARE(items.at(0).Value, QStringLiteral("K02"));
        QCOMPARE(items.at(1).Value, QStringLiteral("Beta"));
        QCOMPARE(items.at(2).Name, QStringLiteral("city"));
        QCOMPARE(items.at(2).Value, QString());
    }

    // A failure shows the message and keeps the rows read until then.
    void failureKeepsTheRowsRead_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("longLine");
        // The rows the viewer must hold; -1 means that the archive is not written at all.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("cause"); // the end of the message
        QTest::newRow("definition missing")
            << QStringLiteral("missing.caf") << false << 0 << "is missing or empty";
        QTest::newRow("line too long for the layout")
            << ClubsDefinition << true << 2 << "line 3 too long";
        QTest::newRow("archive missing")
            << ClubsDefinition << false << -1 << "No such file or directory";
    }
    void failureKeepsTheRowsRead()
    {
        QFETCH(QString, definition);
        QFETCH(bool, longLine);
        QFETCH(int, rows);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clubs.csv"));
        if (rows >= 0) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ABC;Klub ABC\r\nXYZ;Klub XYZ\r\n");
            if (longLine) f.write(QByteArray(70000, 'x') + "\r\nKLM;Klub KLM\r\n");
        }
        ScriptedDialogs dialogs;
        // ClubsDefinition is a full path and is used as it is. The other name is placed in the
        // temporary folder, whose path is known only at run time.
        std::unique_ptr<TArchiveViewer> viewer(TArchiveViewer::CreateReadOnly(
            file, definition == ClubsDefinition ? definition : dir.filePath(definition)));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes.at(0).message.startsWith(ErrorText + QLatin1Char('\n')),
            qPrintable(dialogs.boxes.at(0).message));
        QVERIFY2(
            dialogs.boxes.at(0).message.endsWith(cause), qPrintable(dialogs.boxes.at(0).message));
        QCOMPARE(dialogs.boxes.at(0).type, mtError);
        // Turns the -1 of an archive that was not written into the 0 rows expected.
        QCOMPARE(viewer->RowCount(), qMax(rows, 0));
        if (rows > 0) QCOMPARE(cell(*viewer, 1, 2), QStringLiteral("Klub XYZ"));
    }
};

// Creates the application object before the tests run, as widgets can't be built without one.
QTEST_MAIN(TestArchiveViewer)
#include "tst_archiveviewer.moc"
