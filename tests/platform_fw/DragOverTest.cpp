/*
 * Checks how a drag hovers over a window: DragOver repeats while the pointer rests, and leaving,
 * dropping or changing target ends that. TargetWindow logs the calls its canvas and its background
 * receive, and the fixture supplies a drag that carries a real file. The tests move the drag by
 * DragSession or by the single-step helpers, let the event loop run for a while, and compare the
 * logs before and after. Repeats depend on the event loop, so a test that does not run it sees
 * just the calls its own moves made.
 */
#include "support/GuiFixture.h"

#include <algorithm>
#include <functional>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// One DragOver call as the handler heard it. The canvas logs points relative to itself, the window
// logs them relative to its content.
struct Over {
    int32_t x, y, action;
};

// A drop target that sets the drag's cursor by the action, as the file view does.
class TargetWindow : public Window {
public:
    Ref<Canvas> target, other;
    std::vector<Over> overs;
    std::vector<Over> windowOvers;
    int exits = 0;
    int drops = 0;
    std::function<void()> whileOver;   // runs inside the control's DragOver
    TargetWindow() { Construct(); }

    bool Event_DragOver(int32_t x, int32_t y, Ref<DragItem>, int32_t action) override
    {
        windowOvers.push_back({x, y, action});
        return false;
    }

protected:
    void Layout() override
    {
        Width = 400;
        Height = 200;
    }
    void CreateControls() override
    {
        // The target covers 10 to 160 both ways, the other canvas 200 to 300 across and 10 to 110
        // down. The tests choose their points by this: (30, 40) is on the target, (250, 50) on the
        // other, (350, 180) on bare window.
        target = Put<Canvas>(*this, 10, 10, 150, 150);
        other = Put<Canvas>(*this, 200, 10, 100, 100);
    }
    void BindEvents() override
    {
        target->AcceptFileDrop("any");
        other->AcceptFileDrop("any");
        // The window accepts files itself as well, so a drag over its bare background has a taker.
        AcceptFileDrop("any");
        target->DragOver = [this](int32_t x, int32_t y, Ref<DragItem> d, int32_t action) {
            // Logged before whileOver runs, so a call that is still busy in its handler is already
            // counted.
            overs.push_back({x, y, action});
            if (whileOver) whileOver();
            Ref<fw::ResourceFork> res = App().ResourceFork();
            // The cursor test repeats this mapping in its table: 302 for copy, 301 for link, the
            // standard pointer for the rest. Change both together.
            d->MouseCursor = action == kDragActionCopy   ? res->GetCursor(302)
                             : action == kDragActionLink ? res->GetCursor(301)
                                                         : Cursors::StandardPointer();
            // The tests still expect MoveTo to succeed after this false, so it does not turn the
            // drag away.
            return false;
        };
        target->DragExit = [this](Ref<DragItem>, int32_t) { ++exits; };
        target->DropObject = [this](Ref<DragItem>, int32_t) { ++drops; };
    }
};

class DragOverTest : public GuiTest {
protected:
    testfs::TempDir tmp;
    // Makes a new drag on each call, with a file that exists on disk for as long as the fixture's
    // temporary folder does.
    Ref<DragItem> FileDrag()
    {
        tmp.File("f.txt");
        auto d = fw::New<DragItem>(0, 0, 10, 10);
        d->FolderItem = fw::New<FolderItem>(tmp / "f.txt");
        return d;
    }
};

}   // namespace

TEST_F(DragOverTest, DragOverRepeatsAtTheLastPointWhileThePointerRestsAndStopsWhenItLeaves)
{
    auto w = fw::New<TargetWindow>();
    test::DragSession drag(*w, FileDrag());
    ASSERT_TRUE(drag.MoveTo(30, 40));
    ASSERT_TRUE(drag.MoveTo(50, 60));
    // One call for each move and no repeat yet, as the event loop has not been run in between.
    ASSERT_EQ(w->overs.size(), 2u);
    // Resting: the event loop runs, no motion arrives, DragOver keeps coming.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->overs.size() >= 5; }, 5000));
    for (const Over& o : w->overs) {
        // Skips the entry made by the first move, which is at (20, 30). It is recognised by its
        // address, so the loop variable must stay a reference.
        if (&o == &w->overs[0]) continue;
        EXPECT_EQ(o.x, 40);   // control coordinates of (50, 60)
        EXPECT_EQ(o.y, 50);
    }
    drag.Leave();
    EXPECT_EQ(w->exits, 1);
    // Counted after the exit. Four repeat intervals then give a timer that was still running ample
    // time to show itself.
    const size_t after = w->overs.size();
    testsupport::RunEventsFor(4 * kDragOverRepeatMs);
    EXPECT_EQ(w->overs.size(), after);
}

