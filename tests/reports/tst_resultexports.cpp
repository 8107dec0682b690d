/*
 * Checks the exports of race results: the IOF XML file, the fixed-column WRE, Czech and Slovak
 * files, the timed export and the HTML pages. A test first calls buildEvent, which fills a store
 * with one small event, then runs an export and compares it with a stored file or looks at single
 * columns and rows. Records pass through global buffers such as ClassBuf and PersonBuf, so a
 * record has to be fetched before it is changed and written back. The report sink, the clock of
 * the pages and the store are put back after each test.
 */
#include "app/MainData.h"
#include "app/TimedResultExport.h"
#include "common/MyMessageDlg.h"
#include "common/TrknConfig.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "reports/ClubFlags.h"
#include "reports/HtmlResults.h"
#include "reports/IofResults.h"
#include "reports/ListBuilder.h"
#include "reports/RankingExports.h"
#include "reports/ReportSink.h"
#include "support/EventStore.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/resultexports/");
const QString Dtd = QStringLiteral(TRELKIN_IOF_DIR "/2.0.3/IOFdata.dtd");

// Takes minutes before the decimal point and seconds as the first two decimals: 5.10 is 5 min 10
// s, so 5.10 and a leg of 6.50 make 12.00. Status codes go through here as well.
TPackedTime t(double minSec)
{
    return MinSecToPacked(minSec);
}

// A row describes a competitor together with the run. Its index is also the index into runIds and
// the value of Split::entry, so a row inserted in the middle shifts them: the tests take index 5
// for Olga, for example.
struct Entry
{
    // Stored as UTF-8 bytes, so it has to go through QString::fromUtf8.
    const char *name;
    int cls; // 0 H21, 1 H2, 2 D21/A
    int club; // index into the clubs, -1 for none
    int lic;
    const char *natCode;
    const char *iof;
    double start;
    double runTime; // a time or a status; 0 for none
    double total; // 0 for no total
    float points;
    bool notCompeting;
};

// H21: a tie for the first place between a name with "&" and Czech letters and a plain one, a
// one-word name without a club, a disqualification with start and finish, an average time with
// three words, a runner not competing with a time, and one without a result. H2 counts tenths.
const Entry Entries[] = {
    {"Adam Novák", 0, 0, 1, "8001", "CZE123", 1.00, 45.10, 90.20, 12.5f, false},
    {"Řehoř Žluťoučký & Syn", 0, 1, 2, "7002", "", 2.00, 45.10, double(rsTotalIncomplete), 0,
        false},
    {"Madonna", 0, -1, 7, "", "", 3.00, 47.00, 0, 0, false},
    {"Cyril Bílý", 0, 2, 4, "0004", "", 4.00, double(rsDisqualified), double(rsTotalDisqualified),
        0, false},
    {"Eva Malá Veselá", 0, 0, 3, "8005", "", 5.00, double(rsAverage), 0, 0, false},
    {"Olga Šedá", 0, 1, 5, "7006", "", 6.00, 44.00, 0, 0, true},
    {"Petr Nový", 0, 0, 6, "8007", "", 7.00, 0, 0, 0, false},
    {"Hugo Krátký", 1, 0, 1, "LPU8101234", "", 10.00, 30.0040, 30.0040, 0, false},
    {"Dana Dlouhá", 2, 1, 2, "7201", "", 11.00, 50.00, 50.00, 0, false},
};

// Splits of the first three H21 runners at positions 1..5: absolute time, leg time, place at
// the control, place of the leg; an absolute time of 0 is stored as 0:00.
struct Split
{
    int entry;
    // Counts along the course and is not the control's code: position 3 of course A is control 33,
    // while on course B the same control is position 1.
    int position;
    double abs;
    double leg;
    int place;
    int legPlace;
};
// Adam's legs add up to his absolute times: 5:10 + 6:50 = 12:00, + 8:30 = 20:30, + 12:30 = 33:00,
// + 11:00 = 44:00. Řehoř has no row at position 3 and Madonna has only the last control, which
// gives the exports gaps to handle. The last row belongs to Hugo in H2, at the radio control.
const Split Splits[] = {
    {0, 1, 5.10, 5.10, 1, 1},
    {0, 2, 12.00, 6.50, 2, 3},
    {0, 3, 20.30, 8.30, 1, 1},
    {0, 4, 33.00, 12.30, 1, 2},
    {0, 5, 44.00, 11.00, 2, 2},
    {1, 1, 5.20, 5.20, 2, 2},
    {1, 2, 0, 0, 32000, 32000},
    {1, 4, 32.50, 12.00, 2, 1},
    {1, 5, 43.50, 10.60, 1, 1},
    {2, 5, 45.00, 0, 3, 32000},
    {7, 1, 12.00, 12.00, 1, 1},
};

// Stands in for the report window and keeps a copy of the lines and caption of the last report
// shown; the next report replaces them.
class RecordingWindow : public TReportWindowUi
{
public:
    TReportLines lines;
    QString caption;
    void ShowReport(const TReportLines &shown, const QString &c, const QString &, bool) override
    {
        lines = shown;
        caption = c;
    }
};

} // namespace

class TestResultExports : public QObject
{
    Q_OBJECT

    EventStore store;
    QTemporaryDir dir;
    // Filled by buildEvent in the order of Entries, so the index of an entry finds its run.
    QList<int32_t> runIds;

    // One path shared by the tests, which remove the file before an export where a leftover could
    // be taken for new output.
    QString reportFile() const { return dir.filePath(QStringLiteral("export.txt")); }

    // The radio flag decides which positions get an HTML page of their own: with control 33
    // flagged, H21 has a page for position 3 but none for position 1.
    void addControl(int number, bool radio)
    {
        ClearRecord(rkControl);
        ControlBuf.Stage = 1;
        ControlBuf.Kind = pkControl;
        ControlBuf.Number = uint16_t(number);
        ControlBuf.Radio = radio ? 1 : 0;
        QVERIFY(AppendCurrentRecord(rkControl));
    }

