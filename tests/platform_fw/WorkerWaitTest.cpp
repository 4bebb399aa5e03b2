// How the main thread waits for a worker: with input held back or taken, and the test hold
// that stops the work half-way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/GuiFixture.h"

namespace {

// Counts the key presses it gets, and how many came while a worker was held.
class KeyCounter : public QObject {
public:
    int keys = 0;
    int whileHeld = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QObject::event(e);
        ++keys;
        if (fw::WorkerHeld()) ++whileHeld;
        return true;
    }
};

// A key posted while the worker is held; the worker is let go once the loop has had a turn.
void PostKeyDuringWork(KeyCounter& target, fw::WorkerWait wait)
{
    fw::HoldWorkerAt(1);
    bool posted = false;
    int turnsAfter = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!fw::WorkerHeld()) return;
        if (!posted) {
            posted = true;
            QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            return;
        }
        if (++turnsAfter == 20) fw::ReleaseWorker();
    });
    poll.start(1);
    fw::RunOnWorkerThread([] { fw::WorkerCheckpoint(); }, wait);
    poll.stop();
    EXPECT_TRUE(posted);
}

TEST(WorkerWait, InputIsTakenOnlyWhenAsked)
{
    struct Case {
        const char* what;
        fw::WorkerWait wait;
        int keysDuringWait;
    };
    for (const Case& c :
         {Case{"held back", fw::WorkerWait::HoldInput, 0}, Case{"taken", fw::WorkerWait::TakeInput, 1}}) {
        SCOPED_TRACE(c.what);
        KeyCounter target;
        PostKeyDuringWork(target, c.wait);
        EXPECT_EQ(target.whileHeld, c.keysDuringWait);
        // Input held back is not lost: it comes once the wait is over.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return target.keys == 1; }, 2000));
    }
}

TEST(WorkerWait, TheHoldStopsTheWorkAtTheCheckpointAskedFor)
{
    std::atomic<int> steps{0};
    fw::HoldWorkerAt(3);
    int seenWhenHeld = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seenWhenHeld >= 0 || !fw::WorkerHeld()) return;
        seenWhenHeld = steps.load();
        fw::ReleaseWorker();
    });
    poll.start(1);
    fw::RunOnWorkerThread([&] {
        for (int i = 0; i < 5; ++i) {
            ++steps;
            fw::WorkerCheckpoint();
        }
    });
    EXPECT_EQ(seenWhenHeld, 3);
    EXPECT_EQ(steps.load(), 5);
    EXPECT_FALSE(fw::WorkerHeld());
}

TEST(WorkerWait, ReleaseDisarmsAHoldNoWorkerReached)
{
    fw::HoldWorkerAt(1);
    fw::ReleaseWorker();
    std::atomic<bool> done{false};
    fw::RunOnWorkerThread([&] {
        fw::WorkerCheckpoint();
        done = true;
    });
    EXPECT_TRUE(done.load());
}

// A program that ends while a worker is half-way: the application object's end waits until
// the worker has finished and let go of what its work held, so none of it runs on while the
// program's and the libraries' statics go.
TEST(WorkerWait, TheApplicationsEndWaitsForAWorkerStillRunning)
{
    // Its disk answers only once the program is ending.
    class EndingApp : public TestApp {
    public:
        ~EndingApp() override { fw::ReleaseWorker(); }
    };
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> heldByWork = held;
    const auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        EndingApp app;
        fw::HoldWorkerAt(1);
        fw::StartOnWorkerThread([held = std::move(held), finished] {
            fw::WorkerCheckpoint();
            *held = 1;
            finished->store(true);
        });
        ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkerHeld(); }));
    }
    EXPECT_TRUE(finished->load());
    EXPECT_TRUE(heldByWork.expired());
}

// Work that comes after other work has ended runs on the worker left from it, also after an
// application object's end: a process starts a thread per burst of work at most once. The
// process's end (AwaitWorkerThreads) ends the workers left waiting.
TEST(WorkerWait, LaterWorkTakesTheWorkerLeftAndTheProcessEndEndsIt)
{
    // Workers that earlier tests left waiting go first.
    fw::AwaitWorkerThreads(std::chrono::seconds(5));
    // Set as the worker's thread ends.
    struct Ending {
        std::atomic<bool>* ended;
        ~Ending() { ended->store(true); }
    };
    static std::atomic<bool> ended{false};
    ended = false;
    std::vector<pid_t> ran;
    // The caller goes on as soon as the work is done; the worker waits for more a moment later.
    const auto runOnce = [&ran] {
        fw::RunOnWorkerThread([&ran] {
            thread_local Ending ending{&ended};
            ran.push_back(::gettid());
        });
        ASSERT_TRUE(testsupport::WaitUntil([] { return fw::WorkersWaitingForWork() == 1; }));
    };
    for (int app = 0; app < 2; ++app) {
        TestApp testApp;
        for (int i = 0; i < 2; ++i) runOnce();
    }
    ASSERT_EQ(ran.size(), 4u);
    for (const pid_t tid : ran) EXPECT_EQ(tid, ran[0]);
    EXPECT_FALSE(ended.load());
    EXPECT_EQ(fw::WorkersWaitingForWork(), 1);
    EXPECT_TRUE(fw::AwaitWorkerThreads(std::chrono::seconds(5)));
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(fw::WorkersWaitingForWork(), 0);
}

// A burst of more work at once than workers are kept leaves only as many waiting; the others end.
TEST(WorkerWait, ABurstLeavesAtMostTheWorkersKept)
{
    fw::AwaitWorkerThreads(std::chrono::seconds(5));
    struct Ending {
        std::atomic<int>* ended;
        ~Ending() { ++*ended; }
    };
    static std::atomic<int> ended{0};
    ended = 0;
    // Each piece waits until all have started, so each has a thread of its own.
    constexpr int kBurst = fw::kWorkersKept + 3;
    auto started = std::make_shared<std::atomic<int>>(0);
    TestApp app;
    for (int i = 0; i < kBurst; ++i) {
        fw::StartOnWorkerThread([started] {
            thread_local Ending ending{&ended};
            ++*started;
            while (started->load() < kBurst) std::this_thread::yield();
        });
    }
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return ended.load() == 3 && fw::WorkersWaitingForWork() == fw::kWorkersKept; }));
    EXPECT_TRUE(fw::AwaitWorkerThreads(std::chrono::seconds(5)));
    EXPECT_EQ(ended.load(), kBurst);
}

}   // namespace
