// A window is made at once whatever its folder's disk does: while the disk holds the look of
// its saved tab or its start folder, the window shows, names that folder as being looked for
// and lists nothing; once the disk answers, it opens there with its saved tabs.

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserMenuBar.h"
#include "BrowserWorld.h"
#include "ViewRows.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/SavedWindow.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/gui/CommandKeys.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/PreferenceKeys.h"
#include "support/EventWait.h"
#include "support/StartPatience.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

std::vector<std::string> TabLabels(TrovexWND& w)
{
    std::vector<std::string> labels;
    const auto bar = w.TabBar();
    for (int32_t i = 0; i < bar->TabCount(); ++i)
        labels.push_back(bar->GetTab(i)->Label + (bar->GetTab(i)->Selected ? "*" : ""));
    return labels;
}

class WindowStart : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        testfs::MakeDir(Slow());
        for (const char* name : {"one", "two", "three"}) testfs::WriteFile(Slow() + "/" + name, name);
        testfs::MakeDir(HomePath() + "/other");
    }
    void TearDown() override
    {
        doc_ = nullptr;
        BrowserWorld::TearDown();
    }

    std::string Slow() const { return HomePath() + "/slow"; }

    // A window's element as a quit writes it: tabs on `tabs`, the one at `selected` selected.
    fw::Ref<fw::XmlNode> Saved(const std::vector<std::string>& tabs, int selected)
    {
        std::string text = "<TrovexWindow><left>40</left><top>60</top><width>700</width><height>500</height>";
        text += "<ActiveTab>" + std::to_string(selected) + "</ActiveTab><Tabs>";
        for (size_t i = 0; i < tabs.size(); ++i)
            text += "<tab" + std::to_string(i) + ">" + SavedReferenceText(Item(tabs[i])) + "</tab" + std::to_string(i) +
                    ">";
        text += "</Tabs></TrovexWindow>";
        doc_ = fw::XmlDocument::Create();
        doc_->LoadXml(text);
        return doc_->DocumentElement();
    }

private:
    fw::Ref<fw::XmlDocument> doc_;
};

// Made while the disk holds every read of its folder, the window shows at once and says what it
// looks for; its thread reads nothing there (the watch fails the test on such a read). When the
// disk answers, the window opens on the folder, with the tabs it had.
TEST_F(WindowStart, AWindowIsMadeAtOnceAndOpensOnItsFolderWhenTheDiskAnswers)
{
    const std::string other = HomePath() + "/other";
    struct Case {
        const char* name;
        bool restored;
        std::vector<std::string> tabsMeanwhile;   // the tabs while the folder is looked for, "*" selected
        std::vector<std::string> tabsAfter;       // the tabs once the folder is found
    } cases[] = {
        {"a restored window whose selected tab shows the folder",
         true,
         {"other", "slow (being looked for)*"},
         {"other", "slow*"}},
        {"a new window whose start folder is the folder", false, {"slow (being looked for)*"}, {"slow*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferenceKeys::StartAtLoc.Set(2);
        PreferenceKeys::DefaultFolder.Set(Item(Slow()));
        const fw::Ref<fw::XmlNode> saved = c.restored ? Saved({other, Slow()}, 1) : nullptr;
        testsupport::StatWatch watch(Slow());
        testsupport::StartPatience none(0);
        const auto w = c.restored ? fw::New<TrovexWND>(saved) : fw::New<TrovexWND>(true);
        w->Show();
        ASSERT_TRUE(w->StartLookedFor());
        EXPECT_EQ(w->DesktopTitle(), "slow (being looked for)");
        // A saved tab on a disk that answers comes in meanwhile.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return TabLabels(*w) == c.tabsMeanwhile; }))
            << testing::PrintToString(TabLabels(*w));
        EXPECT_EQ(w->PathField()->Text(), Slow());
        EXPECT_TRUE(PaneRows(*w->CanvFileList()).empty());
        // The window goes on meanwhile.
        testsupport::RunEventsFor(50);
        EXPECT_TRUE(w->StartLookedFor());

        watch.LetGo();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->StartLookedFor(); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*w->CanvFileList()).size() == 3; }));
        EXPECT_EQ(Shown(*w), Slow());
        EXPECT_EQ(w->DesktopTitle(), "slow");
        EXPECT_EQ(TabLabels(*w), c.tabsAfter);
        EXPECT_TRUE(TreeSettled(*w));
        w->Close();
    }
}

