#pragma once
// Typed fields over the byte image of a stored record. A record struct lists its fields once,
// in storage order and with their offsets, in one visit function; a Reader walks it to take the
// fields from an image, a Writer to put them back into a copy of that image. The Writer checks
// that the fields tile the record without a gap or an overlap, and it keeps the bytes of a text,
// a 6-byte real or a flag whose value is the one the image already holds: the unused capacity of
// a text, a real not in its usual form and a flag byte other than 0 and 1 survive a read and a
// write, so storing a record never alters what nobody changed.

#include "data/Def_Zav.h"
#include "data/Times.h"
#include "platform/RecordCodec.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <algorithm>
#include <array>
#include <cstdint>

// An array indexed from 1, as the records' per-stage and per-number fields are. An index outside
// 1..N is taken as the nearest end rather than reaching outside the record.
template<class T, int N> struct TArray1
{
    static constexpr int Count = N;
    T Items[N] {};
    T &operator[](int i) { return Items[slot(i)]; }
    const T &operator[](int i) const { return Items[slot(i)]; }

private:
    static int slot(int i)
    {
        Q_ASSERT_X(i >= 1 && i <= N, "TArray1", "index out of range");
        return qBound(1, i, N) - 1;
    }
};

template<class T> using TPerStage = TArray1<T, MaxStages>;

namespace RecordFields {

class Reader
{
public:
    explicit Reader(RecordCodec::ConstBytes rec) : rec(rec) { }
    // Inline, as the codec's fields are: a record is decoded field by field.
    void header(size_t at, TRecordHeader &v) { v = readRecordHeader(rec, at); }
    void field(size_t at, uint8_t &v) { v = RecordCodec::readU8(rec, at); }
    void field(size_t at, int16_t &v) { v = RecordCodec::readI16(rec, at); }
    void field(size_t at, uint16_t &v) { v = RecordCodec::readU16(rec, at); }
    void field(size_t at, int32_t &v) { v = RecordCodec::readI32(rec, at); }
    void field(size_t at, uint32_t &v) { v = RecordCodec::readU32(rec, at); }
    void field(size_t at, float &v) { v = RecordCodec::readSingle(rec, at); }
    // A byte, true when not 0.
    void field(size_t at, bool &v) { v = RecordCodec::readU8(rec, at) != 0; }
    void field(size_t at, TPackedTime &v) { v = readPackedTime(rec, at); }
    template<size_t N> void field(size_t at, std::array<uint8_t, N> &v) { bytes(at, v.data(), N); }
    void real48(size_t at, double &v);
    void float64(size_t at, double &v) { v = RecordCodec::readDouble(rec, at); }
    void text(size_t at, int capacity, QString &v);

private:
    void bytes(size_t at, uint8_t *v, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            v[i] = RecordCodec::readU8(rec, at + i);
    }
    RecordCodec::ConstBytes rec;
};

class Writer
{
public:
    // `rec` receives the fields; `base` is the image they were read from.
    Writer(RecordCodec::Bytes rec, RecordCodec::ConstBytes base) : rec(rec), base(base) { }
    void header(size_t at, const TRecordHeader &v);
    void field(size_t at, const uint8_t &v);
    void field(size_t at, const int16_t &v);
    void field(size_t at, const uint16_t &v);
    void field(size_t at, const int32_t &v);
    void field(size_t at, const uint32_t &v);
    void field(size_t at, const float &v);
    void field(size_t at, const bool &v);
    void field(size_t at, const TPackedTime &v);
    template<size_t N> void field(size_t at, const std::array<uint8_t, N> &v)
    {
        bytes(at, v.data(), N);
    }
    void real48(size_t at, const double &v);
    void float64(size_t at, const double &v);
    void text(size_t at, int capacity, const QString &v);

    // False when a real could not be stored (NaN, infinite or out of the 6-byte range).
    bool ok() const { return allStored; }
    // The end of the last field: the record size once every field was written.
    size_t end() const { return next; }

private:
    void place(size_t at, size_t size);
    void bytes(size_t at, const uint8_t *v, size_t n);
    RecordCodec::Bytes rec;
    RecordCodec::ConstBytes base;
    bool allStored = true;
    size_t next = 0;
};

// Item i of an array field at `at` + (i - 1) * stride.
template<class V, class A> void each(V &v, size_t at, size_t stride, A &items)
{
    for (int i = 1; i <= A::Count; ++i)
        v.field(at + size_t(i - 1) * stride, items[i]);
}

template<class V, class A> void eachReal48(V &v, size_t at, A &items)
{
    for (int i = 1; i <= A::Count; ++i)
        v.real48(at + size_t(i - 1) * 6, items[i]);
}

template<class V, class A> void eachText(V &v, size_t at, int capacity, A &items)
{
    for (int i = 1; i <= A::Count; ++i)
        v.text(at + size_t(i - 1) * size_t(capacity + 1), capacity, items[i]);
}

// The fields of `visit` from `bytes`, which are kept in `image`; false, with nothing changed,
// when `bytes` is not the record's size.
template<size_t N, class Visit>
bool decode(const QByteArray &bytes, std::array<uint8_t, N> &image, Visit &&visit)
{
    if (bytes.size() != qsizetype(N)) return false;
    std::copy(bytes.cbegin(), bytes.cend(), image.begin());
    Reader reader(RecordCodec::ConstBytes(image.data(), N));
    visit(reader);
    return true;
}

// The image of the fields of `visit` over `image`; false, with `bytes` unchanged, when a real
// cannot be stored.
template<size_t N, class Visit>
bool encode(QByteArray &bytes, const std::array<uint8_t, N> &image, Visit &&visit)
{
    QByteArray out(static_cast<qsizetype>(N), '\0');
    std::copy(image.cbegin(), image.cend(), out.begin());
    Writer writer(RecordCodec::bytesOf(out), RecordCodec::ConstBytes(image.data(), N));
    visit(writer);
    Q_ASSERT_X(writer.end() == N, "RecordFields", "fields do not fill the record");
    if (!writer.ok()) return false;
    bytes = out;
    return true;
}

} // namespace RecordFields
