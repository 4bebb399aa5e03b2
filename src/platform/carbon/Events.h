#pragma once

// Event Manager calls: the double-click time and the flushing of pending user input.

#include <cstdint>

namespace carbon {

enum : uint16_t {
    mDownMask = 0x0002,
    mUpMask = 0x0004,
    keyDownMask = 0x0008,
    keyUpMask = 0x0010,
    autoKeyMask = 0x0020,
    everyEvent = 0xFFFF,
};

// The double-click interval in ticks (sixtieths of a second), from the desktop's setting.
uint32_t GetDblTime();

// Discards the pending user input of the kinds in eventMask (stopMask is not used):
// mouse presses (and double clicks) and key presses (menu keys included) queued so far are dropped
// without reaching any window. Releases still reach their widgets, so no button is left
// held down. Other pending events (repaints, timers) are processed meanwhile.
void FlushEvents(uint16_t eventMask, uint16_t stopMask);

}   // namespace carbon
