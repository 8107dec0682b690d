/*
 * Holds the open event's settings in one global buffer, converts such a record to and from its
 * fixed-size byte form, fills it with defaults for a new event and builds the report header texts
 * from it. Decoding and encoding walk the same list of offsets, so both directions share one
 * layout. TFLAG works on a copy of its own: values go from buffer to copy by LoadFromBuffer and
 * back by StoreToBuffer, and until then the header texts show the old ones. SaveEventSettings puts
 * the current stage into the buffer before it writes the settings record.
 */
#include "data/EventSettings.h"

#include "common/Product.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/Def_Zav.h"

#include <bit>
#include <type_traits>

using namespace RecordCodec;

// Shared state: the header texts read it directly, the parameterless InitEventSettingsBuffer and
// the TFLAG constructor overwrite it, and SaveEventSettings changes its SavedStage.
TEventSettings EventSettingsBuf;

namespace {

// The settings record stores its reals as 6-byte reals: a double field is one of those.
struct Reader : RecordFields::Reader
{
    using RecordFields::Reader::Reader;
    using RecordFields::Reader::field;
    // The using declaration of the base's field overloads has to stay: without it this overload
    // would hide them, and the integer and byte-range fields would no longer reach their own
    // versions.
    void field(size_t at, double &v) { real48(at, v); }
};

// Counterpart of Reader for encoding. It takes its values by const reference because encode visits
// a const record; both structs need the same set of overloads, or visitFields would not compile
// for one of them.
struct Writer : RecordFields::Writer
{
    using RecordFields::Writer::Writer;
    using RecordFields::Writer::field;
    void field(size_t at, const double &v) { real48(at, v); }
};

// The single layout table of the record, run with a Reader to decode and with a Writer to encode.
// Offsets are absolute byte positions and each field begins where the one before it ends: a text
// takes its width plus one byte (5 + 40 + 1 = 46, where the dates begin) and a real takes six.
// Changing the size of a field therefore shifts all offsets behind it and makes stored events
// unreadable.
template<class S, class V> void visitFields(S &s, V &v)
{
    v.header(0, s.Header);
    v.text(5, 40, s.EventName);
    for (int i = 1; i <= MaxStages; ++i) {
        // Six bytes per stage, three 16-bit numbers. Stage 3 begins at 46 + 2 x 6 = 58, with the
        // day at 58, the month at 60 and the year at 62; stage 10 ends just before 106.
        const size_t at = 46 + size_t(i - 1) * 6;
        v.field(at, s.StageDates[i].Day);
        v.field(at + 2, s.StageDates[i].Month);
        v.field(at + 4, s.StageDates[i].Year);
    }
    v.field(106, s.F106);
    v.field(127, s.F127);
    v.field(129, s.F129);
    each(v, 208, 2, s.F208);
    v.field(214, s.F214);
    each(v, 216, 1, s.TeamStage);
    v.field(226, s.F226);
    each(v, 233, 2, s.F233);
    v.field(253, s.F253);
    each(v, 254, 1, s.MapLocked);
    v.field(264, s.F264);
    v.field(274, s.ShowAllControls);
    v.field(275, s.ShowCodes);
    v.field(276, s.F276);
    v.field(277, s.F277);
    v.field(278, s.MapTemplateOn);
    each(v, 279, 6, s.MapZoom);
    each(v, 339, 4, s.MapScrollX);
    each(v, 379, 4, s.MapScrollY);
    each(v, 419, 6, s.MapCornerX);
    each(v, 479, 6, s.MapCornerY);
    // Each name takes 80 bytes, 79 characters and one more byte, so the ten names fill 539 to
    // 1338.
    eachText(v, 539, 79, s.MapFileName);
    each(v, 1339, 6, s.MapScale);
    each(v, 1399, 6, s.StartDistance);
    each(v, 1459, 6, s.F1459);
    each(v, 1519, 2, s.F1519);
    v.field(1523, s.AutoClimb);
    v.field(1525, s.AutoLength);
    v.field(1527, s.CheckCodeDuplicity);
    v.field(1529, s.F1529);
    v.field(1575, s.BigCodes);
    v.field(1576, s.F1576);
    v.field(1577, s.DescBoxWidth);
    v.field(1583, s.DescBoxHeight);
    v.field(1589, s.F1589);
    v.text(1591, 35, s.DescEventName);
    v.field(1627, s.F1627);
    v.field(1637, s.DescColour);
    v.field(1638, s.F1638);
    v.field(1639, s.F1639);
    v.field(1669, s.DescAsText);
    v.field(1670, s.PrintWindowRect.Left);
    v.field(1676, s.PrintWindowRect.Top);
    v.field(1682, s.PrintWindowRect.Right);
    v.field(1688, s.PrintWindowRect.Bottom);
    v.field(1694, s.F1694);
    v.field(1700, s.F1700);
    v.field(1704, s.F1704);
    v.field(1706, s.DescColourSymbols);
    v.field(1707, s.F1707);
    v.field(1708, s.F1708);
    v.field(1792, s.PlotterAdjustPoints);
    each(v, 1794, 6, s.PlotterPenMoves);
    v.field(1818, s.F1818);
    v.field(1830, s.CentreDot);
    v.field(1831, s.NumberDot);
    v.field(1832, s.F1832);
    v.field(1834, s.ConnectDistance);
    v.field(1840, s.ControlFontHeight);
    v.field(1846, s.CourseFontHeight);
    v.field(1852, s.CourseCircle);
    each(v, 1858, 6, s.F1858);
    v.field(1870, s.ControlCircle);
    v.field(1876, s.PlotterFontVertical);
    v.field(1878, s.F1878);
    v.field(1879, s.PrintOutputKind);
    v.field(1881, s.LineWidth);
    each(v, 1887, 6, s.F1887);
    v.field(1929, s.F1929);
    each(v, 1965, 2, s.F1965);
    v.field(1977, s.DxfStartBlock);
    v.field(1979, s.DxfControlBlock);
    v.field(1981, s.F1981);
    v.field(1983, s.DxfFinishBlock);
    each(v, 1985, 2, s.F1985);
    v.field(2003, s.CardWidth);
    v.field(2005, s.CardHeight);
    v.field(2007, s.F2007);
    v.field(2009, s.CardVertical);
    v.field(2011, s.CardHorizontal);
    v.field(2013, s.CardFieldsInRow);
    v.field(2015, s.CardFields);
    v.field(2017, s.CardPages);
    v.field(2019, s.F2019);
    v.field(2021, s.CardCodeWithNumber);
    v.field(2022, s.PlotterAdjustWithPen);
    v.field(2023, s.BackgroundStageMask);
    v.field(2025, s.DimmedMap);
    v.field(2026, s.OverprintColour);
    v.field(2030, s.ControlLetters);
    v.field(2031, s.F2031);
    v.field(2032, s.FirstControlCode);
    v.text(2034, 99, s.StagePlaces);
    v.text(2134, 99, s.StageCourseSetters);
    v.field(2234, s.HeaderAddDate);
    v.field(2235, s.HeaderAddDayOfWeek);
    v.field(2236, s.HeaderAddPlace);
    v.field(2237, s.HeaderAddStageNo);
    v.field(2238, s.HeaderAddOrganiser);
    v.field(2239, s.DescAddYear);
    v.field(2240, s.DescAddDate);
    v.field(2241, s.DescDayOfWeekMode);
    v.field(2242, s.DescAddPlace);
    v.field(2243, s.DescAddStageNo);
    v.text(2244, 10, s.StageTitle);
    v.text(2255, 10, s.ShortStageTitle);
    v.field(2266, s.ScoreControlNumbers);
    v.field(2267, s.F2267);
    v.field(2268, s.F2268);
    v.field(2269, s.F2269);
    each(v, 2275, 2, s.F2275);
    v.field(2299, s.F2299);
    v.field(2360, s.F2360);
    for (int stage = 1; stage <= MaxStages; ++stage) {
        for (int entry = 1; entry <= 10; ++entry) {
            // Forty bytes per stage and four per entry. Stage 2, entry 3 lies at 2400 + 40 + 8 =
            // 2448; the last entry of stage 10 begins at 2796 and ends just before 2800.
            const size_t at = 2400 + size_t(stage - 1) * 40 + size_t(entry - 1) * 4;
            auto &t = s.StageTimes[stage][entry];
            v.field(at, t.Hour);
            v.field(at + 1, t.Minute);
            v.field(at + 2, t.Second);
            v.field(at + 3, t.Hundredths);
        }
    }
    each(v, 2800, 2, s.F2800);
    each(v, 2820, 2, s.F2820);
    v.field(2824, s.F2824);
    v.field(2835, s.SavedStage);
    v.field(2837, s.StageCount);
    v.field(2839, s.F2839);
    eachText(v, 2853, 20, s.FeeNames);
    each(v, 3063, 4, s.FeeAmounts);
    v.field(3103, s.F3103);
    v.field(3122, s.StartNoLength);
    v.field(3123, s.F3123);
    v.field(3125, s.StartNoType);
    v.field(3127, s.F3127);
    v.field(3200, s.F3200);
    v.field(3244, s.TicketPrinter);
    v.field(3245, s.TicketPrinterPort);
    v.field(3246, s.TicketsPerRow);
    v.field(3248, s.PrintTickets);
    v.field(3250, s.F3250);
    v.field(3276, s.QueueRecalc);
    v.field(3277, s.ECardAction);
    v.field(3278, s.F3278);
    for (int i = icClass; i <= icResult; ++i) {
        // The first group of import columns, seven begin and end pairs of one byte each in 3350 to
        // 3363. The other columns follow from 3409 on, so the array is not contiguous in the
        // record.
        const size_t at = 3350 + size_t(i - 1) * 2;
        v.field(at, s.ImportColumns[i].Begin);
        v.field(at + 1, s.ImportColumns[i].End);
    }
    v.field(3364, s.F3364);
    v.field(3376, s.StationPort1);
    v.field(3377, s.StationPort2);
    v.field(3378, s.F3378);
    // The rates are stored in the opposite order to the ports: station 2 comes before station 1.
    v.field(3380, s.StationBaud2);
    v.field(3381, s.StationBaud1);
    v.field(3382, s.F3382);
    v.field(3406, s.PrintSplitTimes);
    v.field(3408, s.F3408);
    // The second group keeps the start number and start sequence interleaved.
    v.field(3409, s.ImportColumns[icECard].Begin);
    v.field(3410, s.ImportColumns[icECard].End);
    v.field(3411, s.ImportColumns[icStartNumber].Begin);
    // The start number's begin and end, at 3411 and 3414, enclose the start sequence, whose end at
    // 3412 precedes its begin at 3413. Putting these four lines into the usual begin and end pairs
    // would mix up the two columns in stored events.
    v.field(3412, s.ImportColumns[icStartSequence].End);
    v.field(3413, s.ImportColumns[icStartSequence].Begin);
    v.field(3414, s.ImportColumns[icStartNumber].End);
    for (int i = icRanking; i <= icCountry; ++i) {
        // Back to plain pairs: four columns in 3415 to 3422.
        const size_t at = 3415 + size_t(i - icRanking) * 2;
        v.field(at, s.ImportColumns[i].Begin);
        v.field(at + 1, s.ImportColumns[i].End);
    }
    v.field(3423, s.F3423);
    v.field(3504, s.CheckMinutes);
    v.field(3505, s.StartMinutes);
    v.field(3506, s.CheckCheckTime);
    v.field(3507, s.CheckStartTime);
    v.field(3508, s.ReadStartTime);
    v.field(3509, s.ReadFinishTime);
    v.field(3510, s.SplitColumns);
    v.text(3511, 1, s.BackupDrive);
    v.field(3513, s.MinDisplaySeconds);
    v.field(3514, s.ElectronicPunching);
    v.field(3515, s.RankingCoefficient);
    v.field(3516, s.PrintCompetitor);
    v.text(3517, 30, s.Organiser);
    v.text(3548, 20, s.F3548);
    v.field(3569, s.ClassNameLength);
    v.field(3570, s.ClubNameLength);
    v.field(3571, s.NatCodeLength);
    v.field(3572, s.StartGroupCount);
    v.field(3573, s.FeeCount);
    v.field(3574, s.CardFeeMode);
    v.field(3575, s.CardFeeStages);
    v.field(3576, s.CardRentFee);
    v.field(3580, s.TimeFeeMode);
    v.field(3581, s.DefaultEntryType);
    v.field(3582, s.EarlyEntry);
    v.field(3586, s.NormalEntry);
    v.field(3590, s.LateEntry);
    v.field(3594, s.InPlaceEntry);
    v.field(3598, s.EntryFeeStages);
    v.field(3599, s.VisibleColumns);
    v.field(3603, s.SeparationRounds);
    v.text(3604, 15, s.ImportFormatName);
    v.text(3620, 15, s.ExportFormatName);
    v.field(3636, s.MultistageKind);
    v.field(3637, s.F3637);
    v.field(3638, s.NameLength);
    v.field(3639, s.StoredDataVersion);
    v.text(3641, 10, s.TicketPortName);
    v.field(3652, s.F3652);
    v.field(3657, s.F3657);
}

// Options kept as plain bytes whose defaults are a few small numbers at given offsets (values
// below 256, so a 16-bit value and a byte write the same bytes); the rest of the range is 0.
template<size_t N>
void setOptions(std::array<uint8_t, N> &range, size_t offset,
    std::initializer_list<std::pair<size_t, uint8_t>> values)
{
    // Clears the whole range first, so reals placed in it by setReal must be written after this
    // call. Positions are record offsets: 3131 in the range at 3127 sets element 4. The offset
    // given must be the one visitFields uses for that range, and each position must lie inside it.
    range.fill(0);
    for (const auto &[at, value] : values)
        range[at - offset] = value;
}

// Puts a 6-byte real into a range kept as plain bytes, again addressed by its record offset.
template<size_t N>
void setReal(std::array<uint8_t, N> &range, size_t offset, size_t at, double value)
{
    // For the range at 3200, position 3214 fills elements 14 to 19 and position 3220 goes on with
    // 20 to 25.
    writeReal48(Bytes(range.data(), N), at - offset, value);
}

// Sets all items of a 1-based array. The value's type is kept out of template deduction, so the
// array alone decides T and a plain literal converts to it.
template<class T, int N> void fill(TArray1<T, N> &items, const std::type_identity_t<T> &value)
{
    for (int i = 1; i <= N; ++i)
        items[i] = value;
}

// Assigns the listed values from item 1 on. A list shorter than the array leaves the remaining
// items as they were; a list must not be longer than the array.
template<class T, int N>
void set(TArray1<T, N> &items, std::initializer_list<std::type_identity_t<T>> values)
{
    int i = 1;
    for (const T &value : values)
        items[i++] = value;
}

} // namespace

