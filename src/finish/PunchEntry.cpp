/*
 * Turns a card's stored punches into marks on the positions of the work course, and the marks back
 * into punch records. Open copies codes, control data and marks into lists of equal length, so the
 * queries and Toggle work without reading records again. Nothing is stored until Apply, which uses
 * the card number, card use and marks that Open and the toggles left, so Open has to come first.
 */
#include "finish/PunchEntry.h"

#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/WorkCourse.h"

namespace {

// Punch numbers from 97 on are the card's check, start and finish; the entry stops well below.
constexpr int LastEntryPunch = 70;

bool isControlCode(int code)
{
    return code >= 31 && code <= 599;
}

} // namespace

int PunchEntryCell(int col, int row, int columns)
{
    // With 8 columns, column 3 of row 2 is position 3 + 1 * 8 = 11.
    return col + (row - 1) * columns;
}

void TPunchEntry::Open(int32_t cardNo, int cardUse)
{
    FCardNo = cardNo;
    FCardUse = cardUse;
    const int n = std::clamp(int(WorkCourse.ControlCount), 0, SequenceLastPosition);
    FColumns = qMax(1, int(EventSettingsBuf.CardFieldsInRow));
    // Rounds up, so a partly filled last row counts: 30 fields at 8 to a row give 29 / 8 + 1 = 4
    // rows.
    FRows = (qMax(1, int(EventSettingsBuf.CardFields)) - 1) / FColumns + 1;
    FCodes.clear();
    FControls.clear();
    FMarks.fill(false, n);
    const int stage = CurrentStage;
    for (int p = 1; p <= n; ++p) {
        const int code = WorkCourse.Codes[size_t(p)];
        FCodes.append(code);
        TControlInfo info;
        if (isControlCode(code) && SeekControl(stage, code)) {
            info.Exists = true;
            info.Points = ControlBuf.ScorePoints;
            info.Pattern = ControlBuf.PunchPattern;
        }
        FControls.append(info);
    }
    for (int i = 1; i <= n; ++i) {
        // A missing punch number is skipped and does not end the search.
        if (!FindPunch(stage, cardNo, cardUse, i)) continue;
        const int index = int(FCodes.indexOf(int(PunchBuf.ContCode)));
        if (index >= 0) FMarks[index] = true;
    }
}

int TPunchEntry::Code(int p) const
{
    return p >= 1 && p <= FCodes.size() ? FCodes.at(p - 1) : 0;
}

bool TPunchEntry::HasControl(int p) const
{
    return p >= 1 && p <= FControls.size() && FControls.at(p - 1).Exists;
}

int TPunchEntry::ScorePoints(int p) const
{
    return HasControl(p) ? FControls.at(p - 1).Points : 0;
}

QString TPunchEntry::PatternName(int p) const
{
    return HasControl(p) ? FControls.at(p - 1).Pattern : QString();
}

bool TPunchEntry::Marked(int p) const
{
    return p >= 1 && p <= FMarks.size() && FMarks.at(p - 1);
}

bool TPunchEntry::Toggle(int p)
{
    if (p < 1 || p > FMarks.size()) return false;
    FMarks[p - 1] = !FMarks.at(p - 1);
    return true;
}

void TPunchEntry::MarkAll(bool marked)
{
    FMarks.fill(marked);
}

double TPunchEntry::Points() const
{
    double sum = 0;
    for (int p = 1; p <= FMarks.size(); ++p)
        if (Marked(p)) sum += ScorePoints(p);
    return sum;
}

double TPunchEntry::Apply() const
{
    const int stage = CurrentStage;
    int k = 0;
    for (int p = 1; p <= FMarks.size(); ++p) {
        if (!Marked(p)) continue;
        ++k;
        // k counts marked positions only: marks at 2, 5 and 6 become punches 1, 2 and 3. FindPunch
        // leaves the record in PunchBuf, so replacing just the code keeps its other fields.
        if (FindPunch(stage, FCardNo, FCardUse, k)) {
            PunchBuf.ContCode = uint16_t(Code(p));
            WriteCurrentRecord(rkPunch);
        } else {
            InitPunchBuffer();
            PunchBuf.StageNo = uint8_t(stage);
            PunchBuf.ChipNo = FCardNo;
            PunchBuf.ChipUse = uint8_t(FCardUse);
            PunchBuf.PunchNo = uint8_t(k);
            PunchBuf.ContCode = uint16_t(Code(p));
            PunchBuf.PunchTime = NoTime;
            AppendCurrentRecord(rkPunch);
        }
    }
    // DeleteRecord takes no punch number and relies on the FindPunch in the loop condition. The
    // first missing number ends the deletion.
    for (int n = k + 1; n <= LastEntryPunch && FindPunch(stage, FCardNo, FCardUse, n); ++n)
        DeleteRecord(rkPunch);
    return Points();
}
