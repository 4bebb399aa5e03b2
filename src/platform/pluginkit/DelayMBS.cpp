#include "platform/pluginkit/DelayMBS.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdint>

#include "platform/fw/runtime/Thread.h"

namespace pluginkit {

void DelayMBS(double seconds)
{
    if (!(seconds > 0)) return;
    // Whole milliseconds, rounded up so that a positive pause never becomes none; at most a day.
    const double ms = std::ceil(std::min(seconds, 86400.0) * 1000.0);
    const int32_t milliseconds = static_cast<int32_t>(ms);
    if (fw::Thread* t = fw::Thread::Current()) {
        t->Sleep(milliseconds);
        return;
    }
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}   // namespace pluginkit
