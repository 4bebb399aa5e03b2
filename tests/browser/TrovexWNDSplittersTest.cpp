/*
 * Drives the browser window's three bars, RBar, Splitter1 and HorizontalResize, with simulated
 * mouse input and checks how the panes, scroll bars, path row and preview are laid out around
 * them. The drag helpers turn a wanted position into a pointer movement, the window limits it, and
 * the tests compare the outcome with a table. Many expectations are relations between neighbouring
 * controls, read after the move, rather than fixed coordinates. Cases in one table share one
 * window, so a later case starts from the layout the earlier one left.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>

#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/ToolbarButton.h"
#include "bars/windowSplitter.h"
#include "browser/TrovexWND.h"
#include "controls/RenameCell.h"
#include "core/CarbonModule.h"
#include "platform/carbon/Gestalt.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"

namespace {

// The left and right locks of one named control. Locked on both sides, a control stretches with
// the window; locked on one, it keeps its width and follows that edge.
struct Locks {
    std::string control;
    bool left;
    bool right;
};
bool operator==(const Locks& a, const Locks& b)
{
    return a.control == b.control && a.left == b.left && a.right == b.right;
}
// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails:
// {"CNVRoundField", false, true} prints as "CNVRoundField -R".
void PrintTo(const Locks& l, std::ostream* os) { *os << l.control << (l.left ? " L" : " -") << (l.right ? "R" : "-"); }

class BrowserSplitterTest : public OneWindowTest {
protected:
    // A press on the bar, one drag step moving the pointer by (dx, dy), and the release.
    static void Drag(windowSplitter& bar, int32_t dx, int32_t dy)
    {
        // The press point cancels out: only the distance from (4, 4) counts, so the bar is asked
        // to move by exactly dx and dy. The release repeats the last drag point and adds no
        // movement.
        bar.DoMouseDown(4, 4);
        bar.DoMouseDrag(4 + dx, 4 + dy);
        bar.DoMouseUp(4 + dx, 4 + dy);
    }
    // The target is a request, turned into a distance from where the bar is now. With the bar at
    // 300 and a target of 21, dx is -279; the window may still stop the bar earlier.
    void DragRBarTo(int32_t left) { Drag(*win->RBar(), left - win->RBar()->Left(), 0); }
    void DragSplitter1To(int32_t left) { Drag(*win->Splitter1(), left - win->Splitter1()->Left(), 0); }
    void DragHorizontalResizeTo(int32_t top)
    {
        Drag(*win->HorizontalResize(), 0, top - win->HorizontalResize()->Top());
    }

    // Reads the locks in the order of the expected list, so the two vectors can be compared whole
    // and a failure prints every control of the group.
    std::vector<Locks> ActualLocks(const std::vector<Locks>& expected)
    {
        std::vector<Locks> actual;
        for (const auto& e : expected) {
            auto c = win->Control(e.control);
            actual.push_back({e.control, c->LockLeft(), c->LockRight()});
        }
        return actual;
    }
};

}   // namespace

// Which controls take up a change of width, by the widths at the resize step.
TEST_F(BrowserSplitterTest, LocksFollowTheNarrowerFieldAndPane)
{
    // When the path field takes the change, it is locked on both sides and the controls to its
    // right ride along with the right edge. In searchTakes the same controls hold to the left and
    // the search field stretches instead.
    const std::vector<Locks> pathTakes = {{"PathField", true, true},
                                          {"CNVRoundField", false, true},
                                          {"btnSnapBAck", false, true},
                                          {"Splitter1", false, true}};
    const std::vector<Locks> searchTakes = {{"PathField", true, false},
                                            {"CNVRoundField", true, true},
                                            {"btnSnapBAck", true, false},
                                            {"Splitter1", true, false}};
    // The pane stretches here while the tree column keeps its width; treeTakes is the reverse,
    // with the preview's bar and panel stretching together with the tree.
    const std::vector<Locks> paneTakes = {{"CanvFileList", true, true},       {"List1", true, false},
                                          {"FolderListvScroll", true, false}, {"ScrollBar1", false, true},
                                          {"ScrollBar2", true, true},         {"HorizontalResize", true, false},
                                          {"PagePanel1", true, false},        {"RBar", false, false}};
    const std::vector<Locks> treeTakes = {{"CanvFileList", false, true},      {"List1", true, true},
                                          {"FolderListvScroll", false, true}, {"ScrollBar1", false, true},
                                          {"ScrollBar2", false, true},        {"HorizontalResize", true, true},
                                          {"PagePanel1", true, true},         {"RBar", false, true}};

    // The search field takes the width only if the path field is strictly narrower. The tree takes
    // it only if the pane is under 200 and the tree over 300, so 199/301 passes both limits while
    // 200/301 and 199/300 each miss one.
    struct Case {
        int32_t path, search, pane, tree;
        bool searchTakesWidth, treeTakesWidth;
    } cases[] = {
        {130, 131, 199, 301, true, true},
        {131, 131, 200, 301, false, false},   // equal widths: the path field; 200 wide: the pane
        {200, 131, 199, 300, false, false},   // a tree of 300 is not wider than 300
        {130, 131, 100, 500, true, true},
        {686, 131, 447, 215, false, false},   // the design layout
    };
    for (const auto& c : cases) {
        // All four widths are set directly and the resize step is then called by itself, so the
        // locks depend on these numbers alone and nothing carries over from the previous case.
        win->PathField()->Width = c.path;
        win->CNVRoundField()->Width = c.search;
        win->CanvFileList()->Width = c.pane;
        win->List1()->Width = c.tree;
        win->Event_Resizing();
        const auto& top = c.searchTakesWidth ? searchTakes : pathTakes;
        const auto& panes = c.treeTakesWidth ? treeTakes : paneTakes;
        EXPECT_EQ(ActualLocks(top), top) << c.path << "/" << c.search;
        EXPECT_EQ(ActualLocks(panes), panes) << c.pane << "/" << c.tree;
    }
}

TEST_F(BrowserSplitterTest, OnceThePaneIsNarrowTheTreeTakesUpResizing)
{
    // Leaves the tree 388 wide, already over its limit of 300, so the pane's width alone decides
    // which side takes the steps below.
    DragRBarTo(400);
    auto pane = win->CanvFileList();
    auto tree = win->List1();
    const int32_t height = win->Height();
    // Locks are chosen from the widths before a step, not after it. Going from 654 to 614 starts
    // with a pane of 233, so the pane shrinks by 40 to 193 although that is under 200. The next 40
    // come off the tree, 388 to 348, and growing by 80 gives them back to it, 348 to 428.
    struct Step {
        int32_t width;
        int32_t paneWidth;
        int32_t treeWidth;
    } steps[] = {
        {654, 233, 388},   // the pane still takes the change
        {614, 193, 388},   // below 200 now: from the next step on the tree takes it
        {574, 193, 348},
        {654, 193, 428},   // growing widens the tree, not the pane
    };
    EXPECT_EQ(pane->Width(), 273);
    for (const auto& s : steps) {
        win->ContentResized(s.width, height, true);
        EXPECT_EQ(pane->Width(), s.paneWidth) << s.width;
        EXPECT_EQ(tree->Width(), s.treeWidth) << s.width;
        EXPECT_EQ(pane->Left() + pane->Width() + win->ScrollBar1()->Width(), s.width) << "the pane ends at the bar";
    }
}

TEST_F(BrowserSplitterTest, RBarStaysInItsBoundsAndHidesTheTreeAtTwenty)
{
    const int32_t width = win->Width();
    // The bar stops at 1 on the left and 150 short of the window's width on the right. The second
    // 21 follows a case with the tree hidden, so it proves that dragging back shows the tree
    // again.
    struct Case {
        int32_t dragTo;
        int32_t left;
        bool treeShown;
    } cases[] = {
        {300, 300, true}, {21, 21, true}, {20, 20, false}, {-50, 1, false}, {21, 21, true}, {2000, width - 150, true},
    };
    auto bar = win->RBar();
    auto tree = win->List1();
    auto treeBar = win->FolderListvScroll();
    auto pane = win->CanvFileList();
    for (const auto& c : cases) {
        DragRBarTo(c.dragTo);
        const int32_t l = c.left;
        // Everything below is computed from the bar's position, so a wrong one ends the test here
        // instead of producing a row of follow-on failures.
        ASSERT_EQ(bar->Left(), l) << c.dragTo;
        EXPECT_EQ(tree->Visible(), c.treeShown) << l;
        EXPECT_EQ(treeBar->Visible(), c.treeShown) << l;
        EXPECT_EQ(tree->NoUpdate, !c.treeShown) << l;
        // The panes meet at the bar's middle.
        EXPECT_EQ(tree->Width(), l - treeBar->Width() + 5 - 1) << l;
        // Tree, tree scroll bar, pane and ScrollBar1 have to meet without gaps up to the window's
        // right edge, whether or not the tree is shown.
        EXPECT_EQ(treeBar->Left(), tree->Left() + tree->Width()) << l;
        EXPECT_EQ(pane->Left(), l + 5) << l;
        EXPECT_EQ(pane->Left() + pane->Width() + win->ScrollBar1()->Width(), width) << l;
        EXPECT_EQ(win->ScrollBar1()->Left(), pane->Left() + pane->Width()) << l;
        EXPECT_EQ(win->ScrollBar2()->Left(), pane->Left()) << l;
        // The horizontal scroll bar is one pixel wider than the pane and so reaches under the
        // first column of ScrollBar1.
        EXPECT_EQ(win->ScrollBar2()->Width(), pane->Width() + 1) << l;
        // The preview column is as wide as the tree and its scroll bar together; the picture and
        // movie controls inside keep fixed differences of 2 and 5 from the panel.
        EXPECT_EQ(win->HorizontalResize()->Width(), treeBar->Left() + treeBar->Width()) << l;
        EXPECT_EQ(win->PagePanel1()->Width(), win->HorizontalResize()->Width()) << l;
        EXPECT_EQ(win->CnvsPreview()->Width(), win->PagePanel1()->Width() - 2) << l;
        EXPECT_EQ(win->MoviePlayer1()->Width(), win->PagePanel1()->Width() - 5) << l;
    }
}

TEST_F(BrowserSplitterTest, Splitter1DividesThePathAndSearchFieldsWithinItsBounds)
{
    const int32_t width = win->Width();
    // At this limit the search field would begin at width - 4, and taking off the 22 kept free on
    // its right would leave -18. That is why the last case expects 0.
    const int32_t upper = width - win->Splitter1()->Width() - 5;
    struct Case {
        int32_t dragTo;
        int32_t left;
        int32_t searchWidth;
    } cases[] = {
        {400, 400, width - 413 - 22},
        {50, 100, width - 113 - 22},   // the path field is then 72 wide
        {5000, upper, 0},              // no room left: the search field shows no width, not a negative one
    };
    for (const auto& c : cases) {
        DragSplitter1To(c.dragTo);
        auto path = win->PathField();
        ASSERT_EQ(win->Splitter1()->Left(), c.left) << c.dragTo;
        EXPECT_EQ(path->Width(), c.left - 28);
        EXPECT_EQ(win->btnSnapBAck()->Left(), path->Left() + path->Width() + 4);
        EXPECT_EQ(win->CNVRoundField()->Left(), c.left + win->Splitter1()->Width() + 1);
        EXPECT_EQ(win->CNVRoundField()->Width(), c.searchWidth);
    }
}

TEST_F(BrowserSplitterTest, PreviewClosesWhenItsBarComesWithinFivePixelsOfTheBottom)
{
    const int32_t height = win->Height();
    auto bar = win->HorizontalResize();
    auto preview = win->PagePanel1();
    const int32_t barHeight = bar->Height();
    // pageBefore matters because the drag only replaces a page when it opens or closes the
    // preview: 0 becomes 1 on opening, 2 stays 2 while open, and either open page becomes 0 on
    // closing.
    struct Case {
        int32_t dragTo;
        int32_t pageBefore;
        int32_t top;
        int32_t pageAfter;
    } cases[] = {
        {300, 0, 300, 1},                                         // opens on the picture page
        {height - 5 - barHeight, 1, height - 5 - barHeight, 0},   // bottom edge 5 from the window's: closed
        {height - 6 - barHeight, 0, height - 6 - barHeight, 1},   // 6 from it: open again
        {250, 2, 250, 2},                                         // a movie page stays
        {5000, 2, height - barHeight, 0},                         // no further than the window's bottom
        {-100, 0, win->List1()->Top(), 1},                        // no higher than the tree's top
    };
    for (const auto& c : cases) {
        preview->Value = c.pageBefore;
        // Any item that is not null will do; it is set anew for each case so that the last check
        // can tell whether this drag released it.
        win->MoviePlayer1()->Movie = fw::FolderItem::FromPath("/");
        DragHorizontalResizeTo(c.dragTo);
        const int32_t t = bar->Top();
        ASSERT_EQ(t, c.top) << c.dragTo;
        EXPECT_EQ(preview->Value(), c.pageAfter) << t;
        EXPECT_EQ(win->List1()->Height(), t - win->List1()->Top()) << t;
        EXPECT_EQ(win->FolderListvScroll()->Height(), win->List1()->Height()) << t;
        EXPECT_EQ(preview->Top(), t + barHeight) << t;
        // The panel fills what is left under the bar, so at the closing limit it is still 5 high:
        // closing is a change of page, not of height.
        EXPECT_EQ(preview->Top() + preview->Height(), height) << t;
        EXPECT_EQ(win->CnvsPreview()->Height(), preview->Height() - 2) << t;
        EXPECT_EQ(win->MoviePlayer1()->Top(), preview->Top() - 5) << t;
        EXPECT_EQ(win->MoviePlayer1()->Movie() == nullptr, c.pageAfter == 0) << "a closed preview lets its media go";
    }
}

// A resize moves the focus out of the path field (and its completion list) into the tree;
// moving RBar during a rename moves it into the file pane, which commits the name.
TEST_F(BrowserSplitterTest, LayoutChangesTakeTheFocusOutOfFieldsBeingEdited)
{
    win->PathField()->SetFocus();
    // Without this check the test could pass with the focus never having been in the field.
    ASSERT_TRUE(win->PathField()->HasFocus);
    win->ContentResized(win->Width() + 10, win->Height(), true);
    EXPECT_EQ(win->Focus().get(), win->List1().get());

    // Stands in for a rename in progress: the edit cell is visible and holds the focus when the
    // bar moves.
    auto cell = win->EditableCell1();
    cell->Visible = true;
    cell->SetFocus();
    DragRBarTo(260);
    EXPECT_EQ(win->Focus().get(), win->CanvFileList().get());
}

TEST_F(BrowserSplitterTest, SplittersShowTheirResizeCursorWhileThePointerIsOverThem)
{
    struct Case {
        std::string bar;
        std::string cursor;
    } cases[] = {
        {"RBar", "resource:304"},
        {"Splitter1", "resource:304"},
        {"HorizontalResize", "resource:305"},
    };
    for (const auto& c : cases) {
        auto bar = win->ControlAs<windowSplitter>(c.bar);
        bar->MouseEnter();
        ASSERT_TRUE(fw::App().MouseCursor()) << c.bar;
        EXPECT_EQ(fw::App().MouseCursor()->Name(), c.cursor);
        bar->MouseExit();
        // Compares the objects, not their names: leaving the bar must put the window's own cursor
        // back.
        EXPECT_EQ(fw::App().MouseCursor().get(), win->MouseCursor().get()) << c.bar;
    }
}

// Without Aqua the search field is hidden and the splitters drag an outline: only the bar
// above the preview moves, once, at the release.
TEST_F(BrowserSplitterTest, WithoutAquaTheSearchFieldHidesAndSplittersDragAnOutline)
{
    // Restores the interface answer in its destructor, so a failed ASSERT that returns early
    // cannot leave later tests without Aqua. In both directions the Gestalt answer changes first,
    // because SetAquaVar works from it.
    struct ClassicInterface {
        ClassicInterface()
        {
            carbon::SetGestaltAnswerForTesting("menu", 0);
            CarbonModule::SetAquaVar();
        }
        ~ClassicInterface()
        {
            carbon::ResetGestaltForTesting();
            CarbonModule::SetAquaVar();
        }
    } classic;
    ASSERT_FALSE(CarbonModule::IsAquaPresent());
    // The fixture's window was built while Aqua was present, so a new one has to be made under the
    // changed answer.
    win = fw::New<TrovexWND>(false);
    EXPECT_FALSE(win->CNVRoundField()->Visible());
    for (const char* name : {"RBar", "Splitter1", "HorizontalResize"})
        EXPECT_FALSE(win->ControlAs<windowSplitter>(name)->liveSplit) << name;

    const int32_t rbarLeft = win->RBar()->Left();
    DragRBarTo(rbarLeft + 100);
    EXPECT_EQ(win->RBar()->Left(), rbarLeft);
    // The pane's left edge is 5 past the old position, not 105: the layout follows the bar, which
    // did not move.
    EXPECT_EQ(win->CanvFileList()->Left(), rbarLeft + 5) << "the panes stay around the bar";

    DragHorizontalResizeTo(300);
    EXPECT_EQ(win->HorizontalResize()->Top(), 300);
    EXPECT_EQ(win->PagePanel1()->Top(), 300 + win->HorizontalResize()->Height());
    EXPECT_EQ(win->PagePanel1()->Value(), 1);
}

// The path row's small controls say what they do when the pointer rests on them.
TEST_F(BrowserSplitterTest, TheSnapBackArrowAndThePathRowsSplitterHaveTips)
{
    const struct {
        const char* control;
        std::string tip;
    } cases[] = {
        {"btnSnapBAck", Localization::kSnapBackHelp()},
        {"Splitter1", Localization::kPathSplitterHelp()},
    };
    for (const auto& c : cases) {
        auto control = win->Control(c.control);
        ASSERT_TRUE(control) << c.control;
        // An empty string would match a control that has no tip, so the text itself is checked
        // first.
        EXPECT_FALSE(c.tip.empty());
        EXPECT_EQ(control->HelpTag(), c.tip) << c.control;
        // The tip must also have reached the Qt widget, which is what displays it.
        EXPECT_FALSE(control->widget()->toolTip().isEmpty()) << c.control;
    }
}
