/*
 * Gets icon references from the system, wraps each in a zero-size memory block and draws or
 * releases them. The block carries the reference only as its address, so the reference has to be
 * given back explicitly through ISReleaseIconRef. TBPlotIconRef does that itself, so an icon
 * passed to it must not be used or released again.
 */
#include "core/IconServices.h"

#include "platform/carbon/IconRefs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"

namespace IconServices {

namespace {
carbon::IconRef RefOf(const fw::Ref<fw::MemoryBlock>& icon)
{
    return icon ? reinterpret_cast<carbon::IconRef>(static_cast<uintptr_t>(icon->Address())) : nullptr;
}
}   // namespace

namespace detail {
fw::Ref<fw::MemoryBlock> IconRefFromSpec(const fw::Ref<fw::MemoryBlock>& spec)
{
    // The size is checked first because the block's bytes are then read as an FSSpec.
    if (!spec || spec->Size() < static_cast<int64_t>(sizeof(carbon::FSSpec))) return nullptr;
    carbon::IconRef icon = nullptr;
    if (carbon::GetIconRefFromFile(reinterpret_cast<const carbon::FSSpec*>(spec->Data()), nullptr, &icon) !=
        carbon::noErr)
        return nullptr;
    // The block's address is the reference; it has no bytes of its own to read.
    return fw::MemoryBlock::External(icon, 0);
}
}   // namespace detail

fw::Ref<fw::MemoryBlock> IconRefOfItem(const std::string& path, bool folder)
{
    carbon::IconRef icon = nullptr;
    if (carbon::GetIconRefForItem(path, folder, &icon) != carbon::noErr) return nullptr;
    return fw::MemoryBlock::External(icon, 0);
}

void TBPlotIconRef(const fw::Ref<fw::MemoryBlock>& rect, int32_t alignment, int32_t transform,
                   const fw::Ref<fw::MemoryBlock>& icon)
{
    if (!icon) return;
    carbon::Rect r{};
    // Four 16-bit fields need 8 bytes; a nil or shorter block is passed on as a null rectangle
    // instead of being read.
    const bool haveRect = rect && rect->Size() >= 8;
    if (haveRect) r = carbon::Rect{rect->Short(0), rect->Short(2), rect->Short(4), rect->Short(6)};
    const carbon::OSErr status =
        carbon::PlotIconRef(haveRect ? &r : nullptr, static_cast<int16_t>(alignment), static_cast<int16_t>(transform),
                            carbon::kIconServicesNormalUsageFlag, RefOf(icon));
    if (status != carbon::noErr) fw::Beep();
    // Reached after a failed plot too, so the reference is given up either way.
    ISReleaseIconRef(icon);
}

void ISReleaseIconRef(const fw::Ref<fw::MemoryBlock>& icon)
{
    if (carbon::ReleaseIconRef(RefOf(icon)) != carbon::noErr) fw::MsgBox("error: ISReleaseIconRef");
}

}   // namespace IconServices
