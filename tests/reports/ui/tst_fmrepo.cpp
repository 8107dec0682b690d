/*
 * Sends reports through the report sink and checks what the report window shows, prints, renders
 * and saves. In screen mode closing the sink leaves a window, which the tests find among the
 * application's top-level widgets; in printer mode none may remain. Export tests script the file
 * dialog and read the saved files back. Since windows are found by type alone, those of one test
 * must be deleted before the next begins. The page size and the report clock are replaced by fixed
 * ones, so layout and head lines come out the same on every machine.
 */
#include "common/SubLan.h"
#include "common/SubWin.h"
#include "common/ui/PrinterPage.h"
#include "platform/CodePage.h"
#include "reports/IofResults.h"
#include "reports/ListBuilder.h"
#include "reports/ListSelect.h"
#include "reports/RankingExports.h"
#include "reports/ReportSink.h"
#include "reports/ReportView.h"
#include "reports/ui/Fm_repo.h"
#include "support/ListEvent.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Used only by xmllint at the end of the IOF export check.
const QString Dtd = QStringLiteral(TRELKIN_IOF_DIR "/2.0.3/IOFdata.dtd");

// 2480 by 3508 dots at 300 per inch is A4. The render tests convert millimetres with the same 300,
// so a change here must be made there too.
TPrinterPage a4()
{
    return {2480, 3508, 300, 300};
}

// The list covers the whole application, hidden windows included, and the cast drops widgets of
// other types. The pointers are valid only until the windows are deleted.
QList<Tfm_repo *> reportWindows()
{
    QList<Tfm_repo *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Tfm_repo *>(top)) found.append(window);
    }
    return found;
}

// A report through the sink, `pages` pages long by its page breaks, 60 wide.
void sendReport(TReportMode mode, int pages)
{
    // The same count and lines must pass through opening, every write and closing. A failed check
    // returns from this helper only, so the caller goes on and meets the missing window itself.
    int32_t count = 0;
    TReportLines lines;
    QVERIFY(OpenReportSink(mode, count, lines));
    // Classes are numbered from H21, so page 2 begins with H22. The break is written between pages
    // and not after the last: three pages have two breaks and no blank fourth page.
    for (int page = 1; page <= pages; ++page) {
        WriteReportLine(lines, QStringLiteral("<B>Class H%1").arg(20 + page), count, rmScreen);
        // Only 20 dashes, far short of the width 60 given at closing, so that the widening can be
        // seen.
        WriteReportLine(lines, QString(20, QLatin1Char('-')), count, rmScreen);
        WriteReportLine(lines, QStringLiteral("  1. Novák & Syn      SK Praha     45.12"), count,
            rmScreen);
        WriteReportLine(lines, QStringLiteral("<U>Total"), count, rmScreen);
        if (page < pages) WriteReportLine(lines, QStringLiteral("<FF>"), count, rmScreen);
    }
    // The third argument becomes the window's caption. The bar in the fourth splits it into title
    // and subtitle.
    QVERIFY(CloseReportSink(mode, lines, QStringLiteral("Results"),
        QStringLiteral("Championship|Middle distance"), 60));
}

// Counts the page objects in the raw bytes of the PDF; the lookahead keeps the page tree's /Pages
// from being counted as well. Latin-1 maps each byte to one character, so binary parts do no harm
// to the search. A file that cannot be opened gives -1, which no expected count equals.
int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll())
            .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

} // namespace

