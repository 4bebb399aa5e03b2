#pragma once

#include <cstdint>

#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

namespace ToolBoxRoutines {

// MGlobals::DblTime = the system's double-click interval in ticks.
void TBGetDblTime();
// Discards the clicks and key presses made so far (called at the end of long listings).
void TBFlushEvents();
// With Aqua: resizes the window to the bounds (a Carbon rectangle of its content area in
// screen coordinates) and answers the status; without Aqua does nothing and answers 0.
int32_t Transition_Window(fw::Window& window, const fw::Ref<fw::MemoryBlock>& bounds);

}   // namespace ToolBoxRoutines
