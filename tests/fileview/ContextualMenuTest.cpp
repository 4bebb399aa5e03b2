// The file view's contextual menu through a right click and the pop-up seam: which items are
// offered, what the copy item says, and what the commands do with the files selected when
// the menu was built.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "fileview/DropTestSupport.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"
#include "support/FileFixture.h"
#include "support/NullBrowserHost.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;
using namespace droptest;

namespace {

class ContextualMenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        t.File("a.txt", "A-bytes");
        t.File("b.txt", "B-bytes");
        t.Dir("dir");
        t.Dir("Tool.app");
        t.Dir("Tool.app/Contents");
        t.Link(t / "dir", "toDir");
        win = New<OwnerWindow>();
        win->Pane->ListFolderContents(t.Item());
    }
    void TearDown() override
    {
        fw::SetPopUpAnswerForTesting(nullptr);
        MGlobals::ToPaste = {};
        ShellTest::TearDown();
    }
    void Select(const std::vector<std::string>& names)
    {
        win->Pane->RemoveAllSelections();
        for (const auto& n : names) win->Pane->Selected(IndexOf(*win->Pane, n), true);
    }
    // Right-clicks the first selected row; `look` sees the menu and answers the item to
    // choose by its text ("" chooses nothing).
    void RightClick(const std::function<std::string(fw::MenuItem&)>& look)
    {
        fw::SetPopUpAnswerForTesting([&look](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
            const std::string want = look(menu);
            for (int32_t i = 0; i < menu.Count(); ++i)
                if (!want.empty() && menu.Item(i)->Text() == want) return menu.Item(i);
            return nullptr;
        });
        auto [x, y] = RowPoint(*win->Pane, win->Pane->ListIndex());
        fw::test::MouseDown(*win, x, y, Qt::RightButton);
        fw::test::MouseUp(*win, x, y);
    }
    void Choose(const std::string& text)
    {
        RightClick([&](fw::MenuItem&) { return text; });
    }

    TempDir t;
    Ref<OwnerWindow> win;
};

// Enabled states of Open With, Open In New Tab, Paste Into Folder, Reveal and Show Package
// Contents, and the copy item's text, for what is selected (the last one decides).
TEST_F(ContextualMenuTest, ItemsAreOfferedForTheLastSelectedItem)
{
    struct Case {
        std::vector<std::string> selected;
        bool clipboard;
        const char* enabled;   // positions 1, 2, 7, 13, 14
        std::string copy;
    } cases[] = {
        {{"a.txt"}, true, "10010", "Copy \"a.txt\""},
        {{"dir"}, true, "01110", "Copy \"dir\""},
        {{"dir"}, false, "01010", "Copy \"dir\""},
        {{"toDir"}, true, "01010", "Copy \"toDir\""},
        {{"Tool.app"}, false, "10011", "Copy \"Tool.app\""},
        {{"Tool.app"}, true, "10111", "Copy \"Tool.app\""},
        {{"a.txt", "b.txt", "dir"}, true, "01100", "Copy 3 Items"},
        {{"dir", "a.txt"}, true, "10000", "Copy 2 Items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.back() + " of " + std::to_string(c.selected.size()));
        MGlobals::ToPaste = {};
        if (c.clipboard) MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(t.Item("b.txt")));
        Select(c.selected);
        std::string enabled, copy;
        int32_t count = 0;
        RightClick([&](fw::MenuItem& menu) {
            count = menu.Count();
            for (int32_t p : {1, 2, 7, 13, 14}) enabled += menu.Item(p)->Enabled() ? "1" : "0";
            copy = menu.Item(6)->Text();
            return std::string();
        });
        EXPECT_EQ(count, 15);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(copy, c.copy);
    }
}

TEST_F(ContextualMenuTest, NothingSelectedOffersTheFolderToTheOwnerInstead)
{
    std::vector<std::string> offered;
    win->Pane->NoFileCMMClick = [&](Ref<fw::FolderItem> f) { offered.push_back(f->NativePath()); };
    bool shown = false;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem&) -> Ref<fw::MenuItem> {
        shown = true;
        return nullptr;
    });
    fw::test::MouseDown(*win, 30, 250, Qt::RightButton);
    fw::test::MouseUp(*win, 30, 250);
    EXPECT_FALSE(shown);
    EXPECT_EQ(offered, std::vector<std::string>{t.path()});
}

// Open on two files and a folder with the highest index lists the folder and opens nothing.
TEST_F(ContextualMenuTest, OpenOnTwoFilesAndAFolderListsOnlyTheFolder)
{
    t.File("dir/inside.txt", "");
    std::vector<std::vector<std::string>> launched;
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    Select({"a.txt", "dir", "b.txt"});
    Choose(Localization::kFileOpen());
    fw::SetLaunchHandler(nullptr);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(listingtest::Rows(*win->Pane), std::vector<std::string>{"inside.txt"});
}

// The commands act on the files selected when the menu was built, even when the view is
// listed again and another item selected while the menu shows.
TEST_F(ContextualMenuTest, CommandsActOnTheSelectionTheMenuWasBuiltFrom)
{
    Select({"a.txt"});
    RightClick([&](fw::MenuItem&) {
        t.File("0first.txt", "");
        win->Pane->ListFolderContents(t.Item());
        Select({"b.txt"});
        return Localization::kFileDuplicate();
    });
    EXPECT_EQ(testfs::CountContent({t.path()}, "A-bytes"), 2);
    EXPECT_EQ(testfs::CountContent({t.path()}, "B-bytes"), 1);
}

