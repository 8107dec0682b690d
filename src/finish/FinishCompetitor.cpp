/*
 * Changes one run's result from the typed boxes and a chosen kind, then records the change.
 * SetCompetitorStatus converts the times first, so a refused box stops it before anything is
 * stored; after that it rechecks the punches where electronic punching is on, writes the result
 * and appends a log line. The run comes from the shared RunBuf, and the stage and event from
 * global settings.
 */
#include "finish/FinishCompetitor.h"

#include "common/MyMessageDlg.h"
#include "common/SubUtil.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/TypedValues.h"
#include "finish/CardToResult.h"
#include "finish/ECardRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>

namespace {

QString timeText(const TPackedTime &time)
{
    return PackedTimeToStr(time).trimmed();
}

} // namespace

// Kinds without a status of their own, and unknown values, give 0.
int CompetitorStatusOfKind(int kind)
{
    switch (kind) {
    case csDisqualified:
        return rsDisqualified;
    case csDidNotFinish:
        return rsDidNotFinish;
    case csAverage:
        return rsAverage;
    case csDidNotStart:
        return NoTime.Minutes;
    default:
        return 0;
    }
}

bool typedResultTimes(const TCompetitorResultTexts &texts, TPackedTime &check, TPackedTime &start,
    TPackedTime &finish)
{
    const auto read = [](const QString &text, TPackedTime &time) {
        const std::optional<TPackedTime> typed = typedPackedTime(text);
        if (!typed) {
            MyMessageDlg(QString(), typedTimeRefusal(text), mtWarning, mbOK, 0);
            return false;
        }
        time = *typed;
        return true;
    };
    // Evaluation stops at the first refused box, so only one message appears. Boxes accepted
    // before it have already been written to their outputs.
    return read(texts.Check, check) && read(texts.Start, start) && read(texts.Finish, finish);
}

bool SetCompetitorStatus(int32_t runId, int kind, const TCompetitorResultTexts &texts)
{
    if (runId <= 0 || !ReadRecordById(rkRun, runId)) return false;
    // A copy, because RunBuf is shared and a later record read could replace its contents.
    const TRunRecord run = RunBuf;
    int status = CompetitorStatusOfKind(kind);
    // An empty check box is no check time; as a number it would become 0.00 over the stored one.
    TPackedTime check;
    TPackedTime start;
    TPackedTime finish;
    if (!typedResultTimes(texts, check, start, finish)) return false;

    int missing = 0;
    int shortfall = 0;
    int checked = 0;
    if (EventSettingsBuf.ElectronicPunching == 1)
        checked = StorePunchesAndSplits(runId, run.ChipNo, run.ChipUse, PackedToMinSec(start),
            PackedToMinSec(finish), false, missing, shortfall, nullptr);

    double points = StrToReal(texts.Points);
    if (kind == csClassify) missing = 0;
    // Only this kind takes over the status found by the punch check, which stays 0 without
    // electronic punching. The typed points give way to -1 in the result, yet the log line still
    // gets them: a box with 12 stores -1 and logs 12.
    if (kind == csRecalculate) {
        status = checked;
        points = -1;
    }
    WriteCompetitorResult(CurrentStage, runId, QString(), check, start, finish, status, true,
        missing, 0, points, true);

    AppendChangeLog(ChangeLogLine(QDateTime::currentDateTime(), kind, run.Id_Comp, run.Leg, runId,
        check, start, finish, StrToIntRound(texts.Mistakes), StrToReal(texts.Points)));
    return true;
}

QString ChangeLogLine(const QDateTime &when, int kind, int competitorId, int leg, int32_t runId,
    const TPackedTime &check, const TPackedTime &start, const TPackedTime &finish, int mistakes,
    double points)
{
    // The date follows the computer's regional settings, while the time has a fixed form.
    const QString date = QLocale::system().toString(when.date(), QLocale::ShortFormat)
        + QLatin1Char(' ') + when.time().toString(QStringLiteral("HH:mm:ss"));
    // Points are cut, not rounded: 12.9 is logged as 12.
    return QStringList {date, QString::number(kind), QString::number(competitorId),
        QString::number(leg), QString::number(runId), timeText(check), timeText(start),
        timeText(finish), QString::number(mistakes), QString::number(Trunc(points))}
        .join(QLatin1Char(';'));
}

bool AppendChangeLog(const QString &line)
{
    const QString name = ChangeLogFileName(CurrentEventName, 0, true);
    // A name without a full path is refused, as it would otherwise resolve against the working
    // directory.
    const bool written = QDir::isAbsolutePath(name) && AppendLogLines(name, {line});
    if (!written) WriteLog(QStringLiteral("Change log cannot be written: ") + name, 1);
    // The backup is tried even when the main log failed, but its outcome does not affect the
    // returned value.
    const QString backup = LogBackupFileName(ChangeLogFileName(CurrentEventName, 0, false));
    if (!backup.isEmpty() && !AppendLogLines(backup, {line}))
        WriteLog(QStringLiteral("Change log cannot be written: ") + backup, 1);
    return written;
}
