#include "common/SubLan.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

// Texts are resolved at every use, many times while a list of thousands of rows is built.
static void BM_LangTextHit(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("t.trf")));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("x|Cesky|English\r\n");
    for (int i = 0; i < 5000; ++i)
        f.write(QStringLiteral("Text %1||Text en %1\r\n").arg(i).toUtf8());
    f.close();
    LoadLangTable(f.fileName());
    const QString key = QStringLiteral("Text 4999");
    for (auto _ : state)
        benchmark::DoNotOptimize(LangText(key, QString()));
}
BENCHMARK(BM_LangTextHit);

BENCHMARK_MAIN();
