#pragma once
// The geometry of the map template view: the scanned picture placed on the 600 mm map sheet,
// the zoom, the scroll positions and the conversions between window pixels and map
// millimetres (x to the right, y upwards from the sheet's bottom edge). It has no window, so
// the output layer, the printing and the animation use the map window's transforms through it.
//
// Window pixels count from the top-left of the client area; scroll positions count window
// pixels from the sheet's top-left corner and are 32-bit: at zoom 8 a 300-DPI sheet is about
// 56,700 pixels wide. Every change of the view ends in ViewChanged, where a window repaints.

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>

// Reads a BMP map template: the info header must be one of 40 (Windows 3.0), 108 or 124 bytes
// (what current tools write), and the file must hold what its headers promise. Gives the
// picture as 32-bit RGB and the horizontal resolution field (pixels per metre, 0 when unset).
// False for anything else; never throws.
bool ReadTemplateBitmap(const QString &name, QImage &image, qint32 &pixelsPerMetre);

class TBMPViewState
{
public:
    static constexpr double MapSheetMM = 600.0;

    explicit TBMPViewState(double initialZoom = 1.0);
    virtual ~TBMPViewState();
    TBMPViewState(const TBMPViewState &) = delete;
    TBMPViewState &operator=(const TBMPViewState &) = delete;

    // Loads a BMP as the picture, placed with its bottom-left corner at (x, y) mm or centred
    // on the sheet, at the zoom given, the sheet centred in the window. False (no picture, no
    // file name) when the file cannot be read; the geometry of the last picture stays.
    bool LoadBitmapFile(const QString &name, bool centred, double zoom, double x, double y);
    void ClearPicture();
    void SetPicturePosition(bool centred, double x, double y);
    void MovePicture(double x, double y);
    void SetDimmed(bool on);
    void ToggleDimmed();
    // Keeps the map point at the window centre.
    void SetZoom(double zoom);
    // The window's top-left corner at map point (x, y).
    void ZoomTo(double zoom, double x, double y);
    // Map point (x, y) at the window centre.
    void CenterOn(double zoom, double x, double y);
    // Window pixels; a rectangle under 10 pixels either way changes nothing.
    void ZoomToRect(int x1, int y1, int x2, int y2);
    // The whole picture in the window; nothing to undo afterwards.
    void ZoomEntire();
    // The largest zoom at which the whole picture fits the client area; 0 without a size.
    double FitZoom();
    // Toggles between the last two views.
    void UndoView();
    // The zoom, then the scroll positions given or, with `centre`, the sheet centred; when
    // nothing of the picture would show, the picture centred.
    void RestoreView(int scrollX, int scrollY, double zoom, bool centre);
    // Clamped to the scroll ranges.
    void SetScrollPos(int x, int y);
    // mode: 0 keep the window centre, 1 centre the sheet, 2 centre the picture, 3 the window's
    // top-left corner at map point (x, y). Run after Zoom has been set.
    void ApplyZoom(int mode, double oldZoom, double x, double y);
    // By CaptionMode: 0 nothing, 1 the file name, 2 " DPI " and the resolution, 3 both.
    QString PictureCaption() const;

    double ViewLeftMM() const;
    double ViewTopMM() const;
    double ScreenToMapX(int px) const;
    double ScreenToMapY(int py) const;
    int MapToScreenX(double x) const;
    int MapToScreenY(double y) const;

    int ScrollX() const { return FScrollX; }
    int ScrollY() const { return FScrollY; }
    // The whole sheet in window pixels at the present zoom.
    int SheetSizePx() const;
    // The largest scroll positions: the sheet less the client area.
    int MaxScrollX() const;
    int MaxScrollY() const;
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    // The window's client area changed; the view keeps its scroll positions where they fit.
    void SetClientSize(int width, int height);

    // The picture's bottom-left corner in map mm, as the event settings keep it.
    double PictureCornerX() const { return PictureLeft; }
    double PictureCornerY() const { return MapSheetMM - PictureBottom; }
    // A picture is held (it shows only while PictureFileName is set too).
    bool HasPicture() const { return !Picture.isNull(); }
    // The part of the picture in the window: the source rectangle in picture pixels and where
    // it goes in window pixels. False when no part of the picture is visible.
    bool VisiblePart(QRectF &source, QRectF &target) const;

    // Window pixels per picture pixel.
    double Zoom = 1.0;
    double MmPerPixel = 25.4 / 150;
    // The picture as read, 32-bit RGB; null when none is loaded.
    QImage Picture;
    // x of the picture's left and right edges, mm.
    double PictureLeft = 0;
    double PictureRight = 0;
    // Distances of the picture's top and bottom edges below the sheet's top edge, mm.
    double PictureTop = 0;
    double PictureBottom = 0;
    double FitZoomValue = 0;
    QString PictureFileName;
    bool PaintEnabled = true;
    // The zoom before the last zoom change; 0: nothing to undo.
    double PreviousZoom = 0;
    int PictureDPI = 150;
    bool PictureCentred = false;
    int CaptionMode = 0;
    int CaptionTarget = 0;
    double InitialZoom = 1.0;
    bool Dimmed = false;
    // Before any picture, the sheet's size at 150 DPI.
    int PictureWidthPx = 0;
    int PictureHeightPx = 0;
    int PreviousScrollX = 0;
    int PreviousScrollY = 0;

protected:
    // After every change of the zoom, the scroll positions, the picture, its place or its
    // dimming: a window repaints.
    virtual void ViewChanged() { }
    // After a picture was loaded or dropped, before the view is placed.
    virtual void PictureChanged() { }

private:
    int FScrollX = 0;
    int FScrollY = 0;
    int FClientWidth = 0;
    int FClientHeight = 0;
};
