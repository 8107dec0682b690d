/*
 * Works out, without drawing or keeping state, the rectangle two map rectangles share and how the
 * visible piece of the map template is copied to the preview.
 */
#include "maps/PrintPreview.h"

#include "maps/OutputLayer.h"

#include <algorithm>

bool IntersectRects(const TRealRect &a, const TRealRect &b, TRealRect &out)
{
    // The sense is read from a and the edges are gathered in locals before out is written, which
    // is why out may be a. Equal top and bottom count as downward, and rectangles that only touch
    // fail the strict comparisons.
    const bool upward = a.Top > a.Bottom;
    const double left = std::max(a.Left, b.Left);
    const double right = std::min(a.Right, b.Right);
    double top = 0;
    double bottom = 0;
    bool ok = left < right;
    if (upward) {
        top = std::min(a.Top, b.Top);
        bottom = std::max(a.Bottom, b.Bottom);
        ok = ok && top > bottom;
    } else {
        top = std::max(a.Top, b.Top);
        bottom = std::min(a.Bottom, b.Bottom);
        ok = ok && top < bottom;
    }
    out = TRealRect {left, top, right, bottom};
    return ok;
}

bool ComputePreviewTemplateBlit(const TRealRect &r, double sx, double sy,
    const TPrintTemplate &picture, double visibleLeft, double visibleTop, QRect &source,
    QPointF &targetPageMM, QSize &targetSize)
{
    const double p = picture.MmPerPixel;
    const int w = picture.Picture.width();
    const int h = picture.Picture.height();
    if (p <= 0 || w <= 0 || h <= 0 || sx <= 0 || sy <= 0) return false;
    const double cx = picture.CornerX;
    const double cy = picture.CornerY;
    TRealRect s = r;
    s.Left = std::max(s.Left, cx);
    s.Right = std::min(s.Right, cx + w * p);
    s.Bottom = std::max(s.Bottom, cy);
    s.Top = std::min(s.Top, cy + h * p);
    if (!(s.Left < s.Right && s.Bottom < s.Top)) return false;
    // Map y runs up from the corner while picture rows run down, hence h minus the top: with h
    // 100, 0.5 mm per pixel, the corner at 0 and a top of 40 mm, the first row copied is 100 - 80
    // = 20.
    source = QRect(RoundEven((s.Left - cx) / p), h - RoundEven((s.Top - cy) / p),
        RoundEven((s.Right - s.Left) / p), RoundEven((s.Top - s.Bottom) / p));
    targetPageMM = QPointF(visibleLeft + (s.Left - r.Left), visibleTop + (r.Top - s.Top));
    targetSize = QSize(RoundEven((s.Right - s.Left) / sx), RoundEven((s.Top - s.Bottom) / sy));
    return true;
}
