#pragma once
// The gauge of a test: the cursor and gauge calls in order, installed for as long as it lives.

#include "common/Gauge.h"

#include <QtCore/QStringList>

class RecordingGauge : public TGaugeUi
{
public:
    RecordingGauge() { SetGaugeUi(this); }
    ~RecordingGauge() override { SetGaugeUi(nullptr); }
    RecordingGauge(const RecordingGauge &) = delete;
    RecordingGauge &operator=(const RecordingGauge &) = delete;
    bool busy = false;
    QStringList calls;
    void SetBusyCursor(bool on) override
    {
        if (on != busy) calls.append(on ? QStringLiteral("busy") : QStringLiteral("normal"));
        busy = on;
    }
    void ShowGauge(const QString &hint, int) override { calls.append(hint); }
    void SetGaugePosition(int) override { }
    void HideGauge() override { calls.append(QStringLiteral("hide")); }
};
