/*
 * Thin calls into Carbon's event and window services: one keeps the double-click time in a shared
 * global, one drops pending events, and one moves a window to new bounds with a slide effect where
 * Aqua is present.
 */
#include "core/ToolBoxRoutines.h"

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "platform/carbon/Events.h"
#include "platform/carbon/WindowServices.h"
#include "platform/fw/gui/Window.h"

namespace ToolBoxRoutines {

void TBGetDblTime() { MGlobals::DblTime = static_cast<int32_t>(carbon::GetDblTime()); }

void TBFlushEvents() { carbon::FlushEvents(carbon::everyEvent, 0); }

int32_t Transition_Window(fw::Window& window, const fw::Ref<fw::MemoryBlock>& bounds)
{
    if (!CarbonModule::IsAquaPresent()) return 0;
    // Four 16-bit values, two bytes apart, in Carbon's order: top, left, bottom, right.
    carbon::Rect rect{bounds->Short(0), bounds->Short(2), bounds->Short(4), bounds->Short(6)};
    return carbon::TransitionWindow(window.Handle(), carbon::kWindowSlideTransitionEffect,
                                    carbon::kWindowResizeTransitionAction, &rect);
}

}   // namespace ToolBoxRoutines