class TestFmRepo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void init()
    {
        ResetReportSink();
        SetPrinterPageSource(a4);
        InstallReportWindow();
    }
    void cleanup()
    {
        // Windows left by a failed test are removed here too; otherwise the next test would find
        // more than its own.
        qDeleteAll(reportWindows());
        ResetReportSink();
        SetPrinterPageSource(nullptr);
        ResetChosenPrinter();
        SetReportClock(nullptr);
    }

    // The screen mode opens a window of the report's pages; its zoom buttons work.
    void screenModeShowsTheReport()
    {
        sendReport(rmScreen, 3);
        const QList<Tfm_repo *> windows = reportWindows();
        QCOMPARE(windows.size(), 1);
        Tfm_repo *window = windows.first();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Results"));
        TViewRepo *view = window->Repo();
        QCOMPARE(view->CharsPerLine, 60);
        QCOMPARE(view->GetNumPages(), 3);
        QCOMPARE(view->Title, QStringLiteral("Championship"));
        QCOMPARE(view->Subtitle, QStringLiteral("Middle distance"));
        // The separator was widened to the width, the page break laid out.
        QCOMPARE(view->Lines.at(1), QString(60, QLatin1Char('-')));
        // Page 1 takes the indexes 0 to LinesPerPage - 1, so this is the first line of page 2. The
        // break has become filling lines, and the bold mark is still in the text.
        QCOMPARE(view->Lines.at(view->LinesPerPage), QStringLiteral("<B>Class H22"));
        // Kept before zooming, because only the growth of the range is checked, not a number that
        // depends on the window's size.
        const int scrollRange = view->Vert.Max;
        window->btZoomIn->click();
        QCOMPARE(view->Zoom, 2.0);
        QVERIFY(view->Vert.Max > scrollRange);
        // Grabbing makes the window paint itself at this zoom.
        QVERIFY(!window->grab().isNull());
        window->btZoomOut->click();
        window->btZoomOut->click();
        // Two clicks out from 2.0 end at 0.5, a quarter of the size.
        QCOMPARE(view->Zoom, 0.5);
        QVERIFY(!window->grab().isNull());
    }

    // The printer mode prints every page without a dialog and leaves no window.
    void printerModePrintsAndCloses()
    {
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        RememberChosenPrinter(printer);
        TViewControl::SetPrintDialog([](QPrinter &, int &, int &) {
            QTest::qFail("no dialog in the printer mode", __FILE__, __LINE__);
            return false;
        });
        sendReport(rmPrinter, 3);
        // Taken back before the comparisons, since a failed one leaves the test at once and
        // cleanup() does not reset this hook.
        TViewControl::SetPrintDialog(nullptr);
        QCOMPARE(pdfPages(pdf), 3);
        QVERIFY(reportWindows().isEmpty());
    }

    // Page 1 as the printer gets it: the title and the lines leave ink in their places.
    void firstPageRendersToPng()
    {
        sendReport(rmScreen, 3);
        // The view belongs to the window, which stays open until cleanup().
        TViewRepo *view = reportWindows().first()->Repo();
        const QString png = dir.filePath(QStringLiteral("page1.png"));
        QVERIFY(view->RenderPage(1).save(png, "PNG"));
        const QImage page(png);
        QCOMPARE(page.size(), QSize(2480, 3508));
        // Counts dark samples in a rectangle given in millimetres from the page's corner: 60 mm /
        // 25.4 * 300 is pixel 709. Every second pixel in both directions is looked at, which is
        // enough to tell print from blank paper.
        const auto inkIn = [&page](double x0, double y0, double x1, double y1) {
            int ink = 0;
            for (int y = qRound(y0 / 25.4 * 300); y < qRound(y1 / 25.4 * 300); y += 2)
                for (int x = qRound(x0 / 25.4 * 300); x < qRound(x1 / 25.4 * 300); x += 2)
                    ink += qGray(page.pixel(x, y)) < 128;
            return ink;
        };
        QVERIFY(inkIn(60, 2, 150, 12) > 0); // the title
        QVERIFY(inkIn(12, 20, 100, 20 + 4 * view->LineHeightMM) > 0); // the first lines
        // The body starts at 20 mm and page 1 has four lines: class, separator, runner and total.
        // From the fifth line height on, the paper must be blank; the height skipped between the
        // two areas leaves room for descenders.
        QCOMPARE(inkIn(12, 20 + 5 * view->LineHeightMM, 200, 20 + 50 * view->LineHeightMM), 0);
    }

    // The title stands above the date and place line, its descenders and accents included, and
    // a line longer than the width the report named stays inside the page frame.
    void headerLinesAndLongLinesKeepApart()
    {
        double right = 0; // the right edge of the text area, mm from the page's left edge
        // Sends a one-page report and returns its first page as an image. A failure gives a null
        // image, because QVERIFY returns without a value and cannot stand in a lambda that returns
        // one.
        const auto render = [&right](const QString &title, const QStringList &body) {
            int32_t count = 0;
            TReportLines lines;
            if (!OpenReportSink(rmScreen, count, lines)) return QImage();
            for (const QString &line : body)
                WriteReportLine(lines, line, count, rmScreen);
            if (!CloseReportSink(rmScreen, lines, QString(), title, 60)) return QImage();
            TViewRepo *view = reportWindows().last()->Repo();
            const QImage page = view->RenderPage(1);
            // Read before the windows are deleted, as the view goes with them. Each call
            // overwrites it, so it describes the page rendered last.
            right = view->MarginL + view->TextW;
            qDeleteAll(reportWindows());
            return page;
        };
        const auto mm = [](double v) { return qRound(v / 25.4 * 300); };
        // The rows between y0 and y1 mm (x0 to x1) holding ink.
        const auto inkRows = [&](const QImage &page, double x0, double x1, double y0, double y1) {
            // Each row is entered once, from top to bottom, so first() and last() are the edges of
            // the ink. Every pixel is tested here, since an edge may be one row high.
            QList<int> rows;
            for (int y = mm(y0); y < mm(y1); ++y)
                for (int x = mm(x0); x < mm(x1); ++x)
                    if (qGray(page.pixel(x, y)) < 128) {
                        rows << y;
                        break;
                    }
            return rows;
        };
        const QString title = QStringLiteral("Jarní pohár Šumavy – gjpqy Jarní pohár Šumavy");
        // Title and subtitle are rendered on separate pages; on a common page nobody could tell
        // whose ink a row holds. The text before the bar is empty in the second one, so only the
        // subtitle is drawn.
        const QImage titleOnly = render(title, {QStringLiteral("x")});
        const QImage subtitleOnly
            = render(QStringLiteral("|ŠČŘŽ 18.4.2026 Český Krumlov"), {QStringLiteral("x")});
        QVERIFY(!titleOnly.isNull() && !subtitleOnly.isNull());
        const QList<int> titleRows = inkRows(titleOnly, 30, 180, 0, 14);
        const QList<int> subtitleRows = inkRows(subtitleOnly, 30, 120, 0, 14);
        QVERIFY(!titleRows.isEmpty() && !subtitleRows.isEmpty());
        // The lowest title row, made by letters such as g and y, must lie above the highest
        // subtitle row, made by the carons on the capitals.
        QVERIFY2(titleRows.last() < subtitleRows.first(),
            qPrintable(QStringLiteral("title to row %1, subtitle from row %2")
                           .arg(titleRows.last())
                           .arg(subtitleRows.first())));

        // 70 characters in a report 60 wide: nothing right of the text area.
        const QImage wide = render(QStringLiteral("Results"),
            {QString(66, QLatin1Char('M')) + QStringLiteral("R:0p")});
        // The ink just left of the edge shows that the line really fills the width; without it,
        // the empty strip to the right would prove nothing.
        QVERIFY(!inkRows(wide, right - 10, right - 1, 20, 30).isEmpty());
        QVERIFY(inkRows(wide, right, right + 8, 20, 30).isEmpty());
    }

    // The two export buttons ask for a file and write the report as the view holds it.
    void exportButtonsWriteTheFiles()
    {
        sendReport(rmScreen, 2);
        Tfm_repo *window = reportWindows().first();
        SetReportClock([] { return QDateTime(QDate(2026, 6, 13), QTime(9, 5, 7)); });
        ScriptedFileDialog files;
        const QString txt = dir.filePath(QStringLiteral("r.txt"));
        const QString htm = dir.filePath(QStringLiteral("r.htm"));
        // The answers are handed out in order: the first button gets the text file, the second the
        // page.
        files.answers << txt << htm;
        QVERIFY(!window->btExportHtm->isHidden());
        window->btExport->click();
        window->btExportHtm->click();
        QCOMPARE(files.requests.size(), 2);
        QVERIFY(files.requests[1].NameFilters.join(' ').contains(QStringLiteral("*.HTM")));
        QVERIFY(!window->Busy);
        QFile text(txt);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QStringList lines = FromAnsi(text.readAll()).split(QStringLiteral("\r\n"));
        // The head line is 60 wide: 7 characters of caption, 17 of date and time, and 36 blanks
        // between them. Day, month and hour have no leading zero, minutes and seconds do.
        QCOMPARE(lines.at(0),
            QStringLiteral("Results") + QString(60 - 7 - 17, QLatin1Char(' '))
                + QStringLiteral("13.6.2026 9:05:07"));
        QCOMPARE(lines.at(1).trimmed(), QStringLiteral("Championship"));
        // Four head lines come first, so the report begins at index 4, without its bold mark.
        QCOMPARE(lines.at(4), QStringLiteral("Class H21"));
        // The filling lines of page 1 are saved too, so page 2 starts a full page of lines further
        // on.
        QCOMPARE(lines.at(4 + window->Repo()->LinesPerPage), QStringLiteral("Class H22"));
        QFile page(htm);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        // The accented letter is the single byte E1 of the Windows code page, not a UTF-8 pair,
        // and the ampersand is escaped. The next check shows that a mark opened in the report line
        // is closed in the page.
        QVERIFY(html.contains("Nov\xe1k &amp; Syn"));
        QVERIFY(html.contains("<U>Total</U>\r\n"));
    }

    // An export shown in the window saves the export's own bytes, as the text-file mode writes
    // them: no caption, title or program line before them. The IOF file stays valid.
    void exportWindowsSaveTheExportAlone_data()
    {
        // The type is the number handed to BuildResultList and also selects the direct export in
        // the switch below.
        EventStore::addModeColumn();
        QTest::addColumn<int>("type");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "IOF") << 2;
            EventStore::modeRow(name, mode, "WRE") << 3;
            EventStore::modeRow(name, mode, "Czech") << 4;
            EventStore::modeRow(name, mode, "Slovak") << 5;
        }
    }
    void exportWindowsSaveTheExportAlone()
    {
        QFETCH(StoreMode, mode);
        QFETCH(int, type);
        ListEvent event;
        QVERIFY(event.build(mode));
        // A name ending the stage's lines with a blank column, and one outside the code page.
        QVERIFY(GetRecordById(rkPerson, 1));
        PersonBuf.Name = QStringLiteral("Øyvind Åsen");
        WriteRecord(rkPerson);
        const QStringList classes {QStringLiteral("H21"), QStringLiteral("D21")};
        // The row's tag goes into both file names, so the rows do not share files in the common
        // folder.
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString saved = dir.filePath(QStringLiteral("saved-%1.txt").arg(row));
        const QString direct = dir.filePath(QStringLiteral("direct-%1.txt").arg(row));
        {
            ScriptedDialogs questions;
            // The direct export below is given the same answers, since different choices could
            // make the two files differ.
            questions.answers = {mrNo, mrNo};
            BuildResultList(0, type, classes, false);
        }
        QCOMPARE(reportWindows().size(), 1);
        // The export is no list to make a page of.
        QVERIFY(reportWindows().first()->btExportHtm->isHidden());
        ScriptedFileDialog files;
        files.answers << saved;
        // The refusal must come before a file is asked for, so the scripted answer is still there
        // for the button below.
        QVERIFY(!ExportReport(reportWindows().first()->Repo(), ekHtml, QString()));
        QVERIFY(files.requests.isEmpty());
        reportWindows().first()->btExport->click();
        QCOMPARE(files.requests.size(), 1);
        {
            ScriptedDialogs questions;
            questions.answers = {mrNo, mrNo};
            SetReportFileName(direct);
            switch (type) {
            case 2:
                ExportResultsIofXml(rmTextFile, classes);
                break;
            case 3:
                ExportResultsWre(rmTextFile, classes);
                break;
            case 4:
                ExportResultsCzech(rmTextFile, 0, &classes);
                break;
            default:
                ExportResultsSlovak(rmTextFile, 0, &classes);
                break;
            }
        }
        const QByteArray bytes = ReadFileBytes(saved);
        // Two empty results would be equal as well, so the comparison needs this check first.
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(bytes, ReadFileBytes(direct));
        // Only line ends are allowed below 0x20, so a page break or tab fails. The cast matters
        // where char is signed: accented letters would be negative and fail too.
        for (const char c : bytes)
            QVERIFY(uint8_t(c) >= 0x20 || c == '\r' || c == '\n');
        if (type == 2) {
            QProcess lint;
            lint.start(QStringLiteral("xmllint"),
                {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), Dtd, saved});
            // Gives false also when xmllint cannot be started, so the IOF row needs the tool
            // installed.
            QVERIFY(lint.waitForFinished(60000));
            QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        }
        // Letters outside the code page come out as their plain forms, with the family name first.
        if (type == 3) QVERIFY(bytes.contains("Asen                     Oyvind"));
        // This event is local to the test and cleanup() knows nothing of it.
        event.store.close();
    }

    // A list of the classes saved from its window keeps its head lines before the list.
    void classListSavedKeepsItsHead()
    {
        ListEvent event;
        QVERIFY(event.build(StoreMode::OwnFiles));
        LanguageIndex = 2;
        BuildResultList(0, 0, {QStringLiteral("H21")}, false);
        QCOMPARE(reportWindows().size(), 1);
        SetReportClock([] { return QDateTime(QDate(2026, 6, 13), QTime(9, 5, 7)); });
        ScriptedFileDialog files;
        const QString txt = dir.filePath(QStringLiteral("classes.txt"));
        files.answers << txt;
        reportWindows().first()->btExport->click();
        const QStringList lines = FromAnsi(ReadFileBytes(txt)).split(QStringLiteral("\r\n"));
        // Makes sure that the indexes used below exist.
        QVERIFY(lines.size() > 6);
        QVERIFY(lines.at(0).endsWith(QStringLiteral("13.6.2026 9:05:07")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("===")));
        // The fourth head line holds one blank and is not empty, which a comparison after trimming
        // would miss.
        QCOMPARE(lines.at(3), QStringLiteral(" "));
        event.store.close();
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestFmRepo)
#include "tst_fmrepo.moc"
