#pragma once

// A few worker OS threads sharing out a list of calls with the thread that hands it to them:
// the copy and delete engine's way to keep several system calls waiting on a device at once.
// The calls run off the GUI thread: none may touch Qt or program state.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {

// Runs work(i) for i in [0, n) on a few threads, the caller's among them, and returns
// once every call has returned.
class WorkCrew {
public:
    // With `oneProcessor`, the helpers, and the caller during a run, keep to the processor the
    // crew was made on: for calls that mostly wait on a device, where a processor left idle by
    // each wait costs more to wake than the call itself (in a virtual machine above all), while
    // threads sharing one hand it to each other.
    explicit WorkCrew(unsigned helpers, bool oneProcessor = false);
    ~WorkCrew();
    WorkCrew(const WorkCrew&) = delete;
    WorkCrew& operator=(const WorkCrew&) = delete;

    void Run(size_t n, const std::function<void(size_t)>& work);

private:
    size_t Work(size_t n, const std::function<void(size_t)>& work);
    void Serve();

    const int cpu_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    bool quit_ = false, open_ = false;
    uint64_t generation_ = 0;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t n_ = 0;
    std::atomic<size_t> next_{0};
    size_t finished_ = 0, active_ = 0;
};

}   // namespace fw
