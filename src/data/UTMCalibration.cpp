/*
 * Fits the current stage's map onto the UTM grid and converts positions both ways.
 * UpdateUTMCalibration derives the reference, the rotation and the scale from the two calibration
 * points; MapToUTM and UTMToMap then work in polar form around that reference, multiplying or
 * dividing the distance by the scale and adding or subtracting the angle. Reference and angle sit
 * in one global while the scale sits per stage in EventSettingsBuf, so after CurrentStage changes
 * the update has to run before a conversion.
 */
#include "data/UTMCalibration.h"

#include "data/ControlRecord.h"
#include "data/EventSettings.h"

#include <cmath>
#include <cstdint>

TUTMCalibration UTMCalibration;

namespace {

constexpr int FirstCalibrationPoint = 631;
constexpr int SecondCalibrationPoint = 632;

// atan of the rise over the run, turned by a half-turn when the run goes backwards; a vertical
// segment points up or down.
double direction(double run, double rise)
{
    return std::atan2(rise, run);
}

double stageScale()
{
    return EventSettingsBuf.MapScale[CurrentStage];
}

} // namespace

void ResetUTMCalibration()
{
    UTMCalibration = TUTMCalibration();
}

double SegmentAngleDiff(
    double x1, double y1, double x2, double y2, double e1, double n1, double e2, double n2)
{
    // The difference is not folded into a half-turn and may pass pi either way; the converters
    // only take its cosine and sine, which repeat with every full turn.
    return direction(e2 - e1, n2 - n1) - direction(x2 - x1, y2 - y1);
}

void UpdateUTMCalibration()
{
    if (!SeekControl(CurrentStage, FirstCalibrationPoint)) return;
    // A copy, because the next SeekControl reads point 632 into the same ControlBuf.
    const TControlRecord first = ControlBuf;
    UTMCalibration.MapRefX = first.X;
    UTMCalibration.MapRefY = first.Y;
    UTMCalibration.UTMRefEasting = first.UtmEasting;
    UTMCalibration.UTMRefNorthing = first.UtmNorthing;
    if (!SeekControl(CurrentStage, SecondCalibrationPoint)) return;
    const TControlRecord second = ControlBuf;

    const double dE = double(int64_t(second.UtmEasting) - first.UtmEasting);
    const double dN = double(int64_t(second.UtmNorthing) - first.UtmNorthing);
    const double utmDistance = std::hypot(dE, dN);
    const double mapDistance = std::hypot(second.X - first.X, second.Y - first.Y);
    if (!(utmDistance > 0) || !(mapDistance > 0)) return;
    UTMCalibration.Angle = SegmentAngleDiff(first.X, first.Y, second.X, second.Y, first.UtmEasting,
        first.UtmNorthing, second.UtmEasting, second.UtmNorthing);
    // Metres per millimetre: points 100 mm apart on the map and 1000 m apart on the grid give 10.
    EventSettingsBuf.MapScale[CurrentStage] = utmDistance / mapDistance;
}

bool HasUTMCalibration()
{
    return SeekControl(CurrentStage, FirstCalibrationPoint)
        && SeekControl(CurrentStage, SecondCalibrationPoint);
}

void MapToUTM(double &easting, double &northing, double x, double y)
{
    const double dx = x - UTMCalibration.MapRefX;
    const double dy = y - UTMCalibration.MapRefY;
    const double r = std::hypot(dx, dy) * stageScale();
    const double theta = direction(dx, dy) + UTMCalibration.Angle;
    easting = r * std::cos(theta) + UTMCalibration.UTMRefEasting;
    northing = r * std::sin(theta) + UTMCalibration.UTMRefNorthing;
}

void UTMToMap(double &x, double &y, double easting, double northing)
{
    const double scale = stageScale();
    x = UTMCalibration.MapRefX;
    y = UTMCalibration.MapRefY;
    // A stage without a scale has no map distances: everything lies at the reference.
    if (scale == 0) return;
    const double dE = easting - UTMCalibration.UTMRefEasting;
    const double dN = northing - UTMCalibration.UTMRefNorthing;
    const double r = std::hypot(dE, dN) / scale;
    const double theta = direction(dE, dN) - UTMCalibration.Angle;
    x += r * std::cos(theta);
    y += r * std::sin(theta);
}
