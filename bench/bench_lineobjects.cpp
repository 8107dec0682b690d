// A runner's route read from a file can reach far beyond the map: one dashed segment 2e12 mm
// long. Each repaint of the map window, and each print window drawn to a bitmap, must still
// end well within a second (the dashes are walked only where they can be seen).
#include "data/LineRecord.h"
#include "maps/LineObjects.h"
#include "maps/OutputDevices.h"
#include "maps/OutputLayer.h"
#include "support/Repeats.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TLinie> farDashedRoute()
{
    auto line = std::make_unique<TLinie>();
    line->Rec.LineStyle = lsDashed;
    line->Rec.DashLength = 40;
    line->Rec.GapLength = 20;
    line->InsertPoint(1, false, 0, 0);
    line->InsertPoint(2, false, 2e12, 0);
    return line;
}

// arg 0: the map window at 10 pixels a millimetre; 1: a print window 600 mm wide to a bitmap.
void BM_DrawFarDashedRoute(benchmark::State &state)
{
    const int type = state.range(0) == 0 ? int(otScreen) : int(otBmp);
    const std::unique_ptr<TLinie> line = farDashedRoute();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        TPainterDevice device(&painter);
        ResetOutputLayer();
        OutputLayer().OutputType = int16_t(type);
        OutputLayer().Screen = TScreenGeometry {0.1, 1.0, 0, 0};
        InstallOutputDevice(type, &device);
        ResetOutputState();
        OutputLayer().ClipRect = TRealRect {0, 600, 600, 0};
        DrawLineObject(line.get(), false, 0, 0, 0);
        InstallOutputDevice(type, nullptr);
    }
    ResetOutputLayer();
}
BENCHMARK(BM_DrawFarDashedRoute)->ArgName("print")->Arg(0)->Arg(1)->Apply(RepeatedInMilliseconds);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
