/*
 * Tests how the codes read from a card are compared with a course and how each punch is marked. A
 * case puts the course into WorkCourse, stores its map points as control records, writes the card
 * into PunchWorkspace.PunchCodes from slot 1 and calls the check. The verdict and two counts come
 * back directly, the marks, matches and expected codes through PunchWorkspace. These globals and
 * RunBuf are shared by the cases, so they are reset around each one, and the control file has to
 * be open before points are added.
 */
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/WorkCourse.h"
#include "finish/PunchCheck.h"
#include "support/WorkCourseFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Map points of the current stage: every course code as it comes, then the points described
// as "number[:eCODE][:pPOINTS][:x][:n]" (own punching code, score points, out of order, no point
// at all).
void addPoints(const QList<int> &courseCodes, const QString &pointText)
{
    // The text "32:e132:p20" becomes key 32 with the parts "e132" and "p20".
    QMap<int, QStringList> described;
    for (const QString &item : pointText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QStringList parts = item.split(QLatin1Char(':'));
        const int number = parts.takeFirst().toInt();
        described.insert(number, parts);
    }
    QList<int> numbers = courseCodes;
    // Described points that are not on the course, such as 40 in the score row, get a record too,
    // after the course codes.
    for (int number : described.keys()) {
        if (!numbers.contains(number)) numbers.append(number);
    }
    for (int number : numbers) {
        // The control stays on the course but has no record, which is how the score row makes a
        // control without a point.
        if (described.value(number).contains(QStringLiteral("n"))) continue;
        ClearRecord(rkControl);
        ControlBuf.Stage = uint16_t(CurrentStage);
        ControlBuf.Kind = pkControl;
        ControlBuf.Number = uint16_t(number);
        for (const QString &part : described.value(number)) {
            const int value = part.mid(1).toInt();
            switch (part.at(0).toLatin1()) {
            case 'e':
                // Cleared together with setting ECode, for a point whose punching code differs
                // from its number, as with 31 and 105.
                ControlBuf.SameECode = 0;
                ControlBuf.ECode = uint16_t(value);
                break;
            case 'p':
                ControlBuf.ScorePoints = uint8_t(value);
                break;
            case 'x':
                ControlBuf.OutOfOrder = 1;
                break;
            }
        }
        // On failure QVERIFY returns from this helper alone; the calling case goes on, already
        // marked as failed.
        QVERIFY(AppendCurrentRecord(rkControl));
    }
}

TOmittedControls omittedOf(const QList<int> &numbers)
{
    // The array counts from 1, so {2, 255, 7} fills slots 1 to 3. Numbers past
    // TOmittedControls::Count are dropped, and each has to fit in 8 bits.
    TOmittedControls omitted;
    for (int j = 0; j < numbers.size() && j < TOmittedControls::Count; ++j)
        omitted[j + 1] = uint8_t(numbers[j]);
    return omitted;
}

// The marks of the first `count` punches, one character each: '.' ok, '<' behind, '>' ahead,
// 'x' not on course, 'f' free-order control.
QString marksText(int count)
{
    QString text;
    // The numeric value of the mark picks the character, so the string must keep the order of the
    // mark constants.
    for (int i = 1; i <= count; ++i)
        text += QLatin1Char(".<>xf"[PunchWorkspace.PunchMarks[size_t(i)]]);
    return text;
}

// Slot 0 is left out, as the workspace counts from 1. A count of 0 gives an empty list, so an
// empty expected column compares equal.
template<class Array> QList<int> listOf(const Array &values, int count)
{
    QList<int> list;
    for (int i = 1; i <= count; ++i)
        list.append(int(values[size_t(i)]));
    return list;
}

} // namespace

class TestPunchCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        ResetRecordStore();
        CurrentEventName = dir.filePath(QStringLiteral("EVENT"));
        QVERIFY(OpenRecordFile(rkControl, CurrentEventName + QStringLiteral(".$QK"), true));
        RebuildIndex(rkControl, 1);
        RebuildIndex(rkControl, 2);
        ClearPunchWorkspace();
        // Cases other than checkAgainstCourse do not set Id_Team and rely on this reset.
        InitRunBuffer();
    }
    void cleanup()
    {
        ResetRecordStore();
        ResetWorkCourse();
        ClearPunchWorkspace();
        InitRunBuffer();
    }

    void checkAgainstCourse_data()
    {
        QTest::addColumn<QList<int>>("course");
        QTest::addColumn<QList<int>>("groups"); // group-marked positions
        QTest::addColumn<QList<int>>("freeOrder"); // free-order positions
        QTest::addColumn<bool>("freeSeq");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("earlyEnd");
        QTest::addColumn<QList<int>>("omitted");
        QTest::addColumn<bool>("keepFreeOrder");
        QTest::addColumn<bool>("requireFreeOrder");
        QTest::addColumn<int>("team");
        QTest::addColumn<QList<int>>("punches");
        QTest::addColumn<bool>("ok");
        // Counts required controls whose code is not on the card at all. The check can fail with 0
        // here, when the codes are there in a wrong order or a free-order control is lacking.
        QTest::addColumn<int>("missing");
        // In the rows below this is the number of controls in the fixed order less the number of
        // punches, not under 0, whether or not the codes match. Three punches on three controls
        // give 0 even when one code is wrong.
        QTest::addColumn<int>("shortfall");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QList<int>>("expected"); // ExpectedCodes[1..N]; empty: not compared
        QTest::addColumn<QList<int>>("controls"); // PunchControls; empty: not compared
        QTest::addColumn<int>("score"); // SumScorePoints; -1: not compared

        const QList<int> abc {31, 32, 33};
        const QList<int> none;
        const QList<int> ten {31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
        const QList<int> five {31, 32, 33, 34, 35};
        const QList<int> four {31, 32, 33, 34};
        const QString plain;

        // The first 33 comes while 32 is awaited and is marked ahead; 32 and the second 33 then
        // complete the course, so the early punch does no harm.
        QTest::newRow("ahead, then the rest in order")
            << abc << none << none << false << plain << 0 << none << false << true << 0
            << QList<int> {31, 33, 32, 33} << true << 0 << 0 << ".>.." << abc << none << -1;
        QTest::newRow("a control left out")
            << abc << none << none << false << plain << 0 << none << false << true << 0
            << QList<int> {31, 33} << false << 1 << 1 << ".>" << abc << none << -1;
        QTest::newRow("a stray code does not stop the check")
            << abc << none << none << false << plain << 0 << none << false << true << 0
            << QList<int> {31, 99, 32, 33} << true << 0 << 0 << ".x.." << abc
            << QList<int> {31, 99, 32, 33} << -1;
        // 32 is not awaited, so 33 is in order and nothing is missing, yet two punches on three
        // controls still leave a shortfall of 1.
        QTest::newRow("out of order control may be skipped")
            << abc << none << none << false << QStringLiteral("32:x") << 0 << none << false << true
            << 0 << QList<int> {31, 33} << true << 0 << 1 << ".." << abc << none << -1;
        // After 31 the check already awaits 33, so the punch at 32 is marked behind, without
        // spoiling the result.
        QTest::newRow("out of order control punched all the same")
            << abc << none << none << false << QStringLiteral("32:x") << 0 << none << false << true
            << 0 << abc << true << 0 << 0 << ".<." << abc << none << -1;
        QTest::newRow("early end 5 of 10")
            << ten << none << none << false << plain << 5 << none << false << true << 0 << five
            << true << 0 << 5 << "....." << ten << none << -1;
        // With five controls the course counts as complete, so the other five punches are marked
        // behind and the card is still good.
        QTest::newRow("early end 5 of 10, the rest punched")
            << ten << none << none << false << plain << 5 << none << false << true << 0 << ten
            << true << 0 << 0 << ".....<<<<<" << ten << none << -1;
        // The marks at 1 and 5 bound a section in which 32, 33 and 34 may come in any order.
        // ExpectedCodes is rearranged to the order punched.
        QTest::newRow("group section reordered")
            << five << QList<int> {1, 5} << none << false << plain << 0 << none << false << true
            << 0 << QList<int> {31, 34, 32, 33, 35} << true << 0 << 0 << "....."
            << QList<int> {31, 34, 32, 33, 35} << none << -1;
        // The unpunched 33 is put after the punched controls of the section, so 35 arrives while
        // 33 is awaited and is marked ahead.
        QTest::newRow("group section with a control left out")
            << five << QList<int> {1, 5} << none << false << plain << 0 << none << false << true
            << 0 << QList<int> {31, 34, 32, 35} << false << 1 << 1 << "...>"
            << QList<int> {31, 34, 32, 33, 35} << none << -1;
        QTest::newRow("free sequence in any order")
            << abc << none << none << true << plain << 0 << none << false << true << 0
            << QList<int> {33, 31, 32} << true << 0 << 0 << "..." << QList<int> {33, 31, 32} << none
            << -1;
        // The control left out, 32, goes to the end of the expected codes.
        QTest::newRow("free sequence with a control left out")
            << abc << none << none << true << plain << 0 << none << false << true << 0
            << QList<int> {33, 31} << false << 1 << 1 << ".." << QList<int> {33, 31, 32} << none
            << -1;
        // 32 may be skipped, so two controls are missing, but the shortfall counts all three.
        QTest::newRow("no punches")
            << abc << none << none << false << QStringLiteral("32:x") << 0 << none << false << true
            << 0 << none << false << 2 << 3 << "" << abc << none << -1;
        // ExpectedCodes holds the punching code 105, while PunchControls gives the control number
        // 31 for that punch.
        QTest::newRow("own punching code 105")
            << abc << none << none << false << QStringLiteral("31:e105") << 0 << none << false
            << true << 0 << QList<int> {105, 32, 33} << true << 0 << 0 << "..."
            << QList<int> {105, 32, 33} << abc << -1;
        // 31 matches no control here, so 105 stays awaited and both later punches are marked
        // ahead.
        QTest::newRow("own punching code: the number is not accepted")
            << abc << none << none << false << QStringLiteral("31:e105") << 0 << none << false
            << true << 0 << abc << false << 1 << 0 << "x>>" << QList<int> {105, 32, 33} << abc
            << -1;
        // Every punch is translated on its own; a punch without a course position (99, 40) or
        // without a point of the stage (34) neither scores nor stops the sum.
        QTest::newRow("score points with own codes and stray punches")
            << four << none << none << true
            << QStringLiteral("31:p10 32:e132:p20 33:p30 34:n 40:p5") << 0 << none << false << true
            << 0 << QList<int> {31, 99, 132, 40, 34, 33, 31} << true << 0 << 0 << ".x.x..<"
            << QList<int> {31, 132, 34, 33} << QList<int> {31, 99, 32, 40, 34, 33, 31} << 60;
        QTest::newRow("omitted leg number beyond the course")
            << abc << none << none << false << plain << 0 << QList<int> {4} << false << true << 0
            << abc << true << 0 << 0 << "..." << abc << none << -1;
        // Of the three numbers just 2 lies on the course, so 32 may be left out; 7 and 255 have no
        // effect.
        QTest::newRow("omitted legs, one far beyond the workspace")
            << abc << none << none << false << plain << 0 << QList<int> {2, 255, 7} << false << true
            << 0 << QList<int> {31, 33} << true << 0 << 1 << ".." << abc << none << -1;
        // No control lies between the marks, so there is nothing to rearrange and the given order
        // stands.
        QTest::newRow("adjacent group marks")
            << four << QList<int> {1, 2} << none << false << plain << 0 << none << false << true
            << 0 << four << true << 0 << 0 << "...." << four << none << -1;
        QTest::newRow("group mark on the control before the last")
            << four << QList<int> {3} << none << false << plain << 0 << none << false << true << 0
            << four << true << 0 << 0 << "...." << four << none << -1;
        // 32 is taken out of the fixed order: 31 and 33 are checked as a sequence and 32 may come
        // anywhere. ExpectedCodes still shows the full course.
        QTest::newRow("free-order control in the middle")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << true << 0
            << QList<int> {31, 33, 32} << true << 0 << 0 << "..f" << abc << QList<int> {31, 33, 32}
            << -1;
        QTest::newRow("free-order control first on the card")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << true << 0
            << QList<int> {32, 31, 33} << true << 0 << 0 << "f.." << abc << none << -1;
        // Nothing is counted as missing, since both counts leave free-order controls out; the
        // failure comes from requireFreeOrder alone, as the next row shows.
        QTest::newRow("free-order control missing")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << true << 0
            << QList<int> {31, 33} << false << 0 << 0 << ".." << abc << none << -1;
        QTest::newRow("free-order control missing, not required")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << false << 0
            << QList<int> {31, 33} << true << 0 << 0 << ".." << abc << none << -1;
        QTest::newRow("free-order control with its own punching code")
            << abc << none << QList<int> {2} << false << QStringLiteral("32:e132") << 0 << none
            << false << true << 0 << QList<int> {31, 132, 33} << true << 0 << 0 << ".f."
            << QList<int> {31, 132, 33} << abc << -1;
        // Kept in the order, 32 is checked like the others: 33 comes too early and is not punched
        // again after 32, so the card fails with no code missing.
        QTest::newRow("free-order control kept in the order")
            << abc << none << QList<int> {2} << false << plain << 0 << none << true << false << 0
            << QList<int> {31, 33, 32} << false << 0 << 0 << ".>." << abc << none << -1;
        // With a team set, the free-order control has to lie between the first and the last fixed
        // one. The same card passes above without a team.
        QTest::newRow("team member: free-order control before the first fixed one")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << false << 7
            << QList<int> {32, 31, 33} << false << 0 << 0 << "f.." << abc << none << -1;
        QTest::newRow("team member: free-order control after the last fixed one")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << false << 7
            << QList<int> {31, 33, 32} << false << 0 << 0 << "..f" << abc << none << -1;
        QTest::newRow("team member: free-order control between the fixed ones")
            << abc << none << QList<int> {2} << false << plain << 0 << none << false << false << 7
            << QList<int> {31, 32, 33} << true << 0 << 0 << ".f." << abc << none << -1;
    }
    void checkAgainstCourse()
    {
        QFETCH(QList<int>, course);
        QFETCH(QList<int>, groups);
        QFETCH(QList<int>, freeOrder);
        QFETCH(bool, freeSeq);
        QFETCH(QString, points);
        QFETCH(int, earlyEnd);
        QFETCH(QList<int>, omitted);
        QFETCH(bool, keepFreeOrder);
        QFETCH(bool, requireFreeOrder);
        QFETCH(int, team);
        QFETCH(QList<int>, punches);
        QFETCH(bool, ok);
        QFETCH(int, missing);
        QFETCH(int, shortfall);
        QFETCH(QString, marks);
        QFETCH(QList<int>, expected);
        QFETCH(QList<int>, controls);
        QFETCH(int, score);

        SetWorkCourse(course, groups, freeOrder, freeSeq);
        addPoints(course, points);
        RunBuf.Id_Team = uint16_t(team);
        // The card starts at slot 1; the slots after it stay empty from the clearing in init.
        for (int i = 0; i < punches.size(); ++i)
            PunchWorkspace.PunchCodes[size_t(i + 1)] = punches[i];

        // A second check over the same workspace (as the tickets make) gives the same answer.
        for (int pass = 1; pass <= 2; ++pass) {
            // Starting at -1 shows up a count that the check leaves unset, since the expected
            // values are 0 or more.
            int gotMissing = -1;
            int gotShortfall = -1;
            const bool gotOk = CheckPunchesAgainstCourse(int(punches.size()), earlyEnd,
                omittedOf(omitted), gotMissing, gotShortfall, keepFreeOrder, requireFreeOrder);
            QCOMPARE(gotOk, ok);
            QCOMPARE(gotMissing, missing);
            QCOMPARE(gotShortfall, shortfall);
            QCOMPARE(marksText(int(punches.size())), marks);
            QCOMPARE(listOf(PunchWorkspace.ExpectedCodes, int(expected.size())), expected);
            QCOMPARE(listOf(PunchWorkspace.PunchControls, int(controls.size())), controls);
            // Called after the check because it takes no card of its own and works from the shared
            // state.
            if (score >= 0) QCOMPARE(SumScorePoints(), score);
        }
        // The course is left as it was given.
        QCOMPARE(WorkCourse.ControlCount, int(course.size()));
    }

    // Hits per course position and the control matched by each punch.
    void hitsAndMatches()
    {
        SetWorkCourse({31, 32, 33}, {}, {}, false);
        addPoints({31, 32, 33}, QString());
        const QList<int> punches {31, 33, 32, 33, 77};
        for (int i = 0; i < punches.size(); ++i)
            PunchWorkspace.PunchCodes[size_t(i + 1)] = punches[i];
        int missing = 0;
        int shortfall = 0;
        QVERIFY(CheckPunchesAgainstCourse(5, 0, omittedOf({}), missing, shortfall, false, true));
        // The early 33 is matched to position 3 just like the later one, and 77, which is not on
        // the course, gives 0.
        QCOMPARE(listOf(PunchWorkspace.MatchedPositions, 5), (QList<int> {1, 3, 2, 3, 0}));
        // 33 was punched twice, so position 3 has two hits; slot 4 lies past the course and stays
        // 0.
        QCOMPARE(listOf(PunchWorkspace.PositionHits, 4), (QList<int> {1, 1, 2, 0}));
    }

    void freeOrderHelpers()
    {
        // Positions 3 and 5 are counted with the map exchange, so the free-order controls are 32
        // and 34.
        SetWorkCourse({31, 12, 32, 33, 34}, {}, {3, 5}, false); // a map exchange at position 2
        addPoints({31, 32, 33, 34}, QStringLiteral("34:e134"));
        QVERIFY(IsFreeOrderCode(32));
        QVERIFY(!IsFreeOrderCode(31));
        QVERIFY(!IsFreeOrderCode(99));

        const QList<int> punches {31, 33, 32};
        for (int i = 0; i < punches.size(); ++i)
            PunchWorkspace.PunchCodes[size_t(i + 1)] = punches[i];
        QVERIFY(!CheckFreeOrderPresence(3));
        // Slots here count controls without the map exchange: 32 is slot 2 and 34 is slot 4. The
        // check fails because 34 has no hit yet.
        QCOMPARE(listOf(PunchWorkspace.FreeOrderHits, 4), (QList<int> {0, 1, 0, 0}));
        PunchWorkspace.PunchCodes[4] = 134;
        QVERIFY(CheckFreeOrderPresence(4));
        // 32 is on the card once but now has 2 hits: a second call adds to the hits of the first
        // instead of starting from zero. 134 counts as 34 through its own punching code.
        QCOMPARE(listOf(PunchWorkspace.FreeOrderHits, 4), (QList<int> {0, 2, 0, 1}));
    }

    void clearEmptiesTheWorkspace()
    {
        // A slot far beyond the cards used above, to show that clearing reaches more than the
        // slots in use.
        PunchWorkspace.PunchCodes[192] = 31;
        PunchWorkspace.PunchTimes[1] = 12.34;
        PunchWorkspace.PunchMarks[5] = pmOrderAhead;
        PunchWorkspace.PunchCount = 5;
        ClearPunchWorkspace();
        QCOMPARE(PunchWorkspace.PunchCodes[192], 0);
        QCOMPARE(PunchWorkspace.PunchTimes[1], 0.0);
        QCOMPARE(PunchWorkspace.PunchMarks[5], pmOk);
        QCOMPARE(PunchWorkspace.PunchCount, 0);
    }
};

// Runs without an application object, so code under test here must not depend on one.
QTEST_APPLESS_MAIN(TestPunchCheck)
#include "tst_punchcheck.moc"
