/*
 * Runs a piece of work and turns an exception out of it into an error box and a false result.
 * RunGuarded notes the gauge state, runs the body and, on a failure, clears a gauge left behind
 * before it shows the box.
 */
#include "common/CommandGuard.h"
#include "common/Gauge.h"
#include "common/MyMessageDlg.h"
#include "common/SubLan.h"

#include <exception>

void ReportCommandFailure(const QString &operation, const QString &reason)
{
    QString text = LangText("Operace selhala", "The operation failed") + QStringLiteral(": ")
        + operation;
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    MyMessageDlg(QString(), text, mtError, mbOK, 0);
}

QString CaptionOperation(const QString &caption)
{
    return QString(caption).remove(QLatin1Char('&')).trimmed();
}

void StopGaugeOfFailedCommand(bool gaugeWasRunning)
{
    if (!gaugeWasRunning && GaugeRunning()) GaugeStop();
}

bool RunGuarded(const QString &operation, const std::function<void()> &body)
{
    // Has to be read before the body runs; afterwards a gauge the body started looks like one from
    // outside.
    const bool gaugeWasRunning = GaugeRunning();
    // Stays empty for an exception not derived from std::exception; the box then names the
    // operation alone.
    QString reason;
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    StopGaugeOfFailedCommand(gaugeWasRunning);
    ReportCommandFailure(operation, reason);
    return false;
}
