/*
 * Keeps the map points of the stages and the climbs between them: it lays out their stored bytes,
 * finds points by stage and number, and adds, deletes, shares and edits them. Records travel
 * through the global ControlBuf and LegClimbBuf: a look-up fills the buffer and leaves the store
 * on the record, the caller changes fields, and a write puts the buffer back. A later look-up
 * replaces what the buffer held, so values needed afterwards are copied first. The stage is part
 * of each search key, so the copies of a control used in several stages are separate records, tied
 * together by their stage set.
 */
#include "data/ControlRecord.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/FormatS.h"
#include "data/Index.h"
#include "data/UTMCalibration.h"

#include <algorithm>
#include <initializer_list>

using namespace RecordFields;

TControlRecord ControlBuf;
TLegClimbRecord LegClimbBuf;

namespace {

TUTMFormUi *utmFormUi = nullptr;

// The codes that the rules keep from controls.
constexpr int RefusedCodes[] = {66, 68, 86, 89, 98, 99};

// Stages count from 1, so stage 1 gives 1 and stage 3 gives 4. The stage must lie in 1..16, or the
// bit falls outside the 16-bit set.
uint16_t stageBit(int stage)
{
    return uint16_t(1u << (stage - 1));
}

// Sought in index 1, which holds the points of every stage: a window may have made index 2,
// which holds the current stage only, the active one, and its walk is left alone.
int32_t seekPoint(int stage, int number)
{
    // The window's index is put back before returning, whether or not the point was found. Callers
    // take an id above 0 as found.
    const int active = GetActiveIndex(rkControl);
    SetActiveIndex(rkControl, 1);
    const int32_t id = SeekIndex(rkControl, TKontrola::MakeKey(stage, 0, number));
    SetActiveIndex(rkControl, active);
    return id;
}

// Writes the stage set into the copy of the point in that stage, when there is one.
void writeStageSet(int stage, int number, uint16_t stageSet)
{
    // This look-up replaces ControlBuf, so callers take what they need from the buffer before
    // calling.
    if (!SeekControl(stage, number)) return;
    ControlBuf.StageSet = stageSet;
    WriteCurrentRecord(rkControl);
}

// Finds a course of the current stage that uses the number in any branch; `name` gets its name.
bool courseUsingPoint(int number, QString &name)
{
    // The walk goes through CourseBuf and leaves it on the last course read.
    RewindRecords(rkCourse);
    while (!RecordsEof(rkCourse)) {
        ReadRecord(rkCourse);
        if (IsRecordDeleted(rkCourse) || CourseBuf.Stage != CurrentStage) continue;
        // The finish stands one position after LastPosition and is searched too. The clamp keeps
        // an out-of-range value inside the array.
        const int last = std::clamp(int(CourseBuf.LastPosition) + 1, 0, CoursePositions - 1);
        for (int pos = 0; pos <= last; ++pos) {
            // Every branch is searched, not just as many as the course says it has.
            for (int branch = 1; branch <= CourseBranches; ++branch) {
                if (CourseBuf.Code[size_t(pos)][branch] != number) continue;
                name = CourseBuf.Name;
                return true;
            }
        }
    }
    return false;
}

// Both ends belong to the range.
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
// A kind is used directly as a row number of PointRanges, so a new kind needs its row at the
// matching place.
constexpr int KindCount = int(std::size(PointRanges));

// One layout serves both reading and writing: S is the record, const when encoding, and V the
// visitor that handles each field. The numbers are byte offsets in the 167-byte record and must
// stay as they are for stored records to be read. A text takes one byte more than its limit: Text
// at 22 with limit 40 ends just before 63, and eight descriptions of 7 fill 68 to 131.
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
    // A pattern code has three characters at most; the circle's gaps and the crossing angle
    // follow it.
    v.text(147, 3, s.PunchPattern);
    v.field(151, s.CircleGapMask);
    v.field(155, s.CrossingAngle);
    v.field(157, s.UseText);
    v.field(158, s.SameECode);
    v.field(159, s.ECode);
    v.field(161, s.StageSet);
    v.field(163, s.ScorePoints);
    v.field(164, s.OutOfOrder);
    v.field(165, s.Radio);
    v.field(166, s.F166);
}

// The same scheme for the 15-byte climb record, where the two bytes at 13 come last.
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

