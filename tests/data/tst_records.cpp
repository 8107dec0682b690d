/*
 * Checks the byte layout of the stored record types by comparing what their encode functions write
 * with images assembled from single values. The helpers turn numbers, times, reals and texts into
 * little-endian bytes, and Image puts them at fixed offsets over zeros. Data functions do the
 * decoding, changing and encoding and store an actual and an expected array per row, so most test
 * slots only compare the two. Other slots check the defaults of new records, byte-for-byte round
 * trips, refusal of reals that cannot be stored, and the mapping from point numbers to kinds. The
 * defaults depend on the global stage, event settings and program options, so these must be set
 * before a record is initialised.
 */
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/FinishQueueRecord.h"
#include "data/LineRecord.h"
#include "data/TeamRecords.h"
#include "platform/Real48.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Expected bytes are built here by hand, apart from the code under test.

QByteArray le(int64_t value, int width)
{
    // The value is shifted as an unsigned 64-bit number, which keeps negative input well defined
    // and drops whatever lies above the width. For example, le(-2, 2) gives FE FF and le(0x0102,
    // 2) gives 02 01.
    QByteArray b;
    for (int i = 0; i < width; ++i)
        b.append(char(uint8_t(uint64_t(value) >> (8 * i))));
    return b;
}

// The result is a byte array, so a sum such as u8(1) + u8(1) joins two bytes and does not add the
// numbers.
QByteArray u8(int v)
{
    return le(v, 1);
}

QByteArray le16(int v)
{
    return le(v, 2);
}

QByteArray le32(int64_t v)
{
    return le(v, 4);
}

// A time takes four bytes: two for the minutes, one for the seconds, one for the hundredths. For
// example, packed(32000) gives 00 7D 00 00, because 32000 is 0x7D00.
QByteArray packed(int minutes, int seconds = 0, int hundredths = 0)
{
    return le16(minutes) + u8(seconds) + u8(hundredths);
}

QByteArray f32(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4); // the test machine is little-endian like the files
    return b;
}

// Copies the double as it lies in memory, so it relies on the same byte order of the machine as
// f32 does.
QByteArray f64(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// The bytes come from doubleToReal48, so rows with reals check where a real is placed, not the
// conversion itself. The number must be one the format can hold, because value() needs a result to
// be there.
QByteArray r48(double v)
{
    const Real48Bytes bytes = doubleToReal48(v).value();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), 6);
}

// A short string of the given capacity: length byte, text, zero padding.
QByteArray str(int capacity, const QByteArray &text)
{
    // The text must not be longer than the capacity. The result is then one byte more than the
    // capacity: str(3, "SVK") is 03 53 56 4B, and str(10, "U") is 01 55 followed by nine zeros.
    return u8(int(text.size())) + text + QByteArray(capacity - text.size(), '\0');
}

// Below 0x80, so it reads the same in a signed and an unsigned byte, and it differs from the 0 and
// 1 of the flags.
constexpr int v8 = 0x7E;
// The two bytes differ, so a swapped order shows: the right result is 02 01.
constexpr int v16 = 0x0102;
// Four different bytes, 04 03 02 01 when stored, so a field written too narrow or in the wrong
// order cannot match.
constexpr int32_t v32 = 0x01020304;

// Mostly called while rows are being built, where there is no row yet that could fail. A refused
// record therefore stops the whole program through qFatal.
template<class R> QByteArray encoded(const R &r)
{
    QByteArray bytes;
    if (!r.encode(bytes)) qFatal("the record could not be encoded");
    return bytes;
}

// A record image: zeros, with values placed at offsets.
struct Image
{
    QByteArray b;
    explicit Image(int size, char fill = '\0') : b(size, fill) { }
    // Returns the image itself so that calls can be chained. A later value overwrites an earlier
    // one at the same offset.
    Image &at(int offset, const QByteArray &value)
    {
        // The value has to end inside the record. QByteArray::replace would otherwise lengthen the
        // array, and the image would no longer have the size of a record.
        Q_ASSERT(offset + value.size() <= b.size());
        b.replace(offset, value.size(), value);
        return *this;
    }
};

// One row: a record read from zeros with one field set, against zeros with the field's bytes
// at its offset. A wrong offset, width, byte order or capacity shows as a difference.
template<class R, class Set>
void fieldRow(const char *record, const char *field, int offset, const QByteArray &value, Set set)
{
    // The record is first read from zeros and not just constructed, so that bytes no field names,
    // which encode keeps, are zeros as in the expected image.
    R r;
    // When this fails, QVERIFY leaves only this helper, so the row is not added.
    QVERIFY(r.decode(QByteArray(R::RecordSize, '\0')));
    set(r);
    // Both arrays are finished here, and the test slot gets them ready for comparison. The
    // temporary Image lives until the end of the statement, so its bytes can still be copied after
    // the chained call.
    QTest::addRow("%s %s", record, field) << encoded(r) << Image(R::RecordSize).at(offset, value).b;
}

// The header in the first five bytes of every record.
template<class R> void headerRow(const char *record)
{
    // The expected header is 01 00 00 FF 7F: the deletion mark in the first byte, two bytes left
    // at zero, and the Id 32767 in the last two.
    fieldRow<R>(record, "header", 0, u8(1) + u8(0) + u8(0) + le16(32767), [](R &r) {
        r.Header.Deleted = 1;
        r.Header.Id = 32767;
    });
}

// Only the common length is searched. If one array is the beginning of the other, or both are
// equal, the message gives the sizes instead of an offset.
QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        // The bytes are converted to uint8_t for the message, so that 0xAA is shown as 170 and not
        // as a signed character.
        if (a.at(i) != b.at(i))
            return QStringLiteral("first difference at offset %1: %2 instead of %3")
                .arg(i)
                .arg(uint8_t(a.at(i)))
                .arg(uint8_t(b.at(i)));
    }
    return QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
}

