#pragma once
// Two devices of the output layer: a QPainter canvas (the map window, a printer page, an output
// bitmap, the preview page; the owner keeps the painter active for as long as the device is
// installed) and a recording device that keeps every call it gets as a line of text, for tests
// and for seeing what a drawing sends.

#include "maps/OutputLayer.h"

#include <QtCore/QStringList>
#include <QtGui/QColor>

class QPainter;

class TPainterDevice : public TOutputDevice
{
public:
    explicit TPainterDevice(QPainter *painter) : painter(painter) { }

    void SetStyle(const TCanvasStyle &style) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Arc(const QRect &box, QPoint start, QPoint end) override;
    void TextOut(int x, int y, const QString &text) override;
    int FontPixelsPerInch() const override;
    QPainter *Painter() override { return painter; }

private:
    QPainter *painter;
    QPoint position;
    QColor fontColour;
};

// The colour of a 0x00BBGGRR value.
QColor ColourFromBGR(uint32_t colour);

class TRecordingDevice : public TOutputDevice
{
public:
    bool Begin(int mode) override;
    void SetStyle(const TCanvasStyle &style) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Arc(const QRect &box, QPoint start, QPoint end) override;
    void TextOut(int x, int y, const QString &text) override;
    void PlotterCommand(const QByteArray &command) override;
    void PlotterText(const QString &text, double charSize) override;
    void DxfPolylineBegin(double symbol, double x, double y) override;
    void DxfSegment(double symbol, double x1, double y1, double x2, double y2) override;
    void DxfPolylineEnd() override;
    void DxfText(const QString &text, double symbol, double x, double y, double angle) override;
    void DxfInsert(double symbol, double x, double y, double angle) override;

    bool BeginResult = true;
    // "MoveTo 10,20", "LineTo 10,20", "Arc 0,0 40x40 from 40,20 to 40,21", "Text 5,5 abc",
    // "Style pen ff00ff 3 font Arial 12", "Begin 0", HP-GL commands as sent ("PR400,-200;"),
    // "PlotterText abc 5", "DxfBegin 601.1 1,2", "DxfSegment 601.1 1,2 3,4", "DxfEnd",
    // "DxfText abc 602.1 1,2 0", "DxfInsert 601 1,2 -90".
    QStringList Calls;
};
