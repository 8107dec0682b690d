/*
 * Checks the page viewer with a small document whose pages each carry one black block: page
 * geometry, zoom, scrolling, printing to PDF and export to bitmaps. A fixed page source stands in
 * for the printer, so sizes can be worked out by hand, and it has to be set before a window is
 * built. Scripted dialogs supply the answers a user would give. The document records the areas it
 * is asked to draw, which shows what printing requested, while the files on disk show what came
 * out. Page source, print dialog and chosen printer are shared state, reset after each test.
 */
#include "common/ProgramIni.h"
#include "common/SubWin.h"
#include "common/ui/PrinterPage.h"
#include "common/ui/View_con.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// A document of `Pages` pages, each with a black block at the top of its text; it remembers
// the body areas it was asked to draw.
class TBlockView : public TViewControl
{
public:
    using TViewControl::TViewControl;
    int Pages = 1;
    struct Call
    {
        int first, last;
        double y0, y1;
    };
    QList<Call> Calls;

    void Init() override { DriveScrollBars = true; }
    int GetNumPages() override { return Pages; }
    // Inner coordinates stack the text areas without headers or footers, so page n starts at (n -
    // 1) * TextH. Its block runs from 10 to 60 mm across and from 5 to 25 mm down. The loop also
    // stops at Pages, in case a larger last page is asked for.
    void PaintRectMM(int firstPage, int lastPage, double, double y0, double, double y1, int,
        int) override
    {
        Calls.append({firstPage, lastPage, y0, y1});
        for (int page = firstPage; page <= lastPage && page <= Pages; ++page) {
            Canvas()->setBrush(Qt::black);
            FillRectMM(10, (page - 1) * TextH + 5, 60, (page - 1) * TextH + 25);
        }
    }
};

class TBlockWindow : public Tfm_view
{
public:
    explicit TBlockWindow(int pages)
        : Tfm_view(nullptr)
    {
        resize(800, 600);
        Block = new TBlockView(this);
        // Set before CreateView(), so that the page count is already right for whatever the view
        // works out from then on.
        Block->Pages = pages;
        Block->CreateView(true);
        SetView(Block);
    }
    TBlockView *Block;
};

// An A4 page at 300 dpi.
TPrinterPage a4()
{
    // Width and height in pixels, then the two resolutions: 2480 / 300 * 25.4 gives 209.97 mm and
    // 3508 / 300 * 25.4 gives 297.01 mm.
    return {2480, 3508, 300, 300};
}

// Counts page objects in the raw file, which works as long as they stand there uncompressed. The
// lookahead keeps "/Type /Pages", the page tree, out of the count. Latin-1 turns each byte into
// one character, so binary parts do no harm. A file that can't be opened gives -1, distinct from
// one without pages.
int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll())
            .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

// Makes a PDF file the chosen printer for the next print. This alone must not create the file, as
// the cancelled print checks that it is absent.
void printToPdf(const QString &file)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    RememberChosenPrinter(pdf);
}

} // namespace

