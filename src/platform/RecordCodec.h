#pragma once
// Field access to the fixed-size records of the event files. Records are byte images: packed,
// little-endian integers, IEEE singles and doubles, 6-byte reals (platform/Real48.h) and
// length-prefixed 8-bit strings of fixed capacity in the program's code page (a string of
// capacity n takes n + 1 bytes). Every field is read and written at its explicit offset;
// nothing depends on the memory layout of a C++ type. A field outside the image reads as zero
// and is not written.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <bit>
#include <cstdint>
#include <span>

namespace RecordCodec {

using Bytes = std::span<uint8_t>;
using ConstBytes = std::span<const uint8_t>;

inline Bytes bytesOf(QByteArray &data)
{
    return Bytes(reinterpret_cast<uint8_t *>(data.data()), size_t(data.size()));
}
inline ConstBytes bytesOf(const QByteArray &data)
{
    return ConstBytes(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
}

// The fixed-width fields are read and written inline: a big record (a course holds some 1,800
// of them) is decoded whenever the finish loads it, and a call per field took most of that
// time.
namespace Detail {

inline bool fits(size_t size, size_t at, size_t width)
{
    return at <= size && width <= size - at;
}

template<size_t Width> inline uint64_t readLE(ConstBytes rec, size_t at)
{
    if (!fits(rec.size(), at, Width)) return 0;
    uint64_t value = 0;
    for (size_t i = Width; i-- > 0;)
        value = (value << 8) | rec[at + i];
    return value;
}

template<size_t Width> inline void writeLE(Bytes rec, size_t at, uint64_t value)
{
    if (!fits(rec.size(), at, Width)) return;
    for (size_t i = 0; i < Width; ++i) {
        rec[at + i] = uint8_t(value & 0xFF);
        value >>= 8;
    }
}

} // namespace Detail

inline uint8_t readU8(ConstBytes rec, size_t at)
{
    return uint8_t(Detail::readLE<1>(rec, at));
}
inline int8_t readI8(ConstBytes rec, size_t at)
{
    return int8_t(Detail::readLE<1>(rec, at));
}
inline uint16_t readU16(ConstBytes rec, size_t at)
{
    return uint16_t(Detail::readLE<2>(rec, at));
}
inline int16_t readI16(ConstBytes rec, size_t at)
{
    return int16_t(Detail::readLE<2>(rec, at));
}
inline uint32_t readU32(ConstBytes rec, size_t at)
{
    return uint32_t(Detail::readLE<4>(rec, at));
}
inline int32_t readI32(ConstBytes rec, size_t at)
{
    return int32_t(Detail::readLE<4>(rec, at));
}
inline float readSingle(ConstBytes rec, size_t at)
{
    return std::bit_cast<float>(readU32(rec, at));
}
// 8-byte IEEE double
inline double readDouble(ConstBytes rec, size_t at)
{
    return std::bit_cast<double>(Detail::readLE<8>(rec, at));
}
double readReal48(ConstBytes rec, size_t at);
// A length byte above the capacity (a damaged record) is read as the capacity.
QString readShortString(ConstBytes rec, size_t at, int capacity);
// The same field holding device bytes (plotter and printer commands): no code page.
QByteArray readShortBytes(ConstBytes rec, size_t at, int capacity);

inline void writeU8(Bytes rec, size_t at, uint8_t value)
{
    Detail::writeLE<1>(rec, at, value);
}
inline void writeI8(Bytes rec, size_t at, int8_t value)
{
    Detail::writeLE<1>(rec, at, uint8_t(value));
}
inline void writeU16(Bytes rec, size_t at, uint16_t value)
{
    Detail::writeLE<2>(rec, at, value);
}
inline void writeI16(Bytes rec, size_t at, int16_t value)
{
    Detail::writeLE<2>(rec, at, uint16_t(value));
}
inline void writeU32(Bytes rec, size_t at, uint32_t value)
{
    Detail::writeLE<4>(rec, at, value);
}
inline void writeI32(Bytes rec, size_t at, int32_t value)
{
    Detail::writeLE<4>(rec, at, uint32_t(value));
}
inline void writeSingle(Bytes rec, size_t at, float value)
{
    writeU32(rec, at, std::bit_cast<uint32_t>(value));
}
inline void writeDouble(Bytes rec, size_t at, double value)
{
    Detail::writeLE<8>(rec, at, std::bit_cast<uint64_t>(value));
}
// False, with the six bytes unchanged, for a value the 6-byte real cannot hold.
bool writeReal48(Bytes rec, size_t at, double value);
// The text in the code page, cut to the capacity; the bytes after it up to the capacity are
// cleared, so no part of an older, longer text stays in the record.
void writeShortString(Bytes rec, size_t at, int capacity, const QString &text);
void writeShortBytes(Bytes rec, size_t at, int capacity, const QByteArray &bytes);

} // namespace RecordCodec
