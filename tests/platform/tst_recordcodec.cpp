/*
 * Checks how integers, singles, short strings and six-byte reals are laid out in a record image
 * held in a QByteArray. The field tests write through bytesOf, compare the raw bytes with a known
 * image and read back through a const view, so a mistake made alike in both directions still
 * shows. The six-byte reals are checked against known patterns, over random round trips, at
 * rounding ties and at the ends of their range. Each test builds its own data, so their order does
 * not matter.
 */
#include "platform/Real48.h"
#include "platform/RecordCodec.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>
#include <bit>
#include <cmath>
#include <limits>

using namespace RecordCodec;

namespace {

// Takes at most six values, as the index is not checked against the array; places left out stay
// zero.
Real48Bytes bytes48(std::initializer_list<int> values)
{
    Real48Bytes b {};
    size_t i = 0;
    for (int v : values)
        b[i++] = uint8_t(v);
    return b;
}

// Spaced hex makes a failed comparison readable: -1.0 shows as 81 00 00 00 00 80.
QByteArray hex(const Real48Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), 6).toHex(' ');
}

} // namespace

Q_DECLARE_METATYPE(Real48Bytes)

class TestRecordCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integersAreLittleEndianAtTheirOffset()
    {
        QByteArray rec(16, '\0');
        Bytes b = bytesOf(rec);
        writeU8(b, 0, 0xAB);
        writeI16(b, 1, -2);
        writeU16(b, 3, 0x1234);
        writeI32(b, 5, -100000);
        writeU32(b, 9, 0xDEADBEEF);
        writeI8(b, 13, -1);
        // The fields lie end to end, so a write of the wrong width would spoil its neighbour:
        // -100000 is 0xFFFE7960 and fills bytes 5 to 8 as 60 79 fe ff. Bytes 14 and 15 are never
        // written and stay zero.
        QCOMPARE(rec.toHex(), QByteArray("abfeff34126079feffefbeaddeff0000"));
        ConstBytes c = bytesOf(std::as_const(rec));
        QCOMPARE(readU8(c, 0), uint8_t(0xAB));
        QCOMPARE(readI16(c, 1), int16_t(-2));
        // The same two bytes that gave -2 above, now read without a sign.
        QCOMPARE(readU16(c, 1), uint16_t(0xFFFE));
        QCOMPARE(readU16(c, 3), uint16_t(0x1234));
        QCOMPARE(readI32(c, 5), -100000);
        QCOMPARE(readU32(c, 9), 0xDEADBEEFu);
        QCOMPARE(readI8(c, 13), int8_t(-1));
    }

    void singlesKeepEveryBitPattern()
    {
        QByteArray rec(4, '\0');
        writeSingle(bytesOf(rec), 0, 1.0f);
        QCOMPARE(rec.toHex(), QByteArray("0000803f"));
        // A signalling NaN read and written back must not change (the fee fields are copied
        // whole between events).
        rec = QByteArray::fromHex("0100a07f");
        // The bytes are 0x7FA00001: exponent all ones and the top fraction bit clear, which makes
        // the NaN signalling. A conversion to double on the way could set that bit.
        const float odd = readSingle(bytesOf(std::as_const(rec)), 0);
        QByteArray out(4, '\0');
        writeSingle(bytesOf(out), 0, odd);
        QCOMPARE(out, rec);
    }

    void fieldsOutsideTheImageAreNotTouched()
    {
        // Four bytes of 0x55, so that even a partial write of zeros would show. Each write below
        // starts inside the image but ends past it: four bytes from offset 1 would need byte 4.
        QByteArray rec(4, '\x55');
        writeI32(bytesOf(rec), 1, 0);
        writeU16(bytesOf(rec), 3, 0);
        QVERIFY(!writeReal48(bytesOf(rec), 0, 1.0));
        writeShortString(bytesOf(rec), 1, 3, QStringLiteral("abc"));
        QCOMPARE(rec, QByteArray(4, '\x55'));
        QCOMPARE(readI32(bytesOf(std::as_const(rec)), 1), 0);
        QCOMPARE(readShortString(bytesOf(std::as_const(rec)), 2, 5), QString());
        // With the largest offset, offset plus size wraps round to 0, so a bounds check that adds
        // the two would let this read through.
        QCOMPARE(readU8(bytesOf(std::as_const(rec)), size_t(-1)), uint8_t(0));
    }

    void shortStrings()
    {
        QByteArray rec(12, '\x77');
        writeShortString(bytesOf(rec), 1, 10, QStringLiteral("Čermák"));
        // Windows-1250: Č is C8, á is E1; the bytes after the text are cleared.
        QCOMPARE(rec.toHex(), QByteArray("7706c865726de16b00000000"));
        QCOMPARE(readShortString(bytesOf(std::as_const(rec)), 1, 10), QStringLiteral("Čermák"));

        // Capacity 4 covers the length byte at 1 and the text at 2 to 5, so the tail of the
        // earlier name stays from byte 6 on. The read with capacity 10 still stops after four
        // characters, because the length byte decides.
        writeShortString(bytesOf(rec), 1, 4, QStringLiteral("Kolínská"));
        QCOMPARE(readShortString(bytesOf(std::as_const(rec)), 1, 10), QStringLiteral("Kolí"));
        // Nothing is written past the capacity.
        QCOMPARE(rec.mid(6), QByteArray::fromHex("e16b00000000"));

        // A damaged length byte is held to the capacity.
        QByteArray damaged = QByteArray::fromHex("ff414243444546");
        QCOMPARE(readShortString(bytesOf(std::as_const(damaged)), 0, 3), QStringLiteral("ABC"));
    }

    void shortDeviceBytesSkipTheCodePage()
    {
        // Every byte value of a device command, those the code page leaves undefined too.
        const QByteArray command = QByteArray::fromHex("1b2e0098ff81");
        QByteArray rec(9, '\x77');
        // The zero inside the command must not end it: the length byte, 6, does. Only the one
        // spare byte of the capacity is cleared.
        writeShortBytes(bytesOf(rec), 1, 7, command);
        QCOMPARE(rec.toHex(), QByteArray("77061b2e0098ff8100"));
        QCOMPARE(readShortBytes(bytesOf(std::as_const(rec)), 1, 7), command);
        writeShortBytes(bytesOf(rec), 1, 2, command);
        QCOMPARE(readShortBytes(bytesOf(std::as_const(rec)), 1, 7), command.left(2));
    }

    // Byte 0 is the exponent, with 129 standing for 2^0; the top bit of byte 5 is the sign, and
    // the other 39 bits are the fraction below an implied leading 1.
    void real48KnownPatterns_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<Real48Bytes>("bytes");
        QTest::newRow("1.0 has exponent 129") << 1.0 << bytes48({129, 0, 0, 0, 0, 0});
        QTest::newRow("-1.0 sets the top bit") << -1.0 << bytes48({129, 0, 0, 0, 0, 0x80});
        QTest::newRow("0.5") << 0.5 << bytes48({128, 0, 0, 0, 0, 0});
        // 15 is 1.875 * 2^3: the exponent is 129 + 3 = 132, and 0.875 of 128 is 0x70.
        QTest::newRow("15.0 map scale") << 15.0 << bytes48({132, 0, 0, 0, 0, 0x70});
        QTest::newRow("5.5") << 5.5 << bytes48({131, 0, 0, 0, 0, 0x30});
        QTest::newRow("zero") << 0.0 << bytes48({0, 0, 0, 0, 0, 0});
        QTest::newRow("0.4 rounded") << 0.4 << bytes48({127, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C});
        QTest::newRow("largest") << std::ldexp(2.0 - std::ldexp(1.0, -39), 126)
                                 << bytes48({255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
        QTest::newRow("smallest") << std::ldexp(1.0, -128) << bytes48({1, 0, 0, 0, 0, 0});
    }
    void real48KnownPatterns()
    {
        QFETCH(double, value);
        QFETCH(Real48Bytes, bytes);
        const auto encoded = doubleToReal48(value);
        QVERIFY(encoded);
        QCOMPARE(hex(*encoded), hex(bytes));
        // 0.4 has no finite binary fraction, so its rounded bytes decode to a nearby double and
        // not to 0.4 itself.
        if (value != 0.4) QCOMPARE(real48ToDouble(bytes), value);
    }

    // Decoding loses nothing, since 40 significant bits fit in the 53 of a double; encoding must
    // therefore give back the very same bytes.
    void real48BytesSurviveTheWayThroughDouble()
    {
        // The fixed seed repeats the same patterns on each run, so a failure can be reproduced.
        QRandomGenerator random(48);
        for (int i = 0; i < 200000; ++i) {
            Real48Bytes b;
            for (auto &x : b)
                x = uint8_t(random.bounded(256));
            if (i < 256) b[0] = uint8_t(i == 0 ? 1 : i); // every exponent at least once
            // Patterns with exponent 0 all decode to zero and could not return to their own bytes,
            // so they are kept out of the loop.
            if (b[0] == 0) b[0] = 1;
            const double value = real48ToDouble(b);
            const auto back = doubleToReal48(value);
            QVERIFY2(back && *back == b, hex(b).constData());
        }
        // Exponent 0 is zero whatever the other bytes hold.
        QCOMPARE(real48ToDouble(bytes48({0, 1, 2, 3, 4, 0x85})), 0.0);
    }

    void real48RoundsToNearest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<Real48Bytes>("bytes");
        // Halfway cases go to the even fraction: 1.0 + ulp / 2 lies between fractions 0 and 1 and
        // gives 0, while 1.0 + 1.5 * ulp lies between 1 and 2 and gives 2.
        const double ulp = std::ldexp(1.0, -39); // one step of the fraction at 1.0
        QTest::newRow("tie to even, down") << 1.0 + ulp / 2 << bytes48({129, 0, 0, 0, 0, 0});
        QTest::newRow("tie to even, up") << 1.0 + 1.5 * ulp << bytes48({129, 2, 0, 0, 0, 0});
        QTest::newRow("above the tie")
            << 1.0 + ulp / 2 + std::ldexp(1.0, -52) << bytes48({129, 1, 0, 0, 0, 0});
        QTest::newRow("below the tie")
            << 1.0 + ulp / 2 - std::ldexp(1.0, -53) << bytes48({129, 0, 0, 0, 0, 0});
        // A quarter step below 2.0: the fraction rounds up past all ones, so it becomes 0 and the
        // exponent goes from 129 to 130.
        QTest::newRow("carry into the exponent")
            << 2.0 - std::ldexp(1.0, -41) << bytes48({130, 0, 0, 0, 0, 0});
        QTest::newRow("negative rounds by magnitude")
            << -(1.0 + 1.5 * ulp) << bytes48({129, 2, 0, 0, 0, 0x80});
        QTest::newRow("tiny is zero") << 1e-40 << bytes48({0, 0, 0, 0, 0, 0});
        // Exactly between zero and the smallest value, 2^-128; the tie goes to zero.
        QTest::newRow("half the smallest is zero")
            << std::ldexp(1.0, -129) << bytes48({0, 0, 0, 0, 0, 0});
        QTest::newRow("closer to the smallest")
            << std::ldexp(1.5, -129) << bytes48({1, 0, 0, 0, 0, 0});
        QTest::newRow("negative zero") << -0.0 << bytes48({0, 0, 0, 0, 0, 0});
    }
    void real48RoundsToNearest()
    {
        QFETCH(double, value);
        QFETCH(Real48Bytes, bytes);
        const auto encoded = doubleToReal48(value);
        QVERIFY(encoded);
        QCOMPARE(hex(*encoded), hex(bytes));
    }

    void real48RefusesWhatItCannotHold_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("2^127") << std::ldexp(1.0, 127);
        QTest::newRow("1.8e38") << 1.8e38;
        QTest::newRow("-1e300") << -1e300;
        // Below 2^127 before rounding, but a quarter step from it: the carry would need exponent
        // 256, which one byte cannot hold. The range has to be judged after rounding.
        QTest::newRow("rounds above the largest") << std::ldexp(2.0 - std::ldexp(1.0, -41), 126);
    }
    void real48RefusesWhatItCannotHold()
    {
        QFETCH(double, value);
        QVERIFY(!doubleToReal48(value));
        QVERIFY(!FitsReal48(value));
        // The neighbours that it can hold: the largest value below 2^127, and its negative.
        QVERIFY(FitsReal48(std::copysign(std::ldexp(2.0 - std::ldexp(1.0, -39), 126), value)));
        // A refused value must leave the field as it was, not zeroed or half written.
        QByteArray rec(6, '\x11');
        QVERIFY(!writeReal48(bytesOf(rec), 0, value));
        QCOMPARE(rec, QByteArray(6, '\x11'));
    }
};

QTEST_APPLESS_MAIN(TestRecordCodec)
#include "tst_recordcodec.moc"
