#include "platform/fw/runtime/Thread.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/context/fiber.hpp>
#if !defined(BOOST_USE_UCONTEXT)
#include <boost/context/detail/exception.hpp>   // the ucontext fibers declare their own
#endif
#include <boost/context/protected_fixedsize_stack.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/runtime/RuntimeInternal.h"

// ThreadSanitizer keeps one shadow stack per OS thread; each fiber switch is told to it, or
// it takes the cooperative threads' frames for the GUI thread's and reports nonsense.
#if defined(__SANITIZE_THREAD__)
#define TROVEX_TSAN_FIBERS 1
#include <sanitizer/tsan_interface.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#if defined(BOOST_USE_UCONTEXT)
// The distribution's Boost.Context library is built for its assembly fibers; the ucontext ones
// (which the AddressSanitizer build uses) need this per-thread record of the running context.
namespace boost::context::detail {
fiber_activation_record*& fiber_activation_record::current() noexcept
{
    thread_local fiber_activation_record mainContext;
    thread_local fiber_activation_record* running = &mainContext;
    return running;
}
}   // namespace boost::context::detail
#endif

namespace fw {
namespace detail {

namespace ctx = boost::context;
using Clock = std::chrono::steady_clock;

namespace {
constexpr std::size_t kStackSize = 512 * 1024;

// A finished fiber's stack is kept for the next fiber, a few of them: a start makes a
// cooperative thread for each read of many windows, and each new stack cost a mapping, the
// first write of each of its pages and, at its end, an unmapping that interrupts every
// processor running one of the program's threads.
class KeptStack {
public:
    ctx::stack_context allocate()
    {
        {
            std::lock_guard<std::mutex> lock(Kept().m);
            if (Kept().count > 0) return Kept().stacks[--Kept().count];
        }
        return ctx::protected_fixedsize_stack(kStackSize).allocate();
    }
    void deallocate(ctx::stack_context& stack) noexcept
    {
        {
            std::lock_guard<std::mutex> lock(Kept().m);
            if (Kept().count < kKeptStacks) {
#if defined(__SANITIZE_ADDRESS__)
                // The ended fiber's frames that never returned leave their poison behind.
                ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(stack.sp) - stack.size, stack.size);
#endif
                Kept().stacks[Kept().count++] = stack;
                return;
            }
        }
        ctx::protected_fixedsize_stack(kStackSize).deallocate(stack);
    }

private:
    static constexpr std::size_t kKeptStacks = 8;
    struct Stacks {
        std::mutex m;
        std::array<ctx::stack_context, kKeptStacks> stacks{};
        std::size_t count = 0;
    };
    // Never destroyed: a fiber may end during the program's exit.
    static Stacks& Kept()
    {
        static auto* kept = new Stacks();
        return *kept;
    }
};

std::function<Clock::time_point()> gSliceClock;

Clock::time_point SliceNow() { return gSliceClock ? gSliceClock() : Clock::now(); }
}   // namespace

struct ThreadCore {
    Thread* owner = nullptr;
    std::shared_ptr<Thread> keepAlive;   // a running thread keeps its object
    ctx::fiber fiber;                    // the fiber while it is switched out
    ctx::fiber caller;                   // inside the fiber: where a switch-out goes
    int32_t state = Thread::Running;
    bool started = false;
    bool active = false;   // its stack is in use: it runs, or it resumed another fiber
    bool finished = false;
    bool killed = false;
    Clock::time_point wake{};
    Clock::time_point sliceStart{};
#if defined(TROVEX_TSAN_FIBERS)
    void* tsanFiber = nullptr;
    void* tsanCaller = nullptr;
#endif
};

class Scheduler {
public:
    static Scheduler& Instance()
    {
        // Never destroyed: fibers may outlive static destruction order otherwise.
        static Scheduler* s = new Scheduler;
        return *s;
    }

    ThreadCore* Current() const { return current_; }

    void Start(Thread* t)
    {
        if (t->core_ && !t->core_->finished) return;
        auto c = std::make_shared<ThreadCore>();
        c->owner = t;
        c->keepAlive = t->weak_from_this().lock();
        t->core_ = c;
        threads_.push_back(c);
        Update();
    }

