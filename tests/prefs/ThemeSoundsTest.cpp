/*
 * Checks that the Sounds setting decides whether a theme sound is played, first by calling the
 * player directly and then through the hook that the file commands use when they create a folder.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PrefsTestSupport.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsSounds.h"
#include "platform/carbon/SoundTheme.h"
#include "platform/fw/files/FolderItem.h"
#include "prefs/AppearanceManagerSounds.h"
#include "prefs/PreferenceKeys.h"

using ThemeSounds = PrefsFolderTest;

TEST_F(ThemeSounds, TheSoundsSettingDecides)
{
    struct Case {
        std::optional<bool> sounds;   // nothing stored: the default
        bool played;
    };
    const Case cases[] = {{std::nullopt, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        // Without this reset the value stored by one case would still be there for the next.
        Preferences::ResetForTesting();
        if (c.sounds) PreferenceKeys::Sounds.Set(*c.sounds);
        // The counter is a running total, so only its growth across the call is compared.
        const int32_t before = carbon::ThemeSoundCount();
        AppearanceManager::AMPlayThemeSound("fnew");
        EXPECT_EQ(carbon::ThemeSoundCount(), before + (c.played ? 1 : 0)) << (c.sounds ? int(*c.sounds) : -1);
    }
}

// Installed as the file commands' player, a new folder sounds only while sounds are on.
TEST_F(ThemeSounds, InstalledForTheFileCommands)
{
    auto previous = FileCommands::SetThemeSoundHook(AppearanceManager::AMPlayThemeSound);
    for (bool on : {true, false}) {
        PreferenceKeys::Sounds.Set(on);
        const int32_t before = carbon::ThemeSoundCount();
        // Each pass has its own name, so both calls create a folder that was not there before.
        ASSERT_TRUE(FileCommands::FSCreateDir(fw::FolderItem::FromPath(folder_ + (on ? "/loud" : "/quiet"))));
        EXPECT_EQ(carbon::ThemeSoundCount(), before + (on ? 1 : 0)) << on;
    }
    FileCommands::SetThemeSoundHook(previous);
}
