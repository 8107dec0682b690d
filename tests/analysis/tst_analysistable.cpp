// The analysis table's colours and exports on the list event (support/AnalysisEvent.h) in both
// store modes: the leg colours by the options, the CSV files and the statistics pages against
// golden files (tests/fixtures/analysis; TRELKIN_UPDATE_GOLDEN=1 rewrites them), every page
// read by xmllint, and the exports' refusals: one web name for two classes, a file that cannot
// be written.

#include "analysis/AnalysisCore.h"
#include "analysis/AnalysisTable.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/CourseEdit.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/RunnerList.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "support/AnalysisEvent.h"
#include "support/CourseFixture.h"
#include "support/GoldenFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <algorithm>

#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/analysis/");

void compareGolden(const QString &file, const QString &golden)
{
    CompareGoldenFile(file, Golden, golden);
}

// xmllint exits 0 after a parse error too: only an empty stderr means the page parsed cleanly.
void lintHtml(const QString &file)
{
    QProcess lint;
    lint.start(
        QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), file});
    QVERIFY(lint.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(lint.readAllStandardError());
    QVERIFY2(errors.isEmpty(), qPrintable(file + QLatin1Char('\n') + errors));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// H21 loaded for the analysis: Tom's row, -1 when he is not in it.
int loadTomsRow()
{
    FillClassRunnerList(QStringLiteral("H21"), true);
    LoadAnalysisData(QStringLiteral("H21"));
    const auto tom
        = std::find(AnalysisNames.begin(), AnalysisNames.end(), QStringLiteral("Tom & <Jerry>"));
    return tom == AnalysisNames.end() ? -1 : int(tom - AnalysisNames.begin());
}

} // namespace

