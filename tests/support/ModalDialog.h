#pragma once
// Drives a modal window from a test: while `run` runs, the first visible modal window of class
// T that opens is handed to `act`, which closes it; a window `act` left open (a failed check
// inside it) is closed after it, so the test ends instead of waiting.

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <functional>

template<class T>
bool WithModal(const std::function<void()> &run, const std::function<void(T &)> &act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (seen || window == nullptr || !window->isVisible()) return;
        seen = true;
        act(*window);
        if (window->isVisible()) window->close();
    });
    poll.start();
    run();
    poll.stop();
    return seen;
}
