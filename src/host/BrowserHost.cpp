#include "host/BrowserHost.h"

#include <utility>

#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"

namespace {
BrowserHost* registered = nullptr;
}

BrowserHost* BrowserHost::Get() { return registered; }

BrowserHost* BrowserHost::Register(BrowserHost* host) { return std::exchange(registered, host); }

const BrowserHost::Openers& BrowserHost::Installed()
{
    static const Openers none;
    return registered ? registered->openers_ : none;
}

void BrowserHost::NotAvailable() { fw::Beep(); }

BrowserHost::PaneHold::PaneHold(BrowserHost* host, fw::Ref<fw::Window> window, Release release)
    : host_(window ? host : nullptr), window_(std::move(window)), release_(release)
{
    if (host_) host_->SetPaneNoUpdate(*window_, true);
}

BrowserHost::PaneHold::~PaneHold()
{
    if (!host_ || !window_->IsOpen()) return;
    try {
        host_->SetPaneNoUpdate(*window_, false);
        if (release_ == kAnnounceChange) {
            host_->NotifyPaneOfChange(*window_);
            host_->UpdatePane(*window_);
        }
    } catch (...) {
        // A pane that cannot be told stays as it was; what ran under the hold stands.
    }
}

void BrowserHost::RefreshAllWindows()
{
    // Gathered first: the list of open windows changes when one closes during a yield.
    const fw::Array<fw::Ref<fw::Window>> windows = BrowserWindows();
    for (int64_t i = windows.Ubound(); i >= 0; --i) {
        if (windows[i] && windows[i]->IsOpen()) RefreshWindow(*windows[i]);
        fw::YieldToEventLoop();
    }
}