TEST_F(DragOverTest, NoRepeatsAfterTheDropOrOnceTheDragMovedToAnotherTarget)
{
    auto w = fw::New<TargetWindow>();
    {
        // The block ends the first session before the second one starts on the same window.
        test::DragSession drag(*w, FileDrag());
        ASSERT_TRUE(drag.MoveTo(30, 40));
        EXPECT_EQ(drag.Drop(), kDragActionCopy);
        EXPECT_EQ(w->drops, 1);
    }
    size_t after = w->overs.size();
    testsupport::RunEventsFor(4 * kDragOverRepeatMs);
    EXPECT_EQ(w->overs.size(), after);

    test::DragSession drag(*w, FileDrag());
    ASSERT_TRUE(drag.MoveTo(30, 40));
    ASSERT_TRUE(drag.MoveTo(250, 50));   // the other canvas
    // The count runs over both sessions, so 1 means that moving to the other canvas was an exit
    // and the earlier drop was not.
    EXPECT_EQ(w->exits, 1);
    after = w->overs.size();
    testsupport::RunEventsFor(4 * kDragOverRepeatMs);
    EXPECT_EQ(w->overs.size(), after);
}

TEST_F(DragOverTest, TheWindowBackgroundsDragOverRepeatsWithTheDragsAction)
{
    auto w = fw::New<TargetWindow>();
    test::DragSession drag(*w, FileDrag(), kDragActionLink);
    // Right of both canvases and below the second, so the window's own handler is the one to hear
    // it.
    ASSERT_TRUE(drag.MoveTo(350, 180));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->windowOvers.size() >= 3; }, 5000));
    for (const Over& o : w->windowOvers) {
        EXPECT_EQ(o.x, 350);
        EXPECT_EQ(o.y, 180);
        EXPECT_EQ(o.action, kDragActionLink);
    }
    EXPECT_TRUE(w->overs.empty());
}

TEST_F(DragOverTest, TheCursorTheTargetSetsIsShownUntilTheDragLeaves)
{
    auto w = fw::New<TargetWindow>();
    Ref<fw::ResourceFork> res = App().ResourceFork();
    struct Case {
        int32_t action;
        Ref<Cursor> want;
    } cases[] = {
        {kDragActionCopy, res->GetCursor(302)},
        {kDragActionLink, res->GetCursor(301)},
        {kDragActionMove, Cursors::StandardPointer()},
    };
    for (const auto& c : cases) {
        test::DragSession drag(*w, FileDrag(), c.action);
        ASSERT_TRUE(drag.MoveTo(30, 40));
        // Without this check a missing cursor resource would compare equal to no cursor shown, and
        // the row would pass.
        ASSERT_TRUE(c.want);
        EXPECT_EQ(DragCursorShown(), c.want) << c.action;
        EXPECT_EQ(w->overs.back().action, c.action);
        drag.Leave();
        // Leaving must clear the cursor the handler set, not merely stop the repeats.
        EXPECT_FALSE(DragCursorShown()) << c.action;
    }
}

TEST_F(DragOverTest, AHandlerThatRunsTheEventLoopIsNotEnteredAgainByTheRepeat)
{
    auto w = fw::New<TargetWindow>();
    int depth = 0, deepest = 0, calls = 0;
    w->whileOver = [&] {
        ++calls;
        // A first entry raises depth to 1. If a repeat got in while the handler runs the event
        // loop, depth would reach 2 and deepest would keep that.
        deepest = std::max(deepest, ++depth);
        // Only the first call lingers, so the repeats that follow are quick and the wait below can
        // finish.
        if (calls == 1) testsupport::RunEventsFor(4 * kDragOverRepeatMs);   // a folder listed meanwhile
        --depth;
    };
    test::DragSession drag(*w, FileDrag());
    ASSERT_TRUE(drag.MoveTo(30, 40));
    EXPECT_EQ(deepest, 1);
    // Once the handler is done the repeats go on.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls >= 3; }, 5000));
    EXPECT_EQ(deepest, 1);
}

