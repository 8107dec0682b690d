/*
 * Checks how report lines are split into pages, how pages are counted and how a report is exported
 * as text or HTML. Pagination works in place on a list of lines, and the exports take the list
 * that sampleReport has already paginated. Exported files are compared byte for byte with stored
 * ones, and the HTML is also parsed as XML.
 */
#include "platform/CodePage.h"
#include "reports/ReportView.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QTest>

namespace {

// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString fixture(const QString &name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/reports/") + name;
}

// A report with every mark, two page breaks (one of them last), a name with "&" and "<>",
// and Czech letters, laid out at 4 lines a page.
QStringList sampleReport()
{
    QStringList lines {QStringLiteral("<B>H21"), QString(40, QLatin1Char('-')),
        QStringLiteral("  1. Novák & Syn       SK <Praha>  45.12"), QStringLiteral("<U>Total"),
        QStringLiteral("<FF>"), QStringLiteral("<I>  2. Dvořák Jiří     TJ Brno     47.03"),
        QStringLiteral("<B>"), QStringLiteral("Plain line"), QStringLiteral("<FF>")};
    PaginateReportLines(lines, 4);
    return lines;
}

} // namespace

class TestReportView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A page break moves down to the last line of its page as four spaces.
    void pageBreaksEndTheirPage_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("breakAt"); // 1-based line of "<FF>"
        QTest::addColumn<int>("total"); // lines in the report
        QTest::addColumn<int>("breakLandsAt");
        QTest::addColumn<int>("pages");
        // The 50 added lines make 62 in all, hence two pages.
        QTest::newRow("line 10 of 60 goes to 60") << 60 << 10 << 12 << 60 << 2;
        QTest::newRow("already last of its page") << 60 << 60 << 62 << 60 << 2;
        // The report grows from 10 to exactly 60 lines, so the break fills the page without
        // opening another.
        QTest::newRow("last line of the report: no extra page") << 60 << 10 << 10 << 60 << 1;
        QTest::newRow("first line") << 5 << 1 << 3 << 5 << 2;
        QTest::newRow("on page 2") << 5 << 7 << 8 << 10 << 3;
        QTest::newRow("one line a page") << 1 << 2 << 3 << 2 << 3;
    }
    void pageBreaksEndTheirPage()
    {
        QFETCH(int, perPage);
        QFETCH(int, breakAt);
        QFETCH(int, total);
        QFETCH(int, breakLandsAt);
        QFETCH(int, pages);
        QStringList lines;
        for (int i = 1; i <= total; ++i)
            lines << (i == breakAt ? QStringLiteral("<FF>") : QStringLiteral("line %1").arg(i));
        PaginateReportLines(lines, perPage);
        QCOMPARE(lines.at(breakLandsAt - 1), QStringLiteral("    "));
        QCOMPARE(lines.count(QStringLiteral("<FF>")), 0);
        // The padding goes in before the break, so these lines are empty and the text above keeps
        // its place.
        for (int i = breakAt; i < breakLandsAt; ++i)
            QCOMPARE(lines.at(i - 1), QString());
        // Text after the break starts the next page; a break at the very end has none to check.
        if (breakAt < total)
            QCOMPARE(lines.at(breakLandsAt), QStringLiteral("line %1").arg(breakAt + 1));
        QCOMPARE(lines.size(), total + breakLandsAt - breakAt);
        QCOMPARE(ReportPageCount(int(lines.size()), perPage), pages);
    }

    void pageCount_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty report: one empty page") << 0 << 1;
        QTest::newRow("one line") << 1 << 1;
        QTest::newRow("exactly a page") << 60 << 1;
        QTest::newRow("one more") << 61 << 2;
    }
    void pageCount()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        QCOMPARE(ReportPageCount(lines, 60), pages);
    }

    // The exports, byte for byte: 8-bit code page, CR LF, marks stripped in TXT and turned
    // into closed tags in HTML, text escaped in HTML only.
    void exportsMatchGoldens_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("golden");
        QTest::newRow("text") << int(ekText) << "export.txt";
        QTest::newRow("html") << int(ekHtml) << "export.htm";
    }
    void exportsMatchGoldens()
    {
        QFETCH(int, kind);
        QFETCH(QString, golden);
        QTemporaryDir dir;
        const QString out = dir.filePath(golden);
        // The time is passed in, not taken from the clock, so the bytes are the same on each run.
        // Its single-digit parts also exercise the formatting.
        const QDateTime when(QDate(2026, 6, 13), QTime(9, 5, 7));
        QVERIFY(WriteReportExport(out,
            ReportExportLines(sampleReport(), 40, QStringLiteral("Výsledky D&R"),
                QStringLiteral("Žebříček <A> & B"), TReportExportKind(kind), when)));
        QCOMPARE(fileBytes(out), fileBytes(fixture(golden)));
    }

    void htmlExportIsWellFormed()
    {
        const QStringList page = ReportExportLines(sampleReport(), 40, QStringLiteral("A&B <C>"),
            QStringLiteral("T&T"), ekHtml, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        // Going through the 8-bit code page and back parses the text as a reader of the written
        // file would see it.
        QXmlStreamReader xml(FromAnsi(ToAnsi(page.join(QStringLiteral("\r\n")))));
        QStringList elements;
        // The reader is also at its end after an error, so the loop stops on broken markup and
        // hasError is checked afterwards.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                elements << xml.name().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(elements.first(), QStringLiteral("html"));
        QVERIFY(elements.contains(QStringLiteral("font")));
        // The sample has one "<U>" line, so exactly one such element is expected. XML names are
        // case-sensitive.
        QCOMPARE(elements.count(QStringLiteral("U")), 1);
    }

    void unwritableExportFails()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, and the writer is expected to return false, not to
        // create them.
        QVERIFY(!WriteReportExport(dir.filePath(QStringLiteral("no/such/folder/x.txt")), {"x"}));
    }
};

QTEST_APPLESS_MAIN(TestReportView)
#include "tst_reportview.moc"
