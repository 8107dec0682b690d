// The analysis table window on the list event (support/AnalysisEvent.h): the grid's texts and
// colours for the kinds checked, the runner selection, the CSV button and the print of the
// window on one page of a PDF printer.

#include "analysis/AnalysisCore.h"
#include "analysis/ui/AnalTabl.h"
#include "common/TrknConfig.h"
#include "data/CourseEdit.h"
#include "data/Pickers.h"
#include "data/RunnerList.h"
#include "platform/Folders.h"
#include "support/AnalysisEvent.h"
#include "support/CourseFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBrush>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

// Picks the lines that hold the text.
class PickRunners : public TRunnerPickerUi
{
public:
    QString wanted;
    bool SelectRunners(const QString &, bool, bool, QStringList &chosen) override
    {
        for (const QString &line : std::as_const(AnalysisRunnerList))
            if (line.contains(wanted)) chosen << line;
        return true;
    }
};

// The table on class H21 (D21 comes first).
void showH21(TAnalTable &table)
{
    table.cbClass->setCurrentText(QStringLiteral("H21"));
    table.cbClassChange();
}

void check(TAnalTable &table, std::initializer_list<QCheckBox *> boxes)
{
    for (QCheckBox *box : {table.chbAccTim, table.chbAccMin, table.chbAccPro, table.chbSplTim,
             table.chbSplMin, table.chbSplPro, table.chbAver, table.chbPlaces, table.chbHodiny})
        box->setChecked(false);
    for (QCheckBox *box : boxes)
        box->setChecked(true);
    table.FillAnalysisGrid();
}

QString colourName(const QVariant &background)
{
    if (!background.isValid()) return QStringLiteral("none");
    return background.value<QBrush>().color().name();
}

} // namespace

class TestAnalTabl : public QObject
{
    Q_OBJECT
    AnalysisEvent event;

private Q_SLOTS:
    void init()
    {
        ResetProgramOptions();
        QVERIFY(event.build(StoreMode::OwnFiles));
        // Tom's third control without a place, as a split the calculation left out (or a card
        // read after it): the table calculates the places again.
        QVERIFY(FindSplit(1, event.tom, 3));
        SplitBuf.PlaceOnCont = 32000;
        WriteCurrentRecord(rkSplit);
    }
    void cleanup()
    {
        event.store.close();
        AnalysisRunnerList.clear();
        ResetAnalysisData();
        ResetProgramOptions();
    }

