#pragma once

// Keeping threads on one processor, for work that mostly waits on a device (WorkCrew).
// Where the system refuses, the threads simply run where the scheduler puts them.

#include <sched.h>

#include <thread>

namespace fw {

// Keeps `thread` on processor `cpu` from now on.
void PinThread(std::thread& thread, int cpu);

// Keeps the calling thread on one processor while it lives, then gives it back the set it
// had; does nothing when that processor is not allowed to it (-1: none).
class OnProcessor {
public:
    explicit OnProcessor(int cpu);
    ~OnProcessor();
    OnProcessor(const OnProcessor&) = delete;
    OnProcessor& operator=(const OnProcessor&) = delete;

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

}   // namespace fw
