/*
 * Converts a file of printer commands, ESC/P 24-pin or PCL raster graphics, into an uncompressed
 * BMP of 2 or 16 colours. It goes through the printer file twice with the same scanners: the first
 * pass finds the size and left edge of the picture, the second draws each command into place. Both
 * passes must number bands and rows alike, or the drawing would miss the measured rows. The bitmap
 * file itself holds the picture, with one row at a time in memory, so it is filled with white
 * before drawing and gets its header last.
 */
#include "maps/PrnToBmp.h"

#include "common/FileDialog.h"
#include "common/SubLan.h"
#include "data/FormatS.h"
#include "platform/InOutError.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// All bits set is white at both depths: eight 1-bit pixels of index 1, or two 4-bit pixels of
// index 15.
constexpr uint8_t Background = 255;
// A band is 24 rows high, and each of its columns takes three data bytes, one for every eight
// pins.
constexpr int PinsPerBand = 24;

// A forward reader over the printer file with a few bytes of look-ahead, so that a command is
// recognised wherever it falls in the file, across any read boundary.
class ByteStream
{
public:
    explicit ByteStream(QFile &file) : f(file), size(file.size()) { }

    void rewind()
    {
        if (!f.seek(0)) throw EInOutError(f.fileName(), f.errorString());
        start = 0;
        at = 0;
        buf.clear();
    }
    // The reading position is start + at, wherever the buffer happens to begin.
    qint64 remaining() const { return size - (start + at); }
    // The byte `ahead` places on; -1 past the end of the file.
    int peek(int ahead)
    {
        // One fill adds up to 64 KB, far more than the few bytes the scanners look ahead. The -1
        // given past the end equals no byte value, so comparisons with a command byte simply fail
        // there.
        if (at + ahead >= qint64(buf.size())) fill();
        return at + ahead < qint64(buf.size()) ? uint8_t(buf[size_t(at + ahead)]) : -1;
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            if (at >= qint64(buf.size())) {
                fill();
                if (at >= qint64(buf.size())) return;
            }
            const qint64 step = std::min(n, qint64(buf.size()) - at);
            at += step;
            n -= step;
        }
    }
    // Reads n bytes (the caller knows they are there) into dest.
    void read(uint8_t *dest, qint64 n)
    {
        while (n > 0) {
            if (at >= qint64(buf.size())) {
                fill();
                if (at >= qint64(buf.size())) return;
            }
            const qint64 step = std::min(n, qint64(buf.size()) - at);
            std::copy_n(buf.data() + at, step, dest);
            dest += step;
            at += step;
            n -= step;
        }
    }

private:
    // Keeps the unread bytes and appends the next block of the file behind them.
    void fill()
    {
        constexpr qint64 Block = 1 << 16;
        buf.erase(buf.begin(), buf.begin() + at);
        // Dropping the consumed bytes moves the buffer's beginning on in the file; start grows by
        // the same amount to keep the position unchanged.
        start += at;
        at = 0;
        const size_t kept = buf.size();
        buf.resize(kept + size_t(Block));
        const qint64 got = f.read(reinterpret_cast<char *>(buf.data() + kept), Block);
        if (got < 0) throw EInOutError(f.fileName(), f.errorString());
        buf.resize(kept + size_t(got));
    }

    QFile &f;
    qint64 size;
    // File offset of the first byte in buf; at is the index in buf of the next unread byte.
    qint64 start = 0;
    qint64 at = 0;
    std::vector<uint8_t> buf;
};

// One graphics command found by a scan: where it starts, how many data bytes follow and how
// many pixels wide it is.
struct Command
{
    bool found = false;
    qint64 x = 0;
    qint64 bytes = 0;
    qint64 pixels = 0;
};

// What one pass over the printer file keeps between commands.
struct ScanState
{
    // Bands or rows opened so far; the current one is count - 1 when counted from 0.
    qint64 count = 0;
    // Number of the command within its band or row. The first one starts from blank rows, later
    // ones add to what is stored.
    int index = 1;
    int plane = 0;
    bool previousEndedRow = false;
    // Stays in force across commands and bands until the next colour command.
    uint8_t colour = 0;
    bool newBand = false;
};

bool isDigit(int b)
{
    return b >= '0' && b <= '9';
}

