#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/fw/runtime/Thread.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/DelayMBS.h"
#include "support/EventWait.h"

using pluginkit::DelayMBS;
using testsupport::WaitUntil;

namespace {

class DelayingThread : public fw::Thread {
public:
    double seconds = 0;
    qint64 tookMs = -1;

protected:
    void Event_Run() override
    {
        QElapsedTimer clock;
        clock.start();
        DelayMBS(seconds);
        tookMs = clock.elapsed();
    }
};

}   // namespace

// The GUI thread waits the time (never less) and keeps its event loop running meanwhile: a
// timer due during the pause fires inside it. Nothing positive returns at once.
TEST(DelayMBS, WaitsTheTimeWhileEventsRun)
{
    struct Row {
        double seconds;
        qint64 atLeastMs;
        bool eventsRun;   // a timer due at once fires during the call
    } rows[] = {
        {0.05, 50, true}, {0.0004, 1, true},   // below a millisecond still pauses
        {0, 0, false},    {-1, 0, false},    {std::numeric_limits<double>::quiet_NaN(), 0, false},
    };
    for (const Row& r : rows) {
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        QElapsedTimer clock;
        clock.start();
        DelayMBS(r.seconds);
        const qint64 took = clock.elapsed();
        EXPECT_GE(took, r.atLeastMs) << r.seconds;
        // No event ran: nothing paused.
        EXPECT_EQ(timerRan, r.eventsRun) << r.seconds;
        WaitUntil([&] { return timerRan; }, 1000);   // the next row starts clean
    }
}

// The blink's three pauses in a timer's handler: repaint-like work queued meanwhile runs
// between them rather than after the whole blink.
TEST(DelayMBS, QueuedWorkRunsBetweenPauses)
{
    std::vector<int> order;
    QTimer::singleShot(0, [&] {
        order.push_back(1);
        QTimer::singleShot(0, [&] { order.push_back(2); });
        DelayMBS(0.02);
        order.push_back(3);
        QTimer::singleShot(0, [&] { order.push_back(4); });
        DelayMBS(0.02);
        order.push_back(5);
    });
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 5; }, 2000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

// On a cooperative thread the pause sleeps that thread for its time; the GUI thread is free
// meanwhile: a long pause is ended by the GUI thread's own timer, which sees the thread asleep.
TEST(DelayMBS, SleepsACooperativeThreadNotTheGuiThread)
{
    auto timed = std::make_shared<DelayingThread>();
    timed->seconds = 0.2;
    timed->Run();
    ASSERT_TRUE(WaitUntil([&] { return timed->tookMs >= 0; }));
    EXPECT_GE(timed->tookMs, 195);

    auto t = std::make_shared<DelayingThread>();
    t->seconds = 600;
    t->Run();
    ASSERT_TRUE(WaitUntil([&] { return t->State() == fw::Thread::Sleeping; }));
    bool sawItAsleep = false;
    QTimer::singleShot(0, [&] {
        sawItAsleep = t->State() == fw::Thread::Sleeping;
        t->Resume();
    });
    ASSERT_TRUE(WaitUntil([&] { return t->tookMs >= 0; })) << "the GUI thread's timer did not run during the pause";
    EXPECT_TRUE(sawItAsleep);
}
