#pragma once
// The text reports of the course setting of the current stage: codes by classes or courses,
// classes by courses, the use of a leg and of a control, the first controls, the load of every
// control, and the codes, lengths and climb of every team and leg of relay classes. Each is
// written through the report sink in the given mode; a question the user cancels stops the
// report before anything is written. The relay lengths and climb store the shortest and
// longest leg of a class into the class's course.

#include "reports/ReportSink.h"

#include <QtCore/QString>

struct TClassRecord;
struct TCourseRecord;

// Codes of every class (byCourses false) or course (true).
void ReportCodeSequences(TReportMode mode, bool byCourses);
void ReportClassesByCourses(TReportMode mode);
// Asks where the leg begins and ends.
void ReportLegUsage(TReportMode mode);
void ReportFirstControls(TReportMode mode);
void ReportControlLoad(TReportMode mode);
// Asks the control's code.
void ReportControlUsage(TReportMode mode);
// Each asks the relay classes; the codes also the leg (0 all).
void ReportRelayCodes(TReportMode mode);
void ReportRelayLengths(TReportMode mode);
void ReportRelayClimb(TReportMode mode);

// "(single courses only)" in a relay stage, else empty.
QString SingleCoursesNote();
// Over the single courses of the current stage: how often the code stands at their control
// positions.
int CountCourseCodeUses(int code);
// Over the classes that run such a course: how often the code stands on their courses, and in
// `competitors` those counts times each class's team count.
int CountClassCodeUses(int code, int &competitors);
// The class is a relay of the current stage (its relay legs, or a course of more than one
// leg); otherwise the user is told and the answer is false. `course` is the class's course of
// the stage, nullptr when it has none.
bool CheckRelayClass(const TClassRecord &cls, const TCourseRecord *course);
