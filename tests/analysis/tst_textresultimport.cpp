// The text result imports on a real event in both store modes: one list per known layout and an
// SWE file give the expected competitors, results, splits, punches and clubs; the time texts and
// line edge cases; a file that cannot be read; and the records written after a deletion, in the
// first of two stages, with cards other runs already hold.

#include "analysis/AnalysisCore.h"
#include "analysis/TextResultImport.h"
#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/EntryRecords.h"
#include "data/RunnerList.h"
#include "platform/CodePage.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/FailingCommits.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedFileDialog.h"
#include "support/TestFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

namespace {

QString timeText(const TPackedTime &time)
{
    return time.Minutes >= NoTime.Minutes ? QStringLiteral("-")
                                          : QString::number(PackedToMinSec(time), 'f', 2);
}

// "name|club|result|abs/leg ..." of the person's run in the current stage.
QString runnerText(int32_t personId)
{
    LoadCompetitor(personId, false);
    const QString name = PersonBuf.Name;
    const QString club = ClubNameById(PersonBuf.Id_Club);
    if (!ReadDataBackCasEtaZav(CurrentStage, personId)) return name + QStringLiteral("|no run");
    const TRunRecord run = RunBuf;
    QStringList splits;
    for (int k = 1; FindSplit(CurrentStage, run.Header.Id, k); ++k)
        splits << timeText(SplitBuf.AbsTime) + QLatin1Char('/') + timeText(SplitBuf.SplitTime);
    return QStringList {name, club, timeText(run.RunTime), splits.join(QLatin1Char(' '))}.join(
        QLatin1Char('|'));
}

QStringList runnersFrom(int32_t firstPersonId)
{
    QStringList runners;
    for (int32_t id : EventStore::liveIds(rkPerson)) {
        if (id >= firstPersonId) runners << runnerText(id);
    }
    return runners;
}

// A course of stage 1 through 31, 32, 33 and a class on it.
int32_t addClassWithCourse(const QString &name)
{
    CurrentStage = 1;
    const int32_t course
        = CourseFixture::store(CourseFixture::singleCourse(QStringLiteral("A"), {31, 32, 33}));
    return EventStore::addClass(name, {course, course});
}

QString fixture(const QString &name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/analysis/") + name;
}

TImportTextLayout preset(int item)
{
    TImportTextLayout layout;
    ApplyImportTextPreset(item, layout);
    return layout;
}

bool writeLines(const QString &fileName, const QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (const QString &line : lines)
        file.write(ToAnsi(line) + "\r\n");
    return true;
}

// `text` put at column `column` (from 1) of the line, blanks before it.
QString at(QString line, int column, const QString &text)
{
    if (line.size() < column - 1 + text.size()) line = line.leftJustified(column - 1 + text.size());
    return line.replace(column - 1, text.size(), text);
}

} // namespace

class TestTextResultImport : public QObject
{
    Q_OBJECT
    EventStore store;
    ScriptedDialogs dialogs;

private Q_SLOTS:
    void cleanup()
    {
        dialogs.boxes.clear();
        store.close();
        CurrentStage = 1;
        ResetProgramOptions();
    }

