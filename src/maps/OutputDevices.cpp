/*
 * Sends drawing calls either to a QPainter or into a list of text lines. On the painter, a style
 * call sets pen and font first, then MoveTo fixes a position that each LineTo draws from and moves
 * on. Lines and text share the painter's one pen, so the font colour is held apart and swapped in
 * while text is drawn. The recorder draws nothing: it appends a line per call, in call order, so
 * two drawings can be compared as text.
 */
#include "maps/OutputDevices.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cmath>
#include <numbers>

// The lowest byte is red: 0x0080FF gives red 255, green 128, blue 0.
QColor ColourFromBGR(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void TPainterDevice::SetStyle(const TCanvasStyle &style)
{
    QPen pen(ColourFromBGR(style.PenColour));
    // Qt takes width 0 as a cosmetic pen, so the width is held at 1 or more.
    pen.setWidth(std::max(1, style.PenWidth));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setBackgroundMode(Qt::TransparentMode);
    fontColour = ColourFromBGR(style.FontColour);
    QFont font = painter->font();
    // An empty name or a size of 0 or less leaves the painter's present font setting as it is.
    if (!style.FontName.isEmpty()) font.setFamily(style.FontName);
    if (style.FontSize > 0) font.setPointSize(style.FontSize);
    painter->setFont(font);
}

void TPainterDevice::MoveTo(int x, int y)
{
    position = QPoint(x, y);
}

void TPainterDevice::LineTo(int x, int y)
{
    const QPoint to(x, y);
    painter->drawLine(position, to);
    position = to;
}

void TPainterDevice::Arc(const QRect &box, QPoint start, QPoint end)
{
    if (box.width() == 0 || box.height() == 0) return;
    // Taken from a QRectF because the centre of a QRect is rounded to whole pixels, which would
    // tilt the angles of small arcs.
    const QPointF centre = QRectF(box).center();
    // Device y grows downwards; the angles are those seen on the device.
    auto angleOf = [&](QPoint p) {
        return std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180 / std::numbers::pi;
    };
    // Angles run counterclockwise in degrees. In a 40x40 box at 0,0, start 40,20 is 0 degrees and
    // end 40,21 is about -2.86, so the span becomes 357.14, nearly a full circle. Equal start and
    // end points give 360.
    const double a1 = angleOf(start);
    double span = angleOf(end) - a1;
    while (span <= 0)
        span += 360;
    // drawArc counts in sixteenths of a degree, so 357.14 degrees is passed as 5714.
    painter->drawArc(QRectF(box), int(std::lround(a1 * 16)), int(std::lround(span * 16)));
}

void TPainterDevice::TextOut(int x, int y, const QString &text)
{
    // The reference point is the bottom-left corner of the text's cell.
    const QFontMetrics metrics(painter->font());
    const QPen pen = painter->pen();
    painter->setPen(fontColour);
    // drawText places the baseline, so the descent is taken off: y 100 with a descent of 4 puts
    // the baseline at 96.
    painter->drawText(QPoint(x, y - metrics.descent()), text);
    painter->setPen(pen);
}

int TPainterDevice::FontPixelsPerInch() const
{
    return painter->device() ? painter->device()->logicalDpiY() : ScreenPixelsPerInch;
}

// ---- Recording

namespace {
QString pt(int x, int y)
{
    return QString::number(x) + ',' + QString::number(y);
}
QString mm(double x, double y)
{
    // Ten significant digits hide floating-point noise: 0.1 + 0.2 is recorded as 0.3.
    return QString::number(x, 'g', 10) + ',' + QString::number(y, 'g', 10);
}
} // namespace

bool TRecordingDevice::Begin(int mode)
{
    // Recorded before the answer, so a refused start shows in the list too.
    Calls << QStringLiteral("Begin %1").arg(mode);
    return BeginResult;
}

void TRecordingDevice::SetStyle(const TCanvasStyle &style)
{
    // The pen colour is hexadecimal without leading zeros, and the font colour is left out, so a
    // change of font colour alone gives the same line.
    Calls << QStringLiteral("Style pen %1 %2 font %3 %4")
                 .arg(QString::number(style.PenColour, 16))
                 .arg(style.PenWidth)
                 .arg(style.FontName.isEmpty() ? QStringLiteral("-") : style.FontName)
                 .arg(style.FontSize);
}

void TRecordingDevice::MoveTo(int x, int y)
{
    Calls << QStringLiteral("MoveTo ") + pt(x, y);
}

void TRecordingDevice::LineTo(int x, int y)
{
    Calls << QStringLiteral("LineTo ") + pt(x, y);
}

void TRecordingDevice::Arc(const QRect &box, QPoint start, QPoint end)
{
    Calls << QStringLiteral("Arc %1 %2x%3 from %4 to %5")
                 .arg(pt(box.x(), box.y()))
                 .arg(box.width())
                 .arg(box.height())
                 .arg(pt(start.x(), start.y()), pt(end.x(), end.y()));
}

void TRecordingDevice::TextOut(int x, int y, const QString &text)
{
    Calls << QStringLiteral("Text ") + pt(x, y) + ' ' + text;
}

void TRecordingDevice::PlotterCommand(const QByteArray &command)
{
    Calls << QString::fromLatin1(command);
}

void TRecordingDevice::PlotterText(const QString &text, double charSize)
{
    Calls << QStringLiteral("PlotterText %1 %2").arg(text).arg(charSize);
}

void TRecordingDevice::DxfPolylineBegin(double symbol, double x, double y)
{
    Calls << QStringLiteral("DxfBegin %1 ").arg(symbol) + mm(x, y);
}

void TRecordingDevice::DxfSegment(double symbol, double x1, double y1, double x2, double y2)
{
    Calls << QStringLiteral("DxfSegment %1 ").arg(symbol) + mm(x1, y1) + ' ' + mm(x2, y2);
}

void TRecordingDevice::DxfPolylineEnd()
{
    Calls << QStringLiteral("DxfEnd");
}

void TRecordingDevice::DxfText(const QString &text, double symbol, double x, double y, double angle)
{
    Calls << QStringLiteral("DxfText %1 %2 ").arg(text).arg(symbol) + mm(x, y) + ' '
            + QString::number(angle);
}

void TRecordingDevice::DxfInsert(double symbol, double x, double y, double angle)
{
    Calls << QStringLiteral("DxfInsert %1 ").arg(symbol) + mm(x, y) + ' ' + QString::number(angle);
}
