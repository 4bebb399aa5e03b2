/*
 * Shares out the indices of one run through an atomic counter, from which the caller and the
 * helpers draw until it reaches n. Run publishes the work under the mutex with a new generation
 * number, wakes the helpers and takes part itself. It then waits until the finished calls add up
 * to n and no helper is active. The crew holds the state of a single run, so runs must not
 * overlap.
 */
#include "platform/fw/runtime/WorkCrew.h"

#include <sched.h>

#include "platform/fw/runtime/Processors.h"

namespace fw {

WorkCrew::WorkCrew(unsigned helpers, bool oneProcessor) : cpu_(oneProcessor ? ::sched_getcpu() : -1)
{
    for (unsigned i = 0; i < helpers; ++i) {
        threads_.emplace_back([this] { Serve(); });
        if (cpu_ >= 0) PinThread(threads_.back(), cpu_);
    }
}

WorkCrew::~WorkCrew()
{
    {
        // Setting the flag under the mutex keeps a helper that has just tested its wait condition
        // from missing the wake-up and blocking join.
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkCrew::Run(size_t n, const std::function<void(size_t)>& work)
{
    {
        std::lock_guard<std::mutex> lock(m_);
        work_ = &work;
        n_ = n;
        next_ = 0;
        finished_ = 0;
        open_ = true;
        ++generation_;
    }
    wake_.notify_all();
    size_t mine = 0;
    {
        OnProcessor keep(cpu_);
        mine = Work(n, work);
    }
    std::unique_lock<std::mutex> lock(m_);
    finished_ += mine;
    // The active count matters even when all calls are finished: a helper may still be about to
    // draw from next_, and resetting the counter for another run would hand it an index for the
    // old work.
    done_.wait(lock, [&] { return finished_ == n && active_ == 0; });
    // No helper joins this run once it is closed, so none calls `work` after.
    open_ = false;
}

size_t WorkCrew::Work(size_t n, const std::function<void(size_t)>& work)
{
    size_t count = 0;
    // Each fetch_add yields a distinct index, so no call runs twice. Relaxed order suffices
    // because the mutex publishes the work and the finished counts.
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < n; ++count) work(i);
    return count;
}

void WorkCrew::Serve()
{
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        // The generation test stops a helper from rejoining a run it has served; open_ stops a
        // late waker from using a work_ pointer whose run has returned.
        wake_.wait(lock, [&] { return quit_ || (open_ && generation_ != seen); });
        if (quit_) return;
        seen = generation_;
        const std::function<void(size_t)>& work = *work_;
        const size_t n = n_;
        ++active_;
        lock.unlock();
        const size_t mine = Work(n, work);
        lock.lock();
        finished_ += mine;
        --active_;
        done_.notify_one();
    }
}

}   // namespace fw
