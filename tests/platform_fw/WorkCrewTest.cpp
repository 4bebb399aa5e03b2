#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/fw/runtime/WorkCrew.h"

namespace {

// Every call of a run runs once, each run on the caller and every helper: a call waits until
// as many threads as the crew has are inside calls, so none can take a second one before all
// have taken theirs. (The wait gives up after a minute, so that a crew that lost a thread fails
// instead of hanging.)
TEST(WorkCrewTest, EveryCallRunsOnceAndTheCallerWorksBesideEveryHelper)
{
    constexpr unsigned kHelpers = 3;
    fw::WorkCrew crew(kHelpers);
    for (int run = 0; run < 3; ++run) {
        std::vector<std::atomic<int>> calls(kHelpers + 1);
        std::mutex m;
        std::condition_variable arrival;
        std::set<std::thread::id> threads;
        bool allArrived = true;
        crew.Run(calls.size(), [&](size_t i) {
            std::unique_lock<std::mutex> lock(m);
            threads.insert(std::this_thread::get_id());
            arrival.notify_all();
            if (!arrival.wait_for(lock, std::chrono::minutes(1), [&] { return threads.size() == kHelpers + 1; }))
                allArrived = false;
            ++calls[i];
        });
        EXPECT_TRUE(allArrived);
        for (const auto& c : calls) EXPECT_EQ(c.load(), 1);
        EXPECT_EQ(threads.size(), kHelpers + 1u);
        EXPECT_TRUE(threads.count(std::this_thread::get_id()));
    }
    // A run of nothing returns at once.
    crew.Run(0, [](size_t) { ADD_FAILURE() << "no call expected"; });
}

// With one processor, every call runs on the processor the crew was made on, and the caller
// has its own processors back after the run.
TEST(WorkCrewTest, OnOneProcessorEveryCallKeepsToItAndTheCallerGetsItsOwnBack)
{
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < 2) GTEST_SKIP() << "a single processor shows nothing";
    if (::sched_setaffinity(0, sizeof mine, &mine) != 0) GTEST_SKIP() << "threads cannot be pinned here";

    fw::WorkCrew crew(2, true);
    std::mutex m;
    std::vector<cpu_set_t> seen;
    crew.Run(64, [&](size_t) {
        cpu_set_t set;
        ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(set);
    });
    ASSERT_EQ(seen.size(), 64u);
    for (const cpu_set_t& set : seen) {
        ASSERT_EQ(CPU_COUNT(&set), 1);
        EXPECT_TRUE(CPU_EQUAL(&set, &seen[0]));
    }
    cpu_set_t after;
    ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&mine, &after));
}

}   // namespace