// Takes only a record of exactly RecordSize bytes; for another length it returns false before
// anything in the object has changed.
bool TEventSettings::decode(const QByteArray &bytes)
{
    if (bytes.size() != RecordSize) return false;
    // The raw bytes are kept as well as the decoded fields, because encode starts from them.
    std::copy(bytes.cbegin(), bytes.cend(), image.begin());
    Reader reader(ConstBytes(image.data(), image.size()));
    visitFields(*this, reader);
    return true;
}

// Gives the record's bytes, or false when the writer reports a failure; the caller's array is then
// left as it was.
bool TEventSettings::encode(QByteArray &bytes) const
{
    QByteArray out(RecordSize, '\0');
    Bytes rec = bytesOf(out);
    // Starting from the bytes last decoded keeps whatever the field writes leave alone, instead of
    // turning it into zeros.
    std::copy(image.cbegin(), image.cend(), rec.begin());
    Writer writer(rec, ConstBytes(image.data(), image.size()));
    visitFields(*this, writer);
    // Guards the offset table: after a field is added or resized, the last one must still end at
    // the record size. The assertion works in debug builds only.
    Q_ASSERT_X(
        writer.end() == size_t(RecordSize), "TEventSettings", "fields do not fill the record");
    if (!writer.ok()) return false;
    // Handed over only after the writer's check, so the caller never gets a half-valid record.
    bytes = out;
    return true;
}

