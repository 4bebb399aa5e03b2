#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/pluginkit/CarbonEventsTimerMBS.h"
#include "support/EventWait.h"

using pluginkit::CarbonEventsTimerMBS;
using testsupport::RunEventsFor;
using testsupport::WaitUntil;

namespace {

// Records when it fired (ms since the row began), as a subclass handling Action does.
class RecordingTimer : public CarbonEventsTimerMBS {
public:
    explicit RecordingTimer(const QElapsedTimer& clock) : clock_(clock) {}
    std::vector<qint64> firedAt;

protected:
    void Event_Action() override { firedAt.push_back(clock_.elapsed()); }

private:
    const QElapsedTimer& clock_;
};

}   // namespace

// Each row sets Mode at the given times (ms) on a timer of period 200 ms; all rows run side
// by side. Checked: how often it fired, when it first fired, and what Mode reads at the end.
TEST(CarbonEventsTimerMBS, ModesAsTheDragHandlerSetsThem)
{
    struct Step {
        int atMs;
        int32_t mode;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        int fired;
        qint64 firstNotBefore, firstBefore;   // bounds of the first firing
        int32_t modeAfter;
    } rows[] = {
        {"never armed", {}, 0, 0, 0, 0},
        {"armed once fires once", {{0, 1}}, 1, 195, 400, 1},
        {"Mode 1 again while armed keeps the countdown", {{0, 1}, {80, 1}, {160, 1}}, 1, 195, 330, 1},
        {"Mode 0 cancels before it fires", {{0, 1}, {100, 0}}, 0, 0, 0, 0},
        {"after a cancel, arming counts from then", {{0, 1}, {100, 0}, {150, 1}}, 1, 345, 700, 1},
        {"after firing, Mode 1 arms anew", {{0, 1}, {400, 1}}, 2, 195, 400, 1},
        {"any non-zero mode arms once", {{0, 2}}, 1, 195, 400, 1},
    };
    QElapsedTimer clock;
    std::vector<std::unique_ptr<RecordingTimer>> timers;
    std::vector<std::unique_ptr<QTimer>> steps;
    for (const Row& r : rows) {
        auto t = std::make_unique<RecordingTimer>(clock);
        t->Period = 200;
        EXPECT_EQ(t->Mode(), 0) << r.what;
        for (const Step& s : r.steps) {
            auto q = std::make_unique<QTimer>();
            q->setSingleShot(true);
            q->setTimerType(Qt::PreciseTimer);
            q->setInterval(s.atMs);
            QObject::connect(q.get(), &QTimer::timeout, [t = t.get(), mode = s.mode] { t->Mode = mode; });
            steps.push_back(std::move(q));
        }
        timers.push_back(std::move(t));
    }
    clock.start();
    for (auto& q : steps) q->start();
    RunEventsFor(1100);
    for (size_t i = 0; i < timers.size(); ++i) {
        const Row& r = rows[i];
        const RecordingTimer& t = *timers[i];
        ASSERT_EQ(static_cast<int>(t.firedAt.size()), r.fired) << r.what;
        if (r.fired > 0) {
            EXPECT_GE(t.firedAt[0], r.firstNotBefore) << r.what;
            EXPECT_LT(t.firedAt[0], r.firstBefore) << r.what;
        }
        EXPECT_EQ(t.Mode(), r.modeAfter) << r.what;
        EXPECT_FALSE(t.IsArmed()) << r.what;
    }
}

TEST(CarbonEventsTimerMBS, ANewPeriodWhileArmedCountsFromThen)
{
    QElapsedTimer clock;
    RecordingTimer t(clock);
    t.Period = 1000;
    clock.start();
    t.Mode = 1;
    RunEventsFor(50);
    t.Period = 100;
    ASSERT_TRUE(WaitUntil([&] { return !t.firedAt.empty(); }, 3000));
    EXPECT_GE(t.firedAt[0], 140);   // 100 ms from the change, not from the arming
    EXPECT_LT(t.firedAt[0], 900);
    EXPECT_EQ(t.Period(), 100);
}

TEST(CarbonEventsTimerMBS, ActionEventWithoutSubclassAndRearmingInsideIt)
{
    CarbonEventsTimerMBS t;
    t.Period = 30;
    int fired = 0;
    t.Action = [&] {
        // The handler may arm the timer again: the base switched off before raising Action.
        if (++fired < 3) t.Mode = 1;
    };
    t.Mode = 1;
    ASSERT_TRUE(WaitUntil([&] { return fired == 3; }, 2000));
    RunEventsFor(100);
    EXPECT_EQ(fired, 3);
}

TEST(CarbonEventsTimerMBS, DestroyedInsideItsOwnActionNeverFiresAgain)
{
    auto* t = new CarbonEventsTimerMBS;
    int fired = 0;
    t->Period = 20;
    t->Action = [&] {
        ++fired;
        delete t;
    };
    t->Mode = 1;
    ASSERT_TRUE(WaitUntil([&] { return fired == 1; }, 2000));
    RunEventsFor(80);
    EXPECT_EQ(fired, 1);
}

// A drag is tracked in a nested event loop on the GUI thread (Qt's drag loop); the timer
// fires inside it, as it must for spring-loaded folders and tabs.
TEST(CarbonEventsTimerMBS, FiresInsideANestedEventLoop)
{
    CarbonEventsTimerMBS t;
    t.Period = 50;
    QEventLoop dragLoop;
    bool firedInside = false;
    t.Action = [&] {
        firedInside = dragLoop.isRunning();
        dragLoop.quit();
    };
    QTimer::singleShot(3000, &dragLoop, &QEventLoop::quit);   // guard
    t.Mode = 1;
    dragLoop.exec();
    EXPECT_TRUE(firedInside);
}
