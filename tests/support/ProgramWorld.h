#pragma once

// The one world of a test of the program above the platform: every fixture that shows windows
// derives from it, so each test starts from the same state and puts back what it changed:
//   - HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point at folders of the test (by default home,
//     home/.config and home/.local/share, so the Trash, in a temporary folder of the world);
//   - the settings files held in memory are forgotten and the settings store is empty;
//   - the window list is empty;
//   - the BrowserHost registered before the test (a fixture or test may register its own) is
//     put back, and so is every environment variable set through SetEnv.
// Header only: its library links neither the settings nor the window list, the suites that
// include it do.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <string>

#include "host/BrowserHost.h"
#include "core/WindowManager.h"
#include "platform/corefoundation/CFPreferences.h"
#include "prefs/Preferences.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ScopedEnv.h"

namespace testsupport {

class ProgramWorld : public ::testing::Test {
protected:
    // Where the world's variables point; an empty member takes the world's own folder.
    struct Folders {
        std::string home, config, data;
    };

    // Taken before the fixture's members are made, as a member may register a host of its own.
    ProgramWorld() : hostBefore_(BrowserHost::Get()) {}

    void SetUp() override { Enter({"", "", ""}); }
    void TearDown() override { Leave(); }

    // Points the variables at `folders` (made where missing) and resets the program's state.
    void Enter(Folders folders)
    {
        if (folders.home.empty()) folders.home = own_ / "home";
        if (folders.config.empty()) folders.config = folders.home + "/.config";
        if (folders.data.empty()) folders.data = folders.home + "/.local/share";
        for (const std::string& dir : {folders.home, folders.config, folders.data})
            std::filesystem::create_directories(dir);
        folders_ = folders;
        SetEnv("HOME", folders.home);
        SetEnv("XDG_CONFIG_HOME", folders.config);
        SetEnv("XDG_DATA_HOME", folders.data);
        CFPreferencesResetForTesting();
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        WindowManager::ResetForTesting();
    }

    // Closes the windows left open and puts everything back, the variables last.
    void Leave()
    {
        CloseAllWindows();
        BrowserHost::Register(hostBefore_);
        WindowManager::ResetForTesting();
        Preferences::ResetForTesting();
        env_.Restore();
        CFPreferencesResetForTesting();
    }

    // Sets an environment variable for this test; Leave puts back its value before.
    void SetEnv(const std::string& name, const std::string& value) { env_.Set(name, value); }
    void UnsetEnv(const std::string& name) { env_.Unset(name); }

    const std::string& WorldHome() const { return folders_.home; }
    const std::string& WorldConfig() const { return folders_.config; }
    const std::string& WorldData() const { return folders_.data; }

private:
    testfs::TempDir own_;
    Folders folders_;
    BrowserHost* hostBefore_;
    testfs::ScopedEnvList env_;
};

}   // namespace testsupport
