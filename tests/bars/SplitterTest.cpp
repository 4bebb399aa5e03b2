/*
 * Checks how a splitter bar limits its movement, which offsets it reports when dragged or called,
 * and how the dotted outline takes its place when live splitting is off. SplitWindow holds one bar
 * and one outline and records what the bar's handlers receive. The tests call the mouse methods
 * directly in the order down, drag, up, with positions relative to the bar, so a bar that has
 * moved gives the same pointer numbers a new meaning. CarbonModule::IsOSX is shared by the whole
 * program and changes what a release reports, so the fixture saves and restores it.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "bars/dragRect.h"
#include "bars/windowSplitter.h"
#include "core/CarbonModule.h"
#include "platform/fw/gui/Window.h"

using fw::Ref;

namespace {

// Reaches the clamping rule, which only the bar's own mouse handling uses.
class ProbeSplitter : public windowSplitter {
public:
    using windowSplitter::getX;
    using windowSplitter::getY;
    using windowSplitter::lastX;
    using windowSplitter::lastY;
};

class SplitWindow : public fw::Window {
public:
    // The members are set in the initialiser list because creating the controls and opening the
    // bar read them.
    SplitWindow(int32_t w, int32_t h, bool live) : w_(w), h_(h), live_(live) { Construct(); }
    Ref<ProbeSplitter> Bar;
    Ref<dragRect> Outline;
    std::vector<std::tuple<int32_t, int32_t, bool>> splits;
    std::vector<bool> starts;

protected:
    void Layout() override
    {
        Width = 600;
        Height = 400;
    }
    void CreateControls() override
    {
        Outline = fw::New<dragRect>();
        Outline->Name = "cDragger";
        AddControl(Outline);
        Bar = fw::New<ProbeSplitter>();
        Bar->Name = "RBar";
        Bar->Left = 200;
        Bar->Top = 50;
        Bar->Width = w_;
        Bar->Height = h_;
        AddControl(Bar);
    }
    void BindEvents() override
    {
        Bar->Open = [this] {
            Bar->liveSplit = live_;
            Bar->splitRect = Outline;
        };
        Bar->windowSplit = [this](int32_t dx, int32_t dy, bool final) { splits.emplace_back(dx, dy, final); };
        Bar->startSplit = [this](bool byCall) { starts.push_back(byCall); };
    }

private:
    int32_t w_, h_;
    bool live_;
};

class SplitterTest : public ::testing::Test {
protected:
    void SetAqua(bool aqua) { CarbonModule::IsOSX = aqua; }
    void TearDown() override
    {
        CarbonModule::IsOSX = saved_;
        for (auto& w : windows_) w->Close();
    }
    Ref<SplitWindow> Make(int32_t w, int32_t h, bool live)
    {
        auto win = fw::New<SplitWindow>(w, h, live);
        windows_.push_back(win);
        return win;
    }

private:
    // Read when the fixture is built, before a test body can call SetAqua, so TearDown restores
    // the value from before the test.
    bool saved_ = CarbonModule::IsOSX;
    std::vector<Ref<SplitWindow>> windows_;
};

using Split = std::tuple<int32_t, int32_t, bool>;

}   // namespace

TEST_F(SplitterTest, ABarIsVerticalUnlessItIsWiderThanHigh)
{
    // The square bar is the deciding row: at 8 by 8 the width does not exceed the height, so it
    // counts as vertical.
    struct Row {
        int32_t w, h;
        bool vertical;
    } rows[] = {{6, 300, true}, {8, 8, true}, {300, 6, false}};
    for (const Row& r : rows) EXPECT_EQ(Make(r.w, r.h, true)->Bar->isVerticle, r.vertical) << r.w << "x" << r.h;
}

// Left 200 (Top 50), pressed at lastX / lastY: the offset reported for a pointer at x.
TEST_F(SplitterTest, OffsetsAreClampedToTheBoundsAndTheMaximumWins)
{
    // The raw offset is x - lastX, and the bounds apply to Left plus that offset, with 0 meaning
    // no bound. For x 95 pressed at 5 it is 90, which would reach 290; the maximum 250 cuts it to
    // 50. In the last row 210 is under the minimum 250 and over the maximum 150, and 150 - 200
    // gives -50.
    struct Row {
        const char* what;
        int32_t lastX, x, minX, maxX, offset;
    } rows[] = {
        {"no bounds", 5, 35, 0, 0, 30},
        {"no bounds, leftwards", 5, -300, 0, 0, -305},
        {"inside the bounds", 5, 35, 100, 300, 30},
        {"reaches the maximum", 5, 55, 0, 250, 50},
        {"beyond the maximum", 5, 95, 0, 250, 50},
        {"on the minimum", 5, -95, 100, 0, -100},
        {"beyond the minimum", 5, -300, 100, 0, -100},
        {"a minimum of 1", 0, -250, 1, 0, -199},
        {"both reached: the maximum wins", 0, 10, 250, 150, -50},
    };
    auto win = Make(6, 300, true);
    ProbeSplitter& bar = *win->Bar;
    for (const Row& r : rows) {
        bar.lastX = r.lastX;
        bar.minX = r.minX;
        bar.maxX = r.maxX;
        EXPECT_EQ(bar.getX(r.x), r.offset) << r.what;
        // The same rule vertically, against Top.
        bar.lastY = r.lastX;
        // Top is 150 less than Left, so bounds lowered by 150 must give the same offsets. A zero
        // stays zero, or a missing bound would turn into a real one.
        bar.minY = r.minX > 0 ? r.minX - 150 : 0;
        bar.maxY = r.maxX > 0 ? r.maxX - 150 : 0;
        // Leaves out rows whose lowered bound would no longer be positive: the minimum of 1 would
        // become -149 and the maximum of 150 would become 0, which means no bound.
        if ((r.minX == 0 || r.minX > 150) && (r.maxX == 0 || r.maxX > 150)) {
            EXPECT_EQ(bar.getY(r.x), r.offset) << r.what << " (vertically)";
        }
    }
}

TEST_F(SplitterTest, LiveSplittingStopsAtTheBoundAndReportsWhatIsLeft)
{
    SetAqua(true);
    auto win = Make(6, 300, true);
    ProbeSplitter& bar = *win->Bar;
    bar.maxX = 250;
    bar.DoMouseDown(5, 10);
    bar.DoMouseDrag(35, 10);
    EXPECT_EQ(bar.Left(), 230);
    // The same pointer position moves the bar again because it is measured against the moved bar:
    // 35 - 5 = 30 more would reach 260, so it stops at 250.
    bar.DoMouseDrag(35, 10);
    EXPECT_EQ(bar.Left(), 250);
    bar.DoMouseDrag(80, 10);
    EXPECT_EQ(bar.Left(), 250);
    bar.DoMouseUp(80, 10);
    // Each drag reports the clamped offset worked out after the move. At 230 the pointer still
    // asks for 30 but 20 are left up to 250; once the bar is at 250 the answer is 0. With Aqua the
    // release adds no entry.
    EXPECT_EQ(win->splits, (std::vector<Split>{{20, 5 - 5 + 0, false}, {0, 0, false}, {0, 0, false}}));
    EXPECT_EQ(win->starts, (std::vector<bool>{false}));
    // The release clears the press point, which would otherwise be subtracted from later calls
    // such as setTop.
    EXPECT_EQ(bar.lastX, 0);
    EXPECT_FALSE(win->Outline->Visible());
}

TEST_F(SplitterTest, WithoutAquaTheReleaseReportsOnceMoreAsFinal)
{
    SetAqua(false);
    auto win = Make(6, 300, true);
    ProbeSplitter& bar = *win->Bar;
    bar.DoMouseDown(3, 100);
    bar.DoMouseDrag(13, 100);
    bar.DoMouseDrag(10, 100);
    bar.DoMouseUp(10, 100);
    // Moved 10, then 7 more: the release is measured against the moved bar.
    EXPECT_EQ(bar.Left(), 217);
    EXPECT_EQ(win->splits, (std::vector<Split>{{10, 0, false}, {7, 0, false}, {7, 0, true}}));
}

TEST_F(SplitterTest, OutlineSplittingMovesOnlyTheOutline)
{
    struct Row {
        bool aqua;
        std::vector<Split> splits;
    } rows[] = {{true, {}}, {false, {{40, 40, true}}}};   // across the bar: 60 - 20
    // Runs the same drag under both platform settings; the outline behaves alike and the reports
    // differ.
    for (const Row& r : rows) {
        SetAqua(r.aqua);
        auto win = Make(6, 300, false);
        ProbeSplitter& bar = *win->Bar;
        dragRect& outline = *win->Outline;
        EXPECT_FALSE(outline.Visible());
        bar.DoMouseDown(2, 20);
        EXPECT_TRUE(outline.Visible());
        // Pressing lays the outline exactly over the bar, and the drags then start from there.
        EXPECT_EQ(std::make_tuple(outline.Left(), outline.Top(), outline.Width(), outline.Height()),
                  std::make_tuple(200, 50, 6, 300));
        bar.DoMouseDrag(22, 60);
        EXPECT_EQ(outline.Left(), 220);
        bar.DoMouseDrag(42, 60);
        EXPECT_EQ(outline.Left(), 240) << "the bar stays, so the offset is the whole movement";
        EXPECT_EQ(outline.Top(), 50);
        bar.DoMouseUp(42, 60);
        EXPECT_EQ(bar.Left(), 200);
        EXPECT_FALSE(outline.Visible());
        EXPECT_EQ(win->splits, r.splits) << "aqua " << r.aqua;
    }
}

TEST_F(SplitterTest, CallsRequestSplitsWithoutMovingTheBar)
{
    auto win = Make(300, 6, true);
    ProbeSplitter& bar = *win->Bar;
    bar.minY = 40;
    bar.maxY = 60;
    bar.minX = 250;
    // The bar is wider than high, and its calls treat the bounds differently. setLeft gives 100 -
    // 200 = -100 in spite of minX 250, and setLoc gives 500 - 50 = 450 in spite of maxY 60, while
    // setTop(100) is held to 60 - 50 = 10.
    bar.setLeft(100);
    bar.setLoc(10, 500);
    bar.setTop(100);   // clamped to maxY
    bar.lastY = 3;
    bar.setTop(55);   // 5 below Top, less the press point
    EXPECT_EQ(win->splits, (std::vector<Split>{{-100, 0, true}, {-190, 450, true}, {0, 10, true}, {0, 2, true}}));
    EXPECT_EQ(win->starts, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(bar.Left(), 200);
    EXPECT_EQ(bar.Top(), 50);
}

TEST_F(SplitterTest, TheOutlineIsEverySecondPixelOfItsBorder)
{
    auto win = Make(6, 300, false);
    dragRect& outline = *win->Outline;
    outline.newDragRect(30, 40, 10, 24);
    Ref<fw::Picture> pic = outline.Outline();
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->Width(), 10);
    ASSERT_EQ(pic->Height(), 24);
    const QImage shown = pic->Composited();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // The dots sit on even coordinates along each edge, so a corner belongs to two edges
            // and is drawn if either asks for it. The bottom left pixel 0,23 is a dot of the
            // bottom row, while 9,23 is odd both ways and stays empty.
            const bool dot = ((y == 0 || y == 23) && x % 2 == 0) || ((x == 0 || x == 9) && y % 2 == 0 && y <= 22);
            EXPECT_EQ(qAlpha(shown.pixel(x, y)) != 0, dot) << x << "," << y;
            // Colour is compared on dots alone, since a fully transparent pixel has no visible
            // colour.
            if (dot) {
                EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
            }
        }
}

TEST_F(SplitterTest, AFreshOutlineIsHiddenAndHidesItselfWhateverItsOpenHandlerSaid)
{
    auto win = Make(6, 300, false);
    auto outline = fw::New<dragRect>();
    // Set before AddControl so that the handler is in place when the outline opens.
    outline->open = [&] {
        outline->autoHide = false;
        outline->horizontal = false;
    };
    win->AddControl(outline);
    EXPECT_FALSE(outline->Visible());
    EXPECT_TRUE(outline->autoHide);
    EXPECT_TRUE(outline->horizontal);
    outline->newDragRect(0, 0, 20, 20);
    EXPECT_TRUE(outline->Visible());
    // Pressed and dragged itself: it follows and reports where it went.
    std::vector<std::pair<int32_t, int32_t>> went;
    outline->dragged = [&](int32_t l, int32_t t) { went.emplace_back(l, t); };
    // From 0,0 the outline goes 15 - 5 = 10 to the right and 8 - 5 = 3 down, and one report covers
    // the whole press. autoHide then makes it vanish on release.
    outline->DoMouseDown(5, 5);
    outline->DoMouseDrag(15, 8);
    outline->DoMouseUp(15, 8);
    EXPECT_FALSE(outline->Visible());
    EXPECT_EQ(went, (std::vector<std::pair<int32_t, int32_t>>{{10, 3}}));
}
