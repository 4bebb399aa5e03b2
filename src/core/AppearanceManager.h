#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"

// Theme sounds, and the column header buttons of the file view drawn into the current
// drawing port (carbon::PortScope). AMPlayThemeSound, which reads the "Sounds" setting,
// is in prefs/AppearanceManagerSounds.h.
namespace AppearanceManager {

namespace detail {
// Plays the theme sound of the four-character code; answers the system's status.
int32_t PlayThemeSound(const std::string& code);
}   // namespace detail

// One list header button (with Aqua; a small bevel button without) in the Carbon rectangle.
void DrawListBoxHeaderButton(const fw::Ref<fw::MemoryBlock>& rect, const fw::Ref<fw::MemoryBlock>& info);

// The 8-byte drawing information: state (1, active, when 0) at 0, value at 4, adornment at 6.
fw::Ref<fw::MemoryBlock> MakeThemeButtonDrawInfo(int32_t value, int32_t state, int32_t adornment);

}   // namespace AppearanceManager
