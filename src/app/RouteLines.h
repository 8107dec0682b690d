#pragma once
// Gives the split-time lists the runners' routes of the maps.

void InstallRouteLineFormatter();
