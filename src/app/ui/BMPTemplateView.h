#pragma once
// The frame's side of the map template view: TMapTemplateView, as the main window drives it,
// served by a TBMPViewForm (the map window or, until it exists, the bare view).

#include "app/MainData.h"

class TBMPViewForm;

class TBMPTemplateView : public TMapTemplateView
{
public:
    // The view stays owned by its parent window and must outlive this object.
    explicit TBMPTemplateView(TBMPViewForm *view);

    TBMPViewForm *View() const { return FView; }

    QString PictureFileName() const override;
    bool LoadBitmapFile(
        const QString &name, bool centred, double zoom, double cornerX, double cornerY) override;
    void SetPicturePosition(double cornerX, double cornerY) override;
    double PictureCornerX() const override;
    double PictureCornerY() const override;
    void ClearPicture() override;
    void SetDimmed(bool on) override;
    void SetPainting(bool on) override;
    void RestoreView(int scrollX, int scrollY, double zoom, bool keepView) override;
    double Zoom() const override;
    double FitZoom() const override;
    void SetZoom(double factor) override;
    void BeginZoomFrame(double factor) override;
    void ClearSelection() override { }
    void Redraw() override;
    int ScrollX() const override;
    int ScrollY() const override;
    int CentredScrollX() const override;
    int CentredScrollY() const override;
    void ZoomEntire() override;
    void UndoView() override;
    void CenterOn(double zoom, double x, double y) override;
    QString PictureCaption() const override;
    bool ViewCorners(double &x0, double &y0, double &x1, double &y1) const override;
    void SelectPrintWindow() override;

private:
    TBMPViewForm *FView;
};
