// The archive viewer on the national register of 200,000 persons (offscreen): opening the viewer
// filled in (goal: under 1 s) and Find of a text only the last row holds (goal: 100 ms).
#include "archive/ui/ArchiveViewer.h"
#include "support/PersonRegister.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The files lie in a temporary directory that is removed with this object, so both paths hold only
// while it exists.
struct Register
{
    QTemporaryDir dir;
    QString file;
    QString definition;

    Register()
    {
        PersonRegister::writeDefinition(dir.path(), QStringLiteral("register"));
        definition = dir.filePath(QStringLiteral("register.paf"));
        file = dir.filePath(QStringLiteral("register.csv"));
        PersonRegister::writeFile(file,
            PersonRegister::lines(
                PersonRegister::Lines, 0, [](int) { return QString(); }, [](int) { return 0; }));
    }
};

Register &archive()
{
    // Built at the first call and shared by both benchmarks, so the register is written once,
    // outside the timed loops.
    static Register r;
    return r;
}

void BM_ViewerOpens(benchmark::State &state)
{
    Register &r = archive();
    for (auto _ : state) {
        // The viewer is destroyed at the end of the loop body, so the measured time covers closing
        // it too.
        std::unique_ptr<TArchiveViewer> viewer(
            TArchiveViewer::CreateReadOnly(r.file, r.definition));
        viewer->show();
        // show() leaves events queued; handling them here brings them into the measured time.
        QApplication::processEvents();
        if (viewer->RowCount() != PersonRegister::Lines) state.SkipWithError("rows missing");
    }
}
BENCHMARK(BM_ViewerOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindLastRow(benchmark::State &state)
{
    Register &r = archive();
    std::unique_ptr<TArchiveViewer> viewer(TArchiveViewer::CreateReadOnly(r.file, r.definition));
    // The national code of the register's last line.
    viewer->edFind->setText(QStringLiteral("S%1").arg(PersonRegister::Lines));
    for (auto _ : state) {
        viewer->Search(1);
        // Rows count from 1 here: a hit in the last of N rows gives N, not N - 1.
        if (viewer->LastFound != PersonRegister::Lines) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindLastRow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value from the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the options it knows out of argv; any left over end the program with 1 before a
    // benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
