#pragma once

// The world of a browser window test: an application object that is also the AppShell, HOME
// and XDG_CONFIG_HOME in a temporary folder that holds a small folder to show, a menu bar with
// the Edit items, and the window list and handler record empty. Windows left open are closed
// at the end.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/MGlobals.h"
#include "core/WindowManager.h"
#include "platform/fw/gui/Menu.h"
#include "prefs/Preferences.h"
#include "support/ConfigHome.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"

class BrowserTestApp : public TestApp, public AppShell {};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("HOME")) oldHome_ = old, hadHome_ = true;
        home_ = std::make_unique<testfs::TempDir>();
        home_->Dir(".config");
        home_->Dir("fixture");
        home_->Dir("fixture/beta");
        home_->File("fixture/alpha.txt", "alpha");
        home_->File("fixture/gamma.txt", "gamma");
        home_->Dir(".local");
        home_->Dir(".local/share");
        setenv("HOME", home_->path().c_str(), 1);
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldData_ = old, hadData_ = true;
        setenv("XDG_DATA_HOME", (*home_ / ".local/share").c_str(), 1);
        config_ = std::make_unique<testfs::ConfigHome>(*home_ / ".config");
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        MGlobals::pUseTabs = true;
        WindowManager::ResetForTesting();
        app = std::make_unique<BrowserTestApp>();
        app->MenuBar = EditMenuBar();
    }

    void TearDown() override
    {
        for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
            if (auto w = fw::WindowAt(i)) w->Close();
        QCoreApplication::processEvents();
        app.reset();
        WindowManager::ResetForTesting();
        Preferences::ResetForTesting();
        config_.reset();
        if (hadData_) setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        if (hadHome_) setenv("HOME", oldHome_.c_str(), 1);
        else unsetenv("HOME");
        home_.reset();
    }

    // A browser window as the application makes one for a new window.
    static fw::Ref<TrovexWND> NewWindow() { return fw::New<TrovexWND>(false); }

    std::string HomePath() const { return home_->path(); }
    // The folder under the temporary home that tests show.
    std::string FixturePath() const { return *home_ / "fixture"; }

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

    std::unique_ptr<testfs::TempDir> home_;
    std::unique_ptr<testfs::ConfigHome> config_;
    std::string oldHome_, oldData_;
    bool hadHome_ = false, hadData_ = false;
};
