// Writes the installation files of the IOF description symbols from the symbol table: the
// drawings ("SYMBOLS.DAT"), the names in three languages ("SYM_NAME.ENG", "SYM_NAME.CZE",
// "SYM_NAME.SVK"), and the empty "FONT.DAT" and "PIKT_DEF.CFG" (no symbol font).
//
// Every pictogram is drawn here from lines, arcs and polygons on a 48 x 48 one-bit grid without
// anti-aliasing and without fonts, so the same table always gives the same bytes.
//
// SYMBOLS.DAT: 303-byte records: 288 bitmap bytes (6 bands of 48 columns, bit k of a byte is
// row 8 * band + k + 1), each stored as ((pixel byte + 3) XOR (column + 77 + 3 * band)), the
// column byte, and the code as a length-prefixed string of 13 characters. One last record with
// an empty code brings the byte sum of the file to 75 modulo 256.
// SYM_NAME.*: 41-byte records: key (empty, 3 characters), name (22), code (13).
//
// Usage: trelkin-symgen TABLE OUTPUT-FOLDER [--sheet PNG]
// With --sheet it also renders every pictogram with its code on one picture to look at.

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Turns a table of symbol codes and names into fixed-size binary records, and on request into a
// picture of all the symbols. readTable parses and checks each line and has drawSymbol render its
// code on a fresh Canvas; writeFiles runs only when the whole table passed. The drawings are
// callables held in two hash tables keyed by code, one for codes drawn as they stand and one for
// codes that may carry a compass direction. Each Entry keeps its finished pixels, so the record
// files and the sheet show the same rendering. A Canvas serves for one drawing, because taking its
// bitmap ends its painter.
constexpr int Size = 48;
// 288 bitmap bytes, 1 column byte, 1 length byte and 13 code characters make 303. writeFiles
// places its fields by these offsets, so a change here must go together with a change there.
constexpr int SymbolRecordSize = 303;
// Three strings, each with a length byte in front: (1 + 3) + (1 + 22) + (1 + 13) = 41.
constexpr int NameRecordSize = 41;
// One bit per pixel: 48 columns times 6 bands of 8 rows. It is also the offset of the column byte
// that follows the bitmap in a record.
constexpr int BitmapBytes = 288;
// The remainder modulo 256 that the bytes of SYMBOLS.DAT must add up to; the closing record in
// writeFiles makes up the difference.
constexpr int FileSum = 75;

using Bitmap = std::array<bool, Size * Size>; // row-major, (0,0) top-left

// ---- Drawing

class Canvas
{
public:
    // The painter starts without a device and is attached in the body, once the image has been
    // filled. The fill is needed because a new QImage holds undefined pixels.
    Canvas() : image(Size, Size, QImage::Format_RGB32), painter()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        // Keeps each pixel either black or white, so the threshold in bitmap() has no grey edge to
        // decide on.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    ~Canvas()
    {
        // bitmap() has usually ended the painter already. It is still active when drawSymbol found
        // no drawing and dropped the canvas unused.
        if (painter.isActive()) painter.end();
    }

    // Draws the next primitives turned clockwise by `degrees` about the centre.
    void turn(double degrees)
    {
        // Starting from the identity makes each call absolute: turn(90) followed by turn(0) is
        // upright again, not added up. Moving the centre to the origin and back keeps (24, 24)
        // fixed, so with 90 degrees a point at the top such as (24, 8) lands on the right at (40,
        // 24).
        painter.resetTransform();
        painter.translate(Size / 2.0, Size / 2.0);
        painter.rotate(degrees);
        painter.translate(-Size / 2.0, -Size / 2.0);
    }

    void line(double x1, double y1, double x2, double y2, double width = 4)
    {
        // Each primitive sets both pen and brush itself, so a drawing never depends on what the
        // one before it left in the painter.
        painter.setPen(pen(width));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    void polyline(std::initializer_list<QPointF> points, double width = 4)
    {
        painter.setPen(pen(width));
        painter.setBrush(Qt::NoBrush);
        // The temporary list lives until the end of this full expression, which is long enough for
        // the pointer handed to drawPolyline.
        painter.drawPolyline(QList<QPointF>(points).constData(), int(points.size()));
    }
    void polygon(std::initializer_list<QPointF> points, bool filled, double width = 4)
    {
        // A filled shape gets a pen of 1 and ignores `width`, so it stays close to its given
        // corners. An outline uses mitred joins to keep the corners sharp, where the other
        // primitives round them.
        painter.setPen(filled ? QPen(Qt::black, 1) : pen(width, Qt::MiterJoin));
        painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawPolygon(QList<QPointF>(points).constData(), int(points.size()));
    }
    void ellipse(double cx, double cy, double rx, double ry, bool filled, double width = 4)
    {
        // An outline is centred on the radius: radius 18 with width 4 covers the ring from 16 to
        // 20. Allow for half the width when placing something next to it or near the border of the
        // grid.
        painter.setPen(filled ? QPen(Qt::black, 1) : pen(width));
        painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QPointF(cx, cy), rx, ry);
    }
    void dot(double cx, double cy, double r) { ellipse(cx, cy, r, r, true); }
    // Angles in degrees, counter-clockwise from three o'clock, as QPainter counts them.
    void arc(double cx, double cy, double rx, double ry, double start, double span, double width = 4)
    {
        painter.setPen(pen(width));
        painter.setBrush(Qt::NoBrush);
        // QPainter counts arcs in sixteenths of a degree, so a span of 180 is passed as 2880. A
        // start of 0 with span 180 gives the upper half of the ellipse, a start of 180 the lower
        // half.
        painter.drawArc(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry), int(start * 16), int(span * 16));
    }
    void path(const QPainterPath &p, double width = 4)
    {
        painter.setPen(pen(width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(p);
    }
    void rect(double x, double y, double w, double h, bool filled, double width = 4)
    {
        // Goes through polygon() and so shares its rules: square corners for an outline, `width`
        // without effect when filled.
        polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, filled, width);
    }
    // Clears a region to white (the background of a symbol drawn over another).
    void clearEllipse(double cx, double cy, double rx, double ry)
    {
        // Without a pen nothing is painted beyond the radii given. What is cleared is lost, so
        // call this after the background and before the symbol that goes on top.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(cx, cy), rx, ry);
    }
    void dashed(double x1, double y1, double x2, double y2, double dash, double gap, double width = 4)
    {
        // The unit vector turns distances along the line into coordinates. The two end points must
        // differ and dash + gap must be positive, or the loop would not advance.
        const double length = std::hypot(x2 - x1, y2 - y1);
        const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
        for (double at = 0; at < length; at += dash + gap) {
            // The last dash is cut at the end point. From x 8 to 48 with dash 8 and gap 4, dashes
            // start at distances 0, 12, 24 and 36, and the last one is only 4 long.
            const double end = std::min(length, at + dash);
            line(x1 + ux * at, y1 + uy * at, x1 + ux * end, y1 + uy * end, width);
        }
    }
    void dotted(double x1, double y1, double x2, double y2, double step, double r)
    {
        const double length = std::hypot(x2 - x1, y2 - y1);
        // The small allowance keeps the dot on the end point when rounding puts `at` just above
        // the length. From x 4 to 46 with step 7 that gives seven dots, the last at 46. The points
        // must differ, since the position is divided by the length.
        for (double at = 0; at <= length + 0.01; at += step)
            dot(x1 + (x2 - x1) * at / length, y1 + (y2 - y1) * at / length, r);
    }
    void hatch(double x, double y, double w, double h, double step, double width = 2)
    {
        // Shorthand for a rectangular area; the clipping and the lines are those of the overload
        // below.
        QPainterPath area;
        area.addRect(QRectF(x, y, w, h));
        hatch(area, step, width);
    }
    // Diagonal lines over the area and nowhere else.
    void hatch(const QPainterPath &area, double step, double width = 2)
    {
        const QRectF box = area.boundingRect();
        // Saved so that the clip set next ends with this call; otherwise it would also cut off
        // whatever the drawing adds later.
        painter.save();
        painter.setClipPath(area, Qt::IntersectClip);
        // Each line rises at 45 degrees from the bottom edge to the top edge of the box. Starting
        // at minus the height covers the upper left corner too: a box 36 wide and 24 high with
        // step 5 gets twelve lines, at offsets -24 to 31, and the clip trims what sticks out.
        for (double d = -box.height(); d < box.width(); d += step)
            line(box.x() + d, box.bottom(), box.x() + d + box.height(), box.top(), width);
        painter.restore();
    }

    Bitmap bitmap()
    {
        // Painting must be finished before the pixels are read. Nothing can be drawn on this
        // canvas afterwards, so this is the last call on it.
        painter.end();
        Bitmap bits {};
        // Row by row from the top left, the order in which packBitmap and writeSheet index the
        // array. Dark pixels become true.
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                bits[size_t(y * Size + x)] = qGray(image.pixel(x, y)) < 128;
        return bits;
    }

private:
    static QPen pen(double width, Qt::PenJoinStyle join = Qt::RoundJoin)
    {
        // Flat caps end a stroke exactly at its end point. Square or round caps would lengthen
        // each dash by its width and eat into the gaps of dashed().
        QPen p(Qt::black, width, Qt::SolidLine, Qt::FlatCap, join);
        return p;
    }

    // Declared before the painter and therefore destroyed after it, as a paint device must outlive
    // its painter.
    QImage image;
    QPainter painter;
};