// A window closed while it looks for its folder takes nothing when the disk answers; one whose
// user went elsewhere meanwhile stays there, in the tab that showed the folder looked for, beside
// its other saved tab.
TEST_F(WindowStart, WhatTheUserDidWhileTheFolderWasLookedForStays)
{
    const std::string other = HomePath() + "/other";
    {
        const fw::Ref<fw::XmlNode> saved = Saved({Slow()}, 0);
        testsupport::StatWatch watch(Slow());
        testsupport::StartPatience none(0);
        auto w = fw::New<TrovexWND>(saved);
        w->Show();
        ASSERT_TRUE(w->StartLookedFor());
        w->Close();
        watch.LetGo();
        testsupport::RunEventsFor(50);
        EXPECT_EQ(fw::WindowCount(), 0);
    }
    {
        const fw::Ref<fw::XmlNode> saved = Saved({Slow(), other}, 0);
        testsupport::StatWatch watch(Slow());
        testsupport::StartPatience none(0);
        auto w = fw::New<TrovexWND>(saved);
        w->Show();
        ASSERT_TRUE(w->StartLookedFor());
        TrovexWNDTestAccess::ShowFolder(*w, Item(FixturePath()));
        ASSERT_EQ(Shown(*w), FixturePath());
        watch.LetGo();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w->StartLookedFor(); }));
        testsupport::RunEventsFor(50);
        EXPECT_EQ(Shown(*w), FixturePath());
        EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"fixture*", "other"}));
        w->Close();
    }
}

namespace ft = fw::test;

const std::string kSlowLookedFor = "slow (being looked for)";

// A window restored from two saved tabs, home then slow, slow selected, made while slow's disk
// holds every read of it; the desktop's tab, close and home keys as the application sets them,
// and Close Window closing that window.
class SavedTabsLookedFor : public WindowStart {
protected:
    void SetUp() override
    {
        WindowStart::SetUp();
        app->MenuBar = BrowserMenuBar();
        fw::FindMenuItem("FileCloseWindow")->AutoEnable = true;
        app->AddMenuHandler("FileCloseWindow", [this] { return w && w->Close(); });
        const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        fw::SetCommandKeys({
            {QKeyCombination(ctrl, Qt::Key_Tab), {"WindowNextTab"}},
            {QKeyCombination(ctrl, Qt::Key_PageDown), {"WindowNextTab"}},
            {QKeyCombination(ctrl | shift, Qt::Key_Tab), {"WindowPreviousTab"}},
            {QKeyCombination(ctrl, Qt::Key_PageUp), {"WindowPreviousTab"}},
            {QKeyCombination(ctrl, Qt::Key_W), {"FileCloseTab", "FileCloseWindow"}},
            {QKeyCombination(ctrl | shift, Qt::Key_W), {"FileCloseWindow"}},
            {QKeyCombination(Qt::AltModifier, Qt::Key_Home), {"GoHome"}},
        });
    }
    void TearDown() override
    {
        w = nullptr;
        watch = nullptr;
        fw::SetCommandKeys({});
        WindowStart::TearDown();
    }

