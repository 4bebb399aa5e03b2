#pragma once

#include <string>

// The part of AppearanceManager (core/AppearanceManager.h) that reads the settings. The
// application installs AMPlayThemeSound as the file commands' theme-sound player
// (FileCommands::SetThemeSoundHook), so the file layer below makes its sounds through it.
namespace AppearanceManager {

// Plays the theme sound of the code ("frel", "fnew", "dtdr") unless the stored setting
// "Sounds" is False; a failure is reported as a file-system error.
void AMPlayThemeSound(const std::string& code);

}   // namespace AppearanceManager
