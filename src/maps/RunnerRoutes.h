#pragma once
// Runners' routes: the ".rts" route file, the one-line route text of the animation pages and
// the corrections of a route's points (stretch, move, rotate, reverse).
//
// A route file is 8-bit text in the program's code page with CR LF line ends (LF or a CR alone is
// read too), numbers with a full stop. It holds blocks of a "RouteBegin" line, a header
// "runner,stage,line style,dash,gap[:name]", one "x,y" line per point and "RouteEnd". The runner is
// a competitor id or a team id and leg as "11-2". Reading stores each accepted block as a line
// object of the current stage at its first point and links it to the runner's run, a block whole or
// not at all; blocks stored before a failure stay. A dash or gap that its byte field cannot hold, a
// coordinate that the stored real cannot hold and more points than a line holds refuse the block,
// never wrapped or cut.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TLinie;

// ---- Writing

// The block of one route: "RouteBegin:v1", the header, the points (map mm, or UTM metres with
// `utm`) and "RouteEnd". A runner text that is a competitor id with a run in the current stage
// adds ":" + the run's class name + " " + the competitor's name to the header.
QStringList RouteFileBlock(const TLinie &line, const QString &runnerText, bool utm);
// CurrentEventName + "ID" + the runner text + ".rts"; characters of the runner text that are not
// letters, digits or "-" become "_", so the file stays beside the event.
QString RouteFileName(const QString &runnerText);
// Writes the block of the line to `fileName` (replaced). False, with the error in `error`,
// when the line does not exist or the file cannot be written.
bool WriteRouteFile(
    const QString &fileName, int lineId, const QString &runnerText, bool utm, QString &error);
// The export of the properties dialog: asks whether to write UTM when the stage is calibrated,
// writes RouteFileName(runnerText) and tells the user where. False when nothing was written.
bool ExportLineRoute(int lineId, const QString &runnerText);

// ---- Reading

struct TRouteImportResult
{
    int Routes = 0; // blocks stored whole
    QStringList Refused; // one message per block refused for its values, naming its line
};
// Reads every block of the file (points converted from UTM with `utm`). False, with the error
// in `error`, when the file cannot be read or the store fails on the way (the block it was
// storing is taken out again).
bool ReadRouteFile(const QString &fileName, bool utm, TRouteImportResult &result, QString &error);
// The main menu's import: with an empty name the user picks the file in the import folder;
// asks about UTM when the stage is calibrated; redraws the map (`redrawMap`) and, with
// `showSummary`, reports the number of routes. False when cancelled or the file could not be
// read (the user has been told).
bool ImportRunnerRoutes(
    const QString &fileName, bool showSummary, const std::function<void()> &redrawMap = {});

// ---- The route as text

// "l " + number + " " + point count + " " and each point's x and y, less the offsets, written
// "%6.2f " each. False, with the text empty, when the line does not exist.
bool FormatRouteLine(int lineId, int number, QString &text, double offsetX, double offsetY);

// ---- Corrections of the stored points

struct TLineCorrection
{
    double StretchX = 100; // percent, about the sheet centre (300, 300)
    double StretchY = 100;
    double MoveX = 0; // mm
    double MoveY = 0;
    double Angle = 0; // degrees, positive clockwise, about the stage's map-template corner
};
// One point through stretch, move and rotation about (cornerX, cornerY).
void CorrectPoint(double &x, double &y, const TLineCorrection &c, double cornerX, double cornerY);
// Every point of the line, stored. False when the line does not exist.
bool CorrectLinePoints(int lineId, const TLineCorrection &c);
// The points in reverse order, stored. A line of more than 5000 points is refused with
// "points > 5000". False when nothing was changed.
bool ReverseLinePoints(int lineId);
