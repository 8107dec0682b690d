/*
 * Builds the data behind a table of leg times, with no window code of its own. LegRunList yields
 * run ids as texts; LegRowLines turns them into fixed-width lines, and ParseLegRow cuts such a
 * line back into fields. AnimatedCompetitors takes the same run list, and its result decides in
 * LegRowColour which rows get a trail colour. The functions read through shared record buffers
 * such as RunBuf, PersonBuf and ControlBuf, so a value needed after another read must be copied
 * first.
 */
#include "analysis/LegSplitTimes.h"

#include "common/Gauge.h"
#include "common/SubUtil.h"
#include "common/TrknConfig.h"
#include "data/ClubRecord.h"
#include "data/Competitors.h"
#include "data/ControlRecord.h"
#include "data/Def_Zav.h"
#include "data/EntryRecords.h"
#include "data/Times.h"
#include "maps/BMPViewState.h"
#include "maps/LineObjects.h"

#include <QtCore/QSet>
#include <algorithm>
#include <cmath>

namespace {

// These widths are both the format LegRowLines writes and the offsets ParseLegRow cuts at, so the
// two change together.
constexpr int TimeWidth = 6;
constexpr int NameWidth = 40;
constexpr int IdWidth = 5;
constexpr int CountryWidth = 3;
// A running time whose minutes reach this is a status, not a time.
constexpr int StatusMinutes = 31950;
constexpr uint32_t AnimatedBlackShown = 0x808080;

// In the default rounding mode a half goes to the even neighbour: 22.5 becomes 22, 23.5 becomes
// 24.
int roundEven(double x)
{
    return int(std::nearbyint(x));
}

// The competitor id and colour of one line of RouteColourList.
bool routeEntry(const QString &entry, int32_t &competitorId, uint32_t &colour)
{
    bool idOk = false;
    bool colourOk = false;
    // The first five characters are the id and the rest is the colour, both decimal: "   12255"
    // gives competitor 12 and colour 255.
    competitorId = entry.left(5).trimmed().toInt(&idOk);
    colour = entry.mid(5).trimmed().toUInt(&colourOk);
    return idOk && colourOk;
}

} // namespace

QStringList LegRunList(int32_t classId, bool routesOnly)
{
    QStringList runs;
    if (classId <= 0) return runs;
    if (routesOnly) {
        // A competitor with two routes shown is listed once.
        QSet<int32_t> seen;
        const QStringList routes = RouteColourList;
        GaugeStart(QString(), int(routes.size()));
        int step = 0;
        for (const QString &entry : routes) {
            GaugeStep(++step);
            int32_t competitorId = 0;
            uint32_t colour = 0;
            if (!routeEntry(entry, competitorId, colour) || competitorId <= 0) continue;
            if (!LoadCompetitor(competitorId, true)) continue;
            const int32_t runId = GetBufferId(rkRun);
            // The loaded run must belong to this competitor, stage and class, because the route
            // list itself names only competitors.
            if (RunBuf.Id_Comp != competitorId || RunBuf.StageNo != CurrentStage
                || RunBuf.Id_Categ != classId || runId <= 0 || seen.contains(runId))
                continue;
            seen.insert(runId);
            runs << QString::number(runId);
        }
        GaugeStop();
        return runs;
    }
    // The class's runs by record id, whatever order the store walks them in: the rows sort by
    // themselves, but the first five runs are the ones an animation colours.
    QList<int32_t> ids;
    GaugeStart(QString(), 0);
    WalkClassRuns(CurrentStage, classId, [&ids] {
        if (RunBuf.Run && RunBuf.RunTime.Minutes < StatusMinutes) ids << GetBufferId(rkRun);
        return false;
    });
    GaugeStop();
    // Sorted as numbers before they become texts, so 9 comes before 10.
    std::sort(ids.begin(), ids.end());
    for (int32_t id : std::as_const(ids))
        runs << QString::number(id);
    return runs;
}

QStringList LegRowLines(const QStringList &runList, int leg)
{
    QStringList lines;
    lines.reserve(runList.size());
    for (const QString &text : runList) {
        bool ok = false;
        const int32_t runId = text.toInt(&ok);
        if (!ok || runId <= 0 || !LoadRun(runId, true, false)) continue;
        // Copied from the shared run buffer before the club and split lookups below.
        const int32_t competitorId = RunBuf.Id_Comp;
        QString country;
        if (PersonBuf.Id_Club > 0 && ReadRecordById(rkClub, PersonBuf.Id_Club))
            country = ClubBuf.Country;
        QString time(TimeWidth, QLatin1Char(' '));
        // With leg 0 or no split found, the blanks stay and keep the later columns in place.
        if (leg > 0 && FindSplit(CurrentStage, runId, leg))
            time = PackedTimeToStrNZ(SplitBuf.SplitTime).right(TimeWidth);
        lines << PadRight(time, TimeWidth) + PadRight(PersonBuf.Name.left(NameWidth), NameWidth)
                + PadRight(QString::number(competitorId), IdWidth)
                + PadRight(country.left(CountryWidth), CountryWidth);
    }
    // As text, letter case aside, whatever the locale.
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return lines;
}

