#include "platform/RecordCodec.h"

#include "platform/CodePage.h"
#include "platform/Real48.h"

#include <bit>

namespace RecordCodec {

namespace {

bool fits(size_t size, size_t at, size_t width)
{
    return at <= size && width <= size - at;
}

uint64_t readLE(ConstBytes rec, size_t at, size_t width)
{
    if (!fits(rec.size(), at, width)) return 0;
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | rec[at + i];
    return value;
}

void writeLE(Bytes rec, size_t at, size_t width, uint64_t value)
{
    if (!fits(rec.size(), at, width)) return;
    for (size_t i = 0; i < width; ++i) {
        rec[at + i] = uint8_t(value & 0xFF);
        value >>= 8;
    }
}

} // namespace

uint8_t readU8(ConstBytes rec, size_t at)
{
    return uint8_t(readLE(rec, at, 1));
}

int8_t readI8(ConstBytes rec, size_t at)
{
    return int8_t(readLE(rec, at, 1));
}

uint16_t readU16(ConstBytes rec, size_t at)
{
    return uint16_t(readLE(rec, at, 2));
}

int16_t readI16(ConstBytes rec, size_t at)
{
    return int16_t(readLE(rec, at, 2));
}

uint32_t readU32(ConstBytes rec, size_t at)
{
    return uint32_t(readLE(rec, at, 4));
}

int32_t readI32(ConstBytes rec, size_t at)
{
    return int32_t(readLE(rec, at, 4));
}

float readSingle(ConstBytes rec, size_t at)
{
    return std::bit_cast<float>(readU32(rec, at));
}

double readDouble(ConstBytes rec, size_t at)
{
    return std::bit_cast<double>(readLE(rec, at, 8));
}

double readReal48(ConstBytes rec, size_t at)
{
    if (!fits(rec.size(), at, 6)) return 0.0;
    Real48Bytes bytes;
    for (size_t i = 0; i < 6; ++i)
        bytes[i] = rec[at + i];
    return real48ToDouble(bytes);
}

QString readShortString(ConstBytes rec, size_t at, int capacity)
{
    if (capacity <= 0 || !fits(rec.size(), at, size_t(capacity) + 1)) return QString();
    const int length = qMin(int(rec[at]), capacity);
    return FromAnsi(reinterpret_cast<const char *>(rec.data() + at + 1), length);
}

QByteArray readShortBytes(ConstBytes rec, size_t at, int capacity)
{
    if (capacity <= 0 || !fits(rec.size(), at, size_t(capacity) + 1)) return QByteArray();
    const int length = qMin(int(rec[at]), capacity);
    return QByteArray(reinterpret_cast<const char *>(rec.data() + at + 1), length);
}

void writeU8(Bytes rec, size_t at, uint8_t value)
{
    writeLE(rec, at, 1, value);
}

void writeI8(Bytes rec, size_t at, int8_t value)
{
    writeLE(rec, at, 1, uint8_t(value));
}

void writeU16(Bytes rec, size_t at, uint16_t value)
{
    writeLE(rec, at, 2, value);
}

void writeI16(Bytes rec, size_t at, int16_t value)
{
    writeLE(rec, at, 2, uint16_t(value));
}

void writeU32(Bytes rec, size_t at, uint32_t value)
{
    writeLE(rec, at, 4, value);
}

void writeI32(Bytes rec, size_t at, int32_t value)
{
    writeLE(rec, at, 4, uint32_t(value));
}

void writeSingle(Bytes rec, size_t at, float value)
{
    writeU32(rec, at, std::bit_cast<uint32_t>(value));
}

void writeDouble(Bytes rec, size_t at, double value)
{
    writeLE(rec, at, 8, std::bit_cast<uint64_t>(value));
}

bool writeReal48(Bytes rec, size_t at, double value)
{
    if (!fits(rec.size(), at, 6)) return false;
    const std::optional<Real48Bytes> bytes = doubleToReal48(value);
    if (!bytes) return false;
    for (size_t i = 0; i < 6; ++i)
        rec[at + i] = (*bytes)[i];
    return true;
}

void writeShortString(Bytes rec, size_t at, int capacity, const QString &text)
{
    writeShortBytes(rec, at, capacity, ToAnsi(text));
}

void writeShortBytes(Bytes rec, size_t at, int capacity, const QByteArray &text)
{
    if (capacity <= 0 || capacity > 255 || !fits(rec.size(), at, size_t(capacity) + 1)) return;
    const QByteArray bytes = text.left(capacity);
    rec[at] = uint8_t(bytes.size());
    for (int i = 0; i < capacity; ++i)
        rec[at + 1 + size_t(i)] = i < bytes.size() ? uint8_t(bytes.at(i)) : 0;
}

} // namespace RecordCodec
