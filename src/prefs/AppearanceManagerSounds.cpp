/*
 * Asks core to play the sound when the setting allows it, and gives the resulting status to
 * DisplayFSError.
 */
#include "prefs/AppearanceManagerSounds.h"

#include "core/AppearanceManager.h"
#include "fs/FileCommands.h"
#include "prefs/PreferenceKeys.h"

namespace AppearanceManager {

void AMPlayThemeSound(const std::string& code)
{
    if (!PreferenceKeys::Sounds()) return;
    FileCommands::DisplayFSError(detail::PlayThemeSound(code));
}

}   // namespace AppearanceManager
