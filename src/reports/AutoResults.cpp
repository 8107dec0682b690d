/*
 * Decides which classes' results are due for printing again, and keeps the rows behind that
 * decision in a semicolon-separated text file. A check walks the class records of the current
 * stage, takes each count of finishers and compares it with the count in the class's previous row.
 * It then replaces the caller's rows with the new ones, so the same list has to go into the next
 * check. Classes and runs are read through the shared buffers ClassBuf and RunBuf.
 */
#include "reports/AutoResults.h"

#include "common/SubUtil.h"
#include "data/ClassRecord.h"
#include "data/Classes.h"
#include "data/Competitors.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Times.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/WholeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>

#include <algorithm>

namespace {

// A local static is built on first use, so a clock can be installed at any time. An empty function
// stands for the system clock.
TAutoResultsClock &installedClock()
{
    static TAutoResultsClock c;
    return c;
}

const QString TimeFormat = QStringLiteral("HH:mm:ss");

// The class's finishers in the stage. The count in the class record is a byte that stops at
// 255; past it the runs of the class with a result are counted, once per check for every class.
class TFinishedCounts
{
public:
    explicit TFinishedCounts(int stage) : stage(stage) { }
    int Of(const TClassRecord &cls)
    {
        const int stored = cls.FinishedCount[stage];
        if (stored < 255) return stored;
        if (!walked) {
            // Set before the walk, so the runs are walked at most once per object, even when no
            // run has a result.
            walked = true;
            WalkStageRuns(stage, [this] {
                if (RunBuf.RunTime.Minutes != NoTime.Minutes) ++counts[RunBuf.Id_Categ];
                return false;
            });
        }
        // A stored 255 means 255 or more: with 300 runs counted the answer is 300, and it never
        // falls below the stored byte.
        return std::max(stored, counts.value(cls.Header.Id));
    }

private:
    int stage;
    bool walked = false;
    QHash<int, int> counts;
};

// An edited state file may hold anything: what is no number counts as 0.
int number(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void SetAutoResultsClock(TAutoResultsClock c)
{
    installedClock() = std::move(c);
}

QDateTime AutoResultsNow()
{
    return installedClock() ? installedClock()() : QDateTime::currentDateTime();
}

QString AutoResultsStateFile(int stage, const QDate &date)
{
    // A fixed date form: the locale's short date may hold "/", which would name a folder.
    return SettingsFolder + QStringLiteral("/res") + QString::number(stage) + QLatin1Char('-')
        + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".dat");
}

bool ReadAutoResultsState(const QString &fileName, QList<TAutoResultRow> &rows, QString &error)
{
    error.clear();
    if (!QFile::exists(fileName)) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    rows.clear();
    const QStringList lines = FromAnsi(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        const QStringList f = line.split(QLatin1Char(';'));
        TAutoResultRow row;
        // The number is not in the file; it follows the position among the lines that are not
        // empty.
        row.Number = QString::number(rows.size() + 1);
        // value() gives an empty text for a field the line lacks, so a short line still makes a
        // row.
        row.Class = f.value(0);
        row.Finished = f.value(1);
        row.LastPrint = f.value(2);
        row.Pages = f.value(3);
        rows.append(row);
    }
    return true;
}

bool WriteAutoResultsState(const QString &fileName, const QList<TAutoResultRow> &rows)
{
    QString text;
    for (const TAutoResultRow &row : rows) {
        // Number, New and Difference are left out because the next check works them out again.
        for (const QString &field : {row.Class, row.Finished, row.LastPrint, row.Pages})
            text += field + QLatin1Char(';');
        text += QStringLiteral("\r\n");
    }
    WholeFile file(fileName);
    if (!file.open()) return false;
    file.write(ToAnsi(text));
    return file.finish();
}

TAutoResultsDue CheckAutoResults(
    QList<TAutoResultRow> &rows, bool initial, const QTime &now, int newCompetitors, int minutes)
{
    QHash<QString, TAutoResultRow> old;
    for (const TAutoResultRow &row : std::as_const(rows)) {
        // Of several rows with the same class name the first one counts.
        if (!old.contains(row.Class)) old.insert(row.Class, row);
    }
    // The stage indexes the class's finish counts, so it is kept within 1 to MaxStages.
    const int stage = qBound(1, int(CurrentStage), MaxStages);
    const QString nowText = now.toString(TimeFormat);
    TAutoResultsDue due;
    QList<TAutoResultRow> checked;
    TFinishedCounts finished(stage);
    for (int32_t id = FirstRecord(rkClass); id > 0 && !RecordsEof(rkClass);
         id = NextRecord(rkClass)) {
        ReadCurrentRecord(rkClass);
        if (IsRecordDeleted(rkClass) || !IsWordBitSet(ClassBuf.StageSet, stage)) continue;
        const TClassRecord cls = ClassBuf;
        const int count = finished.Of(cls);
        const bool known = !initial && old.contains(cls.Name);
        TAutoResultRow row = known ? old.value(cls.Name) : TAutoResultRow();
        row.Number = QString::number(checked.size() + 1);
        row.Class = cls.Name;
        if (!known) {
            // The finishers found now become the base, so a class without an old row has none that
            // are new.
            row.Finished = QString::number(count);
            row.Pages = QStringLiteral("0");
        }
        // Negative when results were withdrawn: 12 at the last print and 10 now give -2.
        const int fresh = count - number(row.Finished);
        if (known) row.New = QString::number(fresh);
        QTime last = QTime::fromString(row.LastPrint, TimeFormat);
        // The first finisher starts the waiting time. With a limit of 10 minutes and a first
        // finisher seen at 10:00:00, the time rule applies from 10:10:00.
        if (count >= 1 && !last.isValid()) {
            row.LastPrint = nowText;
            last = now;
        }
        if (known) {
            bool isDue = fresh >= newCompetitors;
            if (last.isValid()) {
                int seconds = last.secsTo(now);
                // From 23:58:00 to 00:03:00 secsTo gives -86100, and adding a day makes it 300
                // seconds.
                if (seconds < 0) seconds += 24 * 3600; // past midnight
                row.Difference = QTime(0, 0).addSecs(seconds).toString(TimeFormat);
                // Whole minutes count: 599 seconds are 9 minutes, which does not reach a limit of
                // 10.
                if (seconds / 60 >= minutes && fresh > 0) isDue = true;
            }
            if (isDue) {
                // The current count becomes the new base, while Difference keeps the time that had
                // passed before this print.
                row.Finished = QString::number(count);
                row.New = QStringLiteral("0");
                row.LastPrint = nowText;
                row.Pages = QString::number(number(row.Pages) + 1);
                (ClassRecordLegCount(cls, stage) > 1 ? due.Relays : due.Classes).append(cls.Name);
            }
        }
        due.Pages += number(row.Pages);
        checked.append(row);
    }
    // Rows of classes that are deleted or not in this stage drop out here.
    rows = checked;
    return due;
}