    void Kill(const std::shared_ptr<ThreadCore>& c)
    {
        if (!c || c->finished) return;
        c->killed = true;
        if (c.get() == current_) {
            if (std::uncaught_exceptions() == 0) throw ThreadEndException();
            return;
        }
        if (!c->started) {
            Finish(c);
            return;
        }
        // A thread that is on the stack of switches (it resumed the caller) or waits for a
        // worker ends at its next yield; one that waits at a yield is unwound now.
        if (c->active || c->state == Thread::Waiting) return;
        c->state = Thread::Running;
        SwitchTo(c);
    }

    // Used when the object goes away or the application quits: the fiber must be gone
    // before we return.
    void KillNow(const std::shared_ptr<ThreadCore>& c)
    {
        if (!c || c->finished) return;
        c->killed = true;
        if (!c->started) {
            Finish(c);
            return;
        }
        if (c->active) {
            qFatal("fw::Thread destroyed while its own run is on the stack");
        }
        while (!c->finished) {
            if (c->state == Thread::Waiting) {
                ProcessEventsWithoutInput(true);
                continue;
            }
            c->state = Thread::Running;
            SwitchTo(c);
        }
    }

    void KillAll()
    {
        auto snapshot = threads_;
        for (auto& c : snapshot) {
            if (c->active) {
                c->killed = true;
                continue;
            }
            KillNow(c);
        }
    }

    void Suspend(const std::shared_ptr<ThreadCore>& c)
    {
        if (!c || c->finished) return;
        if (c->state != Thread::Running && c->state != Thread::Sleeping) return;
        c->state = Thread::Suspended;
        Update();
        if (c.get() == current_) SwitchOut(c.get(), true);
    }

    void Resume(const std::shared_ptr<ThreadCore>& c)
    {
        if (!c || c->finished) return;
        if (c->state == Thread::Suspended || c->state == Thread::Sleeping) {
            c->state = Thread::Running;
            Update();
        }
    }

    void Sleep(const std::shared_ptr<ThreadCore>& c, int32_t ms)
    {
        if (!c || c->finished) return;
        if (c->state == Thread::Waiting) return;
        c->state = Thread::Sleeping;
        c->wake = Clock::now() + std::chrono::milliseconds(std::max<int32_t>(ms, 0));
        Update();   // the wake timer is set before the thread goes
        if (c.get() == current_) SwitchOut(c.get(), true);
    }

    void Yield(bool force)
    {
        ThreadCore* c = current_;
        if (c) {
            if (force || SliceNow() - c->sliceStart >= Slice(c)) SwitchOut(c, true);
            else ThrowIfKilled(c);
            return;
        }
        // The main thread: give runnable threads a turn once its own slice is up.
        if (threads_.empty()) return;
        if (!force && SliceNow() - mainSliceStart_ < std::chrono::milliseconds(kThreadTimeSliceMs)) return;
        if (!AnyRunnable(Clock::now())) return;
        RunRound();
        mainSliceStart_ = SliceNow();
    }

    // The calling fiber waits (state Waiting) until `done` says so; no kill is raised
    // before then, because the waited-for work may still use the fiber's frames.
    void WaitInFiber(ThreadCore* c, const std::atomic<bool>& done)
    {
        while (!done.load()) {
            c->state = Thread::Waiting;
            SwitchOut(c, false);
        }
        c->state = Thread::Running;
        ThrowIfKilled(c);
    }

    // The calling fiber waits (state Waiting) until `ready` says so; a kill ends the wait.
    void WaitInFiberUntil(ThreadCore* c, const std::function<bool()>& ready)
    {
        while (!ready() && !c->killed) {
            c->state = Thread::Waiting;
            SwitchOut(c, false);
        }
        c->state = Thread::Running;
        ThrowIfKilled(c);
    }

    void WakeWaiting(const std::weak_ptr<ThreadCore>& w)
    {
        auto c = w.lock();
        if (c && !c->finished && c->state == Thread::Waiting) {
            c->state = Thread::Running;
            Update();
        }
    }

