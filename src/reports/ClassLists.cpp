/*
 * Makes one sorted text line per competitor, then cuts out the lines of each requested key and
 * turns them into report lines. A sort line holds the key in its first ten columns, the value
 * sorted by in the next ten and the competitor's id after them. write() fixes the stage range,
 * opens the sink and loads persons and runs before writeKey() uses them. The template and start
 * number helpers are given no records as arguments, so the global buffers such as PersonBuf,
 * RunBuf and ClassBuf are filled just before they are called.
 */
#include "reports/ClassLists.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/ResultStatus.h"
#include "reports/ListBuilder.h"
#include "reports/ListRecords.h"
#include "reports/PlaceCalc.h"
#include "reports/ReportTemplate.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Width of both leading fields of a sort line; lineCompetitor, ExtractClassLines and the reading
// of the time in writeKey all depend on the same value.
constexpr int KeyWidth = 10;
// Stage values from this code up are statuses and not times, so only a value below it may be
// averaged, subtracted or given a stage place.
constexpr double FirstStatus = rsWrongPunch;
constexpr int MaxListedPunches = 70;
constexpr int RankingBest = 5;
constexpr int RankingTimes = 3;

// The id starts at column 20, behind the two key fields, and runs to the end of the line.
int lineCompetitor(const QString &line)
{
    return StrToIntRound(line.mid(2 * KeyWidth));
}

QString right(int n, int width)
{
    return QString::number(n).rightJustified(width);
}

// 32000 stands for a run without a place; three blanks keep the columns behind it aligned.
QString placeOrBlank(int32_t place)
{
    return place == 32000 ? Spaces(3) : right(place, 3);
}

constexpr int ResultWidth = 10;

// A result text with no blank in front of itself, which would run into the licence letter or the
// place before it: a score ("400  20.00", and a total of 1000 points or more overflows the
// column), ten or more mistakes ("12mp 45.10"), a penalty time of 100 minutes or more
// ("105.30 2mp"), a run not competing ("nC   45.10").
bool fillsResultColumn(const QString &text)
{
    return !text.isEmpty() && !text.startsWith(QLatin1Char(' '));
}

// A result column of a result list: the run's stage or total result, blank without a run.
// Where the column's lines hold a text that fills it, the column keeps a blank in front and is
// as wide as its widest text, right-aligned, so its lines stay aligned. A width of 0 leaves the
// column as it is.
QString resultColumn(
    const TRunRecord *run, const TClassRecord &cls, int stage, bool total, int width)
{
    const QString text = run ? ResultStatusText(*run, cls, stage, total) : Spaces(ResultWidth);
    return width == 0 ? text : QLatin1Char(' ') + text.rightJustified(width);
}

TMinSec wholeSeconds(TMinSec t)
{
    const int64_t h = MinSecToHundredths(t);
    // Rounds half away from zero: 4549 hundredths give 4500 and 4550 give 4600. Integer division
    // cuts towards zero, so a negative time needs -50 instead of +50 to round the same way.
    return HundredthsToMinSec((h + (h >= 0 ? 50 : -50)) / 100 * 100);
}

// The Czech-style ranking of a "21" class: the mean of the five best ranking points among the
// competitors with a time (B) and the mean of the three best times in minutes (W).
struct RankingBase
{
    bool Active = false;
    // Stays 0 with fewer than five timed competitors, which makes all ranking points of the class
    // 0.
    double B = 0;
    // Stays 0 with fewer than three timed runs; writeKey tests for that before it divides by it.
    double W = 0;
};

// Codes of the run's punches, each changed by the wizard's number, with the control's points.
QString punchedCodes(const TRunRecord &run, int stage)
{
    const bool byCard = EventSettingsBuf.ElectronicPunching != 0;
    // With electronic punching the punches are looked up by card number and its use, otherwise by
    // the competitor's id with use 0.
    const int32_t card = byCard ? run.ChipNo : run.Id_Comp;
    const int use = byCard ? run.ChipUse : 0;
    QStringList codes;
    for (int n = 1; n <= MaxListedPunches; ++n) {
        // Punches are numbered from 1 without gaps as far as this loop is concerned: the first
        // number not found ends the list. A run without punches gives a single blank.
        if (!FindPunch(stage, card, use, n)) break;
        const int code = PunchBuf.ContCode;
        QString text = QString::number(code + ListOptions.ChangeCode);
        if (ListOptions.Points) {
            // The control is sought by the code as punched, before ChangeCode is added. Code 31
            // with a change of 100 and 5 points prints as "131-5"; a control that is not found
            // counts 0 points.
            const int points = SeekControl(stage, code) ? ControlBuf.ScorePoints : 0;
            text += QLatin1Char('-') + QString::number(points);
        }
        codes.append(text);
    }
    return QLatin1Char(' ') + codes.join(QLatin1Char(','));
}

