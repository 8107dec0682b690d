#include "data/CourseRecord.h"

#include "app/SubUtil.h"

using namespace RecordFields;

TCourseRecord CourseBuf;

namespace {

// Cells stored position by position, the five branches of a position side by side.
template<class V, class Cells> void cells(V &v, size_t at, Cells &items)
{
    const size_t width = sizeof(items[0][1]);
    for (size_t pos = 0; pos < size_t(CoursePositions); ++pos)
        each(v, at + pos * CourseBranches * width, width, items[pos]);
}

template<class S, class V> void visitCourse(S &s, V &v)
{
    v.header(0, s.Header);
    v.field(5, s.Stage);
    v.field(7, s.Legs);
    v.field(8, s.Branches);
    v.field(9, s.F9);
    v.text(17, 10, s.Name);
    v.real48(28, s.Length);
    v.real48(34, s.MinLength);
    v.real48(40, s.MaxLength);
    v.real48(46, s.F46);
    v.field(52, s.Climb);
    v.field(54, s.MinClimb);
    v.field(56, s.MaxClimb);
    v.field(58, s.Controls);
    v.field(60, s.MinControls);
    v.field(61, s.MaxControls);
    v.field(62, s.LastPosition);
    cells(v, 64, s.Code);
    cells(v, 784, s.ControlNo);
    cells(v, 1144, s.Route);
    v.field(1864, s.PositionFlags);
    cells(v, 1936, s.LabelOffsetX);
    cells(v, 2656, s.LabelOffsetY);
    v.field(3376, s.F3376);
    v.field(3448, s.CommonPoint);
    v.field(3520, s.F3520);
    v.field(3522, s.F3522);
    v.field(3524, s.MapParts);
    v.field(3526, s.F3526);
    v.field(3528, s.MarkedRouteLine);
    v.field(3530, s.Variants);
    each(v, 3534, 2, s.LoopExchangeCode);
    for (int master = 1; master <= 4; ++master)
        each(v, 3542 + size_t(master - 1) * 5, 1, s.LoopExchangeMark[master]);
    v.field(3562, s.ExtraMapParts);
    v.field(3564, s.MapExchanges);
    v.field(3566, s.Sections);
    v.field(3568, s.ShownOnMap);
    v.field(3569, s.F3569);
    v.field(3570, s.FreeSequence);
    v.field(3571, s.Locked);
    v.field(3572, s.DescriptionRows);
    v.field(3573, s.F3573);
    v.field(3574, s.F3574);
    v.field(3589, s.VariantDrawVersion);
}

} // namespace

bool TCourseRecord::decode(const QByteArray &bytes)
{
    return RecordFields::decode(bytes, image, [this](auto &v) { visitCourse(*this, v); });
}

bool TCourseRecord::encode(QByteArray &bytes) const
{
    return RecordFields::encode(bytes, image, [this](auto &v) { visitCourse(*this, v); });
}

void InitCourseBuffer(TCourseRecord &rec)
{
    // Zeroed first, the reserved bytes too.
    rec = TCourseRecord();
    rec.Stage = uint16_t(CurrentStage);
    rec.Legs = 1;
    rec.Branches = 1;
    rec.CommonPoint[0] = 1;
    rec.CommonPoint[size_t(rec.LastPosition) + 1] = 1;
    rec.Code[0][1] = 1; // start 1
    rec.Code[size_t(rec.LastPosition) + 1][1] = 21; // finish 21
    rec.MapParts = 1;
    rec.ShownOnMap = 1;
    rec.VariantDrawVersion = 2;
}

void InitCourseBuffer()
{
    InitCourseBuffer(CourseBuf);
}

TTrate::TTrate()
{
    RecordKind = rkCourse;
    InitCourseBuffer();
    TTrate::LoadFromBuffer();
}

void TTrate::LoadFromBuffer()
{
    Rec = CourseBuf;
}

void TTrate::StoreToBuffer()
{
    CourseBuf = Rec;
}

QString TTrate::MakeKey(int stage, const QString &name)
{
    return (IntToStr2(stage) + name.left(10)).left(12);
}
