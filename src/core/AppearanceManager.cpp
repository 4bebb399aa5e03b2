/*
 * Passes theme sounds and header button drawing to Carbon, unpacking the caller's memory blocks
 * into the structures it expects.
 */
#include "core/AppearanceManager.h"

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "platform/carbon/SoundTheme.h"
#include "platform/carbon/Theme.h"

namespace AppearanceManager {

namespace detail {
int32_t PlayThemeSound(const std::string& code) { return carbon::PlayThemeSound(MGlobals::OSTypeToUInt(code)); }
}   // namespace detail

void DrawListBoxHeaderButton(const fw::Ref<fw::MemoryBlock>& rect, const fw::Ref<fw::MemoryBlock>& info)
{
    const uint16_t kind =
        CarbonModule::IsAquaPresent() ? carbon::kThemeListHeaderButton : carbon::kThemeSmallBevelButton;
    carbon::Rect r{};
    carbon::ThemeButtonDrawInfo i{};
    // A block that is nil or shorter than 8 bytes is never read; the drawing call gets a null
    // pointer in its place.
    const bool haveRect = rect && rect->Size() >= 8;
    const bool haveInfo = info && info->Size() >= 8;
    // The four 16-bit values are in Carbon's order: top, left, bottom, right.
    if (haveRect) r = carbon::Rect{rect->Short(0), rect->Short(2), rect->Short(4), rect->Short(6)};
    if (haveInfo) i = carbon::ThemeButtonDrawInfo{info->UInt32Value(0), info->UShort(4), info->UShort(6)};
    // The status is not looked at: a header that cannot be drawn is left undrawn.
    carbon::DrawThemeButton(haveRect ? &r : nullptr, kind, haveInfo ? &i : nullptr);
}

fw::Ref<fw::MemoryBlock> MakeThemeButtonDrawInfo(int32_t value, int32_t state, int32_t adornment)
{
    fw::Ref<fw::MemoryBlock> info = fw::NewMemoryBlock(8);
    // These offsets must match those DrawListBoxHeaderButton reads. State 0 is stored as 1, other
    // states as given.
    info->SetUInt32Value(0, static_cast<uint32_t>(state == 0 ? 1 : state));
    info->SetUShort(4, static_cast<uint16_t>(value));
    info->SetUShort(6, static_cast<uint16_t>(adornment));
    return info;
}

}   // namespace AppearanceManager