// Stops just behind the command's header, at its first data byte. The caller must pass over
// cmd.bytes before scanning again, or picture data would be searched for commands.
Command scanEscP(ByteStream &in, ScanState &st)
{
    Command cmd;
    for (;;) {
        const int b = in.peek(0);
        if (b < 0) return cmd;
        if (b == 13 && in.peek(1) == 10) {
            // Only a flag, so several line ends before the next graphics count as one new band,
            // and paper without graphics adds no height.
            st.newBand = true;
            in.skip(2);
            continue;
        }
        if (b == 27) {
            const int c = in.peek(1);
            if (c == 'J' && in.peek(2) == 24) {
                st.newBand = true;
                in.skip(3);
                continue;
            }
            if (c == '$' && in.peek(3) >= 0) {
                // The position is low byte first, in steps of three pixels: bytes 44 and 1 give
                // 300, so x is 900. It holds for the next graphics command only, as each scan
                // starts with x at 0.
                cmd.x = 3 * (in.peek(2) + 256 * in.peek(3));
                in.skip(4);
                continue;
            }
            if (c == 'r' && in.peek(2) >= 0) {
                // Only 16 colours exist: higher codes keep their low four bits.
                st.colour = uint8_t(in.peek(2) & 0x0F);
                in.skip(3);
                continue;
            }
            // Asking for the byte at 4 also proves that both bytes of the column count are there.
            if (c == '*' && in.peek(2) == 39 && in.peek(4) >= 0) {
                const qint64 columns = in.peek(3) + 256 * in.peek(4);
                in.skip(5);
                cmd.found = true;
                cmd.bytes = 3 * columns;
                cmd.pixels = columns;
                return cmd;
            }
        }
        in.skip(1);
    }
}

// Finds the raster transfers, ESC * b with a number and V or W. V leaves the row open for another
// plane and W ends it, so the sequence V, V, W gives planes 1, 2 and 3 of one row, and a row sent
// with a single W has plane 1 only. The position x is left at 0.
Command scanPcl(ByteStream &in, ScanState &st)
{
    Command cmd;
    for (;;) {
        const int b = in.peek(0);
        if (b < 0) return cmd;
        if (b == 27 && in.peek(1) == '*' && in.peek(2) == 'b' && isDigit(in.peek(3))) {
            in.skip(3);
            // No file holds more than this; a longer number is as cut short as any.
            constexpr qint64 Cap = std::numeric_limits<qint64>::max() / 16;
            qint64 count = 0;
            while (isDigit(in.peek(0))) {
                // Limiting the count at each digit keeps count * 10 here and 8 * count below
                // within qint64, since the cap is a sixteenth of its range.
                count = std::min(Cap, count * 10 + (in.peek(0) - '0'));
                in.skip(1);
            }
            const int letter = in.peek(0);
            if (letter != 'V' && letter != 'W') continue;
            in.skip(1);
            // The row changes at the command after a W, not at the W itself, whose data still
            // belongs to the old row.
            if (st.previousEndedRow) st.newBand = true;
            st.previousEndedRow = letter == 'W';
            st.plane = st.newBand ? 1 : st.plane + 1;
            cmd.found = true;
            cmd.bytes = count;
            cmd.pixels = 8 * count;
            return cmd;
        }
        in.skip(1);
    }
}

// The bitmap file as the picture's store, one row at a time.
class BitmapRows
{
public:
    BitmapRows(QFile &file, int headerSize, int rowLength, qint64 height)
        : row(size_t(rowLength)), f(file), header(headerSize), length(rowLength), rows(height)
    {
    }

    // The one row in memory. Pixels draws into this same vector, and store writes it back.
    std::vector<uint8_t> row;

    void startBlank() { std::fill(row.begin(), row.end(), Background); }
    void load(qint64 top)
    {
        seek(top);
        if (f.read(reinterpret_cast<char *>(row.data()), length) != length)
            throw EInOutError(f.fileName(), f.errorString());
    }
    void store(qint64 top)
    {
        seek(top);
        if (f.write(reinterpret_cast<const char *>(row.data()), length) != length)
            throw EInOutError(f.fileName(), f.errorString());
    }

private:
    // Rows are stored bottom-up.
    void seek(qint64 top)
    {
        // The top row lies last in the file: with 48 rows, row 0 is 47 row lengths behind the
        // header.
        if (!f.seek(header + (rows - 1 - top) * length))
            throw EInOutError(f.fileName(), f.errorString());
    }

    QFile &f;
    qint64 header;
    qint64 length;
    qint64 rows;
};

// Access to single pixels of a row: get and set for 4-bit rows, black for 1-bit rows. It refers to
// the row without owning it, so the row must outlive it.
struct Pixels
{
    std::vector<uint8_t> &row;

