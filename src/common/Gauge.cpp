/*
 * Passes gauge and hourglass calls on to the installed object and keeps two shared states: a count
 * of live busy-cursor objects and a flag for a started gauge. Gauge starts are not counted, so one
 * stop ends the gauge however many starts came before.
 */
#include "common/Gauge.h"

namespace {
TGaugeUi *installedGauge = nullptr;
// Busy-cursor objects alive; while there are any, the hourglass stays.
int busyHolds = 0;
bool gaugeShown = false;
} // namespace

void SetGaugeUi(TGaugeUi *ui)
{
    installedGauge = ui;
}

TGaugeUi *GaugeUi()
{
    return installedGauge;
}

void GaugeStart(const QString &text, int maximum)
{
    if (installedGauge == nullptr) return;
    gaugeShown = true;
    installedGauge->SetBusyCursor(true);
    installedGauge->ShowGauge(text + QStringLiteral(".."), maximum);
}

void GaugeStep(int position)
{
    if (installedGauge != nullptr) installedGauge->SetGaugePosition(position);
}

void GaugeStop()
{
    gaugeShown = false;
    if (installedGauge == nullptr) return;
    installedGauge->HideGauge();
    // A living TBusyCursor keeps the hourglass after the bar is hidden.
    if (busyHolds == 0) installedGauge->SetBusyCursor(false);
}

bool GaugeRunning()
{
    return gaugeShown;
}

TBusyCursor::TBusyCursor()
{
    if (++busyHolds == 1 && installedGauge != nullptr) installedGauge->SetBusyCursor(true);
}

TBusyCursor::~TBusyCursor()
{
    if (--busyHolds == 0 && installedGauge != nullptr) installedGauge->SetBusyCursor(false);
}
