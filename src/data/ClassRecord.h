#pragma once
// The class record: a category of competitors with its course and settings in each stage. It
// lives in its own record file only (never in a table), and its record number is its id.
// Layout, image keeping and buffer reset work as in EntryRecords.h. Per-stage arrays are
// indexed by stage 1..10, relay legs by leg 1..10, entry types by type 1..4; fields named
// F<offset> have no reader yet and keep their bytes and defaults.

#include "data/Def_Zav.h"
#include "data/RecordFields.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>

struct TClassRecord
{
    static constexpr int RecordSize = 1307;

    TRecordHeader Header; // 0, id = class id = record number
    uint16_t StageSet = 0; // 5, bit s - 1: the class runs in stage s
    uint8_t F7 = 0; // read by the map and description printing
    uint16_t F8 = 0; // read by the import of relay variants
    QString Name; // 10, the key (10)
    TPerStage<int16_t> Course; // 21, course id of the stage, 0 none
    int16_t EntryCount = 0; // 41, planned competitors or teams
    uint16_t TeamsCreated = 0; // 43, the highest team number with a team-variant record
    uint16_t F45 = 0;
    uint16_t F47 = 0;
    uint16_t F49 = 0;
    TPerStage<uint16_t> Emit; // 51, EMIT cards used
    TPerStage<uint8_t> TextDescriptions; // 71
    std::array<uint8_t, 50> F81 {};
    uint16_t F131 = 0;
    uint16_t F133 = 0;
    int16_t VacantCount = 0; // 135
    uint16_t F137 = 0;
    int16_t DrawGroups = 0; // 139
    TPerStage<uint8_t> ScoringMode; // 141, TScoringMode
    std::array<uint8_t, 6> F151 {};
    TPerStage<uint8_t> TeamMode; // 157, team evaluation 0..4
    TArray1<TPerStage<float>, 4> EntryFees; // 167, [entry type][stage]; type 2 is the normal fee
    float ClassCardFee = 0; // 327, card rent of the class
    TPerStage<uint16_t> TimeLimit; // 331, minutes
    TPerStage<uint8_t> Loss; // 351
    uint8_t F361 = 0;
    TPerStage<TArray1<uint8_t, 10>> LegCourse; // 362, [stage][leg]: course id of a relay leg
    TPerStage<TArray1<uint8_t, 10>> LegCourseLeg; // 462, the leg of that course it runs
    TPerStage<uint8_t> CombinedLegs; // 562, relay legs combined from courses; 0 the course's
    TPerStage<uint8_t> Tenths; // 572, result precision: 0 seconds, 1 tenths, 2 hundredths
    TPerStage<uint8_t> EarlyEnd; // 582
    TPerStage<TArray1<uint8_t, 7>> OmitLegs; // 592, ended by 0
    uint8_t F662 = 0;
    std::array<uint8_t, 4> F663 {}; // no field; zero in a new class
    TPerStage<double> FirstStart; // 667, minutes after the stage's zero time
    TPerStage<uint16_t> FirstStartNo; // 727
    uint16_t F747 = 0;
    TPerStage<double> StartInterval; // 749, minutes
    TPerStage<double> LastStart; // 809
    TPerStage<uint16_t> F869;
    uint16_t ChaseEnd = 0; // 889
    TPerStage<uint8_t> DrawMethod; // 891
    TPerStage<uint8_t> F901; // read by the automatic results window
    TPerStage<uint8_t> Drawn; // 911
    int16_t VacantPlacing = 0; // 921
    TPerStage<uint8_t> F923;
    uint8_t ClassGroup = 0; // 933
    std::array<uint8_t, 9> F934 {};
    TPerStage<uint8_t> ValidStage; // 943, the stage counts in the total
    uint8_t OrderInGroup = 0; // 953
    std::array<uint8_t, 9> F954 {};
    TPerStage<uint8_t> AdvanceCount; // 963
    TArray1<TPerStage<uint8_t>, 3> F973; // the classes editor reads the first
    TPerStage<uint8_t> F1003;
    TPerStage<uint8_t> FinishedCount; // 1013, results written in the stage
    TPerStage<uint8_t> Listed; // 1023, taken into a list of each class once
    TPerStage<uint32_t> F1033;
    uint32_t F1073 = 0;
    TPerStage<uint8_t> ResultsPrinted; // 1077
    TPerStage<uint8_t> F1087;
    uint16_t PrintGroup = 0; // 1097
    uint16_t PrintOrder = 0; // 1099
    QString StartListReport; // 1101 (20)
    QString StartListTotalReport; // 1122 (20)
    QString ResultsReport; // 1143 (20)
    QString ResultsTotalReport; // 1164 (20)
    uint16_t PressCount = 0; // 1185
    uint16_t PrizeCount = 0; // 1187
    uint16_t F1189 = 0;
    QString StartListRelayReport; // 1191 (20)
    QString F1212; // (20)
    QString ResultsRelayReport; // 1233 (20)
    uint8_t F1254 = 0;
    uint8_t F1255 = 0;
    TPerStage<uint16_t> MapCount; // 1256, maps of the class in the stage
    uint8_t Penalty = 0; // 1276, minutes per mistake
    uint16_t F1277 = 0;
    std::array<uint8_t, 4> F1279 {};
    uint8_t F1283 = 0;
    std::array<uint8_t, 23> F1284 {};

    bool decode(const QByteArray &bytes);
    bool encode(QByteArray &bytes) const;

private:
    std::array<uint8_t, RecordSize> image {};
};

extern TClassRecord ClassBuf;

// The defaults of a new class, running in every stage. Its draw method is 8 in every stage
// when the event's current stage is a team stage, else 5.
void InitClassBuffer(TClassRecord &rec);
void InitClassBuffer();

// The record object of a class.
class TKategorie : public TAbsObject
{
public:
    TKategorie();
    void LoadFromBuffer() override;
    void StoreToBuffer() override;
    // The first 10 characters of the name as given.
    static QString MakeKey(const QString &name);

    // A new object of the class with that id, of the n-th class in key order, or of the class
    // whose key is the name's; nullptr when there is none.
    static TKategorie *CreateById(int id);
    static TKategorie *CreateNth(int n);
    static TKategorie *FindName(const QString &name);
    static void FreeAndNil(TKategorie *&object);

    // The class's course of the stage into CourseBuf, reset when the class has none.
    bool SeekCourse(int stage) const;
    // Of that course: km, metres, number of controls.
    double CourseLength(int stage) const;
    int CourseClimb(int stage) const;
    int CourseControls(int stage) const;
    // The branch-1 code at a position of the course.
    int CourseCodeAt(int position, int stage) const;
    // The code of the n-th control (code 31..599) among positions 1..70; 0 when there are fewer;
    // n = 0 gives the code at position 1.
    int NthControlCode(int stage, int n) const;
    // Relay legs of the stage: the combined legs when set, else the legs of the course, 1
    // without a course.
    int LegCount(int stage) const;
    int CourseOfLeg(int stage, int leg) const;

    TClassRecord Rec;
};
