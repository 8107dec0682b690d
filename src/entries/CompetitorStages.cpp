/*
 * Serves a grid with one row per stage for the competitor in StagesCompetitorId, turning the
 * stored run into cell texts and typed texts back into the run. Reading and writing both go
 * through the shared RunBuf, which ReadDataBackCasEtaZav fills for a stage and competitor. An edit
 * runs in a fixed order: check the text, make the run if there is none, note the old fee, change
 * the buffer, write the run, then book the fee. Calls that may reuse the buffers are followed by a
 * new seek or by putting a copy back.
 */
#include "entries/CompetitorStages.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryFees.h"
#include "data/EntryRecords.h"
#include "data/EntryShared.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/Times.h"
#include "data/TypedValues.h"

#include <algorithm>

// Cell reads and writes take the competitor from here and not from a parameter, so it has to be
// set before the grid is filled or edited.
int32_t StagesCompetitorId = 0;

namespace {

struct TStageColumnDef
{
    const char *Czech;
    const char *English;
    TEditColKind Kind;
    int Width;
};

// Indexed directly by column number: the order must match TStageColumn, with the stage itself at
// index 0.
const TStageColumnDef StageColumns[StageColumnCount] = {
    {"ETAPA", "STAGE", ekText, 40},
    {"BĚŽÍ", "RUN", ekCheckBox, 30},
    {"KAT.", "CLASS", ekText, 60},
    {"CHIP", "CARD", ekInteger, 50},
    {"PŮJ.", "LENT", ekCheckBox, 30},
    {"ST.ČÍS.", "ST.NO", ekInteger, 45},
    {"START.", "START", ekDecimal, 30},
    {"Di.K.", "Wi.C.", ekInteger, 30},
    {"Nas.", "Set", ekInteger, 30},
    {"Nas2", "Set2", ekInteger, 30},
    {"Skup.", "Group", ekInteger, 30},
    {"Mi.S.", "No O.", ekCheckBox, 30},
};

// Zero stands for "not set" in these fields, so it is shown as an empty cell.
QString numberOrEmpty(int64_t n)
{
    return n == 0 ? QString() : QString::number(n);
}

QString checkText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Clamping comes before the cast, so a typed 300 is stored as 255 and not wrapped to 44, and -5
// becomes 0.
uint8_t byteOf(const QString &text)
{
    return uint8_t(std::clamp(StrToIntRound(text.trimmed()), 0, 255));
}

} // namespace

// A column outside the table counts as plain text, so callers need no range check of their own.
TEditColKind StageColumnKind(int col)
{
    return col >= 0 && col < StageColumnCount ? StageColumns[col].Kind : ekText;
}

int StageColumnWidth(int col)
{
    return col >= 0 && col < StageColumnCount ? StageColumns[col].Width : 30;
}

// The grid keeps at least one row even when the event's stage count is 0, and never more than
// MaxStages.
int TCompetitorStageCells::Count() const
{
    return std::clamp(int(EventSettingsBuf.StageCount), 1, MaxStages);
}

// Rows run from 0 (headings) to Count() inclusive. Anything outside gives an empty text, and the
// stage number is answered without reading a run.
QString TCompetitorStageCells::CellText(int col, int row)
{
    if (col < 0 || col >= StageColumnCount || row < 0 || row > Count()) return QString();
    if (row == 0) return LangText(StageColumns[col].Czech, StageColumns[col].English);
    if (col == 0) return QString::number(row);
    // A stage without a run shows nothing, so it cannot be taken for a run of the defaults.
    if (!ReadDataBackCasEtaZav(row, StagesCompetitorId)) return QString();
    switch (col) {
    case scRun:
        return checkText(RunBuf.Run);
    case scClass:
        return ClassNameById(RunBuf.Id_Categ);
    case scCard:
        return numberOrEmpty(RunBuf.ChipNo);
    case scLent:
        return checkText(RunBuf.ChipLent);
    case scStartNo: {
        // With StartNoType 1 the number is in the person, who must be loaded before StartNoText is
        // asked. The run is kept in a copy because that load may change RunBuf.
        const TRunRecord run = RunBuf;
        if (EventSettingsBuf.StartNoType == 1 && !LoadCompetitor(StagesCompetitorId, false))
            return QString();
        RunBuf = run;
        return StartNoText();
    }
    case scStart:
        return PackedTimeToStr(RunBuf.StartTime);
    case scWildCard:
        return numberOrEmpty(RunBuf.WildCard);
    case scSet:
        return numberOrEmpty(RunBuf.StartReq);
    case scSet2:
        return numberOrEmpty(RunBuf.StartReq2);
    case scGroup:
        return numberOrEmpty(RunBuf.StartGroup);
    case scNoOrder:
        return checkText(RunBuf.NoOrder);
    default:
        return QString();
    }
}