    // Completes the course that the store helper creates: the record is read into CourseBuf,
    // extended and written back. Returns -1 if it cannot be read.
    int32_t addCourse(const QString &name, std::initializer_list<int> codes)
    {
        const int n = int(codes.size());
        const int32_t course = EventStore::addCourse(1, name, 1, codes, n);
        if (!ReadRecordById(rkCourse, course)) return -1;
        CourseBuf.LastPosition = uint8_t(n);
        // The slot after the last control gets a code too: index 6 for the five controls of course
        // A, index 3 for the two of course B.
        CourseBuf.Code[size_t(n + 1)][1] = 21;
        GotoRecord(rkCourse, course);
        WriteRecord(rkCourse);
        return course;
    }

    // Builds the event from the bottom up, because later records need the ids of earlier ones:
    // controls, courses, classes, clubs, then persons with their runs, and the splits last. The
    // stored files depend on these values, so changing one means renewing them.
    void buildEvent(StoreMode mode)
    {
        QVERIFY(store.open(mode, 1));
        CurrentStage = 1;
        runIds.clear();
        TEventSettings &s = EventSettingsBuf;
        s.EventName = QStringLiteral("Fixture Cup <Jaro> & Léto");
        s.Organiser = QStringLiteral("OK Lokomotiva Pardubice, oddíl orientačního běhu");
        s.StageDates[1] = {1, 5, 2024};
        s.StageTimes[1][1] = {10, 0, 0, 0};
        s.ElectronicPunching = 1;
        // Plain controls; only 33, added below, is a radio control.
        for (int code : {31, 32, 34, 35})
            addControl(code, false);
        addControl(33, true);
        const int32_t courseA = addCourse(QStringLiteral("A"), {31, 32, 33, 34, 35});
        const int32_t courseB = addCourse(QStringLiteral("B"), {33, 31});
        // The order matches the cls numbers in Entries. The last two classes have no course, and
        // D10 has no runs either, so the exports also meet an empty class.
        const int32_t classes[] = {EventStore::addClass(QStringLiteral("H21"), {courseA}),
            EventStore::addClass(QStringLiteral("H2"), {courseB}),
            EventStore::addClass(QStringLiteral("D21/A"), {0}),
            EventStore::addClass(QStringLiteral("D10"), {0})};
        // Loads H2 into ClassBuf; the two changes below reach the store only through WriteRecord.
        QVERIFY(GetRecordById(rkClass, classes[1]));
        ClassBuf.Tenths[1] = 1;
        ClassBuf.ClassGroup = 3;
        WriteRecord(rkClass);
        struct Club
        {
            const char *shortName;
            const char *country;
        };
        // The lower-case "lpu" is expected as "LPU" in the exports, "A&B" needs escaping in
        // markup, and "XYZ" is a country without a flag picture.
        const Club clubDefs[] = {{"lpu", "CZE"}, {"SKV", "SVK"}, {"A&B", "XYZ"}};
        QList<int32_t> clubs;
        for (const Club &c : clubDefs) {
            clubs.append(EventStore::addClub(QString::fromUtf8(c.shortName)));
            QVERIFY(GetRecordById(rkClub, clubs.last()));
            ClubBuf.Country = QString::fromUtf8(c.country);
            WriteRecord(rkClub);
        }
        // Raised before its first use, so Adam gets start number 101 and chip 500001.
        int n = 0;
        for (const Entry &e : Entries) {
            ++n;
            // Madonna's club index of -1 must not reach the list, so she is given the vacant club.
            const int32_t person = EventStore::addPerson(
                QString::fromUtf8(e.name), e.club < 0 ? VacantClubId : clubs[e.club]);
            QVERIFY(GetRecordById(rkPerson, person));
            PersonBuf.Lic = e.lic;
            PersonBuf.NatCode = QString::fromUtf8(e.natCode);
            PersonBuf.IOF = QString::fromUtf8(e.iof);
            PersonBuf.StartNo = QString::number(100 + n);
            WriteRecord(rkPerson);
            runIds.append(EventStore::addRun(1, 0, 0, person, classes[e.cls], [&](TRunRecord &run) {
                run.Run = true;
                run.ChipNo = 500000 + n;
                run.StartNo = QString::number(100 + n);
                run.StartTime = t(e.start);
                run.RunTime = e.runTime == 0 ? NoTime : t(e.runTime);
                // A disqualified run keeps its finish; other statuses have none.
                run.FinishTime = NoTime;
                // Values below rsWrongPunch are real times, the rest are statuses. The plain sum
                // is right only because the start times are whole minutes: 1.00 + 45.10 gives
                // 46.10, but 1.30 + 45.40 would give 46.70.
                if (e.runTime != 0 && e.runTime < double(rsWrongPunch))
                    run.FinishTime = t(e.start + e.runTime);
                else if (e.runTime == double(rsDisqualified))
                    run.FinishTime = t(e.start + 50);
                run.TotalTime = e.total == 0 ? NoTotalTime : t(e.total);
                run.Points = e.points;
                run.NoOrder = e.notCompeting;
            }));
        }
        for (const Split &sp : Splits) {
            const int32_t run = runIds.at(sp.entry);
            // A missing leg is stored as NoTime, whereas a missing absolute time stays 0. That
            // keeps Řehoř's second control as a row with the time 0:00.
            QVERIFY(StoreSplit(1, run, sp.position, sp.abs == 0 ? 0 : sp.abs,
                sp.leg == 0 ? NoTime.Minutes : sp.leg));
            // The places are not arguments of StoreSplit, so the row is fetched into SplitBuf and
            // written again with them.
            QVERIFY(FindSplit(1, run, sp.position));
            SplitBuf.PlaceOnCont = sp.place;
            SplitBuf.PlaceInPart = sp.legPlace;
            WriteCurrentRecord(rkSplit);
        }
    }

    // Runs the IOF export over the four classes with prepared answers, given in the order of the
    // questions: first the empty splits, then the places and leg times. The earlier file is
    // removed first, so a cancelled export comes back as empty bytes.
    QByteArray exportIof(QList<TModalResult> answers)
    {
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        ScriptedDialogs dialogs;
        dialogs.answers = answers;
        ExportResultsIofXml(rmTextFile,
            {QStringLiteral("H21"), QStringLiteral("H2"), QStringLiteral("D21/A"),
                QStringLiteral("D10")});
        return ReadFileBytes(reportFile());
    }

