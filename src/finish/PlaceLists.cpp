#include "finish/PlaceLists.h"

#include "common/Gauge.h"
#include "common/ProgramIni.h"
#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/ResultStatus.h"
#include "data/TeamRecords.h"
#include "finish/ECardRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>

#include <algorithm>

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

} // namespace

void BuildPlaceLists()
{
    FreePlaceLists();
    const int stage = CurrentStage;
    QHash<int, TClassRecord> classes;
    QHash<int32_t, int> classOfRun;

    GaugeStart(QString(), RecordCount(rkRun));
    int done = 0;
    for (int32_t id = FirstRecord(rkRun); id > 0 && !RecordsEof(rkRun); id = NextRecord(rkRun)) {
        if (++done % GaugeEvery == 0) GaugeStep(done);
        ReadCurrentRecord(rkRun);
        if (IsRecordDeleted(rkRun) || RunBuf.StageNo != stage || RunBuf.Id_Categ == 0) continue;
        const TRunRecord run = RunBuf;
        classOfRun.insert(run.Header.Id, run.Id_Categ);
        if (run.RunTime.Minutes == NoTime.Minutes) continue;
        auto cls = classes.constFind(run.Id_Categ);
        if (cls == classes.constEnd()) {
            if (!ReadRecordById(rkClass, run.Id_Categ)) continue;
            cls = classes.insert(run.Id_Categ, ClassBuf);
        }
        // A team member's key counts the legs its team has finished.
        if (run.Id_Team > 0) ReadRecordById(rkTeam, run.Id_Team);
        insertResultLine(run.Id_Categ, run.Id_Comp, ResultStatusNumber(run, *cls, stage, false));
    }
    GaugeStop();

    WriteLog(QStringLiteral("TFFinishQueue.FormCreate 6"), 3);
    GaugeStart(QString(), RecordCount(rkSplit));
    WriteLog(QStringLiteral("TFFinishQueue.FormCreate 6c"), 3);
    done = 0;
    for (int32_t id = FirstRecord(rkSplit); id > 0 && !RecordsEof(rkSplit);
         id = NextRecord(rkSplit)) {
        if (++done % GaugeEvery == 0) GaugeStep(done);
        ReadCurrentRecord(rkSplit);
        if (IsRecordDeleted(rkSplit)) continue;
        const int classId = classOfRun.value(SplitBuf.Id_Run, 0);
        if (classId == 0 || SplitBuf.SplitTime.Minutes == NoTime.Minutes) continue;
        UpdateBestSplit(classId, SplitBuf.ContNo, PackedToMinSec(SplitBuf.SplitTime));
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
    if (ReadRecordById(rkCourse, cls.Course[CurrentStage]) && CourseBuf.Legs == 1
        && run.RunTime.Minutes < NoTime.Minutes)
        GetPlaceInClass(cls.Header.Id, run.Id_Comp, place, count);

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
