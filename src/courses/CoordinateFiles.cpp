/*
 * Turns the bytes of a coordinate file into numbered point records. ReadCoordinateRecords clears
 * the caller's list, hands it to the reader for the chosen type and empties it again if that
 * reader reports an error. The two text readers split the bytes into lines and share the helpers
 * built on leadingNumber, which differ in how much trailing text they tolerate. The binary reader
 * walks a chain of index blocks and takes a record from an entry only when it leads to a text
 * object holding a point number.
 */
#include "courses/CoordinateFiles.h"

#include "platform/CodePage.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr int FirstPointNumber = 1;
constexpr int LastPointNumber = 1000;

bool isPointNumber(int64_t n)
{
    return n >= FirstPointNumber && n <= LastPointNumber;
}

// ASCII digits only; QChar::isDigit would also accept digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number at the start of the text, read up to the first character that does not belong
// to it (an optional sign, digits and, with `fraction`, a "." and more digits). The count of
// characters taken goes to `used`; 0 when the text does not start with a number.
double leadingNumber(const QString &text, bool fraction, qsizetype &used)
{
    // The extent is measured first, so the conversion below sees only sign, digits and point. With
    // a fraction allowed, "12.5m" gives used 4 and the value 12.5, while "-" or "." holds no digit
    // and gives used 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text.at(i))) {
        ++i;
        ++digits;
    }
    if (fraction && i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        while (j < n && isDigit(text.at(j))) {
            ++j;
            ++digits;
        }
        i = j;
    }
    used = digits == 0 ? 0 : i;
    if (used == 0) return 0;
    bool ok = false;
    const double value = text.left(used).toDouble(&ok);
    if (ok) return value;
    // Sound digits that do not convert overflow (or underflow, with a long fraction).
    const QString whole = text.left(used).section(QLatin1Char('.'), 0, 0);
    // Skips the sign and leading zeros, so that only significant digits are counted.
    qsizetype first = 0;
    while (first < whole.size() && !(isDigit(whole.at(first)) && whole.at(first) != QLatin1Char('0')))
        ++first;
    // The largest double has 309 digits before the point. A shorter whole part therefore means the
    // value was too small, not too large, and it becomes 0.
    if (whole.size() - first < 300) return 0;
    return whole.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                              : std::numeric_limits<double>::infinity();
}

double leadingReal(const QString &text)
{
    qsizetype used = 0;
    return leadingNumber(text, true, used);
}

// An integer read as far as it goes; out of range it counts as no point number.
int64_t leadingInteger(const QString &text)
{
    qsizetype used = 0;
    const double value = leadingNumber(text, false, used);
    // The range test must precede the cast, since converting an infinity or a huge double to an
    // integer is undefined. "45A" gives 45.
    return value > 1e9 || value < -1e9 ? 0 : int64_t(value);
}