    void eachKnownLayoutImports_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QStringList>("runners");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "OE 2000")
                << "oe2000.txt" << int(itOE2000)
                << QStringList {
                       "Novák Jan|Lokomotiva Brno|20.10|5.31/5.31 11.02/5.31 17.45/6.43 20.10/2.25",
                       "Svoboda Petr|SK Praha|22.40|6.00/6.00 12.30/6.30 19.05/6.35 22.40/3.35",
                       "Dvořák Karel|Lokomotiva Brno|-|7.10/7.10 -/- 21.00/-",
                   };
            EventStore::modeRow(name, mode, "N3SPORT")
                << "n3sport.txt" << int(itN3Sport)
                << QStringList {
                       "Nováková Eva|OK Jihlava|79.15|5.31/5.31 11.02/5.31 62.45/51.43 79.15/16.30",
                       "Malá Jana|OK Jihlava|79.40|6.00/6.00 12.30/6.30 63.05/50.35 79.40/16.35",
                   };
            // Its club text would lie on the next competitor's first line: a long name there
            // makes no club.
            EventStore::modeRow(name, mode, "O-Ringen 1999")
                << "oringen1999.txt" << int(itORingen1999)
                << QStringList {
                       "Ek Per||65.20|10.00/10.00 30.15/20.15 60.01/29.46 65.20/5.19",
                       "Berggren Olle-Karl||70.00|11.00/11.00 31.15/20.15 61.01/29.46 70.00/8.59",
                   };
            EventStore::modeRow(name, mode, "O-Ringen 2000")
                << "oringen2000.txt" << int(itORingen2000)
                << QStringList {
                       "Lind Anna|IFK Lidingö|45.12|10.00/10.00 20.30/10.30 40.00/19.30 45.12/5.12",
                       "Olsson Eva|OK Ravinen|47.00|10.30/10.30 21.00/10.30 41.00/20.00 47.00/6.00",
                   };
        }
    }
    void eachKnownLayoutImports()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QString, file);
        QFETCH(int, layout);
        QFETCH(QStringList, runners);
        QVERIFY(store.open(mode));
        // The list's own class titles choose the class, whatever was chosen to begin with.
        const int32_t start = addClassWithCourse(QStringLiteral("START"));
        for (const char *name : {"H21", "D21"})
            addClassWithCourse(QLatin1String(name));
        QVERIFY(ImportTextResults(fixture(file), start, preset(layout)));
        QCOMPARE(runnersFrom(1), runners);
        for (int32_t id : EventStore::liveIds(rkPerson)) {
            ReadDataBackCasEtaZav(1, id);
            QVERIFY(RunBuf.Id_Categ != start);
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.startsWith(
            QStringLiteral("Import has finished: %1 runners, 0 classes and ").arg(runners.size())));
    }

    // Each run's punches lie under its own card and use, with the course's codes and the split
    // times, so the animation finds them through the run.
    void punchesFoundByTheRunsCard_data() { EventStore::modeRows(); }
    void punchesFoundByTheRunsCard()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        QVERIFY(ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));
        const QList<int32_t> persons = EventStore::liveIds(rkPerson);
        QCOMPARE(persons.size(), 3);
        QStringList punches;
        for (int32_t id : persons) {
            QVERIFY(ReadDataBackCasEtaZav(1, id));
            const TRunRecord run = RunBuf;
            QCOMPARE(run.ChipNo, id);
            QStringList own;
            for (int k = 1; FindPunch(1, run.ChipNo, run.ChipUse, k); ++k)
                own << QStringLiteral("%1@%2")
                           .arg(PunchBuf.ContCode)
                           .arg(timeText(PunchBuf.PunchTime));
            punches << QString::number(run.PunchesNo) + QLatin1Char(':')
                    + own.join(QLatin1Char(' '));
        }
        QCOMPARE(punches[0], QStringLiteral("3:31@5.31 32@11.02 33@17.45 21@20.10"));
        // A split without a time keeps its punch, without a time.
        QCOMPARE(punches[2], QStringLiteral("2:31@7.10 32@- 33@21.00"));
    }

    // A card numbered 1, read at the finish without a run, left punches under the number the
    // first new competitor's run takes as its card: that run holds the file's punches alone.
    void punchesLeftUnderTheNewRunsCard_data() { EventStore::modeRows(); }
    void punchesLeftUnderTheNewRunsCard()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        for (int n = 1; n <= 6; ++n)
            QVERIFY(AppendPunch(1, 0, n, 90 + n, n));
        QVERIFY(ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));
        QVERIFY(ReadDataBackCasEtaZav(1, EventStore::liveIds(rkPerson).value(0)));
        QCOMPARE(RunBuf.ChipNo, 1);
        QCOMPARE(int(RunBuf.ChipUse), 0);
        QStringList own;
        for (int k = 1; FindPunch(1, 1, 0, k); ++k)
            own << QString::number(PunchBuf.ContCode);
        QCOMPARE(own, QStringList({"31", "32", "33", "21"}));
    }

    // Ten runs of the stage hold the number the first new competitor's run would take as its
    // card: that runner is left out and the user is told its line; the others import.
    void cardOfTenRunsLeavesTheLineOut_data() { EventStore::modeRows(); }
    void cardOfTenRunsLeavesTheLineOut()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const int32_t firstNew = 11;
        for (int use = 0; use < 10; ++use) {
            const int32_t person = EventStore::addPerson(QStringLiteral("Holder %1").arg(use));
            EventStore::addRun(1, 0, 0, person, h21, [use, firstNew](TRunRecord &r) {
                r.ChipNo = firstNew;
                r.ChipUse = uint8_t(use);
            });
        }
        QCOMPARE(EventStore::liveIds(rkPerson).last(), firstNew - 1);
        QVERIFY(ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));
        QCOMPARE(dialogs.boxes.size(), 2);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("E-card 11 is used ten times in this stage already, line 4 of file "
                           "oe2000.txt was not imported."));
        const QStringList runners = runnersFrom(firstNew);
        QCOMPARE(runners.size(), 2);
        QVERIFY(runners[0].startsWith(QStringLiteral("Svoboda Petr|SK Praha|22.40|")));
        QVERIFY(runners[1].startsWith(QStringLiteral("Dvořák Karel|Lokomotiva Brno|")));
    }

    // A club line naming a known club reuses it; a new club takes its code from "countries.csv"
    // or a number no club uses; the competitor's first line gives the club of the empty name.
    void clubsOfTheClubLines_data() { EventStore::modeRows(); }
    void clubsOfTheClubLines()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const int32_t praha = EventStore::addClub(QStringLiteral("2"), QStringLiteral("SK Praha"));
        // Named in the letter case of the file that start-up restores.
        QVERIFY(writeLines(store.importFolder() + QStringLiteral("/Countries.csv"),
            {QStringLiteral("SWE;Lokomotiva"), QStringLiteral("CZEBRN;Lokomotiva Brno")}));
        QVERIFY(ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));
        QStringList clubs;
        for (int32_t id : EventStore::liveIds(rkClub)) {
            ReadRecordById(rkClub, id);
            clubs << ClubBuf.ShortName + QLatin1Char('/') + ClubBuf.Name + QLatin1Char('/')
                    + ClubBuf.Country;
        }
        clubs.sort();
        // The club of the empty name takes the number after club "2", which is taken.
        QCOMPARE(clubs, (QStringList {"2/SK Praha/CZE", "3//", "CZEBRN/Lokomotiva Brno/CZE"}));
        LoadCompetitor(EventStore::liveIds(rkPerson)[1], false);
        QCOMPARE(int(PersonBuf.Id_Club), praha);
    }

    // Time texts, line edge cases and the split line's place, each on the first runner of a
    // one-runner list.
    void editedLists_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("splits");
        QTest::addColumn<QString>("runner");
        QTest::newRow("blank result")
            << int(itOE2000) << "" << QStringList {"5:31"} << "Runner|-|5.31/5.31";
        QTest::newRow("dash in a split")
            << int(itOE2000) << "9:00" << QStringList {"5:31-2", "-", "9:00"}
            << "Runner|9.00|5.31/5.31 -/- 9.00/-";
        QTest::newRow("hours format, three parts")
            << int(itN3Sport) << "1:19:15" << QStringList {"1.19.15"} << "Runner|79.15|79.15/79.15";
        QTest::newRow("hours format, two parts")
            << int(itN3Sport) << "79.15" << QStringList {"79:15"} << "Runner|79.15|79.15/79.15";
        QTest::newRow("beyond the record's minutes")
            << int(itOE2000) << "99999" << QStringList {"40000", "2:00"} << "Runner|-|-/- 2.00/-";
        QTest::newRow("seconds beyond a minute")
            << int(itOE2000) << "5.75" << QStringList {"5:75", "7:00"} << "Runner|-|-/- 7.00/-";
        QTest::newRow("minutes format, no time")
            << int(itOE2000) << "0.00" << QStringList {"0:00", "3:00"} << "Runner|-|-/- 3.00/-";
    }
    void editedLists()
    {
        QFETCH(int, layout);
        QFETCH(QString, result);
        QFETCH(QStringList, splits);
        QFETCH(QString, runner);
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const TImportTextLayout values = preset(layout);
        const int resultWidth = values.FormatResults == 0 ? 6 : 8;
        QString first = at(QString(), values.NameBegin, QStringLiteral("Runner"));
        first = at(first, values.Result, result.rightJustified(resultWidth));
        QString splitLine = values.RowSplits == 0 ? first : QString();
        for (int k = 0; k < splits.size(); ++k) {
            splitLine = at(splitLine, values.SplitStart + k * values.SplitNext,
                splits[k].rightJustified(values.SplitWidth));
        }
        QStringList lines {first};
        if (values.RowSplits == 0)
            lines[0] = splitLine;
        else
            lines << splitLine;
        // The file ends in blank lines, as lists often do: they add nobody.
        lines << QString() << QString();
        const QString file = store.importFolder() + QStringLiteral("/list.txt");
        QVERIFY(writeLines(file, lines));
        QVERIFY(ImportTextResults(file, h21, values));
        QCOMPARE(runnersFrom(1).size(), 1);
        QString text = runnersFrom(1).value(0);
        text.remove(QStringLiteral("Runner||")).prepend(QStringLiteral("Runner|"));
        QCOMPARE(text, runner);
    }

    // The result of a class timed in tenths is two characters wider (" 45:12,3"), by the class
    // of the title above it and not the one the import began in; a class timed in hundredths
    // keeps the plain width, so " 47:00,25" reads as 47:00.
    void resultOfAClassTimedInTenths()
    {
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const int32_t d21 = addClassWithCourse(QStringLiteral("D21"));
        const QList<QPair<int32_t, int>> precisions {{h21, 1}, {d21, 2}};
        for (const auto &[id, precision] : precisions) {
            QVERIFY(GetRecordById(rkClass, id));
            ClassBuf.Tenths[1] = uint8_t(precision);
            WriteRecord(rkClass);
        }
        QVERIFY(ImportTextResults(
            fixture(QStringLiteral("oringen2000-tenths.txt")), d21, preset(itORingen2000)));
        QStringList runs;
        for (int32_t id : EventStore::liveIds(rkPerson)) {
            LoadCompetitor(id, false);
            const QString name = PersonBuf.Name;
            QVERIFY(ReadDataBackCasEtaZav(1, id));
            runs << ClassNameById(RunBuf.Id_Categ) + QLatin1Char('|') + name + QLatin1Char('|')
                    + QString::number(PackedToMinSec(RunBuf.RunTime), 'f', 3) + QLatin1Char('/')
                    + QString::number(PackedToMinSec(RunBuf.FinishTime), 'f', 3);
        }
        QCOMPARE(
            runs, (QStringList {"H21|Lind Anna|45.123/45.123", "D21|Olsson Eva|47.000/47.000"}));
    }

    // A line is read whole: split 50 of a line of 1,100 characters is stored.
    void aLineOverAThousandCharacters()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        TImportTextLayout layout;
        layout.NameBegin = 1;
        layout.Result = 21;
        layout.SplitStart = 101;
        layout.SplitWidth = 20;
        layout.SplitNext = 20;
        layout.RowComp = 1;
        QString line = at(QStringLiteral("Long Line"), 21, QStringLiteral(" 50.00"));
        for (int k = 1; k <= 50; ++k)
            line = at(line, 101 + (k - 1) * 20, QString::number(k).rightJustified(20));
        QVERIFY(line.size() > 1000);
        const QString file = store.importFolder() + QStringLiteral("/long.txt");
        QVERIFY(writeLines(file, {line}));
        QVERIFY(ImportTextResults(file, h21, layout));
        ReadDataBackCasEtaZav(1, EventStore::liveIds(rkPerson).value(0));
        QVERIFY(FindSplit(1, RunBuf.Header.Id, 50));
        QCOMPARE(timeText(SplitBuf.AbsTime), QStringLiteral("50.00"));
        QVERIFY(!FindSplit(1, RunBuf.Header.Id, 51));
        QCOMPARE(int(RunBuf.PunchesNo), 49);
    }

    void sweFile_data() { EventStore::modeRows(); }
    void sweFile()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        QVERIFY(ImportSWEFile(fixture(QStringLiteral("swe.txt"))));
        QStringList runners;
        for (int32_t id : EventStore::liveIds(rkPerson)) {
            ReadDataBackCasEtaZav(1, id);
            runners << ClassNameById(RunBuf.Id_Categ) + QLatin1Char('|') + runnerText(id);
        }
        // A line with fewer than 9 fields gets no time; a line numbered 0 only its class.
        QCOMPARE(runners,
            (QStringList {"H21|Novák Jan||20.10|5.31/5.31 11.02/5.31 17.45/6.43 20.10/2.25",
                "H21|Short Line||-|", "D10|Malá Jana||25.00|6.40/6.40"}));
        // The split after an empty one has no leg time, and splits after a gap stay where
        // their number puts them.
        ReadDataBackCasEtaZav(1, EventStore::liveIds(rkPerson)[2]);
        QVERIFY(!FindSplit(1, RunBuf.Header.Id, 2));
        QVERIFY(FindSplit(1, RunBuf.Header.Id, 3));
        QCOMPARE(timeText(SplitBuf.AbsTime) + QLatin1Char('/') + timeText(SplitBuf.SplitTime),
            QStringLiteral("21.40/-"));
        QVERIFY(FindSplit(1, RunBuf.Header.Id, 4));
        QCOMPARE(timeText(SplitBuf.SplitTime), QStringLiteral("3.20"));
        QCOMPARE(FindClassId(QStringLiteral("H21")), h21);
        QCOMPARE(EventStore::liveIds(rkClass).size(), 2);
    }

    // A class without a course gets one of its split count, the last split being the finish, so
    // the analysis shows every split and the finish. Blanks after the last split of a line are
    // no splits.
    void classWithoutCourseGetsItsSplitCount_data()
    {
        QTest::addColumn<bool>("swe");
        QTest::addColumn<bool>("padded");
        QTest::newRow("SWE") << true << false;
        QTest::newRow("fixed columns") << false << false;
        QTest::newRow("fixed columns, lines padded") << false << true;
    }
    void classWithoutCourseGetsItsSplitCount()
    {
        QFETCH(bool, swe);
        QFETCH(bool, padded);
        QVERIFY(store.open(StoreMode::Tables));
        QString file = fixture(swe ? QStringLiteral("swe.txt") : QStringLiteral("oe2000.txt"));
        if (padded) {
            QStringList lines = FromAnsi(ReadFileBytes(file)).split(QStringLiteral("\r\n"));
            for (QString &line : lines)
                line = line.leftJustified(200);
            file = store.importFolder() + QStringLiteral("/padded.txt");
            QVERIFY(writeLines(file, lines));
        }
        if (swe) {
            QVERIFY(ImportSWEFile(file));
        } else {
            const int32_t h21 = EventStore::addClass(QStringLiteral("H21"), {});
            QVERIFY(ImportTextResults(file, h21, preset(itOE2000)));
        }
        FillClassRunnerList(QStringLiteral("H21"), true);
        LoadAnalysisData(QStringLiteral("H21"));
        QCOMPARE(AnalysisControlCount, 3);
        QCOMPARE(AnalysisNames[1], QStringLiteral("Novák Jan"));
        QCOMPARE(timeText(AnalysisAccTimes[1][1]), QStringLiteral("5.31"));
        QCOMPARE(timeText(AnalysisAccTimes[1][4]), QStringLiteral("20.10"));
        ReadDataBackCasEtaZav(1, EventStore::liveIds(rkPerson).first());
        QVERIFY(!FindSplit(1, RunBuf.Header.Id, 5));
        if (swe) {
            QCOMPARE(dialogs.boxes.last().message,
                QStringLiteral("Import has finished: 3 runners, 2 classes and 0 clubs added."));
        }
    }

    // A file of another layout or no text at all adds nothing, not classes and runners of junk,
    // nor does one with an SWE line of more splits than a course holds; a file imported before
    // is imported again only when the user says so.
    void foreignFileIsRefused_data()
    {
        QTest::addColumn<bool>("swe");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        const QString nothingFits = QStringLiteral(
            "Nothing in file foreign.txt fits the chosen layout; nothing was imported.");
        const QByteArray csv = ReadFileBytes(fixture(QStringLiteral("oe2003.csv")));
        QByteArray binary;
        uint32_t x = 12345;
        for (int i = 0; i < 4000; ++i) {
            x = x * 1103515245u + 12345u;
            binary.append(char(x >> 24));
        }
        QTest::newRow("OE2003 CSV as SWE") << true << csv << nothingFits;
        QTest::newRow("binary as SWE") << true << binary << nothingFits;
        QTest::newRow("OE2003 CSV as fixed columns") << false << csv << nothingFits;
        QTest::newRow("binary as fixed columns") << false << binary << nothingFits;
        // 101 splits would reach the records of the next line's run.
        QTest::newRow("SWE line of 101 splits")
            << true << ReadFileBytes(QStringLiteral(TRELKIN_FIXTURES "/damaged/swe-101-splits.txt"))
            << "Wrong value on line 1 of file foreign.txt: number of splits \"101\"";
    }
    void foreignFileIsRefused()
    {
        QFETCH(bool, swe);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QVERIFY(store.open(StoreMode::OwnFiles));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const QString file = store.importFolder() + QStringLiteral("/foreign.txt");
        WriteFileBytes(file, bytes);
        QVERIFY(!(swe ? ImportSWEFile(file) : ImportTextResults(file, h21, preset(itOE2000))));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message, refusal);
        QCOMPARE(EventStore::liveIds(rkClass).size(), 1);
        QVERIFY(EventStore::liveIds(rkPerson).isEmpty());
        QVERIFY(EventStore::liveIds(rkClub).isEmpty());
    }

    void importedAgainOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("swe");
        QTest::newRow("SWE") << true;
        QTest::newRow("fixed columns") << false;
    }
    void importedAgainOnlyWhenAsked()
    {
        QFETCH(bool, swe);
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const auto import = [&] {
            return swe
                ? ImportSWEFile(fixture(QStringLiteral("swe.txt")))
                : ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000));
        };
        QVERIFY(import());
        const qsizetype runners = EventStore::liveIds(rkPerson).size();
        dialogs.boxes.clear();
        dialogs.answers = {mrNo};
        QVERIFY(!import());
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].message,
            QStringLiteral("%1 of the %1 runners of file %2 are in this stage already. Import the "
                           "file again?")
                .arg(runners)
                .arg(swe ? QStringLiteral("swe.txt") : QStringLiteral("oe2000.txt")));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), runners);
        dialogs.answers = {mrYes};
        QVERIFY(import());
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 2 * runners);
    }

    // An SWE file saved as UTF-8 keeps its letters.
    void sweFileInUtf8()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        const QString file = store.importFolder() + QStringLiteral("/utf8.txt");
        WriteFileBytes(file, FromAnsi(ReadFileBytes(fixture(QStringLiteral("swe.txt")))).toUtf8());
        QVERIFY(ImportSWEFile(file));
        LoadCompetitor(EventStore::liveIds(rkPerson).first(), false);
        QCOMPARE(PersonBuf.Name, QStringLiteral("Novák Jan"));
    }

    // A commit that fails has been reported; the imports say they failed and place nothing.
    void aFailedCommitIsNoSuccess()
    {
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        {
            const FailingCommits failing({rkClub, rkPerson, rkRun, rkSplit, rkPunch});
            QVERIFY(failing.Armed());
            QVERIFY(!ImportSWEFile(fixture(QStringLiteral("swe.txt"))));
            QVERIFY(
                !ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));
        }
        QCOMPARE(dialogs.boxes.size(), 2);
        for (const auto &box : std::as_const(dialogs.boxes))
            QCOMPARE(box.message,
                QStringLiteral("The changes could not be stored in the event's tables."));
        QCOMPARE(EventStore::liveIds(rkRun).size(), 0);
    }

    // The menu command asks for the file in the import folder; Cancel imports nothing.
    void sweCommandAsksForTheFile()
    {
        QVERIFY(store.open(StoreMode::OwnFiles));
        TrknConfig.SaveWhenExport = true;
        const QString file = store.importFolder() + QStringLiteral("/sub/swe.txt");
        QVERIFY(QDir().mkpath(store.importFolder() + QStringLiteral("/sub")));
        QVERIFY(QFile::copy(fixture(QStringLiteral("swe.txt")), file));
        ScriptedFileDialog files;
        files.answers << QString() << file;
        ImportSWESplitTimes();
        QVERIFY(EventStore::liveIds(rkPerson).isEmpty());
        ImportSWESplitTimes();
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 3);
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests[0].InitialFolder, store.importFolder());
        QVERIFY(!files.requests[0].Save);
        // The chosen file's folder is remembered, as the fixed-column import does.
        QCOMPARE(TrknConfig.Exports, store.importFolder() + QStringLiteral("/sub/"));
    }

    void fileThatCannotBeRead_data()
    {
        QTest::addColumn<bool>("swe");
        QTest::newRow("fixed columns") << false;
        QTest::newRow("SWE") << true;
    }
    void fileThatCannotBeRead()
    {
        QFETCH(bool, swe);
        QVERIFY(store.open(StoreMode::Tables));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        const QString missing = store.importFolder() + QStringLiteral("/missing.txt");
        QVERIFY(
            !(swe ? ImportSWEFile(missing) : ImportTextResults(missing, h21, preset(itOE2000))));
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].message.contains(missing));
        QVERIFY(EventStore::liveIds(rkPerson).isEmpty());
        QCOMPARE(EventStore::liveIds(rkClass).size(), 1);
        dialogs.boxes.clear();
    }

    // After a deletion, with stage 1 current in a two-stage event and two of the new ids held
    // as cards by other runs: each run of stage 1 takes its person id as card under the first
    // free use, its punches lie there, and the other runs stay as they were.
    void rightRecordsAfterDeletionInFirstOfTwoStages_data() { EventStore::modeRows(); }
    void rightRecordsAfterDeletionInFirstOfTwoStages()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(store.open(mode, 2));
        const int32_t h21 = addClassWithCourse(QStringLiteral("H21"));
        QList<int32_t> others;
        for (int card : {4, 5, 6}) {
            const int32_t person = EventStore::addPerson(QStringLiteral("Holder %1").arg(card));
            EventStore::addRun(1, 0, 0, person, h21, [card](TRunRecord &r) { r.ChipNo = card; });
            EventStore::addRun(2, 0, 0, person, h21);
            others << person;
        }
        DeleteCompetitor(others.takeLast());
        QVERIFY(ImportTextResults(fixture(QStringLiteral("oe2000.txt")), h21, preset(itOE2000)));

        QList<int32_t> imported = EventStore::liveIds(rkPerson);
        for (int32_t id : others)
            imported.removeOne(id);
        QCOMPARE(imported.size(), 3);
        QCOMPARE(runnersFrom(imported[0]).value(0),
            QStringLiteral(
                "Novák Jan|Lokomotiva Brno|20.10|5.31/5.31 11.02/5.31 17.45/6.43 20.10/2.25"));
        for (int32_t id : imported) {
            QVERIFY(ReadDataBackCasEtaZav(1, id));
            const TRunRecord run = RunBuf;
            QCOMPARE(run.ChipNo, id);
            const int heldBefore = id == 4 || id == 5 ? 1 : 0;
            QCOMPARE(int(run.ChipUse), heldBefore);
            QVERIFY(FindPunch(1, id, heldBefore, 1));
            QCOMPARE(int(PunchBuf.ContCode), 31);
            if (heldBefore) QVERIFY(!FindPunch(1, id, 0, 1));
            QVERIFY(ReadDataBackCasEtaZav(2, id));
            QCOMPARE(RunBuf.ChipNo, 0);
            QVERIFY(!FindSplit(2, RunBuf.Header.Id, 1));
        }
        for (int32_t id : others) {
            QVERIFY(ReadDataBackCasEtaZav(1, id));
            QCOMPARE(RunBuf.ChipNo, id + 3);
            QCOMPARE(int(RunBuf.ChipUse), 0);
            QVERIFY(!FindSplit(1, RunBuf.Header.Id, 1));
        }
    }

    void knownLayouts_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("self defined") << int(itSelfDefined) << QList<int> {1, 2, 3, 4, 5, 6, 7, 0};
        QTest::newRow("N3SPORT") << int(itN3Sport) << QList<int> {6, 54, 1, 8, 14, 7, 1, 1};
        QTest::newRow("O-Ringen 1999")
            << int(itORingen1999) << QList<int> {6, 45, 55, 8, 15, 2, 1, 1};
        QTest::newRow("O-Ringen 2000")
            << int(itORingen2000) << QList<int> {6, 26, 34, 6, 12, 4, 2, 0};
        QTest::newRow("OE 2000") << int(itOE2000) << QList<int> {16, 41, 47, 9, 9, 2, 0, 0};
    }
    void knownLayouts()
    {
        QFETCH(int, item);
        QFETCH(QList<int>, values);
        TImportTextLayout layout {1, 2, 3, 4, 5, 6, 7, 9, 0, 0};
        ApplyImportTextPreset(item, layout);
        QCOMPARE((QList<int> {layout.NameBegin, layout.Result, layout.SplitStart, layout.SplitWidth,
                     layout.SplitNext, layout.RowComp, layout.RowSplits, layout.FormatResults}),
            values);
        QCOMPARE(layout.FormatSplitTimes, layout.FormatResults);
        QCOMPARE(layout.NextClass, 9);
    }
};

QTEST_GUILESS_MAIN(TestTextResultImport)
#include "tst_textresultimport.moc"
