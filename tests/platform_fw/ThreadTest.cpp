/*
 * Checks cooperative threads, timers and event-loop yielding against a live Qt event loop. A
 * typical test builds a LambdaThread whose body writes to the test's locals, starts it with Run,
 * and then calls WaitUntil, during which the scheduled threads and timers make progress. Those
 * bodies run as fibers that give up control only at a yield, sleep, suspend or worker wait, so
 * plain bools, ints and strings are enough to share state with the test. Only what a
 * RunOnWorkerThread job shares while it is still running needs an atomic. Yield interval, slice
 * clock and exception handler are process-wide settings, so the tests that change them have to
 * leave usable values behind for later ones.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/runtime/Timer.h"
#include "support/EventWait.h"
#include "support/LambdaThread.h"

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::WaitUntil;

// Spins instead of sleeping, so the caller keeps control for the whole period: it consumes the
// thread's slice, and neither another fiber nor a timer can run in the meantime.
void BusyFor(std::chrono::microseconds d)
{
    auto end = Clock::now() + d;
    while (Clock::now() < end) {}
}

using testsupport::LambdaThread;

// Sets the bool when it is destroyed. As the first local of a thread body it shows that the stack
// was really unwound, not merely abandoned, when the thread was ended. The bool must outlive the
// thread.
struct Flag {
    explicit Flag(bool* f) : f_(f) {}
    ~Flag() { *f_ = true; }
    bool* f_;
};

// Keeps an unhandled-exception handler installed for one scope. The handlers used here capture
// test locals by reference, so they must be gone before those locals are. Leaving the scope clears
// the handler and does not bring back an earlier one, so these scopes don't nest.
struct HandlerScope {
    explicit HandlerScope(fw::UnhandledExceptionHandler h) { fw::SetUnhandledExceptionHandler(std::move(h)); }
    ~HandlerScope() { fw::SetUnhandledExceptionHandler(nullptr); }
};

TEST(ThreadTest, ThreadsInterleaveOnlyAtYieldsWhileTimersFire)
{
    std::vector<std::string> log;
    int timerFires = 0;
    int firesWhileBothAlive = 0;
    bool aDone = false, bDone = false;

    // The name is copied into the returned closure because the parameter refers to a temporary
    // string that is gone before the thread first runs. The log is shared by reference, so both
    // threads append to the same vector.
    auto body = [&](const std::string& name, bool* done) {
        return [&log, name, done] {
            for (int i = 0; i < 60; ++i) {
                log.push_back(name + "<");
                BusyFor(std::chrono::microseconds(700));   // a slice is used up every few steps
                log.push_back(name + ">");
                fw::Thread::YieldNow();
            }
            *done = true;
        };
    };
    auto a = fw::New<LambdaThread>(body("A", &aDone));
    auto b = fw::New<LambdaThread>(body("B", &bDone));

    fw::Timer timer(fw::Timer::ModeMultiple, 5);
    timer.Action = [&] {
        ++timerFires;
        if (!aDone && !bDone && a->State != fw::Thread::NotRunning) ++firesWhileBothAlive;
    };

    a->Run();
    b->Run();
    EXPECT_EQ(a->State(), fw::Thread::Running);
    ASSERT_TRUE(WaitUntil([&] { return aDone && bDone; }));
    EXPECT_TRUE(WaitUntil([&] { return a->State == fw::Thread::NotRunning && b->State == fw::Thread::NotRunning; }));

    // Two threads, 60 passes each, two entries a pass: 2 * 60 * 2 = 240. The loop below relies on
    // this even count when it reads entries in pairs.
    ASSERT_EQ(log.size(), 240u);
    // Between two yields a thread is never interrupted: each "<" is followed by its own ">".
    for (size_t i = 0; i < log.size(); i += 2) {
        ASSERT_EQ(log[i].substr(0, 1), log[i + 1].substr(0, 1)) << "at " << i;
        ASSERT_EQ(log[i][1], '<');
        ASSERT_EQ(log[i + 1][1], '>');
    }
    // ...but the two threads did take turns: B ran before A had finished.
    size_t firstB = 0;
    while (log[firstB][0] != 'B') ++firstB;
    size_t lastA = log.size() - 1;
    while (log[lastA][0] != 'A') --lastA;
    EXPECT_LT(firstB, lastA);
    EXPECT_GE(firesWhileBothAlive, 1);
}

// Both threads yield after each character, yet the character changes far less often than that,
// since YieldNow returns straight to its caller while slice time is left.
TEST(ThreadTest, YieldSwitchesOnlyWhenTheSliceIsUsedUp)
{
    std::string order;
    auto body = [&](char c) {
        return [&order, c] {
            for (int i = 0; i < 2000; ++i) {
                order += c;
                fw::Thread::YieldNow();
            }
        };
    };
    auto a = fw::New<LambdaThread>(body('a'));
    auto b = fw::New<LambdaThread>(body('b'));
    a->Run();
    b->Run();
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 4000; }));
    int switches = 0;
    // Each comparison adds 0 or 1, so this counts the places where neighbours differ: "aabba"
    // gives 2. Starting at 1 keeps i - 1 in range.
    for (size_t i = 1; i < order.size(); ++i) switches += order[i] != order[i - 1];
    EXPECT_LT(switches, 200);   // a switch at every yield would make 3999
}

namespace {

// The lengths, in passes of its loop, of the turns a thread of `priority` has beside one of
// `partner`, and of the partner's, on a slice clock that moves a fixed step with each pass and
// with nothing else, so the load of the machine changes nothing. A thread's last turn is left
// out: it ends with the thread's work, not with its slice.
std::pair<std::set<size_t>, std::set<size_t>> TurnsSideBySide(int32_t priority, int32_t partner)
{
    Clock::time_point now = Clock::now();
    fw::SetSliceClockForTesting([&now] { return now; });
    std::string order;
    auto passes = [&](char c) {
        return [&order, &now, c] {
            for (int i = 0; i < 400; ++i) {
                order += c;
                // Time advances only here, by 250 microseconds a pass, so a turn's length in
                // passes depends only on the slice: a slice of 5 ms, for example, would be used up
                // after 20 passes.
                now += std::chrono::microseconds(250);
                fw::Thread::YieldNow();
            }
        };
    };
    auto a = fw::New<LambdaThread>(passes('a'));
    auto b = fw::New<LambdaThread>(passes('b'));
    a->Priority = priority;
    b->Priority = partner;
    a->Run();
    b->Run();
    const bool ended = WaitUntil([&] { return order.size() == 800; });
    // The installed clock refers to the local `now`, so it has to be removed before this function
    // returns. That is also why a failed wait is only recorded first and reported afterwards:
    // nothing may leave the function ahead of this line.
    fw::SetSliceClockForTesting(nullptr);
    EXPECT_TRUE(ended);
    std::pair<std::set<size_t>, std::set<size_t>> turns;
    // Cuts the string into runs of one character. For "aaabbaab" the run "aaa" puts 3 in the first
    // set and "bb" puts 2 in the second; "aa" is skipped because no 'a' follows it, and the
    // closing "b" has no end to find, which stops the loop. Equal lengths collapse in the sets, so
    // a set of size 1 means all counted turns were equally long.
    for (size_t start = 0, end = 0; start < order.size(); start = end) {
        end = order.find_first_not_of(order[start], start);
        if (end == std::string::npos) break;
        if (order.find(order[start], end) == std::string::npos) continue;
        (order[start] == 'a' ? turns.first : turns.second).insert(end - start);
    }
    return turns;
}

}   // namespace

TEST(ThreadTest, HigherPriorityGetsLongerTurns)
{
    const auto [ten, one] = TurnsSideBySide(10, 1);
    ASSERT_EQ(ten.size(), 1u);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GT(*ten.begin(), *one.begin());
    const auto [five, again] = TurnsSideBySide(5, 10);
    ASSERT_EQ(five.size(), 1u);
    // Priority 10 gets the same turn beside 5 as it got beside 1, so the length of a turn follows
    // from the thread's own priority and not from its partner's.
    EXPECT_EQ(again, ten);
    EXPECT_GT(*ten.begin(), *five.begin());
    EXPECT_GT(*five.begin(), *one.begin());

    // Priority stops at 10: a higher one reads 10 and has a turn as long as 10's.
    const auto [high, withOne] = TurnsSideBySide(99, 1);
    EXPECT_EQ(high, ten);
    EXPECT_EQ(withOne, one);
    auto t = fw::New<LambdaThread>([] {});
    t->Priority = 99;
    EXPECT_EQ(t->Priority(), 10);
}

// Covers two states at once: one thread that keeps yielding and one in a sleep of 60000. The flags
// are checked straight after the call without another wait, so both stacks must be unwound before
// KillAllThreads returns.
TEST(ThreadTest, KillAllThreadsEndsEveryThread)
{
    bool unwoundA = false, unwoundB = false;
    int started = 0;
    auto a = fw::New<LambdaThread>([&] {
        Flag g(&unwoundA);
        ++started;
        for (;;) fw::Thread::YieldToNextThread();
    });
    auto b = fw::New<LambdaThread>([&] {
        Flag g(&unwoundB);
        ++started;
        fw::CurrentThread()->Sleep(60000);
    });
    a->Run();
    b->Run();
    // Both threads must have passed their Flag before the kill. A thread killed before its first
    // turn never enters its body, so its flag would stay false.
    ASSERT_TRUE(WaitUntil([&] { return started == 2; }));
    fw::KillAllThreads();
    EXPECT_TRUE(unwoundA);
    EXPECT_TRUE(unwoundB);
    EXPECT_EQ(a->State(), fw::Thread::NotRunning);
    EXPECT_EQ(b->State(), fw::Thread::NotRunning);
}

// YieldToNextThread gives up the turn even when slice time is left, unlike YieldNow. Two threads
// with five passes each therefore alternate at every character, beginning with the one that was
// started first.
TEST(ThreadTest, ForcedYieldAlternatesStrictly)
{
    std::string order;
    auto body = [&](char c) {
        return [&order, c] {
            for (int i = 0; i < 5; ++i) {
                order += c;
                fw::Thread::YieldToNextThread();
            }
        };
    };
    auto a = fw::New<LambdaThread>(body('a'));
    auto b = fw::New<LambdaThread>(body('b'));
    a->Run();
    b->Run();
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 10; }));
    EXPECT_EQ(order, "ababababab");
}

TEST(ThreadTest, KillUnwindsARunningThread)
{
    bool unwound = false, started = false, afterLoop = false;
    auto t = fw::New<LambdaThread>([&] {
        Flag guard(&unwound);
        started = true;
        // The loop has no exit of its own, so control can leave it only through the exception that
        // Kill raises inside the yield. That exception skips the assignment below, which the test
        // checks through afterLoop.
        for (;;) fw::Thread::YieldToNextThread();
        afterLoop = true;
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return started; }));
    EXPECT_FALSE(unwound);
    t->Kill();
    EXPECT_TRUE(unwound);   // unwound before Kill returned
    EXPECT_FALSE(afterLoop);
    EXPECT_EQ(t->State(), fw::Thread::NotRunning);
    t->Kill();   // a second Kill does nothing
}

TEST(ThreadTest, KillEndsAThreadThatSwallowsTheFirstEnd)
{
    // A catch-all in the run must not keep a killed thread alive: the next yield ends it again.
    bool unwound = false, started = false;
    int caught = 0;
    auto t = fw::New<LambdaThread>([&] {
        Flag guard(&unwound);
        started = true;
        for (;;) {
            try {
                fw::CurrentThread()->Suspend();   // the kill arrives here and is swallowed
            } catch (const fw::RuntimeException&) {
                ++caught;
            }
            fw::Thread::YieldToNextThread();
        }
    });
    t->Run();
    // The kill has to find the thread inside the try block. Waiting for Suspended guarantees that,
    // whereas a flag set before the loop would not by itself say where the thread stands.
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::Suspended; }));
    t->Kill();
    EXPECT_TRUE(unwound);
    // Exactly one, because only the Suspend call is inside the try. The second end is raised by
    // the yield after the catch, where nothing stops it from unwinding the body.
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(t->State(), fw::Thread::NotRunning);
}

TEST(ThreadTest, ThreadKillingItselfEndsAtOnce)
{
    bool unwound = false, after = false;
    fw::Thread* seen = nullptr;
    auto t = fw::New<LambdaThread>([&] {
        Flag guard(&unwound);
        seen = fw::CurrentThread();
        fw::CurrentThread()->Kill();
        after = true;
    });
    // Outside any fw thread CurrentThread is null, so code that may also run on the main thread
    // must check the pointer before using it.
    EXPECT_EQ(fw::CurrentThread(), nullptr);   // the main thread
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return unwound; }));
    EXPECT_EQ(seen, t.get());
    EXPECT_FALSE(after);
}

// Run only schedules the thread; the body starts once the test gives up control. Kill comes before
// that, so the body must not run even when the scheduler gets time afterwards.
TEST(ThreadTest, KillBeforeStartNeverRuns)
{
    bool ran = false;
    auto t = fw::New<LambdaThread>([&] { ran = true; });
    t->Run();
    t->Kill();
    EXPECT_EQ(t->State(), fw::Thread::NotRunning);
    // A predicate that stays false makes WaitUntil use up its whole limit, which gives a wrongly
    // kept start the chance to show itself. Other tests here use the same idiom to prove that
    // something does not happen.
    WaitUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}

TEST(ThreadTest, DestroyingARunningThreadObjectKillsIt)
{
    bool unwound = false, started = false;
    // A unique_ptr rather than fw::New gives the object a single owner, so reset() below destroys
    // it while its body is still sleeping and looping. The destructor must end the run before the
    // captured state goes away.
    auto t = std::make_unique<LambdaThread>([&] {
        Flag guard(&unwound);
        started = true;
        for (;;) fw::CurrentThread()->Sleep(1);
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return started; }));
    t.reset();
    EXPECT_TRUE(unwound);
    WaitUntil([] { return false; }, 30);   // the scheduler keeps nothing that points at it
}

TEST(ThreadTest, RunningThreadOutlivesItsLastOutsideReference)
{
    std::weak_ptr<fw::Thread> weak;
    bool started = false, release = false, finished = false;
    {
        auto t = fw::New<LambdaThread>([&] {
            started = true;
            while (!release) fw::Thread::YieldToNextThread();
            finished = true;
        });
        // The weak pointer observes the object without keeping it alive. Once `t` leaves the
        // block, only a reference held on behalf of the running thread can stop it from expiring.
        weak = t.shared();
        t->Run();
        ASSERT_TRUE(WaitUntil([&] { return started; }));
    }
    EXPECT_FALSE(weak.expired());
    release = true;
    // Waits for both conditions because the object may go only after its body has returned:
    // `finished` is set on the thread's own stack, and the last reference is dropped later.
    ASSERT_TRUE(WaitUntil([&] { return finished && weak.expired(); }));
}

TEST(ThreadTest, SleepWakesAfterThePeriodWithoutBlockingTimers)
{
    int fires = 0, firesWhileAsleep = 0;
    bool done = false;
    Clock::duration slept{};
    auto t = fw::New<LambdaThread>([&] {
        auto t0 = Clock::now();
        // Taken on the thread just before it sleeps, so timer fires from before its start don't
        // count. A 10 ms timer could fire about 15 times in 150 ms; the test asks for only 3,
        // which leaves room for a busy machine.
        int before = fires;
        fw::CurrentThread()->Sleep(150);
        slept = Clock::now() - t0;
        firesWhileAsleep = fires - before;
        done = true;
    });
    fw::Timer timer(fw::Timer::ModeMultiple, 10);
    timer.Action = [&] { ++fires; };
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::Sleeping; }));
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_GE(slept, std::chrono::milliseconds(149));
    EXPECT_LT(slept, std::chrono::milliseconds(5000));
    EXPECT_GE(firesWhileAsleep, 3);
}

TEST(ThreadTest, ResumeWakesASleeperEarly)
{
    bool done = false;
    auto t = fw::New<LambdaThread>([&] {
        fw::CurrentThread()->Sleep(60000);
        done = true;
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::Sleeping; }));
    t->Resume();
    // The wait's limit of 5000 is far below the sleep of 60000, so `done` can become true in time
    // only if Resume cut the sleep short.
    EXPECT_TRUE(WaitUntil([&] { return done; }, 5000));
}

TEST(ThreadTest, SuspendStopsAThreadUntilResume)
{
    int steps = 0;
    bool selfSuspended = false, stop = false;
    auto t = fw::New<LambdaThread>([&] {
        while (!stop) {
            ++steps;
            // True for one pass only: steps is already past 3 when the thread continues after
            // Resume, so it does not suspend itself again.
            if (steps == 3) {
                selfSuspended = true;
                fw::CurrentThread()->Suspend();
            }
            fw::Thread::YieldToNextThread();
        }
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return selfSuspended; }));
    // The flag is set just before Suspend, but the test can't run until the thread gives up
    // control, which happens inside Suspend. By the time the flag is visible here, the state has
    // changed too.
    EXPECT_EQ(t->State(), fw::Thread::Suspended);
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(steps, 3);

    t->Resume();
    ASSERT_TRUE(WaitUntil([&] { return steps > 10; }));
    t->Suspend();
    int frozen = steps;
    EXPECT_EQ(t->State(), fw::Thread::Suspended);
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(steps, frozen);

    // Must be set before Resume. The thread continues from its yield, tests `stop` at the top of
    // the loop and returns normally instead of being killed.
    stop = true;
    t->Resume();
    EXPECT_TRUE(WaitUntil([&] { return t->State == fw::Thread::NotRunning; }));
}

TEST(ThreadTest, ExceptionEscapingRunReachesTheHandler)
{
    std::string message;
    int32_t number = 0;
    HandlerScope scope([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const fw::RuntimeException& ex) {
            message = ex.Message;
            number = ex.ErrorNumber;
        }
        return true;
    });
    auto t = fw::New<LambdaThread>([] {
        // Yielding first makes the exception escape on a later turn, after the thread has been
        // switched out and back in, so the path to the handler is checked for a resumed fiber.
        fw::Thread::YieldToNextThread();
        throw fw::RuntimeException("boom", 7);
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return !message.empty(); }));
    EXPECT_EQ(message, "boom");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(t->State(), fw::Thread::NotRunning);
}

TEST(ThreadTest, EndingAThreadIsNotReportedAsAnError)
{
    bool reported = false;
    // The single = is an assignment: it records that the handler was called and also supplies its
    // return value, true.
    HandlerScope scope([&](std::exception_ptr) { return reported = true; });
    auto t = fw::New<LambdaThread>([] { throw fw::ThreadEndException(); });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::NotRunning; }));
    WaitUntil([] { return false; }, 20);
    EXPECT_FALSE(reported);
}

TEST(ThreadTest, WorkerWaitKeepsTheThreadWaitingAndTheLoopRunning)
{
    // Atomic because the job below runs on a real worker thread, in parallel with the test.
    // `value`, `fires` and `error` stay plain since only fibers and timer callbacks touch them.
    std::atomic<bool> release{false};
    int value = 0, fires = 0;
    std::string error;
    auto t = fw::New<LambdaThread>([&] {
        int result = 0;
        fw::RunOnWorkerThread([&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));   // a worker, not the GUI
            result = 42;
        });
        value = result;
        try {
            // The exception is thrown on the worker but comes out of RunOnWorkerThread on the
            // calling fiber with its type and text kept, so an ordinary catch around the call
            // works.
            fw::RunOnWorkerThread([] { throw std::runtime_error("disk gone"); });
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    });
    fw::Timer timer(fw::Timer::ModeMultiple, 5);
    timer.Action = [&] { ++fires; };
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::Waiting; }));
    // Only fires counted from here on matter. The worker can't finish before `release` is set, so
    // three more prove that the event loop kept running while the thread was Waiting.
    int firesAtWait = fires;
    ASSERT_TRUE(WaitUntil([&] { return fires >= firesAtWait + 3; }));
    EXPECT_EQ(t->State(), fw::Thread::Waiting);
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::NotRunning; }));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(error, "disk gone");
}

TEST(ThreadTest, KillWhileWaitingUnwindsOnlyAfterTheWorkIsDone)
{
    std::atomic<bool> release{false};
    std::atomic<bool> workDone{false};
    bool doneAtUnwind = false, unwound = false;
    auto t = fw::New<LambdaThread>([&] {
        // Its destructor copies workDone at the moment of unwinding, so the test learns the order
        // of the two events and not just that both happened. A check made later from the test
        // would see true in either order.
        struct Check {
            std::atomic<bool>& w;
            bool& d;
            bool& u;
            ~Check()
            {
                d = w.load();
                u = true;
            }
        } check{workDone, doneAtUnwind, unwound};
        std::string local = "written by the worker";
        fw::RunOnWorkerThread([&] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            local += "!";   // uses the fiber's frame: it must still be there
            workDone = true;
        });
    });
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State == fw::Thread::Waiting; }));
    t->Kill();
    // Unlike a sleeping or yielding thread, a waiting one is not unwound before Kill returns. The
    // job still holds references into the fiber's stack, so the end is put off until the job has
    // finished.
    EXPECT_FALSE(unwound);
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return unwound; }));
    EXPECT_TRUE(doneAtUnwind);
}

TEST(ThreadTest, WorkerWaitOnTheMainThread)
{
    int result = 0;
    fw::RunOnWorkerThread([&] { result = 6 * 7; });
    EXPECT_EQ(result, 42);
    // On the main thread, too, the call returns only when the job is over and passes its exception
    // on with the type unchanged.
    EXPECT_THROW(fw::RunOnWorkerThread([] { throw fw::IOException("nope"); }), fw::IOException);
}

// Records what reaches it.
class Recorder : public QObject {
public:
    // Stores only the type, because Qt deletes a posted event after delivering it. Returning true
    // without calling QObject::event means that nothing else acts on the event.
    bool event(QEvent* e) override
    {
        seen.push_back(e->type());
        return true;
    }
    bool Saw(QEvent::Type t) const { return std::find(seen.begin(), seen.end(), t) != seen.end(); }
    std::vector<QEvent::Type> seen;
};

TEST(EventLoopTest, YieldProcessesEventsButHoldsUserInputBack)
{
    fw::SetYieldInterval(10);
    Recorder r;
    // The key press is posted ahead of the user event. Seeing the later one arrive without the
    // earlier one therefore shows that the key was held back, not that its turn had not come yet.
    QCoreApplication::postEvent(&r, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    int timerFires = 0;
    fw::Timer timer(fw::Timer::ModeMultiple, 1);
    timer.Action = [&] { ++timerFires; };

    auto deadline = Clock::now() + std::chrono::seconds(5);
    while ((!r.Saw(QEvent::User) || timerFires < 2) && Clock::now() < deadline) fw::YieldToEventLoop();
    EXPECT_TRUE(r.Saw(QEvent::User));
    EXPECT_GE(timerFires, 2);
    EXPECT_FALSE(r.Saw(QEvent::KeyPress));

    // The held key is not lost: the ordinary event loop delivers it afterwards.
    EXPECT_TRUE(WaitUntil([&] { return r.Saw(QEvent::KeyPress); }, 5000));
}

TEST(EventLoopTest, YieldIsThrottled)
{
    fw::SetYieldInterval(300);
    Recorder r;
    fw::YieldToEventLoop();   // a pass now
    auto t0 = Clock::now();
    QCoreApplication::postEvent(&r, new QEvent(QEvent::User));
    fw::YieldToEventLoop();
    EXPECT_FALSE(r.Saw(QEvent::User));
    auto deadline = t0 + std::chrono::seconds(10);
    while (!r.Saw(QEvent::User) && Clock::now() < deadline) fw::YieldToEventLoop();
    EXPECT_TRUE(r.Saw(QEvent::User));
    // t0 is read after the pass that started the 300 ms interval, so the time measured from it can
    // be a little under 300; the bound of 250 allows for that.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(250));
    // The interval outlives the test, and 300 would slow down the yields of whatever runs next.
    fw::SetYieldInterval(10);
}

TEST(EventLoopTest, DoEventsDeliversUserInput)
{
    Recorder r;
    QCoreApplication::postEvent(&r, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    // One call is enough, with no loop around it: DoEvents has no throttle to wait out here and
    // delivers the input that YieldToEventLoop holds back.
    fw::DoEvents();
    EXPECT_TRUE(r.Saw(QEvent::KeyPress));
}

// Called on a fw thread, YieldToEventLoop also hands over to the other threads once the slice is
// spent. Each pass burns two slices' worth of time first, so the turn changes at every call and
// the order is strict.
TEST(EventLoopTest, YieldInsideAThreadLetsTheOtherThreadsRun)
{
    std::string order;
    auto body = [&](char c) {
        return [&order, c] {
            for (int i = 0; i < 3; ++i) {
                order += c;
                BusyFor(std::chrono::milliseconds(2 * fw::kThreadTimeSliceMs));   // uses up the slice
                fw::YieldToEventLoop();
            }
        };
    };
    auto a = fw::New<LambdaThread>(body('a'));
    auto b = fw::New<LambdaThread>(body('b'));
    a->Run();
    b->Run();
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 6; }));
    EXPECT_EQ(order, "ababab");
}

}   // namespace

namespace {
// Whether /proc/self/maps has a mapping that holds `p`.
bool Mapped(const void* p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream maps("/proc/self/maps");
    unsigned long from = 0, to = 0;
    std::string rest;
    char dash = 0;
    // Each line starts with a range such as 1000-3000 in hex: `from` stops at the dash, `dash`
    // takes it, and getline drops the rest of the line. The end is exclusive, so 2fff is inside
    // and 3000 is not. If the file can't be opened the loop never runs and the result is false.
    while (maps >> std::hex >> from >> dash >> to && std::getline(maps, rest))
        if (at >= from && at < to) return true;
    return false;
}
}   // namespace

// A thread that ended leaves its stack to the next thread, which runs on it: no stack is
// mapped and unmapped for each of the many short threads a start makes.
TEST(ThreadTest, AnEndedThreadsStackServesTheNextThread)
{
    // Frames, not a local's address: AddressSanitizer moves locals to a stack of its own.
    const void* firstFrame = nullptr;
    const void* secondFrame = nullptr;
    auto first = fw::New<LambdaThread>([&] { firstFrame = __builtin_frame_address(0); });
    first->Run();
    ASSERT_TRUE(WaitUntil([&] { return first->State() == fw::Thread::NotRunning; }));
    // Drops the test's reference to the ended thread before its stack is looked up, so the mapping
    // found below is not there merely because the test still holds the object.
    first = nullptr;
    ASSERT_NE(firstFrame, nullptr);
    EXPECT_TRUE(Mapped(firstFrame));

    auto second = fw::New<LambdaThread>([&] { secondFrame = __builtin_frame_address(0); });
    second->Run();
    ASSERT_TRUE(WaitUntil([&] { return second->State() == fw::Thread::NotRunning; }));
    // Both bodies are entered the same way and so sit at the same depth; equal frame addresses
    // mean that the second thread ran on the very stack the first one left.
    EXPECT_EQ(secondFrame, firstFrame);
}