// Writes one edited cell. Leaving early, through a refused text or a run that cannot be found or
// made, writes no cell value; column 0 and the heading row are not editable.
void TCompetitorStageCells::SetCellText(int col, int row, const QString &text)
{
    if (col < 1 || col >= StageColumnCount || row < 1 || row > Count()) return;
    const int stage = row;
    const int compId = StagesCompetitorId;
    // A start or card the run cannot hold is refused before a run is made for it.
    const std::optional<TPackedTime> typedStart
        = col == scStart ? typedPackedTime(text) : std::optional<TPackedTime>(NoTime);
    // Columns other than the one being checked get a filled optional, so only a bad start or a bad
    // card reaches the refusal below.
    const std::optional<int32_t> typedCard
        = col == scCard ? typedCardNumber(text) : std::optional<int32_t>(0);
    if (!typedStart || !typedCard) {
        // At most one of the two can be empty, since each is checked only in its own column; a
        // valid start here therefore means that the card was refused.
        MyMessageDlg(QString(), typedStart ? typedCardRefusal(text) : typedTimeRefusal(text),
            mtWarning, mbOK, 0);
        return;
    }
    if (!ReadDataBackCasEtaZav(stage, compId)) {
        if (!TCasy::StoreRun(stage, 0, 0, compId, 0)) return;
        if (!ReadDataBackCasEtaZav(stage, compId)) return;
    }
    // The run is sought again by its key right before each read and write: the fee
    // computations and the dialogs share its buffer.
    const auto reread = [stage, compId] { return ReadDataBackCasEtaZav(stage, compId); };
    // The fees are taken while the stored run still has its old values. After the write they could
    // no longer be computed, and the bookings at the end need them.
    double cardFee = 0;
    double entryFee = 0;
    if (col == scLent) cardFee = GetCardFee(compId, 0, 0);
    if (col == scRun || col == scClass) entryFee = ZjistiVklad(compId);
    if (!reread()) return;
    bool personChanged = false;
    switch (col) {
    case scRun:
        RunBuf.Run = text == QLatin1String("1");
        break;
    case scLent:
        RunBuf.ChipLent = text == QLatin1String("1");
        break;
    case scNoOrder:
        RunBuf.NoOrder = text == QLatin1String("1");
        break;
    case scClass: {
        const int32_t id = FindClassId(text);
        if (id > 0) {
            RunBuf.Id_Categ = uint16_t(id);
        } else {
            const bool picked = SelectClassDlg(LangText("Vyber kategorii", "Select class"));
            if (!reread()) return;
            // A cancelled list leaves the class; the run is still written.
            if (picked && SelClassId > 0) RunBuf.Id_Categ = uint16_t(SelClassId);
        }
        break;
    }
    case scCard: {
        const int32_t cardNo = *typedCard;
        // The run's own card typed again is no new use of it.
        if (cardNo == RunBuf.ChipNo) break;
        int use = 0;
        if (ConfirmCardUse(stage, cardNo, use)) {
            RunBuf.ChipNo = cardNo;
            RunBuf.ChipUse = uint8_t(use);
        }
        break;
    }
    case scStartNo: {
        const TRunRecord run = RunBuf;
        if (!LoadCompetitor(compId, false)) return;
        RunBuf = run;
        SetStartNoText(text);
        // Start numbers kept with the person live in the person record.
        personChanged = EventSettingsBuf.StartNoType == 1;
        break;
    }
    case scStart:
        RunBuf.StartTime = *typedStart;
        break;
    case scWildCard:
        RunBuf.WildCard = byteOf(text);
        break;
    case scSet:
        RunBuf.StartReq = StrToIntRound(text.trimmed());
        break;
    case scSet2:
        RunBuf.StartReq2 = StrToIntRound(text.trimmed());
        break;
    case scGroup:
        RunBuf.StartGroup = byteOf(text);
        break;
    default:
        return;
    }
    if (personChanged) {
        // Loading the person again makes it the record to be written but refills PersonBuf, so the
        // edited copy is put back before the write.
        const TPersonRecord edited = PersonBuf;
        if (LoadCompetitor(compId, false)) {
            PersonBuf = edited;
            WriteCurrentRecord(rkPerson);
        }
    }
    const TRunRecord edited = RunBuf;
    // This seek refills RunBuf from the stored run, which is why the edit is held in a copy across
    // it.
    if (!reread()) return;
    RunBuf = edited;
    WriteCurrentRecord(rkRun);
    // Booked only after the run is written, so the new state is stored when the old amount is
    // handed over.
    if (col == scLent) WriteCardFee(compId, 0, 0, cardFee);
    if (col == scRun || col == scClass) ZapsatVkladJedn(compId, entryFee);
}
