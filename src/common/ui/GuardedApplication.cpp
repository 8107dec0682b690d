#include "common/ui/GuardedApplication.h"

#include "common/CommandGuard.h"
#include "common/Gauge.h"
#include "common/SubUtil.h"

#include <QtCore/QScopedValueRollback>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <exception>

namespace {

// What the failure box calls the operation an event of `receiver` was: the button's caption
// or the object's name, after its window's title.
QString eventOperationName(const QObject *receiver)
{
    if (!receiver) return QString();
    QString name;
    if (const auto *button = qobject_cast<const QAbstractButton *>(receiver))
        name = CaptionOperation(button->text());
    if (name.isEmpty()) name = receiver->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(receiver->metaObject()->className());
    if (const auto *widget = qobject_cast<const QWidget *>(receiver)) {
        const QWidget *window = widget->window();
        const QString title = window ? window->windowTitle() : QString();
        if (window != widget && !title.isEmpty()) name = title + QStringLiteral(": ") + name;
    }
    return name;
}

// A failure while the box of an earlier one is open (a paint that fails each time the box
// uncovers its window) goes to the run log only, so boxes never stack up.
bool showingFailure = false;

void reportFailure(const QObject *receiver, const QString &reason)
{
    const QString operation = eventOperationName(receiver);
    if (showingFailure) {
        WriteLog(QStringLiteral("Failure during a failure box: ") + operation + QStringLiteral(": ")
                + reason,
            1);
        return;
    }
    const QScopedValueRollback<bool> showing(showingFailure, true);
    ReportCommandFailure(operation, reason);
}

} // namespace

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool TGuardedApplication::notify(QObject *receiver, QEvent *event)
{
    const bool gaugeWasRunning = GaugeRunning();
    QString reason;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    StopGaugeOfFailedCommand(gaugeWasRunning);
    reportFailure(receiver, reason);
    return false;
}
