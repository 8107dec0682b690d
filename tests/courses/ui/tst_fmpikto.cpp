// The description-sheet window under the offscreen platform on a real event store: course,
// class and all-controls sheets laid out on an A4 page at 600 dpi, rendered to PNG (written to
// $TRELKIN_SCREENSHOTS, else beside the test) and printed to PDF; a box too large for the page
// and a cancelled pick.

#include "common/SubLan.h"
#include "common/ui/PrinterPage.h"
#include "courses/SymbolFiles.h"
#include "courses/ui/Fm_pikto.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"
#include "platform/Folders.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedRecordPicker.h"
#include "support/ShippedSymbols.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

constexpr int Dpi = 600;

TPrinterPage a4At600()
{
    return {4960, 7016, Dpi, Dpi};
}

int dots(double mm)
{
    return qRound(mm / 25.4 * Dpi);
}

int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll())
                   .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

void describe(int number, const QString &c, const QString &d, const QString &g)
{
    QVERIFY(SeekControl(1, number));
    ControlBuf.Descriptions[1] = c;
    ControlBuf.Descriptions[2] = d;
    ControlBuf.Descriptions[7] = g;
    PropagateControl();
}

} // namespace

class TestFmPikto : public QObject
{
    Q_OBJECT

    std::unique_ptr<EventStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<ScriptedRecordPicker> picker;
    ShippedSymbols symbols;
    QTemporaryDir dir;
    int32_t plainId = 0;
    int32_t classId = 0;