// State of one list while it is written. write() sets the flags and stage range once; writeKey()
// then runs per key and keeps only the page width, the line count, the loaded template and
// firstKey from one key to the next.
class ClassListWriter
{
public:
    ClassListWriter(TReportMode mode, int total, int kind, bool byGroup)
        : mode(mode), total(total), kind(kind), byGroup(byGroup)
    {
    }
    bool write(const QStringList &keys);

private:
    bool writeKey(const QString &key, const QStringList &lines);
    RankingBase rankingBase(const QStringList &lines);
    // The run of the line's competitor in the stage that counts for the key's class.
    const TRunRecord *countingRun(int stage, int competitorId, int classId) const;
    // The class a line of a group list belongs to.
    const TClassRecord *lineClass(int competitorId);
    bool useClassTemplate(const TClassRecord &cls);
    void measureResultColumns(
        const QStringList &lines, const TClassRecord &keyClass, int keyClassId);

    TReportMode mode;
    int total;
    int kind;
    bool byGroup;
    bool results = false;
    bool stageList = false;
    // Total results limited to competitors collected from the current stage alone; the earlier
    // stages are still printed for them.
    bool finishedOnly = false;
    bool templates = false;
    int firstStage = 1;
    int lastStage = 1;
    int coefficient = 100;
    int width = 80;
    int32_t count = 0;
    TReportLines reportLines;
    TListRecords records;
    // Class whose template is loaded, so that successive lines of one class do not load it again;
    // -1 before the first load.
    int templateClassId = -1;
    bool firstKey = true;
    // The width of the current key's stage [false] and total [true] result columns, per stage
    // (0: no result fills its column, which keeps its plain layout).
    std::array<std::array<int, MaxStages + 1>, 2> resultWidth {};
};

const TRunRecord *ClassListWriter::countingRun(int stage, int competitorId, int classId) const
{
    const TRunRecord *run = records.Run(stage, competitorId);
    // A record alone is not enough: its Run flag must be set. In a class list the run must also
    // belong to the class being printed, since a competitor may have changed class between stages;
    // a group list takes the run whatever its class.
    if (run == nullptr || !run->Run) return nullptr;
    if (!byGroup && run->Id_Categ != classId) return nullptr;
    return run;
}

const TClassRecord *ClassListWriter::lineClass(int competitorId)
{
    // Searches backwards, so the class of the latest stage with a run record wins. Null when the
    // range holds no record of the competitor, and the callers then skip the line.
    for (int s = lastStage; s >= firstStage; --s) {
        const TRunRecord *run = records.Run(s, competitorId);
        if (run != nullptr) return records.Class(run->Id_Categ);
    }
    return nullptr;
}

bool ClassListWriter::useClassTemplate(const TClassRecord &cls)
{
    if (templateClassId == cls.Header.Id) return true;
    // LoadReportTemplate receives no class, so ClassBuf is set first. When the class is already
    // loaded the method returns early and leaves ClassBuf as it is.
    ClassBuf = cls;
    templateClassId = cls.Header.Id;
    return LoadReportTemplate(kind, total);
}

// Runs before the first line of a key is written, because one wide text changes the column for all
// lines of that key. It has to pick persons, classes and runs just as writeKey does, or the widths
// would not fit the printed texts.
void ClassListWriter::measureResultColumns(
    const QStringList &lines, const TClassRecord &keyClass, int keyClassId)
{
    resultWidth = {};
    if (!results || templates) return;
    std::array<std::array<bool, MaxStages + 1>, 2> filled {};
    decltype(resultWidth) widest {};
    for (const QString &line : lines) {
        const int id = lineCompetitor(line);
        if (records.Person(id) == nullptr) continue;
        const TClassRecord *cls = byGroup ? lineClass(id) : &keyClass;
        if (cls == nullptr) continue;
        for (int s = firstStage; s <= lastStage; ++s) {
            const TRunRecord *run = countingRun(s, id, keyClassId);
            if (run == nullptr) continue;
            // This total is the loop's own and hides the member: false is the stage column, true
            // the total column.
            for (const bool total : {false, true}) {
                // writeKey prints a total column only in lists over all stages and only from stage
                // 2 on, so nothing else is measured.
                if (total && (stageList || s < 2)) continue;
                const QString text = ResultStatusText(*run, *cls, s, total);
                filled[total][s] = filled[total][s] || fillsResultColumn(text);
                widest[total][s] = std::max(widest[total][s], int(text.size()));
            }
        }
    }
    for (const bool total : {false, true}) {
        for (int s = firstStage; s <= lastStage; ++s) {
            // "1000  20.00" has 11 characters: the width becomes 11 and the column, with its
            // leading blank, 12. If no text fills the column the width stays 0, even when other
            // texts were measured.
            if (filled[total][s]) resultWidth[total][s] = std::max(ResultWidth, widest[total][s]);
        }
    }
}

