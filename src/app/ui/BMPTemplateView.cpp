#include "app/ui/BMPTemplateView.h"

#include "maps/ui/BMPViewForm.h"

TBMPTemplateView::TBMPTemplateView(TBMPViewForm *view) : FView(view) { }

QString TBMPTemplateView::PictureFileName() const
{
    return FView->PictureFileName;
}

bool TBMPTemplateView::LoadBitmapFile(
    const QString &name, bool centred, double zoom, double cornerX, double cornerY)
{
    return FView->LoadBitmapFile(name, centred, zoom, cornerX, cornerY);
}

void TBMPTemplateView::SetPicturePosition(double cornerX, double cornerY)
{
    FView->SetPicturePosition(FView->PictureCentred, cornerX, cornerY);
}

double TBMPTemplateView::PictureCornerX() const
{
    return FView->PictureCornerX();
}

double TBMPTemplateView::PictureCornerY() const
{
    return FView->PictureCornerY();
}

void TBMPTemplateView::ClearPicture()
{
    FView->ClearPicture();
}

void TBMPTemplateView::SetDimmed(bool on)
{
    FView->SetDimmed(on);
}

void TBMPTemplateView::SetPainting(bool on)
{
    FView->SetPainting(on);
}

void TBMPTemplateView::RestoreView(int scrollX, int scrollY, double zoom, bool keepView)
{
    // Keeping the view means the stored scroll positions; otherwise the sheet is centred.
    FView->RestoreView(scrollX, scrollY, zoom, !keepView);
}

double TBMPTemplateView::Zoom() const
{
    return FView->Zoom;
}

double TBMPTemplateView::FitZoom() const
{
    return FView->FitZoom();
}

void TBMPTemplateView::SetZoom(double factor)
{
    FView->SetZoom(factor);
}

void TBMPTemplateView::BeginZoomFrame(double factor)
{
    FView->BeginZoomFrame(factor);
}

void TBMPTemplateView::Redraw()
{
    FView->Redraw();
}

int TBMPTemplateView::ScrollX() const
{
    return FView->ScrollX();
}

int TBMPTemplateView::ScrollY() const
{
    return FView->ScrollY();
}

int TBMPTemplateView::CentredScrollX() const
{
    return qMax(0, (FView->SheetSizePx() - FView->ClientWidth()) / 2);
}

int TBMPTemplateView::CentredScrollY() const
{
    return qMax(0, (FView->SheetSizePx() - FView->ClientHeight()) / 2);
}

void TBMPTemplateView::ZoomEntire()
{
    FView->ZoomEntire();
}

void TBMPTemplateView::UndoView()
{
    FView->UndoView();
}

void TBMPTemplateView::CenterOn(double zoom, double x, double y)
{
    FView->CenterOn(zoom, x, y);
}

QString TBMPTemplateView::PictureCaption() const
{
    return FView->PictureCaption();
}

bool TBMPTemplateView::ViewCorners(double &x0, double &y0, double &x1, double &y1) const
{
    if (FView->ClientWidth() <= 0 || FView->ClientHeight() <= 0) return false;
    x0 = FView->ScreenToMapX(0);
    y0 = FView->ScreenToMapY(0);
    x1 = FView->ScreenToMapX(FView->ClientWidth() - 1);
    y1 = FView->ScreenToMapY(FView->ClientHeight() - 1);
    return true;
}

void TBMPTemplateView::SelectPrintWindow()
{
    // The bare view draws no print window; the map window shows it.
    FView->Redraw();
}
