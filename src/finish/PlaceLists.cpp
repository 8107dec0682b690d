#include "finish/PlaceLists.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventTables.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "finish/ECardRecord.h"
#include "platform/SideBySide.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>

#include <algorithm>
#include <climits>
#include <vector>

QHash<int, QStringList> ResultLists;
QHash<int, QStringList> BestSplits;

namespace {

constexpr int KeyWidth = 10;
// Split positions are 8-bit in the split records.
constexpr int MaxPosition = 255;
constexpr int GaugeEvery = 100;
constexpr double FirstStatus = rsWrongPunch;

QString lineKey(const QString &line)
{
    return line.left(KeyWidth);
}

int lineCompetitor(const QString &line)
{
    return StrToIntRound(line.mid(KeyWidth));
}

// A key of 31950 or more is a status (also "not competing" and no time), never a place.
bool isStatusKey(const QString &key)
{
    const qsizetype comma = key.indexOf(QLatin1Char(','));
    return StrToReal(key.left(comma < 0 ? key.size() : comma).trimmed()) >= FirstStatus;
}

void insertResultLine(int classId, int competitorId, const QString &key)
{
    QStringList &lines = ResultLists[classId];
    lines.removeIf([&](const QString &line) { return lineCompetitor(line) == competitorId; });
    const QString line = key.rightJustified(KeyWidth) + QString::number(competitorId);
    lines.insert(std::lower_bound(lines.begin(), lines.end(), line), line);
}

QString bestSplitText(TMinSec time)
{
    return PackedTimeToStr(MinSecToPacked(time));
}

QString finishLogDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss"));
}

// What the gauge counts up to: counting the rows of a table would cost a pass of its own.
int gaugeTotal(TRecordKind kind)
{
    return KindUsesTable[kind] ? int(std::min<qint64>(TablePartRecordCount(kind), INT_MAX))
                               : RecordCount(kind);
}

} // namespace

