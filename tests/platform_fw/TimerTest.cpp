/*
 * Checks when fw::Timer runs its Action, by arming real timers with short periods and letting an
 * event loop run. Most tests first wait for an expected fire through WaitUntil, then let the loop
 * run on for some periods so that a fire too many would show up too. The countdown rules are
 * checked twice: by wall time with four timers side by side, and by StartedAt on a tick clock that
 * the test moves by hand. That clock and the unhandled exception handler live outside the timers,
 * so the tests that replace them put them back before they return.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/runtime/Timer.h"
#include "support/EventWait.h"

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::WaitUntil;

// The condition is never true, so the wait always lasts the whole time given, with timers firing
// meanwhile.
void RunLoopFor(int ms)
{
    WaitUntil([] { return false; }, ms);
}

TEST(TimerTest, ModesFireNeverOnceOrRepeatedly)
{
    // A 20 ms timer has time for about ten fires in the 200 ms below. The minimum of 3 leaves room
    // for a slow machine, and 1000 is no real limit.
    struct Case {
        int32_t mode;
        int minFires, maxFires;
        int32_t modeAfter;
    } cases[] = {
        {fw::Timer::ModeOff, 0, 0, fw::Timer::ModeOff},
        {fw::Timer::ModeSingle, 1, 1, fw::Timer::ModeOff},
        {fw::Timer::ModeMultiple, 3, 1000, fw::Timer::ModeMultiple},
    };
    for (const auto& c : cases) {
        int fires = 0;
        fw::Timer t(c.mode, 20);
        t.Action = [&] { ++fires; };
        // With a minimum of 0 there is no fire to wait for, so ModeOff relies on the fixed run
        // below.
        if (c.minFires > 0) {
            ASSERT_TRUE(WaitUntil([&] { return fires >= c.minFires; })) << "mode " << c.mode;
        }
        // Ten more periods: a single-shot timer that did not stop would pass its maximum of 1
        // here.
        RunLoopFor(200);
        EXPECT_GE(fires, c.minFires) << "mode " << c.mode;
        EXPECT_LE(fires, c.maxFires) << "mode " << c.mode;
        EXPECT_EQ(t.Mode(), c.modeAfter) << "mode " << c.mode;
    }
}

TEST(TimerTest, DefaultsAreTheFrameworks)
{
    fw::Timer t;
    EXPECT_EQ(t.Mode(), fw::Timer::ModeMultiple);
    EXPECT_EQ(t.Period(), 1000);
}

TEST(TimerTest, ChangingModeOrPeriodRestartsTheCountdownAndTheSameValueDoesNot)
{
    // All four start together with a 400 ms period; at 200 ms each gets one change.
    // Timers that restart fire at ~600 ms, the untouched one at ~400 ms.
    std::optional<Clock::time_point> sameFire, modeFire, periodFire, resetFire;
    // Taken before the timers exist, so the measured times can't come out shorter than the real
    // countdowns.
    auto start = Clock::now();
    fw::Timer same(fw::Timer::ModeSingle, 400), mode(fw::Timer::ModeSingle, 400), period(fw::Timer::ModeSingle, 400),
        reset(fw::Timer::ModeSingle, 400);
    same.Action = [&] { sameFire = Clock::now(); };
    // This timer becomes a repeating one and may fire again while the others are awaited; just its
    // first fire is kept.
    mode.Action = [&] {
        if (!modeFire) modeFire = Clock::now();
    };
    period.Action = [&] { periodFire = Clock::now(); };
    reset.Action = [&] { resetFire = Clock::now(); };

    QTimer::singleShot(200, [&] {
        same.Mode = fw::Timer::ModeSingle;
        same.Period = 400;
        mode.Mode = fw::Timer::ModeMultiple;
        // One millisecond more is enough to count as a change, yet barely moves the expected fire:
        // 200 + 401 = 601 ms.
        period.Period = 401;
        reset.Reset();
    });
    ASSERT_TRUE(WaitUntil([&] { return sameFire && modeFire && periodFire && resetFire; }));
    auto ms = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count();
    };
    // A late fire is no failure, so there are no upper limits. If the untouched timer had
    // restarted as well, the order check in the loop would be the one to catch it.
    EXPECT_GE(ms(*sameFire), 395);
    for (auto t : {*modeFire, *periodFire, *resetFire}) {
        EXPECT_GE(ms(t), 590);
        EXPECT_LT(*sameFire, t);
    }
    mode.Mode = fw::Timer::ModeOff;
}

// Read on the Ticks clock, which the test sets: the timer, a long one, never fires meanwhile.
TEST(TimerTest, StartedAtIsWhenTheCountdownLastStarted)
{
    int32_t now = 100;
    // The clock reads a local by reference and must be removed before the test ends. The checks
    // below are EXPECTs, so a failed one still gets to that line.
    fw::SetTicksForTesting([&] { return now; });
    fw::Timer t(fw::Timer::ModeSingle, 100000);
    EXPECT_EQ(t.StartedAt(), 100);
    // The steps act on one timer in sequence, each from the state the last one left: "a reset
    // while off" needs the "off" before it.
    const struct Case {
        const char* what;
        std::function<void()> act;
        bool restarts;
    } cases[] = {
        {"the mode it has", [&] { t.Mode = fw::Timer::ModeSingle; }, false},
        {"the period it has", [&] { t.Period = 100000; }, false},
        {"a reset", [&] { t.Reset(); }, true},
        {"another period", [&] { t.Period = 90000; }, true},
        {"another mode", [&] { t.Mode = fw::Timer::ModeMultiple; }, true},
        {"off", [&] { t.Mode = fw::Timer::ModeOff; }, false},
        {"a reset while off", [&] { t.Reset(); }, false},
        {"on again", [&] { t.Mode = fw::Timer::ModeSingle; }, true},
    };
    for (const Case& c : cases) {
        const int32_t before = t.StartedAt();
        // The clock moves before the step, so a restart gives a new value. The first two steps
        // leave 100 in place; the reset, at 400, makes it 400.
        now += 100;
        c.act();
        EXPECT_EQ(t.StartedAt(), c.restarts ? now : before) << c.what;
    }
    t.Mode = fw::Timer::ModeOff;
    fw::SetTicksForTesting(nullptr);
}

TEST(TimerTest, ASingleShotTimerFiresAgainWhenArmedAgain)
{
    int fires = 0;
    fw::Timer t(fw::Timer::ModeOff, 10);
    t.Action = [&] { ++fires; };
    t.Mode = fw::Timer::ModeSingle;
    ASSERT_TRUE(WaitUntil([&] { return fires == 1; }));
    EXPECT_EQ(t.Mode(), fw::Timer::ModeOff);
    // Setting the mode counts as a change here because the fire has already put it back to
    // ModeOff.
    t.Mode = fw::Timer::ModeSingle;
    ASSERT_TRUE(WaitUntil([&] { return fires == 2; }));
    RunLoopFor(60);
    EXPECT_EQ(fires, 2);
}

class CountingTimer : public fw::Timer {
public:
    CountingTimer() : fw::Timer(ModeMultiple, 5) {}
    int count = 0;

protected:
    // The base method is not called, so a handler set in Action has nothing to raise it.
    void Event_Action() override { ++count; }
};

TEST(TimerTest, SubclassActionReplacesTheEvent)
{
    CountingTimer t;
    bool eventRaised = false;
    t.Action = [&] { eventRaised = true; };
    ASSERT_TRUE(WaitUntil([&] { return t.count >= 2; }));
    EXPECT_FALSE(eventRaised);
}

TEST(TimerTest, ADestroyedTimerNeverFires)
{
    // Shared with the lambdas, so the counter outlives the timers and a fire after destruction
    // would be counted.
    auto fires = std::make_shared<int>(0);
    {
        fw::Timer t(fw::Timer::ModeMultiple, 1);
        t.Action = [fires] { ++*fires; };
    }
    RunLoopFor(50);
    EXPECT_EQ(*fires, 0);

    // Destroyed by its own Action, as an owner dropping its timer there would do.
    auto owned = std::make_unique<fw::Timer>(fw::Timer::ModeMultiple, 1);
    auto* raw = owned.get();
    // The reset comes last because it destroys the timer while its Action is still running;
    // nothing captured may be used after it.
    raw->Action = [&owned, fires] {
        ++*fires;
        owned.reset();
    };
    ASSERT_TRUE(WaitUntil([&] { return !owned; }));
    RunLoopFor(50);
    EXPECT_EQ(*fires, 1);
}

TEST(TimerTest, ExceptionInActionReachesTheHandler)
{
    std::string message;
    // The message is filled in just for a RuntimeException, so the test also relies on
    // OutOfBoundsException being one.
    fw::SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const fw::RuntimeException& ex) {
            message = ex.Message;
        }
        return true;
    });
    fw::Timer t(fw::Timer::ModeSingle, 5);
    t.Action = [] { throw fw::OutOfBoundsException("index 9"); };
    // The result is kept and checked after the handler is gone: a failing ASSERT returns at once
    // and would leave a handler that refers to a dead local.
    bool got = WaitUntil([&] { return !message.empty(); });
    fw::SetUnhandledExceptionHandler(nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(message, "index 9");
}

}   // namespace
