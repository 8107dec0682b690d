#include "analysis/AnalysisCore.h"
#include "analysis/ResultImports.h"
#include "common/TrknConfig.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/RunnerList.h"
#include "finish/ECardRecord.h"
#include "platform/CodePage.h"
#include "support/EventStore.h"
#include "support/FailingCommits.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(TRELKIN_FIXTURES "/analysis/") + QLatin1String(name);
}

QString timeText(TMinSec t)
{
    return t == ECardNoTime ? QStringLiteral("-") : QString::number(t, 'f', 2);
}

QString timeText(const TPackedTime &t)
{
    if (t.Minutes == NoTime.Minutes) return QStringLiteral("-");
    if (t.Minutes >= rsWrongPunch) return QString::number(t.Minutes);
    return timeText(PackedToMinSec(t));
}

int32_t competitorByName(const QString &name)
{
    for (int32_t id : EventStore::liveIds(rkPerson)) {
        ReadRecordById(rkPerson, id);
        if (PersonBuf.Name == name) return id;
    }
    return -1;
}

// The competitor's run of the current stage.
TRunRecord runOf(const QString &name)
{
    const int32_t id = competitorByName(name);
    if (id <= 0 || !ReadDataBackCasEtaZav(CurrentStage, id)) return TRunRecord();
    return RunBuf;
}

// "position accumulated/leg place" for each split of the run.
QStringList splitsOf(int32_t runId)
{
    QStringList splits;
    for (int p = 1; p <= 71 && FindSplit(CurrentStage, runId, p); ++p)
        splits << QStringLiteral("%1 %2/%3 %4")
                      .arg(p)
                      .arg(timeText(SplitBuf.AbsTime), timeText(SplitBuf.SplitTime))
                      .arg(SplitBuf.PlaceOnCont);
    return splits;
}

// "code time" for each punch of the card use.
QStringList punchesOf(int32_t cardNo, int use)
{
    QStringList punches;
    for (int n = 1; n <= 96 && FindPunch(CurrentStage, cardNo, use, n); ++n)
        punches << QStringLiteral("%1 %2").arg(PunchBuf.ContCode).arg(timeText(PunchBuf.PunchTime));
    return punches;
}

QStringList courseCodes(const QString &name)
{
    QStringList codes;
    if (FindCourse(CurrentStage, name) <= 0
        || !GetRecordById(rkCourse, FindCourse(CurrentStage, name)))
        return codes;
    for (int p = 0; p <= CourseBuf.LastPosition + 1; ++p)
        codes << QString::number(CourseBuf.Code[size_t(p)][1]);
    return codes;
}

QStringList clubs()
{
    QStringList list;
    for (int32_t id : EventStore::liveIds(rkClub)) {
        ReadRecordById(rkClub, id);
        list << ClubBuf.ShortName + QLatin1Char('|') + ClubBuf.Name + QLatin1Char('|')
                + ClubBuf.Country;
    }
    std::sort(list.begin(), list.end());
    return list;
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A line of an OE2003 export: card, name, start, finish and running time, class D21 on course
// A of `controls` controls, then the code;time pairs from column 47.
QByteArray oe2003Line(const QString &card, const QString &name, const QString &start,
    const QString &finish, const QString &time, int controls, const QStringList &pairs,
    const QString &length = QStringLiteral("3"), const QString &climb = QStringLiteral("80"))
{
    QStringList f(46);
    f[1] = card;
    f[3] = name;
    f[9] = start;
    f[10] = finish;
    f[11] = time;
    f[12] = QStringLiteral("0");
    f[15] = QStringLiteral("SK");
    f[18] = QStringLiteral("D21");
    f[39] = QStringLiteral("A");
    f[40] = length;
    f[41] = climb;
    f[42] = QString::number(controls);
    return (f + pairs).join(QLatin1Char(';')).toLatin1() + "\r\n";
}

// A WOC 2008 line of class D20: card, name, start, finish and the code;clock pairs.
QByteArray woc2008Line(int card, const QString &name, const QString &start, const QString &finish,
    const QStringList &pairs)
{
    return QStringLiteral("%1;D20;%1;;CZE;;;%2;%3;%4;0;;;%5;%6")
               .arg(card)
               .arg(name, start, finish)
               .arg(pairs.size() / 2)
               .arg(pairs.join(QLatin1Char(';')))
               .toLatin1()
        + "\r\n";
}

const QByteArray WocHead = "Chip;Class;Bib;Heat;Nat;x;x;Name;Start;Finish;Time;x;x;Controls\r\n";

// The runners of the class in result mode as "place name", in the analysis's order.
QStringList analysedPlaces(const QString &className)
{
    FillClassRunnerList(className, true);
    LoadAnalysisData(className);
    QStringList places;
    for (int r = 1; r <= AnalysisRunnerCount; ++r)
        places
            << QStringLiteral("%1 %2").arg(AnalysisPlaces[size_t(r)]).arg(AnalysisNames[size_t(r)]);
    return places;
}

// Imports the file in the layout named "OE2003", "WOC 2003" or "WOC 2008".
bool importAs(const QString &layout, const QString &file)
{
    if (layout == QLatin1String("WOC 2003")) return ReadSplitTimesWOC2003(file);
    if (layout == QLatin1String("WOC 2008")) return ReadSplitTimesWOC2008(file);
    return ImportOE2000Results(file, true);
}

// The import refuses the file in one box saying `message`, and nothing is written.
void checkRefused(const QString &layout, const QString &file, const QString &message)
{
    ScriptedDialogs dialogs;
    QVERIFY(!importAs(layout, file));
    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes.first().message, message);
    for (TRecordKind kind : {rkClass, rkCourse, rkControl, rkClub, rkPerson, rkRun})
        QCOMPARE(EventStore::liveIds(kind).size(), 0);
}

} // namespace

class TestResultImports : public QObject
{
    Q_OBJECT

    EventStore event;

