#include "common/ui/ColumnFit.h"

#include <QtCore/QSet>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include <algorithm>

int FittedColumnWidth(const QWidget &grid, int designed, const QStringList &texts)
{
    // A view insets its text by a few pixels on both sides.
    constexpr int margin = 8;
    const QFontMetrics metrics(grid.font());
    int width = designed;
    // A long list repeats its values (times, classes): each is laid out once.
    QSet<QString> measured;
    for (const QString &text : texts) {
        if (measured.contains(text)) continue;
        measured.insert(text);
        width = std::max(width, metrics.horizontalAdvance(text) + margin);
    }
    return width;
}
