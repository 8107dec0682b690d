// The map template view: loading BMP templates, placing them on the sheet, zooming, the
// rubber band and zoom frame, and what is painted.
#include "maps/ui/BMPViewForm.h"
#include "support/TemplateBitmap.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace {

// Counts the calls of the two virtual hooks. The overprint override draws nothing, so the pixels
// the tests read come from the view's own painting.
class TView : public TBMPViewForm
{
public:
    int ZoomChanges = 0;
    int Overprints = 0;

protected:
    void ZoomChanged() override { ++ZoomChanges; }
    void PaintOverprint(QPainter &) override { ++Overprints; }
};

// BMP header fields are little-endian on every platform, hence the explicit conversion. The caller
// must leave four bytes after the offset. Taking data() detaches the array, so a copy can be
// changed without touching its source.
void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray makeBmp(int width, int height, quint32 infoSize, qint32 pixelsPerMetre)
{
    return MakeTemplateBmp(width, height, infoSize, pixelsPerMetre);
}

// Returns the path, or an empty string when the file cannot be opened or is written short. The
// file is closed on return, so the caller can load it at once, and an existing file of that name
// is replaced.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return QString();
    return path;
}

// The tests read the viewport's size and pixels, so they wait here until the window is really on
// the screen. The helper returns void because QVERIFY leaves with a bare return.
void showView(TView &view)
{
    view.resize(420, 320);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// Delivers the event directly, so its effect can be checked on the next line. "held" is the state
// after the event: a press includes its own button, a release does not.
void sendMouse(
    TView &view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
{
    QMouseEvent e(
        type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
}

// Grabbing paints the viewport into an image, so a pending change is visible without waiting for
// the event loop.
QRgb pixelAt(TView &view, QPoint at)
{
    return view.viewport()->grab().toImage().pixel(at);
}

} // namespace

class TestBMPView : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir FDir;

    QString bmp300()
    {
        return writeFile(FDir, QStringLiteral("sprint.bmp"), makeBmp(600, 400, 40, Dpi300));
    }

private Q_SLOTS:
    // Before any picture the whole sheet at 150 DPI is what fits.
    void fitZoomBeforeAnyPicture()
    {
        TView view;
        showView(view);
        // The sheet is 600 mm wide: 600 / 25.4 * 150 = 3543.3, cut to 3543 pixels.
        QCOMPARE(view.PictureWidthPx, 3543);
        // The sheet is square, so the shorter side of the window decides the zoom at which it
        // fits.
        QCOMPARE(
            view.FitZoom(), qMin(view.viewport()->width(), view.viewport()->height()) / 3543.0);
    }

    void loadsCentredAt300Dpi()
    {
        TView view;
        showView(view);
        view.CaptionMode = 3;
        // With centring asked for, the corner 0, 0 passed here has no effect: the picture ends up
        // around (300, 300).
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        QCOMPARE(view.PictureDPI, 300);
        QCOMPARE(view.PictureCaption(), QStringLiteral("sprint.bmp DPI 300"));
        QCOMPARE(view.MmPerPixel, 1000.0 / Dpi300);
        QCOMPARE((view.PictureLeft + view.PictureRight) / 2, 300.0);
        // PictureTop and PictureBottom count down from the sheet's upper edge while map y counts
        // up, so 600 minus the value converts between them.
        QCOMPARE(600 - (view.PictureTop + view.PictureBottom) / 2, 300.0);
        QCOMPARE(view.PreviousZoom, 0.0);

        // The sheet is centred, so the window centre is the picture centre.
        const int cx = view.viewport()->width() / 2;
        const int cy = view.viewport()->height() / 2;
        // Screen positions are whole pixels, so the conversion may be off by up to one pixel's
        // worth of millimetres.
        QVERIFY(qAbs(view.ScreenToMapX(cx) - 300) <= view.MmPerPixel);
        QVERIFY(qAbs(view.ScreenToMapY(cy) - 300) <= view.MmPerPixel);
        QVERIFY(qAbs(view.MapToScreenX(300) - cx) <= 1);
        QVERIFY(qAbs(view.MapToScreenY(300) - cy) <= 1);

        // The quadrants are painted where the conversions put them.
        QCOMPARE(pixelAt(view, {cx - 5, cy - 5}), qRgb(255, 0, 0));
        QCOMPARE(pixelAt(view, {cx + 5, cy - 5}), qRgb(0, 255, 0));
        QCOMPARE(pixelAt(view, {cx - 5, cy + 5}), qRgb(0, 0, 255));
        QCOMPARE(pixelAt(view, {cx + 5, cy + 5}), qRgb(0, 0, 0));

        // Dimmed, the picture is lightened; nothing is painted while painting is off.
        view.SetDimmed(true);
        // The black quadrant is sampled because lightening shows best there: it must turn into a
        // clear grey with equal red and green.
        const QRgb dimmed = pixelAt(view, {cx + 5, cy + 5});
        QVERIFY(qRed(dimmed) > 100 && qRed(dimmed) == qGreen(dimmed));
        view.SetDimmed(false);
        view.SetPainting(false);
        QVERIFY(pixelAt(view, {cx + 5, cy + 5}) != qRgb(0, 0, 0));
    }

    // The stored corner is the picture's bottom-left in map mm, y up.
    void placesTheBottomLeftCorner()
    {
        TView view;
        showView(view);
        // Without centring the corner counts: map y 50 is 600 - 50 = 550 from the upper edge,
        // which is the PictureBottom expected below.
        QVERIFY(view.LoadBitmapFile(bmp300(), false, 2.0, 100, 50));
        QCOMPARE(view.Zoom, 2.0);
        QCOMPARE(view.PictureLeft, 100.0);
        QCOMPARE(view.PictureBottom, 550.0);
        QCOMPARE(view.PictureRight, 100 + 600 * view.MmPerPixel);
        QCOMPARE(view.PictureTop, 550 - 400 * view.MmPerPixel);
        // Bringing the corner to the window's centre leaves room to sample on both sides of it.
        view.CenterOn(4.0, 100, 50);
        const QPoint corner(view.MapToScreenX(100), view.MapToScreenY(50));
        QVERIFY(qAbs(corner.x() - view.viewport()->width() / 2) <= 1);
        QVERIFY(qAbs(corner.y() - view.viewport()->height() / 2) <= 1);
        // Up and right of the corner lies the picture's blue quadrant, down-left nothing.
        QCOMPARE(pixelAt(view, corner + QPoint(4, -4)), qRgb(0, 0, 255));
        QVERIFY(pixelAt(view, corner + QPoint(-4, 4)) != qRgb(0, 0, 255));
    }

    void loadResult_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("dpi");
        QTest::newRow("40-byte header") << makeBmp(64, 48, 40, Dpi300) << true << 300;
        QTest::newRow("108-byte header") << makeBmp(64, 48, 108, Dpi300) << true << 300;
        // A resolution of 0 in the header does not make the load fail; the view falls back to 180
        // DPI.
        QTest::newRow("no resolution is 180 DPI") << makeBmp(64, 48, 40, 0) << true << 180;
        QByteArray truncated = makeBmp(64, 48, 40, Dpi300);
        truncated.chop(500);
        QTest::newRow("truncated") << truncated << false << 0;
        QByteArray sizeless = truncated;
        // Offset 2 is the file size field. With 0 there the header no longer contradicts the short
        // file, so the missing pixels have to be noticed from the data itself.
        put32(sizeless, 2, 0); // the pixel data still is short
        QTest::newRow("truncated, no file size") << sizeless << false << 0;
        QByteArray core = makeBmp(64, 48, 40, Dpi300);
        // Offset 14 holds the size of the info header; 12 marks the old core header, which the
        // view refuses.
        put32(core, 14, 12);
        QTest::newRow("12-byte header") << core << false << 0;
        // Thirty bytes end inside the info header, which begins at offset 14 and is 40 bytes long.
        QTest::newRow("header only") << makeBmp(64, 48, 40, Dpi300).left(30) << false << 0;
        QTest::newRow("124-byte header") << makeBmp(64, 48, 124, Dpi300) << true << 300;
        QByteArray noSignature = makeBmp(64, 48, 40, Dpi300);
        noSignature[0] = 'X';
        QTest::newRow("no BM signature") << noSignature << false << 0;
        QByteArray farData = makeBmp(64, 48, 40, Dpi300);
        // Offset 10 tells where the pixels start; here it points 16 bytes behind the end of the
        // file.
        put32(farData, 10, quint32(farData.size() + 16));
        QTest::newRow("pixel data past the end") << farData << false << 0;
        QTest::newRow("not a picture") << QByteArray(4000, 'x') << false << 0;
    }

    // A failed load empties the name and paints nothing; the geometry of the last picture stays.
    void loadResult()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, loads);
        QFETCH(int, dpi);
        TView view;
        showView(view);
        // A good picture is loaded first, so a failing row has a geometry that must survive and a
        // picture that must disappear.
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        const double left = view.PictureLeft;
        const QString file = writeFile(FDir, QStringLiteral("t.bmp"), data);
        QCOMPARE(view.LoadBitmapFile(file, true, 1.0, 0, 0), loads);
        if (loads) {
            QCOMPARE(view.PictureFileName, file);
            QCOMPARE(view.PictureDPI, dpi);
            QCOMPARE(view.PictureWidthPx, 64);
            QCOMPARE(view.PictureHeightPx, 48);
            return;
        }
        QVERIFY(view.PictureFileName.isEmpty());
        QVERIFY(!view.HasPicture());
        QCOMPARE(view.PictureLeft, left);
        QCOMPARE(view.PictureDPI, 300);
        const QPoint centre = view.viewport()->rect().center();
        QVERIFY(pixelAt(view, centre) != qRgb(0, 0, 0));
        QVERIFY(!view.LoadBitmapFile(FDir.filePath(QStringLiteral("missing.bmp")), true, 1, 0, 0));
    }

    void acceptsTheV5HeaderFixture()
    {
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(
            QStringLiteral(TRELKIN_FIXTURES "/bitmaps/pal8-v5header.bmp"), true, 1, 0, 0));
        QVERIFY(view.PictureWidthPx > 0);
        // Clearing also resets the scale to that of the empty sheet at 150 DPI, about 0.169 mm per
        // pixel.
        view.ClearPicture();
        QVERIFY(view.PictureFileName.isEmpty());
        QCOMPARE(view.MmPerPixel, 25.4 / 150);
    }

    // The rubber band is painted over the backing with the inverting pen: dragging it does not
    // draw the picture and the overprint again; a change of the view does.
    void marksMoveWithoutRedrawingTheMap()
    {
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        // This grab paints the view once before the count is taken, so a redraw counted later
        // comes from the drag.
        const QImage before = view.viewport()->grab().toImage();
        const int drawn = view.Overprints;
        QVERIFY(drawn > 0);
        const QPoint start(50, 50);
        sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        QImage shown;
        // The viewport is grabbed after every move, so a move that invalidated the map would raise
        // the count.
        for (int i = 1; i <= 5; ++i) {
            sendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                start + QPoint(20 * i, 15 * i));
            shown = view.viewport()->grab().toImage();
        }
        QCOMPARE(view.Overprints, drawn);
        // The band's left edge shows the opposite colour of the picture under it.
        const QRgb under = before.pixel(start.x(), start.y() + 30);
        QCOMPARE(shown.pixel(start.x(), start.y() + 30),
            qRgb(255 - qRed(under), 255 - qGreen(under), 255 - qBlue(under)));
        QCOMPARE(shown.pixel(start.x() + 30, start.y() + 30), under);
        // The band of 100 by 75 pixels is large enough to zoom, so the view changes and the next
        // grab draws the overprint exactly once more.
        sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
            start + QPoint(100, 75));
        view.viewport()->grab();
        QCOMPARE(view.Overprints, drawn + 1);
    }

    void rightClickHalvesTheZoomKeepingTheCentre()
    {
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 2.0, 0, 0));
        view.CenterOn(2.0, 280, 310);
        const QPoint centre(view.viewport()->width() / 2, view.viewport()->height() / 2);
        // The click is far from the centre on purpose: the view has to stay around (280, 310) and
        // not move to the pointer.
        sendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
        QCOMPARE(view.Zoom, 1.0);
        QCOMPARE(view.ZoomChanges, 1);
        QVERIFY(qAbs(view.ScreenToMapX(centre.x()) - 280) < 2 * view.MmPerPixel);
        QVERIFY(qAbs(view.ScreenToMapY(centre.y()) - 310) < 2 * view.MmPerPixel);
    }

    void rubberBand_data()
    {
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<bool>("zooms");
        // One short side is enough to reject a band: this one is 90 pixels high but only 59 - 50 =
        // 9 wide.
        QTest::newRow("9 wide") << QPoint(59, 140) << false;
        QTest::newRow("9 high") << QPoint(150, 59) << false;
        // Ten pixels both ways is the smallest band that zooms.
        QTest::newRow("10 x 10") << QPoint(60, 60) << true;
        QTest::newRow("dragged up-left") << QPoint(10, 10) << true;
    }

    // A band under 10 pixels either way changes nothing; a bigger one fills the window.
    void rubberBand()
    {
        QFETCH(QPoint, end);
        QFETCH(bool, zooms);
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        const QPoint start(50, 50);
        // A band may be dragged in any direction, so its upper left corner is taken from the
        // smaller coordinates: dragging from (50, 50) to (10, 10) gives (10, 10).
        const QPoint topLeft(qMin(start.x(), end.x()), qMin(start.y(), end.y()));
        // The map position is read before the drag, because the conversion depends on the zoom and
        // scroll that the release changes.
        const double mapX = view.ScreenToMapX(topLeft.x());
        const double mapY = view.ScreenToMapY(topLeft.y());
        const int scrollX = view.ScrollX();
        sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        sendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, end);
        sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, end);
        // The release resets both drag points whether or not the band was large enough to zoom.
        QCOMPARE(view.DragStart.x(), 0);
        QCOMPARE(view.DragEnd.x(), 0);
        if (!zooms) {
            QCOMPARE(view.Zoom, 1.0);
            QCOMPARE(view.ScrollX(), scrollX);
            return;
        }
        const QPoint size(qAbs(end.x() - start.x()), qAbs(end.y() - start.y()));
        // The larger share of the window limits the zoom, so the whole band stays visible. In a
        // window of 400 by 300 a band of 10 by 10 gives max(0.025, 0.033) and so zoom 30.
        const double k = qMax(double(size.x()) / view.viewport()->width(),
            double(size.y()) / view.viewport()->height());
        QCOMPARE(view.Zoom, 1.0 / k);
        QVERIFY(qAbs(view.ScreenToMapX(0) - mapX) < view.MmPerPixel);
        QVERIFY(qAbs(view.ScreenToMapY(0) - mapY) < view.MmPerPixel);
        QCOMPARE(view.ZoomChanges, 1);
    }

    void undoTogglesTheLastTwoViews()
    {
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        const QPoint first(view.ScrollX(), view.ScrollY());
        // Loading a picture leaves no earlier view to go back to, so undo must not move anything.
        view.UndoView(); // nothing to undo after a load
        QCOMPARE(QPoint(view.ScrollX(), view.ScrollY()), first);
        view.ZoomTo(3.0, 290, 305);
        const QPoint second(view.ScrollX(), view.ScrollY());
        view.UndoView();
        QCOMPARE(view.Zoom, 1.0);
        QCOMPARE(QPoint(view.ScrollX(), view.ScrollY()), first);
        // Undo keeps the view it leaves, so a second undo returns to zoom 3 at the same scroll
        // position.
        view.UndoView();
        QCOMPARE(view.Zoom, 3.0);
        QCOMPARE(QPoint(view.ScrollX(), view.ScrollY()), second);
        view.ZoomEntire();
        QCOMPARE(view.Zoom, view.FitZoom());
        const QPoint entire(view.ScrollX(), view.ScrollY());
        // Showing the entire picture drops the remembered view: undo after it leaves zoom and
        // scroll as they are.
        view.UndoView();
        QCOMPARE(view.Zoom, view.FitZoom());
        QCOMPARE(QPoint(view.ScrollX(), view.ScrollY()), entire);
        // The whole picture is in the window.
        QVERIFY(view.MapToScreenX(view.PictureLeft) >= -1);
        QVERIFY(view.MapToScreenX(view.PictureRight) <= view.viewport()->width() + 1);
        // MapToScreenY expects map y counted upwards, so the stored distances from the upper edge
        // are converted first.
        QVERIFY(view.MapToScreenY(600 - view.PictureTop) >= -1);
        QVERIFY(view.MapToScreenY(600 - view.PictureBottom) <= view.viewport()->height() + 1);
    }

    void zoomToClampsToTheSheet()
    {
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        // The point lies left of and above the sheet, so the view stops at the sheet's upper left
        // corner, where both scroll positions are 0 and map y is 600.
        view.ZoomTo(2.0, -5, 650);
        QCOMPARE(view.ScrollX(), 0);
        QCOMPARE(view.ScrollY(), 0);
        QCOMPARE(view.ScreenToMapY(0), 600.0);
    }

    // At zoom 8 a 300-DPI sheet is about 56,700 pixels: scroll positions beyond 16 bits hold.
    // The picture is wide enough to reach past them, as a restored view that shows none of it
    // is moved onto it.
    void zoom8ScrollsToTheFarEdge()
    {
        TView view;
        showView(view);
        // The picture is centred on a sheet about 7087 pixels wide, so its right edge is near 3543
        // + 1000 = 4543, or about 36,300 at zoom 8. That lies past scroll position 34000; a
        // picture 600 pixels wide would end near 30,700.
        QVERIFY(view.LoadBitmapFile(
            writeFile(FDir, QStringLiteral("wide.bmp"), makeBmp(2000, 400, 40, Dpi300)), true, 1.0,
            0, 0));
        view.SetZoom(8.0);
        const int w = view.viewport()->width();
        const int h = view.viewport()->height();
        // A position far too large is held at the end of the range, so the window's right and
        // lower edges meet those of the sheet, at x 600 and y 0.
        view.SetScrollPos(1000000, 1000000);
        QVERIFY(view.ScrollX() > 32767);
        QVERIFY(qAbs(view.ScreenToMapX(w) - 600) < view.MmPerPixel);
        QVERIFY(qAbs(view.ScreenToMapY(h)) < view.MmPerPixel);
        view.RestoreView(34000, 28000, 8.0, false);
        QCOMPARE(view.ScrollX(), 34000);
        QCOMPARE(view.ScrollY(), 28000);
        QCOMPARE(view.MapToScreenX(view.ScreenToMapX(100)), 100);
        // Position 0, 0 would show none of the picture; the view ends with the middle of the sheet
        // in the middle of the window.
        view.RestoreView(0, 0, 8.0, true);
        QVERIFY(qAbs(view.ScreenToMapX(w / 2) - 300) < view.MmPerPixel);
    }

    void zoomFrame_data()
    {
        // Key 0 stands for placing the frame with the mouse; other values are sent as key presses.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("key");
        QTest::newRow("click") << true << 0;
        QTest::newRow("enter") << true << int(Qt::Key_Return);
        QTest::newRow("escape") << false << int(Qt::Key_Escape);
    }

    // The frame shows what the new zoom would show; placing it fills the window with it.
    void zoomFrame()
    {
        QFETCH(bool, confirm);
        QFETCH(int, key);
        TView view;
        showView(view);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        const int scrollX = view.ScrollX();
        view.BeginZoomFrame(4.0);
        QVERIFY(view.ZoomFrameActive);
        // Going from zoom 1 to zoom 4, the window will show a quarter of its present width, so the
        // frame is that wide, give or take rounding.
        QVERIFY(qAbs(view.ZoomFrameRect.width() - view.viewport()->width() / 4) <= 2);
        const QPoint at(200, 150);
        // The frame follows the pointer with no button held and keeps its centre on it.
        sendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
        QCOMPARE(view.ZoomFrameRect.center().x(), at.x());
        // Taken while the old zoom still applies; after confirming, these map positions must be at
        // the window's upper left corner.
        const double left = view.ScreenToMapX(view.ZoomFrameRect.left());
        const double top = view.ScreenToMapY(view.ZoomFrameRect.top());
        // While the frame lasts a press only ends it.
        if (key == 0)
            sendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        else
            QTest::keyClick(&view, Qt::Key(key));
        QVERIFY(!view.ZoomFrameActive);
        // Escape drops the frame without touching the view, so the zoom hook must not have been
        // called either.
        if (!confirm) {
            QCOMPARE(view.Zoom, 1.0);
            QCOMPARE(view.ScrollX(), scrollX);
            QCOMPARE(view.ZoomChanges, 0);
            return;
        }
        QCOMPARE(view.Zoom, 4.0);
        QCOMPARE(view.ZoomChanges, 1);
        QVERIFY(qAbs(view.ScreenToMapX(0) - left) < 2 * view.MmPerPixel);
        QVERIFY(qAbs(view.ScreenToMapY(0) - top) < 2 * view.MmPerPixel);
    }
};

// The view is a widget, so the tests need the full QApplication that this macro creates.
QTEST_MAIN(TestBMPView)
#include "tst_bmpview.moc"
