#pragma once

// The one world of a browser test. Every test starts from the same state and puts back what it
// changed, through one reset list:
//   - HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary folder (home, home/.config,
//     home/.local/share, so the Trash); home holds the small folder "fixture" (alpha.txt, beta,
//     gamma.txt) and no Desktop unless the test makes one;
//   - the settings files held in memory are forgotten and the settings store is empty;
//   - the window list is empty, tabbed browsing on, the Aqua interface noted as at start-up;
//   - a new application object that is also the AppShell, with an Edit menu (Cut, Copy, Paste,
//     Select All and their shortcuts);
//   - the BrowserHost registered before the test (a test may register its own) is put back.
// Windows left open are closed at the end.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ViewRows.h"
#include "browser/TrovexWND.h"
#include "host/BrowserHost.h"
#include "core/AppShell.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/WindowManager.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "prefs/Preferences.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

class BrowserTestApp : public TestApp, public AppShell {};

class BrowserWorld : public ::testing::Test {
protected:
    // Taken before the fixture's members are made, as a member may register a host of its own.
    BrowserWorld() : hostBefore_(BrowserHost::Get()) {}

    void SetUp() override
    {
        home_ = temp / "home";
        testfs::MakeDir(home_);
        testfs::MakeDir(ConfigPath());
        testfs::MakeDir(home_ + "/.local");
        testfs::MakeDir(DataPath());
        testfs::MakeDir(FixturePath());
        testfs::MakeDir(FixturePath() + "/beta");
        testfs::WriteFile(FixturePath() + "/alpha.txt", "alpha");
        testfs::WriteFile(FixturePath() + "/gamma.txt", "gamma");
        SetEnv("HOME", home_);
        SetEnv("XDG_CONFIG_HOME", ConfigPath());
        SetEnv("XDG_DATA_HOME", DataPath());

        CFPreferencesResetForTesting();
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        WindowManager::ResetForTesting();
        MGlobals::pUseTabs = true;
        CarbonModule::SetAquaVar();
        app = std::make_unique<BrowserTestApp>();
        app->MenuBar = EditMenuBar();
    }

    void TearDown() override
    {
        CloseAllWindows();
        app.reset();
        BrowserHost::Register(hostBefore_);
        WindowManager::ResetForTesting();
        Preferences::ResetForTesting();
        for (const auto& [name, value] : savedEnv_) {
            if (value.first) ::setenv(name.c_str(), value.second.c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        savedEnv_.clear();
        CFPreferencesResetForTesting();
    }

    // Sets an environment variable for this test; the reset list puts back its value before.
    void SetEnv(const std::string& name, const std::string& value)
    {
        if (!savedEnv_.count(name)) {
            const char* old = std::getenv(name.c_str());
            savedEnv_[name] = {old != nullptr, old ? old : ""};
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // A browser window as the application makes one for a new window.
    static fw::Ref<TrovexWND> NewWindow() { return fw::New<TrovexWND>(false); }
    // The folder a window shows now, by its current folder record.
    static std::string Shown(const TrovexWND& w) { return CurrentFolderPath(w); }
    static fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

    const std::string& HomePath() const { return home_; }
    std::string ConfigPath() const { return home_ + "/.config"; }
    std::string DataPath() const { return home_ + "/.local/share"; }
    // The folder under home that tests show.
    std::string FixturePath() const { return home_ + "/fixture"; }

    // Holds home and whatever else a test makes beside it.
    testfs::TempDir temp;
    std::unique_ptr<BrowserTestApp> app;

private:
    // Edit with Select All, Copy, Cut and Paste and their shortcuts.
    static fw::Ref<fw::MenuBar> EditMenuBar()
    {
        auto bar = fw::New<fw::MenuBar>();
        auto edit = fw::New<fw::MenuItem>("Edit");
        edit->Name = "EditMenu";
        bar->Append(edit);
        const char* items[][3] = {{"EditCut", "Cut", "Cmd+X"},
                                  {"EditCopy", "Copy", "Cmd+C"},
                                  {"EditPaste", "Paste", "Cmd+V"},
                                  {"EditSelectAll", "Select All", "Cmd+A"}};
        for (const auto& [name, text, shortcut] : items) {
            auto item = fw::New<fw::MenuItem>();
            item->Name = name;
            item->Text = text;
            item->KeyboardShortcut = shortcut;
            item->AutoEnable = true;
            edit->Append(item);
        }
        return bar;
    }

    std::string home_;
    BrowserHost* hostBefore_;
    std::map<std::string, std::pair<bool, std::string>> savedEnv_;
};

// One new browser window per test.
class OneWindowTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        win = NewWindow();
    }
    void TearDown() override
    {
        win = nullptr;
        BrowserWorld::TearDown();
    }

    fw::Ref<TrovexWND> win;
};
