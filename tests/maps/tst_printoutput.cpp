// Printed maps without a printer: the sheet tiling, the template under the print window, the
// printer's sheet loop through a recording printer, and BMP exports read back from their files.
#include "common/ProgramIni.h"
#include "common/SubWin.h"
#include "data/Def_Zav.h"
#include "data/EventSettings.h"
#include "maps/BMPViewState.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "support/PrintFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TemplateBitmap.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <memory>

namespace {

using PrintFixture::a4Page;
using PrintFixture::RecordingSheets;

// Draws vertical lines at these map x, over the whole height of the print window.
TDrawPrintItem verticalLines(QList<double> xs)
{
    return [xs] {
        const TRealRect &w = EventSettingsBuf.PrintWindowRect;
        for (double x : xs) {
            PenUp();
            GoTo(x, w.Bottom + 20);
            PenDown();
            GoTo(x, w.Top - 20);
            PenUp();
        }
    };
}

// The device x of each line drawn on a sheet, sheet by sheet ("begin" starts one).
QList<QList<int>> linesBySheet(const RecordingSheets &printer)
{
    QList<QList<int>> sheets;
    for (const QString &call : printer.device.Calls) {
        if (call == QLatin1String("--sheet"))
            sheets.append(QList<int>());
        else if (call.startsWith(QLatin1String("LineTo ")) && !sheets.isEmpty())
            sheets.last() << call.mid(7).section(',', 0, 0).toInt();
    }
    return sheets;
}

struct SheetMarker : RecordingSheets
{
    bool BeginSheet(const QString &itemName) override
    {
        device.Calls << QStringLiteral("--sheet");
        return RecordingSheets::BeginSheet(itemName);
    }
};

// A view that holds a picture: what the map window gives printing.
struct PictureView : TBMPViewState
{
    PictureView(int width, int height, double mmPerPixel)
    {
        Picture = QImage(width, height, QImage::Format_RGB32);
        // Left half red, right half blue.
        Picture.fill(Qt::blue);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                Picture.setPixel(x, y, qRgb(255, 0, 0));
        MmPerPixel = mmPerPixel;
        PictureFileName = QStringLiteral("map.bmp");
    }
};

qint32 int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

class TestPrintOutput : public QObject
{
    Q_OBJECT
    QTemporaryDir folder;

private Q_SLOTS:
    void init()
    {
        ResetOutputLayer();
        InitEventSettingsBuffer();
        CurrentStage = 1;
        EventSettingsBuf.LineWidth = 0.4;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.OverprintColour = 0xFF00FF;
        SetPrinterPageSource(a4Page);
        StartupSettings.DataFolderSetting = folder.path();
    }
    void cleanup()
    {
        SetPrinterPageSource(nullptr);
        SetPrintTemplateSource(nullptr);
        FreeOutputBitmap();
        ResetOutputLayer();
        ResetStartupSettings();
    }

