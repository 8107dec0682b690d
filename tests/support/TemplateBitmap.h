#pragma once
// Map template pictures made by the tests: 24-bit BMPs whose quadrants are red (top-left),
// green (top-right), blue (bottom-left) and black (bottom-right), with the info header and
// resolution asked for.

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>
#include <QtGui/QRgb>

// 300 DPI in pixels per metre.
constexpr qint32 Dpi300 = 11811;

inline QByteArray MakeTemplateBmp(int width, int height, quint32 infoSize, qint32 pixelsPerMetre)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int offset = 14 + int(infoSize);
    QByteArray b(offset + rowBytes * height, '\0');
    char *h = b.data();
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), h + 2);
    qToLittleEndian<quint32>(quint32(offset), h + 10);
    qToLittleEndian<quint32>(infoSize, h + 14);
    qToLittleEndian<quint32>(quint32(width), h + 18);
    qToLittleEndian<quint32>(quint32(height), h + 22);
    qToLittleEndian<quint16>(1, h + 26);
    qToLittleEndian<quint16>(24, h + 28);
    qToLittleEndian<quint32>(quint32(rowBytes * height), h + 34);
    qToLittleEndian<quint32>(quint32(pixelsPerMetre), h + 38);
    qToLittleEndian<quint32>(quint32(pixelsPerMetre), h + 42);
    if (infoSize >= 108) qToLittleEndian<quint32>(0x73524742, h + 70); // sRGB
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row; // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            QRgb c = qRgb(0, 0, 0);
            if (y < height / 2)
                c = x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
            else if (x < width / 2)
                c = qRgb(0, 0, 255);
            char *p = h + offset + row * rowBytes + x * 3;
            p[0] = char(qBlue(c));
            p[1] = char(qGreen(c));
            p[2] = char(qRed(c));
        }
    }
    return b;
}
