/*
 * Works on the store through its shared record buffers: a course is looked up by name, which loads
 * it into CourseBuf, then one field is changed there and the current record is written back. No
 * other course may be read between the lookup and the write, or the change would land in the wrong
 * record. The information texts are built from the record passed in, without touching the store.
 * The route list is gathered from the line records, joined with the runners' data, and later
 * handed back with the user's choice, which is compared with the store anew.
 */
#include "maps/CourseBar.h"

#include "common/Gauge.h"
#include "data/ClassRecord.h"
#include "data/Competitors.h"
#include "data/CourseRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/EventSettings.h"
#include "data/LineRecord.h"

#include <algorithm>

QList<TCourseListItem> StageCourses()
{
    QList<TCourseListItem> list;
    LiveRecordIds(rkCourse, [&list] {
        if (CourseBuf.Stage == CurrentStage)
            list.append({CourseBuf.Name, CourseBuf.ShownOnMap != 0});
        // The work is done on CourseBuf inside the predicate; false keeps the id out of a result
        // that is not used here.
        return false;
    });
    return list;
}

int32_t ReadStageCourse(const QString &name)
{
    const int32_t id = FindCourse(CurrentStage, name);
    // The callers go on to change CourseBuf, so a failed read has to count as a missing course.
    if (id <= 0 || !GetRecordById(rkCourse, id)) return 0;
    return id;
}

int ChangeCourseShown(const QString &name, TShownChange change)
{
    if (ReadStageCourse(name) == 0) return -1;
    const bool was = CourseBuf.ShownOnMap != 0;
    const bool now = change == scSet ? true : change == scClear ? false : !was;
    if (change == scInvert || now != was) {
        CourseBuf.ShownOnMap = now ? 1 : 0;
        WriteCurrentRecord(rkCourse);
    }
    return now ? 1 : 0;
}

bool SetCourseLocked(const QString &name, bool locked)
{
    if (ReadStageCourse(name) == 0) return false;
    CourseBuf.Locked = locked ? 1 : 0;
    WriteCurrentRecord(rkCourse);
    return true;
}

bool SetCourseMarkedRoute(const QString &name, int lineNo)
{
    if (ReadStageCourse(name) == 0) return false;
    CourseBuf.MarkedRouteLine = uint16_t(lineNo);
    WriteCurrentRecord(rkCourse);
    return true;
}

bool ToggleBackgroundStage(int n)
{
    if (n < 1 || n > EventSettingsBuf.StageCount || n > 16) return false;
    // Stage 1 is bit 0, so n = 3 flips the value 4. Only the settings buffer changes; nothing is
    // written to the store here.
    EventSettingsBuf.BackgroundStageMask ^= uint16_t(1u << (n - 1));
    return true;
}

namespace {

// Metres over kilometres over ten is a percentage: 150 m on 5 km gives 150 / 5 / 10 = 3.0. A zero
// length returns early, as it cannot be divided by.
QString procText(int climb, double length)
{
    if (length == 0) return QStringLiteral("0");
    return QString::number(climb / length / 10.0, 'f', 1);
}

QString lengthText(double km)
{
    // The width is a minimum: 4.5 fills it as 4.500, while 12.25 becomes the six characters
    // 12.250.
    return QStringLiteral("%1").arg(km, 5, 'f', 3);
}

QString climbText(int metres)
{
    return QStringLiteral("%1").arg(metres, 4);
}

} // namespace

TCourseInfoTexts CourseInfoTexts(const TCourseRecord &course)
{
    TCourseInfoTexts t;
    t.SeveralLegs = course.Legs > 1;
    t.Legs = QString::number(course.Legs);
    if (t.SeveralLegs) {
        // The first row takes the minimum of the legs and the second the maximum; with a single
        // leg the second-row texts stay empty.
        t.Length = lengthText(course.MinLength);
        t.Climb = climbText(course.MinClimb);
        t.Proc = procText(course.MinClimb, course.MinLength);
        t.Controls = QString::number(course.MinControls);
        t.Length1 = lengthText(course.MaxLength);
        t.Climb1 = climbText(course.MaxClimb);
        t.Proc1 = procText(course.MaxClimb, course.MaxLength);
        t.Controls1 = QString::number(course.MaxControls);
    } else {
        t.Length = lengthText(course.Length);
        t.Climb = climbText(course.Climb);
        t.Proc = procText(course.Climb, course.Length);
        t.Controls = QString::number(course.Controls);
    }
    t.MarkedRoute = QString::number(course.MarkedRouteLine);
    // Exchanges lie between map parts: three parts make two exchanges.
    t.Exchanges = QString::number(course.MapParts - 1);
    t.Branching = QString::number(course.Sections);
    t.Variants = QString::number(course.Variants);
    t.Locked = course.Locked != 0;
    return t;
}

QList<TShownRouteItem> ShownRouteItems()
{
    struct TRoute
    {
        int32_t Id;
        int RunnerId;
        bool Shown;
    };
    // Routes are collected before any competitor is loaded, so that the scan of the line records
    // is not mixed with other reads.
    QList<TRoute> routes;
    GaugeStart(QString(), RecordCount(rkLine));
    int step = 0;
    LiveRecordIds(rkLine, [&] {
        GaugeStep(++step);
        if (LineBuf.RunnerId != 0 && LineBuf.Stage == CurrentStage)
            routes.append({LineBuf.Header.Id, LineBuf.RunnerId, LineBuf.DrawFlag == 1});
        return false;
    });
    GaugeStop();
    const int classWidth = EventSettingsBuf.ClassNameLength;
    QList<TShownRouteItem> items;
    for (const TRoute &route : std::as_const(routes)) {
        if (!LoadCompetitor(route.RunnerId, true)) continue;
        // The competitor can exist without an individual run in this stage; the buffers are then
        // not about this run, and class and time stay blank to keep the columns.
        const bool hasRun = RunBuf.Id_Comp == route.RunnerId && RunBuf.StageNo == CurrentStage
            && RunBuf.Id_Team == 0;
        const QString className = hasRun ? ClassBuf.Name : QString();
        const QString time
            = hasRun ? PackedTimeToStrNZ(RunBuf.RunTime) : QString(6, QLatin1Char(' '));
        // A longer class or competitor name is kept whole: the id travels with the item, not
        // in its text.
        const QString text = className.leftJustified(classWidth) + QLatin1Char(' ') + time
            + QLatin1Char(' ') + PersonBuf.Name.leftJustified(40)
            + QString::number(route.Id).rightJustified(5);
        items.append({text, route.Id, route.Shown});
    }
    // The text begins with the class and then the time, so the sort groups the routes by class.
    std::stable_sort(
        items.begin(), items.end(), [](const TShownRouteItem &a, const TShownRouteItem &b) {
            return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
        });
    return items;
}

int StoreShownRoutes(const QList<TShownRouteItem> &items, const QList<bool> &shown)
{
    int written = 0;
    for (qsizetype i = 0; i < items.size() && i < shown.size(); ++i) {
        // The record is read again and compared as it is now, not with the Shown the item was
        // built with; a route deleted meanwhile is skipped.
        if (!GetRecordById(rkLine, items[i].LineId)) continue;
        const bool drawn = LineBuf.DrawFlag == 1;
        if (drawn == shown[i]) continue;
        // Only 1 and 0 are moved: another value is no choice of this list.
        if (!drawn && LineBuf.DrawFlag != 0) continue;
        LineBuf.DrawFlag = shown[i] ? 1 : 0;
        WriteCurrentRecord(rkLine);
        ++written;
    }
    return written;
}