class TestViewCon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { SetPrinterPageSource(a4); }
    void cleanup()
    {
        SetPrinterPageSource(nullptr);
        TViewControl::SetPrintDialog(nullptr);
        ResetChosenPrinter();
    }

    // A viewer stays on top of the main window, unless the windows are children of the main
    // window (the Window menu): there it would cover every other child.
    void aViewerStaysOnTopOnlyAsASeparateWindow_data()
    {
        QTest::addColumn<bool>("childWindows");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("separate windows") << false << true;
        QTest::newRow("child windows") << true << false;
    }
    void aViewerStaysOnTopOnlyAsASeparateWindow()
    {
        QFETCH(bool, childWindows);
        QFETCH(bool, onTop);
        const bool before = StartupOptions.MDIForms;
        StartupOptions.MDIForms = childWindows;
        TBlockWindow window(1);
        // The option matters while the window is being built. Restoring it before the comparison
        // keeps a failure from leaving it changed for later tests.
        StartupOptions.MDIForms = before;
        QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    }

    // The text column is the page less the margins (10 each) and 6 mm; its height the page
    // less header, footer and 16 mm.
    void pageFromThePrinter()
    {
        // The 43 mm are 20 for the header, 7 for the footer and the 16 more. On this page TextH is
        // 297.01 - 43 = 254.01 mm, so one page follows the next after 281.01 mm.
        TBlockWindow window(2);
        const TViewControl &v = *window.Block;
        QVERIFY(qAbs(v.TextW - (v.PageWidthMM - 26)) < 1e-9);
        QVERIFY(qAbs(v.TextH - (v.PageHeightMM - 43)) < 1e-9);
        QVERIFY(qAbs(v.PageWidthMM - 2480 / 300.0 * 25.4) < 1e-9);
        QCOMPARE(v.PagePitch(), 20 + v.TextH + 7);
    }

    // Outer positions run down whole pages with header and footer, inner ones down the text alone.
    // A point in a header maps to the top of that page's text, one in a footer to its end. For
    // example, 30 mm into the second page is 10 mm below its 20 mm header, so TextH + 10.
    void outerToInner_data()
    {
        QTest::addColumn<double>("pagesDown"); // whole pages above
        QTest::addColumn<double>("intoPage"); // mm into that page
        QTest::addColumn<double>("textDown"); // inner y, in text heights
        QTest::addColumn<double>("plus"); // and mm
        QTest::newRow("top of the header") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("header bottom is the text top") << 1.0 << 20.0 << 1.0 << 0.0;
        QTest::newRow("inside the text") << 1.0 << 30.0 << 1.0 << 10.0;
        QTest::newRow("in the footer: the end of the text") << 0.0 << -3.0 << 1.0 << 0.0;
        // Scroll positions land here: no error box, the next page's text.
        QTest::newRow("just past a page's end") << 1.0 << 0.005 << 1.0 << 0.0;
        QTest::newRow("just past the second page's end") << 2.0 << 0.0099 << 2.0 << 0.0;
    }
    void outerToInner()
    {
        QFETCH(double, pagesDown);
        QFETCH(double, intoPage);
        QFETCH(double, textDown);
        QFETCH(double, plus);
        ScriptedDialogs dialogs;
        TBlockWindow window(3);
        TViewControl &v = *window.Block;
        const double pitch = v.PagePitch();
        // A negative intoPage counts back from the end of the first page: -3 gives 278.01 mm,
        // inside the footer that begins at 274.01.
        const double outer = intoPage < 0 ? pitch + intoPage : pagesDown * pitch + intoPage;
        QVERIFY(qAbs(v.VnejsiToVnitrni(outer) - (textDown * v.TextH + plus)) < 1e-9);
        QVERIFY(dialogs.boxes.isEmpty());
    }

    // At zoom 1 the page fills the view's width; the zoom buttons double and halve the zoom
    // and keep the same place of the document in view.
    void zoomButtonsKeepThePlace()
    {
        TBlockWindow window(3);
        window.show();
        TViewControl &v = *window.Block;
        // The two pixels allow for rounding between millimetres and whole pixels.
        QVERIFY(qAbs((v.MarginL + v.TextW + v.MarginR) / v.MMPerPixX - v.width()) <= 2);
        QVERIFY(v.Horz.Max <= 2);
        QVERIFY(v.Vert.Max > 2 * v.height());
        window.VertBar->setValue(300);
        // The bar moves in steps of Divisor pixels, so its value has to be multiplied to get the
        // position.
        QCOMPARE(v.Vert.Pos, 300 * v.Vert.Divisor);
        const int before = v.Vert.Pos;
        window.btZoomIn->click();
        QCOMPARE(v.Zoom, 2.0);
        QCOMPARE(v.Vert.Pos, 2 * before);
        QVERIFY(v.Horz.Max > v.width() / 2);
        window.btZoomOut->click();
        window.btZoomOut->click();
        QCOMPARE(v.Zoom, 0.5);
        // Two clicks take the zoom from 2 through 1 to 0.5, and the position, counted in pixels,
        // shrinks with it to half of where it began.
        QCOMPARE(v.Vert.Pos, before / 2);
        // Grabbing renders the window, so the painting code runs at this zoom too.
        QVERIFY(!window.grab().isNull());
        // Far beyond any use the zoom stops instead of overflowing its pixel counts.
        for (int i = 0; i < 40; ++i)
            window.btZoomIn->click();
        QVERIFY(v.Zoom <= 16);
        QVERIFY(!window.grab().isNull());
    }

    // The bar's own maximum is Max / Divisor, which comes to 20,000, 25,000 and 30,000 for these
    // rows.
    void scrollBarsStayBelow30000_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("divisor");
        QTest::newRow("small") << 20000 << 1;
        QTest::newRow("75,000 pixels") << 75000 << 3;
        QTest::newRow("exact half rounds to even") << 75000 - 15000 << 2;
    }
    void scrollBarsStayBelow30000()
    {
        QFETCH(int, max);
        QFETCH(int, divisor);
        TBlockWindow window(1);
        TViewControl &v = *window.Block;
        // Written straight into the view, so no huge document is needed; UpdateScrollBars() then
        // works out the divisor from it. With 75,000 the bar value 10,000 must land on pixel
        // 30,000.
        v.Horz.Max = max;
        v.Horz.Pos = 0;
        v.UpdateScrollBars();
        QCOMPARE(v.Horz.Divisor, divisor);
        QCOMPARE(window.HorzBar->maximum(), max / divisor);
        window.HorzBar->setValue(10000);
        QCOMPARE(v.Horz.Pos, 10000 * divisor);
    }

    // Pages 2..3 of 5: each page's own body range, one page each in the PDF.
    void printsThePageRange()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
        printToPdf(pdf);
        TBlockWindow window(5);
        TBlockView &v = *window.Block;
        // The dialog is offered the whole document, 1 to 5, and narrows it through the references.
        // Any other offer returns false, which makes PrintViewer fail below.
        TViewControl::SetPrintDialog([](QPrinter &, int &from, int &to) {
            if (from != 1 || to != 5) return false;
            from = 2;
            to = 3;
            return true;
        });
        // Drops whatever was drawn while the window was being built, so only the print's own
        // requests are counted.
        v.Calls.clear();
        const double zoom = v.Zoom;
        QVERIFY(v.PrintViewer(1, true));
        QCOMPARE(v.Calls.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const int page = 2 + i;
            QCOMPARE(v.Calls[i].first, page);
            QCOMPARE(v.Calls[i].last, page);
            // The range is drawn in by 0.01 mm at both ends, so an exact page boundary is not
            // shared with the neighbour. Page 2 asks for TextH + 0.01 to 2 * TextH - 0.01.
            QVERIFY(qAbs(v.Calls[i].y0 - ((page - 1) * v.TextH + 0.01)) < 1e-9);
            QVERIFY(qAbs(v.Calls[i].y1 - (page * v.TextH - 0.01)) < 1e-9);
        }
        QCOMPARE(pdfPages(pdf), 2);
        // Printing works on the same view object as the screen, so zoom, target and painting must
        // be back as they were.
        QCOMPARE(v.Zoom, zoom);
        QCOMPARE(v.Target, 1);
        QVERIFY(v.PaintEnabled);
    }

    // Covers both targets, 1 for the printer and 2 for bitmap files. Cancelling must return false
    // before anything is drawn or a file is created.
    void cancelledDialogsWriteNothing()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
        printToPdf(pdf);
        TBlockWindow window(2);
        TViewControl::SetPrintDialog([](QPrinter &, int &, int &) { return false; });
        ScriptedFileDialog files; // no answers: cancelled
        window.Block->Calls.clear();
        QVERIFY(!window.Block->PrintViewer(1, true));
        QVERIFY(!window.Block->PrintViewer(2, false));
        QVERIFY(window.Block->Calls.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    // Each page its own bitmap: "<name>-<page>.bmp" for several, the chosen name for one.
    void bitmapExportWritesAFilePerPage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("three pages") << 3 << QStringList {"out-1.bmp", "out-2.bmp", "out-3.bmp"};
        QTest::newRow("one page") << 1 << QStringList {"out.bmp"};
    }
    void bitmapExportWritesAFilePerPage()
    {
        QFETCH(int, pages);
        QFETCH(QStringList, files);
        // Replaces the page set by init(), and has to come before the window, which takes its size
        // from it. The bitmaps must have exactly these 620 x 877 pixels.
        SetPrinterPageSource([] { return TPrinterPage {620, 877, 75, 75}; });
        QTemporaryDir dir;
        ScriptedFileDialog dialog;
        dialog.answers << dir.filePath(QStringLiteral("out.bmp"));
        TBlockWindow window(pages);
        QVERIFY(window.Block->PrintViewer(2, false));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
        for (const QString &name : files) {
            const QImage page(dir.filePath(name));
            QCOMPARE(page.size(), QSize(620, 877));
            // The page's block is ink: 10 mm from the margin, 5 mm into the text.
            const int x = qRound((10 + 10 + 20) / 25.4 * 75);
            const int y = qRound((20 + 10) / 25.4 * 75);
            QCOMPARE(page.pixelColor(x, y), QColor(Qt::black));
            QCOMPARE(page.pixelColor(2, 2), QColor(Qt::white));
            QFile raw(dir.filePath(name));
            QVERIFY(raw.open(QIODevice::ReadOnly));
            // The bitmap's file header takes 14 bytes, so byte 14 is the low byte of the size of
            // the header that follows.
            QCOMPARE(raw.read(18).at(14), char(40)); // the plain 40-byte header
        }
    }

    // A page file that exists is not overwritten without a Yes.
    void existingPageFilesAreAskedAbout()
    {
        SetPrinterPageSource([] { return TPrinterPage {620, 877, 75, 75}; });
        QTemporaryDir dir;
        const QString second = dir.filePath(QStringLiteral("out-2.bmp"));
        QFile old(second);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
        old.close();
        ScriptedDialogs boxes;
        // One answer for each export below: the first is refused, the second goes ahead.
        boxes.answers << mrNo << mrYes;
        ScriptedFileDialog dialog;
        dialog.answers << dir.filePath(QStringLiteral("out.bmp"))
                       << dir.filePath(QStringLiteral("out.bmp"));
        TBlockWindow window(2);
        QVERIFY(!window.Block->PrintViewer(2, false));
        // After the No, the first page is missing as well, so a refusal leaves no half-finished
        // set of pages. The old file still has its four bytes.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {"out-2.bmp"});
        QCOMPARE(QFileInfo(second).size(), 4);
        QVERIFY(window.Block->PrintViewer(2, false));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
            QStringList({"out-1.bmp", "out-2.bmp"}));
        QVERIFY(QFileInfo(second).size() > 4);
        // One question for each attempt: out-1.bmp did not exist either time, so only the second
        // page was asked about.
        QCOMPARE(boxes.boxes.size(), 2);
    }

    // Closing while a print or export runs asks first.
    void closingWhileBusyAsks()
    {
        ScriptedDialogs boxes;
        boxes.answers << mrNo << mrYes;
        // Created on the heap because closing deletes it; the QPointer turns null when that
        // happens.
        QPointer<TBlockWindow> window = new TBlockWindow(1);
        window->show();
        window->Busy = true;
        QVERIFY(!window->close());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].buttons, TMsgDlgButtons(mbYesNo));
        QVERIFY(window->isVisible());
        QVERIFY(window->close());
        QTest::qWait(0);
        // Deferred deletions may not be carried out by plain event processing outside a running
        // event loop, so they are flushed here before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }
};

QTEST_MAIN(TestViewCon)
#include "tst_viewcon.moc"