RankingBase ClassListWriter::rankingBase(const QStringList &lines)
{
    RankingBase base;
    base.Active = true;
    // Only runs with a time count, for the points as for the times: a status among the first
    // lines would otherwise add its code to the times.
    std::vector<double> points;
    TMinSec sum = 0;
    int timed = 0;
    for (const QString &line : lines) {
        const int id = lineCompetitor(line);
        const TRunRecord *run = records.Run(CurrentStage, id);
        const TPersonRecord *person = records.Person(id);
        if (run == nullptr || person == nullptr) continue;
        const TMinSec t = PackedToMinSec(run->RunTime);
        if (t >= FirstStatus) continue;
        // The lines come in result order, so the first three with a time are the three fastest.
        // Ranking points are gathered from all timed lines and sorted afterwards, as the best
        // ranked need not be the fastest.
        if (timed < RankingTimes) {
            sum = AddMinSec(sum, t);
            ++timed;
        }
        points.push_back(person->RankPoints);
    }
    std::sort(points.begin(), points.end(), std::greater<double>());
    if (points.size() >= size_t(RankingBest)) {
        double best = 0;
        for (int i = 0; i < RankingBest; ++i)
            best += points[size_t(i)];
        base.B = best / RankingBest;
    }
    base.W = timed == RankingTimes ? MinSecToMinutes(sum) / RankingTimes : 0;
    return base;
}

bool ClassListWriter::write(const QStringList &keys)
{
    results = kind == 1;
    stageList = total == 0;
    finishedOnly = !stageList && results && ListOptions.TotFinishedStage;
    const int stage = CurrentStage;
    if (stageList) {
        firstStage = lastStage = stage;
    } else {
        firstStage = 1;
        // Results stop at the current stage, while start lists cover the whole event. The clamp
        // keeps the stage count inside the arrays that are sized by MaxStages.
        lastStage = results ? stage : std::clamp(int(EventSettingsBuf.StageCount), 1, MaxStages);
    }
    // Only the collecting is narrowed to the current stage; firstStage and lastStage stay wide,
    // because runs of all printed stages must be loaded.
    const int collectFirst = finishedOnly ? stage : firstStage;
    const int collectLast = finishedOnly ? stage : lastStage;
    coefficient
        = EventSettingsBuf.RankingCoefficient <= 50 ? 100 : EventSettingsBuf.RankingCoefficient;
    // A coefficient of 50 or less is not used and counts as 100 percent.
    templates = ReportTemplatesUsed();

    if (!OpenReportSink(mode, count, reportLines)) return false;
    const int persons = RecordCount(rkPerson);
    // The first half of the gauge is meant for loading and collecting, the second for writing the
    // keys; hence the step below shares out one number of persons among the keys.
    GaugeStart(LangText("Vytvářím seznam závodníků", "Creating list"), 2 * persons);
    int visited = 0;
    records.LoadPersons(visited);
    records.LoadRuns(firstStage, lastStage, visited);
    int counter = 0;
    QStringList sorted;
    // All keys are collected in one pass and separated later. A group list passes no key list, so
    // the keys there only select lines when they are extracted.
    CollectPersonLines(records, total, kind, byGroup ? 1 : 0, byGroup ? nullptr : &keys, counter,
        finishedOnly, collectLast, collectFirst, sorted);

    // The lower bound of 1 prevents a division by zero when no key was chosen.
    const int step = persons / std::max<int>(1, int(keys.size()));
    bool done = true;
    for (const QString &key : keys) {
        counter += step;
        GaugeStep(counter);
        const QStringList lines = ExtractClassLines(sorted, key, KeyWidth);
        // A key without competitors gets no header, and firstKey stays true, so the first key that
        // is printed never starts with a page break.
        if (lines.isEmpty()) continue;
        if (!writeKey(key, lines)) {
            done = false;
            break;
        }
    }
    GaugeStop();
    if (!done) {
        // The list ends where the template stopped it: a window shows nothing of it, a text
        // file keeps the lines written so far.
        if (mode == rmTextFile) CloseReportFile();
        reportLines.clear();
        return false;
    }
    QString caption = ListTitle(total, kind, byGroup);
    // The legend explains the ">" mark, which writeKey replaces by "." as soon as the results are
    // final.
    if (stageList && results && !FinalResultsSet())
        caption += QStringLiteral(" (\">\" ") + LangText("konečné umístění", "final result")
            + QLatin1Char(')');
    return CloseReportSink(mode, reportLines, caption, ReportHeaderText(), width);
}

