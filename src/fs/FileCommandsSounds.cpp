/*
 * Keeps one player for the whole program in a function-local static, which SetThemeSoundHook swaps
 * and PlayThemeSound calls if set.
 */
#include "fs/FileCommandsSounds.h"

#include <utility>

namespace FileCommands {

namespace {
ThemeSoundHook& Hook()
{
    static ThemeSoundHook hook;
    return hook;
}
}   // namespace

ThemeSoundHook SetThemeSoundHook(ThemeSoundHook hook)
{
    ThemeSoundHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void PlayThemeSound(const std::string& code)
{
    if (Hook()) Hook()(code);
}

}   // namespace FileCommands