using Drawing = std::function<void(Canvas &)>;

// The eight directions, clockwise from north, as the codes write them.
const QStringList Directions = {QStringLiteral("N"), QStringLiteral("NE"), QStringLiteral("E"),
    QStringLiteral("SE"), QStringLiteral("S"), QStringLiteral("SW"), QStringLiteral("W"),
    QStringLiteral("NW")};

// Pictograms of column G and C are drawn facing north; the direction turns them.
QHash<QString, Drawing> directedDrawings()
{
    // Each drawing here must look right when turned about the centre of the grid in steps of 45
    // degrees, because drawSymbol applies the turn before calling it.
    QHash<QString, Drawing> d;
    // Which of similar features: a row of three, the one meant filled.
    d[QStringLiteral("0.1")] = [](Canvas &c) {
        // The filled dot is at the top, so 0.1 and 0.1N mark the northernmost of the three. 0.1E
        // turns the row by 90 degrees and brings the filled dot to the right.
        c.dot(24, 8, 6);
        c.ellipse(24, 24, 5, 5, false, 3);
        c.ellipse(24, 40, 5, 5, false, 3);
    };
    // Location of the flag: the feature drawn thin, the place meant drawn bold or as a dot.
    d[QStringLiteral("11.1")] = [](Canvas &c) { // side
        // The bold stroke lies above the thin outline, on the side that faces north before
        // turning: the outline starts at y 14 and the stroke covers about y 6.5 to 11.5.
        c.rect(10, 14, 28, 24, false, 2);
        c.line(8, 9, 40, 9, 5);
    };
    d[QStringLiteral("11.2")] = [](Canvas &c) { // edge
        c.hatch(6, 18, 36, 24, 5);
        c.line(6, 17, 42, 17, 2);
        c.dot(24, 10, 5);
    };
    d[QStringLiteral("11.3")] = [](Canvas &c) { // part
        c.rect(8, 8, 32, 32, false, 2);
        // Fills the northern 12 of the 32 rows of the outline; the direction then moves the filled
        // part to another side.
        c.rect(8, 8, 32, 12, true);
    };
    d[QStringLiteral("11.4")] = [](Canvas &c) { // inside corner
        c.polyline({{10, 40}, {10, 10}, {38, 10}}, 3);
        c.dot(19, 19, 5);
    };
    d[QStringLiteral("11.5")] = [](Canvas &c) { // outside corner
        c.rect(12, 22, 22, 18, false, 2);
        c.polyline({{34, 40}, {34, 22}, {12, 22}}, 4);
        c.dot(39, 16, 5);
    };
    d[QStringLiteral("11.6")] = [](Canvas &c) { // tip
        c.polygon({{24, 14}, {38, 42}, {10, 42}}, false, 2);
        c.dot(24, 7, 5);
    };
    d[QStringLiteral("11.7")] = [](Canvas &c) { // bend
        // Start 0 with span 180 is the upper half circle, so the bend has its crown at the top,
        // under the dot.
        c.arc(24, 34, 18, 18, 0, 180, 3);
        c.dot(24, 7, 5);
    };
    d[QStringLiteral("11.8")] = [](Canvas &c) { // end
        c.line(24, 44, 24, 18, 4);
        c.dot(24, 10, 6);
    };
    d[QStringLiteral("11.14")] = [](Canvas &c) { // foot
        c.polyline({{8, 40}, {24, 22}, {40, 40}}, 2);
        c.line(4, 40, 44, 40, 2);
        c.dot(24, 10, 5);
    };
    return d;
}

