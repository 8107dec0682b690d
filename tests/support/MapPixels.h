#pragma once
// Counting pixels of a colour around a map point in a grab of the map window.

#include "maps/ui/Map_form.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

// Pixels of that colour within `radius` pixels of the map point.
inline int PixelsNear(
    const QImage &image, const TMapForm &map, double x, double y, QRgb colour, int radius)
{
    const QPoint at(map.MapToScreenX(x), map.MapToScreenY(y));
    const QRect box
        = QRect(at - QPoint(radius, radius), at + QPoint(radius, radius)) & image.rect();
    int n = 0;
    for (int py = box.top(); py <= box.bottom(); ++py)
        for (int px = box.left(); px <= box.right(); ++px)
            if ((image.pixel(px, py) & 0xffffff) == (colour & 0xffffff)) ++n;
    return n;
}
