#pragma once
// Map points and the climb between two of them. Every point on the map of a stage (controls,
// starts, finishes, map exchanges, texts, ...) is one map-point record; the range its number
// lies in tells its kind. Layouts, image keeping and buffer resets work as in EntryRecords.h.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

enum TPointKind : uint8_t {
    pkNone = 0,
    pkControl = 1, // 31..599
    pkStart = 2, // 1..10
    pkFinish = 3, // 21..30
    pkAuxiliary = 4, // 901..1000
    pkRefreshment = 5, // 701..750
    pkFirstAid = 6, // 751..800
    pkText = 7, // 801..850
    pkClassTitle = 8, // 601
    pkRegistrationCross = 9, // 621..630
    pkMapExchange = 10, // 11..20
    pkPoints = 11, // 611..612
    pkCrossing = 12, // 651..700
    pkDescriptionCorner = 13, // 605..606
    pkPlotterAdjust = 14, // 620
    pkGpsCalibration = 15, // 631..632
};

// The kind whose range holds the number; pkNone outside every range.
TPointKind PointKindOfNumber(int number);
// The kind of an ordinal 0..15; pkNone for any other.
TPointKind IntToPointKind(int n);
// The lowest (high false) or highest number of the kind; 0 for pkNone.
int PointNumberRange(TPointKind kind, bool high);

struct TControlRecord
{
    static constexpr int RecordSize = 167;

    TRecordHeader Header; // 0
    uint16_t Stage = 0; // 5
    uint8_t Kind = 0; // 7, TPointKind
    uint16_t Number = 0; // 8
    double X = 0; // 10, map mm
    double Y = 0; // 16, map mm
    QString Text; // 22, text points and names (40)
    uint8_t Group = 0; // 63
    // 64, route type of the leg after the point: 0 no route, 1 last control with tapes all the
    // way, 2 last control with funnel tapes, 3 last control without tape route, 4 control with
    // taped route, 5 control with tape route to the map exchange, 6..8 further types.
    uint8_t RouteType = 0;
    int16_t RouteLength = 0; // 65, metres of a taped route to the finish
    uint8_t F67 = 0;
    TArray1<QString, 8> Descriptions; // 68, description columns 1..8 (7 each)
    uint8_t LabelMode = 0; // 132, 5: the number label sits at the stored offsets
    int16_t LabelOffsetX = 0; // 133, tenths of a mm
    int16_t LabelOffsetY = 0; // 135
    int32_t UtmEasting = 0; // 137, metres
    int32_t UtmNorthing = 0; // 141
    uint16_t F145 = 0;
    QString PunchPattern; // 147, punch pattern name (10)
    uint8_t SameECode = 0; // 158, the punching code is the number
    uint16_t ECode = 0; // 159, punching code when it differs from the number
    uint16_t StageSet = 0; // 161, bit s - 1: stage s shares the point
    uint8_t ScorePoints = 0; // 163
    uint8_t OutOfOrder = 0; // 164
    uint8_t Radio = 0; // 165, radio control
    uint8_t F166 = 0;

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

// The climb of the leg from one point to another; the reverse leg is another record.
struct TLegClimbRecord
{
    static constexpr int RecordSize = 15;

    TRecordHeader Header; // 0
    uint16_t Stage = 0; // 5
    uint16_t From = 0; // 7, point number
    uint16_t To = 0; // 9
    int16_t Climb = 0; // 11, metres
    uint16_t F13 = 0;

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TControlRecord ControlBuf;
extern TLegClimbRecord LegClimbBuf;

// A new control of the current stage, shared with no other stage.
void InitControlBuffer(TControlRecord &rec);
// A new climb record of the current stage.
void InitClimbBuffer(TLegClimbRecord &rec);
void InitControlBuffer();
void InitClimbBuffer();

// The record object of a map point.
class TKontrola : public TAbsObject
{
public:
    TKontrola();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // stage x 1000 + number: two points of one stage never share a number, whatever their kind.
    static int32_t MakeKey(int stage, int kind, int number);

    TControlRecord Rec;
};

// The key of a climb record: stage x 1000000 + from x 1000 + to.
int32_t ClimbTableKey(int stage, int from, int to);