    // The bytes as a file of the import folder: its path.
    QString importFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = event.importFolder() + QLatin1Char('/') + name;
        writeFile(file, bytes);
        return file;
    }

    bool openEvent(StoreMode mode, int stages = 1)
    {
        if (!event.open(mode, stages)) return false;
        CurrentStage = 1;
        TEventSettings &e = EventSettingsBuf;
        for (int s = 1; s <= stages; ++s) {
            e.StageTimes[s][1].Hour = 10;
            e.StageTimes[s][1].Minute = 0;
        }
        e.ElectronicPunching = 1;
        e.ReadStartTime = 1;
        e.ReadFinishTime = 1;
        e.CheckCheckTime = 0;
        TrknConfig.ECardMultiUsage = true;
        return true;
    }

private Q_SLOTS:
    void cleanup() { event.close(); }

    void splitImportLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a;b;c" << QStringList {"a", "b", "c"};
        QTest::newRow("quoted separator") << "\"x;y\";z" << QStringList {"x;y", "z"};
        QTest::newRow("empty inside kept") << "a;;c" << QStringList {"a", "", "c"};
        QTest::newRow("empty last not counted") << "a;b;" << QStringList {"a", "b"};
    }
    void splitImportLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitImportLine(line, QLatin1Char(';')), fields);
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("plain");
        QTest::addColumn<double>("colonDot"); // Ex with ":" and "."
        QTest::newRow("hours") << "1:02:03" << 62.03 << 62.03;
        QTest::newRow("minutes colon") << "62:03" << 62.03 << 62.03;
        // The "." before tenths: 3 tenths.
        QTest::newRow("minutes dot") << "62.03" << 62.03 << 62.003;
        QTest::newRow("tenths") << "5:00.5" << 0.0 << 5.005;
        QTest::newRow("negative") << "-1:30" << -1.30 << -1.30;
        QTest::newRow("no number") << "abc" << 0.0 << 0.0;
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(double, plain);
        QFETCH(double, colonDot);
        QCOMPARE(ParseAnalysisImportTime(text), plain);
        QCOMPARE(ParseAnalysisImportTimeEx(text, QLatin1Char(':'), QLatin1Char('.')), colonDot);
        // With "." between the parts and "," before the tenths.
        QCOMPARE(ParseAnalysisImportTimeEx(
                     QStringLiteral("1.02.03,4"), QLatin1Char('.'), QLatin1Char(',')),
            62.034);
    }

    void wocCardClock()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        bool ok = false;
        QCOMPARE(CardClockToTime(ParseWocCardClock(QStringLiteral("10:30:15.3"), &ok)), 30.153);
        QVERIFY(ok);
        QCOMPARE(CardClockToTime(ParseWocCardClock(QStringLiteral("No_Time"), &ok)), ECardNoTime);
        QVERIFY(ok);
        ParseWocCardClock(QStringLiteral("10:3x:15"), &ok);
        QVERIFY(!ok);
    }

    void controls_data() { EventStore::modeRows(); }
    void controls()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        QVERIFY(AddControl(31, pkControl, QString(), 1, 1));
        ScriptedDialogs dialogs;
        QVERIFY(ImportAnalysisControls(fixture("controls.txt")));
        QVERIFY(SeekControl(1, 101));
        QCOMPARE(ControlBuf.X, 120.5);
        QCOMPARE(ControlBuf.Y, 88.0);
        QVERIFY(SeekControl(1, 21));
        QCOMPARE(ControlBuf.Kind, uint8_t(pkFinish));
        QCOMPARE(ControlBuf.X, 10.0);
        // An existing point moves; start 1 is added at its default place.
        QVERIFY(SeekControl(1, 31));
        QCOMPARE(ControlBuf.X, 5.0);
        QVERIFY(SeekControl(1, 1));
        QCOMPARE(ControlBuf.X, DefaultPointX(1));
        QCOMPARE(ControlBuf.Y, DefaultPointY(1));
        // The closing line counts the points the file added and those it moved, not the
        // start the import makes.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: 2 controls added and 1 moved."));
    }

    void oe2003_data() { EventStore::modeRows(); }
    void oe2003()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        ScriptedDialogs dialogs;
        int refreshed = 0;
        TCourseMapHooks hooks;
        hooks.RefreshCourseList = [&] { ++refreshed; };
        QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true, hooks));
        QCOMPARE(refreshed, 1);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: 4 runners, 2 classes and 2 clubs added."));
        QCOMPARE(courseCodes(QStringLiteral("A")), QStringList({"1", "31", "32", "33", "21"}));
        QCOMPARE(courseCodes(QStringLiteral("B")), QStringList({"1", "34", "35", "21"}));
        QCOMPARE(CourseBuf.Climb, int16_t(80));
        QVERIFY(GetRecordById(rkClass, FindClassId(QStringLiteral("H21"))));
        QCOMPARE(ClassBuf.Course[1], int16_t(FindCourse(1, QStringLiteral("A"))));
        QVERIFY(SeekControl(1, 35));
        QCOMPARE(ControlBuf.X, DefaultPointX(35));
        // The lines of one club share it.
        QCOMPARE(clubs(), QStringList({"1|OK Zlín|CZE", "2|SK Brno|CZE"}));

        const TRunRecord novak = runOf(QStringLiteral("Jan Novák"));
        QCOMPARE(novak.ChipNo, 1001);
        QCOMPARE(timeText(novak.StartTime), QStringLiteral("10.00"));
        QCOMPARE(timeText(novak.RunTime), QStringLiteral("25.30"));
        QCOMPARE(splitsOf(novak.Header.Id),
            QStringList({"1 5.00/5.00 1", "2 12.10/7.10 1", "3 20.00/7.50 1", "4 25.30/5.30 1"}));
        QCOMPARE(punchesOf(1001, 0), QStringList({"31 15.00", "32 22.10", "33 30.00"}));

        // An empty second punch time: no time for that punch and its two legs.
        const TRunRecord svoboda = runOf(QStringLiteral("Petr Svoboda"));
        QCOMPARE(splitsOf(svoboda.Header.Id),
            QStringList({"1 6.00/6.00 2", "2 -/- 32000", "3 21.00/- 2", "4 26.00/5.00 2"}));
        QCOMPARE(punchesOf(1002, 0), QStringList({"31 16.00", "32 -", "33 31.00"}));

        // Without cards each keeps its own punches under its competitor id.
        const TRunRecord mala = runOf(QStringLiteral("Eva Malá"));
        const TRunRecord dvorak = runOf(QStringLiteral("Ivo Dvořák; ml."));
        QCOMPARE(mala.ChipNo, int32_t(mala.Id_Comp));
        QCOMPARE(dvorak.ChipNo, int32_t(dvorak.Id_Comp));
        QCOMPARE(timeText(mala.RunTime), QString::number(rsWrongPunch));
        // 1:02:03, 62:03 and 62.03 are one time.
        QCOMPARE(timeText(mala.StartTime), QStringLiteral("62.03"));
        QCOMPARE(punchesOf(mala.ChipNo, 0), QStringList({"34 124.06", "35 132.06"}));
        QCOMPARE(punchesOf(dvorak.ChipNo, 0), QStringList({"34 16.00", "35 22.00", "36 24.00"}));
        // A punched code that is no point of the stage gets one at its default place.
        QVERIFY(SeekControl(1, 36));
        QCOMPARE(ControlBuf.X, DefaultPointX(36));
        QCOMPARE(punchesOf(0, 0), QStringList());

        // The file again asks first: No adds nothing, Yes adds its runners, no clubs.
        dialogs.answers = {mrNo, mrYes};
        QVERIFY(!ImportOE2000Results(fixture("oe2003.csv"), true));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("4 of the 4 runners of file oe2003.csv are in this stage already. "
                           "Import the file again?"));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 4);
        QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: 4 runners, 0 classes and 0 clubs added."));
        QCOMPARE(clubs().size(), 2);
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 8);
    }

    // The older layout, its columns further left: the whole name is column 4, and column 5 (here
    // the year of birth) is no part of it.
    void oe2000_data() { EventStore::modeRows(); }
    void oe2000()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(fixture("oe2000.csv"), false));
        QCOMPARE(courseCodes(QStringLiteral("A")), QStringList({"1", "31", "32", "33", "21"}));
        QCOMPARE(CourseBuf.Length, 6.5);
        QCOMPARE(CourseBuf.Climb, int16_t(210));
        QCOMPARE(courseCodes(QStringLiteral("B")), QStringList({"1", "34", "35", "21"}));
        QCOMPARE(CourseBuf.Length, 4.5);
        QCOMPARE(CourseBuf.Climb, int16_t(90));
        QVERIFY(GetRecordById(rkClass, FindClassId(QStringLiteral("H21"))));
        QCOMPARE(ClassBuf.Course[1], int16_t(FindCourse(1, QStringLiteral("A"))));
        QVERIFY(GetRecordById(rkClass, FindClassId(QStringLiteral("D21"))));
        QCOMPARE(ClassBuf.Course[1], int16_t(FindCourse(1, QStringLiteral("B"))));
        QCOMPARE(clubs(), QStringList({"1|SK Praha|CZE", "2|KOB Bratislava|SVK"}));

        const TRunRecord novak = runOf(QStringLiteral("Novák Jan"));
        QCOMPARE(novak.ChipNo, 2101);
        QCOMPARE(timeText(novak.StartTime), QStringLiteral("20.00"));
        QCOMPARE(timeText(novak.FinishTime), QStringLiteral("52.40"));
        QCOMPARE(timeText(novak.RunTime), QStringLiteral("32.40"));
        QCOMPARE(splitsOf(novak.Header.Id),
            QStringList({"1 6.10/6.10 1", "2 14.50/8.40 2", "3 27.05/12.15 1", "4 32.40/5.35 1"}));
        QCOMPARE(punchesOf(2101, 0), QStringList({"31 26.10", "32 34.50", "33 47.05"}));

        // Pairs beyond the course are punches only, and a code of 0 is no punch.
        const TRunRecord svoboda = runOf(QStringLiteral("Svoboda Petr"));
        QCOMPARE(splitsOf(svoboda.Header.Id),
            QStringList({"1 7.00/7.00 2", "2 14.00/7.00 1", "3 29.00/15.00 2", "4 36.00/7.00 2"}));
        QCOMPARE(punchesOf(2102, 0), QStringList({"31 29.00", "32 36.00", "33 51.00", "39 53.10"}));
        QVERIFY(SeekControl(1, 39));
        QCOMPARE(ControlBuf.X, DefaultPointX(39));

        // A status other than 0 is a wrong punch, whose splits take no place.
        const TRunRecord mala = runOf(QStringLiteral("Malá Eva"));
        QCOMPARE(mala.ChipNo, 2103);
        QCOMPARE(timeText(mala.RunTime), QString::number(rsWrongPunch));
        QCOMPARE(splitsOf(mala.Header.Id),
            QStringList({"1 8.00/8.00 32000", "2 16.20/8.20 32000", "3 25.00/8.40 32000"}));
        QCOMPARE(punchesOf(2103, 0), QStringList({"34 33.00", "35 41.20"}));
    }

    // A card another run holds: the new run takes the next use and leaves that run alone.
    void cardOfAnotherRun_data() { EventStore::modeRows(); }
    void cardOfAnotherRun()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        const int32_t person = EventStore::addPerson(QStringLiteral("Holder"));
        const int32_t holder = EventStore::addRun(1, 0, 0, person, 0, [](TRunRecord &r) {
            r.ChipNo = 1001;
            r.StartTime = StrToPackedTime(QStringLiteral("40.00"));
        });
        QVERIFY(AppendPunch(1001, 0, 1, 99, 41.0));
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true));
        QVERIFY(ReadRecordById(rkRun, holder));
        QCOMPARE(RunBuf.ChipUse, uint8_t(0));
        QCOMPARE(timeText(RunBuf.StartTime), QStringLiteral("40.00"));
        QCOMPARE(punchesOf(1001, 0), QStringList({"99 41.00"}));
        const TRunRecord novak = runOf(QStringLiteral("Jan Novák"));
        QCOMPARE(novak.ChipNo, 1001);
        QCOMPARE(novak.ChipUse, uint8_t(1));
        QCOMPARE(punchesOf(1001, 1), QStringList({"31 15.00", "32 22.10", "33 30.00"}));
    }

    // Card 1001 holds punches no run of the stage owns: a card read before the entry, or the
    // runs of an earlier import deleted before the file is imported again. The new run's use
    // ends with the file's punches alone, each stored once.
    void punchesLeftUnderTheCardUse_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("deletedRuns");
        for (const auto &[name, mode] : EventStore::modes()) {
            QTest::addRow("%s, card read first", name) << mode << false;
            QTest::addRow("%s, imported again", name) << mode << true;
        }
    }
    void punchesLeftUnderTheCardUse()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, deletedRuns);
        QVERIFY(openEvent(mode));
        ScriptedDialogs dialogs;
        if (deletedRuns) {
            QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true));
            for (int32_t id : EventStore::liveIds(rkPerson))
                DeleteCompetitor(id);
        } else {
            for (int n = 1; n <= 5; ++n)
                QVERIFY(AppendPunch(1001, 0, n, 90 + n, n));
            QVERIFY(AppendPunch(1001, 0, 98, 0, 0.5));
        }
        QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true));
        const TRunRecord novak = runOf(QStringLiteral("Jan Novák"));
        QCOMPARE(novak.ChipUse, uint8_t(0));
        QCOMPARE(punchesOf(1001, 0), QStringList({"31 15.00", "32 22.10", "33 30.00"}));
        int stored = 0;
        for (int32_t r = FirstRecord(rkPunch); r > 0 && !RecordsEof(rkPunch);
             r = NextRecord(rkPunch)) {
            ReadCurrentRecord(rkPunch);
            stored += !IsRecordDeleted(rkPunch) && PunchBuf.ChipNo == 1001 && PunchBuf.ChipUse == 0;
        }
        QCOMPARE(stored, 3);
    }

    // Ten runs of the stage hold card 1002: its line is left out and named, the rest imports.
    void tenUsesTakenRefuseTheLine()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        for (int use = 0; use < 10; ++use) {
            const int32_t person = EventStore::addPerson(QStringLiteral("Holder %1").arg(use));
            EventStore::addRun(1, 0, 0, person, 0, [use](TRunRecord &r) {
                r.ChipNo = 1002;
                r.ChipUse = uint8_t(use);
            });
        }
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(fixture("oe2003.csv"), true));
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("E-card 1002 is used ten times in this stage already, line 3 of file "
                           "oe2003.csv was not imported."));
        QCOMPARE(competitorByName(QStringLiteral("Petr Svoboda")), -1);
        QVERIFY(competitorByName(QStringLiteral("Jan Novák")) > 0);
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 13);
    }

    // Stage 1 current in a 2-stage event, after a competitor was deleted: the times go to the
    // new competitors' runs of stage 1.
    void currentStageRunAfterDeletion_data() { EventStore::modeRows(); }
    void currentStageRunAfterDeletion()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode, 2));
        const int32_t gone = AppendCompetitor(0, 0, 0, 0, 2, QStringLiteral("Gone"));
        QVERIFY(gone > 0);
        DeleteCompetitor(gone);
        ScriptedDialogs dialogs;
        QVERIFY(ReadSplitTimesWOC2003(fixture("woc2003.txt")));
        const TRunRecord larsson = runOf(QStringLiteral("Larsson Erik"));
        QCOMPARE(larsson.StageNo, uint16_t(1));
        QCOMPARE(timeText(larsson.FinishTime), QStringLiteral("62.03"));
        QCOMPARE(splitsOf(larsson.Header.Id).size(), 3);
        const int32_t id = competitorByName(QStringLiteral("Larsson Erik"));
        QVERIFY(ReadDataBackCasEtaZav(2, id));
        QVERIFY(RunBuf.Header.Id != larsson.Header.Id);
        QVERIFY(timeText(RunBuf.FinishTime) != QStringLiteral("62.03"));
        QVERIFY(!FindSplit(2, RunBuf.Header.Id, 1));
    }

    void woc2003_data() { EventStore::modeRows(); }
    void woc2003()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        ScriptedDialogs dialogs;
        QVERIFY(ReadSplitTimesWOC2003(fixture("woc2003.txt")));
        QCOMPARE(courseCodes(QStringLiteral("M21 Long")), QStringList({"1", "41", "42", "21"}));
        QCOMPARE(courseCodes(QStringLiteral("W21 Long")), QStringList({"1", "43", "21"}));
        QCOMPARE(clubs(), QStringList({"SUI|Switzerland|SUI", "SWE|Sweden|SWE"}));
        const int32_t id = competitorByName(QStringLiteral("Larsson Erik"));
        QVERIFY(GetRecordById(rkPerson, id));
        QCOMPARE(PersonBuf.NatCode, QStringLiteral("SWE1"));
        const TRunRecord larsson = runOf(QStringLiteral("Larsson Erik"));
        QCOMPARE(larsson.ChipNo, 2001);
        QCOMPARE(timeText(larsson.RunTime), QStringLiteral("52.03"));
        QCOMPARE(splitsOf(larsson.Header.Id),
            QStringList({"1 5.00/5.00 1", "2 30.00/25.00 1", "3 52.03/22.03 1"}));
        QCOMPARE(punchesOf(2001, 0), QStringList({"41 15.00", "42 40.00"}));
        // No card, no finish, a running time of 0 minutes.
        const TRunRecord hubmann = runOf(QStringLiteral("Hubmann Daniel"));
        QCOMPARE(hubmann.ChipNo, int32_t(hubmann.Id_Comp));
        QCOMPARE(timeText(hubmann.RunTime), QString::number(rsWrongPunch));
        // A wrong punch takes no place.
        QCOMPARE(splitsOf(hubmann.Header.Id), QStringList({"1 6.00/6.00 32000", "2 -/- 32000"}));
    }

    void woc2008_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<bool>("heats");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "no heat") << false;
            // A file of heats has each result worked out again from its times.
            EventStore::modeRow(name, mode, "heat A") << true;
        }
    }
    void woc2008()
    {
        QFETCH(StoreMode, mode);
        QFETCH(bool, heats);
        QVERIFY(openEvent(mode));
        ScriptedDialogs dialogs;
        QString file = fixture("woc2008.csv");
        if (heats) {
            QByteArray bytes = ReadFileBytes(file);
            bytes.replace(";;NOR;", ";A;NOR;").replace(";;FIN;", ";A;FIN;");
            file = importFile(QStringLiteral("woc2008-heats.csv"), bytes);
        }
        QVERIFY(ReadSplitTimesWOC2008(file));
        // The class (its name with the heat's) has the first card's punches for its course.
        QCOMPARE(courseCodes(heats ? QStringLiteral("M21A") : QStringLiteral("M21")),
            QStringList({"1", "51", "52", "21"}));
        QCOMPARE(clubs(), QStringList({"FIN|FIN|FIN", "NOR|NOR|NOR"}));
        // Evaluated as at the finish: the clean card has its result and splits ...
        const TRunRecord olav = runOf(QStringLiteral("Olav Lundanes"));
        QCOMPARE(olav.ChipNo, 3001);
        QCOMPARE(timeText(olav.StartTime), QStringLiteral("0.00"));
        QCOMPARE(timeText(olav.RunTime), QStringLiteral("30.15"));
        QCOMPARE(splitsOf(olav.Header.Id).first(), QStringLiteral("1 5.00/5.00 1"));
        QCOMPARE(punchesOf(3001, 0).mid(0, 2), QStringList({"51 5.00", "52 20.00"}));
        // ... and the card that ran the controls in another order is a wrong punch.
        const TRunRecord mika = runOf(QStringLiteral("Mika Kivi"));
        QVERIFY(mika.RunTime.Minutes >= rsWrongPunch);
    }

    void badValueRefusesFile_data()
    {
        QTest::addColumn<QByteArray>("courseLine");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("climb not whole") << QByteArray("M21;x;10.5;30.5;2") << "30.5"
                                         << "climb \"30.5\"";
        QTest::newRow("count not a number") << QByteArray("M21;x;10.5;300;two") << "two"
                                            << "number of controls \"two\"";
        QTest::newRow("more than 70 controls") << QByteArray("M21;x;10.5;300;71") << "71"
                                               << "number of controls \"71\"";
        QTest::newRow("code beyond 599") << QByteArray("M21;x;10.5;300;1") << "1000"
                                         << "control code 1 \"1000\"";
    }
    void badValueRefusesFile()
    {
        QFETCH(QByteArray, courseLine);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        QVERIFY(openEvent(StoreMode::Tables));
        const QString file = importFile(QStringLiteral("bad.txt"),
            "head\r\nM21;x;1;1;1\r\n"
            "1;;;A;B;;R;;;C;CC;5;1;9:00;10:00;19:00;;1;0;;31;5:00\r\n"
                + courseLine
                + "\r\n1;;;D;E;;R;;;F;FF;6;2;9:00;10:00;19:00;;1;0;;1000;5:00;32;6:00\r\n");
        ScriptedDialogs dialogs;
        QVERIFY(!ReadSplitTimesWOC2003(file));
        QCOMPARE(dialogs.boxes.size(), 1);
        const int line = value == QLatin1String("1000") ? 5 : 4;
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Wrong value on line %1 of file bad.txt: %2").arg(line).arg(problem));
        for (TRecordKind kind : {rkClass, rkCourse, rkClub, rkPerson, rkRun, rkSplit, rkPunch})
            QCOMPARE(EventStore::liveIds(kind).size(), 0);
    }

    // Seconds of 60 or more are no time a record can hold: the file is refused, naming the value.
    void secondsBeyondAMinuteRefuseTheFile()
    {
        QVERIFY(openEvent(StoreMode::Tables));
        const QString file = importFile(QStringLiteral("bad.txt"),
            "head\r\nM21;x;1;1;1\r\n"
            "1;;;A;B;;R;;;C;CC;5;1;9:00;10:00;19:00;;1;0;;31;5:75\r\n");
        ScriptedDialogs dialogs;
        QVERIFY(!ReadSplitTimesWOC2003(file));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Wrong value on line 3 of file bad.txt: time of control 1 \"5:75\""));
        QCOMPARE(EventStore::liveIds(rkRun).size(), 0);
    }

    // A commit that fails has been reported, and the writes are gone: the import does not say
    // it finished.
    void aFailedCommitIsNoSuccess()
    {
        QVERIFY(openEvent(StoreMode::Tables));
        ScriptedDialogs dialogs;
        {
            const FailingCommits failing({rkClub, rkPerson, rkRun, rkSplit, rkPunch});
            QVERIFY(failing.Armed());
            QVERIFY(!ImportOE2000Results(fixture("oe2003.csv"), true));
        }
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("The changes could not be stored in the event's tables."));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 0);
        QCOMPARE(EventStore::liveIds(rkRun).size(), 0);
    }

    // The running time is taken from its own column, never worked out, and only from a line
    // whose start and finish are given too: a line missing any of the three has no time, so it
    // is never ranked, least of all before the runner who has one. The finish split stays
    // finish - start.
    void lineWithoutATimeIsNeverRanked_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QStringList>("times"); // start, finish and running time
        QTest::addColumn<QString>("finishSplit");
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "no times") << QStringList {"", "", ""} << "-";
            EventStore::modeRow(name, mode, "no running time")
                << QStringList {"10:00:00", "10:25:00", ""} << "25.00";
            EventStore::modeRow(name, mode, "no start")
                << QStringList {"", "10:25:00", "25:00"} << "-";
            EventStore::modeRow(name, mode, "no finish")
                << QStringList {"10:00:00", "", "25:00"} << "-";
        }
    }
    void lineWithoutATimeIsNeverRanked()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QStringList, times);
        QFETCH(QString, finishSplit);
        QVERIFY(openEvent(mode));
        const QString file = importFile(QStringLiteral("f1.csv"),
            "head\r\n"
                + oe2003Line("1001", "Nova Eva", "10:00:00", "10:30:00", "30:00", 2,
                    {"31", "10:00", "32", "20:00"})
                + oe2003Line("1002", "Mala Iva", times.at(0), times.at(1), times.at(2), 2,
                    {"31", "", "32", ""}));
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(file, true));
        const TRunRecord iva = runOf(QStringLiteral(" Mala Iva"));
        QCOMPARE(timeText(iva.RunTime), QStringLiteral("-"));
        QCOMPARE(splitsOf(iva.Header.Id).value(2), QStringLiteral("3 %1/- 32000").arg(finishSplit));
        QCOMPARE(analysedPlaces(QStringLiteral("D21")), QStringList({"1  Nova Eva"}));
    }

    // The course of a new WOC 2008 class is what most of its cards ran, not the first card,
    // which here missed control 32: that card stays mispunched and the others keep control 32.
    // When as many cards ran one sequence as another, the longer one is the course, though the
    // shorter comes first.
    void wocCourseIsWhatMostCardsRan_data()
    {
        EventStore::addModeColumn();
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<QStringList>("places");
        const QByteArray cecilie = woc2008Line(4003, "Cecilie", "10:00:00", "10:34:00",
            {"31", "10:09:00", "32", "10:16:00", "33", "10:27:00"});
        for (const auto &[name, mode] : EventStore::modes()) {
            EventStore::modeRow(name, mode, "two cards to one")
                << cecilie << QStringList({"1 Bara", "2 Cecilie", "0 Anna"});
            EventStore::modeRow(name, mode, "one card each")
                << QByteArray() << QStringList({"1 Bara", "0 Anna"});
        }
    }
    void wocCourseIsWhatMostCardsRan()
    {
        QFETCH(StoreMode, mode);
        QFETCH(QByteArray, more);
        QFETCH(QStringList, places);
        QVERIFY(openEvent(mode));
        const QString file = importFile(QStringLiteral("f2.csv"),
            WocHead
                + woc2008Line(
                    4001, "Anna", "10:00:00", "10:30:00", {"31", "10:10:00", "33", "10:20:00"})
                + woc2008Line(4002, "Bara", "10:00:00", "10:32:00",
                    {"31", "10:08:00", "32", "10:15:00", "33", "10:25:00"})
                + more);
        ScriptedDialogs dialogs;
        QVERIFY(ReadSplitTimesWOC2008(file));
        QCOMPARE(courseCodes(QStringLiteral("D20")), QStringList({"1", "31", "32", "33", "21"}));
        QVERIFY(runOf(QStringLiteral("Anna")).RunTime.Minutes >= rsWrongPunch);
        QCOMPARE(analysedPlaces(QStringLiteral("D20")), places);
        QCOMPARE(splitsOf(runOf(QStringLiteral("Bara")).Header.Id).mid(1, 1),
            QStringList({"2 15.00/7.00 1"}));
    }

    // A new event checks the start station; the cards of a WOC 2008 file have no check punch,
    // and their finish may be missing. The import asks nothing about each runner and leaves
    // the runners with a start not disqualified.
    void wocImportAsksNothingPerRunner()
    {
        QVERIFY(openEvent(StoreMode::Tables));
        EventSettingsBuf.ReadStartTime = 0;
        EventSettingsBuf.CheckCheckTime = 1;
        QByteArray bytes = ReadFileBytes(fixture("woc2008.csv"));
        bytes.replace("10:40:00;38.00", "No_Time;38.00");
        const QString file = importFile(QStringLiteral("woc.csv"), bytes);
        ScriptedDialogs dialogs;
        dialogs.defaultAnswer = mrYes;
        QVERIFY(ReadSplitTimesWOC2008(file));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("Import has finished: 2 runners, 1 classes and 2 clubs added."));
        QCOMPARE(timeText(runOf(QStringLiteral("Olav Lundanes")).RunTime), QStringLiteral("30.15"));
        QVERIFY(runOf(QStringLiteral("Mika Kivi")).RunTime.Minutes >= rsWrongPunch);
    }

    // Values no clock or record holds refuse the file with its line and field, before anything
    // is written.
    void impossibleValuesRefuseTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("problem");
        QTest::newRow("punch clock 25:61:00")
            << WocHead + woc2008Line(1, "Adam", "10:00:00", "10:30:00", {"31", "25:61:00"})
            << "WOC 2008"
            << "line 2 of file bad.csv: time of control 1 \"25:61:00\"";
        QTest::newRow("start clock 24:00:00")
            << WocHead + woc2008Line(1, "Adam", "24:00:00", "10:30:00", {"31", "10:10:00"})
            << "WOC 2008"
            << "line 2 of file bad.csv: start time \"24:00:00\"";
        QTest::newRow("finish clock seconds 60")
            << WocHead + woc2008Line(1, "Adam", "10:00:00", "10:30:60", {"31", "10:10:00"})
            << "WOC 2008"
            << "line 2 of file bad.csv: finish time \"10:30:60\"";
        QTest::newRow("course length 1e39")
            << "head\r\n" + oe2003Line("1", "Adam", "", "", "", 1, {"31", "5:00"}, "1e39")
            << "OE2003"
            << "line 2 of file bad.csv: course length \"1e39\"";
        QTest::newRow("climb of 40000 m")
            << "head\r\n" + oe2003Line("1", "Adam", "", "", "", 1, {"31", "5:00"}, "3", "40000")
            << "OE2003"
            << "line 2 of file bad.csv: climb \"40000\"";
        QTest::newRow("OE start clock 25:61:00")
            << "head\r\n"
                + oe2003Line("1", "Adam", "25:61:00", "10:30:00", "30:00", 1, {"31", "5:00"})
            << "OE2003"
            << "line 2 of file bad.csv: start time \"25:61:00\"";
        QTest::newRow("OE finish clock 10:61:00")
            << "head\r\n"
                + oe2003Line("1", "Adam", "10:00:00", "10:61:00", "30:00", 1, {"31", "5:00"})
            << "OE2003"
            << "line 2 of file bad.csv: finish time \"10:61:00\"";
        QTest::newRow("OE split 0:61:00")
            << "head\r\n"
                + oe2003Line("1", "Adam", "10:00:00", "10:30:00", "30:00", 1, {"31", "0:61:00"})
            << "OE2003"
            << "line 2 of file bad.csv: time of control 1 \"0:61:00\"";
        QTest::newRow("WOC 2003 start 25:61:00")
            << QByteArray("head\r\nA;x;1;1;1\r\n"
                          "1;;;Adam;X;;R;;;C;CC;5;1;9:00;25:61:00;19:00;;1;0;;31;5:00\r\n")
            << "WOC 2003"
            << "line 3 of file bad.csv: start time \"25:61:00\"";
        QTest::newRow("OE running time -25:00")
            << "head\r\n"
                + oe2003Line("1", "Adam", "10:00:00", "10:30:00", "-25:00", 1, {"31", "5:00"})
            << "OE2003"
            << "line 2 of file bad.csv: running time \"-25:00\"";
        QTest::newRow("WOC 2003 start -10:00:00")
            << QByteArray("head\r\nA;x;1;1;1\r\n"
                          "1;;;Adam;X;;R;;;C;CC;5;1;9:00;-10:00:00;19:00;;1;0;;31;5:00\r\n")
            << "WOC 2003"
            << "line 3 of file bad.csv: start time \"-10:00:00\"";
        QTest::newRow("WOC 2008 punch -0:10:00")
            << WocHead + woc2008Line(1, "Adam", "10:00:00", "10:30:00", {"31", "-0:10:00"})
            << "WOC 2008"
            << "line 2 of file bad.csv: time of control 1 \"-0:10:00\"";
    }
    void impossibleValuesRefuseTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, layout);
        QFETCH(QString, problem);
        QVERIFY(openEvent(StoreMode::Tables));
        checkRefused(layout, importFile(QStringLiteral("bad.csv"), bytes),
            QStringLiteral("Wrong value on ") + problem);
    }

    // A runner who gave up early may be listed first with codes missing: the course comes from
    // a line that gives them all. Only when none does is the file refused, naming the field.
    void missingCodesOfARunner_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("refusal");
        const QByteArray dnf = oe2003Line("1001", "Dnf", "10:00:00", "", "", 2, {"31", "10:00"});
        const QByteArray whole = oe2003Line(
            "1002", "Whole", "10:00:00", "10:30:00", "30:00", 2, {"31", "9:00", "32", "20:00"});
        QTest::newRow("OE, complete line after") << "head\r\n" + dnf + whole << "OE2003"
                                                 << "";
        QTest::newRow("OE, no complete line")
            << "head\r\n" + dnf << "OE2003"
            << "Wrong value on line 2 of file f7.csv: control code 2 is missing";
        QTest::newRow("WOC 2003, empty code")
            << QByteArray("head\r\nA;x;1;1;2\r\n"
                          "1;;;Dnf;X;;R;;;C;CC;5;1;9:00;10:00;19:00;;1;0;;31;5:00;;\r\n"
                          "1;;;Whole;Y;;R;;;C;CC;6;2;9:00;10:00;19:00;;1;0;;31;5:00;32;6:00\r\n")
            << "WOC 2003"
            << "";
    }
    void missingCodesOfARunner()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, layout);
        QFETCH(QString, refusal);
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString file = importFile(QStringLiteral("f7.csv"), bytes);
        ScriptedDialogs dialogs;
        const bool imported = importAs(layout, file);
        QCOMPARE(imported, refusal.isEmpty());
        if (!imported) {
            QCOMPARE(dialogs.boxes.first().message, refusal);
            QCOMPARE(EventStore::liveIds(rkPerson).size(), 0);
            return;
        }
        QCOMPARE(courseCodes(QStringLiteral("A")), QStringList({"1", "31", "32", "21"}));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 2);
    }

    // A course the event holds already is not taken from the file: a runner who gave up early
    // on it, his later codes left out, is imported and the course keeps its controls.
    void missingCodesOnACourseOfTheEvent_data() { EventStore::modeRows(); }
    void missingCodesOnACourseOfTheEvent()
    {
        QFETCH(StoreMode, mode);
        QVERIFY(openEvent(mode));
        const int32_t course = EventStore::addCourse(1, QStringLiteral("A"), 1, {31, 32}, 2);
        QVERIFY(course > 0);
        QVERIFY(EventStore::addClass(QStringLiteral("D21"), {course}) > 0);
        const QString file = importFile(QStringLiteral("f7.csv"),
            "head\r\n" + oe2003Line("1001", "Dnf", "10:00:00", "", "", 2, {"31", "10:00"}));
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(file, true));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: 1 runners, 0 classes and 1 clubs added."));
        QCOMPARE(EventStore::liveIds(rkCourse).size(), 1);
        QVERIFY(GetRecordById(rkCourse, course));
        QCOMPARE(int(CourseBuf.Code[2][1]), 32);
        QCOMPARE(int(runOf(QStringLiteral(" Dnf")).Id_Categ), FindClassId(QStringLiteral("D21")));
    }

    // A file in which no line is a runner of the layout, or an empty one, is refused, and
    // nothing is added.
    void nothingFitsTheLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("bytes");
        for (const char *layout : {"OE2003", "WOC 2003", "WOC 2008"})
            QTest::addRow("%s, empty", layout) << layout << QByteArray();
        QTest::newRow("OE2003, header only")
            << "OE2003" << QByteArray("Stno;SI card;Database Id\r\n");
        QTest::newRow("WOC 2003, a course without runners")
            << "WOC 2003" << QByteArray("head\r\nM21;x;10.5;300;2\r\n");
        QTest::newRow("WOC 2008, header only") << "WOC 2008" << WocHead;
    }
    void nothingFitsTheLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QByteArray, bytes);
        QVERIFY(openEvent(StoreMode::OwnFiles));
        checkRefused(layout, importFile(QStringLiteral("none.csv"), bytes),
            QStringLiteral(
                "Nothing in file none.csv fits the chosen layout; nothing was imported."));
    }

    // The WOC files again into the same stage ask first: No adds nothing, Yes adds the runners
    // again, and no class or club.
    void wocFileAgainAsksFirst_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("runners");
        QTest::addColumn<int>("classes");
        QTest::newRow("WOC 2003") << "WOC 2003"
                                  << "woc2003.txt" << 3 << 2;
        QTest::newRow("WOC 2008") << "WOC 2008"
                                  << "woc2008.csv" << 2 << 1;
    }
    void wocFileAgainAsksFirst()
    {
        QFETCH(QString, layout);
        QFETCH(QString, file);
        QFETCH(int, runners);
        QFETCH(int, classes);
        QVERIFY(openEvent(StoreMode::Tables));
        const QString path = fixture(qPrintable(file));
        ScriptedDialogs dialogs;
        QVERIFY(importAs(layout, path));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: %1 runners, %2 classes and 2 clubs added.")
                .arg(runners)
                .arg(classes));
        dialogs.answers = {mrNo, mrYes};
        QVERIFY(!importAs(layout, path));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("%1 of the %1 runners of file %2 are in this stage already. Import the "
                           "file again?")
                .arg(runners)
                .arg(file));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), runners);
        QVERIFY(importAs(layout, path));
        QCOMPARE(dialogs.boxes.last().message,
            QStringLiteral("Import has finished: %1 runners, 0 classes and 0 clubs added.")
                .arg(runners));
        QCOMPARE(EventStore::liveIds(rkPerson).size(), 2 * runners);
        QCOMPARE(EventStore::liveIds(rkClass).size(), classes);
    }

    // A controls file without a line says so, not that the import has finished.
    void emptyControlsFile()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString file = importFile(QStringLiteral("controls.txt"), "\r\n");
        ScriptedDialogs dialogs;
        QVERIFY(!ImportAnalysisControls(file));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral(
                "Nothing in file controls.txt fits the chosen layout; nothing was imported."));
        QCOMPARE(EventStore::liveIds(rkControl).size(), 0);
    }

    // A file saved as UTF-8, the usual text of Linux editors, keeps its letters.
    void utf8File_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-8") << QByteArray();
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF");
    }
    void utf8File()
    {
        QFETCH(QByteArray, mark);
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString file = importFile(QStringLiteral("utf8.csv"),
            mark + FromAnsi(ReadFileBytes(fixture("oe2003.csv"))).toUtf8());
        ScriptedDialogs dialogs;
        QVERIFY(ImportOE2000Results(file, true));
        QCOMPARE(runOf(QStringLiteral("Jan Novák")).ChipNo, 1001);
        QCOMPARE(clubs(), QStringList({"1|OK Zlín|CZE", "2|SK Brno|CZE"}));
    }

    // A file holding UTF-8 lines among code-page lines cannot be read either way: it is refused,
    // naming the file and both lines, before anything is written. A WOC file in UTF-8
    // throughout keeps the Czech letters of its names.
    void encodingOfTheFile_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // after "File <path> cannot be read: "
        const QString name = QStringLiteral("Šárka Žáková");
        const auto oe = [](const QByteArray &name) {
            return oe2003Line("1001", "@", "10:00:00", "10:30:00", "30:00", 1, {"31", "10:00"})
                .replace('@', name);
        };
        const auto woc = [](int card, const QByteArray &name) {
            return woc2008Line(card, "@", "10:00:00", "10:30:00", {"31", "10:10:00"})
                .replace('@', name);
        };
        QTest::newRow("OE, a UTF-8 line after a code-page line")
            << "OE2003"
            << "head\r\n" + oe(ToAnsi(name)) + oe(name.toUtf8())
            << "line 3 is UTF-8 text but line 2 is not: save the file in one encoding";
        QTest::newRow("WOC 2008, a code-page line after a UTF-8 line")
            << "WOC 2008" << WocHead + woc(4001, name.toUtf8()) + woc(4002, ToAnsi(name))
            << "line 2 is UTF-8 text but line 3 is not: save the file in one encoding";
        QTest::newRow("WOC 2008, UTF-8 throughout")
            << "WOC 2008" << WocHead + woc(4001, name.toUtf8()) << "";
    }
    void encodingOfTheFile()
    {
        QFETCH(QString, layout);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QVERIFY(openEvent(StoreMode::OwnFiles));
        const QString file = importFile(QStringLiteral("mixed.csv"), bytes);
        ScriptedDialogs dialogs;
        const bool imported = importAs(layout, file);
        QCOMPARE(imported, refusal.isEmpty());
        QCOMPARE(dialogs.boxes.size(), 1);
        if (imported) {
            QCOMPARE(runOf(QStringLiteral("Šárka Žáková")).ChipNo, 4001);
            return;
        }
        QCOMPARE(dialogs.boxes.first().message,
            QStringLiteral("File %1 cannot be read: %2").arg(file, refusal));
        for (TRecordKind kind : {rkClass, rkCourse, rkControl, rkClub, rkPerson, rkRun, rkPunch})
            QCOMPARE(EventStore::liveIds(kind).size(), 0);
    }

    void missingFileIsNamed()
    {
        QVERIFY(openEvent(StoreMode::OwnFiles));
        ScriptedDialogs dialogs;
        const QString file = event.importFolder() + QStringLiteral("/none.csv");
        QVERIFY(!ImportOE2000Results(file, false));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.first().message, QStringLiteral("File %1 not found").arg(file));
    }
};

QTEST_GUILESS_MAIN(TestResultImports)
#include "tst_resultimports.moc"
