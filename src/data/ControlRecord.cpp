#include "data/ControlRecord.h"

using namespace RecordFields;

TControlRecord ControlBuf;
TLegClimbRecord LegClimbBuf;

namespace {

struct TNumberRange
{
    int low;
    int high;
};

// By kind 0..15.
constexpr TNumberRange PointRanges[] = {
    {0, 0},
    {31, 599},
    {1, 10},
    {21, 30},
    {901, 1000},
    {701, 750},
    {751, 800},
    {801, 850},
    {601, 601},
    {621, 630},
    {11, 20},
    {611, 612},
    {651, 700},
    {605, 606},
    {620, 620},
    {631, 632},
};
constexpr int KindCount = int(std::size(PointRanges));

template<class S, class V> void visitControl(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Stage);
    v.field(7, s.Kind);
    v.field(8, s.Number);
    v.real48(10, s.X);
    v.real48(16, s.Y);
    v.text(22, 40, s.Text);
    v.field(63, s.Group);
    v.field(64, s.RouteType);
    v.field(65, s.RouteLength);
    v.field(67, s.F67);
    eachText(v, 68, 7, s.Descriptions);
    v.field(132, s.LabelMode);
    v.field(133, s.LabelOffsetX);
    v.field(135, s.LabelOffsetY);
    v.field(137, s.UtmEasting);
    v.field(141, s.UtmNorthing);
    v.field(145, s.F145);
    v.text(147, 10, s.PunchPattern);
    v.field(158, s.SameECode);
    v.field(159, s.ECode);
    v.field(161, s.StageSet);
    v.field(163, s.ScorePoints);
    v.field(164, s.OutOfOrder);
    v.field(165, s.Radio);
    v.field(166, s.F166);
}

template<class S, class V> void visitClimb(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Stage);
    v.field(7, s.From);
    v.field(9, s.To);
    v.field(11, s.Climb);
    v.field(13, s.F13);
}

} // namespace

TPointKind PointKindOfNumber(int number)
{
    for (int kind = 1; kind < KindCount; ++kind) {
        if (number >= PointRanges[kind].low && number <= PointRanges[kind].high)
            return TPointKind(kind);
    }
    return pkNone;
}

TPointKind IntToPointKind(int n)
{
    return n >= 0 && n < KindCount ? TPointKind(n) : pkNone;
}

int PointNumberRange(TPointKind kind, bool high)
{
    const TNumberRange &range = PointRanges[IntToPointKind(kind)];
    return high ? range.high : range.low;
}

bool TControlRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitControl(*this, v); });
}

bool TControlRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitControl(*this, v); });
}

bool TLegClimbRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitClimb(*this, v); });
}

bool TLegClimbRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitClimb(*this, v); });
}

void InitControlBuffer(TControlRecord &rec)
{
    rec = TControlRecord(); // zeroed first
    rec.Stage = uint16_t(CurrentStage);
    rec.Kind = pkControl;
    rec.Descriptions[6] = QStringLiteral("0");
    rec.LabelMode = 5;
    rec.LabelOffsetX = 20;
    rec.LabelOffsetY = 20;
    rec.UtmEasting = 1000;
    rec.UtmNorthing = 1000;
    rec.SameECode = 1;
    rec.StageSet = uint16_t(1u << qBound(0, CurrentStage - 1, 15));
}

void InitClimbBuffer(TLegClimbRecord &rec)
{
    rec = TLegClimbRecord();
    rec.Stage = uint16_t(CurrentStage);
}

void InitControlBuffer()
{
    InitControlBuffer(ControlBuf);
}

void InitClimbBuffer()
{
    InitClimbBuffer(LegClimbBuf);
}

TKontrola::TKontrola()
{
    RecordKind = rkControl;
    InitControlBuffer();
    TKontrola::LoadFromBuffer();
}

void TKontrola::LoadFromBuffer()
{
    Rec = ControlBuf;
}

void TKontrola::StoreToBuffer()
{
    ControlBuf = Rec;
}

int32_t TKontrola::MakeKey(int stage, int, int number)
{
    return int32_t(stage) * 1000 + number;
}

int32_t ClimbTableKey(int stage, int from, int to)
{
    return int32_t(stage) * 1000000 + from * 1000 + to;
}
