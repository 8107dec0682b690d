#pragma once
// Field access to the fixed-size records of the event files. Records are byte images: packed,
// little-endian integers, IEEE singles and doubles, 6-byte reals (platform/Real48.h) and
// length-prefixed 8-bit strings of fixed capacity in the program's code page (a string of
// capacity n takes n + 1 bytes). Every field is read and written at its explicit offset;
// nothing depends on the memory layout of a C++ type. A field outside the image reads as zero
// and is not written.

#include <QtCore/QByteArray>
#include <QtCore/QString>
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

uint8_t readU8(ConstBytes rec, size_t at);
int8_t readI8(ConstBytes rec, size_t at);
uint16_t readU16(ConstBytes rec, size_t at);
int16_t readI16(ConstBytes rec, size_t at);
uint32_t readU32(ConstBytes rec, size_t at);
int32_t readI32(ConstBytes rec, size_t at);
float readSingle(ConstBytes rec, size_t at);
double readDouble(ConstBytes rec, size_t at); // 8-byte IEEE double
double readReal48(ConstBytes rec, size_t at);
// A length byte above the capacity (a damaged record) is read as the capacity.
QString readShortString(ConstBytes rec, size_t at, int capacity);
// The same field holding device bytes (plotter and printer commands): no code page.
QByteArray readShortBytes(ConstBytes rec, size_t at, int capacity);

void writeU8(Bytes rec, size_t at, uint8_t value);
void writeI8(Bytes rec, size_t at, int8_t value);
void writeU16(Bytes rec, size_t at, uint16_t value);
void writeI16(Bytes rec, size_t at, int16_t value);
void writeU32(Bytes rec, size_t at, uint32_t value);
void writeI32(Bytes rec, size_t at, int32_t value);
void writeSingle(Bytes rec, size_t at, float value);
void writeDouble(Bytes rec, size_t at, double value);
// False, with the six bytes unchanged, for a value the 6-byte real cannot hold.
bool writeReal48(Bytes rec, size_t at, double value);
// The text in the code page, cut to the capacity; the bytes after it up to the capacity are
// cleared, so no part of an older, longer text stays in the record.
void writeShortString(Bytes rec, size_t at, int capacity, const QString &text);
void writeShortBytes(Bytes rec, size_t at, int capacity, const QByteArray &bytes);

} // namespace RecordCodec
