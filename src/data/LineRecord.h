#pragma once
// Line objects drawn over the map (forbidden areas, marked routes, drawn legs, runners'
// routes): one line record per line and one line-point record per vertex. Layouts, image
// keeping and buffer resets work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <array>
#include <cstdint>

struct TLineRecord
{
    static constexpr int RecordSize = 73;

    TRecordHeader Header; // 0, the id is the line number
    uint16_t LineNo = 0; // 5, equal to the id
    uint16_t Stage = 0; // 7
    // 9: the settings of the line-type dialog.
    int16_t DrawFlag = 0;
    int16_t LineStyle = 0; // 11
    int16_t AreaStyle = 0; // 13, 3 no area
    int16_t HatchAngle = 0; // 15
    double HatchSpacing = 0; // 17
    int16_t PenNumber = 0; // 23
    double Length = 0; // 25, km
    int16_t PointCount = 0; // 31
    // 33: the bounding box in map mm; Top is the largest Y, Bottom the smallest.
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    uint8_t DashLength = 0; // 57, tenths of a mm
    uint8_t GapLength = 0; // 58
    uint16_t RunnerId = 0; // 59, 0: not a runner's route
    uint8_t RunnerLeg = 0; // 61
    uint8_t F62 = 0;
    std::array<uint8_t, 10> F63 {};

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

struct TLinePointRecord
{
    static constexpr int RecordSize = 23;

    TRecordHeader Header; // 0
    uint16_t Stage = 0; // 5
    uint16_t LineNo = 0; // 7, the line's id
    uint16_t PointNo = 0; // 9, 1..n within the line
    double X = 0; // 11, map mm
    double Y = 0; // 17

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TLineRecord LineBuf;
extern TLinePointRecord LinePointBuf;

// A new line of the current stage with number 0; the line object that creates it gives it the
// next record number.
void InitLineBuffer(TLineRecord &rec);
// A new point of the current stage, numbers and coordinates 0.
void InitLinePointBuffer(TLinePointRecord &rec);
void InitLineBuffer();
void InitLinePointBuffer();

// The record object of a line.
class TLinie : public TAbsObject
{
public:
    TLinie();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // stage x 10000 + line number.
    static int32_t MakeKey(int stage, int lineNo);

    TLineRecord Rec;
};

// The record object of a line point.
class TBodL : public TAbsObject
{
public:
    TBodL();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // line number x 1000 + point number.
    static int32_t MakeKey(int lineNo, int pointNo);

    TLinePointRecord Rec;
};
