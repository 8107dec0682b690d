/*
 * Stores lines and their points as two kinds of fixed-layout records and offers them as objects, a
 * TLinie holding its TBodL points in order. Records pass through the global LineBuf and
 * LinePointBuf, which creating an object or seeking and reading a record overwrites, so values
 * needed later must be copied out first. A sorted in-memory list of texts maps line and point
 * number to a record number, and SeekLinePoint uses it to place the record file. LoadLinePointKeys
 * fills that list from the file; after that, inserting and deleting points must change file, list
 * and object together.
 */
#include "data/LineRecord.h"

#include "common/SubUtil.h"
#include "data/EventSettings.h"

#include <algorithm>
#include <cmath>

using namespace RecordFields;

// Exchange buffer of the line records: reads fill it, writes take from it, and constructing a
// TLinie resets it.
TLineRecord LineBuf;
TLinePointRecord LinePointBuf;

namespace {

// Sorted at all times, since the lookups are binary searches. Each entry is a padded key followed
// by a padded record number.
QStringList linePointKeys;

// Padding with leading spaces makes text order equal number order, because a space sorts before
// the digits. This holds for non-negative keys of up to 8 digits and record numbers of up to 5.
constexpr int KeyWidth = 8;
constexpr int RecordNoWidth = 5;

QString keyPart(int32_t key)
{
    return QString::number(key).rightJustified(KeyWidth);
}

// Key 12003 with record 45 gives "   12003   45", so entries sort by key first and then by record
// number.
QString keyText(int32_t key, int32_t recordNo)
{
    return keyPart(key) + QString::number(recordNo).rightJustified(RecordNoWidth);
}

// The first entry whose key is not below `key`.
QStringList::const_iterator keyBound(int32_t key)
{
    // Just the first 8 characters are compared, so among entries with an equal key this lands on
    // the one with the lowest record number.
    const QString wanted = keyPart(key);
    return std::lower_bound(linePointKeys.cbegin(), linePointKeys.cend(), wanted,
        [](const QString &entry, const QString &k) {
            return QStringView(entry).left(KeyWidth) < k;
        });
}

// Matches key and record number together, so another record filed under the same key keeps its
// entry. Does nothing when the pair is not listed.
void removeLinePointKey(int32_t key, int32_t recordNo)
{
    const QString text = keyText(key, recordNo);
    const auto at = std::lower_bound(linePointKeys.cbegin(), linePointKeys.cend(), text);
    if (at != linePointKeys.cend() && *at == text)
        linePointKeys.remove(at - linePointKeys.cbegin());
}

// Gives the stored point `from` of the line the number `to`, its key following.
void renumberLinePoint(int lineNo, int from, int to)
{
    // Seeking also moves the file to the record, which the read and write below rely on. A point
    // that was not stored has no entry and is passed over. LinePointBuf is overwritten.
    const int32_t recordNo = SeekLinePoint(TBodL::MakeKey(lineNo, from));
    if (recordNo < 0) return;
    ReadCurrentRecord(rkLinePoint);
    LinePointBuf.PointNo = uint16_t(to);
    WriteCurrentRecord(rkLinePoint);
    removeLinePointKey(TBodL::MakeKey(lineNo, from), recordNo);
    AddLinePointKey(TBodL::MakeKey(lineNo, to), recordNo);
}

// One field list serves both decoding and encoding, so the two cannot drift apart. The numbers are
// byte offsets; a real48 takes 6 bytes, so HatchSpacing at 17 is followed by PenNumber at 23.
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

// Resets LineBuf and numbers the new line one past the physical record count, or 1 when the file
// is not open. Nothing is written here.
TLinie::TLinie()
{
    RecordKind = rkLine;
    InitLineBuffer();
    const int32_t id = RecordFileOpen(rkLine) ? PhysicalRecordCount(rkLine) + 1 : 1;
    LineBuf.Header.Id = id;
    LineBuf.LineNo = uint16_t(id);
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
    return BoundedIndexKey(int64_t(stage) * 10000 + lineNo);
}

// Builds the object from a line record plus its stored points, read by rising number until one is
// missing. The caller owns the result.
TLinie *TLinie::CreateFromRecord(const TLineRecord &rec)
{
    const TLineRecord copy = rec; // the new object resets LineBuf, which rec may be
    TLinie *line = new TLinie;
    line->Rec = copy;
    // InsertPoint counts the points up again from the empty list; with save false it leaves the
    // files alone.
    line->Rec.PointCount = 0;
    for (int u = 1; u <= MaxLinePoints; ++u) {
        if (SeekLinePoint(TBodL::MakeKey(copy.LineNo, u)) < 0) break;
        ReadCurrentRecord(rkLinePoint);
        if (IsRecordDeleted(rkLinePoint) || LinePointBuf.LineNo != copy.LineNo) break;
        line->InsertPoint(u, false, LinePointBuf.X, LinePointBuf.Y);
    }
    return line;
}

void TLinie::FreeAndNil(TLinie *&object)
{
    delete object;
    object = nullptr;
}

// Points are numbered from 1. Out of range, x and y keep the values the caller gave them.
void TLinie::GetPoint(int n, double &x, double &y) const
{
    if (n < 1 || n > Points.Count()) return;
    const TBodL *point = Points.At(n - 1);
    x = point ? point->Rec.X : 0;
    y = point ? point->Rec.Y : 0;
}

void TLinie::SetPoint(int n, double x, double y)
{
    if (n < 1 || n > Points.Count()) return;
    TBodL *point = Points.At(n - 1);
    point->Rec.X = x;
    point->Rec.Y = y;
    // The key holds no coordinates, so the record is rewritten in place and the key list stays as
    // it is. A point without a stored record changes in memory alone.
    if (SeekLinePoint(TBodL::MakeKey(Rec.LineNo, n)) < 0) return;
    ReadCurrentRecord(rkLinePoint);
    LinePointBuf.X = x;
    LinePointBuf.Y = y;
    WriteCurrentRecord(rkLinePoint);
}

// Inserts before point n, or appends when n is count + 1; an empty line takes any n as 1. With
// save, stored points, key list and line record follow.
bool TLinie::InsertPoint(int n, bool save, double x, double y)
{
    const int count = Points.Count();
    if (count == 0) n = 1;
    if (n < 1 || n > count + 1) return false;
    if (count >= MaxLinePoints) {
        WriteLog(QStringLiteral("Line %1 is full: no point added").arg(Rec.LineNo), 1);
        return false;
    }
    // Refused before anything moves, so a full file leaves the stored points as they were.
    if (save && LastRecordNo(rkLinePoint) >= MaxRecordId(rkLinePoint)) {
        RefuseRecordId(rkLinePoint, int64_t(LastRecordNo(rkLinePoint)) + 1);
        return false;
    }
    TBodL *point = TBodL::CreatePoint(CurrentStage, x, y, Rec.LineNo);
    point->Rec.PointNo = uint16_t(n);
    if (save) {
        // Runs from the last point down so that each target number is already vacant: inserting at
        // 2 of 3 points moves 3 to 4, then 2 to 3. Going upwards would give two records the same
        // key, and the next seek could pick the wrong one.
        for (int k = count; k >= n; --k)
            renumberLinePoint(Rec.LineNo, k, k + 1);
        // Must come after the renumbering, which overwrites LinePointBuf.
        point->StoreToBuffer();
        if (AppendCurrentRecord(rkLinePoint)) {
            // Fetches the record as appended, with its id, which is then filed as the record
            // number.
            point->LoadFromBuffer();
            AddLinePointKey(TBodL::MakeKey(Rec.LineNo, n), point->Rec.Header.Id);
        }
    }
    Points.InsertAt(n - 1, point);
    for (int k = n; k < Points.Count(); ++k)
        Points.At(k)->Rec.PointNo = uint16_t(k + 1);
    Rec.PointCount = int16_t(Points.Count());
    TRealRect box = bounds();
    ExtendBounds(box, x, y);
    setBounds(box);
    if (save) Save();
    return true;
}

bool TLinie::DeletePoint(int n)
{
    const int count = Points.Count();
    if (n < 1 || n > count) return false;
    const int32_t key = TBodL::MakeKey(Rec.LineNo, n);
    const int32_t recordNo = SeekLinePoint(key);
    if (recordNo >= 0) {
        // Acts on the record that SeekLinePoint has just moved to, so no other seek may come
        // between.
        DeleteRecord(rkLinePoint);
        removeLinePointKey(key, recordNo);
    }
    // Runs upwards, the reverse of InsertPoint, so each point moves into the number just vacated:
    // after deleting 2 of 4, 3 becomes 2, then 4 becomes 3.
    for (int k = n + 1; k <= count; ++k)
        renumberLinePoint(Rec.LineNo, k, k - 1);
    Points.AtFree(n - 1);
    // Rebuilt from the remaining points, because removing one can shrink the box and ExtendBounds
    // can only widen it.
    TRealRect box;
    for (int k = 0; k < Points.Count(); ++k) {
        TBodL *point = Points.At(k);
        point->Rec.PointNo = uint16_t(k + 1);
        ExtendBounds(box, point->Rec.X, point->Rec.Y);
    }
    setBounds(box);
    Rec.PointCount = int16_t(Points.Count());
    Save();
    return true;
}

// Adds up the straight distances between neighbouring points, then applies the current stage's map
// scale: points (0, 0) and (3, 4) at scale 500 give 5 x 500 x 0.001 = 2.5. Fewer than two points
// give 0.
double TLinie::CalcLength()
{
    double length = 0;
    for (int k = 1; k < Points.Count(); ++k) {
        const TLinePointRecord &a = Points.At(k - 1)->Rec;
        const TLinePointRecord &b = Points.At(k)->Rec;
        length += std::hypot(b.X - a.X, b.Y - a.Y);
    }
    Rec.Length = length * EventSettingsBuf.MapScale[CurrentStage] * 0.001;
    return Rec.Length;
}

TRealRect TLinie::bounds() const
{
    TRealRect box;
    SetRealRect(box, Rec.Left, Rec.Top, Rec.Right, Rec.Bottom);
    return box;
}

void TLinie::setBounds(const TRealRect &box)
{
    Rec.Left = box.Left;
    Rec.Top = box.Top;
    Rec.Right = box.Right;
    Rec.Bottom = box.Bottom;
}

// Null when n is out of range or the record belongs to another stage than the current one. The
// caller owns the line.
TLinie *LoadLineNth(int n)
{
    if (n < 1 || n > RecordCount(rkLine) || GotoNthRecord(rkLine, n) <= 0) return nullptr;
    ReadCurrentRecord(rkLine);
    if (LineBuf.Stage != CurrentStage) return nullptr;
    return TLinie::CreateFromRecord(LineBuf);
}

// Unlike LoadLineNth, returns the line whatever its stage.
TLinie *LoadLineById(int32_t id)
{
    if (!ReadRecordById(rkLine, id)) return nullptr;
    return TLinie::CreateFromRecord(LineBuf);
}

// Y grows upwards here: Bottom takes the smallest y and Top the largest.
void ExtendBounds(TRealRect &box, double x, double y)
{
    box.Left = std::min(box.Left, x);
    box.Right = std::max(box.Right, x);
    box.Bottom = std::min(box.Bottom, y);
    box.Top = std::max(box.Top, y);
}

// ---- Key list of the line points

const QStringList &LinePointKeys()
{
    return linePointKeys;
}

void ClearLinePointKeys()
{
    linePointKeys.clear();
}

// Inserts at the sorted place, so the list needs no new sort.
void AddLinePointKey(int32_t key, int32_t recordNo)
{
    const QString text = keyText(key, recordNo);
    const auto at = std::lower_bound(linePointKeys.cbegin(), linePointKeys.cend(), text);
    linePointKeys.insert(at - linePointKeys.cbegin(), text);
}

int FindLinePointKeyPos(int32_t key)
{
    const auto at = keyBound(key);
    // The bound is merely where the key would stand, so the entry found there still has to be
    // checked for it.
    if (at == linePointKeys.cend() || QStringView(*at).left(KeyWidth) != keyPart(key)) return -1;
    return int(at - linePointKeys.cbegin());
}

// Returns the record number and leaves the record file on that record, ready for
// ReadCurrentRecord; -1 leaves the file where it was.
int32_t SeekLinePoint(int32_t key)
{
    const int pos = FindLinePointKeyPos(key);
    if (pos < 0) return -1;
    const int32_t recordNo = QStringView(linePointKeys.at(pos)).mid(KeyWidth).trimmed().toInt();
    GotoRecord(rkLinePoint, recordNo);
    return recordNo;
}

void LoadLinePointKeys()
{
    ClearLinePointKeys();
    if (!RecordFileOpen(rkLinePoint)) return;
    const int32_t count = LastRecordNo(rkLinePoint);
    QStringList keys;
    keys.reserve(count);
    RewindRecords(rkLinePoint);
    // Reads in file order, so the counter must advance over deleted records too to stay equal to
    // the record number. Sorting once afterwards avoids a sorted insert for each record.
    for (int32_t recordNo = 1; recordNo <= count; ++recordNo) {
        ReadRecord(rkLinePoint);
        if (!IsRecordDeleted(rkLinePoint))
            keys.append(
                keyText(TBodL::MakeKey(LinePointBuf.LineNo, LinePointBuf.PointNo), recordNo));
    }
    std::sort(keys.begin(), keys.end());
    linePointKeys = keys;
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

TBodL *TBodL::CreatePoint(int stage, double x, double y, int lineNo)
{
    TBodL *point = new TBodL;
    point->Rec.Stage = uint16_t(stage);
    point->Rec.X = x;
    point->Rec.Y = y;
    point->Rec.LineNo = uint16_t(lineNo);
    return point;
}

int32_t TBodL::MakeKey(int lineNo, int pointNo)
{
    return BoundedIndexKey(int64_t(lineNo) * 1000 + pointNo);
}