    std::shared_ptr<ThreadCore> Shared(ThreadCore* c) const
    {
        for (auto& t : threads_)
            if (t.get() == c) return t;
        return nullptr;
    }

private:
    Scheduler()
    {
        tick_ = new QTimer;
        tick_->setInterval(0);
        QObject::connect(tick_, &QTimer::timeout, [this] { RunRound(); });
        wake_ = new QTimer;
        wake_->setSingleShot(true);
        wake_->setTimerType(Qt::PreciseTimer);
        QObject::connect(wake_, &QTimer::timeout, [this] { RunRound(); });
    }

    static Clock::duration Slice(const ThreadCore* c)
    {
        int32_t p = c->owner ? std::clamp<int32_t>(c->owner->priority_, 1, 10) : 5;
        auto us = std::max<int64_t>(1000, int64_t(kThreadTimeSliceMs) * 1000 * p / 5);
        return std::chrono::microseconds(us);
    }

    static void ThrowIfKilled(ThreadCore* c)
    {
        if (c->killed && std::uncaught_exceptions() == 0) throw ThreadEndException();
    }

    bool Runnable(const ThreadCore* c, Clock::time_point now) const
    {
        if (c->finished || c->active) return false;
        return c->state == Thread::Running || (c->state == Thread::Sleeping && now >= c->wake);
    }

    bool AnyRunnable(Clock::time_point now) const
    {
        return std::any_of(threads_.begin(), threads_.end(), [&](const auto& c) { return Runnable(c.get(), now); });
    }

    void RunRound()
    {
        auto snapshot = threads_;
        for (auto& c : snapshot) {
            if (!Runnable(c.get(), Clock::now())) continue;
            c->state = Thread::Running;
            SwitchTo(c);
        }
        Update();
    }

    void SwitchTo(const std::shared_ptr<ThreadCore>& c)
    {
        std::shared_ptr<ThreadCore> hold = c;
        if (!c->started) {
            c->started = true;
            ThreadCore* raw = c.get();
            c->fiber = ctx::fiber(std::allocator_arg, KeptStack(),
                                  [raw](ctx::fiber&& caller) { return Entry(raw, std::move(caller)); });
        }
        ThreadCore* previous = current_;
        current_ = c.get();
        c->active = true;
        c->sliceStart = SliceNow();
#if defined(TROVEX_TSAN_FIBERS)
        if (!c->tsanFiber) c->tsanFiber = __tsan_create_fiber(0);
        c->tsanCaller = __tsan_get_current_fiber();
        __tsan_switch_to_fiber(c->tsanFiber, 0);
#endif
        c->fiber = std::move(c->fiber).resume();
        c->active = false;
        current_ = previous;
        if (c->finished) Finish(c);
    }

    void SwitchOut(ThreadCore* c, bool raiseKill)
    {
        if (raiseKill) {
            // Unwinding already (a destructor yields): finish the unwinding first.
            if (c->killed && std::uncaught_exceptions() > 0) return;
            ThrowIfKilled(c);
        }
#if defined(TROVEX_TSAN_FIBERS)
        __tsan_switch_to_fiber(c->tsanCaller, 0);
#endif
        c->caller = std::move(c->caller).resume();
        if (raiseKill) ThrowIfKilled(c);
    }

    static ctx::fiber Entry(ThreadCore* c, ctx::fiber&& caller)
    {
        c->caller = std::move(caller);
        std::exception_ptr error;
        try {
            if (!c->killed && c->owner) c->owner->Event_Run();
        } catch (const ThreadEndException&) {
        } catch (const ctx::detail::forced_unwind&) {
            throw;
        } catch (...) {
            error = std::current_exception();
        }
        // Reported while the thread still runs, outside the handler above: a dialog the report
        // shows goes to the main context and this thread waits for its answer.
        if (error) {
            try {
                ReportUnhandledException(error);
            } catch (const ctx::detail::forced_unwind&) {
                throw;
            } catch (...) {}
        }
        c->finished = true;
#if defined(TROVEX_TSAN_FIBERS)
        __tsan_switch_to_fiber(c->tsanCaller, 0);
#endif
        return std::move(c->caller);
    }

    void Finish(const std::shared_ptr<ThreadCore>& c)
    {
        c->finished = true;
#if defined(TROVEX_TSAN_FIBERS)
        if (c->tsanFiber) __tsan_destroy_fiber(std::exchange(c->tsanFiber, nullptr));
#endif
        c->state = Thread::NotRunning;
        threads_.erase(std::remove(threads_.begin(), threads_.end(), c), threads_.end());
        std::shared_ptr<Thread> keep = std::move(c->keepAlive);
        keep.reset();   // may destroy the thread object now that its run is over
        Update();
    }

