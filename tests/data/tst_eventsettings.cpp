/*
 * Pins the binary layout of TEventSettings and the behaviour built on it: the defaults of a new
 * event, the list of stage places, the header texts and the TFLAG record object. Layout tests
 * build the expected bytes with Image, or read single offsets through RecordCodec, and compare
 * them with what encode produces; random images then check that decode followed by encode loses
 * nothing. The tests share the globals EventSettingsBuf, CurrentStage, LanguageIndex and the
 * language table, which init puts back before each test.
 */
#include "common/SubLan.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>
#include <cmath>
#include <limits>

using namespace RecordCodec;

namespace {

constexpr int Size = TEventSettings::RecordSize;

// A record image written value by value at the offsets of the stored format.
struct Image
{
    QByteArray b;
    // The fill byte shows through wherever a test writes nothing, so it states what is expected of
    // the bytes left out.
    explicit Image(char fill) : b(Size, fill) { }
    void u8(size_t at, int v) { writeU8(bytesOf(b), at, uint8_t(v)); }
    // Values go to consecutive bytes, so a list of ten at 216 ends at 225.
    void u8s(size_t at, std::initializer_list<int> values)
    {
        for (int v : values)
            u8(at++, v);
    }
    void i16(size_t at, int v) { writeI16(bytesOf(b), at, int16_t(v)); }
    // Each value takes two bytes: {10, 0, 10} at 208 fills 208 to 213, and the next field starts
    // at 214.
    void i16s(size_t at, std::initializer_list<int> values)
    {
        for (int v : values) {
            i16(at, v);
            at += 2;
        }
    }
    void i32(size_t at, int32_t v) { writeI32(bytesOf(b), at, v); }
    void u32(size_t at, uint32_t v) { writeU32(bytesOf(b), at, v); }
    void single(size_t at, float v) { writeSingle(bytesOf(b), at, v); }
    // On failure QVERIFY records the error and returns from this helper only; the calling test
    // carries on with the bytes unwritten.
    void real(size_t at, double v) { QVERIFY(writeReal48(bytesOf(b), at, v)); }
    // A Real48 takes six bytes, so ten values at 279 end at 338.
    void reals(size_t at, std::initializer_list<double> values)
    {
        for (double v : values) {
            real(at, v);
            at += 6;
        }
    }
    // The field takes capacity + 1 bytes, because a length byte comes before the text: capacity 40
    // at offset 5 reaches up to 45.
    void str(size_t at, int capacity, const QString &v)
    {
        writeShortString(bytesOf(b), at, capacity, v);
    }
    // Replaces n bytes with n zeros, so the array keeps its size and later offsets do not shift.
    // The range must lie inside the record, or the array would grow.
    void zero(size_t at, int n) { b.replace(qsizetype(at), n, QByteArray(n, '\0')); }
};

// Aborts the whole run on failure, since QVERIFY returns without a value and cannot be used in a
// function that has a result.
QByteArray encoded(const TEventSettings &s)
{
    QByteArray bytes;
    if (!s.encode(bytes)) qFatal("the record could not be encoded");
    return bytes;
}

// Takes the actual bytes first and the expected ones second. The sizes are reported only when the
// common part is equal. The casts to uint8_t make a byte print as a number from 0 to 255, so 0xAA
// appears as 170.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            return QStringLiteral("first difference at offset %1: %2 instead of %3")
                .arg(i)
                .arg(uint8_t(a.at(i)))
                .arg(uint8_t(b.at(i)));
    }
    return QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
}