    QString shotFolder() const
    {
        const QString folder = qEnvironmentVariable("TRELKIN_SCREENSHOTS");
        return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(symbols.open()); }
    void cleanupTestCase() { symbols.close(); }
    void init()
    {
        SetPrinterPageSource(a4At600);
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::Tables));
        dialogs = std::make_unique<ScriptedDialogs>();
        picker = std::make_unique<ScriptedRecordPicker>();
        ResetWorkCourse();
        ResetPickerSelection();
        CourseFixture::addMap();
        EventSettingsBuf.DescEventName = QStringLiteral("Spring Cup");
        EventSettingsBuf.EventName = QStringLiteral("Spring Cup");
        EventSettingsBuf.StageDates[1] = TDateRec {13, 12, 2026};
        describe(31, QStringLiteral("1.3"), QStringLiteral("5.2"), QStringLiteral("11.1"));
        describe(33, QStringLiteral("1.6"), QStringLiteral("2.1"), QStringLiteral("11.2"));
        describe(35, QStringLiteral("2.3"), QString(), QStringLiteral("11.3"));
        QVERIFY(SeekControl(1, 35));
        ControlBuf.RouteType = 1;
        ControlBuf.RouteLength = 150;
        PropagateControl();
        plainId = CourseFixture::store(CourseFixture::plain());
        QVERIFY(plainId > 0);
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("H21");
        ClassBuf.Course[1] = int16_t(plainId);
        ClassBuf.FirstStartNo[1] = 1;
        QVERIFY(AppendCurrentRecord(rkClass));
        classId = GetBufferId(rkClass);
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<Tfm_pikto *>(top)) delete top;
        }
        TViewControl::SetPrintDialog(nullptr);
        ResetChosenPrinter();
        SetPrinterPageSource(nullptr);
        picker.reset();
        dialogs.reset();
        store.reset();
    }

    void sheets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        // Blank, header, title, start, 31, 33, 35, route, closing.
        QTest::newRow("course") << int(dsCourse) << QStringLiteral("course") << 9;
        QTest::newRow("class") << int(dsClass) << QStringLiteral("class") << 9;
        // Ten points in three columns: ten rows each, the closing rows below them.
        QTest::newRow("all controls") << int(dsAllControls) << QStringLiteral("allcontrols") << 0;
    }
    // The sheets of a fixture stage on an A4 page at 600 dpi: three sheets across a 184 mm
    // text width, centred; each sheet 51.9 mm wide with its right line; the page rendered to
    // PNG and printed to PDF.
    void sheets()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, rows);
        picker->pick = kind == dsClass ? classId : plainId;
        Tfm_pikto *window = ShowDescriptionSheets(kind, {}, true);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Descriptions"));
        TViewPiktoRep *view = window->Repo();
        QCOMPARE(view->Kind, kind);
        QCOMPARE(view->Title, QStringLiteral("Spring Cup"));
        if (rows > 0) QCOMPARE(view->Rows.RowCount(), rows);
        QVERIFY(view->Rows.RowCount() > 0);
        QCOMPARE(view->Rows.SheetsAcross, 3);
        QCOMPARE(view->GetNumPages(), 1);
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(!window->grab().isNull());

        const QImage page = view->RenderPage(1);
        QVERIFY(page.save(
            QDir(shotFolder()).filePath(QStringLiteral("descriptions-%1.png").arg(name)), "PNG"));
        // The event header (row 2) has its side lines at the sheet's edges: the left one from
        // the margin and the centring offset, the right one 51.3..51.9 mm further.
        const double left = view->MarginL + view->Sheet.LeftOffset;
        QCOMPARE(view->Sheet.LeftOffset, (view->TextW - 3 * 8.65 * 6 * 1.1) / 2);
        const int y = dots(view->HeaderH + 0.2 + 6 + 3);
        QVERIFY(dark(page, dots(left + 0.3), y));
        QVERIFY(!dark(page, dots(left - 0.3), y));
        QVERIFY(dark(page, dots(left + 51.6), y));
        QVERIFY(!dark(page, dots(left + 52.2), y));
        QVERIFY(!dark(page, dots(left + 51.0), y));

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        pdf.setOutputFileName(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        RememberChosenPrinter(pdf);
        // The printer chosen in the dialog prints at 600 dpi.
        int resolution = 0;
        TViewControl::SetPrintDialog([&resolution](QPrinter &printer, int &, int &) {
            printer.setResolution(Dpi);
            resolution = printer.resolution();
            return true;
        });
        window->btPrint->click();
        QVERIFY(!window->Busy);
        QCOMPARE(resolution, Dpi);
        QCOMPARE(pdfPages(file), 1);
    }

    // Sixteen course sheets of the print list fill a page of three columns of five sheets
    // (42 rows a page, each sheet starting on the closing row of the one above) and start a
    // second; the rows painted are those of the area asked, and
    // the pages export as one bitmap each.
    void twoPagesOfThePrintList()
    {
        Tfm_pikto *window
            = ShowDescriptionSheets(dsPrintList, QStringList(16, QStringLiteral("PLAIN@")), true);
        TViewPiktoRep *view = window->Repo();
        const int R = view->Rows.RowsPerPage;
        QCOMPARE(R, 42);
        QCOMPARE(view->GetNumPages(), 2);
        QCOMPARE(view->Rows.Cell(R + 2, 1)->Number, int16_t(phEventHeader));
        QCOMPARE(view->FirstPaintedRow(2, view->TextH + 0.01, 2), R + 1);
        QCOMPARE(view->LastPaintedRow(2, 2 * view->TextH - 0.01, 2), 2 * R);
        QCOMPARE(view->FirstPaintedRow(1, 12.3, 1), 3);
        QCOMPARE(view->LastPaintedRow(1, 30, 1), 6);
        // An area reaching into the next page's header stops at this page's last row.
        QCOMPARE(view->LastPaintedRow(2, view->TextH + 0.01, 1), R);

        ScriptedFileDialog files;
        files.answers = {dir.filePath(QStringLiteral("sheets.bmp"))};
        window->btExportBmp->click();
        QVERIFY(!window->Busy);
        for (int page = 1; page <= 2; ++page) {
            // A page at 600 dpi is past the reader's allocation limit: its header tells the size.
            QImageReader bitmap(dir.filePath(QStringLiteral("sheets-%1.bmp").arg(page)));
            QCOMPARE(bitmap.format(), QByteArray("bmp"));
            QCOMPARE(bitmap.size(), QSize(4960, 7016));
        }
    }

    // A box taller than the page's text: the user is told, no sheet is laid out, and the
    // window still shows its one empty page.
    void boxTooLargeForThePage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("course") << int(dsCourse);
        QTest::newRow("all controls") << int(dsAllControls);
        QTest::newRow("print list") << int(dsPrintList);
    }
    void boxTooLargeForThePage()
    {
        QFETCH(int, kind);
        EventSettingsBuf.DescBoxHeight = 400;
        picker->pick = plainId;
        Tfm_pikto *window = ShowDescriptionSheets(kind, {QStringLiteral("PLAIN@")}, true);
        TViewPiktoRep *view = window->Repo();
        QCOMPARE(view->Rows.RowsPerPage, 0);
        QCOMPARE(view->Rows.RowCount(), 0);
        QCOMPARE(view->GetNumPages(), 1);
        QCOMPARE(dialogs->boxes.size(), 1);
        QVERIFY(picker->captions.isEmpty());
        QVERIFY(!window->grab().isNull());
        QVERIFY(!view->RenderPage(1).isNull());
    }

    // A cancelled pick leaves an empty sheet window; a group sheet comes from the number typed.
    void pickCancelledOrGroup()
    {
        picker->pick = 0;
        Tfm_pikto *window = ShowDescriptionSheets(dsClass, {}, true);
        QCOMPARE(picker->captions, QStringList {QStringLiteral("IOF descriptions for class")});
        QCOMPARE(window->Repo()->Rows.RowCount(), 0);
        QCOMPARE(window->Repo()->GetNumPages(), 1);

        QVERIFY(SeekControl(1, 33));
        ControlBuf.Group = 4;
        PropagateControl();
        dialogs->inputs = {QStringLiteral("4")};
        window = ShowDescriptionSheets(dsGroup, {}, true);
        QCOMPARE(dialogs->queries.size(), 1);
        QVERIFY(dialogs->queries.first().startsWith(QStringLiteral("IOF desc. for group")));
        // Blank, header, "Group 4", control 33, closing.
        QCOMPARE(window->Repo()->Rows.RowCount(), 5);
        QCOMPARE(window->Repo()->Rows.Cell(4, 1)->Number, int16_t(33));
    }
};

QTEST_MAIN(TestFmPikto)
#include "tst_fmpikto.moc"
