#pragma once
// The event settings record: everything that belongs to the whole event and is not a record of
// its own. It is the only record of its working file and lives in one global buffer,
// EventSettingsBuf, whose fields every subsystem reads directly.
//
// On disk it is a packed little-endian image of RecordSize bytes, read and written field by
// field at fixed offsets. A field that was not changed since the image was read keeps its bytes
// exactly (string tails, odd reals), so reading and writing an event never alters what the user
// did not touch. Fields named F<offset> are stored, copied and defaulted; the modules that use
// them give them their names. Per-stage arrays are indexed by stage 1..10.

#include "common/SubUtil.h"
#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <array>
#include <cstdint>

// A time entry of a stage; entry 1 is the stage's zero time.
struct TStageTimeEntry
{
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Hundredths = 0;
};

// Begin and end positions (1-based columns) of a field in fixed-width import lines.
struct TColumnSpan
{
    uint8_t Begin = 0;
    uint8_t End = 0;
};

// The indexes of TEventSettings::ImportColumns.
enum TImportColumn : int {
    icClass = 1,
    icName,
    icClub,
    icRegistration,
    icLicence,
    icStartTime,
    icResult,
    icECard,
    icStartNumber,
    icStartSequence,
    icRanking,
    icRankingPoints,
    icWreId,
    icCountry,
};

struct TEventSettings
{
    static constexpr int RecordSize = 3666;

