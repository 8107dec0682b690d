#pragma once
// The course setter's editing state that the tool bar, the main window's menus and the map
// window share: one of each in the program. The map window reads it on every press; the bar
// and the menus set it. Headless, so the rules that use it are testable without a window.

#include "data/ControlRecord.h"

#include <QtCore/QtGlobal>

enum TMapToolMode : qint16 {
    tmAddPoint = 1,
    tmEdit = 2,
    tmPlaceCode = 4,
    tmPlaceNumber = 5,
    tmMoveTemplate = 6,
    tmMoveControls = 7,
    tmAddLine = 8,
    tmCutCircle = 9,
    tmRotate = 10,
    tmPickMarkedRoute = 11,
};

enum TMapSelectionKind : qint32 {
    skNone = 0,
    skPoint = 2,
    skCourseElement = 3,
    skLine = 7,
    skPrintWindow = 15,
};

// What a course element selection points at (selection detail 1).
enum TCourseElementKind : qint32 {
    ceControl = 2,
    ceLeg = 13,
    ceSection = 14,
};

extern qint16 CurrentToolMode;
extern qint16 PreviousToolMode;
extern TPointKind CurrentPointKind;

// The state after start-up: edit mode, the previous mode adds points, and adding adds controls.
void ResetMapEditState();