    // Undoes the 8-bit code page and the CR LF line ends. A file that ends with CR LF gives an
    // empty last element.
    static QStringList linesOf(const QByteArray &bytes)
    {
        return FromAnsi(bytes).split(QStringLiteral("\r\n"));
    }

    static void compareWithGolden(const QByteArray &written, const QString &golden)
    {
        // With this variable set, the output becomes the new stored file before the comparison, so
        // such a run renews the files and does not test them.
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, written);
        const QStringList lines = linesOf(written);
        const QStringList expected = linesOf(ReadFileBytes(Golden + golden));
        // Compares line by line over the shorter length first, so the first differing line is
        // reported before a mere difference in the number of lines.
        for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.at(i), expected.at(i));
        QCOMPARE(lines.size(), expected.size());
    }

    // xmllint's exit code on the file, with or without the DTD; its messages on failure.
    static int xmllint(const QString &file, bool valid, QString &messages)
    {
        QStringList args {QStringLiteral("--noout")};
        if (valid) args << QStringLiteral("--dtdvalid") << Dtd;
        args << file;
        QProcess p;
        p.start(QStringLiteral("xmllint"), args);
        // -1 stands for a program that did not start or finish within a minute. It is no exit code
        // of success, so the callers' comparison with 0 fails; messages is left unchanged then.
        if (!p.waitForFinished(60000)) return -1;
        messages = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the test functions, so a missing tool shows up
        // once, with the hint on how to install it.
        if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            QFAIL("xmllint is missing: scripts/setup installs it (libxml2-utils)");
    }
    void init()
    {
        ResetListOptions();
        ResetReportSink();
        // A fixed clock keeps the pages identical from run to run, which the comparison with
        // stored files needs.
        SetHtmlResultsClock([] { return QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56)); });
    }
    // Qt Test calls this after a failed test too, so the next buildEvent does not meet an open
    // store.
    void cleanup()
    {
        SetHtmlResultsClock(nullptr);
        ResetReportSink();
        store.close();
    }

    // The IOF export of the fixture equals its golden, in both stores, and validates against
    // the standard's DTD.
    void iofExportEqualsGoldenAndValidates_data() { EventStore::modeRows(); }
    void iofExportEqualsGoldenAndValidates()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        const QByteArray xml = exportIof({mrNo, mrNo});
        // Both stores are compared with the same file, so their exports have to agree with each
        // other as well.
        compareWithGolden(xml, QStringLiteral("results-iof.xml"));
        QString messages;
        QCOMPARE(xmllint(reportFile(), true, messages), 0);
        // An exit code of 0 is not enough here: warnings on the error output fail the test too.
        QVERIFY2(messages.isEmpty(), qPrintable(messages));
    }

    // Every combination of the questions and the options gives a well-formed file; only the
    // places at controls and leg times, which the question says are outside the standard,
    // break the DTD.
    void iofChoicesStayWellFormed_data()
    {
        QTest::addColumn<int>("emptySplits");
        QTest::addColumn<int>("places");
        QTest::addColumn<bool>("natCodes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty splits") << int(mrYes) << int(mrNo) << true << true;
        QTest::newRow("person ids") << int(mrNo) << int(mrNo) << false << true;
        // Well-formed but not valid: the elements this answer adds are not in the DTD.
        QTest::newRow("places and leg times") << int(mrNo) << int(mrYes) << true << false;
        QTest::newRow("everything") << int(mrYes) << int(mrYes) << true << false;
    }
    void iofChoicesStayWellFormed()
    {
        QFETCH(int, emptySplits);
        QFETCH(int, places);
        QFETCH(bool, natCodes);
        QFETCH(bool, valid);
        buildEvent(StoreMode::OwnFiles);
        ListOptions.IOFNatCodes = natCodes;
        const QString xml = FromAnsi(exportIof({TModalResult(emptySplits), TModalResult(places)}));
        QString messages;
        QCOMPARE(xmllint(reportFile(), false, messages), 0);
        // The validation has to fail where the row says so, not merely be allowed to.
        QCOMPARE(xmllint(reportFile(), true, messages) == 0, valid);
        // Adam's five controls, Řehoř's three counted ones or all five, Madonna's one or five.
        const int splits = int(xml.count(QStringLiteral("<SplitTime sequence=")));
        // With empty splits there are 32: six H21 runs with five controls each and Hugo with the
        // two of course B. Without them there are 10: Adam 5, Řehoř 3, because his 0:00 row does
        // not count, Madonna 1 and Hugo 1.
        QCOMPARE(splits, emptySplits == mrYes ? 5 + 5 + 5 + 5 * 3 + 2 : 5 + 3 + 1 + 1);
        // The fixture holds a place of 3 for Madonna at position 5, so the element has to appear
        // once places are asked for.
        QCOMPARE(xml.contains(QStringLiteral("<SplitTimePosition>3</SplitTimePosition>")),
            places == mrYes);
        QCOMPARE(xml.contains(QStringLiteral("<PersonId type=\"other\">1</PersonId>")), !natCodes);
    }

    // Cancel at either question writes nothing; without split times the second is not asked.
    void iofCancelWritesNothing()
    {
        buildEvent(StoreMode::OwnFiles);
        QVERIFY(exportIof({mrCancel}).isEmpty());
        QVERIFY(exportIof({mrYes, mrCancel}).isEmpty());
        ListOptions.IOFSplitTimes = false;
        // exportIof keeps its dialogs to itself, so the export is called directly here to count
        // the questions. One answer is prepared and one box expected.
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo};
        SetReportFileName(reportFile());
        ExportResultsIofXml(rmTextFile, {QStringLiteral("H21")});
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(!FromAnsi(ReadFileBytes(reportFile())).contains(QStringLiteral("<SplitTime")));
    }

    // The final-results flag makes the list complete instead of a snapshot.
    void iofFinalResultsAreComplete()
    {
        buildEvent(StoreMode::OwnFiles);
        // Changed after buildEvent, on top of the settings it makes. With the value 1 the list is
        // expected to carry the status "complete".
        EventSettingsBuf.F3637 = 1;
        QVERIFY(FromAnsi(exportIof({mrNo, mrNo}))
                    .contains(QStringLiteral("<ResultList status=\"complete\">")));
    }

    void xmlEscapeKeepsTextReadable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << "A&B <\"x\"> 'y'"
                                << "A&amp;B &lt;&quot;x&quot;&gt; &apos;y&apos;";
        // These letters exist in the code page of the file and are expected back unchanged.
        QTest::newRow("czech") << "Řehoř Žluťoučký"
                               << "Řehoř Žluťoučký";
        // Letters missing from the code page become decimal references: Ø is U+00D8, which is 216,
        // and ŋ is U+014B, which is 331.
        QTest::newRow("outside code page") << "Øre ŋ"
                                           << "&#216;re &#331;";
        // XML 1.0 has no way to write U+0001, so it is dropped. The literal is split because a
        // hexadecimal escape takes in as many digits as follow: "\x01b" would be the single
        // character 0x1B.
        QTest::newRow("control character") << QString::fromUtf8("a\x01"
                                                                "b")
                                           << "ab";
    }
    void xmlEscapeKeepsTextReadable()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(XmlEscape(text), escaped);
    }

    // The fixed-column files equal their goldens, in both stores.
    void rankingFilesEqualGoldens_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("control");
        QTest::addColumn<bool>("flagFile");
        QTest::addColumn<QString>("golden");
        // Each kind runs once per store against the same stored file, so a difference between the
        // stores shows as a failing row.
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "WRE") << "wre" << 0 << false << "results-wre.txt";
            EventStore::modeRow(name, mode, "Czech")
                << "czech" << 0 << false << "results-czech.txt";
            // Differs from the row above only in the flag file, which is enough to switch the
            // Czech file to the total results.
            EventStore::modeRow(name, mode, "Czech total")
                << "czech" << 0 << true << "results-czech-total.txt";
            EventStore::modeRow(name, mode, "Czech control 5")
                << "czech" << 5 << false << "results-czech-5.txt";
            EventStore::modeRow(name, mode, "Slovak")
                << "slovak" << 0 << false << "results-slovak.txt";
            EventStore::modeRow(name, mode, "Slovak control 5")
                << "slovak" << 5 << true << "results-slovak-5.txt";
        }
    }
    void rankingFilesEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, kind);
        QFETCH(int, control);
        QFETCH(bool, flagFile);
        QFETCH(QString, golden);
        buildEvent(mode);
        // The file is empty: its presence in the settings folder is what counts, not its content.
        if (flagFile) WriteFileBytes(SettingsFolder + "/csob_export_celkovy.flag", "");
        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        const QStringList classes {QStringLiteral("H21"), QStringLiteral("H2"),
            QStringLiteral("D21/A"), QStringLiteral("D10")};
        if (kind == QLatin1String("wre"))
            ExportResultsWre(rmTextFile, classes);
        else if (kind == QLatin1String("czech"))
            ExportResultsCzech(rmTextFile, control, &classes);
        else
            ExportResultsSlovak(rmTextFile, control, &classes);
        compareWithGolden(ReadFileBytes(reportFile()), golden);
    }

    // Letters outside the code page stay letters in the files the offices read and in the
    // records: never the converter's 0x1A, which ends many readers' files.
    void lettersOutsideTheCodePageStayLetters_data() { EventStore::modeRows(); }
    void lettersOutsideTheCodePageStayLetters()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        // The run leads to its person through Id_Comp, so the run has to be in RunBuf before the
        // person can be fetched. Adam and Řehoř are renamed this way.
        QVERIFY(GetRecordById(rkRun, runIds.at(0)));
        QVERIFY(GetRecordById(rkPerson, RunBuf.Id_Comp));
        PersonBuf.Name = QStringLiteral("Øyvind Åsen");
        WriteRecord(rkPerson);
        QVERIFY(GetRecordById(rkRun, runIds.at(1)));
        QVERIFY(GetRecordById(rkPerson, RunBuf.Id_Comp));
        PersonBuf.Name = QStringLiteral("Søren Ærø");
        WriteRecord(rkPerson);
        // Reads the record again, so that the checks see what the store kept and not what was just
        // typed into the buffer.
        QVERIFY(GetRecordById(rkPerson, PersonBuf.Header.Id));
        QVERIFY(!PersonBuf.Name.contains(QChar(0x1A)));
        // The record files hold 8-bit text: ø falls back to o, while Æ has no single plain letter
        // and becomes a question mark.
        if (mode == StoreMode::OwnFiles) QCOMPARE(PersonBuf.Name, QStringLiteral("Soren ?ro"));

        const QStringList h21 {QStringLiteral("H21")};
        SetReportFileName(reportFile());
        for (int kind = 0; kind < 2; ++kind) {
            QFile::remove(reportFile());
            if (kind == 0)
                ExportResultsWre(rmTextFile, h21);
            else
                ExportResultsCzech(rmTextFile, 0, &h21);
            const QByteArray bytes = ReadFileBytes(reportFile());
            // The WRE file puts family and given name into separate columns, so only the family
            // name can be searched for there; the Czech file keeps the name in one piece.
            QVERIFY(bytes.contains(kind == 0 ? "Asen" : "Oyvind Asen"));
            for (const char c : bytes)
                QVERIFY2(
                    uchar(c) >= 0x20 || c == '\r' || c == '\n', qPrintable(QString::number(kind)));
        }
        // The loop ended with the Czech file, so the WRE file is written once more to check its
        // columns.
        QFile::remove(reportFile());
        ExportResultsWre(rmTextFile, h21);
        const QStringList wre = linesOf(ReadFileBytes(reportFile()));
        QCOMPARE(wre.at(1).mid(17, 25).trimmed(), QStringLiteral("Asen"));
        QCOMPARE(wre.at(1).mid(42, 25).trimmed(), QStringLiteral("Oyvind"));
    }

    // The columns of the fixed-width lines stand where the ranking offices read them.
    void rankingColumns()
    {
        buildEvent(StoreMode::OwnFiles);
        // Exports to the screen end up in this window, so the lines can be checked without a file.
        RecordingWindow window;
        SetReportWindowUi(&window);
        const QStringList h21 {QStringLiteral("H21")};
        const QStringList h2 {QStringLiteral("H2")};

        ExportResultsWre(rmScreen, h21);
        QCOMPARE(window.caption, QStringLiteral("Results export in WRE format"));
        QCOMPARE(window.lines.at(0), QStringLiteral("Fixture Cup <Jaro> & Léto H21"));
        const QString adam = window.lines.at(1);
        // 74 characters: identifier 0 to 6, country 7 to 11, place 12 to 14, a gap of two, family
        // name from 17, given name from 42, a gap of one, and the result from 68.
        QCOMPARE(adam.size(), 7 + 5 + 3 + 2 + 25 + 25 + 1 + 6);
        QCOMPARE(adam.left(7), QStringLiteral("CZE123 "));
        QCOMPARE(adam.mid(7, 5), QStringLiteral("CZE  "));
        QCOMPARE(adam.mid(12, 3), QStringLiteral("  1"));
        // The WRE file carries no accents, so the expected name is "Novak".
        QCOMPARE(adam.mid(17, 25).trimmed(), QStringLiteral("Novák").replace(u'á', u'a'));
        QCOMPARE(adam.mid(42, 25).trimmed(), QStringLiteral("Adam"));
        QCOMPARE(adam.right(6), QStringLiteral(" 45.10"));
        // Only the first word is taken as the given name; the rest, with the "&", is the family
        // name.
        QCOMPARE(window.lines.at(2).mid(17, 25).trimmed(), QStringLiteral("Zlutoucky & Syn"));
        QCOMPARE(window.lines.at(2).mid(12, 3), QStringLiteral("  1")); // the tie
        // The two tied runners use up places 1 and 2, so the next is third. Olga's faster 44.00
        // takes no place, because she is not competing.
        QCOMPARE(window.lines.at(3).mid(12, 3), QStringLiteral("  3"));
        // One word: the whole name stands in the first-name column, the other is empty.
        QCOMPARE(window.lines.at(3).mid(17, 25).trimmed(), QStringLiteral("Madonna"));
        QCOMPARE(window.lines.at(3).mid(42, 25).trimmed(), QString());
        // Average time awarded: no place and no result; disqualified: no place, "DISQ".
        QCOMPARE(window.lines.at(4).mid(12, 3), QStringLiteral("   "));
        QCOMPARE(window.lines.at(4).right(6), QStringLiteral("      "));
        QCOMPARE(window.lines.at(5).mid(12, 3), QStringLiteral("   "));
        QCOMPARE(window.lines.at(5).right(6), QStringLiteral("  DISQ"));

        // Czech: class 10, name 25, club 3, national code 4 or longer, licence 1, result.
        ExportResultsCzech(rmScreen, 0, &h2);
        // H2 has a single run, and the Czech file has no heading, so there is exactly one line.
        QCOMPARE(window.lines.size(), 1);
        const QString hugo = window.lines.at(0);
        QCOMPARE(hugo.left(10), QStringLiteral("H2        "));
        QCOMPARE(hugo.mid(10, 25).trimmed(), QStringLiteral("Hugo Krátký"));
        QCOMPARE(hugo.mid(35, 3), QStringLiteral("LPU"));
        QCOMPARE(hugo.mid(38, 10), QStringLiteral("LPU8101234")); // not cut: 6 more characters
        // With a code of four characters this column would be 42; the six extra ones move it to
        // 48. Licence 1 is written as "E".
        QCOMPARE(hugo.mid(48, 1), QStringLiteral("E"));
        // Hugo's time was given as 30.0040 in a class that counts tenths, but this file stops at
        // whole seconds.
        QCOMPARE(hugo.mid(49), QStringLiteral(" 30.00"));

        ExportResultsSlovak(rmScreen, 0, &h2);
        // The Slovak file starts with lines of its own before the results, so the first runner
        // stands at index 6.
        QCOMPARE(window.lines.at(0), QStringLiteral("# Identifikačné číslo: 20240501xx"));
        QCOMPARE(window.lines.at(1), QStringLiteral("# Dátum: 1.5.2024"));
        QCOMPARE(window.lines.at(2).size(), 46);
        QCOMPARE(window.lines.at(6), QStringLiteral("H2      3 LPU LPU8101234  30.00  "));
        // The window is a local object, so it has to be taken out before the test returns.
        SetReportWindowUi(nullptr);
    }

    // The main window's timed export writes the Czech file of every class with the times at
    // its control into "report<n>.txt" of the export folder.
    void timedExportWritesTheCzechFile()
    {
        buildEvent(StoreMode::Tables);
        TrknConfig.Exports = dir.filePath(QStringLiteral("exports"));
        QDir().mkpath(TrknConfig.Exports);
        // Has to come before RunTimedExport, because it installs the target that the timed run
        // calls. The target is taken out again below, so it does not outlast this test.
        InstallTimedResultExport();
        QVERIFY(RunTimedExport(5));
        SetTimedExportTarget(nullptr);
        const QByteArray written = ReadFileBytes(TimedExportFileName(5));
        QVERIFY(written.endsWith("\r\n"));
        // The same stored file as for the Czech export at control 5 in rankingFilesEqualGoldens:
        // the timed export must give exactly what a user gets by hand for these classes.
        compareWithGolden(written, QStringLiteral("results-czech-5.txt"));
    }

    // The pages: index.htm links every page under the name it was written with; a class name
    // gives a safe file name, and a control page sets its position apart from the class name.
    void htmlPagesAndLinks_data() { EventStore::modeRows(); }
    void htmlPagesAndLinks()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        const QString folder = dir.filePath(QStringLiteral("web/results"));
        QDir(folder).removeRecursively();
        // The last two arguments choose the table layout and the flags; both are off here, so the
        // pages are preformatted text.
        QVERIFY(WriteHtmlResults(1, 2, folder, false, false));
        QCOMPARE(HtmlPageFileName(QStringLiteral("D21/A"), 0), QStringLiteral("D21_A.htm"));
        QCOMPARE(HtmlPageFileName(QStringLiteral("H2"), 1), QStringLiteral("H2-1.htm"));
        QCOMPARE(HtmlPageFileName(QStringLiteral("H21"), 0), QStringLiteral("H21.htm"));
        QCOMPARE(HtmlPageFileName(QStringLiteral("H21"), 3), QStringLiteral("H21-3.htm"));
        QCOMPARE(HtmlPageFileName(QStringLiteral("H21"), 1), QString()); // not a radio control
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        // D10 has a page although nobody runs in it. Control 33 gives the two control pages, as
        // position 1 of H2 and position 3 of H21. By name, "H2-1.htm" comes before "H2.htm",
        // because "-" sorts before ".".
        QCOMPARE(files,
            QStringList({"D10.htm", "D21_A.htm", "H2-1.htm", "H2.htm", "H21-3.htm", "H21.htm",
                "index.htm"}));
        const QString index = FromAnsi(ReadFileBytes(folder + QStringLiteral("/index.htm")));
        // The links are written without quotes, so the address runs up to the closing bracket.
        // Blanks in it are encoded as %20, which is undone below to get the file name.
        static const QRegularExpression href(QStringLiteral("<A href=([^>]+)>"));
        QStringList linked;
        for (const auto &m : href.globalMatch(index))
            linked.append(m.captured(1).replace(QStringLiteral("%20"), QStringLiteral(" ")));
        // The folder listing is sorted by name, so the links need the same order before the two
        // lists can be compared. The index does not link itself and is taken out of the list.
        linked.sort();
        files.removeAll(QStringLiteral("index.htm"));
        QCOMPARE(linked, files);
        compareWithGolden(
            ReadFileBytes(folder + QStringLiteral("/index.htm")), QStringLiteral("index.htm"));
        compareWithGolden(
            ReadFileBytes(folder + QStringLiteral("/H21.htm")), QStringLiteral("H21.htm"));
        compareWithGolden(
            ReadFileBytes(folder + QStringLiteral("/H21-3.htm")), QStringLiteral("H21-3.htm"));
    }

    // At a control a run not competing is listed by its time, but takes no place and moves no
    // one down, as in every other list.
    void htmlControlPageLeavesRunsNotCompetingUnplaced()
    {
        buildEvent(StoreMode::OwnFiles);
        // At 19:00 Olga is faster than Adam with 20:30, so she would be first if her run counted.
        QVERIFY(StoreSplit(1, runIds.at(5), 3, 19.00, 8.00)); // Olga, ahead of Adam
        const QString folder = dir.filePath(QStringLiteral("web/nc"));
        QVERIFY(WriteHtmlResults(1, 2, folder, false, false));
        const QStringList rows = linesOf(ReadFileBytes(folder + QStringLiteral("/H21-3.htm")))
                                     .filter(QStringLiteral("19.00"));
        QCOMPARE(rows.size(), 1);
        // The column for the place is three characters wide and blank here, followed by two blanks
        // before the name.
        QVERIFY2(rows[0].startsWith(QStringLiteral("     Olga Šedá")), qPrintable(rows[0]));
        // Adam keeps the first place although Olga's row has the better time.
        QVERIFY(linesOf(ReadFileBytes(folder + QStringLiteral("/H21-3.htm")))
                    .filter(QStringLiteral("  1  Adam Novák"))
                    .size()
            == 1);
    }

    // A score class ranks more points first, then the shorter time, above 1000 points as below
    // them, on its finish page and in the IOF positions; a missing punch comes last without a
    // place, however many points it holds.
    void scoreClassRanksBestFirstPast1000Points_data() { EventStore::modeRows(); }
    void scoreClassRanksBestFirstPast1000Points()
    {
        QFETCH(StoreMode, mode);
        buildEvent(mode);
        // Added after buildEvent, so the other tests and the stored files do not know this class.
        const int32_t cls = EventStore::addClass(QStringLiteral("ROGAINE"), {0});
        QVERIFY(GetRecordById(rkClass, cls));
        ClassBuf.ScoringMode[1] = smScore;
        ClassBuf.ValidStage[1] = 1;
        WriteRecord(rkClass);
        struct Score
        {
            const char *name;
            double runTime;
            float points;
        };
        // Ida and Kim have equal points, so Kim's shorter time decides. Jan is the fastest but has
        // fewer points, and Leo has the most points but a missing punch. Ida stands before Kim, so
        // the order of entry cannot pass for the right ranking.
        const Score scores[] = {{"Ida", 60.00, 1400}, {"Jan", 40.00, 990}, {"Kim", 55.00, 1400},
            {"Leo", double(rsMissingPunch), 1500}};
        for (const Score &s : scores) {
            const int32_t person = EventStore::addPerson(QString::fromUtf8(s.name));
            EventStore::addRun(1, 0, 0, person, cls, [&](TRunRecord &run) {
                run.Run = true;
                run.StartTime = t(20.00);
                run.RunTime = t(s.runTime);
                // Leo's status is not a time to add to the start, so he gets no finish.
                run.FinishTime = s.runTime < double(rsWrongPunch) ? t(20.00 + s.runTime) : NoTime;
                run.Points = s.points;
            });
        }
        // Place, blank, name: Leo has no place, so his entry starts with the blank. The page and
        // the IOF file are both brought into this form.
        const QStringList expected {"1 Kim", "2 Ida", "3 Jan", " Leo"};

        const QString folder = dir.filePath(QStringLiteral("web/score"));
        QDir(folder).removeRecursively();
        QVERIFY(WriteHtmlResults(1, 1, folder, false, false));
        QStringList page;
        // Takes an optional place, two blanks and a one-word name. For Leo the blanks of the empty
        // place column are skipped and the first group stays empty.
        static const QRegularExpression row(QStringLiteral("^ *(\\d*)  (\\w+) "));
        for (const QString &line : linesOf(ReadFileBytes(folder + QStringLiteral("/ROGAINE.htm"))))
            if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
                page << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        QCOMPARE(page, expected);

        QFile::remove(reportFile());
        SetReportFileName(reportFile());
        ScriptedDialogs dialogs;
        dialogs.answers = {mrNo, mrNo};
        ExportResultsIofXml(rmTextFile, {QStringLiteral("ROGAINE")});
        // A name of one word is written as the family name. The position is optional within a
        // person's result, so Leo gives an empty group, and the dot has to match line ends because
        // a result spans several lines.
        static const QRegularExpression result(
            QStringLiteral(
                "<Family>(\\w+)</Family>.*?(?:<ResultPosition>(\\d+)</ResultPosition>.*?)?"
                "</PersonResult>"),
            QRegularExpression::DotMatchesEverythingOption);
        QStringList iof;
        for (const QRegularExpressionMatch &m :
            result.globalMatch(FromAnsi(ReadFileBytes(reportFile()))))
            iof << m.captured(2) + QLatin1Char(' ') + m.captured(1);
        QCOMPARE(iof, expected);
    }

    // Names that would clash with index.htm, another class or leave the folder get their own
    // safe pages.
    void htmlNamesNeverClash()
    {
        buildEvent(StoreMode::OwnFiles);
        for (const char *name : {"index", "../x", "H2-1", "Ženy A"})
            EventStore::addClass(QString::fromUtf8(name), {0});
        const QString folder = dir.filePath(QStringLiteral("web"));
        QVERIFY(WriteHtmlResults(1, 1, folder, true, false));
        // Without the number this page and the list of links would share index.htm.
        QCOMPARE(HtmlPageFileName(QStringLiteral("index"), 0), QStringLiteral("index_2.htm"));
        // The two dots and the slash each turn into an underscore, so the name can no longer lead
        // out of the folder.
        QCOMPARE(HtmlPageFileName(QStringLiteral("../x"), 0), QStringLiteral("___x.htm"));
        // H2-1.htm is the name of the page for position 1 of H2, a radio control, so the class
        // with that name has to step aside.
        QCOMPARE(HtmlPageFileName(QStringLiteral("H2-1"), 0), QStringLiteral("H2-1_2.htm"));
        QCOMPARE(HtmlPageFileName(QStringLiteral("Ženy A"), 0), QStringLiteral("Zeny A.htm"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Zeny A.htm")));
        // The file name loses its accent and its blank is encoded in the link, while the visible
        // text keeps the class name as entered.
        QVERIFY(FromAnsi(ReadFileBytes(folder + QStringLiteral("/index.htm")))
                    .contains(QStringLiteral("<A href=Zeny%20A.htm>Ženy A Finish</A> <BR>")));
        // The pages go into the subfolder "web", so a "../x" taken literally would have put x.htm
        // right here.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("x.htm")}), QStringList());
    }

    // With flags the rows show the club country's picture, converted once per country from
    // the program's Flags folder or the images folder; a country code that is not a plain code
    // names no file.
    void htmlFlagsAndTable()
    {
        buildEvent(StoreMode::OwnFiles);
        const QString program = dir.filePath(QStringLiteral("program"));
        ProgramFolder = program;
        TrknConfig.Images = dir.filePath(QStringLiteral("images"));
        QImage flag(24, 16, QImage::Format_RGB32);
        flag.fill(Qt::red);
        QVERIFY(QDir().mkpath(program + QStringLiteral("/Flags")));
        QVERIFY(QDir().mkpath(TrknConfig.Images));
        // One picture goes into each of the two places searched: CZE into the program's Flags
        // folder and SVK into the images folder.
        QVERIFY(flag.save(program + QStringLiteral("/Flags/CZE.bmp"), "BMP"));
        QVERIFY(flag.save(TrknConfig.Images + QStringLiteral("/SVK.bmp"), "BMP"));
        // DUP is a second club from CZE, which must not lead to a second picture. The country of
        // BAD is a path and must not be used as a file name.
        for (const auto &[shortName, country] : {std::pair {"DUP", "CZE"}, {"BAD", "../"}}) {
            QVERIFY(GetRecordById(rkClub, EventStore::addClub(QString::fromUtf8(shortName))));
            ClubBuf.Country = QString::fromUtf8(country);
            WriteRecord(rkClub);
        }
        const QString folder = dir.filePath(QStringLiteral("flags"));
        QVERIFY(WriteHtmlResults(1, 1, folder, true, true));
        // Cleared at once, so that later tests do not look into this folder.
        ProgramFolder.clear();
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name),
            QStringList({"CZE.jpg", "SVK.jpg"}));
        QImage jpeg;
        QVERIFY(jpeg.load(folder + QStringLiteral("/CZE.jpg"), "JPG"));
        // The conversion to JPEG keeps the size of the picture.
        QCOMPARE(jpeg.size(), QSize(24, 16));
        const QStringList page = linesOf(ReadFileBytes(folder + QStringLiteral("/H21.htm")));
        QVERIFY(page.contains(QStringLiteral("<TABLE width=100%>")));
        QVERIFY(page.contains(QStringLiteral("</TABLE>")));
        QVERIFY(page.contains(QStringLiteral(
            "<TR BGCOLOR=\"#e1ffe1\"><TD>  1 </TD><TD><IMG src=\"CZE.jpg\" height=16 width=24></TD>"
            "<TD>Adam Novák               </TD><TD>LPU</TD><TD>     45.10</TD></TR>")));
        // A country without a flag picture (XYZ) gets an empty cell: no page points at a
        // picture that is not there.
        int linked = 0;
        const QRegularExpression image(QStringLiteral("<IMG src=\"([^\"]*)\""));
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
            const QString text = FromAnsi(ReadFileBytes(folder + QLatin1Char('/') + name));
            for (const QRegularExpressionMatch &m : image.globalMatch(text)) {
                ++linked;
                QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + m.captured(1)),
                    qPrintable(name + QStringLiteral(": ") + m.captured(1)));
            }
        }
        // Without this the check above would also pass if the pages showed no picture at all.
        QVERIFY(linked > 0);
    }

    // Both kinds of page are HTML a browser reads without repair: no stray end tags, and in the
    // preformatted page the columns stay apart.
    void htmlPagesAreValid_data()
    {
        QTest::addColumn<bool>("table");
        QTest::newRow("table") << true;
        QTest::newRow("preformatted") << false;
    }
    void htmlPagesAreValid()
    {
        QFETCH(bool, table);
        buildEvent(StoreMode::OwnFiles);
        const QString folder = dir.filePath(table ? QStringLiteral("valid-t") : QStringLiteral("valid-p"));
        QVERIFY(WriteHtmlResults(1, 1, folder, table, false));
        for (const QString &page : QDir(folder).entryList({QStringLiteral("*.htm")})) {
            QProcess lint;
            // With --html the tool uses its HTML parser, which repairs a page and reports what it
            // had to repair. Only the two messages below are judged, not the exit code or other
            // remarks.
            lint.start(QStringLiteral("xmllint"),
                {QStringLiteral("--html"), QStringLiteral("--noout"), folder + QLatin1Char('/') + page});
            QVERIFY(lint.waitForFinished(60000));
            const QString messages = QString::fromLocal8Bit(lint.readAllStandardError());
            QVERIFY2(!messages.contains(QStringLiteral("Unexpected end tag")), qPrintable(page + messages));
            QVERIFY2(!messages.contains(QStringLiteral("Tag tr invalid")), qPrintable(page + messages));
        }
        if (!table) {
            const QStringList lines = linesOf(ReadFileBytes(folder + QStringLiteral("/H21.htm")));
            // Olga is not competing: no place, the mark "nC" and still her time. Cyril is
            // disqualified: the mark "DQ" and no time. The text is escaped here as well, so the
            // club "A&B" appears as "A&amp;B".
            QVERIFY(lines.contains(QStringLiteral("     Olga Šedá                 SKV nC   44.00")));
            QVERIFY(lines.contains(QStringLiteral("     Cyril Bílý                A&amp;B DQ        ")));
        }
    }

    // On a full disk (a file-size limit here) the IOF export and the HTML pages leave every file
    // whole or as it was before, and the failure names a file that was not written.
    void fullDiskLeavesNoCutFile_data()
    {
        QTest::addColumn<bool>("iof"); // else the HTML pages
        QTest::newRow("IOF XML") << true;
        QTest::newRow("HTML pages") << false;
    }
    void fullDiskLeavesNoCutFile()
    {
        QFETCH(bool, iof);
        buildEvent(StoreMode::OwnFiles);
        // Runs the chosen export into a folder and returns the text of its error boxes, or an
        // empty string if there were none. The same code serves the run without a limit and the
        // limited ones, so they differ only in the limit.
        const auto write = [&](const QString &folder) {
            QDir().mkpath(folder);
            ScriptedDialogs dialogs;
            dialogs.answers = {mrNo, mrNo};
            if (iof) {
                SetReportFileName(folder + QStringLiteral("/results.xml"));
                ExportResultsIofXml(rmTextFile,
                    {QStringLiteral("H21"), QStringLiteral("H2"), QStringLiteral("D21/A"),
                        QStringLiteral("D10")});
            } else {
                WriteHtmlResults(1, 2, folder, false, false);
            }
            QStringList errors;
            // The questions of the IOF export are boxes too, so only those of the error type are
            // taken.
            for (const ScriptedDialogs::Box &box : std::as_const(dialogs.boxes))
                if (box.type == mtError) errors.append(box.message);
            return errors.join(QLatin1Char('\n'));
        };
        const QString wholeFolder = dir.filePath(QStringLiteral("whole"));
        QDir(wholeFolder).removeRecursively();
        // A run without a limit has to succeed first; its files show what a whole file looks like.
        QCOMPARE(write(wholeFolder), QString());
        const QMap<QString, QByteArray> whole = FolderFiles(wholeFolder);
        QVERIFY(!whole.isEmpty());
        qsizetype largest = 0;
        for (const QByteArray &bytes : whole)
            largest = std::max(largest, bytes.size());
        const QString folder = dir.filePath(QStringLiteral("full"));
        // Once with files from an earlier export, which have to survive a failure, and once with
        // an empty folder, where a failed file must not leave a part behind.
        for (const bool withEarlier : {true, false}) {
            // The limits are taken from the largest file: 0, half of it, and one byte less than it
            // needs. That file cannot be written under any of them, so an error is certain, while
            // with the higher limits smaller files may still succeed.
            for (const rlim_t limit : {rlim_t(0), rlim_t(largest / 2), rlim_t(largest - 1)}) {
                QDir(folder).removeRecursively();
                QDir().mkpath(folder);
                QMap<QString, QByteArray> earlier;
                for (const QString &name : whole.keys()) {
                    if (!withEarlier) break;
                    // The text differs from any real export and contains the file's name, so an
                    // untouched earlier file can be told from a new or a cut one.
                    earlier.insert(name, "earlier " + name.toUtf8());
                    WriteFileBytes(folder + QLatin1Char('/') + name, earlier.value(name));
                }
                const LimitedRun run = RunWithFileSizeLimit(limit, [&] { return write(folder); });
                // The run has to end by itself with status 0; being stopped by the limit would not
                // count as handling the error.
                QVERIFY(run.Exited);
                QCOMPARE(run.Status, 0);
                QVERIFY2(!run.Report.isEmpty(), qPrintable(QString::number(limit)));
                // Compares the folder with the whole and the earlier files and with the reported
                // errors; an empty text means that nothing was found.
                const QString fault = CutOrUnreportedFiles(folder, whole, earlier, run.Report);
                QVERIFY2(
                    fault.isEmpty(), qPrintable(QStringLiteral("limit %1: ").arg(limit) + fault));
            }
        }
    }

    // A folder that cannot be created ends the pages with a message, not a crash.
    void htmlUnwritableFolderIsReported()
    {
        buildEvent(StoreMode::OwnFiles);
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        // A plain file stands where a parent folder would be needed, so creating "web" below it
        // has to fail.
        WriteFileBytes(blocker, "file");
        ScriptedDialogs dialogs;
        QVERIFY(!WriteHtmlResults(1, 1, blocker + QStringLiteral("/web"), false, false));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().type, mtError);
    }
};

// No GUI application is started: QImage works without one, and the dialogs and the report window
// are replaced by test objects.
QTEST_GUILESS_MAIN(TestResultExports)
#include "tst_resultexports.moc"
