#pragma once

#include <cstdint>
#include <string>

#include "fs/FileCommands.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Ref.h"
#include "prefs/PreferenceKeys.h"

// Theme sounds, and the column header buttons of the file view drawn into the current
// drawing port (carbon::PortScope).
namespace AppearanceManager {

namespace detail {
// Plays the theme sound of the four-character code; answers the system's status.
int32_t PlayThemeSound(const std::string& code);
}  // namespace detail

// Plays the theme sound of the code ("frel", "fnew", "dtdr") unless the stored setting
// PreferenceKeys::Sounds is False; a failure is reported as a file-system error. Defined
// here so that only the callers, which sit above the preferences store, link against it.
inline void AMPlayThemeSound(const std::string& code)
{
    if (!PreferenceKeys::Sounds()) return;
    FileCommands::DisplayFSError(detail::PlayThemeSound(code));
}

// One list header button (with Aqua; a small bevel button without) in the Carbon rectangle.
void DrawListBoxHeaderButton(const fw::Ref<fw::MemoryBlock>& rect, const fw::Ref<fw::MemoryBlock>& info);

// The 8-byte drawing information: state (1, active, when 0) at 0, value at 4, adornment at 6.
fw::Ref<fw::MemoryBlock> MakeThemeButtonDrawInfo(int32_t value, int32_t state, int32_t adornment);

}  // namespace AppearanceManager