    // Makes and shows the window, and waits for home's tab to come in.
    void Start()
    {
        const fw::Ref<fw::XmlNode> saved = Saved({HomePath(), Slow()}, 1);
        watch = nullptr;   // one watch at a time: a watch going lets go of the seam
        watch = std::make_unique<testsupport::StatWatch>(Slow());
        testsupport::StartPatience none(0);
        w = fw::New<TrovexWND>(saved);
        w->Show();
        EXPECT_TRUE(w->StartLookedFor());
        const std::vector<std::string> shown{"home", kSlowLookedFor + "*"};
        EXPECT_TRUE(testsupport::WaitUntil([&] { return TabLabels(*w) == shown; }))
            << "tabs: " << testing::PrintToString(TabLabels(*w));
    }
    // The window shows slow as being looked for, having read nothing of it.
    bool ShowsSlowLookedFor() const
    {
        return w->DesktopTitle() == kSlowLookedFor && w->PathField()->Text() == Slow() &&
               PaneRows(*w->CanvFileList()).empty();
    }
    bool ShowsHome() const
    {
        return Shown(*w) == HomePath() && w->DesktopTitle() == "home" && PaneIndexOf(*w->CanvFileList(), "other") >= 0;
    }
    // Once every look came in.
    bool Settled() const
    {
        if (w->StartLookedFor()) return false;
        for (const std::string& label : TabLabels(*w))
            if (label.find("(being looked for)") != std::string::npos) return false;
        return true;
    }
    // The tabs the window's element holds ("~" home, "*" the active one).
    std::vector<std::string> WrittenTabs() const
    {
        std::vector<std::string> written;
        for (const SavedTab& tab : SavedWindow::Read(w->AsXMLElement()).tabs) {
            const std::string path = tab.record->RecordedPath();
            written.push_back((path == HomePath() ? "~" : path == Slow() ? "slow" : path) + (tab.selected ? "*" : ""));
        }
        return written;
    }

    // A key through Qt's delivery, at the window's focus.
    static std::function<void(TrovexWND&)> Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        return [key, modifiers](TrovexWND& w) { ft::KeyPress(w, key, modifiers); };
    }
    // A click on the tab at `index`: on its middle, or on its close box.
    static std::function<void(TrovexWND&)> ClickTab(int32_t index, bool closeBox = false)
    {
        return [index, closeBox](TrovexWND& w) {
            const auto bar = w.TabBar();
            const auto tab = bar->GetTab(index);
            const int32_t x = closeBox ? tab->left() + TabData::BadgeZoneStart(0) + TabData::kBadgeZoneWidth / 2
                                       : tab->left() + bar->TabWidth / 2;
            ft::Click(w, bar->Left + x, bar->Top + bar->Height / 2);
        };
    }

    // Home typed in the path field, then Return.
    std::function<void(TrovexWND&)> HomeByPathField() const
    {
        return [home = HomePath()](TrovexWND& w) {
            const auto field = w.PathField();
            field->SetFocus();
            field->Text = home;
            ft::KeyPress(w, std::string(1, fw::Keys::Return));
        };
    }

    fw::Ref<TrovexWND> w;
    std::unique_ptr<testsupport::StatWatch> watch;
};

// While slow is looked for, the window shows both saved tabs, slow's named as being looked for
// and selected, with the close box the second tab has. The tab keys and clicks go from tab to
// tab at once: home's shows home, slow's shows slow as being looked for, and nothing of slow is
// read on the window's thread (the watch fails the test on such a read). When slow's disk
// answers, its tab, selected, opens there.
TEST_F(SavedTabsLookedFor, EverySavedTabIsShownAndTheTabsGoFromTabToTabAtOnce)
{
    Start();
    const auto bar = w->TabBar();
    ASSERT_EQ(bar->TabCount(), 2);
    EXPECT_EQ(bar->GetTab(0)->CustomPictures.Count(), 0);
    EXPECT_EQ(bar->GetTab(1)->CustomPictures.Count(), 1);
    EXPECT_TRUE(ShowsSlowLookedFor());

    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    struct Step {
        const char* name;
        std::function<void(TrovexWND&)> act;
        bool home;   // the home tab is selected after it, else slow's
    } steps[] = {
        {"Ctrl+Tab", Key(Qt::Key_Tab, ctrl), true},     {"Ctrl+Shift+Tab", Key(Qt::Key_Tab, ctrl | shift), false},
        {"Ctrl+PgUp", Key(Qt::Key_PageUp, ctrl), true}, {"Ctrl+PgDn", Key(Qt::Key_PageDown, ctrl), false},
        {"a click on the home tab", ClickTab(0), true}, {"a click on the slow tab", ClickTab(1), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*w);
        if (step.home) {
            EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home*", kSlowLookedFor}));
            EXPECT_TRUE(testsupport::WaitUntil([&] { return ShowsHome(); }));
        } else {
            EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home", kSlowLookedFor + "*"}));
            EXPECT_TRUE(ShowsSlowLookedFor());
        }
        EXPECT_TRUE(w->StartLookedFor());
    }

    watch->LetGo();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled() && PaneRows(*w->CanvFileList()).size() == 3; }));
    EXPECT_EQ(Shown(*w), Slow());
    EXPECT_EQ(w->DesktopTitle(), "slow");
    EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home", "slow*"}));
}

