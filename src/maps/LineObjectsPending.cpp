// Stand-ins until the drawing of line objects is merged: the overprint calls them, nothing is
// drawn yet.
#include "maps/LineObjects.h"

void DrawLineObject(TLinie *, bool, int, uint32_t, int) { }
void DrawLineByIdCut(int, bool, int, uint32_t, int) { }
void DrawAllLines(uint32_t, bool) { }