    TRecordHeader Header; // 0
    QString EventName; // 5, event name for reports (40)
    TPerStage<TDateRec> StageDates; // 46
    std::array<uint8_t, 21> F106 {}; // reserved
    std::array<uint8_t, 2> F127 {};
    std::array<uint8_t, 79> F129 {};
    TArray1<int16_t, 3> F208;
    std::array<uint8_t, 2> F214 {}; // reserved
    TPerStage<uint8_t> TeamStage; // 216, the stage holds relays or team classes
    std::array<uint8_t, 7> F226 {}; // reserved
    TPerStage<int16_t> F233;
    uint8_t F253 = 0;
    TPerStage<uint8_t> MapLocked; // 254, the stage's controls cannot be moved on the map
    std::array<uint8_t, 10> F264 {};
    uint8_t ShowAllControls = 0; // 274, the map shows every point of the stage, not only courses
    uint8_t ShowCodes = 0; // 275, the map writes the codes beside the points
    uint8_t F276 = 0;
    uint8_t F277 = 0;
    uint8_t MapTemplateOn = 0; // 278, the map template is shown and printed
    TPerStage<double> MapZoom; // 279
    TPerStage<int32_t> MapScrollX; // 339
    TPerStage<int32_t> MapScrollY; // 379
    // 419, 479: the bottom-left corner of the map picture in map millimetres, y upwards.
    TPerStage<double> MapCornerX;
    TPerStage<double> MapCornerY;
    TPerStage<QString> MapFileName; // 539, map picture file (79)
    TPerStage<double> MapScale; // 1339, in thousands: 15.0 is 1:15 000
    TArray1<double, 10> StartDistance; // 1399, per start number: km to the map start point
    TArray1<double, 10> F1459; // per start number
    TArray1<int16_t, 2> F1519;
    int16_t AutoClimb = 0; // 1523
    int16_t AutoLength = 0; // 1525
    int16_t CheckCodeDuplicity = 0; // 1527, warn of a code already on the course
    std::array<uint8_t, 46> F1529 {}; // course-setting options
    uint8_t BigCodes = 0; // 1575, codes above 255 allowed
    uint8_t F1576 = 0;
    double DescBoxWidth = 0; // 1577, mm
    double DescBoxHeight = 0; // 1583, mm
    int16_t F1589 = 0;
    QString DescEventName; // 1591, event name of the control descriptions (35)
    std::array<uint8_t, 10> F1627 {};
    uint8_t DescColour = 0; // 1637, 0 black, 1 course colour
    uint8_t F1638 = 0;
    std::array<uint8_t, 30> F1639 {};
    uint8_t DescAsText = 0; // 1669
    TRealRect PrintWindowRect; // 1670, mm, y upwards: left, top, right, bottom
    double F1694 = 0;
    std::array<uint8_t, 4> F1700 {};
    int16_t F1704 = 0;
    uint8_t DescColourSymbols = 0; // 1706
    uint8_t F1707 = 0;
    std::array<uint8_t, 84> F1708 {};
    int16_t PlotterAdjustPoints = 0; // 1792
    TArray1<double, 4> PlotterPenMoves; // 1794, mm: before X, Y, after X, Y
    std::array<uint8_t, 12> F1818 {};
    uint8_t CentreDot = 0; // 1830
    uint8_t NumberDot = 0; // 1831, dot after 6, 8 and 9
    std::array<uint8_t, 2> F1832 {};
    double ConnectDistance = 0; // 1834, mm
    double ControlFontHeight = 0; // 1840, mm
    double CourseFontHeight = 0; // 1846, mm
    double CourseCircle = 0; // 1852, mm
    TArray1<double, 2> F1858;
    double ControlCircle = 0; // 1870, mm
    int16_t PlotterFontVertical = 0; // 1876
    uint8_t F1878 = 0; // reserved
    int16_t PrintOutputKind = 0; // 1879, 0 screen, 1 plotter, 2 DXF, 3 printer, 4 BMP
    double LineWidth = 0; // 1881, mm
    TArray1<double, 7> F1887;
    std::array<uint8_t, 36> F1929 {};
    TArray1<int16_t, 6> F1965;
    // 1977, 1979, 1983: DXF block numbers x 10 of the start, the control and the finish.
    int16_t DxfStartBlock = 0;
    int16_t DxfControlBlock = 0;
    int16_t F1981 = 0;
    int16_t DxfFinishBlock = 0;
    TArray1<int16_t, 9> F1985;
    int16_t CardWidth = 0; // 2003, mm
    int16_t CardHeight = 0; // 2005, mm
    int16_t F2007 = 0;
    int16_t CardVertical = 0; // 2009
    int16_t CardHorizontal = 0; // 2011
    int16_t CardFieldsInRow = 0; // 2013
    int16_t CardFields = 0; // 2015
    int16_t CardPages = 0; // 2017, 0 both sides, 1 front, 2 back
    int16_t F2019 = 0;
    uint8_t CardCodeWithNumber = 0; // 2021
    uint8_t PlotterAdjustWithPen = 0; // 2022
    uint16_t BackgroundStageMask = 0; // 2023, bit n - 1: stage n shown under the current one
    uint8_t DimmedMap = 0; // 2025
    uint32_t OverprintColour = 0; // 2026, 0x00BBGGRR
    uint8_t ControlLetters = 0; // 2030, set to 1 on open: 1 numbers, 0 letters (ControlLabel.h)
    uint8_t F2031 = 0; // map display option
    int16_t FirstControlCode = 0; // 2032
    QString StagePlaces; // 2034, JoinPipeList of ten places (99)
    QString StageCourseSetters; // 2134, same form (99)
    uint8_t HeaderAddDate = 0; // 2234
    uint8_t HeaderAddDayOfWeek = 0;
    uint8_t HeaderAddPlace = 0;
    uint8_t HeaderAddStageNo = 0;
    uint8_t HeaderAddOrganiser = 0;
    uint8_t DescAddYear = 0; // 2239
    uint8_t DescAddDate = 0;
    uint8_t DescDayOfWeekMode = 0; // 0 none, 1 short, 2 full
    uint8_t DescAddPlace = 0;
    uint8_t DescAddStageNo = 0;
    QString StageTitle; // 2244 (10)
    QString ShortStageTitle; // 2255 (10)
    uint8_t ScoreControlNumbers = 0; // 2266, numbers on the controls of free-order courses
    uint8_t F2267 = 0;
    uint8_t F2268 = 0;
    std::array<uint8_t, 6> F2269 {};
    TArray1<int16_t, 12> F2275;
    std::array<uint8_t, 61> F2299 {};
    std::array<uint8_t, 40> F2360 {}; // four per-stage byte arrays
    TPerStage<TArray1<TStageTimeEntry, 10>> StageTimes; // 2400
    TPerStage<int16_t> F2800;
    TArray1<int16_t, 2> F2820;
    std::array<uint8_t, 11> F2824 {};
    int16_t SavedStage = 0; // 2835
    int16_t StageCount = 0; // 2837, 1..10
    std::array<uint8_t, 14> F2839 {};
    TArray1<QString, 10> FeeNames; // 2853, additional fees (20 each)
    TArray1<float, 10> FeeAmounts; // 3063
    std::array<uint8_t, 19> F3103 {};
    uint8_t StartNoLength = 0; // 3122, 1..8
    std::array<uint8_t, 2> F3123 {};
    int16_t StartNoType = 0; // 3125, 0 in each stage's run, 1 in the person
    std::array<uint8_t, 73> F3127 {}; // administration options
    std::array<uint8_t, 44> F3200 {}; // finish and readout options
    uint8_t TicketPrinter = 0; // 3244, 0 system printer, 1 TM-U200, 2 Citizen, 3 SPORTident
    uint8_t TicketPrinterPort = 0; // 3245, 0..4 COM1..COM5, 5 TicketPortName, 6 LPT1
    int16_t TicketsPerRow = 0; // 3246, tickets side by side and the buffer size, 1..5
    int16_t PrintTickets = 0; // 3248, tickets buffered after every read-out
    std::array<uint8_t, 26> F3250 {}; // finish and readout options
    uint8_t QueueRecalc = 0; // 3276
    uint8_t ECardAction = 0; // 3277, 0..2
    std::array<uint8_t, 72> F3278 {};
    TArray1<TColumnSpan, 14> ImportColumns; // 3350..3363 and 3409..3422, by TImportColumn
    std::array<uint8_t, 12> F3364 {};
    uint8_t StationPort1 = 0; // 3376, 1..8
    uint8_t StationPort2 = 0; // 3377
    std::array<uint8_t, 2> F3378 {};
    uint8_t StationBaud2 = 0; // 3380, 0 4800, 1 38400
    uint8_t StationBaud1 = 0; // 3381
    std::array<uint8_t, 24> F3382 {};
    int16_t PrintSplitTimes = 0; // 3406, tickets carry the split-time table
    uint8_t F3408 = 0;
    std::array<uint8_t, 81> F3423 {};
    uint8_t CheckMinutes = 0; // 3504, 0..20
    uint8_t StartMinutes = 0; // 3505, 0..20
    uint8_t CheckCheckTime = 0; // 3506
    uint8_t CheckStartTime = 0; // 3507
    uint8_t ReadStartTime = 0; // 3508
    uint8_t ReadFinishTime = 0; // 3509
    uint8_t SplitColumns = 0; // 3510, 5..50
    QString BackupDrive; // 3511 (1)
    uint8_t MinDisplaySeconds = 0; // 3513, live results hold a shown record 1..60 s
    uint8_t ElectronicPunching = 0; // 3514, 0 none, 1 SPORTident
    uint8_t RankingCoefficient = 0; // 3515
    uint8_t PrintCompetitor = 0; // 3516
    QString Organiser; // 3517 (30)
    QString F3548; // (20)
    uint8_t ClassNameLength = 0; // 3569
    uint8_t ClubNameLength = 0; // 3570
    uint8_t NatCodeLength = 0; // 3571
    uint8_t StartGroupCount = 0; // 3572, 1..10
    uint8_t FeeCount = 0; // 3573, 0..10
    uint8_t CardFeeMode = 0; // 3574, 0 one amount, 1 per class
    uint8_t CardFeeStages = 0; // 3575, 0 total, 1 per stage
    float CardRentFee = 0; // 3576
    uint8_t TimeFeeMode = 0; // 3580, 0 per cent, 1 added amount, 2 class table
    uint8_t DefaultEntryType = 0; // 3581, 1 early, 2 normal, 3 late, 4 in place
    float EarlyEntry = 0; // 3582
    float NormalEntry = 0;
    float LateEntry = 0;
    float InPlaceEntry = 0;
    uint8_t EntryFeeStages = 0; // 3598
    int32_t VisibleColumns = 0; // 3599, bit n (from 1) shows optional column n
    uint8_t SeparationRounds = 0; // 3603
    QString ImportFormatName; // 3604 (15)
    QString ExportFormatName; // 3620 (15)
    uint8_t MultistageKind = 0; // 3636, 0 multi-stage event, 1 event series
    uint8_t F3637 = 0;
    uint8_t NameLength = 0; // 3638
    int16_t StoredDataVersion = 0; // 3639
    QString TicketPortName; // 3641 (10)
    std::array<uint8_t, 5> F3652 {};
    std::array<uint8_t, 9> F3657 {};

