#pragma once

// What the window's source files share: the list of open windows and the keeping of closed
// ones until the event loop comes round. Not for use outside the window code.

#include <memory>
#include <vector>

namespace fw {

class Window;

namespace detail {

extern std::vector<Window*> g_windows;   // front to back

// Keeps a closed window until the event loop comes round: whoever closed it may still be
// running inside it.
void QueueRelease(std::shared_ptr<Window> w);
// Handlers of an activation running: Qt tells the windows of an activation from a list it made
// before it began, so no Qt window of theirs may be destroyed until it is done.
extern int g_activationsTold;
void MoveToFront(Window* w);
void RemoveFromList(Window* w);

}   // namespace detail
}   // namespace fw
