#pragma once
// The web export of the animation: the command file "Kinovex.dat" of the web player, the map
// template cut into 5 x 5 JPEG tiles (11.jpg .. 55.jpg), the class files, and around them the
// club flags, the competitors' photos, the statistics pages and the player's files copied from
// the program folder.
//
// Written coordinates count from the template's left edge (X) and 400 mm below its top edge
// (Y), so Y is negative below 400 mm of a tall template; they and the tile edges are encoded by
// EncodeWebTime with the keys of reports/WebNames.h. "Kinovex.dat" is written whole or not at
// all; a file that cannot be written is named to the user and stops the export, leaving the
// files written before it.

#include <QtCore/QString>

class TBMPViewState;

struct TWebAnimationOptions
{
    bool ShowConnections = true;
    bool MoveLegs = false;
    bool ShowLegend = false;
    bool NotOrienteering = false;
    bool WinnerRoute = false; // the winner's route for the whole class
    bool Hours = false;
    QString EventId; // no "e" line when empty
    QString SecurityCode;
};

// Where the written coordinates start, in map mm: the template's corner of the current stage
// and 400 mm below its top edge. Zero without a template (no file name for the stage, or no
// picture in the view).
struct TWebMapOffsets
{
    bool Template = false;
    double X = 0;
    double Y = 0;
};
TWebMapOffsets WebMapOffsets(const TBMPViewState *view);

// Whether the security code may go into the public files: asked when it would be written;
// true when it would not be or the user agrees.
bool ConfirmWebSecurityCode(const TWebAnimationOptions &options);

// "Kinovex.dat", the tiles of the view's picture (the map window's) and the class files of the
// current stage into the folder. An empty folder is chosen first (nothing happens on Cancel).
// False when the user stopped it or a file could not be written.
bool WriteWebAnimationData(
    QString folder, const TWebAnimationOptions &options, const TBMPViewState *view);

struct TWebExportOptions
{
    bool Animation = true; // the player's data and files
    TWebAnimationOptions Player;
    bool LossMinutes = true;
    bool LossPercent = false;
    bool Flags = false;
    bool Photos = false;
};

// The whole export into a folder the user chooses, starting at the export folder, which is
// remembered. The folder written, empty when the user stopped it or a file could not be written.
QString ExportAnalysisForWeb(const TWebExportOptions &options, const TBMPViewState *view);
