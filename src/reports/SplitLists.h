#pragma once
// The stage results of classes with every competitor's split times (cumulative and leg times at
// each control, optionally with places, or the punches read from the e-card where the course has
// no fixed order), and the data files of the web animation: per class its course codes and each
// competitor's punches with their times encoded for the viewer.

#include "reports/ReportSink.h"

#include <QtCore/QStringList>
#include <functional>

// False when the report could not be written.
bool WriteSplitTimeResults(TReportMode mode, const QStringList &classes);
// Writes "class_" + the class's web name + ".dat" into the folder for every class of the list:
// its courses and its runs with a time or status. False when a file could not be written (the user
// is told); the files written before stay.
bool WriteClassAnimationData(TReportMode mode, const QStringList &classes, const QString &folder,
    double offsetX, double offsetY);

// A runner's route on the map as one text line of the animation data, from the line object
// `lineId` (the run's route line), numbered by the competitor id and shifted by the offsets.
// The maps install it; without it, and for a route it does not know, the text is empty and no
// route line is written.
using TRouteLineFormatter
    = std::function<QString(int lineId, int competitorId, double offsetX, double offsetY)>;
void SetRouteLineFormatter(TRouteLineFormatter formatter);
QString FormatRouteLine(int lineId, int competitorId, double offsetX, double offsetY);
