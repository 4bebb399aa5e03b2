#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Property.h"

namespace fw {

namespace detail {
struct ThreadCore;
class Scheduler;
}   // namespace detail

// The framework's cooperative thread. `Run` starts it; its body, `Event_Run`, runs on a
// fiber of the GUI thread and gives way to the event loop and to other threads only where
// it yields (`YieldNow`, `Sleep`, `Suspend`, `fw::YieldToEventLoop`). No locks are needed.
//
// A thread that is running keeps itself alive: when the object is owned by a shared
// pointer (fw::Ref / fw::New), dropping the last outside reference while it runs leaves it
// running to its end, as the framework did. An object destroyed otherwise while its fiber
// is alive is killed first: the fiber unwinds (ThreadEndException) before the memory goes.
class Thread : public std::enable_shared_from_this<Thread> {
public:
    // Values of `State`, as the framework numbered them.
    enum : int32_t { Running = 0, Waiting = 1, Suspended = 2, Sleeping = 3, NotRunning = 4 };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; `Event_Run` begins at the next turn of the scheduler. Calling Run
    // while the previous run has not ended does nothing.
    void Run();
    // Ends the thread: a ThreadEndException is raised at its next yield (at once when a
    // thread kills itself) so that destructors in its frames run. When the thread waits at
    // a yield, Kill unwinds it before returning.
    void Kill();
    void Suspend();                     // stops scheduling it until Resume; a thread suspending itself yields
    void Resume();                      // continues a suspended or sleeping thread
    void Sleep(int32_t milliseconds);   // the thread waits; the GUI thread never sleeps

    Property<int32_t> State;      // read only: Running, Waiting, Suspended, Sleeping, NotRunning
    Property<int32_t> Priority;   // 1..10, default 5; the time slice grows with it

    // Cheap yield: switches only when the current thread's time slice is used up. On the
    // main thread it lets runnable threads have a turn once the main thread's slice is up.
    static void YieldNow();
    // Always gives up the rest of the slice (the framework's YieldToNextThread).
    static void YieldToNextThread();

    // The running fw::Thread, nil on the main thread.
    static Thread* Current();

protected:
    // The thread's body (the framework's Run event).
    virtual void Event_Run() = 0;

private:
    friend class detail::Scheduler;
    std::shared_ptr<detail::ThreadCore> core_;
    int32_t priority_ = 5;
};

// Time slice of a thread at the default priority, in milliseconds.
constexpr int32_t kThreadTimeSliceMs = 4;

// Test seam: the scheduler measures time slices by what `now` gives until it is reset with
// nullptr (sleeps keep the steady clock).
void SetSliceClockForTesting(std::function<std::chrono::steady_clock::time_point()> now);

}   // namespace fw
