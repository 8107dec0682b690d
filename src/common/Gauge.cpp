#include "common/Gauge.h"

namespace {
TGaugeUi *installedGauge = nullptr;
// Busy-cursor objects alive; while there are any, the hourglass stays.
int busyHolds = 0;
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
    installedGauge->SetBusyCursor(true);
    installedGauge->ShowGauge(text + QStringLiteral(".."), maximum);
}

void GaugeStep(int position)
{
    if (installedGauge != nullptr) installedGauge->SetGaugePosition(position);
}

void GaugeStop()
{
    if (installedGauge == nullptr) return;
    installedGauge->HideGauge();
    if (busyHolds == 0) installedGauge->SetBusyCursor(false);
}

TBusyCursor::TBusyCursor()
{
    if (++busyHolds == 1 && installedGauge != nullptr) installedGauge->SetBusyCursor(true);
}

TBusyCursor::~TBusyCursor()
{
    if (--busyHolds == 0 && installedGauge != nullptr) installedGauge->SetBusyCursor(false);
}
