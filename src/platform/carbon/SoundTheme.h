#pragma once

// Theme sounds: a short sound after some user actions. A theme sound plays the bundle's
// Resources/Sounds/<code>.wav when the bundle has one, otherwise the system beep; where
// there is no audio device nothing is heard and the call still succeeds.

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

namespace carbon {

enum : OSStatus { themeBadSoundKindErr = -30579 };   // the code 0, which names no sound

// The kinds the program plays.
inline constexpr OSType kThemeSoundNewItem = 0x666E6577;        // 'fnew'
inline constexpr OSType kThemeSoundMakeAlias = 0x6672656C;      // 'frel'
inline constexpr OSType kThemeSoundDropAccepted = 0x64746472;   // 'dtdr'

OSStatus PlayThemeSound(OSType kind);

// For tests: how many theme sounds were played (any way) during the run.
int32_t ThemeSoundCount();

}   // namespace carbon
