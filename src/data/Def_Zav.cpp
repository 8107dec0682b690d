#include "data/Def_Zav.h"

using namespace RecordCodec;

int32_t CurrentStage = 1;

TRecordHeader readRecordHeader(ConstBytes rec, size_t at)
{
    TRecordHeader header;
    header.Deleted = readU8(rec, at);
    header.Reserved[0] = readU8(rec, at + 1);
    header.Reserved[1] = readU8(rec, at + 2);
    header.Id = readI16(rec, at + 3);
    return header;
}

void writeRecordHeader(Bytes rec, const TRecordHeader &header, size_t at)
{
    writeU8(rec, at, header.Deleted);
    writeU8(rec, at + 1, header.Reserved[0]);
    writeU8(rec, at + 2, header.Reserved[1]);
    writeI16(rec, at + 3, header.Id);
}
