#include "platform/fw/runtime/PostToMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>
#include <mutex>
#include <utility>

// Qt orders a posted event with a lock and reference counts in its own library, which
// ThreadSanitizer does not see: without these marks it takes a job written on a worker and
// read on the GUI thread for a race.
#if defined(__SANITIZE_THREAD__)
#define TROVEX_TSAN_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TROVEX_TSAN_HANDOVER 1
#endif
#endif
#if defined(TROVEX_TSAN_HANDOVER)
#include <sanitizer/tsan_interface.h>
#endif

namespace fw {
namespace {

QEvent::Type JobEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class JobEvent final : public QEvent {
public:
    explicit JobEvent(std::function<void()> job) : QEvent(JobEventType()), job_(std::move(job))
    {
#if defined(TROVEX_TSAN_HANDOVER)
        __tsan_release(this);
#endif
    }
    // A dropped job's captures go here, on the thread that drops it.
    ~JobEvent() override { Acquire(); }
    JobEvent(const JobEvent&) = delete;
    JobEvent& operator=(const JobEvent&) = delete;

    void Run()
    {
        Acquire();
        if (job_) job_();
    }

private:
    void Acquire()
    {
#if defined(TROVEX_TSAN_HANDOVER)
        __tsan_acquire(this);
#endif
    }

    std::function<void()> job_;
};

// Lives on the GUI thread from the application object's making to its end.
class JobReceiver final : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != JobEventType()) return QObject::event(e);
        static_cast<JobEvent*>(e)->Run();
        return true;
    }
};

struct Gate {
    std::mutex mu;
    JobReceiver* receiver = nullptr;   // nil before the application object and after it
};

Gate& TheGate()
{
    static Gate* gate = new Gate;   // workers may post during static destruction
    return *gate;
}

void CloseGate()
{
    JobReceiver* receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(TheGate().mu);
        receiver = std::exchange(TheGate().receiver, nullptr);
    }
    // Jobs still queued for it are destroyed with it, unrun.
    delete receiver;
}

// Runs on the GUI thread while the application object is made; the application's end calls
// CloseGate before anything of it goes.
void OpenGate()
{
    auto* receiver = new JobReceiver;
    {
        std::lock_guard<std::mutex> lock(TheGate().mu);
        delete std::exchange(TheGate().receiver, receiver);
    }
    qAddPostRoutine(CloseGate);
}

}   // namespace

Q_COREAPP_STARTUP_FUNCTION(OpenGate)

void PostToMainThread(std::function<void()> job)
{
    auto event = std::make_unique<JobEvent>(std::move(job));
    {
        // Posting under the lock: the receiver cannot go between the check and the post.
        std::lock_guard<std::mutex> lock(TheGate().mu);
        if (JobReceiver* receiver = TheGate().receiver) {
            QCoreApplication::postEvent(receiver, event.release());
            return;
        }
    }
    // No application: `event` drops the job here, outside the lock.
}

}   // namespace fw
