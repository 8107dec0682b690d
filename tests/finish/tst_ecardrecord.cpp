/*
 * Checks how card clocks and card times turn into times since a stage's zero, how clock text is
 * parsed, and what clearing a card record leaves in place. Clocks are packed integers built by
 * clockOf; times are doubles read as minutes.seconds, so 540.01 is 540 min 1 s. CardClockSinceZero
 * and CardTimeTextSinceZero12h take no zero time but read it from the global event settings, so
 * init restores stage 2 and its 10:00 zero before every test.
 */
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "finish/ECardRecord.h"

#include <QtTest/QTest>

namespace {

// Hours go in the low byte, minutes in the next, seconds in the third: 07:05:09 gives 0x090507. No
// part is range-checked, which lets a test build a clock with 99 seconds.
TCardClock clockOf(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return hours | minutes << 8 | seconds << 16;
}

// Writes to the stage that CurrentStage selects at the time of the call, so that global has to be
// set first.
void setZeroTime(int hours, int minutes)
{
    EventSettingsBuf.StageTimes[CurrentStage][1] = {uint8_t(hours), uint8_t(minutes), 0, 0};
}

} // namespace

class TestECardRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        CurrentStage = 2;
        setZeroTime(10, 0);
    }
    void cleanupTestCase()
    {
        // Settings and stage are process-wide, so both are put back once the last test has run.
        EventSettingsBuf = TEventSettings();
        CurrentStage = 1;
    }

    void clearEmptiesPunchesAndTimesOnly()
    {
        TECardRecord card;
        card.CardNo = 500000;
        card.ClockMode = 24;
        card.CheckEntry = {7, 1.02};
        card.StartEntry = {8, 2.03};
        card.FinishEntry = {9, 45.06};
        card.CheckClock = card.StartClock = card.FinishClock = clockOf(10, 1, 2);
        card.PunchCount = 192;
        for (int p = 0; p < MaxECardPunches; ++p) {
            card.Punches[p] = {31 + p, 1.0 + p};
            card.PunchClocks[p] = clockOf(11, 0, 0);
        }
        card.LastName = QStringLiteral("Nováková");
        card.FirstName = QStringLiteral("Jana");
        card.Club = QStringLiteral("SK Praga");

        ClearECardRecord(card);
        QCOMPARE(card.PunchCount, 0);
        // Clearing drops the times of the three entries but keeps their codes, here 7 and 9; the
        // punches below lose code and time alike.
        for (const TECardPunch *entry : {&card.CheckEntry, &card.StartEntry, &card.FinishEntry})
            QCOMPARE(entry->Time, ECardNoTime);
        QCOMPARE(card.CheckEntry.Code, 7);
        QCOMPARE(card.FinishEntry.Code, 9);
        for (TCardClock c : {card.CheckClock, card.StartClock, card.FinishClock})
            QCOMPARE(c, NoCardClock);
        // PunchCount is already 0 here, so the loop covers the whole array; stale punches beyond
        // the count would otherwise go unseen.
        for (int p = 0; p < MaxECardPunches; ++p) {
            QCOMPARE(card.Punches[p].Code, 0);
            QCOMPARE(card.Punches[p].Time, ECardNoTime);
            QCOMPARE(card.PunchClocks[p], NoCardClock);
        }
        QCOMPARE(card.CardNo, 500000);
        QCOMPARE(card.ClockMode, 24);
        QCOMPARE(card.LastName, QStringLiteral("Nováková"));
        QCOMPARE(card.Club, QStringLiteral("SK Praga"));

        // A fresh record is already clear.
        const TECardRecord fresh;
        QCOMPARE(fresh.PunchClocks[MaxECardPunches - 1], NoCardClock);
        QCOMPARE(fresh.Punches[0].Time, ECardNoTime);
    }

    void cardTimeSinceZero_data()
    {
        QTest::addColumn<int>("clockHours");
        QTest::addColumn<int>("zeroHours");
        QTest::addColumn<int>("zeroMinutes");
        QTest::addColumn<double>("cardTime");
        QTest::addColumn<double>("expected");
        QTest::newRow("12h afternoon zero lifts the card time") << 12 << 13 << 0 << 90.0 << 30.0;
        QTest::newRow("12h at the zero time") << 12 << 9 << 0 << 540.0 << 0.0;
        QTest::newRow("24h at the zero time") << 24 << 9 << 0 << 540.0 << 0.0;
        QTest::newRow("12h afternoon at the zero time") << 12 << 13 << 0 << 60.0 << 0.0;
        QTest::newRow("12h one second later") << 12 << 9 << 0 << 540.01 << 0.01;
        QTest::newRow("24h one second later") << 24 << 9 << 0 << 540.01 << 0.01;
        // One second before the zero counts as nearly a full turn of the card's clock: 720 min
        // less 1 s is 719.59 on 12 hours, 1440 min less 1 s is 1439.59 on 24.
        QTest::newRow("12h one second early wraps") << 12 << 9 << 0 << 539.59 << 719.59;
        QTest::newRow("24h one second early wraps") << 24 << 9 << 0 << 539.59 << 1439.59;
        // 675.2 means 675 min 20 s; less 630 min for 10:30 that leaves 45 min 20 s, written 45.2.
        QTest::newRow("24h seconds borrow") << 24 << 10 << 30 << 675.2 << 45.2;
        QTest::newRow("24h past midnight") << 24 << 22 << 15 << 10.05 << 115.05;
        QTest::newRow("12h no time") << 12 << 9 << 0 << 32000.0 << 0.0;
        QTest::newRow("24h no time") << 24 << 9 << 0 << 32000.0 << 0.0;
    }
    void cardTimeSinceZero()
    {
        QFETCH(int, clockHours);
        QFETCH(int, zeroHours);
        QFETCH(int, zeroMinutes);
        QFETCH(double, cardTime);
        QFETCH(double, expected);
        const TMinSec t = clockHours == 12 ? CardTimeSinceZero12h(zeroHours, zeroMinutes, cardTime)
                                           : CardTimeSinceZero24h(zeroHours, zeroMinutes, cardTime);
        // Both sides pass through the same conversion, because 540.01 minus 540 is not exactly
        // 0.01 in binary.
        QCOMPARE(MinSecToHundredths(t), MinSecToHundredths(expected));
    }

    void cardClockUsesTheCurrentStageZero_data()
    {
        QTest::addColumn<uint32_t>("clock");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("expected");
        QTest::newRow("12h 01:30:00") << clockOf(1, 30, 0) << 12 << 30.0;
        // 01:30 is 90 min and the zero 780 min, so 90 - 780 + 1440 = 750. The 12-hour row above
        // takes the same zero as 60 min and gets 30.
        QTest::newRow("24h 01:30:00 is before the zero") << clockOf(1, 30, 0) << 24 << 750.0;
        QTest::newRow("24h 14:05:09") << clockOf(14, 5, 9) << 24 << 65.09;
        QTest::newRow("24h at zero") << clockOf(13, 0, 0) << 24 << 0.0;
        QTest::newRow("12h at zero") << clockOf(1, 0, 0) << 12 << 0.0;
        // A missing time stays 32000 here, whereas the two functions tested above turn it into 0.
        QTest::newRow("no time") << NoCardClock << 24 << 32000.0;
        QTest::newRow("seconds 99 with hours") << clockOf(14, 5, 99) << 12 << 32000.0;
    }
    void cardClockUsesTheCurrentStageZero()
    {
        QFETCH(uint32_t, clock);
        QFETCH(int, mode);
        QFETCH(double, expected);
        setZeroTime(13, 0);
        EventSettingsBuf.StageTimes[1][1] = {8, 0, 0, 0}; // another stage's zero plays no part
        QCOMPARE(MinSecToHundredths(CardClockSinceZero(clock, mode)), MinSecToHundredths(expected));
    }

    void parseCardClock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint32_t>("clock");
        QTest::newRow("time") << "07:05:09" << true << clockOf(7, 5, 9);
        QTest::newRow("late") << "23:59:59" << true << clockOf(23, 59, 59);
        QTest::newRow("no time") << "No_Time " << true << NoCardClock;
        QTest::newRow("no time trimmed") << "No_Time" << true << NoCardClock;
        QTest::newRow("blank-led field") << " 7: 5: 9" << true << clockOf(7, 5, 9);
        QTest::newRow("empty") << "" << false << NoCardClock;
        QTest::newRow("cut short") << "12:30" << false << NoCardClock;
        QTest::newRow("letters") << "ab:cd:ef" << false << NoCardClock;
        QTest::newRow("sign") << "-1:00:00" << false << NoCardClock;
        QTest::newRow("other word") << "No time " << false << NoCardClock;
    }
    void parseCardClock()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint32_t, clock);
        // Starting from the opposite of the expected flag proves that the parser sets it. Bad text
        // returns NoCardClock just as a genuine missing time does, so the flag alone tells them
        // apart.
        bool parsed = !ok;
        QCOMPARE(ParseCardClock(text, &parsed), clock);
        QCOMPARE(parsed, ok);
    }

    void clockTextRoundTrip()
    {
        for (uint32_t h : {0u, 9u, 23u})
            for (uint32_t m : {0u, 30u, 59u})
                for (uint32_t s : {0u, 1u, 59u}) {
                    bool ok = false;
                    QCOMPARE(
                        ParseCardClock(CardClockToStr(clockOf(h, m, s)), &ok), clockOf(h, m, s));
                    QVERIFY(ok);
                }
    }

    void radioClockText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("no time") << "No time " << 32000.0;
        QTest::newRow("afternoon") << "13:30:00" << 30.0;
        QTest::newRow("12-hour") << "01:30:20" << 30.2;
        QTest::newRow("at the zero") << "13:00:00" << 0.0;
        QTest::newRow("before the zero") << "12:59:59" << 719.59;
        // 0 min against a zero of 60 min on the 12-hour clock: 0 - 60 + 720 = 660.
        QTest::newRow("garbage reads as 00:00:00") << "xx:yy:zz" << 660.0;
    }
    void radioClockText()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        setZeroTime(13, 0);
        QCOMPARE(MinSecToHundredths(CardTimeTextSinceZero12h(text)), MinSecToHundredths(expected));
    }
};

// Creates no application object; these tests need no event loop.
QTEST_APPLESS_MAIN(TestECardRecord)
#include "tst_ecardrecord.moc"
