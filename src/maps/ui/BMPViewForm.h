// The scanned map template on the 600 mm map sheet: zoom, scroll, zoom frame, rubber band and
// the conversions between window pixels and map millimetres (y upwards from the sheet's
// bottom edge). It draws nothing but the picture; the map window adds the overprint.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>

#include <vector>

class TBMPViewForm : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double MapSheetMM = 600.0;

    // The descendant sets InitialZoom before the view is created; the map window takes 1.0.
    explicit TBMPViewForm(QWidget *parent = nullptr, double initialZoom = 1.0);
    ~TBMPViewForm() override;

    // Loads a BMP as the picture, placed with its bottom-left corner at (x, y) mm or centred,
    // at the zoom given, the sheet centred. False (and no picture name) when the file cannot
    // be read; the previous geometry stays.
    bool LoadBitmapFile(const QString &name, bool centred, double zoom, double x, double y);
    void ClearPicture();
    void SetPicturePosition(bool centred, double x, double y);
    void MovePicture(double x, double y);
    void SetDimmed(bool on);
    void ToggleDimmed();
    void SetZoom(double zoom);
    void ZoomTo(double zoom, double x, double y);
    void CenterOn(double zoom, double x, double y);
    void ZoomToRect(int x1, int y1, int x2, int y2);
    void ZoomEntire();
    double FitZoom();
    void UndoView();
    void RestoreView(int scrollX, int scrollY, double zoom, bool centre);
    void SetScrollPos(int x, int y);
    void Redraw();
    void BeginZoomFrame(double zoom);
    void EndZoomFrame(bool confirm);
    // flags: 1 hide at the old place, 2 show at the new one.
    void DrawZoomFrame(int x, int y, int flags);
    QString PictureCaption() const;

    double ViewLeftMM() const;
    double ViewTopMM() const;
    double ScreenToMapX(int px) const;
    double ScreenToMapY(int py) const;
    int MapToScreenX(double x) const;
    int MapToScreenY(double y) const;
    // mode: 0 keep the window centre, 1 centre the sheet, 2 centre the picture, 3 the window's
    // top-left corner at map point (x, y).
    void ApplyZoom(int mode, double oldZoom, double x, double y);

    int ScrollX() const;
    int ScrollY() const;
    // Off while the main window changes the picture.
    void SetPainting(bool on) { PaintEnabled = on; }

    double Zoom = 1.0;
    double MmPerPixel = 25.4 / 150;
    double PictureLeft = 0;
    double PictureRight = 0;
    double PictureTop = 0;
    double PictureBottom = 0;
    double FitZoomValue = 0;
    QString PictureFileName;
    bool PaintEnabled = true;
    double PreviousZoom = 0;
    int PictureDPI = 150;
    bool PictureCentred = false;
    int CaptionMode = 0;
    int CaptionTarget = 0;
    double InitialZoom = 1.0;
    bool Dimmed = false;
    int PictureWidthPx = 0;
    int PictureHeightPx = 0;
    bool ZoomFrameActive = false;
    QRect ZoomFrameRect;
    double ZoomFrameZoom = 0;
    int PreviousScrollX = 0;
    int PreviousScrollY = 0;
    QPoint ZoomFrameMouse;
    QPoint DragStart;
    QPoint DragEnd;
    // Only the map window's handlers use these.
    bool ButtonDown = false;
    int PressCount = 0;

    // A picture is held (it may still be hidden while no file name is set).
    bool HasPicture() const;

protected:
    // After each zoom change that the view makes on its own (right click, rubber band, frame).
    virtual void ZoomChanged() { }
    // True makes every paint cover the whole window.
    virtual bool FullRepaint() { return false; }
    // Draws the picture's visible part; a descendant paints over it.
    void PaintPicture(QPainter &painter);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateScrollRanges();
    void buildLevels(QImage image);
    void paintOverlay(QPainter &painter);
    int clientWidth() const;
    int clientHeight() const;

    // The picture as painted: full size, then each half of the one before while it is wider
    // than a few hundred pixels, so a zoomed-out view scales from a small copy.
    std::vector<QImage> FLevels;
    QCursor FSavedCursor;
    bool FZoomFrameShown = false;
};