// Ctrl+W and the close box on the tab being looked for close that tab only, the window showing
// home's; Ctrl+Shift+W closes the window. Slow's look coming in later brings nothing back.
TEST_F(SavedTabsLookedFor, ClosingTheTabLookedForClosesThatTabOnly)
{
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        std::function<void(TrovexWND&)> act;
        bool windowStays;
    } cases[] = {
        {"Ctrl+W", Key(Qt::Key_W, ctrl), true},
        {"the close box", ClickTab(1, true), true},
        {"Ctrl+Shift+W", Key(Qt::Key_W, ctrl | shift), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        c.act(*w);
        ASSERT_EQ(w->IsOpen(), c.windowStays);
        if (c.windowStays) {
            EXPECT_EQ(TabLabels(*w), std::vector<std::string>{"home*"});
            EXPECT_TRUE(testsupport::WaitUntil([&] { return ShowsHome(); }));
            watch->LetGo();
            EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
            testsupport::RunEventsFor(50);
            EXPECT_EQ(TabLabels(*w), std::vector<std::string>{"home*"});
            EXPECT_TRUE(ShowsHome());
            w->Close();
        }
        watch = nullptr;
        EXPECT_EQ(fw::WindowCount(), 0);
    }
}

// A quit writes the window as the user left it, while slow is still looked for and once its
// look came in: the tabs it shows in order and the active one, slow's as it was saved until it
// is found; a closed tab is not written, a tab sent elsewhere is written where it went.
TEST_F(SavedTabsLookedFor, TheElementHoldsTheTabsAsTheUserLeftThem)
{
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        const char* name;
        std::function<void(TrovexWND&)> act;
        std::vector<std::string> held, answered;   // written while slow is held, and after
    } cases[] = {
        {"nothing done", [](TrovexWND&) {}, {"~", "slow*"}, {"~", "slow*"}},
        {"the slow tab closed with Ctrl+W", Key(Qt::Key_W, ctrl), {"~*"}, {"~*"}},
        {"moved to home by the path field", HomeByPathField(), {"~", "~*"}, {"~", "~*"}},
        {"moved home by Go Home", [](TrovexWND&) { ft::ChooseMenu("GoHome"); }, {"~", "~*"}, {"~", "~*"}},
        {"Ctrl+Tab to home", Key(Qt::Key_Tab, ctrl), {"~*", "slow"}, {"~*", "slow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        c.act(*w);
        EXPECT_TRUE(w->IsOpen());
        if (!w->IsOpen()) continue;
        EXPECT_EQ(WrittenTabs(), c.held);
        watch->LetGo();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        EXPECT_EQ(WrittenTabs(), c.answered);
        w->Close();
        watch = nullptr;
    }
}

// Once slow was found, a tab move onto it looks at it on a worker: with its disk holding every
// read again, the window's thread reads nothing of it (the watch fails the test on such a read)
// and takes the user's next Ctrl+Tab at once, which shows home while slow's read still waits;
// that read, coming in later, leaves the window on home.
TEST_F(SavedTabsLookedFor, AMoveOntoAFoundTabWhoseDiskHoldsLeavesTheWindowAnswering)
{
    Start();
    const auto ctrl = Qt::ControlModifier;
    ft::KeyPress(*w, Qt::Key_Tab, ctrl);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ShowsHome(); }));
    watch->LetGo();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
    ASSERT_EQ(TabLabels(*w), (std::vector<std::string>{"home*", "slow"}));
    ASSERT_TRUE(TreeSettled(*w));
    watch = nullptr;
    watch = std::make_unique<testsupport::StatWatch>(Slow());

    // The next Ctrl+Tab, once slow's read is held: its answer is noted there, before the hold ends.
    bool tookNext = false, homeWhileHeld = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tookNext || !watch->Holding()) return;
        tookNext = true;
        poll.stop();
        EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home", "slow*"}));
        ft::KeyPress(*w, Qt::Key_Tab, ctrl);
        EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home*", "slow"}));
        homeWhileHeld = testsupport::WaitUntil([&] { return ShowsHome(); }) && watch->Holding();
        watch->LetGo();
    });
    poll.start(1);
    ft::KeyPress(*w, Qt::Key_Tab, ctrl);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return tookNext; }));
    EXPECT_TRUE(homeWhileHeld);
    EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"home*", "slow"}));
    EXPECT_TRUE(ShowsHome());
    EXPECT_EQ(w->PathField()->Text(), HomePath());
}

