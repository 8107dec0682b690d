/*
 * Holds the codec-backed parts of the field reader and writer. Each write first passes through
 * place, which advances the expected offset, and then stores the value in the output image. Flags,
 * 6-byte reals and texts are first compared with the base image and written only when their value
 * differs.
 */
#include "data/RecordFields.h"

#include <bit>

using namespace RecordCodec;

namespace RecordFields {

void Reader::real48(size_t at, double &v)
{
    v = readReal48(rec, at);
}

void Reader::text(size_t at, int capacity, QString &v)
{
    v = readShortString(rec, at, capacity);
}

void Writer::place(size_t at, size_t size)
{
    // In debug builds a field must start where the last one ended: a 2-byte field at 5 leaves 7 as
    // the only valid next offset.
    Q_ASSERT_X(at == next, "RecordFields", "fields do not tile the record");
    next = at + size;
}

void Writer::header(size_t at, const TRecordHeader &v)
{
    place(at, TRecordHeader::Size);
    writeRecordHeader(rec, v, at);
}

void Writer::field(size_t at, const uint8_t &v)
{
    place(at, 1);
    writeU8(rec, at, v);
}

void Writer::field(size_t at, const int16_t &v)
{
    place(at, 2);
    writeI16(rec, at, v);
}

void Writer::field(size_t at, const uint16_t &v)
{
    place(at, 2);
    writeU16(rec, at, v);
}

void Writer::field(size_t at, const int32_t &v)
{
    place(at, 4);
    writeI32(rec, at, v);
}

void Writer::field(size_t at, const uint32_t &v)
{
    place(at, 4);
    writeU32(rec, at, v);
}

void Writer::field(size_t at, const float &v)
{
    place(at, 4);
    writeSingle(rec, at, v);
}

void Writer::field(size_t at, const bool &v)
{
    place(at, 1);
    // Truth values are compared, so a stored 5 stays 5 while the flag is true.
    if ((readU8(base, at) != 0) != v) writeU8(rec, at, v ? 1 : 0);
}

void Writer::field(size_t at, const TPackedTime &v)
{
    place(at, 4);
    writePackedTime(rec, at, v);
}

void Writer::real48(size_t at, const double &v)
{
    place(at, 6);
    // Comparing bits makes 0.0 and -0.0 differ. A failed write clears allStored for good, though
    // later fields are still written.
    if (std::bit_cast<uint64_t>(readReal48(base, at)) != std::bit_cast<uint64_t>(v))
        allStored = writeReal48(rec, at, v) && allStored;
}

void Writer::float64(size_t at, const double &v)
{
    place(at, 8);
    writeDouble(rec, at, v);
}

void Writer::text(size_t at, int capacity, const QString &v)
{
    // The extra byte holds the length: capacity 20 takes 21 bytes.
    place(at, size_t(capacity) + 1);
    if (readShortString(base, at, capacity) != v) writeShortString(rec, at, capacity, v);
}

void Writer::bytes(size_t at, const uint8_t *v, size_t n)
{
    place(at, n);
    for (size_t i = 0; i < n; ++i)
        writeU8(rec, at + i, v[i]);
}

} // namespace RecordFields