// Collects the new-event defaults that come from the program's configuration, so that the
// initialisation below takes them as an argument and can be run with other values.
TNewEventOptions NewEventOptions()
{
    TNewEventOptions options;
    options.StationPort1 = TrknConfig.SIPortStation1;
    options.StationPort2 = TrknConfig.SIPortStation2;
    options.StationBaud1 = TrknConfig.SIBaudRateStation1;
    options.StationBaud2 = TrknConfig.SIBaudRateStation2;
    options.ClassNameLength = TrknConfig.ClassLength;
    options.ClubNameLength = TrknConfig.ClubShortNameLength;
    options.NatCodeLength = TrknConfig.NatCodeLength;
    return options;
}

// Fills a record with the defaults of a new event. The date and the configured values come in as
// arguments, but the stage titles and fee names depend on the language LangText uses at the time
// of the call and are then stored with the event.
void InitEventSettingsBuffer(TEventSettings &s, const QDate &today, const TNewEventOptions &options)
{
    s.Header = TRecordHeader();
    s.EventName.clear();
    const TDateRec date {uint16_t(today.day()), uint16_t(today.month()), uint16_t(today.year())};
    // All ten stages begin with the same date, not with consecutive days.
    fill(s.StageDates, date);
    s.F106.fill(0);
    s.F127 = {1, 0};
    set(s.F208, {10, 0, 10});
    s.F214.fill(0);
    fill(s.TeamStage, uint8_t(1));
    s.F226.fill(0);
    fill(s.F233, int16_t(1));
    s.F253 = 1;
    fill(s.MapLocked, uint8_t(0));
    s.F264.fill(0);
    s.ShowAllControls = 1;
    s.ShowCodes = 1;
    s.F276 = 15;
    s.F277 = 0;
    s.MapTemplateOn = 0;
    fill(s.MapZoom, 1.0);
    fill(s.MapScrollX, 0);
    fill(s.MapScrollY, 0);
    fill(s.MapCornerX, 0.0);
    fill(s.MapCornerY, 0.0);
    fill(s.MapFileName, QString());
    fill(s.MapScale, 15.0);
    fill(s.StartDistance, 0.0);
    fill(s.F1459, 0.0);

    set(s.F1519, {1, 1});
    s.AutoClimb = 1;
    s.AutoLength = 1;
    s.CheckCodeDuplicity = 1;
    s.F1529.fill(0);
    s.BigCodes = 1;
    s.F1576 = 1;
    s.DescBoxWidth = 6.0;
    s.DescBoxHeight = 6.0;
    s.F1589 = 48;
    s.DescEventName.clear();
    s.DescColour = 0;
    s.F1638 = 0;
    s.DescAsText = 0;
    s.PrintWindowRect = TRealRect();
    s.F1694 = 1.0;
    s.F1700.fill(0);
    s.F1704 = 150;
    s.DescColourSymbols = 0;
    s.F1707 = 1;
    s.F1708.fill(0);
    s.PlotterAdjustPoints = 1;
    fill(s.PlotterPenMoves, 0.0);
    s.F1818.fill(0);
    s.CentreDot = 0;
    s.NumberDot = 1;
    s.F1832.fill(0);
    s.ConnectDistance = 1.0;
    s.ControlFontHeight = 3.0;
    s.CourseFontHeight = 5.0;
    s.CourseCircle = 5.5;
    set(s.F1858, {3.0, 3.0});
    s.ControlCircle = 4.0;
    s.PlotterFontVertical = 0;
    s.F1878 = 0;
    s.PrintOutputKind = 0;
    s.LineWidth = 0.4;
    set(s.F1887, {1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0});
    set(s.F1965, {10, 0, -1000, -1000, 1000, 1000});
    s.DxfStartBlock = 6010;
    s.DxfControlBlock = 6020;
    s.F1981 = 6030;
    s.DxfFinishBlock = 6040;
    set(s.F1985, {6050, 6060, 6070, 6080, 6090, 6100, 6110, 9000, 0});
    s.CardWidth = 66;
    s.CardHeight = 40;
    s.F2007 = 1;
    s.CardVertical = 0;
    s.CardHorizontal = 0;
    s.CardFieldsInRow = 7;
    s.CardFields = 21;
    s.CardPages = 0;
    s.F2019 = 2;
    s.CardCodeWithNumber = 0;
    s.PlotterAdjustWithPen = 1;
    s.BackgroundStageMask = 0;
    s.DimmedMap = 0;
    s.OverprintColour = 0xFF00FF;
    s.ControlLetters = 1;
    s.F2031 = 1;
    s.FirstControlCode = 31;
    s.StagePlaces.clear();
    s.StageCourseSetters.clear();
    s.HeaderAddDate = 1;
    s.HeaderAddDayOfWeek = 1;
    s.HeaderAddPlace = 1;
    s.HeaderAddStageNo = 0;
    s.HeaderAddOrganiser = 1;
    s.DescAddYear = 0;
    s.DescAddDate = 1;
    s.DescDayOfWeekMode = 1;
    s.DescAddPlace = 0;
    s.DescAddStageNo = 0;
    // The title is put straight behind the stage number, hence the leading dot: stage 3 gives
    // "3.stage". It is cut to the 10 characters the record field holds.
    s.StageTitle = (QLatin1Char('.') + LangText("etapa", "stage")).left(10);
    s.ShortStageTitle = (QLatin1Char('.') + LangText("E", "S")).left(10);
    s.ScoreControlNumbers = 1;
    s.F2267 = 5;
    s.F2268 = 0;
    set(s.F2275, {8, 32, 0, 0, 1, 3, 4, 7, 33, 0, 0, 0});
    s.F2299.fill(0);
    s.F2360.fill(0);
    for (int stage = 1; stage <= MaxStages; ++stage)
        fill(s.StageTimes[stage], TStageTimeEntry());
    fill(s.F2800, int16_t(0));
    set(s.F2820, {1, 1});
    s.F2824.fill(0);
    s.SavedStage = 1;
    s.StageCount = 1;
    setOptions(s.F2839, 2839, {{2849, 1}});

    for (int i = 1; i <= 10; ++i) {
        // Ten names from "Fee 1" to "Fee 10", in the user's language, cut to the field's 20
        // characters.
        s.FeeNames[i]
            = (LangText("Poplatek", "Fee") + QLatin1Char(' ') + QString::number(i)).left(20);
        s.FeeAmounts[i] = 0;
    }
    s.F3103.fill(0);
    s.StartNoLength = 8;
    s.F3123.fill(0);
    s.StartNoType = 0;
    setOptions(s.F3127, 3127, {{3131, 1}});
    setOptions(s.F3200, 3200, {{3200, 3}, {3206, 1}, {3208, 1}, {3238, 150}});
    // The reals follow setOptions, which would otherwise zero them. They fit between its single
    // bytes: the one at 3232 ends at 3237, right before the byte set at 3238.
    setReal(s.F3200, 3200, 3214, 1.0);
    setReal(s.F3200, 3200, 3220, 2.0);
    setReal(s.F3200, 3200, 3232, 1.0);
    s.TicketPrinter = 0;
    s.TicketPrinterPort = 1;
    s.TicketsPerRow = 1;
    s.PrintTickets = 0;
    setOptions(s.F3250, 3250, {{3252, 3}, {3260, 1}, {3266, 1}, {3268, 1}, {3270, 1}});
    setReal(s.F3250, 3250, 3254, 4.0);
    s.QueueRecalc = 1;
    s.ECardAction = 0;
    setOptions(s.F3278, 3278,
        {{3318, 1}, {3320, 1}, {3324, 1}, {3326, 1}, {3336, 1}, {3338, 1}, {3340, 1}, {3342, 1},
            {3344, 1}, {3346, 10}});
    set(s.ImportColumns,
        {TColumnSpan {0, 0}, TColumnSpan {8, 32}, TColumnSpan {1, 3}, TColumnSpan {4, 7},
            TColumnSpan {33, 33}, TColumnSpan {0, 0}, TColumnSpan {0, 0}, TColumnSpan {46, 55},
            TColumnSpan {0, 0}, TColumnSpan {0, 0}, TColumnSpan {35, 38}, TColumnSpan {40, 44},
            TColumnSpan {0, 0}, TColumnSpan {0, 0}});
    setOptions(s.F3364, 3364, {{3366, 10}, {3368, 26}, {3370, 32}, {3372, 10}});
    // Ports, rates and the name lengths further down take one byte each in the record, so the
    // configured values must lie in 0..255.
    s.StationPort1 = uint8_t(options.StationPort1);
    s.StationPort2 = uint8_t(options.StationPort2);
    s.F3378.fill(0);
    s.StationBaud2 = uint8_t(options.StationBaud2);
    s.StationBaud1 = uint8_t(options.StationBaud1);
    setOptions(s.F3382, 3382,
        {{3382, 15}, {3384, 20}, {3386, 1}, {3388, 14}, {3390, 20}, {3392, 1}, {3400, 1}, {3402, 1},
            {3404, 1}});
    s.PrintSplitTimes = 1;
    s.F3408 = 0;
    s.F3423.fill(0);
    s.CheckMinutes = 3;
    s.StartMinutes = 1;
    s.CheckCheckTime = 1;
    s.CheckStartTime = 0;
    s.ReadStartTime = 0;
    s.ReadFinishTime = 1;
    s.SplitColumns = 16;
    s.BackupDrive = QStringLiteral("C");
    s.MinDisplaySeconds = 4;
    s.ElectronicPunching = 0;
    s.RankingCoefficient = 100;
    s.PrintCompetitor = 0;
    s.Organiser.clear();
    s.F3548.clear();
    s.ClassNameLength = uint8_t(options.ClassNameLength);
    s.ClubNameLength = uint8_t(options.ClubNameLength);
    s.NatCodeLength = uint8_t(options.NatCodeLength);
    s.StartGroupCount = 3;
    s.FeeCount = 0;
    s.CardFeeMode = 0;
    s.CardFeeStages = 0;
    s.CardRentFee = 0;
    s.TimeFeeMode = 0;
    s.DefaultEntryType = 2;
    s.EarlyEntry = 80;
    s.NormalEntry = 100;
    s.LateEntry = 150;
    s.InPlaceEntry = 200;
    s.EntryFeeStages = 0;
    s.VisibleColumns = 2147483647;
    s.SeparationRounds = 1;
    s.ImportFormatName.clear();
    s.ExportFormatName.clear();
    s.MultistageKind = 0;
    s.F3637 = 0;
    s.NameLength = 25;
    // A new event carries the running program's version, since opening an event upgrades it by the
    // version its settings hold.
    s.StoredDataVersion = Product::ProgramVersion;
    s.TicketPortName = QStringLiteral("\\\\.\\COM18");
    setOptions(s.F3657, 3657, {{3659, 1}});
}

