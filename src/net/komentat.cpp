#include "net/komentat.h"

#include "common/Gauge.h"
#include "common/SubLan.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Clubs.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/EventTables.h"
#include "data/ResultStatus.h"
#include "net/SplitClient.h"

#include <QtCore/QHash>

#include <algorithm>
#include <vector>

namespace {

TSpeakerClock &speakerClock()
{
    static TSpeakerClock clock;
    return clock;
}

// Statuses begin here; a place goes only to a time below.
constexpr int RealTimeLimit = rsWrongPunch;

bool realTime(const TPackedTime &time)
{
    return time.Minutes < RealTimeLimit;
}

// A relay run's result at its leg: "DISQ" for a status of the team, else the passing time
// after the leg; 10 characters.
QString relayResult(const TRunRecord &run)
{
    if (run.TotalTime.Minutes >= RealTimeLimit)
        return PadRight(LangText("_Result_Disqualified", "DISQ"), 10);
    return PadRight(
        MinSecToStr(AddMinSec(PackedToMinSec(run.StartTime), PackedToMinSec(run.RunTime))), 10);
}

QString clubShortName(int clubId)
{
    return clubId > 0 ? ClubShortNameById(clubId) : QString();
}

} // namespace

void SetSpeakerClock(TSpeakerClock clock)
{
    speakerClock() = std::move(clock);
}

TMinSec SpeakerRunningMinutes()
{
    const QTime now = speakerClock() ? speakerClock()() : QTime::currentTime();
    const TStageTimeEntry &zero = EventSettingsBuf.StageTimes[CurrentStage][1];
    return StageRunningMinutesAt(now, false, zero.Hour, zero.Minute);
}

TBusyBitHold::TBusyBitHold(uint16_t bit) : FBit(bit)
{
    BusySemaphores = uint16_t(BusySemaphores | FBit);
}

TBusyBitHold::~TBusyBitHold()
{
    BusySemaphores = uint16_t(BusySemaphores & ~FBit);
}

TMinSec SinceClassLastStart(double lastStart)
{
    return SubMinSec(SpeakerRunningMinutes(), lastStart);
}

QStringList SpeakerClassLines(const TSpeakerQuery &query)
{
    QStringList lines;
    if (query.ClassId <= 0 || !ReadRecordById(rkClass, query.ClassId)) return lines;
    const TClassRecord cls = ClassBuf;
    const int stage = CurrentStage;

    // Each run taken with its sort key: the result as a sortable text in 10, the run id in 5.
    struct Entry
    {
        QString key;
        TRunRecord run;
    };
    std::vector<Entry> entries;
    {
        TGaugeRun gauge(cls.Name, RecordCount(rkRun));
        int done = 0;
        const auto take = [&] {
            GaugeStep(++done);
            const TRunRecord &run = RunBuf;
            if (run.StageNo != stage || run.Id_Categ != query.ClassId) return;
            QString key;
            if (query.Relay) {
                if (run.TotalTime.Minutes >= NoTotalTime.Minutes || run.Leg != query.Leg) return;
                key = relayResult(run);
            } else {
                if (run.RunTime.Minutes >= NoTime.Minutes) return;
                // Runs that are not competing go after every other, among themselves by their
                // own results.
                TRunRecord own = run;
                own.NoOrder = false;
                key = QLatin1Char(run.NoOrder ? '1' : '0')
                    + FitWidth(ResultStatusNumber(own, cls, stage, query.Total), 10);
            }
            entries.push_back({key + PadLeft(QString::number(GetBufferId(rkRun)), 5), run});
        };
        // The tables hand over the class's runs alone; should that read fail part way, the walk
        // of the stage takes them all again.
        if (!KindUsesTable[rkRun] || !ScanClassRunRows(stage, query.ClassId, take)) {
            entries.clear();
            done = 0;
            WalkStageRuns(stage, [&] {
                take();
                return false;
            });
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return QString::compare(a.key, b.key, Qt::CaseInsensitive) < 0;
    });

    const int clubWidth = EventSettingsBuf.ClubNameLength;
    QHash<int, QString> clubs;
    // Equal results share a place, as in the printed results; the next result takes its
    // position in the list.
    int place = 0;
    QString placedKey;
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        const Entry &entry = entries.at(size_t(i));
        const TRunRecord &run = entry.run;
        LoadCompetitor(run.Id_Comp, false);
        bool placed = false;
        QString result;
        if (query.Relay) {
            placed = realTime(run.TotalTime);
            result = relayResult(run);
        } else {
            placed = realTime(query.Total ? run.TotalTime : run.RunTime) && !run.NoOrder;
            result = ResultStatusText(run, cls, stage, query.Total);
        }
        // The result part of the key, without the run id.
        const QString resultKey = entry.key.left(entry.key.size() - 5);
        if (placed && resultKey != placedKey) {
            place = int(i) + 1;
            placedKey = resultKey;
        }
        const int clubId = PersonBuf.Id_Club;
        auto club = clubs.constFind(clubId);
        if (club == clubs.constEnd()) club = clubs.insert(clubId, clubShortName(clubId));
        QString line = (placed ? PadLeft(QString::number(place), 3) : QString(3, QLatin1Char(' ')))
            + QLatin1Char(' ') + PadRight(result, 10) + QLatin1Char(' ')
            + PadRight(*club, clubWidth) + QLatin1Char(' ') + PadRight(PersonBuf.Name, 40);
        if (SpeakerResultCertain(line, query.SinceLastStart)) line[3] = QLatin1Char('.');
        lines.append(line);
    }
    return lines;
}

