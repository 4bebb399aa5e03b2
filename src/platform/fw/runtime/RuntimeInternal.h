#pragma once

// Pieces shared by Thread.cpp and EventLoop.cpp, and the yield hold the window code takes;
// not for use elsewhere.

#include <functional>

class QKeyEvent;

namespace fw::detail {

// One pass over pending events with user input held back (queued input stays queued,
// posted input is posted again afterwards). With `wait`, blocks until something arrives.
void ProcessEventsWithoutInput(bool wait);
// The same pass letting user input through, unless input is being held back around it.
void ProcessEventsTakingInput(bool wait);

// While one lives, the main thread's YieldToEventLoop runs no events: code called halfway
// through a window's layout must not let pending geometry changes lay that window out again
// before the layout ends.
class YieldHold {
public:
    YieldHold();
    ~YieldHold();
    YieldHold(const YieldHold&) = delete;
    YieldHold& operator=(const YieldHold&) = delete;
};

// The key presses that act while input is held back, instead of waiting in the hold: the
// application's quit key, which asks for the quit at once as a quit signal does. `take` answers
// whether it took the key; nil takes none.
void SetKeysTakenWhileHeld(std::function<bool(const QKeyEvent&)> take);

}   // namespace fw::detail
