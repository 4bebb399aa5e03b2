#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/BrowserHost.h"
#include "support/GuiFixture.h"
#include "support/NullBrowserHost.h"

namespace {

// A host that writes down what a hold asks of the pane, and can fail when it is let go.
class RecordingHost : public testsupport::NullBrowserHost {
public:
    std::vector<std::string> calls;
    bool failOnRelease = false;

    void SetPaneNoUpdate(fw::Window&, bool noUpdate) override
    {
        calls.push_back(noUpdate ? "hold" : "let go");
        if (!noUpdate && failOnRelease) throw std::runtime_error("the pane is gone");
    }
    void NotifyPaneOfChange(fw::Window&) override { calls.push_back("notify"); }
    void UpdatePane(fw::Window&) override { calls.push_back("update"); }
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
        {"let go", Hold::kLetGo, false, false, {"hold", "let go"}},
        {"announced", Hold::kAnnounceChange, false, false, {"hold", "let go", "notify", "update"}},
        {"window closed", Hold::kAnnounceChange, true, false, {"hold"}},
        {"pane fails", Hold::kAnnounceChange, false, true, {"hold", "let go"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        host.failOnRelease = c.failOnRelease;
        auto window = fw::New<EmptyWindow>(200, 100);
        {
            Hold hold(&host, window, c.release);
            EXPECT_EQ(host.calls, Calls{"hold"});
            if (c.closeWindow) window->Close();
        }
        EXPECT_EQ(host.calls, c.want);
        if (!c.closeWindow) window->Close();
    }
}

// A hold leaves the pane alone when it is let go by an exception, as on a plain way out.
TEST_F(PaneHoldTest, AnExceptionUnderTheHoldStillLetsThePaneGo)
{
    RecordingHost host;
    auto window = fw::New<EmptyWindow>(200, 100);
    try {
        BrowserHost::PaneHold hold(&host, window, BrowserHost::PaneHold::kAnnounceChange);
        throw std::runtime_error("a failed run");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(host.calls, (Calls{"hold", "let go", "notify", "update"}));
    window->Close();
}

// Without a host or a window there is nothing to hold.
TEST_F(PaneHoldTest, WithoutHostOrWindowNothingIsHeld)
{
    RecordingHost host;
    {
        BrowserHost::PaneHold hold(&host, nullptr, BrowserHost::PaneHold::kAnnounceChange);
    }
    auto window = fw::New<EmptyWindow>(200, 100);
    {
        BrowserHost::PaneHold hold(nullptr, window, BrowserHost::PaneHold::kAnnounceChange);
    }
    EXPECT_TRUE(host.calls.empty());
    window->Close();
}

}   // namespace
