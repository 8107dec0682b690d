#include "common/SubLan.h"
#include "common/TrknConfig.h"
#include "courses/DescriptionSheet.h"
#include "courses/SymbolFiles.h"
#include "data/ClassRecord.h"
#include "data/ControlRecord.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "data/Pickers.h"
#include "data/WorkCourse.h"
#include "platform/Folders.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedSymbols.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <memory>

namespace {

const QRgb Background = qRgb(0x80, 0x80, 0x80);
constexpr double MMPerDot600 = 25.4 / 600;

// A grey image at 600 dpi that the sheet draws on, sheet mm 0 at pixel (0, 0).
class ImageSurface : public TDescrSurface
{
public:
    explicit ImageSurface(QSize size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Background);
        painter.begin(&image);
    }
    QImage &finish()
    {
        if (painter.isActive()) painter.end();
        return image;
    }

    QPainter *DescrCanvas() const override { return const_cast<QPainter *>(&painter); }
    int DescrX(double x) const override { return qRound(x / MMPerDot600); }
    int DescrY(double y) const override { return qRound(y / MMPerDot600); }
    double DescrMMPerPixelX() const override { return MMPerDot600; }
    double DescrMMPerPixelY() const override { return MMPerDot600; }

    QImage image;
    QPainter painter;
};

int px(double mm)
{
    return qRound(mm / MMPerDot600);
}

// Pixels in the mm rectangle that are neither the background nor white.
int ink(const QImage &image, double x0, double y0, double x1, double y1, int originX = 0,
    int originY = 0)
{
    int count = 0;
    for (int y = originY + px(y0); y < originY + px(y1); ++y) {
        for (int x = originX + px(x0); x < originX + px(x1); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != Background && c != qRgb(255, 255, 255)) ++count;
        }
    }
    return count;
}

// Ink inside a row `w` high drawn at the top left, between the line after column `from` and the
// line before column `to`, each with a tenth of a millimetre to spare.
int inkBetweenLines(const QImage &image, int from, int to, double w)
{
    return ink(image, ColumnX(from, 1, w, 0.2) + 0.1, 0.3, ColumnX(to, 0, w, 0.2) - 0.1, w - 0.3);
}

// Whether every pixel of the mm rectangle is still the background.
bool untouched(
    const QImage &image, double x0, double y0, double x1, double y1, int originX, int originY)
{
    for (int y = originY + px(y0); y < originY + px(y1); ++y) {
        for (int x = originX + px(x0); x < originX + px(x1); ++x) {
            if (image.pixel(x, y) != Background) return false;
        }
    }
    return true;
}

