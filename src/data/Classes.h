#pragma once
// Classes: look-ups by position, id and name, the legs and courses of a class in a stage, and
// the check of a relay whose legs are combined from several courses. Classes live in their own
// record file only, keyed by name; a class's record number is its id. The results are left in
// ClassBuf (and CourseBuf where a course is read).

#include "data/ClassRecord.h"

#include <QtCore/QString>
#include <cstdint>

// Positions count from 1 in key order; -1 or an empty name when there is no such class.
int32_t ClassIdNth(int n);
QString ClassNameNth(int n);
// Empty for id 0 or less and for a deleted class.
QString ClassNameById(int id);
// The position of the first class whose name is the trimmed text exactly, -1 when none.
int ClassPosOfName(const QString &name);
// By key: the trimmed name cut to 10 characters, then the name in upper and in lower case;
// -1 when none.
int32_t FindClassId(const QString &name);

// Of the class in ClassBuf in the current stage (reads its course into CourseBuf).
int ClassLegCount();
// -1 for id 0 or less.
int ClassLegCountById(int id);
int ClassCourseOfLeg(int stage, int leg);
// As TKategorie::LegCount for any class record (reads its course into CourseBuf).
int ClassRecordLegCount(const TClassRecord &cls, int stage);

// For a relay combined from several courses, whether every leg of each of those courses is run
// by some leg of the class; the first unused one is reported.
bool CheckCombinedRelay(const TClassRecord &cls, int stage);

// Refiles the class under its new name in the class index.
void ReindexClassName(const QString &oldName, const QString &newName, int id);

// Whether a live class running in the current stage shows tenths there.
bool AnyClassStageOptionSet();

// Course ids of relay legs are 8-bit: a course id above 255 is refused with a message and
// nothing changes.
bool SetClassLegCourse(TClassRecord &cls, int stage, int leg, int courseId);
