/*
 * Checks a spin box that holds an int and shows it as a decimal. ValueOfText multiplies the typed
 * number by Devider and rounds, TextOfValue divides and formats, and CheckValue keeps a number
 * within the limits. Each test builds its own TSpinRules and sets the fields it needs, leaving the
 * rest at their defaults. Key filtering and the height calculation are free functions that take
 * all they need as arguments.
 */
#include "common/MySpin.h"

#include <QtTest/QTest>

#include <limits>

class TestMySpin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("devider");
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("comma is the decimal mark") << "7,5" << 100 << 0 << 750;
        QTest::newRow("point") << "123.45" << 100 << 0 << 12345;
        QTest::newRow("only the first comma counts") << "1,5,3" << 100 << 0 << 0;
        QTest::newRow("minus alone is no number") << "-" << 100 << 0 << 0;
        QTest::newRow("empty") << "" << 10 << 0 << 0;
        QTest::newRow("letters") << "12a" << 1 << 0 << 0;
        QTest::newRow("negative") << "-2,25" << 100 << -1000 << -225;
        QTest::newRow("plus sign and blanks") << " +3.1 " << 10 << 0 << 31;
        QTest::newRow("trailing point") << "5." << 10 << 0 << 50;
        QTest::newRow("leading point") << ".5" << 10 << 0 << 5;
        // Halves go to the even neighbour: 12.5 gives 12, 37.5 gives 38 and -2.5 gives -2. These
        // inputs are exact in binary, so they are true ties.
        QTest::newRow("half to even, down") << "0.125" << 100 << 0 << 12;
        QTest::newRow("half to even, up") << "0.375" << 100 << 0 << 38;
        QTest::newRow("half to even, negative") << "-2.5" << 1 << -10 << -2;
        QTest::newRow("more decimals than the divider") << "1.26" << 10 << 0 << 13;
        // A number that does not fit an int gives MinValue. It is -7 here and 3 in the next row,
        // so the result cannot be mistaken for a plain zero.
        QTest::newRow("too large gives the minimum") << "99999999999" << 100 << -7 << -7;
        QTest::newRow("overflowing exponent gives the minimum") << "1e999" << 1 << 3 << 3;
        QTest::newRow("largest integer fits") << "2147483647" << 1 << 0 << 2147483647;
        // A zero divider acts as 1: 4.6 is rounded to 5, not multiplied by zero.
        QTest::newRow("zero divider counts whole units") << "4,6" << 0 << 0 << 5;
    }
    void valueOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, devider);
        QFETCH(int, minValue);
        QFETCH(int, expected);
        TSpinRules rules;
        rules.Devider = devider;
        rules.MinValue = minValue;
        rules.MaxValue = minValue; // no limits: the conversion alone is under test
        QCOMPARE(rules.ValueOfText(text), expected);
    }

    void textOfValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("devider");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hundredths") << 12345 << 100 << 2 << "123.45";
        QTest::newRow("padding never shows") << 5 << 1 << 1 << "5.0";
        QTest::newRow("decimal 0 is whole") << 150 << 1 << 0 << "150";
        // 12346 / 1000 is 12.346. Decimal 3 rounds it to two places, 12.35, while Decimal 4 really
        // gives four.
        QTest::newRow("decimal 3 shows two") << 12346 << 1000 << 3 << "12.35";
        QTest::newRow("decimal 4 shows four") << 12346 << 1000 << 4 << "12.3460";
        QTest::newRow("negative") << -750 << 100 << 2 << "-7.50";
        // -0.01 without decimals must show as 0, with no minus sign left over.
        QTest::newRow("negative rounded to zero") << -1 << 100 << 0 << "0";
        QTest::newRow("wider than five") << 1234567 << 100 << 2 << "12345.67";
        QTest::newRow("largest value") << std::numeric_limits<int>::max() << 1 << 0 << "2147483647";
    }
    // The text is also read back. Two rows are left out because they lose digits: 12.35 would
    // return 12350 instead of 12346, and 0 cannot return -1.
    void textOfValue()
    {
        QFETCH(int, value);
        QFETCH(int, devider);
        QFETCH(int, decimal);
        QFETCH(QString, expected);
        TSpinRules rules;
        rules.Devider = devider;
        rules.Decimal = decimal;
        QCOMPARE(rules.TextOfValue(value), expected);
        // What the box shows reads back as the value it shows.
        if (decimal != 3 && value != -1)
            QCOMPARE(rules.ValueOfText(rules.TextOfValue(value)), value);
    }

    void limits()
    {
        TSpinRules rules;
        QCOMPARE(rules.CheckValue(-5), -5); // 0 and 0: no limits
        QCOMPARE(rules.CheckValue(1000000), 1000000);
        rules.MaxValue = 100;
        QCOMPARE(rules.CheckValue(150), 100);
        QCOMPARE(rules.CheckValue(-1), 0);
        QCOMPARE(rules.CheckValue(42), 42);
        QCOMPARE(rules.TextOfValue(150), "100.0");
        // Equal limits switch the check off whatever their value, so -3 passes and is not turned
        // into 7.
        rules.MinValue = rules.MaxValue = 7;
        QCOMPARE(rules.CheckValue(-3), -3);
    }

    void stepSaturates()
    {
        TSpinRules rules;
        rules.Increment = 5;
        QCOMPARE(rules.Stepped(10, 1), 15);
        QCOMPARE(rules.Stepped(10, -1), 5);
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // Adding 5 to top - 2 would overflow an int, so the step stops at the largest value; the
        // next line does the same at the bottom.
        QCOMPARE(rules.Stepped(top - 2, 1), top);
        QCOMPARE(rules.Stepped(bottom + 2, -1), bottom);
    }

    void validChar_data()
    {
        QTest::addColumn<QChar>("c");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editorEnabled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digit") << QChar(u'7') << "1" << true << true;
        QTest::newRow("letter") << QChar(u'a') << "" << true << false;
        // U+0663 counts as a digit in Unicode, so a general digit test would let it in.
        QTest::newRow("other-script digit") << QChar(u'\u0663') << "" << true << false;
        QTest::newRow("plus") << QChar(u'+') << "" << true << true;
        QTest::newRow("minus") << QChar(u'-') << "" << true << true;
        QTest::newRow("space") << QChar(u' ') << "" << true << false;
        QTest::newRow("first comma") << QChar(u',') << "7" << true << true;
        // A second decimal mark is refused even if it differs from the first.
        QTest::newRow("point after comma") << QChar(u'.') << "7,5" << true << false;
        QTest::newRow("comma after point") << QChar(u',') << "7.5" << true << false;
        QTest::newRow("system decimal point") << QChar(u'\'') << "" << true << true;
        QTest::newRow("enter") << QChar(u'\r') << "" << true << false;
        QTest::newRow("line feed") << QChar(u'\n') << "" << true << false;
        // Backspace and ctrl+c are control characters and pass, unlike carriage return and line
        // feed. With the editor off, ctrl+c is the one character tried below that still passes, as
        // copying changes nothing.
        QTest::newRow("backspace") << QChar(u'\b') << "12" << true << true;
        QTest::newRow("ctrl+c") << QChar(u'\x03') << "12" << true << true;
        QTest::newRow("editor off: digit") << QChar(u'1') << "" << false << false;
        QTest::newRow("editor off: backspace") << QChar(u'\b') << "12" << false << false;
        QTest::newRow("editor off: ctrl+c") << QChar(u'\x03') << "12" << false << true;
        QTest::newRow("editor off: enter") << QChar(u'\r') << "" << false << false;
    }
    void validChar()
    {
        QFETCH(QChar, c);
        QFETCH(QString, text);
        QFETCH(bool, editorEnabled);
        QFETCH(bool, expected);
        QCOMPARE(IsValidSpinChar(c, text, editorEnabled, QChar(u'\'')), expected);
    }

    void minHeight()
    {
        // The smaller of the two font heights adds a quarter of itself.
        QCOMPARE(SpinMinHeight(1, 16, 20), 4 + 4 + 20 + 2);
        // A quarter of 13 is 3.25 and counts as 3, giving 22. In the line before, 16 is the
        // smaller height and adds 4, giving 30.
        QCOMPARE(SpinMinHeight(1, 16, 13), 4 + 3 + 13 + 2);
    }
};

QTEST_APPLESS_MAIN(TestMySpin)
#include "tst_myspin.moc"
