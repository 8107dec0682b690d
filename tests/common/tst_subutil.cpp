/*
 * Pins down the exact results of the general helpers: line splitting, number and time texts, bit
 * sets, geometry, padding, path parts and file access. Most groups are data driven: a _data
 * function fills the rows, and the function of the same name runs once per row. SplitLine() and
 * SplitLineQuoted() leave their result in the global SplitFields, so the splitting tests must read
 * it before the next split. Day names come from the global language table, which init() empties
 * before each run. File tests work in their own temporary folders, and several of them check which
 * failures throw EInOutError and which pass quietly.
 */
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "platform/CodePage.h"
#include "platform/InOutError.h"
#include "support/WithoutOverridingPermissions.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTime>
#include <QtTest/QTest>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

// Opens without QIODevice::Text, so line ends reach the file exactly as given. An existing file is
// overwritten from the start.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so compare with non-empty bytes to prove that the
// file exists.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies the global fields, which are numbered from 1. The reported count can exceed the number of
// fields stored, hence the cap at MaxSplitFields.
QStringList fields(int count)
{
    QStringList out;
    for (int i = 1; i <= qMin(count, MaxSplitFields); ++i)
        out.append(SplitFields[i]);
    return out;
}

} // namespace

class TestSubUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Day names are expected in English unless a test loads a table, so a table left by another
    // test would change them.
    void init() { ResetLangTable(); }

    void splitLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QChar>("quote");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        const QChar none(' ');
        const QChar dq('"');
        QTest::newRow("empty line") << "" << none << 0 << QStringList();
        QTest::newRow("empty middle field") << "a;;b" << none << 3 << QStringList {"a", "", "b"};
        // A separator closes the field before it, and an empty rest is not counted: "a;b;" gives
        // 2, while "a;;b" above gives 3.
        QTest::newRow("empty last field not counted")
            << "a;b;" << none << 2 << QStringList {"a", "b"};
        QTest::newRow("quoted separator") << "\"x;y\";z" << dq << 2 << QStringList {"x;y", "z"};
        // Quotes may open and close in the middle of a field; they are removed and the pieces
        // join, so ab"c"d becomes abcd.
        QTest::newRow("quotes dropped inside field")
            << "ab\"c\"d;e" << dq << 2 << QStringList {"abcd", "e"};
        // A blank as quote character switches quoting off: the quotes stay in the text and the
        // separator between them splits.
        QTest::newRow("space quote means none")
            << "\"x;y\"" << none << 2 << QStringList {"\"x", "y\""};
        // Without a closing quote the second separator is plain text, which leaves two fields.
        QTest::newRow("unclosed quote runs to end")
            << "a;\"b;c" << dq << 2 << QStringList {"a", "b;c"};
        // Each of the two separators closes an empty field, and nothing follows the last one, so
        // the count is 2 and not 3.
        QTest::newRow("only separators") << ";;" << none << 2 << QStringList {"", ""};
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QFETCH(QChar, quote);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        // Fills four fields first, so that leftovers would show if the next split did not clear
        // them.
        SplitLine(QStringLiteral("old;fields;left;here"), QLatin1Char(';'));
        QCOMPARE(SplitLineQuoted(line, QLatin1Char(';'), quote), count);
        QCOMPARE(fields(count), expected);
        // Every field past the count must be empty, since callers may read a fixed field number
        // without looking at the count.
        for (int i = count + 1; i <= MaxSplitFields; ++i)
            QVERIFY2(SplitFields[i].isEmpty(), qPrintable(QString::number(i)));
    }

    // The count goes on past the storage: 250 fields are reported although at most MaxSplitFields
    // are kept. Code that loops up to the count has to cap it, as fields() does.
    void splitLineLimits()
    {
        QCOMPARE(SplitLine(QString(250, QLatin1Char(';')), QLatin1Char(';')), 250);
        for (int i = 1; i <= MaxSplitFields; ++i)
            QVERIFY(SplitFields[i].isEmpty());

        QStringList many;
        for (int i = 1; i <= 250; ++i)
            many.append(QString::number(i));
        // The 250 numbers have 249 commas between them; the last number counts because text
        // follows the last comma.
        QCOMPARE(SplitLine(many.join(QLatin1Char(',')), QLatin1Char(',')), 250);
        QCOMPARE(SplitFields[1], QStringLiteral("1"));
        QCOMPARE(SplitFields[200], QStringLiteral("200"));
    }

    // The text has to be a number as a whole, otherwise the result is 0 and no error is raised. A
    // caller cannot tell "abc" from "0" by the result.
    void strToReal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "1.5" << 1.5;
        QTest::newRow("leading blanks") << "  -2.25" << -2.25;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("exponent") << "1.5e-2" << 0.015;
        QTest::newRow("upper exponent") << "2E3" << 2000.0;
        QTest::newRow("no leading digit") << ".5" << 0.5;
        QTest::newRow("no fraction digit") << "5." << 5.0;
        QTest::newRow("decimal comma") << "1,5" << 0.0;
        // Blanks are accepted in front of the number but not behind it.
        QTest::newRow("trailing blank") << "1.5 " << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("exponent without digits") << "1e" << 0.0;
        // A value too large for a double gives 0, not infinity.
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void strToReal()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE compares doubles with a relative tolerance, so for the rows that expect 0
        // nothing but an exact 0 passes.
        QCOMPARE(StrToReal(text), value);
    }

    void strToIntRound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves away from
        // zero would give 3 here.
        QTest::newRow("2.5 to even") << "2.5" << 2;
        QTest::newRow("3.5 to even") << "3.5" << 4;
        QTest::newRow("-2.5 to even") << "-2.5" << -2;
        QTest::newRow("2.51 up") << "2.51" << 3;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("padded field") << "   42" << 42;
        // Values outside the int range stop at its limits instead of wrapping round.
        QTest::newRow("beyond int") << "1e20" << std::numeric_limits<int>::max();
        QTest::newRow("below int") << "-1e20" << std::numeric_limits<int>::min();
    }
    void strToIntRound()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToIntRound(text), value);
    }

    void numberTexts()
    {
        QCOMPARE(RealToStr(12.4), QStringLiteral("12"));
        // The rounded value is zero and must not keep its minus sign as "-0".
        QCOMPARE(RealToStr(-0.4), QStringLiteral("0"));
        QCOMPARE(RealToStr(-7.6), QStringLiteral("-8"));
        QCOMPARE(RealToStrF(8, 2, 3.14159), QStringLiteral("    3.14"));
        // The width is a minimum: "-12.500" needs 7 characters and is not cut to 2.
        QCOMPARE(RealToStrF(2, 3, -12.5), QStringLiteral("-12.500"));
        QCOMPARE(RealToStrNZ(0), QString());
        QCOMPARE(RealToStrNZ(3), QStringLiteral("3"));
        // A zero leaves the column blank but keeps its width, so the columns after it stay in
        // line.
        QCOMPARE(RealToStrPadNZ(4, 0), QStringLiteral("    "));
        QCOMPARE(RealToStrPadNZ(4, 7.2), QStringLiteral("   7"));
        // The part after the separator counts as thousandths: "12:5" is 12 + 5/1000 = 12.005, not
        // 12.5. An empty or absent part adds nothing.
        QCOMPARE(StrToRealSep(QStringLiteral("12:5"), QLatin1Char(':')), 12.005);
        QCOMPARE(StrToRealSep(QStringLiteral("12:"), QLatin1Char(':')), 12.0);
        QCOMPARE(StrToRealSep(QStringLiteral("12"), QLatin1Char(':')), 12.0);
        QCOMPARE(IntToStr2(5), QStringLiteral("05"));
        QCOMPARE(IntToStr2(123), QStringLiteral("123"));
        // The number is read as an unsigned 16-bit value, so -1 becomes 65535. Two digits are a
        // minimum, as 123 shows.
        QCOMPARE(IntToStr2(-1), QStringLiteral("65535"));
        QCOMPARE(ByteToHex(0xAB), QStringLiteral("AB"));
        QCOMPARE(ByteToHex(0x05), QStringLiteral("05"));
        QCOMPARE(HexDigit(10), QStringLiteral("A"));
        QVERIFY(DigitToBool(QStringLiteral("1")));
        // Only the exact text "1" is true; a trailing blank makes it false.
        QVERIFY(!DigitToBool(QStringLiteral("1 ")));
        QCOMPARE(BoolToDigit(false), QStringLiteral("0"));
        QCOMPARE(PowerOf2(10), int64_t(1024));
        // Negative exponents give 1, and powers too large for int64_t stop at its maximum.
        QCOMPARE(PowerOf2(-3), int64_t(1));
        QCOMPARE(PowerOf2(70), std::numeric_limits<int64_t>::max());
        QCOMPARE(Factorial(0), int64_t(1));
        QCOMPARE(Factorial(5), int64_t(120));
        // 20! is the largest factorial that fits int64_t, so 25! is reported as the maximum.
        QCOMPARE(Factorial(25), std::numeric_limits<int64_t>::max());
    }

    // Bits are numbered from 1, so bit n has the value 2^(n-1): bit 1 is 1 and bit 16 is 32768.
    void bitSets()
    {
        uint16_t w = 0;
        SetWordBit(w, 1, 1);
        QCOMPARE(w, uint16_t(1));
        w = 65535;
        SetWordBit(w, 1, 0);
        QCOMPARE(w, uint16_t(65534));
        // Clearing bit 16 takes 32768 away: 65534 - 32768 = 32766.
        SetWordBit(w, 16, 2); // any value but 1 clears
        QCOMPARE(w, uint16_t(32766));
        SetWordBit(w, 17, 1); // outside the word: ignored
        QCOMPARE(w, uint16_t(32766));
        QVERIFY(IsWordBitSet(w, 2));
        QVERIFY(!IsWordBitSet(w, 1));
        // Bit 0 does not exist in this numbering and reads as not set.
        QVERIFY(!IsWordBitSet(w, 0));

        int16_t s = 0;
        // Bit 16 is the sign bit of an int16_t, so setting it alone gives -32768. Bit 32 does the
        // same to the int32_t below.
        SetSmallBit(s, 16, 1);
        QCOMPARE(s, int16_t(-32768));
        int32_t l = 0;
        SetLongBit(l, 32, 1);
        QCOMPARE(l, std::numeric_limits<int32_t>::min());
        QVERIFY(IsLongBitSet(l, 32));
        uint8_t b = 0xFF;
        // Bit 8 has the value 128, so 0xFF becomes 0x7F.
        SetByteBit(b, 8, 0);
        QCOMPARE(b, uint8_t(0x7F));
    }

    void geometry()
    {
        // IsBetween() takes its bounds in either order and includes both; IsInRange() finds
        // nothing when the larger bound comes first.
        QVERIFY(IsBetween(5, 10, 1));
        QVERIFY(IsBetween(10, 10, 1));
        QVERIFY(!IsInRange(5, 10, 1));
        int n = -5;
        // Changes its argument in place, which is why n is set again before the upper bound is
        // tried.
        ClampInt(n, 0, 10);
        QCOMPARE(n, 0);
        n = 50;
        ClampInt(n, 0, 10);
        QCOMPARE(n, 10);
        TRealRect r;
        SetRealRect(r, 0, 10, 20, 0);
        // A corner counts as inside, so the edges belong to the rectangle; y = -0.1 lies just
        // below it.
        QVERIFY(PointInRealRect(r, 20, 10));
        QVERIFY(!PointInRealRect(r, 5, -0.1));

        const double pi = 3.14159265358979323846;
        // Angles run anticlockwise from the positive x axis, in radians, from 0 up to but not
        // including 2 pi. The zero vector gives pi / 2 by convention. In the last case the angle
        // is about -1e-300; adding 2 pi would round to 2 pi itself, outside the range, so 0 is
        // expected.
        const struct
        {
            double dx, dy, angle;
        } cases[] = {{1, 0, 0}, {0, 1, pi / 2}, {-1, 0, pi}, {0, -1, 3 * pi / 2}, {0, 0, pi / 2},
            {1, 1, pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}, {1, -1e-300, 0}};
        for (const auto &c : cases) {
            const double a = VectorAngle(c.dx, c.dy);
            QVERIFY2(a >= 0 && a < 2 * pi, qPrintable(QString::number(a)));
            // The quarter and eighth turns are not exact in a double, hence the small tolerance.
            QVERIFY2(std::fabs(a - c.angle) < 1e-12,
                qPrintable(QStringLiteral("%1,%2 -> %3").arg(c.dx).arg(c.dy).arg(a)));
        }
    }

    // Positions count from 1 and 0 means not found. In "abcb" the b stands at 2 and 4, so a search
    // from 3 gives 4, and a match right at the start position counts.
    void posFrom_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pos");
        QTest::newRow("first") << "b"
                               << "abcb" << 1 << 2;
        QTest::newRow("after start") << "b"
                                     << "abcb" << 3 << 4;
        QTest::newRow("at start") << "b"
                                  << "abcb" << 4 << 4;
        QTest::newRow("absent") << "x"
                                << "abcb" << 1 << 0;
        // "cb" stands at 3; from 4 on a single character is left, too few for a match.
        QTest::newRow("beyond last place") << "cb"
                                           << "abcb" << 4 << 0;
        // An empty part is found at the start position itself, up to one place past the last
        // character: in "abc" 4 is still valid and 5 gives 0.
        QTest::newRow("empty part found at start") << ""
                                                   << "abc" << 2 << 2;
        QTest::newRow("empty part at end") << ""
                                           << "abc" << 4 << 4;
        QTest::newRow("empty part beyond") << ""
                                           << "abc" << 5 << 0;
    }
    void posFrom()
    {
        QFETCH(QString, part);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, pos);
        QCOMPARE(PosFrom(part, text, start), pos);
    }

    void textFunctions()
    {
        // Positions count from 1, so 3 starts at "c". A start past the end gives an empty text.
        QCOMPARE(CopyFrom(QStringLiteral("abcdef"), 3), QStringLiteral("cdef"));
        QCOMPARE(CopyFrom(QStringLiteral("abc"), 9), QString());
        QCOMPARE(ReplaceAll(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("::")),
            QStringLiteral("a::b::c"));
        // Removing an occurrence never joins its neighbours into a new one.
        QCOMPARE(ReplaceAll(QStringLiteral("xaabby"), QStringLiteral("ab"), QStringLiteral("-")),
            QStringLiteral("xa-by"));
        QCOMPARE(ReplaceAll(QStringLiteral("C:/Program Files/Trelkin/x"),
                     QStringLiteral("Program Files/Trelkin"), QStringLiteral("P.F./Trl.")),
            QStringLiteral("C:/P.F./Trl./x"));
        // An empty search text leaves the text unchanged.
        QCOMPARE(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")),
            QStringLiteral("abc"));
        QCOMPARE(SpacesToUrl(QStringLiteral("a b  c")), QStringLiteral("a%20b%20%20c"));

        QString text = QStringLiteral("abcdef");
        // Writing starts at position 5 of six characters, so X and Y replace e and f and Z is
        // dropped: the text never grows. Position 0 lies outside, and the next call changes
        // nothing.
        OverwriteAt(text, QStringLiteral("XYZ"), 5);
        QCOMPARE(text, QStringLiteral("abcdXY"));
        OverwriteAt(text, QStringLiteral("Q"), 0);
        QCOMPARE(text, QStringLiteral("abcdXY"));

        // Removes spaces only, so the tab stops the trimming and the space before it stays.
        QCOMPARE(TrimRightSpaces(QStringLiteral(" a \t  ")), QStringLiteral(" a \t"));
        QCOMPARE(RemoveSpaces(QStringLiteral(" a b\tc ")), QStringLiteral("ab\tc"));
        // Only a to z are changed; accented letters keep their case.
        QCOMPARE(UpperCaseAscii(QStringLiteral("azáž1")), QStringLiteral("AZáž1"));
        QCOMPARE(Spaces(-1), QString());
        // The length is capped at 255, and a negative count gives an empty text.
        QCOMPARE(Spaces(300).size(), 255);
        QCOMPARE(RepeatChar(3, QLatin1Char('-')), QStringLiteral("---"));
        // The left margin is (7 - 2) / 2 = 2 blanks, with the half dropped. Nothing is added on
        // the right, so the result is shorter than the width.
        QCOMPARE(CenterText(QStringLiteral("ab"), 7), QStringLiteral("  ab"));
        QCOMPARE(CenterText(QStringLiteral("abcdef"), 2), QStringLiteral("abcdef"));
    }

    // The Pad functions treat the width as a minimum and never shorten a text. The Fit and Fix
    // functions make it exact, so use those where a longer text would push later columns aside.
    void widths_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        const QString ten = QStringLiteral("0123456789");
        QTest::newRow("PadRight never cuts") << "PadRight" << ten << 5 << ten;
        QTest::newRow("PadRight pads") << "PadRight"
                                       << "ab" << 4 << "ab  ";
        QTest::newRow("PadLeft never cuts") << "PadLeft" << ten << 5 << ten;
        QTest::newRow("PadLeft pads") << "PadLeft"
                                      << "ab" << 4 << "  ab";
        QTest::newRow("FitWidth cuts") << "FitWidth" << ten << 5 << "01234";
        QTest::newRow("FitWidth pads") << "FitWidth"
                                       << "ab" << 4 << "ab  ";
        QTest::newRow("FixWidth cuts") << "FixWidth" << ten << 5 << "01234";
        // The padding goes to the left, but a text that is too long still keeps its first
        // characters, not its last.
        QTest::newRow("FitWidthRight cuts left part") << "FitWidthRight" << ten << 5 << "01234";
        QTest::newRow("FitWidthRight pads left") << "FitWidthRight"
                                                 << "ab" << 4 << "  ab";
    }
    void widths()
    {
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QString got;
        // The function is chosen by name, and any name not matched here runs FitWidthRight(); a
        // new function needs its own branch.
        if (function == QLatin1String("PadRight"))
            got = PadRight(text, width);
        else if (function == QLatin1String("PadLeft"))
            got = PadLeft(text, width);
        else if (function == QLatin1String("FitWidth"))
            got = FitWidth(text, width);
        else if (function == QLatin1String("FixWidth"))
            got = FixWidth(text, width);
        else
            got = FitWidthRight(text, width);
        QCOMPARE(got, expected);
    }

    void placeText_data()
    {
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Columns 3 to 6 hold four characters, so "ABCDEFG" is cut to "ABCD". The empty line is
        // filled up to one column past the end: 2 + 4 + 1 = 7 characters.
        QTest::newRow("left cut and extended") << true << "" << 3 << 6 << "ABCDEFG"
                                               << "  ABCD ";
        // The columns from 2 to 5 that the text does not fill are blanked, and what stands from
        // column 6 on is kept.
        QTest::newRow("left spaces after text") << true << "xxxxxxxx" << 2 << 5 << "AB"
                                                << "xAB  xxx";
        // The line already reaches column 6, so no extra blank is added.
        QTest::newRow("left line as long as to") << true << "xxxxxx" << 5 << 6 << "ABC"
                                                 << "xxxxAB";
        // The last character lands in column 5, and one blank follows because the line was
        // shorter. The from column is not used in these rows.
        QTest::newRow("right ends at column") << false << "" << 0 << 5 << "AB"
                                              << "   AB ";
        QTest::newRow("right into longer line") << false << "xxxxxxxx" << 0 << 4 << "AB"
                                                << "xxABxxxx";
        QTest::newRow("right fills from column 1") << false << "" << 0 << 3 << "ABC"
                                                   << "ABC ";
        // "ABC" ending in column 2 would have to start before column 1, so it is left out whole;
        // the line is still extended to three blanks.
        QTest::newRow("right too long not written") << false << "" << 0 << 2 << "ABC"
                                                    << "   ";
    }
    void placeText()
    {
        QFETCH(bool, left);
        QFETCH(QString, line);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The line is changed in place, so the fetched copy serves as both input and result.
        if (left)
            PlaceTextLeft(line, from, to, text);
        else
            PlaceTextRight(line, from, to, text);
        QCOMPARE(line, expected);
    }

    // Milliseconds are divided by 10 and rounded with halves to even: 15 is 1.5 and gives 2, 985
    // is 98.5 and gives 98.
    void packTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("5 to even 0") << 5 << 0;
        QTest::newRow("15 to even 2") << 15 << 2;
        QTest::newRow("994") << 994 << 99;
        QTest::newRow("985 to even 98") << 985 << 98;
        // 99.5 rounds to 100 and is kept as it is, so Hundredths ranges from 0 to 100, not to 99.
        QTest::newRow("995 gives 100") << 995 << 100;
        QTest::newRow("999 gives 100") << 999 << 100;
    }
    void packTime()
    {
        QFETCH(int, ms);
        QFETCH(int, hundredths);
        // Second 59 shows that a value of 100 hundredths is not carried into the seconds or
        // minutes.
        const TPackedClockTime t = PackTime(13, 4, 59, ms);
        QCOMPARE(int(t.Hour), 13);
        QCOMPARE(int(t.Minute), 4);
        QCOMPARE(int(t.Second), 59);
        QCOMPARE(int(t.Hundredths), hundredths);
    }

    void timeAndDateTexts()
    {
        QCOMPARE(PackedClockToStr(PackTime(9, 5, 7, 30), false, false), QStringLiteral("09:05"));
        QCOMPARE(
            PackedClockToStr(PackTime(9, 5, 7, 30), true, true), QStringLiteral("09:05:07.03"));
        // 998 ms are packed as 100 hundredths; the text shows 99, so the field keeps its two
        // digits.
        QCOMPARE(
            PackedClockToStr(PackTime(9, 5, 7, 998), true, true), QStringLiteral("09:05:07.99"));
        // The current time and date cannot be fixed here, so only the shape of the text is
        // checked.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(TimeNowToStr(true, false))
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d$"))
                    .match(DateTodayToStr())
                    .hasMatch());
        // Day and month are written without leading zeros.
        QCOMPARE(DateRecToStr(TDateRec {7, 5, 2011}), QStringLiteral("7.5.2011"));
        QCOMPARE(DayNameLong(QDate(2011, 5, 7)), QStringLiteral("Saturday"));
        QCOMPARE(DayNameLong(QDate(2011, 5, 8)), QStringLiteral("Sunday"));
        QCOMPARE(DayNameShort(QDate(2011, 5, 4)), QStringLiteral("Wed"));
        // An invalid date has no weekday and gives an empty text.
        QCOMPARE(DayNameLong(QDate()), QString());
    }

    void czechDayNames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TRKNTEAM.TRF"));
        // Long names are looked up by the Czech word, with the English one beside it. Short names
        // have keys of their own, such as "_Sat_Saturday", with the Czech form in cell 1. The
        // Sunday line leaves that cell blank, which the last check relies on.
        writeBytes(path,
            QStringLiteral("x|Cesky|English\r\nSobota||Saturday\r\n_Sat_Saturday|So|Sat\r\n"
                           "_Sun_Sunday||Sun\r\n")
                .toUtf8());
        LanguageIndex = 1;
        LoadLangTable(path);
        QCOMPARE(DayNameLong(QDate(2011, 5, 7)), QStringLiteral("Sobota"));
        QCOMPARE(DayNameShort(QDate(2011, 5, 7)), QStringLiteral("So"));
        // A key the table lacks never shows as the key itself.
        QCOMPARE(DayNameShort(QDate(2011, 5, 8)), QStringLiteral("Sun"));
    }

    // The result is not a decimal fraction of minutes: the digits after the point are seconds and
    // then hundredths. From 10:00 to 10:12:34.560 gives 12 minutes, 34 and 56, written as 12.3456.
    void stageRunningMinutes_data()
    {
        QTest::addColumn<QTime>("clock");
        QTest::addColumn<bool>("withMs");
        QTest::addColumn<int>("zeroHour");
        QTest::addColumn<int>("zeroMinute");
        QTest::addColumn<double>("expected");
        QTest::newRow("with ms") << QTime(10, 12, 34, 560) << true << 10 << 0 << 12.3456;
        QTest::newRow("without ms") << QTime(10, 12, 34, 560) << false << 10 << 0 << 12.34;
        // A negative difference gets a day of 1440 minutes: 5 - 1430 + 1440 = 15.
        QTest::newRow("past midnight") << QTime(0, 5, 0) << false << 23 << 50 << 15.0;
        QTest::newRow("at zero") << QTime(10, 0, 0) << true << 10 << 0 << 0.0;
        // One minute before zero counts as nearly a full day, 1440 - 1 = 1439, and the seconds 59
        // follow the point.
        QTest::newRow("minute before zero") << QTime(9, 59, 59) << false << 10 << 0 << 1439.59;
        QTest::newRow("same minute later second") << QTime(10, 0, 30) << false << 10 << 0 << 0.30;
    }
    void stageRunningMinutes()
    {
        QFETCH(QTime, clock);
        QFETCH(bool, withMs);
        QFETCH(int, zeroHour);
        QFETCH(int, zeroMinute);
        QFETCH(double, expected);
        // Values such as 12.3456 have no exact binary form; 1e-9 is still far below one hundredth
        // of a second, which is 0.0001 here.
        QVERIFY(std::fabs(StageRunningMinutesAt(clock, withMs, zeroHour, zeroMinute) - expected)
            < 1e-9);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("noExt");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/d/e/race.qvr"
                               << "/d/e/race"
                               << "qvr"
                               << "race.qvr"
                               << "/d/e";
        // A dot in a folder name does not start an extension. Without one GetExtNoDot() returns
        // the whole name, not an empty text, so ask NameHasExtension() first.
        QTest::newRow("dotted folder") << "/home/jan.novak/file"
                                       << "/home/jan.novak/file"
                                       << "/home/jan.novak/file"
                                       << "file"
                                       << "/home/jan.novak";
        QTest::newRow("dotted folder and ext") << "/a.b/f.c"
                                               << "/a.b/f"
                                               << "c"
                                               << "f.c"
                                               << "/a.b";
        // The last dot alone separates the extension. A name without a slash has no folder part,
        // and StripFileName() then returns it unchanged.
        QTest::newRow("two dots") << "x.tar.gz"
                                  << "x.tar"
                                  << "gz"
                                  << "x.tar.gz"
                                  << "x.tar.gz";
        QTest::newRow("no dot") << "name"
                                << "name"
                                << "name"
                                << "name"
                                << "name";
    }
    void paths()
    {
        QFETCH(QString, name);
        QFETCH(QString, noExt);
        QFETCH(QString, ext);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(StripExtension(name), noExt);
        QCOMPARE(GetExtNoDot(name), ext);
        // The expected value is derived: a name has an extension exactly when stripping it changes
        // the name.
        QCOMPARE(NameHasExtension(name), noExt != name);
        QCOMPARE(StripPath(name), path);
        QCOMPARE(StripFileName(name), folder);
    }

    void textFiles()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("one.txt"));
        SaveStringToFile(QStringLiteral("Žluťoučký kůň"), name);
        // The text is stored in the ANSI code page, not UTF-8, and a CR LF is added.
        // ReadFirstLine() below undoes both.
        QCOMPARE(readBytes(name), ToAnsi(QStringLiteral("Žluťoučký kůň")) + "\r\n");
        QString text = QStringLiteral("kept");
        ReadFirstLine(name, text);
        QCOMPARE(text, QStringLiteral("Žluťoučký kůň"));
        // A missing file raises no error and leaves the variable as it was, so set a default
        // before the call.
        ReadFirstLine(dir.filePath(QStringLiteral("missing.txt")), text);
        QCOMPARE(text, QStringLiteral("Žluťoučký kůň"));

        const QString multi = dir.filePath(QStringLiteral("multi.txt"));
        // Three lines, ended by CR LF, by LF and by nothing. AppendFileText() joins them without
        // any separator behind the text already there.
        writeBytes(multi, "a\r\nb\nc");
        text = QStringLiteral(">");
        AppendFileText(multi, text);
        QCOMPARE(text, QStringLiteral(">abc"));
        AppendFileText(dir.filePath(QStringLiteral("missing.txt")), text);
        QCOMPARE(text, QStringLiteral(">abc"));

        // Line ends count too: three letters, one CR and two LF make 6 bytes.
        QCOMPARE(CountFileBytes(multi, true), qint64(6));
        QCOMPARE(CountFileBytes(dir.filePath(QStringLiteral("missing.txt")), false), qint64(0));

        // Unlike the reading calls above, saving reports failure with an exception; missing
        // folders are not created.
        QVERIFY_THROWS_EXCEPTION(EInOutError,
            SaveStringToFile(QStringLiteral("x"), dir.filePath(QStringLiteral("no/such/f.txt"))));
    }

    void renameAndDelete()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        writeBytes(a, "new");
        writeBytes(b, "old");
        RenameFileReplace(a, b);
        QVERIFY(!QFile::exists(a));
        QCOMPARE(readBytes(b), QByteArray("new"));
        // Without the old file the target is still erased first.
        RenameFileReplace(a, b);
        QVERIFY(!QFile::exists(b));
        // MyFileExists() is false for a folder, while DirExists() is true for both folders and
        // files, so DirExists() alone does not prove that a path is a folder.
        QVERIFY(MyFileExists(dir.path()) == false);
        QVERIFY(DirExists(dir.path()));
        QCOMPARE(DirWithSlash(dir.path()), dir.path() + QLatin1Char('/'));
        // A folder that does not exist gives an empty text instead of a path with a slash.
        QCOMPARE(DirWithSlash(dir.filePath(QStringLiteral("none"))), QString());
        writeBytes(a, "x");
        QVERIFY(MyFileExists(a));
        QVERIFY(DirExists(a)); // a file of the name counts too
        DeleteFileIfExists(a);
        QVERIFY(!QFile::exists(a));
        // The file is already gone; deleting it again must pass without an error.
        DeleteFileIfExists(a);

        // A target that cannot be replaced is reported.
        QDir(dir.path()).mkpath(QStringLiteral("sub/inner"));
        // "sub" holds another folder, so it cannot simply be removed to make room for the file.
        writeBytes(a, "x");
        QVERIFY_THROWS_EXCEPTION(
            EInOutError, RenameFileReplace(a, dir.filePath(QStringLiteral("sub"))));
    }

    // The consumed value counts bytes including the line end, so offset + consumed is where the
    // next line starts. The complete flag tells whether the line was ended.
    void readLineAt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("consumed");
        QTest::addColumn<bool>("complete");
        // "abc\r\n" 0..4, "def\r" 5..8, "xy\n" 9..11, "last" 12..15
        const QByteArray mixed = "abc\r\ndef\rxy\nlast";
        QTest::newRow("crlf line") << mixed << qint64(0) << "abc" << qint64(5) << true;
        // An offset may fall inside a line; b, c, CR and LF make 4 bytes.
        QTest::newRow("mid line") << mixed << qint64(1) << "bc" << qint64(4) << true;
        // A CR followed by something other than LF ends the line by itself and counts as one byte.
        QTest::newRow("lone cr ends it") << mixed << qint64(5) << "def" << qint64(4) << true;
        QTest::newRow("after a lone cr") << mixed << qint64(9) << "xy" << qint64(3) << true;
        QTest::newRow("lf line") << mixed << qint64(10) << "y" << qint64(2) << true;
        QTest::newRow("last line without end")
            << mixed << qint64(12) << "last" << qint64(4) << false;
        QTest::newRow("at end") << mixed << qint64(16) << "" << qint64(0) << false;
        // An offset past the end gives an empty line with nothing consumed, not an error.
        QTest::newRow("beyond end") << mixed << qint64(100) << "" << qint64(0) << false;
        // Lines ended by CR alone keep every character of the next line.
        const QByteArray crOnly = "a\rb\rc\r\n";
        QTest::newRow("cr only 1") << crOnly << qint64(0) << "a" << qint64(2) << true;
        QTest::newRow("cr only 2") << crOnly << qint64(2) << "b" << qint64(2) << true;
        QTest::newRow("cr only, crlf last") << crOnly << qint64(4) << "c" << qint64(3) << true;
        const QByteArray crlfLf = "a\r\nb\n";
        QTest::newRow("crlf then lf 1") << crlfLf << qint64(0) << "a" << qint64(3) << true;
        QTest::newRow("crlf then lf 2") << crlfLf << qint64(3) << "b" << qint64(2) << true;
    }
    void readLineAt()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, offset);
        QFETCH(QString, line);
        QFETCH(qint64, consumed);
        QFETCH(bool, complete);
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("card.log"));
        writeBytes(name, content);
        QCOMPARE(ReadLineAt(name, offset), line);
        qint64 taken = -1;
        // Both outputs start with values the row does not expect, so a call that fails to set them
        // is noticed. The call before this one shows that they may be left out.
        bool ended = !complete;
        QCOMPARE(ReadLineAt(name, offset, &taken, &ended), line);
        QCOMPARE(taken, consumed);
        QCOMPARE(ended, complete);
    }

    // A carriage return at the very end may still get its line feed.
    void readLineAtCrAtEnd()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("card.log"));
        writeBytes(name, "abc\r");
        qint64 taken = -1;
        bool ended = true;
        QCOMPARE(ReadLineAt(name, 0, &taken, &ended), QStringLiteral("abc"));
        // With nothing behind the CR the line is not yet complete, unlike "def\r" in the rows
        // above, though the CR is already among the 4 bytes consumed.
        QVERIFY(!ended);
        QCOMPARE(taken, qint64(4));
    }

    void readLineAtMissingFile()
    {
        // A missing file throws, in contrast to an offset past the end of an existing one.
        QVERIFY_THROWS_EXCEPTION(EInOutError, ReadLineAt(QStringLiteral("/nonexistent/x.log"), 0));
    }

    void estimateLineCount()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("lines.txt"));
        // Each line is 8 characters plus CR LF, 10 bytes, so 100 bytes make 10 lines.
        writeBytes(name, QByteArray("12345678\r\n").repeated(10));
        QCOMPARE(EstimateLineCount(name), 10);
        // The four extra bytes are less than a line: 104 / 10 = 10.4, and 10 is expected.
        writeBytes(name, QByteArray("12345678\r\n").repeated(10) + "1234");
        QCOMPARE(EstimateLineCount(name), 10);
        // An empty file has no line to measure and gives 0, as does a missing one.
        writeBytes(name, QByteArray());
        QCOMPARE(EstimateLineCount(name), 0);
        QCOMPARE(EstimateLineCount(dir.filePath(QStringLiteral("missing"))), 0);
    }

    void folderWritable()
    {
        QTemporaryDir dir;
        QVERIFY(IsFolderWritable(dir.path()));
        // The check must not leave its trial file behind in the user's folder.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("WriteTest.dat"))));
        QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
        // The owner may still list and enter the folder but no longer create files in it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        {
            // A privileged user can write in spite of the permission bits, which would make the
            // check below fail. The object has to live until that check is done, hence the block.
            const WithoutOverridingPermissions asAnyUser;
            QVERIFY(!IsFolderWritable(dir.path()));
        }
        // Gives the write permission back before the temporary folder is removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// No application object is created, so nothing tested here may depend on a QCoreApplication or an
// event loop.
QTEST_APPLESS_MAIN(TestSubUtil)
#include "tst_subutil.moc"
