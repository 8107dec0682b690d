#include "courses/LegClimbTable.h"

#include "data/ControlRecord.h"
#include "data/CourseEdit.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The last byte of the course-setting options of the event settings record.
constexpr size_t ContourIntervalByte = 45;
constexpr int DefaultContourInterval = 5;

} // namespace

int ContourInterval()
{
    const int metres = EventSettingsBuf.F1529[ContourIntervalByte];
    return metres == 0 ? DefaultContourInterval : std::min(metres, 100);
}

void SetContourInterval(int metres)
{
    const auto value = uint8_t(std::clamp(metres, 1, 100));
    uint8_t &stored = EventSettingsBuf.F1529[ContourIntervalByte];
    // The event settings are saved with the event: a new value makes the event unsaved.
    if (stored != value) DataChanged = true;
    stored = value;
}

TLegClimbTable::TLegClimbTable(TCourseDisplayHooks hooks) : FHooks(std::move(hooks)) { }

bool TLegClimbTable::Load(const QString &courseName, int branch)
{
    FCourseName = courseName;
    ClearCourseSequence(FLegs);
    const int32_t id = FindCourse(CurrentStage, courseName);
    if (id <= 0) return false;
    // Variant 1 of a forked course: branch b is what leg b of that variant runs.
    if (!LoadWorkCourse(true, true, id, 1, std::max(branch, 1), 0, 1, 0)) return false;
    FLegs = WorkCourse;
    return true;
}

int TLegClimbTable::LegCount() const
{
    return FLegs.Codes[0] == 0 ? 0 : FLegs.PositionCount + 1;
}

void TLegClimbTable::LegCodes(int row, int &from, int &to) const
{
    from = 0;
    to = 0;
    if (row < 1 || row > LegCount() || row >= SequencePositions) return;
    from = FLegs.Codes[size_t(row - 1)];
    to = FLegs.Codes[size_t(row)];
}

QString TLegClimbTable::CellText(int col, int row) const
{
    if (row < 1 || row > LegCount()) return QString();
    switch (col) {
    case 0:
        return QString::number(row);
    case ColControl: {
        const int number = FLegs.ControlNumbers[size_t(row)];
        return number == 0 ? QString() : QString::number(number);
    }
    case ColCode:
        return QString::number(FLegs.Codes[size_t(row)]);
    case ColClimb:
    case ColDescent: {
        int from = 0;
        int to = 0;
        LegCodes(row, from, to);
        if (col == ColDescent) std::swap(from, to);
        int climb = 0;
        if (!GetLegClimb(CurrentStage, from, to, climb)) return QString();
        return QString::number(Contours ? climb / std::max(Interval, 1) : climb);
    }
    default:
        return QString();
    }
}

void TLegClimbTable::SetCellText(int col, int row, const QString &text)
{
    if (col != ColClimb && col != ColDescent) return;
    int from = 0;
    int to = 0;
    LegCodes(row, from, to);
    if (from == 0 || to == 0) return;
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok) value = 0;
    if (Contours) value *= std::max(Interval, 1);
    // A climb record holds 16 bits: a larger number would come back as another one.
    value = std::clamp(std::nearbyint(value), double(std::numeric_limits<int16_t>::min()),
        double(std::numeric_limits<int16_t>::max()));
    if (col == ColClimb)
        SetLegClimb(CurrentStage, from, to, int(value));
    else
        SetLegClimb(CurrentStage, to, from, int(value));

    // The course's climb follows the table when the event computes it.
    const int32_t id = FindCourse(CurrentStage, FCourseName);
    if (id <= 0 || !ReadRecordById(rkCourse, id)) return;
    TCourseRecord course = CourseBuf;
    RecalcCourse(course, true, true);
    if (!GetRecordById(rkCourse, id)) return;
    CourseBuf = course;
    WriteRecord(rkCourse);
    if (FHooks.ShowCourseInfo) FHooks.ShowCourseInfo();
}
