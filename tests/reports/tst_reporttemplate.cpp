/*
 * Checks how a report template is found, how its text is read into the global ReportTemplate, and
 * how a report line is then filled and broken from it. The tests write small templates into a
 * temporary folder and compare the resulting fields or lines. ProgramFolder and TrknConfig.Reports
 * are pointed into that folder for the whole run, while ReportTemplate and ClassBuf are reset
 * before each test and data row. The last tests set or fill these globals directly, so they depend
 * on that reset.
 */
#include "common/MyMessageDlg.h"
#include "common/ProgramIni.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/EntryRecords.h"
#include "platform/Folders.h"
#include "reports/ReportSink.h"
#include "reports/ReportTemplate.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtTest/QTest>

class TestReportTemplate : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // ProgramFolder is global to the program, so its value is kept here and put back in
    // cleanupTestCase.
    QString savedProgramFolder;

    QString reports() const { return dir.filePath(QStringLiteral("reports")); }
    // Must stay below the folder that initTestCase stores in ProgramFolder, or the lookup would
    // not see these files.
    QString formats() const { return dir.filePath(QStringLiteral("program/Templates/Formats")); }

    void writeTemplate(const QString &path, const QByteArray &text) { WriteFileBytes(path, text); }

    // Reads a template given as text.
    bool load(const QByteArray &text)
    {
        // The same file is overwritten by each call. Its short name goes in separately, and
        // badColumnIsReported expects to find that name in the error message.
        const QString file = dir.filePath(QStringLiteral("one.qer"));
        writeTemplate(file, text);
        return ReadReportTemplateFile(file, QStringLiteral("one.qer"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        savedProgramFolder = ProgramFolder;
        ProgramFolder = dir.filePath(QStringLiteral("program"));
        TrknConfig.Reports = reports();
    }
    void cleanupTestCase()
    {
        ProgramFolder = savedProgramFolder;
        ResetProgramOptions();
    }
    // Qt Test calls this before each data row too. Both lookup folders are emptied so that a
    // template left by one test cannot be found by the next.
    void init()
    {
        QDir(reports()).removeRecursively();
        QDir(formats()).removeRecursively();
        QDir().mkpath(reports());
        QDir().mkpath(formats());
        ResetReportTemplate();
        InitClassBuffer(ClassBuf);
    }

    // The class's name in the reports folder, else in the program's Templates/Formats, else
    // DEFAULT.QER there; a name that reaches into another folder is never looked up.
    void templateFileIsFoundInOrder()
    {
        // The width serves as a marker: each file has its own, so the width read back tells which
        // file was chosen.
        writeTemplate(formats() + QStringLiteral("/DEFAULT.QER"), "<trknreport width=\"1\"/>");
        writeTemplate(formats() + QStringLiteral("/Results.QER"), "<trknreport width=\"2\"/>");
        QVERIFY(LoadReportTemplate(1, 0));
        QCOMPARE(ReportTemplate.Width, 2);
        // Written in lower case on purpose: the file must be found whatever the case of its name,
        // and must win over Results.QER in the formats folder.
        writeTemplate(reports() + QStringLiteral("/results.qer"), "<trknreport width=\"3\"/>");
        QVERIFY(LoadReportTemplate(1, 0));
        QCOMPARE(ReportTemplate.Width, 3);
        QVERIFY(LoadReportTemplate(1, 1)); // "ResultsTotal" exists nowhere
        QCOMPARE(ReportTemplate.Width, 1);
        writeTemplate(dir.filePath(QStringLiteral("Outside.QER")), "<trknreport width=\"4\"/>");
        ClassBuf.ResultsReport = QStringLiteral("../../Outside");
        QVERIFY(LoadReportTemplate(1, 0));
        QCOMPARE(ReportTemplate.Width, 1);
        QFile::remove(formats() + QStringLiteral("/DEFAULT.QER"));
        // Finding no file is not a failure. The width goes from 1 back to 100, so the load starts
        // from the defaults and does not keep the previous template.
        QVERIFY(LoadReportTemplate(1, 0));
        QCOMPARE(ReportTemplate.Width, 100); // none found: the defaults stay
    }

    // The shipped default template is the minimal one: name at 5, club at 30, 60 wide.
    void shippedDefaultTemplate()
    {
        QVERIFY(ReadReportTemplateFile(
            QStringLiteral(TRELKIN_SHARE_DIR "/Templates/Formats/DEFAULT.QER"),
            QStringLiteral("DEFAULT.QER")));
        QCOMPARE(ReportTemplate.Width, 60);
        QCOMPARE(ReportTemplate.CompName, 5);
        QCOMPARE(ReportTemplate.ClubShort, 30);
        QCOMPARE(ReportTemplate.LineTemplate, QStringLiteral("  "));
    }

    // A field never makes the line longer; a later element sets the stages it covers.
    void fieldsAtTheirColumns()
    {
        // Order matters here: RunResult without a stage sets 20 for the stages, then the later
        // element replaces only stage 2 with 30. A "leg" attribute selects a stage just as "stage"
        // does, and stage 0 covers them all.
        QVERIFY(load("<trknreport width=\"60\">\r\n<header><text>Head</text></header><body>"
                     "<template>ab</template><CompName col=\"58\"/>"
                     "<RunResult col=\"20\"/><RunResult col=\"30\" stage=\"2\"/>"
                     "<RunPlace col=\"7\" leg=\"3\"/><RunPlace col=\"9\" stage=\"11\"/>"
                     "<RunECard col=\"3\" stage=\"0\"/></body></trknreport>"));
        QCOMPARE(ReportTemplate.Header, QStringLiteral("Head"));
        QCOMPARE(ReportTemplate.RunResult[1], 20);
        QCOMPARE(ReportTemplate.RunResult[2], 30);
        QCOMPARE(ReportTemplate.RunResult[10], 20);
        QCOMPARE(ReportTemplate.RunPlace[3], 7);
        QCOMPARE(ReportTemplate.RunPlace[1], 0); // stage 11 has no column
        QCOMPARE(ReportTemplate.RunECard[10], 3);
        InitPersonBuffer(PersonBuf);
        InitClubBuffer(ClubBuf);
        PersonBuf.Name = QStringLiteral("Novák Adam");
        QString line;
        FillTemplatePersonFields(line, true);
        QCOMPARE(line.size(), 60);
        QVERIFY(line.startsWith(QStringLiteral("ab ")));
        // Columns count from 1, so a name at column 58 of a 60-wide line has room for columns 58,
        // 59 and 60 only: "Nov".
        QCOMPARE(line.right(3), QStringLiteral("Nov"));
    }

    // No width, no root, no body: what was read stays, and nothing is printed.
    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("name");
        // A root without a width gives 0, not the default of 100, and the body is still read.
        QTest::newRow("no width") << QByteArray(
            "<trknreport><body><CompName col=\"2\"/></body></trknreport>")
                                  << 0 << 2;
        // A foreign root leaves the defaults untouched: width 100 and no name column.
        QTest::newRow("no root") << QByteArray("<report width=\"5\"><CompName col=\"2\"/></report>")
                                 << 100 << 0;
        QTest::newRow("no body") << QByteArray(
            "<trknreport width=\"50\"><CompName col=\"2\"/></trknreport>")
                                 << 50 << 0;
    }
    void lenientReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QFETCH(int, name);
        QVERIFY(load(text));
        QCOMPARE(ReportTemplate.Width, width);
        QCOMPARE(ReportTemplate.CompName, name);
        // With no width there is no room for a field, so the line stays empty although the name
        // has column 2.
        if (width == 0) {
            QString line;
            FillTemplatePersonFields(line, true);
            QCOMPARE(line, QString());
        }
    }

    void badColumnIsReported_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("not a number") << QByteArray("<CompName col=\"x\"/>");
        // A stage does not make up for the missing column.
        QTest::newRow("missing") << QByteArray("<RunResult stage=\"1\"/>");
        QTest::newRow("empty") << QByteArray("<Punches col=\"\"/>");
    }
    void badColumnIsReported()
    {
        QFETCH(QByteArray, field);
        // Collects the message boxes, so it has to exist before the template is loaded.
        ScriptedDialogs dialogs;
        QVERIFY(!load("<trknreport width=\"50\"><body>" + field + "</body></trknreport>"));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes.first().message.contains(QStringLiteral("one.qer")));
    }

    // Breaks at 40 and 80 of a 120-character line: 40, 41 and 41 characters, the characters at
    // the break columns twice.
    void lineBreaks_data()
    {
        QTest::addColumn<QStringList>("breaks");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("40, 80") << QStringList({"40", "80"}) << QList<int>({40, 41, 41});
        QTest::newRow("none") << QStringList() << QList<int>({120});
        // A break past the end still opens a second line, here of a single character.
        QTest::newRow("beyond the line") << QStringList({"200"}) << QList<int>({120, 1});
    }
    void lineBreaks()
    {
        QFETCH(QStringList, breaks);
        QFETCH(QList<int>, lengths);
        ReportTemplate.LineBreaks = breaks;
        QString line;
        // Repeating digits make neighbouring columns differ, so a piece cut one column off is
        // noticed.
        for (int i = 0; i < 120; ++i)
            line += QChar(u'0' + i % 10);
        int32_t count = 0;
        TReportLines lines;
        WriteTemplateLine(lines, line, count);
        QCOMPARE(count, int32_t(lengths.size()));
        for (qsizetype i = 0; i < lengths.size(); ++i)
            QCOMPARE(int(lines.at(i).size()), lengths.at(i));
        // Column 40 is index 39: that character ends the first piece and starts the second. The
        // three pieces hold 122 characters, two more than the line.
        if (breaks.size() == 2) {
            QCOMPARE(lines.at(0).back(), line.at(39));
            QCOMPARE(lines.at(1).front(), line.at(39));
            QCOMPARE(lines.at(2).front(), line.at(79));
        }
    }
};

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
