/*
 * Shows the progress of long operations in a progress bar and status line handed over by a window,
 * and switches the wait cursor. One shared object serves both installing and registering, so
 * either may come first; until a bar is registered, the gauge calls leave it out.
 */
#include "common/ui/Gauge.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

namespace {
TQtGauge &theGauge()
{
    static TQtGauge gauge;
    return gauge;
}
} // namespace

void TQtGauge::RegisterGauge(QProgressBar *bar, QStatusBar *statusLine)
{
    FBar = bar;
    FStatusLine = statusLine;
}

void TQtGauge::SetBusyCursor(bool busy)
{
    // One hourglass however many operations start: the first stop restores the cursor.
    if (busy == FBusy) return;
    FBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TQtGauge::ShowGauge(const QString &hint, int maximum)
{
    if (FBar == nullptr) return;
    // A maximum of 0 or less gives the range 0 to 0, which Qt shows as a busy indicator.
    FBar->setRange(0, qMax(0, maximum));
    FBar->setValue(0);
    FBar->show();
    if (FStatusLine != nullptr) FStatusLine->showMessage(hint);
    // Paints at once, without waiting for the event loop.
    FBar->repaint();
}

void TQtGauge::SetGaugePosition(int position)
{
    if (FBar != nullptr) FBar->setValue(qBound(FBar->minimum(), position, FBar->maximum()));
}

void TQtGauge::HideGauge()
{
    if (FBar != nullptr) FBar->hide();
    if (FStatusLine != nullptr) FStatusLine->clearMessage();
}

void InstallGauge()
{
    SetGaugeUi(&theGauge());
}

void RegisterGauge(QProgressBar *bar, QStatusBar *statusLine)
{
    theGauge().RegisterGauge(bar, statusLine);
}
