/*
 * Turns the loaded analysis data set into what a chart needs: a title for the chosen view, the
 * value of one point, and a series title for one runner. Each call reads the analysis globals
 * afresh and keeps nothing, so LoadAnalysisData has to run first. Lookups go through
 * bounds-checked helpers, so an index outside the loaded class reads as missing.
 */
#include "analysis/AnalysisChart.h"

#include "analysis/AnalysisCore.h"
#include "common/SubLan.h"
#include "data/Times.h"

namespace {

bool isTime(const TPackedTime &time)
{
    return time.Minutes != NoTime.Minutes;
}

bool isBest(const TPackedTime &best)
{
    return isTime(best) && MinSecToHundredths(PackedToMinSec(best)) != 0;
}

template<class T> T at(const TAnalysisTable<T> &table, int r, int j, T missing)
{
    // Negative indexes are refused before the cast to size_t, which would turn them into huge
    // numbers.
    if (r < 0 || size_t(r) >= table.size() || j < 0 || size_t(j) >= table[size_t(r)].size())
        return missing;
    return table[size_t(r)][size_t(j)];
}

TPackedTime bestAt(const std::vector<TPackedTime> &best, int j)
{
    return j >= 0 && size_t(j) < best.size() ? best[size_t(j)] : NoTime;
}

} // namespace

QString AnalysisChartTitle(const TAnalysisChartView &view)
{
    if (view.Average) return LangText("Průměr na km", "Average per km");
    if (!view.Legs) {
        switch (view.PlaceLoss) {
        case 0:
            return LangText("Průběžné umístění", "Passing places");
        case 1:
            return LangText("Celková ztráta", "Accumulated loss") + QStringLiteral(" [min]");
        default:
            return LangText("Celková ztráta", "Accumulated loss") + QStringLiteral(" [%]");
        }
    }
    switch (view.PlaceLoss) {
    case 0:
        return LangText("Umístění mezi kontrolami", "Splittimes places");
    case 1:
        return LangText("Ztráta mezi kontrolami", "Splitimes loss") + QStringLiteral(" [min]");
    default:
        return LangText("Ztráta mezi kontrolami", "Splittimes loss") + QStringLiteral(" [%]");
    }
}

std::optional<double> AnalysisChartValue(const TAnalysisChartView &view, int r, int j)
{
    const TPackedTime leg = at(AnalysisLegTimes, r, j, NoTime);
    if (view.Average) {
        // A leg needs the position before it, so j starts at 1 and j - 1 stays inside the array.
        if (j < 1 || size_t(j) >= AnalysisCumLength.size() || !isTime(leg)) return std::nullopt;
        return MinSecToMinutes(AnalysisAveragePerKm(
            leg, AnalysisCumLength[size_t(j)] - AnalysisCumLength[size_t(j - 1)]));
    }
    if (view.PlaceLoss == 0) {
        const int32_t place
            = view.Legs ? at(AnalysisLegPlaces, r, j, 0) : at(AnalysisAccPlaces, r, j, 0);
        // Place 0 means none, and becomes a gap instead of a point at 0.
        if (place <= 0) return std::nullopt;
        return place;
    }
    const TPackedTime time = view.Legs ? leg : at(AnalysisAccTimes, r, j, NoTime);
    if (!isTime(time)) return std::nullopt;
    const TPackedTime best = bestAt(view.Legs ? AnalysisBestLegTimes : AnalysisBestAccTimes, j);
    // Without a best time there is nothing to lose against: the runner's whole time is no loss.
    if (!isBest(best)) return 0.0;
    // With a best of 1:00, a time of 1:30 gives 0.5 in minutes or 50 in per cent.
    return view.PlaceLoss == 1 ? MinSecToMinutes(AnalysisMinuteLoss(time, best))
                               : AnalysisPercentLoss(time, best);
}

QString AnalysisChartSeriesTitle(int r)
{
    QString name;
    // Outside the loaded runners the name stays empty.
    if (r >= 0 && size_t(r) < AnalysisNames.size()) name = AnalysisNames[size_t(r)];
    return PackedTimeToStr(at(AnalysisAccTimes, r, AnalysisControlCount + 1, NoTime))
        + QLatin1Char(' ') + name;
}