    uint8_t get(qint64 x) const
    {
        const uint8_t byte = row[size_t(x / 2)];
        // The left pixel of each pair is in the high four bits.
        return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
    void set(qint64 x, uint8_t value)
    {
        uint8_t &byte = row[size_t(x / 2)];
        // The neighbour's four bits are kept; value must be at most 15, or for an odd x it would
        // spill into them.
        byte = x % 2 == 0 ? uint8_t((byte & 0x0F) | (value << 4)) : uint8_t((byte & 0xF0) | value);
    }
    // The leftmost pixel is the top bit: x = 10 clears 0x20 in byte 1.
    void black(qint64 x) { row[size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8))); }
};

// BMP numbers are stored low byte first; writing them byte by byte gives that on any processor.
void put16(QByteArray &a, int at, uint16_t v)
{
    a[at] = char(v & 0xFF);
    a[at + 1] = char(v >> 8);
}

void put32(QByteArray &a, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray bitmapHeader(int colours, qint64 width, qint64 height, int rowLength, uint16_t dpi)
{
    // 54 bytes of headers and four for each palette entry: 54 + 8 = 62 or 54 + 64 = 118.
    const int headerSize = colours == 2 ? 62 : 118;
    QByteArray h(headerSize, '\0');
    h[0] = 'B';
    h[1] = 'M';
    put32(h, 2, uint32_t(height * rowLength + headerSize));
    put32(h, 10, uint32_t(headerSize));
    put32(h, 14, 40);
    put32(h, 18, uint32_t(width));
    put32(h, 22, uint32_t(height));
    put16(h, 26, 1);
    put16(h, 28, colours == 2 ? 1 : 4);
    // BMP gives resolution in pixels per metre: 300 dpi becomes 11811.
    const auto perMetre = uint32_t(std::lround(dpi * 39.370078740157480317));
    put32(h, 38, perMetre);
    put32(h, 42, perMetre);
    // Entry 15 here and entry 1 in Palette2 must stay white, because blank rows are filled with
    // set bits.
    static const uint8_t Palette16[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
        {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
        {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    static const uint8_t Palette2[2][3] = {{0, 0, 0}, {255, 255, 255}};
    const int entries = colours == 2 ? 2 : 16;
    for (int i = 0; i < entries; ++i) {
        const uint8_t *rgb = colours == 2 ? Palette2[i] : Palette16[i];
        // A palette entry is stored as blue, green, red and a zero byte.
        h[54 + 4 * i] = char(rgb[2]);
        h[55 + 4 * i] = char(rgb[1]);
        h[56 + 4 * i] = char(rgb[0]);
    }
    return h;
}

// Runs the two passes over one printer file. measure must come first, as draw places everything by
// the width and smallestX it leaves.
class Converter
{
public:
    Converter(QFile &printer, uint8_t colours, uint16_t type)
        : in(printer), colours(colours), escP(type == pfEscP24Pin)
    {
    }

    // The first pass: how many bands or rows, how wide, and where the picture's left edge is.
    void measure()
    {
        ScanState st;
        in.rewind();
        qint64 right = 0;
        for (;;) {
            Command cmd = next(st);
            if (!cmd.found) break;
            // Without the Part's start value of 10000 the left edge is the leftmost position
            // found even on a page wider than 55 inches.
            smallestX = std::min(smallestX, cmd.x);
            // Data cut short by the end of the file ends the pass. The band has been counted by
            // then, and draw stops at the same command, so nothing of it is drawn.
            if (cmd.bytes > in.remaining()) break;
            right = std::max(right, cmd.x + cmd.pixels);
            in.skip(cmd.bytes);
        }
        count = st.count;
        // Commands at x 900 with 100 columns and at 960 with 60 give a right edge of 1020 and a
        // width of 120. Without any command smallestX still has its huge start value, hence the
        // test of count.
        width = count == 0 ? 0 : std::max<qint64>(0, right - smallestX);
        height = escP ? PinsPerBand * count : count;
    }

    // The second pass: each command drawn into the rows of its band or row.
    void draw(BitmapRows &rows)
    {
        ScanState st;
        in.rewind();
        Pixels px {rows.row};
        std::vector<uint8_t> data;
        for (;;) {
            Command cmd = next(st);
            if (!cmd.found || cmd.bytes > in.remaining()) break;
            const qint64 s = cmd.x - smallestX;
            // Only what falls inside the picture is read into memory; the rest is passed over.
            const qint64 shown = std::clamp<qint64>(width - s, 0, cmd.pixels);
            // An ESC/P column is three bytes; PCL packs eight pixels in a byte, rounded up.
            const qint64 needed = escP ? 3 * shown : (shown + 7) / 8;
            data.resize(size_t(needed));
            in.read(data.data(), needed);
            in.skip(cmd.bytes - needed);
            if (width == 0) continue;
            // PCL commands all have x 0, so their left edge is 0 and drawPcl needs no offset.
            if (escP)
                drawEscP(rows, px, st, s, shown, data);
            else
                drawPcl(rows, px, st, shown, data);
        }
    }

    qint64 width = 0;
    qint64 height = 0;

private:
    // Both passes number their commands here, which keeps them in step. The first graphics command
    // opens band 1 even when no line end came before it; the end of the file counts nothing.
    Command next(ScanState &st)
    {
        st.newBand = false;
        Command cmd = escP ? scanEscP(in, st) : scanPcl(in, st);
        if (!cmd.found) return cmd;
        if (st.newBand || st.count == 0) {
            ++st.count;
            st.index = 1;
        } else {
            ++st.index;
        }
        return cmd;
    }

    void drawEscP(BitmapRows &rows, Pixels &px, const ScanState &st, qint64 s, qint64 columns,
        const std::vector<uint8_t> &data)
    {
        const uint8_t colour = EscPColourMap(st.colour);
        for (int pin = 0; pin < PinsPerBand; ++pin) {
            // Pin 5 of the second band is row 24 + 5 = 29, counted from 0 at the top.
            const qint64 top = (st.count - 1) * PinsPerBand + pin;
            if (st.index == 1)
                rows.startBlank();
            else
                rows.load(top);
            const uint8_t mask = uint8_t(0x80 >> (pin % 8));
            for (qint64 c = 0; c < columns; ++c) {
                // Pin 10 of column 2 is in byte 3 * 2 + 1 = 7, under the mask 0x20.
                if (!(data[size_t(3 * c + pin / 8)] & mask)) continue;
                const qint64 x = s + c;
                // Inks mix by AND of their palette indices. White is 15, so the first ink gives
                // its own colour; 11 printed over 13 gives 9, and black stays black.
                if (colours == 2)
                    px.black(x);
                else
                    px.set(x, px.get(x) & colour);
            }
            rows.store(top);
        }
    }

    void drawPcl(BitmapRows &rows, Pixels &px, const ScanState &st, qint64 pixels,
        const std::vector<uint8_t> &data)
    {
        const qint64 top = st.count - 1;
        if (st.index == 1)
            rows.startBlank();
        else
            rows.load(top);
        // A fourth or later plane has no colour of its own here: it is passed over.
        if (st.plane <= 3) {
            for (qint64 k = 0; k < pixels; ++k) {
                const bool on = data[size_t(k / 8)] & (0x80 >> (k % 8));
                if (on) {
                    // With two colours a dot of any of the three planes is black.
                    if (colours == 2)
                        px.black(k);
                    else
                        px.set(k, PclPlaneColours(px.get(k), st.plane));
                }
                // Once the third plane is in, indices 2, 3 and 6 are exchanged for 10, 11 and 12.
                // This waits for the last plane because PclPlaneColours mixes by the low indices.
                // Pixels without a dot in this plane are changed too: plane 1 alone leaves 6,
                // which becomes 12. A byte with both pixels white is passed over.
                if (st.plane == 3 && colours == 16 && rows.row[size_t(k / 2)] != Background) {
                    const uint8_t v = px.get(k);
                    if (v == 2)
                        px.set(k, 10);
                    else if (v == 3)
                        px.set(k, 11);
                    else if (v == 6)
                        px.set(k, 12);
                }
            }
        }
        rows.store(top);
    }

    ByteStream in;
    uint8_t colours;
    bool escP;
    qint64 count = 0;
    // Starts at the largest value so that the first position found replaces it.
    qint64 smallestX = std::numeric_limits<qint64>::max();
};

} // namespace

QString PrinterFileBitmapName(const QString &printerFile)
{
    // The last dot alone is replaced: "a/b.c.prn" gives "a/b.c.BMP", and "a/page" gives
    // "a/page.BMP".
    const QString name = QFileInfo(printerFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only a dot of the file's own name counts: one in a folder name must not move the bitmap.
    const QString folder = printerFile.left(printerFile.size() - name.size());
    return folder + (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".BMP");
}

uint8_t EscPColourMap(uint8_t code)
{
    static const uint8_t Map[7] = {0, 1, 12, 13, 11, 1, 10};
    code &= 0x0F;
    // Codes 7 to 15 are used as palette indices unchanged.
    return code < 7 ? Map[code] : code;
}

uint8_t PclPlaneColours(uint8_t value, int plane)
{
    static const uint8_t PlaneColour[3] = {6, 5, 3};
    const uint8_t planeColour = PlaneColour[std::clamp(plane, 1, 3) - 1];
    // White means no ink yet, so the first plane to print gives its own colour. Planes 1, 2 and 3
    // on one white pixel run 15, 6, 6 & 5 = 4 and, with only one low bit left at the third plane,
    // 0 for black.
    const uint8_t v = value == 15 ? 0 : value;
    if (v == 0) return planeColour;
    const int low = v & 7;
    if (plane == 3 && (low == 1 || low == 2 || low == 4)) return 0;
    return v & planeColour;
}

TPrnToBmpResult ConvertPrinterFileToBmp(
    const QString &printerFile, uint8_t colours, uint16_t dpi, uint16_t printerFileType)
{
    if (colours != 2) colours = 16;
    const QString bitmapFile = PrinterFileBitmapName(printerFile);
    if (printerFile.endsWith(QStringLiteral(".BMP"), Qt::CaseInsensitive))
        throw EInOutError(printerFile,
            LangText("Soubor tiskárny by byl přepsán vlastním obrázkem BMP.",
                "The printer file would be overwritten by its own bitmap."));
    QFile printer(printerFile);
    if (!printer.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(printerFile, printer.errorString());

    Converter converter(printer, colours, printerFileType);
    converter.measure();
    // Tested before anything is written, and before the sizes are narrowed to int and to the
    // header's 32-bit fields.
    if (converter.width > MaxBmpWidth || converter.height > MaxBmpHeight)
        throw EInOutError(printerFile,
            FormatS(LangText("Obrázek by měl %s x %s bodů, nejvýše lze %s x %s.",
                        "The picture would be %s x %s pixels, at most %s x %s can be made."),
                {QString::number(converter.width), QString::number(converter.height),
                    QString::number(MaxBmpWidth), QString::number(MaxBmpHeight)}));
    // A bitmap of no width or height is one that image readers refuse; an existing one with
    // the name stays as it was.
    if (converter.width == 0 || converter.height == 0) return pbNoGraphics;
    if (!CanWriteFile(bitmapFile)) return pbNotReplaced;

    const int bits = colours == 2 ? 1 : 4;
    // BMP rows are padded to whole groups of four bytes: 101 pixels at 4 bits are 404 bits, which
    // gives 435 / 32 = 13 groups or 52 bytes.
    const int rowLength = int((converter.width * bits + 31) / 32 * 4);
    const QByteArray header
        = bitmapHeader(colours, converter.width, converter.height, rowLength, dpi);
    QFile bitmap(bitmapFile);
    // Opened for reading as well, because later commands of a band or row load what earlier ones
    // stored.
    if (!bitmap.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EInOutError(bitmapFile, bitmap.errorString());
    const auto write = [&](const QByteArray &bytes) {
        if (bitmap.write(bytes) != bytes.size())
            throw EInOutError(bitmapFile, bitmap.errorString());
    };
    // A placeholder for the header until the picture is drawn, then the blank picture.
    write(QByteArray(header.size(), '\0'));
    // A block of whole rows near 64 KB, at least one row: 1260 rows of 52 bytes make 65520. Every
    // row has to exist before drawing, since not every row need be reached by a command.
    const QByteArray blankRows(
        rowLength * std::max<qint64>(1, 65536 / std::max(1, rowLength)), char(Background));
    qint64 left = converter.height * rowLength;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, blankRows.size());
        write(blankRows.left(n));
        left -= n;
    }

    BitmapRows rows(bitmap, header.size(), rowLength, converter.height);
    converter.draw(rows);
    // Written only after the drawing has succeeded; a failure before this point leaves zeros in
    // front, so a half-made picture does not pass for a bitmap.
    if (!bitmap.seek(0)) throw EInOutError(bitmapFile, bitmap.errorString());
    write(header);
    // Errors in writing buffered data show up here, while they can still be reported, and not when
    // the file closes on return.
    if (!bitmap.flush()) throw EInOutError(bitmapFile, bitmap.errorString());
    return pbWritten;
}
