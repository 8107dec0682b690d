#pragma once
// Transient marks over the map window (selection handles, rubber bands, frames, line points
// being drawn). The map window paints them last, over its cached picture of the template and
// the overprint, so showing, moving or hiding a mark never redraws the overprint. A mark drawn
// a second time is taken away, as an inverted line drawn twice was: each draw/erase pair of the
// program becomes a show/hide here.
//
// Marks are lines in map millimetres, so they follow zooming and scrolling. A mark can be made
// by drawing it through the output layer on the screen between BeginOverlayMark and
// EndOverlayMark: the lines then go into the mark instead of onto the map.

#include "maps/OutputLayer.h"

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class QPainter;

struct TOverlayMark
{
    QList<QLineF> Lines;
    bool operator==(const TOverlayMark &other) const { return Lines == other.Lines; }
};

class TMapOverlay
{
public:
    void Show(const QString &key, const TOverlayMark &mark);
    void Hide(const QString &key);
    // Draws the mark, or takes it away when this very mark is shown: the inverting pen's way.
    void Toggle(const QString &key, const TOverlayMark &mark);
    bool IsShown(const QString &key) const;
    TOverlayMark Mark(const QString &key) const;
    void Clear();
    bool IsEmpty() const { return marks.isEmpty(); }

    // In black, one pixel wide, through the screen transform of `geometry`.
    void Paint(QPainter &painter, const TScreenGeometry &geometry) const;

private:
    QMap<QString, TOverlayMark> marks;
};

// Screen lines drawn through the output layer from now on go into `mark`, not onto the map.
void BeginOverlayMark(TOverlayMark *mark);
void EndOverlayMark();