void BuildPlaceLists()
{
    FreePlaceLists();
    const int stage = CurrentStage;
    QHash<int, TClassRecord> classes;
    // By run id: the class of each run of the stage, 0 for others. A sound run's id lies within
    // the records of the run file, or in a table not far beyond its rows; an id beyond (a damaged
    // record's) is kept aside, so that a single id near 2^31 never sizes the array, and the run
    // log names the first such run.
    std::vector<int> classOfRun;
    QHash<int32_t, int> classOfFarRun;
    const size_t runIds = KindUsesTable[rkRun] ? 4 * size_t(std::max(0, RecordCount(rkRun))) + 65536
                                               : size_t(std::max(0, PhysicalRecordCount(rkRun)));
    // Per class: the lines in walk order and where each competitor's line is, so a later run
    // of the same competitor replaces the earlier line as a single add does.
    struct ClassLines
    {
        QStringList lines;
        QHash<int, qsizetype> lineOf;
    };
    QHash<int, ClassLines> collected;

    GaugeStart(QString(), gaugeTotal(rkRun));
    int done = 0;
    const auto takeRun = [&] {
        if (++done % GaugeEvery == 0) GaugeStep(done);
        if (RunBuf.Id_Categ == 0) return false;
        const TRunRecord run = RunBuf;
        if (run.Header.Id > 0) {
            const size_t id = size_t(run.Header.Id);
            if (id <= runIds) {
                if (classOfRun.size() <= id) classOfRun.resize(id + 1, 0);
                classOfRun[id] = run.Id_Categ;
            } else {
                if (classOfFarRun.isEmpty())
                    WriteLog(
                        QStringLiteral("Run id %1 of stage %2 lies beyond the ids of the event's "
                                       "runs: damaged data, its class kept aside")
                            .arg(run.Header.Id)
                            .arg(stage),
                        1);
                classOfFarRun.insert(run.Header.Id, run.Id_Categ);
            }
        }
        if (run.RunTime.Minutes == NoTime.Minutes) return false;
        auto cls = classes.constFind(run.Id_Categ);
        if (cls == classes.constEnd()) {
            if (!ReadRecordById(rkClass, run.Id_Categ)) return false;
            cls = classes.insert(run.Id_Categ, ClassBuf);
        }
        // A team member's key counts the legs its team has finished.
        if (run.Id_Team > 0) ReadRecordById(rkTeam, run.Id_Team);
        const QString line = ResultStatusNumber(run, *cls, stage, false).rightJustified(KeyWidth)
            + QString::number(run.Id_Comp);
        ClassLines &c = collected[run.Id_Categ];
        const auto own = c.lineOf.constFind(run.Id_Comp);
        if (own != c.lineOf.constEnd()) {
            c.lines[*own] = line;
        } else {
            c.lineOf.insert(run.Id_Comp, c.lines.size());
            c.lines.append(line);
        }
        return false;
    };
    // The tables hand over the stage's runs alone, without a cursor moved row by row; should the
    // read fail part way, the walk takes every run again, and a run taken twice changes nothing.
    if (!KindUsesTable[rkRun] || !ScanStageRunRows(stage, [&] { takeRun(); }))
        WalkStageRuns(stage, takeRun);
    for (auto c = collected.begin(); c != collected.end(); ++c) {
        std::sort(c->lines.begin(), c->lines.end());
        ResultLists.insert(c.key(), std::move(c->lines));
    }
    collected.clear();
    GaugeStop();

    WriteLog(QStringLiteral("TFFinishQueue.FormCreate 6"), 3);
    GaugeStart(QString(), gaugeTotal(rkSplit));
    WriteLog(QStringLiteral("TFFinishQueue.FormCreate 6c"), 3);
    // The best leg of a class and position is the least leg time whatever order the times are
    // offered in (UpdateBestSplit keeps the least as its list shows it), so the splits are read
    // in the order they lie, in large blocks, and each best time goes in once. A big event's
    // splits are read in ranges side by side, each range keeping its own least times.
    using BestLegs = std::vector<std::vector<TMinSec>>; // by class id, then position
    const auto keepLeg = [&classOfRun, &far = std::as_const(classOfFarRun)](
                             BestLegs &best, int32_t idRun, int position, TPackedTime splitTime) {
        if (idRun <= 0) return;
        const size_t run = size_t(idRun);
        const int classId = run < classOfRun.size() ? classOfRun[run] : far.value(idRun);
        if (classId == 0 || splitTime.Minutes == NoTime.Minutes) return;
        const TMinSec time = PackedToMinSec(splitTime);
        if (position < 1 || time <= 0 || time >= FirstStatus) return;
        if (best.size() <= size_t(classId)) best.resize(size_t(classId) + 1);
        std::vector<TMinSec> &legs = best[size_t(classId)];
        if (legs.size() <= size_t(position)) legs.resize(size_t(position) + 1, 0);
        if (legs[size_t(position)] == 0 || time < legs[size_t(position)])
            legs[size_t(position)] = time;
    };
    const int parts = SideBySideParts();
    std::vector<BestLegs> partBest(static_cast<size_t>(parts));
    bool inParts = false;
    if (parts > 1 && KindUsesTable[rkSplit]) {
        // Going over the rows again after a failed read does no harm: only least times are kept.
        inParts = ScanSplitLegTimesInParts(
            parts, [&](int part, int32_t idRun, int position, TPackedTime splitTime) {
                keepLeg(partBest[size_t(part)], idRun, position, splitTime);
            });
    } else if (parts > 1 && RecordFileOpen(rkSplit)) {
        ScanRecordFileInParts(rkSplit, parts, [&](int part, int32_t, const QByteArray &bytes) {
            // A record of the range's own: records of several ranges side by side in one array
            // would share cache lines that every decode writes.
            TSplitRecord split;
            split.decode(bytes);
            if (split.Header.Deleted == 0)
                keepLeg(partBest[size_t(part)], split.Id_Run, split.ContNo, split.SplitTime);
        });
        inParts = true;
    }
    if (!inParts) {
        BestLegs &best = partBest.front();
        done = 0;
        const auto takeLeg = [&](int32_t idRun, int position, TPackedTime splitTime) {
            if (++done % (GaugeEvery * 100) == 0) GaugeStep(done);
            keepLeg(best, idRun, position, splitTime);
        };
        const auto take = [&](const TSplitRecord &split) {
            if (split.Header.Deleted == 0) takeLeg(split.Id_Run, split.ContNo, split.SplitTime);
        };
        const auto takeRecordByRecord = [&] {
            for (int32_t id = FirstRecord(rkSplit); id > 0 && !RecordsEof(rkSplit);
                 id = NextRecord(rkSplit)) {
                ReadCurrentRecord(rkSplit);
                take(SplitBuf);
            }
        };
        if (KindUsesTable[rkSplit]) {
            if (!ScanSplitLegTimes(takeLeg)) takeRecordByRecord();
        } else if (!RecordFileOpen(rkSplit)) {
            takeRecordByRecord();
        } else {
            TSplitRecord split;
            ScanRecordFile(rkSplit, [&](int32_t, const QByteArray &bytes) {
                split.decode(bytes);
                take(split);
            });
        }
    }
    // The least of the ranges' times of each class and position goes in.
    BestLegs &best = partBest.front();
    for (size_t part = 1; part < partBest.size(); ++part) {
        for (size_t classId = 1; classId < partBest[part].size(); ++classId) {
            const std::vector<TMinSec> &legs = partBest[part][classId];
            if (best.size() <= classId) best.resize(classId + 1);
            std::vector<TMinSec> &into = best[classId];
            if (into.size() < legs.size()) into.resize(legs.size(), 0);
            for (size_t position = 1; position < legs.size(); ++position) {
                if (legs[position] > 0 && (into[position] == 0 || legs[position] < into[position]))
                    into[position] = legs[position];
            }
        }
    }
    for (size_t classId = 1; classId < best.size(); ++classId) {
        for (size_t position = 1; position < best[classId].size(); ++position) {
            if (best[classId][position] > 0)
                UpdateBestSplit(int(classId), int(position), best[classId][position]);
        }
    }
    GaugeStop();
}

