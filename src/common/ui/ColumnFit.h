#pragma once
// The designed widths of a window's grid columns were measured in the Windows dialog font; in
// the fonts of this machine a column is widened until its widest text fits, so no time or number
// is cut short.

#include <QtCore/QStringList>

class QWidget;

// `designed`, or the width of the widest of `texts` in the grid's font with the cell's margins
// when that is more.
int FittedColumnWidth(const QWidget &grid, int designed, const QStringList &texts);
