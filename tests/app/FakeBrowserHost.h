#pragma once

// Fake browser windows for the recording host to make, restore, list and save, for tests of
// the application layer without the browser window class.

#include <string>

#include "core/WindowManager.h"
#include "platform/fw/gui/Window.h"
#include "support/GuiFixture.h"
#include "support/RecordingHost.h"

namespace apptest {

// Stands in for the browser window: its title is a single space and it lists itself, as the
// browser window does when it is made. `label` tells the windows apart in saved sets.
class FakeBrowser : public fw::Window {
public:
    explicit FakeBrowser(std::string label = "") : label(std::move(label)) { Construct(); }
    void Event_Close() override { WindowManager::RemoveWindow(*this); }
    std::string label;

protected:
    void Layout() override
    {
        Title = " ";
        Left = 50;
        Top = 60;
        Width = 694;
        Height = 543;
    }
};

// A fake browser window labelled `label`, listed as the program lists a browser window it makes.
inline fw::Ref<fw::Window> MakeBrowser(const std::string& label)
{
    fw::Ref<FakeBrowser> w = fw::New<FakeBrowser>(label);
    WindowManager::AppendWindow(*w);
    return w;
}

// The recording host makes its new and restored browser windows as fake ones.
inline void UseFakeBrowsers(testsupport::RecordingHost& host) { host.makeWindow = MakeBrowser; }

// A fake browser window of `host`, listed and shown (in front).
inline fw::Ref<fw::Window> ShowBrowser(testsupport::RecordingHost& host, const std::string& label)
{
    fw::Ref<fw::Window> w = host.Adopt(MakeBrowser(label), label);
    w->Show();
    return w;
}

// A window the program does not list (an About box, a tool window).
inline fw::Ref<fw::Window> ShowToolWindow()
{
    fw::Ref<EmptyWindow> w = fw::New<EmptyWindow>(200, 100);
    w->Title = "Tool";
    w->Show();
    return w;
}

}   // namespace apptest
