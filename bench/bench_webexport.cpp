// The web export of the animation on the big event of the opening benchmark (5 stages, 50
// classes of 500 runners, 20 punches a card) opened on stage 3 in own-file or table mode, with
// a template of 6,000 x 6,000 pixels in the map window's place: "Kinovex.dat" with its points,
// the 25 JPEG tiles and the 50 class files (goal under 10 s per store mode).
#include "analysis/WebAnimation.h"
#include "data/ControlRecord.h"
#include "data/EventSettings.h"
#include "maps/BMPViewState.h"
#include "support/BigEvent.h"
#include "support/EventFrame.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace BigEvent;

constexpr int Competitors = 25000;
constexpr int TemplatePixels = 6000;

// The stage's controls 31.. and the finish placed on the template.
bool placePoints()
{
    for (int code = 31; code < 31 + PunchesPerCard; ++code) {
        if (!AddControl(code, pkControl, QString(), code * 4.0, 500 - code * 3.0)) return false;
    }
    return AddControl(21, pkFinish, QString(), 300, 100);
}

// Arguments: table mode (1) or own files (0).
void BM_WebAnimationExport(benchmark::State &state)
{
    Event &e = event(Competitors);
    HeadlessMainData main;
    QTemporaryDir out;
    if (!out.isValid() || !openWorkingCopy(e, state.range(0) != 0, main)
        || !giveClassesACourse(Classes) || !placePoints()) {
        state.SkipWithError("cannot open the event");
        return;
    }
    // A 300-DPI template of 508 mm square, 32-bit as the map window holds it.
    TBMPViewState view;
    view.Picture = QImage(TemplatePixels, TemplatePixels, QImage::Format_RGB32);
    view.Picture.fill(QColor(250, 240, 200));
    view.MmPerPixel = 25.4 / 300;
    EventSettingsBuf.MapFileName[OpenStage] = QStringLiteral("big.bmp");
    EventSettingsBuf.MapCornerX[OpenStage] = 40;
    EventSettingsBuf.MapCornerY[OpenStage] = 50;
    TWebAnimationOptions options;
    options.EventId = QStringLiteral("BENCH");
    for (auto _ : state) {
        if (!WriteWebAnimationData(out.path(), options, &view))
            state.SkipWithError("the export failed");
    }
    state.counters["files"] = double(QDir(out.path()).entryList(QDir::Files).size());
    main.DoneData(false);
    CloseEventDatabase();
}
BENCHMARK(BM_WebAnimationExport)
    ->ArgNames({"tables"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunEventBenchmarks(argc, argv);
}
