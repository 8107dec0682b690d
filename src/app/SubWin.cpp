/*
 * Waits in a nested event loop, measuring the time left again after each wake-up.
 */
#include "app/SubWin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <cmath>

void WaitSeconds(double seconds)
{
    // Negated so that NaN returns here too.
    if (!(seconds > 0)) return;
    // Rounding up makes 0.0004 s wait 1 ms.
    const qint64 wanted = qint64(std::ceil(qMin(seconds, 1e9) * 1000));
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = wanted; left > 0; left = wanted - clock.elapsed()) {
        if (QCoreApplication::instance() == nullptr) {
            QThread::msleep(static_cast<unsigned long>(left));
            continue;
        }
        // A local event loop sleeps until the timer fires instead of spinning.
        QEventLoop loop;
        // The cap, about 12 days, fits int; further passes wait out the rest.
        QTimer::singleShot(
            int(qMin<qint64>(left, 1 << 30)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
