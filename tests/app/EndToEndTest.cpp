// One session of the real program through the harness: start-up, browsing by the path
// field and the keyboard, a copy and paste through the Edit menu, a tab from the tab bar's
// menu, the quit, and a second start that brings the window back as it was left.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "controls/RenameCell.h"
#include "browser/TrovexWND.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "support/TestHarness.h"

namespace {

using apptest::ShellTest;
namespace ft = fw::test;

std::string K(char c) { return std::string(1, c); }

class EndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        dir.Dir("home/projects");
        dir.Dir("home/projects/notes");
        dir.File("home/projects/plan.txt", "the plan");
        dir.File("home/projects/notes/todo.txt", "todo");
        dir.File("home/projects/old.txt", "old");
        dir.Dir("home/archive");
        fw::SetPopUpAnswerForTesting([](fw::MenuItem&) { return fw::Ref<fw::MenuItem>(); });
    }
    void TearDown() override
    {
        fw::SetPopUpAnswerForTesting(nullptr);
        fw::SetModifiersForTesting(std::nullopt);
        ShellTest::TearDown();
    }

    static std::vector<fw::Ref<TrovexWND>> Browsers()
    {
        std::vector<fw::Ref<TrovexWND>> found;
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (auto w = fw::WindowAt(i).As<TrovexWND>()) found.push_back(w);
        return found;
    }
    // The one browser window the program opens (at start or after a restart), in `w`.
    static void TheOnlyBrowser(fw::Ref<TrovexWND>& w)
    {
        std::vector<fw::Ref<TrovexWND>> windows = Browsers();
        ASSERT_EQ(windows.size(), 1u);
        w = windows[0];
    }
    static std::string Shown(TrovexWND& w)
    {
        auto folder = FileCommands::ResolveAlias(w.CurrFolder);
        return folder ? folder->NativePath() : "";
    }
    static std::string PaneFolder(TrovexWND& w)
    {
        auto record = w.CanvFileList()->Folder;
        auto folder = record ? record->Resolve() : nullptr;
        return folder ? folder->NativePath() : "";
    }
    static std::vector<std::string> TabFolders(TrovexWND& w)
    {
        std::vector<std::string> paths;
        fw::Ref<Tabs> bar = w.TabBar();
        for (int32_t i = 0; i < bar->TabCount(); ++i) paths.push_back(bar->GetTab(i)->GetFile()->NativePath());
        return paths;
    }
    // Typed into the path field and entered, as a user does.
    static void TypePath(TrovexWND& w, const std::string& path)
    {
        auto field = w.PathField();
        field->SetFocus();
        field->Text = path;
        ft::KeyPress(w, "\r");
    }
    // A click on the middle of a row's name in the file pane, in window coordinates.
    static void ClickRow(TrovexWND& w, const std::string& name)
    {
        auto pane = w.CanvFileList();
        int32_t row = -1;
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->List(i) == name) row = i;
        ASSERT_GE(row, 0) << name << " is not listed";
        const auto item = pane->Item(row);
        const cRect r = item->GetTextRect();
        ft::Click(w, pane->Left + item->x + r.Left - pane->ScrollPositionX + 3,
                  pane->Top + item->y + r.Top - pane->ScrollPositionY + r.Height / 2);
    }
    std::vector<std::string> SelectedNames(TrovexWND& w)
    {
        std::vector<std::string> names;
        auto pane = w.CanvFileList();
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->Selected(i)) names.push_back(pane->List(i));
        return names;
    }
    void WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && !done(); ++i) app->DoEvents(10);
    }
};

}   // namespace

