#pragma once

#include <functional>
#include <string>

// The theme sounds of the file commands: "fnew" after a folder is made, "frel" after an
// alias. The player reads the "Sounds" setting, which lives above this layer, so the
// application installs it here (AppearanceManager::AMPlayThemeSound); until then the
// commands are silent.
namespace FileCommands {

using ThemeSoundHook = std::function<void(const std::string& code)>;

// Installs the player and answers the previous one; nil makes the commands silent.
ThemeSoundHook SetThemeSoundHook(ThemeSoundHook hook);
// Plays the code through the installed player; nothing when none is installed.
void PlayThemeSound(const std::string& code);

}   // namespace FileCommands
