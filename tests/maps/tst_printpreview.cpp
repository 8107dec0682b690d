// The geometry of the print preview: the common part of two rectangles in either vertical
// sense, and the template pixels copied under a painted part of the print window.
#include "maps/PrintPreview.h"

#include <QtTest/QTest>

// Checks two pieces of preview geometry by tables of cases, with no painting involved. Each _data
// method fills rows that the method of the same name fetches and compares with what IntersectRects
// or ComputePreviewTemplateBlit returns and writes to its output arguments. The metatype lets a
// TRealRect be a column of those tables.
Q_DECLARE_METATYPE(TRealRect)

namespace {

// Flattens the rectangle in the order of the "common" column, so that one list comparison covers
// all four edges.
QList<double> values(const TRealRect &r)
{
    return {r.Left, r.Top, r.Right, r.Bottom};
}

} // namespace

class TestPrintPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void intersectRects_data()
    {
        QTest::addColumn<TRealRect>("a");
        QTest::addColumn<TRealRect>("b");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<double>>("common");
        QTest::newRow("y upward") << TRealRect {0, 100, 50, 0} << TRealRect {20, 80, 70, 10} << true
                                  << QList<double> {20, 80, 50, 10};
        QTest::newRow("y downward") << TRealRect {0, 0, 50, 100} << TRealRect {20, 10, 70, 80}
                                    << true << QList<double> {20, 10, 50, 80};
        // The values are given even when nothing is common.
        QTest::newRow("side by side") << TRealRect {0, 100, 10, 0} << TRealRect {20, 80, 70, 10}
                                      << false << QList<double> {20, 80, 10, 10};
        // The common part is 20..20 in x, which has no width, so a shared edge does not count as
        // an overlap.
        QTest::newRow("touching edges") << TRealRect {0, 100, 20, 0} << TRealRect {20, 100, 40, 0}
                                        << false << QList<double> {20, 100, 20, 0};
        // The y ranges 100..60 and 50..0 leave a gap: the result has Top 50 under Bottom 60, an
        // inverted rectangle.
        QTest::newRow("one above the other")
            << TRealRect {0, 100, 50, 60} << TRealRect {0, 50, 50, 0} << false
            << QList<double> {0, 50, 50, 60};
    }
    void intersectRects()
    {
        QFETCH(TRealRect, a);
        QFETCH(TRealRect, b);
        QFETCH(bool, ok);
        QFETCH(QList<double>, common);
        // A separate result keeps a intact for the second call, which overwrites it.
        TRealRect out;
        QCOMPARE(IntersectRects(a, b, out), ok);
        QCOMPARE(values(out), common);
        // The result may go into the first rectangle itself.
        QCOMPARE(IntersectRects(a, b, a), ok);
        QCOMPARE(values(a), common);
    }

    void templateBlit_data()
    {
        QTest::addColumn<TRealRect>("r");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QSize>("size");
        // The template: 400 x 300 pixels of 0.5 mm from (50, 180), so x 50..250, y 180..330;
        // painted at 4 pixels a mm from page point (10, 20).
        QTest::newRow("inside") << TRealRect {100, 300, 150, 250} << true
                                << QRect(100, 60, 100, 100) << QPointF(10, 20) << QSize(200, 200);
        // Common part x 50..80, y 330..320, so 30 x 10 mm: 60 x 20 template pixels, painted 120 x
        // 40. The target moves by millimetres, not pixels: 10 + (50 - 20) = 40 and 20 + (350 -
        // 330) = 40.
        QTest::newRow("over the top-left corner")
            << TRealRect {20, 350, 80, 320} << true << QRect(0, 0, 60, 20) << QPointF(40, 40)
            << QSize(120, 40);
        // Source x is (240 - 50) / 0.5 = 380; source y counts down from the template's top edge,
        // (330 - 190) / 0.5 = 280.
        QTest::newRow("over the bottom-right corner")
            << TRealRect {240, 190, 300, 100} << true << QRect(380, 280, 20, 20) << QPointF(10, 20)
            << QSize(40, 40);
        QTest::newRow("beside") << TRealRect {260, 300, 300, 250} << false << QRect() << QPointF()
                                << QSize();
        QTest::newRow("below") << TRealRect {100, 170, 150, 100} << false << QRect() << QPointF()
                               << QSize();
    }
    void templateBlit()
    {
        QFETCH(TRealRect, r);
        QFETCH(bool, ok);
        TPrintTemplate picture;
        // Only the picture's size matters here; its pixels are never set.
        picture.Picture = QImage(400, 300, QImage::Format_RGB32);
        picture.MmPerPixel = 0.5;
        picture.CornerX = 50;
        picture.CornerY = 180;
        QRect source;
        QPointF target;
        QSize size;
        QCOMPARE(
            ComputePreviewTemplateBlit(r, 0.25, 0.25, picture, 10, 20, source, target, size), ok);
        // Without a common part the outputs are not compared; those rows hold empty values as
        // fillers.
        if (!ok) return;
        QTEST(source, "source");
        QTEST(target, "target");
        QTEST(size, "size");
    }
};

QTEST_APPLESS_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
