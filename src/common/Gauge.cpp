#include "common/Gauge.h"

namespace {
TGaugeUi *installedGauge = nullptr;
}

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
    installedGauge->SetBusyCursor(false);
}
