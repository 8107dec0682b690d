#pragma once
// Map points and the climb between two of them. Every point on the map of a stage (controls,
// starts, finishes, map exchanges, texts, ...) is one map-point record; the range its number
// lies in tells its kind. Layouts, image keeping and buffer resets work as in EntryRecords.h.
//
// A point is known within its stage by its number alone, so two points of one stage never share
// a number. A control used in several stages has a record in each of them; each record's stage
// set names all of them, and editing one copy is carried to the others. Every refusal is told
// to the user and leaves the records as they were.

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
    QString PunchPattern; // 147, punch pattern code (3)
    uint32_t CircleGapMask = 0; // 151, bit n - 1: sector n of 22.5 degrees left out of the circle
    int16_t CrossingAngle = 0; // 155, hundredths of a radian
    uint8_t UseText = 0; // 157, the textual description is shown in place of the symbols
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
    // New objects of a stored point (also left in ControlBuf); nullptr when there is none: the
    // point of that number in the current stage, the n-th point in key order, the point with
    // that record id.
    static TKontrola *FindNumber(int number);
    static TKontrola *CreateNth(int n);
    static TKontrola *CreateById(int32_t id);
    static void FreeAndNil(TKontrola *&object);
    // The code the control's station punches: its number unless it has a code of its own.
    int PunchCode() const;

    TControlRecord Rec;
};

// ---- Map points of the stages

// Reads the point of that number in that stage into ControlBuf and leaves the store on it, so
// WriteRecord rewrites it. False when there is none.
bool SeekControl(int stage, int number);
// False for the codes that the rules keep from controls (66, 68, 86, 89, 98, 99) unless the
// user, when asked, wants them all the same. A code above 255 brings the notice of the station
// firmware it needs, which the user can silence.
bool CheckControlCode(int code, bool ask);
// The lowest number of the kind's range (for controls from the event's first control code) that
// no point of the current stage has, skipping the codes a control cannot take; -1, after an
// error message, when the range is full.
int FirstFreePointNumber(TPointKind kind);
// Adds a point to the current stage, shared with no other stage, with the text cut to 40
// characters. False, after an error message, when the stage has a point of that number.
bool AddControl(int number, TPointKind kind, const QString &text, double x, double y);
// Adds a point of the kind at a place of the map of the current stage, under the first free
// number: a control asks for its code when `ask` is set, a text point for its text, a GPS
// calibration point opens its UTM properties and recalibrates the stage. The number added, or
// 0 or less when nothing was added.
int AddMapPoint(TPointKind kind, bool ask, double x, double y);
// Deletes the point of that number from the current stage when the user confirms. With
// `checkCourses`, a course of the current stage that uses the number keeps it (the user is
// told). True when the point was deleted.
bool DeleteMapPoint(int number, TPointKind kind, bool checkCourses);
// Shares the point of the current stage with stage `stage` (1..10), or stops sharing it: every
// copy gets the new stage set, and a copy left alone shares nothing.
void LinkControlToStage(int number, int stage);
void UnlinkControlFromStage(int number, int stage);
// Writes the point in ControlBuf back to its record, then carries it (all but its record
// header and stage) to its copies in the other stages of its stage set.
void PropagateControl();

// The UTM properties window of a GPS calibration point, installed by the ui: shows both values
// and lets the user edit them; true on OK.
class TUTMFormUi
{
public:
    virtual ~TUTMFormUi() = default;
    virtual bool ShowUTMForm(QString &easting, QString &northing) = 0;
};
// Not owned; nullptr removes it.
void SetUTMFormUi(TUTMFormUi *ui);
// Edits the UTM easting and northing of the point of that number in the current stage and, on
// OK, stores them rounded to whole metres. Nothing is written when the point does not exist or
// when no window is installed (which counts as cancelled and is logged).
void EditControlUTM(int number);

// ---- Climb records

// The key of a climb record: stage x 1000000 + from x 1000 + to.
int32_t ClimbTableKey(int stage, int from, int to);
// The record id of the climb from one point to another, 0 when there is none.
int32_t SeekClimbTable(int stage, int from, int to);
// The climb of the leg from one point to another; false, with 0, when either number is 0 or
// no climb is stored for the leg.
bool GetLegClimb(int stage, int from, int to, int &climb);
// Stores the climb of the leg, in its record or a new one; nothing when either number is 0.
void SetLegClimb(int stage, int from, int to, int climb);
