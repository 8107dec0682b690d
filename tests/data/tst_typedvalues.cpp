/*
 * Checks the strict reading of typed times and card numbers. Both functions return a std::optional
 * that is empty when the text is refused, so bad input cannot pass for a value, and blank input is
 * accepted as no time or card 0. Each table row gives the text, whether it is taken and the parts
 * expected then; refused rows carry zeros that are not compared.
 */
#include "data/Times.h"
#include "data/TypedValues.h"

#include <QtTest/QTest>

class TestTypedValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Minutes.seconds as typed; seconds past 59 and minutes that reach the result statuses
    // (or overflow the field) are refused.
    void typedTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("10.59") << "10.59" << true << 10 << 59 << 0;
        QTest::newRow("10.5 is 10.50") << "10.5" << true << 10 << 50 << 0;
        QTest::newRow("tenths after a comma") << " 10.30,5 " << true << 10 << 30 << 50;
        // The largest minute value accepted: 31950, one more, is already a status.
        QTest::newRow("whole minutes") << "31949" << true << 31949 << 0 << 0;
        QTest::newRow("empty is no time") << "  " << true << int(NoTime.Minutes) << 0 << 0;
        QTest::newRow("10.60") << "10.60" << false << 0 << 0 << 0;
        QTest::newRow("10.75") << "10.75" << false << 0 << 0 << 0;
        // Seconds are limited to 59 even when a valid tenth follows.
        QTest::newRow("10.99,9") << "10.99,9" << false << 0 << 0 << 0;
        QTest::newRow("a status") << "31950" << false << 0 << 0 << 0;
        // Does not fit 16 bits: stored unchecked, 70000 would wrap to 70000 - 65536 = 4464 and
        // look like a real time.
        QTest::newRow("70000") << "70000" << false << 0 << 0 << 0;
        QTest::newRow("99999") << "99999" << false << 0 << 0 << 0;
        QTest::newRow("-99999") << "-99999" << false << 0 << 0 << 0;
        // Missing minutes count as 0, and a single digit after the point means tens of seconds.
        QTest::newRow(".5 is 0.50") << ".5" << true << 0 << 50 << 0;
        // Malformed numbers: none of them may become 0.00 or a negative start.
        for (const char *text : {"10..30", "10.3.0", "1-0", "-", ".", "-10.30", "+10.30", "10.30,x",
                 "10.30,", "1e2", "10 30", "0x10"})
            QTest::newRow(text) << text << false << 0 << 0 << 0;
    }
    void typedTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, hundredths);
        const std::optional<TPackedTime> time = typedPackedTime(text);
        QCOMPARE(time.has_value(), taken);
        if (taken) {
            QCOMPARE(int(time->Minutes), minutes);
            QCOMPARE(int(time->Seconds), seconds);
            QCOMPARE(int(time->Hundredths), hundredths);
        }
    }

    void typedCards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("card");
        QTest::newRow("a card") << " 2001234 " << true << 2001234;
        QTest::newRow("empty is no card") << "" << true << 0;
        // The largest int32_t; the next row is one above it and has to be refused, not wrapped to
        // a negative card.
        QTest::newRow("the largest") << "2147483647" << true << 2147483647;
        QTest::newRow("one more") << "2147483648" << false << 0;
        QTest::newRow("9999999999") << "9999999999" << false << 0;
        // Only digits make a card: signs, points and exponents are refused.
        for (const char *text : {"5-5", "-5", "-", ".", "4711.4", "+5", "1e3"})
            QTest::newRow(text) << text << false << 0;
    }
    void typedCards()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(int, card);
        const std::optional<int32_t> typed = typedCardNumber(text);
        QCOMPARE(typed.has_value(), taken);
        if (taken) QCOMPARE(*typed, card);
    }
};

QTEST_APPLESS_MAIN(TestTypedValues)
#include "tst_typedvalues.moc"