bool SpeakerResultCertain(const QString &line, TMinSec sinceLastStart)
{
    // Whole seconds on both sides: the result as shown, the runners still out by the seconds
    // they have completed. Whoever has run as long as the result already can at best equal it.
    const TMinSec result = ResultTextTime(line.mid(4, 10));
    if (result <= 0) return false;
    const int64_t resultSeconds = (MinSecToHundredths(result) + 50) / 100;
    const int64_t outSeconds = MinSecToHundredths(sinceLastStart) / 100;
    return resultSeconds < outSeconds;
}

int SpeakerVirtualPlace(const QStringList &lines, TMinSec clock)
{
    for (int i = 0; i < lines.size(); ++i) {
        const TMinSec result = ResultTextTime(lines.at(i).mid(4, 10));
        if (result == 0 || result > clock) return i;
    }
    return -1;
}

bool FindSpeakerRun(const QString &text, bool byId, int32_t &runId, int32_t &classId)
{
    runId = 0;
    classId = 0;
    // Start numbers are kept trimmed: a space typed around one would find nobody.
    const QString number = text.left(8).trimmed();
    if (number.isEmpty()) return false;
    const bool found = byId ? ReadDataBackCasEtaZav(CurrentStage, StrToIntRound(number))
                            : FindRunByStartNo(CurrentStage, number);
    if (!found || RunBuf.StageNo != CurrentStage) return false;
    runId = GetBufferId(rkRun);
    classId = RunBuf.Id_Categ;
    return runId > 0;
}

bool ReadFollowedRun(int32_t runId, bool total, TFollowedRun &run)
{
    run = TFollowedRun();
    if (runId <= 0 || !LoadRun(runId, true, true)) return false;
    run.RunId = runId;
    run.ClassId = RunBuf.Id_Categ;
    run.StartTime = PackedToMinSec(RunBuf.StartTime);
    run.Caption = clubShortName(PersonBuf.Id_Club) + QLatin1Char(' ') + PersonBuf.Name;
    if (total)
        run.TotalResult = ResultTextTime(ResultStatusText(RunBuf, ClassBuf, CurrentStage, true));
    return true;
}

TMinSec FollowedRunClock(const TFollowedRun &run, bool total, TMinSec now)
{
    TMinSec clock = SubMinSec(now, run.StartTime);
    if (total && run.TotalResult > 0) clock = AddMinSec(run.TotalResult, clock);
    return clock;
}