std::optional<double> wholeReal(const QString &text)
{
    qsizetype used = 0;
    const double value = leadingNumber(text, true, used);
    // The number must fill the whole text: "12.5m" uses 4 of 5 characters and is refused. An
    // overflowing number still passes, as an infinity.
    if (used == 0 || used != text.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> wholeInteger(const QString &text)
{
    qsizetype used = 0;
    const double value = leadingNumber(text, false, used);
    if (used == 0 || used != text.size() || value > 1e9 || value < -1e9) return std::nullopt;
    return int64_t(value);
}

// Lines end at CR LF, LF or a CR alone, whichever the mapping software saved.
QStringList textLines(const QByteArray &bytes)
{
    return SplitTextLines(FromAnsi(bytes));
}

// ---- TXT

void readTxt(const QByteArray &bytes, QList<TCoordinateRecord> &records)
{
    static const QRegularExpression separators(QStringLiteral("[ ,;]+"));
    int lineNo = 0;
    for (const QString &line : textLines(bytes)) {
        // Counted before any line is skipped, so the stored number matches the line in the user's
        // file.
        ++lineNo;
        const QStringList fields = line.split(separators, Qt::SkipEmptyParts);
        if (fields.size() < 3) continue;
        const int64_t number = leadingInteger(fields[0]);
        // Stricter than the number and X, which are read only as far as they go: "31 12.5 80m"
        // gives no record.
        const std::optional<double> y = wholeReal(fields[2]);
        if (!isPointNumber(number) || !y) continue;
        records.append({int(number), leadingReal(fields[1]), *y, lineNo});
    }
}

// ---- DXF

constexpr int DxfXLine = 4;
constexpr int DxfYLine = 6;
constexpr int DxfLinesAfterNumber = 3;

TCoordinateFileError readDxf(const QByteArray &bytes, QList<TCoordinateRecord> &records)
{
    // A binary DXF, or no text at all: the positional reading would find nothing sound in it.
    if (bytes.contains('\0')) return TCoordinateFileError::Damaged;
    const QStringList lines = textLines(bytes);
    const qsizetype count = lines.size();
    const QString textValueCode = QStringLiteral("  1");
    qsizetype i = 0;
    while (i < count) {
        if (!lines[i].contains(QLatin1String("TEXT"))) {
            ++i;
            continue;
        }
        // An entity cut off by the end of the file gives nothing.
        if (i + DxfYLine >= count) break;
        const double x = leadingReal(lines[i + DxfXLine].trimmed());
        const double y = leadingReal(lines[i + DxfYLine].trimmed());
        // The search starts after the Y line and compares untrimmed, so the two leading blanks of
        // the code matter. With "TEXT" at index 10, X is at 14, Y at 16 and the search begins at
        // 17.
        qsizetype j = i + DxfYLine + 1;
        while (j < count && lines[j] != textValueCode)
            ++j;
        if (j + 1 >= count) break;
        const std::optional<int64_t> number = wholeInteger(lines[j + 1].trimmed());
        if (number && isPointNumber(*number)) records.append({int(*number), x, y, int(i) + 1});
        // Resumes past the number and the three lines after it, even when the number was refused.
        // With the code at index 19 the number is at 20 and the scan goes on at 24.
        i = j + 2 + DxfLinesAfterNumber;
    }
    return TCoordinateFileError::None;
}

// ---- OCAD 4

constexpr int32_t Ocad4Marks[] = {3245, 238, 4};
constexpr qsizetype Ocad4HeaderSize = 16;
constexpr qsizetype IndexEntries = 256;
constexpr qsizetype IndexEntrySize = 24;
// 4 + 256 * 24 = 6148 bytes.
constexpr qsizetype IndexBlockSize = 4 + IndexEntries * IndexEntrySize;
constexpr qsizetype EntryObjectAt = 16;
constexpr qsizetype EntryLengthAt = 20;
constexpr qsizetype EntrySymbolAt = 22;
constexpr qsizetype ObjectTypeAt = 4;
constexpr qsizetype ObjectPointsAt = 8;
constexpr qsizetype ObjectHeaderSize = 12;
constexpr int32_t TextObject = 4;
constexpr int64_t FirstTextPoint = 17;
// A point number has at most 4 digits; a longer text is no point number, and is not read.
constexpr int64_t MaxNumberText = 8;

// Offset of point k within its object, counted from 1: point 1 is at 22, point 17 at 150.
int64_t pointAt(int64_t k)
{
    return 14 + 8 * k;
}

class Ocad4Reader
{
public:
    // Keeps a reference to the bytes, so the array must outlive the reader.
    explicit Ocad4Reader(const QByteArray &bytes) : bytes(bytes), size(bytes.size()) { }

    TCoordinateFileError read(QList<TCoordinateRecord> &records)
    {
        // The three marks take 12 bytes; a shorter file cannot be identified. One with the right
        // marks but no full header counts as damaged instead.
        if (size < 12) return TCoordinateFileError::NotOcad4;
        for (int w = 0; w < 3; ++w) {
            if (int32(4 * w) != Ocad4Marks[w]) return TCoordinateFileError::NotOcad4;
        }
        if (size < Ocad4HeaderSize) return TCoordinateFileError::Damaged;
        QSet<int64_t> blocks;
        const int64_t maxBlocks = size / IndexBlockSize;
        for (int64_t block = uint32(12); block != 0; block = uint32(block)) {
            // The sizes are signed, so in a file smaller than one block the upper limit is
            // negative and any block position fails.
            if (block < Ocad4HeaderSize || block > size - IndexBlockSize || blocks.contains(block)
                || blocks.size() >= maxBlocks)
                return TCoordinateFileError::Damaged;
            blocks.insert(block);
            for (qsizetype e = 0; e < IndexEntries; ++e) {
                const int64_t entry = block + 4 + e * IndexEntrySize;
                if (!readObject(entry, records)) return TCoordinateFileError::Damaged;
            }
        }
        return TCoordinateFileError::None;
    }

private:
    const QByteArray &bytes;
    const int64_t size;

    uint32_t uint32(int64_t at) const
    {
        // Does no bounds check: callers must have checked that all four bytes exist. The cast to
        // uint8_t keeps bytes from 0x80 up from being sign-extended.
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | uint8_t(bytes[qsizetype(at + b)]);
        return v;
    }
    int32_t int32(int64_t at) const { return int32_t(uint32(at)); }
    uint16_t uint16(int64_t at) const
    {
        return uint16_t(uint8_t(bytes[qsizetype(at)]) | (uint8_t(bytes[qsizetype(at + 1)]) << 8));
    }

    // False when the entry's object does not lie whole within the file and its length.
    bool readObject(int64_t entry, QList<TCoordinateRecord> &records) const
    {
        const int64_t object = uint32(entry + EntryObjectAt);
        // Skipped before its position and length are checked, so leftover values in an unused
        // entry do not condemn the file.
        if (object == 0 || uint16(entry + EntrySymbolAt) == 0) return true;
        const int64_t length = uint16(entry + EntryLengthAt);
        // The minimum length also covers the type and point count read next.
        if (object < Ocad4HeaderSize || length < ObjectHeaderSize || object > size - length)
            return false;
        if (int32(object + ObjectTypeAt) != TextObject) return true;
        const int64_t points = int32(object + ObjectPointsAt);
        // Point n + 1 would start where point n ends, so this tests that the last point fits: 17
        // points need 158 bytes.
        if (points < 0 || pointAt(points + 1) > length) return false;
        // Leaves 17 to 24 points, that is texts of 1 to 8 characters; other objects are passed
        // over without error.
        if (points < FirstTextPoint || points - FirstTextPoint >= MaxNumberText) return true;
        QString text;
        for (int64_t k = FirstTextPoint; k <= points; ++k)
            text += QLatin1Char(char(bytes[qsizetype(object + pointAt(k))]));
        const std::optional<int64_t> number = wholeInteger(text.trimmed());
        if (!number || !isPointNumber(*number)) return true;
        const int64_t first = object + pointAt(1);
        // The place comes from the object's first point: a word of 14400 gives 254 mm. Line stays
        // 0.
        records.append({int(*number), int32(first) * Ocad4Unit, int32(first + 4) * Ocad4Unit});
        return true;
    }
};

} // namespace

TCoordinateFileError ReadCoordinateRecords(
    TCoordinateFileType type, const QByteArray &bytes, QList<TCoordinateRecord> &records)
{
    records.clear();
    TCoordinateFileError error = TCoordinateFileError::None;
    switch (type) {
    case cftTxt:
        readTxt(bytes, records);
        break;
    case cftDxf:
        error = readDxf(bytes, records);
        break;
    case cftOcad4:
        error = Ocad4Reader(bytes).read(records);
        break;
    }
    // Damage may show up only after earlier entries have added records.
    if (error != TCoordinateFileError::None) records.clear();
    return error;
}
