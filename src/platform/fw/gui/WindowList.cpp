// The list of open windows, front to back, and the release of closed windows once the event
// loop comes round.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/WindowInternal.h"

namespace fw {

namespace {

// Closed windows wait here until the event loop comes round: whoever closed one may still be
// running inside it. Never destroyed with the process, so no window outlives the application
// object by being released from a static destructor; ReleaseClosedWindows empties it.
std::vector<std::shared_ptr<Window>>& ClosedWindows()
{
    static auto* closed = new std::vector<std::shared_ptr<Window>>;
    return *closed;
}
bool g_releaseQueued = false;

bool TakesCommands(const Window& w)
{
    int32_t f = w.Frame.Stored();
    return f != Window::kFrameFloating && f != Window::kFrameGlobalFloating && f != Window::kFrameDrawer;
}
}   // namespace

namespace detail {

std::vector<Window*> g_windows;   // front to back
int g_activationsTold = 0;

void QueueRelease(std::shared_ptr<Window> w)
{
    ClosedWindows().push_back(std::move(w));
    if (g_releaseQueued) return;
    g_releaseQueued = true;
    // The queued call owns nothing: dropped unrun at shutdown it releases nothing there.
    QTimer::singleShot(0, qApp, [] { ReleaseClosedWindows(); });
}

void MoveToFront(Window* w)
{
    // A closed window has left the list for good, whatever the window system says of it later.
    if (!w->IsOpen()) return;
    auto it = std::find(g_windows.begin(), g_windows.end(), w);
    if (it != g_windows.end()) g_windows.erase(it);
    g_windows.insert(g_windows.begin(), w);
}
void RemoveFromList(Window* w) { g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), w), g_windows.end()); }

}   // namespace detail

using detail::g_windows;
using detail::QueueRelease;

// ---- the window list ----

int32_t WindowCount() { return static_cast<int32_t>(g_windows.size()); }

Ref<Window> WindowAt(int32_t i)
{
    if (i < 0 || i >= WindowCount()) return nullptr;
    if (auto s = g_windows[static_cast<size_t>(i)]->weak_from_this().lock()) return Ref<Window>(s);
    return nullptr;
}

Ref<Window> FrontWindow()
{
    for (Window* w : g_windows) {
        if (!w->IsOpen() || !TakesCommands(*w) || !w->Visible.Stored()) continue;
        if (auto s = w->weak_from_this().lock()) return Ref<Window>(s);
    }
    return nullptr;
}

WindowKeeper::~WindowKeeper()
{
    if (window_ && !window_->IsOpen()) QueueRelease(std::move(window_));
}

void ReleaseClosedWindows()
{
    g_releaseQueued = false;
    // A window's release may close others (its drawers, a sheet), which queue up again.
    while (!ClosedWindows().empty()) {
        std::vector<std::shared_ptr<Window>> batch;
        batch.swap(ClosedWindows());
    }
}

}   // namespace fw
