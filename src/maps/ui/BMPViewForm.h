// The map template view's window: the scanned map on the 600 mm sheet, scrolled and zoomed
// with the geometry of TBMPViewState, the zoom frame and the rubber band. It draws nothing but
// the picture; the map window adds the overprint through the backing hooks.
//
// What is painted lives in a backing image of the window's size: the picture's visible part
// (scaled from a halved copy when zoomed out, so a paint never scales more than about twice
// the window) and whatever a descendant draws over it. Marks meant for an inverting pen (the
// zoom frame, the rubber band) are painted last over that image; moving them repaints from the
// backing without drawing the picture again.
#pragma once

#include "maps/BMPViewState.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <vector>

class TBMPViewForm : public QAbstractScrollArea, public TBMPViewState
{
    Q_OBJECT
public:
    // The map window takes an initial zoom of 1.0.
    explicit TBMPViewForm(QWidget *parent = nullptr, double initialZoom = 1.0);
    ~TBMPViewForm() override;

    // Repaints at once, the backing included.
    void Redraw();
    // Starts the zoom frame: a frame of what `zoom` would show follows the mouse until a
    // press or Enter places it, or Esc cancels it.
    void BeginZoomFrame(double zoom);
    void EndZoomFrame(bool confirm);
    // Moves the frame to be centred on (x, y); flags: 1 hide at the old place, 2 show at the
    // new one.
    void DrawZoomFrame(int x, int y, int flags);
    // Off while the main window changes the picture.
    void SetPainting(bool on);

    bool ZoomFrameActive = false;
    QRect ZoomFrameRect;
    double ZoomFrameZoom = 0;
    QPoint ZoomFrameMouse;
    // x = 0: no rubber band started, or none drawn yet.
    QPoint DragStart;
    QPoint DragEnd;
    // Only the map window's handlers use these.
    bool ButtonDown = false;
    int PressCount = 0;

protected:
    // After each zoom change that the view makes on its own (right click, rubber band, frame).
    virtual void ZoomChanged() { }
    // True makes every paint draw the backing anew.
    virtual bool FullRepaint() { return false; }
    // While the backing is drawn: true when the view asked for it anew (a redraw, a scroll, a
    // zoom, a new size), false when only FullRepaint() asked.
    bool BackingDrawnAnew() const { return FBackingAnew; }
    // Draws over the picture into the backing (the map window's overprint).
    virtual void PaintOverprint(QPainter &) { }
    // Draws the descendant's own marks over the backing, at every paint.
    virtual void PaintMarks(QPainter &) { }
    // The backing is drawn anew at the next paint, which is scheduled.
    void InvalidateBacking();
    // Draws the picture's visible part in window pixels.
    void PaintPicture(QPainter &painter);

    void ViewChanged() override;
    void PictureChanged() override;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLevels();
    void renderBacking();
    void paintOverlay(QPainter &painter);

    // Halved copies of the picture (the picture itself is the first level): each half of the
    // one before while it is wider than a few hundred pixels.
    std::vector<QImage> FLevels;
    QImage FBacking;
    bool FBackingValid = false;
    bool FBackingAnew = false;
    // Set while the scroll bars follow the view, so their signals do not move it again.
    bool FSyncing = false;
    QCursor FSavedCursor;
    bool FZoomFrameShown = false;
};
