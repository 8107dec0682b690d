#pragma once
// What the course-setting bar reads and writes in the store, apart from its window: the
// courses of the current stage with their shown flags, the lock and marked route of a course,
// the background stages, the figures of a course as the bar shows them, and the list of
// runners' routes whose display the user picks. Courses are found by name in the current
// stage; a name that no longer exists (a list out of date) changes nothing.

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>

struct TCourseRecord;

struct TCourseListItem
{
    QString Name;
    bool Shown = false;
};
// The courses of the current stage in the store's key order.
QList<TCourseListItem> StageCourses();

enum TShownChange { scSet, scClear, scInvert };
// Sets, clears or inverts ShownOnMap of the course; set and clear write only a changed
// record, invert always writes. The flag afterwards, or -1 when the course is missing.
int ChangeCourseShown(const QString &name, TShownChange change);
// False when the course is missing.
bool SetCourseLocked(const QString &name, bool locked);
bool SetCourseMarkedRoute(const QString &name, int lineNo);
// The record id of the course of the current stage, read into CourseBuf; 0 when missing.
int32_t ReadStageCourse(const QString &name);

// Inverts the bit of stage n in the background mask; false, changing nothing, when the event
// has fewer stages.
bool ToggleBackgroundStage(int n);

// The texts of the bar's information fields for a course.
struct TCourseInfoTexts
{
    bool SeveralLegs = false; // the second row shows, and the branching label reads so
    QString Legs, Length, Climb, Proc, Controls;
    QString Length1, Climb1, Proc1, Controls1;
    QString MarkedRoute, Exchanges, Branching, Variants;
    bool Locked = false;
};
TCourseInfoTexts CourseInfoTexts(const TCourseRecord &course);

// One runner's route of the current stage for the shown-routes choice.
struct TShownRouteItem
{
    QString Text; // class, running time, name and line id in fixed columns
    int32_t LineId = 0;
    bool Shown = false;
};
// Every route of the current stage whose competitor exists, sorted by text. The gauge runs
// over the line records.
QList<TShownRouteItem> ShownRouteItems();
// Writes DrawFlag of each route whose state differs from `shown` (item i of `items` shown
// when shown[i]); the number of records written.
int StoreShownRoutes(const QList<TShownRouteItem> &items, const QList<bool> &shown);
