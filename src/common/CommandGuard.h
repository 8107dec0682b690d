#pragma once
// Where an exception stops: every menu command, timer and socket slot runs its work through
// RunGuarded, so a failure is shown to the user and the program goes on. The work itself
// refuses bad values before its first write; the guard only keeps the program alive.

#include <QtCore/QString>
#include <functional>

// Runs `body`; an exception out of it is shown in an error box naming `operation` (the text of
// the menu item, the timer or the connection). False when one was caught.
bool RunGuarded(const QString &operation, const std::function<void()> &body);

// The error box of a failed operation, with the reason the exception gave (none when empty).
void ReportCommandFailure(const QString &operation, const QString &reason);

// A command that fails midway never reaches the stop of the gauge it started, which would keep
// the bar and the hourglass up as if it still worked. This stops it; `gaugeWasRunning` is
// GaugeRunning() from before the command, so that the gauge of an operation still going on
// around a failed timer or event stays.
void StopGaugeOfFailedCommand(bool gaugeWasRunning);

// How the failure box names the operation of a menu item or button: its caption without the
// accelerator marks.
QString CaptionOperation(const QString &caption);

// A slot for connect (timers, sockets, ports): `method` of `object` with the signal's
// arguments, run through RunGuarded.
template<class T, class... A>
auto GuardedSlot(const QString &operation, T *object, void (T::*method)(A...))
{
    return [operation, object, method](A... arguments) {
        RunGuarded(operation, [&] { (object->*method)(arguments...); });
    };
}
