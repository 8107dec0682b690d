/*
 * Checks how times are stored, converted, calculated, printed and parsed. Two forms run through
 * the tests: TPackedTime with separate minutes, seconds and hundredths, and TMinSec, a number
 * whose whole part is minutes, whose first two decimals are seconds and whose next two are
 * hundredths, so 12:30.45 is 12.3045. Such numbers do not add up like plain decimals, so
 * arithmetic has to go through whole hundredths. Certain minute values from 31950 up stand for
 * result statuses, and 32000 stands for no time.
 */
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "data/Times.h"

#include <QtTest/QTest>

using namespace RecordCodec;

namespace {

// Both bytes go through uint8_t, so a negative part can be written as 256 minus its size: 256 - 30
// = 226 is stored as -30, while 61 stays 61.
TPackedTime packed(int minutes, int secondsByte, int hundredthsByte)
{
    return TPackedTime {
        int16_t(minutes), int8_t(uint8_t(secondsByte)), int8_t(uint8_t(hundredthsByte))};
}

// Times compared in whole hundredths, so a last binary digit never decides a test.
int64_t h(TMinSec x)
{
    return MinSecToHundredths(x);
}

// Has the fields that the run functions work on. Each starts with a value that differs from its
// cleared one, so a test can tell a changed field from one left alone.
struct Run
{
    TPackedTime CheckTime = packed(1, 2, 3);
    TPackedTime StartTime = packed(10, 0, 0);
    TPackedTime FinishTime = packed(45, 30, 50);
    TPackedTime RunTime = packed(35, 30, 50);
    TPackedTime TotalTime = packed(80, 10, 20);
    int32_t Place = 3;
    int32_t TotalPlace = 4;
    float Points = 12;
    int16_t Mistakes = 2;
};

} // namespace

// Needed so that QTest::addColumn() and QFETCH can carry a TPackedTime through the data tables.
Q_DECLARE_METATYPE(TPackedTime)

