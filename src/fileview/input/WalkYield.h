#pragma once

// Lets the event loop and the cooperative threads in during a long walk over a view's
// items. Asking whether it is time to yield reads the clock, which costs more than a step
// of the walk itself, so the walk asks after every 64th item.

#include <cstdint>

#include "platform/fw/runtime/EventLoop.h"

class WalkYield {
public:
    void Step()
    {
        if (++steps_ % kStride == 0) fw::YieldToEventLoop();
    }

private:
    static constexpr uint32_t kStride = 64;
    uint32_t steps_ = 0;
};
