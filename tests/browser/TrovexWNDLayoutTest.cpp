/*
 * Checks a new browser window against fixed numbers. A hook that runs while the window is being
 * created copies each control's geometry, locks and tab order, or the scroll bars' ranges, so the
 * tables describe the controls as made. The remaining tests read the opened window: its
 * properties, the starting states, the shelf array, and how edges behave when the window is
 * resized. Controls are matched to their typed accessors by name.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "bars/dragRect.h"
#include "bars/windowSplitter.h"
#include "BrowserWorld.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/MoviePlayer.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/controls/ScrollBar.h"
#include "support/TestHarness.h"

namespace {

// One control as the window makes it, before its own construction moves anything.
struct Made {
    std::string name;
    int32_t left, top, width, height;
    std::string locks;   // the locked sides, "LTRB" letters
    bool visible;
    std::string parent;   // "" on the window itself
    // Not unique: Splitter1 and TabBar both have 19, and children of another control count from 0
    // again.
    int32_t tabIndex;
    int32_t page;   // the PagePanel page, or -1
    bool typed;     // the accessor answers this very control with its class
};

// The letters are added in the fixed order L, T, R, B, so the result can be compared as a plain
// string: left and right locked gives "LR", no lock gives an empty string.
std::string Locks(const fw::RectControl& c)
{
    std::string s;
    if (c.LockLeft()) s += 'L';
    if (c.LockTop()) s += 'T';
    if (c.LockRight()) s += 'R';
    if (c.LockBottom()) s += 'B';
    return s;
}

// The control's accessor, as the base class, for the class check.
fw::Ref<fw::RectControl> Typed(TrovexWND& w, const std::string& name)
{
    // Each accessor is wrapped in a lambda so that only the one looked up runs. The lambdas hold
    // `w` by reference, which is sound because the map is gone when the function returns. A
    // control added to the window needs an entry here too, or its `typed` flag stays false.
    const std::map<std::string, std::function<fw::Ref<fw::RectControl>()>> accessors = {
        {"PagePanel1", [&] { return fw::Ref<fw::RectControl>(w.PagePanel1()); }},
        {"CnvsPreview", [&] { return fw::Ref<fw::RectControl>(w.CnvsPreview()); }},
        {"MoviePlayer1", [&] { return fw::Ref<fw::RectControl>(w.MoviePlayer1()); }},
        {"List1", [&] { return fw::Ref<fw::RectControl>(w.List1()); }},
        {"CanvFileList", [&] { return fw::Ref<fw::RectControl>(w.CanvFileList()); }},
        {"CNVRoundField", [&] { return fw::Ref<fw::RectControl>(w.CNVRoundField()); }},
        {"EdiRoundField", [&] { return fw::Ref<fw::RectControl>(w.EdiRoundField()); }},
        {"ArrowsSearch", [&] { return fw::Ref<fw::RectControl>(w.ArrowsSearch()); }},
        {"FileLink", [&] { return fw::Ref<fw::RectControl>(w.FileLink(0)); }},
        {"PathField", [&] { return fw::Ref<fw::RectControl>(w.PathField()); }},
        {"ScrollBar1", [&] { return fw::Ref<fw::RectControl>(w.ScrollBar1()); }},
        {"ScrollBar2", [&] { return fw::Ref<fw::RectControl>(w.ScrollBar2()); }},
        {"HorizontalResize", [&] { return fw::Ref<fw::RectControl>(w.HorizontalResize()); }},
        {"FolderListvScroll", [&] { return fw::Ref<fw::RectControl>(w.FolderListvScroll()); }},
        {"EditableCell1", [&] { return fw::Ref<fw::RectControl>(w.EditableCell1()); }},
        {"cDragger", [&] { return fw::Ref<fw::RectControl>(w.cDragger()); }},
        {"Splitter1", [&] { return fw::Ref<fw::RectControl>(w.Splitter1()); }},
        {"TabBar", [&] { return fw::Ref<fw::RectControl>(w.TabBar()); }},
        {"btnSnapBAck", [&] { return fw::Ref<fw::RectControl>(w.btnSnapBAck()); }},
        {"RBar", [&] { return fw::Ref<fw::RectControl>(w.RBar()); }},
    };
    auto it = accessors.find(name);
    // An unknown name gives null, which Snapshot turns into `typed` = false rather than a crash.
    return it == accessors.end() ? nullptr : it->second();
}

// Copies plain values instead of keeping references to the controls, so whatever the window moves
// after the hook cannot alter the result. The order is that of the window's control index, which
// the expected table follows row by row.
std::vector<Made> Snapshot(TrovexWND& w)
{
    std::vector<Made> out;
    for (int32_t i = 0; i < w.ControlCount(); ++i) {
        const fw::Ref<fw::RectControl> c = w.Control(i);
        const fw::RectControl* parent = c->Parent();
        const fw::Ref<fw::RectControl> typed = Typed(w, c->Name());
        // The values must stand in the order of Made's fields. A control directly on the window
        // has no parent, so it gets "" and page -1 without being asked for its panel index. The
        // last value compares object identity: an accessor that returns a different control of the
        // right class still counts as false.
        out.push_back({c->Name(), c->Left(), c->Top(), c->Width(), c->Height(), Locks(*c), c->Visible(),
                       parent ? parent->Name() : std::string(), c->TabIndex(), parent ? c->PanelIndex() : -1,
                       typed && typed.get() == c.get()});
    }
    return out;
}

class TrovexWNDLayoutTest : public BrowserWorld {};

TEST_F(TrovexWNDLayoutTest, WindowPropertiesAfterLayout)
{
    auto w = NewWindow();
    // A single space, not an empty title.
    EXPECT_EQ(w->Title(), " ");
    EXPECT_EQ(w->Frame(), fw::Window::kFrameDocument);
    EXPECT_EQ(w->MinWidth(), 400);
    EXPECT_EQ(w->MinHeight(), 200);
    EXPECT_EQ(w->MaxWidth(), 32000);
    EXPECT_EQ(w->MaxHeight(), 32000);
    EXPECT_TRUE(w->Resizeable());
    EXPECT_TRUE(w->LiveResize());
    EXPECT_TRUE(w->CloseButton());
    EXPECT_TRUE(w->MinimizeButton());
    EXPECT_TRUE(w->MaximizeButton());
    EXPECT_FALSE(w->HasBackColor());
    EXPECT_FALSE(w->FullScreen());
}

TEST_F(TrovexWNDLayoutTest, ControlsAsMadeInCreationOrder)
{
    std::vector<Made> made;
    std::pair<int32_t, int32_t> size;
    // The hook has to be set before NewWindow, since it fires during creation. It writes to this
    // test's locals by reference.
    TrovexWND::SetControlsMadeHookForTesting([&](TrovexWND& w) {
        made = Snapshot(w);
        size = {w.Width(), w.Height()};
    });
    auto w = NewWindow();
    // The hook is static and would outlast this test, so it is cleared before the locals it refers
    // to go away.
    TrovexWND::SetControlsMadeHookForTesting(nullptr);
    // The table fits this size: CanvFileList ends at 231 + 447 = 678, where ScrollBar1 begins, and
    // 678 + 16 = 694. Downwards, List1 ends at 46 + 497 = 543.
    EXPECT_EQ(size, std::make_pair(694, 543));

    // HIToolbar1 and the two timers are no controls of the window.
    const std::vector<Made> expected = {
        {"PagePanel1", -239, 358, 217, 144, "LB", true, "", 1, -1, true},
        {"CnvsPreview", -237, 364, 214, 121, "", true, "PagePanel1", 0, 1, true},
        {"MoviePlayer1", -231, 364, 196, 134, "", true, "PagePanel1", 1, 2, true},
        {"List1", -1, 46, 215, 497, "LTB", true, "", 2, -1, true},
        {"CanvFileList", 231, 46, 447, 481, "LTRB", true, "", 3, -1, true},
        {"CNVRoundField", 556, -41, 131, 20, "R", true, "", 4, -1, true},
        {"EdiRoundField", 587, -39, 80, 16, "L", true, "CNVRoundField", 0, 0, true},
        {"ArrowsSearch", 690, -39, 16, 19, "R", false, "", 5, -1, true},
        {"FileLink", -155, 83, 150, 33, "", true, "", 6, -1, true},
        {"PathField", 4, 23, 686, 20, "LR", true, "", 7, -1, true},
        {"ScrollBar1", 678, 46, 16, 482, "TRB", true, "", 13, -1, true},
        {"ScrollBar2", 231, 527, 448, 16, "LRB", true, "", 14, -1, true},
        {"HorizontalResize", -238, 342, 214, 12, "LB", true, "", 15, -1, true},
        {"FolderListvScroll", 214, 46, 16, 497, "LTB", true, "", 16, -1, true},
        {"EditableCell1", -102, 12, 80, 20, "", false, "", 17, -1, true},
        {"cDragger", -16, -1, 10, 24, "", true, "", 18, -1, true},
        {"Splitter1", 543, -43, 12, 24, "TR", true, "", 19, -1, true},
        {"TabBar", -1, -1, 695, 21, "LTR", true, "", 19, -1, true},
        {"btnSnapBAck", 520, -42, 18, 18, "R", true, "", 21, -1, true},
        {"RBar", 225, 46, 10, 498, "TB", true, "", 9, -1, true},
    };
    // Stops here on a mismatch, because the loop indexes both vectors with the same `i`. A hook
    // that never ran also ends here, with `made` empty.
    ASSERT_EQ(made.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Made& e = expected[i];
        const Made& m = made[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(m.name, e.name);
        EXPECT_EQ((std::vector<int32_t>{m.left, m.top, m.width, m.height}),
                  (std::vector<int32_t>{e.left, e.top, e.width, e.height}));
        EXPECT_EQ(m.locks, e.locks);
        EXPECT_EQ(m.visible, e.visible);
        EXPECT_EQ(m.parent, e.parent);
        EXPECT_EQ(m.tabIndex, e.tabIndex);
        // Only real page numbers are compared, 1 for CnvsPreview and 2 for MoviePlayer1. The -1 of
        // top-level controls and the 0 of EdiRoundField, whose parent is CNVRoundField, are
        // skipped.
        if (e.page >= 1) {
            EXPECT_EQ(m.page, e.page);
        }
        EXPECT_TRUE(m.typed) << "the accessor does not answer this control with its class";
    }
}

TEST_F(TrovexWNDLayoutTest, StartingStatesOfTheControls)
{
    auto w = NewWindow();
    // The toolbar is not in the window's control list, so the table test does not cover it.
    ASSERT_TRUE(w->HIToolbar1());
    EXPECT_EQ(w->PagePanel1()->PanelCount(), 3);
    EXPECT_EQ(w->PagePanel1()->Value(), 0);
    EXPECT_FALSE(w->btnSnapBAck()->Enabled());
    EXPECT_FALSE(w->ArrowsSearch()->Visible());
    EXPECT_FALSE(w->EditableCell1()->Visible());
    EXPECT_EQ(w->MoviePlayer1()->Controller(), 2);
    EXPECT_FALSE(w->MoviePlayer1()->AutoPlay());
    EXPECT_DOUBLE_EQ(w->EdiRoundField()->TextSize(), 12);
    EXPECT_DOUBLE_EQ(w->EditableCell1()->TextSize(), 12);
    EXPECT_FALSE(w->EdiRoundField()->Border());
    EXPECT_TRUE(w->PathField()->Border());
    EXPECT_TRUE(w->List1()->AcceptFocus());
    EXPECT_TRUE(w->CanvFileList()->AcceptTabs());
    EXPECT_FALSE(w->FileLink(0)->AcceptFocus());

    // The timers are off with a 500 ms period, two separate timers.
    ASSERT_TRUE(w->Timer1());
    ASSERT_TRUE(w->EditCellTimer());
    // Compares the objects themselves, as two timers with equal settings would otherwise look
    // alike.
    EXPECT_NE(w->Timer1().get(), w->EditCellTimer().get());
    for (const auto& t : {w->Timer1(), w->EditCellTimer()}) {
        EXPECT_EQ(t->Mode(), fw::Timer::ModeOff);
        EXPECT_EQ(t->Period(), 500);
    }
}

TEST_F(TrovexWNDLayoutTest, ShelfArrayHasOnlyMemberZeroAndGrowsWithTheSameSettings)
{
    auto w = NewWindow();
    ASSERT_TRUE(w->FileLink(0));
    EXPECT_EQ(w->FileLink(0)->Index(), 0);
    EXPECT_EQ(w->FileLink(0)->Name(), "FileLink");
    // An index without a member, above or below the range, answers null instead of failing.
    EXPECT_FALSE(w->FileLink(1));
    EXPECT_FALSE(w->FileLink(-1));

    // The new member joins the array under the index given and is the very object FileLink(1) then
    // returns. Both members share one name, so only the index tells them apart.
    const fw::Ref<NavLink> second = w->NewFileLink(1);
    EXPECT_EQ(w->FileLink(1).get(), second.get());
    EXPECT_EQ(second->Name(), "FileLink");
    EXPECT_EQ(second->Width(), w->FileLink(0)->Width());
    EXPECT_TRUE(second->EraseBackground());
    EXPECT_FALSE(w->FileLink(2));
}

TEST_F(TrovexWNDLayoutTest, ScrollBarRangesAtCreationAndTheViewsScrollWithThem)
{
    struct Range {
        std::string name;
        int32_t minimum, maximum, value, lineStep, pageStep;
        bool live;
    };
    std::vector<Range> made;
    TrovexWND::SetControlsMadeHookForTesting([&](TrovexWND& w) {
        // The order of the bars here must match the rows of `expected` below.
        for (const auto& b : {w.ScrollBar1(), w.ScrollBar2(), w.FolderListvScroll()})
            made.push_back(
                {b->Name(), b->Minimum(), b->Maximum(), b->Value(), b->LineStep(), b->PageStep(), b->LiveScroll()});
    });
    auto w = NewWindow();
    TrovexWND::SetControlsMadeHookForTesting(nullptr);
    // Each row is minimum, maximum, value, line step, page step and live scrolling as 1 or 0. Only
    // the folder list's bar starts with a maximum of 100 and a page step of 20.
    const std::vector<std::vector<int32_t>> expected = {
        {0, 0, 0, 1, 16, 1}, {0, 0, 0, 1, 16, 1}, {0, 100, 0, 1, 20, 1}};
    ASSERT_EQ(made.size(), expected.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const Range& r = made[i];
        EXPECT_EQ((std::vector<int32_t>{r.minimum, r.maximum, r.value, r.lineStep, r.pageStep, r.live ? 1 : 0}),
                  expected[i])
            << r.name;
    }
    // Once open, the views scroll with the window's bars (the tree has no horizontal one).
    EXPECT_EQ(w->CanvFileList()->ScrollBarV.get(), w->ScrollBar1().get());
    EXPECT_EQ(w->CanvFileList()->ScrollBarH.get(), w->ScrollBar2().get());
    EXPECT_EQ(w->List1()->ScrollBarV.get(), w->FolderListvScroll().get());
    EXPECT_FALSE(w->List1()->ScrollBarH);
}

// Controls locked on a side keep their distance to it; both sides stretch.
TEST_F(TrovexWNDLayoutTest, AnchorsFollowTheWindowSizeDownToTheMinimum)
{
    auto w = NewWindow();
    // Lets pending layout events run first, so that the edges measured below are a settled
    // baseline.
    QCoreApplication::processEvents();
    struct Probe {
        const char* name;
        bool keepsRight;    // right edge keeps its distance to the window's right
        bool stretchesX;    // width grows with the window
        bool keepsBottom;   // bottom edge keeps its distance to the window's bottom
    };
    // The flags follow from the locks in the creation table: R keeps the right distance, L with R
    // stretches the width, B keeps the bottom distance. List1, locked "LTB", therefore keeps only
    // its bottom distance and a constant width.
    const Probe probes[] = {
        {"PathField", true, true, false}, {"CanvFileList", true, true, true},    {"ScrollBar1", true, false, true},
        {"ScrollBar2", true, true, true}, {"CNVRoundField", true, false, false}, {"List1", false, false, true},
    };
    struct Edges {
        int32_t left, width, right, bottom;
    };
    // Distances are taken from the window's current size. With the geometry as made, PathField
    // gives 694 - (4 + 686) = 4 on the right; in a window 1000 wide it must grow by 306 to 992,
    // and 1000 - (4 + 992) is again 4.
    auto edges = [&](const char* name) {
        const auto c = w->Control(name);
        return Edges{c->Left(), c->Width(), w->Width() - (c->Left() + c->Width()),
                     w->Height() - (c->Top() + c->Height())};
    };
    std::map<std::string, Edges> before;
    for (const Probe& p : probes) before[p.name] = edges(p.name);
    const int32_t w0 = w->Width();

    // Grows first, then shrinks to the minimum. Both sizes are compared with the one baseline
    // rather than with each other, so an error left over from the first resize shows in the
    // second.
    for (const auto& [width, height] : {std::pair{1000, 800}, std::pair{400, 200}}) {
        w->Width = width;
        w->Height = height;
        // The edges are read only after the events have run, because layout work still queued
        // would leave old positions.
        QCoreApplication::processEvents();
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(w->Width(), width);
        EXPECT_EQ(w->Height(), height);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.name);
            const Edges now = edges(p.name);
            const Edges& was = before[p.name];
            if (p.keepsRight) {
                EXPECT_EQ(now.right, was.right);
            }
            // Checked for every probe: the width changes by exactly the window's change, negative
            // when it shrinks, or not at all.
            EXPECT_EQ(now.width - was.width, p.stretchesX ? width - w0 : 0);
            if (p.keepsBottom) {
                EXPECT_EQ(now.bottom, was.bottom);
            }
        }
    }

    // The user cannot drag the window smaller than that.
    EXPECT_EQ(w->content()->minimumSize(), QSize(400, 200));
}

}   // namespace