// The ranges do not overlap, so the first hit is the sole one: 45 gives pkControl, 620 gives
// pkPlotterAdjust, and 600, which lies in a gap, gives pkNone. The search starts at 1 because row
// 0 stands for no kind.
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
    // IntToPointKind keeps the row number inside the table: an unknown kind uses row 0 and gets 0
    // for both ends.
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
    // The bound keeps the shift valid even when CurrentStage is 0. Stage 3 gives 4.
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

// Resets the shared ControlBuf as well, so creating an object discards a point still being edited
// there.
TKontrola::TKontrola()
{
    RecordKind = rkControl;
    InitControlBuffer();
    // Named with its class because a virtual call made in a constructor does not reach an override
    // in a derived class.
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

// The kind plays no part in the key. Stage 3 and number 45 give 3045. Number 1000 gets the key
// that number 0 of the next stage would have, which does not clash because no kind's range holds
// 0.
int32_t TKontrola::MakeKey(int stage, int, int number)
{
    return BoundedIndexKey(int64_t(stage) * 1000 + number);
}

// The caller owns the object and must delete it. The look-up is tied to CurrentStage.
TKontrola *TKontrola::FindNumber(int number)
{
    return SeekControl(CurrentStage, number) ? CreateCurrent<TKontrola>() : nullptr;
}

TKontrola *TKontrola::CreateNth(int n)
{
    if (!NthRecordExists(rkControl, n)) return nullptr;
    return CreateCurrent<TKontrola>();
}

TKontrola *TKontrola::CreateById(int32_t id)
{
    return GetRecordById(rkControl, id) ? CreateCurrent<TKontrola>() : nullptr;
}

// Takes the pointer by reference so that the caller's own variable becomes nullptr; a pointer that
// is already nullptr is accepted.
void TKontrola::FreeAndNil(TKontrola *&object)
{
    delete object;
    object = nullptr;
}

// With number 45 and ECode 131, the result is 45 while SameECode is set and 131 when it is 0.
int TKontrola::PunchCode() const
{
    return Rec.SameECode ? Rec.Number : Rec.ECode;
}

// ---- Map points of the stages

bool SeekControl(int stage, int number)
{
    const int32_t id = seekPoint(stage, number);
    return id > 0 && GetRecordById(rkControl, id);
}

bool CheckControlCode(int code, bool ask)
{
    bool allowed = true;
    if (std::find(std::begin(RefusedCodes), std::end(RefusedCodes), code)
        != std::end(RefusedCodes)) {
        // With `ask` false a refused code is turned down without a question, which lets
        // FirstFreePointNumber skip it quietly.
        allowed = ask
            && MyMessageDlg(QString(),
                   LangText("Tento kód nepřipouští pravidla.", "This code is not allowed.")
                       + QLatin1Char('\n') + LangText("Zapsat ?", "Write it?"),
                   mtWarning, mbYesNo, 0)
                == mrYes;
    }
    // The notice does not change the result, and it is shown whether or not `ask` is set.
    if (code > 255)
        ShowInformDlg(LangText("Kód SI kontroly vyšší jak 255 vyžaduje verzi 5 firmware SI kontrol",
                          "SI controls with code higher than 255 require version 5 of SI stations "
                          "firmware"),
            QStringLiteral("SIControl256"));
    return allowed;
}

int FirstFreePointNumber(TPointKind kind)
{
    // The clamp on the first control code brings 20 up to 31 and 1000 down to 599. Numbers below
    // the first code are not tried, even when they are free.
    const int low = PointNumberRange(kind, false);
    const int high = PointNumberRange(kind, true);
    // An event may hold a first control code outside the range of controls.
    const int first
        = kind == pkControl ? std::clamp(int(EventSettingsBuf.FirstControlCode), low, high) : low;
    for (int number = first; number <= high; ++number) {
        if (seekPoint(CurrentStage, number) > 0) continue;
        // A free 66 is passed over here and 67 is tried next. Other kinds skip this test, since
        // the refused codes concern controls.
        if (kind == pkControl && !CheckControlCode(number, false)) continue;
        return number;
    }
    MyMessageDlg(
        QString(), LangText("Objekty vyčerpány", "Number of objects exhosted"), mtError, mbOK, 0);
    return -1;
}

bool AddControl(int number, TPointKind kind, const QString &text, double x, double y)
{
    // Tested before the buffer is reset, so a refused number leaves ControlBuf free of the new
    // point's values.
    if (seekPoint(CurrentStage, number) > 0) {
        MyMessageDlg(QString(), LangText("Tento kód již existuje", "This code already exist"),
            mtError, mbOK, 0);
        return false;
    }
    InitControlBuffer();
    ControlBuf.Stage = uint16_t(CurrentStage);
    ControlBuf.StageSet = stageBit(CurrentStage);
    // Number and kind are stored as given: the caller picks a number from the range of the kind.
    ControlBuf.Number = uint16_t(number);
    ControlBuf.Kind = kind;
    ControlBuf.X = x;
    ControlBuf.Y = y;
    ControlBuf.Text = text.left(40);
    return AppendCurrentRecord(rkControl);
}

int AddMapPoint(TPointKind kind, bool ask, double x, double y)
{
    // For a control that asks, this number is just the value offered in the input box.
    int number = FirstFreePointNumber(kind);
    if (number < 0) return number;
    QString text;
    if (kind == pkControl && ask) {
        QString value = QString::number(number);
        if (!MyInputQuery(LangText("Zadej", "Enter"), LangText("Kód", "Code"), value, 3)) return 0;
        const int code = StrToIntRound(value.trimmed().left(3));
        // The range is tested first, so the question about a refused code is not put for a number
        // that could not be used anyway. Answering No to that question ends in the same error
        // message.
        if (code < PointNumberRange(pkControl, false) || code > PointNumberRange(pkControl, true)
            || !CheckControlCode(code, true)) {
            MyMessageDlg(QString(), LangText("Špatný kód", "Incorrect code"), mtError, mbOK, 0);
            return 0;
        }
        number = code;
    } else if (kind == pkText) {
        if (!MyInputQuery(LangText("Zadej", "Enter"), LangText("Text", "Text"), text, 40)) return 0;
        if (RemoveSpaces(text).isEmpty()) return 0;
    }
    // AddControl also catches a typed code that another point of the stage already has.
    if (!AddControl(number, kind, text, x, y)) return 0;
    // The point must be stored first, because EditControlUTM finds it by number. Cancelling the
    // window keeps the point with its initial 1000 and 1000, and the calibration is updated all
    // the same.
    if (kind == pkGpsCalibration) {
        EditControlUTM(number);
        UpdateUTMCalibration();
    }
    return number;
}

bool DeleteMapPoint(int number, TPointKind, bool checkCourses)
{
    if (number == 0) return false;
    const QString numberText = QString::number(number);
    if (checkCourses) {
        QString course;
        if (courseUsingPoint(number, course)) {
            MyMessageDlg(QString(),
                FormatS(
                    LangText("Trať %s obsahuje kontrolu %s", "Course %s contains the control %s"),
                    {course, numberText}),
                mtWarning, mbOK, 0);
            return false;
        }
    }
    if (MyMessageDlg(QString(),
            FormatS(LangText("Zrušit objekt %s ?", "Remove object %s ?"), {numberText}),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return false;
    // The store is moved to the point after the question has been answered, since DeleteRecord
    // works on the record where the store stands.
    if (!SeekControl(CurrentStage, number)) return false;
    DeleteRecord(rkControl);
    return true;
}

void LinkControlToStage(int number, int stage)
{
    if (!IsValidStage(stage) || !SeekControl(CurrentStage, number)) return;
    // Taken before the loop, because each write below reloads ControlBuf. Linking stage 3 to a
    // point of stage 1 alone gives 1 | 4 = 5, which goes to the copies in stages 1 and 3. A stage
    // without a copy is passed over and gets no new record.
    const uint16_t stageSet = ControlBuf.StageSet | stageBit(stage);
    for (int s = 1; s <= MaxStages; ++s) {
        if (stageSet & stageBit(s)) writeStageSet(s, number, stageSet);
    }
}

void UnlinkControlFromStage(int number, int stage)
{
    if (!IsValidStage(stage) || !SeekControl(CurrentStage, number)) return;
    // With stages 1, 2 and 3 sharing (7), unlinking 2 leaves 5 for stages 1 and 3.
    const uint16_t stageSet = ControlBuf.StageSet & ~stageBit(stage);
    for (int s = 1; s <= MaxStages; ++s) {
        if (stageSet & stageBit(s)) writeStageSet(s, number, stageSet);
    }
    // The loop has passed over the stage that leaves, as its bit is gone, so its copy gets its own
    // bit here.
    writeStageSet(stage, number, stageBit(stage));
}

void PropagateControl()
{
    // Written where its id says, whatever look-ups moved the store since it was read.
    if (ControlBuf.Header.Id < 1) return;
    // Kept aside because every SeekControl below overwrites ControlBuf. The copies are sought by
    // this number, so it must be the one they are stored under.
    const TControlRecord edited = ControlBuf;
    GotoRecord(rkControl, edited.Header.Id);
    WriteCurrentRecord(rkControl);
    for (int s = 1; s <= MaxStages; ++s) {
        if (s == edited.Stage || !(edited.StageSet & stageBit(s))) continue;
        if (!SeekControl(s, edited.Number)) continue;
        // Each copy keeps its own header and stage; taking those of the edited point would give it
        // the identity of another record.
        const TRecordHeader header = ControlBuf.Header;
        ControlBuf = edited;
        ControlBuf.Header = header;
        ControlBuf.Stage = uint16_t(s);
        WriteCurrentRecord(rkControl);
    }
    // The caller gets its point back in the buffer, though the store may now stand on a copy in
    // another stage.
    ControlBuf = edited;
}

void SetUTMFormUi(TUTMFormUi *ui)
{
    utmFormUi = ui;
}

void EditControlUTM(int number)
{
    if (!SeekControl(CurrentStage, number)) return;
    if (!utmFormUi) {
        WriteLog(
            QStringLiteral("No UTM properties window: point %1 left unchanged").arg(number), 1);
        return;
    }
    QString easting = QString::number(ControlBuf.UtmEasting);
    QString northing = QString::number(ControlBuf.UtmNorthing);
    // Cancelling leaves the record unwritten.
    if (!utmFormUi->ShowUTMForm(easting, northing)) return;
    // The window may have let other look-ups move the store.
    if (!SeekControl(CurrentStage, number)) return;
    ControlBuf.UtmEasting = StrToIntRound(easting);
    ControlBuf.UtmNorthing = StrToIntRound(northing);
    WriteCurrentRecord(rkControl);
}

// ---- Climb records

int32_t ClimbTableKey(int stage, int from, int to)
{
    // Stage 2, from 31 to 45 gives 2031045. Number 1000 spills into the next group, but the key it
    // takes belongs to a leg with number 0, which GetLegClimb and SetLegClimb refuse.
    return BoundedIndexKey(int64_t(stage) * 1000000 + int64_t(from) * 1000 + to);
}

int32_t SeekClimbTable(int stage, int from, int to)
{
    const int32_t id = SeekIndex(rkLegClimb, ClimbTableKey(stage, from, to));
    return id > 0 ? id : 0;
}

bool GetLegClimb(int stage, int from, int to, int &climb)
{
    // Set first, so a caller that ignores the result still finds 0.
    climb = 0;
    if (from == 0 || to == 0) return false;
    const int32_t id = SeekClimbTable(stage, from, to);
    if (id <= 0 || !ReadRecordById(rkLegClimb, id)) return false;
    climb = LegClimbBuf.Climb;
    return true;
}

void SetLegClimb(int stage, int from, int to, int climb)
{
    if (from == 0 || to == 0) return;
    // The record holds 16 bits: a climb of 40000 is stored as 32767 instead of wrapping to a
    // negative value.
    const int16_t value = int16_t(std::clamp(climb, -32768, 32767));
    const int32_t id = SeekClimbTable(stage, from, to);
    // An existing record is rewritten, so a leg does not gain a second record under the same key.
    if (id > 0 && GetRecordById(rkLegClimb, id)) {
        LegClimbBuf.Climb = value;
        WriteRecord(rkLegClimb);
        return;
    }
    InitClimbBuffer();
    LegClimbBuf.Stage = uint16_t(stage);
    LegClimbBuf.From = uint16_t(from);
    LegClimbBuf.To = uint16_t(to);
    LegClimbBuf.Climb = value;
    AppendCurrentRecord(rkLegClimb);
}
