#pragma once
// Drawing of line objects (marked and forbidden routes, areas, runners' routes) through the
// output layer: the outline in its line style, interrupted where it runs inside the gap circles
// of cut controls, then the area hatching. The dash or cross pattern runs on across the corners
// of one object and starts afresh after each cut. An object loaded here by id or by place is
// freed when its drawing ends; one passed in stays the caller's.

#include <QtCore/QStringList>
#include <array>
#include <cstdint>

class TLinie;
struct TLineRecord;

enum TLineStyle : int16_t { lsFull = 0, lsDashed = 1, lsCrossing = 2, lsNone = 3 };
enum TAreaStyle : int16_t { asHatching = 1, asCrossHatching = 2, asNone = 3 };

// One line per runner's route drawn by the last DrawAllLines: the runner id right-aligned in 5
// characters followed by the decimal colour (0x00BBGGRR) it was drawn in.
extern QStringList RouteColourList;
// The colours given to runners' routes in turn: grey, blue, red, green, yellow, silver, aqua,
// teal, purple, navy.
extern const std::array<uint32_t, 10> RouteColourPalette;
// The style template for the next line object added on the map.
extern TLineRecord NewLineStyle;
// Empties RouteColourList and refills NewLineStyle with the defaults of a new line.
void ResetLineObjects();

// The cut points of one drawing: entries of the fraction (15 characters, 7 decimals) and the
// point number (5 characters), kept sorted by that text and without repeats.
class TLinStringList
{
public:
    void Vloz(int number, double fraction);
    // The point number of entry n (1-based); 0 outside the list.
    int IndCis(int n) const;
    int Count() const { return int(items.size()); }
    bool IsEmpty() const { return items.isEmpty(); }
    const QStringList &Items() const { return items; }

private:
    QStringList items;
};

// The radius of the gap cut around a point of that number when a line passes it: starts and
// map exchanges 4 mm, finishes 4.5 mm, controls the course circle's radius plus the connect
// distance, other points 0.
double CutRadius(int number);

// Draws the object (nothing for nullptr or fewer than two points) in the colour. With
// `allPoints` off the line is cut at the points `fromCode` and `toCode` (when above 0 and
// present) and drawn with the object's own plotter pen; with it on, at every start, finish and
// control of the work course that it passes.
void DrawLineObject(TLinie *line, bool allPoints, int fromCode, uint32_t colour, int toCode);
// Loads the line by record id and draws it as DrawLineObject; nothing when it does not exist.
void DrawLineByIdCut(int id, bool allPoints, int fromCode, uint32_t colour, int toCode);
// The object, unless it is a runner's route that is not shown.
void DrawLineById(int id, uint32_t colour);
// As DrawLineById for the n-th line object (key order) of the current stage.
void DrawLineNth(int n, uint32_t colour);
// Every line object of the current stage in storage order: on the screen all of them, on other
// outputs those marked to be drawn unless `includeUndrawn`; runners' routes only when shown,
// each in the next palette colour, listed in RouteColourList.
void DrawAllLines(uint32_t colour, bool includeUndrawn);
