#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/EntryRecords.h"
#include "reports/ListBuilder.h"
#include "reports/ReportSink.h"
#include "reports/SplitLists.h"
#include "reports/WebNames.h"
#include "support/ListEvent.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

namespace {

const QString Golden = QStringLiteral(TRELKIN_FIXTURES "/reports/splitlists/");

void compareLines(const QStringList &lines, const QStringList &expected)
{
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
}

} // namespace

class TestSplitLists : public QObject
{
    Q_OBJECT

    ListEvent event;
    QTemporaryDir dir;
    const QStringList classes {QStringLiteral("H21"), QStringLiteral("D21")};

    QString reportFile() const { return dir.filePath(QStringLiteral("list.txt")); }

    void compareGolden(const QString &file, const QString &golden)
    {
        if (qEnvironmentVariableIsSet("TRELKIN_WRITE_GOLDENS"))
            WriteFileBytes(Golden + golden, ReadFileBytes(file));
        compareLines(ListEvent::reportLines(file), ListEvent::reportLines(Golden + golden));
    }

private Q_SLOTS:
    void init()
    {
        ResetListOptions();
        ResetReportSink();
        SetRouteLineFormatter(nullptr);
    }
    void cleanup()
    {
        SetRouteLineFormatter(nullptr);
        ResetReportSink();
        event.store.close();
    }

    // The split-time list: two splits to a row, so three controls give a second header and row
    // line; a missing split ends the competitor's times; a disqualified run has no place.
    void splitListEqualsGolden_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("places");
        QTest::addColumn<QString>("golden");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "places") << true << "splits.txt";
            EventStore::modeRow(name, mode, "no places") << false << "splits-noplaces.txt";
        }
    }
    void splitListEqualsGolden()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, places);
        QFETCH(QString, golden);
        QVERIFY(event.build(mode));
        ListOptions.STPlaces = places;
        ListOptions.ResultID = !places;
        SetReportFileName(reportFile());
        QVERIFY(WriteSplitTimeResults(rmTextFile, classes));
        compareGolden(reportFile(), golden);
    }

    // A course in free order lists the punches read from the card.
    void freeOrderCourseListsPunches()
    {
        QVERIFY(event.build(StoreMode::OwnFiles));
        QVERIFY(ReadRecordById(rkCourse, event.courseA));
        CourseBuf.FreeSequence = 1;
        GotoRecord(rkCourse, event.courseA);
        WriteRecord(rkCourse);
        // Adam's card holds a code that is no control of the course.
        QVERIFY(FindPunch(1, 500001, 0, 2));
        PunchBuf.ContCode = 77;
        WriteCurrentRecord(rkPunch);
        SetReportFileName(reportFile());
        QVERIFY(WriteSplitTimeResults(rmTextFile, {QStringLiteral("H21")}));
        compareGolden(reportFile(), QStringLiteral("splits-punches.txt"));
    }

    // One file per class; a disqualified runner has no competitor line but its route; a runner
    // without club or picture gets "xxx".
    void animationFilesEqualGoldens_data() { EventStore::modeRows(); }
    void animationFilesEqualGoldens()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(event.build(mode));
        // Cyril (disqualified) ran a recorded route.
        QVERIFY(ReadDataBackCasEtaZav(1, 3));
        RunBuf.Id_Line = 7;
        WriteCurrentRecord(rkRun);
        SetRouteLineFormatter([](int line, int competitor, double x, double y) {
            return QStringLiteral("l %1 2 %2 %3 ").arg(line).arg(competitor).arg(x + y);
        });
        const QString images = dir.filePath(QStringLiteral("images"));
        QDir().mkpath(images);
        TrknConfig.Images = images;
        WriteFileBytes(images + QStringLiteral("/_list.txt"),
            ToAnsi(QStringLiteral("; comment\r\nadam01;Adam Novák\r\n")));
        const QString folder = dir.filePath(QStringLiteral("web"));
        QDir().mkpath(folder);
        // A timer that runs while the export processes messages (the speaker's refresh, a live
        // record) leaves other records in the buffers: the files are the same.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] {
            ++ticks;
            InitRunBuffer();
            InitClassBuffer();
        });
        timer.start(0);
        QVERIFY(WriteClassAnimationData(rmBuildOnly,
            {QStringLiteral("H21"), QStringLiteral("D21"), QStringLiteral("R3")}, folder, 1.5,
            2.0));
        timer.stop();
        QVERIFY(ticks > 0);
        // Each beside its script, for pages opened from a folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
            QStringList({"class_D21.dat", "class_D21.dat.js", "class_H21.dat", "class_H21.dat.js",
                "class_R3.dat", "class_R3.dat.js"}));
        compareGolden(folder + QStringLiteral("/class_H21.dat"), QStringLiteral("class_H21.dat"));
        compareGolden(folder + QStringLiteral("/class_D21.dat"), QStringLiteral("class_D21.dat"));
        // The relay has no runs of its own: its page's player gets the courses of its legs.
        const QStringList relay
            = QString::fromLatin1(ReadFileBytes(folder + QStringLiteral("/class_R3.dat")))
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(relay.size(), 3);
        for (const QString &line : relay)
            QVERIFY2(line.startsWith(QStringLiteral("c ")), qPrintable(line));
    }

    void encodeWebTime_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("encoded");
        QTest::newRow("zero key") << 0 << 12.34 << 48.34;
        QTest::newRow("key 21") << 21 << 12.34 << double((12 ^ 21) * 4) + 0.34;
        QTest::newRow("key above 111") << 132 << 30.5 << double((30 ^ 21) * 4) + 0.5;
        QTest::newRow("two decimals kept") << 0 << 1.456 << 4.46;
        QTest::newRow("half to even") << 0 << 2.125 << 8.12;
    }
    void encodeWebTime()
    {
        QFETCH(int, key);
        QFETCH(double, x);
        QFETCH(double, encoded);
        QCOMPARE(EncodeWebTime(key, x), encoded);
    }

    void cleanWebFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank and dash") << "H 21-A"
                                        << "H.21.A";
        QTest::newRow("removed characters") << "a,b_c\"d/e+f'g"
                                            << "abcdefg";
        QTest::newRow("diacritics") << "Žáci Ř"
                                    << "Zaci.R";
        QTest::newRow("no folder") << "../x"
                                   << "..x";
    }
    void cleanWebFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(CleanWebFileName(text), name);
    }
};

QTEST_GUILESS_MAIN(TestSplitLists)
#include "tst_splitlists.moc"
