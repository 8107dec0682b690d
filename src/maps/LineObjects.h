#pragma once
// Drawing of the line objects of the current stage through the output layer.

#include <cstdint>

class TLinie;

void DrawLineObject(TLinie *line, bool allPoints, int fromCode, uint32_t colour, int toCode);
void DrawLineByIdCut(int id, bool allPoints, int fromCode, uint32_t colour, int toCode);
void DrawAllLines(uint32_t colour, bool includeUndrawn);
