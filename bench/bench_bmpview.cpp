// Repaints of a 10,000 x 10,000 pixel scanned map in the template view: panning at zoom 1,
// the whole picture zoomed out, and zoom 8. Each must stay well under a frame (16 ms).
#include "maps/ui/BMPViewForm.h"
#include "support/GridBitmap.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Side = 10000;

// One view serves all the benchmarks, and its zoom and scroll position carry over from one to the
// next. Each benchmark therefore sets its own zoom before it measures.
struct TBigMap
{
    QTemporaryDir Dir;
    std::unique_ptr<TBMPViewForm> View;
    QImage Target;

    TBigMap()
    {
        View = std::make_unique<TBMPViewForm>();
        View->resize(1280 + 20, 800 + 20);
        View->show();
        QApplication::processEvents();
        // Without the picture the paints would time an empty window, so a failed load ends the
        // program.
        if (!View->LoadBitmapFile(writeGridBitmap(Dir, Side, 11811), true, 1.0, 0, 0)) std::abort();
        // Sized after the window is shown and the map loaded, so it matches the viewport that is
        // painted.
        Target = QImage(View->viewport()->size(), QImage::Format_RGB32);
    }

    void paint()
    {
        Target.fill(Qt::white);
        // render() paints before it returns, whereas update() would only queue a repaint, so the
        // whole paint falls inside the timed iteration.
        View->viewport()->render(&Target);
    }
};

TBigMap &bigMap()
{
    // Made at the first call from a benchmark, when main has already created the QApplication that
    // widgets need.
    static TBigMap map;
    return map;
}

void BM_PanAtZoom1(benchmark::State &state)
{
    TBigMap &map = bigMap();
    map.View->SetZoom(1.0);
    map.View->CenterOn(1.0, 300, 300);
    int step = 0;
    for (auto _ : state) {
        // Bit 6 of step turns the direction every 64 steps: steps 0 to 63 ask for 64 * 37 = 2368
        // across and 64 * 23 = 1472 down, steps 64 to 127 for the same way back. The view thus
        // keeps moving however many iterations run.
        map.View->SetScrollPos(map.View->ScrollX() + ((step & 64) ? -37 : 37),
            map.View->ScrollY() + ((step & 64) ? -23 : 23));
        ++step;
        map.paint();
    }
}
BENCHMARK(BM_PanAtZoom1)->Unit(benchmark::kMillisecond);

void BM_WholePicture(benchmark::State &state)
{
    TBigMap &map = bigMap();
    // Set once before the loop: nothing moves between the paints, so this times the repaint of an
    // unchanged view.
    map.View->ZoomEntire();
    for (auto _ : state)
        map.paint();
}
BENCHMARK(BM_WholePicture)->Unit(benchmark::kMillisecond);

void BM_PanZoomedOut(benchmark::State &state)
{
    TBigMap &map = bigMap();
    map.View->CenterOn(0.3, 300, 300);
    int step = 0;
    for (auto _ : state) {
        // Turns every 16 steps here, a sweep of 16 * 41 = 656 by 16 * 29 = 464.
        map.View->SetScrollPos(map.View->ScrollX() + ((step & 16) ? -41 : 41),
            map.View->ScrollY() + ((step & 16) ? -29 : 29));
        ++step;
        map.paint();
    }
}
BENCHMARK(BM_PanZoomedOut)->Unit(benchmark::kMillisecond);

void BM_PanAtZoom8(benchmark::State &state)
{
    TBigMap &map = bigMap();
    map.View->CenterOn(8.0, 300, 300);
    int step = 0;
    for (auto _ : state) {
        map.View->SetScrollPos(map.View->ScrollX() + ((step & 64) ? -53 : 53),
            map.View->ScrollY() + ((step & 64) ? -31 : 31));
        ++step;
        map.paint();
    }
}
BENCHMARK(BM_PanAtZoom8)->Unit(benchmark::kMillisecond);

// A zoom step and the repaint after it, as the zoom menu and right click do.
void BM_ZoomSteps(benchmark::State &state)
{
    TBigMap &map = bigMap();
    // Each entry is double or half the one before, also across the wrap from the last, 0.25, to
    // the first, 0.125.
    static const double zooms[] {0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25};
    size_t i = 0;
    for (auto _ : state) {
        map.View->SetZoom(zooms[i++ % std::size(zooms)]);
        map.paint();
    }
}
BENCHMARK(BM_ZoomSteps)->Unit(benchmark::kMillisecond);

// The rubber band follows the mouse over the zoomed-out map: each repaint draws the band over
// the backing, not the picture again.
void BM_RubberBand(benchmark::State &state)
{
    TBigMap &map = bigMap();
    map.View->CenterOn(0.3, 300, 300);
    // Painted once before timing, so the first drawing at this zoom is not counted in the loop.
    map.paint();
    QWidget *viewport = map.View->viewport();
    const QPoint start(40, 40);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start),
        viewport->mapToGlobal(QPointF(start)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    int step = 0;
    for (auto _ : state) {
        // The corner stays right of and below the start at (40, 40): x runs from 200 to 699 and y
        // from 150 to 449.
        const QPointF at(200 + step % 500, 150 + step % 300);
        ++step;
        // A move names no button of its own; the held left button in the second argument is what
        // marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        map.paint();
    }
    // Released over the start: too small a band to zoom.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start),
        viewport->mapToGlobal(QPointF(start)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Ends the drag, since the view is shared and would otherwise keep the button pressed.
    QApplication::sendEvent(viewport, &release);
}
BENCHMARK(BM_RubberBand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform already chosen in the environment is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