    // Keeps the zero timer on while a thread can run, and the wake timer set for the
    // first sleeper.
    void Update()
    {
        if (!QCoreApplication::instance()) return;
        auto now = Clock::now();
        bool runnable = false;
        Clock::time_point firstWake = Clock::time_point::max();
        for (auto& c : threads_) {
            if (c->finished) continue;
            if (c->state == Thread::Running && !c->active) runnable = true;
            if (c->state == Thread::Sleeping) {
                if (c->wake <= now && !c->active) runnable = true;
                firstWake = std::min(firstWake, c->wake);
            }
        }
        if (runnable) {
            if (!tick_->isActive()) tick_->start();
        } else if (tick_->isActive()) {
            tick_->stop();
        }
        if (firstWake != Clock::time_point::max() && firstWake > now) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(firstWake - now).count();
            wake_->start(int(std::min<int64_t>(ms, 24 * 3600 * 1000)));
        } else {
            wake_->stop();
        }
    }

    std::vector<std::shared_ptr<ThreadCore>> threads_;
    ThreadCore* current_ = nullptr;
    QTimer* tick_ = nullptr;
    QTimer* wake_ = nullptr;
    Clock::time_point mainSliceStart_{};
};

}   // namespace detail

using detail::Scheduler;

Thread::Thread()
{
    State.Bind([this] { return core_ && !core_->finished ? core_->state : int32_t(NotRunning); },
               [](const int32_t&) {});
    Priority.Bind([this] { return priority_; },
                  [this](const int32_t& p) { priority_ = std::clamp<int32_t>(p, 1, 10); });
}

Thread::~Thread()
{
    if (core_ && !core_->finished) Scheduler::Instance().KillNow(core_);
    if (core_) core_->owner = nullptr;
}

void Thread::Run() { Scheduler::Instance().Start(this); }
void Thread::Kill() { Scheduler::Instance().Kill(core_); }
void Thread::Suspend() { Scheduler::Instance().Suspend(core_); }
void Thread::Resume() { Scheduler::Instance().Resume(core_); }
void Thread::Sleep(int32_t milliseconds) { Scheduler::Instance().Sleep(core_, milliseconds); }
namespace {
// Set on the OS threads of RunOnWorkerThread: code shared with the GUI thread (a folder
// read) yields there, and a worker has no fibers to switch to.
thread_local bool tOnWorker = false;
}   // namespace

void Thread::YieldNow()
{
    if (!tOnWorker) Scheduler::Instance().Yield(false);
}
void Thread::YieldToNextThread()
{
    if (!tOnWorker) Scheduler::Instance().Yield(true);
}

Thread* Thread::Current()
{
    auto* c = Scheduler::Instance().Current();
    return c ? c->owner : nullptr;
}

Thread* CurrentThread() { return Thread::Current(); }

void SetSliceClockForTesting(std::function<std::chrono::steady_clock::time_point()> now)
{
    detail::gSliceClock = std::move(now);
}

void KillAllThreads() { Scheduler::Instance().KillAll(); }

