#pragma once
// The geometry of the print preview: which part of the map template lies under the painted
// part of the print window, and where it goes on the preview page. The page is the print
// window, its top-left corner at page (0, 0) mm with y running down, so page point (u, v) is
// map point (left + u, top - v).

#include "common/SubUtil.h"
#include "maps/PrintOutput.h"

#include <QtCore/QPointF>
#include <QtCore/QRect>

// The common part of a and b (left, top, right, bottom). The vertical sense is a's: top above
// bottom when a.Top > a.Bottom (map mm, y upward), otherwise top below bottom. `out` gets all
// four values even when the result is false, and may be a itself. True when the common part
// has a positive width and height.
bool IntersectRects(const TRealRect &a, const TRealRect &b, TRealRect &out);

// Where the template is copied for the map rectangle r (y upward), painted at sx, sy mm per
// screen pixel: `source` in template pixels; the destination's top-left as page mm (to be
// turned into control pixels by the view) from the page point (visibleLeft, visibleTop) that
// r's top-left corner stands for, and its size in pixels. False when the template covers no
// part of r.
bool ComputePreviewTemplateBlit(const TRealRect &r, double sx, double sy,
    const TPrintTemplate &picture, double visibleLeft, double visibleTop, QRect &source,
    QPointF &targetPageMM, QSize &targetSize);
