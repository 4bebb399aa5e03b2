// Work handed from worker threads to the GUI thread: where, how often and in what order it runs,
// and what becomes of it once the application has gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fw/runtime/PostToMainThread.h"
#include "support/EventWait.h"

namespace {

TEST(PostToMainThread, WorkersJobsRunOnceEachOnTheGuiThreadInEachWorkersOrder)
{
    constexpr int kWorkers = 4;
    constexpr int kJobsEach = 300;
    struct Ran {
        int worker;
        int seq;
        bool onGuiThread;
        int payloadSum;
    };
    std::vector<Ran> ran;   // touched by the jobs only, on the GUI thread
    const std::thread::id gui = std::this_thread::get_id();

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([w, gui, &ran] {
            for (int seq = 0; seq < kJobsEach; ++seq) {
                // Made and written here, read and freed on the GUI thread.
                auto payload = std::make_unique<std::vector<int>>(8);
                std::iota(payload->begin(), payload->end(), seq);
                fw::PostToMainThread(
                    [w, seq, gui, &ran, payload = std::shared_ptr<std::vector<int>>(std::move(payload))] {
                        ran.push_back({w, seq, std::this_thread::get_id() == gui,
                                       std::accumulate(payload->begin(), payload->end(), 0)});
                    });
            }
        });
    for (auto& t : workers) t.join();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ran.size() >= size_t(kWorkers * kJobsEach); }));
    testsupport::RunEventsFor(20);   // a job run twice would show now
    ASSERT_EQ(ran.size(), size_t(kWorkers * kJobsEach));

    std::vector<int> next(kWorkers, 0);
    for (const Ran& r : ran) {
        EXPECT_TRUE(r.onGuiThread);
        ASSERT_EQ(r.seq, next[r.worker]) << "worker " << r.worker;
        ++next[r.worker];
        EXPECT_EQ(r.payloadSum, 8 * r.seq + 28);
    }
}

TEST(PostToMainThread, JobsKeepTheirPlaceAmongOtherPostedWork)
{
    std::string order;
    fw::PostToMainThread([&] { order += 'a'; });
    QMetaObject::invokeMethod(
        qApp, [&] { order += 'b'; }, Qt::QueuedConnection);
    fw::PostToMainThread([&] { order += 'c'; });
    QMetaObject::invokeMethod(
        qApp, [&] { order += 'd'; }, Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, "abcd");
}

// Posts one job that is still queued when the application object goes, one from a worker and
// one from this thread after it went; then ends the process, telling what became of them. The
// test program's application object lives in main(): it is ended here, and the process ends
// without returning to it.
[[noreturn]] void PostAcrossTheApplicationsEnd()
{
    struct Counts {
        int ran = 0;
        int destroyed = 0;
    };
    auto counts = std::make_shared<Counts>();
    // Counts the job's end, run or not, when its captures go.
    struct Mark {
        std::shared_ptr<Counts> counts;
        explicit Mark(std::shared_ptr<Counts> c) : counts(std::move(c)) {}
        ~Mark() { ++counts->destroyed; }
    };
    auto job = [counts] { return [counts, mark = std::make_shared<Mark>(counts)] { ++counts->ran; }; };
    fw::PostToMainThread(job());
    static_cast<QApplication*>(QCoreApplication::instance())->~QApplication();
    std::thread([&] { fw::PostToMainThread(job()); }).join();
    fw::PostToMainThread(job());
    std::fprintf(stderr, "ran %d, dropped %d\n", counts->ran, counts->destroyed);
    std::_Exit(counts->ran == 0 && counts->destroyed == 3 ? 0 : 1);
}

TEST(PostToMainThreadDeathTest, JobsQueuedWhenTheApplicationGoesOrPostedAfterAreDroppedUnrun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PostAcrossTheApplicationsEnd(), ::testing::ExitedWithCode(0), "ran 0, dropped 3");
}

}   // namespace