    void tiling_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sheetFrom");
        QTest::addColumn<int>("sheetTo");
        // Per sheet: number, left, right, top, bottom (relative to the window's left and
        // top), offset x, offset y.
        QTest::addColumn<QList<QList<double>>>("sheets");
        // Window 300 x 200 mm at (100, 400), pages 210 x 297, overlaps 10.
        QTest::newRow("2 x 1: a 10 mm band on both")
            << 2 << 1 << 1 << 99
            << QList<QList<double>> {
                   {1, 0, 155, 0, -200, 55, 48.5}, {2, 145, 300, 0, -200, 0, 48.5}};
        QTest::newRow("1 x 1 keeps the window, centred on the page")
            << 1 << 1 << 1 << 99 << QList<QList<double>> {{1, 0, 300, 0, -200, 45, 48.5}};
        QTest::newRow("1 x 2 tiles down")
            << 1 << 2 << 1 << 99
            << QList<QList<double>> {
                   {1, 0, 300, 0, -(297 - 192), 45, 192}, {2, 0, 300, 192 - 297 + 10, -200, 45, 0}};
        QTest::newRow("filter 2..2")
            << 2 << 2 << 2 << 2 << QList<QList<double>> {{2, 145, 300, 0, -(297 - 192), 0, 192}};
    }
    void tiling()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, sheetFrom);
        QFETCH(int, sheetTo);
        QFETCH(QList<QList<double>>, sheets);
        const TRealRect window {100, 400, 400, 200};
        TSheetRange range;
        range.SheetFrom = sheetFrom;
        range.SheetTo = sheetTo;
        const QList<TPrintSheet> got = TileSheets(window, columns, rows, 210, 297, 10, 10, range);
        QCOMPARE(got.size(), sheets.size());
        for (int k = 0; k < got.size(); ++k) {
            const QList<double> &e = sheets.at(k);
            const TPrintSheet &s = got.at(k);
            QCOMPARE(s.Number, int(e[0]));
            QCOMPARE(s.Window.Left - 100, e[1]);
            QCOMPARE(s.Window.Right - 100, e[2]);
            QCOMPARE(s.Window.Top - 400, e[3]);
            QCOMPARE(s.Window.Bottom - 400, e[4]);
            QCOMPARE(s.OffsetX, e[5]);
            QCOMPARE(s.OffsetY, e[6]);
        }
    }

    void templateBlit_data()
    {
        QTest::addColumn<double>("cornerX");
        QTest::addColumn<double>("cornerY");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QRect>("target");
        // Template 400 x 300 pixels of 0.5 mm (200 x 150 mm); window (100, 300)-(250, 200);
        // one device unit a mm.
        QTest::newRow("covers the window")
            << 50.0 << 180.0 << true << QRect(100, 60, 300, 200) << QRect(0, 0, 150, 100);
        QTest::newRow("starts right of the window's left edge")
            << 130.0 << 180.0 << true << QRect(0, 60, 240, 200) << QRect(30, 0, 120, 100);
        QTest::newRow("ends below the window's top edge")
            << 50.0 << 100.0 << true << QRect(100, 0, 300, 100) << QRect(0, 50, 150, 50);
        QTest::newRow("wholly right of the window")
            << 260.0 << 180.0 << false << QRect() << QRect();
    }
    void templateBlit()
    {
        QFETCH(double, cornerX);
        QFETCH(double, cornerY);
        QFETCH(bool, copied);
        QFETCH(QRect, source);
        QFETCH(QRect, target);
        TPrintTemplate picture;
        picture.Picture = QImage(400, 300, QImage::Format_RGB32);
        picture.MmPerPixel = 0.5;
        picture.CornerX = cornerX;
        picture.CornerY = cornerY;
        QRect s;
        QRect t;
        QCOMPARE(ComputeTemplateBlit(TRealRect {100, 300, 250, 200}, 1, 1, picture, s, t), copied);
        if (!copied) return;
        QCOMPARE(s, source);
        QCOMPARE(t, target);
    }

    // The lines in the overlap band go onto both sheets, each sheet is begun and ended once,
    // and the print window and offsets are as before afterwards.
    void printerSheetsOverlap()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {100, 400, 400, 200};
        SetSheetOverlaps(10, 0);
        SheetMarker printer;
        TPrintItem item;
        item.Name = QStringLiteral("A");
        QCOMPARE(PrintItemOnPrinter(printer, item, verticalLines({150, 250, 350}), 2, 1), 2);
        QCOMPARE(printer.events,
            QStringList({QStringLiteral("begin A"), QStringLiteral("end"),
                QStringLiteral("begin A"), QStringLiteral("end")}));
        // 10 dots a mm: sheet 1 from x 100 with 55 mm to the page's left edge, sheet 2 from 245.
        const QList<QList<int>> lines = linesBySheet(printer);
        QCOMPARE(lines, (QList<QList<int>> {{1050, 2050}, {50, 1050}}));
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Left, 100.0);
        QCOMPARE(EventSettingsBuf.PrintWindowRect.Right, 400.0);
        QCOMPARE(OutputLayer().OutputOffsetX, 0.0);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
        QVERIFY(!OutputRunActive());
    }

    // Only the sheets of the filter are printed; with all items on one sheet the first item
    // opens it and the last closes it.
    void printerSheetFilterAndSharedSheet()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {100, 400, 400, 200};
        SetSheetOverlaps(10, 0);
        SheetMarker printer;
        TSheetRange range;
        range.SheetFrom = range.SheetTo = 2;
        TPrintItem first;
        first.Name = QStringLiteral("A");
        first.LastOnSheet = false;
        TPrintItem last;
        last.Name = QStringLiteral("B");
        last.FirstOnSheet = false;
        {
            TOutputRun run(otPrinter);
            QCOMPARE(PrintItemOnPrinter(printer, first, verticalLines({350}), 2, 1, range), 1);
            QCOMPARE(PrintItemOnPrinter(printer, last, verticalLines({300}), 2, 1, range), 1);
        }
        QCOMPARE(printer.events, QStringList({QStringLiteral("begin A"), QStringLiteral("end")}));
        QCOMPARE(linesBySheet(printer), (QList<QList<int>> {{1050, 550}}));
    }

    // The template is copied under the course of the first item of a sheet only, and only
    // when the item asks for it.
    void printerTemplateOnFirstItemOnly()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {100, 300, 250, 200};
        EventSettingsBuf.MapCornerX[1] = 50;
        EventSettingsBuf.MapCornerY[1] = 180;
        PictureView view(400, 300, 0.5);
        SetPrintTemplateSource([&view]() -> const TBMPViewState * { return &view; });
        // A page of the window's size, 10 dots a mm.
        SetPrinterPageSource([] { return TPrinterPage {1500, 1000, 254, 254}; });
        struct ImageSheets : TPrintSheetJobs
        {
            QImage page {1500, 1000, QImage::Format_RGB32};
            QPainter painter;
            std::unique_ptr<TPainterDevice> device;
            bool BeginSheet(const QString &) override
            {
                page.fill(Qt::white);
                painter.begin(&page);
                device = std::make_unique<TPainterDevice>(&painter);
                return true;
            }
            TOutputDevice *Device() override { return device.get(); }
            void EndSheet() override { painter.end(); }
        } printer;
        TPrintItem item;
        QCOMPARE(PrintItemOnPrinter(printer, item, {}, 1, 1), 1);
        QCOMPARE(printer.page.pixel(400, 500), qRgb(255, 255, 255));
        item.PrintTemplate = true;
        QCOMPARE(PrintItemOnPrinter(printer, item, {}, 1, 1), 1);
        // The picture's middle (x = 150 mm) is 50 mm into the window.
        QCOMPARE(printer.page.pixel(400, 500), qRgb(255, 0, 0));
        QCOMPARE(printer.page.pixel(600, 500), qRgb(0, 0, 255));
    }

    // A 150 DPI export: a 40-byte header, 150 DPI in the file, 300 mm 1772 pixels wide, the
    // template under the course, and the file reads back as a template.
    void bitmapExport()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {100, 300, 400, 200};
        EventSettingsBuf.MapCornerX[1] = 50;
        EventSettingsBuf.MapCornerY[1] = 100;
        PictureView view(800, 600, 0.5); // 400 x 300 mm, red up to x 250, blue beyond
        SetPrintTemplateSource([&view]() -> const TBMPViewState * { return &view; });
        TPrintItem item;
        item.Name = QStringLiteral("A");
        item.PrintTemplate = true;
        const QString file = ItemBitmapFileName(item.Name);
        QCOMPARE(file, folder.path() + QStringLiteral("/A.BMP"));
        QVERIFY(PrintItemToBitmap(item, verticalLines({300}), file, 150));
        QVERIFY(OutputBitmap() == nullptr);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));

        QFile bmp(file);
        QVERIFY(bmp.open(QIODevice::ReadOnly));
        const QByteArray bytes = bmp.readAll();
        QCOMPARE(int32At(bytes, 14), 40);
        int dpiX = 0;
        int dpiY = 0;
        GetBmpDpi(file, dpiX, dpiY);
        QCOMPARE(dpiX, 150);
        QCOMPARE(dpiY, 150);
        QImage image;
        qint32 perMetre = 0;
        QVERIFY(ReadTemplateBitmap(file, image, perMetre));
        QCOMPARE(image.width(), 1772);
        QCOMPARE(image.height(), 591);
        QCOMPARE(perMetre, 5906);
        // Map x 200 is red template, x 350 blue; the course line at x 300 in the course colour.
        const int mid = image.height() / 2;
        QCOMPARE(image.pixel(591, mid), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(1477, mid), qRgb(0, 0, 255));
        QCOMPARE(image.pixel(1181, mid), qRgb(255, 0, 255));
        if (const QString shots = qEnvironmentVariable("TRELKIN_SHOT_DIR"); !shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("bitmap-export-150dpi.png")));
    }

    // Items one per file each make their own bitmap in the data folder; items on one sheet
    // share one.
    void bitmapItems()
    {
        EventSettingsBuf.PrintWindowRect = TRealRect {0, 100, 100, 0};
        for (const char *name : {"A", "B", "C"}) {
            TPrintItem item;
            item.Name = QLatin1String(name);
            QVERIFY(
                PrintItemToBitmap(item, verticalLines({50}), ItemBitmapFileName(item.Name), 100));
        }
        for (const char *name : {"A", "B", "C"})
            QVERIFY(QFile::exists(folder.path() + QLatin1Char('/') + QLatin1String(name) + ".BMP"));

        const QString shared = folder.path() + QStringLiteral("/all.bmp");
        TPrintItem first;
        first.LastOnSheet = false;
        TPrintItem last;
        last.FirstOnSheet = false;
        QVERIFY(PrintItemToBitmap(first, verticalLines({20}), shared, 100));
        QVERIFY(OutputBitmap() != nullptr);
        QVERIFY(!QFile::exists(shared));
        QVERIFY(PrintItemToBitmap(last, verticalLines({80}), shared, 100));
        QImage image(shared);
        QCOMPARE(image.width(), 394);
        const int mid = image.height() / 2;
        QCOMPARE(image.pixel(79, mid), qRgb(255, 0, 255));
        QCOMPARE(image.pixel(315, mid), qRgb(255, 0, 255));
    }

    // A path in an item's name stays inside the data folder.
    void itemFileNameStaysInTheDataFolder()
    {
        QCOMPARE(ItemBitmapFileName(QStringLiteral("../H21/A")),
            folder.path() + QStringLiteral("/.._H21_A.BMP"));
    }

    void bitmapFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("emptyWindow");
        QTest::addColumn<QString>("message");
        QTest::newRow("no window")
            << QStringLiteral("x.bmp") << true
            << QStringLiteral(
                   "Windows can not create bitmap. Close all applications and try it again. [A]");
        QTest::newRow("file cannot be written")
            << QStringLiteral("missing/x.bmp") << false
            << QStringLiteral(
                   "Windows can not export bitmap. Close all applications and try it again. [A]");
    }
    void bitmapFailures()
    {
        QFETCH(QString, file);
        QFETCH(bool, emptyWindow);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        EventSettingsBuf.PrintWindowRect
            = emptyWindow ? TRealRect {10, 10, 10, 10} : TRealRect {0, 100, 100, 0};
        TPrintItem item;
        item.Name = QStringLiteral("A");
        const QString path = folder.path() + QLatin1Char('/') + file;
        QVERIFY(!PrintItemToBitmap(item, verticalLines({50}), path, 150));
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes.at(0).message, message);
        QVERIFY(!QFile::exists(path));
        QVERIFY(OutputBitmap() == nullptr);
        QCOMPARE(OutputLayer().OutputType, int16_t(otScreen));
    }
};

QTEST_MAIN(TestPrintOutput)
#include "tst_printoutput.moc"
