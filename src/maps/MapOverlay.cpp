/*
 * Keeps lines under string keys and draws them through the zoom and scroll handed to Paint;
 * nothing here asks for a repaint. The two free functions just set a pointer in the output layer,
 * so the mark passed in must stay alive until EndOverlayMark.
 */
#include "maps/MapOverlay.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cmath>

void TMapOverlay::Show(const QString &key, const TOverlayMark &mark)
{
    marks.insert(key, mark);
}

void TMapOverlay::Hide(const QString &key)
{
    marks.remove(key);
}

void TMapOverlay::Toggle(const QString &key, const TOverlayMark &mark)
{
    const auto it = marks.constFind(key);
    // A different mark under the same key replaces the shown one instead of removing it.
    if (it != marks.constEnd() && *it == mark)
        marks.remove(key);
    else
        marks.insert(key, mark);
}

bool TMapOverlay::IsShown(const QString &key) const
{
    return marks.contains(key);
}

TOverlayMark TMapOverlay::Mark(const QString &key) const
{
    return marks.value(key);
}

void TMapOverlay::Clear()
{
    marks.clear();
}

void TMapOverlay::Paint(QPainter &painter, const TScreenGeometry &geometry) const
{
    const double scale = geometry.Zoom / geometry.MmPerPixel;
    // Map y grows upwards and screen y downwards, so y is measured from the sheet's top edge: y =
    // MapSheetMM lands at -ScrollY.
    auto toScreen = [&](QPointF p) {
        return QPointF(std::nearbyint(p.x() * scale - geometry.ScrollX),
            std::nearbyint((MapSheetMM - p.y()) * scale - geometry.ScrollY));
    };
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    for (const TOverlayMark &mark : marks)
        for (const QLineF &line : mark.Lines)
            painter.drawLine(toScreen(line.p1()), toScreen(line.p2()));
    painter.restore();
}

void BeginOverlayMark(TOverlayMark *mark)
{
    OutputLayer().OverlayCapture = mark;
}

void EndOverlayMark()
{
    OutputLayer().OverlayCapture = nullptr;
}