int pixelsOf(const QImage &image, QRgb colour, double x0, double y0, double x1, double y1,
    int originX = 0, int originY = 0)
{
    int count = 0;
    for (int y = originY + px(y0); y < originY + px(y1); ++y) {
        for (int x = originX + px(x0); x < originX + px(x1); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

// The shipped symbol files with `map` for the symbol-font map, from a program folder of the
// test's own.
bool useSymbolFontMap(const QTemporaryDir &program, const QByteArray &map)
{
    for (const char *name : {"SYMBOLS.DAT", "SYM_NAME.ENG", "FONT.DAT"}) {
        if (!QFile::copy(QStringLiteral(TRELKIN_SHARE_DIR "/") + QLatin1String(name),
                program.filePath(QLatin1String(name))))
            return false;
    }
    QFile file(program.filePath(QStringLiteral("PIKT_DEF.CFG")));
    if (!file.open(QIODevice::WriteOnly) || file.write(map) != map.size()) return false;
    file.close();
    ResetSymbolFiles();
    ProgramFolder = program.path();
    OpenSymbolFiles();
    return true;
}

void useShippedSymbolFiles()
{
    ResetSymbolFiles();
    ProgramFolder = QStringLiteral(TRELKIN_SHARE_DIR);
    OpenSymbolFiles();
}

// The texts of a sheet that are kept to a cell.
enum SheetText { CellText, DimensionPair, SymbolFont, ControlText, RouteLength };

} // namespace

class TestDescriptionSheet : public QObject
{
    Q_OBJECT

    ShippedSymbols symbols;
    std::unique_ptr<EventStore> store;
    std::unique_ptr<ScriptedDialogs> dialogs;

    void openFixtureEvent()
    {
        store = std::make_unique<EventStore>();
        QVERIFY(store->open(StoreMode::OwnFiles));
        dialogs = std::make_unique<ScriptedDialogs>();
        ResetWorkCourse();
        ResetPickerSelection();
        CourseFixture::addMap();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(symbols.open()); }
    void cleanupTestCase() { symbols.close(); }
    void init()
    {
        InitEventSettingsBuffer();
        CurrentStage = 1;
        TrknConfig.PictoUseFont = false;
    }
    void cleanup()
    {
        dialogs.reset();
        store.reset();
        useShippedSymbolFiles();
    }

    void columnGeometry_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("g");
        QTest::addColumn<double>("sheetWidth");
        QTest::newRow("6 mm, big codes") << 6.0 << 0.2 << 51.9;
        QTest::newRow("6 mm, small codes") << 6.0 << 0.0 << 51.9;
        QTest::newRow("5 mm, big codes") << 5.0 << 0.2 << 43.25;
    }
    // The sheet is 8.65 w wide with its right line, 8.55 w to it; big codes take 0.2 w from
    // column A and give it to column B; the other columns keep w.
    void columnGeometry()
    {
        QFETCH(double, w);
        QFETCH(double, g);
        QFETCH(double, sheetWidth);
        QCOMPARE(ColumnX(9, 1, w, g), sheetWidth);
        QCOMPARE(ColumnX(9, 0, w, g), 8.55 * w);
        const auto width = [&](int k) { return ColumnX(k + 1, 0, w, g) - ColumnX(k, 1, w, g); };
        QCOMPARE(width(1), w * (1 - g));
        QCOMPARE(width(2), w * (1 + g));
        for (int k = 3; k <= 8; ++k)
            QCOMPARE(width(k), w);
        QCOMPARE(ColumnX(0, 1, w, g), 0.0);
        QCOMPARE(ColumnX(10, 0, w, g), 0.0);
        QCOMPARE(LineKindAt(4), 2);
        QCOMPARE(LineKindAt(5), 1);
    }

    // A 190 mm text width holds Trunc(190 / 57.09) = 3 sheets of 6 mm boxes.
    void sheetsAcrossTheTextWidth()
    {
        TPikRows rows;
        SetSheetLayout(rows, 190, 250, 6, 6);
        QCOMPARE(rows.SheetsAcross, 3);
        QCOMPARE(rows.RowsPerPage, 41);
        QCOMPARE(SheetMark(), QStringLiteral("TRKN 12"));
    }

    void symbolScaling_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {20, 48, 95, 96, 127, 254})
            QTest::addRow("%d px", size) << size;
    }
    // Every output pixel reads a pixel of the bitmap; at 96 pixels and more (every print at
    // 600 dpi) the first column and the last row would fall outside it and come out blank.
    void symbolScaling()
    {
        QFETCH(int, size);
        for (int i = 1; i <= size; ++i) {
            QVERIFY(SymbolSourceColumn(i, size) >= 1 && SymbolSourceColumn(i, size) <= 48);
            QVERIFY(SymbolSourceRow(i, size) >= 1 && SymbolSourceRow(i, size) <= 48);
        }
        TSymbolBitmap frame {};
        for (int n = 1; n <= 48; ++n) {
            for (const auto &[x, y] : {std::pair {n, 1}, {n, 48}, {1, n}, {48, n}})
                frame[size_t((y - 1) / 8 * 48 + (x - 1))] |= uint8_t(1 << ((y - 1) % 8));
        }
        const QImage image = ScaledSymbolImage(frame, size, size, Qt::red);
        QCOMPARE(image.size(), QSize(size, size));
        // Scaled down, a one-pixel frame may fall between the pixels read.
        if (size < 48) return;
        for (int n = 0; n < size; ++n) {
            QCOMPARE(image.pixel(0, n), QColor(Qt::red).rgba());
            QCOMPARE(image.pixel(size - 1, n), QColor(Qt::red).rgba());
            QCOMPARE(image.pixel(n, 0), QColor(Qt::red).rgba());
            QCOMPARE(image.pixel(n, size - 1), QColor(Qt::red).rgba());
        }
        if (size >= 4) QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 0);
    }

    // The symbol-font map: code in columns 1 to 6 without trailing spaces, the number from
    // column 8; the shipped empty map has no character for any code, and a number that is no
    // 16-bit character (beyond one, or half of a pair) none either.
    void symbolFontMap()
    {
        const QStringList map = {QStringLiteral("1.1    65"), QStringLiteral("8.7L   200"),
            QStringLiteral(""), QStringLiteral("3.1    70000"), QStringLiteral("3.2    55296")};
        QCOMPARE(PiktoFontChar(QStringLiteral("1.1"), map), 65);
        QCOMPARE(PiktoFontChar(QStringLiteral("8.7L"), map), 200);
        QCOMPARE(PiktoFontChar(QStringLiteral("8.7"), map), -1);
        QCOMPARE(PiktoFontChar(QStringLiteral("3.1"), map), -1);
        QCOMPARE(PiktoFontChar(QStringLiteral("3.2"), map), -1);
        QCOMPARE(PiktoFontChar(QStringLiteral("1.1"), SymbolFontMap()), -1);
    }

    void controlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fullWidth"); // in units of w
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("fontHeight"); // in units of h
        const QString generated = QStringLiteral("Knoll north side ");
        QTest::newRow("narrower than 5.7 w")
            << QStringLiteral("Knoll") << 5.69 << QStringList {QStringLiteral("Knoll")} << 1 / 1.5;
        QTest::newRow("exactly 5.7 w is split")
            << QStringLiteral("Knoll north side") << 5.7
            << QStringList {QStringLiteral("Knoll north"), QStringLiteral("sid")} << 0.5;
        QTest::newRow("generated text loses only its space")
            << generated << 6.0
            << QStringList {QStringLiteral("Knoll north"), QStringLiteral("side")} << 0.5;
        QTest::newRow("no space that fits")
            << QStringLiteral("Kkkkkkkkkkkkkkkkkkkkkkkk north") << 8.0
            << QStringList {QStringLiteral("Kkkkkkkkkkkkkkkkkkkkkkkk north")} << 0.25;
    }
    // One line while narrower than 5.7 w; else split at the last space whose text fits, the
    // second line without the text's last character; else one small line.
    void controlText()
    {
        QFETCH(QString, text);
        QFETCH(double, fullWidth);
        QFETCH(QStringList, lines);
        QFETCH(double, fontHeight);
        const double w = 6;
        const double h = 6;
        // The whole text is fullWidth boxes wide; its parts 1.5 mm a character.
        const auto width = [&](const QString &t, double) {
            return t == text ? fullWidth * w : 1.5 * double(t.size());
        };
        const TControlTextLayout layout = LayoutControlText(text, w, h, width);
        QCOMPARE(layout.Lines, lines);
        QCOMPARE(layout.FontHeight, fontHeight * h);
        QCOMPARE(layout.LineY.size(), lines.size());
    }

    void finishRouteRow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QList<int>>("empty");
        QTest::addColumn<QList<int>>("inked");
        const QString m = QStringLiteral("123");
        QTest::newRow("1 taped all the way")
            << 1 << m << QList<int> {} << QList<int> {3, 4, 5, 6, 7, 8};
        QTest::newRow("3 without tapes") << 3 << m << QList<int> {3, 6} << QList<int> {4, 7, 8};
        // The length is all that column D shows of type 3.
        QTest::newRow("3 of no known length")
            << 3 << QString() << QList<int> {3, 4, 5, 6} << QList<int> {7, 8};
        QTest::newRow("4 taped, no finish")
            << 4 << m << QList<int> {8} << QList<int> {3, 4, 5, 6, 7};
        QTest::newRow("7 crossing point") << 7 << m << QList<int> {3, 6} << QList<int> {4, 5, 7, 8};
        QTest::newRow("8 passage") << 8 << m << QList<int> {} << QList<int> {3, 4, 5, 6, 7, 8};
    }
    // The route symbols leave the boxes of their type empty; types 7 and 8 write no length, nor
    // does a row without one.
    void finishRouteRow()
    {
        QFETCH(int, type);
        QFETCH(QString, length);
        QFETCH(QList<int>, empty);
        QFETCH(QList<int>, inked);
        ImageSurface surface(QSize(px(53), px(6.5)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        QCOMPARE(sheet.G, 0.2);
        sheet.DrawFinishRouteRow(type, length, 0, 0);
        const QImage &image = surface.finish();
        const double w = 6;
        for (int k = 3; k <= 8; ++k) {
            const int found
                = ink(image, ColumnX(k, 1, w, 0) + 0.1, 0.3, ColumnX(k + 1, 0, w, 0) - 0.1, 5.7);
            if (empty.contains(k)) QVERIFY2(found == 0, qPrintable(QString::number(k)));
            if (inked.contains(k)) QVERIFY2(found > 0, qPrintable(QString::number(k)));
        }
        QCOMPARE(FinishRouteShowsLength(type), type != 7 && type != 8);
        QCOMPARE(FinishRouteLengthText(QStringLiteral("123")), QStringLiteral("125"));
        QCOMPARE(FinishRouteLengthText(QStringLiteral("122")), QStringLiteral("120"));
    }

    void controlRow_data()
    {
        QTest::addColumn<int>("mode"); // 0 bitmaps, 1 symbol font, 2 as text
        QTest::addColumn<QString>("fontMap");
        QTest::addColumn<QList<int>>("empty");
        QTest::addColumn<QList<int>>("inked");
        QTest::newRow("bitmaps") << 0 << QString() << QList<int> {}
                                 << QList<int> {2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("symbol font, empty map")
            << 1 << QString() << QList<int> {3, 4, 5, 7, 8} << QList<int> {2, 6};
        QTest::newRow("symbol font, one symbol mapped")
            << 1 << QStringLiteral("1.3    65\r\n") << QList<int> {3, 5, 7, 8}
            << QList<int> {2, 4, 6};
        QTest::newRow("as text") << 2 << QString() << QList<int> {5, 6, 7, 8} << QList<int> {2, 3};
    }
    // A control row draws its symbols from the bitmaps, or through the symbol-font map (where
    // a code without a line draws nothing), or only its number and text; the dimensions of
    // column F are text either way.
    void controlRow()
    {
        QFETCH(int, mode);
        QFETCH(QString, fontMap);
        QFETCH(QList<int>, empty);
        QFETCH(QList<int>, inked);
        openFixtureEvent();
        QTemporaryDir program;
        if (!fontMap.isEmpty()) QVERIFY(useSymbolFontMap(program, fontMap.toLatin1()));
        TrknConfig.PictoUseFont = mode == 1;
        TrknConfig.PictoFontName = QStringLiteral("DejaVu Sans");
        QVERIFY(SeekControl(1, 31));
        ControlBuf.Text = QStringLiteral("Knoll");
        const QStringList strings = {QStringLiteral("0.1N"), QStringLiteral("1.3"),
            QStringLiteral("8.1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3"),
            QStringLiteral("11.1"), QStringLiteral("12.1")};
        for (int i = 1; i <= 8; ++i)
            ControlBuf.Descriptions[i] = strings[i - 1];
        PropagateControl();

        ImageSurface surface(QSize(px(53), px(6.5)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        sheet.DrawControlRow(31, QStringLiteral("1"), 0, mode == 2 ? 1 : 0, true, true, 0, 0);
        const QImage &image = surface.finish();
        const double w = 6;
        for (int k = 2; k <= 8; ++k) {
            const int found = ink(
                image, ColumnX(k, 1, w, 0.2) + 0.1, 0.3, ColumnX(k + 1, 0, w, 0.2) - 0.1, 5.7);
            if (empty.contains(k)) QVERIFY2(found == 0, qPrintable(QString::number(k)));
            if (inked.contains(k)) QVERIFY2(found > 0, qPrintable(QString::number(k)));
        }
        // Coloured symbols: 1.3 in its own dark red.
        if (mode == 0)
            QVERIFY(
                pixelsOf(image, qRgb(128, 0, 0), ColumnX(4, 1, w, 0.2), 0, ColumnX(5, 0, w, 0.2), 6)
                > 0);
        // As text, the lines between the columns C to H are left out.
        if (mode == 2) {
            for (int k = 4; k <= 8; ++k)
                QCOMPARE(ink(image, ColumnX(k, 0, w, 0.2), 0.3, ColumnX(k, 1, w, 0.2), 1.0), 0);
        }
    }

    // The sheet asks for "Arial"; every machine answers it with Liberation Sans, whose advance
    // widths are Arial's, so a printed sheet keeps its layout whatever fonts are installed.
    void rowTextTakesTheArialMetrics()
    {
        QCOMPARE(
            QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
        openFixtureEvent();
        ImageSurface surface(QSize(px(53), px(6.5)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        QCOMPARE(sheet.FontName, QStringLiteral("Arial"));
        sheet.DrawControlRow(31, QStringLiteral("1"), 0, 0, true, true, 0, 0);
        const QImage &image = surface.finish();
        // The inked width of the code "31" in column B, in pixels at 600 dpi.
        const double w = 6;
        int first = -1;
        int last = -1;
        for (int x = px(ColumnX(2, 1, w, 0.2) + 0.1); x < px(ColumnX(3, 0, w, 0.2) - 0.1); ++x) {
            for (int y = px(0.3); y < px(5.7); ++y) {
                const QRgb c = image.pixel(x, y);
                if (c != Background && c != qRgb(255, 255, 255)) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        QVERIFY(first >= 0);
        QCOMPARE(last - first + 1, 118);
    }

    // A name too long for its cell in the title row is cut at the line after it: nothing of it
    // reaches the length and climb cells.
    void longTitleKeepsToItsCell()
    {
        openFixtureEvent();
        ImageSurface surface(QSize(px(53), px(6.5)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        const double w = sheet.H;
        sheet.DrawCourseTitleRow(QString(30, QLatin1Char('M')), -1, 0, 0, 0);
        const QImage &image = surface.finish();
        QVERIFY(ink(image, 1, 0.3, ColumnX(4, 0, w, 0.2) - 0.1, w - 0.3) > 0);
        QCOMPARE(inkBetweenLines(image, 4, 7, w), 0);
        QCOMPARE(inkBetweenLines(image, 7, 9, w), 0);
    }

    void longCellTextKeepsToItsCell_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        // The cell: from column `first` to column `last`.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        const QString m = QStringLiteral("M");
        QTest::newRow("text in column F")
            << int(CellText) << QStringLiteral("5") << m.repeated(10) << 6 << 6;
        // Both values of a pair are centred, so a long one runs into E and G alike.
        QTest::newRow("dimension pair")
            << int(DimensionPair) << QStringLiteral("5") << QStringLiteral("8888888") << 6 << 6;
        // The map's "1.4" is the per ten thousand sign, 1.7 em wide.
        QTest::newRow("symbol font")
            << int(SymbolFont) << QStringLiteral("1.3") << QStringLiteral("1.4") << 3 << 3;
        QTest::newRow("control text in one small line")
            << int(ControlText) << QStringLiteral("Knoll") << m.repeated(40) << 3 << 8;
        QTest::newRow("control text, long second line")
            << int(ControlText) << QStringLiteral("Knoll")
            << QStringLiteral("Knoll ") + m.repeated(32) + QStringLiteral("y ") << 3 << 8;
        // Each line fits, but the second one's descenders reach below the row.
        QTest::newRow("control text, descenders of the second line")
            << int(ControlText) << QStringLiteral("Knoll")
            << m.repeated(13) + QStringLiteral(" gjpqy ") << 3 << 8;
        // The length sits between the route's symbols of B and G.
        QTest::newRow("finish-route length")
            << int(RouteLength) << QStringLiteral("120") << QStringLiteral("99999999") << 3 << 6;
    }
    // A text too long for its cell is cut at the cell's lines and at the row's top and bottom:
    // outside its cell the row is drawn as it is with a short text.
    void longCellTextKeepsToItsCell()
    {
        QFETCH(int, kind);
        QFETCH(QString, shortText);
        QFETCH(QString, longText);
        QFETCH(int, first);
        QFETCH(int, last);
        openFixtureEvent();
        QTemporaryDir program;
        if (kind == SymbolFont) {
            QVERIFY(useSymbolFontMap(program, "1.3    65\r\n1.4    8241\r\n"));
            TrknConfig.PictoUseFont = true;
            TrknConfig.PictoFontName = QStringLiteral("DejaVu Sans");
        }
        const double top = 1;
        const auto draw = [&](const QString &text) {
            if (kind != RouteLength) {
                if (!SeekControl(1, 36)) return QImage();
                ControlBuf.Text = kind == ControlText ? text : QString();
                for (int i = 1; i <= 8; ++i)
                    ControlBuf.Descriptions[i].clear();
                if (kind == SymbolFont) ControlBuf.Descriptions[1] = text;
                if (kind == CellText || kind == DimensionPair) {
                    ControlBuf.Descriptions[4] = text;
                    ControlBuf.Descriptions[5] = text;
                    ControlBuf.Descriptions[6]
                        = kind == CellText ? QStringLiteral("0") : QStringLiteral("2");
                }
                PropagateControl();
            }
            ImageSurface surface(QSize(px(60), px(top + 7)));
            TDescrSheetPainter sheet(surface);
            sheet.TakeEventSettings();
            if (kind == RouteLength)
                sheet.DrawFinishRouteRow(3, text, top, 0);
            else
                sheet.DrawControlRow(
                    36, QStringLiteral("E"), 0, kind == ControlText ? 1 : 0, true, false, top, 0);
            return surface.finish().copy();
        };
        const QImage shown = draw(longText);
        const QImage fitting = draw(shortText);
        QVERIFY(!shown.isNull() && !fitting.isNull());
        const double w = 6;
        const QRect cell(QPoint(px(ColumnX(first, 1, w, 0)), px(top)),
            QPoint(px(ColumnX(last + 1, 0, w, 0)), px(top + w)) - QPoint(1, 1));
        QVERIFY(shown.copy(cell) != fitting.copy(cell));
        int outside = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                outside += !cell.contains(x, y) && shown.pixel(x, y) != fitting.pixel(x, y) ? 1 : 0;
        }
        QCOMPARE(outside, 0);
    }

    // A text row as long as the event's header with its date and place is cut at the sheet's
    // right line: nothing of it is drawn beside the sheet, nor under the header's mark.
    void longTextRowKeepsToTheSheet_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("event header") << true;
        QTest::newRow("text row") << false;
    }
    void longTextRowKeepsToTheSheet()
    {
        QFETCH(bool, header);
        openFixtureEvent();
        const QString text = QStringLiteral("Mistrovství oblasti na krátké trati a sprintu");
        const auto draw = [header](const QString &shown) {
            EventSettingsBuf.DescEventName = shown;
            ImageSurface surface(QSize(px(80), px(6.5)));
            TDescrSheetPainter sheet(surface);
            sheet.TakeEventSettings();
            sheet.Mark = SheetMark();
            if (header)
                sheet.DrawEventHeaderRow(0, 0);
            else
                sheet.DrawTextRow(shown, true, 0, 0);
            return surface.finish().copy();
        };
        const QImage image = draw(text);
        const double w = 6;
        QVERIFY(inkBetweenLines(image, 1, 9, w) > 0);
        QCOMPARE(ink(image, ColumnX(9, 1, w, 0.2) + 0.1, 0, 80, 6.5), 0);
        if (!header) return;
        // The mark reads as it does under a short header: from its first ink to the line.
        const QImage alone = draw(QString());
        const int right = px(ColumnX(9, 0, w, 0.2)) - 1;
        int first = right;
        for (int x = px(ColumnX(7, 0, w, 0.2)); x < right && first == right; ++x)
            for (int y = 0; y < alone.height(); ++y)
                if (alone.pixel(x, y) != Background && alone.pixel(x, y) != qRgb(255, 255, 255)) {
                    first = x;
                    break;
                }
        QVERIFY(first < right);
        const QRect mark(first, 0, right - first, alone.height());
        QCOMPARE(image.copy(mark), alone.copy(mark));
    }

    void cellTextInsideTheCell_data()
    {
        QTest::addColumn<double>("mmPerPixel");
        QTest::newRow("100 %") << 25.4 / 96;
        QTest::newRow("400 %") << 25.4 / 384;
        QTest::newRow("print") << MMPerDot600;
    }
    // The letter of column A and the code of column B lie inside their cell, whatever the
    // font's ascent and descent: nothing of them reaches the line under the cell.
    void cellTextInsideTheCell()
    {
        QFETCH(double, mmPerPixel);
        openFixtureEvent();
        QVERIFY(SeekControl(1, 36));
        ControlBuf.Text.clear();
        for (int i = 1; i <= 8; ++i)
            ControlBuf.Descriptions[i].clear();
        PropagateControl();

        struct Surface : TDescrSurface
        {
            double scale = 1;
            QImage image;
            QPainter painter;
            QPainter *DescrCanvas() const override { return const_cast<QPainter *>(&painter); }
            int DescrX(double x) const override { return qRound(x / scale); }
            int DescrY(double y) const override { return qRound(y / scale); }
            double DescrMMPerPixelX() const override { return scale; }
            double DescrMMPerPixelY() const override { return scale; }
        } surface;
        surface.scale = mmPerPixel;
        const double w = 6;
        const double top = w;
        surface.image = QImage(surface.DescrX(60), surface.DescrY(3 * w), QImage::Format_RGB32);
        surface.image.fill(Background);
        surface.painter.begin(&surface.image);
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        QCOMPARE(sheet.H, w);
        sheet.DrawControlRow(36, QStringLiteral("E"), 0, 0, true, false, top, 0);
        surface.painter.end();

        for (int k = 1; k <= 2; ++k) {
            const int x0 = surface.DescrX(ColumnX(k, 1, w, 0.2) + 0.3);
            const int x1 = surface.DescrX(ColumnX(k + 1, 0, w, 0.2) - 0.3);
            int first = -1;
            int last = -1;
            for (int y = 0; y < surface.image.height(); ++y) {
                for (int x = x0; x < x1; ++x) {
                    const QRgb c = surface.image.pixel(x, y);
                    if (c == Background || c == qRgb(255, 255, 255)) continue;
                    if (first < 0) first = y;
                    last = y;
                }
            }
            QVERIFY2(first >= 0, qPrintable(QString::number(k)));
            QVERIFY2(first >= surface.DescrY(top), qPrintable(QString::number(k)));
            QVERIFY2(last < surface.DescrY(top + w) - 1, qPrintable(QString::number(k)));
        }
    }

    void groupMarks_data()
    {
        QTest::addColumn<int>("marks");
        QTest::addColumn<bool>("sideBars");
        QTest::addColumn<bool>("barAbove");
        QTest::newRow("outside a group") << 0 << false << false;
        QTest::newRow("first row inside") << int(pmInGroup | pmBarAbove) << true << true;
        QTest::newRow("further row inside") << int(pmInGroup) << true << false;
        QTest::newRow("first row after") << int(pmBarTop) << false << false;
    }
    // A bracketed group has thick bars outside the sheet on both sides of its rows and a bar
    // above its first row; the row after it gets its bar inside its top edge.
    void groupMarks()
    {
        QFETCH(int, marks);
        QFETCH(bool, sideBars);
        QFETCH(bool, barAbove);
        openFixtureEvent();
        ImageSurface surface(QSize(px(60), px(12)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        const double x = 3;
        const double y = 3;
        sheet.DrawControlRow(31, QStringLiteral("1"), marks, 0, true, false, y, x);
        const QImage &image = surface.finish();
        const double right = x + ColumnX(9, 1, 6, 0.2);
        QCOMPARE(ink(image, x - 1, y + 1, x - 0.1, y + 5.5) > 0, sideBars);
        QCOMPARE(ink(image, right + 0.05, y + 1, right + 1, y + 5.5) > 0, sideBars);
        QCOMPARE(ink(image, x + 1, y - 1, right - 1, y - 0.1) > 0, barAbove);
        QCOMPARE(ink(image, x - 3, y + 6.1, right + 3, y + 9), 0);
    }

    void eventHeader_data()
    {
        QTest::addColumn<int>("date");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("text");
        QTest::newRow("name only") << 0 << 0 << 0 << 0 << 0 << QStringLiteral("Cup");
        QTest::newRow("new event") << 1 << 1 << 0 << 0 << 0 << QStringLiteral("Cup Sun 13.12.");
        QTest::newRow("everything")
            << 1 << 2 << 1 << 1 << 1 << QStringLiteral("Cup Sunday 13.12.2026 Brno 2. E");
        QTest::newRow("year without date") << 0 << 0 << 1 << 0 << 0 << QStringLiteral("Cup.2026");
    }
    void eventHeader()
    {
        QFETCH(int, date);
        QFETCH(int, weekday);
        QFETCH(int, year);
        QFETCH(int, place);
        QFETCH(int, stage);
        QFETCH(QString, text);
        TEventSettings &s = EventSettingsBuf;
        CurrentStage = 2;
        s.DescEventName = QStringLiteral("Cup");
        s.StageDates[2] = TDateRec {13, 12, 2026};
        s.StagePlaces = QStringLiteral("Jihlava|Brno|");
        s.StageTitle = QStringLiteral(". E");
        s.DescAddDate = uint8_t(date);
        s.DescDayOfWeekMode = uint8_t(weekday);
        s.DescAddYear = uint8_t(year);
        s.DescAddPlace = uint8_t(place);
        s.DescAddStageNo = uint8_t(stage);
        QCOMPARE(DescEventHeaderText(), text);
    }

    // The program mark at the right of the event's row keeps clear of the thick line above the
    // row.
    void programMarkKeepsOffTheTopLine()
    {
        ImageSurface surface(QSize(px(53), px(8)));
        TDescrSheetPainter sheet(surface);
        sheet.TakeEventSettings();
        sheet.Mark = SheetMark();
        EventSettingsBuf.DescEventName = QString();
        const double top = 1;
        sheet.DrawEventHeaderRow(top, 0);
        const QImage &image = surface.finish();
        const double right = ColumnX(9, 1, 6, 0);
        // The mark is drawn, and its letters keep a gap below the line's lower half.
        QVERIFY(ink(image, right - 20, top, right - sheet.P - 0.1, top + 6) > 0);
        QCOMPARE(ink(image, right - 20, top, right - sheet.P - 0.1, top + sheet.P / 2 + 0.3), 0);
    }

    // A class's title carries the competitor's start number, a course's its own name; the
    // title of a relay course is its variant's, and the work course stays as loaded.
    void courseTitles()
    {
        openFixtureEvent();
        const int32_t plain = CourseFixture::store(CourseFixture::plain());
        const int32_t relay = CourseFixture::store(CourseFixture::relay());
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("H21");
        ClassBuf.Course[1] = int16_t(plain);
        ClassBuf.FirstStartNo[1] = 100;
        QVERIFY(AppendCurrentRecord(rkClass));
        InitClassBuffer();
        ClassBuf.Name = QStringLiteral("REL");
        ClassBuf.Course[1] = int16_t(relay);
        QVERIFY(AppendCurrentRecord(rkClass));

        TCourseTitleTexts t = CourseTitleTexts(QStringLiteral("H21"), 3, 0);
        QCOMPARE(t.Title, QStringLiteral("H21 102"));
        QCOMPARE(t.Length, QStringLiteral("11.300"));
        QCOMPARE(t.Climb, QStringLiteral("  30"));
        QVERIFY(!t.SeveralLegs);
        QCOMPARE(CourseTitleTexts(QStringLiteral("PLAIN"), -1, 0).Title, QStringLiteral("PLAIN"));
        QCOMPARE(CourseTitleTexts(QStringLiteral("H21"), 0, 0).Title, QStringLiteral("H21"));

        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("PLAIN"), -1, 0, 0, 0, 1));
        const TCourseSequence loaded = WorkCourse;
        t = CourseTitleTexts(QStringLiteral("REL"), 1, 2);
        QVERIFY(t.SeveralLegs);
        QVERIFY(!t.Title.isEmpty());
        QVERIFY(!t.Length.isEmpty());
        QCOMPARE(WorkCourse.Name, loaded.Name);
        QCOMPARE(WorkCourse.Codes, loaded.Codes);
    }

    // The sheet on the map: mm 0 at the device point, rows from the third land in the second
    // row slot, and nothing past the last row asked for is drawn.
    void sheetOnTheMap()
    {
        openFixtureEvent();
        QVERIFY(CourseFixture::store(CourseFixture::plain()) > 0);
        QVERIFY(LoadWorkCourseByName(false, true, QStringLiteral("PLAIN"), -1, 0, 0, 0, 1));
        // Rows: 1 blank, 2 event header, 3 course title, 4 start, 5..7 controls, 8 closing.
        QImage image(px(80), px(70), QImage::Format_RGB32);
        image.fill(Background);
        const int ox = px(10);
        const int oy = px(5);
        {
            QPainter painter(&image);
            const QPen pen(Qt::green, 3);
            painter.setPen(pen);
            DrawDescriptionsOnMap(&painter, ox, oy, 2, 2 * MMPerDot600, 2 * MMPerDot600, 3, 6);
            QCOMPARE(painter.pen(), pen);
        }
        const double h = 6;
        const double right = ColumnX(9, 1, 6, 0.2);
        // Above the origin, left of it and the first slot: untouched.
        QVERIFY(untouched(image, -10, -5, 70, 0, ox, oy));
        QVERIFY(untouched(image, -10, 0, 0, 6 * h, ox, oy));
        QVERIFY(untouched(image, 0, 0, right, h - 0.5, ox, oy));
        // Row 3 (the title) in slot 2, row 4 (the start's triangle in column A) in slot 3.
        const QRgb white = qRgb(255, 255, 255);
        QVERIFY(pixelsOf(image, white, 1, h + 0.5, right - 1, 2 * h - 0.5, ox, oy) > 0);
        QVERIFY(ink(image, 0.7, 2 * h + 0.5, ColumnX(2, 0, 6, 0.2), 3 * h - 0.5, ox, oy) > 0);
        // Row 6 (slot 5) is the last drawn.
        QVERIFY(pixelsOf(image, white, 1, 4 * h + 0.5, right - 1, 5 * h - 0.5, ox, oy) > 0);
        QVERIFY(untouched(image, 0, 5 * h + 0.5, right, 7 * h, ox, oy));
    }
};

QTEST_MAIN(TestDescriptionSheet)
#include "tst_descriptionsheet.moc"
