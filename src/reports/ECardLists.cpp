/*
 * Prints two start lists of the current stage, one in card number order and one in start time
 * order. Both walk the stage's runs and note a sort key with the run id, sort these entries, then
 * read each run again by id and print its line. The helpers work on shared record buffers:
 * loadRunRecords has to fill them before runParts or startNumber is called, and RunBuf is saved
 * and put back around reads of other records. The starter's list also depends on
 * StarterListSettings, which the program options reader loads and resets.
 */
#include "reports/ECardLists.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TeamRecords.h"
#include "platform/MyIniFile.h"
#include "reports/ListBuilder.h"

#include <QtCore/QList>
#include <algorithm>

TStarterListSettings StarterListSettings;

void LoadStarterListSettings(const TMyIniFile &ini)
{
    StarterListSettings.StarterListCourse
        = ini.ReadBool(QStringLiteral("Options"), QStringLiteral("StarterListCourse"), false);
}

void ResetStarterListSettings()
{
    // Assigning a fresh object takes the defaults from the member initialisers, so a field added
    // to the struct is reset too.
    StarterListSettings = TStarterListSettings();
}

namespace {

// The call matters, not the value: initialising this constant registers the two functions during
// the program's static initialisation. Without it the setting would not be loaded or reset through
// the options.
[[maybe_unused]] const bool optionsAdded
    = AddProgramOptionsReader(&LoadStarterListSettings, &ResetStarterListSettings);

constexpr int GaugeEvery = 100;

// Pads on the left but never cuts: 12345 in a width of 4 still prints five digits and pushes the
// rest of the line along.
QString right(int n, int width)
{
    return QString::number(n).rightJustified(width);
}

// Card 0 stands for no card and becomes blanks of the same width, so the columns after it keep
// their place.
QString cardText(int32_t card, int width)
{
    return card == 0 ? Spaces(width) : right(card, width);
}

// The run in RunBuf with its competitor, class and club read into their buffers; an empty
// competitor, class or club where one is missing.
void loadRunRecords()
{
    // Callers go on using RunBuf after this, so the run is kept here and restored at the end,
    // whatever the reads do to the buffers.
    const TRunRecord run = RunBuf;
    if (!ReadRecordById(rkPerson, run.Id_Comp)) InitPersonBuffer();
    if (run.Id_Categ == 0 || !ReadRecordById(rkClass, run.Id_Categ)) InitClassBuffer();
    const int club = PersonBuf.Id_Club;
    if (club == 0 || club == VacantClubId || !ReadRecordById(rkClub, club)) {
        // The names are cleared on top of the defaults, so the club column is blank when there is
        // no club to show.
        InitClubBuffer();
        ClubBuf.ShortName.clear();
        ClubBuf.Name.clear();
    }
    RunBuf = run;
}

// Class, id, name, club and national code of the loaded run, as both lists begin.
QString runParts()
{
    const TEventSettings &s = EventSettingsBuf;
    return FitWidth(ClassBuf.Name, 10) + QLatin1Char(' ') + right(RunBuf.Id_Comp, 5)
        + QLatin1Char(' ') + PadRight(PersonBuf.Name, s.NameLength)
        + FitWidth(ClubBuf.ShortName, s.ClubNameLength)
        + FitWidth(PersonBuf.NatCode, s.NatCodeLength) + QLatin1Char(' ')
        + PackedTimeToStr(RunBuf.StartTime);
}

// A relay leg shows its team's start number; an individual run its own.
QString startNumber(int stage)
{
    // The team's number is the class's first number of the stage plus the team's order less one:
    // first number 101 and team 3 give 103. ClassBuf must already hold the run's class. A team
    // that cannot be read leaves 0, printed as five blanks.
    if (RunBuf.Leg == 0) return StartNoText();
    const TRunRecord run = RunBuf;
    int number = 0;
    if (ReadRecordById(rkTeam, run.Id_Team))
        number = ClassBuf.FirstStartNo[stage] + TeamBuf.NoInCateg - 1;
    RunBuf = run;
    return number == 0 ? Spaces(5) : right(number, 5);
}

} // namespace

bool WriteECardStartList(TReportMode mode)
{
    const int stage = CurrentStage;
    TReportLines lines;
    int32_t count = 0;
    // The sink is opened before the gauge starts, so this early return leaves no gauge running.
    if (!OpenReportSink(mode, count, lines)) return false;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"),
        RecordCount(rkRun) + RecordCount(rkPerson));
    int counter = 0;
    struct Entry
    {
        // Only the sort key and the run id are held; the whole record is read again when its line
        // is printed.
        int32_t card;
        int32_t runId;
    };
    QList<Entry> entries;
    WalkStageRuns(stage, [&] {
        if (++counter % GaugeEvery == 0) GaugeStep(counter);
        if (!ListOptions.ECardsLentOnly || RunBuf.ChipLent)
            entries.append({RunBuf.ChipNo, RunBuf.Header.Id});
        return false;
    });
    // Equal cards are ordered by run id, because std::sort alone promises no order among equals.
    // Entries with card 0 come ahead of all positive numbers.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.card != b.card ? a.card < b.card : a.runId < b.runId;
    });
    int k = 0;
    for (const Entry &e : std::as_const(entries)) {
        if (++counter % GaugeEvery == 0) GaugeStep(counter);
        // A run that cannot be read is skipped before k is raised, so the numbering has no gap and
        // the total counts printed lines.
        if (!ReadRecordById(rkRun, e.runId)) continue;
        loadRunRecords();
        ++k;
        const QString line = right(k, 4) + QLatin1Char(' ') + runParts()
            + cardText(RunBuf.ChipNo, 8) + startNumber(stage);
        WriteReportLine(lines, line, count, mode);
    }
    WriteReportLine(lines, QString(), count, mode);
    WriteReportLine(
        lines, LangText("Celkem", "Total") + QLatin1Char(':') + QString::number(k), count, mode);
    GaugeStop();
    return CloseReportSink(mode, lines,
        LangText("Startovka dle e-průkazů", "Start list by e-cards"), ReportHeaderText(), 80);
}

