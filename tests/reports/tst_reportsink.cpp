/*
 * Sends short reports through the report sink and checks where the lines arrive: in the report
 * window, in a text file or nowhere. The usual path is OpenReportSink, WriteReportLine for each
 * text and CloseReportSink, which the helper writeReport bundles. The sink, the chosen file name
 * and the window pointer are global state, so each test starts and ends with ResetReportSink.
 * Files go to an export folder inside a temporary directory, which is removed before each test so
 * that its absence can be checked.
 */
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "reports/ReportSink.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A report window that records what it was given.
class RecordingReportWindow : public TReportWindowUi
{
public:
    // One entry per call, so a test can also see that a report was shown exactly once or not at
    // all.
    struct Shown
    {
        TReportLines lines;
        QString caption;
        QString title;
        bool print;
        // The width is not passed to ShowReport; it is taken from the global ReportLineWidth at
        // the moment of the call.
        int width;
    };
    QList<Shown> shown;

    void ShowReport(const TReportLines &lines, const QString &caption, const QString &title,
        bool print) override
    {
        shown.append({lines, caption, title, print, ReportLineWidth});
    }
};

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the lines through the sink in `mode` and closes it at `width`.
bool writeReport(TReportMode mode, const QStringList &texts, int width, int32_t *countOut = nullptr)
{
    // Starts at -1 so that a right count at the end also proves that opening the sink set it to
    // zero.
    int32_t count = -1;
    TReportLines lines;
    if (!OpenReportSink(mode, count, lines)) return false;
    // Passes rmScreen whatever the mode. Where a line goes depends on how the sink was opened: in
    // text-file mode the lines still reach the file.
    for (const QString &text : texts)
        WriteReportLine(lines, text, count, rmScreen);
    if (countOut) *countOut = count;
    return CloseReportSink(mode, lines, QStringLiteral("Caption"), QStringLiteral("Title"), width);
}

} // namespace

class TestReportSink : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by the tests and never emptied by init, so a test that counts reports clears the list
    // first.
    RecordingReportWindow window;

    QString exportFolder() const { return dir.filePath(QStringLiteral("export")); }