// The same seed gives the same bytes on each run, so a failing image can be reproduced from its
// seed.
QByteArray randomImage(quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(Size, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

class TestEventSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. With the table reset and LanguageIndex at 2 the texts are
    // English, such as \".stage\" and \"Saturday\", which the expected values below depend on.
    void init()
    {
        ResetLangTable();
        LanguageIndex = 2;
        CurrentStage = 1;
        EventSettingsBuf = TEventSettings();
    }
    // Leaves the language table reset after the last test, as init only cleans up before a
    // following one.
    void cleanupTestCase() { ResetLangTable(); }

    void recordSize()
    {
        QCOMPARE(encoded(TEventSettings()), QByteArray(Size, '\0'));
        TEventSettings s;
        s.StageCount = 7;
        // A record one byte too short or too long must be refused before anything is taken over.
        // If these bytes of 1 were decoded, StageCount would become 0x0101, which is 257, instead
        // of staying 7.
        QVERIFY(!s.decode(QByteArray(Size - 1, '\1')));
        QVERIFY(!s.decode(QByteArray(Size + 1, '\1')));
        QCOMPARE(s.StageCount, int16_t(7));
        QVERIFY(s.decode(QByteArray(Size, '\0')));
        QCOMPARE(s.StageCount, int16_t(0));
    }

    // Every byte of a new event, from the table of the format; bytes without a default keep
    // what the buffer held (here 0xAA).
    void newEventDefaults()
    {
        TEventSettings s;
        QVERIFY(s.decode(QByteArray(Size, '\xAA')));
        // The ports and the name lengths all differ from the defaults and from each other, so a
        // swapped or ignored option shows up in the image.
        TNewEventOptions options;
        options.StationPort1 = 5;
        options.StationPort2 = 6;
        options.StationBaud1 = 0;
        options.StationBaud2 = 1;
        options.ClassNameLength = 10;
        options.ClubNameLength = 4;
        options.NatCodeLength = 7;
        InitEventSettingsBuffer(s, QDate(2011, 5, 7), options);

        Image e('\xAA');
        e.zero(0, 5);
        e.str(5, 40, QString());
        // Every stage gets the same date, stored as day, month and year in six bytes. The tenth
        // starts at 46 + 54 = 100 and ends at 105, just before the next field at 106.
        for (size_t i = 0; i < 10; ++i) {
            e.i16(46 + 6 * i, 7);
            e.i16(48 + 6 * i, 5);
            e.i16(50 + 6 * i, 2011);
        }
        e.zero(106, 21);
        e.u8s(127, {1, 0});
        // Nothing is written from 129 to 207, so those bytes must still hold 0xAA after the
        // initialisation. The same holds for the other gaps between the offsets in this list.
        e.i16s(208, {10, 0, 10});
        e.zero(214, 2);
        e.u8s(216, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        e.zero(226, 7);
        e.i16s(233, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        e.u8(253, 1);
        e.zero(254, 10);
        e.zero(264, 10);
        e.u8s(274, {1, 1, 15});
        e.zero(277, 2);
        e.reals(279, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        e.zero(339, 80);
        e.zero(419, 120);
        // The stride of 80 is the length byte plus 79 characters; ten names end at 1338, where the
        // map scales follow.
        for (size_t i = 0; i < 10; ++i)
            e.str(539 + 80 * i, 79, QString());
        e.reals(1339, {15, 15, 15, 15, 15, 15, 15, 15, 15, 15});
        e.zero(1399, 120);
        e.i16s(1519, {1, 1, 1, 1, 1});
        e.zero(1529, 46);
        e.u8s(1575, {1, 1});
        e.reals(1577, {6.0, 6.0});
        e.i16(1589, 48);
        e.str(1591, 35, QString());
        e.u8s(1637, {0, 0});
        e.u8(1669, 0);
        e.zero(1670, 24);
        e.real(1694, 1.0);
        e.zero(1700, 4);
        e.i16(1704, 150);
        e.u8s(1706, {0, 1});
        e.zero(1708, 84);
        e.i16(1792, 1);
        e.zero(1794, 24);
        e.zero(1818, 12);
        e.u8s(1830, {0, 1, 0, 0});
        e.reals(1834, {1.0, 3.0, 5.0, 5.5, 3.0, 3.0, 4.0});
        e.i16(1876, 0);
        e.zero(1878, 3);
        e.real(1881, 0.4);
        e.reals(1887, {1, 1, 0, 1, 0, 1, 0});
        e.i16s(1965,
            {10, 0, -1000, -1000, 1000, 1000, 6010, 6020, 6030, 6040, 6050, 6060, 6070, 6080, 6090,
                6100, 6110, 9000, 0});
        e.i16s(2003, {66, 40, 1, 0, 0, 7, 21, 0, 2});
        e.u8s(2021, {0, 1, 0, 0, 0});
        e.u32(2026, 0xFF00FF);
        e.u8s(2030, {1, 1});
        e.i16(2032, 31);
        e.str(2034, 99, QString());
        e.str(2134, 99, QString());
        e.u8s(2234, {1, 1, 1, 0, 1, 0, 1, 1, 0, 0});
        // Both titles come from the language table and are stored in the record, so they depend on
        // the language set in init.
        e.str(2244, 10, QStringLiteral(".stage"));
        e.str(2255, 10, QStringLiteral(".S"));
        e.u8s(2266, {1, 5, 0});
        e.i16s(2275, {8, 32, 0, 0, 1, 3, 4, 7, 33, 0, 0, 0});
        e.zero(2299, 61);
        e.zero(2360, 40);
        e.zero(2400, 400); // every zero time 0:00
        e.zero(2800, 20);
        e.i16s(2820, {1, 1});
        e.zero(2824, 11);
        e.i16s(2835, {1, 1});
        e.zero(2839, 14);
        // Lies inside the range zeroed just before, so it must come after that call. The same
        // pattern of zeroing a block and then setting single values in it recurs below.
        e.u8(2849, 1);
        // Names are numbered from 1 and take 21 bytes each, so \"Fee 10\" starts at 2853 + 189 =
        // 3042.
        for (size_t i = 0; i < 10; ++i)
            e.str(2853 + 21 * i, 20, QStringLiteral("Fee %1").arg(i + 1));
        e.zero(3063, 40);
        e.zero(3103, 19);
        e.u8(3122, 8);
        e.zero(3123, 4);
        e.zero(3127, 73);
        e.u8(3131, 1);
        // The 44 bytes up to 3243 are cleared first; the values that follow are the exceptions,
        // and moving this line below them would erase them.
        e.zero(3200, 44);
        e.u8s(3200, {3});
        e.u8(3206, 1);
        e.u8(3208, 1);
        e.real(3214, 1.0);
        e.real(3220, 2.0);
        e.real(3232, 1.0);
        e.u8(3238, 150);
        e.u8s(3244, {0, 1});
        e.zero(3246, 30);
        e.u8(3246, 1);
        e.u8(3252, 3);
        e.real(3254, 4.0);
        e.u8(3260, 1);
        e.u8(3266, 1);
        e.u8(3268, 1);
        e.u8(3270, 1);
        e.u8s(3276, {1, 0});
        e.zero(3278, 72);
        e.i16s(3318, {1, 1});
        e.i16s(3324, {1, 1});
        e.i16s(3336, {1, 1, 1, 1, 1, 10});
        e.u8s(3350, {0, 0, 8, 32, 1, 3, 4, 7, 33, 33, 0, 0, 0, 0});
        e.zero(3364, 12);
        e.i16s(3366, {10, 26, 32, 10});
        e.u8s(3376, {5, 6, 0, 0, 1, 0}); // ports, then the baud items of stations 2 and 1
        e.zero(3382, 27);
        e.i16s(3382, {15, 20, 1, 14, 20, 1});
        e.i16s(3400, {1, 1, 1, 1});
        e.u8s(3409, {46, 55, 0, 0, 0, 0, 35, 38, 40, 44, 0, 0, 0, 0});
        e.zero(3423, 81);
        e.u8s(3504, {3, 1, 1, 0, 0, 1, 16});
        e.str(3511, 1, QStringLiteral("C"));
        e.u8s(3513, {4, 0, 100, 0});
        e.str(3517, 30, QString());
        e.str(3548, 20, QString());
        e.u8s(3569, {10, 4, 7, 3, 0, 0, 0});
        e.single(3576, 0);
        e.u8s(3580, {0, 2});
        e.single(3582, 80);
        e.single(3586, 100);
        e.single(3590, 150);
        e.single(3594, 200);
        e.u8(3598, 0);
        // The largest 32-bit signed value. This is the offset of VisibleColumns, as
        // namedFieldsAtTheirOffsets shows.
        e.i32(3599, 2147483647);
        e.u8(3603, 1);
        e.str(3604, 15, QString());
        e.str(3620, 15, QString());
        e.u8s(3636, {0, 0, 25});
        e.i16(3639, 1190);
        // Without the C++ escapes the text is \\\\.\\COM18, the Windows device form needed for
        // port numbers above 9. Its nine characters fit the capacity of 10.
        e.str(3641, 10, QStringLiteral("\\\\.\\COM18"));
        e.zero(3657, 9);
        e.u8(3659, 1);

        const QByteArray actual = encoded(s);
        // A plain comparison of two arrays of this size would be hard to read, so the message
        // names the first wrong offset.
        QVERIFY2(actual == e.b, qPrintable(firstDifference(actual, e.b)));
    }

    void newEventAsTheUserSeesIt()
    {
        // Default options are used here, unlike in newEventDefaults, so the port and length checks
        // below cover the defaults of TNewEventOptions itself.
        InitEventSettingsBuffer(EventSettingsBuf, QDate(2011, 5, 7), TNewEventOptions());
        const TEventSettings &s = EventSettingsBuf;
        QCOMPARE(s.StageCount, int16_t(1));
        // Stage arrays are indexed from 1, so this is the first stage.
        QCOMPARE(s.StageDates[1].Day, uint16_t(7));
        QCOMPARE(s.StageDates[1].Month, uint16_t(5));
        QCOMPARE(s.StageDates[1].Year, uint16_t(2011));
        QCOMPARE(s.StageTimes[1][1].Hour, uint8_t(0));
        QCOMPARE(s.StageTimes[1][1].Minute, uint8_t(0));
        QCOMPARE(s.MapScale[1], 15.0);
        QCOMPARE(s.AutoLength, int16_t(1));
        QCOMPARE(s.AutoClimb, int16_t(1));
        QCOMPARE(s.FirstControlCode, int16_t(31));
        QCOMPARE(s.CardWidth, int16_t(66));
        QCOMPARE(s.CardHeight, int16_t(40));
        QCOMPARE(s.CardFieldsInRow, int16_t(7));
        QCOMPARE(s.CardFields, int16_t(21));
        // The program options' defaults until other values are given.
        QCOMPARE(s.StationPort1, uint8_t(4));
        QCOMPARE(s.StationPort2, uint8_t(3));
        QCOMPARE(s.ClassNameLength, uint8_t(6));
        QCOMPARE(s.ClubNameLength, uint8_t(3));
        QCOMPARE(s.NatCodeLength, uint8_t(4));
        QCOMPARE(s.ImportColumns[icName].Begin, uint8_t(8));
        QCOMPARE(s.ImportColumns[icName].End, uint8_t(32));
        QCOMPARE(s.ImportColumns[icECard].End, uint8_t(55));
    }

    void czechTitlesAndFees()
    {
        LanguageIndex = 1;
        // The table must be loaded before the initialisation, which writes the translated titles
        // and fee names into the record. The test needs this language file at run time.
        LoadLangTable(QStringLiteral(TRELKIN_SHARE_DIR "/TRKNTEAM.TRF"));
        TEventSettings s;
        InitEventSettingsBuffer(s, QDate(2011, 5, 7), TNewEventOptions());
        QCOMPARE(s.StageTitle, QStringLiteral(".etapa"));
        QCOMPARE(s.ShortStageTitle, QStringLiteral(".E"));
        QCOMPARE(s.FeeNames[10], QStringLiteral("Poplatek 10"));
    }

    void namedFieldsAtTheirOffsets()
    {
        // Sets fields to distinct values, often the last element of an array, where a wrong
        // element size gives the largest error. Element n of an array lies at its base plus (n -
        // 1) times the element size: MapZoom[10] is at 279 + 9 * 6 = 333.
        TEventSettings s;
        s.EventName = QStringLiteral("Zlatá růže");
        s.StageDates[3] = TDateRec {24, 12, 2010};
        s.TeamStage[10] = 7;
        s.MapLocked[2] = 1;
        s.MapZoom[10] = 2.0;
        s.MapScrollX[2] = -5;
        // Too large for 16 bits, so it shows that the scroll positions take four bytes; the -5
        // above checks the sign.
        s.MapScrollY[10] = 70000;
        s.MapCornerX[1] = 12.5;
        s.MapCornerY[10] = -3.0;
        s.MapFileName[2] = QStringLiteral("mapa2.bmp");
        s.MapScale[3] = 10.0;
        s.StartDistance[10] = 0.5;
        s.PlotterPenMoves[4] = 2.0;
        s.OverprintColour = 0x123456;
        s.StagePlaces = QStringLiteral("Brno|Jihlava|");
        s.StageTimes[2][1] = TStageTimeEntry {10, 30, 0, 0};
        s.StageTimes[10][10] = TStageTimeEntry {1, 2, 3, 4};
        s.SavedStage = 3;
        s.StageCount = 4;
        s.FeeNames[10] = QStringLiteral("Mapa");
        s.FeeAmounts[10] = 25.5f;
        s.ImportColumns[icStartNumber] = TColumnSpan {11, 14};
        // The begin is deliberately greater than the end: both values must be stored as given, not
        // sorted.
        s.ImportColumns[icStartSequence] = TColumnSpan {13, 12};
        s.ImportColumns[icCountry] = TColumnSpan {21, 22};
        s.VisibleColumns = 5;
        s.Organiser = QStringLiteral("OK Kamenice");
        s.StoredDataVersion = 1190;
        s.TicketPortName = QStringLiteral("COM6");
        const QByteArray bytes = encoded(s);
        const ConstBytes r = bytesOf(bytes);
        QCOMPARE(readShortString(r, 5, 40), s.EventName);
        QCOMPARE(readU16(r, 46 + 12), uint16_t(24));
        QCOMPARE(readU16(r, 46 + 16), uint16_t(2010));
        QCOMPARE(readU8(r, 225), uint8_t(7));
        QCOMPARE(readU8(r, 255), uint8_t(1));
        QCOMPARE(readReal48(r, 279 + 54), 2.0);
        QCOMPARE(readI32(r, 343), -5);
        QCOMPARE(readI32(r, 379 + 36), 70000);
        QCOMPARE(readReal48(r, 419), 12.5);
        QCOMPARE(readReal48(r, 479 + 54), -3.0);
        QCOMPARE(readShortString(r, 539 + 80, 79), QStringLiteral("mapa2.bmp"));
        QCOMPARE(readReal48(r, 1339 + 12), 10.0);
        QCOMPARE(readReal48(r, 1399 + 54), 0.5);
        QCOMPARE(readReal48(r, 1794 + 18), 2.0);
        QCOMPARE(readU32(r, 2026), 0x123456u);
        QCOMPARE(readShortString(r, 2034, 99), s.StagePlaces);
        // Each stage has ten times of four bytes, so time t of stage s is at 2400 + 40 * (s - 1) +
        // 4 * (t - 1). Stage 2, time 1 gives 2440, and stage 10, time 10 gives 2796.
        QCOMPARE(readU8(r, 2440), uint8_t(10)); // zero time of stage 2
        QCOMPARE(readU8(r, 2441), uint8_t(30));
        // The bytes 1, 2, 3, 4 read as one little-endian number, which checks the order of hour,
        // minute, second and hundredths at once.
        QCOMPARE(readU32(r, 2796), 0x04030201u);
        QCOMPARE(readI16(r, 2835), int16_t(3));
        QCOMPARE(readI16(r, 2837), int16_t(4));
        QCOMPARE(readShortString(r, 2853 + 189, 20), QStringLiteral("Mapa"));
        QCOMPARE(readSingle(r, 3063 + 36), 25.5f);
        // These two spans are interleaved in the record: 11 is the begin of the start number, 12
        // the end of the start sequence, 13 its begin and 14 the end of the start number. Treating
        // them as two plain pairs would mix up the columns.
        QCOMPARE(bytes.mid(3411, 4).toHex(), QByteArray("0b0c0d0e"));
        QCOMPARE(bytes.mid(3421, 2).toHex(), QByteArray("1516"));
        QCOMPARE(readI32(r, 3599), 5);
        QCOMPARE(readShortString(r, 3517, 30), s.Organiser);
        QCOMPARE(readI16(r, 3639), int16_t(1190));
        QCOMPARE(readShortString(r, 3641, 10), QStringLiteral("COM6"));

        TEventSettings back;
        QVERIFY(back.decode(bytes));
        QCOMPARE(back.ImportColumns[icStartSequence].Begin, uint8_t(13));
        QCOMPARE(back.ImportColumns[icStartSequence].End, uint8_t(12));
        QCOMPARE(back.MapFileName[2], QStringLiteral("mapa2.bmp"));
        QCOMPARE(back.StageTimes[10][10].Hundredths, uint8_t(4));
        QCOMPARE(encoded(back), bytes);
    }

    void imageDecodesAndEncodesIdentically()
    {
        // Random bytes include text left behind the end of a short string and length bytes above
        // the capacity. They must come back unchanged, so the object has to keep more than its
        // decoded fields, and a copy of it must carry that along.
        for (quint32 seed = 1; seed <= 50; ++seed) {
            const QByteArray image = randomImage(seed);
            TEventSettings s;
            QVERIFY(s.decode(image));
            const TEventSettings copy = s; // as the record object takes it
            const QByteArray again = encoded(copy);
            QVERIFY2(again == image, qPrintable(firstDifference(again, image)));
        }
    }

    void aChangeTouchesOnlyItsField()
    {
        const QByteArray image = randomImage(7);
        TEventSettings s;
        QVERIFY(s.decode(image));
        s.EventName = QStringLiteral("Nový závod");
        s.MapScale[2] = 10.0;
        const QByteArray out = encoded(s);
        for (qsizetype i = 0; i < Size; ++i) {
            // The name takes 41 bytes from 5, length byte included. MapScale[2] is the second
            // six-byte real from 1339, so it covers 1345 to 1350.
            const bool inName = i >= 5 && i < 46;
            const bool inScale = i >= 1345 && i < 1351;
            if (!inName && !inScale)
                QVERIFY2(out.at(i) == image.at(i), qPrintable(QString::number(i)));
        }
        // The old, longer text leaves nothing behind.
        Image expected('\0');
        expected.str(5, 40, QStringLiteral("Nový závod"));
        QCOMPARE(out.mid(5, 41), expected.b.mid(5, 41));
        QCOMPARE(readReal48(bytesOf(out), 1345), 10.0);
    }

    void unstorableRealIsRefused()
    {
        TEventSettings s;
        InitEventSettingsBuffer(s, QDate(2011, 5, 7), TNewEventOptions());
        // NaN has no Real48 form. The encoder must report this and leave the caller's array as it
        // was, so that a half-written record never gets out.
        s.MapZoom[4] = std::numeric_limits<double>::quiet_NaN();
        QByteArray bytes("untouched");
        QVERIFY(!s.encode(bytes));
        QCOMPARE(bytes, QByteArray("untouched"));
        // Fits a double but exceeds the Real48 range, which ends near 1.7e38.
        s.MapZoom[4] = 1e39;
        QVERIFY(!s.encode(bytes));
        // A refused value leaves no lasting error: once it is replaced, the same object encodes
        // again.
        s.MapZoom[4] = 3.0;
        QVERIFY(s.encode(bytes));
    }

    void pipeLists()
    {
        const QStringList empty(10, QString());
        // Each of the ten entries is followed by a bar, the last one too, so ten empty entries
        // give ten bars.
        QCOMPARE(JoinPipeList(empty), QStringLiteral("||||||||||"));
        QCOMPARE(SplitPipeList(QStringLiteral("||||||||||")), empty);
        // Even a null string yields ten entries, so callers can index 0 to 9 without checking the
        // size.
        QCOMPARE(SplitPipeList(QString()), empty);
        QStringList places = empty;
        places[0] = QStringLiteral("Brno");
        places[2] = QStringLiteral("Jihlava");
        QCOMPARE(JoinPipeList(places), QStringLiteral("Brno||Jihlava||||||||"));
        QCOMPARE(SplitPipeList(JoinPipeList(places)), places);
        // Without its closing bar the text is not taken.
        QStringList partial = empty;
        partial[0] = QStringLiteral("a");
        QCOMPARE(SplitPipeList(QStringLiteral("a|b")), partial);
        const QString longPlace(45, QLatin1Char('x'));
        // An entry is cut to 40 characters.
        QCOMPARE(SplitPipeList(longPlace + QLatin1Char('|')).at(0), QString(40, QLatin1Char('x')));
        // An eleventh entry does not spill into the tenth, which stays \"10\".
        QCOMPARE(
            SplitPipeList(QStringLiteral("1|2|3|4|5|6|7|8|9|10|11|")).at(9), QStringLiteral("10"));
    }

    void headerTexts()
    {
        TEventSettings &s = EventSettingsBuf;
        InitEventSettingsBuffer(s, QDate(2011, 5, 7), TNewEventOptions());
        s.EventName = QStringLiteral("Spring Cup");
        s.Organiser = QStringLiteral("OK Lokomotiva");
        s.StagePlaces = QStringLiteral("Brno|Jihlava|");
        s.StageDates[2] = TDateRec {8, 5, 2011};
        // The header functions without a stage argument follow CurrentStage, so they take the
        // second date and the second place, Jihlava. StageDateText uses the stage it is given.
        CurrentStage = 2;
        QCOMPARE(StageDateText(1), QStringLiteral("Saturday 7.5.2011"));
        QCOMPARE(StageDateText(2), QStringLiteral("Sunday 8.5.2011"));
        QCOMPARE(
            ReportHeaderText(), QStringLiteral("Spring Cup|Sunday 8.5.2011 Jihlava OK Lokomotiva"));

        s.HeaderAddStageNo = 1;
        // The number of the current stage is joined with the stored stage title: \"2\" and
        // \".stage\".
        QCOMPARE(EventNameText(), QStringLiteral("Spring Cup 2.stage"));

        s.HeaderAddDayOfWeek = 0;
        s.HeaderAddOrganiser = 0;
        // The space that separates weekday and date stays when the weekday is switched off.
        QCOMPARE(StageDateText(2), QStringLiteral(" 8.5.2011"));
        QCOMPARE(EventDatePlaceText(), QStringLiteral(" 8.5.2011 Jihlava"));

        s.HeaderAddDate = 0;
        s.HeaderAddPlace = 0;
        s.HeaderAddStageNo = 0;
        QCOMPARE(EventDatePlaceText(), QString());
        // With no date, place or organiser text the bar is dropped as well.
        QCOMPARE(ReportHeaderText(), QStringLiteral("Spring Cup"));

        // A stage never dated has no weekday and is no failure.
        s.HeaderAddDayOfWeek = 1;
        s.StageDates[5] = TDateRec {};
        QCOMPARE(StageDateText(5), QStringLiteral(" 0.0.0"));
        // Stage 11 is outside the ten stages and gives an empty text instead of reading past the
        // array.
        QCOMPARE(StageDateText(11), QString());
    }

    void recordObject()
    {
        EventSettingsBuf.EventName = QStringLiteral("old");
        // Creating the object also resets the global buffer to a new event's defaults, so the name
        // \"old\" is lost. Anything still needed from the buffer must be saved before this.
        TFLAG *flag = new TFLAG;
        QCOMPARE(EventSettingsBuf.EventName, QString()); // a new event's defaults
        QCOMPARE(flag->Rec.StageCount, int16_t(1));
        QCOMPARE(encoded(flag->Rec), encoded(EventSettingsBuf));
        // Rec is a separate copy: edits reach the buffer only through StoreToBuffer, and changes
        // in the buffer reach Rec only through LoadFromBuffer.
        flag->Rec.EventName = QStringLiteral("Mine");
        QCOMPARE(EventSettingsBuf.EventName, QString());
        flag->StoreToBuffer();
        QCOMPARE(EventSettingsBuf.EventName, QStringLiteral("Mine"));
        EventSettingsBuf.StageCount = 5;
        flag->LoadFromBuffer();
        QCOMPARE(flag->Rec.StageCount, int16_t(5));
        // Takes the pointer by reference and sets it to null after the release, so it cannot be
        // used by mistake afterwards.
        TFLAG::FreeAndNil(flag);
        QCOMPARE(flag, nullptr);
    }
};

// Runs the tests without creating an application object, so nothing tested here may depend on one,
// such as code that needs an event loop.
QTEST_APPLESS_MAIN(TestEventSettings)
#include "tst_eventsettings.moc"
