// A window is made at once whatever its folder's disk does: while the disk holds the look of
// its saved tab or its start folder, the window shows, names that folder as being looked for
// and lists nothing; once the disk answers, it opens there with its saved tabs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "ViewRows.h"
#include "bars/PathField.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "browser/SavedWindow.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/values/Xml.h"
#include "prefs/PreferenceKeys.h"
#include "support/EventWait.h"
#include "support/StartPatience.h"
#include "support/StatWatch.h"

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
        std::vector<std::string> tabsAfter;   // the tabs once the folder is found, "*" selected
    } cases[] = {
        {"a restored window whose selected tab shows the folder", true, {"other", "slow*"}},
        {"a new window whose start folder is the folder", false, {"slow*"}},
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
        EXPECT_EQ(TabLabels(*w), std::vector<std::string>{"slow (being looked for)*"});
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
// user went elsewhere meanwhile stays there and gets its saved tabs beside.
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
        EXPECT_EQ(TabLabels(*w), (std::vector<std::string>{"fixture*", "slow", "other"}));
        w->Close();
    }
}

}   // namespace