// The tree's rows on the way down to home and below it, as TreeRows gives them: the folders
// beside those on the way are other programs'. The selected row is marked "*". Named by their
// records, so that looking at the rows reads nothing of slow.
std::string TreeRowsToHome(cFolderLister& tree, const std::string& home)
{
    std::string out;
    for (int32_t i = 0; i <= tree.ListCount(); ++i) {
        const auto record = tree.Item(i)->GetNativeFileRecord();
        const std::string path = record->RecordedPath();
        const bool above = path == "/" || home.compare(0, path.size() + 1, path + "/") == 0;
        const bool below = path == home || path.compare(0, home.size() + 1, home + "/") == 0;
        if (!above && !below) continue;
        if (!out.empty()) out += " ";
        out += std::string(tree.GetItemDepth(i) - 1, '.') + record->Name + (tree.Selected(i) ? "*" : "");
    }
    return out;
}

// A user who moves to home while slow is still looked for sees home's place in the tree at once,
// as a window that found home at once shows it: its top level opened down to home, home's row
// selected with slow's below it. Slow's look coming in later names the tree's top level and leaves
// the tree, the selection and the window on home.
TEST_F(SavedTabsLookedFor, TheTreeShowsWhereTheUserWentWhileSlowIsLookedFor)
{
    // A window restored with home selected, whose disks answer: its tree as every start shows it,
    // headed by the Desktop's name.
    testfs::MakeDir(HomePath() + "/Desktop");
    std::string expected, heading;
    {
        testsupport::StartPatience none(0);
        auto normal = fw::New<TrovexWND>(Saved({HomePath(), Slow()}, 0));
        normal->Show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !normal->StartLookedFor() && Shown(*normal) == HomePath(); }));
        ASSERT_TRUE(TreeSettled(*normal));
        expected = TreeRowsToHome(*normal->List1(), HomePath());
        heading = normal->List1()->Heading[0];
        normal->Close();
    }
    ASSERT_EQ(heading, "Desktop");
    // Home's row selected, a level down for each folder above it, and its sub-folders below it.
    const std::string level(std::count(HomePath().begin(), HomePath().end(), '/'), '.');
    const std::string name = fw::FolderItem::FromPath(HomePath())->Name();
    for (const std::string& row : std::vector<std::string>{"/", level + name + "*", level + ".other", level + ".slow"})
        ASSERT_NE((" " + expected + " ").find(" " + row + " "), std::string::npos) << row << " in " << expected;

    struct Case {
        const char* name;
        std::function<void(TrovexWND&)> act;
    } cases[] = {
        {"Ctrl+Tab", Key(Qt::Key_Tab, Qt::ControlModifier)},
        {"Go Home (Alt+Home)", Key(Qt::Key_Home, Qt::AltModifier)},
        {"the path field", HomeByPathField()},
        {"a click on the home tab", ClickTab(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return watch->Holding(); }));
        c.act(*w);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ShowsHome(); }));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return TreeRowsToHome(*w->List1(), HomePath()) == expected; }))
            << TreeRowsToHome(*w->List1(), HomePath());
        EXPECT_TRUE(watch->Holding());
        EXPECT_TRUE(w->StartLookedFor());

        watch->LetGo();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        ASSERT_TRUE(TreeSettled(*w));
        EXPECT_EQ(TreeRowsToHome(*w->List1(), HomePath()), expected);
        EXPECT_EQ(w->List1()->Heading[0], heading);
        EXPECT_TRUE(ShowsHome());
        w->Close();
        watch = nullptr;
    }
}

}   // namespace
