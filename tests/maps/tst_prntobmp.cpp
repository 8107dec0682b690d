// Printer files made by hand, converted, and the bitmaps read back through Qt's own BMP reader;
// files without graphics and an existing bitmap of the name are left alone.
#include "maps/PrnToBmp.h"
#include "platform/InOutError.h"
#include "support/ScriptedDialogs.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace {

// Builds small printer files byte by byte, runs them through ConvertPrinterFileToBmp and checks
// the resulting bitmap, both as raw header bytes and as pixels decoded by Qt. The helpers in this
// namespace assemble ESC/P and PCL commands. In the test class, convert writes the input, clears
// the old bitmap and returns the new one's bytes, which image decodes for comparison. Tests about
// refusals, missing graphics or an existing bitmap call the converter directly, because they need
// its result code, its exceptions or the dialogs it raised.
const QByteArray Esc("\x1b", 1);

// The position goes out low byte first. 100 sixtieths of an inch is column 300 at the 180 dots per
// inch used throughout these tests.
QByteArray escPosition(int sixtieths)
{
    return Esc + '$' + char(sixtieths & 0xFF) + char(sixtieths >> 8);
}

QByteArray escColour(int code)
{
    return Esc + 'r' + char(code);
}

// A 24-pin graphics command; each column is three bytes, pin 1 the top bit of the first.
QByteArray escGraphics(const QByteArray &columns)
{
    // The count is in columns, not bytes, and is sent low byte first: 20001 columns become 0x21,
    // 0x4E. The data length should be a multiple of three, since a remainder would still be
    // appended but not counted.
    const int n = int(columns.size() / 3);
    return Esc + '*' + char(39) + char(n & 0xFF) + char(n >> 8) + columns;
}

// The byte count is written as decimal digits before the letter, so empty data gives "*b0W". In
// these tests 'V' sends a plane and stays on the row, while 'W' sends the last plane and ends the
// row.
QByteArray pcl(const QByteArray &data, char letter)
{
    return Esc + "*b" + QByteArray::number(data.size()) + letter + data;
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // A short write counts as failure, so a test cannot go on with a half-written template.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian header field. The uchar casts keep bytes of 0x80 and above from being
// sign-extended into the higher bytes. The caller must make sure that at + 3 lies inside the
// array.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
        | quint32(uchar(b[at + 3])) << 24;
}

} // namespace