// Resets the global buffer with today's date and the current configuration; settings in it that
// were not written are lost.
void InitEventSettingsBuffer()
{
    InitEventSettingsBuffer(EventSettingsBuf, QDate::currentDate(), NewEventOptions());
}

// Writes the settings as record 1 of their kind, with the stage now selected stored as SavedStage.
void SaveEventSettings()
{
    EventSettingsBuf.SavedStage = int16_t(CurrentStage);
    // The flag is put back after the write, so saving the settings alone neither marks the event
    // as changed nor hides a change made before.
    const bool changed = DataChanged;
    GotoRecord(rkEventSettings, 1);
    WriteRecord(rkEventSettings);
    DataChanged = changed;
}

// The date of one stage, with the weekday in front when the header option asks for it. The date
// itself appears whatever HeaderAddDate says. An invalid stage gives an empty text, and the check
// has to precede the array access.
QString StageDateText(int stage)
{
    if (!IsValidStage(stage)) return QString();
    const TDateRec &date = EventSettingsBuf.StageDates[stage];
    QString text;
    if (EventSettingsBuf.HeaderAddDayOfWeek)
        text = DayNameLong(QDate(date.Year, date.Month, date.Day));
    return text + QLatin1Char(' ') + DateRecToStr(date);
}

// The event name, followed by the current stage when the option is on: "Cup" in stage 2 becomes
// "Cup 2.stage" with the default English title.
QString EventNameText()
{
    QString text = EventSettingsBuf.EventName;
    if (EventSettingsBuf.HeaderAddStageNo)
        text += QLatin1Char(' ') + QString::number(CurrentStage) + EventSettingsBuf.StageTitle;
    return text;
}

