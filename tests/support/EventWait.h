#pragma once

// Waiting in tests without sleeping: the event loop keeps running, so timers, threads and
// queued work go on while a test waits for a condition.

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds or the guard runs out; answers whether it held. The
// loop ends only after the rest of the events of its turn, which may already have moved on from
// what held (a read begun that makes the program busy again).
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    if (done()) return true;
    bool held = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (held || !done()) return;
        held = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    guard.start(timeoutMs);
    loop.exec();
    return held || done();
}

// Keeps the event loop running for `ms` milliseconds.
inline void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}   // namespace testsupport