    // Takes the fields from a stored image; false, with nothing changed, when `bytes` is not
    // RecordSize long.
    bool decode(const QByteArray &bytes);
    // The stored image; false when a real cannot be stored (NaN or out of range), and then
    // nothing should be written.
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {}; // the bytes the fields were last read from
};

// The event settings of the open event.
extern TEventSettings EventSettingsBuf;

// What a new event takes over from the program options.
struct TNewEventOptions
{
    int StationPort1 = 4;
    int StationPort2 = 3;
    int StationBaud1 = 1;
    int StationBaud2 = 1;
    int ClassNameLength = 6;
    int ClubNameLength = 3;
    int NatCodeLength = 4;
};
TNewEventOptions NewEventOptions();

// Fills `settings` with the defaults of a new event; bytes that have no default keep what the
// buffer held before.
void InitEventSettingsBuffer(
    TEventSettings &settings, const QDate &today, const TNewEventOptions &options);
// The same on EventSettingsBuf, dated today, with the current program options.
void InitEventSettingsBuffer();

// Writes EventSettingsBuf, with the current stage as SavedStage, as the one record of the
// settings working file. Throws EInOutError when the file cannot be written. Storing the
// settings is part of saving or opening the event, not a change of the user's data, so
// DataChanged keeps its value.
void SaveEventSettings();

QString StageDateText(int stage);
QString EventNameText();
QString EventDatePlaceText();
// Event name and, after "|", date and place: the two header lines of lists and sheets.
QString ReportHeaderText();
// Ten texts of at most 40 characters from a "|"-terminated list; a text whose "|" is missing is
// empty.
QStringList SplitPipeList(const QString &text);
QString JoinPipeList(const QStringList &items);

// The record object of the event settings.
class TFLAG : public TAbsObject
{
public:
    // A new event's defaults: resets EventSettingsBuf and copies it.
    TFLAG();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    static void FreeAndNil(TFLAG *&object);

    TEventSettings Rec;
};
