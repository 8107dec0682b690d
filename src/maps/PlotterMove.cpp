/*
 * Holds the logic behind steering the plotter pen by hand. A state is opened once, each step then
 * changes it and, unless only an offset is wanted, moves the device by the same length. The
 * position it collects is shown as text, shifts the registration crosses and can be stored as a
 * control through the shared ControlBuf.
 */
#include "maps/PlotterMove.h"

#include "common/MyMessageDlg.h"
#include "common/SubLan.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/PlotterOutput.h"

std::array<double, 3> PenMoveSteps {0.25, 1.0, 10.0};

void ResetPenMoveSteps()
{
    PenMoveSteps = {0.25, 1.0, 10.0};
}

TPlotterMoveState OpenPlotterMove(bool offsetOnly, bool takeCoordinates)
{
    TPlotterMoveState state;
    state.OffsetOnly = offsetOnly;
    state.TakeCoordinates = takeCoordinates;
    if (takeCoordinates) {
        double x = 0, y = 0;
        if (FindRegistrationCross(1, x, y)) {
            state.X = x;
            state.Y = y;
        }
    }
    return state;
}

void MovePlotterPen(TPlotterMoveState &state, TPenStepDirection direction, double length)
{
    const double s = length;
    if (!state.OffsetOnly) {
        switch (direction) {
        case psUp:
            RawDeviceMove(s, 0);
            break;
        case psDown:
            RawDeviceMove(-s, 0);
            break;
        case psRight:
            RawDeviceMove(0, s);
            break;
        case psLeft:
            RawDeviceMove(0, -s);
            break;
        }
    }
    // The position follows in both modes. From 0,0 a step up of 10 and one right of 0.25 give X
    // 0.25, Y 10, while the device got (10, 0) and then (0, 0.25).
    switch (direction) {
    case psUp:
        state.Y += s;
        break;
    case psDown:
        state.Y -= s;
        break;
    case psRight:
        state.X += s;
        break;
    case psLeft:
        state.X -= s;
        break;
    }
}

QString PlotterPositionText(double x, double y)
{
    return QStringLiteral("[%1,%2]").arg(x, 5, 'f', 2).arg(y, 5, 'f', 2);
}

void DrawPlotterMoveCrosses(TPlotterMoveState &state)
{
    // Y is passed as the x shift and X as the y shift, matching the turned axes of the steps. The
    // sizes run 4, 6, 8 and so on, so a new cross stands out from the one before.
    DrawRegistrationCrosses(
        EventSettingsBuf.PlotterAdjustPoints, state.CrossSize, state.Y, state.X);
    state.CrossSize += 2;
}

TSetControlResult SetControlAtPen(const QString &codeText, double x, double y)
{
    QString digits = codeText;
    // Blanks may stand anywhere, so "6 21" is read as 621.
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok || n == 0) return scIgnored;
    const TPointKind kind = PointKindOfNumber(n);
    if (kind == pkControl) {
        if (!CheckControlCode(n, true)) return scIgnored;
    } else if (!((kind >= pkControl && kind <= pkMapExchange) || kind == pkCrossing
                   || kind == pkDescriptionCorner)) {
        return scIgnored;
    }
    if (!SeekControl(CurrentStage, n)) {
        return AddControl(n, kind, QString(), x, y) ? scAdded : scIgnored;
    }
    if (MyMessageDlg(QString(),
            LangText("Kód %s již existuje. Přepsat?", "Code %s already exist. Overwrite it?")
                .replace(QLatin1String("%s"), digits),
            mtConfirmation, mbYesNo, 0)
        != mrYes)
        return scKept;
    // Sought again because the program can run on while the question is open: ControlBuf may hold
    // another record by then, or the point may be gone.
    if (!SeekControl(CurrentStage, n)) return scIgnored;
    ControlBuf.X = x;
    ControlBuf.Y = y;
    PropagateControl();
    return scOverwritten;
}