TLegRow ParseLegRow(const QString &line)
{
    TLegRow row;
    row.Time = line.left(TimeWidth).trimmed();
    row.Name = line.mid(TimeWidth, NameWidth).trimmed();
    row.CompetitorId = line.mid(TimeWidth + NameWidth, IdWidth).trimmed().toInt();
    row.Country = line.mid(TimeWidth + NameWidth + IdWidth, CountryWidth).trimmed();
    return row;
}

QList<int32_t> AnimatedCompetitors(const QStringList &runList)
{
    QList<int32_t> competitors;
    for (int n = 0; n < 5 && n < runList.size(); ++n) {
        bool ok = false;
        const int32_t runId = runList.at(n).toInt(&ok);
        // The 0 holds the place of an unreadable run, so later competitors keep their own trail
        // colour.
        competitors << (ok && runId > 0 && ReadRecordById(rkRun, runId) ? RunBuf.Id_Comp : 0);
    }
    return competitors;
}

std::optional<uint32_t> LegRowColour(int32_t competitorId, const QList<int32_t> *animated)
{
    // An empty list still counts as an animation: every row is then uncoloured and the route
    // colours are not consulted.
    if (animated) {
        const TTrknConfig &c = TrknConfig;
        const int32_t colours[] = {c.AnimRouteColor1, c.AnimRouteColor2, c.AnimRouteColor3,
            c.AnimRouteColor4, c.AnimRouteColor5};
        for (int n = 0; n < 5 && n < animated->size(); ++n) {
            // An id of 0 must not match the 0 that stands for a run not found.
            if (competitorId <= 0 || animated->at(n) != competitorId) continue;
            const auto colour = uint32_t(colours[n]);
            return colour == 0 ? AnimatedBlackShown : colour;
        }
        return std::nullopt;
    }
    for (const QString &entry : RouteColourList) {
        int32_t id = 0;
        uint32_t colour = 0;
        if (!routeEntry(entry, id, colour) || id != competitorId) continue;
        // The first valid entry decides, so a later colour for the same competitor is not looked
        // at.
        if (colour == 0) return std::nullopt;
        return colour;
    }
    return std::nullopt;
}

TLegGridMetrics LegGridMetrics(int p)
{
    // Smaller sizes count as 8. For p = 10 the row height is 12 - 8 + 20 = 24, the columns are 30,
    // 57, 47 and 180, and the window is 322 wide.
    p = std::max(p, 8);
    TLegGridMetrics m;
    m.RowHeight = roundEven(p * 1.2) - 8 + 20;
    m.ColumnWidths[0] = roundEven(p * 1.3) - 8 + 25;
    m.ColumnWidths[1] = roundEven(p * 2.5) - 8 + 40;
    m.ColumnWidths[2] = roundEven(p * 2.5) - 8 + 30;
    m.ColumnWidths[3] = (p - 8) * 17 + 146;
    m.WindowWidth
        = m.ColumnWidths[0] + m.ColumnWidths[1] + m.ColumnWidths[2] + m.ColumnWidths[3] + 8;
    return m;
}

bool ZoomMapToLeg(TBMPViewState &view, int codeA, int codeB)
{
    if (!SeekControl(CurrentStage, codeA)) return false;
    // Saved now because the second SeekControl refills ControlBuf.
    const double x1 = ControlBuf.X;
    const double y1 = ControlBuf.Y;
    if (!SeekControl(CurrentStage, codeB)) return false;
    const double x2 = ControlBuf.X;
    const double y2 = ControlBuf.Y;
    const double width = std::abs(x2 - x1);
    const double height = std::abs(y2 - y1);
    // A leg 300 wide and 50 high gets margins of 30 and 10, so a box of 360 by 70. The minimum
    // also keeps the box at least 20 each way when both points coincide, so the divisions below
    // never meet zero.
    const double mx = std::max(10.0, 0.1 * width);
    const double my = std::max(10.0, 0.1 * height);
    const double left = std::min(x1, x2) - mx;
    const double top = std::max(y1, y2) + my; // y runs upwards
    const double boxWidth = width + 2 * mx;
    const double boxHeight = height + 2 * my;
    // The smaller ratio fits both directions: a view of 180 by 70 mm gives 0.5 and 1 for that box,
    // so 0.5.
    const double zoom = std::min(view.ClientWidth() * view.MmPerPixel / boxWidth,
        view.ClientHeight() * view.MmPerPixel / boxHeight);
    // Written as a negation so that NaN is refused too.
    if (!(zoom > 0)) return false;
    view.ZoomTo(zoom, left, top);
    // The middle lies below the top edge, hence the minus for y.
    view.CenterOn(zoom, left + boxWidth / 2, top - boxHeight / 2);
    return true;
}