// All tests share one temporary folder and mostly the same file name, so a bitmap from one test
// can still be there in the next. Tests that depend on its absence or content remove or write it
// first.
class TestPrnToBmp : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("PLAN.PRN"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // Returns the bytes of the new bitmap, or an empty array when the converter reports anything
    // but pbWritten. An EInOutError passes through to the caller.
    QByteArray convert(const QByteArray &bytes, int colours, uint16_t type)
    {
        const QString path = write(bytes);
        // A leftover bitmap would make the converter ask before replacing it, and these tests have
        // no scripted answer ready.
        QFile::remove(PrinterFileBitmapName(path));
        if (ConvertPrinterFileToBmp(path, uint8_t(colours), 180, type) != pbWritten) return {};
        QFile f(PrinterFileBitmapName(path));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The pixels as palette indexes; Qt's reader may reorder a two-colour palette, so those
    // are told apart by colour.
    struct Picture
    {
        QImage img;
        QSize size() const { return img.size(); }
        int width() const { return img.width(); }
        int height() const { return img.height(); }
        int pixelIndex(int x, int y) const
        {
            // For one-bit images the index is rebuilt from the colour, 0 for black and 1 for
            // anything else, which matches the palette order in the file. Deeper images keep the
            // index as stored.
            if (img.depth() == 1) return img.pixel(x, y) == qRgb(0, 0, 0) ? 0 : 1;
            return img.pixelIndex(x, y);
        }
    };
    // Data that cannot be decoded, including the empty array of a failed convert, leaves a null
    // image of size 0 x 0, so the size checks in the tests fail.
    static Picture image(const QByteArray &bmp)
    {
        Picture p;
        p.img.loadFromData(bmp, "BMP");
        return p;
    }

private Q_SLOTS:
    void bitmapNames_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("bitmap");
        QTest::newRow("extension") << "/x/PLAN.PRN"
                                   << "/x/PLAN.BMP";
        QTest::newRow("none") << "/x/PLAN"
                              << "/x/PLAN.BMP";
        QTest::newRow("last dot") << "/x/a.b.prn"
                                  << "/x/a.b.BMP";
        QTest::newRow("dot in folder only") << "/x.y/PLAN"
                                            << "/x.y/PLAN.BMP";
        QTest::newRow("no folder") << "PLAN.PRN"
                                   << "PLAN.BMP";
    }
    void bitmapNames()
    {
        QFETCH(QString, printer);
        QFETCH(QString, bitmap);
        QCOMPARE(PrinterFileBitmapName(printer), bitmap);
    }

    // Two bands with empty lines between them are adjacent; the picture starts at the leftmost
    // position; header, palette and resolution as a 2-colour bitmap has them.
    void escPBandsInTwoColours()
    {
        // Position 100 is pixel 300 and position 101 is pixel 303, as one sixtieth is three dots.
        // The explicit array lengths are needed because the column data contains zero bytes.
        const QByteArray file = escPosition(100)
            + escGraphics(QByteArray("\x80\x00\x01\x00\x10\x00", 6)) + "\r\n\r\n\r\n"
            + escPosition(101) + escGraphics(QByteArray("\xff\xff\xff", 3)) + "\r\n";
        const QByteArray bmp = convert(file, 2, pfEscP24Pin);
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        // The pixels start after the 14-byte file header, the 40-byte info header and two palette
        // entries of 4 bytes: 14 + 40 + 8 = 62.
        QCOMPARE(le32(bmp, 10), 62u);
        QCOMPARE(le32(bmp, 18), 4u); // 303 + 1 - 300
        QCOMPARE(le32(bmp, 22), 48u);
        QCOMPARE(le32(bmp, 2), quint32(bmp.size()));
        // Bitmap rows are padded to 4 bytes, so four one-bit pixels still take 4 bytes on each of
        // the 48 lines.
        QCOMPARE(bmp.size(), 62 + 48 * 4);
        // The resolution is stored in pixels per metre: 180 / 0.0254 = 7086.6, rounded to 7087.
        QCOMPARE(le32(bmp, 38), 7087u);
        QCOMPARE(le32(bmp, 42), 7087u);
        // Black must be entry 0 and white entry 1. This is checked on the raw bytes because the
        // decoded picture hides the palette order.
        QCOMPARE(bmp.mid(54, 8), QByteArray("\0\0\0\0\xff\xff\xff\0", 8));

        const Picture img = image(bmp);
        QCOMPARE(img.size(), QSize(4, 48));
        // Collecting every black pixel, rather than probing the expected ones, also catches stray
        // dots.
        QSet<QPair<int, int>> black;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelIndex(x, y) == 0) black.insert({x, y});
        QSet<QPair<int, int>> expected {{0, 0}, {0, 23}, {1, 11}};
        for (int y = 24; y < 48; ++y)
            expected.insert({3, y});
        QCOMPARE(black, expected);
    }

    void escPColours_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("value");
        QTest::newRow("2 colours stay black") << 2 << escColour(2) << 0;
        QTest::newRow("no colour is black") << 16 << QByteArray() << 0;
        QTest::newRow("r 2") << 16 << escColour(2) << 12;
        QTest::newRow("r 5") << 16 << escColour(5) << 1;
        QTest::newRow("r 9 as it is") << 16 << escColour(9) << 9;
        // 18 is binary 10010; without its top bit it is 2, so it must give the same index as "r
        // 2".
        QTest::newRow("r 18 keeps its low bits") << 16 << escColour(18) << 12;
        QTest::newRow("last code wins") << 16 << escColour(4) + escColour(6) << 10;
    }
    void escPColours()
    {
        QFETCH(int, colours);
        QFETCH(QByteArray, before);
        QFETCH(int, value);
        const QByteArray bmp
            = convert(before + escGraphics(QByteArray("\x80\x00\x00", 3)), colours, pfEscP24Pin);
        // A 16-colour palette takes 64 bytes instead of 8, which moves the pixels from 62 to 14 +
        // 40 + 64 = 118.
        QCOMPARE(le32(bmp, 10), colours == 2 ? 62u : 118u);
        QCOMPARE(image(bmp).pixelIndex(0, 0), value);
        // The second pin is not set, so this pixel shows the background: index 1 in two colours,
        // 15 in sixteen.
        QCOMPARE(image(bmp).pixelIndex(0, 1), colours == 2 ? 1 : 15);
    }

    // A second command in the same band is drawn over the first, read back from the file.
    void escPCommandsOfOneBandCombine()
    {
        const QByteArray file = escColour(2) + escGraphics(QByteArray("\x80\x00\x00", 3))
            + escColour(4) + escGraphics(QByteArray("\x80\x00\x00\x80\x00\x00", 6));
        const Picture img = image(convert(file, 16, pfEscP24Pin));
        QCOMPARE(img.size(), QSize(2, 24));
        // Overlapping dots are combined with a bitwise AND: 1100 & 1011 = 1000, index 8. No line
        // end separates the commands and neither sets a position, so both start at column 0.
        QCOMPARE(img.pixelIndex(0, 0), 12 & 11);
        QCOMPARE(img.pixelIndex(1, 0), 11);
    }

    void pclMonochrome_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("value");
        QTest::newRow("16 colours") << 16 << 6;
        QTest::newRow("2 colours") << 2 << 0;
    }
    void pclMonochrome()
    {
        QFETCH(int, colours);
        QFETCH(int, value);
        // Each 'W' without a preceding 'V' is a complete row of a single plane, so two of them
        // give two rows of eight pixels.
        const QByteArray file = pcl(QByteArray("\x80", 1), 'W') + pcl(QByteArray("\x01", 1), 'W');
        const Picture img = image(convert(file, colours, pfPclRaster));
        QCOMPARE(img.size(), QSize(8, 2));
        QCOMPARE(img.pixelIndex(0, 0), value);
        QCOMPARE(img.pixelIndex(1, 0), colours == 2 ? 1 : 15);
        QCOMPARE(img.pixelIndex(7, 1), value);
    }

    // Pixels 0..7 carry the planes none, 1, 2, 3, 1+2, 1+3, 2+3, 1+2+3; a fourth plane changes
    // nothing.
    void pclThreePlanes_data()
    {
        QTest::addColumn<bool>("fourthPlane");
        QTest::newRow("three planes") << false;
        QTest::newRow("with a fourth") << true;
    }
    void pclThreePlanes()
    {
        QFETCH(bool, fourthPlane);
        // The plane bits, leftmost pixel first, are 0x4d = 01001101, 0x2b = 00101011 and 0x17 =
        // 00010111. Pixel 5, for example, is set in the first and third, which is the 1+3 case and
        // must give index 10.
        QByteArray file = pcl("\x4d", 'V') + pcl("\x2b", 'V');
        // The row must end with 'W', so the third plane is sent as 'V' when a fourth follows. The
        // fourth sets all eight pixels, so any influence it had would show.
        file += fourthPlane ? pcl("\x17", 'V') + pcl("\xff", 'W') : pcl("\x17", 'W');
        const Picture img = image(convert(file, 16, pfPclRaster));
        QCOMPARE(img.size(), QSize(8, 1));
        const QList<int> expected {15, 12, 5, 11, 4, 10, 1, 0};
        QList<int> got;
        for (int x = 0; x < 8; ++x)
            got.append(img.pixelIndex(x, 0));
        QCOMPARE(got, expected);
    }

    // A transfer of no bytes is an empty row; a transfer cut short ends the picture quietly;
    // a command that starts on a read boundary is still found.
    void pclRowsCounted()
    {
        // With 65534 filler bytes the escape sits at offset 65534 and its "*b" straddles offset
        // 65536. The "12x" command and the "*bW" without a count add no row. The last command
        // promises 100 bytes but has 3: it leaves a white row, and its bytes neither show nor
        // widen the picture.
        QByteArray file = QByteArray(65534, 'x') + pcl(QByteArray(), 'W') + pcl("\xff", 'W') + Esc
            + "*b" + "12x" + Esc + "*bW" + pcl("\x01", 'W') + Esc + "*b100W" + "abc";
        const Picture img = image(convert(file, 2, pfPclRaster));
        QCOMPARE(img.size(), QSize(8, 4));
        for (int x = 0; x < 8; ++x) {
            QCOMPARE(img.pixelIndex(x, 0), 1);
            QCOMPARE(img.pixelIndex(x, 1), 0);
            QCOMPARE(img.pixelIndex(x, 2), x == 7 ? 0 : 1);
            QCOMPARE(img.pixelIndex(x, 3), 1);
        }
    }

    // Without a graphics command, or with only one cut short, there is no picture: nothing is
    // written and a bitmap already there stays as it was.
    void noGraphicsWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint16_t>("type");
        QTest::addColumn<bool>("existing");
        // A position command, then a graphics command announcing 0x000a = 10 columns, which needs
        // 30 bytes, but only two follow.
        const QByteArray cutShort = QByteArray::fromHex("1b2405001b2a270a000102");
        for (const bool existing : {false, true}) {
            const char *suffix = existing ? ", beside a bitmap" : "";
            QTest::addRow("text only%s", suffix)
                << QByteArray("just some text\r\n") << uint16_t(pfEscP24Pin) << existing;
            QTest::addRow("ESC/P graphics cut short%s", suffix)
                << cutShort << uint16_t(pfEscP24Pin) << existing;
            // Rows alone do not make a picture: two empty transfers give a height but no width.
            QTest::addRow("empty PCL rows%s", suffix)
                << pcl(QByteArray(), 'W') + pcl(QByteArray(), 'W') << uint16_t(pfPclRaster)
                << existing;
            QTest::addRow("empty file%s", suffix)
                << QByteArray() << uint16_t(pfPclRaster) << existing;
        }
    }
    void noGraphicsWritesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint16_t, type);
        QFETCH(bool, existing);
        const QString path = write(bytes);
        const QString bitmap = PrinterFileBitmapName(path);
        QFile::remove(bitmap);
        const QByteArray before("BM template");
        if (existing) QVERIFY(writeFile(bitmap, before));
        ScriptedDialogs boxes;
        // If the converter did ask, it would be told to go ahead and the old bitmap would be lost,
        // so an unneeded question cannot pass unnoticed.
        boxes.defaultAnswer = mrYes;
        QCOMPARE(ConvertPrinterFileToBmp(path, 16, 180, type), pbNoGraphics);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(QFile::exists(bitmap), existing);
        if (existing) QCOMPARE(readFile(bitmap), before);
    }

    // A bitmap of the name is replaced only when the user says so.
    void existingBitmapIsReplacedOnlyOnYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(mrNo);
        QTest::newRow("Yes") << int(mrYes);
    }
    void existingBitmapIsReplacedOnlyOnYes()
    {
        QFETCH(int, answer);
        const QString path = write(pcl(QByteArray("\x80", 1), 'W'));
        const QString bitmap = PrinterFileBitmapName(path);
        const QByteArray before("BM the map template");
        QVERIFY(writeFile(bitmap, before));
        ScriptedDialogs boxes;
        boxes.answers = {TModalResult(answer)};
        // The result tells a declined replacement (pbNotReplaced) apart from a file without
        // graphics (pbNoGraphics).
        QCOMPARE(ConvertPrinterFileToBmp(path, 2, 180, pfPclRaster),
            answer == mrYes ? pbWritten : pbNotReplaced);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().message.contains(bitmap));
        QCOMPARE(boxes.boxes.first().buttons, TMsgDlgButtons(mbYesNo));
        const QByteArray after = readFile(bitmap);
        if (answer == mrYes)
            QCOMPARE(image(after).size(), QSize(8, 1));
        else
            QCOMPARE(after, before);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint16_t>("type");
        // The bitmap name would be PLAN.BMP, which differs from the input only in case. On a file
        // system that ignores case, writing it would overwrite the printer file.
        QTest::newRow("named like its bitmap")
            << "PLAN.bmp" << escGraphics(QByteArray(3, '\xff')) << uint16_t(pfEscP24Pin);
        QTest::newRow("too wide") << "WIDE.PRN" << escGraphics(QByteArray(3 * 20001, '\xff'))
                                  << uint16_t(pfEscP24Pin);
        QByteArray rows;
        // The loop includes MaxBmpHeight itself, so there is one row too many. The rows are empty,
        // which shows that height is limited even when nothing is drawn.
        for (int i = 0; i <= MaxBmpHeight; ++i)
            rows += pcl(QByteArray(), 'W');
        QTest::newRow("too high") << "HIGH.PRN" << rows << uint16_t(pfPclRaster);
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(uint16_t, type);
        const QString path = write(bytes, name);
        QVERIFY_THROWS_EXCEPTION(EInOutError, ConvertPrinterFileToBmp(path, 2, 180, type));
        // A refusal must leave the printer file at its full length.
        QCOMPARE(QFile(path).size(), qint64(bytes.size()));
        // The file named like its bitmap is left out because, where case is ignored, the bitmap
        // name finds the input itself.
        if (!name.endsWith(QStringLiteral(".bmp")))
            QVERIFY(!QFile::exists(PrinterFileBitmapName(path)));
    }

    void missingFileIsAnInputError()
    {
        QVERIFY_THROWS_EXCEPTION(EInOutError,
            ConvertPrinterFileToBmp(dir.filePath(QStringLiteral("none.prn")), 2, 180, 1));
    }

    // Random bytes seeded with command prefixes and wild counts: a picture or a refusal, never
    // a crash; whatever is written is a whole bitmap.
    void randomFilesNeverCrash()
    {
        // The fixed seed gives the same files on every run, so a failure can be repeated.
        QRandomGenerator random(1234);
        // The long count has twenty nines, more than a 64-bit integer holds, so reading its digits
        // must cope with overflow. Several prefixes stop before their parameters, which are then
        // taken from the random bytes that follow.
        const QList<QByteArray> prefixes {Esc + "*'", Esc + "$", Esc + "r", Esc + "J\x18", "\r\n",
            Esc + "*b", Esc + "*b99999999999999999999W", Esc + "*b3V"};
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes;
            const int parts = 1 + int(random.bounded(40));
            for (int i = 0; i < parts; ++i) {
                if (random.bounded(2)) bytes += prefixes.at(int(random.bounded(prefixes.size())));
                // Digits placed right after a "*b" prefix act as its byte count, often far larger
                // than the data that is left.
                if (random.bounded(3) == 0) bytes += QByteArray::number(random.bounded(5000));
                const int n = int(random.bounded(12));
                for (int k = 0; k < n; ++k)
                    bytes += char(random.bounded(256));
            }
            const QString path = write(bytes);
            for (uint16_t type : {uint16_t(pfEscP24Pin), uint16_t(pfPclRaster)}) {
                for (int colours : {2, 16}) {
                    // Each of the four conversions of a file needs a clean start; otherwise the
                    // bitmap of the previous one would raise a question and defeat the check that
                    // nothing was written.
                    QFile::remove(PrinterFileBitmapName(path));
                    try {
                        if (ConvertPrinterFileToBmp(path, uint8_t(colours), 180, type)
                            != pbWritten) {
                            QVERIFY(!QFile::exists(PrinterFileBitmapName(path)));
                            continue;
                        }
                    } catch (const EInOutError &) {
                        continue;
                    }
                    QFile f(PrinterFileBitmapName(path));
                    QVERIFY(f.open(QIODevice::ReadOnly));
                    const QByteArray bmp = f.readAll();
                    // The size stored in the header must equal the real file size, so a bitmap cut
                    // off part way is noticed.
                    QCOMPARE(le32(bmp, 2), quint32(bmp.size()));
                }
            }
        }
    }
};

// QImage needs no GUI application, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestPrnToBmp)
#include "tst_prntobmp.moc"
