// A box or modal window opened while the main thread holds user input back (a yield in a
// long loop, a wait for a worker) takes the user's keys: the update alert that comes in while
// windows are restored, a message box, the issue reporter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "extras/report/WNDReportIssue.h"
#include "extras/update/OnOpenVersionCheck.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Exceptions.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/Preferences.h"
#include "support/GuiFixture.h"
#include "support/ModalKeys.h"

namespace {

// The start-up check as it ends with "a newer version exists".
class FinishedCheck : public OnOpenVersionCheck {
public:
    void Finish(int32_t code) { Event_Finished(code); }
};

struct Outcome {
    std::vector<std::string> urls;
    int32_t beepsBefore = 0;
};

struct ModalCase {
    const char* name;
    std::function<void()> open;   // shows the box and returns once it is answered
    int key;
    QString text;
    std::function<void(const Outcome&)> check;
};
void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

enum class Stretch { Yield, WorkerWait };

const ModalCase kCases[] = {
    {"UpdateAlertNotNow",
     [] {
         FinishedCheck check;
         check.Finish(MacPADVersionCheckSocket::kNewVersionFound);
     },
     Qt::Key_Escape, QStringLiteral("\x1B"),
     [](const Outcome& o) {
         EXPECT_EQ(fw::BeepCount(), o.beepsBefore + 1);
         EXPECT_TRUE(PreferenceKeys::CheckForUpdate());
     }},
    {"MessageBox", [] { fw::MsgBox("The folder could not be read."); }, Qt::Key_Return, QStringLiteral("\r"),
     [](const Outcome& o) { EXPECT_TRUE(o.urls.empty()); }},
    {"IssueReporter",
     [] {
         fw::RuntimeException e("x");
         fw::New<WNDReportIssue>()->askToSend(e, "Unknown Source");
     },
     Qt::Key_Return, QStringLiteral("\r"),
     [](const Outcome& o) {
         ASSERT_EQ(o.urls.size(), 1u);
         EXPECT_EQ(o.urls[0].rfind("mailto:", 0), 0u);
     }},
};

class ModalInHeldStretchTest : public GuiTest, public ::testing::WithParamInterface<std::tuple<ModalCase, Stretch>> {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        PreferenceKeys::CheckForUpdate.Set(true);
        previousOpener = fw::SetURLOpener([this](const std::string& url) {
            outcome.urls.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        fw::SetURLOpener(previousOpener);
        fw::SetYieldInterval(10);
        GuiTest::TearDown();
        Preferences::ResetForTesting();
    }

    fw::URLOpener previousOpener;
    Outcome outcome;
};

// The box is opened by a queued call that the held stretch delivers, as a network answer or
// a timer is; the user answers it with a key.
TEST_P(ModalInHeldStretchTest, AKeyAnswersTheBox)
{
    const auto& [c, stretch] = GetParam();
    outcome.beepsBefore = fw::BeepCount();

    bool inStretch = false, openedInside = false, answered = false;
    std::mutex mu;
    std::condition_variable cv;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            openedInside = inStretch;
            c.open();
            std::lock_guard<std::mutex> lock(mu);
            answered = true;
            cv.notify_all();
        },
        Qt::QueuedConnection);

    testsupport::ModalWatch user(
        [&](QWidget& modal) { testsupport::KeyToWindow(*modal.windowHandle(), c.key, c.text); });

    inStretch = true;
    if (stretch == Stretch::Yield) {
        fw::SetYieldInterval(0);
        while (!answered) fw::YieldToEventLoop();
    } else {
        fw::RunOnWorkerThread(
            [&] {
                std::unique_lock<std::mutex> lock(mu);
                cv.wait(lock, [&] { return answered; });
            },
            fw::WorkerWait::HoldInput);
    }
    inStretch = false;

    EXPECT_TRUE(openedInside);
    EXPECT_TRUE(user.Acted()) << "no modal box or window came up";
    EXPECT_FALSE(user.GaveUp()) << "the key did not answer the box";
    c.check(outcome);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ModalInHeldStretchTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Stretch::Yield, Stretch::WorkerWait)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Stretch::Yield ? "InYield" : "InWorkerWait");
                         });

}   // namespace
