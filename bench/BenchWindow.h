#pragma once

// What the benchmarks that drive a browser window share: an application object as the
// program's, waiting on a condition while the event loop runs, and when any widget was last
// painted.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <chrono>
#include <functional>

#include "core/AppShell.h"
#include "platform/fw/gui/Application.h"

class BenchApp : public fw::Application, public AppShell {};

// Runs the event loop until `done` answers True (True) or `timeoutMs` have passed (False).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Notes when any widget was last painted, once installed as the application's event filter;
// with `shows` set, also the first paint that began while `shows` answered True (what the user
// waits for was drawn by it), which a check made after the paint cannot miss.
class PaintWatch : public QObject {
public:
    std::chrono::steady_clock::time_point last{}, shown{};
    std::function<bool()> shows;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            last = std::chrono::steady_clock::now();
            if (shows && shown == std::chrono::steady_clock::time_point{} && shows()) shown = last;
        }
        return QObject::eventFilter(watched, event);
    }
};
