#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"

namespace {

class TabsOfWindow : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        for (const char* name : {"A", "B", "C"}) testfs::MakeDir(temp / name);
    }
    // A new window whose bar holds one tab per folder, none selected when `selected` is -1.
    fw::Ref<TrovexWND> WindowWithTabs(const std::vector<std::string>& names, int32_t selected)
    {
        auto w = fw::New<TrovexWND>(true);
        w->TabBar()->RemoveAllTabs();
        for (size_t i = 0; i < names.size(); ++i) w->CreateNewTab(Item(temp / names[i]), false);
        if (selected >= 0) w->TabBar()->SelectTab(w->TabBar()->TData[selected], true, true);
        return w;
    }
    static int32_t Selected(const TrovexWND& w)
    {
        for (int32_t i = 0; i < w.TabBar()->TabCount(); ++i)
            if (w.TabBar()->TData[i]->Selected) return i;
        return -1;
    }
};

}   // namespace

// Next and previous wrap at both ends, pick an end when none is selected, and switch the
// window to the tab's folder.
TEST_F(TabsOfWindow, NextAndPreviousTable)
{
    struct Case {
        int32_t count;
        int32_t selected;
        bool next;
        int32_t expected;
    } cases[] = {
        {3, 0, true, 1},  {3, 2, true, 0},   {3, -1, true, 0}, {3, 1, false, 0},
        {3, 0, false, 2}, {3, -1, false, 2}, {1, 0, true, 0},  {1, 0, false, 0},
    };
    const std::vector<std::string> names = {"A", "B", "C"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.selected) + (c.next ? " next" : " previous"));
        auto w = WindowWithTabs(std::vector<std::string>(names.begin(), names.begin() + c.count), c.selected);
        if (c.next) TrovexWNDTestAccess::NextTab(*w);
        else TrovexWNDTestAccess::PreviousTab(*w);
        EXPECT_EQ(Selected(*w), c.expected);
        EXPECT_EQ(Shown(*w), temp / names[c.expected]);
        w->Close();
    }
    auto empty = WindowWithTabs({}, -1);
    TrovexWNDTestAccess::NextTab(*empty);
    TrovexWNDTestAccess::PreviousTab(*empty);
    EXPECT_EQ(empty->TabBar()->TabCount(), 0);
    empty->Close();
}

// A new tab: the close badge from the second tab on, the pane's view settings, an alias made
// into its target, selection only when asked for.
TEST_F(TabsOfWindow, CreateNewTab)
{
    testfs::MakeLink(temp / "B", temp / "B link");
    auto w = WindowWithTabs({}, -1);
    w->CanvFileList()->SetView(1);
    w->CanvFileList()->IconSize = 48;
    w->CreateNewTab(Item(temp / "A"), false);
    w->CreateNewTab(Item(temp / "B link"), true);
    auto bar = w->TabBar();
    ASSERT_EQ(bar->TabCount(), 2);
    EXPECT_EQ(bar->TData[0]->CustomPictures.Count(), 0);
    ASSERT_EQ(bar->TData[1]->CustomPictures.Count(), 1);
    EXPECT_EQ(bar->TData[1]->CustomPictures[0]->Data, Localization::kRemove());
    EXPECT_EQ(bar->TData[0]->GetTabOption("View").IntegerValue(), 1);
    EXPECT_EQ(bar->TData[0]->GetTabOption("Size").IntegerValue(), 48);
    EXPECT_FALSE(bar->TData[0]->Selected);   // the only tab, yet not selected
    EXPECT_EQ(bar->TData[1]->GetFile()->NativePath(), temp / "B");
    EXPECT_EQ(bar->TData[1]->Label, "B");
    EXPECT_TRUE(bar->TData[1]->Selected);
    EXPECT_EQ(Shown(*w), temp / "B");
    w->Close();
}

// A folder that no longer resolves gives a tab on home; without a home, a beep and no tab.
TEST_F(TabsOfWindow, VanishedFolderFallsBackToHome)
{
    struct Case {
        bool homeExists;
        int32_t tabs;
        int32_t beeps;
    } cases[] = {{true, 1, 0}, {false, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homeExists);
        auto w = WindowWithTabs({}, -1);
        SetEnv("HOME", c.homeExists ? HomePath() : temp / "no-such-home");
        const int32_t beeps = fw::BeepCount();
        w->CreateNewTab(Item(temp / "gone"), true);
        EXPECT_EQ(w->TabBar()->TabCount(), c.tabs);
        if (c.tabs) {
            EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), HomePath());
        }
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
        w->Close();
        SetEnv("HOME", HomePath());
    }
}

