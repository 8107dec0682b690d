#pragma once
// Line objects drawn over the map (forbidden areas, marked routes, drawn legs, runners'
// routes): one line record per line and one line-point record per vertex. Layouts, image
// keeping and buffer resets work as in EntryRecords.h.
//
// The line-point file has no index of its own that is kept up to date: the points are found
// through a sorted list of their keys in memory, built from the file when an event is opened
// and kept in step by every insertion and deletion of a point. A line object owns its points in
// point order, so it holds the whole polyline; the caller frees it.

#include "common/ListCollection.h"
#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <array>
#include <cstdint>

struct TRealRect;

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

// The record object of a line point.
class TBodL : public TAbsObject
{
public:
    TBodL();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // A point of a line at a map position, not yet stored.
    static TBodL *CreatePoint(int stage, double x, double y, int lineNo);
    // line number x 1000 + point number.
    static int32_t MakeKey(int lineNo, int pointNo);

    TLinePointRecord Rec;
};

// A line has at most this many points: point 1000 would take the key of the next line's
// point 0.
inline constexpr int MaxLinePoints = 999;

// The record object of a line with its points.
class TLinie : public TAbsObject
{
public:
    // A new line of the current stage, not yet stored, numbered after the last line record.
    TLinie();
    TLinie(const TLinie &) = delete;
    TLinie &operator=(const TLinie &) = delete;
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // stage x 10000 + line number.
    static int32_t MakeKey(int stage, int lineNo);
    // A line object with a copy of the record and every stored point of the line.
    static TLinie *CreateFromRecord(const TLineRecord &rec);
    static void FreeAndNil(TLinie *&object);

    int PointCount() const { return Points.Count(); }
    // Map mm of point n (1-based); nothing for n outside the points.
    void GetPoint(int n, double &x, double &y) const;
    // Moves point n in the object and in its stored record.
    void SetPoint(int n, double x, double y);
    // Inserts a point at place n (1..count + 1) and extends the bounding box. With `save` the
    // stored points from n on move one place up, the new one is stored and so is the line.
    // False when n is outside that range or the line is full.
    bool InsertPoint(int n, bool save, double x, double y);
    // Deletes point n (1..count) and its record, the following points move one place down, the
    // bounding box is recomputed and the line stored.
    bool DeletePoint(int n);
    // The length in kilometres by the map scale of the current stage, also kept in the record.
    double CalcLength();

    TLineRecord Rec;
    TListCollection<TBodL> Points;

private:
    void setBounds(const TRealRect &box);
    TRealRect bounds() const;
};

// The n-th line in key order when it belongs to the current stage, the line with that record
// id; nullptr otherwise.
TLinie *LoadLineNth(int n);
TLinie *LoadLineById(int32_t id);

// Grows the box (Top the largest y, Bottom the smallest) to hold the point.
void ExtendBounds(TRealRect &box, double x, double y);

// ---- The key list of the line points: texts of 13 characters, the key right-aligned in 8
// followed by the record number right-aligned in 5, sorted.

const QStringList &LinePointKeys();
void ClearLinePointKeys();
void AddLinePointKey(int32_t key, int32_t recordNo);
// The place of an entry with the key in the list, -1 when there is none.
int FindLinePointKeyPos(int32_t key);
// The record number of the point with the key, the line-point file positioned on it; -1 when
// there is none.
int32_t SeekLinePoint(int32_t key);
// Fills the list afresh with every line point in the file that is not deleted.
void LoadLinePointKeys();
