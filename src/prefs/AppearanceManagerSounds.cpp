#include "prefs/AppearanceManagerSounds.h"

#include "core/AppearanceManager.h"
#include "fs/FileCommands.h"
#include "prefs/Preferences.h"

namespace AppearanceManager {

void AMPlayThemeSound(const std::string& code)
{
    if (!Preferences::BooleanValue("Sounds", true)) return;
    FileCommands::DisplayFSError(detail::PlayThemeSound(code));
}

}  // namespace AppearanceManager
