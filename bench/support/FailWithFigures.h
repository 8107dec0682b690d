#pragma once
// A benchmark that misses its goal fails with its figures in the message: a report with an
// error leaves out the counters. The run's exit status says so too, for scripts that read
// only that.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <benchmark/benchmark.h>

#include <string>

inline bool &GoalMissed()
{
    static bool missed = false;
    return missed;
}

inline void FailWithFigures(benchmark::State &state, const QString &why)
{
    GoalMissed() = true;
    QStringList figures;
    for (const auto &[name, counter] : state.counters)
        figures << QStringLiteral("%1=%2").arg(QString::fromStdString(name)).arg(counter.value);
    // The library keeps the pointer it is given: the text outlives the call.
    static std::string message;
    message = (why + QStringLiteral(": ") + figures.join(QLatin1Char(' '))).toStdString();
    state.SkipWithError(message.c_str());
}
