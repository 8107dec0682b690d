#include "data/LineRecord.h"

using namespace RecordFields;

TLineRecord LineBuf;
TLinePointRecord LinePointBuf;

namespace {

template<class S, class V> void visitLine(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.LineNo);
    v.field(7, s.Stage);
    v.field(9, s.DrawFlag);
    v.field(11, s.LineStyle);
    v.field(13, s.AreaStyle);
    v.field(15, s.HatchAngle);
    v.real48(17, s.HatchSpacing);
    v.field(23, s.PenNumber);
    v.real48(25, s.Length);
    v.field(31, s.PointCount);
    v.real48(33, s.Left);
    v.real48(39, s.Top);
    v.real48(45, s.Right);
    v.real48(51, s.Bottom);
    v.field(57, s.DashLength);
    v.field(58, s.GapLength);
    v.field(59, s.RunnerId);
    v.field(61, s.RunnerLeg);
    v.field(62, s.F62);
    v.field(63, s.F63);
}

template<class S, class V> void visitLinePoint(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Stage);
    v.field(7, s.LineNo);
    v.field(9, s.PointNo);
    v.real48(11, s.X);
    v.real48(17, s.Y);
}

} // namespace

bool TLineRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitLine(*this, v); });
}

bool TLineRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitLine(*this, v); });
}

bool TLinePointRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitLinePoint(*this, v); });
}

bool TLinePointRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitLinePoint(*this, v); });
}

void InitLineBuffer(TLineRecord &rec)
{
    rec = TLineRecord(); // zeroed first
    rec.Stage = uint16_t(CurrentStage);
    rec.DrawFlag = 1;
    rec.LineStyle = 1;
    rec.AreaStyle = 3;
    rec.HatchAngle = 90;
    rec.HatchSpacing = 1.0;
    rec.DashLength = 40;
    rec.GapLength = 20;
}

void InitLinePointBuffer(TLinePointRecord &rec)
{
    rec = TLinePointRecord();
    rec.Stage = uint16_t(CurrentStage);
}

void InitLineBuffer()
{
    InitLineBuffer(LineBuf);
}

void InitLinePointBuffer()
{
    InitLinePointBuffer(LinePointBuf);
}

TLinie::TLinie()
{
    RecordKind = rkLine;
    InitLineBuffer();
    TLinie::LoadFromBuffer();
}

void TLinie::LoadFromBuffer()
{
    Rec = LineBuf;
}

void TLinie::StoreToBuffer()
{
    LineBuf = Rec;
}

int32_t TLinie::MakeKey(int stage, int lineNo)
{
    return int32_t(stage) * 10000 + lineNo;
}

TBodL::TBodL()
{
    RecordKind = rkLinePoint;
    InitLinePointBuffer();
    TBodL::LoadFromBuffer();
}

void TBodL::LoadFromBuffer()
{
    Rec = LinePointBuf;
}

void TBodL::StoreToBuffer()
{
    LinePointBuf = Rec;
}

int32_t TBodL::MakeKey(int lineNo, int pointNo)
{
    return int32_t(lineNo) * 1000 + pointNo;
}
