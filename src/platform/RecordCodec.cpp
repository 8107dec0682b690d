/*
 * Moves reals and length-prefixed strings between a record's bytes and Qt types. Each access first
 * checks that the whole field lies inside the record, and strings pass through the code page
 * unless read or written as raw bytes.
 */
#include "platform/RecordCodec.h"

#include "platform/CodePage.h"
#include "platform/Real48.h"

namespace RecordCodec {

using Detail::fits;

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
    // The field is one byte longer than its capacity, for the length in front.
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

bool writeReal48(Bytes rec, size_t at, double value)
{
    if (!fits(rec.size(), at, 6)) return false;
    // Converted before the first byte is stored, so a refused value leaves the old field whole.
    const std::optional<Real48Bytes> bytes = doubleToReal48(value);
    if (!bytes) return false;
    for (size_t i = 0; i < 6; ++i)
        rec[at + i] = (*bytes)[i];
    return true;
}

void writeShortString(Bytes rec, size_t at, int capacity, const QString &text)
{
    // Encoded first, so the capacity cuts bytes of the code page.
    writeShortBytes(rec, at, capacity, ToAnsi(text));
}

void writeShortBytes(Bytes rec, size_t at, int capacity, const QByteArray &text)
{
    // A capacity above 255 could not be told by the single length byte.
    if (capacity <= 0 || capacity > 255 || !fits(rec.size(), at, size_t(capacity) + 1)) return;
    const QByteArray bytes = text.left(capacity);
    rec[at] = uint8_t(bytes.size());
    // With capacity 4, "AB" is stored as 2, 'A', 'B', 0, 0.
    for (int i = 0; i < capacity; ++i)
        rec[at + 1 + size_t(i)] = i < bytes.size() ? uint8_t(bytes.at(i)) : 0;
}

} // namespace RecordCodec
