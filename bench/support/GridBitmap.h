#pragma once
// A big scanned map for the benchmarks of map views: an 8-bit paletted BMP, as scanners write
// maps, a grid of coloured lines on white.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

// Writes "big.bmp" of side x side pixels at the resolution into the folder; its path, or an
// empty text when it cannot be written.
inline QString writeGridBitmap(const QTemporaryDir &dir, int side, qint32 pixelsPerMetre)
{
    const int rowBytes = (side + 3) / 4 * 4;
    const int offset = 14 + 40 + 256 * 4;
    QByteArray head(offset, '\0');
    char *h = head.data();
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(quint32(offset + qint64(rowBytes) * side), h + 2);
    qToLittleEndian<quint32>(offset, h + 10);
    qToLittleEndian<quint32>(40, h + 14);
    qToLittleEndian<qint32>(side, h + 18);
    qToLittleEndian<qint32>(side, h + 22);
    qToLittleEndian<quint16>(1, h + 26);
    qToLittleEndian<quint16>(8, h + 28);
    qToLittleEndian<qint32>(pixelsPerMetre, h + 38);
    qToLittleEndian<qint32>(pixelsPerMetre, h + 42);
    for (int i = 0; i < 256; ++i) {
        char *p = h + 54 + i * 4;
        p[0] = char(i * 7);
        p[1] = char(255 - i);
        p[2] = char(i * 3);
    }
    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(head);
    QByteArray row(rowBytes, char(255));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            row[x] = (x % 100 < 3 || y % 100 < 3) ? char((x / 100 + y / 100) % 255) : char(255);
        f.write(row);
    }
    return path;
}