QHash<QString, Drawing> plainDrawings()
{
    QHash<QString, Drawing> d;
    // Adds a drawing under its code. QHash::insert replaces an existing value, so if a code were
    // entered twice the later drawing would win without a message. The drawings capture nothing
    // and can outlive this function.
    const auto in = [&d](const char *code, Drawing drawing) {
        d.insert(QLatin1String(code), std::move(drawing));
    };

    // Column C
    in("0.2", [](Canvas &c) { // upper
        // Shares the slanted line and the two places with 0.3; only which of the two is filled
        // differs.
        c.line(6, 42, 42, 6, 2);
        c.dot(34, 14, 6);
        c.ellipse(14, 34, 5, 5, false, 3);
    });
    in("0.3", [](Canvas &c) { // lower
        c.line(6, 42, 42, 6, 2);
        c.ellipse(34, 14, 5, 5, false, 3);
        c.dot(14, 34, 6);
    });
    in("0.4", [](Canvas &c) { // middle
        c.ellipse(8, 24, 5, 5, false, 3);
        c.dot(24, 24, 6);
        c.ellipse(40, 24, 5, 5, false, 3);
    });

    // Land forms
    in("1.1", [](Canvas &c) { // terrace: a contour with a level step
        QPainterPath p(QPointF(3, 40));
        p.cubicTo(10, 40, 12, 18, 20, 18);
        p.lineTo(30, 18);
        p.cubicTo(36, 18, 38, 40, 45, 40);
        c.path(p);
    });
    in("1.2", [](Canvas &c) { // spur: the contour pushed outwards
        QPainterPath p(QPointF(6, 6));
        p.cubicTo(8, 30, 16, 42, 24, 42);
        p.cubicTo(32, 42, 40, 30, 42, 6);
        c.path(p);
    });
    in("1.3", [](Canvas &c) { // re-entrant: the contour pulled in
        QPainterPath p(QPointF(4, 42));
        p.cubicTo(14, 38, 20, 30, 24, 8);
        p.cubicTo(28, 30, 34, 38, 44, 42);
        c.path(p);
    });
    in("1.4", [](Canvas &c) { // earth bank: top line with tags
        c.line(3, 12, 45, 12, 4);
        // Five tags, at x 7 to 39. They start at y 13, inside the 4-wide top line that covers y 10
        // to 14, so no white row separates them. The cast to double is needed because a brace list
        // does not accept narrowing a variable int.
        for (int x = 7; x <= 41; x += 8)
            c.polygon({{x - 2.5, 13}, {x + 2.5, 13}, {double(x), 38}}, true);
    });
    in("1.5", [](Canvas &c) { // quarry: an open pit edge with tags inwards
        c.arc(24, 16, 19, 22, 180, 180, 4);
        // Six tags from 200 to 340 degrees. The sine is subtracted because y grows downwards while
        // the angles run counter-clockwise: at 200 degrees the tag goes from about (6.1, 23.5) on
        // the edge to (14.6, 20.1) inside the pit.
        for (int a = 200; a <= 340; a += 28) {
            const double r = a * M_PI / 180;
            c.line(24 + 19 * std::cos(r), 16 - 22 * std::sin(r), 24 + 10 * std::cos(r),
                16 - 12 * std::sin(r), 3);
        }
    });
    in("1.6", [](Canvas &c) { // earth wall: a ridge line with tags on both sides
        c.line(3, 24, 45, 24, 5);
        // The upper and lower tags are staggered by 4, half the step of 8, so they alternate along
        // the line.
        for (int x = 7; x <= 41; x += 8) {
            c.line(x, 24, x, 14, 3);
            c.line(x + 4, 24, x + 4, 34, 3);
        }
    });
    in("1.7", [](Canvas &c) { // erosion gully
        c.polyline({{4, 8}, {44, 24}, {4, 40}}, 4);
    });
    in("1.8", [](Canvas &c) { // small erosion gully
        // The line is about 48.2 long, so a step of 11.5 gives five dots with the last one close
        // to the end point.
        c.dotted(6, 40, 42, 8, 11.5, 3.5);
    });
    in("1.9", [](Canvas &c) { // hill
        c.ellipse(24, 26, 20, 14, false, 4);
    });
    in("1.10", [](Canvas &c) { c.dot(24, 24, 11); }); // knoll
    in("1.11", [](Canvas &c) { // saddle
        // Both ellipses have their centres outside the grid, at x -4 and 52. Only the sides facing
        // each other show, bulging to x 16 and x 32 and leaving a gap of 16 between them.
        c.arc(-4, 24, 20, 18, -60, 120, 4);
        c.arc(52, 24, 20, 18, 120, 120, 4);
    });
    in("1.12", [](Canvas &c) { // depression
        c.arc(24, 14, 20, 26, 180, 180, 4);
        c.line(24, 40, 24, 30, 3);
    });
    in("1.13", [](Canvas &c) { // small depression
        c.arc(24, 20, 12, 16, 180, 180, 4);
    });
    in("1.14", [](Canvas &c) { c.polyline({{10, 10}, {24, 40}, {38, 10}}, 5); }); // pit
    in("1.15", [](Canvas &c) { // broken ground
        // The scatter is a fixed list and not random, since the output must be the same on each
        // run.
        const double pts[][2] = {{8, 8}, {24, 6}, {40, 10}, {14, 22}, {32, 20}, {6, 36}, {22, 34},
            {40, 30}, {30, 42}, {14, 44}};
        for (const auto &p : pts)
            c.dot(p[0], p[1], 3);
    });
    in("1.16", [](Canvas &c) { // ant hill: a heap
        c.arc(24, 36, 18, 20, 0, 180, 4);
        c.line(4, 36, 44, 36, 4);
        c.dot(24, 28, 3);
        c.dot(16, 31, 2.5);
        c.dot(32, 31, 2.5);
    });

    // Rocks and boulders
    in("2.1", [](Canvas &c) { // cliff
        c.line(3, 12, 45, 12, 6);
        // The teeth begin at y 14, within the 6-wide line that ends at y 15, so they are joined to
        // it.
        for (int x = 8; x <= 40; x += 8)
            c.line(x, 14, x, 30, 3);
    });
    in("2.2", [](Canvas &c) { // rock pillar
        c.polygon({{18, 4}, {30, 4}, {36, 44}, {12, 44}}, true);
    });
    in("2.3", [](Canvas &c) { // cave: a mouth opening into the rock
        c.polyline({{6, 8}, {30, 24}, {6, 40}}, 5);
        c.line(30, 24, 44, 24, 3);
        c.line(38, 14, 38, 34, 3);
    });
    in("2.4", [](Canvas &c) { c.polygon({{24, 6}, {44, 40}, {4, 40}}, true); }); // boulder
    in("2.5", [](Canvas &c) { // boulder field
        const double pts[][2] = {{12, 10}, {34, 8}, {22, 24}, {8, 38}, {38, 34}};
        // Each point is the middle of a triangle 12 wide and 10 high.
        for (const auto &p : pts)
            c.polygon({{p[0], p[1] - 5}, {p[0] + 6, p[1] + 5}, {p[0] - 6, p[1] + 5}}, true);
    });
    in("2.6", [](Canvas &c) { // boulder cluster
        c.polygon({{24, 6}, {33, 22}, {15, 22}}, true);
        c.polygon({{14, 24}, {23, 40}, {5, 40}}, true);
        c.polygon({{34, 24}, {43, 40}, {25, 40}}, true);
    });
    in("2.7", [](Canvas &c) { // stony ground
        // The rows are at y 8, 18, 28 and 38, and the integer division gives 0, 1, 2 and 3. Odd
        // rows start at x 10 and even ones at x 4, half a step of 12 apart.
        for (int y = 8; y <= 40; y += 10)
            for (int x = (y / 10) % 2 ? 10 : 4; x <= 44; x += 12)
                c.dot(x, y, 2.5);
    });
    in("2.8", [](Canvas &c) { // bare rock
        const QPolygonF outline({{6, 14}, {20, 6}, {42, 10}, {40, 38}, {18, 42}, {6, 32}});
        QPainterPath area;
        area.addPolygon(outline);
        // addPolygon leaves the last side open when the first point is not repeated, so without
        // this the outline drawn below would lack an edge.
        area.closeSubpath();
        // Hatched first, so that the outline drawn afterwards covers the cut ends of the hatch
        // lines.
        c.hatch(area, 7, 2);
        c.path(area, 3);
    });
    in("2.9", [](Canvas &c) { // narrow passage: two rock faces close together
        c.line(16, 4, 16, 44, 5);
        c.line(32, 4, 32, 44, 5);
        // The ticks point away from the gap on both sides, which leaves the space between the two
        // lines white.
        for (int y = 8; y <= 40; y += 8) {
            c.line(14, y, 4, y, 3);
            c.line(34, y, 44, y, 3);
        }
    });

    // Water and marsh
    in("3.1", [](Canvas &c) { // lake
        c.ellipse(24, 24, 21, 15, true);
    });
    in("3.2", [](Canvas &c) { c.ellipse(24, 26, 14, 10, true); }); // pond
    in("3.3", [](Canvas &c) { c.polygon({{8, 10}, {40, 10}, {24, 40}}, true); }); // waterhole
    in("3.4", [](Canvas &c) { // river, stream
        QPainterPath p(QPointF(2, 24));
        p.cubicTo(10, 10, 16, 10, 24, 24);
        p.cubicTo(32, 38, 38, 38, 46, 24);
        c.path(p, 5);
    });
    in("3.5", [](Canvas &c) { c.dashed(3, 36, 45, 12, 9, 5, 4); }); // minor water channel
    in("3.6", [](Canvas &c) { // narrow marsh
        for (int x = 4; x < 44; x += 10)
            c.line(x, 24, x + 6, 24, 4);
    });
    in("3.7", [](Canvas &c) { // marsh
        // Odd rows start 6 further right, half the step of 12, which gives a brick pattern. The
        // last dash of an even row runs from x 39 to 47 and so still fits the grid.
        for (int row = 0; row < 4; ++row)
            for (int x = row % 2 ? 9 : 3; x < 44; x += 12)
                c.line(x, 9 + row * 10, x + 8, 9 + row * 10, 3);
    });
    in("3.8", [](Canvas &c) { // firm ground in marsh
        for (int row = 0; row < 4; ++row)
            for (int x = row % 2 ? 9 : 3; x < 44; x += 12)
                c.line(x, 9 + row * 10, x + 8, 9 + row * 10, 3);
        // Order matters: the dashes first, then the white hole, then the ring. The hole has radii
        // 13 and 11 and the ring reaches about 11.5 and 9.5, so a thin white margin keeps the
        // dashes off the ring.
        c.clearEllipse(24, 24, 13, 11);
        c.ellipse(24, 24, 10, 8, false, 3);
    });
    in("3.9", [](Canvas &c) { // well
        c.ellipse(24, 24, 14, 14, false, 4);
        // Four strokes at right angles. They start at radius 16, the outer edge of the 4-wide
        // circle of radius 14, and end at 22.
        for (int a = 0; a < 360; a += 90) {
            const double r = a * M_PI / 180;
            c.line(24 + 16 * std::cos(r), 24 + 16 * std::sin(r), 24 + 22 * std::cos(r),
                24 + 22 * std::sin(r), 4);
        }
    });
    in("3.10", [](Canvas &c) { // spring: a source and its outflow
        // A span of 280 from 40 degrees leaves 80 degrees open around three o'clock, where the
        // outflow begins at x 26.
        c.arc(16, 24, 11, 11, 40, 280, 4);
        QPainterPath p(QPointF(26, 24));
        p.cubicTo(32, 16, 36, 32, 46, 24);
        c.path(p, 4);
    });
    in("3.11", [](Canvas &c) { // water tank
        c.polyline({{8, 8}, {8, 40}, {40, 40}, {40, 8}}, 4);
        c.line(12, 20, 36, 20, 3);
        c.line(12, 28, 36, 28, 3);
    });

    // Vegetation
    in("4.1", [](Canvas &c) { // open land
        c.rect(6, 6, 36, 36, false, 3);
        for (int x = 14; x <= 34; x += 10)
            c.line(x, 34, x, 26, 2);
    });
    in("4.2", [](Canvas &c) { // semi-open land
        c.rect(6, 6, 36, 36, false, 3);
        c.dot(16, 16, 4);
        c.dot(32, 22, 4);
        c.dot(18, 32, 4);
    });
    in("4.3", [](Canvas &c) { // forest corner
        c.polygon({{4, 4}, {44, 4}, {44, 20}, {20, 20}, {20, 44}, {4, 44}}, true);
    });
    in("4.4", [](Canvas &c) { // clearing
        c.rect(4, 4, 40, 40, true);
        // Works only after the filled square, as the clearing is made by painting white over
        // black.
        c.clearEllipse(24, 24, 13, 13);
    });
    in("4.5", [](Canvas &c) { // thicket
        QPainterPath area;
        area.addEllipse(QPointF(24, 24), 19, 19);
        c.hatch(area, 6, 2);
        // The second hatch, turned by a quarter, crosses the first at right angles. The clip is
        // turned along with the lines, but the circle is centred on the turning point and so maps
        // onto itself.
        c.turn(90);
        c.hatch(area, 6, 2);
        // The restore inside hatch() brings back the turned state it was called in, so the canvas
        // has to be set upright here.
        c.turn(0);
        c.ellipse(24, 24, 19, 19, false, 3);
    });
    in("4.6", [](Canvas &c) { // linear thicket
        c.rect(3, 16, 42, 16, false, 3);
        c.hatch(3, 16, 42, 16, 5, 2);
    });
    in("4.7", [](Canvas &c) { c.dotted(4, 40, 44, 8, 8, 3); }); // vegetation boundary
    in("4.8", [](Canvas &c) { // copse
        c.dot(16, 28, 10);
        c.dot(32, 28, 10);
        c.dot(24, 16, 10);
    });
    in("4.9", [](Canvas &c) { // distinctive tree
        c.ellipse(24, 17, 15, 13, false, 4);
        c.line(24, 30, 24, 46, 5);
    });
    in("4.10", [](Canvas &c) { // tree stump, root stock
        c.rect(16, 14, 16, 20, true);
        c.line(16, 34, 6, 42, 3);
        c.line(24, 34, 24, 44, 3);
        c.line(32, 34, 42, 42, 3);
    });

    // Man-made features
    in("5.1", [](Canvas &c) { // road
        c.line(2, 17, 46, 17, 4);
        c.line(2, 31, 46, 31, 4);
    });
    in("5.2", [](Canvas &c) { c.dashed(2, 24, 46, 24, 10, 5, 5); }); // track, path
    // Told from 5.2 by its strokes: 5.2 has three dashes of 10 with width 5 on the same line, this
    // one six dashes of 4 with width 3.
    in("5.3", [](Canvas &c) { c.dashed(2, 24, 46, 24, 4, 4, 3); }); // ride
    in("5.4", [](Canvas &c) { // bridge
        c.polyline({{4, 10}, {12, 16}, {36, 16}, {44, 10}}, 4);
        c.polyline({{4, 38}, {12, 32}, {36, 32}, {44, 38}}, 4);
    });
    in("5.5", [](Canvas &c) { // power line
        c.line(2, 24, 46, 24, 2);
        for (int x = 8; x <= 40; x += 16)
            c.line(x, 14, x, 34, 4);
    });
    in("5.6", [](Canvas &c) { // power line pylon
        c.polyline({{10, 44}, {24, 4}, {38, 44}}, 4);
        c.line(8, 14, 40, 14, 3);
        c.line(14, 30, 34, 30, 3);
    });
    in("5.7", [](Canvas &c) { // tunnel
        c.arc(24, 26, 16, 16, 0, 180, 5);
        c.line(8, 26, 8, 42, 5);
        c.line(40, 26, 40, 42, 5);
        c.line(2, 42, 46, 42, 3);
    });
    in("5.8", [](Canvas &c) { // stone wall
        c.line(2, 24, 46, 24, 3);
        // Four dots of radius 5 at x 8, 18, 28 and 38, just 10 apart, so neighbours touch and read
        // as a row of stones.
        for (int x = 8; x <= 40; x += 10)
            c.dot(x, 24, 5);
    });
    in("5.9", [](Canvas &c) { // fence
        c.line(2, 24, 46, 24, 3);
        for (int x = 6; x <= 42; x += 9)
            c.line(x - 4, 32, x + 4, 16, 3);
    });
    in("5.10", [](Canvas &c) { // crossing point: a gap in the fence
        c.line(2, 24, 16, 24, 3);
        c.line(32, 24, 46, 24, 3);
        c.line(16, 10, 16, 38, 4);
        c.line(32, 10, 32, 38, 4);
        c.line(16, 17, 32, 17, 2);
        c.line(16, 31, 32, 31, 2);
    });
    in("5.11", [](Canvas &c) { c.rect(8, 8, 32, 32, true); }); // building
    in("5.12", [](Canvas &c) { // paved area
        c.rect(6, 6, 36, 36, false, 3);
        // Lines at 15, 24 and 33 in both directions divide the 36-wide square into four by four
        // tiles of 9.
        for (int y = 15; y <= 33; y += 9)
            c.line(6, y, 42, y, 2);
        for (int x = 15; x <= 33; x += 9)
            c.line(x, 6, x, 42, 2);
    });
    in("5.13", [](Canvas &c) { // ruin
        // The four sides are dashed one after the other around the square, each starting with a
        // full dash at its corner. On a side of 32 the dashes start at 0, 12 and 24, so the last
        // one ends 1 short of the next corner.
        c.dashed(8, 8, 40, 8, 7, 5, 4);
        c.dashed(40, 8, 40, 40, 7, 5, 4);
        c.dashed(40, 40, 8, 40, 7, 5, 4);
        c.dashed(8, 40, 8, 8, 7, 5, 4);
    });
    in("5.14", [](Canvas &c) { // pipeline
        c.line(4, 24, 44, 24, 6);
        c.line(14, 16, 14, 32, 3);
        c.line(34, 16, 34, 32, 3);
    });
    in("5.15", [](Canvas &c) { // tower
        c.polygon({{20, 4}, {28, 4}, {34, 44}, {14, 44}}, false, 3);
        c.rect(14, 4, 20, 8, true);
    });
    in("5.16", [](Canvas &c) { // shooting platform
        c.rect(12, 8, 24, 8, true);
        c.line(14, 16, 10, 44, 3);
        c.line(34, 16, 38, 44, 3);
        c.line(12, 30, 36, 30, 2);
    });
    in("5.17", [](Canvas &c) { // boundary stone, cairn
        c.polygon({{24, 8}, {40, 24}, {24, 40}, {8, 24}}, false, 4);
        c.dot(24, 24, 4);
    });
    in("5.18", [](Canvas &c) { // fodder rack
        c.polyline({{8, 8}, {24, 26}, {40, 8}}, 4);
        c.line(8, 8, 40, 8, 3);
        c.line(14, 20, 12, 44, 3);
        c.line(34, 20, 36, 44, 3);
    });
    in("5.19", [](Canvas &c) { // charcoal burning ground
        c.ellipse(24, 24, 18, 18, false, 3);
        c.dot(24, 24, 7);
    });
    in("5.20", [](Canvas &c) { // monument or statue
        c.rect(10, 36, 28, 8, true);
        c.rect(17, 24, 14, 12, true);
        c.dot(24, 12, 7);
    });

    // Special items
    in("6.1", [](Canvas &c) { // special item X
        c.line(8, 8, 40, 40, 5);
        c.line(40, 8, 8, 40, 5);
    });
    in("6.2", [](Canvas &c) { c.ellipse(24, 24, 16, 16, false, 5); }); // special item O

    // Earlier symbols kept for old events
    in("7.1", [](Canvas &c) { // ridge
        c.ellipse(24, 24, 22, 9, false, 4);
        c.line(10, 24, 38, 24, 2);
    });
    in("7.2", [](Canvas &c) { // ditch
        c.dashed(3, 20, 45, 20, 8, 4, 3);
        c.dashed(9, 28, 45, 28, 8, 4, 3);
    });
    in("7.3", [](Canvas &c) { // hedge
        c.line(2, 24, 46, 24, 2);
        for (int x = 6; x <= 42; x += 9)
            c.dot(x, 24, 5);
        c.line(2, 24, 46, 24, 2);
    });
    in("7.4", [](Canvas &c) { // cultivated land
        c.rect(6, 6, 36, 36, false, 3);
        for (int x = 14; x <= 34; x += 10)
            c.dashed(x, 10, x, 40, 4, 4, 3);
    });
    in("7.5", [](Canvas &c) { // root stock
        c.line(4, 30, 32, 30, 5);
        c.polyline({{32, 30}, {40, 16}}, 3);
        c.polyline({{32, 30}, {44, 24}}, 3);
        c.polyline({{32, 30}, {44, 38}}, 3);
    });

    // Appearance
    in("8.1", [](Canvas &c) { // low
        // 8.1 arches above its line, 8.2 and 8.3 hang below theirs. The last two are told apart by
        // the depth of the arc, 10 against 34.
        c.line(4, 36, 44, 36, 3);
        c.arc(24, 36, 16, 8, 0, 180, 4);
    });
    in("8.2", [](Canvas &c) { // shallow
        c.line(4, 16, 44, 16, 3);
        c.arc(24, 16, 16, 10, 180, 180, 4);
    });
    in("8.3", [](Canvas &c) { // deep
        c.line(4, 8, 44, 8, 3);
        c.arc(24, 8, 14, 34, 180, 180, 4);
    });
    in("8.4", [](Canvas &c) { // overgrown
        c.hatch(8, 8, 32, 32, 7, 2);
        c.hatch(8, 8, 32, 32, 7, 2);
        for (double d = 10; d < 40; d += 7)
            c.line(d, 8, d, 40, 2);
        c.rect(8, 8, 32, 32, false, 2);
    });
    in("8.5", [](Canvas &c) { // open
        c.ellipse(24, 24, 10, 10, false, 3);
        // Eight rays, one every 45 degrees, from radius 14 to 21. The circle with its 3-wide
        // outline ends at 11.5, so the rays stand clear of it.
        for (int a = 0; a < 360; a += 45) {
            const double r = a * M_PI / 180;
            c.line(24 + 14 * std::cos(r), 24 + 14 * std::sin(r), 24 + 21 * std::cos(r),
                24 + 21 * std::sin(r), 3);
        }
    });
    in("8.6", [](Canvas &c) { // rocky, stony
        c.polygon({{16, 8}, {26, 24}, {6, 24}}, true);
        c.polygon({{34, 22}, {44, 38}, {24, 38}}, true);
        c.dot(10, 38, 3);
        c.dot(38, 10, 3);
    });
    in("8.7", [](Canvas &c) { // marshy
        for (int y = 12; y <= 36; y += 12)
            c.line(8, y, 40, y, 3);
    });
    in("8.8", [](Canvas &c) { // sandy
        // The rows at y 8, 24 and 40 start at x 8, those at y 16 and 32 at x 4, so the dots are
        // offset by half a step from row to row.
        for (int y = 8; y <= 40; y += 8)
            for (int x = (y / 8) % 2 ? 8 : 4; x <= 44; x += 8)
                c.dot(x, y, 1.6);
    });
    in("8.9", [](Canvas &c) { // needle leaved
        c.polygon({{24, 4}, {38, 34}, {10, 34}}, false, 3);
        c.line(24, 34, 24, 46, 4);
    });
    in("8.10", [](Canvas &c) { // broad leaved
        c.ellipse(24, 20, 11, 16, false, 3);
        c.line(24, 8, 24, 46, 3);
    });
    in("8.11", [](Canvas &c) { // ruined
        c.polyline({{4, 30}, {4, 14}, {18, 14}}, 4);
        c.polyline({{44, 30}, {44, 14}, {30, 14}}, 4);
        c.dot(20, 36, 3);
        c.dot(28, 40, 3);
        c.dot(24, 30, 2.5);
    });

    // Combinations
    in("10.1", [](Canvas &c) { // crossing
        c.line(4, 12, 44, 36, 5);
        c.line(4, 36, 44, 12, 5);
    });
    in("10.2", [](Canvas &c) { // junction
        c.line(24, 24, 24, 46, 5);
        c.line(24, 24, 6, 4, 5);
        c.line(24, 24, 42, 4, 5);
    });

    // Location without a direction
    in("11.9", [](Canvas &c) { // upper part
        // Same thin triangle as in 11.10. The filled part ends at y 24 here and begins at y 26
        // there, so the two symbols complement each other.
        c.polygon({{24, 4}, {44, 44}, {4, 44}}, false, 2);
        c.polygon({{24, 4}, {34, 24}, {14, 24}}, true);
    });
    in("11.10", [](Canvas &c) { // lower part
        c.polygon({{24, 4}, {44, 44}, {4, 44}}, false, 2);
        c.polygon({{14, 26}, {34, 26}, {44, 44}, {4, 44}}, true);
    });
    in("11.11", [](Canvas &c) { // top
        c.arc(24, 40, 20, 24, 0, 180, 2);
        c.dot(24, 12, 5);
    });
    in("11.12", [](Canvas &c) { // beneath
        c.line(4, 14, 44, 14, 5);
        c.line(10, 14, 10, 42, 2);
        c.line(38, 14, 38, 42, 2);
        c.dot(24, 32, 6);
    });
    in("11.13", [](Canvas &c) { // foot
        c.polyline({{10, 34}, {24, 10}, {38, 34}}, 2);
        c.line(2, 34, 46, 34, 2);
        c.dot(8, 41, 4);
        c.dot(40, 41, 4);
        c.dot(24, 41, 4);
    });
    in("11.15", [](Canvas &c) { // between
        c.ellipse(8, 24, 6, 6, false, 3);
        c.ellipse(40, 24, 6, 6, false, 3);
        c.dot(24, 24, 6);
    });

    // Other information
    in("12.1", [](Canvas &c) { // first aid post
        c.rect(18, 6, 12, 36, true);
        c.rect(6, 18, 36, 12, true);
    });
    in("12.2", [](Canvas &c) { // refreshment point
        c.polyline({{8, 8}, {12, 42}, {32, 42}, {36, 8}}, 4);
        // Start -90 with span 180 is the right half of the ellipse, which makes the handle on the
        // right edge of the cup.
        c.arc(36, 22, 7, 8, -90, 180, 3);
    });
    in("12.3", [](Canvas &c) { // radio or TV control
        c.line(24, 14, 24, 46, 4);
        c.dot(24, 12, 4);
        // The arcs share the centre of the dot and come in mirrored pairs: 120 to 240 degrees on
        // the left, -60 to 60 on the right. The outer pair, of radius 18, spans 100 degrees
        // instead of 120.
        c.arc(24, 12, 10, 10, 120, 120, 3);
        c.arc(24, 12, 10, 10, -60, 120, 3);
        c.arc(24, 12, 18, 18, 130, 100, 3);
        c.arc(24, 12, 18, 18, -50, 100, 3);
    });
    in("12.4", [](Canvas &c) { // manned control
        c.dot(24, 10, 7);
        c.polygon({{14, 20}, {34, 20}, {38, 44}, {10, 44}}, true);
    });
    in("12.5", [](Canvas &c) { // drinks only
        QPainterPath p(QPointF(24, 4));
        p.cubicTo(28, 18, 38, 24, 38, 32);
        p.cubicTo(38, 40, 32, 44, 24, 44);
        p.cubicTo(16, 44, 10, 40, 10, 32);
        p.cubicTo(10, 24, 20, 18, 24, 4);
        c.path(p, 4);
    });

    // Sheet symbols: start, finish and the finish-route rows, which run left to right.
    in("601.1", [](Canvas &c) { c.polygon({{24, 5}, {44, 40}, {4, 40}}, false, 4); });
    in("601.2", [](Canvas &c) { // map exchange
        c.polygon({{24, 5}, {44, 40}, {4, 40}}, false, 4);
        c.polygon({{24, 20}, {32, 34}, {16, 34}}, true);
    });
    in("602", [](Canvas &c) { c.ellipse(24, 24, 18, 18, false, 4); });
    // A dash and a gap take 12, so the 48 columns hold exactly four periods and the line goes on
    // in step when the next cell is set to the right of this one.
    in("603", [](Canvas &c) { c.dashed(0, 24, 48, 24, 8, 4, 4); });
    in("603.1", [](Canvas &c) { // funnel tapes narrowing towards the finish
        // The tapes run from border to border and close in from 36 apart on the left to 12 apart
        // on the right.
        c.line(0, 6, 48, 18, 3);
        c.line(0, 42, 48, 30, 3);
        c.dashed(8, 24, 48, 24, 8, 4, 4);
    });
    in("603.2", [](Canvas &c) { // the taped route arriving
        c.dashed(0, 24, 34, 24, 8, 4, 4);
        c.polygon({{34, 14}, {46, 24}, {34, 34}}, true);
    });
    in("603.3", [](Canvas &c) { c.dotted(4, 24, 46, 24, 7, 2.5); }); // no tapes
    in("603.4", [](Canvas &c) { // the untaped route arriving
        c.dotted(4, 24, 32, 24, 7, 2.5);
        c.polygon({{34, 14}, {46, 24}, {34, 34}}, true);
    });
    in("604", [](Canvas &c) {
        c.ellipse(24, 24, 20, 20, false, 3);
        c.ellipse(24, 24, 12, 12, false, 3);
    });
    in("606.1", [](Canvas &c) { // mandatory crossing point, first half ")"
        c.dotted(4, 24, 28, 24, 7, 2.5);
        // The curve bulges to x 44, near the right border, while that of 606.2 bulges to x 4, near
        // the left border. The two curves therefore stand back to back when the cells are side by
        // side.
        c.arc(20, 24, 24, 22, -60, 120, 4);
    });
    in("606.2", [](Canvas &c) { // second half "("
        c.arc(28, 24, 24, 22, 120, 120, 4);
        c.dotted(20, 24, 44, 24, 7, 2.5);
    });
    in("606.3", [](Canvas &c) { // passage through out of bounds: the way in
        c.dotted(4, 24, 44, 24, 7, 2.5);
        c.line(30, 4, 30, 16, 3);
        c.line(30, 32, 30, 44, 3);
        // The borders of the passage are at y 16 and 32 in 606.3, 606.4 and 606.5 alike and run to
        // the edges where the cells meet. Move them in all three together, or the corridor will
        // show a step.
        c.line(30, 16, 48, 16, 3);
        c.line(30, 32, 48, 32, 3);
        c.hatch(30, 4, 18, 12, 5, 2);
        c.hatch(30, 32, 18, 12, 5, 2);
    });
    in("606.4", [](Canvas &c) { // the corridor
        c.dotted(4, 24, 44, 24, 7, 2.5);
        c.line(0, 16, 48, 16, 3);
        c.line(0, 32, 48, 32, 3);
        c.hatch(0, 4, 48, 12, 5, 2);
        c.hatch(0, 32, 48, 12, 5, 2);
    });
    in("606.5", [](Canvas &c) { // the way out
        c.dotted(4, 24, 44, 24, 7, 2.5);
        c.line(18, 4, 18, 16, 3);
        c.line(18, 32, 18, 44, 3);
        c.line(0, 16, 18, 16, 3);
        c.line(0, 32, 18, 32, 3);
        c.hatch(0, 4, 18, 12, 5, 2);
        c.hatch(0, 32, 18, 12, 5, 2);
    });
    return d;
}

