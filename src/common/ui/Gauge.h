#pragma once
// The progress gauge's window side: the hourglass cursor from start-up on, and the bar on the
// main window's status line once the main window has registered it.

#include "common/Gauge.h"

#include <QtCore/QPointer>

class QProgressBar;
class QStatusBar;

class TQtGauge : public TGaugeUi
{
public:
    void RegisterGauge(QProgressBar *bar, QStatusBar *statusLine);
    void SetBusyCursor(bool busy) override;
    void ShowGauge(const QString &hint, int maximum) override;
    void SetGaugePosition(int position) override;
    void HideGauge() override;

private:
    QPointer<QProgressBar> FBar;
    QPointer<QStatusBar> FStatusLine;
    bool FBusy = false;
};

// Installs the gauge for the rest of the run; called once by main().
void InstallGauge();
// The main window's bar and status line; both may go away before the program ends.
void RegisterGauge(QProgressBar *bar, QStatusBar *statusLine);