// Joins the parts switched on for the header, in the order weekday, date, place, organiser; each
// part after the weekday brings its own space in front. The result is empty for an invalid current
// stage or when all four options are off.
QString EventDatePlaceText()
{
    // The current stage indexes both the dates and the list of places below, so it is checked
    // before either is used.
    if (!IsValidStage(CurrentStage)) return QString();
    const TEventSettings &s = EventSettingsBuf;
    const TDateRec &date = s.StageDates[CurrentStage];
    QString text;
    if (s.HeaderAddDayOfWeek) text += DayNameLong(QDate(date.Year, date.Month, date.Day));
    if (s.HeaderAddDate) text += QLatin1Char(' ') + DateRecToStr(date);
    if (s.HeaderAddPlace)
        text += QLatin1Char(' ') + SplitPipeList(s.StagePlaces).at(CurrentStage - 1);
    if (s.HeaderAddOrganiser) text += QLatin1Char(' ') + s.Organiser;
    return text;
}

// Name and date line separated by a bar. The bar is left out only when the second text is wholly
// empty; an empty place with its option on still adds a space and so keeps the bar.
QString ReportHeaderText()
{
    const QString datePlace = EventDatePlaceText();
    if (datePlace.isEmpty()) return EventNameText();
    return EventNameText() + QLatin1Char('|') + datePlace;
}