// The drawing of a code: its own, or that of its base code turned to its direction; a base
// code of column G without a direction faces north. False when the code has no drawing.
bool drawSymbol(const QString &code, Bitmap &bits)
{
    // Both tables are built on the first call and kept for the later ones. `bits` is written only
    // when a drawing is found and stays untouched otherwise.
    static const QHash<QString, Drawing> plain = plainDrawings();
    static const QHash<QString, Drawing> directed = directedDrawings();
    Canvas canvas;
    // Codes that take no direction are looked up first and as a whole. With a direction added,
    // such as 1.10NE, a code of this table is refused, because the loop below searches only the
    // other one.
    if (const auto it = plain.constFind(code); it != plain.constEnd()) {
        (*it)(canvas);
        bits = canvas.bitmap();
        return true;
    }
    if (const auto it = directed.constFind(code); it != directed.constEnd()) {
        (*it)(canvas);
        bits = canvas.bitmap();
        return true;
    }
    // Longest direction first, so "NE" is not read as "E".
    for (const QString &direction : {QStringLiteral("NE"), QStringLiteral("NW"),
             QStringLiteral("SE"), QStringLiteral("SW"), QStringLiteral("N"), QStringLiteral("E"),
             QStringLiteral("S"), QStringLiteral("W")}) {
        // For 11.1NE the suffix NE leaves the base code 11.1. Had E been tried first, the rest
        // would have been 11.1N, which has no drawing.
        if (!code.endsWith(direction)) continue;
        const auto it = directed.constFind(code.chopped(direction.size()));
        // No further suffix is tried: once the longest match leaves an unknown base code, a
        // shorter one could only leave a stray letter on it.
        if (it == directed.constEnd()) return false;
        // The position in Directions times 45 is the angle: NE is 1 and gives 45, W is 6 and gives
        // 270. The turn must come before the drawing, as it acts only on what is painted after it.
        canvas.turn(45.0 * Directions.indexOf(direction));
        (*it)(canvas);
        bits = canvas.bitmap();
        return true;
    }
    return false;
}

