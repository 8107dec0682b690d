// One frame of the runner animation: five runners on routes of 2,000 points each, their trails
// nearly whole, over an 8,000 x 8,000-pixel map template in a 1920 x 1080 map window under the
// offscreen platform. A frame places the runners, advances the clock and has the window painted
// from its backing with the trails over it (map movement none), or with the map following runner
// 1 every frame, which draws the backing anew (dynamic). Goal: under 10 ms, a fifth of the
// frame's 50 ms.
#include "analysis/SimulationLists.h"
#include "analysis/ui/Simulation.h"
#include "common/MyMessageDlg.h"
#include "maps/ui/Map_form.h"
#include "support/EventStore.h"
#include "support/GridBitmap.h"
#include "support/LegSplitEvent.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int Side = 8000;
constexpr int RoutePoints = 2000;
// Minutes of every route: the clock never reaches their end while the benchmark runs.
constexpr double RouteMinutes = 600;

// A winding route of RoutePoints points around the sheet's centre, at an even pace.
QList<TRoutePoint> windingRoute(int runner)
{
    QList<TRoutePoint> points;
    double distance = 0;
    for (int n = 0; n < RoutePoints; ++n) {
        const double a = n * 0.05 + runner;
        TRoutePoint p;
        p.X = 300 + 40 * std::cos(a) + n * 0.02;
        p.Y = 300 + 25 * std::sin(a * 1.3) + runner * 2;
        if (!points.isEmpty()) distance += std::hypot(p.X - points.last().X, p.Y - points.last().Y);
        p.Distance = distance;
        p.Time = MinutesToMinSec(RouteMinutes * n / (RoutePoints - 1));
        points << p;
    }
    return points;
}

struct TAnimationFrame
{
    QTemporaryDir Dir;
    EventStore Store;
    LegSplitEvent Event;
    std::unique_ptr<TMapForm> Map;
    TFSimulation *Sim = nullptr;
    QImage Target;

    TAnimationFrame()
    {
        AutoAnswerDialogs = true;
        if (!Store.open(StoreMode::OwnFiles, 1)) qFatal("cannot open the event");
        Event.build();
        Map = std::make_unique<TMapForm>();
        Map->resize(1920, 1080);
        Map->show();
        QApplication::processEvents();
        if (!Map->LoadBitmapFile(writeGridBitmap(Dir, Side, 15748), true, 1.0, 0, 0))
            qFatal("no template");
        Map->CenterOn(1.0, 300, 300);
        Target = QImage(Map->viewport()->size(), QImage::Format_RGB32);
        Sim = ShowSimulation();
        Sim->TrackBar1->setValue(SimulationSpeedStart);
    }
    ~TAnimationFrame()
    {
        // The window goes before the map and the event it shows.
        Sim->sbStopClick();
        Sim->Frame();
        delete Sim;
        Map.reset();
    }

    // A playback of the class's first five, then given the long routes and a clock near their
    // end, so every trail holds nearly all its points. The map is drawn anew first: the trails
    // of earlier playbacks stay on it until then, and each run of the benchmark would add five.
    void play(bool dynamic)
    {
        Sim->sbStopClick();
        Sim->Frame();
        Map->RedrawMap();
        Map->viewport()->render(&Target);
        Sim->rgMoveMap[dynamic ? 1 : 0]->setChecked(true);
        Sim->TakeFirstRunners();
        if (!Sim->PlayAnimation() || Sim->Runners.size() != 5) qFatal("no playback");
        for (size_t i = 0; i < Sim->Runners.size(); ++i) {
            Sim->Runners[i]->RoutePoints = windingRoute(int(i));
            Sim->Runners[i]->CurrentSegment = 0;
        }
        Sim->EndTime = MinutesToMinSec(RouteMinutes);
        Sim->Clock = MinutesToMinSec(RouteMinutes - 10);
    }

    void frame()
    {
        // The clock goes round its last ten minutes, so the benchmark never ends the playback.
        if (Sim->Clock > MinutesToMinSec(RouteMinutes - 1))
            Sim->Clock = MinutesToMinSec(RouteMinutes - 10);
        Sim->Frame();
        Map->viewport()->render(&Target);
    }
};

// Made at the first benchmark, gone before the application object.
std::unique_ptr<TAnimationFrame> &animationFrame()
{
    static std::unique_ptr<TAnimationFrame> frame;
    return frame;
}

TAnimationFrame &animation()
{
    if (!animationFrame()) animationFrame() = std::make_unique<TAnimationFrame>();
    return *animationFrame();
}

// Argument: the map moves dynamically (1) or not at all (0).
void BM_AnimationFrame(benchmark::State &state)
{
    TAnimationFrame &a = animation();
    a.play(state.range(0) != 0);
    a.frame();
    for (auto _ : state)
        a.frame();
    state.counters["runners"] = 5;
    state.counters["route points"] = RoutePoints;
    state.SetLabel(state.range(0) != 0 ? "dynamic" : "no map movement");
}
BENCHMARK(BM_AnimationFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    animationFrame().reset();
    return 0;
}