void FreePlaceLists()
{
    ResultLists.clear();
    BestSplits.clear();
}

void FindPlaceInList(int classId, int competitorId, int &place, int &count)
{
    place = 0;
    count = 0;
    const auto list = ResultLists.constFind(classId);
    if (list == ResultLists.constEnd()) return;
    const auto own = std::find_if(list->begin(), list->end(),
        [&](const QString &line) { return lineCompetitor(line) == competitorId; });
    if (own == list->end()) return;
    const QString ownKey = lineKey(*own);
    const bool ranked = !isStatusKey(ownKey);
    int better = 0;
    for (const QString &line : *list) {
        const QString key = lineKey(line);
        if (isStatusKey(key)) continue;
        ++count;
        if (key < ownKey) ++better;
    }
    if (ranked) place = better + 1;
}

void GetPlaceInClass(int classId, int competitorId, int &place, int &count)
{
    FindPlaceInList(classId, competitorId, place, count);
}

void GetRunPlaceInClass(
    const TRunRecord &run, const TClassRecord &cls, int stage, int &place, int &count)
{
    place = 0;
    count = 0;
    // Every class id has its list, so a class numbered 99 or above has its place here too, as on
    // the ticket.
    if (ClassRecordLegCount(cls, stage) <= 1 && run.RunTime.Minutes < NoTime.Minutes)
        GetPlaceInClass(run.Id_Categ, run.Id_Comp, place, count);
}

void AddResultToPlaceList(const TRunRecord &run, const TClassRecord &cls)
{
    if (cls.Header.Id <= 0) return;
    insertResultLine(cls.Header.Id, run.Id_Comp, ResultStatusNumber(run, cls, CurrentStage, false));
}

void AddResultToPlaceList()
{
    const TClassRecord saved = ClassBuf;
    if (ReadRecordById(rkClass, RunBuf.Id_Categ)) AddResultToPlaceList(RunBuf, ClassBuf);
    ClassBuf = saved;
}

void UpdateBestSplit(int classId, int position, TMinSec time)
{
    if (classId <= 0 || position < 1 || position > MaxPosition) return;
    // Only a leg time can be the best one.
    if (time <= 0 || time >= FirstStatus) return;
    QStringList &list = BestSplits[classId];
    if (list.size() < position) {
        while (list.size() < position)
            list.append(Spaces(6));
        list[position - 1] = bestSplitText(time);
        return;
    }
    const int64_t stored = MinSecToHundredths(StrToMinSec(list.at(position - 1)));
    if (stored == 0 || stored > MinSecToHundredths(time)) list[position - 1] = bestSplitText(time);
}

TMinSec BestSplitTime(int classId, int position)
{
    const auto list = BestSplits.constFind(classId);
    if (list == BestSplits.constEnd() || position < 1 || position > list->size()) return 0;
    return StrToMinSec(list->at(position - 1));
}

QString FinishLogFileName(int lane)
{
    if (!QDir::isAbsolutePath(CurrentEventName)) return QString();
    return CurrentEventName + QStringLiteral("-finish") + QString::number(CurrentStage)
        + QString::number(lane) + QStringLiteral(".log");
}

void WriteFinishLog(const TRunRecord &run, int lane)
{
    if (!ReadAppIniBool(QStringLiteral("Options"), QStringLiteral("FinishInfo"), false)) return;
    const QString fileName = FinishLogFileName(lane);
    if (fileName.isEmpty()) return;

    LoadCompetitor(run.Id_Comp, false);
    ReadRecordById(rkClub, PersonBuf.Id_Club);
    ReadRecordById(rkClass, run.Id_Categ);
    const TClassRecord cls = ClassBuf;
    int place = 0;
    int count = 0;
    GetRunPlaceInClass(run, cls, CurrentStage, place, count);

    const TRunRecord savedRun = RunBuf;
    RunBuf = run;
    const QString startNo = StartNoText();
    RunBuf = savedRun;

    const QStringList fields {finishLogDateTime(), QString::number(run.Id_Comp), startNo,
        PersonBuf.Name, PersonBuf.NatCode, ClubBuf.ShortName, ClubBuf.Name, cls.Name,
        PackedTimeToStr(run.CheckTime), PackedTimeToStr(run.StartTime),
        PackedTimeToStrTenths(run.FinishTime, cls.Tenths[CurrentStage] != 0),
        ResultStatusText(run, cls, CurrentStage, false), QString::number(place),
        QString::number(count)};
    QString line;
    for (const QString &field : fields)
        line += field + QLatin1Char(';');
    if (!AppendLogLines(fileName, {line}))
        WriteLog(QStringLiteral("Finish log cannot be written: ") + fileName, 1);
}
