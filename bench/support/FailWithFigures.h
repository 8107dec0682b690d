#pragma once
// A benchmark that misses its goal fails with its figures in the message: a report with an
// error leaves out the counters.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <benchmark/benchmark.h>

#include <string>

inline void FailWithFigures(benchmark::State &state, const QString &why)
{
    QStringList figures;
    for (const auto &[name, counter] : state.counters)
        figures << QStringLiteral("%1=%2").arg(QString::fromStdString(name)).arg(counter.value);
    // The library keeps the pointer it is given: the text outlives the call.
    static std::string message;
    message = (why + QStringLiteral(": ") + figures.join(QLatin1Char(' '))).toStdString();
    state.SkipWithError(message.c_str());
}
