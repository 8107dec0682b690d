#pragma once
// Results with split times of races run with other software, brought into the current stage so
// that the analysis can work on them: control coordinates, OE2000/OE2003 CSV exports, WOC 2003
// split-time files and WOC 2008 punch files.
//
// Each import reads and checks its whole file first; a value no record can hold (a control code
// outside the controls' range, more than a course's 70 controls, a count or a card number that
// is no whole number, a time beyond what a run can hold, a clock no day has, a course length or
// climb beyond its field) refuses the file, naming its line and the field, before anything is
// written; so does a file none of whose lines is a runner. A time that is no number reads 0, as
// the timing software left it; in the OE columns of start, finish and running time it is no
// time. A course the file makes takes its codes from a line that gives them all (from punched
// cards, the sequence most cards share), so a runner who gave up early or mispunched does not
// decide the course of the others. Before the writes, a file whose runners are in the stage
// already is imported again only when the user says so; the end counts what was added.
// Then everything is written inside one table batch. Whatever an import creates (classes,
// courses, points at default places, clubs, competitors) stays; a run takes a card use no other
// run of the stage holds, so a card another run holds leaves that run alone, and a runner
// without a card gets its competitor id as card number so that its punches stay its own.
// A file that is valid UTF-8 is read as UTF-8, any other in the 8-bit code page; lines may end
// in CR LF or LF.

#include "courses/CourseImport.h"
#include "data/Times.h"
#include "finish/SIDefs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The fields of a line: the separator outside double quotes ends a field, the quotes are
// dropped; an empty last field is not counted.
QStringList SplitImportLine(const QString &line, QChar separator);

// "12:34" and "12.34" are 12 minutes 34 seconds; with two or more ":" the text is hours, minutes
// and seconds ("1:02:03" is 62.03). Anything that is no number reads 0.
TMinSec ParseAnalysisImportTime(const QString &text);
// The same with a sign ("-" anywhere), a fraction separator whose whole number after it counts
// as tenths, and its own time separator: with two or more of them the text is hours, minutes and
// seconds, with fewer it is read as minutes.seconds.
TMinSec ParseAnalysisImportTimeEx(
    const QString &text, QChar timeSeparator, QChar fractionSeparator);
// "hh:mm:ss" (characters 1-2, 4-5, 7-8) and, in a text of exactly 10 characters, the tenths in
// character 10; "No_Time" and an empty text give no time. `ok` is false when the text is
// neither, or its hours are above 23 or its minutes or seconds above 59.
TCardClock ParseWocCardClock(const QString &text, bool *ok = nullptr);
// The clock on a 24-hour card as a race time of the current stage, its tenths kept; 32000 for
// a clock without time.
TMinSec CardClockToTime(TCardClock clock);

// Default place of a point an import creates, in map millimetres.
double DefaultPointX(int code);
double DefaultPointY(int code);

// The imports with their file. False, after telling the user, when the file is missing or
// refused; nothing is then written. Every import ends with the closing steps: start 1 and
// finish 21 exist, the map is redrawn, the course list refreshed, the split places computed,
// and "Import has finished" is reported with what the import added: the runners, classes and
// clubs of a results file, the points a controls file added and those it moved.
bool ImportAnalysisControls(const QString &fileName, const TCourseMapHooks &hooks = {});
bool ImportOE2000Results(const QString &fileName, bool oe2003, const TCourseMapHooks &hooks = {});
bool ReadSplitTimesWOC2003(const QString &fileName, const TCourseMapHooks &hooks = {});
bool ReadSplitTimesWOC2008(const QString &fileName, const TCourseMapHooks &hooks = {});
// The menu commands, which ask for their file in the import folder first.
bool ImportSplitTimesWOC2003(const TCourseMapHooks &hooks = {});
bool ImportSplitTimesWOC2008(const TCourseMapHooks &hooks = {});
