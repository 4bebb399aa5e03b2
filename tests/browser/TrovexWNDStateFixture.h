/*
 * Gives a test its own home, settings and data folders by redirecting environment variables, and
 * puts the process back as it was afterwards. SetUp redirects first and resets the cached stores
 * second; TearDown undoes both. Tests may call SetEnv again at any point, since the first saved
 * value is the one restored.
 */
#pragma once

// A browser window's world for one test: a temporary HOME (without ~/Desktop unless the test
// makes one), XDG_CONFIG_HOME and XDG_DATA_HOME, an empty settings store, tabbed browsing on.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Access.h"
#include "browser/TrovexWND.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/WindowManager.h"
#include "fs/FileCommands.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/Preferences.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

class BrowserStateTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        home = temp / "home";
        testfs::MakeDir(home);
        testfs::MakeDir(temp / "config");
        testfs::MakeDir(temp / "data");
        SetEnv("HOME", home);
        SetEnv("XDG_CONFIG_HOME", temp / "config");
        SetEnv("XDG_DATA_HOME", temp / "data");
        // Follows the SetEnv calls so that settings read from here on are looked up under the
        // temporary folders.
        CFPreferencesResetForTesting();
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        WindowManager::ResetForTesting();
        MGlobals::pUseTabs = true;
        CarbonModule::SetAquaVar();
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        Preferences::ResetForTesting();
        WindowManager::ResetForTesting();
        // A variable that was not set before is removed again rather than left empty.
        for (const auto& [name, value] : saved_) {
            if (value.first) ::setenv(name.c_str(), value.second.c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        CFPreferencesResetForTesting();
    }
    void SetEnv(const std::string& name, const std::string& value)
    {
        // Saves only on the first change: if a test sets HOME twice, the second call must not
        // record the temporary path as the original.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = {old != nullptr, old ? old : ""};
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The folder a window shows now, by its current folder record.
    static std::string Shown(const TrovexWND& w)
    {
        auto f = FileCommands::ResolveAlias(w.CurrFolder);
        return f ? f->NativePath() : std::string("<none>");
    }
    static fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

    testfs::TempDir temp;
    std::string home;

private:
    // The bool tells a variable that was unset from one that was empty.
    std::map<std::string, std::pair<bool, std::string>> saved_;
};
