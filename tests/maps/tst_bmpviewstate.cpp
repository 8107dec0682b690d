// The map template view's geometry without a window, as the output layer and the printing use
// it: the stored corner, the visible part of the picture, and a view with no client area.
#include "maps/BMPViewState.h"
#include "support/TemplateBitmap.h"
#include "support/TestFiles.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

class TestBMPViewState : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;

    QString bmp300()
    {
        const QString path = FDir.filePath(QStringLiteral("map.bmp"));
        WriteFileBytes(path, MakeTemplateBmp(600, 400, 40, Dpi300));
        return path;
    }

private Q_SLOTS:
    // The corner handed in is where the picture's bottom-left lies, and what the stage keeps;
    // centred, the picture's middle is the sheet's.
    void cornerIsThePicturesBottomLeft()
    {
        TBMPViewState view;
        view.SetClientSize(400, 300);
        QVERIFY(view.LoadBitmapFile(bmp300(), false, 1.0, 120.5, 33));
        QCOMPARE(view.PictureCornerX(), 120.5);
        QCOMPARE(view.PictureCornerY(), 33.0);
        view.CenterOn(1.0, 120.5, 33);
        // Up and right of the corner lies the picture; the window centre is its corner pixel.
        QRectF source;
        QRectF target;
        QVERIFY(view.VisiblePart(source, target));
        QVERIFY(qAbs(target.left() - 200) <= 0.5);
        QVERIFY(qAbs(target.bottom() - 150) <= 0.5);
        QVERIFY(qAbs(source.bottom() - 400) < 1e-6);

        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 120.5, 33));
        const double w = 600 * view.MmPerPixel;
        const double h = 400 * view.MmPerPixel;
        QCOMPARE(view.PictureCornerX(), (600 - w) / 2);
        QCOMPARE(view.PictureCornerY(), (600 - h) / 2);
    }

    void visiblePart_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("x"); // map point at the window centre
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("visible");
        QTest::newRow("inside the picture") << 2.0 << 300.0 << 300.0 << true;
        QTest::newRow("whole picture, zoomed out") << 0.25 << 300.0 << 300.0 << true;
        QTest::newRow("over the left edge") << 1.0 << 280.0 << 310.0 << true;
        QTest::newRow("over the top-right corner") << 3.0 << 325.4 << 316.9 << true;
        QTest::newRow("beside the picture") << 1.0 << 100.0 << 300.0 << false;
    }
    // What is painted lies where the conversions put the picture's edges, cut to the window.
    void visiblePart()
    {
        QFETCH(double, zoom);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, visible);
        TBMPViewState view;
        view.SetClientSize(400, 300);
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 1.0, 0, 0));
        view.CenterOn(zoom, x, y);
        QRectF source;
        QRectF target;
        QCOMPARE(view.VisiblePart(source, target), visible);
        if (!visible) return;
        const QRectF picture(
            QPointF(view.MapToScreenX(view.PictureLeft), view.MapToScreenY(600 - view.PictureTop)),
            QPointF(
                view.MapToScreenX(view.PictureRight), view.MapToScreenY(600 - view.PictureBottom)));
        const QRectF expected = picture & QRectF(0, 0, 400, 300);
        QVERIFY2(qAbs(target.left() - expected.left()) <= 1
                && qAbs(target.top() - expected.top()) <= 1
                && qAbs(target.right() - expected.right()) <= 1
                && qAbs(target.bottom() - expected.bottom()) <= 1,
            qPrintable(QStringLiteral("target %1,%2 %3x%4")
                           .arg(target.left())
                           .arg(target.top())
                           .arg(target.width())
                           .arg(target.height())));
        // The source is the same part in picture pixels.
        QVERIFY(qAbs(source.width() * view.Zoom - target.width()) < 1e-6);
        QVERIFY(source.left() >= 0 && source.right() <= 600 + 1e-9);
        QVERIFY(source.top() >= 0 && source.bottom() <= 400 + 1e-9);
    }

    // Before a window has given it a size, nothing zooms and nothing divides by zero.
    void noClientArea()
    {
        TBMPViewState view;
        QVERIFY(view.LoadBitmapFile(bmp300(), true, 2.0, 0, 0));
        QCOMPARE(view.FitZoom(), 0.0);
        view.ZoomEntire();
        view.ZoomToRect(0, 0, 50, 50);
        QCOMPARE(view.Zoom, 2.0);
        view.SetScrollPos(-10, 1 << 30);
        QCOMPARE(view.ScrollX(), 0);
        QCOMPARE(view.ScrollY(), view.SheetSizePx());
        QRectF source;
        QRectF target;
        QVERIFY(!view.VisiblePart(source, target));
    }
};

QTEST_GUILESS_MAIN(TestBMPViewState)
#include "tst_bmpviewstate.moc"
