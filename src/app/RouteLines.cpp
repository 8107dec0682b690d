/*
 * Connects reports to maps: the registered callback returns the text that FormatRouteLine writes
 * into its argument.
 */
#include "app/RouteLines.h"

#include "maps/RunnerRoutes.h"
#include "reports/SplitLists.h"

void InstallRouteLineFormatter()
{
    SetRouteLineFormatter([](int lineId, int competitorId, double offsetX, double offsetY) {
        QString text;
        FormatRouteLine(lineId, competitorId, text, offsetX, offsetY);
        return text;
    });
}
