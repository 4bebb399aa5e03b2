#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

// A file's icon from the system, drawn into a rectangle of the current drawing port
// (carbon::PortScope). An icon reference travels as a memory block whose address is the
// reference; nil stands for no icon. GetIconRefFromFile, which makes the file's
// specification, is in fs/IconServicesFile.h.
namespace IconServices {

namespace detail {
// The icon reference for a Carbon file specification block; nil when none can be had.
fw::Ref<fw::MemoryBlock> IconRefFromSpec(const fw::Ref<fw::MemoryBlock>& spec);
}   // namespace detail

// The icon of the item at `path`, known to be a folder or not from a read made elsewhere (a
// worker): reads nothing from the disk. Nil when none can be had.
fw::Ref<fw::MemoryBlock> IconRefOfItem(const std::string& path, bool folder);

// Draws the icon into the Carbon rectangle (beeps when that fails), then releases it.
// Nothing at all for a nil icon.
void TBPlotIconRef(const fw::Ref<fw::MemoryBlock>& rect, int32_t alignment, int32_t transform,
                   const fw::Ref<fw::MemoryBlock>& icon);
// Releases the reference; a failure is shown as "error: ISReleaseIconRef".
void ISReleaseIconRef(const fw::Ref<fw::MemoryBlock>& icon);

}   // namespace IconServices
