#pragma once
// Operations on all map points of the current stage at once: coordinates imported from a file,
// a control renumbered (or two exchanged) everywhere in the stage, the controls renumbered in
// the order of one class's course, every point moved or stretched, and the textual
// descriptions written from the IOF symbols.
//
// A code change writes the points, the courses and the leg climbs of the current stage, then
// rebuilds the points' index files; every refusal comes before the first write. The climb
// records travel with the codes of their legs, so a leg keeps its climb and a climb record is
// found under the key of the leg's new codes. Points shared with other stages are not
// renumbered at all, and nothing of another stage changes.

#include "courses/CourseImport.h"

#include <QtCore/QString>

// ---- Coordinate import

// The window of the coordinate import, installed by the ui: the file type (0 TXT, 1 OCAD 4,
// 2 DXF) plus 10 when UTM coordinates are ticked, or -1 on Cancel, with the offsets as typed.
// The UTM box can only be ticked when `utmEnabled`.
class TCoorImpUi
{
public:
    virtual ~TCoorImpUi() = default;
    virtual int ShowCoorImpDlg(bool utmEnabled, QString &offsetX, QString &offsetY) = 0;
};
// Not owned; nullptr removes it (the dialog then counts as cancelled).
void SetCoorImpUi(TCoorImpUi *ui);

// The dialog, UTM offered when the current stage has a UTM calibration: the type as the window
// answers it, and the offsets rounded to whole millimetres.
int AskCoordinateImport(double &offsetX, double &offsetY);

// The menu command: dialog, file, import, repaint and the notice that the import has finished.
// False when nothing was imported (cancelled, or the file refused).
bool ImportControlCoordinates(const TCourseMapHooks &hooks = {});
// The import of one file without the dialogs: every record goes to StoreImportedCoordinate in
// file order. False, silently, when the file cannot be opened, and after an error box when it
// is not an OCAD 4 file or is damaged; then nothing is stored.
bool ImportCoordinateFile(
    const QString &fileName, int type, double offsetX, double offsetY, bool utm);
// Point n of the current stage moves to (x, y) plus the offsets (x and y taken as UTM easting
// and northing first when `utm`), or a control n is added there. A code the rules refuse is
// stored only when the user confirms it; n = 0 is passed over.
void StoreImportedCoordinate(int n, double x, double y, double offsetX, double offsetY, bool utm);

// ---- Codes

// ChangeControlCodeEx asking the user, then the map repaint.
bool ChangeControlCode(int oldCode, int newCode, const TCourseMapHooks &hooks = {});
// Renumbers control `oldCode` of the current stage to `newCode`, or exchanges the two when
// `newCode` exists, in the points, in every course and in the leg climbs of the stage. A code
// of 0 is asked for. Interactive, an exchange must be confirmed and a new code accepted by the
// rules; otherwise an existing point is exchanged without a question. True when the codes were
// changed.
bool ChangeControlCodeEx(int oldCode, int newCode, bool interactive);
// True for 31..599; otherwise the user is told and the answer is false.
bool CheckChangeableCode(int code);
// For the point in ControlBuf: true, after a warning, when its stage set is not exactly the
// current stage.
bool CheckMultistageControl();
// A point of that number belongs to the current stage.
bool PointNumberInStage(int number);

// Asks for a class and renumbers the stage's controls from the first control code: the class's
// course first, in course order, then the others. A relay class is refused. False when nothing
// was done.
bool OrderControlsByClass(const TCourseMapHooks &hooks = {});

// ---- Positions and texts

enum TTransformMode { tmMove = 1, tmStretch = 2 };
// Moves (X + a, Y + b) or stretches about the centre of the 600 mm sheet ((X - 300) x a + 300,
// (Y - 300) x b + 300) every point and every line point of the current stage; the lines'
// bounding boxes follow. Any other mode changes nothing. False, with nothing changed, when
// a result would not fit its record; `refusedX` then tells whether X (else Y) went out.
bool TransformControls(int mode, double a, double b, bool *refusedX = nullptr);
// The main window's "Stretch controls": asks both factors and stretches. False when cancelled.
bool StretchControls(const TCourseMapHooks &hooks = {});

// Rewrites the text description of every point of the current stage from its description
// columns C, D, E, F and G (symbol names in the current language); a point without any keeps
// its text.
void GenerateTextDescriptions();
