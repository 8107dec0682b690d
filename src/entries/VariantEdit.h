#pragma once
// The rules of the two small table editors of a relay class, apart from their windows: the
// forking-variant editor (one row per team of the class, its variant typed by hand) and the
// leg-course editor (one row per combined leg of the class in the current stage, with the course
// and the leg of that course it runs). Both read the class again for every cell, so they follow
// changes made elsewhere, and write every accepted cell to the records at once. Row 0 holds the
// headings, column 0 the row number.

#include <QtCore/QString>
#include <cstdint>

// ---- Forking-variant editor

// The class the user picks for the editor; 0 when nothing opens. A class whose course of leg 1
// has at most one variant is told to the user; a class without a course opens nothing silently.
int32_t PickVariantEditClass();
// The class's team count.
int VariantEditRowCount(int32_t classId);
QString VariantEditCellText(int32_t classId, int col, int row);
// Column 4: the text rounded to a whole number becomes the team's variant, when the team has a
// variant record. Other columns take nothing.
void SetVariantEditCell(int32_t classId, int col, int row, const QString &text);

// ---- Leg-course editor

// The class's number of combined legs in the current stage (at most 10).
int LegCourseRowCount(int32_t classId);
QString LegCourseCellText(int32_t classId, int col, int row);
// Column 3 asks for the leg's course with the course picker; column 4 takes the leg of that
// course typed. A change drops the class's single course of the stage, so the legs carry the
// courses.
void SetLegCourseCell(int32_t classId, int col, int row, const QString &text);
// Whether the editor may close: when the combined legs leave a leg of a course unused the user
// may correct them (false) or give up the combined legs, which sets their number to 0 (true).
bool LegCourseEditorCanClose(int32_t classId);