// The same seed gives the same image, so a failing row fails again in the next run. All byte
// values from 0 to 255 can occur, including text lengths above the capacity and flags other than 0
// and 1.
QByteArray randomImage(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A new record made by `init` in a buffer that held another record.
template<class R, class Init> QByteArray newRecord(Init init)
{
    R r;
    // A byte that init leaves alone stays 0xAA and so differs from the zero or the default in the
    // expected image. This covers bytes that belong to no named field as well.
    if (!r.decode(QByteArray(R::RecordSize, '\xAA'))) qFatal("no record");
    init(r);
    return encoded(r);
}

// No field is touched between reading and writing. A refused image gives an empty array, which the
// test then reports as a difference in size.
template<class R> QByteArray reencoded(const QByteArray &image)
{
    R r;
    if (!r.decode(image)) return QByteArray();
    return encoded(r);
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name and runs before it; init runs before each row, but after the data
// function.
class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Later rows must not see global values changed by earlier ones, so the event is set up afresh
    // for each of them.
    void init() { setUpEvent(); }
    void cleanupTestCase()
    {
        // The stage and the options are global to the process and were changed by setUpEvent, so
        // they are reset once the last test is over.
        CurrentStage = 1;
        ResetProgramOptions();
    }

    void sizes_data()
    {
        // The third column says whether images one byte shorter and one byte longer than expected
        // were both refused.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("refusesOtherSizes");
        // The sizes are written as numbers and not taken from R::RecordSize, so changing that
        // constant together with the encoding still fails here.
        addSize<TPunchRecord>("punch", 18);
        addSize<TSplitRecord>("split", 27);
        addSize<TRunRecord>("run", 91);
        addSize<TTeamRecord>("team", 56);
        addSize<TPersonRecord>("person", 186);
        addSize<TFinishQueueRecord>("finish queue", 23);
        addSize<TClubRecord>("club", 319);
        addSize<TClassRecord>("class", 1307);
        addSize<TTeamVariantRecord>("team variant", 27);
        addSize<TControlRecord>("map point", 167);
        addSize<TLegClimbRecord>("climb", 15);
        addSize<TLineRecord>("line", 73);
        addSize<TLinePointRecord>("line point", 23);
        addSize<TCourseRecord>("course", 3590);
    }
    void sizes()
    {
        QFETCH(int, size);
        QFETCH(int, expected);
        QFETCH(bool, refusesOtherSizes);
        // Compared first because a failure ends the slot. If the real size were another one, the
        // refusal of the neighbouring sizes would say nothing useful.
        QCOMPARE(size, expected);
        QVERIFY(refusesOtherSizes);
    }

    void fieldOffsets_data()
    {
        // The columns have to exist before a row is added, and fieldRow fills them in this order:
        // what the record wrote, then what was expected.
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("expected");

        using P = TPunchRecord;
        headerRow<P>("punch");
        // The stage is a single byte in this record, while the run, team and finish queue records
        // store it in two.
        fieldRow<P>("punch", "StageNo", 5, u8(v8), [](P &r) { r.StageNo = v8; });
        fieldRow<P>("punch", "ChipNo", 6, le32(v32), [](P &r) { r.ChipNo = v32; });
        fieldRow<P>("punch", "ChipUse", 10, u8(v8), [](P &r) { r.ChipUse = v8; });
        fieldRow<P>("punch", "PunchNo", 11, u8(v8), [](P &r) { r.PunchNo = v8; });
        // The three parts get different values, so exchanged seconds and hundredths would show:
        // the bytes are 02 01 03 04.
        fieldRow<P>("punch", "PunchTime", 12, packed(v16, 3, 4), [](P &r) {
            r.PunchTime = {v16, 3, 4};
        });
        // The last field ends exactly at the record size: 16 + 2 = 18.
        fieldRow<P>("punch", "ContCode", 16, le16(v16), [](P &r) { r.ContCode = v16; });

        using S = TSplitRecord;
        headerRow<S>("split");
        // Starts at 6, one byte behind the five-byte header. Byte 5 has no row here, but the round
        // trips check that it is kept.
        fieldRow<S>("split", "Id_Run", 6, le32(v32), [](S &r) { r.Id_Run = v32; });
        fieldRow<S>("split", "ContNo", 10, u8(v8), [](S &r) { r.ContNo = v8; });
        fieldRow<S>("split", "AbsTime", 11, packed(v16, 5, 6), [](S &r) {
            r.AbsTime = {v16, 5, 6};
        });
        fieldRow<S>("split", "SplitTime", 15, packed(v16, 7, 8), [](S &r) {
            r.SplitTime = {v16, 7, 8};
        });
        fieldRow<S>("split", "PlaceOnCont", 19, le32(v32), [](S &r) { r.PlaceOnCont = v32; });
        fieldRow<S>("split", "PlaceInPart", 23, le32(v32), [](S &r) { r.PlaceInPart = v32; });

        using R = TRunRecord;
        headerRow<R>("run");
        fieldRow<R>("run", "Id_Comp", 5, le16(v16), [](R &r) { r.Id_Comp = v16; });
        fieldRow<R>("run", "StageNo", 7, le16(v16), [](R &r) { r.StageNo = v16; });
        fieldRow<R>("run", "Id_Categ", 9, le16(v16), [](R &r) { r.Id_Categ = v16; });
        fieldRow<R>("run", "Id_Team", 11, le16(v16), [](R &r) { r.Id_Team = v16; });
        fieldRow<R>("run", "Leg", 13, u8(v8), [](R &r) { r.Leg = v8; });
        // A bool takes one byte, and true is written as 1 when the byte was 0 before.
        fieldRow<R>("run", "Run", 14, u8(1), [](R &r) { r.Run = true; });
        fieldRow<R>("run", "CheckTime", 15, packed(1, 2, 3), [](R &r) { r.CheckTime = {1, 2, 3}; });
        fieldRow<R>("run", "StartTime", 19, packed(4, 5, 6), [](R &r) { r.StartTime = {4, 5, 6}; });
        fieldRow<R>("run", "StartSeq", 23, le32(v32), [](R &r) { r.StartSeq = v32; });
        fieldRow<R>("run", "StartReq", 27, le32(v32), [](R &r) { r.StartReq = v32; });
        fieldRow<R>("run", "StartReq2", 31, le32(v32), [](R &r) { r.StartReq2 = v32; });
        fieldRow<R>("run", "FinishTime", 35, packed(7, 8, 9), [](R &r) {
            r.FinishTime = {7, 8, 9};
        });
        // Only the minutes are set, to a large value that still fits in a signed 16-bit number:
        // 31950 is 0x7CCE and is stored as CE 7C 00 00.
        fieldRow<R>("run", "RunTime", 39, packed(31950), [](R &r) { r.RunTime = {31950, 0, 0}; });
        fieldRow<R>("run", "TotalTime", 43, packed(10, 11, 12), [](R &r) {
            r.TotalTime = {10, 11, 12};
        });
        fieldRow<R>("run", "Place", 47, le32(v32), [](R &r) { r.Place = v32; });
        fieldRow<R>("run", "TotalPlace", 51, le32(v32), [](R &r) { r.TotalPlace = v32; });
        fieldRow<R>("run", "PunchesNo", 55, u8(v8), [](R &r) { r.PunchesNo = v8; });
        fieldRow<R>("run", "RankReq", 56, u8(v8), [](R &r) { r.RankReq = v8; });
        fieldRow<R>("run", "WildCard", 57, u8(v8), [](R &r) { r.WildCard = v8; });
        fieldRow<R>("run", "StartGroup", 58, u8(v8), [](R &r) { r.StartGroup = v8; });
        // A text that fills its capacity. The length byte is at 59 and the characters are at 60 to
        // 67, so the next field has to start at 68.
        fieldRow<R>("run", "StartNo", 59, str(8, "12345678"), [](R &r) { r.StartNo = "12345678"; });
        fieldRow<R>("run", "ChipNo", 68, le32(v32), [](R &r) { r.ChipNo = v32; });
        fieldRow<R>("run", "ChipLent", 72, u8(1), [](R &r) { r.ChipLent = true; });
        fieldRow<R>("run", "ChipUse", 73, u8(v8), [](R &r) { r.ChipUse = v8; });
        fieldRow<R>("run", "NoOrder", 74, u8(1), [](R &r) { r.NoOrder = true; });
        fieldRow<R>("run", "NoInClass", 75, le16(v16), [](R &r) { r.NoInClass = v16; });
        fieldRow<R>("run", "Id_Line", 77, le16(v16), [](R &r) { r.Id_Line = v16; });
        // 12.5 and the -3.25 below are exact in binary, so no rounding can blur the comparison.
        fieldRow<R>("run", "Points", 79, f32(12.5f), [](R &r) { r.Points = 12.5f; });
        fieldRow<R>("run", "TotalPoints", 83, f32(-3.25f), [](R &r) { r.TotalPoints = -3.25f; });
        // A negative count shows that the field is signed; -2 is stored as FE FF.
        fieldRow<R>("run", "Mistakes", 87, le16(-2), [](R &r) { r.Mistakes = -2; });
        fieldRow<R>("run", "TotalMistakes", 89, le16(v16), [](R &r) { r.TotalMistakes = v16; });

        using T = TTeamRecord;
        headerRow<T>("team");
        fieldRow<T>("team", "StageNo", 5, le16(v16), [](T &r) { r.StageNo = v16; });
        fieldRow<T>("team", "Id_Categ", 7, le16(v16), [](T &r) { r.Id_Categ = v16; });
        fieldRow<T>("team", "Id_Club", 9, le16(v16), [](T &r) { r.Id_Club = v16; });
        fieldRow<T>("team", "NoInCateg", 11, le16(-7), [](T &r) { r.NoInCateg = -7; });
        // Of the 26 letters the first 22 remain, and the length byte has to say 22 and not 26.
        // Otherwise a reader would run on into TeamNo at 36.
        fieldRow<T>("team", "TeamName", 13, str(22, "ABCDEFGHIJKLMNOPQRSTUV"),
            [](T &r) { r.TeamName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; }); // cut to 22
        fieldRow<T>("team", "TeamNo", 36, le32(v32), [](T &r) { r.TeamNo = v32; });
        fieldRow<T>("team", "VariantNo", 40, le32(v32), [](T &r) { r.VariantNo = v32; });
        fieldRow<T>("team", "NoOrder", 44, u8(1), [](T &r) { r.NoOrder = true; });
        // Bytes 45 to 52, between NoOrder and this field, have no row of their own; the round
        // trips check that they are kept.
        fieldRow<T>("team", "FeeType", 53, le16(v16), [](T &r) { r.FeeType = v16; });
        fieldRow<T>("team", "FinLeg", 55, u8(v8), [](T &r) { r.FinLeg = v8; });

        using Pe = TPersonRecord;
        headerRow<Pe>("person");
        fieldRow<Pe>("person", "Id_Comp", 5, le16(v16), [](Pe &r) { r.Id_Comp = v16; });
        fieldRow<Pe>("person", "Name", 7, str(40, QByteArray(40, 'N')),
            [](Pe &r) { r.Name = QString(40, QLatin1Char('N')); });
        // Each of the two letters has to become one byte, 8A and ED, with a length byte of 2. In
        // UTF-8 they would take two bytes each, and the length would be 4.
        fieldRow<Pe>("person", "Name in the code page", 7, str(40, "\x8A\xED"),
            [](Pe &r) { r.Name = QStringLiteral("Ší"); });
        fieldRow<Pe>("person", "NatCode", 48, str(10, "ABC1234567"),
            [](Pe &r) { r.NatCode = "ABC1234567"; });
        fieldRow<Pe>("person", "Lic", 59, le32(v32), [](Pe &r) { r.Lic = v32; });
        fieldRow<Pe>("person", "Id_Club", 66, le16(v16), [](Pe &r) { r.Id_Club = v16; });
        fieldRow<Pe>("person", "StartNo", 83, str(8, "A1"), [](Pe &r) { r.StartNo = "A1"; });
        fieldRow<Pe>("person", "TotalTime", 92, packed(v16, 1, 2), [](Pe &r) {
            r.TotalTime = {v16, 1, 2};
        });
        fieldRow<Pe>("person", "TotalPlace", 100, le32(v32), [](Pe &r) { r.TotalPlace = v32; });
        fieldRow<Pe>("person", "Ranking", 130, le16(v16), [](Pe &r) { r.Ranking = v16; });
        // 1234.5678 is not exact in binary, but both sides start from the same double and all
        // eight bytes are stored, so they still agree to the last bit.
        fieldRow<Pe>(
            "person", "RankPoints", 132, f64(1234.5678), [](Pe &r) { r.RankPoints = 1234.5678; });
        fieldRow<Pe>("person", "FeeType", 148, le16(v16), [](Pe &r) { r.FeeType = v16; });
        fieldRow<Pe>(
            "person", "IOF", 160, str(10, "IOF0000001"), [](Pe &r) { r.IOF = "IOF0000001"; });
        fieldRow<Pe>("person", "user1", 171, str(10, "U"), [](Pe &r) { r.user1 = "U"; });

        using F = TFinishQueueRecord;
        headerRow<F>("finish queue");
        fieldRow<F>("finish queue", "StageNo", 5, le16(v16), [](F &r) { r.StageNo = v16; });
        fieldRow<F>("finish queue", "FinishNo", 7, u8(v8), [](F &r) { r.FinishNo = v8; });
        fieldRow<F>("finish queue", "Status", 8, u8(v8), [](F &r) { r.Status = v8; });
        fieldRow<F>("finish queue", "NoInQueue", 9, le16(v16), [](F &r) { r.NoInQueue = v16; });
        fieldRow<F>("finish queue", "FinishTime", 11, packed(12, 34, 56), [](F &r) {
            r.FinishTime = {12, 34, 56};
        });
        fieldRow<F>("finish queue", "Id_Run", 15, le32(v32), [](F &r) { r.Id_Run = v32; });

        using C = TClubRecord;
        headerRow<C>("club");
        fieldRow<C>("club", "ShortName", 7, str(10, "ABCDEFGHIJ"),
            [](C &r) { r.ShortName = "ABCDEFGHIJ"; });
        fieldRow<C>("club", "Name", 18, str(40, "Club"), [](C &r) { r.Name = "Club"; });
        // The length byte and three characters fill 59 to 62, so the double for Payment follows at
        // 63, which is not an aligned address.
        fieldRow<C>("club", "Country", 59, str(3, "CZE"), [](C &r) { r.Country = "CZE"; });
        fieldRow<C>("club", "Payment", 63, f64(100.25), [](C &r) { r.Payment = 100.25; });
        fieldRow<C>("club", "Paid", 71, f64(50.5), [](C &r) { r.Paid = 50.5; });
        fieldRow<C>("club", "EntryFee", 79, f64(-1), [](C &r) { r.EntryFee = -1; });
        fieldRow<C>("club", "CardFee", 87, f64(3), [](C &r) { r.CardFee = 3; });
        fieldRow<C>("club", "CardNo", 95, le16(v16), [](C &r) { r.CardNo = v16; });
        fieldRow<C>("club", "Penalty", 97, f64(7), [](C &r) { r.Penalty = 7; });
        fieldRow<C>("club", "Count", 105, le32(v32), [](C &r) { r.Count = v32; });
        fieldRow<C>("club", "AddrName", 119, str(22, QByteArray(22, 'a')),
            [](C &r) { r.AddrName = QString(22, QLatin1Char('a')); });
        fieldRow<C>("club", "AddrStreet", 142, str(25, QByteArray(25, 's')),
            [](C &r) { r.AddrStreet = QString(25, QLatin1Char('s')); });
        fieldRow<C>("club", "AddrTown", 168, str(20, QByteArray(20, 't')),
            [](C &r) { r.AddrTown = QString(20, QLatin1Char('t')); });
        fieldRow<C>("club", "AddrZip", 189, str(11, QByteArray(11, 'z')),
            [](C &r) { r.AddrZip = QString(11, QLatin1Char('z')); });
        fieldRow<C>("club", "AddrCountry", 201, str(20, QByteArray(20, 'c')),
            [](C &r) { r.AddrCountry = QString(20, QLatin1Char('c')); });
        // The fees are counted from 1, so Fee[k] lies at 222 + 4 * (k - 1). The first and the last
        // element together fix the start and the element width: Fee[10] is at 258.
        fieldRow<C>("club", "Fee1", 222, le32(v32), [](C &r) { r.Fee[1] = v32; });
        fieldRow<C>("club", "Fee10", 258, le32(v32), [](C &r) { r.Fee[10] = v32; });
        fieldRow<C>("club", "AddrEmail", 262, str(35, QByteArray(35, 'e')),
            [](C &r) { r.AddrEmail = QString(35, QLatin1Char('e')); });

        // The larger records add their rows from helpers further down. They write into the same
        // table, so they must be called after the columns have been added.
        addClassOffsets();

        using V = TTeamVariantRecord;
        headerRow<V>("team variant");
        fieldRow<V>("team variant", "ClassId", 5, le16(v16), [](V &r) { r.ClassId = v16; });
        fieldRow<V>("team variant", "Stage", 7, le16(v16), [](V &r) { r.Stage = v16; });
        // Two bytes here, although the team record stores its TeamNo in four.
        fieldRow<V>("team variant", "TeamNo", 9, le16(v16), [](V &r) { r.TeamNo = v16; });
        fieldRow<V>("team variant", "VariantNo", 11, le32(v32), [](V &r) { r.VariantNo = v32; });

        addControlOffsets();
        addLineOffsets();
        addCourseOffsets();
    }
    void fieldOffsets()
    {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, expected);
        // Compared by hand rather than with QCOMPARE, so that the message names the offset of the
        // first wrong byte, which can then be looked up among the fields.
        QVERIFY2(image == expected, qPrintable(firstDifference(image, expected)));
    }

    // Every byte of a new record, from the tables of the format; the buffer held a record of
    // 0xAA bytes before, none of which may stay.
    void newRecordDefaults_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("expected");
        // Needed here as well as in init: Qt Test calls a data function before init, and the
        // records below are initialised right here, with defaults that depend on the stage and the
        // settings.
        setUpEvent();
        const QByteArray noTime = packed(32000);
        // The total time has its own value for "no time", 20 minutes above the ordinary one, so
        // the two must not be exchanged.
        const QByteArray noTotalTime = packed(32020);

        // The lambda hands over the local record. Without an argument the same init functions work
        // on the global buffers, as newRecordFields uses them.
        QTest::newRow("punch") << newRecord<TPunchRecord>([](auto &r) { InitPunchBuffer(r); })
                               << Image(18).at(12, noTime).b;
        // A missing time and a missing place have the same four bytes, 00 7D 00 00, although one
        // is minutes with seconds and the other a 32-bit number.
        QTest::newRow("split") << newRecord<TSplitRecord>([](auto &r) {
            InitSplitBuffer(r);
        }) << Image(27).at(11, noTime).at(15, noTime).at(19, le32(32000)).at(23, le32(32000)).b;
        // A new run is marked as running and gets start group 1, while its times and places are
        // set to values that mean none. Everything not listed, such as the requested start numbers
        // and the points, has to be zero.
        QTest::newRow("run") << newRecord<TRunRecord>([](auto &r) { InitRunBuffer(r); })
                             << Image(91)
                                    .at(14, u8(1))
                                    .at(15, noTime)
                                    .at(19, noTime)
                                    .at(35, noTime)
                                    .at(39, noTime)
                                    .at(43, noTotalTime)
                                    .at(47, le32(32000))
                                    .at(51, le32(32000))
                                    .at(56, u8(1))
                                    .at(58, u8(1))
                                    .b;
        // The two values of 3 match the stage and the default entry type from setUpEvent, and 1 is
        // the first variant.
        QTest::newRow("team") << newRecord<TTeamRecord>([](auto &r) { InitTeamBuffer(r); })
                              << Image(56).at(5, le16(3)).at(40, le32(1)).at(53, le16(3)).b;
        // Offsets 63 and 104 have no row in fieldOffsets, so this image is what fixes their
        // default values.
        QTest::newRow("person") << newRecord<TPersonRecord>([](auto &r) { InitPersonBuffer(r); })
                                << Image(186)
                                       .at(59, le32(7))
                                       .at(63, u8(1))
                                       .at(92, noTotalTime)
                                       .at(100, le32(32000))
                                       .at(104, le16(-1))
                                       .at(148, le16(3))
                                       .b;
        QTest::newRow("finish queue")
            << newRecord<TFinishQueueRecord>([](auto &r) { InitFinishBuffer(r); })
            << Image(23).at(5, le16(3)).at(7, u8(1)).at(11, noTime).b;
        // SVK is the country that setUpEvent puts into the program options, so the row shows that
        // the default is read from there.
        QTest::newRow("club") << newRecord<TClubRecord>([](auto &r) { InitClubBuffer(r); })
                              << Image(319).at(59, str(3, "SVK")).b;
        QTest::newRow("class") << newRecord<TClassRecord>([](auto &r) { InitClassBuffer(r); })
                               << newClassImage(5);
        // The setting changes the draw method of a new class from 5 to 8. It has to come after the
        // plain class row, whose record has been made by now, and it stays in force for the rows
        // that follow, until init resets the event.
        EventSettingsBuf.TeamStage[3] = 1;
        QTest::newRow("class in a team stage")
            << newRecord<TClassRecord>([](auto &r) { InitClassBuffer(r); }) << newClassImage(8);
        QTest::newRow("team variant")
            << newRecord<TTeamVariantRecord>([](auto &r) { InitTeamVariantBuffer(r); })
            << Image(27).at(7, le16(3)).at(11, le32(1)).b;
        // The description written here is the sixth one: each takes eight bytes from 68 on, so it
        // lies at 68 + 5 * 8 = 108. The stage set has bit stage - 1, which is 1 << 2 = 4 for stage
        // 3.
        QTest::newRow("map point")
            << newRecord<TControlRecord>([](auto &r) { InitControlBuffer(r); })
            << Image(167)
                   .at(5, le16(3))
                   .at(7, u8(1))
                   .at(68 + 5 * 8, str(7, "0"))
                   .at(132, u8(5))
                   .at(133, le16(20))
                   .at(135, le16(20))
                   .at(137, le32(1000))
                   .at(141, le32(1000))
                   .at(158, u8(1))
                   .at(161, le16(1 << 2))
                   .b;
        QTest::newRow("climb") << newRecord<TLegClimbRecord>([](auto &r) { InitClimbBuffer(r); })
                               << Image(15).at(5, le16(3)).b;
        // The four 16-bit values from offset 9 are DrawFlag, LineStyle, AreaStyle and HatchAngle,
        // 1, 1, 3 and 90; they end at 16, right before the real at 17.
        QTest::newRow("line") << newRecord<TLineRecord>([](auto &r) { InitLineBuffer(r); })
                              << Image(73)
                                     .at(7, le16(3))
                                     .at(9, le16(1) + le16(1) + le16(3) + le16(90))
                                     .at(17, r48(1.0))
                                     .at(57, u8(40) + u8(20))
                                     .b;
        QTest::newRow("line point")
            << newRecord<TLinePointRecord>([](auto &r) { InitLinePointBuffer(r); })
            << Image(23).at(5, le16(3)).b;
        // A new course consists of a start and a finish: codes 1 and 21 are numbers of the kinds
        // pkStart and pkFinish. Both positions are also common points, hence the two ones at 3448.
        QTest::newRow("course") << newRecord<TCourseRecord>([](auto &r) { InitCourseBuffer(r); })
                                << Image(3590)
                                       .at(5, le16(3))
                                       .at(7, u8(1) + u8(1))
                                       .at(64, le16(1)) // position 0, branch 1
                                       .at(64 + 10, le16(21)) // position 1, branch 1
                                       .at(3448, u8(1) + u8(1))
                                       .at(3524, le16(1))
                                       .at(3568, u8(1))
                                       .at(3589, u8(2))
                                       .b;
    }
    void newRecordDefaults()
    {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, expected);
        QVERIFY2(image == expected, qPrintable(firstDifference(image, expected)));
    }

    // The defaults read as the other modules read them, through the global buffers.
    void newRecordFields()
    {
        // A leftover code, placed where a new course has none. The check below that it is 0 again
        // shows that init clears the whole table and not just the two positions it fills.
        CourseBuf.Code[5][2] = 45;
        InitCourseBuffer();
        QCOMPARE(CourseBuf.Code[0][1], uint16_t(1));
        QCOMPARE(CourseBuf.Code[1][1], uint16_t(21));
        QCOMPARE(CourseBuf.Code[5][2], uint16_t(0));
        QCOMPARE(CourseBuf.CommonPoint[0], uint8_t(1));
        QCOMPARE(CourseBuf.CommonPoint[1], uint8_t(1));
        // The finish code stands at position 1, yet LastPosition of a new course is 0, so it
        // cannot be taken as the index of the finish.
        QCOMPARE(CourseBuf.LastPosition, int16_t(0));
        QCOMPARE(CourseBuf.Legs, uint8_t(1));
        QCOMPARE(CourseBuf.Branches, uint8_t(1));
        QCOMPARE(CourseBuf.VariantDrawVersion, uint8_t(2));
        QCOMPARE(CourseBuf.ShownOnMap, uint8_t(1));
        QCOMPARE(CourseBuf.Stage, uint16_t(3));

        // Left over on purpose, so that the check for an empty StartNo proves that the text is
        // cleared.
        RunBuf.StartNo = QStringLiteral("17");
        InitRunBuffer();
        QCOMPARE(RunBuf.Place, 32000);
        QCOMPARE(RunBuf.TotalPlace, 32000);
        QCOMPARE(RunBuf.StartGroup, uint8_t(1));
        QCOMPARE(RunBuf.RankReq, uint8_t(1));
        QVERIFY(RunBuf.Run);
        QCOMPARE(RunBuf.TotalTime, NoTotalTime);
        QVERIFY(RunBuf.StartNo.isEmpty());
        // The result setters of the times module work on the run record.
        SetRunWrongPunch(RunBuf);
        // The outcome of a run is kept in the minutes of RunTime as a status code in place of a
        // time, so code that calculates with RunTime has to look for such values first.
        QCOMPARE(RunBuf.RunTime.Minutes, int16_t(rsWrongPunch));

        // The calls without an argument fill the global buffers that the checks read directly, so
        // each call has to come before the checks on its buffer.
        InitTeamBuffer();
        QCOMPARE(TeamBuf.VariantNo, 1);
        InitTeamVariantBuffer();
        QCOMPARE(TeamVariantBuf.VariantNo, 1);
        QCOMPARE(TeamVariantBuf.Stage, uint16_t(3));

        InitPersonBuffer();
        QCOMPARE(PersonBuf.Lic, 7);
        QCOMPARE(PersonBuf.FeeType, uint16_t(3));
        InitClubBuffer();
        QCOMPARE(ClubBuf.Country, QStringLiteral("SVK"));
        InitClassBuffer();
        // All sixteen bits are set, the same two bytes that newClassImage writes as le16(-1).
        QCOMPARE(ClassBuf.StageSet, uint16_t(0xFFFF));
        // Reads the last of the stage slots, so a loop that stops one short would be noticed.
        QCOMPARE(ClassBuf.FirstStart[10], 1.0);
        QCOMPARE(ClassBuf.ResultsReport, QStringLiteral("Results"));
        InitControlBuffer();
        QCOMPARE(ControlBuf.StageSet, uint16_t(1 << 2));
        QCOMPARE(ControlBuf.Descriptions[6], QStringLiteral("0"));
        InitFinishBuffer();
        QCOMPARE(FinishBuf.FinishTime, NoTime);
        InitClimbBuffer();
        InitLineBuffer();
        InitLinePointBuffer();
        InitPunchBuffer();
        InitSplitBuffer();
        QCOMPARE(LegClimbBuf.Stage, uint16_t(3));
        QCOMPARE(LineBuf.AreaStyle, int16_t(3));
        QCOMPARE(LinePointBuf.Stage, uint16_t(3));
        QCOMPARE(PunchBuf.PunchTime, NoTime);
        QCOMPARE(SplitBuf.PlaceInPart, 32000);
    }

    // Any stored image comes back byte for byte: unused text capacity, reals not in their usual
    // form, flag bytes other than 0 and 1 and bytes no field names are all kept.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("again");
        // Four images for each record type, so that odd lengths, flags and reals have several
        // chances to turn up at each place.
        for (quint32 seed = 1; seed <= 4; ++seed) {
            addRoundTrip<TPunchRecord>("punch", seed);
            addRoundTrip<TSplitRecord>("split", seed);
            addRoundTrip<TRunRecord>("run", seed);
            addRoundTrip<TTeamRecord>("team", seed);
            addRoundTrip<TPersonRecord>("person", seed);
            addRoundTrip<TFinishQueueRecord>("finish queue", seed);
            addRoundTrip<TClubRecord>("club", seed);
            addRoundTrip<TClassRecord>("class", seed);
            addRoundTrip<TTeamVariantRecord>("team variant", seed);
            addRoundTrip<TControlRecord>("map point", seed);
            addRoundTrip<TLegClimbRecord>("climb", seed);
            addRoundTrip<TLineRecord>("line", seed);
            addRoundTrip<TLinePointRecord>("line point", seed);
            addRoundTrip<TCourseRecord>("course", seed);
        }
    }
    void roundTrip()
    {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, again);
        // The written image is passed first, so the message names the byte that came out and then
        // the one that was stored.
        QVERIFY2(again == image, qPrintable(firstDifference(again, image)));
    }

    // A changed field replaces only its own bytes. The unused capacity of a text stays while the
    // text is unchanged.
    void changedFieldTouchesOnlyItsBytes()
    {
        QByteArray image = randomImage(TControlRecord::RecordSize, 7);
        // The literal is split because a hex escape takes all hex digits that follow, and A and B
        // are hex digits. The three bytes are the length 2 and the two letters, so byte 150, the
        // last of the capacity, stays random.
        image.replace(147, 3,
            QByteArray("\x02"
                       "AB")); // a short name, random bytes behind it
        TControlRecord r;
        QVERIFY(r.decode(image));
        QCOMPARE(r.PunchPattern, QStringLiteral("AB"));
        r.Text = QStringLiteral("Start");
        r.X = 123.5;
        r.Radio = 1;
        // Starts from the stored image and not from zeros, so that each byte outside the changed
        // fields is expected to keep its random value.
        QByteArray want = image;
        // 41 bytes are the length byte and the capacity of 40. As the text has changed, the rest
        // behind "Start" has to be zero and no longer random.
        want.replace(22, 41, str(40, "Start"));
        want.replace(10, 6, r48(123.5));
        want[165] = 1;
        const QByteArray got = encoded(r);
        QVERIFY2(got == want, qPrintable(firstDifference(got, want)));

        // A changed name clears the rest of its capacity, and only that: the circle's gaps behind
        // it stay.
        r.PunchPattern = QStringLiteral("XY");
        // The four bytes 02 58 59 00 replace 147 to 150, which also clears the random byte kept so
        // far. CircleGapMask begins at 151. The earlier changes are still in r and in want, so the
        // whole record can be compared again.
        want.replace(147, 4, str(3, "XY"));
        QCOMPARE(encoded(r), want);

        // A flag read as true and still true keeps its byte.
        QByteArray run = randomImage(TRunRecord::RecordSize, 8);
        // A byte that is neither 0 nor 1 but still reads as true, which makes it visible whether
        // encode keeps the byte or writes a fresh 1.
        run[14] = 2;
        TRunRecord rr;
        QVERIFY(rr.decode(run));
        QVERIFY(rr.Run);
        QCOMPARE(encoded(rr).at(14), char(2));
        // Now the value differs from what was read, so the old byte must not be kept.
        rr.Run = false;
        QCOMPARE(encoded(rr).at(14), char(0));
    }

    // A real the 6-byte format cannot hold is not written: encode fails and leaves the output.
    void unstorableRealIsRefused()
    {
        TLineRecord line;
        // Gives the other reals of the record values that can be stored, so that a refusal can
        // only come from Length.
        InitLineBuffer(line);
        line.Length = std::numeric_limits<double>::quiet_NaN();
        // A recognisable content that has to survive the failed call, since a caller may still
        // hold an earlier record in the array.
        QByteArray bytes("untouched");
        QVERIFY(!line.encode(bytes));
        QCOMPARE(bytes, QByteArray("untouched"));
        // Finite, but far above the largest number of a 6-byte real, which is about 1.7e38.
        line.Length = 1e300;
        QVERIFY(!line.encode(bytes));
        // The same record can be written once the value is in range, so a refusal leaves no
        // lasting mark on it.
        line.Length = 2.5;
        QVERIFY(line.encode(bytes));
        // Length lies at 25 to 30. Finding it there also shows that encode replaces the nine
        // characters in the array and does not append to them, which would move the field to 34.
        QCOMPARE(bytes.mid(25, 6), r48(2.5));
    }

    void pointKinds_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("kind");
        // Most ranges are given by their first and last number, with numbers outside the ranges in
        // between, such as 600 and 633. A limit that is off by one changes the kind of one of
        // them.
        const std::pair<int, int> cases[]
            = {{0, pkNone}, {1, pkStart}, {10, pkStart}, {11, pkMapExchange}, {20, pkMapExchange},
                {21, pkFinish}, {30, pkFinish}, {31, pkControl}, {599, pkControl}, {600, pkNone},
                {601, pkClassTitle}, {602, pkNone}, {605, pkDescriptionCorner},
                {606, pkDescriptionCorner}, {611, pkPoints}, {612, pkPoints},
                {620, pkPlotterAdjust}, {621, pkRegistrationCross}, {630, pkRegistrationCross},
                {631, pkGpsCalibration}, {632, pkGpsCalibration}, {633, pkNone}, {651, pkCrossing},
                {700, pkCrossing}, {701, pkRefreshment}, {750, pkRefreshment}, {751, pkFirstAid},
                {800, pkFirstAid}, {801, pkText}, {850, pkText}, {851, pkNone}, {901, pkAuxiliary},
                {1000, pkAuxiliary}, {1001, pkNone}, {-5, pkNone}};
        for (const auto &[number, kind] : cases)
            QTest::addRow("%d", number) << number << kind;
    }
    void pointKinds()
    {
        QFETCH(int, number);
        QFETCH(int, kind);
        // The kinds are compared as int because the table column holds int.
        QCOMPARE(int(PointKindOfNumber(number)), kind);
        // Numbers such as 600 and -5 have the kind pkNone, but pkNone has no range that contains
        // them: its upper end is 0, so 600 would fail the second check.
        if (kind != pkNone) {
            // The second argument chooses the end of the range: false gives the first number and
            // true the last, so the number has to lie between the two.
            QVERIFY(PointNumberRange(TPointKind(kind), false) <= number);
            QVERIFY(PointNumberRange(TPointKind(kind), true) >= number);
        }
    }

    void pointKindRanges()
    {
        QCOMPARE(PointNumberRange(pkControl, false), 31);
        QCOMPARE(PointNumberRange(pkControl, true), 599);
        // A kind with a single number, where the last number is also the only one.
        QCOMPARE(PointNumberRange(pkClassTitle, true), 601);
        QCOMPARE(PointNumberRange(pkNone, true), 0);
        QCOMPARE(IntToPointKind(15), pkGpsCalibration);
        // 15 is still a kind, while 16 and -1 lie just outside. They have to become pkNone and not
        // an enumerator that does not exist.
        QCOMPARE(IntToPointKind(16), pkNone);
        QCOMPARE(IntToPointKind(-1), pkNone);
    }

