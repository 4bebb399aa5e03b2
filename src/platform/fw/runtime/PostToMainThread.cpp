#include "platform/fw/runtime/PostToMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <mutex>
#include <utility>

namespace fw::detail {

// Runs the posted jobs on the GUI thread, one for each wake-up it is sent. It lives from the
// application object's making to its end.
//
// The jobs themselves pass through a queue under our own lock, not through Qt's: Qt's lock and
// reference counts are invisible to ThreadSanitizer, which would take a job written on a worker
// and read here for a race. The wake-up is a queued call that Qt makes and frees itself, so it
// keeps the job's place among the other posted events.
class MainThreadJobs final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void RunOne();
};

}   // namespace fw::detail

namespace fw {
namespace {

struct Gate {
    std::mutex mu;
    detail::MainThreadJobs* receiver = nullptr;   // nil before the application object and after it
    std::deque<std::function<void()>> jobs;       // in posting order, one wake-up each on its way
};

Gate& TheGate()
{
    static Gate* gate = new Gate;   // workers may post during static destruction
    return *gate;
}

void CloseGate()
{
    detail::MainThreadJobs* receiver = nullptr;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(TheGate().mu);
        receiver = std::exchange(TheGate().receiver, nullptr);
        dropped.swap(TheGate().jobs);
    }
    // Its wake-ups still queued go with it; the jobs are dropped unrun, outside the lock.
    delete receiver;
}

// Runs on the GUI thread while the application object is made; the application's end calls
// CloseGate before anything of it goes.
void OpenGate()
{
    auto* receiver = new detail::MainThreadJobs;
    {
        std::lock_guard<std::mutex> lock(TheGate().mu);
        delete std::exchange(TheGate().receiver, receiver);
    }
    qAddPostRoutine(CloseGate);
}

}   // namespace

Q_COREAPP_STARTUP_FUNCTION(OpenGate)

void detail::MainThreadJobs::RunOne()
{
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(TheGate().mu);
        if (TheGate().jobs.empty()) return;
        job = std::move(TheGate().jobs.front());
        TheGate().jobs.pop_front();
    }
    if (job) job();
}

void PostToMainThread(std::function<void()> job)
{
    Gate& g = TheGate();
    {
        std::lock_guard<std::mutex> lock(g.mu);
        if (g.receiver) {
            // Queued and woken under one lock, so the queue's order is the wake-ups' order.
            g.jobs.push_back(std::move(job));
            QMetaObject::invokeMethod(g.receiver, "RunOne", Qt::QueuedConnection);
            return;
        }
    }
    // No application: `job` is dropped here, outside the lock.
}

}   // namespace fw

#include "PostToMainThread.moc"