private Q_SLOTS:
    // Qt Test runs this before each data row. The folder is deleted and not made again, so a test
    // can tell whether a report created it.
    void init()
    {
        ResetReportSink();
        TrknConfig.Exports = exportFolder();
        QDir(exportFolder()).removeRecursively();
    }
    // Resets the sink even after a failed check, so a file or window left set does not reach the
    // next test.
    void cleanup()
    {
        ResetReportSink();
        ResetProgramOptions();
    }

    // ---- Dash lines are widened to the report's width at close, and only they.

    void dashLinesWidenToTheWidth_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        const QString ten(10, QLatin1Char('-'));
        const QString eleven(11, QLatin1Char('-'));
        const QString sixty(60, QLatin1Char('-'));
        // A line counts as a dash line when it is longer than 10 characters and has dashes at
        // positions 4, 5 and last, counted from 1. Ten dashes are one too short.
        QTest::newRow("10 dashes stay") << ten << 60 << ten;
        // Long enough with 11 characters, but the last one is a blank.
        QTest::newRow("10 dashes and a space stay")
            << ten + QLatin1Char(' ') << 60 << ten + QLatin1Char(' ');
        QTest::newRow("11 dashes become the width") << eleven << 60 << sixty;
        QTest::newRow("a longer line narrows") << QString(100, QLatin1Char('-')) << 60 << sixty;
        // The mark fills positions 1 to 3, so the dashes at 4 and 5 still decide. The whole line
        // is replaced, and the mark goes with it.
        QTest::newRow("a bold mark and dashes become plain dashes")
            << QStringLiteral("<B>") + QString(20, QLatin1Char('-')) << 60 << sixty;
        QTest::newRow("positions 4, 5 and last decide")
            << QStringLiteral("Cat--Name -") << 60 << sixty;
        QTest::newRow("a dash missing at position 4 stays")
            << QStringLiteral("Cat -Name --") << 60 << QStringLiteral("Cat -Name --");
        QTest::newRow("the width stops at 255") << eleven << 400 << QString(255, QLatin1Char('-'));
    }
    void dashLinesWidenToTheWidth()
    {
        QFETCH(QString, line);
        QFETCH(int, width);
        QFETCH(QString, shown);
        SetReportWindowUi(&window);
        window.shown.clear();
        // The second line is ordinary text and has to come through unchanged beside the dash line.
        QVERIFY(writeReport(rmScreen, {line, QStringLiteral("<B>Results")}, width));
        QCOMPARE(window.shown.size(), 1);
        QCOMPARE(window.shown.first().lines, QStringList({shown, QStringLiteral("<B>Results")}));
    }

    // One mark at the start of a line styles it and takes no column.
    void marksStyleWholeLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << "<B>H21" << int(mkBold) << "H21";
        QTest::newRow("italic") << "<I>  12.30" << int(mkItalic) << "  12.30";
        // A mark with nothing after it is valid and leaves an empty text.
        QTest::newRow("underline") << "<U>" << int(mkUnderline) << "";
        // A mark counts only at the very start; further on it is part of the text.
        QTest::newRow("plain") << "H21 <B>" << int(mkPlain) << "H21 <B>";
        QTest::newRow("lower case is text") << "<b>H21" << int(mkPlain) << "<b>H21";
    }
    void marksStyleWholeLines()
    {
        QFETCH(QString, line);
        QFETCH(int, mark);
        QFETCH(QString, text);
        QString shown;
        QCOMPARE(int(ReportLineMark(line, &shown)), mark);
        QCOMPARE(shown, text);
        QVERIFY(IsPageBreak(QStringLiteral("<FF>")));
        // A page break must match the whole line, so a single trailing blank makes it ordinary
        // text.
        QVERIFY(!IsPageBreak(QStringLiteral("<FF> ")));
    }

    // ---- The screen and printer modes hand the lines to the report window.

    void screenAndPrinterGoToTheReportWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("print");
        QTest::newRow("screen") << int(rmScreen) << false;
        QTest::newRow("printer") << int(rmPrinter) << true;
    }
    void screenAndPrinterGoToTheReportWindow()
    {
        QFETCH(int, mode);
        QFETCH(bool, print);
        SetReportWindowUi(&window);
        window.shown.clear();
        int32_t count = 0;
        QVERIFY(writeReport(TReportMode(mode),
            {QStringLiteral("a"), QString(), QStringLiteral("<FF>")}, 72, &count));
        // The empty text and the page break count as lines too.
        QCOMPARE(count, 3);
        QCOMPARE(window.shown.size(), 1);
        const auto &shown = window.shown.first();
        // An empty text is kept as one blank, so the line is not lost.
        QCOMPARE(shown.lines,
            QStringList({QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("<FF>")}));
        QCOMPARE(shown.caption, QStringLiteral("Caption"));
        QCOMPARE(shown.title, QStringLiteral("Title"));
        QCOMPARE(shown.print, print);
        QCOMPARE(shown.width, 72);
        // These modes must not even create the export folder, which init removed.
        QVERIFY(!QFileInfo::exists(exportFolder()));
    }

    // Without a report window the screen mode shows nothing and nothing breaks.
    void screenWithoutAReportWindowShowsNothing()
    {
        // Holds because the reset in init also drops the window that an earlier test set.
        QVERIFY(!ReportWindowAvailable());
        QVERIFY(writeReport(rmScreen, {QStringLiteral("a")}, 80));
        SetReportWindowUi(&window);
        QVERIFY(ReportWindowAvailable());
    }

    void buildOnlyShowsAndWritesNothing()
    {
        SetReportWindowUi(&window);
        window.shown.clear();
        int32_t count = 0;
        // The lines are still collected and counted; only the output at close is left out.
        QVERIFY(writeReport(rmBuildOnly, {QStringLiteral("a"), QStringLiteral("b")}, 80, &count));
        QCOMPARE(count, 2);
        QVERIFY(window.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(ReportFileName()));
    }

    void headingChangesNothing()
    {
        int32_t count = 0;
        TReportLines lines;
        QVERIFY(OpenReportSink(rmBuildOnly, count, lines));
        WriteReportLine(lines, QStringLiteral("x"), count, rmBuildOnly);
        WriteReportHeading(lines, count, QStringLiteral("Title"), 80, rmBuildOnly);
        // Still the one line from before: the heading adds no line and does not raise the count.
        QCOMPARE(count, 1);
        QCOMPARE(lines, QStringList({QStringLiteral("x")}));
        // Closes the sink by hand, since this test does not go through writeReport.
        CloseReportSink(rmBuildOnly, lines, QString(), QString(), 80);
    }

    // ---- The text-file mode

    void textFileHoldsTheLinesAsWritten()
    {
        int32_t count = -1;
        const QStringList texts {QStringLiteral("<B>Žebříček"), QString(),
            QString(12, QLatin1Char('-')), QStringLiteral("<FF>")};
        QVERIFY(writeReport(rmTextFile, texts, 40, &count));
        // Lines went to the file, not to the list.
        QCOMPARE(count, 0);
        QVERIFY(!ReportTextFileOpen());
        QCOMPARE(ReportFileName(), exportFolder() + QStringLiteral("/report.txt"));
        // The text is written in Windows-1250, where Ž is 8E and ř is F8. An empty text stays an
        // empty line, and the 12 dashes are not widened to 40. The literal is split because a hex
        // escape would otherwise take in the letters "eb" that follow.
        QCOMPARE(fileBytes(ReportFileName()),
            QByteArray("<B>\x8E"
                       "eb\xF8\xED\xE8"
                       "ek\r\n\r\n------------\r\n<FF>\r\n"));
    }

    void reportFileNameStaysInTheExportFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("bare name")
            << QStringLiteral("report2.txt") << QStringLiteral("%1/report2.txt");
        // Only the last part of a relative path is kept, so the leading steps upwards cannot lead
        // out of the folder.
        QTest::newRow("relative path")
            << QStringLiteral("../../report3.txt") << QStringLiteral("%1/report3.txt");
    }
    void reportFileNameStaysInTheExportFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        SetReportFileName(name);
        QCOMPARE(ReportFileName(), file.arg(exportFolder()));
        // The folder does not exist yet at this point, so writing the report has to create it.
        QVERIFY(writeReport(rmTextFile, {QStringLiteral("only this")}, 80));
        QCOMPARE(fileBytes(ReportFileName()), QByteArray("only this\r\n"));

        // An absolute name is used as it stands; a new report replaces the old content.
        const QString absolute = dir.filePath(QStringLiteral("elsewhere.txt"));
        SetReportFileName(absolute);
        QCOMPARE(ReportFileName(), absolute);
        QVERIFY(writeReport(rmTextFile, {QStringLiteral("first"), QStringLiteral("second")}, 80));
        QVERIFY(writeReport(rmTextFile, {QStringLiteral("third")}, 80));
        QCOMPARE(fileBytes(absolute), QByteArray("third\r\n"));
    }

    void uncreatableFileIsRefused()
    {
        ScriptedDialogs dialogs;
        // A file stands where the folder should be.
        QFile blocker(exportFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int32_t count = 0;
        TReportLines lines;
        QVERIFY(!OpenReportSink(rmTextFile, count, lines));
        // A failed open must leave no file marked as open, or the line written below would be sent
        // to it.
        QVERIFY(!ReportTextFileOpen());
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(ReportFileName()));
        // Lines written after a refused open stay in the list instead of vanishing.
        WriteReportLine(lines, QStringLiteral("kept"), count, rmTextFile);
        QCOMPARE(count, 1);
        // init removes the path only as a folder, so a plain file left here would block the tests
        // that follow.
        QFile::remove(exportFolder());
    }

    // ---- An existing text file shown as a report

    void textFileShownAsReport_data()
    {
        // Both rows hold the same four lines and differ only in their line endings, so they share
        // one expected result.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF and LF") << QByteArray("\x8E"
                                                    "ofie\r\n\r\n-----------\nlast\r\n");
        QTest::newRow("lines ending in CR alone") << QByteArray("\x8E"
                                                                "ofie\r\r-----------\rlast\r");
    }
    void textFileShownAsReport()
    {
        QFETCH(QByteArray, bytes);
        SetReportWindowUi(&window);
        window.shown.clear();
        const QString name = dir.filePath(QStringLiteral("list.txt"));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ReportTextFile(name, QStringLiteral("List"), 30, rmScreen);
        QCOMPARE(window.shown.size(), 1);
        const auto &shown = window.shown.first();
        // Byte 8E is read back as Ž, the empty line becomes one blank, and the 11 dashes are
        // widened to the 30 passed as the width.
        QCOMPARE(shown.lines,
            QStringList({QStringLiteral("Žofie"), QStringLiteral(" "),
                QString(30, QLatin1Char('-')), QStringLiteral("last")}));
        QCOMPARE(shown.caption, QStringLiteral("List"));
        QCOMPARE(shown.title, QStringLiteral("List"));
    }

    void missingTextFileIsReported()
    {
        ScriptedDialogs dialogs;
        SetReportWindowUi(&window);
        window.shown.clear();
        const QString name = dir.filePath(QStringLiteral("nothing.txt"));
        ReportTextFile(name, QStringLiteral("List"), 80, rmScreen);
        // The report stops before the window: the user gets one error box with the file name and
        // no empty report.
        QVERIFY(window.shown.isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("File %1 not found").arg(name));
        QCOMPARE(dialogs.boxes.first().type, mtError);
    }
};

// Runs without any application object.
QTEST_APPLESS_MAIN(TestReportSink)
#include "tst_reportsink.moc"