TEST_F(EndToEndTest, BrowseCopyPasteAddATabQuitAndStartAgain)
{
    UseRealWindows();
    MakeApp();
    Open();
    fw::Ref<TrovexWND> w;
    ASSERT_NO_FATAL_FAILURE(TheOnlyBrowser(w));
    ASSERT_EQ(Shown(*w), dir / "home");

    // Into the fixture by the path field, down one more, and back by Ctrl+Left.
    TypePath(*w, dir / "home/projects");
    ASSERT_EQ(Shown(*w), dir / "home/projects");
    TypePath(*w, dir / "home/projects/notes");
    ASSERT_EQ(Shown(*w), dir / "home/projects/notes");
    EXPECT_EQ(PaneFolder(*w), dir / "home/projects/notes");
    ft::KeyPress(*w, K(fw::Keys::Left), Qt::ControlModifier);
    ASSERT_EQ(Shown(*w), dir / "home/projects");
    EXPECT_EQ(PaneFolder(*w), dir / "home/projects");

    // A click on the file, Copy; another folder, Paste: the copy is on disk, the original stays.
    ClickRow(*w, "plan.txt");
    ASSERT_EQ(SelectedNames(*w), std::vector<std::string>{"plan.txt"});
    w->CanvFileList()->SetFocus();
    ASSERT_TRUE(ft::ChooseMenu("EditCopy"));
    EXPECT_EQ(MGlobals::ToPaste.Count(), 1);
    EXPECT_FALSE(MGlobals::FilesCut);
    TypePath(*w, dir / "home/archive");
    ASSERT_EQ(Shown(*w), dir / "home/archive");
    w->CanvFileList()->SetFocus();
    ASSERT_TRUE(ft::ChooseMenu("EditPaste"));
    WaitFor([&] { return testfs::Exists(dir / "home/archive/plan.txt"); });
    EXPECT_EQ(testfs::ReadFile(dir / "home/archive/plan.txt"), "the plan");
    EXPECT_EQ(testfs::ReadFile(dir / "home/projects/plan.txt"), "the plan");

    // A tab from the tab bar's own menu, on empty bar space; it opens on the folder shown,
    // and the new tab then browses elsewhere.
    fw::Ref<Tabs> bar = w->TabBar();
    ASSERT_TRUE(bar->Visible());
    const int32_t tabsBefore = bar->TabCount();
    std::vector<std::string> offered;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
        for (int32_t i = 0; i < menu.Count(); ++i) offered.push_back(menu.Item(i)->Text());
        for (int32_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Text() == "New Tab") return menu.Item(i);
        return nullptr;
    });
    ft::Click(*w, bar->Left() + bar->Width() - 60, bar->Top() + bar->Height() / 2, Qt::RightButton);
    ASSERT_FALSE(offered.empty()) << "the tab bar showed no menu";
    ASSERT_EQ(bar->TabCount(), tabsBefore + 1);
    EXPECT_EQ(bar->ActiveTabIndex(), tabsBefore);
    TypePath(*w, dir / "home/projects/notes");
    const std::vector<std::string> tabs = TabFolders(*w);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs.back(), dir / "home/projects/notes");

    // The window somewhere of its own (inside the 800×600 offscreen screen), then the quit.
    w->Left = 60;
    w->Top = 120;
    w->Width = 640;
    w->Height = 400;
    const int32_t left = w->Left(), top = w->Top(), width = w->Width(), height = w->Height();
    const int32_t active = bar->ActiveTabIndex();
    bar = nullptr;
    w = nullptr;
    QuitAndRestart();

    Open();
    fw::Ref<TrovexWND> again;
    ASSERT_NO_FATAL_FAILURE(TheOnlyBrowser(again));
    EXPECT_EQ(again->Left(), left);
    EXPECT_EQ(again->Top(), top);
    EXPECT_EQ(again->Width(), width);
    EXPECT_EQ(again->Height(), height);
    EXPECT_EQ(TabFolders(*again), tabs);
    EXPECT_EQ(again->TabBar()->ActiveTabIndex(), active);
    EXPECT_EQ(Shown(*again), dir / "home/projects/notes");
    EXPECT_EQ(testfs::ReadFile(dir / "home/archive/plan.txt"), "the plan");
}

// A second session: into a folder by a double click, a rename typed in place and ended by
// Return, another file trashed by Ctrl+Backspace; after a restart the new name is on disk and
// shown, and the other file is in the Trash.
TEST_F(EndToEndTest, DoubleClickRenameQuitAndStartAgain)
{
    // The home Trash where a user has it (TearDown puts the variable back).
    UnsetEnv("XDG_DATA_HOME");
    UseRealWindows();
    MakeApp();
    Open();
    fw::Ref<TrovexWND> w;
    ASSERT_NO_FATAL_FAILURE(TheOnlyBrowser(w));
    ASSERT_EQ(Shown(*w), dir / "home");
    WaitFor([&] { return w->CanvFileList()->ListCount() >= 1; });

    ClickRow(*w, "projects");
    ClickRow(*w, "projects");
    ASSERT_EQ(Shown(*w), dir / "home/projects");
    ASSERT_EQ(PaneFolder(*w), dir / "home/projects");
    WaitFor([&] { return w->CanvFileList()->ListCount() >= 2; });

    // Return on the selected file opens the name for typing; Return again renames it.
    ClickRow(*w, "plan.txt");
    ASSERT_EQ(SelectedNames(*w), std::vector<std::string>{"plan.txt"});
    w->CanvFileList()->SetFocus();
    ft::KeyPress(*w, K(fw::Keys::Return));
    ASSERT_TRUE(w->EditableCell1()->Visible()) << "Return opened no name for typing";
    ft::TypeText(*w, "final.txt");
    ft::KeyPress(*w, K(fw::Keys::Return));
    EXPECT_FALSE(w->EditableCell1()->Visible());
    EXPECT_EQ(testfs::ReadFile(dir / "home/projects/final.txt"), "the plan");
    EXPECT_FALSE(testfs::Exists(dir / "home/projects/plan.txt"));

    // Ctrl+Backspace right after, as a user goes on: another file to the Trash.
    ClickRow(*w, "old.txt");
    ASSERT_EQ(SelectedNames(*w), std::vector<std::string>{"old.txt"});
    ft::KeyPress(*w, K(fw::Keys::Backspace), Qt::ControlModifier);
    EXPECT_FALSE(testfs::Exists(dir / "home/projects/old.txt")) << "Ctrl+Backspace trashed nothing";

    w->Left = 80;
    w->Top = 140;
    w = nullptr;
    QuitAndRestart();

    Open();
    fw::Ref<TrovexWND> again;
    ASSERT_NO_FATAL_FAILURE(TheOnlyBrowser(again));
    EXPECT_EQ(again->Top(), 140);
    ASSERT_EQ(Shown(*again), dir / "home/projects");
    WaitFor([&] { return again->CanvFileList()->ListCount() >= 1; });
    std::vector<std::string> listed;
    for (int32_t i = 0; i <= again->CanvFileList()->ListCount(); ++i) listed.push_back(again->CanvFileList()->List(i));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "final.txt"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "plan.txt"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "notes"), listed.end());
    EXPECT_EQ(testfs::ReadFile(dir / "home/projects/final.txt"), "the plan");
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "old.txt"), listed.end());
    const std::string trash = dir / "home/.local/share/Trash";
    EXPECT_EQ(testfs::ReadFile(trash + "/files/old.txt"), "old");
    const std::string info = testfs::ReadFile(trash + "/info/old.txt.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
    EXPECT_NE(info.find("Path=" + (dir / "home/projects/old.txt")), std::string::npos) << info;
}