// The keys pick the action as a drop reads them (Ctrl copies, Ctrl+Shift links, Shift or no
// key moves): DragOver gets it, the drop event takes it and DropObject hears it. A source
// that offers only one action keeps that one.
TEST_F(DragOverTest, TheKeysPickTheActionThatDragOverAndTheDropGet)
{
    auto w = fw::New<TargetWindow>();
    int32_t dropped = -1;
    // Replaces the handler bound in BindEvents, so the window's drops count stands still in this
    // test.
    w->target->DropObject = [&](Ref<DragItem>, int32_t action) { dropped = action; };
    struct Case {
        Qt::KeyboardModifiers keys;
        // kDragActionDefault leaves the choice to the keys. The last two rows offer one action:
        // Ctrl would copy but move is offered, so it moves; no key would move but copy is offered,
        // so it copies.
        int32_t offered, action;
    } cases[] = {
        {Qt::NoModifier, kDragActionDefault, kDragActionMove},
        {Qt::ShiftModifier, kDragActionDefault, kDragActionMove},
        {Qt::ControlModifier, kDragActionDefault, kDragActionCopy},
        {Qt::ControlModifier | Qt::ShiftModifier, kDragActionDefault, kDragActionLink},
        {Qt::ControlModifier, kDragActionMove, kDragActionMove},
        {Qt::NoModifier, kDragActionCopy, kDragActionCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys.toInt()) + " offered " + std::to_string(c.offered));
        // Set before the hover and kept until after the drop, because both read the keys.
        SetModifiersForTesting(c.keys);
        w->overs.clear();
        dropped = -1;
        auto drag = FileDrag();
        ASSERT_TRUE(test::DragOverAt(*w, 30, 40, drag, c.offered));
        ASSERT_FALSE(w->overs.empty());
        EXPECT_EQ(w->overs.back().action, c.action);
        // This pair knows nothing of what the source offers, so it is compared by keys alone, also
        // in the rows where the offer wins.
        EXPECT_EQ(DropActionOfKeys(), DropActionForKeys(c.keys & Qt::ControlModifier, c.keys & Qt::ShiftModifier));
        // The drop is not told the offered action. In the last two rows it can only have it from
        // the hover of the same drag.
        EXPECT_EQ(test::DropAt(*w, 30, 40, drag), c.action);
        EXPECT_EQ(dropped, c.action);
        // Ends the forced key state, so that it does not reach the next row or another test.
        SetModifiersForTesting(std::nullopt);
    }
}

// A hover stays until DragLeave; a drop of the same drag continues it without a new enter.
TEST_F(DragOverTest, AHoverLastsUntilItLeavesOrIsDropped)
{
    auto w = fw::New<TargetWindow>();
    auto drag = FileDrag();
    ASSERT_TRUE(test::DragOverAt(*w, 30, 40, drag));
    ASSERT_TRUE(test::DragOverAt(*w, 35, 45, drag));
    EXPECT_EQ(w->exits, 0);
    test::DragLeave();
    EXPECT_EQ(w->exits, 1);
    // No hover is left at this point, so a second leave must not raise another DragExit.
    test::DragLeave();
    EXPECT_EQ(w->exits, 1);
    ASSERT_TRUE(test::DragOverAt(*w, 30, 40, drag));
    // The drop is at a new point without a leave first. The exit count staying at 1 shows that the
    // hover was carried on.
    EXPECT_NE(test::DropAt(*w, 60, 60, drag), kDragActionDefault);
    EXPECT_EQ(w->drops, 1);
    EXPECT_EQ(w->exits, 1);
    // The drop sent a DragOver at its own point first: 60 - 10 = 50. Without it the last entry
    // would still be 20, from x = 30.
    EXPECT_EQ(w->overs.back().x, 50);   // the target stands at 10, 10
}