class TestAnalysisTable : public QObject
{
    Q_OBJECT
    AnalysisEvent event;
    QTemporaryDir program;
    QTemporaryDir out;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            QFAIL("xmllint is missing: scripts/setup installs it (libxml2-utils)");
    }
    void init()
    {
        ResetProgramOptions();
        QVERIFY(program.isValid() && out.isValid());
        QDir(program.path()).removeRecursively();
        QDir().mkpath(program.path());
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        ProgramFolder = program.path();
    }
    void cleanup()
    {
        event.store.close();
        ResetProgramOptions();
        ProgramFolder.clear();
    }

    void htmlColoursOfTheDefaults()
    {
        MakeAnalysisHtmlColors();
        QCOMPARE(AnalysisHtmlColors,
            (std::array<QString, 5> {QStringLiteral("008000"), QStringLiteral("A0FF00"),
                QStringLiteral("FFA0A0"), QStringLiteral("FF6060"), QStringLiteral("FF0000")}));
    }

    // The thresholds 5, 25, 50 and 100 % of the default options.
    void legPercentColour_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("colour"); // -1 none
        QTest::newRow("best") << 0.0 << 0x8000;
        QTest::newRow("good") << 4.9 << 0xFFA0;
        QTest::newRow("between good and small") << 10.0 << -1;
        QTest::newRow("at small mistake") << 25.0 << -1;
        QTest::newRow("small mistake") << 30.0 << 0xA0A0FF;
        QTest::newRow("mistake") << 60.0 << 0x6060FF;
        QTest::newRow("big mistake") << 120.0 << 0xFF;
    }
    void legPercentColour()
    {
        QFETCH(double, percent);
        QFETCH(int, colour);
        const std::optional<int32_t> got = AnalysisLegPercentColour(percent);
        QCOMPARE(got.value_or(-1), colour);
    }

    // Tom reaches the second control 1:59.60 behind the best, on the leg and in all: the loss
    // keeps its seconds under 60 and reads as the times beside it do, cut to whole seconds.
    void minuteLossWithHundredths_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("leg, CSV") << int(akLegMinutes) << int(atCsv) << "  1.59;";
        QTest::newRow("leg, grid") << int(akLegMinutes) << int(atGrid) << "+  1.59";
        QTest::newRow("leg, page") << int(akLegMinutes) << int(atWeb) << "+  1.59";
        QTest::newRow("accumulated, CSV") << int(akAccMinutes) << int(atCsv) << "  1.59;";
        QTest::newRow("accumulated, grid") << int(akAccMinutes) << int(atGrid) << "+  1.59";
    }
    void minuteLossWithHundredths()
    {
        QFETCH(int, kind);
        QFETCH(int, target);
        QFETCH(QString, text);
        QVERIFY(event.build(StoreMode::OwnFiles));
        QVERIFY(StoreSplit(1, event.tom, 2, 19.4360, 10.5160));
        const int r = loadTomsRow();
        QVERIFY(r >= 0);
        QCOMPARE(AnalysisCellText(
                     TAnalysisView(), TAnalysisKind(kind), r, 2, false, TAnalysisTarget(target)),
            text);
    }

    // Tom runs the third leg in 5.00, below the class's best 8.52, and is there at 25.00, 1.36
    // before the best. Mispunched, he has no result
    // to lose against: his splits show, his losses stay blank and uncoloured (the page showed
    // "+ -3.52"). With a result, the loss carries one sign, minus.
    void lossBelowTheBest_data()
    {
        QTest::addColumn<bool>("mispunched");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour"); // of the leg; -1 none
        const struct
        {
            const char *name;
            int kind;
            int target;
            const char *mispunched;
            const char *valid;
        } rows[] = {
            {"leg loss, page", akLegMinutes, atWeb, "", "-  3.52"},
            {"leg loss, grid", akLegMinutes, atGrid, "", "-  3.52"},
            {"leg loss, CSV", akLegMinutes, atCsv, ";", " -3.52;"},
            {"leg percent, page", akLegPercent, atWeb, "", "- 43.6%"},
            {"leg percent, CSV", akLegPercent, atCsv, ";", "-43.6;"},
            {"accumulated loss, grid", akAccMinutes, atGrid, "", "-  1.36"},
            {"accumulated percent, page", akAccPercent, atWeb, "", "-  6.0%"},
            {"leg time, page", akLegTime, atWeb, "  5.00", "  5.00"},
        };
        for (const auto &row : rows) {
            QTest::addRow("mispunched, %s", row.name)
                << true << row.kind << row.target << row.mispunched << -1;
            QTest::addRow("with a result, %s", row.name)
                << false << row.kind << row.target << row.valid << 0xFFA0;
        }
    }
    void lossBelowTheBest()
    {
        QFETCH(bool, mispunched);
        QFETCH(int, kind);
        QFETCH(int, target);
        QFETCH(QString, text);
        QFETCH(int, colour);
        QVERIFY(event.build(StoreMode::OwnFiles));
        QVERIFY(StoreSplit(1, event.tom, 3, 25.00, 5.00));
        if (mispunched) {
            QVERIFY(GetRecordById(rkRun, event.tom));
            SetRunWrongPunch(RunBuf);
            WriteRecord(rkRun);
        }
        const int r = loadTomsRow();
        QVERIFY(r >= 0);
        QCOMPARE(AnalysisCellText(
                     TAnalysisView(), TAnalysisKind(kind), r, 3, false, TAnalysisTarget(target)),
            text);
        QCOMPARE(AnalysisLegColour(r, 3).value_or(-1), colour);
    }

    // Three kinds: six runner fields, then per position the three values, ";" after each.
    void csvFiles_data() { EventStore::modeRows(); }
    void csvFiles()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.build(mode));
        EventStore::addClass(QStringLiteral("H/21"), {event.courseA});
        EventStore::addClass(QStringLiteral("H_21"), {event.courseA});
        TAnalysisView view;
        view.Kinds[akAccTime] = true;
        view.Kinds[akLegMinutes] = true;
        view.Kinds[akLegPercent] = true;
        ScriptedDialogs dialogs;
        QVERIFY(ExportAnalysisCsv(out.path(), view));
        QVERIFY(dialogs.boxes.isEmpty());
        compareGolden(out.filePath(QStringLiteral("H21.csv")), QStringLiteral("H21.csv"));
        QCOMPARE(filesIn(out.path()),
            QStringList(
                {"D21.csv", "H21.csv", "H_21.csv", "H_21_2.csv", "R3.csv", "R4.csv", "T2.csv"}));
    }

    // A ";" in a name or a club's texts would move every value after it one column on.
    void csvSeparatorInsideTexts()
    {
        QVERIFY(event.build(StoreMode::Tables));
        for (int32_t id : EventStore::liveIds(rkPerson)) {
            QVERIFY(GetRecordById(rkPerson, id));
            if (PersonBuf.Name != QStringLiteral("Adam Novák")) continue;
            PersonBuf.Name = QStringLiteral("Novák; Adam");
            WriteRecord(rkPerson);
            QVERIFY(GetRecordById(rkClub, PersonBuf.Id_Club));
            ClubBuf.Name = QStringLiteral("OK; Lokomotiva");
            WriteRecord(rkClub);
        }
        TAnalysisView view;
        view.Kinds[akAccTime] = true;
        ScriptedDialogs dialogs;
        QVERIFY(ExportAnalysisCsv(out.path(), view));
        const QStringList lines = FromAnsi(ReadFileBytes(out.filePath(QStringLiteral("H21.csv"))))
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        for (const QString &line : lines)
            QCOMPARE(line.count(QLatin1Char(';')), lines.first().count(QLatin1Char(';')));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral(";Novák, Adam;")));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral(";OK, Lokomotiva;")));
    }

    // With photos, a runner whose picture is known gets it; the others an empty cell, not an
    // image of ".jpg" that the browser shows broken.
    void photoOnlyWherePictureIsKnown()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        QTemporaryDir images;
        TrknConfig.Images = images.path();
        WriteFileBytes(images.filePath(QStringLiteral("Adam Novák.bmp")), QByteArray("BM"));
        TAnalysisView view;
        view.Kinds[akAccTime] = true;
        ScriptedDialogs dialogs;
        QVERIFY(ExportAnalysisHtml(out.path(), view, false, true, false, true));
        const QByteArray page = ReadFileBytes(out.filePath(QStringLiteral("H21.htm")));
        QCOMPARE(page.count("<IMG src="), 1);
        QVERIFY(!page.contains("src=\".jpg\""));
        lintHtml(out.filePath(QStringLiteral("H21.htm")));
    }

    // index.htm and the class pages, in HTML and PHP mode, with and without the head template.
    void htmlPages_data()
    {
        QTest::addColumn<StoreMode>("mode");
        QTest::addColumn<bool>("php");
        QTest::addColumn<bool>("head");
        QTest::addColumn<QByteArray>("lineEnd"); // of the head template
        for (const auto &[name, mode] : EventStore::modes()) {
            QTest::addRow("%s html", name) << mode << false << false << QByteArray("\r\n");
            QTest::addRow("%s html head", name) << mode << false << true << QByteArray("\r\n");
            QTest::addRow("%s php head", name) << mode << true << true << QByteArray("\r\n");
        }
        QTest::newRow("html head, lines ending in CR alone")
            << StoreMode::OwnFiles << false << true << QByteArray("\r");
    }
    void htmlPages()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, php);
        QFETCH(bool, head);
        QFETCH(QByteArray, lineEnd);
        QVERIFY(event.build(mode));
        // A free-order course: the exports take its class too.
        TCourseRecord course = CourseFixture::singleCourse(QStringLiteral("FREE"), {31, 32});
        RecalcCourse(course, true, false);
        course.FreeSequence = 1;
        EventStore::addClass(QStringLiteral("Free Order"), {CourseFixture::store(course)});
        if (php) {
            WriteFileBytes(program.filePath(QStringLiteral("AnimPHP.sts")), QByteArray());
            WriteFileBytes(
                program.filePath(QStringLiteral("templates/STATISTIKA.php")), "<?php ?>");
        }
        if (head)
            WriteFileBytes(program.filePath(QStringLiteral("templates/animhead.JS")),
                "<script type=\"text/javascript\">" + lineEnd + "function clearWait() { } // %s"
                    + lineEnd + "</script>" + lineEnd);
        const QString ext = php ? QStringLiteral(".php") : QStringLiteral(".htm");
        TAnalysisView view;
        view.Kinds[akAccTime] = true;
        view.Kinds[akLegTime] = true;
        view.Kinds[akLegPercent] = true;
        view.Places = true;

        // The pages link the flags the export writes.
        WriteFileBytes(
            program.filePath(QStringLiteral("Flags/CZE.bmp")), MakeTemplateBmp(24, 16, 40, 0));

        ScriptedDialogs dialogs;
        QVERIFY(ExportAnalysisHtml(out.path(), view, true, true, true, false));
        QVERIFY(dialogs.boxes.isEmpty());
        QCOMPARE(filesIn(out.path()),
            QStringList({"CZE.jpg", "D21" + ext, "Free.Order" + ext, "H21" + ext, "R3" + ext,
                "R4" + ext, "T2" + ext, "index.htm"}));
        const QString variant = php ? QStringLiteral("php")
            : head                  ? QStringLiteral("head")
                                    : QStringLiteral("plain");
        compareGolden(out.filePath(QStringLiteral("index.htm")), "index-" + variant + ".htm");
        compareGolden(out.filePath("H21" + ext), "H21-" + variant + ".htm");
        const QByteArray page = ReadFileBytes(out.filePath("H21" + ext));
        QVERIFY(page.contains("<TD>Tom &amp; &lt;Jerry&gt;</TD>"));
        for (const QString &file : filesIn(out.path())) {
            if (!file.endsWith(QLatin1String(".jpg"))) lintHtml(out.filePath(file));
        }
    }

    // "D 21" and "D-21" would both be D.21.htm: the export writes nothing and names both.
    void oneWebNameForTwoClassesWritesNothing()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        EventStore::addClass(QStringLiteral("D 21"), {event.courseA});
        EventStore::addClass(QStringLiteral("D-21"), {event.courseA});
        ScriptedDialogs dialogs;
        QVERIFY(!ExportAnalysisHtml(out.path(), TAnalysisView(), false, true, false, false));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("D 21")));
        QVERIFY(dialogs.boxes[0].message.contains(QStringLiteral("D-21")));
        QVERIFY(filesIn(out.path()).isEmpty());
    }

    // A file that cannot be written ends the export with its name; the files before it are
    // whole and no partial file is left.
    void fileErrorNamesTheFile_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("blocked");
        QTest::newRow("csv") << false << "H21.csv";
        QTest::newRow("html") << true << "H21.htm";
    }
    void fileErrorNamesTheFile()
    {
        QFETCH(bool, html);
        QFETCH(QString, blocked);
        QVERIFY(event.build(StoreMode::OwnFiles));
        // A folder where the file should go: writing it fails even for root.
        QVERIFY(QDir(out.path()).mkdir(blocked));
        ScriptedDialogs dialogs;
        TAnalysisView view;
        view.Kinds[akAccTime] = true;
        QVERIFY(!(html ? ExportAnalysisHtml(out.path(), view, false, true, false, false)
                       : ExportAnalysisCsv(out.path(), view)));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY2(dialogs.boxes[0].message.contains(out.filePath(blocked)),
            qPrintable(dialogs.boxes[0].message));
        const QStringList written = filesIn(out.path());
        QCOMPARE(written, html ? QStringList({"D21.htm", "index.htm"}) : QStringList({"D21.csv"}));
        for (const QString &file : written)
            QVERIFY(ReadFileBytes(out.filePath(file)).endsWith("\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestAnalysisTable)
#include "tst_analysistable.moc"
