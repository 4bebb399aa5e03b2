#pragma once

// The world of a browser test: the program world (tests/support/ProgramWorld.h) with home in
// `temp`, holding the small folder "fixture" (alpha.txt, beta, gamma.txt) and no Desktop unless
// the test makes one; tabbed browsing on, the Aqua interface noted as at start-up, and a new
// application object that is also the AppShell, with an Edit menu (Cut, Copy, Paste, Select
// All and their shortcuts).

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "ViewRows.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "support/ReadsDone.h"
#include "support/FileFixture.h"
#include "support/GuiFixture.h"
#include "support/ProgramWorld.h"

class BrowserTestApp : public TestApp, public AppShell {};

class BrowserWorld : public testsupport::ProgramWorld {
protected:
    void SetUp() override
    {
        Enter({temp / "home", "", ""});
        testfs::MakeDir(FixturePath());
        testfs::MakeDir(FixturePath() + "/beta");
        testfs::WriteFile(FixturePath() + "/alpha.txt", "alpha");
        testfs::WriteFile(FixturePath() + "/gamma.txt", "gamma");
        MGlobals::pUseTabs = true;
        CarbonModule::SetAquaVar();
        app = std::make_unique<BrowserTestApp>();
        app->MenuBar = EditMenuBar();
    }

    void TearDown() override
    {
        CloseAllWindows();
        app.reset();
        Leave();
    }

    // A browser window as the application makes one for a new window, once its tree has read
    // the folders it opens.
    static fw::Ref<TrovexWND> NewWindow()
    {
        auto w = fw::New<TrovexWND>(false);
        EXPECT_TRUE(TreeSettled(*w));
        return w;
    }
    // Waits for the reads of the tree (of the window's tree) to come in.
    static bool TreeSettled(cFolderLister& tree) { return testsupport::ReadsDone(tree); }
    static bool TreeSettled(TrovexWND& w)
    {
        const auto tree = w.List1();
        return !tree || TreeSettled(*tree);
    }
    // The folder a window shows now, by its current folder record.
    static std::string Shown(const TrovexWND& w) { return CurrentFolderPath(w); }
    static fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

    const std::string& HomePath() const { return WorldHome(); }
    const std::string& ConfigPath() const { return WorldConfig(); }
    const std::string& DataPath() const { return WorldData(); }
    // The folder under home that tests show.
    std::string FixturePath() const { return HomePath() + "/fixture"; }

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
