#pragma once
// Small operations that the course setting, the control descriptions and the editors share:
// titles of relay legs, number suffixes, the check that a class has a course, the questions
// for a control code and a group number, the pickers of a class, course or club, and a rounded
// number text. None of them writes a record.

#include <QtCore/QString>
#include <cstdint>

// "H21 103/2": the class name and a blank (at most 11 characters together), the team number
// counted from the class's first start number of the current stage, "/", the leg, and the
// suffix of the map part being printed. Empty when there is no such class.
QString TeamLegTitleNth(int n, int teamNo, int leg);
QString TeamLegTitleById(int classId, int teamNo, int leg);
QString TeamLegTitleByName(const QString &className, int teamNo, int leg);

// "\2" and " 2"; empty for 0.
QString PartSuffix(int number);
QString NumberSuffix(int number);

// For the class in ClassBuf: false when it has a course or combined relay legs in the current
// stage; otherwise the user is told and the answer is true.
bool WarnClassWithoutCourse();

// The code typed (at most 3 digits); 0 when empty or cancelled.
int AskControlCode(const QString &caption);
// The group number typed, offered with the last one and kept in SelGroup; -1 when cancelled.
int AskGroupNumber(const QString &caption);

// The record pickers of the classes and courses of the current stage and of the clubs; the
// choice is left in the selection variables (Pickers.h). True when something was picked.
bool SelectClassDlg(const QString &caption);
bool SelectCourseDlg(const QString &caption);
bool SelectClubDlg(const QString &caption);

// x rounded to hundredths, in width 6 with 3 decimals: 1.2345 gives " 1.230".
QString RoundedToStr(double x);
