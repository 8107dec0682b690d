#include "common/ui/ColumnFit.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include <algorithm>

int FittedColumnWidth(const QWidget &grid, int designed, const QStringList &texts)
{
    // A view insets its text by a few pixels on both sides.
    constexpr int margin = 8;
    const QFontMetrics metrics(grid.font());
    int width = designed;
    for (const QString &text : texts)
        width = std::max(width, metrics.horizontalAdvance(text) + margin);
    return width;
}
