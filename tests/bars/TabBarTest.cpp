/*
 * Drives a tab bar inside a window through calls and simulated mouse and menu input, then checks
 * which tabs exist, which is selected, what events reached the window and which pixels were drawn.
 * The fixture makes a fresh window for each test, and the window's recorders (actions,
 * badgePresses, pictureActions, newTabs, hides) collect what the bar raises. Table-driven tests
 * empty the bar and the recorders they read before each row, so a row sees its own events. Drawing
 * tests copy the bar's backing image and compare it with a later state or with a second bar that
 * went through the same changes. Tabs are 150 pixels wide, and most of the coordinates follow from
 * that.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QEnterEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "SolidPicture.h"
#include "TabBarWindow.h"
#include "platform/fw/gui/Menu.h"
#include "support/TestHarness.h"

using fw::Ref;

namespace {

// Holds the window under test and the checks shared by the tests. A test may replace win, as the
// 690 pixel test does; the helpers reach the bar through win on each call, so they follow the
// replacement and TearDown closes it.
class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override { win = fw::New<TabBarWindow>(); }
    void TearDown() override
    {
        // The pop-up answer outlives a test, while the answers set here are lambdas that capture
        // the test's locals by reference. Clearing it keeps a later menu from calling into
        // variables that are gone.
        fw::SetPopUpAnswerForTesting(nullptr);
        win->Close();
    }
    Tabs& bar() { return *win->TabBar; }
    // Scans all tabs instead of asking the bar, so that two tabs marked selected at once are
    // noticed. Returns -1 when none is selected; with more than one the check fails and the last
    // index found is returned.
    int32_t SelectedIndex()
    {
        int32_t found = -1, count = 0;
        for (int32_t i = 0; i < bar().TabCount(); ++i)
            if (bar().GetTab(i)->Selected) {
                found = i;
                ++count;
            }
        EXPECT_LE(count, 1);
        return found;
    }
    // Every tab sits where its index says, and the next one would follow the last.
    void ExpectLaidOut(const std::string& what)
    {
        for (int32_t i = 0; i < bar().TabCount(); ++i) {
            EXPECT_EQ(bar().GetTab(i)->TabIndex, i) << what;
            // The first tab starts at 1 rather than 0, the others at multiples of 150: tabs 0, 1
            // and 2 sit at 1, 150 and 300.
            EXPECT_EQ(bar().GetTab(i)->left(), std::max(1, i * 150)) << what;
        }
        // LastLeft is where the next tab would go, so four tabs give 600 and an empty bar gives 0.
        EXPECT_EQ(bar().LastLeft, bar().TabCount() * 150) << what;
    }
    Ref<TabBarWindow> win;
};

}   // namespace

TEST_F(TabBarTest, OnlyTheTabsThatFitLeftOfTheArrowAreDrawnAndHit)
{
    win->AddTabs(5);
    EXPECT_EQ(bar().ViewWidth(), 675);
    // Four tabs end at 600 and a fifth would end at 750, past the view width of 675. A tab that
    // fits only in part is not counted.
    EXPECT_EQ(bar().VisibleTabCount(), 4);
    EXPECT_EQ(bar().IsOverTab(149), bar().GetTab(0));
    EXPECT_EQ(bar().IsOverTab(150), bar().GetTab(1));
    EXPECT_EQ(bar().IsOverTab(599), bar().GetTab(3));
    // x = 600 is where the fifth tab would begin. It exists but is not drawn, so the pointer hits
    // nothing there.
    EXPECT_EQ(bar().IsOverTab(600), nullptr);
    // The removed tab was the hidden one, so the number of drawn tabs stays at four.
    bar().RemoveTab(4);
    EXPECT_EQ(bar().VisibleTabCount(), 4);
}

TEST_F(TabBarTest, AppendingSelectsOnlyTheFirstTabAndRaisesNothing)
{
    win->AddTabs(1);
    EXPECT_EQ(SelectedIndex(), 0);
    EXPECT_EQ(bar().LastSelectedTab, bar().GetTab(0));
    win->AddTabs(3);
    EXPECT_EQ(SelectedIndex(), 0);
    // The first tab becomes selected as it is appended, yet the window is not told: the action
    // list stays empty through all four appends.
    EXPECT_TRUE(win->actions.empty());
    ExpectLaidOut("after appending");
    // Appending null is ignored and leaves the count at four.
    bar().AppendTab(nullptr);
    EXPECT_EQ(bar().TabCount(), 4);
}

// Five tabs, one selected, one removed: where the selection goes and what is raised.
TEST_F(TabBarTest, RemovingTabsMovesTheSelectionLikeTheBrowserExpects)
{
    // Removing the selected tab selects the one that slides into its index, or the new last tab if
    // there is none. Of T0 to T4, removing index 2 selects T3 at index 2, and removing index 4
    // selects T3 at index 3. Each such move raises one action. Removing another tab raises none,
    // though the selected index drops by one when the removed tab stood before it. Emptying the
    // bar raises none either.
    struct Row {
        const char* what;
        int32_t tabs, selected, removed;
        int32_t selectedAfter;    // index after the removal, -1 none
        std::string labelAfter;   // label of the selected tab after
        int32_t actions;
    } rows[] = {
        {"selected first", 5, 0, 0, 0, "T1", 1},
        {"selected middle", 5, 2, 2, 2, "T3", 1},
        {"selected last", 5, 4, 4, 3, "T3", 1},
        {"only tab", 1, 0, 0, -1, "", 0},
        {"unselected before the selection", 5, 3, 1, 2, "T3", 0},
        {"unselected after the selection", 5, 1, 4, 1, "T1", 0},
        {"index -1", 5, 2, -1, 2, "T2", 0},
        {"index past the end", 5, 2, 5, 2, "T2", 0},
    };
    for (const Row& r : rows) {
        bar().RemoveAllTabs();
        win->AddTabs(r.tabs);
        bar().SelectTab(bar().GetTab(r.selected), true, true);
        // The SelectTab call above raises an action of its own, which must not be counted with
        // those of the removal.
        win->actions.clear();
        const int32_t before = bar().TabCount();
        bar().RemoveTab(r.removed);
        // An index of -1 or one equal to the count must leave the bar unchanged, so the expected
        // count drops only for an index in range.
        const bool inRange = r.removed >= 0 && r.removed < before;
        EXPECT_EQ(bar().TabCount(), before - (inRange ? 1 : 0)) << r.what;
        EXPECT_EQ(SelectedIndex(), r.selectedAfter) << r.what;
        if (r.selectedAfter >= 0) {
            EXPECT_EQ(bar().GetTab(r.selectedAfter)->Label, r.labelAfter) << r.what;
        }
        // Stops the test on a mismatch, because the check below reads actions[0].
        ASSERT_EQ(static_cast<int32_t>(win->actions.size()), r.actions) << r.what;
        if (r.actions) {
            EXPECT_EQ(win->actions[0]->Label, r.labelAfter) << r.what;
        }
        ExpectLaidOut(r.what);
    }
}

// Removing the selected tab selects a neighbour while the bar holds its drawing back; the bar
// then shows that neighbour as selected, as a bar whose tabs are all composed afresh does.
TEST_F(TabBarTest, TheTabARemovalSelectsIsDrawnSelected)
{
    for (int32_t removed : {0, 2, 4}) {
        SCOPED_TRACE(removed);
        bar().RemoveAllTabs();
        win->AddTabs(5);
        bar().SelectTab(bar().GetTab(removed), true, true);
        bar().PaintNow();
        bar().RemoveTab(removed);
        bar().PaintNow();
        // The copy keeps what the removal left on screen; the repaint below draws into the same
        // backing image.
        const QImage shown = bar().BackingImage().copy();
        // Marking each tab makes the next paint compose it afresh, which gives the reference
        // picture. A neighbour still showing its unselected look after the removal would differ
        // from it.
        for (int32_t i = 0; i < bar().TabCount(); ++i) bar().GetTab(i)->NeedsUpdate = true;
        bar().PaintNow();
        for (int32_t i = 0; i < bar().TabCount(); ++i) bar().GetTab(i)->NeedsUpdate = false;
        EXPECT_EQ(shown, bar().BackingImage());
    }
}

TEST_F(TabBarTest, SelectingRaisesTabActionEveryTimeAndIndexQueriesAnswerZeroForNone)
{
    win->AddTabs(3);
    bar().SelectTab(bar().GetTab(2), true, true);
    bar().SelectTab(bar().GetTab(2), true, true);
    // Selecting the tab that is already selected raises the action again, so two equal calls give
    // two actions.
    ASSERT_EQ(win->actions.size(), 2u);
    EXPECT_EQ(SelectedIndex(), 2);
    bar().SelectTab(1, true);
    EXPECT_EQ(win->actions.size(), 3u);
    // Index 7 is past the three tabs, so the call selects nothing and the count of actions stays
    // at three.
    bar().SelectTab(7, true);
    EXPECT_EQ(win->actions.size(), 3u);
    // False as the last argument deselects the tab. Tab 1 was the selected one, so the bar is left
    // without an active tab.
    bar().SelectTab(bar().GetTab(1), true, false);
    EXPECT_EQ(bar().ActiveTab(), nullptr);
    // Zero is the answer both for the first tab and for no tab at all, and GetTabIndex gives it
    // for a tab that is not in the bar. Code that must tell these apart has to test ActiveTab for
    // null or use Contains.
    EXPECT_EQ(bar().ActiveTabIndex(), 0);
    EXPECT_EQ(bar().GetTabIndex(fw::New<TabData>("stranger")), 0);
    EXPECT_EQ(bar().GetTabIndex(bar().GetTab(2)), 2);
}

TEST_F(TabBarTest, NoUpdateDrawsNothingButStillSelects)
{
    win->AddTabs(3);
    const QImage before = bar().BackingImage().copy();
    // NoUpdate holds back drawing alone. The selection, the single redraw and even a direct
    // DrawTabs leave the image as it was, while the selected index and the action still change.
    bar().NoUpdate = true;
    bar().SelectTab(bar().GetTab(1), true, true);
    bar().RedrawTab(bar().GetTab(2));
    bar().DrawTabs(*bar().Graphics());
    EXPECT_EQ(bar().BackingImage(), before);
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(win->actions.size(), 1u);
    bar().NoUpdate = false;
    bar().RedrawTab(bar().GetTab(1));
    // With the flag cleared, a redraw of the newly selected tab reaches the image.
    EXPECT_NE(bar().BackingImage(), before);
}

TEST_F(TabBarTest, RedrawingAHiddenTabLeavesTheArrowStripAlone)
{
    // 690 wide: the fifth tab would start at 600 and end inside the arrow strip (670..690).
    win->Close();
    // TearDown closes only the window that win holds at the end, so the default one is closed
    // before it is replaced.
    win = fw::New<TabBarWindow>(690);
    win->AddTabs(5);
    ASSERT_EQ(bar().VisibleTabCount(), 4);
    const QImage before = bar().BackingImage().copy();
    bar().RedrawTab(bar().GetTab(4));
    bar().SelectTab(bar().GetTab(4), true, true);
    // Only the area from x = 600 to 689 is compared, since the selection also leaves the first tab
    // and may change the pixels further left.
    EXPECT_EQ(bar().BackingImage().copy(600, 0, 90, 24), before.copy(600, 0, 90, 24));
}

TEST_F(TabBarTest, TabPicturesAreComposedFromTheirSlices)
{
    auto solid = [](int32_t w, const fw::Color& c) { return Solid(w, 24, c); };
    const fw::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    // Kind 1 fills TabPicDefault. The slices are 10, 1 and 10 pixels wide, and the middle one is
    // stretched over the 130 pixels between the ends: red covers 0 to 9, green 10 to 139 and blue
    // 140 to 149.
    bar().MakeTabPictures(1, solid(10, red), solid(1, green), solid(10, blue));
    // The middle slice is red here, so if this call replaced the picture, the green rows below
    // would fail.
    bar().MakeTabPictures(9, solid(10, red), solid(1, red), solid(10, red));   // no such kind
    win->AddTabs(1);
    Ref<fw::Picture> pic = bar().GetTab(0)->TabPicDefault;
    ASSERT_TRUE(pic);
    struct Row {
        int32_t x;
        fw::Color c;
    } rows[] = {{0, red}, {9, red}, {10, green}, {139, green}, {140, blue}, {149, blue}};
    for (const Row& r : rows) EXPECT_EQ(pic->RGBSurface().Pixel(r.x, 12), r.c) << "x = " << r.x;
    // Replacing one kind leaves the bar with its picture for a selected tab.
    EXPECT_TRUE(bar().GetTab(0)->TabPicOn);
}

TEST_F(TabBarTest, EveryBarGetsTabPicturesOfItsOwnToDrawOn)
{
    auto other = fw::New<TabBarWindow>();
    Ref<fw::Picture> mine = bar().TabPicOnOver, theirs = other->TabBar->TabPicOnOver;
    ASSERT_TRUE(mine && theirs && mine->HasMask() && theirs->HasMask());
    // The two bars hold equal pictures in separate objects; the checks below show that they share
    // no pixels either.
    ASSERT_NE(mine.get(), theirs.get());
    const QImage image = std::as_const(*theirs).Image().copy();
    const QImage mask = std::as_const(*theirs->Mask(false)).Image().copy();
    EXPECT_EQ(std::as_const(*mine).Image(), image);
    EXPECT_EQ(std::as_const(*mine->Mask(false)).Image(), mask);

    // Image and mask are both painted over, because each could be shared between bars
    // independently of the other.
    mine->Graphics()->ForeColor = fw::Color(0, 200, 0);
    mine->Graphics()->FillRect(0, 0, mine->Width(), mine->Height());
    mine->Mask(false)->Graphics()->ForeColor = fw::Color(255, 255, 255);
    mine->Mask(false)->Graphics()->FillRect(0, 0, mine->Width(), mine->Height());
    EXPECT_EQ(std::as_const(*theirs).Image(), image);
    EXPECT_EQ(std::as_const(*theirs->Mask(false)).Image(), mask);
    // A bar made after the painting must still get the original look, so whatever new pictures are
    // made from must not have changed either.
    auto third = fw::New<TabBarWindow>();
    EXPECT_EQ(std::as_const(*third->TabBar->TabPicOnOver).Image(), image);
    EXPECT_EQ(std::as_const(*third->TabBar->TabPicOnOver->Mask(false)).Image(), mask);
    third->Close();
    other->Close();
}

TEST_F(TabBarTest, ASliceDrawnOnAfterComposingMakesANewTabPicture)
{
    const fw::Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    Ref<fw::Picture> left = Solid(10, 24, red), middle = Solid(1, 24, red), right = Solid(10, 24, blue);
    bar().MakeTabPictures(3, left, middle, right);
    // x = 70 lies in the stretched middle, so it shows the colour of the middle slice; x = 145
    // below lies in the right slice.
    EXPECT_EQ(bar().TabPicOnOver->RGBSurface().Pixel(70, 12), red);
    // The slice is repainted in place and passed again as the same object. Reusing an earlier
    // result because the slice objects are the same would leave the tab red.
    middle->Graphics()->ForeColor = green;
    middle->Graphics()->FillRect(0, 0, 1, 24);
    bar().MakeTabPictures(3, left, middle, right);
    EXPECT_EQ(bar().TabPicOnOver->RGBSurface().Pixel(70, 12), green);
    EXPECT_EQ(bar().TabPicOnOver->RGBSurface().Pixel(145, 12), blue);
    bar().MakeTabPictures(3, left, Solid(1, 24, red), right);
    EXPECT_EQ(bar().TabPicOnOver->RGBSurface().Pixel(70, 12), red);
}

// A tab with a close badge at left L: where a press and a release land.
TEST_F(TabBarTest, BadgeZonesAreFiveToSixteenPixelsIntoTheTab)
{
    // The zone includes both ends, 5 and 16. A press inside it goes to the badge and does not
    // select the tab; the picture action follows only if the release is inside too. Pressing at 5
    // and releasing at 17 therefore does neither, while a press at 4 or 17 selects the tab.
    struct Row {
        int32_t pressAt, releaseAt;   // relative to the tab's left edge
        bool badgePressed;
        bool selected;
        bool pictureAction;
    } rows[] = {
        {4, 4, false, true, false},  {5, 16, true, false, true},  {10, 5, true, false, true},
        {5, 17, true, false, false}, {16, 4, true, false, false}, {17, 17, false, true, false},
    };
    for (const Row& r : rows) {
        bar().RemoveAllTabs();
        // The first tab is selected on appending, so the third starts unselected and its Selected
        // flag reports this press alone.
        win->AddTabs(3);
        win->actions.clear();
        win->badgePresses.clear();
        win->pictureActions.clear();
        // The third tab starts at 300, so a press at +5 lands on x = 305.
        const int32_t L = bar().GetTab(2)->left();
        fw::test::MouseDown(*win, L + r.pressAt, 10);
        fw::test::MouseUp(*win, L + r.releaseAt, 10);
        const std::string what = "press +" + std::to_string(r.pressAt) + " release +" + std::to_string(r.releaseAt);
        EXPECT_EQ(!win->badgePresses.empty(), r.badgePressed) << what;
        EXPECT_EQ(bar().GetTab(2)->Selected, r.selected) << what;
        EXPECT_EQ(!win->actions.empty(), r.selected) << what;
        ASSERT_EQ(!win->pictureActions.empty(), r.pictureAction) << what;
        if (r.pictureAction) {
            EXPECT_EQ(win->pictureActions[0].first, 2) << what;
            EXPECT_EQ(win->pictureActions[0].second, bar().GetTab(2)->CustomPictures[0]) << what;
        }
    }
}

TEST_F(TabBarTest, ABadgeWithoutDataIsNotPressable)
{
    win->AddTabs(2);
    bar().GetTab(1)->CustomPictures[0]->Data = "";
    // x = 158 is 8 pixels into the second tab, within the badge zone of 5 to 16. A pressable badge
    // would take this click and leave the tab unselected.
    fw::test::Click(*win, 150 + 8, 10);
    EXPECT_TRUE(win->badgePresses.empty());
    EXPECT_TRUE(bar().GetTab(1)->Selected);
}

TEST_F(TabBarTest, TheOverflowMenuListsTheHiddenTabsAndSelectsTheChoice)
{
    win->AddTabs(7);
    std::vector<std::string> texts;
    std::vector<bool> checks;
    int32_t shown = 0;
    // Read by the answer below through a reference, so changing it later changes the reply of the
    // same handler. A value of -1 dismisses the menu.
    int32_t choose = 1;
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
        ++shown;
        texts.clear();
        checks.clear();
        for (int32_t i = 0; i < menu.Count(); ++i) {
            texts.push_back(menu.Item(i)->Text());
            checks.push_back(menu.Item(i)->Checked());
        }
        return choose >= 0 ? menu.Item(choose) : nullptr;
    });
    // x = 685 is to the right of the 675 pixel view, on the arrow. Seven tabs with four drawn
    // leave T4 to T6 for the menu, so entry 1 is T5, the tab at index 5.
    fw::test::Click(*win, 685, 10);
    EXPECT_EQ(texts, (std::vector<std::string>{"T4", "T5", "T6"}));
    EXPECT_EQ(SelectedIndex(), 5);
    ASSERT_EQ(win->actions.size(), 1u);
    EXPECT_EQ(win->actions[0]->Label, "T5");
    choose = -1;
    bar().SelectTab(bar().GetTab(6), true, true);
    fw::test::Click(*win, 685, 10);
    // The check mark follows the selection: T6 is the third entry. Dismissing the menu then leaves
    // T6 selected.
    EXPECT_EQ(checks, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(SelectedIndex(), 6);

    // With every tab drawn the arrow shows no menu.
    bar().RemoveAllTabs();
    win->AddTabs(4);
    shown = 0;
    fw::test::Click(*win, 685, 10);
    EXPECT_EQ(shown, 0);
}

TEST_F(TabBarTest, TheContextMenuClosesOnlyTabsAfterTheFirst)
{
    struct Row {
        const char* what;
        // Four tabs end at 600, so 20 falls on the first tab, 170 on the second and 640 on the bar
        // beyond them.
        int32_t x;   // where the contextual click lands
        bool hideCMM;
        bool closeEnabled;   // "Close Tab" and "Close Other Tabs"
        bool shown;
    } rows[] = {
        {"first tab", 20, false, false, true},
        {"second tab", 170, false, true, true},
        {"empty bar space", 640, false, false, true},
        {"menu switched off", 170, true, false, false},
    };
    for (const Row& r : rows) {
        bar().RemoveAllTabs();
        win->AddTabs(4);
        bar().HideCMM = r.hideCMM;
        win->actions.clear();
        bool shown = false;
        std::vector<bool> enabled;
        fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
            shown = true;
            for (int32_t i = 0; i < menu.Count(); ++i) enabled.push_back(menu.Item(i)->Enabled());
            // Null dismisses the menu, so the checks below show that the contextual click itself
            // neither selects a tab nor raises an action.
            return nullptr;
        });
        fw::test::Click(*win, r.x, 10, Qt::RightButton);
        EXPECT_EQ(shown, r.shown) << r.what;
        if (r.shown) {
            // The menu has four entries. The first and last stay enabled wherever the click lands;
            // the middle two, which close tabs, need a tab other than the first.
            EXPECT_EQ(enabled, (std::vector<bool>{true, r.closeEnabled, r.closeEnabled, true})) << r.what;
        }
        EXPECT_TRUE(win->actions.empty()) << r.what;
        EXPECT_EQ(SelectedIndex(), 0) << r.what;
    }
}

TEST_F(TabBarTest, ContextMenuChoicesActOnTheirTab)
{
    // "New Tab" and "Hide Tabs" only notify the window: the bar still has its six tabs afterwards.
    // The two closing choices change the bar itself.
    struct Row {
        const char* choice;
        int32_t tabsAfter, newTabs, hides;
    } rows[] = {
        {"New Tab", 6, 1, 0},
        {"Close Tab", 5, 0, 0},
        {"Close Other Tabs", 1, 0, 0},
        {"Hide Tabs", 6, 0, 1},
    };
    for (const Row& r : rows) {
        bar().RemoveAllTabs();
        win->AddTabs(6);
        win->actions.clear();
        win->newTabs = win->hides = 0;
        // This is the tab at index 3, starting at 450. The reference keeps it alive after "Close
        // Tab", so that Contains can still be asked about it.
        Ref<TabData> third = bar().GetTab(3);
        fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
            for (int32_t i = 0; i < menu.Count(); ++i)
                if (menu.Item(i)->Text() == r.choice) return menu.Item(i);
            return nullptr;
        });
        fw::test::Click(*win, 3 * 150 + 60, 10, Qt::RightButton);
        EXPECT_EQ(bar().TabCount(), r.tabsAfter) << r.choice;
        EXPECT_EQ(win->newTabs, r.newTabs) << r.choice;
        EXPECT_EQ(win->hides, r.hides) << r.choice;
        if (std::string(r.choice) == "Close Other Tabs") {
            EXPECT_EQ(bar().GetTab(0), third);
            EXPECT_EQ(third->TabIndex, 0);
            // The survivor moves to the first place and loses its pictures, the close badge among
            // them, which agrees with the context menu not closing the first tab.
            EXPECT_EQ(third->CustomPictures.Count(), 0);
            EXPECT_TRUE(third->Selected);
            ASSERT_FALSE(win->actions.empty());
            // The last action is checked and not the number of them, so closing the other tabs may
            // raise actions on the way.
            EXPECT_EQ(win->actions.back(), third);
            ExpectLaidOut(r.choice);
        }
        if (std::string(r.choice) == "Close Tab") {
            EXPECT_FALSE(bar().Contains(third));
            ExpectLaidOut(r.choice);
        }
    }
}

TEST_F(TabBarTest, RolloverFollowsThePointerAndLeavesWithIt)
{
    win->AddTabs(3);
    QEnterEvent enter(QPointF(40, 10), QPointF(40, 10), QPointF(40, 10));
    // Enter and leave are sent straight to the bar's widget; the moves between them go through the
    // window.
    QApplication::sendEvent(bar().widget(), &enter);
    fw::test::MouseMove(*win, 40, 10);
    EXPECT_TRUE(bar().GetTab(0)->Rollover);
    fw::test::MouseMove(*win, 200, 10);
    EXPECT_FALSE(bar().GetTab(0)->Rollover);
    EXPECT_TRUE(bar().GetTab(1)->Rollover);
    EXPECT_EQ(bar().LastMouseOverTab, bar().GetTab(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar().widget(), &leave);
    // Leaving clears the rollover without a further move, so no tab stays highlighted once the
    // pointer is gone.
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(bar().GetTab(i)->Rollover) << i;
}

// Without Aqua the bar is composed off-screen first; what shows is the same (up to the
// rounding of blending twice at the tabs' soft edges).
TEST_F(TabBarTest, BothDrawingModesShowTheSameBar)
{
    // IsOSX is shared by the whole program. It is put back before the comparisons, so later tests
    // draw in the mode they expect.
    const bool saved = CarbonModule::IsOSX;
    win->AddTabs(5);
    bar().SelectTab(bar().GetTab(1), true, true);
    QImage shown[2];
    for (bool aqua : {true, false}) {
        CarbonModule::IsOSX = aqua;
        // Both modes start from the same red ground, which also exposes any part of the bar that a
        // mode fails to cover.
        bar().Graphics()->ForeColor = fw::Color(255, 0, 0);
        bar().Graphics()->FillRect(0, 0, bar().Width(), bar().Height());
        bar().DrawTabs(*bar().Graphics());
        shown[aqua ? 0 : 1] = bar().BackingImage().copy();
    }
    CarbonModule::IsOSX = saved;
    int diffs = 0;
    for (int y = 0; y < shown[0].height(); ++y)
        for (int x = 0; x < shown[0].width(); ++x) {
            const QRgb a = shown[0].pixel(x, y), b = shown[1].pixel(x, y);
            // The distance between two pixels is the largest difference in any one channel: (200,
            // 10, 10) against (198, 10, 13) gives 3, which is over the tolerance of 2.
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            // Counts each differing pixel but reports only the first five, which keeps a broad
            // mismatch readable.
            if (d > 2 && diffs++ < 5) ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " vs " << b;
        }
    EXPECT_EQ(diffs, 0);
    // Nothing of the red underneath is left: the strip covers the bar.
    for (int x = 0; x < shown[0].width(); x += 13) EXPECT_NE(shown[0].pixel(x, 20) & 0xFFFFFF, 0xFF0000u) << x;
}

namespace {

// A tab that counts how often it is composed.
class CountedTab : public TabData {
public:
    using TabData::TabData;
    int composed = 0;

protected:
    // Counts and then hands over to the base class, so the tab looks like an ordinary one and the
    // images can be compared.
    void DrawTabButton(fw::Graphics& g, bool over, bool on) override
    {
        ++composed;
        TabData::DrawTabButton(g, over, on);
    }
};

}   // namespace

// A restored window selects its tab as it makes it and again once its tabs are in, and a tab
// may be renamed meanwhile: while the bar is hidden no tab is composed; shown, each is composed
// once and shows what a bar that drew every change on screen shows.
TEST_F(TabBarTest, TabsChangedWhileTheirBarIsHiddenAreComposedOnceWhenShown)
{
    auto hidden = fw::New<TabBarWindow>();
    hidden->Hide();
    std::vector<fw::Ref<CountedTab>> tabs;
    // Both bars get the same tabs and the same changes. The shown one serves as the reference
    // image, and only the tabs of the hidden one are kept for counting.
    for (TabBarWindow* w : {win.get(), hidden.get()})
        for (int i = 0; i < 3; ++i) {
            auto tab = fw::New<CountedTab>("T" + std::to_string(i));
            w->TabBar->AppendTab(tab);
            if (w == hidden.get()) tabs.push_back(tab);
        }
    for (TabBarWindow* w : {win.get(), hidden.get()}) {
        Tabs& b = *w->TabBar;
        b.SelectTab(b.GetTab(2), true, true);
        b.GetTab(1)->Label = "Renamed";
        b.RedrawTab(b.GetTab(1));
        b.SelectTab(b.GetTab(2), false, true);
    }
    ASSERT_FALSE(hidden->TabBar->OnScreen());
    // Appending, selecting twice and redrawing have all happened by now, and none of them composed
    // a tab.
    for (const auto& tab : tabs) EXPECT_EQ(tab->composed, 0) << tab->Label;
    hidden->Show();
    // Carries out the pending drawing at once, so the counts can be read without running the event
    // loop.
    hidden->TabBar->UpdateNow();
    // Several changes to one tab collapse into a single composition: the tab at index 1 was
    // renamed and redrawn, the one at index 2 selected twice.
    for (const auto& tab : tabs) EXPECT_EQ(tab->composed, 1) << tab->Label;
    bar().PaintNow();
    EXPECT_EQ(hidden->TabBar->BackingImage(), bar().BackingImage());
    hidden->Close();
}

// A bar changed while its window is hidden draws nothing then; shown, it looks as a bar that
// drew each change on screen looks once drawn whole again (drawing over itself, the shown bar
// darkens its tabs' soft corners a little).
TEST_F(TabBarTest, ABarChangedWhileHiddenShowsWhatAShownBarDrew)
{
    auto hidden = fw::New<TabBarWindow>();
    // Unlike in the test above, the tabs go in while both windows are still shown, so only the
    // change of selection happens out of sight.
    for (TabBarWindow* w : {win.get(), hidden.get()}) w->AddTabs(3);
    hidden->Hide();
    for (TabBarWindow* w : {win.get(), hidden.get()}) w->TabBar->SelectTab(w->TabBar->GetTab(2), true, true);
    ASSERT_FALSE(hidden->TabBar->OnScreen());
    hidden->Show();
    ASSERT_TRUE(hidden->TabBar->OnScreen());
    hidden->TabBar->UpdateNow();
    bar().PaintNow();
    EXPECT_EQ(hidden->TabBar->BackingImage(), bar().BackingImage());
    hidden->Close();
}
