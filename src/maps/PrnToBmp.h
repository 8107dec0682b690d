#pragma once
// Turns a file that a printer driver wrote for a printer (ESC/P 24-pin graphics or uncompressed
// PCL raster) into a Windows bitmap beside it, at 1 or 4 bits per pixel. The printer file is read
// twice, first to measure the picture, then to draw it; the bitmap file itself is the canvas,
// written blank at its full size and then changed row by row in place, so memory stays small
// whatever the picture's size.
//
// The printer file is outside input: every command is bounded by the rest of the file and by the
// largest picture we make, so a damaged or crafted file gives a refusal or a partial picture,
// never a crash or an unbounded allocation.

#include <QtCore/QString>

#include <cstdint>

enum TPrinterFileType : uint16_t { pfEscP24Pin = 1, pfPclRaster = 2 };

// The largest picture made; a printer file that asks for more is refused.
constexpr int MaxBmpWidth = 20000;
constexpr int MaxBmpHeight = 30000;

// The bitmap's name: the printer file's name with everything from the last "." of its file
// name on dropped, and ".BMP" appended.
QString PrinterFileBitmapName(const QString &printerFile);

// The 4-bit colour that an ESC/P colour code selects in a 16-colour picture.
uint8_t EscPColourMap(uint8_t code);
// The 4-bit value that a pixel of `value` takes when PCL plane `plane` (1..3) sets it.
uint8_t PclPlaneColours(uint8_t value, int plane);

enum TPrnToBmpResult {
    pbWritten, // the bitmap was written
    pbNoGraphics, // the file holds no graphics (or only one cut short): nothing was written
    pbNotReplaced, // the user kept the bitmap that was there: nothing was written
};

// Converts the file into PrinterFileBitmapName(printerFile). `colours` is 2 or 16; `dpi` goes
// into the resolution fields only. The file is measured first; only a picture of some size is
// written, and an existing bitmap of that name is replaced only when the user says so
// (CanWriteFile). Throws EInOutError when a file cannot be opened, read or written, when the
// printer file would be its own bitmap and when the picture is larger than MaxBmpWidth x
// MaxBmpHeight; a bitmap already begun stays as far as it was written.
TPrnToBmpResult ConvertPrinterFileToBmp(
    const QString &printerFile, uint8_t colours, uint16_t dpi, uint16_t printerFileType);