    void withNoKindOnlyTheHeaderRow()
    {
        TAnalTable table;
        QCOMPARE(table.cbClass->currentText(), QStringLiteral("D21"));
        showH21(table);
        check(table, {});
        const TAnalysisGridModel &m = *table.GridModel();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.columnCount(), 7);
        QStringList header;
        for (int col = 0; col < 7; ++col)
            header << m.index(0, col).data().toString();
        QCOMPARE(header, QStringList({"", "", "", "1", "2", "3", "Finish"}));
    }

    // Runners in result order: Bedřich, Adam, David, Tom, Cyril (DISQ). Tom ties the best
    // first leg, loses more than 120 % on the second and about 10 % on the third; nobody has
    // a finish split, and David none after the first control.
    void cellsOfTheGrid_data()
    {
        QTest::addColumn<bool>("legKinds"); // else accumulated times with places only
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("runner's fixed cells") << false << 4 << 1 << "Tom & <Jerry>"
                                              << "none";
        QTest::newRow("accumulated time/place") << false << 4 << 4 << " 28.52/3"
                                                << "#ff0000";
        QTest::newRow("a place left out is calculated") << false << 4 << 5 << " 38.37/4"
                                                        << "none";
        QTest::newRow("0 % is the best") << false << 4 << 3 << "  8.52/1"
                                         << "#008000";
        QTest::newRow("missing split, no colour") << false << 3 << 4 << "      /"
                                                  << "none";
        QTest::newRow("no finish split") << false << 1 << 6 << "      /"
                                         << "none";
        QTest::newRow("leg time") << true << 10 << 4 << " 20.00/3"
                                  << "#ff0000";
        QTest::newRow("leg loss in minutes") << true << 11 << 4 << "+ 11.08"
                                             << "#ff0000";
        QTest::newRow("leg loss 120 % and more") << true << 12 << 4 << "+125.6%"
                                                 << "#ff0000";
        QTest::newRow("between good and small mistake") << true << 12 << 5 << "+ 10.0%"
                                                        << "none";
        QTest::newRow("club on the second row") << true << 11 << 1 << "OK Lokomotiva Pardubice"
                                                << "none";
        QTest::newRow("missing split, no loss") << true << 9 << 4 << ""
                                                << "none";
    }
    void cellsOfTheGrid()
    {
        QFETCH(bool, legKinds);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        TAnalTable table;
        showH21(table);
        if (legKinds)
            check(table, {table.chbSplTim, table.chbSplMin, table.chbSplPro, table.chbPlaces});
        else
            check(table, {table.chbAccTim, table.chbPlaces});
        const QModelIndex cell = table.GridModel()->index(row, col);
        QCOMPARE(cell.data().toString(), text);
        if (col >= 3) QCOMPARE(colourName(cell.data(Qt::BackgroundRole)), colour);
    }

    // No value is cut short in the machine's font: every column but the names is as wide as
    // its widest text, for every kind, with places and as clock times.
    void valuesFitTheirColumns_data()
    {
        QTest::addColumn<bool>("hours");
        QTest::newRow("minutes") << false;
        QTest::newRow("H:MM:SS") << true;
    }
    void valuesFitTheirColumns()
    {
        QFETCH(bool, hours);
        TAnalTable table;
        showH21(table);
        check(table,
            {table.chbAccTim, table.chbAccMin, table.chbAccPro, table.chbSplTim, table.chbSplMin,
                table.chbSplPro, table.chbAver, table.chbPlaces});
        table.chbHodiny->setChecked(hours);
        table.FillAnalysisGrid();
        const TAnalysisGridModel &m = *table.GridModel();
        const QFontMetrics metrics(table.StringGrid2->font());
        QStringList cut;
        for (int col = 0; col < m.columnCount(); ++col) {
            if (col == 1) continue;
            for (int row = 0; row < m.rowCount(); ++row) {
                const QString text = m.index(row, col).data().toString();
                if (metrics.horizontalAdvance(text) > table.StringGrid2->columnWidth(col))
                    cut << QStringLiteral("%1,%2 %3").arg(row).arg(col).arg(text);
            }
        }
        QCOMPARE(cut, QStringList());
    }

    // Scrolled to the last control and runner, the window still shows the control numbers
    // along the top and the place, name and result of the runners beside their rows.
    void fixedCellsStayInSight()
    {
        TAnalTable table;
        showH21(table);
        check(table,
            {table.chbAccTim, table.chbAccMin, table.chbAccPro, table.chbSplTim, table.chbSplMin,
                table.chbSplPro, table.chbAver, table.chbPlaces});
        table.resize(420, 260);
        table.show();
        QApplication::processEvents();
        QTableView &grid = *table.StringGrid2;
        // A control column as wide as the window.
        grid.setColumnWidth(3, grid.viewport()->width());
        QApplication::processEvents();
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QApplication::processEvents();
        QVERIFY(grid.horizontalScrollBar()->value() > 0 && grid.verticalScrollBar()->value() > 0);
        const auto *top = grid.findChild<QTableView *>(QStringLiteral("FrozenTop"));
        const auto *left = grid.findChild<QTableView *>(QStringLiteral("FrozenLeft"));
        QVERIFY(top && left && top->isVisible() && left->isVisible());
        QCOMPARE(left->width(), grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2));
        const int x = grid.viewport()->width() - 5;
        const int y = grid.viewport()->height() - 5;
        QCOMPARE(top->indexAt({x, 5}).column(), grid.indexAt({x, y}).column());
        QCOMPARE(top->indexAt({x, 5}).data().toString(), QStringLiteral("Finish"));
        const QModelIndex name = left->indexAt({grid.columnWidth(0) + 5, y});
        QCOMPARE(name.row(), grid.indexAt({x, y}).row());
        QCOMPARE(name.column(), 1);
    }

    // With two kinds the line under a runner's first row takes the fixed cells' button colour,
    // so his fixed cells look like one; under his last row, and with one kind, it stays a line.
    void fixedCellsOfARunnerLookJoined()
    {
        TAnalTable table;
        showH21(table);
        check(table, {table.chbAccTim, table.chbSplTim});
        table.show();
        QApplication::processEvents();
        const auto *left = table.StringGrid2->findChild<QTableView *>(QStringLiteral("FrozenLeft"));
        QVERIFY(left);
        const auto underRow = [left](int row, int col) {
            const QImage image = left->viewport()->grab().toImage();
            // The last pixel row of the row's section, where a grid draws its line.
            const int y = left->rowViewportPosition(row) + left->rowHeight(row) - 1;
            const int x = left->columnViewportPosition(col) + left->columnWidth(col) / 2;
            return image.pixelColor(x, y).name();
        };
        const QString button = QGuiApplication::palette().button().color().name();
        for (int col = 0; col < 3; ++col) {
            QCOMPARE(underRow(1, col), button);
            QVERIFY(underRow(2, col) != button);
        }
        check(table, {table.chbAccTim});
        QApplication::processEvents();
        QVERIFY(underRow(1, 1) != button);
    }

    void selectedRunnersOnly()
    {
        PickRunners picker;
        picker.wanted = QStringLiteral("Tom");
        SetRunnerPickerUi(&picker);
        TAnalTable table;
        showH21(table);
        table.btSelRun->click();
        SetRunnerPickerUi(nullptr);
        QCOMPARE(table.GridModel()->rowCount(), 3);
        QCOMPARE(table.GridModel()->index(1, 1).data().toString(), QStringLiteral("Tom & <Jerry>"));
    }

    // An export keeps the runners chosen for the table and says where the files went.
    void exportKeepsTheChosenRunners_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("CSV") << false;
        QTest::newRow("HTM") << true;
    }
    void exportKeepsTheChosenRunners()
    {
        QFETCH(bool, html);
        PickRunners picker;
        picker.wanted = QStringLiteral("Tom");
        SetRunnerPickerUi(&picker);
        TAnalTable table;
        showH21(table);
        table.btSelRun->click();
        SetRunnerPickerUi(nullptr);
        QCOMPARE(table.GridModel()->rowCount(), 3);
        QTemporaryDir out;
        ScriptedFileDialog files;
        files.folderAnswers << out.path();
        ScriptedDialogs dialogs;
        (html ? table.Button1 : table.btCSV)->click();
        QCOMPARE(table.GridModel()->rowCount(), 3);
        QCOMPARE(table.GridModel()->index(1, 1).data().toString(), QStringLiteral("Tom & <Jerry>"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("The files were written to folder %1").arg(out.path()));
    }

    // The CSV button writes every class into the folder chosen; the table keeps its class.
    void csvButtonWritesTheFolder()
    {
        QTemporaryDir out;
        ScriptedFileDialog files;
        files.folderAnswers << out.path();
        TAnalTable table;
        showH21(table);
        table.btCSV->click();
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("H21.csv"))));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("T2.csv"))));
        QCOMPARE(AnalysisNames[4], QStringLiteral("Tom & <Jerry>"));
    }

    // The HTM button writes the pages into the folder chosen, with what the marker files of
    // the settings folder ask for, found in any letter case: flags here (the picture of the
    // clubs' country is installed), no viewer.
    void htmButtonFollowsTheMarkers()
    {
        WriteFileBytes(SettingsFolder + QStringLiteral("/SETFLAGS.sts"), QByteArray());
        QTemporaryDir program;
        WriteFileBytes(
            program.filePath(QStringLiteral("Flags/%1.bmp").arg(TrknConfig.DefaultCountry)),
            MakeTemplateBmp(24, 16, 40, 0));
        const QString installed = ProgramFolder;
        ProgramFolder = program.path();
        const auto restore = qScopeGuard([&] { ProgramFolder = installed; });
        QTemporaryDir out;
        ScriptedFileDialog files;
        files.folderAnswers << out.path();
        TAnalTable table;
        showH21(table);
        table.Button1->click();
        QCOMPARE(files.folderRequests.size(), 1);
        const QByteArray page = ReadFileBytes(out.filePath(QStringLiteral("H21.htm")));
        QVERIFY(page.contains("<IMG src=\""));
        QVERIFY(!page.contains("<APPLET"));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("index.htm"))));
        QCOMPARE(table.cbClass->currentText(), QStringLiteral("H21"));
        QCOMPARE(AnalysisNames[4], QStringLiteral("Tom & <Jerry>"));
    }

    // A class refused for its free-order course leaves the table and the box on the class
    // shown, which an export then shows again.
    void aRefusedClassKeepsTheTableAfterAnExport()
    {
        TCourseRecord course = CourseFixture::singleCourse(QStringLiteral("FREE"), {31, 32});
        RecalcCourse(course, true, false);
        course.FreeSequence = 1;
        EventStore::addClass(QStringLiteral("Free Order"), {CourseFixture::store(course)});
        TAnalTable table;
        showH21(table);
        const QString tom = table.GridModel()->index(1, 1).data().toString();
        const int rows = table.GridModel()->rowCount();
        ScriptedDialogs dialogs;
        table.cbClass->setCurrentText(QStringLiteral("Free Order"));
        table.cbClassChange();
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(table.cbClass->currentText(), QStringLiteral("H21"));
        QTemporaryDir out;
        ScriptedFileDialog files;
        files.folderAnswers << out.path();
        table.btCSV->click();
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("H21.csv"))));
        QCOMPARE(table.GridModel()->rowCount(), rows);
        QCOMPARE(table.GridModel()->index(1, 1).data().toString(), tom);
    }

    void printGivesOnePage()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("table.pdf"));
        TAnalTable::SetPrinterChoice([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        TAnalTable table;
        table.btPrint->click();
        TAnalTable::SetPrinterChoice(nullptr);
        const QString bytes = QString::fromLatin1(ReadFileBytes(pdf));
        QCOMPARE(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
    }
};

QTEST_MAIN(TestAnalTabl)
#include "tst_analtabl.moc"
