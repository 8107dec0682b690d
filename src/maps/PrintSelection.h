#pragma once
// What the print selection offers of the current stage, without a window: the lines of its two
// trees (a line's leading spaces give its depth) and the print-list entry of a tree node. The
// dialog builds its trees from these lines, so the tree texts and entries can be checked
// without a display.

#include <QtCore/QStringList>

enum TPrintSelectionKind { psDescriptions = 1, psMaps = 2, psCards = 3 };

// Courses of the current stage with their classes; below a class its teams with their legs,
// and map parts ("/1", "/2", ...) where the course has several. Runs the progress gauge.
QStringList PrintCourseTreeLines();
// Control groups with their controls and starts, ordered by group and number.
QStringList PrintControlTreeLines();

// The entry of a node whose path ("\" between the texts from the top) is given: the path
// without its first component, a top-level node whole. A top-level course gets its course
// mark ("@", "@&" for 2 or more legs) from the stage's course of that name; a node of the
// controls tree becomes "Group <n>" or "Control <n>".
QString PrintEntryOfPath(const QString &path, bool controlsTree);

// The first and last control lines are of one group: the controls tree opens expanded.
bool PrintControlsInOneGroup();