namespace {
// The worker OS threads. What their work uses (the libraries' statics, ours, the application's
// state) goes as the program ends, so the application's end waits for the work to end.
// A worker that ends its work waits for more, until the process ends or AwaitWorkerThreads
// sends it away: work comes in bursts (a window's reads and looks), and starting a thread costs
// more than most of it. A worker waiting touches nothing, so it may stay while the program
// ends. Threads started by the thousand in one process also crash the leak checker's runtime
// (GCC 12's): it keeps a record of every thread ever started, and grows its table of them
// while the other threads' allocations read it without its lock.
struct Workers {
    std::mutex mu;
    std::condition_variable ended;                    // no work running, or a worker left
    std::condition_variable queued;                   // work for the idle workers, or they are sent away
    int running = 0;                                  // handed out, not yet done
    int idle = 0;                                     // workers waiting for work
    uint64_t sendings = 0;                            // raised to end the idle workers
    std::deque<std::function<void()>> waiting;        // work an idle worker takes
    std::map<std::thread::id, std::thread> started;   // not yet ended, not given up on
    std::vector<std::thread> done;                    // ended, to be joined
};

std::atomic<uint64_t> gWorkNumbers{0};
thread_local uint64_t tWorkNumber = 0;

Workers& TheWorkers()
{
    static auto* workers = new Workers;   // a worker given up on may end during static destruction
    return *workers;
}

// The work counts as done once everything it held is released: a capture's last reference may
// free what the program's end also frees.
void WorkerLoop(Workers& workers, std::function<void()> run)
{
    tOnWorker = true;
    for (;;) {
        tWorkNumber = ++gWorkNumbers;
        run();
        run = nullptr;
        std::unique_lock<std::mutex> lock(workers.mu);
        if (--workers.running == 0) workers.ended.notify_all();
        if (workers.idle < kWorkersKept) {
            const uint64_t sending = workers.sendings;
            ++workers.idle;
            workers.queued.wait(lock, [&] { return !workers.waiting.empty() || workers.sendings != sending; });
            --workers.idle;
            if (!workers.waiting.empty()) {
                run = std::move(workers.waiting.front());
                workers.waiting.pop_front();
                continue;
            }
        }
        // The worker finds itself among the started ones: it was entered there before its
        // first work could end.
        if (auto self = workers.started.find(std::this_thread::get_id()); self != workers.started.end()) {
            workers.done.push_back(std::move(self->second));
            workers.started.erase(self);
        }
        workers.ended.notify_all();
        return;
    }
}

// Hands `work` to an idle worker OS thread, or starts one for it.
void LaunchWorker(std::function<void()> work)
{
    Workers& workers = TheWorkers();
    std::vector<std::thread> join;
    {
        std::lock_guard<std::mutex> lock(workers.mu);
        ++workers.running;
        if (workers.idle > static_cast<int>(workers.waiting.size())) {
            workers.waiting.push_back(std::move(work));
            workers.queued.notify_one();
        } else {
            std::thread worker([work = std::move(work), &workers]() mutable { WorkerLoop(workers, std::move(work)); });
            const std::thread::id id = worker.get_id();
            workers.started.emplace(id, std::move(worker));
        }
        join.swap(workers.done);
    }
    // The ones that ended are at most a moment from their end.
    for (std::thread& t : join) t.join();
}
}   // namespace

uint64_t WorkerWorkNumber() { return tWorkNumber; }

int WorkersWaitingForWork()
{
    Workers& workers = TheWorkers();
    std::lock_guard<std::mutex> lock(workers.mu);
    return workers.idle;
}

bool AwaitWorkerWork(std::chrono::milliseconds patience)
{
    Workers& workers = TheWorkers();
    std::unique_lock<std::mutex> lock(workers.mu);
    return workers.ended.wait_for(lock, patience, [&workers] { return workers.running == 0; });
}

bool AwaitWorkerThreads(std::chrono::milliseconds patience)
{
    const bool all = AwaitWorkerWork(patience);
    Workers& workers = TheWorkers();
    std::vector<std::thread> join;
    {
        std::unique_lock<std::mutex> lock(workers.mu);
        // The idle ones end at once.
        ++workers.sendings;
        workers.queued.notify_all();
        workers.ended.wait_for(lock, patience, [&workers] { return workers.idle == 0; });
        join.swap(workers.done);
        // One that does not end in time, held by a disk that does not answer, is given up on.
        for (auto& [id, t] : workers.started) t.detach();
        workers.started.clear();
    }
    for (std::thread& t : join) t.join();
    return all;
}