bool WriteStarterStartList(TReportMode mode, int start)
{
    const int stage = CurrentStage;
    // The stage is checked first because it is then used as an index into TeamStage.
    const bool relayStage = IsValidStage(stage) && EventSettingsBuf.TeamStage[stage] != 0;
    const bool withCourse = StarterListSettings.StarterListCourse;
    TReportLines lines;
    int32_t count = 0;
    if (!OpenReportSink(mode, count, lines)) return false;
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), RecordCount(rkPerson));

    // The runs in start-time order; runs of one start time stay in run key order, in both stores.
    struct Entry
    {
        TPackedTime startTime;
        int32_t runId;
    };
    QList<Entry> entries;
    int counter = 0;
    WalkStageRuns(stage, [&] {
        if (++counter % GaugeEvery == 0) GaugeStep(counter);
        const TRunRecord &run = RunBuf;
        if (!run.Run) return false;
        // An individual stage drops runs that belong to a team but keeps those without a start
        // time, while a relay stage drops runs whose start is at or beyond NoTime.
        if (!relayStage && run.Id_Team != 0) return false;
        if (relayStage && run.StartTime.Minutes >= NoTime.Minutes) return false;
        entries.append({run.StartTime, run.Header.Id});
        return false;
    });
    // The comparison sees only the time, so the sort must be stable to keep runs of one start time
    // in the order of the walk.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return PackedToMinSec(a.startTime) < PackedToMinSec(b.startTime);
    });

    const QString dashes(63, QLatin1Char('-'));
    const QString heading
        = QStringLiteral("<B>") + LangText("Startovní čas", "Start time") + QStringLiteral(": ");
    bool first = true;
    int64_t lastMinute = 0;
    int k = 0;
    int listed = 0;
    for (const Entry &e : std::as_const(entries)) {
        if (!ReadRecordById(rkRun, e.runId)) continue;
        loadRunRecords();
        QString courseName;
        if (start > 0 || withCourse) {
            const int courseId = ClassBuf.Course[stage];
            const TRunRecord run = RunBuf;
            const bool found = courseId > 0 && ReadRecordById(rkCourse, courseId);
            RunBuf = run;
            // With a start chosen, a run without a course is dropped as well. This happens before
            // the minute headings, so runs left out neither open a heading nor count.
            if (start > 0 && (!found || CourseBuf.Code[0][1] != start)) continue;
            if (found) courseName = CourseBuf.Name;
        }
        const TMinSec startTime = PackedToMinSec(RunBuf.StartTime);
        const int64_t m = Trunc(startTime);
        if (first) {
            // Beginning one minute back makes the loop below print just the first run's minute.
            // With a first start at 12 and the next at 15, the headings are 12, then 13, 14 and
            // 15.
            lastMinute = m - 1;
            first = false;
        }
        if (m != lastMinute) {
            // Values from rsWrongPunch up are no clock times. They get a single heading with
            // blanks for the time; the loop would otherwise print a heading for each minute up to
            // that value.
            if (startTime >= double(rsWrongPunch)) {
                WriteReportLine(lines,
                    heading + Spaces(4) + Spaces(2) + Spaces(4) + QLatin1Char(' ') + dashes, count,
                    mode);
            } else {
                for (int64_t j = lastMinute + 1; j <= m; ++j) {
                    WriteReportLine(lines, QStringLiteral(" "), count, mode);
                    WriteReportLine(lines,
                        heading + QString::number(j).rightJustified(4) + Spaces(2)
                            + PackedTimeToDayTime(MinSecToPacked(double(j))) + QLatin1Char(' ')
                            + dashes,
                        count, mode);
                }
            }
            // The line numbers restart under each new minute, while `listed` runs on for the
            // total.
            k = 0;
            lastMinute = m;
        }
        ++k;
        ++listed;
        QString line = right(k, 4) + QLatin1Char(' ') + runParts() + QLatin1Char(' ')
            + cardText(RunBuf.ChipNo, 7) + startNumber(stage);
        if (withCourse) line += QLatin1Char(' ') + courseName.left(11);
        WriteReportLine(lines, line, count, mode);
    }
    WriteReportLine(lines, QString(), count, mode);
    WriteReportLine(lines,
        LangText("Celkem:", "Total:") + QLatin1Char(' ') + QString::number(listed), count, mode);
    GaugeStop();
    QString caption = LangText("Startovka pro startéra", "Start list for start");
    if (start > 0)
        caption += QStringLiteral(" - ") + LangText("Start", "Start") + QLatin1Char(' ')
            + QString::number(start);
    return CloseReportSink(mode, lines, caption, ReportHeaderText(), 90);
}
