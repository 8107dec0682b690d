#pragma once
// Map positions against UTM coordinates. A stage is calibrated by its two GPS calibration
// points 631 and 632, each holding its map position (mm, y upwards) and its UTM easting and
// northing (metres): point 631 is the reference of both systems, the turn between the two
// segments is the rotation, and their length ratio is the stage's map scale in the event
// settings. The reference and the rotation are kept for the whole run, not stored; they are
// recomputed whenever a calibration point or the stage changes.

struct TUTMCalibration
{
    double MapRefX = 0; // mm, point 631
    double MapRefY = 0;
    double UTMRefEasting = 0; // metres, point 631
    double UTMRefNorthing = 0;
    double Angle = 0; // radians, from the map's direction to the grid's
};

extern TUTMCalibration UTMCalibration;
// Back to the state of program start.
void ResetUTMCalibration();

// The direction of the UTM segment less that of the map segment, in radians. Each direction
// is taken with its half-turn (a segment running left or down is not read as one running right
// or up), so the result is right for calibration points in any position.
double SegmentAngleDiff(
    double x1, double y1, double x2, double y2, double e1, double n1, double e2, double n2);

// Takes the reference from point 631 of the current stage and, when point 632 exists too, the
// rotation and the map scale of the current stage. Points 631 and 632 on the same spot of the
// map or of the grid give neither direction nor scale: then both stay as they were.
void UpdateUTMCalibration();
// Both calibration points exist in the current stage. Reads them into ControlBuf.
bool HasUTMCalibration();

// Map mm to UTM metres and back by the calibration and the current stage's map scale.
void MapToUTM(double &easting, double &northing, double x, double y);
void UTMToMap(double &x, double &y, double easting, double northing);