// ---- Files

struct Entry
{
    // Identifies the symbol in SYMBOLS.DAT and in the name files alike, and selects its drawing.
    // readTable insists that it is unique.
    QString code;
    // Stored as the single byte after the bitmap, and shown in brackets on the sheet.
    int column = 0;
    // The order is that of the table's last three fields and of the three name files in
    // writeFiles.
    QString names[3]; // English, Czech, Slovak
    // Filled in by readTable while it checks that the code has a drawing, so nothing is drawn
    // again when the files are written.
    Bitmap bits {};
};

QByteArray ansi(const QString &text)
{
    // A single-byte code page that has the Czech and Slovak letters: one character takes one byte,
    // so the lengths checked and stored are both character and byte counts.
    QStringEncoder encoder("windows-1250");
    QByteArray bytes = encoder.encode(text);
    return bytes;
}

void putShortString(QByteArray &record, int at, int capacity, const QByteArray &bytes)
{
    // Longer text is cut to the capacity without a message; readTable has already limited codes to
    // 13, so this concerns the names. The record must already reach to at + capacity, and the
    // unused characters keep the zeros it was filled with. The code 11.1NE at 289 puts 6 there and
    // its characters at 290 to 295.
    const QByteArray cut = bytes.left(capacity);
    record[at] = char(cut.size());
    for (int i = 0; i < cut.size(); ++i)
        record[at + 1 + i] = cut[i];
}