// Splits a text in which each item is closed by a bar, and returns exactly ten items whatever the
// input, so a caller may index it by stage number minus 1. "A||C|" gives "A", an empty item, "C"
// and seven more empty ones. Text behind the last bar is not an item and is dropped.
QStringList SplitPipeList(const QString &text)
{
    QStringList items;
    qsizetype from = 0;
    for (int k = 0; k < 10; ++k) {
        const qsizetype bar = from <= text.size() ? text.indexOf(QLatin1Char('|'), from) : -1;
        if (bar < 0) {
            items.append(QString());
            // Moves past the end of the text, so the remaining rounds skip the search and only add
            // empty items.
            from = text.size() + 1;
            continue;
        }
        // Items longer than 40 characters are cut; the search still goes on behind the bar, so the
        // following items keep their places.
        items.append(text.mid(from, bar - from).left(40));
        from = bar + 1;
    }
    return items;
}

// The inverse of SplitPipeList: each of the ten items is closed by a bar, the last one too,
// because the splitter ignores an unclosed item. Missing items become empty and those after the
// tenth are left out. The ten bars count towards the 99 characters of StagePlaces, leaving 89 for
// the names.
QString JoinPipeList(const QStringList &items)
{
    QString text;
    for (int k = 0; k < 10; ++k)
        text += items.value(k) + QLatin1Char('|');
    return text;
}

// Creating a TFLAG resets the global settings buffer to the new-event defaults, so it must happen
// before an event's settings are read into that buffer.
TFLAG::TFLAG()
{
    RecordKind = rkEventSettings;
    InitEventSettingsBuffer();
    // Comes after the reset, so that Rec starts with the same defaults. The qualified name calls
    // this class's own version, as a constructor would in any case.
    TFLAG::LoadFromBuffer();
}

// Replaces the whole of Rec; edits not yet passed on by StoreToBuffer are lost.
void TFLAG::LoadFromBuffer()
{
    Rec = EventSettingsBuf;
}

// Replaces the whole buffer, including fields changed there since the last LoadFromBuffer. It
// writes no file and leaves DataChanged alone.
void TFLAG::StoreToBuffer()
{
    EventSettingsBuf = Rec;
}

// Takes the pointer by reference so that the caller's own variable becomes null; calling it again,
// or with a null pointer, does nothing.
void TFLAG::FreeAndNil(TFLAG *&object)
{
    delete object;
    object = nullptr;
}