class TestTimes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each row. minSecToStrPrec() and clockTimes() change these globals
    // and count on it to undo that for the tests after them.
    void init()
    {
        RoundTenths = false;
        CurrentStage = 1;
        EventSettingsBuf = TEventSettings();
    }

    // Round() sends an exact half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, unlike
    // qRound(). Anything past the half rounds up as usual. Trunc() cuts toward zero, and Frac()
    // keeps the sign.
    void pascalRounding()
    {
        QCOMPARE(Round(2.5), 2);
        QCOMPARE(Round(3.5), 4);
        QCOMPARE(Round(-2.5), -2);
        QCOMPARE(Round(-3.5), -4);
        QCOMPARE(Round(2.5000001), 3);
        QCOMPARE(Round(-0.4), 0);
        QCOMPARE(Trunc(-1.7), -1);
        QCOMPARE(Trunc(1.7), 1);
        QCOMPARE(Frac(-1.25), -0.25);
    }

    void packedToMinSec_data()
    {
        QTest::addColumn<TPackedTime>("time");
        QTest::addColumn<double>("expected");
        QTest::newRow("12:30.45") << packed(12, 30, 45) << 12.3045;
        // A seconds byte of 60 is taken as it is, but 61 is read as negative: 61 - 256 = -195, and
        // -195 / 100 = -1.95. The hundredths work the same way with a smaller weight: 101 - 256 =
        // -155 gives -0.0155.
        QTest::newRow("seconds byte 61 reads negative") << packed(0, 61, 0) << -1.95;
        QTest::newRow("seconds byte 60 stays") << packed(0, 60, 0) << 0.60;
        QTest::newRow("hundredths byte 101 reads negative") << packed(0, 0, 101) << -0.0155;
        QTest::newRow("status passes as its minutes") << packed(31950, 0, 0) << 31950.0;
        QTest::newRow("no time") << NoTime << 32000.0;
        // With negative minutes the seconds and hundredths are stored as plain sizes, here 18 and
        // 45. Below one minute the zero minutes cannot hold a sign, so the two bytes carry it: 226
        // reads as -30 and 211 as -45.
        QTest::newRow("negative with minutes") << packed(-1, 18, 45) << -1.1845;
        QTest::newRow("negative below a minute") << packed(0, 256 - 30, 256 - 45) << -0.3045;
    }
    void packedToMinSec()
    {
        QFETCH(TPackedTime, time);
        QFETCH(double, expected);
        QCOMPARE(PackedToMinSec(time), expected);
    }

    void minSecToPacked_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<TPackedTime>("expected");
        QTest::newRow("12.3045") << 12.3045 << packed(12, 30, 45);
        // The value is rounded to whole hundredths before it is split. Cutting the digits instead
        // would give 29 seconds and 99 hundredths.
        QTest::newRow("1.2999999 keeps its second") << 1.2999999 << packed(1, 30, 0);
        QTest::newRow("zero") << 0.0 << packed(0, 0, 0);
        QTest::newRow("status") << 31973.0 << packed(31973, 0, 0);
        QTest::newRow("59.5999") << 59.5999 << packed(59, 59, 99);
        QTest::newRow("minus 1:18.45") << -1.1845 << packed(-1, 18, 45);
        QTest::newRow("minus 0:30.45") << -0.3045 << packed(0, 256 - 30, 256 - 45);
    }
    void minSecToPacked()
    {
        QFETCH(double, value);
        QFETCH(TPackedTime, expected);
        QCOMPARE(MinSecToPacked(value), expected);
    }

    void everyTimeSurvivesTheRecord()
    {
        QByteArray rec(4, '\0');
        // Covers -66:40.00 to about 66:40.00. The step 7 shares no factor with the 6000 hundredths
        // of a minute, so each pair of seconds and hundredths still comes up. The comparison is
        // exact: the trip through the four bytes must give back the same double.
        for (int64_t n = -400000; n <= 400000; n += 7) {
            const TMinSec x = HundredthsToMinSec(n);
            writePackedTime(bytesOf(rec), 0, MinSecToPacked(x));
            const TMinSec back = PackedToMinSec(readPackedTime(bytesOf(std::as_const(rec)), 0));
            QVERIFY2(back == x, qPrintable(QString::number(x, 'f', 4)));
        }
        QCOMPARE(rec.size(), 4);
        writePackedTime(bytesOf(rec), 0, packed(12, 30, 45));
        // The minutes take two bytes, low byte first (0c 00), followed by one byte of seconds (1e
        // = 30) and one of hundredths (2d = 45).
        QCOMPARE(rec.toHex(), QByteArray("0c001e2d"));
    }

    void arithmeticInHundredths()
    {
        // 12:30.45 is 75045 hundredths and 10:59.50 is 65950; the difference of 9095 is 1:30.95,
        // written 1.3095. Plain subtraction would give 1.7095.
        QCOMPARE(SubMinSec(12.3045, 10.5950), 1.3095);
        QCOMPARE(SubMinSec(10.5950, 12.3045), -1.3095);
        QCOMPARE(AddMinSec(59.5999, 0.0001), 60.0);
        QCOMPARE(AddMinSec(0.5950, 0.0050), 1.0000);
        QCOMPARE(MinSecToHundredths(12.3045), 75045);
        QCOMPARE(HundredthsToMinSec(75045), 12.3045);
        QCOMPARE(HundredthsToMinSec(-7845), -1.1845);
        // Decimal minutes are a different scale: 12:30 is 12.30 as a TMinSec but 12.5 minutes.
        // Both are doubles, so the compiler does not notice when they are mixed up.
        QCOMPARE(MinSecToMinutes(12.3045), 75045.0 / 6000);
        QCOMPARE(MinSecToMinutes(12.30), 12.5);
    }

    void minutesToMinSec_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("expected");
        QTest::newRow("12.5") << 12.5 << 12.30;
        // 0.995 of a minute is 59.7 seconds. The result is rounded to whole seconds, which makes
        // 60, and that has to carry to 13.00 rather than appear as 12.60.
        QTest::newRow("12.995 carries into the minute") << 12.995 << 13.00;
        QTest::newRow("59.999") << 59.999 << 60.00;
        QTest::newRow("whole") << 12.0 << 12.0;
        QTest::newRow("a quarter") << 0.25 << 0.15;
        QTest::newRow("negative") << -12.5 << -12.30;
        QTest::newRow("negative carry") << -12.995 << -13.00;
    }
    void minutesToMinSec()
    {
        QFETCH(double, minutes);
        QFETCH(double, expected);
        QCOMPARE(MinutesToMinSec(minutes), expected);
    }

    void relayOffsetIsStripped()
    {
        // A relay run two legs short of the finished legs ranks 2 x 2000 minutes later.
        QCOMPARE(h(StripTimeOffset(45.3012 + 4000)), h(45.3012));
        QCOMPARE(h(StripTimeOffset(AddMinSec(12.1505, 2000))), h(12.1505));
        // Statuses and the no-time value are far above 2000 as well, yet must come through
        // unchanged, or 31950 would turn into an ordinary time. 1999.59 lies just below the first
        // offset and stays too.
        QCOMPARE(StripTimeOffset(31950.0), 31950.0);
        QCOMPARE(StripTimeOffset(32000.0), 32000.0);
        QCOMPARE(StripTimeOffset(1999.59), 1999.59);
    }

    // The str text cuts the hundredths, nonZero rounds them to the second and leaves a zero blank,
    // and tenths adds the cut tenth after a comma: 12:34.56 gives 12.34, 12.35 and 12.34,5. The
    // blanks are as wide as an ordinary time, 6 or 8 characters, so columns stay aligned.
    void packedTexts_data()
    {
        QTest::addColumn<TPackedTime>("time");
        QTest::addColumn<QString>("str");
        QTest::addColumn<QString>("nonZero");
        QTest::addColumn<QString>("tenths");
        QTest::newRow("12:34.56") << packed(12, 34, 56) << " 12.34"
                                  << " 12.35"
                                  << " 12.34,5";
        QTest::newRow("no time") << NoTime << "      "
                                 << "      "
                                 << "        ";
        // 0.45 seconds rounds to zero, so the nonZero text is blank although a time is stored.
        QTest::newRow("hundredths only") << packed(0, 0, 45) << "  0.00"
                                         << "      "
                                         << "  0.00,4";
        QTest::newRow("59.99 s carries") << packed(12, 59, 99) << " 12.59"
                                         << " 13.00"
                                         << " 12.59,9";
        QTest::newRow("negative") << packed(-1, 18, 45) << " -1.18"
                                  << " -1.18"
                                  << " -1.18,4";
        QTest::newRow("negative below a minute") << packed(0, 256 - 30, 0) << " -0.30"
                                                 << " -0.30"
                                                 << " -0.30,0";
        QTest::newRow("status") << packed(31950, 0, 0) << "31950.00"
                                << "31950.00"
                                << "31950.00,0";
        // Six characters are a minimum width; a longer value is written whole. The half second
        // goes up here, from 12.50 to 13.
        QTest::newRow("over 999 minutes") << packed(1000, 12, 50) << "1000.12"
                                          << "1000.13"
                                          << "1000.12,5";
    }
    void packedTexts()
    {
        QFETCH(TPackedTime, time);
        QFETCH(QString, str);
        QFETCH(QString, nonZero);
        QFETCH(QString, tenths);
        QCOMPARE(PackedTimeToStr(time), str);
        QCOMPARE(PackedTimeToStrNZ(time), nonZero);
        QCOMPARE(PackedTimeToStrTenths(time, true), tenths);
        // With the flag off the tenths function has to match PackedTimeToStr(). PackedTimeToText()
        // with tenths and without hours has to match the tenths text.
        QCOMPARE(PackedTimeToStrTenths(time, false), str);
        QCOMPARE(PackedTimeToText(time, true, false), tenths);
    }

    void minSecTexts()
    {
        QCOMPARE(MinSecToStr(0), QStringLiteral("      "));
        QCOMPARE(MinSecToStr(32000), QStringLiteral("      "));
        QCOMPARE(MinSecToStr(12.3045), QStringLiteral(" 12.30"));
        // 59.99 seconds round to 60 and carry into the minute. In the next check -0.40 seconds
        // rounds to zero and loses its minus sign, but it is not left blank as an exact 0 is.
        QCOMPARE(MinSecToStr(12.5999), QStringLiteral(" 13.00"));
        QCOMPARE(MinSecToStr(-0.0040), QStringLiteral("  0.00"));
        QCOMPARE(MinSecToText(12.3456, true, false), QStringLiteral(" 12.34,5"));
        QCOMPARE(NumToStrBlank(32000), QString());
        QCOMPARE(NumToStrBlank(-5), QStringLiteral("-5"));
        QCOMPARE(NumToStr3(32000), QStringLiteral("   "));
        // Numbers are left-aligned in three characters, and longer ones are not cut.
        QCOMPARE(NumToStr3(7), QStringLiteral("7  "));
        QCOMPARE(NumToStr3(1234), QStringLiteral("1234"));
    }

    // Precisions 0 to 2 give ten characters here, padded on the left. RoundTenths decides about
    // the tenth: 34.56 seconds becomes 34,5 when cut and 34,6 when rounded.
    void minSecToStrPrec_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("round");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seconds") << 0 << false << 12.3456 << "     12.34";
        QTest::newRow("tenths cut") << 1 << false << 12.3456 << "   12.34,5";
        QTest::newRow("tenths rounded") << 1 << true << 12.3456 << "   12.34,6";
        QTest::newRow("no hundredths") << 1 << false << 12.34 << "   12.34,0";
        // 59.95 seconds rounds to 60.0, so the carry has to reach the minute before the text is
        // put together.
        QTest::newRow("0.95 s rounds to the next minute") << 1 << true << 12.5995 << "   13.00,0";
        QTest::newRow("0.95 s cut") << 1 << false << 12.5995 << "   12.59,9";
        QTest::newRow("hundredths") << 2 << false << 12.3405 << "  12.34,05";
        QTest::newRow("hundredths 45") << 2 << false << 12.3445 << "  12.34,45";
        QTest::newRow("negative") << 1 << false << -1.1845 << "   -1.18,4";
        QTest::newRow("unknown precision") << 5 << false << 12.34 << "";
    }
    void minSecToStrPrec()
    {
        QFETCH(int, precision);
        QFETCH(bool, round);
        QFETCH(double, value);
        QFETCH(QString, expected);
        RoundTenths = round;
        QCOMPARE(MinSecToStrPrec(precision, value), expected);
    }

    void parsing()
    {
        // Blank text means no time, whereas text that is not a number, such as abc below, gives a
        // time of zero.
        QCOMPARE(StrToPackedTime(QString()), NoTime);
        QCOMPARE(StrToPackedTime(QStringLiteral("   ")), NoTime);
        QCOMPARE(StrToPackedTime(QStringLiteral("12.34,5")), packed(12, 34, 50));
        QCOMPARE(StrToPackedTime(QStringLiteral(" 12.34 ")), packed(12, 34, 0));
        QCOMPARE(StrToPackedTime(QStringLiteral("1.2999999")), packed(1, 30, 0));
        QCOMPARE(StrToPackedTime(QStringLiteral("abc")), packed(0, 0, 0));
        // Only one tenths digit: a longer tail never pushes the hundredths past 99.
        QCOMPARE(StrToPackedTime(QStringLiteral("12.34,56")), packed(12, 34, 50));
        QCOMPARE(StrToPackedTime(QStringLiteral("-0.30")), packed(0, 256 - 30, 0));
        QCOMPARE(StrToMinSec(QStringLiteral("12.34,5")), 12.345);
        QCOMPARE(StrToMinSec(QStringLiteral("12.34,56")), 12.345);
        // The digit after the comma counts tenths of a second even when no seconds were given:
        // 12,34 is 12 minutes and 0.3 seconds, 12.0030, and the 4 is dropped.
        QCOMPARE(StrToMinSec(QStringLiteral("12,34")), 12.003);
        QCOMPARE(StrToMinSec(QStringLiteral("x")), 0.0);
    }

    // The text before the separator is read as minutes.seconds, and the digits after it are a
    // fraction of a second, so they are divided by 100. 12.34 split at the point is 12 minutes and
    // 0.34 seconds, 12.0034; 12.34,5 split at the comma is 12 minutes and 34.5 seconds, 12.345.
    void decimalStrToMinSec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<double>("expected");
        QTest::newRow("12.34") << "12.34"
                               << "." << 12.0034;
        QTest::newRow("754.5") << "754.5"
                               << "." << 754.005;
        QTest::newRow("whole minutes") << "754"
                                       << "." << 754.0;
        QTest::newRow("comma locale") << "12.34,5"
                                      << "," << 12.345;
        // The text has no comma, so 2.5 is rounded as a whole number, to 2 and not 3.
        QTest::newRow("no separator rounds half to even") << " 2.5 "
                                                          << "," << 2.0;
        QTest::newRow("not a number") << "abc"
                                      << "." << 0.0;
    }
    void decimalStrToMinSec()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(double, expected);
        QCOMPARE(DecimalStrToMinSec(text, separator), expected);
    }

    // The text functions do not group the codes alike. 31970 is 999.99 in both number columns,
    // 31973 is 888.88 in one and 999.99 in the other, and 31980 has a short form in two columns
    // but is written out as 31980.12 in the third.
    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("sentinel");
        QTest::addColumn<QString>("or999");
        QTest::addColumn<QString>("shortText");
        QTest::newRow("wrong punch") << 31950 << "MisPunch"
                                     << "888.88"
                                     << "999.99"
                                     << "DQ";
        QTest::newRow("missing punch") << 31953 << "MisPunch"
                                       << "888.88"
                                       << "999.99"
                                       << "DQ";
        QTest::newRow("overtime") << 31958 << "OVERTIME"
                                  << "888.88"
                                  << "999.99"
                                  << "DQ";
        QTest::newRow("did not finish") << 31960 << "DNF"
                                        << "888.88"
                                        << "999.99"
                                        << "DNF";
        QTest::newRow("withdrawal") << 31965 << "SPORTWITH."
                                    << "888.88"
                                    << "999.99"
                                    << "DNF";
        QTest::newRow("average") << 31970 << "AVERAGE"
                                 << "999.99"
                                 << "999.99"
                                 << "";
        QTest::newRow("disqualified") << 31973 << "DISQ"
                                      << "888.88"
                                      << "999.99"
                                      << "DQ";
        QTest::newRow("not competing") << 31980 << "nC"
                                       << " WO"
                                       << "31980.12"
                                       << " WO";
        QTest::newRow("total disqualified") << 32010 << "DISQ"
                                            << "888.88"
                                            << "32010.12"
                                            << "";
        QTest::newRow("total incomplete") << 32015 << ""
                                          << "32015.12"
                                          << "32015.12"
                                          << "";
        // No time is not a status: isResultStatus() has to be false for 32000, and each text is
        // empty. The test gives it zero seconds and hundredths.
        QTest::newRow("no time") << 32000 << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, word);
        QFETCH(QString, sentinel);
        QFETCH(QString, or999);
        QFETCH(QString, shortText);
        QCOMPARE(resultStatusWord(code), word);
        QCOMPARE(isResultStatus(code), code != 32000);
        // Seconds and hundredths do not hide a status; where no short form stands for the code
        // its value is written.
        const TPackedTime time = packed(code, code == 32000 ? 0 : 12, code == 32000 ? 0 : 34);
        QCOMPARE(ResultTimeSentinel(time), sentinel);
        QCOMPARE(ResultTimeOr999(time), or999);
        if (code < 32010) QCOMPARE(ResultTimeShortText(time), shortText);
    }

    void timeShortForms()
    {
        QCOMPARE(ResultTimeSentinel(packed(45, 30, 0)), QStringLiteral(" 45.30"));
        QCOMPARE(ResultTimeOr999(packed(45, 30, 0)), QStringLiteral(" 45.30"));
        QCOMPARE(ResultTimeShortText(packed(45, 30, 0)), QStringLiteral("45:30"));
        QCOMPARE(ResultTimeShortText(packed(5, 3, 49)), QStringLiteral("5:03"));
        // An exact half second goes to the even second: 30.50 gives 30, while 59.50 gives 60,
        // which carries to 13:00.
        QCOMPARE(ResultTimeShortText(packed(12, 30, 50)), QStringLiteral("12:30"));
        QCOMPARE(ResultTimeShortText(packed(12, 59, 50)), QStringLiteral("13:00"));
        // The statuses are single codes and not a range, so the neighbours of 31950 are ordinary
        // numbers.
        QVERIFY(!isResultStatus(31949));
        QVERIFY(!isResultStatus(31951));
    }

    // Each mode turns a result into one comparable number. smRunTime ignores the other arguments;
    // smPenalty adds 4 minutes to 71:30, from the third and fifth arguments, both 2. Under
    // smMistakes the 2 mistakes add 3000 minutes, and under smScore the 12 points add 29640, so
    // the running time still counts as the smaller part.
    void scoringModes()
    {
        QCOMPARE(h(scoringResultValue(smRunTime, 45.30, 2, 12, 3)), h(45.30));
        QCOMPARE(h(scoringResultValue(smPenalty, 71.30, 2, 0, 2)), h(75.30));
        QCOMPARE(h(scoringResultValue(smMistakes, 45.30, 2, 0, 0)), h(3045.30));
        QCOMPARE(h(scoringResultValue(smScore, 45.30, 0, 12, 0)), h(29685.30));
    }

    void runSetters()
    {
        Run run;
        SetRunWrongPunch(run);
        // The status replaces only the minutes; 30 and 50 stay. A wrong punch also marks the total
        // time with 32010, while the did-not-finish, withdrawal and average setters below leave
        // the total alone.
        QCOMPARE(run.RunTime, packed(31950, 30, 50));
        QCOMPARE(run.TotalTime, packed(32010, 10, 20));
        run = Run();
        SetRunDidNotFinish(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31960));
        QCOMPARE(run.TotalTime, Run().TotalTime);
        // The setters run one after another on the same record, so each has to overwrite the
        // status left by the one before.
        SetRunSportWithdrawal(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31965));
        SetRunAverage(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31970));
        QCOMPARE(run.TotalTime, Run().TotalTime);
        SetRunMissingPunch(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31953));
        SetRunOvertime(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31958));
        SetRunDisqualified(run);
        QCOMPARE(run.RunTime.Minutes, int16_t(31973));
        QCOMPARE(run.TotalTime.Minutes, int16_t(32010));

        run = Run();
        // Clearing removes what was measured or worked out for this run but keeps the start time
        // and the total time.
        ClearRunResult(run);
        QCOMPARE(run.CheckTime, NoTime);
        QCOMPARE(run.FinishTime, NoTime);
        QCOMPARE(run.RunTime, NoTime);
        QCOMPARE(run.Place, 32000);
        QCOMPARE(run.TotalPlace, 32000);
        QCOMPARE(run.Points, 0.0f);
        QCOMPARE(run.Mistakes, int16_t(0));
        QCOMPARE(run.StartTime, Run().StartTime);
        QCOMPARE(run.TotalTime, Run().TotalTime);
    }

    void computeRunTime()
    {
        Run run;
        run.StartTime = packed(10, 15, 20);
        run.FinishTime = packed(45, 10, 10);
        run.RunTime = NoTime;
        // 45:10.10 is 271010 hundredths and 10:15.20 is 61520; the difference of 209490 is
        // 34:54.90. The flag decides whether the result is also stored, so with false RunTime
        // stays NoTime.
        QCOMPARE(ComputeRunTime(run, false), 34.5490);
        QCOMPARE(run.RunTime, NoTime);
        QCOMPARE(ComputeRunTime(run, true), 34.5490);
        QCOMPARE(run.RunTime, packed(34, 54, 90));

        run.FinishTime = NoTime;
        run.RunTime = packed(1, 2, 3);
        // Without a finish the result is 32000, and the RunTime already present survives even
        // though storing was asked for.
        QCOMPARE(ComputeRunTime(run, true), 32000.0);
        QCOMPARE(run.RunTime, packed(1, 2, 3));
    }

    void clockTimes()
    {
        CurrentStage = 2;
        // Sets the zero time of stage 2 to 10:00:00. It is looked up through CurrentStage, so both
        // have to be set before the calls.
        EventSettingsBuf.StageTimes[2][1] = TStageTimeEntry {10, 0, 0, 0};
        // Seconds are rounded with halves going to even: 34.56 gives 35, 34.50 gives 34, and 59.50
        // gives 60, which carries to 10:13:00. A negative time lies before the zero time.
        QCOMPARE(PackedTimeToDayTime(packed(12, 34, 56)), QStringLiteral("10:12:35"));
        QCOMPARE(PackedTimeToDayTime(packed(12, 34, 50)), QStringLiteral("10:12:34"));
        QCOMPARE(PackedTimeToDayTime(packed(12, 59, 50)), QStringLiteral("10:13:00"));
        QCOMPARE(PackedTimeToDayTime(packed(-5, 0, 0)), QStringLiteral("09:55:00"));
        QCOMPARE(PackedTimeToDayTime(NoTime), QString(8, QLatin1Char(' ')));
        // With hours a time is a duration: the zero time is not added.
        QCOMPARE(PackedTimeToText(packed(1, 2, 0), true, true), QStringLiteral("00:01:02"));
        QCOMPARE(PackedTimeToText(packed(75, 30, 0), false, true), QStringLiteral("01:15:30"));
        // Hours are not wrapped at midnight.
        EventSettingsBuf.StageTimes[2][1] = TStageTimeEntry {23, 50, 0, 0};
        QCOMPARE(PackedTimeToDayTime(packed(15, 0, 0)), QStringLiteral("24:05:00"));
        CurrentStage = 1;
        QCOMPARE(MinSecToText(15.0, false, true), QStringLiteral("00:15:00"));
    }
};

// No application object is created; nothing tested here needs one.
QTEST_APPLESS_MAIN(TestTimes)
#include "tst_times.moc"