QByteArray packBitmap(const Bitmap &bits)
{
    QByteArray bytes(BitmapBytes, '\0');
    for (int band = 0; band < 6; ++band)
        for (int x = 0; x < Size; ++x) {
            // Collects eight rows of one column, the topmost in bit 0. Black only in the first row
            // of the band gives 1, all eight black give 255.
            uint8_t value = 0;
            for (int k = 0; k < 8; ++k)
                if (bits[size_t((band * 8 + k) * Size + x)]) value |= uint8_t(1u << k);
            // Column and band count from 1 here, while x and band count from 0. The largest key is
            // 48 + 77 + 18 = 143, so it always fits a byte.
            const uint8_t key = uint8_t((x + 1) + 77 + 3 * (band + 1));
            // The inner cast makes the addition wrap: 255 + 3 becomes 2, which a reader can undo
            // by subtracting 3 modulo 256. An all-white first byte is (0 + 3) XOR 81 = 82, so
            // blank areas are not zero in the file.
            bytes[band * Size + x] = char(uint8_t(uint8_t(value + 3) ^ key));
        }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // The write is tried only after a successful open, and a short write counts as a failure.
    // Empty data passes, since 0 bytes written equals its size; FONT.DAT and PIKT_DEF.CFG rely on
    // that.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool readTable(const QString &path, QList<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QSet<QString> seen;
    // Once false it stays false, but the loop goes on, so a single run reports the errors of all
    // lines.
    bool good = true;
    for (int i = 0; i < lines.size(); ++i) {
        // The trimmed copy only serves to find blank lines and comments.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Split from the untrimmed line: trimming would also drop a tab at the end, and an empty
        // last name would then be reported as a wrong number of fields. A carriage return left in
        // the last field goes when the names are trimmed.
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        Entry e;
        bool columnOk = false;
        // With any other number of fields columnOk stays false, so this case and a column that is
        // not a number end in the same message.
        if (fields.size() == 5) {
            e.code = fields[0];
            e.column = fields[1].toInt(&columnOk);
            for (int n = 0; n < 3; ++n)
                e.names[n] = fields[2 + n].trimmed();
        }
        // Reports with the line number counted from 1 and marks the table as bad, but does not
        // leave the line; several messages for one line are possible.
        const auto fail = [&](const char *why) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), i + 1, why);
            good = false;
        };
        if (!columnOk) {
            fail("expected code, column, English, Czech and Slovak name separated by tabs");
            // Without the fields the checks below would only add misleading messages.
            continue;
        }
        // 13 is the room for the code in both kinds of record; anything longer would be cut and
        // could then collide with another code.
        if (e.code.isEmpty() || ansi(e.code).size() > 13) fail("the code must have 1 to 13 characters");
        if (seen.contains(e.code)) fail("the code is listed twice");
        if (e.names[0].isEmpty() || e.names[1].isEmpty() || e.names[2].isEmpty())
            fail("a name is missing");
        // This check also renders the pixels into the entry. The test for a blank drawing follows
        // only when there is one.
        if (!drawSymbol(e.code, e.bits)) fail("the code has no drawing");
        else if (std::find(e.bits.begin(), e.bits.end(), true) == e.bits.end()) fail("the drawing is blank");
        seen.insert(e.code);
        // Entries with errors are added as well, which does no harm because the caller drops the
        // list when the result is false.
        entries.append(e);
    }
    return good;
}

