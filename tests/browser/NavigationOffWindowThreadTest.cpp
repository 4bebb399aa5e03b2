// Going to a folder looks at it only on workers: with every status read of one folder held on
// the disk (a network mount that stopped answering), a click on its tree row, a key on its pane
// row, its path in the path field, going up to it and going home to it keep the window painting
// and taking keys, and once
// the disk answers the window shows that folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "ViewRows.h"
#include "SlowFolderWindow.h"
#include "bars/PathField.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/CommandKeys.h"
#include "prefs/mPreferences.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

class NavigationOffWindowThreadTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        // The desktop's keys for going up and home, as the application sets them.
        fw::SetCommandKeys({{QKeyCombination(Qt::AltModifier, Qt::Key_Up), {"GoParentDirectory"}},
                            {QKeyCombination(Qt::AltModifier, Qt::Key_Home), {"GoHome"}}});
    }
    void TearDown() override
    {
        fw::SetCommandKeys({});
        BrowserWorld::TearDown();
    }
};

struct World {
    std::string p, slow, home;
};

struct Case {
    const char* what;
    std::string shownBefore;   // below P
    bool holdHome;             // the home folder is the slow one
    std::function<void(TrovexWND&, const World&)> act;
    std::string shownAfter;   // below P, or "~" for home
    std::vector<std::string> paneAfter;
    std::string selectedAfter;   // the pane's selected row afterwards, "" any
};

std::string SelectedPaneRow(const cFileLister& pane)
{
    for (int32_t i = 0; i <= pane.ListCount(); ++i)
        if (pane.Selected(i)) return pane.List(i);
    return "";
}

}   // namespace

TEST_F(NavigationOffWindowThreadTest, ASlowFolderIsLookedAtOnlyOnWorkers)
{
    const Case cases[] = {
        {"a click on its tree row",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             const auto tree = w.List1();
             const int32_t row = TreeRowOf(*tree, world.slow);
             ScrollToRow(*tree, row);
             const auto item = tree->Item(row);
             fw::test::Click(w, tree->Left + item->x + 30,
                             tree->Top + item->y - tree->ScrollPositionY + item->Height / 2);
         },
         "slow",
         {"x"},
         ""},
        {"Alt-Up from a folder in it",
         "slow/x",
         false,
         [](TrovexWND& w, const World&) {
             w.CanvFileList()->SetFocus();
             fw::test::KeyPress(w, Qt::Key_Up, Qt::AltModifier);
         },
         "slow",
         {"x"},
         ""},
        {"Alt-Home",
         "",
         true,
         [](TrovexWND& w, const World&) { fw::test::KeyPress(w, Qt::Key_Home, Qt::AltModifier); },
         "~",
         {"fixture"},
         ""},
        {"Down onto its pane row",
         "",
         false,
         [](TrovexWND& w, const World&) {
             ASSERT_TRUE(SelectPaneRow(w, "b"));
             fw::test::KeyPress(w, Qt::Key_Down);
         },
         "",
         {"b", "slow"},
         "slow"},
        {"Return on its path in the path field",
         "",
         false,
         [](TrovexWND& w, const World& world) {
             const auto field = w.PathField();
             field->SetFocus();
             field->Text = world.slow;
             fw::test::KeyPress(w, Qt::Key_Return);
         },
         "slow",
         {"x"},
         ""},
        {"Command-Down on its pane row",
         "",
         false,
         [](TrovexWND& w, const World&) {
             ASSERT_TRUE(SelectPaneRow(w, "slow"));
             fw::test::KeyPress(w, Qt::Key_Down, Qt::ControlModifier);
         },
         "slow",
         {"x"},
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.p = temp / ("case" + std::to_string(n++)) + "/P";
        world.slow = world.p + "/slow";
        world.home = HomePath();
        testfs::MakeDir(world.p.substr(0, world.p.size() - 2));
        for (const char* d : {"", "/b", "/slow", "/slow/x"}) testfs::MakeDir(world.p + d);
        const std::string before = world.p + (c.shownBefore.empty() ? "" : "/" + c.shownBefore);
        auto w = WindowShowing(world.p, before);
        const auto tree = w->List1();
        const auto pane = w->CanvFileList();
        ASSERT_EQ(Shown(*w), before);
        const std::string held = c.holdHome ? world.home : world.slow;

        bool painted = false, keyTaken = false;
        {
            testsupport::StatWatch watch(held);
            WindowWhileHeld window(watch, *w);
            c.act(*w, world);
            EXPECT_TRUE(testsupport::WaitUntil([&] { return window.seen; }))
                << "the folder was not looked at on a worker";
            watch.LetGo();
            painted = window.painted;
            keyTaken = window.keyTaken;
        }
        EXPECT_TRUE(painted) << "the window did not paint";
        EXPECT_TRUE(keyTaken) << "a key was not taken";

        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel(); }));
        ASSERT_TRUE(TreeSettled(*w));
        const std::string after =
            c.shownAfter == "~" ? world.home : world.p + (c.shownAfter.empty() ? "" : "/" + c.shownAfter);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == after; })) << Shown(*w);
        EXPECT_EQ(PaneRows(*pane), c.paneAfter);
        if (!c.selectedAfter.empty()) {
            EXPECT_EQ(SelectedPaneRow(*pane), c.selectedAfter);
        }
        w->Close();
    }
}
