#pragma once
// What the analysis chart draws, read from the analysis data set (AnalysisCore.h): its title
// and, per runner and position, the value of the point. The window (ui/AnalChart.h) makes the
// series; nothing here writes to the event.

#include <QtCore/QString>

#include <optional>

// The choice of the chart's radio groups and its check box.
struct TAnalysisChartView
{
    bool Legs = false; // leg times, else accumulated times
    int PlaceLoss = 0; // 0 places, 1 loss in minutes, 2 loss in per cent
    bool Average = false; // average per km, whatever the two above say
};

QString AnalysisChartTitle(const TAnalysisChartView &view);

// The value of runner r at position j (1..AnalysisControlCount + 1). Losses and averages are
// decimal minutes, so that the axis in minutes measures them evenly (1:30 is 1.5). A missing
// time or place gives no value, a gap in the runner's line; a loss against a position without
// a best time is 0.
std::optional<double> AnalysisChartValue(const TAnalysisChartView &view, int r, int j);

// The series' title of runner r: his time at the finish, a blank and his name.
QString AnalysisChartSeriesTitle(int r);