bool writeFiles(const QList<Entry> &entries, const QString &folder)
{
    // All the contents are put together in memory first: the closing record needs the sum over the
    // whole of the symbol data.
    QByteArray symbols;
    QByteArray names[3];
    for (const Entry &e : entries) {
        QByteArray record = packBitmap(e.bits);
        // Grows the 288 bitmap bytes to a full record. The added zeros are the padding after codes
        // shorter than 13 characters.
        record.resize(SymbolRecordSize, '\0');
        record[BitmapBytes] = char(e.column);
        putShortString(record, BitmapBytes + 1, 13, ansi(e.code));
        symbols += record;
        for (int n = 0; n < 3; ++n) {
            QByteArray name(NameRecordSize, '\0');
            // Bytes 0 to 3 stay zero and form the empty key, a length of 0 and three unused
            // characters. The name takes 4 to 26 and the code 27 to 40.
            putShortString(name, 4, 22, ansi(e.names[n]));
            putShortString(name, 27, 13, ansi(e.code));
            names[n] += name;
        }
    }
    // The closing record: empty code, its first byte chosen for the file sum.
    unsigned sum = 0;
    // The cast is needed because char may be signed, and bytes from 128 up would then be
    // subtracted.
    for (char b : symbols)
        sum += uint8_t(b);
    QByteArray closing(SymbolRecordSize, '\0');
    // With a sum of 100 modulo 256 the byte becomes (75 - 100 + 256) % 256 = 231, and 100 + 231 =
    // 331 leaves 75. The other bytes of this record must stay zero, or the sum is off again.
    closing[0] = char(uint8_t((FileSum - sum % 256 + 256) % 256));
    symbols += closing;

    const QString base = folder + QLatin1Char('/');
    // The chain stops at the first file that fails and leaves the ones before it in place. The
    // folder must exist, as opening a file does not create it.
    return writeFile(base + QStringLiteral("SYMBOLS.DAT"), symbols)
        && writeFile(base + QStringLiteral("SYM_NAME.ENG"), names[0])
        && writeFile(base + QStringLiteral("SYM_NAME.CZE"), names[1])
        && writeFile(base + QStringLiteral("SYM_NAME.SVK"), names[2])
        && writeFile(base + QStringLiteral("FONT.DAT"), QByteArray())
        && writeFile(base + QStringLiteral("PIKT_DEF.CFG"), QByteArray());
}

