#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "support/GuiFixture.h"
#include "support/RecordingHost.h"

namespace {

// The recording host, whose pane can fail when it is let go.
class FailingHost : public testsupport::RecordingHost {
public:
    bool failOnRelease = false;

    void SetPaneNoUpdate(fw::Window& w, bool noUpdate) override
    {
        RecordingHost::SetPaneNoUpdate(w, noUpdate);
        if (!noUpdate && failOnRelease) throw std::runtime_error("the pane is gone");
    }
};

using Calls = std::vector<std::string>;

class PaneHoldTest : public GuiTest {};

// What a hold asks of the pane, by how it is let go and what happened to the window under it.
TEST_F(PaneHoldTest, HoldsThePaneAndLetsItGoAsAsked)
{
    using Hold = BrowserHost::PaneHold;
    struct Case {
        const char* what;
        Hold::Release release;
        bool closeWindow;
        bool failOnRelease;
        Calls want;
    } cases[] = {
        {"let go", Hold::kLetGo, false, false, {"noUpdate 1", "noUpdate 0"}},
        {"announced", Hold::kAnnounceChange, false, false, {"noUpdate 1", "noUpdate 0", "notify", "update"}},
        {"window closed", Hold::kAnnounceChange, true, false, {"noUpdate 1"}},
        {"pane fails", Hold::kAnnounceChange, false, true, {"noUpdate 1", "noUpdate 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingHost host;
        host.failOnRelease = c.failOnRelease;
        auto window = host.AddWindow(200, 100);
        {
            Hold hold(&host, window, c.release);
            EXPECT_EQ(host.Find(*window)->paneCalls, Calls{"noUpdate 1"});
            if (c.closeWindow) window->Close();
        }
        EXPECT_EQ(host.Find(*window)->paneCalls, c.want);
        if (!c.closeWindow) window->Close();
    }
}

// A hold leaves the pane alone when it is let go by an exception, as on a plain way out.
TEST_F(PaneHoldTest, AnExceptionUnderTheHoldStillLetsThePaneGo)
{
    testsupport::RecordingHost host;
    auto window = host.AddWindow(200, 100);
    try {
        BrowserHost::PaneHold hold(&host, window, BrowserHost::PaneHold::kAnnounceChange);
        throw std::runtime_error("a failed run");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(host.Find(*window)->paneCalls, (Calls{"noUpdate 1", "noUpdate 0", "notify", "update"}));
    window->Close();
}

// Without a host or a window there is nothing to hold.
TEST_F(PaneHoldTest, WithoutHostOrWindowNothingIsHeld)
{
    testsupport::RecordingHost host;
    {
        BrowserHost::PaneHold hold(&host, nullptr, BrowserHost::PaneHold::kAnnounceChange);
    }
    auto window = host.AddWindow(200, 100);
    {
        BrowserHost::PaneHold hold(nullptr, window, BrowserHost::PaneHold::kAnnounceChange);
    }
    EXPECT_TRUE(host.Find(*window)->paneCalls.empty());
    window->Close();
}

}   // namespace
