/*
 * Keeps the state of a map picture in public fields that a test can set beforehand and read
 * afterwards. Loading, placing and zooming write these fields, and the getters hand the same
 * values back. The calls that add to the text log keep their order there, while dimming, painting,
 * restoring and redrawing show only in their own fields.
 */
#pragma once
// Stands in for the map window's template view: a picture "loads" when its file exists, lies
// where it was asked to (or where `placeAt` says the window put it), and every call that
// changes the view is recorded in order.

#include "app/MainData.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <optional>
#include <utility>

class FakeMapView : public TMapTemplateView
{
public:
    QString picture;
    double cornerX = 0;
    double cornerY = 0;
    // Replaces the requested corner in a load only; SetPicturePosition still takes the coordinates
    // it is given.
    std::optional<std::pair<double, double>> placeAt;
    bool dimmed = false;
    bool painting = true;
    double zoom = 1;
    double fitZoom = 0.5;
    int redraws = 0;
    QStringList calls;

    QString PictureFileName() const override { return picture; }
    bool LoadBitmapFile(const QString &name, bool, double factor, double x, double y) override
    {
        // Logged before the file check, so a refused load leaves its entry while the picture, zoom
        // and corner stay as they were.
        calls << QStringLiteral("load ") + name;
        if (painting) calls << QStringLiteral("loaded while painting");
        if (!QFileInfo(name).isFile()) return false;
        picture = name;
        zoom = factor;
        cornerX = placeAt ? placeAt->first : x;
        cornerY = placeAt ? placeAt->second : y;
        return true;
    }
    void SetPicturePosition(double x, double y) override
    {
        calls << QStringLiteral("place");
        cornerX = x;
        cornerY = y;
    }
    double PictureCornerX() const override { return cornerX; }
    double PictureCornerY() const override { return cornerY; }
    void ClearPicture() override
    {
        calls << QStringLiteral("clear");
        picture.clear();
    }
    void SetDimmed(bool on) override { dimmed = on; }
    void SetPainting(bool on) override { painting = on; }
    void RestoreView(int, int, double factor, bool) override { zoom = factor; }
    double Zoom() const override { return zoom; }
    double FitZoom() const override { return fitZoom; }
    void SetZoom(double factor) override
    {
        calls << QStringLiteral("zoom %1").arg(factor);
        zoom = factor;
    }
    // Logs the factor but leaves zoom alone, so a test can tell a frame from a finished zoom.
    void BeginZoomFrame(double factor) override { calls << QStringLiteral("frame %1").arg(factor); }
    void ClearSelection() override { calls << QStringLiteral("unselect"); }
    void CenterOn(double factor, double x, double y) override
    {
        calls << QStringLiteral("centre %1 at %2 %3").arg(factor).arg(x).arg(y);
        zoom = factor;
    }
    void Redraw() override { ++redraws; }
};