// Every pictogram at three times its size, black on white, with its code and column below.
bool writeSheet(const QList<Entry> &entries, const QString &path)
{
    // A cell is 160 by 178 pixels: the picture of 144 by 144, a margin at the sides and room for
    // the label below.
    constexpr int perRow = 12, scale = 3, cellW = Size * scale + 16, cellH = Size * scale + 34;
    // Rounds up, so 13 entries take two rows.
    const int rows = int((entries.size() + perRow - 1) / perRow);
    QImage sheet(perRow * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    // Set in pixels, so the label keeps its size whatever resolution the platform reports, and
    // fits the 22 pixels it is given.
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < entries.size(); ++i) {
        // Entry 13 is in column 1 of row 1, so its picture starts at x 168 and y 184.
        const int x0 = (i % perRow) * cellW + 8, y0 = (i / perRow) * cellH + 6;
        p.setPen(QColor(200, 200, 200));
        // A 1-wide outline covers one pixel more than the width given, so the frame runs from x0 -
        // 1 to x0 + 144 and lies just outside the picture.
        p.drawRect(x0 - 1, y0 - 1, Size * scale + 1, Size * scale + 1);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                if (entries[i].bits[size_t(y * Size + x)])
                    p.fillRect(x0 + x * scale, y0 + y * scale, scale, scale, Qt::black);
        p.setPen(Qt::black);
        // The label lies between 146 and 168 pixels below the top of the picture and so ends
        // within the cell.
        p.drawText(QRect(x0, y0 + Size * scale + 2, Size * scale, 22), Qt::AlignCenter,
            entries[i].code + QStringLiteral("  [") + QString::number(entries[i].column)
                + QLatin1Char(']'));
    }
    // The painter must let go of the image before it is saved. The format follows from the suffix
    // of the path.
    p.end();
    if (!sheet.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Copied before the application object is made, which takes argc by reference and may remove
    // options it knows.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString sheet;
    // The option may stand anywhere on the command line, and it is taken out with its value so
    // that the two plain arguments remain. Without a value after it, it stays in the list and
    // counts as a plain argument.
    if (const qsizetype at = args.indexOf(QStringLiteral("--sheet")); at >= 0 && at + 1 < args.size()) {
        sheet = args[at + 1];
        args.remove(at, 2);
    }
    // The exit status is 2 for wrong usage, 1 when the table is bad or a file cannot be written,
    // and 0 on success.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: trelkin-symgen TABLE OUTPUT-FOLDER [--sheet PNG]\n");
        return 2;
    }
    QList<Entry> entries;
    // Because of the short circuit nothing is written unless the whole table was read without an
    // error.
    if (!readTable(args[0], entries) || !writeFiles(entries, args[1])) return 1;
    if (!sheet.isEmpty()) {
        // Text needs the platform's fonts, which only an application object brings.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform is chosen when this object is made, so the variable has to be set before.
        // With the offscreen platform no display is needed, and the object lives until the sheet
        // is saved.
        QGuiApplication app(argc, argv);
        // The installation files are already written by now; a failure here changes only the exit
        // status.
        if (!writeSheet(entries, sheet)) return 1;
    }
    return 0;
}
