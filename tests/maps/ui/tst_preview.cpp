// The print preview window on the map event of CourseFixture: the template under the print
// window, the courses drawn through the preview device and clipped to the print window, and a
// repaint that comes while another output runs (a plotter waiting) held back until it ends.
// Saves what it shows under /tmp/shots/85 for a look.
#include "courses/PrintListItem.h"
#include "data/CourseRecord.h"
#include "data/EventSettings.h"
#include "maps/BMPViewState.h"
#include "maps/CourseOverprint.h"
#include "maps/CourseOverprintCourse.h"
#include "maps/MapPrint.h"
#include "maps/OutputLayer.h"
#include "maps/PrintOutput.h"
#include "maps/ui/Preview.h"
#include "support/CourseFixture.h"
#include "support/EventStore.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <memory>

namespace {

// A template of 200 x 200 pixels of 0.5 mm: left half red, right half blue.
struct PictureView : TBMPViewState
{
    PictureView()
    {
        Picture = QImage(200, 200, QImage::Format_RGB32);
        Picture.fill(Qt::blue);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 100; ++x)
                Picture.setPixel(x, y, qRgb(255, 0, 0));
        MmPerPixel = 0.5;
        PictureFileName = QStringLiteral("map.bmp");
    }
};

void saveShot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots/85"));
    window->grab().save(QStringLiteral("/tmp/shots/85/") + name);
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(store.open(StoreMode::OwnFiles, 3));
        CourseFixture::addMapEvent();
        if (QTest::currentTestFailed()) return;
        CurrentStage = 1;
        EventSettingsBuf.CourseCircle = 6;
        EventSettingsBuf.ControlCircle = 5;
        EventSettingsBuf.CourseFontHeight = 4;
        EventSettingsBuf.ControlFontHeight = 3;
        EventSettingsBuf.LineWidth = 0.35;
        // The template lies at x 60..160, y 150..250; the print window reaches past it.
        EventSettingsBuf.MapCornerX[1] = 60;
        EventSettingsBuf.MapCornerY[1] = 150;
        EventSettingsBuf.MapFileName[1] = QStringLiteral("map.bmp");
        EventSettingsBuf.PrintWindowRect = TRealRect {90, 260, 300, 110};
        SetPrintTemplateSource([this]() -> const TBMPViewState * { return &picture; });
        installDrawing();
    }
    void init()
    {
        ResetOutputLayer();
        ResetOverprintState();
        drawn.clear();
    }
    void cleanupTestCase()
    {
        SetPrintTemplateSource(nullptr);
        SetPreviewDrawEntries(nullptr);
        store.close();
    }

    void showsTemplateAndCoursesInThePrintWindow()
    {
        const QStringList entries {"MAP-PLAIN@", "MAP-PARTS@"};
        std::unique_ptr<Tfm_Preview> window(ShowPrintPreview(entries, true));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TPreview *view = window->Preview;
        QCOMPARE(window->windowTitle(), QStringLiteral("Preview"));
        QVERIFY(!window->btPrint->isVisible());
        QCOMPARE(view->GetNumPages(), 1);
        QCOMPARE(view->TextW, 210.0);
        QCOMPARE(view->TextH, 150.0);
        QImage image = view->grab().toImage();
        saveShot(window.get(), QStringLiteral("preview.png"));
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(drawn.last(), entries);
        const auto pixelAt = [&](double mapX, double mapY) {
            const TRealRect &p = EventSettingsBuf.PrintWindowRect;
            return image.pixelColor(view->MMToX(mapX - p.Left), view->MMToY(p.Top - mapY));
        };
        // The template's halves: map x 60..110 red, 110..160 blue; the print window starts
        // at 90.
        QCOMPARE(pixelAt(100, 245), QColor(Qt::red));
        QCOMPARE(pixelAt(150, 245), QColor(Qt::blue));
        // Past the template's right and top edges the page stays white.
        QCOMPARE(pixelAt(215, 245), QColor(Qt::white));
        QCOMPARE(pixelAt(150, 255), QColor(Qt::white));
        // The course's magenta is on the page.
        bool magenta = false;
        for (int y = 0; y < image.height() && !magenta; ++y)
            for (int x = 0; x < image.width() && !magenta; ++x)
                magenta = image.pixelColor(x, y) == QColor(255, 0, 255);
        QVERIFY(magenta);
        QVERIFY(!OutputRunActive());
    }

    // Zoomed out, the page is smaller than the view: nothing is drawn outside it.
    void drawingStaysInsideThePrintWindow_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("printLoop");
        QTest::newRow("with template") << true << false;
        QTest::newRow("without template") << false << false;
        QTest::newRow("the print loop's maps") << false << true;
    }
    void drawingStaysInsideThePrintWindow()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, printLoop);
        if (printLoop) SetPreviewDrawEntries(nullptr);
        std::unique_ptr<Tfm_Preview> window(
            ShowPrintPreview({"MAP-PLAIN@", "MAP-RELAY@&", "REL\\2"}, withTemplate));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TPreview *view = window->Preview;
        view->SetZoom(0.5);
        const QImage image = view->grab().toImage();
        saveShot(window.get(),
            printLoop          ? QStringLiteral("preview-print-loop.png")
                : withTemplate ? QStringLiteral("preview-zoomed-out.png")
                               : QStringLiteral("preview-no-template.png"));
        if (printLoop) installDrawing();
        // The page with its red frame, a pixel either way.
        const QRect page(QPoint(view->MMToX(0) - 1, view->MMToY(0) - 1),
            QPoint(view->MMToX(view->TextW) + 1, view->MMToY(view->TextH) + 1));
        QVERIFY(page.width() < image.width() - 10);
        int outside = 0;
        int inside = 0;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == QColor(Qt::blue)) ++blue;
                if (c == QColor(Qt::white)) continue;
                if (!page.contains(x, y))
                    ++outside;
                else if (page.adjusted(2, 2, -2, -2).contains(x, y))
                    ++inside;
            }
        }
        QCOMPARE(outside, 0);
        QVERIFY(inside > 0);
        QCOMPARE(blue > 0, withTemplate);
    }

    // A paint while another output holds the layer draws nothing and starts no second run;
    // the run's end brings one repaint.
    void repaintWaitsForTheRunningOutput()
    {
        std::unique_ptr<Tfm_Preview> window(ShowPrintPreview({"MAP-PLAIN@"}, false));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TPreview *view = window->Preview;
        QTRY_VERIFY(view->DrawnPaints > 0);
        const int painted = view->DrawnPaints;
        const int hooked = int(drawn.size());
        {
            TOutputRun plotter(otPlotter);
            QVERIFY(plotter.Started());
            view->repaint();
            view->repaint();
            QCOMPARE(view->DrawnPaints, painted);
            QCOMPARE(int(drawn.size()), hooked);
            QVERIFY(view->RepaintPending);
            QCOMPARE(int(OutputLayer().OutputType), int(otPlotter));
        }
        QVERIFY(!view->RepaintPending);
        QTRY_COMPARE(view->DrawnPaints, painted + 1);
        QTest::qWait(50);
        QCOMPARE(view->DrawnPaints, painted + 1);
        QCOMPARE(int(OutputLayer().OutputType), int(otScreen));
    }

private:
    // The test's own drawing: the courses of the entries, and the lists it was given.
    void installDrawing()
    {
        SetPreviewDrawEntries([this](const QStringList &entries) {
            drawn << entries;
            for (const QString &entry : entries) {
                const PrintListItem item = PrintListItem::Parse(entry);
                if (item.Kind == PrintListItem::Course)
                    DrawCourse(FindCourse(CurrentStage, item.Name), 0, 0xFF00FF, false);
            }
        });
    }

    EventStore store;
    PictureView picture;
    QList<QStringList> drawn;
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
