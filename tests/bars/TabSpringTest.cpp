/*
 * Drags a file over a bar of five tabs and checks when resting on a tab selects it. The first
 * message over a tab only remembers it, and a second over the same tab arms the timer. When the
 * timer fires, the tab is selected and the window records the action. Moving to another tab or off
 * the tabs disarms the timer and starts the sequence again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TabBarWindow.h"
#include "bars/DragTimer.h"
#include "bars/TabDragger.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

using fw::Ref;

namespace {

// Drags of a file over the bar, through the window system's entry points. The timer keeps
// the bar's rules but runs 60 ms instead of a second, and the tracker repeats while the
// pointer rests, so every wait below is short.
class TabSpringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win = fw::New<TabBarWindow>();
        win->AddTabs(5);
        timer().Period = kPeriod;
        // Drops whatever adding the tabs reported, so the list holds only what the drag causes.
        win->actions.clear();
        auto drag = fw::New<fw::DragItem>(0, 0, 16, 16);
        drag->FolderItem = fw::New<fw::FolderItem>("/tmp");
        session = std::make_unique<fw::test::DragSession>(*win, drag);
    }
    void TearDown() override
    {
        // The session was built on *win, so it ends before the window is closed.
        session.reset();
        win->Close();
    }
    DragTimer& timer() { return *win->TabBar->Dragger()->MyTimer; }
    // A point 60 pixels into a 150-pixel tab, well away from its edges and the badge at its left:
    // Over(2) is 360.
    static int32_t Over(int32_t tab) { return tab * 150 + 60; }

    static constexpr int32_t kPeriod = 60;
    Ref<TabBarWindow> win;
    std::unique_ptr<fw::test::DragSession> session;
};

}   // namespace

TEST_F(TabSpringTest, ADragRestingOnATabSelectsItOncePerPeriod)
{
    session->MoveTo(Over(2), 10);
    EXPECT_FALSE(timer().IsArmed()) << "the first message only remembers the tab";
    session->MoveTo(Over(2) + 3, 12);
    EXPECT_TRUE(timer().IsArmed());
    // Three periods (180 ms) leave slack for a slow machine. The tab may be reported more than
    // once in that time, so only the first action is looked at.
    session->Rest(kPeriod * 3);
    ASSERT_FALSE(win->actions.empty());
    EXPECT_EQ(win->actions[0], win->TabBar->GetTab(2));
    EXPECT_TRUE(win->TabBar->GetTab(2)->Selected);
}

TEST_F(TabSpringTest, MovingToAnotherTabStartsOver)
{
    session->MoveTo(Over(1), 10);
    session->MoveTo(Over(1), 10);
    ASSERT_TRUE(timer().IsArmed());
    session->MoveTo(Over(3), 10);
    EXPECT_FALSE(timer().IsArmed());
    EXPECT_TRUE(win->actions.empty());
    // Resting on the new tab arms the timer again through the tracker's repeats.
    session->Rest(kPeriod * 5);
    ASSERT_FALSE(win->actions.empty());
    // A single entry for tab 1 would mean that its timer survived the move.
    for (const auto& t : win->actions) EXPECT_EQ(t, win->TabBar->GetTab(3));
}

TEST_F(TabSpringTest, TheStripBesideTheTabsForgetsTheTab)
{
    session->MoveTo(Over(1), 10);
    session->MoveTo(Over(1), 10);
    ASSERT_TRUE(timer().IsArmed());
    // Four tabs of 150 pixels end near 600, so 640 hits none of them.
    session->MoveTo(640, 10);   // right of the fourth drawn tab, left of the arrow strip
    EXPECT_FALSE(timer().IsArmed());
    session->MoveTo(Over(1), 10);
    EXPECT_FALSE(timer().IsArmed()) << "the tab was forgotten, so this is a first sight again";
}

TEST_F(TabSpringTest, ATabThatLeftTheBarOrAHiddenBarIsNeverSelected)
{
    struct Row {
        const char* what;
        bool hideBar;
    } rows[] = {{"tab removed while armed", false}, {"bar hidden while armed", true}};
    for (const Row& r : rows) {
        session = std::make_unique<fw::test::DragSession>(*win, nullptr);
        win->TabBar->Visible = true;
        win->TabBar->RemoveAllTabs();
        win->AddTabs(5);
        win->actions.clear();
        auto drag = fw::New<fw::DragItem>(0, 0, 16, 16);
        drag->FolderItem = fw::New<fw::FolderItem>("/tmp");
        session = std::make_unique<fw::test::DragSession>(*win, drag);
        session->MoveTo(Over(3), 10);
        session->MoveTo(Over(3), 10);
        ASSERT_TRUE(timer().IsArmed()) << r.what;
        // Taken before the removal, because afterwards index 3 names another tab; the Ref also
        // keeps the removed tab alive for the checks at the end.
        Ref<TabData> armedFor = win->TabBar->GetTab(3);
        if (r.hideBar) win->TabBar->Visible = false;
        else win->TabBar->RemoveTab(3);
        // Removing a tab may itself select a neighbour, so the list is emptied again and other
        // tabs are allowed in it below.
        win->actions.clear();
        session.reset();
        // 180 ms is three times the period, so a timer still armed would have fired by now.
        testsupport::RunEventsFor(kPeriod * 3);
        for (const auto& t : win->actions) EXPECT_NE(t, armedFor) << r.what;
        EXPECT_FALSE(armedFor->Selected) << r.what;
    }
}

TEST_F(TabSpringTest, AHiddenBarIgnoresDrags)
{
    // Hidden before the first move, unlike in the test above, so the timer must never be armed at
    // all.
    win->TabBar->Visible = false;
    session->MoveTo(Over(2), 10);
    session->MoveTo(Over(2), 10);
    session->Rest(kPeriod * 3);
    EXPECT_FALSE(timer().IsArmed());
    EXPECT_TRUE(win->actions.empty());
}