// Commands of a browser window go to the front one; without one they beep and do nothing.
TEST_F(ContextualMenuTest, WindowCommandsGoToTheMainWindowOrBeep)
{
    MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(t.Item("b.txt")));
    struct Case {
        std::vector<std::string> selected;
        std::string command;
        const char* call;
    } cases[] = {
        {{"a.txt"}, "copy item", "copy"},
        {{"dir"}, Localization::kPasteInFolder(), "paste dir"},
        {{"a.txt", "b.txt"}, Localization::kFileAddToShelf(), "link b.txt all -1"},
    };
    for (bool withMain : {false, true}) {
        app->MainWin = withMain ? Ref<fw::Window>(win) : nullptr;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command + (withMain ? " with" : " without") + " a main window");
            win->calls.clear();
            Select(c.selected);
            const int32_t beeps = fw::BeepCount();
            RightClick([&](fw::MenuItem& menu) { return c.command == "copy item" ? menu.Item(6)->Text() : c.command; });
            if (withMain) {
                ASSERT_FALSE(win->calls.empty());
                EXPECT_EQ(win->calls[0], c.call);
                EXPECT_EQ(fw::BeepCount(), beeps);
            } else {
                EXPECT_TRUE(win->calls.empty());
                EXPECT_EQ(fw::BeepCount(), beeps + 1);
            }
        }
    }
    // Add To Shelf makes one button per selected file.
    Select({"a.txt", "b.txt"});
    win->calls.clear();
    Choose(Localization::kFileAddToShelf());
    EXPECT_EQ(win->calls, (std::vector<std::string>{"link b.txt all -1", "link a.txt all -1"}));
    app->MainWin = nullptr;
}

TEST_F(ContextualMenuTest, AFailedMakeAliasSaysSo)
{
    testfs::DialogRecorder alerts;
    Select({"a.txt"});
    RightClick([&](fw::MenuItem&) {
        ::unlink((t / "a.txt").c_str());
        return Localization::kFileMakeAlias();
    });
    EXPECT_NE(alerts.All().find(Localization::kCantCreateAlias()), std::string::npos) << alerts.All();
    // A working one makes a link and says nothing.
    Select({"b.txt"});
    const size_t before = alerts.texts.size();
    Choose(Localization::kFileMakeAlias());
    int links = 0;
    for (const auto& [path, node] : testfs::Snap(t.path()))
        if (node.type == 'l' && node.content == t / "b.txt") ++links;
    EXPECT_EQ(links, 1);
    EXPECT_EQ(alerts.texts.size(), before);
}

// Open In New Tab hands over the folder an alias leads to.
TEST_F(ContextualMenuTest, OpenInNewTabFollowsAnAlias)
{
    std::vector<std::string> tabs;
    win->Pane->OpenTab = [&](Ref<fw::FolderItem> f) { tabs.push_back(f->NativePath()); };
    Select({"toDir"});
    Choose(Localization::kOpenInNewTab());
    EXPECT_EQ(tabs, std::vector<std::string>{t / "dir"});
}

// Get Info hands each selected file to the window that shows information.
TEST_F(ContextualMenuTest, GetInfoHandsEachSelectedFileOn)
{
    testsupport::NullBrowserHost host;
    testsupport::HostRegistration registered(host);
    std::vector<std::string> shown;
    host.openers().getInfo = [&](const BrowserHost::Items& items, BrowserHost::GetInfoMode mode) {
        EXPECT_EQ(mode, BrowserHost::GetInfoMode::NewWindowPerItem);
        for (int64_t i = 0; i <= items.Ubound(); ++i) shown.push_back(items[i]->Name());
    };
    Select({"a.txt", "dir", "b.txt"});
    Choose(Localization::kFileGetInfo());
    EXPECT_EQ(shown, (std::vector<std::string>{"dir", "b.txt", "a.txt"}));
}

// Open With... asks again for the next file after a cancel; a chosen application opens
// every selected file.
TEST_F(ContextualMenuTest, OpenWithAsksPerFileUntilAnApplicationIsChosen)
{
    app->MainWin = win;
    t.File("app.sh", "#!/bin/sh\n", 0755);
    std::vector<std::vector<std::string>> launched;
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return 0;
    });
    int asked = 0;
    bool choose = false;
    auto old = fw::SetDialogAnswererForTesting([&](const fw::DialogRequest&) {
        ++asked;
        fw::DialogAnswer a;
        if (choose) a.paths.push_back(t / "app.sh");
        else a.accepted = false;
        return a;
    });
    Select({"a.txt", "b.txt"});
    Choose(Localization::kFileOpenWith());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(launched.empty());
    choose = true;
    asked = 0;
    Choose(Localization::kFileOpenWith());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(launched,
              (std::vector<std::vector<std::string>>{{t / "app.sh", t / "b.txt"}, {t / "app.sh", t / "a.txt"}}));
    fw::SetDialogAnswererForTesting(old);
    fw::SetLaunchHandler(nullptr);
    app->MainWin = nullptr;
}

}   // namespace

namespace {

// Only the right button opens the menu: Control with the left button is a plain click.
TEST_F(ContextualMenuTest, ControlClickShowsNoMenu)
{
    Select({"a.txt"});
    int shown = 0;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem&) -> Ref<fw::MenuItem> {
        ++shown;
        return nullptr;
    });
    auto [x, y] = RowPoint(*win->Pane, IndexOf(*win->Pane, "b.txt"));
    fw::test::MouseDown(*win, x, y, Qt::LeftButton, Qt::MetaModifier);
    fw::test::MouseUp(*win, x, y);
    EXPECT_EQ(shown, 0);
    fw::test::MouseDown(*win, x, y, Qt::RightButton);
    fw::test::MouseUp(*win, x, y);
    EXPECT_EQ(shown, 1);
}

}   // namespace