// Switching applies the tab's view mode and icon size and records the visit.
TEST_F(TabsOfWindow, SwitchAppliesTheTabsViewSettings)
{
    auto w = WindowWithTabs({"A", "B"}, 0);
    auto b = w->TabBar()->TData[1];
    b->AddTabOption("View", fw::Variant(int32_t{1}));
    b->AddTabOption("Size", fw::Variant(int32_t{64}));
    w->TabBar()->TData[0]->AddTabOption("View", fw::Variant(int32_t{0}));
    w->TabBar()->TData[0]->AddTabOption("Size", fw::Variant(int32_t{-1}));
    w->TabBar()->SelectTab(b, true, true);
    EXPECT_EQ(w->CanvFileList()->View, 1);
    EXPECT_EQ(w->CanvFileList()->IconSize, 64);
    EXPECT_EQ(Shown(*w), temp / "B");
    w->TabBar()->SelectTab(w->TabBar()->TData[0], true, true);
    EXPECT_EQ(w->CanvFileList()->View, 0);
    EXPECT_EQ(w->CanvFileList()->IconSize, 64);   // -1 keeps the size
    EXPECT_EQ(Shown(*w), temp / "A");
    EXPECT_FALSE(w->CanvFileList()->NoUpdate);
    w->Close();
}

// The close badge removes its tab; the selected one hands over to its neighbour.
TEST_F(TabsOfWindow, CloseBadgeRemovesTheTab)
{
    auto w = WindowWithTabs({"A", "B", "C"}, 1);
    auto badge = w->TabBar()->TData[1]->CustomPictures[0];
    w->TabBar_PictureAction(1, badge);
    ASSERT_EQ(w->TabBar()->TabCount(), 2);
    EXPECT_EQ(Selected(*w), 1);
    EXPECT_EQ(Shown(*w), temp / "C");
    auto other = fw::New<TabPicture>();
    other->Data = "Other";
    w->TabBar_PictureAction(0, other);
    EXPECT_EQ(w->TabBar()->TabCount(), 2);
    w->Close();
}

// Close Tab (Ctrl+W) on the selected middle tab: the tab shown next is drawn as the selected one.
TEST_F(TabsOfWindow, CloseTabDrawsTheNextTabSelected)
{
    auto w = WindowWithTabs({"A", "B", "C"}, 1);
    const fw::Ref<Tabs> bar = w->TabBar();
    bar->PaintNow();
    w->RunMenuHandler("FileCloseTab", -1);
    ASSERT_EQ(bar->TabCount(), 2);
    ASSERT_EQ(Selected(*w), 1);
    EXPECT_EQ(Shown(*w), temp / "C");
    bar->PaintNow();
    const QImage shown = bar->BackingImage().copy();
    for (const fw::Ref<TabData>& tab : bar->TData) tab->NeedsUpdate = true;
    bar->PaintNow();
    for (const fw::Ref<TabData>& tab : bar->TData) tab->NeedsUpdate = false;
    EXPECT_EQ(shown, bar->BackingImage());
    w->Close();
}

// The bar's New Tab: the current folder in a selected tab; a current folder that is gone beeps.
TEST_F(TabsOfWindow, NewTabFromTheBar)
{
    auto w = WindowWithTabs({"A"}, 0);
    w->TabBar_CreateNewTab();
    ASSERT_EQ(w->TabBar()->TabCount(), 2);
    EXPECT_EQ(Selected(*w), 1);
    EXPECT_EQ(w->TabBar()->TData[1]->GetFile()->NativePath(), temp / "A");
    ::rmdir((temp / "A").c_str());
    const int32_t beeps = fw::BeepCount();
    w->TabBar_CreateNewTab();
    EXPECT_EQ(w->TabBar()->TabCount(), 2);
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    w->Close();
}

// Hiding discards the tabs and moves the path field row up; showing makes one tab for the
// current folder (home when it is gone) and moves it back; with neither, the bar stays hidden.
TEST_F(TabsOfWindow, ShowAndHideTheBar)
{
    auto w = WindowWithTabs({"A", "B"}, 1);
    w->Top = 200;
    const int32_t fieldTop = w->PathField()->Top, height = w->Height, top = w->Top;
    w->TabBar_HideTabs();
    EXPECT_FALSE(w->TabBar()->Visible);
    EXPECT_EQ(w->TabBar()->TabCount(), 0);
    EXPECT_EQ(w->PathField()->Top(), fieldTop - 16);
    EXPECT_EQ(w->Height(), height - 20);
    EXPECT_EQ(w->Top(), top);
    EXPECT_EQ(w->CanvFileList()->Top(), w->List1()->Top());

    TrovexWNDTestAccess::ShowHideTabBar(*w, true);
    EXPECT_TRUE(w->TabBar()->Visible);
    ASSERT_EQ(w->TabBar()->TabCount(), 1);
    EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), temp / "B");
    EXPECT_EQ(w->PathField()->Top(), fieldTop);
    EXPECT_EQ(w->Height(), height);

    struct Case {
        std::string current;
        bool homeExists;
        bool visible;
        std::string tab;
    } cases[] = {{"B", true, true, HomePath()}, {"C", false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.homeExists);
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(temp / c.current), true, true);
        w->TabBar_HideTabs();
        ::rmdir((temp / c.current).c_str());
        SetEnv("HOME", c.homeExists ? HomePath() : temp / "no-such-home");
        TrovexWNDTestAccess::ShowHideTabBar(*w, true);
        EXPECT_EQ(static_cast<bool>(w->TabBar()->Visible), c.visible);
        EXPECT_EQ(w->TabBar()->TabCount(), c.visible ? 1 : 0);
        if (c.visible) {
            EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), c.tab);
        }
        SetEnv("HOME", HomePath());
    }
    w->Close();
}