void RunOnWorkerThread(std::function<void()> work, WorkerWait wait)
{
    // Held by the caller and the worker; whichever lets go last frees it. The count is ours,
    // not a shared_ptr's: a release in a library built without the thread sanitizer would
    // hide from it that the caller was done with the job before the worker freed it.
    struct Job {
        std::function<void()> work;
        std::exception_ptr error;
        std::atomic<bool> done{false};
        std::atomic<bool> woken{false};   // the worker's last step, the wake-up, is posted
        std::atomic<int> holders{2};
        static void Release(Job* job)
        {
            if (job->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete job;
        }
    };
    QObject* app = QCoreApplication::instance();
    if (!app) {
        work();   // no event loop to keep alive
        return;
    }
    auto* job = new Job;
    job->work = std::move(work);
    struct Hold {
        Job* job;
        ~Hold() { Job::Release(job); }
    } hold{job};

    auto& scheduler = Scheduler::Instance();
    detail::ThreadCore* current = scheduler.Current();
    std::weak_ptr<detail::ThreadCore> waiter = current ? scheduler.Shared(current) : nullptr;

    try {
        LaunchWorker([job, waiter] {
            try {
                job->work();
            } catch (...) {
                job->error = std::current_exception();
            }
            job->done.store(true);
            // Wakes the GUI thread; the waiting fiber becomes runnable again there.
            PostToMainThread([waiter] { Scheduler::Instance().WakeWaiting(waiter); });
            job->woken.store(true);
            Job::Release(job);
        });
    } catch (...) {
        Job::Release(job);   // no worker: its hold goes too
        throw;
    }

    if (current) {
        scheduler.WaitInFiber(current, job->done);
    } else {
        while (!job->done.load()) {
            if (wait == WorkerWait::TakeInput) detail::ProcessEventsTakingInput(true);
            else detail::ProcessEventsWithoutInput(true);
        }
    }
    // The worker is done with everything but the job once its wake-up is posted, which takes
    // a moment at most; a caller that ends the program next must not end it under the worker.
    while (!job->woken.load()) std::this_thread::yield();
    job->work = nullptr;   // what the work holds goes on the caller's thread
    if (job->error) std::rethrow_exception(job->error);
}

void StartOnWorkerThread(std::function<void()> work) { LaunchWorker(std::move(work)); }

struct WorkerNotice::State {
    std::atomic<bool> posted{false};
    std::weak_ptr<detail::ThreadCore> waiter;   // read and written on the GUI thread only
};

WorkerNotice::WorkerNotice() : state_(std::make_shared<State>()) {}
WorkerNotice::~WorkerNotice() = default;

void WorkerNotice::Post()
{
    if (state_->posted.exchange(true)) return;
    std::weak_ptr<State> weak = state_;
    PostToMainThread([weak] {
        if (auto s = weak.lock()) Scheduler::Instance().WakeWaiting(s->waiter);
    });
}

bool WorkerNotice::Wait(int32_t timeoutMs)
{
    if (state_->posted.exchange(false)) return true;
    if (timeoutMs <= 0 || !QCoreApplication::instance()) return false;
    auto& scheduler = Scheduler::Instance();
    detail::ThreadCore* current = tOnWorker ? nullptr : scheduler.Current();
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    std::weak_ptr<detail::ThreadCore> waiter = current ? scheduler.Shared(current) : nullptr;
    QObject::connect(&timer, &QTimer::timeout, [&timedOut, waiter] {
        timedOut = true;
        Scheduler::Instance().WakeWaiting(waiter);
    });
    timer.start(timeoutMs);
    if (current) {
        state_->waiter = waiter;
        struct Clear {
            State& s;
            ~Clear() { s.waiter.reset(); }
        } clear{*state_};
        scheduler.WaitInFiberUntil(current, [&] { return timedOut || state_->posted.load(); });
    } else {
        while (!timedOut && !state_->posted.load()) detail::ProcessEventsWithoutInput(true);
    }
    return state_->posted.exchange(false);
}

void RunOnMainContext(const std::function<void()>& work)
{
    auto& scheduler = Scheduler::Instance();
    detail::ThreadCore* current = scheduler.Current();
    QObject* app = QCoreApplication::instance();
    if (!current || tOnWorker || !app) {
        work();
        return;
    }
    struct Job {
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    auto job = std::make_shared<Job>();
    std::weak_ptr<detail::ThreadCore> waiter = scheduler.Shared(current);
    // `work` lives in the waiting fiber's frame, which stays put until `done` is set.
    const std::function<void()>* call = &work;
    PostToMainThread([job, waiter, call] {
        try {
            (*call)();
        } catch (...) {
            job->error = std::current_exception();
        }
        job->done.store(true);
        Scheduler::Instance().WakeWaiting(waiter);
    });
    scheduler.WaitInFiber(current, job->done);
    if (job->error) std::rethrow_exception(job->error);
}

}   // namespace fw