private:
    // Stage 3 of an event whose default entry type is 3, in a country other than the default.
    static void setUpEvent()
    {
        CurrentStage = 3;
        // A fresh object drops whatever an earlier test or data function left in the settings.
        EventSettingsBuf = TEventSettings();
        EventSettingsBuf.DefaultEntryType = 3;
        // Stage 3 has to be an ordinary stage, because a team stage gives new classes another draw
        // method; newRecordDefaults_data switches this flag on for one of its rows.
        EventSettingsBuf.TeamStage[3] = 0;
        ResetProgramOptions();
        // Set after the options have been reset, so that the reset cannot overwrite it.
        TrknConfig.DefaultCountry = QStringLiteral("SVK");
    }

    // The size is measured on a record that was only constructed, which requires that such a
    // record can be encoded without having been read first.
    template<class R> static void addSize(const char *name, int expected)
    {
        R r;
        // For the punch record these are images of 17 and 19 bytes. Both have to be refused, as
        // one accepted image makes the column false.
        const bool refuses = !r.decode(QByteArray(expected - 1, '\1'))
            && !r.decode(QByteArray(expected + 1, '\1'));
        QTest::newRow(name) << int(encoded(R()).size()) << expected << refuses;
    }

    template<class R> static void addRoundTrip(const char *name, quint32 seed)
    {
        // Mixing in the record size gives different types different images: seed 1 becomes 1018
        // for the punch record and 4590 for the course. Types of equal size, such as split and
        // team variant, share their images.
        const QByteArray image = randomImage(R::RecordSize, seed * 1000 + R::RecordSize);
        QTest::addRow("%s %u", name, seed) << image << reencoded<R>(image);
    }

    // The expected bytes of a new class. The draw method is a parameter because it is the one
    // value that depends on whether the current stage is a team stage.
    static QByteArray newClassImage(int drawMethod)
    {
        Image b(1307);
        b.at(5, le16(-1)).at(8, le16(1)).at(45, le16(1)).at(131, le16(1));
        // The arrays are counted from 1, so each base offset lies one element before the first
        // slot. TimeLimit[1] is at 329 + 2 = 331 and FirstStart[10] at 661 + 60 = 721, as in
        // addClassOffsets.
        for (int s = 1; s <= 10; ++s) {
            b.at(156 + s, u8(4));
            b.at(329 + 2 * s, le16(150));
            b.at(661 + 6 * s, r48(1.0));
            b.at(743 + 6 * s, r48(2.0));
            b.at(867 + 2 * s, le16(2));
            b.at(890 + s, u8(drawMethod));
            b.at(942 + s, u8(1));
            b.at(1076 + s, u8(1));
            b.at(1086 + s, u8(1));
        }
        // The ten ones from 953 fill one byte for each stage and end at 962, right before
        // AdvanceCount[1].
        b.at(889, le16(60)).at(921, le16(1)).at(953, QByteArray(10, '\1'));
        b.at(1097, le16(1)).at(1099, le16(1));
        // Each report name takes 21 bytes, the length and a capacity of 20, which gives the steps
        // 1101, 1122, 1143 and 1164 and leads to PressCount at 1185.
        b.at(1101, str(20, "StartList")).at(1122, str(20, "StartListTotal"));
        b.at(1143, str(20, "Results")).at(1164, str(20, "ResultsTotal"));
        b.at(1185, le16(6)).at(1187, le16(3)).at(1189, le16(1));
        b.at(1191, str(20, "StartListRelay")).at(1212, str(20, "DEFAULT"));
        b.at(1233, str(20, "ResultsRelay")).at(1254, u8(2) + u8(2));
        b.at(1276, u8(10)).at(1277, le16(150));
        return b.b;
    }

    static void addClassOffsets()
    {
        using K = TClassRecord;
        // The arrays have a slot for each stage from 1 to 10. Checking the first and the last slot
        // fixes the start of an array and the width of its elements at once.
        const char *c = "class";
        headerRow<K>(c);
        fieldRow<K>(c, "StageSet", 5, le16(v16), [](K &r) { r.StageSet = v16; });
        fieldRow<K>(c, "Name", 10, str(10, "H21E------"), [](K &r) { r.Name = "H21E------"; });
        fieldRow<K>(c, "Course[1]", 21, le16(-2), [](K &r) { r.Course[1] = -2; });
        fieldRow<K>(c, "Course[10]", 39, le16(v16), [](K &r) { r.Course[10] = v16; });
        fieldRow<K>(c, "EntryCount", 41, le16(v16), [](K &r) { r.EntryCount = v16; });
        // These flags take two bytes each, while those of TextDescriptions from 71 on take one.
        fieldRow<K>(c, "Emit[1]", 51, le16(1), [](K &r) { r.Emit[1] = 1; });
        fieldRow<K>(c, "Emit[10]", 69, le16(1), [](K &r) { r.Emit[10] = 1; });
        fieldRow<K>(c, "TextDescriptions[1]", 71, u8(1), [](K &r) { r.TextDescriptions[1] = 1; });
        fieldRow<K>(c, "TextDescriptions[10]", 80, u8(1), [](K &r) { r.TextDescriptions[10] = 1; });
        fieldRow<K>(c, "VacantCount", 135, le16(v16), [](K &r) { r.VacantCount = v16; });
        fieldRow<K>(c, "DrawGroups", 139, le16(v16), [](K &r) { r.DrawGroups = v16; });
        fieldRow<K>(c, "ScoringMode[1]", 141, u8(3), [](K &r) { r.ScoringMode[1] = smScore; });
        fieldRow<K>(c, "ScoringMode[10]", 150, u8(2), [](K &r) { r.ScoringMode[10] = 2; });
        fieldRow<K>(c, "TeamMode[1]", 157, u8(v8), [](K &r) { r.TeamMode[1] = v8; });
        fieldRow<K>(c, "TeamMode[10]", 166, u8(v8), [](K &r) { r.TeamMode[10] = v8; });
        fieldRow<K>(c, "EntryFees[1][1]", 167, f32(100), [](K &r) { r.EntryFees[1][1] = 100; });
        // Written as a sum to show the layout: a row has ten floats, 40 bytes, and both indexes
        // count from 1, so [i][j] is at 123 + 40 * i + 4 * j. For [2][3] this is 215.
        fieldRow<K>(c, "EntryFees[2][3]", 123 + 80 + 12, f32(150.5f),
            [](K &r) { r.EntryFees[2][3] = 150.5f; });
        fieldRow<K>(c, "EntryFees[4][10]", 323, f32(7), [](K &r) { r.EntryFees[4][10] = 7; });
        fieldRow<K>(c, "ClassCardFee", 327, f32(40), [](K &r) { r.ClassCardFee = 40; });
        fieldRow<K>(c, "TimeLimit[1]", 331, le16(v16), [](K &r) { r.TimeLimit[1] = v16; });
        fieldRow<K>(c, "TimeLimit[10]", 349, le16(v16), [](K &r) { r.TimeLimit[10] = v16; });
        fieldRow<K>(c, "Loss[1]", 351, u8(v8), [](K &r) { r.Loss[1] = v8; });
        fieldRow<K>(c, "Loss[10]", 360, u8(v8), [](K &r) { r.Loss[10] = v8; });
        // The table has ten bytes per row, and [i][j] lies at 351 + 10 * i + j. The element [2][3]
        // below, at 374, shows exchanged indexes, which the two corners cannot do.
        fieldRow<K>(c, "LegCourse[1][1]", 362, u8(v8), [](K &r) { r.LegCourse[1][1] = v8; });
        fieldRow<K>(
            c, "LegCourse[2][3]", 351 + 20 + 3, u8(v8), [](K &r) { r.LegCourse[2][3] = v8; });
        fieldRow<K>(c, "LegCourse[10][10]", 461, u8(v8), [](K &r) { r.LegCourse[10][10] = v8; });
        fieldRow<K>(c, "LegCourseLeg[1][1]", 462, u8(v8), [](K &r) { r.LegCourseLeg[1][1] = v8; });
        fieldRow<K>(
            c, "LegCourseLeg[10][10]", 561, u8(v8), [](K &r) { r.LegCourseLeg[10][10] = v8; });
        fieldRow<K>(c, "CombinedLegs[1]", 562, u8(v8), [](K &r) { r.CombinedLegs[1] = v8; });
        fieldRow<K>(c, "CombinedLegs[10]", 571, u8(v8), [](K &r) { r.CombinedLegs[10] = v8; });
        fieldRow<K>(c, "Tenths[1]", 572, u8(1), [](K &r) { r.Tenths[1] = 1; });
        fieldRow<K>(c, "Tenths[10]", 581, u8(2), [](K &r) { r.Tenths[10] = 2; });
        fieldRow<K>(c, "EarlyEnd[1]", 582, u8(v8), [](K &r) { r.EarlyEnd[1] = v8; });
        fieldRow<K>(c, "EarlyEnd[10]", 591, u8(v8), [](K &r) { r.EarlyEnd[10] = v8; });
        fieldRow<K>(c, "OmitLegs[1][1]", 592, u8(v8), [](K &r) { r.OmitLegs[1][1] = v8; });
        // Here a row has seven bytes: 584 + 7 * 3 + 2 = 607. With the indexes exchanged the byte
        // would land at 601.
        fieldRow<K>(c, "OmitLegs[3][2]", 584 + 21 + 2, u8(v8), [](K &r) { r.OmitLegs[3][2] = v8; });
        fieldRow<K>(c, "OmitLegs[10][7]", 661, u8(v8), [](K &r) { r.OmitLegs[10][7] = v8; });
        fieldRow<K>(c, "FirstStart[1]", 667, r48(30.5), [](K &r) { r.FirstStart[1] = 30.5; });
        // A negative start time has to be possible, so the sign of the real has to survive.
        fieldRow<K>(c, "FirstStart[10]", 721, r48(-1), [](K &r) { r.FirstStart[10] = -1; });
        fieldRow<K>(c, "FirstStartNo[1]", 727, le16(v16), [](K &r) { r.FirstStartNo[1] = v16; });
        fieldRow<K>(c, "FirstStartNo[10]", 745, le16(v16), [](K &r) { r.FirstStartNo[10] = v16; });
        fieldRow<K>(c, "StartInterval[1]", 749, r48(0.5), [](K &r) { r.StartInterval[1] = 0.5; });
        fieldRow<K>(c, "StartInterval[10]", 803, r48(3.0), [](K &r) { r.StartInterval[10] = 3.0; });
        fieldRow<K>(c, "LastStart[1]", 809, r48(90), [](K &r) { r.LastStart[1] = 90; });
        fieldRow<K>(c, "LastStart[10]", 863, r48(91), [](K &r) { r.LastStart[10] = 91; });
        fieldRow<K>(c, "ChaseEnd", 889, le16(v16), [](K &r) { r.ChaseEnd = v16; });
        fieldRow<K>(c, "DrawMethod[1]", 891, u8(v8), [](K &r) { r.DrawMethod[1] = v8; });
        fieldRow<K>(c, "DrawMethod[10]", 900, u8(v8), [](K &r) { r.DrawMethod[10] = v8; });
        fieldRow<K>(c, "Drawn[1]", 911, u8(1), [](K &r) { r.Drawn[1] = 1; });
        fieldRow<K>(c, "Drawn[10]", 920, u8(1), [](K &r) { r.Drawn[10] = 1; });
        fieldRow<K>(c, "VacantPlacing", 921, le16(v16), [](K &r) { r.VacantPlacing = v16; });
        fieldRow<K>(c, "ClassGroup", 933, u8(v8), [](K &r) { r.ClassGroup = v8; });
        fieldRow<K>(c, "ValidStage[1]", 943, u8(1), [](K &r) { r.ValidStage[1] = 1; });
        fieldRow<K>(c, "ValidStage[10]", 952, u8(1), [](K &r) { r.ValidStage[10] = 1; });
        fieldRow<K>(c, "OrderInGroup", 953, u8(v8), [](K &r) { r.OrderInGroup = v8; });
        fieldRow<K>(c, "AdvanceCount[1]", 963, u8(v8), [](K &r) { r.AdvanceCount[1] = v8; });
        fieldRow<K>(c, "AdvanceCount[10]", 972, u8(v8), [](K &r) { r.AdvanceCount[10] = v8; });
        // Three arrays of ten bytes stored one behind the other, so [i][j] lies at 962 + 10 * i +
        // j, which ends at 1002 for [3][10].
        fieldRow<K>(c, "further array 1 [1]", 973, u8(v8), [](K &r) { r.F973[1][1] = v8; });
        fieldRow<K>(c, "further array 3 [10]", 1002, u8(v8), [](K &r) { r.F973[3][10] = v8; });
        fieldRow<K>(c, "FinishedCount[1]", 1013, u8(v8), [](K &r) { r.FinishedCount[1] = v8; });
        fieldRow<K>(c, "FinishedCount[10]", 1022, u8(v8), [](K &r) { r.FinishedCount[10] = v8; });
        fieldRow<K>(c, "Listed[1]", 1023, u8(1), [](K &r) { r.Listed[1] = 1; });
        fieldRow<K>(c, "Listed[10]", 1032, u8(1), [](K &r) { r.Listed[10] = 1; });
        fieldRow<K>(c, "ResultsPrinted[1]", 1077, u8(1), [](K &r) { r.ResultsPrinted[1] = 1; });
        fieldRow<K>(c, "ResultsPrinted[10]", 1086, u8(1), [](K &r) { r.ResultsPrinted[10] = 1; });
        fieldRow<K>(c, "PrintGroup", 1097, le16(v16), [](K &r) { r.PrintGroup = v16; });
        fieldRow<K>(c, "PrintOrder", 1099, le16(v16), [](K &r) { r.PrintOrder = v16; });
        fieldRow<K>(
            c, "StartListReport", 1101, str(20, "A"), [](K &r) { r.StartListReport = "A"; });
        fieldRow<K>(c, "StartListTotalReport", 1122, str(20, "B"),
            [](K &r) { r.StartListTotalReport = "B"; });
        fieldRow<K>(c, "ResultsReport", 1143, str(20, "C"), [](K &r) { r.ResultsReport = "C"; });
        fieldRow<K>(
            c, "ResultsTotalReport", 1164, str(20, "D"), [](K &r) { r.ResultsTotalReport = "D"; });
        fieldRow<K>(c, "PressCount", 1185, le16(v16), [](K &r) { r.PressCount = v16; });
        fieldRow<K>(c, "PrizeCount", 1187, le16(v16), [](K &r) { r.PrizeCount = v16; });
        // A name that fills its capacity shows that all 20 characters are stored and none runs
        // into the next report name at 1212.
        fieldRow<K>(c, "StartListRelayReport", 1191, str(20, QByteArray(20, 'E')),
            [](K &r) { r.StartListRelayReport = QString(20, QLatin1Char('E')); });
        fieldRow<K>(c, "ResultsRelayReport", 1233, str(20, QByteArray(20, 'F')),
            [](K &r) { r.ResultsRelayReport = QString(20, QLatin1Char('F')); });
        fieldRow<K>(c, "MapCount[1]", 1256, le16(v16), [](K &r) { r.MapCount[1] = v16; });
        fieldRow<K>(c, "MapCount[10]", 1274, le16(v16), [](K &r) { r.MapCount[10] = v16; });
        fieldRow<K>(c, "Penalty", 1276, u8(v8), [](K &r) { r.Penalty = v8; });
    }

    static void addControlOffsets()
    {
        using K = TControlRecord;
        const char *c = "map point";
        headerRow<K>(c);
        fieldRow<K>(c, "Stage", 5, le16(v16), [](K &r) { r.Stage = v16; });
        // An enumerator is stored as a single byte; this is the highest kind that IntToPointKind
        // still accepts.
        fieldRow<K>(c, "Kind", 7, u8(pkGpsCalibration), [](K &r) { r.Kind = pkGpsCalibration; });
        fieldRow<K>(c, "Number", 8, le16(v16), [](K &r) { r.Number = v16; });
        fieldRow<K>(c, "X", 10, r48(123.25), [](K &r) { r.X = 123.25; });
        fieldRow<K>(c, "Y", 16, r48(-4.5), [](K &r) { r.Y = -4.5; });
        fieldRow<K>(c, "Text", 22, str(40, QByteArray(40, 'T')),
            [](K &r) { r.Text = QString(40, QLatin1Char('T')); });
        fieldRow<K>(c, "Group", 63, u8(v8), [](K &r) { r.Group = v8; });
        fieldRow<K>(c, "RouteType", 64, u8(5), [](K &r) { r.RouteType = 5; });
        // -300 needs both bytes and a sign: D4 FE.
        fieldRow<K>(c, "RouteLength", 65, le16(-300), [](K &r) { r.RouteLength = -300; });
        fieldRow<K>(c, "Descriptions[1]", 68, str(7, "1234567"),
            [](K &r) { r.Descriptions[1] = "1234567"; });
        // The last of eight descriptions: 68 + 7 * 8 = 124. It ends at 131, directly before
        // LabelMode.
        fieldRow<K>(c, "Descriptions[8]", 124, str(7, "H"), [](K &r) { r.Descriptions[8] = "H"; });
        fieldRow<K>(c, "LabelMode", 132, u8(v8), [](K &r) { r.LabelMode = v8; });
        fieldRow<K>(c, "LabelOffsetX", 133, le16(-25), [](K &r) { r.LabelOffsetX = -25; });
        fieldRow<K>(c, "LabelOffsetY", 135, le16(v16), [](K &r) { r.LabelOffsetY = v16; });
        fieldRow<K>(c, "UtmEasting", 137, le32(v32), [](K &r) { r.UtmEasting = v32; });
        // The negative value is stored as FC FC FD FE, which shows that the sign reaches all four
        // bytes.
        fieldRow<K>(c, "UtmNorthing", 141, le32(-v32), [](K &r) { r.UtmNorthing = -v32; });
        fieldRow<K>(c, "PunchPattern", 147, str(3, "ABC"), [](K &r) { r.PunchPattern = "ABC"; });
        // Four bytes are reserved, though the value needs only two: 01 81 00 00.
        fieldRow<K>(c, "CircleGapMask", 151, le32(0x8101), [](K &r) { r.CircleGapMask = 0x8101; });
        fieldRow<K>(c, "CrossingAngle", 155, le16(-157), [](K &r) { r.CrossingAngle = -157; });
        fieldRow<K>(c, "UseText", 157, u8(1), [](K &r) { r.UseText = 1; });
        fieldRow<K>(c, "SameECode", 158, u8(1), [](K &r) { r.SameECode = 1; });
        fieldRow<K>(c, "ECode", 159, le16(v16), [](K &r) { r.ECode = v16; });
        // Bits 2 and 9, which stand for stages 3 and 10 when a stage has bit stage - 1. Both bytes
        // of the set are used, 04 02.
        fieldRow<K>(c, "StageSet", 161, le16(0x0204), [](K &r) { r.StageSet = 0x0204; });
        fieldRow<K>(c, "ScorePoints", 163, u8(v8), [](K &r) { r.ScorePoints = v8; });
        fieldRow<K>(c, "OutOfOrder", 164, u8(1), [](K &r) { r.OutOfOrder = 1; });
        fieldRow<K>(c, "Radio", 165, u8(1), [](K &r) { r.Radio = 1; });

        using L = TLegClimbRecord;
        // The climb record is small, so its rows are added along with those of the map points.
        headerRow<L>("climb");
        fieldRow<L>("climb", "Stage", 5, le16(v16), [](L &r) { r.Stage = v16; });
        fieldRow<L>("climb", "From", 7, le16(v16), [](L &r) { r.From = v16; });
        fieldRow<L>("climb", "To", 9, le16(v16), [](L &r) { r.To = v16; });
        fieldRow<L>("climb", "Climb", 11, le16(-15), [](L &r) { r.Climb = -15; });
    }

    static void addLineOffsets()
    {
        using K = TLineRecord;
        const char *c = "line";
        headerRow<K>(c);
        fieldRow<K>(c, "LineNo", 5, le16(v16), [](K &r) { r.LineNo = v16; });
        fieldRow<K>(c, "Stage", 7, le16(v16), [](K &r) { r.Stage = v16; });
        // Four neighbouring values are set together, each to a different number, so that two
        // exchanged fields would show in the one row.
        fieldRow<K>(c, "style values", 9, le16(1) + le16(2) + le16(3) + le16(4), [](K &r) {
            r.DrawFlag = 1;
            r.LineStyle = 2;
            r.AreaStyle = 3;
            r.HatchAngle = 4;
        });
        fieldRow<K>(c, "HatchSpacing", 17, r48(1.5), [](K &r) { r.HatchSpacing = 1.5; });
        fieldRow<K>(c, "PenNumber", 23, le16(v16), [](K &r) { r.PenNumber = v16; });
        fieldRow<K>(c, "Length", 25, r48(0.375), [](K &r) { r.Length = 0.375; });
        fieldRow<K>(c, "PointCount", 31, le16(v16), [](K &r) { r.PointCount = v16; });
        // The four reals follow each other at 33, 39, 45 and 51 in the order left, top, right,
        // bottom, and end where DashLength begins.
        fieldRow<K>(c, "bounding box", 33, r48(1) + r48(2) + r48(3) + r48(4), [](K &r) {
            r.Left = 1;
            r.Top = 2;
            r.Right = 3;
            r.Bottom = 4;
        });
        fieldRow<K>(c, "DashLength", 57, u8(v8), [](K &r) { r.DashLength = v8; });
        fieldRow<K>(c, "GapLength", 58, u8(v8), [](K &r) { r.GapLength = v8; });
        fieldRow<K>(c, "RunnerId", 59, le16(v16), [](K &r) { r.RunnerId = v16; });
        fieldRow<K>(c, "RunnerLeg", 61, u8(v8), [](K &r) { r.RunnerLeg = v8; });

        using P = TLinePointRecord;
        headerRow<P>("line point");
        fieldRow<P>("line point", "Stage", 5, le16(v16), [](P &r) { r.Stage = v16; });
        fieldRow<P>("line point", "LineNo", 7, le16(v16), [](P &r) { r.LineNo = v16; });
        fieldRow<P>("line point", "PointNo", 9, le16(v16), [](P &r) { r.PointNo = v16; });
        fieldRow<P>("line point", "X", 11, r48(10.5), [](P &r) { r.X = 10.5; });
        fieldRow<P>("line point", "Y", 17, r48(-20.25), [](P &r) { r.Y = -20.25; });
    }

    static void addCourseOffsets()
    {
        using K = TCourseRecord;
        const char *c = "course";
        headerRow<K>(c);
        fieldRow<K>(c, "Stage", 5, le16(v16), [](K &r) { r.Stage = v16; });
        fieldRow<K>(c, "Legs", 7, u8(v8), [](K &r) { r.Legs = v8; });
        fieldRow<K>(c, "Branches", 8, u8(5), [](K &r) { r.Branches = 5; });
        // Of the 14 letters 10 remain. The field fills 17 to 27, and the real for Length follows
        // at 28.
        fieldRow<K>(c, "Name", 17, str(10, "ABCDEFGHIJ"),
            [](K &r) { r.Name = "ABCDEFGHIJKLMN"; }); // cut to 10
        // 5.4 has no exact binary form, so encode has to round it to the same six bytes as
        // doubleToReal48.
        fieldRow<K>(c, "Length", 28, r48(5.4), [](K &r) { r.Length = 5.4; });
        fieldRow<K>(c, "MinLength", 34, r48(5.1), [](K &r) { r.MinLength = 5.1; });
        fieldRow<K>(c, "MaxLength", 40, r48(5.9), [](K &r) { r.MaxLength = 5.9; });
        fieldRow<K>(c, "Climb", 52, le16(v16), [](K &r) { r.Climb = v16; });
        fieldRow<K>(c, "MinClimb", 54, le16(v16), [](K &r) { r.MinClimb = v16; });
        fieldRow<K>(c, "MaxClimb", 56, le16(v16), [](K &r) { r.MaxClimb = v16; });
        fieldRow<K>(c, "Controls", 58, le16(v16), [](K &r) { r.Controls = v16; });
        fieldRow<K>(c, "MinControls", 60, u8(v8), [](K &r) { r.MinControls = v8; });
        fieldRow<K>(c, "MaxControls", 61, u8(v8), [](K &r) { r.MaxControls = v8; });
        fieldRow<K>(c, "LastPosition", 62, le16(70), [](K &r) { r.LastPosition = 70; });
        fieldRow<K>(c, "Code[0][1]", 64, le16(v16), [](K &r) { r.Code[0][1] = v16; });
        // Positions count from 0 and branches from 1, with five codes of two bytes per position,
        // so [p][b] is at 64 + 10 * p + 2 * (b - 1). For [3][2] this is 96, and the last one,
        // [71][5], is at 782.
        fieldRow<K>(c, "Code[3][2]", 64 + 30 + 2, le16(v16), [](K &r) { r.Code[3][2] = v16; });
        fieldRow<K>(c, "Code[71][5]", 782, le16(v16), [](K &r) { r.Code[71][5] = v16; });
        fieldRow<K>(c, "ControlNo[0][1]", 784, u8(v8), [](K &r) { r.ControlNo[0][1] = v8; });
        // The same order with one byte per entry: 784 + 5 * 3 + 1 = 800.
        fieldRow<K>(
            c, "ControlNo[3][2]", 784 + 15 + 1, u8(v8), [](K &r) { r.ControlNo[3][2] = v8; });
        fieldRow<K>(c, "ControlNo[71][5]", 1143, u8(v8), [](K &r) { r.ControlNo[71][5] = v8; });
        fieldRow<K>(c, "Route[0][1]", 1144, le16(v16), [](K &r) { r.Route[0][1] = v16; });
        // All sixteen bits are in use, so the last element must not be cut or limited to the
        // positive range of a signed number.
        fieldRow<K>(c, "Route[71][5]", 1862, le16(0xFFFF), [](K &r) { r.Route[71][5] = 0xFFFF; });
        // The byte combines the flag cpLoopMaster with a 1 in its lowest bit, so code that tests
        // the flag has to mask it out and not compare the whole byte.
        fieldRow<K>(c, "PositionFlags[0]", 1864, u8(0x81),
            [](K &r) { r.PositionFlags[0] = cpLoopMaster | 1; });
        fieldRow<K>(c, "PositionFlags[71]", 1935, u8(cpFreeOrder),
            [](K &r) { r.PositionFlags[71] = cpFreeOrder; });
        fieldRow<K>(
            c, "LabelOffsetX[0][1]", 1936, le16(-30), [](K &r) { r.LabelOffsetX[0][1] = -30; });
        fieldRow<K>(
            c, "LabelOffsetX[71][5]", 2654, le16(v16), [](K &r) { r.LabelOffsetX[71][5] = v16; });
        fieldRow<K>(
            c, "LabelOffsetY[0][1]", 2656, le16(v16), [](K &r) { r.LabelOffsetY[0][1] = v16; });
        fieldRow<K>(
            c, "LabelOffsetY[71][5]", 3374, le16(-1), [](K &r) { r.LabelOffsetY[71][5] = -1; });
        fieldRow<K>(c, "CommonPoint[0]", 3448, u8(1), [](K &r) { r.CommonPoint[0] = 1; });
        // One byte for each of the 72 positions: 3448 + 71 = 3519.
        fieldRow<K>(c, "CommonPoint[71]", 3519, u8(1), [](K &r) { r.CommonPoint[71] = 1; });
        fieldRow<K>(c, "MapParts", 3524, le16(v16), [](K &r) { r.MapParts = v16; });
        fieldRow<K>(c, "MarkedRouteLine", 3528, le16(v16), [](K &r) { r.MarkedRouteLine = v16; });
        fieldRow<K>(c, "Variants", 3530, le32(v32), [](K &r) { r.Variants = v32; });
        fieldRow<K>(
            c, "LoopExchangeCode[1]", 3534, le16(11), [](K &r) { r.LoopExchangeCode[1] = 11; });
        fieldRow<K>(
            c, "LoopExchangeCode[4]", 3540, le16(20), [](K &r) { r.LoopExchangeCode[4] = 20; });
        fieldRow<K>(
            c, "LoopExchangeMark[1][1]", 3542, u8(1), [](K &r) { r.LoopExchangeMark[1][1] = 1; });
        // The marks are stored in four rows of five bytes, with both indexes counted from 1: 3542
        // + 5 + 2 = 3549 for [2][3]. The last one, [4][5], is at 3561, right before ExtraMapParts.
        fieldRow<K>(c, "LoopExchangeMark[2][3]", 3542 + 5 + 2, u8(1),
            [](K &r) { r.LoopExchangeMark[2][3] = 1; });
        fieldRow<K>(
            c, "LoopExchangeMark[4][5]", 3561, u8(1), [](K &r) { r.LoopExchangeMark[4][5] = 1; });
        fieldRow<K>(c, "ExtraMapParts", 3562, le16(v16), [](K &r) { r.ExtraMapParts = v16; });
        fieldRow<K>(c, "MapExchanges", 3564, le16(v16), [](K &r) { r.MapExchanges = v16; });
        fieldRow<K>(c, "Sections", 3566, le16(v16), [](K &r) { r.Sections = v16; });
        fieldRow<K>(c, "ShownOnMap", 3568, u8(1), [](K &r) { r.ShownOnMap = 1; });
        fieldRow<K>(c, "FreeSequence", 3570, u8(1), [](K &r) { r.FreeSequence = 1; });
        fieldRow<K>(c, "Locked", 3571, u8(1), [](K &r) { r.Locked = 1; });
        fieldRow<K>(c, "DescriptionRows", 3572, u8(v8), [](K &r) { r.DescriptionRows = v8; });
        // The last byte of the 3590, so a record written one byte short would lose this value.
        fieldRow<K>(c, "VariantDrawVersion", 3589, u8(2), [](K &r) { r.VariantDrawVersion = 2; });
    }
};

// Creates a main function without an application object, so these tests must not use anything that
// needs one. The moc output is included after it because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_APPLESS_MAIN(TestRecords)
#include "tst_records.moc"