// Writes the header and lines of one key; false means that a template could not be loaded, which
// ends the whole list. The order matters: the class is read, then the template loaded, then the
// columns measured, and only then is anything written.
bool ClassListWriter::writeKey(const QString &key, const QStringList &lines)
{
    const int stage = CurrentStage;
    const int n = int(lines.size());

    RankingBase ranking;
    QString info;
    if (stageList && key.contains(QLatin1String("21")) && StartupOptions.RankingInResults
        && n > 4) {
        // B is shown divided by 10000 and the coefficient as a factor: 8500 and 100 appear as 0.85
        // and 1.00.
        ranking = rankingBase(lines);
        info = LangText("Ranking", "Ranking") + QLatin1Char(':')
            + RealToStrF(6, 4, ranking.B / 10000) + QStringLiteral(" * ")
            + RealToStrF(4, 2, coefficient / 100.0);
    }

    TClassRecord keyClass;
    int32_t keyClassId = -1;
    // Minus infinity lets no time count as final, which is what group lists and unknown classes
    // need.
    double finalBefore = -std::numeric_limits<double>::infinity();
    if (!byGroup) {
        keyClassId = FindClassId(key);
        if (keyClassId > 0 && GetRecordById(rkClass, keyClassId)) {
            ClassBuf.ResultsPrinted[stage] = 1;
            WriteRecord(rkClass);
            // Copied because ClassBuf is overwritten for each run when templates are filled in.
            keyClass = ClassBuf;
            // Minutes, as the clock and the last start are.
            finalBefore = ListMinutesNow() - (keyClass.LastStart[stage] + ListOptions.Delay);
        } else {
            // With -1 countingRun matches no class, so the lines are printed without runs.
            keyClassId = -1;
        }
    }
    const TClassRecord *firstClass = byGroup ? lineClass(lineCompetitor(lines.first())) : &keyClass;
    // For a group the class of its first line decides the print limit and the template used for
    // the header.
    const TClassRecord limitClass = firstClass ? *firstClass : keyClass;
    if (templates && !useClassTemplate(byGroup ? limitClass : keyClass)) return false;
    measureResultColumns(lines, keyClass, keyClassId);

    int32_t headerClassId = -1;
    WriteClassPageHeader(reportLines, count, width, total, kind, byGroup, key, headerClassId,
        stageList, (results ? ListOptions.ResultNewPages : ListOptions.StartNewPages) && !firstKey,
        stage, info);
    firstKey = false;
    if (templates && !ReportTemplate.Header.isEmpty()) {
        WriteReportLine(reportLines, QStringLiteral("<I>") + ReportTemplate.Header, count, mode);
        WriteReportLine(reportLines, QString(), count, mode);
    }
    // 0 means no limit; start lists are never cut.
    const int limit = results ? ClassPrintLimit(ListOptions, limitClass) : 0;
    const bool showId = results ? ListOptions.ResultID : ListOptions.StartID;
    const TEventSettings &settings = EventSettingsBuf;

    // A new ranker per key, so places start from 1 again.
    TPlaceRanker ranker;
    TMinSec winner = NoTime.Minutes;
    bool winnerFound = false;
    // k counts sort lines, including those skipped below, so a skipped line leaves a gap in the
    // numbering of a start list.
    for (int k = 1; k <= n; ++k) {
        const QString &sortLine = lines.at(k - 1);
        const int id = lineCompetitor(sortLine);
        const TPersonRecord *person = records.Person(id);
        if (person == nullptr) continue;
        const TClassRecord *clsOfLine = byGroup ? lineClass(id) : &keyClass;
        if (clsOfLine == nullptr) continue;
        const TClassRecord cls = *clsOfLine;
        // The lines of a group can belong to different classes, so the template may change from
        // line to line.
        if (templates && byGroup && !useClassTemplate(cls)) return false;
        const int tenths = cls.Tenths[stage];
        TMinSec r = StrToMinSec(sortLine.mid(KeyWidth, KeyWidth));

        const TRunRecord *own = records.Run(lastStage, id);
        // A score class's key is no number: the run's own result says whether it has one.
        if (r == 0 && own != nullptr) r = PackedToMinSec(stageList ? own->RunTime : own->TotalTime);
        const bool notCompeting = own != nullptr && own->NoOrder;
        QString placeText = Spaces(3);
        QString mark = QStringLiteral(" ");
        if (results) {
            const double noPlace = stageList ? FirstStatus : double(rsTotalDisqualified);
            // The ranker compares the key text to find ties. A status, a missing result or a run
            // not competing is passed as not to be placed.
            const int32_t place = ranker.Next(
                sortLine.mid(KeyWidth, KeyWidth), r < noPlace && r != 0 && !notCompeting);
            if (place != NoPlace) {
                placeText = right(place, 3);
                if (stageList && MinSecToMinutes(r) < finalBefore) mark = QStringLiteral(">");
                // Comes after the ">" test so that final results show "." on each placed line.
                if (FinalResultsSet()) mark = QStringLiteral(".");
            }
        }

        // The time behind is measured from the first competing run.
        const TRunRecord *stageRun = countingRun(stage, id, keyClassId);
        // The lines are in result order, so the first competing run belongs to the winner.
        if (!winnerFound && stageRun != nullptr && !stageRun->NoOrder) {
            winnerFound = true;
            winner = PackedToMinSec(stageRun->RunTime);
            // Without tenths the winner's time is rounded before it is subtracted; a status code
            // is no time and stays untouched.
            if (tenths == 0 && winner < FirstStatus) winner = wholeSeconds(winner);
        }
        // One blank and two letters, the same three columns as a place.
        if (results && notCompeting)
            placeText = QLatin1Char(' ')
                + LangText("_Result_NotCompeting", "nC").left(2).leftJustified(2);

        const TClubRecord *club
            = person->Id_Club == VacantClubId ? nullptr : records.Club(person->Id_Club);
        PersonBuf = *person;
        if (club != nullptr) {
            ClubBuf = *club;
        } else {
            InitClubBuffer(ClubBuf);
            // The country is cleared too, so a competitor without a club shows none in a template.
            ClubBuf.Country.clear();
        }

        QString text;
        if (templates) {
            FillTemplatePersonFields(text, true);
        } else {
            text = (results ? placeText : right(k, 3)) + mark;
            if (showId) text += QLatin1Char(' ') + right(id, 5) + QLatin1Char(' ');
            text += PadRight(person->Name, settings.NameLength)
                + FitWidth(club ? club->Name : QString(), 20) + QLatin1Char(' ')
                + FitWidth(club ? club->ShortName : QString(), settings.ClubNameLength)
                + FitWidth(person->NatCode, settings.NatCodeLength) + QLatin1Char(' ')
                + PadRight(LicNumberToLetter(person->Lic), 1);
        }

        QString loss;
        QString rankingText;
        QString punchText;
        // Adds the stages side by side to the one line of the competitor. In a template the run's
        // fields are filled here at their own positions, while loss, ranking and punches are kept
        // for the end.
        for (int s = firstStage; s <= lastStage; ++s) {
            const TRunRecord *run = countingRun(s, id, keyClassId);
            if (templates && run != nullptr) {
                RunBuf = *run;
                const TClassRecord *runClass = byGroup ? records.Class(run->Id_Categ) : &cls;
                // This changes ClassBuf but not templateClassId: the loaded template remains that
                // of the line's class.
                ClassBuf = runClass ? *runClass : cls;
                const TCourseRecord *course = records.Course(ClassBuf.Course[s]);
                if (course != nullptr)
                    CourseBuf = *course;
                else
                    InitCourseBuffer(CourseBuf);
                FillTemplateRunFields(text, s);
            }
            if (!results) {
                if (templates) continue;
                // The card number is printed once, from the first stage; further stages add only a
                // start time.
                if (s == firstStage)
                    text += run != nullptr && run->ChipNo != 0 ? right(run->ChipNo, 8) : Spaces(8);
                text += QLatin1Char(' ') + (run ? PackedTimeToStr(run->StartTime) : Spaces(6));
                if (stageList) {
                    if (run != nullptr)
                        RunBuf = *run;
                    else
                        InitRunBuffer(RunBuf);
                    // StartNoText takes no argument, so RunBuf is set or emptied first, or the
                    // previous competitor's run would show through.
                    text += QLatin1Char(' ') + StartNoText();
                    if (person->Ranking > 0)
                        text += QStringLiteral(" R:") + right(person->Ranking, 4);
                }
            } else if (stageList) {
                const TMinSec t = run ? PackedToMinSec(run->RunTime) : NoTime.Minutes;
                if (!templates) text += resultColumn(run, cls, s, false, resultWidth[false][s]);
                const bool competing = run != nullptr && !run->NoOrder;
                // A time behind needs two real times, a competing run and a class scored by
                // running time; otherwise nine blanks hold the column.
                if (winner >= FirstStatus || t >= FirstStatus || cls.ScoringMode[s] != smRunTime
                    || !competing)
                    loss = Spaces(9);
                else
                    loss = QStringLiteral("  +") + MinSecToStrPrec(tenths, SubMinSec(t, winner));
                if (ranking.Active && competing && t > 0 && t < FirstStatus) {
                    const int rankingKind = cls.DrawMethod[s];
                    const double f = rankingKind == 4 ? 0.08 : rankingKind == 8 ? 0.15 : 0;
                    // p falls evenly from 1 on the first line to 1 - f on the last: with f 0.08,
                    // 11 lines and k 6 it is 1 - 5 * 0.08 / 10 = 0.96. k is the line's number and
                    // not the place, so tied runs differ slightly.
                    const double p = n == 1 ? 1 : 1 - (k - 1) * f / (n - 1);
                    double points = 0;
                    if (ranking.W != 0)
                        points = (2 - MinSecToMinutes(t) / ranking.W) * ranking.B * coefficient
                            / 100 * p;
                    if (points < 0) points = 0;
                    rankingText = QStringLiteral("  R:") + RealToStrF(5, 0, double(Round(points)))
                        + LangText("_p_points", "p");
                }
                if (ListOptions.Punches && run != nullptr) punchText = punchedCodes(*run, s);
                if (!templates) text += loss + rankingText + punchText;
            } else if (!templates) {
                // In a list of finishers of the current stage that stage shows no places; four
                // blanks replace the slash and the three-digit place.
                const bool hidePlace = run == nullptr || (finishedOnly && s == stage);
                text += resultColumn(run, cls, s, false, resultWidth[false][s]);
                text += hidePlace ? Spaces(4) : QLatin1Char('/') + placeOrBlank(run->Place);
                // Must agree with measureResultColumns, which leaves the total width of stage 1 at
                // 0.
                if (s >= 2) {
                    text += resultColumn(run, cls, s, true, resultWidth[true][s]);
                    text
                        += hidePlace ? Spaces(4) : QLatin1Char('/') + placeOrBlank(run->TotalPlace);
                }
            }
        }
        if (templates) {
            const TReportTemplate &t = ReportTemplate;
            if (results) {
                PutTemplateField(text, t.Order, placeText);
                // The mark goes three columns behind the place, whose text is three wide. Without
                // a place field 0 is passed on, as 0 + 3 would name a real column.
                PutTemplateField(text, t.Order > 0 ? t.Order + 3 : 0, mark);
            } else {
                PutTemplateField(text, t.Order, right(k, 3));
            }
            PutTemplateField(text, t.RunLoss, loss);
            PutTemplateField(text, t.NewRankPoints, rankingText);
            PutTemplateField(text, t.Punches, punchText);
        }
        // Lines beyond the limit are still worked out and widen the page; they are just not
        // written.
        width = std::max(width, int(text.size()));
        if (limit != 0 && k > limit) continue;
        if (templates)
            WriteTemplateLine(reportLines, text, count);
        else
            WriteReportLine(reportLines, text, count, mode);
    }
    return true;
}

} // namespace

bool WriteClassLists(
    TReportMode mode, int total, int kind, const QStringList &classes, bool byGroup)
{
    // A new writer for each call, so no template, width or loaded record is carried over from an
    // earlier list.
    ClassListWriter writer(mode, total, kind, byGroup);
    return writer.write(classes);
}
