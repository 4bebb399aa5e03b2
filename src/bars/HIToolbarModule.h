#pragma once

// Connects the toolbox's toolbar events to the HIToolbar objects: the registry of live
// toolbars (found by their toolbox reference) and the four event callbacks that HIToolbar and
// HIToolbarItem install. A callback answers 0 when it did its part and -9874 (not handled)
// otherwise, also when no registered toolbar object belongs to the event.

#include <cstdint>

#include "platform/carbon/CarbonEvents.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Picture;
}

class HIToolbar;

namespace HIToolbarModule {

inline constexpr int32_t kNotHandled = -9874;

void Append(const fw::Ref<HIToolbar>& toolbar);
void Remove(const fw::Ref<HIToolbar>& toolbar);
int32_t IndexOf(const fw::Ref<HIToolbar>& toolbar);
fw::Ref<HIToolbar> FindToolbar(uint32_t handle);
int32_t Count();

// The user data is the toolbar's reference (the item's for ToolbarDelegate's clicks).
carbon::OSStatus GetDefaultIdentifiers(carbon::EventHandlerCallRef call, carbon::EventRef event, void* userData);
carbon::OSStatus GetAllowedIdentifiers(carbon::EventHandlerCallRef call, carbon::EventRef event, void* userData);
carbon::OSStatus CreateToolbarItem(carbon::EventHandlerCallRef call, carbon::EventRef event, void* userData);
carbon::OSStatus ToolbarDelegate(carbon::EventHandlerCallRef call, carbon::EventRef event, void* userData);

// The picture as the bytes of a PNG file.
fw::Ref<fw::MemoryBlock> AsMemoryBlock(const fw::Ref<fw::Picture>& picture);

}   // namespace HIToolbarModule
