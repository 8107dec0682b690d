#pragma once
// Control coordinates read from files: a point number with its map position (millimetres, or
// UTM metres east and north when the user says so) for each record, in file order.
//
// Three formats:
// - TXT: 8-bit text, one point per line: number, X, Y split at blanks, "," and ";".
// - DXF: 8-bit text read positionally: each line holding "TEXT" starts a text entity whose X
//   stands 4 lines and Y 6 lines after it and whose number follows the next line "  1".
// - OCAD 4: a binary map file, little-endian. No description of this old layout has been
//   published; the reader takes the object index of the published OCAD 6 layout with the
//   marks and the object records of version 4:
//     header   bytes 0, 4, 8: the 32-bit marks 3245, 238 and 4; byte 12: the 32-bit position
//              of the first index block (0 none)
//     index    a 32-bit position of the next block (0 the last), then 256 entries of 24
//     block    bytes: 16 bytes of bounding box, the 32-bit position of the object (0 an empty
//              entry), its 16-bit length in bytes and its 16-bit symbol (0 a deleted object)
//     object   byte 4: the 32-bit object type (4 text), byte 8: the 32-bit number of points,
//              point k (from 1) at byte 14 + 8k: two signed 32-bit words X and Y in 1/1440
//              inch; a text object keeps its text in points 17 .. n, one character in the
//              first byte of each
//   The file is not trusted: every position and count is checked against the file's size
//   (and an object against its length) before it is used, and a chain of index blocks that
//   returns to a block or holds more blocks than the file has room for is damage. A damaged
//   file yields no records at all.
//
// Records whose number does not give a point number (1..1000) are left out, as are lines and
// entities that do not give a number. A number too long for a double reads as an infinity, so
// that the import refuses it rather than storing a wrong place.

#include <QtCore/QByteArray>
#include <QtCore/QList>

enum TCoordinateFileType { cftTxt = 0, cftOcad4 = 1, cftDxf = 2 };

struct TCoordinateRecord
{
    int Number = 0;
    double X = 0;
    double Y = 0;
    // The line of a text file that holds the record (TXT), or where its entity starts (DXF),
    // from 1; 0 in a binary file. Refusals name it.
    int Line = 0;
};

enum class TCoordinateFileError { None, NotOcad4, Damaged };

// The records of a file's bytes; on an error the list is empty.
TCoordinateFileError ReadCoordinateRecords(
    TCoordinateFileType type, const QByteArray &bytes, QList<TCoordinateRecord> &records);

// 1/1440 inch in millimetres.
inline constexpr double Ocad4Unit = 0.017638888888888888889;
