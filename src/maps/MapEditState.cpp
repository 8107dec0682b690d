/*
 * Holds the shared editing state; ResetMapEditState restores exactly these initial values.
 */
#include "maps/MapEditState.h"

qint16 CurrentToolMode = tmEdit;
qint16 PreviousToolMode = tmAddPoint;
TPointKind CurrentPointKind = pkControl;

void ResetMapEditState()
{
    CurrentToolMode = tmEdit;
    PreviousToolMode = tmAddPoint;
    CurrentPointKind = pkControl;
}
